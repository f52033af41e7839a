// Datasets on SQLite and MariaDB: the current row, editing and posting,
// exactly one row written (also in a table without a key), auto keys, the
// client sort, and the row records and field information over them.
#include <QTest>

#include "dbharness.h"

#include "data/dataset.h"
#include "data/dialect.h"
#include "data/sqlconditions.h"
#include "data/gridcolumns.h"
#include "data/rowrecords.h"
#include "data/sqltoolbox.h"

#include "foundation/localesettings.h"
#include "foundation/records.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <sqlite3.h>

using DbHarness::Engine;

namespace {

bool insertRows(const QSqlDatabase& db, const QString& sql, const QList<QVariantList>& rows)
{
    for (const QVariantList& row : rows) {
        if (ExecSql({ sql, row }, db) != 1)
            return false;
    }
    return true;
}

bool makePersons(const QSqlDatabase& db)
{
    return CreateTableFromFields(QStringLiteral("Person"), QStringLiteral("ID=auto\tNAMN=40\tANTAL=int\tNOTE=memo\t"), db)
        && insertRows(db, QStringLiteral("insert into [Person] ([NAMN], [ANTAL], [NOTE]) values (?, ?, ?)"),
                      { { "Anna", 2, "första" }, { "Östen", 10, QVariant() }, { "Anna", 2, "första" }, { "bo", 7, "" } });
}

// A table without a key, two of its rows alike.
bool makeLog(const QSqlDatabase& db)
{
    return CreateTableFromFields(QStringLiteral("Logg"), QStringLiteral("NAMN=40\tANTAL=int\t"), db)
        && insertRows(db, QStringLiteral("insert into [Logg] ([NAMN], [ANTAL]) values (?, ?)"),
                      { { "Anna", 1 }, { "Anna", 1 }, { "Bo", 2 }, { QVariant(), 3 } });
}

QStringList rowsOf(const QSqlDatabase& db, const QString& sql)
{
    QStringList out;
    QSqlQuery q;
    if (!OpenSql(SqlStatement(sql), db, q))
        return { QStringLiteral("ERROR ") + LastSqlError() };
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

// Persons 1..count, their names in an order of their own (Swedish letters
// among them) so that sorting by name moves every row.
bool makeManyPersons(const QSqlDatabase& db, int count)
{
    static const QStringList names = { "Örjan", "Anna", "Åsa", "bo", "Ärla", "Cecilia", "Östen", "Adam", "Åke" };
    if (!CreateTableFromFields(QStringLiteral("Person"), QStringLiteral("ID=auto\tNAMN=40\tANTAL=int\t"), db))
        return false;
    SqlTransaction transaction(db);
    for (int i = 0; i < count; ++i) {
        const QString name = names.at(i % names.size()) + QStringLiteral(" %1").arg(i, 3, 10, QLatin1Char('0'));
        if (ExecSql({ QStringLiteral("insert into [Person] ([NAMN], [ANTAL]) values (?, ?)"), { name, i % 7 } }, db) != 1)
            return false;
    }
    return transaction.commit();
}

QStringList column(const Dataset& ds, const QString& field)
{
    QStringList out;
    for (int r = 0; r < ds.rowCount(); ++r)
        out << ds.textAt(r, ds.fieldIndex(field));
    return out;
}

} // namespace

class TestDataset : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { LocaleSettings::setCurrent(LocaleSettings::swedish()); }

    void fieldsAndInfo_data() { DbHarness::addEngineRows(); }
    void fieldsAndInfo()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        Dataset ds;
        QVERIFY2(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person] order by [ID]"))), qPrintable(ds.lastError()));
        QCOMPARE(ds.fieldNames(), (QStringList { "ID", "NAMN", "ANTAL", "NOTE" }));
        QCOMPARE(ds.updateTable().toLower(), QStringLiteral("person"));
        QCOMPARE(ds.keyFields(), QStringList { "ID" });
        QVERIFY(!ds.isReadOnly());
        QCOMPARE(ds.field(0).type, FieldType::AutoInc);
        QVERIFY(ds.isFieldReadOnly(0));
        QCOMPARE(ds.field(2).type, FieldType::Integer);
        QCOMPARE(ds.field(3).type, FieldType::Memo);

        const QString info = FieldInfoByName(QStringLiteral("namn"), ds, false);
        QCOMPARE(RecordKeys(info), QStringLiteral("FieldName\tFieldTypeInt\tFieldType\tFieldTypeSimple\tFieldTypeEng\tFieldTypeSimpleEng\t"
                                                  "FieldSize\tFieldDataSize\tFieldDisplayLabel\tFieldVisible\tFieldTable"));
        QCOMPARE(GetRecordValue(QStringLiteral("FieldTypeInt"), info), QStringLiteral("24"));
        QCOMPARE(GetRecordValue(QStringLiteral("FieldType"), info), QStringLiteral("Text"));
        QCOMPARE(GetRecordValue(QStringLiteral("FieldTypeEng"), info), QStringLiteral("WideString"));
        QCOMPARE(GetRecordValue(QStringLiteral("FieldSize"), info), QStringLiteral("40"));
        QCOMPARE(GetRecordValue(QStringLiteral("FieldDataSize"), info), QStringLiteral("82"));
        QCOMPARE(GetRecordValue(QStringLiteral("FieldTable"), info).toLower(), QStringLiteral("person"));
        QCOMPARE(FieldInfoByName(QStringLiteral("ANTAL"), ds, true), QStringLiteral("Integer"));
        QCOMPARE(GetRecordValue(QStringLiteral("FieldSize"), FieldInfoByName(QStringLiteral("ANTAL"), ds, false)), QString());

        QCOMPARE(DatasetFieldList(ds, false, QString(), false), QStringLiteral("ID\tNAMN\tANTAL\tNOTE"));
        QCOMPARE(DatasetFieldList(ds, false, QStringLiteral("String;Text"), false), QStringLiteral("NAMN\tNOTE"));
        ds.setDisplayLabel(1, QStringLiteral("Namn"));
        QCOMPARE(DatasetFieldList(ds, true, QStringLiteral("Integer\tString"), false), QStringLiteral("NAMN=Namn\tANTAL=ANTAL"));
        QVERIFY(DatasetFieldList(ds, false, QStringLiteral("AutoInc"), true).startsWith(QStringLiteral("ID=FieldName=ID;FieldTypeInt=14;")));
        QCOMPARE(TextFieldNamesOfDataset(ds), QStringLiteral("NAMN\tNOTE"));
        QCOMPARE(TextFieldNamesOfTable(QStringLiteral("Person"), t.db()), QStringLiteral("NAMN\tNOTE"));
        QVERIFY(ColumnExists(QStringLiteral("antal"), QStringLiteral("Person"), t.db()));
        QVERIFY(!ColumnExists(QStringLiteral("nope"), QStringLiteral("Person"), t.db()));
        QVERIFY(!ColumnExists(QStringLiteral("ID"), QStringLiteral("NoSuchTable"), t.db()));
        QVERIFY(DatasetHasField(QStringLiteral("note"), &ds));
        QVERIFY(!DatasetHasField(QStringLiteral("note"), nullptr));
        QCOMPARE(TableNameOfQuery(&ds), QStringLiteral("[Person]"));
    }

    void navigation_data() { DbHarness::addEngineRows(); }
    void navigation()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select [NAMN] from [Person] order by [ID]"))));
        QStringList seen;
        for (ds.first(); !ds.eof(); ds.next())
            seen << ds.text(0);
        QCOMPARE(seen, (QStringList { "Anna", "Östen", "Anna", "bo" }));
        QCOMPARE(ds.currentRow(), 3);
        QVERIFY(!ds.next());
        QVERIFY(ds.eof());
        QVERIFY(ds.first());
        QVERIFY(ds.bof());
        QVERIFY(!ds.prior());
        QVERIFY(ds.moveTo(2));
        QVERIFY(!ds.bof() && !ds.eof());

        Dataset empty;
        QVERIFY(empty.open(t.db(), SqlStatement(QStringLiteral("select [NAMN] from [Person] where 1 = 0"))));
        QVERIFY(empty.bof() && empty.eof());
        QCOMPARE(empty.currentRow(), -1);
        QVERIFY(!empty.edit());
        QCOMPARE(RowToRecord(&empty, true), QString());
    }

    // An edit of a keyed row writes that row alone, even beside a row with
    // the same values; only changed columns are written.
    void editPostsOneKeyedRow_data() { DbHarness::addEngineRows(); }
    void editPostsOneKeyedRow()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person] order by [ID]"))));
        QVERIFY(ds.moveTo(2));
        QVERIFY(!ds.setValue(QStringLiteral("NAMN"), QStringLiteral("x"))); // not in edit mode
        QVERIFY(ds.edit());
        QCOMPARE(ds.state(), Dataset::State::Edit);
        QVERIFY(!ds.setValue(QStringLiteral("ID"), 99));
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("O'Brien\\")));
        QVERIFY(!ds.setText(QStringLiteral("ANTAL"), QStringLiteral("tio")));
        QVERIFY(ds.setText(QStringLiteral("ANTAL"), QStringLiteral("11")));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select [ID], [NAMN], [ANTAL], [NOTE] from [Person] order by [ID]")),
                 (QStringList { "1|Anna|2|första", "2|Östen|10|<null>", "3|O'Brien\\|11|första", "4|bo|7|" }));
        QCOMPARE(ds.text(QStringLiteral("NAMN")), QStringLiteral("O'Brien\\"));

        // Edits that change nothing write nothing; cancel restores.
        QVERIFY(ds.edit());
        QVERIFY(ds.post());
        QVERIFY(ds.edit());
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Kalle")));
        ds.cancel();
        QCOMPARE(ds.text(QStringLiteral("NAMN")), QStringLiteral("O'Brien\\"));
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select [NAMN] from [Person] where [ID] = 3")), QStringList { "O'Brien\\" });
    }

    // Without a key the WHERE names every original value: a row that has a
    // twin cannot be told apart and the change is refused, the table as it
    // was; a unique row (also one with a NULL) is written alone.
    void keylessTable_data() { DbHarness::addEngineRows(); }
    void keylessTable()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeLog(t.db()));
        const QString all = QStringLiteral("select [NAMN], [ANTAL] from [Logg] order by [ANTAL], [NAMN]");
        const QStringList before = rowsOf(t.db(), all);
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Logg] order by [ANTAL], [NAMN]"))));
        QVERIFY(ds.keyFields().isEmpty());
        QVERIFY(!ds.isReadOnly());

        QVERIFY(ds.locate(QStringLiteral("NAMN"), { "Anna" }));
        QVERIFY(ds.edit());
        QVERIFY(ds.setText(QStringLiteral("ANTAL"), QStringLiteral("5")));
        QVERIFY(!ds.post());
        QVERIFY2(ds.lastError().contains(QStringLiteral("2 rows")), qPrintable(ds.lastError()));
        QCOMPARE(ds.state(), Dataset::State::Edit);
        ds.cancel();
        QCOMPARE(rowsOf(t.db(), all), before);
        QVERIFY(!ds.deleteRow());
        QCOMPARE(rowsOf(t.db(), all), before);

        QVERIFY(ds.locate(QStringLiteral("NAMN"), { "Bo" }));
        QVERIFY(ds.edit());
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Bosse")));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QVERIFY(ds.locate(QStringLiteral("ANTAL"), { 3 }));
        QVERIFY(ds.isNull(0));
        QVERIFY(ds.edit());
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Ny")));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(rowsOf(t.db(), all), (QStringList { "Anna|1", "Anna|1", "Bosse|2", "Ny|3" }));

        // Changed by someone else meanwhile: nothing matches, nothing is written.
        QVERIFY(ds.locate(QStringLiteral("NAMN"), { "Bosse" }));
        QCOMPARE(ExecSql({ QStringLiteral("update [Logg] set [ANTAL] = 20 where [NAMN] = ?"), { "Bosse" } }, t.db()), 1);
        QVERIFY(ds.edit());
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Bertil")));
        QVERIFY(!ds.post());
        QVERIFY2(ds.lastError().contains(QStringLiteral("changed or deleted")), qPrintable(ds.lastError()));
        ds.cancel();
        QVERIFY(ds.locate(QStringLiteral("NAMN"), { "Ny" }));
        QVERIFY2(ds.deleteRow(), qPrintable(ds.lastError()));
        QCOMPARE(rowsOf(t.db(), all), (QStringList { "Anna|1", "Anna|1", "Bosse|20" }));
    }

    // Inside a caller's transaction the writes of a dataset are part of it:
    // the caller's rollback takes them back (MariaDB's own BEGIN would have
    // committed them on the spot), and a write refused for matching two rows
    // undoes only itself, the caller's transaction still open.
    void writesInsideCallersTransaction_data() { DbHarness::addEngineRows(); }
    void writesInsideCallersTransaction()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeLog(t.db()));
        const QString all = QStringLiteral("select [NAMN], [ANTAL] from [Logg] order by [ANTAL], [NAMN]");
        const QStringList before = rowsOf(t.db(), all);
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Logg] order by [ANTAL], [NAMN]"))));
        {
            SqlTransaction outer(t.db());
            QVERIFY2(outer.isActive(), qPrintable(outer.error().text()));
            QCOMPARE(ExecSql(SqlStatement(QStringLiteral("insert into [Logg] ([NAMN], [ANTAL]) values ('Cilla', 9)")),
                             t.db()),
                     1);

            QVERIFY(ds.locate(QStringLiteral("NAMN"), { "Bo" }));
            QVERIFY(ds.edit());
            QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Bosse")));
            QVERIFY2(ds.post(), qPrintable(ds.lastError()));
            QVERIFY(ds.append());
            QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Ny")));
            QVERIFY(ds.setText(QStringLiteral("ANTAL"), QStringLiteral("8")));
            QVERIFY2(ds.post(), qPrintable(ds.lastError()));
            QVERIFY(ds.locate(QStringLiteral("ANTAL"), { 3 }));
            QVERIFY2(ds.deleteRow(), qPrintable(ds.lastError()));

            QVERIFY(ds.locate(QStringLiteral("NAMN"), { "Anna" }));
            QVERIFY(ds.edit());
            QVERIFY(ds.setText(QStringLiteral("ANTAL"), QStringLiteral("5")));
            QVERIFY(!ds.post());
            QVERIFY2(ds.lastError().contains(QStringLiteral("2 rows")), qPrintable(ds.lastError()));
            ds.cancel();
            QVERIFY(!ds.deleteRow());
            QVERIFY2(ds.lastError().contains(QStringLiteral("2 rows")), qPrintable(ds.lastError()));

            QVERIFY(InSqlTransaction(t.db()));
            QCOMPARE(rowsOf(t.db(), all), (QStringList { "Anna|1", "Anna|1", "Bosse|2", "Ny|8", "Cilla|9" }));
            QVERIFY2(outer.rollback(), qPrintable(outer.error().text()));
        }
        QVERIFY(!InSqlTransaction(t.db()));
        QCOMPARE(rowsOf(t.db(), all), before);
    }

    // Append: the auto key is read-only and comes back from the database;
    // moving away posts a changed new row and drops an untouched one.
    void appendWithAutoKey_data() { DbHarness::addEngineRows(); }
    void appendWithAutoKey()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person] order by [ID]"))));
        QSignalSpy inserted(&ds, &Dataset::rowInserted);
        QSignalSpy removed(&ds, &Dataset::rowRemoved);
        QVERIFY(ds.append());
        QCOMPARE(ds.state(), Dataset::State::Insert);
        QCOMPARE(ds.rowCount(), 5);
        QCOMPARE(ds.currentRow(), 4);
        QVERIFY(!ds.setValue(QStringLiteral("ID"), 1));
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Åsa")));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), 5);
        QCOMPARE(ds.text(QStringLiteral("ANTAL")), QString());

        QVERIFY(ds.append());
        ds.cancel();
        QCOMPARE(ds.rowCount(), 5);
        QVERIFY(ds.append());
        QVERIFY(ds.first()); // untouched: dropped
        QCOMPARE(ds.rowCount(), 5);
        QVERIFY(ds.append());
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Örjan")));
        QVERIFY(ds.prior()); // changed: posted first
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.rowCount(), 6);
        QCOMPARE(inserted.size(), 4);
        QCOMPARE(removed.size(), 2);
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select [ID], [NAMN] from [Person] where [ID] > 4 order by [ID]")),
                 (QStringList { "5|Åsa", "6|Örjan" }));

        // A new row that the table refuses stays in insert mode, nothing written.
        QVERIFY(ds.append());
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QString(41, QLatin1Char('x'))));
        if (t.engine() == Engine::MariaDb) {
            QVERIFY(!ds.post());
            QCOMPARE(ds.state(), Dataset::State::Insert);
            ds.cancel();
        }
    }

    void deleteKeyedRow_data() { DbHarness::addEngineRows(); }
    void deleteKeyedRow()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person] order by [ID]"))));
        QVERIFY(ds.moveTo(2));
        QVERIFY(ds.deleteRow());
        QCOMPARE(ds.currentRow(), 2);
        QCOMPARE(ds.text(QStringLiteral("NAMN")), QStringLiteral("bo"));
        QVERIFY(ds.last());
        QVERIFY(ds.deleteRow());
        QCOMPARE(ds.currentRow(), 1);
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select [ID] from [Person] order by [ID]")), (QStringList { "1", "2" }));
        // Someone else deleted the row: refused, the dataset keeps it.
        QCOMPARE(ExecSql(SqlStatement(QStringLiteral("delete from [Person] where [ID] = 2")), t.db()), 1);
        QVERIFY(!ds.deleteRow());
        QCOMPARE(ds.rowCount(), 2);
    }

    void locateAndSort_data() { DbHarness::addEngineRows(); }
    void locateAndSort()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        QVERIFY(insertRows(t.db(), QStringLiteral("insert into [Person] ([NAMN], [ANTAL]) values (?, ?)"), { { "Åke", 3 }, { "Ärla", 1 }, { "zorro", 2 } }));
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person] order by [ID]"))));
        QVERIFY(!ds.locate(QStringLiteral("NAMN"), { "östen" }));
        QVERIFY(ds.locate(QStringLiteral("NAMN"), { "östen" }, Dataset::CaseInsensitive));
        QCOMPARE(ds.currentRow(), 1);
        QVERIFY(ds.locate(QStringLiteral("NAMN;ANTAL"), { "ÅK", 3 }, Dataset::CaseInsensitive | Dataset::PartialKey));
        QCOMPARE(ds.text(QStringLiteral("NAMN")), QStringLiteral("Åke"));
        QVERIFY(!ds.locate(QStringLiteral("NAMN"), { "Ak" }, Dataset::CaseInsensitive | Dataset::PartialKey));
        QVERIFY(!ds.locate(QStringLiteral("NOPE"), { "x" }));
        QCOMPARE(ds.text(QStringLiteral("NAMN")), QStringLiteral("Åke"));

        QVERIFY(ds.setSort(QStringLiteral("NAMN")));
        QCOMPARE(column(ds, QStringLiteral("NAMN")), (QStringList { "Anna", "Anna", "bo", "zorro", "Åke", "Ärla", "Östen" }));
        QCOMPARE(ds.text(QStringLiteral("NAMN")), QStringLiteral("Åke")); // the current row stays current
        QVERIFY(ds.setSort(QStringLiteral("ANTAL DESC, NAMN")));
        QCOMPARE(column(ds, QStringLiteral("ANTAL")), (QStringList { "10", "7", "3", "2", "2", "2", "1" }));
        QVERIFY(ds.setSort(QStringLiteral("NOTE")));
        QCOMPARE(column(ds, QStringLiteral("NOTE")).mid(0, 4), (QStringList { "", "", "", "" })); // NULLs first, then the empty text
        QVERIFY(!ds.setSort(QStringLiteral("NOPE")));
        QCOMPARE(ds.sort(), QStringLiteral("NOTE"));
        QVERIFY(ds.setSort(QString()));
        QCOMPARE(column(ds, QStringLiteral("ID")), (QStringList { "1", "2", "3", "4", "5", "6", "7" }));
    }

    // Joins and expressions are not written back.
    void readOnlyParts_data() { DbHarness::addEngineRows(); }
    void readOnlyParts()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        QVERIFY(makeLog(t.db()));
        Dataset join;
        QVERIFY(join.open(t.db(), SqlStatement(QStringLiteral("select p.[NAMN], l.[ANTAL] from [Person] p join [Logg] l on l.[NAMN] = p.[NAMN]"))));
        QVERIFY(join.isReadOnly());
        QVERIFY(join.rowCount() > 0);
        QVERIFY(!join.edit());
        QVERIFY(!join.append());

        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select [ID], [NAMN], [ANTAL] * 2 as DUBBEL from [Person] order by [ID]"))));
        QVERIFY(!ds.isReadOnly());
        QVERIFY(ds.isFieldReadOnly(ds.fieldIndex(QStringLiteral("DUBBEL"))));
        QVERIFY(ds.edit());
        QVERIFY(!ds.setValue(QStringLiteral("DUBBEL"), 1));
        QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Annika")));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select [NAMN] from [Person] where [ID] = 1")), QStringList { "Annika" });
    }

    void refreshKeepsRow_data() { DbHarness::addEngineRows(); }
    void refreshKeepsRow()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person] order by [NAMN], [ID]"))));
        QVERIFY(ds.locate(QStringLiteral("ID"), { 2 }));
        QCOMPARE(ExecSql({ QStringLiteral("insert into [Person] ([NAMN]) values (?)"), { "Adam" } }, t.db()), 1);
        QVERIFY(ds.refresh());
        QCOMPARE(ds.rowCount(), 5);
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), 2);
        QCOMPARE(ds.currentRow(), 4);
    }

    // Row records in and out of the current row.
    void rowRecords_data() { DbHarness::addEngineRows(); }
    void rowRecords()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select [ID], [NAMN], [ANTAL], [NOTE] from [Person] order by [ID]"))));
        QVERIFY(ds.moveTo(1));
        QCOMPARE(RowToRecord(&ds, false), QStringLiteral("ID=2\tNAMN=Östen\tANTAL=10\t"));
        QCOMPARE(RowToRecord(&ds, true), QStringLiteral("ID=2\tNAMN=Östen\tANTAL=10\tNOTE=\t"));
        QCOMPARE(QueryFirstRow({ QStringLiteral("select [NAMN], [NOTE] from [Person] where [ID] = ?"), { 4 } }, t.db(), true), QStringLiteral("NAMN=bo\tNOTE=\t"));
        QCOMPARE(QueryFirstRowFmt(QStringLiteral("select [ANTAL] from [Person] where [NAMN] = '%s'"), { "Östen" }, false, t.db()), QStringLiteral("ANTAL=10\t"));
        QCOMPARE(QueryFirstRow(SqlStatement(QStringLiteral("select * from [Person] where 1 = 0")), t.db(), true), QString());

        // A TAB inside a value would break the record: it travels as ";".
        QVERIFY(ds.edit());
        QVERIFY(ds.setText(QStringLiteral("NOTE"), QStringLiteral("a\tb")));
        QCOMPARE(GetRecordValue(QStringLiteral("NOTE"), RowToRecord(&ds, false)), QStringLiteral("a;b"));
        ds.cancel();

        const QString record = QStringLiteral("NAMN=Kalle\tANTAL=\tOKAND=1\t");
        QVERIFY(!SetFieldFromRecord(ds, QStringLiteral("NAMN"), record, QString())); // browse mode
        QVERIFY(ds.edit());
        QVERIFY(SetFieldFromRecord(ds, QStringLiteral("NAMN"), record, QString()));
        QVERIFY(SetFieldFromRecord(ds, QStringLiteral("ANTAL"), record, QStringLiteral("5")));
        QVERIFY(ds.isNull(ds.fieldIndex(QStringLiteral("ANTAL"))));
        QVERIFY(SetFieldFromRecord(ds, QStringLiteral("NOTE"), record, QStringLiteral("standard")));
        QVERIFY(!SetFieldFromRecord(ds, QStringLiteral("OKAND"), record, QString()));
        QVERIFY(!SetFieldFromRecord(ds, QStringLiteral("SAKNAS"), record, QStringLiteral("x")));
        QVERIFY(!SetFieldFromRecord(ds, QStringLiteral("ID"), QStringLiteral("ID=7\t"), QString()));
        QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select [NAMN], [ANTAL], [NOTE] from [Person] where [ID] = 2")), QStringList { "Kalle|<null>|standard" });

        Dataset target;
        QVERIFY(target.open(t.db(), SqlStatement(QStringLiteral("select * from [Person] order by [ID]"))));
        QVERIFY(target.edit());
        QVERIFY(CopyRowFields(ds, target, QString(), QStringLiteral("note")));
        QVERIFY(target.post());
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select [ID], [NAMN], [ANTAL], [NOTE] from [Person] where [ID] = 1")), QStringList { "1|Kalle|<null>|första" });
        QVERIFY(target.edit());
        QVERIFY(CopyRowFields(ds, target, QStringLiteral("NOTE\t"), QString()));
        QCOMPARE(target.text(QStringLiteral("NOTE")), QStringLiteral("standard"));
        QCOMPARE(target.text(QStringLiteral("NAMN")), QStringLiteral("Kalle"));
        target.cancel();
    }

    void saveBlob_data() { DbHarness::addEngineRows(); }
    void saveBlob()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(CreateTableFromFields(QStringLiteral("Bild"), QStringLiteral("ID=auto\tDATA=image\t"), t.db()));
        const QByteArray bytes("\x00\x01\xFF\xFE jpeg", 9);
        QCOMPARE(ExecSql({ QStringLiteral("insert into [Bild] ([DATA]) values (?)"), { bytes } }, t.db()), 1);
        Dataset ds;
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Bild]"))));
        QVERIFY(IsBinaryFieldType(ds.field(1).type));
        QCOMPARE(ds.text(1), QString());
        QTemporaryDir dir;
        QVERIFY(SaveBlobToFile(ds, QStringLiteral("DATA"), dir.filePath(QStringLiteral("s1.jpg"))));
        QFile f(dir.filePath(QStringLiteral("s1.jpg")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        QString error;
        QVERIFY(!SaveBlobToFile(ds, QStringLiteral("NOPE"), dir.filePath(QStringLiteral("x")), &error));
        QVERIFY(!SaveBlobToFile(ds, QStringLiteral("DATA"), dir.filePath(QStringLiteral("no/such/folder/x")), &error));
        QVERIFY(!error.isEmpty());
    }

    // The in-memory recordset: fields copied by their simple type, chosen
    // and added by the options; it edits without a database.
    // A dataset with a fetch chunk reads its rows as they are wanted and
    // ends with the same rows, in the same order, as one that reads them all.
    void chunkedReading_data() { DbHarness::addEngineRows(); }
    void chunkedReading()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeManyPersons(t.db(), 40));
        const SqlStatement select(QStringLiteral("select * from [Person] where [ID] > ?"), { 0 });
        Dataset whole;
        QVERIFY(whole.open(t.db(), select));
        QCOMPARE(whole.rowCount(), 40);

        Dataset ds;
        ds.setFetchChunk(6);
        QSignalSpy appended(&ds, &Dataset::rowsAppended);
        QVERIFY(ds.open(t.db(), select));
        QCOMPARE(ds.rowCount(), 6);
        QVERIFY(ds.canFetchMore());
        QCOMPARE(ds.updateTable(), QStringLiteral("Person"));
        QCOMPARE(ds.totalRowCount(), 40); // counted, not read
        QCOMPARE(ds.rowCount(), 6);
        QCOMPARE(appended.count(), 0); // the first chunk comes with the reset

        QCOMPARE(ds.fetchMore(), 6);
        QCOMPARE(appended.count(), 1);
        QCOMPARE(appended.at(0).at(0).toInt(), 6);
        QCOMPARE(appended.at(0).at(1).toInt(), 11);
        QVERIFY(ds.moveTo(11));
        QVERIFY(ds.next()); // past the last row read
        QCOMPARE(ds.currentRow(), 12);
        QVERIFY(ds.moveTo(20));
        QVERIFY(ds.rowCount() >= 21);
        QVERIFY(ds.last());
        QCOMPARE(ds.rowCount(), 40);
        QVERIFY(!ds.canFetchMore());
        QCOMPARE(ds.totalRowCount(), 40);
        QCOMPARE(column(ds, QStringLiteral("NAMN")), column(whole, QStringLiteral("NAMN")));
        QVERIFY(!ds.next());
        QVERIFY(ds.eof());

        // Fewer rows than a chunk: all read at open.
        Dataset few;
        few.setFetchChunk(100);
        QVERIFY(few.open(t.db(), select));
        QCOMPARE(few.rowCount(), 40);
        QVERIFY(!few.canFetchMore());
    }

    // Every row holds its values as the driver gives them (the type, NULL
    // apart from the empty text, integers apart from floats, bytes, an empty
    // blob, Swedish letters, a large text), whether it came first or later,
    // at open or in a later chunk; and keeps them when a value is read twice,
    // after a field is moved, after the rows are sorted and when another
    // row of the same chunk is edited (the edited row holds what was posted).
    // textAt is valueText of the driver's value.
    void valuesAsTheDriverGives_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("bound"); // the statement has a bound value (a prepared one on MariaDB)
        for (DbHarness::Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            for (bool bound : { false, true }) {
                const QString b = bound ? QStringLiteral(" bound") : QString();
                for (int chunk : { 0, 1, 2 })
                    QTest::newRow(qPrintable(QStringLiteral("%1%2 chunk %3").arg(n, b).arg(chunk))) << e << chunk << "read" << bound;
                for (const char* path : { "twice", "moved", "sorted", "edited" })
                    QTest::newRow(qPrintable(QStringLiteral("%1%2 chunk 2 %3").arg(n, b, QLatin1String(path))))
                        << e << 2 << path << bound;
            }
        }
    }
    void valuesAsTheDriverGives()
    {
        QFETCH(int, chunk);
        QFETCH(QString, path);
        QFETCH(bool, bound);
        ZZ_OPEN_TEST_DB(t);
        // Dates and times of every form the engine sends (whole seconds,
        // fractions, midnight, a date of its own, the first year of four
        // digits), decimals and bits.
        QVERIFY(CreateTableFromFields(QStringLiteral("Varden"),
                                      QStringLiteral("ID=auto\tNAMN=40\tANTAL=int\tPRIS=float\tBILD=image\tNOTE=memo\t"
                                                     "KOM=datetime\tDAG=date NULL\tEXAKT=datetime(3) NULL\tSUMMA=decimal(10,2) NULL\t"
                                                     "BITAR=bit(8) NULL\t"),
                                      t.db()));
        const QString large = QStringLiteral("Åsa Öberg € ").repeated(6000);
        const QList<QVariantList> rows = {
            { "Åsa Öberg", 7, 2.5, QByteArray("\x00\x01\xff", 3), "första raden", QDateTime(QDate(2024, 5, 3), QTime(9, 30, 15)),
              "2024-05-03", "2024-05-03 09:30:15.250", "12.50", 5 },
            { "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant() },
            { QVariant(), -3000000, -0.125, QByteArray("x"), "", QDateTime(QDate(1000, 1, 1), QTime(0, 0)), "1000-01-01",
              "2024-12-31 23:59:59.999", "-0.01", 255 },
            { "Ærø ü €", 0, 1e10, QVariant(), "två\r\nrader", QDateTime(QDate(2024, 3, 31), QTime(2, 30)), "2024-02-29",
              "2024-03-31 02:30:00.000", "0", 0 },
            { "heltal", 3, 3.0, QByteArray(""), large, QDateTime(QDate(2024, 5, 3), QTime(0, 0)), QVariant(),
              QVariant(), "3.00", QVariant() },
            { "sist", 9, 0.0, QByteArray("y"), "slut", QVariant(), "2024-05-04", QVariant(), QVariant(), 1 },
        };
        QVERIFY(insertRows(t.db(), QStringLiteral("insert into [Varden] ([NAMN], [ANTAL], [PRIS], [BILD], [NOTE], [KOM], [DAG], "
                                                  "[EXAKT], [SUMMA], [BITAR]) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           rows));
        const SqlStatement sql = bound ? SqlStatement(QStringLiteral("select * from [Varden] where [ID] > ? order by [ID]"), { 0 })
                                       : SqlStatement(QStringLiteral("select * from [Varden] order by [ID]"));
        QSqlQuery q;
        QVERIFY(OpenSql(sql, t.db(), q));
        QStringList names;
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i);
        QHash<qlonglong, QVariantList> expected; // by ID
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < names.size(); ++i)
                row << q.value(i);
            expected.insert(row[0].toLongLong(), row);
        }
        q = QSqlQuery();
        QCOMPARE(expected.size(), rows.size());

        Dataset ds;
        ds.setFetchChunk(chunk);
        QVERIFY2(ds.open(t.db(), sql), qPrintable(ds.lastError()));
        QVERIFY(ds.fetchAll());
        QCOMPARE(ds.rowCount(), expected.size());
        const int namn = ds.fieldIndex(QStringLiteral("NAMN"));
        if (path == QLatin1String("moved")) {
            ds.moveField(0, ds.fieldCount() - 1);
            ds.moveField(ds.fieldIndex(QStringLiteral("NOTE")), 1);
        } else if (path == QLatin1String("sorted")) {
            QVERIFY(ds.setSort(QStringLiteral("PRIS DESC, NAMN")));
            QCOMPARE(ds.textAt(0, ds.fieldIndex(QStringLiteral("NAMN"))), QStringLiteral("Ærø ü €"));
        } else if (path == QLatin1String("edited")) {
            QVERIFY(ds.moveTo(2));
            QVERIFY(ds.edit());
            QVERIFY(ds.setText(namn, QStringLiteral("Ändrad")));
            QVERIFY2(ds.post(), qPrintable(ds.lastError()));
            expected[ds.value(QStringLiteral("ID")).toLongLong()][names.indexOf(QStringLiteral("NAMN"))] = QStringLiteral("Ändrad");
        }
        const int id = ds.fieldIndex(QStringLiteral("ID"));
        QSet<qlonglong> seen;
        for (int round = 0; round < (path == QLatin1String("twice") ? 2 : 1); ++round) {
            for (int r = 0; r < ds.rowCount(); ++r) {
                const qlonglong key = ds.valueAt(r, id).toLongLong();
                QVERIFY(expected.contains(key));
                seen.insert(key);
                for (int f = 0; f < ds.fieldCount(); ++f) {
                    const QVariant got = ds.valueAt(r, f);
                    const QVariant want = expected[key][names.indexOf(ds.field(f).name)];
                    const QByteArray where = QStringLiteral("row %1 %2").arg(r).arg(ds.field(f).name).toUtf8();
                    QVERIFY2(got.metaType() == want.metaType(), where + " " + got.metaType().name() + " " + want.metaType().name());
                    QVERIFY2(got.isNull() == want.isNull(), where.constData());
                    if (!want.isNull()) {
                        QVERIFY2(got.toString().isNull() == want.toString().isNull(), where.constData());
                        QVERIFY2(got == want, where + " " + got.toString().left(40).toUtf8() + " != " + want.toString().left(40).toUtf8());
                    }
                    const QString text = ds.textAt(r, f);
                    const QString wantText = Dataset::valueText(want, ds.field(f).type);
                    QVERIFY2(text == wantText && text.isNull() == wantText.isNull(), where.constData());
                }
            }
        }
        QCOMPARE(seen.size(), expected.size());
        if (path == QLatin1String("read")) {
            QCOMPARE(ds.textAt(1, namn), QString());
            QVERIFY(!ds.valueAt(1, namn).isNull()); // the empty text is not NULL
            QVERIFY(ds.valueAt(2, namn).isNull());
            QCOMPARE(ds.textAt(3, namn), QStringLiteral("Ærø ü €"));
            QCOMPARE(ds.textAt(4, ds.fieldIndex(QStringLiteral("NOTE"))), large);
        }
    }

    // The texts a grid reads come from the rows' own buffer: each is the
    // text of the row's value (whole UTF-8 as QString::fromUtf8 reads it),
    // ends in a '\0', and stays as it was when the list is read again,
    // closed and opened anew over the same memory, or when another text
    // read from it is changed.
    void shownTextsOutliveTheirList_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole"); // whole UTF-8
        QTest::addColumn<bool>("bound"); // the statement has a bound value (a prepared one on MariaDB)
        for (DbHarness::Engine e : DbHarness::engines()) {
            const bool sqlite = e == DbHarness::Engine::Sqlite;
            for (bool bound : { true, false }) {
                if (sqlite && !bound)
                    continue; // the same reading either way
                const QString n = DbHarness::engineName(e) + (bound ? QStringLiteral(" bound ") : QStringLiteral(" "));
                auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(n + QLatin1String(name))) << e; };
                row("plain") << QByteArray("Karlsson") << true << bound;
                row("swedish") << QByteArray("\xc3\x85" "sa \xc3\x96" "berg \xe2\x82\xac") << true << bound;
                row("outside the basic plane") << QByteArray("a\xf0\x9f\x98\x80" "b") << true << bound;
                row("byte order mark") << QByteArray("\xef\xbb\xbf" "Id") << true << bound;
                row("nul inside") << QByteArray("a\0b", 3) << true << bound;
                row("longer than a buffer") << QByteArray("\xc3\xa5\xc3\xa4\xc3\xb6 abc ").repeated(3000) << true << bound;
                if (sqlite) // MariaDB keeps no broken text in a text column
                    row("broken sequences") << QByteArray("x\xc3" "y\xff\x80" "z\xe2\x82") << false << bound;
            }
        }
    }
    void shownTextsOutliveTheirList()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QFETCH(bool, bound);
        ZZ_OPEN_TEST_DB(t);
        const QString want = QString::fromUtf8(bytes);
        QVERIFY(ExecSql(SqlStatement(QStringLiteral("create table [Texter] ([ID] integer primary key, [T] text, [U] text)")), t.db())
                >= 0);
        QList<QVariantList> rows;
        for (int i = 0; i < 50; ++i)
            rows << QVariantList { i, QStringLiteral("rad %1").arg(i) };
        QVERIFY(insertRows(t.db(), QStringLiteral("insert into [Texter] ([ID], [U]) values (?, ?)"), rows));
        // On SQLite the bytes as they stand, not as Qt would bind a text.
        const bool sqlite = engine == DbHarness::Engine::Sqlite;
        QCOMPARE(ExecSql(SqlStatement(sqlite ? QStringLiteral("update [Texter] set [T] = cast(? as text) where [ID] % 2 = 0")
                                             : QStringLiteral("update [Texter] set [T] = ? where [ID] % 2 = 0"),
                                      { sqlite ? QVariant(bytes) : QVariant(want) }),
                         t.db()),
                 25);

        const SqlStatement sql = bound
            ? SqlStatement(QStringLiteral("select [ID], [T], [U] from [Texter] where [ID] >= ? order by [ID]"), { 0 })
            : SqlStatement(QStringLiteral("select [ID], [T], [U] from [Texter] order by [ID]"));
        Dataset ds;
        ds.setFetchChunk(20);
        QVERIFY2(ds.open(t.db(), sql), qPrintable(ds.lastError()));
        // Each text as the row's value gives it; whole UTF-8 as QString::fromUtf8 reads it.
        for (int r = 0; r < ds.rowCount(); r += 2)
            QCOMPARE(ds.textAt(r, 1), ds.valueAt(r, 1).toString());
        if (whole)
            QCOMPARE(ds.textAt(2, 1), want);
        // The driver reads the first row itself, and the engine gives its
        // bytes again from the text it made of them.
        const QString first = ds.textAt(0, 1);
        const QString other = ds.textAt(1, 2);
        const QString wantFirst = ds.valueAt(0, 1).toString();
        QCOMPARE(first.size(), wantFirst.size());
        QCOMPARE(other, QStringLiteral("rad 1"));
        QCOMPARE(ds.textAt(1, 1), QString()); // NULL
        QVERIFY(ds.textAt(1, 1).isNull());
        QCOMPARE(first.utf16()[first.size()], ushort(0));
        QCOMPARE(other.utf16()[other.size()], ushort(0));
        // Read again (a repaint): the same text, from the same place.
        QCOMPARE(ds.textAt(0, 1), wantFirst);
        QCOMPARE(ds.textAt(0, 1).constData(), first.constData());
        // A text changed by its reader changes no other.
        const QString wantLater = ds.valueAt(2, 1).toString();
        QString changed = ds.textAt(2, 1);
        changed.append(QStringLiteral(" och mer"));
        changed[0] = u'#';
        QCOMPARE(ds.textAt(2, 1), wantLater);
        QCOMPARE(ds.textAt(3, 2), QStringLiteral("rad 3"));
        QCOMPARE(first, wantFirst);
        // More rows read into the same block, then the list opened anew
        // (its first block reused) and closed: the texts read stay.
        QVERIFY(ds.fetchAll());
        QCOMPARE(ds.textAt(48, 1), wantLater);
        QCOMPARE(ds.textAt(49, 2), QStringLiteral("rad 49"));
        QVERIFY2(ds.open(t.db(), SqlStatement(QStringLiteral("select [U], [ID] from [Texter] where [ID] >= ? order by [ID] desc"),
                                              { 0 })),
                 qPrintable(ds.lastError()));
        QCOMPARE(ds.textAt(0, 0), QStringLiteral("rad 49"));
        ds.close();
        QCOMPARE(first, wantFirst);
        QCOMPARE(other, QStringLiteral("rad 1"));
        QCOMPARE(changed.left(1), QStringLiteral("#"));
        QVERIFY(changed.endsWith(QStringLiteral(" och mer")));
    }

    // The columns of a table are not read again for every opening: a column
    // added since, through the layer or by another connection (another
    // workstation), is a writable field of the next opening and a known
    // column of the next condition, a column widened has its new size and
    // one dropped is gone.
    void columnsAddedSinceAreSeen_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<bool>("otherConnection");
        for (DbHarness::Engine e : DbHarness::engines()) {
            QTest::newRow(qPrintable(DbHarness::engineName(e) + QStringLiteral(" layer"))) << e << false;
            QTest::newRow(qPrintable(DbHarness::engineName(e) + QStringLiteral(" other connection"))) << e << true;
        }
    }
    void columnsAddedSinceAreSeen()
    {
        QFETCH(bool, otherConnection);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        const SqlStatement select(QStringLiteral("select * from [Person]"));
        Dataset ds;
        QVERIFY(ds.open(t.db(), select));
        // The columns as kept: on MariaDB the opening sends its own statement alone.
        const auto selects = [&] {
            QSqlQuery q(t.db());
            return q.exec(QStringLiteral("show session status like 'Com_select'")) && q.next() ? q.value(1).toInt() : -1;
        };
        const int before = t.engine() == Engine::MariaDb ? selects() : 0;
        QVERIFY(ds.open(t.db(), select));
        if (t.engine() == Engine::MariaDb)
            QCOMPARE(selects() - before, 1);
        QCOMPARE(ds.fieldIndex(QStringLiteral("EXTRA")), -1);
        QString why;
        QVERIFY(SqlScope(t.db(), QStringLiteral("Person")).column(QStringLiteral("EXTRA"), &why).isEmpty());
        QVERIFY(!SqlScope(t.db(), QStringLiteral("Person")).column(QStringLiteral("NOTE"), &why).isEmpty());

        const QString other = QStringLiteral("columns-elsewhere");
        auto change = [&](const QString& sql) {
            if (!otherConnection)
                return ExecSql(SqlStatement(sql), t.db()) >= 0;
            bool ok = false;
            {
                QSqlDatabase db = QSqlDatabase::cloneDatabase(t.db(), other);
                ok = db.open() && QSqlQuery(db).exec(sql);
                db.close();
            }
            QSqlDatabase::removeDatabase(other);
            return ok;
        };
        QVERIFY(change(QStringLiteral("alter table Person add EXTRA varchar(20)")));
        QVERIFY(ds.open(t.db(), select));
        int extra = ds.fieldIndex(QStringLiteral("EXTRA"));
        QVERIFY(extra >= 0);
        QVERIFY(!ds.isFieldReadOnly(extra));
        QCOMPARE(ds.field(extra).size, 20);
        QVERIFY(!SqlScope(t.db(), QStringLiteral("Person")).column(QStringLiteral("EXTRA"), &why).isEmpty());
        QVERIFY(ds.first() && ds.edit() && ds.setText(extra, QStringLiteral("tillagd")) && ds.post());
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select EXTRA from Person where EXTRA is not null")),
                 QStringList { QStringLiteral("tillagd") });

        if (t.engine() == Engine::MariaDb) { // SQLite holds no sizes
            QVERIFY(change(QStringLiteral("alter table Person modify EXTRA varchar(60)")));
            QVERIFY(ds.open(t.db(), select));
            extra = ds.fieldIndex(QStringLiteral("EXTRA"));
            QCOMPARE(ds.field(extra).size, 60);
        }

        QVERIFY(change(QStringLiteral("alter table Person drop column NOTE")));
        QVERIFY(SqlScope(t.db(), QStringLiteral("Person")).column(QStringLiteral("NOTE"), &why).isEmpty());
        QVERIFY(ds.open(t.db(), select));
        QCOMPARE(ds.fieldIndex(QStringLiteral("NOTE")), -1);
        QVERIFY(!ds.isFieldReadOnly(ds.fieldIndex(QStringLiteral("NAMN"))));
    }

    // Sorting rows not all read is the engine's sort: the same order as the
    // client sort of all rows, the current row kept even when it was not
    // among the first rows of the new order, and the read order back for none.
    void sortWhileReading_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("sort");
        for (DbHarness::Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            QTest::newRow(qPrintable(n + "/name")) << e << QStringLiteral("NAMN");
            QTest::newRow(qPrintable(n + "/name desc")) << e << QStringLiteral("NAMN DESC");
            QTest::newRow(qPrintable(n + "/count, name desc")) << e << QStringLiteral("ANTAL, NAMN DESC");
        }
    }
    void sortWhileReading()
    {
        QFETCH(QString, sort);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeManyPersons(t.db(), 40));
        const SqlStatement select(QStringLiteral("select * from [Person]"));
        Dataset whole;
        QVERIFY(whole.open(t.db(), select));
        QVERIFY(whole.setSort(sort));

        Dataset ds;
        ds.setFetchChunk(5);
        QVERIFY(ds.open(t.db(), select));
        QVERIFY(ds.moveTo(3));
        const int id = ds.value(QStringLiteral("ID")).toInt();
        QSignalSpy resets(&ds, &Dataset::reset);
        QVERIFY2(ds.setSort(sort), qPrintable(ds.lastError()));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(ds.sort(), sort);
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), id);
        QVERIFY(ds.fetchAll());
        QCOMPARE(column(ds, QStringLiteral("ID")), column(whole, QStringLiteral("ID")));
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), id);

        Dataset back;
        back.setFetchChunk(5);
        QVERIFY(back.open(t.db(), select));
        QVERIFY(back.setSort(sort));
        QVERIFY(back.setSort(QString()));
        QVERIFY(back.fetchAll());
        QCOMPARE(column(back, QStringLiteral("ID")).first(), QStringLiteral("1"));
        QCOMPARE(column(back, QStringLiteral("ID")).last(), QStringLiteral("40"));
    }

    // A locate reads on to a row not read yet, but reads nothing for a value
    // no row of the statement holds; a refresh keeps the current row past the first chunk.
    void locateAndRefreshWhileReading_data() { DbHarness::addEngineRows(); }
    void locateAndRefreshWhileReading()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeManyPersons(t.db(), 40));
        Dataset ds;
        ds.setFetchChunk(5);
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person]"))));
        QVERIFY(!ds.locate(QStringLiteral("ID"), { 99 }));
        QCOMPARE(ds.rowCount(), 5);
        QVERIFY(ds.locate(QStringLiteral("ID"), { 33 }));
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), 33);
        QVERIFY(ds.locate(QStringLiteral("NAMN"), { "åke 008" }, Dataset::CaseInsensitive));
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), 9);

        QVERIFY(ds.locate(QStringLiteral("ID"), { 33 }));
        QCOMPARE(ExecSql({ QStringLiteral("delete from [Person] where [ID] < ?"), { 3 } }, t.db()), 2);
        QVERIFY(ds.refresh());
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), 33);
        QVERIFY(ds.fetchAll());
        QCOMPARE(ds.rowCount(), 38);
    }

    // An idle SQLite cursor lets go of its read lock, so another connection
    // can write; reading on afterwards skips no row and repeats none, also
    // when rows read before were dropped from the list and the table.
    void idleCursorLetsOthersWrite()
    {
        DbHarness::TestDatabase t(DbHarness::Engine::Sqlite);
        QVERIFY2(t.isOpen(), qPrintable(t.error()));
        QVERIFY(makeManyPersons(t.db(), 40));
        Dataset ds;
        ds.setFetchChunk(5);
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person]"))));
        QVERIFY(ds.moveTo(2));
        // Taken out of the table by a statement of the desk, and out of the list.
        QCOMPARE(ExecSql({ QStringLiteral("delete from [Person] where [ID] = ?"), { 3 } }, t.db()), 1);
        QVERIFY(ds.forgetCurrentRow());

        const QString other = QStringLiteral("other-writer");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            db.setDatabaseName(t.db().databaseName());
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(db.open());
            QSqlQuery write(db);
            const QString insert = QStringLiteral("insert into Person (NAMN, ANTAL) values ('Ny', 1)");
            const QString exclusive = QStringLiteral("BEGIN EXCLUSIVE");
            QVERIFY(!write.exec(exclusive)); // the cursor's read lock
            bool locked = true;
            for (int i = 0; i < 50 && locked; ++i) {
                QTest::qWait(100);
                locked = !write.exec(exclusive);
            }
            QVERIFY(!locked);
            QVERIFY(write.exec(insert));
            QVERIFY(write.exec(QStringLiteral("COMMIT")));
        }
        QSqlDatabase::removeDatabase(other);
        QVERIFY(ds.canFetchMore());
        QVERIFY(ds.fetchAll());
        QStringList ids = column(ds, QStringLiteral("ID"));
        QCOMPARE(ids.size(), 40); // 39 left of the 40, and the new one
        QCOMPARE(ids.removeDuplicates(), 0);
        QVERIFY(!ids.contains(QStringLiteral("3")));
        QCOMPARE(ids.last(), QStringLiteral("41"));
    }

    // A statement opened again (a list opened anew) binds each value of its
    // new opening as the driver binds it, not the values of the opening
    // before: of every kind the layer binds, the kind and the value the
    // engine sees, each opened after another value, then twice with its own.
    void reopenedStatementBindsItsValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown"); // the engine's quote() of the value
        QTest::newRow("null text") << QVariant(QString()) << "null" << "NULL";
        QTest::newRow("empty text") << QVariant(QString(QLatin1String(""))) << "text" << "''";
        QTest::newRow("text") << QVariant(QStringLiteral("Åsa's €")) << "text" << "'Åsa''s €'";
        QTest::newRow("int") << QVariant(-7) << "integer" << "-7";
        QTest::newRow("long") << QVariant(qlonglong(1) << 40) << "integer" << "1099511627776";
        QTest::newRow("unsigned") << QVariant(uint(4000000000u)) << "integer" << "4000000000";
        QTest::newRow("unsigned long") << QVariant(qulonglong(5)) << "text" << "'5'";
        QTest::newRow("real") << QVariant(2.5) << "real" << "2.5";
        QTest::newRow("bytes") << QVariant(QByteArray("x\0y", 3)) << "blob" << "X'780079'";
        QTest::newRow("null bytes") << QVariant(QByteArray()) << "null" << "NULL";
        QTest::newRow("truth") << QVariant(true) << "integer" << "1";
        QTest::newRow("date") << QVariant(QDate(2024, 5, 3)) << "text" << "'2024-05-03'";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2024, 5, 3), QTime(9, 30, 15))) << "text"
                                       << "'2024-05-03 09:30:15'";
        QTest::newRow("no value") << QVariant() << "null" << "NULL";
    }
    void reopenedStatementBindsItsValues()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        DbHarness::TestDatabase t(DbHarness::Engine::Sqlite);
        QVERIFY2(t.isOpen(), qPrintable(t.error()));
        QVERIFY(CreateTableFromFields(QStringLiteral("Kinds"), QStringLiteral("NAMN=40\tKIND=20\tSHOWN=40\t"), t.db()));
        const QString insert = QStringLiteral("insert into [Kinds] ([NAMN], [KIND], [SHOWN]) values (?, ?, ?)");
        QVERIFY(insertRows(t.db(), insert, { { "this", kind, shown }, { "other", "text", "'annan'" } }));
        const QString select = QStringLiteral("select * from [Kinds] where [KIND] = typeof(?) and [SHOWN] = quote(?)");
        Dataset ds;
        for (const QVariant& v : { QVariant(QStringLiteral("annan")), value, value }) {
            QVERIFY2(ds.open(t.db(), SqlStatement(select, { v, v })), qPrintable(ds.lastError()));
            QCOMPARE(column(ds, QStringLiteral("NAMN")),
                     QStringList { v == QVariant(QStringLiteral("annan")) ? QStringLiteral("other") : QStringLiteral("this") });
        }
    }

    // A select is run once, whatever it finds: one that finds no row is not
    // run a second time by the reading (a step past its end starts it
    // over), neither at its first opening nor opened again from the kept
    // statement; one read in chunks to its end, then asked for more, looks
    // at each row once. Counted by a function the engine calls once per
    // row it looks at.
    void selectRunsOnce_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("rows");
        QTest::newRow("no row") << "zz_seen([ANTAL]) > 100" << 0;
        QTest::newRow("one row") << "zz_seen([ANTAL]) = 10" << 1;
        QTest::newRow("every row") << "zz_seen([ANTAL]) > 0" << 4;
    }
    void selectRunsOnce()
    {
        QFETCH(QString, condition);
        QFETCH(int, rows);
        DbHarness::TestDatabase t(DbHarness::Engine::Sqlite);
        QVERIFY2(t.isOpen(), qPrintable(t.error()));
        QVERIFY(makePersons(t.db()));
        auto* handle = static_cast<sqlite3*>(SharedSqliteHandle(t.db()));
        QVERIFY(handle);
        static int seen = 0;
        const auto count = [](sqlite3_context* context, int, sqlite3_value** values) {
            ++seen;
            sqlite3_result_value(context, values[0]);
        };
        QCOMPARE(sqlite3_create_function_v2(handle, "zz_seen", 1, SQLITE_UTF8, nullptr, count, nullptr, nullptr, nullptr),
                 SQLITE_OK);
        const SqlStatement select(QStringLiteral("select * from [Person] where ") + condition);
        for (const char* opening : { "first", "again", "once more" }) {
            Dataset ds;
            ds.setFetchChunk(2);
            seen = 0;
            QVERIFY2(ds.open(t.db(), select), qPrintable(ds.lastError()));
            while (ds.canFetchMore())
                ds.fetchMore();
            QCOMPARE(ds.fetchMore(), 0);
            QVERIFY2(seen == 4, qPrintable(QStringLiteral("%1 opening: %2 rows looked at").arg(QLatin1String(opening)).arg(seen)));
            QCOMPARE(ds.rowCount(), rows);
        }
    }

    // A statement opened again while the file changes under it: opened by
    // two datasets at once, each reads its rows and no lock stays behind
    // once both ended; after the connection was closed and opened again, and
    // with its table dropped (a clear failure) and made anew, it reads the
    // rows there are.
    void reopenedStatementFollowsTheFile_data() { DbHarness::addEngineRows(); }
    void reopenedStatementFollowsTheFile()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeManyPersons(t.db(), 12));
        const SqlStatement select(QStringLiteral("select * from [Person] where [ANTAL] < ?"), { 3 });
        const QStringList all = rowsOf(t.db(), QStringLiteral("select ID from Person where ANTAL < 3"));
        QCOMPARE(all.size(), 6);
        Dataset one, two;
        one.setFetchChunk(2);
        two.setFetchChunk(2);
        for (int round = 0; round < 2; ++round) {
            QVERIFY2(one.open(t.db(), select), qPrintable(one.lastError()));
            QVERIFY2(two.open(t.db(), select), qPrintable(two.lastError()));
            QVERIFY(one.canFetchMore() && two.canFetchMore());
            QVERIFY(one.fetchAll() && two.fetchAll());
            QCOMPARE(column(one, QStringLiteral("ID")), all);
            QCOMPARE(column(two, QStringLiteral("ID")), all);
        }
        one.close();
        QVERIFY(one.open(t.db(), select)); // the statement the other left
        one.close();
        two.close();
        const QString insert = QStringLiteral("insert into Person (NAMN, ANTAL) values ('Ny', 0)");
        if (t.engine() == Engine::Sqlite) {
            QString why;
            QVERIFY2(DbHarness::writeFromAnotherConnection(t.db(), { insert }, &why), qPrintable(why));
        } else {
            QCOMPARE(ExecSql(SqlStatement(insert), t.db()), 1);
        }
        QVERIFY(one.open(t.db(), select) && one.fetchAll());
        QCOMPARE(one.rowCount(), 7); // the row written since
        one.close();

        QVERIFY(ExecSql(SqlStatement(QStringLiteral("drop table [Person]")), t.db()) >= 0);
        QVERIFY(!one.open(t.db(), select));
        QVERIFY(one.lastError().contains(QLatin1String("Person"), Qt::CaseInsensitive));
        QVERIFY2(makeManyPersons(t.db(), 4), qPrintable(LastSqlError()));
        QVERIFY2(one.open(t.db(), select) && one.fetchAll(), qPrintable(one.lastError()));
        QCOMPARE(one.rowCount(), 3);
        one.close();

        QSqlDatabase db = t.db();
        db.close();
        QVERIFY(db.open());
        QVERIFY2(one.open(db, SqlStatement(select.text, { 10 })) && one.fetchAll(), qPrintable(one.lastError()));
        QCOMPARE(one.rowCount(), 4);
    }

    // On MariaDB a statement with values opened again runs on the statement
    // the server prepared for its text the first time, with the new values:
    // the rows of those, no prepare. A change of the table by another
    // connection since (a column added, one dropped) gives the table's
    // columns as they are, the new one writable.
    void reopenedStatementOnTheServer_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::newRow("mariadb") << Engine::MariaDb;
    }
    void reopenedStatementOnTheServer()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeManyPersons(t.db(), 12));
        const auto prepared = [&] {
            QSqlQuery q(t.db());
            return q.exec(QStringLiteral("show session status like 'Com_stmt_prepare'")) && q.next() ? q.value(1).toInt() : -1;
        };
        const QString text = QStringLiteral("select * from [Person] where [ANTAL] < ? order by [ID]");
        const auto expected = [&](int below) {
            return rowsOf(t.db(), QStringLiteral("select ID from Person where ANTAL < %1 order by ID").arg(below));
        };
        Dataset ds;
        QVERIFY2(ds.open(t.db(), SqlStatement(text, { 3 })), qPrintable(ds.lastError()));
        QCOMPARE(column(ds, QStringLiteral("ID")), expected(3));
        for (int below : { 5, 0, 1, 3 }) {
            const int before = prepared();
            QVERIFY2(ds.open(t.db(), SqlStatement(text, { below })), qPrintable(ds.lastError()));
            QCOMPARE(prepared() - before, 0);
            QCOMPARE(column(ds, QStringLiteral("ID")), expected(below));
        }
        QVERIFY(!ds.isReadOnly());

        const QString other = QStringLiteral("changes-elsewhere");
        auto change = [&](const QString& sql) {
            bool ok = false;
            {
                QSqlDatabase db = QSqlDatabase::cloneDatabase(t.db(), other);
                ok = db.open() && QSqlQuery(db).exec(sql);
                db.close();
            }
            QSqlDatabase::removeDatabase(other);
            return ok;
        };
        QVERIFY(change(QStringLiteral("alter table Person add EXTRA varchar(20)")));
        QVERIFY2(ds.open(t.db(), SqlStatement(text, { 3 })), qPrintable(ds.lastError()));
        const int extra = ds.fieldIndex(QStringLiteral("EXTRA"));
        QVERIFY(extra >= 0);
        QCOMPARE(ds.field(extra).size, 20);
        QCOMPARE(column(ds, QStringLiteral("ID")), expected(3));
        QVERIFY(ds.first() && ds.edit() && ds.setText(extra, QStringLiteral("tillagd")) && ds.post());
        QCOMPARE(rowsOf(t.db(), QStringLiteral("select EXTRA from Person where EXTRA is not null")),
                 QStringList { QStringLiteral("tillagd") });
        QVERIFY(change(QStringLiteral("alter table Person drop column NAMN")));
        QVERIFY2(ds.open(t.db(), SqlStatement(text, { 3 })), qPrintable(ds.lastError()));
        QCOMPARE(ds.fieldIndex(QStringLiteral("NAMN")), -1);
        QCOMPARE(ds.textAt(0, ds.fieldIndex(QStringLiteral("EXTRA"))), QStringLiteral("tillagd"));
        QCOMPARE(column(ds, QStringLiteral("ID")), expected(3));
    }

    // A statement kept on the server runs again in one exchange (no reset of
    // it first, nothing prepared anew), for values of each kind, and every
    // value of its rows is what the driver gives for the same statement run
    // afresh: texts, whole numbers, times with and without fractions, dates,
    // NULLs, no rows at all; memos longer than any the first reading gave.
    void reopenedInOneExchange_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantList>("values");
        const Engine e = Engine::MariaDb;
        const QString plain = QStringLiteral("[ID], [NAMN], [ANTAL], [KOM], [DAG], [EXAKT]");
        QTest::newRow("text") << e << plain << "[NAMN] >= ?" << QVariantList { "B", "A", "Ö", "", "Å" };
        QTest::newRow("whole number") << e << plain << "[ANTAL] < ?" << QVariantList { 3, 0, 100, -1 };
        QTest::newRow("time as text") << e << plain << "[KOM] >= ?"
                                      << QVariantList { "2024-05-03 00:00:00", "1000-01-01 00:00:00", "2030-01-01 00:00:00" };
        QTest::newRow("null") << e << plain << "coalesce([NAMN], '-') <> coalesce(?, '+')"
                              << QVariantList { QVariant(QMetaType::fromType<QString>()), "Åsa Öberg", QVariant(QMetaType::fromType<QString>()) };
        // The first reading has one short memo; the next ones longer, NULL and empty ones.
        QTest::newRow("memo longer than at first") << e << "*" << "[ANTAL] < ?" << QVariantList { -1, 3, 100, 0, -1 };
        QTest::newRow("memo alone, first none") << e << "[ANT]" << "[ANTAL] > ?" << QVariantList { 50, 1, -5, 6 };
    }
    void reopenedInOneExchange()
    {
        QFETCH(QString, columns);
        QFETCH(QString, condition);
        QFETCH(QVariantList, values);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(CreateTableFromFields(QStringLiteral("Besok"),
                                      QStringLiteral("ID=auto\tNAMN=40\tANTAL=int\tKOM=datetime\tDAG=date NULL\t"
                                                     "EXAKT=datetime(3) NULL\tANT=memo\t"),
                                      t.db()));
        const QString longNote = QStringLiteral("Åtta öar\tär\r\n").repeated(700);
        QVERIFY(insertRows(t.db(), QStringLiteral("insert into [Besok] ([NAMN], [ANTAL], [KOM], [DAG], [EXAKT], [ANT]) values (?, ?, ?, ?, ?, ?)"),
                           { { "Åsa Öberg", 7, QDateTime(QDate(2024, 5, 3), QTime(9, 30, 15)), "2024-05-03", "2024-05-03 09:30:15.250", longNote },
                             { "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant() },
                             { QVariant(), -3, QDateTime(QDate(1000, 1, 1), QTime(0, 0)), "1000-01-01", "2024-12-31 23:59:59.999", "kort" },
                             { "Bo", 0, QDateTime(QDate(2024, 3, 31), QTime(2, 30)), "2024-02-29", "2024-03-31 02:30:00.000", "" },
                             { "Östen", 2, QDateTime(QDate(2024, 5, 3), QTime(0, 0)), QVariant(), QVariant(), longNote.left(301) } }));
        const QString text = QStringLiteral("select %1 from [Besok] where ").arg(columns) + condition + QStringLiteral(" order by [ID]");
        const auto commands = [&] {
            QHash<QString, int> out;
            QSqlQuery q(t.db());
            if (q.exec(QStringLiteral("show session status like 'Com_stmt_%'"))) {
                while (q.next())
                    out.insert(q.value(0).toString().toLower(), q.value(1).toInt());
            }
            return out;
        };
        Dataset ds;
        QVERIFY2(ds.open(t.db(), SqlStatement(text, { values.first() })), qPrintable(ds.lastError()));
        for (const QVariant& value : std::as_const(values)) {
            const SqlStatement sql(text, { value });
            QSqlQuery q;
            QVERIFY(OpenSql(sql, t.db(), q));
            QList<QVariantList> expected;
            while (q.next()) {
                QVariantList row;
                for (int i = 0; i < q.record().count(); ++i)
                    row << q.value(i);
                expected << row;
            }
            const QSqlRecord names = q.record();
            q = QSqlQuery();
            const QHash<QString, int> before = commands();
            QVERIFY2(ds.open(t.db(), sql), qPrintable(ds.lastError()));
            const QHash<QString, int> after = commands();
            QCOMPARE(after.value("com_stmt_execute") - before.value("com_stmt_execute"), 1);
            QCOMPARE(after.value("com_stmt_reset") - before.value("com_stmt_reset"), 0);
            QCOMPARE(after.value("com_stmt_prepare") - before.value("com_stmt_prepare"), 0);
            QCOMPARE(ds.rowCount(), int(expected.size()));
            QCOMPARE(ds.fieldCount(), names.count());
            for (int r = 0; r < ds.rowCount(); ++r) {
                for (int f = 0; f < ds.fieldCount(); ++f) {
                    const QVariant got = ds.valueAt(r, f);
                    const QVariant want = expected[r][names.indexOf(ds.field(f).name)];
                    const QByteArray where = QStringLiteral("%1 row %2 %3").arg(value.toString()).arg(r).arg(ds.field(f).name).toUtf8();
                    QVERIFY2(got.metaType() == want.metaType(), where + " " + got.metaType().name() + " " + want.metaType().name());
                    QVERIFY2(got.isNull() == want.isNull(), where.constData());
                    QVERIFY2(want.isNull() || got == want, where + " " + got.toString().toUtf8() + " != " + want.toString().toUtf8());
                    const QString shown = ds.textAt(r, f);
                    const QString wantText = Dataset::valueText(want, ds.field(f).type);
                    QVERIFY2(shown == wantText && shown.isNull() == wantText.isNull(), where + " " + shown.toUtf8());
                }
            }
            QVERIFY(!ds.isReadOnly());
        }
    }

    // Rows this dataset writes while others still wait in the engine: reading
    // on shows every row of the statement once, the written ones with their
    // new values: an appended row is not read again, and a row whose edit
    // moves it in (or out of) the statement's order makes the rest skip none.
    // "released" reads on after the cursor was let go (the idle timer, a
    // statement SQLite refuses under an open cursor); MariaDB always reads
    // on by pages.
    void writesWhileRowsWait_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("released");
        for (DbHarness::Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            for (bool released : { false, true }) {
                const QString r = released ? QStringLiteral("/released") : QString();
                QTest::newRow(qPrintable(n + "/append" + r)) << e << "" << "append" << released;
                QTest::newRow(qPrintable(n + "/append, by name" + r)) << e << "NAMN" << "append" << released;
                QTest::newRow(qPrintable(n + "/edit moves it later" + r)) << e << "NAMN" << "later" << released;
                QTest::newRow(qPrintable(n + "/edit moves it out" + r)) << e << "ANTAL" << "out" << released;
                QTest::newRow(qPrintable(n + "/delete" + r)) << e << "NAMN" << "delete" << released;
            }
        }
    }
    void writesWhileRowsWait()
    {
        QFETCH(QString, select);
        QFETCH(QString, change);
        QFETCH(bool, released);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeManyPersons(t.db(), 40));
        // "ANTAL" lists the rows with ANTAL < 6 (35 of the 40) in ID order.
        SqlStatement statement(QStringLiteral("select * from [Person]"));
        if (select == QLatin1String("ANTAL"))
            statement = SqlStatement(QStringLiteral("select * from [Person] where [ANTAL] < ?"), { 6 });
        else if (select == QLatin1String("NAMN"))
            statement = SqlStatement(QStringLiteral("select * from [Person] order by [NAMN], [ID]"));
        Dataset ds;
        ds.setFetchChunk(5);
        QVERIFY(ds.open(t.db(), statement));
        QVERIFY(ds.fetchMore() > 0);
        QVERIFY(ds.canFetchMore());
        QStringList expected = rowsOf(t.db(), statement.text.contains(QLatin1Char('?'))
                                                  ? QStringLiteral("select ID from Person where ANTAL < 6")
                                                  : QStringLiteral("select ID from Person"));
        QVERIFY(ds.moveTo(2));
        const QString id = ds.text(QStringLiteral("ID"));
        if (change == QLatin1String("append")) {
            QVERIFY(ds.append());
            QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Bertil")));
            QVERIFY(ds.setText(QStringLiteral("ANTAL"), QStringLiteral("1")));
            QVERIFY2(ds.post(), qPrintable(ds.lastError()));
            expected << ds.text(QStringLiteral("ID"));
        } else if (change == QLatin1String("delete")) {
            QVERIFY2(ds.deleteRow(), qPrintable(ds.lastError()));
            expected.removeOne(id);
        } else {
            QVERIFY(ds.edit());
            if (change == QLatin1String("later"))
                QVERIFY(ds.setText(QStringLiteral("NAMN"), QStringLiteral("Östen 999")));
            else
                QVERIFY(ds.setText(QStringLiteral("ANTAL"), QStringLiteral("6")));
            QVERIFY2(ds.post(), qPrintable(ds.lastError()));
        }
        if (released)
            Dataset::releaseCursors(t.db());
        QVERIFY(ds.fetchAll());
        QStringList ids = column(ds, QStringLiteral("ID"));
        const QStringList duplicates = [&] {
            QStringList seen, twice;
            for (const QString& i : ids)
                (seen.contains(i) ? twice : seen) << i;
            return twice;
        }();
        QVERIFY2(duplicates.isEmpty(), qPrintable(QStringLiteral("twice: ") + duplicates.join(QLatin1Char(','))));
        ids.sort();
        expected.sort();
        QCOMPARE(ids, expected);
        QVERIFY(ds.locate(QStringLiteral("ID"), { id }) == (change != QLatin1String("delete")));
    }

    // The grid over a dataset read in chunks asks for more as it scrolls;
    // the rows come as inserted rows, the current row and the earlier rows unchanged.
    void modelFetchesMore_data() { DbHarness::addEngineRows(); }
    void modelFetchesMore()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makeManyPersons(t.db(), 40));
        Dataset ds;
        ds.setFetchChunk(8);
        QVERIFY(ds.open(t.db(), SqlStatement(QStringLiteral("select * from [Person]"))));
        DatasetModel model;
        model.setDataset(&ds);
        QVERIFY(ds.moveTo(4));
        const QString fifth = model.data(model.index(4, 1)).toString();
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QCOMPARE(model.rowCount(), 8);
        QVERIFY(model.canFetchMore(QModelIndex()));
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 16);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.at(0).at(1).toInt(), 8);
        QCOMPARE(inserted.at(0).at(2).toInt(), 15);
        QVERIFY(ds.locate(QStringLiteral("ID"), { 30 })); // reads on by itself
        QCOMPARE(model.rowCount(), ds.rowCount());
        QCOMPARE(resets.count(), 0);
        QCOMPARE(model.data(model.index(4, 1)).toString(), fifth);
        while (model.canFetchMore(QModelIndex()))
            model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 40);
        QCOMPARE(ds.value(QStringLiteral("ID")).toInt(), 30);
    }

    void memoryRecordset_data() { DbHarness::addEngineRows(); }
    void memoryRecordset()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(makePersons(t.db()));
        Dataset source;
        QVERIFY(source.open(t.db(), SqlStatement(QStringLiteral("select * from [Person]"))));
        source.setDisplayLabel(1, QStringLiteral("Namn"));
        Dataset memory;
        QVERIFY(CreateMemoryRecordset(&source, memory, QStringLiteral("NotFields=NOTE\tFixedFields=VALD=Type=Integer|Size=3;KOD=Size=8;FRI\t")));
        QCOMPARE(memory.fieldNames(), (QStringList { "ID", "NAMN", "ANTAL", "VALD", "KOD", "FRI" }));
        QCOMPARE(memory.field(0).type, FieldType::Integer);
        QCOMPARE(memory.field(1).type, FieldType::WideString);
        QCOMPARE(memory.field(1).size, 40);
        QCOMPARE(memory.field(1).label(), QStringLiteral("Namn"));
        QCOMPARE(memory.field(1).displayWidth, 15);
        QCOMPARE(memory.field(3).type, FieldType::Integer);
        QCOMPARE(memory.field(4).size, 8);
        QCOMPARE(memory.field(5).size, 100);
        QVERIFY(memory.isInMemory());
        QCOMPARE(memory.rowCount(), 0);
        QCOMPARE(TableNameOfQuery(&memory), QString());

        QVERIFY(CreateMemoryRecordset(&source, memory, QStringLiteral("Fields=NOTE;namn\t")));
        QCOMPARE(memory.fieldNames(), (QStringList { "NAMN", "NOTE" }));
        QCOMPARE(memory.field(1).type, FieldType::Memo);
        QVERIFY(!CreateMemoryRecordset(nullptr, memory, QString()));

        QVERIFY(memory.append());
        QVERIFY(memory.setText(QStringLiteral("NAMN"), QStringLiteral("Åsa")));
        QVERIFY(memory.post());
        QVERIFY(memory.append());
        QVERIFY(memory.setText(QStringLiteral("NAMN"), QStringLiteral("Anna")));
        QVERIFY(memory.post());
        QVERIFY(memory.setSort(QStringLiteral("NAMN")));
        QCOMPARE(column(memory, QStringLiteral("NAMN")), (QStringList { "Anna", "Åsa" }));
        QVERIFY(memory.deleteRow());
        QCOMPARE(memory.rowCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "test_dataset.moc"
