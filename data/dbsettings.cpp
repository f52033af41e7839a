/*
 * Reads and writes settings as rows of the Settings table, keyed by workstation, section and name.
 * SetSettingsConnection must name the connection first; reads and writes then look it up through
 * guardedSettingsConnection and find their row with selectRows. Reading falls back on the first
 * row the patterns match, while writing touches only the row with exactly the given keys. System
 * values are settings without workstation and section.
 */
#include "dbsettings.h"

#include "dbguards.h"
#include "dbmodule.h"
#include "dialect.h"


#include <QMutex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Protects settingsConnectionName. Only the name is kept, not a connection object, so each use
// looks the connection up again and notices when it has been removed.
QMutex connectionMutex;
QString settingsConnectionName;

QString settingsConnectionNameNow()
{
    QMutexLocker lock(&connectionMutex);
    return settingsConnectionName;
}

// The settings connection once the data module's guard passed, when the
// settings live in its database (the guard may reconnect it); invalid when
// there is none or the guard fails.
QSqlDatabase guardedSettingsConnection()
{
    const QString name = settingsConnectionNameNow();
    if (name.isEmpty() || !QSqlDatabase::contains(name))
        return QSqlDatabase();
    // EnsureDbAlive looks after the data module's own connection, so it is called only when the
    // settings live there. Another connection is returned as it is.
    if (name == TfrmDbLite::kConnectionName && !EnsureDbAlive())
        return QSqlDatabase();
    // The false keeps Qt from opening a closed connection, so callers have to test isOpen or
    // handle the failing statement.
    return QSqlDatabase::database(name, false);
}

// A key as a LIKE pattern of the database: its wildcards stay wildcards, as
// the stored settings were always looked up; MySQL's escape character is
// made an ordinary one, as it is on the other engines.
QString likePattern(const QString& key, const Dialect& dialect)
{
    if (!dialect.isMySql())
        return NonNullText(key);
    QString out = NonNullText(key);
    // A single backslash in the key becomes two, which MySQL reads as one literal backslash in a
    // pattern.
    return out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

struct SettingRow {
    bool found = false;
    QVariant id;
    QVariant value;
};

// An underscore is a wildcard for LIKE, so the key Log_Dir also matches a stored LogXDir. This
// plain comparison, ignoring case, tells the two apart.
bool sameKey(const QVariant& stored, const QString& key)
{
    return stored.toString().compare(key, Qt::CaseInsensitive) == 0;
}

// The rows the keys match. exact: the row whose keys are the given ones;
// first: the first row the patterns match.
bool selectRows(const QSqlDatabase& db, const QString& workstation, const QString& section, const QString& name,
                SettingRow* exact, SettingRow* first)
{
    const Dialect& dialect = Dialect::of(db);
    QSqlQuery q;
    const SqlStatement select(QStringLiteral("select * from [Settings] where [Workstation] like ? and [Section] like ? "
                                             "and [Name] like ?"),
                              { likePattern(workstation, dialect), likePattern(section, dialect), likePattern(name, dialect) });
    if (!DbExec(select, db, &q))
        return false;
    // Since the statement selects *, the columns are found by name and their order in the table
    // does not matter. Value is the one column that must exist; without the key columns no row can
    // count as exact.
    const QSqlRecord record = q.record();
    const int idField = record.indexOf(QStringLiteral("SettingID"));
    const int workstationField = record.indexOf(QStringLiteral("WorkStation"));
    const int sectionField = record.indexOf(QStringLiteral("Section"));
    const int nameField = record.indexOf(QStringLiteral("Name"));
    const int valueField = record.indexOf(QStringLiteral("Value"));
    if (valueField < 0)
        return false;
    while (q.next()) {
        SettingRow row { true, idField >= 0 ? q.value(idField) : QVariant(), q.value(valueField) };
        // Both results keep the first hit, so later rows with the same keys are ignored. A caller
        // that does not need one of them passes nullptr.
        if (first && !first->found)
            *first = row;
        if (exact && !exact->found && workstationField >= 0 && sectionField >= 0 && nameField >= 0
            && sameKey(q.value(workstationField), workstation) && sameKey(q.value(sectionField), section)
            && sameKey(q.value(nameField), name))
            *exact = row;
    }
    return true;
}

} // namespace

void SetSettingsConnection(const QSqlDatabase& connection)
{
    QMutexLocker lock(&connectionMutex);
    settingsConnectionName = connection.connectionName();
}

QString DbSettingText(const QVariant& value)
{
    // Qt would write a bool as "true" or "false"; the stored form has a capital letter.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return value.toString();
}

QVariant ReadDbSetting(const QString& workstation, const QString& section, const QString& name,
                       const QVariant& defaultValue)
{
    const QSqlDatabase db = guardedSettingsConnection();
    if (!db.isOpen())
        return defaultValue;
    SettingRow exact, first;
    if (!selectRows(db, workstation, section, name, &exact, &first))
        return defaultValue;
    // The exact row wins even if another matching row came first. A null or empty value in the
    // chosen row gives the default; there is no second try with the other row.
    const SettingRow& row = exact.found ? exact : first;
    if (!row.found || row.value.isNull() || row.value.toString().isEmpty())
        return defaultValue;
    return row.value.toString();
}

// Only looks at the state: the guard is not run, so asking never triggers a reconnect.
bool SettingsConnectionOpen()
{
    const QString name = settingsConnectionNameNow();
    return !name.isEmpty() && QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
}

bool WriteDbSetting(const QString& workstation, const QString& section, const QString& name, const QVariant& value,
                    QString* error)
{
    const QSqlDatabase db = guardedSettingsConnection();
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("Inställningen %1 kunde inte sparas: databasen är inte öppen.").arg(name);
        return false;
    }
    const QString text = DbSettingText(value);
    // Only the exact row is requested. With a key such as A% the first match could be a row of
    // another name, and updating it would overwrite a foreign setting.
    SettingRow exact;
    bool ok = selectRows(db, workstation, section, name, &exact, nullptr);
    if (ok && exact.found) {
        // An equal value is not written again. A stored null is never taken as equal, not even to
        // an empty text, so it is replaced.
        if (!exact.value.isNull() && exact.value.toString() == text)
            return true;
        ok = DbExec({ QStringLiteral("update [Settings] set [Value] = ? where [SettingID] = ?"), { NonNullText(text), exact.id } }, db);
    } else if (ok) {
        ok = DbExec({ QStringLiteral("insert into [Settings] ([WorkStation], [Section], [Name], [Value]) values (?, ?, ?, ?)"),
                      { NonNullText(workstation), NonNullText(section), NonNullText(name), NonNullText(text) } },
                    db);
    }
    if (!ok && error) {
        const QList<DbErrorEntry> errors = DbErrorCollection(db);
        if (!errors.isEmpty())
            *error = errors.first().number + QLatin1Char('\t') + errors.first().description;
    }
    return ok;
}

QVariant ReadSystemValueDef(const QString& name, const QVariant& defaultValue)
{
    return ReadDbSetting(QString(), QString(), name, defaultValue);
}

// The default is an empty text, so a missing value and an empty one look the same to the caller.
QVariant ReadSystemValue(const QString& name) { return ReadSystemValueDef(name, QString()); }

bool WriteSystemValue(const QString& name, const QVariant& value, QString* error)
{
    return WriteDbSetting(QString(), QString(), name, value, error);
}
