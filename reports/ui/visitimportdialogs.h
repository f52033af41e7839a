#pragma once
// The two dialogs of the visit import: "Importera besök inställningar"
// (source file, reading options, one template per visit column) and
// "Importera besök" (the run: the file, its details, the recipient when the
// templates name none, the grouping). The import itself is
// reports/visitimport.h; the main window runs it with the run dialog's
// source (VisitImportSource) and frees the dialog afterwards.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

#include "data/dataset.h"
#include "data/gridcolumns.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;

// The file dialog of both dialogs: the start file (or folder) and the
// filter in, the chosen file out (empty when cancelled). Tests replace it.
using ImportFileChooser = std::function<QString(QWidget* parent, const QString& start, const QString& filter)>;
void SetImportFileChooser(ImportFileChooser chooser);

class TdlgImportVisitsSettings : public QDialog {
    Q_OBJECT

public:
    explicit TdlgImportVisitsSettings(QWidget* parent = nullptr);
    ~TdlgImportVisitsSettings() override;

    // Loads a file (LoadVisitImportFile); with none, reloads the loaded one
    // with the options the controls show now. False for a missing file or
    // one that cannot be opened (the loaded file then stays).
    bool loadFile(const QString& file = QString());
    QString loadedFile() const { return file_; }
    QString collectParameters(bool reset) const;
    void openPreview();
    void loadFieldList();
    void updateButtons();
    // The templates of the list as a column=template record.
    QString definitions() const;
    int rowOfColumn(const QString& column) const;
    void setRowTemplate(int row, const QString& templateText);
    void autofill();
    void clearTemplates();
    void editSelectedRow();
    // "Ta bort befintliga besök"; the refresh is the main window's.
    void deleteExistingVisits();
    void setRefreshVisitList(std::function<void()> refresh) { refresh_ = std::move(refresh); }

    Dataset& source() { return source_; }

    void accept() override;

private:
    void build();
    void chooseFile();
    QString page() const;
    void showPage(const QString& name);
    QString delimiterParameter() const;

    DatasetModel model_;
    Dataset source_;
    QString file_;
    QString parameters_;
    QString savedDefinitions_;
    QString destination_; // column=caption TAB list
    bool edited_ = false;
    bool suppress_ = false;
    std::function<void()> refresh_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QGroupBox* gbDS = nullptr;
        QLabel* laDir = nullptr;
        QLineEdit* edFil = nullptr;
        QPushButton* btFil = nullptr;
        QStackedWidget* nbDBType = nullptr;
        QComboBox* cbTable = nullptr;
        QComboBox* cbDelimiter = nullptr;
        QCheckBox* ckTextFieldNames = nullptr;
        QComboBox* cbTextAvg = nullptr;
        QComboBox* cbTabellXL = nullptr;
        QCheckBox* ckExcellFieldNames = nullptr;
        QTableView* DBGrid1 = nullptr;
        QLabel* lvDataInfo = nullptr;
        QGroupBox* gbDef = nullptr;
        QTreeWidget* lvDataField = nullptr;
        QMenu* pmFieldDefinition = nullptr;
        QMenu* miDataFields = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btOK = nullptr;
    } ui_;
};

class TdlgImportVisitsSimple : public QDialog {
    Q_OBJECT

public:
    explicit TdlgImportVisitsSimple(QWidget* parent = nullptr);
    ~TdlgImportVisitsSimple() override;

    // OpenVisitImportSource on the file (the dialog's own when empty).
    bool openSource(const QString& file = QString());
    void updateLabels();
    bool recipientPanelShown() const;
    QString chosenRecipientId() const;
    void setChosenRecipient(const QString& id);
    QString file() const { return file_; }
    Dataset& source() { return source_; }

    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend bool RunVisitImport(bool, QString*);
    void build();
    void recipientTyped(const QString& text);
    void searchRecipients();
    void recipientPicked(const QString& id);

    Dataset source_;
    QString file_;
    bool selfChange_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edFil = nullptr;
        QPushButton* btFil = nullptr;
        QLabel* laDate = nullptr;
        QLabel* laSize = nullptr;
        QLabel* laType = nullptr;
        QLabel* laCount = nullptr;
        QWidget* paMottag = nullptr;
        QLineEdit* edMotNamnSel = nullptr;
        QToolButton* btMotSelect = nullptr;
        QToolButton* btMotSelectClear = nullptr;
        QToolButton* btMotValj = nullptr;
        QCheckBox* ckGrouped = nullptr;
        QPushButton* btOK = nullptr;
        QTimer* tiWaitFilter = nullptr;
    } ui_;
};

// The settings dialog; true on OK (the saved settings then changed).
bool EditImportVisitsSettings(std::function<void()> refreshVisitList = {});
// The run: the settings dialog first when no templates are saved; then the
// run dialog, shown unless unattended. True when the import may go on; the
// dialog then stays with its source open (VisitImportSource) until
// FreeVisitImport. Unattended, *error holds the last message.
bool RunVisitImport(bool unattended, QString* error = nullptr);
Dataset* VisitImportSource();
TdlgImportVisitsSimple* VisitImportRunDialog();
void FreeVisitImport();
