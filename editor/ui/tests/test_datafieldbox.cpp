/*
 * Checks how high a data field box becomes and how it is painted, each time from a record parsed
 * out of a tab-separated layout line. The height test passes fixed metrics, so its numbers do not
 * depend on the installed fonts. The painting test measures the box's own font, derives the height
 * from that and compares single pixels of the painted image.
 */
#include <QImage>
#include <QPainter>
#include <QTest>

#include "editor/ui/datafieldbox.h"
#include "layout/layoutobjects.h"

class TestDataFieldBox : public QObject {
    Q_OBJECT

private slots:
    void height_data();
    void height();
    void paintsSunkenField_data();
    void paintsSunkenField();
};

void TestDataFieldBox::height_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("expected");
    // An input line 21 high, a caption 13 high.
    QTest::newRow("one line") << "typdfl\tlft0\ttop0\twid40\thei30\tdatNamn[DB]" << 21;
    QTest::newRow("caption line") << "typdfl\tlft0\ttop0\twid40\thei30\tlon1\tdatNamn[DB]" << 36;
    // With mul1 the height passed in, 120, is the result instead of a sum of the metrics.
    QTest::newRow("free height") << "typdfl\tlft0\ttop0\twid40\thei30\tlon1\tmul1\tdatNamn[DB]" << 120;
}

void TestDataFieldBox::height()
{
    QFETCH(QString, line);
    QFETCH(int, expected);
    const LayoutObject object = LayoutObject::read(line);
    QVERIFY(object.as<DataFieldBox>());
    QCOMPARE(DataFieldBoxHeight(*object.as<DataFieldBox>(), 120, DataFieldBoxMetrics { 21, 13 }), expected);
}

void TestDataFieldBox::paintsSunkenField_data()
{
    QTest::addColumn<bool>("caption");
    QTest::newRow("plain") << false;
    QTest::newRow("with caption") << true;
}

void TestDataFieldBox::paintsSunkenField()
{
    QFETCH(bool, caption);
    // 65535 is 0x00FFFF with red in the lowest byte: red 255, green 255, blue 0, the yellow
    // expected inside the field.
    const LayoutObject object = LayoutObject::read(
        QStringLiteral("typdfl\tlft0\ttop0\twid40\thei30\tbcl65535\t%1datNamn[DB]").arg(caption ? "lon1\t" : ""));
    const DataFieldBox& box = *object.as<DataFieldBox>();
    const QFont font = DataFieldBoxFont(box);
    const DataFieldBoxMetrics metrics = MeasureDataFieldBox(font);
    QVERIFY(metrics.editHeight > 0 && metrics.captionHeight > 0);
    const QSize size(160, DataFieldBoxHeight(box, 0, metrics));
    QImage image(size, QImage::Format_RGB32);
    // Red is none of the colours expected below, so a pixel left unpainted fails its check.
    image.fill(Qt::red);
    {
        QPainter painter(&image);
        PaintDataFieldBox(painter, box, size, metrics, font, QColor(Qt::blue));
    }
    // The sunken frame begins under the caption and its gap of 2, or at the top edge without one.
    const int y1 = caption ? metrics.captionHeight + 2 : 0;
    const int w = size.width(), h = size.height();
    QCOMPARE(image.pixelColor(5, y1), QColor(127, 127, 127));
    QCOMPARE(image.pixelColor(0, y1 + 5), QColor(127, 127, 127));
    QCOMPARE(image.pixelColor(5, y1 + 1), QColor(Qt::black));
    QCOMPARE(image.pixelColor(1, y1 + 5), QColor(Qt::black));
    QCOMPARE(image.pixelColor(w / 2, h - 1), QColor(223, 223, 223));
    QCOMPARE(image.pixelColor(w - 1, y1 + 5), QColor(223, 223, 223));
    QCOMPARE(image.pixelColor(w - 1, h - 1), QColor(Qt::white));
    // The field's own colour inside, the card's behind the caption.
    QCOMPARE(image.pixelColor(w - 5, h - 5), QColor(Qt::yellow));
    if (caption)
        QCOMPARE(image.pixelColor(w - 5, 3), QColor(Qt::blue));
}

QTEST_MAIN(TestDataFieldBox)
#include "test_datafieldbox.moc"
