/*
 * Checks the editing rules for layout objects: turning, angle wrapping, descriptions, an object's
 * text and what a mouse press does. Objects are built from tab-separated records with
 * LayoutObject::read, handed to the function under test, and the result is compared with expected
 * values. The table-driven tests come in pairs: a _data slot fills the rows, and the slot of the
 * same name runs once per row. Small helpers hide the differences between texts, pictures and
 * shapes so that one turning table covers all three.
 */
#include <QTest>

#include "foundation/localesettings.h"
#include "layout/objectediting.h"

// addColumn and QFETCH carry values through QMetaType, so a struct used as a table column has to
// be declared to it.
Q_DECLARE_METATYPE(ObjectMouseInput)
Q_DECLARE_METATYPE(ObjectMouseDownAction)

namespace {

// The box runs from 20 to 60 mm across and 10 to 20 mm down, so its centre is at 40, 15. The
// picture and line helpers use the same box, which lets the whole turning table get by with two
// expected rectangles.
LayoutObject text40x10(int angle)
{
    return LayoutObject::read(QStringLiteral("typftx\tlft20,00\ttop10,00\twid40,00\thei10,00\tang%1\tfnmArial\tfsp12\tfst0\tdatA")
                                  .arg(angle));
}

LayoutObject picture(int angle)
{
    return LayoutObject::read(
        QStringLiteral("typfim\tlft20,00\ttop10,00\twid40,00\thei10,00\trat1\tang%1\tdatlogo.png").arg(angle));
}

LayoutObject line(const char* figure)
{
    return LayoutObject::read(QStringLiteral("typshp\tlft20,00\ttop10,00\twid40,00\thei10,00\tbcl-1\tpcl0\tknd%1\t")
                                  .arg(QLatin1String(figure)));
}

// The kinds are tried in turn, as<T>() giving null on a mismatch. The last result is used without
// a check, so only texts, pictures and shapes may be passed in.
LayoutRect rectOf(const LayoutObject& object)
{
    if (const TextObject* t = object.as<TextObject>())
        return t->rect;
    if (const PictureObject* p = object.as<PictureObject>())
        return p->rect;
    return object.as<ShapeObject>()->rect;
}

// For a shape the figure number takes the angle's place, so the same column can show a horizontal
// line, 2, becoming a vertical one, 3.
int angleOf(const LayoutObject& object)
{
    if (const TextObject* t = object.as<TextObject>())
        return t->angle;
    if (const PictureObject* p = object.as<PictureObject>())
        return p->angle;
    return int(object.as<ShapeObject>()->figure);
}

} // namespace

class TestObjectEditing : public QObject {
    Q_OBJECT

private slots:
    // Runs before the first data slot, so the decimal commas in records and expected descriptions
    // meet Swedish settings.
    void initTestCase() { LocaleSettings::setCurrent(LocaleSettings::swedish()); }

    // Quarter turns swap width and height about the centre; the rotate
    // buttons turn relatively, the angle menu sets absolute angles.
    void turning_data()
    {
        QTest::addColumn<LayoutObject>("object");
        // True sends the value to RotateSelectedObject as an absolute angle; false sends it to
        // SetObjectAngle, for which the rows wrap it in RelativeTurn.
        QTest::addColumn<bool>("menu");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("angle"); // a shape's figure
        QTest::addColumn<QString>("rect"); // lft top wid hei, mm
        QTest::addColumn<int>("pictureTurn");
        // The centre 40, 15 stays put while 40x10 becomes 10x40: left is 40 - 5 = 35 and top is 15
        // - 20 = -5. The negative top is kept, not clamped to zero.
        QTest::newRow("text +90") << text40x10(0) << false << RelativeTurn(90) << 90 << "35 -5 10 40" << 0;
        QTest::newRow("text -90 from 0 wraps to 270") << text40x10(0) << false << RelativeTurn(-90) << 270 << "35 -5 10 40" << 0;
        QTest::newRow("text +90 from 270 wraps to 0") << text40x10(270) << false << RelativeTurn(90) << 0 << "35 -5 10 40" << 0;
        QTest::newRow("text 180 keeps its size") << text40x10(0) << false << RelativeTurn(180) << 180 << "20 10 40 10" << 0;
        // A text's stored angle runs against the menu's: 360 - 90 = 270. Only the half turn below
        // reads the same both ways.
        QTest::newRow("menu 90 is 270 for a text") << text40x10(0) << true << 90 << 270 << "35 -5 10 40" << 0;
        QTest::newRow("menu 270 is 90 for a text") << text40x10(0) << true << 270 << 90 << "35 -5 10 40" << 0;
        QTest::newRow("menu 180 for a text") << text40x10(0) << true << 180 << 180 << "20 10 40 10" << 0;
        // For a picture the relative turn is subtracted, 0 - 90 wrapping to 270, where the text
        // above went to 90. In the picture rows pictureTurn is the new angle less the old one,
        // wrapped the same way.
        QTest::newRow("picture +90 records -90") << picture(0) << false << RelativeTurn(90) << 270 << "35 -5 10 40" << 270;
        QTest::newRow("menu 90 for a picture") << picture(0) << true << 90 << 90 << "35 -5 10 40" << 90;
        // 90 - 270 = -180 wraps to 180, a half turn, so the box keeps its size. In the next row 0
        // - 90 wraps to 270, a quarter turn, and the sides swap.
        QTest::newRow("menu 90 from 270") << picture(270) << true << 90 << 90 << "20 10 40 10" << 180;
        QTest::newRow("menu 0 from 90") << picture(90) << true << 0 << 0 << "35 -5 10 40" << 270;
        QTest::newRow("horizontal line turns vertical") << line("2") << false << RelativeTurn(90) << 3 << "35 -5 10 40" << 0;
        QTest::newRow("falling diagonal turns rising") << line("4") << false << RelativeTurn(-90) << 5 << "35 -5 10 40" << 0;
        // The figure stays 0 but the box still swaps its sides. The menu row below changes
        // neither.
        QTest::newRow("rectangle stays") << line("0") << false << RelativeTurn(90) << 0 << "35 -5 10 40" << 0;
        QTest::newRow("menu leaves a shape") << line("2") << true << 90 << 2 << "20 10 40 10" << 0;
    }
    void turning()
    {
        QFETCH(LayoutObject, object);
        QFETCH(bool, menu);
        QFETCH(int, value);
        QFETCH(int, angle);
        QFETCH(QString, rect);
        QFETCH(int, pictureTurn);
        const TurnResult result = menu ? RotateSelectedObject(object, value) : SetObjectAngle(object, value);
        QVERIFY(result.object.isValid());
        QCOMPARE(angleOf(result.object), angle);
        const LayoutRect r = rectOf(result.object);
        QCOMPARE(QStringLiteral("%1 %2 %3 %4").arg(r.left.mm()).arg(r.top.mm()).arg(r.width.mm()).arg(r.height.mm()), rect);
        QCOMPARE(result.pictureTurn, pictureTurn);
    }

    // Results lie from 0 up to but not including 360: -90 + 360 = 270, 360 becomes 0 and 450 - 360
    // = 90.
    void angleRange()
    {
        QCOMPARE(NormalizedAngle(-90), 270);
        QCOMPARE(NormalizedAngle(360), 0);
        QCOMPARE(NormalizedAngle(450), 90);
        QCOMPARE(NormalizedAngle(270), 270);
    }

    void descriptions_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("description");
        QTest::newRow("text") << "typftx\tlft1\ttop1\twid1\thei1\tfnmArial\tfsp12\tfst0\tdatA" << QSize() << "[ Fast text ] Arial 12";
        // Without fsp the size is three times fsz: 3,5 gives 10,5, and the data field row further
        // down turns 4 into 12.
        QTest::newRow("text from fsz") << "typftx\tlft1\ttop1\twid1\thei1\tfnmVerdana\tfsz3,5\tfst0\tdatA" << QSize()
                                       << "[ Fast text ] Verdana 10,5";
        // The resolution follows the width: 50,8 mm is 2 inches, and 600 pixels over 2 inches make
        // 300 dpi, while the height would give 254. The trailing space is part of the expected
        // text.
        QTest::newRow("picture at 300 dpi") << "typfim\tlft1\ttop1\twid50,8\thei20\trat1\ttrp1\tdatlogo.png" << QSize(600, 200)
                                            << "[ Fast bild ] logo.png (600x200) (300 dpi) Propotionel Transparent ";
        // A picture size of zero leaves out the dpi part, so nothing is computed from missing
        // pixels.
        QTest::newRow("picture not loaded") << "typfim\tlft1\ttop1\twid50,8\thei20\trat0\tdatlogo.png" << QSize(0, 0)
                                            << "[ Fast bild ] logo.png (0x0) ";
        QTest::newRow("photo") << "typpho\tlft1\ttop1\twid1\thei1\t" << QSize() << "[ Foto ] ";
        QTest::newRow("shape") << "typshp\tlft1\ttop1\twid1\thei1\tbcl0\tpcl0\t" << QSize() << "[ Figur ] ";
        QTest::newRow("barcode") << "typbam\tlft1\ttop1\twid1\thei1\tbtpCode39\tang90\ttdt123\tdatbesnr" << QSize()
                                 << "[ Streckkod ] Type Code39  Field {besnr}  Value 123  Angle 90  ";
        QTest::newRow("barcode without test data") << "typbam\tlft1\ttop1\twid1\thei1\tbtpQrCode\tdat" << QSize()
                                                   << "[ Streckkod ] Type QrCode  ";
        QTest::newRow("card") << "typcrd\tlft1\ttop1\twid1\thei1\t" << QSize() << "[ Kortobjekt ] ";
        // The name fnamn is found in the context's field list and shown by its caption, Förnamn.
        // No space separates the bracket from the font.
        QTest::newRow("data field") << "typdfl\tlft1\ttop1\twid1\tfnmArial\tfsz4\tdatfnamn" << QSize()
                                    << "[ Data fält ] (Förnamn[DB])Arial 12";
        QTest::newRow("no kind") << "typxyz\t" << QSize() << "";
    }
    void descriptions()
    {
        QFETCH(QString, line);
        QFETCH(QSize, picture);
        QFETCH(QString, description);
        DescriptionContext context;
        context.fields = DataFieldList({ QStringLiteral("Förnamn=fnamn") });
        context.pictureSize = picture;
        QCOMPARE(DescribeLayoutObject(LayoutObject::read(line), context), description);
    }

    void objectTexts()
    {
        QCOMPARE(LayoutObjectText(LayoutObject::read(QStringLiteral("typfim\tlft1\ttop1\twid1\thei1\tdat\\Logo\\a.png"))),
            QStringLiteral("\\Logo\\a.png"));
        // With dat empty, the barcode's text falls back on the test value in tdt.
        QCOMPARE(LayoutObjectText(LayoutObject::read(QStringLiteral("typbam\tlft1\ttop1\twid1\thei1\ttdt42\tdat"))), QStringLiteral("42"));
        QCOMPARE(LayoutObjectText(LayoutObject::read(QStringLiteral("typshp\tlft1\ttop1\twid1\thei1\tbcl0\tpcl0\t"))), QString());
    }

    // Which clicks select, which pass through to the card underneath.
    void mouseDown_data()
    {
        QTest::addColumn<ObjectMouseInput>("input");
        QTest::addColumn<QString>("action");
        // The struct is filled by position. Judging by the rows, the flags are ctrl, shift, left
        // button, not locked, text, being placed, and one set only for the fixed text being
        // placed. Reordering the members would silently change every row.
        QTest::newRow("plain click on a text") << ObjectMouseInput { false, false, true, true, true, false, false } << "select clock";
        QTest::newRow("plain click on a picture") << ObjectMouseInput { false, false, true, true, false, false, false } << "select";
        QTest::newRow("ctrl starts a rubber band") << ObjectMouseInput { true, false, true, true, false, false, false } << "card";
        QTest::newRow("locked object") << ObjectMouseInput { false, false, true, false, false, false, false } << "card";
        QTest::newRow("shift toggles") << ObjectMouseInput { false, true, true, true, false, false, false } << "toggle";
        QTest::newRow("placing a fixed text") << ObjectMouseInput { false, false, true, true, true, true, true } << "place edit";
        QTest::newRow("placing a picture") << ObjectMouseInput { false, false, true, true, false, true, false } << "place";
        QTest::newRow("right button") << ObjectMouseInput { false, false, false, true, false, false, false } << "";
    }
    void mouseDown()
    {
        QFETCH(ObjectMouseInput, input);
        QFETCH(QString, action);
        const ObjectMouseDownAction a = ObjectMouseDown(input);
        // The words are added in a fixed order, card, place, edit, toggle, select, clock, and the
        // expected strings must follow it.
        QStringList done;
        if (a.passToCard)
            done << QStringLiteral("card");
        if (a.finishPlacing)
            done << QStringLiteral("place");
        if (a.editPlacedText)
            done << QStringLiteral("edit");
        if (a.toggleSelection)
            done << QStringLiteral("toggle");
        if (a.selectWithGroup)
            done << QStringLiteral("select");
        if (a.startDoubleClickClock)
            done << QStringLiteral("clock");
        QCOMPARE(done.join(QLatin1Char(' ')), action);
        // These hold for every row. The selection counts as changed whenever the press stays with
        // the object, even for the right button, whose action is empty, and the release must go
        // wherever the press went.
        QCOMPARE(a.selectionChanged, !a.passToCard);
        QCOMPARE(ObjectMouseUpGoesToCard(input), a.passToCard);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestObjectEditing)
#include "test_objectediting.moc"
