#pragma once
// The columns of the visit grid and the two recipient lists, the field lists
// that filters, templates and dialogs offer, the distinct values of a field
// for pick lists, and the statements of the recipient register (TMottag) and
// of the type-ahead recipient picker (TMotSelect).
//
// Field and table names that come from settings, dialogs or the caller are
// checked against the table's columns before they reach a statement; values
// are bound. User-interface thread only.
#include <QString>

#include "data/sqlstatement.h"

struct TableSearchIndexes;

class Dataset;
class DatasetModel;
class Dialect;

// --- what the register list reads of its form ----------------------------------

// The recipient register form of the records subsystem; installed with it.
class RecipientRegisterControls {
public:
    virtual ~RecipientRegisterControls() = default;
    // The register's three filter boxes (index 0 to 2): field and value.
    virtual QString filterField(int index)
    {
        Q_UNUSED(index)
        return QString();
    }
    virtual QString filterValue(int index)
    {
        Q_UNUSED(index)
        return QString();
    }
    virtual void setClearEnabled(bool enabled) { Q_UNUSED(enabled) }
    virtual void setStatusText(const QString& text) { Q_UNUSED(text) }
    virtual bool isVisible() { return false; }
    virtual void restoreColumnWidths() { }
};

namespace RecipientRegisterHooks {
RecipientRegisterControls& controls();
RecipientRegisterControls* installControls(RecipientRegisterControls* controls);
} // namespace RecipientRegisterHooks

// --- process-wide state --------------------------------------------------------------

// The workstation's column settings (group "Kolumner"): "Namn" field = caption,
// "Dolda" TAB list of hidden fields, "Bredd" field = width in pixels.
extern QString ColumnCaptions;
extern QString HiddenColumns;
extern QString ColumnWidths;
// The main grid's fields in display order, each followed by a TAB.
extern QString GridColumnOrder;
// The logged-in user's variables (TAB key=value); "InvisibleFields" holds the
// ","-separated fields this user may not see. Set at login.
extern QString UserRightsVariables;
// The text columns of the visit list, filled on first use.
extern QString VisitTextFieldCache;
// "Hämta alla poster i mottagare": the register lists every recipient unfiltered.
extern bool ShowAllRecipients;
// The sort column of the picker list.
extern QString RecipientSortField;

// The technical visit columns, never shown or offered (TAB list).
QString TechnicalVisitColumns();
// The area columns, hidden while areas are not in use (TAB list).
QString AreaVisitColumns();
// The built-in visit captions, in their order (TAB key=value).
QString BuiltInVisitCaptions();

// --- the visit grid and field lists ---------------------------------------------------

// Orders, captions, hides and sizes the fields of the query (none: Table1) and
// the grid's columns (none: no grid). False, with the reason, when a
// width setting is not a whole number (that column then gets the default).
bool ApplyVisitGridSettings(DatasetModel* grid = nullptr, Dataset* query = nullptr, QString* error = nullptr);
void SetGridCaptions(Dataset& dataset);
// Keeps the grid's column order in the column settings.
void CollectGridColumnOrder(const DatasetModel* grid);
QString VisibleFieldList(const Dataset& dataset, bool withCaptions, const QString& table);
QString TableFieldList(bool withCaptions, const QString& table = QString());
QString VisitAndRecipientFieldList();
QString VisitTextFieldNames(const QString& table = QString());

// --- value lookups ------------------------------------------------------------------

// The distinct values of the field (or "Mottag." + a recipient column) as
// lines, empty lines dropped; empty for an unknown field or table and on any error.
QString SelectDistinctFieldValues(const QString& field, const SqlStatement& condition, const QString& table,
                                  bool sort);
QString DistinctFieldValues(const QString& field, const QString& table);
// Appends the logged-in user's database rules (" and " when the condition was not empty).
void AddUserDbRules(SqlStatement& condition);
// The rows, values joined by TAB, each row ended by CR LF, NULL as empty; the
// current row is kept.
QString RecordsetText(const Dataset& dataset);
QString TrimTextLines(const QString& text, bool dropEmpty, bool sort);

// --- recipient lists -------------------------------------------------------------------

int OpenRecipientList(QString* error = nullptr);
// 1 after (re)opening TMottag; 0 while the lists are held (RecipientListHold), and 0 with the
// reason in error when it could not be opened.
int BuildRecipientQuery(const QString& chosenRecipientId = QString(), QString* error = nullptr);
void SetRecipientListCaptions(Dataset& query);
// The statements the picker runs, written for the dialect: the list (at most
// maximumRows when above 0, in the order of RecipientSortField, which must be
// one of its columns) and the count of every match. With the register's
// words table among indexes (SQLite) the words are looked up there, which
// finds the rows the LIKE terms find, and counted there. With manyMatches
// (the words find many recipients) and an index on the sort field the list
// is read in the index's order, each row checked against the words, instead
// of every match read and sorted: the same rows either way.
//
// On MariaDB the register's words are looked up by its row key; plan says
// how the list is read there (without one, by the matches, or with
// manyMatches in the sort index's order).
struct RecipientPickerPlan {
    enum Read {
        ByMatches,   // every match read and sorted
        InSortOrder, // the register in the sort index's order, each row checked
        BySortValue, // the rows whose sort value begins with the one typed word: every match is one
    };
    Read read = ByMatches;
    // InSortOrder: only this many of the register's first rows in that
    // order are looked at (0: all), so that the list may come out short.
    qint64 sortRowsRead = 0;
    // For each typed word, how many recipients it finds (-1: not known):
    // the rarest is looked up first, the others on its rows.
    QList<qint64> wordRows;
    // And the signature bit of each one's first character (0: not known).
    QList<quint64> wordBits;
    // ByMatches: each row of the list also holds the count of all matches
    // (a last, hidden column).
    bool countOnRows = false;
    // SQLite's words: every recipient of the register matches (the count
    // of the matches is that of the register), so that the list is its
    // first rows in order, read without the words.
    bool everyRecipient = false;
    // SQLite, BySortValue: how many recipients' sort values begin with the
    // one typed word, all of them its matches: the first that many rows
    // from the word on in the sort order (under the Swedish collation).
    qint64 sortValueRows = 0;
};
SqlStatement RecipientPickerStatement(const QString& words, int maximumRows, const Dialect& dialect,
                                      SqlStatement* countStatement = nullptr,
                                      const TableSearchIndexes* indexes = nullptr, bool manyMatches = false,
                                      const RecipientPickerPlan* plan = nullptr);
// The number of matches from which the picker reads its list in the sort
// field's order (when they are also a twentieth of the register or more).
constexpr int kManyRecipientMatches = 5000;
// Reopens TMotSelect with the recipients matching every word and sets the
// grid's columns; the number of all matching recipients, -1 on error and
// while the lists are held (RecipientListHold).
int FindRecipientRows(const QString& words, DatasetModel* grid, int maximumRows);
