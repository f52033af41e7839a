// Data-field columns added and resized in the three visit tables at once, on
// SQLite and MariaDB, with the rows kept and a failure leaving all three as
// they were.
#include <QtTest>

#include <QSqlQuery>

#include "data/dbmodule.h"
#include "dbharness.h"
#include "foundation/prompt.h"
#include "records/datafieldcolumns.h"

using DbHarness::TestDatabase;

namespace {

// Three tables like the visit tables, each with a row; BesArc can be a view,
// which no engine lets a column be added to, so the last table fails.
bool makeTables(TestDatabase& t, bool archiveIsView, QString* error)
{
    QStringList statements;
    // With the view asked for, BesArc is left out of the tables, since its name must be free for
    // the view.
    const QStringList tables = archiveIsView ? QStringList { "Besokare", "BesOld" } : VisitColumnTables();
    for (const QString& table : tables) {
        // The Extra text is 20 characters in a column of 30, so it fits the sizes the tests resize
        // to, 25 being the smallest, and must come through uncut.
        statements << QStringLiteral("CREATE TABLE %1 (ID integer primary key, Enamn NVARCHAR(40), Extra NVARCHAR(30))")
                          .arg(table)
                   << QStringLiteral("CREATE INDEX %1_Enamn ON %1 (Enamn)").arg(table)
                   << QStringLiteral("INSERT INTO %1 (ID, Enamn, Extra) VALUES (7, 'Berg', 'abcdefghijklmnopqrst')")
                          .arg(table);
    }
    // Added last because the view selects from BesOld, which must exist by then.
    if (archiveIsView)
        statements << QStringLiteral("CREATE VIEW BesArc AS SELECT * FROM BesOld");
    return t.exec(statements, error);
}

// Reads the first row only, which is enough as makeTables puts one row in each table. A failed
// read gives a text that no expected row equals, so the comparison fails and shows it.
QString rowText(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT ID, Enamn, Extra FROM %1").arg(table)) || !q.next())
        return QStringLiteral("(unreadable)");
    return QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
}

// One size per visit table, in the order of VisitColumnTables, so a single comparison shows
// whether the three tables agree.
QList<int> sizes(const QSqlDatabase& db, const QString& column)
{
    QList<int> out;
    for (const QString& table : VisitColumnTables())
        out << DeclaredColumnSize(db, table, column);
    return out;
}

} // namespace

// Each database test builds its own tables with makeTables, makes one change through
// ChangeDataFieldColumn and then reads the declared sizes and the rows back from the database, not
// just the returned result.
class TestDataFieldColumns : public QObject {
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("extra") << "Extra3" << true;
        // Letters outside ASCII are valid in a name, as are an underscore and a digit after the
        // first character.
        QTest::newRow("swedish") << "Företag_2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("digit first") << "3Extra" << false;
        QTest::newRow("space") << "Extra 3" << false;
        // The name becomes part of the SQL text, where it cannot be bound, so characters that
        // could end a quoted name must be refused.
        QTest::newRow("quote breaks out") << "X] NVARCHAR(5); DROP TABLE Besokare; --" << false;
        QTest::newRow("backtick") << "X`Y" << false;
        // One more than the 64 characters MariaDB allows in a column name.
        QTest::newRow("65 characters") << QString(65, QLatin1Char('a')) << false;
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QString error;
        QCOMPARE(IsValidDataFieldName(name, &error), valid);
        // The reason is filled exactly when the name is refused: a valid name must leave error
        // empty.
        QCOMPARE(error.isEmpty(), valid);
    }

    void changes_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("add");
        QTest::addColumn<int>("answer"); // to the shrink question; 0: none expected
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("expected"); // size in all three tables afterwards (-1: absent)
        for (DbHarness::Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "add")) << e << "Extra2" << 20 << true << 0 << true << 20;
            // The column exists with 30, so adding it with 20 must fail and leave 30, not quietly
            // resize it.
            QTest::newRow(qPrintable(n + "add existing")) << e << "Extra" << 20 << true << 0 << false << 30;
            QTest::newRow(qPrintable(n + "add bad name")) << e << "Ex tra" << 20 << true << 0 << false << -1;
            QTest::newRow(qPrintable(n + "add size 0")) << e << "Extra2" << 0 << true << 0 << false << -1;
            // Going from 30 to 60 cannot cut any text, so no question is expected.
            QTest::newRow(qPrintable(n + "widen")) << e << "Extra" << 60 << false << 0 << true << 60;
            QTest::newRow(qPrintable(n + "resize missing")) << e << "Extra9" << 60 << false << 0 << false << -1;
            // Going from 30 to 25 asks first, even though the stored 20 characters would fit. No
            // keeps 30 and counts as a failure; Yes in the next row gives 25.
            QTest::newRow(qPrintable(n + "shrink declined")) << e << "Extra" << 25 << false << IDNO << false << 30;
            QTest::newRow(qPrintable(n + "shrink agreed")) << e << "Extra" << 25 << false << IDYES << true << 25;
        }
    }
    void changes()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, column);
        QFETCH(int, size);
        QFETCH(bool, add);
        QFETCH(int, answer);
        QFETCH(bool, ok);
        QFETCH(int, expected);
        QString error;
        QVERIFY2(makeTables(t, false, &error), qPrintable(error));
        ScriptedPrompter prompter;
        Prompt::Scope scope(&prompter);
        // An answer is queued only where a question is expected; the counts below then catch both
        // a missing question and one too many.
        if (answer)
            prompter.setNextAnswer(answer);

        QCOMPARE(ChangeDataFieldColumn(t.db(), column, size, add ? ColumnChange::Add : ColumnChange::Resize, &error),
                 ok);
        QCOMPARE(error.isEmpty(), ok);
        QCOMPARE(prompter.asked().size(), answer ? 1 : 0);
        QCOMPARE(prompter.pendingAnswers(), 0);
        // Three copies of the expected size, one for each visit table: a change that reached only
        // some of them fails here.
        QCOMPARE(sizes(t.db(), column), QList<int>(3, expected));
        // Checked after refused changes too, since neither outcome may touch the rows.
        for (const QString& table : VisitColumnTables())
            QCOMPARE(rowText(t.db(), table), QStringLiteral("7|Berg|abcdefghijklmnopqrst"));
    }

    // The rebuilt SQLite table keeps its index; MariaDB keeps its own.
    void resizeKeepsIndex_data() { DbHarness::addEngineRows(); }
    void resizeKeepsIndex()
    {
        ZZ_OPEN_TEST_DB(t);
        QString error;
        QVERIFY2(makeTables(t, false, &error), qPrintable(error));
        QVERIFY2(ChangeDataFieldColumn(t.db(), "Extra", 80, ColumnChange::Resize, &error), qPrintable(error));
        // An index name can be used once, so creating Besokare_Enamn again must fail. If it
        // succeeded, the resize would have lost the index made by makeTables.
        QVERIFY(!t.exec({ "CREATE INDEX Besokare_Enamn ON Besokare (Enamn)" }));
    }

    // The third table refuses the change: the first two are put back.
    void failureLeavesAllAsTheyWere_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<bool>("add");
        for (DbHarness::Engine e : DbHarness::engines()) {
            QTest::newRow(qPrintable(DbHarness::engineName(e) + "/add")) << e << true;
            QTest::newRow(qPrintable(DbHarness::engineName(e) + "/resize")) << e << false;
        }
    }
    void failureLeavesAllAsTheyWere()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(bool, add);
        QString error;
        // BesArc is a view here and comes last, so Besokare and BesOld have been dealt with by the
        // time the change is refused.
        QVERIFY2(makeTables(t, true, &error), qPrintable(error));
        const QString column = add ? QStringLiteral("Extra2") : QStringLiteral("Extra");
        QVERIFY(!ChangeDataFieldColumn(t.db(), column, 50, add ? ColumnChange::Add : ColumnChange::Resize, &error));
        // The reason must name the table that refused, not just say that the field could not be
        // changed.
        QVERIFY2(error.startsWith(u"Kunde inte ändra fältet") && error.contains(QLatin1String("BesArc")), qPrintable(error));
        // Back to the start means no such column (-1) after a failed add, and the old 30 after a
        // failed resize.
        QCOMPARE(DeclaredColumnSize(t.db(), "Besokare", column), add ? -1 : 30);
        QCOMPARE(DeclaredColumnSize(t.db(), "BesOld", column), add ? -1 : 30);
        QCOMPARE(rowText(t.db(), "Besokare"), QStringLiteral("7|Berg|abcdefghijklmnopqrst"));
        // BesArc shows the row of BesOld through the view, so this also proves that the view can
        // still be read.
        QCOMPARE(rowText(t.db(), "BesArc"), QStringLiteral("7|Berg|abcdefghijklmnopqrst"));
    }

    // A file found damaged takes no more writes, column changes included:
    // nothing is sent and the tables stay as they were.
    void damagedFileTakesNoChange_data()
    {
        DbHarness::addEngineColumn();
        // Run on SQLite alone, the engine here that keeps its database in a single file.
        QTest::newRow("sqlite") << DbHarness::Engine::Sqlite;
    }
    void damagedFileTakesNoChange()
    {
        ZZ_OPEN_TEST_DB(t);
        ScriptedPrompter prompter;
        Prompt::Scope scope(&prompter);
        QString error;
        QVERIFY2(makeTables(t, false, &error), qPrintable(error));
        MarkDatabaseDamaged(t.db(), QStringLiteral("page 3 is never used"));
        // The damage mark outlives this function. The guard clears it even when a check below
        // returns early; otherwise later tests would find their changes refused.
        const auto forget = qScopeGuard([] { ForgetDatabaseDamage(); });
        QVERIFY(!ChangeDataFieldColumn(t.db(), QStringLiteral("Extra2"), 50, ColumnChange::Add, &error));
        QVERIFY2(error.contains(QStringLiteral("skadad")), qPrintable(error));
        // An add that was stopped before any statement leaves the column absent in all three
        // tables.
        QCOMPARE(sizes(t.db(), QStringLiteral("Extra2")), QList<int>({ -1, -1, -1 }));
    }
};

// Runs without a GUI application, so questions have to be answered by the scripted prompter and
// not by a window.
QTEST_GUILESS_MAIN(TestDataFieldColumns)
#include "test_datafieldcolumns.moc"
