/*
 * Installs the shared Swedish SQL routines on a connection the caller opened, and reports which
 * SQLite library is linked.
 */
#include "swedishtext.h"

#include <sqlite3.h>

#include "swedishsqlitefunctions.h"

bool RegisterSwedishSqliteFunctions(void* sqliteHandle, QString* error)
{
    auto* db = static_cast<sqlite3*>(sqliteHandle);
    if (!db) {
        if (error)
            *error = QStringLiteral("No SQLite connection handle");
        return false;
    }
    // Registration stops at the first failure; what was registered before it stays on the
    // connection.
    if (registerSwedishSqlite(db) != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("Could not register the Swedish SQLite functions: %1")
                         .arg(QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

// Asks the library itself, so no connection is needed.
QString LinkedSqliteSourceId() { return QString::fromLatin1(sqlite3_sourceid()); }
