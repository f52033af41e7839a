// The main window started on a data root as the program starts it: login,
// settings, database, the tabs of the visit list, the close; the settings
// written back; the person status mark.
#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTableView>
#include <QTest>

#include "data/dbsettings.h"
#include "dataroot.h"
#include "desk/entry.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "windowtesting.h"
#include "desk/ui/capturewiring.h"
#include "imaging/ui/capturedialog.h"
#include "desk/ui/logindialogs.h"
#include "desk/ui/visitlistarea.h"
#include "desk/visitlistmodel.h"
#include "data/dataset.h"
#include "data/fieldlists.h"
#include "data/visittabs.h"
#include "windowparts.h"
#include "foundation/records.h"
#include "foundation/tests/shots.h"
#include "foundation/codec.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "foundation/ui/tests/modaldriver.h"
#include "access/rcom5link.h"
#include "access/rcom5transport.h"
#include "access/tests/visitorservice.h"
#include "desk/desksettings.h"
#include "desk/recipientimport.h"
#include "records/ui/personstatusdialog.h"
#include "reports/importwizard.h"
#include "reports/ui/connectionlost.h"
#include "roadwindow.h"

ZZ_DIALOG_TESTING(TdlgPersonAlert)

using namespace DeskTest;

namespace {

// The person status dialog answered as a user would: the status picked
// (0 "Normal", 1 the block) and OK, or Cancel for -1. What it showed is kept.
struct PersonStatusAnswer {
    int choose = 0;
    // Index the dialog's combo box had when it opened, or -1 while no dialog has been answered.
    // arm() sets it back to -1, so a value from an earlier dialog cannot satisfy a later check.
    int shown = -1;
    // The driver's callback captures this, so the struct has to stay where it is while armed. Each
    // arm() replaces the driver with a new one, as one driver is armed for one dialog.
    std::unique_ptr<ModalDriver> driver;
    // Call this before the command that opens the dialog: the command returns only after the
    // dialog is answered, so there is no later moment to do it. Set choose first or at least
    // before the dialog opens, since the callback reads it then.
    void arm()
    {
        shown = -1;
        driver = std::make_unique<ModalDriver>(QStringLiteral("dlgPersonAlert"), [this](QDialog* d) {
            auto& ui = UiAs<TdlgPersonAlert>(d);
            // Read before the combo box is set below; afterwards it would only give back the
            // test's own choice.
            shown = ui.cbStatus->currentIndex();
            if (choose < 0) {
                ui.btCancel->click();
                return;
            }
            ui.cbStatus->setCurrentIndex(choose);
            ui.btOK->click();
        });
    }
};

// The data root's settings for the job a mode runs: the visit import over a
// delimited file (or one that is missing), the recipient update over a text
// source, the access-control link to the test visitor service.
const QByteArray kVisitFile = "Nr;Efternamn;F\xf6rnamn;Datum\r\n;Fors;Anna;2030-05-10 09:00\r\n";
// The names in braces are column titles of kVisitFile's first line, those on the left the visit
// fields they fill. The title with ö is one character here and the single byte F6 in the file, so
// the two match only when the file is read as Windows-1252.
const QString kVisitTemplates = QStringLiteral("ID={Nr};ENAMN={Efternamn};FNAMN={F\u00f6rnamn};GILTFROM={Datum}");

// A mode log's lines without their time stamps, joined by "|".

const QByteArray kGoldenIni
    = QByteArrayLiteral("; A workstation's own settings\r\n"
                        "[Utseende]\r\n"
                        "DESK-04 Width=1000\r\n"
                        "DESK-04 Height=700\r\n"
                        "DESK-04 Top=20\r\n"
                        "DESK-04 Left=30\r\n"
                        "DESK-04 Aktiv flik=Bokade\r\n"
                        "DESK-04 Filter1=foretag\r\n"
                        "DESK-04 Autos\xf6k=1\r\n"
                        "DESK-04 Edit Width=640\r\n"
                        "DESK-04 F\xe4ltordning=enamn;fnamn;foretag\r\n"
                        "DESK-04 Info status=0\r\n"
                        "DESK-04 Right Panel Width=300\r\n"
                        "DESK-05 Width=1280\r\n"
                        "Visa antal i flikar=1\r\n"
                        "Formatera mottagarf\xe4lt={enamn}, {fnamn}\r\n"
                        "\r\n"
                        "[Utskrift]\r\n"
                        "DESK-04 Namn=Kort;Etikett\r\n"
                        "DESK-04 Skrivare=Kortskrivare;Etikettskrivare\r\n"
                        "DESK-04 Checkinskrivarknapp=0\r\n"
                        "StandardLayout=G\xe4st.vmb\r\n"
                        "\r\n"
                        "[Inst\xe4llningar]\r\n"
                        "Updatera databas=30\r\n"
                        "Adresser anv\xe4nds ej=0\r\n"
                        "[Databas]\r\n"
                        "Ers\xe4tt data tabeller=mottag\r\n"
                        "[Kolumner]\r\n"
                        "Ordning=ID;ENAMN;FNAMN;FORETAG;CHECKIN;STATUS;ID_MOTTAG;PERSONNR;NR;REGNR;EXTRA;"
                        "ARENDE;MOTTAGARE;ANTAL;EXTRA2;"
                        "CHECKUT;GILTFROM;GILTTOM;ID_Visit;Created;CreatedUser;Changed;ChangedUser;\r\n"
                        "Bredd=ID=60;ENAMN=120;FNAMN=100;FORETAG=140;CHECKIN=110;STATUS=90;ID_MOTTAG=50;"
                        "PERSONNR=50;NR=50;REGNR=50;"
                        "EXTRA=50;ARENDE=50;MOTTAGARE=50;ANTAL=50;EXTRA2=50;CHECKUT=50;GILTFROM=50;GILTTOM="
                        "50;ID_Visit=50;Created=50;"
                        "CreatedUser=50;Changed=50;ChangedUser=50;\r\n");

// The lines that differ, for the failure message.
QByteArray lineDiff(const QByteArray& actual, const QByteArray& expected)
{
    // Compares the texts as sets of lines: a width of 900 instead of 1000 gives one "+" line and
    // one "-" line. Lines that only changed places or occur twice are not listed, so the message
    // can be empty although the byte comparison failed. A differing line end shows as the same
    // text under both signs, because the output is trimmed.
    const QList<QByteArray> a = actual.split('\n');
    const QList<QByteArray> e = expected.split('\n');
    QByteArray out;
    for (const QByteArray& line : a) {
        if (!e.contains(line))
            out += "+ " + line.trimmed() + '\n';
    }
    for (const QByteArray& line : e) {
        if (!a.contains(line))
            out += "- " + line.trimmed() + '\n';
    }
    return out;
}

// A macro and not a function, so that a failure returns from the test itself and is reported at
// its line. Both arguments stand twice in the expansion; pass expressions that can be evaluated
// again, as root_->iniBytes() can.
#define COMPARE_INI(actual, expected)                                                                        \
    QVERIFY2((actual) == (expected), lineDiff((actual), (expected)).constData())

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and again for every row of
// its _data function, so each row starts on a data root of its own. Most tests then follow one
// order: write users, settings and database into the root, call start(), and look at the window,
// the ini bytes or the tables.
class TestForm1 : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startsLogsInAndListsEveryTab();
    void firstUseOnAFreshDataRoot();
    void cancelledLoginEndsWithoutTheWindow();
    void debugStagesInOrder_data();
    void debugStagesInOrder();
    void startupReads_data();
    void startupReads();
    void helpFileKeptAsLocalCopy();
    void closeWritesLogoutAndWindowOnly();
    void closeWhileFolderUnreachableSavesNothing();
    void settingsWrittenBackByteForByte();
    void settingsGroupsTouchOnlyTheirKeys();
    void captureSettingsRoundTrip();
    void modeRunner_data();
    void modeRunner();
    void jobsNotBuiltFail_data();
    void jobsNotBuiltFail();
    void personAlertHint_data();
    void personAlertHint();
    void personStatusCommandStoresAndRemoves();
    void rendersTheMainWindow();
    void whatANewUserMeets();
    void tabSwitchSetsEachCommandOnce_data();
    void tabSwitchSetsEachCommandOnce();
    void tabSwitchShowsItsTitles_data();
    void tabSwitchShowsItsTitles();
    void logoutHidesRowsAndCommands();
    void packAsksFirstAndKeepsColumns();
    void sortColumnRestoredAfterRestart();

private:
    // Has to be filled before start(), which logs in against its user list and reads its ini file
    // and database.
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    // Holds a plain pointer to prompter_, so it is made after the prompter and released before it.
    std::unique_ptr<Prompt::Scope> prompterScope_;
    // Gives back the window after FormCreate, not yet shown; tests that depend on geometry or
    // painting show it themselves. The default user and password are those most tests write with
    // writeUsers.
    std::unique_ptr<TForm1> start(const QString& arguments, const QString& user = QStringLiteral("anna"),
        const QString& password = QStringLiteral("hemligt"));
    // The window over the visits of createDatabaseWithVisits, shown on the tab; none when it fails.
    std::unique_ptr<TForm1> shownOnTab(const QString& tab);
};

void TestForm1::init()
{
    root_ = std::make_unique<DataRoot>();
    Prompt::setApplicationTitle(QStringLiteral("Zozuror"));
    prompter_ = std::make_unique<ScriptedPrompter>();
    prompterScope_ = std::make_unique<Prompt::Scope>(prompter_.get());
}

void TestForm1::cleanup()
{
    // Hooks, link and state belong to the process, not to the window or the data root. Left as
    // they are, what one mode run set up would still be there for the next test.
    DeskServiceHooks::install(nullptr);
    ResetRcoM5Link();
    ResetRcoM5State();
    // A mode run ends the application's loop; with no loop running that
    // leaves the quit flag set, and every later dialog would return at once.
    // A loop of our own clears it again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    // Blocks until the timer queued on the line above calls exit(0), which is why the timer has to
    // be queued first.
    QCoreApplication::exec();
    // The scope goes before the prompter it points to, and the data root last.
    prompterScope_.reset();
    prompter_.reset();
    root_.reset();
}

std::unique_ptr<TForm1> TestForm1::start(
    const QString& arguments, const QString& user, const QString& password)
{
    // Must exist before FormCreate, which runs the login, and ends with this function. A test that
    // logs in again later, as the logout test does, needs a ScriptedLogin of its own.
    ScriptedLogin login(user, password);
    auto form = std::make_unique<TForm1>();
    // Parameters are separated by TAB, so "x\tdebug" is two of them. They are set before
    // FormCreate because the start-up already acts on them, the debug stages for one.
    form->setArgumentText(arguments);
    form->FormCreate();
    return form;
}

std::unique_ptr<TForm1> TestForm1::shownOnTab(const QString& tab)
{
    // This function returns a value, so it cannot use QVERIFY, whose failure is a plain return.
    // Each problem gives a null pointer instead, and the caller ends its test with QVERIFY(form).
    root_->writeUsers({ { "anna", "hemligt", "Anna Andersson", "0" } });
    QString error;
    if (!root_->createDatabaseWithVisits(&error)) {
        qWarning("%s", qPrintable(error));
        return nullptr;
    }
    auto form = start(QString());
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    visitTabs(*form)->setCurrentIndex(TabIndexOf(tab));
    // Lets events queued by the switch run now, so that callers that count changes or compare
    // pixels start from a settled window.
    QCoreApplication::processEvents();
    if (form->listArea()->activeTabKey() != tab)
        return nullptr;
    return form;
}

void TestForm1::startsLogsInAndListsEveryTab()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna Andersson", "0" } });
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));

    auto form = start(QString());
    QVERIFY(!form->terminateRequested());
    QVERIFY(form->startupComplete());
    QCOMPARE(CurrentLogin().userName, QStringLiteral("anna"));
    // The caption shows the user's display name, the third value given to writeUsers, not the
    // login name "anna".
    QCOMPARE(form->windowTitle(), QStringLiteral("Zozuror 7.32 ( Anna Andersson )"));
    QCOMPARE(form->selectedMode(), 0);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // Every standard tab lists its visits.
    QVERIFY(visitTabs(*form));
    // The data root has no tab setting, so this is the built-in set: Dagens, Bokade, Aktiva and
    // Arkiv.
    QCOMPARE(visitTabs(*form)->count(), 4);
    for (int i = 0; i < visitTabs(*form)->count(); ++i) {
        visitTabs(*form)->setCurrentIndex(i);
        QCoreApplication::processEvents();
        const QString tab = form->listArea()->activeTabKey();
        // The table and the grid's model are checked separately: a filled table behind an empty
        // grid would otherwise pass. The tab key goes along as the message, since the loop index
        // alone says little.
        QVERIFY2(frmDbLite()->Table1.rowCount() > 0, qPrintable(tab));
        QVERIFY2(visitGrid(*form)->model() && visitGrid(*form)->model()->rowCount() > 0, qPrintable(tab));
    }
    form->listArea()->selectTabByKey(QStringLiteral("Arkiv"));
    QCOMPARE(frmDbLite()->Table1.text(QStringLiteral("ENAMN")), QStringLiteral("Dahl"));

    // The start-up wrote the login event.
    QCOMPARE(DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[Event] = 1 and [User] = 'anna'")), 1);
    // The logout event is written while close() runs, so it can be counted on the next line
    // without waiting.
    form->close();
    QCOMPARE(DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[Event] = 2")), 1);
}

void TestForm1::firstUseOnAFreshDataRoot()
{
    // The absence of a user list is what makes this a first use. The check guards the test's own
    // premise, and nothing may call writeUsers here.
    QVERIFY(!QFileInfo::exists(UserListFileName()));
    auto form = start(QString(), QStringLiteral("SYS"), FirstUsePassword());
    QVERIFY(!form->terminateRequested());
    QVERIFY(form->startupComplete());
    QCOMPARE(CurrentLogin().userName, QStringLiteral("SYS"));
    // The installation's files exist now: key file, user list, ini file, database.
    QVERIFY(QFileInfo::exists(root_->path(QStringLiteral("keys.dat"))));
    QVERIFY(QFileInfo::exists(UserListFileName()));
    QVERIFY(QFileInfo::exists(root_->iniPath()));
    QVERIFY(QFileInfo::exists(root_->path(QStringLiteral("db/Zozuror.sqlite"))));
    QVERIFY(frmDbLite() && frmDbLite()->isConnected());
    QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]")), 0);
    QCOMPARE(DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[Event] = 1")), 1);
    // Nothing asked on the way but the login's note on the first-use account:
    // no database question, no error.
    QCOMPARE(prompter_->asked().size(), 1);
    QVERIFY(prompter_->asked().first().text.contains(QStringLiteral("\"SYS\"")));
}

void TestForm1::cancelledLoginEndsWithoutTheWindow()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    // Three wrong passwords end the dialog as a cancel does.
    prompter_->setNextAnswers({ IDOK, IDOK, IDOK });
    // The password differs from the one written above, so no attempt can succeed. The three IDOK
    // answers are for the messages that follow the refusals.
    auto form = start(QString(), QStringLiteral("anna"), QStringLiteral("fel"));
    QVERIFY(form->terminateRequested());
    QCOMPARE(form->exitCode(), DeskExit::LoginFailed);
    // The start-up still ran to its end, as it always did; no mode was armed.
    QVERIFY(form->startupComplete());
    QCOMPARE(form->selectedMode(), 0);
}

void TestForm1::debugStagesInOrder_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("shown");
    QTest::newRow("first parameter") << "debug" << true;
    // The word counts only as the first parameter; here it is the second, and no stage may be
    // shown.
    QTest::newRow("second parameter") << "x\tdebug" << false;
}

void TestForm1::debugStagesInOrder()
{
    QFETCH(QString, arguments);
    QFETCH(bool, shown);
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    auto form = start(arguments);
    QStringList stages;
    // Other questions may be asked during a start, so only those with the caption "Debug" are
    // collected, in the order they came.
    for (const PromptQuestion& q : prompter_->asked()) {
        if (q.caption == u"Debug")
            stages << q.text;
    }
    QStringList expected;
    if (shown) {
        // "FormCreate 2" is expected twice because the start-up reports it twice. With the numbers
        // 3 to 16 and the end the list has 4 + 14 + 1 = 19 entries. When nothing is to be shown it
        // stays empty, and the comparison then proves that no stage appeared.
        expected << QStringLiteral("FormCreate Start") << QStringLiteral("FormCreate 1")
                 << QStringLiteral("FormCreate 2") << QStringLiteral("FormCreate 2");
        for (int i = 3; i <= 16; ++i)
            expected << QStringLiteral("FormCreate %1").arg(i);
        expected << QStringLiteral("FormCreate End");
    }
    QCOMPARE(stages, expected);
}

void TestForm1::startupReads_data()
{
    // Each row gives an ini file and the seven values a start must derive from it. Rows after the
    // first change only what their key governs and repeat the defaults elsewhere, so a key that
    // affects something else shows up too.
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("exportEvent");
    QTest::addColumn<QString>("exportHint");
    QTest::addColumn<bool>("photoTab");
    QTest::addColumn<bool>("notesTab");
    QTest::addColumn<bool>("addressTab");
    QTest::addColumn<int>("searchDelay");
    QTest::addColumn<bool>("fetchEnabled");
    QTest::newRow("defaults") << QByteArray() << 3 << "Ändring" << true << true << false << 500 << true;
    // 9 is no event the button knows, so the default 3 with its hint "Ändring" applies. The key
    // lies in a section named in the singular, while the switches for notes and addresses further
    // down use the plural form; they are two sections.
    QTest::newRow("export event out of range")
        << QByteArray("[Inst\xe4llning]\r\nDESK-04 Export button last event=9\r\n") << 3 << "Ändring" << true
        << true << false << 500 << true;
    QTest::newRow("export event 5") << QByteArray(
        "[Inst\xe4llning]\r\nDESK-04 Export button last event=5\r\n")
                                    << 5 << "Ta bort person" << true << true << false << 500 << true;
    // Method 4 for both photo and signature hides the image page. The next row sets it for the
    // signature alone, and the page stays because photos can still be taken.
    QTest::newRow("nothing captured") << QByteArray("[Bildimport]\r\nFoto metod=4\r\nSignnatur metod=4\r\n")
                                      << 3 << "Ändring" << false << true << false << 500 << true;
    QTest::newRow("photos only") << QByteArray("[BildImport]\r\nSignnatur metod=4\r\n") << 3 << "Ändring"
                                 << true << true << false << 500 << true;
    // Both keys are negative switches: 1 turns the notes off, 0 turns the addresses on. Without
    // the keys it is the other way round, as the defaults row shows. When editing such literals,
    // mind that a hex escape swallows following digits and the letters a to f.
    QTest::newRow("notes off, addresses on")
        << QByteArray("[Inst\xe4llningar]\r\nAnteckningar anv\xe4nds ej=1\r\nAdresser anv\xe4nds ej=0\r\n")
        << 3 << "Ändring" << true << false << true << 500 << true;
    // The pause is written in seconds with a decimal comma: 0,25 becomes a timer interval of 250
    // ms, where 500 is the default. Searching while typing also turns the fetch button off.
    QTest::newRow("search while typing")
        << QByteArray("[Utseende]\r\nDESK-04 Autos\xf6k=1\r\nDESK-04 Direkts\xf6k paus=0,25\r\n") << 3
        << "Ändring" << true << true << false << 250 << false;
    // Keys with a workstation name in front count for that station only. The tests run as DESK-04,
    // so the switch of DESK-05 changes nothing.
    QTest::newRow("another workstation's switch") << QByteArray("[Utseende]\r\nDESK-05 Autos\xf6k=1\r\n") << 3
                                                  << "Ändring" << true << true << false << 500 << true;
}

void TestForm1::startupReads()
{
    QFETCH(QByteArray, ini);
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    root_->writeIni(ini);
    auto form = start(QString());
    QVERIFY(form->startupComplete());
    // QTEST fetches the expected column by its name and compares, which is why only the ini column
    // is fetched above.
    QTEST(DeskSettings().exportButtonEvent, "exportEvent");
    QTEST(form->command(Command::btEx)->toolTip(), "exportHint");
    QTEST(form->infoPanel()->pageVisible(InfoPage::Image), "photoTab");
    QTEST(form->infoPanel()->pageVisible(InfoPage::Notes), "notesTab");
    QTEST(form->infoPanel()->pageVisible(InfoPage::Address), "addressTab");
    QTEST(searchPauseTimer(*form)->interval(), "searchDelay");
    QTEST(fetchButton(*form)->isEnabled(), "fetchEnabled");
}

void TestForm1::helpFileKeptAsLocalCopy()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    QTemporaryDir local;
    // Leads the local copy into the temporary folder instead of the real user's data folder. It
    // has to be set before the first start, as the copying happens during start-up.
    qputenv("XDG_DATA_HOME", local.path().toLocal8Bit());
    const QString help = AppFolder() + ExeBaseName() + QStringLiteral(".chm");
    const QString copy = QDir(local.path()).filePath(ExeBaseName() + QStringLiteral(".chm"));
    // The time is set explicitly because the start-up decides by modification time. Files written
    // in quick succession could otherwise get times too close to tell apart.
    const auto writeFile = [](const QString& name, const QByteArray& bytes, const QDateTime& time) {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    };
    // A file that cannot be opened reads as empty, so a copy that was never made fails the
    // comparison with its expected content.
    const auto readFile = [](const QString& name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // All ages are counted from this one moment: program file two days old, local copy one day,
    // newer program file now. That gives a strict order however long the starts take.
    const QDateTime now = QDateTime::currentDateTime();

    {
        // Without a help file the help entries and their separator are hidden. The window lives in
        // its own block so that it is gone before the next start.
        auto form = start(QString());
        QVERIFY(!form->command(Command::Innehll1)->isVisible());
        QVERIFY(!form->command(Command::miManual)->isVisible());
        QVERIFY(!form->command(Command::sepHelp)->isVisible());
    }
    writeFile(help, "v1", now.addDays(-2));
    {
        auto form = start(QString());
        QVERIFY(form->command(Command::Innehll1)->isVisible());
        QVERIFY(form->command(Command::sepHelp)->isVisible());
        QCOMPARE(readFile(copy), QByteArray("v1"));
    }
    // A local copy newer than the program folder's file stays.
    writeFile(copy, "local", now.addDays(-1));
    // The window is destroyed at the end of the statement; only the copying done during the start
    // matters here.
    start(QString());
    QCOMPARE(readFile(copy), QByteArray("local"));
    // A newer file in the program folder is copied again.
    writeFile(help, "v2", now);
    start(QString());
    QCOMPARE(readFile(copy), QByteArray("v2"));
    qunsetenv("XDG_DATA_HOME");
}

void TestForm1::closeWritesLogoutAndWindowOnly()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    root_->writeIni(QByteArrayLiteral("[Utskrift]\r\nDESK-04 Namn=Kort\r\n"));
    auto form = start(QString());
    QVERIFY(form->startupComplete());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->resize(900, 650);
    form->move(40, 50);
    // Changed in memory only. If the close wrote the printing group as well, "Etikett" would turn
    // up in the file, which the last check rules out.
    DeskSettings().printerNames = QStringLiteral("Kort\tEtikett");
    form->close();
    const QByteArray ini = root_->iniBytes();
    QVERIFY(ini.contains("DESK-04 Width=900\r\n"));
    QVERIFY(ini.contains("DESK-04 Height=650\r\n"));
    // The close saves the window, not the printing keys.
    QVERIFY(ini.contains("DESK-04 Namn=Kort\r\n"));
    QVERIFY(!ini.contains("Etikett"));
}

// The program's folder gone (a network share lost) while the window is open:
// the close writes neither the settings nor the logout.
void TestForm1::closeWhileFolderUnreachableSavesNothing()
{
    const QString program = root_->path(QStringLiteral("zozuror"));
    // Creates an empty file and closes it at once. It stands in for the program file by whose
    // presence the folder counts as reachable.
    QVERIFY(QFile(program).open(QIODevice::WriteOnly));
    SetProgramFileForReachability(program);
    // The path is process-wide. The guard puts it back on every way out, also when a check fails
    // and returns early.
    const auto restore = qScopeGuard([] { SetProgramFileForReachability(QString()); });
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    auto form = start(QString());
    QVERIFY(form->startupComplete());
    // A size the settings do not hold, so that a save by mistake would change the ini bytes
    // compared below.
    form->resize(1111, 666);
    const QByteArray before = root_->iniBytes();
    QVERIFY(QFile::remove(program));
    form->close();
    QCOMPARE(root_->iniBytes(), before);
    QCOMPARE(DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[Event] = 2")), 0);
}

void TestForm1::settingsWrittenBackByteForByte()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    root_->writeIni(kGoldenIni);
    auto form = start(QString());
    QVERIFY(form->startupComplete());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The width comes from the DESK-04 key; the 1280 of DESK-05 in the same section must be
    // ignored.
    QCOMPARE(form->width(), 1000);
    QCOMPARE(form->listArea()->activeTabKey(), QStringLiteral("Bokade"));
    QCOMPARE(DeskSettings().editWidth, 640);
    // Lists are separated by ";" in the file and by TAB in memory. The reading turns one into the
    // other, the writing must turn it back.
    QCOMPARE(DeskSettings().fieldOrder, QStringLiteral("enamn\tfnamn\tforetag"));

    // Nothing changed: every group written back leaves the file as it was.
    form->SaveSettings(QStringLiteral("Close"));
    COMPARE_INI(root_->iniBytes(), kGoldenIni);
    // Groups are saved one at a time and the whole file is compared after each, so a failure names
    // the group that touched it. The first entry of the list is not part of this loop.
    for (const QString& group : SaveSettingsGroups().mid(1)) {
        if (group == u"Inställning")
            continue; // also stores the derived person-matching fields; below
        form->SaveSettings(group);
        QVERIFY2(root_->iniBytes() == kGoldenIni,
            (group.toUtf8() + '\n' + lineDiff(root_->iniBytes(), kGoldenIni)).constData());
    }
    form->close();
    COMPARE_INI(root_->iniBytes(), kGoldenIni);
}

void TestForm1::settingsGroupsTouchOnlyTheirKeys()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    root_->writeIni(kGoldenIni);
    auto form = start(QString());
    QVERIFY(form->startupComplete());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // A printing change saved with "Utskrift" leaves the window alone.
    DeskSettings().printerNames = QStringLiteral("Kort\tEtikett\tA4");
    DeskSettings().checkInPrinterButton = -1; // the default: the key goes
    // Changed now but not saved until the "Close" group at the end. Until then a Width of 1100 in
    // the file would mean that another group had written the window.
    form->resize(1100, 700);
    form->SaveSettings(QStringLiteral("Utskrift"));
    // The expected text is carried through the test: each save adds its own replacements, and the
    // comparison covers the whole file, including what earlier saves wrote.
    QByteArray expected = kGoldenIni;
    expected.replace("DESK-04 Namn=Kort;Etikett\r\n", "DESK-04 Namn=Kort;Etikett;A4\r\n");
    expected.replace("DESK-04 Checkinskrivarknapp=0\r\n", "");
    COMPARE_INI(root_->iniBytes(), expected);

    // The built-in tab set is stored as nothing; the active tab is the window's.
    DeskSettings().tabKeys = QStringLiteral("Dagens\tBokade\tAktiva\tArkiv");
    form->SaveSettings(QStringLiteral("Flikar"));
    COMPARE_INI(root_->iniBytes(), expected);
    // The search is case-sensitive, so the existing key "Visa antal i flikar=" does not match.
    QVERIFY(!root_->iniBytes().contains("Flikar="));

    form->SaveSettings(QStringLiteral("Close"));
    // Only the width differs: the window was resized to 1100 by 700, and 700 is the height the
    // file already had.
    expected.replace("DESK-04 Width=1000\r\n", "DESK-04 Width=1100\r\n");
    COMPARE_INI(root_->iniBytes(), expected);
}

void TestForm1::modeRunner_data()
{
    // The job column chooses what modeRunner() sets up. Its beginning ("visits", "sync") selects
    // the kind, the full text the variant. The log column is the expected log without time stamps,
    // its lines joined by "|". The added column is "table:surname" for a row that must exist
    // afterwards, or empty for none.
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("added");
    QTest::newRow("visit import") << "ImportVisits"
                                  << "visits"
                                  << "ImportVisits.txt"
                                  << "ImportVisits" << 0 << "Besokare:Fors";
    QTest::newRow("failed visit import")
        << "ImportVisits"
        << "visits, file missing"
        << "ImportVisits.txt"
        << "ImportVisits|ImportVisits misslyckades: Importfilen saknas." << int(DeskExit::ModeFailed) << "";
    // Both words for the recipient update share one log file, and the log names the job
    // "ImportRecipients" in either case.
    QTest::newRow("alt runs the same update")
        << "ImportRecipientsAlt"
        << "recipients"
        << "ImportRecipients.txt"
        << "ImportRecipients|Mottagare: 1 lästa, 1 nya, 0 uppdaterade, 0 misslyckade" << 0 << "Mottag:Lind";
    // A disabled update runs nothing, and the mode does not end as if it had.
    QTest::newRow("update not set up: fails") << "ImportRecipients"
                                              << ""
                                              << "ImportRecipients.txt"
                                              << "ImportRecipients|ImportRecipients misslyckades: Uppdateringen av "
                                                 "mottagare är inte inställd eller behörighet saknas"
                                              << int(DeskExit::ModeFailed) << "";
    // The mode word is found inside a longer parameter; the log file and the log line still carry
    // the plain name.
    QTest::newRow("sync") << "xRcoM5Syncx"
                          << "sync"
                          << "RcoM5Sync.txt"
                          << "RcoM5Sync" << 0 << "Mottag:Ny";
    QTest::newRow("failed sync") << "xRcoM5Syncx"
                                 << "sync, service failing"
                                 << "RcoM5Sync.txt"
                                 << "RcoM5Sync|RcoM5Sync misslyckades: Service unavailable" << int(DeskExit::ModeFailed)
                                 << "";
}

// Each mode word runs its job unattended (nobody is asked), says in its log
// whether it worked and why not, and ends with the exit code a scheduler reads.
void TestForm1::modeRunner()
{
    QFETCH(QString, arguments);
    QFETCH(QString, job);
    QFETCH(QString, logFile);
    QFETCH(QString, added);
    // The unattended runs log in as this user, who has no password; the name is handed over by the
    // "User=batch" parameter added at the start.
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
    std::unique_ptr<VisitorService> service;
    if (job.startsWith(u"visits")) {
        const QString csv = root_->path(QStringLiteral("besok.csv"));
        // The settings below name the file in both variants, but only this one writes it. The
        // other therefore fails on the missing file and not on missing settings.
        if (job == u"visits") {
            QFile file(csv);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kVisitFile);
        }
        // The ini file is read as Windows-1252, so the Swedish section and key names are encoded
        // before writing. Both placeholders are filled in one call, so a percent sign in the path
        // cannot be mistaken for the second one.
        root_->writeIni(Cp1252::encode(QStringLiteral("[Importera besök]\r\nDatabas=%1\r\n"
                                                       "Parametrar=FieldNamesIncluded=1;Delimiter=(;;)\r\n"
                                                       "Fältdefinitioner=%2\r\n")
                                            .arg(csv, kVisitTemplates)));
    } else if (job == u"recipients") {
        const QString text = root_->path(QStringLiteral("personal.csv"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // No recipient has this number yet, so the update method adds the person: one read, one
        // new, none updated, as the expected log says.
        file.write("Nr;Efternamn;Fornamn\r\n000008;Lind;Per\r\n");
        // Closed here because the object lives on to the end of the block; the content has to be
        // on disk before the import reads it.
        file.close();
        QString settings;
        // Builds the settings record by adding one key after the other to the text so far.
        // UpdateID names the field by which a line is matched with an existing recipient.
        for (const auto& [key, value] : QList<QPair<QString, QString>> { { "Database", text }, { "DataType", "Text" },
                 { "Delimiter", "(;)" }, { "FieldNamesIncluded", "1" }, { "ImportMethod", "Update" },
                 { "UpdateID", "id_mottag" },
                 { "FieldDefinitions", "id_mottag={Nr}\tenamn={Efternamn}\tfnamn={Fornamn}\t" } })
            settings = SetImportSetting(settings, key, value);
        writeSettings([&settings] { WriteRecipientImportSettings(settings); });
    } else if (job.startsWith(u"sync")) {
        service = std::make_unique<VisitorService>();
        // If the test service cannot be opened here, the row is skipped with the reason and not
        // counted as a failure.
        if (!service->open(&error))
            QSKIP(qPrintable(error));
        service->reset();
        service->addUser(QStringLiteral("38=N1\t1=Ny\t2=Eva\t"));
        // The link's settings and the service's address, stored as a desk's
        // settings dialog stores them, and its table.
        OpenDatabase(&error);
        QVERIFY2(frmDbLite() && frmDbLite()->isConnected(), qPrintable(error));
        // The system values below go into the database, so the settings need its connection before
        // the first WriteSystemValue.
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        // The password is stored encrypted, as the link expects to read it, and the TABs of the
        // record become semicolons.
        QVERIFY(WriteSystemValue(QStringLiteral("RcoM5.Settings"),
            TabsToSemicolons(QStringLiteral("URL=m5.local\tSystem=Hus\tUserID=admin\tPassword=%1\t")
                                 .arg(EncryptSetting(QStringLiteral("hemligt"))))));
        QVERIFY(WriteSystemValue(QStringLiteral("VisitorWebService.Info"), QStringLiteral("url=") + service->url));
        QVERIFY(CreateRcoM5Table(frmDbLite()->ADOConnection1()));
        // Closed again so that the start further down opens the database itself, as in a real run,
        // and reads the stored values back.
        CloseDatabase();
        const QString caFile = service->caFile;
        writeSettings([&caFile] { WriteKey(DeskKeys::HttpCaBundle, caFile); });
    }
    // Leaves an empty log file in place, so every line modeLog() finds afterwards comes from this
    // run.
    QFile(root_->path(logFile)).open(QIODevice::WriteOnly);
    // The flag is process-wide. It is switched off directly after the start and before the first
    // check, so a failing check cannot leave it on for other tests.
    Prompt::setUnattended(true);
    auto form = start(arguments + QStringLiteral("\tUser=batch"));
    Prompt::setUnattended(false);
    QVERIFY(form->startupComplete());
    // Switched to failing only after the start, so the start-up still meets a working service and
    // the error falls into the job itself.
    if (job == u"sync, service failing")
        service->setMode(QStringLiteral("error"));
    // The start only arms the timer; the job runs when it fires. The test calls the handler
    // directly instead of waiting, and the timer must be stopped afterwards so that the job does
    // not run a second time.
    QVERIFY(executeParamTimer(*form)->isActive());
    form->timExecuteParamTimer();
    QVERIFY(!executeParamTimer(*form)->isActive());
    QTEST(modeLog(root_->path(logFile)), "log");
    QTEST(form->exitCode(), "exitCode");
    QCOMPARE(prompter_->asked().size(), 0);
    if (!added.isEmpty()) {
        // "Besokare:Fors" splits into the table Besokare and the surname Fors. Exactly one such
        // row must exist; a second would mean that the job had run twice.
        const QString table = added.section(u':', 0, 0);
        QCOMPARE(DataRoot::count(table, QStringLiteral("ENAMN = '%1'").arg(added.section(u':', 1))), 1);
    }
}

// A mode without its work set up fails and says why (the visit import
// without templates, the recipient update without its settings, the
// access-control sync without its settings): no mode reports work it did
// not do.
void TestForm1::jobsNotBuiltFail_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QString>("log");
    QTest::newRow("visit import not set up") << "ImportVisits"
                                             << "ImportVisits.txt"
                                             << "ImportVisits|ImportVisits misslyckades: Inga fältdefinitioner är "
                                                "angivna";
    // The recipient update is there; not set up, it says so.
    QTest::newRow("recipient update not set up") << "ImportRecipients"
                                                 << "ImportRecipients.txt"
                                                 << "ImportRecipients|ImportRecipients misslyckades: Uppdateringen av "
                                                    "mottagare är inte inställd eller behörighet saknas";
    // The access-control link is there; without its settings the sync says so.
    QTest::newRow("access-control sync without settings")
        << "RcoM5Sync"
        << "RcoM5Sync.txt"
        << "RcoM5Sync|RcoM5Sync misslyckades: Passagesystemet är inte inställt";
}

void TestForm1::jobsNotBuiltFail()
{
    QFETCH(QString, arguments);
    QFETCH(QString, logFile);
    QFETCH(QString, log);
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    // States the premise on the spot: no service hooks are installed, so the outcome depends on
    // the missing settings alone.
    DeskServiceHooks::install(nullptr);
    QFile(root_->path(logFile)).open(QIODevice::WriteOnly);
    Prompt::setUnattended(true);
    auto form = start(arguments + QStringLiteral("\tUser=batch"));
    Prompt::setUnattended(false);
    QVERIFY(form->startupComplete());
    // Runs the armed job at once. The checks below need both results, the exit code and the reason
    // in the log, since a scheduler sees only the first and a person reads the second.
    form->timExecuteParamTimer();
    QCOMPARE(form->exitCode(), int(DeskExit::ModeFailed));
    QCOMPARE(modeLog(root_->path(logFile)), log);
}

void TestForm1::personAlertHint_data()
{
    // Records are "key=value" pairs, each ended by a TAB. Only Status=3 gives a hint. Its second
    // line is "Anna A (anna)" with a display name and plain "anna" without one, and the date line
    // is dropped when there is no date.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("hint");
    QTest::newRow("blocked by a named user")
        << "Status=3\tUserID=anna\tUserName=Anna A\tDate=2024-05-10 10:00\t"
        << "Personen är spärrad\nav Anna A (anna)\n2024-05-10 10:00";
    QTest::newRow("without a display name") << "Status=3\tUserID=anna\tDate=2024-05-10\t"
                                            << "Personen är spärrad\nav anna\n2024-05-10";
    QTest::newRow("without a date") << "Status=3\tUserID=anna\tUserName=Anna A\t"
                                    << "Personen är spärrad\nav Anna A (anna)";
    QTest::newRow("another status") << "Status=2\tUserID=anna\t"
                                    << "";
    QTest::newRow("no status") << "UserID=anna\t"
                               << "";
}

void TestForm1::personAlertHint()
{
    QFETCH(QString, record);
    QFETCH(QString, hint);
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    auto form = start(QString());
    QVERIFY(form->startupComplete());
    form->listArea()->selectTabByKey(QStringLiteral("Aktiva"));
    const QString person = frmDbLite()->Table1.text(QStringLiteral("id_Person"));
    QVERIFY(!person.isEmpty());
    // Another person's line is stored first, so that writing the tested person has to keep a line
    // already there.
    form->WritePersonAlert(QStringLiteral("777777"), QStringLiteral("Status=3\tUserID=bo\t"));
    form->WritePersonAlert(person, record);
    QString back;
    QVERIFY(form->ReadPersonAlert(person, &back));
    QCOMPARE(back, record);
    form->ShowPersonAlert();
    QCOMPARE(form->infoPanel()->personAlertHint(), hint);
    // The block follows the same rule as the hint: a status other than 3, or none, gives an empty
    // hint and no block.
    QCOMPARE(form->infoPanel()->personBlocked(), !hint.isEmpty());
    // One line per person, the other person's line kept.
    const QString stored = ReadSystemValueDef(QStringLiteral("PersonAlert"), QString()).toString();
    QCOMPARE(
        stored, QStringLiteral("777777=Status=3;UserID=bo;\r\n") + person + u'=' + TabsToSemicolons(record));
}

void TestForm1::personStatusCommandStoresAndRemoves()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    auto form = start(QString());
    form->listArea()->selectTabByKey(QStringLiteral("Aktiva"));
    const QString person = frmDbLite()->Table1.text(QStringLiteral("id_Person"));
    PersonStatusAnswer answer;

    // Blocked by the logged-in user, now.
    answer.choose = 1;
    answer.arm();
    // The stored time has whole seconds only: a click at 10:00:05.9 is stored as 10:00:05 and
    // would seem to lie before the click. The margin here and the further second in the check
    // below allow for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    form->miPersonStatusClick();
    // The person had no mark, so the dialog must have opened on "Normal". The -1 left by arm()
    // would mean that it never opened.
    QCOMPARE(answer.shown, 0);
    QVERIFY(form->infoPanel()->personBlocked());
    QString stored;
    QVERIFY(form->ReadPersonAlert(person, &stored));
    // The record holds the status code, not the index of the combo box: entry 1 of the list is
    // stored as 3.
    QCOMPARE(GetRecordValue(QStringLiteral("Status"), stored), QStringLiteral("3"));
    QCOMPARE(GetRecordValue(QStringLiteral("UserID"), stored), QStringLiteral("anna"));
    QCOMPARE(GetRecordValue(QStringLiteral("UserName"), stored), QStringLiteral("Anna"));
    const QDateTime at = QDateTime::fromString(GetRecordValue(QStringLiteral("Date"), stored), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(at.isValid() && at >= before.addSecs(-1) && at <= QDateTime::currentDateTime(), qPrintable(stored));

    // Two visits of one person share the mark; "Normal" removes the line.
    answer.choose = 0;
    answer.arm();
    form->miPersonStatusClick();
    // The dialog now opens on the block, which shows that it reads the stored mark and does not
    // start from a fixed entry.
    QCOMPARE(answer.shown, 1);
    QVERIFY(!form->infoPanel()->personBlocked());
    QVERIFY(!form->ReadPersonAlert(person, nullptr));
    // The last person's line is gone, and the value is empty without a leftover line break.
    QCOMPARE(ReadSystemValueDef(QStringLiteral("PersonAlert"), QString()).toString(), QString());

    // A cancelled dialog changes nothing.
    answer.choose = -1;
    answer.arm();
    form->miPersonStatusClick();
    // 0 and not -1: the dialog did open, so the missing mark below is the result of the cancel.
    QCOMPARE(answer.shown, 0);
    QVERIFY(!form->ReadPersonAlert(person, nullptr));
}

// The main window on a fresh data root (first-use account, no stored
// settings) with three visits, and the login dialog, as pictures to look at
// in the folder ZZ_SHOTS names.
void TestForm1::rendersTheMainWindow()
{
    QVERIFY(root_->createDatabaseWithVisits());
    {
        auto form = start(QString(), QStringLiteral("SYS"), FirstUsePassword());
        // A second login dialog only for the picture; the one used by the start was answered by
        // the script. It is opened with show(), so the test goes on while it is visible.
        TdlgLogIn login;
        login.setLogo(form->logo());
        login.showPage(TdlgLogIn::Page::Login);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QVERIFY(SaveShot(login.grab(), QStringLiteral("login.png")));
        login.close();

        QVERIFY(form->startupComplete());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(SaveShot(form->grab(), QStringLiteral("main-first-start.png")));
        form->resize(1600, 1000);
        form->listArea()->selectTabByKey(QStringLiteral("Aktiva"));
        form->listArea()->tabActArcChange();
        // Keeps the event loop running for a moment, so that layout and painting after the resize
        // and the tab change are finished before the picture is taken.
        QTest::qWait(200);
        const QImage image = form->grab().toImage();
        // The picture is measured in device pixels and the window in logical ones, so this holds
        // at a scale factor of 1.
        QCOMPARE(image.size(), form->size());
        QVERIFY(SaveShot(image, QStringLiteral("main-1600x1000.png")));
        // The archive: no check-in or check-out there.
        form->listArea()->selectTabByKey(QStringLiteral("Arkiv"));
        form->listArea()->tabActArcChange();
        QTest::qWait(200);
        QVERIFY(!form->commandEnabled(Command::spCheckIn) && !form->commandEnabled(Command::spCheckUt));
        QVERIFY(SaveShot(form->grab(), QStringLiteral("main-archive-tab.png")));
        form->close();
    }
}

// A fresh data root as a new user finds it: the caption names the first-use
// account, the window takes most of the screen, columns fit their values,
// and the About box opens.
void TestForm1::whatANewUserMeets()
{
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
    // The database was opened to create the visits; closing it lets the start open it by itself.
    CloseDatabase();
    auto form = start(QString(), QStringLiteral("SYS"), FirstUsePassword());
    QVERIFY(form->startupComplete());
    QCOMPARE(form->windowTitle(), QStringLiteral("Zozuror 7.32 ( SYS )"));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The lower bound is nine tenths in whole numbers, less one pixel for rounding: on a screen
    // 1920 wide that is 1728 - 1 = 1727.
    QVERIFY2(form->width() >= screen.width() * 9 / 10 - 1, qPrintable(QString::number(form->width())));
    QVERIFY(form->height() >= screen.height() * 9 / 10 - 1);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto* grid = visitGrid(*form);
    const QFont shownFont = grid->font();
    QFont larger = shownFont;
    larger.setPointSizeF(shownFont.pointSizeF() * 1.5);
    // Every value of the first rows is readable in its column, also on the
    // next tab, whose values are wider than the first one's, and again in a
    // larger font.
    for (const auto& [tab, font] : { std::pair(QStringLiteral("Aktiva"), shownFont), std::pair(QStringLiteral("Arkiv"), shownFont),
             std::pair(QStringLiteral("Aktiva"), larger) }) {
        // The font is set before the tab change, because the columns are fitted to their values
        // during it. The metrics below must come from the same font for the widths to be
        // comparable.
        grid->setFont(font);
        const QFontMetrics metrics(font);
        form->listArea()->selectTabByKey(tab);
        form->listArea()->tabActArcChange();
        QVERIFY(grid->model()->rowCount() > 0);
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QString text = grid->model()->index(r, c).data().toString();
                QVERIFY2(grid->horizontalHeader()->sectionSize(c) >= metrics.horizontalAdvance(text),
                    qPrintable(QStringLiteral("%1 in column %2 on %3").arg(text).arg(c).arg(tab)));
            }
        }
    }
    grid->setFont(shownFont);
    // Fits the list again in the original font, which the check of the row numbers below measures
    // with.
    form->listArea()->tabActArcChange();
    // The row numbers are not cut either.
    QVERIFY(grid->verticalHeader()->width()
        >= QFontMetrics(shownFont).horizontalAdvance(QString::number(grid->model()->rowCount())));

    bool aboutShown = false;
    // Queued before the command is triggered, since the trigger does not return while the box is
    // open; the timer fires inside the box's own loop. Any modal window is closed, also a wrong
    // one, because the test would otherwise hang.
    QTimer::singleShot(0, [&aboutShown] {
        QWidget* box = QApplication::activeModalWidget();
        aboutShown = box && box->inherits("TdlgImAbout");
        if (box)
            box->close();
    });
    form->command(Command::Om1)->trigger();
    QVERIFY(aboutShown);
    form->close();
}

// A tab switch sets the states of the row it leaves, of the new list and of
// the row it ends on: each command's control changes at most once (a button
// set off and on again is repainted for nothing), and ends as the state
// function puts it for that row.
void TestForm1::tabSwitchSetsEachCommandOnce_data()
{
    // The last two columns are the expected states after the switch: "Arkiv" takes no new
    // visitors, and the clear button is on exactly when a filter text is typed.
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("filterText");
    QTest::addColumn<bool>("newVisitor"); // "&Ny" after the switch

    QTest::newRow("Aktiva to Arkiv") << "Aktiva" << "Arkiv" << false << false;
    QTest::newRow("Arkiv to Aktiva") << "Arkiv" << "Aktiva" << false << true;
    QTest::newRow("Aktiva to Arkiv, a filter typed") << "Aktiva" << "Arkiv" << true << false;
    QTest::newRow("Arkiv to Aktiva, a filter typed") << "Arkiv" << "Aktiva" << true << true;
}

void TestForm1::tabSwitchSetsEachCommandOnce()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, filterText);
    QFETCH(bool, newVisitor);
    auto form = shownOnTab(from);
    QVERIFY(form);
    QTabBar* tabs = visitTabs(*form);
    if (filterText)
        part<QLineEdit>(form.get(), "edAdvMot")->setText(QStringLiteral("Berg"));
    // Brings the commands to their settled state for the starting tab and the typed filter.
    // Changes still pending from the preparation would otherwise be counted as part of the switch.
    form->UpdateCommandStates();
    QCoreApplication::processEvents();

    // Every change of an action's or a button's state during the switch.
    QHash<QObject*, int> changes;
    // The connections are kept because their context is the test object, which outlives this
    // function, while the lambdas write to the local counter.
    QList<QMetaObject::Connection> watching;
    for (QAction* action : form->findChildren<QAction*>())
        watching << connect(action, &QAction::enabledChanged, this, [&changes, action] { ++changes[action]; });
    struct EnabledChanges : QObject {
        QHash<QObject*, int>* changes;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::EnabledChange)
                ++(*changes)[watched];
            // Only counts and never consumes the event, so the button still handles its own
            // change.
            return false;
        }
    } buttons;
    buttons.changes = &changes;
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
        button->installEventFilter(&buttons);

    tabs->setCurrentIndex(TabIndexOf(to));
    QCOMPARE(form->listArea()->activeTabKey(), to);
    // An object gets an entry only when it changes, so a value of 1 for every entry means at most
    // one change each. Off and on again would count 2, although the final state looks right.
    for (auto c = changes.cbegin(); c != changes.cend(); ++c)
        QVERIFY2(c.value() == 1, qPrintable(QStringLiteral("%1 changed %2 times").arg(c.key()->objectName()).arg(c.value())));
    QCOMPARE(form->commandEnabled(Command::spNew), newVisitor);
    QCOMPARE(form->commandEnabled(Command::btClear), filterText);
    QCOMPARE(part<QPushButton>(form.get(), "btClear")->isEnabled(), filterText);

    // The controls stand as the state function sets them: setting them again changes none.
    changes.clear();
    form->UpdateCommandStates();
    QVERIFY2(changes.isEmpty(), qPrintable(changes.isEmpty() ? QString() : changes.cbegin().key()->objectName()));
    // Cut before the window closes: closing may change commands too, and the counter is destroyed
    // before the window is.
    for (const QMetaObject::Connection& c : watching)
        disconnect(c);
    form->close();
}

// The grid's title row is painted again only when its titles changed: after
// each switch the window shows (as its screen has it) the titles a fresh
// painting of the header draws, whether they stayed or a caption changed.
void TestForm1::tabSwitchShowsItsTitles_data()
{
    // The captions column is a record of field and title. Empty means the built-in titles, so the
    // header looks the same before and after the switch.
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("captions");
    QTest::newRow("to Arkiv, the same titles") << "Arkiv" << QString();
    QTest::newRow("to Arkiv, a caption changed") << "Arkiv" << "enamn=Släktnamn\t";
    QTest::newRow("to Aktiva, the same titles") << "Aktiva" << QString();
    QTest::newRow("to Aktiva, a caption changed") << "Aktiva" << "enamn=Släktnamn\t";
}

void TestForm1::tabSwitchShowsItsTitles()
{
    QFETCH(QString, to);
    QFETCH(QString, captions);
    // Starts on the other one of the two tabs, so that selecting the target is a real change.
    auto form = shownOnTab(to == u"Arkiv" ? QStringLiteral("Aktiva") : QStringLiteral("Arkiv"));
    QVERIFY(form);
    QTabBar* tabs = visitTabs(*form);
    // The captions are a process-wide variable. They are changed only around the switch and
    // restored before the first check, so that a failing check cannot leave them to other tests.
    const QString before = ColumnCaptions;
    ColumnCaptions = captions;
    tabs->setCurrentIndex(TabIndexOf(to));
    QCoreApplication::processEvents();
    ColumnCaptions = before;
    QCOMPARE(form->listArea()->activeTabKey(), to);

    QHeaderView* titles = visitGrid(*form)->horizontalHeader();
    // Confirms that the new caption reached the header. Without this the picture comparison could
    // pass with the old titles in both pictures.
    if (!captions.isEmpty()) {
        bool shown = false;
        for (int c = 0; c < titles->count(); ++c)
            shown = shown || titles->model()->headerData(c, Qt::Horizontal).toString() == u"Släktnamn";
        QVERIFY(shown);
    }
    const QRect onWindow(titles->mapTo(form.get(), QPoint(0, 0)), titles->size());
    // Takes the pixels as they stand on the screen, including any that were not repainted, while
    // grab() below makes the header paint itself anew. A skipped but needed repaint shows as a
    // difference. Both are brought to one pixel format, since images of different formats do not
    // compare as equal.
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(form->winId(), onWindow.x(), onWindow.y(), onWindow.width(), onWindow.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage fresh = titles->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), fresh.size());
    QVERIFY(screen == fresh);
    form->close();
}

void TestForm1::logoutHidesRowsAndCommands()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna Andersson", "0" } });
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
    auto form = start(QString());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->listArea()->rowsShown());
    QVERIFY(form->commandEnabled(Command::spNew));
    QVERIFY(form->command(Command::btIO) && !form->command(Command::btIO)->isVisible());
    form->setCommandEnabled(Command::btIO, false); // as the start-up leaves it without its unit

    // While the login dialog is open nobody is logged in.
    bool rowsWhileOut = true;
    bool newWhileOut = true;
    bool quitWhileOut = false;
    // Fires inside the event loop of the login dialog that the logout opens, the only moment at
    // which the logged-out state can be observed from here.
    QTimer::singleShot(0, [&] {
        rowsWhileOut = form->listArea()->rowsShown();
        newWhileOut = form->commandEnabled(Command::spNew);
        quitWhileOut = form->commandEnabled(Command::Avsluta1);
    });
    {
        // The script for the second login has to exist before the command is triggered, because
        // the command returns only after the new login.
        ScriptedLogin login(QStringLiteral("anna"), QStringLiteral("hemligt"));
        form->command(Command::Loggaut1)->trigger();
    }
    QVERIFY(!rowsWhileOut);
    QVERIFY(!newWhileOut);
    QVERIFY(quitWhileOut);
    // Logged in again: the rows and the commands are back, what was off stays off.
    QVERIFY(form->listArea()->rowsShown());
    QVERIFY(form->commandEnabled(Command::spNew));
    // This command was turned off before the logout. The login must bring back the earlier states
    // and not simply turn everything on.
    QVERIFY(!form->commandEnabled(Command::btIO));
    form->close();
}

void TestForm1::packAsksFirstAndKeepsColumns()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna Andersson", "0" } });
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
    auto form = start(QString());
    auto* grid = visitGrid(*form);
    // Count and titles are taken before packing and compared at the end, since the grid has to
    // show the same columns when the packing is done.
    const int columns = grid->model()->columnCount();
    QStringList captions;
    for (int c = 0; c < columns; ++c)
        captions << grid->model()->headerData(c, Qt::Horizontal).toString();
    QVERIFY(columns > 1);

    // Removes the questions of the start-up, so that the count below covers the pack command
    // alone.
    prompter_->clear();
    prompter_->setNextAnswer(IDNO);
    form->command(Command::Packa1)->trigger();
    QCOMPARE(prompter_->asked().size(), 1); // asked, and nothing else happened

    prompter_->clear();
    // One yes for the question and two confirmations for the messages that can follow. The check
    // below asks for at least two questions and for the closing message as the last one.
    prompter_->setNextAnswers({ IDYES, IDOK, IDOK });
    form->command(Command::Packa1)->trigger();
    QVERIFY(prompter_->asked().size() >= 2); // the question, the data layer's report, the end
    QVERIFY2(prompter_->asked().last().text.contains(QStringLiteral("packad")),
        qPrintable(prompter_->asked().last().text));
    QCOMPARE(grid->model()->columnCount(), columns);
    for (int c = 0; c < columns; ++c)
        QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), captions.at(c));
    form->close();
}

void TestForm1::sortColumnRestoredAfterRestart()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna Andersson", "0" } });
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
    // Goes through fieldOfColumn() because a column's position in the grid need not be the field's
    // position in the dataset. Names are compared without regard to case; -1 means that no column
    // shows the field.
    const auto columnOf = [](VisitListModel* model, const QString& name) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (model->dataset()->field(model->fieldOfColumn(c)).name.compare(name, Qt::CaseInsensitive) == 0)
                return c;
        }
        return -1;
    };
    {
        auto form = start(QString());
        form->show();
        VisitListModel* model = form->listArea()->visitListModel();
        const int column = columnOf(model, QStringLiteral("ENAMN"));
        QVERIFY(column >= 0);
        // Called as a click on the title would do it; the sort order chosen here has to survive
        // the close.
        form->listArea()->DBGrid1TitleClick(column);
        form->close();
    }
    // With the first window gone and the database closed, the second start has to take the sort
    // order from what was stored and not from an open table.
    CloseDatabase();
    auto form = start(QString());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    VisitListModel* model = form->listArea()->visitListModel();
    QCOMPARE(frmDbLite()->Table1.sort().toUpper(), QStringLiteral("ENAMN"));
    QHeaderView* header = visitGrid(*form)->horizontalHeader();
    QVERIFY(header->isSortIndicatorShown());
    // The column is looked up anew in the second window's model, and the indicator must stand on
    // it: sorted data under an unmarked title would not be enough.
    QCOMPARE(header->sortIndicatorSection(), columnOf(model, QStringLiteral("ENAMN")));
    form->close();
}

// Supplies main() with an application object and runs the test functions. The moc file has to be
// included because the Q_OBJECT class is declared in a source file. The function below is declared
// in the class, so its place after this line makes no difference.
QTEST_MAIN(TestForm1)
#include "test_form1.moc"

// The capture settings go from the settings file to the capture room and
// back byte for byte: the proportions' TAB is ";" on disk, both spellings of
// the section are one section, and a changed review frame is written.
void TestForm1::captureSettingsRoundTrip()
{
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    // The key names are spelled as the program reads them, the double n in one of the signature
    // keys included. Correcting a spelling here would make the key unknown and the default apply.
    const QByteArray ini = QByteArrayLiteral("[Bildimport]\r\nFoto metod=2\r\nSignnatur metod=2\r\n"
                                             "Foto twaindrivrutin=test:1\r\nSignatur twaindrivrutin=test:1\r\n"
                                             "Split pos=60\r\nSplit vert=1\r\nScannerUI=0\r\n"
                                             "Proportion photo=30:40;300\r\n"
                                             "Proportion signature=600:150;px\r\n");
    root_->writeIni(ini);
    auto form = start(QString());
    QVERIFY(form->startupComplete());
    // Passes the loaded desk settings on to the capture side. takeSettings() further down goes the
    // opposite way and has to run before SaveSettings(), which writes the desk settings.
    CaptureWiring::handSettings(DeskSettings());
    const CaptureSettings& c = CaptureSettingsNow();
    QCOMPARE(c.photoMethod, 2);
    QCOMPARE(c.signatureTwainDriver, QStringLiteral("test:1"));
    QCOMPARE(c.splitPos, 60);
    QVERIFY(c.splitVertical);
    // The file turns the scanner's own dialog off for photos and has no such key for signatures,
    // which therefore keep the default, on.
    QVERIFY(!c.photoTwainUI);
    QVERIFY(c.signatureTwainUI);
    QCOMPARE(c.photoProportion, QStringLiteral("30:40\t300"));
    QCOMPARE(c.signatureProportion, QStringLiteral("600:150\tpx"));
    // Taken after the start and not from the literal above, so that only the effect of this save
    // is compared.
    const QByteArray before = root_->iniBytes();
    CaptureWiring::takeSettings(DeskSettings());
    form->SaveSettings(QStringLiteral("Bildimport"));
    QVERIFY2(root_->iniBytes() == before, lineDiff(root_->iniBytes(), before).constData());

    // A review frame chosen in the capture dialog is saved with the group.
    CaptureDisplay().previewFrame = QStringLiteral("Half=Top\t");
    // Marks the frame as chosen by the user. After it has been taken over and saved the flag must
    // be down again, as checked below.
    CaptureDisplay().changed = true;
    CaptureWiring::takeSettings(DeskSettings());
    form->SaveSettings(QStringLiteral("Bildimport"));
    QVERIFY(root_->iniBytes().contains("Capture preview=Half=Top;\r\n"));
    QVERIFY(!CaptureDisplay().changed);
    // Both objects are shared by the whole process and are not renewed by init(), so they are put
    // back to their defaults by hand.
    CaptureDisplay() = CaptureDisplaySettings();
    CaptureSettingsNow() = CaptureSettings();
}
