#pragma once
// The road's services on the rooms that stand beside the desk: the visit
// dialog, the badge printing, the alert engine and the access-control link.
// The start-up installs them; a test that installed its own road first keeps it.
#include "desk/ui/roadwiring_panels.h"

class TForm1;

class RealRoadServices : public PanelRoadServices {
public:
    bool EditVisit(int mode, const QString& prefill, VisitDialogRun* run, QString* error) override;
    void VisitWritten(const QString& savedRecord, bool ok) override;
    bool SendAlert(int kind, const QString& visitRecord, QString* result) override;
    bool NotifyVisitEvent(int kind, const QString& visitRecord, QString* error) override;
    bool PrinterInstalled(const QString& printer) override;
    bool PrintCard(const CardJob& job, QString* error) override;
    bool AccessControlEvent(int event, const QString& visitRecord, QString* error) override;
};

namespace RoadWiring {
// Installs the real road and the alert hooks of the main window, unless a road
// is installed already. The print preview window serves the card jobs.
void install(TForm1* form);
// The alert engine's area requests and the reminder windows of the ini file.
void useAreas(bool inUse);
// The access-control link, once the database is open.
void startAccessLink(const QString& userName);
// At close: the link stops and the mail queue drains (at most timeoutMs).
void shutdown(int timeoutMs);
// Takes the installed pieces back out (the window is going).
void uninstall();
} // namespace RoadWiring
