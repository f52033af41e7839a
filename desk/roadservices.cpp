#include "roadservices.h"

#include "desk/deskservices.h"
#include "reports/eventexport.h"
#include "desk/deskfollowups.h"
#include "data/followups.h"
#include "foundation/records.h"

namespace {

RoadServices neutralRoad;
RoadServices* installedRoad = nullptr;

// Returns false every time, so that a method can set its message and fail in one statement. A null
// error pointer is allowed.
bool missing(QString* error, const QString& what)
{
    if (error)
        *error = NotInThisVersion(what);
    return false;
}

} // namespace

bool PrinterEntryIsPrinter(const QString& printer)
{
    // "HTTP@" is tested as a prefix, the names below as whole texts: "pdf" is no printer, but "PDF
    // Office" is one.
    if (printer.isEmpty() || printer.startsWith(QLatin1String("HTTP@"), Qt::CaseInsensitive))
        return false;
    for (const char* special : { "(Granska)", "(Preview)", "PrintFile", "PDF" }) {
        if (printer.compare(QLatin1String(special), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool RoadServices::EditVisit(int, const QString&, const QString&, VisitDialogRun* run, QString* error)
{
    // Resets the result, so that a caller does not read the outcome of an earlier run.
    if (run)
        *run = VisitDialogRun();
    return missing(error, QStringLiteral("Besöksdialogen"));
}

bool RoadServices::SendAlert(int, const QString&, QString* result)
{
    return missing(result, QStringLiteral("Avisering"));
}

bool RoadServices::NotifyVisitEvent(int, const QString&, QString* error)
{
    return missing(error, QStringLiteral("Begäran om godkännande"));
}

bool RoadServices::PrinterInstalled(const QString&)
{
    return false;
}

bool RoadServices::PrintCard(const CardJob&, QString* error)
{
    return missing(error, QStringLiteral("Utskrift av besökskort"));
}

bool RoadServices::PrintVisitList(QString* error)
{
    return missing(error, QStringLiteral("Utskrift av listan"));
}

bool RoadServices::SetIoEvent(const QString&, QString* error)
{
    return missing(error, QStringLiteral("Styrning av I/O-enheter"));
}

bool RoadServices::AccessControlEvent(int, const QString&, QString* error)
{
    return missing(error, QStringLiteral("Passagesystemet"));
}

bool RoadServices::EditGroup(int, qint64, bool* newGroup, QString* error)
{
    if (newGroup)
        *newGroup = false;
    return missing(error, QStringLiteral("Gruppredigeringen"));
}

bool RoadServices::ShowGroupVisits(const QString&, const QString&, QString* error)
{
    return missing(error, QStringLiteral("Gruppvisningen"));
}

bool RoadServices::SelectGroupVisits(
    const QString&, const QString&, int, const QString&, bool, QString* ids, QString*, QString* error)
{
    // Cleared so that a failed selection leaves no ids from before.
    if (ids)
        ids->clear();
    return missing(error, QStringLiteral("Gruppdialogen"));
}

bool RoadServices::EditPrinterButtons(PrinterButtonLists*, const QString&, QString* error)
{
    return missing(error, QStringLiteral("Skrivarknappar"));
}

int RoadServices::EditPrinterButton(int, PrinterButtonLists*, const QString&, QString* error)
{
    missing(error, QStringLiteral("Ändra skrivarknapp"));
    // The result is a number here, so failure is -1 rather than the false from missing().
    return -1;
}

bool RoadServices::EditReaderSettings(const QString&, bool, QString*, QString* error)
{
    return missing(error, QStringLiteral("Inställningar för läsare"));
}

// The event export has its room: every layout runs for the event; a failing
// one is reported (and already logged) while the others still write. With
// the follow-ups' table the lines are written there, in the event's
// transaction, and into their files afterwards.
bool RoadServices::ExportVisitEvent(int kind, const QString& visitRecord, const QString& userName, QString* error)
{
    if (!DeskFollowUps::Durable()) {
        // The leading "::" picks the free function; without it the name would find this method.
        const EventExportResult result = ::ExportVisitEvent(kind, visitRecord, userName);
        if (!result.ok() && error)
            *error = result.errorText();
        return result.ok();
    }
    EventExportResult result;
    // A missing or non-numeric ID_Visit gives 0, and the lines are still added.
    const qint64 idVisit = GetRecordValue(QStringLiteral("ID_Visit"), visitRecord).toLongLong();
    for (const QString& payload : PlanVisitEventExport(kind, visitRecord, userName, &result)) {
        QString why;
        // A line that cannot be added is noted, and the loop goes on with the rest.
        if (!DeskFollowUps::Add(FollowUpKind::ExportLine, idVisit, payload, true, &why))
            result.errors << why;
    }
    // On success the caller's error text is left untouched.
    if (!result.ok() && error)
        *error = result.errorText();
    return result.ok();
}

RoadServices& RoadHooks::services()
{
    return installedRoad ? *installedRoad : neutralRoad;
}

// Takes no ownership: the object must live as long as it is installed. The return value lets a
// caller put the previous one back, and null restores the neutral services.
RoadServices* RoadHooks::install(RoadServices* services)
{
    RoadServices* previous = installedRoad;
    installedRoad = services;
    return previous;
}
