#pragma once
// The visit list of the main window and the counts beside it.
//
// Which rows the list holds follows from a VisitListRequest: the active tab,
// the quick filters (a chosen recipient, a visitor number, three field
// filters), the logged-in user's database rules, the day and the fields a
// filter without a field of its own searches. VisitListStatementsOf turns one
// request into the list's statement (and the parts its callers reuse); the
// same request gives the same statements, whoever asks and whatever the
// window shows. OpenVisitList opens a dataset with them; the counters give
// the rows of each tab under the same filters, the unfiltered counts and the
// change probe of the idle timer.
//
// The window that shows the list reads its own controls into the request,
// and sets its own cursor, status text and tab captions from what comes back.
//
// Every value typed into a filter, every date and every rule value is bound;
// field names from the filter boxes are checked against the table's columns,
// so a filter can narrow the list but never change the statement.
// User-interface thread only.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

#include "data/sqlstatement.h"
#include "foundation/datetimevalue.h"

class Dataset;
class DatasetModel;

// --- what a list is made of ---------------------------------------------------------

// One filter box: the field it filters (a visit column, "Period:" and a
// column, "mottag." and a recipient column, or empty for the searched
// fields) and the value typed or chosen.
struct VisitListFilter {
    QString field;
    QString value;
};

// One tab of the tab control, as its count needs it: the key and, for an own
// tab (its key begins with "Egen"), its rule list ("column:operator:value"
// items; empty when it has none).
struct VisitListTab {
    QString key;
    QString rules;
};

struct VisitListRequest {
    // The key of the active tab, and its rule list when it is an own tab.
    QString tabKey = QStringLiteral("Aktiva");
    QString ownTabRules;
    // The id of the chosen recipient; empty for none.
    QString recipientId;
    // The text of the visitor number box.
    QString visitorNumber;
    // The filter boxes, in order (the main window has three).
    QList<VisitListFilter> filters;
    // The logged-in user's database rules as a condition over the visit
    // table; empty for none.
    SqlStatement userRules;
    // Today (yyyy-mm-dd), for the day tabs.
    QString today;
    // TAB lists: the visit fields a filter without a field searches, the
    // visit fields that are texts, and the recipient fields a "mottag."
    // filter without a column searches.
    QString searchedFields;
    QString visitTextFields;
    QString recipientFields;
    // A visit listed whatever the filters say (the one just checked in); empty for none.
    QString extraVisitorNumber;
    // Whether areas are in use (the "EjKlara" tab also lists visits waiting for an area).
    bool areasInUse = false;
    // The connection the statements are for: its dialect, and the columns and
    // search indexes of its tables.
    QSqlDatabase db;
    // The tabs of the tab control, in order, for their counts.
    QList<VisitListTab> tabs;
};

// A request for the tab with the filters, with what the session gives: the
// tab's rules and the tabs of the tab model, the user's rules, today, the
// areas flag, the data module's connection and, when a filter holds a value,
// the field lists it searches (the searched fields those of the open list,
// which may be nullptr). The caller fills in the recipient, the visitor
// number and the extra visit.
VisitListRequest SessionVisitListRequest(const QString& tabKey, const QList<VisitListFilter>& filters = {},
                                         const Dataset* list = nullptr);
// The visible fields of an open list (what a filter without a field
// searches); of the table's columns while the list is not open.
QString VisitListSearchedFields(const Dataset& list, const QString& table);

// The statements of one list.
struct VisitListStatements {
    // The table the tab lists: "Besokare", or "BesArc" for "Arkiv".
    QString table;
    // The list; "Alla" is Besokare's rows and then BesOld's.
    SqlStatement select;
    // The condition of the list that names no table's search index, so it
    // holds on every visit table (the replace of listed rows reuses it).
    SqlStatement where;
    // The list's rows by conditions that name no search index, which the
    // engine answers for one visit by its own indexes (Dataset::setRowQuestion).
    SqlStatement rowQuestion;
    // True for "Alla": the rows come from two tables.
    bool twoTables = false;
    // The table whose rows the list edits; none for "Alla".
    QString keyTable() const { return twoTables ? QString() : table; }
};

// The table the tab lists.
QString VisitListTable(const QString& tabKey);
// On MariaDB, what the first visit of a standard tab asks the server once on
// a link (each visit table's column declarations, "Dagens"' estimate of the
// day's visits), asked at once on the just opened connection, so that the
// first switch to the tab does not wait for it. Nothing elsewhere; a failure
// leaves it to the tab's first visit, as before.
void PrepareVisitListReads(const QSqlDatabase& db);
// The statements of the request; without plainParts, where and rowQuestion
// are left empty (they cost a condition of their own).
VisitListStatements VisitListStatementsOf(const VisitListRequest& request, bool plainParts = true);
// Closes the dataset and opens it with the list: the first screenful read at
// once, the rest as it is shown; its sort and the row question kept, the
// grid's settings applied (grid may be nullptr). False with the reason in
// error when the statement is refused or cannot be opened.
bool OpenVisitList(Dataset& list, const QSqlDatabase& db, const VisitListStatements& statements,
                   DatasetModel* grid, QString* error = nullptr);
struct VisitListCounts;
// The list of the request opened as above and, when it opened, its counts
// asked for (CountVisitList; none without counted). The statements opened
// are left in opened (may be nullptr).
bool OpenVisitList(Dataset& list, const VisitListRequest& request, DatasetModel* grid, bool withTabs,
                   std::function<void(const VisitListCounts&)> counted, VisitListStatements* opened,
                   QString* error = nullptr);

// The condition of a standard tab for today (yyyy-mm-dd); empty for "Aktiva",
// "Arkiv", "Alla" and keys that are no standard tab.
// How a condition tests a time text for a day: Like matches the day as the
// text's prefix (LIKE 'yyyy-mm-dd%'); Range asks for the texts from the day
// up to the next text of its length ('yyyy-mm-dd' <= text < 'yyyy-mm-d:'),
// which an index on the column serves. Under the Swedish collation the two
// find the same rows for a day of digits and "-" (each of those characters
// weighs as itself alone, in the order of their codes); a day of any other
// form is matched with Like.
// Bounded (MariaDB) asks for the range of the column's index that holds
// every text the LIKE takes, each text in it tested by the LIKE itself:
// from above the day before's texts (the day with its last digit one less,
// then the character that weighs most) up to the day with its last digit
// one more. The range the engine makes of the LIKE passes over a text that
// goes on with a character beyond the basic plane, and one from the day
// itself over a text that goes on with a tab or a line break (they weigh
// less than the blank the shorter text is compared as padded with); so the
// LIKE is asked in a form no range is made of.
// Listed is Bounded, and "Dagens" (of the current visits, Besokare, alone)
// one list of the visits that each of its terms finds by its own index: for
// a day of few visits, where the engine would else read every later
// booking's row.
enum class DayMatch { Like, Range, Bounded, Listed };
SqlStatement VisitTabCondition(const QString& tabKey, const QString& today, bool areasInUse,
                               DayMatch dayMatch = DayMatch::Like);
// The condition that the column's time text lies on the day.
SqlStatement DayCondition(const QString& column, const QString& day, DayMatch dayMatch);

// --- process-wide state --------------------------------------------------------

// --- counts ----------------------------------------------------------------------

// The statements behind the tab counts: one count per tab of the request
// that has one, in tab order, under the list's filters.
struct TabCountStatement {
    QString tabKey;
    SqlStatement statement;
};
QList<TabCountStatement> VisitTabCountStatements(const VisitListRequest& request);
// Tab key = row count for the tabs of the request, under its filters.
QString CountVisitsPerTabFiltered(const VisitListRequest& request);
// Aktiva, Dagens, Bokade and Arkiv without filters; a count that cannot be
// read is left out.
QString CountVisitsPerTab();
// The status bar's numbers and the tab counts of one list.
struct VisitListCounts {
    int listRows = 0;  // rows of the list
    int tableRows = 0; // rows of its table
    QHash<QString, int> tabs; // tab key = rows; empty unless asked for
};
// Counts the rows of the open list, of its table and (withTabs) of every tab
// of the request, beside the desk, from the next turn of the event loop on
// (the list's rows are shown first): done gets them when the engine has
// counted (at once without an event loop). Counts of a list opened again
// meanwhile never come (OpenVisitList drops them).
void CountVisitList(const Dataset& list, const QString& table, const VisitListRequest& request, bool withTabs,
                    std::function<void(const VisitListCounts&)> done);
// The rows of the list's statement, counted by the engine now, on this
// thread (the list reads its rows as they are shown).
int VisitListRowCount();
// The COUNT statements whose sum is the rows of a list statement: one per
// part of "Alla"'s union (each counted over its own table), else one.
QList<SqlStatement> VisitListRowCountStatements(const SqlStatement& select);
// Rows of the table; 0 with the reason in error when it cannot be counted.
int CountRows(const QString& table, QString* error = nullptr);
// "SELECT Count(*) FROM table where condition" (no where for an empty one).
SqlStatement CountRowsStatement(const QString& table, const SqlStatement& condition);
// Rows of the table that meet the condition (may be empty); 0 on any error.
int CountRowsWhere(const QString& table, const SqlStatement& condition);
// The newest Changed time of the table's rows that meet the condition; 0 on any error.
TDateTime MaxChanged(const QString& table, const SqlStatement& condition);
// Starts the change probe from the newest change of Besokare now.
void StartVisitChangePoll();
// True when Besokare holds a change newer than the data module has seen
// (which then moves up); the rows this workstation writes move it too, so
// the probe reports other workstations' work.
bool VisitsChangedSinceLastPoll();

// --- current row and sort ----------------------------------------------------------

// The visitor number of the current row, to return to; empty for none.
QString RememberCurrentVisit(const Dataset& dataset);
// Moves to the visit among the rows read so far; false when it is not there.
bool ReturnToRememberedVisit(Dataset& dataset, const QString& visitId);
bool LocateValue(const QString& fieldName, const QString& value, Dataset& dataset);
bool SetVisitListSort(const QString& sortText);
bool SetDatasetSort(const QString& sortText, Dataset& dataset);
// The sort of the dataset, or of Table1 for none.
QString GetDatasetSort(const Dataset* dataset = nullptr);
