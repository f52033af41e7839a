#pragma once
// The desk's side of the housekeeping lists and dialogs of the reports and
// notifications rooms: their hooks (the check-out of a listed visit runs the
// road's own check-out), the connection-lost dialogs behind the data layer,
// and the menu commands that open the visit lists, register cleaning, the
// log viewers, the automatic-job settings and the alarm list.
class TForm1;

namespace HousekeepingWiring {
void install(TForm1* form);
// The alarm list, as its command runs it (also for an I/O unit's alarm input).
void runAlarmList();
} // namespace HousekeepingWiring
