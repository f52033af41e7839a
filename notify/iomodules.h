#pragma once
// Network I/O units: digital outputs set on check-in, check-out, the "I/O"
// button or a reader's read, and digital inputs whose "Alarm" level starts
// the alarm list. The units are reached through the I/O plug-in (vmADAM.so
// in the plug-in folder or the program folder; Modbus/TCP inside) over the
// plug-in host: command 3 reads a unit, command 4 sets an output.
//
// The unit list is "vmAdamUnits.txt" beside the plug-in: a header line with
// "Version", then one unit record per line ("Event", "IP", "I/O-Port",
// "Value", "Data", "Reset", "Active"). Input watchers poll their unit every
// second and fire once each time the input enters its active level.
// User-interface thread.
#include <QString>

#include <functional>

bool InitAdamPlugin(const QString& folder = QString());
bool LoadAdamPluginDll();
bool FreeAdamPluginDll();
bool AdamPluginPresent();
QString AdamLastError();

int AdamUnitCount();
QString AdamUnitAt(int index);
// -1 appends, -99 changes nothing, an empty record deletes; then the file
// is written with its header first.
bool SaveAdamUnit(int index, const QString& record);

QString AdamEventCaption(const QString& event);
bool IsAdamInputEvent(const QString& event);
bool AdamEventExists(const QString& event, bool includeInactive);

// Sets the output of every active unit of the event, in list order. True
// when every one was set; results gets one line per unit ("IP I/O-Port",
// "=", "OK" or the reason), so a failure of any unit is seen, not only the
// last one's.
bool Dll_AdamSetDOEvent(const QString& event, QString* results = nullptr);
bool Dll_AdamSetDO(const QString& unit);
// Command 3 with the record; the record becomes the unit's state.
bool Dll_AdamGetStatus(QString& record);

// The callback gets the unit's reply when its input became active, or
// "Error" when reading failed (AdamLastError tells why; the watcher stops).
using AdamInputCallback = std::function<void(const QString& reply)>;
bool Dll_AdamGetDiEvent(const QString& event, AdamInputCallback callback);
void EnableRunningDiTimers(bool on, const QString& event = QString());
void DeleteRunningDiTimers(const QString& event = QString());
int RunningDiTimerCount();
// logadam.txt of the program folder, only when it exists: the current run's
// lines, a message repeated within the same ten minutes written once.
void WriteAdamLog(const QString& message);
// The watchers' poll interval (1000 ms; tests shorten it).
void SetAdamWatchInterval(int milliseconds);
