/*
 * Turns a barcode object and a value into a picture. The object's symbology name becomes a number,
 * and the value or the test data gets its check character and then its zero padding. The number
 * then picks the routine that draws the text: the libzint side for 5, 21 and 22, the built-in bar
 * renderer for 0 to 4. The routines report through one flag and one reason, which become the null
 * image and the error text at the end.
 */
#include "layout/barcodeobject.h"

#include "foundation/system.h"
#include "layout/barcodepack.h"
#include "layout/barcoderenderer.h"
#include "layout/compositetext.h"

#include <QPainter>

int BarcodeObjectSymbology(const QString& btp)
{
    static const struct {
        const char* name;
        int number;
    } table[] = { { "ean128", 2 }, { "code128", 3 }, { "interleaved2of5", 1 }, { "Plessey", 4 }, { "DataMatrix", 5 },
        { "barcodefile", 9 }, { "QrCode", 21 }, { "EAN13", 22 } };
    for (const auto& row : table) {
        if (btp.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.number;
    }
    // Code 39 has no row of its own: a name that is not listed is drawn as Code 39.
    return 0;
}

int FieldFormatWidth(const QString& reference)
{
    QString text = reference;
    if (IsCompositeText(text))
        text = DecodeSpecialText(text);
    const qsizetype marker = text.indexOf(QLatin1String("[DB]"), 0, Qt::CaseInsensitive);
    if (marker < 0)
        return -1;
    // In "{x[DB]8}" the rest after the marker is "8}", cut at the brace to "8", so the width is 8.
    // Without a whole number there the result is -1, which BarcodeObjectText takes as no padding.
    QString format = text.mid(marker + 4);
    const qsizetype close = format.indexOf(QLatin1Char('}'));
    if (close >= 0)
        format.truncate(close);
    bool ok = false;
    const int width = format.toInt(&ok);
    return ok && !format.isEmpty() ? width : -1;
}

QString BarcodeObjectText(const BarcodePicture& barcode, const QString& value)
{
    // The check character goes on before the zeros, so it stays last and counts towards the width:
    // "12345" with one check character and width 8 gets two zeros in front. A longer text is not
    // cut.
    QString text = value;
    if (barcode.checkMethod == 1)
        text += LuhnCheckDigit(text);
    else if (barcode.checkMethod > 1)
        text += CheckDigit(text, barcode.checkMethod);
    const int width = FieldFormatWidth(barcode.data);
    if (width >= 0 && text.size() < width)
        text = text.rightJustified(width, QLatin1Char('0'));
    return text;
}

QImage RenderBarcodeObject(const BarcodePicture& barcode, QSize pixels, const QString& value, QString* error)
{
    const int symbology = BarcodeObjectSymbology(barcode.symbology);
    const QString text = BarcodeObjectText(barcode, value.isEmpty() ? barcode.testData : value);
    QImage image(pixels, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QString reason;
    bool drawn = true;
    {
        // The inner block ends the painter before the image is handed out.
        QPainter painter(&image);
        const QRect box(QPoint(0, 0), pixels);
        switch (symbology) {
        case 5: {
            // Both counts must parse; otherwise 0 and 0 let DrawDataMatrix choose the size.
            const std::optional<int> rows = ParseInteger(barcode.matrixRows);
            const std::optional<int> columns = ParseInteger(barcode.matrixColumns);
            drawn = DrawDataMatrix(text, &painter, box, rows && columns ? *rows : 0, rows && columns ? *columns : 0, &reason) >= 0;
            break;
        }
        case 9:
            reason = QStringLiteral("streckkodsfiler ritas inte här");
            drawn = false;
            break;
        case 21:
            drawn = RenderBarcodeImage(text, QStringLiteral("Type=QRCode\tAngle=%1\tlbk=%2\t").arg(barcode.angle).arg(barcode.lineBreak),
                &painter, box, &reason);
            break;
        case 22:
            drawn = RenderBarcodeImage(text, QStringLiteral("Type=EAN-13\tAngle=%1\t").arg(barcode.angle), &painter, box, &reason);
            break;
        default: {
            // DrawBarcodeToImage opens its own painter, and a paint device takes one active
            // painter at a time, so the bars go into a second image that is then copied over.
            QImage bars(pixels, QImage::Format_ARGB32);
            bars.fill(Qt::transparent);
            drawn = DrawBarcodeToImage(&bars, text, BuiltinSymbology(symbology), barcode.angle, &reason);
            painter.drawImage(0, 0, bars);
            break;
        }
        }
    }
    if (!drawn) {
        if (error)
            *error = reason;
        return QImage();
    }
    return image;
}
