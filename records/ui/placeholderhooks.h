#pragma once
// The desk hands the higher rooms' editor hook structs to this at start-up;
// any struct with the members highlightPlaceholders, replacePlaceholderAtCursor
// and editFieldAtCursor gets the records room's placeholder commands.
#include "records/ui/placeholderedits.h"

#include <QTextEdit>

template <class Hooks>
void InstallPlaceholderEditors(Hooks& hooks)
{
    hooks.highlightPlaceholders = [](QTextEdit* edit) { HighlightPlaceholders(edit); };
    hooks.replacePlaceholderAtCursor = [](const QString& name, QTextEdit* edit) {
        return ReplacePlaceholderAtCursor(name, edit);
    };
    hooks.editFieldAtCursor = [](const QString& fieldList, QTextEdit* edit) { EditFieldAtCursor(fieldList, edit); };
}

#include "records/ui/valuereplacedialog.h"

// Everything the event-export editor borrows: the placeholder commands and
// the "Ersätt värde" rule dialog.
template <class Hooks>
void InstallExportEditors(Hooks& hooks)
{
    InstallPlaceholderEditors(hooks);
    InstallValueReplacementEditor(hooks);
}
