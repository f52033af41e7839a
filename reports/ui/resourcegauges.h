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

    // How many times a colour was sent to the memory gauge (it is sent only on a change).
    int memoryColourChanges = 0;

    void updateResourceGauge();
    void updateMemoryGauge();
    // The dialog on the resources (0) or the memory (1) page, its figures fresh.
    void turnToPage(int page, const QString& caption);
    // The gauges on the main window's status bar: made, kept at its right
    // edge, removed again.
    void attachGauges(QStatusBar* bar);
    void placeGauges();
    void detachGauges();

private:
    QRgb lastMemoryColour_ = 0;
    QRgb lastResourceColour_ = 0;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QStackedWidget* nbResMem = nullptr;
        QLabel* laS = nullptr;
        QLabel* laU = nullptr;
        QLabel* laG = nullptr;
        QProgressBar* pbS = nullptr;
        QProgressBar* pbU = nullptr;
        QProgressBar* pbG = nullptr;
        QLabel* laF = nullptr;
        QLabel* laV = nullptr;
        QProgressBar* pbF = nullptr;
        QProgressBar* pbV = nullptr;
        QPushButton* btOK = nullptr;
        QStatusBar* statusBar = nullptr;
        QProgressBar* resourceGauge = nullptr;
        QProgressBar* memoryGauge = nullptr;
        QTimer* timRes = nullptr;
    } ui_;
};

// The process-wide instance; nullptr before the first attach or dialog.
TdlgSysresourcesDisp* SysresourcesDisp();

void AttachResourceGauges(QStatusBar* statusBar);
void PlaceResourceGauges();
void DetachResourceGauges();
void ShowSystemResources();
void ShowMemoryStatus();
