/*
 * Works out the font and height of a data-field box and paints it. A caller makes the font first,
 * measures it, and hands the same metrics to the height and paint functions; both take the input
 * field's top from captionTop, so the height and the picture agree. Nothing is kept between calls.
 */
#include "editor/ui/datafieldbox.h"

#include "layout/layoutobjects.h"
#include "printing/printvalues.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include <cmath>

namespace {

QColor colourOf(int value, const QColor& none)
{
    if (value < 0)
        return none;
    // Red is the lowest byte: 255 gives pure red and 65280 pure green. Bits above the third byte
    // are dropped.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int captionTop(const DataFieldBox& box, const DataFieldBoxMetrics& metrics)
{
    return box.captionLine ? metrics.captionHeight + 2 : 0;
}

} // namespace

QFont DataFieldBoxFont(const DataFieldBox& box, double zoom)
{
    QFont font(box.font.name.isEmpty() ? QStringLiteral("Ms Sans Serif") : box.font.name);
    const double points = box.hasFontSize ? box.font.points : 8.0;
    // Points become pixels at 96 per inch: 8 points at zoom 1 is 10.67, rounded to 11. The lower
    // bound of 1 matters at small zooms, as Qt ignores a pixel size of 0.
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0 * zoom))));
    font.setBold(box.font.bold());
    font.setItalic(box.font.italic());
    return font;
}

DataFieldBoxMetrics MeasureDataFieldBox(const QFont& font)
{
    // The widgets are not shown, only asked for their size hints, so the result follows the
    // running style and needs a QApplication.
    QLineEdit edit;
    edit.setFont(font);
    QLabel label(QStringLiteral("Ag"));
    label.setFont(font);
    return DataFieldBoxMetrics { edit.sizeHint().height(), label.sizeHint().height() };
}

int DataFieldBoxHeight(const DataFieldBox& box, int height, const DataFieldBoxMetrics& metrics)
{
    if (box.multiLine)
        return height;
    return metrics.editHeight + captionTop(box, metrics);
}

void PaintDataFieldBox(QPainter& painter, const DataFieldBox& box, QSize size, const DataFieldBoxMetrics& metrics,
    const QFont& font, const QColor& cardColour)
{
    const int width = size.width(), height = size.height();
    const int y1 = captionTop(box, metrics);
    painter.save();
    painter.setFont(font);
    if (box.captionLine) {
        painter.setPen(Qt::white);
        painter.setBrush(cardColour);
        // One less than the area each way, as a one-pixel pen adds a pixel at the right and
        // bottom.
        painter.drawRect(0, 0, width - 1, height - 1);
        painter.setPen(colourOf(box.font.colour, Qt::black));
        const QString caption = box.caption.isEmpty() ? StripDbMarkers(box.field) : box.caption;
        painter.drawText(QRect(0, 0, width, metrics.captionHeight), Qt::AlignLeft | Qt::AlignTop, caption);
    }
    painter.setPen(Qt::white);
    painter.setBrush(colourOf(box.background, Qt::white));
    painter.drawRect(0, y1, width - 1, height - y1 - 1);
    painter.setPen(colourOf(box.font.colour, Qt::black));
    painter.drawText(QRect(3, y1 + 3, std::max(0, width - 3), std::max(0, height - y1 - 3)),
        Qt::AlignLeft | Qt::AlignTop, box.field);
    // The sunken frame, its lines ending one short of their end points.
    painter.setPen(QColor(127, 127, 127));
    painter.drawLine(0, y1, width - 2, y1);
    painter.drawLine(0, y1, 0, height - 2);
    painter.setPen(Qt::white);
    painter.drawLine(0, height - 1, width - 1, height - 1);
    painter.drawLine(width - 1, y1, width - 1, height - 1);
    // Light grey goes over the white just drawn, which then stays only in three corner pixels, so
    // the order of the two matters.
    painter.setPen(QColor(223, 223, 223));
    painter.drawLine(1, height - 1, width - 2, height - 1);
    painter.drawLine(width - 1, y1 + 1, width - 1, height - 2);
    painter.setPen(Qt::black);
    painter.drawLine(1, y1 + 1, width - 3, y1 + 1);
    painter.drawLine(1, y1 + 1, 1, height - 3);
    painter.restore();
}
