#pragma once
// The three access-control settings dialogs: the main one (connection,
// access per errand, recipient sync), the connection dialog that accepts new
// values only after a test login, and the per-errand access dialog.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class RcoM5ConnectionDialog : public QDialog {
    Q_OBJECT
public:
    explicit RcoM5ConnectionDialog(const QString& settings, QWidget* parent = nullptr);
    QString settings() const { return settings_; }
    void tryAccept();

private:
    QString settings_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit *edURL, *edSystem, *edUserID, *edPassword;
    } ui_;
};

class RcoM5VisitSettingsDialog : public QDialog {
    Q_OBJECT
public:
    RcoM5VisitSettingsDialog(const QString& category, const QString& errand, const QString& domainAccess,
        const QStringList& departments, const QStringList& userGroups, QWidget* parent = nullptr);
    QString category() const;

private:
    QString category_;

public:
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvDomainAccess;
        QComboBox *cbDepartment, *cbUserGroup;
    } ui_;
};

class RcoM5SettingsDialog : public QDialog {
    Q_OBJECT
public:
    RcoM5SettingsDialog(const QString& settings, const QStringList& errands,
        std::function<QString(bool)> syncAction, QWidget* parent = nullptr);
    QString settings() const;
    void editConnection();
    void editAccess();
    void runSync();

private:
    void loadLists();
    void refreshLabels();
    void refreshEnabled();
    void fillRow(int row);

    QString settings_;
    QStringList errands_;
    QStringList categories_;
    std::function<QString(bool)> syncAction_;
    QString domainAccess_;
    QStringList departments_;
    QStringList userGroups_;

public:
    struct Testing;

private:
    struct Ui {
        QLabel *laURL, *laSystem, *laUserID, *laPassword, *laRecipientCount, *laRecipientLastSync;
        QGroupBox *gbVisits, *gbRecipients;
        QTreeWidget* lvAccess;
        QToolButton* btAccessEdit;
        QPushButton* btRecipientSync;
    } ui_;
};

bool EditRcoM5Connection(QString& settings, QWidget* parent = nullptr);
bool EditRcoM5VisitCategory(QString& category, const QString& errand, const QString& domainAccess,
    const QStringList& departments, const QStringList& userGroups, QWidget* parent = nullptr);
// Runs the main dialog on the link's settings and, on OK, stores them.
bool EditRcoM5Settings(const QStringList& errands, QWidget* parent = nullptr);
