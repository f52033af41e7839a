#pragma once
// The link between visits and the access-control system: start-up and
// login, the readiness gate of every action, a visit row as a user record
// and a card record, the check-in and check-out event, and the table RcoM5
// that keeps each visit's card data.
//
// With the table Work present an event becomes a work item and a notice to
// the service (workqueue.h); without it the service is called at once. Every
// routine reports through its result and the link error, never by throwing:
// the check-in and check-out paths go on whatever happens here.
//
// What the desk calls (check-in, check-out, the approval test):
//   StartRcoM5Link at start-up, StopRcoM5Link at shutdown,
//   RcoM5VisitEvent(kRcoM5CheckIn or kRcoM5CheckOut, visit record, showError)
//   after the visit row is written; AreaApprovalBlocksCheckIn (areaapproval.h)
//   before a check-in.
#include <QSqlDatabase>
#include <QString>

class Dataset;

inline constexpr int kRcoM5CheckIn = 1;
inline constexpr int kRcoM5CheckOut = 2;

struct RcoM5LinkState {
    QString settings;          // "RcoM5.Settings", TAB form
    bool active = false;
    bool initAttempted = false;
    bool queueAsWork = false;
    bool loggedIn = false;
    QString loginResult;
    QString error;
    QSqlDatabase connection;
};

RcoM5LinkState& RcoM5Link();
void ResetRcoM5Link();

// The start-up order: settings and service address from the stored system
// values, the service's init, the table check (asking to create a missing
// table), the work queue. True when the link runs (the menu entry shows).
bool StartRcoM5Link(const QSqlDatabase& connection, const QString& userName);
void StopRcoM5Link();

bool InitVisitorRcoM5();
bool VisitorRcoM5Login();
bool VisitorRcoM5Logout();
bool VisitorRcoM5Ready();

int RcoM5IdFieldIndex();
int RcoM5CategoryOfField(int field);

// The user (searched by its id field) written, then its card when there is
// one; true only when both were written.
bool RcoM5SetUserAndCard(const QString& search, const QString& user, const QString& card);
bool RcoM5DeleteUser(const QString& search);

// The records a visit row (TAB key=value) makes.
QString RcoM5UserRecordOfVisit(const QString& visitRow);
QString RcoM5CardRecordOfVisit(const QString& visitRow, const QString& linkRow);

bool VisitorRcoM5_VisitorSet(const QString& visitRow);
bool VisitorRcoM5_VisitorDelete(const QString& visitRow);
// kind 1 check-in, 2 check-out; the row as a TAB record or as the desk's
// current dataset row.
bool RcoM5VisitEvent(int kind, const QString& visitRow, bool showError);
bool RcoM5VisitEvent(int kind, const Dataset& visitRow, bool showError);

QString ReadRcoM5Record(int idVisit);
bool WriteRcoM5Record(int idVisit, const QString& record, const QString& user);
QString RcoM5FieldDefinitions();
bool CreateRcoM5Table(const QSqlDatabase& connection);
bool UpgradeRcoM5Table();
bool CheckRcoM5Table(QString& report);
bool CheckRcoM5Tables();

// The settings record with its password left out, for log lines.
QString RcoM5SettingsForLog(const QString& settings);
