/*
 * Measures a text object with Qt's font metrics at the size it has on the canvas. The font comes
 * from the object's style at the given zoom, the lines from its text with fields filled in by the
 * caller's list. Objects that are not texts give zeros or a default measure.
 */
#include "editor/textmetrics.h"

#include "editor/designdocument.h"
#include "layout/objectediting.h"
#include "layout/rotatedtext.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace {

QFont fontOf(const TextObject& text, double zoom)
{
    // The zoom is a factor, not a percentage: 1.0 means 4 pixels per millimetre.
    return RotatedTextStyleOf(text, 4.0 * zoom).font;
}

QStringList linesOf(const DesignObject& object, const DataFieldList& fields)
{
    // CR LF comes first in the pattern, or the pair would count as two breaks with an empty line
    // between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n|\f"));
    return LayoutObjectText(object.object, fields).split(breaks);
}

} // namespace

int TextAscent(const DesignObject& object, double zoom)
{
    const TextObject* text = object.object.as<TextObject>();
    return text ? QFontMetrics(fontOf(*text, zoom)).ascent() : 0;
}

int TextWidth(const DesignObject& object, double zoom, const DataFieldList& fields)
{
    const TextObject* text = object.object.as<TextObject>();
    if (!text)
        return 0;
    const QFontMetrics metrics(fontOf(*text, zoom));
    int width = 0;
    for (const QString& line : linesOf(object, fields))
        width = std::max(width, metrics.horizontalAdvance(line));
    return width;
}

TextMeasure MeasureText(const DesignObject& object, double zoom, const DataFieldList& fields)
{
    TextMeasure measure;
    const TextObject* text = object.object.as<TextObject>();
    if (!text)
        return measure;
    const QFontMetrics metrics(fontOf(*text, zoom));
    measure.wordWrap = text->wordWrap;
    // Counts the lines made by breaks in the text, not those made by wrapping. An empty text
    // counts as one line.
    measure.lineCount = int(linesOf(object, fields).size());
    measure.lineHeight = metrics.height();
    measure.labelHeight = metrics.height();
    measure.textWidth = TextWidth(object, zoom, fields);
    return measure;
}
