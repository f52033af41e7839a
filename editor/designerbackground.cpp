/*
 * Paints the two backgrounds that are computed rather than loaded, each into a new image of the
 * card's size, and sorts a background name into its kind. Lengths arrive either as millimetre
 * texts, which are converted at the zoom percentage, or as editor pixels at 100 %, which are
 * multiplied by the zoom factor. Drawing is strictly back to front, so later fills hide earlier
 * lines. The list page also hands a result back: the number of sample rows that fitted is written
 * into the caller's settings.
 */
#include "editor/designerbackground.h"

#include "foundation/language.h"
#include "foundation/rounding.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {

int rounded(double value)
{
    return int(RoundHalfEven(value));
}

// Text that gives no length counts as 0, so a margin left blank simply disappears.
int pixels(const QString& mm, int zoomPercent)
{
    return MmTextToPixels(mm, zoomPercent).value_or(0);
}

// Points are rounded to whole points before scaling at 96 dpi: 11 points give 14.67, so 15 pixels
// at 100 % and 7 at 50 %. The minimum of 1 is needed because Qt rejects a pixel size of 0.
QFont fontOf(const LayoutFont& font, int zoomPercent)
{
    QFont qfont(font.name.isEmpty() ? QStringLiteral("Arial") : font.name);
    qfont.setPixelSize(std::max(1, rounded(double(rounded(font.points)) * 96.0 / 72.0 * zoomPercent / 100.0)));
    qfont.setBold(font.bold());
    qfont.setItalic(font.italic());
    return qfont;
}

// Windows keeps red in the lowest byte, so 0x0000FF is pure red here, the reverse of the usual RGB
// order.
QColor colourOf(int windowsColour)
{
    return QColor(windowsColour & 0xFF, (windowsColour >> 8) & 0xFF, (windowsColour >> 16) & 0xFF);
}

} // namespace

QImage DrawLabelSheetBackground(QSize card, const LabelSheetSettings& settings, int zoomPercent)
{
    QImage image(card, QImage::Format_RGB32);
    image.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&image);
    const int width = card.width(), height = card.height();
    p.setPen(Qt::black);
    p.drawRect(0, 0, width - 1, height - 1);
    const int a = pixels(settings.left, zoomPercent), b = pixels(settings.right, zoomPercent);
    const int t = pixels(settings.top, zoomPercent), c = pixels(settings.bottom, zoomPercent);
    const double zoom = zoomPercent / 100.0;
    const double across = settings.pitchAcross * zoom, down = settings.pitchDown * zoom;
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    // One line more than there are columns, to close the last one. Each position is rounded from
    // the full product, so errors do not add up: a pitch of 10.4 gives offsets 10, 21 and 31.
    for (int d = 0; d <= settings.columns; ++d) {
        const int x = a + rounded(d * across);
        p.drawLine(x, t, x, height - c);
    }
    for (int d = 0; d <= settings.rows; ++d) {
        const int y = t + rounded(d * down);
        p.drawLine(a, y, width - b, y);
    }
    // The margins are filled after the grid and cover the ends of its lines. They start at pixel 1
    // and stop at size - 2 to spare the card's black border.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC0, 0xC0, 0xC0));
    if (a > 0)
        p.drawRect(QRect(QPoint(1, 1), QPoint(a, height - 2)));
    if (b > 0)
        p.drawRect(QRect(QPoint(width - b + 1, 1), QPoint(width - 2, height - 2)));
    if (t > 0)
        p.drawRect(QRect(QPoint(1, 1), QPoint(width - 2, t)));
    if (c > 0)
        p.drawRect(QRect(QPoint(1, height - c + 1), QPoint(width - 2, height - 2)));
    // Drawn last, as the margin fills would otherwise hide the frame's left and top sides.
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.drawRect(QRect(QPoint(a, t), QPoint(a + rounded(across), t + rounded(down))));
    return image;
}

QImage DrawListBackground(QSize card, ListLayoutSettings* settings, int zoomPercent)
{
    QImage image(card, QImage::Format_RGB32);
    image.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawRect(0, 0, card.width() - 1, card.height() - 1);
    const double zoom = zoomPercent / 100.0;
    const QRect r = settings->table_;
    // The table is held at 100 %. QRect's right and bottom are the last pixels inside, hence the +
    // 1 before scaling: left 10 and width 100 become 5 and 55 at 50 %.
    const int c = rounded(r.left() * zoom), t = rounded(r.top() * zoom);
    const int d = rounded((r.right() + 1) * zoom), b = rounded((r.bottom() + 1) * zoom);
    p.setBrush(Qt::white);
    p.drawRect(QRect(QPoint(c, t), QPoint(d - 1, b - 1)));
    p.setBrush(Qt::NoBrush);
    const int pen = settings->lineSize.isEmpty() ? 1 : std::max(1, pixels(settings->lineSize, zoomPercent));
    p.setPen(QPen(colourOf(settings->lineColour), pen));
    const QFont columnFont = fontOf(settings->columnFont, zoomPercent);
    const QFont rowFont = fontOf(settings->rowFont, zoomPercent);
    const int headerHeight = QFontMetrics(columnFont).height();
    const int header = headerHeight + pen + t + pen;
    p.drawLine(c, header, d - 1, header);
    if (settings->columnLines) {
        p.drawLine(c, t, c, b);
        p.drawLine(d - 1, t, d - 1, b);
    }
    // Text takes its colour from the pen, so the lambda puts the line pen back after each text;
    // the lines drawn between texts rely on it. Its y is the top of the text, while drawText wants
    // the baseline.
    const QPen linePen = p.pen();
    const auto write = [&p, &linePen](const QFont& font, int x, int y, const QString& text, int colour) {
        p.setFont(font);
        p.setPen(colourOf(colour));
        p.drawText(QPoint(x, y + QFontMetrics(font).ascent()), text);
        p.setPen(linePen);
    };
    const bool captions = !settings->columns.isEmpty();
    if (captions) {
        // The running sum stays unrounded, in zoomed pixels at 4 per millimetre, so that column
        // edges do not drift.
        double s = 0;
        for (const ListColumn& column : settings->columns) {
            const double width = ParseDecimal(column.width).value_or(0) * 4 * zoom;
            if (settings->columnLines)
                p.drawLine(c + rounded(s + width), t, c + rounded(s + width), b);
            write(columnFont, c + rounded(s) + pen, t + pen, column.heading.isEmpty() ? column.field : column.heading,
                settings->columnFont.colour);
            s += width;
        }
    } else {
        // Without fixed columns the usable width is shown as three equal parts: 210 less margins
        // of 10 and 10 gives 63.33 mm each, with lines at 253 and 507 pixels at 100 %.
        const double u = (ParseDecimal(settings->width).value_or(0) - ParseDecimal(settings->left).value_or(0)
                             - ParseDecimal(settings->right).value_or(0))
            / 3;
        if (settings->columnLines) {
            p.drawLine(c + rounded(u * 4 * zoom), t, c + rounded(u * 4 * zoom), b);
            p.drawLine(c + rounded(2 * u * 4 * zoom), t, c + rounded(2 * u * 4 * zoom), b);
        }
        const QString caption = Translate(QStringLiteral("Variable columns"), QStringLiteral("Variabla kolumner"));
        const int w = QFontMetrics(columnFont).horizontalAdvance(caption);
        write(columnFont, c + (d - c - w) / 2, t + pen, caption, settings->columnFont.colour);
    }
    const int rowHeight = QFontMetrics(rowFont).height() + 2 * pen;
    int rows = 0;
    for (int v = 0;; ++v) {
        if (settings->rowLines)
            p.drawLine(c, header + rowHeight * v + rowHeight, d - 1, header + rowHeight * v + rowHeight);
        const QString text = Translate(QStringLiteral("Row"), QStringLiteral("Rad")) + QLatin1Char(' ') + QString::number(v + 1);
        const int x = captions ? c + pen : c + (d - c - QFontMetrics(rowFont).horizontalAdvance(text)) / 2;
        write(rowFont, x, header + rowHeight * v + pen, text, settings->rowFont.colour);
        rows = v + 1;
        // Stops when the following row would reach the table's bottom. With the header at 60, rows
        // of 20 and the bottom at 200, six rows are drawn. The test comes after drawing, so there
        // is at least one row, and a row height of 0 cannot loop forever.
        if (header + rowHeight * (v + 1) + rowHeight >= b || rowHeight <= 0)
            break;
    }
    settings->rowsPerPage = QString::number(rows);
    return image;
}

// The match is exact and case-sensitive. A prefixed name such as "bgb_list" is therefore a
// picture, whose name BackgroundPictureName then gives as "list".
BackgroundKind BackgroundKindOf(const QString& name)
{
    if (name.isEmpty())
        return BackgroundKind::None;
    if (name == QLatin1String("etik"))
        return BackgroundKind::LabelSheet;
    if (name == QLatin1String("list"))
        return BackgroundKind::ListPage;
    return BackgroundKind::Picture;
}

QString BackgroundPictureName(const QString& name)
{
    return name.startsWith(QLatin1String("bgb_"), Qt::CaseInsensitive) ? name.mid(4) : name;
}
