/*
 * Paints the small property icons: a coloured rounded tile with one white character, both taken
 * from a fixed table by index. Finished pictures stay in a cache for the life of the program, so a
 * repeated request for the same index and size costs a lookup only.
 */
#include "records/ui/propertyicons.h"

#include <QHash>
#include <QPainter>

#include "records/fieldchecks.h"

namespace {

struct IconLook {
    QColor colour;
    const char* glyph;
};

// Index n-1 shows type n; kMarkerOdd and kMarkerEven show the two results.
const IconLook kLooks[] = {
    { QColor(0x40, 0x80, 0x40), "P" }, // person number
    { QColor(0x30, 0x60, 0xB0), "\u25BE" }, // drop-down list
    { QColor(0x20, 0x40, 0xC0), "D" }, // date
    { QColor(0x70, 0x70, 0x70), "#" }, // counter
    { QColor(0x80, 0x40, 0xA0), "\u25C9" }, // multiple choice
    { QColor(0x70, 0x70, 0x70), "T" }, // default text
    { QColor(0xB0, 0x60, 0x20), "?" }, // random number
    { QColor(0x20, 0x80, 0x80), "\u2713" }, // check box
    { QColor(0xA0, 0x80, 0x20), "\u270E" }, // note
    { QColor(0x20, 0x60, 0xD0), "\u2642" }, // odd individual number
    { QColor(0xD0, 0x30, 0x60), "\u2640" }, // even individual number
};

} // namespace

QPixmap PropertyIcon(int index, int size)
{
    static QHash<quint64, QPixmap> cache;
    // The index fills the upper 32 bits and the size the lower 32: index 2 at size 16 gives 2 *
    // 2^32 + 16, which no other pair can share.
    const quint64 key = (quint64(index) << 32) | quint32(size);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    // An index outside the table is no error; its pixmap stays transparent and is cached too.
    if (index >= 0 && index < int(std::size(kLooks))) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const IconLook& look = kLooks[index];
        painter.setPen(Qt::NoPen);
        painter.setBrush(look.colour);
        painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        painter.setPen(Qt::white);
        QFont font = painter.font();
        font.setBold(true);
        // Size 16 gives 12 pixels; very small icons stop at 6.
        font.setPixelSize(qMax(6, size * 3 / 4));
        painter.setFont(font);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QString::fromUtf8(look.glyph));
    }
    cache.insert(key, pixmap);
    return pixmap;
}
