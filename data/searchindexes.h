#pragma once
// The indexes that serve the visit list's searches, so that a search reads
// the rows it finds instead of every row of the table.
//
// - A prefix search on one field (ENAMN, FNAMN, FORETAG: the filter boxes'
//   usual fields) is a range over the field's folded search key
//   (SwedishText::searchKey). SQLite keeps the key as an index on the
//   expression swedish_key(column); MariaDB compares under its Swedish
//   collation already, so a plain index on the column serves LIKE 'x%' there.
// - The all-fields search (every word begins some field or some word of it)
//   is served on SQLite by an FTS5 table per visit table, "<table>_words",
//   over every column, tokenized by "swedish_words" (the
//   runs between blanks, folded). It holds no copy of the values (the visit
//   table is its content) and is kept by triggers on insert, update and
//   delete, so every write path keeps it, INSERT ... SELECT moves between the
//   visit tables included; a column added to a visit table rebuilds it at the
//   next opening.
// - On MariaDB the all-fields search reads "<table>_words", a plain table
//   of the word starts of every column but the technical ones: per visit,
//   column and position (the first character, and each after a blank, as
//   MariaDB's LIKE takes blanks) the value's text from there, its first
//   kMySqlWordLength characters, under the table's collation. "text LIKE
//   'word%'" there is the column's "LIKE 'word%' OR LIKE '% word%'" for a
//   word of up to that length; a longer word reads the index for its start
//   and checks the row's LIKE conditions. The words of a search of several
//   words meet there too (each word's visits looked up in the list of the
//   visits of the words before it), so the visit table reads only the rows
//   where they all met. Triggers keep it on every write (but a batch update
//   that keeps its rows' words itself, VisitUpdateKeepingWords); its comment
//   names its form and the columns they read, and a table whose columns or
//   form changed gets it afresh at the next opening.
// - The words tables of the earlier and archived visits also hold, on each
//   row, its visit's signatures: a bit per start of three characters in each
//   of two masks, by a hash of the collation's weights of those characters.
//   There the rarest word's range passes over the visits that lack another
//   word's bits, and the visits left look the other words up among their own
//   words, so that two common words that never meet cost the rarer word's
//   range instead of both ranges. The current visits' words rows also carry
//   the visit's values of the columns the tabs test, and their word index
//   holds those after the word, so that a search on a tab tests the tab in
//   the index instead of reading every visit row of the word.
// - The earlier and archived visits' words also give "<table>_starts": the
//   visits of each start's first three characters, one row per visit, kept
//   by the same triggers. A search reads the visits of its rarest word's
//   first three characters there, joined to the visit rows in the order of
//   that list and checked on them, so that its first page comes as soon as
//   the rows are found instead of after every visit of the word.
// The matching itself does not change: the rows a search finds are the rows
// the LIKE conditions find; the indexes only spare the scan.
//
// - The current visits' time columns that the tabs of one day test
//   (CHECKIN, CHECKUT, GILTFROM, GILTTOM) each have a plain index, so that
//   "Dagens" and the day's booked and checked-in visits read the day's rows.
// - On MariaDB the register gets a row key of its own (an invisible
//   auto-increment column), a table of the word starts of the picker's
//   fields by it, and a table of how many recipients have a word beginning
//   with each short text (the typed words that begin most recipients'
//   words are counted without reading them), kept by triggers, and the same
//   index of its sort column as on SQLite. Each row of the word starts also
//   carries its recipient's values of those fields, so that the other words
//   of a search of several are tested on the rows of the rarest one in the
//   word index, and its value of the sort column, so that the matches are
//   sorted and counted there.
// - On SQLite the recipient picker's fields (RecipientPickerColumns) have an
//   FTS5 table "Mottag_words" over the register's rowid, tokenized as the
//   visits' words are and kept by triggers the same way; since the register
//   has no key column, packing the file (which may renumber rowids) rebuilds
//   it (RebuildRecipientWords). The register's sort column "enamn" has an
//   index of its own, so that a word most recipients have lists its first
//   rows in that order without sorting all of them, and a folded key index
//   as the visits' names have, which counts the recipients whose sort value
//   begins with a word: where those are all the word's matches, they are the
//   rows from the word on in the sort order.
// EnsureSearchIndexes runs at every opening of the visitor database; it
// creates what is missing (back-filling existing rows) and leaves alone what
// is there.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// The columns that get a folded key index.
const QStringList& SearchKeyColumns();

// How far the making of a words table has come: rows of the table done of
// all its rows. Called on the thread that makes it, at its start and after
// each batch of rows.
using IndexProgress = std::function<void(const QString& table, qint64 done, qint64 total)>;

// Creates the missing search indexes of Besokare, BesOld and BesArc (and the
// register's words on SQLite). False with the reason when one could not be
// made; searches then scan as before. Runs on any thread, on a connection
// of that thread.
bool EnsureSearchIndexes(const QSqlDatabase& db, QString* error = nullptr, const IndexProgress& progress = {});

// The fields the recipient picker's words are looked for in, in its order.
const QStringList& RecipientPickerColumns();

// Fills the recipients' words table afresh from the register (after the file
// was packed); true where there is none. One that cannot be filled is
// dropped (false, with the reason), so that the picker scans instead.
bool RebuildRecipientWords(const QSqlDatabase& db, QString* error = nullptr);

// A bulk write of the register (an import, a generated register) that
// keeps the words of its rows in a few statements after it instead of the
// triggers' work per row (MariaDB): write runs while the register's insert
// and delete triggers leave the words to this connection, and then the
// words of the rows it added (those after every row there was) are written
// and counted, or with deletesRows all words made afresh. Other connections
// keep their triggers meanwhile (their pickers find the rows once their
// words are written). A write that stops midway (the program ends) leaves
// a mark in the counts that the next opening of the database, or the next
// bulk write, heals from. Elsewhere, and without words, write alone. False
// with the reason when the write or the words failed.
bool RecipientWriteKeepingWords(const QSqlDatabase& db, const std::function<bool(QString* error)>& write,
                                QString* error = nullptr, bool deletesRows = false);

// SQLite: whether the next opening makes the register's words (none there,
// or of an older form), which reads every recipient.
bool SqliteRecipientWordsToMake(const QSqlDatabase& db);

// SQLite: whether the next opening makes the visit table's words (none
// there, over other columns, or of an older form), which reads every visit
// of the table.
bool SqliteVisitWordsToMake(const QSqlDatabase& db, const QString& table);

// MariaDB: whether a bulk write of the register stopped before it wrote the
// words of its rows (the next opening writes them, which may take long).
bool RecipientWordsLeftByWriter(const QSqlDatabase& db);

// The words tables and the engine's own tables behind them: not tables of
// the visitor database that lists of tables show.
bool IsSearchIndexTable(const QString& name);
// The same for a column: the register's own row key on MariaDB (an
// invisible one, which the driver's lists of columns still give).
bool IsSearchIndexColumn(const QString& table, const QString& column);

// The characters of a value's text kept per word start on MariaDB.
constexpr int kMySqlWordLength = 12;
// The characters of a word start that MariaDB's table of the visits of
// each start (startsTable) keeps.
constexpr int kMySqlStartLength = 3;
// A word whose first characters are this many digits (a year, a date, a
// number) also has a start of them there: most visits share the first
// three characters of their dates' years, few the first four.
constexpr int kMySqlDigitStartLength = 4;
// The visits of a block of the blocks of each start (startBlocksTable):
// consecutive keys, a bit each in kMySqlBlockWords words of 64 bits.
constexpr int kMySqlBlockVisits = 512;
constexpr int kMySqlBlockWords = kMySqlBlockVisits / 64;

// What a table offers the condition builders.
struct TableSearchIndexes {
    QStringList keyedColumns; // columns with a folded key index (SQLite)
    QString wordsTable;       // the FTS5 table (SQLite) or the word-start table (MariaDB), empty without one
    QStringList wordColumns;  // its columns
    bool wordStarts = false;  // wordsTable is MariaDB's table of word starts
    // MariaDB: each row of the words table also holds its visit's
    // signatures (SIG1, SIG2: a bit each per start of three characters).
    bool signatures = false;
    // MariaDB's earlier and archived visits: the table of the visits of
    // each first kMySqlStartLength characters of a word start (START,
    // ID_Visit, one row per visit and start, with the visit's signatures),
    // empty without a complete one.
    QString startsTable;
    // With it, the table of which visits of each block of kMySqlBlockVisits
    // keys have each start (START, BLOCK, B0..B7), the starts table then
    // indexed by start and block (BLK): empty without a complete one.
    QString startBlocksTable;
    // MariaDB: the visit's columns each row of the words table carries, of
    // the visit table's types, which its word index holds after the word (a
    // tab's condition over them can be tested in the index); of the
    // register's words, its sort column (the matches are sorted there).
    QStringList carriedColumns;
    QString collation, charset; // MariaDB: the words table's
    // Columns with a plain index of their own, in their collation (the
    // recipients' sort column), which a list can be read in order by.
    QStringList sortedColumns;
    // SQLite: those of them whose index compares under the Swedish
    // collation, as their folded keys do.
    QStringList swedishSorted;
    // SQLite's current visits: the index by visit key (ID_Visit) that holds
    // the columns the tabs test after it, on its table, where a word's
    // visits are checked against a tab before any of their rows is read;
    // empty without one.
    QString tabsIndex, tabsTable;
    QStringList tabsColumns;
    // MariaDB's recipients: the register's own row key that the words table
    // names its rows by, and the table of the counts of their word starts.
    QString rowKey, prefixCounts;
    bool hasKey(const QString& column) const;
    bool hasWords(const QString& column) const;
    // The words table's own spelling of a column it has.
    QString wordColumn(const QString& column) const;
};
// Empty for engines but SQLite and MariaDB, and for a table without any.
TableSearchIndexes SearchIndexesOf(const QSqlDatabase& db, const QString& table);

// MariaDB: for each of the typed words, how many recipients have a word
// that begins with it (rows) and how many a sort column's value that begins
// with it (sortValueRows), from the counts of the register's word starts;
// -1 each for a word the counts do not hold (longer than a few characters,
// or of a character the collation does not weigh on its own), and for each
// when the server cannot tell.
// With each word the signature bit of its first character (0 when the
// server cannot tell), which every recipient it finds has.
struct RecipientWordRows {
    qint64 rows = -1;
    qint64 sortValueRows = -1;
    quint64 signatureBit = 0;
};
QList<RecipientWordRows> RecipientWordRowsOf(const QSqlDatabase& db, const TableSearchIndexes& indexes,
                                             const QStringList& words);

// MariaDB: whether the text has a character that LIKE takes as the blank of
// '% word%' (a search word with one may match across two joined values).
bool MySqlLikeBlankIn(const QString& text);

// MariaDB: the name of the register's index of a sort column.
QString MySqlRecipientSortIndex(const QString& column);

// MariaDB: whether the table's words table is of another form than an
// opening makes (signatures added or gone, the current visits' words
// without their carried columns), or lacks the visits of its starts: the
// opening then makes it afresh, or the starts from it, minutes on many rows.
bool MySqlWordsOfOlderForm(const TableSearchIndexes& indexes, const QString& table);

// The signature bits (SIG1's, SIG2's) that a visit has when some word of it
// begins with the word, for each word of three characters or more; 0, 0 for a
// shorter one, and for each when the server cannot tell (a visit is then
// passed over for none). The server makes the keys, under the words table's
// collation, as its triggers do.
QList<std::pair<quint64, quint64>> SignatureBitsOf(const QSqlDatabase& db, const TableSearchIndexes& indexes,
                                                   const QStringList& words);

// An update of many rows of a visit table at once (a housekeeping job's
// batch) that keeps the words of the rows with two statements over them
// instead of the update trigger's work per row (MariaDB): update runs
// while the table's update trigger leaves the words of rows whose ID_Visit
// stays to the writer, and then the words of those of the columns the
// words table has are written anew for the rows of the ids, which must be
// the rows update changes (locked by the caller's transaction, in which
// this runs). Elsewhere, and for a table without words, update alone. False
// with the reason when a statement fails.
bool VisitUpdateKeepingWords(const QSqlDatabase& db, const QString& table, const QList<qint64>& ids,
                             const QStringList& columns, const std::function<bool(QString* error)>& update,
                             QString* error = nullptr);

// The smallest text above every text that begins with the key (the key's
// last character raised by one, carried past the last code point); empty
// when there is none.
QString KeyPrefixUpperBound(const QString& key);
