/*
 * Checks how picture files and streams are recognised, loaded, fitted and saved. Fixtures are made
 * in memory from a gradient or from generated metafile bytes, written to a temporary folder and
 * read back through the functions under test. Two rules run through the tests: content counts for
 * more than the extension when loading, and a failed call leaves the caller's picture as it was.
 * Saving works the other way round, with the extension choosing the format or causing a refusal.
 */
#include "imaging/imagefiles.h"
#include "metafilebytes.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Red rises from 0 to 255 across and green does so downwards, with blue fixed at 90, so a shifted
// or flipped picture shows up in a corner pixel. The qMax keeps a side of one pixel from dividing
// by zero.
QImage Sample(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 255 / qMax(1, w - 1), y * 255 / qMax(1, h - 1), 90));
    return image;
}

// A quality of -1 leaves the choice to the encoder's default. The result of the save is not passed
// on, so a format without a writer has to be ruled out by the caller, as loadsByContent does for
// GIF.
QByteArray Encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Opening with WriteOnly truncates, so rows may reuse a file name. QVERIFY returns from this
// helper alone: the test is marked as failed but its remaining lines still run.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestImageFiles : public QObject {
    Q_OBJECT

private slots:
    void sniffing_data();
    void sniffing();
    void streamSniffRewinds();
    void loadsByContent_data();
    void loadsByContent();
    void damagedFilesFail_data();
    void damagedFilesFail();
    void saveRules_data();
    void saveRules();
    void jpegQualityReachesTheEncoder();
    void anyWriterByExtension();
    void metafiles_data();
    void metafiles();
    void metafileFitting_data();
    void metafileFitting();
    void jpegStream();

private:
    // One folder serves every test and is removed with the object. Files stay between rows, so the
    // names that saveRules expects to be refused must not be created by another test.
    QTemporaryDir dir_;
};

void TestImageFiles::sniffing_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("fileKind");
    QTest::addColumn<QString>("streamKind");
    // Heads that contain zero bytes need their length spelled out, since QByteArray would
    // otherwise stop at the first zero.
    QTest::newRow("bmp") << QByteArray("BM\x10\x00", 4) << "bmp" << "bmp";
    QTest::newRow("jfif") << QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10) << "jpg" << "jpg";
    QTest::newRow("exif is not recognised") << QByteArray("\xFF\xD8\xFF\xE1\x00\x10", 6) << "" << "";
    // Metafiles are recognised in streams but not in files. After the four key bytes the two-byte
    // handle must be zero, which is why the next row, with handle 1, is unknown in both.
    QTest::newRow("placeable wmf only in streams") << QByteArray("\xD7\xCD\xC6\x9A\x00\x00\x01", 7) << "" << "wmf";
    QTest::newRow("wmf with a handle") << QByteArray("\xD7\xCD\xC6\x9A\x01\x00\x01", 7) << "" << "";
    // The second four-byte value is the header size, low byte first: 0x58 is 88 and is accepted,
    // while 0x6C is 108 and is not.
    QTest::newRow("emf of 88") << QByteArray("\x01\x00\x00\x00\x58\x00\x00\x00", 8) << "" << "emf";
    QTest::newRow("emf of 108") << QByteArray("\x01\x00\x00\x00\x6C\x00\x00\x00", 8) << "" << "";
    QTest::newRow("pdf") << QByteArray("%PDF-1.7\n") << "pdf" << "pdf";
    QTest::newRow("tif intel") << QByteArray("II*\x00\x08", 5) << "tif" << "tif";
    QTest::newRow("tif motorola") << QByteArray("MM\x00*\x00", 5) << "tif" << "tif";
    QTest::newRow("one byte of BM") << QByteArray("B") << "" << "";
    QTest::newRow("empty") << QByteArray() << "" << "";
}

void TestImageFiles::sniffing()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, fileKind);
    QFETCH(QString, streamKind);
    const QString path = dir_.filePath(QStringLiteral("sniff.bin"));
    WriteFile(path, head);
    QCOMPARE(ImageTypeOfFile(path), fileKind);
    QBuffer buffer(&head);
    buffer.open(QIODevice::ReadOnly);
    QCOMPARE(ImageTypeOfStream(&buffer), streamKind);
    // The position returns to the start for unknown and empty heads as well, so a caller can pass
    // the same stream straight on to a decoder.
    QCOMPARE(buffer.pos(), 0);
}

void TestImageFiles::streamSniffRewinds()
{
    QByteArray bytes = Encoded(Sample(4, 4), "bmp");
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Starting at the end proves that the sniffer seeks to the beginning itself, instead of
    // reading from wherever the stream happens to stand.
    buffer.seek(bytes.size());
    QCOMPARE(ImageTypeOfStream(&buffer), QStringLiteral("bmp"));
    QCOMPARE(buffer.pos(), 0);
    // A missing file gives the same empty string as an unknown type, so callers cannot tell the
    // two apart from this result.
    QCOMPARE(ImageTypeOfFile(dir_.filePath(QStringLiteral("missing.bmp"))), QString());
}

void TestImageFiles::loadsByContent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bmp named jpg") << "photo.jpg" << QByteArray("bmp");
    QTest::newRow("jpeg named bmp") << "photo.bmp" << QByteArray("jpeg");
    QTest::newRow("png") << "photo.png" << QByteArray("png");
    QTest::newRow("gif") << "photo.gif" << QByteArray("gif");
    QTest::newRow("jpeg named png") << "photo.png" << QByteArray("jpeg");
}

void TestImageFiles::loadsByContent()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    if (format == "gif" && !QImageWriter::supportedImageFormats().contains("gif"))
        QSKIP("no GIF writer to make the fixture");
    const QImage sample = Sample(20, 10);
    const QString path = dir_.filePath(name);
    WriteFile(path, Encoded(sample, format.constData(), 100));
    QImage loaded;
    QString error;
    // A JPEG named .png is neither its extension's kind nor sniffed as one the
    // fallback takes twice; it still loads when the plug-in reads by content.
    const bool ok = LoadPictureAsBitmap(path, &loaded, &error);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(loaded.format(), QImage::Format_RGB888);
    QCOMPARE(loaded.size(), QSize(20, 10));
    // BMP and PNG are lossless, so the far corner must match exactly. JPEG alters colours and GIF
    // reduces them to a palette, so for those the size and pixel format have to do.
    if (format == "bmp" || format == "png")
        QCOMPARE(loaded.pixel(19, 9), sample.pixel(19, 9));
}

void TestImageFiles::damagedFilesFail_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = Encoded(Sample(64, 64), "jpeg", 90);
    const QByteArray png = Encoded(Sample(64, 64), "png");
    QTest::newRow("truncated jpeg") << "cut.jpg" << jpeg.left(40);
    // Half of the file keeps a valid header and size but ends within the pixel data, so a loader
    // that trusts the header alone would hand back a partly filled picture.
    QTest::newRow("truncated png") << "cut.png" << png.left(png.size() / 2);
    // 30 bytes end inside the BMP headers, which take 54 bytes before any pixel data.
    QTest::newRow("bmp header only") << "cut.bmp" << Encoded(Sample(64, 64), "bmp").left(30);
    QTest::newRow("text named jpg") << "notes.jpg" << QByteArray("not a picture at all");
    QTest::newRow("pdf named jpg") << "doc.jpg" << QByteArray("%PDF-1.4\n%...");
    // The key and the zero handle are right, so the bytes pass as a placeable WMF at first sight
    // and have to fail in the later parsing.
    QTest::newRow("damaged wmf") << "bad.wmf" << QByteArray("\xD7\xCD\xC6\x9A\x00\x00garbage", 13);
    QTest::newRow("empty file") << "empty.png" << QByteArray();
}

void TestImageFiles::damagedFilesFail()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(name);
    WriteFile(path, bytes);
    const QImage before = Sample(3, 3);
    // The target starts with a real picture, so that a loader which clears or half fills it before
    // failing is caught. The same holds for the other two loaders below.
    QImage target = before;
    QString error;
    QVERIFY(!LoadPictureAsBitmap(path, &target, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(target, before);
    Picture picture{Bitmap(before), nullptr};
    QVERIFY(!LoadPictureOrMetafile(path, &picture, &error));
    QCOMPARE(picture.bitmap.pixels, Bitmap(before).pixels);
    QVERIFY(!LoadPictureWithAnyReader(path, &target, &error));
    QCOMPARE(target, before);
}

void TestImageFiles::saveRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("kind");
    QTest::newRow("jpg") << "a.jpg" << true << "jpg";
    QTest::newRow("JPG upper") << "b.JPG" << true << "jpg";
    QTest::newRow("bmp") << "c.bmp" << true << "bmp";
    // Exactly jpg and bmp are accepted, in either case; even the longer spelling jpeg is refused,
    // and a refusal must leave no file behind.
    QTest::newRow("jpeg refused") << "d.jpeg" << false << "";
    QTest::newRow("png refused") << "e.png" << false << "";
    QTest::newRow("no extension") << "f" << false << "";
}

void TestImageFiles::saveRules()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    QFETCH(QString, kind);
    const QString path = dir_.filePath(name);
    QString error;
    QCOMPARE(SaveGraphicToFile(Sample(16, 8), path, 80, &error), written);
    QCOMPARE(QFile::exists(path), written);
    if (written)
        QCOMPARE(ImageTypeOfFile(path), kind);
    else
        QVERIFY(!error.isEmpty());
    // The name has an accepted extension, so the null picture is the sole reason for the refusal.
    // The next line does the same for a folder that cannot be written to.
    QVERIFY(!SaveGraphicToFile(QImage(), dir_.filePath(QStringLiteral("none.jpg")), 80, &error));
    QVERIFY(!SaveGraphicToFile(Sample(2, 2), QStringLiteral("/nonexistent-folder/x.jpg"), 80, &error));
}

void TestImageFiles::jpegQualityReachesTheEncoder()
{
    const QString low = dir_.filePath(QStringLiteral("low.jpg"));
    const QString high = dir_.filePath(QStringLiteral("high.jpg"));
    QVERIFY(SaveGraphicToFile(Sample(200, 200), low, 10, nullptr));
    QVERIFY(SaveGraphicToFile(Sample(200, 200), high, 100, nullptr));
    // A strict factor of two is far more than chance differences in encoding, so it fails if the
    // quality value is dropped on the way. The null error pointers also show that the message is
    // optional.
    QVERIFY(QFileInfo(low).size() * 2 < QFileInfo(high).size());
    // An ARGB picture is written as colour JPEG, not refused.
    QImage argb(8, 8, QImage::Format_ARGB32);
    argb.fill(qRgba(10, 20, 30, 128));
    QVERIFY(SaveGraphicToFile(argb, dir_.filePath(QStringLiteral("argb.jpg")), 75, nullptr));
    QImage back;
    QVERIFY(LoadPictureAsBitmap(dir_.filePath(QStringLiteral("argb.jpg")), &back, nullptr));
    QVERIFY(!back.isGrayscale());
}

void TestImageFiles::anyWriterByExtension()
{
    const QString png = dir_.filePath(QStringLiteral("any.png"));
    QString error;
    // The input is BMP data and the target is a PNG name: the stream is decoded first and then
    // encoded by extension, not copied through.
    QVERIFY2(SaveStreamWithAnyWriter(png, Encoded(Sample(5, 5), "bmp"), &error), qPrintable(error));
    QImage back;
    QVERIFY(back.load(png, "png"));
    QCOMPARE(back.size(), QSize(5, 5));
    QVERIFY(!SaveImageWithAnyWriter(dir_.filePath(QStringLiteral("x.nosuchkind")), Sample(2, 2), &error));
    // The bytes must prove decodable before the target is opened for writing, or the good file
    // from above would be truncated by this failing call.
    QVERIFY(!SaveStreamWithAnyWriter(png, QByteArray("junk"), &error));
    QVERIFY(back.load(png, "png")); // the earlier file is untouched
}

void TestImageFiles::metafiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("wmf") << "card.wmf" << metafilebytes::Wmf(100, 50, 0x000000FF);
    QTest::newRow("emf") << "card.emf" << metafilebytes::Emf(100, 50, 0x000000FF);
}

void TestImageFiles::metafiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath(name);
    WriteFile(path, bytes);
    QString error;
    auto metafile = Metafile::fromFile(path, &error);
    QVERIFY2(metafile, qPrintable(error));
    QCOMPARE(metafile->size(), QSize(100, 50));
    const QImage bitmap = metafile->toBitmap(QSize(40, 20));
    // Sampling the centre shows that the drawing was scaled to the requested 40 x 20 and not
    // painted at 100 x 50 and cropped to a blank area. The fill value 0x000000FF keeps red in its
    // low byte, hence pure red here.
    QCOMPARE(bitmap.pixel(20, 10), qRgb(255, 0, 0));

    Picture picture;
    QVERIFY2(LoadPictureOrMetafile(path, &picture, &error), qPrintable(error));
    // This loader keeps the metafile as such, so it can still be drawn at another size, whereas
    // LoadPictureAsBitmap flattens it at its own 100 x 50.
    QVERIFY(picture.metafile);
    QImage loaded;
    QVERIFY2(LoadPictureAsBitmap(path, &loaded, &error), qPrintable(error));
    QCOMPARE(loaded.size(), QSize(100, 50));
    QCOMPARE(loaded.pixel(50, 25), qRgb(255, 0, 0));
    QVERIFY(!Metafile::fromBytes(Encoded(Sample(4, 4), "png"), &error));
    QVERIFY(error.contains(QLatin1String("not a WMF or EMF")));
}

void TestImageFiles::metafileFitting_data()
{
    QTest::addColumn<QSize>("control");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("wide into square") << QSize(40, 40) << false << QSize(40, 20);
    // Swapping turns the 40 x 80 control into an 80 x 40 box before fitting, and the 2:1 drawing
    // fills that exactly. Without the swap, the width of 40 would limit it to 40 x 20, as in the
    // row above.
    QTest::newRow("swapped box") << QSize(40, 80) << true << QSize(80, 40);
    QTest::newRow("tall box") << QSize(30, 90) << false << QSize(30, 15);
}

void TestImageFiles::metafileFitting()
{
    QFETCH(QSize, control);
    QFETCH(bool, swap);
    QFETCH(QSize, expected);
    const QString path = dir_.filePath(QStringLiteral("fit.emf"));
    WriteFile(path, metafilebytes::Emf(100, 50, 0x00FF0000));
    Bitmap out;
    QString error;
    QVERIFY2(LoadMetafileIntoImage(control, path, swap, &out, &error), qPrintable(error));
    QCOMPARE(out.pixels.size(), expected);
    QVERIFY(out.transparent);
    // The bottom-left pixel sets the transparent colour, so whatever colour the fitted drawing has
    // there is the one keyed out.
    QCOMPARE(out.transparentColor, out.pixels.pixel(0, out.height() - 1));
    QVERIFY(!LoadMetafileIntoImage(control, dir_.filePath(QStringLiteral("none.emf")), swap, &out, &error));
    // The failed load of a missing file must leave the bitmap from the successful call in place.
    QCOMPARE(out.pixels.size(), expected);
}

void TestImageFiles::jpegStream()
{
    const QByteArray jpeg = Encoded(Sample(12, 6), "jpeg", 90);
    QImage target;
    // Success returns the number of bytes taken, here the whole array, and failure returns 0 with
    // the target unchanged. The count thus doubles as the success flag.
    QCOMPARE(LoadJpegStreamAsBitmap(&target, jpeg), jpeg.size());
    QCOMPARE(target.size(), QSize(12, 6));
    QImage untouched = Sample(2, 2);
    QCOMPARE(LoadJpegStreamAsBitmap(&untouched, jpeg.left(20)), 0);
    QCOMPARE(untouched, Sample(2, 2));
}

// Runs on QCoreApplication, so no display is needed. The .moc include has to follow because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImageFiles)
#include "test_imagefiles.moc"
