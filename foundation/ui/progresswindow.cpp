/*
 * Drives one shared progress window through free functions around a single static state record.
 * ProgressStart creates or reuses the window and resets the count, each step advances it and lets
 * events run, and ProgressClose deletes the window. Clicking the button only sets the abort flag,
 * so a job has to poll ProgressAbort to notice it. While silent is set, start, step and close
 * return at once and leave an open window as it is.
 */
#include "progresswindow.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {

struct ProgressState {
    TdlgProgress* window = nullptr;
    QString title;
    int counter = 0;
    int maximum = 0;
    bool silent = false;
    bool abort = false;
};

ProgressState& progress()
{
    static ProgressState s;
    return s;
}

constexpr int kWidth = 400;

} // namespace

TdlgProgress::TdlgProgress(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
            | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("dlgProgress"));
    ui_.lStat = new QLabel(this);
    ui_.lStat->setObjectName(QStringLiteral("lStat"));
    ui_.lStat->setAlignment(Qt::AlignCenter);
    ui_.lStat->setGeometry(8, 8, kWidth - 16, 24);
    ui_.ProgressBar1 = new QProgressBar(this);
    ui_.ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ui_.ProgressBar1->setTextVisible(false);
    ui_.ProgressBar1->setGeometry(8, 40, kWidth - 16, 20);
    ui_.btAbort = new QPushButton(QStringLiteral("Cancel"), this);
    ui_.btAbort->setObjectName(QStringLiteral("btAbort"));
    ui_.btAbort->setGeometry(kWidth - 8 - 75, 40, 75, 25);
    ui_.btAbort->hide();
    connect(ui_.btAbort, &QPushButton::clicked, this, &TdlgProgress::btAbortClick);
    setFixedSize(kWidth, kHeight);
}

void TdlgProgress::btAbortClick()
{
    progress().abort = true;
}

void TdlgProgress::restart(int maximum)
{
    ui_.btAbort->hide();
    ui_.lStat->clear();
    // A range of 0..0 would turn the bar into a busy indicator.
    ui_.ProgressBar1->setRange(0, qMax(maximum, 1));
    ui_.ProgressBar1->setValue(0);
}

void TdlgProgress::showStep(int step, const QString& text)
{
    // QProgressBar ignores a value outside its range, so extra steps are held at the end: step 12
    // of 10 sets 10.
    ui_.ProgressBar1->setValue(qMin(step, ui_.ProgressBar1->maximum()));
    ui_.lStat->setText(text);
}

void ProgressStart(const QString& title, int maximum)
{
    ProgressState& s = progress();
    if (s.silent || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    const bool created = !s.window;
    if (created) {
        s.window = new TdlgProgress();
        // If anything but ProgressClose destroys the window, this clears the pointer, so later
        // steps return early instead of using a deleted object.
        QObject::connect(s.window, &QObject::destroyed, [] { progress().window = nullptr; });
    }
    TdlgProgress* w = s.window;
    s.counter = 0;
    s.abort = false;
    s.title = title;
    s.maximum = maximum;
    w->setFixedSize(kWidth, TdlgProgress::kHeight);
    w->setWindowTitle(title);
    w->restart(maximum);
    if (!w->isVisible()) {
        w->show();
        // Centred only when new, so a reused window keeps the place the user gave it.
        if (created) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                QRect frame = w->frameGeometry();
                frame.moveCenter(screen->availableGeometry().center());
                w->move(frame.topLeft());
            }
        }
    }
    w->repaint();
}

void ProgressStepText(const QString& text)
{
    ProgressState& s = progress();
    if (s.silent || !s.window)
        return;
    TdlgProgress* w = s.window;
    ++s.counter;
    const QString count = QString::number(s.counter) + QLatin1Char('/') + QString::number(s.maximum);
    // With a text, the count goes to the title: step 3 of 10 under "Import" gives "Import (3/10)".
    // Without one, the label shows "3/10" and the title stays as it was.
    if (!text.isEmpty())
        w->setWindowTitle(s.title + QStringLiteral(" (") + count + QLatin1Char(')'));
    w->showStep(s.counter, text.isEmpty() ? count : text);
    // Lets clicks and repaints through while the job holds the thread; slots run here may call
    // these functions again.
    QCoreApplication::processEvents();
    // The window may have gone while events ran.
    if (s.window)
        s.window->repaint();
}

void ProgressStep()
{
    ProgressStepText(QString());
}

void ProgressClose()
{
    ProgressState& s = progress();
    if (s.silent || !s.window)
        return;
    TdlgProgress* w = s.window;
    // Cleared before the delete, so code that runs during destruction already finds no open
    // window.
    s.window = nullptr;
    delete w;
}

bool ProgressSilent()
{
    return progress().silent;
}

void SetProgressSilent(bool on)
{
    progress().silent = on;
}

bool ProgressAbort()
{
    return progress().abort;
}

void SetProgressAbort(bool on)
{
    progress().abort = on;
}

TdlgProgress* ProgressWindow()
{
    return progress().window;
}

bool ProgressOpen()
{
    return progress().window != nullptr;
}
