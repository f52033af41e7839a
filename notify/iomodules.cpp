/*
 * Drives network I/O units through a plug-in library and watches their inputs with timers. A
 * single Plugin object holds the library, the unit list read from its text file and the running
 * watchers, and the functions share it. Requests to a unit go through command, which loads the
 * plug-in on first use and replaces the record passed in with the reply. Outputs are set directly,
 * while an input gets a watcher whose timer runs tick, which compares the port's level with the
 * active one and calls back when it is reached.
 */
#include "notify/iomodules.h"

#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/pluginhost.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

struct Watcher {
    // Copies from the unit record, so a running watcher is unaffected when the unit list is
    // edited.
    QString unit, port, active, event, startValue;
    // True once the input has been seen away from its active level; only then can an active
    // reading fire.
    bool armed = false;
    AdamInputCallback callback;
    std::unique_ptr<QTimer> timer;
};

struct Plugin {
    QString file;
    QString unitFile;
    bool initialised = false;
    TGenericDllHolder holder;
    QString lastError;
    QString header;
    QStringList units;
    // Held by pointer because each timer's handler keeps the address of its Watcher, which must
    // not move when the vector grows.
    std::vector<std::unique_ptr<Watcher>> watchers;
    int interval = 1000;
};

Plugin& plugin()
{
    static Plugin p;
    return p;
}

// logadam.txt holds the current run only, and a message that repeats itself
// within the same ten minutes is written once.
} // namespace

void WriteAdamLog(const QString& message)
{
    static QStringList run;
    static QString last;
    const QString file = AppFolder() + QStringLiteral("logadam.txt");
    if (!QFileInfo::exists(file))
        return;
    const QString time = Clock::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The first 15 characters end at the tens of minutes, so 10:23:45 and 10:29:59 share a key
    // ending in 10:2, while 10:30:00 starts a new one. Only the message just before is compared,
    // so two alternating messages are both written each time.
    const QString key = time.left(15) + QLatin1Char('\t') + message;
    if (key == last)
        return;
    last = key;
    run << time + QLatin1Char(' ') + message;
    QSaveFile f(file);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(Cp1252::encode(run.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        f.commit();
    }
}

namespace {

void adamLog(const QString& message) { WriteAdamLog(message); }

bool active(const QString& unit) { return GetRecordValue(QStringLiteral("Active"), unit) == QLatin1String("1"); }
bool ofEvent(const QString& unit, const QString& event)
{
    return GetRecordValue(QStringLiteral("Event"), unit).compare(event, Qt::CaseInsensitive) == 0;
}

// A command through the plug-in; the reply replaces the record.
bool command(int number, QString& record)
{
    Plugin& p = plugin();
    if (!LoadAdamPluginDll())
        return false;
    const qint32 result = CallGenericDll(number, record, p.holder);
    if (result == 0)
        return true;
    // A result of -1 means that the record now holds the error text itself; other failures get a
    // general prefix.
    p.lastError = result == -1 ? record : QStringLiteral("Settings - Unknown Error: ") + record;
    return false;
}

void readUnitFile()
{
    Plugin& p = plugin();
    p.units.clear();
    p.header.clear();
    if (p.unitFile.isEmpty())
        return; // no plug-in: no units
    QFile f(p.unitFile);
    if (!f.open(QIODevice::ReadOnly))
        return;
    for (QString line : Cp1252::decode(f.readAll()).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\r'));
        if (line.trimmed().isEmpty())
            continue;
        // Only a Version line before the first unit is the header; a later one counts as a unit.
        if (p.units.isEmpty() && p.header.isEmpty() && RecordHasKey(QStringLiteral("Version"), line))
            p.header = line;
        else
            p.units << line;
    }
}

void tick(Watcher* w)
{
    Plugin& p = plugin();
    w->timer->stop();
    QString reply = w->unit;
    const bool ok = command(3, reply);
    adamLog(QStringLiteral("evDoTimer - params: %1, res: %2").arg(w->unit).arg(int(ok)));
    if (!ok) {
        adamLog(QStringLiteral("evDoTimer error: ") + p.lastError);
        // Copied because erasing the watcher destroys its callback. It is called last, after the
        // watcher has left the list, so it may start or delete watchers itself.
        const AdamInputCallback callback = w->callback;
        // The watcher goes; its timer is inside its own timeout, so it is
        // released later.
        w->timer.release()->deleteLater();
        for (auto it = p.watchers.begin(); it != p.watchers.end(); ++it) {
            if (it->get() == w) {
                p.watchers.erase(it);
                break;
            }
        }
        if (callback)
            callback(QStringLiteral("Error"));
        return;
    }
    const QString now = GetRecordValue(w->port, reply);
    // With active level 1 and a start at 0, the readings 0, 1, 1, 0, 1 fire at the second and the
    // fifth: firing disarms, and only a reading other than startValue arms again.
    if (w->armed && now == w->active) {
        w->armed = false;
        w->startValue = now;
        adamLog(QStringLiteral("evDoTimer trigger: ") + reply);
        if (w->callback)
            w->callback(reply);
    } else if (!w->armed && now != w->startValue) {
        w->armed = true;
    }
    // Started again only after the reading and the callback, so a slow unit delays its next poll
    // instead of piling polls up.
    w->timer->start(p.interval);
}

} // namespace

bool InitAdamPlugin(const QString& folder)
{
    Plugin& p = plugin();
    const QString base = folder.isEmpty() ? PluginFolder() : AddTrailingBackslash(folder);
    // A given folder is searched for vmADAM.so alone; without one, PluginFilePath's vmADAM.dll is
    // tried first, then vmADAM.so in the plug-in folder. The program folder is the last resort in
    // both cases.
    QString file = PluginFilePath(QStringLiteral("vmADAM.dll"));
    if (!folder.isEmpty() || !QFileInfo(file).isFile())
        file = QDir(base).filePath(QStringLiteral("vmADAM.so"));
    if (!QFileInfo(file).isFile())
        file = AppFolder() + QStringLiteral("vmADAM.so");
    p.file = QFileInfo(file).isFile() ? QFileInfo(file).absoluteFilePath() : QString();
    p.unitFile = p.file.isEmpty() ? QString() : QFileInfo(p.file).absolutePath() + QStringLiteral("/vmAdamUnits.txt");
    readUnitFile();
    // Set even when no plug-in was found, so LoadAdamPluginDll does not search again at each call.
    p.initialised = true;
    adamLog(QStringLiteral("InitAdamPlugin: %1").arg(int(!p.file.isEmpty())));
    return !p.file.isEmpty();
}

bool AdamPluginPresent() { return !plugin().file.isEmpty(); }

bool LoadAdamPluginDll()
{
    Plugin& p = plugin();
    if (!p.initialised)
        InitAdamPlugin();
    if (p.holder)
        return true;
    if (p.file.isEmpty())
        return false;
    const bool ok = LoadGenericDll(p.file, p.holder);
    if (!ok)
        p.lastError = QStringLiteral("Failed to load ") + p.file;
    adamLog(QStringLiteral("LoadAdamPluginDll: %1").arg(int(ok)));
    return ok;
}

bool FreeAdamPluginDll()
{
    Plugin& p = plugin();
    // The watchers go first: a tick after the release would load the plug-in again through
    // command.
    DeleteRunningDiTimers();
    p.units.clear();
    const bool ok = !p.holder || FreeGenericDll(p.holder);
    p.initialised = false;
    adamLog(QStringLiteral("FreeAdamPluginDll: %1").arg(int(ok)));
    return ok;
}

QString AdamLastError() { return plugin().lastError; }
int AdamUnitCount() { return int(plugin().units.size()); }
QString AdamUnitAt(int index) { return plugin().units.value(index); }

bool SaveAdamUnit(int index, const QString& record)
{
    Plugin& p = plugin();
    if (index == -1)
        p.units << record;
    else if (index >= 0 && index < p.units.size()) {
        if (record.isEmpty())
            p.units.removeAt(index);
        else
            p.units[index] = record;
    } else if (index != -99) {
        return false;
    }
    p.header = SetRecordValue(QStringLiteral("Version"), QStringLiteral("1"), p.header);
    QSaveFile f(p.unitFile);
    const QByteArray text = Cp1252::encode((QStringList { p.header } + p.units).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // QSaveFile replaces the old list only at commit, so a failed write leaves the file as it was;
    // the list in memory keeps the change.
    if (p.unitFile.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
        InfoBox(QStringLiteral("Misslyckades att spara Adam-enhetslista"));
        return false;
    }
    return true;
}

QString AdamEventCaption(const QString& event)
{
    return GetRecordValue(event, QStringLiteral("CheckIn=Incheckning\tCheckOut=Utcheckning\tButton=Knapp\tAlarm=Larmlista\tURL=URL\tReader=Läsare\t"));
}

bool IsAdamInputEvent(const QString& event) { return event.compare(QLatin1String("Alarm"), Qt::CaseInsensitive) == 0; }

bool AdamEventExists(const QString& event, bool includeInactive)
{
    if (!LoadAdamPluginDll())
        return false;
    for (const QString& u : std::as_const(plugin().units)) {
        if (ofEvent(u, event) && (includeInactive || active(u)))
            return true;
    }
    return false;
}

bool Dll_AdamSetDOEvent(const QString& event, QString* results)
{
    if (!LoadAdamPluginDll())
        return false;
    adamLog(QStringLiteral("Dll_AdamSetDOEvent start: ") + event);
    // The inputs are not polled while outputs are set; each timer afterwards starts with a full
    // interval.
    EnableRunningDiTimers(false);
    // all tells whether every matching unit was set, any whether there was one; an event without
    // active units therefore gives false and an empty result.
    bool all = true, any = false;
    QString lines;
    for (const QString& u : std::as_const(plugin().units)) {
        if (!active(u) || !ofEvent(u, event))
            continue;
        any = true;
        QString reply = u;
        const bool ok = command(4, reply);
        all = all && ok;
        lines = SetRecordValue(GetRecordValue(QStringLiteral("IP"), u) + QLatin1Char(' ') + GetRecordValue(QStringLiteral("I/O-Port"), u),
                               ok ? QStringLiteral("OK") : plugin().lastError, lines);
    }
    EnableRunningDiTimers(true);
    if (results)
        *results = lines;
    adamLog(QStringLiteral("Dll_AdamSetDOEvent: %1").arg(int(any && all)));
    return any && all;
}

bool Dll_AdamSetDO(const QString& unit)
{
    QString reply = unit;
    const bool ok = command(4, reply);
    adamLog(QStringLiteral("Dll_AdamSetDO: %1").arg(int(ok)));
    return ok;
}

bool Dll_AdamGetStatus(QString& record)
{
    if (record.isEmpty())
        return false;
    const QString params = record;
    const bool ok = command(3, record);
    adamLog(QStringLiteral("Dll_AdamGetStatus: %1, params: %2").arg(int(ok)).arg(params));
    return ok;
}

bool Dll_AdamGetDiEvent(const QString& event, AdamInputCallback callback)
{
    if (!LoadAdamPluginDll())
        return false;
    // Watchers of this event are replaced, so a second call does not make the callback fire twice.
    DeleteRunningDiTimers(event);
    bool result = false;
    Plugin& p = plugin();
    for (const QString& u : std::as_const(p.units)) {
        if (!active(u) || !ofEvent(u, event))
            continue;
        // The first reading gives the starting level. A unit that cannot be read gets no watcher,
        // and the loop goes on to the others.
        QString reply = u;
        result = command(3, reply);
        if (!result)
            continue;
        auto w = std::make_unique<Watcher>();
        w->unit = u;
        w->port = GetRecordValue(QStringLiteral("I/O-Port"), u);
        w->active = GetRecordValue(QStringLiteral("Value"), u);
        w->event = GetRecordValue(QStringLiteral("Event"), u);
        w->startValue = GetRecordValue(w->port, reply);
        // An input already active does not fire until it has left that level.
        w->armed = w->startValue != w->active;
        w->callback = callback;
        w->timer = std::make_unique<QTimer>();
        w->timer->setSingleShot(true);
        Watcher* raw = w.get();
        // The timer is also the context object, so the connection ends with it and tick does not
        // run for a deleted watcher.
        QObject::connect(w->timer.get(), &QTimer::timeout, w->timer.get(), [raw] { tick(raw); });
        w->timer->start(p.interval);
        p.watchers.push_back(std::move(w));
    }
    adamLog(QStringLiteral("Dll_AdamGetDiEvent: %1").arg(int(result)));
    return result;
}

void EnableRunningDiTimers(bool on, const QString& event)
{
    for (auto& w : plugin().watchers) {
        if (!event.isEmpty() && w->event.compare(event, Qt::CaseInsensitive) != 0)
            continue;
        if (on)
            w->timer->start(plugin().interval);
        else
            w->timer->stop();
    }
}

void DeleteRunningDiTimers(const QString& event)
{
    auto& list = plugin().watchers;
    for (auto it = list.begin(); it != list.end();) {
        if (event.isEmpty() || (*it)->event.compare(event, Qt::CaseInsensitive) == 0)
            it = list.erase(it);
        else
            ++it;
    }
}

int RunningDiTimerCount() { return int(plugin().watchers.size()); }
// Values below 10 become 10, so 0 cannot make the timers poll without pause. Running timers take
// the new interval at their next start.
void SetAdamWatchInterval(int milliseconds) { plugin().interval = qMax(10, milliseconds); }
