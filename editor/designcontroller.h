#pragma once
// What the mouse and the keys do on the designer's card, apart from any
// widget: choosing a tool and placing a new object, the rubber band, the
// grip frames' handlers, the position fields, the arrow keys, and the
// commands of the top tool bar on the selection (delete, quarter turns,
// stacking, alignment, groups, not-print, zoom) with their enabled states.
//
// The canvas hands every event over in card coordinates (editor pixels);
// the controller finds what lies under the mouse (a grip frame above the
// objects, the top-most object, else the card) and acts as that thing's
// handler would. What it cannot do itself (open the text editor, the layout
// properties, the pop-up menu, scroll the card, copy and paste) it asks of
// the hooks the window installs.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

#include "editor/designdocument.h"
#include "editor/designkinds.h"
#include "editor/selection.h"
#include "editor/undohistory.h"
#include "layout/compositetext.h"

struct EditCommandStates {
    bool copy = false, del = false;
    bool group = false, ungroup = false;
    bool align = false;
    bool rotate = false;
    bool position = false;
    bool stacking = false;
    bool notPrint = false;
    bool operator==(const EditCommandStates&) const = default;
};
EditCommandStates EditCommandStatesOf(const Selection& selection, const DesignDocument& document, qint64 current);

// The not-print box of the selection: unchecked, checked, or mixed.
enum class NotPrintState { Unchecked, Checked, Mixed };
NotPrintState NotPrintStateOf(const Selection& selection, const DesignDocument& document);

struct DesignHooks {
    std::function<void()> showPropertyPage; // the selection or the current object changed
    std::function<void()> commandsChanged; // command states, undo captions
    std::function<void()> positionChanged; // the position fields and marks
    std::function<bool(qint64 text)> editText; // the text editor; true on OK
    std::function<void()> layoutProperties;
    std::function<void(QPoint card)> objectMenu;
    std::function<void(int dx, int dy)> scrollBy; // panning
    std::function<void()> copy, paste; // the designer's clipboard
    std::function<QSize(const DesignObject&)> pictureSize; // of a picture object as loaded
    std::function<qint64()> clock; // milliseconds
    int doubleClickMs = 400;
};

class DesignController {
public:
    DesignController();

    // --- the layout -------------------------------------------------------------------
    DesignDocument& document() { return document_; }
    const DesignDocument& document() const { return document_; }
    // A layout to edit; the history and selection start empty.
    void setDocument(const DesignDocument& document, DesignKind kind);
    DesignKind kind() const { return kind_; }
    DataFieldList& fields() { return fields_; }
    Selection& selection() { return selection_; }
    const Selection& selection() const { return selection_; }
    UndoHistory& history() { return history_; }
    DesignHooks& hooks() { return hooks_; }
    bool modified() const { return modified_; }
    void setModified(bool on = true);
    void setGrid(double gridX, double gridY);
    void setDirectMove(bool on) { selection_.directMove = on; }
    double zoom() const { return document_.zoom(); }
    // Rescales the card, the objects and the frames (percent 50..400).
    void setZoom(int percent);

    // --- tools --------------------------------------------------------------------------
    int tool() const { return tool_; }
    int photoVariant() const { return photoVariant_; }
    qint64 current() const { return current_; }
    void setCurrent(qint64 object) { current_ = object; }
    bool placing() const { return tool_ != SelectTool && current_ != 0; }
    bool placingShown() const { return placingShown_; }
    void chooseTool(int tag, int photoVariant = -1);
    // A new fixed picture of a chosen file, to be placed like the others.
    void placeObject(const LayoutObject& object, int tag);

    // --- the mouse, in card coordinates -----------------------------------------------
    void mousePress(QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void mouseMove(QPoint card, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void mouseRelease(QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void doubleClick(QPoint card, Qt::KeyboardModifiers modifiers);
    // A press outside the card, in the area around it.
    void pressOutsideCard();
    // What the mouse is over: a frame (its position), else an object, else none.
    int frameAt(QPoint card) const;
    qint64 objectAt(QPoint card) const;
    // The cursor shape for the point (Qt::CursorShape).
    int cursorAt(QPoint card) const;
    std::optional<QRect> rubberBand() const { return rubberBand_; }
    QPoint mouse() const { return mouse_; }
    bool panning() const { return panning_; }

    // --- keys and fields ---------------------------------------------------------------
    // An arrow, Delete, Ctrl+C or Ctrl+V; true when the key was taken.
    bool keyPress(int key, Qt::KeyboardModifiers modifiers);
    // The position fields X, Y, B, H (tags 1..4) left with a text; false
    // with the error shown when the text is no number.
    bool setPositionField(int tag, const QString& text);
    // The fields' texts of the current object (its record's lft, top, wid, hei).
    QStringList positionTexts() const;

    // --- commands on the selection -------------------------------------------------------
    EditCommandStates commandStates() const { return EditCommandStatesOf(selection_, document_, current_); }
    // Asks, records the delete and deletes; true when deleted.
    bool deleteSelection();
    // Tag 90 turns left, -90 right; the group turns about its centre.
    void rotateSelection(int tag);
    // Tags 1 back (with Shift one step), 2 front.
    void stackSelection(int tag, bool shift);
    // The object menu's order entries by their image: 29 forward, 30 back, 31 front, 32 back-most.
    void orderCurrent(int image);
    void alignSelection(int code);
    // Mode 1 groups, 0 ungroups.
    void groupSelection(int mode);
    void setNotPrint(bool notPrint);
    bool undo();
    bool redo();

    // Brackets of an edit of the selection (the property pages use them too).
    void beginUndo(int kind);
    void endUndo(int kind);
    // The same over the whole card (turns, groups, the stacking order).
    void beginWholeUndo(int kind = UndoAdjust);
    void endWholeUndo(int kind = UndoAdjust);
    // Records take their objects' rectangles.
    void storeSelectionGeometry();
    // The selection of the current object and its group, built again.
    void reselectCurrent();

private:
    void selectionChanged();
    void commands();
    // The position fields, command states and property page after an undo or redo.
    bool afterHistoryStep(bool stepped);
    void cardPress(QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void cardMove(QPoint card);
    void cardRelease(QPoint card, Qt::KeyboardModifiers modifiers);
    void objectPress(qint64 object, QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void hookPress(int frame, QPoint card, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void hookMove(QPoint card, Qt::KeyboardModifiers modifiers);
    void hookRelease(Qt::MouseButton button);
    void finishPlacing(bool selectIt);
    void moveNewObject(QPoint card);
    void rubberBandSelect(const QRect& frame, bool inside);
    void fitText(qint64 object);
    void keepImageRatio(qint64 object);
    void dropPlacingObject();
    qint64 now() const;

    DesignDocument document_;
    DesignKind kind_ = DesignKind::Card;
    DataFieldList fields_;
    Selection selection_;
    UndoHistory history_;
    DesignHooks hooks_;
    bool modified_ = false;

    int tool_ = SelectTool;
    int photoVariant_ = -1;
    qint64 current_ = 0;
    bool placingShown_ = false;

    enum class Press { None, Card, Object, Frame };
    Press press_ = Press::None;
    int pressedFrame_ = -1;
    qint64 pressedFrameObject_ = 0;
    QPoint pressPoint_;
    QPoint mouse_;
    bool panning_ = false;
    bool ignoreNextMove_ = false;
    bool updatingSelection_ = false;
    std::optional<QRect> rubberBand_;
    qint64 lastTextPress_ = 0;
};
