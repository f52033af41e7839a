#pragma once
// Settings stored in the visitor database, the values every workstation
// sharing it must see alike (automatic jobs, alerts, access control).
//
// One Settings row per workstation, section and name; the value is text: a
// yes/no value "True" or "False", a number in decimal, a text unchanged. The
// program's own values are system-wide: empty workstation and section.
//
// Keys are looked up with the database's LIKE, as stored settings always
// were, so a "_" in a name matches any one character when reading. A write,
// though, changes only the row whose keys are the ones given (ignoring case)
// and adds a row when there is none, so writing one setting never overwrites
// another whose name the pattern happens to match. Every key and value is a
// bound parameter.
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// Remembers the connection all later calls use (by its name).
void SetSettingsConnection(const QSqlDatabase& connection);

// Whether the connection is set and open (a guard may still find it lost).
bool SettingsConnectionOpen();

// The stored text, or the default unchanged when there is no row, its value
// is null or empty, or the read fails (nothing is shown).
QVariant ReadDbSetting(const QString& workstation, const QString& section, const QString& name,
                       const QVariant& defaultValue);
// True when the value is stored (also when it was stored already and nothing
// was written); false on an error or without an open settings connection.
// error then receives what the user should be told (left as it was when the
// engine gave no error entry): the first entry as its number, a TAB and its
// description, or "Inställningen … kunde inte sparas: databasen är inte
// öppen." Nothing is shown here; a value the user set must not vanish
// unsaid, so the caller shows it or hands it on.
bool WriteDbSetting(const QString& workstation, const QString& section, const QString& name, const QVariant& value,
                    QString* error = nullptr);

QVariant ReadSystemValueDef(const QString& name, const QVariant& defaultValue);
QVariant ReadSystemValue(const QString& name);
bool WriteSystemValue(const QString& name, const QVariant& value, QString* error = nullptr);

// A value as the table stores it.
QString DbSettingText(const QVariant& value);
