#pragma once
// Alt and the underlined letter of a tool button's caption ("&Ny") click the
// button, as Alt and a menu title's letter open the menu. Where a menu title
// has the same letter ("&Visa" and "&Verktyg"), the button has it, as a
// window's controls go before its menu bar; the menu still opens by a click
// or from another menu with the arrow keys. A button that is disabled or
// hidden leaves its letter to the menu. Buttons added or renamed later follow.
//
// User-interface thread only.
#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QAction;
class QMenuBar;
class QToolBar;

class ToolBarMnemonics : public QObject {
public:
    ToolBarMnemonics(QToolBar* bar, QMenuBar* menus);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bind(QAction* action);
    void unbind(QAction* action);

    QPointer<QToolBar> bar_;
    QPointer<QMenuBar> menus_;
    // The watched objects as plain objects: an event of one that is being
    // destroyed is told apart without casting it to what it no longer is.
    const QObject* barObject_ = nullptr;
    const QObject* menusObject_ = nullptr;
    // The keys the menu bar holds that a button takes from it.
    QHash<QAction*, QKeySequence> taken_;
    // The caption each action was bound by.
    QHash<QAction*, QString> boundText_;
};
