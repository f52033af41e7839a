#include "deskservices.h"

#include "reports/eventexport.h"

namespace {

DeskServices neutralServices;
DeskServices* installed = nullptr;

} // namespace

bool DeskServices::LoadEventExportLayouts()
{
    return ::LoadEventExportLayouts();
}

bool DeskServices::EventExportHasButton()
{
    return ::EventExportHasButton();
}

QString NotInThisVersion(const QString& what)
{
    return what + QStringLiteral(" finns inte i denna version");
}

namespace DeskServiceHooks {

bool neutral()
{
    return installed == nullptr;
}

DeskServices& services()
{
    return installed ? *installed : neutralServices;
}

DeskServices* install(DeskServices* services)
{
    DeskServices* previous = installed;
    installed = services;
    return previous;
}

} // namespace DeskServiceHooks
