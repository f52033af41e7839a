#pragma once
// The ODBC data source names the driver manager knows, where Windows keeps
// them in the registry under "Software\ODBC\ODBC.INI\ODBC Data Sources" of
// the current user and of the local machine: here unixODBC's user file
// (ODBCINI, else ~/.odbc.ini) and system file (odbc.ini in ODBCSYSINI, else
// /etc), asked through the driver manager itself.
#include <QStringList>

namespace Platform {

enum class OdbcScope { User, System };

// The names in the driver manager's order; none when it cannot be asked.
QStringList OdbcDataSourceNames(OdbcScope scope);

} // namespace Platform
