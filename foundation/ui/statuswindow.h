#pragma once
// The status window: one process-wide, non-blocking window that says what is
// going on ("Öppnar...", "Sparar inställningar..."), created on first use and
// freed when closed; optionally with a Cancel button or closing itself after
// a time.
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

class TdlgDispStatus : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 480;
    static constexpr int kPlainHeight = 101;
    static constexpr int kCancelHeight = 136;
    static constexpr int kButtonRightMargin = 16;

    explicit TdlgDispStatus(QWidget* parent = nullptr);

    bool closeOnTimer = false;

    void btAbortClick();
    void timdStatTimer();
    void layoutFor(bool withCancel);

    // The text, also as the tool tip for a text too long for the window.
    void setStatusText(const QString& text);
    // The Cancel button, enabled, with its caption.
    void enableCancel(const QString& caption);
    // Closes the window after the time.
    void closeAfter(int milliseconds);
    void stopTimer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QFrame* pStatus = nullptr;
        QLabel* lStat = nullptr;
        QFrame* Bevel1 = nullptr;
        QPushButton* btAbort = nullptr;
        QTimer* timdStat = nullptr;
    } ui_;
};

void SetStatusTitle(const QString& text);
QString StatusTitle();
void SetStatusCancelCaption(const QString& caption);
QString StatusCancelCaption();
// Set when the user clicked Cancel on the status window.
bool StatusCancelled();

void ShowStatus(const QString& text, bool stayOnTop = true);
void ShowStatusTimed(const QString& text, int milliseconds, const QString& caption = QString());
void ShowStatusWithCancel(const QString& text, bool stayOnTop = true);
void SetStatusText(const QString& text);
void UpdateStatus(const QString& text, bool refreshCaption = false);
void CloseStatus();

// The open window, nullptr when none is open.
TdlgDispStatus* StatusWindow();
