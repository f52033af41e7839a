// The main window's timers on a started desk: the idle countdown counts while
// the window is active, stands still behind a dialog, restarts on input,
// fetches only when another workstation changed a visit, and outlives a lost
// database; and the anonymisation switch of the automatic jobs.
#include <QDialog>
#include <QLabel>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "data/autojobs.h"
#include "data/datahooks.h"
#include "data/dbguards.h"
#include "data/dbsettings.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "dataroot.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "windowtesting.h"
#include "foundation/codec.h"
#include "foundation/prompt.h"

using namespace DeskTest;

namespace {

// The reconnect dialog: counts its showings and, while it is up, lets the
// test run what the timers would run meanwhile.
class CountingReconnect : public MaintenanceServices {
public:
    // Runs whileShown before the reconnect attempt, so the test's callback still meets the closed
    // database. The result is that of reconnect, called without a list to fill; an empty reconnect
    // function gives false.
    bool showDbConnectionLost(const std::function<bool(QStringList*)>& reconnect, int) override
    {
        // Counted before the callback runs, so a second report raised from inside the first one
        // would show up in the count as well.
        ++shown;
        if (whileShown)
            whileShown();
        return reconnect && reconnect(nullptr);
    }
    int shown = 0;
    std::function<void()> whileShown;
};

} // namespace

// Each test gets its own data root and prompter from init(), starts a desk with start() and then
// plays the seconds by hand with tick(). What a countdown did is read back from the log through
// idleLog().
class TestTimersWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void countsDownAndFetchesOnlyAfterOthersChange();
    void standsStillBehindADialogAndRestartsOnInput();
    void offLeavesInputAndTimerAlone();
    void lostDatabaseReportedOnceAndCountdownGoesOn();
    void anonymizeSwitch_data();
    void anonymizeSwitch();

private:
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    // Holds a raw pointer to prompter_, so it has to be made after the prompter and released
    // before it.
    std::unique_ptr<Prompt::Scope> prompterScope_;
    std::unique_ptr<TForm1> start(int idleSeconds);
    QStringList idleLog() const;
    void tick(TForm1* form, int times);
};

void TestTimersWindow::init()
{
    root_ = std::make_unique<DataRoot>();
    prompter_ = std::make_unique<ScriptedPrompter>();
    prompterScope_ = std::make_unique<Prompt::Scope>(prompter_.get());
}

// Takes things down in the reverse order of init(): the scope goes before the prompter it points
// to, and the data root last.
void TestTimersWindow::cleanup()
{
    DeskServiceHooks::install(nullptr);
    prompterScope_.reset();
    prompter_.reset();
    root_.reset();
}

// Starts a desk whose idle countdown lasts idleSeconds; 0 leaves the countdown off. Users,
// database, ini file and log have to be in place before FormCreate() runs. A database that cannot
// be created only gives a warning here, and the start goes on.
std::unique_ptr<TForm1> TestTimersWindow::start(int idleSeconds)
{
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" } });
    QString error;
    if (!root_->createDatabaseWithVisits(&error))
        qWarning() << error;
    // The section name holds a non-ASCII letter, so the text is encoded as code page 1252 instead
    // of being written as UTF-8.
    root_->writeIni(Cp1252::encode(QStringLiteral("[Inställningar]\r\nUpdatera databas=%1\r\n").arg(idleSeconds)));
    QFile log(root_->path(QStringLiteral("log.txt"))); // switches the opt-in log on
    log.open(QIODevice::WriteOnly);
    log.close();
    // Name and password match the user written above. The object lives until start() returns and
    // so covers FormCreate().
    ScriptedLogin login(QStringLiteral("anna"), QStringLiteral("hemligt"));
    auto form = std::make_unique<TForm1>();
    form->setArgumentText(QString());
    form->FormCreate();
    form->show();
    // The countdown counts only while the window is active, so it is made active explicitly.
    QApplication::setActiveWindow(form.get());
    // The test gives the seconds itself.
    idleTimer(*form)->setInterval(60 * 60 * 1000);
    if (idleTimer(*form)->isActive())
        idleTimer(*form)->start();
    return form;
}

// Gives the log's idle timer entries in order, each cut from "timIdleTimer" on, so whatever stands
// before that on the line does not matter. trimmed() removes a carriage return at the end. A log
// that cannot be opened gives an empty list.
QStringList TestTimersWindow::idleLog() const
{
    QFile f(root_->path(QStringLiteral("log.txt")));
    QStringList lines;
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (const qsizetype at = line.indexOf("timIdleTimer"); at >= 0)
                lines << QString::fromLatin1(line.mid(at).trimmed());
    return lines;
}

// Calls the timer's slot directly; one call stands for one second of the countdown.
void TestTimersWindow::tick(TForm1* form, int times)
{
    for (int i = 0; i < times; ++i)
        form->timIdleTimer();
}

// Plays three countdowns of three seconds. Number 3 appears in the log only when a fetch is made,
// so 1, 2, 4 means the countdown ended without one.
void TestTimersWindow::countsDownAndFetchesOnlyAfterOthersChange()
{
    auto form = start(3);
    QVERIFY(form->startupComplete());
    QVERIFY(idleTimer(*form)->isActive());
    QLabel* label = idleCountdownLabel(*form);

    tick(form.get(), 1);
    QCOMPARE(label->text(), QStringLiteral("2"));
    QVERIFY(label->isVisible());
    tick(form.get(), 1);
    QCOMPARE(label->text(), QStringLiteral("1"));
    // Seconds that merely count down log nothing; the entries come from the tick that ends the
    // countdown.
    QVERIFY(idleLog().isEmpty());

    // Nobody changed anything and nothing was due: no fetch.
    tick(form.get(), 1);
    QVERIFY(!label->isVisible());
    QCOMPARE(idleLog(), QStringList({ "timIdleTimer 1", "timIdleTimer 2", "timIdleTimer 4" }));
    QVERIFY(idleTimer(*form)->isActive());
    // Tag holds the seconds counted so far, and a finished countdown sets it back to 0.
    QCOMPARE(idleTimer(*form)->property("Tag").toInt(), 0);

    // Another workstation renames a visitor: the next countdown lists it.
    QSqlQuery q(frmDbLite()->ADOConnection1());
    QVERIFY(q.prepare(QStringLiteral("UPDATE Besokare SET ENAMN = ?, Changed = ? WHERE ID = '000003'")));
    q.addBindValue(QStringLiteral("Cederholm"));
    // An hour ahead, so that the change is later than the times of the rows and of the start,
    // however fast the test runs.
    q.addBindValue(QDateTime::currentDateTime().addSecs(3600));
    QVERIFY(q.exec());
    tick(form.get(), 3);
    // The first countdown left three entries, so this one begins at index 3.
    QCOMPARE(idleLog().mid(3), QStringList({ "timIdleTimer 1", "timIdleTimer 2", "timIdleTimer 3", "timIdleTimer 4" }));
    bool listed = false;
    // Looks through the rows of Table1 instead of asking the database anew, since the point is
    // that the desk's own list has the new name.
    Dataset& list = frmDbLite()->Table1;
    for (list.first(); !list.eof(); list.next())
        listed = listed || list.text(QStringLiteral("ENAMN")) == QStringLiteral("Cederholm");
    QVERIFY(listed);

    // The change was seen once: the next countdown fetches nothing.
    tick(form.get(), 3);
    // Three entries and then four have been logged, so the third countdown begins at index 7.
    QCOMPARE(idleLog().mid(7), QStringList({ "timIdleTimer 1", "timIdleTimer 2", "timIdleTimer 4" }));
    form->close();
}

// With 30 seconds, two ticks show 28. Five ticks behind the dialog leave Tag at 2 and hide the
// label, and the next tick in the active window goes on to 27 instead of starting over.
void TestTimersWindow::standsStillBehindADialogAndRestartsOnInput()
{
    auto form = start(30);
    tick(form.get(), 2);
    QCOMPARE(idleCountdownLabel(*form)->text(), QStringLiteral("28"));

    QDialog dialog(form.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    tick(form.get(), 5);
    QVERIFY(!idleCountdownLabel(*form)->isVisible());
    QCOMPARE(idleTimer(*form)->property("Tag").toInt(), 2);
    dialog.close();
    QApplication::setActiveWindow(form.get());

    tick(form.get(), 1);
    QCOMPARE(idleCountdownLabel(*form)->text(), QStringLiteral("27"));
    // A key press anywhere starts the count again from the top.
    QTest::keyClick(form.get(), Qt::Key_Shift);
    QCOMPARE(idleTimer(*form)->property("Tag").toInt(), 0);
    QVERIFY(!idleCountdownLabel(*form)->isVisible());
    QVERIFY(idleTimer(*form)->isActive());
    tick(form.get(), 1);
    // The count began again at 0, so one tick gives 30 - 1 = 29 and not 26.
    QCOMPARE(idleCountdownLabel(*form)->text(), QStringLiteral("29"));
    form->close();
}

// With 0 seconds neither a key press nor a direct call of the slot may set the countdown going:
// the timer stays stopped, the label hidden and the log empty.
void TestTimersWindow::offLeavesInputAndTimerAlone()
{
    auto form = start(0);
    QVERIFY(form->startupComplete());
    QVERIFY(!idleTimer(*form)->isActive());
    QTest::keyClick(form.get(), Qt::Key_Shift);
    QVERIFY(!idleTimer(*form)->isActive());
    tick(form.get(), 5);
    QVERIFY(!idleCountdownLabel(*form)->isVisible());
    QVERIFY(idleLog().isEmpty());
    form->close();
}

// The database is closed before a countdown of two seconds, so its second tick finds the loss. The
// report must come once, reconnect the database and leave both timers running.
void TestTimersWindow::lostDatabaseReportedOnceAndCountdownGoesOn()
{
    auto form = start(2);
    CountingReconnect reconnect;
    MaintenanceServices* previous = DataHooks::installMaintenance(&reconnect);
    // While the report is up the other timers keep firing: none reports again.
    reconnect.whileShown = [&] {
        // One second short of the limit of 2, so the nested call below is a tick that would end
        // the countdown, not one that merely counts.
        idleTimer(*form)->setProperty("Tag", 1);
        form->timIdleTimer();
        form->timHourTimer();
        // Expired again so that the check below cannot rest on an earlier probe; the database is
        // still closed at this point.
        ExpireDbProbe();
        QVERIFY(!EnsureDbAlive());
    };
    frmDbLite()->ADOConnection1().close();
    ExpireDbProbe();
    tick(form.get(), 2);
    // Put back before the checks, because a failing check returns from the function at once and
    // the hook would then point to a local object that is gone.
    DataHooks::installMaintenance(previous);

    QCOMPARE(reconnect.shown, 1);
    QVERIFY(frmDbLite()->ADOConnection1().isOpen());
    QVERIFY(idleTimer(*form)->isActive());
    QVERIFY(hourTimer(*form)->isActive());
    QVERIFY(form->isVisible());

    // After the reconnect the countdown runs its jobs again.
    ExpireDbProbe();
    // Entries logged up to here, including any from the lost connection, are left out of the
    // comparison.
    const int before = idleLog().size();
    tick(form.get(), 2);
    QCOMPARE(idleLog().mid(before), QStringList({ "timIdleTimer 1", "timIdleTimer 2", "timIdleTimer 4" }));
    form->close();
}

// Each row gives the state before the click, the answer to the question and what the menu item,
// the stored setting and the archive must show afterwards. An empty "stored" means that no value
// was written.
void TestTimersWindow::anonymizeSwitch_data()
{
    QTest::addColumn<bool>("wasOn");
    QTest::addColumn<int>("answer"); // 0: no question expected
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("archivedName");

    QTest::newRow("switched on, Yes: stored and the archive anonymised") << false << int(IDYES) << true << "True" << "Anonymiserad";
    QTest::newRow("switched on, No: unchecked, nothing stored") << false << int(IDNO) << false << "" << "Dahl";
    QTest::newRow("switched off: no question, false stored") << true << 0 << false << "False" << "Dahl";
}

void TestTimersWindow::anonymizeSwitch()
{
    QFETCH(bool, wasOn);
    QFETCH(int, answer);
    auto form = start(0);
    QAction* item = form->command(Command::miAnonymizeArchive);
    QVERIFY(item && item->isCheckable());
    // setChecked() does not emit triggered(), so the item's command does not run here and the
    // setting has to be switched on separately.
    if (wasOn) {
        item->setChecked(true);
        AutoJobSettings jobs = AutoJobs();
        jobs.anonymizeArchive = true;
        SetAutoJobs(jobs);
    }
    // Drops whatever was asked during the start, so that only questions from the click are
    // counted.
    prompter_->clear();
    if (answer)
        prompter_->setNextAnswer(answer);
    // trigger() flips a checkable item before its command runs, so after the answer No the command
    // has to take the check mark away again.
    item->trigger();
    QCOMPARE(prompter_->asked().size(), answer ? 1 : 0);
    if (answer)
        QVERIFY2(prompter_->asked().first().text.contains(QLatin1String("1 poster kommer att anonymiseras.")),
                 qPrintable(prompter_->asked().first().text));
    QTEST(item->isChecked(), "checked");
    // Compared with the same column as the menu item: the two must agree after either answer.
    QTEST(AutoJobs().anonymizeArchive, "checked");
    QTEST(ReadSystemValue(QStringLiteral("AnonymizeArchive")).toString(), "stored");
    QSqlQuery q(frmDbLite()->ADOConnection1());
    // Read from the archive table itself, which shows that Yes anonymises at once and that the
    // other two rows leave the name alone.
    QVERIFY(q.exec(QStringLiteral("SELECT ENAMN FROM BesArc WHERE ID = '000004'")) && q.next());
    QTEST(q.value(0).toString(), "archivedName");
    form->close();
}

QTEST_MAIN(TestTimersWindow)
#include "test_timerswindow.moc"
