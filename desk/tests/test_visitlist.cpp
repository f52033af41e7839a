// The main window's visit list on a fixture database, offscreen, on SQLite
// and MariaDB: every tab lists its rows, the search while typing runs one
// query per burst of keys, typed quotes and backslashes are plain text, the
// filters, the value lists, the period box, "&Rensa", sorting by a title and
// the command states of the current row.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "data/fieldlists.h"
#include "foundation/tests/shots.h"
#include "data/searchindexes.h"
#include "data/notes.h"
#include "data/tests/dbmodulefixture.h"
#include "data/visitlists.h"
#include "data/visittabs.h"
#include "desk/desksettings.h"
#include "data/ui/filterbar.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "windowtesting.h"
#include "desk/ui/visitlistarea.h"
#include "fakeroad.h"
#include "desk/ui/visitroad.h"
#include "data/visitlog.h"
#include "desk/loginstate.h"
#include "desk/ui/tabdialogs.h"
#include "desk/visitlistmodel.h"
#include "deskfixture.h"
#include "foundation/localesettings.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "records/ui/recipientpicker.h"
#include "records/ui/tests/registerdriver.h"
#include "records/ui/visibledatafields.h"
#include "foundation/ui/statuswindow.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgShowDataFieldsEx)
ZZ_DIALOG_TESTING(TdlgDispStatus)

namespace {

// The tab keys in the order of the tab bar, separated by tab characters. Egen1 and Alla get their
// captions in openDesk, and Egen1 its condition too.
const QString kTabs = QStringLiteral(
    "Dagens\tBokade\tAktiva\tArkiv\tEjKlara\tDagensBokade\tDagensIncheckade\tIncheckade\tEgen1\tAlla");

// Today is 2024-05-10 for every test.
const QStringList kFixture = {
    "insert into [Mottag] ([ID_MOTTAG], [ENAMN], [FNAMN]) values ('000501', 'Vikström', 'Vera')",
    "insert into [Mottag] ([ID_MOTTAG], [ENAMN], [FNAMN]) values ('000502', 'Östlund', 'Olle')",
    // Booked for today, and one booked next week.
    "insert into [Besokare] ([ID], [ID_PERSON], [ID_MOTTAG], [ENAMN], [FNAMN], [FORETAG], [GILTFROM], "
    "[GILTTOM], [STATUS])"
    " values ('000001', '000001', '000501', 'Andersson', 'Anna', 'Acme', '2024-05-10 09:00', '2024-05-10', "
    "'1')",
    "insert into [Besokare] ([ID], [ID_PERSON], [ID_MOTTAG], [ENAMN], [FNAMN], [FORETAG], [GILTFROM], "
    "[STATUS])"
    " values ('000005', '000005', '000502', 'O''Brien', 'Ed', 'Backslash AB', '2024-05-17 09:00', '1')",
    // Checked in today.
    "insert into [Besokare] ([ID], [ID_PERSON], [ID_MOTTAG], [ENAMN], [FNAMN], [FORETAG], [CHECKIN], "
    "[STATUS])"
    " values ('000002', '000002', '000501', 'Berg', 'Bo', 'Acme', '2024-05-10 08:00', '2')",
    // Checked out yesterday.
    "insert into [Besokare] ([ID], [ID_PERSON], [ENAMN], [FNAMN], [CHECKIN], [CHECKUT], [GILTTOM], [STATUS])"
    " values ('000003', '000003', 'Carlsson', 'Cy', '2024-05-09 08:00', '2024-05-09 10:00', '2024-05-09', "
    "'3')",
    // Not complete.
    "insert into [Besokare] ([ID], [ID_PERSON], [ENAMN], [FNAMN], [STATUS]) values ('000004', '000004', "
    "'Dahl', 'Di', '')",
    // The placeholder person row is never listed.
    "insert into [Besokare] ([ID], [ID_PERSON], [ENAMN], [STATUS]) values ('000006', 'nopers', 'Ingen', '1')",
    "insert into [BesArc] ([ID], [ID_PERSON], [ENAMN], [FNAMN], [STATUS]) values ('000090', '000090', "
    "'Arkivsson', 'Ari', '3')",
    "insert into [BesOld] ([ID], [ID_PERSON], [ENAMN], [FNAMN], [STATUS]) values ('000080', '000080', "
    "'Tidigsson', 'Tim', '3')",
};

// The rows the grid shows, by visitor number, in their order.
QString listedIds(TForm1& form)
{
    const VisitListModel* model = form.listArea()->visitListModel();
    // The column is looked up by kind because the columns can be moved and a stored order can
    // change their places; a fixed index could read another field.
    const int column = model->columnOfKind(VisitColumn::Id);
    QStringList ids;
    for (int r = 0; r < model->rowCount(); ++r)
        ids << model->index(r, column).data().toString();
    return ids.join(QLatin1Char(','));
}

// For tests that ask which visits are listed and not in what order. An empty list gives an empty
// text, as the empty part that split would return is skipped; a grid showing 000002 before 000001
// gives 000001,000002.
QString sortedIds(TForm1& form)
{
    QStringList ids = listedIds(form).split(QLatin1Char(','), Qt::SkipEmptyParts);
    ids.sort();
    return ids.join(QLatin1Char(','));
}

// How often the visit list was opened with a statement: the list query
// counter (the counts beside it are not counted).
class ListQueryCounter {
public:
    // Counts the changes from closed to open. A reset that finds the list still open is not
    // counted, and neither is the opening that was there before the counter was made, so a test
    // creates its counter after OPEN_DESK and starts from zero.
    ListQueryCounter()
    {
        Dataset& list = frmDbLite()->Table1;
        // The state is taken before connecting, so a list that is already open does not count as
        // newly opened at its next reset.
        wasOpen_ = list.isActive();
        QObject::connect(&list, &Dataset::reset, &context_, [this, &list] {
            if (list.isActive() && !wasOpen_)
                ++opened_;
            wasOpen_ = list.isActive();
        });
    }
    int count() const { return opened_; }

private:
    // The context of the connection: when the counter goes out of scope this object goes with it
    // and Qt drops the connection, so the lambda cannot run on a counter that is gone.
    QObject context_;
    bool wasOpen_ = false;
    int opened_ = 0;
};

int listQueries(const ListQueryCounter& counter)
{
    return counter.count();
}

// Leaves the tab's rows fetched, whichever tab was current. The key at the index found is compared
// with the key asked for, without regard to case, so a wrong index is reported here and not as a
// puzzling list of visits.
void selectTab(TForm1& form, const QString& key)
{
    const int index = TabIndexOf(key);
    QCOMPARE(TabKeyAt(index).toLower(), key.toLower());
    // Setting a tab bar to the index it already has emits no change signal, so for the current tab
    // the handler is called by hand.
    if (visitTabs(form)->currentIndex() == index)
        form.listArea()->tabActArcChange();
    else
        visitTabs(form)->setCurrentIndex(index);
}

} // namespace

// Most tests here begin with OPEN_DESK, which builds a window on a new database of the row's
// engine, and then drive the controls and compare the listed visitor numbers. The settings, the
// login, the clock and the column texts are shared by the process, so init puts them back before
// every test.
class TestVisitList : public QObject {
    Q_OBJECT

    std::unique_ptr<DeskFixture> fixture_;
    // Declared before the scope that points to it, so it is destroyed after the scope. It serves
    // the whole run and is emptied in init.
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;

    // A main window on a fresh fixture database of the row's engine.
    struct Desk {
        // The order of the members matters: they are destroyed from the last to the first, so the
        // test database goes last, after the window and the road that the window was given a
        // pointer to.
        std::unique_ptr<DbHarness::TestDatabase> db;
        FakeRoad road; // the rooms beside the desk, for the road's tests
        std::unique_ptr<TForm1> form;
        ~Desk()
        {
            // The window goes before the database is closed, and both before the test database is
            // destroyed, so nothing is left showing rows of a connection that has ended.
            form.reset();
            CloseDatabase();
        }
    };

    // Makes the window, opens the module on the test database, fills in the fixture and fetches
    // once. On false the reason is in why; a text beginning with SKIP means that the engine was
    // skipped, which the macro turns into a skipped test and not a failed one.
    bool openDesk(Desk& desk, DbHarness::Engine engine, QString* why)
    {
        desk.db = std::make_unique<DbHarness::TestDatabase>(engine);
        if (desk.db->skipped()) {
            *why = QStringLiteral("SKIP ") + desk.db->error();
            return false;
        }
        if (!desk.db->isOpen()) {
            *why = desk.db->error();
            return false;
        }
        // The tab settings are in place before the window is made and its tab is chosen. The
        // condition of Egen1 takes the last names that begin with B, which in the fixture is Berg
        // alone, visitor 000002.
        DeskSettingsValues& s = DeskSettings();
        s.tabKeys = kTabs;
        s.tabCaptions = DefaultVisitTabCaptions() + QStringLiteral("\tEgen1=B-namn\tAlla=Alla");
        s.tabConditions = QStringLiteral("Egen1=Enamn:=:B*");
        desk.form = std::make_unique<TForm1>(nullptr, &desk.road);
        // Aktiva is the starting tab of the tests that use OPEN_DESK; several of them expect its
        // five visits without choosing a tab first.
        desk.form->listArea()->selectTabByKey(QStringLiteral("Aktiva"));
        desk.form->resize(1000, 600);
        desk.form->show();
        QApplication::setActiveWindow(desk.form.get());
        if (!DbModuleTest::openModuleOn(*desk.db, why))
            return false;
        // The rows go in after the module has opened the database, through the module's own
        // connection. A statement that fails is returned with its text, so the broken fixture row
        // can be found.
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        for (const QString& sql : kFixture) {
            if (!DbExec(SqlStatement(sql), db)) {
                *why = sql + QStringLiteral(": ") + ReportMainDbErrors();
                return false;
            }
        }
        // A backslash in a literal means something else on MariaDB: the value is bound.
        if (!DbExec(SqlStatement(QStringLiteral("update [Besokare] set [FORETAG] = ? where [ID] = '000005'"),
                        { QStringLiteral("Back\\slash AB") }),
                db)) {
            *why = ReportMainDbErrors();
            return false;
        }
        // The tests address the boxes by these numbers: box 0 filters the last name, box 1 the
        // first name and box 2 the company. Typing acme into box 2 therefore leaves Andersson and
        // Berg.
        desk.form->listArea()->setFilterField(0, QStringLiteral("enamn"), QString());
        desk.form->listArea()->setFilterField(1, QStringLiteral("fnamn"), QString());
        desk.form->listArea()->setFilterField(2, QStringLiteral("foretag"), QString());
        // The rows were inserted after the window was made, so a fetch is needed to show them. It
        // also leaves the list open when the test's own part begins.
        desk.form->listArea()->btGetClick();
        return true;
    }

// A macro and not a function because QFETCH declares its variable in the test and because QSKIP
// and QFAIL leave the function they stand in. It puts engine, desk and form into the test's scope;
// why stays in an inner block so that the test can use the name itself. The last line has no
// semicolon, which the use supplies.
#define OPEN_DESK(desk)                                                                                      \
    QFETCH(DbHarness::Engine, engine);                                                                       \
    Desk desk;                                                                                               \
    {                                                                                                        \
        QString why;                                                                                         \
        if (!openDesk(desk, engine, &why)) {                                                                 \
            if (why.startsWith(QLatin1String("SKIP ")))                                                      \
                QSKIP(qPrintable(why));                                                                      \
            QFAIL(qPrintable(why));                                                                          \
        }                                                                                                    \
    }                                                                                                        \
    TForm1& form = *desk.form

private slots:
    // Runs once, before the first init. The prompt scope made here stays for the whole run, so
    // questions from any test reach the same scripted prompter.
    void initTestCase()
    {
        LocaleSettings::setCurrent(LocaleSettings::swedish());
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
    }
    void init()
    {
        fixture_ = std::make_unique<DeskFixture>();
        ResetDeskSettings();
        // Set anew for every test, as commandStates lowers the type to -1 and the tests after it
        // count on full rights.
        CurrentLogin().userName = QStringLiteral("Anna");
        CurrentLogin().typeIndex = 0; // every right
        // The fixture's dates are fixed, so the clock must be too: with another day the tabs for
        // today would be empty and next week's booking could become today's.
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
        // The prompter keeps what it was asked, and typedTextIsPlain expects that record to be
        // empty; questions of an earlier test must not be found there.
        prompter_.clear();
        // The grid's column settings are process-wide: every test starts without.
        GridColumnOrder.clear();
        ColumnWidths.clear();
        ColumnCaptions.clear();
        HiddenColumns.clear();
    }
    void cleanup()
    {
        CloseDatabase();
        Clock::reset();
        fixture_.reset();
    }

    // The translation and the rights file address the list's controls by
    // their component names: each control carries its own.
    void controlsKeepTheirComponentNames()
    {
        // Declared before the window that gets its address, so it outlives the window.
        FakeRoad road;
        TForm1 form(nullptr, &road);
        form.listArea()->installGridWheelAndFilterMenus(); // the start-up adds the edit menu
        const VisitListArea& list = *form.listArea();
        // Pairs of a control and the name it must carry. The names are literal text on purpose:
        // taken from the controls they would follow a renaming, and the test would no longer
        // notice it.
        const QList<QPair<const QObject*, const char*>> controls = {
            { ListParts::tabs(list), "tabActArc" },
            { ListParts::grid(list), "DBGrid1" },
            { ListParts::filterBar(list), "paFilter" },
            { ListParts::filterBox(list, 0), "cbFilter1" },
            { ListParts::filterBox(list, 1), "cbFilter2" },
            { ListParts::filterBox(list, 2), "cbFilter3" },
            { ListParts::filterButton(list, 0), "plFilter1" },
            { ListParts::filterButton(list, 1), "plFilter2" },
            { ListParts::filterButton(list, 2), "plFilter3" },
            { ListParts::visitorNumberBox(list), "edID" },
            { ListParts::recipientBox(list), "edAdvMot" },
            { ListParts::recipientPickButton(list), "btPickMottag" },
            { ListParts::clearButton(list), "btClear" },
            { ListParts::fetchButton(list), "btGet" },
            { ListParts::fieldMenu(list), "pmFilter" },
            { ListParts::periodMenu(list), "miPeriod" },
            { ListParts::recipientFieldsMenu(list), "miRecipients" },
            { ListParts::allFieldsItem(list), "miAllFields" },
            { ListParts::autoSearchItem(list), "miAutoSearch" },
            { ListParts::dataFieldsItem(list), "Visadataflt1" },
            { ListParts::searchPauseTimer(list), "tiWaitFilter" },
            { ListParts::filterEditMenu(list), "pmFilterEdit" },
            { ListParts::tabsLink(list), "Panel3" },
            { ListParts::tabsLinkCaption(list), "laFlikarOuter" },
            { ListParts::tabsLinkIcon(list), "imFlikar" },
            { ListParts::tabsLinkIconLit(list), "imFlikarHi" },
        };
        for (const auto& [control, name] : controls) {
            // The pointer is tested before objectName is read through it. The expected name is the
            // message, so a missing control is reported by name.
            QVERIFY2(control, name);
            QCOMPARE(control->objectName(), QLatin1String(name));
        }
        // The clear button is a command of the rights file.
        QCOMPARE(ListParts::clearButton(list)->objectName(), CommandName(Command::btClear));
    }

    // Makes one row for every pair of engine and tab, named engine/tab, with the visitor numbers
    // that tab must list in ascending order.
    void tabs_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("ids");
        // Derived from the fixture on 2024-05-10. Dagens holds 000001, booked for today, and
        // 000002, checked in today; 000005 is booked a week later and 000003 left yesterday. Alla
        // adds 000080 from the earlier visits to the five of Aktiva but not 000090, which only
        // Arkiv shows. The placeholder 000006 is expected nowhere.
        const struct {
            const char* tab;
            const char* ids;
        } rows[] = {
            { "Aktiva", "000001,000002,000003,000004,000005" },
            { "Dagens", "000001,000002" },
            { "Bokade", "000001,000005" },
            { "Arkiv", "000090" },
            { "EjKlara", "000004" },
            { "DagensBokade", "000001" },
            { "DagensIncheckade", "000002" },
            { "Incheckade", "000002" },
            { "Egen1", "000002" },
            { "Alla", "000001,000002,000003,000004,000005,000080" },
        };
        for (DbHarness::Engine e : DbHarness::engines()) {
            for (const auto& row : rows)
                QTest::addRow("%s/%s", qPrintable(DbHarness::engineName(e)), row.tab)
                    << e << QString::fromLatin1(row.tab) << QString::fromLatin1(row.ids);
        }
    }
    // The row for Aktiva asks for the tab that is already current and so covers the branch of
    // selectTab that calls the handler itself; the other rows go through the tab bar's signal.
    void tabs()
    {
        QFETCH(QString, tab);
        QFETCH(QString, ids);
        OPEN_DESK(desk);
        selectTab(form, tab);
        QCOMPARE(form.listArea()->activeTabKey(), tab);
        QCOMPARE(sortedIds(form), ids);
        // The archive menus follow the tab.
        const bool archive = tab == u"Arkiv";
        QCOMPARE(form.command(Command::miActivate)->isVisible(), archive);
        QCOMPARE(form.command(Command::miArchive)->isVisible(), !archive);
    }

    void tabCounts_data()
    {
        // Gives one row per engine, with the engine in the column that OPEN_DESK fetches. The
        // other data functions that consist of this call do the same.
        DbHarness::addEngineRows();
    }
    void tabCounts()
    {
        OPEN_DESK(desk);
        form.listArea()->setShowTabCounts(true);
        form.listArea()->btGetClick();
        // Counted beside the desk, shown when they come.
        QTRY_COMPARE(
            visitTabs(form)->tabText(TabIndexOf(QStringLiteral("Dagens"))), QStringLiteral("Dagens (2)"));
        // The numbers agree with the lists in tabs_data: Dagens has 000001 and 000002, the tab for
        // names on B has Berg. The count is added to the caption from the settings, not to the
        // key.
        QCOMPARE(visitTabs(form)->tabText(TabIndexOf(QStringLiteral("Egen1"))), QStringLiteral("B-namn (1)"));
        form.listArea()->setShowTabCounts(false);
        form.listArea()->btGetClick();
        // With the counts off there is nothing to wait for, so the plain caption is expected right
        // after the fetch.
        QCOMPARE(visitTabs(form)->tabText(TabIndexOf(QStringLiteral("Dagens"))), QStringLiteral("Dagens"));
    }

    // "Sök direkt" on: a burst of keys runs the list query once, after the
    // pause; the list then holds what was typed.
    void searchWhileTyping_data()
    {
        DbHarness::addEngineRows();
    }
    void searchWhileTyping()
    {
        OPEN_DESK(desk);
        autoSearchItem(form)->setChecked(true);
        // While typing searches by itself the fetch button is disabled; searchOnEnter checks the
        // opposite.
        QVERIFY(!fetchButton(form)->isEnabled());
        QCOMPARE(searchPauseTimer(form)->interval(), 500);
        // Made after the fetch in openDesk, so the count begins with the typing.
        ListQueryCounter counter;
        filterBox(form, 0)->setFocus();
        QTest::keyClicks(filterBox(form, 0), QStringLiteral("and"));
        // The keys are sent without a delay between them, well inside the pause of 500 ms, so no
        // query may have run yet and the timer must still be waiting.
        QCOMPARE(listQueries(counter), 0);
        QVERIFY(searchPauseTimer(form)->isActive());
        QVERIFY(clearButton(form)->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(listQueries(counter), 1, 5000);
        // Only Andersson begins with and; the capital A shows that case does not matter.
        QCOMPARE(sortedIds(form), QStringLiteral("000001"));
        // Nothing else follows the burst.
        QTest::qWait(800);
        // The wait of 800 ms is longer than the timer's 500 ms, so a second search after the burst
        // would have been counted by now.
        QCOMPARE(listQueries(counter), 1);

        // A second burst: one more query.
        QTest::keyClick(filterBox(form, 0), Qt::Key_Backspace);
        // Three backspaces, one for each letter of and, are again a single burst: one query
        // follows, and with the box empty the whole tab is listed.
        QTest::keyClick(filterBox(form, 0), Qt::Key_Backspace);
        QTest::keyClick(filterBox(form, 0), Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(listQueries(counter), 2, 5000);
        QCOMPARE(sortedIds(form), QStringLiteral("000001,000002,000003,000004,000005"));
    }

    // "Sök direkt" off: typing only enables "&Rensa"; Enter fetches.
    void searchOnEnter_data()
    {
        DbHarness::addEngineRows();
    }
    void searchOnEnter()
    {
        OPEN_DESK(desk);
        autoSearchItem(form)->setChecked(false);
        QVERIFY(fetchButton(form)->isEnabled());
        // From here the count must stay at zero until Enter is pressed, though the box already
        // holds text.
        ListQueryCounter counter;
        QTest::keyClicks(filterBox(form, 0), QStringLiteral("be"));
        QVERIFY(!searchPauseTimer(form)->isActive());
        QVERIFY(clearButton(form)->isEnabled());
        // Longer than the pause of 500 ms, so a search started by typing would have shown in the
        // count.
        QTest::qWait(700);
        QCOMPARE(listQueries(counter), 0);
        QTest::keyClick(filterBox(form, 0), Qt::Key_Return);
        // Compared without waiting: Enter fetches before the key event returns. The text be finds
        // Berg, 000002.
        QCOMPARE(listQueries(counter), 1);
        QCOMPARE(sortedIds(form), QStringLiteral("000002"));
        // The visitor number box fetches on Enter too, padded to six digits.
        filterBox(form, 0)->setEditText(QString());
        // The name box was emptied first because the filters work together: with be still in it,
        // visitor 000004, who is called Dahl, would not be listed.
        QTest::keyClicks(visitorNumberBox(form), QStringLiteral("4"));
        // Key_Enter is the key of the number pad and Key_Return was used above, so both keys are
        // covered.
        QTest::keyClick(visitorNumberBox(form), Qt::Key_Enter);
        QCOMPARE(sortedIds(form), QStringLiteral("000004"));
    }

    // Quotes, backslashes and wildcards typed into a box are characters.
    void typedTextIsPlain_data()
    {
        // The box column is the number of the filter box, 0 for the last name and 2 for the
        // company. An empty ids text means that no visit may be listed.
        DbHarness::addEngineColumn();
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ids");
        for (DbHarness::Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            // The fixture writes O''Brien, which is SQL for O'Brien, so the typed O'B is the
            // beginning of a stored name.
            QTest::newRow(qPrintable(n + "/quote")) << e << 0 << "O'B"
                                                    << "000005";
            // The name O'Brien contains a quote but does not begin with one. The empty result
            // therefore also shows that a box compares the beginning of the value.
            QTest::newRow(qPrintable(n + "/quote alone")) << e << 0 << "'"
                                                          << "";
            // In C++ the doubled backslash is one character, so the text is Back\s and finds the
            // bound company name Back\slash AB of 000005.
            QTest::newRow(qPrintable(n + "/backslash")) << e << 2 << "Back\\s"
                                                        << "000005";
            QTest::newRow(qPrintable(n + "/lone backslash")) << e << 0 << "\\"
                                                             << "";
            // As a wildcard the percent sign would match every name and list all five visits; as a
            // character it begins none. The underscore below would likewise match any first
            // letter.
            QTest::newRow(qPrintable(n + "/percent")) << e << 0 << "%"
                                                      << "";
            QTest::newRow(qPrintable(n + "/underscore")) << e << 0 << "_"
                                                         << "";
            // Joined into the statement as it stands, this text would close the literal and add a
            // condition that is true for every row. As a value it matches no name.
            QTest::newRow(qPrintable(n + "/sql")) << e << 0 << "x' or '1'='1"
                                                  << "";
        }
    }
    void typedTextIsPlain()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QString, ids);
        OPEN_DESK(desk);
        QComboBox* boxes[] = { filterBox(form, 0), filterBox(form, 1), filterBox(form, 2) };
        // Setting the text sends no keys, so the fetch below is the one that applies it, whatever
        // the setting for searching while typing.
        boxes[box]->setEditText(typed);
        form.listArea()->btGetClick();
        // A statement that failed could also leave the list empty, which is what five of the seven
        // texts expect. The absence of an error box tells no match from a failed query.
        QVERIFY2(prompter_.asked().isEmpty(), "no error box");
        QCOMPARE(sortedIds(form), ids);
    }

    // The boxes' fields: all fields, a recipient field through the
    // recipients, a period of a date field.
    void filterFields_data()
    {
        DbHarness::addEngineRows();
    }
    void filterFields()
    {
        OPEN_DESK(desk);
        // The menus are filled here, since the test picks its items out of them below.
        form.listArea()->BuildFilterMenu();
        // "Alla fält": every word must begin some listed field.
        form.listArea()->plFilter1xClick(0);
        // The click on the button says which box the menu is for, as the item's handler gets
        // nothing but the item. The menu it opens is hidden again and the choice is passed to the
        // handler directly. The same three steps are repeated for boxes 1 and 2.
        ListParts::fieldMenu(*form.listArea())->hide();
        form.listArea()->miAllFieldsClick(ListParts::allFieldsItem(*form.listArea()));
        // A box keeps the name of its field in its tool tip; an empty tool tip means all fields.
        QCOMPARE(filterBox(form, 0)->toolTip(), QString());
        QCOMPARE(filterButton(form, 0)->text(), QStringLiteral("Alla fält"));
        filterBox(form, 0)->setEditText(QStringLiteral("acme bo"));
        form.listArea()->btGetClick();
        // Berg is Bo at Acme, so both words begin one of his fields. Andersson is at Acme too, but
        // none of her fields begins with bo.
        QCOMPARE(sortedIds(form), QStringLiteral("000002"));
        filterBox(form, 0)->setEditText(QString());

        // A recipient field lists the visits of the recipients that match.
        QAction* recipientLastName = nullptr;
        // The items carry the field name as their data. The search goes by that and not by the
        // visible text, and the QVERIFY after the loop stops the test if the field is not offered.
        for (QAction* item : ListParts::recipientFieldsMenu(*form.listArea())->actions()) {
            if (item->data().toString().compare(QLatin1String("mottag.enamn"), Qt::CaseInsensitive) == 0)
                recipientLastName = item;
        }
        QVERIFY(recipientLastName);
        form.listArea()->plFilter1xClick(1);
        ListParts::fieldMenu(*form.listArea())->hide();
        form.listArea()->miAllFieldsClick(recipientLastName);
        QCOMPARE(filterBox(form, 1)->toolTip().toLower(), QStringLiteral("mottag.enamn"));
        filterBox(form, 1)->setEditText(QStringLiteral("vik"));
        form.listArea()->btGetClick();
        // Vikström is recipient 000501, whom the visits 000001 and 000002 are for.
        QCOMPARE(sortedIds(form), QStringLiteral("000001,000002"));
        filterBox(form, 1)->setEditText(QStringLiteral("östl"));
        form.listArea()->btGetClick();
        // Östlund is recipient 000502, of visit 000005. The typed ö is lower case and the stored
        // one a capital, a pair that the LIKE of SQLite does not treat as equal by itself.
        QCOMPARE(sortedIds(form), QStringLiteral("000005"));
        // Emptied before the next part, or the recipient would go on narrowing the list and 000001
        // could not appear.
        filterBox(form, 1)->setEditText(QString());

        // A period box opens the period picker instead of a list, and fetches.
        QAction* bookedPeriod = nullptr;
        for (QAction* item : ListParts::periodMenu(*form.listArea())->actions()) {
            if (item->data().toString().compare(QLatin1String("Period:GILTFROM"), Qt::CaseInsensitive) == 0)
                bookedPeriod = item;
        }
        QVERIFY(bookedPeriod);
        form.listArea()->plFilter1xClick(2);
        ListParts::fieldMenu(*form.listArea())->hide();
        form.listArea()->miAllFieldsClick(bookedPeriod);
        QVERIFY(filterButton(form, 2)->text().startsWith(QStringLiteral("Period - ")));
        int picks = 0;
        // Takes the place of the period dialog, so no window opens: it fills in both dates,
        // returns true for a choice made and counts how often it was asked.
        SetFilterPeriodPicker([&picks](QString& from, QString& to) {
            ++picks;
            from = QStringLiteral("2024-05-10");
            to = QStringLiteral("2024-05-10");
            return true;
        });
        ListQueryCounter counter;
        filterBox(form, 2)->showPopup();
        // Removed before the checks. A failing check leaves the function, and a picker still
        // installed would then refer to a picks variable that no longer exists.
        SetFilterPeriodPicker(nullptr);
        QCOMPARE(picks, 1);
        // The chosen period is the single entry of the box, in place of a list of values.
        QCOMPARE(filterBox(form, 2)->count(), 1);
        QCOMPARE(filterBox(form, 2)->currentText(), QStringLiteral("2024-05-10 - 2024-05-10"));
        QCOMPARE(listQueries(counter), 1);
        // The booking is at 09:00 on the last day of the period, so the end date covers its whole
        // day. Berg has no booked time and drops out, although he was checked in on that day.
        QCOMPARE(sortedIds(form), QStringLiteral("000001"));
    }

    // A box's value list offers the values under the other boxes' filters,
    // after an empty line.
    void valueList_data()
    {
        DbHarness::addEngineRows();
    }
    void valueList()
    {
        OPEN_DESK(desk);
        filterBox(form, 2)->setEditText(QStringLiteral("acme"));
        // The list is filled by calling the handler for opening box 0, so no popup has to be
        // shown.
        QVERIFY(form.listArea()->cbFilter1DropDown(0));
        QStringList items;
        for (int i = 0; i < filterBox(form, 0)->count(); ++i)
            items << filterBox(form, 0)->itemText(i);
        // The company filter leaves Andersson and Berg; Carlsson, Dahl and O'Brien must not be
        // offered, since choosing one of them would give an empty list.
        QCOMPARE(items, (QStringList { "", "Andersson", "Berg" }));
        // Filling the list leaves the typed text and starts no search.
        QCOMPARE(filterBox(form, 0)->currentText(), QString());
        QVERIFY(!searchPauseTimer(form)->isActive());
        // Choosing a value fetches.
        ListQueryCounter counter;
        filterBox(form, 0)->setCurrentIndex(2);
        // Qt emits activated when a user chooses an entry and not when the index is set by code,
        // so the test emits it itself. Entry 2 is Berg, after the empty line and Andersson.
        emit filterBox(form, 0)->activated(2);
        QCOMPARE(listQueries(counter), 1);
        QCOMPARE(sortedIds(form), QStringLiteral("000002"));
    }

    // "&Rensa" empties the five texts, keeps the fields and the tab, runs one
    // fetch and keeps the current visitor.
    void clearFilters_data()
    {
        DbHarness::addEngineRows();
    }
    void clearFilters()
    {
        OPEN_DESK(desk);
        filterBox(form, 2)->setEditText(QStringLiteral("acme"));
        form.listArea()->btGetClick();
        QCOMPARE(sortedIds(form), QStringLiteral("000001,000002"));
        // Berg is made current because he is in the filtered list and in the full one, so the
        // clearing has a row that it can keep.
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000002"), frmDbLite()->Table1));
        // The recipient box keeps the recipient's number in its tool tip, and this is the fifth
        // text that has to be emptied.
        recipientBox(form)->setToolTip(QStringLiteral("000501"));
        autoSearchItem(form)->setChecked(true);
        QTest::keyClicks(filterBox(form, 0), QStringLiteral("b")); // a search waiting
        // Made while a search is waiting, so both the fetch of the clearing and a late one from
        // the timer would be counted.
        ListQueryCounter counter;
        form.listArea()->btClearClick();
        // One fetch for the whole clearing, not one for each box that is emptied.
        QCOMPARE(listQueries(counter), 1);
        QCOMPARE(filterBox(form, 0)->currentText(), QString());
        QCOMPARE(filterBox(form, 2)->currentText(), QString());
        QCOMPARE(recipientBox(form)->toolTip(), QString());
        // For a filter box the tool tip is the field and must stay; for the recipient box above it
        // is the filter itself and must go.
        QCOMPARE(filterBox(form, 2)->toolTip(), QStringLiteral("foretag"));
        QCOMPARE(form.listArea()->activeTabKey(), QStringLiteral("Aktiva"));
        QCOMPARE(sortedIds(form), QStringLiteral("000001,000002,000003,000004,000005"));
        QCOMPARE(frmDbLite()->Table1.text(QStringLiteral("ID")), QStringLiteral("000002"));
        QVERIFY(!clearButton(form)->isEnabled());
        QTest::qWait(700);
        // The wait outlasts the pause of 500 ms: the search that was waiting for the typed b has
        // been dropped and adds no second query.
        QCOMPARE(listQueries(counter), 1);
    }

    // The recipient search: Enter in an empty box opens the recipient
    // register, whose choice filters the list; an emptied box fetches at once
    // without the recipient; typing lists the matching recipients in the
    // picker, and Enter takes the highlighted one.
    void recipientSearch_data()
    {
        DbHarness::addEngineRows();
    }
    void recipientSearch()
    {
        OPEN_DESK(desk);
        // Set up before the key is pressed, because the register is modal: the key event returns
        // only when the dialog has been closed again.
        const ModalDriver choose = PickInRecipientRegister(QStringLiteral("Östlund"), QStringLiteral("000502"));
        recipientBox(form)->setFocus();
        QTest::keyClick(recipientBox(form), Qt::Key_Return);
        QVERIFY(choose.ran());
        // The number goes to the tool tip, which is what filters, and the name is shown with the
        // first name in front.
        QCOMPARE(recipientBox(form)->toolTip(), QStringLiteral("000502"));
        QCOMPARE(recipientBox(form)->text(), QStringLiteral("Olle Östlund"));
        QCOMPARE(sortedIds(form), QStringLiteral("000005"));
        ListQueryCounter counter;
        recipientBox(form)->clear();
        // Emptying the box is not treated as typing: the fetch has already run when clear returns,
        // without the pause that follows a key.
        QCOMPARE(listQueries(counter), 1);
        QCOMPARE(recipientBox(form)->toolTip(), QString());
        QCOMPARE(sortedIds(form), QStringLiteral("000001,000002,000003,000004,000005"));
        // Typing waits for a pause, then the picker lists the matches.
        const auto closePicker = qScopeGuard([] { CloseRecipientPicker(); });
        // Of the two recipients only Vikström begins with vi. The picker must still be closed
        // right after the keys, as it waits for a pause of its own.
        QTest::keyClicks(recipientBox(form), QStringLiteral("vi"));
        QVERIFY(!PickerOpen());
        QTRY_VERIFY_WITH_TIMEOUT(PickerOpen(), 3000);
        QVERIFY(RecipientPicker());
        QCOMPARE(RecipientPicker()->model()->rowCount(), 1);
        QCOMPARE(RecipientPicker()->currentId(), QStringLiteral("000501"));
        QCOMPARE(listQueries(counter), 1); // the picker alone, no fetch yet
        // With the picker open Enter takes its highlighted recipient. In the empty box at the
        // start of this test the same key opened the register.
        QTest::keyClick(recipientBox(form), Qt::Key_Return);
        QVERIFY(!PickerOpen());
        QCOMPARE(recipientBox(form)->toolTip(), QStringLiteral("000501"));
        QCOMPARE(sortedIds(form), QStringLiteral("000001,000002"));
    }

    // A title click sorts by its column, marks it and keeps the visitor.
    void sortByTitle_data()
    {
        DbHarness::addEngineRows();
    }
    void sortByTitle()
    {
        OPEN_DESK(desk);
        // A row in the middle is made current, so that falling back to the first or the last row
        // after sorting would be noticed.
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000003"), frmDbLite()->Table1));
        VisitListModel* model = form.listArea()->visitListModel();
        const int column = model->columnOfKind(VisitColumn::Enamn);
        QVERIFY(column >= 0);
        form.listArea()->DBGrid1TitleClick(column);
        // The grid keeps the field it is sorted by in its tool tip.
        QCOMPARE(visitGrid(form)->toolTip().toUpper(), QStringLiteral("ENAMN"));
        // Uses listedIds, as here the order is what is tested: Andersson, Berg, Carlsson, Dahl and
        // O'Brien happen to have rising visitor numbers.
        QCOMPARE(listedIds(form), QStringLiteral("000001,000002,000003,000004,000005"));
        QCOMPARE(
            model->headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        // The mark belongs to the sorted column alone; the first column returns no colour of its
        // own.
        QVERIFY(!model->headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
        QCOMPARE(frmDbLite()->Table1.text(QStringLiteral("ID")), QStringLiteral("000003"));
        // The grid shows the dataset's current row as its own.
        QCOMPARE(visitGrid(form)->currentIndex().row(), frmDbLite()->Table1.currentRow());
        // The fetch keeps it too.
        form.listArea()->btGetClick();
        QCOMPARE(frmDbLite()->Table1.text(QStringLiteral("ID")), QStringLiteral("000003"));
    }

    // The window's commands follow the current row and the tab.
    void commandStates_data()
    {
        DbHarness::addEngineRows();
    }
    void commandStates()
    {
        OPEN_DESK(desk);
        Dataset& visits = frmDbLite()->Table1;
        // Commands are asked for by their component names, so the lists below can be plain text.
        auto on = [&form](const char* name) { return form.commandEnabled(CommandFromName(QString::fromLatin1(name)).value()); };
        // Berg is checked in, so he can be checked out but not in. Andersson, looked up next, is
        // booked and has it the other way round.
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000002"), visits));
        QVERIFY(on("spCheckUt"));
        QVERIFY(!on("spCheckIn"));
        QVERIFY(on("spEdit"));
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), visits));
        QVERIFY(on("spCheckIn"));
        QVERIFY(!on("spCheckUt"));
        // A blocked person: edit stays, the acting commands go.
        form.infoPanel()->setPersonAlert(QStringLiteral("Personen är spärrad"));
        // The states are brought up to date by hand after the alert is set; the checks below then
        // see the blocked person.
        form.UpdateCommandStates();
        QVERIFY(on("spEdit"));
        QVERIFY(!on("spCheckIn"));
        QVERIFY(!on("spPrint"));
        // The alert is taken back so that the following parts see the effect of the tab and the
        // row alone.
        form.infoPanel()->setPersonAlert(QString());
        // The archive: no new registration, reactivation instead.
        selectTab(form, QStringLiteral("Arkiv"));
        QVERIFY(!on("spNew"));
        QVERIFY(on("Aktiverapost1"));
        QVERIFY(on("spNewVisit"));
        // An empty list: only new registration.
        selectTab(form, QStringLiteral("EjKlara"));
        // No last name begins with zzz, so the tab's one visit, Dahl, is filtered out and there is
        // no current row.
        filterBox(form, 0)->setEditText(QStringLiteral("zzz"));
        form.listArea()->btGetClick();
        QCOMPARE(form.listArea()->visitListModel()->rowCount(), 0);
        QVERIFY(on("spNew"));
        for (const char* name : { "spCheckIn", "spCheckUt", "spEdit", "spNewVisit", "spPrint", "Tabortpost1",
                 "Arkiverapost1", "Aktiverapost1" })
            QVERIFY2(!on(name), name);
        // No rights: the mask takes the visit commands away.
        CurrentLogin().typeIndex = -1;
        // The filter is emptied and a tab with visits chosen, so the commands are not off merely
        // because the list is empty. New registration was still allowed on the empty list, so its
        // loss comes from the login.
        filterBox(form, 0)->setEditText(QString());
        selectTab(form, QStringLiteral("Aktiva"));
        QVERIFY(!on("spNew"));
        QVERIFY(!on("spEdit"));
    }
    // F5 fetches, Alt+M opens the recipient choice, Ctrl+Delete asks the
    // row command, a drop on a tab selects it without rebuilding the list.
    void keysAndDrops_data()
    {
        DbHarness::addEngineRows();
    }
    void keysAndDrops()
    {
        OPEN_DESK(desk);
        ListQueryCounter counter;
        // FormKeyDown tells by its result whether it used the key; the plain M further down must
        // come back unused so that it can be typed.
        QVERIFY(form.listArea()->FormKeyDown(Qt::Key_F5, Qt::NoModifier));
        QCOMPARE(listQueries(counter), 1);
        {
            // The trailing underscore is needed because register is a reserved word in C++. The
            // driver closes the dialog with reject, which stands for a cancelled choice.
            ModalDriver register_(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) { d->reject(); });
            QVERIFY(form.listArea()->FormKeyDown(Qt::Key_M, Qt::AltModifier));
            QVERIFY(register_.ran());
        }
        QCOMPARE(listQueries(counter), 1); // cancelled: no fetch
        QVERIFY(!form.listArea()->FormKeyDown(Qt::Key_M, Qt::NoModifier));

        QAction* remove = form.command(Command::Tabortpost1);
        QVERIFY(remove);
        QSignalSpy removed(remove, &QAction::triggered);
        QVERIFY(remove->isEnabled());
        // The key goes to the grid and not to the window. The spy counts the triggered action, so
        // the test shows that the grid passes the key on to the command.
        QTest::keyClick(visitGrid(form), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(removed.count(), 1);
        remove->setEnabled(false);
        QTest::keyClick(visitGrid(form), Qt::Key_Delete, Qt::ControlModifier);
        // Still one: the key does not get past a command that is disabled.
        QCOMPARE(removed.count(), 1);

        const int archive = TabIndexOf(QStringLiteral("Arkiv"));
        // The drop is given as a point on the tab bar, and the middle of the tab's rectangle is
        // sure to hit it.
        const QPoint onArchive = visitTabs(form)->tabRect(archive).center();
        form.listArea()->tabActArcDragDrop(onArchive);
        QCOMPARE(visitTabs(form)->currentIndex(), archive);
        QCOMPARE(form.listArea()->activeTabKey(), QStringLiteral("Arkiv"));
        // Tab and list differ on purpose here: Arkiv is current, but no query has run and the rows
        // are still the five of Aktiva. The row being dragged thus stays in the list.
        QCOMPARE(listQueries(counter), 1);
        QCOMPARE(sortedIds(form), QStringLiteral("000001,000002,000003,000004,000005"));
    }

    // Column widths and order go to the column settings.
    void columns_data()
    {
        DbHarness::addEngineRows();
    }
    void columns()
    {
        OPEN_DESK(desk);
        VisitListModel* model = form.listArea()->visitListModel();
        const int enamn = model->columnOfKind(VisitColumn::Enamn);
        const int fnamn = model->columnOfKind(VisitColumn::Fnamn);
        // The move below goes to the left, so the first name has to start out to the right of the
        // last name.
        QVERIFY(enamn >= 0 && fnamn > enamn);
        visitGrid(form)->horizontalHeader()->resizeSection(enamn, 123);
        QString order, captions, hidden, widths;
        form.listArea()->collectColumnSettings(&order, &captions, &hidden, &widths);
        // The widths come as a record with the field name as the key, so a width belongs to a
        // field and not to a position.
        QCOMPARE(GetRecordValue(QStringLiteral("ENAMN"), widths), QStringLiteral("123"));
        // A moved column moves its field, and the stored order follows.
        visitGrid(form)->horizontalHeader()->moveSection(fnamn, enamn);
        // Waited for, as the model need not have followed when moveSection returns. If the last
        // name was in column 2 and the first name in column 3, the first name is now in 2 and the
        // last name in 3.
        QTRY_COMPARE(model->columnOfKind(VisitColumn::Fnamn), enamn);
        QCOMPARE(model->columnOfKind(VisitColumn::Enamn), enamn + 1);
        form.listArea()->collectColumnSettings(&order, &captions, &hidden, &widths);
        QVERIFY2(
            order.toUpper().indexOf(QLatin1String("FNAMN")) < order.toUpper().indexOf(QLatin1String("ENAMN")),
            qPrintable(order));
        // The width of 123 has gone with the last name to its new column and was not left at the
        // old position.
        QCOMPARE(visitGrid(form)->horizontalHeader()->sectionSize(enamn + 1), 123);
        // The next fetch keeps both.
        form.listArea()->btGetClick();
        QCOMPARE(model->columnOfKind(VisitColumn::Fnamn), enamn);
        QCOMPARE(
            visitGrid(form)->horizontalHeader()->sectionSize(model->columnOfKind(VisitColumn::Enamn)), 123);
    }

    // Without stored widths the titles fit; the filter bar never piles its
    // boxes on each other, however narrow the list gets.
    void freshLayout_data()
    {
        DbHarness::addEngineRows();
    }
    void freshLayout()
    {
        OPEN_DESK(desk);
        // An empty text means no stored widths, so the fetch has to find widths for the columns
        // itself.
        ColumnWidths.clear();
        form.listArea()->btGetClick();
        VisitListModel* model = form.listArea()->visitListModel();
        QHeaderView* header = visitGrid(form)->horizontalHeader();
        // The titles are measured in the header's own font, which may differ from the window's.
        const QFontMetrics metrics(header->font());
        QVERIFY(model->columnCount() > 1);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString title = model->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(header->sectionSize(c) > metrics.horizontalAdvance(title), qPrintable(title));
        }

        form.show();
        for (const int width : { 1200, 800, 560 }) {
            form.resize(width, 600);
            // Lets the pending resize and layout events run; before that the positions read below
            // could be those of the previous width.
            QApplication::processEvents();
            const QList<QWidget*> parts = { ListParts::filterBar(*form.listArea()), visitorNumberBox(form),
                recipientBox(form), ListParts::recipientPickButton(*form.listArea()), clearButton(form),
                fetchButton(form) };
            // The controls do not all have the same parent, so their corners are converted to the
            // window's coordinates before they are compared.
            QList<QRect> rects;
            for (QWidget* w : parts)
                rects.append(QRect(w->mapTo(&form, QPoint(0, 0)), w->size()));
            // Compares each pair once: the six controls give 15 pairs at each of the three widths.
            // The message names both controls and the width.
            for (int i = 0; i < rects.size(); ++i)
                for (int j = i + 1; j < rects.size(); ++j)
                    QVERIFY2(!rects[i].intersects(rects[j]),
                        qPrintable(QStringLiteral("%1 over %2 at %3")
                                       .arg(parts[i]->objectName(), parts[j]->objectName())
                                       .arg(width)));
        }
    }

    // "&Datafält...": the dialog's person-field flags and recipient
    // captions reach the list; the technical columns stay hidden.
    void visibleDataFields_data()
    {
        DbHarness::addEngineRows();
    }
    void visibleDataFields()
    {
        OPEN_DESK(desk);
        // These two texts are shared by the process and init does not clear them, so they are
        // emptied here even when a check fails and leaves the test early.
        const auto restore = qScopeGuard([] {
            VisibleFieldFlags.clear();
            RecipientCaptions.clear();
        });
        Dataset& visits = frmDbLite()->Table1;
        const int idPerson = visits.fieldIndex(QStringLiteral("ID_PERSON"));
        QVERIFY(idPerson >= 0);
        // Made visible on purpose, so that the last check shows the dialog hiding it again and
        // does not just find it hidden from the start.
        visits.setFieldVisible(idPerson, true);
        VisibleFieldFlags = QStringLiteral("111");
        RecipientCaptions.clear();
        int persons = 0;
        {
            // The first run is cancelled. It takes the number of person fields from the dialog and
            // shows that a cancelled dialog changes neither the flags nor the captions.
            ModalDriver cancel(QStringLiteral("dlgShowDataFieldsEx"), [&persons](QDialog* d) {
                persons = UiOf(qobject_cast<TdlgShowDataFieldsEx*>(d)).clbVisitor->count();
                d->reject();
            });
            form.listArea()->Visadataflt1Click();
            QVERIFY(cancel.ran());
        }
        // The second field is unchecked below and its flag is written at index 1, so there must be
        // at least two.
        QVERIFY(persons >= 2);
        QCOMPARE(VisibleFieldFlags, QStringLiteral("111"));
        QVERIFY(RecipientCaptions.isEmpty());
        {
            ModalDriver ok(QStringLiteral("dlgShowDataFieldsEx"), [](QDialog* d) {
                auto* dialog = qobject_cast<TdlgShowDataFieldsEx*>(d);
                auto& ui = UiOf(dialog);
                // Everything is checked except the second entry, so the result does not depend on
                // how the dialog came up.
                for (int i = 0; i < ui.clbVisitor->count(); ++i)
                    ui.clbVisitor->item(i)->setCheckState(i == 1 ? Qt::Unchecked : Qt::Checked);
                // The captions are changed by position: entry 0 is the last name and entry 3 the
                // telephone, as the records read afterwards show.
                QCOMPARE(ui.lbRecipient->count(), 6);
                ui.lbRecipient->item(0)->setText(QStringLiteral("Namn"));
                ui.lbRecipient->item(3)->setText(QStringLiteral("Tel"));
                d->accept();
            });
            form.listArea()->Visadataflt1Click();
            QVERIFY(ok.ran());
        }
        // One character per person field, 1 for shown and 0 for hidden. With five fields the
        // expected text is 10111.
        QString flags(persons, QLatin1Char('1'));
        flags[1] = QLatin1Char('0');
        QCOMPARE(VisibleFieldFlags, flags);
        QCOMPARE(GetRecordValue(QStringLiteral("Enamn"), RecipientCaptions), QStringLiteral("Namn"));
        QCOMPARE(GetRecordValue(QStringLiteral("Telefon"), RecipientCaptions), QStringLiteral("Tel"));
        QVERIFY(!visits.field(idPerson).visible);
    }

    // The link "Flikar" lights up under the pointer.
    // Every tab named in the settings shows a caption: "Alla", which the
    // standard captions lack, shows its key.
    void everyTabHasItsCaption()
    {
        // Three keys with the standard captions alone, set before the window is made. The tabs
        // stand in the order of the keys, so Alla has index 2. No database is needed for captions.
        DeskSettingsValues& s = DeskSettings();
        s.tabKeys = QStringLiteral("Dagens\tAktiva\tAlla");
        s.tabCaptions = DefaultVisitTabCaptions();
        TForm1 form;
        form.listArea()->selectTabByKey(QStringLiteral("Alla"));
        auto* tabs = visitTabs(form);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Dagens"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("Alla"));
    }

    // The first opening of a database whose earlier visits have no words
    // yet builds them beside the window: the status window is painted with
    // the table, the percent and the rows while the build runs.
    void indexBuildShowsItsProgress()
    {
        // One engine is enough, and the statements below, such as printf and the trigger names,
        // are written for SQLite.
        DbHarness::TestDatabase db(DbHarness::Engine::Sqlite);
        QVERIFY2(db.isOpen(), qPrintable(db.error()));
        QString why;
        QVERIFY2(DbModuleTest::openModuleOn(db, &why), qPrintable(why));
        // The first opening has set up the tables. It is closed so that the statements can turn
        // the database into one whose earlier visits have no words yet.
        CloseDatabase();
        // The triggers are dropped before the insert, so the new rows are not put into a words
        // table that is gone. The recursive query then adds 90000 visits, numbered 000001 to
        // 090000, enough for the build to be seen while it runs.
        QVERIFY2(db.exec({ QStringLiteral("DROP TRIGGER BesOld_words_ai"), QStringLiteral("DROP TRIGGER BesOld_words_ad"),
                           QStringLiteral("DROP TRIGGER BesOld_words_au"), QStringLiteral("DROP TABLE BesOld_words"),
                           QStringLiteral("INSERT INTO BesOld (ID, ID_PERSON, ENAMN, FNAMN) "
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 90000) "
                                          "SELECT printf('%06d', i), '000001', 'Öberg', 'Anna ' || i FROM n") },
                         &why),
                 qPrintable(why));
        TForm1 form;
        form.resize(800, 500);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QString seen;
        int painted = 0;
        QImage shot;
        // Counts the paint events of the label it is installed on. It returns false, so the events
        // go on to the label and it is painted as usual.
        struct PaintCount : QObject {
            int* count;
            explicit PaintCount(int* c) : count(c) { }
            bool eventFilter(QObject*, QEvent* event) override
            {
                if (event->type() == QEvent::Paint)
                    ++*count;
                return false;
            }
        } paints(&painted);
        QTimer look;
        // Looks for the status window among the top-level windows, since it is opened inside the
        // module and the test has no pointer to it. This runs during openModuleOn and so depends
        // on events being handled while the words are built.
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* status = qobject_cast<TdlgDispStatus*>(w);
                QLabel* label = status ? UiOf(status).lStat : nullptr;
                if (!label || !w->isVisible())
                    continue;
                // Repeated at every look without harm: Qt does not add a filter twice to the same
                // object, so a paint is not counted double.
                label->installEventFilter(&paints);
                // The latest report, the window as it is painted with it.
                if (label->text().contains(QLatin1String(" % (")) && label->text() != seen) {
                    // Remembered so that a new picture is taken when the text changes and not at
                    // every look.
                    seen = label->text();
                    shot = w->grab().toImage();
                }
            }
        });
        look.start(5);
        // Returns when the build is done; the reports are collected by the timer in the meantime.
        const bool opened = DbModuleTest::openModuleOn(db, &why);
        look.stop();
        QVERIFY2(opened, qPrintable(why));
        // The last report must name the table and the full number of rows, which ties it to the
        // 90000 inserted above.
        QVERIFY2(seen.contains(QLatin1String("BesOld: ")) && seen.contains(QLatin1String("av 90000 rader")), qPrintable(seen));
        QVERIFY(painted > 0);
        QVERIFY(SaveShot(shot, QStringLiteral("index-build-progress.png")));
        // A table name here means that the words table dropped above is there again and in use for
        // searching.
        QVERIFY(!SearchIndexesOf(frmDbLite()->ADOConnection1(), QStringLiteral("BesOld")).wordsTable.isEmpty());
    }

    // Drives the link without a pointer and then checks its place beside the tabs. No database is
    // opened, as neither depends on the visits.
    void tabsLink()
    {
        TForm1 form;
        form.show();
        QLabel* link = ListParts::tabsLinkCaption(*form.listArea());
        QLabel* plain = ListParts::tabsLinkIcon(*form.listArea());
        QLabel* lit = ListParts::tabsLinkIconLit(*form.listArea());
        // The events are sent straight to the caption, so the result does not depend on where the
        // real pointer is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(link, &enter);
        // Asks whether the icon would show if the window does. Exactly one of the two icons may be
        // visible, so both are checked after each event.
        QVERIFY(lit->isVisibleTo(&form));
        QVERIFY(!plain->isVisibleTo(&form));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(link, &leave);
        QVERIFY(!lit->isVisibleTo(&form));
        QVERIFY(plain->isVisibleTo(&form));
        // It sits just after the last tab ...
        SetVisitTabsFromStored({});
        BuildVisitTabs(visitTabs(form));
        // The link is placed by this handler, so it is called again after the tabs have been
        // rebuilt, and once more after the window is resized.
        form.listArea()->tabActArcResize();
        const QRect last = visitTabs(form)->tabRect(visitTabs(form)->count() - 1);
        // The right edge of a QRect is its last pixel, so adding 2 leaves one free. A last tab at
        // 200 with a width of 60 ends at pixel 259, and with the tab bar at 0 the link starts at
        // 261.
        QCOMPARE(ListParts::tabsLink(*form.listArea())->x(), visitTabs(form)->x() + last.right() + 2);
        // ... and stays in sight when the tabs need more room than there is.
        SetVisitTabs({ kTabs, DefaultVisitTabCaptions() + QStringLiteral("\tEgen1=Ett mycket långt namn\tAlla=Alla"),
                       QString(), QString() });
        BuildVisitTabs(visitTabs(form));
        // Narrow for ten tabs, one of them with a long caption, so the tab bar has to give up room
        // for the link to stay inside its parent.
        form.resize(700, 500);
        form.listArea()->tabActArcResize();
        QVERIFY(ListParts::tabsLink(*form.listArea())->geometry().right()
            <= ListParts::tabsLink(*form.listArea())->parentWidget()->width());
        QVERIFY(visitTabs(form)->geometry().right() < ListParts::tabsLink(*form.listArea())->x());
    }

    // The road of one visit on both engines: registered through the dialog,
    // checked in and out with its log rows; a check-out that moves a visit to
    // the earlier visits logs that visit, which keeps its ID_Visit there.
    void visitRoad_data()
    {
        DbHarness::addEngineRows();
    }
    void visitRoad()
    {
        OPEN_DESK(desk);
        FakeRoad& road = desk.road;
        Dataset& visits = frmDbLite()->Table1;
        // Gives the messages of a failed check their detail: the list's current ID_Visit, whether
        // the log table is in use, and the log rows as Event/ID_Visit/ID.
        const auto dumpLog = [&idVisitOf = visits] {
            QSqlQuery all(frmDbLite()->ADOConnection1());
            QStringList rows { QStringLiteral("list ID_Visit ") + idVisitOf.text(QStringLiteral("ID_Visit")), QStringLiteral("HasLogTable %1").arg(HasLogTable) };
            if (all.exec(QStringLiteral("select Event, ID_Visit, ID from Log")))
                while (all.next())
                    rows << all.value(0).toString() + u'/' + all.value(1).toString() + u'/' + all.value(2).toString();
            return rows.join(u' ');
        };
        // Counts the log rows of one event for one visit. A query that fails gives -1, which no
        // count can be, so it is not mistaken for a log without such rows.
        const auto logRows = [](int event, const QString& idVisit) {
            QSqlQuery query(frmDbLite()->ADOConnection1());
            query.prepare(QStringLiteral("select count(*) from Log where Event = ? and ID_Visit = ?"));
            query.addBindValue(event);
            query.addBindValue(idVisit.toInt());
            return query.exec() && query.next() ? query.value(0).toInt() : -1;
        };
        // The answer the fake dialog gives, as a record of fields. With the check-in flag set as
        // well, NewVisitor registers and checks in at one go, so the events 12 and 21 are both
        // expected after it.
        road.dialogAnswers = { QStringLiteral("ENAMN=Ek\tFNAMN=Eva\tStatus=1\t") };
        road.flags.checkIn = true;
        QVERIFY(form.road()->NewVisitor(QString()));
        // Read from the current row, so the registration must have left the new visit current in
        // the list. The check-out below works on the same row.
        const QString idVisit = visits.text(QStringLiteral("ID_Visit"));
        QVERIFY(!idVisit.isEmpty());
        QVERIFY2(logRows(12, idVisit) == 1, qPrintable(dumpLog() + form.road()->takeFollowUps().join(u',')));
        QCOMPARE(logRows(21, idVisit), 1);
        QVERIFY(form.road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 1);

        // Berg is checked in and has a second visit booked: his check-out
        // moves the first to the earlier visits.
        QVERIFY(DbExec(SqlStatement(QStringLiteral("insert into [Besokare] ([ID], [ID_PERSON], [ENAMN], [GILTFROM], "
                                                   "[STATUS]) values ('000077', '000002', 'Berg', '2099-01-01 09:00', '1')")),
            frmDbLite()->ADOConnection1()));
        // The insert went past the list, so it is fetched again before Berg is looked up.
        form.listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000002"), visits));
        // Read before the check-out, because afterwards the visit is no longer in this list and
        // the current row may be another one.
        const QString bergVisit = visits.text(QStringLiteral("ID_Visit"));
        // Emptied so that the export found at the end belongs to this check-out and not to the one
        // of Eva Ek.
        road.calls.clear();
        QVERIFY(form.road()->CheckOutCurrent());
        QCOMPARE(logRows(22, bergVisit), 1);
        QSqlQuery old(frmDbLite()->ADOConnection1());
        // The earlier visits must hold the row under the same ID_Visit and with status 3, exactly
        // once, or the log row could no longer be matched with its visit.
        old.prepare(QStringLiteral("select count(*) from BesOld where ID_Visit = ? and STATUS = '3'"));
        old.addBindValue(bergVisit.toInt());
        QVERIFY(old.exec() && old.next());
        QCOMPARE(old.value(0).toInt(), 1);
        QVERIFY2(road.calls.contains(QStringLiteral("export 3 ") + bergVisit), qPrintable(road.calls.join(u',')));
    }
};

QTEST_MAIN(TestVisitList)
#include "test_visitlist.moc"
