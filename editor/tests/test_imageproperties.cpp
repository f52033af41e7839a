// The image page's and the image dialogs' writes into a picture's record,
// row by row.
#include "editor/imageproperties.h"

#include <QTest>

namespace {

// Fields are separated by tabs, each a three-letter key followed directly by its value. There is
// no tab at the end, while a changed record's text ends with one; that is why expected texts below
// add "\t".
const QString kPhoto = QStringLiteral("typpho\tlft1,00\ttop1,00\twid20,00\thei25,00\tknd34");
const QString kLogo = QStringLiteral("typfim\tlft1,00\ttop1,00\twid20,00\thei10,00\trat1\tflnC:\\Bilder\\logo.jpg\tdatlogo.jpg");

} // namespace

// Most slots follow one pattern: parse a record, let a setter write into it, then compare the raw
// fields and what the page reads back from them. The setters change the record they are given and
// the fill functions only read it, so each slot parses its own copy and no state passes between
// slots.
class TestImageProperties : public QObject {
    Q_OBJECT

private slots:
    // The page's sequence of the edge cases: every step's record.
    void transparencySteps()
    {
        LayoutLine record = LayoutLine::parse(kPhoto);
        // The item number is not what is stored: item 2 is written as 7 and item 4, further down,
        // as 3. FillTransparency has to map the stored value back to the item.
        QVERIFY(SetTransparencyItem(&record, 2)); // "#7:Uppe till vänster"
        QCOMPARE(record.value(QStringLiteral("trp")), QStringLiteral("7"));
        ImagePageState state;
        FillTransparency(record, &state);
        QCOMPARE(state.transparencyItem, 2);
        QVERIFY(state.magicEnabled);
        QVERIFY(!state.magicDown);
        // A feather of 0 is still written as tpf0. The presence of the field is what marks edge
        // finding as on, so 0 must not be treated as a reason to leave it out.
        QVERIFY(SetMagicEdge(&record, true, 0));
        QCOMPARE(record.value(QStringLiteral("tpf")), QStringLiteral("0"));
        QVERIFY(SetMagicEdge(&record, true, 3));
        QCOMPARE(record.value(QStringLiteral("tpf")), QStringLiteral("3"));
        FillTransparency(record, &state);
        QVERIFY(state.magicDown);
        QCOMPARE(state.feather, 3);
        QVERIFY(SetTolerance(&record, 48));
        FillTransparency(record, &state);
        QCOMPARE(state.tolerance, 48);
        QVERIFY(state.toleranceEnabled);
        // Switching edge finding off removes tpf whatever feather is passed along; the 3 given
        // here is not stored.
        QVERIFY(SetMagicEdge(&record, false, 3));
        QVERIFY(!record.has(QStringLiteral("tpf")));
        QVERIFY(SetTransparencyItem(&record, 0));
        // Item 0 removes trp but leaves the tolerance behind, so tpt48 is the one field left over
        // from the steps above.
        QCOMPARE(record.text(), kPhoto + QStringLiteral("\ttpt48\t"));
        QVERIFY(!SetTransparencyItem(&record, 0)); // nothing changed, nothing redrawn
    }

    void transparencyItems_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("trp");
        QTest::addColumn<int>("shown");
        QTest::newRow("lower left") << 1 << "" << "1" << 1;
        QTest::newRow("lower right") << 4 << "" << "3" << 4;
        QTest::newRow("black") << kTransparencyFirstColour << "" << "000000" << kTransparencyFirstColour;
        QTest::newRow("red") << kTransparencyFirstColour + 9 << "" << "FF0000" << kTransparencyFirstColour + 9;
        // A chosen colour is stored in upper case. As it is not one of the listed colours, the
        // page shows the choose item again.
        QTest::newRow("own colour") << kTransparencyChoose << "12ab34" << "12AB34" << kTransparencyChoose;
        // An empty colour stands for a cancelled choice and falls back to white. White is in the
        // list, so the page then shows the item at index 15 of the colours and not the choose
        // item.
        QTest::newRow("choose cancelled") << kTransparencyChoose << "" << "FFFFFF" << kTransparencyFirstColour + 15;
    }
    void transparencyItems()
    {
        QFETCH(int, item);
        QFETCH(QString, chosen);
        LayoutLine record = LayoutLine::parse(kPhoto);
        SetTransparencyItem(&record, item, chosen);
        // QTEST compares with the named column of the current row, which saves fetching it first.
        QTEST(record.value(QStringLiteral("trp")), "trp");
        ImagePageState state;
        FillTransparency(record, &state);
        QTEST(state.transparencyItem, "shown");
    }

    void effects()
    {
        LayoutLine record = LayoutLine::parse(kPhoto);
        QVERIFY(SetEffect(&record, kEffectGray));
        // The effect fields have longer keys with an equals sign, unlike the three-letter ones,
        // but sit between the same tabs.
        QCOMPARE(record.text(), kPhoto + QStringLiteral("\tImFx=Grayscale\t"));
        ImagePageState state;
        FillTransparency(record, &state);
        QCOMPARE(state.effect, kEffectGray);
        QVERIFY(SetEffect(&record, kEffectNone));
        // Taking the effect away leaves the original fields and the closing tab, with no empty
        // field in between.
        QCOMPARE(record.text(), kPhoto + QStringLiteral("\t"));
        QString error;
        LineEffectSettings lines;
        lines.spacing = QStringLiteral("1,25");
        lines.threshold = 100;
        lines.colour = QStringLiteral("0000FF");
        QVERIFY(SetLineEffect(&record, lines, &error));
        // The line effect writes its three settings beside ImFx itself, and LineEffectOf below
        // reads the same three back.
        QCOMPARE(record.text(),
            kPhoto + QStringLiteral("\tImFx=Line\tImFxLineSpace=1,25\tImFxLineThreshold=100\tImFxLineColor=0000FF\t"));
        FillTransparency(record, &state);
        QCOMPARE(state.effect, kEffectLines);
        const LineEffectSettings back = LineEffectOf(record);
        QCOMPARE(back.spacing, QStringLiteral("1,25"));
        QCOMPARE(back.threshold, 100);
        QCOMPARE(back.colour, QStringLiteral("0000FF"));
        // A record without the settings yields defaults, so a reader need not check first whether
        // the line effect is set.
        const LineEffectSettings defaults = LineEffectOf(LayoutLine::parse(kPhoto));
        QCOMPARE(defaults.spacing, QStringLiteral("1,00"));
        QCOMPARE(defaults.threshold, 127);
    }

    void lineSpacingOfZeroIsRefused_data()
    {
        QTest::addColumn<QString>("spacing");
        QTest::newRow("zero") << "0";
        QTest::newRow("zero with decimals") << "0,00";
        QTest::newRow("negative") << "-1";
        QTest::newRow("no number") << "tät";
    }
    void lineSpacingOfZeroIsRefused()
    {
        QFETCH(QString, spacing);
        LayoutLine record = LayoutLine::parse(kPhoto);
        LineEffectSettings lines;
        lines.spacing = spacing;
        QString error;
        QVERIFY(!SetLineEffect(&record, lines, &error));
        QVERIFY(!error.isEmpty());
        // The text must equal kPhoto without a closing tab: a refused spacing leaves the record
        // wholly unwritten, not written and then restored.
        QCOMPARE(record.text(), kPhoto);
    }

    void lineSpacingArrows()
    {
        QCOMPARE(StepLineSpacing(QStringLiteral("1,00"), true), QStringLiteral("1,25"));
        // The arrows move in steps of 0,25 and can reach 0,00, a value SetLineEffect then refuses.
        QCOMPARE(StepLineSpacing(QStringLiteral("0,25"), false), QStringLiteral("0,00"));
        QCOMPARE(StepLineSpacing(QStringLiteral("0,00"), false), QStringLiteral("0,00"));
        // A step that would pass below zero is dropped, not cut to zero: 0,10 - 0,25 is negative,
        // so 0,10 stays.
        QCOMPARE(StepLineSpacing(QStringLiteral("0,10"), false), QStringLiteral("0,10"));
    }

    void pageFilling()
    {
        const ImagePageState logo = ImagePageStateOf({ LayoutLine::parse(kLogo) }, QString());
        QVERIFY(!logo.photo);
        QVERIFY(logo.effectsEnabled);
        QCOMPARE(logo.file, QStringLiteral("C:\\Bilder\\logo.jpg"));
        QVERIFY(logo.keepRatio);
        // Only fln is changed and dat still says logo.jpg, so the answer has to come from fln.
        // Even .jpeg does not count as .jpg here.
        for (const char* file : { "logo.png", "logo.jpeg", "logo.wmf" }) {
            LayoutLine other = LayoutLine::parse(kLogo);
            other.set(QStringLiteral("fln"), QString::fromLatin1(file));
            QVERIFY2(!ImagePageStateOf({ other }, QString()).effectsEnabled, file);
        }
        LayoutLine data = LayoutLine::parse(kPhoto);
        data.set(QStringLiteral("knd"), QStringLiteral("DB"));
        data.set(QStringLiteral("pos"), QStringLiteral("LowerLeft"));
        const ImagePageState photo = ImagePageStateOf({ data }, QStringLiteral("{id}"));
        QVERIFY(photo.photo);
        QVERIFY(photo.dataEnabled);
        QVERIFY(!photo.ratioEnabled);
        QCOMPARE(photo.kindIcon, 2);
        QCOMPARE(photo.placement, 27);
        // Two selected records switch dataEnabled off, though the same record alone had it on;
        // this call also passes an empty second argument.
        const ImagePageState two = ImagePageStateOf({ data, data }, QString());
        QVERIFY(!two.dataEnabled);
        QVERIFY(!two.effectsEnabled);
        QCOMPARE(PlacementOfPicture(28), QStringLiteral("LowerRight"));
        SetPlacement(&data, QStringLiteral("Center"));
        // Switching the ratio off writes rat0 instead of removing the field, since for a picture a
        // missing rat means that the proportions are kept.
        SetKeepRatio(&data, false);
        QCOMPARE(data.value(QStringLiteral("pos")), QStringLiteral("Center"));
        QCOMPARE(data.value(QStringLiteral("rat")), QStringLiteral("0"));
    }

    void advancedTransparency_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("feather"); // -1 no edge finding
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<QString>("tpx");
        QTest::newRow("automatic removes tpx") << 0 << "" << -1 << 30 << "";
        // The fields depend on the method: 1 writes FixedColor and 2 writes RelativePosition, even
        // when that is empty. MagicFeather comes only with edge finding, while Tolerance is
        // written in both, also when it is 0.
        QTest::newRow("fixed colour") << 1 << "" << -1 << 12 << "Method=1;FixedColor=FF8000;Tolerance=12;";
        QTest::newRow("relative with edge") << 2 << "LC" << 4 << 0 << "Method=2;RelativePosition=LC;MagicFeather=4;Tolerance=0;";
        QTest::newRow("relative, no button") << 2 << "" << -1 << 5 << "Method=2;RelativePosition=;Tolerance=5;";
    }
    void advancedTransparency()
    {
        QFETCH(int, method);
        QFETCH(QString, position);
        QFETCH(int, feather);
        QFETCH(int, tolerance);
        QFETCH(QString, tpx);
        AdvancedTransparency s;
        s.method = method;
        s.fixedColour = QStringLiteral("FF8000");
        s.position = position;
        // The feather is optional, and leaving it unset means no edge finding. A value of 0 would
        // be a set feather, hence the test for >= 0.
        if (feather >= 0)
            s.feather = feather;
        s.tolerance = tolerance;
        // Starts from a record that already has tpx, so the rows also show that the old text is
        // replaced, or removed for method 0.
        LayoutLine record = LayoutLine::parse(kPhoto + QStringLiteral("\ttpxMethod=1;Tolerance=3;"));
        SetAdvancedTransparency(&record, s);
        QCOMPARE(record.value(QStringLiteral("tpx")), tpx);
        // A missing field and an empty one may read alike, so presence is checked apart from the
        // value.
        QCOMPARE(record.has(QStringLiteral("tpx")), !tpx.isEmpty());
        if (method != 0) {
            const AdvancedTransparency back = AdvancedTransparencyOf(record);
            QCOMPARE(back.method, method);
            QCOMPARE(back.tolerance, tolerance);
            QCOMPARE(back.feather.has_value(), feather >= 0);
        }
    }

    void relativeSeedsAndPreview()
    {
        // The far corner is the last pixel inside the picture, (10 - 1, 6 - 1), and a centred side
        // takes half the size, 10 / 2 = 5. No position gives the upper left corner.
        QCOMPARE(RelativeSeed(QStringLiteral("LR"), QSize(10, 6)), QPoint(9, 5));
        QCOMPARE(RelativeSeed(QStringLiteral("UC"), QSize(10, 6)), QPoint(5, 0));
        QCOMPARE(RelativeSeed(QString(), QSize(10, 6)), QPoint(0, 0));
        QImage picture(8, 8, QImage::Format_RGB888);
        picture.fill(Qt::white);
        picture.setPixelColor(4, 4, Qt::black);
        AdvancedTransparency s;
        s.method = 2;
        s.position = QStringLiteral("UL");
        const QImage shown = AdvancedTransparencyPreview(picture, s, qRgb(0, 0, 255));
        // The seed is the white corner, so white turns into the marking colour, while the black
        // pixel differs from the seed and stays.
        QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(4, 4), QColor(Qt::black));
        s.method = 0;
        QCOMPARE(AdvancedTransparencyPreview(picture, s, qRgb(0, 0, 255)), picture);
    }

    void dataPictureLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("extension");
        QTest::newRow("folder, field, jpg") << "C:\\Bilder\\{id_person}.jpg" << "C:\\Bilder\\" << "{id_person}" << 2;
        QTest::newRow("no folder") << "{id_person}.bmp" << "" << "{id_person}" << 1;
        // The extension index knows 1 for .bmp and 2 for .jpg. With 0 any other extension has to
        // stay in the file name, or joining the parts would lose it.
        QTest::newRow("png stays in the name") << "\\Foto\\{id}.png" << "\\Foto\\" << "{id}.png" << 0;
        QTest::newRow("automatic extension") << "/bilder/{id}" << "/bilder/" << "{id}" << 0;
        // With nothing after the last separator, the whole text goes into the file part and the
        // folder stays empty.
        QTest::newRow("folder only") << "C:\\Bilder\\" << "" << "C:\\Bilder\\" << 0;
    }
    void dataPictureLocation()
    {
        QFETCH(QString, location);
        const DataPictureLocation split = SplitDataPictureLocation(location);
        QTEST(split.folder, "folder");
        QTEST(split.file, "file");
        QTEST(split.extension, "extension");
        QCOMPARE(JoinDataPictureLocation(split), location);
    }
};

QTEST_GUILESS_MAIN(TestImageProperties)
#include "test_imageproperties.moc"
