// Rule lists: the operator captions, the readable text, the own-tab and the
// statistics translations as SQL with bound values, and the rules run on
// SQLite and MariaDB against a visit table, where a rule can only ever narrow.
#include <QSqlQuery>
#include <QTest>

#include "data/dialect.h"
#include "data/rulelists.h"
#include "data/sqlconditions.h"
#include "data/sqltoolbox.h"
#include "dbmodulefixture.h"

#include "foundation/localesettings.h"

namespace {

// Tab-separated names of the columns whose values are compared as text. ID_Group is left out,
// which is why "ID_Group:>:2" gives a bare 2 while "Antal:=:2" gives '2'.
const QString kTextColumns = QStringLiteral("Enamn\tFnamn\tStatus\tCheckIn\tGiltFrom\tGiltTom\tAntal\t");

// Turns a refusal into a word, so that a data row can expect it in the same column as the SQL;
// otherwise the bound values are written into the text in SQLite form.
QString shown(const SqlStatement& s)
{
    return s.isRefused() ? QStringLiteral("REFUSED") : s.displayText(Dialect::sqlite());
}

TDateTime day(const QString& iso)
{
    const QDate d = QDate::fromString(iso, Qt::ISODate);
    return EncodeDate(d.year(), d.month(), d.day());
}

// Visitor numbers of the Besokare rows that meet the condition, sorted; "ERROR" when it did not run.
QString matchingIds(const QSqlDatabase& db, const SqlStatement& condition)
{
    // The condition is appended as a statement, not as a string, so its bound values come along. A
    // refused condition must stay refused through this, since rulesOnDatabase expects "ERROR" for
    // it. The fixed order makes the joined numbers comparable as one string.
    SqlStatement select(QStringLiteral("select [ID] from [Besokare] where "));
    select += condition;
    select += QStringLiteral(" order by [ID]");
    QSqlQuery q(db);
    // Keeps a statement that did not run apart from one that found no rows, which gives an empty
    // string.
    if (!DbExec(select, db, &q))
        return QStringLiteral("ERROR");
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    return ids.join(QLatin1Char(','));
}

} // namespace

class TestRuleLists : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { LocaleSettings::setCurrent(LocaleSettings::swedish()); }
    // Runs after every data row, also one that failed halfway, so the clock fixed in
    // rulesOnDatabase never reaches the next row.
    void cleanup() { Clock::reset(); }

    void operatorCaptions_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("caption");
        // Has a column of its own because the way back need not return the original: "=>" gets the
        // caption of "=" and comes back as "=".
        QTest::addColumn<QString>("back");
        QTest::newRow("=") << "="
                           << "= (lika med)"
                           << "=";
        QTest::newRow("<>") << "<>"
                            << "<> (skilt från)"
                            << "<>";
        QTest::newRow(">") << ">"
                           << "> (större än)"
                           << ">";
        QTest::newRow("<") << "<"
                           << "< (mindre än)"
                           << "<";
        QTest::newRow(">=") << ">="
                            << ">= (större eller lika med)"
                            << ">=";
        QTest::newRow("<=") << "<="
                            << "<= (mindre eller lika med)"
                            << "<=";
        // Two characters are tested before one: "=>" is "=" by its first.
        QTest::newRow("=> by first") << "=>"
                                     << "= (lika med)"
                                     << "=";
        // Captions let an unknown operator through in both directions; it is the translation to
        // SQL that refuses it, as the "unknown operator" row of tabRules shows.
        QTest::newRow("unknown kept") << "LIKE"
                                      << "LIKE"
                                      << "LIKE";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void operatorCaptions()
    {
        QFETCH(QString, op);
        QFETCH(QString, caption);
        QFETCH(QString, back);
        QCOMPARE(OperatorCaption(op), caption);
        QCOMPARE(OperatorFromCaption(caption), back);
    }

    void rulesToText_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("text");
        // One expected text for three separators: tab, pipe and semicolon split a list alike, and
        // the semicolon that ends the third list adds no empty item.
        const QString two = QStringLiteral("(Status = 1), (Förnamn <> Anna)");
        QTest::newRow("tab") << "Status:=:1\tFnamn:<>:Anna" << two;
        QTest::newRow("pipe") << "Status:=:1|Fnamn:<>:Anna" << two;
        QTest::newRow("semicolon") << "Status:=:1;Fnamn:<>:Anna;" << two;
        QTest::newRow("caption from record") << "CheckIn:>=:2024-05-10"
                                             << "(InCheckad >= 2024-05-10)";
        // An item is split at its colons and only the third part is the value, so "08:30" loses
        // its minutes: the parts are CheckIn, >=, "2024-05-10 08" and an unused "30".
        QTest::newRow("value cut at colon") << "CheckIn:>=:2024-05-10 08:30"
                                            << "(InCheckad >= 2024-05-10 08)";
        // Operator and value are both empty here, and the two spaces that would surround the
        // operator remain.
        QTest::newRow("missing parts") << "Enamn"
                                       << "(Enamn  )";
        QTest::newRow("empty") << ""
                               << "";
    }
    void rulesToText()
    {
        QFETCH(QString, rules);
        QFETCH(QString, text);
        // The record pairs a column with its caption. Status stands there without one and Enamn is
        // not listed at all; both are shown under their own names.
        QCOMPARE(RulesToText(rules, QStringLiteral("Fnamn=Förnamn\tStatus\tCheckIn=InCheckad\t")), text);
    }

    // The own-tab form, rendered on SQLite with the values written in for
    // reading; the values themselves travel bound.
    void tabRules_data()
    {
        QTest::addColumn<QString>("rules");
        // The day is handed in per row, so the offsets can be checked against fixed dates and
        // month ends.
        QTest::addColumn<QString>("today");
        QTest::addColumn<QString>("sql");
        const QString may10 = QStringLiteral("2024-05-10");
        // The value is put in capitals, the closing star becomes % and = becomes LIKE: "Ander*"
        // ends as 'ANDER%'. A star turns = into LIKE only at the end, and <> keeps its star as a
        // character, as two rows below show.
        QTest::newRow("star makes like") << "Enamn:=:Ander*" << may10 << "([Enamn] LIKE 'ANDER%')";
        QTest::newRow("percent makes like") << "Enamn:=:and%" << may10 << "([Enamn] LIKE 'AND%')";
        QTest::newRow("underscore makes like") << "Enamn:=:A_B" << may10 << "([Enamn] LIKE 'A_B')";
        QTest::newRow("leading star stays equal") << "Enamn:=:*son" << may10 << "([Enamn] = '*SON')";
        QTest::newRow("star with <> stays") << "Enamn:<>:and*" << may10 << "([Enamn] <> 'AND*')";
        QTest::newRow("quote is data") << "Enamn:=:O'Brien" << may10 << "([Enamn] = 'O''BRIEN')";
        // The C++ literal holds a single backslash. It gets ! in front of it, and the ESCAPE
        // clause is added only when something in the value was escaped, so the plain patterns
        // above have none.
        QTest::newRow("backslash escaped in like")
            << "Enamn:=:back\\sl*" << may10 << "([Enamn] LIKE 'BACK!\\SL%' ESCAPE '!')";
        QTest::newRow("bracket escaped in like")
            << "Enamn:=:[a]*" << may10 << "([Enamn] LIKE '![A]%' ESCAPE '!')";
        QTest::newRow("swedish capitals") << "Fnamn:=:åsa" << may10 << "([Fnamn] = 'ÅSA')";
        // Equality with today becomes a prefix match, because the column can hold a time after the
        // date: '2024-05-10 10:00' is not equal to '2024-05-10' but matches '2024-05-10%'. The
        // other comparisons use the bare date.
        QTest::newRow("today =") << "CheckIn:=:{Dagens datum}" << may10 << "([CheckIn] LIKE '2024-05-10%')";
        QTest::newRow("today >=") << "CheckIn:>=:{dagens DATUM}" << may10 << "([CheckIn] >= '2024-05-10')";
        QTest::newRow("+1m") << "GiltTom:<:{Dagens datum} +1m" << may10 << "([GiltTom] < '2024-06-10')";
        // A month added to 31 January stops at the last day of February, the 29th in the leap year
        // 2024.
        QTest::newRow("+1m month end") << "GiltTom:<:{Dagens datum} +1m"
                                       << "2024-01-31"
                                       << "([GiltTom] < '2024-02-29')";
        QTest::newRow("-1y") << "GiltFrom:>=:{Dagens datum} -1y" << may10 << "([GiltFrom] >= '2023-05-10')";
        QTest::newRow("-7d") << "GiltFrom:>=:{Dagens datum} -7d" << may10 << "([GiltFrom] >= '2024-05-03')";
        // Without a sign the count is added, and without a unit it means days: 10 May and 2 give
        // 12 May.
        QTest::newRow("2 days no unit, =")
            << "GiltFrom:=:{Dagens datum} 2" << may10 << "([GiltFrom] LIKE '2024-05-12%')";
        // A unit without digits counts as zero, so the date stays today.
        QTest::newRow("+d today") << "GiltFrom:=:{Dagens datum} +d" << may10
                                  << "([GiltFrom] LIKE '2024-05-10%')";
        QTest::newRow("unit in capitals")
            << "GiltFrom:<:{Dagens datum} +2M" << may10 << "([GiltFrom] < '2024-07-10')";
        // What follows the count is not a unit, so nothing is calculated and the whole value is
        // compared as ordinary text in capitals.
        QTest::newRow("count not digits")
            << "GiltFrom:=:{Dagens datum} -1 dag" << may10 << "([GiltFrom] = '{DAGENS DATUM} -1 DAG')";
        // A count that leads outside the calendar also falls back to plain text instead of giving
        // some other date.
        QTest::newRow("count beyond calendar") << "GiltFrom:>:{Dagens datum} +99999999y" << may10
                                               << "([GiltFrom] > '{DAGENS DATUM} +99999999Y')";
        QTest::newRow("value cut at colon")
            << "CheckIn:>=:2024-05-10 08:30" << may10 << "([CheckIn] >= '2024-05-10 08')";
        QTest::newRow("two items") << "Status:=:1\tEnamn:<>:Anna" << may10
                                   << "([Status] = '1') and ([Enamn] <> 'ANNA')";
        QTest::newRow("pipes") << "Status:=:1|Enamn:<>:Anna" << may10
                               << "([Status] = '1') and ([Enamn] <> 'ANNA')";
        QTest::newRow("semicolons") << "Status:=:1;Enamn:<>:Anna" << may10
                                    << "([Status] = '1') and ([Enamn] <> 'ANNA')";
        QTest::newRow("empty items skipped") << "|Status:=:1||" << may10 << "([Status] = '1')";
        // A number is written without quotes only when the column is not a text column and the
        // whole value is a number; "1.2.3" and "1 or 1=1" fail the second test and become quoted
        // text.
        QTest::newRow("number bare") << "ID_Group:>:2" << may10 << "([ID_Group] > 2)";
        QTest::newRow("negative decimal bare") << "ID_Group:>=:-2.5" << may10 << "([ID_Group] >= -2.5)";
        QTest::newRow("text column number quoted") << "Antal:=:2" << may10 << "([Antal] = '2')";
        QTest::newRow("non-number quoted") << "ID_Group:=:1 or 1=1" << may10 << "([ID_Group] = '1 OR 1=1')";
        QTest::newRow("two points quoted") << "ID_Group:=:1.2.3" << may10 << "([ID_Group] = '1.2.3')";
        // The operator becomes part of the SQL text and cannot be bound, so one outside the known
        // set refuses the whole condition.
        QTest::newRow("unknown operator") << "Enamn:LIKE:x" << may10 << "REFUSED";
        QTest::newRow("operator with sql") << "Enamn:= 1 or 1 =:x" << may10 << "REFUSED";
        // A column name alone has an empty operator, which is refused here although RulesToText
        // still shows such an item.
        QTest::newRow("empty operator") << "Enamn" << may10 << "REFUSED";
        // No rules is not a refusal: the condition is empty, and the caller has to cope with
        // having nothing to put after "where".
        QTest::newRow("empty list") << "" << may10 << "";
    }
    void tabRules()
    {
        QFETCH(QString, rules);
        QFETCH(QString, today);
        QFETCH(QString, sql);
        const SqlStatement s = TabRulesToSqlFor(rules, kTextColumns, SqlScope(Dialect::sqlite()), day(today));
        QCOMPARE(shown(s), sql);
        // Every placeholder needs its value, or the statement would fail or bind the wrong one. A
        // refused statement has no such pairing to check.
        if (!s.isRefused())
            QCOMPARE(SqlText::placeholderCount(s.text), int(s.binds.size()));
    }

    // The statistics form knows no offsets and makes every comparison with
    // today a LIKE on the date.
    void statisticsRules_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("sql");
        QTest::newRow("today >= is like") << "CheckIn:>=:{Dagens datum}"
                                          << "([CheckIn] LIKE '2024-05-10%')";
        QTest::newRow("today <> is like") << "CheckIn:<>:{DAGENS datum}"
                                          << "([CheckIn] LIKE '2024-05-10%')";
        // With an offset the value is no longer the bare word for today, so it is kept as text in
        // capitals and the operator stays.
        QTest::newRow("offset as typed") << "GiltTom:<:{Dagens datum} +1m"
                                         << "([GiltTom] < '{DAGENS DATUM} +1M')";
        QTest::newRow("wildcard") << "Enamn:=:Ander*"
                                  << "([Enamn] LIKE 'ANDER%')";
        QTest::newRow("two items") << "Status:=:2|Enamn:=:A_B"
                                   << "([Status] = '2') and ([Enamn] LIKE 'A_B')";
        QTest::newRow("unknown operator") << "Status:!=:2"
                                          << "REFUSED";
    }
    void statisticsRules()
    {
        QFETCH(QString, rules);
        QFETCH(QString, sql);
        QCOMPARE(shown(RulesToSql(
                     rules, kTextColumns, SqlScope(Dialect::sqlite()), day(QStringLiteral("2024-05-10")))),
            sql);
    }

    // On the real visit table of both engines: the rules find the rows they
    // describe, a quote, a backslash or a bracket in a value is a character,
    // and a column that the table lacks refuses the condition before anything runs.
    void rulesOnDatabase_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("ids");
        // Expected numbers refer to the visits inserted in the test. "week back" counts from
        // 2024-05-10 to 2024-05-03, which leaves the visits of 8 and 10 May. "quote cannot widen"
        // expects no row, since the whole text is one value that no status equals.
        const struct {
            const char* name;
            const char* rules;
            const char* ids;
        } rows[] = {
            { "status", "Status:=:2", "000002,000004" },
            { "prefix", "Enamn:=:ander*", "000001,000002" },
            { "quote", "Enamn:=:o'brien", "000003" },
            { "quote cannot widen", "Status:=:1' or '1'='1", "" },
            { "backslash", "Enamn:=:back\\sl*", "000004" },
            { "bracket", "Enamn:=:[a]*", "000005" },
            { "underscore", "Fnamn:=:a_a", "000001" },
            { "week back", "GiltFrom:>=:{Dagens datum} -7d", "000002,000003" },
            { "today", "GiltFrom:=:{Dagens datum}", "000003" },
            { "number column", "ID_Group:>:1", "000004,000005" },
            { "two items", "Status:=:2|Enamn:=:A*", "000002" },
            { "unknown column", "Nosuch:=:1", "REFUSED" },
            { "column with sql", "Enamn) or (1=1:=:x", "REFUSED" },
            { "column in quotes", "[Enamn]:=:x", "REFUSED" },
        };
        // Each rule is run once per engine, with the engine's name in the row's tag so that a
        // failure tells which one it was.
        for (DbHarness::Engine e : DbHarness::engines()) {
            for (const auto& row : rows)
                QTest::addRow("%s/%s", qPrintable(DbHarness::engineName(e)), row.name)
                    << e << QString::fromUtf8(row.rules) << QString::fromUtf8(row.ids);
        }
    }
    void rulesOnDatabase()
    {
        QFETCH(QString, rules);
        QFETCH(QString, ids);
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(DbModuleTest::openModuleOn(t, &why), qPrintable(why));
        // Taken from the module after it has been opened on the test database, so that the rows
        // are written and read on the module's own connection.
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        const QString insert = QStringLiteral(
            "insert into [Besokare] ([ID], [ID_PERSON], [ENAMN], [FNAMN], [STATUS], [GILTFROM], [ID_Group]) "
            "values (?, ?, ?, ?, ?, ?, ?)");
        // Numbers padded with zeros sort as text in the same order as numerically. The dates carry
        // a time, which the "today" rule must see past, and the last visit has an empty status and
        // date.
        const QList<QVariantList> visits = {
            { "000001", "000001", "Andersson", "Aja", "1", "2024-04-01 08:00", 1 },
            { "000002", "000002", "Andersén", "Bo", "2", "2024-05-08 09:00", 0 },
            { "000003", "000003", "O'Brien", "Cy", "3", "2024-05-10 10:00", 1 },
            { "000004", "000004", "Back\\slash", "Di", "2", "2024-03-01 10:00", 2 },
            { "000005", "000005", "[a]bc", "Ed", "", "", 3 },
        };
        for (const QVariantList& v : visits)
            QVERIFY2(DbExec(SqlStatement(insert, v), db), qPrintable(ReportMainDbErrors()));

        // Must come before the translation, which is where {Dagens datum} is replaced by a date.
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
        // Created after the inserts and before the translation, so it covers what the rule itself
        // causes to be sent.
        DbModuleTest::StatementCounter counter;
        const SqlStatement condition = TabRulesToSql(rules);
        if (ids == u"REFUSED") {
            QVERIFY(condition.isRefused());
            QCOMPARE(matchingIds(db, condition), QStringLiteral("ERROR"));
            // "ERROR" alone could also mean that the engine rejected the statement; finding no
            // select in the log proves that it was stopped before it was sent.
            QVERIFY2(counter.matching(QStringLiteral("^select \\S*ID\\S* from")).isEmpty(),
                "a refused condition never reaches the database");
            return;
        }
        // Checked before the rows are compared, so an unexpected refusal shows its own reason
        // instead of a bare "ERROR".
        QVERIFY2(!condition.isRefused(), qPrintable(condition.error));
        QCOMPARE(matchingIds(db, condition), ids);
    }
};

QTEST_GUILESS_MAIN(TestRuleLists)
#include "test_rulelists.moc"
