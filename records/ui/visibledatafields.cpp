/*
 * Lets the user pick which visit columns the search list shows, and rename, resize and add visit
 * fields, in one tabbed dialog. EditVisibleDataFields builds the dialog, runs it and calls finish
 * after OK; finish creates or resizes the columns first, then carries captions and visibility to
 * the table and the settings and packs the answer. Until then the edits live mostly in the list
 * widgets and in sizes_, a record of name=size entries in the same order as the visitor rows.
 * VisibleDataFieldsServices supplies the lookups, the caption dialogs and the column creator.
 */
#include "records/ui/visibledatafields.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/translateform.h"
#include "records/datafieldcolumns.h"
#include "records/interfacelayout.h"
#include "records/ui/dialogbuttons.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kSizeQuestion = QStringLiteral(
    "Om storleken på datafältet minskas kan data i fältet gå förlorade.\r\n\r\nÄr du säker på att du vill fortsätta?");

// The list given as parent takes ownership of the item; the returned pointer is for setting more
// on it, not for deleting.
QListWidgetItem* checkItem(QListWidget* list, const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

// The default creator: each field added or resized in the three visit tables
// together; a field that fails is reported and named in the answer.
QString createInVisitTables(const QString& dataFields)
{
    // dataFields holds name=size entries, such as Extra3=30 and a TAB, and the answer is a TAB
    // list of the names that failed, which finish uses to take those fields back out. One failure
    // does not stop the rest.
    TfrmDbLite* module = frmDbLite();
    const QSqlDatabase db = module ? module->ADOConnection1() : QSqlDatabase();
    QString failed;
    for (int i = 0; i < TabFieldCount(dataFields); ++i) {
        const QString name = RecordKeyAt(i, dataFields);
        const int size = RecordValueAt(i, dataFields).toInt();
        // A negative size for Besokare means the column is not there yet, so it is added;
        // otherwise it is resized. That one table decides for all three.
        const ColumnChange change = DeclaredColumnSize(db, QStringLiteral("Besokare"), name) < 0 ? ColumnChange::Add
                                                                                              : ColumnChange::Resize;
        QString error;
        if (!ChangeDataFieldColumn(db, name, size, change, &error)) {
            if (!error.isEmpty())
                MsgBox(error, MB_OK | MB_ICONERROR);
            failed += name + QLatin1Char('\t');
        }
    }
    return failed;
}

} // namespace

// --- the caption dialog ----------------------------------------------------------------------

TdlgEditCaption::TdlgEditCaption(const QString& title, const QString& caption, bool withSize, int size, QWidget* parent)
    : QDialog(parent), openedSize_(size)
{
    setObjectName(QStringLiteral("dlgEditCaption"));
    setWindowTitle(title.isEmpty() ? QStringLiteral("Ändra ledtext") : title);
    ui_.edCaption = new QLineEdit(caption, this);
    ui_.edCaption->setObjectName(QStringLiteral("edCaption"));
    ui_.edCaption->setMinimumWidth(240);
    ui_.paSize = new QWidget(this);
    ui_.paSize->setObjectName(QStringLiteral("paSize"));
    ui_.seSize = new QSpinBox(ui_.paSize);
    ui_.seSize->setObjectName(QStringLiteral("seSize"));
    // The range comes before the value: a fresh spin box ends at 99 and would cut 150 down to
    // that.
    ui_.seSize->setRange(1, 255);
    ui_.seSize->setValue(size);
    auto* sizeRow = new QHBoxLayout(ui_.paSize);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->addWidget(new QLabel(QStringLiteral("Storlek på datafält"), ui_.paSize));
    sizeRow->addWidget(ui_.seSize);
    sizeRow->addStretch(1);
    ui_.paSize->setVisible(withSize);
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Ledtext"), this));
    layout->addWidget(ui_.edCaption);
    layout->addWidget(ui_.paSize);
    layout->addLayout(OkCancelRow(this, ui_.btnOk, cancel, false));
    // OK goes through confirm, so the size question can keep the dialog open.
    connect(ui_.btnOk, &QPushButton::clicked, this, &TdlgEditCaption::confirm);
    TranslateForm(this);
    if (!title.isEmpty())
        setWindowTitle(title); // the caller's title wins over the form's own
    // The size panel is hidden by now, so the size hint leaves it out; 137 is the least height
    // used.
    if (!withSize)
        setFixedHeight(qMax(137, sizeHint().height()));
}

void TdlgEditCaption::confirm()
{
    // isVisibleTo tells whether the panel shows when the dialog does, so a caption-only dialog
    // asks nothing. Opened with 50, a size of 30 brings the question, while 50 or 60 is accepted
    // at once. Any answer but yes returns to the open dialog.
    if (ui_.paSize->isVisibleTo(this) && ui_.seSize->value() < openedSize_
        && MsgBox(kSizeQuestion, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    accept();
}

QString TdlgEditCaption::caption() const
{
    return ui_.edCaption->text();
}

int TdlgEditCaption::fieldSize() const
{
    return ui_.seSize->value();
}

QString EditCaptionAndSize(const QString& title, const QString& caption, int size)
{
    TdlgEditCaption dialog(title, caption, true, size);
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return QString();
    // Caption, TAB, size, such as Färg TAB 30. Even with an empty caption the text is not empty,
    // so callers can tell it from a cancel.
    return dialog.caption() + QLatin1Char('\t') + QString::number(dialog.fieldSize());
}

QString EditCaption(const QString& caption)
{
    // The size 1 is a filler behind the hidden panel. Cancel gives the old caption back, so
    // changeRecipientCaption can use the answer without a test.
    TdlgEditCaption dialog(QString(), caption, false, 1);
    return RunRecordsDialog(&dialog) == QDialog::Accepted ? dialog.caption() : caption;
}

VisibleDataFieldsServices VisibleDataFieldsServices::standard()
{
    // editLayout is not set here. As long as it is empty, updateLayoutChoice keeps the edit button
    // disabled and the dialog's editLayout returns at once, so a caller that has an editor must
    // add it.
    VisibleDataFieldsServices s;
    s.fieldOfCaption = VisitFieldOfCaption;
    s.fieldSize = VisitFieldSize;
    s.highestExtraField = HighestExtraFieldNumber;
    s.createColumns = createInVisitTables;
    s.editCaptionAndSize = EditCaptionAndSize;
    s.editCaption = EditCaption;
    s.layoutFile = AppFolder() + QStringLiteral("Interface.vmi");
    s.layoutFieldList = InterfaceLayoutFieldList();
    return s;
}

// --- the data-field dialog -----------------------------------------------------------------

TdlgShowDataFieldsEx::TdlgShowDataFieldsEx(Dataset& visitTable, const QString& technicalFields,
                                           const QString& personCaptions, const QString& personFlags,
                                           const QString& recipientCaptions, VisibleDataFieldsSettings& settings,
                                           VisibleDataFieldsServices services, QWidget* parent)
    : QDialog(parent), table_(visitTable), technical_(technicalFields), settings_(settings),
      services_(std::move(services))
{
    setObjectName(QStringLiteral("dlgShowDataFieldsEx"));
    setWindowTitle(QStringLiteral("Datafält"));
    ui_.pcFields = new QTabWidget(this);
    ui_.pcFields->setObjectName(QStringLiteral("pcFields"));

    auto* gridPage = new QWidget;
    ui_.clbGrid = new QListWidget(gridPage);
    ui_.clbGrid->setObjectName(QStringLiteral("clbGrid"));
    {
        auto* layout = new QVBoxLayout(gridPage);
        layout->addWidget(new QLabel(QStringLiteral("Visa i lista"), gridPage));
        layout->addWidget(ui_.clbGrid, 1);
    }
    ui_.pcFields->addTab(gridPage, QStringLiteral("Söklista"));

    auto* visitorPage = new QWidget;
    ui_.clbVisitor = new QListWidget(visitorPage);
    ui_.clbVisitor->setObjectName(QStringLiteral("clbVisitor"));
    ui_.btChangeVisitor = new QPushButton(QStringLiteral("Ändra..."), visitorPage);
    ui_.btChangeVisitor->setObjectName(QStringLiteral("btChangeVisitor"));
    ui_.btNewVisitor = new QPushButton(QStringLiteral("Nytt..."), visitorPage);
    ui_.btNewVisitor->setObjectName(QStringLiteral("btNewVisitor"));
    ui_.rbStandard = new QRadioButton(QStringLiteral("Standard"), visitorPage);
    ui_.rbStandard->setObjectName(QStringLiteral("rbStandard"));
    ui_.rbOwn = new QRadioButton(QStringLiteral("Egen"), visitorPage);
    ui_.rbOwn->setObjectName(QStringLiteral("rbOwn"));
    ui_.btEditLayout = new QPushButton(QStringLiteral("Redigera"), visitorPage);
    ui_.btEditLayout->setObjectName(QStringLiteral("btEditLayout"));
    {
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(ui_.btChangeVisitor);
        buttons->addWidget(ui_.btNewVisitor);
        buttons->addStretch(1);
        auto* listRow = new QHBoxLayout;
        listRow->addWidget(ui_.clbVisitor, 1);
        listRow->addLayout(buttons);
        auto* layoutRow = new QHBoxLayout;
        layoutRow->addWidget(new QLabel(QStringLiteral("Layout av besöksfält:"), visitorPage));
        layoutRow->addWidget(ui_.rbStandard);
        layoutRow->addWidget(ui_.rbOwn);
        layoutRow->addWidget(ui_.btEditLayout);
        layoutRow->addStretch(1);
        auto* layout = new QVBoxLayout(visitorPage);
        layout->addLayout(listRow, 1);
        layout->addLayout(layoutRow);
    }
    ui_.pcFields->addTab(visitorPage, QStringLiteral("Besökare"));

    auto* recipientPage = new QWidget;
    ui_.lbRecipient = new QListWidget(recipientPage);
    ui_.lbRecipient->setObjectName(QStringLiteral("lbRecipient"));
    ui_.btChangeRecipient = new QPushButton(QStringLiteral("Ändra..."), recipientPage);
    ui_.btChangeRecipient->setObjectName(QStringLiteral("btChangeRecipient"));
    {
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(ui_.btChangeRecipient);
        buttons->addStretch(1);
        auto* layout = new QHBoxLayout(recipientPage);
        layout->addWidget(ui_.lbRecipient, 1);
        layout->addLayout(buttons);
    }
    ui_.pcFields->addTab(recipientPage, QStringLiteral("Mottagare"));

    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.pcFields);
    layout->addLayout(OkCancelRow(this, ok, cancel));

    TranslateForm(this);
    // Visa i lista: every column but the technical ones.
    for (int i = 0; i < table_.fieldCount(); ++i) {
        const DatasetField& field = table_.field(i);
        if (IndexOfTabItem(field.name, technical_) >= 0)
            continue;
        // The text of an item can be renamed, so the column name goes along as user data; finish
        // finds the column by it.
        checkItem(ui_.clbGrid, field.label(), field.visible)->setData(Qt::UserRole, field.name);
    }
    // Besökare, with the size record in the same order.
    for (int i = 0; i < TabFieldCount(personCaptions); ++i) {
        const QString caption = TabField(i, personCaptions);
        // Only a 0 unchecks a row, so a flag text that is too short leaves the rest checked: "10"
        // for three captions gives checked, unchecked, checked.
        checkItem(ui_.clbVisitor, caption, personFlags.mid(i, 1) != QLatin1String("0"));
        const QString name = services_.fieldOfCaption(caption);
        // Entry i of sizes_ must describe row i of clbVisitor, since changeVisitorField looks a
        // size up by row. Code that adds or removes a row has to do the same to this record.
        sizes_ = SetRecordValueKeepEmpty(name, QString::number(services_.fieldSize(name)), sizes_);
    }
    // The state finish compares with to find which columns need work.
    sizesAtOpen_ = sizes_;
    for (int i = 0; i < TabFieldCount(recipientCaptions); ++i)
        ui_.lbRecipient->addItem(TabField(i, recipientCaptions));
    for (QListWidget* list : { ui_.clbGrid, ui_.clbVisitor, ui_.lbRecipient }) {
        if (list->count() > 0)
            list->setCurrentRow(0);
    }
    // The own layout counts only while its file exists; without the file the setting is turned off
    // here, before the user has answered.
    const bool own = settings_.interfaceLayout && QFile::exists(services_.layoutFile);
    settings_.interfaceLayout = own;
    (own ? ui_.rbOwn : ui_.rbStandard)->setChecked(true);
    updateLayoutChoice();

    connect(ui_.rbOwn, &QRadioButton::toggled, this, &TdlgShowDataFieldsEx::updateLayoutChoice);
    connect(ui_.btChangeVisitor, &QPushButton::clicked, this, &TdlgShowDataFieldsEx::changeVisitorField);
    connect(ui_.clbVisitor, &QListWidget::itemDoubleClicked, this, &TdlgShowDataFieldsEx::changeVisitorField);
    connect(ui_.btNewVisitor, &QPushButton::clicked, this, &TdlgShowDataFieldsEx::newVisitorField);
    connect(ui_.btChangeRecipient, &QPushButton::clicked, this, &TdlgShowDataFieldsEx::changeRecipientCaption);
    connect(ui_.lbRecipient, &QListWidget::itemDoubleClicked, this, &TdlgShowDataFieldsEx::changeRecipientCaption);
    connect(ui_.btEditLayout, &QPushButton::clicked, this, &TdlgShowDataFieldsEx::editLayout);
}

void TdlgShowDataFieldsEx::updateLayoutChoice()
{
    ui_.btEditLayout->setEnabled(ui_.rbOwn->isChecked() && services_.editLayout);
}

void TdlgShowDataFieldsEx::changeVisitorField()
{
    const int row = ui_.clbVisitor->currentRow();
    if (row < 0)
        return;
    const QString old = ui_.clbVisitor->item(row)->text();
    const QString answer
        = services_.editCaptionAndSize(QStringLiteral("Ändra datafält"), old, RecordValueAt(row, sizes_).toInt());
    if (answer.isEmpty())
        return;
    const QString caption = answer.section(QLatin1Char('\t'), 0, 0);
    const QString size = answer.section(QLatin1Char('\t'), 1);
    // The caption must be free: its own, or no column's of the list.
    if (caption.compare(old, Qt::CaseInsensitive) != 0) {
        // A change of case alone skips this test, since the field's own row in the grid would
        // match it. Returning here also drops a new size given in the same answer.
        for (int i = 0; i < ui_.clbGrid->count(); ++i) {
            if (ui_.clbGrid->item(i)->text().compare(caption, Qt::CaseInsensitive) == 0) {
                MsgBox(QStringLiteral("Denna ledtext används redan på ett annat fält."), MB_OK | MB_ICONINFORMATION);
                return;
            }
        }
    }
    // Stored before the captions are compared, so that a new size under an unchanged caption is
    // kept.
    sizes_ = SetRecordValueKeepEmpty(RecordKeyAt(row, sizes_), size, sizes_);
    if (caption == old)
        return;
    // The grid lists the column under the same caption, so it is renamed along; finish carries the
    // new text from the grid to the table and the caption record.
    for (int i = 0; i < ui_.clbGrid->count(); ++i) {
        if (ui_.clbGrid->item(i)->text() == old) {
            ui_.clbGrid->item(i)->setText(caption);
            break;
        }
    }
    ui_.clbVisitor->item(row)->setText(caption);
}

void TdlgShowDataFieldsEx::newVisitorField()
{
    // added_ counts the fields confirmed in this dialog, whose columns do not exist until finish
    // has them created. With 4 as the highest number and two fields already added, the next is
    // Extra7.
    const QString name = QStringLiteral("Extra") + QString::number(services_.highestExtraField() + added_ + 1);
    const QString answer = services_.editCaptionAndSize(QStringLiteral("Nytt datafält"), name, 30);
    if (answer.isEmpty())
        return;
    ++added_;
    const QString caption = answer.section(QLatin1Char('\t'), 0, 0);
    settings_.captionRecord = SetRecordValue(name, caption, settings_.captionRecord);
    // The new entry lies beyond the end of sizesAtOpen_, so finish treats it as changed and has
    // the column made. The row is added last as well, which keeps rows and sizes in step.
    sizes_ = SetRecordValueKeepEmpty(name, answer.section(QLatin1Char('\t'), 1), sizes_);
    QListWidgetItem* item = checkItem(ui_.clbVisitor, caption, true);
    ui_.clbVisitor->setCurrentItem(item);
}

void TdlgShowDataFieldsEx::changeRecipientCaption()
{
    QListWidgetItem* item = ui_.lbRecipient->currentItem();
    if (item)
        item->setText(services_.editCaption(item->text()));
}

QStringList TdlgShowDataFieldsEx::checkedVisitorFields() const
{
    QStringList fields;
    for (int i = 0; i < ui_.clbVisitor->count(); ++i) {
        if (ui_.clbVisitor->item(i)->checkState() == Qt::Checked)
            fields << services_.fieldOfCaption(ui_.clbVisitor->item(i)->text());
    }
    return fields;
}

void TdlgShowDataFieldsEx::editLayout()
{
    if (!services_.editLayout)
        return;
    const QString file = services_.layoutFile;
    bool generated = false;
    // With no layout file yet, the editor gets one made from the checked visitor fields. If that
    // fails, the message is shown and the editor is not opened.
    if (!QFile::exists(file)) {
        QString error;
        if (!GenerateInterfaceLayout(file, checkedVisitorFields(), &error)) {
            MsgBox(error, MB_OK | MB_ICONERROR);
            return;
        }
        // Marks the file as made here, so that one the user already had is not removed below.
        generated = true;
    }
    // A first version the editor did not save is not left behind.
    if (!services_.editLayout(file, services_.layoutFieldList) && generated)
        QFile::remove(file);
}

QString TdlgShowDataFieldsEx::finish()
{
    // Columns: the entries of the size record that changed, position by position.
    QString changed;
    // If Namn=50, Extra1=30 became Namn=50, Extra1=40, Extra2=30, then changed holds Extra1=40 and
    // Extra2=30. With nothing changed the creator is not called.
    for (int i = 0; i < TabFieldCount(sizes_); ++i) {
        const QString entry = TabField(i, sizes_);
        if (i >= TabFieldCount(sizesAtOpen_) || TabField(i, sizesAtOpen_) != entry)
            changed += entry + QLatin1Char('\t');
    }
    if (!changed.isEmpty()) {
        // The columns come first, because the row of a failed field has to be gone before the
        // visitor flags are built below.
        const QString failed = services_.createColumns(changed);
        for (int f = 0; f < TabFieldCount(failed); ++f) {
            const QString name = TabField(f, failed);
            const QString caption = GetRecordValue(name, settings_.captionRecord);
            // Runs backwards, so that taking a row out does not shift the ones still to be looked
            // at.
            for (int i = ui_.clbVisitor->count() - 1; i >= 0; --i) {
                const QString text = ui_.clbVisitor->item(i)->text();
                if (text.compare(caption.isEmpty() ? name : caption, Qt::CaseInsensitive) == 0) {
                    // takeItem hands the item over to the caller, who must delete it.
                    delete ui_.clbVisitor->takeItem(i);
                    // The size entry goes with the row, to keep the two in step.
                    const int at = IndexOfKey(name, sizes_);
                    if (at >= 0)
                        sizes_ = AddTrailingTab(DeleteTabField(at, sizes_));
                }
            }
            settings_.captionRecord = SetRecordValue(name, QString(), settings_.captionRecord);
        }
    }
    // Captions and visibility of the listed columns.
    for (int i = 0; i < ui_.clbGrid->count(); ++i) {
        const QListWidgetItem* item = ui_.clbGrid->item(i);
        const QString name = item->data(Qt::UserRole).toString();
        const int index = table_.fieldIndex(name);
        if (index < 0)
            continue;
        if (item->text() != table_.field(index).label()) {
            table_.setDisplayLabel(index, item->text());
            settings_.captionRecord = SetRecordValue(name, item->text(), settings_.captionRecord);
        }
        const bool checked = item->checkState() == Qt::Checked;
        if (checked != table_.field(index).visible) {
            // The name is looked up first, so it is not added twice. The trailing TAB matters
            // because new names are appended directly: showing A again in A TAB B TAB must leave B
            // TAB.
            const int hidden = IndexOfTabItem(name, settings_.hiddenColumns);
            if (checked && hidden >= 0)
                settings_.hiddenColumns = AddTrailingTab(DeleteTabField(hidden, settings_.hiddenColumns));
            else if (!checked && hidden < 0)
                settings_.hiddenColumns += name + QLatin1Char('\t');
        }
    }
    // Technical columns are not offered in the list, so any that the table still shows are hidden
    // here.
    for (int i = 0; i < TabFieldCount(technical_); ++i) {
        const int index = table_.fieldIndex(TabField(i, technical_));
        if (index >= 0 && table_.field(index).visible)
            table_.setFieldVisible(index, false);
    }
    // One digit per visitor row, the character 0xFF, then the recipient captions: three rows with
    // the second unchecked and two captions give 101, 0xFF, Namn TAB Telefon TAB. The digits
    // follow the rows left after failed fields were removed.
    QString result;
    for (int i = 0; i < ui_.clbVisitor->count(); ++i)
        result += ui_.clbVisitor->item(i)->checkState() == Qt::Checked ? QLatin1Char('1') : QLatin1Char('0');
    result += QChar(0xFF);
    for (int i = 0; i < ui_.lbRecipient->count(); ++i)
        result += ui_.lbRecipient->item(i)->text() + QLatin1Char('\t');
    // Checked again, as the layout file may have come or gone while the dialog was open.
    settings_.interfaceLayout = ui_.rbOwn->isChecked() && QFile::exists(services_.layoutFile);
    return result;
}

bool GenerateInterfaceLayout(const QString& fileName, const QStringList& fields, QString* error)
{
    return WriteInterfaceLayout(fileName, fields, error);
}

bool EditVisibleDataFields(Dataset& visitTable, const QString& technicalFields, const QString& personCaptions,
                           const QString& personFlags, const QString& recipientCaptions,
                           VisibleDataFieldsSettings& settings, QString& result,
                           const VisibleDataFieldsServices& services)
{
    TdlgShowDataFieldsEx dialog(visitTable, technicalFields, personCaptions, personFlags, recipientCaptions, settings,
                                services);
    // Cleared before the dialog runs, so a cancel leaves an empty result along with false.
    result.clear();
    if (RunRecordsDialog(&dialog) != QDialog::Accepted)
        return false;
    // finish reads the dialog's lists and changes columns, table and settings, so it is called
    // once, after OK and while the dialog still exists.
    result = dialog.finish();
    return true;
}
