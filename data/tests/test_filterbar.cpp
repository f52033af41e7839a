// The filter bar's condition and captions: the boxes' texts as one condition
// that selects the right rows on each engine.
#include "data/dbmodule.h"
#include "data/dbschema.h"
#include "data/filterbar.h"
#include "data/sqlconditions.h"
#include "dbharness.h"

#include <QSqlQuery>
#include <QtTest>

using DbHarness::Engine;

namespace {

// Checks what a filter bar makes of its boxes by running the built condition against three
// Besokare rows on the harness's engines, and checks the caption shown for a filter field.
// condition() writes the rows with writeVisits(), joins the boxes into one statement and runs it
// through selectedIds(). When one box alone counts, the statement's text is also compared with
// what the single-condition builder gives for that box. The last test hands in a field name that
// is really an expression and expects a refused statement.
bool writeVisits(DbHarness::TestDatabase& t, QString* why)
{
    // Both an empty result and "-1" count as success here; other text is the reason handed back
    // through why.
    const QString result = CreateTables(QStringLiteral("Besokare"), t.db());
    if (!result.isEmpty() && result != QLatin1String("-1")) {
        *why = result;
        return false;
    }
    // The rows are close neighbours on purpose: Berg begins Bergman, Maria is a second word in one
    // row and the first in another, and 23:59 tests the end of a day.
    return t.exec({ QStringLiteral("INSERT INTO Besokare (ID, ENAMN, FNAMN, GILTFROM) VALUES "
                                   "('000001', 'Berg', 'Anna Maria', '2024-05-10 10:00')"),
                    QStringLiteral("INSERT INTO Besokare (ID, ENAMN, FNAMN, GILTFROM) VALUES "
                                   "('000002', 'Lund', 'Bo', '2024-05-12 08:00')"),
                    QStringLiteral("INSERT INTO Besokare (ID, ENAMN, FNAMN, GILTFROM) VALUES "
                                   "('000003', 'Bergman', 'Maria', '2024-05-11 23:59')") },
                  why);
}

QStringList selectedIds(const QSqlDatabase& db, const SqlStatement& condition, QString* why)
{
    SqlStatement select(QStringLiteral("SELECT ID FROM Besokare"));
    // Without a condition the WHERE is left out, since WHERE followed directly by ORDER BY is a
    // syntax error.
    if (!condition.isEmpty())
        select += QStringLiteral(" WHERE ") + condition;
    // The callers compare lists position by position, so the order has to be fixed.
    select += QStringLiteral(" ORDER BY ID");
    QSqlQuery q;
    QStringList out;
    if (!DbExec(select, db, &q)) {
        *why = ReportDbErrors(db);
        // No row expects this list, so a failed query cannot pass for an empty result, not even
        // where no rows are expected.
        return { QStringLiteral("error") };
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TestFilterBar : public QObject {
    Q_OBJECT

private slots:
    void caption_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("periodWord");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all fields") << "" << "" << "Alla fält";
        QTest::newRow("period with the default word") << "Period:GILTFROM" << "" << "Period - Bokad";
        QTest::newRow("period with its own word") << "Period:GILTFROM" << "Tid" << "Tid - Bokad";
        QTest::newRow("captioned field") << "ENAMN" << "" << "Efternamn";
        QTest::newRow("field without a caption") << "EXTRA7" << "" << "EXTRA7";
        QTest::newRow("period of a field without a caption") << "Period:CHECKIN" << "" << "Period - CHECKIN";
    }
    void caption()
    {
        QFETCH(QString, field);
        QFETCH(QString, periodWord);
        QFETCH(QString, expected);
        // Pairs of name=caption, each ended by a tab. EXTRA7 and CHECKIN have no pair, so their
        // own names are expected.
        const QString captions = QStringLiteral("GILTFROM=Bokad\tENAMN=Efternamn\t");
        QCOMPARE(FilterFieldCaption(field, captions, periodWord), expected);
    }

    // Boxes 1..3 (field, text), the skipped box and the rows selected.
    void condition_data()
    {
        // The engine column is declared first because add() below streams the engine first.
        DbHarness::addEngineColumn();
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QStringList>("ids");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // The engine's name in front keeps the row names distinct between engines; the
            // returned reference lets each call stream its remaining columns.
            auto add = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(n + QLatin1String(name))) << e; };
            add("no text") << QStringList { "ENAMN", "", "" } << QStringList { "", "", "" } << -1
                           << QStringList { "000001", "000002", "000003" };
            // The first box has a field but no text and adds nothing. Berg matches from the start
            // of the value, so Bergman is found too.
            add("only the second box") << QStringList { "ENAMN", "ENAMN", "" } << QStringList { "", "Berg", "" } << -1
                                       << QStringList { "000001", "000003" };
            // Quotation marks ask for the whole value, which leaves Bergman out.
            add("exact value") << QStringList { "ENAMN", "", "" } << QStringList { "\"Berg\"", "", "" } << -1
                               << QStringList { "000001" };
            // The end date covers its whole day: 2024-05-11 23:59 is in, 2024-05-12 08:00 is out.
            add("period") << QStringList { "Period:GILTFROM", "", "" }
                          << QStringList { "2024-05-10 - 2024-05-11", "", "" } << -1
                          << QStringList { "000001", "000003" };
            add("all fields, word start inside a field") << QStringList { "", "", "" }
                                                        << QStringList { "maria", "", "" } << -1
                                                        << QStringList { "000001", "000003" };
            // Boxes narrow each other: maria gives 000001 and 000003, and bergm leaves 000003.
            add("two boxes") << QStringList { "", "ENAMN", "" } << QStringList { "maria", "bergm", "" } << -1
                             << QStringList { "000003" };
            // The skipped index counts from 0, so 1 is the box with Lund. Were it counted, no row
            // would match both boxes.
            add("skipped box") << QStringList { "", "ENAMN", "" } << QStringList { "maria", "Lund", "" } << 1
                               << QStringList { "000001", "000003" };
            add("a quote is data") << QStringList { "ENAMN", "", "" } << QStringList { "O'B", "", "" } << -1
                                   << QStringList {};
        }
    }
    void condition()
    {
        QFETCH(QStringList, fields);
        QFETCH(QStringList, texts);
        QFETCH(int, skipped);
        QFETCH(QStringList, ids);
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(writeVisits(t, &why), qPrintable(why));
        QList<FilterBox> boxes;
        for (int i = 0; i < 3; ++i)
            boxes.append({ fields[i], texts[i] });
        const SqlStatement c = FilterBoxesToSql(boxes, skipped, QStringLiteral("ENAMN\tFNAMN"), SqlScope(t.db(), QStringLiteral("Besokare")));
        QVERIFY2(!c.isRefused(), qPrintable(c.error));
        // One box with text gives its own condition in parentheses, joined to nothing.
        QList<int> filled;
        // Collects the boxes that count: those with text, except the skipped one.
        for (int i = 0; i < 3; ++i) {
            if (i != skipped && !texts[i].isEmpty())
                filled << i;
        }
        if (filled.size() == 1) {
            const SqlScope scope(t.db(), QStringLiteral("Besokare"));
            const QString f = fields[filled.first()];
            const QString v = texts[filled.first()];
            // The field decides the builder: a Period: prefix, an empty field for all fields, or
            // else a plain column.
            const SqlStatement own = f.startsWith(QLatin1String("Period:")) ? PeriodCondition(f, v, scope)
                : f.isEmpty() ? AllFieldsSearchCondition(v, QStringLiteral("ENAMN\tFNAMN"), true, scope)
                              : FieldCondition(f, v, true, scope);
            // Only the SQL text is compared here; the values are put to the test by running the
            // statement below.
            QCOMPARE(c.text, QStringLiteral("(") + own.text + QStringLiteral(")"));
        }
        QCOMPARE(selectedIds(t.db(), c, &why), ids);
    }

    void unknownFieldIsRefused_data() { DbHarness::addEngineRows(); }
    void unknownFieldIsRefused()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(writeVisits(t, &why), qPrintable(why));
        // Pasted into SQL as it stands, this name would make a condition that holds for any row
        // with an ENAMN, so it must be refused while the statement is built.
        const SqlStatement c = FilterBoxesToSql({ { QStringLiteral("ENAMN = ENAMN or 1"), QStringLiteral("x") } }, -1,
                                                QString(), SqlScope(t.db(), QStringLiteral("Besokare")));
        QVERIFY(c.isRefused());
    }
};

QTEST_GUILESS_MAIN(TestFilterBar)
#include "test_filterbar.moc"
