#pragma once
// Taking over an installation of the Tervalon edition: its dBase tables
// (visits, earlier and archived visits, notes, recipients, addresses), its
// errand file "arenden.txt", and its layout, report, statistics and picture
// folders and field properties file.
//
// The installation folder holds "VilmaroVisitorTervalon.exe" and its settings
// file "VilmaroVisitorTervalon.ini", whose section "Sökväg" names the folders
// ("Databas", "Layout", "Statistik", "Rapporter", "Bild katalog",
// "MottagarBild katalog"); a missing value is the default folder below the
// installation, a relative one is taken from the installation folder.
//
// A table is replaced only inside the transaction that refills it: a source
// table that cannot be read, a destination that cannot be opened or a copy
// that cannot be committed leaves the table as it was. Rows that cannot be
// written are counted and named in the result.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct TervalonPaths {
    QString install; // with a trailing separator
    QString database;
    QString layout;
    QString statistics;
    QString reports;
    QString images;
    QString recipientImages;
};

struct TervalonCounts {
    int besokare = 0, besOld = 0, besArc = 0, mottag = 0, errands = 0;
    int layouts = 0, reports = 0, statistics = 0, images = 0, properties = 0;
    QString databaseError; // the tables could not be read at all
};

struct TervalonChoices {
    bool besokare = true, besOld = true, archive = true, mottag = true, errands = true;
    bool layouts = true, reports = true, statistics = true, images = true, properties = true;
};

struct TervalonTableResult {
    QString table;
    bool copied = false;
    int rows = 0;   // written
    int failed = 0; // could not be written
    QStringList failures;
    QString error;  // the table was left as it was, and why
};

struct TervalonRun {
    QList<TervalonTableResult> tables; // errands as the table "Arende"
    QStringList filesNotCopied;        // groups whose copy failed or was aborted
};

inline constexpr const char* kTervalonProgram = "VilmaroVisitorTervalon.exe";
inline constexpr const char* kTervalonSettings = "VilmaroVisitorTervalon.ini";

bool IsTervalonFolder(const QString& folder);
TervalonPaths ReadTervalonPaths(const QString& folder);
// The counts the dialog shows beside its choices. A table missing from the
// source counts 0.
TervalonCounts CountTervalon(const TervalonPaths& paths);

// Replaces the destination table with the source table of the database
// folder: every destination column takes the source column of its name
// ("ID" takes "Index"), empty values left empty.
TervalonTableResult CopyTervalonTable(const QString& databaseFolder, const QString& table, const QSqlDatabase& dest);
// Replaces Arende with the lines of "arenden.txt" (errand TAB layout).
TervalonTableResult CopyTervalonErrands(const QString& errandFile, const QSqlDatabase& dest);

// The import in its order: tables, errands, folders, properties file. The
// copies of folders ask before replacing a file. Errors of tables are shown
// as they happen (information boxes); the result holds them too.
TervalonRun RunTervalonImport(const TervalonPaths& paths, const TervalonChoices& choices, const QSqlDatabase& dest);
// The text of a table result for the user: the source or destination
// message, or the rows that could not be written.
QString TervalonTableMessage(const TervalonTableResult& result);
