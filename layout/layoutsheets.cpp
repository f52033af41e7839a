/*
 * Turns the header and list-table values of a layout into editor-pixel geometry and picks its
 * data-field table. Margins and positions arrive as texts and go through mm(), while the sheet
 * size is already a Length. Positions become whole pixels first, and sizes are computed in
 * floating point from them and rounded once at the end.
 */
#include "layout/layoutsheets.h"
#include "layout/layoutlookup.h"

#include "foundation/paths.h"
#include "foundation/rounding.h"

#include <QDir>

namespace {

// An empty or unreadable text counts as 0, so a missing margin means no margin instead of a
// failure.
double mm(const QString& text)
{
    return ParseDecimal(text).value_or(0);
}

int pixels(double value)
{
    return int(RoundHalfEven(value));
}

} // namespace

bool LabelSheetGridOf(const LayoutHeader& header, double zoom, LabelSheetGrid* grid)
{
    // Keeps zero out of the divisions below; the caller's grid is left untouched.
    if (header.labelColumns <= 0 || header.labelRows <= 0)
        return false;
    const int left = Length::fromMm(mm(header.marginLeft)).editorPixels(zoom);
    const int top = Length::fromMm(mm(header.marginTop)).editorPixels(zoom);
    // The left margin is already a whole pixel here, the right one is not. A 210 mm sheet with 10
    // mm margins and 2 columns at zoom 1 gives (840 - (40 + 40)) / 2 = 380.
    grid->horizontalPitch
        = (header.width.mm() * 4 * zoom - (mm(header.marginRight) * 4 * zoom + left)) / header.labelColumns;
    grid->verticalPitch = (header.height.mm() * 4 * zoom - (mm(header.marginBottom) * 4 * zoom + top)) / header.labelRows;
    // QRect counts its second corner as inside, hence the - 1: left 40 and pitch 380 end at 419,
    // which is 380 pixels wide.
    grid->firstLabel = QRect(QPoint(left, top),
        QPoint(pixels(left + grid->horizontalPitch) - 1, pixels(top + grid->verticalPitch) - 1));
    return true;
}

ListTableGeometry ListTableGeometryOf(const LayoutHeader& header, const ListTable& table, double zoom)
{
    ListTableGeometry geometry;
    const double left = mm(table.left);
    const double top = mm(table.top);
    geometry.rightMargin = FormatFixed2(header.width.mm() - (left + table.width.mm()));
    geometry.bottomMargin = FormatFixed2(header.height.mm() - (top + table.height.mm()));
    const int x = Length::fromMm(left).editorPixels(zoom);
    const int y = Length::fromMm(top).editorPixels(zoom);
    geometry.table = QRect(QPoint(x, y),
        QPoint(pixels(table.width.mm() * 4 * zoom + x) - 1, pixels(table.height.mm() * 4 * zoom + y) - 1));
    return geometry;
}

QString DataFieldTableFile(const LayoutHeader& header, const QString& programFolder)
{
    const QString name = header.table.isEmpty() ? QString() : header.table + QStringLiteral(".tab");
    const QStringList candidates = name.isEmpty()
        ? QStringList { LayoutFileIn(programFolder, QStringLiteral("Sys/VilmaroN.tab")) }
        : QStringList { LayoutFileIn(programFolder, name), LayoutFileIn(programFolder, QStringLiteral("Sys/") + name) };
    // The order is the priority: a table in the program folder hides one of the same name in
    // "Sys".
    for (const QString& candidate : candidates) {
        if (PathExists(candidate))
            return ResolvePath(candidate);
    }
    return QString();
}
