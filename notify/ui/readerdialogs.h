#pragma once
// The reader list editor (one tab per reader: port, interface, search field
// and action) and the visit-found question of readers whose action is
// "Fråga".
#include <QDialog>

class Dataset;
class QComboBox;
class QRadioButton;
class QTabBar;
class QWidget;

class TdlgVisitorReader : public QDialog {
    Q_OBJECT

public:
    // fields: the searchable visit fields, column key = caption.
    TdlgVisitorReader(const QString& fields, bool adamOffered, QWidget* parent = nullptr);
    QString workingList() const { return list_; }
    void showTab(int tab);
    void storeTab();
    void addReader();
    void renameReader(const QString& name);
    void deleteReader();
    bool confirm();

private:
    QString nameOfTab(int tab) const;
    QString fields_;
    QString list_;
    QStringList actions_;
    bool changed_ = false;
    int shown_ = -1;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTabBar* tcComs = nullptr;
        QComboBox *cbComport, *cbReader, *cbFields, *cbResultIfFound;
        QWidget* paSettings = nullptr;
    } ui_;
};

// Closes the open readers, runs the editor and opens the readers again,
// after OK (with the edited list) and after cancel (with the list as it
// was). True on OK; the reader list then holds the edited list.
bool EditReaderSettings(const QString& fields, bool adamOffered, QWidget* parent = nullptr);

// "Sök med läsare": the found visit and what to do with it; check-in and
// check-out are offered only where the visit's state allows them.
class TdlgVisitFound : public QDialog {
    Q_OBJECT

public:
    explicit TdlgVisitFound(const Dataset& visit, QWidget* parent = nullptr);
    // 0 select the visit, 1 check it out, 2 check it in.
    int action() const;
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QRadioButton *rbSearch, *rbCheckUt, *rbCheckIn;
    } ui_;
};

// 0 select the visit, 1 check it out, 2 check it in, -1 cancelled.
int AskVisitFoundAction(const Dataset& visit, QWidget* parent = nullptr);
