#pragma once
// What the visit dialog asks of rooms built beside or above it: areas and
// the access-control card (access control), the visitor alert fields
// (notifications), photo capture (imaging), and the recipient register and
// type-ahead picker (recipients). The live card preview is the print
// engine's, a room below the dialog; the hooks make one for each dialog.
//
// The desk installs an implementation that forwards to those rooms. Until a
// room is there, the neutral default answers as an installation without it:
// no areas, no card, no alert fields; capture and the recipient register say
// that they are not in this version.
#include "printing/ui/cardpreview.h"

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

    // --- recipients -----------------------------------------------------------------
    // The recipient register for choosing; true with the chosen id.
    virtual bool selectRecipient(QWidget* parent, QString& recipientId);
    // Type-ahead: shows the picker under the edit; picked gets the chosen
    // id, or "-1" when the picker closed.
    virtual void searchRecipients(QLineEdit* edit, const QString& text, std::function<void(const QString&)> picked)
    {
        Q_UNUSED(edit)
        Q_UNUSED(text)
        Q_UNUSED(picked)
    }
    virtual bool recipientPickerShown() { return false; }
    virtual bool recipientPickerHasFocus() { return false; }
    virtual void confirmRecipientPick() { }
    virtual void closeRecipientPicker() { }
    virtual void moveRecipientPick(int delta) { Q_UNUSED(delta) }

    // --- files ----------------------------------------------------------------------
    // A file to attach; empty when cancelled.
    virtual QString chooseAttachment(QWidget* parent);
    virtual bool openFile(const QString& path);
    // Where to export a picture; empty when cancelled.
    virtual QString chooseExportFile(QWidget* parent, const QString& proposedName);

    // --- the card preview ------------------------------------------------------------
    // A preview for one dialog: the print engine's panel preview; nullptr
    // leaves the panel empty with a notice.
    virtual std::unique_ptr<CardPreview> newCardPreview();
};

namespace VisitDialogHooksScope {
VisitDialogHooks& hooks();
// Not owned; nullptr restores the neutral default. Returns the previous one.
VisitDialogHooks* install(VisitDialogHooks* hooks);
} // namespace VisitDialogHooksScope

inline const QString kNotInThisVersion = QStringLiteral("finns inte i denna version");
