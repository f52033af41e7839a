#pragma once
// The Swedish collation (foundation/swedishcollation.h) made available to
// SQLite connections.
#include "foundation/swedishcollation.h"

#include <QString>


// Gives an open SQLite connection upper(), lower() and like() (with ESCAPE)
// that know Å, Ä and Ö, and the collation SWEDISH. handle is the sqlite3*
// from QSqlDriver::handle(). False, with the reason, when the handle is not
// one of this process's SQLite library.
bool RegisterSwedishSqliteFunctions(void* sqliteHandle, QString* error);

// The source id of the SQLite library linked here; a connection whose
// "select sqlite_source_id()" differs runs on another copy of SQLite.
QString LinkedSqliteSourceId();
