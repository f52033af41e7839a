// A loadable extension of the sqlite3 command-line shell with the Swedish
// collation, functions and word tokenizer the data layer gives its own
// SQLite connections, so that the benchmarks can run the layer's statements
// in the shell unchanged (the schema's text columns are declared COLLATE
// SWEDISH and the search indexes use swedish_key() and "swedish_words",
// which the shell does not know by itself):
//   sqlite3 visits.sqlite ".load /path/libzzsqliteswedish sqlite3_extension_init"
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "data/swedishsqlitefunctions.h"

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char**,
                                                                              const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    return registerSwedishSqlite(db);
}
