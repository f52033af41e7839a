#pragma once
// The placeholder and replacement editors the event-export editor borrows
// from the records room. That room installs them; until it does, the editor's
// commands that need them say that they are not in this version, and
// placeholders are shown uncoloured.
#include <QString>

#include <functional>

class QTextEdit;

struct ExportEditorHooks {
    // The "Ersätt värde" dialog; true on OK with the texts and options changed.
    std::function<bool(QString& field, QString& from, QString& to, bool offerPartOfValue, const QString& fieldList,
        bool& partOfValue, bool& wholeValue, bool& matchCase)>
        editValueReplacement;
    // Inserts a placeholder at the cursor or edits the one around it.
    std::function<void(const QString& fieldList, QTextEdit* edit)> editFieldAtCursor;
    // Replaces the placeholder around the cursor by "{name}", or deletes it
    // for an empty name; false when the cursor is in none.
    std::function<bool(const QString& name, QTextEdit* edit)> replacePlaceholderAtCursor;
    // Colours every {placeholder}, keeping the selection.
    std::function<void(QTextEdit* edit)> highlightPlaceholders;
};

namespace ExportEditorHookRegistry {
ExportEditorHooks& hooks();
} // namespace ExportEditorHookRegistry
