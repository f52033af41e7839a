#pragma once
// What the login and rights commands need of the main window: its commands by
// component name, a few facts about the installation, and the steps of the
// logout that touch the visit list. The main window implements it; tests use
// a fake. WidgetDeskWindow finds the commands among a widget's children.
#include <QPixmap>
#include <QString>

class QObject;

class DeskWindow {
public:
    virtual ~DeskWindow() = default;

    // Commands (menu items, buttons) by their component names; an unknown
    // name reads as disabled and ignores the writes.
    virtual bool commandEnabled(const QString& name) const = 0;
    virtual void setCommandEnabled(const QString& name, bool on) = 0;
    virtual void setCommandVisible(const QString& name, bool on) = 0;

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

// Commands looked up by objectName among the children of root (QAction
// first, then QWidget).
class WidgetDeskWindow : public DeskWindow {
public:
    explicit WidgetDeskWindow(QObject* root)
        : root_(root)
    {
    }
    bool commandEnabled(const QString& name) const override;
    void setCommandEnabled(const QString& name, bool on) override;
    void setCommandVisible(const QString& name, bool on) override;

private:
    QObject* root_;
};
