#pragma once
// The model of the main grid: the visit list's dataset as the grid shows it,
// with what the grid draws beyond the field texts (the status icon and its
// text, the area overlay, the colouring of the current row's group).
//
// Columns are the dataset's visible fields in field order (the grid settings
// decide them); columnKind tells which visit column a grid column shows.
// The row the dataset has as current is the grid's current row.
#include <QColor>
#include <QMetaType>
#include <QPointer>
#include <QString>

#include <functional>

#include "data/gridcolumns.h"

#include "data/dataset.h"

enum class VisitColumn {
    Other, // a data field of the user's or a column the grid has no rule for
    Id,
    IdPerson,
    IdMottag,
    Enamn,
    Fnamn,
    PersonNr,
    Foretag,
    Nr,
    RegNr,
    Extra,
    Extra2,
    Arende,
    Mottagare,
    Antal,
    CheckIn,
    CheckUt,
    GiltFrom,
    GiltTom,
    Status,
    IdGroup,
    IdVisit,
    AreaId,
    AreaName,
    AreaApproveMotId,
    AreaApproveDate,
    AreaApproveUser,
    Created,
    CreatedUser,
    Changed,
    ChangedUser,
};

// The column a field name stands for (ignoring case); Other for the rest.
VisitColumn VisitColumnOfField(const QString& fieldName);
// The field name of a column kind as the schema spells it; empty for Other.
QString VisitColumnField(VisitColumn column);

// What the status cell shows.
struct VisitStatusLook {
    enum Overlay { NoOverlay, AreaPending, AreaRefused };
    bool special = false; // drawn with an icon (else as plain text)
    int icon = -1; // of the status icons
    QString text; // beside the icon; empty for an icon alone
    Overlay overlay = NoOverlay;
};
// The status cell of a row: rowId empty gives plain text; nowText is now as a
// visit time text.
VisitStatusLook StatusLookOf(const QString& rowId, const QString& status, const QString& validTo,
    const QString& nowText, bool areasInUse);
Q_DECLARE_METATYPE(VisitStatusLook)

// clGradientActiveCaption, the colour of the current row's group.
QColor GroupRowColour();

class VisitListModel : public DatasetModel {
    Q_OBJECT

public:
    enum Role {
        StatusLookRole = Qt::UserRole + 1, // VisitStatusLook for the Status column, else invalid
        CurrentRowRole, // bool: the dataset's current row
        GroupRowRole, // bool: a row of the current row's group (not the current row)
        ColumnKindRole, // int(VisitColumn) of the cell's column
    };

    explicit VisitListModel(QObject* parent = nullptr);

    VisitColumn columnKind(int column) const;
    int columnOfKind(VisitColumn kind) const; // -1 when not shown

    void setAreasInUse(bool on);
    // HasIdGroup and CurrentGroupId: rows of that group are coloured.
    void setGroupHighlight(bool hasIdGroup, int currentGroupId);
    int currentGroupId() const { return currentGroupId_; }
    // Now as a visit time text; the program's clock unless set.
    void setNowTextSource(std::function<QString()> source);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override; // read-only grid

private:
    void followDataset();
    void onCurrentRowChanged(int row);
    void repaintAll();
    QString nowText() const;
    QString fieldText(int row, VisitColumn kind) const;

    bool areasInUse_ = false;
    bool hasIdGroup_ = false;
    int currentGroupId_ = 0;
    int lastCurrentRow_ = -1;
    std::function<QString()> nowSource_;
    QPointer<Dataset> tracked_;
};
