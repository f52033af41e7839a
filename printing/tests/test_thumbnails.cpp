/*
 * Checks how a layout is scaled into a small picture, what the drawn picture looks like, and what
 * happens with a layout that cannot be read. The tests write small layouts to a temporary folder
 * and draw them on a white image, so whatever is not white counts as drawn. Messages are caught by
 * a scripted prompter, which init empties before each row, so the counts of questions hold for
 * that row alone.
 */
#include "printtesttools.h"

#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/printvalues.h"
#include "printing/thumbnails.h"

#include "foundation/codec.h"
#include "foundation/prompt.h"

#include <QTest>
#include "foundation/tests/shots.h"

class TestThumbnails : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    std::unique_ptr<Prompt::Scope> scope;

    // Stores the text in code page 1252, one byte for a letter such as ä, and returns the full
    // path. The same name used again overwrites the file.
    QString write(const QString& name, const QString& text)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(Cp1252::encode(text));
        return dir.filePath(name);
    }

private slots:
    void initTestCase() { scope = std::make_unique<Prompt::Scope>(&prompter); }
    void init()
    {
        prompter.clear();
    }

    void fit_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        // The long side sets the zoom and has no margin; the short side is centred. Turning the
        // card swaps the margins and leaves the zoom alone.
        QTest::newRow("landscape card") << 85.6 << 54.0 << 58.0 << 0.0 << 9.21;
        QTest::newRow("portrait card") << 54.0 << 85.6 << 58.0 << 9.21 << 0.0;
    }

    void fit()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        const ThumbnailFit fit = FitThumbnail(width, height, QSize(200, 200));
        QFETCH(double, zoom);
        QFETCH(double, left);
        QFETCH(double, top);
        QCOMPARE(fit.zoom, zoom);
        // Margins are compared as whole hundredths of a millimetre, 9.21 as 921, since the
        // computed value has more decimals.
        QCOMPARE(qRound(fit.leftMm * 100), qRound(left * 100));
        QCOMPARE(qRound(fit.topMm * 100), qRound(top * 100));
    }

    void fieldNamesNotValues()
    {
        const QString layout = write(QStringLiteral("kort.vma"),
            QStringLiteral("typcsz\twid85,6\thei54\ttblProv\r\n"
                           "typshp\tlft0\ttop0\twid85,6\thei12\tbcl16711680\tpcl-1\tknd0\r\n"
                           "typdtx\tlft5\ttop20\twid70\thei10\tfnmDejaVu Sans\tfsz6\tfst1\tcol0\tdatNamn[DB]\r\n"
                           "typftx\tlft5\ttop35\twid70\thei8\tfnmDejaVu Sans\tfsz4\tfst0\tcol255\tprn0\tdatBara skärm\r\n"));
        write(QStringLiteral("Prov.dat"), QStringLiteral("Namn\tProv Provsson\r\n"));
        QImage thumbnail(200, 200, QImage::Format_RGB888);
        thumbnail.fill(Qt::white);
        const QStringList problems = DrawLayoutThumbnail(layout, thumbnail);
        SaveShot(thumbnail, QStringLiteral("thumbnail-card.png"));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        QVERIFY(prompter.asked().isEmpty());
        // Centred down, the band at the top of the card, the frame around it.
        const QRect ink = PrintTest::inkBounds(thumbnail);
        // The card takes 124 of the 200 rows, from 37 to 160, which leaves 37 white rows above and
        // 39 below.
        QCOMPARE(ink, QRect(0, 37, 199, 124));
        // The band's bcl of 16711680 is 0xFF0000. Red is in the low byte, so this is pure blue.
        // Row 42 lies just inside the band, row 5 above the card.
        QCOMPARE(thumbnail.pixelColor(100, 42), QColor(Qt::blue));
        QVERIFY(thumbnail.pixelColor(100, 5) == QColor(Qt::white));
    }

    void faultyFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << "fel på lay";
        QTest::newRow("no header") << "typftx\tdatA\r\n" << "fel på csz typftx\tdatA";
    }

    void faultyFiles()
    {
        QFETCH(QString, text);
        const QString layout = write(QStringLiteral("fel.vma"), text);
        QImage thumbnail(50, 50, QImage::Format_RGB888);
        thumbnail.fill(Qt::white);
        QFETCH(QString, message);
        // The same message must come back in the list and be shown once through the prompter,
        // while the image stays untouched.
        QCOMPARE(DrawLayoutThumbnail(layout, thumbnail), QStringList { message });
        QCOMPARE(prompter.asked().size(), 1);
        QCOMPARE(prompter.asked().first().text, message);
        QVERIFY(!PrintTest::inkBounds(thumbnail).isValid());
        // This file is never written, so the call tests the failure to open, which comes as a
        // further question after the first.
        DrawLayoutThumbnail(dir.filePath(QStringLiteral("saknas.vmb")), thumbnail);
        QCOMPARE(prompter.asked().last().text, QStringLiteral("Failed to open ") + dir.filePath(QStringLiteral("saknas.vmb")));
    }
};

QTEST_MAIN(TestThumbnails)
#include "test_thumbnails.moc"
