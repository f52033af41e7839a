#pragma once
// The start-up's services of the rooms that stand beside the desk (readers,
// I/O units, areas, alert fields, the access-control sync, guest Wi-Fi), the
// hooks those rooms ask of the desk, and the alert hooks of the main window.

#include <QString>

class TForm1;
struct RecipientAreaCalls;

namespace RoadWiring {
// The start-up's services of the rooms beside the desk and the hooks those
// rooms ask of the desk (the visit dialog's, the data module's recipient
// register, the mail dialog, the editors the event export borrows, the
// guest Wi-Fi's mail, print and controllers, the automatic check-in's),
// the mail transport and the serial port table. Runs once the ini file is
// open, before the workstation's settings are read.
void installRooms(TForm1* form);
// Installs the alert hooks of the main window and hands the visit dialog the
// desk's settings. The print preview window serves the card jobs.
void install(TForm1* form);
// The visit dialog's settings from the desk's (after the settings are read
// and after the settings dialog changed them).
void fillVisitDialogConfig();
// The alert engine's area requests and the reminder windows of the ini file.
void useAreas(bool inUse);
// The area links of recipients as the recipient dialogs and the group
// action's area box reach them: the area tables while areas are in use.
RecipientAreaCalls recipientAreas();
// The access-control link, once the database is open, and the timer that
// carries out its queued work. True when the link runs.
bool startAccessLink(const QString& userName);
// How often the queued work of the access-control link is carried out.
inline constexpr int kWorkIntervalMs = 60000;
// At close: the link stops and the mail queue drains (at most timeoutMs).
void shutdown(int timeoutMs);
// Takes the installed pieces back out (the window is going).
void uninstall();
} // namespace RoadWiring
