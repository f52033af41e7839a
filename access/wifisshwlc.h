#pragma once
// Guest ("netuser") accounts on a wireless LAN controller through its command
// line over SSH: the login at the CLI's own "User:" and "Password:" prompts,
// the add, delete, summary and detail commands with the controller's paging,
// and the parsing of their output. The Cisco controller of the Wi-Fi module
// comes here when its Protocol is not "https".
//
// The settings are the Wi-Fi settings record (Host, Port, UserID, Password,
// Lifetime, Wlan, LogoutTime). A list keeps its session open for a minute, a
// create for LogoutTime minutes when that is set; a kept session is used again
// without a new login. The CLI password is sent only at the login's
// "Password:" prompt right after the user name; a later "Password:" prompt
// fails the login or the command.
#include <QString>

// The class of a reply by its trimmed end (ignoring case).
enum WlcPrompt {
    WlcUserPrompt = 1,
    WlcPasswordPrompt = 2,
    WlcCommandPrompt = 3,
    WlcMorePrompt = 4,
    WlcDeleteUsage = 21,
    WlcNextEntries = 41,
    WlcNoPrompt = 255,
};
int GetShhConMode(const QString& data);

// The accounts of one summary page added to the account list record (name =
// WLanID, UserType, Lifetime, LifetimeConv, Description with ";" for TAB).
QString ParseNetuserSummary(const QString& page, const QString& accounts);
// "1 days 2 hrs 3 mins 4 secs" as "1 02:03:04"; empty without " mins ".
QString NetuserLifetimeConv(const QString& lifetime);
// The "Start Time" of a detail output as "yyyy-mm-dd hh:nn:ss"; empty without one.
QString ParseNetuserStartTime(const QString& output);
// Created plus a LifetimeConv, "yyyy-mm-dd hh:nn:ss"; empty when either is unreadable.
QString NetuserValidTo(const QString& created, const QString& lifetimeConv);
// "Jan" to "Dec" as "01" to "12"; anything else "01".
QString MonthNumber(const QString& month);
// The description as the add command carries it: blanks as "_", Swedish and
// accented letters plain, anything else that may not stand in a command as
// "_", at most 32 characters; "vmVisitor" when empty.
QString WlcDescription(const QString& description);

// The account made on the controller; ValidTo written into it.
bool CiscoWlcSetUser(const QString& settings, QString& account, bool quiet, QString* error);
// The account list record, with the details (Created, ValidTo) when asked.
bool CiscoWlcGetUsers(const QString& settings, bool details, QString* accounts, QString* error);
bool CiscoWlcDeleteUser(const QString& settings, const QString& name, QString* error);
// The list dialog of the user interface over the controller's accounts;
// deletes there go through the same session. Only on the user-interface thread.
bool ShowCiscoWlcUsers(const QString& settings, QString* error);
// Closes the kept session (the program's end).
void FreeCiscoSession();
