/*
 * Builds the mail settings dialog and moves its texts between the settings file and the widgets.
 * EditMailSettings constructs the dialog, calls load() to fill the widgets and then runs it; OK
 * calls save(), and the dialog closes only if that succeeds. Subjects and bodies are stored with
 * field names but edited with captions, so load() and save() translate in opposite directions with
 * the same mergeFields_. Widgets the user never sees take part in both directions, which is how
 * their values survive a save.
 */
#include "notify/ui/mailsettingsdialog.h"
#include "notify/ui/dialogparts.h"

#include "notify/alertsettings.h"
#include "notify/mailsettingsfile.h"

#include "foundation/inifile.h"
#include "foundation/prompt.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using DialogParts::named;
using DialogParts::okCancel;

namespace {

// Lays out one message as a form whose page takes over the widgets passed in. The checkbox row is
// added only when a checkbox is given.
QWidget* messagePage(QLineEdit* subject, QPlainTextEdit* body, QCheckBox* direct = nullptr)
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    form->addRow(QStringLiteral("Ämne"), subject);
    form->addRow(QStringLiteral("Meddelande"), body);
    if (direct)
        form->addRow(QString(), direct);
    return page;
}

// Makes a stored body editable: each 0xFF character becomes a line break and field names become
// captions. It works on a copy because replace() changes the string in place. storedBody() is the
// reverse, so a change to one needs the same change in the other.
QString shownBody(const QString& stored, const QString& fields)
{
    return TranslatePlaceholders(QString(stored).replace(QChar(0xFF), QLatin1String("\r\n")), fields, true);
}

// Packs the edited body into text without line breaks. CRLF is reduced to LF first, so that each
// break gives exactly one 0xFF: "Hej", a line break and "Välkommen" are stored as "Hej", 0xFF,
// "Välkommen".
QString storedBody(const QPlainTextEdit* edit, const QString& fields)
{
    QString text = edit->toPlainText();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\n'), QChar(0xFF));
    return TranslatePlaceholders(text, fields, false);
}

} // namespace

TdlgMailSettings::TdlgMailSettings(const QString& mergeFields, bool areasInUse, QWidget* parent)
    : QDialog(parent), mergeFields_(mergeFields), areas_(areasInUse)
{
    setObjectName(QStringLiteral("dlgMailSettings"));
    setWindowTitle(QStringLiteral("Epost inställningar"));
    pages_ = named(new QTabWidget, "pcMessages");
    ui_.edStandardSubject = named(new QLineEdit, "edStandardSubject");
    ui_.meStandardBody = named(new QPlainTextEdit, "meStandardBody");
    ui_.ckStandardUI = named(new QCheckBox(QStringLiteral("Skicka direkt")), "ckStandardUI");
    ui_.edAutoSubject = named(new QLineEdit, "edAutoSubject");
    ui_.meAutoBody = named(new QPlainTextEdit, "meAutoBody");
    ui_.ckAutoUI = named(new QCheckBox(QStringLiteral("Skicka direkt")), "ckAutoUI");
    ui_.edAreaSubject = named(new QLineEdit, "edAreaSubject");
    ui_.meAreaBody = named(new QPlainTextEdit, "meAreaBody");
    ui_.edAreaResponseSubject = named(new QLineEdit, "edAreaResponseSubject");
    ui_.meAreaResponseBody = named(new QPlainTextEdit, "meAreaResponseBody");
    // The order of the tabs matters, since EditMailSettings selects them by number: check-in is 0,
    // and the two area pages, when present, are 1 and 2.
    pages_->addTab(
        messagePage(ui_.edAutoSubject, ui_.meAutoBody), QStringLiteral("Meddelande vid incheckning"));
    if (areas_) {
        pages_->addTab(messagePage(ui_.edAreaSubject, ui_.meAreaBody),
            QStringLiteral("Meddelande till områdesansvarig"));
        pages_->addTab(messagePage(ui_.edAreaResponseSubject, ui_.meAreaResponseBody),
            QStringLiteral("Svar från områdesansvarig"));
    }
    // Kept, loaded and saved, but not shown: the standard message, the
    // mail profile and the SMTP panel.
    auto* hidden = new QWidget(this);
    // The dialog owns this invisible container, and the layouts below place the unshown widgets in
    // it, so they live as long as the dialog and load() and save() can use them like the visible
    // ones.
    hidden->setVisible(false);
    auto* hiddenLayout = new QVBoxLayout(hidden);
    hiddenLayout->addWidget(messagePage(ui_.edStandardSubject, ui_.meStandardBody, ui_.ckStandardUI));
    hiddenLayout->addWidget(ui_.ckAutoUI);
    ui_.edFrom = named(new QLineEdit, "edFrom");
    ui_.edProfile = named(new QLineEdit, "edProfile");
    ui_.edPassword = named(new QLineEdit, "edPassword");
    auto* paAdvanced = named(new QGroupBox(QStringLiteral("SMTP-inställningar")), "paAdvanced");
    auto* smtp = new QFormLayout(paAdvanced);
    ui_.rbMapi = named(new QRadioButton(QStringLiteral("MAPI")), "rbMapi");
    ui_.rbSmtp = named(new QRadioButton(QStringLiteral("SMTP")), "rbSmtp");
    ui_.edSmtpFromName = named(new QLineEdit, "edSmtpFromName");
    ui_.edSmtpFromEmail = named(new QLineEdit, "edSmtpFromEmail");
    ui_.edSmtpServer = named(new QLineEdit, "edSmtpServer");
    ui_.udSmtpPort = named(new QSpinBox, "udSmtpPort");
    // The range must be set before load() puts a value in. A spin box starts with a maximum of 99
    // and would cut a port such as 587 down to that.
    ui_.udSmtpPort->setRange(0, 65535); // any TCP port
    ui_.edSmtpUserID = named(new QLineEdit, "edSmtpUserID");
    ui_.edSmtpPassword = named(new QLineEdit, "edSmtpPassword");
    ui_.edSmtpPassword->setEchoMode(QLineEdit::Password);
    for (QWidget* w : { static_cast<QWidget*>(ui_.edFrom), static_cast<QWidget*>(ui_.edProfile),
             static_cast<QWidget*>(ui_.edPassword) })
        hiddenLayout->addWidget(w);
    // Both buttons end up in the same group box, which makes them exclude each other.
    smtp->addRow(ui_.rbMapi, ui_.rbSmtp);
    smtp->addRow(QStringLiteral("Avsändarnamn"), ui_.edSmtpFromName);
    smtp->addRow(QStringLiteral("E-postadress"), ui_.edSmtpFromEmail);
    smtp->addRow(QStringLiteral("Server"), ui_.edSmtpServer);
    smtp->addRow(QStringLiteral("Port"), ui_.udSmtpPort);
    smtp->addRow(QStringLiteral("Användar-ID"), ui_.edSmtpUserID);
    smtp->addRow(QStringLiteral("Lösenord"), ui_.edSmtpPassword);
    hiddenLayout->addWidget(paAdvanced);
    // The SMTP fields follow the SMTP button, also when load() is what switches it.
    connect(ui_.rbSmtp, &QRadioButton::toggled, this, [this](bool on) {
        for (QWidget* w :
            { static_cast<QWidget*>(ui_.edSmtpFromName), static_cast<QWidget*>(ui_.edSmtpFromEmail),
                static_cast<QWidget*>(ui_.edSmtpServer), static_cast<QWidget*>(ui_.udSmtpPort),
                static_cast<QWidget*>(ui_.edSmtpUserID), static_cast<QWidget*>(ui_.edSmtpPassword) })
            w->setEnabled(on);
    });

    auto* buttons = okCancel(this);
    // OK must not close the dialog by itself. With the direct connection removed, accept() runs
    // only after a successful save; on failure the error is shown and the dialog stays open with
    // the edits intact.
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        QString error;
        if (save(&error))
            accept();
        else
            MsgBox(error, MB_OK | MB_ICONERROR);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addWidget(buttons);
    resize(660, 360);
}

// Fills every widget from the settings file, including the hidden ones, because save() writes
// those back from their widgets.
void TdlgMailSettings::load()
{
    MailSettingsFile file;
    file.load(MailSettingsPath());
    // The default applies only when the key is absent. A key that exists with an empty value stays
    // empty, so an area message that was cleared on purpose does not get its default text back.
    auto valueOr = [&file](const char* key, const QString& fallback) {
        return file.hasKey(QLatin1String(key)) ? file.value(QLatin1String(key)) : fallback;
    };
    const QString& f = mergeFields_;
    ui_.edStandardSubject->setText(
        TranslatePlaceholders(file.value(QStringLiteral("StandardSubject")), f, true));
    ui_.meStandardBody->setPlainText(shownBody(file.value(QStringLiteral("StandardBody")), f));
    ui_.edAutoSubject->setText(
        TranslatePlaceholders(file.value(QStringLiteral("CheckedInSubject")), f, true));
    ui_.meAutoBody->setPlainText(shownBody(file.value(QStringLiteral("CheckedInBody")), f));
    ui_.edAreaSubject->setText(TranslatePlaceholders(valueOr("AreaSubject", DefaultAreaSubject()), f, true));
    ui_.meAreaBody->setPlainText(shownBody(valueOr("AreaBody", DefaultAreaBody()), f));
    ui_.edAreaResponseSubject->setText(
        TranslatePlaceholders(valueOr("AreaResponseSubject", DefaultAreaResponseSubject()), f, true));
    ui_.meAreaResponseBody->setPlainText(
        shownBody(valueOr("AreaResponseBody", DefaultAreaResponseBody()), f));
    // The boxes are the inverse of the stored flags: "1" clears the box, while "0", a missing key
    // or any other text checks it. save() writes the same inversion.
    ui_.ckStandardUI->setChecked(file.value(QStringLiteral("StandardUI")) != QLatin1String("1"));
    ui_.ckAutoUI->setChecked(file.value(QStringLiteral("CheckedInUI")) != QLatin1String("1"));
    // Only the exact text "SMTP" selects SMTP; anything else means MAPI.
    const bool smtp = file.value(QStringLiteral("MailMethod")) == QLatin1String("SMTP");
    ui_.rbSmtp->setChecked(smtp);
    ui_.rbMapi->setChecked(!smtp);
    ui_.edFrom->setText(file.value(QStringLiteral("From")));
    ui_.edProfile->setText(file.value(QStringLiteral("Profile")));
    ui_.edPassword->setText(DecryptSetting(file.value(QStringLiteral("Password"))));
    ui_.edSmtpFromName->setText(file.value(QStringLiteral("SmtpFromName")));
    ui_.edSmtpFromEmail->setText(file.value(QStringLiteral("SmtpFromEmail")));
    ui_.edSmtpServer->setText(file.value(QStringLiteral("SmtpServer")));
    bool ok = false;
    const int port = file.value(QStringLiteral("SmtpPort")).toInt(&ok);
    // Text that is not a number gives port 25, and the spin box limits numbers outside its range,
    // so 70000 becomes 65535.
    ui_.udSmtpPort->setValue(ok ? port : 25);
    ui_.edSmtpUserID->setText(file.value(QStringLiteral("SmtpUserID")));
    ui_.edSmtpPassword->setText(DecryptSetting(file.value(QStringLiteral("SmtpPassword"))));
}

// Writes the widgets back and returns false, with the reason in error, if the file can't be read
// or written. The file is read again first, so that settings this dialog does not set are carried
// over; if that fails, nothing is written.
bool TdlgMailSettings::save(QString* error)
{
    MailSettingsFile file;
    if (!file.load(MailSettingsPath(), error))
        return false;
    const QString& f = mergeFields_;
    file.setValue(
        QStringLiteral("StandardSubject"), TranslatePlaceholders(ui_.edStandardSubject->text(), f, false));
    file.setValue(QStringLiteral("StandardBody"), storedBody(ui_.meStandardBody, f));
    file.setValue(
        QStringLiteral("CheckedInSubject"), TranslatePlaceholders(ui_.edAutoSubject->text(), f, false));
    file.setValue(QStringLiteral("CheckedInBody"), storedBody(ui_.meAutoBody, f));
    // Without areas the area pages are not shown, but load() has still put default texts in their
    // widgets. Skipping them keeps those defaults from being written as if the user had entered
    // them.
    if (areas_) {
        file.setValue(
            QStringLiteral("AreaSubject"), TranslatePlaceholders(ui_.edAreaSubject->text(), f, false));
        file.setValue(QStringLiteral("AreaBody"), storedBody(ui_.meAreaBody, f));
        file.setValue(QStringLiteral("AreaResponseSubject"),
            TranslatePlaceholders(ui_.edAreaResponseSubject->text(), f, false));
        file.setValue(QStringLiteral("AreaResponseBody"), storedBody(ui_.meAreaResponseBody, f));
    }
    file.setValue(QStringLiteral("StandardUI"),
        ui_.ckStandardUI->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    file.setValue(
        QStringLiteral("CheckedInUI"), ui_.ckAutoUI->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    file.setValue(QStringLiteral("MailMethod"), ui_.rbSmtp->isChecked() ? QStringLiteral("SMTP") : QString());
    file.setValue(QStringLiteral("From"), ui_.edFrom->text());
    file.setValue(QStringLiteral("Profile"), ui_.edProfile->text());
    // The passwords are encrypted here and decrypted in load(); the two calls must stay paired.
    file.setValue(QStringLiteral("Password"), EncryptSetting(ui_.edPassword->text()));
    file.setValue(QStringLiteral("SmtpFromName"), ui_.edSmtpFromName->text());
    file.setValue(QStringLiteral("SmtpFromEmail"), ui_.edSmtpFromEmail->text());
    file.setValue(QStringLiteral("SmtpServer"), ui_.edSmtpServer->text());
    // The default port 25 is written as empty text, which load() reads as 25 again; 587 is written
    // as "587".
    file.setValue(QStringLiteral("SmtpPort"),
        ui_.udSmtpPort->value() == 25 ? QString() : QString::number(ui_.udSmtpPort->value()));
    file.setValue(QStringLiteral("SmtpUserID"), ui_.edSmtpUserID->text());
    file.setValue(QStringLiteral("SmtpPassword"), EncryptSetting(ui_.edSmtpPassword->text()));
    return file.save(MailSettingsPath(), error);
}

// The index is shifted down by one and then limited to the pages that exist. With areas, 3 opens
// tab 2; without them only tab 0 exists, so 3 opens the check-in page.
bool EditMailSettings(int pageIndex, const QString& mergeFields, bool areasInUse, QWidget* parent)
{
    TdlgMailSettings dialog(mergeFields, areasInUse, parent);
    dialog.load();
    // The page index counts the standard message's page first, which is not shown.
    dialog.pages()->setCurrentIndex(qBound(0, pageIndex - 1, dialog.pages()->count() - 1));
    return dialog.exec() == QDialog::Accepted;
}
