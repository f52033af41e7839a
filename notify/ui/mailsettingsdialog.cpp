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

QString shownBody(const QString& stored, const QString& fields)
{
    return TranslatePlaceholders(QString(stored).replace(QChar(0xFF), QLatin1String("\r\n")), fields, true);
}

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
    edStandardSubject = named(new QLineEdit, "edStandardSubject");
    meStandardBody = named(new QPlainTextEdit, "meStandardBody");
    ckStandardUI = named(new QCheckBox(QStringLiteral("Skicka direkt")), "ckStandardUI");
    edAutoSubject = named(new QLineEdit, "edAutoSubject");
    meAutoBody = named(new QPlainTextEdit, "meAutoBody");
    ckAutoUI = named(new QCheckBox(QStringLiteral("Skicka direkt")), "ckAutoUI");
    edAreaSubject = named(new QLineEdit, "edAreaSubject");
    meAreaBody = named(new QPlainTextEdit, "meAreaBody");
    edAreaResponseSubject = named(new QLineEdit, "edAreaResponseSubject");
    meAreaResponseBody = named(new QPlainTextEdit, "meAreaResponseBody");
    pages_->addTab(messagePage(edAutoSubject, meAutoBody), QStringLiteral("Meddelande vid incheckning"));
    if (areas_) {
        pages_->addTab(messagePage(edAreaSubject, meAreaBody), QStringLiteral("Meddelande till områdesansvarig"));
        pages_->addTab(messagePage(edAreaResponseSubject, meAreaResponseBody), QStringLiteral("Svar från områdesansvarig"));
    }
    // Kept, loaded and saved, but not shown: the standard message, the
    // mail profile and the SMTP panel.
    auto* hidden = new QWidget(this);
    hidden->setVisible(false);
    auto* hiddenLayout = new QVBoxLayout(hidden);
    hiddenLayout->addWidget(messagePage(edStandardSubject, meStandardBody, ckStandardUI));
    hiddenLayout->addWidget(ckAutoUI);
    edFrom = named(new QLineEdit, "edFrom");
    edProfile = named(new QLineEdit, "edProfile");
    edPassword = named(new QLineEdit, "edPassword");
    auto* paAdvanced = named(new QGroupBox(QStringLiteral("SMTP-inställningar")), "paAdvanced");
    auto* smtp = new QFormLayout(paAdvanced);
    rbMapi = named(new QRadioButton(QStringLiteral("MAPI")), "rbMapi");
    rbSmtp = named(new QRadioButton(QStringLiteral("SMTP")), "rbSmtp");
    edSmtpFromName = named(new QLineEdit, "edSmtpFromName");
    edSmtpFromEmail = named(new QLineEdit, "edSmtpFromEmail");
    edSmtpServer = named(new QLineEdit, "edSmtpServer");
    udSmtpPort = named(new QSpinBox, "udSmtpPort");
    udSmtpPort->setRange(0, 65535); // any TCP port
    edSmtpUserID = named(new QLineEdit, "edSmtpUserID");
    edSmtpPassword = named(new QLineEdit, "edSmtpPassword");
    edSmtpPassword->setEchoMode(QLineEdit::Password);
    for (QWidget* w : { static_cast<QWidget*>(edFrom), static_cast<QWidget*>(edProfile), static_cast<QWidget*>(edPassword) })
        hiddenLayout->addWidget(w);
    smtp->addRow(rbMapi, rbSmtp);
    smtp->addRow(QStringLiteral("Avsändarnamn"), edSmtpFromName);
    smtp->addRow(QStringLiteral("E-postadress"), edSmtpFromEmail);
    smtp->addRow(QStringLiteral("Server"), edSmtpServer);
    smtp->addRow(QStringLiteral("Port"), udSmtpPort);
    smtp->addRow(QStringLiteral("Användar-ID"), edSmtpUserID);
    smtp->addRow(QStringLiteral("Lösenord"), edSmtpPassword);
    hiddenLayout->addWidget(paAdvanced);
    connect(rbSmtp, &QRadioButton::toggled, this, [this](bool on) {
        for (QWidget* w : { static_cast<QWidget*>(edSmtpFromName), static_cast<QWidget*>(edSmtpFromEmail),
                            static_cast<QWidget*>(edSmtpServer), static_cast<QWidget*>(udSmtpPort),
                            static_cast<QWidget*>(edSmtpUserID), static_cast<QWidget*>(edSmtpPassword) })
            w->setEnabled(on);
    });

    auto* buttons = okCancel(this);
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

void TdlgMailSettings::load()
{
    MailSettingsFile file;
    file.load(MailSettingsPath());
    auto valueOr = [&file](const char* key, const QString& fallback) {
        return file.hasKey(QLatin1String(key)) ? file.value(QLatin1String(key)) : fallback;
    };
    const QString& f = mergeFields_;
    edStandardSubject->setText(TranslatePlaceholders(file.value(QStringLiteral("StandardSubject")), f, true));
    meStandardBody->setPlainText(shownBody(file.value(QStringLiteral("StandardBody")), f));
    edAutoSubject->setText(TranslatePlaceholders(file.value(QStringLiteral("CheckedInSubject")), f, true));
    meAutoBody->setPlainText(shownBody(file.value(QStringLiteral("CheckedInBody")), f));
    edAreaSubject->setText(TranslatePlaceholders(valueOr("AreaSubject", DefaultAreaSubject()), f, true));
    meAreaBody->setPlainText(shownBody(valueOr("AreaBody", DefaultAreaBody()), f));
    edAreaResponseSubject->setText(TranslatePlaceholders(valueOr("AreaResponseSubject", DefaultAreaResponseSubject()), f, true));
    meAreaResponseBody->setPlainText(shownBody(valueOr("AreaResponseBody", DefaultAreaResponseBody()), f));
    ckStandardUI->setChecked(file.value(QStringLiteral("StandardUI")) != QLatin1String("1"));
    ckAutoUI->setChecked(file.value(QStringLiteral("CheckedInUI")) != QLatin1String("1"));
    const bool smtp = file.value(QStringLiteral("MailMethod")) == QLatin1String("SMTP");
    rbSmtp->setChecked(smtp);
    rbMapi->setChecked(!smtp);
    edFrom->setText(file.value(QStringLiteral("From")));
    edProfile->setText(file.value(QStringLiteral("Profile")));
    edPassword->setText(DecryptSetting(file.value(QStringLiteral("Password"))));
    edSmtpFromName->setText(file.value(QStringLiteral("SmtpFromName")));
    edSmtpFromEmail->setText(file.value(QStringLiteral("SmtpFromEmail")));
    edSmtpServer->setText(file.value(QStringLiteral("SmtpServer")));
    bool ok = false;
    const int port = file.value(QStringLiteral("SmtpPort")).toInt(&ok);
    udSmtpPort->setValue(ok ? port : 25);
    edSmtpUserID->setText(file.value(QStringLiteral("SmtpUserID")));
    edSmtpPassword->setText(DecryptSetting(file.value(QStringLiteral("SmtpPassword"))));
}

bool TdlgMailSettings::save(QString* error)
{
    MailSettingsFile file;
    if (!file.load(MailSettingsPath(), error))
        return false;
    const QString& f = mergeFields_;
    file.setValue(QStringLiteral("StandardSubject"), TranslatePlaceholders(edStandardSubject->text(), f, false));
    file.setValue(QStringLiteral("StandardBody"), storedBody(meStandardBody, f));
    file.setValue(QStringLiteral("CheckedInSubject"), TranslatePlaceholders(edAutoSubject->text(), f, false));
    file.setValue(QStringLiteral("CheckedInBody"), storedBody(meAutoBody, f));
    if (areas_) {
        file.setValue(QStringLiteral("AreaSubject"), TranslatePlaceholders(edAreaSubject->text(), f, false));
        file.setValue(QStringLiteral("AreaBody"), storedBody(meAreaBody, f));
        file.setValue(QStringLiteral("AreaResponseSubject"), TranslatePlaceholders(edAreaResponseSubject->text(), f, false));
        file.setValue(QStringLiteral("AreaResponseBody"), storedBody(meAreaResponseBody, f));
    }
    file.setValue(QStringLiteral("StandardUI"), ckStandardUI->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    file.setValue(QStringLiteral("CheckedInUI"), ckAutoUI->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    file.setValue(QStringLiteral("MailMethod"), rbSmtp->isChecked() ? QStringLiteral("SMTP") : QString());
    file.setValue(QStringLiteral("From"), edFrom->text());
    file.setValue(QStringLiteral("Profile"), edProfile->text());
    file.setValue(QStringLiteral("Password"), EncryptSetting(edPassword->text()));
    file.setValue(QStringLiteral("SmtpFromName"), edSmtpFromName->text());
    file.setValue(QStringLiteral("SmtpFromEmail"), edSmtpFromEmail->text());
    file.setValue(QStringLiteral("SmtpServer"), edSmtpServer->text());
    file.setValue(QStringLiteral("SmtpPort"), udSmtpPort->value() == 25 ? QString() : QString::number(udSmtpPort->value()));
    file.setValue(QStringLiteral("SmtpUserID"), edSmtpUserID->text());
    file.setValue(QStringLiteral("SmtpPassword"), EncryptSetting(edSmtpPassword->text()));
    return file.save(MailSettingsPath(), error);
}

bool EditMailSettings(int pageIndex, const QString& mergeFields, bool areasInUse, QWidget* parent)
{
    TdlgMailSettings dialog(mergeFields, areasInUse, parent);
    dialog.load();
    // The page index counts the standard message's page first, which is not shown.
    dialog.pages()->setCurrentIndex(qBound(0, pageIndex - 1, dialog.pages()->count() - 1));
    return dialog.exec() == QDialog::Accepted;
}
