/*
 * Holds the process-wide pointer to the installed equipment services and falls back on a built-in
 * neutral object, so services() has something to return before any install.
 */
#include "deskservices.h"

namespace {

DeskServices neutralServices;
DeskServices* installed = nullptr;

} // namespace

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
