// From the start of the desk to its shown main window, on the database of a
// large site: 200,000 current and 2,000,000 earlier visits
// (ZZ_BENCH_VISITS_CURRENT and ZZ_BENCH_VISITS_EARLIER scale it).
//
// What is timed is what a user waits for: the main window's creation with its
// whole start-up (key file, ini file, login without a dialog, settings,
// opening and upgrading the database, the visit list of the stored tab read
// into the grid, log event 1, rights, command states) and its first showing,
// on the offscreen platform. The database is opened anew for every start.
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
#include <QTest>

#include <cstdio>
#include <memory>

#include "data/dbmodule.h"
#include "desk/desksettings.h"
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


// The data root every start works on.
struct Site {
    std::unique_ptr<QTemporaryDir> dir;
    QString error;
    bool ready = false;
};

Site& site()
{
    static Site s;
    if (s.ready || !s.error.isEmpty())
        return s;
    const QString cached = cacheFile();
    if (!isGenerated(cached) && !generate(cached, &s.error))
        return s;
    s.dir = std::make_unique<QTemporaryDir>();
    SetAppFolder(s.dir->path());
    QDir().mkpath(s.dir->filePath(QStringLiteral("db")));
    std::fprintf(stderr, "bench_startup: copying the database ...\n");
    if (!QFile::copy(cached, s.dir->filePath(QStringLiteral("db/Zozuror.sqlite")))) {
        s.error = QStringLiteral("cannot copy %1").arg(cached);
        return s;
    }
    KeyFile keys;
    keys.load(KeyFile::defaultPath());
    SetUserListKeys(keys.value(KeyFile::UserKey), keys.value(KeyFile::UserIv));
    SetRightsKeys(keys.value(KeyFile::UserRightsKey), keys.value(KeyFile::UserRightsIv));
    // A user without a password logs in at start without the dialog.
    EncryptTextToFile(keys.value(KeyFile::UserKey), keys.value(KeyFile::UserIv), UserListFileName(),
        QStringLiteral("bench\t\tReception\t0\r\n"));
    s.ready = true;
    return s;
}

void writeActiveTab(const QString& tab)
{
    QFile ini(DefaultIniFileName());
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write(QStringLiteral("[Utseende]\r\n%1 Aktiv flik=%2\r\n%1 Width=1280\r\n%1 Height=800\r\n")
                  .arg(ComputerName(), tab)
                  .toLatin1());
}

void startToShownWindow(benchmark::State& state, const QString& tab)
{
    Site& s = site();
    if (!s.ready) {
        state.SkipWithError(qPrintable(s.error));
        return;
    }
    ScriptedPrompter prompter; // answers as nobody is there; a question never blocks
    Prompt::Scope scope(&prompter);
    int rows = 0;
    for (auto _ : state) {
        ResetSettingsState();
        ResetDeskSettings();
        ResetRightsState();
        CurrentLogin() = LoginState();
        writeActiveTab(tab);

        QElapsedTimer timer;
        timer.start();
        auto form = std::make_unique<TForm1>();
        form->setArgumentText(QStringLiteral("User=bench"));
        form->FormCreate();
        form->show();
        const bool exposed = QTest::qWaitForWindowExposed(form.get());
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);

        if (!exposed || !form->startupComplete() || form->terminateRequested()) {
            state.SkipWithError("the main window did not start");
            break;
        }
        rows = frmDbLite() ? frmDbLite()->Table1.rowCount() : 0;
        form.reset();
        CloseSettings();
        CloseDatabase();
    }
    state.counters["rows"] = rows;
    state.counters["questions"] = int(prompter.asked().size());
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
    Prompt::setApplicationTitle(QStringLiteral("Zozuror"));
    Clock::setFixed(QDateTime(kToday, kNow));
    SetComputerNameOverride(QStringLiteral("DESK-BENCH"));
    benchmark::Initialize(&argc, argv);
    for (const char* tab : { "Dagens", "Aktiva" }) {
        const QString key = QString::fromLatin1(tab);
        benchmark::RegisterBenchmark((std::string("StartToShownWindow/") + tab).c_str(),
            [key](benchmark::State& state) { startToShownWindow(state, key); })
            ->Iterations(3)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
