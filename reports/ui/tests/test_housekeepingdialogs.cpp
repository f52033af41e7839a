// The housekeeping dialogs: the connection-lost dialogs (the first attempt
// by themselves, retries, one dialog at a time, the network wait), the
// automatic-job settings (counted with the edited values, only real times),
// the log viewer over a database, the register-cleaning wizard, the alarm
// settings' placeholders and the resource gauges. With ZZ_SHOTS set the
// dialogs are also saved there as pictures.
#include "reports/ui/autojobdialogs.h"
#include "reports/ui/connectionlost.h"
#include "reports/ui/logviewer.h"
#include "reports/ui/registercleaningwizard.h"
#include "reports/ui/resourcegauges.h"
#include "notify/alarmlist.h"
#include "notify/ui/alarmsettingsdialog.h"

#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "data/autojobs.h"
#include "data/dbguards.h"
#include "data/dbsettings.h"
#include "data/gridcolumns.h"
#include "foundation/paths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgSysresourcesDisp)

ZZ_DIALOG_TESTING(TdlgDbConnectionLost)

ZZ_DIALOG_TESTING(TdlgRegisterCleaning)

ZZ_DIALOG_TESTING(TdlgAlarmSettings)
ZZ_DIALOG_TESTING(TdlgLog)
ZZ_DIALOG_TESTING(TdlgAutoCheckout)
ZZ_DIALOG_TESTING(TdlgAutoArchive)
ZZ_DIALOG_TESTING(TdlgNetworkConnectionLost)

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

// Does nothing unless ZZ_SHOTS names a folder. Otherwise it shows the widget and leaves it
// visible; the short wait lets pending layout and paint events run before the picture is taken.
void shot(QWidget* w, const char* name)
{
    const QString dir = qEnvironmentVariable("ZZ_SHOTS");
    if (dir.isEmpty())
        return;
    w->show();
    QTest::qWait(30);
    w->grab().save(QDir(dir).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

// The open connection-lost dialogs.
int openDbDialogs()
{
    int n = 0;
    // Visibility is part of the test because a closed dialog can remain among the top-level
    // widgets. The count shows whether a second loss opened a second window.
    for (QWidget* w : QApplication::topLevelWidgets())
        n += (qobject_cast<QDialog*>(w) && w->objectName() == u"dlgDbConnectionLost" && w->isVisible()) ? 1 : 0;
    return n;
}

TdlgDbConnectionLost* openDbDialog()
{
    // The cast relies on the object name alone. Callers must handle nullptr, as a timer may fire
    // when no dialog is open.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"dlgDbConnectionLost" && w->isVisible())
            return static_cast<TdlgDbConnectionLost*>(w);
    }
    return nullptr;
}

// Builds a timestamp relative to today, so the tests don't age: day(-1, "22:00") is yesterday's
// ISO date, a space and 22:00.
QString day(int offset, const char* time)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
}

} // namespace

class TestHousekeepingDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    ScriptedPrompter prompter_;
    // Must stay below prompter_: members are destroyed in reverse order, and the scope refers to
    // the prompter.
    std::unique_ptr<Prompt::Scope> prompt_;

    // Returns false instead of using QVERIFY, which would leave only this helper; the caller's
    // QVERIFY(open(t)) stops the whole test. The settings connection is moved too, so settings are
    // read from the same database as the module's data.
    bool open(const DbHarness::TestDatabase& t)
    {
        QString why;
        if (!openModuleOn(t, &why)) {
            qWarning() << why;
            return false;
        }
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        return true;
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(root_.path());
        InstallConnectionLostDialogs();
    }

    // A reconnect that works at once closes the dialog a second after it
    // shows, with no button pressed and, for 0 seconds, no progress bar.
    void firstAttemptByItself()
    {
        int calls = 0;
        // Starts as true so that the test also fails if the timer finds no dialog.
        bool barShown = true;
        // At 300 ms the dialog is up but its first attempt, a second in, hasn't been made yet.
        QTimer::singleShot(300, [&] {
            if (TdlgDbConnectionLost* d = openDbDialog())
                barShown = UiOf(d).pb->isVisible();
        });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(ShowDbConnectionLost([&] { return ++calls > 0; }, 0));
        QCOMPARE(calls, 1);
        // The lower bound is a little under a second, since Qt's default timers may fire slightly
        // early. It proves that the dialog was shown before the attempt.
        QVERIFY(clock.elapsed() >= 900);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(!barShown);
        QVERIFY(!DbConnectionLostShown());
    }

    // A failing attempt leaves page 1 with both buttons; a second lost
    // connection meanwhile opens no second dialog; "Försök igen" retries
    // with the bar moving while the attempt blocks; "Avsluta" gives up.
    void retryAndGiveUp()
    {
        bool serverBack = false;
        int calls = 0;
        int pageAfterFailure = -1, dialogsDuringSecondLoss = -1, barDuringAttempt = 0;
        bool buttonsAfterFailure = false;
        // Fires after the automatic attempt at one second has failed. Everything up to the click
        // runs inside the dialog's own event loop while ShowDbConnectionLost is still waiting.
        QTimer::singleShot(1600, [&] {
            TdlgDbConnectionLost* d = openDbDialog();
            QVERIFY(d);
            pageAfterFailure = UiOf(d).nbState->currentIndex();
            buttonsAfterFailure = UiOf(d).btRetry->isEnabled() && UiOf(d).btExit->isEnabled();
            shot(d, "db-connection-lost");
            // Feeds in another connection error while the dialog is open; the count taken right
            // after must still be 1.
            ApplicationEvents1Exception({ QStringLiteral("EOleException"), QStringLiteral("Connection failure"), true, kE_FAIL });
            dialogsDuringSecondLoss = openDbDialogs();
            // Set before the click, because the retry reads it to decide whether the connection is
            // back.
            serverBack = true;
            UiOf(d).btRetry->click();
        });
        const bool ok = ShowDbConnectionLost(
            [&] {
                ++calls;
                if (serverBack) {
                    // The attempt blocks; the worker keeps the bar moving.
                    QElapsedTimer wait;
                    // Only the retry gets here, as serverBack was false the first time. Handling
                    // events for 800 ms imitates a slow attempt that still lets the bar's updates
                    // through, and the bar is read at the end of it.
                    wait.start();
                    while (wait.elapsed() < 800)
                        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                    if (TdlgDbConnectionLost* d = openDbDialog())
                        barDuringAttempt = UiOf(d).pb->value();
                }
                return serverBack;
            },
            5);
        QVERIFY(ok);
        // One automatic attempt and one from the button: a failure isn't followed by further
        // attempts unless the user asks.
        QCOMPARE(calls, 2);
        QCOMPARE(pageAfterFailure, 1);
        QVERIFY(buttonsAfterFailure);
        QCOMPARE(dialogsDuringSecondLoss, 1);
        QVERIFY2(barDuringAttempt > 0, qPrintable(QString::number(barDuringAttempt)));

        // The attempt can never succeed here, so this click is the only way out and must make the
        // call return false.
        QTimer::singleShot(1500, [] {
            if (TdlgDbConnectionLost* d = openDbDialog())
                UiOf(d).btExit->click();
        });
        QVERIFY(!ShowDbConnectionLost([] { return false; }, 0));
        QVERIFY(!DbConnectionLostShown());
    }

    // The network dialog counts the seconds and closes within a second of
    // the program file coming back.
    void networkComesBack()
    {
        // The file isn't created yet, and that is what makes the program count as unreachable.
        const QString file = root_.filePath(QStringLiteral("program"));
        SetProgramFileForReachability(file);
        QVERIFY(!ProgramFileReachable());
        QString textAfterTwo;
        QElapsedTimer clock;
        // Halfway between the second and the third tick, so the text should say 2 seconds. The
        // text is read before the file is created, because the dialog closes soon after that.
        QTimer::singleShot(2500, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QDialog*>(w); d && d->objectName() == u"dlgNetworkConnectionLost") {
                    textAfterTwo = UiOf(static_cast<TdlgNetworkConnectionLost*>(d)).laWaitText->text();
                    shot(d, "network-connection-lost");
                }
            }
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            // Started when the file appears, so the limit of 1500 ms below covers one check a
            // second plus some slack, not the whole wait.
            clock.start();
        });
        QVERIFY(ShowNetworkConnectionLost());
        QVERIFY(clock.elapsed() <= 1500);
        QCOMPARE(textAfterTwo, QStringLiteral("Väntar på att anslutningen ska återupprättas 2 sekunder..."));
        // Clears the path so that later tests don't depend on a file in this test's folder.
        SetProgramFileForReachability(QString());
    }

    void clockTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("hh:mm") << "23:59" << "23:59";
        // A one-digit hour is valid and comes back padded to two digits.
        QTest::newRow("h:mm") << "7:05" << "07:05";
        QTest::newRow("midnight") << "00:00" << "00:00";
        QTest::newRow("hour 24") << "24:00" << "";
        QTest::newRow("minute 60") << "12:60" << "";
        // Blanks left by the input mask make the time invalid; like every refused text it gives an
        // empty result.
        QTest::newRow("mask left blanks") << "1_:3_" << "";
        QTest::newRow("empty") << ":" << "";
    }
    void clockTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, normalised);
        QCOMPARE(NormalisedClockTime(text), normalised);
    }

    // The question counts with the time in the box; No keeps the dialog and
    // the settings; a time that is no time is refused.
    void autoCheckoutCountsEditedTime_data() { DbHarness::addEngineRows(); }
    void autoCheckoutCountsEditedTime()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        // With 23:59 both visits are counted. With 21:00 yesterday's visit from 22:00 falls
        // outside, which leaves the 1 that the last question shows.
        QVERIFY(insertVisit(t.db(), "Besokare", visit("000001", "000001", "2", QString(), day(-2, "10:00"))) > 0);
        QVERIFY(insertVisit(t.db(), "Besokare", visit("000002", "000002", "2", QString(), day(-1, "22:00"))) > 0);
        AutoJobSettings s = AutoJobs();
        s.autoCheckout = false;
        // Differs from the time typed below, so the count reveals which of the two the question
        // used, and No can be seen to leave the stored one alone.
        s.autoCheckoutTime = QStringLiteral("21:00");
        SetAutoJobs(s);

        TdlgAutoCheckout dialog;
        UiOf(dialog).ckAutoCheckout->setChecked(true);
        UiOf(dialog).edAutoCheckout->setText(QStringLiteral("23:59"));
        shot(&dialog, "auto-checkout");
        prompter_.clear();
        prompter_.setNextAnswer(IDNO);
        dialog.btOKClick();
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY2(prompter_.asked().first().text.contains(QStringLiteral("2 poster kommer att checkas ut")),
            qPrintable(prompter_.asked().first().text));
        // Still 0, so No didn't accept the dialog.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(AutoJobs().autoCheckoutTime, QStringLiteral("21:00"));

        // An hour above 23 is stopped before any counting: the single message is the one about
        // valid times.
        UiOf(dialog).edAutoCheckout->setText(QStringLiteral("25:30"));
        prompter_.clear();
        dialog.btOKClick();
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY(prompter_.asked().first().text.contains(QStringLiteral("00:00 och 23:59")));
        QCOMPARE(dialog.result(), 0);

        UiOf(dialog).edAutoCheckout->setText(QStringLiteral("21:00"));
        prompter_.clear();
        prompter_.setNextAnswer(IDYES);
        dialog.btOKClick();
        QVERIFY(prompter_.asked().first().text.contains(QStringLiteral("1 poster kommer att checkas ut")));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(count(t.db(), "SELECT COUNT(*) FROM Besokare WHERE STATUS = '2'"), 2); // counted only
    }

    // Unticked asks nothing; the days go from 0 to 30000.
    void autoArchiveOff()
    {
        TdlgAutoArchive dialog;
        QCOMPARE(UiOf(dialog).udAutoArchive->minimum(), 0);
        QCOMPARE(UiOf(dialog).udAutoArchive->maximum(), 30000);
        // With the job switched off there is nothing to count, so OK accepts without a question.
        UiOf(dialog).ckAutoArchive->setChecked(false);
        prompter_.clear();
        dialog.btOKClick();
        QVERIFY(prompter_.asked().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        shot(&dialog, "auto-archive");
    }

    // The log viewer: newest first, the maximum, a row's visit and recipient.
    void logViewer_data() { DbHarness::addEngineRows(); }
    void logViewer()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        const QSqlDatabase db = t.db();
        // PassVer gets a value so that the recipient page has something it must leave out.
        QVERIFY(run(db, "INSERT INTO Mottag (ID_MOTTAG, ENAMN, FNAMN, PassVer) VALUES ('m1', 'Ek', 'Örjan', 'hemligt')"));
        QVariantMap v = visit("000042", "000007", "2", QString(), day(0, "08:10"));
        v.insert("ID_MOTTAG", "m1");
        const qint64 idVisit = insertVisit(db, "Besokare", v);
        // Removes whatever is already in the log, as the counts below are exact.
        QVERIFY(run(db, "DELETE FROM Log"));
        // Odd numbers get event 21 and even ones 22, 75 of each. The minutes repeat every 60 rows,
        // so row 149 is stamped 07:29 and row 59 07:59; newest first therefore means last
        // inserted, not latest time. Only row 149 is linked to a visit and a recipient.
        for (int i = 0; i < 150; ++i)
            QVERIFY(run(db, QStringLiteral("INSERT INTO Log (Event, Description, %1, id_visit, id, id_mottag) VALUES (?, ?, ?, ?, ?, ?)")
                                .arg(Dialect::of(db).quoteIdentifier("Date")),
                { i % 2 ? 21 : 22, QStringLiteral("Händelse %1").arg(i), day(0, "07:00").left(10) + QStringLiteral(" 07:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                    i == 149 ? QVariant(idVisit) : QVariant(), i == 149 ? "000042" : "", i == 149 ? "m1" : "" }));
        TdlgLog dialog(ViewerKind::Log);
        dialog.fieldWidths = ViewerDefaultWidths(ViewerKind::Log);
        // The duplicate 22 is merged and the types are sorted: the three entries are one for all
        // types, then 21 and 22.
        UiOf(dialog).cbType->addItems(ViewerTypeItems(ViewerKind::Log, { "22", "21", "22" }));
        QCOMPARE(UiOf(dialog).cbType->count(), 3);
        QCOMPARE(UiOf(dialog).cbType->itemText(1), QStringLiteral("21 - CheckIn Visit"));
        dialog.RefreshLogQuery();
        QVERIFY2(dialog.lastError().isEmpty(), qPrintable(dialog.lastError()));
        QCOMPARE(UiOf(dialog).laStat->text(), QStringLiteral("150 records"));
        QCOMPARE(dialog.query.text(QStringLiteral("Description")), QStringLiteral("Händelse 149"));
        // One tab for the visit and one for the recipient, both linked from row 149, which is
        // current after the refresh.
        QCOMPARE(UiOf(dialog).tcData->count(), 2);
        QCOMPARE(UiOf(dialog).tcData->tabText(0), QStringLiteral("Visit"));
        QVERIFY(UiOf(dialog).vlData->isVisibleTo(&dialog));
        UiOf(dialog).tcData->setCurrentIndex(1);
        // Collects the names shown for the recipient in upper case, so that the comparison doesn't
        // depend on how an engine spells column names.
        QList<QString> fields;
        for (int r = 0; r < UiOf(dialog).vlData->rowCount(); ++r)
            fields << UiOf(dialog).vlData->item(r, 0)->text().toUpper();
        QVERIFY(fields.contains(QStringLiteral("ENAMN")));
        QVERIFY(!fields.contains(QStringLiteral("PASSVER")));
        dialog.resize(1000, 560);
        shot(&dialog, "log-viewer");
        // Changing the box runs the query again by itself. The limit keeps the newest rows, so
        // number 149 is still first.
        UiOf(dialog).cbMaxRecords->setCurrentIndex(3); // "100"
        QCOMPARE(UiOf(dialog).laStat->text(), QStringLiteral("100 records"));
        QCOMPARE(dialog.query.text(QStringLiteral("Description")), QStringLiteral("Händelse 149"));
        UiOf(dialog).cbType->setCurrentIndex(1);
        QCOMPARE(UiOf(dialog).laStat->text(),
            QStringLiteral("75 records")); // every check-in: fewer than the maximum
        // The last row is an early check-in without links, so moving there has to remove the tabs
        // and hide the field list.
        dialog.query.moveTo(dialog.query.rowCount() - 1);
        QCOMPARE(UiOf(dialog).tcData->count(), 0);
        QVERIFY(!UiOf(dialog).vlData->isVisibleTo(&dialog));
    }

    // The wizard's pages and a run in the sure mode; the result panels show the counts.
    void registerCleaningWizard_data() { DbHarness::addEngineRows(); }
    void registerCleaningWizard()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        // The two visits share the number 000007 and the first name but have different surnames;
        // the run below counts this as one new person.
        QVariantMap a = visit("000001", "000007", "3");
        a.insert("ENAMN", "Berg");
        a.insert("FNAMN", "Anna");
        QVariantMap b = visit("000002", "000007", "3");
        b.insert("ENAMN", "Lind");
        b.insert("FNAMN", "Anna");
        QVERIFY(insertVisit(t.db(), "Besokare", a) > 0);
        QVERIFY(insertVisit(t.db(), "Besokare", b) > 0);
        TdlgRegisterCleaning wizard;
        auto& ui = UiOf(wizard);
        shot(&wizard, "register-cleaning-checks");
        wizard.nextClick();
        QCOMPARE(ui.pages->currentIndex(), 1);
        ui.rbSure->setChecked(true);
        shot(&wizard, "register-cleaning-fields");
        // Leads to the last page before the run: the button now offers to finish, and nothing has
        // been changed yet.
        wizard.nextClick();
        QCOMPARE(ui.btNext->text(), QStringLiteral("Slutför"));
        QVERIFY(!UiOf(wizard).paOld.panel->isVisibleTo(&wizard));
        // The third click does the work, and the result panels are filled from its counts.
        wizard.nextClick();
        QVERIFY(wizard.ran);
        QCOMPARE(wizard.counts.newPersons, 1);
        QCOMPARE(UiOf(wizard).paPerson.line1->text(), QStringLiteral("1 nya personer har hittats."));
        QCOMPARE(ui.btNext->text(), QStringLiteral("Stäng"));
        // After the run there is nothing left to cancel, so closing is the only choice.
        QVERIFY(!ui.btCancel->isEnabled());
        shot(&wizard, "register-cleaning-result");
    }

    // Placeholders shown with captions and stored with keys, formats kept;
    // an output without printer shows as "(Granska)"; Cancel changes nothing.
    void alarmSettings()
    {
        // AlarmOutputs and AlarmMail give access to the shared settings themselves, so these lines
        // replace what an earlier test may have left.
        AlarmOutputs() = ParseAlarmOutputs(QStringLiteral("Printer=;FixedLayout=Larmlista;\t"));
        AlarmMail() = AlarmMailSettings();
        AlarmMail().subject = QStringLiteral("Larm {enamn[1,3]}");
        AlarmMail().body = QStringLiteral("Hej!\r\n{Recipient.CurrentVisitors}");
        const QString fields = QStringLiteral("enamn=Efternamn\tRecipient.CurrentVisitors=Mottagarens nuvarande besökare\t");
        {
            TdlgAlarmSettings dialog(fields, root_.path());
            auto& ui = UiOf(dialog);
            QCOMPARE(ui.lvPrinters->topLevelItem(0)->text(0), QStringLiteral("(Granska)"));
            QCOMPARE(ui.edMailSubject->text(), QStringLiteral("Larm {Efternamn[1,3]}"));
            QCOMPARE(ui.meMailBody->toPlainText(), QStringLiteral("Hej!\n{Mottagarens nuvarande besökare}"));
            // Stands in for the output editor, so adding an output opens no second window. It
            // fills in the record and returns true, as if the user had pressed OK.
            dialog.editOutput = [](QString& record) {
                record = QStringLiteral("Printer=Vakten\tFixedLayout=Kort\t");
                return true;
            };
            dialog.addOrEditOutput(true);
            ui.edMailRecipients->setText(QStringLiteral("m1;vakt@example.se"));
            shot(&dialog, "alarm-settings");
            dialog.reject();
        }
        // The added output and the recipients lived only in the cancelled dialog, so the shared
        // settings still hold the one output and no recipients.
        QCOMPARE(AlarmOutputs().size(), 1);
        QVERIFY(AlarmMail().recipients.isEmpty());
        TdlgAlarmSettings dialog(fields, root_.path());
        UiOf(dialog).meMailBody->setPlainText(QStringLiteral("Hej!\n{Mottagarens nuvarande besökare}"));
        dialog.storeSettings();
        QCOMPARE(AlarmMail().subject, QStringLiteral("Larm {enamn[1,3]}"));
        // The captions are turned back into keys. The line break is stored as a plain newline,
        // although the original text had CRLF, because the edit box works with newlines only.
        QCOMPARE(AlarmMail().body, QStringLiteral("Hej!\n{Recipient.CurrentVisitors}"));
        // "(Granska)" is only how an empty printer is displayed and must not be stored as a
        // printer's name.
        QVERIFY(AlarmOutputs().first().printer.isEmpty());
    }

    // Only the memory gauge, at the right of the status bar; its colour is
    // sent once while the band stays; the "Minne" page shows the figures.
    void resourceGauges()
    {
        QMainWindow window;
        window.resize(600, 300);
        window.statusBar()->showMessage(QStringLiteral("Klar"));
        // The window has to be shown and laid out before the gauge's position in the status bar
        // means anything.
        window.show();
        QTest::qWait(20);
        AttachResourceGauges(window.statusBar());
        TdlgSysresourcesDisp* d = SysresourcesDisp();
        QVERIFY(d && UiOf(d).memoryGauge);
        QVERIFY(!UiOf(d).resourceGauge);
        // Sixteen pixels in from the right edge and another eight: in a status bar 600 pixels wide
        // the gauge starts at 576.
        QCOMPARE(UiOf(d).memoryGauge->geometry().left(), window.statusBar()->width() - 8 - 16);
        QVERIFY(UiOf(d).memoryGauge->toolTip().contains(QStringLiteral("MB ledigt")));
        // Taken after attaching, so the first colour sent isn't counted; the two updates that
        // follow must not add to it.
        const int colours = d->memoryColourChanges;
        d->updateMemoryGauge();
        d->updateMemoryGauge();
        QCOMPARE(d->memoryColourChanges, colours);
        UiOf(d).nbResMem->setCurrentIndex(1);
        d->setWindowTitle(QStringLiteral("Minne"));
        d->show();
        d->updateMemoryGauge();
        // The amount of free memory varies between machines and moments, so only the fixed start
        // and end of the text are compared.
        QVERIFY(UiOf(d).laF->text().startsWith(QStringLiteral("Fysiskt minne: ")));
        QVERIFY(UiOf(d).laF->text().endsWith(QStringLiteral("%) ledigt")));
        shot(d, "memory-status");
        d->hide();
        shot(&window, "memory-gauge");
        // Detached while the window still exists, since the gauge sits in its status bar. The
        // dialog object outlives this and must have dropped its pointer to the gauge.
        DetachResourceGauges();
        QVERIFY(!UiOf(d).memoryGauge);
    }
};

QTEST_MAIN(TestHousekeepingDialogs)
#include "test_housekeepingdialogs.moc"
