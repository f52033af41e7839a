#pragma once
// Visitors who arrive together share a group number (ID_Group). The rules
// the group dialogs apply to the rows of a group: the list icon, which rows
// an action may touch, the choices of the last group action, and taking a
// visit out of its group (its visit stays as it is).
//
// User-interface thread only; the data module's connection.
#include <QString>
#include <QStringList>

namespace GroupAction {
inline constexpr int Print = 0;
inline constexpr int CheckIn = 1;
inline constexpr int CheckOut = 2;
inline constexpr int ReturnVisit = 3;
} // namespace GroupAction

struct GroupRow {
    QString id; // the visit id; "-1" when the row is not eligible
    QString status;
    QString enamn;
    QString fnamn;
    QString foretag;
    QString giltFrom;
    QString giltTom;
    QString checkIn;
    QString checkUt;
};

// The CR LF lines of TAB fields id, status, enamn, fnamn, foretag, giltfrom,
// gilttom, checkin, checkut (further fields ignored).
QList<GroupRow> ParseGroupRows(const QString& rows);
// now: the present date and time as "yyyy-mm-dd" and the short time.
int GroupVisitIcon(const GroupRow& row, const QString& now);
bool GroupRowEligible(int action, const GroupRow& row, const QString& now);
// "yyyy-mm-dd" and the locale's short time of the clock.
QString GroupNowText();

// The choices of the last group action dialog that ended with OK.
struct GroupChoices {
    QString recipientId;
    QString recipientText;
    QString errand;
    QString areaId; // empty for "(Ingenting)"
    QString giltFrom;
    QString giltTom;
    bool noPrint = false;
};
QString GroupActionChangesRecord(const GroupChoices& choices);
QString& GroupActionChanges();

// Sets ID_Group of the visit (ID_Visit) to 0; the visit is not withdrawn.
bool RemoveFromGroup(qint64 visitId, QString* error);
