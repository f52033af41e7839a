#include "records/ui/dateeditshell.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

DateEditState DateEditStateOf(const QLineEdit* edit)
{
    DateEditState state;
    state.text = edit->text();
    state.selStart = edit->hasSelectedText() ? int(edit->selectionStart()) : edit->cursorPosition();
    state.selLength = int(edit->selectedText().size());
    return state;
}

void ApplyDateEditState(QLineEdit* edit, const DateEditState& state)
{
    // Set quietly: the callers announce a changed text once the caret is in place.
    const bool blocked = edit->blockSignals(true);
    if (state.text != edit->text())
        edit->setText(state.text);
    edit->blockSignals(blocked);
    if (state.selLength > 0)
        edit->setSelection(state.selStart, state.selLength);
    else
        edit->setCursorPosition(state.selStart);
}

int DateEditKeyOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Space: return DateEdit::VkSpace;
    case Qt::Key_Left: return DateEdit::VkLeft;
    case Qt::Key_Right: return DateEdit::VkRight;
    case Qt::Key_Up: return DateEdit::VkUp;
    case Qt::Key_Down: return DateEdit::VkDown;
    default: return 0;
    }
}

DateEditBinding::DateEditBinding(QLineEdit* edit, std::function<QString()> ownFormat)
    : QObject(edit)
    , edit_(edit)
    , ownFormat_(std::move(ownFormat))
{
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [edit] { handleTyping(edit); });
}

bool DateEditBinding::handleKey(QLineEdit* edit, int qtKey, const QString& typed, const QString& ownFormat)
{
    const int key = DateEditKeyOf(qtKey);
    if (key) {
        DateEditState state = DateEditStateOf(edit);
        const QString before = state.text;
        if (DateEdit::KeyDown(state, key, ownFormat)) {
            ApplyDateEditState(edit, state);
            if (state.text != before)
                emit edit->textChanged(edit->text());
            return true;
        }
    }
    return ownFormat.isEmpty() && !typed.isEmpty() && DateEdit::SwallowsKeyPress(typed.at(0));
}

void DateEditBinding::handleTyping(QLineEdit* edit)
{
    DateEditState state = DateEditStateOf(edit);
    const QString before = state.text;
    DateEdit::Changed(state);
    ApplyDateEditState(edit, state);
    if (state.text != before)
        emit edit->textChanged(edit->text());
}

void DateEditBinding::handleEnter(QLineEdit* edit)
{
    // After the edit's own focus handling, which may select everything.
    QPointer<QLineEdit> guarded(edit);
    QTimer::singleShot(0, edit, [guarded] {
        if (!guarded)
            return;
        DateEditState state = DateEditStateOf(guarded);
        state.select(guarded->cursorPosition(), 0);
        DateEdit::Enter(state);
        if (state.selLength > 0)
            guarded->setSelection(state.selStart, state.selLength);
    });
}

bool DateEditBinding::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_)
        return false;
    if (event->type() == QEvent::FocusIn)
        handleEnter(edit_);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        return handleKey(edit_, key->key(), key->text(), ownFormat_ ? ownFormat_() : QString());
    }
    return false;
}
