#pragma once
// Acting on the capture dialog once it shows (after any scan or plug-in
// request before it): a poll on its own, since the dialog runs modally.
// A test whose dialog never showed ends its waits with dropPendingWaits(),
// so that they cannot act on the next test's dialog.
#include "imaging/ui/capturedialog.h"

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>

inline QList<QPointer<QTimer>>& pendingWaits()
{
    static QList<QPointer<QTimer>> waits;
    return waits;
}

inline void dropPendingWaits()
{
    for (const QPointer<QTimer>& poll : pendingWaits())
        delete poll.data();
    pendingWaits().clear();
}

inline void whenShown(std::function<void(TdlgCapture*)> act)
{
    auto* poll = new QTimer;
    pendingWaits() << poll;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<TdlgCapture*>(w);
            if (dialog && dialog->isVisible()) {
                poll->stop();
                poll->deleteLater();
                act(dialog);
                return;
            }
        }
    });
    poll->start(20);
}
