#pragma once
// What the login and rights commands need of the main window: its commands,
// a few facts about the installation, and the steps of the logout that touch
// the visit list. The main window implements it; tests use a fake.
#include <QPixmap>
#include <QString>

#include "desk/commands.h"

class DeskWindow {
public:
    virtual ~DeskWindow() = default;

    // A command the window does not have reads as disabled and ignores the writes.
    virtual bool commandEnabled(Command command) const = 0;
    virtual void setCommandEnabled(Command command, bool on) = 0;
    virtual void setCommandVisible(Command command, bool on) = 0;

    virtual bool areasInUse() const { return false; }
    virtual bool hasAntIdVisit() const { return false; }
    virtual bool visitImportSetUp() const { return false; }
    virtual bool recipientImportForUpdates() const { return false; }
    // The report buttons follow btReport, the printer buttons spPrint.
    virtual void syncReportButtons() { }
    virtual void syncPrinterButtons() { }

    // The fetch command ("&Hämta").
    virtual void fetchVisitList() { }
    // The visit table's field captions (field=caption), for the rule editors.
    virtual QString visitFieldCaptions() const { return QString(); }

    // Logging out and in again.
    virtual QPixmap logo() const { return QPixmap(); }
    // Remembers the column widths, detaches the grid, hides the info pages.
    virtual void suspendVisitList() { }
    // Re-attaches the grid, shows the info pages, restores the column widths.
    virtual void resumeVisitList() { }
    virtual void writeLogEvent(int event) { Q_UNUSED(event); }
    virtual void setWindowCaption() { }
    virtual void updateCommandStates() { }
    virtual void saveSettingsGroup(const QString& group) { Q_UNUSED(group); }
    virtual void closeWindow() { }
};
