/*
 * Edits the data fields of a dataset: one dialog changes the caption and size of a single field,
 * another lists all fields with their ticks. The list dialog keeps its working state in rows_ and
 * rebuilds the tree from it, pairing row and item by position. Every action therefore reads the
 * ticks back first, then changes rows_, then fills the tree again. Nothing is handed to the
 * alterer until OK, when finish() applies all rows at once and keeps the results for the caller.
 */
#include "records/ui/datafielddialogs.h"

#include "foundation/records.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/fieldarrangement.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

// Mode 1 means a new field; it changes the title and the default size. The whole record is kept so
// that record() can return it with only two values replaced.
TdlgEditDataField::TdlgEditDataField(const QString& record, int mode, QWidget* parent)
    : QDialog(parent), record_(record)
{
    setObjectName(QStringLiteral("dlgEditDataField"));
    const QString name = GetRecordValue(QStringLiteral("FieldName"), record);
    setWindowTitle((mode == 1 ? QStringLiteral("Nytt datafält ") : QStringLiteral("Ändra datafält ")) + name);
    ui_.edCaption = new QLineEdit(this);
    ui_.edCaption->setObjectName(QStringLiteral("edCaption"));
    const QString label = GetRecordValue(QStringLiteral("FieldDisplayLabel"), record);
    // A field without a label of its own shows its name, so the box does not open empty for it.
    ui_.edCaption->setText(label.isEmpty() ? name : label);
    ui_.seSize = new QSpinBox(this);
    ui_.seSize->setObjectName(QStringLiteral("seSize"));
    ui_.seSize->setRange(-1, 255);
    // A missing size reads as 0. For a new field that becomes 50; for an existing one it stays 0
    // and locks the box below, so a field without a size cannot be given one.
    int size = GetRecordInt(QStringLiteral("FieldSize"), record, 0);
    if (size == 0 && mode == 1)
        size = 50;
    ui_.seSize->setValue(size);
    ui_.seSize->setEnabled(size != 0);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Ledtext"), ui_.edCaption);
    form->addRow(QStringLiteral("Fältstorlek"), ui_.seSize);
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(OkCancelRow(this, ui_.btnOk, cancel));
}

// Starts from the record passed in, so keys that this dialog does not show are carried through.
QString TdlgEditDataField::record() const
{
    QString r = SetRecordValue(QStringLiteral("FieldDisplayLabel"), ui_.edCaption->text(), record_);
    return SetRecordValue(QStringLiteral("FieldSize"), QString::number(ui_.seSize->value()), r);
}

// The caller's record is written only after OK; on cancel it keeps its old content and the result
// is false.
bool EditDataField(QString& record, int mode)
{
    TdlgEditDataField dialog(record, mode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    record = dialog.record();
    return true;
}

namespace {

// A row whose caption begins with "-" is drawn as a line across the row,
// with the rest of its caption centred on it.
class SeparatorDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Each cell is painted on its own, so every column asks column 0 whether its row is a
        // separator.
        const QString caption = index.siblingAtColumn(0).data().toString();
        if (!caption.startsWith(QLatin1Char('-'))) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QRect r = option.rect;
        const int y = r.center().y();
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        // The cells draw their parts at the same height and without gaps, so they join into one
        // line. Only the outer ends, in the first and last column, are drawn in by 4 pixels.
        painter->drawLine(r.left() + (index.column() == 0 ? 4 : 0), y,
                          r.right() - (index.column() == 3 ? 4 : 0), y);
        const QString rest = caption.mid(1).trimmed();
        // The text is drawn once, in the first column and centred within that cell, not across the
        // whole row. A caption of "-" alone gives just the line.
        if (index.column() == 0 && !rest.isEmpty()) {
            const QString text = QLatin1Char(' ') + rest + QLatin1Char(' ');
            QRect box = option.fontMetrics.boundingRect(text);
            box.moveCenter(r.center());
            // Covers the line behind the text with the background colour; the blanks on both sides
            // of the text leave a small gap.
            painter->fillRect(box, option.palette.base());
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawText(box, Qt::AlignCenter, text);
        }
        // The view uses the same painter for the cells that follow, so the changed pen must not
        // stay behind.
        painter->restore();
    }
};

} // namespace

TdlgEditDataFields::TdlgEditDataFields(const Dataset& dataset, const DataFieldEditorOptions& options,
                                       DataFieldAlterer alterer, QWidget* parent)
    : QDialog(parent), dataset_(dataset), options_(options), alterer_(std::move(alterer))
{
    setObjectName(QStringLiteral("dlgEditDataFields"));
    setWindowTitle(QStringLiteral("Ändra datafält"));
    // Held in a member, so the arrangement dialog can be replaced by another function before
    // arrange() runs.
    arrangeFields = EditFieldArrangement;
    ui_.lvFields = new QTreeWidget(this);
    ui_.lvFields->setObjectName(QStringLiteral("lvFields"));
    ui_.lvFields->setRootIsDecorated(false);
    ui_.lvFields->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing inside the cells is off because a double click opens the dialog for the field
    // instead.
    ui_.lvFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.lvFields->setHeaderLabels({ QStringLiteral("Namn"), QStringLiteral("Fältnamn"), QStringLiteral("Typ"),
                                QStringLiteral("Storlek") });
    const int widths[] = { 150, 90, 80, 46 };
    for (int i = 0; i < 4; ++i)
        ui_.lvFields->setColumnWidth(i, widths[i]);
    ui_.lvFields->headerItem()->setTextAlignment(3, Qt::AlignRight);
    ui_.lvFields->setItemDelegate(new SeparatorDelegate(ui_.lvFields));
    ui_.lvFields->setMinimumWidth(150 + 90 + 80 + 46 + 24);
    ui_.btnNew = new QPushButton(QStringLiteral("Nytt"), this);
    ui_.btnNew->setObjectName(QStringLiteral("btnNew"));
    ui_.btnNew->setVisible(options.showNew);
    ui_.btnChange = new QPushButton(QStringLiteral("Ändra"), this);
    ui_.btnChange->setObjectName(QStringLiteral("btnChange"));
    ui_.btnArrangement = new QPushButton(QStringLiteral("Inmatningsfält"), this);
    ui_.btnArrangement->setObjectName(QStringLiteral("btnArrangement"));
    ui_.btnArrangement->setVisible(options.showArrangement);
    ui_.cbShowSystem = new QCheckBox(QStringLiteral("Visa systemfält"), this);
    ui_.cbShowSystem->setObjectName(QStringLiteral("cbShowSystem"));
    ui_.cbShowSystem->setVisible(!options.systemFields.isEmpty());
    ui_.cbShowSystem->setEnabled(options.systemFieldsEnabled);

    auto* side = new QVBoxLayout;
    side->addWidget(ui_.btnArrangement);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(ui_.lvFields, 1);
    body->addLayout(side);
    auto* tools = new QHBoxLayout;
    tools->addWidget(ui_.btnNew);
    tools->addWidget(ui_.btnChange);
    tools->addWidget(ui_.cbShowSystem);
    tools->addStretch();
    QPushButton* cancel = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addLayout(tools);
    // The buttons are connected here, since OK must go through finish() and apply the rows before
    // the dialog closes.
    layout->addLayout(OkCancelRow(this, ui_.btnOk, cancel, false));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btnOk, &QPushButton::clicked, this, &TdlgEditDataFields::finish);
    connect(ui_.btnNew, &QPushButton::clicked, this, &TdlgEditDataFields::newField);
    connect(ui_.btnChange, &QPushButton::clicked, this, &TdlgEditDataFields::changeField);
    connect(ui_.btnArrangement, &QPushButton::clicked, this, &TdlgEditDataFields::arrange);
    connect(ui_.cbShowSystem, &QCheckBox::toggled, this, &TdlgEditDataFields::showSystemFields);
    connect(ui_.lvFields, &QTreeWidget::itemSelectionChanged, this, &TdlgEditDataFields::updateButtons);
    // A double click does not pass the button's enabled state, so changeField() makes the same
    // checks itself.
    connect(ui_.lvFields, &QTreeWidget::itemDoubleClicked, this, &TdlgEditDataFields::changeField);
    resize(540, 420);

    // Starts without the system rows, matching the unticked box; showSystemFields() adds them on
    // request.
    rows_ = DataFieldRowsOf(dataset, options.builtInFields, options.systemFields, false);
    fill();
}

// Copies the ticks from the tree into rows_ by position. It has to run while the two still match,
// that is before rows_ gains or loses rows and before fill() clears the tree. Separators have no
// tick and read as unticked.
void TdlgEditDataFields::readChecks()
{
    for (int i = 0; i < ui_.lvFields->topLevelItemCount() && i < rows_.size(); ++i)
        rows_[i].checked = ui_.lvFields->topLevelItem(i)->checkState(0) == Qt::Checked;
}

// Rebuilds the tree from rows_ and loses any tick not yet saved by readChecks(). The current row
// is remembered by position, because the items themselves are deleted.
void TdlgEditDataFields::fill()
{
    const int current = ui_.lvFields->currentItem() ? ui_.lvFields->indexOfTopLevelItem(ui_.lvFields->currentItem()) : -1;
    ui_.lvFields->clear();
    for (const DataFieldRow& row : rows_) {
        auto* item = new QTreeWidgetItem(ui_.lvFields, { row.caption, row.name, row.typeName, row.size });
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        if (!row.isSeparator())
            item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
        for (int c = 0; c < 4; ++c) {
            if (row.builtIn)
                item->setBackground(c, QToolTip::palette().toolTipBase());
            // Grey for system fields goes before blue for edited ones.
            if (row.system)
                item->setForeground(c, Qt::gray);
            else if (!row.editedRecord.isEmpty())
                item->setForeground(c, Qt::blue);
        }
        if (row.system || row.isSeparator())
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
    // The list may have become shorter, for example when the system fields were hidden, so the old
    // position is used only if it still exists.
    if (current >= 0 && current < ui_.lvFields->topLevelItemCount())
        ui_.lvFields->setCurrentItem(ui_.lvFields->topLevelItem(current));
    updateButtons();
}

void TdlgEditDataFields::updateButtons()
{
    const int i = ui_.lvFields->currentItem() ? ui_.lvFields->indexOfTopLevelItem(ui_.lvFields->currentItem()) : -1;
    ui_.btnChange->setEnabled(i >= 0 && !rows_[i].system && !rows_[i].isSeparator());
}

// Proposes the next free field name, which is also its first caption. Cancelling the field dialog
// leaves the list of rows as it was.
void TdlgEditDataFields::newField()
{
    readChecks();
    QString record = SetRecordValue(QStringLiteral("FieldName"), NextExtraFieldName(rows_), QString());
    record = SetRecordValue(QStringLiteral("FieldDisplayLabel"), GetRecordValue(QStringLiteral("FieldName"), record), record);
    // Size 0 together with mode 1 makes the field dialog suggest 50.
    record = SetRecordValue(QStringLiteral("FieldSize"), QStringLiteral("0"), record);
    if (!editField(record, 1))
        return;
    // New fields go ahead of the first system row, which keeps the system rows last. With five
    // ordinary rows and three system rows the new one gets index 5; without system rows it goes at
    // the end.
    int at = int(rows_.size());
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i].system) {
            at = i;
            break;
        }
    }
    rows_.insert(at, NewDataFieldRow(record));
    fill();
    // Has to come after fill(), which puts the selection back on the row that was current before.
    ui_.lvFields->setCurrentItem(ui_.lvFields->topLevelItem(at));
    ui_.lvFields->setFocus();
}

void TdlgEditDataFields::changeField()
{
    const int i = ui_.lvFields->currentItem() ? ui_.lvFields->indexOfTopLevelItem(ui_.lvFields->currentItem()) : -1;
    if (i < 0 || rows_[i].system || rows_[i].isSeparator())
        return;
    readChecks();
    DataFieldRow& row = rows_[i];
    // A field changed twice starts from the result of the first change, so that one is not lost.
    QString record = row.editedRecord.isEmpty() ? row.fieldRecord : row.editedRecord;
    if (!editField(record, 0))
        return;
    ApplyEditedRecord(row, record);
    fill();
}

// Existing system rows are removed before any are added, so they cannot appear twice. They are
// built anew from the dataset each time they are shown.
void TdlgEditDataFields::showSystemFields(bool on)
{
    readChecks();
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [](const DataFieldRow& r) { return r.system; }), rows_.end());
    if (on)
        rows_ << SystemFieldRowsOf(dataset_, options_.systemFields);
    fill();
}

// Builds a list of names and captions for the arrangement dialog: first the fields in the saved
// order, then those not yet in it.
void TdlgEditDataFields::arrange()
{
    readChecks();
    QString list;
    // The pointers lead into rows_, which must not change while they are in use. Names are matched
    // without regard to case.
    auto rowOf = [this](const QString& name) -> const DataFieldRow* {
        for (const DataFieldRow& r : rows_) {
            if (!r.isSeparator() && r.name.compare(name, Qt::CaseInsensitive) == 0)
                return &r;
        }
        return nullptr;
    };
    // Names in the saved order that no longer have a row are dropped here.
    for (const QString& name : options_.fieldOrder.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (const DataFieldRow* r = rowOf(name))
            list = SetRecordValue(r->name, r->caption, list);
    }
    // Built-in fields stand ahead of the separator and take part only if the saved order names
    // them. Without built-in fields all rows qualify from the start. Example: saved order B, rows
    // A, B, separator, C gives B, C.
    bool afterSeparator = options_.builtInFields.isEmpty();
    for (const DataFieldRow& r : rows_) {
        if (r.isSeparator()) {
            afterSeparator = true;
            continue;
        }
        if (afterSeparator && !RecordHasKey(r.name, list))
            list = SetRecordValue(r.name, r.caption, list);
    }
    static int columnChoice = 0; // "Automatiskt", kept while the program runs
    if (!arrangeFields(columnChoice, list))
        return;
    // Only the names and their order are kept; the captions were there for display. Cancelling
    // keeps the earlier order.
    outputs_.fieldOrder = RecordKeys(list);
}

// The order chosen in arrange() is set aside first, because the result of ApplyDataFieldRows
// replaces outputs_ as a whole. If no arrangement was confirmed, the order stays as it was.
void TdlgEditDataFields::finish()
{
    readChecks();
    const QString order = outputs_.fieldOrder;
    outputs_ = ApplyDataFieldRows(rows_, options_.defaultTable, alterer_);
    outputs_.fieldOrder = order;
    accept();
}

bool EditDataFields(const Dataset& dataset, const DataFieldEditorOptions& options, const DataFieldAlterer& alterer,
                    DataFieldOutputs* outputs)
{
    // Emptied before the dialog opens, so after a cancel the caller does not find results from an
    // earlier call. A null pointer is allowed when they are not wanted.
    if (outputs)
        *outputs = DataFieldOutputs();
    TdlgEditDataFields dialog(dataset, options, alterer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (outputs)
        *outputs = dialog.outputs();
    return true;
}
