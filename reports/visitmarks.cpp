/*
 * Turns clicks in a visit list into marked rows and maps a visit's status to its picture and text.
 * Clicks fill the list of marked rows, while a same-value selection keeps just a field, a value
 * and a count, and is tested again for each row asked about. The next click drops that selection.
 */
#include "reports/visitmarks.h"

#include "data/dataset.h"

VisitListStatusLook VisitStatusLookOf(const QString& status, const QString& giltTom, const QString& now)
{
    if (status.isEmpty())
        return { 6, QStringLiteral("Ej komplett") };
    if (status == u"1")
        return { 1, QStringLiteral("Bokad") };
    if (status == u"2")
        return { 2, QStringLiteral("Incheckad") };
    if (status == u"3") {
        // Cutting now to the length of giltTom keeps a date-only limit valid through its last day:
        // "2024-05-01" against "2024-05-01 14:30" compares equal, so picture 4 is given.
        if (giltTom.isEmpty() || giltTom < now.left(giltTom.size()))
            return { 3, QStringLiteral("Utcheckad") };
        return { 4, QStringLiteral("Utcheckad (giltig)") };
    }
    return { 0, QString() };
}

bool SameValueMatches(const QString& field, const QString& selected, const QString& value)
{
    const bool byDate = field.compare(QLatin1String("checkin"), Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("checkut"), Qt::CaseInsensitive) == 0;
    if (byDate)
        return value.left(10).compare(selected.left(10), Qt::CaseInsensitive) == 0;
    return value.compare(selected, Qt::CaseInsensitive) == 0;
}

bool VisitMarks::click(int row, bool shift, bool ctrl)
{
    const bool hadMarks = !marks_.isEmpty();
    const bool hadSame = hasSameValue();
    // Shift replaces the marks with the span from the anchor, which stays put: with anchor 5, row
    // 2 marks 2 to 5, then row 7 marks 5 to 7.
    if (shift) {
        marks_.clear();
        for (int r = qMin(anchor_, row); r <= qMax(anchor_, row); ++r)
            marks_ << r;
    } else if (ctrl) {
        if (!marks_.removeOne(row))
            marks_ << row;
    } else {
        // A plain click leaves no marks and only moves the anchor.
        marks_.clear();
        anchor_ = row;
    }
    sameCount_ = 0;
    const bool redraw = hadMarks || shift || ctrl || hadSame;
    if (redraw) {
        sameField_.clear();
        sameValue_.clear();
    }
    return redraw;
}

void VisitMarks::clear()
{
    marks_.clear();
    anchor_ = 1;
    sameField_.clear();
    sameValue_.clear();
    sameCount_ = 0;
}

void VisitMarks::selectSameValue(const QString& field, const QString& value, const Dataset& rows)
{
    sameField_ = field;
    sameValue_ = value;
    sameCount_ = 0;
    // Counted once here, so the selection must be made again if the rows change.
    for (int r = 0; r < rows.rowCount(); ++r)
        sameCount_ += matchesSameValue(rows, r) ? 1 : 0;
}

bool VisitMarks::matchesSameValue(const Dataset& rows, int row) const
{
    const int f = sameField_.isEmpty() ? -1 : rows.fieldIndex(sameField_);
    return f >= 0 && SameValueMatches(sameField_, sameValue_, rows.textAt(row, f));
}

QString VisitMarks::countText(int rowCount) const
{
    int marked = int(marks_.size()) + sameCount_;
    // With nothing marked, the count is still shown as 1.
    if (marked == 0)
        marked = 1;
    return QStringLiteral("%1 markerade av %2").arg(marked).arg(rowCount);
}
