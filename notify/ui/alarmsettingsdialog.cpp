/*
 * Lets the user edit what happens at an alarm: the printouts to make and the mail that carries the
 * alarm list. The dialog fills its widgets from the settings in memory, works on those widgets
 * alone, and writes everything back in one go on OK, so Cancel needs no undoing. Each row of the
 * printer list carries its whole output record as hidden data, and the visible columns are derived
 * from it. Subject and body are shown with translated placeholders and turned back when stored.
 * Nothing here saves the settings beyond memory; a caller learns from EditAlarmSettings whether
 * they were accepted.
 */
#include "notify/ui/alarmsettingsdialog.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/ui/clientpicker.h"
#include "editor/ui/layoutpreview.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/translateform.h"
#include "notify/alarmlist.h"
#include "notify/alertsettings.h"
#include "notify/ui/alertdialogs.h"
#include "printing/printerbuttons.h"
#include "printing/ui/printerbuttondialogs.h"

#include "notify/ui/dialogparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using DialogParts::named;

// Stands in the list for an output without a printer. The text follows the language, so it is for
// display and comparison and must not end up in a stored record.
QString previewCaption()
{
    return QLatin1Char('(') + Translate(QStringLiteral("Preview"), QStringLiteral("Granska")) + QLatin1Char(')');
}

// The role under which column 0 of a row keeps the full output record.
constexpr int kRecordRole = Qt::UserRole + 1;

} // namespace

// Adds the field that only the alarm message has to the recipient fields. The closing tab ends the
// entry, so that further ones can be appended.
QString AlarmSettingsFieldList()
{
    return RecipientFieldList(true) + QStringLiteral("Recipient.CurrentVisitors=Mottagarens nuvarande besökare\t");
}

// Builds the widgets, fills them from the settings, and only then connects the signals. The slots
// use fieldList_ and layoutFolder_, the dialog's own copies, as the references passed in may be
// gone when a button is pressed.
TdlgAlarmSettings::TdlgAlarmSettings(const QString& fieldList, const QString& layoutFolder, QWidget* parent)
    : QDialog(parent)
    , fieldList_(fieldList)
    , layoutFolder_(layoutFolder)
{
    setObjectName(QStringLiteral("dlgAlarmSettings"));
    setWindowTitle(QStringLiteral("Inställningar vid larm"));
    auto* layout = new QVBoxLayout(this);

    auto* print = named(new QGroupBox(QStringLiteral("Utskrift"), this), "gbPrint");
    auto* pl = new QHBoxLayout(print);
    ui_.lvPrinters = named(new QTreeWidget(print), "lvPrinters");
    ui_.lvPrinters->setHeaderLabels({ QStringLiteral("Skrivare"), QStringLiteral("Layout") });
    ui_.lvPrinters->setRootIsDecorated(false);
    ui_.lvPrinters->header()->resizeSection(0, 220);
    pl->addWidget(ui_.lvPrinters, 1);
    auto* pb = new QVBoxLayout;
    ui_.btPrintNew = named(new QPushButton(QStringLiteral("Ny..."), print), "btPrintNew");
    ui_.btPrintEdit = named(new QPushButton(QStringLiteral("Ändra..."), print), "btPrintEdit");
    ui_.btPrintDelete = named(new QPushButton(QStringLiteral("Ta bort"), print), "btPrintDelete");
    for (QPushButton* b : { ui_.btPrintNew, ui_.btPrintEdit, ui_.btPrintDelete })
        pb->addWidget(b);
    pb->addStretch();
    pl->addLayout(pb);
    layout->addWidget(print);

    auto* mail = named(new QGroupBox(QStringLiteral("E-post"), this), "gbMail");
    auto* ml = new QGridLayout(mail);
    ml->addWidget(new QLabel(QStringLiteral("Layout (pdf)"), mail), 0, 0);
    ui_.cbPdfLayout = named(new QComboBox(mail), "cbPdfLayout");
    ml->addWidget(ui_.cbPdfLayout, 0, 1);
    ml->addWidget(new QLabel(QStringLiteral("Mottagare"), mail), 1, 0);
    ui_.edMailRecipients = named(new QLineEdit(mail), "edMailRecipients");
    ml->addWidget(ui_.edMailRecipients, 1, 1);
    ui_.Button2 = named(new QPushButton(QStringLiteral("Ändra"), mail), "Button2");
    ml->addWidget(ui_.Button2, 1, 2);
    ml->addWidget(new QLabel(QStringLiteral("Ämne"), mail), 2, 0);
    ui_.edMailSubject = named(new QLineEdit(mail), "edMailSubject");
    // Changed only through the message editor behind Button1, as is the body, because the text
    // holds translated placeholders that must be recognised again when stored.
    ui_.edMailSubject->setReadOnly(true);
    ml->addWidget(ui_.edMailSubject, 2, 1);
    ui_.Button1 = named(new QPushButton(QStringLiteral("Ändra"), mail), "Button1");
    ml->addWidget(ui_.Button1, 2, 2);
    ml->addWidget(new QLabel(QStringLiteral("Meddelande"), mail), 3, 0, Qt::AlignTop);
    ui_.meMailBody = named(new QPlainTextEdit(mail), "meMailBody");
    ui_.meMailBody->setReadOnly(true);
    ml->addWidget(ui_.meMailBody, 3, 1, 1, 2);
    ui_.ckMailDisabled = named(new QCheckBox(QStringLiteral("Skicka inte larmlistan med e-post"), mail), "ckMailDisabled");
    ml->addWidget(ui_.ckMailDisabled, 4, 1, 1, 2);
    layout->addWidget(mail, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ui_.btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    ui_.btOK->setDefault(true);
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    layout->addLayout(buttons);

    // The settings in memory.
    for (const AlarmOutput& o : AlarmOutputs())
        setRow(new QTreeWidgetItem(ui_.lvPrinters), o.toRecord());
    const QStringList layouts = QDir(layoutFolder).entryList({ QStringLiteral("*.vml") }, QDir::Files, QDir::Name);
    ui_.cbPdfLayout->addItems(layouts);
    const int at = int(layouts.indexOf(AlarmMail().layout));
    // If the stored layout is no longer in the folder, the first one is chosen, and OK then stores
    // that one. An empty folder gives -1, no selection, and an empty layout name.
    ui_.cbPdfLayout->setCurrentIndex(at >= 0 ? at : (layouts.isEmpty() ? -1 : 0));
    // The last argument gives the direction: true turns stored placeholders into the shown ones,
    // and storeSettings passes false for the way back.
    ui_.edMailSubject->setText(TranslatePlaceholders(AlarmMail().subject, fieldList, true));
    ui_.meMailBody->setPlainText(TranslatePlaceholders(AlarmMail().body, fieldList, true));
    ui_.edMailRecipients->setText(AlarmMail().recipients);
    ui_.ckMailDisabled->setChecked(AlarmMail().disabled);

    // Kept in a member that addOrEditOutput calls and checks for being empty. It changes the
    // record in place and returns false when the user cancels.
    editOutput = [this](QString& record) {
        PrinterButtonParts parts;
        parts.name = false;
        // An output prints the list of everyone inside or a card each: the
        // editor offers list and card layouts, and the preview, for this
        // edit only.
        PrinterButtonEditorState& editor = PrinterButtonEditor();
        // The editor state is shared with other users of the printer button editor. Both changed
        // values are put back right after the call, whether it ended in OK or not.
        const PrinterButtonEditorState before = editor;
        editor.layType = 10;
        editor.showPreviewEntry = true;
        const bool ok
            = EditPrinterButtonRecord(record, layoutFolder_, QStringLiteral("Utskrift"), parts, ShowLayoutPreviewEx);
        editor.layType = before.layType;
        editor.showPreviewEntry = before.showPreviewEntry;
        // The editor hands back the preview entry as its caption. It is stored as an empty
        // printer, with the key kept, so the record means the same in another language; setRow
        // shows the caption again.
        if (ok && GetRecordValue(QStringLiteral("Printer"), record) == previewCaption())
            record = SetRecordValueKeepEmpty(QStringLiteral("Printer"), QString(), record);
        return ok;
    };
    connect(ui_.btPrintNew, &QPushButton::clicked, this, [this] { addOrEditOutput(true); });
    connect(ui_.btPrintEdit, &QPushButton::clicked, this, [this] { addOrEditOutput(false); });
    connect(ui_.lvPrinters, &QTreeWidget::itemDoubleClicked, this, [this] { addOrEditOutput(false); });
    connect(ui_.btPrintDelete, &QPushButton::clicked, this, &TdlgAlarmSettings::deleteOutput);
    connect(ui_.lvPrinters, &QTreeWidget::currentItemChanged, this, &TdlgAlarmSettings::updateButtons);
    connect(ui_.Button2, &QPushButton::clicked, this, [this] {
        QStringList lines;
        Dataset rows;
        // Without a database, or if the query fails, the list stays empty and the picker opens all
        // the same. The condition on email leaves out recipients with an empty address and also
        // those with NULL, as that comparison is not true for them.
        if (frmDbLite()
            && rows.open(frmDbLite()->ADOConnection1(),
                SqlStatement(AdaptSqlDialect(QStringLiteral(
                    "select [id_Mottag], [enamn], [fnamn], [comdep], [email] from [mottag] where [email] <> '' "
                    "order by [fnamn], [enamn], [comdep], [id_Mottag]"))))) {
            // Each line is the key, a tab and the text to show: id 12 with enamn Ek, fnamn Bo and
            // comdep Acme gives "12", a tab and "Bo Ek Acme". All three values go into one arg()
            // call, so a %1 inside a name is not replaced in turn.
            for (bool more = rows.first(); more; more = rows.next())
                lines << rows.text(0) + QLatin1Char('\t')
                        + QStringLiteral("%1 %2 %3").arg(rows.text(2), rows.text(1), rows.text(3));
        }
        // The field holds keys separated by semicolons, the picker wants tabs: "12;15" becomes 12,
        // tab, 15. This is a copy, so the field is untouched until the picker is accepted.
        QString keys = ui_.edMailRecipients->text().replace(QLatin1Char(';'), QLatin1Char('\t'));
        QString options;
        options = SetRecordValue(QStringLiteral("Caption"),
            QStringLiteral("Ange de mottagare som larmlistan ska skickas till"), options);
        options = SetRecordValue(QStringLiteral("Width"), QStringLiteral("1024"), options);
        options = SetRecordValue(QStringLiteral("Height"), QStringLiteral("640"), options);
        if (SelectClients(keys, lines, options))
            ui_.edMailRecipients->setText(keys.split(QLatin1Char('\t'), Qt::SkipEmptyParts).join(QLatin1Char(';')));
    });
    // The editor works on copies, and the widgets take them over only if it returns true. The
    // check box is among them because the editor can also switch the mail off.
    connect(ui_.Button1, &QPushButton::clicked, this, [this] {
        QString subject = ui_.edMailSubject->text();
        QString body = ui_.meMailBody->toPlainText();
        bool disabled = ui_.ckMailDisabled->isChecked();
        if (EditAlertMessage(QStringLiteral("Meddelande vid larm"), QStringLiteral("Email"), subject, body, disabled,
                fieldList_, this)) {
            ui_.edMailSubject->setText(subject);
            ui_.meMailBody->setPlainText(body);
            ui_.ckMailDisabled->setChecked(disabled);
        }
    });
    // Stored before accept(), so the settings are complete when exec() returns to the caller.
    connect(ui_.btOK, &QPushButton::clicked, this, [this] {
        storeSettings();
        accept();
    });
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the first state of the Edit and Delete buttons, since the signal comes only when the
    // current row changes.
    updateButtons();
    resize(640, 520);
    // Comes last, when all widgets and their texts are in place.
    TranslateForm(this);
}

// The two columns are for show. The whole record goes into the row's data, so values without a
// column survive an edit and reach storeSettings.
void TdlgAlarmSettings::setRow(QTreeWidgetItem* item, const QString& record)
{
    const QString printer = GetRecordValue(QStringLiteral("Printer"), record);
    item->setText(0, printer.isEmpty() ? previewCaption() : printer);
    item->setText(1, GetRecordValue(QStringLiteral("FixedLayout"), record));
    item->setData(0, kRecordRole, record);
}

void TdlgAlarmSettings::updateButtons()
{
    const bool selected = ui_.lvPrinters->currentItem() != nullptr;
    ui_.btPrintEdit->setEnabled(selected);
    ui_.btPrintDelete->setEnabled(selected);
}

// Serves both New and Edit. The record is edited as a copy, and a new row is created only after
// the editor has been accepted, so cancelling leaves neither an empty row nor a half-changed one.
void TdlgAlarmSettings::addOrEditOutput(bool add)
{
    QTreeWidgetItem* item = add ? nullptr : ui_.lvPrinters->currentItem();
    if (!add && !item)
        return;
    QString record = item ? item->data(0, kRecordRole).toString() : QString();
    if (!editOutput || !editOutput(record))
        return;
    if (!item)
        item = new QTreeWidgetItem(ui_.lvPrinters);
    setRow(item, record);
    // Making a new row current also enables Edit and Delete, through currentItemChanged.
    ui_.lvPrinters->setCurrentItem(item);
}

void TdlgAlarmSettings::deleteOutput()
{
    QTreeWidgetItem* item = ui_.lvPrinters->currentItem();
    // The question is asked only when there is a row to delete, and any answer but Yes leaves it
    // alone.
    if (!item
        || MsgBox(QStringLiteral("Är du säker på att du vill ta bort den här utskriften?"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    delete item;
    updateButtons();
}

// Replaces the outputs in memory with the rows in their shown order, then the mail settings. Both
// accessors return references, so the assignments take effect at once for all who read the
// settings.
void TdlgAlarmSettings::storeSettings()
{
    QList<AlarmOutput> outputs;
    for (int i = 0; i < ui_.lvPrinters->topLevelItemCount(); ++i)
        outputs << AlarmOutput::fromRecord(ui_.lvPrinters->topLevelItem(i)->data(0, kRecordRole).toString());
    AlarmOutputs() = outputs;
    AlarmMailSettings& m = AlarmMail();
    m.layout = ui_.cbPdfLayout->currentText();
    // Turns the shown placeholders back, using the same field list that translated them when the
    // dialog was filled.
    m.subject = TranslatePlaceholders(ui_.edMailSubject->text(), fieldList_, false);
    m.body = TranslatePlaceholders(ui_.meMailBody->toPlainText(), fieldList_, false);
    m.disabled = ui_.ckMailDisabled->isChecked();
    m.recipients = ui_.edMailRecipients->text().trimmed();
}

// Returns true only after OK, when the settings in memory are already replaced. On Cancel or when
// the window is closed they are as before.
bool EditAlarmSettings(const QString& fieldList, const QString& layoutFolder)
{
    TdlgAlarmSettings dialog(fieldList, layoutFolder);
    return dialog.exec() == QDialog::Accepted;
}
