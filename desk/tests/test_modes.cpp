// The built program run as a scheduled job runs it: a mode word and a data
// root, no display, nobody to answer. It must end by itself, write its mode log
// when that is switched on, and say by its exit code whether it worked.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "data/dbsettings.h"
#include "dataroot.h"
#include "desk/entry.h"

using namespace DeskTest;

namespace {

const QString kProgram = QStringLiteral(ZZ_BINARY_DIR "/app/zozuror");

struct Run {
    int exitCode = -1;
    bool finished = false;
    QString output;
};

} // namespace

class TestModes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void autoCheckRunsAndLogs();
    void autoCheckChecksOutVisitsLeftIn();
    void modeWithoutItsLogFileLogsNothing();
    void unopenableDatabaseFails();
    void noLoginWithoutADialogFails();
    void syncRefusedBesideADeskButCheckRuns();

private:
    Run run(const QStringList& arguments) const;
    QString readLog(const QString& name) const;
    void optIn(const QString& logFile) const;

    std::unique_ptr<DataRoot> root_;
    QTemporaryDir runtime_;
};

void TestModes::initTestCase()
{
    QVERIFY2(QFileInfo(kProgram).isExecutable(), qPrintable(kProgram));
    // The lock of the one interactive desk lives here, for the program and for us.
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
}

void TestModes::init()
{
    root_ = std::make_unique<DataRoot>();
}

void TestModes::cleanup()
{
    root_.reset();
}

Run TestModes::run(const QStringList& arguments) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses its own for a mode
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(kProgram, QStringList { QStringLiteral("--data"), root_->path() } + arguments);
    Run result;
    result.finished = process.waitForFinished(120000);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

QString TestModes::readLog(const QString& name) const
{
    QFile file(root_->path(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

void TestModes::optIn(const QString& logFile) const
{
    QFile file(root_->path(logFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestModes::autoCheckRunsAndLogs()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" }, { "anna", "hemligt", "Anna", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    optIn(QStringLiteral("AutoCheck.txt"));
    const Run result = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY2(result.finished, "the mode did not end by itself");
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    const QStringList lines
        = readLog(QStringLiteral("AutoCheck.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(QStringLiteral(" AutoCheck")));
}

void TestModes::autoCheckChecksOutVisitsLeftIn()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    const QString twoDaysAgo = QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    DbSource = DefaultEmbeddedDatabase();
    OpenDatabase();
    SetSettingsConnection(frmDbLite()->ADOConnection1());
    QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckout"), QStringLiteral("True")));
    QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
        { { "ID", "000005" }, { "ID_PERSON", "000005" }, { "ENAMN", "Ek" },
            { "CHECKIN", twoDaysAgo + " 08:00" }, { "STATUS", "2" } }));
    CloseDatabase();

    const Run result = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    OpenDatabase();
    // Checked out at the end of its day; today's visit stays checked in.
    QCOMPARE(
        DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID] = '000005' and [STATUS] = '2'")),
        0);
    QCOMPARE(
        DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID] = '000001' and [STATUS] = '2'")),
        1);
    CloseDatabase();
}

void TestModes::modeWithoutItsLogFileLogsNothing()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    const Run result = run({ QStringLiteral("xxautocheckxx"), QStringLiteral("User=batch") });
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY(!QFileInfo::exists(root_->path(QStringLiteral("AutoCheck.txt"))));
    // A fresh data root got its database on the way.
    QVERIFY(QFileInfo::exists(root_->path(QStringLiteral("db/Zozuror.sqlite"))));
}

void TestModes::unopenableDatabaseFails()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    QDir().mkpath(root_->path(QStringLiteral("db")));
    {
        QFile broken(root_->path(QStringLiteral("db/Zozuror.sqlite")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    optIn(QStringLiteral("AutoCheck.txt"));
    const Run result = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, DeskExit::DatabaseFailed);
    QVERIFY2(
        readLog(QStringLiteral("AutoCheck.txt")).contains(QStringLiteral("Kunde inte öppna databasen: ")),
        qPrintable(readLog(QStringLiteral("AutoCheck.txt"))));
}

void TestModes::noLoginWithoutADialogFails()
{
    // Only the first-use account, whose password must be typed: nobody is there to type it.
    optIn(QStringLiteral("ImportVisits.txt"));
    const Run result = run({ QStringLiteral("ImportVisits") });
    QVERIFY2(result.finished, "the mode waited for a dialog");
    QCOMPARE(result.exitCode, DeskExit::LoginFailed);
    QVERIFY(readLog(QStringLiteral("ImportVisits.txt")).contains(QStringLiteral("inloggning")));
}

void TestModes::syncRefusedBesideADeskButCheckRuns()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    SingleInstanceLock desk(SingleInstanceLock::DefaultPath());
    QVERIFY(desk.acquire());
    optIn(QStringLiteral("RcoM5Sync.txt"));
    const Run refused = run({ QStringLiteral("RcoM5Sync"), QStringLiteral("User=batch") });
    QVERIFY(refused.finished);
    QCOMPARE(refused.exitCode, DeskExit::AlreadyRunning);
    QVERIFY(
        readLog(QStringLiteral("RcoM5Sync.txt")).contains(QStringLiteral("Detta program är redan startat.")));

    const Run check = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY(check.finished);
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
}

QTEST_MAIN(TestModes)
#include "test_modes.moc"
