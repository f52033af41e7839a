/*
 * Shows a Dataset's visible fields and rows to Qt views, and sets such a model up from text lists.
 * columns_ maps each view column to a dataset field and rows_ is the row count the views were last
 * told of; the dataset's signals reach the on... handlers, which move both between the begin and
 * end calls Qt requires. While holds_ is above zero these handlers only set flags, and
 * releaseChanges() acts on them once. toldTitles_ remembers the titles last announced, so
 * unchanged ones are not announced again. ApplyGridColumnsEx() changes the dataset's fields first
 * and hands the widths to the model last.
 */
#include "gridcolumns.h"

#include "dataset.h"

#include <QColor>

namespace {

// Empty items vanish and take no position: "a=1", TAB, "b=2;;c=3" gives three items. A value can't
// contain ";" or a TAB, since both always separate.
QStringList listItems(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\t'), QLatin1Char(';'));
    return t.split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

// The value of "name=value" in a ";"- or TAB-list; hasKey tells an absent name.
QString listValue(const QString& list, const QString& name, bool* hasKey = nullptr)
{
    for (const QString& item : listItems(list)) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (item.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            if (hasKey)
                *hasKey = true;
            // Only the first "=" separates, so "T=a=b" gives "a=b" for T. The value is returned
            // untrimmed, and the first matching entry wins when a name occurs twice.
            return item.mid(eq + 1);
        }
    }
    if (hasKey)
        *hasKey = false;
    return QString();
}

// Whether the name occurs in the list at all, with or without a value. listValue() differs here:
// it passes over entries that have no "=".
bool listNames(const QString& list, const QString& name)
{
    for (const QString& item : listItems(list)) {
        if (item.section(QLatin1Char('='), 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// ok tells a real "L" or "-1" from the left alignment that is returned for text it doesn't know,
// so callers must look at it before using the result.
Qt::Alignment alignmentOf(const QString& letter, bool* ok)
{
    const QString t = letter.trimmed().toUpper();
    *ok = true;
    if (t == QLatin1String("L") || t == QLatin1String("-1"))
        return Qt::AlignLeft;
    if (t == QLatin1String("C") || t == QLatin1String("0"))
        return Qt::AlignHCenter;
    if (t == QLatin1String("R") || t == QLatin1String("1"))
        return Qt::AlignRight;
    *ok = false;
    return Qt::AlignLeft;
}

} // namespace

DatasetModel::DatasetModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Whoever tells the views of new titles (or of everything anew), they read them as they stand now.
    connect(this, &QAbstractItemModel::headerDataChanged, this, [this] { toldTitles_ = titles(); });
    connect(this, &QAbstractItemModel::modelReset, this, [this] { toldTitles_ = titles(); });
}

// One string per column holding all that tellTitlesIfChanged() compares: the text, the alignment
// as a number and whether the title has a colour of its own. A left-aligned sorted "Name" gives
// "Name", 129 (1 for left plus 128 for vertical centre) and "1", with the unit separator between
// them.
QStringList DatasetModel::titles() const
{
    QStringList shown;
    for (int c = 0; c < int(columns_.size()); ++c) {
        shown << headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() + QChar(0x1f)
                + QString::number(headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) + QChar(0x1f)
                + (headerData(c, Qt::Horizontal, Qt::ForegroundRole).isValid() ? u'1' : u'0');
    }
    return shown;
}

void DatasetModel::tellTitlesIfChanged()
{
    // Held, the model shows no titles to compare: they are told at the end.
    if (holds_ > 0) {
        titlesHeld_ = true;
        return;
    }
    // The emitted signal comes back to the constructor's connection, which stores the new titles,
    // so a second call without a change is silent.
    if (columns_.isEmpty() || titles() == toldTitles_)
        return;
    emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

// Takes effect at once, with a full model reset, even while changes are held. The same dataset
// again is a no-op, which lets ApplyGridColumnsEx() call it each time without disturbing the
// views.
void DatasetModel::setDataset(Dataset* dataset)
{
    if (dataset_ == dataset)
        return;
    // All connections from the old dataset must go, or its later signals would change the rows and
    // columns of the new one.
    if (dataset_)
        disconnect(dataset_, nullptr, this, nullptr);
    beginResetModel();
    dataset_ = dataset;
    if (dataset_) {
        connect(dataset_, &Dataset::reset, this, &DatasetModel::rebuild);
        connect(dataset_, &Dataset::fieldsChanged, this, &DatasetModel::rebuild);
        connect(dataset_, &Dataset::rowChanged, this, &DatasetModel::onRowChanged);
        connect(dataset_, &Dataset::rowInserted, this, &DatasetModel::onRowInserted);
        connect(dataset_, &Dataset::rowsAppended, this, &DatasetModel::onRowsAppended);
        connect(dataset_, &Dataset::rowRemoved, this, &DatasetModel::onRowRemoved);
        connect(dataset_, &QObject::destroyed, this, [this] { setDataset(nullptr); });
    }
    readColumns(&columns_, &columnNames_);
    rows_ = dataset_ ? dataset_->rowCount() : 0;
    endResetModel();
}

// Fills columns with the indexes of the visible fields and names with their names, in step. Fields
// A, B (hidden), C give 0, 2 and "A", "C". Both lists are cleared first, so without a dataset they
// come back empty.
void DatasetModel::readColumns(QVector<int>* columns, QStringList* names) const
{
    columns->clear();
    names->clear();
    if (!dataset_)
        return;
    for (int i = 0; i < dataset_->fieldCount(); ++i) {
        if (dataset_->field(i).visible) {
            *columns << i;
            *names << dataset_->field(i).name;
        }
    }
}

void DatasetModel::holdChanges() { ++holds_; }

void DatasetModel::releaseChanges()
{
    // A release without a hold is ignored, and of nested holds only the last release goes on.
    if (holds_ == 0 || --holds_ > 0)
        return;
    // The flags are copied and cleared before anything is emitted, so that whatever a receiver
    // causes, such as a new hold, starts from a clean state and is not wiped out afterwards.
    const bool rebuildNow = rebuildHeld_;
    const bool widths = widthsHeld_;
    const bool titlesDue = titlesHeld_;
    rebuildHeld_ = false;
    widthsHeld_ = false;
    titlesHeld_ = false;
    // The widths are no header data of their own: the titles are told only
    // when they changed (a rebuild tells them so too).
    if (rebuildNow)
        rebuild();
    else if (widths || titlesDue)
        tellTitlesIfChanged();
    // Comes after the rebuild, so that views asking columnWidth() get the answers for the new
    // columns.
    if (widths)
        emit columnWidthsChanged();
}

// Brings the columns and the row count in line with the dataset, either by a model reset or, when
// allowed, by changing only the rows.
void DatasetModel::rebuild()
{
    if (holds_ > 0) {
        rebuildHeld_ = true;
        return;
    }
    QVector<int> columns;
    QStringList names;
    readColumns(&columns, &names);
    const int rows = dataset_ ? dataset_->rowCount() : 0;
    // The names are compared besides the indexes because another list may show fields 0 and 1 too,
    // yet quite different ones; keeping the sections would then give them the wrong widths.
    if (!replacesInPlace_ || columns.isEmpty() || columns != columns_ || names != columnNames_) {
        beginResetModel();
        columns_ = columns;
        columnNames_ = names;
        rows_ = rows;
        endResetModel();
        return;
    }
    // A reset re-lays every section of the views' headers and forgets their
    // widths: with the same columns only the rows change.
    if (rows < rows_) {
        // Only the difference in count is removed or added at the end: from 10 rows to 7 removes
        // rows 7 to 9, from 7 to 10 inserts the same range. rows_ has to change between the begin
        // and end calls, as Qt expects the old count before and the new one after.
        beginRemoveRows(QModelIndex(), rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > rows_) {
        beginInsertRows(QModelIndex(), rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    // The rows that stay may hold entirely different records, so every cell is told changed.
    if (rows_ > 0)
        emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
    tellTitlesIfChanged();
    emit rowsReplaced();
}

void DatasetModel::onRowChanged(int row)
{
    if (holds_ > 0) {
        rebuildHeld_ = true;
        return;
    }
    // A row the views have not been told of yet is passed over; index() would give an invalid
    // index for it.
    if (row < 0 || row >= rows_ || columns_.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void DatasetModel::onRowInserted(int row)
{
    if (holds_ > 0) {
        rebuildHeld_ = true;
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    ++rows_;
    endInsertRows();
}

void DatasetModel::onRowsAppended(int first, int last)
{
    // Rows read in the middle of a reset come with the reset's count.
    if (last < first)
        return;
    // Only rows that follow directly on the known ones can be inserted as they are: with rows_ at
    // 100, rows 100 to 199 make it 200. With any other start the model is out of step and takes
    // the count anew; during a hold rebuild() merely notes the change.
    if (first != rows_ || holds_ > 0) {
        rebuild();
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    rows_ = last + 1;
    endInsertRows();
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && dataset_ && dataset_->canFetchMore();
}

// Doesn't touch rows_ itself: the count moves when the dataset's rowsAppended signal reaches
// onRowsAppended().
void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && dataset_)
        dataset_->fetchMore();
}

void DatasetModel::onRowRemoved(int row)
{
    if (row < 0 || row >= rows_)
        return;
    // The dataset tells after the row is gone, too late for beginRemoveRows
    // (views would read the shifted rows as the old ones): start afresh.
    rebuild();
}

// A valid parent is a cell, and cells of a table have no children, hence 0 here and in
// columnCount().
int DatasetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DatasetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // While held the columns name fields of the list before.
    if (!dataset_ || holds_ > 0 || !index.isValid() || index.row() >= rows_ || index.column() >= columns_.size())
        return QVariant();
    const int field = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        // The editor starts with the same text the cell shows.
        return dataset_->textAt(index.row(), field);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(dataset_->field(field).alignment | Qt::AlignVCenter);
    default:
        break;
    }
    return QVariant();
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // During a hold the columns may point at fields that have moved or gone, so the base class
    // answers and no field is read.
    if (orientation != Qt::Horizontal || !dataset_ || holds_ > 0 || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const DatasetField& f = dataset_->field(columns_[section]);
    switch (role) {
    case Qt::DisplayRole:
        return f.label();
    case Qt::TextAlignmentRole:
        // Centring concerns the titles alone; the cells keep the field's own alignment in data().
        return QVariant::fromValue((centredTitles_ ? Qt::AlignHCenter : f.alignment) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // The sorted column's title is blue; the others keep the palette's text colour.
        if (f.name.compare(sortedField(), Qt::CaseInsensitive) == 0)
            return QColor(Qt::blue);
        return QVariant();
    default:
        // No SizeHintRole: QHeaderView takes a hint's height as it stands, so
        // a width-only hint gave the titles no height. The views size their
        // sections from columnWidth() and columnWidthsChanged().
        break;
    }
    return QVariant();
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    // Without flags the cells can be neither selected nor edited while the columns are held.
    if (!dataset_ || holds_ > 0 || !index.isValid() || index.column() >= columns_.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!dataset_->isFieldReadOnly(columns_[index.column()]))
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !dataset_ || holds_ > 0 || !index.isValid() || index.column() >= columns_.size())
        return false;
    const int field = columns_[index.column()];
    // The edit goes through the dataset's current row, so the dataset is left standing on the
    // edited row. No dataChanged is emitted here: the views hear of the new text through the
    // dataset's signals.
    if (!dataset_->moveTo(index.row()) || !dataset_->edit())
        return false;
    if (!dataset_->setText(field, value.toString()) || !dataset_->post()) {
        dataset_->cancel(); // the reason stays in lastError()
        return false;
    }
    return true;
}

// Gives -1 during a hold, which makes columnWidth(), setColumnWidth() and SortGridByColumn() fall
// back or do nothing.
int DatasetModel::fieldOfColumn(int column) const
{
    if (holds_ > 0)
        return -1;
    return column >= 0 && column < columns_.size() ? columns_[column] : -1;
}

int DatasetModel::columnOfField(const QString& name) const
{
    if (!dataset_ || holds_ > 0)
        return -1;
    const int field = dataset_->fieldIndex(name);
    // A hidden field gives -1, as columns_ lists only the visible ones.
    return int(columns_.indexOf(field));
}

int DatasetModel::columnWidth(int column) const
{
    const int field = fieldOfColumn(column);
    if (field < 0 || !dataset_)
        return defaultWidth_;
    // Widths are kept by field name and not by column, so they stay with a field that is moved or
    // hidden and shown again.
    return widths_.value(dataset_->field(field).name.toLower(), defaultWidth_);
}

// Has no effect during a hold, since the column has no field then; setFieldWidths() goes by name
// and works at any time.
void DatasetModel::setColumnWidth(int column, int width)
{
    const int field = fieldOfColumn(column);
    if (field < 0 || !dataset_)
        return;
    widths_.insert(dataset_->field(field).name.toLower(), width);
    emit headerDataChanged(Qt::Horizontal, column, column);
    emit columnWidthsChanged();
}

void DatasetModel::setFieldWidths(const QList<QPair<QString, int>>& widths)
{
    // Adds to the widths already known: fields not in the list keep theirs. The values are in
    // place at once, even during a hold; only the signals wait.
    for (const auto& [name, width] : widths)
        widths_.insert(name.toLower(), width);
    if (holds_ > 0) {
        widthsHeld_ = true;
        return;
    }
    if (!columns_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
    emit columnWidthsChanged();
}

void DatasetModel::setDefaultWidth(int width)
{
    defaultWidth_ = width;
    if (holds_ > 0) {
        widthsHeld_ = true;
        return;
    }
    emit columnWidthsChanged();
}

void DatasetModel::setCentredTitles(bool centred)
{
    centredTitles_ = centred;
    if (holds_ > 0)
        widthsHeld_ = true; // the titles are told with the widths
    else if (!columns_.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

QString DatasetModel::sortedField() const
{
    if (!dataset_)
        return QString();
    // Only the first sort field counts: "Name DESC, City" becomes "Name DESC" and then "Name",
    // with 5 characters cut for the blank and "DESC".
    QString sort = dataset_->sort().section(QLatin1Char(','), 0, 0).trimmed();
    if (sort.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive))
        sort.chop(5);
    return sort.trimmed();
}

bool ApplyGridColumnsEx(const QString& widths, const QString& captions, const QString& hidden, int defaultWidth,
                        Dataset* dataset, DatasetModel* grid, bool centreTitles, const QString& alignments)
{
    if (!grid)
        return false;
    Dataset* ds = dataset ? dataset : grid->dataset();
    if (!ds)
        return false;
    grid->setDataset(ds);

    const QStringList widthEntries = listItems(widths);
    for (int i = 0; i < widthEntries.size(); ++i) {
        const qsizetype eq = widthEntries[i].indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // Entries are applied from the left, and the index is looked up again each time because
        // earlier moves shift the fields. Fields A, B, C with "C=50;A=30" become C, A, B: C moves
        // to 0, then A, now at 1, stays there. More entries than fields are held to the last
        // position.
        const int field = ds->fieldIndex(widthEntries[i].left(eq).trimmed());
        if (field >= 0)
            ds->moveField(field, qMin(i, ds->fieldCount() - 1));
    }
    // With "*" a field needs a "name=" entry in widths to be shown; a bare name without "=" is not
    // enough.
    const bool onlyListed = hidden.trimmed() == QLatin1String("*");
    for (int i = 0; i < ds->fieldCount(); ++i) {
        const QString name = ds->field(i).name;
        bool listed = false;
        listValue(widths, name, &listed);
        ds->setFieldVisible(i, onlyListed ? listed : !listNames(hidden, name));
        bool hasCaption = false;
        const QString caption = listValue(captions, name, &hasCaption);
        // A caption given as "name=" counts as present and sets an empty label, while a name that
        // isn't listed keeps the label it has.
        if (hasCaption)
            ds->setDisplayLabel(i, caption);
        bool hasAlignment = false;
        const QString letter = listValue(alignments, name, &hasAlignment);
        bool valid = false;
        const Qt::Alignment alignment = alignmentOf(letter, &valid);
        // A letter that isn't known leaves the field's alignment as it was.
        if (hasAlignment && valid)
            ds->setAlignment(i, alignment);
    }
    grid->setDefaultWidth(defaultWidth);
    grid->setCentredTitles(centreTitles);
    // The shown columns are the visible fields in their order; the grid may
    // be holding its columns over an opening.
    QList<QPair<QString, int>> fieldWidths;
    for (int i = 0; i < ds->fieldCount(); ++i) {
        if (!ds->field(i).visible)
            continue;
        const QString name = ds->field(i).name;
        bool hasWidth = false;
        const QString text = listValue(widths, name, &hasWidth);
        bool ok = false;
        const int width = text.trimmed().toInt(&ok);
        // Each visible field gets an explicit width, so that one left from an earlier setup
        // doesn't live on. With a default of 64, "Name=120;City=" gives Name 120 and City 64, as
        // the empty text is no number.
        fieldWidths.append({ name, hasWidth && ok ? width : defaultWidth });
    }
    grid->setFieldWidths(fieldWidths);
    return true;
}

bool ApplyGridColumns(const QString& widths, const QString& captions, const QString& hidden, int defaultWidth,
                      Dataset* dataset, DatasetModel* grid)
{
    return ApplyGridColumnsEx(widths, captions, hidden, defaultWidth, dataset, grid, false, QString());
}

bool ApplyGridColumnsAligned(const QString& widths, const QString& captions, const QString& hidden,
                             int defaultWidth, Dataset* dataset, DatasetModel* grid, const QString& alignments)
{
    return ApplyGridColumnsEx(widths, captions, hidden, defaultWidth, dataset, grid, false, alignments);
}

// The blue title follows from the dataset's sort text in headerData(), so nothing is stored here;
// the views are only told if some title now differs.
void MarkSortColumn(DatasetModel* grid)
{
    if (grid)
        grid->tellTitlesIfChanged();
}

void ToggleGridSort(const QString& fieldName, DatasetModel* grid)
{
    if (!grid || !grid->dataset())
        return;
    Dataset* ds = grid->dataset();
    // Only the bare name counts as the same sort: "Name" turns into "Name DESC", and that differs
    // from "Name", so the next click gives "Name" again.
    const bool same = ds->sort().compare(fieldName, Qt::CaseInsensitive) == 0;
    ds->setSort(same ? fieldName + QStringLiteral(" DESC") : fieldName);
    MarkSortColumn(grid);
}

void SortGridByColumn(DatasetModel* grid, int column)
{
    if (!grid || !grid->dataset())
        return;
    const int field = grid->fieldOfColumn(column);
    if (field >= 0)
        ToggleGridSort(grid->dataset()->field(field).name, grid);
}
