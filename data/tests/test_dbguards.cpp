// The connection guards, the exception handler and the general notes.
#include "data/dbschema.h"
#include "dbmodulefixture.h"

#include "foundation/paths.h"

#include <QtTest>

using namespace DbModuleTest;
using DbHarness::Engine;

namespace {

// The maintenance dialogs, scripted.
class FakeMaintenance : public MaintenanceServices {
public:
    bool restore = false;       // what the connection-lost dialog reports
    bool reachable = true;      // whether the program file is there
    bool networkBack = false;   // what the network-lost dialog reports
    int lostShown = 0;
    // Starts at -1, so that a dialog opened with 0 seconds can be told from one that was not
    // opened.
    int lastSeconds = -1;
    int networkChecks = 0;
    int networkShown = 0;
    // Runs while the dialog counts as open, which lets a test call the guard again from inside it.
    std::function<void()> whileShown;

    // Does not call reconnect: the outcome comes from the restore flag alone, so a test decides it
    // without a working connection.
    bool showDbConnectionLost(const std::function<bool(QStringList*)>& reconnect, int seconds) override
    {
        Q_UNUSED(reconnect)
        ++lostShown;
        lastSeconds = seconds;
        if (whileShown)
            whileShown();
        return restore;
    }
    bool showNetworkConnectionLost() override
    {
        ++networkShown;
        return networkBack;
    }
    bool programFileReachable() override
    {
        ++networkChecks;
        return reachable;
    }
};

// Anchored at both ends and with the star escaped, so that other selects from Besokare are not
// counted as probes.
QString probeText() { return QStringLiteral("^select \\* from Besokare where 1 = 2$"); }

} // namespace

// The scopes install the fakes once for the whole class, and init() gives the fakes new contents
// by assignment. Their addresses stay the same, so what the scopes were given remains valid from
// test to test.
class TestDbGuards : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Declared after the prompter it refers to, as each scope here follows its fake: members are
    // destroyed in reverse order, so the scope ends first.
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    FakeMaintenance maintenance_;
    std::unique_ptr<MaintenanceScope> maintenanceScope_;
    QTemporaryDir root_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        maintenanceScope_ = std::make_unique<MaintenanceScope>(&maintenance_);
        SetAppFolder(root_.path());
        // Time stands still from here on; a test that needs an interval to pass moves the clock
        // itself.
        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(8, 0)));
    }
    void init()
    {
        prompter_.clear();
        desk_ = RecordingDesk();
        maintenance_ = FakeMaintenance();
        // Without this a probe from the test before could still answer for the first guard call.
        passProbeInterval();
    }
    void cleanup()
    {
        // Some tests leave the flag set, and while it is set the guard answers false, which would
        // make the next test fail.
        SetDbConnectionLostShown(false);
        CloseDatabase();
    }

    // Guarded operations within 10 s of the program clock probe once.
    void probesOncePerInterval_data() { DbHarness::addEngineRows(); }
    void probesOncePerInterval()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // Makes a probe due whatever the opening has done, so the counter starts from a known
        // point.
        passProbeInterval();
        StatementCounter counter;
        QVERIFY(EnsureDbAlive());
        // One millisecond short of the interval the earlier answer still holds and no statement is
        // sent. One millisecond later exactly the interval has passed, and that is already enough
        // for a second probe.
        Clock::setFixed(Clock::currentDateTime().addMSecs(kDbProbeIntervalMs - 1));
        QVERIFY(EnsureDbAlive());
        QCOMPARE(counter.matching(probeText()).size(), 1);
        Clock::setFixed(Clock::currentDateTime().addMSecs(1));
        QVERIFY(EnsureDbAlive());
        QCOMPARE(counter.matching(probeText()).size(), 2);
        // A clock set back probes at once rather than waiting for it.
        Clock::setFixed(Clock::currentDateTime().addSecs(-3600));
        QVERIFY(EnsureDbAlive());
        QCOMPARE(counter.matching(probeText()).size(), 3);
        QCOMPARE(maintenance_.lostShown, 0);
    }

    // A probe that fails opens the connection-lost dialog; while it is shown
    // the guard answers false without touching the database; what the dialog
    // reports decides, and a lost connection closes the main window.
    void failedProbe_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<bool>("restore");
        for (Engine e : DbHarness::engines()) {
            QTest::newRow(qPrintable(DbHarness::engineName(e) + "/restored")) << e << true;
            QTest::newRow(qPrintable(DbHarness::engineName(e) + "/not restored")) << e << false;
        }
    }
    void failedProbe()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(bool, restore);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // The probe reads Besokare, so dropping the table makes it fail while the connection
        // itself stays open.
        QVERIFY(t.exec({ "DROP TABLE Besokare" }));
        passProbeInterval();
        maintenance_.restore = restore;
        // The three start values are the opposite of what is expected, so the checks fail if the
        // dialog is not opened at all.
        bool shownDuring = false;
        bool guardDuring = true;
        int statementsDuring = -1;
        maintenance_.whileShown = [&] {
            shownDuring = DbConnectionLostShown();
            StatementCounter inner;
            // The interval is passed inside the dialog too. A probe would be due here, so the
            // count of 0 shows that the open dialog holds it back, not a recent answer.
            passProbeInterval();
            guardDuring = EnsureDbAlive();
            statementsDuring = int(inner.statements().size());
        };
        QCOMPARE(EnsureDbAlive(), restore);
        QCOMPARE(maintenance_.lostShown, 1);
        // The guard opens the dialog with 0 seconds, unlike the exception handler, which must give
        // more than 0.
        QCOMPARE(maintenance_.lastSeconds, 0);
        QVERIFY(shownDuring);
        QVERIFY(!guardDuring);
        QCOMPARE(statementsDuring, 0);
        QVERIFY(!DbConnectionLostShown());
        QCOMPARE(desk_.closeMainWindowCalls, restore ? 0 : 1);
    }

    void exceptionHandler_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ole");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("alreadyShown");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("not a provider error") << "EConvertError" << "'x' is not a valid integer value" << false << 0
                                              << false << "EConvertError\r'x' is not a valid integer value" << 0;
        // The code is printed as a signed 32-bit number: 0x80040E14 is 2147749396, and less
        // 4294967296 that is -2147217900.
        QTest::newRow("provider error, signed code") << "EOleException" << "Syntax error in FROM clause" << true
                                                     << int(0x80040E14u) << false
                                                     << "Syntax error in FROM clause -2147217900" << 0;
        // A lost connection returns no text to show, because the dialog takes its place.
        QTest::newRow("lost connection") << "EOleException" << "Connection failure" << true << int(kE_FAIL) << false << ""
                                         << 1;
        QTest::newRow("lost connection, dialog already shown")
            << "EOleException" << "Connection failure" << true << int(kE_FAIL) << true << "" << 0;
    }
    void exceptionHandler()
    {
        QFETCH(QString, className);
        QFETCH(QString, message);
        QFETCH(bool, ole);
        QFETCH(int, code);
        QFETCH(bool, alreadyShown);
        QFETCH(QString, shown);
        QFETCH(int, dialogs);
        // Set before the call to stand for an error that arrives while the dialog is already open;
        // a second one must not open on top.
        SetDbConnectionLostShown(alreadyShown);
        QCOMPARE(ApplicationEvents1Exception({ className, message, ole, code }), shown);
        QVERIFY(prompter_.asked().isEmpty());
        QCOMPARE(maintenance_.lostShown, dialogs);
        // The fake reports no restored connection, so each dialog shown also closes the main
        // window once.
        QCOMPARE(desk_.closeMainWindowCalls, dialogs);
        if (dialogs)
            QVERIFY(maintenance_.lastSeconds > 0);
    }

    // The network guard checks at most every 10 s; a refused wait posts a quit.
    void networkGuard_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("quits");
        QTest::newRow("reachable") << true << false << true << 0;
        QTest::newRow("back after waiting") << false << true << true << 0;
        QTest::newRow("not back") << false << false << false << 1;
    }
    void networkGuard()
    {
        QFETCH(bool, reachable);
        QFETCH(bool, back);
        QFETCH(bool, result);
        QFETCH(int, quits);
        maintenance_.reachable = reachable;
        maintenance_.networkBack = back;
        // The time of the last check outlives a data row, so the clock goes well past the interval
        // before the first call.
        Clock::setFixed(Clock::currentDateTime().addSecs(60));
        QCOMPARE(EnsureNetworkAlive(), result);
        // Answers true also in the row where the first call gave false: within the interval the
        // guard does not look again.
        QVERIFY(EnsureNetworkAlive()); // within the interval: not checked again
        QCOMPARE(maintenance_.networkChecks, 1);
        QCOMPARE(maintenance_.networkShown, reachable ? 0 : 1);
        QCOMPARE(desk_.postQuitCalls, quits);
    }

    // Saving general notes: new, changed, deleted, and an id that names none.
    void saveGeneralNote_data() { DbHarness::addEngineRows(); }
    void saveGeneralNote()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const TDateTime at = ToDateTimeValue(QDateTime(QDate(2024, 5, 3), QTime(10, 15, 30)));

        // The quotes in the text check that it reaches the table as data and does not end the SQL
        // string.
        const int first = SaveGeneralNote(QStringLiteral("Ring 'vaktmästaren'"), 0, at);
        QVERIFY(first > 0);
        // 999 names no note, so the text is saved as a new one under a key of the database's own
        // choice. Times are counted in days, so 1.0 / 24 is one hour.
        const int second = SaveGeneralNote(QStringLiteral("Nyckel saknas"), 999, at + 1.0 / 24);
        QVERIFY(second > 0 && second != first && second != 999);
        QCOMPARE(SaveGeneralNote(QStringLiteral("Ring vaktmästaren före 9"), first, at + 2.0 / 24), first);
        QCOMPARE(scalar(t.db(), QStringLiteral("select Ant from Ant where ID_Ant = %1").arg(first)).toString(),
                 QStringLiteral("Ring vaktmästaren före 9"));
        QCOMPARE(DbDateTimeValue(scalar(t.db(), QStringLiteral("select LastChange from Ant where ID_Ant = %1").arg(first))),
                 at + 2.0 / 24);
        // An empty text deletes the note and returns 0; with an id that matches nothing the answer
        // is the same and no row is touched.
        QCOMPARE(SaveGeneralNote(QString(), second, at), 0);
        QCOMPARE(SaveGeneralNote(QString(), 12345, at), 0);
        QCOMPARE(scalar(t.db(), QStringLiteral("select count(*) from Ant")).toInt(), 1);
        // The guard failing gives -1 and touches nothing.
        SetDbConnectionLostShown(true);
        passProbeInterval();
        // -1 tells "not saved" apart from 0, which means that no note remains under the id.
        QCOMPARE(SaveGeneralNote(QStringLiteral("x"), 0, at), -1);
        SetDbConnectionLostShown(false);
        QCOMPARE(scalar(t.db(), QStringLiteral("select count(*) from Ant")).toInt(), 1);
    }

    // The notes list: the new-note line on top, then the notes with the last
    // one read first; notes of persons and visits are not general notes. The
    // poll refreshes the list only when a newer note appeared.
    void notesListAndPoll_data() { DbHarness::addEngineRows(); }
    void notesListAndPoll()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        // Loaded before the module opens, so the list is read from an upgraded database and not a
        // newly made one.
        QVERIFY(t.exec(fixtureStatements(QStringLiteral("oldschema.sql")), &why));
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // An empty person with visit 0 counts as a general note just as NULL does, so "Andra" is
        // listed. The row with visit 2 belongs to a visit and must stay out.
        QVERIFY(t.exec({ "UPDATE Ant SET LastChange = '2024-05-02 12:00:00' WHERE ID_PERSON IS NULL",
                         "INSERT INTO Ant (ID_PERSON, ID_Visit, Ant, LastChange) VALUES ('', 0, 'Andra', '2024-05-02 13:00:00')",
                         "INSERT INTO Ant (ID_PERSON, ID_Visit, Ant, LastChange) VALUES (NULL, 2, 'Besöksnotering', "
                         "'2024-05-02 14:00:00')" }));
        SetNotePollSeconds(3);
        RefreshGeneralNotes();
        QVERIFY(!desk_.noteLists.isEmpty());
        QList<GeneralNoteItem> list = desk_.noteLists.last();
        // The empty line for a new note plus two general notes.
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(0).imageIndex, -1);
        QCOMPARE(list.at(1).caption, QStringLiteral("Andra"));
        QCOMPARE(list.at(1).lastChange, QStringLiteral("2024-05-02 13:00:00"));
        QCOMPARE(list.at(2).caption, QStringLiteral("Receptionen stänger 16.00"));
        QVERIFY(frmDbLite()->timUpdateNotes.isActive());
        QCOMPARE(frmDbLite()->timUpdateNotes.interval(), 3000);

        // Nothing newer: the poll only restarts its timer.
        const qsizetype lists = desk_.noteLists.size();
        frmDbLite()->timUpdateNotesTimer();
        QCOMPARE(desk_.noteLists.size(), lists);
        QVERIFY(frmDbLite()->timUpdateNotes.isActive());
        // Another workstation adds a note: the next poll lists it.
        QVERIFY(t.exec({ "INSERT INTO Ant (ID_PERSON, ID_Visit, Ant, LastChange) VALUES (NULL, NULL, 'Ny från kassan', "
                         "'2024-05-03 08:00:00')" }));
        frmDbLite()->timUpdateNotesTimer();
        QCOMPARE(desk_.noteLists.size(), lists + 2); // cleared, then filled
        list = desk_.noteLists.last();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(1).caption, QStringLiteral("Ny från kassan"));
        QCOMPARE(NewestGeneralNoteTime(), ToDateTimeValue(QDateTime(QDate(2024, 5, 3), QTime(8, 0))));

        // Without visit notes the panel is hidden and the poll stays stopped.
        HasAntIdVisit = false;
        RefreshGeneralNotes();
        QCOMPARE(desk_.notesHidden, 1);
        QVERIFY(!frmDbLite()->timUpdateNotes.isActive());
    }

    void openDialectQuery_data() { DbHarness::addEngineRows(); }
    void openDialectQuery()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // The doubled quote is SQL's way to write one, so the name must come back as O'Neil.
        QVERIFY(t.exec({ "INSERT INTO Mottag (ID_MOTTAG, ENAMN) VALUES ('7', 'O''Neil')" }));
        // Names are written in brackets and the value is bound, and the same statement must run on
        // each engine.
        std::unique_ptr<Dataset> q = OpenDialectQuery({ QStringLiteral("select [ENAMN] from [Mottag] where [ID_MOTTAG] = ?"),
                                                        { QStringLiteral("7") } });
        QVERIFY(q);
        QCOMPARE(q->text(QStringLiteral("ENAMN")), QStringLiteral("O'Neil"));
        // Freeing also empties the caller's pointer, so it cannot be used afterwards.
        QVERIFY(FreeQuery(q));
        QVERIFY(!q);
        // A statement the engine rejects gives no dataset, and so does a guard that answers false,
        // as the last lines show; callers must test the pointer.
        QVERIFY(!OpenDialectQuery(SqlStatement(QStringLiteral("select [Nothing] from [Mottag]"))));
        SetDbConnectionLostShown(true);
        passProbeInterval();
        QVERIFY(!OpenDialectQuery(SqlStatement(QStringLiteral("select * from [Mottag]"))));
    }
};

QTEST_GUILESS_MAIN(TestDbGuards)
#include "test_dbguards.moc"
