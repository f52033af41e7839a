/*
 * Supplies the default capture, file-picking and file-opening answers through the capture dialog
 * and Qt's own services, and holds the pointer that decides which hook object callers get. The
 * pointer is read on each hooks() call, so an install counts from the next call, while a reference
 * fetched earlier still names the old object.
 */
#include "records/ui/visitdialoghooks.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>

#include <utility>

#include "foundation/prompt.h"
#include "imaging/ui/capturedialog.h"

bool VisitDialogHooks::captureImage(QWidget* parent, int kind, QImage& image)
{
    // The dialog takes the photo and then the signature: one scan may serve both.
    const CaptureSettings& s = CaptureSettingsNow();
    const bool both = s.photoMethod != CaptureMethod::None && s.signatureMethod != CaptureMethod::None;
    return CaptureWithSettings(parent, s, kind, CaptureKeepModeOf(s, kind, both),
        kind == ImageKind::Signature ? QStringLiteral("Importera Signatur") : QStringLiteral("Importera Foto"), &image);
}

QString VisitDialogHooks::chooseAttachment(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QStringLiteral("Alla filer (*)"));
}

bool VisitDialogHooks::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString VisitDialogHooks::chooseExportFile(QWidget* parent, const QString& proposedName)
{
    return QFileDialog::getSaveFileName(parent, QString(), proposedName, QStringLiteral("JPEG (*.jpg)"));
}

namespace VisitDialogHooksScope {

namespace {
VisitDialogHooks neutral;
VisitDialogHooks* current = nullptr;
} // namespace

VisitDialogHooks& hooks()
{
    return current ? *current : neutral;
}

VisitDialogHooks* install(VisitDialogHooks* hooks)
{
    // Read before it is overwritten, so a caller can pass the result back to install() to undo its
    // own change; null means the neutral default was in use.
    VisitDialogHooks* previous = current;
    current = hooks;
    return previous;
}

} // namespace VisitDialogHooksScope
