/*
 * Lets the user edit how alerts are sent and what they say. EditAlertSettings builds the settings
 * dialog, has load() copy the stored record and messages into its widgets and rows, and runs it;
 * nothing goes back until OK calls save(). A message is edited in a second dialog that changes
 * just the row, so Cancel in the main dialog drops it too. Placeholders are stored by field name
 * and shown by caption: load() translates one way, save() the other. save() writes whatever the
 * widgets hold, so load() has to come first.
 */
#include "notify/ui/alertdialogs.h"
#include "notify/ui/dialogparts.h"

#include "notify/alertsettings.h"

#include "foundation/inifile.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using DialogParts::named;
using DialogParts::okCancel;

namespace {

// The captions of a name=caption list, in order.
void fillFieldBox(QComboBox* box, const QString& list)
{
    // Entries are separated by tabs and split at the first equals sign: "epost=E-post" shows
    // E-post and keeps epost as item data, "a=b=c" shows b=c, and a bare "epost" serves as both
    // name and caption.
    for (const QString& entry : list.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString caption = entry.contains(QLatin1Char('=')) ? entry.section(QLatin1Char('='), 1) : name;
        box->addItem(caption, name);
    }
}

// Selects by the stored field name, not the caption, ignoring case; of several matches the last
// wins. An empty or unknown name leaves the box without a selection, which selectedField() reads
// back as an empty string.
void selectField(QComboBox* box, const QString& name)
{
    int found = -1;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toString().compare(name, Qt::CaseInsensitive) == 0)
            found = i;
    }
    box->setCurrentIndex(name.isEmpty() ? -1 : found);
}

QString selectedField(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentData().toString(); }

// The order must match the header labels of lvMessages. Text has to stay last, because load()
// sizes the columns before it to their contents and the last one stretches.
enum Column { Event, Audience, Kind, Subject, Text };

} // namespace

// Builds the widgets and fills the field boxes, but reads no settings. The three field lists are
// kept as members because load() and save() need mergeFields_ for the placeholders.
TdlgAlertSettingsEx::TdlgAlertSettingsEx(const QString& mergeFields, const QString& recipientFields,
                                         const QString& visitorFields, bool areasInUse, QWidget* parent)
    : QDialog(parent), mergeFields_(mergeFields), recipientFields_(recipientFields), visitorFields_(visitorFields),
      areas_(areasInUse)
{
    setObjectName(QStringLiteral("dlgAlertSettingsEx"));
    setWindowTitle(QStringLiteral("Avisering"));
    ui_.edSmtpServer = named(new QLineEdit, "edSmtpServer");
    ui_.udSmtpPort = named(new QSpinBox, "udSmtpPort");
    ui_.udSmtpPort->setRange(0, 65535); // any TCP port
    ui_.edSmtpUserID = named(new QLineEdit, "edSmtpUserID");
    ui_.edSmtpPassword = named(new QLineEdit, "edSmtpPassword");
    ui_.edSmtpPassword->setEchoMode(QLineEdit::Password);
    ui_.edEmailFrom = named(new QLineEdit, "edEmailFrom");
    ui_.cbVisitorEmailFrom = named(new QComboBox, "cbVisitorEmailFrom");
    // Editable, so a fixed sender address can be typed instead of picking the placeholder. The
    // value is therefore read and written as text, not as an item index.
    ui_.cbVisitorEmailFrom->setEditable(true);
    ui_.cbVisitorEmailFrom->addItem(QStringLiteral("{Mottagare Epost}"));
    ui_.edSMSProvider = named(new QLineEdit, "edSMSProvider");
    ui_.edSMSFrom = named(new QLineEdit, "edSMSFrom");
    ui_.cbEmailFld = named(new QComboBox, "cbEmailFld");
    ui_.cbSMSNumberFld = named(new QComboBox, "cbSMSNumberFld");
    ui_.cbVisitorEmailFld = named(new QComboBox, "cbVisitorEmailFld");
    ui_.cbVisitorSmsNumberFld = named(new QComboBox, "cbVisitorSmsNumberFld");
    fillFieldBox(ui_.cbEmailFld, recipientFields_);
    fillFieldBox(ui_.cbSMSNumberFld, recipientFields_);
    fillFieldBox(ui_.cbVisitorEmailFld, visitorFields_);
    fillFieldBox(ui_.cbVisitorSmsNumberFld, visitorFields_);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("E-postserver"), ui_.edSmtpServer);
    form->addRow(QStringLiteral("Port"), ui_.udSmtpPort);
    form->addRow(QStringLiteral("Användar-ID"), ui_.edSmtpUserID);
    form->addRow(QStringLiteral("Lösenord"), ui_.edSmtpPassword);
    form->addRow(QStringLiteral("Avsändare till mottagare"), ui_.edEmailFrom);
    form->addRow(QStringLiteral("Avsändare till besökare"), ui_.cbVisitorEmailFrom);
    form->addRow(QStringLiteral("SMS-tjänst (domän)"), ui_.edSMSProvider);
    form->addRow(QStringLiteral("SMS-avsändare"), ui_.edSMSFrom);
    form->addRow(QStringLiteral("Mottagarens e-postfält"), ui_.cbEmailFld);
    form->addRow(QStringLiteral("Mottagarens mobilnummer"), ui_.cbSMSNumberFld);
    form->addRow(QStringLiteral("Besökarens e-postfält"), ui_.cbVisitorEmailFld);
    form->addRow(QStringLiteral("Besökarens mobilnummer"), ui_.cbVisitorSmsNumberFld);

    ui_.lvMessages = named(new QTreeWidget, "lvMessages");
    ui_.lvMessages->setRootIsDecorated(false);
    ui_.lvMessages->setHeaderLabels({ QStringLiteral("Händelse"), QStringLiteral("Till"),
        QStringLiteral("Typ"), QStringLiteral("Ämne/Avsändare"), QStringLiteral("Text") });
    ui_.lvMessages->header()->setStretchLastSection(true);
    auto* btEditMessage = named(new QToolButton, "btEditMessage");
    btEditMessage->setText(QStringLiteral("Ändra"));
    // With no current row there is nothing to edit; the signal below switches the button on and
    // off as the current row comes and goes.
    btEditMessage->setEnabled(false);
    connect(ui_.lvMessages, &QTreeWidget::currentItemChanged, this,
        [btEditMessage](QTreeWidgetItem* item) { btEditMessage->setEnabled(item != nullptr); });
    connect(btEditMessage, &QToolButton::clicked, this, [this] { editRow(ui_.lvMessages->currentItem()); });
    connect(ui_.lvMessages, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem* item) { editRow(item); });

    auto* buttons = okCancel(this);
    // okCancel() has already wired OK to accept(). Left in place, that connection would close the
    // dialog before save() had run, and a failed save could not keep it open.
    disconnect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // A save that failed said why; the dialog stays with what was typed.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(btEditMessage, 0, Qt::AlignLeft);
    layout->addWidget(ui_.lvMessages, 1);
    layout->addWidget(buttons);
    resize(720, 640);
}

// Can be called again: the fields are overwritten and the rows are rebuilt from an empty list.
void TdlgAlertSettingsEx::load()
{
    const QString r = LoadAlertSettings();
    auto v = [&r](const char* key) { return GetRecordValue(QLatin1String(key), r); };
    ui_.edSmtpServer->setText(v("SmtpServer"));
    // A record without the key gets 25, the standard SMTP port. If the key is there but its text
    // is no number, toInt() gives 0, which the range of the box allows.
    ui_.udSmtpPort->setValue(RecordHasKey(QStringLiteral("SmtpPort"), r) ? v("SmtpPort").toInt() : 25);
    ui_.edSmtpUserID->setText(v("SmtpUserID"));
    // The password is encrypted in the record and plain in the widget; save() encrypts it again.
    ui_.edSmtpPassword->setText(DecryptSetting(v("SmtpPassword")));
    ui_.edEmailFrom->setText(v("Recipient.EmailFrom"));
    ui_.cbVisitorEmailFrom->setEditText(v("Zozuror.EmailFrom"));
    ui_.edSMSProvider->setText(v("SMSProvider"));
    ui_.edSMSFrom->setText(v("SMSFrom"));
    selectField(ui_.cbEmailFld, v("Recipient.EmailField"));
    selectField(ui_.cbSMSNumberFld, v("Recipient.SMSNumberField"));
    selectField(ui_.cbVisitorEmailFld, v("Zozuror.EmailField"));
    selectField(ui_.cbVisitorSmsNumberFld, v("Zozuror.SMSNumberField"));
    ui_.lvMessages->clear();
    for (const QString& event : AlertEvents(areas_)) {
        // One row per channel, so three events make six rows, mail before SMS within an event.
        for (const char* channel : { kAlertEmail, kAlertSms }) {
            QString subject, body;
            bool disabled = false;
            GetAlertMessage(event, QLatin1String(channel), &subject, &disabled, &body);
            auto* row = new QTreeWidgetItem(ui_.lvMessages);
            // Decides just the wording of the audience column; the row is stored by its key,
            // whoever it is meant for.
            const bool visitor = IsVisitorAlertEvent(event);
            row->setText(Event, AlertEventCaption(event));
            row->setText(Audience, Translate(visitor ? QStringLiteral("Zozuror") : QStringLiteral("Recipient"),
                                                 visitor ? QStringLiteral("Besökare") : QStringLiteral("Mottagare")));
            row->setText(Kind, Translate(QLatin1String(channel),
                                             QLatin1String(channel) == QLatin1String(kAlertEmail) ? QStringLiteral("E-post")
                                                                                                  : QStringLiteral("SMS")));
            row->setText(Subject, TranslatePlaceholders(subject, mergeFields_, true));
            row->setText(Text, TranslatePlaceholders(body, mergeFields_, true));
            // The visible captions are translated and can't be mapped back, so the row carries
            // "event.channel" as its key. save() and editRow() split it at the first dot, which
            // requires event names without dots.
            row->setData(Event, Qt::UserRole, event + QLatin1Char('.') + QLatin1String(channel));
            // The check box shows the opposite of the stored flag: checked means the message is
            // sent, unchecked means disabled.
            row->setCheckState(Event, disabled ? Qt::Unchecked : Qt::Checked);
        }
    }
    for (int c = 0; c < Text; ++c)
        ui_.lvMessages->resizeColumnToContents(c);
}

// Changes the row alone. The new texts reach the settings when save() walks the rows, and a null
// row, as when nothing is current, is ignored.
void TdlgAlertSettingsEx::editRow(QTreeWidgetItem* row)
{
    if (!row)
        return;
    // The part after the dot is the channel, which the editor needs to label its first field.
    const QString key = row->data(Event, Qt::UserRole).toString();
    QString subject = row->text(Subject), body = row->text(Text);
    bool disabled = row->checkState(Event) != Qt::Checked;
    // The editor works on captions, as the row shows them.
    if (EditAlertMessage(row->text(Event), key.section(QLatin1Char('.'), 1), subject, body, disabled, QString(), this)) {
        row->setText(Subject, subject);
        row->setText(Text, body);
        row->setCheckState(Event, disabled ? Qt::Unchecked : Qt::Checked);
    }
}

// Works in two steps: the single fields go into the record, then the messages are set row by row,
// and SaveAlertSettings() runs last.
bool TdlgAlertSettingsEx::save()
{
    // Starts from the present record instead of an empty one, so keys that this dialog does not
    // edit are kept.
    QString r = LoadAlertSettings();
    auto set = [&r](const char* key, const QString& value) { r = SetRecordValue(QLatin1String(key), value, r); };
    set("SmtpServer", ui_.edSmtpServer->text().trimmed());
    set("SmtpPort", QString::number(ui_.udSmtpPort->value()));
    set("SmtpUserID", ui_.edSmtpUserID->text().trimmed());
    set("SmtpPassword", EncryptSetting(ui_.edSmtpPassword->text()));
    set("Recipient.EmailFrom", ui_.edEmailFrom->text().trimmed());
    set("Zozuror.EmailFrom", ui_.cbVisitorEmailFrom->currentText().trimmed());
    set("SMSProvider", ui_.edSMSProvider->text().trimmed());
    set("SMSFrom", ui_.edSMSFrom->text().trimmed());
    set("Recipient.EmailField", selectedField(ui_.cbEmailFld));
    set("Recipient.SMSNumberField", selectedField(ui_.cbSMSNumberFld));
    set("Zozuror.EmailField", selectedField(ui_.cbVisitorEmailFld));
    set("Zozuror.SMSNumberField", selectedField(ui_.cbVisitorSmsNumberFld));
    // SaveAlertSettings() is not handed the record, so the new values must be in the cache before
    // it is called.
    SetCachedAlertSettings(r);
    bool stored = true;
    QString error;
    // Stops at the first row that fails, so a later call can't replace the error text of the one
    // that went wrong.
    for (int i = 0; stored && i < ui_.lvMessages->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui_.lvMessages->topLevelItem(i);
        const QString key = row->data(Event, Qt::UserRole).toString();
        // The reverse of load(): captions in the placeholders become field names again, and an
        // unchecked row is passed on as disabled.
        stored = SetAlertMessage(key.section(QLatin1Char('.'), 0, 0), key.section(QLatin1Char('.'), 1),
                                 TranslatePlaceholders(row->text(Subject), mergeFields_, false),
                                 row->checkState(Event) != Qt::Checked,
                                 TranslatePlaceholders(row->text(Text), mergeFields_, false), &error);
    }
    // The short circuit skips the write when a message was refused.
    stored = stored && SaveAlertSettings(&error);
    // The alerts go on with what is stored, not with what could not be.
    if (!stored) {
        ClearAlertSettingsCache();
        if (!error.isEmpty())
            InfoBox(error);
    }
    return stored;
}

// The caption appears in the title alone; the channel decides what the first field is called.
TdlgAlertEditMessage::TdlgAlertEditMessage(const QString& caption, const QString& channel, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAlertEditMessage"));
    setWindowTitle(QStringLiteral("Ändra meddelande - ") + caption);
    ui_.edSubject = named(new QLineEdit, "edSubject");
    ui_.meBody = named(new QPlainTextEdit, "meBody");
    ui_.ckActive = named(new QCheckBox(QStringLiteral("Aktivt")), "ckActive");
    auto* form = new QFormLayout;
    // An SMS has no subject, so the same value holds its sender; both channels can then share one
    // editor and one set of columns.
    form->addRow(channel == QLatin1String(kAlertSms) ? QStringLiteral("Avsändare") : QStringLiteral("Ämne"),
        ui_.edSubject);
    form->addRow(QStringLiteral("Meddelande"), ui_.meBody);
    form->addRow(QString(), ui_.ckActive);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    resize(480, 320);
}

// True means the settings were stored, not merely that OK was pressed, since the dialog accepts
// only after save() succeeded.
bool EditAlertSettings(const QString& mergeFields, const QString& recipientFields, const QString& visitorFields,
                       bool areasInUse, QWidget* parent)
{
    TdlgAlertSettingsEx dialog(mergeFields, recipientFields, visitorFields, areasInUse, parent);
    dialog.load();
    return dialog.exec() == QDialog::Accepted;
}

// Takes the flag as active, while the callers hold it as disabled; EditAlertMessage() inverts it
// on the way in and again on the way out.
void TdlgAlertEditMessage::setMessage(const QString& subject, const QString& body, bool active)
{
    ui_.edSubject->setText(subject);
    ui_.meBody->setPlainText(body);
    ui_.ckActive->setChecked(active);
}

QString TdlgAlertEditMessage::subject() const
{
    return ui_.edSubject->text();
}

// The editor gives its line breaks as a bare LF, also for a text that was set with CRLF.
QString TdlgAlertEditMessage::body() const
{
    return ui_.meBody->toPlainText();
}

bool TdlgAlertEditMessage::active() const
{
    return ui_.ckActive->isChecked();
}

// The three references are both input and result, and are left untouched on Cancel.
bool EditAlertMessage(const QString& caption, const QString& channel, QString& subject, QString& body, bool& disabled,
                      const QString& mergeFields, QWidget* parent)
{
    TdlgAlertEditMessage dialog(caption, channel, parent);
    dialog.setMessage(TranslatePlaceholders(subject, mergeFields, true),
        TranslatePlaceholders(body, mergeFields, true), !disabled);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    subject = TranslatePlaceholders(dialog.subject(), mergeFields, false);
    // Line breaks go back to CRLF, so "Hej\ndå" becomes "Hej\r\ndå". No CR is doubled, because
    // body() returns none.
    body = TranslatePlaceholders(
        dialog.body().replace(QLatin1Char('\n'), QLatin1String("\r\n")), mergeFields, false);
    disabled = !dialog.active();
    return true;
}

bool EditSmsTemplate(const QString& mergeFields, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgSms"));
    dialog.setWindowTitle(QStringLiteral("Meddelande vid incheckning"));
    auto* meCheckedIn = named(new QPlainTextEdit, "meCheckedIn");
    // The template names its fields in braces, as stored messages do, and is translated to
    // captions for display.
    meCheckedIn->setPlainText(
        TranslatePlaceholders(QStringLiteral("Din besökare {fnamn} {enamn} från {foretag} har kommit."), mergeFields, true));
    auto* active = new QCheckBox(QStringLiteral("Aktiv"));
    // Adding the widgets to a layout owned by the dialog makes them its children, so they are
    // destroyed with it when the function returns.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(meCheckedIn);
    layout->addWidget(active);
    layout->addWidget(okCancel(&dialog));
    return dialog.exec() == QDialog::Accepted;
}
