/*
 * Lists the ODBC data source names of one scope by walking the driver manager's enumeration with a
 * short-lived environment handle, which is freed before the names are returned.
 */
#include "platform/odbcsources.h"

#include <sql.h>
#include <sqlext.h>

namespace Platform {

QStringList OdbcDataSourceNames(OdbcScope scope)
{
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    // The version must be set before SQLDataSources is called, or that call fails with a sequence
    // error.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    // The first fetch picks the scope; SQL_FETCH_NEXT then goes on within it.
    SQLUSMALLINT direction = scope == OdbcScope::User ? SQL_FETCH_FIRST_USER : SQL_FETCH_FIRST_SYSTEM;
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR description[512];
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    while (SQL_SUCCEEDED(SQLDataSources(env, direction, name, sizeof name, &nameLength, description,
                                        sizeof description, &descriptionLength))) {
        names << QString::fromLocal8Bit(reinterpret_cast<const char*>(name));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

} // namespace Platform
