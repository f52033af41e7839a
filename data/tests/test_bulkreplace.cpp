// Bulk replace and special functions on a column: the conditions and
// template expressions per engine, the replace over the visit tables and the
// recipients, the special functions, and that a failing change leaves the
// column as it was.
#include "data/bulkreplace.h"
#include "data/dialect.h"
#include "data/sqlconditions.h"
#include "upkeepfixture.h"

#include "foundation/localesettings.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace UpkeepTest;
using DbHarness::Engine;

namespace {

// A name other than the three tested here gives the SQLite dialect, "sqlite" included. A data row
// for a further engine therefore needs its own branch first, or it would be compared with SQLite's
// text.
const Dialect& dialectNamed(const QString& name)
{
    if (name == QLatin1String("access"))
        return Dialect::access();
    if (name == QLatin1String("mysql"))
        return Dialect::mysql();
    if (name == QLatin1String("sqlserver"))
        return Dialect::sqlServer();
    return Dialect::sqlite();
}

// The four switches stand in the same order as the bits 1, 2, 4 and 8 of the flags column in
// replace_data(), so replace() can pass them straight on. Two bools swapped here would still
// compile.
ReplaceOptions options(const QString& tables, bool rowByRow = false, bool wholeValue = false, bool matchCase = false,
                       bool listRowsOnly = false, const SqlStatement& listWhere = SqlStatement())
{
    ReplaceOptions o;
    o.tables = tables;
    o.rowByRow = rowByRow;
    o.wholeValue = wholeValue;
    o.matchCase = matchCase;
    o.listRowsOnly = listRowsOnly;
    o.listWhere = listWhere;
    return o;
}

// Recipients M1..M4 and visits 000001..000003 (archive 000004, earlier 000005).
bool writeRows(const ModuleDatabase& t, QString* why)
{
    // The values are picked to separate the cases: "Berg" and "berg" differ in case alone, M2 has
    // an empty EXTRA and M3 a NULL one, "xABxAB" holds the search text twice, "50%" holds a real
    // percent sign, and O'Brien carries a quote into the templates.
    const QList<QVariantMap> recipients = {
        row({ { "ID_MOTTAG", "M1" }, { "ENAMN", "Berg" }, { "FNAMN", "Anna" }, { "EXTRA", "xABxAB" } }),
        row({ { "ID_MOTTAG", "M2" }, { "ENAMN", "berg" }, { "FNAMN", QVariant() }, { "EXTRA", "" } }),
        row({ { "ID_MOTTAG", "M3" }, { "ENAMN", "Lund" }, { "FNAMN", "Bo" }, { "EXTRA", QVariant() } }),
        row({ { "ID_MOTTAG", "M4" }, { "ENAMN", "O'Brien" }, { "FNAMN", "Cid" }, { "EXTRA", "50%" } }),
    };
    // Stops at the first row that is refused; the caller then shows the reason from why.
    for (const QVariantMap& r : recipients) {
        if (!t.insert(QStringLiteral("Mottag"), r, why))
            return false;
    }
    // Each visit names its table, as the five rows are spread over three of them. The ids run on
    // from table to table, so replace() can list the expected values in the order of the ids.
    const QList<std::pair<QString, QVariantMap>> visits = {
        { "Besokare", row({ { "ID", "000001" }, { "ENAMN", "Berg" }, { "FNAMN", "Anna" }, { "EXTRA", "xABxAB" } }) },
        { "Besokare", row({ { "ID", "000002" }, { "ENAMN", "Lund" }, { "FNAMN", "Bo" }, { "EXTRA", "AB" } }) },
        { "Besokare", row({ { "ID", "000003" }, { "ENAMN", "Ek" }, { "FNAMN", QVariant() }, { "EXTRA", "zz" } }) },
        { "BesArc", row({ { "ID", "000004" }, { "ENAMN", "Ask" }, { "FNAMN", "Eva" }, { "EXTRA", "AB" } }) },
        { "BesOld", row({ { "ID", "000005" }, { "ENAMN", "Al" }, { "FNAMN", "Per" }, { "EXTRA", "AB" } }) },
    };
    for (const auto& [table, r] : visits) {
        if (!t.insert(table, r, why))
            return false;
    }
    return true;
}

} // namespace

// The prompter and the progress recorder are installed once for the run, while each data row opens
// and fills its own database and cleanup() closes it again. The tests therefore share no rows, and
// an expected list can be read against writeRows() alone.
class TestBulkReplace : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Declared after prompter_, whose address it gets: members are destroyed in reverse order, so
    // the scope ends before the prompter does. progressScope_ follows progress_ for the same
    // reason.
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingProgress progress_;
    std::unique_ptr<ProgressScope> progressScope_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        progressScope_ = std::make_unique<ProgressScope>(&progress_);
        // A fixed time keeps the results independent of the day the tests are run.
        Clock::setFixed(QDateTime(QDate(2024, 5, 11), QTime(10, 0)));
    }
    void init()
    {
        // Assigns a fresh recorder into the same object, because progressScope_ was given its
        // address. Titles of an earlier test can then not satisfy the check on
        // progress_.titles.last().
        progress_ = RecordingProgress();
    }
    void cleanup()
    {
        // Qt Test calls this after each data row, a failed one too, so the next row never starts
        // on the database of the one before.
        CloseDatabase();
        DbSource.clear();
    }

    // The condition of a replace as each engine gets it.
    void condition_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("wholeValue");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("listWhere");
        QTest::addColumn<QString>("expected");

        // A lone "%" means every row when it is not taken as a whole value, and gives an empty
        // condition rather than a LIKE that would leave out NULL.
        QTest::newRow("every row") << "sqlite" << "%" << false << false << "" << "";
        // NULL is not equal to '' in SQL, so an empty search text needs both tests to find the
        // fields that look empty.
        QTest::newRow("empty or null") << "mysql" << "" << false << false << "" << "(`F` = '') or (`F` is null)";
        QTest::newRow("contains") << "sqlite" << "AB" << false << false << "" << "[F] Like '%AB%'";
        // The percent sign typed by the user is escaped with "!", while the two around the text
        // stay wildcards: 50% becomes %50!%%.
        QTest::newRow("contains a wildcard")
            << "sqlite" << "50%" << false << false << "" << "[F] Like '%50!%%' ESCAPE '!'";
        // Ignoring case puts both sides in capitals: the column through the engine's own function,
        // the text before it is bound, so "ab" shows as 'AB'.
        QTest::newRow("whole value on access") << "access" << "ab" << true << false << "" << "UCASE([F]) = 'AB'";
        QTest::newRow("whole value on sqlite") << "sqlite" << "ab" << true << false << "" << "UPPER([F]) = 'AB'";
        QTest::newRow("whole value on mysql") << "mysql" << "ab" << true << false << "" << "UPPER(`F`) = 'AB'";
        // COLLATE BINARY overrides a collation that the column itself may declare, so that case
        // counts whatever the table says.
        QTest::newRow("match case on sqlite") << "sqlite" << "ab" << true << true << "" << "[F] = 'ab' COLLATE BINARY";
        QTest::newRow("a whole value of percent is the text") << "sqlite" << "%" << true << true << ""
                                                              << "[F] = '%' COLLATE BINARY";
        QTest::newRow("a whole value of percent ignoring case") << "mysql" << "%" << true << false << ""
                                                                << "UPPER(`F`) = '%'";
        // The usual MySQL collations ignore case, so both sides are cast to BINARY and compared
        // byte by byte.
        QTest::newRow("match case on mysql")
            << "mysql" << "ab" << true << true << "" << "CAST(`F` AS BINARY) = CAST('ab' AS BINARY)";
        // Both parts stand in parentheses, so an "or" inside one of them cannot reach across the
        // "and".
        QTest::newRow("list rows") << "sqlite" << "AB" << false << false << "[STATUS] = '2'"
                                   << "([F] Like '%AB%') and ([STATUS] = '2')";
        // With "%" there is no search part to join, and the condition of the list stands alone
        // without a leading "and".
        QTest::newRow("list rows, every row") << "sqlite" << "%" << false << false << "[STATUS] = '2'"
                                              << "([STATUS] = '2')";
    }
    void condition()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, search);
        QFETCH(bool, wholeValue);
        QFETCH(bool, matchCase);
        QFETCH(QString, listWhere);
        QFETCH(QString, expected);
        const Dialect& d = dialectNamed(dialect);
        // A row asks for the list switch simply by giving a listWhere text; the condition itself
        // goes to ReplaceCondition as a separate argument.
        const ReplaceOptions o = options(QString(), false, wholeValue, matchCase, !listWhere.isEmpty());
        SqlStatement extra;
        // Turns the readable text into a statement with a bound value: "[STATUS] = '2'" is cut
        // before " = " and becomes "[STATUS] = ?" with "2". The value is fixed here, so a new data
        // row must also compare with '2'.
        if (!listWhere.isEmpty()) {
            const qsizetype eq = listWhere.indexOf(QLatin1String(" = "));
            extra = SqlStatement(listWhere.left(eq) + QStringLiteral(" = ?"), { QStringLiteral("2") });
        }
        // displayText() shows the bound values as quoted literals, which lets one expected string
        // check both the SQL and the values in it.
        const SqlStatement c = ReplaceCondition(d.quoteIdentifier(QStringLiteral("F")), search, o, d, extra);
        QCOMPARE(c.displayText(d), expected);
    }

    // The template as an SQL expression: each engine's concatenation, NULL
    // and numbers read as text, the text between placeholders bound.
    void templateConcat_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");

        // Joining with NULL gives NULL for the whole text, so each column is cast to text and then
        // replaced by '' when it is NULL. The space between the placeholders is a part of its own.
        QTest::newRow("sqlite") << "sqlite" << "{fnamn} {enamn}"
                                << "(COALESCE(CAST([fnamn] AS TEXT), '') || ' ' || COALESCE(CAST([enamn] AS TEXT), ''))";
        // MySQL reads || as a logical "or" by default, hence CONCAT, which also turns NULL if one
        // argument is NULL.
        QTest::newRow("mysql") << "mysql" << "{fnamn} {enamn}"
                               << "CONCAT(COALESCE(CAST(`fnamn` AS CHAR), ''), ' ', COALESCE(CAST(`enamn` AS CHAR), ''))";
        // On SQL Server "+" adds numbers and joins texts, so the cast is also what keeps a number
        // column from being added up.
        QTest::newRow("sql server") << "sqlserver" << "{fnamn} {enamn}"
                                    << "(COALESCE(CAST([fnamn] AS nvarchar(4000)), '') + ' ' + "
                                       "COALESCE(CAST([enamn] AS nvarchar(4000)), ''))";
        // The quote is shown doubled inside its literal, 'O''', because the text before the
        // placeholder is a value and not a piece of the SQL.
        QTest::newRow("quote in the text") << "mysql" << "O'{enamn}"
                                           << "CONCAT('O''', COALESCE(CAST(`enamn` AS CHAR), ''))";
        // A single part has nothing to be joined with and comes without the outer parentheses.
        QTest::newRow("one placeholder") << "sqlite" << "{enamn}" << "COALESCE(CAST([enamn] AS TEXT), '')";
    }
    void templateConcat()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        const Dialect& d = dialectNamed(dialect);
        // The refusal is checked first, so that a template that cannot be turned into SQL fails
        // with its own error and not with a difference between two texts.
        const SqlStatement s = TemplateToSqlConcat(templateText, SqlScope(d));
        QVERIFY2(!s.isRefused(), qPrintable(s.error));
        QCOMPARE(s.displayText(d), expected);
    }

    // The replace over the tables, on each engine: the new values of EXTRA
    // (recipients M1..M4, or visits 000001..000005 over the tables) and the
    // number of rows handled.
    void replace_data()
    {
        // Has to come before the other columns: add() below streams the engine first, and values
        // are matched to columns by position.
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("newValue");
        QTest::addColumn<int>("flags"); // 1 row by row, 2 whole value, 4 match case, 8 list rows
        QTest::addColumn<int>("handled");
        QTest::addColumn<QStringList>("values");

        for (Engine e : DbHarness::engines()) {
            // The engine name in front keeps the row names apart, as the same cases are added once
            // for each engine.
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // Starts a row with the engine filled in and returns it, so the caller can stream the
            // remaining seven values in the order of the columns above.
            auto add = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(n + QLatin1String(name))) << e; };
            // The count is 4: the empty field of M2 and the NULL of M3 are replaced as well.
            add("every recipient") << "mottag" << "EXTRA" << "%" << "Q" << 0 << 4 << QStringList { "Q", "Q", "Q", "Q" };
            // Row by row exchanges the found text inside the value, at each place it occurs:
            // "xABxAB" becomes "xCDxCD".
            add("row by row replaces the part") << "mottag" << "EXTRA" << "AB" << "CD" << 1 << 1
                                                << QStringList { "xCDxCD", "", "<null>", "50%" };
            // The same search without the row-by-row flag uses it just to find the row; the field
            // as a whole then becomes "CD".
            add("set-based replaces the whole value") << "mottag" << "EXTRA" << "AB" << "CD" << 0 << 1
                                                      << QStringList { "CD", "", "<null>", "50%" };
            // Finds M2, whose EXTRA is empty, and M3, whose EXTRA is NULL, which makes 2.
            add("empty or null") << "mottag" << "EXTRA" << "" << "-" << 0 << 2
                                 << QStringList { "xABxAB", "-", "-", "50%" };
            // "0%" is found as plain text inside "50%", and the set-based replace then writes "!"
            // over the whole value of M4.
            add("a typed percent is no wildcard") << "mottag" << "EXTRA" << "0%" << "!" << 0 << 1
                                                  << QStringList { "xABxAB", "", "<null>", "!" };
            // Flag 2 compares whole values and ignores case, so "BERG" finds both "Berg" and
            // "berg".
            add("whole value ignoring case") << "mottag" << "ENAMN" << "BERG" << "Borg" << 2 << 2
                                             << QStringList { "Borg", "Borg", "Lund", "O'Brien" };
            // Flags 6 are whole value (2) plus match case (4): "Berg" stays and M2 alone is
            // changed.
            add("whole value, case counts") << "mottag" << "ENAMN" << "berg" << "Borg" << 6 << 1
                                            << QStringList { "Berg", "Borg", "Lund", "O'Brien" };
            // "%" as the whole value is that text, no wildcard: no recipient's EXTRA is "%" alone.
            add("whole value percent, case counts") << "mottag" << "EXTRA" << "%" << "!" << 6 << 0
                                                    << QStringList { "xABxAB", "", "<null>", "50%" };
            // Flags 3 are row by row (1) plus whole value (2). The percent sign has to stay plain
            // text on this path too, so no row is handled.
            add("whole value percent row by row") << "mottag" << "EXTRA" << "%" << "!" << 3 << 0
                                                  << QStringList { "xABxAB", "", "<null>", "50%" };
            // M2 has no first name, which counts as empty text; the space of the template stays
            // and gives " berg".
            add("template set-based") << "mottag" << "EXTRA" << "%" << "{fnamn} {enamn}" << 0 << 4
                                      << QStringList { "Anna Berg", " berg", "Bo Lund", "Cid O'Brien" };
            add("template row by row") << "mottag" << "EXTRA" << "%" << "{fnamn} {enamn}" << 1 << 4
                                       << QStringList { "Anna Berg", " berg", "Bo Lund", "Cid O'Brien" };
            // {enamn:1,3} takes three characters from the first, so "Berg" gives "Ber". The flags
            // are 0, yet the outcome must be the same as if row by row had been asked for.
            add("template with a format goes row by row") << "mottag" << "EXTRA" << "%" << "{enamn:1,3}-{fnamn}" << 0 << 4
                                                          << QStringList { "Ber-Anna", "ber-", "Lun-Bo", "O'B-Cid" };
            // Tabs separate the table names. Two current visits hold "AB" and one in each of the
            // other tables, which makes 4; "zz" is passed by.
            add("visit tables in order") << "besokare\tbesarc\tbesold" << "EXTRA" << "AB" << "CD" << 1 << 4
                                         << QStringList { "xCDxCD", "CD", "zz", "CD", "CD" };
            // An empty table list means the current visits alone, so the "AB" of 000004 and 000005
            // must remain.
            add("besokare alone") << "" << "EXTRA" << "AB" << "CD" << 0 << 2
                                  << QStringList { "CD", "CD", "zz", "AB", "AB" };
            // Flag 8 limits the replace to the rows of the list, here Lund (000002) in Besokare
            // and Ask (000004) in BesArc. 000005 lies in a table that is not named.
            add("list rows only") << "besokare\tbesarc" << "EXTRA" << "%" << "L" << 8 << 2
                                  << QStringList { "xABxAB", "L", "zz", "L", "AB" };
        }
    }
    void replace()
    {
        QFETCH(QString, tables);
        QFETCH(QString, column);
        QFETCH(QString, search);
        QFETCH(QString, newValue);
        QFETCH(int, flags);
        QFETCH(int, handled);
        QFETCH(QStringList, values);
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        QVERIFY2(writeRows(t, &why), qPrintable(why));
        SqlStatement listWhere;
        // The condition is put together from two pieces that each bring their own bound value, so
        // the order of the placeholders and of the values must agree: Lund, then Ask. Its "or"
        // also tests that the condition is kept together when it is joined with others.
        if (flags & 8)
            listWhere = SqlStatement(QStringLiteral("[ENAMN] = ?"), { QStringLiteral("Lund") })
                + SqlStatement(QStringLiteral(" or [ENAMN] = ?"), { QStringLiteral("Ask") });

        // Created after writeRows(), so that it counts the statements of the replace and not those
        // that filled the tables.
        StatementCounter counter;
        const int n = ReplaceColumnValues(column, search, newValue,
                                          options(tables, flags & 1, flags & 2, flags & 4, flags & 8, listWhere), &why);
        // A negative result means failure, with the reason in why. Testing it before the count
        // shows that reason when the replace fails.
        QVERIFY2(n >= 0, qPrintable(why));
        QCOMPARE(n, handled);
        QStringList got;
        if (tables == QLatin1String("mottag")) {
            got = t.rows(QStringLiteral("SELECT %1 FROM Mottag ORDER BY ID_MOTTAG").arg(column));
        } else {
            // Reads the three visit tables whatever the replace was given, so a change in a table
            // that was not named is noticed too.
            for (const char* table : { "Besokare", "BesArc", "BesOld" })
                got << t.rows(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column, QLatin1String(table)));
        }
        QCOMPARE(got, values);
        // "%" (not as a whole value) with a plain value is one UPDATE without a WHERE part.
        if (search == QLatin1String("%") && !newValue.contains(QLatin1Char('{')) && !(flags & 11)) {
            // The mask 11 is 1 + 2 + 8, which leaves out row by row, whole value and list rows.
            // Among the cases above, "every recipient" is the one that gets here.
            const QStringList updates = counter.matching(QStringLiteral("^\\s*update\\b"));
            QCOMPARE(updates.size(), 1);
            QVERIFY2(!updates.first().contains(QLatin1String("WHERE"), Qt::CaseInsensitive), qPrintable(updates.first()));
        }
    }

    // A replace that fails in a later table, or on a row the database
    // refuses, leaves every table as it was.
    void failingReplaceChangesNothing_data() { DbHarness::addEngineRows(); }
    void failingReplaceChangesNothing()
    {
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        QVERIFY2(writeRows(t, &why), qPrintable(why));
        // A column only the current visits have: BesArc cannot take the change.
        QVERIFY2(t.exec(QStringLiteral("ALTER TABLE Besokare ADD Extra9 VARCHAR(20)"), {}, &why), qPrintable(why));
        // Gives the new column a known value, so that a leftover change can be told from the old
        // state.
        QVERIFY(t.exec(QStringLiteral("UPDATE Besokare SET Extra9 = 'old'")));
        QString error;
        // Besokare comes first and could take the new value; BesArc has no such column. The result
        // must be -1 for the two together, not the count of the first.
        QCOMPARE(ReplaceColumnValues(QStringLiteral("Extra9"), QStringLiteral("%"), QStringLiteral("new"),
                                     options(QStringLiteral("besokare\tbesarc")), &error),
                 -1);
        QVERIFY2(error.contains(QLatin1String("Extra9")), qPrintable(error));
        // DISTINCT returns the single value "old" only if not one of the three visits was changed.
        QCOMPARE(t.rows(QStringLiteral("SELECT DISTINCT Extra9 FROM Besokare")), QStringList { "old" });

        // A template naming no column is refused before anything is written.
        QCOMPARE(ReplaceColumnValues(QStringLiteral("EXTRA"), QStringLiteral("%"), QStringLiteral("{nosuch}"),
                                     options(QStringLiteral("mottag")), &error),
                 -1);
        // The values are still those of writeRows(), the NULL of M3 included.
        QCOMPARE(t.rows(QStringLiteral("SELECT EXTRA FROM Mottag ORDER BY ID_MOTTAG")),
                 (QStringList { "xABxAB", "", "<null>", "50%" }));
        // An unknown column never reaches a statement.
        StatementCounter counter;
        // Pasted into an UPDATE, this name would bring in SQL of its own. It must be refused
        // because no column is called that.
        QCOMPARE(ReplaceColumnValues(QStringLiteral("ENAMN) = 1; --"), QStringLiteral("%"), QStringLiteral("x"),
                                     options(QStringLiteral("mottag")), &error),
                 -1);
        // The result -1 alone could also come from the database turning the statement down; the
        // counter shows that no update was sent.
        QVERIFY(counter.matching(QStringLiteral("^\\s*update\\b")).isEmpty());
    }

    // One value under a special function.
    void specialValue_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after"); // "=" for unchanged

        // Count fills a value up from the left to the length in Count, with the text in Value.
        const QString count = QStringLiteral("method=Count\tCount=6\tValue=0\t");
        // "42" needs four zeros to reach six characters, while "1234567" is already longer and is
        // neither cut nor reported as changed. Letters are padded as well.
        QTest::newRow("count pads") << count << QStringList { "42", "1234567", "ab" }
                                    << QStringList { "000042", "=", "0000ab" };
        // With NumericOnly a value that is no number is left alone, so "ab" stays.
        QTest::newRow("count numeric only") << count + QStringLiteral("NumericOnly=1\t") << QStringList { "42", "ab" }
                                            << QStringList { "000042", "=" };
        // Without a Value there is nothing to fill up with, and the field stays as it is.
        QTest::newRow("count without filler") << QStringLiteral("method=Count\tCount=6\t") << QStringList { "42" }
                                              << QStringList { "=" };
        // Four characters are missing from "1" to reach five, which takes the filler "ab" twice.
        // The method name is accepted in small letters too.
        QTest::newRow("count of two characters") << QStringLiteral("method=count\tCount=5\tValue=ab\t")
                                                 << QStringList { "1" } << QStringList { "abab1" };
        // The length of Start sets the width, so the leading zeros stay. What the field held
        // before plays no part, and an empty value uses up a number too.
        QTest::newRow("enumerate") << QStringLiteral("method=Enumerate\tStart=0010\t") << QStringList { "x", "y", "" }
                                   << QStringList { "0010", "0011", "0012" };
        // The width stays at four: 10000 keeps its first four characters, 1000, and the numbering
        // goes on from there with 1001.
        QTest::newRow("enumerate past the width") << QStringLiteral("method=Enumerate\tStart=9998\t")
                                                  << QStringList { "a", "b", "c", "d" }
                                                  << QStringList { "9998", "9999", "1000", "1001" };
        QTest::newRow("enumerate without a start") << QStringLiteral("method=Enumerate\t")
                                                   << QStringList { "a", "b", "c" } << QStringList { "1", "2", "3" };
        // The kind of the value decides what the step means: 7 days for a date, with the time of
        // day kept, and plain addition for a number, so -3 becomes 4. "abc" is neither and stays.
        QTest::newRow("increase days") << QStringLiteral("method=Increase\tValue=7\t")
                                       << QStringList { "2024-05-10", "2024-05-10 14:30", "12", "-3", "abc" }
                                       << QStringList { "2024-05-17", "2024-05-17 14:30:00", "19", "4", "=" };
        // A step written with four digits is read as years and not as the number 1. 2025 has no 29
        // February, so the date lands on the 28th.
        QTest::newRow("increase a year") << QStringLiteral("method=Increase\tValue=0001\t")
                                         << QStringList { "2024-02-29", "2023-05-10" }
                                         << QStringList { "2025-02-28", "2024-05-10" };
        // One month on from 31 January 2024 is 29 February, two days more give 2 March, and 10:00
        // plus 3:04 is 13:04.
        QTest::newRow("increase by an offset") << QStringLiteral("method=Increase\tValue=0000-01-02 03:04\t")
                                               << QStringList { "2024-01-31 10:00" }
                                               << QStringList { "2024-03-02 13:04:00" };
        // One day back from 1 March 2024 is 29 February, as 2024 is a leap year; the number just
        // goes down by one.
        QTest::newRow("decrease") << QStringLiteral("method=Decrease\tValue=1\t")
                                  << QStringList { "2024-03-01", "5" } << QStringList { "2024-02-29", "4" };
        // The source is read by its own pattern and written by the other one. Empty or unreadable
        // text is left as it is and raises no error.
        QTest::newRow("format date") << QStringLiteral("method=FormatDate\tSourceDateFormat=DD.MM.YYYY\t"
                                                       "ResultDateFormat=yyyy-mm-dd\t")
                                     << QStringList { "10.05.2024", "", "junk" } << QStringList { "2024-05-10", "=", "=" };
        // Without a ResultDateFormat the locale decides the form, which is why specialValue() sets
        // the Swedish one. NN stands for the minutes.
        QTest::newRow("format date in the locale's form")
            << QStringLiteral("method=FormatDate\tSourceDateFormat=DD/MM/YYYY HH:NN\t")
            << QStringList { "10/05/2024 14:30" } << QStringList { "2024-05-10 14:30:00" };
        // An unknown method leaves the value alone and gives no error, since specialValue()
        // requires the error text to be empty.
        QTest::newRow("unknown method") << QStringLiteral("method=Shuffle\t") << QStringList { "a" } << QStringList { "=" };
    }
    void specialValue()
    {
        QFETCH(QString, parameters);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // The locale holds for this scope only, so the expected dates do not depend on the
        // settings of the machine.
        LocaleSettings::Scope swedish(LocaleSettings::swedish());
        // One object serves all values of the row, because Enumerate carries its number from one
        // call to the next. Made anew inside the loop, it would give 0010 each time.
        SpecialFunction f = SpecialFunction::fromParameters(parameters);
        for (int i = 0; i < before.size(); ++i) {
            QString text = before[i];
            QString error;
            // apply() changes the text in place and returns whether it did; the count of handled
            // rows in specialFunction() follows the same idea.
            const bool changed = f.apply(text, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            if (after[i] == QLatin1String("=")) {
                QVERIFY2(!changed, qPrintable(before[i] + QStringLiteral(" -> ") + text));
            } else {
                QVERIFY2(changed, qPrintable(before[i]));
                QCOMPARE(text, after[i]);
            }
        }
    }

    // The special function over the rows of a table on each engine: only the
    // rows of the condition, numbered in order, and a step that is no whole
    // number for a number value changes no row at all.
    void specialFunction_data() { DbHarness::addEngineRows(); }
    void specialFunction()
    {
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        QVERIFY2(writeRows(t, &why), qPrintable(why));
        // Leaves out M3, so the numbering has a gap in the middle to step over.
        const SqlStatement notLund(QStringLiteral("[ENAMN] <> ?"), { QStringLiteral("Lund") });
        int n = ApplySpecialFunction(QStringLiteral("Field=EXTRA\tmethod=Enumerate\tStart=07\t"),
                                     QStringLiteral("ID_Mottag"), QStringLiteral("Mottag"), notLund, &why);
        QCOMPARE(n, 3);
        // The row that was left out uses up no number: M4 follows M2 with 09, and the width of
        // "07" is kept.
        QCOMPARE(t.rows(QStringLiteral("SELECT EXTRA FROM Mottag ORDER BY ID_MOTTAG")),
                 (QStringList { "07", "08", "<null>", "09" }));
        QCOMPARE(progress_.titles.last(), QStringLiteral("Specialfunction Enumerate..."));

        n = ApplySpecialFunction(QStringLiteral("Field=EXTRA\tmethod=Count\tCount=4\tValue=0\t"), QStringLiteral("ID_Visit"),
                                 QStringLiteral("Besokare"), SqlStatement(), &why);
        // "xABxAB" is longer than four characters and stays, and an unchanged row is not counted,
        // hence 2 of 3.
        QCOMPARE(n, 2);
        QCOMPARE(t.rows(QStringLiteral("SELECT EXTRA FROM Besokare ORDER BY ID")),
                 (QStringList { "xABxAB", "00AB", "00zz" }));

        // The first row would move a month, the second cannot take the step.
        QVERIFY(t.exec(QStringLiteral("UPDATE Besokare SET EXTRA = ? WHERE ID = ?"), { "2024-05-10", "000001" }));
        // "42" is a number, and the step 0000-01 is one month, which cannot be added to it.
        QVERIFY(t.exec(QStringLiteral("UPDATE Besokare SET EXTRA = ? WHERE ID = ?"), { "42", "000002" }));
        QString error;
        n = ApplySpecialFunction(QStringLiteral("Field=EXTRA\tmethod=Increase\tValue=0000-01\t"),
                                 QStringLiteral("ID_Visit"), QStringLiteral("Besokare"), SqlStatement(), &error);
        QCOMPARE(n, -1);
        QVERIFY2(error.contains(QLatin1String("0000-01")), qPrintable(error));
        // The date in the first row could have moved to June, but it must still be as it was: the
        // change is made for all rows or for none.
        QCOMPARE(t.rows(QStringLiteral("SELECT EXTRA FROM Besokare ORDER BY ID")),
                 (QStringList { "2024-05-10", "42", "00zz" }));

        // Numbering the key column itself: a new id that a later row still
        // holds would land on that row too, so nothing is numbered.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(t.exec(QStringLiteral("UPDATE Mottag SET ID_MOTTAG = ? WHERE ID_MOTTAG = ?"),
                           { QString::number(i), QStringLiteral("M%1").arg(i) }));
        // With Start=2 the row "1" would become "2" while the next row is still called "2"; an
        // update by that id would then hit both.
        n = ApplySpecialFunction(QStringLiteral("Field=ID_MOTTAG\tmethod=Enumerate\tStart=2\t"),
                                 QStringLiteral("ID_Mottag"), QStringLiteral("Mottag"), SqlStatement(), &error);
        QCOMPARE(n, -1);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG FROM Mottag ORDER BY ID_MOTTAG")),
                 (QStringList { "1", "2", "3", "4" }));
        // 100 to 103 meet none of the ids 1 to 4 in use, so here the key column can be numbered.
        n = ApplySpecialFunction(QStringLiteral("Field=ID_MOTTAG\tmethod=Enumerate\tStart=100\t"),
                                 QStringLiteral("ID_Mottag"), QStringLiteral("Mottag"), SqlStatement(), &error);
        QCOMPARE(n, 4);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG FROM Mottag ORDER BY ID_MOTTAG")),
                 (QStringList { "100", "101", "102", "103" }));
    }
};

// Runs the tests without a GUI application. The .moc include after it is needed because the class
// with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestBulkReplace)
#include "test_bulkreplace.moc"
