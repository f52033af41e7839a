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

    QLabel* laBehor;
    QListWidget* lbBehor;
    QPushButton* btNew;
    QPushButton* btEdit;
    QPushButton* btDelete;
    QPushButton* btCopy;
    QTreeWidget* lvU1;
    QPushButton* btCheckAll;
    QPushButton* btCheckNone;
    QPushButton* btAdvRights;
    QLabel* laAdvStat;
    QToolButton* SpeedButton3;
    QPushButton* btOK;
    QPushButton* btCancel;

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

    QGroupBox* gbRules;
    QLabel* laRulesInfo;
    QTreeWidget* lvRules;
    QPushButton* btNewRule;
    QPushButton* btEditRule;
    QPushButton* btDeleteRule;
    QGroupBox* gbVars;
    QTreeWidget* lvVars;
    QPushButton* btNewVar;
    QPushButton* btEditVar;
    QPushButton* btDeleteVar;
    QPushButton* btOK;
    QPushButton* btCancel;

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
};

class TdlgEditRuleEx : public QDialog {
    Q_OBJECT
public:
    using ValueListProvider = std::function<QStringList(const QString& field)>;

    explicit TdlgEditRuleEx(QWidget* parent = nullptr);

    QLabel* laField;
    QComboBox* cbField;
    QLabel* laCondition;
    QComboBox* cbCondition;
    QLabel* laValue;
    QStackedWidget* nbValue;
    QWidget* Standard;
    QComboBox* edValue;
    QWidget* Status;
    QComboBox* cbStatus;
    QWidget* Date;
    QLineEdit* edDate;
    QToolButton* btDate;
    QPushButton* btOK;
    QPushButton* btCancel;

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
