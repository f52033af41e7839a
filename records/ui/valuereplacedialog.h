#pragma once
// The global replace's dialogs: the table chooser ("Ange de tabeller du vill
// ersätta data i") and "Ersätt värde", one column's value to look for and
// what replaces it; the value dialog also edits one replace rule of the
// event export.
//
// What the replace remembers lives for the whole run (ValueReplaceMemory):
// the table choice, the only-shown flag, the column last chosen, the last
// from and to texts and the last-used record that Shift restores.
#include <QComboBox>
#include <QDialog>

#include <functional>

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

namespace ValueReplaceMemory {
// "mottag", or a TAB list of besokare, besarc and besold; empty: besokare alone.
QString tableChoice();
void setTableChoice(const QString& choice);
bool onlyShown();
QString column();
void setColumn(const QString& column);
QString lastFrom();
QString lastTo();
// Field, From, To ("[tab]" for TAB), Case, Whole and Partial.
QString lastUsed();
// For tests: a fresh run.
void reset();
} // namespace ValueReplaceMemory

// The distinct values of a column, one per line. Once installed it stays.
using FieldValueLookupFn = std::function<QString(const QString& column)>;
void InstallFieldValueLookup(FieldValueLookupFn lookup);
bool FieldValueLookupInstalled();
// The records room's own lookup: the column's distinct values from Mottag
// when the table choice is "mottag", else from Besokare; a name that is no
// column of the table gives nothing.
QString FieldValueLookup(const QString& column);
// The special functions the from-box offers after "!!Special" (TAB list).
void SetSpecialFunctionList(const QString& list);
QString SpecialFunctionList();
// Whether Shift is held (tests replace it); nullptr restores the keyboard.
void SetShiftHeldQuery(bool (*query)());

class TdlgChangeValWhat : public QDialog {
    Q_OBJECT

public:
    explicit TdlgChangeValWhat(QWidget* parent = nullptr);

    void showChoice(const QString& choice, bool onlyShown);
    QString choice() const;
    bool onlyShown() const;

private:
    void updateEnabled();

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QRadioButton* rbVisitors = nullptr;
        QRadioButton* rbRecipients = nullptr;
        QListWidget* clbTables = nullptr;
        QCheckBox* cbOnlyShown = nullptr;
        QPushButton* btnNext = nullptr;
    } ui_;
};

// On "Nästa" updates the table choice and onlyShown, remembers onlyShown, true.
bool SelectReplaceTables(bool& onlyShown);

// A value box: its list is filled when it first drops down, and it keeps the
// text it had when its list closed.
class ValueComboBox : public QComboBox {
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    QString textAtPopup;

    void showPopup() override;
};

class TdlgChangeValue : public QDialog {
    Q_OBJECT

public:
    // fieldList: column=caption entries (TAB list).
    TdlgChangeValue(const QString& fieldList, bool showPartial, QWidget* parent = nullptr);

    void setState(const QString& column, const QString& from, const QString& to, bool matchCase, bool whole,
                  bool partial);
    QString column() const;
    QString fromText() const;
    // The to-text with captions in placeholders turned back into names.
    QString toText() const;
    bool matchCase() const;
    bool wholeWord() const;
    bool partial() const;
    // Partial matching is offered for the chosen column.
    bool partialOffered() const;
    // Restores the last-used record when it has a column; false otherwise.
    bool restoreLastUsed();
    // Writes the last-used record and the last from and to texts.
    void rememberState() const;

    // The value lists of the chosen column (from the lookup).
    void fillValueLists();
    // A to-box entry chosen from its list (Shift appends it).
    void toEntryChosen(int index);
    // The double click on the to-box: the field dialog on its placeholder.
    void editToPlaceholder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateState();
    void offerSpecialFunctions(const QString& text);
    QString fieldList_;
    QStringList names_;
    bool showPartial_ = false;
    QString shiftText_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbFields = nullptr;
        ValueComboBox* ComboBox1 = nullptr;
        ValueComboBox* ComboBox2 = nullptr;
        QCheckBox* cbCase = nullptr;
        QCheckBox* cbWhole = nullptr;
        QCheckBox* cbPartial = nullptr;
        QPushButton* btnOk = nullptr;
        QTimer* tmShift = nullptr;
    } ui_;
};

// The global replace: column, from, to, case, whole and partial, each
// followed by TAB; empty when cancelled. options may hold FromVal and ToVal.
QString AskValueReplacement(const QString& fieldList, bool showPartial, const QString& options);

// The event-export rule form: on OK all six values are updated.
bool EditValueReplacement(QString& column, QString& from, QString& to, bool showPartial, const QString& fieldList,
                          bool& partial, bool& whole, bool& matchCase);
