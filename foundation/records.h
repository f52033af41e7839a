#pragma once
// Key=value records, TAB lists, pipe records and flattened texts.
//
// A record is a text of entries "key=value", each followed by a TAB; readers
// also take a record without the final TAB and with or without a leading TAB.
// Keys match under the Swedish folding (A-Z and Å Ä Ö) for reading, testing,
// writing and removing; the first entry of a key wins and writers touch only
// that one. Named-key routines add the "=" a key lacks, so "Nam" never matches
// "Name="; the raw routines match the key text as given at the start of an
// entry (layout lines with three-letter keys and no "=").
//
// Records are never parsed into a map: every routine scans the text and every
// writer returns a new text. Pure functions, safe on any thread.
#include <QString>
#include <QStringList>

// Reading records
QString GetRecordValueRaw(const QString& keyText, const QString& record);
QString GetRecordValue(const QString& key, const QString& record);
QString GetRecordValueExact(const QString& keyText, const QString& record);
QString GetDelimitedValueRaw(const QString& keyText, const QString& record, const QString& separator);
QString GetDelimitedValue(const QString& key, const QString& record, const QString& separator);
QString GetRecordValueDef(const QString& key, const QString& record, const QString& defaultValue);
QString GetRecordValueOrKey(const QString& key, const QString& record);
int GetRecordInt(const QString& key, const QString& record, int defaultValue);
qint64 GetRecordInt64(const QString& key, const QString& record, qint64 defaultValue);
bool GetRecordBool(const QString& key, const QString& record);
double GetRecordFloat(const QString& key, const QString& record, double defaultValue);
bool RecordHasKey(const QString& key, const QString& record);
bool DelimitedRecordHasKey(const QString& key, const QString& record, const QString& separator);
bool HasDelimitedKey(const QString& key, const QString& record, const QString& separator);
bool RecordValueEquals(const QString& key, const QString& value, const QString& record);
// For a list of "name=value" lines.
QString GetListValueDef(const QString& name, const QStringList& stringList, const QString& defaultValue);

// Entries by position and by value. A field's key is its text before the
// first "=", its value the text after it; a field without "=" (plain field)
// has the empty key and the empty value, except for KeyOfEntry/RecordKeyAt
// and RecordKeys, which take a plain field whole.
QString RecordKeys(const QString& record);
QString KeyOfEntry(const QString& entry);
QString RecordKeyAt(int index, const QString& record);
QString RecordValueAt(int index, const QString& record);
QString FieldValueAt(int index, const QString& record);
QString RecordDisplayAt(int index, const QString& record);
int IndexOfKey(const QString& key, const QString& record);
int IndexOfValue(const QString& value, const QString& record);
bool RecordHasValue(const QString& value, const QString& record);
QString KeyOfValue(const QString& value, const QString& record);
QString KeyOfValueOrSelf(const QString& value, const QString& record);

// Writing records
QString SetRecordEntry(const QString& keyText, const QString& value, const QString& record);
QString SetRecordValue(const QString& key, const QString& value, const QString& record);
QString SetRecordEntryKeepEmpty(const QString& keyText, const QString& value, const QString& record);
QString SetRecordValueKeepEmpty(const QString& key, const QString& value, const QString& record);
QString SetRecordValueDef(
    const QString& key, const QString& value, const QString& record, const QString& defaultValue);
QString SetRecordBoolDef(const QString& key, bool value, const QString& record, bool defaultValue);
QString SetRecordIntDef(const QString& key, const QString& record, qint64 value, qint64 defaultValue);
QString SetRecordInt(const QString& key, const QString& record, qint64 value);
QString SetDelimitedValue(
    const QString& keyText, const QString& value, const QString& record, const QString& separator);
QString SetDelimitedRecordValue(
    const QString& key, const QString& value, const QString& record, const QString& separator);
QString SetDelimitedInt(
    const QString& keyText, const QString& record, const QString& separator, qint64 value);
QString RenameRecordKey(const QString& oldKey, const QString& newKey, const QString& record);
QString SetRecordKeyAt(int index, const QString& newKey, const QString& record);

// Pipe records: "key=value|key=value", the plug-in command and reply text.
QString GetPipeValue(const QString& key, const QString& record);
QString SetPipeValue(const QString& key, const QString& value, const QString& record);

// TAB lists: fields each followed by a TAB, 0-based; a missing final TAB is accepted.
int TabFieldCount(const QString& list);
QString TabField(int index, const QString& list);
int TabFieldInt(int index, const QString& list, int defaultValue);
QString SetTabField(int index, const QString& list, const QString& value);
QString InsertTabField(int index, const QString& list, const QString& value);
QString DeleteTabField(int index, const QString& list);
int IndexOfTabItem(const QString& item, const QString& list);
QString AddTrailingTab(const QString& text);
QString RemoveTrailingTab(const QString& text);
QString StringsToTabList(const QStringList& lines);
QString TabsToSemicolons(const QString& text);
QString SemicolonsToTabs(const QString& text);
QString TabsToPipes(const QString& text);
QString PipesToTabs(const QString& text);

// Flattened texts: a multi-line text inside one record value, TAB as ";" and
// each line break as U+00FF. Unflattening gives CR LF and turns every ";"
// into TAB, so a ";" of the original text comes back as a TAB.
QString FlattenLines(const QString& text);
QString UnflattenLines(const QString& text);
