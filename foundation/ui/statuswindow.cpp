/*
 * Shows progress messages in one shared dialog that callers drive through free functions. The show
 * functions go through showWith(), which creates or reuses the dialog, lays it out with or without
 * the button, sets its texts and paints it. The dialog, title, button caption and cancel flag live
 * in one static state. A click on the button only sets the flag, so the running job has to poll
 * StatusCancelled() and close the window itself.
 */
#include "statuswindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "foundation/prompt.h"

namespace {

struct StatusState {
    TdlgDispStatus* window = nullptr;
    QString title; // empty: the application title
    QString cancelCaption = QStringLiteral("Cancel");
    bool cancelled = false;
};

StatusState& status()
{
    static StatusState s;
    return s;
}

// False for a plain core or GUI application and when there is no application object; the show
// functions then do nothing.
bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        // The frame geometry includes the title bar, so the whole window is centred and not just
        // its contents.
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

TdlgDispStatus* ensureWindow()
{
    StatusState& s = status();
    if (!s.window) {
        s.window = new TdlgDispStatus();
        s.window->setAttribute(Qt::WA_DeleteOnClose);
        // The window frees itself however it is closed; forget it at once so
        // that the next show creates a new one.
        QObject::connect(s.window, &QObject::destroyed, [] { status().window = nullptr; });
    }
    return s.window;
}

void setText(TdlgDispStatus* window, const QString& text)
{
    window->setStatusText(text);
}

void showWith(const QString& text, bool withCancel, const QString& caption)
{
    TdlgDispStatus* window = ensureWindow();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->layoutFor(withCancel);
    if (withCancel) {
        window->enableCancel(status().cancelCaption);
    }
    window->setWindowTitle(caption);
    setText(window, text);
    // Only a window not yet visible is centred, so one the user has moved stays where it is when
    // the text changes.
    if (!window->isVisible()) {
        window->show();
        centreOnScreen(window);
    }
    // Paints at once, since a busy caller may not return to the event loop for some time.
    window->repaint();
}

} // namespace

TdlgDispStatus::TdlgDispStatus(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("dlgDispStatus"));
    setWindowTitle(QStringLiteral("Status"));

    ui_.pStatus = new QFrame(this);
    ui_.pStatus->setObjectName(QStringLiteral("pStatus"));
    ui_.lStat = new QLabel(ui_.pStatus);
    ui_.lStat->setObjectName(QStringLiteral("lStat"));
    ui_.lStat->setAlignment(Qt::AlignCenter);
    ui_.lStat->setWordWrap(true);
    ui_.Bevel1 = new QFrame(ui_.pStatus);
    ui_.Bevel1->setObjectName(QStringLiteral("Bevel1"));
    ui_.Bevel1->setFrameShape(QFrame::HLine);
    ui_.Bevel1->setFrameShadow(QFrame::Sunken);
    ui_.btAbort = new QPushButton(QStringLiteral("Cancel"), ui_.pStatus);
    ui_.btAbort->setObjectName(QStringLiteral("btAbort"));
    connect(ui_.btAbort, &QPushButton::clicked, this, &TdlgDispStatus::btAbortClick);

    ui_.timdStat = new QTimer(this);
    ui_.timdStat->setObjectName(QStringLiteral("timdStat"));
    ui_.timdStat->setInterval(250);
    connect(ui_.timdStat, &QTimer::timeout, this, &TdlgDispStatus::timdStatTimer);

    layoutFor(false);
}

// Visibility is set before the size because resizeEvent(), which a size change triggers, reads it
// to choose the arrangement.
void TdlgDispStatus::layoutFor(bool withCancel)
{
    ui_.Bevel1->setVisible(withCancel);
    ui_.btAbort->setVisible(withCancel);
    setFixedSize(kWidth, withCancel ? kCancelHeight : kPlainHeight);
}

void TdlgDispStatus::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ui_.pStatus->setGeometry(rect());
    const int margin = 8;
    // isVisibleTo() tells whether the button would show along with the dialog, so it also works
    // before the dialog is shown. At the cancel height of 136 the button's top is 136 - 8 - 25 =
    // 103, the line sits at 103 - 8 - 2 = 93 and the label gets 93 - 16 = 77 rows.
    if (ui_.btAbort->isVisibleTo(this)) {
        const QSize button(qMax(75, ui_.btAbort->sizeHint().width()), 25);
        const int buttonTop = height() - margin - button.height();
        ui_.btAbort->setGeometry(
            width() - kButtonRightMargin - button.width(), buttonTop, button.width(), button.height());
        ui_.Bevel1->setGeometry(margin, buttonTop - margin - 2, width() - 2 * margin, 2);
        ui_.lStat->setGeometry(margin, margin, width() - 2 * margin, ui_.Bevel1->y() - 2 * margin);
    } else {
        ui_.lStat->setGeometry(margin, margin, width() - 2 * margin, height() - 2 * margin);
    }
}

void TdlgDispStatus::closeEvent(QCloseEvent* event)
{
    // Closed by the user or by the timer: the window frees itself (deferred),
    // and the next show must not find it.
    ui_.timdStat->stop();
    // A dialog other than the shared one leaves the shared pointer alone.
    if (status().window == this)
        status().window = nullptr;
    QDialog::closeEvent(event);
}

void TdlgDispStatus::btAbortClick()
{
    ui_.btAbort->setEnabled(false);
    // Shows the greyed button right away, before the job gets round to reading the flag.
    repaint();
    status().cancelled = true;
    QCoreApplication::processEvents();
}

void TdlgDispStatus::setStatusText(const QString& text)
{
    ui_.lStat->setText(text);
    ui_.lStat->setToolTip(text);
}

void TdlgDispStatus::enableCancel(const QString& caption)
{
    // A reused window may still have the button disabled by an earlier click.
    ui_.btAbort->setEnabled(true);
    ui_.btAbort->setText(caption);
}

void TdlgDispStatus::closeAfter(int milliseconds)
{
    closeOnTimer = true;
    ui_.timdStat->setInterval(milliseconds);
    // Starting a running timer restarts it, so a second call counts the full time again.
    ui_.timdStat->start();
}

void TdlgDispStatus::stopTimer()
{
    ui_.timdStat->stop();
}

void TdlgDispStatus::timdStatTimer()
{
    // A QTimer repeats by default; stopping it here makes this a single shot.
    ui_.timdStat->stop();
    closeOnTimer = false;
    close();
}

void SetStatusTitle(const QString& text)
{
    status().title = text;
}

QString StatusTitle()
{
    return status().title.isEmpty() ? Prompt::applicationTitle() : status().title;
}

void SetStatusCancelCaption(const QString& caption)
{
    status().cancelCaption = caption;
}

QString StatusCancelCaption()
{
    return status().cancelCaption;
}

// The answer outlives the window: closing it or showing a plain status keeps the flag, and only
// ShowStatusWithCancel() resets it.
bool StatusCancelled()
{
    return status().cancelled;
}

void ShowStatus(const QString& text, bool stayOnTop)
{
    Q_UNUSED(stayOnTop); // the window stays on top in any case
    if (!haveWidgets())
        return;
    showWith(text, false, StatusTitle());
}

void ShowStatusTimed(const QString& text, int milliseconds, const QString& caption)
{
    // A time of zero or less shows nothing and leaves an open window as it is.
    if (milliseconds <= 0 || !haveWidgets())
        return;
    showWith(text, false, caption.isEmpty() ? StatusTitle() : caption);
    TdlgDispStatus* window = status().window;
    window->closeAfter(milliseconds);
}

void ShowStatusWithCancel(const QString& text, bool stayOnTop)
{
    Q_UNUSED(stayOnTop);
    if (!haveWidgets())
        return;
    status().cancelled = false;
    showWith(text, true, StatusTitle());
}

// Unlike UpdateStatus(), this never opens a window, and it always puts the status title back,
// replacing a caption given to ShowStatusTimed().
void SetStatusText(const QString& text)
{
    TdlgDispStatus* window = status().window;
    if (!window)
        return;
    setText(window, text);
    window->setWindowTitle(StatusTitle());
    window->repaint();
}

void UpdateStatus(const QString& text, bool refreshCaption)
{
    TdlgDispStatus* window = status().window;
    if (!window) {
        ShowStatus(text, true);
        return;
    }
    // The layout is not touched, so a window opened with a Cancel button keeps it.
    setText(window, text);
    if (refreshCaption)
        window->setWindowTitle(StatusTitle());
    window->repaint();
}

// Deletes the window directly instead of calling close(), so closeEvent() does not run and its
// work, stopping the timer and clearing the shared pointer, is done here.
void CloseStatus()
{
    TdlgDispStatus* window = status().window;
    if (!window)
        return;
    window->stopTimer();
    status().window = nullptr;
    window->hide();
    delete window;
}

TdlgDispStatus* StatusWindow()
{
    return status().window;
}
