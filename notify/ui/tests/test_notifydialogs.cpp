// The mail and alert dialogs and the area dialog, driven offscreen: what
// they load, what they store, the checks they make before closing. Each
// leaves a screenshot in the folder ZZ_SHOTS names.
#include "notify/alertsettings.h"
#include "notify/mailsettingsfile.h"
#include "notify/ui/alarmsettingsdialog.h"
#include "notify/ui/alertdialogs.h"
#include "notify/ui/mailsettingsdialog.h"
#include "notify/ui/sendmaildialog.h"

#include "access/areas.h"
#include "access/ui/areadialog.h"
#include "records/ui/tests/registerdriver.h"
#include "data/dbsettings.h"
#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "printing/ui/tests/printerbuttontesting.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QtTest>
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgArea)

ZZ_DIALOG_TESTING(TdlgSendMail)
ZZ_DIALOG_TESTING(TdlgAlertSettingsEx)
ZZ_DIALOG_TESTING(TdlgMailSettings)

using namespace DbModuleTest;

namespace {

// Leaves the widget shown after the picture is taken. The 50 ms wait runs the event loop, so that
// the widget is laid out and painted before it is grabbed.
void screenshot(QWidget& w, const char* name)
{
    w.show();
    QTest::qWait(50);
    SaveShot(w.grab(), QStringLiteral("%1.png").arg(QLatin1String(name)));
}

// Each entry is field name = caption, ended by a tab. Stored texts use the name and the dialogs
// show the caption, so {fnamn} is seen as {Förnamn}.
const QString kMergeFields = QStringLiteral("fnamn=Förnamn\tenamn=Efternamn\tForetag=Företag\t");

} // namespace

// The slots run in the order they are declared and share one database, one application folder and
// one prompter. Tests that depend on the alert cache or on the questions asked therefore clear
// them first.
class TestNotifyDialogs : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Declared after the prompter it points to, so that it is destroyed first.
    std::unique_ptr<Prompt::Scope> prompt_;
    QTemporaryDir root_;
    std::unique_ptr<DbHarness::TestDatabase> db_;

private slots:
    // The order matters: the application folder and settings keys are set before the database
    // module opens, and the settings connection is taken from the module once it is open. The area
    // tables are created last.
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(root_.path());
        SetSettingsKeys(QStringLiteral("k3y-of-the-test!"), QStringLiteral("iv-of-the-test!!"));
        db_ = std::make_unique<DbHarness::TestDatabase>(DbHarness::Engine::Sqlite);
        QString why;
        QVERIFY2(openModuleOn(*db_, &why), qPrintable(why));
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        QVERIFY(CreateAreaSchema());
    }
    void cleanupTestCase() { CloseDatabase(); }

    // Every event with areas in use has an e-mail and an SMS row; a stored
    // field name the list lacks shows no selection and is dropped on save;
    // a cleared box stores the disabled key; texts go back to field names.
    void alertSettingsDialog()
    {
        // Starts from an empty cache, so that settings left by another test cannot decide the
        // outcome.
        ClearAlertSettingsCache();
        QString r = SetRecordValue(QStringLiteral("Recipient.EmailField"), QStringLiteral("Email"), QString());
        // "Borttaget" is not among the visitor fields given to the dialog, unlike "Email" above.
        r = SetRecordValue(QStringLiteral("Zozuror.EmailField"), QStringLiteral("Borttaget"), r);
        r = SetRecordValue(QStringLiteral("SmtpServer"), QStringLiteral("smtp.example.se"), r);
        r = SetRecordValue(QStringLiteral("SmtpPort"), QStringLiteral("40587"), r); // above 9999
        SetCachedAlertSettings(r);
        // Stored with field names; the dialog has to show the same texts with captions.
        WriteAlertMessageTexts(QStringLiteral("CheckedIn"), QLatin1String(kAlertEmail), QStringLiteral("Besök {fnamn}"),
                               QStringLiteral("{fnamn} {enamn} från {Foretag}"));
        TdlgAlertSettingsEx dialog(kMergeFields, QStringLiteral("Email=E-post\tTELEFON=Telefon\t"),
                                   QStringLiteral("EXTRA=Extra\tEXTRA2=Extra 2\t"), true);
        dialog.load();
        // Two rows for each event, so 20 rows stand for 10 events when areas are in use.
        QCOMPARE(dialog.messages()->topLevelItemCount(), 20);
        QTreeWidgetItem* first = dialog.messages()->topLevelItem(0);
        QCOMPARE(first->text(3), QStringLiteral("Besök {Förnamn}"));
        QCOMPARE(first->text(4), QStringLiteral("{Förnamn} {Efternamn} från {Företag}"));
        // The unknown field gives index -1, while the known one is shown by its caption, "E-post".
        QCOMPARE(UiOf(dialog).cbVisitorEmailFld->currentIndex(), -1);
        QCOMPARE(UiOf(dialog).cbEmailFld->currentText(), QStringLiteral("E-post"));
        screenshot(dialog, "alert-settings");
        // The first row is the e-mail for CheckedIn, so clearing its box must give
        // Email.CheckedIn.Disabled = 1 below.
        first->setCheckState(0, Qt::Unchecked);
        QVERIFY(dialog.save());

        // Without this the checks could read the cached settings instead of what save() stored.
        ClearAlertSettingsCache();
        QCOMPARE(GetRecordValue(QStringLiteral("SmtpPort"), LoadAlertSettings()), QStringLiteral("40587"));
        QCOMPARE(GetRecordValue(QStringLiteral("Email.CheckedIn.Disabled"), LoadAlertSettings()), QStringLiteral("1"));
        QVERIFY(!RecordHasKey(QStringLiteral("Zozuror.EmailField"), LoadAlertSettings()));
        QString subject, body;
        QVERIFY(ReadAlertMessageTexts(QStringLiteral("CheckedIn"), QLatin1String(kAlertEmail), &subject, &body));
        // The caption {Förnamn} shown in the row has become the field name {fnamn} again.
        QCOMPARE(subject, QStringLiteral("Besök {fnamn}"));
        // The first save with areas in use stores the shown area texts.
        QVERIFY(AlertMessageEnabled(QStringLiteral("AreaResponse"), QLatin1String(kAlertEmail)));
    }

    // A save that cannot be stored says so, keeps the dialog open with what
    // was typed, and leaves the alerts with what is stored.
    void alertSettingsThatCannotBeStoredStay()
    {
        ClearAlertSettingsCache();
        TdlgAlertSettingsEx dialog(kMergeFields, QString(), QString(), false);
        dialog.load();
        dialog.show();
        // Read before the connection is taken away, to compare with after the failed save.
        const QString before = GetRecordValue(QStringLiteral("SmtpServer"), LoadAlertSettings());
        UiOf(dialog).edSmtpServer->setText(QStringLiteral("annan.example.se"));
        // A default-constructed QSqlDatabase is not a valid connection, so the save must fail.
        SetSettingsConnection(QSqlDatabase());
        prompter_.clear();
        // Clicks the real button instead of calling save(), because the test is also about whether
        // OK closes the dialog.
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        // Restored before the first check: a failing check leaves the function at once, and the
        // following tests would then run without a settings connection.
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        QVERIFY(dialog.isVisible());
        // Rejected is also the result of a dialog that has not finished, so this only shows that
        // it was not accepted; the visibility check above shows that it is still open.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY2(prompter_.asked().first().text.contains(QStringLiteral("kunde inte sparas")),
                 qPrintable(prompter_.asked().first().text));
        QCOMPARE(UiOf(dialog).edSmtpServer->text(), QStringLiteral("annan.example.se"));
        QCOMPARE(GetRecordValue(QStringLiteral("SmtpServer"), LoadAlertSettings()), before);
    }

    // A file without area keys shows the built-in texts and stores them;
    // a three-line body is one line with two FF bytes; port 25 is not stored.
    void mailSettingsDialog()
    {
        // Removes any earlier file, so the dialog has to fall back on its built-in texts.
        QFile::remove(MailSettingsPath());
        TdlgMailSettings dialog(kMergeFields, true);
        dialog.load();
        QCOMPARE(UiOf(dialog).edAreaSubject->text(), DefaultAreaSubject());
        // Typed with the caption and plain line breaks, as a user would; both are converted on
        // save.
        UiOf(dialog).meAutoBody->setPlainText(QStringLiteral("Hej {Förnamn}\nrad två\nrad tre"));
        screenshot(dialog, "mail-settings");
        QVERIFY(dialog.save());
        MailSettingsFile file;
        QVERIFY(file.load(MailSettingsPath()));
        QCOMPARE(file.value(QStringLiteral("AreaSubject")), DefaultAreaSubject());
        QCOMPARE(file.value(QStringLiteral("CheckedInBody")), QStringLiteral("Hej {fnamn}\u00FFrad två\u00FFrad tre"));
        QVERIFY(!file.hasKey(QStringLiteral("SmtpPort")));
        TdlgMailSettings again(kMergeFields, true);
        again.load();
        QCOMPARE(UiOf(again).meAutoBody->toPlainText(), QStringLiteral("Hej {Förnamn}\nrad två\nrad tre"));
    }

    // Mode 1 refuses to close without a recipient; an HTML body shows its
    // lines and comes back as the page with the chosen font.
    void sendMailDialog()
    {
        MailFields f;
        f.from = QStringLiteral("desk@example.se");
        f.to = QStringLiteral("a@example.se\tb@example.se");
        // "-1" hides the row, while the empty blind copy below is shown as an empty row. Both
        // kinds are needed to check how recipients are counted.
        f.cc = QStringLiteral("-1");
        f.bcc = QStringLiteral("");
        f.name = QStringLiteral("-1");
        f.subject = QStringLiteral("Ditt wifi-konto");
        f.body = BuildHtmlMailBody(QStringLiteral("Rad ett\r\nRad två"), QStringLiteral("DejaVu Sans"), QStringLiteral("12"));
        // The dialog writes into f on confirm(), which is why f is compared afterwards.
        TdlgSendMail dialog(f, 1);
        auto& ui = UiOf(dialog);
        QCOMPARE(ui.edTo->text(), QStringLiteral("a@example.se;b@example.se"));
        QVERIFY(ui.edCC->isHidden());
        QCOMPARE(ui.meBody->toPlainText(), QStringLiteral("Rad ett\nRad två"));
        // The second page is the preview, added because the body is an HTML page.
        QCOMPARE(ui.pages->count(), 2);
        screenshot(dialog, "send-mail");
        // With To cleared, Cc hidden and Bcc empty there is no recipient left, so confirm() has to
        // refuse with one message.
        ui.edTo->clear();
        prompter_.clear();
        QVERIFY(!dialog.confirm());
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, QStringLiteral("E-postmottagare saknas"));
        ui.edTo->setText(QStringLiteral("c@example.se"));
        // Only the size changes, so the expected page below differs from the first one in 12
        // against 14 and in nothing else.
        ui.cbFontSize->setCurrentText(QStringLiteral("14"));
        QVERIFY(dialog.confirm());
        QCOMPARE(f.to, QStringLiteral("c@example.se"));
        QCOMPARE(f.body, BuildHtmlMailBody(QStringLiteral("Rad ett\r\nRad två"), QStringLiteral("DejaVu Sans"), QStringLiteral("14")));
    }

    // ShowSendMail opens the real dialog for its dialog modes: 2 hands back
    // what OK confirmed, -1 only shows the message, Cancel keeps the fields;
    // none of these sends anything.
    void showSendMailModes_data()
    {
        // ok chooses between clicking OK and cancelling; result and subject are what ShowSendMail
        // must return and leave in the record.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("subject");
        QTest::newRow("values on OK") << 2 << true << true << "Ändrat";
        QTest::newRow("values cancelled") << 2 << false << false << "Besök";
        QTest::newRow("read-only") << -1 << false << false << "Besök";
        // Mode 1 is tried only with Cancel, because after OK it would go on and send the message.
        QTest::newRow("edit cancelled") << 1 << false << false << "Besök";
    }
    void showSendMailModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, ok);
        QFETCH(bool, result);
        QFETCH(QString, subject);
        MailFields f;
        f.from = QStringLiteral("desk@example.se");
        f.to = QStringLiteral("a@example.se");
        f.subject = QStringLiteral("Besök");
        f.body = QStringLiteral("Text");
        prompter_.clear();
        // Must exist before ShowSendMail is called: that call blocks in exec() until the dialog is
        // closed, and the driver is what closes it.
        ModalDriver driver(QStringLiteral("dlgSendMail"), [&](QDialog* d) {
            auto* dialog = as<TdlgSendMail>(d);
            if (mode == 2)
                UiOf(*dialog).edSubject->setText(QStringLiteral("Ändrat"));
            if (ok)
                d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            else
                d->reject();
        });
        // The dialog runs inside this call, so the driver's work is finished when it returns.
        QCOMPARE(ShowSendMail(f, mode), result);
        QVERIFY(driver.ran());
        // "Ändrat" is expected only where OK was clicked; a cancelled dialog has not written to
        // the record.
        QCOMPARE(f.subject, subject);
        QVERIFY(prompter_.asked().isEmpty());
    }

    void areaDialog()
    {
        const QSqlDatabase db = db_->db();
        QVERIFY(VisitTest::run(db, QStringLiteral("INSERT INTO Area (AreaName) VALUES ('Labbet'), ('Serverhallen')")));
        QVERIFY(VisitTest::run(db, QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, FNAMN, ENAMN, COMDEP) VALUES ('m1', 'Örjan', 'Ek', 'IT-avdelningen')")));
        // The database assigns the id, so it is looked up by name and not assumed.
        const int lab = VisitTest::value(db, QStringLiteral("SELECT AreaID FROM Area WHERE AreaName = 'Labbet'")).toInt();
        QVERIFY(VisitTest::run(db, QStringLiteral("INSERT INTO AreaRelation (AreaID, AreaMotID, AreaRelationProperties) VALUES (?, 'm1', 'NoApproveRequest=1;')"), { lab }));
        TdlgArea dialog;
        auto& ui = UiOf(dialog);
        QCOMPARE(ui.DBGrid1->rowCount(), 2);
        // The dialog opens with Labbet as the current area, and the second grid shows the one
        // recipient tied to it.
        QCOMPARE(dialog.currentAreaId(), lab);
        QCOMPARE(ui.DBGrid2->rowCount(), 1);
        QCOMPARE(ui.DBGrid2->item(0, 0)->text(), QStringLiteral("Örjan"));
        screenshot(dialog, "areas");
        // "Lägg till" picks in the recipient register: the one already there is refused.
        prompter_.clear();
        {
            // Prepared before addResponsible(), which runs the register. The braces end this
            // driver's life before the next one is made.
            const ModalDriver pick = PickInRecipientRegister(QStringLiteral("Ek"), QStringLiteral("m1"));
            dialog.addResponsible();
            QVERIFY(pick.ran());
        }
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, QStringLiteral("Mottagare är redan vald"));
        QCOMPARE(ui.DBGrid2->rowCount(), 1);
        // A cancelled register adds no one.
        ui.DBGrid1->setCurrentCell(1, 0);
        {
            // The grid is now on the second area, which has no recipients. The final count of 0
            // therefore shows both that the second grid followed the selection and that cancelling
            // added nothing.
            ModalDriver cancel(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) { d->reject(); });
            dialog.addResponsible();
            QVERIFY(cancel.ran());
        }
        QCOMPARE(ui.DBGrid2->rowCount(), 0);
    }

    // An alarm output prints the list of everyone inside or a card each:
    // its editor offers the list and the card layouts of the folder and the
    // preview, and leaves the editor as it was for the next caller.
    void alarmOutputOffersListsCardsAndPreview_data()
    {
        // printerList picks which box of the editor is examined, box is the object name it must
        // have, and entry is the text it must offer.
        QTest::addColumn<bool>("printerList"); // "Skrivare"; else "Fast layout"
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("entry");
        QTest::newRow("list layout") << false << "cbFixedLayout" << "Larmlista";
        QTest::newRow("card layout") << false << "cbFixedLayout" << "Kort";
        QTest::newRow("preview") << true << "cbSkrivare" << "(Granska)";
    }
    void alarmOutputOffersListsCardsAndPreview()
    {
        QFETCH(bool, printerList);
        QFETCH(QString, box);
        QFETCH(QString, entry);
        // The trailing slash is needed, because file names are appended to the folder directly.
        const QString folder = root_.filePath(QStringLiteral("alarmlayouts/"));
        QDir().mkpath(folder);
        // One list layout, one card layout and one file with another extension, "Ark.vme", which
        // must not be offered. The files are left empty, since this test only looks at the names
        // in the box.
        for (const char* name : { "Larmlista.vml", "Kort.vmb", "Ark.vme" }) {
            QFile file(folder + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        TdlgAlarmSettings dialog(AlarmSettingsFieldList(), folder);
        // Filled while the editor is open and checked after it has closed, because a failing check
        // inside the lambda would leave only the lambda.
        QStringList offered;
        ModalDriver editor(QStringLiteral("dlgEditPrinterButton"), [&](QDialog* d) {
            auto* button = qobject_cast<PrinterButtonDialog*>(d);
            QVERIFY(button);
            const QComboBox* combo = printerList ? PrinterButtonDialog::Testing::printer(*button)
                                                 : PrinterButtonDialog::Testing::layout(*button);
            // Makes sure that the box examined is the one the row names, before its entries are
            // collected.
            QCOMPARE(combo->objectName(), box);
            for (int i = 0; i < combo->count(); ++i)
                offered << combo->itemText(i);
            if (!qEnvironmentVariableIsEmpty("ZZ_SHOTS"))
                d->grab().save(QDir(qEnvironmentVariable("ZZ_SHOTS")).filePath(QStringLiteral("alarm-output.png")));
        });
        dialog.addOrEditOutput(true);
        QVERIFY(editor.ran());
        QVERIFY2(offered.contains(entry), qPrintable(offered.join(u',')));
        QVERIFY(!offered.contains(QStringLiteral("Ark")));
        // The editor settings are shared between callers, so the layout type and the preview entry
        // have to be back at 0 and false after the dialog has used them.
        QCOMPARE(PrinterButtonEditor().layType, 0);
        QVERIFY(!PrinterButtonEditor().showPreviewEntry);
    }

    // The output's "..." beside its layout opens the layout editor's browser
    // on the folder's list and card layouts; the one picked there becomes the
    // output's layout.
    void alarmOutputLayoutFromTheBrowser()
    {
        const QString folder = root_.filePath(QStringLiteral("alarmbrowse/"));
        QDir().mkpath(folder);
        for (const char* name : { "Larmlista.vml", "Kort.vmb" }) {
            QFile file(folder + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The files get a header line here, unlike the empty ones in the test above, because
            // the browser is opened on them.
            file.write("typcsz\tver4.20\twid85,60\thei54,00\r\n");
        }
        TdlgAlarmSettings dialog(AlarmSettingsFieldList(), folder);
        QString chosen;
        // Set inside the outer driver, so that a browser that never opened is noticed after the
        // editor has closed.
        bool browsed = false;
        ModalDriver editor(QStringLiteral("dlgEditPrinterButton"), [&](QDialog* d) {
            auto* button = as<PrinterButtonDialog>(d);
            QComboBox* layout = PrinterButtonDialog::Testing::layout(*button);
            // Finds the "..." button as the push button sharing a parent with the layout box.
            // Another button placed there could be found instead.
            auto* browse = layout->parentWidget()->findChild<QPushButton*>();
            QVERIFY(browse && browse->isEnabled());
            // The inner driver has to be in place before the click, which opens the browser on top
            // of the editor.
            ModalDriver browser(QStringLiteral("dlgPreViewLayouts"), [&](QDialog* b) {
                auto* files = b->findChild<QAbstractItemView*>();
                QVERIFY(files);
                QTRY_VERIFY(files->model()->rowCount() >= 2); // the list fills once shown
                // Looks for the first entry beginning with "Kort", so neither the order of the
                // files nor a shown extension matters.
                const QModelIndexList kort = files->model()->match(
                    files->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Kort"), 1, Qt::MatchStartsWith);
                QVERIFY(!kort.isEmpty());
                files->setCurrentIndex(kort.first());
                b->accept();
            });
            browse->click();
            browsed = browser.ran();
            // Read while the editor still exists; only the copied text is used after it has
            // closed.
            chosen = layout->currentText();
        });
        dialog.addOrEditOutput(true);
        QVERIFY(editor.ran());
        QVERIFY(browsed);
        QCOMPARE(chosen, QStringLiteral("Kort"));
    }
};

QTEST_MAIN(TestNotifyDialogs)
#include "test_notifydialogs.moc"
