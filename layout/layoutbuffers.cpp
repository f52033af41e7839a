/*
 * Turns identified lines into two text forms and back, and scales editor lengths and fonts to a
 * zoom. The undo form puts the identity after the line and the snapshot form puts it before, so
 * each parser searches for its separator from the matching end. The zoom functions start from the
 * stored measure and keep no state.
 */
#include "layout/layoutbuffers.h"

#include "foundation/rounding.h"

#include <QStringList>

namespace {

const QChar kLineSeparator = QChar(0xFE);
const QChar kIdentitySeparator = QChar(0xFD);
const QChar kSnapshotSeparator = QChar(0xFF);

} // namespace

QString UndoText(const QList<IdentifiedLine>& lines)
{
    QStringList parts;
    for (const IdentifiedLine& line : lines)
        parts << line.line + kIdentitySeparator + QString::number(line.identity);
    return parts.join(kLineSeparator);
}

QList<IdentifiedLine> ParseUndoText(const QString& text)
{
    QList<IdentifiedLine> lines;
    if (text.isEmpty())
        return lines;
    for (const QString& part : text.split(kLineSeparator)) {
        // The identity comes last, so the last FD is the separator; an earlier FD belongs to the
        // line. Parts without a numeric identity are skipped and the others still load.
        const qsizetype at = part.lastIndexOf(kIdentitySeparator);
        if (at < 0)
            continue;
        bool ok = false;
        const qint64 identity = part.mid(at + 1).toLongLong(&ok);
        if (ok)
            lines.append({ identity, part.left(at) });
    }
    return lines;
}

QStringList SnapshotLines(const QList<IdentifiedLine>& lines)
{
    QStringList out;
    for (const IdentifiedLine& line : lines)
        out << QString::number(line.identity) + kSnapshotSeparator + line.line;
    return out;
}

bool ParseSnapshotLine(const QString& text, IdentifiedLine* line)
{
    // The identity comes first and is only a number, so the first FF ends it and a later FF stays
    // in the line. The output is not touched on failure.
    const qsizetype at = text.indexOf(kSnapshotSeparator);
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 identity = text.left(at).toLongLong(&ok);
    if (!ok)
        return false;
    *line = { identity, text.mid(at + 1) };
    return true;
}

int ZoomedEditorPixels(double mm, double zoom)
{
    // 10.1 mm is 40.4, rounded to 40; at zoom 1.5 that gives 60. Rounding once at the end would
    // give 61 and shift controls against each other.
    return int(RoundHalfEven(double(RoundHalfEven(mm * 4)) * zoom));
}

int ZoomedFontHeight(double points, double zoom)
{
    // 12 points give 16 pixels at zoom 1, returned as -16, and -24 at zoom 1.5.
    return -int(RoundHalfEven(points * 96.0 / 72.0 * zoom));
}
