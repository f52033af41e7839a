// Opening the visitor database: the first start, the quiet second opening,
// the upgrade of an older schema, files this platform cannot open, and the
// check and copy of another database.
#include "data/dbschema.h"
#include "data/datahooks.h"
#include "data/searchindexes.h"
#include "data/sqltoolbox.h"
#include "data/visitlog.h"
#include "dbmodulefixture.h"

#include "foundation/paths.h"

#include <QFileInfo>
#include <QTimer>
#include <QtTest>

#include <algorithm>

using namespace DbModuleTest;
using DbHarness::Engine;

namespace {

// Opens, upgrades, checks and copies visitor databases on real SQLite and MariaDB engines, then
// looks at the outcome through connections of the tests' own. Two helpers carry the main rules:
// one checks that a schema is complete, the other that opening the same database again changes no
// schema. The database source, the schema flags and the module's connection are shared by the
// whole process. Each test therefore gets a new application folder, and the cleanup closes the
// database before the next one. The names are lower case and sorted, ready to be compared with the
// list read from the engine.
const QStringList kShippedTables = { "adress", "ant",    "arende",   "besarc", "besokare", "besold",
                                     "followup", "idcounter", "log", "mottag", "settings", "work" };

// Stands in for the access control part, which here matters only for one more table: with the link
// on, the database check expects RcoM5 as well.
class LinkOnly : public AccessControlServices {
public:
    bool link = false;
    bool rcoM5LinkAvailable() override { return link; }
    bool createRcoM5Table(const QSqlDatabase& connection) override
    {
        QSqlQuery q(connection);
        return q.exec(QStringLiteral("CREATE TABLE RcoM5 (RcoM5ID int)"));
    }
};

// A second connection to an SQLite file, for looking at what the module wrote.
class FileConnection {
public:
    // The connection name is fixed, so no two of these objects may be alive at the same time.
    explicit FileConnection(const QString& path)
    {
        db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("inspect"));
        db_.setDatabaseName(path);
        db_.open();
    }
    ~FileConnection()
    {
        db_.close();
        // Qt warns that a connection is still in use when it is removed while a handle to it
        // exists, so the member is emptied first.
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("inspect"));
    }
    // The returned handle shares this connection, so a caller must not keep it longer than the
    // object.
    QSqlDatabase db() const { return db_; }

private:
    QSqlDatabase db_;
};

// Returns the first column as text. A statement that fails gives the error text as the only
// element, so the comparison in the test prints the reason.
QStringList column(const QSqlDatabase& db, const QString& sql)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(sql))
        return { q.lastError().text() };
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class TestDbModule : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    LinkOnly access_;
    std::unique_ptr<AccessControlScope> accessScope_;
    // Held by pointer so that init() can replace it: every data row gets an empty folder, and the
    // previous one is deleted with its contents.
    std::unique_ptr<QTemporaryDir> root_;

    // Every table, column and flag of a complete schema.
    void verifyComplete(const QSqlDatabase& db)
    {
        // Compared as a whole list, so a table too many fails just as a missing one does.
        QStringList tables = tableNames(db);
        QCOMPARE(tables, kShippedTables);
        // The current visits and the two archive tables must share these columns.
        for (const char* table : { "Besokare", "BesArc", "BesOld" }) {
            const QStringList columns = columnNames(db, QString::fromLatin1(table));
            for (const char* c : { "id", "enamn", "status", "id_group", "id_visit", "created", "createduser", "changed",
                                   "changeduser" })
                QVERIFY2(columns.contains(QString::fromLatin1(c)), qPrintable(QStringLiteral("%1.%2").arg(table, c)));
        }
        for (const char* c : { "id_ant", "id_person", "id_visit", "ant", "lastchange" })
            QVERIFY2(columnNames(db, QStringLiteral("Ant")).contains(QString::fromLatin1(c)), c);
        for (const char* c : { "passver", "email", "wantsemail" })
            QVERIFY2(columnNames(db, QStringLiteral("Mottag")).contains(QString::fromLatin1(c)), c);
        QVERIFY(HasIdVisit && HasAntIdVisit && HasIdGroup && HasLogTable && HasWorkTable);
        // value() gives false for an index outside the list, so a desk that was told nothing fails
        // the check instead of stopping the program.
        QCOMPARE(desk_.stampBindings.value(desk_.stampBindings.size() - 1), true);
        QCOMPARE(desk_.visits, &frmDbLite()->Table1);
        QVERIFY(frmDbLite()->Table1.isActive());
        QVERIFY(frmDbLite()->TMottag.isActive());
    }

    // Opens again and shows that nothing of the schema was sent: by the
    // statements the data layer sent, and by the engine's own record.
    void verifyQuietReopen(const QSqlDatabase& inspect, Engine engine)
    {
        // SQLite raises this number with every schema change, whoever makes it, so it also shows
        // changes that the statement counter could miss.
        const qint64 versionBefore = engine == Engine::Sqlite ? sqliteSchemaVersion(inspect) : 0;
        StatementCounter counter;
        prompter_.clear();
        QString why;
        QVERIFY2(OpenDatabase(&why), qPrintable(why + ReportMainDbErrors()));
        // Shows that the counter did record something; without this an empty list of schema
        // statements would prove nothing.
        QVERIFY(!counter.statements().isEmpty());
        QCOMPARE(counter.ddl(), QStringList());
        // MariaDB's count belongs to the session, so it has to be read on the module's own
        // connection and not on the inspecting one.
        if (engine == Engine::Sqlite)
            QCOMPARE(sqliteSchemaVersion(inspect), versionBefore);
        else
            QCOMPARE(mariaSessionDdlCount(frmDbLite()->ADOConnection1()), 0);
        QVERIFY(prompter_.asked().isEmpty());
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        accessScope_ = std::make_unique<AccessControlScope>(&access_);
        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    }
    // The link is switched off here because one test turns it on, and the new folder is set as the
    // application folder before anything is opened.
    void init()
    {
        prompter_.clear();
        desk_ = RecordingDesk();
        access_.link = false;
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
    }
    void cleanup()
    {
        // Closed before init() replaces the folder that may hold the open database file.
        CloseDatabase();
        DbSource.clear();
    }

    // The first start: a new data root gets its database file with every
    // table; an empty file or an empty server database gets the tables.
    // A second opening then sends no schema statement.
    void firstStart_data()
    {
        // Only SQLite has the case of a new data root: a server database must exist before it can
        // be opened, so MariaDB starts from an empty one.
        DbHarness::addEngineColumn();
        QTest::addColumn<bool>("newDataRoot");
        QTest::newRow("sqlite/new data root") << Engine::Sqlite << true;
        QTest::newRow("sqlite/empty file") << Engine::Sqlite << false;
        QTest::newRow("mariadb/empty database") << Engine::MariaDb << false;
    }
    void firstStart()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, newDataRoot);
        if (newDataRoot) {
            const QString file = root_->filePath(QStringLiteral("db/Zozuror.sqlite"));
            // Makes sure that the file found afterwards was made by the opening itself.
            QVERIFY(!QFileInfo::exists(file));
            DbSource = DefaultEmbeddedDatabase();
            QString why;
            QVERIFY2(OpenDatabase(&why), qPrintable(why + ReportMainDbErrors()));
            QVERIFY(QFileInfo(file).isFile());
            // For an embedded SQLite file the module sets this flag as well, and the desk shows
            // its pack command.
            QVERIFY(DbIsJet);
            QVERIFY(desk_.packVisible);
            FileConnection inspect(file);
            verifyComplete(inspect.db());
            QVERIFY(prompter_.asked().isEmpty());
            verifyQuietReopen(inspect.db(), engine);
            return;
        }
        // The remaining rows use a database from the harness; an engine that is not available
        // skips the row with its reason.
        DbHarness::TestDatabase t(engine);
        if (t.skipped())
            QSKIP(qPrintable(t.error()));
        QVERIFY2(t.isOpen(), qPrintable(t.error()));
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QCOMPARE(DbIsMySql, engine == Engine::MariaDb);
        verifyComplete(t.db());
        QVERIFY(prompter_.asked().isEmpty());
        verifyQuietReopen(t.db(), engine);
    }

    // A database of an older version is upgraded in place: the missing
    // columns, the settings table and the id counters are added, every row is kept, and the
    // visits get their keys in the order they were stored.
    void upgradeOldSchema_data() { DbHarness::addEngineRows(); }
    void upgradeOldSchema()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(t.exec(fixtureStatements(QStringLiteral("oldschema.sql")), &why), qPrintable(why));
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY2(prompter_.asked().isEmpty(), qPrintable(prompter_.asked().value(0).text));

        // Compared with the full schema, Log and Work are absent: the upgrade does not add them to
        // an older database, and the two flags below stay false.
        QCOMPARE(tableNames(t.db()),
                 QStringList({ "adress", "ant", "arende", "besarc", "besokare", "besold", "followup", "idcounter",
                               "mottag", "settings" }));
        QCOMPARE(columnNames(t.db(), QStringLiteral("IdCounter")), QStringList({ "name", "lastvalue" }));
        QVERIFY(HasIdVisit && HasAntIdVisit && HasIdGroup);
        QVERIFY(!HasLogTable && !HasWorkTable);
        for (const char* table : { "Besokare", "BesArc", "BesOld" }) {
            const QStringList columns = columnNames(t.db(), QString::fromLatin1(table));
            for (const char* c : { "id_group", "id_visit", "created", "createduser", "changed", "changeduser" })
                QVERIFY2(columns.contains(QString::fromLatin1(c)), qPrintable(QStringLiteral("%1.%2").arg(table, c)));
        }
        // The stored order decides the keys: visit 000001 gets 1, 000002 gets 2 and 000003 gets 3.
        QCOMPARE(column(t.db(), QStringLiteral("select ID from Besokare order by ID_Visit")),
                 QStringList({ "000001", "000002", "000003" }));
        QCOMPARE(column(t.db(), QStringLiteral("select ID_Visit from Besokare order by ID_Visit")),
                 QStringList({ "1", "2", "3" }));
        // Two visitors with the same name stay two rows, and the quote and the Swedish letter
        // survive the rebuild of the table.
        QCOMPARE(column(t.db(), QStringLiteral("select ENAMN from Besokare order by ID_Visit")),
                 QStringList({ "Öberg", "O'Brien", "Öberg" }));
        QCOMPARE(column(t.db(), QStringLiteral("select ID_Visit from BesOld")), QStringList({ "1" }));
        QCOMPARE(column(t.db(), QStringLiteral("select ID_Ant from Ant order by ID_Ant")), QStringList({ "1", "2" }));
        QCOMPARE(column(t.db(), QStringLiteral("select Arende from Arende")), QStringList({ "Möte" }));
        // The old index is kept through the rebuild; the search indexes (and,
        // the old tables having none, an index on the visitor number, and the
        // register's on its sort column and on its folded key) are added.
        if (t.engine() == Engine::Sqlite) {
            // In LIKE an underscore matches any character, so it is escaped to mean itself.
            // Indexes without SQL text are those SQLite makes for its own keys, and they are left
            // out.
            QCOMPARE(column(t.db(), QStringLiteral("select name from sqlite_master where type = 'index' and sql is not null "
                                                   "and name not like '%\\_KEY\\_%' escape '\\'")),
                     QStringList({ "IDX_ID_PERSON" }));
            QCOMPARE(column(t.db(), QStringLiteral("select name from sqlite_master where type = 'index' "
                                                   "and name like '%\\_KEY\\_%' escape '\\' order by name")),
                     QStringList({ "BesArc_KEY_ENAMN", "BesArc_KEY_FNAMN", "BesArc_KEY_FORETAG", "BesArc_KEY_ID",
                                   "BesOld_KEY_ENAMN", "BesOld_KEY_FNAMN", "BesOld_KEY_FORETAG", "BesOld_KEY_ID",
                                   "Besokare_KEY_DAY_CHECKIN", "Besokare_KEY_DAY_CHECKUT", "Besokare_KEY_DAY_GILTFROM",
                                   "Besokare_KEY_DAY_GILTTOM", "Besokare_KEY_ENAMN", "Besokare_KEY_FNAMN",
                                   "Besokare_KEY_FORETAG", "Besokare_KEY_ID", "Besokare_KEY_TABS", "Mottag_KEY_ENAMN", "Mottag_KEY_SORT_ENAMN" }));
        }
        // New rows get the next keys.
        QVERIFY(t.exec({ "INSERT INTO Besokare (ID) VALUES ('000004')" }));
        QCOMPARE(scalar(t.db(), QStringLiteral("select ID_Visit from Besokare where ID = '000004'")).toInt(), 4);
        // The general note of the old table is listed under the empty line.
        QVERIFY(!desk_.noteLists.isEmpty());
        const QList<GeneralNoteItem> notes = desk_.noteLists.last();
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes.at(0).caption, QString());
        QCOMPARE(notes.at(0).imageIndex, -1);
        QCOMPARE(notes.at(1).caption, QStringLiteral("Receptionen stänger 16.00"));
        QCOMPARE(notes.at(1).imageIndex, 2);
        // Without a Log table nothing is logged.
        StatementCounter counter;
        // Logging is called as usual and must notice by itself that there is no table to write to.
        WriteLog(kLogLogin, nullptr);
        QVERIFY(counter.matching(QStringLiteral("insert")).isEmpty());

        verifyQuietReopen(t.db(), t.engine());
    }

    // An older database gets its search indexes at its first opening; with
    // many visits that takes minutes, and the status says what the
    // reception waits for, once, and goes. A small one, or the next
    // opening, says nothing.
    void searchIndexBuildIsTold_data()
    {
        // 100 and 30000 rows lie on either side of the size from which the build is announced.
        DbHarness::addEngineColumn();
        QTest::addColumn<int>("earlier");
        QTest::addColumn<bool>("told");
        QTest::newRow("sqlite/few earlier visits") << Engine::Sqlite << 100 << false;
        QTest::newRow("sqlite/many earlier visits") << Engine::Sqlite << 30000 << true;
        QTest::newRow("mariadb/few earlier visits") << Engine::MariaDb << 100 << false;
        QTest::newRow("mariadb/many earlier visits") << Engine::MariaDb << 30000 << true;
    }
    // Follows one database through four stages: the first opening builds the indexes, a second
    // finds them ready, a direct call rebuilds dropped words with a progress callback, and a last
    // opening replaces words of an older form. The messages gather in one list, so later stages
    // look at what was added since the first.
    void searchIndexBuildIsTold()
    {
        QFETCH(int, earlier);
        QFETCH(bool, told);
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(t.exec(fixtureStatements(QStringLiteral("oldschema.sql")), &why), qPrintable(why));
        // MariaDB limits recursive queries by this session variable, and the statement below needs
        // up to 30000 steps.
        if (t.engine() == Engine::MariaDb)
            QVERIFY2(t.exec({ QStringLiteral("SET SESSION max_recursive_iterations = 100000") }, &why), qPrintable(why));
        // Makes the visits inside the engine, numbered 000001 and up. The SQLite expression goes
        // in with the last arg() because its %06d would look like a place marker to a later one.
        QVERIFY2(t.exec({ QStringLiteral("INSERT INTO BesOld (ID, ID_PERSON, ENAMN) "
                                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "SELECT %2, '000001', 'Öberg' FROM n")
                                .arg(earlier)
                                .arg(t.engine() == Engine::Sqlite ? QStringLiteral("printf('%06d', i)")
                                                                  : QStringLiteral("LPAD(i, 6, '0')")) },
                     &why),
                 qPrintable(why));
        struct Statuses : ProgressHooks {
            QStringList shown;
            int closed = 0;
            void showStatus(const QString& text) override { shown << text; }
            void closeStatus() override { ++closed; }
        } statuses;
        // The previous hooks are put back right after each opening and before any check, because a
        // failed check returns at once and would leave a pointer to this local object installed.
        ProgressHooks* previous = DataHooks::installProgress(&statuses);
        // The long build runs beside this thread, whose events go on.
        int ticks = 0;
        // Fires only while this thread handles events. If the build blocked the thread, the tick
        // count would stay at 0.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(1);
        const bool opened = openModuleOn(t, &why);
        ticker.stop();
        DataHooks::installProgress(previous);
        QVERIFY2(opened, qPrintable(why));
        // The word index is there for the small database too; the row count decides just whether
        // the build is announced.
        QVERIFY(!SearchIndexesOf(t.db(), QStringLiteral("BesOld")).wordsTable.isEmpty());
        QCOMPARE(statuses.shown.isEmpty(), !told);
        QCOMPARE(statuses.closed, told ? 1 : 0);
        // Remembers how many messages the first opening gave, as the mark that later stages
        // compare with.
        const int shown = int(statuses.shown.size());
        if (told) {
            for (const QString& text : std::as_const(statuses.shown))
                QVERIFY2(text.startsWith(QStringLiteral("Bygger sökindex")), qPrintable(text));
            // Checked for the large database alone, since a short build may finish before the
            // timer fires even once.
            QVERIFY(ticks > 0);
        }

        CloseDatabase();
        DataHooks::installProgress(&statuses);
        const bool reopened = openModuleOn(t, &why);
        DataHooks::installProgress(previous);
        QVERIFY2(reopened, qPrintable(why));
        QCOMPARE(int(statuses.shown.size()), shown);

        // Both engines tell the rows of the words made as they are made,
        // batch after batch, up to every row of the table.
        {
            CloseDatabase();
            // On SQLite a trigger goes away only with the table it stands on, and a full-text
            // table cannot carry one, so this trigger is dropped separately.
            const QStringList dropped = t.engine() == Engine::Sqlite
                ? QStringList { QStringLiteral("DROP TRIGGER BesOld_words_ai"), QStringLiteral("DROP TABLE BesOld_words") }
                : QStringList { QStringLiteral("DROP TABLE BesOld_words") };
            QVERIFY2(t.exec(dropped, &why), qPrintable(why));
            QList<qint64> reports;
            // The old schema brings a BesOld row of its own, so the total is above the number
            // inserted here: at least 101 for 100.
            const qint64 rows = scalar(t.db(), QStringLiteral("select count(*) from BesOld")).toLongLong();
            QVERIFY(rows > earlier);
            // The callback gets the table, the rows done and the total. A failed comparison inside
            // it leaves only the callback, not the test.
            QVERIFY2(EnsureSearchIndexes(t.db(), &why,
                                         [&](const QString& table, qint64 done, qint64 total) {
                                             QCOMPARE(table, QStringLiteral("BesOld"));
                                             QCOMPARE(total, rows);
                                             reports << done;
                                         }),
                     qPrintable(why));
            // Progress must begin with 0, end with the full count and not go back in between; two
            // equal reports in a row are accepted.
            QVERIFY(reports.size() >= 2);
            QCOMPARE(reports.first(), 0);
            QCOMPARE(reports.last(), rows);
            QVERIFY(std::is_sorted(reports.cbegin(), reports.cend()));
            // The SQLite search is written in capitals to show that it ignores case for Ö as well.
            // MariaDB keeps a row for each word and its column, so the column is part of the
            // condition.
            const QString found = t.engine() == Engine::Sqlite
                ? QStringLiteral("select count(*) from BesOld_words where BesOld_words match 'ÖBERG'")
                : QStringLiteral("select count(*) from BesOld_words where COL = 'ENAMN' and WORD = 'Öberg'");
            // The table itself gives the expected number, so the check holds for each row count.
            QCOMPARE(scalar(t.db(), found).toInt(),
                     scalar(t.db(), QStringLiteral("select count(*) from BesOld where ENAMN = 'Öberg'")).toInt());
        }
        // Words of the earlier visits of an older form are made afresh,
        // which is told the same way: on SQLite those without the lists of
        // four-character starts, on MariaDB those without their signatures.
        CloseDatabase();
        if (t.engine() == Engine::Sqlite) {
            // The older form is made from the table's own definition, so everything but the prefix
            // list stays as the module wrote it.
            QString older = scalar(t.db(), QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'BesOld_words'")).toString();
            // If the text were not found, the replacement would change nothing and the rest would
            // test the current form.
            QVERIFY2(older.contains(QLatin1String("prefix='1 2 3 4'")), qPrintable(older));
            older.replace(QLatin1String("prefix='1 2 3 4'"), QLatin1String("prefix='1 2 3'"));
            // Inserting 'rebuild' into the column named after the table is an FTS5 command: it
            // fills the new index from the content table, so just the form is old and not the
            // data.
            QVERIFY2(t.exec({ QStringLiteral("DROP TABLE BesOld_words"), older,
                              QStringLiteral("INSERT INTO BesOld_words (BesOld_words) VALUES ('rebuild')") },
                            &why),
                     qPrintable(why));
            // The archive table needs new words while the current visits do not, so the check
            // works table by table.
            QVERIFY(SqliteVisitWordsToMake(t.db(), QStringLiteral("BesOld")));
            QVERIFY(!SqliteVisitWordsToMake(t.db(), QStringLiteral("Besokare")));
        } else {
            // Takes away the signature columns and the index over them, and changes the table
            // comment, so the words look like those of an earlier form.
            QVERIFY2(t.exec({ QStringLiteral("ALTER TABLE BesOld_words DROP INDEX IDX_WORD, DROP COLUMN SIG1, DROP COLUMN SIG2, "
                                             "ADD KEY IDX_WORD (WORD, COL), COMMENT = 'words of ID,ENAMN'") },
                             &why),
                     qPrintable(why));
        }
        DataHooks::installProgress(&statuses);
        const bool upgraded = openModuleOn(t, &why);
        DataHooks::installProgress(previous);
        QVERIFY2(upgraded, qPrintable(why));
        // Told again, the percent lines under the same first one.
        const QStringList retold = statuses.shown.mid(shown);
        QCOMPARE(retold.isEmpty(), !told);
        for (const QString& text : retold)
            QVERIFY2(text.startsWith(QStringLiteral("Bygger sökindex")), qPrintable(text));
        if (t.engine() == Engine::MariaDb) {
            QVERIFY(SearchIndexesOf(t.db(), QStringLiteral("BesOld")).signatures);
            return;
        }
        QVERIFY(!SqliteVisitWordsToMake(t.db(), QStringLiteral("BesOld")));
        QCOMPARE(scalar(t.db(), QStringLiteral("select count(*) from BesOld_words where BesOld_words match 'ÖBERG'")).toInt(),
                 scalar(t.db(), QStringLiteral("select count(*) from BesOld where ENAMN = 'Öberg'")).toInt());
    }

    // Files this platform cannot open, and database files that are missing.
    void filesThatDoNotOpen_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("createFile");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("ended");
        QTest::addColumn<QString>("error");
        QTest::newRow("mdb present") << "\\db\\Zozuror.mdb" << true << false << false << 0 << "not supported on this platform";
        QTest::newRow("accdb present") << "\\db\\Zozuror.accdb" << true << false << false << 0 << "not supported on this platform";
        QTest::newRow("mdb missing, yes") << "\\db\\Zozuror.mdb" << false << true << true << 0 << "";
        QTest::newRow("mdb missing, no") << "\\db\\Zozuror.mdb" << false << false << true << 1 << "";
        // A missing SQLite file is created only at the default place, as the first-start test
        // shows; elsewhere the user is asked.
        QTest::newRow("sqlite missing outside the database folder") << "\\annan\\Zozuror.sqlite" << false << true << true
                                                                    << 0 << "";
    }
    void filesThatDoNotOpen()
    {
        QFETCH(QString, source);
        QFETCH(bool, createFile);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(int, ended);
        QFETCH(QString, error);
        // The sources are written with backslashes and resolved against the application folder,
        // which puts the files into this test's temporary folder.
        const QString path = ExpandPath(source);
        if (createFile) {
            QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Standard Jet DB");
        }
        ScriptedQuestions questions;
        questions.answers = { answer };
        DbSource = source;
        // Started before the opening, to show that the refusal comes before a single statement is
        // sent.
        StatementCounter counter;
        QString why;
        QStringList messages;
        QVERIFY(!OpenDatabase(&why, questions.port(), &messages));
        QVERIFY(counter.statements().isEmpty());
        // Answering no ends the program; with yes the opening still fails, and the caller has to
        // let the user choose a file.
        QCOMPARE(desk_.endProgramCalls, ended);
        if (asked) {
            QCOMPARE(questions.asked, QStringList { QStringLiteral("Hittar inte databasen \"") + source
                                                    + QStringLiteral("\".Vill du ange var databasen finns?") });
            // The question must not leave an empty database file behind at the path.
            QVERIFY(!QFileInfo::exists(path));
        } else {
            QVERIFY(questions.asked.isEmpty());
        }
        // The caller decides what to show: nothing is shown from here.
        QVERIFY(messages.isEmpty());
        QVERIFY(prompter_.asked().isEmpty());
        // Does the work for the rows where a question was asked: they expect no error text, and
        // the contains() checks below hold for an empty string whatever the reason says.
        QCOMPARE(why.isEmpty(), error.isEmpty());
        QVERIFY2(why.contains(error), qPrintable(why));
        QVERIFY(ReportMainDbErrors().contains(error));
    }

    // A server that does not answer is the fatal case, with its reason.
    void serverThatDoesNotAnswer()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("odbc.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // A data source on this machine's own port 1, where no database server is expected to
        // listen, so the attempt fails without a network.
        ini.write("[nowhere]\nDriver=MariaDB\nServer=127.0.0.1\nPort=1\nDatabase=x\nUser=x\n");
        ini.close();
        // The variable tells the ODBC driver manager which file lists the data sources. It belongs
        // to the whole process and is put back before the checks, which may return early.
        const QByteArray saved = qgetenv("ODBCINI");
        qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
        // A source that is no file path is taken as the name of a data source.
        DbSource = QStringLiteral("nowhere");
        QString why;
        QVERIFY(!OpenDatabase(&why));
        qputenv("ODBCINI", saved);
        QVERIFY(!why.isEmpty());
        QCOMPARE(ReportMainDbErrors(), why + QStringLiteral("\r\n"));
    }

    // The visit list that cannot be opened is reported with the table, the
    // error and the last statement; the opening fails.
    void visitListThatDoesNotOpen_data() { DbHarness::addEngineRows(); }
    void visitListThatDoesNotOpen()
    {
        ZZ_OPEN_TEST_DB(t);
        // Some tables exist, so this is not an empty database that would get the full set, and
        // Besokare stays missing.
        QVERIFY(t.exec({ "CREATE TABLE Mottag (ID_MOTTAG VARCHAR(50))", "CREATE TABLE Settings (SettingID int)" }));
        QString why;
        QStringList messages;
        QVERIFY(!openModuleOn(t, &why, &messages));
        QVERIFY(prompter_.asked().isEmpty());
        QVERIFY(!messages.isEmpty());
        // Other messages may come first; the one about the visit list has to be the last.
        const QString last = messages.last();
        QVERIFY2(last.startsWith(QStringLiteral("Kunde inte öppna tabell Besokare: ")), qPrintable(last));
        QVERIFY2(last.endsWith(QStringLiteral("\r\n\r\nSenaste sql-fråga:\r\nSelect * from Besokare")), qPrintable(last));
    }

    // Checking another database before it becomes the visitor database.
    void checkOtherDatabase_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QStringList>("otherTables");
        QTest::addColumn<bool>("link");
        // The answers are used in the order of the questions, so their number must fit the
        // questions expected in the same row.
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("copied");
        // The names come in the order of creation, not sorted, and without the id counters.
        const QString create = QStringLiteral("Dessa tabeller saknas Besokare, BesArc, BesOld, Ant, Adress, Mottag, Arende, "
                                              "Settings, Log, Work. Vill du skapa dem nu?");
        const QString copy = QStringLiteral("Vill du kopiera data till de skapade tabellerna?");
        const QStringList all = { "Besokare", "BesArc", "BesOld", "Ant", "Adress", "Mottag", "Arende", "Settings", "Log", "Work" };
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "empty, create and copy"))
                << e << QStringList() << false << QList<int> { IDYES, IDYES } << 1 << QStringList { create, copy } << true;
            QTest::newRow(qPrintable(n + "empty, do not create"))
                << e << QStringList() << false << QList<int> { IDNO } << 0 << QStringList { create } << false;
            // With all tables present only the copy is offered. The answer is yes, and yet the
            // tables stay empty while the result is 1.
            QTest::newRow(qPrintable(n + "complete and empty: asks, copies nothing"))
                << e << all << false << QList<int> { IDYES } << 1 << QStringList { copy } << false;
            // The link is on and RcoM5 alone is missing. Saying yes still gives 0, and the copy is
            // not offered.
            QTest::newRow(qPrintable(n + "only the link table missing"))
                << e << all << true << QList<int> { IDYES } << 0
                << QStringList { "Dessa tabeller saknas RcoM5. Vill du skapa dem nu?" } << false;
        }
    }
    void checkOtherDatabase()
    {
        ZZ_OPEN_TEST_DB(current);
        QFETCH(QStringList, otherTables);
        QFETCH(bool, link);
        QFETCH(QList<int>, answers);
        QFETCH(int, result);
        QFETCH(QStringList, questions);
        QFETCH(bool, copied);
        // Uses the engine of the current data row, so both databases are of the same kind.
        DbHarness::TestDatabase other(engine);
        QVERIFY2(other.isOpen(), qPrintable(other.error()));

        QString why;
        QVERIFY2(openModuleOn(current, &why), qPrintable(why));
        // Visits whose keys have gaps, and a note of one of them.
        QVERIFY(current.exec({ "INSERT INTO Besokare (ID, ENAMN) VALUES ('000001', 'Ek')",
                               "INSERT INTO Besokare (ID, ENAMN) VALUES ('000002', 'Gran')",
                               "INSERT INTO Besokare (ID, ENAMN) VALUES ('000003', 'O''Tall')",
                               "DELETE FROM Besokare WHERE ID = '000002'",
                               "INSERT INTO Ant (ID_PERSON, ID_Visit, Ant) VALUES ('000007', 3, 'Hämtas 15.00')" }));
        // Takes the names separated by tabs and returns the error text, so an empty string means
        // success.
        if (!otherTables.isEmpty())
            QCOMPARE(CreateTables(otherTables.join(QLatin1Char('\t')), other.db()), QString());
        // Turned on only after the current database has been opened, so that just the check of the
        // other one sees the link.
        access_.link = link;
        prompter_.clear();
        ScriptedQuestions asked;
        for (int a : answers)
            asked.answers << (a == IDYES);

        QStringList messages;
        // Three empty fields, separated by tabs, follow the data source in the argument.
        QCOMPARE(CheckOtherDatabase(dataSourceOf(other) + QStringLiteral("\t\t\t"), asked.port(), &messages), result);
        QCOMPARE(asked.asked, questions);
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
        QVERIFY(prompter_.asked().isEmpty());
        if (copied) {
            // The keys keep their gap: 1 and 3 are not renumbered to 1 and 2. The note refers to
            // visit 3, and with new keys it would point at no visit.
            QCOMPARE(column(other.db(), QStringLiteral("select ENAMN from Besokare order by ID_Visit")),
                     QStringList({ "Ek", "O'Tall" }));
            QCOMPARE(column(other.db(), QStringLiteral("select ID_Visit from Besokare order by ID_Visit")),
                     QStringList({ "1", "3" }));
            QCOMPARE(column(other.db(), QStringLiteral("select ID_Visit from Ant")), QStringList({ "3" }));
        } else if (TableExists(QStringLiteral("Besokare"), other.db())) {
            QCOMPARE(scalar(other.db(), QStringLiteral("select count(*) from Besokare")).toInt(), 0);
        }
        // The visitor database is still the current one.
        QVERIFY(frmDbLite()->isConnected());
        // Two visits are left of the three inserted, which shows that neither the check nor the
        // copy switched the module to the other database or changed its rows.
        QCOMPARE(scalar(frmDbLite()->ADOConnection1(), QStringLiteral("select count(*) from Besokare")).toInt(), 2);
    }

    // A row the destination refuses stops the copy of its table: the
    // message names the row, and none of the table's rows stay behind. A
    // table the source lacks is named too.
    void copyStopsAtARefusedRow_data() { DbHarness::addEngineRows(); }
    void copyStopsAtARefusedRow()
    {
        ZZ_OPEN_TEST_DB(source);
        DbHarness::TestDatabase destination(engine);
        QVERIFY2(destination.isOpen(), qPrintable(destination.error()));
        QVERIFY(source.exec({ "CREATE TABLE Arende (ID VARCHAR(6), Arende VARCHAR(50), Layout VARCHAR(50))",
                              "INSERT INTO Arende VALUES ('000001', 'Möte', 'a.lay')",
                              "INSERT INTO Arende VALUES ('000002', 'Möte', 'b.lay')",
                              "INSERT INTO Arende VALUES ('000003', 'Leverans', NULL)" }));
        // The unique index makes the second "Möte" the refused row: 000001 goes in, 000002 does
        // not.
        QVERIFY(destination.exec({ "CREATE TABLE Arende (ID VARCHAR(6), Arende VARCHAR(50), Layout VARCHAR(50))",
                                   "CREATE UNIQUE INDEX UX_Arende ON Arende (Arende)" }));
        QString said;
        QVERIFY(!CopyTableData(source.db(), destination.db(), QStringLiteral("Arende"), &said));
        QVERIFY2(said.startsWith(QStringLiteral("Tabell Arende kunde inte kopieras: raden med ID 000002 togs inte emot.")),
                 qPrintable(said));
        QVERIFY2(said.endsWith(QStringLiteral("Ingenting kopierades till tabellen.")), qPrintable(said));
        // 000001 had already been accepted when the copy stopped, so 0 shows that it was taken
        // back.
        QCOMPARE(scalar(destination.db(), QStringLiteral("select count(*) from Arende")).toInt(), 0);

        // The same string is used again; the check on its beginning shows that the earlier message
        // was replaced and not added to.
        QVERIFY(!CopyTableData(source.db(), destination.db(), QStringLiteral("Saknas"), &said));
        QVERIFY(said.startsWith(QStringLiteral("Kunde inte öppna tabell Saknas i källdatabasen.\r\n\r\n")));
        QVERIFY(prompter_.asked().isEmpty());
    }

    // "Databasanslutning..." to a new database with the data copied: every
    // visit comes over with every column, the stamps of its creation and
    // change and a data field's column that the new tables lack included.
    // A visit the new database cannot hold (a booked date longer than its
    // column) stops the copy with a message naming it: the tables made for
    // the copy go again and the desk stays on its database.
    void copyToAnotherDatabase_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<Engine>("destinationEngine");
        QTest::addColumn<bool>("longDate");
        QTest::addColumn<int>("result");
        // Every pair of engines is tried in both directions, since the column types and the
        // reading of dates may differ between them.
        for (Engine from : DbHarness::engines()) {
            for (Engine to : DbHarness::engines()) {
                const QString n = DbHarness::engineName(from) + QStringLiteral(" to ") + DbHarness::engineName(to);
                QTest::newRow(qPrintable(n)) << from << to << false << 1;
                // SQLite holds any length in a column (the text comes over
                // as it is); MariaDB holds none too long to begin with.
                if (from == Engine::Sqlite)
                    QTest::newRow(qPrintable(n + QStringLiteral(", a date too long")))
                        << from << to << true << (to == Engine::Sqlite ? 1 : 0);
            }
        }
    }
    void copyToAnotherDatabase()
    {
        // Two engines take part, so they are fetched and opened by hand, and either one that is
        // not available skips the row.
        QFETCH(Engine, engine);
        QFETCH(Engine, destinationEngine);
        QFETCH(bool, longDate);
        QFETCH(int, result);
        DbHarness::TestDatabase current(engine);
        if (current.skipped())
            QSKIP(qPrintable(current.error()));
        DbHarness::TestDatabase other(destinationEngine);
        if (other.skipped())
            QSKIP(qPrintable(other.error()));
        QVERIFY2(current.isOpen() && other.isOpen(), qPrintable(current.error() + other.error()));
        QString why;
        QVERIFY2(openModuleOn(current, &why), qPrintable(why));
        // Added to the current database alone. The tables made in the other one lack it, so the
        // copy has to add the column before the values have a place.
        QVERIFY(AddColumnIfMissing(QStringLiteral("Tolk"), QStringLiteral("NVARCHAR(30)"), QStringLiteral("Besokare"), false));
        const QDateTime created(QDate(2026, 12, 18), QTime(8, 15, 0));
        const QDateTime changed(QDate(2026, 12, 19), QTime(9, 30, 5));
        const QString bookedLong = QStringLiteral("2026-26-12-2009:00-20");
        // The missing date and the missing Tolk value check that NULL arrives as NULL and not as
        // an empty text.
        const QList<QVariantList> visits = {
            { "000001", "Ek", "2026-12-20 09:00", "Finska" },
            { "000002", "Ärlig", longDate ? bookedLong : QStringLiteral("2026-12-21"), QVariant() },
            { "000003", "Öberg", QVariant(), "Tyska" },
        };
        for (const QVariantList& v : visits) {
            QSqlQuery insert(current.db());
            // The four values of the visit and the four stamps fill the eight markers, in the same
            // order as the columns.
            insert.prepare(QStringLiteral("INSERT INTO Besokare (ID, ENAMN, GILTFROM, Tolk, Created, CreatedUser, Changed, "
                                          "ChangedUser) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
            for (const QVariant& value : v + QVariantList { created, "anna", changed, "bo" })
                insert.addBindValue(value);
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
        prompter_.clear();
        ScriptedQuestions questions;
        questions.answers = { true, true }; // create the tables, copy the data
        QStringList messages;
        QCOMPARE(CheckOtherDatabase(dataSourceOf(other) + QStringLiteral("\t\t\t"), questions.port(), &messages), result);
        QVERIFY(prompter_.asked().isEmpty());

        // Puts each visit on one line so that the two engines can be compared. NULL is written out
        // to keep it apart from empty text, and the two stamps are brought to ISO form because the
        // drivers may deliver them differently.
        const auto rows = [](const QSqlDatabase& db) {
            QStringList out;
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("select ID_Visit, ID, ENAMN, GILTFROM, Tolk, Created, CreatedUser, Changed, ChangedUser "
                                       "from Besokare order by ID_Visit")))
                return QStringList { q.lastError().text() };
            while (q.next()) {
                QStringList row;
                for (int i = 0; i < 9; ++i) {
                    const QVariant v = q.value(i);
                    row << (v.isNull() ? QStringLiteral("NULL")
                                       : i == 5 || i == 7 ? v.toDateTime().toString(Qt::ISODate) : v.toString());
                }
                out << row.join(u'|');
            }
            return out;
        };
        // Read after the check and not before it, so the last comparison says that the module's
        // connection sees these same rows.
        const QStringList before = rows(current.db());
        QCOMPARE(before.size(), 3);
        if (result == 1) {
            // The key is part of each line, so a renumbered visit would show as a difference.
            QCOMPARE(rows(other.db()), before);
            // The first visit is checked against written-out values too, since a comparison of the
            // two databases would not notice a stamp that was already lost in the source.
            QVERIFY2(before.at(0).contains(QStringLiteral("2026-12-18T08:15:00|anna|2026-12-19T09:30:05|bo")),
                     qPrintable(before.at(0)));
        } else {
            const QStringList& said = messages;
            // value(0) gives an empty string when no message matches, so the next check fails and
            // prints everything that was said.
            const QString refused = said.filter(QStringLiteral("Tabell Besokare kunde inte kopieras")).value(0);
            QVERIFY2(refused.contains(QStringLiteral("raden med ID_Visit 2, ID 000002 togs inte emot")),
                     qPrintable(said.join(u'\n')));
            // The tables made for the copy are gone again.
            QVERIFY(!TableExists(QStringLiteral("Besokare"), other.db()));
            // Mottag was not the table that failed, so its absence shows that the whole set is
            // removed and not just the refused table.
            QVERIFY(!TableExists(QStringLiteral("Mottag"), other.db()));
        }
        QVERIFY(frmDbLite()->isConnected());
        QCOMPARE(rows(frmDbLite()->ADOConnection1()), before);
    }
};

QTEST_GUILESS_MAIN(TestDbModule)
#include "test_dbmodule.moc"
