// Stored data stays whole: every statement takes the one path (values bound
// the same way, seen by the observer), a new current visit gets the key the
// layer announced for it, and a damaged database file is found and written
// to no more.
#include "data/dbmodule.h"
#include "data/sqltoolbox.h"
#include "data/visitmoves.h"
#include "data/visitrows.h"
#include "data/visitsql.h"
#include "pagedtable.h"
#include "visitfixture.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

const QDateTime kMorning(QDate(2026, 12, 17), QTime(8, 30));

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pages overwritten behind an intact header page (from the given offset on).
void overwritePages(const QString& path, qint64 from = 4096 * 2)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    QVERIFY(size > from + 64 * 4096);
    for (qint64 at = from; at < size; at += 4096 * 7) {
        f.seek(at);
        f.write(QByteArray(4096, char(0xA5)));
    }
}

// A database of the program's own, with a table that no opening reads whose
// pages are overwritten: only the check of the file finds the damage.
void writeDamagedDatabase(const QString& path)
{
    DbSource = path;
    QString error;
    QVERIFY2(OpenDatabase(&error), qPrintable(error + ReportMainDbErrors()));
    CloseDatabase();
    const qint64 sound = QFileInfo(path).size();
    QVERIFY2(writePagedTable(path, &error), qPrintable(error));
    overwritePages(path, sound + 4096);
}

// The folder as a data root whose database is damaged where only the check
// of the file looks; its file.
QString damagedDataRoot(const QTemporaryDir& dir)
{
    SetAppFolder(dir.path());
    const QString path = dir.filePath(QStringLiteral("db/Zozuror.sqlite"));
    writeDamagedDatabase(path);
    return path;
}

// Whether the file is marked damaged, asked without opening it.
QString damageOf(const QString& path)
{
    QString damage;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage_probe"));
        probe.setDatabaseName(path);
        damage = DatabaseDamage(probe);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage_probe"));
    return damage;
}

} // namespace

class TestStoredSafety : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
    }
    void init()
    {
        prompter_.clear();
        desk_.damage.clear();
    }
    void cleanup()
    {
        HoldDatabaseCheck(false);
        CloseDatabase();
        DbSource.clear();
        ForgetDatabaseDamage();
    }

    // One date-time written by each of the routines that send statements is
    // stored one way, so a range over the stored texts finds all of them;
    // and the observer saw every one.
    void dateTimeStoredOneWay_data() { DbHarness::addEngineRows(); }
    void dateTimeStoredOneWay()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        // A date-time column: stamps are written this way.
        const QString insert = QStringLiteral("INSERT INTO [Besokare] ([ID], [ID_PERSON], [Changed]) VALUES (?, ?, ?)");
        StatementCounter seen;
        QVERIFY2(DbExec(SqlStatement(insert, { QStringLiteral("000001"), QStringLiteral("000001"), kMorning }), db),
                 qPrintable(ReportMainDbErrors()));
        QCOMPARE(ExecSql(SqlStatement(insert, { QStringLiteral("000002"), QStringLiteral("000002"), kMorning }), db),
                 1);
        QVERIFY(VisitExec(db, SqlStatement(insert, { QStringLiteral("000003"), QStringLiteral("000003"), kMorning })));
        QSqlQuery opened;
        QVERIFY(OpenSql(SqlStatement(QStringLiteral("SELECT [Changed] FROM [Besokare] WHERE [Changed] >= ? AND "
                                                    "[Changed] < ? ORDER BY [ID]"),
                                     { QStringLiteral("2026-12-17 08:00:00"), QStringLiteral("2026-12-17 09:00:00") }),
                        db, opened));
        QStringList stored;
        while (opened.next())
            stored << opened.value(0).toString();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.count(stored.first()), 3);
        QCOMPARE(seen.matching(QStringLiteral("^INSERT INTO")).size(), 3);
        QCOMPARE(seen.matching(QStringLiteral("^SELECT .Changed.")).size(), 1);
        if (t.engine() == DbHarness::Engine::Sqlite)
            QCOMPARE(stored.first(), QStringLiteral("2026-12-17 08:30:00"));
    }

    // Earlier and archived visits may hold keys the current table's counter
    // never handed out (imports, copies): the next current row gets a key
    // above all of them, and it is the key announced for it.
    void nextIdVisitIsTheKeyTheRowGets_data() { DbHarness::addEngineRows(); }
    void nextIdVisitIsTheKeyTheRowGets()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(insertVisit(t.db(), "Besokare", visit("000001", "000001", "0")) > 0);
        QVariantMap archived = visit("000002", "000002", "3");
        archived.insert(QStringLiteral("ID_Visit"), 500);
        QVERIFY(insertVisit(t.db(), "BesArc", archived) == 500);
        QVariantMap earlier = visit("000003", "000003", "3");
        earlier.insert(QStringLiteral("ID_Visit"), 320);
        QVERIFY(insertVisit(t.db(), "BesOld", earlier) == 320);

        const int announced = NextIdVisit();
        QCOMPARE(announced, 501);
        QCOMPARE(insertVisit(t.db(), "Besokare", visit("000004", "000004", "0")), qint64(announced));

        // Opened again, the counter is set before anybody asks.
        archived.insert(QStringLiteral("ID_Visit"), 900);
        archived.insert(QStringLiteral("ID"), QStringLiteral("000005"));
        QVERIFY(insertVisit(t.db(), "BesArc", archived) == 900);
        CloseDatabase();
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QCOMPARE(insertVisit(t.db(), "Besokare", visit("000006", "000006", "0")), qint64(901));
        QCOMPARE(NextIdVisit(), 902);
    }

    // A damaged file: an answer of the engine that says so stops every write
    // to it, on every connection, while reading goes on; the desk is told once.
    void damagedFileTakesNoMoreWrites_data()
    {
        QTest::addColumn<bool>("header");
        QTest::newRow("pages overwritten") << true;
        QTest::newRow("header overwritten") << false;
    }
    void damagedFileTakesNoMoreWrites()
    {
        QFETCH(bool, header);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.sqlite"));
        QString error;
        QVERIFY2(writePagedTable(path, &error), qPrintable(error));
        if (header) {
            overwritePages(path);
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.write(QByteArray(100, 'x'));
        }
        QString problems;
        QVERIFY(!QuickCheckDatabaseFile(path, &problems));
        QVERIFY(!problems.isEmpty());

        const QByteArray before = readBytes(path);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damaged"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        {
            QSqlQuery q;
            // Reading every row reaches a damaged page (or the header).
            const bool read = DbExec(SqlStatement(QStringLiteral("SELECT COUNT(*), MAX(v) FROM t WHERE v LIKE '%9%'")),
                                     db, &q);
            if (read)
                while (q.next()) { }
            QVERIFY(!DatabaseDamage(db).isEmpty());
            QVERIFY(DatabaseDamage(db).startsWith(QStringLiteral("Databasen är skadad: ")));
            QVERIFY(!DbExec(SqlStatement(QStringLiteral("INSERT INTO t (v) VALUES (?)"), { QStringLiteral("ny") }), db));
            QCOMPARE(ExecSql(SqlStatement(QStringLiteral("DELETE FROM t")), db), -1);
            QVERIFY(LastSqlError().contains(QStringLiteral("Databasen är skadad")));
            QVERIFY(DbExec(SqlStatement(QStringLiteral("SELECT 1")), db, &q));
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("damaged"));
        QCOMPARE(readBytes(path), before);
        QCoreApplication::processEvents();
        // The desk is told once and decides what to show; the data layer asks nothing.
        QCOMPARE(desk_.damage.size(), 1);
        QVERIFY(desk_.damage.first().startsWith(QStringLiteral("Databasen är skadad: ")));
        QVERIFY(prompter_.asked().isEmpty());
    }

    void soundFilePassesTheQuickCheck()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sound.sqlite"));
        QString error;
        QVERIFY2(writePagedTable(path, &error), qPrintable(error));
        QString problems = QStringLiteral("x");
        QVERIFY(QuickCheckDatabaseFile(path, &problems));
        QVERIFY(problems.isEmpty());
    }

    // Opening checks the file aside (its own thread; held until let go; or
    // finished at once for a job nobody watches): the damage only the check
    // can find is marked, writes stop, and the desk is told once.
    void fileCheckFindsTheDamage_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("on its own thread") << "thread";
        QTest::newRow("held, then let go") << "held";
        QTest::newRow("finished before a job") << "finished";
    }
    void fileCheckFindsTheDamage()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        damagedDataRoot(dir);
        if (QTest::currentTestFailed())
            return;
        prompter_.clear();
        HoldDatabaseCheck(how != u"thread");
        QString error;
        QVERIFY2(OpenDatabase(&error), qPrintable(error + ReportMainDbErrors()));
        const QSqlDatabase db = mainDb();
        if (how == u"held") {
            QTest::qWait(300);
            QCOMPARE(DatabaseDamage(db), QString());
            HoldDatabaseCheck(false);
        } else if (how == u"finished") {
            QVERIFY(!FinishDatabaseCheck());
            QVERIFY(DatabaseDamage(db).startsWith(QStringLiteral("Databasen är skadad: ")));
            HoldDatabaseCheck(false);
        }
        QTRY_VERIFY(!DatabaseDamage(db).isEmpty());
        QVERIFY(!DbExec(SqlStatement(QStringLiteral("INSERT INTO [Mottag] ([ID_MOTTAG]) VALUES (?)"), { QStringLiteral("M1") }), db));
        QTRY_COMPARE(desk_.damage.size(), 1);
        QTest::qWait(200);
        QCOMPARE(desk_.damage.size(), 1);
        QVERIFY(desk_.damage.first().startsWith(QStringLiteral("Databasen är skadad: ")));
        QVERIFY(prompter_.asked().isEmpty());
    }

    // What the check of a database finds is dropped once another database is
    // open, or none: it was checked before that, or its finding waited for the
    // event loop. Opened again, the file is found damaged as before.
    void fileCheckOfAnEarlierDatabaseIsDropped_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("another opened while held") << "held";
        QTest::newRow("another opened before it reported") << "waiting";
        QTest::newRow("closed before it reported") << "closed";
    }
    void fileCheckOfAnEarlierDatabaseIsDropped()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString damaged = damagedDataRoot(dir);
        if (QTest::currentTestFailed())
            return;
        prompter_.clear();
        HoldDatabaseCheck(true);
        QString error;
        QVERIFY2(OpenDatabase(&error), qPrintable(error + ReportMainDbErrors()));
        if (how != u"held") {
            HoldDatabaseCheck(false); // the check runs, and its finding waits for the event loop
            QThread::msleep(500);
        }
        if (how == u"closed") {
            CloseDatabase();
        } else {
            DbSource = dir.filePath(QStringLiteral("db/Andra.sqlite"));
            QVERIFY2(OpenDatabase(&error), qPrintable(error + ReportMainDbErrors()));
        }
        HoldDatabaseCheck(false);
        QTest::qWait(500);
        QCOMPARE(damageOf(damaged), QString());
        QCOMPARE(prompter_.asked().size(), 0);
        QVERIFY(desk_.damage.isEmpty());

        DbSource = damaged;
        QVERIFY2(OpenDatabase(&error), qPrintable(error + ReportMainDbErrors()));
        QTRY_VERIFY(!damageOf(damaged).isEmpty());
    }

    // An emptied database file is not taken for a new database.
    void emptyDatabaseFileIsRefused()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("db")));
        const QString path = dir.filePath(QStringLiteral("db/Zozuror.sqlite"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        SetAppFolder(dir.path());
        DbSource = path;
        QString error;
        QVERIFY(!OpenDatabase(&error));
        QCOMPARE(error, QStringLiteral("Databasfilen är tom (0 byte): ") + path);
        QCOMPARE(QFileInfo(path).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStoredSafety)
#include "test_storedsafety.moc"
