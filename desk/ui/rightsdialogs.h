#pragma once
// The rights administration: the rights dialog over a working copy of the
// rights table, the advanced rights dialog (database rules and variables of a
// type) and the rule editor. Nothing reaches the rights table or the file
// before the rights dialog ends with OK.
#include <QDialog>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// Tells open forms that the rights dialog renumbered the user types (a type
// was removed): newTypeOfOld[k] is the new number of old type k, -1 removed.
class RightsEvents : public QObject {
    Q_OBJECT
public:
    static RightsEvents& instance();
signals:
    void userTypesRemapped(const QList<int>& newTypeOfOld);
};

class TdlgRights : public QDialog {
    Q_OBJECT
public:
    explicit TdlgRights(QWidget* parent = nullptr);

    // Steps 2 to 5 of the opening: types, catalogue rows, working copy, first selection.
    void load(int typeNumber);
    // Step 6 on OK: names, marks, table, file. False when the file could not be written.
    bool store(QString* error = nullptr);

    void lbBehorClick();
    void btNewClick();
    void btEditClick();
    void btDeleteClick();
    void btCopyClick();
    void checkAll(bool on);
    void btAdvRightsClick();
    void SpeedButton3Click();

    const QStringList& workingCopy() const { return working_; }
    QString advancedRecord() const { return advanced_; }
    int selectedType() const { return selected_; }
    // newTypeOfOld after the edits (see RightsEvents); identity when no type was removed.
    QList<int> typeMap() const;

private:
    void storeMarks();
    void selectRow(int row);
    void showStatus();
    QTreeWidgetItem* rowOf(const QString& right) const;

    QStringList working_;
    int selected_ = -1;
    QString advanced_;
    QList<int> origin_; // the type number each entry had when the dialog opened, 0 for a new one
    int openedTypes_ = 0;
    bool syncing_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laBehor = nullptr;
        QListWidget* lbBehor = nullptr;
        QPushButton* btNew = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btDelete = nullptr;
        QPushButton* btCopy = nullptr;
        QTreeWidget* lvU1 = nullptr;
        QPushButton* btCheckAll = nullptr;
        QPushButton* btCheckNone = nullptr;
        QPushButton* btAdvRights = nullptr;
        QLabel* laAdvStat = nullptr;
        QToolButton* SpeedButton3 = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// The five rule-field definitions, each a TAB record or list.
struct RuleDefinitions {
    QString fieldCaptions; // field=caption
    QString statusNames; // code=name
    QString statusIcons; // code=icon number
    QString statusFields;
    QString dateFields;

    // From RuleFieldDefinitions (";" turned into TAB).
    static RuleDefinitions current();
};

class TdlgRightsAdvanced : public QDialog {
    Q_OBJECT
public:
    explicit TdlgRightsAdvanced(QWidget* parent = nullptr);

    void setRecord(const QString& record, bool startEmpty, const RuleDefinitions& definitions);
    // The record given (none when it starts empty) with the rules and
    // variables of the rows, as OK hands it back.
    QString result() const;

    void btNewRuleClick();
    void btEditRuleClick();
    void btDeleteRuleClick();
    void btNewVarClick();
    void btEditVarClick();
    void btDeleteVarClick();
    void updateButtons();

private:
    void setRuleRow(QTreeWidgetItem* item, const QString& answer);
    void setVarRow(QTreeWidgetItem* item, const QString& name, const QString& value);

    QString record_;
    bool startEmpty_ = false;
    RuleDefinitions definitions_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QGroupBox* gbRules = nullptr;
        QLabel* laRulesInfo = nullptr;
        QTreeWidget* lvRules = nullptr;
        QPushButton* btNewRule = nullptr;
        QPushButton* btEditRule = nullptr;
        QPushButton* btDeleteRule = nullptr;
        QGroupBox* gbVars = nullptr;
        QTreeWidget* lvVars = nullptr;
        QPushButton* btNewVar = nullptr;
        QPushButton* btEditVar = nullptr;
        QPushButton* btDeleteVar = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

class TdlgEditRuleEx : public QDialog {
    Q_OBJECT
public:
    using ValueListProvider = std::function<QStringList(const QString& field)>;

    explicit TdlgEditRuleEx(QWidget* parent = nullptr);

    void setRule(const QString& field, const QString& op, const QString& value, ValueListProvider provider,
        const QString& caption, const RuleDefinitions& definitions);
    // field TAB operator TAB value, as OK gives it.
    QString answer() const;

    void cbFieldChange();
    void btDateClick();

private:
    void dateMenu(const QPoint& at);

    RuleDefinitions definitions_;
    ValueListProvider provider_;
    bool listFilled_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laField = nullptr;
        QComboBox* cbField = nullptr;
        QLabel* laCondition = nullptr;
        QComboBox* cbCondition = nullptr;
        QLabel* laValue = nullptr;
        QStackedWidget* nbValue = nullptr;
        QWidget* Standard = nullptr;
        QComboBox* edValue = nullptr;
        QWidget* Status = nullptr;
        QComboBox* cbStatus = nullptr;
        QWidget* Date = nullptr;
        QLineEdit* edDate = nullptr;
        QToolButton* btDate = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// The named-value editor of the variables: the answer is the value TAB the
// name, "-1" or empty when cancelled. The visit dialogs' own editor replaces
// the built-in one through SetNamedValueEditor.
using NamedValueEditor = std::function<QString(const QString& caption, const QString& name,
    const QString& value, const QString& valueLabel, const QString& nameLabel)>;
void SetNamedValueEditor(NamedValueEditor editor);
QString EditNamedValue(const QString& caption, const QString& name, const QString& value,
    const QString& valueLabel, const QString& nameLabel);

bool EditRights(int typeNumber);
// The edited record, "-1" when cancelled. typeName captions the dialog.
QString EditAdvancedRights(const QString& record, bool startEmpty, const QString& typeName = QString());
QString EditRuleEx(const QString& field, const QString& op, const QString& value,
    TdlgEditRuleEx::ValueListProvider provider, const QString& caption, const RuleDefinitions& definitions);
