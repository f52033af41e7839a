// Searches typed into the main window on the database of a large site
// (200,000 current and 2,000,000 earlier visits; the scale as for
// bench_search; SQLite, or MariaDB with ZZ_BENCH_ENGINES=mariadb): a burst
// of keys typed into the first filter box with "Sök direkt" on, as a user
// does. Reported per search:
//   work_ms     the end of the search pause ("Direktsök paus") to the list
//               shown: the list query, reading its rows, the grid settings,
//               the status bar count and the command states
//   open_ms     the end of the search pause to the list's first chunk read
//               (the list query and its first 200 rows), printed as first_ms
//   total_ms    the last key to the list shown (the pause included)
//   client_all_ms, ratio_all   the statement the window ran, for the rows
//               the list reads first (its first chunk: " LIMIT 200", on
//               MariaDB the list's page statement), in the engine's client
//               (the sqlite3 shell, the mariadb client), and work_ms over it
//               (ratio_first: open_ms over it); each search divided by its
//               own floor, the median of those ratios
//   queries     list queries per burst (must be 1)
//   exchanges   on MariaDB, the commands the desk's own connection sent the
//               server for one search (statements, prepares, resets and
//               closes of prepared statements, field lists), the row's
//               panels read after it included; the median per search
#include "deskbenchapp.h"
#include "searchbench.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <functional>

#include "data/visittabs.h"
#include "desk/desksettings.h"
#include "data/ui/filterbar.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitlistarea.h"
#include "../desk/tests/windowparts.h"
#include "desk/loginstate.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"

namespace {

// --- the main window -------------------------------------------------------------------

struct DeskWindow {
    std::unique_ptr<TForm1> form;
    QString error;
    bool ready = false;
};

// The engine of this run: ZZ_BENCH_ENGINES=mariadb, else SQLite.
Engine deskEngine()
{
    return qEnvironmentVariable("ZZ_BENCH_ENGINES", "sqlite") == QLatin1String("mariadb") ? Engine::MariaDb : Engine::Sqlite;
}

DeskWindow& deskWindow()
{
    static DeskWindow d;
    if (d.ready || !d.error.isEmpty())
        return d;
    QString why;
    const bool copied = [&] {
        const BenchControlsScope scope;
        return openEngine(deskEngine(), earlierVisits(), &why);
    }();
    if (!copied) {
        d.error = why;
        return d;
    }
    const QString source = DbSource;
    CloseDatabase();
    SetAppFolder(privateFolder().path());
    CurrentLogin().userName = QStringLiteral("bench");
    CurrentLogin().typeIndex = 0;
    DeskSettingsValues& s = DeskSettings();
    s.tabKeys = QStringLiteral("Dagens\tBokade\tAktiva\tArkiv\tAlla");
    s.tabCaptions = DefaultVisitTabCaptions(); // "Alla" shows its key, as the program gives it
    d.form = std::make_unique<TForm1>();
    TForm1& form = *d.form;
    form.listArea()->selectTabByKey(QStringLiteral("Aktiva"));
    form.resize(1280, 800);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        d.error = QStringLiteral("the main window was not shown");
        return d;
    }
    // The list opens empty, as a search starts from a list already shown.
    form.listArea()->setFilterField(0, QStringLiteral("ID"), QString());
    part<QComboBox>(&form, "cbFilter1")->setEditText(QStringLiteral("=none"));
    DbSource = source;
    if (!OpenDatabase(&why)) {
        d.error = why.isEmpty() ? ReportMainDbErrors() : why;
        return d;
    }
    form.listArea()->setFilterField(0, QStringLiteral("enamn"), QString());
    form.listArea()->setRefreshSuspended(true);
    part<QComboBox>(&form, "cbFilter1")->setEditText(QString());
    form.listArea()->setRefreshSuspended(false);
    part<QAction>(&form, "miAutoSearch")->setChecked(true);
    d.ready = true;
    return d;
}

// The main window, or nullptr with the benchmark skipped saying why.
TForm1* readyWindow(benchmark::State& state)
{
    DeskWindow& d = deskWindow();
    if (!d.ready) {
        state.SkipWithError(qPrintable(d.error));
        return nullptr;
    }
    return d.form.get();
}

class TimerWatch : public QObject {
public:
    explicit TimerWatch(std::function<void()> seen)
        : seen_(std::move(seen))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            seen_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> seen_;
};

// The commands a connection has sent its MariaDB server so far, by kind
// (questions: statements run, field lists; prepares, resets and closes of
// prepared statements); empty on another engine. The asking itself is one
// question, taken off.
QHash<QString, qint64> serverCommands(const QSqlDatabase& db)
{
    QHash<QString, qint64> out;
    if (!Dialect::of(db).isMySql())
        return out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("show session status where Variable_name in "
                               "('Questions', 'Com_stmt_prepare', 'Com_stmt_reset', 'Com_stmt_close', 'Com_stmt_execute')")))
        return out;
    while (q.next())
        out.insert(q.value(0).toString().toLower(), q.value(1).toLongLong());
    return out;
}

// The commands sent between two readings of serverCommands: -1 without them.
struct Exchanges {
    qint64 all = -1; // questions + prepares + resets + closes
    qint64 prepares = 0, resets = 0, closes = 0, executes = 0;
    QString text() const
    {
        return all < 0 ? QStringLiteral("-")
                       : QStringLiteral("%1 (prepare %2, execute %3, reset %4, close %5)")
                             .arg(all).arg(prepares).arg(executes).arg(resets).arg(closes);
    }
};

Exchanges exchangesBetween(const QHash<QString, qint64>& before, const QHash<QString, qint64>& after)
{
    Exchanges e;
    if (before.isEmpty() || after.isEmpty())
        return e;
    const auto diff = [&](const char* name) { return after.value(QLatin1String(name)) - before.value(QLatin1String(name)); };
    e.prepares = diff("com_stmt_prepare");
    e.resets = diff("com_stmt_reset");
    e.closes = diff("com_stmt_close");
    e.executes = diff("com_stmt_execute");
    e.all = diff("questions") - 1 + e.prepares + e.resets + e.closes;
    return e;
}

// One search: the burst typed, then the event loop until the list is shown.
struct DeskResult {
    double totalMs = 0;
    double workMs = 0;
    double openMs = 0; // the end of the pause to the list's first chunk read
    int queries = 0;
    int rows = 0;
    Exchanges exchanges;
    bool ok = false;
};

DeskResult typeAndWait(TForm1& form, const QString& burst)
{
    DeskResult r;
    Dataset& list = frmDbLite()->Table1;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 fired = -1;
    qint64 shown = -1;
    qint64 opened = -1;
    bool wasOpen = list.isActive();
    QObject context;
    // The pause ends when the timer's event arrives, before its handler fetches.
    TimerWatch watch([&] { fired = clock.nsecsElapsed(); });
    part<QTimer>(&form, "tiWaitFilter")->installEventFilter(&watch);
    QObject::connect(&list, &Dataset::reset, &context, [&] {
        if (list.isActive() && !wasOpen) {
            ++r.queries;
            opened = clock.nsecsElapsed();
            // The rest of the fetch (row, command states) runs before the loop sees this.
            QTimer::singleShot(0, &loop, [&] {
                shown = clock.nsecsElapsed();
                loop.quit();
            });
        }
        wasOpen = list.isActive();
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);

    auto* box = part<QComboBox>(&form, "cbFilter1");
    box->setFocus();
    form.listArea()->setRefreshSuspended(true); // the previous search's text goes without a search
    box->setEditText(QString());
    form.listArea()->setRefreshSuspended(false);
    QCoreApplication::processEvents();
    const QHash<QString, qint64> commandsBefore = serverCommands(frmDbLite()->ADOConnection1());
    for (const QChar c : burst) {
        if (c.unicode() < 128)
            QTest::keyClick(box, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    clock.start(); // the last key is in
    guard.start(120000);
    loop.exec();
    // A second query would come within the pause: give it the chance.
    QTest::qWait(part<QTimer>(&form, "tiWaitFilter")->interval() + 100);
    r.exchanges = exchangesBetween(commandsBefore, serverCommands(frmDbLite()->ADOConnection1()));
    if (shown < 0 || fired < 0)
        return r;
    r.totalMs = shown / 1e6;
    r.workMs = (shown - fired) / 1e6;
    r.openMs = (opened - fired) / 1e6;
    r.rows = list.rowCount();
    r.ok = true;
    return r;
}

void deskSearch(benchmark::State& state, const QString& tab, const QString& field, const QStringList& bursts)
{
    TForm1* window = readyWindow(state);
    if (!window)
        return;
    TForm1& form = *window;
    if (form.listArea()->activeTabKey() != tab)
        part<QTabBar>(&form, "tabActArc")->setCurrentIndex(TabIndexOf(tab));
    form.listArea()->setFilterField(0, field, QString());
    QList<double> work, open, floors, ratiosFirst, ratiosAll, exchanges;
    double total = 0;
    int queries = 0, rows = 0, n = 0;
    for (auto _ : state) {
        const DeskResult r = typeAndWait(form, bursts.at(n % bursts.size()));
        if (!r.ok) {
            state.SkipWithError("the list was not updated");
            return;
        }
        // A name's first letters that find nothing measure an empty list, not
        // a search. (Words over all fields may be chosen never to meet.)
        if (r.rows == 0 && !field.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 \"%2\" listed no rows").arg(tab, bursts.at(n % bursts.size()))));
            return;
        }
        // Each search's own floor: the statement it ran, in the client.
        const double floor = clientFirstChunkMs(SqlStatement(LastSqlText));
        floors << floor;
        if (floor > 0) {
            ratiosFirst << r.openMs / floor;
            ratiosAll << r.workMs / floor;
        }
        std::fprintf(stderr, "  %s %s \"%s\": first %.1f ms, shown %.1f ms, %d rows, exchanges %s\n", qPrintable(tab),
                     field.isEmpty() ? "all fields" : qPrintable(field), qPrintable(bursts.at(n % bursts.size())),
                     r.openMs, r.workMs, r.rows, qPrintable(r.exchanges.text()));
        if (r.exchanges.all >= 0)
            exchanges << double(r.exchanges.all);
        state.SetIterationTime(r.totalMs / 1000.0);
        total += r.totalMs;
        work << r.workMs;
        open << r.openMs;
        queries = qMax(queries, r.queries);
        rows += r.rows;
        ++n;
    }
    // The window as the last search left it, for a look.
    if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty()) {
        const QString name = QStringLiteral("desk-search-%1-%2-%3.png")
                                 .arg(engineName(deskEngine()), tab, field.isEmpty() ? QStringLiteral("all") : field);
        form.grab().save(QDir(shots).filePath(name));
    }
    // The floor: each search's statement in the client, for the rows the
    // list reads before it shows them (its first chunk), over as many runs
    // as the desk's; each search is divided by its own floor.
    const double client = median(floors);
    const bool everyFloor = ratiosAll.size() == work.size();
    const QString row = QStringLiteral("desk %1 %2/%3")
                            .arg(engineName(deskEngine()), tab, field.isEmpty() ? QStringLiteral("all fields") : field);
    state.counters["total_ms"] = total / qMax(1, n);
    state.counters["work_ms"] = median(work);
    state.counters["open_ms"] = median(open);
    state.counters["client_all_ms"] = client;
    state.counters["ratio_all"] = everyFloor ? median(ratiosAll) : 0;
    state.counters["pause_ms"] = part<QTimer>(&form, "tiWaitFilter")->interval();
    state.counters["queries"] = queries;
    state.counters["rows"] = rows / qMax(1, n);
    record(row, QStringLiteral("rows"), rows / qMax(1, n));
    record(row, QStringLiteral("first_ms"), median(open));
    record(row, QStringLiteral("client_first_ms"), client);
    record(row, QStringLiteral("ratio_first"), everyFloor ? median(ratiosFirst) : 0);
    record(row, QStringLiteral("list_ms"), median(work));
    record(row, QStringLiteral("client_all_ms"), client);
    record(row, QStringLiteral("ratio_all"), everyFloor ? median(ratiosAll) : 0);
    record(row, QStringLiteral("runs"), work.size());
    if (!exchanges.isEmpty()) {
        state.counters["exchanges"] = median(exchanges);
        record(row, QStringLiteral("exchanges"), median(exchanges));
    }
}

// The events after a switch: the window painted (a function of its own, for a profile to tell it apart).
// The barrier keeps the call from becoming a jump: the function stays on the stack.
[[gnu::noinline]] void paintWindow()
{
    QCoreApplication::processEvents();
    asm volatile("" ::: "memory");
}

// Tab switches in the main window, each tab from the one before it, the
// current row moved into the list first so that the switch has a visit to
// return to: the click to the new list shown (switch_ms: the list read and
// its panels filled; painted_ms: with the window painted after it), the
// rows it read (a screenful's chunk, however far the remembered visit lies), and the
// window's paint alone (paint_ms: painted_ms less switch_ms), and the
// process's resident memory after each. The floor of a switch is its list
// statement's first chunk in the client. first_painted_ms: the first switch,
// the first visit of its tab (its statement, rows and texts new to the desk);
// per tab, that tab's first visit in the process.
void deskTabSwitches(benchmark::State& state)
{
    TForm1* window = readyWindow(state);
    if (!window)
        return;
    TForm1& form = *window;
    auto* tabs = part<QTabBar>(&form, "tabActArc");
    form.listArea()->setFilterField(0, QStringLiteral("enamn"), QString());
    // The window shows its tab's rows before the first switch, as the program
    // does from its start (the searches start from an empty list instead).
    form.listArea()->btGetClick();
    QCoreApplication::processEvents();
    const QStringList order = { "Arkiv", "Alla", "Dagens", "Alla", "Aktiva", "Bokade", "Alla", "Arkiv", "Aktiva", "Dagens" };
    std::map<QString, QList<double>> shown, painted, paints, floors, ratios, exchanges;
    std::map<QString, double> firstOfTab;
    double firstPainted = 0;
    int mostRows = 0;
    double peakRss = 0;
    int n = 0;
    for (auto _ : state) {
        const QString tab = order.at(n % order.size());
        ++n;
        Dataset& list = frmDbLite()->Table1;
        if (list.isActive() && list.rowCount() > 20)
            list.moveTo(17);
        // The row's panels are painted before the click, as after a user's click on the row.
        QCoreApplication::processEvents();
        const QHash<QString, qint64> commandsBefore = serverCommands(frmDbLite()->ADOConnection1());
        QElapsedTimer clock;
        clock.start();
        tabs->setCurrentIndex(TabIndexOf(tab));
        const double ms = clock.nsecsElapsed() / 1e6;
        paintWindow();
        // With the window painted (the grid's layout and the new rows drawn).
        painted[tab] << clock.nsecsElapsed() / 1e6;
        paints[tab] << painted[tab].last() - ms;
        const Exchanges sent = exchangesBetween(commandsBefore, serverCommands(frmDbLite()->ADOConnection1()));
        if (sent.all >= 0)
            exchanges[tab] << double(sent.all);
        if (n == 1)
            firstPainted = painted[tab].last(); // the first visit of a tab and its statement
        if (painted[tab].size() == 1)
            firstOfTab[tab] = painted[tab].last(); // this tab's first visit in the process
        state.SetIterationTime(ms / 1000.0);
        shown[tab] << ms;
        const double floor = clientFirstChunkMs(SqlStatement(LastSqlText));
        floors[tab] << floor;
        if (floor > 0)
            ratios[tab] << ms / floor;
        mostRows = qMax(mostRows, list.rowCount());
        peakRss = qMax(peakRss, residentMb().first);
        // The window after each of the first switches, for a look.
        if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty() && n <= order.size())
            form.grab().save(QDir(shots).filePath(
                QStringLiteral("desk-switch-%1-%2-%3.png").arg(engineName(deskEngine())).arg(n, 2, 10, QLatin1Char('0')).arg(tab)));
        std::fprintf(stderr, "  to %s: %.1f ms, painted %.1f ms, %d rows read, %.0f MB, exchanges %s\n", qPrintable(tab), ms,
                     painted[tab].last(), list.rowCount(), residentMb().first, qPrintable(sent.text()));
    }
    for (const auto& [tab, times] : shown) {
        const QString row = QStringLiteral("desk %1 tab switch to %2").arg(engineName(deskEngine()), tab);
        const double client = median(floors[tab]);
        record(row, QStringLiteral("runs"), times.size());
        record(row, QStringLiteral("switch_ms"), median(times));
        record(row, QStringLiteral("switch_max_ms"), *std::max_element(times.cbegin(), times.cend()));
        record(row, QStringLiteral("painted_ms"), median(painted[tab]));
        record(row, QStringLiteral("painted_max_ms"), *std::max_element(painted[tab].cbegin(), painted[tab].cend()));
        record(row, QStringLiteral("paint_ms"), median(paints[tab]));
        record(row, QStringLiteral("paint_max_ms"), *std::max_element(paints[tab].cbegin(), paints[tab].cend()));
        record(row, QStringLiteral("first_painted_ms"), firstOfTab[tab]);
        record(row, QStringLiteral("client_first_ms"), client);
        record(row, QStringLiteral("ratio_first"), ratios[tab].size() == times.size() ? median(ratios[tab]) : 0);
        if (!exchanges[tab].isEmpty())
            record(row, QStringLiteral("exchanges"), median(exchanges[tab]));
    }
    state.counters["rows_read_max"] = mostRows;
    state.counters["rss_peak_mb"] = peakRss;
    record(QStringLiteral("desk %1 tab switches").arg(engineName(deskEngine())), QStringLiteral("rows_read_max"), mostRows);
    record(QStringLiteral("desk %1 tab switches").arg(engineName(deskEngine())), QStringLiteral("rss_mb"), peakRss);
    record(QStringLiteral("desk %1 tab switches").arg(engineName(deskEngine())), QStringLiteral("first_painted_ms"),
           firstPainted);
}

// A scripted sequence of 50 steps in the main window, as a receptionist
// works: tab switches, searches typed and the grid scrolled down; the
// process's resident memory after each step and its peak.
void deskSequence(benchmark::State& state)
{
    TForm1* window = readyWindow(state);
    if (!window)
        return;
    TForm1& form = *window;
    auto* tabs = part<QTabBar>(&form, "tabActArc");
    auto* grid = part<QAbstractItemView>(&form, "DBGrid1");
    const QStringList tabOrder = { "Alla", "Arkiv", "Dagens", "Aktiva", "Alla", "Bokade" };
    const QStringList words = { "and", "sven sjö", "lar", "", "åbe", "eva lund", "" };
    double peak = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (int step = 0; step < 50; ++step) {
            switch (step % 3) {
            case 0:
                tabs->setCurrentIndex(TabIndexOf(tabOrder.at((step / 3) % tabOrder.size())));
                break;
            case 1: {
                const QString w = words.at((step / 3) % words.size());
                form.listArea()->setFilterField(0, w.contains(u' ') ? QString() : QStringLiteral("enamn"), QString());
                typeAndWait(form, w.isEmpty() ? QStringLiteral("a") : w);
                break;
            }
            default:
                for (int page = 0; page < 10; ++page)
                    QTest::keyClick(grid, Qt::Key_PageDown);
                break;
            }
            QCoreApplication::processEvents();
            peak = qMax(peak, residentMb().first);
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["rss_peak_mb"] = peak;
    state.counters["hwm_mb"] = residentMb().second;
    record(QStringLiteral("desk %1 50 steps").arg(engineName(deskEngine())), QStringLiteral("rss_peak_mb"), peak);
}

void registerAll()
{
    benchmark::RegisterBenchmark(("Desk/" + engineName(deskEngine()) + QStringLiteral("/tab switches")).toStdString().c_str(),
                                 deskTabSwitches)
        ->Iterations(30)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Desk/" + engineName(deskEngine()) + QStringLiteral("/50 steps")).toStdString().c_str(),
                                 deskSequence)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    {
        const QList<std::tuple<const char*, const char*, QStringList, int>> desk = {
            { "Aktiva", "enamn", { "and", "joh", "kar", "nil", "eri", "lar" }, 6 },
            // The generator gives today's visits every tenth surname from the
            // sixth on (the visit's kind and its name both follow its number):
            // the common names of the other days are not among them.
            { "Dagens", "enamn", { "lar", "ols", "lin" }, 3 },
            { "Aktiva", "", { "anna lind", "per berg", "sven sjö" }, 3 },
            // A word that begins a word of 11,667 current visits and of none of
            // today's: every one of them is looked at and passed over.
            { "Dagens", "", { "per" }, 3 },
            { "Alla", "enamn", { "åbe", "wal" }, 2 },
            { "Alla", "", { "sven sjö", "eva lund", "anna 2022" }, 3 },
        };
        for (const auto& [tab, field, bursts, iterations] : desk) {
            const QString t = QString::fromLatin1(tab), f = QString::fromLatin1(field);
            benchmark::RegisterBenchmark(("Desk/" + engineName(deskEngine()) + u'/' + t + u'/' + (f.isEmpty() ? QStringLiteral("all fields") : f)).toStdString().c_str(),
                                         [t, f, bursts](benchmark::State& st) { deskSearch(st, t, f, bursts); })
                ->Iterations(iterations)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const DeskBenchApplication app(argc, argv);
    Prompt::setUnattended(true);
    Clock::setFixed(QDateTime(kToday, kNow));
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    deskWindow().form.reset();
    CloseDatabase();
    stopStartedServer();
    return 0;
}
