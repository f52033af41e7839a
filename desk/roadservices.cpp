#include "roadservices.h"

#include "desk/deskservices.h"

namespace {

RoadServices neutralRoad;
RoadServices* installedRoad = nullptr;

bool missing(QString* error, const QString& what)
{
    if (error)
        *error = NotInThisVersion(what);
    return false;
}

} // namespace

bool RoadServices::EditVisit(int, const QString&, VisitDialogRun* run, QString* error)
{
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

bool RoadServices::ExportVisitEvent(int, const QString&, const QString&, QString* error)
{
    return missing(error, QStringLiteral("Händelseexporten"));
}

RoadServices& RoadHooks::services()
{
    return installedRoad ? *installedRoad : neutralRoad;
}

RoadServices* RoadHooks::install(RoadServices* services)
{
    RoadServices* previous = installedRoad;
    installedRoad = services;
    return previous;
}
