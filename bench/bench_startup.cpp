// From the start of the desk to its shown main window, on the database of a
// large site: 200,000 current and 2,000,000 earlier visits
// (ZZ_BENCH_VISITS_CURRENT and ZZ_BENCH_VISITS_EARLIER scale it).
//
// What is timed is what a user waits for: the main window's creation with its
// whole start-up (key file, ini file, login without a dialog, settings,
// opening and upgrading the database, the first screenful of the stored tab's
// visit list read into the grid, log event 1, rights, command states) and its
// first showing, on the offscreen platform. The database is opened anew for
// every start. Its floor is the toolkit's bare primitives doing the same:
// the list statement's first screenful read by a bare query into a standard
// model and a main window with a table over it shown.
//
// Also: the memory of the desk started on "Alla" and scrolled (run first, so
// the peak is the desk's), and the cost growth of the start-up at 1/100,
// 1/10 and all of the earlier visits (ZZ_BENCH_GROWTH=0: the full scale only).
//
// The database is the one bench_visits generates (same cache folder,
// ZZ_BENCH_CACHE else ~/.cache/zozuror-bench, same file name); when it is not
// there yet, bench_visits is run once to make it. A copy of it serves as the
// data root's embedded database, so the cache is never written to.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QMainWindow>
#include <QScrollBar>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <algorithm>

#include "data/dbmodule.h"
#include "data/connections.h"
#include "desk/desksettings.h"
#include "deskbenchapp.h"
#include "visitcache.h"
#include "desk/ui/form1.h"
#include "desk/loginstate.h"
#include "desk/passwordhash.h"
#include "desk/rights.h"
#include "desk/userlist.h"
#include "foundation/datetimevalue.h"
#include "foundation/encryptedtext.h"
#include "foundation/inifile.h"
#include "foundation/keyfile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/system.h"

namespace {
using namespace BenchVisits;

// The data root every start works on: a copy of the generated database of one scale.
struct Site {
    std::unique_ptr<QTemporaryDir> dir;
    QString database;
    QString error;
    bool ready = false;
};

Site& site(int earlier)
{
    static std::map<int, Site> sites;
    Site& s = sites[earlier];
    if (s.ready || !s.error.isEmpty())
        return s;
    const QString cached = cacheFile(currentVisits(), earlier);
    if (!isGenerated(cached) && !generate(cached, &s.error, currentVisits(), earlier))
        return s;
    s.dir = std::make_unique<QTemporaryDir>();
    QDir().mkpath(s.dir->filePath(QStringLiteral("db")));
    std::fprintf(stderr, "bench_startup: copying the database ...\n");
    s.database = s.dir->filePath(QStringLiteral("db/Zozuror.sqlite"));
    if (!QFile::copy(cached, s.database)) {
        s.error = QStringLiteral("cannot copy %1").arg(cached);
        return s;
    }
    s.ready = true;
    return s;
}

// Makes the site the data root, with a user who logs in at start without the dialog.
void enterSite(const Site& s)
{
    SetAppFolder(s.dir->path());
    KeyFile keys;
    keys.load(KeyFile::defaultPath());
    SetUserListKeys(keys.value(KeyFile::UserKey), keys.value(KeyFile::UserIv));
    SetRightsKeys(keys.value(KeyFile::UserRightsKey), keys.value(KeyFile::UserRightsIv));
    EncryptTextToFile(keys.value(KeyFile::UserKey), keys.value(KeyFile::UserIv), UserListFileName(),
        QStringLiteral("bench\t\tReception\t0\r\n"));
}

void writeActiveTab(const QString& tab)
{
    QFile ini(DefaultIniFileName());
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(QStringLiteral("[Utseende]\r\n%1 Aktiv flik=%2\r\n%1 Width=1280\r\n%1 Height=800\r\n")
                  .arg(ComputerName(), tab)
                  .toLatin1());
}


// Each figure beside its floor, for the tables printed at the end.
struct Figure {
    QString tab;
    int earlier = 0;
    double startMs = 0, floorMs = 0;
};
std::vector<Figure> figures;
QString lastStatement; // the list statement of the latest start, as the engine got it

// The floor: the toolkit's bare primitives doing what the user waits for: the
// list statement run on a fresh connection, its first screenful read into a
// standard model, and a main window with a table over it shown.
double bareWindowMs(const QString& database, const QString& statement, int screenful)
{
    QElapsedTimer timer;
    timer.start();
    double ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-floor"));
        db.setDatabaseName(database);
        db.open();
        QString error;
        PrepareConnection(db, &error); // the Swedish collation the columns name
        QStandardItemModel model;
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.exec(statement);
            for (int r = 0; r < screenful && q.next(); ++r) {
                QList<QStandardItem*> items;
                for (int c = 0; c < q.record().count(); ++c)
                    items << new QStandardItem(q.value(c).toString());
                model.appendRow(items);
            }
        }
        QMainWindow window;
        auto* view = new QTableView(&window);
        view->setModel(&model);
        window.setCentralWidget(view);
        window.resize(1280, 800);
        window.show();
        ms = QTest::qWaitForWindowExposed(&window) ? timer.nsecsElapsed() / 1e6 : -1;
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-floor"));
    return ms;
}

// The state a previous start left cleared, as at a fresh start of the
// program whose last shown tab was the given one.
void resetProgramState(const QString& tab)
{
    ResetSettingsState();
    ResetDeskSettings();
    ResetRightsState();
    CurrentLogin() = LoginState();
    writeActiveTab(tab);
}

// The main window of the user "bench", created and shown.
std::unique_ptr<TForm1> showMainWindow()
{
    auto form = std::make_unique<TForm1>();
    form->setArgumentText(QStringLiteral("User=bench"));
    form->FormCreate();
    form->show();
    return form;
}
// From the creation of the main window to its first showing with the stored tab's first screenful.
void startToShownWindow(benchmark::State& state, const QString& tab, int earlier)
{
    Site& s = site(earlier);
    if (!s.ready) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    enterSite(s);
    ScriptedPrompter prompter; // answers as nobody is there; a question never blocks
    Prompt::Scope scope(&prompter);
    int rows = 0;
    int total = 0;
    qint64 ns = 0;
    for (auto _ : state) {
        resetProgramState(tab);

        QElapsedTimer timer;
        timer.start();
        auto form = showMainWindow();
        const bool exposed = QTest::qWaitForWindowExposed(form.get());
        const qint64 elapsed = timer.nsecsElapsed();
        state.SetIterationTime(elapsed / 1e9);
        ns += elapsed;

        if (!exposed || !form->startupComplete() || form->terminateRequested()) {
            state.SkipWithError("the main window did not start");
            break;
        }
        rows = frmDbLite() ? frmDbLite()->Table1.rowCount() : 0;
        total = frmDbLite() ? frmDbLite()->Table1.totalRowCount() : 0;
        lastStatement = frmDbLite() ? frmDbLite()->Table1.statementText() : QString();
        form.reset();
        CloseSettings();
        CloseDatabase();
    }
    state.counters["rows_read"] = rows;
    state.counters["rows"] = total;
    state.counters["questions"] = int(prompter.asked().size());
    if (state.iterations() > 0 && !lastStatement.isEmpty()) {
        double floor = 1e9;
        for (int i = 0; i < 3; ++i)
            floor = qMin(floor, bareWindowMs(s.database, lastStatement, qMax(1, rows)));
        const double ms = ns / 1e6 / state.iterations();
        state.counters["floor_ms"] = floor;
        state.counters["ratio"] = ms / floor;
        figures.push_back({ tab, earlier, ms, floor });
    }
}

// The desk started on "Alla", its grid scrolled down twenty times to the
// rows read last: the memory it holds, and the peak of the process so far
// (this runs first, so the peak is the desk's own).
void allaScrolled(benchmark::State& state)
{
    Site& s = site(earlierVisits());
    if (!s.ready) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    enterSite(s);
    ScriptedPrompter prompter;
    Prompt::Scope scope(&prompter);
    for (auto _ : state) {
        resetProgramState(QStringLiteral("Alla"));
        QElapsedTimer timer;
        timer.start();
        auto form = showMainWindow();
        if (!QTest::qWaitForWindowExposed(form.get()) || !form->startupComplete()) {
            state.SkipWithError("the main window did not start");
            break;
        }
        auto* grid = form->findChild<QTableView*>(QStringLiteral("DBGrid1"));
        for (int i = 0; grid && i < 20; ++i) {
            grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        const auto [rss, peak] = residentMb();
        state.counters["rows_read"] = frmDbLite() ? frmDbLite()->Table1.rowCount() : 0;
        state.counters["resident_mb"] = rss;
        state.counters["peak_mb"] = peak;
        std::printf("Alla opened and scrolled: %d rows read, %.0f MB resident, peak %.0f MB (goal under 300 MB)\n",
                    frmDbLite() ? frmDbLite()->Table1.rowCount() : 0, rss, peak);
        form.reset();
        CloseSettings();
        CloseDatabase();
    }
}

void printTables()
{
    std::printf("\n%-10s %10s %14s %12s %8s\n", "tab", "earlier", "start-up ms", "floor ms", "ratio");
    for (const Figure& f : figures)
        std::printf("%-10s %10d %14.1f %12.1f %8.2f\n", qPrintable(f.tab), f.earlier, f.startMs, f.floorMs,
                    f.startMs / f.floorMs);
    std::printf("\ncost growth of the start-up (ms) by earlier visits, %d current:\n%-10s", currentVisits(), "tab");
    QList<int> scales;
    for (const Figure& f : figures) {
        if (!scales.contains(f.earlier))
            scales << f.earlier;
    }
    std::sort(scales.begin(), scales.end());
    for (int e : scales)
        std::printf(" %10d", e);
    std::printf("\n");
    QStringList tabs;
    for (const Figure& f : figures) {
        if (!tabs.contains(f.tab))
            tabs << f.tab;
    }
    for (const QString& tab : tabs) {
        std::printf("%-10s", qPrintable(tab));
        for (int e : scales) {
            double ms = -1;
            for (const Figure& f : figures) {
                if (f.tab == tab && f.earlier == e)
                    ms = f.startMs;
            }
            std::printf(" %10.1f", ms);
        }
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv)
{
    const DeskBenchApplication app(argc, argv);
    Prompt::setApplicationTitle(QStringLiteral("Zozuror"));
    Clock::setFixed(QDateTime(kToday, kNow));
    SetComputerNameOverride(QStringLiteral("DESK-BENCH"));
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("AllaScrolled", [](benchmark::State& state) { allaScrolled(state); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // The growth with the earlier visits: ZZ_BENCH_GROWTH=0 runs the benchmark's own scale only.
    QList<int> scales = { earlierVisits() };
    if (qEnvironmentVariableIntValue("ZZ_BENCH_GROWTH") != 0 || !qEnvironmentVariableIsSet("ZZ_BENCH_GROWTH"))
        scales = { earlierVisits() / 100, earlierVisits() / 10, earlierVisits() };
    for (int earlier : scales) {
        for (const char* tab : { "Dagens", "Aktiva", "Alla" }) {
            const QString key = QString::fromLatin1(tab);
            benchmark::RegisterBenchmark(
                (std::string("StartToShownWindow/") + tab + "/earlier:" + std::to_string(earlier)).c_str(),
                [key, earlier](benchmark::State& state) { startToShownWindow(state, key, earlier); })
                ->Iterations(key == QLatin1String("Alla") ? 1 : 3) // the engine builds the union whole first
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTables();
    return 0;
}
