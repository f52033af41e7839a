// Å, Ä and Ö as Swedish users expect them, on both engines: SQLite gets its
// upper(), lower(), like() and SWEDISH collation from us, MariaDB has its
// Swedish collation; the same statements must give the same answers.
#include <QTest>

#include "dbharness.h"

#include "data/sqltoolbox.h"
#include "foundation/swedishcollation.h"

#include <QSqlQuery>

using DbHarness::Engine;

namespace {

// Returns the first column of the first row. A failed statement and an empty result both come back
// as a text beginning "ERROR: ", so a comparison with the expected value fails and shows the
// engine's message. Read with toInt() that text is 0, which is why the counts checked through here
// are expected to be above zero.
QVariant scalar(const QSqlDatabase& db, const SqlStatement& statement)
{
    QSqlQuery q;
    if (!OpenSql(statement, db, q) || !q.next())
        return QStringLiteral("ERROR: ") + LastSqlError();
    return q.value(0);
}

// Collects the first column of all rows in the order the statement gives them. A statement that
// fails yields a list of one "ERROR: " text, which a comparison of whole lists then prints; no
// rows gives an empty list.
QStringList column(const QSqlDatabase& db, const SqlStatement& statement)
{
    QStringList out;
    QSqlQuery q;
    if (!OpenSql(statement, db, q))
        return { QStringLiteral("ERROR: ") + LastSqlError() };
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Creates the table and adds the names one statement at a time, so the automatic ids follow the
// order of the list and the first name can be asked for as ID 1. It stops at the first failure,
// which leaves LastSqlError() for the caller to print.
bool fillNames(const QSqlDatabase& db, const QStringList& names)
{
    if (!CreateTableFromFields(QStringLiteral("Namn"), QStringLiteral("ID=auto\tNAMN=40\t"), db))
        return false;
    for (const QString& name : names) {
        // ExecSql answers with the number of rows changed, so anything but 1 means that the name
        // was not stored.
        if (ExecSql({ QStringLiteral("insert into [Namn] ([NAMN]) values (?)"), { name } }, db) != 1)
            return false;
    }
    return true;
}

} // namespace

// clang-format off
class TestSwedish : public QObject {
    Q_OBJECT

private slots:
    // Each statement holds a single "?" that stands for the tested value; functions() puts a
    // column in its place before running it.
    void functions_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QVariant>("expected");
        for (Engine e : DbHarness::engines()) {
            const QByteArray n = DbHarness::engineName(e).toLatin1();
            QTest::addRow("%s/upper", n.constData())          << e << "select upper(?)" << "åäö éü xyz" << QVariant("ÅÄÖ ÉÜ XYZ");
            QTest::addRow("%s/lower", n.constData())          << e << "select lower(?)" << "ÅÄÖ ÆØ ABC" << QVariant("åäö æø abc");
            QTest::addRow("%s/like folds Ö", n.constData())   << e << "select case when ? like 'ö%' then 1 else 0 end" << "Östen" << QVariant(1);
            QTest::addRow("%s/like å is not a", n.constData()) << e << "select case when ? like 'a%' then 1 else 0 end" << "Åsa" << QVariant(0);
            // The escape character makes the first % a plain sign and leaves the second a
            // wildcard, so "10% rabatt" matches. In the next row the only % is escaped: the
            // pattern means exactly "10%", and "100" must not match.
            QTest::addRow("%s/like escape", n.constData())   << e << "select case when ? like '10!%%' escape '!' then 1 else 0 end" << "10% rabatt" << QVariant(1);
            QTest::addRow("%s/like escape miss", n.constData()) << e << "select case when ? like '10!%' escape '!' then 1 else 0 end" << "100" << QVariant(0);
            // A null QString is stored as NULL. NULL like 'a%' is neither true nor false, so the
            // case falls to its else branch and gives 0.
            QTest::addRow("%s/like NULL", n.constData())      << e << "select case when ? like 'a%' then 1 else 0 end" << QString() << QVariant(0);
        }
    }
    // The value comes from a text column, as in the data layer's statements.
    void functions()
    {
        QFETCH(QString, sql);
        QFETCH(QString, argument);
        QFETCH(QVariant, expected);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(CreateTableFromFields(QStringLiteral("V"), QStringLiteral("ID=auto\tT=memo\t"), t.db()));
        // A null argument is bound as an empty QVariant to become NULL in the column; bound as a
        // plain string it could not be told from an empty text on purpose.
        QCOMPARE(ExecSql({ QStringLiteral("insert into [V] ([T]) values (?)"), { argument.isNull() ? QVariant() : QVariant(argument) } }, t.db()), 1);
        // Turns "select upper(?)" into "select upper([T]) from [V]"; the table holds one row, so
        // the statement gives one value.
        sql.replace(QLatin1String("?"), QLatin1String("[T]"));
        const QVariant value = scalar(t.db(), SqlStatement(sql + QStringLiteral(" from [V]")));
        // Compared as texts, so it does not matter which integer type a driver returns for the 1
        // or 0 of a case.
        QCOMPARE(value.toString(), expected.toString());
    }

    // ORDER BY on a text column of the schema sorts ... X Y Z Å Ä Ö, with Ü as
    // Y and É as E, and = ignores case: the collation SQLite columns are
    // declared with behaves as MariaDB's.
    void collation_data() { DbHarness::addEngineRows(); }
    void collation()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY2(fillNames(t.db(), { "Ödla", "ära", "Åsa", "zebra", "Anna", "Yvonne", "Über", "Émile", "Eva", "xylofon", "Ærø" }),
                 qPrintable(LastSqlError()));
        // Émile comes before Eva because É counts as E and m precedes v; Über comes before Yvonne
        // because Ü counts as Y and b precedes v. Ærø lands between ära and Ödla, since Æ sorts as
        // Ä and its ø follows the a of ära.
        QCOMPARE(column(t.db(), SqlStatement(QStringLiteral("select [NAMN] from [Namn] order by [NAMN], [ID]"))),
                 (QStringList { "Anna", "Émile", "Eva", "xylofon", "Über", "Yvonne", "zebra", "Åsa", "ära", "Ærø", "Ödla" }));
        QCOMPARE(scalar(t.db(), { QStringLiteral("select count(*) from [Namn] where [NAMN] = ?"), { QStringLiteral("ÅSA") } }).toInt(), 1);
        // The two are "ära" and "Ærø": like ignores case and takes Æ for Ä, as the sorting does.
        QCOMPARE(scalar(t.db(), { QStringLiteral("select count(*) from [Namn] where [NAMN] like ?"), { QStringLiteral("Ä%") } }).toInt(), 2);
        QCOMPARE(scalar(t.db(), { QStringLiteral("select count(*) from [Namn] where upper([NAMN]) = ?"), { QStringLiteral("ÖDLA") } }).toInt(), 1);
    }

    // A worker thread's own connection has the functions too.
    void threadConnectionKeepsFunctions_data() { DbHarness::addEngineRows(); }
    void threadConnectionKeepsFunctions();

    // SQLite compares and matches the values of a UTF-8 database as stored
    // and those of a UTF-16 one as stored: the same answers from both, for
    // values longer than a short buffer and beyond the BMP, and patterns
    // bound or written in the statement.
    void encodingsAgree_data();
    void encodingsAgree();

    // Values a UTF-8 database keeps compare as their decoded texts do,
    // whether they are ASCII, begin alike and go on otherwise, or hold bytes
    // that are not UTF-8.
    void utf8ComparesAsDecoded_data();
    void utf8ComparesAsDecoded();
};
// clang-format on

#include "data/connections.h"

#include <QThread>

// The worker opens its own connection from the name of the test's one, because a Qt database
// connection may only be used in the thread that created it. Results go into locals captured by
// reference and are checked in the main thread after the worker has ended.
void TestSwedish::threadConnectionKeepsFunctions()
{
    ZZ_OPEN_TEST_DB(t);
    QVERIFY(fillNames(t.db(), { "Åsa", "Östen" }));
    QString upper, name, error;
    // Starts at -1 so that a worker that gave up before counting is not mistaken for one that
    // found no rows.
    int rows = -1;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Local to the thread's function, so it is destroyed before the thread finishes; the last
        // check, that its name is gone, depends on this. Error and name are copied out first for
        // the same reason.
        ThreadConnection connection(t.connectionName());
        error = connection.error();
        name = connection.connectionName();
        if (!connection.isOpen())
            return;
        upper = scalar(connection.database(), SqlStatement(QStringLiteral("select upper([NAMN]) from [Namn] where [ID] = 1"))).toString();
        rows = scalar(connection.database(), { QStringLiteral("select count(*) from [Namn] where [NAMN] like ?"), { QStringLiteral("ö%") } }).toInt();
    }));
    thread->start();
    // The locals must not be read before this returns true, as the worker writes to them without a
    // lock.
    QVERIFY(thread->wait(60000));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(name != t.connectionName());
    QCOMPARE(upper, QStringLiteral("ÅSA"));  // the row "Åsa"
    QCOMPARE(rows, 1);
    QVERIFY(!QSqlDatabase::contains(name)); // removed when the thread's work ended
}

QTEST_GUILESS_MAIN(TestSwedish)
void TestSwedish::encodingsAgree_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QStringList>("expected");
    // Must equal the text of the same name in encodingsAgree(), which stores it.
    const QString longA = QString(300, u'x') + QStringLiteral("Åsa");
    QTest::newRow("order") << "select [T] from [V] order by [T], [ID]" << ""
                           << QStringList { "", "Anna", longA, "xå", "Zorn", "ÅSA", "Åsa \U0001F600", "ära", "Ödla" };
    // Finds "ÅSA" alone: case is ignored, but "Åsa" followed by an emoji is a longer text and not
    // equal.
    QTest::newRow("equal, case folded") << "select [T] from [V] where [T] = ? order by [ID]" << "åsa" << QStringList { "ÅSA" };
    QTest::newRow("like, bound") << "select [T] from [V] where [T] like ? order by [ID]" << "%å%"
                                 << QStringList { longA, "xå", "Åsa \U0001F600", "ÅSA", };
    QTest::newRow("like, written") << "select [T] from [V] where [T] like '%sa%' order by [ID]" << ""
                                   << QStringList { longA, "Åsa \U0001F600", "ÅSA" };
    QTest::newRow("like, past the BMP") << "select [T] from [V] where [T] like ? order by [ID]" << "% \U0001F600"
                                        << QStringList { "Åsa \U0001F600" };
    // With å as the escape character, "xåå" means x and a literal å, so it matches "xå" as a
    // whole.
    QTest::newRow("like, escaped") << "select [T] from [V] where [T] like ? escape 'å' order by [ID]" << "xåå"
                                   << QStringList { "xå" };
}

void TestSwedish::encodingsAgree()
{
    QFETCH(QString, sql);
    QFETCH(QString, bound);
    QFETCH(QStringList, expected);
    const QString longA = QString(300, u'x') + QStringLiteral("Åsa");
    // The ids follow this order, and the expected lists sorted by [ID] rely on it: "%å%" gives the
    // values with ids 2, 3, 4 and 5.
    const QStringList values = { "Zorn", longA, "xå", "Åsa \U0001F600", "ÅSA", "ära", "Ödla", "Anna", "" };
    for (const char* encoding : { "UTF-8", "UTF-16le" }) {
        const QString name = QStringLiteral("encoding-") + QLatin1String(encoding);
        {
            // The handle and the query live in this inner block because removeDatabase() below
            // requires that nothing still uses the connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QString error;
            QVERIFY2(db.open() && PrepareConnection(db, &error), qPrintable(error));
            QSqlQuery q(db);
            // SQLite accepts an encoding only until the database has its first content, so this
            // must precede the create table.
            QVERIFY(q.exec(QStringLiteral("PRAGMA encoding = '%1'").arg(QLatin1String(encoding))));
            QVERIFY(q.exec(QStringLiteral("create table [V] ([ID] integer primary key, [T] text collate SWEDISH)")));
            for (const QString& v : values)
                QCOMPARE(ExecSql({ QStringLiteral("insert into [V] ([T]) values (?)"), { v } }, db), 1);
            // Asked back because SQLite ignores a change of encoding that comes too late without
            // reporting an error; both rounds might otherwise test the same encoding.
            QVERIFY(q.exec(QStringLiteral("PRAGMA encoding")) && q.next());
            // SQLite spells the names "UTF-8" and "UTF-16le", so the "LE" that toUpper() makes is
            // turned back into "le".
            QCOMPARE(q.value(0).toString(), QString::fromLatin1(encoding).toUpper().replace(QLatin1String("LE"), QLatin1String("le")));
            // An empty bound text marks a statement without a placeholder, which must get no
            // value.
            const SqlStatement statement = bound.isEmpty() ? SqlStatement(sql) : SqlStatement(sql, { bound });
            QCOMPARE(column(db, statement), expected);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// The rows name no expected result: the test works it out from the decoded texts. Columns are byte
// arrays so that the last two rows can hold what no QString encodes to, a byte 0xFF and a lead
// byte 0xC3 with nothing after it.
void TestSwedish::utf8ComparesAsDecoded_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    auto row = [](const char* name, const QString& a, const QString& b) { QTest::newRow(name) << a.toUtf8() << b.toUtf8(); };
    row("same", "2024-05-03 10:15", "2024-05-03 10:15");
    row("case", "nopers", "NOPERS");
    row("day before its times", "2024-05-03", "2024-05-03 10:15");
    row("digit and letter", "2024", "A024");
    row("sign and letter", "a-b", "aab");
    row("empty", "", "a");
    row("alike, then Å and z", "Lindqvist-Åberg", "Lindqvist-Zorn");
    row("alike, then Ü and y", "MÜLLER", "Myller");
    row("alike, then É and f", "Andérs", "Andfrs");
    // Both sides take two bytes, but one is a single letter and the other two, so equal byte
    // lengths say nothing about the letters.
    row("Å and two letters", "å", "aa");
    row("ASCII ends, Å goes on", "ab", "abå");
    row("Ö, shorter in bytes", "Ö", "Öa");
    row("beyond the BMP", "a\U0001F600", "a\U0001F601");
    row("byte-order mark", "\uFEFFa", "a");
    QTest::newRow("not UTF-8") << QByteArray("ab\xff") << QByteArray("abz");
    QTest::newRow("cut short") << QByteArray("ab\xc3") << QByteArray("ab");
}

void TestSwedish::utf8ComparesAsDecoded()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    const QString name = QStringLiteral("utf8-compare");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QString error;
        QVERIFY2(db.open() && PrepareConnection(db, &error), qPrintable(error));
        // A comparison promises only the sign of its result, while the statement gives exactly -1,
        // 0 or 1.
        auto sign = [](int c) { return c < 0 ? -1 : (c > 0 ? 1 : 0); };
        // Each pair is tried both ways round, so an answer that fails to turn its sign is caught.
        // The statement subtracts "less" from "greater": for "" and "a" it gives 0 - 1 = -1, and
        // swapped 1 - 0 = 1. The values are bound twice because each of the two comparisons has
        // its own placeholders.
        for (const auto& [x, y] : { std::pair(a, b), std::pair(b, a) }) {
            // The bytes reach the collation as they are, through a blob made text.
            const QVariant compared = scalar(db, { QStringLiteral("select (cast(? as text) collate SWEDISH > cast(? as text)) - "
                                                                  "(cast(? as text) collate SWEDISH < cast(? as text))"),
                                                   { x, y, x, y } });
            QVERIFY2(compared.isValid(), qPrintable(LastSqlError()));
            QCOMPARE(compared.toInt(), sign(SwedishText::compare(QString::fromUtf8(x), QString::fromUtf8(y))));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

#include "test_swedish.moc"
