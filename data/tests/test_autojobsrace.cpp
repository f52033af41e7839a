// Two desk processes start the hourly jobs at the same moment against one
// database: every visit is checked out once and archived once. The test runs
// its own executable twice as the two workstations ("--job-child").
#include "data/autojobs.h"
#include "data/connections.h"
#include "data/dbsettings.h"
#include "upkeepfixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

using namespace DbModuleTest;
using namespace UpkeepTest;
using DbHarness::Engine;

namespace {

// The counts differ on purpose of the comparisons at the end: if check-outs and archivings were
// swapped, 150 would not match 400.
constexpr int kToArchive = 400;
constexpr int kToCheckOut = 150;
// Both job processes and the test pin their clock to this moment. The visits of 2024-01-02 are
// then 130 days old, past the 60-day archive limit, and those of 2024-05-09 only two days old.
const QDateTime kNow(QDate(2024, 5, 11), QTime(10, 0));

// The MariaDB server of the test run, as the harness reads it.
bool mariaServer(QMap<QString, QString>& out)
{
    QFile f(qEnvironmentVariable("ZZ_MARIADB_CONNECTION"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        // Splitting at the first '=' keeps a value that itself contains '=' whole. Blank lines and
        // lines that begin with '=' give eq below 1 and are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            out.insert(line.left(eq), line.mid(eq + 1));
    }
    return out.contains(QStringLiteral("host"));
}

// One workstation: opens the database, says it is ready, waits for the
// start signal and runs the jobs as the hourly timer would.
int runChild(const QStringList& args)
{
    // --job-child <sqlite|mariadb> <file or database> <ready file> <go file>
    if (args.size() < 6)
        return 2;
    // The child is a separate process, so the clock set by the test's init() does not reach it and
    // has to be pinned again here.
    Clock::setFixed(kNow);
    QSqlDatabase db;
    if (args[2] == QLatin1String("sqlite")) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("child"));
        db.setDatabaseName(args[3]);
    } else {
        QMap<QString, QString> server;
        if (!mariaServer(server))
            return 3;
        db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), QStringLiteral("child"));
        db.setHostName(server.value(QStringLiteral("host")));
        db.setPort(server.value(QStringLiteral("port")).toInt());
        db.setUserName(server.value(QStringLiteral("user")));
        db.setPassword(server.value(QStringLiteral("password")));
        db.setDatabaseName(args[3]);
    }
    QString why;
    if (!OpenDatabase(db, &why)) {
        // The parent reads stderr separately and adds it to its failure message, so the reason
        // shows up in the test log.
        fprintf(stderr, "child: %s\n", qPrintable(why));
        return 4;
    }
    SetSettingsConnection(db);
    // Connecting and reading the settings come before the ready file, so that after the start
    // signal only the jobs themselves remain and the two runs overlap as closely as possible.
    const AutoJobSettings settings = ReadAutoJobSettings();
    QFile ready(args[4]);
    ready.open(QIODevice::WriteOnly);
    ready.close();
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(args[5])) {
        // Ends a child whose start signal does not come, for instance because the test stopped
        // early.
        if (waited.elapsed() > 60000)
            return 5;
        QThread::usleep(500);
    }
    const AutoJobRun run = RunAutomaticChangesOn(db, settings, SqlStatement(), QStringLiteral("child"));
    // The parent picks the two counts out of this text with a regular expression, so the wording
    // must change in both places.
    printf("checkedout=%d archived=%d\n", run.checkedOut, run.archived);
    fflush(stdout);
    return run.error.isEmpty() ? 0 : 6;
}

} // namespace

class TestAutoJobsRace : public QObject {
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(kNow); }
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
    }

    void twoWorkstations_data() { DbHarness::addEngineRows(); }
    void twoWorkstations()
    {
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        // One transaction covers all the inserts. It must be committed before the children start,
        // because they use their own connections and would not see uncommitted rows.
        QVERIFY(t.db().transaction());
        for (int i = 1; i <= kToArchive + kToCheckOut; ++i) {
            const bool archive = i <= kToArchive;
            // Pads to six digits: 1 becomes "000001" and 401, the first visit to check out,
            // "000401".
            const QString id = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            QVERIFY2(t.insert(QStringLiteral("Besokare"),
                              row({ { "ID", id },
                                    { "ID_PERSON", id },
                                    { "ENAMN", "Berg" },
                                    { "STATUS", archive ? "3" : "2" },
                                    { "CHECKIN", archive ? "2024-01-02 08:00" : "2024-05-09 08:00" },
                                    { "CHECKUT", archive ? "2024-01-02 09:00" : "" } }),
                              &why),
                     qPrintable(why));
        }
        QVERIFY(t.db().commit());
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        // The settings go into the shared database, which is where each child reads them from.
        QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckout"), true));
        QVERIFY(WriteSystemValue(QStringLiteral("AutoArchive"), true));
        QVERIFY(WriteSystemValue(QStringLiteral("AutoArchiveDays"), 60));

        QTemporaryDir signals_;
        const QString go = signals_.filePath(QStringLiteral("go"));
        const QString target = t.db().databaseName(); // the file, or the database on the server
        // Declared after the temporary directory and so destroyed before it: if a check returns
        // early, QProcess kills children still running before their signal files are removed.
        QList<std::shared_ptr<QProcess>> desks;
        for (int n = 0; n < 2; ++n) {
            auto p = std::make_shared<QProcess>();
            p->setProcessChannelMode(QProcess::SeparateChannels);
            p->start(QCoreApplication::applicationFilePath(),
                     { QStringLiteral("--job-child"), DbHarness::engineName(t.harness().engine()), target,
                       signals_.filePath(QStringLiteral("ready%1").arg(n)), go });
            QVERIFY(p->waitForStarted(10000));
            desks << p;
        }
        QElapsedTimer waited;
        waited.start();
        // The go file may appear only when both children wait for it; otherwise one could finish
        // its work before the other had connected.
        while (!(QFile::exists(signals_.filePath(QStringLiteral("ready0")))
                 && QFile::exists(signals_.filePath(QStringLiteral("ready1"))))) {
            QVERIFY2(waited.elapsed() < 60000, "the workstations did not get ready");
            QThread::msleep(2);
        }
        QFile start(go);
        QVERIFY(start.open(QIODevice::WriteOnly));
        start.close();

        QList<int> checkOutsOf, archivingsOf;
        for (const auto& p : desks) {
            QVERIFY(p->waitForFinished(300000));
            const QString out = QString::fromUtf8(p->readAllStandardOutput());
            QVERIFY2(p->exitCode() == 0, qPrintable(out + QString::fromUtf8(p->readAllStandardError())));
            const QRegularExpressionMatch m
                = QRegularExpression(QStringLiteral("checkedout=(\\d+) archived=(\\d+)")).match(out);
            QVERIFY2(m.hasMatch(), qPrintable(out));
            checkOutsOf << m.captured(1).toInt();
            archivingsOf << m.captured(2).toInt();
        }
        // Each job ran at one workstation only: the one that held its lease
        // did every row, the other none.
        std::sort(checkOutsOf.begin(), checkOutsOf.end());
        // Either desk may win, and the winner may differ per job, so each list is sorted by
        // itself: { 400, 0 } and { 0, 400 } both compare as { 0, 400 }.
        std::sort(archivingsOf.begin(), archivingsOf.end());
        QCOMPARE(checkOutsOf, (QList<int> { 0, kToCheckOut }));
        QCOMPARE(archivingsOf, (QList<int> { 0, kToArchive }));
        // And every row was moved once.
        QCOMPARE(t.count(QStringLiteral("BesArc")), qint64(kToArchive));
        // With 400 rows in total, 400 distinct visit ids mean that no visit was archived twice.
        QCOMPARE(t.rows(QStringLiteral("SELECT COUNT(DISTINCT ID_Visit) FROM BesArc")).value(0).toInt(), kToArchive);
        QCOMPARE(t.count(QStringLiteral("Besokare")), qint64(kToCheckOut));
        // The check-out time is the end of the check-in day, not the moment the job ran. These
        // visits now have status 3 like the archived ones, but are too recent to be moved.
        QCOMPARE(t.count(QStringLiteral("Besokare"), QStringLiteral("STATUS = '3' AND CHECKUT = '2024-05-09 23:59'")),
                 qint64(kToCheckOut));
        // An archived visit must also be gone from the live table.
        QCOMPARE(t.count(QStringLiteral("BesArc a"), QStringLiteral("EXISTS (SELECT 1 FROM Besokare b WHERE b.ID_Visit = a.ID_Visit)")),
                 qint64(0));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Decided before QTest sees the arguments, since it would not know this option. value(1) gives
    // an empty string when there are no arguments, so a plain start runs the test.
    if (app.arguments().value(1) == QLatin1String("--job-child"))
        return runChild(app.arguments());
    TestAutoJobsRace test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_autojobsrace.moc"
