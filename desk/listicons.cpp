/*
 * Paints 16 by 16 pixel icons in code instead of loading image files. The fixed icons are built on
 * first use and kept in function-local statics, so the QGuiApplication that QPixmap needs must
 * exist before the first call. StatusIcon and TabIcon look icons up by list position, which makes
 * the order of those lists part of the contract with callers. VisitTabIconFor picks a shared tab
 * icon by key, except that an own tab goes through ColouredOwnTabIcon, which builds a new pixmap
 * on each call from the black-centred template in TabIcons.
 */
#include "desk/listicons.h"

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>

#include <functional>

#include "data/visittabs.h"
#include "foundation/datetext.h"

namespace {

constexpr int kSize = 16;

QPixmap draw(const std::function<void(QPainter&)>& paint)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it must be cleared before anything is painted
    // over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // The painter is still in scope here, so painting is ended explicitly before the image is
    // converted.
    p.end();
    return QPixmap::fromImage(image);
}

// Without a valid mark colour the disc stays plain and shape is ignored.
QPixmap disc(const QColor& fill, const QColor& mark = QColor(), int shape = 0)
{
    return draw([&](QPainter& p) {
        p.setPen(QPen(fill.darker(160), 1));
        p.setBrush(fill);
        // The one-pixel outline straddles the edge at 1.5 and 14.5, so it covers 1 to 15 and
        // leaves a pixel free on each side. The centre is (8, 8), which the marks are placed
        // around.
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        if (!mark.isValid())
            return;
        p.setPen(QPen(mark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        switch (shape) {
        case 1: // clock hands
            p.drawLine(QPointF(8, 8), QPointF(8, 4));
            p.drawLine(QPointF(8, 8), QPointF(11, 8));
            break;
        case 2: // arrow in
            p.drawLine(QPointF(4, 8), QPointF(11, 8));
            p.drawLine(QPointF(8, 5), QPointF(11, 8));
            p.drawLine(QPointF(8, 11), QPointF(11, 8));
            break;
        case 3: // arrow out
            p.drawLine(QPointF(11, 8), QPointF(4, 8));
            p.drawLine(QPointF(7, 5), QPointF(4, 8));
            p.drawLine(QPointF(7, 11), QPointF(4, 8));
            break;
        case 4: // exclamation
            p.drawLine(QPointF(8, 4), QPointF(8, 9));
            // A point has no length; the round cap of the two-pixel pen turns it into a dot.
            p.drawPoint(QPointF(8, 12));
            break;
        default:
            break;
        }
    });
}

} // namespace

const QList<QPixmap>& StatusIcons()
{
    // The position in the list is the index StatusIcon takes, so inserting an entry in the middle
    // would shift the meaning of those after it.
    static const QList<QPixmap> icons = {
        disc(QColor(200, 200, 200)), // 0 any other status
        disc(QColor(70, 130, 220), Qt::white, 1), // 1 booked
        disc(QColor(40, 170, 60), Qt::white, 2), // 2 checked in
        disc(QColor(200, 60, 50), Qt::white, 3), // 3 checked out
        disc(QColor(240, 160, 40), Qt::white, 3), // 4 checked out, still valid
        disc(QColor(120, 120, 120), Qt::white, 1), // 5 (spare)
        disc(QColor(250, 210, 50), QColor(90, 60, 0), 4), // 6 incomplete
    };
    return icons;
}

QPixmap StatusIcon(int index)
{
    const QList<QPixmap>& icons = StatusIcons();
    // A negative index or one past the end gives a null pixmap instead of reaching at(), which
    // requires a valid index.
    return index >= 0 && index < icons.size() ? icons.at(index) : QPixmap();
}

QPixmap AreaPendingIcon()
{
    static const QPixmap icon = draw([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 120), 1));
        p.setBrush(QColor(150, 170, 240));
        p.drawRect(QRectF(2.5, 5.5, 9, 7));
        p.drawLine(QPointF(4, 5), QPointF(7, 2));
        p.drawLine(QPointF(7, 2), QPointF(10, 5));
    });
    return icon;
}

QPixmap AreaRefusedIcon()
{
    static const QPixmap icon = draw([](QPainter& p) {
        p.setPen(QPen(QColor(190, 20, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
    });
    return icon;
}

const QList<QPixmap>& TabIcons()
{
    // The lambda runs once, because the last icon is set pixel by pixel and cannot be written as a
    // plain list entry.
    static const QList<QPixmap> icons = [] {
        QList<QPixmap> list = {
            disc(QColor(70, 130, 220), Qt::white, 1), // 0 Dagens bokade
            disc(QColor(70, 130, 220), Qt::white, 1), // 1 Bokade
            disc(QColor(250, 210, 50), QColor(90, 60, 0), 4), // 2 Ej klara
            disc(QColor(40, 170, 60), Qt::white, 2), // 3 Dagens incheckade
            disc(QColor(40, 170, 60), Qt::white, 2), // 4 Incheckade
            draw([](QPainter& p) { // 5 Dagens: a calendar leaf
                p.setPen(QPen(QColor(60, 60, 60), 1));
                p.setBrush(Qt::white);
                p.drawRect(QRectF(2.5, 3.5, 11, 10));
                // Painted after the white leaf so that the red band covers its top; fillRect uses
                // neither the pen nor the brush.
                p.fillRect(QRectF(3, 4, 10, 3), QColor(200, 60, 50));
            }),
            draw([](QPainter& p) { // 6 Aktiva: a person
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(60, 110, 170));
                p.drawEllipse(QRectF(5, 2, 6, 6));
                p.drawRoundedRect(QRectF(3, 9, 10, 6), 3, 3);
            }),
            draw([](QPainter& p) { // 7 Arkiv: a box
                p.setPen(QPen(QColor(110, 80, 40), 1));
                p.setBrush(QColor(210, 170, 110));
                p.drawRect(QRectF(2.5, 6.5, 11, 7));
                p.drawRect(QRectF(1.5, 3.5, 13, 3));
            }),
        };
        // 8 own tab: a grey ring around a black centre that takes the tab's colour.
        QImage image(kSize, kSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const int dx = x - 8, dy = y - 8;
                const int r2 = dx * dx + dy * dy;
                // Squared distance from (8, 8) avoids a square root: (13, 8) gives 25 and is
                // black, (14, 8) gives 36 and is grey, (15, 8) gives 49 and stays transparent.
                // Hard pixels without antialiasing matter, since ColouredOwnTabIcon compares with
                // exact black.
                if (r2 <= 25)
                    image.setPixel(x, y, qRgb(0, 0, 0));
                else if (r2 <= 42)
                    image.setPixel(x, y, qRgb(90, 90, 90));
            }
        }
        list << QPixmap::fromImage(image);
        return list;
    }();
    return icons;
}

QPixmap TabIcon(int index)
{
    const QList<QPixmap>& icons = TabIcons();
    return index >= 0 && index < icons.size() ? icons.at(index) : QPixmap();
}

QColor PlainOwnTabColour()
{
    return QColor(0, 128, 255);
}

QPixmap ColouredOwnTabIcon(const QColor& colour)
{
    // Marks the background: pixels the template leaves uncovered keep this colour and are masked
    // out at the end. It must differ from the ring's grey and black.
    const QRgb mask = qRgb(1, 2, 3);
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(mask);
    {
        // The inner block destroys the painter before the image's pixels are worked on directly.
        QPainter p(&image);
        p.drawPixmap(0, 0, TabIcon(kOwnTabIcon));
    }
    // Flood fill of the black area connected to (8, 8).
    const QRgb black = qRgb(0, 0, 0);
    if (image.pixel(8, 8) == black) {
        QVector<QPoint> stack { QPoint(8, 8) };
        while (!stack.isEmpty()) {
            const QPoint at = stack.takeLast();
            if (!image.rect().contains(at) || image.pixel(at) != black)
                continue;
            image.setPixel(at, colour.rgb());
            stack << at + QPoint(1, 0) << at - QPoint(1, 0) << at + QPoint(0, 1) << at - QPoint(0, 1);
        }
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    // RGB32 has no alpha channel, so transparency is restored here: pixels equal to the mask
    // colour become transparent and the rest stay opaque.
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(mask, Qt::MaskInColor)));
    return pixmap;
}

QPixmap VisitTabIconFor(const QString& key, const QString& colourText)
{
    // The colour text matters only for an own tab; other keys return their shared icon before it
    // is looked at.
    const int icon = VisitTabIcon(key);
    if (icon != kOwnTabIcon)
        return TabIcon(icon);
    // The black centre is only a template: an own tab without a colour of
    // its own shows the plain colour, and so does a colour text that is none.
    int r = 0, g = 0, b = 0;
    if (!colourText.isEmpty() && ParseHexRgb(colourText, r, g, b))
        return ColouredOwnTabIcon(QColor(r, g, b));
    return ColouredOwnTabIcon(PlainOwnTabColour());
}
