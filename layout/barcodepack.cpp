/*
 * Encodes text with libzint and fits the resulting module image into a box. BarcodePackImage reads
 * the settings record, prepares the data for the symbology, encodes it, scales it and turns it;
 * RenderBarcodeImage then paints that image with white made transparent. DrawDataMatrix takes a
 * shorter path with its own size choice and no settings or angle. The check digit routines work on
 * plain text and need no zint symbol.
 */
#include "layout/barcodepack.h"

#include "foundation/records.h"

#include <QPainter>
#include <QTransform>

#include <zint.h>

#include <memory>

namespace {

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using Symbol = std::unique_ptr<zint_symbol, ZintDeleter>;

// Square ECC 200 sizes and their capacities (numeric, text, bytes).
struct MatrixSize {
    int side, numeric, text, bytes;
};
// The order matters twice: a row's position plus one is zint's number for that square size, and
// DataMatrixSize takes the first row that is large enough. A row inserted, dropped or moved breaks
// both.
const MatrixSize kMatrixSizes[] = { { 10, 6, 3, 1 }, { 12, 10, 6, 3 }, { 14, 16, 10, 6 }, { 16, 24, 16, 10 },
    { 18, 36, 25, 16 }, { 20, 44, 31, 20 }, { 22, 60, 43, 28 }, { 24, 72, 52, 34 }, { 26, 88, 64, 42 },
    { 32, 124, 91, 60 }, { 36, 172, 127, 84 }, { 40, 228, 169, 112 }, { 44, 288, 214, 142 }, { 48, 348, 259, 172 },
    { 52, 408, 304, 202 }, { 64, 560, 418, 278 }, { 72, 736, 550, 366 }, { 80, 912, 682, 454 },
    { 88, 1152, 862, 574 }, { 96, 1392, 1042, 694 }, { 104, 1632, 1222, 814 }, { 120, 2100, 1573, 1048 },
    { 132, 2608, 1954, 1302 }, { 144, 3116, 2335, 1556 } };

// zint's size option of a DataMatrix of rows x columns; 0 for automatic.
int matrixSizeOption(int rows, int columns)
{
    if (rows != columns)
        return 0;
    // 16 x 16 is the fourth row, so it gives 4. A side that is not in the table leaves the choice
    // to zint, as does a symbol that is not square.
    for (int i = 0; i < int(std::size(kMatrixSizes)); ++i) {
        if (kMatrixSizes[i].side == rows)
            return i + 1;
    }
    return 0;
}

QString zintError(const zint_symbol* symbol, int result)
{
    const QString text = QString::fromLatin1(symbol->errtxt);
    return text.isEmpty() ? QStringLiteral("streckkoden kunde inte ritas (%1)").arg(result) : text;
}

// Encodes into zint's module bitmap (one pixel a module); null image on failure.
QImage encode(int symbology, const QString& text, bool showText, int sizeOption, QString* error)
{
    Symbol symbol(ZBarcode_Create());
    if (!symbol) {
        *error = QStringLiteral("streckkodsbiblioteket kunde inte startas");
        return QImage();
    }
    symbol->symbology = symbology;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = showText ? 1 : 0;
    symbol->scale = 1;
    // No quiet zone is added here: the modules fill the whole bitmap, and a margin has to come
    // from the box.
    symbol->whitespace_width = 0;
    if (symbology == BARCODE_DATAMATRIX)
        symbol->option_3 = DM_SQUARE;
    // Letters beyond ASCII go into QR Codes as UTF-8 marked by its ECI, which
    // readers follow; without the mark they guess, and a guess loses "å".
    if (symbology == BARCODE_QRCODE && !IsSevenBit(text))
        symbol->eci = 26;
    if (sizeOption > 0)
        symbol->option_2 = sizeOption;
    // UNICODE_MODE makes zint read the input as UTF-8, so the length passed is that of the bytes,
    // not of the characters.
    const QByteArray utf8 = text.toUtf8();
    const int result = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(utf8.constData()),
        int(utf8.size()), 0);
    // Results below ZINT_ERROR are warnings; the symbol is still drawn and the warning is dropped.
    if (result >= ZINT_ERROR) {
        *error = zintError(symbol.get(), result);
        return QImage();
    }
    // The view only borrows zint's bitmap, which is freed with the symbol on return, hence the
    // deep copy. The line length has to be given because zint packs its rows while QImage
    // otherwise expects them aligned to four bytes: 10 pixels take 30 bytes here, not 32.
    const QImage view(symbol->bitmap, symbol->bitmap_width, symbol->bitmap_height, symbol->bitmap_width * 3,
        QImage::Format_RGB888);
    return view.copy();
}

QString settingValue(const QString& settings, const char* key)
{
    return GetRecordValue(QString::fromLatin1(key), settings);
}

// Scales a module image into w x h without smoothing, centred, white elsewhere.
QImage fitted(const QImage& modules, int w, int h, bool keepSquare)
{
    QImage out(w, h, QImage::Format_RGB32);
    out.fill(Qt::white);
    if (modules.isNull() || w <= 0 || h <= 0)
        return out;
    QPainter painter(&out);
    double sx = double(w) / modules.width();
    double sy = double(h) / modules.height();
    // One scale for both directions keeps the modules square: 20 x 20 modules in a 100 x 60 box
    // get the scale 3, not 5, and the 60 x 60 symbol starts at x = 20. Linear codes are stretched
    // to fill both directions.
    if (keepSquare)
        sx = sy = std::min(sx, sy);
    const QSizeF size(modules.width() * sx, modules.height() * sy);
    const QRectF target(QPointF((w - size.width()) / 2, (h - size.height()) / 2), size);
    painter.drawImage(target, modules);
    return out;
}

QImage turned(const QImage& image, int angle)
{
    if (angle % 360 == 0)
        return image;
    // Counter-clockwise, as layout angles run.
    return image.transformed(QTransform().rotate(-angle));
}

void drawTransparent(QPainter* painter, const QRect& box, QImage image)
{
    // The loop below reads and writes whole 32-bit pixels and needs an alpha channel to clear.
    // Only exact white is cleared, whatever its alpha; any other shade stays. The image is painted
    // unscaled, so it must already have the size of the box.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                line[x] = 0;
        }
    }
    painter->drawImage(box.topLeft(), image);
}

} // namespace

int BarcodeSymbologyFromName(const QString& name)
{
    static const struct {
        const char* name;
        int symbology;
    } table[] = {
        { "Code 39", BARCODE_CODE39 }, { "code39", BARCODE_CODE39 }, { "Code 128", BARCODE_CODE128 },
        { "code128", BARCODE_CODE128 }, { "DataMatrix", BARCODE_DATAMATRIX }, { "EAN-8", BARCODE_EANX },
        { "EAN-13", BARCODE_EANX }, { "EAN-128", BARCODE_GS1_128 }, { "ean128", BARCODE_GS1_128 },
        { "Interleaved 2 of 5", BARCODE_C25INTER }, { "interleaved2of5", BARCODE_C25INTER },
        { "MSI Plessey", BARCODE_MSI_PLESSEY }, { "plessey", BARCODE_MSI_PLESSEY }, { "PDF417", BARCODE_PDF417 },
        { "QRCode", BARCODE_QRCODE }, { "UPC", BARCODE_UPCA }, { "UPC-A", BARCODE_UPCA }, { "PostNet", BARCODE_POSTNET },
        // Accepted beside the table's names; drawn as what they name.
        { "Code 93", BARCODE_CODE93 }, { "Codabar", BARCODE_CODABAR },
    };
    // EAN-8 and EAN-13 share one zint symbology, which tells them apart by the number of digits;
    // BarcodePackImage therefore pads each to its own length.
    for (const auto& row : table) {
        if (name.compare(QLatin1String(row.name), Qt::CaseInsensitive) == 0)
            return row.symbology;
    }
    return 0;
}

QString BarcodeCheckChars(const QString& text, const QString& checkType)
{
    if (text.isEmpty())
        return QString();
    // Any type other than "Mod 10 3:1" is computed as Luhn. For "12345" Luhn adds 1 + 4 + 6 + 2 +
    // 2 = 15, check digit 5; with 3:1 it is 15 + 4 + 9 + 2 + 3 = 33, check digit 7.
    const bool luhn = checkType != QLatin1String("Mod 10 3:1");
    const int first = luhn ? 2 : 3;
    int sum = 0;
    int weight = first;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QString();
        int product = (c.unicode() - '0') * weight;
        // Taking 9 off a two-digit product equals adding its digits: 5 * 2 = 10 counts as 1.
        if (luhn && product > 9)
            product -= 9;
        sum = (sum + product) % 10;
        weight = weight == first ? 1 : first;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return QString::number((10 - sum) % 10);
}

QString PlesseyCheckChars(const QString& text)
{
    // The standard Plessey CRC: polynomial x^8+x^7+x^6+x^5+x^3+1 over the
    // data bits, least significant bit of each digit first.
    const unsigned polynomial = 0x1E9;
    QList<int> bits;
    for (QChar c : text.toUpper()) {
        const int value = c.isDigit() && c.unicode() <= '9' ? c.unicode() - '0'
            : c >= QLatin1Char('A') && c <= QLatin1Char('F') ? c.unicode() - 'A' + 10
                                                               : -1;
        if (value < 0)
            return QString();
        for (int b = 0; b < 4; ++b)
            bits << ((value >> b) & 1);
    }
    if (bits.isEmpty())
        return QString();
    // Division modulo 2: the data bits get eight zeros behind them, and the nine polynomial bits
    // are XORed in wherever a data bit is still set. That clears the bit itself, so the last eight
    // places end up holding the remainder. The data "1" leaves 1110 1100, which reads as "73" with
    // the low bit first.
    QList<int> work = bits;
    for (int i = 0; i < 8; ++i)
        work << 0;
    for (qsizetype i = 0; i < bits.size(); ++i) {
        if (!work[i])
            continue;
        for (int k = 0; k < 9; ++k)
            work[i + k] ^= (polynomial >> (8 - k)) & 1;
    }
    // Eight check bits, again four to a hexadecimal character, low bit first.
    QString out;
    for (int digit = 0; digit < 2; ++digit) {
        int value = 0;
        for (int b = 0; b < 4; ++b)
            value |= work[bits.size() + digit * 4 + b] << b;
        out += QString::number(value, 16).toUpper();
    }
    return out;
}

bool IsSevenBit(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 127)
            return false;
    }
    return true;
}

bool DataMatrixSize(const QString& text, int* rows, int* columns)
{
    bool digits = !text.isEmpty();
    for (QChar c : text)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    // Text of one letter case packs tighter than mixed case: "123456" fits side 10, "ABC123" needs
    // 12 and "Abc123" needs 14. Characters beyond ASCII count by the byte capacity.
    const bool alphanumeric = IsSevenBit(text) && (text == text.toLower() || text == text.toUpper());
    for (const MatrixSize& size : kMatrixSizes) {
        const int capacity = digits ? size.numeric : alphanumeric ? size.text : size.bytes;
        if (text.size() <= capacity) {
            *rows = *columns = size.side;
            return true;
        }
    }
    return false;
}

QImage BarcodePackImage(const QString& text, const QString& settingsText, QSize size, QString* error)
{
    QString reason;
    QString settings = settingsText;
    settings.replace(QLatin1Char(';'), QLatin1Char('\t'));
    QString type = settingValue(settings, "Type");
    // A settings text without a "Type" key is taken whole as the type name.
    if (!RecordHasKey(QStringLiteral("Type"), settings))
        type = settingsText;
    const int symbology = BarcodeSymbologyFromName(type);
    QString data = text;
    // Line breaks arrive as CR LF; "Lf" keeps the line feed, "CrLf" keeps both, and any other
    // value, or none, keeps the carriage return.
    const QString lineBreak = settingValue(settings, "lbk");
    if (lineBreak.compare(QLatin1String("Lf"), Qt::CaseInsensitive) == 0)
        data.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    else if (lineBreak.compare(QLatin1String("CrLf"), Qt::CaseInsensitive) != 0)
        data.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    if (data.isEmpty() || symbology == 0) {
        if (error)
            *error = data.isEmpty() ? QStringLiteral("ingen text att koda") : QStringLiteral("okänd streckkodstyp \"%1\"").arg(type);
        return QImage();
    }
    const bool ean13 = type.compare(QLatin1String("EAN-13"), Qt::CaseInsensitive) == 0;
    if (ean13 || type.compare(QLatin1String("EAN-8"), Qt::CaseInsensitive) == 0) {
        // Anything but ASCII digits is dropped, and zeros fill up to the length without the check
        // digit, which zint then adds: "12345" becomes "000000012345" for EAN-13. Longer input is
        // not shortened.
        QString digits;
        for (QChar c : data) {
            if (c.isDigit() && c.unicode() <= '9')
                digits += c;
        }
        data = digits.rightJustified(ean13 ? 12 : 7, QLatin1Char('0'));
    }
    if (settingValue(settings, "Check") == QLatin1String("1")) {
        const QString checkType = settingValue(settings, "CheckType");
        if (!checkType.isEmpty())
            data += BarcodeCheckChars(data, checkType);
    }
    // Interleaved 2 of 5 codes digits in pairs. The zero is added after the check digit so that
    // the final length is what counts: "1234" with Luhn digit 4 is "12344" and becomes "012344".
    if (symbology == BARCODE_C25INTER && data.size() % 2 == 1)
        data.prepend(QLatin1Char('0'));
    bool showText = ean13;
    if (RecordHasKey(QStringLiteral("ShowText"), settings))
        showText = settingValue(settings, "ShowText") == QLatin1String("1");
    const QImage modules = encode(symbology, data, showText, 0, &reason);
    if (modules.isNull()) {
        if (error)
            *error = reason;
        return QImage();
    }
    const int angle = settingValue(settings, "Angle").toInt();
    const bool swap = angle == 90 || angle == 270;
    // A quarter turn exchanges the sides, so the symbol is first fitted to the exchanged size: for
    // 200 x 50 at 90 degrees it is drawn 50 x 200 and turned back into 200 x 50.
    const int w = swap ? size.height() : size.width();
    const int h = swap ? size.width() : size.height();
    const bool square = symbology == BARCODE_QRCODE || symbology == BARCODE_DATAMATRIX;
    return turned(fitted(modules, w, h, square), angle);
}

bool RenderBarcodeImage(const QString& text, const QString& settings, QPainter* painter, const QRect& box, QString* error)
{
    if (!painter)
        return false;
    QRect target = box;
    // A box whose right or bottom edge is not beyond 0 is replaced by the painter's clip area.
    if (target.right() <= 0 || target.bottom() <= 0)
        target = painter->clipBoundingRect().toRect();
    const QImage image = BarcodePackImage(text, settings, target.size(), error);
    if (image.isNull())
        return false;
    drawTransparent(painter, target, image);
    return true;
}

int DrawDataMatrix(const QString& text, QPainter* painter, const QRect& box, int rows, int columns, QString* error)
{
    if (text.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("ingen text att koda");
        return -1;
    }
    // One missing side is enough to have both computed from the text. Sides given by the caller
    // are only a wish: when the text does not fit them, the second attempt below lets zint choose.
    if (rows == 0 || columns == 0) {
        if (!DataMatrixSize(text, &rows, &columns)) {
            if (error)
                *error = QStringLiteral("texten ryms inte i en DataMatrix");
            return -1;
        }
    }
    QString reason;
    QImage modules = encode(BARCODE_DATAMATRIX, text, false, matrixSizeOption(rows, columns), &reason);
    // The capacities are those of the standard's worst case for the kind of
    // text; when the encoder still needs more room it chooses the size.
    if (modules.isNull())
        modules = encode(BARCODE_DATAMATRIX, text, false, 0, &reason);
    if (modules.isNull()) {
        if (error)
            *error = reason;
        return -1;
    }
    drawTransparent(painter, box, fitted(modules, box.width(), box.height(), true));
    return 0;
}
