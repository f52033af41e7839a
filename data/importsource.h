#pragma once
// The source of an import: a data-source text and its options record opened
// as rows the importer reads (ImportTableData, ImportRecipientRows).
//
// The data-source text tells the kind (DataSourceKind): a file, an ODBC data
// source name, a SQL Server record, a complete connection string or the
// directory record "AD=address;address;...". The options are a TAB key=value
// record: "UserID", "Password", "FieldNamesIncluded", "Delimiter",
// "TextDelimiter" (further keys are ignored).
//
// - Database files *.sqlite, *.sqlite3, *.db3 and *.s3db are SQLite. ODBC data
//   sources, SQL Server and connection strings go through the data layer's
//   connection opening (a MySQL/MariaDB data source natively, others over
//   unixODBC, SQL Server through FreeTDS). A selection runs as the source's
//   own SQL, [bracketed] names adapted to its dialect.
// - Text files (*.txt, *.csv, *.prn, *.dat, *.skv, *.tab, *.asc) are read by
//   our own delimited reader (delimitedtext.h). The file is the one table,
//   named by its file name with extension; "select * from [name]" reads it
//   directly, any other selection runs over a private in-memory SQLite copy
//   of it. No "Schema.ini" is needed or written.
// - The directory: every address of "AD" is kept; opening tries them in
//   order and succeeds when one answers; a selection with "{AD-Address}" runs
//   once per address (see directoryquery.h), the rows of several addresses
//   gathered with the column "SourceTable" (the quoted address) and sorted by
//   sAMAccountName. An address that does not answer is reported in
//   warnings() and the others still deliver.
// - dBase files (*.dbf) and Paradox tables (*.db) are one table each, named
//   by the file, read by dbasetable.h and workbooks.h with their memo files.
// - Workbooks (*.xlsx, *.xls) are read whole (workbooks.h) into a private
//   in-memory SQLite database, a table per sheet named by the sheet (and a
//   view "sheet$" beside it), which the source then is.
// - Access files are refused with "Access-databaser finns inte i denna
//   version". A reader for another file kind plugs in through
//   SetImportFileReader.
//
// The rows land in a read-only Dataset held in memory, positioned on the
// first row; the source's connection stays open until close() or the
// destructor. Errors never hold a password. User-interface thread only.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

#include "data/delimitedtext.h"

class Dataset;

// A reader for one file kind: the file's columns and rows, or false with error.
using ImportFileReader = bool (*)(const QString& path, const QString& options, DelimitedTable& table,
                                  QString* error);
// Installs (or, with nullptr, removes) the reader of an extension (without
// the dot, any case). Text files have one built in.
void SetImportFileReader(const QString& extension, ImportFileReader reader);

// "Tabellnamn" as the recipient import shows a directory source.
inline const QString kDirectoryTableName = QStringLiteral("(Active Directory)");

class ImportSource {
public:
    enum class Kind { None, Database, FileTable, Directory };

    ImportSource();
    ~ImportSource();
    ImportSource(const ImportSource&) = delete;
    ImportSource& operator=(const ImportSource&) = delete;

    // Connects (a database), reads the file's header (a file table) or finds
    // an answering address (the directory). False with error otherwise.
    bool open(const QString& source, const QString& options, QString* error = nullptr);
    void close();
    bool isOpen() const { return kind_ != Kind::None; }
    Kind kind() const { return kind_; }
    bool isDirectory() const { return kind_ == Kind::Directory; }
    QString source() const { return source_; }

    // Database: its table names without system tables, sorted; a file
    // table: its file name with extension; the directory: kDirectoryTableName.
    QStringList tableNames() const;
    // The default selection of the source's kind with the table filled in:
    // "select * from [table]", or for the directory the selection over
    // "{AD-Address}" with the standard attributes (see recipient import).
    QString defaultSelection(const QString& table) const;

    // Runs a selection ("{Table}" replaced by table) into rows; false with
    // error when nothing could be read.
    bool load(const QString& selection, Dataset& rows, QString* error = nullptr, const QString& table = QString());
    // Texts about addresses that did not answer, of the last open or load.
    QStringList warnings() const { return warnings_; }

    // The open database connection (Kind::Database only).
    QSqlDatabase database() const;

    // The addresses of a directory source text, in order.
    static QStringList directoryAddresses(const QString& source);
    // "select {AD-Fields} from {AD-Address} WHERE objectClass='user' and
    // userPrincipalName > '_' " as the recipient import writes it.
    static QString defaultDirectorySelection();

private:
    bool openFile(const QString& path, QString* error);
    bool openWorkbook(const QString& path, QString* error);
    bool openDirectory(QString* error);
    bool loadFile(const QString& selection, Dataset& rows, QString* error);
    bool loadDirectory(const QString& selection, Dataset& rows, QString* error);

    Kind kind_ = Kind::None;
    QString source_;
    QString options_;
    QString connectionName_;
    QString filePath_;
    QString tableName_;
    ImportFileReader reader_ = nullptr;
    std::unique_ptr<DelimitedTable> read_; // what open() read, for the first load
    QStringList addresses_;
    QStringList warnings_;
};
