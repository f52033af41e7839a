#pragma once
// Drives a modal dialog that a routine under test opens and runs with exec():
// once a dialog of the given objectName is the active modal widget, the
// action gets it (inside its event loop). A dialog still open after the
// action (a failed check returned early) is rejected, so a test never hangs.
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class ModalDriver {
public:
    ModalDriver(const QString& objectName, std::function<void(QDialog*)> action)
        : state_(std::make_shared<State>())
    {
        state_->name = objectName;
        state_->action = std::move(action);
        state_->timer.setInterval(5);
        std::weak_ptr<State> weak = state_;
        QObject::connect(&state_->timer, &QTimer::timeout, [weak] {
            const std::shared_ptr<State> s = weak.lock();
            if (!s)
                return;
            QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != s->name || !dialog->isVisible())
                return;
            s->timer.stop();
            s->ran = true;
            s->action(dialog);
            if (dialog && dialog->isVisible())
                dialog->reject();
        });
        state_->timer.start();
    }

    bool ran() const { return state_->ran; }

private:
    struct State {
        QString name;
        std::function<void(QDialog*)> action;
        QTimer timer;
        bool ran = false;
    };
    std::shared_ptr<State> state_;
};

template <class Dialog> Dialog* as(QDialog* dialog)
{
    return qobject_cast<Dialog*>(dialog);
}
