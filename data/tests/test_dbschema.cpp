// The schema: its statements per engine, CreateTables and AddColumnIfMissing.
#include "data/dbschema.h"
#include "data/sqltoolbox.h"
#include "foundation/paths.h"
#include "dbmodulefixture.h"

#include <QtTest>

using namespace DbModuleTest;
using DbHarness::Engine;

namespace {

// The schema code separates its lines with CR LF, so expected texts that span lines are put
// together with this constant instead of a bare newline.
const QString kCrLf = QStringLiteral("\r\n");

// Answers the schema code's questions about access control from two plain flags. A test sets a
// flag after init() and before the call that reads it, because init() puts both back to false.
class AreasAndLink : public AccessControlServices {
public:
    bool areas = false;
    bool link = false;
    int rcoCreated = 0;
    bool areasInUse() override { return areas; }
    bool rcoM5LinkAvailable() override { return link; }
    // Runs on the connection it is handed, so the table lands in the same database that the test
    // then lists. One column is enough, as the tests only look for the table's name.
    bool createRcoM5Table(const QSqlDatabase& connection) override
    {
        QSqlQuery q(connection);
        if (!q.exec(QStringLiteral("CREATE TABLE RcoM5 (RcoM5ID int)")))
            return false;
        ++rcoCreated;
        return true;
    }
};

// Turns the text in a data row into the dialect to test. The first three names are matched
// exactly, letter case included, and every other name gives SQLite.
const Dialect& dialectNamed(const QString& name)
{
    if (name == QLatin1String("sqlserver"))
        return Dialect::sqlServer();
    if (name == QLatin1String("access"))
        return Dialect::access();
    if (name == QLatin1String("mysql"))
        return Dialect::mysql();
    return Dialect::sqlite();
}

} // namespace

class TestDbSchema : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Built on the address of prompter_ and declared after it. Members are destroyed in reverse
    // order, so the scope ends while the prompter still exists.
    std::unique_ptr<Prompt::Scope> prompt_;
    AreasAndLink access_;
    // Must also stay below the object it points to, access_, so that it is destroyed first.
    std::unique_ptr<AccessControlScope> accessScope_;
    // The application folder for the whole run. The directory and what was written in it are
    // removed when the test object is destroyed.
    QTemporaryDir root_;

private slots:
    // Qt Test calls this once, before the first test function. The two scopes then stay in force
    // for every row, which is why init() only has to reset the objects behind them.
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        accessScope_ = std::make_unique<AccessControlScope>(&access_);
        SetAppFolder(root_.path());
    }
    // Runs before every data row. The flags are reset by assigning to access_, not by replacing
    // the object, so the pointer that accessScope_ was given stays valid.
    void init()
    {
        prompter_.clear();
        access_ = AreasAndLink();
    }
    // Qt Test calls this after every row, also when a check failed and the test function returned
    // early, so no row leaves its database open for the next one.
    void cleanup() { CloseDatabase(); }

    // The canonical statements as SQL Server and Access get them, and the forms
    // of the engines that cannot take them.
    void statementTexts_data()
    {
        // The rows must stream their values in the order the columns are added here. An empty
        // "create" means the create text is not compared, while an empty "indexText" is compared
        // and states that the table has no index text.
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("areas");
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("indexText");

        // The comparison is exact, including the two spaces before NULL. Tidying the spacing in
        // the expected text makes the row fail.
        QTest::newRow("sqlserver/Settings")
            << "sqlserver" << "Settings" << false
            << "Create Table [Settings] ( [SettingID] [int] IDENTITY (1, 1) PRIMARY KEY NOT NULL, [WorkStation] "
               "NVARCHAR(100)  NULL, [Section] NVARCHAR(100)  NULL, [Name] NVARCHAR(100)  NULL, [Value] NTEXT )"
            << "";
        QTest::newRow("access/Area") << "access" << "Area" << false
                                     << "Create Table Area ( AreaID Counter Unique PRIMARY KEY NOT NULL, AreaName "
                                        "NVARCHAR(100) WITH COMPRESSION NULL )"
                                     << "";
        QTest::newRow("sqlserver/Ant") << "sqlserver" << "Ant" << false
                                       << "Create Table Ant ( ID_Ant [int] IDENTITY (1, 1) PRIMARY KEY NOT NULL, "
                                          "ID_PERSON VARCHAR(6), ID_Visit Int null, Ant NTEXT )"
                                       << "";
        QTest::newRow("sqlserver/BesOld index") << "sqlserver" << "BesOld" << false << ""
                                                << "CREATE INDEX IDX_ID_PERSON ON BesOld (ID_PERSON) ";
        // Three statements stand in one string with only a space between them, whereas the SQLite
        // form further down ends each one with a semicolon. The indexesOfEveryTable test checks
        // that they are still executed separately.
        QTest::newRow("sqlserver/Besokare index")
            << "sqlserver" << "Besokare" << false << ""
            << "CREATE INDEX IDX_ID ON Besokare (\"ID\") CREATE INDEX IDX_ID_PERSON ON Besokare (ID_PERSON) CREATE "
               "INDEX IDX_ID_MOTTAG ON Besokare (ID_MOTTAG) ";
        QTest::newRow("sqlserver/Arende index") << "sqlserver" << "Arende" << false << ""
                                                << "CREATE INDEX IDX_Arende ON Arende (Arende) ";
        // SQLite's index names are global to the file: each table gets its own.
        QTest::newRow("sqlite/BesArc index")
            << "sqlite" << "BesArc" << false << ""
            << "CREATE INDEX [BesArc_IDX_ID] ON [BesArc] ([ID]); CREATE INDEX [BesArc_IDX_ID_PERSON] ON [BesArc] "
               "([ID_PERSON]); CREATE INDEX [BesArc_IDX_ID_MOTTAG] ON [BesArc] ([ID_MOTTAG]); ";
        // Every identifier is in backticks here, while the canonical text leaves most of them
        // bare.
        QTest::newRow("mysql/Log")
            << "mysql" << "Log" << false
            << "Create Table `Log` ( `LogID` int AUTO_INCREMENT PRIMARY KEY NOT NULL, `Event` int NULL, `id_visit` int "
               "NULL, `id` VARCHAR(6)  NULL, `id_person` VARCHAR(6)  NULL, `id_mottag` VARCHAR(255)  NULL, "
               "`Description` VARCHAR(255)  NULL, `Date` datetime NULL, `User` VARCHAR(255)  NULL )"
            << "";
        // SWEDISH is not one of SQLite's built-in collations, so it has to be registered on a
        // connection before columns declared this way can be compared or indexed. The key is
        // spelled INTEGER PRIMARY KEY because SQLite accepts AUTOINCREMENT only in that form.
        QTest::newRow("sqlite/Settings")
            << "sqlite" << "Settings" << false
            << "Create Table [Settings] ( [SettingID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, [WorkStation] "
               "NVARCHAR(100) COLLATE SWEDISH NULL, [Section] NVARCHAR(100) COLLATE SWEDISH NULL, [Name] NVARCHAR(100) "
               "COLLATE SWEDISH NULL, [Value] NTEXT COLLATE SWEDISH )"
            << "";
        // The id counters' names are compared exactly, without the Swedish collation.
        QTest::newRow("sqlite/IdCounter")
            << "sqlite" << "IdCounter" << false
            << "Create Table [IdCounter] ( [Name] varchar(30) NOT NULL PRIMARY KEY, [LastValue] int NOT NULL )" << "";
        QTest::newRow("mysql/IdCounter")
            << "mysql" << "IdCounter" << false
            << "Create Table `IdCounter` ( `Name` varchar(30) NOT NULL PRIMARY KEY, `LastValue` int NOT NULL )" << "";
    }
    // Needs no database: the texts are built from a table name and a dialect alone, so SQL Server
    // and Access can be covered without either engine.
    void statementTexts()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, table);
        QFETCH(bool, areas);
        QFETCH(QString, create);
        QFETCH(QString, indexText);
        const Dialect& d = dialectNamed(dialect);
        // Rows that are about indexes leave the create text empty, and comparing it would make
        // them fail.
        if (!create.isEmpty())
            QCOMPARE(SchemaCreateText(table, d, areas), create);
        QCOMPARE(SchemaIndexText(table, d), indexText);
    }

    // The visit tables break the line before the key and the area columns;
    // ID_Group and AreaApproveDate carry no NULL clause.
    void visitTableText()
    {
        // Built with areas switched on, so that the part after the key can be checked as well. The
        // pieces are checked one by one instead of as a single long text.
        const QString text = SchemaCreateText(QStringLiteral("Besokare"), Dialect::sqlServer(), true);
        QVERIFY(text.startsWith(QStringLiteral("Create Table Besokare ( \"ID\" VARCHAR(6), ID_PERSON VARCHAR(6), ")));
        // Each CR LF follows the comma and space that end the previous column, so the key, AreaID
        // and AreaName each begin a new line.
        QVERIFY(text.contains(QStringLiteral("STATUS VARCHAR(1), ID_Group int, ") + kCrLf
                              + QStringLiteral("ID_Visit [int] IDENTITY (1, 1) PRIMARY KEY NOT NULL, ") + kCrLf
                              + QStringLiteral("AreaID int NULL, ") + kCrLf + QStringLiteral("AreaName NVARCHAR(100)  NULL")));
        QVERIFY(text.contains(QStringLiteral("AreaApproveDate datetime, ") + kCrLf));
        QVERIFY(text.endsWith(QStringLiteral("AreaApproveUser NVARCHAR(100)  NULL )")));
        // The search is for the bare prefix, so a single leftover area column of any name would be
        // found.
        QVERIFY(!SchemaCreateText(QStringLiteral("Besokare"), Dialect::sqlServer(), false).contains(QLatin1String("Area")));
        // RcoM5 has no create text of its own. CreateTables leaves that table to the access
        // control services, which make it through createRcoM5Table.
        QVERIFY(SchemaCreateText(QStringLiteral("RcoM5"), Dialect::sqlServer(), false).isEmpty());
    }

    // CreateTables on a real engine: the fixed order, the first failure
    // stopping every later table, "-1" when it ran nothing itself.
    void createTables_data()
    {
        // The engine is the first column, so each row below has to stream it first.
        DbHarness::addEngineColumn();
        // Statements run on the empty database before the call under test, used to put an obstacle
        // in its way.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("names");
        QTest::addColumn<bool>("link");
        // Only the beginning of the result is compared, since a failure message goes on with text
        // that depends on the engine. An empty value is stricter: the result must then be empty,
        // which means success.
        QTest::addColumn<QString>("resultStart");
        QTest::addColumn<QString>("created");
        // The names are expected in lower case and in alphabetical order, whatever case the tables
        // were created with.
        QTest::addColumn<QStringList>("tablesAfter");

        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // Log is asked for first but Besokare is reported first, which shows that the order
            // comes from CreateTables and not from the caller's list. Every name in the report is
            // followed by a tab, the last one too.
            QTest::newRow(qPrintable(n + "visits and log"))
                << e << QStringList() << "Log\tBesokare" << false << "" << "Besokare\tLog\t"
                << QStringList { "besokare", "log" };
            QTest::newRow(qPrintable(n + "no known name")) << e << QStringList() << "Foo\tBar\t" << false << "-1" << ""
                                                           << QStringList();
            // BesArc already exists, so creating it fails. Besokare comes before it in the fixed
            // order and stays, while BesOld and Log are never reached. The message names the table
            // and then quotes the statement that failed.
            QTest::newRow(qPrintable(n + "first failure stops"))
                << e << QStringList { "CREATE TABLE BesArc (X int)" } << "Besokare\tBesArc\tBesOld\tLog" << false
                << "Kunde inte skapa tabell BesArc\r\n\r\nCreate Table " << "Besokare\t"
                << QStringList { "besarc", "besokare" };
            // The lower-case name is recognised and reported as RcoM5. The result is still "-1"
            // because the services created the table, so CreateTables had no statement of its own
            // to run.
            QTest::newRow(qPrintable(n + "only RcoM5")) << e << QStringList() << "rcom5" << true << "-1" << "RcoM5\t"
                                                        << QStringList { "rcom5" };
            // The names are listed in the fixed order already, so the report equals the request
            // with one more tab at the end.
            QTest::newRow(qPrintable(n + "every table"))
                << e << QStringList() << "Besokare\tBesArc\tBesOld\tAdress\tAnt\tMottag\tArende\tArea\tAreaRelation\tSettings\tLog\tWork"
                << false << "" << "Besokare\tBesArc\tBesOld\tAdress\tAnt\tMottag\tArende\tArea\tAreaRelation\tSettings\tLog\tWork\t"
                << QStringList { "adress", "ant", "area", "arearelation", "arende", "besarc", "besokare", "besold", "log",
                                 "mottag", "settings", "work" };
        }
    }
    // Compares three things for each row: the returned text, the global list of created tables,
    // and the tables that really exist afterwards.
    void createTables()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QStringList, before);
        QFETCH(QString, names);
        QFETCH(bool, link);
        QFETCH(QString, resultStart);
        QFETCH(QString, created);
        QFETCH(QStringList, tablesAfter);
        QString why;
        QVERIFY2(t.exec(before, &why), qPrintable(why));
        // Has to be set before CreateTables runs, because RcoM5 is only created when the link is
        // reported as available.
        access_.link = link;

        const QString result = CreateTables(names, t.db());
        if (resultStart.isEmpty())
            QCOMPARE(result, QString());
        else
            QVERIFY2(result.startsWith(resultStart), qPrintable(result));
        // The global list is compared whole, so each call has to start it afresh; names kept from
        // an earlier row would show up here.
        QCOMPARE(CreatedTables, created);
        QCOMPARE(tableNames(t.db()), tablesAfter);
        // Failures travel back in the return value, so even the failing row must not have put a
        // question or message to the user.
        QVERIFY(prompter_.asked().isEmpty());
    }

    // Every index was created, one statement at a time, and SQLite's names
    // do not collide between the tables that share the stored names.
    void indexesOfEveryTable_data() { DbHarness::addEngineRows(); }
    void indexesOfEveryTable()
    {
        ZZ_OPEN_TEST_DB(t);
        // Created before CreateTables, so that it sees each statement the call executes.
        StatementCounter counter;
        QCOMPARE(CreateTables(QStringLiteral("Besokare\tBesArc\tBesOld\tAdress\tMottag\tArende"), t.db()), QString());
        // The terms follow the table list: three indexes each for Besokare and BesArc, one each
        // for BesOld, Adress, Mottag and Arende, 10 in all.
        QCOMPARE(counter.matching(QStringLiteral("^CREATE INDEX")).size(), 3 + 3 + 1 + 1 + 1 + 1);
        // The leading space matters. A statement on its own starts with CREATE INDEX and does not
        // match, while two joined by a space would contain the searched text in the middle.
        for (const QString& s : counter.statements())
            QVERIFY2(!s.contains(QLatin1String(" CREATE INDEX"), Qt::CaseInsensitive), qPrintable(s));
        QStringList indexes;
        // The statements were counted above; here the database itself is asked. SQLite lists all
        // its indexes in one place, while the other engine has to be asked table by table.
        if (t.engine() == Engine::Sqlite) {
            QSqlQuery q(t.db());
            QVERIFY(q.exec(QStringLiteral("select name from sqlite_master where type = 'index' order by name")));
            while (q.next())
                indexes << q.value(0).toString();
        } else {
            for (const char* table : { "besokare", "besarc", "besold", "adress", "mottag", "arende" }) {
                QSqlQuery q(t.db());
                QVERIFY(q.exec(QStringLiteral("SHOW INDEX FROM %1").arg(table)));
                // The third field of SHOW INDEX is the index name. The table name is put in front
                // because different tables may use the same index name there.
                while (q.next())
                    indexes << QStringLiteral("%1.%2").arg(table, q.value(2).toString());
            }
            // SHOW INDEX returns one row per indexed column, so an index over several columns
            // would otherwise be counted more than once.
            indexes.removeDuplicates();
            // The primary key's own index comes with the table and not from a CREATE INDEX
            // statement, so it is left out of the count.
            indexes.removeIf([](const QString& s) { return s.endsWith(QLatin1String(".PRIMARY")); });
        }
        QCOMPARE(indexes.size(), 10);
        // The key of every table with one is an auto number.
        QString insertError;
        QVERIFY2(t.exec({ "INSERT INTO Besokare (ID) VALUES ('000001')", "INSERT INTO Besokare (ID) VALUES ('000002')" },
                        &insertError),
                 qPrintable(insertError));
        // Neither insert gives an ID_Visit. A highest value of 2 after two rows shows that the
        // engine numbered them itself, starting at 1.
        QCOMPARE(scalar(t.db(), QStringLiteral("select max(ID_Visit) from Besokare")).toInt(), 2);
    }

    // With a script text nothing runs: the statements are collected.
    void scriptInsteadOfRunning_data() { DbHarness::addEngineRows(); }
    void scriptInsteadOfRunning()
    {
        ZZ_OPEN_TEST_DB(t);
        StatementCounter counter;
        // Starts with some text in it to show that CreateTables appends to the script instead of
        // replacing it.
        QString script = QStringLiteral("-- earlier");
        // The result is "-1" although two tables were scripted, since no statement was executed.
        // RcoM5 adds nothing to the script.
        QCOMPARE(CreateTables(QStringLiteral("Arende\tSettings\tRcoM5"), t.db(), &script), QStringLiteral("-1"));
        QVERIFY(counter.statements().isEmpty());
        QVERIFY(tableNames(t.db()).isEmpty());
        QVERIFY(CreatedTables.isEmpty());
        const Dialect& d = Dialect::of(t.db());
        // Three CR LF pairs stand between the earlier text and the Arende statement, and three
        // again before the Settings statement. A single pair separates a create text from its
        // index text, and one ends the script. Settings has no index text to add.
        QCOMPARE(script, QStringLiteral("-- earlier") + kCrLf + kCrLf + kCrLf + SchemaCreateText(QStringLiteral("Arende"), d, false)
                             + kCrLf + SchemaIndexText(QStringLiteral("Arende"), d) + kCrLf + kCrLf + kCrLf
                             + SchemaCreateText(QStringLiteral("Settings"), d, false) + kCrLf);
    }

    // With areas in use the visit tables get the five area columns.
    void areaColumns_data() { DbHarness::addEngineRows(); }
    void areaColumns()
    {
        ZZ_OPEN_TEST_DB(t);
        // Must come before CreateTables, which asks for the flag while it builds the column list.
        access_.areas = true;
        QCOMPARE(CreateTables(QStringLiteral("Besokare\tBesOld"), t.db()), QString());
        const QStringList columns = columnNames(t.db(), QStringLiteral("BesOld"));
        // The last six columns are compared, one more than the area columns, so that id_visit is
        // shown to stand directly before them.
        QCOMPARE(columns.mid(columns.size() - 6),
                 QStringList({ "id_visit", "areaid", "areaname", "areaapprovemotid", "areaapprovedate", "areaapproveuser" }));
    }

    // AddColumnIfMissing on the data module's database.
    void addColumnIfMissing_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("table");
        // The answer the caller wants back when the column already exists. It plays no part when
        // the column has to be added or the attempt fails.
        QTest::addColumn<bool>("whenPresent");
        QTest::addColumn<bool>("result");
        // The number of ALTER statements expected, which tells a refusal before the database is
        // touched (0) from an attempt that the database rejected (1).
        QTest::addColumn<int>("statements");
        QTest::addColumn<QString>("message");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "present, caller's true")) << e << "enamn" << "NVARCHAR(50)" << "Besokare" << true
                                                                    << true << 0 << "";
            // The table is named in lower case though it was created as Arende, and must still be
            // found. The caller's false comes back without any message, so false alone does not
            // mean failure.
            QTest::newRow(qPrintable(n + "present, caller's false")) << e << "Arende" << "int" << "arende" << false
                                                                     << false << 0 << "";
            // The caller's value for an existing column is false here, so the expected true can
            // only come from having added the column.
            QTest::newRow(qPrintable(n + "new text column")) << e << "Kommentar" << "NVARCHAR(80)" << "Arende" << false
                                                             << true << 1 << "";
            // The type is turned down before any statement is built from it, hence 0 statements.
            // The caller's true is not used either, because the column does not exist.
            QTest::newRow(qPrintable(n + "type with SQL in it"))
                << e << "Kommentar" << "int; drop table Arende" << "Arende" << true << false << 0
                << "Kunde inte ändra tabell Arende\r\nThe column type";
            // The type is acceptable, so one ALTER is attempted and the database's refusal becomes
            // the message.
            QTest::newRow(qPrintable(n + "missing table")) << e << "X" << "int" << "Saknas" << true << false << 1
                                                           << "Kunde inte ändra tabell Saknas\r\n\r\n";
        }
    }
    void addColumnIfMissing()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, column);
        QFETCH(QString, type);
        QFETCH(QString, table);
        QFETCH(bool, whenPresent);
        QFETCH(bool, result);
        QFETCH(int, statements);
        QFETCH(QString, message);
        // The tables are made before the data module is opened on the same database, so that the
        // module finds them in place.
        QCOMPARE(CreateTables(QStringLiteral("Besokare\tArende\tSettings"), t.db()), QString());
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // Clears whatever opening the module may have asked, so the check at the end concerns
        // AddColumnIfMissing alone.
        prompter_.clear();

        // Starts counting only now; the statements that set up the tables and opened the module
        // must not be included.
        StatementCounter counter;
        QStringList messages;
        QCOMPARE(AddColumnIfMissing(column, type, table, whenPresent, &messages), result);
        QCOMPARE(counter.matching(QStringLiteral("^alter")).size(), statements);
        if (message.isEmpty()) {
            QVERIFY(messages.isEmpty());
        } else {
            QCOMPARE(messages.size(), 1);
            // Compares the first line together with its CR LF. For the row with SQL in its type
            // that is "Kunde inte ändra tabell Arende" and the line break; what follows depends on
            // the cause and is not compared.
            QVERIFY2(messages.first().startsWith(message.left(message.indexOf(QLatin1String("\r\n")) + 2)),
                     qPrintable(messages.first()));
        }
        QVERIFY(prompter_.asked().isEmpty());
        // Checked for every row, but aimed at the one whose type carries a "drop table Arende".
        QVERIFY(TableExists(QStringLiteral("Arende"), t.db()));
        if (result)
            QVERIFY(TableHasColumn(column, table, false));
    }

    // An auto key added to an SQLite table that has rows and an index: the
    // table is rebuilt with the rows numbered in stored order and the index kept.
    void autoKeyOnExistingTable_data() { DbHarness::addEngineRows(); }
    void autoKeyOnExistingTable()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        // Besokare is created by hand without ID_Visit. The row with the higher ID is stored
        // first, so numbering in stored order and numbering by ID would give different results.
        QVERIFY2(t.exec({ "CREATE TABLE Besokare (ID VARCHAR(6), ENAMN NVARCHAR(50))",
                          "CREATE INDEX IDX_ID ON Besokare (ID)",
                          "INSERT INTO Besokare (ID, ENAMN) VALUES ('000009', 'O''Brien')",
                          "INSERT INTO Besokare (ID, ENAMN) VALUES ('000003', 'Åberg')",
                          "CREATE TABLE Settings (SettingID int)" },
                        &why),
                 qPrintable(why));
        // Opening the module is what adds the missing key; the test itself never asks for the
        // column.
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(HasIdVisit);
        QSqlQuery q(t.db());
        QVERIFY(q.exec(QStringLiteral("select ID, ENAMN, ID_Visit from Besokare order by ID_Visit")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("000009"));
        // The quote must come through the rebuild as data, neither doubled nor lost.
        QCOMPARE(q.value(1).toString(), QStringLiteral("O'Brien"));
        QCOMPARE(q.value(2).toInt(), 1);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("000003"));
        QCOMPARE(q.value(2).toInt(), 2);
        QVERIFY(!q.next());
        // The added column must go on numbering by itself: after the two existing rows the next
        // one gets 3.
        QVERIFY(t.exec({ "INSERT INTO Besokare (ID) VALUES ('000010')" }));
        QCOMPARE(scalar(t.db(), QStringLiteral("select ID_Visit from Besokare where ID = '000010'")).toInt(), 3);
        if (t.engine() == Engine::Sqlite) {
            // A rebuilt table loses its indexes unless they are created again. Exactly one must
            // exist, with its old name and on the table's old name.
            QCOMPARE(scalar(t.db(), QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = "
                                                   "'IDX_ID' and tbl_name = 'Besokare'"))
                         .toInt(),
                     1);
            // Nothing of the rebuild's working tables may remain in the database.
            QCOMPARE(scalar(t.db(), QStringLiteral("select count(*) from sqlite_master where name like 'zz_rebuild%'")).toInt(), 0);
        }
    }

    // Data fields: new ones added to the three visit tables (name trimmed,
    // blank names skipped), existing ones altered to the new size, bad ones
    // refused with their message while the others go on.
    void dataFieldColumns_data() { DbHarness::addEngineRows(); }
    void dataFieldColumns()
    {
        ZZ_OPEN_TEST_DB(t);
        QCOMPARE(CreateTables(QStringLiteral("Besokare\tBesArc\tBesOld\tAnt\tMottag\tSettings"), t.db()), QString());
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        prompter_.clear();

        StatementCounter counter;
        QString failed;
        QStringList messages;
        // Entries are separated by tabs and read as name=size. The first name is trimmed, the
        // second is blank and skipped, ENAMN exists and is resized, "Bad]name" has a character
        // that is refused, and the size of Höjd is not a number.
        CreateDataFieldColumns(QStringLiteral("  Besöksmål  =30\t   =20\tENAMN=60\tBad]name=10\tHöjd=x\t"), &failed, &messages);
        // A refused field is listed once here, although it is reported for each of the three visit
        // tables in the messages.
        QCOMPARE(failed, QStringLiteral("Bad]name\tHöjd\t"));
        for (const char* table : { "Besokare", "BesArc", "BesOld" })
            QVERIFY2(columnNames(t.db(), QString::fromUtf8(table)).contains(QStringLiteral("besöksmål")), table);
        QVERIFY(prompter_.asked().isEmpty());
        // The messages run field by field, and within a field in the order Besokare, BesArc,
        // BesOld: two refused fields times three tables gives six.
        QCOMPARE(messages, QStringList({ "Kunde inte skapa fält Bad]namei tabellen Besokare.",
                                         "Kunde inte skapa fält Bad]namei tabellen BesArc.",
                                         "Kunde inte skapa fält Bad]namei tabellen BesOld.",
                                         "Kunde inte skapa fält Höjdi tabellen Besokare.",
                                         "Kunde inte skapa fält Höjdi tabellen BesArc.",
                                         "Kunde inte skapa fält Höjdi tabellen BesOld." }));
        // SQLite does not enforce the length in a column type, so the new size is only looked up
        // on MariaDB. There ENAMN is modified once in each of the three visit tables.
        if (t.engine() == Engine::MariaDb) {
            QCOMPARE(counter.matching(QStringLiteral("modify column `ENAMN` VARCHAR\\(60\\)")).size(), 3);
            QCOMPARE(scalar(t.db(), QStringLiteral("select CHARACTER_MAXIMUM_LENGTH from information_schema.COLUMNS where "
                                                   "TABLE_SCHEMA = DATABASE() and TABLE_NAME = 'besold' and COLUMN_NAME = 'ENAMN'"))
                         .toInt(),
                     60);
        }
        // The database was opened again.
        QVERIFY(frmDbLite()->isConnected());
        QVERIFY(VisitTableHasColumn(QStringLiteral("Besöksmål"), false));
    }

    void columnTests_data() { DbHarness::addEngineRows(); }
    void columnTests()
    {
        ZZ_OPEN_TEST_DB(t);
        QCOMPARE(CreateTables(QStringLiteral("Besokare\tSettings"), t.db()), QString());
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // A variable and not a literal, because KeepExistingVisitColumns edits the list in place.
        QString names = QStringLiteral("enamn\tSaknas\tID_VISIT\t\tCreated\t");
        KeepExistingVisitColumns(names);
        // Saknas and the blank entry are gone. The names that remain keep the caller's letter case
        // and order, and the result does not end with a tab.
        QCOMPARE(names, QStringLiteral("enamn\tID_VISIT\tCreated"));
        // An empty name is never a column, not even when the column list is read again.
        QVERIFY(!VisitTableHasColumn(QString(), true));
        QVERIFY(StringListHasText(QStringLiteral("besokare"), { "Mottag", "BESOKARE" }));
        // The whole text has to match apart from letter case; a beginning such as "beso" is not
        // enough.
        QVERIFY(!StringListHasText(QStringLiteral("beso"), { "Besokare" }));
        QVERIFY(!TableHasColumn(QStringLiteral("x"), QStringLiteral("NoSuchTable"), false));
        // A column added behind the cache's back is seen only with reload.
        QVERIFY(t.exec({ "ALTER TABLE Besokare ADD Ny int" }));
        // This check must come before the next one: asking with reload refreshes the cached list,
        // after which the column would be found either way.
        QVERIFY(!VisitTableHasColumn(QStringLiteral("ny"), false));
        QVERIFY(VisitTableHasColumn(QStringLiteral("ny"), true));
    }
};

// Runs the tests with a core application, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDbSchema)
#include "test_dbschema.moc"
