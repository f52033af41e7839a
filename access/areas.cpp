/*
 * Answers lookups about areas and their responsibles, keeps a recipient's area relations up to
 * date, and checks and repairs the tables behind them. Every routine that runs SQL settles its
 * connection through dbOr, and the lookups turn a failed query into an empty answer. Results
 * travel as text: TAB lists of ids or names, or records of key=value entries, where a nested
 * record has ";" in place of TAB. SetRecipientAreas works by difference, so relations that are
 * still wanted keep their row and its properties. The schema check compares the live tables with
 * the fixed list in schemaTables; CreateAreaSchema has its own list of column types, so a new
 * column must be entered in both.
 */
#include "access/areas.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dbschema.h"
#include "data/notes.h"
#include "data/rowrecords.h"
#include "data/sqltoolbox.h"
#include "foundation/records.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>

namespace {

// Shared by the whole process and false until SetAreasInUse is called. Being atomic, it needs no
// lock for reading or setting.
std::atomic<bool> areasInUse { false };

QSqlDatabase dbOr(const QSqlDatabase& db)
{
    if (db.isValid())
        return db;
    return frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase();
}

// The validity test comes first, so an invalid connection counts as a failed query and never
// reaches OpenSql.
bool openQuiet(const SqlStatement& statement, const QSqlDatabase& db, QSqlQuery& query)
{
    return db.isValid() && OpenSql(statement, db, query);
}

// Compares whole names without regard to case, as databases differ in the case they report. The
// first match wins; -1 means the column is absent.
int fieldOf(const QSqlRecord& record, const QString& name)
{
    for (int i = 0; i < record.count(); ++i) {
        if (record.fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// "Area.AreaID" when the join names it so, else "AreaID".
int areaIdColumn(const QSqlRecord& record)
{
    const int qualified = fieldOf(record, QStringLiteral("Area.AreaID"));
    return qualified >= 0 ? qualified : fieldOf(record, QStringLiteral("AreaID"));
}

// Just the exact value "1" counts as set. With "OnlyApproveSelf=1;NoApproveRequest=0" the first
// key is set and the second is not, and an absent key is not set either.
bool propertySet(const QString& properties, const char* key)
{
    return GetRecordValue(QLatin1String(key), SemicolonsToTabs(properties)) == QLatin1String("1");
}

} // namespace

bool AreasInUse() { return areasInUse.load(); }
void SetAreasInUse(bool inUse) { areasInUse.store(inUse); }

QString GetAreaList(const QSqlDatabase& connection)
{
    const QSqlDatabase db = dbOr(connection);
    QSqlQuery q;
    if (!openQuiet(SqlStatement(QStringLiteral("select * from Area order by AreaName")), db, q))
        return QString();
    const int name = fieldOf(q.record(), QStringLiteral("AreaName"));
    const int id = fieldOf(q.record(), QStringLiteral("AreaID"));
    QString out;
    while (q.next())
        out = SetRecordValue(q.value(name).toString(), q.value(id).toString(), out);
    return out;
}

QString GetAreaName(int areaId, const QSqlDatabase& connection)
{
    QSqlQuery q;
    // A failed query, an unknown id and an area without a name all read as empty text here.
    if (!openQuiet({ QStringLiteral("select AreaName from Area where AreaID = ?"), { areaId } }, dbOr(connection), q)
        || !q.next())
        return QString();
    return q.value(0).toString();
}

// Counts relation rows only; whether the recipient named in a relation still exists is not looked
// at.
bool AreaHasResponsible(int areaId, const QSqlDatabase& connection)
{
    const QSqlDatabase db = dbOr(connection);
    return db.isValid()
        && CountTableRows({ QStringLiteral("AreaID = ?"), { areaId } }, QStringLiteral("AreaRelation"), db) > 0;
}

QString GetRecipientAreas(const QString& recipientId, const QString& options, const QSqlDatabase& connection)
{
    QSqlQuery q;
    // The condition on AreaMotID undoes the left join for areas without a relation: their
    // AreaMotID is NULL, so they drop out.
    if (!openQuiet({ QStringLiteral("select * from Area left join AreaRelation on AreaRelation.AreaID = Area.AreaID "
                                    "where AreaMotID = ? order by AreaName"),
                     { NonNullText(recipientId) } },
                   dbOr(connection), q))
        return QString();
    const bool nameId = GetRecordValue(QStringLiteral("AreaNameID"), options) == QLatin1String("1");
    // Both joined tables have an AreaID column, so the qualified name is tried before the plain
    // one.
    const int id = areaIdColumn(q.record());
    const int name = fieldOf(q.record(), QStringLiteral("AreaName"));
    QString out;
    while (q.next()) {
        if (nameId)
            out = SetRecordValue(q.value(name).toString(), q.value(id).toString(), out);
        else
            out += q.value(id).toString() + QLatin1Char('\t');
    }
    return out;
}

// With relations to areas 3 and 5 and the list "5 TAB 8", the relation to 3 is deleted, the one to
// 5 is left alone and one to 8 is inserted. An empty list removes all of the recipient's
// relations. No transaction is opened here, so changes made before a failure are not taken back by
// this routine.
bool SetRecipientAreas(const QString& recipientId, const QString& areaIds, const QSqlDatabase& connection)
{
    const QSqlDatabase db = dbOr(connection);
    QSqlQuery q;
    if (!openQuiet({ QStringLiteral("select AreaRelationID, AreaID from AreaRelation where AreaMotID = ?"),
                     { NonNullText(recipientId) } },
                   db, q))
        return false;
    QStringList wanted;
    for (const QString& id : areaIds.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        wanted << id.trimmed();
    QStringList kept;
    QList<qint64> dropped;
    // The decision is made per relation row, and the row's own id is collected for deletion, so
    // nothing is changed while the result is still being read.
    while (q.next()) {
        const QString area = q.value(1).toString();
        if (wanted.contains(area, Qt::CaseInsensitive))
            kept << area;
        else
            dropped << q.value(0).toLongLong();
    }
    // Releases the open result before the same table is changed; some databases keep it locked as
    // long as a select is active.
    q = QSqlQuery();
    bool ok = true;
    // DbExec stands to the left of "&& ok" so that it runs even after an earlier failure. Swapped,
    // the first failure would skip the remaining deletes; the inserts below follow the same
    // pattern.
    for (qint64 relation : dropped)
        ok = DbExec({ QStringLiteral("delete from AreaRelation where AreaRelationID = ?"), { relation } }, db) && ok;
    for (const QString& area : std::as_const(wanted)) {
        if (kept.contains(area, Qt::CaseInsensitive))
            continue;
        // Noting the area as kept before the insert makes an id that occurs twice in the list go
        // in once.
        kept << area;
        bool isNumber = false;
        const int areaId = area.toInt(&isNumber);
        // toInt gives 0 for text that is not a number; without this test a relation to area 0
        // would be stored.
        if (!isNumber) {
            ok = false;
            continue;
        }
        ok = DbExec({ QStringLiteral("insert into AreaRelation (AreaID, AreaMotID) values (?, ?)"),
                      { areaId, NonNullText(recipientId) } },
                    db)
            && ok;
    }
    return ok;
}

QString GetAreaResponsibles(int areaId, const QString& options, const QSqlDatabase& connection)
{
    const QSqlDatabase db = dbOr(connection);
    if (!db.isValid())
        return QString();
    // When both options are set, idOnly wins: its branch in the loop continues before names is
    // looked at.
    const bool idOnly = GetRecordValue(QStringLiteral("idOnly"), options) == QLatin1String("1");
    const bool names = GetRecordValue(QStringLiteral("MotNames"), options) == QLatin1String("1");
    const QString select = idOnly ? QStringLiteral("select * from AreaRelation where AreaID = ?")
                                  : QStringLiteral("select * from AreaRelation left join Mottag on "
                                                   "Mottag.ID_Mottag = AreaRelation.AreaMotID where AreaID = ? "
                                                   "order by AreaRelationID");
    Dataset rows;
    if (!rows.open(db, { select, { areaId } }))
        return QString();
    // The properties column may be absent from the table. No property is then set and the
    // addresses stay in the records.
    const bool hasProperties = rows.hasField(QStringLiteral("AreaRelationProperties"));
    QString out;
    for (int row = 0; row < rows.rowCount(); ++row) {
        rows.moveTo(row);
        const QString recipient = rows.text(QStringLiteral("AreaMotID"));
        if (idOnly) {
            out += recipient + QLatin1Char('\t');
            continue;
        }
        QString record = RowToRecord(&rows, false);
        const QString properties = hasProperties ? rows.text(QStringLiteral("AreaRelationProperties")) : QString();
        // Emptying the address in the returned copy leaves the recipient's row in the database as
        // it is.
        if (propertySet(properties, kOnlyApproveSelf) || propertySet(properties, kNoApproveRequest))
            record = SetRecordValue(QStringLiteral("Email"), QString(), record);
        // The outer record is separated by TABs, so the inner one must give up its own first. As
        // the recipient id is the key, a recipient related twice to the area yields one entry,
        // that of the later relation.
        if (names)
            out += RecipientDisplayName(record) + QLatin1Char('\t');
        else
            out = SetRecordValue(recipient, TabsToSemicolons(record), out);
    }
    return out;
}

namespace {

struct SchemaTable {
    const char* name;
    QStringList columns;
};

// The three visit tables share one column list, so a column added to visitColumns is demanded of
// each of them.
const QList<SchemaTable>& schemaTables()
{
    static const QStringList visitColumns { QStringLiteral("AreaID"), QStringLiteral("AreaName"),
                                            QStringLiteral("AreaApproveMotID"), QStringLiteral("AreaApproveDate"),
                                            QStringLiteral("AreaApproveUser") };
    static const QList<SchemaTable> tables {
        { "besokare", visitColumns },
        { "besold", visitColumns },
        { "besarc", visitColumns },
        { "area", { QStringLiteral("AreaID"), QStringLiteral("AreaName") } },
        { "AreaRelation",
          { QStringLiteral("AreaRelationID"), QStringLiteral("AreaID"), QStringLiteral("AreaMotID"),
            QStringLiteral("AreaRelationProperties") } },
    };
    return tables;
}

} // namespace

bool CheckAreaSchema(QString& report, const QSqlDatabase& connection)
{
    // The report is both input and output, so the request for the quiet form must be read before
    // the text is cleared.
    const bool quiet = report.compare(QLatin1String("nores"), Qt::CaseInsensitive) == 0;
    report.clear();
    const QSqlDatabase db = dbOr(connection);
    // Without a valid connection the answer is false with an empty report, so callers cannot read
    // success from the report alone.
    if (!db.isValid())
        return false;
    for (const SchemaTable& t : schemaTables()) {
        const QString table = QLatin1String(t.name);
        if (!TableExists(table, db)) {
            if (quiet)
                return false;
            report = SetRecordValue(table, QStringLiteral("*"), report);
            continue;
        }
        QSqlQuery q;
        // The condition is never true, so no rows are fetched and just the column names arrive. A
        // table name cannot be bound as a value; it is put into the text from the fixed list.
        if (!openQuiet(SqlStatement(QStringLiteral("select * from %1 where 1 = 2").arg(table)), db, q)) {
            if (quiet)
                return false;
            report = SetRecordValue(table, QStringLiteral("-"), report);
            continue;
        }
        QStringList missing;
        for (const QString& column : t.columns) {
            if (fieldOf(q.record(), column) < 0)
                missing << column;
        }
        if (!missing.isEmpty()) {
            if (quiet)
                return false;
            // A visit table without its last two area columns is reported as
            // "besokare=AreaApproveDate;AreaApproveUser".
            report = SetRecordValue(table, missing.join(QLatin1Char(';')), report);
        }
    }
    return report.isEmpty();
}

bool AreaTablesExist(const QSqlDatabase& db)
{
    QString quiet = QStringLiteral("nores");
    return CheckAreaSchema(quiet, db);
}

// The steps build on each other: visit columns, then the two tables, then the properties column,
// which needs AreaRelation to exist. Running it again after a failure picks up what is still
// absent.
bool CreateAreaSchema(QStringList* messages)
{
    struct Column {
        const char* name;
        const char* type;
    };
    static const Column columns[] = { { "AreaID", "int" },
                                      { "AreaName", "NVARCHAR(100)" },
                                      { "AreaApproveMotID", "NVARCHAR(100)" },
                                      { "AreaApproveDate", "datetime" },
                                      { "AreaApproveUser", "NVARCHAR(100)" } };
    for (const Column& c : columns) {
        for (const char* table : { "Besokare", "BesArc", "BesOld" }) {
            if (!AddColumnIfMissing(QLatin1String(c.name), QLatin1String(c.type), QLatin1String(table), true, messages))
                return false;
        }
    }
    const QSqlDatabase db = dbOr(QSqlDatabase());
    QStringList wanted;
    for (const char* table : { "Area", "AreaRelation" }) {
        if (!TableExists(QLatin1String(table), db))
            wanted << QLatin1String(table);
    }
    bool created = true;
    if (!wanted.isEmpty()) {
        CreateTables(wanted.join(QLatin1Char('\t')) + QLatin1Char('\t'), db);
        // CreatedTables is shared state that tells what was created, so it is read right after the
        // call. Both sides are lowered, since the case of the names may differ.
        QStringList made = CreatedTables.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        for (QString& m : made)
            m = m.toLower();
        for (const QString& w : std::as_const(wanted))
            created = created && made.contains(w.toLower());
    }
    SetAreasInUse(true);
    if (!created)
        return false;
    // Covers an AreaRelation table that existed before but lacks this column.
    return AddColumnIfMissing(QStringLiteral("AreaRelationProperties"), QStringLiteral("NVARCHAR(255)"),
                              QStringLiteral("AreaRelation"), true, messages);
}
