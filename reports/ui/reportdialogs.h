#pragma once
// The report dialogs: the report list ("Rapporter"), the report editor
// ("Ändra rapport") with its live preview, and the rule editor ("Ändra
// regel"). Each is opened by one routine that creates it, shows it modally
// and frees it; the routines work on the report context the main window
// hands over for the action.
#include <QString>
#include <QStringList>

#include <functional>

#include "foundation/ui/gendialogs.h"
#include "reports/reportquery.h"
#include "reports/reportrun.h"

class Dataset;
class DatasetModel;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class QTreeWidget;

// What the report and statistics dialogs work with during one action.
struct ReportUiContext {
    ReportModuleState state;
    ReportSettings settings;
    ReportRunHooks run; // askFileName: a save dialog when not set
    // The rule-list editor of the statistics periods (the desk's); false
    // when cancelled. Without one the periods' rule button is off.
    std::function<bool(QString& rules, const QString& fieldCaptions)> editRules;
};

// --- the rule editor -------------------------------------------------------

class TdlgEditRule : public CentredDialog {
    Q_OBJECT
public:
    TdlgEditRule(const QString& fieldCaptions, QWidget* parent = nullptr);

    void setRule(const QString& caption, const QString& op, const QString& value);
    // caption TAB operator TAB value
    QString ruleText() const;
    // The page for the field of the chosen caption: 0 text, 1 status, 2 date.
    int choosePage();

private:
    void pickDate();
    QString fieldCaptions_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbField = nullptr;
        QComboBox* cbCondition = nullptr;
        QStackedWidget* nbValue = nullptr;
        QLineEdit* edValue = nullptr;
        QComboBox* cbStatus = nullptr;
        QLineEdit* edDate = nullptr;
        QToolButton* SpeedButton1 = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// Empty when cancelled, else caption TAB operator TAB value.
QString EditRuleDialog(const QString& fieldCaptions, const QString& caption, const QString& op, const QString& value,
                       QWidget* parent = nullptr);
// "= (lika med)" ... for the six operators; any other text unchanged.
QString OperatorText(const QString& op);
QString OperatorOfText(const QString& text);

// --- the report editor -----------------------------------------------------

class TdlgEditReport : public CentredDialog {
    Q_OBJECT
public:
    TdlgEditReport(ReportUiContext& context, QWidget* parent = nullptr);
    ~TdlgEditReport() override;

    // Reads the report (or a new one's defaults) into the controls.
    void load(const QString& name, const QString& newName);
    // Writes the report file and the button list; false (the dialog kept)
    // with the reason told.
    bool save();
    void RefreshPreview();
    void UpdatePrintLine();
    int printableWidth() const { return printWidth_; }
    int result() const { return outputsToFile_ ? 1 : 0; }
    Dataset* preview() const { return preview_; }

private:
    void fillLayouts(const QString& select);
    void layoutChanged();
    void updateRuleControls();
    void addOrEditRule(bool edit);
    void deleteRule();
    void moveField(int by);
    void fieldTicked();
    void applyColumns();
    QString reportFieldName(const QString& datasetName) const;
    void editLayouts();
    ReportDefinition definition() const;
    QString rulesOfRows() const;

    ReportUiContext& context_;
    QString name_;
    QString saveName_;
    QString columnWidths_;
    QStringList fieldOrder_;
    int printWidth_ = 720;
    bool outputsToFile_ = false;
    Dataset* preview_;
    DatasetModel* model_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvRules = nullptr;
        QLabel* laRulesInfo = nullptr;
        QRadioButton* rbRules = nullptr;
        QRadioButton* rbCurrentDS = nullptr;
        QCheckBox* ckBesOld = nullptr;
        QToolButton* btNew = nullptr;
        QToolButton* btEdit = nullptr;
        QToolButton* btDelete = nullptr;
        QComboBox* cbSort1 = nullptr;
        QComboBox* cbSort2 = nullptr;
        QComboBox* cbPrinter = nullptr;
        QComboBox* cbLayout = nullptr;
        QPushButton* btEditLayout = nullptr;
        QTableView* DBGrid1 = nullptr;
        QFrame* paColPrintLine = nullptr;
        QWidget* Linjalx1 = nullptr;
        QListWidget* cklFields = nullptr;
        QPushButton* btUp = nullptr;
        QPushButton* btDown = nullptr;
        QCheckBox* ckButton = nullptr;
        QLabel* laStat = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// 1 the saved report writes a file, 0 it prints, -1 cancelled. With newName
// the report is read from name and saved as newName.
int EditReportDialog(ReportUiContext& context, const QString& name, const QString& newName = QString(),
                     QWidget* parent = nullptr);

// --- the report list -------------------------------------------------------

class TdlgReport : public CentredDialog {
    Q_OBJECT
public:
    TdlgReport(ReportUiContext& context, QWidget* parent = nullptr);
    bool changed = false;

    void fill();
    QString selectedName() const;
    void newReport();
    void editReport();
    void copyReport();
    void deleteReport();
    // The in-place rename of an item; false (the old name kept) when refused.
    bool renameReport(const QString& oldName, const QString& newName);
    void runReport();

private:
    void updateButtons();
    QString askName(const QString& caption, const QString& start);
    // A new report (source empty) or a copy of source, made in the editor.
    void makeReport(const QString& caption, const QString& source);
    ReportUiContext& context_;
    bool renaming_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvReports = nullptr;
        QToolButton* btNew = nullptr;
        QToolButton* btEdit = nullptr;
        QToolButton* btCopy = nullptr;
        QToolButton* btDelete = nullptr;
        QToolButton* btPrintReport = nullptr;
        QPushButton* btClose = nullptr;
    } ui_;
};

// True when the reports or the button list changed.
bool ShowReports(ReportUiContext& context, QWidget* parent = nullptr);
bool RunReport(ReportUiContext& context, const QString& name);
// What a run does where the context says nothing: the file name of a file
// output (a save dialog unless set) and the output of a printed one (0: the
// context's). Tests set them.
struct ReportRunDefaults {
    std::function<QString(const QString& folder, const QString& proposedFile)> askFileName;
    int printOutput = 0;
};
ReportRunDefaults& ReportRunDefaultHooks();
// The report's data fields for the layout designer: caption=field lines and
// the four report values.
QString ReportLayoutFieldList(const QString& fieldCaptions);
