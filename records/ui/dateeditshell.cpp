/*
 * Copies a line edit's text, caret and selection into a DateEditState, lets the date-edit engine
 * change that state, and writes the result back. Between events the engine's memory lives in
 * dynamic properties of the edit, which is why the handlers can be static. A key press reaches
 * handleKey first; if it is let through, the edit does its own typing and textEdited brings
 * handleTyping, which reads the character handleKey noted. Focus goes through handleEnter, one
 * turn of the event loop later.
 */
#include "records/ui/dateeditshell.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>

#include "foundation/prompt.h"
#include "records/fieldchecks.h"

namespace {

// What the engine remembers of an edit between its changes, and the
// character of the key press whose typing comes next, kept on the edit
// itself: the plain date edits and the entry form's date fields share the
// static handlers.
constexpr const char* kTyped = "dateEditTyped";
constexpr const char* kAsTyped = "dateEditAsTyped";
constexpr const char* kKeyText = "dateEditKeyText";

} // namespace

DateEditState DateEditStateOf(const QLineEdit* edit)
{
    DateEditState state;
    state.text = edit->text();
    // selectionStart() is -1 without a selection, so the caret stands in as a selection of length
    // 0.
    state.selStart = edit->hasSelectedText() ? int(edit->selectionStart()) : edit->cursorPosition();
    state.selLength = int(edit->selectedText().size());
    state.typed = edit->property(kTyped).toString();
    state.asTyped = edit->property(kAsTyped).toBool();
    return state;
}

void ApplyDateEditState(QLineEdit* edit, const DateEditState& state)
{
    edit->setProperty(kTyped, state.typed);
    edit->setProperty(kAsTyped, state.asTyped);
    // Set quietly: the callers announce a changed text once the caret is in place.
    const bool blocked = edit->blockSignals(true);
    // setText would drop the undo history and move the caret even for an equal text.
    if (state.text != edit->text())
        edit->setText(state.text);
    edit->blockSignals(blocked);
    // setCursorPosition removes a selection, so it is used only when there is none to show.
    if (state.selLength > 0)
        edit->setSelection(state.selStart, state.selLength);
    else
        edit->setCursorPosition(state.selStart);
}

int DateEditKeyOf(int qtKey)
{
    // 0 doubles as "not an engine key": handleKey tests the result as a condition.
    switch (qtKey) {
    case Qt::Key_Space: return DateEdit::VkSpace;
    case Qt::Key_Left: return DateEdit::VkLeft;
    case Qt::Key_Right: return DateEdit::VkRight;
    case Qt::Key_Up: return DateEdit::VkUp;
    case Qt::Key_Down: return DateEdit::VkDown;
    default: return 0;
    }
}

bool DateEditsAccepted(const QList<std::pair<QLineEdit*, QString>>& edits)
{
    // Stops at the first refused text, so one box appears at a time and later edits stay unchecked
    // until the next attempt.
    for (const auto& [edit, caption] : edits) {
        const QString fault = DateTimeTextFault(edit->text());
        if (fault.isEmpty())
            continue;
        edit->setFocus();
        InfoBox(RefusedDateMessage(fault, caption));
        return false;
    }
    return true;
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
    // Forgets the previous press, so that a later change without a character, such as a deletion,
    // is not taken for typing.
    edit->setProperty(kKeyText, QString());
    const int key = DateEditKeyOf(qtKey);
    if (key) {
        DateEditState state = DateEditStateOf(edit);
        const QString before = state.text;
        // A key the engine takes is swallowed even when the text stays the same. The signal is
        // sent by hand because ApplyDateEditState blocks it.
        if (DateEdit::KeyDown(state, key, ownFormat)) {
            ApplyDateEditState(edit, state);
            if (state.text != before)
                emit edit->textChanged(edit->text());
            return true;
        }
    }
    if (ownFormat.isEmpty() && !typed.isEmpty() && DateEdit::SwallowsKeyPress(typed.at(0)))
        return true;
    // The typing that follows this press is of that character (none for a
    // deletion or a shortcut).
    if (typed.size() == 1 && typed.at(0).isPrint())
        edit->setProperty(kKeyText, typed);
    return false;
}

void DateEditBinding::handleTyping(QLineEdit* edit)
{
    DateEditState state = DateEditStateOf(edit);
    const QString before = state.text;
    // Read once and cleared: one press accounts for one change. Without a character the engine
    // gets a null QChar.
    const QString key = edit->property(kKeyText).toString();
    edit->setProperty(kKeyText, QString());
    DateEdit::Changed(state, key.isEmpty() ? QChar() : key.at(0));
    ApplyDateEditState(edit, state);
    if (state.text != before)
        emit edit->textChanged(edit->text());
}

void DateEditBinding::handleEnter(QLineEdit* edit)
{
    // After the edit's own focus handling, which may select everything.
    QPointer<QLineEdit> guarded(edit);
    // The edit as context cancels the call if it is destroyed first.
    QTimer::singleShot(0, edit, [guarded] {
        if (!guarded)
            return;
        DateEditState state = DateEditStateOf(guarded);
        // Hands the engine a bare caret, so a select-all made on focus is not taken for the user's
        // selection.
        state.select(guarded->cursorPosition(), 0);
        DateEdit::Enter(state);
        guarded->setProperty(kTyped, state.typed);
        guarded->setProperty(kAsTyped, state.asTyped);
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
        // The format is asked for at each key press, so the owner may change it while the binding
        // lives.
        return handleKey(edit_, key->key(), key->text(), ownFormat_ ? ownFormat_() : QString());
    }
    return false;
}
