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
