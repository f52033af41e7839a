#pragma once
// Looks one user up in the domain's directory by account name and returns
// chosen attributes as a TAB key=value record; also the vocabulary of
// directory attributes that the recipient import offers.
//
// The directory is reached over LDAP (OpenLDAP client). The server,
// the search base and the bind account come from the settings ([Katalog],
// see DirectorySettings); with no server set, the workstation's
// domain is asked as a host name, as a domain-joined machine finds its
// domain controllers. A bind password only ever travels over TLS (StartTLS
// or ldaps://) with the server's certificate checked, and it is never
// written to an error text or a log.
//
// The lookup never throws: every failure gives an empty record and an error
// text. Each call opens its own connection; with the settings installed by
// SetDirectorySettings it may run on any thread, while reading them from the
// ini file belongs to the user-interface thread.
#include <QList>
#include <QString>
#include <QStringList>

struct DirectorySettings {
    enum class Tls {
        StartTls, // ldap:// upgraded with StartTLS (the default)
        Off, // plain LDAP; refused whenever a password would be sent
    };

    // One or more ldap:// or ldaps:// addresses separated by blanks; empty:
    // "ldap://" and WorkstationDomain().
    QString server;
    // Where the search starts; empty: the directory's default naming context
    // from its root DSE (or its first naming context).
    QString baseDn;
    // Empty with an empty password binds anonymously.
    QString bindDn;
    QString bindPassword;
    Tls tls = Tls::StartTls;
    // The CA certificates (PEM) that vouch for the server; empty: the
    // system's trust store.
    QString caCertFile;
    int timeoutSeconds = 10;

    // From the ini file: [Katalog] Server, BaseDN, BindDN, BindPassword
    // (an encrypted setting), TLS ("StartTLS" or "Off"), CACertFile, Timeout.
    static DirectorySettings fromIni();
};

// The settings every lookup uses: those set here, else fromIni() read anew
// for each lookup; ResetDirectorySettings returns to the ini file.
void SetDirectorySettings(const DirectorySettings& settings);
void ResetDirectorySettings();
DirectorySettings CurrentDirectorySettings();

inline const QString kDefaultDirectoryAttributes
    = QStringLiteral("displayName;sn;givenName;mail;telephoneNumber;mobile;sAMAccountName");

// One value for an LDAP filter (RFC 4515): "*", "(", ")", "\" and NUL become
// a backslash and two lower-case hexadecimal digits, so the value is only
// ever compared, never read as filter syntax.
QString EscapeLdapFilterValue(const QString& value);

// The user whose sAMAccountName or userPrincipalName is the account. The
// attribute list is ";"-separated (empty: kDefaultDirectoryAttributes); each
// attribute that has a value gets an entry in the list's order, several
// values joined by the separator. A value holding TABs or line breaks is
// flattened (FlattenLines), so it cannot break the record. record is empty
// when nothing is found or anything fails; error (when given) then tells why.
void LookupDirectoryUser(const QString& account, const QString& attributeList, const QString& separator,
    QString& record, QString* error = nullptr);

// A directory search of the recipient import: every entry under one
// address that matches an LDAP filter, one row of texts per entry in the
// order of the attributes (several values joined by ";", time stamps as local
// "yyyy-mm-dd hh:nn:ss"). The address is the import's form:
// "LDAP://server[:port]/base DN", "LDAP://base DN" (the server of the
// settings, else the workstation's domain) or "LDAP://server"; port 636 or
// "LDAPS://" is LDAP over TLS. The entries are fetched in pages of 100 where
// the server pages. TLS, CA file and time-out come from the settings in use;
// the bind account is userName and password when a user is given, else the
// settings' account. Attribute names that are no valid attribute
// descriptions are asked for as nothing (their column stays empty).
struct DirectorySearch {
    QString address;
    QString filter = QStringLiteral("(objectClass=*)");
    QStringList attributes;
    QString userName;
    QString password;
};
bool SearchDirectoryEntries(const DirectorySearch& search, QList<QStringList>& rows, QString* error = nullptr);
// The LDAP URI and the base DN of an import address; false for an address
// that names no server and none can be found.
bool DirectoryAddressParts(const QString& address, QString& uri, QString& baseDn, QString* error = nullptr);

// The DNS domain of this workstation (the host's canonical name after its
// first dot); empty when it has none or it cannot be read.
QString WorkstationDomain();

// Options: FieldTypes "All", "Standard" or "Extended" (empty: "Standard"),
// asSqlFields "1": the names joined by ", " in reverse order instead of a
// TAB list.
QString DirectoryAttributeList(const QString& options);
// The standard names, as an SQL field list by default.
QString DirectoryAttributeNames(bool asSqlFields = true);
