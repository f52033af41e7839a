#pragma once
// The recipient register: the one list window over the recipient table,
// kept for the whole run, opened to pick a recipient or to edit the list.
// Filters, sort and the company list survive between openings.
#include <QString>

#include <functional>

#include "data/fieldlists.h"
#include "data/dataset.h"
#include "data/gridcolumns.h"
#include "foundation/ui/gendialogs.h"
#include "records/ui/recipientdialog.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class VryLabel;

// The three filter fields ("enamn", "fnamn", "comdep" by default) and the
// column widths (field = pixels); the desk loads and saves them per workstation.
extern QString RecipientFilterFields;
extern QString RecipientColumnWidths;
// The main window's "Sök direkt": typing in a filter box searches after a pause.
extern bool RecipientSearchDirect;
class TdlgForetagKontakt : public CentredDialog, public RecipientRegisterControls {
    Q_OBJECT
public:
    explicit TdlgForetagKontakt(QWidget* parent = nullptr);
    ~TdlgForetagKontakt() override;

    DatasetModel* model() { return &model_; }
    void setEditMode(bool on) { editMode_ = on; }
    bool editMode() const { return editMode_; }
    QString currentId() const;
    // Makes the row of the grid's model current.
    void setCurrentRow(int row);

    // The register's filter boxes as the data layer reads them.
    QString filterField(int index) override;
    QString filterValue(int index) override;
    void setClearEnabled(bool enabled) override;
    void setStatusText(const QString& text) override;
    bool isVisible() override { return QWidget::isVisible(); }
    void restoreColumnWidths() override;
    void storeColumnWidths();
    QString FieldCaptions() const;
    // What the recipient dialogs opened from here (and from the picker)
    // offer as "Epostinställningar"; the desk gives it.
    void setMailSettings(RecipientMailSettingsCall call) { mailSettings_ = std::move(call); }
    const RecipientMailSettingsCall& mailSettings() const { return mailSettings_; }
    // The area links the recipient dialogs opened from here (and from the
    // picker) show and save; the desk gives them.
    void setAreas(RecipientAreaCalls areas) { areas_ = std::move(areas); }
    const RecipientAreaCalls& areas() const { return areas_; }
    // Whether the user may add, change and delete recipients here and in the
    // picker, asked each time either of them shows; the desk gives its
    // user's right. Without a check nobody may.
    void setEditingCheck(std::function<bool()> check) { editingCheck_ = std::move(check); }
    bool editingAllowed() const { return editingCheck_ && editingCheck_(); }

    void btGetClick();
    void btClearClick();
    void btNewClick();
    void btEditClick();
    void btDeleteClick();
    void btOkClick();
    void setFilterField(int index, const QString& field);
    void setFilterToolTip(int index, const QString& text);
    void ShowPhoto();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void currentRowChanged();
    void popFieldMenu(int index);
    // Before a filter box opens its list: false when no list is to open.
    bool cbFilterDropDown(int index);
    void fillFilterList(int index);
    void updateCommands();

    DatasetModel model_;
    RecipientMailSettingsCall mailSettings_;
    RecipientAreaCalls areas_;
    std::function<bool()> editingCheck_;
    QString photoPath_;
    QString loadedPhoto_;
    bool editMode_ = false;
    bool changingFilters_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QPushButton* btNew = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btDelete = nullptr;
        QPushButton* btIm = nullptr;
        QPushButton* btGet = nullptr;
        QPushButton* btClear = nullptr;
        QTableView* DBGrid1 = nullptr;
        QLabel* ImFoto = nullptr;
        QLabel* laStatus = nullptr;
        QPushButton* btOk = nullptr;
        QPushButton* btCancel = nullptr;
        QMenu* pmMotFields = nullptr;
        VryLabel* plFilter[3] = {};
        QComboBox* cbFilter[3] = {};
        QTimer* tiWaitFilter = nullptr;
    } ui_;
};

// Created once (the data module asks for it while opening the database).
void CreateRecipientRegister();
TdlgForetagKontakt* RecipientRegister();
// Shows the register modally; the chosen row's id on OK, else empty.
QString ShowRecipientRegister(const QString& searchId, bool editMode);
QString SelectRecipient(const QString& searchId);
// What the data module calls to create and bind the register; the desk
// installs it with DataHooks::installRecords.
class RecordsServices;
RecordsServices& RecipientRegisterServices();
