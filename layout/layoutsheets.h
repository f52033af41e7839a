#pragma once
// What the header and list lines of label sheets and lists set up: the label
// grid, the list table's place and margins, and the data-field table a
// layout names.
#include <QRect>
#include <QString>

#include "layout/layoutobjects.h"

struct LabelSheetGrid {
    QRect firstLabel; // editor pixels
    double horizontalPitch = 0; // editor pixels, floating point
    double verticalPitch = 0;
};
// The grid of a label-sheet header at a zoom factor; false without labels.
bool LabelSheetGridOf(const LayoutHeader& header, double zoom, LabelSheetGrid* grid);

struct ListTableGeometry {
    QString rightMargin, bottomMargin; // "0.00" with the workstation's separator
    QRect table; // editor pixels
};
// The list table of a list line on a sheet of the header's size.
ListTableGeometry ListTableGeometryOf(const LayoutHeader& header, const ListTable& table, double zoom);

// The data-field table a header names: `tbl` + ".tab" in the program folder,
// else in its "Sys" folder; without `tbl` the "Sys" folder's "VilmaroN.tab".
// Empty when none exists (the list in use then stays).
QString DataFieldTableFile(const LayoutHeader& header, const QString& programFolder);
