#pragma once
// Guest users on an Identity Services Engine through its REST guest-user
// interface: XML bodies over HTTPS (certificate checked; "CAFile" of the
// settings names a CA for a controller with a certificate of its own) with a
// Basic login. Every request has a connect and a read limit.
//
// The settings are the Wi-Fi settings record (Host, Port, UserID, Password,
// Lifetime, Params, CAFile). The trace goes to the opt-in "wifilog.txt" with
// every password as asterisks.
#include "access/wifi.h"
#include "foundation/datetimevalue.h"

#include <QString>
#include <QStringList>

QString IseBaseUrl(const QString& settings);
QString IseHttpOptions(const QString& settings, bool keepPlugin);

// "mm/dd/yyyy hh:mm" and back; 0 / empty for a text that is no such date.
QString IseDateText(TDateTime value);
TDateTime ParseIseDate(const QString& text);
QString IseDateToText(const QString& text);
QString IseDateTimeText(const QString& text);

// The account completed with fromdate, todate, days, location, portalId and
// guestType, for the clock's now.
QString IseAccountForCreate(const QString& account, const QString& settings);
// The XML body of a new guest user (values escaped by the XML writer).
QString IseGuestUserBody(const QString& account);
QString IseGuestRecord(const QString& reply);
// CR LF separated records of username, id and href.
QString ParseIseUserList(const QString& reply);
// The href of the list's next page; empty on the last.
QString IseNextPage(const QString& reply);

bool CiscoSetUserISE(const QString& settings, QString& account, bool quiet, QString* error);
bool CiscoGetUserISE(const QString& settings, const QString& name, const QString& id, QString* record, QString* error);
bool CiscoDeleteUserISE(const QString& settings, const QString& name, const QString& id, QString* error);
// Every user of every page, each read in full: records joined by CR LF.
bool ListCiscoUsersISE(const QString& settings, QStringList* records, QString* error);

// The Cisco controller: ISE when Protocol is "https", otherwise the
// wireless LAN controller's command line over SSH (access/wifisshwlc.h).
// showUsers opens the list dialog the desk installs.
using IseUserListDialogFn = std::function<void(const QString& settings, const QStringList& records)>;
class CiscoIseController : public WifiController {
public:
    explicit CiscoIseController(IseUserListDialogFn listDialog = {}) : listDialog_(std::move(listDialog)) { }
    bool createUser(const QString& settings, QString& account, bool quiet, QString* error) override;
    bool showUsers(const QString& settings, QString* error) override;
    bool getUser(const QString& settings, const QString& userName, QString* record, QString* error) override;

private:
    IseUserListDialogFn listDialog_;
};
