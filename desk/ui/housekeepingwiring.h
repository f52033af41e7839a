#pragma once
// The desk's side of the housekeeping lists and dialogs of the reports and
// notifications rooms: the desk the visit lists are handed (the check-out of
// a listed visit runs the road's own check-out), the connection-lost dialogs
// behind the data layer, and the menu commands that open the visit lists,
// register cleaning, the log viewers, the automatic-job settings and the
// alarm list with its tool-bar button "Larmlista". The main window holds one.
#include <memory>

class HousekeepingDesk;
class QAction;
class TForm1;

class HousekeepingWiring {
public:
    explicit HousekeepingWiring(TForm1* form);
    ~HousekeepingWiring();

    // What the visit lists call back: the road's check-out, the list refresh,
    // the remembered list choices and the status pictures.
    HousekeepingDesk& desk() const { return *desk_; }

    // "Logg..." and "Arbetslogg..." of "Systemunderhåll", each shown while
    // its table exists.
    void showLogItems(bool log, bool workLog);

    // The alarm list, as its command runs it (also for an I/O unit's alarm input).
    static void runAlarmList();

    // The tool button's and menu items' actions; tests reach them through this accessor.
    struct Testing;

private:
    std::unique_ptr<HousekeepingDesk> desk_;
    QAction* btAlarm = nullptr; // "Larmlista", on the main tool bar
    QAction* miLog = nullptr; // "Logg..." and "Arbetslogg..." in "Systemunderhåll"
    QAction* miWorkLog = nullptr;
};
