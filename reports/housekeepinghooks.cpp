/*
 * Keeps one shared pointer to the installed desk; desk() falls back to a neutral one that refuses
 * check-out, so callers need no null test. install() returns the previous pointer, so it can be
 * put back.
 */
#include "reports/housekeepinghooks.h"

bool HousekeepingDesk::checkOutVisit(const QString& visitKey, const QString& time, QString* error)
{
    Q_UNUSED(visitKey)
    Q_UNUSED(time)
    if (error)
        *error = QStringLiteral("Utcheckning från listan finns inte i denna version");
    return false;
}

namespace {
HousekeepingDesk neutralDesk;
HousekeepingDesk* installedDesk = nullptr;
} // namespace

namespace HousekeepingHooks {

HousekeepingDesk& desk() { return installedDesk ? *installedDesk : neutralDesk; }

HousekeepingDesk* install(HousekeepingDesk* desk)
{
    HousekeepingDesk* previous = installedDesk;
    installedDesk = desk;
    return previous;
}

} // namespace HousekeepingHooks
