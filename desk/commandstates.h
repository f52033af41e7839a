#pragma once
// The enabled state of the visit commands for the current row of the list,
// worked out in one place from facts gathered once (UpdateCommandStates).
//
// The rule of each command is applied in a fixed order, with the rights mask
// of the logged-in user between the row rules and the commands that follow
// the masked edit command; a blocked person and the "Alla" tab switch the
// acting commands off last. The states are written to a DeskWindow, so the
// rules run alike on the main window and on a recording window in tests.
#include <QString>

#include <functional>

class DeskWindow;

struct CommandStateInputs {
    bool open = false; // the visit list is open
    bool empty = true; // it has no row
    QString rowStatus; // the computed status of the current row ("0" for an empty list)
    QString status; // the current row's Status field
    bool allTab = false; // the active tab is "Alla"
    bool archiveTab = false; // the active tab is "Arkiv"
    QString checkIn; // the current row's CheckIn, CheckUt and Gilttom
    QString checkOut;
    QString validTo;
    QString nowText; // now as a visit time text
    bool areasInUse = false;
    int areaId = 0; // the current row's AreaID
    QString areaApproveMotId; // its AreaApproveMotID
    bool areaHasResponsible = false;
    bool canApproveVisits = false; // the right "Godkänna besök"
    bool signaturesCaptured = true; // the signature method is not 4
    bool personBlocked = false; // the person-status mark is shown
    bool filterHasText = false; // a filter box, edID or edAdvMot holds text
    bool wifiVisible = false; // the Wi-Fi button is shown
};

// Whether a checked-out row can be checked in again: its valid-to text is not
// less than now cut to the valid-to's length (a date-only valid-to lasts the day).
bool StillValid(const QString& validTo, const QString& nowText);

// Sets every visit command's state on the window. rightsMask is run where the
// rights apply (the main window passes ApplyRightsToCommands).
void ApplyCommandStates(
    const CommandStateInputs& in, DeskWindow& window, const std::function<void(DeskWindow&)>& rightsMask);

// The dataset state handler's rule: with the list open, "&Ny" only while the
// list is browsed (not edited or inserted), "&Ut" following it; then the mask.
void ApplyDatasetStateCommands(
    bool open, bool browsing, DeskWindow& window, const std::function<void(DeskWindow&)>& rightsMask);
