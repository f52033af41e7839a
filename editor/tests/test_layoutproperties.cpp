/*
 * Checks the property dialogs of a layout: card size and choices, list layouts, label sheets and
 * encoding tracks. The data takes the same route in most slots: texts as typed go through an
 * accepting function, which checks them, fills in what was left empty and works out the geometry.
 * The accepted settings are then written into a LayoutHeader, for lists also a ListTable, and from
 * there into record text, which is read back for comparison. Refused input gives an error and must
 * leave the target as it was. Geometry is in editor pixels, 4 to the millimetre.
 */
#include "editor/layoutproperties.h"

#include "layout/layout.h"

#include <QTemporaryDir>
#include <QTest>

class TestLayoutProperties : public QObject {
    Q_OBJECT

private slots:
    void cardSizeMatchesPresets_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("preset");
        QTest::addColumn<int>("landscape"); // -1 left as it was
        QTest::addColumn<QString>("shownWidth");
        QTest::addColumn<QString>("shownHeight");
        // Sizes match in both orientations and with a comma or a point, and come back with a comma
        // and two decimals.
        QTest::newRow("CR80 landscape") << "85,5" << "54" << 2 << 1 << "85,50" << "54,00";
        QTest::newRow("CR80 portrait with a point") << "54.00" << "85.5" << 2 << 0 << "54,00" << "85,50";
        // The match is exact enough to tell 85,6 from 85,5. Without a preset the orientation stays
        // unset, so the caller can leave its own choice alone.
        QTest::newRow("85,6 is no preset") << "85,6" << "54" << 3 << -1 << "85,60" << "54,00";
        QTest::newRow("A4 landscape") << "297" << "210" << 0 << 1 << "297,00" << "210,00";
        QTest::newRow("card insert") << "50" << "82" << 1 << 0 << "50,00" << "82,00";
        QTest::newRow("not a number") << "bred" << "54" << 3 << -1 << "0,00" << "54,00";
    }
    void cardSizeMatchesPresets()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(int, preset);
        QFETCH(int, landscape);
        const CardSizeFields fields = MatchCardSize(width, height);
        QCOMPARE(fields.preset, preset);
        // The orientation is an optional bool; -1 stands for unset so that one int column covers
        // all three cases.
        QCOMPARE(fields.landscape.has_value() ? int(*fields.landscape) : -1, landscape);
        QTEST(fields.width, "shownWidth");
        QTEST(fields.height, "shownHeight");
    }

    void presetSizesFollowTheOrientation()
    {
        QCOMPARE(PresetSizeTexts(0, true), std::make_optional(std::make_pair(QStringLiteral("297,00"), QStringLiteral("210,00"))));
        QCOMPARE(PresetSizeTexts(2, false), std::make_optional(std::make_pair(QStringLiteral("54,00"), QStringLiteral("85,50"))));
        // An own size has no fixed measures, so there are no texts to fill in.
        QVERIFY(!PresetSizeTexts(kOwnCardSize, false));
    }

    void cardChoicesGoIntoTheHeader_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("backText");
        QTest::addColumn<int>("chipIndex");
        QTest::addColumn<QString>("tableText");
        QTest::addColumn<QString>("header");
        // Entries in brackets are fixed choices, not file names: front and back is stored as
        // BacksideNewPage, while front only and none leave their field out of the header.
        QTest::newRow("front and back")
            << "[Fram och baksida]" << "[Ingen]" << 0 << "[Ingen]" << "typcsz\tver4.20\twid85,60\thei54,00\tmalBacksideNewPage\t";
        QTest::newRow("front only, a back side, a table")
            << "[Framsida]" << "Baksida1" << 0 << "VilmaroN" << "typcsz\tver4.20\twid85,60\thei54,00\tbakBaksida1\ttblVilmaroN\t";
        // The chip layout is taken from the choice's text, but only when the index is not 0; the
        // other rows pass the same text and get no che field.
        QTest::newRow("a template and a chip layout")
            << "A4mall" << "[Ingen]" << 1 << "[Ingen]" << "typcsz\tver4.20\twid85,60\thei54,00\tmalA4mall\tchechip.vmx\t";
    }
    void cardChoicesGoIntoTheHeader()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, backText);
        QFETCH(int, chipIndex);
        QFETCH(QString, tableText);
        CardProperties choice;
        choice.width = QStringLiteral("85,6");
        choice.height = QStringLiteral("54");
        choice.templateText = templateText;
        choice.backText = backText;
        choice.chipIndex = chipIndex;
        choice.chipText = QStringLiteral("chip.vmx");
        choice.tableText = tableText;
        LayoutHeader header;
        // Old values are put in first, so a choice of none has to clear them and not merely skip
        // writing.
        header.templateName = QStringLiteral("old");
        header.table = QStringLiteral("old");
        // Starts as true, so the check below shows that the function itself sets it to false.
        bool print = true;
        QString error;
        QVERIFY(ApplyCardProperties(choice, CardListEntries(), &header, &print, &error));
        QVERIFY(!print);
        QTEST(LayoutObject::make(header).line().text(), "header");
        // The stored name has to lead back to the entry that was chosen, also for the fixed ones.
        QCOMPARE(TemplateShownText(header.templateName, CardListEntries()), templateText);
    }

    void aSizeThatIsNoNumberIsRefused()
    {
        CardProperties choice;
        choice.width = QStringLiteral("8x");
        choice.height = QStringLiteral("54");
        LayoutHeader header;
        const LayoutHeader before = header;
        bool print = false;
        QString error;
        // Here the text is refused, whereas MatchCardSize shows a text that is no number as 0,00.
        QVERIFY(!ApplyCardProperties(choice, CardListEntries(), &header, &print, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(header, before);
    }

    void listsOfTheLayoutFolder()
    {
        QTemporaryDir dir;
        for (const char* name : { "B.vmm", "a.vmm", "x.vmc", "chip.vmx", "t.tab", "two.dots.vmm" }) {
            QFile file(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const CardListEntries entries;
        // Names are cut at the first dot, so two.dots.vmm becomes two, and sorted ignoring case,
        // so a comes before B. The fixed entries stay in front of the sorted ones.
        QCOMPARE(TemplateEntries(ListLayoutNames(dir.path(), QStringLiteral("*.vmm")), entries),
            QStringList({ "[Framsida]", "[Fram och baksida]", "a", "B", "two" }));
        QCOMPARE(NoneFirstEntries(ListLayoutNames(dir.path(), QStringLiteral("*.vmc")), entries), QStringList({ "[Ingen]", "x" }));
        // The chip list is to hold names with their extension, which ListLayoutNames cuts off, so
        // it is put back here before the entries are built.
        const QStringList chips = ChipLayoutEntries(ListLayoutNames(dir.path(), QStringLiteral("*.vmx")) .replaceInStrings(QStringLiteral("chip"), QStringLiteral("chip.vmx")), entries);
        QCOMPARE(chips, QStringList({ "(Används ej)", "chip.vmx" }));
        // The text for an empty list is not the same string as the first entry above, and both are
        // compared letter by letter.
        QCOMPARE(ChipLayoutEntries({}, entries), QStringList({ "(Använs ej)" }));
        // The header may name the layout without extension and in another case. A name that is not
        // in the list gives 0, the entry for no chip layout.
        QCOMPARE(ChipLayoutIndex(chips, QStringLiteral("CHIP")), 1);
        QCOMPARE(ChipLayoutIndex(chips, QStringLiteral("other")), 0);
        // With no table stored, a single table is not chosen by itself, but with two or more the
        // first one is shown.
        QCOMPARE(TableShownText(QString(), { "[Ingen]", "A" }), QStringLiteral("[Ingen]"));
        QCOMPARE(TableShownText(QString(), { "[Ingen]", "A", "B" }), QStringLiteral("A"));
        QCOMPARE(TableShownText(QStringLiteral("B"), { "[Ingen]", "A", "B" }), QStringLiteral("B"));
    }

    void pagePresets_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<int>("list");
        QTest::addColumn<int>("label");
        QTest::newRow("A4") << "210" << "297" << 0 << 0;
        QTest::newRow("landscape") << "297" << "210" << 1 << 1;
        // The list preset takes 210,00 as 210, while the label preset does not. 2 stands for no
        // preset.
        QTest::newRow("210,00 matches lists only") << "210,00" << "297" << 0 << 2;
        QTest::newRow("210 x 290") << "210" << "290" << 2 << 2;
    }
    void pagePresets()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QTEST(int(ListPagePreset(width, height)), "list");
        QTEST(int(LabelPagePreset(width, height)), "label");
    }

    void listOkKeepsTheRowHeightAndFillsMargins()
    {
        ListLayoutSettings s;
        s.top = QString();
        s.right = QStringLiteral(" ");
        s.rowHeight = QStringLiteral("7,5");
        s.rowFontSize = QStringLiteral("12,5");
        s.lineSize = QString();
        AcceptListSettings(&s);
        QCOMPARE(s.top, QStringLiteral("0"));
        QCOMPARE(s.right, QStringLiteral("0"));
        QCOMPARE(s.rowHeight, QStringLiteral("7,5"));
        QCOMPARE(s.rowFontSize, QStringLiteral("12,5"));
        // The typed text keeps its decimal, while the font gets a whole number of points.
        QCOMPARE(s.rowFont.points, 12.0);
        QCOMPARE(s.lineSize, QStringLiteral("0,25"));
        // The corners are the sheet less its margins, times 4: left 20 * 4 = 80, top 0, right 210
        // * 4 = 840, bottom (297 - 10) * 4 = 1148. QRect is built from two points because its
        // right and bottom are then exactly these values; a width and height would put them one
        // pixel short.
        QCOMPARE(s.table_, QRect(QPoint(80, 0), QPoint(840, 1148)));
    }

    void listSettingsRoundTripThroughTheLayout()
    {
        ListLayoutSettings s;
        s.width = QStringLiteral("297");
        s.height = QStringLiteral("210");
        // One column with a heading and one without, as they are stored differently: the second
        // gets no equals sign.
        s.columns = { { QStringLiteral("Namn[DB]"), QStringLiteral("Besökare"), QStringLiteral("60,00") },
            { QStringLiteral("Företag[DB]"), QString(), QStringLiteral("45,50") } };
        s.rowHeight = QStringLiteral("6");
        // Three different bytes, so a change in the order of the colour parts would show after the
        // round trip.
        s.lineColour = 0x123456;
        AcceptListSettings(&s);
        LayoutHeader header;
        ListTable table;
        WriteListSettings(s, &header, &table);
        // Names and widths go into two separate lists, and the position alone ties a width to its
        // column.
        QCOMPARE(table.columnNames, QStringLiteral("Namn[DB]=Besökare;Företag[DB]"));
        QCOMPARE(table.columnWidths, QStringLiteral("60,00;45,50"));
        // Copied out within the same statement, because the object it is read from is a temporary.
        const ListTable read = *LayoutObject::read(LayoutObject::make(table).line()).as<ListTable>();
        const ListLayoutSettings back = ListSettingsOf(header, &read);
        QCOMPARE(back.columns, s.columns);
        QCOMPARE(back.left, QStringLiteral("20,00"));
        QCOMPARE(back.right, QStringLiteral("10"));
        QCOMPARE(back.bottom, QStringLiteral("10"));
        QCOMPARE(back.rowHeight, QStringLiteral("6"));
        QCOMPARE(back.lineColour, 0x123456);
        QCOMPARE(ListPagePreset(back.width, back.height), PagePreset::A4Landscape);
    }

    void columns()
    {
        const ListColumn headed { QStringLiteral("Namn[DB]"), QStringLiteral("Gäst"), QStringLiteral("40,00") };
        QCOMPARE(ListColumnEntry(headed), QStringLiteral("Namn[DB]=Gäst\t40,00"));
        QCOMPARE(ParseListColumn(ListColumnEntry(headed)), headed);
        // A missing width falls back to 40,00.
        QCOMPARE(ParseListColumn(QStringLiteral("Namn[DB]\t")).width, QStringLiteral("40,00"));
        const QStringList fields { "A", "B", "C" };
        QCOMPARE(NextColumnFieldIndex(fields, QString()), 0);
        // Proposes the field after the last one used and starts again at the first after the end.
        // An unknown or empty field also gives the first.
        QCOMPARE(NextColumnFieldIndex(fields, QStringLiteral("A")), 1);
        QCOMPARE(NextColumnFieldIndex(fields, QStringLiteral("C")), 0);
        QCOMPARE(NextColumnFieldIndex(fields, QStringLiteral("X")), 0);
        QCOMPARE(ColumnMarkerPixel(QStringLiteral("40,5")), std::optional<int>(162));
        QVERIFY(!ColumnMarkerPixel(QStringLiteral("bred")));
        // The marker does not give back every width: 155 / 4 is 38,75 mm, yet the result is 40,00,
        // so dragging moves in coarse steps, while the opposite call turns 40,5 into pixel 162
        // exactly.
        QCOMPARE(ColumnWidthAtMarker(155), QStringLiteral("40,00"));
    }

    void labelSheetGrid_data()
    {
        QTest::addColumn<QStringList>("fields"); // width height columns rows top bottom left right
        QTest::addColumn<double>("across");
        QTest::addColumn<double>("down");
        QTest::addColumn<QRect>("first");
        // The pitch is the sheet less its margins divided by the labels: 210 * 4 / 3 = 280 across
        // and 297 * 4 / 7 = 169.71 down. The pitch keeps its fraction and only the first label is
        // rounded, to 170, so the error does not add up from row to row.
        QTest::newRow("defaults") << QStringList { "210", "297", "3", "7", "0", "0", "0", "0" } << 280.0
                                  << 169.71428571428572 << QRect(QPoint(0, 0), QPoint(280, 170));
        // (210 - 20) * 4 / 2 = 380 and (297 - 20) * 4 / 5 = 221.6. The lower corner is rounded
        // after the margin is added: 40 + 221.6 gives 262.
        QTest::newRow("10 mm margins, 2 x 5") << QStringList { "210", "297", "2", "5", "10", "10", "10", "10" } << 380.0
                                              << 221.6 << QRect(QPoint(40, 40), QPoint(420, 262));
        QTest::newRow("emptied margins") << QStringList { "210", "297", "1", "1", "", "", "", "" } << 840.0 << 1188.0
                                         << QRect(QPoint(0, 0), QPoint(840, 1188));
    }
    void labelSheetGrid()
    {
        QFETCH(QStringList, fields);
        QFETCH(double, across);
        QFETCH(double, down);
        LabelSheetInput input { fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6], fields[7], {} };
        LabelSheetSettings s;
        QString error;
        QVERIFY(AcceptLabelSheet(input, &s, &error));
        // Pitches are doubles from a division, so they are compared within a small distance.
        QVERIFY(qAbs(s.pitchAcross - across) < 1e-9);
        QVERIFY(qAbs(s.pitchDown - down) < 1e-9);
        QTEST(s.firstLabel, "first");
        // Margins left empty must come out with a text, as the last row passes none.
        for (const QString* margin : { &s.top, &s.bottom, &s.left, &s.right })
            QVERIFY(!margin->isEmpty());
    }

    void labelSheetRefusesNoLabels_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("rows");
        QTest::newRow("0 columns") << "0" << "7";
        QTest::newRow("0 rows") << "3" << "0";
        QTest::newRow("negative") << "-2" << "7";
        // The number of labels has to be whole, though a decimal comma is accepted in measures.
        QTest::newRow("not whole") << "2,5" << "7";
        QTest::newRow("empty") << "" << "7";
    }
    void labelSheetRefusesNoLabels()
    {
        QFETCH(QString, columns);
        QFETCH(QString, rows);
        LabelSheetSettings s;
        // Set before the copy is taken, so that a refusal which reset the settings or took over
        // the input would be noticed.
        s.columns = 4;
        const LabelSheetSettings before = s;
        LabelSheetInput input = LabelSheetInputOf(s);
        input.columns = columns;
        input.rows = rows;
        QString error;
        QVERIFY(!AcceptLabelSheet(input, &s, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(s, before);
    }

    void labelSheetRoundTripsThroughTheHeader()
    {
        LabelSheetSettings s;
        // The last eight texts but the table are columns, rows, top, bottom, left and right after
        // the size. The four margins all differ, so two that changed places would show in the
        // header line.
        LabelSheetInput input { "210", "297", "2", "8", "5", "6", "7", "8", "VilmaroN" };
        QString error;
        QVERIFY(AcceptLabelSheet(input, &s, &error));
        LayoutHeader header;
        // A label sheet has no page template: the name set here must be gone from the line below.
        header.templateName = QStringLiteral("mall");
        WriteLabelSheetSettings(s, &header);
        const QString line = LayoutObject::make(header).line().text();
        QCOMPARE(line, QStringLiteral("typcsz\tver4.20\twid210,00\thei297,00\ttblVilmaroN\temt5\teml7\temr8\temb6\tetk2\tetr8\t"));
        const LayoutHeader read = *LayoutObject::read(line).as<LayoutHeader>();
        QCOMPARE(LabelSheetSettingsOf(read), s);
    }

    void encodingTracks()
    {
        // The field is shown as Kortnummer and stored as kortnr. Setting the tracks translates one
        // way and reading them translates back, so both calls need the same list.
        const DataFieldList fields({ QStringLiteral("Kortnummer=kortnr") });
        LayoutHeader header;
        // Picture 24 is for a header without encoding; a track or a chip layout gives 4.
        QCOMPARE(EncodingButtonPicture(header), 24);
        SetEncodingTracks(&header, QStringLiteral("%{Kortnummer[DB]}?"), QString(), QString(), fields);
        QVERIFY(header.track1.startsWith(QLatin1String("!!special:")));
        QVERIFY(header.track1.contains(QLatin1String("kortnr")));
        QCOMPARE(EncodingButtonPicture(header), 4);
        QCOMPARE(EncodingTracksOf(header, fields).first(), QStringLiteral("%{Kortnummer[DB]}?"));
        SetEncodingTracks(&header, QString(), QString(), QString(), fields);
        // Emptied tracks leave no mt1 field behind, not even an empty one.
        QVERIFY(!LayoutObject::make(header).line().text().contains(QLatin1String("mt1")));
        QCOMPARE(EncodingButtonPicture(header), 24);
        // The tracks are empty again at this point, so the chip layout alone has to change the
        // picture.
        header.chipLayout = QStringLiteral("chip");
        QCOMPARE(EncodingButtonPicture(header), 4);
    }
};

// Runs under a QCoreApplication, so the checks need no display. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLayoutProperties)
#include "test_layoutproperties.moc"
