#pragma once
// The progress window: one process-wide, non-blocking window with a bar that
// counts steps. ProgressSilent keeps it away during work that must show no
// progress; ProgressAbort asks a running job to stop.
#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

class TdlgProgress : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHeight = 84;

    explicit TdlgProgress(QWidget* parent = nullptr);

    void btAbortClick();

    // Back to the start: no abort button, no text, an empty bar of the steps.
    void restart(int maximum);
    // The bar at the step (never past its end) and the text under it.
    void showStep(int step, const QString& text);

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* lStat = nullptr;
        QProgressBar* ProgressBar1 = nullptr;
        QPushButton* btAbort = nullptr;
    } ui_;
};

void ProgressStart(const QString& title, int maximum);
void ProgressStepText(const QString& text);
void ProgressStep();
void ProgressClose();

bool ProgressSilent();
void SetProgressSilent(bool on);
bool ProgressAbort();
void SetProgressAbort(bool on);

// The open window, nullptr when none is open; others' engines step only then.
TdlgProgress* ProgressWindow();
bool ProgressOpen();
