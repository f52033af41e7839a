#include "notify/ui/alarmsettingsdialog.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/ui/clientpicker.h"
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

QString previewCaption()
{
    return QLatin1Char('(') + Translate(QStringLiteral("Preview"), QStringLiteral("Granska")) + QLatin1Char(')');
}

constexpr int kRecordRole = Qt::UserRole + 1;

} // namespace

QString AlarmSettingsFieldList()
{
    return RecipientFieldList(true) + QStringLiteral("Recipient.CurrentVisitors=Mottagarens nuvarande besökare\t");
}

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
    lvPrinters = named(new QTreeWidget(print), "lvPrinters");
    lvPrinters->setHeaderLabels({ QStringLiteral("Skrivare"), QStringLiteral("Layout") });
    lvPrinters->setRootIsDecorated(false);
    lvPrinters->header()->resizeSection(0, 220);
    pl->addWidget(lvPrinters, 1);
    auto* pb = new QVBoxLayout;
    btPrintNew = named(new QPushButton(QStringLiteral("Ny..."), print), "btPrintNew");
    btPrintEdit = named(new QPushButton(QStringLiteral("Ändra..."), print), "btPrintEdit");
    btPrintDelete = named(new QPushButton(QStringLiteral("Ta bort"), print), "btPrintDelete");
    for (QPushButton* b : { btPrintNew, btPrintEdit, btPrintDelete })
        pb->addWidget(b);
    pb->addStretch();
    pl->addLayout(pb);
    layout->addWidget(print);

    auto* mail = named(new QGroupBox(QStringLiteral("E-post"), this), "gbMail");
    auto* ml = new QGridLayout(mail);
    ml->addWidget(new QLabel(QStringLiteral("Layout (pdf)"), mail), 0, 0);
    cbPdfLayout = named(new QComboBox(mail), "cbPdfLayout");
    ml->addWidget(cbPdfLayout, 0, 1);
    ml->addWidget(new QLabel(QStringLiteral("Mottagare"), mail), 1, 0);
    edMailRecipients = named(new QLineEdit(mail), "edMailRecipients");
    ml->addWidget(edMailRecipients, 1, 1);
    Button2 = named(new QPushButton(QStringLiteral("Ändra"), mail), "Button2");
    ml->addWidget(Button2, 1, 2);
    ml->addWidget(new QLabel(QStringLiteral("Ämne"), mail), 2, 0);
    edMailSubject = named(new QLineEdit(mail), "edMailSubject");
    edMailSubject->setReadOnly(true);
    ml->addWidget(edMailSubject, 2, 1);
    Button1 = named(new QPushButton(QStringLiteral("Ändra"), mail), "Button1");
    ml->addWidget(Button1, 2, 2);
    ml->addWidget(new QLabel(QStringLiteral("Meddelande"), mail), 3, 0, Qt::AlignTop);
    meMailBody = named(new QPlainTextEdit(mail), "meMailBody");
    meMailBody->setReadOnly(true);
    ml->addWidget(meMailBody, 3, 1, 1, 2);
    ckMailDisabled = named(new QCheckBox(QStringLiteral("Skicka inte larmlistan med e-post"), mail), "ckMailDisabled");
    ml->addWidget(ckMailDisabled, 4, 1, 1, 2);
    layout->addWidget(mail, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    btOK->setDefault(true);
    btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    // The settings in memory.
    for (const AlarmOutput& o : AlarmOutputs())
        setRow(new QTreeWidgetItem(lvPrinters), o.toRecord());
    const QStringList layouts = QDir(layoutFolder).entryList({ QStringLiteral("*.vml") }, QDir::Files, QDir::Name);
    cbPdfLayout->addItems(layouts);
    const int at = int(layouts.indexOf(AlarmMail().layout));
    cbPdfLayout->setCurrentIndex(at >= 0 ? at : (layouts.isEmpty() ? -1 : 0));
    edMailSubject->setText(TranslatePlaceholders(AlarmMail().subject, fieldList, true));
    meMailBody->setPlainText(TranslatePlaceholders(AlarmMail().body, fieldList, true));
    edMailRecipients->setText(AlarmMail().recipients);
    ckMailDisabled->setChecked(AlarmMail().disabled);

    editOutput = [this](QString& record) {
        PrinterButtonParts parts;
        parts.name = false;
        // An output prints the list of everyone inside or a card each: the
        // editor offers list and card layouts, and the preview, for this
        // edit only.
        PrinterButtonEditorState& editor = PrinterButtonEditor();
        const PrinterButtonEditorState before = editor;
        editor.layType = 10;
        editor.showPreviewEntry = true;
        const bool ok = EditPrinterButtonRecord(record, layoutFolder_, QStringLiteral("Utskrift"), parts);
        editor.layType = before.layType;
        editor.showPreviewEntry = before.showPreviewEntry;
        if (ok && GetRecordValue(QStringLiteral("Printer"), record) == previewCaption())
            record = SetRecordValueKeepEmpty(QStringLiteral("Printer"), QString(), record);
        return ok;
    };
    connect(btPrintNew, &QPushButton::clicked, this, [this] { addOrEditOutput(true); });
    connect(btPrintEdit, &QPushButton::clicked, this, [this] { addOrEditOutput(false); });
    connect(lvPrinters, &QTreeWidget::itemDoubleClicked, this, [this] { addOrEditOutput(false); });
    connect(btPrintDelete, &QPushButton::clicked, this, &TdlgAlarmSettings::deleteOutput);
    connect(lvPrinters, &QTreeWidget::currentItemChanged, this, &TdlgAlarmSettings::updateButtons);
    connect(Button2, &QPushButton::clicked, this, [this] {
        QStringList lines;
        Dataset rows;
        if (frmDbLite()
            && rows.open(frmDbLite()->ADOConnection1(),
                SqlStatement(AdaptSqlDialect(QStringLiteral(
                    "select [id_Mottag], [enamn], [fnamn], [comdep], [email] from [mottag] where [email] <> '' "
                    "order by [fnamn], [enamn], [comdep], [id_Mottag]"))))) {
            for (bool more = rows.first(); more; more = rows.next())
                lines << rows.text(0) + QLatin1Char('\t')
                        + QStringLiteral("%1 %2 %3").arg(rows.text(2), rows.text(1), rows.text(3));
        }
        QString keys = edMailRecipients->text().replace(QLatin1Char(';'), QLatin1Char('\t'));
        QString options;
        options = SetRecordValue(QStringLiteral("Caption"),
            QStringLiteral("Ange de mottagare som larmlistan ska skickas till"), options);
        options = SetRecordValue(QStringLiteral("Width"), QStringLiteral("1024"), options);
        options = SetRecordValue(QStringLiteral("Height"), QStringLiteral("640"), options);
        if (SelectClients(keys, lines, options))
            edMailRecipients->setText(keys.split(QLatin1Char('\t'), Qt::SkipEmptyParts).join(QLatin1Char(';')));
    });
    connect(Button1, &QPushButton::clicked, this, [this] {
        QString subject = edMailSubject->text();
        QString body = meMailBody->toPlainText();
        bool disabled = ckMailDisabled->isChecked();
        if (EditAlertMessage(QStringLiteral("Meddelande vid larm"), QStringLiteral("Email"), subject, body, disabled,
                fieldList_, this)) {
            edMailSubject->setText(subject);
            meMailBody->setPlainText(body);
            ckMailDisabled->setChecked(disabled);
        }
    });
    connect(btOK, &QPushButton::clicked, this, [this] {
        storeSettings();
        accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
    resize(640, 520);
    TranslateForm(this);
}

void TdlgAlarmSettings::setRow(QTreeWidgetItem* item, const QString& record)
{
    const QString printer = GetRecordValue(QStringLiteral("Printer"), record);
    item->setText(0, printer.isEmpty() ? previewCaption() : printer);
    item->setText(1, GetRecordValue(QStringLiteral("FixedLayout"), record));
    item->setData(0, kRecordRole, record);
}

void TdlgAlarmSettings::updateButtons()
{
    const bool selected = lvPrinters->currentItem() != nullptr;
    btPrintEdit->setEnabled(selected);
    btPrintDelete->setEnabled(selected);
}

void TdlgAlarmSettings::addOrEditOutput(bool add)
{
    QTreeWidgetItem* item = add ? nullptr : lvPrinters->currentItem();
    if (!add && !item)
        return;
    QString record = item ? item->data(0, kRecordRole).toString() : QString();
    if (!editOutput || !editOutput(record))
        return;
    if (!item)
        item = new QTreeWidgetItem(lvPrinters);
    setRow(item, record);
    lvPrinters->setCurrentItem(item);
}

void TdlgAlarmSettings::deleteOutput()
{
    QTreeWidgetItem* item = lvPrinters->currentItem();
    if (!item
        || MsgBox(QStringLiteral("Är du säker på att du vill ta bort den här utskriften?"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    delete item;
    updateButtons();
}

void TdlgAlarmSettings::storeSettings()
{
    QList<AlarmOutput> outputs;
    for (int i = 0; i < lvPrinters->topLevelItemCount(); ++i)
        outputs << AlarmOutput::fromRecord(lvPrinters->topLevelItem(i)->data(0, kRecordRole).toString());
    AlarmOutputs() = outputs;
    AlarmMailSettings& m = AlarmMail();
    m.layout = cbPdfLayout->currentText();
    m.subject = TranslatePlaceholders(edMailSubject->text(), fieldList_, false);
    m.body = TranslatePlaceholders(meMailBody->toPlainText(), fieldList_, false);
    m.disabled = ckMailDisabled->isChecked();
    m.recipients = edMailRecipients->text().trimmed();
}

bool EditAlarmSettings(const QString& fieldList, const QString& layoutFolder)
{
    TdlgAlarmSettings dialog(fieldList, layoutFolder);
    return dialog.exec() == QDialog::Accepted;
}
