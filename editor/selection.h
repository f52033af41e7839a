#pragma once
// The designer's selection as plain routines over the document: one grip
// frame per selected object (frame 0, the first selected, is the reference
// of alignment, size and spacing), the handle under the mouse, dragging and
// resizing with the grid, moving and resizing by a distance, alignment, the
// groups of texts that behave as one line, and the stacking order.
//
// Positions are editor pixels on the card. A frame keeps its own rectangle
// while it is dragged; objects take it when the drag allows (direct move) or
// at the release. Nothing here touches a widget, so every rule is tested as
// a table of card coordinates.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>

class DesignDocument;
struct DesignObject;

struct GripFrame {
    qint64 object = 0;
    QRect rect;
    bool operator==(const GripFrame&) const = default;
};

// Handles of a single frame; 0 is the body (a move).
enum GripState {
    GripBody = 0,
    GripTopLeft,
    GripTop,
    GripTopRight,
    GripLeft,
    GripRight,
    GripBottomLeft,
    GripBottom,
    GripBottomRight,
};

struct Selection {
    QList<GripFrame> frames;
    QList<QRect> outlines; // where the frames stood when a drag began
    QList<QPoint> offsets; // each frame's left and top less frame 0's, at the press
    double gridX = 1, gridY = 1; // millimetres; 0 or less: no snapping
    double zoom = 1;
    bool directMove = false;
    bool dragging = false;
    int gripState = GripBody;
    QPoint last; // in the pressed frame
    qint64 justRemoved = 0;
    // The selection-changed notification (the designer makes frame 0's
    // object current and refreshes its command states).
    std::function<void()> changed;

    int size() const { return int(frames.size()); }
    bool isEmpty() const { return frames.isEmpty(); }
    qint64 objectAt(int position) const { return position >= 0 && position < size() ? frames[position].object : 0; }
    QList<qint64> objects() const;
};

// --- membership --------------------------------------------------------------------

// Adds the object's frame (the object's bounds) and notifies; an object
// already selected is left as it is. The object a Shift+click just removed
// only loses that mark.
void AddToSelection(Selection& selection, const DesignDocument& document, qint64 object);
// Removes the frame without a notification; when the object was not
// selected only the notification is raised.
void RemoveFromSelection(Selection& selection, qint64 object);
void ClearSelection(Selection& selection);
bool IsSelected(const Selection& selection, qint64 object);
int SelectionIndexOf(const Selection& selection, qint64 object);
// Frees the selected objects with their frames, without a notification.
void DeleteSelectedObjects(Selection& selection, DesignDocument& document);

// --- frames and objects ------------------------------------------------------------

// Objects take their frames' position, and the size when exactly one is selected.
void ApplyGripMove(const Selection& selection, DesignDocument& document);
void ApplyGripBounds(const Selection& selection, DesignDocument& document);
// Frames take their objects' bounds.
void SyncGripsToObjects(Selection& selection, const DesignDocument& document);

// --- the mouse on a frame (positions in the frame) -------------------------------

// The handle under the mouse; with two or more frames always the body.
int GripStateAt(const Selection& selection, int frame, QPoint point);
// The cursor a handle shows (Qt::CursorShape).
int GripCursor(int state);
void GripMouseDown(Selection& selection, int frame, bool shift, QPoint point);
void GripMouseMove(Selection& selection, DesignDocument& document, int frame, QPoint point);
void GripMouseUp(Selection& selection, DesignDocument& document);
// One drag step of the frames.
void MoveGripFrames(Selection& selection, int frame, QPoint point);
// A left or top edge on the grid: q = edge div round(grid x 4 x zoom),
// then round(q x grid x 4 x zoom); unchanged when the cell is below a pixel.
int SnapEdge(int edge, double gridMm, double zoom);

// --- by a distance ------------------------------------------------------------------

void MoveSelectionBy(Selection& selection, DesignDocument& document, int dx, int dy);
void ResizeSelectionBy(Selection& selection, DesignDocument& document, int dw, int dh);

// --- alignment ------------------------------------------------------------------------

enum AlignCode {
    AlignLeft = 4001,
    AlignTop = 4002,
    AlignRight = 4003,
    AlignBottom = 4004,
    SameWidth = 4005,
    SameHeight = 4006,
    SameSize = 4007,
    SpaceTops = 4008,
    SpaceLefts = 4009,
    CentreHorizontally = 4010, // same vertical centre
    CentreVertically = 4011, // same horizontal centre
    AlignTextBottoms = 4012,
    EdgeToEdgeTop = 4013,
    EdgeToEdgeLeft = 4014,
};
void AlignSelection(Selection& selection, DesignDocument& document, int code);
// Every frame's top so that its text stands on frame 0's baseline.
void AlignTextBaselines(Selection& selection, DesignDocument& document);

// --- groups ------------------------------------------------------------------------------

bool IsGrouped(const DesignObject& object);
QString NextGroupNumber(const DesignDocument& document);
// Mode 1 groups the selected texts (two or more), 0 ungroups them.
void GroupSelection(Selection& selection, DesignDocument& document, int mode);
void SelectGroupOf(Selection& selection, const DesignDocument& document, qint64 object);
// The members of a group number (empty: the selection), in line-up order.
QList<qint64> GroupMembers(const Selection& selection, const DesignDocument& document, const QString& group);
void LineUpGroup(Selection& selection, DesignDocument& document, const QString& group);
void KeepGroupTogether(const Selection& selection, DesignDocument& document, const QString& group);
void RestoreGroupOrder(const Selection& selection, DesignDocument& document);
// Every other member of the text's group takes its alignment.
void ApplyAlignmentToGroup(DesignDocument& document, qint64 text);

// --- stacking --------------------------------------------------------------------------

// The object's place among the card's objects, 0 at the back.
int ObjectNumber(const DesignDocument& document, qint64 object);
void PlaceAbove(DesignDocument& document, qint64 object, int position);
void SendSelectionToBack(const Selection& selection, DesignDocument& document);
void BringSelectionToFront(const Selection& selection, DesignDocument& document);
void BringSelectionForwardStep(const Selection& selection, DesignDocument& document);
void SendSelectionBackStep(const Selection& selection, DesignDocument& document);
