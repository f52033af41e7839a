/*
 * Checks what the text editor reads from a record and writes back to it, the line spacing figures,
 * the label condition `dbl`, and the answers of the move and paste dialogs. Plain values go in,
 * and texts, numbers or records come out, so no window is opened. A slot with a _data twin runs
 * once for each row of that table, and a row must give its values in the order the columns were
 * added. The record tests each parse the same constant afresh, so none depends on another.
 */
#include "editor/smalldialogs.h"
#include "editor/texteditor.h"

#include <QTest>

namespace {

// The \xFF inside `dat` is the stored line break and comes back as CR LF. With wwp1 and valBottom
// present, the tests can see both being read and also being dropped.
const QString kWrapped = QStringLiteral("typftx\tlft1,00\ttop1,00\twid30,00\thei12,00\tang0\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tfxs0\twwp1\tvalBottom\tdatRad 1\xFFRad 2");
// Each entry pairs the shown name with the stored one. The two differ in spelling, so a
// translation that did not happen makes a comparison fail.
const DataFieldList kFields({ QStringLiteral("Namn=namn"), QStringLiteral("Företag=foretag") });

} // namespace

class TestTextEditor : public QObject {
    Q_OBJECT

private slots:
    void opensWithTheObjectsMode()
    {
        const TextEditorState state = TextEditorStateOf(LayoutLine::parse(kWrapped), kFields);
        QVERIFY(state.multiLine);
        QCOMPARE(state.layout, TextLayout::Bottom);
        // The record has no `afs`, which must read as not shrinking.
        QVERIFY(!state.autoShrink);
        QCOMPARE(state.text, QStringLiteral("Rad 1\r\nRad 2"));
    }

    void okWritesTheRecord_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("shrink");
        QTest::addColumn<QString>("spacing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tail"); // the record after fxs0
        // Layout 2 is asked for, but a single line goes to the top, so the wwp1 and valBottom of
        // the starting record must both disappear. The CR LF turns into one space, not two.
        QTest::newRow("single line, top") << false << 2 << true << "" << "Rad 1\r\nRad 2" << "afs1\tdatRad 1 Rad 2";
        // The B needs its own literal, since \xFFB would be read as one longer hex escape.
        // QStringLiteral keeps \xFF as a single UTF-16 unit, while a plain char literal would be
        // decoded as UTF-8.
        QTest::newRow("multi, centred, 1,25") << true << 1 << false << "1,25" << "A\r\nB"
                                              << QStringLiteral("wwp1\tvalCenter\tafs0\tlsp1,25\tdatA\xFF") + QStringLiteral("B");
        QTest::newRow("final line break goes") << true << 0 << false << "" << "A\r\n" << "wwp1\tafs0\tdatA";
        // The shown name in braces is stored as the bare field name with its marker: {Namn[DB]}
        // becomes namn[DB].
        QTest::newRow("a field") << false << 0 << false << "" << "{Namn[DB]}" << "afs0\tdatnamn[DB]";
    }
    void okWritesTheRecord()
    {
        QFETCH(bool, multiLine);
        QFETCH(int, layout);
        QFETCH(bool, shrink);
        QFETCH(QString, spacing);
        QFETCH(QString, text);
        QFETCH(QString, tail);
        LayoutLine record = LayoutLine::parse(kWrapped);
        ApplyTextEditor(&record, { multiLine, TextLayout(layout), shrink, spacing, text }, kFields);
        const QString written = record.text();
        // Anchoring the tail at fxs0 checks the order of the keys too, and exposes any old key
        // left between fxs0 and the end. The whole record is printed on failure.
        QVERIFY2(written.endsWith(QStringLiteral("fxs0\t") + tail), qPrintable(written));
        QVERIFY(LayoutObject::read(record).isValid());
    }

    void lineSpacing()
    {
        QCOMPARE(LineSpacingItems().size(), 15);
        QCOMPARE(DefaultLineSpacingItem(QStringLiteral("1,25")), 11);
        QCOMPARE(DefaultLineSpacingItem(QString()), 10);
        // 15 x 15 + 30 = 255 twips at factor 1, and 510 at factor 2. An empty text, a zero and a
        // word all count as 1, while a negative factor gives 0.
        QCOMPARE(LineSpacingTwips(15, QString()), 255);
        QCOMPARE(LineSpacingTwips(15, QStringLiteral("2,00")), 510);
        QCOMPARE(LineSpacingTwips(15, QStringLiteral("0")), 255);
        QCOMPARE(LineSpacingTwips(15, QStringLiteral("ingen")), 255);
        QCOMPARE(LineSpacingTwips(15, QStringLiteral("-1")), 0);
    }

    void labelConditions_data()
    {
        QTest::addColumn<QString>("dbl"); // stored
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("values");
        QTest::newRow("none") << "" << "" << false << "";
        QTest::newRow("a field") << "foretag[DB]" << "Företag[DB]" << false << "";
        QTest::newRow("fixed values") << "foretag[DB]:A,B" << "Företag[DB]:A,B" << true << "A,B";
    }
    // Goes full circle: stored form, shown form, dialog state, dialog answer and back to the
    // stored form, which must equal the start.
    void labelConditions()
    {
        QFETCH(QString, dbl);
        QFETCH(QString, shown);
        LayoutLine record = LayoutLine::parse(kWrapped);
        record.setOrRemove(QStringLiteral("dbl"), dbl);
        QCOMPARE(ShownLabelCondition(record, kFields), shown);
        const LabelCondition condition = LabelConditionOf(shown);
        QCOMPARE(condition.notLabel, shown.isEmpty());
        QTEST(condition.fixedValues, "fixed");
        QTEST(condition.values, "values");
        LayoutLine back = LayoutLine::parse(kWrapped);
        // An old value is planted first, so the row with an empty answer passes only if the key is
        // really removed.
        back.set(QStringLiteral("dbl"), QStringLiteral("old"));
        SetLabelCondition(&back, LabelConditionText(condition), kFields);
        QCOMPARE(back.value(QStringLiteral("dbl")), dbl);
        QCOMPARE(back.has(QStringLiteral("dbl")), !dbl.isEmpty());
    }

    void labelAnswers()
    {
        // Fixed values that were chosen but left empty give the field without a colon. In the next
        // line notLabel outranks everything else that is filled in.
        QCOMPARE(LabelConditionText({ false, QStringLiteral("Namn[DB]"), true, QString() }), QStringLiteral("Namn[DB]"));
        QCOMPARE(LabelConditionText({ true, QStringLiteral("Namn[DB]"), true, QStringLiteral("A") }), QString());
        LayoutLine record = LayoutLine::parse(kWrapped);
        record.set(QStringLiteral("dbl"), QStringLiteral("namn[DB]"));
        // The answer -1 must leave the stored condition alone and not be taken for a field name.
        SetLabelCondition(&record, QStringLiteral("-1"), kFields);
        QCOMPARE(record.value(QStringLiteral("dbl")), QStringLiteral("namn[DB]"));
    }

    void moveDistances_data()
    {
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        QTest::addColumn<int>("zoom");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QPoint>("pixels");
        // One unit is 4 pixels at zoom 100, so 2,5 gives 10 and -1 gives -4. At zoom 200 it is 8
        // pixels, and 1.5 gives 12; comma and point are both accepted.
        QTest::newRow("2,5 and -1") << "2,5" << "-1" << 100 << true << QPoint(10, -4);
        QTest::newRow("point, zoom 200") << "1.5" << "0" << 200 << true << QPoint(12, 0);
        QTest::newRow("letters") << "två" << "1" << 100 << false << QPoint();
        QTest::newRow("empty") << "" << "1" << 100 << false << QPoint();
    }
    void moveDistances()
    {
        QFETCH(QString, x);
        QFETCH(QString, y);
        QFETCH(int, zoom);
        QFETCH(bool, ok);
        QString error;
        const std::optional<QPoint> pixels = MoveDistancePixels(MoveDistanceAnswer(x, y, true), zoom, &error);
        QCOMPARE(pixels.has_value(), ok);
        // The error text must be filled exactly when no distance comes back.
        QCOMPARE(error.isEmpty(), ok);
        // A refused answer holds no point, so the optional may be read only in the accepted rows.
        if (ok)
            QTEST(*pixels, "pixels");
    }

    void pasteFormats()
    {
        QCOMPARE(PasteAnswerWithoutDialog({ false, false, true }), std::optional<QString>(QStringLiteral("0\t0\t1\t")));
        QCOMPARE(PasteAnswerWithoutDialog({ true, false, false }), std::optional<QString>(QStringLiteral("1\t0\t0\t")));
        QCOMPARE(PasteAnswerWithoutDialog({}), std::optional<QString>(QString()));
        // One available format is answered directly and no format gives an empty answer. With two
        // there is a choice to make, so no answer comes back and the dialog is needed.
        QVERIFY(!PasteAnswerWithoutDialog({ true, false, true }));
        QCOMPARE(PasteDialogAnswer({ true, false, true }, {}), QStringLiteral("0\t0\t0\t"));
        QCOMPARE(PasteDialogAnswer({ true, false, true }, { true, true, true }), QStringLiteral("1\t0\t1\t"));
        QCOMPARE(PasteFormatsOfAnswer(QStringLiteral("1\t0\t1\t")), PasteFormats({ true, false, true }));
        // The height limits the first picture: 29 / 100 x 200 = 58 wide. The width limits the
        // second: 113 / 1000 x 100 = 11.3, cut to 11. The offsets 26 and 8 lie slightly before the
        // exact centres, 27.5 and 9.
        QCOMPARE(PastePreviewRect(QSize(200, 100), QSize(113, 29), QSize(113, 29)), QRect(26, 0, 58, 29));
        QCOMPARE(PastePreviewRect(QSize(1000, 100), QSize(113, 29), QSize(113, 29)), QRect(0, 8, 113, 11));
        QVERIFY(MissingLogoMessage(QStringLiteral("C:\\logo.bmp"))
                    .startsWith(QStringLiteral("Kan inte hitta logo:\r\nC:\\logo.bmp\r\n\r\nAnge annan")));
    }
};

// This main creates only a QCoreApplication, so tests added here must not use widgets, pixmaps or
// fonts.
QTEST_GUILESS_MAIN(TestTextEditor)
#include "test_texteditor.moc"
