/*
 * Builds a modal grid window over an open dataset and keeps two current rows in step, the grid's
 * and the dataset's. Rows pass from the dataset through DatasetModel and the filter proxy to the
 * table, so row numbers must be translated whenever they cross the proxy. A move in the grid goes
 * to the dataset through viewRowChanged, and a move in the dataset comes back through
 * datasetRowChanged; the shared syncing_ flag stops one from setting off the other. setDataset has
 * to succeed before the window is run, since the slots do little or nothing without a dataset.
 */
#include "data/ui/dataseteditor.h"

#include "data/dataset.h"
#include "data/datasetfilter.h"
#include "data/gridcolumns.h"
#include "data/sqltoolbox.h"
#include "data/ui/recordeditor.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// The bar owns the button. The object name is what findChild and style sheets can address, so it
// is set apart from the visible Swedish text.
QToolButton* toolButton(QToolBar* bar, const char* name, const QString& text)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    b->setMinimumWidth(56);
    bar->addWidget(b);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

void showError(const QString& text)
{
    MsgBox(text, MB_OK | MB_ICONERROR);
}

} // namespace

// Dynamic filtering makes the proxy test a row again when its source data changes, so an edited
// row can leave or enter the grid without a new setFilter.
DatasetFilterProxy::DatasetFilterProxy(DatasetModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , source_(source)
{
    setSourceModel(source);
    setDynamicSortFilter(true);
}

// The filter is stored first, because invalidateFilter makes the proxy run filterAcceptsRow again,
// and that reads filter_.
void DatasetFilterProxy::setFilter(const DatasetFilter& filter)
{
    filter_ = filter;
    invalidateFilter();
}

// A dataset row that the filter hides maps to an invalid index, whose row() is -1, so hidden and
// out of range rows give the same answer.
int DatasetFilterProxy::rowOfDatasetRow(int datasetRow) const
{
    if (datasetRow < 0 || datasetRow >= source_->rowCount())
        return -1;
    return mapFromSource(source_->index(datasetRow, 0)).row();
}

int DatasetFilterProxy::datasetRowOf(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    return mapToSource(index(row, 0)).row();
}

// Horizontal titles come from the source model. A vertical header cell has text only at the proxy
// row of the dataset's current row; when that row is filtered out the lookup gives -1, which
// equals no section, and no mark is shown.
QVariant DatasetFilterProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal)
        return QSortFilterProxyModel::headerData(section, orientation, role);
    const Dataset* dataset = source_->dataset();
    if (role != Qt::DisplayRole || !dataset || section != rowOfDatasetRow(dataset->currentRow()))
        return {};
    switch (dataset->state()) {
    case Dataset::State::Edit:
        return QStringLiteral("✎");
    case Dataset::State::Insert:
        return QStringLiteral("*");
    default:
        return QStringLiteral("▶");
    }
}

// Without a dataset no row passes. Rows under a valid parent are refused too, as the model is
// treated as a flat table.
bool DatasetFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const Dataset* dataset = source_->dataset();
    return !sourceParent.isValid() && dataset && filter_.matches(*dataset, sourceRow);
}

// The row that held the mark before is not known here, so the whole vertical header is announced
// as changed. An empty grid is skipped because its last section would be -1.
void DatasetFilterProxy::indicatorChanged()
{
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

// The callback runs before the base class opens the list, so the popup is laid out with the new
// entries.
void FixedFilterBox::showPopup()
{
    if (aboutToOpen)
        aboutToOpen();
    QComboBox::showPopup();
}

// Creates the widgets and connections only; no dataset is attached until setDataset. The grid is
// given its model here, so later filter changes and resets reach it through the proxy.
TdlgEditDS::TdlgEditDS(QWidget* parent)
    : CentredDialog(parent)
{
    setObjectName(QStringLiteral("dlgEditDS"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Ändra data"));

    ui_.ToolBar1 = new QToolBar(this);
    ui_.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ui_.btNew = toolButton(ui_.ToolBar1, "btNew", QStringLiteral("Ny"));
    ui_.btEdit = toolButton(ui_.ToolBar1, "btEdit", QStringLiteral("Ändra"));
    ui_.btDelete = toolButton(ui_.ToolBar1, "btDelete", QStringLiteral("Ta bort"));
    // The fixed filters sit at the tool bar's right end.
    auto* spacer = new QWidget(ui_.ToolBar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ui_.ToolBar1->addWidget(spacer);
    connect(ui_.btNew, &QToolButton::clicked, this, &TdlgEditDS::btNewClick);
    connect(ui_.btEdit, &QToolButton::clicked, this, &TdlgEditDS::btEditClick);
    connect(ui_.btDelete, &QToolButton::clicked, this, &TdlgEditDS::btDeleteClick);

    ui_.dgGenDS = new QTableView(this);
    ui_.dgGenDS->setObjectName(QStringLiteral("dgGenDS"));
    ui_.dgGenDS->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.dgGenDS->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.dgGenDS->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.dgGenDS->setWordWrap(false);
    ui_.dgGenDS->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    ui_.dgGenDS->horizontalHeader()->setSectionsClickable(true);
    ui_.dgGenDS->horizontalHeader()->setHighlightSections(false);
    ui_.dgGenDS->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ui_.dgGenDS->verticalHeader()->setDefaultSectionSize(ui_.dgGenDS->fontMetrics().height() + 6);
    ui_.dgGenDS->verticalHeader()->setMinimumWidth(16);
    ui_.dgGenDS->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The current row keeps the highlight colours when the grid has no focus.
    QPalette palette = ui_.dgGenDS->palette();
    palette.setBrush(
        QPalette::Inactive, QPalette::Highlight, palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
        palette.brush(QPalette::Active, QPalette::HighlightedText));
    ui_.dgGenDS->setPalette(palette);
    // Wheel events arrive at the viewport and not at the table itself, so the filter must sit
    // there for eventFilter to see them.
    ui_.dgGenDS->viewport()->installEventFilter(this);
    ds1 = new DatasetModel(this);
    ds1->setObjectName(QStringLiteral("ds1"));
    rows = new DatasetFilterProxy(ds1, this);
    ui_.dgGenDS->setModel(rows);
    // This must follow setModel, which gives the view a new selection model; a connection made
    // earlier would be to the old one.
    connect(ui_.dgGenDS->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &TdlgEditDS::viewRowChanged);
    connect(rows, &QAbstractItemModel::modelReset, this, &TdlgEditDS::datasetRowChanged);
    connect(rows, &QAbstractItemModel::modelReset, this, &TdlgEditDS::applyColumnWidths);
    connect(rows, &QAbstractItemModel::layoutChanged, this, &TdlgEditDS::datasetRowChanged);
    // A changed filter reaches the grid as inserted and removed rows, so these signals also cover
    // the case where filtering empties or refills it.
    connect(rows, &QAbstractItemModel::rowsInserted, this, &TdlgEditDS::updateButtons);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &TdlgEditDS::updateButtons);
    connect(rows, &QAbstractItemModel::modelReset, this, &TdlgEditDS::updateButtons);
    connect(ds1, &DatasetModel::columnWidthsChanged, this, &TdlgEditDS::applyColumnWidths);
    connect(ui_.dgGenDS->horizontalHeader(), &QHeaderView::sectionResized, this, &TdlgEditDS::columnResized);
    connect(ui_.dgGenDS, &QTableView::doubleClicked, this, &TdlgEditDS::gridDoubleClicked);
    connect(ui_.dgGenDS->horizontalHeader(), &QHeaderView::sectionClicked, this, &TdlgEditDS::sortByColumn);

    ui_.laStatus = new QLabel(this);
    ui_.laStatus->setObjectName(QStringLiteral("laStatus"));
    ui_.btClose = button(this, "btClose", QStringLiteral("Stäng"));
    ui_.btOK = button(this, "btOK", QStringLiteral("OK"));
    ui_.btOK->setDefault(true);
    ui_.btCancel = button(this, "btCancel", QStringLiteral("Avbryt"));
    // Both this button and OK accept the dialog; EditDataSet tells pick mode from edit mode
    // afterwards by pickMode().
    connect(ui_.btClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ui_.laStatus, 1);
    buttons->addWidget(ui_.btClose);
    buttons->addSpacing(12);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(ui_.ToolBar1);
    layout->addWidget(ui_.dgGenDS, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

// Order matters: dataset_ is set before the start filter is parsed, since setFilterText
// dereferences it, and the grid size is handled after the fixed filters, which can change the tool
// bar's height. Call it once per dialog, as each call adds connections and filter boxes. After a
// false result the dialog should be dropped, not shown, because the steps before the failure stay
// done.
bool TdlgEditDS::setDataset(Dataset* dataset, const QString& options, QString* error)
{
    const auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!dataset || !dataset->isActive())
        return fail(QStringLiteral("Datamängden är inte öppen"));
    dataset_ = dataset;
    options_ = options;
    // Any value other than Select, in whatever case, means edit mode.
    pickMode_ = GetRecordValue(QStringLiteral("Mode"), options)
                    .compare(QLatin1String("Select"), Qt::CaseInsensitive)
        == 0;

    const QString caption = GetRecordValue(QStringLiteral("Caption"), options);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // Zero or less means not asked for, and that dimension keeps its present size.
    const int width = GetRecordInt(QStringLiteral("Width"), options, 0);
    const int height = GetRecordInt(QStringLiteral("Height"), options, 0);
    if (width > 0 || height > 0)
        resize(width > 0 ? width : this->width(), height > 0 ? height : this->height());
    // The fixed filters sit on this bar, so pick mode hides them together with the edit buttons.
    ui_.ToolBar1->setVisible(!pickMode_);

    ApplyGridColumnsAligned(GetRecordValue(QStringLiteral("Widths"), options),
        GetRecordValue(QStringLiteral("Names"), options), GetRecordValue(QStringLiteral("Hiddens"), options),
        50, dataset, ds1, GetRecordValue(QStringLiteral("Alignments"), options));
    applyColumnWidths();
    connect(dataset, &Dataset::currentRowChanged, this, &TdlgEditDS::datasetRowChanged);
    connect(dataset, &Dataset::stateChanged, rows, &DatasetFilterProxy::indicatorChanged);
    connect(dataset, &Dataset::currentRowChanged, rows, &DatasetFilterProxy::indicatorChanged);

    const QString filter = GetRecordValue(QStringLiteral("Filter"), options);
    if (!filter.isEmpty() && !setFilterText(filter, error))
        return false;

    // Each number is tested by itself, so FixedFilter3 may be given without FixedFilter2. The key
    // also becomes part of the widget names that fixedFilter looks up.
    for (int n = 1; n <= 3; ++n) {
        const QString key = QStringLiteral("FixedFilter%1").arg(n);
        const QString field = GetRecordValue(key, options);
        if (!field.isEmpty())
            addFixedFilter(key, field);
    }

    // The window grows or shrinks so that the grid gets the size asked for.
    const int gridWidth = GetRecordInt(QStringLiteral("GridWidth"), options, 0);
    const int gridHeight = GetRecordInt(QStringLiteral("GridHeight"), options, 0);
    if (gridWidth > 0 || gridHeight > 0) {
        // The window is not shown yet, so the layout is forced to run now; otherwise the grid's
        // size would not be the real one. With a 640 wide window, a 620 wide grid and GridWidth
        // 700, the window becomes 640 + 700 - 620 = 720.
        layout()->activate();
        const QSize grid = ui_.dgGenDS->size();
        resize(this->width() + (gridWidth > 0 ? gridWidth - grid.width() : 0),
            this->height() + (gridHeight > 0 ? gridHeight - grid.height() : 0));
    }

    // datasetRowChanged writes position and count in the status label; showRowCount then replaces
    // that, so the window opens with the bare count until the row moves.
    datasetRowChanged();
    updateButtons();
    showRowCount();
    return true;
}

QString TdlgEditDS::filterText() const
{
    return rows->filter().text();
}

FixedFilterBox* TdlgEditDS::fixedFilter(int number) const
{
    return findChild<FixedFilterBox*>(QStringLiteral("cbFixedFilter%1").arg(number));
}

// Signals of the header are blocked because each resizeSection would otherwise come back through
// columnResized and write the width to the model again.
void TdlgEditDS::applyColumnWidths()
{
    QHeaderView* header = ui_.dgGenDS->horizontalHeader();
    const QSignalBlocker blocker(header);
    for (int column = 0; column < ds1->columnCount(); ++column)
        header->resizeSection(column, ds1->columnWidth(column));
}

// The counterpart of applyColumnWidths. Signals of ds1 are held back, so a columnWidthsChanged
// cannot make applyColumnWidths reset the header in the middle of a drag.
void TdlgEditDS::columnResized(int column, int, int newSize)
{
    // The width the user drags stays when the rows are read or sorted again.
    const QSignalBlocker blocker(ds1);
    ds1->setColumnWidth(column, newSize);
}

// Parses into a local filter, so a text that fails leaves the current filter and the shown rows as
// they were.
bool TdlgEditDS::setFilterText(const QString& text, QString* error)
{
    DatasetFilter filter;
    if (!DatasetFilter::parse(text, *dataset_, filter, error))
        return false;
    rows->setFilter(filter);
    return true;
}

// The field name travels with the box as a dynamic property, which fillFixedFilter and
// applyFixedFilters read back. The panel has no layout: its children are placed by hand, so its
// fixed size must cover them.
void TdlgEditDS::addFixedFilter(const QString& key, const QString& field)
{
    auto* panel = new QFrame(ui_.ToolBar1);
    panel->setObjectName(QStringLiteral("pa") + key);
    panel->setFrameShape(QFrame::NoFrame);
    auto* label = new QLabel(field, panel);
    label->setObjectName(QStringLiteral("la") + key);
    auto* box = new FixedFilterBox(panel);
    box->setObjectName(QStringLiteral("cb") + key);
    box->setToolTip(field);
    box->setProperty("field", field);
    box->setFixedWidth(81);
    // Lets eventFilter take Enter from the box; unhandled, the key would go on to the dialog,
    // whose default button is OK.
    box->installEventFilter(this);
    const int labelHeight = label->sizeHint().height();
    label->setGeometry(2, 0, 84, labelHeight);
    // The drop-down 15 pixels below the label, or lower when the font needs it.
    const int boxTop = std::max(15, labelHeight);
    box->move(2, boxTop);
    box->resize(81, box->sizeHint().height());
    // With a label 17 high and a box 22 high the box starts at 17 and the panel is 17 + 22 + 2 =
    // 41 high.
    panel->setFixedSize(88, boxTop + box->height() + 2);
    // The box holds this callback itself, so the captured pointer cannot outlive it.
    box->aboutToOpen = [this, box] { fillFixedFilter(box); };
    // activated is sent for the user's choices only, so refilling the list in code does not apply
    // a filter.
    connect(box, &QComboBox::activated, this, &TdlgEditDS::applyFixedFilters);
    ui_.ToolBar1->addWidget(panel);
    fixedFilters_.append(box);
}

// Runs at each opening, so the values are read afresh. The earlier choice is selected again when
// it is still among them; otherwise the empty entry is. The grid's filter is not touched here.
void TdlgEditDS::fillFixedFilter(FixedFilterBox* box)
{
    if (!dataset_)
        return;
    const QString field = box->property("field").toString();
    const QString table = GetRecordValue(QStringLiteral("FilterTable"), options_);
    const QString where = GetRecordValue(QStringLiteral("FilterWhere"), options_);
    const QString chosen = box->currentText();
    const QString values = SelectDistinctValues(field, where.isEmpty() ? SqlStatement() : SqlStatement(where),
        table, true, 0, dataset_->database(), true);
    // The empty entry is added by hand, and SkipEmptyParts keeps blank lines of the result from
    // adding another.
    QStringList items { QString() };
    for (const QString& line : values.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        items.append(line);
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(items);
    // indexOf gives -1 for a value that has gone, and max turns that into 0, the empty entry.
    box->setCurrentIndex(std::max(0, int(items.indexOf(chosen))));
}

// Builds one text from all the boxes, not just the one that changed. An unchanged text is not
// parsed again, and a text that fails is reported while the old filter stays.
void TdlgEditDS::applyFixedFilters()
{
    QList<QPair<QString, QString>> choices;
    for (const FixedFilterBox* box : std::as_const(fixedFilters_))
        choices.append({ box->property("field").toString(), box->currentText() });
    const QString text = FixedFilterText(choices);
    if (text != filterText()) {
        QString error;
        if (!setFilterText(text, &error))
            showError(error);
    }
    showRowCount();
}

// The new row is pending from append() until post() or cancel(), so both ways of giving up, in
// EditRecord or by a failed post, end with cancel().
void TdlgEditDS::btNewClick()
{
    if (!dataset_)
        return;
    if (!dataset_->append()) {
        showError(QStringLiteral("En ny rad kan inte läggas till:\r\n") + dataset_->lastError());
        return;
    }
    if (!EditRecord(*dataset_, false)) {
        dataset_->cancel();
        return;
    }
    if (!dataset_->post()) {
        // The reason is copied before cancel(), so that call cannot alter what the user is told.
        const QString reason = dataset_->lastError();
        dataset_->cancel();
        showError(QStringLiteral("Posten kunde inte sparas:\r\n") + reason);
    }
}

// Also serves a double click in the grid. In pick mode that is the only way here, the tool bar
// being hidden, and it ends the dialog as OK does.
void TdlgEditDS::btEditClick()
{
    if (!dataset_ || rows->rowCount() == 0)
        return;
    if (pickMode_) {
        accept();
        return;
    }
    EditRecord(*dataset_, true);
}

// The dataset deletes its own current row, which the grid's selection has been setting through
// viewRowChanged. The test counts filtered rows, so nothing is deleted from a grid that shows
// none.
void TdlgEditDS::btDeleteClick()
{
    if (!dataset_ || rows->rowCount() == 0)
        return;
    if (!dataset_->deleteRow())
        showError(QStringLiteral("Raden kan inte tas bort:\r\n") + dataset_->lastError());
}

// A column with no field behind it has a negative field number and is not sorted.
void TdlgEditDS::sortByColumn(int column)
{
    if (!dataset_ || ds1->fieldOfColumn(column) < 0)
        return;
    SortGridByColumn(ds1, column);
}

bool TdlgEditDS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.dgGenDS->viewport() && event->type() == QEvent::Wheel) {
        // One row per notch, as the arrow keys move it.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        // Fine-grained wheels send small steps, so the remainder is kept between events. Three
        // steps of 50 add up to 150: one notch, with 30 left over. Division truncates towards
        // zero, so the other direction works alike.
        wheelDelta_ += wheel->angleDelta().y();
        const int notches = wheelDelta_ / 120;
        wheelDelta_ -= notches * 120;
        // A positive delta means towards the top, hence the minus sign.
        if (notches != 0)
            moveBy(-notches);
        // Consumed even when no full notch is reached, or the table would scroll by itself as
        // well.
        return true;
    }
    // The cast pointer is only compared with the list and never dereferenced, so it does no harm
    // that watched may be some other kind of object.
    if (event->type() == QEvent::KeyPress && fixedFilters_.contains(static_cast<FixedFilterBox*>(watched))) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            applyFixedFilters();
            return true;
        }
    }
    return CentredDialog::eventFilter(watched, event);
}

void TdlgEditDS::gridDoubleClicked()
{
    btEditClick();
}

// Grid to dataset. The flag is up during moveTo, so the dataset's currentRowChanged does not set
// the grid's row again. A grid without a current row gives -1 and moves nothing, but the status is
// still refreshed.
void TdlgEditDS::viewRowChanged()
{
    if (syncing_ || !dataset_)
        return;
    const int row = rows->datasetRowOf(ui_.dgGenDS->currentIndex().row());
    if (row >= 0 && row != dataset_->currentRow()) {
        syncing_ = true;
        if (!dataset_->moveTo(row))
            showError(dataset_->lastError());
        syncing_ = false;
    }
    showPosition();
}

// Dataset to grid. The flag keeps the selection change from going back as a moveTo. When the
// filter hides the dataset's row, the grid loses its current row and selection rather than marking
// a wrong one.
void TdlgEditDS::datasetRowChanged()
{
    if (syncing_ || !dataset_)
        return;
    syncing_ = true;
    const int row = rows->rowOfDatasetRow(dataset_->currentRow());
    if (row >= 0) {
        // The current column is kept, so the view does not jump sideways; with no current cell the
        // column is -1 and 0 is used.
        const int column = std::max(0, ui_.dgGenDS->currentIndex().column());
        const QModelIndex index = rows->index(row, column);
        ui_.dgGenDS->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        ui_.dgGenDS->scrollTo(index);
    } else {
        ui_.dgGenDS->selectionModel()->clearCurrentIndex();
        ui_.dgGenDS->clearSelection();
    }
    syncing_ = false;
    showPosition();
}

void TdlgEditDS::showRowCount()
{
    ui_.laStatus->setText(QString::number(rows->rowCount()));
}

// Counts from 1 among the filtered rows: proxy row 2 of 12 gives "3 / 12". A hidden or absent
// current row is -1 and gives "0 / 12".
void TdlgEditDS::showPosition()
{
    const int row = rows->rowOfDatasetRow(dataset_ ? dataset_->currentRow() : -1);
    ui_.laStatus->setText(QStringLiteral("%1 / %2").arg(row + 1).arg(rows->rowCount()));
}

// The new-row button is left alone, since a row can be added to an empty grid.
void TdlgEditDS::updateButtons()
{
    const bool any = rows->rowCount() > 0;
    ui_.btEdit->setEnabled(any);
    ui_.btDelete->setEnabled(any);
}

// Goes through the selection model, so viewRowChanged takes the dataset along. The target is held
// within the rows: from row 8 of 10, three down gives 11, clamped to 9.
void TdlgEditDS::moveBy(int count)
{
    if (rows->rowCount() == 0)
        return;
    const int from = std::max(0, ui_.dgGenDS->currentIndex().row());
    const int to = std::clamp(from + count, 0, rows->rowCount() - 1);
    // The validity test matters when no row is current: from is then 0, and a move upwards also
    // ends at 0, yet row 0 must still be made current.
    if (to != from || !ui_.dgGenDS->currentIndex().isValid())
        ui_.dgGenDS->selectionModel()->setCurrentIndex(
            rows->index(to, std::max(0, ui_.dgGenDS->currentIndex().column())),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The dataset must outlive the call, while the dialog and its connections end with it. Browsing
// moves the dataset at once, and cancelling does not move it back to the row it started on.
bool EditDataSet(Dataset& dataset, const QString& options)
{
    TdlgEditDS dialog;
    QString error;
    if (!dialog.setDataset(&dataset, options, &error)) {
        showError(error);
        return false;
    }
    const bool ok = dialog.exec() == QDialog::Accepted;
    return dialog.pickMode() && ok;
}
