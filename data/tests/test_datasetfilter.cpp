// Client-side dataset filters: the filter texts of the dataset editor and
// the fixed-filter text built from drop-down choices.
#include "data/dataset.h"
#include "data/datasetfilter.h"

#include <QtTest>

namespace {

using Rows = QList<int>;

// Names that are filter syntax themselves: a quote, wildcards, brackets.
struct Person {
    // UTF-8 bytes, so fill() decodes them with fromUtf8; otherwise the Swedish letters would not
    // compare equal to the QString filter texts.
    const char* name;
    const char* town;
    // An invalid QVariant stands for null, here and in date, which the null and not-null cases
    // below rely on.
    QVariant count;
    QVariant date;
};

// The position in this table is the row number the expected lists use, so a new person belongs at
// the end, and even then every list whose filter matches it must change.
const Person kPeople[] = {
    { "Anna", "Malmö", 2, QDateTime(QDate(2024, 5, 10), QTime(14, 30)) },
    { "anna-lena", "Lund", 5, QDateTime(QDate(2024, 6, 1), QTime(0, 0)) },
    { "Örjan", "Malmö", QVariant(), QVariant() },
    { "O'Brien", "Stockholm", 10, QDateTime(QDate(2023, 12, 24), QTime(9, 0)) },
    { "50% rabatt", "Lund", 1, QVariant() },
    { "Stjärna*", "Kiruna", 3, QVariant() },
    { "[A]_b", "Kiruna", 4, QVariant() },
};

// QVERIFY returns only from the function it stands in, so a failure here leaves the dataset partly
// filled and goes back to the caller.
void fill(Dataset& dataset)
{
    DatasetField name;
    name.name = QStringLiteral("NAMN");
    name.size = 40;
    DatasetField town;
    town.name = QStringLiteral("ORT");
    town.size = 40;
    DatasetField count;
    count.name = QStringLiteral("ANTAL");
    count.type = FieldType::Integer;
    DatasetField date;
    date.name = QStringLiteral("DATUM");
    date.type = FieldType::DateTime;
    DatasetField spaced;
    // The blank in the name means that a filter can reach this field only in brackets.
    spaced.name = QStringLiteral("Mitt fält");
    dataset.openInMemory({ name, town, count, date, spaced });
    for (const Person& p : kPeople) {
        QVERIFY(dataset.append());
        QVERIFY(dataset.setValue(0, QString::fromUtf8(p.name)));
        QVERIFY(dataset.setValue(1, QString::fromUtf8(p.town)));
        QVERIFY(dataset.setValue(2, p.count));
        QVERIFY(dataset.setValue(3, p.date));
        // The first letter of the town gives this field short values: 'K' for Kiruna picks rows 5
        // and 6.
        QVERIFY(dataset.setValue(4, QString::fromUtf8(p.town).left(1)));
        QVERIFY(dataset.post());
    }
}

// Rows are collected in ascending order, so expected lists must be written in that order too.
Rows matching(const Dataset& dataset, const DatasetFilter& filter)
{
    Rows rows;
    for (int row = 0; row < dataset.rowCount(); ++row) {
        if (filter.matches(dataset, row))
            rows.append(row);
    }
    return rows;
}

} // namespace

// Qt Test runs initTestCase once before the other slots, and calls a test once per row of the slot
// with the same name plus _data.
class TestDatasetFilter : public QObject {
    Q_OBJECT

private:
    // Filled once and shared by all tests; a test that changed it would shift the results of those
    // after it.
    Dataset dataset_;

private slots:
    void initTestCase()
    {
        fill(dataset_);
        QCOMPARE(dataset_.rowCount(), 7);
    }

    void filtersRows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        // Blanks alone make a valid filter without conditions, which every row passes.
        QTest::newRow("empty: all") << "  " << Rows { 0, 1, 2, 3, 4, 5, 6 };
        QTest::newRow("equal ignores case") << "NAMN = 'anna'" << Rows { 0 };
        QTest::newRow("field name ignores case") << "namn='ANNA'" << Rows { 0 };
        QTest::newRow("like prefix *") << "NAMN like 'Ann*'" << Rows { 0, 1 };
        QTest::newRow("like prefix %") << "NAMN LIKE 'ann%'" << Rows { 0, 1 };
        // Both Anna and anna-lena end in "na"; Stjärna* does not, because its asterisk is part of
        // the stored name.
        QTest::newRow("like suffix") << "NAMN like '*na'" << Rows { 0, 1 };
        QTest::newRow("O is not Ö") << "NAMN like 'o*'" << Rows { 3 };
        QTest::newRow("Ö") << "[NAMN] like 'ö*'" << Rows { 2 };
        QTest::newRow("doubled quote") << "NAMN = 'O''Brien'" << Rows { 3 };
        // A wildcard inside brackets stands for itself, so this matches the percent sign and
        // nothing else in that place.
        QTest::newRow("escaped %") << "NAMN like '50[%] rabatt'" << Rows { 4 };
        QTest::newRow("escaped *") << "NAMN like 'Stjärna[*]'" << Rows { 5 };
        // Only the opening bracket needs escaping: [[] is a literal [, and the later ] is read as
        // it stands.
        QTest::newRow("underscore is a letter") << "NAMN like '[[]A]_b'" << Rows { 6 };
        // Without a wildcard the pattern must cover the whole value, so 'Ann' does not find Anna.
        QTest::newRow("no like without wildcard") << "NAMN like 'Ann'" << Rows {};
        QTest::newRow("and") << "ORT = 'Malmö' and ANTAL >= 2" << Rows { 0 };
        QTest::newRow("or") << "ORT = 'Lund' or ORT = 'kiruna'" << Rows { 1, 4, 5, 6 };
        // Row 4 tells the two readings apart: it is in Lund with count 1, so it would drop out if
        // "or" were bound first.
        QTest::newRow("and before or") << "ORT = 'Lund' or ORT = 'Malmö' and ANTAL > 1" << Rows { 0, 1, 4 };
        // The reverse of the case above: row 1 is in Lund with count 5 and would stay without the
        // parentheses.
        QTest::newRow("parentheses") << "(ORT = 'Lund' or ORT = 'Malmö') and ANTAL < 5" << Rows { 0, 4 };
        // As text, "10" sorts before "4" and row 3 would be lost.
        QTest::newRow("numbers compare as numbers") << "ANTAL > 4" << Rows { 1, 3 };
        QTest::newRow("number as text") << "ANTAL = '10'" << Rows { 3 };
        // Row 2 has no count and fails the comparison, although null is not 2; only "= null" finds
        // it.
        QTest::newRow("not equal leaves null out") << "ANTAL <> 2" << Rows { 1, 3, 4, 5, 6 };
        QTest::newRow("null") << "ANTAL = null" << Rows { 2 };
        QTest::newRow("not null") << "DATUM <> NULL" << Rows { 0, 1, 3 };
        QTest::newRow("date") << "DATUM >= #2024-01-01#" << Rows { 0, 1 };
        // Row 0 is dated 14:30 that day, one minute before the limit, so the time of day has to
        // count.
        QTest::newRow("date and time") << "DATUM < #2024-05-10 14:31#" << Rows { 0, 3 };
        QTest::newRow("bracketed name with blank") << "[Mitt fält] = 'K'" << Rows { 5, 6 };
    }
    void filtersRows()
    {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        DatasetFilter filter;
        QString error;
        QVERIFY2(DatasetFilter::parse(text, dataset_, filter, &error), qPrintable(error));
        // The text is kept exactly as given, outer blanks included.
        QCOMPARE(filter.text(), text);
        QCOMPARE(matching(dataset_, filter), rows);
    }

    // A text that is no filter is refused whole; the filter keeps what it had.
    void refusesBadFilters_data()
    {
        QTest::addColumn<QString>("text");
        // A fragment expected in the message after the quoted filter text.
        QTest::addColumn<QString>("reason");
        QTest::newRow("unknown field") << "OKÄND = 1"
                                       << "OKÄND";
        QTest::newRow("open quote") << "NAMN = 'x"
                                    << "slutcitat";
        QTest::newRow("no value") << "NAMN ="
                                  << "värde";
        QTest::newRow("dangling and") << "NAMN = 'a' and"
                                      << "fältnamn";
        // After a complete condition, anything that does not continue the filter is an error, not
        // ignored.
        QTest::newRow("statement tail") << "NAMN = 'a'; drop table T"
                                        << ";";
        QTest::newRow("comment") << "NAMN = 'a' -- x"
                                 << "oväntat";
        QTest::newRow("open parenthesis") << "((NAMN = 'a')"
                                          << ")";
        QTest::newRow("like a number") << "ANTAL like 5"
                                       << "värde";
        // Null has no order, so it goes with = and <> but not with <.
        QTest::newRow("null with <") << "ANTAL < null"
                                     << "null";
        QTest::newRow("no date") << "DATUM = #igår#"
                                 << "datum";
        QTest::newRow("no operator") << "NAMN 'a'"
                                     << "jämförelse";
        // The parentheses balance, so it is the nesting depth alone that gets this refused.
        QTest::newRow("too deep") << QString(100, u'(') + "NAMN='a'" + QString(100, u')') << "parenteser";
    }
    void refusesBadFilters()
    {
        QFETCH(QString, text);
        QFETCH(QString, reason);
        DatasetFilter filter;
        // A valid filter is loaded first so that the checks at the end can show that the failed
        // parse left it alone.
        QVERIFY(DatasetFilter::parse(QStringLiteral("ORT = 'Lund'"), dataset_, filter, nullptr));
        QString error;
        QVERIFY(!DatasetFilter::parse(text, dataset_, filter, &error));
        QVERIFY2(error.contains(text), qPrintable(error));
        // The search starts behind the quoted text, since reasons such as "OKÄND" or ";" occur in
        // the filter itself and would otherwise always be found.
        QVERIFY2(error.mid(error.indexOf(text) + text.size()).contains(reason), qPrintable(error));
        QCOMPARE(filter.text(), QStringLiteral("ORT = 'Lund'"));
        // Text and matching are checked separately, as one could change without the other.
        QCOMPARE(matching(dataset_, filter), (Rows { 1, 4 }));
    }

    void buildsFixedFilterText_data()
    {
        QTest::addColumn<QString>("field1");
        QTest::addColumn<QString>("choice1");
        QTest::addColumn<QString>("field2");
        QTest::addColumn<QString>("choice2");
        QTest::addColumn<QString>("text");
        // An empty choice adds no condition and no "and".
        QTest::newRow("one") << "ORT"
                             << "Malmö"
                             << "NAMN"
                             << ""
                             << "ORT like 'Malmö'";
        QTest::newRow("two") << "ORT"
                             << "Lund"
                             << "NAMN"
                             << "Anna"
                             << "ORT like 'Lund' and NAMN like 'Anna'";
        QTest::newRow("none") << "ORT"
                              << ""
                              << "NAMN"
                              << ""
                              << "";
        QTest::newRow("quote doubled") << "NAMN"
                                       << "O'Brien"
                                       << "ORT"
                                       << ""
                                       << "NAMN like 'O''Brien'";
        // Each of %, * and [ is wrapped in brackets while ] stays, so *[x] becomes [*][[]x].
        QTest::newRow("wildcards kept literal") << "NAMN"
                                                << "50% *[x]"
                                                << "ORT"
                                                << ""
                                                << "NAMN like '50[%] [*][[]x]'";
        QTest::newRow("name with blank") << "Mitt fält"
                                         << "K"
                                         << "ORT"
                                         << ""
                                         << "[Mitt fält] like 'K'";
        // Without brackets the parser would take this name for the operator.
        QTest::newRow("keyword as name") << "and"
                                         << "K"
                                         << "ORT"
                                         << ""
                                         << "[and] like 'K'";
    }
    void buildsFixedFilterText()
    {
        QFETCH(QString, field1);
        QFETCH(QString, choice1);
        QFETCH(QString, field2);
        QFETCH(QString, choice2);
        QFETCH(QString, text);
        QCOMPARE(FixedFilterText({ { field1, choice1 }, { field2, choice2 } }), text);
    }

    // Every value, whatever it holds, picks exactly the rows that have it.
    void fixedFilterPicksItsValue()
    {
        for (int row = 0; row < dataset_.rowCount(); ++row) {
            const QString name = dataset_.textAt(row, 0);
            DatasetFilter filter;
            QString error;
            // Builder and parser are tested against each other: unescaped, the asterisk in
            // Stjärna* would be a wildcard and the quote in O'Brien would end the text early.
            QVERIFY2(DatasetFilter::parse(
                         FixedFilterText({ { QStringLiteral("NAMN"), name } }), dataset_, filter, &error),
                qPrintable(error));
            // One row is expected, so names in kPeople must be unique, and differ by more than
            // case.
            QCOMPARE(matching(dataset_, filter), Rows { row });
        }
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestDatasetFilter)
#include "test_datasetfilter.moc"
