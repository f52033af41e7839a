#pragma once
// What the main window's report and capture commands call of the rooms that
// own those dialogs: the report module (the report list, running and editing
// a report, a report's kind of output, the statistics), and the photo and
// signature capture with its settings dialog.
//
// The main window makes one for its commands (or takes its maker's); the
// functions are virtual so that a caller can answer some of them itself.
//
// User-interface thread only.
#include <QPointer>
#include <QString>

#include "data/sqlstatement.h"

class Dataset;
class QImage;
class TForm1;
struct DeskSettingsValues;
struct ReportUiContext;

// What the report module is handed before the report list or a report runs.
struct ReportSetup {
    QString openQuote = QStringLiteral("[");  // name quotes of the engine's SQL
    QString closeQuote = QStringLiteral("]");
    bool fromMainWindow = true;
    SqlStatement listWhere;      // the visit list's condition
    SqlStatement userRulesWhere; // the user type's database rules
    QString visibleFields;  // field=caption of the visible visit fields (TAB record)
    QString columnWidths;   // the main grid's column widths ("Kolumner"/"Bredd")
    QString defaultFields;  // "Enamn", "Fnamn", "Foretag" (TAB list)
    bool accessFile = false;
    Dataset* visits = nullptr;
    QString table;          // "BesArc" on the archive tab, else "Besokare"
};

// One capture of a photo or a signature.
struct CaptureRequest {
    int method = 4;     // 1 video driver, 2 TWAIN, 61 DirectShow camera; 4 none
    int kind = 1;       // 1 photo, 2 signature
    QString source;     // the method's source name
    bool scannerUI = true;
    bool both = false;  // photo and signature from one capture
    bool splitVertical = false;
    QString caption;
    int splitPosition = 0;
};

class ToolServices {
public:
    // form: the window whose report settings are saved after a change and
    // that parents the report dialogs; none for a caller without one.
    explicit ToolServices(TForm1* form = nullptr);
    virtual ~ToolServices();

    // --- reports ---------------------------------------------------------------
    virtual void InitReports(const ReportSetup& setup);
    // True when the list or the button choice changed.
    virtual bool ShowReports(QString* error);
    virtual bool RunReport(const QString& name, int mode, QString* error);
    // -1 when nothing changed.
    virtual int EditReport(const QString& name, QString* error);
    // 1 output to a file, 0 other output, anything else unknown.
    virtual int ReportOutputIcon(const QString& name);
    // "Statistik...": a period picked and its statistics shown.
    virtual bool ShowStatistics(QString* error);

    // --- capture ---------------------------------------------------------------------
    // True when an image was placed in the target.
    virtual bool CaptureImage(const CaptureRequest& request, QImage* target, QString* error);
    // The capture settings dialog over the settings (methods, sources, split,
    // the photo folder); true on OK, the settings then changed.
    virtual bool EditImageSettings(DeskSettingsValues& settings, QString* error);

private:
    ReportUiContext contextOf() const;
    void takeBack(const ReportUiContext& context) const;

    QPointer<TForm1> form_;
    ReportSetup setup_;
};
