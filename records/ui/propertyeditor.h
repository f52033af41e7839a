#pragma once
// "Egenskap": the editor of one entry field's property. It loads the field's
// property text and the header's req, unq and frm entries, and on OK stores
// them in the field's property context and gives the field its new
// behaviour at once; the context writes the file when the dialog closes.
#include <QDialog>
#include <QString>

#include <functional>

class FieldPropertyContext;
class QAction;
class QMenu;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTableWidget;
class RadioGroup;

// The values "&Hämta data" puts into a drop-down list's values: (the field's
// key, the values as they stand) -> value lines. The desk registers its
// source at start-up; while there is none the command is hidden.
using FieldValueSource = std::function<QString(const QString& field, const QString& values)>;
void SetFieldValueSource(FieldValueSource source);

class TdlgProperty : public QDialog {
    Q_OBJECT
public:
    explicit TdlgProperty(QWidget* parent = nullptr);

    // Loads the field, shows the dialog modally, stores and applies; true on OK.
    bool run(FieldPropertyContext& context, QLineEdit* edit);

    // The property text the pages describe (after OK; also for tests).
    QString buildPropertyText(const QString& flags) const;
    int chosenType() const;
    void chooseType(int type);
    bool daysUnit() const { return days_; }
    QString dateFormat() const { return dateFormat_; }
    void setDateFormat(const QString& format);
    void ruleClicked();
    void toggleDateUnit();
    void counterFileToggled();
    void radioValuesChanged();
    void memoChanged();
    void fetchValues(); // "&Hämta data"
    void aliasAddRow();
    void aliasDeleteRow();

private:
    void reset();
    void load(const QString& propertyText, const QString& header, const QString& key, const QStringList& comboItems,
        bool hasCombo);
    void updateCommonStates();
    void fillAliasGridFromMemo();

    QString key_; // of the field loaded
    bool loading_ = false;
    bool aliasMarked_ = false;
    bool days_ = false;
    QString dateFormat_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QListWidget* rgProperty = nullptr;
        QStackedWidget* pages = nullptr;
        QCheckBox* ckReq = nullptr;
        QLabel* laFormat = nullptr;
        QComboBox* cbFormat = nullptr;
        QCheckBox* ckUniqueData = nullptr;
        // 1 person number
        QComboBox* cbPnrType = nullptr;
        QCheckBox* ckPnrNoSep = nullptr;
        QCheckBox* ckPnr12 = nullptr;
        // 2 drop-down list
        QTabWidget* tcCombo = nullptr;
        QRadioButton* rbCombo0 = nullptr;
        QRadioButton* rbCombo1 = nullptr;
        QRadioButton* rbCombo2 = nullptr;
        QRadioButton* rbCombo3 = nullptr;
        QStackedWidget* valuePages = nullptr;
        QPlainTextEdit* mCombo = nullptr;
        QMenu* pmCombo = nullptr; // mCombo's popup menu
        QAction* miGetData = nullptr; // in pmCombo, shown when the field has a value source
        QTableWidget* sgComboAlias = nullptr;
        QPushButton* btAliasAdd = nullptr;
        QPushButton* btAliasDelete = nullptr;
        // 3 date
        RadioGroup* rgDateType = nullptr;
        QLineEdit* eInterval = nullptr;
        QPushButton* ppDatePlus = nullptr;
        QPushButton* btDateFormat = nullptr;
        // 4 counter
        QLineEdit* eCounter = nullptr;
        QPushButton* btHighNumber = nullptr;
        QCheckBox* ckCounterUnik = nullptr;
        QCheckBox* ckCounterFile = nullptr;
        QLineEdit* edCounterFile = nullptr;
        QPushButton* btCounterFile = nullptr;
        QCheckBox* ckCounterManuell = nullptr;
        // 5 multiple choice
        QLineEdit* edRadio = nullptr;
        RadioGroup* rgRadio = nullptr;
        QPushButton* paRadio = nullptr;
        // 6 default text
        QLineEdit* edDefault = nullptr;
        // 7 random number
        QSpinBox* seRandom = nullptr;
        // 8 check box
        QCheckBox* ckCheck = nullptr;
        QLineEdit* edChecked = nullptr;
        QLineEdit* edUnchecked = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};
