#pragma once
// The designer's history of the last ten edits of selected objects: moves,
// sizes, deletes, alignments and property changes. An entry holds the
// affected objects before and after the edit (a delete only the objects);
// undo and redo put one of the two back. Entries are kept as structured
// lists, so a record's TABs, line breaks, ";" and "*" come back as they were.
//
// Every record carries the object's whole rectangle: undoing a drag that
// resized an object through a handle gives it its old size as well as its
// old place, as its record says.
#include <QList>
#include <QRect>
#include <QString>

class DesignDocument;
struct Selection;

enum UndoKind { UndoMove = 1, UndoSize = 2, UndoDelete = 3, UndoAdjust = 4, UndoEdit = 5 };

struct UndoRecord {
    qint64 object = 0;
    QRect rect;
    QString line; // the object's layout line
    bool operator==(const UndoRecord&) const = default;
};

struct UndoPart {
    int kind = 0;
    QString caption; // the noun of the property page, and for edits what changed
    QList<UndoRecord> records;
    QList<int> tags;
    // The whole card: records holds every object in stacking order, and
    // selected the selection to show again (turns, groups, stacking, new objects).
    bool whole = false;
    QList<qint64> selected;
    bool operator==(const UndoPart&) const = default;
};

struct UndoEntry {
    UndoPart before;
    UndoPart after; // empty for a delete
};

// The designer's kind words and the nouns of the property pages, from the
// language file.
QString UndoKindWord(int kind);
// The noun of a property page, singular or plural; empty for pages without one.
QString UndoNoun(int page, bool plural);
// The property page an object kind shows: 1 text, 3 shape, 4 card object,
// 5 barcode, 7 data field, 8 picture; 0 none.
int PropertyPageOfTag(int tag);
// The page of the selection: the current object's when every selected
// object has its kind, else 0.
int PropertyPageOf(const Selection& selection, const DesignDocument& document, qint64 current);
// The name of the last property that differs between two records of a page.
QString DescribeStateChange(int page, const QString& beforeLine, const QString& afterLine);

class UndoHistory {
public:
    static constexpr int kMaxEntries = 10;

    // Remembers the selection before an edit (not for deletes).
    void begin(int kind, const Selection& selection, const DesignDocument& document, qint64 current);
    // Records the edit; moves, sizes, adjustments and edits only when they
    // changed something. A delete is recorded before the objects go.
    void end(int kind, const Selection& selection, const DesignDocument& document, qint64 current);

    // The whole card before and after an edit that changes more than the
    // selected records (turns, groups, the stacking order, a new object):
    // recorded only when something changed.
    void beginWhole(int kind, const Selection& selection, const DesignDocument& document, qint64 current);
    void endWhole(int kind, const Selection& selection, const DesignDocument& document, qint64 current);
    // A new object: the card without it, then with it.
    void recordNewObject(const Selection& selection, const DesignDocument& document, qint64 object);

    bool canUndo() const { return !entries_.isEmpty() && position_ >= 0; }
    bool canRedo() const { return position_ < int(entries_.size()) - 1; }
    // "Ångra flytta text", "Gör om ändra texter färg"; empty when disabled.
    QString undoCaption() const;
    QString redoCaption() const;

    // Puts the entry's before state back (recreates deleted objects and
    // selects them); false with nothing to undo.
    bool undo(Selection& selection, DesignDocument& document);
    bool redo(Selection& selection, DesignDocument& document);

    int size() const { return int(entries_.size()); }
    int position() const { return position_; }
    const UndoEntry& entry(int index) const { return entries_[index]; }

private:
    void push(const UndoEntry& entry);
    void apply(const UndoPart& part, Selection& selection, DesignDocument& document);
    void restoreWhole(const UndoPart& part, Selection& selection, DesignDocument& document);
    void renumber(qint64 from, qint64 to);

    QList<UndoEntry> entries_;
    int position_ = -1;
    UndoPart pending_;
};
