#pragma once
// What the housekeeping lists need of the desk, which stands above them: the
// check-out of one visit exactly as the desk's "&Ut" does it (the row, log
// event 22, the export entry, the alerts, the I/O output and the access
// control), the refresh of the main list afterwards, the remembered list
// choices and the list's status pictures. The desk hands its own to each
// list it opens; a list opened without one has no check-out.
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
    virtual bool checkOutVisit(const QString& visitKey, const QString& time, QString* error) = 0;
    virtual void refreshVisitList() = 0;
    virtual VisitListChoices listChoices() = 0;
    virtual void setListChoices(const VisitListChoices& choices) = 0;
    // The visit list's status picture of that index (0-6); null for none.
    virtual QPixmap statusIcon(int index) = 0;
};
