#pragma once
// The vocabulary of photo and signature capture that every caller shares:
// the capture method codes, the image kinds, the capture settings the main
// window keeps for both kinds, and the proportion text that says what shape
// or size a stored picture gets ("3:4", "30:40<TAB>300" for millimetres at a
// resolution, "600:150<TAB>px" for pixels).
//
// Reading a proportion gives the frame memory: the frame ratio of the kind
// and the size an accepted picture is reduced to. A proportion that cannot
// give a usable size or ratio (a pixel size that is not whole, a height of 0)
// is refused with a sentence and changes nothing but the target size, which
// every read clears.
//
// Headless; the dialogs are in imaging/ui.
#include <QRect>
#include <QString>

namespace CaptureMethod {
inline constexpr int Video = 1;        // live video of a video driver
inline constexpr int Scanner = 2;      // a scanner (SANE)
inline constexpr int File = 3;         // a picture file
inline constexpr int None = 4;         // no capture for this kind
inline constexpr int Canon = 41;       // camera plug-ins
inline constexpr int CanonPr = 42;
inline constexpr int CanonEos = 43;
inline constexpr int SignaturePad = 51;
inline constexpr int DirectShow = 61;  // a live camera device
} // namespace CaptureMethod

namespace ImageKind {
inline constexpr int Photo = 1;
inline constexpr int Signature = 2;
inline constexpr int Other = 3;  // a square frame
inline constexpr int None = -1;  // the frame keeps its size
} // namespace ImageKind

// How photos and signatures are acquired. The proportions hold the TAB form;
// the settings file stores the TAB as ";" (the desk's settings layer does that).
struct CaptureSettings {
    int photoMethod = CaptureMethod::File;
    int signatureMethod = CaptureMethod::None;
    QString photoVideoDriver, signatureVideoDriver;
    QString photoTwainDriver, signatureTwainDriver;  // scanner device; empty: the first one
    bool photoTwainUI = true, signatureTwainUI = true;
    QString photoDsSource, signatureDsSource;
    QString photoDsFormat, signatureDsFormat;
    QString photoProportion, signatureProportion;   // empty: "3:4" and "4:1"
    int photoAngle = 0, signatureAngle = 0;         // not stored
    bool photoFileNoPreview = false, signatureFileNoPreview = false;  // not stored
    bool split = true;
    bool splitVertical = false;
    int splitPos = 75;
    QString imageDir;
    bool showImageDirPage = false;
    bool lightPageBackgrounds = false;
    // Plug-ins found in the plug-in folder at start.
    bool canonPluginPresent = false, canonPrPluginPresent = false, canonEosPluginPresent = false;
    bool ePadPluginPresent = false;

    bool operator==(const CaptureSettings&) const = default;
};

// What one capture of one kind is given: the settings of that kind.
struct CaptureRequestArgs {
    int method = CaptureMethod::None;
    int kind = ImageKind::Photo;
    int keepMode = 0;           // 0 ordinary, 100 the rest of the kept picture, else the split percent
    QString caption;
    bool splitVertical = false;
    bool showUI = true;         // scanner: our option dialog before the scan
    QString sourceName;
    bool useOpenDialog = true;  // picture file: plain open dialog, else the folder browser
    QString proportion;
    int angle = 0;
    QString dsFormat;
    QString fileName;           // picture file: where the open dialogs start
};
// The arguments for one kind from the settings: kind 1 the photo, 2 the signature.
CaptureRequestArgs CaptureArgsOf(const CaptureSettings& settings, int kind, int keepMode, const QString& caption);

// The process-wide frame memory of capture: the frame ratios (width over
// height, 0 for none) and the size accepted pictures are reduced to.
struct FrameMemory {
    double photoRatio = 0;      // every kind but the signature
    double signatureRatio = 0;
    int targetWidth = 0;
    int targetHeight = 0;
};
FrameMemory& CaptureFrameMemory();

// The proportion read into the memory for a kind. The target size is cleared
// on every call; a non-empty text clears both ratios and sets its kind's.
// False, with the reason and the ratios left as they were, for a text whose
// pixel size is not whole or whose height is 0 or no number.
bool ReadProportion(const QString& proportion, int kind, FrameMemory* memory, QString* error);

// The size a proportion gives in pixels ("30:40;300" is 354 x 472): true
// with the size for a millimetre or pixel size, true without one for a bare
// proportion, false for an empty or unreadable text.
bool ParseProportionSize(const QString& proportion, int* width, int* height, bool* hasSize);
// The largest rectangle of the ratio rw:rh inside pw x ph (rw and rh become it).
void FitRatioInto(int* ratioWidth, int* ratioHeight, int pictureWidth, int pictureHeight);
// The crop rectangle cw x ch centred in pw x ph.
QRect CentredRect(int pictureWidth, int pictureHeight, int cropWidth, int cropHeight);

// A camera's reported angle turned into the rotation still to do against the
// configured angle: 0 - 90 gives 270, 300 - 0 gives -60.
int NormaliseCameraRotation(int cameraAngle, int configuredAngle);

// The kind's default proportion: "4:1" for kind 2 (and for the settings
// dialog's kind 1), "3:4" otherwise.
QString DefaultProportion(bool signature);
// The settings dialog's format box: "3:4", "600 x 150 px", "30 x 40 mm  300 dpi".
QString ProportionDisplayText(const QString& proportion, bool signature);

// The image size dialog's unit change: 0 proportion, 1 millimetres, 2 pixels.
// The two values are converted and rounded (halves to even). False with the
// reason when a value or the resolution cannot be read as the conversion
// needs them (the values then stay).
bool ConvertProportionValues(int fromUnit, int toUnit, int dpi, QString* width, QString* height, QString* error);

// The split label: "Dela (75/25)".
QString SplitLabelText(int position);
