// The filter builders against real databases, on SQLite and MariaDB: what
// users type is data whatever it holds (the injection corpus changes nothing
// and raises no SQL error), column names from settings are checked, and the
// typed-filter rules select the rows they promise.
#include <QTest>

#include "dbharness.h"

#include "data/sqlconditions.h"
#include "data/sqltoolbox.h"
#include "data/swedishtext.h"

#include "foundation/localesettings.h"

#include <QSqlQuery>

using DbHarness::Engine;

namespace {

// Both makeTable and corpusIsData call this, so the order has to be fixed: the value at index i is
// row i of the table. No value may equal another, or the exact match in corpusIsData would count
// two rows. A new value may start like an old one, since the expected prefix count is worked out
// from the list itself.
QStringList corpus()
{
    QStringList values {
        QStringLiteral("O'Brien"),
        QStringLiteral("'; DROP TABLE Person; --"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("\" OR \"\"=\""),
        QStringLiteral("\\"),
        QStringLiteral("ends with backslash\\"),
        QStringLiteral("back\\'slash"),
        QStringLiteral("\\%"),
        QStringLiteral("100%"),
        QStringLiteral("%"),
        QStringLiteral("a_b"),
        QStringLiteral("_"),
        QStringLiteral("!"),
        QStringLiteral("[a-z]"),
        QStringLiteral(";"),
        QStringLiteral("-- comment"),
        QStringLiteral("/* comment */"),
        QStringLiteral("*/ select"),
        QStringLiteral("?"),
        QStringLiteral(":name"),
        QStringLiteral("`Person`"),
        QStringLiteral("[Person]"),
        QStringLiteral("line\r\nbreak"),
        QStringLiteral("tab\tinside"),
        QStringLiteral("ÅÄÖ åäö"),
        QStringLiteral("Ärlig Östen"),
    };
    values << QStringLiteral("NUL") + QChar(0) + QStringLiteral("inside");
    // 10001 characters with the quote at index 5000, far more than the 40 of FNAMN, so the corpus
    // goes into the memo column ENAMN.
    values << QString(5000, QLatin1Char('x')) + QStringLiteral("'") + QString(5000, QLatin1Char('y'));
    return values;
}

// Stops at the first failure and leaves the reason in LastSqlError for the caller to print.
// CHECKIN is never filled in, so it is NULL in every row.
bool makeTable(const QSqlDatabase& db)
{
    if (!CreateTableFromFields(QStringLiteral("Person"),
                               QStringLiteral("ID=auto\tENAMN=memo\tFNAMN=40\tANTAL=int\tCHECKIN=20\t"), db))
        return false;
    const QStringList values = corpus();
    for (int i = 0; i < values.size(); ++i) {
        // The values are bound, so they get in without any quoting of their own. Only a result of
        // exactly 1 inserted row lets the loop go on. FNAMN becomes F0, F1 and so on, and ANTAL
        // the index.
        if (ExecSql({ QStringLiteral("insert into [Person] ([ENAMN], [FNAMN], [ANTAL]) values (?, ?, ?)"),
                      { values[i], QStringLiteral("F%1").arg(i), i } },
                    db)
            != 1)
            return false;
    }
    return true;
}

// Every value of the table, to tell that nothing changed.
QStringList dump(const QSqlDatabase& db)
{
    // Sorting on ID makes two dumps comparable line by line. A failed select returns a single
    // ERROR line instead of an empty list, so a table that has gone missing shows up as a
    // difference.
    QStringList out;
    QSqlQuery q;
    if (!OpenSql(SqlStatement(QStringLiteral("select [ID], [ENAMN], [FNAMN], [ANTAL], [CHECKIN] from [Person] order by [ID]")), db, q))
        return { QStringLiteral("ERROR ") + LastSqlError() };
    while (q.next()) {
        QStringList row;
        // The 5 must follow the number of columns in the select. NULL gets a mark of its own,
        // otherwise a NULL turned into an empty text would go unnoticed.
        for (int i = 0; i < 5; ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// Returns -1 on failure, which count(*) cannot give, and writes the error only then. On success
// the error string is left alone, so callers can pass the same one again and again.
int count(const QSqlDatabase& db, const SqlStatement& condition, QString* error)
{
    QSqlQuery q;
    SqlStatement statement(QStringLiteral("select count(*) from [Person]"));
    // The statement has no where, so the condition is appended as " where (...)" and the "and" is
    // not used. An empty condition leaves the statement as it is, and all rows are counted.
    statement = AddSqlCondition(condition, statement, QStringLiteral("and"));
    if (!OpenSql(statement, db, q) || !q.next()) {
        *error = LastSqlError();
        return -1;
    }
    return q.value(0).toInt();
}

// Works out in memory what the database should find for a typed prefix. SwedishText::compare
// ignores case, as the filter is expected to. For "\" the corpus gives 2, "\" itself and "\%"; for
// "%" it gives 1, where a wildcard would have matched every row.
bool startsWith(const QString& text, const QString& prefix)
{
    return text.size() >= prefix.size() && SwedishText::compare(QStringView(text).left(prefix.size()), prefix) == 0;
}

} // namespace

// Each test gets its engine from the data rows, opens a database of its own as t and builds its
// table before anything else. The tests share no state beyond the locale set in initTestCase, so
// they can be run one by one.
class TestSqlConditions : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function, so every data row runs with Swedish
    // settings.
    void initTestCase() { LocaleSettings::setCurrent(LocaleSettings::swedish()); }

    // Each corpus value, typed into a filter field, as an exact match, a
    // prefix, an operator, a search word and a period: no SQL error, the
    // exact match finds its own row, and the table is as it was.
    void corpusIsData_data() { DbHarness::addEngineRows(); }
    void corpusIsData()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY2(makeTable(t.db()), qPrintable(LastSqlError()));
        const QStringList before = dump(t.db());
        const QStringList values = corpus();
        // Needed for the last comparison to mean anything: if both dumps had failed with the same
        // error line they would be equal. The size check rules that out.
        QCOMPARE(before.size(), values.size());
        const SqlScope scope(t.db(), QStringLiteral("Person"));
        for (const QString& v : values) {
            // Shortens the value for messages only; the 10001-character one would drown the
            // report.
            const QString shownValue = v.left(40);
            QString error;
            // Quotes around the typed text ask for an exact match. Only the outer pair may be
            // removed, since one corpus value begins and ends with quotes itself and must still
            // find its row.
            QCOMPARE(count(t.db(), FieldCondition(QStringLiteral("ENAMN"), QLatin1Char('"') + v + QLatin1Char('"'), true, scope), &error), 1);
            QVERIFY2(error.isEmpty(), qPrintable(shownValue + QStringLiteral(": ") + error));

            int prefixed = 0;
            for (const QString& other : values)
                prefixed += startsWith(other, v) ? 1 : 0;
            // A leading quote would make the typed text an exact match instead of a prefix, so
            // that value is left out here.
            if (!v.startsWith(QLatin1Char('"'))) {
                QCOMPARE(count(t.db(), FieldCondition(QStringLiteral("ENAMN"), v, true, scope), &error), prefixed);
                QVERIFY2(error.isEmpty(), qPrintable(shownValue + QStringLiteral(": ") + error));
            }
            // ANTAL is an int column and most values are no numbers. The test asks only that the
            // statement runs, not how many rows it finds.
            for (const QString& typed : { QStringLiteral("<>") + v, QStringLiteral(">") + v, QStringLiteral("=") + v }) {
                QVERIFY(count(t.db(), FieldCondition(QStringLiteral("ANTAL"), typed, false, scope), &error) >= 0);
                QVERIFY2(error.isEmpty(), qPrintable(shownValue + QStringLiteral(": ") + error));
            }
            QVERIFY(count(t.db(), AllFieldsSearchCondition(v, QStringLiteral("ENAMN;FNAMN"), true, scope), &error) >= 0);
            QVERIFY2(error.isEmpty(), qPrintable(shownValue + QStringLiteral(": ") + error));
            // Hardly any corpus value reads as a date, and CHECKIN is NULL throughout, so only the
            // absence of an error is checked.
            QVERIFY(count(t.db(), PeriodCondition(QStringLiteral("CHECKIN"), v + QStringLiteral(" - ") + v, scope), &error) >= 0);
            QVERIFY2(error.isEmpty(), qPrintable(shownValue + QStringLiteral(": ") + error));
            // Fields and values pair up by index. The empty field name sends its value to the
            // search over FNAMN, and only ENAMN is listed as a text field, so ANTAL takes the
            // other path.
            const SqlStatement filter = FilterCondition({ QStringLiteral("ENAMN"), QString(), QStringLiteral("ANTAL") }, { v, v, v },
                                                        QStringLiteral("FNAMN"), QStringLiteral("ENAMN"), scope, false);
            QVERIFY(count(t.db(), filter, &error) >= 0);
            QVERIFY2(error.isEmpty(), qPrintable(shownValue + QStringLiteral(": ") + error));
        }
        // Compared once, after all values have run, so a change made by any one of them is caught
        // here.
        QCOMPARE(dump(t.db()), before);
    }

    // Column names come from settings: only the table's own columns pass,
    // whatever case they are written in; anything else is refused before
    // the database sees it.
    void columnNamesAreChecked_data()
    {
        // The engine column is added first, so each row must begin with e. The engine name in the
        // row title keeps the titles apart.
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("accepted");
        for (Engine e : DbHarness::engines()) {
            const QByteArray n = DbHarness::engineName(e).toLatin1();
            QTest::addRow("%s/column", n.constData())           << e << "FNAMN" << true;
            QTest::addRow("%s/other case", n.constData())       << e << "fnamn" << true;
            QTest::addRow("%s/unknown", n.constData())          << e << "NOPE" << false;
            // The closing bracket here and the backquote in the next row are the characters that
            // end a quoted name in the two dialects. Both are tried on both engines.
            QTest::addRow("%s/breaking out", n.constData())     << e << "FNAMN] = '' OR 1=1 --" << false;
            QTest::addRow("%s/backquote", n.constData())        << e << "FNAMN` = '' OR 1=1 --" << false;
            QTest::addRow("%s/expression", n.constData())       << e << "(select 1)" << false;
            // Quoting alone accepts dotted names, as quoteIdentifier_data shows. With a table in
            // the scope the name must match one of its columns, and this one does not.
            QTest::addRow("%s/other table", n.constData())      << e << "Person.FNAMN" << false;
        }
    }
    void columnNamesAreChecked()
    {
        QFETCH(QString, field);
        QFETCH(bool, accepted);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeTable(t.db()));
        const SqlScope scope(t.db(), QStringLiteral("Person"));
        // The same name reaches the check by four ways: directly, in a search list, behind
        // "Period:" and in the filter's field list.
        for (const SqlStatement& condition : { FieldCondition(field, QStringLiteral("F1"), true, scope),
                                               AllFieldsSearchCondition(QStringLiteral("F1"), field, false, scope),
                                               PeriodCondition(QStringLiteral("Period:") + field, QStringLiteral("2024-05-01"), scope),
                                               FilterCondition({ field }, { QStringLiteral("x") }, QString(), QString(), scope, false) }) {
            QCOMPARE(!condition.isRefused(), accepted);
            QString error;
            // A refused condition must also stop the statement it is added to. Were it dropped
            // instead, the count would cover the whole table and n would be 28, not -1.
            const int n = count(t.db(), condition, &error);
            QCOMPARE(n >= 0, accepted);
        }
        QCOMPARE(dump(t.db()).size(), corpus().size());
    }

    // The typed-filter rules over real rows: empty markers find empty and
    // NULL values, operators compare, a period covers its last day whole.
    void typedFilters_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("textField");
        QTest::addColumn<QStringList>("names");
        for (Engine e : DbHarness::engines()) {
            const QByteArray n = DbHarness::engineName(e).toLatin1();
            QTest::addRow("%s/prefix, any case", n.constData()) << e << "ENAMN" << "an" << true << QStringList { "Anna", "anders" };
            QTest::addRow("%s/exact", n.constData())            << e << "ENAMN" << "\"Anna\"" << true << QStringList { "Anna" };
            // One row has an empty ORT and another has NULL, and both count as empty.
            QTest::addRow("%s/(Tomt) text", n.constData())      << e << "ORT" << "(Tomt)" << true << QStringList { "Bo", "Östen" };
            QTest::addRow("%s/(Null) number", n.constData())    << e << "ANTAL" << "(Null)" << false << QStringList { "Östen" };
            // The row with 5 is left out, and so is the one with NULL, because NULL <> 5 is not
            // true in SQL.
            QTest::addRow("%s/<>5", n.constData())              << e << "ANTAL" << "<>5" << false << QStringList { "Anna", "anders" };
            // ANTAL holds 2, 12 and 5. Compared as text, "2" and "5" would also come after "10",
            // so a single hit proves that the value is compared as a number.
            QTest::addRow("%s/>10 is a number", n.constData())  << e << "ANTAL" << ">10" << false << QStringList { "anders" };
            QTest::addRow("%s/å is not a", n.constData())       << e << "ENAMN" << "å" << true << QStringList {};
            QTest::addRow("%s/ö finds Ö", n.constData())        << e << "ENAMN" << "ö" << true << QStringList { "Östen" };
            // The end date becomes "before 2024-05-04", so 2024-05-03 23:59 is in and 2024-05-04
            // 00:00 is out. The next row finds that midnight as part of its own day.
            QTest::addRow("%s/period", n.constData())           << e << "Period:CHECKIN" << "2024-05-01 - 2024-05-03" << true << QStringList { "Anna", "anders" };
            QTest::addRow("%s/one day", n.constData())          << e << "Period:CHECKIN" << "2024-05-04" << true << QStringList { "Bo" };
        }
    }
    void typedFilters()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, textField);
        QFETCH(QStringList, names);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(CreateTableFromFields(QStringLiteral("P"), QStringLiteral("ID=auto\tENAMN=40\tORT=40\tANTAL=int\tCHECKIN=20\t"), t.db()));
        // QVariant() is stored as NULL, unlike the empty ORT of the third row. IDs follow the
        // insertion order, which is the order the expected names are listed in.
        const QList<QVariantList> rows { { "Anna", "Lund", 2, "2024-05-01 08:00" },
                                         { "anders", "Malmö", 12, "2024-05-03 23:59" },
                                         { "Bo", "", 5, "2024-05-04 00:00" },
                                         { "Östen", QVariant(), QVariant(), QVariant() } };
        for (const QVariantList& row : rows)
            QCOMPARE(ExecSql({ QStringLiteral("insert into [P] ([ENAMN], [ORT], [ANTAL], [CHECKIN]) values (?, ?, ?, ?)"), row }, t.db()), 1);
        const SqlScope scope(t.db(), QStringLiteral("P"));
        const SqlStatement condition = FilterCondition({ field }, { typed }, QString(), textField ? field : QString(), scope, false);
        QSqlQuery q;
        // The condition goes in before "order by", not at the end. The sort must stay, since the
        // names are compared as an ordered list.
        QVERIFY2(OpenSql(AddSqlCondition(condition, SqlStatement(QStringLiteral("select [ENAMN] from [P] order by [ID]")), QStringLiteral("and")),
                         t.db(), q),
                 qPrintable(LastSqlError()));
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        QCOMPARE(found, names);
    }
};

// The guiless main creates a QCoreApplication, which Qt's SQL drivers need, but no window system.
// The moc file has to be included after the class, because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(TestSqlConditions)
#include "test_sqlconditions.moc"
