#pragma once
// Person matching at registration: "Besökare finns redan? Spara detta som."
// lets the user save the registration as a return visit of a visitor found
// by the identity fields, or as a new visitor; "Kontrollfält" chooses those
// fields and what a match does ("Fråga" or "Säker träff").
//
// A sure hit is taken without asking only when every matching row belongs
// to one person; rows of two or more people always ask.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class RadioGroup;

// The id_person the last AskPersonMatch chose (empty unless it returned 6).
QString MatchedPersonId();

// The status icon of a visit row in the match grid (0 to 6; -1 none).
int MatchStatusIcon(const QString& id, const QString& status, const QString& validTo, const QString& now);

class TdlgPersonMatch : public QDialog {
    Q_OBJECT
public:
    explicit TdlgPersonMatch(QWidget* parent = nullptr);

    // Fills the grid with the Besokare rows of the visitor numbers; false
    // with the reason when they cannot be read.
    bool load(const QString& visitorNumbers, const QStringList& identityFields, QString* error);
    QString personIdOfRow(int row) const;
    // The answer on OK: "Ny besökare", or the person of the row chosen.
    bool newVisitorChosen() const;
    QString chosenPersonId() const;

private:
    void showVisitor(int row);
    QStringList columns_;
    QList<QStringList> rows_;
    QStringList panelFields_;
    QList<QLabel*> panelValues_;
    QStringList allColumns_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTableWidget* DBGrid1 = nullptr;
        QLabel* laMottagareEnamn = nullptr;
        QLabel* laMottagareFnamn = nullptr;
        QLabel* laMottagareComDep = nullptr;
        QLabel* laMottagareID = nullptr;
        QWidget* paBesokare = nullptr;
        QComboBox* cbResult = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// 6 save as a return visit of MatchedPersonId(), 1 save as a new visitor,
// 2 cancelled. mode 1 is "Säker träff".
int AskPersonMatch(const QString& visitorNumbers, int mode, const QStringList& identityFields);

class TdlgSetFindPerson : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSetFindPerson(QWidget* parent = nullptr);

    // candidates: name or name=caption entries (TAB list); those in fields
    // (a TAB list of names) are ticked.
    void setFields(const QString& candidates, const QString& fields);
    // The ticked names, a TAB list with a TAB after each.
    QString fields() const;
    void setMode(int mode);
    int mode() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laInfo = nullptr;
        QListWidget* cklFlds = nullptr;
        RadioGroup* rgResult = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
    QStringList names_; // of the list's rows
};

// fields: TAB list (in/out); mode 0 or 1 (in/out); candidates name=caption
// entries; a caption replaces the window title. True on OK.
bool EditPersonIdentityFields(QString& fields, int& mode, const QString& candidates, const QString& caption);
