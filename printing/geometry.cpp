/*
 * Parses the texts of a layout line into numbers, colours and fonts, and turns millimetres into
 * device pixels through the job's density and zoom. Computed lengths end in RoundPx, so equal
 * values land on equal pixels. Text measuring depends on the painter's current font, which is why
 * GroupTextPosition sets a member's font with ApplyObjectFont before it asks for an ascent or a
 * width.
 */
#include "geometry.h"

#include "bitmaptransfer.h"
#include "engine.h"
#include "layoutreader.h"
#include "printvalues.h"

#include "layout/layoutunits.h"

#include "foundation/rounding.h"
#include "foundation/text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

double ParseLayoutDecimal(const QString& text)
{
    if (text.isEmpty())
        return 0;
    const std::optional<double> value = ParseDecimal(text);
    if (!value)
        throw LayoutError(QStringLiteral("\"%1\" är inget giltigt tal").arg(text));
    return *value;
}

int MmToQuarterMm(const QString& text)
{
    // Counts quarter millimetres: "2,5" gives 10, while "0,125" gives 0.5, which rounds to the
    // even 0.
    return RoundPx(ParseLayoutDecimal(text) * 4);
}

int RoundPx(double value)
{
    return int(RoundHalfEven(value));
}

int LayoutInteger(const QString& text, const char* key)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        throw LayoutError(QStringLiteral("\"%1\" är inget giltigt heltal (%2)").arg(text, QLatin1String(key)));
    return value;
}

QColor WindowsColour(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void ApplyObjectFont(const LayoutLine& line, QPainter& painter, const PrintJob& job)
{
    QFont font(line.value(QStringLiteral("fnm")));
    const QString points = line.value(QStringLiteral("fsp"));
    int height;
    // A point size wins over fsz. With 72 points to the inch, 12 points at 300 dpi and zoom 100
    // give 50 pixels.
    if (!points.isEmpty())
        height = RoundPx(ParseLayoutDecimal(points) * job.zoom / 100 * job.deviceDpiY / 72);
    else
        height = RoundPx(LayoutMm(line, QStringLiteral("fsz"), job.zoom) * job.pixelsPerMmY);
    // Qt accepts only pixel sizes above zero, so a size that rounds to 0 becomes one pixel.
    font.setPixelSize(qMax(1, height));
    const QString styleText = line.value(QStringLiteral("fst"));
    bool ok = false;
    const int style = styleText.toInt(&ok);
    if (!ok)
        throw LayoutError(QStringLiteral("\"%1\" är ingen giltig teckenstil").arg(styleText));
    font.setBold(style == 1 || style == 3);
    font.setItalic(style == 2 || style == 3);
    painter.setFont(font);
}

int CanvasAscent(const QPainter& painter)
{
    return QFontMetrics(painter.font(), painter.device()).ascent();
}

int CanvasTextWidth(const QPainter& painter, const QString& text)
{
    return QFontMetrics(painter.font(), painter.device()).horizontalAdvance(text);
}

// Walks the group's ftx and dtx lines in layout order and adds up the widths of those before the
// wanted one. When index is no such line, x, y and the font stay untouched; otherwise the painter
// is left with the font of line index, ready for drawing.
void GroupTextPosition(int& x, int& y, int index, const Layout& layout, double dxMm, double dyMm,
    QPainter& painter, const PrintJob& job)
{
    const QList<LayoutObject>& lines = layout.lines();
    const QString group = index >= 0 && index < lines.size() ? lines.at(index).line().value(QStringLiteral("grp")) : QString();
    QList<int> members;
    int k = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString kind = lines.at(i).line().value(QStringLiteral("typ"));
        if ((kind.compare(QLatin1String("ftx"), Qt::CaseInsensitive) == 0
                || kind.compare(QLatin1String("dtx"), Qt::CaseInsensitive) == 0)
            && TextEquals(lines.at(i).line().value(QStringLiteral("grp")), group)) {
            if (i == index)
                k = int(members.size());
            members.append(i);
        }
    }
    if (members.isEmpty() || k < 0)
        return;
    const LayoutLine& first = lines.at(members.first()).line();
    const bool right = first.value(QStringLiteral("ali")).compare(QLatin1String("right"), Qt::CaseInsensitive) == 0;
    ApplyObjectFont(first, painter, job);
    const int ascent = CanvasAscent(painter);
    x = RoundPx(LayoutMm(first, QStringLiteral("lft"), job.zoom) * job.pixelsPerMmX) + RoundPx(dxMm * job.pixelsPerMmX);
    const int y0 = RoundPx(LayoutMm(first, QStringLiteral("top"), job.zoom) * job.pixelsPerMmY) + RoundPx(dyMm * job.pixelsPerMmY);
    if (k == 0)
        return;
    for (int i = 0; i < members.size(); ++i) {
        const LayoutLine& line = lines.at(members.at(i)).line();
        ApplyObjectFont(line, painter, job);
        const int boxWidth = RoundPx(LayoutMm(line, QStringLiteral("wid"), job.zoom) * job.pixelsPerMmX);
        // A right-aligned run grows leftwards. A first box at 100, 80 wide with 50 of text, starts
        // its text at 130; a second box 60 wide then goes to 70, so that it ends where the first
        // text starts.
        if (right && i > 0)
            x -= boxWidth;
        if (i == k)
            break;
        const int textWidth = CanvasTextWidth(painter, ObjectText(line, job.record));
        x += right ? boxWidth - textWidth : textWidth;
    }
    // Lines up baselines: with ascents of 40 for the first member and 30 here, the text starts 10
    // pixels lower.
    y = y0 + ascent - CanvasAscent(painter);
}

QSize FitImageAspect(const QSize& controlSize, const QSize& pictureSize, double boxRatio)
{
    if (pictureSize.width() == 0 || pictureSize.height() == 0)
        return controlSize;
    const double p = double(pictureSize.width()) / pictureSize.height();
    QSize out = controlSize;
    // Only one side shrinks: a 200 by 100 picture in a 100 by 100 control with boxRatio 1 gives
    // 100 by 50.
    if (boxRatio >= p)
        out.setWidth(RoundPx(p * controlSize.height()));
    else
        out.setHeight(RoundPx(controlSize.width() / p));
    return out;
}

QString AsciiLower(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return out;
}

QString ReplaceAllExact(const QString& find, const QString& replacement, const QString& text)
{
    return ReplaceAll(find, replacement, text);
}

int CountItems(const QString& text, const QString& separator)
{
    QString list = text;
    // A tab already in the text separates items too. With ";" as separator, "a;b" and "a;b;" both
    // count 2.
    list.replace(separator, QStringLiteral("\t"));
    return TabItemCount(list);
}
