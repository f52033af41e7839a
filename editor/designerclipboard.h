#pragma once
// The designer's copy and paste through the system clipboard. Objects
// travel as the layout's own clipboard text (layout/layoutclipboard.h) with
// their pictures; the pictures of copied picture objects also go along as
// pictures for other programs. Plain text and pictures from other programs
// arrive as new text and picture lines that the designer then creates:
// text lines centred as a block, a picture halved until it fits the card.
//
// Everything here works on QMimeData, so the same routines serve the system
// clipboard and the tests.
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "editor/smalldialogs.h"
#include "layout/layoutobjects.h"

// The MIME types taken as a metafile picture.
QStringList MetafileMimeTypes();

// What the clipboard offers.
struct ClipboardOffer {
    bool layoutObjects = false; // the layout's own text with its marker
    PasteFormats formats; // the foreign formats
};
ClipboardOffer ClipboardOfferOf(const QMimeData* data);
// The paste command is enabled while the clipboard holds anything it takes.
bool PasteEnabled(const ClipboardOffer& offer);

// The clipboard of a copy: the layout text of the lines (pictures from
// findPicture by `dat`) and, as a picture, that of the last picture object
// among them. Null with the reason when the pictures do not fit the text.
std::unique_ptr<QMimeData> CopyMimeData(const QString& source, const QStringList& lines,
    const std::function<QByteArray(const QString& dat)>& findPicture, QString* error);

// A text from another program as text lines in the default font, centred on
// the card as a block (editor pixels at the zoom).
using LineMeasure = std::function<QSize(const QString& line)>;
QStringList PastedTextLines(const QString& text, const LayoutFont& font, QSize card, int zoomPercent,
    const LineMeasure& measure = {});
// The size a pasted picture is shown at: halved (rounded) while it is wider
// or higher than the card.
QSize FitPastedPicture(QSize picture, QSize card);
// The picture line of a pasted picture centred on the card, moved by
// `shift` pixels right and down (8 for a bitmap after a metafile).
QString PastedPictureLine(const QString& storedName, QSize picture, QSize card, int zoomPercent, int shift = 0);
// "ClipImage_" + the smallest n from 1 whose file is not in the folder + ext.
QString NextClipImageName(const QString& folder, const QString& extension);
