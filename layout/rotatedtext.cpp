/*
 * Draws one text with a painter along one of two paths. A quarter-turned text moves and turns the
 * painter, then draws its lines from a common start; an upright text is wrapped if asked for and
 * drawn either as one piece or row by row with its own pitch. RotatedTextStyleOf prepares the
 * style from a layout object, and RotatedTextOrigin and WrapTextToWidth measure with metrics
 * handed in, which must belong to the font and device used for drawing. DrawRotatedText saves the
 * painter once and has to restore it on each of its ways out.
 */
#include "layout/rotatedtext.h"

#include "foundation/rounding.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

int roundEven(double value)
{
    return int(RoundHalfEven(value));
}

// Red is in the lowest byte: 0x803000 gives red 0, green 0x30 and blue 0x80.
QColor colourOf(int stored)
{
    return QColor(stored & 0xFF, (stored >> 8) & 0xFF, (stored >> 16) & 0xFF);
}

// 1 centre, 2 bottom, 0 top: the record's `val` first, then the control's layout.
int verticalState(const RotatedTextStyle& style)
{
    // Case is ignored when the key is compared. An empty or unknown key is no decision, so the
    // layout value settles it.
    if (style.valKey.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0)
        return 1;
    if (style.valKey.compare(QLatin1String("bottom"), Qt::CaseInsensitive) == 0)
        return 2;
    return style.layout == TextLayout::Center ? 1 : style.layout == TextLayout::Bottom ? 2 : 0;
}

int alignmentFlag(TextAlign align)
{
    return align == TextAlign::Right ? Qt::AlignRight : align == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
}

QFont spacedFont(const RotatedTextStyle& style, QPaintDevice* device)
{
    QFont font = style.font;
    if (style.extraSpace != 0) {
        // The percentage is taken from the height of the font before any spacing is set, and
        // rounded to whole pixels: a height of 20 with extraSpace 15 adds 3 pixels after each
        // character.
        const double height = QFontMetricsF(style.font, device).height();
        font.setLetterSpacing(QFont::AbsoluteSpacing, roundEven(height * style.extraSpace / 100.0));
    }
    return font;
}

} // namespace

RotatedTextStyle RotatedTextStyleOf(const TextObject& text, double pixelsPerMm)
{
    RotatedTextStyle style;
    // Twelve points are 4 mm, which at 4 pixels per mm is a pixel size of 16. The lower bound of 1
    // is needed because Qt does not accept a pixel size of 0.
    style.font = QFont(text.font.name);
    // 1 mm of `fsz` is 3 points; the character height is the em (no internal leading).
    style.font.setPixelSize(std::max(1, roundEven(text.font.points / 3.0 * pixelsPerMm)));
    style.font.setBold(text.font.bold());
    style.font.setItalic(text.font.italic());
    style.colour = colourOf(text.font.colour);
    style.angle = text.angle;
    style.align = text.align;
    style.layout = text.layout;
    style.clip = text.clip;
    style.extraSpace = text.extraSpace;
    style.opacity = text.opacity;
    style.wrapKey = text.wordWrap;
    // The key is set for wrapped texts alone, and stays empty for top alignment; verticalState
    // then reads the same answer from layout. The transparent and background members keep their
    // defaults.
    style.valKey = text.wordWrap ? (text.layout == TextLayout::Bottom ? QStringLiteral("Bottom")
                                        : text.layout == TextLayout::Center ? QStringLiteral("Center")
                                                                            : QString())
                                 : QString();
    style.lineSpacingKey = text.lineSpacing;
    return style;
}

QPointF RotatedTextOrigin(const RotatedTextStyle& style, const QRectF& box, const QString& text, const QFontMetricsF& metrics)
{
    // At 90 and 270 the text runs along the height of the box, so that is the length it is aligned
    // in.
    const bool vertical = style.angle == 90 || style.angle == 270;
    const double extent = vertical ? box.height() : box.width();
    QString measured = text;
    // A line break counts as two blanks here, so the lines of a text are measured together as one,
    // not by the longest.
    measured.replace(kLineBreak, QStringLiteral("  "));
    // The cap keeps the offset d from going below zero: a text longer than its box starts at the
    // edge whatever its alignment.
    const double w = std::min(metrics.horizontalAdvance(measured), extent);
    const double d = style.align == TextAlign::Left ? 0 : style.align == TextAlign::Right ? extent - w : std::floor((extent - w) / 2);
    // Each corner is the one where reading starts after the turn. At 90 the text runs upwards from
    // the bottom left: with top 10, height 100 and a right-aligned width of 40, d is 60 and y is
    // 10 + 100 - 60 = 50, so the text ends at the top edge.
    switch (style.angle) {
    case 90:
        return { box.left(), box.top() + box.height() - d };
    case 180:
        return { box.left() + box.width() - d, box.top() + box.height() };
    case 270:
        return { box.left() + box.width(), box.top() + d };
    default:
        return { box.left() + d, box.top() };
    }
}

// Fills each line with as many characters as fit, then goes back to the last break character,
// which stays at the end of its line. If seven characters of "Anna Berg" fit, the search goes back
// from "Anna Be" to the blank and gives "Anna " and "Berg". A word without a break character is
// cut where the width ends.
QString WrapTextToWidth(const QString& text, double maxWidth, const QFontMetricsF& metrics)
{
    static const QString breaks = QStringLiteral(" !$(),-.?_;");
    QString rest = text;
    QString result;
    while (!rest.isEmpty()) {
        qsizetype fit = 0;
        while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= maxWidth)
            ++fit;
        qsizetype end = fit;
        if (fit < rest.size()) {
            for (qsizetype i = fit; i >= 2; --i) {
                if (breaks.contains(rest[i - 1])) {
                    end = i;
                    break;
                }
            }
        }
        // At least one character is taken each round; otherwise a width too small for a single
        // character would keep the loop running for ever.
        end = std::max<qsizetype>(end, 1);
        if (!result.isEmpty())
            result += kLineBreak;
        result += rest.left(end);
        rest.remove(0, end);
    }
    return result;
}

void DrawRotatedText(QPainter* painter, const RotatedTextStyle& style, const QRectF& box, const QString& input)
{
    painter->save();
    const QFont font = spacedFont(style, painter->device());
    painter->setFont(font);
    painter->setPen(style.colour);
    painter->setBackgroundMode(style.transparent ? Qt::TransparentMode : Qt::OpaqueMode);
    painter->setBackground(style.background);
    // Multiplied with the painter's own opacity, so a half-transparent text on a painter already
    // at 0.5 is drawn at 0.25.
    if (style.opacity < 100)
        painter->setOpacity(painter->opacity() * std::max(0, style.opacity) / 100.0);
    const QFontMetricsF metrics(font, painter->device());
    QString text = input;

    if (style.angle == 90 || style.angle == 180 || style.angle == 270) {
        const QPointF origin = RotatedTextOrigin(style, box, text, metrics);
        // The clip is set before the painter is moved and turned, because box is in unturned
        // coordinates. A text with line breaks is not clipped.
        if (style.clip && !text.contains(kLineBreak))
            painter->setClipRect(box, Qt::IntersectClip);
        painter->translate(origin);
        // Qt turns clockwise for positive angles, while style.angle counts counter-clockwise.
        painter->rotate(-style.angle);
        // In the turned frame every line starts at the same offset and the
        // next line lies one line height further "down".
        const QStringList lines = text.split(kLineBreak);
        const double lineHeight = metrics.height();
        for (qsizetype i = 0; i < lines.size(); ++i)
            painter->drawText(QPointF(0, i * lineHeight + metrics.ascent()), lines[i]);
        painter->restore();
        return;
    }

    const int state = verticalState(style);
    // Top-aligned text is left to Qt's own word wrap. Centred and bottom text needs its line count
    // to find the first row, so it is broken here, and if it gets a break it takes the row path
    // further down.
    if (style.wrapKey && state != 0 && !text.contains(kLineBreak))
        text = WrapTextToWidth(text, box.width(), metrics);
    const int horizontal = alignmentFlag(style.align);
    if (!text.contains(kLineBreak)) {
        if (style.clip) {
            const QPointF origin = RotatedTextOrigin(style, box, text, metrics);
            painter->setClipRect(QRectF(origin, box.size()), Qt::IntersectClip);
            // drawText with a point expects the baseline, hence the ascent added to the top.
            painter->drawText(QPointF(origin.x(), origin.y() + metrics.ascent()), text);
        } else {
            int flags = Qt::TextExpandTabs | horizontal;
            if (state == 1)
                flags |= Qt::TextSingleLine | Qt::AlignVCenter;
            else if (state == 2)
                flags |= Qt::TextSingleLine | Qt::AlignBottom;
            else
                flags |= Qt::TextWordWrap | Qt::AlignTop;
            painter->drawText(box, flags, text);
        }
        painter->restore();
        return;
    }

    const QStringList lines = text.split(kLineBreak);
    const double h = metrics.height(); // the natural line height
    const std::optional<double> spacing = ParseDecimal(style.lineSpacingKey);
    // A pitch that is given but no number is 0: every line at one place.
    const double m = style.lineSpacingKey.isEmpty() ? h : h * spacing.value_or(0);
    const qsizetype n = lines.size();
    // The first row's top. With a box 100 high from 0, h 20, m 30 and two lines, bottom gives 100
    // - 2 * 30 = 40. Centre gives (100 - 60) / 2 - (20 - 30) / 2 = 25, so the lines cover 25 to 45
    // and 55 to 75, with equal space above and below.
    double t = state == 0 ? box.top()
        : state == 2      ? box.top() + box.height() - n * roundEven(m)
                          : box.top() + (box.height() - n * m) / 2 - (h - m) / 2;
    int flags = Qt::TextExpandTabs | horizontal | Qt::AlignTop;
    flags |= state != 0 ? Qt::TextSingleLine : Qt::TextWordWrap;
    for (const QString& line : lines) {
        // Top-aligned in its row; a row lower than a line (a small pitch) still starts at its top.
        painter->drawText(QRectF(box.left(), roundEven(t), box.width(), std::max<double>(roundEven(m), h)), flags, line);
        // The sum keeps its fraction and is rounded only for drawing, so errors do not add up: a
        // pitch of 15.4 from 0 puts rows at 0, 15, 31 and 46.
        t += m;
    }
    painter->restore();
}
