#pragma once
// "Egenskap": the editor of one entry field's property. It loads the field's
// property text and the header's req, unq and frm entries, and on OK stores
// them in the field's property context and gives the field its new
// behaviour at once; the context writes the file when the dialog closes.
#include <QDialog>
#include <QString>

#include <functional>

class FieldPropertyContext;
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

    QListWidget* rgProperty;
    QStackedWidget* pages;
    QCheckBox* ckReq;
    QLabel* laFormat;
    QComboBox* cbFormat;
    QCheckBox* ckUniqueData;
    // 1 person number
    QComboBox* cbPnrType;
    QCheckBox* ckPnrNoSep;
    QCheckBox* ckPnr12;
    // 2 drop-down list
    QTabWidget* tcCombo;
    QRadioButton* rbCombo0;
    QRadioButton* rbCombo1;
    QRadioButton* rbCombo2;
    QRadioButton* rbCombo3;
    QStackedWidget* valuePages;
    QPlainTextEdit* mCombo;
    QMenu* pmCombo; // mCombo's popup menu
    QTableWidget* sgComboAlias;
    QPushButton* btAliasAdd;
    QPushButton* btAliasDelete;
    // 3 date
    RadioGroup* rgDateType;
    QLineEdit* eInterval;
    QPushButton* ppDatePlus;
    QPushButton* btDateFormat;
    // 4 counter
    QLineEdit* eCounter;
    QPushButton* btHighNumber;
    QCheckBox* ckCounterUnik;
    QCheckBox* ckCounterFile;
    QLineEdit* edCounterFile;
    QPushButton* btCounterFile;
    QCheckBox* ckCounterManuell;
    // 5 multiple choice
    QLineEdit* edRadio;
    RadioGroup* rgRadio;
    QPushButton* paRadio;
    // 6 default text
    QLineEdit* edDefault;
    // 7 random number
    QSpinBox* seRandom;
    // 8 check box
    QCheckBox* ckCheck;
    QLineEdit* edChecked;
    QLineEdit* edUnchecked;
    QPushButton* btOK;
    QPushButton* btCancel;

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
};
