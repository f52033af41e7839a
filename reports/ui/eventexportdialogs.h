#pragma once
// The event-export dialogs: the layout list, the editor of one layout with
// its export-field and rule dialogs, and the manual export dialog. Each is
// opened by one routine that creates it, shows it modally and frees it.
#include <QDialog>
#include <QString>
#include <QStringList>

#include "foundation/ui/gendialogs.h"
#include "reports/eexlayoutform.h"
#include "reports/eventexport.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTextEdit;
class QTreeWidget;
class RadioGroup;

class TdlgEditEexField : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgEditEexField(const QString& fieldList, QWidget* parent = nullptr);

    // The focus starts in the name box when the name is empty.
    void setField(const QString& name, const QString& formula, const QString& comment);
    // Name, formula and comment, TAB-separated.
    QString field() const;

private:
    void showMenu(const QPoint& at);
    QString fieldList_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edDest = nullptr;
        QLineEdit* edCom = nullptr;
        QTextEdit* edExp = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgEditRuleSimple : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgEditRuleSimple(const QString& fieldList, QWidget* parent = nullptr);

    void setRule(const QString& field, const QString& op, const QString& values);
    // The chosen field name (the caption itself when no entry has it), operator and values.
    void rule(QString* field, QString* op, QString* values) const;

private:
    QString fieldList_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbField = nullptr;
        QComboBox* cbCondition = nullptr;
        QLineEdit* edValue = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgEventExportEditor : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgEventExportEditor(const QString& fieldList, QWidget* parent = nullptr);

    void setForm(const EexLayoutForm& form);
    EexLayoutForm form() const;
    void setFileTitle(const QString& path);
    bool modified() const { return modified_; }

    QCheckBox* ckEvent[EexLayoutForm::kEvents];
    QLineEdit* edEvent[EexLayoutForm::kEvents];

    void btNewClick();
    void btEditClick();
    void btDeleteClick();
    void btNewRuleClick();
    void btEditRuleClick();
    void btDeleteRuleClick();
    void btNewReplaceClick();
    void btEditReplaceClick();
    void btDeleteReplaceClick();
    void btDirClick();

private:
    void addFieldRow(int at, const EexFieldRow& row);
    void renumberFields();
    void refreshPictureFields(const QString& photo, const QString& sign);
    void setRuleRow(int at, const EexRuleRow& rule);
    void setReplaceRow(int at, const QString& item);
    bool editReplacement(QString* item);
    void markModified();

    QString fieldList_;
    QString settings_;
    QString titlePrefix_;
    bool modified_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTabWidget* pcMain = nullptr;
        QTreeWidget* lvFields = nullptr;
        QPushButton* btNew = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btDelete = nullptr;
        QLineEdit* edDir = nullptr;
        QPushButton* btDir = nullptr;
        QCheckBox* ckOneFile = nullptr;
        QStackedWidget* pcFile = nullptr;
        QLineEdit* edExt = nullptr;
        QLineEdit* edPre = nullptr;
        QLineEdit* edSuf = nullptr;
        QSpinBox* udAnt = nullptr;
        QLineEdit* edFile = nullptr;
        QComboBox* cbSeparator = nullptr;
        QComboBox* cbTSep = nullptr;
        QCheckBox* ckInklFieldNames = nullptr;
        QCheckBox* ckActive = nullptr;
        QCheckBox* ckButton = nullptr;
        QTreeWidget* lvRules = nullptr;
        QPushButton* btNewRule = nullptr;
        QPushButton* btEditRule = nullptr;
        QPushButton* btDeleteRule = nullptr;
        QTreeWidget* lvReplace = nullptr;
        QPushButton* btNewReplace = nullptr;
        QPushButton* btEditReplace = nullptr;
        QPushButton* btDeleteReplace = nullptr;
        QTextEdit* edPhoto = nullptr;
        QTextEdit* edSign = nullptr;
        QPushButton* btPhoto = nullptr;
        QPushButton* btSign = nullptr;
        // Not shown: they keep what the layout holds.
        QComboBox* cbPhoto = nullptr;
        QComboBox* cbSign = nullptr;
        QLineEdit* edCliNr = nullptr;
        QComboBox* cbApplication = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgEventExport : public CentredDialog {
    Q_OBJECT
public:
    TdlgEventExport(int applicationIndex, const QString& fieldList, QWidget* parent = nullptr);

    bool changed() const { return changed_; }
    void btNewClick();
    void btEditClick();
    void btDeleteClick();

private:
    void fill();
    bool selectName(const QString& name);
    void updateButtons();
    void reloadAfterChange(const QString& name);

    int applicationIndex_;
    QString fieldList_;
    bool changed_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvEEx = nullptr;
        QPushButton* btNew = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btDelete = nullptr;
        QPushButton* btClose = nullptr;
    } ui_;
};

class TdlgEventExportData : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgEventExportData(QWidget* parent = nullptr);

    // The ticked positions joined by ";", TAB, the kind, TAB, 0 or 1.
    QString result() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QListWidget* ComboBox1 = nullptr;
        QComboBox* cbEvents = nullptr;
        RadioGroup* rgExportWhat = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// --- the routines the desk calls ------------------------------------------------

// The layout list; true when a layout was created, changed or deleted.
bool EditEventExportLayouts(int applicationIndex, const QString& fieldList);
// The editor on one file; true when ended with OK (the file then written).
bool EditEventExportLayout(const QString& path, int applicationIndex, const QString& fieldList);
// The export-field dialog: name TAB formula TAB comment, or "-1" when cancelled.
QString EditExportField(const QString& caption, const QString& name, const QString& formula, const QString& fieldList,
    const QString& comment);
bool EditSimpleRule(QString& field, QString& op, QString& values, const QString& fieldList);
// The manual export dialog's result; empty when cancelled.
QString ShowEventExportData();
// Runs a result of ShowEventExportData: every ticked layout, forced, as the
// chosen kind, for the selected visit or (with the progress window) every
// visit of the list. Failures are collected, never stop the run.
EventExportResult RunEventExportData(const QString& choice, const QString& selectedRecord,
    const QStringList& listRecords, const QString& userName);
