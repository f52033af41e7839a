/*
 * Runs the photo and signature capture and its settings dialog over the desk's settings. Both
 * calls hand the desk values to the capture side, show a dialog and take the values back. The
 * handing over comes first because the dialogs work on what CaptureSettingsNow returns.
 */
#include "desk/ui/toolservices.h"

#include <QApplication>

#include "desk/desksettings.h"
#include "desk/ui/capturewiring.h"
#include "desk/ui/form1.h"
#include "imaging/ui/capturedialog.h"
#include "imaging/ui/capturesettingsdialog.h"
#include "reports/ui/reportdialogs.h"

ToolServices::ToolServices(TForm1* form)
    : form_(form)
{
}

ToolServices::~ToolServices() = default;

bool ToolServices::CaptureImage(const CaptureRequest& request, QImage* target, QString* error)
{
    Q_UNUSED(error) // the capture dialog says itself what went wrong
    CaptureWiring::handSettings(DeskSettings());
    QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    const bool accepted
        = CaptureWithSettings(parent, CaptureSettingsNow(), request.kind, request.splitPosition, request.caption, target);
    // Taken back after a cancel too, unlike in EditImageSettings.
    CaptureWiring::takeSettings(DeskSettings());
    return accepted;
}

bool ToolServices::EditImageSettings(DeskSettingsValues& settings, QString* error)
{
    Q_UNUSED(error)
    CaptureWiring::handSettings(settings);
    CaptureSettings& s = CaptureSettingsNow();
    s.showImageDirPage = true;
    s.imageDir = settings.imageFolder;
    // A cancel returns before anything is copied back to the caller's settings.
    if (!::EditImageSettings(&s, QApplication::activeWindow()))
        return false;
    CaptureWiring::takeSettings(settings);
    if (!s.imageDir.isEmpty()) // an emptied box keeps the folder the photos are in
        settings.imageFolder = s.imageDir;
    return true;
}
