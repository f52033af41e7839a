/*
 * Tests what the designer puts on the clipboard and what it makes of content pasted from it:
 * offered formats, copied objects with their pictures, text lines, scaled pictures and file names.
 * Most tests call the functions directly on their own data. The last one uses the real clipboard
 * and a second process, so it needs a shared display and a running event loop. Positions are
 * worked out in pixels and written in millimetres, at 4 pixels each.
 */
#include "editor/designerclipboard.h"

#include "layout/layoutclipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray pngBytes(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An object is one line of tab-separated fields, each a three-letter key directly followed by its
// value, with a decimal comma in the measures. In the picture line, dat holds the file name that
// the copy looks up.
const QString kText = QStringLiteral("typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tdatHej");
const QString kLogo = QStringLiteral("typfim\tlft2,00\ttop8,00\twid10,00\thei10,00\trat1\tang0\tdatlogo.png");

} // namespace

class TestDesignerClipboard : public QObject {
    Q_OBJECT

private slots:
    void offers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("emf");
        QTest::addColumn<bool>("objects");
        // The answer holds three flags, for text, metafile and picture in that order, with a tab
        // after each, the last one included.
        QTest::addColumn<QString>("formats");
        QTest::newRow("nothing") << "" << false << false << false << "0\t0\t0\t";
        QTest::newRow("plain text") << "Hej" << false << false << false << "1\t0\t0\t";
        QTest::newRow("our objects") << "LayoutEdit CopyObject\t1\t" << false << false << true << "1\t0\t0\t";
        QTest::newRow("text and picture") << "Hej" << true << false << false << "1\t0\t1\t";
        QTest::newRow("metafile") << "" << false << true << false << "0\t1\t0\t";
    }
    void offers()
    {
        QFETCH(QString, text);
        QFETCH(bool, image);
        QFETCH(bool, emf);
        QMimeData data;
        // Empty text is not set at all, so the format is missing rather than present and blank.
        if (!text.isEmpty())
            data.setText(text);
        if (image)
            data.setImageData(QImage(4, 4, QImage::Format_RGB32));
        if (emf)
            data.setData(QStringLiteral("image/x-emf"), QByteArray("\x01\x00\x00\x00", 4));
        const ClipboardOffer offer = ClipboardOfferOf(&data);
        QTEST(offer.layoutObjects, "objects");
        QTEST(PasteFormatsAnswer(offer.formats), "formats");
        // Any one of the three formats is enough to enable pasting; layout objects need no term of
        // their own because they arrive as text.
        QCOMPARE(PasteEnabled(offer), !text.isEmpty() || image || emf);
    }

    void copyCarriesObjectsAndTheirPicture()
    {
        const QByteArray logo = pngBytes(QSize(6, 3), Qt::red);
        QString error;
        // The copy asks this function for the bytes of a picture by its name. An empty array is
        // the answer for a name it does not have.
        const std::unique_ptr<QMimeData> data = CopyMimeData(QStringLiteral("77"), { kText, kLogo },
            [&logo](const QString& dat) { return dat == QLatin1String("logo.png") ? logo : QByteArray(); }, &error);
        QVERIFY2(data, qPrintable(error));
        QVERIFY(data->hasImage());
        QCOMPARE(qvariant_cast<QImage>(data->imageData()).size(), QSize(6, 3));
        LayoutClipboardContent content;
        QCOMPARE(ReadLayoutClipboardText(data->text(), &content, &error), ClipboardRead::Ok);
        QCOMPARE(content.source, QStringLiteral("77"));
        QCOMPARE(content.lines, QStringList({ kText, kLogo }));
        // value(0) gives an empty pair when no picture was read, so the comparison fails instead
        // of the test crashing.
        QCOMPARE(content.pictures.value(0).second, logo);
    }

    void threeLinesPasteCentredAsABlock()
    {
        const LayoutFont font { QStringLiteral("Arial"), 11, 1, 255 };
        // Every line measures 10 pixels a character and 14 high.
        const LineMeasure measure = [](const QString& line) { return QSize(int(line.size()) * 10, 14); };
        // The line break at the end of the text must not give a fourth, empty object.
        const QStringList lines = PastedTextLines(QStringLiteral("Ett\r\nTvåan\r\nTre!\r\n"), font, QSize(342, 216), 100, measure);
        QCOMPARE(lines.size(), 3);
        // left (342 - 30) div 2 = 156 px = 39 mm; top0 (216 - 3 x 15) div 2 = 85 px.
        QCOMPARE(lines[0], QStringLiteral("typftx\tlft39,00\ttop21,25\twid7,50\thei3,75\tfnmArial\tfsz3,75\tfsp11\tfst1\tcol255\tdatEtt"));
        // The later lines keep the left edge of the first, though they are 50 and 40 pixels wide.
        // Each top is 15 pixels, or 3,75 mm, below the one before: 85, 100 and 115 pixels.
        QCOMPARE(lines[1], QStringLiteral("typftx\tlft39,00\ttop25,00\twid12,50\thei3,75\tfnmArial\tfsz3,75\tfsp11\tfst1\tcol255\tdatTvåan"));
        QCOMPARE(lines[2], QStringLiteral("typftx\tlft39,00\ttop28,75\twid10,00\thei3,75\tfnmArial\tfsz3,75\tfsp11\tfst1\tcol255\tdatTre!"));
        for (const QString& line : lines)
            QVERIFY(LayoutObject::read(line).isValid());
    }

    void picturesHalveUntilTheyFit_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("line");
        // Three halvings, 1000 x 500, 500 x 250 and 250 x 125, bring it inside 342 x 216. Centring
        // gives left (342 - 250) div 2 = 46 px = 11,50 mm and top (216 - 125) div 2 = 45 px =
        // 11,25 mm.
        QTest::newRow("2000 x 1000 on a card") << QSize(2000, 1000) << QSize(250, 125)
                                              << "typfim\tlft11,50\ttop11,25\twid62,50\thei31,25\trat1\tang0\tdatClipImage_1.bmp";
        // A picture that already fits keeps its size; it is not enlarged to fill the card.
        QTest::newRow("fits at once") << QSize(100, 40) << QSize(100, 40)
                                      << "typfim\tlft30,25\ttop22,00\twid25,00\thei10,00\trat1\tang0\tdatClipImage_1.bmp";
        // Height alone decides here, and each halving drops the remainder: 25 x 450, 12 x 225, 6 x
        // 112. The second step is still 9 pixels too high.
        QTest::newRow("tall") << QSize(50, 900) << QSize(6, 112)
                              << "typfim\tlft42,00\ttop13,00\twid1,50\thei28,00\trat1\tang0\tdatClipImage_1.bmp";
    }
    void picturesHalveUntilTheyFit()
    {
        QFETCH(QSize, picture);
        QTEST(FitPastedPicture(picture, QSize(342, 216)), "shown");
        QTEST(PastedPictureLine(QStringLiteral("ClipImage_1.bmp"), picture, QSize(342, 216), 100), "line");
    }

    void clipImageNames()
    {
        QTemporaryDir dir;
        QCOMPARE(NextClipImageName(dir.path(), QStringLiteral(".bmp")), QStringLiteral("ClipImage_1.bmp"));
        // Opening for writing creates an empty file, and the temporary object closes it at the end
        // of the statement.
        QFile(dir.filePath(QStringLiteral("ClipImage_1.bmp"))).open(QIODevice::WriteOnly);
        QFile(dir.filePath(QStringLiteral("ClipImage_2.bmp"))).open(QIODevice::WriteOnly);
        QCOMPARE(NextClipImageName(dir.path(), QStringLiteral(".bmp")), QStringLiteral("ClipImage_3.bmp"));
        // Numbers are counted for each suffix, so the two .bmp files do not push the .emf name
        // past 1.
        QCOMPARE(NextClipImageName(dir.path(), QStringLiteral(".emf")), QStringLiteral("ClipImage_1.emf"));
    }

    // Two designers on one display: this process copies, the peer pastes,
    // then the peer copies and this process pastes.
    void betweenTwoDesigners()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a shared display (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        const QByteArray logo = pngBytes(QSize(6, 3), Qt::blue);
        QString error;
        std::unique_ptr<QMimeData> data = CopyMimeData(QStringLiteral("1"), { kText, kLogo },
            [&logo](const QString&) { return logo; }, &error);
        QVERIFY(data);
        // The clipboard takes ownership of the data, hence release().
        QGuiApplication::clipboard()->setMimeData(data.release());
        QProcess peer;
        // The spy is connected before the start so that an early exit of the peer is not missed.
        QSignalSpy finished(&peer, &QProcess::finished);
        peer.start(QStringLiteral(ZZ_DESIGNER_CLIPBOARD_PEER), { QStringLiteral("paste") });
        // This wait must run the event loop. Under X11 the peer fetches the data from this process
        // while it pastes, and a blocking wait would leave its request unanswered.
        QVERIFY(finished.wait(20000));
        // The peer reports over standard output, so the picture is compared by its hash instead of
        // its bytes.
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(logo, QCryptographicHash::Md5).toHex());
        QCOMPARE(QString::fromUtf8(peer.readAllStandardOutput()),
            QStringLiteral("line %1\nline %2\npicture logo.png %3\nimage 6x3\n").arg(kText, kLogo, md5));

        QProcess copier;
        QSignalSpy ready(&copier, &QProcess::readyReadStandardOutput);
        copier.start(QStringLiteral(ZZ_DESIGNER_CLIPBOARD_PEER), { QStringLiteral("copy") });
        QVERIFY(ready.wait(20000));
        LayoutClipboardContent content;
        // The new clipboard owner becomes known here through events, so the text is polled until
        // it reads as layout objects.
        QTRY_COMPARE_WITH_TIMEOUT(int(ReadLayoutClipboardText(QGuiApplication::clipboard()->text(), &content, &error)),
            int(ClipboardRead::Ok), 10000);
        // Source 2 and the 5 x 7 picture differ from the 1 and 6 x 3 copied above, which shows
        // that the content came from the peer and is not our own read back.
        QCOMPARE(content.source, QStringLiteral("2"));
        QCOMPARE(content.lines.size(), 2);
        QCOMPARE(content.pictures.size(), 1);
        QCOMPARE(QImage::fromData(content.pictures.first().second).size(), QSize(5, 7));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->mimeData()->hasImage(), 10000);
        // The copier has to live until the last clipboard read, because X11 data is served by its
        // owner. Closing its input is the signal to end, and a blocking wait will do now that
        // nothing more is fetched.
        copier.closeWriteChannel();
        QVERIFY(copier.waitForFinished(10000));
    }
};

QTEST_MAIN(TestDesignerClipboard)
#include "test_designerclipboard.moc"
