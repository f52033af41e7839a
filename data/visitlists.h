#pragma once
// The visit list of the main window and the counts beside it.
//
// Which rows the list holds follows from the active tab, the main window's
// quick filters (a chosen recipient, a visitor number, three field filters)
// and the logged-in user's database rules. BuildVisitListQuery turns that
// state into one SELECT and reopens the data module's Table1; the counters
// give the rows of each tab under the same filters, the unfiltered counts and
// the change probe of the idle timer.
//
// Every value typed into a filter, every date and every rule value is bound;
// field names from the filter boxes are checked against the table's columns,
// so a filter can narrow the list but never change the statement.
//
// The list reads the main window's controls and the tab model through the two
// interfaces below, which the desk and the records subsystem install at
// start-up. Until then they answer neutrally: no filters, the "Aktiva" tab,
// the standard tab keys, no own tabs. User-interface thread only.
#include <QList>
#include <QString>
#include <QStringList>

#include "data/sqlstatement.h"
#include "foundation/datetimevalue.h"

class Dataset;
class DatasetModel;

// --- what the list reads of the main window and the tab model ---------------

class VisitListControls {
public:
    virtual ~VisitListControls() = default;
    // The id of the recipient chosen in the recipient search box; empty for none.
    virtual QString chosenRecipientId() { return QString(); }
    // The text of the visitor number box.
    virtual QString visitorNumberText() { return QString(); }
    // The three filter boxes (index 0 to 2): the field each filters (a visit
    // column, "Period:" and a column, or "mottag." and a recipient column)
    // and the value typed or chosen.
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
    // The key of the tab control's active tab.
    virtual QString activeTabKey() { return QStringLiteral("Aktiva"); }
    // The tab control's captions, by position.
    virtual int tabCount() { return 0; }
    virtual QString tabCaption(int index)
    {
        Q_UNUSED(index)
        return QString();
    }
    virtual void setTabCaption(int index, const QString& caption) { Q_UNUSED(index) Q_UNUSED(caption) }
    // The "&Rensa" button of the filter bar.
    virtual void setClearEnabled(bool enabled) { Q_UNUSED(enabled) }
    // The hourglass while the list is rebuilt.
    virtual void setBusy(bool busy) { Q_UNUSED(busy) }
    // The main grid over Table1; nullptr while there is none.
    virtual DatasetModel* visitGrid() { return nullptr; }
    // Keeps the grid's current column widths in the column settings.
    virtual void storeGridColumnWidths() { }
    virtual void markSortColumn() { }
    // Panel 0 of the status bar.
    virtual void setStatusText(const QString& text) { Q_UNUSED(text) }
};

class VisitTabModel {
public:
    virtual ~VisitTabModel() = default;
    // The tab keys in tab order; the default is the standard set.
    virtual QStringList tabKeys();
    // The keys of the own tabs (they begin with "Egen"), in tab order.
    virtual QStringList ownTabKeys() { return QStringList(); }
    // The rule list of an own tab (items "column:operator:value"); empty
    // when the tab has none.
    virtual QString ownTabRules(const QString& ownTabKey)
    {
        Q_UNUSED(ownTabKey)
        return QString();
    }
};

namespace VisitListHooks {
VisitListControls& controls();
VisitTabModel& tabs();
// Not owned; nullptr restores the neutral default. Each returns the previous one.
VisitListControls* installControls(VisitListControls* controls);
VisitTabModel* installTabs(VisitTabModel* tabs);
} // namespace VisitListHooks

// Makes the data module open its visit list with BuildVisitListQuery and its
// recipient register with OpenRecipientList (instead of their design statements).
void InstallVisitListOpeners();

// --- process-wide state --------------------------------------------------------

// "Besokare", or "BesArc" while the "Arkiv" tab is active.
extern QString CurrentVisitTableName;
// The WHERE part of the latest visit list statement (the bulk replace reuses it).
extern SqlStatement LastListWhere;
// The logged-in user's database rules as a condition over the visit table;
// empty for none. Set by the rights at login.
extern SqlStatement UserDbRulesSql;
// While set, list queries do nothing (the main window sets it around its own
// changes to several filter controls and rebuilds the list once afterwards).
extern bool ListRefreshSuspended;
// "Visa antal i flikar": tab captions carry their row counts.
extern bool ShowTabCounts;
// The newest change time this workstation has seen; every row this
// workstation writes moves it too, so the probe reports other workstations' work.
extern TDateTime LastChangePoll;
// The visitor number of the row to return to.
extern QString RememberedVisitId;

// --- the list --------------------------------------------------------------------

// The table the active tab lists.
QString CurrentVisitTable();
// The condition of a standard tab for today (yyyy-mm-dd); empty for "Aktiva",
// "Arkiv", "Alla" and keys that are no standard tab.
// How a condition tests a time text for a day: Like matches the day as the
// text's prefix (LIKE 'yyyy-mm-dd%'); Range asks for the texts from the day
// up to the next text of its length ('yyyy-mm-dd' <= text < 'yyyy-mm-d:'),
// which an index on the column serves. Under the Swedish collation the two
// find the same rows for a day of digits and "-" (each of those characters
// weighs as itself alone, in the order of their codes); a day of any other
// form is matched with Like.
enum class DayMatch { Like, Range };
SqlStatement VisitTabCondition(const QString& tabKey, const QString& today, bool areasInUse,
                               DayMatch dayMatch = DayMatch::Like);
// The condition that the column's time text lies on the day.
SqlStatement DayCondition(const QString& column, const QString& day, DayMatch dayMatch);
// The list statement for the current state, as BuildVisitListQuery would
// open it (adapted to the engine); LastListWhere is left alone. With
// rowQuestion, also the statement of the same rows by conditions that name
// no search index, which the engine answers for one visit by the visit's
// own indexes (Dataset::setRowQuestion).
SqlStatement VisitListStatement(const QString& extraVisitorNumber, SqlStatement* where = nullptr,
                                SqlStatement* rowQuestion = nullptr);
// Reopens Table1 with the statement of the current state. False while
// ListRefreshSuspended, and false with the reason in error when the statement
// is refused or cannot be opened.
bool BuildVisitListQuery(bool keepWidths, const QString& extraVisitorNumber, QString* error = nullptr);

// An own tab's rules as a condition over the visit table (TabRulesToSql);
// empty when the tab has none, refused when a rule cannot be made safe.
SqlStatement OwnTabCondition(const QString& ownTabKey);

// --- counts ----------------------------------------------------------------------

// Tab key = row count for the tabs of the tab list, under the list's filters.
QString CountVisitsPerTabFiltered();
// The statements behind it: one count per tab key that has one, in tab order,
// then the own tabs.
struct TabCountStatement {
    QString tabKey;
    SqlStatement statement;
};
QList<TabCountStatement> VisitTabCountStatements();
// Aktiva, Dagens, Bokade and Arkiv without filters; a count that cannot be
// read is left out.
QString CountVisitsPerTab();
// The status bar's "rows/table rows" of the list as it stands, counted
// beside the desk and shown when the engine has counted (a list built again
// meanwhile drops them). BuildVisitListQuery does the same, with the tab counts.
void ShowVisitListCounts();
// The rows of the list's statement, counted by the engine now, on this
// thread (the list reads its rows as they are shown).
int VisitListRowCount();
// The COUNT statements whose sum is the rows of a list statement: one per
// part of "Alla"'s union (each counted over its own table), else one.
QList<SqlStatement> VisitListRowCountStatements(const SqlStatement& select);
int CountVisitTableRows();
// Rows of the table; 0 with the reason in error when it cannot be counted.
int CountRows(const QString& table, QString* error = nullptr);
// "SELECT Count(*) FROM table where condition" (no where for an empty one).
SqlStatement CountRowsStatement(const QString& table, const SqlStatement& condition);
// Rows of the table that meet the condition (may be empty); 0 on any error.
int CountRowsWhere(const QString& table, const SqlStatement& condition);
// The newest Changed time of the table's rows that meet the condition; 0 on any error.
TDateTime MaxChanged(const QString& table, const SqlStatement& condition);
// True when Besokare holds a change newer than LastChangePoll (which then moves up).
bool VisitsChangedSinceLastPoll();

// --- current row and sort ----------------------------------------------------------

void RememberCurrentVisit(const Dataset& dataset);
bool ReturnToRememberedVisit(Dataset& dataset);
bool LocateValue(const QString& fieldName, const QString& value, Dataset& dataset);
bool SetVisitListSort(const QString& sortText);
bool SetDatasetSort(const QString& sortText, Dataset& dataset);
// The sort of the dataset, or of Table1 for none.
QString GetDatasetSort(const Dataset* dataset = nullptr);
