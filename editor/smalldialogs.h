#pragma once
// The answers of the designer's small dialogs without their widgets: the
// move distance, the choice of clipboard formats to paste and the question
// for a missing logo.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// --- moving by a distance ---------------------------------------------------

// "X TAB Y TAB" and "1" when a copy is to be moved; empty when cancelled.
QString MoveDistanceAnswer(const QString& x, const QString& y, bool copy);
// The distance in editor pixels (mm x 4 x zoom, rounded); a field that is no
// number gives the message to show and no move.
std::optional<QPoint> MoveDistancePixels(const QString& answer, int zoomPercent, QString* error);

// --- paste formats ------------------------------------------------------------

struct PasteFormats {
    bool text = false, metafile = false, bitmap = false;
    bool operator==(const PasteFormats&) const = default;
};
// "1"/"0" flags each followed by a TAB for text, metafile and bitmap.
QString PasteFormatsAnswer(const PasteFormats& formats);
PasteFormats PasteFormatsOfAnswer(const QString& answer);
// Without a dialog: none available gives an empty answer, exactly one its flags.
std::optional<QString> PasteAnswerWithoutDialog(const PasteFormats& available);
// The dialog's answer: available and checked.
QString PasteDialogAnswer(const PasteFormats& available, const PasteFormats& checked);
// A preview box fitted to a picture's proportions inside its panel.
QRect PastePreviewRect(QSize picture, QSize box, QSize panel);

// --- missing logo -------------------------------------------------------------

QString MissingLogoMessage(const QString& missingPath);
QString LogoPictureFilter();
