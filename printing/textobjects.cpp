/*
 * Draws the text objects of a layout with QPainter. DrawLayoutText reads the object's settings,
 * sets font and pen, works out the final text and its place, and then shrinks, wraps or splits it.
 * DrawTextLine puts each resulting piece on the canvas, turned and aligned. The painter's current
 * font is shared by all steps: widths and heights are measured from it, so font and letter spacing
 * must be set before anything is measured. DrawTextLine restores the painter, but DrawLayoutText
 * leaves its font and pen set.
 */
#include "textobjects.h"

#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "printvalues.h"
#include "renderer.h"

#include "foundation/system.h"
#include "foundation/text.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Measures for the painter's own device, as the same font can have other widths on a printer than
// on the screen.
QFontMetrics metricsOf(const QPainter& painter)
{
    return QFontMetrics(painter.font(), painter.device());
}

int textHeight(const QPainter& painter)
{
    return metricsOf(painter).height();
}

// On failure toInt gives 0, which overwrites whatever default the caller had put in value.
bool isIntegerText(const QString& text, int* value)
{
    bool ok = false;
    *value = text.toInt(&ok);
    return ok;
}

// Text that is no number gives black. As an example, 255 is red and 16711680, which is 0xFF0000,
// is blue.
QColor colourOf(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok)
        return Qt::black;
    // Red in the low byte.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void setPixelHeight(QPainter& painter, int pixels)
{
    QFont font = painter.font();
    // QFont refuses a pixel size of 0 or less, so the smallest is 1.
    font.setPixelSize(qMax(1, pixels));
    painter.setFont(font);
}

} // namespace

// Replaces the formula by a check digit and keeps the text around it. With 12 in the brackets the
// result is 5; with +=12 the number stays in front and gives 125. If the brackets hold no integer,
// the formula vanishes and only the surrounding text is left.
QString ApplyMod10Formula(const QString& text)
{
    static const QString marker = QStringLiteral("function_mod10(");
    if (!text.contains(marker, Qt::CaseInsensitive))
        return text;
    const QString before = TextBefore(marker, text);
    QString inner = TextBetween(marker, QStringLiteral(")"), text);
    const QString after = TextAfter(QStringLiteral(")"), text);
    QString prefix;
    if (inner.startsWith(QLatin1String("+="))) {
        inner = inner.mid(2);
        prefix = inner;
    }
    inner = IsIntegerText(inner) ? prefix + LuhnCheckDigit(inner) : QString();
    return before + inner + after;
}

// Combines the object's angle with the rotation. The extra half turn at 90 and 270 makes the
// rotation count backwards: angle 0 with rotation 90 gives 270, and with rotation 270 gives 450,
// which is brought down to 90.
int TextAngle(int ang, int rotation)
{
    int a = ang + rotation;
    if (rotation == 90 || rotation == 270)
        a += 180;
    while (a > 270)
        a -= 360;
    return a;
}

// Fills each line with as many characters as fit, then goes back to just after the last break
// character. If 8 characters of "Hello world" fit, the lines are "Hello " and "world". A word
// without a break character is cut where the width ends. The text must not hold line breaks
// already, as they would be measured like other characters.
QString WrapTextLines(QString text, int maxWidth, const QPainter& painter)
{
    static const QString breaks = QStringLiteral(" !$(),-.?_");
    const QFontMetrics metrics = metricsOf(painter);
    QString result;
    while (!text.isEmpty()) {
        int fit = 0;
        while (fit < text.size() && metrics.horizontalAdvance(text.left(fit + 1)) <= maxWidth)
            ++fit;
        // Takes at least one character even when none fits; otherwise the text would never get
        // shorter and the loop would not end.
        fit = qMax(fit, 1);
        if (fit < text.size()) {
            int at = fit;
            while (at > 1 && !breaks.contains(text.at(at - 1)))
                --at;
            if (at > 1)
                fit = at;
        }
        if (!result.isEmpty())
            result += QStringLiteral("\r\n");
        result += text.left(fit);
        text.remove(0, fit);
    }
    return result;
}

// The angle is a quarter turn, counted anticlockwise. With useTextBox Qt lays the text out inside
// the box; without it one line is drawn from a computed start point and vertical is not used, so
// the caller has to place the line.
void DrawTextLine(QPainter& painter, const QString& line, int x, int y, int w, int h, bool useTextBox, int opacity,
    int angle, int vertical, int horizontal)
{
    painter.save();
    if (opacity < 100)
        painter.setOpacity(qMax(0, opacity) / 100.0);
    painter.setBrush(Qt::NoBrush);
    const QFontMetrics metrics = metricsOf(painter);
    if (useTextBox) {
        int flags = Qt::TextWordWrap | Qt::TextExpandTabs;
        flags |= horizontal == 1 ? Qt::AlignHCenter : horizontal == 2 ? Qt::AlignRight : Qt::AlignLeft;
        if (vertical == 1 || vertical == 2) {
            // Text set to the centre or bottom has already been wrapped by DrawLayoutText, so Qt
            // must not wrap it again.
            flags &= ~Qt::TextWordWrap;
            flags |= vertical == 1 ? Qt::AlignVCenter : Qt::AlignBottom;
        } else {
            flags |= Qt::AlignTop;
        }
        // The box turns with the text: its own width runs along the reading direction.
        switch (angle) {
        case 90:
            painter.translate(x, y + h);
            break;
        case 180:
            painter.translate(x + w, y + h);
            break;
        case 270:
            painter.translate(x + w, y);
            break;
        default:
            painter.translate(x, y);
        }
        // QPainter turns clockwise for positive angles, hence the minus sign.
        painter.rotate(-angle);
        const bool quarter = angle == 90 || angle == 270;
        painter.drawText(QRect(0, 0, quarter ? h : w, quarter ? w : h), flags, line);
        painter.restore();
        return;
    }
    // Alignment moves the start along the reading direction. At 90 degrees in a box 100 high, a
    // text 40 long starts at y + 70 when centred and runs up to y + 30; set right, it starts at y
    // + 40 and ends at the top.
    const int tw = metrics.horizontalAdvance(line);
    int sx = x;
    int sy = y;
    switch (angle) {
    case 90:
        sy = horizontal == 1 ? y + h - (h - tw) / 2 : horizontal == 2 ? y + tw : y + h;
        break;
    case 180:
        sy = y + h;
        sx = horizontal == 1 ? x + w - (w - tw) / 2 : horizontal == 2 ? x + tw : x + w;
        break;
    case 270:
        sx = x + w;
        sy = horizontal == 1 ? y + (h - tw) / 2 : horizontal == 2 ? y + h - tw : y;
        break;
    default:
        sx = horizontal == 1 ? x + (w - tw) / 2 : horizontal == 2 ? x + w - tw : x;
    }
    // The start point is the upper left of the text cell, as the text runs.
    painter.translate(sx, sy);
    if (angle != 0)
        painter.rotate(-angle);
    // drawText wants the baseline, so the ascent is added to get from the top of the cell down to
    // it.
    painter.drawText(QPoint(0, metrics.ascent()), line);
    painter.restore();
}

// Throws LayoutError for an angle that is no integer, before the canvas is touched; a missing
// angle is 0. A lineNumber above 0 moves the text by that many whole boxes across the reading
// direction.
void DrawLayoutText(ObjectContext& object, int lineNumber, QString text)
{
    const LayoutLine& line = object.line;
    QPainter& painter = object.canvas;

    const QString angleText = line.value(QStringLiteral("ang"));
    int ang = 0;
    if (!angleText.isEmpty() && !isIntegerText(angleText, &ang))
        throw LayoutError(QStringLiteral("\"%1\" är ingen giltig vinkel").arg(angleText));
    const int a = TextAngle(ang, object.rotation);

    const QString ali = line.value(QStringLiteral("ali"));
    const int horizontal = ali.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0 ? 1
        : ali.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0                    ? 2
                                                                                           : 0;
    const QString val = line.value(QStringLiteral("val"));
    const int vertical = val.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0 ? 1
        : val.compare(QLatin1String("bottom"), Qt::CaseInsensitive) == 0                  ? 2
                                                                                          : 0;
    ApplyObjectFont(line, painter, object.job);
    painter.setPen(colourOf(line.value(QStringLiteral("col"))));
    int fontHeight = painter.font().pixelSize();

    int spacing = 0;
    const bool hasSpacing = isIntegerText(line.value(QStringLiteral("fxs")), &spacing);
    int opacity = 100;
    // The failed reading has set opacity to 0, which would make the text invisible, so full
    // opacity is put back.
    if (!isIntegerText(line.value(QStringLiteral("opa")), &opacity))
        opacity = 100;

    // Comes before the check digit formula, so that a formula in the expanded text is worked out
    // too. A thumbnail keeps the special text as it is written.
    if (object.output != OutputThumbnail && text.left(10).compare(QLatin1String("!!special:"), Qt::CaseInsensitive) == 0)
        text = ExpandSpecialText(text, object.job.record.values);
    text = ApplyMod10Formula(text);

    int x = object.x;
    int y = object.y;
    const int w = object.w;
    const int h = object.h;
    if (lineNumber > 0) {
        switch (a) {
        case 90:
            x += lineNumber * w;
            break;
        case 180:
            y -= lineNumber * h;
            break;
        case 270:
            x -= lineNumber * w;
            break;
        default:
            y += lineNumber * h;
        }
    }
    if (!line.value(QStringLiteral("grp")).isEmpty()) {
        GroupTextPosition(x, y, object.index, object.layout, object.offsetLeftMm, object.offsetTopMm, painter, object.job);
        // The font is set once more because the call above had the painter, and all that follows
        // measures with its font.
        ApplyObjectFont(line, painter, object.job);
    }

    const bool wrap = line.value(QStringLiteral("wwp")) == QLatin1String("1");
    // The character 0xFF marks a line break in the text. It must be replaced here, as the tests
    // below look for the line break itself.
    text.replace(QChar(0xFF), QStringLiteral("\r\n"));

    if (hasSpacing && spacing != 0) {
        QFont font = painter.font();
        // The spacing is a percentage of the text height: 5 at a height of 40 gives 2 pixels. It
        // widens the text, so it is set before wrapping and measuring.
        font.setLetterSpacing(QFont::AbsoluteSpacing, RoundPx(textHeight(painter) * spacing / 100.0));
        painter.setFont(font);
    }
    // With top alignment the wrapping is left to Qt in DrawTextLine.
    if (wrap && vertical != 0 && !text.contains(QStringLiteral("\r\n")))
        text = WrapTextLines(text, w, painter);
    const QString spacingText = line.value(QStringLiteral("lsp"));
    const double lineSpacing = spacingText.isEmpty() ? 0 : ParseLayoutDecimal(spacingText);

    if (!text.contains(QStringLiteral("\r\n"))) {
        const int available = (a == 90 || a == 270) ? h : w;
        int textWidth = CanvasTextWidth(painter, text);
        if (line.value(QStringLiteral("afs")) == QLatin1String("1") && !wrap && available < textWidth && available > 0) {
            const int oldAscent = CanvasAscent(painter);
            // Shrinks in proportion first: a text 300 wide with room for 200 goes from size 30 to
            // 20. Widths do not follow the size exactly, so the loop then takes off single pixels,
            // at most 30 times and not below 1.
            fontHeight = RoundPx(fontHeight / (double(textWidth) / available));
            setPixelHeight(painter, fontHeight);
            for (int step = 0; step < 30 && CanvasTextWidth(painter, text) > available && fontHeight > 1; ++step) {
                setPixelHeight(painter, --fontHeight);
                PumpMessages();
            }
            // The smaller font has a smaller ascent. Moving the text by the difference, 8 if it
            // falls from 24 to 16, keeps the baseline where it was.
            const int d = oldAscent - CanvasAscent(painter);
            switch (a) {
            case 90:
                x += d;
                break;
            case 180:
                y -= d;
                break;
            case 270:
                x -= d;
                break;
            default:
                y += d;
            }
        }
        DrawTextLine(painter, text, x, y, w, h, wrap, opacity, a, vertical, horizontal);
        return;
    }

    int m = textHeight(painter);
    if (lineSpacing != 0)
        m = RoundPx(lineSpacing * m);
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    const int n = CountItems(text, QStringLiteral("\r\n"));
    if (vertical == 2) {
        y += h - n * m;
    } else if (vertical == 1) {
        y += (h - n * m) / 2;
        // The gap after the last line must not count when centring. Three lines of height 20 set
        // 30 apart in a box of 100 first get 5, then 5 more, which leaves 10 above and below the
        // 80 they cover.
        if (lineSpacing != 0)
            y -= (metricsOf(painter).height() - m) / 2;
    }
    for (const QString& part : lines) {
        // The lines are already split and placed, so each is drawn without the text box, which
        // would align it vertically again.
        DrawTextLine(painter, part, x, y, w, h, false, opacity, a, vertical, horizontal);
        switch (a) {
        case 90:
            x += m;
            break;
        case 180:
            y -= m;
            break;
        case 270:
            x -= m;
            break;
        default:
            y += m;
        }
    }
}
