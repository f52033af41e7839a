// The grid over a dataset: the stored column lists applied, title sorting,
// and the model a view shows, checked by Qt's model tester while rows change.
#include <QAbstractItemModelTester>
#include <QColor>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "data/dataset.h"
#include "data/gridcolumns.h"

namespace {

// Drives a DatasetModel over a Dataset and compares what a view would read and be told with what
// the dataset holds. Tests on fixed rows start from fill(), those that open a list again with
// another statement start from openFiveRows(), and titles() and widths() read the shown columns
// back in order. Signal spies count the model's resets, row replacements and header changes, so
// they are attached after the first setup. The tests with a database keep all its users in an
// inner block, which ends before the connection is removed.
DatasetField field(const QString& name, FieldType type)
{
    DatasetField f;
    f.name = name;
    f.type = type;
    return f;
}

// Opens the dataset in memory and adds three rows the way a user would, so it is back in browsing
// when the test begins.
void fill(Dataset& ds)
{
    DatasetField id = field(QStringLiteral("ID"), FieldType::AutoInc);
    id.autoValue = true;
    ds.openInMemory({ id, field(QStringLiteral("NAMN"), FieldType::WideString), field(QStringLiteral("TEL"), FieldType::WideString),
                      field(QStringLiteral("ORT"), FieldType::WideString) });
    // The first value of each row is only for the reader: ID is an auto value and is not set
    // below. The names stand in neither ascending nor descending order, so both sorts have to move
    // rows.
    const QList<QVariantList> rows { { 1, "Östen", "040-1", "Lund" }, { 2, "anna", "08-2", "Malmö" }, { 3, "Åsa", "", "Ystad" } };
    for (const QVariantList& row : rows) {
        ds.append();
        ds.setValue(QStringLiteral("NAMN"), row[1]);
        ds.setValue(QStringLiteral("TEL"), row[2]);
        ds.setValue(QStringLiteral("ORT"), row[3]);
        // The new row is pending until it is posted; cancel() would take it away again.
        ds.post();
    }
}

// Hidden fields have no column in the model, so they are missing from this list too.
QStringList titles(const DatasetModel& grid)
{
    QStringList out;
    for (int c = 0; c < grid.columnCount(); ++c)
        out << grid.headerData(c, Qt::Horizontal).toString();
    return out;
}

// An in-memory database on the connection name with the table T (ID, NAMN, ORT) of five rows.
bool openFiveRows(QSqlDatabase& db, const QString& name)
{
    // db is a handle on the named connection. The caller must let go of it, and of whatever else
    // uses the connection, before removing the name.
    db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        return false;
    QSqlQuery q(db);
    bool ok = q.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAMN TEXT, ORT TEXT)"));
    // Stops at the first failed insert and returns that failure. The texts carry the id, as in
    // namn3 and ort3, so a single cell tells which row is shown.
    for (int id = 1; ok && id <= 5; ++id)
        ok = q.exec(QStringLiteral("INSERT INTO T VALUES (%1, 'namn%1', 'ort%1')").arg(id));
    return ok;
}

// In the same column order as titles(), so the two lists can be read side by side.
QList<int> widths(const DatasetModel& grid)
{
    QList<int> out;
    for (int c = 0; c < grid.columnCount(); ++c)
        out << grid.columnWidth(c);
    return out;
}

} // namespace

// The tests share no state: each builds its own dataset and model. The dataset is declared before
// the model, so it is destroyed after the model that reads it.
class TestGridColumns : public QObject {
    Q_OBJECT

private slots:
    // "*" shows only the fields of the widths list, in its order and widths.
    void onlyListedFields()
    {
        Dataset ds;
        fill(ds);
        DatasetModel grid;
        // Attached while the model is still empty, so the step from no columns to the chosen ones
        // is checked as well.
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Both shown fields have a width of their own, so the default of 40 is not seen in the
        // result.
        QVERIFY(ApplyGridColumns(QStringLiteral("NAMN=120;TEL=80"), QString(), QStringLiteral("*"), 40, &ds, &grid));
        QCOMPARE(titles(grid), (QStringList { "NAMN", "TEL" }));
        QCOMPARE(widths(grid), (QList<int> { 120, 80 }));
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.data(grid.index(0, 0)).toString(), QStringLiteral("Östen"));
    }

    // Applies widths, captions, hidden fields and alignments in one call, with odd entries among
    // them: a name without a width, a width that is no number, names and letters in lower case and
    // unusable alignments. A second call with empty lists then shows what falls back to the
    // defaults.
    void orderCaptionsHiddenAlignments()
    {
        Dataset ds;
        fill(ds);
        DatasetModel grid;
        grid.setDataset(&ds);
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The entry without "=" moves nothing but takes position 1.
        QVERIFY(ApplyGridColumnsEx(QStringLiteral("TEL=50\tX\tID=abc\t"), QStringLiteral("NAMN=Namn;TEL=Telefon"), QStringLiteral("ort"), 33,
                                   nullptr, &grid, false, QStringLiteral("ID=R;TEL=c;NAMN=-1;ORT=x")));
        // From ID, NAMN, TEL, ORT: TEL goes to position 0, giving TEL, ID, NAMN, ORT. X uses up
        // position 1, and ID goes to position 2, which gives this order.
        QCOMPARE(ds.fieldNames(), (QStringList { "TEL", "NAMN", "ID", "ORT" }));
        // ORT is hidden though the list says ort, so names are matched without regard to case. It
        // remains a field of the dataset and only loses its column.
        QCOMPARE(titles(grid), (QStringList { "Telefon", "Namn", "ID" }));
        // ID has "abc" and NAMN is not in the widths list; both get the default of 33.
        QCOMPARE(widths(grid), (QList<int> { 50, 33, 33 }));
        // The vertical bits are masked off, so only left, centre or right is compared.
        const auto alignment = [&](int column) { return grid.data(grid.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask; };
        QCOMPARE(alignment(0), Qt::Alignment(Qt::AlignHCenter));
        // NAMN was given -1, which is no alignment letter, and stays at the left.
        QCOMPARE(alignment(1), Qt::Alignment(Qt::AlignLeft));
        QCOMPARE(alignment(2), Qt::Alignment(Qt::AlignRight));
        const auto title = [&](int column) { return grid.headerData(column, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask; };
        // With the flag before the alignments false, a title is aligned as its column is.
        QCOMPARE(title(2), Qt::Alignment(Qt::AlignRight));
        // The dataset may be null because the grid already has one. The flag is now true, which
        // centres the titles, and the empty hidden list brings ORT back as the fourth column.
        QVERIFY(ApplyGridColumnsEx(QString(), QString(), QString(), 20, nullptr, &grid, true, QString()));
        QCOMPARE(title(2), Qt::Alignment(Qt::AlignHCenter));
        QCOMPARE(grid.columnCount(), 4);
        QCOMPARE(widths(grid), (QList<int> { 20, 20, 20, 20 }));
    }

    // A missing grid or a grid with no dataset at all gives false. The null dataset accepted in
    // the test above worked only because that grid had been given one before.
    void withoutGridOrDataset()
    {
        Dataset ds;
        fill(ds);
        DatasetModel empty;
        QVERIFY(!ApplyGridColumns(QString(), QString(), QString(), 10, &ds, nullptr));
        QVERIFY(!ApplyGridColumns(QString(), QString(), QString(), 10, nullptr, &empty));
    }

    // A title click sorts ascending, the next descending, the third ascending
    // again; only the sorted title is blue.
    void titleClicksSort()
    {
        Dataset ds;
        fill(ds);
        DatasetModel grid;
        grid.setDataset(&ds);
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Looked up by field name, since a column's number depends on which fields are shown and
        // in what order.
        const int namn = grid.columnOfField(QStringLiteral("NAMN"));
        // Reads the names through the model at each call, so it shows the order a view would paint
        // after the latest sort.
        const auto names = [&] {
            QStringList out;
            for (int r = 0; r < grid.rowCount(); ++r)
                out << grid.data(grid.index(r, namn)).toString();
            return out;
        };
        SortGridByColumn(&grid, namn);
        QCOMPARE(ds.sort(), QStringLiteral("NAMN"));
        QCOMPARE(names(), (QStringList { "anna", "Åsa", "Östen" }));
        QCOMPARE(grid.headerData(namn, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        // A title that is not sorted gives no colour at all, which leaves the choice to the view.
        QVERIFY(!grid.headerData(grid.columnOfField(QStringLiteral("ORT")), Qt::Horizontal, Qt::ForegroundRole).isValid());
        SortGridByColumn(&grid, namn);
        QCOMPARE(ds.sort(), QStringLiteral("NAMN DESC"));
        QCOMPARE(names(), (QStringList { "Östen", "Åsa", "anna" }));
        // The field's bare name, without the DESC that ds.sort() carries.
        QCOMPARE(grid.sortedField(), QStringLiteral("NAMN"));
        SortGridByColumn(&grid, namn);
        QCOMPARE(ds.sort(), QStringLiteral("NAMN"));
        // Takes a field name where SortGridByColumn() takes a column. The sort moves to ORT, and
        // the mark on NAMN must go with it.
        ToggleGridSort(QStringLiteral("ORT"), &grid);
        QCOMPARE(grid.sortedField(), QStringLiteral("ORT"));
        QVERIFY(!grid.headerData(namn, Qt::Horizontal, Qt::ForegroundRole).isValid());
    }

    // Rows that change under the model: append, edit through the model,
    // delete; auto keys are not editable.
    void rowsChange()
    {
        Dataset ds;
        fill(ds);
        DatasetModel grid;
        grid.setDataset(&ds);
        QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The pending row shows in the model at once, before it is posted, and cancel() takes it
        // out again.
        QVERIFY(ds.append());
        QCOMPARE(grid.rowCount(), 4);
        ds.cancel();
        QCOMPARE(grid.rowCount(), 3);
        const int tel = grid.columnOfField(QStringLiteral("TEL"));
        QVERIFY(grid.flags(grid.index(1, tel)) & Qt::ItemIsEditable);
        QVERIFY(!(grid.flags(grid.index(1, grid.columnOfField(QStringLiteral("ID")))) & Qt::ItemIsEditable));
        // One call edits and posts: the dataset is back in Browse afterwards, with no row left
        // open for editing.
        QVERIFY(grid.setData(grid.index(1, tel), QStringLiteral("0705")));
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.textAt(1, ds.fieldIndex(QStringLiteral("TEL"))), QStringLiteral("0705"));
        // setData() itself refuses the auto key; it does not rely on the caller having looked at
        // flags().
        QVERIFY(!grid.setData(grid.index(1, grid.columnOfField(QStringLiteral("ID"))), QStringLiteral("9")));
        // deleteRow() works on the current row, so the row is chosen first.
        QVERIFY(ds.moveTo(0));
        QVERIFY(ds.deleteRow());
        QCOMPARE(grid.rowCount(), 2);
        ds.close();
        // A closed dataset leaves the model with neither rows nor columns, though it is still
        // attached.
        QCOMPARE(grid.rowCount(), 0);
        QCOMPARE(grid.columnCount(), 0);
    }

    // A grid that replaces rows in place changes its rows without a reset
    // while the columns stay (the list opened again over the same fields, a
    // sort), and resets for other fields.
    void rowsReplacedInPlace()
    {
        const QString name = QStringLiteral("replaced");
        {
            // The handle, the dataset and the model live in this block, because Qt warns about a
            // connection still in use when it is removed while something holds it.
            QSqlDatabase db;
            QVERIFY(openFiveRows(db, name));

            Dataset ds;
            QVERIFY(ds.open(db, SqlStatement(QStringLiteral("SELECT * FROM T WHERE ID <= 4"))));
            DatasetModel grid;
            grid.setReplacesRowsInPlace(true);
            grid.setDataset(&ds);
            QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // The spies come after setDataset(), so the first filling of the model is not in their
            // counts.
            QSignalSpy resets(&grid, &QAbstractItemModel::modelReset);
            QSignalSpy replaced(&grid, &DatasetModel::rowsReplaced);
            const QStringList columns { QStringLiteral("ID"), QStringLiteral("NAMN"), QStringLiteral("ORT") };

            // The list changes from ids 1 to 4 to ids 3 to 5 over the same fields: three rows, the
            // first of them namn3, and no reset.
            QVERIFY(ds.open(db, SqlStatement(QStringLiteral("SELECT * FROM T WHERE ID >= 3"))));
            QCOMPARE(titles(grid), columns);
            QCOMPARE(resets.count(), 0);
            QCOMPARE(replaced.count(), 1);
            QCOMPARE(grid.rowCount(), 3);
            QCOMPARE(grid.data(grid.index(0, 1)).toString(), QStringLiteral("namn3"));

            QVERIFY(ds.open(db, SqlStatement(QStringLiteral("SELECT * FROM T"))));
            QVERIFY(ds.setSort(QStringLiteral("ID DESC")));
            // The count runs on from above: 1 before, one more for opening again and one for the
            // sort.
            QCOMPARE(replaced.count(), 3);
            QCOMPARE(grid.rowCount(), 5);
            QCOMPARE(grid.data(grid.index(0, 2)).toString(), QStringLiteral("ort5"));

            // Fewer fields in another order cannot be shown by replacing rows, so this is the
            // first reset.
            QVERIFY(ds.open(db, SqlStatement(QStringLiteral("SELECT NAMN, ID FROM T"))));
            QCOMPARE(resets.count(), 1);
            QCOMPARE(titles(grid), (QStringList { QStringLiteral("NAMN"), QStringLiteral("ID") }));
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Held over a list's closing, opening and settings, the grid tells its
    // views nothing until the hold ends; then one reset, or the rows in place
    // when the settings gave the columns back as they were, and the widths
    // once. The widths are the settings' though the columns were held.
    void openingHeld_data()
    {
        // hiddenBefore is applied before the hold; statement, widths and hidden are applied during
        // it. resets is 0 or 1 and settles the number of row replacements too.
        QTest::addColumn<QString>("hiddenBefore");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("widths");
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<int>("resets");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<int>>("columnWidths");
        QTest::newRow("same fields") << "" << "SELECT * FROM T WHERE ID >= 3" << "" << "" << 0
                                     << QStringList { "ID", "NAMN", "ORT" } << QList<int> { 64, 64, 64 };
        // ORT is hidden both before and after, so the columns end as they began and the rows are
        // replaced in place. The widths still change from 64 to 30 and 90, which needs no reset.
        QTest::newRow("the settings give the columns back")
            << "ORT" << "SELECT * FROM T" << "ID=30;NAMN=90" << "ORT" << 0 << QStringList { "ID", "NAMN" }
            << QList<int> { 30, 90 };
        // The same settings as above, but ORT was shown before, so a column disappears and the
        // model must reset.
        QTest::newRow("a field hidden") << "" << "SELECT * FROM T" << "ID=30;NAMN=90" << "ORT" << 1
                                        << QStringList { "ID", "NAMN" } << QList<int> { 30, 90 };
        // The same three fields in another order count as other columns. ORT has no width in the
        // list and gets the default of 64.
        QTest::newRow("fields moved") << "" << "SELECT * FROM T" << "NAMN=50;ID=40" << "" << 1
                                      << QStringList { "NAMN", "ID", "ORT" } << QList<int> { 50, 40, 64 };
        QTest::newRow("other fields") << "" << "SELECT ORT, ID FROM T" << "" << "" << 1
                                      << QStringList { "ORT", "ID" } << QList<int> { 64, 64 };
    }
    void openingHeld()
    {
        QFETCH(QString, hiddenBefore);
        QFETCH(QString, statement);
        QFETCH(QString, widths);
        QFETCH(QString, hidden);
        QFETCH(int, resets);
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, columnWidths);
        const QString name = QStringLiteral("held");
        {
            QSqlDatabase db;
            QVERIFY(openFiveRows(db, name));

            Dataset ds;
            QVERIFY(ds.open(db, SqlStatement(QStringLiteral("SELECT * FROM T WHERE ID <= 4"))));
            DatasetModel grid;
            grid.setReplacesRowsInPlace(true);
            QVERIFY(ApplyGridColumns(QString(), QString(), hiddenBefore, 64, &ds, &grid));
            QAbstractItemModelTester tester(&grid, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Created after the first settings, so the spies count only what the hold and its end
            // send out.
            QSignalSpy reset(&grid, &QAbstractItemModel::modelReset);
            QSignalSpy replaced(&grid, &DatasetModel::rowsReplaced);
            QSignalSpy widthsTold(&grid, &DatasetModel::columnWidthsChanged);
            QSignalSpy changed(&grid, &QAbstractItemModel::dataChanged);
            QSignalSpy removed(&grid, &QAbstractItemModel::rowsRemoved);
            {
                // The hold lasts as long as this object. The closing brace ends it, and only then
                // does the model tell its views, so the counts are read after the block.
                const DatasetModelHold hold(&grid);
                ds.close();
                QVERIFY(ds.open(db, SqlStatement(statement)));
                QVERIFY(ApplyGridColumns(widths, QString(), hidden, 64, &ds, &grid));
                // Moving the current row is part of the hold too and must send nothing.
                QVERIFY(ds.moveTo(1));
                QVERIFY(grid.changesHeld());
                // While held, the model answers as if it had no columns, so a view that reads it
                // now gets nothing half-built.
                QCOMPARE(grid.fieldOfColumn(0), -1);
                QVERIFY(!grid.data(grid.index(0, 0)).isValid());
                // Counts cannot be negative, so a sum of 0 means that each of the five signals
                // stayed silent.
                QCOMPARE(reset.count() + replaced.count() + widthsTold.count() + changed.count() + removed.count(), 0);
            }
            QVERIFY(!grid.changesHeld());
            QCOMPARE(reset.count(), resets);
            // Either one reset or one replacement, not both: 0 resets demands 1 replacement, and 1
            // reset demands 0.
            QCOMPARE(replaced.count(), 1 - resets);
            // Told once in each case, also for "same fields", where the widths are 64 before and
            // after.
            QCOMPARE(widthsTold.count(), 1);
            QCOMPARE(titles(grid), columns);
            // The scope operator is needed because the fetched value named widths hides the
            // function here.
            QCOMPARE(::widths(grid), columnWidths);
            QCOMPARE(grid.rowCount(), ds.rowCount());
            // Compares the second row cell by cell with the dataset. fieldOfColumn() translates
            // the column, since hidden fields can make column and field numbers differ. Each
            // statement in the table gives at least three rows, so row 1 exists.
            for (int c = 0; c < grid.columnCount(); ++c)
                QCOMPARE(grid.data(grid.index(1, c)).toString(), ds.textAt(1, grid.fieldOfColumn(c)));
        }
        QSqlDatabase::removeDatabase(name);
    }

    // The views hear of the titles once they differ from those last told: a
    // list opened again with the same titles lays out and paints no title
    // row, a new caption or sort mark is told (and the views read it).
    void titlesTold_data()
    {
        // told is the number of header signals expected from opening the list again with these
        // captions.
        QTest::addColumn<QString>("captions");
        QTest::addColumn<int>("told");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("the same titles") << "" << 0 << QStringList { "ID", "NAMN", "ORT" };
        QTest::newRow("a caption given") << "NAMN=Namn" << 1 << QStringList { "ID", "Namn", "ORT" };
    }
    void titlesTold()
    {
        QFETCH(QString, captions);
        QFETCH(int, told);
        QFETCH(QStringList, columns);
        const QString name = QStringLiteral("titles");
        {
            QSqlDatabase db;
            QVERIFY(openFiveRows(db, name));
            Dataset ds;
            QVERIFY(ds.open(db, SqlStatement(QStringLiteral("SELECT * FROM T WHERE ID <= 4"))));
            DatasetModel grid;
            grid.setReplacesRowsInPlace(true);
            QVERIFY(ApplyGridColumns(QString(), QString(), QString(), 64, &ds, &grid));
            QSignalSpy titlesSpy(&grid, &QAbstractItemModel::headerDataChanged);
            QSignalSpy replaced(&grid, &DatasetModel::rowsReplaced);
            {
                // Closing takes the titles away for a moment, but under the hold no view hears of
                // it. When it ends, the titles are compared with those last told, so only the
                // caption case sends a signal.
                const DatasetModelHold hold(&grid);
                ds.close();
                QVERIFY(ds.open(db, SqlStatement(QStringLiteral("SELECT * FROM T WHERE ID >= 2"))));
                QVERIFY(ApplyGridColumns(QString(), captions, QString(), 64, &ds, &grid));
            }
            QCOMPARE(replaced.count(), 1);
            QCOMPARE(titlesSpy.count(), told);
            QCOMPARE(titles(grid), columns);
            // Found by field name, which also works in the case where the title reads Namn.
            const int namn = grid.columnOfField(QStringLiteral("NAMN"));
            titlesSpy.clear();
            // Nothing is sorted yet, so marking changes no title and sends nothing.
            MarkSortColumn(&grid);
            QCOMPARE(titlesSpy.count(), 0);
            ToggleGridSort(QStringLiteral("NAMN"), &grid);
            // The sort and its blue mark come as one signal, not one for each.
            QCOMPARE(titlesSpy.count(), 1);
            QCOMPARE(grid.headerData(namn, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
            MarkSortColumn(&grid);
            // The mark has already been told, so marking again leaves the count at 1.
            QCOMPARE(titlesSpy.count(), 1);
            // Told by another path (a width), the titles are not told again after it.
            grid.setColumnWidth(namn, 90);
            // The new width sends the second header signal; the marking that follows adds none.
            QCOMPARE(titlesSpy.count(), 2);
            MarkSortColumn(&grid);
            QCOMPARE(titlesSpy.count(), 2);
        }
        QSqlDatabase::removeDatabase(name);
    }
};

// Runs without a window system: colours and alignments are compared as values, and nothing is
// painted.
QTEST_GUILESS_MAIN(TestGridColumns)
#include "test_gridcolumns.moc"
