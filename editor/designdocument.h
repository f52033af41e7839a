#pragma once
// The layout the designer edits: the layout's own lines (header, list line,
// background, lines it cannot edit) and its objects in stacking order, each
// with the identity the undo history names it by, the kind code of the tool
// that made it and its rectangle on the card in editor pixels.
//
// An object's rectangle is where the canvas shows it; its record (the
// layout line) takes the rectangle's millimetres when an edit is finished
// (storeGeometry), as the record is what is saved. Saving puts the objects
// back into the places of the lines they were read from, so a layout opened
// and saved unchanged gives the lines it had, in their order; new objects
// follow at the end.
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

#include "layout/layout.h"

struct DesignObject {
    qint64 id = 0;
    int tag = 0; // the designer's kind code (107 for every text read from a line)
    LayoutObject object;
    QRect rect; // editor pixels at the document's zoom
    bool enabled() const;
    bool printed() const;
    QString value(const QString& key) const { return object.line().value(key); }
};

class DesignDocument {
public:
    DesignDocument();
    // A layout read from a file or made new.
    explicit DesignDocument(const Layout& layout, double zoom = 1.0);

    // The layout as it would be saved: the version written into the header.
    Layout toLayout() const;
    // The same with other object lines in the objects' places (one for each
    // object, back to front; fewer leave the last places empty).
    Layout toLayoutWith(const QList<LayoutObject>& objects) const;
    LayoutFileKind fileKind() const { return layout_.fileKind(); }
    void setFileKind(LayoutFileKind kind) { layout_.setFileKind(kind); }
    LayoutHeader header() const { return layout_.header(); }
    void setHeader(const LayoutHeader& header) { layout_.setHeader(header); }
    // The list line of a list layout (made after the header when missing).
    void setListTable(const ListTable& table);
    // The card's size in editor pixels at the zoom.
    QSize cardSize() const;
    // Pictures the layout carries.
    const Layout& source() const { return layout_; }
    void addPicture(const QString& name, const QByteArray& bytes) { layout_.addPicture(name, bytes); }

    double zoom() const { return zoom_; }
    // Places every object again from its record at the new zoom.
    void setZoom(double zoom);

    // Objects, back to front.
    int count() const { return int(objects_.size()); }
    const QList<DesignObject>& objects() const { return objects_; }
    const DesignObject& at(int index) const { return objects_[index]; }
    int indexOf(qint64 id) const;
    const DesignObject* find(qint64 id) const;

    // A new object on top, placed from its record; returns its identity.
    qint64 add(const LayoutObject& object, int tag = 0);
    // The same at a stacking position.
    qint64 insert(int index, const LayoutObject& object, int tag = 0);
    void remove(qint64 id);
    // Every object at once, identities kept (an undo of the whole card).
    void restoreObjects(const QList<DesignObject>& objects);
    // Stacking: the object moves to the position, the others keep their order.
    void move(qint64 id, int index);

    // The canvas rectangle alone (a drag, the arrow keys).
    void setRect(qint64 id, const QRect& rect);
    // The record takes the object's rectangle as millimetre texts.
    void storeGeometry(qint64 id);
    // The record changes (a property page, undo); the rectangle follows it
    // unless keepRect.
    void setObject(qint64 id, const LayoutObject& object, bool keepRect = false);
    void setLine(qint64 id, const LayoutLine& line, bool keepRect = false);
    void setTag(qint64 id, int tag);

private:
    DesignObject* mutableFind(qint64 id);
    QRect placeOf(const LayoutObject& object) const;

    Layout layout_; // every line; the object lines are the slots the objects fill
    QList<DesignObject> objects_;
    double zoom_ = 1.0;
    qint64 nextId_ = 1;
};

// The designer's kind code of a line read from a layout: its own kind, a
// text of any sort 107.
int TagOfObject(const LayoutObject& object);
// Writes a rectangle (editor pixels at the zoom) into an object's place.
LayoutObject WithEditorRect(const LayoutObject& object, const QRect& rect, double zoom);
