/*
 * Follows magnetic track text from encoder settings to the pixels of a printed PDF. The data rows
 * check preset lookup and colour parsing by value. The drawing tests fill the shared card, let
 * printCard write a small layout and print it, then read the PDF back as text or as an image. The
 * last test draws nothing: it turns button settings into encoder inputs and asks whether tracks
 * are still waiting to be drawn. The app and engine folders must be set before the first print,
 * and the card is emptied after each test.
 */
#include "printtesttools.h"

#include "printing/cardjob.h"
#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/magtracks.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QTest>

class TestMagTracks : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Declared after the prompter it points to, so it is destroyed first and the prompter outlives
    // it.
    std::unique_ptr<Prompt::Scope> scope;

    // The card's values and the encoder it goes to.
    CardPrintJob card;

    // Prints through the shared card, so a test sets the record and encoder before calling. A
    // failed print gives an empty path, which the caller can check; the error text is dropped. The
    // layout file is overwritten on each call, but the PDF name is the caller's.
    QString printCard(const QString& header, const QString& pdfName)
    {
        const QString file = dir.filePath(QStringLiteral("mag.vma"));
        QFile out(file);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(Cp1252::encode(header + QStringLiteral("\r\ntypshp\tlft0\ttop20\twid10\thei10\tbcl0\tpcl0\tknd0\r\n")));
        out.close();
        // Starting from an empty record leaves Filename as the only PDF setting, whatever an
        // earlier print had stored.
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), dir.filePath(pdfName), QString());
        QString error;
        if (!PrintCardJob(card, file, OutputPdf, 0, 100, 0, 0, false, &error))
            return QString();
        return dir.filePath(pdfName);
    }

private slots:
    void initTestCase()
    {
        scope = std::make_unique<Prompt::Scope>(&prompter);
        // QTemporaryDir::path() has no slash at its end, so one is added to make it a folder
        // prefix.
        SetAppFolder(dir.path() + QLatin1Char('/'));
        SetEngineFolder(dir.path() + QLatin1Char('/'));
    }

    // Qt Test runs this after every test function and data row, so track settings cannot carry
    // over to the next.
    void cleanup() { card = CardPrintJob(); }

    void presets_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The encoder's name is matched without regard to case: "fargo" here and "Fargo" in the
        // next row both find the preset.
        QTest::newRow("Fargo start") << "fargo" << "Start2" << "~2;";
        QTest::newRow("Fargo common stop") << "Fargo" << "Stop3" << "?";
        // The blank at the end is part of the start sequence, so the value must not be trimmed.
        QTest::newRow("Zebra has a blank") << "Zebra" << "Start1" << "~C0&B 1 ";
        QTest::newRow("Zebra has no stop") << "Zebra" << "Stop1" << "";
        QTest::newRow("MagiCard sends last") << "MagiCard" << "SendOrder" << "Last";
        QTest::newRow("unknown") << "Egen" << "Start1" << "";
    }

    void presets()
    {
        QFETCH(QString, choice);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(MagEncoderPresetValue(choice, key), value);
    }

    void hexColours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        // Text is red, green, blue, but the number has red in its lowest byte: FF0000 becomes 0xFF
        // and 0000FF becomes 0xFF0000. The dollar sign is optional, and text of the wrong length
        // gives -1.
        QTest::newRow("red") << "$FF0000" << 0xFF;
        QTest::newRow("blue") << "0000FF" << 0xFF0000;
        QTest::newRow("four characters") << "FF00" << -1;
    }

    void hexColours()
    {
        QFETCH(QString, text);
        QFETCH(int, value);
        QCOMPARE(HexColorValue(text), value);
    }

    void tracksOnTheCardAndNowhereElse()
    {
        QFile log(dir.filePath(QStringLiteral("log.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        card.record.values = { QStringLiteral("Kort\t1234") };
        // Three start sequences, then the stop shared by the tracks. Track 1 with the text A
        // becomes "~1%A?", and track 3 takes 1234 from the Kort field and becomes "~3;1234?". The
        // header has no mt2, so "~2;" must not appear at all.
        card.magEncoder.startStopList = QStringLiteral("~1%\t~2;\t~3;\t?\t");
        card.magEncoder.record = QStringLiteral("FontColor=000000\t");
        const QString pdf = printCard(QStringLiteral("typcsz\twid85,6\thei54\tmt1!!special:ft\"A\"!\tmt3!!special:kd\"Kort\"!"),
            QStringLiteral("mag.pdf"));
        QVERIFY(!pdf.isEmpty());
        const QString text = PrintTest::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("~1%A?")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("~3;1234?")));
        QVERIFY(!text.contains(QStringLiteral("~2;")));
        // Lines at 0 and 8 mm below the card's top: nothing at 4 mm.
        const QImage page = PrintTest::rasterize(pdf, 254);
        // The raster has 10 pixels to the millimetre, so the three strips cover 0 to 3 mm, 5.2 to
        // 7.8 mm and 8 to 11 mm.
        QVERIFY(PrintTest::inkBounds(page.copy(0, 0, 400, 30)).isValid());
        QVERIFY(!PrintTest::inkBounds(page.copy(0, 52, 400, 26)).isValid());
        QVERIFY(PrintTest::inkBounds(page.copy(0, 80, 400, 30)).isValid());
        QCOMPARE(QFileInfo(log.fileName()).size(), 0);
    }

    void redWhenAsked()
    {
        QFile marker(dir.filePath(QStringLiteral("MagPrintRed.txt")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
        marker.close();
        card.magEncoder.startStopList = QStringLiteral("\t\t\t\t");
        // 0000FF is blue, so red ink can only come from the marker file overriding the colour of
        // the record.
        card.magEncoder.record = QStringLiteral("FontColor=0000FF\tFontSize=40\t");
        const QString pdf = printCard(QStringLiteral("typcsz\twid85,6\thei54\tmt1!!special:ft\"MMMM\"!"), QStringLiteral("red.pdf"));
        const QImage page = PrintTest::rasterize(pdf, 150);
        const QRect ink = PrintTest::inkBounds(page.copy(0, 0, 500, 40));
        QVERIFY(ink.isValid());
        // One clearly red pixel is enough, while a single blue one fails the test. The limits
        // leave room for the paler pixels at the edges of the letters.
        bool red = false;
        bool blue = false;
        for (int y = ink.top(); y <= ink.bottom(); ++y) {
            for (int x = ink.left(); x <= ink.right(); ++x) {
                const QColor c = page.pixelColor(x, y);
                red = red || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
                blue = blue || (c.blue() > 200 && c.red() < 80);
            }
        }
        QVERIFY(red);
        QVERIFY(!blue);
        // The folder is shared by all tests, so a marker left behind would colour tracks printed
        // later.
        QFile::remove(marker.fileName());
    }

    void buttonSettingsBecomeInputs()
    {
        const MagEncoderInputs none = MagEncoderInputsOf(QStringLiteral("Type=Fargo\tActive=0\t"));
        QVERIFY(none.startStopList.isEmpty());
        const MagEncoderInputs preset = MagEncoderInputsOf(QStringLiteral("Type=MagiCard\tActive=1\t"));
        QCOMPARE(preset.startStopList, QStringLiteral("~1,BPI210,MPC7,COEH,%\t~2,BPI75,MPC5,COEH,;\t~3,BPI210,MPC5,COEH,;\t?\t"));
        QCOMPARE(GetRecordValue(QStringLiteral("SendOrder"), preset.record), QStringLiteral("Last"));
        // Missing fields still keep their places: three starts and a stop, of which only Start1
        // and Stop1 are filled, give ";", two empty fields and "?".
        const MagEncoderInputs own = MagEncoderInputsOf(QStringLiteral("Type=Custom\tActive=1\tStart1=;\tStop1=?\t"));
        QCOMPARE(own.startStopList, QStringLiteral(";\t\t\t?\t"));
        PrintJob job;
        job.magEncoder = own;
        // A start and stop list makes the tracks pending. Either the second argument or
        // tracksDrawn is enough to end that, which keeps them from being drawn twice.
        QVERIFY(MagTracksPending(job, false));
        QVERIFY(!MagTracksPending(job, true));
        job.tracksDrawn = true;
        QVERIFY(!MagTracksPending(job, false));
    }
};

QTEST_MAIN(TestMagTracks)
#include "test_magtracks.moc"
