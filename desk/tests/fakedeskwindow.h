/*
 * Stands in for DeskWindow so that command code can run without a real window. Queries answer from
 * public fields the test sets beforehand, while actions append a short text to steps, whose order
 * the test can compare. Enabled and visible states go into hashes and leave no step.
 */
#pragma once
// A main window in which every command exists and starts enabled and visible;
// it records what the commands do to it.
#include <QHash>
#include <QStringList>

#include "desk/deskwindow.h"

class FakeDeskWindow : public DeskWindow {
public:
    // A command not yet set counts as enabled, and asking does not insert it, so the hash holds
    // just the commands that were set.
    bool commandEnabled(Command command) const override { return enabled.value(command, true); }
    void setCommandEnabled(Command command, bool on) override { enabled[command] = on; }
    void setCommandVisible(Command command, bool on) override { visible[command] = on; }
    bool isVisible(Command command) const { return visible.value(command, true); }

    bool areasInUse() const override { return areas; }
    bool hasAntIdVisit() const override { return antIdVisit; }
    bool visitImportSetUp() const override { return visitImport; }
    bool recipientImportForUpdates() const override { return recipientImport; }
    void syncReportButtons() override { steps << QStringLiteral("reports"); }
    void syncPrinterButtons() override { steps << QStringLiteral("printers"); }
    void fetchVisitList() override { steps << QStringLiteral("fetch"); }
    QString visitFieldCaptions() const override { return captions; }
    void suspendVisitList() override { steps << QStringLiteral("suspend"); }
    void resumeVisitList() override { steps << QStringLiteral("resume"); }
    // The argument becomes part of the step: event 3 is recorded as "log 3".
    void writeLogEvent(int event) override { steps << QStringLiteral("log %1").arg(event); }
    void setWindowCaption() override { steps << QStringLiteral("caption"); }
    void updateCommandStates() override { steps << QStringLiteral("states"); }
    void saveSettingsGroup(const QString& group) override { steps << QStringLiteral("save ") + group; }
    void closeWindow() override { steps << QStringLiteral("close"); }

    // Keeps the last value per command, so switching one off and on again shows only as true.
    QHash<Command, bool> enabled;
    QHash<Command, bool> visible;
    QStringList steps;
    bool areas = false;
    bool antIdVisit = false;
    bool visitImport = false;
    bool recipientImport = false;
    QString captions;
};
