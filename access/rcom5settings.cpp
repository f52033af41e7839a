/*
 * Pure conversions between stored setting records and what a dialog shows or selects, with 1-based
 * positions in storage and 0-based ones in the lists.
 */
#include "access/rcom5settings.h"

#include "foundation/records.h"

QString DomainAccessRecord(const QString& domainList)
{
    // Blank lines are dropped before numbering. If the second remaining line has domain A and
    // rights r;s, the entries are 2:1=A:r and 2:2=A:s.
    QString record;
    const QStringList lines = domainList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (int n = 0; n < lines.size(); ++n) {
        const QString domain = GetRecordValue(QStringLiteral("1"), lines[n]);
        const QStringList rights = GetRecordValue(QStringLiteral("Access"), lines[n]).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int i = 0; i < rights.size(); ++i)
            record = SetRecordEntry(QStringLiteral("%1:%2=").arg(n + 1).arg(i + 1), QStringLiteral("%1:%2").arg(domain, rights[i]), record);
    }
    return record;
}

QString AccessNamesText(const QString& access, const QString& domainAccess)
{
    QStringList names;
    for (const QString& key : access.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only the first colon splits, so a right may contain colons itself. Without a colon
        // indexOf gives -1 and the whole value is kept.
        const QString value = GetRecordValueRaw(key.trimmed() + QLatin1Char('='), domainAccess);
        names << value.mid(value.indexOf(QLatin1Char(':')) + 1);
    }
    return names.join(QLatin1Char(';'));
}

QString ListEntryName(const QString& value, const QStringList& list)
{
    bool ok = false;
    int position = value.toInt(&ok);
    if (!ok)
        position = 1;
    return list.value(position - 1);
}

int ListSelection(const QString& value, const QStringList& list)
{
    bool ok = false;
    int position = value.toInt(&ok);
    if (!ok)
        position = 1;
    // With three entries, "3" selects index 2, while "0" and "4" fall back to index 0.
    return position >= 1 && position <= list.size() ? position - 1 : 0;
}

QString ChosenCategory(const QString& category, const QStringList& checkedKeys, int departmentIndex, int groupIndex)
{
    QString out = SetRecordValue(QStringLiteral("Access"), checkedKeys.join(QLatin1Char(',')), category);
    // Index 2 is stored as "3", which ListSelection turns back into 2.
    out = SetRecordValue(QStringLiteral("UserGroup"), groupIndex >= 1 ? QString::number(groupIndex + 1) : QString(), out);
    return SetRecordValue(QStringLiteral("Department"), departmentIndex >= 1 ? QString::number(departmentIndex + 1) : QString(), out);
}
