#pragma once
// The visit-list tab bar and its editors: the tab editor "Flikar"
// (TdlgSettingsTabs), the conditions dialog "Villkor" (TdlgRules) over a rule
// list and the one-rule dialog (TdlgEditRuleGen).
//
// Rule lists handed in and out of the dialogs are TAB-separated items
// "column:operator:value"; field captions are TAB records column=caption
// (an entry without "=" shows the column under its own name).
#include <QColor>
#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// --- one rule ----------------------------------------------------------------------

class TdlgEditRuleGen : public QDialog {
    Q_OBJECT

public:
    // item: column TAB operator TAB value; mode 1 new, 0 change, -1 confirm removal.
    TdlgEditRuleGen(const QString& item, const QString& fieldCaptions, int mode, QWidget* parent = nullptr);

    // The rule as the inputs say: column TAB operator TAB value.
    QString item() const;
    // OK: refused (the box "Fält måste anges", focus on the field box) while no field is chosen.
    void btOKClick();

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laField = nullptr;
        QComboBox* cbField = nullptr;
        QComboBox* cbCondition = nullptr;
        QLineEdit* edValue = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

bool EditRule(QString& item, const QString& fieldCaptions, int mode);

// --- a rule list -------------------------------------------------------------------

class TdlgRules : public QDialog {
    Q_OBJECT

public:
    using RuleEditor = std::function<bool(QString& item, const QString& fieldCaptions, int mode)>;

    TdlgRules(const QString& rules, const QString& fieldCaptions, QWidget* parent = nullptr);

    // The rows' items joined by TAB.
    QString rules() const;
    // The one-rule editor the buttons open (EditRule unless set).
    void setRuleEditor(RuleEditor editor) { ruleEditor_ = std::move(editor); }

    void tbNewClick();
    void tbEditClick();
    void tbDeleteClick();
    void updateButtons();

private:
    void setRow(QTreeWidgetItem* row, const QString& column, const QString& op, const QString& value);
    QString fieldCaptions_;
    RuleEditor ruleEditor_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvRules = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
        QAction* tbNew = nullptr;
        QAction* tbEdit = nullptr;
        QAction* tbDelete = nullptr;
    } ui_;
};

bool EditRules(QString& rules, const QString& fieldCaptions);

// --- the tabs ----------------------------------------------------------------------

class TdlgSettingsTabs : public QDialog {
    Q_OBJECT

public:
    using RulesEditor = std::function<bool(QString& rules, const QString& fieldCaptions)>;
    using ColourPicker = std::function<QColor(const QColor& initial)>; // invalid: cancelled

    // Rows from the tab model; the row of activeIndex's tab is selected.
    // fieldCaptions: the visible visit-list fields with captions (for the rule texts).
    TdlgSettingsTabs(int activeIndex, const QString& fieldCaptions, QWidget* parent = nullptr);

    void setRulesEditor(RulesEditor editor) { rulesEditor_ = std::move(editor); }
    void setColourPicker(ColourPicker picker) { colourPicker_ = std::move(picker); }

    void tbNewClick();
    void tbEditClick();
    void tbDeleteClick();
    void tbUpClick();
    void tbDownClick();
    void miRenameClick();
    void miColourClick();
    void updateButtons();
    // Rewrites the tab model from the rows (the OK of the dialog).
    void storeRows() const;

    // Per row: the key (empty for a tab added here), the rule list (TAB) and the colour text.
    static QString rowKey(const QTreeWidgetItem* row);
    static QString rowRules(const QTreeWidgetItem* row);
    static QString rowColour(const QTreeWidgetItem* row);

private:
    QTreeWidgetItem* addRow(const QString& key, const QString& caption, const QString& rules,
        const QString& colour, bool checked);
    void setRowIcon(QTreeWidgetItem* row) const;
    void moveSelected(int by);
    QString fieldCaptions_;
    RulesEditor rulesEditor_;
    ColourPicker colourPicker_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QToolBar* tbTabs = nullptr;
        QTreeWidget* lvTabs = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
        QAction* tbNew = nullptr;
        QAction* tbEdit = nullptr;
        QAction* tbDelete = nullptr;
        QAction* tbUp = nullptr;
        QAction* tbDown = nullptr;
        QAction* miRename = nullptr;
        QAction* miColour = nullptr;
    } ui_;
};

// Rebuilds the tab bar from the tab model: captions (keeping the counts the
// bar showed), icons, and the active index; the bar's change signal is held.
void BuildVisitTabs(QTabBar* tabBar);

// The tab editor over the tab model and the tab bar: true on OK, with the
// model rewritten and the bar rebuilt.
bool EditVisitTabs(QTabBar* tabBar, const QString& fieldCaptions);
