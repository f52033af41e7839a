#include "visitlists.h"

#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/dbguards.h"
#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/fieldlists.h"
#include "data/gridcolumns.h"
#include "data/listcounts.h"
#include "data/notes.h"
#include "data/rulelists.h"
#include "data/sqlconditions.h"

#include "foundation/datetext.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

QString CurrentVisitTableName = QStringLiteral("Besokare");
SqlStatement LastListWhere;
SqlStatement UserDbRulesSql;
bool ListRefreshSuspended = false;
bool ShowTabCounts = false;
TDateTime LastChangePoll = 0;
QString RememberedVisitId;

namespace {

const QString kBesokare = QStringLiteral("Besokare");
const QString kBesArc = QStringLiteral("BesArc");
const QString kBesOld = QStringLiteral("BesOld");
constexpr int kVisitListChunk = 200;

VisitListControls defaultControls;
VisitTabModel defaultTabs;
VisitListControls* installedControls = nullptr;
VisitTabModel* installedTabs = nullptr;

bool sameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isOwnTabKey(const QString& key) { return key.left(4).compare(QLatin1String("Egen"), Qt::CaseInsensitive) == 0; }

QString todayText() { return IsoDate(Clock::today()); }

bool areasInUse() { return DataHooks::accessControl().areasInUse(); }

QSqlDatabase connection()
{
    TfrmDbLite* module = frmDbLite();
    return module ? module->ADOConnection1() : QSqlDatabase();
}

// SQLite's LIKE is the Swedish like() of the connection, which no index
// serves: there a day is asked for as a range of the time texts.
DayMatch dayMatchHere()
{
    return Dialect::of(connection()).engine() == SqlEngine::Sqlite ? DayMatch::Range : DayMatch::Like;
}

// " and " between two parts when both are there.
SqlStatement joinAnd(const SqlStatement& a, const SqlStatement& b, const QString& joint)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + joint + b;
}

SqlStatement parenthesised(const SqlStatement& s) { return QStringLiteral("(") + s + QStringLiteral(")"); }

// A table named by the code or a caller, in brackets; refused for a name no
// quote can hold.
SqlStatement tableName(const QString& table)
{
    if (table.trimmed().isEmpty() || !Dialect::isQuotableName(table))
        return SqlStatement::refused(QStringLiteral("The table name \"%1\" cannot be used").arg(table));
    return SqlStatement(QStringLiteral("[%1]").arg(table));
}

// The visitor number of the number box: six characters, zero-padded on the
// left, a longer text cut to its first six.
QString paddedVisitorNumber(const QString& text) { return PadLeft(6, text, true, QLatin1Char('0')); }

struct FilterPairs {
    QStringList visitFields, visitValues;
    QStringList recipientFields, recipientValues;
};

// The three filter boxes; with splitRecipients a "mottag." field becomes a
// recipient pair and its visit pair is emptied.
FilterPairs readFilterPairs(bool splitRecipients)
{
    FilterPairs pairs;
    VisitListControls& c = VisitListHooks::controls();
    for (int i = 0; i < 3; ++i) {
        const QString field = c.filterField(i);
        const QString value = c.filterValue(i);
        const qsizetype at = field.indexOf(QLatin1String("mottag."), 0, Qt::CaseInsensitive);
        if (splitRecipients && at >= 0) {
            pairs.recipientFields << field.mid(at + 7);
            pairs.recipientValues << value;
            pairs.visitFields << QString();
            pairs.visitValues << QString();
        } else {
            pairs.visitFields << field;
            pairs.visitValues << value;
            pairs.recipientFields << QString();
            pairs.recipientValues << QString();
        }
    }
    return pairs;
}

// The visible fields of the visit list (the fields of a free search).
QString visitSearchFields(const QString& table)
{
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->Table1.isActive())
        return QString();
    return VisibleFieldList(module->Table1, false, table);
}

// With indexed, the condition may read the table's search indexes and then
// holds for that table only; without, it holds on every visit table. The
// rows must also meet tab (the list's tab condition), which a word search
// may then test in the words it looks up.
SqlStatement visitFilter(const FilterPairs& pairs, const QString& table, bool indexed = true,
                         const SqlStatement& tab = SqlStatement())
{
    // No value to filter by: no condition, so neither the list's fields nor the table's columns are looked up.
    if (std::all_of(pairs.visitValues.cbegin(), pairs.visitValues.cend(), [](const QString& v) { return v.isEmpty(); }))
        return SqlStatement();
    const QSqlDatabase db = connection();
    const SqlScope scope(db, table);
    return FilterCondition(pairs.visitFields, pairs.visitValues, visitSearchFields(table), VisitTextFieldNames(),
                           indexed ? scope.carrying(tab) : scope.withoutSearchIndexes(), true);
}

SqlStatement recipientFilter(const FilterPairs& pairs)
{
    bool any = false;
    for (const QString& v : pairs.recipientValues)
        any = any || !v.isEmpty();
    if (!any)
        return SqlStatement();
    const QSqlDatabase db = connection();
    const SqlScope scope(db, QStringLiteral("Mottag"));
    const QString fields = RecipientFieldList(false);
    return FilterCondition(pairs.recipientFields, pairs.recipientValues, fields, fields, scope, true);
}

// The recipient and visitor-number parts every list and count starts from.
SqlStatement quickFilterBase()
{
    SqlStatement w;
    VisitListControls& c = VisitListHooks::controls();
    const QString recipient = c.chosenRecipientId();
    if (!recipient.isEmpty())
        w = joinAnd(w, QStringLiteral("[id_mottag] = ") + SqlStatement::value(recipient), QStringLiteral(" AND "));
    const QString number = c.visitorNumberText().trimmed();
    if (!number.isEmpty())
        w = joinAnd(w, QStringLiteral("[ID] = ") + SqlStatement::value(paddedVisitorNumber(number)),
                    QStringLiteral(" AND "));
    return w;
}

SqlStatement recipientSubselect(const SqlStatement& r)
{
    return QStringLiteral("([id_mottag] in (select [id_mottag] from [Mottag] where ") + r + QStringLiteral("))");
}

SqlStatement withUserRules(const SqlStatement& w)
{
    if (UserDbRulesSql.isEmpty())
        return w;
    if (w.isEmpty())
        return parenthesised(UserDbRulesSql);
    return parenthesised(w) + QStringLiteral(" and ") + parenthesised(UserDbRulesSql);
}

// The condition of the active tab for the list.
SqlStatement activeTabCondition(const QString& key)
{
    if (isOwnTabKey(key))
        return OwnTabCondition(key);
    return VisitTabCondition(key, todayText(), areasInUse(), dayMatchHere());
}

int countOf(const SqlStatement& statement)
{
    const QSqlDatabase db = connection();
    QSqlQuery q;
    if (!DbExec(AdaptSqlDialect(statement), db, &q) || !q.next())
        return -1;
    bool ok = false;
    const int n = q.value(0).toInt(&ok);
    return ok ? n : 0;
}

// Whole seconds: the database keeps change times to the second.
qint64 wholeSeconds(TDateTime t) { return qint64(std::floor(t * 86400.0 + 1e-6)); }

class VisitListOpeners : public ListOpeners {
public:
    bool buildVisitList(QString* error) override { return BuildVisitListQuery(false, QString(), error); }
    bool openRecipientList(QString* error) override { return OpenRecipientList(error) == 1; }
};

VisitListOpeners visitListOpeners;

} // namespace

// --- hooks ---------------------------------------------------------------------------

QStringList VisitTabModel::tabKeys()
{
    return { QStringLiteral("Dagens"),  QStringLiteral("Bokade"),       QStringLiteral("Aktiva"),
             QStringLiteral("Arkiv"),   QStringLiteral("EjKlara"),      QStringLiteral("DagensBokade"),
             QStringLiteral("DagensIncheckade"), QStringLiteral("Incheckade") };
}

namespace VisitListHooks {

VisitListControls& controls() { return installedControls ? *installedControls : defaultControls; }
VisitTabModel& tabs() { return installedTabs ? *installedTabs : defaultTabs; }

VisitListControls* installControls(VisitListControls* c)
{
    VisitListControls* previous = installedControls;
    installedControls = c;
    return previous;
}

VisitTabModel* installTabs(VisitTabModel* t)
{
    VisitTabModel* previous = installedTabs;
    installedTabs = t;
    return previous;
}

} // namespace VisitListHooks

void InstallVisitListOpeners() { DataHooks::installLists(&visitListOpeners); }

// --- the list ----------------------------------------------------------------------------

QString CurrentVisitTable()
{
    return sameKey(VisitListHooks::controls().activeTabKey(), QStringLiteral("Arkiv")) ? kBesArc : kBesokare;
}

SqlStatement DayCondition(const QString& column, const QString& day, DayMatch dayMatch)
{
    static const QRegularExpression plainDay(QStringLiteral("^[0-9-]+$"));
    if (dayMatch == DayMatch::Range && plainDay.match(day).hasMatch()) {
        QString above = day;
        above.back() = QChar(above.back().unicode() + 1);
        return QStringLiteral("(") + column + QStringLiteral(" >= ") + SqlStatement::value(day) + QStringLiteral(" AND ")
            + column + QStringLiteral(" < ") + SqlStatement::value(above) + QStringLiteral(")");
    }
    // The pattern is the date (digits and "-", nothing to escape) and a "%".
    return column + QStringLiteral(" LIKE ") + SqlStatement::value(day + QLatin1Char('%'));
}

SqlStatement VisitTabCondition(const QString& tabKey, const QString& today, bool areas, DayMatch dayMatch)
{
    // A day is matched as the date prefix of the time texts.
    auto like = [&](const QString& column) { return DayCondition(column, today, dayMatch); };
    const SqlStatement t = SqlStatement::value(today);

    if (sameKey(tabKey, QStringLiteral("Dagens"))) {
        return QStringLiteral("( ") + like(QStringLiteral("[CheckIn]")) + QStringLiteral(" OR ")
            + like(QStringLiteral("[CheckUt]")) + QStringLiteral(" OR ") + like(QStringLiteral("[GiltFrom]"))
            + QStringLiteral(" OR ( [GiltFrom] <= ") + t + QStringLiteral(" AND [GiltTom] >= ") + t
            + QStringLiteral(" ) )");
    }
    if (sameKey(tabKey, QStringLiteral("Bokade")))
        return QStringLiteral("[Status] = ") + SqlStatement::value(QStringLiteral("1"));
    if (sameKey(tabKey, QStringLiteral("EjKlara"))) {
        if (areas)
            return QStringLiteral("([Status] = '' or [Status] = ")
                + SqlStatement::value(QStringLiteral("6")) + QStringLiteral(" or [Status] = ")
                + SqlStatement::value(QStringLiteral("7")) + QStringLiteral(")");
        return SqlStatement(QStringLiteral("[Status] = ''"));
    }
    if (sameKey(tabKey, QStringLiteral("DagensBokade")))
        return QStringLiteral("(") + like(QStringLiteral("[GiltFrom]")) + QStringLiteral(") and ([Status] = ")
            + SqlStatement::value(QStringLiteral("1")) + QStringLiteral(")");
    if (sameKey(tabKey, QStringLiteral("DagensIncheckade")))
        return QStringLiteral("((") + like(QStringLiteral("[CheckIn]")) + QStringLiteral(") and ([Status] = ")
            + SqlStatement::value(QStringLiteral("2")) + QStringLiteral("))");
    if (sameKey(tabKey, QStringLiteral("Incheckade")))
        return QStringLiteral("([Status] = ") + SqlStatement::value(QStringLiteral("2")) + QStringLiteral(")");
    return SqlStatement();
}

SqlStatement OwnTabCondition(const QString& ownTabKey)
{
    const QString rules = VisitListHooks::tabs().ownTabRules(ownTabKey);
    if (rules.trimmed().isEmpty())
        return SqlStatement();
    return TabRulesToSql(rules);
}

SqlStatement VisitListStatement(const QString& extraVisitorNumber, SqlStatement* whereOut, SqlStatement* rowQuestion)
{
    const QString table = CurrentVisitTable();
    const QString tabKey = VisitListHooks::controls().activeTabKey();
    const FilterPairs pairs = readFilterPairs(true);
    const SqlStatement r = recipientFilter(pairs);
    const SqlStatement c = activeTabCondition(tabKey);
    auto whereWith = [&](const SqlStatement& f) {
        SqlStatement w = quickFilterBase();
        w = joinAnd(w, SqlStatement(QStringLiteral("([id_person] <> 'nopers')")), QStringLiteral(" AND "));
        if (!f.isEmpty())
            w = w + QStringLiteral(" AND ") + parenthesised(f);
        if (!r.isEmpty())
            w = w + QStringLiteral(" AND ") + parenthesised(recipientSubselect(r));
        w = withUserRules(w);
        if (!c.isEmpty())
            w = w + QStringLiteral(" AND ") + parenthesised(c);
        if (!extraVisitorNumber.isEmpty())
            w = parenthesised(w) + QStringLiteral(" or ([id] = ") + SqlStatement::value(extraVisitorNumber)
                + QStringLiteral(")");
        return w;
    };
    const SqlStatement w = whereWith(visitFilter(pairs, table, true, c));
    // The remembered condition is reused on the other visit tables (the
    // global replace of listed rows), so it names no table's own index.
    const bool plainWanted = whereOut || rowQuestion;
    const SqlStatement plain = plainWanted ? whereWith(visitFilter(pairs, table, false)) : SqlStatement();
    if (whereOut)
        *whereOut = plain;

    const bool alla = sameKey(tabKey, QStringLiteral("Alla"));
    auto over = [&](const SqlStatement& where, const SqlStatement& earlierWhere) {
        SqlStatement statement = QStringLiteral("Select * From [%1] Where ").arg(table) + where;
        if (alla) {
            // The same statement over the earlier visits; the values stay bound,
            // so only the names of the statement are renamed, never a typed value.
            // Its search is built for the earlier visits' own search indexes.
            // "union all": a row is either current or earlier (a move takes it
            // out of Besokare in the same transaction), so there is nothing to
            // merge, and the rows stream: the first screenful comes as soon as
            // the engine finds it instead of after every row of both tables.
            SqlStatement earlier = QStringLiteral("Select * From [%1] Where ").arg(table) + earlierWhere;
            earlier.text.replace(table, kBesOld, Qt::CaseSensitive);
            statement = statement + QStringLiteral(" union all ") + earlier;
        }
        return AdaptSqlDialect(statement);
    };
    if (rowQuestion)
        *rowQuestion = over(plain, plain);
    return over(w, alla ? whereWith(visitFilter(pairs, kBesOld)) : w);
}

namespace {

int listGeneration = 0; // moves with every list built: a count of an older list is dropped

// Keys of the status bar's two numbers among the tab keys of one count request.
const QString kListRowsKey = QStringLiteral("\t list rows");
const QString kTableRowsKey = QStringLiteral("\t table rows");

// The tab captions without their counts, or with the counts of the record.
void setTabCaptions(const ListCounts::Results* counts)
{
    VisitListControls& c = VisitListHooks::controls();
    const QStringList keys = VisitListHooks::tabs().tabKeys();
    for (int i = 0; i < c.tabCount(); ++i) {
        QString caption = c.tabCaption(i);
        if (const qsizetype cut = caption.indexOf(QLatin1String(" (")); cut >= 0)
            caption.truncate(cut);
        if (counts) {
            const auto n = counts->constFind(keys.value(i));
            caption += QStringLiteral(" (") + (n == counts->cend() ? QString() : QString::number(qMax(0, *n)))
                + QStringLiteral(")");
        }
        c.setTabCaption(i, caption);
    }
}

// The status bar's "rows/table rows" and, with withTabs, the tab captions'
// counts of the list as it stands. The engine counts on the counting thread
// (ListCounts) and the numbers are shown when they come, unless the list was
// built again meanwhile; without an event loop they are counted here.
void showListCounts(bool withTabs)
{
    TfrmDbLite* module = frmDbLite();
    if (!module || !EnsureDbAlive())
        return;
    const Dataset& list = module->Table1;
    const bool tabCounts = withTabs && ShowTabCounts;
    if (withTabs && !tabCounts)
        setTabCaptions(nullptr);
    QList<ListCounts::Count> counts;
    const int listRows = list.canFetchMore() ? -1 : list.rowCount();
    QStringList listRowKeys;
    if (listRows < 0) {
        for (const SqlStatement& part : VisitListRowCountStatements(list.statement())) {
            listRowKeys << kListRowsKey + QString::number(listRowKeys.size());
            counts.append({ listRowKeys.last(), part });
        }
    }
    counts.append({ kTableRowsKey, CountRowsStatement(CurrentVisitTableName, SqlStatement()) });
    if (tabCounts) {
        for (const TabCountStatement& count : VisitTabCountStatements())
            counts.append({ count.tabKey, count.statement });
    }
    auto show = [generation = listGeneration, listRows, listRowKeys, tabCounts, counts](const ListCounts::Results& counted) {
        if (generation != listGeneration || !frmDbLite())
            return;
        // No second connection: counted on the desk's own.
        const ListCounts::Results results = counted.isEmpty() ? ListCounts::countNow(connection(), counts) : counted;
        int rows = listRows;
        if (rows < 0) {
            rows = 0;
            for (const QString& key : listRowKeys)
                rows = rows < 0 || results.value(key, -1) < 0 ? -1 : rows + results.value(key);
        }
        VisitListHooks::controls().setStatusText(QString::number(qMax(0, rows)) + QLatin1Char('/')
                                                 + QString::number(qMax(0, results.value(kTableRowsKey))));
        if (tabCounts)
            setTabCaptions(&results);
    };
    const QSqlDatabase db = connection();
    if (!ListCounts::request(db, counts, show))
        show(ListCounts::countNow(db, counts));
}

} // namespace

void ShowVisitListCounts() { showListCounts(false); }

bool BuildVisitListQuery(bool keepWidths, const QString& extraVisitorNumber, QString* error)
{
    if (ListRefreshSuspended)
        return false;
    TfrmDbLite* module = frmDbLite();
    if (!module) {
        if (error)
            *error = QStringLiteral("The database is not open");
        return false;
    }
    VisitListControls& c = VisitListHooks::controls();
    c.setBusy(true);
    c.setClearEnabled(false);

    CurrentVisitTableName = CurrentVisitTable();
    SqlStatement where;
    SqlStatement rowQuestion;
    const SqlStatement statement = VisitListStatement(extraVisitorNumber, &where, &rowQuestion);
    LastListWhere = where;

    Dataset& list = module->Table1;
    if (keepWidths && list.isActive())
        c.storeGridColumnWidths();
    const QString sort = list.sort();
    list.close();
    // The first screenful is read at once, the rest as the grid scrolls to it.
    list.setFetchChunk(kVisitListChunk);
    LastSqlText = statement.isRefused() ? statement.error : statement.displayText(Dialect::of(connection()));
    const bool alla = sameKey(c.activeTabKey(), QStringLiteral("Alla"));
    // The counts of the list before are of no use now, and would take the
    // engine from the new list's statement.
    ListCounts::drop(module->ADOConnection1());
    const bool opened = !statement.isRefused()
        && list.open(module->ADOConnection1(), statement, alla ? QString() : CurrentVisitTableName);
    if (!opened) {
        if (error)
            *error = statement.isRefused() ? statement.error : list.lastError();
        c.setBusy(false);
        return false;
    }
    // The visit returned to is looked for among rows not read yet by its
    // number, without the engine building the list's word search first.
    if (!rowQuestion.isRefused())
        list.setRowQuestion(rowQuestion);
    ApplyVisitGridSettings();
    if (!sort.isEmpty())
        list.setSort(sort);
    c.markSortColumn();
    c.setClearEnabled(true);
    // Counted by the engine beside the desk: the first screenful, typing and
    // clicks never wait for a count.
    ++listGeneration;
    showListCounts(true);
    c.setBusy(false);
    return true;
}

// --- counts ------------------------------------------------------------------------------------

QList<TabCountStatement> VisitTabCountStatements()
{
    QList<TabCountStatement> out;
    // The same quick filters as the list. A "mottag." filter counts through
    // the recipient sub-select as the list shows it, so that a tab's count
    // is the number of rows the tab lists.
    // The filters of each table read that table's own search indexes.
    const FilterPairs pairs = readFilterPairs(true);
    const SqlStatement r = recipientFilter(pairs);
    auto baseOf = [&](const QString& table) {
        SqlStatement base = quickFilterBase();
        const SqlStatement f = visitFilter(pairs, table);
        if (!f.isEmpty())
            base = joinAnd(base, parenthesised(f), QStringLiteral(" AND "));
        if (!r.isEmpty())
            base = joinAnd(base, parenthesised(recipientSubselect(r)), QStringLiteral(" AND "));
        return withUserRules(base);
    };
    const SqlStatement b = baseOf(kBesokare);

    const QString today = todayText();
    const bool areas = areasInUse();
    auto withTab = [&](const SqlStatement& tab) { return joinAnd(b, parenthesised(tab), QStringLiteral(" and ")); };
    auto add = [&out](const QString& key, const QString& table, const SqlStatement& condition) {
        out.append({ key, CountRowsStatement(table, condition) });
    };

    for (const QString& key : VisitListHooks::tabs().tabKeys()) {
        if (sameKey(key, QStringLiteral("Aktiva"))) {
            add(key, kBesokare, b);
        } else if (sameKey(key, QStringLiteral("Arkiv"))) {
            add(key, kBesArc, baseOf(kBesArc));
        } else if (sameKey(key, QStringLiteral("DagensIncheckade"))) {
            // Today's check-ins, also those already checked out again.
            add(key, kBesokare, withTab(DayCondition(QStringLiteral("[CheckIn]"), today, dayMatchHere())));
        } else if (!isOwnTabKey(key)) {
            const SqlStatement tab = VisitTabCondition(key, today, areas, dayMatchHere());
            if (!tab.isEmpty())
                add(key, kBesokare, withTab(tab));
        }
    }
    for (const QString& key : VisitListHooks::tabs().ownTabKeys()) {
        const SqlStatement own = OwnTabCondition(key);
        add(key, kBesokare, own.isEmpty() ? b : withTab(own));
    }
    return out;
}

QString CountVisitsPerTabFiltered()
{
    QString record;
    if (!EnsureDbAlive() || !frmDbLite())
        return record;
    for (const TabCountStatement& count : VisitTabCountStatements())
        record = SetRecordValue(count.tabKey, QString::number(qMax(0, countOf(count.statement))), record);
    return record;
}

QString CountVisitsPerTab()
{
    QString record;
    if (!EnsureDbAlive() || !frmDbLite())
        return record;
    const SqlStatement all(QStringLiteral("SELECT Count(*) FROM [Besokare]"));
    auto put = [&](const QString& key, const SqlStatement& statement) {
        const int n = countOf(statement);
        if (n >= 0)
            record = SetRecordValue(key, QString::number(n), record);
    };
    put(QStringLiteral("Aktiva"), all);
    put(QStringLiteral("Dagens"),
        all + QStringLiteral(" where ") + VisitTabCondition(QStringLiteral("Dagens"), todayText(), false, dayMatchHere()));
    put(QStringLiteral("Bokade"),
        all + QStringLiteral("\r\nwhere [Status] = ") + SqlStatement::value(QStringLiteral("1")) + QStringLiteral(" "));
    put(QStringLiteral("Arkiv"), SqlStatement(QStringLiteral("SELECT Count(*) FROM [BesArc]")));
    return record;
}

// MariaDB builds a whole union before it counts it; a part of its own it
// counts over its table.
QList<SqlStatement> VisitListRowCountStatements(const SqlStatement& select)
{
    QList<SqlStatement> counts;
    for (const SqlStatement& part : UnionSelects(select))
        counts << QStringLiteral("SELECT COUNT(*) FROM (") + CountingForm(part) + QStringLiteral(") zz_rows");
    return counts;
}

int VisitListRowCount()
{
    TfrmDbLite* module = frmDbLite();
    return module ? qMax(0, module->Table1.totalRowCount()) : 0;
}

int CountVisitTableRows() { return CountRows(CurrentVisitTableName); }

int CountRows(const QString& table, QString* error)
{
    if (!EnsureDbAlive() || !frmDbLite())
        return 0;
    const SqlStatement statement = QStringLiteral("SELECT Count(*) FROM ") + tableName(table);
    const QSqlDatabase db = connection();
    QSqlQuery q;
    if (!DbExec(AdaptSqlDialect(statement), db, &q)) {
        if (error)
            *error = ReportDbErrors(db);
        return 0;
    }
    if (!q.next())
        return 0;
    return q.value(0).toInt();
}

SqlStatement CountRowsStatement(const QString& table, const SqlStatement& condition)
{
    SqlStatement statement = QStringLiteral("SELECT Count(*) FROM ") + tableName(table);
    if (!condition.isEmpty())
        statement = statement + QStringLiteral(" where ") + CountingForm(condition);
    return AdaptSqlDialect(statement);
}

int CountRowsWhere(const QString& table, const SqlStatement& condition)
{
    if (!EnsureDbAlive() || !frmDbLite())
        return 0;
    return qMax(0, countOf(CountRowsStatement(table, condition)));
}

TDateTime MaxChanged(const QString& table, const SqlStatement& condition)
{
    if (!EnsureDbAlive() || !frmDbLite())
        return 0;
    SqlStatement statement = QStringLiteral("SELECT Max([Changed]) FROM ") + tableName(table);
    if (!condition.isEmpty())
        statement = statement + QStringLiteral(" where ") + condition;
    QSqlQuery q;
    if (!DbExec(AdaptSqlDialect(statement), connection(), &q) || !q.next())
        return 0;
    return DbDateTimeValue(q.value(0));
}

bool VisitsChangedSinceLastPoll()
{
    const TDateTime newest = MaxChanged(kBesokare, SqlStatement());
    if (newest <= 0 || wholeSeconds(newest) <= wholeSeconds(LastChangePoll))
        return false;
    LastChangePoll = newest;
    return true;
}

// --- current row and sort ------------------------------------------------------------------------

void RememberCurrentVisit(const Dataset& dataset)
{
    RememberedVisitId.clear();
    if (dataset.isActive() && !dataset.isEmpty())
        RememberedVisitId = dataset.text(QStringLiteral("ID"));
}

// Only the rows the list read to show its first screenful are looked at: a
// visitor number recurs among the earlier visits, and reading on until it
// comes would read and hold most of a long list. A visit not among them
// leaves the list on its first row.
bool ReturnToRememberedVisit(Dataset& dataset)
{
    if (RememberedVisitId.isEmpty() || !dataset.isActive() || dataset.isEmpty())
        return false;
    return dataset.hasField(QStringLiteral("ID"))
        && dataset.locateInRowsRead(QStringLiteral("ID"), { RememberedVisitId });
}

bool LocateValue(const QString& fieldName, const QString& value, Dataset& dataset)
{
    if (!dataset.isActive() || !dataset.hasField(fieldName))
        return false;
    return dataset.locate(fieldName, { value });
}

bool SetVisitListSort(const QString& sortText)
{
    TfrmDbLite* module = frmDbLite();
    return module && SetDatasetSort(sortText, module->Table1);
}

bool SetDatasetSort(const QString& sortText, Dataset& dataset) { return dataset.setSort(sortText); }

QString GetDatasetSort(const Dataset* dataset)
{
    if (dataset)
        return dataset->sort();
    TfrmDbLite* module = frmDbLite();
    return module ? module->Table1.sort() : QString();
}
