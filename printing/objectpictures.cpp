/*
 * Finds the picture or symbol behind a layout object and puts it on the job's canvas within the
 * object's box. DrawLayoutPicture chooses the source (layout, file, data field or the record's
 * photo and signature) and hands the loaded picture to DrawLayoutImage, which turns it, applies
 * effects and picks the way of drawing. Barcodes take a separate path through a replaceable set of
 * renderer functions, shared by the whole process. Both paths depend on the job's dibTransfer flag
 * and shadowPage, the latter supplying what already lies under an object. Most failures go to the
 * job's report and leave the rest of the page to be drawn.
 */
#include "objectpictures.h"

#include "barcoderenderers.h"
#include "bitmaptransfer.h"
#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "printeraccess.h"
#include "printvalues.h"
#include "renderer.h"

#include "imaging/imageeffects.h"
#include "imaging/imagefiles.h"
#include "imaging/metafile.h"
#include "imaging/rotation.h"

#include "layout/barcodepack.h"
#include "layout/barcoderenderer.h"

#include "foundation/paths.h"
#include "foundation/records.h"

#include <QFileInfo>
#include <QPainter>
#include <QTransform>

#include <atomic>
#include <utility>

namespace {

bool loadPicture(Picture& picture, const QString& path)
{
    // The loader's reason is dropped here; callers either report in their own words or leave the
    // box empty.
    QString error;
    return LoadPictureOrMetafile(ResolvePath(path), &picture, &error);
}

bool isKind(const QString& kind, const char* name)
{
    return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isMetafileName(const QString& name)
{
    const QString ext = FileExtNoDot(name).toLower();
    return ext == QLatin1String("wmf") || ext == QLatin1String("emf");
}

// Gives the file location for a picture that varies by record: either an expanded "!!special:"
// location or the print value of the field named in dat. An empty result means there is nothing to
// draw.
QString dataPictureName(const ObjectContext& o)
{
    QString name = o.line.value(QStringLiteral("dat"));
    if (o.output != OutputThumbnail && name.left(10).compare(QLatin1String("!!special:"), Qt::CaseInsensitive) == 0) {
        QString refused;
        const QString location = ExpandDataPictureLocation(name, o.job.record.values, &refused);
        // An empty location alone is an ordinary missing picture; only a refused one is reported.
        if (location.isEmpty() && !refused.isEmpty())
            o.job.report(QStringLiteral("Databild utanför sin mapp: ") + refused);
        return location;
    }
    // Read from the whole name, before the "[DB]" marker and what follows it are cut away.
    const int length = DbFieldNumber(name);
    const qsizetype marker = name.indexOf(QLatin1String("[DB]"), 0, Qt::CaseInsensitive);
    if (marker >= 0)
        name = name.left(marker);
    QString value = PrintValue(o.job.record.values, name);
    if (length >= 0) {
        bool numeric = false;
        value.toLongLong(&numeric);
        // Fits the value to the field's length. With length 6, "42" becomes "000042" and
        // "12345678" becomes "123456", while "AB" is left alone because only whole numbers are
        // padded.
        if (value.size() > length)
            value = value.left(length);
        else if (numeric)
            value = value.rightJustified(length, QLatin1Char('0'));
    }
    return value;
}

} // namespace

// Tests the same normalized record as DrawLayoutImage, so both agree on which pictures have
// effects. One such picture is enough, and the search stops there.
bool LayoutNeedsShadowPage(const Layout& layout)
{
    for (const LayoutObject& object : layout.lines()) {
        const QString kind = object.line().value(QStringLiteral("typ"));
        if ((isKind(kind, "fim") || isKind(kind, "pho")) && HasImageEffects(NormalizeHintRecord(object.line().text())))
            return true;
    }
    return false;
}

// A logo (fim) comes from the layout itself when it carries one, else from a file, and a failure
// is reported. For other kinds knd selects the source, and a missing picture silently leaves the
// box empty, since a record may well have none.
void DrawLayoutPicture(ObjectContext& o)
{
    const QString kind = o.line.value(QStringLiteral("typ"));
    const QString data = o.line.value(QStringLiteral("dat"));
    Picture picture;
    if (isKind(kind, "fim")) {
        QString name = data;
        const QByteArray carried = LayoutPicture(o.layout, data);
        if (!carried.isEmpty()) {
            if (!LoadPackagePicture(picture, carried, data, o.job)) {
                o.job.report(QStringLiteral("Misslyckades att ladda logo.\r\n") + o.line.text());
                return;
            }
        } else {
            QString path = data;
            if (!FindLayoutImage(path) || !loadPicture(picture, path)) {
                o.job.report(QStringLiteral("Failed to load logo ") + data);
                // The cleared name marks the failure, so the check below adds the layout line to
                // the report and stops before an empty picture is drawn.
                name.clear();
            } else {
                name = path;
            }
        }
        if (name.isEmpty()) {
            o.job.report(QStringLiteral("Misslyckades att printa logo.\r\n") + o.line.text());
            return;
        }
        DrawLayoutImage(o, picture, name);
        return;
    }
    const QString variant = o.line.value(QStringLiteral("knd"));
    if (variant == QLatin1String("11"))
        return;
    if (variant == QLatin1String("DB")) {
        PumpMessages();
        QString path = dataPictureName(o);
        if (path.isEmpty() || !FindLayoutImage(path) || !loadPicture(picture, path))
            return;
        DrawLayoutImage(o, picture, path);
        return;
    }
    const bool signature = variant == QLatin1String("41");
    // An image held in the record takes precedence over its file, which is read only when the held
    // image is null.
    const QImage& held = signature ? o.job.record.signature : o.job.record.photo;
    if (!held.isNull()) {
        picture.bitmap = Bitmap(To24Bit(held));
    } else {
        const QString file = signature ? o.job.record.signatureFile : o.job.record.photoFile;
        if (file.isEmpty() || !loadPicture(picture, file))
            return;
    }
    DrawLayoutImage(o, picture, QString());
}

// The picture is taken by value because it is turned and converted here. The order matters:
// metafiles that need pixel work become bitmaps first, then comes the turn, then the effects, and
// last the fitting to the box.
void DrawLayoutImage(ObjectContext& o, Picture picture, const QString& fileName)
{
    const QString kind = o.line.value(QStringLiteral("typ"));
    const QString angleText = o.line.value(QStringLiteral("ang"));
    int a = angleText.isEmpty() ? 0 : angleText.toInt();
    a += o.rotation;
    // The object's own angle and the page's rotation add up, so the sum may pass a full turn: 270
    // + 90 becomes 0 and 270 + 180 becomes 90.
    if (a > 270)
        a -= 360;
    // Only a logo with rat "0" is stretched to fill its box; photos and signatures keep their
    // proportions whatever rat says.
    const bool keepProportions = !isKind(kind, "fim") || o.line.value(QStringLiteral("rat")) != QLatin1String("0");
    const QString record = NormalizeHintRecord(o.line.text());
    const bool effects = HasImageEffects(record);
    const QRect rect(o.x, o.y, o.w, o.h);
    bool converted = false;
    // For a quarter turn the sides are swapped beforehand: a box 200 wide and 100 high gets a
    // bitmap of 100 by 200, which the turn brings back to 200 by 100. Dropping the metafile sends
    // the picture down the bitmap branches below.
    if (picture.metafile && (a != 0 || effects)) {
        // Turned or touched-up metafiles are drawn as bitmaps of the box's size.
        const QSize size = a != 0 && a != 180 ? QSize(o.h, o.w) : QSize(o.w, o.h);
        picture.bitmap = StretchImageToBitmap(size.width(), size.height(), picture.metafile->toBitmap(size));
        picture.metafile.reset();
        converted = true;
    }
    if (a != 0 && !picture.bitmap.isEmpty()) {
        QImage turned = picture.bitmap.pixels;
        RotateImage(a, &turned);
        picture.bitmap.pixels = turned;
    }
    QString anchor;
    if (!picture.metafile && !picture.bitmap.isEmpty()) {
        anchor = o.line.value(QStringLiteral("pos"));
        // Effects work at the final size, so the picture is fitted to the box first and then drawn
        // without an anchor or further fitting. PNG files skip this step. If the effects fail and
        // leave no picture, control falls through to plain drawing.
        if (effects && !fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
            const QRect fitted = keepProportions ? FitToAnchor(rect, picture.bitmap.pixels.size(), anchor) : rect;
            EffectImage image;
            image.picture = picture.bitmap;
            image.hint = record;
            image.size = fitted.size();
            if (ApplyImageEffectsToCanvas(fitted, &image, o.job.shadowPage) || !image.picture.isEmpty()) {
                if (!DoStrechDraw(o.canvas, fitted, image.picture.toArgb(), QString(), false))
                    o.job.report(QStringLiteral("Misslyckades DoStrechDraw\r\n") + fileName);
                return;
            }
        }
    }
    // Only a metafile with no turn and no effects gets this far, so it can be played straight to
    // the canvas without becoming pixels.
    if (picture.metafile) {
        const QRect target = keepProportions ? FitToAnchor(rect, picture.metafile->size(), QString()) : rect;
        picture.metafile->draw(&o.canvas, target);
        return;
    }
    if (picture.bitmap.isEmpty())
        return;
    // The file name may still end in wmf or emf after a metafile has become a bitmap; converted
    // lets such a picture use the DIB route as well.
    if (IsPrinterOutput(o.output) && o.job.dibTransfer && (!isMetafileName(fileName) || converted)) {
        if (!BltTBitmapAsDibFitted(o.canvas, rect, picture.bitmap.pixels, picture.bitmap.transparent, anchor, keepProportions))
            o.job.report(QStringLiteral("Misslyckades BltTBitmapAsDib\r\n") + fileName);
        return;
    }
    if (!DoStrechDraw(o.canvas, rect, picture.bitmap.toArgb(), anchor, keepProportions))
        o.job.report(QStringLiteral("Misslyckades DoStrechDraw\r\n") + fileName);
}

namespace {
// The layout model's renderers draw every symbol, so preview, designer and
// print share one picture of each barcode.
bool drawLayoutModelBarcode(const QString& text, int type, const QRect& rect, int angle, QPainter& painter, QString* error)
{
    // The cast below is valid only for types 0 to 4. Others return false with no error text, so
    // reportRefusal stays silent and nothing is drawn.
    if (type < 0 || type > 4)
        return false;
    return DrawBarcode(&painter, text, static_cast<BuiltinSymbology>(type), QRectF(rect), angle % 360, error);
}

bool renderLayoutModelSymbol(const QString& text, const QString& settings, QImage& image, const QRect& rect, QString* error)
{
    if (text.isEmpty())
        return false;
    QPainter painter(&image);
    return RenderBarcodeImage(text, settings, &painter, rect, error);
}

bool drawLayoutModelDataMatrix(const QString& text, QImage& image, int size, QString* error)
{
    // A size outside the symbol's sides lets the smallest that fits be chosen.
    const int side = size >= 10 && size <= 144 ? size : 0;
    QPainter painter(&image);
    // A negative result from DrawDataMatrix counts as a refusal.
    return DrawDataMatrix(text, &painter, image.rect(), side, side, error) >= 0;
}

// A renderer's refusal goes to the job with the renderer's reason.
void reportRefusal(ObjectContext& o, const QString& error)
{
    if (!error.isEmpty())
        o.job.report(error);
}

// The entries are matched by position, so they must follow the member order of BarcodeRenderers.
const BarcodeRenderers layoutModelRenderers { &drawLayoutModelBarcode, &renderLayoutModelSymbol,
    &drawLayoutModelDataMatrix, &PlesseyCheckChars };

// Atomic so that a set can be exchanged while another thread draws. The pointer does not own the
// set, which must outlive its time as the installed one.
std::atomic<const BarcodeRenderers*> barcodeRenderers { &layoutModelRenderers };

void transferSymbol(ObjectContext& o, QImage symbol)
{
    // White lets the page through; on devices that take bitmaps as DIBs the
    // symbol is first laid over what the page holds there.
    const bool dib = o.job.dibTransfer || o.output == OutputPdf;
    Bitmap keyed(To24Bit(symbol));
    keyed.makeTransparent(qRgb(255, 255, 255));
    const QRect rect(o.x, o.y, o.w, o.h);
    if (dib) {
        // Without a shadow page the symbol is laid over a new bitmap. With one, the same rectangle
        // is copied from it, so its pixels must match the device's coordinates.
        QImage under = NewBitmap24(o.w, o.h);
        if (const QImage* shadow = o.job.shadowPage)
            under = To24Bit(shadow->copy(rect));
        {
            // The inner block ends this painter before the finished image is handed to the
            // transfer.
            QPainter painter(&under);
            painter.drawImage(QRect(0, 0, o.w, o.h), keyed.toArgb());
        }
        if (!BltTBitmapAsDib(o.canvas, rect, under, false))
            o.job.report(QStringLiteral("Misslyckades BltTBitmapAsDib\r\n"));
        return;
    }
    if (!DoStrechDraw(o.canvas, rect, keyed.toArgb(), QString(), false))
        o.job.report(QStringLiteral("Misslyckades DoStrechDraw\r\n"));
}

} // namespace

// Null brings back the built-in set, so the stored pointer is never null. The previous set is
// returned for a caller that wants to reinstall it afterwards.
const BarcodeRenderers* InstallBarcodeRenderers(const BarcodeRenderers* renderers)
{
    return barcodeRenderers.exchange(renderers ? renderers : &layoutModelRenderers);
}

const BarcodeRenderers* InstalledBarcodeRenderers()
{
    return barcodeRenderers.load();
}

QString PlesseyCheckCharacters(const QString& text)
{
    const BarcodeRenderers* renderers = barcodeRenderers.load();
    // No check function, or a text of more than 255 characters, gives an empty result instead of a
    // call.
    if (!renderers || !renderers->plesseyCheckChars || text.size() > 255)
        return {};
    return renderers->plesseyCheckChars(text);
}

// Type 5 is a Data Matrix, 21 a QR code and 22 an EAN-13, each rendered into a bitmap first; other
// types are drawn directly on the canvas by drawBarcode. The renderer set is loaded once, so a
// symbol is not split between two sets if another is installed meanwhile.
void DrawLayoutBarcode(ObjectContext& o, int type, const QString& barcodeText, int angle)
{
    const BarcodeRenderers* renderers = barcodeRenderers.load();
    QString error;
    QString text = barcodeText;
    const QString opacityText = o.line.value(QStringLiteral("opa"));
    const int opacity = opacityText.isEmpty() ? 100 : opacityText.toInt();
    o.canvas.save();
    // An opa of 50 gives 0.5 and a negative one gives 0; from 100 upwards the painter's own
    // opacity is kept.
    if (opacity < 100)
        o.canvas.setOpacity(qMax(0, opacity) / 100.0);
    // Undoes the save above on every way out, including the early returns and the LayoutError
    // thrown for a bad dxh. Without it the opacity would carry over to later objects.
    const struct Restore {
        QPainter& painter;
        ~Restore() { painter.restore(); }
    } restore { o.canvas };
    if (o.w <= 0 || o.h <= 0)
        return;
    if (type == 5) {
        // Character 0xFF in the text stands for a line break and must be replaced before encoding.
        text.replace(QChar(0xFF), QStringLiteral("\r\n"));
        bool ok = false;
        int size = o.line.value(QStringLiteral("dxw")).toInt(&ok);
        // A valid dxw sets the size, and dxh must then be a whole number too. Only without a valid
        // dxw is dxt tried, and 0 leaves the choice of size to the renderer.
        if (ok) {
            const QString rows = o.line.value(QStringLiteral("dxh"));
            bool rowsOk = false;
            rows.toInt(&rowsOk);
            if (!rowsOk)
                throw LayoutError(QStringLiteral("\"%1\" är inget giltigt heltal (dxh)").arg(rows));
        } else {
            size = o.line.value(QStringLiteral("dxt")).toInt(&ok);
            if (!ok)
                size = 0;
        }
        QImage symbol = NewBitmap24(o.w, o.h);
        if (!renderers->drawDataMatrix || !renderers->drawDataMatrix(text, symbol, size, &error)) {
            reportRefusal(o, error);
            return;
        }
        // The bitmap goes out without the white keying of transferSymbol, so its background covers
        // what lies beneath.
        const QRect rect(o.x, o.y, o.w, o.h);
        if (o.job.dibTransfer)
            BltTBitmapAsDib(o.canvas, rect, symbol, false);
        else
            DoStrechDraw(o.canvas, rect, symbol, QString(), false);
        return;
    }
    if (type == 21 || type == 22) {
        if (!renderers->renderBarcodeImage)
            return;
        QImage symbol;
        if (type == 21) {
            text.replace(QChar(0xFF), QStringLiteral("\r\n"));
            // The plain name is enough by default; a record with Type and lbk is built only when
            // the line sets lbk.
            QString settings = QStringLiteral("QrCode");
            const QString lineBreak = o.line.value(QStringLiteral("lbk"));
            if (!lineBreak.isEmpty()) {
                settings = SetRecordValue(QStringLiteral("Type"), QStringLiteral("QrCode"), QString());
                settings = SetRecordValue(QStringLiteral("lbk"), lineBreak, settings);
            }
            symbol = NewBitmap24(o.w, o.h);
            if (!renderers->renderBarcodeImage(text, settings, symbol, QRect(0, 0, o.w, o.h), &error))
                reportRefusal(o, error);
        } else {
            // A box 300 wide and 100 high at 90 degrees is rendered as 100 by 300 and then turned,
            // so the symbol fills the box again.
            const bool quarter = angle % 180 == 90;
            symbol = quarter ? NewBitmap24(o.h, o.w) : NewBitmap24(o.w, o.h);
            if (!renderers->renderBarcodeImage(text, QStringLiteral("EAN-13"), symbol, symbol.rect(), &error))
                reportRefusal(o, error);
            if (angle > 0)
                RotateGraphic(angle, &symbol);
        }
        PumpMessages();
        transferSymbol(o, symbol);
        return;
    }
    // The renderer gets the canvas and the angle and does the turning itself, so no bitmap lies
    // between.
    if (renderers->drawBarcode && !renderers->drawBarcode(text, type, QRect(o.x, o.y, o.w, o.h), angle, o.canvas, &error))
        reportRefusal(o, error);
}
