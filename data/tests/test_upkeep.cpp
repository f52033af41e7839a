// Packing the embedded database, the errand list, the small lookups and a
// visit's values under the report names, on each engine. The test runs its
// own executable as "another program" that holds the database file
// ("--hold-lock").
#include "data/dbschema.h"
#include "data/fieldlists.h"
#include "data/upkeep.h"
#include "upkeepfixture.h"

#include "foundation/paths.h"
#include "foundation/records.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtTest>

using namespace DbModuleTest;
using namespace UpkeepTest;
using DbHarness::Engine;

namespace {

// Another program on the database file: takes the write lock, says so, and
// keeps it until told to stop.
int holdLock(const QStringList& args)
{
    // --hold-lock <file> <ready file> <stop file>
    if (args.size() < 5)
        return 2;
    // args[0] is the program and args[1] the switch, so the three paths sit at 2 to 4 and fewer
    // than five arguments cannot work.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    db.setDatabaseName(args[2]);
    if (!db.open())
        return 3;
    QSqlQuery q(db);
    // BEGIN IMMEDIATE takes the write lock at once. A plain BEGIN would wait for the first
    // statement, and the ready file could then appear with no lock held.
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return 4;
    // The ready file is created only after the lock is taken; its mere existence is the message,
    // so it stays empty.
    QFile ready(args[3]);
    ready.open(QIODevice::WriteOnly);
    ready.close();
    QElapsedTimer waited;
    waited.start();
    // The limit of 60 seconds lets this process end by itself when the test fails before it writes
    // the stop file.
    while (!QFile::exists(args[4]) && waited.elapsed() < 60000)
        QThread::msleep(5);
    q.exec(QStringLiteral("ROLLBACK"));
    return 0;
}

qint64 pragma(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA ") + name) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

// Rows written and deleted again leave free pages in the file.
bool leaveFreePages(const ModuleDatabase& t, QString* why)
{
    // One transaction around all the inserts, since a commit for each of the 2000 rows would be
    // slow.
    QSqlDatabase db = t.db();
    if (!db.transaction())
        return false;
    // Two fields of 400 characters in 2000 rows make about 1.6 million characters, or some 390
    // pages of 4096 bytes. That leaves a wide margin over the 100 free pages pack() asks for.
    const QString filler(400, QLatin1Char('x'));
    for (int i = 0; i < 2000; ++i) {
        if (!t.insert(QStringLiteral("Besokare"),
                      row({ { "ID", QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')) }, { "ENAMN", filler }, { "FNAMN", filler } }),
                      why))
            return false;
    }
    // One row survives so that a test can see the rebuild keep data. IDs are padded to six digits,
    // so i = 7 was stored as 000007.
    return db.commit() && t.exec(QStringLiteral("DELETE FROM Besokare WHERE ID <> '000007'"), {}, why);
}

} // namespace

class TestUpkeep : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Declared after prompter_, whose address it is given: members are destroyed in reverse order,
    // so the scope goes first. The same holds for progressScope_ and progress_.
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingProgress progress_;
    std::unique_ptr<ProgressScope> progressScope_;
    QTemporaryDir root_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        progressScope_ = std::make_unique<ProgressScope>(&progress_);
        SetAppFolder(root_.path());
        // Fixes today as 2024-05-11 10:00, which the expected "Dagens datum" values rely on. It is
        // set once here and not again in init(), so a test that changes the clock must put it
        // back.
        Clock::setFixed(QDateTime(QDate(2024, 5, 11), QTime(10, 0)));
    }
    void init()
    {
        prompter_.clear();
        // Assigned in place, not replaced by a new object, because the progress scope was given
        // the address of this one.
        progress_ = RecordingProgress();
        // userVariables() leaves this global filled, so it is emptied before each test.
        UserRightsVariables.clear();
        SetVisitImageFolder(QString());
    }
    void cleanup()
    {
        // Closing belongs here and not at the end of each test, because a failing QVERIFY or
        // QCOMPARE returns from the test function at once while cleanup() still runs.
        CloseDatabase();
        DbSource.clear();
    }

    // SQLite: checked and rebuilt without its free pages, the rows kept, the
    // usual waiting time restored. Other engines: nothing sent.
    void pack_data() { DbHarness::addEngineRows(); }
    void pack()
    {
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        if (t.harness().engine() == Engine::MariaDb) {
            // Created after the database is opened, so that the statements of the opening are not
            // held against PackDatabase().
            StatementCounter counter;
            QVERIFY(!PackDatabase(&why));
            QVERIFY(counter.statements().isEmpty());
            QVERIFY(prompter_.asked().isEmpty());
            return;
        }
        QVERIFY2(leaveFreePages(t, &why), qPrintable(why));
        // The waiting time belongs to a connection, not to the file, so it is read before and
        // after on the module's own connection.
        const QSqlDatabase module = frmDbLite()->ADOConnection1();
        // Without free pages to begin with, the count of 0 after packing would prove nothing.
        QVERIFY(pragma(module, QStringLiteral("freelist_count")) > 100);
        const qint64 timeout = pragma(module, QStringLiteral("busy_timeout"));
        QStringList messages;
        QVERIFY2(PackDatabase(&why, &messages), qPrintable(why));
        QCOMPARE(pragma(module, QStringLiteral("freelist_count")), 0);
        QCOMPARE(pragma(module, QStringLiteral("busy_timeout")), timeout);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID FROM Besokare")), QStringList { "000007" });
        // The whole list is compared, so an extra, missing or reordered step fails the test.
        QCOMPARE(progress_.statuses, (QStringList { "Stänger databaser", "Kontrollerar om exklusiv", "Packar databas" }));
        // The check's verdict is handed back, not only a failed one; nothing is shown from here.
        QCOMPARE(messages, QStringList { QStringLiteral("Databasen är packad. Integritetskontroll: ok") });
        QVERIFY(prompter_.asked().isEmpty());
    }

    // Refused while another connection of this program, or another program,
    // holds the file; the file is left as it was.
    void packRefusedWhileHeld_data()
    {
        // Only the engine column is shared here, since the rows pair an engine with a holder.
        // MariaDB needs just one, as its refusal is checked without any holder being set up.
        DbHarness::addEngineColumn();
        QTest::addColumn<int>("holder"); // 0 a reading connection, 1 a writing one, 2 another program
        QTest::newRow("sqlite/reader") << Engine::Sqlite << 0;
        QTest::newRow("sqlite/writer") << Engine::Sqlite << 1;
        QTest::newRow("sqlite/other program") << Engine::Sqlite << 2;
        QTest::newRow("mariadb/writer") << Engine::MariaDb << 1;
    }
    void packRefusedWhileHeld()
    {
        QFETCH(int, holder);
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        if (t.harness().engine() == Engine::MariaDb) {
            QVERIFY(!PackDatabase(&why)); // packed by the server itself
            return;
        }
        QVERIFY2(leaveFreePages(t, &why), qPrintable(why));
        const qint64 freePages = pragma(t.db(), QStringLiteral("freelist_count"));
        // The trailing underscore keeps the name apart from Qt's signals macro.
        QTemporaryDir signals_;
        QProcess other;
        QSqlQuery hold(t.db());
        if (holder == 0) {
            // BEGIN alone takes no lock in SQLite. It is the SELECT, stepped to its first row,
            // that takes the read lock, and the open transaction then keeps it.
            QVERIFY(hold.exec(QStringLiteral("BEGIN")));
            QVERIFY(hold.exec(QStringLiteral("SELECT COUNT(*) FROM Besokare")) && hold.next());
        } else if (holder == 1) {
            QVERIFY(hold.exec(QStringLiteral("BEGIN IMMEDIATE")));
        } else {
            // Starts this same executable; main() sees the switch and runs holdLock() in place of
            // the tests. The order of the paths must match the positions read there.
            other.start(QCoreApplication::applicationFilePath(),
                        { QStringLiteral("--hold-lock"), t.db().databaseName(), signals_.filePath(QStringLiteral("ready")),
                          signals_.filePath(QStringLiteral("stop")) });
            QVERIFY(other.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            // waitForStarted() only tells that the process runs. The ready file tells that it has
            // the lock; without this wait PackDatabase() could get there first and succeed.
            while (!QFile::exists(signals_.filePath(QStringLiteral("ready"))))
                QVERIFY2(waited.elapsed() < 30000 && other.state() == QProcess::Running, "the other program took no lock");
        }
        QStringList messages;
        QVERIFY(!PackDatabase(&why, &messages));
        QCOMPARE(why, QStringLiteral("Kunde inte få exklusiv tillgång till databasen"));
        // The refusal is both the reason and the only message, so a caller showing either one gets
        // the same text.
        QCOMPARE(messages, QStringList { why });
        QVERIFY(prompter_.asked().isEmpty());
        if (holder == 2) {
            // Creating this file ends the loop in holdLock(). Waiting for the process to finish
            // then makes sure its lock is gone before the second attempt below.
            QFile stop(signals_.filePath(QStringLiteral("stop")));
            QVERIFY(stop.open(QIODevice::WriteOnly));
            stop.close();
            QVERIFY(other.waitForFinished(30000));
        } else {
            // The reader's SELECT was stepped to its first row only; finish() closes it so that no
            // read is open when the transaction ends.
            hold.finish();
            QVERIFY(hold.exec(QStringLiteral("ROLLBACK")));
        }
        // An unchanged count, taken before any further packing, shows that the refused attempt did
        // not rebuild the file.
        QCOMPARE(pragma(t.db(), QStringLiteral("freelist_count")), freePages);
        // Once the other one is gone it packs.
        QVERIFY2(PackDatabase(&why), qPrintable(why));
        QCOMPARE(pragma(t.db(), QStringLiteral("freelist_count")), 0);
    }

    // The errand list: a listed errand keeps its row (its layout as stored
    // when it differs only in letter case), an unlisted one goes, a new one comes.
    void errands_data() { DbHarness::addEngineRows(); }
    void errands()
    {
        ZZ_OPEN_MODULE_DB(t);
        for (const auto& [errand, layout] : QList<std::pair<const char*, const char*>> {
                 { "Möte", "mote.lay" }, { "Leverans", "leverans.lay" }, { "Intervju", "kort.lay" } })
            QVERIFY(t.insert(QStringLiteral("Arende"), row({ { "Arende", errand }, { "Layout", layout } })));
        // One line for each errand, with a tab before the layout and CR LF at the end, also after
        // the last. The order is that of insertion, not the alphabet.
        QCOMPARE(ErrandList(), QStringLiteral("Möte\tmote.lay\r\nLeverans\tleverans.lay\r\nIntervju\tkort.lay\r\n"));

        // "möte" matches the stored "Möte" and changes neither spelling nor layout. Intervju goes
        // from kort.lay to intervju.lay, Leverans is not listed and is deleted, and Service is
        // inserted.
        QVERIFY(SaveErrands(QStringLiteral("möte\tMOTE.LAY\r\nIntervju\tintervju.lay\r\nService\tservice.lay\r\n")));
        QCOMPARE(t.rows(QStringLiteral("SELECT Arende, Layout FROM Arende ORDER BY Arende")),
                 (QStringList { "Intervju|intervju.lay", "Möte|mote.lay", "Service|service.lay" }));
    }

    void lookups_data() { DbHarness::addEngineRows(); }
    void lookups()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("Besokare"), row({ { "ID", "000001" }, { "ID_PERSON", "P1" }, { "EXTRA", "A-1" } })));
        QVERIFY(t.insert(QStringLiteral("Besokare"), row({ { "ID", "000002" }, { "ID_PERSON", "P2" }, { "EXTRA", "A-2" } })));
        QVERIFY(t.insert(QStringLiteral("Besokare"), row({ { "ID", "000003" }, { "ID_PERSON", "P3" }, { "EXTRA", "B-3" } })));
        QVERIFY(t.insert(QStringLiteral("Besokare"), row({ { "ID", "000004" }, { "ID_PERSON", "P4" }, { "EXTRA", "A_%" } })));
        // Both A-1 and A-2 begin with "A-"; the later row, 000002, wins.
        QCOMPARE(LatestValueLike(QStringLiteral("EXTRA"), QStringLiteral("A-")), QStringLiteral("A-2"));
        // The field name is matched without regard to case, and a stored value holding % and _
        // comes back unchanged.
        QCOMPARE(LatestValueLike(QStringLiteral("extra"), QStringLiteral("A_")), QStringLiteral("A_%"));
        QCOMPARE(LatestValueLike(QStringLiteral("EXTRA"), QStringLiteral("C")), QString());
        // A text that is not a column name gives the same empty answer as a search without a
        // match.
        QCOMPARE(LatestValueLike(QStringLiteral("EXTRA) or (1=1"), QStringLiteral("A")), QString());
        QCOMPARE(PersonIdOfVisitor(QStringLiteral("000002")), QStringLiteral("P2"));
        // The id is compared as plain text. Pasted into the SQL, it would make the condition true
        // for every row and return some person's id.
        QCOMPARE(PersonIdOfVisitor(QStringLiteral("' or '1'='1")), QString());
    }

    void userVariables()
    {
        QString record = QStringLiteral("ENAMN=Berg\tSite=old\t");
        // With no user variables set there is nothing to apply, and the result is false.
        QVERIFY(!ApplyUserVariables(record));
        UserRightsVariables = QStringLiteral("Site=HQ\tLevel=2\t");
        QVERIFY(ApplyUserVariables(record));
        // Site exists in the record and is overwritten where it stands, Level is new and goes
        // last, and ENAMN is left alone.
        QCOMPARE(record, QStringLiteral("ENAMN=Berg\tSite=HQ\tLevel=2\t"));
    }

    // A visit's values under the report names: dates and clocks cut from
    // the visit times, the recipient's fields and picture, the address.
    void visitFieldValues_data() { DbHarness::addEngineRows(); }
    void visitFieldValues()
    {
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        QVERIFY2(t.exec(QStringLiteral("ALTER TABLE Besokare ADD Extra3 VARCHAR(20)"), {}, &why), qPrintable(why));
        // The column was added after the database was opened, so the cached column list must be
        // read again for Extra3 to be found.
        RefreshVisitColumnCache();
        // GILTTOM is given without a clock on purpose: it must yield a "Giltigt tom Datum" but no
        // "Giltigt tom Klockslag". ID_MOTTAG and ID_PERSON tie the visit to the two rows inserted
        // next.
        QVERIFY2(t.insert(QStringLiteral("Besokare"),
                         row({ { "ID", "000001" }, { "ID_PERSON", "P1" }, { "ENAMN", "Berg" }, { "FNAMN", "Anna" },
                               { "ARENDE", "Möte" }, { "ID_MOTTAG", "M1" }, { "MOTTAGARE", "Lisa Lund" },
                               { "ANTAL", "2" }, { "GILTFROM", "2024-05-10 08:00" }, { "GILTTOM", "2024-05-12" },
                               { "CHECKIN", "2024-05-10 14:30" }, { "EXTRA", "e1" }, { "Extra3", "e3" } }),
                         &why),
                 qPrintable(why));
        QVERIFY(t.insert(QStringLiteral("Mottag"),
                         row({ { "ID_MOTTAG", "M1" }, { "ENAMN", "Lund" }, { "FNAMN", "Lisa" }, { "TELEFON", "123" } })));
        QVERIFY(t.insert(QStringLiteral("Adress"), row({ { "ID_PERSON", "P1" }, { "UTADR", "Storgatan 1" }, { "EPOST", "a@b.se" } })));
        QDir(root_.path()).mkpath(QStringLiteral("Image"));
        // The picture is named after the recipient's id, M1. An empty file will do, since only its
        // path is compared.
        QFile picture(root_.filePath(QStringLiteral("Image/M1.jpg")));
        QVERIFY(picture.open(QIODevice::WriteOnly));
        picture.close();

        // The visit is looked up by ID_Visit, which the insert did not set, and not by the
        // visitor's ID 000001.
        const QString id = t.rows(QStringLiteral("SELECT ID_Visit FROM Besokare")).value(0);
        const QString r = VisitFieldValues(id, QStringLiteral("besokare"));
        // "2024-05-10 14:30" in CHECKIN, for example, must come out as "InCheckad Datum"
        // 2024-05-10 and "InCheckad Klockslag" 14:30. The errand appears under two keys, with and
        // without the Swedish letter.
        const QList<std::pair<const char*, QString>> expected = {
            { "Efternamn", "Berg" },
            { "Ärende", "Möte" },
            { "Arende", "Möte" },
            { "Mottagare Förnamn", "Lisa" },
            { "Mottagare Telefon", "123" },
            { "Mottagare Bild", VisitImageFolder() + QStringLiteral("M1.jpg") },
            { "Postadress", "Storgatan 1" },
            { "E-Post", "a@b.se" },
            { "Grupp Antal", "2" },
            { "Grupp Nummer", "1" },
            { "Kontakt", "Lisa Lund" },
            { "Index", "000001" },
            { "Bokad Datum", "2024-05-10" },
            { "Bokad Klockslag", "08:00" },
            { "Giltigt tom Datum", "2024-05-12" },
            { "InCheckad Datum", "2024-05-10" },
            { "InCheckad Klockslag", "14:30" },
            { "Dagens datum", "2024-05-11" },
            { "Dagens datum och tid", "2024-05-11 10:00" },
            { "Extra", "e1" },
            { "Extra3", "e3" },
        };
        for (const auto& [key, value] : expected)
            QCOMPARE(GetRecordValue(QString::fromUtf8(key), r), value);
        // These keys must be missing altogether, not present with an empty value. The visit has no
        // check-out, and the address row has no country.
        for (const char* absent : { "UtCheckad", "UtCheckad Datum", "Giltigt tom Klockslag", "Land", "Mottagare Extra" })
            QVERIFY2(!RecordHasKey(QString::fromUtf8(absent), r), absent);
        QVERIFY(RecordKeys(r).startsWith(QStringLiteral("Efternamn\tFörnamn\t")));
        // An unknown visit and a table other than the visit table both give an empty record.
        QCOMPARE(VisitFieldValues(QStringLiteral("999"), QStringLiteral("Besokare")), QString());
        QCOMPARE(VisitFieldValues(id, QStringLiteral("Mottag")), QString());

        // Today's date and the time now name one day as the day turns: a
        // clock that moves on a minute at each reading, the turn after 0 to 5 readings.
        for (int before = 0; before <= 5; ++before) {
            // With before = 0 the clock starts at 23:59:30, one step from midnight; with 5 it
            // starts at 23:54:30, six steps away. If the two values came from separate readings on
            // either side of the turn, one would say 2024-05-11 and the other 2024-05-12.
            Clock::setTicking(QDateTime(QDate(2024, 5, 11), QTime(23, 59 - before, 30)), 60000);
            const QString atMidnight = VisitFieldValues(id, QStringLiteral("besokare"));
            // Put back before the comparison, because a failing QCOMPARE leaves the function and
            // init() does not reset the clock.
            Clock::setFixed(QDateTime(QDate(2024, 5, 11), QTime(10, 0)));
            QCOMPARE(GetRecordValue(QStringLiteral("Dagens datum och tid"), atMidnight).left(10),
                GetRecordValue(QStringLiteral("Dagens datum"), atMidnight));
        }
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // value(1) gives an empty string when there is no argument, so an ordinary run falls through
    // to the tests. The switch has to be caught before qExec(), which would take it for an option
    // of its own.
    if (app.arguments().value(1) == QLatin1String("--hold-lock"))
        return holdLock(app.arguments());
    TestUpkeep test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_upkeep.moc"
