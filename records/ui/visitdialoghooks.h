#pragma once
// What the visit dialog asks of rooms built beside or above it: areas and
// the access-control card (access control), the visitor alert fields
// (notifications) and photo capture (imaging). The live card preview (the
// print engine's, a room below the dialog), the recipient register and its
// type-ahead picker are called directly.
//
// The desk installs an implementation that forwards to those rooms. Until a
// room is there, the neutral default answers as an installation without it:
// no areas, no card, no alert fields.
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QWidget;

class VisitDialogHooks {
public:
    virtual ~VisitDialogHooks() = default;

    // --- areas and the access-control card --------------------------------------
    virtual bool areasInUse() { return false; }
    // AreaName=AreaID for every area, in name order.
    virtual QString areaList() { return QString(); }
    virtual bool areaHasResponsible(int areaId)
    {
        Q_UNUSED(areaId)
        return false;
    }
    virtual QString areaName(int areaId)
    {
        Q_UNUSED(areaId)
        return QString();
    }
    virtual bool accessControlActive() { return false; }
    virtual QString readCardRecord(int visitId)
    {
        Q_UNUSED(visitId)
        return QString();
    }
    // The guest Wi-Fi settings record (SSID, SSIDPassword).
    virtual QString guestWifiRecord() { return QString(); }

    // --- alerts ---------------------------------------------------------------------
    virtual QString alertVisitorEmailField() { return QString(); }
    virtual QString alertVisitorSmsNumberField() { return QString(); }

    // --- capture ------------------------------------------------------------------
    // kind 1 photo, 2 signature; true with the picture taken.
    virtual bool captureImage(QWidget* parent, int kind, QImage& image);

    // --- files ----------------------------------------------------------------------
    // A file to attach; empty when cancelled.
    virtual QString chooseAttachment(QWidget* parent);
    virtual bool openFile(const QString& path);
    // Where to export a picture; empty when cancelled.
    virtual QString chooseExportFile(QWidget* parent, const QString& proposedName);
};

namespace VisitDialogHooksScope {
VisitDialogHooks& hooks();
// Not owned; nullptr restores the neutral default. Returns the previous one.
VisitDialogHooks* install(VisitDialogHooks* hooks);
} // namespace VisitDialogHooksScope

