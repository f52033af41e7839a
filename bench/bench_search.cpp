// From the last typed key to the updated visit list, in the main window, on
// the database of a large site: 200,000 current and 2,000,000 earlier visits
// (ZZ_BENCH_VISITS_CURRENT and ZZ_BENCH_VISITS_EARLIER scale it).
//
// Each iteration types a burst of keys into the first filter box with "Sök
// direkt" on, as a user does, and waits until the grid shows the new list.
// Reported per search:
//   total_ms   last key -> list shown: the search pause ("Direktsök paus",
//              500 ms by default) and the work after it
//   work_ms    the pause's end -> list shown: the list query, reading its rows
//              into the grid's dataset, the grid settings, the status bar
//              count and the command states
//   queries    list queries per burst (must be 1)
//   rows       rows listed
// The pause is the setting's value by design; work_ms is what the machine adds.
//
// The database is the one bench_visits generates (same cache folder,
// ZZ_BENCH_CACHE else ~/.cache/zozuror-bench, same file name); when it is not
// there yet, bench_visits is run once to make it. The bench works on a copy,
// so the cache is never written to.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/visitlists.h"
#include "data/visittabs.h"
#include "desk/desksettings.h"
#include "data/ui/filterbar.h"
#include "visitcache.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitlistarea.h"
#include "../desk/tests/windowparts.h"
#include "desk/loginstate.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"

namespace {
using namespace BenchVisits;


// The main window on a copy of the generated database, its list empty.
struct Desk {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TForm1> form;
    QString error;
    bool ready = false;
};

Desk& desk()
{
    static Desk d;
    if (d.ready || !d.error.isEmpty())
        return d;
    const QString cached = cacheFile();
    if (!isGenerated(cached) && !generate(cached, &d.error))
        return d;
    d.dir = std::make_unique<QTemporaryDir>();
    SetAppFolder(d.dir->path());
    const QString copy = d.dir->filePath(QStringLiteral("visits.sqlite"));
    std::fprintf(stderr, "bench_search: copying the database ...\n");
    if (!QFile::copy(cached, copy)) {
        d.error = QStringLiteral("cannot copy %1").arg(cached);
        return d;
    }
    CurrentLogin().userName = QStringLiteral("bench");
    CurrentLogin().typeIndex = 0;
    DeskSettingsValues& s = DeskSettings();
    s.tabKeys = QStringLiteral("Dagens\tBokade\tAktiva\tArkiv\tAlla");
    s.tabCaptions = DefaultVisitTabCaptions() + QStringLiteral("\tAlla=Alla");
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
    InstallVisitListOpeners();
    DbSource = copy;
    QString why;
    if (!OpenDatabase(&why)) {
        d.error = why.isEmpty() ? ReportMainDbErrors() : why;
        return d;
    }
    form.listArea()->setFilterField(0, QStringLiteral("enamn"), QString());
    ListRefreshSuspended = true;
    part<QComboBox>(&form, "cbFilter1")->setEditText(QString());
    ListRefreshSuspended = false;
    part<QAction>(&form, "miAutoSearch")->setChecked(true);
    d.ready = true;
    return d;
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

// One search: the burst typed, then the event loop until the list is shown.
struct SearchResult {
    double totalMs = 0;
    double workMs = 0;
    int queries = 0;
    int rows = 0;
    bool ok = false;
};

SearchResult typeAndWait(TForm1& form, const QString& burst)
{
    SearchResult r;
    Dataset& list = frmDbLite()->Table1;
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 fired = -1;
    qint64 shown = -1;
    bool wasOpen = list.isActive();
    QObject context;
    // The pause ends when the timer's event arrives, before its handler fetches.
    TimerWatch watch([&] { fired = clock.nsecsElapsed(); });
    part<QTimer>(&form, "tiWaitFilter")->installEventFilter(&watch);
    QObject::connect(&list, &Dataset::reset, &context, [&] {
        if (list.isActive() && !wasOpen) {
            ++r.queries;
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

    part<QComboBox>(&form, "cbFilter1")->setFocus();
    ListRefreshSuspended = true; // the previous search's text goes without a search
    part<QComboBox>(&form, "cbFilter1")->setEditText(QString());
    ListRefreshSuspended = false;
    for (const QChar c : burst) {
        if (c.unicode() < 128)
            QTest::keyClick(part<QComboBox>(&form, "cbFilter1"), char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, part<QComboBox>(&form, "cbFilter1"), Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    clock.start(); // the last key is in
    guard.start(120000);
    loop.exec();
    // A second query would come within the pause: give it the chance.
    QTest::qWait(part<QTimer>(&form, "tiWaitFilter")->interval() + 100);
    if (shown < 0 || fired < 0)
        return r;
    r.totalMs = shown / 1e6;
    r.workMs = (shown - fired) / 1e6;
    r.rows = list.rowCount();
    r.ok = true;
    return r;
}

void search(benchmark::State& state, const QString& tab, const QString& field, const QStringList& bursts)
{
    Desk& d = desk();
    if (!d.ready) {
        state.SkipWithError(qPrintable(d.error));
        return;
    }
    TForm1& form = *d.form;
    if (form.listArea()->activeTabKey() != tab)
        part<QTabBar>(&form, "tabActArc")->setCurrentIndex(TabIndexOf(tab));
    form.listArea()->setFilterField(0, field, QString());
    double total = 0, work = 0;
    int queries = 0, rows = 0, n = 0;
    for (auto _ : state) {
        const SearchResult r = typeAndWait(form, bursts.at(n % bursts.size()));
        if (!r.ok) {
            state.SkipWithError("the list was not updated");
            return;
        }
        state.SetIterationTime(r.totalMs / 1000.0);
        total += r.totalMs;
        work += r.workMs;
        queries = qMax(queries, r.queries);
        rows += r.rows;
        ++n;
    }
    state.counters["total_ms"] = total / qMax(1, n);
    state.counters["work_ms"] = work / qMax(1, n);
    state.counters["pause_ms"] = part<QTimer>(&form, "tiWaitFilter")->interval();
    state.counters["queries"] = queries;
    state.counters["rows"] = rows / qMax(1, n);
}

} // namespace

int main(int argc, char** argv)
{
    PinLocalTimeZone(); // as the program does at start
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchVisits::CacheLock cacheLock;
    QApplication::setApplicationName(QStringLiteral("Zozuror"));
    Prompt::setUnattended(true);
    Clock::setFixed(QDateTime(kToday, kNow));
    benchmark::Initialize(&argc, argv);

    // Surnames of the generated visitors: "and" finds about 1 in 40 of them.
    const QStringList names = { "and", "joh", "kar", "nil", "eri", "lar" };
    benchmark::RegisterBenchmark("Search/Aktiva/enamn",
        [&](benchmark::State& s) { search(s, QStringLiteral("Aktiva"), QStringLiteral("enamn"), names); })
        ->Iterations(6)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // A whole name in quotes: an exact match instead of a prefix.
    benchmark::RegisterBenchmark("Search/Aktiva/enamn exact",
        [&](benchmark::State& s) {
            search(s, QStringLiteral("Aktiva"), QStringLiteral("enamn"), { "\"Åberg\"", "\"Lind\"" });
        })
        ->Iterations(4)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Every word must begin one of the listed fields.
    benchmark::RegisterBenchmark("Search/Aktiva/all fields",
        [&](benchmark::State& s) {
            search(s, QStringLiteral("Aktiva"), QString(), { "anna lind", "per berg", "sven sjö" });
        })
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Search/Dagens/enamn",
        [&](benchmark::State& s) { search(s, QStringLiteral("Dagens"), QStringLiteral("enamn"), names); })
        ->Iterations(6)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // The current and the 2,000,000 earlier visits together.
    benchmark::RegisterBenchmark("Search/Alla/enamn",
        [&](benchmark::State& s) {
            search(s, QStringLiteral("Alla"), QStringLiteral("enamn"), { "åbe", "wal" });
        })
        ->Iterations(2)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    desk().form.reset();
    CloseDatabase();
    return 0;
}
