#pragma once
// The widget side of the date-edit engine (records/dateedit.h): copies a
// line edit's text, caret and selection into the engine's state and back,
// and binds the engine to a plain date edit's focus, keys and typing.
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

#include "records/dateedit.h"

class QLineEdit;

DateEditState DateEditStateOf(const QLineEdit* edit);
void ApplyDateEditState(QLineEdit* edit, const DateEditState& state);
// A Qt key as the engine's key code; 0 for keys it does not handle.
int DateEditKeyOf(int qtKey);

// When a dialog is confirmed: every edit (with its caption) holds a date
// the date check accepts, or nothing. Else the first that does not is
// focused and named in a box, and the dialog must not take the text.
bool DateEditsAccepted(const QList<std::pair<QLineEdit*, QString>>& edits);

// Makes the edit a quick date entry for as long as the binding lives (a
// child of the edit). ownFormat, when given, returns the field's own date
// format (empty for the standard form).
class DateEditBinding : public QObject {
public:
    explicit DateEditBinding(QLineEdit* edit, std::function<QString()> ownFormat = {});

    // For owners with their own event filter: the key handling alone; true
    // when the key is to be swallowed.
    static bool handleKey(QLineEdit* edit, int qtKey, const QString& typed, const QString& ownFormat);
    static void handleTyping(QLineEdit* edit);
    static void handleEnter(QLineEdit* edit);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* edit_;
    std::function<QString()> ownFormat_;
};
