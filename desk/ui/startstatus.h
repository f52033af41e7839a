#pragma once
// The start-up status window: the status line, the version label, the
// program's picture and an optional information line. One at a time, created
// on demand and freed when closed; opening it while it is open only changes
// its status line.
#include <QColor>
#include <QDialog>
#include <QPixmap>
#include <QString>

class QLabel;
class QFrame;

class TdlgImStatus : public QDialog {
    Q_OBJECT
public:
    explicit TdlgImStatus(QWidget* parent = nullptr);

    // The version label in its colour.
    void setVersion(const QString& text, const QColor& colour);
    // The information line at the height; hidden when empty.
    void setInfo(const QString& info, int height);
    // The picture panel shows the picture; a null picture hides it.
    void setPicture(const QPixmap& picture);
    // The status line, painted at once.
    void setStatus(const QString& message);

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* paStatus = nullptr; // the status line
        QLabel* laVer = nullptr; // the version label
        QFrame* paImage = nullptr;
        QLabel* Image1 = nullptr;
        QLabel* paInfo = nullptr; // the extra information line
    } ui_;
};

// The version label's text ("Version " and the version text), its colour and
// the window's alpha-blend value (0: opaque); process-wide, set by the start-up.
void SetStartStatusVersion(const QString& text);
QString StartStatusVersion();
void SetStartStatusVersionColour(const QColor& colour);
void SetStartStatusAlphaBlend(int value);

void ShowStartStatus(
    const QString& title, const QString& message, const QString& info, const QPixmap& picture);
void ShowStartStatusMessage(const QString& message, const QPixmap& picture);
void SetStartStatusText(const QString& message);
void CloseStartStatus();
// The open window, nullptr when none is.
TdlgImStatus* StartStatusWindow();
