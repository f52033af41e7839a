#include "desk/commandstates.h"

#include "desk/deskwindow.h"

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
    auto set
        = [&window](const char* name, bool on) { window.setCommandEnabled(QString::fromLatin1(name), on); };
    auto enabled = [&window](const char* name) { return window.commandEnabled(QString::fromLatin1(name)); };

    // 1. Check-in: a row never checked in, or checked out within its booked
    // period. An empty list has no row to check in, whatever its fields read.
    bool checkIn = in.open && !in.empty && !alla && !arkiv
        && (in.checkIn.isEmpty() || (!in.checkOut.isEmpty() && StillValid(in.validTo, in.nowText)));
    if (checkIn && in.areasInUse && in.areaId > 0 && in.areaApproveMotId.isEmpty() && in.areaHasResponsible)
        checkIn = false;
    set("spCheckIn", checkIn);
    set("spCheckUt", in.open && !alla && in.rowStatus == u"2" && hasStatus); // 2
    set("spNew", !arkiv && !alla); // 3
    set("spEdit", !arkiv && !in.empty && !alla); // 4
    set("spNewVisit", (arkiv || (in.rowStatus != u"0" && !alla)) && hasStatus); // 5
    set("Tabortpost1", !in.empty && !alla); // 6
    set("Tabortmarkerad1", !arkiv && !alla && in.rowStatus == u"1"); // 7
    set("Aktiverapost1", arkiv && !in.empty); // 8
    set("Arkiverapost1", !in.empty && !alla); // 9
    const bool print = !in.empty && !alla; // 10
    set("spPrint", print);
    window.syncPrinterButtons();
    set("btPreview", print);
    set("btAktuellt", true); // 11
    const bool signatures = in.signaturesCaptured && !alla; // 12
    set("Signatur1", signatures);
    set("Justerasignatur1", signatures);
    set("Sparasignatursom1", signatures);

    if (rightsMask) // 13
        rightsMask(window);

    const bool edit = enabled("spEdit");
    set("btImport", edit); // 14
    if (in.areasInUse) // 15
        set("btAreaApprove", edit && in.status == u"6" && in.canApproveVisits);
    set("btClear", in.filterHasText); // 16
    if (in.wifiVisible) // 17
        set("btWiFi", edit);

    if (alla || in.personBlocked) { // 18
        for (const char* name :
            { "spNewVisit", "btAreaApprove", "spCheckIn", "spCheckUt", "spPrint", "btEx", "btWiFi" })
            set(name, false);
        // The printer buttons print too: they follow "Skriv ut" here as well.
        window.syncPrinterButtons();
    }
}

void ApplyDatasetStateCommands(
    bool open, bool browsing, DeskWindow& window, const std::function<void(DeskWindow&)>& rightsMask)
{
    if (!open)
        return;
    window.setCommandEnabled(QStringLiteral("spNew"), browsing);
    window.setCommandEnabled(QStringLiteral("spCheckUt"), window.commandEnabled(QStringLiteral("spNew")));
    if (rightsMask)
        rightsMask(window);
}
