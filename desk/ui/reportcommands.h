#pragma once
// The main window's report buttons and the commands beside them: the report
// list of the menus, the buttons of the tool bar (one per chosen report whose
// file exists; the first is "Rapport" itself), running a report with a click
// and editing it with the right button, the layout library on the current
// visit's errand, and the SMS template editor with the template fields.
//
// The report module is a room of its own, reached through the tool services
// the window hands these commands (desk/ui/toolservices.h).
//
// User-interface thread only.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QToolBar;
class TForm1;
class ToolServices;
struct ReportSetup;

class ReportCommands : public QObject {
public:
    // tools: not owned; it outlives the commands.
    ReportCommands(TForm1* form, QToolBar* bar, ToolServices& tools);

    // Frees the buttons of the previous build (btReport stays, hidden until
    // a report takes it) and builds one per existing report of the list.
    void BuildReportButtons();
    // Every built button takes btReport's enabled state.
    void SyncReportButtons();
    // What the report module is handed before it runs.
    ReportSetup PrepareReports() const;

    // "Rapporter..." of "Arkiv" and of "Verktyg" (the latter rebuilds the
    // buttons and stores them when the list says they changed).
    void Rapporter1Click();
    void Rapporter2Click();
    // A report button: the report named by its hint.
    void btReportClick(QAction* button);
    // The right button on a report button, while "Rapporter..." is enabled:
    // the report's editor; a change rebuilds the buttons.
    void btReportMouseDown(QAction* button);
    void OpenLayoutEditor();
    void miSMSClick();
    // "Statistik..." of "Verktyg": the report module's statistics.
    void Statistik1Click();

    // btReport and the buttons the build added, in order.
    QList<QAction*> reportButtons() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void prepare();
    void watchButton(QAction* button);
    void showError(const QString& error) const;
    int captionLimit() const;

    TForm1* form_;
    ToolServices& tools_;
    QToolBar* bar_;
    QAction* Rapporter1 = nullptr;
    QAction* miSMS = nullptr;
    QList<QPointer<QAction>> built_;
};
