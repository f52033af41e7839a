#pragma once
// A layout as a value: its lines in file order (the header first, then the
// list line, the background line and the objects), the pictures a package
// carried, and how its text was broken into lines. A renderer takes it as
// draw(painter, layout, values); nothing in it refers to a device or a record.
//
// Reading never stops at a bad line: the line is kept as it was, reported with
// its number, and left out of drawing; the lines after it load as usual.
// Saving writes every line as it stands, so a layout read and saved unchanged
// gives the same bytes, keys of other programs included.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include "layout/layoutkinds.h"
#include "layout/layoutobjects.h"

struct LayoutIssue {
    int line = 0; // 1-based line of the layout text; 0 for the file as a whole
    QString message;
    bool operator==(const LayoutIssue&) const = default;
};

class Layout {
public:
    Layout() = default;
    // A new layout with a header.
    explicit Layout(const LayoutHeader& header);

    // Splits a layout text into lines and reads each; kind decides which header
    // entries apply (template and back side on front layouts only).
    static Layout fromText(const QString& text, LayoutFileKind kind, QList<LayoutIssue>* issues = nullptr);
    QString toText() const;

    LayoutFileKind fileKind() const { return fileKind_; }
    void setFileKind(LayoutFileKind kind) { fileKind_ = kind; }

    // The header as it applies to this kind of layout; a layout without a
    // header line gives the defaults.
    LayoutHeader header() const;
    void setHeader(const LayoutHeader& header);
    const ListTable* listTable() const;
    const BackgroundPicture* background() const;

    // Every line: header, list line, background line, objects, lines of no kind.
    QList<LayoutObject>& lines() { return lines_; }
    const QList<LayoutObject>& lines() const { return lines_; }
    // The drawable objects, in drawing order (later ones on top), without the
    // header, list and background lines and without lines that failed to read.
    QList<const LayoutObject*> objects() const;
    void append(const LayoutObject& object) { lines_.append(object); }

    // Pictures carried with the layout, by the `dat` of their lines.
    QByteArray picture(const QString& dat) const;
    bool hasPicture(const QString& dat) const;
    // Keeps the first picture of a name, as the designer's picture folder does.
    void addPicture(const QString& dat, const QByteArray& bytes);
    const QHash<QString, QByteArray>& pictures() const { return pictures_; }

    QString lineBreak() const { return lineBreak_; }
    bool endsWithLineBreak() const { return finalBreak_; }

    bool operator==(const Layout&) const = default;

private:
    QList<LayoutObject> lines_;
    QHash<QString, QByteArray> pictures_; // by store name
    LayoutFileKind fileKind_ = LayoutFileKind::Card;
    QString lineBreak_ = QStringLiteral("\r\n");
    bool finalBreak_ = true;
};
