#include "deskservices.h"

namespace {

DeskServices neutralServices;
DeskServices* installed = nullptr;

} // namespace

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
