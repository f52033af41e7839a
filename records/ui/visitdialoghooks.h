#pragma once
// What the visit dialog asks of rooms built beside or above it: areas and
// the access-control card (access control), the visitor alert fields
// (notifications), photo capture (imaging), the recipient register and
// type-ahead picker (recipients), and the live card preview (printing).
//
// The desk installs an implementation that forwards to those rooms. Until a
// room is there, the neutral default answers as an installation without it:
// no areas, no card, no alert fields; capture, the recipient register and
// the preview say that they are not in this version.
#include <QImage>
#include <QSize>
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

// The card preview: the print engine draws the errand's layout onto the two
// panels and shows the values it is given.
class CardPreview {
public:
    virtual ~CardPreview() = default;
    // False when the layout cannot be shown; back is shown only for layouts
    // with a back side.
    virtual bool build(const QString& layoutFile, QWidget* front, QWidget* back) = 0;
    virtual void clearValues() = 0;
    virtual void setField(const QString& cardFieldName, const QString& value) = 0;
    // kind "34" photo, "41" signature.
    virtual void setImage(const QString& kind, const QImage& image) = 0;
    // 0 fits the card into its box.
    virtual void zoom(int percent) = 0;
    // The card's size in pixels on a panel at the current zoom; empty when
    // the panel shows no card.
    virtual QSize cardSize(const QWidget* panel) const = 0;
};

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
    // The installed one (VisitCardPreviewScope); nullptr: the panel stays empty.
    virtual CardPreview* cardPreview();
};

// The card preview is drawn by a higher room, which installs it at start-up.
namespace VisitCardPreviewScope {
CardPreview* installed();
// Not owned; nullptr removes it. Returns the previous one.
CardPreview* install(CardPreview* preview);
} // namespace VisitCardPreviewScope

namespace VisitDialogHooksScope {
VisitDialogHooks& hooks();
// Not owned; nullptr restores the neutral default. Returns the previous one.
VisitDialogHooks* install(VisitDialogHooks* hooks);
} // namespace VisitDialogHooksScope

inline const QString kNotInThisVersion = QStringLiteral("finns inte i denna version");
