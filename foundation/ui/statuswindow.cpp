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

bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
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
    window->lStat->setText(text);
    window->lStat->setToolTip(text);
}

void showWith(const QString& text, bool withCancel, const QString& caption)
{
    TdlgDispStatus* window = ensureWindow();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    window->layoutFor(withCancel);
    if (withCancel) {
        window->btAbort->setEnabled(true);
        window->btAbort->setText(status().cancelCaption);
    }
    window->setWindowTitle(caption);
    setText(window, text);
    if (!window->isVisible()) {
        window->show();
        centreOnScreen(window);
    }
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

    pStatus = new QFrame(this);
    pStatus->setObjectName(QStringLiteral("pStatus"));
    lStat = new QLabel(pStatus);
    lStat->setObjectName(QStringLiteral("lStat"));
    lStat->setAlignment(Qt::AlignCenter);
    lStat->setWordWrap(true);
    Bevel1 = new QFrame(pStatus);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    btAbort = new QPushButton(QStringLiteral("Cancel"), pStatus);
    btAbort->setObjectName(QStringLiteral("btAbort"));
    connect(btAbort, &QPushButton::clicked, this, &TdlgDispStatus::btAbortClick);

    timdStat = new QTimer(this);
    timdStat->setObjectName(QStringLiteral("timdStat"));
    timdStat->setInterval(250);
    connect(timdStat, &QTimer::timeout, this, &TdlgDispStatus::timdStatTimer);

    layoutFor(false);
}

void TdlgDispStatus::layoutFor(bool withCancel)
{
    Bevel1->setVisible(withCancel);
    btAbort->setVisible(withCancel);
    setFixedSize(kWidth, withCancel ? kCancelHeight : kPlainHeight);
}

void TdlgDispStatus::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    pStatus->setGeometry(rect());
    const int margin = 8;
    if (btAbort->isVisibleTo(this)) {
        const QSize button(qMax(75, btAbort->sizeHint().width()), 25);
        const int buttonTop = height() - margin - button.height();
        btAbort->setGeometry(
            width() - kButtonRightMargin - button.width(), buttonTop, button.width(), button.height());
        Bevel1->setGeometry(margin, buttonTop - margin - 2, width() - 2 * margin, 2);
        lStat->setGeometry(margin, margin, width() - 2 * margin, Bevel1->y() - 2 * margin);
    } else {
        lStat->setGeometry(margin, margin, width() - 2 * margin, height() - 2 * margin);
    }
}

void TdlgDispStatus::closeEvent(QCloseEvent* event)
{
    // Closed by the user or by the timer: the window frees itself (deferred),
    // and the next show must not find it.
    timdStat->stop();
    if (status().window == this)
        status().window = nullptr;
    QDialog::closeEvent(event);
}

void TdlgDispStatus::btAbortClick()
{
    btAbort->setEnabled(false);
    repaint();
    status().cancelled = true;
    QCoreApplication::processEvents();
}

void TdlgDispStatus::timdStatTimer()
{
    timdStat->stop();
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
    if (milliseconds <= 0 || !haveWidgets())
        return;
    showWith(text, false, caption.isEmpty() ? StatusTitle() : caption);
    TdlgDispStatus* window = status().window;
    window->closeOnTimer = true;
    window->timdStat->setInterval(milliseconds);
    window->timdStat->start();
}

void ShowStatusWithCancel(const QString& text, bool stayOnTop)
{
    Q_UNUSED(stayOnTop);
    if (!haveWidgets())
        return;
    status().cancelled = false;
    showWith(text, true, StatusTitle());
}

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
    setText(window, text);
    if (refreshCaption)
        window->setWindowTitle(StatusTitle());
    window->repaint();
}

void CloseStatus()
{
    TdlgDispStatus* window = status().window;
    if (!window)
        return;
    window->timdStat->stop();
    status().window = nullptr;
    window->hide();
    delete window;
}

TdlgDispStatus* StatusWindow()
{
    return status().window;
}
