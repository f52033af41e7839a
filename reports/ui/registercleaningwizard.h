#pragma once
// "Registerstädning": the wizard over the register cleaning
// (reports/registercleaning.h). Page one chooses the checks, page two the
// fields that identify a person and whether to ask about each doubtful pair,
// page three runs the checks with a meter and the counts of each.
#include <QDialog>

#include "reports/registercleaning.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// The question about one pair of rows.
class TdlgCheckIfNewPerson : public QDialog {
public:
    TdlgCheckIfNewPerson(bool different, const QString& personId, const QString& first, const QString& second,
        const QString& identityFields, QWidget* parent = nullptr);
    CleaningAnswer answer = CleaningAnswer::No;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* laText = nullptr;
        QLabel* laQuestion = nullptr;
        QPlainTextEdit* meFirst = nullptr;
        QPlainTextEdit* meSecond = nullptr;
        QPushButton* btYes = nullptr;
        QPushButton* btNo = nullptr;
        QPushButton* btYesToAll = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// One result panel: title, meter, percentage, one or two count lines.
struct CleaningPanel {
    QWidget* panel = nullptr;
    QProgressBar* meter = nullptr;
    QLabel* percent = nullptr;
    QLabel* line1 = nullptr;
    QLabel* line2 = nullptr;
    int total = 0;
    int done = 0;
};

class TdlgRegisterCleaning : public QDialog, public CleaningObserver {
public:
    explicit TdlgRegisterCleaning(QWidget* parent = nullptr);

    bool ran = false;
    CleaningCounts counts;
    // Answers the questions while a test drives the wizard; nullptr asks the user.
    std::function<CleaningAnswer(bool different)> scriptedAnswers;

    void nextClick();
    void backClick();
    void runChecks();
    QString identityFields() const;

    // CleaningObserver
    void startCheck(CleaningCheck check, const QString& message, int total) override;
    void stepCheck(int count1, int count2) override;
    bool cancelled() override;
    CleaningAnswer askDifferentPersons(const QString& personId, const QString& first, const QString& second,
        const QString& fields) override;
    CleaningAnswer askSamePerson(const QString& personId, const QString& first, const QString& second,
        const QString& fields) override;
    void rowFailed(const QString& error) override;

private:
    void enterLastPage();
    CleaningAnswer ask(bool different, const QString& personId, const QString& first, const QString& second,
        const QString& fields);
    CleaningPanel* current_ = nullptr;
    bool cancelRequested_ = false;
    bool running_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QStackedWidget* pages = nullptr;
        QCheckBox* ckVisit = nullptr;
        QCheckBox* ckPerson = nullptr;
        QCheckBox* ckDoubles = nullptr;
        QCheckBox* ckOld = nullptr;
        QListWidget* cklFlds = nullptr;
        QRadioButton* rbAsk = nullptr;
        QRadioButton* rbSure = nullptr;
        QLabel* laTitle = nullptr;
        QLabel* laStat = nullptr;
        QPushButton* btBack = nullptr;
        QPushButton* btNext = nullptr;
        QPushButton* btCancel = nullptr;
        CleaningPanel paVisit, paPerson, paOld, paDoubles;
    } ui_;
};

// The identity fields and the mode the wizard keeps for the rest of the run
// of the program; the desk's person-matching settings until changed.
void SetRegisterCleaningDefaults(const QString& identityFields, bool sure);

// True when it ended with "Stäng" after a run.
bool ShowRegisterCleaning();
