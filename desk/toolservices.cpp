/*
 * Forwards calls for reports and statistics to an installed ReportTools object, and answers with
 * an error text when there is none. Image capture and image settings have no such object to
 * forward to here and give that answer each time. ToolHooks holds two independent pointers: one
 * swaps the whole ToolServices object that services() hands out, the other supplies just the
 * report side.
 */
#include "desk/toolservices.h"

#include "desk/deskservices.h"

namespace {

ToolServices neutralTools;
ToolServices* installedTools = nullptr;
ReportTools* installedReports = nullptr;

// Fills the text only when the caller gave a place for it, and returns false so that a bool method
// can return the call itself.
bool notBuilt(const char16_t* what, QString* error)
{
    if (error)
        *error = NotInThisVersion(QString::fromUtf16(what));
    return false;
}

} // namespace

void ToolServices::InitReports(const ReportSetup& setup)
{
    if (installedReports)
        installedReports->InitReports(setup);
}

bool ToolServices::ShowReports(QString* error)
{
    if (installedReports)
        return installedReports->ShowReports(error);
    return notBuilt(u"Rapportlistan", error);
}

bool ToolServices::RunReport(const QString& name, int mode, QString* error)
{
    if (installedReports)
        return installedReports->RunReport(name, mode, error);
    return notBuilt(u"Rapporter", error);
}

int ToolServices::EditReport(const QString& name, QString* error)
{
    if (installedReports)
        return installedReports->EditReport(name, error);
    // The bool is dropped because failure is -1 in this method.
    notBuilt(u"Rapportredigering", error);
    return -1;
}

int ToolServices::ReportOutputIcon(const QString& name)
{
    return installedReports ? installedReports->ReportOutputIcon(name) : -1;
}

bool ToolServices::ShowStatistics(QString* error)
{
    if (installedReports)
        return installedReports->ShowStatistics(error);
    return notBuilt(u"Statistik", error);
}

bool ToolServices::CaptureImage(const CaptureRequest& request, QImage* target, QString* error)
{
    Q_UNUSED(request)
    Q_UNUSED(target)
    return notBuilt(u"Bildinhämtning", error);
}

bool ToolServices::EditImageSettings(DeskSettingsValues& settings, QString* error)
{
    Q_UNUSED(settings)
    return notBuilt(u"Inställningar för bildimport", error);
}

namespace ToolHooks {

ToolServices& services()
{
    return installedTools ? *installedTools : neutralTools;
}

// Hands back the previous pointer so that a caller can restore it; nullptr uninstalls. Nothing is
// deleted here, so the object must outlive its installation.
ReportTools* installReports(ReportTools* reports)
{
    ReportTools* previous = installedReports;
    installedReports = reports;
    return previous;
}

ReportTools* reports() { return installedReports; }

ToolServices* install(ToolServices* services)
{
    ToolServices* previous = installedTools;
    installedTools = services;
    return previous;
}

} // namespace ToolHooks
