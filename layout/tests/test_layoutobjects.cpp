/*
 * Covers layout objects from stored line to editor and back. The reading table parses a line with
 * LayoutObject::read and asks probe for one property; the writing table edits a copy of the parsed
 * data, hands it to update and compares the complete line. Further slots check new objects, sheet
 * geometry, the data field table, the designer's buffers and whole layouts. The expected texts use
 * decimal commas, so they depend on the Swedish settings that initTestCase makes current before
 * the other slots run.
 */
#include <QTest>

#include "foundation/localesettings.h"
#include "layout/layout.h"
#include "layout/layoutbuffers.h"
#include "layout/layoutsheets.h"
#include "layout/objectediting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each entry pairs a display name with a stored name. Through this list `fnamn` is shown as
// `Förnamn[DB]`, and an edited `{Förnamn[DB]}` is stored as `fnamn` again.
DataFieldList fields()
{
    return DataFieldList({ QStringLiteral("Förnamn=fnamn"), QStringLiteral("Efternamn=enamn") });
}

QString number(double value)
{
    // QString::number writes a decimal point whatever the locale, so probed lengths and sizes read
    // `12.00` while lengths on a layout line read `12,00`.
    return QString::number(value, 'f', 2);
}

// One property of a read object as text, so that one table covers every kind.
QString probe(const LayoutObject& object, const QString& property)
{
    // Kind and error are answered before the typed blocks, because they have to work for lines
    // that can't be read as an object too.
    if (property == QLatin1String("kind"))
        return QString::number(int(object.kind()));
    if (property == QLatin1String("error"))
        return object.isValid() ? QStringLiteral("none") : QStringLiteral("fault");
    // as() gives null for another kind, so each block answers only for its own data type. This
    // lets a property name such as `angle` or `printed` occur in more than one block.
    if (const LayoutHeader* h = object.as<LayoutHeader>()) {
        if (property == QLatin1String("orientation"))
            return QString::number(h->orientation);
    }
    if (const ListTable* t = object.as<ListTable>()) {
        if (property == QLatin1String("background"))
            return QString::number(t->background);
        if (property == QLatin1String("lineWidth"))
            return t->lineWidth;
        if (property == QLatin1String("rowFontSize"))
            return t->rowFontSize;
        if (property == QLatin1String("headerStyle"))
            return QString::number(t->headerFont.style);
        // The stored names are separated by semicolons while toDisplayList works on tabs:
        // `fnamn;enamn` becomes two tab-separated display names.
        if (property == QLatin1String("columns"))
            return fields().toDisplayList(t->columnNames.split(QLatin1Char(';')).join(QLatin1Char('\t')));
    }
    if (const TextObject* t = object.as<TextObject>()) {
        if (property == QLatin1String("points"))
            return number(t->font.points);
        if (property == QLatin1String("caption"))
            return EditorTextOf(*t, fields());
        if (property == QLatin1String("layout"))
            return QString::number(int(t->layout));
        if (property == QLatin1String("opacity"))
            return QString::number(t->opacity);
        if (property == QLatin1String("extraSpace"))
            return QString::number(t->extraSpace);
        if (property == QLatin1String("angle"))
            return QString::number(t->angle);
        if (property == QLatin1String("align"))
            return QString::number(int(t->align));
    }
    if (const DataFieldBox* d = object.as<DataFieldBox>()) {
        if (property == QLatin1String("multiLine"))
            return QString::number(d->multiLine);
        if (property == QLatin1String("field"))
            return fields().toDisplay(d->field);
    }
    if (const BackgroundPicture* b = object.as<BackgroundPicture>()) {
        if (property == QLatin1String("printed"))
            return QString::number(b->printed);
        if (property == QLatin1String("name"))
            return b->name;
    }
    if (const PictureObject* p = object.as<PictureObject>()) {
        if (property == QLatin1String("angle"))
            return QString::number(p->angle);
        if (property == QLatin1String("transparent"))
            return QString::number(p->transparent);
        if (property == QLatin1String("photoKind"))
            return QString::number(int(p->photoKind));
        if (property == QLatin1String("reference"))
            return EditorReferenceOf(*p, fields());
    }
    if (const ShapeObject* s = object.as<ShapeObject>()) {
        if (property == QLatin1String("fill"))
            return QString::number(s->fill);
        if (property == QLatin1String("outline"))
            return QString::number(s->outline);
        // The pen width may be absent. That is a state of its own and is reported in words, so it
        // can't be confused with a width of 0.00.
        if (property == QLatin1String("pen"))
            return s->penWidth ? number(s->penWidth->mm()) : QStringLiteral("one pixel");
        if (property == QLatin1String("figure"))
            return QString::number(int(s->figure));
    }
    if (const CardPlaceholder* c = object.as<CardPlaceholder>()) {
        if (property == QLatin1String("backSide"))
            return QString::number(c->backSide);
        if (property == QLatin1String("printed"))
            return QString::number(c->printed);
    }
    if (const Barcode2of5* b = object.as<Barcode2of5>()) {
        if (property == QLatin1String("vertical"))
            return QString::number(b->vertical);
    }
    if (const BarcodePicture* b = object.as<BarcodePicture>()) {
        if (property == QLatin1String("rows"))
            return b->matrixRows;
        if (property == QLatin1String("data"))
            return EditorDataOf(*b, fields());
    }
    // Reached when the object is of another kind or lacks the property. The text is never empty,
    // so a mistyped property can't pass in a row that expects an empty value.
    return QStringLiteral("<no %1>").arg(property);
}

// Ends with a tab so that rows can append entries directly. Font size and `fst` are left out on
// purpose: a text without either is a fault, and the rows add what they test.
const QString kText = QStringLiteral("typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tfnmArial\tcol0\t");

} // namespace

class TestLayoutObjects : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { LocaleSettings::setCurrent(LocaleSettings::swedish()); }

    // Reading each kind: defaults, strict values and the forms readers accept.
    void reading_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("expected");
        // The value of `typ` is matched in any case, but the key itself isn't: the next row's
        // `TYP` leaves the kind at 0.
        QTest::newRow("typ in capitals") << "typFTX\tlft1\ttop1\twid1\thei1\tfsp8\tfst0\tdatA" << "kind" << "101";
        QTest::newRow("key in capitals") << "TYPftx\tlft1\ttop1\twid1\thei1\tfsp8\tfst0\tdatA" << "kind" << "0";
        QTest::newRow("header without ori") << "typcsz\twid10\thei10\t" << "orientation" << "0";
        QTest::newRow("header with ori x") << "typcsz\twid10\thei10\torix\t" << "orientation" << "0";
        // A sheet that gives `etk` needs `etr` as well. With both present the header is valid, and
        // for these two keys the case doesn't matter.
        QTest::newRow("label sheet without rows") << "typcsz\twid10\thei10\tetk3\t" << "error" << "fault";
        QTest::newRow("label sheet keys in any case") << "typcsz\twid10\thei10\tETK3\tEtr8\t" << "error" << "none";
        QTest::newRow("list without bcl") << "typlob\tlft10\ttop10\twid1\thei1\tfnmArial\t" << "background" << "16777215";
        QTest::newRow("list without psz") << "typlob\tlft10\ttop10\twid1\thei1\t" << "lineWidth" << "0,25";
        QTest::newRow("list without sizes") << "typlob\tlft10\ttop10\twid1\thei1\t" << "rowFontSize" << "8";
        // One unit of `fsz` is three points, so 4 gives 12. The row before has neither size key
        // and falls back to 8.
        QTest::newRow("list size from fsz") << "typlob\tlft10\ttop10\twid1\thei1\tfsz4\t" << "rowFontSize" << "12";
        // Without a style of its own the list header takes over that of the rows, here 2.
        QTest::newRow("list header style from rows") << "typlob\tlft10\ttop10\twid1\thei1\tfst2\t" << "headerStyle" << "2";
        // A missing `bcl` gets a default, as above, but one that is present and not a number makes
        // the object invalid.
        QTest::newRow("list with bad bcl") << "typlob\tlft10\ttop10\twid1\thei1\tbclx\t" << "error" << "fault";
        QTest::newRow("list columns") << "typlob\tLFT10\tTOP10\twid1\thei1\tcnmfnamn;enamn\t" << "columns"
                                      << "Förnamn[DB]\tEfternamn[DB]";
        QTest::newRow("fsp alone") << kText + "fsp12\tfst0\tdatA" << "points" << "12.00";
        QTest::newRow("fsz alone") << kText + "fsz4\tfst0\tdatA" << "points" << "12.00";
        // `fsz9` alone would mean 27 points; `fsp` gives the points directly and takes precedence.
        QTest::newRow("fsp wins over fsz") << kText + "fsz9\tfsp10\tfst0\tdatA" << "points" << "10.00";
        // Unlike a list, a text has no default size or style: leaving out both size keys, or `fst`
        // as in the next row, is a fault.
        QTest::newRow("no size at all") << kText + "fst0\tdatA" << "error" << "fault";
        QTest::newRow("no fst") << kText + "fsp12\tdatA" << "error" << "fault";
        QTest::newRow("lft not a length") << "typftx\tlftabc\ttop1\twid1\thei1\tfsp8\tfst0\tdatA" << "error" << "fault";
        // A decimal point is accepted under the Swedish settings too; only text that is no length
        // at all is a fault, as in the row above.
        QTest::newRow("point as decimal separator") << "typftx\tlft1.5\ttop1\twid1\thei1\tfsp8\tfst0\tdatA" << "error" << "none";
        QTest::newRow("colour not a number") << "typftx\tlft1\ttop1\twid1\thei1\tfsp8\tfst0\tcolred\tdatA" << "error" << "fault";
        QTest::newRow("data text shows its field") << "typdtx\tlft1\ttop1\twid1\thei1\tfsp8\tfst0\tdatfnamn[DB]" << "caption"
                                                   << "{Förnamn[DB]}";
        // U+00FF stands for a line break only when `wwp1` is set. Otherwise it is an ordinary
        // character and must reach the editor unchanged.
        QTest::newRow("FF kept without word wrap") << kText + "fsp8\tfst0\tdatEtt\u00FFtvå" << "caption" << "Ett\u00FFtvå";
        QTest::newRow("FF a line break with word wrap") << kText + "fsp8\tfst0\twwp1\tdatEtt\u00FFtvå" << "caption" << "Ett\r\ntvå";
        QTest::newRow("bottom with word wrap") << kText + "fsp8\tfst0\twwp1\tvalbottom\tdatA" << "layout" << "2";
        // `val` has an effect only together with word wrap: the same setting gives layout 2 in the
        // row above and 0 here.
        QTest::newRow("bottom without word wrap") << kText + "fsp8\tfst0\tvalBottom\tdatA" << "layout" << "0";
        // Some keys are read leniently: a bad `opa` gives 100, an empty `fxs` gives 0 and an angle
        // of 45 gives 0. A bad colour, by contrast, is a fault.
        QTest::newRow("opa not a number") << kText + "fsp8\tfst0\topax\tdatA" << "opacity" << "100";
        QTest::newRow("fxs empty") << kText + "fsp8\tfst0\tfxs\tdatA" << "extraSpace" << "0";
        QTest::newRow("ang not a quarter") << kText + "fsp8\tfst0\tang45\tdatA" << "angle" << "0";
        QTest::newRow("ali in capitals") << kText + "fsp8\tfst0\taliCENTER\tdatA" << "align" << "1";
        // A composite is a chain of parts: `ft` holds literal words and `kd` a field name. The
        // editor shows them joined, with the field in braces. The marker is accepted in capitals.
        QTest::newRow("composite in capitals") << kText + "fsp8\tfst0\tdat!!SPECIAL:ft\"Hej \"!kd\"fnamn\"!" << "caption"
                                               << "Hej {Förnamn[DB]}";
        // A height alone doesn't make the field multi-line; that takes `mul1`. Only then is `hei`
        // required, as the next two rows show.
        QTest::newRow("data field one line") << "typdfl\tlft1\ttop1\twid1\thei9\tdatfnamn" << "multiLine" << "0";
        QTest::newRow("data field without hei") << "typdfl\tlft1\ttop1\twid1\tdatfnamn" << "error" << "none";
        QTest::newRow("multi-line data field needs hei") << "typdfl\tlft1\ttop1\twid1\tmul1\tdatfnamn" << "error" << "fault";
        QTest::newRow("data field name") << "typdfl\tlft1\ttop1\twid1\tdatfnamn" << "field" << "Förnamn[DB]";
        // What makes a `typfim` line a background is the `bgb_` in front of its file name. The
        // prefix isn't part of the name, and without `prn1` the background isn't printed.
        QTest::newRow("background printed") << "typfim\tlft0\ttop0\twid1\thei1\tprn1\tdatbgb_kort.jpg" << "printed" << "1";
        QTest::newRow("background not printed") << "typfim\tlft0\ttop0\twid1\thei1\tdatbgb_kort.jpg" << "printed" << "0";
        // No position or size is given, and the background is still read.
        QTest::newRow("background name") << "typfim\tdatbgb_kort.jpg" << "name" << "kort.jpg";
        // An angle that isn't a number counts as 0 on a picture, while the same mistake on a
        // `typpho` line below is a fault.
        QTest::newRow("picture angle not a number") << "typfim\tlft0\ttop0\twid1\thei1\tangabc\tdatx.png" << "angle" << "0";
        QTest::newRow("picture angle") << "typfim\tlft0\ttop0\twid1\thei1\tang90\tdatx.png" << "angle" << "90";
        // The key being present isn't enough: 0 means opaque, and the 2 in the next row already
        // counts as transparent.
        QTest::newRow("trp0 is opaque") << "typfim\tlft0\ttop0\twid1\thei1\ttrp0\tdatx.png" << "transparent" << "0";
        QTest::newRow("trp preset") << "typfim\tlft0\ttop0\twid1\thei1\ttrp2\tdatx.png" << "transparent" << "1";
        QTest::newRow("signature") << "typpho\tlft0\ttop0\twid1\thei1\tknd41\t" << "photoKind" << "1";
        QTest::newRow("photo") << "typpho\tlft0\ttop0\twid1\thei1\t" << "photoKind" << "0";
        QTest::newRow("photo angle strict") << "typpho\tlft0\ttop0\twid1\thei1\tangx\t" << "error" << "fault";
        // `kndDB` turns the photo into a picture taken from a data field. With `knd41`, a
        // signature, the same `dat` is ignored and the reference is empty.
        QTest::newRow("data picture field") << "typpho\tlft0\ttop0\twid1\thei1\tkndDB\tdatfnamn[DB]" << "reference"
                                            << "{Förnamn[DB]}";
        QTest::newRow("signature has no field") << "typpho\tlft0\ttop0\twid1\thei1\tknd41\tdatfnamn[DB]" << "reference" << "";
        QTest::newRow("clear brush, red pen") << "typshp\tlft0\ttop0\twid1\thei1\tbcl-1\tpcl255\t" << "outline" << "255";
        // A shape must state its `bcl`, but a missing `psz` is allowed and gives the one-pixel
        // pen.
        QTest::newRow("shape without bcl") << "typshp\tlft0\ttop0\twid1\thei1\tpcl255\t" << "error" << "fault";
        QTest::newRow("shape without psz") << "typshp\tlft0\ttop0\twid1\thei1\tbcl0\tpcl0\t" << "pen" << "one pixel";
        // A figure number outside the known range falls back to 0, whereas one that isn't a number
        // makes the shape invalid.
        QTest::newRow("shape figure out of range") << "typshp\tlft0\ttop0\twid1\thei1\tbcl0\tpcl0\tknd9\t" << "figure" << "0";
        QTest::newRow("shape figure not a number") << "typshp\tlft0\ttop0\twid1\thei1\tbcl0\tpcl0\tkndx\t" << "error" << "fault";
        // Either key marks the back of the card: `tpe` with the value `b`, or `bak` with 1.
        QTest::newRow("card back by tpe") << "typcrd\tlft0\ttop0\twid1\thei1\ttpeb\t" << "backSide" << "1";
        QTest::newRow("card back by bak") << "typcrd\tlft0\ttop0\twid1\thei1\tbak1\t" << "backSide" << "1";
        // `prn1`, which makes a background printed, does not do so for a card placeholder.
        QTest::newRow("card with any prn") << "typcrd\tlft0\ttop0\twid1\thei1\tprn1\t" << "printed" << "0";
        QTest::newRow("2 of 5 at 90") << "typbar\tlft0\ttop0\twid1\thei1\tdig8\ttic1\ttin1\tang90\tdat1" << "vertical" << "1";
        // With no `ang` the bars count as vertical, the same as 90; it takes an explicit 0 to turn
        // this off.
        QTest::newRow("2 of 5 without ang") << "typbar\tlft0\ttop0\twid1\thei1\tdig8\ttic1\ttin1\tdat1" << "vertical" << "1";
        QTest::newRow("2 of 5 at 0") << "typbar\tlft0\ttop0\twid1\thei1\tdig8\ttic1\ttin1\tang0\tdat1" << "vertical" << "0";
        QTest::newRow("2 of 5 without dig") << "typbar\tlft0\ttop0\twid1\thei1\ttic1\ttin1\tdat1" << "error" << "fault";
        // `dxw` is read only when `btp` names DataMatrix, in any case. For Code 39 the same entry
        // is left out of the data.
        QTest::newRow("code 39 has no matrix size") << "typbam\tlft0\ttop0\twid1\thei1\tbtpcode39\tdxw20\t" << "rows" << "";
        QTest::newRow("DataMatrix matrix size") << "typbam\tlft0\ttop0\twid1\thei1\tbtpDATAMATRIX\tdxw20\t" << "rows" << "20";
        // A bare field name in a barcode is shown as stored, without going through the field list;
        // inside a composite the name is translated to its display form.
        QTest::newRow("barcode plain field unmapped") << "typbam\tlft0\ttop0\twid1\thei1\tdatfnamn" << "data" << "{fnamn}";
        QTest::newRow("barcode composite") << "typbam\tlft0\ttop0\twid1\thei1\tdat!!special:kd\"fnamn\"!" << "data"
                                           << "{Förnamn[DB]}";
    }
    void reading()
    {
        QFETCH(QString, line);
        QFETCH(QString, property);
        QFETCH(QString, expected);
        QCOMPARE(probe(LayoutObject::read(line), property), expected);
    }

    // What the writer puts on a line, for new objects and edited ones.
    void writing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("expected");
        // The base line of most rows. It carries both size keys but no `opa`, `ali` or `prn`, so
        // an expected text shows exactly which entries an edit added, changed or left alone.
        const QString text = QStringLiteral("typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\tdatA");
        // A text that is nothing but one plain reference changes its type from `ftx` to `dtx` and
        // stores the field without braces. Words around it, or a format, make it a composite and
        // leave the type as it was.
        QTest::newRow("one reference becomes a data text") << text << "text:{Förnamn[DB]}"
                                                           << "typdtx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\tdatfnamn[DB]";
        QTest::newRow("reference with words is composite")
            << text << "text:Hej {Förnamn[DB]}"
            << "typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\tdat!!special:ft\"Hej \"!kd\"fnamn\"!";
        // The format behind the bracket is written as two digits after `kd`, so 8 becomes `kd08`.
        QTest::newRow("reference with a format is composite")
            << text << "text:{Förnamn[DB]8}"
            << "typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\tdat!!special:kd08\"fnamn\"!";
        // CR LF must become one U+00FF, not two, so three breaks of different kinds give three
        // characters. A raw line break would end the stored line.
        QTest::newRow("CR LF, CR and LF become FF") << text << "text:a\r\nb\rc\nd"
                                                    << "typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\tdata\u00FF" "b\u00FF" "c\u00FF" "d";
        // Tabs separate the entries, so one kept inside the text would cut it off and start a new
        // entry; it is stored as a space.
        QTest::newRow("TAB in a text") << text << "text:a\tb"
                                       << "typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\tdata b";
        // 100 is what a reader assumes when `opa` is missing, so the key isn't written. At 99 it
        // is added just before `dat`.
        QTest::newRow("opacity 100 writes nothing") << text << "opacity:100" << text;
        QTest::newRow("opacity 99") << text << "opacity:99"
                                    << "typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\topa99\tdatA";
        // At zoom 1 the editor has 4 pixels per millimetre. 50 pixels at 200 % are 25 at 100 %,
        // and 25 / 4 gives 6,25.
        QTest::newRow("50 pixels at 200 %") << text << "width:50@200"
                                            << "typftx\tlft1,00\ttop1,00\twid6,25\thei5,00\tang0\tfnmArial\tfsz4\tfsp12\tfst0\tcol0\tfxs0\tdatA";
        // Both size keys are written together to stay in agreement: 10 points are `fsp10`, and 10
        // / 3 gives `fsz3,33`.
        QTest::newRow("font size") << text << "points:10"
                                   << "typftx\tlft1,00\ttop1,00\twid10,00\thei5,00\tang0\tfnmArial\tfsz3,33\tfsp10\tfst0\tcol0\tfxs0\tdatA";
        // Two updates are made in a row. The second must take back what the first wrote, leaving
        // no trace on the line.
        QTest::newRow("not printed, then printed again") << text << "printed:0,1" << text;
        // An edit touches only the entries it changes. Here `ali` is added before `dat`, while
        // absent keys such as `ang` and `fsz` are not filled in.
        QTest::newRow("unknown keys stay in place")
            << "typftx\tzzzOkänd\tlft1,00\ttop1,00\twid10,00\thei5,00\tfnmArial\tfsp12\tfst0\tyyyAnnan\tdatA" << "align:right"
            << "typftx\tzzzOkänd\tlft1,00\ttop1,00\twid10,00\thei5,00\tfnmArial\tfsp12\tfst0\tyyyAnnan\taliright\tdatA";
        // 40 pixels at 100 % are 10 mm, which is what `wid10` already says. An unchanged value is
        // not reformatted to `10,00`, and `lft1.5` keeps its point.
        QTest::newRow("same value keeps its text") << "typftx\tlft1.5\ttop1\twid10\thei5\tfnmArial\tfsp12\tfst0\tdatA" << "width:40@100"
                                                   << "typftx\tlft1.5\ttop1\twid10\thei5\tfnmArial\tfsp12\tfst0\tdatA";
        QTest::newRow("clear brush") << "typshp\tlft0,00\ttop0,00\twid1,00\thei1,00\tbcl0\tpcl0\tpsz0,25\tknd0\t" << "fill:-1"
                                     << "typshp\tlft0,00\ttop0,00\twid1,00\thei1,00\tbcl-1\tpcl0\tpsz0,25\tknd0\t";
        // Clearing the text leaves an empty composite instead of removing `dat`.
        QTest::newRow("empty barcode text") << "typbam\tlft0,00\ttop0,00\twid1,00\thei1,00\tbtpCode39\tang0\ttdt1\tdatx" << "barcode:"
                                            << "typbam\tlft0,00\ttop0,00\twid1,00\thei1,00\tbtpCode39\tang0\ttdt1\tdat!!special:";
        // A signature has no data field, so `dat` is removed while `knd` changes in place. The
        // line then ends with the tab of the entry before.
        QTest::newRow("photo becomes a signature") << "typpho\tlft0,00\ttop0,00\twid1,00\thei1,00\tkndDB\tang0\tdatfnamn[DB]"
                                                   << "photoKind:1" << "typpho\tlft0,00\ttop0,00\twid1,00\thei1,00\tknd41\tang0\t";
    }
    void writing()
    {
        QFETCH(QString, line);
        QFETCH(QString, edit);
        QFETCH(QString, expected);
        LayoutObject object = LayoutObject::read(line);
        QVERIFY2(object.isValid(), qPrintable(object.error()));
        const QString what = edit.section(QLatin1Char(':'), 0, 0);
        // Takes everything after the first colon, so the value may contain colons itself.
        const QString value = edit.section(QLatin1Char(':'), 1);
        if (const TextObject* read = object.as<TextObject>()) {
            // as() gives read-only access to the object's data. The edit is made on a copy and
            // takes effect on the line only through update.
            TextObject t = *read;
            if (what == QLatin1String("text"))
                SetEditorText(&t, value, fields());
            else if (what == QLatin1String("opacity"))
                t.opacity = value.toInt();
            else if (what == QLatin1String("width"))
                t.rect.width = Length::fromEditorPixels(value.section(QLatin1Char('@'), 0, 0).toInt(),
                    value.section(QLatin1Char('@'), 1).toInt() / 100.0);
            else if (what == QLatin1String("points"))
                t.font.points = value.toDouble();
            else if (what == QLatin1String("align"))
                t.align = TextAlign::Right;
            else if (what == QLatin1String("printed")) {
                // This first update writes the unprinted state; the common one below then writes
                // the printed state over it.
                t.printed = false;
                object.update(t);
                t.printed = true;
            }
            object.update(t);
        } else if (const ShapeObject* read = object.as<ShapeObject>()) {
            ShapeObject s = *read;
            s.fill = value.toInt();
            object.update(s);
        } else if (const BarcodePicture* read = object.as<BarcodePicture>()) {
            BarcodePicture b = *read;
            SetEditorData(&b, value, fields());
            object.update(b);
        } else if (const PictureObject* read = object.as<PictureObject>()) {
            PictureObject p = *read;
            p.photoKind = PhotoKind(value.toInt());
            object.update(p);
        }
        QCOMPARE(object.line().text(), expected);
        // Reading the written line again must give equal data, so an edit can't live in memory
        // without having reached the line.
        QCOMPARE(LayoutObject::read(object.line()).data(), object.data());
    }

    // A length written on a Swedish workstation reads the same on an English one.
    void decimalSeparators()
    {
        TextObject t;
        t.rect.width = Length::fromEditorPixels(50, 2.0);
        t.data = QStringLiteral("A");
        const LayoutObject written = LayoutObject::make(t);
        QVERIFY(written.line().text().contains(QLatin1String("\twid6,25\t")));
        // Only the reading below runs under the English settings. The line was written before,
        // with a decimal comma, and must still be understood.
        LocaleSettings::Scope english(LocaleSettings::english());
        const LayoutObject read = LayoutObject::read(written.line());
        QCOMPARE(read.as<TextObject>()->rect.width.mm(), 6.25);
        // Converting back must hit the starting number exactly: 6.25 mm x 4 pixels x 2.0 = 50.
        QCOMPARE(read.as<TextObject>()->rect.width.editorPixels(2.0), 50);
    }

    // New objects from the tool bar.
    void newObjects_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        // The sizes are whole editor pixels at 4 per millimetre: 65 x 18 gives 16,25 x 4,50.
        // `fsz3,67` is 11 points divided by three.
        QTest::newRow("text") << int(ObjectKind::Text)
                              << "typftx\tlft0,00\ttop0,00\twid16,25\thei4,50\tang0\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\tdatText";
        // A new barcode starts with the same empty composite that clearing its text would write.
        QTest::newRow("barcode") << int(ObjectKind::BarcodePicture)
                                 << "typbam\tlft0,00\ttop0,00\twid50,00\thei10,00\tbtpcode39\tang0\ttdt00000000\tdat!!special:";
        QTest::newRow("card placeholder") << int(ObjectKind::CardPlaceholder) << "typcrd\tlft0,00\ttop0,00\twid100,00\thei82,00\t";
        // No `hei` is written, since a data field on one line doesn't need one.
        QTest::newRow("data field") << int(ObjectKind::DataField)
                                    << "typdfl\tlft0,00\ttop0,00\twid25,00\tbcl-2147483643\tfnmArial\tfst0\tcol0\tlon1\tdatDataField[DB]";
        QTest::newRow("shape") << int(ObjectKind::Shape) << "typshp\tlft0,00\ttop0,00\twid16,25\thei10,25\tbcl-1\tpcl0\tpsz0,25\tknd0\t";
        QTest::newRow("2 of 5") << int(ObjectKind::Barcode2of5)
                                << "typbar\tlft0,00\ttop0,00\twid16,25\thei10,25\tdig8\ttic0,75\ttin0,25\tang0\tchk0\tdat00000000";
        // Kinds that can't be placed with a tool give an object whose line is empty.
        QTest::newRow("header is no tool") << int(ObjectKind::Header) << "";
    }
    void newObjects()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QCOMPARE(NewLayoutObject(ObjectKind(kind)).line().text(), expected);
    }

    void newSignatureAndPicture()
    {
        NewObjectOptions options;
        // The variant decides what a photo object becomes. For a signature that means `knd41` and
        // no `dat`.
        options.photo = PhotoVariant::Signature;
        const LayoutObject signature = NewLayoutObject(ObjectKind::Photo, options);
        QCOMPARE(signature.line().text(), QStringLiteral("typpho\tlft0,00\ttop0,00\twid40,00\thei10,00\tknd41\t"));
        // Larger than the 85.6 x 54 mm card (342 x 216 pixels): shrunk to 326 x 200, proportions kept, centred.
        const LayoutObject picture = NewFixedPicture(QStringLiteral("\\Logo\\stor.png"), QSize(1000, 500), Length::fromMm(85.6),
            Length::fromMm(54));
        // In pixels, the width is 326 and the height half of it, 163, as in the 1000 x 500 source;
        // divided by 4 they give 81,50 x 40,75. Centring leaves (342 - 326) / 2 = 8 pixels at the
        // left, or 2,00, and (216 - 163) / 2 = 26.5 at the top, taken as 26, or 6,50.
        QCOMPARE(picture.line().text(), QStringLiteral("typfim\tlft2,00\ttop6,50\twid81,50\thei40,75\trat1\tdat\\Logo\\stor.png"));
    }

    // Three labels across an A4 sheet with 5 mm margins: 266.67 pixels apart,
    // the first from x 20 to 287; no labels without a grid.
    void labelSheetGrid()
    {
        const LayoutObject header = LayoutObject::read(
            QStringLiteral("typcsz\tver4.20\twid210\thei297\temt10\teml5\temr5\temb10\tetk3\tetr8\t"));
        // Checked first because as() is dereferenced below, which needs a header that could be
        // read.
        QVERIFY(header.isValid());
        LabelSheetGrid grid;
        QVERIFY(LabelSheetGridOf(*header.as<LayoutHeader>(), 1.0, &grid));
        // The sheet less its side margins is 210 - 5 - 5 = 200 mm, or 800 pixels, shared by three
        // columns.
        QCOMPARE(QString::number(grid.horizontalPitch, 'f', 2), QStringLiteral("266.67"));
        QCOMPARE(grid.firstLabel.x(), 20);
        // The right edge is rounded from 20 + 266.67 = 286.67. The pitch itself stays fractional,
        // so rounding doesn't add up across the sheet.
        QCOMPARE(grid.firstLabel.x() + grid.firstLabel.width(), 287);
        QCOMPARE(grid.firstLabel.y(), 40);
        // 297 - 10 - 10 = 277 mm are 1108 pixels, and eight rows share them.
        QCOMPARE(QString::number(grid.verticalPitch, 'f', 2), QStringLiteral("138.50"));
        // A default header names no rows or columns, which is reported by the result alone.
        QVERIFY(!LabelSheetGridOf(LayoutHeader(), 1.0, &grid));
    }

    void listTableGeometry()
    {
        // The data is copied out in the same statement, because the object it belongs to is a
        // temporary that is gone afterwards.
        const LayoutHeader header = *LayoutObject::read(QStringLiteral("typcsz\twid210\thei297\t")).as<LayoutHeader>();
        const ListTable table = *LayoutObject::read(QStringLiteral("typlob\tlft10\ttop20\twid190,00\thei257,00\t")).as<ListTable>();
        const ListTableGeometry geometry = ListTableGeometryOf(header, table, 1.0);
        // The margins are what the table leaves over: 210 - 10 - 190 = 10 at the right and 297 -
        // 20 - 257 = 20 at the bottom.
        QCOMPARE(geometry.rightMargin, QStringLiteral("10,00"));
        QCOMPARE(geometry.bottomMargin, QStringLiteral("20,00"));
        // The millimetres 10, 20, 190 and 257, each times 4 pixels at zoom 1.
        QCOMPARE(geometry.table, QRect(40, 80, 760, 1028));
    }

    // The table a header names, in the program folder or its "Sys" folder.
    void dataFieldTable()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Sys")));
        LayoutHeader header;
        // The header names no table and the folder holds none yet, so there is nothing to return.
        QCOMPARE(DataFieldTableFile(header, dir.path()), QString());
        QFile sys(dir.filePath(QStringLiteral("Sys/VilmaroN.tab")));
        QVERIFY(sys.open(QIODevice::WriteOnly));
        sys.write("F\xf6rnamn=fnamn\r\n"); // Windows-1252 on disk
        // Closed before the lookups, so that the bytes are on disk when load opens the file by its
        // name.
        sys.close();
        // With no table named, the lookup falls back to `VilmaroN.tab`, found here in `Sys`.
        // Naming it without the extension gives the same file.
        QCOMPARE(DataFieldTableFile(header, dir.path()), sys.fileName());
        header.table = QStringLiteral("VilmaroN");
        QCOMPARE(DataFieldTableFile(header, dir.path()), sys.fileName());
        header.table = QStringLiteral("Saknas");
        // A table that is named but missing gives an empty path; the default table must not be
        // used in its place.
        QCOMPARE(DataFieldTableFile(header, dir.path()), QString());
        DataFieldList list;
        QVERIFY(DataFieldList::load(sys.fileName(), &list));
        // Comparing with the Unicode text shows that the byte F6 was decoded as `ö` and that the
        // line break isn't part of the entry.
        QCOMPARE(list.entries(), QStringList({ QStringLiteral("Förnamn=fnamn") }));
    }

    // Undo and snapshot texts carry each line with its object's identity;
    // a line's own FF (its line breaks) survives the snapshot's FF.
    void designerBuffers()
    {
        // The first line contains U+00FF as its own line break, so a snapshot that also uses this
        // character must still split at the right place.
        const QList<IdentifiedLine> lines = { { 17, QStringLiteral("typftx\tdatEtt\u00FFtvå") }, { 4711, QStringLiteral("typshp\tknd0\t") } };
        const QString undo = UndoText(lines);
        // The undo text has to stay free of line feeds, even for several lines, and must still
        // parse back to the same list.
        QVERIFY(!undo.contains(QLatin1Char('\n')));
        QCOMPARE(ParseUndoText(undo), lines);
        const QStringList snapshot = SnapshotLines(lines);
        IdentifiedLine read;
        QVERIFY(ParseSnapshotLine(snapshot.first(), &read));
        QCOMPARE(read, lines.first());
        // A plain layout line without an identity must be refused instead of being read with a
        // made-up one.
        QVERIFY(!ParseSnapshotLine(QStringLiteral("typftx\tdatA"), &read));
    }

    // Zooming places controls from the records: 100 % to 200 % doubles them.
    void zoomFromRecords()
    {
        // 6.25 mm x 4 pixels = 25 at 100 %.
        QCOMPARE(ZoomedEditorPixels(6.25, 1.0), 25);
        QCOMPARE(ZoomedEditorPixels(6.25, 2.0), 50);
        QCOMPARE(ZoomedEditorPixels(6.3, 1.5), 38); // round(25.2) = 25, x 1.5 = 37.5, halves to even
        // The height is negative and in pixels: 12 points x 96 / 72 = 16. It grows with the zoom,
        // so 200 % gives twice as much.
        QCOMPARE(ZoomedFontHeight(12, 1.0), -16);
        QCOMPARE(ZoomedFontHeight(12, 2.0), -32);
    }

    // A layout's text splits into its lines, and only drawable ones are objects.
    void layoutLines()
    {
        // Each line has its part: the header gives `etk` without `etr` and is faulty, the second
        // is a background, the third has an unknown type, and the last is an ordinary text.
        const QString text = QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\tetk3\r\n"
                                            "typfim\tlft0\ttop0\twid1\thei1\tprn1\tdatbgb_a.png\r\n"
                                            "typxyz\r\n"
                                            "typftx\tlft1\ttop1\twid1\thei1\tfsp8\tfst0\tdatA\r\n");
        QList<LayoutIssue> issues;
        const Layout layout = Layout::fromText(text, LayoutFileKind::LabelSheet, &issues);
        // The final line break ends the fourth line and doesn't start an empty fifth one. Faulty
        // and unknown lines are counted as well.
        QCOMPARE(layout.lines().size(), 4);
        // Only the text counts here; the background is reached through background() instead.
        QCOMPARE(layout.objects().size(), 1);
        QCOMPARE(layout.background()->name, QStringLiteral("a.png"));
        // The faulty header is the one issue, and lines are numbered from 1. The unknown `typxyz`
        // is passed over without being reported.
        QCOMPARE(issues.size(), 1);
        QCOMPARE(issues.first().line, 1);
        // Writing back must be exact, including the lines that gave no object, so that saving a
        // layout loses nothing.
        QCOMPARE(layout.toText(), text);
        // LF-only texts and a missing final break are kept as they are.
        const QString lf = QStringLiteral("typcsz\twid1\thei1\t\ntypxyz");
        QCOMPARE(Layout::fromText(lf, LayoutFileKind::Card).toText(), lf);
    }
};

QTEST_GUILESS_MAIN(TestLayoutObjects)
#include "test_layoutobjects.moc"
