#pragma once
// The designer's own texts of layout lines: the undo entry of deleted objects
// (each line, FD and the object's identity, joined by FE into one line) and
// the snapshot list (identity, FF and the line) that rebuilds every object
// in place after the data table changed.
#include <QList>
#include <QString>
#include <QStringList>

struct IdentifiedLine {
    qint64 identity = 0;
    QString line;
    bool operator==(const IdentifiedLine&) const = default;
};

QString UndoText(const QList<IdentifiedLine>& lines);
QList<IdentifiedLine> ParseUndoText(const QString& text);

QStringList SnapshotLines(const QList<IdentifiedLine>& lines);
// False for a line without its identity.
bool ParseSnapshotLine(const QString& text, IdentifiedLine* line);

// A length placed at a zoom factor as the designer places its controls:
// round(round(mm x 4) x zoom), so positions follow the records, not the
// rounding of an earlier zoom.
int ZoomedEditorPixels(double mm, double zoom);
// A text control's font height at a zoom: -round(points x 96 / 72 x zoom).
int ZoomedFontHeight(double points, double zoom);
