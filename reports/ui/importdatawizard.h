#pragma once
// "Importera data": the wizard that prepares an import into a table of the
// visitor database from another source. Four pages: the source, the table
// or selection (with a preview), one template per destination field, and
// the method (plain import, with the choice to empty the table first, or an
// update by a key field). The wizard writes nothing into the visitor
// database: it leaves its source query open on the first row and its
// results in ImportWizardState() (reports/importwizard.h) for the caller.
//
// Unattended, the form is never shown and nothing is asked: the pages are
// stepped through with their Next button, and what would have been a
// message is kept for errors().
#include <QDialog>
#include <functional>
#include <memory>

class Dataset;
class ImportSource;
class DatasetModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QStatusBar;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

class TdlgImportDataWizard : public QDialog {
    Q_OBJECT

public:
    explicit TdlgImportDataWizard(QWidget* parent = nullptr);
    ~TdlgImportDataWizard() override;

    // One run over ImportWizardState(); true when it finished with OK.
    bool run(const QString& destinationFields, const QString& fieldInformation, bool continueFlag,
             const QString& caption, bool unattended);
    // The messages of the last unattended run, one a line.
    QStringList errors() const { return errors_; }
    // The source query (open after a finished run).
    Dataset* query() const { return TImport; }
    void closeSource();
    // The method chosen: "Uppdatera", or an import that empties the table first.
    bool updateChosen() const;
    bool emptyFirstChosen() const;

    // The steps, as the buttons run them.
    void btNextClick();
    void btPriorClick();
    void btSelectConnectionClick();
    void btTestConnectionClick();
    void btEditSQLClick();
    void btDefaultSQLClick();
    void btEditFieldClick();
    void methodSwitch();
    void updateWizardButtons();

private:
    bool connectImportSource();
    bool loadImportData();
    void fillTables();
    void loadFieldMatching(const QString& definitions, const QString& updateKey, const QString& updateFields);
    bool toFieldMatching();
    bool toImportUpdate();
    void buildImportSettings();
    void showSourceSummary();
    void setDefinition(QTreeWidgetItem* item, const QString& definition);
    QTreeWidgetItem* selectedRow() const;
    void rebuildDatafieldMenu();
    void readLogin();
    QString selectionOfSource() const;
    bool directory() const;
    void say(const QString& text, int icon);

    QString settings_; // the record of this run; ImportWizardState() gets it on OK
    QString destinationFields_;
    QString fieldInformation_;
    bool continue_ = false;
    bool unattended_ = false;
    bool finished_ = false;
    bool filling_ = false;
    QString lastLoadSource_;
    QString sourceFields_;
    QString userId_;
    QString password_;
    QStringList errors_;
    std::unique_ptr<ImportSource> source_;
    Dataset* TImport;
    DatasetModel* DataSource1;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QStackedWidget* nbMain = nullptr;
        QWidget* tsDB = nullptr;
        QWidget* tsSelect = nullptr;
        QWidget* tsFieldMatching = nullptr;
        QWidget* tsImportUpdate = nullptr;
        QLabel* laStepDatasource = nullptr;
        QLabel* laDatasource = nullptr;
        QPlainTextEdit* meConnection = nullptr;
        QPushButton* btSelectConnection = nullptr;
        QPushButton* btTestConnection = nullptr;
        QLabel* laStepDataselection = nullptr;
        QLabel* laTable = nullptr;
        QComboBox* cbTable = nullptr;
        QLabel* laSQL = nullptr;
        QPlainTextEdit* meSQL = nullptr;
        QPushButton* btEditSQL = nullptr;
        QPushButton* btDefaultSQL = nullptr;
        QTableView* DBGrid1 = nullptr;
        QStatusBar* StatusBar1 = nullptr;
        QLabel* laStepFields = nullptr;
        QTreeWidget* lvDataField = nullptr;
        QPushButton* btEditField = nullptr;
        QMenu* pmFieldDefinition = nullptr;
        QMenu* miFieldDefinitionDatafield = nullptr;
        QLabel* laStepMethod = nullptr;
        QRadioButton* rbImport = nullptr;
        QCheckBox* ckEmpty = nullptr;
        QRadioButton* rbUpdate = nullptr;
        QLabel* laIDField = nullptr;
        QComboBox* cbIDField = nullptr;
        QLabel* laUpdateFields = nullptr;
        QListWidget* cklbUpdateFields = nullptr;
        QPushButton* btPrior = nullptr;
        QPushButton* btNext = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// Creates the form on the first call and keeps it until FreeImportDataWizard.
// destinationFields: TAB list of "name" or "name=caption"; fieldInformation:
// lines "name=" + a TAB record of the field's type, may be empty.
bool RunImportDataWizard(const QString& destinationFields, const QString& fieldInformation, bool continueFlag,
                         const QString& caption, bool unattended);
void FreeImportDataWizard();
// The form between a run and the free, else nullptr.
TdlgImportDataWizard* ImportDataWizard();

// The source dialog the "Ändra" button opens: edits the data-source text and
// its options (TAB record), true on OK. By default the data-source dialog
// (reports/ui/selectdatabase.h), which offers the directory while a run's
// caller allows it; tests set their own, nullptr restores the default.
using ImportSourceChooser = std::function<bool(QString& database, QString& options)>;
void SetImportSourceChooser(ImportSourceChooser chooser);
