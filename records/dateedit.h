#pragma once
// Quick date and time entry in a one-line edit, as one engine over the
// edit's text, caret and selection: entering selects the day, typing one
// digit fills in today's date, space fills in today or the current time, the
// arrow keys move between day, month, year and time and step them with
// carry. The widget side only copies the edit's state in and out.
//
// Texts are "yyyy-mm-dd" with an optional " hh:nn" (or "hh:nn:ss").
// Positions are 0-based; caret means the selection start (or the cursor
// when nothing is selected).
#include <QString>

struct DateEditState {
    QString text;
    int selStart = 0;
    int selLength = 0;
    // What the aid remembers between changes of one edit. typed: the
    // characters typed since one digit filled in today's date, as typed
    // (empty when the aid is not filling in). asTyped: the aid gave way to
    // them; it moves nothing until the edit is emptied or entered again.
    QString typed;
    bool asTyped = false;

    int caret() const { return selStart; }
    void select(int start, int length);
    void clearSelection() { selLength = 0; }
};

namespace DateEdit {

inline constexpr int VkSpace = 32;
inline constexpr int VkLeft = 37;
inline constexpr int VkUp = 38;
inline constexpr int VkRight = 39;
inline constexpr int VkDown = 40;

// The date part (up to the first blank) reads as a short date of the workstation.
bool HasValidDatePart(const QString& text);

void Enter(DateEditState& state);
// True when the key was handled (and is to be swallowed). ownFormat is the
// date field's own date format; with one only a space in an empty edit is
// handled: the text becomes now in that format.
bool KeyDown(DateEditState& state, int key, const QString& ownFormat = QString());
// A space typed into a date edit without its own format is no character.
bool SwallowsKeyPress(QChar key);
// After the text changed; the state holds the new text and cursor. typed:
// the character whose typing changed it; null for any other change (a
// deletion, a paste), which ends the filling in.
//
// Filling in today's date serves a user who types a day; one who types a
// whole date ("2026-12-20") types a separator or more digits than day,
// month and year take: then the text becomes what was typed, so that the
// date is never a mix of today's and the typed one.
void Changed(DateEditState& state, QChar typed = QChar());

} // namespace DateEdit
