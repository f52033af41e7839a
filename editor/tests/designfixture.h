#pragma once
// Small documents for the designer's tests: objects given by their
// rectangles in editor pixels at 100 % (4 per millimetre).
#include <QList>
#include <QRect>
#include <QString>

#include "editor/designdocument.h"

inline QString MmOf(int pixels)
{
    return QString::number(pixels / 4.0, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

inline QString GeometryOf(const QRect& r)
{
    return QStringLiteral("lft%1\ttop%2\twid%3\thei%4").arg(MmOf(r.left()), MmOf(r.top()), MmOf(r.width()), MmOf(r.height()));
}

inline LayoutObject ShapeAt(const QRect& r, const QString& extra = QString())
{
    return LayoutObject::read(QStringLiteral("typshp\t%1\tbcl-1\tpcl0\tpsz\tknd0%2").arg(GeometryOf(r), extra));
}

inline LayoutObject TextAt(const QRect& r, const QString& text = QStringLiteral("Text"), const QString& extra = QString())
{
    return LayoutObject::read(
        QStringLiteral("typftx\t%1\tfnmArial\tfsz3,67\tfst0\tcol0%2\tdat%3").arg(GeometryOf(r), extra, text));
}

// Shapes at the rectangles, back to front; their identities in order.
inline DesignDocument DocumentOf(const QList<QRect>& rects, QList<qint64>* ids = nullptr)
{
    DesignDocument document;
    for (const QRect& r : rects) {
        const qint64 id = document.add(ShapeAt(r));
        if (ids)
            ids->append(id);
    }
    return document;
}
