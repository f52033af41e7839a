#pragma once
// Two thin vertical gauges in a window's status bar that show, once a
// second, how much of the system's resources and of its memory is free,
// green to red; a click opens the figures in detail. Here only the memory
// gauge exists (resourcefigures.h says why). One process-wide instance of
// the detail dialog holds the gauges and their timer.
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QTimer;

class TdlgSysresourcesDisp : public QDialog {
public:
    explicit TdlgSysresourcesDisp(QWidget* parent = nullptr);

    QStackedWidget* nbResMem;
    QLabel* laS;
    QLabel* laU;
    QLabel* laG;
    QProgressBar* pbS;
    QProgressBar* pbU;
    QProgressBar* pbG;
    QLabel* laF;
    QLabel* laV;
    QProgressBar* pbF;
    QProgressBar* pbV;
    QPushButton* btOK;
    QTimer* timRes;

    QStatusBar* statusBar = nullptr;
    QProgressBar* resourceGauge = nullptr;
    QProgressBar* memoryGauge = nullptr;
    // How many times a colour was sent to the memory gauge (it is sent only on a change).
    int memoryColourChanges = 0;

    void updateResourceGauge();
    void updateMemoryGauge();

private:
    QRgb lastMemoryColour_ = 0;
    QRgb lastResourceColour_ = 0;
};

// The process-wide instance; nullptr before the first attach or dialog.
TdlgSysresourcesDisp* SysresourcesDisp();

void AttachResourceGauges(QStatusBar* statusBar);
void PlaceResourceGauges();
void DetachResourceGauges();
void ShowSystemResources();
void ShowMemoryStatus();
