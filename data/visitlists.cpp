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
#include "data/rowrecords.h"
#include "data/rulelists.h"
#include "data/sqlconditions.h"
#include "data/visittabs.h"

#include "foundation/datetext.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <vector>

namespace {

const QString kBesokare = QStringLiteral("Besokare");
const QString kBesArc = QStringLiteral("BesArc");
const QString kBesOld = QStringLiteral("BesOld");
constexpr int kVisitListChunk = 200;

bool sameKey(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString todayText() { return IsoDate(Clock::today()); }

QSqlDatabase connection()
{
    TfrmDbLite* module = frmDbLite();
    return module ? module->ADOConnection1() : QSqlDatabase();
}

// SQLite's LIKE is the Swedish like() of the connection, which no index
// serves: there a day is asked for as a range of the time texts. MariaDB
// reads the range around the day and tests the LIKE on it.
DayMatch dayMatchOf(const QSqlDatabase& db)
{
    const Dialect& dialect = Dialect::of(db);
    if (dialect.engine() == SqlEngine::Sqlite)
        return DayMatch::Range;
    return dialect.isMySql() ? DayMatch::Bounded : DayMatch::Like;
}

DayMatch dayMatchHere() { return dayMatchOf(connection()); }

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

// The statement in the identifier quotes of the request's engine.
SqlStatement inDialect(const SqlStatement& statement, const QSqlDatabase& db)
{
    SqlStatement out = statement;
    out.text = Dialect::of(db).adaptIdentifierQuotes(statement.text);
    return out;
}

// The visitor number of the number box: six characters, zero-padded on the
// left, a longer text cut to its first six.
QString paddedVisitorNumber(const QString& text) { return PadLeft(6, text, true, QLatin1Char('0')); }

struct FilterPairs {
    QStringList visitFields, visitValues;
    QStringList recipientFields, recipientValues;
};

// The filter boxes of the request; a "mottag." field becomes a recipient
// pair and its visit pair is emptied.
FilterPairs filterPairs(const VisitListRequest& request)
{
    FilterPairs pairs;
    for (const VisitListFilter& filter : request.filters) {
        const qsizetype at = filter.field.indexOf(QLatin1String("mottag."), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            pairs.recipientFields << filter.field.mid(at + 7);
            pairs.recipientValues << filter.value;
            pairs.visitFields << QString();
            pairs.visitValues << QString();
        } else {
            pairs.visitFields << filter.field;
            pairs.visitValues << filter.value;
            pairs.recipientFields << QString();
            pairs.recipientValues << QString();
        }
    }
    return pairs;
}

bool anyValue(const QStringList& values)
{
    return std::any_of(values.cbegin(), values.cend(), [](const QString& v) { return !v.isEmpty(); });
}

// With indexed, the condition may read the table's search indexes and then
// holds for that table only; without, it holds on every visit table. The
// rows must also meet tab (the list's tab condition), which a word search
// may then test in the words it looks up.
SqlStatement visitFilter(const VisitListRequest& request, const FilterPairs& pairs, const QString& table,
                         bool indexed = true, const SqlStatement& tab = SqlStatement())
{
    // No value to filter by: no condition, so the table's columns are not looked up.
    if (!anyValue(pairs.visitValues))
        return SqlStatement();
    const SqlScope scope(request.db, table);
    return FilterCondition(pairs.visitFields, pairs.visitValues, request.searchedFields, request.visitTextFields,
                           indexed ? scope.carrying(tab) : scope.withoutSearchIndexes(), true);
}

SqlStatement recipientFilter(const VisitListRequest& request, const FilterPairs& pairs)
{
    if (!anyValue(pairs.recipientValues))
        return SqlStatement();
    const SqlScope scope(request.db, QStringLiteral("Mottag"));
    return FilterCondition(pairs.recipientFields, pairs.recipientValues, request.recipientFields,
                           request.recipientFields, scope, true);
}

// The recipient and visitor-number parts every list and count starts from.
SqlStatement quickFilterBase(const VisitListRequest& request)
{
    SqlStatement w;
    if (!request.recipientId.isEmpty())
        w = joinAnd(w, QStringLiteral("[id_mottag] = ") + SqlStatement::value(request.recipientId),
                    QStringLiteral(" AND "));
    const QString number = request.visitorNumber.trimmed();
    if (!number.isEmpty())
        w = joinAnd(w, QStringLiteral("[ID] = ") + SqlStatement::value(paddedVisitorNumber(number)),
                    QStringLiteral(" AND "));
    return w;
}

SqlStatement recipientSubselect(const SqlStatement& r)
{
    return QStringLiteral("([id_mottag] in (select [id_mottag] from [Mottag] where ") + r + QStringLiteral("))");
}

SqlStatement withUserRules(const SqlStatement& w, const SqlStatement& rules)
{
    if (rules.isEmpty())
        return w;
    if (w.isEmpty())
        return parenthesised(rules);
    return parenthesised(w) + QStringLiteral(" and ") + parenthesised(rules);
}

// An own tab's rule list as a condition over the visit table; empty when it
// has none, refused when a rule cannot be made safe.
SqlStatement ownTabCondition(const VisitListRequest& request, const QString& rules)
{
    if (SplitRuleList(rules).isEmpty())
        return SqlStatement();
    return TabRulesToSqlFor(rules, TextFieldNamesOfTable(kBesokare, request.db), SqlScope(request.db, kBesokare),
                            ParseIsoDateTime(request.today));
}

// The days up to this many visits, by the engine's estimate, are listed
// (DayMatch::Listed): the list of the day's visits is made before the first
// row comes, which a busy day pays for, where the table read in its order
// gives the first page of the day's visits at once.
constexpr qint64 kListedDayVisits = 10000;

// The choice for a day is kept a while on the connection's link: the
// engine's estimate moves little between one opening of "Dagens" and the
// next, and asking it is a round trip before every opening.
constexpr qint64 kKeptDayMatchMs = 5 * 60 * 1000;

struct KeptDayMatch {
    quint64 link = 0;
    QString database;
    QString day;
    DayMatch match = DayMatch::Like;
    qint64 at = 0; // on the monotonic clock

    bool sameAsked(const KeptDayMatch& other) const
    {
        return link == other.link && database == other.database && day == other.day;
    }
};

QMutex keptDayMatchMutex;
KeptDayMatch keptDayMatchOf; // link 0: none

qint64 monotonicMs()
{
    static QElapsedTimer clock;
    static std::once_flag started;
    std::call_once(started, [] { clock.start(); });
    return clock.elapsed();
}

std::optional<DayMatch> keptDayMatch(const KeptDayMatch& asked)
{
    QMutexLocker lock(&keptDayMatchMutex);
    if (asked.link == 0 || !keptDayMatchOf.sameAsked(asked) || monotonicMs() - keptDayMatchOf.at > kKeptDayMatchMs)
        return std::nullopt;
    return keptDayMatchOf.match;
}

void keepDayMatch(const KeptDayMatch& asked, DayMatch match)
{
    if (asked.link == 0)
        return;
    QMutexLocker lock(&keptDayMatchMutex);
    keptDayMatchOf = asked;
    keptDayMatchOf.match = match;
    keptDayMatchOf.at = monotonicMs();
}

// How the list itself reads "Dagens" of the current visits: on MariaDB, a
// day of few visits and no filter by the list of them (by the engine's
// estimate, kept a while as above). A filter keeps the plain form, which its own
// index (the name's, the words') tests as it goes.
DayMatch listDayMatch(const VisitListRequest& request, bool filtered)
{
    const DayMatch plain = dayMatchOf(request.db);
    if (plain != DayMatch::Bounded || filtered || !sameKey(request.tabKey, QStringLiteral("Dagens"))
        || VisitListTable(request.tabKey) != kBesokare)
        return plain;
    const KeptDayMatch asked { Dialect::linkSerial(request.db), request.db.databaseName(), request.today };
    if (const std::optional<DayMatch> kept = keptDayMatch(asked))
        return *kept;
    const Dialect& dialect = Dialect::of(request.db);
    QList<SqlStatement> terms;
    for (const char* column : { "CHECKIN", "CHECKUT", "GILTFROM" })
        terms << DayCondition(dialect.quoteIdentifier(QLatin1String(column)), request.today, plain);
    const QList<qint64> visits = SqlScope(request.db, kBesokare).estimatedRows(kBesokare, terms);
    if (visits.size() != terms.size())
        return plain;
    const DayMatch chosen
        = std::accumulate(visits.cbegin(), visits.cend(), qint64(0)) <= kListedDayVisits ? DayMatch::Listed : plain;
    keepDayMatch(asked, chosen);
    return chosen;
}

// The condition of the active tab; with dayMatch for a standard tab.
SqlStatement activeTabCondition(const VisitListRequest& request, DayMatch dayMatch)
{
    if (IsOwnTabKey(request.tabKey))
        return ownTabCondition(request, request.ownTabRules);
    return VisitTabCondition(request.tabKey, request.today, request.areasInUse, dayMatch);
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

} // namespace

// --- the list ----------------------------------------------------------------------------

VisitListRequest SessionVisitListRequest(const QString& tabKey, const QList<VisitListFilter>& filters,
                                         const Dataset* list)
{
    VisitListRequest request;
    request.tabKey = tabKey;
    request.ownTabRules = IsOwnTabKey(tabKey) ? OwnTabRules(tabKey) : QString();
    request.filters = filters;
    request.userRules = DataHooks::desk().userDbRules();
    request.today = todayText();
    request.areasInUse = DataHooks::accessControl().areasInUse();
    request.db = connection();
    request.tabs = VisitListTabs();
    // The field lists cost a look at the tables: a list without a filter value has no use for them.
    if (std::any_of(filters.cbegin(), filters.cend(), [](const VisitListFilter& f) { return !f.value.isEmpty(); })) {
        const QString table = VisitListTable(tabKey);
        request.searchedFields = list ? VisitListSearchedFields(*list, table) : TableFieldList(false, table);
        request.visitTextFields = VisitTextFieldNames();
        request.recipientFields = RecipientFieldList(false);
    }
    return request;
}

QString VisitListSearchedFields(const Dataset& list, const QString& table)
{
    if (list.isActive())
        return VisibleFieldList(list, false, table);
    return TableFieldList(false, table);
}

QString VisitListTable(const QString& tabKey)
{
    return sameKey(tabKey, QStringLiteral("Arkiv")) ? kBesArc : kBesokare;
}

void PrepareVisitListReads(const QSqlDatabase& db)
{
    if (!db.isOpen() || Dialect::of(db).engine() != SqlEngine::MySql)
        return;
    const Dialect& dialect = Dialect::of(db);
    for (const QString& table : { kBesokare, kBesArc, kBesOld }) {
        // The declarations are kept by the result's description, which an
        // empty selection of the table's rows gives as a list's does.
        QSqlQuery q;
        if (!RunStatement(SqlStatement(QStringLiteral("SELECT * FROM [%1] WHERE 1 = 0").arg(table)), db, q, nullptr))
            continue;
        const QByteArray columns = Dialect::resultColumns(q);
        q.finish();
        if (!columns.isEmpty())
            dialect.columnDeclarations(db, table, columns);
    }
    VisitListRequest request = SessionVisitListRequest(QStringLiteral("Dagens"));
    request.db = db;
    listDayMatch(request, false);
}

SqlStatement DayCondition(const QString& column, const QString& day, DayMatch dayMatch)
{
    static const QRegularExpression plainDay(QStringLiteral("^[0-9-]+$"));
    const SqlStatement like = column + QStringLiteral(" LIKE ") + SqlStatement::value(day + QLatin1Char('%'));
    if ((dayMatch == DayMatch::Bounded || dayMatch == DayMatch::Listed) && plainDay.match(day).hasMatch()
        && day.back().isDigit()) {
        // Every text that begins with the day weighs, at the day's last
        // digit, more than that digit less one and less than it plus one
        // (a letter after "9"), whatever follows; "(... LIKE ...) = 1" is the
        // LIKE, tested on each text the range finds.
        const char16_t last = day.back().unicode();
        QString below = day;
        below.back() = QChar(last - 1);
        below += QChar(0xFFFF);
        QString above = day;
        above.back() = last == u'9' ? QChar(u'A') : QChar(last + 1);
        return QStringLiteral("(") + column + QStringLiteral(" > ") + SqlStatement::value(below) + QStringLiteral(" AND ")
            + column + QStringLiteral(" < ") + SqlStatement::value(above) + QStringLiteral(" AND (") + like
            + QStringLiteral(") = 1)");
    }
    if (dayMatch == DayMatch::Range && plainDay.match(day).hasMatch()) {
        QString above = day;
        above.back() = QChar(above.back().unicode() + 1);
        return QStringLiteral("(") + column + QStringLiteral(" >= ") + SqlStatement::value(day) + QStringLiteral(" AND ")
            + column + QStringLiteral(" < ") + SqlStatement::value(above) + QStringLiteral(")");
    }
    // The pattern is the date (digits and "-", nothing to escape) and a "%".
    return like;
}

SqlStatement VisitTabCondition(const QString& tabKey, const QString& today, bool areas, DayMatch dayMatch)
{
    // A day is matched as the date prefix of the time texts.
    auto like = [&](const QString& column) { return DayCondition(column, today, dayMatch); };
    const SqlStatement t = SqlStatement::value(today);

    if (sameKey(tabKey, QStringLiteral("Dagens")) && dayMatch == DayMatch::Listed) {
        // A visit may be in several of the lists: the visits are those whose
        // key is in any, each once.
        const QString visits = QStringLiteral("select [ID_Visit] from [Besokare] where ");
        return QStringLiteral("([ID_Visit] in (select [ID_Visit] from (") + visits + like(QStringLiteral("[CheckIn]"))
            + QStringLiteral(" union all ") + visits + like(QStringLiteral("[CheckUt]")) + QStringLiteral(" union all ")
            + visits + like(QStringLiteral("[GiltFrom]")) + QStringLiteral(" union all ") + visits
            + QStringLiteral("[GiltTom] >= ") + t + QStringLiteral(" AND [GiltFrom] <= ") + t
            + QStringLiteral(") zz_day))");
    }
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

VisitListStatements VisitListStatementsOf(const VisitListRequest& request, bool plainParts)
{
    VisitListStatements out;
    const QString table = VisitListTable(request.tabKey);
    out.table = table;
    const FilterPairs pairs = filterPairs(request);
    const SqlStatement r = recipientFilter(request, pairs);
    // The list reads its rows by its own form of the tab; the condition
    // reused on the other tables and the row question keep the form that
    // holds on every visit table.
    const bool filtered = !quickFilterBase(request).isEmpty() || anyValue(pairs.visitValues) || !r.isEmpty();
    const DayMatch anyTable = dayMatchOf(request.db);
    const DayMatch listed = listDayMatch(request, filtered);
    const SqlStatement plainTab = activeTabCondition(request, anyTable);
    const SqlStatement listTab = listed == anyTable ? plainTab : activeTabCondition(request, listed);
    auto whereWith = [&](const SqlStatement& f, const SqlStatement& c) {
        SqlStatement w = quickFilterBase(request);
        w = joinAnd(w, SqlStatement(QStringLiteral("([id_person] <> 'nopers')")), QStringLiteral(" AND "));
        if (!f.isEmpty())
            w = w + QStringLiteral(" AND ") + parenthesised(f);
        if (!r.isEmpty())
            w = w + QStringLiteral(" AND ") + parenthesised(recipientSubselect(r));
        w = withUserRules(w, request.userRules);
        if (!c.isEmpty())
            w = w + QStringLiteral(" AND ") + parenthesised(c);
        if (!request.extraVisitorNumber.isEmpty())
            w = parenthesised(w) + QStringLiteral(" or ([id] = ") + SqlStatement::value(request.extraVisitorNumber)
                + QStringLiteral(")");
        return w;
    };
    const SqlStatement w = whereWith(visitFilter(request, pairs, table, true, listTab), listTab);
    // The plain condition is reused on the other visit tables (the global
    // replace of listed rows), so it names no table's own index.
    const SqlStatement plain
        = plainParts ? whereWith(visitFilter(request, pairs, table, false), plainTab) : SqlStatement();
    out.where = plain;

    out.twoTables = sameKey(request.tabKey, QStringLiteral("Alla"));
    auto over = [&](const SqlStatement& where, const SqlStatement& earlierWhere) {
        SqlStatement statement = QStringLiteral("Select * From [%1] Where ").arg(table) + where;
        if (out.twoTables) {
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
        return inDialect(statement, request.db);
    };
    if (plainParts)
        out.rowQuestion = over(plain, plain);
    out.select = over(w, out.twoTables ? whereWith(visitFilter(request, pairs, kBesOld), plainTab) : w);
    return out;
}

namespace {

bool sameStatement(const SqlStatement& a, const SqlStatement& b)
{
    return a.text == b.text && a.binds == b.binds && a.error == b.error;
}

// The statements of a list built before, and the text they are shown by.
struct BuiltVisitList {
    VisitListRequest request;
    QString driver;
    VisitListStatements statements;
    QString shownText;
};

// Whether the statements of the request come from the request alone: a
// standard tab without a filter value looks up no table's columns or search
// indexes, and asks the engine nothing (only MariaDB's "Dagens" asks its estimates).
bool builtFromRequestAlone(const VisitListRequest& request)
{
    if (IsOwnTabKey(request.tabKey) || !request.ownTabRules.isEmpty()
        || std::any_of(request.filters.cbegin(), request.filters.cend(),
                       [](const VisitListFilter& f) { return !f.value.isEmpty(); }))
        return false;
    return dayMatchOf(request.db) != DayMatch::Bounded || !sameKey(request.tabKey, QStringLiteral("Dagens"));
}

bool sameListRequest(const BuiltVisitList& built, const VisitListRequest& request)
{
    const VisitListRequest& r = built.request;
    return r.tabKey == request.tabKey && r.today == request.today && r.recipientId == request.recipientId
        && r.visitorNumber == request.visitorNumber && r.extraVisitorNumber == request.extraVisitorNumber
        && r.areasInUse == request.areasInUse && sameStatement(r.userRules, request.userRules)
        && r.db.connectionName() == request.db.connectionName() && built.driver == request.db.driverName();
}

constexpr int kBuiltListsKept = 16;

// The lists built on this thread, the most recent last.
std::vector<BuiltVisitList>& builtVisitLists()
{
    thread_local std::vector<BuiltVisitList> built;
    return built;
}

// The statements of the request, as built before for the same request when
// they come from it alone; *shownText their text with the values written in.
VisitListStatements statementsFor(const VisitListRequest& request, QString* shownText)
{
    if (!builtFromRequestAlone(request)) {
        VisitListStatements statements = VisitListStatementsOf(request);
        shownText->clear();
        return statements;
    }
    std::vector<BuiltVisitList>& built = builtVisitLists();
    for (auto it = built.begin(); it != built.end(); ++it) {
        if (sameListRequest(*it, request)) {
            *shownText = it->shownText;
            return it->statements;
        }
    }
    BuiltVisitList entry;
    entry.request.tabKey = request.tabKey;
    entry.request.today = request.today;
    entry.request.recipientId = request.recipientId;
    entry.request.visitorNumber = request.visitorNumber;
    entry.request.extraVisitorNumber = request.extraVisitorNumber;
    entry.request.areasInUse = request.areasInUse;
    entry.request.userRules = request.userRules;
    entry.request.db = request.db;
    entry.driver = request.db.driverName();
    entry.statements = VisitListStatementsOf(request);
    const SqlStatement& select = entry.statements.select;
    entry.shownText = select.isRefused() ? select.error : select.displayText(Dialect::of(request.db));
    *shownText = entry.shownText;
    if (int(built.size()) >= kBuiltListsKept)
        built.erase(built.begin());
    built.push_back(entry);
    return entry.statements;
}

bool openVisitList(Dataset& list, const QSqlDatabase& db, const VisitListStatements& statements, const QString& shownText,
                   DatasetModel* grid, QString* error)
{
    const SqlStatement& statement = statements.select;
    const QString sort = list.sort();
    list.close();
    // The first screenful is read at once, the rest as the grid scrolls to it.
    list.setFetchChunk(kVisitListChunk);
    if (!shownText.isEmpty())
        LastSqlText = shownText;
    else
        LastSqlText = statement.isRefused() ? statement.error : statement.displayText(Dialect::of(db));
    // The counts of the list before are of no use now, and would take the
    // engine from the new list's statement.
    ListCounts::drop(db);
    if (statement.isRefused() || !list.open(db, statement, statements.keyTable())) {
        if (error)
            *error = statement.isRefused() ? statement.error : list.lastError();
        return false;
    }
    // The visit returned to is looked for among rows not read yet by its
    // number, without the engine building the list's word search first.
    if (!statements.rowQuestion.isEmpty() && !statements.rowQuestion.isRefused())
        list.setRowQuestion(statements.rowQuestion);
    ApplyVisitGridSettings(grid, &list);
    if (!sort.isEmpty())
        list.setSort(sort);
    return true;
}

} // namespace

bool OpenVisitList(Dataset& list, const QSqlDatabase& db, const VisitListStatements& statements, DatasetModel* grid,
                   QString* error)
{
    return openVisitList(list, db, statements, QString(), grid, error);
}

bool OpenVisitList(Dataset& list, const VisitListRequest& request, DatasetModel* grid, bool withTabs,
                   std::function<void(const VisitListCounts&)> counted, VisitListStatements* opened, QString* error)
{
    QString shownText;
    const VisitListStatements statements = statementsFor(request, &shownText);
    if (opened)
        *opened = statements;
    if (!openVisitList(list, request.db, statements, shownText, grid, error))
        return false;
    if (counted)
        CountVisitList(list, statements.table, request, withTabs, std::move(counted));
    return true;
}

// --- counts ------------------------------------------------------------------------------------

namespace {

// Keys of the status bar's two numbers among the tab keys of one count request.
const QString kListRowsKey = QStringLiteral("\t list rows");
const QString kTableRowsKey = QStringLiteral("\t table rows");

SqlStatement countStatement(const QString& table, const SqlStatement& condition, const QSqlDatabase& db)
{
    SqlStatement statement = QStringLiteral("SELECT Count(*) FROM ") + tableName(table);
    if (!condition.isEmpty())
        statement = statement + QStringLiteral(" where ") + CountingForm(condition);
    return inDialect(statement, db);
}

} // namespace

void CountVisitList(const Dataset& list, const QString& table, const VisitListRequest& request, bool withTabs,
                    std::function<void(const VisitListCounts&)> done)
{
    if (!frmDbLite() || !EnsureDbAlive())
        return;
    const int listRows = list.canFetchMore() ? -1 : list.rowCount();
    const SqlStatement listed = listRows < 0 ? list.statement() : SqlStatement();
    // The statements, made when they are sent: beside the desk, after the
    // list's first rows are shown.
    struct Asked {
        QList<ListCounts::Count> counts;
        QStringList listRowKeys;
    };
    const auto asked = std::make_shared<Asked>();
    auto make = [asked, listRows, listed, table, request, withTabs] {
        asked->counts.clear();
        asked->listRowKeys.clear();
        if (listRows < 0) {
            for (const SqlStatement& part : VisitListRowCountStatements(listed)) {
                asked->listRowKeys << kListRowsKey + QString::number(asked->listRowKeys.size());
                asked->counts.append({ asked->listRowKeys.last(), part });
            }
        }
        asked->counts.append({ kTableRowsKey, CountRowsStatement(table, SqlStatement()) });
        if (withTabs) {
            for (const TabCountStatement& count : VisitTabCountStatements(request))
                asked->counts.append({ count.tabKey, count.statement });
        }
        return asked->counts;
    };
    auto deliver = [asked, listRows, withTabs, done](const ListCounts::Results& counted) {
        if (!frmDbLite())
            return;
        // No second connection: counted on the desk's own.
        const ListCounts::Results results = counted.isEmpty() ? ListCounts::countNow(connection(), asked->counts) : counted;
        VisitListCounts shown;
        int rows = listRows;
        if (rows < 0) {
            rows = 0;
            for (const QString& key : std::as_const(asked->listRowKeys))
                rows = rows < 0 || results.value(key, -1) < 0 ? -1 : rows + results.value(key);
        }
        shown.listRows = qMax(0, rows);
        shown.tableRows = qMax(0, results.value(kTableRowsKey));
        if (withTabs) {
            for (auto it = results.cbegin(); it != results.cend(); ++it) {
                if (!it.key().startsWith(u'\t'))
                    shown.tabs.insert(it.key(), qMax(0, it.value()));
            }
        }
        done(shown);
    };
    const QSqlDatabase db = connection();
    if (!ListCounts::requestSoon(db, make, deliver)) {
        make();
        deliver(ListCounts::countNow(db, asked->counts));
    }
}

QList<TabCountStatement> VisitTabCountStatements(const VisitListRequest& request)
{
    QList<TabCountStatement> out;
    // The same quick filters as the list. A "mottag." filter counts through
    // the recipient sub-select as the list shows it, so that a tab's count
    // is the number of rows the tab lists.
    // The filters of each table read that table's own search indexes.
    const FilterPairs pairs = filterPairs(request);
    const SqlStatement r = recipientFilter(request, pairs);
    auto baseOf = [&](const QString& table) {
        SqlStatement base = quickFilterBase(request);
        const SqlStatement f = visitFilter(request, pairs, table);
        if (!f.isEmpty())
            base = joinAnd(base, parenthesised(f), QStringLiteral(" AND "));
        if (!r.isEmpty())
            base = joinAnd(base, parenthesised(recipientSubselect(r)), QStringLiteral(" AND "));
        return withUserRules(base, request.userRules);
    };
    const SqlStatement b = baseOf(kBesokare);

    const DayMatch dayMatch = dayMatchOf(request.db);
    auto withTab = [&](const SqlStatement& tab) { return joinAnd(b, parenthesised(tab), QStringLiteral(" and ")); };
    auto add = [&out, &request](const QString& key, const QString& table, const SqlStatement& condition) {
        out.append({ key, countStatement(table, condition, request.db) });
    };

    QList<const VisitListTab*> ownTabs;
    for (const VisitListTab& tab : request.tabs) {
        const QString& key = tab.key;
        if (sameKey(key, QStringLiteral("Aktiva"))) {
            add(key, kBesokare, b);
        } else if (sameKey(key, QStringLiteral("Arkiv"))) {
            add(key, kBesArc, baseOf(kBesArc));
        } else if (sameKey(key, QStringLiteral("DagensIncheckade"))) {
            // Today's check-ins, also those already checked out again.
            add(key, kBesokare, withTab(DayCondition(QStringLiteral("[CheckIn]"), request.today, dayMatch)));
        } else if (!IsOwnTabKey(key)) {
            const SqlStatement condition = VisitTabCondition(key, request.today, request.areasInUse, dayMatch);
            if (!condition.isEmpty())
                add(key, kBesokare, withTab(condition));
        } else {
            ownTabs << &tab;
        }
    }
    for (const VisitListTab* tab : ownTabs) {
        const SqlStatement own = ownTabCondition(request, tab->rules);
        add(tab->key, kBesokare, own.isEmpty() ? b : withTab(own));
    }
    return out;
}

QString CountVisitsPerTabFiltered(const VisitListRequest& request)
{
    QString record;
    if (!EnsureDbAlive() || !frmDbLite())
        return record;
    for (const TabCountStatement& count : VisitTabCountStatements(request))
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

void StartVisitChangePoll()
{
    if (TfrmDbLite* module = frmDbLite())
        module->lastChangeSeen = MaxChanged(kBesokare, SqlStatement());
}

bool VisitsChangedSinceLastPoll()
{
    TfrmDbLite* module = frmDbLite();
    if (!module)
        return false;
    const TDateTime newest = MaxChanged(kBesokare, SqlStatement());
    if (newest <= 0 || wholeSeconds(newest) <= wholeSeconds(module->lastChangeSeen))
        return false;
    module->lastChangeSeen = newest;
    return true;
}

// --- current row and sort ------------------------------------------------------------------------

QString RememberCurrentVisit(const Dataset& dataset)
{
    if (dataset.isActive() && !dataset.isEmpty())
        return dataset.text(QStringLiteral("ID"));
    return QString();
}

// Only the rows the list read to show its first screenful are looked at: a
// visitor number recurs among the earlier visits, and reading on until it
// comes would read and hold most of a long list. A visit not among them
// leaves the list on its first row.
bool ReturnToRememberedVisit(Dataset& dataset, const QString& visitId)
{
    if (visitId.isEmpty() || !dataset.isActive() || dataset.isEmpty())
        return false;
    return dataset.hasField(QStringLiteral("ID")) && dataset.locateInRowsRead(QStringLiteral("ID"), { visitId });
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
