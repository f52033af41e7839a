/*
 * Carries capture settings between the desk's stored values and the object the capture room reads,
 * and passes plug-in start and stop on to the capture devices. handSettings and takeSettings
 * mirror each other field by field, so a setting added to one of them must be added to the other.
 * The preview frame and the adjust style travel under a changed flag of their own.
 */
#include "desk/ui/capturewiring.h"

#include "desk/desksettings.h"
#include "imaging/ui/capturedevices.h"
#include "imaging/ui/capturedialog.h"
#include "imaging/ui/capturesettingsdialog.h"

#include <QApplication>

namespace CaptureWiring {

void install()
{
    // One source already set, live or plug-in, is enough to keep both as they are.
    if (!CaptureSources().live && !CaptureSources().plugin)
        CaptureDevices::install();
}

bool startPlugin(int method)
{
    // The plug-ins are marked anew before the question below, so the answer does not rest on an
    // earlier look.
    CaptureDevices::markPresentPlugins();
    return CaptureDevices::pluginPresent(method);
}

void stopPlugin(int method)
{
    CaptureDevices::freePlugin(method);
}

void handSettings(const DeskSettingsValues& d)
{
    CaptureSettings& c = CaptureSettingsNow();
    c.photoMethod = d.photoMethod;
    c.signatureMethod = d.signatureMethod;
    c.photoVideoDriver = d.photoVideoDriver;
    c.signatureVideoDriver = d.signVideoDriver;
    c.photoTwainDriver = d.photoTwainDriver;
    c.signatureTwainDriver = d.signTwainDriver;
    c.photoTwainUI = d.scannerUI;
    c.signatureTwainUI = d.scannerUISign;
    c.photoDsSource = d.photoDsSource;
    c.photoDsFormat = d.photoDsFormat;
    c.signatureDsSource = d.signatureDsSource;
    c.signatureDsFormat = d.signatureDsFormat;
    c.photoProportion = d.proportionPhoto;
    c.signatureProportion = d.proportionSignature;
    c.split = d.split;
    c.splitVertical = d.splitVertical;
    c.splitPos = d.splitPos;
    c.imageDir = d.imageFolder;
    CaptureDisplaySettings& display = CaptureDisplay();
    // A frame or style changed in the capture room and not yet taken back wins over the stored
    // one.
    if (!display.changed) {
        display.previewFrame = d.capturePreview;
        display.adjustStyle = d.captureAdjust;
    }
}

void takeSettings(DeskSettingsValues& d)
{
    const CaptureSettings& c = CaptureSettingsNow();
    d.photoMethod = c.photoMethod;
    d.signatureMethod = c.signatureMethod;
    d.photoVideoDriver = c.photoVideoDriver;
    d.signVideoDriver = c.signatureVideoDriver;
    d.photoTwainDriver = c.photoTwainDriver;
    d.signTwainDriver = c.signatureTwainDriver;
    d.scannerUI = c.photoTwainUI;
    d.scannerUISign = c.signatureTwainUI;
    d.photoDsSource = c.photoDsSource;
    d.photoDsFormat = c.photoDsFormat;
    d.signatureDsSource = c.signatureDsSource;
    d.signatureDsFormat = c.signatureDsFormat;
    d.proportionPhoto = c.photoProportion;
    d.proportionSignature = c.signatureProportion;
    d.split = c.split;
    d.splitVertical = c.splitVertical;
    d.splitPos = c.splitPos;
    CaptureDisplaySettings& display = CaptureDisplay();
    if (display.changed) {
        d.capturePreview = display.previewFrame;
        d.captureAdjust = display.adjustStyle;
        d.capturePreviewChanged = true;
        // Cleared once the two values are copied; left set, it would make every later handSettings
        // skip them.
        display.changed = false;
    }
}

} // namespace CaptureWiring
