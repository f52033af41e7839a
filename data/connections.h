#pragma once
// Data-source descriptions, connection strings and opening connections.
//
// Settings name a database or an import source by one text, the data-source
// description; DataSourceKind classifies it and BuildConnectionString turns it
// into the connection string the settings and import definitions store
// ("Provider=...;Data Source=...;"). OpenConnectionString opens such a string
// with the engines of this platform:
// - a database file *.sqlite, *.sqlite3, *.db3 or *.s3db: SQLite (the embedded engine,
//   where the Jet providers name a file);
// - an ODBC data source whose driver is MySQL's or MariaDB's: the MariaDB client,
//   with the server, port and database the data source names;
// - any other ODBC data source, and a SQL Server description: Qt's ODBC driver
//   (FreeTDS for SQL Server);
// - Access (.mdb, .accdb), Paradox, dBASE, Excel and text files, and the
//   directory: refused with "... not supported on this platform".
// Every connection the data layer opens goes through OpenDatabase, which gives
// SQLite its Swedish functions and MariaDB the row counts the datasets check.
#include <QSqlDatabase>
#include <QString>

// --- descriptions and connection strings --------------------------------

// The text with the value of every password entry ("Password=", "PWD=",
// "Jet OLEDB:Database Password=" ...) replaced by "*****": connection texts
// are shown and logged only this way.
QString MaskConnectionPasswords(const QString& text);

// A data-source text as the settings file keeps it: the value of every
// password entry of a connection text in the encrypted setting form
// (EncryptSetting). False, with nothing stored, when a password cannot be
// encrypted (no key pair): it is never written in the clear.
bool ConnectionTextForSettings(const QString& text, QString* stored);
// The text back from the settings file: encrypted password entries
// decrypted, a password stored in the clear by an earlier version as it is.
QString ConnectionTextFromSettings(const QString& stored);

// 0 nothing, 1 file, 2 ODBC data source name, 3 SQL Server description,
// 4 complete connection string, 5 directory, 9 web page.
int DataSourceKind(const QString& description);
bool IsTextDataFile(const QString& fileName);
// A database file the embedded engine opens: *.sqlite, *.sqlite3, *.db3, *.s3db.
bool IsSqliteFileName(const QString& fileName);
// Empty for kinds 0 and 9. Writes "Schema.ini" beside a text file; a failure to
// write it (a folder that does not exist here) leaves the string built and
// says why in error.
QString BuildConnectionString(const QString& description, const QString& userName, const QString& password,
                              const QString& options, QString* error = nullptr);
// The value of one ";"-separated entry (ignoring case), unquoted.
QString ConnectionStringValue(const QString& connectionString, const QString& key);
// Sets an entry the way BuildConnectionString does; a value that holds ";" or
// a double quote, or begins or ends with a blank, is written in double quotes
// so that it cannot end its entry and start another.
QString SetConnectionStringValue(const QString& connectionString, const QString& key, const QString& value);

// The text without the entry of that key (ignoring case), when it has one.
QString RemoveConnectionStringValue(const QString& connectionString, const QString& key);

bool IsJetConnectionString(const QString& text);
bool IsOdbcConnectionString(const QString& text);
bool IsDirectoryConnectionString(const QString& text);

// The driver an ODBC data source name is registered with: the user's odbc.ini
// (ODBCINI, else ~/.odbc.ini), then the system's (ODBCSYSINI's folder, else
// /etc/odbc.ini): its "ODBC Data Sources" entry, else the Driver of its
// section. Empty when unknown.
QString OdbcDriverOfDsn(const QString& dataSourceName);
bool OdbcDriverIsMySql(const QString& driver);

// --- the dialect questions of a connection ------------------------------

bool IsJetConnection(const QSqlDatabase& db);
bool IsOdbcConnection(const QSqlDatabase& db);
bool IsMySqlConnection(const QSqlDatabase& db);
bool IsDirectoryConnection(const QSqlDatabase& db); // no SQL connection is one here
// An SQLite database that lives in the connection's memory: no other
// connection reaches it.
bool IsInMemorySqlite(const QSqlDatabase& db);

// --- opening ------------------------------------------------------------

// Adds a connection named connectionName (replacing one of that name) for the
// connection string and opens it with OpenDatabase. On failure the connection
// is removed again and error says why.
bool OpenConnectionString(const QString& connectionString, const QString& connectionName, QSqlDatabase& db,
                          QString* error);
// Opens a configured connection: the options the data layer relies on are set
// first, the connection is prepared after (PrepareConnection).
bool OpenDatabase(QSqlDatabase& db, QString* error);
// For an open connection: SQLite gets upper(), lower(), like() and the SWEDISH
// collation; a handle from another SQLite library than the one linked here is
// refused rather than touched.
bool PrepareConnection(QSqlDatabase& db, QString* error);

// A connection for the calling thread with the parameters of original (a
// connection may only be used by the thread that opened it). The connection
// is named after the original and the thread, opened on construction and
// removed on destruction.
class ThreadConnection {
public:
    explicit ThreadConnection(const QString& originalConnectionName);
    explicit ThreadConnection(const QSqlDatabase& original);
    ~ThreadConnection();
    ThreadConnection(const ThreadConnection&) = delete;
    ThreadConnection& operator=(const ThreadConnection&) = delete;

    bool isOpen() const { return db_.isOpen(); }
    QSqlDatabase database() const { return db_; }
    QString connectionName() const { return name_; }
    QString error() const { return error_; }

private:
    QString name_;
    QSqlDatabase db_;
    QString error_;
};
