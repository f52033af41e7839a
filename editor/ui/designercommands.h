#pragma once
// The designer's commands around its small dialogs, as plain functions the
// window calls with what they need: copy and paste through the system
// clipboard, the encoding of the layout's header, a text's caption
// condition, the move by a distance, the background picture and the two
// exports. Each returns what changed; the window repaints, selects and
// marks the layout changed.
#include <QImage>
#include <QMimeData>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

#include "layout/compositetext.h"
#include "layout/layout.h"

struct CopyRequest {
    QString source; // the copying window
    QStringList lines; // of the selected objects, in clip-list order
    const Layout* layout = nullptr; // where their pictures are found
    QString pictureFolder; // the temporary picture folder
};
// Copy: the objects' text and the pictures of picture objects on the
// clipboard. False with the reason when the clipboard text cannot be made.
bool CopyToClipboard(const CopyRequest& request, QString* error);

struct PasteRequest {
    QString thisWindow;
    LayoutFont defaultFont;
    QSize card; // editor pixels at the zoom
    int zoomPercent = 100;
    QString pictureFolder; // pasted pictures are stored here (made when missing)
};
struct PasteResult {
    QStringList lines; // the lines to create, in order; they are selected afterwards
    int pasteCount = 0; // the layout's own objects: the repeated-paste count applied
    QList<std::pair<QString, QByteArray>> pictures; // the pasted objects' pictures by `dat`
};
class PasteState;
// Paste: the layout's own objects (offset by 2 mm per repeated paste), or
// after the choice of formats a text, a metafile and a bitmap from other
// programs. Nothing for an empty clipboard or a cancelled choice.
PasteResult PasteFromClipboard(const QMimeData* data, const PasteRequest& request, PasteState* state, QString* error);

// "Kodning": the header's tracks edited with their placeholders; true on OK.
bool EditLayoutEncoding(LayoutHeader* header, const DataFieldList& fields, QWidget* parent = nullptr);
// "Ange som ledtext...": the text's `dbl` through the dialog; true when it changed.
bool EditTextAsLabel(LayoutLine* record, const DataFieldList& fields, QWidget* parent = nullptr);
// "Flytta...": the distance in editor pixels; nothing when cancelled.
std::optional<QPoint> AskMoveSelection(int zoomPercent, QWidget* parent = nullptr);

// The background picture of a name: stored in the layout's picture folder
// as "bgb_" + name, else the remembered file, else none.
QImage LoadBackgroundPicture(const QString& name, const QString& pictureFolder, const QString& rememberedPath);
// "E&xportera fast bild...": the fixed picture's stored copy, else its file, saved as target.
bool ExportFixedPicture(const QString& fln, const QString& pictureFolder, const QString& programFolder, const QString& target);
// "Exportera bakgrundsbild...": the background saved at JPEG quality 70.
bool ExportBackgroundPicture(const QImage& background, const QString& target, QString* error);
