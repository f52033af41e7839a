/*
 * Turns facts about the current visit row into enabled states of the window's commands.
 * ApplyCommandStates writes the row-dependent states, runs the caller's rights mask, then derives
 * further commands by reading back what the mask left, so its steps depend on their order.
 * ApplyDatasetStateCommands is a smaller pass for a change in the list's editing state. Both work
 * on the window passed in and keep nothing between calls.
 */
#include "desk/commandstates.h"

#include "desk/deskwindow.h"

// The comparison is of texts, so it follows time only when both share a layout with the largest
// unit first. With a valid-to of 2030-05-01, a now of 2030-05-01 14:30 is cut to ten characters,
// compares equal and holds.
bool StillValid(const QString& validTo, const QString& nowText)
{
    return !validTo.isEmpty() && validTo >= nowText.left(validTo.size());
}

void ApplyCommandStates(
    const CommandStateInputs& in, DeskWindow& window, const std::function<void(DeskWindow&)>& rightsMask)
{
    const bool alla = in.allTab;
    const bool arkiv = in.archiveTab;
    const bool hasStatus = !in.status.isEmpty();
    auto set = [&window](Command command, bool on) { window.setCommandEnabled(command, on); };
    auto enabled = [&window](Command command) { return window.commandEnabled(command); };

    // 1. Check-in: a row never checked in, or checked out within its booked
    // period. An empty list has no row to check in, whatever its fields read.
    bool checkIn = in.open && !in.empty && !alla && !arkiv
        && (in.checkIn.isEmpty() || (!in.checkOut.isEmpty() && StillValid(in.validTo, in.nowText)));
    // With an area on the row, no areaApproveMotId and areaHasResponsible true, check-in is
    // withdrawn again; an areaId of 0 skips the test.
    if (checkIn && in.areasInUse && in.areaId > 0 && in.areaApproveMotId.isEmpty() && in.areaHasResponsible)
        checkIn = false;
    set(Command::spCheckIn, checkIn);
    set(Command::spCheckUt, in.open && !alla && in.rowStatus == u"2" && hasStatus); // 2
    set(Command::spNew, !arkiv && !alla); // 3
    set(Command::spEdit, !arkiv && !in.empty && !alla); // 4
    set(Command::spNewVisit, (arkiv || (in.rowStatus != u"0" && !alla)) && hasStatus); // 5
    set(Command::Tabortpost1, !in.empty && !alla); // 6
    set(Command::Tabortmarkerad1, !arkiv && !alla && in.rowStatus == u"1"); // 7
    set(Command::Aktiverapost1, arkiv && !in.empty); // 8
    set(Command::Arkiverapost1, !in.empty && !alla); // 9
    const bool print = !in.empty && !alla; // 10
    set(Command::spPrint, print);
    window.syncPrinterButtons();
    set(Command::btPreview, print);
    set(Command::btAktuellt, true); // 11
    const bool signatures = in.signaturesCaptured && !alla; // 12
    set(Command::Signatur1, signatures);
    set(Command::Justerasignatur1, signatures);
    set(Command::Sparasignatursom1, signatures);

    if (rightsMask) // 13
        rightsMask(window);

    const bool edit = enabled(Command::spEdit);
    set(Command::btImport, edit); // 14
    // Without areas btAreaApprove keeps the state it had. With them this overwrites the mask's
    // result, which is why canApproveVisits is tested here as well.
    if (in.areasInUse) // 15
        set(Command::btAreaApprove, edit && in.status == u"6" && in.canApproveVisits);
    set(Command::btClear, in.filterHasText); // 16
    if (in.wifiVisible) // 17
        set(Command::btWiFi, edit);

    if (alla || in.personBlocked) { // 18
        for (Command command : { Command::spNewVisit, Command::btAreaApprove, Command::spCheckIn,
                 Command::spCheckUt, Command::spPrint, Command::btEx, Command::btWiFi })
            set(command, false);
        // The printer buttons print too: they follow "Skriv ut" here as well.
        window.syncPrinterButtons();
    }
}

void ApplyDatasetStateCommands(
    bool open, bool browsing, DeskWindow& window, const std::function<void(DeskWindow&)>& rightsMask)
{
    if (!open)
        return;
    window.setCommandEnabled(Command::spNew, browsing);
    // Must follow the line above, since it reads the state just written for spNew.
    window.setCommandEnabled(Command::spCheckUt, window.commandEnabled(Command::spNew));
    if (rightsMask)
        rightsMask(window);
}
