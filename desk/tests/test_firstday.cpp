// The first day at the desk, on the real program from an empty data root:
// the window's own start-up makes the installation (first-use account,
// database, settings, the standard layouts), and everything after is done
// through its menus, tool bar and dialogs as a receptionist would: the
// mail server and the check-in message set in "Avisering...", the recipient
// made in the register with an e-mail address, a visitor registered and
// checked in through the visit dialog, the default badge printed through
// the test print queue, the recipient's alert read back from the test mail
// server, a second visitor checked in and out again, and the alarm list of
// everyone inside in the queue. The test writes
// no file and runs no SQL except to read what the program did. With
// ZZ_SHOTS set it leaves pictures of the steps and the PDFs there.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/visitlists.h"
#include "dataroot.h"
#include "roadwindow.h"
#include "windowtesting.h"
#include "deskdialogs.h"
#include "desk/ui/roadservices.h"
#include "desk/deskservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/roadwiring.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "desk/userlist.h"
#include "foundation/ui/tests/modaldriver.h"
#include "notify/ui/alarmsettingsdialog.h"
#include "printing/tests/printqueue.h"
#include "printing/tests/printtesttools.h"
#include "notify/mailqueue.h"
#include "notify/ui/alertdialogs.h"
#include "records/ui/recipientdialog.h"
#include "records/ui/recipientregister.h"
#include "records/ui/visitdialog.h"
#include "records/ui/tests/visitdialogtesting.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgForetagKontakt)

ZZ_DIALOG_TESTING(TdlgEditMottagare)
ZZ_DIALOG_TESTING(TdlgAlertEditMessage)
ZZ_DIALOG_TESTING(TdlgAlertSettingsEx)

// The mail reader script of the notification tests.
#pragma push_macro("ZZ_TEST_DATA")
#undef ZZ_TEST_DATA
#define ZZ_TEST_DATA ZZ_NOTIFY_TEST_DATA
#include "notify/tests/smtpfixture.h"
#pragma pop_macro("ZZ_TEST_DATA")

using namespace DeskTest;

namespace {


// What zbarimg reads of the codes on the first page, "CODE-128:000001" a line.
QString barcodes(const QString& pdf, const QString& png)
{
    PrintTest::rasterize(pdf, 300).save(png);
    return PrintTest::run(QStringLiteral("zbarimg"), { QStringLiteral("-q"), png }).trimmed();
}

// Types the text key by key, as a keyboard does (also the letters beyond ASCII).
void typeText(QWidget* widget, const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

} // namespace

class TestFirstDay : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        beginRoadTest(root_, prompter_, scope_);
        DeskServiceHooks::install(nullptr);
        shots_ = qEnvironmentVariable("ZZ_SHOTS");
        if (!shots_.isEmpty())
            QDir().mkpath(shots_);
    }
    void cleanup() { endRoadTest(form_, root_, prompter_, scope_); }

    void theFirstDay();

private:
    void shoot(QWidget* widget, const QString& name) const
    {
        if (shots_.isEmpty())
            return;
        QApplication::processEvents();
        widget->grab().save(QDir(shots_).filePath(name + QStringLiteral(".png")));
    }
    void keep(const QString& file, const QString& name) const
    {
        if (shots_.isEmpty() || file.isEmpty())
            return;
        QFile::remove(QDir(shots_).filePath(name));
        QFile::copy(file, QDir(shots_).filePath(name));
    }
    // "&Ny" through the visit dialog: the names typed, the recipient chosen
    // in the register, "Checka In" ticked, "Klar".
    QString registerVisitor(const QString& first, const QString& last, const QString& company, const QString& recipientId,
        const QString& shot);

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
    QString shots_;
};

QString TestFirstDay::registerVisitor(
    const QString& first, const QString& last, const QString& company, const QString& recipientId, const QString& shot)
{
    bool chosen = false;
    ModalDriver dialog(QStringLiteral("dlgEditNew"), [&](QDialog* d) {
        auto* e = as<TdlgEditNew>(d);
        typeText(qobject_cast<QLineEdit*>(e->FindFieldEditByName(QStringLiteral("fnamn"))), first);
        typeText(qobject_cast<QLineEdit*>(e->FindFieldEditByName(QStringLiteral("enamn"))), last);
        typeText(qobject_cast<QLineEdit*>(e->FindFieldEditByName(QStringLiteral("foretag"))), company);
        ModalDriver chooser(QStringLiteral("dlgForetagKontakt"), [&](QDialog* r) {
            auto* reg = as<TdlgForetagKontakt>(r);
            auto& ui = UiOf(reg);
            for (int row = 0; row < reg->model()->rowCount(); ++row) {
                ui.DBGrid1->setCurrentIndex(reg->model()->index(row, 0));
                if (reg->currentId() == recipientId) {
                    chosen = true;
                    break;
                }
            }
            QApplication::setActiveWindow(reg);
            ui.DBGrid1->setFocus();
            ui.btOk->click();
        });
        e->laMotNamnSelDblClick();
        VisitUi(e).ckInNew->setChecked(true);
        e->show();
        shoot(e, shot);
        VisitUi(e).btKlar->click();
    });
    form_->command(Command::spNew)->trigger();
    if (!dialog.ran() || !chosen)
        return QString();
    return DataRoot::value(QStringLiteral("select ID from Besokare where FNAMN = ? and ENAMN = ?"), { first, last });
}

void TestFirstDay::theFirstDay()
{
    const SmtpTest::Server smtp = SmtpTest::sharedServer();
    QVERIFY2(smtp.ok, qPrintable(smtp.error));
    const QString queue = PrintQueue::connectionValue(QStringLiteral("queue"));
    QVERIFY2(!queue.isEmpty(), "the print queue fixture is not running");
    const QString tag = QStringLiteral("%1").arg(QCoreApplication::applicationPid());
    const QString hostAddress = QStringLiteral("vera.") + tag + QStringLiteral("@example.se");

    // The program's own first start on an empty data root: the first-use
    // account logs in, the installation's files are made.
    QVERIFY(!QFileInfo::exists(UserListFileName()));
    {
        ScriptedLogin login(QStringLiteral("SYS"), FirstUsePassword());
        form_ = std::make_unique<TForm1>();
        form_->setArgumentText(QString());
        form_->FormCreate();
    }
    QVERIFY(form_->startupComplete());
    QVERIFY(frmDbLite() && frmDbLite()->isConnected());
    QCOMPARE(DataRoot::value(QStringLiteral("select count(*) from Besokare")), QStringLiteral("0"));
    form_->resize(1400, 900);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    shoot(form_.get(), QStringLiteral("01-first-start"));

    // The mail server and the check-in message, in "Alternativ > Avisering...".
    // The site's relay takes mail without a login (the test server's plain port).
    {
        ModalDriver settings(QStringLiteral("dlgAlertSettingsEx"), [&](QDialog* d) {
            auto* dialog = as<TdlgAlertSettingsEx>(d);
            UiOf(dialog).edSmtpServer->setText(smtp.host);
            UiOf(dialog).udSmtpPort->setValue(smtp.plainPort);
            UiOf(dialog).edEmailFrom->setText(QStringLiteral("reception@example.se"));
            auto* field = UiOf(dialog).cbEmailFld;
            field->setCurrentIndex(field->findData(QStringLiteral("Email"), Qt::UserRole, Qt::MatchFixedString));
            QVERIFY(field->currentIndex() >= 0);
            QTreeWidgetItem* checkedIn = dialog->messages()->topLevelItem(0);
            QCOMPARE(checkedIn->data(0, Qt::UserRole).toString(), QStringLiteral("CheckedIn.Email"));
            ModalDriver message(QStringLiteral("dlgAlertEditMessage"), [&](QDialog* m) {
                auto* e = as<TdlgAlertEditMessage>(m);
                UiOf(e).edSubject->setText(QStringLiteral("{Förnamn} {Efternamn} har kommit"));
                UiOf(e).meBody->setPlainText(QStringLiteral("Besökare: {Förnamn} {Efternamn}, {Företag}."));
                UiOf(e).ckActive->setChecked(true);
                m->show();
                shoot(m, QStringLiteral("02-alert-message"));
                m->accept();
            });
            dialog->editRow(checkedIn);
            QVERIFY(message.ran());
            d->show();
            shoot(d, QStringLiteral("02-alert-settings"));
            d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        form_->command(Command::miAlertSettings)->trigger();
        QVERIFY2(settings.ran(), "\"Avisering...\" opened no dialog");
    }

    // The recipient, made in the register ("Data > Mottagare...", "Ny").
    QString recipientId;
    {
        bool made = false;
        ModalDriver registerWindow(QStringLiteral("dlgForetagKontakt"), [&](QDialog* r) {
            auto* reg = as<TdlgForetagKontakt>(r);
            ModalDriver recipient(QStringLiteral("dlgEditMottagare"), [&](QDialog* d) {
                auto* m = as<TdlgEditMottagare>(d);
                auto& ui = UiOf(m);
                typeText(ui.edFnamn, QStringLiteral("Vera"));
                typeText(ui.edEnamn, QStringLiteral("Vikström"));
                typeText(ui.edMotEmail, hostAddress);
                ui.ckWantsEmail->setChecked(true);
                m->show();
                shoot(m, QStringLiteral("03-recipient"));
                made = true;
                ui.btOK->click();
            });
            reg->btNewClick();
            shoot(reg, QStringLiteral("03-register"));
            UiOf(reg).btCancel->click();
        });
        form_->command(Command::Mottagare1)->trigger();
        QVERIFY(registerWindow.ran());
        QVERIFY(made);
        recipientId = DataRoot::value(QStringLiteral("select ID_MOTTAG from Mottag where Email = ?"), { hostAddress });
        QVERIFY2(recipientId != u"<none>", qPrintable(recipientId));
        QCOMPARE(DataRoot::value(QStringLiteral("select ENAMN from Mottag where ID_MOTTAG = ?"), { recipientId }),
            QStringLiteral("Vikström"));
    }

    // The visitor, registered and checked in.
    const QStringList queuedBefore = PrintQueue::queuedPdfs();
    const QString visitNumber = registerVisitor(QStringLiteral("Åsa"), QStringLiteral("Öberg-Ärlig"),
        QStringLiteral("Ångström & Co"), recipientId, QStringLiteral("04-visit-dialog"));
    QVERIFY2(!visitNumber.isEmpty() && visitNumber != u"<none>", qPrintable(form_->road()->takeFollowUps().join(u'\n')));
    QCOMPARE(DataRoot::value(QStringLiteral("select STATUS from Besokare where ID = ?"), { visitNumber }), QStringLiteral("2"));
    QCOMPARE(DataRoot::value(QStringLiteral("select ID_MOTTAG from Besokare where ID = ?"), { visitNumber }), recipientId);
    // The grid shows the visitor's number.
    Dataset* visits = form_->listArea()->visits();
    QVERIFY(LocateValue(QStringLiteral("ID"), visitNumber, *visits));
    shoot(form_.get(), QStringLiteral("04-checked-in"));

    // The badge: "Skriv ut" on a new installation asks for the button's
    // printer first (the print queue, no layout of its own: the default
    // badge), then prints.
    {
        ModalDriver button(QStringLiteral("dlgEditPrinterButton"), [&](QDialog* e) {
            auto* editor = as<PrinterButtonDialog>(e);
            QVERIFY(choose(PrinterButtonDialog::Testing::printer(*editor), queue));
            // The window hands the layout editor's browser to the "..." beside the layout.
            const auto* browse = PrinterButtonDialog::Testing::layout(*editor)->parentWidget()->findChild<QPushButton*>();
            QVERIFY(browse && browse->isEnabled());
            e->show();
            shoot(e, QStringLiteral("05-printer-button"));
            editor->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        form_->command(Command::spPrint)->trigger();
        QVERIFY2(button.ran(), "\"Skriv ut\" asked for no printer");
        QVERIFY(LocateValue(QStringLiteral("ID"), visitNumber, *form_->listArea()->visits()));
        form_->command(Command::spPrint)->trigger();
        const QString queued = PrintQueue::waitForQueuedPdf(queuedBefore);
        QVERIFY2(!queued.isEmpty(), qPrintable(form_->road()->takeFollowUps().join(u'\n')));
        keep(queued, QStringLiteral("badge.pdf"));
        const QString text = PrintTest::pdfText(queued);
        for (const QString& word : { QStringLiteral("Åsa"), QStringLiteral("Öberg-Ärlig"), QStringLiteral("Ångström & Co"),
                 QStringLiteral("Vera Vikström") })
            QVERIFY2(text.contains(word), qPrintable(word + u'\n' + text));
        const QString png = root_->path(QStringLiteral("badge.png"));
        QCOMPARE(barcodes(queued, png), QStringLiteral("CODE-128:") + visitNumber);
        keep(png, QStringLiteral("badge.png"));
    }

    // The recipient's alert of the check-in, on the mail server.
    {
        QVERIFY(WaitForMailQueue(30000));
        const QList<QJsonObject> mails = SmtpTest::messagesTo(smtp.mail, hostAddress);
        QVERIFY2(mails.size() == 1, qPrintable(form_->road()->takeFollowUps().join(u'\n')));
        QCOMPARE(mails.first().value("subject").toString(), QStringLiteral("Åsa Öberg-Ärlig har kommit"));
        QCOMPARE(mails.first().value("body").toString().trimmed(), QStringLiteral("Besökare: Åsa Öberg-Ärlig, Ångström & Co."));
    }

    // The check-out of a second visitor, who leaves again: not on the list.
    const QString leaving = registerVisitor(QStringLiteral("Bo"), QStringLiteral("Ek"), QStringLiteral("Ek & Son"),
        recipientId, QStringLiteral("06-second-visitor"));
    QVERIFY(!leaving.isEmpty() && leaving != u"<none>");
    QVERIFY(LocateValue(QStringLiteral("ID"), leaving, *form_->listArea()->visits()));
    form_->command(Command::spCheckUt)->trigger();
    QCOMPARE(DataRoot::value(QStringLiteral("select STATUS from Besokare where ID = ?"), { leaving }), QStringLiteral("3"));
    QCOMPARE(DataRoot::value(QStringLiteral("select count(*) from Log where Event = 22")), QStringLiteral("1"));
    shoot(form_.get(), QStringLiteral("07-checked-out"));

    // The alarm list: its output set up in "Alternativ > Larmlista..." with
    // the list layout made for it, then "Larmlista": one list in the queue
    // of everyone inside.
    {
        QVERIFY(setUpAlarmOutput(form_.get(), queue, QStringLiteral("Larmlista"), [this](QDialog* d) {
            d->show();
            shoot(d, QStringLiteral("08-") + d->objectName());
        }));
        const QStringList before = PrintQueue::queuedPdfs();
        QAction* alarm = alarmButton(*form_);
        QVERIFY(alarm);
        alarm->trigger();
        const QString queued = PrintQueue::waitForQueuedPdf(before);
        QVERIFY(!queued.isEmpty());
        keep(queued, QStringLiteral("evacuation-list.pdf"));
        const QString png = root_->path(QStringLiteral("evacuation.png"));
        PrintTest::rasterize(queued, 100).save(png);
        keep(png, QStringLiteral("evacuation-list.png"));
        const QString text = PrintTest::pdfText(queued);
        for (const QString& word : { QStringLiteral("Larmlista"), QStringLiteral("Öberg-Ärlig"), QStringLiteral("Åsa"),
                 QStringLiteral("Vera Vikström") })
            QVERIFY2(text.contains(word), qPrintable(word + u'\n' + text));
        QVERIFY2(!text.contains(QStringLiteral("Ek & Son")), qPrintable(text)); // checked out
    }
}

QTEST_MAIN(TestFirstDay)
#include "test_firstday.moc"
