// The toolbox's statements, errors, table lists and definitions against real
// databases, each case on SQLite and on MariaDB.
#include <QTest>

#include "dbharness.h"

#include "data/dialect.h"
#include "data/sqlconditions.h"
#include "data/sqltoolbox.h"

#include "foundation/prompt.h"

#include <QSqlQuery>

using DbHarness::Engine;

namespace {

// Runs the statement and gives the first column of its first row. A failed statement and an empty
// result both come back as an invalid QVariant, so a caller that goes on to toInt() or toString()
// sees 0 or an empty text in either case.
QVariant scalar(const QSqlDatabase& db, const SqlStatement& statement)
{
    QSqlQuery q;
    if (!OpenSql(statement, db, q) || !q.next())
        return QVariant();
    return q.value(0);
}

// A table of three persons, one of them twice over in its name.
bool makePersons(const QSqlDatabase& db)
{
    // The field list is a run of name=type entries, each closed by a tab. The tests rely on the
    // automatic ID numbering the rows 1, 2, 3 in the order they are inserted below: ID 2 is
    // Bertil.
    if (!CreateTableFromFields(QStringLiteral("Person"), QStringLiteral("ID=auto\tNAMN=40\tORT=40\tANTAL=int\t"), db))
        return false;
    // The values are picked for the counts tested later: two rows named Anna, two in Lund, and two
    // with ANTAL above 3. Changing a row changes the expected results in several tests.
    const QList<QVariantList> rows { { "Anna", "Malmö", 2 }, { "Bertil", "Lund", 5 }, { "Anna", "Lund", 7 } };
    for (const QVariantList& row : rows) {
        // Comparing with 1 catches both a failure (-1) and an insert that reports no row.
        if (ExecSql({ QStringLiteral("insert into [Person] ([NAMN], [ORT], [ANTAL]) values (?, ?, ?)"), row }, db) != 1)
            return false;
    }
    return true;
}

// Brings a table list into a form that compares equal on both engines. The list ends with a
// separator, so skipping empty parts keeps a blank last name out, and lower case evens out engines
// that store table names in different case.
QStringList tableNames(const QString& list, const QString& separator)
{
    QStringList names = list.split(separator, Qt::SkipEmptyParts);
    for (QString& n : names)
        n = n.toLower();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, which supplies its rows. Most tests here have one row per engine. A failed QVERIFY or
// QCOMPARE returns from the test at once, so the steps after it in the same row do not run.
class TestSqlToolbox : public QObject {
    Q_OBJECT

private slots:
    // Runs before every data row. Clearing the prompter lets each row count from 0 when it checks
    // that nothing was asked or shown.
    void init()
    {
        prompter_.clear();
        Prompt::install(&prompter_);
    }
    // Runs after every data row, also a failed one, so the global prompt hook does not keep
    // pointing at a member of this object.
    void cleanup() { Prompt::install(nullptr); }

    // A failing statement run quiet shows nothing; not quiet, it shows its
    // error once (OpenSql captioned "String"); both keep the error text with
    // the statement as written and its values apart, never written into the
    // statement's text, whatever they hold.
    void failingStatements_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("shown"); // the values' line
        // Crosses the engines with three kinds of value, hence its own loop and row names such as
        // engine/a quote. The expected text is the last line of the error, where the values are
        // written out for reading.
        for (const DbHarness::Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + u'/';
            // A quote inside a text is doubled in the values' line.
            QTest::newRow(qPrintable(n + "a quote")) << e << QVariantList { QStringLiteral("O'Brien") }
                                                     << QStringLiteral("Värden: 'O''Brien'");
            // Two values are joined by a comma and a space, and the number stands without quotes.
            QTest::newRow(qPrintable(n + "SQL text"))
                << e << QVariantList { QStringLiteral("x'); DROP TABLE [A]; --"), 7 }
                << QStringLiteral("Värden: 'x''); DROP TABLE [A]; --', 7");
            // A long value is cut in the error text: the opening quote and 199 characters make
            // 200, then three dots follow in place of the remaining characters and the closing
            // quote.
            QTest::newRow(qPrintable(n + "a long value")) << e << QVariantList { QString(5000, u'y') }
                                                          << QStringLiteral("Värden: '") + QString(199, u'y') + QStringLiteral("...");
        }
    }
    void failingStatements()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, shown);
        ZZ_OPEN_TEST_DB(t);
        QString text = QStringLiteral("select * from [NoSuchTable] where [A] = ?");
        // Adds one more condition per extra value, so the number of "?" matches the number of
        // values. Otherwise the statement would be refused for its count instead of failing on the
        // missing table.
        for (qsizetype i = 1; i < values.size(); ++i)
            text += QStringLiteral(" and [B] = ?");
        const SqlStatement bad(text, values);
        QSqlQuery q;
        QVERIFY(!OpenSql(bad, t.db(), q));
        QVERIFY(!q.isActive());
        QCOMPARE(prompter_.asked().size(), 0);
        const QStringList lines = LastSqlError().split(QStringLiteral("\r\n"));
        // The error text has four lines: the engine's message, an empty line, the statement and
        // the values.
        QVERIFY2(lines.size() == 4 && lines[1].isEmpty(), qPrintable(LastSqlError()));
        // The statement is shown as it was sent, with the square brackets turned into the quoting
        // of the engine in use, and with its "?" still in place.
        QCOMPARE(lines[2], QStringLiteral("SQL: ") + Dialect::of(t.db()).adaptIdentifierQuotes(text));
        QCOMPARE(lines[3], shown);
        QCOMPARE(ExecSql(bad, t.db()), -1);
        QCOMPARE(prompter_.asked().size(), 0);
        // From here on only the statement and values lines are compared; the engine's own message
        // is left out.
        QCOMPARE(LastSqlError().split(QStringLiteral("\r\n")).mid(2), lines.mid(2));

        // Not quiet neither shows anything: the text is the caller's to show.
        QVERIFY(!OpenSql(bad, t.db(), q));
        QCOMPARE(LastSqlError().split(QStringLiteral("\r\n")).mid(2), lines.mid(2));
        QCOMPARE(ExecSql(bad, t.db()), -1);
        QCOMPARE(LastSqlError().split(QStringLiteral("\r\n")).mid(2), lines.mid(2));
        QCOMPARE(prompter_.asked().size(), 0);

        // A good statement clears the text.
        QVERIFY(OpenSql(SqlStatement(QStringLiteral("select 1")), t.db(), q));
        QVERIFY(LastSqlError().isEmpty());
    }

    // What a builder refused, and a statement whose "?" and values do not
    // pair up, never reach the database.
    void refusedStatementsDoNotRun_data() { DbHarness::addEngineRows(); }
    void refusedStatementsDoNotRun()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        // The unknown column makes FieldCondition refuse, and the refusal has to survive being
        // joined to the text before it. If it were lost, the statement would be left with a
        // cut-off or empty condition.
        const SqlStatement refused = SqlStatement(QStringLiteral("delete from [Person] where ")) + FieldCondition(QStringLiteral("NOPE"), QStringLiteral("x"), true, SqlScope(t.db(), QStringLiteral("Person")));
        QCOMPARE(ExecSql(refused, t.db()), -1);
        QVERIFY2(LastSqlError().contains(QStringLiteral("Unknown column \"NOPE\"")), qPrintable(LastSqlError()));
        // One "?" and no value. Were it run with the "?" unbound, the "or 1 = 1" would empty the
        // table, which the count at the end would show.
        QCOMPARE(ExecSql({ QStringLiteral("delete from [Person] where [ID] = ? or 1 = 1"), {} }, t.db()), -1);
        // The opposite mismatch: two values for one "?".
        QCOMPARE(ExecSql({ QStringLiteral("delete from [Person] where [ID] = ?"), { 1, 2 } }, t.db()), -1);
        // All three rows are still there, so none of the three deletes ran.
        QCOMPARE(CountTableRows(SqlStatement(), QStringLiteral("Person"), t.db()), 3);
    }

    // Values travel bound: quotes and a final backslash come back as written.
    void valuesTravelBound_data() { DbHarness::addEngineRows(); }
    void valuesTravelBound()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        // Holds both kinds of quote and ends in a backslash. Spliced into the text, the apostrophe
        // would end the literal early, and on MariaDB the final backslash would by default escape
        // the closing quote.
        const QString name = QStringLiteral("O'Brien \"Jr\" C:\\temp\\");
        // The format keeps the printf look, with '%s' in its own quotes, yet the name must arrive
        // without extra quotes or escapes.
        QCOMPARE(ExecSqlFmt(QStringLiteral("update [Person] set [NAMN]='%s' where [ID]=%d"), { name, 2 }, t.db()), 1);
        QCOMPARE(scalar(t.db(), { QStringLiteral("select [NAMN] from [Person] where [ID] = ?"), { 2 } }).toString(), name);
        QCOMPARE(CountTableRows(SqlStatement(), QStringLiteral("Person"), t.db()), 3);
    }

    // Rows affected: an UPDATE counts its rows; a table definition counts 0
    // even right after an UPDATE (SQLite keeps the last DML count).
    void rowsAffected_data() { DbHarness::addEngineRows(); }
    void rowsAffected()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        // Two rows are named Anna, so the count is 2.
        QCOMPARE(ExecSql({ QStringLiteral("update [Person] set [ANTAL] = [ANTAL] + 1 where [NAMN] = ?"), { "Anna" } }, t.db()), 2);
        // Unchanged values still count as matched rows.
        QCOMPARE(ExecSql({ QStringLiteral("update [Person] set [ORT] = ? where [ID] = ?"), { "Lund", 2 } }, t.db()), 1);
        // Has to follow directly on the UPDATE above, whose count of 1 is the leftover that must
        // not be taken for this statement's own.
        QVERIFY2(CreateTableFromFields(QStringLiteral("Other"), QStringLiteral("ID=auto\t"), t.db()), qPrintable(LastSqlError()));
        QCOMPARE(prompter_.asked().size(), 0);
    }

    void definitions_data() { DbHarness::addEngineRows(); }
    void definitions()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY2(CreateTableFromFields(QStringLiteral("T"), QStringLiteral("ID=auto\tNAMN=40\t"), t.db()), qPrintable(LastSqlError()));
        QVERIFY2(AddColumnsFromFields(QStringLiteral("T"), QStringLiteral("A=int\tB=memo\tC=date\t"), t.db()), qPrintable(LastSqlError()));
        // Names come in table order, each followed by a tab, the last one too.
        QCOMPARE(TableFieldNames(QStringLiteral("T"), t.db()), QStringLiteral("ID\tNAMN\tA\tB\tC\t"));
        // D is not in T before the first of these three calls and is gone again after the third,
        // so they depend on each other and must stay in this order.
        QVERIFY(AlterColumn(QStringLiteral("T"), QStringLiteral("D"), 20, 1, t.db()));
        QVERIFY(AlterColumn(QStringLiteral("T"), QStringLiteral("D"), 80, 0, t.db()));
        QVERIFY(AlterColumn(QStringLiteral("T"), QStringLiteral("D"), 0, -1, t.db()));
        QCOMPARE(TableFieldNames(QStringLiteral("T"), t.db()), QStringLiteral("ID\tNAMN\tA\tB\tC\t"));

        // All or nothing: a list with a column that exists adds none of them.
        QVERIFY(!AddColumnsFromFields(QStringLiteral("T"), QStringLiteral("X=int\tNAMN=40\t"), t.db()));
        QVERIFY(!LastSqlError().isEmpty());
        QCOMPARE(prompter_.asked().size(), 0);
        QCOMPARE(TableFieldNames(QStringLiteral("T"), t.db()), QStringLiteral("ID\tNAMN\tA\tB\tC\t"));
        // A type text that would end the statement is refused before it runs.
        QVERIFY(!CreateTableFromFields(QStringLiteral("U"), QStringLiteral("K=int); drop table T; --\t"), t.db()));
        QVERIFY(TableExists(QStringLiteral("T"), t.db()));
        QVERIFY(!TableExists(QStringLiteral("U"), t.db()));
    }

    void tables_data() { DbHarness::addEngineRows(); }
    void tables()
    {
        ZZ_OPEN_TEST_DB(t);
        QString error;
        // An empty database also gives an empty list, so the error text is what tells it apart
        // from a failure.
        QCOMPARE(TableNameList(t.db(), QStringLiteral(";"), &error), QString());
        QVERIFY(error.isEmpty());
        QVERIFY(makePersons(t.db()));
        QVERIFY(CreateTableFromFields(QStringLiteral("Adress"), QStringLiteral("ID=auto\t"), t.db()));
        const QString list = TableNameList(t.db(), QStringLiteral(";"), &error);
        // Person was created before Adress, so the expected order is by name and not by creation.
        QCOMPARE(tableNames(list, QStringLiteral(";")), (QStringList { "adress", "person" }));
        QVERIFY(list.endsWith(QLatin1Char(';')));
        // Without a separator each name ends with a line break.
        QVERIFY(TableNameList(t.db(), QString()).endsWith(QStringLiteral("\r\n")));
        // The table was created as Person; the lookup must not depend on case.
        QVERIFY(TableExists(QStringLiteral("PERSON"), t.db()));
        QCOMPARE(TableFieldNames(QStringLiteral("NoSuchTable"), t.db()), QString());
        QVERIFY(ProbeConnection(t.db(), QString()));
        QVERIFY(ProbeConnection(t.db(), QStringLiteral("Person")));
        QVERIFY(!ProbeConnection(t.db(), QStringLiteral("NoSuchTable")));
        // The name given must be a table name and nothing more. Pasted into a select it would make
        // a valid statement, so a plain "did it run" check would wrongly answer yes.
        QVERIFY(!ProbeConnection(t.db(), QStringLiteral("Person where 1=1; --")));
        // Copies of a QSqlDatabase share one connection, so this closes the one behind t.db() as
        // well. These checks must therefore stay last in the test.
        QSqlDatabase closed = t.db();
        closed.close();
        QVERIFY(!ProbeConnection(closed, QString()));
        QVERIFY(!TableNameList(closed, QStringLiteral(";"), &error).size());
        QVERIFY(!error.isEmpty());
    }

    void rowsAndValues_data() { DbHarness::addEngineRows(); }
    void rowsAndValues()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        const SqlScope scope(t.db(), QStringLiteral("Person"));
        // The value is in lower case but the rows hold "Lund", so the match ignores case: Bertil
        // and the second Anna.
        QCOMPARE(CountTableRows(FieldCondition(QStringLiteral("ORT"), QStringLiteral("lund"), true, scope), QStringLiteral("Person"), t.db()), 2);
        // A failed count is -1, which keeps it apart from a table with 0 rows.
        QCOMPARE(CountTableRows(SqlStatement(), QStringLiteral("NoSuchTable"), t.db()), -1);
        QVERIFY(LastSqlError().contains(QStringLiteral("NoSuchTable")));
        QCOMPARE(prompter_.asked().size(), 0);

        // Three rows hold two different names, given sorted, each ending with a line break.
        QCOMPARE(SelectDistinctValues(QStringLiteral("NAMN"), SqlStatement(), QStringLiteral("Person"), true, 0, t.db(), true),
                 QStringLiteral("Anna\r\nBertil\r\n"));
        // ANTAL 5 and 7 pass the condition and 2 does not, leaving Bertil and the second Anna,
        // both in Lund. Columns within a row are parted by tabs, and the rows come sorted by name
        // although Bertil was inserted first.
        QCOMPARE(SelectDistinctValues(QStringLiteral("NAMN\tORT"), FieldCondition(QStringLiteral("ANTAL"), QStringLiteral(">3"), false, scope),
                                      QStringLiteral("Person"), false, 0, t.db(), true),
                 QStringLiteral("Anna\tLund\r\nBertil\tLund\r\n"));
        // The three rows differ as pairs of ORT and NAMN, so without the limit of 2 there would be
        // three lines.
        QCOMPARE(SelectDistinctValues(QStringLiteral("ORT\tNAMN"), SqlStatement(), QStringLiteral("Person"), false, 2, t.db(), true)
                     .count(QStringLiteral("\r\n")), 2);
        // Only columns of the table: an expression or unknown name gives nothing.
        QCOMPARE(SelectDistinctValues(QStringLiteral("NAMN, (select 1)"), SqlStatement(), QStringLiteral("Person"), false, 0, t.db(), false), QString());
        QCOMPARE(prompter_.asked().size(), 0);

        // Removes both rows named Anna and leaves Bertil.
        QVERIFY(DeleteRows(QStringLiteral("Person"), t.db(), FieldCondition(QStringLiteral("NAMN"), QStringLiteral("=Anna"), true, scope)));
        QCOMPARE(CountTableRows(SqlStatement(), QStringLiteral("Person"), t.db()), 1);
        QVERIFY(!DeleteRows(QStringLiteral("NoSuchTable"), t.db()));
        // Without a condition every row goes.
        QVERIFY(DeleteRows(QStringLiteral("Person"), t.db()));
        QCOMPARE(CountTableRows(SqlStatement(), QStringLiteral("Person"), t.db()), 0);
        QCOMPARE(prompter_.asked().size(), 0);
    }

    // A statement kept prepared runs again with other values, also after the
    // table gained a column and after the connection was closed and opened
    // anew (on MariaDB the kept preparation died with the old connection);
    // a failing run says the engine's error with the statement and spoils
    // nothing for the next one.
    void keptStatements_data() { DbHarness::addEngineRows(); }
    void keptStatements()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        const QString update = QStringLiteral("update [Person] set [ANTAL] = ? where [ID] = ?");
        // Reads the value back through an ordinary statement, so the check does not lean on the
        // kept one it is testing.
        const auto antal = [&](int id) { return scalar(t.db(), { QStringLiteral("select [ANTAL] from [Person] where [ID] = ?"), { id } }); };
        // The same text runs three times with new values, setting ANTAL to 10, 20 and 30. Each run
        // must affect exactly its own row.
        for (int id = 1; id <= 3; ++id)
            QCOMPARE(ExecSqlKept({ update, { 10 * id, id } }, t.db()), 1);
        QCOMPARE(antal(2).toInt(), 20);
        QVERIFY2(AddColumnsFromFields(QStringLiteral("Person"), QStringLiteral("EXTRA=40\t"), t.db()), qPrintable(LastSqlError()));
        QCOMPARE(ExecSqlKept({ update, { 21, 2 } }, t.db()), 1);
        QCOMPARE(antal(2).toInt(), 21);

        // The copy shares its connection with t.db(), so closing and opening it here renews the
        // connection the next calls use. The rows have to outlive the close, which an in-memory
        // SQLite database would not allow.
        QSqlDatabase db = t.db();
        db.close();
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        QCOMPARE(ExecSqlKept({ update, { 22, 2 } }, t.db()), 1);
        QVERIFY2(LastSqlError().isEmpty(), qPrintable(LastSqlError()));
        QCOMPARE(antal(2).toInt(), 22);
        // No row has ID 99. That is a successful run with 0 rows, not a failure.
        QCOMPARE(ExecSqlKept({ update, { 23, 99 } }, t.db()), 0);

        const QString insert = QStringLiteral("insert into [Person] ([ID], [NAMN]) values (?, ?)");
        // ID 2 is taken, so the engine itself refuses the row when the statement runs.
        QCOMPARE(ExecSqlKept({ insert, { 2, "Doris" } }, t.db()), -1);
        const QStringList lines = LastSqlError().split(QStringLiteral("\r\n"));
        QVERIFY2(lines.size() == 4 && !lines[0].isEmpty(), qPrintable(LastSqlError()));
        QCOMPARE(lines[2], QStringLiteral("SQL: ") + Dialect::of(t.db()).adaptIdentifierQuotes(insert));
        QCOMPARE(lines[3], QStringLiteral("Värden: 2, 'Doris'"));
        // The same kept insert works with a free ID straight after its failure.
        QCOMPARE(ExecSqlKept({ insert, { 9, "Doris" } }, t.db()), 1);
        QCOMPARE(scalar(t.db(), { QStringLiteral("select [NAMN] from [Person] where [ID] = ?"), { 9 } }).toString(),
                 QStringLiteral("Doris"));
        // Three persons and the one Doris with ID 9; the refused insert left no row.
        QCOMPARE(CountTableRows(SqlStatement(), QStringLiteral("Person"), t.db()), 4);
    }

    // Transactions nest: an inner one is a savepoint, its rollback (also the
    // one of an inner transaction left open) undoes only its own writes, and
    // the outer one decides over all of them.
    void nestedTransactions_data() { DbHarness::addEngineRows(); }
    void nestedTransactions()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        // Lists the names in ID order, so an expected list can be read as the order of insertion.
        // On failure it returns the error text as the only entry, which then shows up in the
        // failed comparison.
        const auto names = [&] {
            QStringList out;
            QSqlQuery q;
            if (!OpenSql(SqlStatement(QStringLiteral("select [NAMN] from [Person] order by [ID]")), t.db(), q))
                return QStringList { LastSqlError() };
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        const auto insert = [&](const char* name) {
            return ExecSql({ QStringLiteral("insert into [Person] ([NAMN]) values (?)"), { name } }, t.db()) == 1;
        };
        QVERIFY(!InSqlTransaction(t.db()));
        {
            // The braces matter throughout this test: a transaction lives until the end of its
            // block, and inner ones must end before the one around them.
            SqlTransaction outer(t.db());
            QVERIFY2(outer.isActive(), qPrintable(outer.error().text()));
            QVERIFY(!outer.isNested());
            QCOMPARE(ExecSql(SqlStatement(QStringLiteral("update [Person] set [NAMN] = 'Berit' where [ID] = 2")), t.db()), 1);
            {
                SqlTransaction kept(t.db());
                QVERIFY2(kept.isActive() && kept.isNested(), qPrintable(kept.error().text()));
                QVERIFY(insert("Cecilia"));
                QVERIFY2(kept.commit(), qPrintable(kept.error().text()));
            }
            {
                SqlTransaction undone(t.db());
                QVERIFY(undone.isNested());
                // Four rows: the three persons and the Cecilia just inserted, seen before the
                // outer transaction has committed.
                QCOMPARE(ExecSql(SqlStatement(QStringLiteral("delete from [Person]")), t.db()), 4);
                {
                    SqlTransaction deeper(t.db());
                    QVERIFY(deeper.isNested());
                    QVERIFY(insert("Doris"));
                    // This commit is not final. The rollback of the transaction around it also
                    // takes Doris away.
                    QVERIFY(deeper.commit());
                }
                QVERIFY2(undone.rollback(), qPrintable(undone.error().text()));
            }
            {
                // Neither committed nor rolled back: the end of the block destroys it and must
                // undo Erik, while the outer transaction goes on.
                SqlTransaction leftOpen(t.db());
                QVERIFY(insert("Erik"));
            }
            QVERIFY(InSqlTransaction(t.db()));
            // The outer rename to Berit and the committed Cecilia remain; the delete, Doris and
            // Erik are undone.
            QCOMPARE(names(), QStringList({ "Anna", "Berit", "Anna", "Cecilia" }));
            // Takes back everything since the outer began, Cecilia included although her own
            // transaction was committed.
            QVERIFY2(outer.rollback(), qPrintable(outer.error().text()));
            QVERIFY(!outer.isActive());
            // A transaction that has ended cannot be committed afterwards.
            QVERIFY(!outer.commit());
        }
        QVERIFY(!InSqlTransaction(t.db()));
        QCOMPARE(names(), QStringList({ "Anna", "Bertil", "Anna" }));
        {
            // The same insert as before, now with both levels committed, so Cecilia stays.
            SqlTransaction outer(t.db());
            {
                SqlTransaction inner(t.db());
                QVERIFY(insert("Cecilia"));
                QVERIFY(inner.commit());
            }
            QVERIFY2(outer.commit(), qPrintable(outer.error().text()));
        }
        QCOMPARE(names(), QStringList({ "Anna", "Bertil", "Anna", "Cecilia" }));

        // A closed connection has no transaction to give, and says why.
        QSqlDatabase closed = t.db();
        closed.close();
        SqlTransaction none(closed);
        QVERIFY(!none.isActive());
        QVERIFY(!none.error().text().isEmpty());
        QVERIFY(!InSqlTransaction(closed));
    }

    void cleanLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("dropEmpty");
        QTest::addColumn<bool>("sort");
        QTest::addColumn<QString>("result");
        // A lone CR, a CRLF and a lone LF each count as one break, and all come out as CRLF.
        // Blanks at the end of a line go, the empty line stays, and the final break does not add
        // another line.
        QTest::newRow("mixed breaks") << "b  \ra\r\n\nc\n" << false << false << "b\r\na\r\n\r\nc\r\n";
        // A line of only blanks counts as empty and is dropped; the last line gets a break though
        // the input had none.
        QTest::newRow("drop empty")   << "b  \r   \r\nc"    << true  << false << "b\r\nc\r\n";
        // Swedish order puts å after z and Ö after å. Sorting by character code would put Ö before
        // å.
        QTest::newRow("sort swedish") << "Ö\rz\rå\ra"       << true  << true  << "a\r\nz\r\nå\r\nÖ\r\n";
        // Empty input stays empty and does not become a single break.
        QTest::newRow("empty")        << ""                 << true  << true  << "";
    }
    void cleanLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, dropEmpty);
        QFETCH(bool, sort);
        // Compares with the value in the row's "result" column, which is why that one is not
        // fetched above.
        QTEST(CleanLines(text, dropEmpty, sort), "result");
    }

private:
    // Stands in for the user and records what it is asked. It is shared by all tests, so its
    // record must be cleared between them.
    ScriptedPrompter prompter_;
};

QTEST_GUILESS_MAIN(TestSqlToolbox)
#include "test_sqltoolbox.moc"
