#pragma once
// The formula dialog ("Datafält": a destination and the template that fills
// it) and the format dialog ("Format": the recipient display format). Both
// show field names as captions while editing and write names back on OK.
#include <QDialog>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTextEdit;
class QToolButton;

// The rich edit's popup of the template editors: undo, cut, copy, paste,
// delete, select all, insert and change a field, remove a field. fieldList
// is the list the field dialog offers (kept, with names typed into it, for
// as long as the menu lives).
QMenu* PlaceholderEditMenu(QTextEdit* edit, QString* fieldList, QWidget* parent);

class TdlgFormel : public QDialog {
    Q_OBJECT

public:
    TdlgFormel(const QString& caption, const QString& fieldList, QWidget* parent = nullptr);

    // The formula shown with captions for names.
    void setFormula(const QString& formula);
    // The text with names for captions.
    QString formula() const;
    // The destination box is read-only unless made editable; it takes the
    // focus when reachable.
    void setDestination(const QString& destination);
    QString destination() const;
    void makeDestinationReachable();
    void makeDestinationEditable();
    // Empty texts keep the labels' own.
    void setLabels(const QString& destination, const QString& formula);
    void setInsertEnabled(bool enabled);
    QString fieldList() const { return fieldList_; }

private:
    QString fieldList_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laDest = nullptr;
        QLabel* laExp = nullptr;
        QLineEdit* edDest = nullptr;
        QTextEdit* edExp = nullptr;
        QPushButton* btInsert = nullptr;
        QMenu* pmExp = nullptr;
    } ui_;
};

// "name" -> "caption" in "{name" and back, in list order, case-sensitive;
// only when the list holds an "=" at all.
QString FormulaNamesToCaptions(const QString& formula, const QString& fieldList);
QString FormulaCaptionsToNames(const QString& formula, const QString& fieldList);

// The formula, or "-1" when cancelled.
QString EditFormula(const QString& caption, const QString& destination, const QString& formula,
                    const QString& fieldList);
// The same with replaceable labels; with editableDestination the result is
// the formula, TAB and the destination.
QString EditNamedFormula(const QString& caption, const QString& destination, const QString& formula,
                         const QString& fieldList, const QString& destinationLabel, const QString& formulaLabel,
                         bool editableDestination);

class TdlgEditFormat : public QDialog {
    Q_OBJECT

public:
    TdlgEditFormat(const QString& format, const QString& fieldList, QWidget* parent = nullptr);
    QString format() const;

private:
    QString fieldList_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTextEdit* edExp = nullptr;
        QToolButton* tbField = nullptr;
        QMenu* pmExp = nullptr;
    } ui_;
};

// options: a key=value record; "Caption" replaces the dialog's caption.
// True on OK with the format; false leaves it as it was.
bool EditFormat(QString& format, const QString& fieldList, const QString& options);

