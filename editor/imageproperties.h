#pragma once
// The image page and the image dialogs of the designer without their
// widgets: what the page shows for a fixed picture or a photo, what each of
// its controls writes into the picture's record (the transparency keys
// `trp`, `tpf`, `tpt`, the effect key written "ImFx=" before its value,
// placement, proportions and data), the advanced transparency record `tpx`,
// the location of a data picture split into folder, name and extension, and
// the line effect's settings.
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

#include "layout/layoutline.h"

// --- the image page ------------------------------------------------------------

// The effect button's pictures.
inline constexpr int kEffectNone = 45, kEffectGray = 38, kEffectLines = 46;
// The placement button's pictures: UpperLeft 24 .. LowerRight 28.
int PlacementPicture(const QString& pos);
QString PlacementOfPicture(int picture);
QStringList PlacementNames(); // UpperLeft, UpperRight, Center, LowerLeft, LowerRight

// The transparency box: "(Ingen)", four keypad positions, sixteen colours, "Välj...".
QStringList TransparencyItems();
inline constexpr int kTransparencyFirstColour = 5;
inline constexpr int kTransparencyChoose = 21;

struct ImagePageState {
    bool photo = false; // the "Photo" page, else "Logo"
    int kindIcon = 0; // 0 photo, 1 signature, 2 data picture
    QString data; // a data picture's `dat` as the designer shows it
    bool dataEnabled = false;
    int placement = 24;
    QString file; // `fln` of a fixed picture (the file box's hint)
    bool fileEnabled = false;
    bool ratioEnabled = false;
    bool keepRatio = true;
    bool effectsEnabled = false; // the transparency box and the effect button
    // Transparency, tolerance and effect (filled from the current object).
    int transparencyItem = 0;
    QString customColour = QStringLiteral("000000"); // the "Välj..." item's colour
    bool magicEnabled = false, magicDown = false;
    int feather = 0;
    bool toleranceEnabled = false;
    int tolerance = 0;
    int effect = kEffectNone;
};
// selection: the selected pictures' records, the current object first.
ImagePageState ImagePageStateOf(const QList<LayoutLine>& selection, const QString& shownData);
// The transparency part alone, from the current object.
void FillTransparency(const LayoutLine& record, ImagePageState* state);
// Fixed pictures take effects only from ".bmp" and ".jpg" files.
bool FixedPictureTakesEffects(const QString& file);

// The transparency box's changes on a copy of the record; true when it differs.
bool SetTransparencyItem(LayoutLine* record, int item, const QString& chosenHex = QString());
bool SetMagicEdge(LayoutLine* record, bool down, int feather);
bool SetTolerance(LayoutLine* record, int tolerance);
// kEffectNone removes ImFx, kEffectGray writes "Grayscale"; the lines come from the dialog.
bool SetEffect(LayoutLine* record, int effect);
void SetPlacement(LayoutLine* record, const QString& pos);
void SetKeepRatio(LayoutLine* record, bool keep);

// --- advanced transparency ----------------------------------------------------

struct AdvancedTransparency {
    int method = 0; // 0 automatic, 1 fixed colour, 2 relative position
    QString fixedColour = QStringLiteral("FFFFFF");
    QString position; // UL UC UR ML MR LL LC LR, empty when no button is down
    std::optional<int> feather; // "Hitta kant" with its growth
    int tolerance = 0;
    bool operator==(const AdvancedTransparency&) const = default;
};
QStringList RelativePositions();
AdvancedTransparency AdvancedTransparencyOf(const LayoutLine& record);
// The `tpx` value ("Method=2;RelativePosition=UL;...;"); empty for method 0.
QString AdvancedTransparencyValue(const AdvancedTransparency& settings);
void SetAdvancedTransparency(LayoutLine* record, const AdvancedTransparency& settings);
// The seed pixel of a position on a picture of the size; (0, 0) for none.
QPoint RelativeSeed(const QString& position, QSize size);
// The preview: the picture unchanged for method 0, else a copy with the
// colour made transparent (shown on the background colour).
QImage AdvancedTransparencyPreview(const QImage& picture, const AdvancedTransparency& settings, QRgb background);

// --- data picture location ------------------------------------------------------

QStringList DataPictureExtensions(); // "(Automatisk)", ".bmp", ".jpg", ".jpeg", ".emf", ".wmf"
struct DataPictureLocation {
    QString folder; // with its final separator; empty for the automatic folder
    QString file; // the file-name expression with its {field} placeholders
    int extension = 0; // into DataPictureExtensions()
    bool operator==(const DataPictureLocation&) const = default;
};
DataPictureLocation SplitDataPictureLocation(const QString& location);
QString JoinDataPictureLocation(const DataPictureLocation& location);

// --- line effect ------------------------------------------------------------

struct LineEffectSettings {
    QString spacing = QStringLiteral("1,00");
    int threshold = 127;
    QString colour = QStringLiteral("000000");
};
LineEffectSettings LineEffectOf(const LayoutLine& record);
// The arrows of the distance box: +-0.25 with two decimals, not below 0.
QString StepLineSpacing(const QString& box, bool up);
// Writes the effect; a spacing that is no number of at least one pixel's
// worth (above 0) is refused with a message and the record stays.
bool SetLineEffect(LayoutLine* record, const LineEffectSettings& settings, QString* error);
