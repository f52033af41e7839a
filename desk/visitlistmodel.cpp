/*
 * Turns the rows of a visit dataset into what the grid paints: DatasetModel supplies the plain
 * texts, while extra roles work out the status look, the current row and the group colour whenever
 * the view asks. Field names link the two sides, so a value can be read by name even when its
 * column is hidden. The model follows the dataset it is given through modelReset and rowsReplaced,
 * then listens to that dataset's current row. Changes of row, group, area use or clock source end
 * in dataChanged. While changes are held, data gives nothing and no repaint is sent.
 */
#include "desk/visitlistmodel.h"

#include "data/dataset.h"
#include "desk/commandstates.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"

namespace {

struct ColumnName {
    VisitColumn kind;
    const char* field;
};

// Both lookups below walk this table, one by name and one by kind. A kind without an entry would
// be read as Other and have no field name. No kind or name occurs twice, so the order does not
// matter.
const ColumnName kColumns[] = {
    { VisitColumn::Id, "ID" },
    { VisitColumn::IdPerson, "ID_PERSON" },
    { VisitColumn::IdMottag, "ID_MOTTAG" },
    { VisitColumn::Enamn, "ENAMN" },
    { VisitColumn::Fnamn, "FNAMN" },
    { VisitColumn::PersonNr, "PERSONNR" },
    { VisitColumn::Foretag, "FORETAG" },
    { VisitColumn::Nr, "NR" },
    { VisitColumn::RegNr, "REGNR" },
    { VisitColumn::Extra, "EXTRA" },
    { VisitColumn::Extra2, "EXTRA2" },
    { VisitColumn::Arende, "ARENDE" },
    { VisitColumn::Mottagare, "MOTTAGARE" },
    { VisitColumn::Antal, "ANTAL" },
    { VisitColumn::CheckIn, "CHECKIN" },
    { VisitColumn::CheckUt, "CHECKUT" },
    { VisitColumn::GiltFrom, "GILTFROM" },
    { VisitColumn::GiltTom, "GILTTOM" },
    { VisitColumn::Status, "STATUS" },
    { VisitColumn::IdGroup, "ID_Group" },
    { VisitColumn::IdVisit, "ID_Visit" },
    { VisitColumn::AreaId, "AreaID" },
    { VisitColumn::AreaName, "AreaName" },
    { VisitColumn::AreaApproveMotId, "AreaApproveMotID" },
    { VisitColumn::AreaApproveDate, "AreaApproveDate" },
    { VisitColumn::AreaApproveUser, "AreaApproveUser" },
    { VisitColumn::Created, "Created" },
    { VisitColumn::CreatedUser, "CreatedUser" },
    { VisitColumn::Changed, "Changed" },
    { VisitColumn::ChangedUser, "ChangedUser" },
};

} // namespace

VisitColumn VisitColumnOfField(const QString& fieldName)
{
    for (const ColumnName& c : kColumns) {
        if (fieldName.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            return c.kind;
    }
    return VisitColumn::Other;
}

QString VisitColumnField(VisitColumn column)
{
    for (const ColumnName& c : kColumns) {
        if (c.kind == column)
            return QString::fromLatin1(c.field);
    }
    return QString();
}

VisitStatusLook StatusLookOf(const QString& rowId, const QString& status, const QString& validTo,
    const QString& nowText, bool areasInUse)
{
    VisitStatusLook look;
    // A row without an id keeps the defaults: not special, icon -1, no text.
    if (rowId.isEmpty())
        return look;
    look.special = true;
    if (status.isEmpty()) {
        look.icon = 6;
        look.text = QStringLiteral("Ej komplett");
    } else if (areasInUse && status == u"6") {
        // Status 6 and 7 count just while areas are in use. Otherwise "6" falls through to the
        // last branch and gets icon 0 without text.
        look.icon = 6;
        look.text = QStringLiteral("Obehandlad");
        look.overlay = VisitStatusLook::AreaPending;
    } else if (areasInUse && status == u"7") {
        look.icon = 6;
        look.text = QStringLiteral("Underkänd");
        look.overlay = VisitStatusLook::AreaRefused;
    } else if (status == u"1") {
        look.icon = 1;
        look.text = QStringLiteral("Bokad");
    } else if (status == u"2") {
        look.icon = 2;
        look.text = QStringLiteral("Incheckad");
    } else if (status == u"3") {
        // The same stored status 3 gives icon 4 or icon 3 depending on the time passed in, so this
        // look can change without a change in the data.
        const bool valid = StillValid(validTo, nowText);
        look.icon = valid ? 4 : 3;
        look.text = valid ? QStringLiteral("Utcheckad (giltig)") : QStringLiteral("Utcheckad");
    } else {
        look.icon = 0;
    }
    return look;
}

QColor GroupRowColour()
{
    return QColor(185, 209, 234);
}

VisitListModel::VisitListModel(QObject* parent)
    : DatasetModel(parent)
{
    // A tab switch keeps the list's columns: its rows change in place.
    setReplacesRowsInPlace(true);
    // The grid settings may hand the model another dataset at any reset.
    connect(this, &QAbstractItemModel::modelReset, this, &VisitListModel::followDataset);
    connect(this, &DatasetModel::rowsReplaced, this, &VisitListModel::followDataset);
}

// Runs after a reset or an in-place row replacement, and may find the same dataset or another one.
void VisitListModel::followDataset()
{
    Dataset* ds = dataset();
    // Taken before the early return, because the same dataset may come back with another current
    // row, and the next row change must repaint the right old row.
    lastCurrentRow_ = ds ? ds->currentRow() : -1;
    if (tracked_ == ds)
        return;
    // Without this the former dataset would go on reporting its row moves to a grid that no longer
    // shows it.
    if (tracked_)
        disconnect(tracked_, nullptr, this, nullptr);
    tracked_ = ds;
    if (ds)
        connect(ds, &Dataset::currentRowChanged, this, &VisitListModel::onCurrentRowChanged);
}

VisitColumn VisitListModel::columnKind(int column) const
{
    const int field = fieldOfColumn(column);
    if (field < 0 || !dataset())
        return VisitColumn::Other;
    return VisitColumnOfField(dataset()->field(field).name);
}

// Gives the first match from the left, comparing by field name through columnKind, so the answer
// changes when the visible columns do.
int VisitListModel::columnOfKind(VisitColumn kind) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (columnKind(c) == kind)
            return c;
    }
    return -1;
}

void VisitListModel::setAreasInUse(bool on)
{
    if (areasInUse_ == on)
        return;
    areasInUse_ = on;
    repaintAll();
}

void VisitListModel::setGroupHighlight(bool hasIdGroup, int currentGroupId)
{
    if (hasIdGroup_ == hasIdGroup && currentGroupId_ == currentGroupId)
        return;
    hasIdGroup_ = hasIdGroup;
    currentGroupId_ = currentGroupId;
    repaintAll();
}

void VisitListModel::setNowTextSource(std::function<QString()> source)
{
    // Two functions cannot be compared, so this repaints without a test for equality. An empty
    // source brings the program's clock back.
    nowSource_ = std::move(source);
    repaintAll();
}

QString VisitListModel::nowText() const
{
    return nowSource_ ? nowSource_() : IsoDateShortTime(Clock::now());
}

// Reads through the dataset's field index instead of a grid column, so the status look still finds
// the id and the end of validity when those columns are hidden. A field the dataset lacks gives an
// empty text.
QString VisitListModel::fieldText(int row, VisitColumn kind) const
{
    const Dataset* ds = dataset();
    const int field = ds ? ds->fieldIndex(VisitColumnField(kind)) : -1;
    return field < 0 ? QString() : ds->textAt(row, field);
}

QVariant VisitListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !dataset() || changesHeld() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    switch (role) {
    case StatusLookRole: {
        if (columnKind(index.column()) != VisitColumn::Status)
            return QVariant();
        const int row = index.row();
        return QVariant::fromValue(
            StatusLookOf(fieldText(row, VisitColumn::Id), fieldText(row, VisitColumn::Status),
                fieldText(row, VisitColumn::GiltTom), nowText(), areasInUse_));
    }
    case CurrentRowRole:
        return index.row() == dataset()->currentRow();
    case GroupRowRole: {
        // A group id of 0 or below means that no group is current. The current row itself is left
        // out and so keeps its own look.
        if (!hasIdGroup_ || currentGroupId_ <= 0 || index.row() == dataset()->currentRow())
            return false;
        bool ok = false;
        // An empty or non-numeric group text fails the conversion, so rows without a group stay
        // uncoloured.
        const int group = fieldText(index.row(), VisitColumn::IdGroup).toInt(&ok);
        return ok && group == currentGroupId_;
    }
    case ColumnKindRole:
        return int(columnKind(index.column()));
    case Qt::BackgroundRole:
        if (data(index, GroupRowRole).toBool())
            return GroupRowColour();
        return QVariant();
    default:
        return DatasetModel::data(index, role);
    }
}

Qt::ItemFlags VisitListModel::flags(const QModelIndex& index) const
{
    return DatasetModel::flags(index) & ~Qt::ItemIsEditable;
}

void VisitListModel::onCurrentRowChanged(int row)
{
    const int last = lastCurrentRow_;
    // Stored before the return below, so that row moves during a hold are still followed.
    lastCurrentRow_ = row;
    // Held over an opening, every row is told changed when the hold ends.
    if (columnCount() == 0 || changesHeld())
        return;
    // The group colour moves with the current row, so every row may change.
    if (hasIdGroup_ && currentGroupId_ > 0) {
        repaintAll();
        return;
    }
    // Repaints the row left and the row entered. Either may be -1, and the old one may lie past
    // the end once rows are gone.
    for (const int r : { last, row }) {
        if (r >= 0 && r < rowCount())
            emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    }
}

void VisitListModel::repaintAll()
{
    // An empty grid has no corner cells to name, so nothing is sent for it. No roles are listed,
    // which tells the view that every role may have changed.
    if (!changesHeld() && rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}
