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

    QFrame* pStatus;
    QLabel* lStat;
    QFrame* Bevel1;
    QPushButton* btAbort;
    QTimer* timdStat;
    bool closeOnTimer = false;

    void btAbortClick();
    void timdStatTimer();
    void layoutFor(bool withCancel);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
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
