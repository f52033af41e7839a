#pragma once
// "Uppdatera online": the wizard that finds, downloads, verifies and installs
// newer program, help, manual, language and customer files.
#include <QDialog>

#include "reports/onlineupdate.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

class TdlgGetUpdate : public QDialog {
    Q_OBJECT
public:
    // proxyFile: "UpdateOnline.cfg", loaded now and saved when the wizard closes.
    TdlgGetUpdate(const UpdateContext& context, const QString& applicationTitle, const QString& proxyFile,
                  QWidget* parent = nullptr);
    ~TdlgGetUpdate() override;

    int page() const;
    QList<UpdateEntry> entries() const;
    void setEntryChecked(int row, bool checked);
    bool restartNeeded() const { return restartNeeded_; }

    void next(); // btNext
    void prior(); // btPrior
    void useProxyClicked(); // ckUseProxy

    void done(int result) override;

private:
    void showPage(int page);
    void search();
    void download();
    void install();
    void readProxyFields();
    void enableProxyFields();
    void updateNextFromChecks();

    UpdateContext context_;
    QString proxyFile_;
    UpdateDownloads downloads_;
    bool restartNeeded_ = false;

    QList<QLabel*> proxyLabels_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QStackedWidget* nb = nullptr;
        QCheckBox* ckUseProxy = nullptr;
        QLineEdit* edAddress = nullptr;
        QLineEdit* edPort = nullptr;
        QLineEdit* edUser = nullptr;
        QLineEdit* edPassword = nullptr;
        QTreeWidget* lvFileList = nullptr;
        QLabel* laPG = nullptr;
        QProgressBar* pg = nullptr;
        QPlainTextEdit* memo2 = nullptr;
        QLabel* laRestart = nullptr;
        QPushButton* btPrior = nullptr;
        QPushButton* btNext = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// Shows the wizard modally; true when it ended with the program replaced
// (the caller then asks the user to restart).
bool ShowUpdateWizard(const UpdateContext& context, const QString& applicationTitle, const QString& proxyFile,
                      QWidget* parent = nullptr);
