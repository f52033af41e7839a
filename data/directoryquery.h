#pragma once
// The selections the recipient import writes for the directory, in the SQL
// form directory providers take:
//   select sn, givenName from 'LDAP://server/dc=x,dc=y'
//     where objectClass='user' and userPrincipalName > '_' order by sn
// turned into an LDAP search. The where clause may use and, or, not,
// parentheses, = <> != >= <= > <, like (with % and _ as * ), is [not] null;
// in "=" a "*" is the directory's wildcard, every other special character of
// a filter value is escaped, so a value only ever compares. Attribute names
// are words of letters, digits and hyphens. Result columns come in reverse
// order of the select list, as the directory provider delivers them.
#include <QString>
#include <QStringList>

struct DirectoryQuery {
    QStringList attributes; // as listed in the select
    QString address;        // the from clause, unquoted
    QString filter;         // LDAP filter; "(objectClass=*)" without a where
    QString orderBy;        // a column, optionally followed by " DESC"
};

bool ParseDirectoryQuery(const QString& sql, DirectoryQuery& query, QString* error = nullptr);
