#pragma once
// What the access-control settings dialogs compute: the domain-access record
// from the service's domain list, the names shown for a visit category, and
// the category record a choice makes.
#include <QString>
#include <QStringList>

// Key "n:i" (domain line n, access right i, both 1-based) = "domain:right".
QString DomainAccessRecord(const QString& domainList);
// The access keys of a category ("," separated) as their right names joined by ";".
QString AccessNamesText(const QString& access, const QString& domainAccess);
// The entry at a 1-based position (1 when the value is no number); empty beyond the list.
QString ListEntryName(const QString& value, const QStringList& list);
// The position to select for a stored value: 0-based, 0 when beyond the list.
int ListSelection(const QString& value, const QStringList& list);
// The category after a choice: the checked keys joined by ",", and the
// department and group positions (0-based selections; the first entry
// removes the key).
QString ChosenCategory(const QString& category, const QStringList& checkedKeys, int departmentIndex, int groupIndex);
