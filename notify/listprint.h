#pragma once
// The rows of a dataset printed through a list layout: one routine behind
// the alarm list and the current and period visit lists. The columns are the
// layout's own ("cnm" names with "cwd" widths) when it declares them, else
// the visible columns of the list on screen; each row's values are looked up
// by field, by the field of a caption, by the usual visitor and recipient
// aliases and, when none of those holds the column, from the visit's full
// record, which is then fetched for every later row too.
// User-interface thread only; one list job at a time.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Dataset;

struct ListGridColumn {
    QString field;
    QString caption;
    int width = 0;      // pixels on screen; 0 or less: hidden
    int alignment = -1; // -1 left, 0 centred, 1 right
};

struct ListPrintJob {
    QString printer;    // empty or "-1": preview
    QString layoutFile; // full path
    int output = 2;     // 1 preview, 2 print, 6 PDF (the print job's "Filename")
    int orientation = 0;
    double left = 0;
    double top = 0;
    QList<ListGridColumn> columns; // the list's columns in screen order
    int gridWidth = 0;
    // More name TAB value lines for the first row ("Period from" ...).
    QStringList firstRowValues;
    // The full record of the row's visit (key=value); fetched only when a
    // layout column is found nowhere else.
    std::function<QString(const Dataset& row)> fullRecord;
};

// The layout's columns as print names (the part after "=", "[DB]" and after
// dropped) with their source fields and widths in quarter millimetres.
struct LayoutColumn {
    QString field;
    QString caption;
    QString width;
};
QList<LayoutColumn> LayoutListColumns(const QString& cnm, const QString& cwd);

// The value of a layout column on the row, in the order of trial above;
// fullRecord is used (and asked for) only when the row has no such column.
QString ListColumnValue(const Dataset& row, const LayoutColumn& column, const QString* fullRecord);

// False with the reason ("Layout %s saknas.", "Det finns inget att skriva
// ut", the job's own) when nothing was printed. The current row is kept.
bool PrintRowsWithLayout(const ListPrintJob& job, Dataset& rows, QString* error);
