#pragma once
// The client of the visitor web service that stands in front of the access
// control system: one call routine and one operation per service method, and
// the process-wide state the link and the settings dialogs read (address,
// logged-in flag, last error, cached version).
//
// A reply is a failure when it starts with "Error: " (any case) - its text
// after that becomes the last error - and also when the request itself failed
// (no connection, time-out, TLS or HTTP error): then the last error is the
// transport's reason and no operation mistakes it for a login, a version or
// a count. A password is sent only when the service is reached over https.
#include <QDateTime>
#include <QString>

struct RcoM5TransportState {
    QString serviceAddress;
    bool initialised = false;
    bool usable = false;
    bool loggedIn = false;
    QString lastError;
    QString versionText;
    QDateTime versionTime;
};

RcoM5TransportState& RcoM5State();
void ResetRcoM5State();
// The program's clock (Clock::currentDateTime), which the version cache and
// the work queue read.
QDateTime RcoM5Now();

struct RcoM5Reply {
    bool delivered = false; // the service answered (HTTP 2xx)
    QString text;           // the body, or the transport's reason when not delivered
};

// POST of the parameter text when there is one, else GET, to address/api/method.
RcoM5Reply RcoM5Call(const QString& method, const QString& params);

bool RcoM5Init();
QString RcoM5Login(const QString& url, const QString& system, const QString& user, const QString& password);
bool RcoM5Logout();
QString RcoM5Version();
int RcoM5GetUserCount(const QString& query);
QString RcoM5GetUserData(int index);
int RcoM5SetUserData(int index, const QString& data);
int RcoM5RemoveUser(int index);
int RcoM5SetUserCardData(int index, const QString& data);
QString RcoM5GetDomains();

// "Error: " at the start, compared ignoring case.
bool IsErrorReply(const QString& reply);
