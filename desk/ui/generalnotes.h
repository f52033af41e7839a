#pragma once
// The list of general notes under the info panel (lvNote): the first line
// "Ny notering" adds a note, every other line is a note of the notes table
// with its change time and two small buttons, edit and delete. The data
// module fills it and polls the table for changes (RefreshGeneralNotes);
// what is added, edited or deleted here is stored at once.
//
// User-interface thread only.
#include <QObject>
#include <QString>

#include <functional>

#include "data/datahooks.h"

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class GeneralNotesList : public QObject {
public:
    // Builds the list (lvNote) on parent.
    explicit GeneralNotesList(QWidget* parent);

    // The list, for the panel's layout.
    QWidget* widget() const;
    // The lines as shown, the new-note line first.
    int lineCount() const;
    QTreeWidgetItem* line(int row) const;
    void setCurrentLine(int row);

    // Replaces the lines with these (the first one the new-note line).
    void showGeneralNotes(const QList<GeneralNoteItem>& items);

    // A press at (x, y) inside the line: on the first line a new note, on a
    // note's edit or delete button that command.
    void lvNoteMouseDown(QTreeWidgetItem* item, int x, int y);
    void lvNoteDblClick();
    void lvNoteResize();

    // Add, edit and delete; false when nothing changed (cancelled, or the
    // write failed, which is said).
    bool AddNote();
    bool EditNote(QTreeWidgetItem* item);
    bool DeleteNote(QTreeWidgetItem* item);

    // The memo dialog: caption and text in, false when cancelled. Tests
    // script it.
    using NoteEditor = std::function<bool(const QString& caption, QString& text)>;
    void setNoteEditor(NoteEditor editor) { editor_ = std::move(editor); }

    // The note's text as a line shows it: every line break " | ".
    static QString lineText(const QString& note);

    static constexpr int kIdRole = Qt::UserRole;

    // The list is the area's own; tests reach it through this accessor
    // (desk/tests/windowtesting.h) and nothing else does.
    struct Testing;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* list_;
    // The list and its viewport as the filter sees them: their last events
    // (focus out, hide) come while they are destroyed, when they are no
    // longer a list to be read.
    QObject* listObject_;
    QObject* viewport_;
    NoteEditor editor_;
};
