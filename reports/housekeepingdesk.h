#pragma once
// What the housekeeping lists need of the desk, which stands above them: the
// check-out of one visit exactly as the desk's "&Ut" does it (the row, log
// event 22, the export entry, the alerts, the I/O output and the access
// control), and the refresh of the main list afterwards. The desk installs
// the real ones at start-up; until then a check-out fails saying so, never
// a quiet update of the row.
#include <QPixmap>
#include <QString>

// The desk's remembered choices of the visit lists (section "Utskrift").
struct VisitListChoices {
    QString layoutFolder;
    QString printer;
    QString currentLayout = QStringLiteral("Lista aktuella.vml");
    QString periodLayout = QStringLiteral("Lista period.vml");
};

class HousekeepingDesk {
public:
    virtual ~HousekeepingDesk() = default;
    // Checks out the visit (its ID_Visit, or its visitor number when the
    // table has no ID_Visit) at the time text; false with the reason.
    virtual bool checkOutVisit(const QString& visitKey, const QString& time, QString* error);
    virtual void refreshVisitList() { }
    virtual VisitListChoices listChoices() { return VisitListChoices(); }
    virtual void setListChoices(const VisitListChoices& choices) { Q_UNUSED(choices) }
    // The visit list's status picture of that index (0-6); null for none.
    virtual QPixmap statusIcon(int index)
    {
        Q_UNUSED(index)
        return QPixmap();
    }
};

namespace HousekeepingHooks {
HousekeepingDesk& desk();
// Not owned; nullptr restores the neutral default. Returns the previous one.
HousekeepingDesk* install(HousekeepingDesk* desk);
} // namespace HousekeepingHooks
