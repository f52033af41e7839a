// The main grid's model and its drawing: the model passes Qt's model tester
// through resets, inserts and removals, names its columns, tells the status
// cell's look and colours the current row's group; the delegate draws the
// status icon and text where they belong; in the grid, each cell keeps its
// colour where the view's background stands for it, and the headers' kept
// sizes follow a changed title, font and sort indicator.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include "data/dataset.h"
#include "desk/listicons.h"
#include "desk/ui/visitgrid.h"
#include "desk/ui/visitlistdelegate.h"
#include "desk/visitlistmodel.h"

namespace {

// Builds an in-memory dataset with six fixed fields, whose order sets the column numbers the tests
// use: 0 ID, 1 ENAMN, 2 STATUS, 3 GILTTOM, 4 ID_Group, 5 Kundnr. Each inner list is one row in
// that order. A row may be shorter than the field list: the tests pass five texts, so Kundnr is
// never set. Adding a field anywhere but at the end shifts the literal column numbers below.
void openVisits(Dataset& ds, const QList<QStringList>& rows)
{
    QList<DatasetField> fields;
    for (const char* name : { "ID", "ENAMN", "STATUS", "GILTTOM", "ID_Group", "Kundnr" }) {
        DatasetField f;
        f.name = QString::fromLatin1(name);
        fields << f;
    }
    ds.openInMemory(fields);
    for (const QStringList& r : rows) {
        // QVERIFY returns from the enclosing function, which is why this helper returns void. A
        // failure here is recorded, but it ends only the helper; the calling test carries on with
        // the rows stored so far.
        QVERIFY(ds.append());
        for (int i = 0; i < r.size(); ++i)
            QVERIFY(ds.setText(i, r.at(i)));
        QVERIFY(ds.post());
    }
    // Puts the cursor on the first row after the appends. Tests that depend on a certain current
    // row still call moveTo themselves.
    ds.first();
}

} // namespace

// Each test builds its own dataset and model, so the tests share no state and can run in any order
// or alone. A slot whose name ends in _data supplies the rows for the slot of the same name
// without that ending.
class TestVisitListModel : public QObject {
    Q_OBJECT

private slots:
    // Table for statusLook: record id, status code, valid-to date and whether areas are in use,
    // then the expected look. The column names and types must match the QFETCH lines there, and
    // each row must give its values in the order the columns are added.
    void statusLook_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("validTo");
        QTest::addColumn<bool>("areas");
        QTest::addColumn<bool>("special");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("overlay");
        const QString now = QStringLiteral("2024-05-10 12:00");
        Q_UNUSED(now)
        QTest::newRow("no id: plain text") << ""
                                           << "2"
                                           << "" << false << false << -1 << "" << 0;
        // An id with no status still counts as a special cell. It expects icon 6, the same icon as
        // the two area rows below, so there only the text and overlay tell them apart.
        QTest::newRow("empty status") << "000001"
                                      << ""
                                      << "" << false << true << 6 << "Ej komplett" << 0;
        QTest::newRow("booked") << "000001"
                                << "1"
                                << "" << false << true << 1 << "Bokad" << 0;
        QTest::newRow("checked in") << "000001"
                                    << "2"
                                    << "" << false << true << 2 << "Incheckad" << 0;
        QTest::newRow("out, no valid-to") << "000001"
                                          << "3"
                                          << "" << false << true << 3 << "Utcheckad" << 0;
        // The valid-to day is the one before the fixed day of 2024-05-10, so the visit keeps icon
        // 3 and the plain text.
        QTest::newRow("out, passed") << "000001"
                                     << "3"
                                     << "2024-05-09" << false << true << 3 << "Utcheckad" << 0;
        // The boundary case: a valid-to date equal to today still counts as valid, although the
        // fixed time is already noon. Comparing the whole strings would get this wrong, since
        // "2024-05-10" sorts before "2024-05-10 12:00"; only the day may decide.
        QTest::newRow("out, valid today") << "000001"
                                          << "3"
                                          << "2024-05-10" << false << true << 4 << "Utcheckad (giltig)" << 0;
        QTest::newRow("out, valid later") << "000001"
                                          << "3"
                                          << "2024-06-01" << false << true << 4 << "Utcheckad (giltig)" << 0;
        // Statuses 6 and 7 get their text and overlay only when areas are in use. The overlay is
        // cast to int because its test column is an int; statusLook casts the result in the same
        // way.
        QTest::newRow("awaiting approval")
            << "000001"
            << "6"
            << "" << true << true << 6 << "Obehandlad" << int(VisitStatusLook::AreaPending);
        QTest::newRow("approval refused")
            << "000001"
            << "7"
            << "" << true << true << 6 << "Underkänd" << int(VisitStatusLook::AreaRefused);
        // The same status 6 with areas off: the cell stays special, but with icon 0, no text and
        // no overlay.
        QTest::newRow("6 without areas") << "000001"
                                         << "6"
                                         << "" << false << true << 0 << "" << 0;
        QTest::newRow("registered 0") << "000001"
                                      << "0"
                                      << "" << false << true << 0 << "" << 0;
    }
    void statusLook()
    {
        QFETCH(QString, id);
        QFETCH(QString, status);
        QFETCH(QString, validTo);
        QFETCH(bool, areas);
        QFETCH(bool, special);
        QFETCH(int, icon);
        QFETCH(QString, text);
        QFETCH(int, overlay);
        // The current time is passed in as text, so the expected looks do not depend on the day
        // the test is run.
        const VisitStatusLook look
            = StatusLookOf(id, status, validTo, QStringLiteral("2024-05-10 12:00"), areas);
        QCOMPARE(look.special, special);
        QCOMPARE(look.icon, icon);
        QCOMPARE(look.text, text);
        QCOMPARE(int(look.overlay), overlay);
    }

    void modelTester()
    {
        // The dataset is declared before the model and the tester, so it is destroyed after both
        // and outlives whatever refers to it.
        Dataset ds;
        openVisits(ds, { { "000001", "Ek", "1", "", "1" }, { "000002", "Al", "2", "", "1" } });
        VisitListModel model;
        // The tester is attached while the model is still empty, so it watches the change made by
        // setDataset as well as the later ones. In QtTest mode a broken model rule is reported as
        // a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setDataset(&ds);
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(ds.append());
        QVERIFY(ds.setText(0, QStringLiteral("000003")));
        QVERIFY(ds.post());
        QCOMPARE(model.rowCount(), 3);
        // Deletes the first row rather than the last, so the rows behind it have to move up while
        // the tester watches.
        QVERIFY(ds.moveTo(0));
        QVERIFY(ds.deleteRow());
        QCOMPARE(model.rowCount(), 2);
        QVERIFY(ds.setSort(QStringLiteral("ENAMN")));
        // Hiding ENAMN takes the column out of the model altogether: six fields give five columns.
        ds.setFieldVisible(1, false);
        QCOMPARE(model.columnCount(), 5);
        // Turns the highlight on just before closing, so the close happens with a group set and
        // the model must still end up with no rows.
        model.setGroupHighlight(true, 1);
        ds.close();
        QCOMPARE(model.rowCount(), 0);
    }

    void columnsAndRoles()
    {
        Dataset ds;
        openVisits(ds,
            { { "000001", "Ek", "1", "", "4" }, { "000002", "Al", "2", "", "4" },
                { "000003", "By", "3", "", "5" } });
        VisitListModel model;
        model.setDataset(&ds);
        // openVisits gives its fields nothing but a name. Kundnr has no kind of its own here and
        // comes back as Other, while a kind that no field supplies gives column -1.
        QCOMPARE(model.columnKind(0), VisitColumn::Id);
        QCOMPARE(model.columnKind(2), VisitColumn::Status);
        QCOMPARE(model.columnKind(4), VisitColumn::IdGroup);
        QCOMPARE(model.columnKind(5), VisitColumn::Other);
        QCOMPARE(model.columnOfKind(VisitColumn::Enamn), 1);
        QCOMPARE(model.columnOfKind(VisitColumn::CheckIn), -1);
        QVERIFY(!(model.flags(model.index(0, 1)) & Qt::ItemIsEditable));

        // Only the status column carries a look; other columns are text.
        QVERIFY(!model.index(0, 1).data(VisitListModel::StatusLookRole).isValid());
        QCOMPARE(model.index(1, 2).data(VisitListModel::StatusLookRole).value<VisitStatusLook>().text,
            QStringLiteral("Incheckad"));

        // The current row's group: the other rows of group 4, not the current row itself.
        QVERIFY(ds.moveTo(0));
        // Rows 0 and 1 are in group 4 and row 2 is in group 5. With row 0 current, only row 1 is a
        // group row.
        model.setGroupHighlight(true, 4);
        QCOMPARE(model.index(0, 0).data(VisitListModel::CurrentRowRole).toBool(), true);
        QCOMPARE(model.index(0, 0).data(VisitListModel::GroupRowRole).toBool(), false);
        QCOMPARE(model.index(1, 0).data(VisitListModel::GroupRowRole).toBool(), true);
        // Asked of column 3, not the group column, because the colour applies beyond the cell that
        // holds the group number.
        QCOMPARE(model.index(1, 3).data(Qt::BackgroundRole).value<QColor>(), GroupRowColour());
        QCOMPARE(model.index(2, 0).data(VisitListModel::GroupRowRole).toBool(), false);
        // The group number is left at 4, so it is the flag alone that switches the group rows off.
        model.setGroupHighlight(false, 4);
        QCOMPARE(model.index(1, 0).data(VisitListModel::GroupRowRole).toBool(), false);

        // Moving the current row repaints the rows that change.
        model.setGroupHighlight(true, 4);
        // The spy is created after the highlight is set, so it counts only the signals caused by
        // moving the cursor.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(ds.moveTo(1));
        QVERIFY(!changed.isEmpty());
        // The two rows have changed places: row 0 is now the group row and row 1 the current one.
        QCOMPARE(model.index(0, 0).data(VisitListModel::GroupRowRole).toBool(), true);
        QCOMPARE(model.index(1, 0).data(VisitListModel::CurrentRowRole).toBool(), true);
    }

    // The status cell: icon 1 pixel from the left at the top, the text at the
    // icon's width plus 4; an area overlay over it.
    void delegateDrawsStatus()
    {
        Dataset ds;
        openVisits(ds, { { "000001", "Ek", "6", "", "" }, { "000002", "Al", "2", "", "" } });
        VisitListModel model;
        model.setDataset(&ds);
        // With areas in use, row 0 with status 6 is drawn as an area case. Row 1 with status 2 is
        // the ordinary checked-in cell.
        model.setAreasInUse(true);
        VisitListDelegate delegate;

        // Paints one cell onto a white image without any view, so each pixel that is not white
        // comes from the delegate. The palette is set in full here to keep the colours independent
        // of the desktop's theme.
        auto render = [&](int row, int column) {
            QImage image(120, 20, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 120, 20);
            option.palette.setColor(QPalette::Base, Qt::white);
            option.palette.setColor(QPalette::Text, Qt::black);
            option.palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
            option.palette.setColor(QPalette::HighlightedText, Qt::white);
            delegate.paint(&p, option, model.index(row, column));
            // The painter has to finish before the image it paints on is handed back.
            p.end();
            return image;
        };
        // The option carries no selected state, so the row counts as current only through the
        // dataset's cursor. The bottom right pixel is checked because it lies away from the icon
        // and the text.
        QVERIFY(ds.moveTo(0));
        const QImage current = render(0, 2);
        // The current row is filled with the highlight colour.
        QCOMPARE(current.pixelColor(119, 19), QColor(0, 0, 128));
        // Row 2 is checked in: icon 2 at (1, 0).
        const QImage checkedIn = render(1, 2);
        const QImage icon = StatusIcon(2).toImage().convertToFormat(QImage::Format_ARGB32);
        // Pixel (8, 8) of the icon is expected at (9, 8) in the cell, as the icon starts one pixel
        // in from the left.
        QCOMPARE(checkedIn.pixelColor(1 + 8, 8), icon.pixelColor(8, 8));
        // Its text starts after the icon: nothing dark left of x = 20, something dark right of it.
        auto darkIn = [](const QImage& image, int x0, int x1) {
            // Searches columns x0 up to but not including x1 over the full height. Lightness runs
            // from 0 to 255, and below 100 counts as dark.
            for (int x = x0; x < x1; ++x) {
                for (int y = 0; y < image.height(); ++y) {
                    if (image.pixelColor(x, y).lightness() < 100)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(darkIn(checkedIn, 20, 119));
        // ENAMN is a plain text column: its text must leave the first two pixel columns free and
        // show up before x = 40.
        const QImage plain = render(1, 1);
        QVERIFY(darkIn(plain, 2, 40));
        QVERIFY(!darkIn(plain, 0, 2));
    }

    // The current row in the highlight, its group in the group colour, the
    // other rows in the view's base colour, whatever the viewport's background.
    void gridCellColours_data()
    {
        QTest::addColumn<bool>("alternating");
        QTest::addColumn<bool>("ownViewportColour");
        QTest::newRow("plain rows") << false << false;
        QTest::newRow("alternating rows") << true << false;
        QTest::newRow("a viewport of another colour") << false << true;
    }

    void gridCellColours()
    {
        QFETCH(bool, alternating);
        QFETCH(bool, ownViewportColour);
        // The four rows cover the cases: row 0 becomes the current one, row 1 shares its group 4,
        // and rows 2 and 3 belong to other groups. Row 3 has an odd index, so it is the one that
        // alternating colours would tint.
        Dataset ds;
        openVisits(ds,
            { { "000001", "Ek", "1", "", "4" }, { "000002", "Al", "1", "", "4" }, { "000003", "By", "1", "", "5" },
                { "000004", "Ås", "1", "", "6" } });
        VisitListModel model;
        model.setDataset(&ds);
        VisitGrid grid;
        VisitListDelegate delegate;
        grid.setItemDelegate(&delegate);
        grid.setModel(&model);
        // Every role gets a colour of its own, so a cell filled from the wrong role shows up in
        // the comparison.
        QPalette palette = grid.palette();
        palette.setColor(QPalette::Base, QColor(250, 250, 240));
        palette.setColor(QPalette::AlternateBase, QColor(220, 235, 220));
        palette.setColor(QPalette::Highlight, QColor(0, 0, 128));
        grid.setPalette(palette);
        grid.setAlternatingRowColors(alternating);
        if (ownViewportColour) {
            // Only the viewport's palette is changed. The cells must still take their base colour
            // from the grid's palette.
            QPalette own = grid.viewport()->palette();
            own.setColor(QPalette::Base, QColor(90, 20, 20));
            grid.viewport()->setPalette(own);
        }
        // Column 3 and all four rows have to fit inside this size, as the pixels are read from a
        // picture of the grid.
        grid.resize(500, 200);
        QVERIFY(ds.moveTo(0));
        model.setGroupHighlight(true, 4);
        const QImage shot = grid.grab().toImage();
        // Samples the middle of column 3, three pixels below the row's top. GILTTOM is empty in
        // these rows, so no text can cover that spot. Cell positions are relative to the viewport
        // but the picture includes the headers, hence the mapping to the grid.
        const auto cellColour = [&](int row) {
            const QPoint inViewport(grid.columnViewportPosition(3) + grid.columnWidth(3) / 2, grid.rowViewportPosition(row) + 3);
            return shot.pixelColor(grid.viewport()->mapTo(&grid, inViewport));
        };
        QCOMPARE(cellColour(0), QColor(0, 0, 128));
        QCOMPARE(cellColour(1), GroupRowColour());
        QCOMPARE(cellColour(2), QColor(250, 250, 240));
        // The delegate draws its own colours: alternating rows show none of theirs.
        QCOMPARE(cellColour(3), QColor(250, 250, 240));
    }

    // A title's size is measured once; a new title, another font or the sort
    // indicator shown gives its new size.
    void headerSizesFollowTitles()
    {
        Dataset ds;
        openVisits(ds, { { "000001", "Ek", "1", "", "4" } });
        VisitListModel model;
        model.setDataset(&ds);
        VisitGrid grid;
        grid.setModel(&model);
        auto* titles = qobject_cast<TextHeader*>(grid.horizontalHeader());
        QVERIFY(titles);
        QVERIFY(qobject_cast<TextHeader*>(grid.verticalHeader()));
        // A standard header on the same model serves as the reference: whatever it measures is
        // what the grid's header must report, so no sizes are written into the test.
        QHeaderView plain(Qt::Horizontal);
        plain.setModel(&model);
        // (The header keeps its own size until its font changes: after a sort
        // indicator is shown only the sections are compared.)
        const auto sameSizes = [&](const char* step, bool header = true) {
            // A failure leaves only the lambda, so later steps still run; the step text in the
            // message tells which one failed.
            for (int c = 0; c < model.columnCount(); ++c)
                QVERIFY2(titles->sectionSizeHint(c) == plain.sectionSizeHint(c), step);
            QVERIFY2(!header || titles->sizeHint() == plain.sizeHint(), step);
        };
        sameSizes("measured");
        QVERIFY(titles->keptSizes() > 0);
        // Repeats the same comparison now that sizes are kept, so the answers from the kept sizes
        // are checked as well as the first measurement.
        sameSizes("kept");
        ds.setDisplayLabel(1, QStringLiteral("Efternamn på besökaren"));
        // The label is changed in the dataset; this call on the model comes before the comparison
        // so that the headers can learn of the new title.
        model.tellTitlesIfChanged();
        sameSizes("a longer title");
        QFont larger = grid.font();
        larger.setPixelSize(24);
        // The font, like the sort indicator below, is given to both headers; otherwise the
        // reference would still measure the old state.
        titles->setFont(larger);
        plain.setFont(larger);
        sameSizes("a larger font");
        titles->setSortIndicatorShown(true);
        plain.setSortIndicatorShown(true);
        sameSizes("the sort indicator shown", false);
    }

    void ownTabIcon()
    {
        // Pure red is easy to compare exactly: the middle of the icon must take the colour given,
        // while the corner stays transparent.
        const QPixmap red = ColouredOwnTabIcon(QColor(255, 0, 0));
        const QImage image = red.toImage().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.pixelColor(8, 8), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0); // the mask colour is transparent
        // A colour text that is none gives the plain colour.
        const QImage plain = VisitTabIconFor(QStringLiteral("Egen3"), QStringLiteral("zz")).toImage();
        QCOMPARE(plain.pixelColor(8, 8), PlainOwnTabColour());
        // An unknown name gives a null pixmap, whereas a known one gives an icon even with an
        // empty colour text.
        QVERIFY(VisitTabIconFor(QStringLiteral("Okänd"), QString()).isNull());
        QVERIFY(!VisitTabIconFor(QStringLiteral("Arkiv"), QString()).isNull());
        // There is no icon 7, though 7 is a status: the look for that status uses icon 6.
        QVERIFY(StatusIcon(7).isNull());
    }
};

// The tests use widgets and pixmaps, which need the application object this macro creates. The
// class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included at the end.
QTEST_MAIN(TestVisitListModel)
#include "test_visitlistmodel.moc"
