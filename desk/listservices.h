#pragma once
// What the visit list area calls of the rooms that are built beside the desk:
// the floating recipient picker and the recipient register of the records
// subsystem, its visible-data-fields dialog, and the area test of the access
// control. Until a room installs its implementation the neutral defaults
// answer as an installation without it would: no picker, nothing chosen,
// nothing changed, no area with a responsible recipient.
//
// User-interface thread only.
#include <QString>

#include <functional>

class QLineEdit;
class QWidget;

class ListAreaServices {
public:
    virtual ~ListAreaServices() = default;

    // --- the floating recipient picker ---------------------------------------
    // Shows the picker under the box with the recipients matching its text (an
    // empty text closes it); a pick answers with the recipient id.
    virtual void SearchRecipients(QLineEdit* box, const std::function<void(const QString& id)>& answer)
    {
        Q_UNUSED(box)
        Q_UNUSED(answer)
    }
    // Answers the highlighted recipient, or "-1" when the picker is not shown.
    virtual void ConfirmRecipientPick(const std::function<void(const QString& id)>& answer)
    {
        answer(QStringLiteral("-1"));
    }
    virtual void CloseRecipientPicker() { }
    virtual bool RecipientPickerShown() { return false; }
    // Whether the picker's list is open with rows, and moving its current row.
    virtual bool RecipientPickerListOpen() { return false; }
    virtual void MoveRecipientPickerRow(int delta) { Q_UNUSED(delta) }
    // Whether the widget belongs to the picker (focus moves into it).
    virtual bool IsRecipientPickerWidget(const QWidget* widget)
    {
        Q_UNUSED(widget)
        return false;
    }

    // --- the recipient register -------------------------------------------
    // The register in selection mode; the chosen id or empty.
    virtual QString SelectRecipient(const QString& preselectedId)
    {
        Q_UNUSED(preselectedId)
        return QString();
    }

    // --- visible data fields ---------------------------------------------------
    // Empty when cancelled; else the flags (one character per person field,
    // "0" hidden), optionally followed by U+00FF and the six recipient captions
    // (TAB list: Enamn, Fnamn, ComDep, Telefon, Extra, Extra2).
    virtual QString EditVisibleDataFields(const QString& technicalFields, const QString& personCaptions,
        const QString& recipientCaptions, const QString& flags)
    {
        Q_UNUSED(technicalFields)
        Q_UNUSED(personCaptions)
        Q_UNUSED(recipientCaptions)
        Q_UNUSED(flags)
        return QString();
    }

    // --- areas -------------------------------------------------------------------
    virtual bool AreaHasResponsible(int areaId)
    {
        Q_UNUSED(areaId)
        return false;
    }

    // --- the main window's other panels ------------------------------------------
    // The info panel and the group button follow the current row.
    virtual void UpdateInfoPanel() { }
    virtual void UpdateGroupButton() { }
    // The info panel's labels and the window's captions after the field captions changed.
    virtual void ApplyFieldCaptions() { }
};

namespace ListAreaHooks {
ListAreaServices& services();
// Not owned; nullptr restores the neutral default. Returns the previous one.
ListAreaServices* install(ListAreaServices* services);
} // namespace ListAreaHooks
