/*
 * Checks the barcode drawing from text to picture. In the round trips render() picks one of three
 * drawing paths, and decode() saves the picture as a PNG and runs zbarimg or dmtxread on it. Other
 * tests hold bars against zint's own encoding, or code values, sizes and check digits against
 * fixed numbers. The tests share no state: Qt Test calls a _data method first and then its test
 * once per row, handing the columns over by name.
 */
#include <QTest>

#include "foundation/codec.h"
#include "layout/barcodeobject.h"
#include "layout/barcodepack.h"
#include "layout/barcoderenderer.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <zint.h>

namespace {

enum class Engine { Builtin, Pack, Matrix };

// A 600 x 600 white picture with the symbol in a box that leaves quiet zones.
QImage render(Engine engine, int symbology, const QString& type, const QString& text, int angle, QString* error)
{
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const bool vertical = angle == 90 || angle == 270;
    // Linear symbols get a long box, lying or standing with the angle, so the bars keep their
    // room; QRCode and DataMatrix get a square of 300. At least 40 white pixels remain on each
    // side.
    const QRect box = engine == Engine::Builtin || (type != QLatin1String("QRCode") && type != QLatin1String("DataMatrix"))
        ? (vertical ? QRect(225, 40, 150, 520) : QRect(40, 225, 520, 150))
        : QRect(150, 150, 300, 300);
    bool drawn = false;
    switch (engine) {
    case Engine::Builtin:
        drawn = DrawBarcode(&painter, text, BuiltinSymbology(symbology), box, angle, error);
        break;
    case Engine::Pack:
        drawn = RenderBarcodeImage(text, QStringLiteral("Type=%1;Angle=%2").arg(type).arg(angle), &painter, box, error);
        break;
    case Engine::Matrix:
        drawn = DrawDataMatrix(text, &painter, box, 0, 0, error) >= 0;
        if (drawn && angle != 0) {
            // The painter has to let go of the image before that image is replaced. A positive
            // angle turns clockwise in Qt, so the minus gives a counter-clockwise turn; quarter
            // turns keep the 600 x 600 size.
            painter.end();
            image = image.transformed(QTransform().rotate(-angle));
        }
        break;
    }
    return drawn ? image : QImage();
}

// What the decoder reads off the picture (Latin-1 bytes of DataMatrix taken as such).
QString decode(const QImage& image, bool matrix)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(file))
        return QStringLiteral("<not saved>");
    QProcess decoder;
    // -N1 ends dmtxread after one symbol. The i25 setting lowers zbar's minimum length, without
    // which a code as short as the 1236 in packTexts() would be passed over.
    if (matrix)
        decoder.start(QStringLiteral("dmtxread"), { QStringLiteral("-N1"), file });
    else
        decoder.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), QStringLiteral("-Si25.min-length=2"), file });
    // Also false when the program could not be started, so both tools must be installed. The
    // marker texts match no expected text, so the caller's comparison fails and shows them.
    if (!decoder.waitForFinished(30000))
        return QStringLiteral("<decoder hung>");
    const QByteArray out = decoder.readAllStandardOutput();
    // zbarimg writes UTF-8, while dmtxread hands out the symbol's bytes as they are: the ö of the
    // test text comes as the single byte F6.
    QString text = matrix ? Cp1252::decode(out) : QString::fromUtf8(out);
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Runs of equal modules of zint's first row, each called narrow (0) or wide (1).
QList<int> zintRuns(int symbology, const QString& text)
{
    zint_symbol* symbol = ZBarcode_Create();
    symbol->symbology = symbology;
    const QByteArray data = text.toLatin1();
    QList<int> runs;
    // Codes below ZINT_ERROR are success or mere warnings, and the symbol is encoded in both
    // cases.
    if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.constData()), int(data.size())) < ZINT_ERROR) {
        int length = 0;
        // A linear symbol opens with a bar, so starting dark makes the list alternate bar, space,
        // bar from index 0.
        bool dark = true;
        for (int x = 0; x < symbol->width; ++x) {
            // Modules are packed eight to a byte, lowest bit first: module 10 is bit 2 of byte 1.
            const bool set = (symbol->encoded_data[0][x / 8] >> (x % 8)) & 1;
            if (set == dark) {
                ++length;
            } else {
                runs << length;
                length = 1;
                dark = set;
            }
        }
        runs << length;
    }
    ZBarcode_Delete(symbol);
    int narrow = *std::min_element(runs.begin(), runs.end());
    for (int& run : runs)
        run = run > narrow ? 1 : 0;
    return runs;
}

} // namespace

Q_DECLARE_METATYPE(Engine)

class TestBarcodes : public QObject {
    Q_OBJECT

private slots:
    // Every symbology at every quarter turn, read back by a decoder.
    void decodedBack_data()
    {
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decoded");
        QTest::addColumn<int>("angle");
        // One symbol, which the loop below turns into four test rows. The decoded text differs
        // where digits are added: Interleaved 2 of 5 codes digits in pairs, so 1234567 gets a
        // leading zero, while EAN-8 appends a check digit, 0 here because 21+6+15+4+9+2+3 = 60.
        struct Row {
            const char* name;
            Engine engine;
            int symbology;
            const char* type;
            QString text;
            QString decoded;
        };
        const QList<Row> rows = {
            { "Code 39", Engine::Builtin, 0, "", "ABC-123", "ABC-123" },
            { "Interleaved 2 of 5", Engine::Builtin, 1, "", "1234567", "01234567" },
            { "Code 128", Engine::Builtin, 3, "", "Visit 4711 ab", "Visit 4711 ab" },
            { "Code 128 in set C", Engine::Builtin, 3, "", "24681012", "24681012" },
            { "EAN-128", Engine::Builtin, 2, "", "0112345678901231", "0112345678901231" },
            { "QR Code with Swedish letters", Engine::Pack, 0, "QRCode", QStringLiteral("Välkommen Åsa Öberg"),
                QStringLiteral("Välkommen Åsa Öberg") },
            { "EAN-13", Engine::Pack, 0, "EAN-13", "501234567890", "5012345678900" },
            { "EAN-8", Engine::Pack, 0, "EAN-8", "1234567", "12345670" },
            { "Code 93", Engine::Pack, 0, "Code 93", "CODE93", "CODE93" },
            { "Codabar", Engine::Pack, 0, "Codabar", "A1234B", "A1234B" },
            { "DataMatrix with Swedish letters", Engine::Matrix, 0, "DataMatrix", QStringLiteral("Besökare 4711"),
                QStringLiteral("Besökare 4711") },
        };
        for (const Row& row : rows) {
            for (int angle : { 0, 90, 180, 270 })
                QTest::addRow("%s at %d", row.name, angle) << row.engine << row.symbology << QString::fromLatin1(row.type)
                                                           << row.text << row.decoded << angle;
        }
    }
    void decodedBack()
    {
        QFETCH(Engine, engine);
        QFETCH(int, symbology);
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(QString, decoded);
        QFETCH(int, angle);
        QString error;
        const QImage image = render(engine, symbology, type, text, angle, &error);
        QVERIFY2(!image.isNull(), qPrintable(error));
        QCOMPARE(decode(image, engine == Engine::Matrix), decoded);
    }

    // No decoder reads Plessey: its bars match zint's own, check characters included.
    void plesseyAgainstZint_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("digits") << "4711";
        QTest::newRow("hexadecimal") << "01234ABCDEF";
    }
    void plesseyAgainstZint()
    {
        QFETCH(QString, text);
        BarcodePattern pattern;
        QString error;
        // The built-in encoder gets the check characters with the text, while zint gets the bare
        // text and adds its own, so equal bars confirm PlesseyCheckChars() as well.
        QVERIFY(EncodeBuiltinBarcode(text + PlesseyCheckChars(text), BuiltinSymbology::Plessey, &pattern, &error));
        QList<int> ours;
        for (double e : pattern.elements)
            ours << (e > 2 ? 1 : 0);
        // Start, data and check characters: two elements a bit, four bits a character.
        const int elements = 2 * 4 * (1 + int(text.size()) + 2);
        const QList<int> theirs = zintRuns(BARCODE_PLESSEY, text);
        // For 4711 that is 2*4*(1+4+2) = 56 elements. The length is checked first because mid()
        // returns fewer when the list is short; what follows the check characters is not compared.
        QVERIFY(theirs.size() >= elements);
        QCOMPARE(ours.mid(0, elements), theirs.mid(0, elements));
    }

    // A symbology that cannot carry a character says so and draws nothing.
    void charactersNotCarried_data()
    {
        // Cast to BuiltinSymbology in the test, so the numbers depend on the values of that enum.
        QTest::addColumn<int>("symbology");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("character");
        QTest::newRow("Code 39") << 0 << QStringLiteral("Åsa") << QStringLiteral("Å");
        QTest::newRow("Code 128") << 3 << QStringLiteral("Besök") << QStringLiteral("ö");
        QTest::newRow("EAN-128") << 2 << QStringLiteral("12ä") << QStringLiteral("ä");
        QTest::newRow("Interleaved 2 of 5") << 1 << QStringLiteral("12a4") << QStringLiteral("a");
        QTest::newRow("Plessey") << 4 << QStringLiteral("12G") << QStringLiteral("G");
        // The asterisk is the start and stop character of Code 39, so inside a text it would end
        // the symbol early.
        QTest::newRow("asterisk inside Code 39") << 0 << QStringLiteral("A*B") << QStringLiteral("*");
    }
    void charactersNotCarried()
    {
        QFETCH(int, symbology);
        QFETCH(QString, text);
        QFETCH(QString, character);
        QImage image(300, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        const QImage before = image;
        QString error;
        QVERIFY(!DrawBarcodeToImage(&image, text, BuiltinSymbology(symbology), 0, &error));
        QVERIFY2(error.contains(QLatin1Char('"') + character + QLatin1Char('"')), qPrintable(error));
        QCOMPARE(image, before);
    }

    // The numbers are symbol values, not characters: in set B a character's value is its code less
    // 32, so the digit 1 (49) gives 17. 103, 104 and 105 start in set A, B and C, 98 shifts for
    // one character, 100 switches to set B and 102 is the FNC1 that marks EAN-128.
    void code128Values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ean");
        QTest::addColumn<QList<int>>("values"); // without the check value
        QTest::newRow("digits in set C") << "246810" << false << QList<int> { 105, 24, 68, 10 };
        QTest::newRow("odd digit in set B") << "24681" << false << QList<int> { 105, 24, 68, 100, 17 };
        // The literal is split because \x01cd would be read as one hexadecimal escape. A single
        // control character interrupts the lower case, so a shift is enough and 67 is again the c
        // of set B.
        QTest::newRow("shift into set A") << QStringLiteral("ab\x01" "cd") << false << QList<int> { 104, 65, 66, 98, 65, 67, 68 };
        QTest::newRow("set A then set B") << QStringLiteral("AB\x01" "ab") << false << QList<int> { 103, 33, 34, 65, 100, 65, 66 };
        QTest::newRow("EAN-128") << "0123" << true << QList<int> { 105, 102, 1, 23 };
    }
    void code128Values()
    {
        QFETCH(QString, text);
        QFETCH(bool, ean);
        QFETCH(QList<int>, values);
        QList<int> encoded;
        QString error;
        QVERIFY(Code128Values(text, ean, &encoded, &error));
        QCOMPARE(encoded.mid(0, encoded.size() - 1), values);
    }

    // The check value by hand: 104 + 1*33 + 2*34 + 3*35 = 310, and 310 mod 103 = 1.
    void code128Check()
    {
        QList<int> values;
        QString error;
        QVERIFY(Code128Values(QStringLiteral("ABC"), false, &values, &error));
        QCOMPARE(values, QList<int>({ 104, 33, 34, 35, 1 }));
    }

    // Geometry of the reading direction and the module.
    void geometry()
    {
        BarcodePattern pattern;
        QString error;
        QVERIFY(EncodeBuiltinBarcode(QStringLiteral("ABC"), BuiltinSymbology::Code39, &pattern, &error));
        // 203 is 7 times 29: five characters of 29 units, ABC between its two asterisks, and a
        // quiet zone of 29 on either side.
        QCOMPARE(pattern.units, 203.0);
        QCOMPARE(pattern.startOffset, 29.0);
        QVERIFY(EncodeBuiltinBarcode(QStringLiteral("123"), BuiltinSymbology::Interleaved2of5, &pattern, &error));
        QCOMPARE(pattern.units, 120.0);
        // The start has 4 elements, the stop 3, and a pair of digits 10: five bars for one digit
        // and five spaces for the other. The padded 0123 makes two pairs.
        QCOMPARE(pattern.elements.size(), 4 + 20 + 3); // drawn as 0123

        // The first bar: at the left edge's quiet zone at 0, at the right edge at
        // 180, at the top at 90 and at the bottom at 270.
        auto firstDark = [](int angle) {
            // With 203 pixels a side one unit is one pixel, so the first bar must show at index
            // 29, the startOffset above. The scan begins at the edge where reading starts.
            QImage image(203, 203, QImage::Format_RGB32);
            image.fill(Qt::white);
            QString e;
            DrawBarcodeToImage(&image, QStringLiteral("ABC"), BuiltinSymbology::Code39, angle, &e);
            for (int i = 0; i < 203; ++i) {
                const QPoint at = angle == 0 ? QPoint(i, 100) : angle == 180 ? QPoint(202 - i, 100)
                    : angle == 90                                            ? QPoint(100, i)
                                                                             : QPoint(100, 202 - i);
                if (qGray(image.pixel(at)) < 128)
                    return i;
            }
            return -1;
        };
        for (int angle : { 0, 90, 180, 270 })
            QCOMPARE(firstDark(angle), 29);
    }

    // The painter belongs to the caller, so the barcode must put back any pen and brush it
    // changes. The picture itself is not looked at.
    void painterStateKept()
    {
        QImage image(200, 60, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 3, Qt::DashLine));
        painter.setBrush(QBrush(Qt::green, Qt::Dense4Pattern));
        QString error;
        QVERIFY(DrawBarcode(&painter, QStringLiteral("12"), BuiltinSymbology::Code128, QRectF(0, 0, 200, 60), 0, &error));
        QCOMPARE(painter.pen().color(), QColor(Qt::red));
        QCOMPARE(painter.pen().style(), Qt::DashLine);
        QCOMPARE(painter.brush().style(), Qt::Dense4Pattern);
    }

    // By hand, 123 with weights 3, 1, 3 from the right gives 9+2+3 = 14 and so 6; 1234 by Luhn
    // gives 8+3+4+1 = 16 and so 4. Empty text and text with a non-digit give no check character at
    // all.
    void checkCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("check");
        QTest::newRow("Luhn") << "7992739871" << "Mod 10 2:1" << "3";
        QTest::newRow("EAN-13") << "501234567890" << "Mod 10 3:1" << "0";
        QTest::newRow("weights 3,1 from the right") << "123" << "Mod 10 3:1" << "6";
        QTest::newRow("unknown type is Luhn") << "1234" << "" << "4";
        QTest::newRow("empty") << "" << "Mod 10 2:1" << "";
        QTest::newRow("not digits") << "12a" << "Mod 10 2:1" << "";
    }
    void checkCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, type);
        QFETCH(QString, check);
        QCOMPARE(BarcodeCheckChars(text, type), check);
    }

    void dataMatrixSizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("side");
        // Digits pack two to a codeword: ten take 5, which 12 x 12 just holds, and an eleventh
        // takes a sixth and with it the next size.
        QTest::newRow("10 digits") << "0123456789" << 12;
        QTest::newRow("11 digits") << "01234567890" << 14;
        QTest::newRow("ABC") << "ABC" << 10;
        QTest::newRow("ABCD") << "ABCD" << 12;
        QTest::newRow("mixed case") << "AbCd" << 14;
        QTest::newRow("Swedish letters are bytes") << QStringLiteral("åäö") << 12;
    }
    void dataMatrixSizes()
    {
        QFETCH(QString, text);
        QFETCH(int, side);
        int rows = 0;
        int columns = 0;
        QVERIFY(DataMatrixSize(text, &rows, &columns));
        QCOMPARE(rows, side);
        QCOMPARE(columns, side);
        // Far more than the largest DataMatrix holds. The refusal must leave rows as the first
        // call set it.
        QVERIFY(!DataMatrixSize(QString(4000, QLatin1Char('x')), &rows, &columns));
        QCOMPARE(rows, side);
    }

    // The pack's own rules: EAN-13 takes 12 digits, Interleaved 2 of 5 an even count.
    void packTexts()
    {
        QString error;
        // 12345 is handed on as 000000012345, which the decoder reads with its check digit.
        QImage image(600, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QVERIFY(RenderBarcodeImage(QStringLiteral("12345"), QStringLiteral("EAN-13"), &painter, QRect(50, 50, 500, 200), &error));
        painter.end();
        QCOMPARE(decode(image, false), QStringLiteral("0000000123457"));
        image.fill(Qt::white);
        painter.begin(&image);
        // 1*3 + 2*1 + 3*3 = 14 gives check digit 6, and 1236 already has an even length, so no
        // zero is put in front.
        QVERIFY(RenderBarcodeImage(QStringLiteral("123"), QStringLiteral("Type=Interleaved 2 of 5;Check=1;CheckType=Mod 10 3:1"),
            &painter, QRect(50, 50, 500, 200), &error));
        painter.end();
        QCOMPARE(decode(image, false), QStringLiteral("1236"));
        QVERIFY(!RenderBarcodeImage(QStringLiteral("x"), QStringLiteral("Okänd"), &painter, QRect(0, 0, 10, 10), &error));
        QVERIFY(error.contains(QStringLiteral("Okänd")));
        QVERIFY(!RenderBarcodeImage(QString(), QStringLiteral("QRCode"), &painter, QRect(0, 0, 10, 10), &error));
        // No decoder reads PDF417 or PostNet here: they are zint's own output.
        for (const QString& type : { QStringLiteral("PDF417"), QStringLiteral("PostNet"), QStringLiteral("MSI Plessey") })
            QVERIFY2(!BarcodePackImage(QStringLiteral("12345"), type, QSize(400, 200), &error).isNull(), qPrintable(type + error));
    }

    // The barcode object's picture: width padding from its field, check digit by `chk`.
    void objectPictures_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("drawn");
        // The kd08 in the field reference asks for 8 digits, so 123 becomes 00000123.
        QTest::newRow("width 8 pads the test data") << "typbam\tlft0\ttop0\twid60\thei20\tbtpCode39\ttdt123\tdat!!special:kd08\"besnr\"!"
                                                    << "00000123";
        QTest::newRow("Luhn check digit") << "typbam\tlft0\ttop0\twid60\thei20\tbtpCode39\ttdt1234\tchk1\tdat" << "12344";
        QTest::newRow("Code 128 at 90") << "typbam\tlft0\ttop0\twid20\thei60\tbtpCode128\tang90\ttdtA-1\tdat" << "A-1";
        QTest::newRow("QR Code") << "typbam\tlft0\ttop0\twid40\thei40\tbtpQrCode\ttdtHej\tdat" << "Hej";
    }
    void objectPictures()
    {
        QFETCH(QString, line);
        QFETCH(QString, drawn);
        const LayoutObject object = LayoutObject::read(line);
        const BarcodePicture* barcode = object.as<BarcodePicture>();
        QVERIFY(barcode);
        QCOMPARE(BarcodeObjectText(*barcode, barcode->testData), drawn);
        QString error;
        const QSize size(barcode->rect.width.editorPixels() * 2, barcode->rect.height.editorPixels() * 2);
        const QImage picture = RenderBarcodeObject(*barcode, size, QString(), &error);
        QVERIFY2(!picture.isNull(), qPrintable(error));
        QCOMPARE(picture.size(), size);
        int transparent = 0; // white is left transparent
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x)
                transparent += picture.pixelColor(x, y).alpha() == 0;
        }
        QVERIFY(transparent > 0);
        // The transparent ground has to become white, and the 40 pixels on each side give the
        // quiet zone the decoder needs to find the symbol.
        QImage onWhite(size + QSize(80, 80), QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter painter(&onWhite);
        painter.drawImage(40, 40, picture);
        painter.end();
        QCOMPARE(decode(onWhite, false), drawn);
    }

    // -1 means that the reference sets no width. A width is the number after the [DB] marker, or
    // the 08 after kd in a stored composite.
    void fieldFormatWidths_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("width");
        QTest::newRow("width") << "{besnr[DB]8}" << 8;
        QTest::newRow("stored composite") << "!!special:kd08\"besnr\"!" << 8;
        QTest::newRow("no marker") << "{besnr}" << -1;
        QTest::newRow("nothing after") << "{besnr[DB]}" << -1;
        QTest::newRow("not a number") << "{besnr[DB]x}" << -1;
    }
    void fieldFormatWidths()
    {
        QFETCH(QString, reference);
        QFETCH(int, width);
        QCOMPARE(FieldFormatWidth(reference), width);
    }
};

// Starts a QCoreApplication only, so the tests run without a display. QPainter on a QImage works
// that way as long as no fonts or pixmaps are used.
QTEST_GUILESS_MAIN(TestBarcodes)
#include "test_barcodes.moc"
