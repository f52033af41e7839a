#pragma once
// Small lists kept as texts with a separator of one or more characters (";",
// ",", TAB, "|"): reading, counting, appending, membership, removal, sorting.
// Membership is on whole fields: "12" is not a member of "112;312".
// Pure functions except where a list is passed by reference.
#include <QString>
#include <QStringList>
#include <QVariant>

QString DelimitedField(int index, const QString& text, const QString& separator);
int DelimitedFieldCount(const QString& text, const QString& separator);
QString AppendWithSeparator(const QString& item, const QString& list, const QString& separator);
QString AppendIntWithSeparator(const QString& list, const QString& separator, qint64 value);
void AppendVariantToList(const QVariant& item, QString& list, const QString& separator);
QString AppendTerminated(const QString& item, const QString& list, const QString& separator);
bool ListContains(const QString& item, const QString& list, const QString& separator);
bool ListContainsInt(const QString& list, const QString& separator, qint64 value);
QString SetListMember(const QString& item, const QString& list, const QString& separator, bool include);
QString SetTabListMember(const QString& item, const QString& list, bool include);
QString RemoveFromList(const QString& item, const QString& list);
QString RemoveIntFromList(const QString& list, qint64 value);
void RemoveVariantFromList(const QVariant& item, QString& list);
// Case-insensitive, in the collation of the default QLocale.
QString SortTabList(const QString& list, bool descending);
void SortLinesByTabField(int fieldIndex, QStringList& lines);
