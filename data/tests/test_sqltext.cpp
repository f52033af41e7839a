// The SQL the toolbox writes, without a database: statements and their bound
// values, the dialects' texts (the SQL Server and Jet forms as the stored code
// knows them), the condition builders and the Swedish comparison.
#include <QTest>

#include "data/dialect.h"
#include "data/sqlconditions.h"
#include "data/sqlstatement.h"
#include "data/sqltoolbox.h"
#include "data/swedishtext.h"

#include "foundation/localesettings.h"

namespace {

// Data rows name their dialect as a string, and this turns it into the object. Any name other than
// the first three gives SQLite, so a misspelt one does not fail here.
const Dialect& dialectNamed(const QString& name)
{
    if (name == QLatin1String("access"))
        return Dialect::access();
    if (name == QLatin1String("sqlserver"))
        return Dialect::sqlServer();
    if (name == QLatin1String("mysql"))
        return Dialect::mysql();
    return Dialect::sqlite();
}

// Lets one expected string cover both outcomes: either the statement with its values written in,
// or REFUSED and the reason.
QString shown(const SqlStatement& s, const Dialect& d) { return s.isRefused() ? QStringLiteral("REFUSED: ") + s.error : s.displayText(d); }

} // namespace

// clang-format off
class TestSqlText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { LocaleSettings::setCurrent(LocaleSettings::swedish()); }

    // --- statements ------------------------------------------------------

    // Inserting a fragment puts its values between the values of the "?"
    // before and after the insertion point; "?" inside quotes are no placeholders.
    void insertedKeepsBindOrder()
    {
        // Five question marks will end up in the text but only three are placeholders: the one in
        // [a?] and the one in '?' hold no value. Before the insertion point there is one real
        // placeholder, so the fragment's 2 goes in at index 1, between 1 and 3. Counting every
        // question mark would put it last and bind the wrong values without any SQL error.
        const SqlStatement base(QStringLiteral("select [a?] from t where x = ? and y = '?' and z = ?"), { 1, 3 });
        const qsizetype at = base.text.indexOf(QLatin1String("and z"));
        // The fragment brings its own trailing blank; the expected text has no other blank between
        // it and "and z".
        const SqlStatement out = base.inserted(at, SqlStatement(QStringLiteral("and w = ? "), { 2 }));
        QCOMPARE(out.text, QStringLiteral("select [a?] from t where x = ? and y = '?' and w = ? and z = ?"));
        QCOMPARE(out.binds, (QVariantList { 1, 2, 3 }));
        // Placeholders and bound values must agree in number, or the statement cannot be run.
        QCOMPARE(SqlText::placeholderCount(out.text), 3);
    }

    // A part of a statement takes the values of the "?" in it, none of those
    // before or after; "?" inside quotes are no placeholders.
    void midTakesItsOwnValues()
    {
        const SqlStatement base(QStringLiteral("select [a?] from t where x = ? union all select '?' from u where y = ? and z = ?"), { 1, 2, 3 });
        const qsizetype at = base.text.indexOf(QLatin1String(" union all "));
        // " union all " is 11 characters long, so at + 11 is where the second select begins. One
        // placeholder lies before it, so the rest leaves out the value 1 and starts with 2.
        const SqlStatement first = base.mid(0, at), rest = base.mid(at + 11);
        QCOMPARE(first.text, QStringLiteral("select [a?] from t where x = ?"));
        QCOMPARE(first.binds, (QVariantList { 1 }));
        QCOMPARE(rest.text, QStringLiteral("select '?' from u where y = ? and z = ?"));
        QCOMPARE(rest.binds, (QVariantList { 2, 3 }));
        // These four characters, " uni", hold no placeholder and therefore take no value, although
        // values exist on both sides.
        QCOMPARE(base.mid(at, 4).binds, QVariantList());
    }

    // The refusal is the middle operand, so the error has to survive both a plain statement to its
    // left and a text to its right. Builders can therefore join parts freely and check isRefused
    // once at the end.
    void refusalTravels()
    {
        const SqlStatement s = SqlStatement(QStringLiteral("select 1 where ")) + SqlStatement::refused(QStringLiteral("Unknown column \"X\""))
            + QStringLiteral(" and 1=1");
        QVERIFY(s.isRefused());
        QCOMPARE(s.error, QStringLiteral("Unknown column \"X\""));
    }

    // In refused rows the text and binds columns are empty fillers, which the test does not look
    // at.
    void sqlFromFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<bool>("refused");
        // The quotes around '%s' must go together with the specifier. Left in place they would
        // make '?' a literal, and the value would have no placeholder.
        QTest::newRow("quoted %s and %d") << "update [T] set [N]='%s' where [ID]=%d" << QVariantList { "O'Brien", 5 }
                                           << "update [T] set [N]=? where [ID]=?" << QVariantList { "O'Brien", 5 } << false;
        QTest::newRow("bare %s")  << "select * from [T] where [N] like %s" << QVariantList { "a\\" } << "select * from [T] where [N] like ?" << QVariantList { "a\\" } << false;
        // "%%" becomes a single percent sign and takes no argument. Width and precision are
        // dropped, as the value is bound as it is: 1.5, not "1.50".
        QTest::newRow("percent")  << "select 100%% where [A]=%5.2f" << QVariantList { 1.5 } << "select 100% where [A]=?" << QVariantList { 1.5 } << false;
        QTest::newRow("indexed")  << "select %0:s" << QVariantList { "x" } << "select ?" << QVariantList { "x" } << false;
        // The number of arguments must match the format exactly. One too few and one too many are
        // both refused, and so is a percent sign with nothing after it.
        QTest::newRow("too few")  << "select %s, %s" << QVariantList { "x" } << "" << QVariantList {} << true;
        QTest::newRow("too many") << "select %s" << QVariantList { "x", "y" } << "" << QVariantList {} << true;
        QTest::newRow("lone %")   << "select %" << QVariantList {} << "" << QVariantList {} << true;
    }
    void sqlFromFormat()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, text);
        QFETCH(QVariantList, binds);
        QFETCH(bool, refused);
        const SqlStatement s = SqlFromFormat(format, arguments);
        QCOMPARE(s.isRefused(), refused);
        if (!refused) {
            QCOMPARE(s.text, text);
            QCOMPARE(s.binds, binds);
        }
    }

    // Writes the values in by their type: text quoted with inner quotes doubled, numbers bare, a
    // null QVariant as NULL. Only the date differs between these two dialects, with # around it
    // for Jet and quotes for SQL Server.
    void displayText()
    {
        const SqlStatement s(QStringLiteral("x = ? and y = ? and z = ? and d = ?"), { QStringLiteral("O'Brien"), 5, QVariant(), QDate(2024, 5, 1) });
        QCOMPARE(s.displayText(Dialect::access()), QStringLiteral("x = 'O''Brien' and y = 5 and z = NULL and d = #2024-05-01#"));
        QCOMPARE(s.displayText(Dialect::sqlServer()), QStringLiteral("x = 'O''Brien' and y = 5 and z = NULL and d = '2024-05-01'"));
    }

    // --- identifiers -----------------------------------------------------

    void quoteIdentifier_data()
    {
        // An empty result means that the name is refused; there is no partly quoted form.
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain")         << "sqlserver" << "Besokare"     << "[Besokare]";
        // A dot separates parts and each part is quoted by itself. [dbo.Besokare] would name one
        // object with a dot in its name.
        QTest::newRow("dotted")        << "sqlserver" << "dbo.Besokare" << "[dbo].[Besokare]";
        QTest::newRow("blank, åäö")    << "sqlite"    << "Giltig från"  << "[Giltig från]";
        QTest::newRow("mysql")         << "mysql"     << "dbo.Besokare" << "`dbo`.`Besokare`";
        // The name is refused rather than escaped when it holds a quoting character. The following
        // rows do the same for the backquote and the single quote.
        QTest::newRow("closing ]")     << "sqlserver" << "a]b"          << "";
        QTest::newRow("backquote")     << "mysql"     << "a`b"          << "";
        QTest::newRow("quote")         << "sqlite"    << "a'b"          << "";
        // Built from pieces because a plain char literal streamed into a QString column would end
        // at the NUL, leaving just "a", which is a valid name.
        QTest::newRow("NUL")           << "sqlite"    << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << "";
        // One empty part refuses the whole name, although "a" and "b" would pass on their own.
        QTest::newRow("empty part")    << "sqlserver" << "a..b"         << "";
        QTest::newRow("empty")         << "sqlserver" << ""             << "";
    }
    void quoteIdentifier()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QCOMPARE(dialectNamed(dialect).quoteIdentifier(name), quoted);
    }

    // The stored statements' [ ] become backquotes for MySQL, literals untouched.
    void adaptIdentifierQuotes()
    {
        // Brackets occur both as quotes and inside two literals. The doubled quote in 'it''s [x]'
        // does not end the literal, so the [x] after it must stay. The ESCAPE clause has to come
        // through unchanged too.
        const QString sql = QStringLiteral("select [A], '[not]' from [T] where [B] = 'it''s [x]' and [C] like '!_' ESCAPE '!'");
        QCOMPARE(Dialect::mysql().adaptIdentifierQuotes(sql),
                 QStringLiteral("select `A`, '[not]' from `T` where `B` = 'it''s [x]' and `C` like '!_' ESCAPE '!'"));
        // SQLite reads [ ] itself, so the text comes back as it was.
        QCOMPARE(Dialect::sqlite().adaptIdentifierQuotes(sql), sql);
    }

    // The toolbox's text routines as the stored code uses them.
    void identifierTextRoutines()
    {
        QCOMPARE(QuoteIdentifier(QStringLiteral("dbo.Besokare")), QStringLiteral("[dbo].[Besokare]"));
        // Empty quote characters mean that the name is returned bare. An empty name gives an empty
        // text instead of "[]" in the next check.
        QCOMPARE(QuoteIdentifierWith(QStringLiteral("T"), QString(), QString()), QStringLiteral("T"));
        QCOMPARE(QuoteIdentifierWith(QString(), QStringLiteral("["), QStringLiteral("]")), QString());
        QCOMPARE(QuoteIdentifierWith(QStringLiteral("a.b"), QStringLiteral("\""), QStringLiteral("\"")), QStringLiteral("\"a\".\"b\""));
        // With empty quote characters the text is returned as it stands; the brackets are not
        // stripped.
        QCOMPARE(ReplaceIdentifierQuotes(QStringLiteral("[a].[b]"), QString(), QString()), QStringLiteral("[a].[b]"));
        QCOMPARE(MySqlIdentifierQuotes(QStringLiteral("select [a] from [b]")), QStringLiteral("select `a` from `b`"));
    }

    // --- table definitions -----------------------------------------------

    void createTable_data()
    {
        // Each definition is NAME=type and ends with a TAB. The type can be a word such as auto or
        // memo, a bare number for a text of that length, or a type text of its own. An empty
        // expected statement stands for a refusal.
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("definitions");
        QTest::addColumn<QString>("statement");
        // Jet is the only one of the four to get WITH COMPRESSION. Where the others have nothing
        // in its place, as in the SQL Server row below, two blanks remain before NULL. The
        // comparison is exact, so they count.
        QTest::newRow("jet key and text") << "access" << "ID=auto\tNAMN=40\t"
            << "Create Table [T] ( [ID] Counter Unique PRIMARY KEY NOT NULL, [NAMN] nvarchar(40) WITH COMPRESSION NULL )";
        QTest::newRow("sql server key and text") << "sqlserver" << "ID=auto\tNAMN=40\t"
            << "Create Table [T] ( [ID] [int] IDENTITY (1, 1) PRIMARY KEY NOT NULL, [NAMN] nvarchar(40)  NULL )";
        // COLLATE SWEDISH is not built into SQLite. A connection must have a collation of that
        // name registered before it can compare or sort this column.
        QTest::newRow("sqlite key and text") << "sqlite" << "ID=auto\tNAMN=40\t"
            << "Create Table [T] ( [ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, [NAMN] nvarchar(40) COLLATE SWEDISH NULL )";
        QTest::newRow("mysql key and text") << "mysql" << "ID=auto\tNAMN=40\t"
            << "Create Table `T` ( `ID` int AUTO_INCREMENT PRIMARY KEY NOT NULL, `NAMN` varchar(40)  NULL )";
        // The words are translated for the dialect: date becomes smalldatetime while datetime
        // stays, and memo becomes ntext.
        QTest::newRow("type words sql server") << "sqlserver" << "A=int\tB=date\tC=datetime\tD=memo\tE=image\t"
            << "Create Table [T] ( [A] int NULL, [B] smalldatetime NULL, [C] datetime NULL, [D] ntext NULL, [E] image NULL )";
        // {comp} inside a type text is replaced by the compression clause on Jet and by nothing
        // elsewhere. The type text states NULL itself, so none is added after it.
        QTest::newRow("comp text on jet") << "access" << "N=nvarchar(255) {comp} NULL\t"
            << "Create Table [T] ( [N] nvarchar(255) WITH COMPRESSION NULL )";
        QTest::newRow("comp text elsewhere") << "sqlserver" << "N=nvarchar(255) {comp} NULL\t"
            << "Create Table [T] ( [N] nvarchar(255)  NULL )";
        // {auto} yields the counter type alone. Unlike the word auto it brings no PRIMARY KEY, and
        // NOT NULL comes from the definition.
        QTest::newRow("auto in type text") << "sqlserver" << "K={auto} NOT NULL\t"
            << "Create Table [T] ( [K] [int] IDENTITY (1, 1) NOT NULL )";
        // Type texts go into the statement as text and cannot be bound, so one that could close
        // the column list and begin a new statement is refused as a whole.
        QTest::newRow("type ending the statement") << "sqlserver" << "K=int); drop table x; --\t" << "";
        QTest::newRow("name with quote") << "sqlserver" << "K]x=int\t" << "";
        // A table needs at least one column, so an empty list is refused instead of giving "( )".
        QTest::newRow("empty list") << "sqlserver" << "" << "";
    }
    void createTable()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, definitions);
        QFETCH(QString, statement);
        const SqlStatement s = CreateTableStatement(QStringLiteral("T"), definitions, dialectNamed(dialect));
        QCOMPARE(s.isRefused(), statement.isEmpty());
        if (!statement.isEmpty())
            QCOMPARE(s.text, statement);
    }

    void alterColumn_data()
    {
        // The mode chooses the action: 1 adds, 0 alters, -1 drops, and 7 stands for a value
        // outside these and is refused. "(nothing)" and "(refused)" are marks for the test
        // function, not SQL.
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("statement");
        QTest::newRow("add")          << "sqlserver" << 40 << 1  << "Alter Table [T] Add [C] NVARCHAR(40)";
        QTest::newRow("alter")        << "sqlserver" << 80 << 0  << "Alter Table [T] Alter Column [C] NVARCHAR(80)";
        // Size 0 asks for a memo column, ntext here. When dropping, the size plays no part.
        QTest::newRow("alter to memo")<< "sqlserver" << 0  << 0  << "Alter Table [T] Alter Column [C] ntext";
        QTest::newRow("drop")         << "sqlserver" << 0  << -1 << "Alter Table [T] Drop Column [C]";
        QTest::newRow("mysql alter")  << "mysql"     << 80 << 0  << "Alter Table `T` Modify Column `C` VARCHAR(80)";
        // SQLite has no statement for altering a column's type and does not enforce a declared
        // text length, so there is nothing to run and the list is empty.
        QTest::newRow("sqlite alter") << "sqlite"    << 80 << 0  << "(nothing)";
        QTest::newRow("bad mode")     << "sqlserver" << 40 << 7  << "(refused)";
    }
    void alterColumn()
    {
        QFETCH(QString, dialect);
        QFETCH(int, size);
        QFETCH(int, mode);
        QFETCH(QString, statement);
        const Dialect& d = dialectNamed(dialect);
        // The names must be quoted before they are passed in; the expected statements hold them as
        // given.
        const QList<SqlStatement> list = d.alterColumnStatements(d.quoteIdentifier(QStringLiteral("T")), d.quoteIdentifier(QStringLiteral("C")), size, mode);
        // An empty list and a refused statement are different answers. The first means that there
        // is nothing to do, the second is an error, carried as the only entry of the list.
        if (statement == QLatin1String("(nothing)")) {
            QVERIFY(list.isEmpty());
        } else if (statement == QLatin1String("(refused)")) {
            QCOMPARE(list.size(), 1);
            QVERIFY(list.first().isRefused());
        } else {
            QCOMPARE(list.size(), 1);
            QCOMPARE(list.first().text, statement);
        }
    }

    // The same two columns take three shapes. SQL Server takes both after one Add, SQLite allows
    // one column for each Alter Table and so gets two statements, and MySQL wants Add repeated
    // before each column. The trailing blank belongs to the expected text.
    void addColumns()
    {
        const QStringList columns { QStringLiteral("[A] int NULL"), QStringLiteral("[B] int NULL") };
        QCOMPARE(Dialect::sqlServer().addColumnsStatements(QStringLiteral("[T]"), columns),
                 QStringList { QStringLiteral("Alter Table [T] Add [A] int NULL, [B] int NULL ") });
        QCOMPARE(Dialect::sqlite().addColumnsStatements(QStringLiteral("[T]"), columns),
                 (QStringList { QStringLiteral("Alter Table [T] Add [A] int NULL "), QStringLiteral("Alter Table [T] Add [B] int NULL ") }));
        QCOMPARE(Dialect::mysql().addColumnsStatements(QStringLiteral("`T`"), { QStringLiteral("`A` int NULL"), QStringLiteral("`B` int NULL") }),
                 QStringList { QStringLiteral("Alter Table `T` Add `A` int NULL, Add `B` int NULL ") });
    }

    // In each dialect exactly one of top and limit is filled in, so a builder can put both clauses
    // in place without asking which dialect it has. Top ends with a blank and limit begins with
    // one, which is why neither place needs a separator when it is empty.
    void dialectExpressions_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("concat");
        QTest::addColumn<QString>("text");
        QTest::newRow("sqlite")    << "sqlite"    << ""        << " LIMIT 10" << "([A] || [B])"  << "CAST([A] AS TEXT)";
        QTest::newRow("mysql")     << "mysql"     << ""        << " LIMIT 10" << "CONCAT(`A`, `B`)" << "CAST(`A` AS CHAR)";
        QTest::newRow("sqlserver") << "sqlserver" << "top 10 " << ""          << "([A] + [B])"   << "CAST([A] AS nvarchar(4000))";
        // Jet joins with &, which treats NULL as an empty text, whereas + on SQL Server gives NULL
        // as soon as one part is NULL under its default settings.
        QTest::newRow("access")    << "access"    << "top 10 " << ""          << "([A] & [B])"   << "CStr([A])";
    }
    void dialectExpressions()
    {
        QFETCH(QString, dialect);
        const Dialect& d = dialectNamed(dialect);
        // The columns are quoted by the dialect first, since concat and castToText insert what
        // they are given.
        const QString a = d.quoteIdentifier(QStringLiteral("A"));
        const QString b = d.quoteIdentifier(QStringLiteral("B"));
        QTEST(d.topClause(10), "top");
        QTEST(d.limitClause(10), "limit");
        QTEST(d.concat({ a, b }), "concat");
        QTEST(d.castToText(a), "text");
    }

    void splitStatements()
    {
        const QString script = QStringLiteral("create table a (x int); -- a comment; still comment\n"
                                              "insert into a values (';'); /* ; */ ;\n  ;insert into a values (2)");
        QCOMPARE(Dialect::sqlite().splitStatements(script),
                 (QStringList { QStringLiteral("create table a (x int)"),
                                QStringLiteral("-- a comment; still comment\ninsert into a values (';')"),
                                QStringLiteral("insert into a values (2)") }));
        // SQL Server scripts are split at lines that hold only GO, in any case and with blanks
        // around it. The GO at the end leaves no empty statement behind.
        QCOMPARE(Dialect::sqlServer().splitStatements(QStringLiteral("select 1\nGO\nselect 2\n go \n")),
                 (QStringList { QStringLiteral("select 1"), QStringLiteral("select 2") }));
    }

    // --- conditions ------------------------------------------------------

    void fieldCondition_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("textField");
        QTest::addColumn<QString>("condition");
        // The doubled quote comes from displayText alone; the bound value keeps the single one.
        QTest::newRow("prefix with quote")   << "sqlserver" << "ENAMN" << "O'Brien" << true  << "([ENAMN] Like 'O''Brien%')";
        // For a text field an empty text counts as empty alongside NULL. Other fields are tested
        // for NULL only, as in the next row, since an empty text is no number to compare with.
        QTest::newRow("(tomt) text")         << "sqlserver" << "F" << "(tomt)"   << true  << "([F] = '') or ([F] is null)";
        QTest::newRow("(Empty) other")       << "sqlserver" << "F" << "(Empty)"  << false << "([F] is null)";
        // An operator before an empty marker does not turn the meaning round: the rows found are
        // still the empty ones.
        QTest::newRow("(Null) after <>")     << "sqlserver" << "F" << "<>(Null)" << true  << "([F] = '') or ([F] is null)";
        QTest::newRow("(Nil)")               << "sqlserver" << "F" << "(NIL)"    << false << "([F] is null)";
        // Whether the value becomes a number depends on both the field and the text. In a field
        // that is not text, 5 is bound as a number and abc as text; in a text field 5 stays the
        // text '5'.
        QTest::newRow("<>5 number")          << "sqlserver" << "F" << "<>5"      << false << "[F] <> 5";
        QTest::newRow("<>abc")               << "sqlserver" << "F" << "<>abc"    << false << "[F] <> 'abc'";
        QTest::newRow("<>5 text field")      << "sqlserver" << "F" << "<>5"      << true  << "[F] <> '5'";
        QTest::newRow("=\"Anna\"")           << "sqlserver" << "F" << "=\"Anna\"" << true << "[F] = 'Anna'";
        QTest::newRow("\"Anna\"")            << "sqlserver" << "F" << "\"Anna\"" << true  << "[F] = 'Anna'";
        QTest::newRow("<=5 is < with =5")    << "sqlserver" << "F" << "<=5"      << false << "[F] < '=5'";
        // After an operator the blanks are removed, so "  7 " becomes the number 7. A plain prefix
        // keeps its blanks, as the next row shows.
        QTest::newRow("> trimmed")           << "sqlserver" << "F" << ">  7 "    << false << "[F] > 7";
        QTest::newRow("untrimmed prefix")    << "sqlserver" << "F" << " an"      << true  << "([F] Like ' an%')";
        // The typed percent sign becomes "!%" and then the wildcard is added, which gives "10!%%".
        // The ESCAPE clause appears only when something was escaped; plain prefixes such as
        // O'Brien do without it.
        QTest::newRow("% is no wildcard")    << "sqlserver" << "F" << "10%"      << true  << "([F] Like '10!%%' ESCAPE '!')";
        QTest::newRow("_ and ! escaped")     << "sqlite"    << "F" << "a_b!"     << true  << "([F] Like 'a!_b!!%' ESCAPE '!')";
        // On SQL Server a bracket opens a character set in Like, so [x] would match the letter x.
        // SQLite gives it no such meaning, and the next row leaves it unescaped.
        QTest::newRow("[ on sql server")     << "sqlserver" << "F" << "[x]"      << true  << "([F] Like '![x]%' ESCAPE '!')";
        QTest::newRow("[ on sqlite")         << "sqlite"    << "F" << "[x]"      << true  << "([F] Like '[x]%')";
        // Backslash is MySQL's default escape character in Like. Unescaped, it would take the
        // closing wildcard as a literal percent sign.
        QTest::newRow("backslash on mysql")  << "mysql"     << "F" << "C:\\"     << true  << "(`F` Like 'C:!\\%' ESCAPE '!')";
        QTest::newRow("field with quote")    << "sqlserver" << "F]" << "x"       << true  << "REFUSED: \"F]\" cannot be used as a column name";
    }
    void fieldCondition()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, textField);
        QFETCH(QString, condition);
        const Dialect& d = dialectNamed(dialect);
        // This scope holds a dialect but no table, so the name is checked for its characters only,
        // and the made-up field F passes.
        QCOMPARE(shown(FieldCondition(field, typed, textField, SqlScope(d)), d), condition);
    }

    // The typed value reaches the database only as a bound value.
    void fieldConditionBinds()
    {
        // The quote is left single in the bound value, because binding needs no doubling. The only
        // changes are the "!" before the backslash and the wildcard at the end.
        const SqlStatement s = FieldCondition(QStringLiteral("ENAMN"), QStringLiteral("O'Brien\\"), true, SqlScope(Dialect::mysql()));
        QCOMPARE(s.text, QStringLiteral("(`ENAMN` Like ? ESCAPE '!')"));
        QCOMPARE(s.binds, QVariantList { QStringLiteral("O'Brien!\\%") });
        const SqlStatement n = FieldCondition(QStringLiteral("ID"), QStringLiteral("<>5"), false, SqlScope(Dialect::sqlite()));
        // The value must arrive as a qlonglong. A text "5" would look much the same in a statement
        // but can compare differently in SQLite, where a number sorts before any text.
        QCOMPARE(n.binds, QVariantList { qlonglong(5) });
    }

    void allFieldsSearch_data()
    {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("wordStart");
        QTest::addColumn<QString>("condition");
        // Words are joined with "and", fields with "or": each word must be found, but in whichever
        // field. Word start adds a second pattern with a blank before the word, so "ann" also
        // finds "Eva Anna" but not "Johanna". Two words, two fields and two patterns make 8 bound
        // values.
        QTest::newRow("two words, word start") << "ann ber" << "ENAMN;FNAMN" << true
            << "([ENAMN] Like 'ann%' or [ENAMN] Like '% ann%' or [FNAMN] Like 'ann%' or [FNAMN] Like '% ann%') and "
               "([ENAMN] Like 'ber%' or [ENAMN] Like '% ber%' or [FNAMN] Like 'ber%' or [FNAMN] Like '% ber%')";
        // The list may be separated by semicolons or by TABs with captions. What follows the
        // equals sign is for display and does not reach the condition.
        QTest::newRow("captions, TAB list") << "ann" << "ENAMN=Efternamn\tFNAMN=Förnamn\t" << false
            << "([ENAMN] Like 'ann%' or [FNAMN] Like 'ann%')";
        QTest::newRow("blanks around") << "  ann   " << "ENAMN" << false << "([ENAMN] Like 'ann%')";
        // No words give an empty condition, not a refused one, and AddSqlCondition then leaves the
        // statement unfiltered.
        QTest::newRow("no words") << "   " << "ENAMN" << true << "";
    }
    void allFieldsSearch()
    {
        QFETCH(QString, words);
        QFETCH(QString, fields);
        QFETCH(bool, wordStart);
        QFETCH(QString, condition);
        QCOMPARE(shown(AllFieldsSearchCondition(words, fields, wordStart, SqlScope(Dialect::sqlServer())), Dialect::sqlServer()), condition);
    }

    void periodCondition_data()
    {
        QTest::addColumn<QString>("dialect");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("condition");
        // The end date is included by comparing with the day after it: up to 2024-05-03 becomes "<
        // 2024-05-04". A "<=" on the date itself would lose everything after midnight on the last
        // day.
        QTest::newRow("jet period")   << "access" << "CHECKIN" << "2024-05-01 - 2024-05-03" << "([CHECKIN] >= #2024-05-01#) and ([CHECKIN] < #2024-05-04#)";
        QTest::newRow("jet one day")  << "access" << "CHECKIN" << "2024-05-01" << "([CHECKIN] >= #2024-05-01#) and ([CHECKIN] < #2024-05-02#)";
        // The next day is found by calendar, so the leap day is followed by 1 March. The prefix
        // "Period:" is removed before the name is quoted, and the open end row shows that its case
        // does not matter.
        QTest::newRow("month end")    << "access" << "Period:CHECKIN" << "2024-02-29" << "([CHECKIN] >= #2024-02-29#) and ([CHECKIN] < #2024-03-01#)";
        QTest::newRow("sql server")   << "sqlserver" << "CHECKIN" << "2024-05-01 - 2024-05-03" << "([CHECKIN] >= '2024-05-01') and ([CHECKIN] < '2024-05-04')";
        // With nothing after the dash there is no upper limit, so a single comparison remains.
        QTest::newRow("open end")     << "sqlserver" << "period:CHECKIN" << "2024-05-01 - " << "([CHECKIN] >= '2024-05-01')";
        // SQLite compares these dates as text. That works because year, month and day stand in
        // that order with leading zeros, even across a new year.
        QTest::newRow("sqlite text")  << "sqlite" << "CHECKIN" << "2024-12-31" << "([CHECKIN] >= '2024-12-31') and ([CHECKIN] < '2025-01-01')";
        // Text that is no date is read as 1899-12-30, day zero of Jet's date values. The condition
        // stays valid and covers that single day.
        QTest::newRow("no date, jet") << "access" << "CHECKIN" << "nonsense" << "([CHECKIN] >= #1899-12-30#) and ([CHECKIN] < #1899-12-31#)";
    }
    void periodCondition()
    {
        QFETCH(QString, dialect);
        QFETCH(QString, field);
        QFETCH(QString, period);
        QFETCH(QString, condition);
        const Dialect& d = dialectNamed(dialect);
        QCOMPARE(shown(PeriodCondition(field, period, SqlScope(d)), d), condition);
    }

    void filterCondition()
    {
        // Fields and values pair up by index. The empty name sends "kalle" to the search in FNAMN
        // and ENAMN, "and" is a typed value and no conjunction, and ORT has no value and adds
        // nothing.
        const QStringList fields { QStringLiteral("ENAMN"), QStringLiteral(""), QStringLiteral("ID"), QStringLiteral("Period:CHECKIN"), QStringLiteral("ORT") };
        const QStringList values { QStringLiteral("and"), QStringLiteral("kalle"), QStringLiteral(">3"), QStringLiteral("2024-05-01"), QString() };
        // The text fields are listed in lower case and separated by TAB, yet ENAMN still gets the
        // prefix form, so the names are matched whatever their case.
        const SqlStatement s = FilterCondition(fields, values, QStringLiteral("FNAMN;ENAMN"), QStringLiteral("enamn\tort"), SqlScope(Dialect::sqlServer()), false);
        QCOMPARE(s.displayText(Dialect::sqlServer()),
                 QStringLiteral(" ( ([ENAMN] Like 'and%') )  AND  ( ([FNAMN] Like 'kalle%' or [ENAMN] Like 'kalle%') )  AND  ( [ID] > 3 )  AND "
                                " ( ([CHECKIN] >= '2024-05-01') and ([CHECKIN] < '2024-05-02') ) "));
        // One value for ENAMN, two for the search, one for ID and two for the period make 6.
        QCOMPARE(s.binds.size(), 6);
    }

    void addSqlCondition_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("conjunction");
        QTest::addColumn<bool>("ignoreWhere");
        QTest::addColumn<QString>("result");
        // Without ignoreWhere the condition goes directly after the word where, ahead of the old
        // ones, and the conjunction follows it. The parentheses keep an "or" inside the new
        // condition from mixing with the rest.
        QTest::newRow("after where")        << "select * from t where a=1" << "and" << false << "select * from t where (b=2) and a=1";
        QTest::newRow("no conjunction")     << "select * from t WHERE a=1" << "" << false << "select * from t WHERE (b=2) a=1";
        // With no where in the statement one is added, and it must come before "group by" or
        // "order by" to be valid SQL.
        QTest::newRow("group by, no where") << "select a from t group by a" << "and" << false << "select a from t where (b=2) group by a";
        QTest::newRow("order by")           << "select a from t order by a" << "and" << false << "select a from t where (b=2) order by a";
        // With ignoreWhere the condition goes after the existing ones but still ahead of "order
        // by", and the conjunction comes before it.
        QTest::newRow("ignore where")       << "select a from t where a=1 order by a" << "and" << true << "select a from t where a=1 and (b=2) order by a";
        QTest::newRow("append")             << "select a from t" << "and" << false << "select a from t where (b=2)";
        QTest::newRow("append and")         << "select a from t where a=1" << "and" << true << "select a from t where a=1 and (b=2)";
        // A where inside a bracketed name is not the statement's own, so the condition is appended
        // and not put into the name.
        QTest::newRow("where in a name")    << "select [x where y] from t" << "and" << false << "select [x where y] from t where (b=2)";
        // The conjunction is put in as text and cannot be bound, so one that holds more than a
        // joining word refuses the statement.
        QTest::newRow("bad conjunction")    << "select a from t where a=1" << "or 1=1 --" << false << "REFUSED";
    }
    void addSqlCondition()
    {
        QFETCH(QString, statement);
        QFETCH(QString, conjunction);
        QFETCH(bool, ignoreWhere);
        QFETCH(QString, result);
        const SqlStatement s = AddSqlConditionEx(SqlStatement(QStringLiteral("b=2")), SqlStatement(statement), conjunction, ignoreWhere);
        QCOMPARE(s.isRefused() ? QStringLiteral("REFUSED") : s.text, result);
        // Run for every row: an empty condition must leave the text exactly as it was, even in the
        // row whose conjunction is otherwise refused.
        QVERIFY(AddSqlCondition(SqlStatement(), SqlStatement(statement), conjunction).text == statement);
    }

    // The condition's values land among the statement's values where its text lands.
    void addSqlConditionBinds()
    {
        // One placeholder lies in the where part and one after it, so the place of the condition
        // decides the order of the values. Put first it gives 2, 1, 9; put after a=? it gives 1,
        // 2, 9. With a wrong order the statement would still run, but filter on the wrong values.
        const SqlStatement statement(QStringLiteral("select a from t where a=? group by a having count(*) > ?"), { 1, 9 });
        const SqlStatement condition(QStringLiteral("b=?"), { 2 });
        const SqlStatement after = AddSqlCondition(condition, statement, QStringLiteral("and"));
        QCOMPARE(after.text, QStringLiteral("select a from t where (b=?) and a=? group by a having count(*) > ?"));
        QCOMPARE(after.binds, (QVariantList { 2, 1, 9 }));
        const SqlStatement before = AddSqlConditionEx(condition, statement, QStringLiteral("and"), true);
        QCOMPARE(before.text, QStringLiteral("select a from t where a=? and (b=?) group by a having count(*) > ?"));
        QCOMPARE(before.binds, (QVariantList { 1, 2, 9 }));
    }

    void appendCondition()
    {
        // The first argument is what is added, the second what it is added to. If nothing is
        // added, the old condition returns without parentheses. If there is no old condition, the
        // conjunction is left out, so the result never begins with "and".
        const SqlStatement c(QStringLiteral("b=?"), { 2 });
        QCOMPARE(AppendCondition(SqlStatement(), SqlStatement(QStringLiteral("a=1")), QStringLiteral("and")).text, QStringLiteral("a=1"));
        QCOMPARE(AppendCondition(c, SqlStatement(), QStringLiteral("and")).text, QStringLiteral("(b=?)"));
        QCOMPARE(AppendCondition(c, SqlStatement(QStringLiteral("a=1")), QStringLiteral("or")).text, QStringLiteral("a=1 or (b=?)"));
    }

    // --- Swedish comparison ------------------------------------------------

    void swedishOrder()
    {
        // The words cover the Swedish rules: É sorts as E, so Émile comes before Eva; Ü sorts as
        // Y, so Über comes before Yngve; and Å, Ä, Ö follow Z in that order. Case is mixed on
        // purpose, as "ära" must land between "Åsa" and "Ödla".
        QStringList words { QStringLiteral("Ödla"), QStringLiteral("ära"), QStringLiteral("Åsa"), QStringLiteral("zebra"), QStringLiteral("Anna"),
                            QStringLiteral("Yngve"), QStringLiteral("Über"), QStringLiteral("Émile"), QStringLiteral("Eva") };
        // The sort needs a strict "comes before", hence the test for below 0. Returning true for
        // equal words would break the sort's precondition.
        std::stable_sort(words.begin(), words.end(), [](const QString& a, const QString& b) { return SwedishText::compare(a, b) < 0; });
        QCOMPARE(words, (QStringList { QStringLiteral("Anna"), QStringLiteral("Émile"), QStringLiteral("Eva"), QStringLiteral("Über"),
                                       QStringLiteral("Yngve"), QStringLiteral("zebra"), QStringLiteral("Åsa"), QStringLiteral("ära"),
                                       QStringLiteral("Ödla") }));
        QCOMPARE(SwedishText::compare(QStringLiteral("ÅSA"), QStringLiteral("åsa")), 0);
        // Å is a letter of its own, not an A with a mark. The filters rely on this for "å" not to
        // find "Anna".
        QVERIFY(SwedishText::compare(QStringLiteral("a"), QStringLiteral("å")) < 0);
    }

    void swedishLike_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("match");
        // Like has to agree with compare on case and letters: ö matches Ö, but a does not match Å.
        QTest::newRow("case of Ö")       << "ö%"      << "Östen"   << ""  << true;
        QTest::newRow("a is not å")      << "a%"      << "Åsa"     << ""  << false;
        QTest::newRow("underscore")      << "_sa"     << "Åsa"     << ""  << true;
        QTest::newRow("inner %")         << "%st%"    << "Östen"   << ""  << true;
        // "!%" stands for a real percent sign and the last % is the wildcard, which takes "
        // rabatt". In the next row the wildcard is missing, so only "10%" itself would match, not
        // "100".
        QTest::newRow("escaped %")       << "10!%%"   << "10% rabatt" << "!" << true;
        QTest::newRow("escaped % only")  << "10!%"    << "100"     << "!" << false;
        // The wildcards must be able to stretch: after "a" and the first "b" at index 2, the last
        // % takes "YaZb" to reach the final "c" at index 7.
        QTest::newRow("backtracking")    << "%a%b%c"  << "aXbYaZbc" << "" << true;
        QTest::newRow("empty pattern")   << ""        << ""        << ""  << true;
        // The pattern has to cover the whole text. A prefix match needs its own % at the end,
        // which the condition builders add.
        QTest::newRow("trailing text")   << "ab"      << "abc"     << ""  << false;
    }
    void swedishLike()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, escape);
        QFETCH(bool, match);
        // An empty escape column is passed as a null QChar, which stands for no escape character.
        QCOMPARE(SwedishText::like(pattern, text, escape.isEmpty() ? QChar() : escape.at(0)), match);
    }
};
// clang-format on

QTEST_GUILESS_MAIN(TestSqlText)
#include "test_sqltext.moc"
