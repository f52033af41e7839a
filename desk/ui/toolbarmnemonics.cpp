/*
 * Lets the "&" letters of toolbar actions work as keys. An action gets its mnemonic as shortcut
 * unless a menu title has the same one; such keys go into taken_, and the event filter answers
 * them when the menu bar receives the shortcut. The same filter rebinds actions when texts or menu
 * titles change.
 */
#include "desk/ui/toolbarmnemonics.h"

#include <QAction>
#include <QActionEvent>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QToolBar>

ToolBarMnemonics::ToolBarMnemonics(QToolBar* bar, QMenuBar* menus)
    : QObject(bar)
    , bar_(bar)
    , menus_(menus)
    , barObject_(bar)
    , menusObject_(menus)
{
    for (QAction* action : bar->actions())
        bind(action);
    bar->installEventFilter(this);
    if (menus)
        menus->installEventFilter(this);
}

void ToolBarMnemonics::bind(QAction* action)
{
    if (action->isSeparator() || boundText_.value(action) == action->text())
        return;
    unbind(action);
    // Recorded before setShortcut, whose change event leads back here and must find nothing to do.
    boundText_.insert(action, action->text());
    const QKeySequence key = QKeySequence::mnemonic(action->text());
    if (key.isEmpty())
        return;
    bool menuHasIt = false;
    if (menus_) {
        for (const QAction* title : menus_->actions())
            menuHasIt = menuHasIt || QKeySequence::mnemonic(title->text()) == key;
    }
    // The menu bar's own key would make both ambiguous: the bar keeps it and
    // hands it over (eventFilter).
    if (menuHasIt)
        taken_.insert(action, key);
    else
        action->setShortcut(key);
}

void ToolBarMnemonics::unbind(QAction* action)
{
    // Clears the shortcut only if it equals the bound mnemonic; a different one stays.
    if (taken_.remove(action) == 0 && boundText_.contains(action)
        && action->shortcut() == QKeySequence::mnemonic(boundText_.value(action)))
        action->setShortcut(QKeySequence());
    // Dropped last, since clearing the shortcut sends a change event that bind checks against this
    // text.
    boundText_.remove(action);
}

bool ToolBarMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == barObject_) {
        // Only the action events are one: the cast waits for the type.
        if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged)
            bind(static_cast<QActionEvent*>(event)->action());
        else if (event->type() == QEvent::ActionRemoved)
            unbind(static_cast<QActionEvent*>(event)->action());
    } else if (watched == menusObject_
        && (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionChanged
            || event->type() == QEvent::ActionRemoved)) {
        // A menu title's letter changed: who holds which key is decided again.
        for (QAction* action : bar_ ? bar_->actions() : QList<QAction*>()) {
            unbind(action);
            bind(action);
        }
    } else if (watched == menusObject_ && event->type() == QEvent::Shortcut) {
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        // With "&Open" here and "&Options" as a menu title, Alt+O triggers the button; if that is
        // disabled or hidden, the event goes on to the menu bar.
        for (auto it = taken_.cbegin(); it != taken_.cend(); ++it) {
            QAction* action = it.key();
            if (it.value() == key && action->isEnabled() && action->isVisible()) {
                action->trigger();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
