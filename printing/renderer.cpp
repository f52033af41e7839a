/*
 * Draws a layout line by line on a painter, filled with the values of one record. The draw
 * functions set up a PrintJob with density, zoom, record and canvas; PrintOut takes the page size
 * from the first line and sends the lines in list order through RenderLayoutObject, which turns
 * millimetres into a device rectangle, applies rotation and offsets and passes an ObjectContext to
 * the routine for the line's kind. Later lines paint over earlier ones, so their order matters.
 * The job is shared state: drawn extent, position counters and shadow page change during the
 * drawing.
 */
#include "renderer.h"

#include "bitmaptransfer.h"
#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "magtracks.h"
#include "objectpictures.h"
#include "printeraccess.h"
#include "printout.h"
#include "printvalues.h"
#include "textobjects.h"

#include "layout/layout.h"

#include "foundation/delimitedlists.h"
#include "foundation/system.h"
#include "foundation/templates.h"
#include "foundation/text.h"

#include <QPaintDevice>
#include <QPainter>

namespace {

bool isKind(const QString& kind, const char* name)
{
    return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// ang of texts and barcodes: empty is 0, anything else must be an integer.
int angleOf(const LayoutLine& line)
{
    const QString text = line.value(QStringLiteral("ang"));
    return text.isEmpty() ? 0 : LayoutInteger(text, "ang");
}

// Changes only a to z, which lie 32 above their capitals. QString::toUpper would also change
// letters such as ä, and would turn ß into two characters.
QString upperAscii(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return out;
}

// The colours bcl and pcl must be integers, with -1 meaning no fill or no outline; an empty knd
// counts as 0, the rectangle. The painter is shared by all objects, so its state is saved and
// restored around the shape.
void drawShape(ObjectContext& o)
{
    const LayoutLine& line = o.line;
    QPainter& p = o.canvas;
    const int brush = LayoutInteger(line.value(QStringLiteral("bcl")), "bcl");
    const int pen = LayoutInteger(line.value(QStringLiteral("pcl")), "pcl");
    const QString kindText = line.value(QStringLiteral("knd"));
    const int kind = kindText.isEmpty() ? 0 : LayoutInteger(kindText, "knd");
    const QString sizeText = line.value(QStringLiteral("psz"));
    // psz is millimetres and not scaled by the zoom (only the position,
    // size and font keys are).
    const double penMm = sizeText.isEmpty() ? 0.25 : ParseLayoutDecimal(sizeText);
    int opacity = 100;
    const QString opaText = line.value(QStringLiteral("opa"));
    if (!opaText.isEmpty())
        opacity = opaText.toInt();
    p.save();
    // An opacity of 100 or more leaves the painter as it is, and a negative one is raised to 0.
    if (opacity < 100)
        p.setOpacity(qMax(0, opacity) / 100.0);
    // An outline is at least one pixel wide, however low the resolution. At 11.8 pixels per
    // millimetre the default 0.25 mm comes to 2.95, so 3 pixels.
    const int penWidth = pen == -1 ? 0 : qMax(1, RoundPx(penMm * o.job.pixelsPerMmX));
    if (pen == -1) {
        p.setPen(Qt::NoPen);
    } else {
        // A pen of size 0 still draws one pixel, so on a filled shape it takes the fill colour and
        // no separate outline shows.
        QPen qpen(penMm == 0 && brush != -1 ? WindowsColour(brush) : WindowsColour(pen));
        qpen.setWidth(penWidth);
        qpen.setJoinStyle(Qt::MiterJoin);
        p.setPen(qpen);
    }
    // Kinds above 1 are the lines, which have no area to fill: horizontal and vertical through the
    // middle, then the falling and the rising diagonal.
    p.setBrush(brush == -1 || kind > 1 ? QBrush(Qt::NoBrush) : QBrush(WindowsColour(brush)));
    const int x = o.x;
    const int y = o.y;
    const int w = o.w;
    const int h = o.h;
    switch (kind) {
    case 1:
        p.drawEllipse(QRect(x, y, w, h));
        break;
    case 2:
        p.drawLine(x, y + h / 2, x + w, y + h / 2);
        break;
    case 3:
        p.drawLine(x + w / 2, y, x + w / 2, y + h);
        break;
    case 4:
        p.drawLine(x, y, x + w, y + h);
        break;
    case 5:
        p.drawLine(x, y + h, x + w, y);
        break;
    default:
        // GDI's Rectangle(x, y, x + w, y + h) covers w by h pixels, pen inside.
        p.drawRect(QRectF(x + penWidth / 2.0, y + penWidth / 2.0, w - penWidth, h - penWidth));
    }
    p.restore();
}

// Marks a position with a hatched box and a centred label, B for the back when bak is 1 or tpe is
// b, otherwise F for the front.
void drawTemplatePosition(ObjectContext& o)
{
    QPainter& p = o.canvas;
    p.save();
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.setBrush(QBrush(QColor(192, 192, 192), Qt::BDiagPattern));
    p.drawRect(QRect(o.x, o.y, o.w, o.h));
    QFont font(QStringLiteral("Arial"));
    // A 36 point font converted to device pixels and scaled by the zoom: at 96 dpi and 100 percent
    // it is 48 pixels, at 50 percent 24.
    font.setPixelSize(qMax(1, RoundPx(o.job.zoom / 100 * 36 * o.job.deviceDpiY / 72)));
    p.setFont(font);
    const bool back = o.line.value(QStringLiteral("bak")) == QLatin1String("1")
        || o.line.value(QStringLiteral("tpe")) == QLatin1String("b");
    const QString label = back ? QStringLiteral("B %1").arg(++o.job.backPositions) : QStringLiteral("F %1").arg(++o.job.frontPositions);
    const QFontMetrics metrics(font, p.device());
    // drawText with a point places the baseline there, not the top of the letters, so the ascent
    // is added to the centred top edge.
    p.drawText(QPoint(o.x + (o.w - metrics.horizontalAdvance(label)) / 2, o.y + (o.h - metrics.height()) / 2 + metrics.ascent()),
        label);
    p.restore();
}

void drawDataText(ObjectContext& o)
{
    const QString data = o.line.value(QStringLiteral("dat"));
    // A thumbnail has no use for the record and shows the field text as the layout holds it.
    if (o.output == OutputThumbnail) {
        DrawLayoutText(o, 0, data);
        return;
    }
    const QString format = DbSuffix(data);
    const QString name = StripDbMarkers(format.isEmpty() ? data : DbPrefix(data));
    if (IsMemoName(name)) {
        const QString memo = name.left(6).toLower();
        for (int n = 1; n <= 256; ++n) {
            const QString value = PrintValue(o.job.record.values, memo + QString::number(n));
            if (value == QLatin1String("***"))
                break;
            if (!value.isEmpty())
                DrawLayoutText(o, n - 1, value);
        }
        return;
    }
    const QString text = FormatFieldValue(format, PrintValue(o.job.record.values, name));
    if (!text.isEmpty())
        DrawLayoutText(o, 0, text);
}

} // namespace

// An empty dbl always shows the object. A plain name shows it when the record has a value for it,
// and "Dept:A,B" shows it when the value of Dept is in the list A, B. Only the first colon
// divides, so later ones belong to the list.
bool ObjectVisibleByData(const LayoutLine& line, const QStringList& values)
{
    const QString condition = line.value(QStringLiteral("dbl"));
    if (condition.isEmpty())
        return true;
    QString name = condition;
    QString list;
    const qsizetype colon = condition.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        name = condition.left(colon);
        list = condition.mid(colon + 1);
        list.replace(QLatin1Char(','), QLatin1Char('\t'));
    }
    const QString value = PrintValue(values, StripDbMarkers(name));
    if (colon >= 0)
        return ListContains(value, list, QStringLiteral("\t"));
    return !value.isEmpty();
}

// An unknown or empty name falls back to 0. BarcodeText relies on these numbers: 1 keeps digits
// only, 4 has its own check characters, and everything up to 4 is put into capitals.
int BarcodeTypeOf(const QString& btp)
{
    const QString t = btp.toLower();
    if (t == QLatin1String("interleaved2of5"))
        return 1;
    if (t == QLatin1String("ean128"))
        return 2;
    if (t == QLatin1String("code128"))
        return 3;
    if (t == QLatin1String("plessey"))
        return 4;
    if (t == QLatin1String("datamatrix"))
        return 5;
    if (t == QLatin1String("qrcode"))
        return 21;
    if (t == QLatin1String("ean13"))
        return 22;
    return 0;
}

// The steps build on each other: find the text, reduce it to digits for type 1, add check
// characters, pad with zeros, then capitalise. Check characters are worked out before the padding
// and count towards the length, so 123 with one check digit and "Nr[DB]6" gets two leading zeros.
QString BarcodeText(const LayoutLine& line, int output, const QStringList& values)
{
    const int type = BarcodeTypeOf(line.value(QStringLiteral("btp")));
    const QString data = line.value(QStringLiteral("dat"));
    QString text;
    if (output == OutputThumbnail) {
        text = line.value(QStringLiteral("tdt"));
    } else if (data.left(10).compare(QLatin1String("!!special:"), Qt::CaseInsensitive) == 0) {
        text = ExpandSpecialText(data, values);
    } else {
        // A length after the marker ("Nr[DB]6") belongs to the marker, not
        // to the name: the name is what stands before it.
        const qsizetype marker = data.indexOf(QLatin1String("[DB]"), 0, Qt::CaseInsensitive);
        const QString name = StripDbMarkers(DbFieldNumber(data) >= 0 ? data.left(marker) : data);
        text = LookupValueOrName(name, &values);
        // LookupValueOrName hands back the name when the record has no such line; clearing it
        // keeps the field name itself out of the barcode.
        if (text == name)
            text.clear();
    }
    if (type == 1)
        text = DigitsOnly(text);
    const QString check = line.value(QStringLiteral("chk"));
    if (!text.isEmpty()) {
        if (type == 4 && check == QLatin1String("1")) {
            text += PlesseyCheckCharacters(text);
        } else if (check == QLatin1String("1")) {
            // For chk 1 type 4 gets the Plessey characters and the other types a Luhn digit. Any
            // other integer except 0 is passed on to CheckDigit, and a chk that is no integer adds
            // nothing.
            text += LuhnCheckDigit(text);
        } else if (check != QLatin1String("0") && IsIntegerText(check) && !check.isEmpty()) {
            text += CheckDigit(text, check.toInt());
        }
    }
    const int length = DbFieldNumber(data);
    if (length >= 0) {
        while (text.size() < length)
            text.prepend(QLatin1Char('0'));
    }
    if (type <= 4) {
        text = upperAscii(text);
        // Only the first of each is replaced, as badges have always printed.
        text.replace(text.indexOf(QChar(0xC5)), text.contains(QChar(0xC5)) ? 1 : 0, QStringLiteral("A"));
        // An absent letter gives position -1 and length 0, which QString::replace leaves without
        // effect.
        text.replace(text.indexOf(QChar(0xC4)), text.contains(QChar(0xC4)) ? 1 : 0, QStringLiteral("A"));
        text.replace(text.indexOf(QChar(0xD6)), text.contains(QChar(0xD6)) ? 1 : 0, QStringLiteral("O"));
    }
    return text;
}

// The width and height must already include the zoom, as PrintOut passes them, because the
// object's own measures are zoomed here and both are combined when the page is turned. PrintOut
// may call this twice for a line, once for the job's canvas and once for the shadow page.
void RenderLayoutObject(int index, const Layout& layout, PrintJob& job, QPainter& canvas, int rotation,
    double layoutWidthMm, double layoutHeightMm, double offsetLeftMm, double offsetTopMm)
{
    PumpMessages();
    const int output = job.outputKind;
    // The extent only grows, so it ends as the largest page drawn with this job.
    job.drawnExtentY = qMax(job.drawnExtentY, RoundPx(layoutHeightMm * job.pixelsPerMmY));
    job.drawnExtentX = qMax(job.drawnExtentX, RoundPx(layoutWidthMm * job.pixelsPerMmX));
    const LayoutLine& line = layout.lines().at(index).line();
    const QString kind = line.value(QStringLiteral("typ"));
    ObjectContext o { index, layout, line, job, output, canvas, rotation, offsetLeftMm, offsetTopMm };
    if (index == 0) {
        job.frontPositions = 0;
        job.backPositions = 0;
    }
    if (isKind(kind, "csz")) {
        // The canvas test keeps the shadow page pass from adding the magnetic data a second time.
        if (&canvas == job.canvas && MagTracksPending(job, false))
            AddMagData(line, canvas, offsetLeftMm, offsetTopMm, job);
        return;
    }

    o.y = RoundPx(LayoutMm(line, QStringLiteral("top"), job.zoom) * job.pixelsPerMmY);
    o.x = RoundPx(LayoutMm(line, QStringLiteral("lft"), job.zoom) * job.pixelsPerMmX);
    o.w = RoundPx(LayoutMm(line, QStringLiteral("wid"), job.zoom) * job.pixelsPerMmX);
    o.h = RoundPx(LayoutMm(line, QStringLiteral("hei"), job.zoom) * job.pixelsPerMmY);
    const int pageH = RoundPx(layoutHeightMm * job.pixelsPerMmY);
    const int pageW = RoundPx(layoutWidthMm * job.pixelsPerMmX);
    const int x = o.x;
    const int y = o.y;
    // Turns the rectangle within the page. On a page 100 by 60 an object at 10, 5 sized 30 by 20
    // lands at 35, 10 for 90 degrees, at 60, 35 for 180 and at 5, 60 for 270. The corner is worked
    // out from the unturned sizes, so the swap must come last. Other angles leave the rectangle as
    // it is.
    switch (rotation) {
    case 90:
        o.x = pageH - y - o.h;
        o.y = x;
        std::swap(o.w, o.h);
        break;
    case 180:
        o.x = pageW - x - o.w;
        o.y = pageH - y - o.h;
        break;
    case 270:
        o.x = y;
        o.y = pageW - x - o.w;
        std::swap(o.w, o.h);
        break;
    default:
        break;
    }
    // Added after the turn, so the offsets follow the axes of the device whatever the rotation.
    o.y += RoundPx(offsetTopMm * job.pixelsPerMmY);
    o.x += RoundPx(offsetLeftMm * job.pixelsPerMmX);

    const bool drawable = isKind(kind, "ftx") || isKind(kind, "dtx") || isKind(kind, "bam") || isKind(kind, "shp")
        || isKind(kind, "fim") || isKind(kind, "pho");
    // A prn of 0 hides the object on printer output only; previews and thumbnails still show it.
    if (drawable && line.value(QStringLiteral("prn")) == QLatin1String("0") && IsPrinterOutput(output))
        return;
    if (isKind(kind, "ftx")) {
        if (!ObjectVisibleByData(line, job.record.values))
            return;
        const QString data = line.value(QStringLiteral("dat"));
        const QString text = output == OutputThumbnail ? data : LookupValueOrName(data, &job.record.fixedTexts);
        if (!text.isEmpty())
            DrawLayoutText(o, 0, text);
    } else if (isKind(kind, "dtx")) {
        if (ObjectVisibleByData(line, job.record.values))
            drawDataText(o);
    } else if (isKind(kind, "bam")) {
        // A barcode turns with the page, so the page rotation is added to its own angle.
        DrawLayoutBarcode(o, BarcodeTypeOf(line.value(QStringLiteral("btp"))), BarcodeText(line, output, job.record.values),
            angleOf(line) + rotation);
    } else if (isKind(kind, "shp")) {
        drawShape(o);
    } else if (isKind(kind, "fim") || isKind(kind, "pho")) {
        DrawLayoutPicture(o);
    } else if (isKind(kind, "crd")) {
        // Template positions are an aid on screen and never reach other outputs.
        if (output == OutputPreview || output == OutputThumbnail)
            drawTemplatePosition(o);
    }
}

// Both sides are at least 1 pixel, since a QImage without width or height is null and cannot be
// painted on.
QSize ShadowPageSize(double widthMm, double heightMm, double offsetLeftMm, double offsetTopMm, const PrintJob& job)
{
    return QSize(qMax(1, RoundPx((widthMm + offsetLeftMm) * job.pixelsPerMmX)),
        qMax(1, RoundPx((heightMm + offsetTopMm) * job.pixelsPerMmY)));
}

void PrintOut(const Layout& layout, PrintJob& job, int rotation, double offsetLeftMm, double offsetTopMm)
{
    if (layout.lines().isEmpty() || !job.canvas)
        return;
    const LayoutLine& header = layout.lines().first().line();
    const double wid = LayoutMm(header, QStringLiteral("wid"), job.zoom);
    const double hei = LayoutMm(header, QStringLiteral("hei"), job.zoom);
    // What lies under an object is only read by picture effects; the other
    // blends are the painter's own, which every device supports, so the
    // shadow page is made only when a picture asks for it.
    std::unique_ptr<QImage> shadow;
    // Declared after the image so that it is destroyed first; a QPainter must end before the
    // device it paints on goes away.
    std::unique_ptr<QPainter> shadowPainter;
    if (LayoutNeedsShadowPage(layout)) {
        shadow = std::make_unique<QImage>(ShadowPageSize(wid, hei, offsetLeftMm, offsetTopMm, job), QImage::Format_RGB888);
        shadow->fill(Qt::white);
        shadowPainter = std::make_unique<QPainter>(shadow.get());
    }
    job.shadowPage = shadow.get();
    // Clears the job's pointer on every way out, including a LayoutError thrown while drawing.
    // Being declared after the image, it runs before the image is freed, so the job never holds a
    // dangling pointer.
    struct ShadowReset {
        PrintJob& job;
        ~ShadowReset() { job.shadowPage = nullptr; }
    } reset { job };
    for (int i = 0; i < layout.lines().size(); ++i) {
        ProgressStepIfOpen(job);
        RenderLayoutObject(i, layout, job, *job.canvas, rotation, wid, hei, offsetLeftMm, offsetTopMm);
        // The shadow page follows the canvas, so while line i is drawn on the canvas the shadow
        // holds just the lines before it, which is what lies under the object.
        if (shadowPainter)
            RenderLayoutObject(i, layout, job, *shadowPainter, rotation, wid, hei, offsetLeftMm, offsetTopMm);
    }
    // An encoder that wants the tracks after the card's objects gets them here.
    if (MagTracksPending(job, true))
        AddMagData(header, *job.canvas, offsetLeftMm, offsetTopMm, job);
}

void draw(QPainter& painter, const Layout& layout, const PrintRecord& record, const DrawOptions& options)
{
    PrintJob job;
    QPaintDevice* device = painter.device();
    // A given dpi overrides the device on both axes; a painter without a device counts as 96.
    const int dpiX = options.dpi > 0 ? options.dpi : (device ? device->logicalDpiX() : 96);
    const int dpiY = options.dpi > 0 ? options.dpi : (device ? device->logicalDpiY() : 96);
    job.setDensity(dpiX, dpiY);
    job.outputKind = options.output;
    job.canvas = &painter;
    job.dibTransfer = UseDibTransfer(painter);
    job.zoom = options.zoom;
    job.record = record;
    job.quietProblems = options.quietProblems;
    // Hands the collected problems to the caller when draw ends, also when PrintOut throws. It
    // must be declared after the job, whose list it reads in its destructor.
    const struct Problems {
        PrintJob& job;
        QStringList* out;
        ~Problems()
        {
            if (out)
                *out << job.problems;
        }
    } problems { job, options.problems };
    PrintOut(layout, job, options.rotation, options.offsetLeftMm, options.offsetTopMm);
}

// Only the values are filled in; a fixed text without an entry in the record shows its own dat.
void draw(QPainter& painter, const Layout& layout, const QStringList& values, const DrawOptions& options)
{
    PrintRecord record;
    record.values = values;
    draw(painter, layout, record, options);
}
