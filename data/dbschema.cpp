/*
 * Renders and runs the statements that build and extend the visitor database on SQL Server,
 * Access, MySQL and SQLite. findTable describes the tables created here as columns and indexes;
 * SchemaCreateText and SchemaIndexStatements turn a description into text for a Dialect, and
 * CreateTables runs that text or collects it as a script. AddColumn extends an existing table,
 * going through addSqliteAutoKey when SQLite is to get a key column. The column tests use
 * VisitColumnCache for Besokare and read the fields of other tables afresh. CreateDataFieldColumns
 * depends on those tests, so it sorts its fields before it closes the database.
 */
#include "dbschema.h"

#include "connections.h"
#include "datahooks.h"
#include "dataset.h"
#include "dbguards.h"
#include "dbmodule.h"
#include "dialect.h"
#include "sqltoolbox.h"

#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// AsWritten: the type text as it stands on every engine (no collation added).
enum class Kind { Text, Memo, Int, DateTime, AutoKey, AsWritten };

// One column of a canonical statement. columnTypeText joins type, compression marker and tail in
// that order, so AreaID with "int" and "NULL" becomes "int NULL". An AutoKey column leaves type
// empty, because its whole text comes from the dialect.
struct Column {
    const char* name;
    Kind kind;
    const char* type = "";  // as the canonical statement writes it: "VARCHAR(6)", "int", "Int" ...
    const char* tail = "";  // "NULL", "null" or nothing
    // Asks for the dialect's compression marker between type and tail.
    bool compressed = false;
    bool breakBefore = false; // ", " CR LF before it in the visit tables
};

// The same name may occur in several tables: IDX_ID_PERSON stands in four of them. indexName makes
// it unique where the engine requires that.
struct Index {
    const char* name;
    const char* column;
};

struct Table {
    const char* name;
    // Also decides about double quotes: SchemaCreateText puts them round a text column named ID
    // only when this is false. On SQL Server and Access, id in Log is therefore written [id], and
    // ID in Besokare is written "ID".
    bool bracketed; // names written in [ ] in the canonical statement
    QList<Column> columns;
    QList<Index> indexes;
};

// One list serves Besokare, BesArc and BesOld, so the three keep the same columns in the same
// order. With areas, five Area columns follow ID_Visit and the 22 columns become 27.
QList<Column> visitColumns(bool areas)
{
    QList<Column> c = {
        { "ID", Kind::Text, "VARCHAR(6)" },
        { "ID_PERSON", Kind::Text, "VARCHAR(6)" },
        { "ID_MOTTAG", Kind::Text, "VARCHAR(30)" },
        { "PFILTER", Kind::Text, "VARCHAR(1)" },
        { "ENAMN", Kind::Text, "NVARCHAR(50)" },
        { "FNAMN", Kind::Text, "NVARCHAR(50)" },
        { "PERSONNR", Kind::Text, "NVARCHAR(50)" },
        { "FORETAG", Kind::Text, "NVARCHAR(50)" },
        { "NR", Kind::Text, "NVARCHAR(50)" },
        { "REGNR", Kind::Text, "NVARCHAR(50)" },
        { "EXTRA", Kind::Text, "NVARCHAR(50)" },
        { "ARENDE", Kind::Text, "NVARCHAR(50)" },
        { "MOTTAGARE", Kind::Text, "NVARCHAR(50)" },
        { "ANTAL", Kind::Text, "VARCHAR(4)" },
        { "EXTRA2", Kind::Text, "NVARCHAR(50)" },
        { "CHECKIN", Kind::Text, "VARCHAR(16)" },
        { "CHECKUT", Kind::Text, "VARCHAR(16)" },
        { "GILTFROM", Kind::Text, "VARCHAR(16)" },
        { "GILTTOM", Kind::Text, "VARCHAR(16)" },
        { "STATUS", Kind::Text, "VARCHAR(1)" },
        { "ID_Group", Kind::Int, "int" },
        { "ID_Visit", Kind::AutoKey, "", "", false, true },
    };
    if (areas) {
        c << Column { "AreaID", Kind::Int, "int", "NULL", false, true }
          << Column { "AreaName", Kind::Text, "NVARCHAR(100)", "NULL", true, true }
          << Column { "AreaApproveMotID", Kind::Text, "NVARCHAR(100)", "NULL", true, true }
          << Column { "AreaApproveDate", Kind::DateTime, "datetime", "", false, true }
          << Column { "AreaApproveUser", Kind::Text, "NVARCHAR(100)", "NULL", true, true };
    }
    return c;
}

// Besokare and BesArc take all three indexes; BesOld has a shorter list of its own in findTable.
const QList<Index> kVisitIndexes = { { "IDX_ID", "ID" }, { "IDX_ID_PERSON", "ID_PERSON" }, { "IDX_ID_MOTTAG", "ID_MOTTAG" } };

// These helpers fill Column by position, as do the braces in visitColumns. A new member of Column
// belongs after the existing ones, or the values here would land in the wrong members.
Column text(const char* name, const char* type) { return { name, Kind::Text, type }; }
Column compressedText(const char* name, const char* type) { return { name, Kind::Text, type, "NULL", true }; }
Column intNull(const char* name) { return { name, Kind::Int, "int", "NULL" }; }
Column dateTimeNull(const char* name) { return { name, Kind::DateTime, "datetime", "NULL" }; }
Column autoKey(const char* name) { return { name, Kind::AutoKey }; }
Column memo(const char* name) { return { name, Kind::Memo, "NTEXT" }; }

bool sameName(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The table of that name, nullptr for one this file does not create itself.
const Table* findTable(const QString& name, bool areas)
{
    // Two separate lists, because the visit tables differ with areas. They are static since
    // callers receive a pointer into them; once filled, a list must not be changed, or those
    // pointers would dangle.
    static QList<Table> withAreas, withoutAreas;
    QList<Table>& tables = areas ? withAreas : withoutAreas;
    if (tables.isEmpty()) {
        const QList<Column> visits = visitColumns(areas);
        tables = {
            { "Besokare", false, visits, kVisitIndexes },
            { "BesArc", false, visits, kVisitIndexes },
            { "BesOld", false, visits, { { "IDX_ID_PERSON", "ID_PERSON" } } },
            { "Adress",
              false,
              { text("ID_PERSON", "VARCHAR(6)"), text("CO", "NVARCHAR(50)"), text("UTADR", "NVARCHAR(50)"),
                text("POSTNRORT", "NVARCHAR(50)"), text("LAND", "NVARCHAR(50)"), text("TELEFON", "NVARCHAR(50)"),
                text("FAX", "NVARCHAR(50)"), text("MOBIL", "NVARCHAR(50)"), text("EPOST", "NVARCHAR(50)") },
              { { "IDX_ID_PERSON", "ID_PERSON" } } },
            { "Ant",
              false,
              { autoKey("ID_Ant"), text("ID_PERSON", "VARCHAR(6)"), Column { "ID_Visit", Kind::Int, "Int", "null" },
                memo("Ant") },
              {} },
            { "Mottag",
              false,
              { text("ID_MOTTAG", "VARCHAR(50)"), text("ENAMN", "NVARCHAR(50)"), text("FNAMN", "NVARCHAR(50)"),
                text("COMDEP", "NVARCHAR(50)"), text("TELEFON", "NVARCHAR(50)"), text("EXTRA", "NVARCHAR(50)"),
                text("EXTRA2", "NVARCHAR(50)"), memo("ANT"), text("PassVer", "NVARCHAR(32)"),
                text("Email", "NVARCHAR(50)"), text("WantsEmail", "VARCHAR(1)") },
              { { "IDX_ID_MOTTAG", "ID_MOTTAG" } } },
            { "Arende", false, { text("Arende", "NVARCHAR(50)"), text("Layout", "NVARCHAR(50)") }, { { "IDX_Arende", "Arende" } } },
            { "Area", false, { autoKey("AreaID"), compressedText("AreaName", "NVARCHAR(100)") }, {} },
            { "AreaRelation",
              false,
              { autoKey("AreaRelationID"), intNull("AreaID"), compressedText("AreaMotID", "NVARCHAR(100)"),
                compressedText("AreaRelationProperties", "NVARCHAR(255)") },
              {} },
            { "Settings",
              true,
              { autoKey("SettingID"), compressedText("WorkStation", "NVARCHAR(100)"),
                compressedText("Section", "NVARCHAR(100)"), compressedText("Name", "NVARCHAR(100)"), memo("Value") },
              {} },
            { "Log",
              true,
              { autoKey("LogID"), intNull("Event"), intNull("id_visit"), compressedText("id", "NVARCHAR(6)"),
                compressedText("id_person", "NVARCHAR(6)"), compressedText("id_mottag", "NVARCHAR(255)"),
                compressedText("Description", "NVARCHAR(255)"), dateTimeNull("Date"),
                compressedText("User", "NVARCHAR(255)") },
              {} },
            { "Work",
              true,
              { autoKey("WorkID"), intNull("Status"), intNull("Type"), intNull("id_visit"),
                compressedText("id", "NVARCHAR(6)"), compressedText("id_person", "NVARCHAR(6)"),
                compressedText("id_mottag", "NVARCHAR(255)"), compressedText("Description", "NVARCHAR(255)"),
                dateTimeNull("Created"), compressedText("CreatedByApplication", "NVARCHAR(255)"),
                compressedText("CreatedByUser", "NVARCHAR(255)"), dateTimeNull("Scheduled"), dateTimeNull("Performed"),
                compressedText("PerformedByApplication", "NVARCHAR(255)"), compressedText("Result", "NVARCHAR(255)") },
              {} },
            // The follow-ups of the visit events still to be carried out
            // (followups.h).
            { "FollowUp",
              true,
              { autoKey("FollowUpID"), intNull("Kind"), intNull("Status"), intNull("id_visit"),
                compressedText("Workstation", "NVARCHAR(100)"), dateTimeNull("Created"), dateTimeNull("Scheduled"),
                intNull("Attempts"), compressedText("ClaimedBy", "NVARCHAR(100)"), dateTimeNull("Claimed"),
                dateTimeNull("Performed"), compressedText("Result", "NVARCHAR(255)"), memo("Payload"),
                memo("Progress") },
              {} },
            // The last id handed out of each kind (visitids.h); the names are
            // the data layer's own, compared exactly.
            { "IdCounter",
              true,
              { Column { "Name", Kind::AsWritten, "varchar(30)", "NOT NULL PRIMARY KEY" },
                Column { "LastValue", Kind::AsWritten, "int", "NOT NULL" } },
              {} },
        };
    }
    // Names match without regard to case, so "besokare" finds Besokare. Callers that build a
    // statement use the table's own spelling from the entry, not the one passed in.
    for (const Table& t : tables) {
        if (sameName(name, t.name))
            return &t;
    }
    return nullptr;
}

// Whether the engine gets the canonical texts as they stand.
bool storedForm(const Dialect& dialect) { return dialect.isSqlServer() || dialect.engine() == SqlEngine::Access; }

// The engine is tested first: outside SQL Server and Access the dialect quotes the name and both
// flags are ignored. Otherwise double quotes win over brackets, so a plain name such as Adress
// passes unchanged when neither flag is set.
QString nameText(const QString& name, bool bracketed, bool doubleQuoted, const Dialect& dialect)
{
    if (!storedForm(dialect))
        return dialect.quoteIdentifier(name);
    if (doubleQuoted)
        return QLatin1Char('"') + name + QLatin1Char('"');
    return bracketed ? QLatin1Char('[') + name + QLatin1Char(']') : name;
}

bool isTextType(const QString& type)
{
    // Anchored at the start and closed by a word boundary: "NVARCHAR(50)" and " ntext" match,
    // "int" and "datetime" do not. The length and anything else after the type word play no part.
    static const QRegularExpression textType(QStringLiteral("^\\s*(n?varchar|n?char|n?text|longtext|mediumtext)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    return textType.match(type).hasMatch();
}

// A text type of the canonical statements in the engine's form.
QString textTypeFor(const QString& type, const Dialect& dialect)
{
    QString t = type;
    if (dialect.isMySql()) {
        // NATIONAL VARCHAR is utf8mb3 with a general collation there; the
        // database's own character set keeps the Swedish order.
        static const QRegularExpression national(QStringLiteral("^(\\s*)n(varchar|char)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // On MySQL "NVARCHAR(50)" loses its N and becomes "VARCHAR(50)", while "NTEXT" becomes
        // "LONGTEXT". The first pattern leaves NTEXT alone, so the order of the two replacements
        // does not matter.
        static const QRegularExpression ntext(QStringLiteral("^\\s*n?text\\b"), QRegularExpression::CaseInsensitiveOption);
        t.replace(national, QStringLiteral("\\1\\2"));
        t.replace(ntext, QStringLiteral("LONGTEXT"));
    } else if (dialect.engine() == SqlEngine::Sqlite && isTextType(t)) {
        // The collation goes after the complete type text, so "NVARCHAR(50)" becomes "NVARCHAR(50)
        // COLLATE SWEDISH". Types that isTextType does not know, such as int, stay as they are.
        t += QStringLiteral(" COLLATE SWEDISH");
    }
    return t;
}

// Builds everything that follows the column name. The order type, marker, tail matters: on SQLite
// AreaName becomes "NVARCHAR(100) COLLATE SWEDISH NULL", with the collation already added by
// textTypeFor.
QString columnTypeText(const Column& c, const Dialect& dialect)
{
    QString type;
    switch (c.kind) {
    case Kind::AutoKey:
        // Returns at once, so type, compressed and tail have no effect on a key column.
        return dialect.autoKeyColumnType();
    case Kind::Text:
    case Kind::Memo:
        type = textTypeFor(QString::fromLatin1(c.type), dialect);
        break;
    case Kind::Int:
    case Kind::DateTime:
    // Skips textTypeFor, which is what keeps the collation off Name in IdCounter although
    // "varchar(30)" is a text type.
    case Kind::AsWritten:
        type = QString::fromLatin1(c.type);
        break;
    }
    // SQLite has the collation on every text column already.
    if (c.compressed && dialect.engine() != SqlEngine::Sqlite)
        type += QLatin1Char(' ') + dialect.compressionText();
    if (*c.tail)
        type += QLatin1Char(' ') + QString::fromLatin1(c.tail);
    return type;
}

QString indexName(const Table& t, const Index& index, const Dialect& dialect)
{
    const QString name = QString::fromLatin1(index.name);
    // IDX_ID of Besokare becomes Besokare_IDX_ID and that of BesArc becomes BesArc_IDX_ID. Without
    // the prefix the second table's index would collide with the first one's.
    if (dialect.engine() == SqlEngine::Sqlite)
        return QString::fromLatin1(t.name) + QLatin1Char('_') + name;
    return name;
}

// The error descriptions of the connection, each followed by CR LF.
QString errorsOf(const QSqlDatabase& db) { return ReportDbErrors(db); }

// Runs the create and index statements of one table; empty on success.
QString runTableStatements(const Table& t, const QSqlDatabase& db, const Dialect& dialect, bool areas)
{
    // The statement is kept in a variable because the error text for the user quotes it in full.
    const QString create = SchemaCreateText(QString::fromLatin1(t.name), dialect, areas);
    if (!DbExec(SqlStatement(create), db))
        return QStringLiteral("Kunde inte skapa tabell ") + QString::fromLatin1(t.name) + kCrLf + kCrLf + create + kCrLf
            + kCrLf + errorsOf(db);
    // Indexes follow only once the table exists, and the first failure ends the loop. No
    // transaction is opened here, so a table whose index fails is not removed by this function.
    for (const QString& index : SchemaIndexStatements(QString::fromLatin1(t.name), dialect)) {
        if (!DbExec(SqlStatement(index), db))
            return QStringLiteral("Kunde inte skapa index i tabell ") + QString::fromLatin1(t.name) + kCrLf + kCrLf
                + errorsOf(db);
    }
    return QString();
}

// Gives an invalid connection when there is no data module, so callers get a value they can test
// instead of a null pointer.
QSqlDatabase mainConnection()
{
    TfrmDbLite* module = frmDbLite();
    return module ? module->ADOConnection1() : QSqlDatabase();
}

// Blanks around the word and its case do not matter: " auto " counts as Auto.
bool isAutoType(const QString& type) { return type.trimmed().compare(QLatin1String("Auto"), Qt::CaseInsensitive) == 0; }

// A type text goes into the statement as SQL: words, numbers, parentheses,
// commas and blanks only.
bool isSafeTypeText(const QString& type)
{
    // At least one character is required, so an empty type is refused too. "NVARCHAR(50)" passes;
    // a quote, a semicolon or a bracket anywhere makes the match fail.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_(), ]+$"));
    return safe.match(type).hasMatch();
}

// SQLite cannot add a PRIMARY KEY column: the table is built again with the
// key column last, its rows copied in their stored order (so they are
// numbered 1, 2, ... as they were written) and its indexes recreated.
bool addSqliteAutoKey(const QSqlDatabase& db, const QString& table, const QString& column)
{
    const Dialect& dialect = Dialect::of(db);
    QSqlQuery q;
    // The lookup ignores case and returns the stored spelling as well as the create statement. The
    // steps below use that spelling, not the caller's.
    if (!DbExec({ QStringLiteral("select name, sql from sqlite_master where type = 'table' and name = ? collate nocase"),
                  { table } },
                db, &q))
        return false;
    if (!q.next()) {
        // Without such a table this select is sent so that the engine's own error ends up on the
        // connection, where ReportDbErrors finds it. The condition 1 = 2 means no rows would be
        // fetched.
        DbExec(SqlStatement(QStringLiteral("select * from %1 where 1 = 2").arg(dialect.quoteIdentifier(table))), db);
        return false;
    }
    const QString realName = q.value(0).toString();
    const QString createSql = q.value(1).toString();
    // Replacing the query ends its read on the database. A select still open on the connection
    // could make SQLite refuse the later DROP TABLE because the table is locked.
    q = QSqlQuery();

    // The index statements are read before anything changes, because dropping the old table
    // removes its indexes and their definitions. Indexes that SQLite makes itself for a constraint
    // have no sql text; they come back with the create statement and are left out here.
    QStringList indexSql;
    if (!DbExec({ QStringLiteral("select sql from sqlite_master where type = 'index' and tbl_name = ? collate nocase "
                                 "and sql is not null"),
                  { realName } },
                db, &q))
        return false;
    while (q.next())
        indexSql << q.value(0).toString();
    q = QSqlQuery();

    // The copy names its columns explicitly. The new key column is not among them, so SQLite
    // assigns its numbers while the rows are inserted.
    QStringList columns;
    for (const ColumnDeclaration& c : dialect.columnDeclarations(db, realName))
        columns << dialect.quoteIdentifier(c.name);
    // The last parenthesis closes the column list, so a new column can be put in front of it.
    // "Create Table T ( A int )" is cut to "Create Table T ( A int" and then continued with a
    // comma, the key column and a new " )".
    const qsizetype close = createSql.lastIndexOf(QLatin1Char(')'));
    if (columns.isEmpty() || close < 0)
        return DbExec(SqlStatement::refused(QStringLiteral("The definition of %1 cannot be read").arg(realName)), db);

    const QString quotedTable = dialect.quoteIdentifier(realName);
    // The old rows wait under this name until they are copied, which frees the real name for the
    // new table.
    const QString quotedOld = dialect.quoteIdentifier(QStringLiteral("zz_rebuild_") + realName);
    const QString newSql = createSql.left(close).trimmed() + QStringLiteral(", ") + dialect.quoteIdentifier(column)
        + QLatin1Char(' ') + dialect.autoKeyColumnType() + QStringLiteral(" )");
    const QString columnList = columns.join(QStringLiteral(", "));

    // All steps share one transaction, since stopping between them would leave the rows under the
    // zz_rebuild_ name. The reads above come first, so nothing has to be rolled back when the
    // definition cannot be used.
    SqlTransaction transaction(db);
    if (!transaction.isActive())
        return DbExec(SqlStatement::refused(transaction.error().text()), db);
    // The order is fixed: the rename frees the table name, the new table must exist before the
    // copy, and the old one may go only after the copy. The index statements come last because
    // their names are free again only when the old table has been dropped.
    QStringList steps = {
        QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quotedTable, quotedOld),
        newSql,
        QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(quotedTable, columnList, quotedOld),
        QStringLiteral("DROP TABLE %1").arg(quotedOld),
    };
    steps << indexSql;
    for (const QString& step : steps) {
        if (!DbExec(SqlStatement(step), db)) {
            transaction.rollback(); // the failing step's error stays the connection's error
            return false;
        }
    }
    if (!transaction.commit())
        return DbExec(SqlStatement::refused(transaction.error().text()), db);
    return true;
}

} // namespace

// The loop in CreateTables follows this order, whatever the order in the caller's list. Each name
// except RcoM5 needs an entry in findTable.
QStringList SchemaTableNames()
{
    return { QStringLiteral("Besokare"), QStringLiteral("BesArc"), QStringLiteral("BesOld"), QStringLiteral("Adress"),
             QStringLiteral("Ant"),      QStringLiteral("Mottag"), QStringLiteral("Arende"), QStringLiteral("Area"),
             QStringLiteral("AreaRelation"), QStringLiteral("Settings"), QStringLiteral("Log"), QStringLiteral("Work"),
             QStringLiteral("IdCounter"), QStringLiteral("FollowUp"), QStringLiteral("RcoM5") };
}

QString SchemaCreateText(const QString& table, const Dialect& dialect, bool areasInUse)
{
    const Table* t = findTable(table, areasInUse);
    if (!t)
        return QString();
    QString columns;
    for (int i = 0; i < t->columns.size(); ++i) {
        const Column& c = t->columns.at(i);
        // The line break changes only the layout of the text; the comma is there in both cases.
        // For Adress on SQL Server the result begins "Create Table Adress ( ID_PERSON VARCHAR(6),
        // CO NVARCHAR(50)".
        if (i > 0)
            columns += c.breakBefore ? QStringLiteral(", ") + kCrLf : QStringLiteral(", ");
        // The whole name is compared, so ID_PERSON is not affected. SchemaIndexStatements quotes
        // the same column in the same way.
        const bool quotedId = !t->bracketed && sameName(QString::fromLatin1(c.name), "ID") && c.kind == Kind::Text;
        columns += nameText(QString::fromLatin1(c.name), t->bracketed, quotedId, dialect) + QLatin1Char(' ')
            + columnTypeText(c, dialect);
    }
    return QStringLiteral("Create Table ") + nameText(QString::fromLatin1(t->name), t->bracketed, false, dialect)
        + QStringLiteral(" ( ") + columns + QStringLiteral(" )");
}

QStringList SchemaIndexStatements(const QString& table, const Dialect& dialect)
{
    // Areas add columns but no indexes, so the list without areas gives the right answer in both
    // cases.
    const Table* t = findTable(table, false);
    QStringList out;
    if (!t)
        return out;
    for (const Index& index : t->indexes) {
        const QString column = QString::fromLatin1(index.column);
        // On SQL Server the first index of Besokare reads CREATE INDEX IDX_ID ON Besokare ("ID").
        // A table without indexes gives an empty list.
        out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                   .arg(nameText(indexName(*t, index, dialect), false, false, dialect),
                        nameText(QString::fromLatin1(t->name), false, false, dialect),
                        nameText(column, false, sameName(column, "ID"), dialect));
    }
    return out;
}

QString SchemaIndexText(const QString& table, const Dialect& dialect)
{
    QString out;
    const QString separator = storedForm(dialect) ? QStringLiteral(" ") : QStringLiteral("; ");
    for (const QString& statement : SchemaIndexStatements(table, dialect))
        out += statement + separator;
    return out;
}

QString CreateTables(const QString& tableNames, const QSqlDatabase& connection, QString* scriptText)
{
    // Emptied on every call, also when only a script is wanted, so the list describes the latest
    // run alone.
    CreatedTables.clear();
    const QSqlDatabase db = connection.isValid() ? connection : mainConnection();
    const Dialect& dialect = Dialect::of(db);
    // Asked once before the loop, so all visit tables of one run get the same set of columns.
    const bool areas = DataHooks::accessControl().areasInUse();
    QString result = QStringLiteral("-1");
    for (const QString& name : SchemaTableNames()) {
        // Both "-1" (no table run yet) and an empty text (the last table succeeded) let the loop
        // go on. Any other text is an error and ends it.
        if (!(result == QLatin1String("-1") || result.isEmpty()))
            break;
        if (IndexOfTabItem(name, tableNames) < 0)
            continue;
        // The access-control link creates this table. Its outcome shows only in CreatedTables:
        // result is left alone, so a list holding just RcoM5 still returns "-1".
        if (name == QLatin1String("RcoM5")) {
            if (!scriptText && DataHooks::accessControl().createRcoM5Table(db))
                CreatedTables += name + QLatin1Char('\t');
            continue;
        }
        // Not null here, because RcoM5 is handled above and the other names of SchemaTableNames
        // all have an entry; runTableStatements relies on that when it dereferences the pointer.
        const Table* t = findTable(name, areas);
        if (scriptText) {
            // The test looks at the caller's text, not at the loop, so a script that already holds
            // something also gets the separator before the first block.
            if (!scriptText->isEmpty())
                *scriptText += kCrLf + kCrLf + kCrLf;
            *scriptText += SchemaCreateText(name, dialect, areas) + kCrLf + SchemaIndexText(name, dialect);
            continue;
        }
        result = runTableStatements(*t, db, dialect, areas);
        if (result.isEmpty())
            CreatedTables += name + QLatin1Char('\t');
    }
    return result;
}

bool AddColumn(const QSqlDatabase& db, const QString& column, const QString& type, const QString& table)
{
    const Dialect& dialect = Dialect::of(db);
    const QString quotedTable = dialect.quoteIdentifier(table);
    const QString quotedColumn = dialect.quoteIdentifier(column);
    // An empty quoted name means the dialect does not accept it. The refusal names the table if
    // that is the one at fault, otherwise the column.
    if (quotedTable.isEmpty() || quotedColumn.isEmpty())
        return DbExec(
            SqlStatement::refused(QStringLiteral("The name \"%1\" cannot be used").arg(quotedTable.isEmpty() ? table : column)),
            db);
    // Must come before the type text is chosen: the last branch below would otherwise give SQLite
    // the IDENTITY form.
    if (isAutoType(type) && dialect.engine() == SqlEngine::Sqlite)
        return addSqliteAutoKey(db, table, column);
    QString typeText;
    if (isAutoType(type)) {
        if (dialect.engine() == SqlEngine::Access)
            typeText = QStringLiteral("Counter Unique PRIMARY KEY NOT NULL");
        else if (dialect.isMySql())
            typeText = QStringLiteral("Int NOT NULL AUTO_INCREMENT key");
        else
            typeText = QStringLiteral("[int] IDENTITY (1, 1) PRIMARY KEY NOT NULL");
    } else {
        // Goes through the same conversion as the create statements, so a text column added later
        // gets the same type and collation as one created with the table.
        typeText = textTypeFor(type.trimmed(), dialect);
    }
    // Brackets are taken out only for the check, because "[int] IDENTITY (1, 1)" needs them and
    // the pattern does not allow them. The statement itself uses the unchanged text.
    const SqlStatement alter = isSafeTypeText(QString(typeText).remove(QLatin1Char('[')).remove(QLatin1Char(']')))
        ? SqlStatement(QStringLiteral("Alter Table %1 Add %2 %3").arg(quotedTable, quotedColumn, typeText))
        : SqlStatement::refused(QStringLiteral("The column type \"%1\" cannot be used").arg(type));
    return DbExec(alter, db);
}

bool AddColumnIfMissing(const QString& column, const QString& type, const QString& table, bool resultWhenPresent,
                        QStringList* messages)
{
    if (TableHasColumn(column, table, false))
        return resultWhenPresent;
    const QSqlDatabase db = mainConnection();
    const bool added = AddColumn(db, column, type, table);
    // The errors are read from the same connection the statement ran on, right after the failure,
    // before another statement can replace them.
    if (!added)
        AddDataMessage(messages, QStringLiteral("Kunde inte ändra tabell ") + table + kCrLf + kCrLf + ReportDbErrors(db));
    return added;
}

void CreateDataFieldColumns(const QString& dataFields, QString* failedNames, QStringList* messages)
{
    if (!EnsureDbAlive())
        return;
    struct Entry {
        QString name;
        QString size;
    };
    // Sorting has to happen before CloseDatabase, as the column test may read from the open
    // database. A field with an empty name lands in added and is skipped there.
    QList<Entry> added, existing;
    const int count = TabFieldCount(dataFields);
    for (int i = 0; i < count; ++i) {
        const Entry e { RecordKeyAt(i, dataFields).trimmed(), RecordValueAt(i, dataFields).trimmed() };
        if (!e.name.isEmpty() && VisitTableHasColumn(e.name, false))
            existing << e;
        else
            added << e;
    }

    CloseDatabase();
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return;
    QSqlDatabase db = module->ADOConnection1();
    QString why;
    // The statements reopen the connection on first use, as the lists are closed.
    if (!db.isOpen())
        ::OpenDatabase(db, &why);
    const Dialect& dialect = Dialect::of(db);
    const QStringList tables = { QStringLiteral("Besokare"), QStringLiteral("BesArc"), QStringLiteral("BesOld") };

    // A size is a positive number of characters; anything else is refused
    // rather than written into the statement.
    auto statementsFor = [&](const QString& table, const Entry& e, int mode) -> QList<SqlStatement> {
        // "50" is accepted; "0", "-5" and "abc" are refused, and so is a number too large for int,
        // because toInt then reports failure. The refused statement takes the normal path through
        // run and counts as a failure for that table.
        bool ok = false;
        const int size = e.size.toInt(&ok);
        const QString quotedColumn = dialect.quoteIdentifier(e.name);
        if (!ok || size <= 0 || quotedColumn.isEmpty() || !IsIntegerText(e.size))
            return { SqlStatement::refused(QStringLiteral("The data field \"%1\" (%2) cannot be used").arg(e.name, e.size)) };
        // Mode 1 is passed for fields to be added and 0 for fields that exist and get a new
        // length.
        return dialect.alterColumnStatements(dialect.quoteIdentifier(table), quotedColumn, size, mode);
    };
    // Stops at the first statement that fails, so later statements for the same table are not
    // sent.
    auto run = [&](const QList<SqlStatement>& statements) {
        for (const SqlStatement& s : statements) {
            if (!DbExec(s, db))
                return false;
        }
        return true;
    };

    for (const Entry& e : added) {
        if (e.name.isEmpty())
            continue;
        DataHooks::progress().showStatus(QStringLiteral("Skapar datafält ") + e.name + QLatin1Char('.'));
        // The flag keeps a name from being added to failedNames more than once. The other tables
        // are still tried after a failure, and each one that fails gets its own message.
        bool failed = false;
        for (const QString& table : tables) {
            if (!run(statementsFor(table, e, 1))) {
                if (!failed && failedNames)
                    *failedNames += e.name + QLatin1Char('\t');
                failed = true;
                AddDataMessage(messages, QStringLiteral("Kunde inte skapa fält ") + e.name + QStringLiteral("i tabellen ")
                                             + table + QLatin1Char('.'));
            }
        }
        DataHooks::progress().closeStatus();
    }
    for (const Entry& e : existing) {
        DataHooks::progress().showStatus(QStringLiteral("Ändrar fältlängd på ") + e.name + QStringLiteral(" till ") + e.size
                                         + QStringLiteral(" tecken."));
        for (const QString& table : tables) {
            // A failed change of length is reported in messages only; failedNames is for new
            // fields.
            if (!run(statementsFor(table, e, 0)))
                AddDataMessage(messages, QStringLiteral("Kunde inte ändra tabellen ") + table + QLatin1Char('.'));
        }
        DataHooks::progress().closeStatus();
    }
    // The connection is closed and this handle given up before OpenDatabase sets it up again, so
    // no copy from here is still in use at that point.
    db.close();
    db = QSqlDatabase();
    OpenDatabase(nullptr, {}, messages);
}

bool TableHasField(const QString& field, const Dataset& dataset)
{
    return !field.isEmpty() && dataset.hasField(field);
}

// For Besokare the answer comes from VisitColumnCache, which is read when it is empty or reload is
// set. For other tables the fields are read on each call and reload has no effect.
bool TableHasColumn(const QString& column, const QString& table, bool reload)
{
    if (column.isEmpty())
        return false;
    if (table.compare(QLatin1String("Besokare"), Qt::CaseInsensitive) == 0) {
        if (reload || VisitColumnCache.isEmpty())
            RefreshVisitColumnCache();
        return IndexOfTabItem(column, VisitColumnCache) >= 0;
    }
    return IndexOfTabItem(column, TableFieldNames(table, mainConnection())) >= 0;
}

bool VisitTableHasColumn(const QString& column, bool reload) { return TableHasColumn(column, QStringLiteral("Besokare"), reload); }

// Rewrites the caller's list in place. The names keep their order and empty entries are dropped,
// so a list without a known column becomes empty.
void KeepExistingVisitColumns(QString& names)
{
    QStringList kept;
    for (const QString& name : names.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (VisitTableHasColumn(name, false))
            kept << name;
    }
    names = kept.join(QLatin1Char('\t'));
}

void RefreshVisitColumnCache() { VisitColumnCache = TableFieldNames(QStringLiteral("Besokare"), mainConnection()); }

// Compares whole lines without regard to case: "abc" finds "ABC" but not "ABC " or "ABCD".
bool StringListHasText(const QString& text, const QStringList& list)
{
    for (const QString& line : list) {
        if (line.compare(text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
