/*
 * Reads and rewrites text records, "key=value" entries parted by TABs, bars or a separator of the
 * caller's choice, as well as plain TAB lists. Nothing is changed in place: a writer returns the
 * new text and the caller has to store it. The lookups through TextFold search for separator + key
 * text with a separator put in front of the record, so the first entry is found like the others
 * and a key cannot match the tail of a longer one. Positional routines work on the fields between
 * TABs and share one count, so an index from IndexOfKey fits TabField and SetTabField. The TAB
 * writers differ in whether a final TAB is kept, added or dropped.
 */
#include "foundation/records.h"

#include "foundation/text.h"
#include "foundation/textfold.h"

using TextFold::Joined;
using TextFold::Kind;

namespace {

constexpr QChar kTab = u'\t';
constexpr QChar kPipe = u'|';
constexpr QChar kEquals = u'=';
// Stands for a line break in flattened text. UnflattenLines turns each one into a break, so the
// text itself must not contain this character.
constexpr QChar kLineMark = QChar(0xFF);
const QStringView kTabView = u"\t";
const QStringView kPipeView = u"|";

// Lets callers pass a key with or without its "=". An empty key becomes a bare "=", which is why
// most callers turn empty keys away first.
QString withEquals(const QString& key)
{
    return key.endsWith(kEquals) ? key : key + kEquals;
}

QString withoutEquals(const QString& key)
{
    return key.endsWith(kEquals) ? key.chopped(1) : key;
}

// The characters [from, to) of a joined text.
QString slice(const Joined& text, qsizetype from, qsizetype to)
{
    QString out;
    if (to <= from)
        return out;
    out.reserve(to - from);
    // Offsets count through lead, body and tail as if they were one string; each part adds its
    // overlap with [from, to). With lead TAB and body "A=1", the range [1, 3) takes nothing from
    // the lead and "A=" from the body.
    auto take = [&](QStringView part, qsizetype offset) {
        const qsizetype a = qMax(from, offset);
        const qsizetype b = qMin(to, offset + part.size());
        if (a < b)
            out.append(part.mid(a - offset, b - a));
    };
    take(text.lead, 0);
    take(text.body, text.lead.size());
    take(text.tail, text.lead.size() + text.body.size());
    return out;
}

// Finds separator + keyText in the joined text and returns what follows it up
// to the next separator.
QString valueAfterKey(const Joined& text, QStringView separator, const QString& keyText)
{
    const QString needle = separator.toString() + keyText;
    const qsizetype at = TextFold::indexOf(text, needle, Kind::Swedish);
    if (at < 0)
        return QString();
    // Adding the needle's length relies on a match being as long as the needle. In TAB "A=1" TAB
    // "B=2" TAB the needle for "B=" is found at 4, so the value starts at 7 and ends before the
    // TAB at 8.
    const qsizetype start = at + needle.size();
    // Only the key is matched with the Swedish folding; the separator has to match exactly.
    qsizetype end = TextFold::indexOf(text, separator, Kind::Exact, start);
    if (end < 0)
        end = text.size();
    return slice(text, start, end);
}

bool occursAfterSeparator(const QString& key, const QString& record, QStringView separator)
{
    // No separator is needed at the end, since the needle stops at the key text. An entry with an
    // empty value therefore counts as present.
    const QString needle = separator.toString() + key;
    return TextFold::indexOf(Joined { separator, record, {} }, needle, Kind::Swedish) >= 0;
}

// The removal that the named writers use: the entry of key (with "=") goes
// together with its terminating separator, and a non-empty part in front of
// it always keeps a separator behind it.
QString removeEntry(const QString& key, const QString& record, QStringView separator)
{
    const Joined text { separator, record, {} };
    const QString needle = separator.toString() + key;
    const qsizetype at = TextFold::indexOf(text, needle, Kind::Swedish);
    if (at < 0)
        return record;
    // Starts after the added separator so that it does not end up in the result; for a first
    // entry, at is 0 and the range is empty.
    QString before = slice(text, qMin(at, separator.size()), at);
    if (!before.isEmpty())
        before += separator;
    const qsizetype terminator = TextFold::indexOf(text, separator, Kind::Exact, at + needle.size());
    if (terminator < 0)
        return before;
    // Removing "B=" from "A=1" TAB "B=2" TAB "C=3" finds it at 4 and its terminator at 8, which
    // gives "A=1" TAB + "C=3". Without a terminator the entry was the last one, and only the front
    // part with its separator remains.
    return before + slice(text, terminator + separator.size(), text.size());
}

// Replace in place, append when absent, remove (or, with keepEmpty, store
// the bare key) when value is empty. A replaced or removed entry leaves the
// record in its own form: with or without its leading and final TAB.
QString writeEntry(const QString& keyText, const QString& value, const QString& record, bool keepEmpty)
{
    if (keyText.isEmpty())
        return record;
    // With an empty value and no keepEmpty the same steps run, but nothing is put in the entry's
    // place.
    const bool write = !value.isEmpty() || keepEmpty;
    if (record.isEmpty())
        return write ? keyText + value + kTab : QString();

    // A TAB is added only where the record lacks one, and the flag remembers it so that it can be
    // taken off again below.
    const bool leadAdded = !record.startsWith(kTab);
    const QStringView lead = leadAdded ? kTabView : QStringView();
    const QString needle = kTab + keyText;
    const qsizetype at = TextFold::indexOf(Joined { lead, record, {} }, needle, Kind::Swedish);
    // An appended entry always ends with a TAB, even if the record had no final one; only
    // replacing and removing keep the record's form.
    if (at < 0)
        return write ? AddTrailingTab(record) + keyText + value + kTab : record;

    const bool tailAdded = !record.endsWith(kTab);
    const Joined text { lead, record, tailAdded ? kTabView : QStringView() };
    const qsizetype terminator = TextFold::indexOf(text, kTabView, Kind::Exact, at + needle.size());
    // The slice includes the TAB in front of the entry. Setting "B=" to 5 in "A=1" TAB "B=2"
    // builds TAB "A=1" TAB "B=5" TAB, and the two added TABs then come off, leaving "A=1" TAB
    // "B=5".
    QString result = slice(text, 0, at + 1);
    if (write)
        result += keyText + value + kTab;
    if (terminator >= 0)
        result += slice(text, terminator + 1, text.size());
    if (leadAdded && result.startsWith(kTab))
        result.remove(0, 1);
    // Tested again because removing the sole entry leaves a single TAB, which the step above has
    // already taken.
    if (tailAdded && result.endsWith(kTab))
        result.chop(1);
    return result;
}

// The writer for separators other than TAB: a replaced last entry gains a
// final separator.
QString writeDelimited(
    const QString& keyText, const QString& value, const QString& record, const QString& separator)
{
    if (keyText.isEmpty())
        return record;
    if (record.isEmpty())
        return value.isEmpty() ? QString() : keyText + value + separator;
    const Joined text { separator, record, {} };
    const QString needle = separator + keyText;
    const qsizetype at = TextFold::indexOf(text, needle, Kind::Swedish);
    if (at < 0) {
        if (value.isEmpty())
            return record;
        return (record.endsWith(separator) ? record : record + separator) + keyText + value + separator;
    }
    // at counts from the added separator, so the same number of characters of the record itself
    // reaches just past the separator before the entry: in "A=1;B=2;" the needle ";B=" is at 4 and
    // left(4) is "A=1;".
    QString result = record.left(at);
    if (!value.isEmpty())
        result += keyText + value + separator;
    const qsizetype terminator = TextFold::indexOf(text, separator, Kind::Exact, at + needle.size());
    if (terminator >= 0)
        result += slice(text, terminator + separator.size(), text.size());
    return result;
}

// One final TAB ends the last field instead of opening another, so "A" TAB "B" TAB has two fields.
// The views point into list, which must outlive them.
QList<QStringView> fieldsOf(const QString& list)
{
    if (list.isEmpty())
        return {};
    QStringView view(list);
    if (view.endsWith(kTab))
        view.chop(1);
    return view.split(kTab);
}

// Fields for SetTabField and InsertTabField: the empty text is one empty field.
QStringList editableFields(const QString& list)
{
    QStringList fields;
    if (list.isEmpty()) {
        fields.append(QString());
        return fields;
    }
    for (const QStringView f : fieldsOf(list))
        fields.append(f.toString());
    return fields;
}

// Puts a TAB after the last field too; no fields at all give the empty text.
QString joinTerminated(const QStringList& fields)
{
    QString result;
    for (const QString& f : fields) {
        result += f;
        result += kTab;
    }
    return result;
}

template <typename Fields> QString joinSeparated(const Fields& fields)
{
    QString result;
    // A flag is needed because testing result for emptiness would lose the TAB behind an empty
    // first field.
    bool first = true;
    for (const auto& f : fields) {
        if (!first)
            result += kTab;
        result += f;
        first = false;
    }
    return result;
}

// Key and value of a field as the positional routines see them: a plain field
// has neither.
struct FieldParts {
    // Both views point into the field given to partsOf, so that text has to stay alive while they
    // are used.
    QStringView key;
    QStringView value;
    bool hasEquals = false;
};

FieldParts partsOf(QStringView field)
{
    // The first "=" divides, so a value may hold more of them: "A=b=c" gives key "A" and value
    // "b=c".
    const qsizetype eq = field.indexOf(kEquals);
    if (eq < 0)
        return {};
    return { field.left(eq), field.mid(eq + 1), true };
}

} // namespace

// Reading records

QString GetRecordValueRaw(const QString& keyText, const QString& record)
{
    if (record.isEmpty())
        return QString();
    // The missing TABs are supplied at either end, so the first and the last entry are delimited
    // like those between them.
    const Joined text { record.startsWith(kTab) ? QStringView() : kTabView, record,
        record.endsWith(kTab) ? QStringView() : kTabView };
    return valueAfterKey(text, kTabView, keyText);
}

QString GetRecordValue(const QString& key, const QString& record)
{
    // An empty key would become "=" and match an entry that has no key.
    if (key.isEmpty())
        return QString();
    return GetRecordValueRaw(withEquals(key), record);
}

QString GetRecordValueExact(const QString& keyText, const QString& record)
{
    if (record.isEmpty())
        return QString();
    QString copy = record;
    if (!copy.endsWith(kTab))
        copy += kTab;
    if (!copy.startsWith(kTab))
        copy.prepend(kTab);
    const QString needle = kTab + keyText;
    // Unlike the other named reads this one is case-sensitive and does no folding. keyText is used
    // as it stands, so the caller supplies the "=".
    const qsizetype at = copy.indexOf(needle);
    if (at < 0)
        return QString();
    const qsizetype start = at + needle.size();
    const qsizetype end = copy.indexOf(kTab, start);
    return copy.mid(start, (end < 0 ? copy.size() : end) - start);
}

QString GetDelimitedValueRaw(const QString& keyText, const QString& record, const QString& separator)
{
    if (record.isEmpty() || separator.isEmpty())
        return QString();
    // A separator the record already has at an end is merely doubled, which adds an empty entry
    // and hides none.
    return valueAfterKey(Joined { separator, record, separator }, separator, keyText);
}

QString GetDelimitedValue(const QString& key, const QString& record, const QString& separator)
{
    if (key.isEmpty())
        return QString();
    return GetDelimitedValueRaw(withEquals(key), record, separator);
}

QString GetRecordValueDef(const QString& key, const QString& record, const QString& defaultValue)
{
    // The default is for a missing key only; an entry "Key=" gives the empty text.
    return RecordHasKey(key, record) ? GetRecordValue(key, record) : defaultValue;
}

QString GetRecordValueOrKey(const QString& key, const QString& record)
{
    if (key.isEmpty())
        return QString();
    return RecordHasKey(key, record) ? GetRecordValue(key, record) : key;
}

int GetRecordInt(const QString& key, const QString& record, int defaultValue)
{
    const QString value = GetRecordValue(key, record);
    if (!IsIntegerText(value))
        return defaultValue;
    // toInt still has to succeed after the text check: "3000000000" does not fit an int and gives
    // the default.
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : defaultValue;
}

qint64 GetRecordInt64(const QString& key, const QString& record, qint64 defaultValue)
{
    const QString value = GetRecordValue(key, record);
    if (!IsIntegerText(value))
        return defaultValue;
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : defaultValue;
}

bool GetRecordBool(const QString& key, const QString& record)
{
    // Any other text, such as "01" or "true", reads as false, as does a missing key.
    return GetRecordValue(key, record) == QLatin1String("1");
}

double GetRecordFloat(const QString& key, const QString& record, double defaultValue)
{
    // The default covers a missing key only; an empty or odd value is left to ToFloat.
    return RecordHasKey(key, record) ? ToFloat(GetRecordValue(key, record)) : defaultValue;
}

bool RecordHasKey(const QString& key, const QString& record)
{
    if (key.isEmpty())
        return false;
    return occursAfterSeparator(withEquals(key), record, kTabView);
}

bool DelimitedRecordHasKey(const QString& key, const QString& record, const QString& separator)
{
    if (key.isEmpty())
        return false;
    return occursAfterSeparator(withEquals(key), record, separator);
}

bool HasDelimitedKey(const QString& key, const QString& record, const QString& separator)
{
    // An empty key is not turned away here, unlike in DelimitedRecordHasKey: it asks for an entry
    // that starts with "=".
    return occursAfterSeparator(withEquals(key), record, separator);
}

bool RecordValueEquals(const QString& key, const QString& value, const QString& record)
{
    // A missing key is compared as the empty text.
    return TextEquals(GetRecordValue(key, record), value);
}

QString GetListValueDef(const QString& name, const QStringList& stringList, const QString& defaultValue)
{
    // The first matching line wins and lines without "=" are passed over. name is compared with
    // the part before the "=", so it must not carry one.
    for (const QString& line : stringList) {
        const qsizetype eq = line.indexOf(kEquals);
        if (eq >= 0 && TextEquals(line.left(eq), name))
            return line.mid(eq + 1);
    }
    return defaultValue;
}

// Entries by position and by value

QString RecordKeys(const QString& record)
{
    // A record without any "=" is a plain list and comes back untouched, final TAB included.
    // Otherwise plain fields count as their own key and empty keys are dropped, so "A=1" TAB "B"
    // TAB "=2" TAB gives "A" TAB "B".
    if (!record.contains(kEquals))
        return record;
    QStringList keys;
    for (const QStringView field : fieldsOf(record)) {
        const QString key = KeyOfEntry(field.toString());
        if (!key.isEmpty())
            keys.append(key);
    }
    return joinSeparated(keys);
}

QString KeyOfEntry(const QString& entry)
{
    const qsizetype eq = entry.indexOf(kEquals);
    return eq < 0 ? entry : entry.left(eq);
}

QString RecordKeyAt(int index, const QString& record)
{
    return KeyOfEntry(TabField(index, record));
}

QString RecordValueAt(int index, const QString& record)
{
    // Held in a local because parts keeps views into it.
    const QString field = TabField(index, record);
    const FieldParts parts = partsOf(field);
    if (parts.key.isEmpty())
        return QString();
    // The position only supplies the key; the value comes from a lookup by name. With a repeated
    // key the first entry answers: index 1 of "A=1" TAB "A=2" gives "1".
    return GetRecordValue(parts.key.toString(), record);
}

QString FieldValueAt(int index, const QString& record)
{
    return RecordValueAt(index, record);
}

QString RecordDisplayAt(int index, const QString& record)
{
    const QString field = TabField(index, record);
    // A plain field has no value to show, so it is shown itself.
    if (!field.contains(kEquals))
        return field;
    return RecordValueAt(index, record);
}

int IndexOfKey(const QString& key, const QString& record)
{
    // Fields are compared without "=", so it is taken off the wanted key. Plain fields do not
    // match but still count in the index.
    const QString wanted = withoutEquals(key);
    if (wanted.isEmpty())
        return -1;
    const QList<QStringView> fields = fieldsOf(record);
    for (int i = 0; i < fields.size(); ++i) {
        const FieldParts parts = partsOf(fields[i]);
        if (parts.hasEquals && QStringView(wanted).compare(parts.key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IndexOfValue(const QString& value, const QString& record)
{
    const QList<QStringView> fields = fieldsOf(record);
    for (int i = 0; i < fields.size(); ++i) {
        // A plain field has an empty value here, so a search for the empty text also stops at
        // plain fields.
        if (QStringView(value).compare(partsOf(fields[i]).value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool RecordHasValue(const QString& value, const QString& record)
{
    return IndexOfValue(value, record) != -1;
}

QString KeyOfValue(const QString& value, const QString& record)
{
    for (const QStringView field : fieldsOf(record)) {
        const FieldParts parts = partsOf(field);
        if (QStringView(value).compare(parts.value, Qt::CaseInsensitive) == 0)
            return parts.key.toString();
    }
    return QString();
}

QString KeyOfValueOrSelf(const QString& value, const QString& record)
{
    for (const QStringView field : fieldsOf(record)) {
        const FieldParts parts = partsOf(field);
        if (parts.hasEquals) {
            if (QStringView(value).compare(parts.value, Qt::CaseInsensitive) == 0)
                return parts.key.toString();
        } else if (QStringView(value).compare(field, Qt::CaseInsensitive) == 0) {
            // A plain field stands for itself and ends the search, even if a later entry has the
            // same value. The caller's spelling is returned, not the record's.
            return value;
        }
    }
    return value;
}

// Writing records

QString SetRecordEntry(const QString& keyText, const QString& value, const QString& record)
{
    // keyText is used as it stands; the caller supplies the "=".
    return writeEntry(keyText, value, record, false);
}

QString SetRecordValue(const QString& key, const QString& value, const QString& record)
{
    if (key.isEmpty())
        return record;
    const QString keyText = withEquals(key);
    // Removal here leaves a separator behind the part in front: taking B out of "A=1" TAB "B=2"
    // gives "A=1" TAB, where SetRecordEntry would give "A=1".
    if (value.isEmpty())
        return removeEntry(keyText, record, kTabView);
    return writeEntry(keyText, value, record, false);
}

QString SetRecordEntryKeepEmpty(const QString& keyText, const QString& value, const QString& record)
{
    return writeEntry(keyText, value, record, true);
}

QString SetRecordValueKeepEmpty(const QString& key, const QString& value, const QString& record)
{
    if (key.isEmpty())
        return record;
    // An empty value stays in the record as "Key=", so RecordHasKey can still tell it from a
    // missing key.
    return writeEntry(withEquals(key), value, record, true);
}

QString SetRecordValueDef(
    const QString& key, const QString& value, const QString& record, const QString& defaultValue)
{
    if (key.isEmpty())
        return record;
    const QString keyText = withEquals(key);
    // A value equal to the default is not stored, so it must be read back with the same default.
    // An empty value is removed as well and then also reads as the default.
    if (!value.isEmpty() && value != defaultValue)
        return writeEntry(keyText, value, record, false);
    return removeEntry(keyText, record, kTabView);
}

QString SetRecordBoolDef(const QString& key, bool value, const QString& record, bool defaultValue)
{
    // Both sides use the digits that GetRecordBool reads, but that routine takes a missing key as
    // false, whatever the default was here.
    return SetRecordValueDef(key, value ? QStringLiteral("1") : QStringLiteral("0"), record,
        defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
}

QString SetRecordIntDef(const QString& key, const QString& record, qint64 value, qint64 defaultValue)
{
    return SetRecordValueDef(key, QString::number(value), record, QString::number(defaultValue));
}

QString SetRecordInt(const QString& key, const QString& record, qint64 value)
{
    if (key.isEmpty())
        return record;
    // Zero is stored like any other number, since its text is not empty.
    return writeEntry(withEquals(key), QString::number(value), record, false);
}

QString SetDelimitedValue(
    const QString& keyText, const QString& value, const QString& record, const QString& separator)
{
    // TAB records keep their own ending, others gain a final separator when the last entry is
    // replaced: setting "A=" to 2 in "A=1" gives "A=2" with TAB and "A=2;" with a semicolon.
    if (separator == kTabView)
        return writeEntry(keyText, value, record, false);
    if (separator.isEmpty())
        return record;
    return writeDelimited(keyText, value, record, separator);
}

QString SetDelimitedRecordValue(
    const QString& key, const QString& value, const QString& record, const QString& separator)
{
    if (key.isEmpty() || separator.isEmpty())
        return record;
    const QString keyText = withEquals(key);
    if (value.isEmpty())
        return removeEntry(keyText, record, separator);
    return SetDelimitedValue(keyText, value, record, separator);
}

QString SetDelimitedInt(const QString& keyText, const QString& record, const QString& separator, qint64 value)
{
    return SetDelimitedValue(keyText, QString::number(value), record, separator);
}

QString RenameRecordKey(const QString& oldKey, const QString& newKey, const QString& record)
{
    // An unknown old key gives index -1, which SetRecordKeyAt answers with the unchanged record.
    return SetRecordKeyAt(IndexOfKey(oldKey, record), newKey, record);
}

QString SetRecordKeyAt(int index, const QString& newKey, const QString& record)
{
    const QString key = withoutEquals(newKey);
    // An empty key would leave the value where no named read reaches it.
    if (index < 0 || key.isEmpty())
        return record;
    const QString field = TabField(index, record);
    // Only the value is carried over, so a plain field loses its text. An index past the end adds
    // empty fields first: key C at index 2 of "A=1" gives "A=1" TAB TAB "C=" TAB.
    return SetTabField(index, record, key + kEquals + partsOf(field).value.toString());
}

// Pipe records

QString GetPipeValue(const QString& key, const QString& record)
{
    const QString needle = kPipe + withEquals(key);
    const qsizetype at = TextFold::indexOf(Joined { kPipeView, record, {} }, needle, Kind::Swedish);
    if (at < 0)
        return QString();
    // For B in "A=1|B=2" the needle "|B=" is at 4 behind the added bar, so the value starts at 4 +
    // 3 - 1 = 6 in the record.
    const qsizetype start = at + needle.size() - 1; // in record, without the added bar
    const qsizetype end = record.indexOf(kPipe, start);
    return record.mid(start, (end < 0 ? record.size() : end) - start);
}

QString SetPipeValue(const QString& key, const QString& value, const QString& record)
{
    if (key.isEmpty())
        return record;
    const QString keyText = withEquals(key);
    const QString needle = kPipe + keyText;
    const qsizetype at = TextFold::indexOf(Joined { kPipeView, record, {} }, needle, Kind::Swedish);
    // Bars stand between entries only, so none is put behind the new one. An empty value is stored
    // as "Key="; this writer does not remove.
    if (at < 0)
        return record + (record.isEmpty() ? QString() : QString(kPipe)) + keyText + value;
    // at is where the entry starts in the record: the added bar shifts by one.
    const qsizetype end = record.indexOf(kPipe, at + keyText.size());
    QString result = record.left(at) + keyText + value;
    // The rest begins with its own bar, which keeps the entries apart.
    if (end >= 0)
        result += QStringView(record).mid(end);
    return result;
}

// TAB lists

int TabFieldCount(const QString& list)
{
    if (list.isEmpty())
        return 0;
    // A final TAB closes the last field: "A" TAB "B" counts 2 with or without one.
    return int(list.count(kTab)) + (list.endsWith(kTab) ? 0 : 1);
}

QString TabField(int index, const QString& list)
{
    if (list.isEmpty())
        return QString();
    // A negative index reads the first field, whereas SetTabField and InsertTabField leave the
    // list alone for one.
    if (index < 0)
        index = 0;
    qsizetype start = 0;
    for (int i = 0; i < index; ++i) {
        const qsizetype tab = list.indexOf(kTab, start);
        if (tab < 0)
            return QString();
        start = tab + 1;
    }
    // Nothing follows a final TAB, so there is no field here. The result is the same as for a
    // field that exists but is empty.
    if (start >= list.size())
        return QString();
    const qsizetype end = list.indexOf(kTab, start);
    return list.mid(start, (end < 0 ? list.size() : end) - start);
}

int TabFieldInt(int index, const QString& list, int defaultValue)
{
    const QString field = TabField(index, list);
    if (!IsIntegerText(field))
        return defaultValue;
    bool ok = false;
    const int number = field.toInt(&ok);
    return ok ? number : defaultValue;
}

QString SetTabField(int index, const QString& list, const QString& value)
{
    if (index < 0)
        return list;
    QStringList fields = editableFields(list);
    // Fills the gap up to index: setting index 2 of "A" to "C" gives "A" TAB TAB "C" TAB.
    while (fields.size() <= index)
        fields.append(QString());
    fields[index] = value;
    return joinTerminated(fields);
}

QString InsertTabField(int index, const QString& list, const QString& value)
{
    if (index < 0)
        return list;
    QStringList fields = editableFields(list);
    // Pads until a field exists at index, and the new one goes in front of it: inserting "B" at 1
    // in "A" gives "A" TAB "B" TAB and one more empty field with its TAB.
    while (fields.size() - 1 < index)
        fields.append(QString());
    fields.insert(index, value);
    return joinTerminated(fields);
}

QString DeleteTabField(int index, const QString& list)
{
    QList<QStringView> fields = fieldsOf(list);
    if (index >= 0 && index < fields.size())
        fields.removeAt(index);
    // The result has no final TAB, even when the index was out of range and no field was removed.
    return joinSeparated(fields);
}

int IndexOfTabItem(const QString& item, const QString& list)
{
    const QList<QStringView> fields = fieldsOf(list);
    for (int i = 0; i < fields.size(); ++i) {
        // The whole field is compared, so an entry "A=1" is not found by "A".
        if (QStringView(item).compare(fields[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString AddTrailingTab(const QString& text)
{
    // The empty text stays empty, since a lone TAB would count as one empty field.
    if (text.isEmpty() || text.endsWith(kTab))
        return text;
    return text + kTab;
}

QString RemoveTrailingTab(const QString& text)
{
    return text.endsWith(kTab) ? text.chopped(1) : text;
}

QString StringsToTabList(const QStringList& lines)
{
    // A TAB inside a line splits it into further fields.
    return joinTerminated(lines);
}

QString TabsToSemicolons(const QString& text)
{
    return ReplaceChar(kTab, u';', text);
}

QString SemicolonsToTabs(const QString& text)
{
    return ReplaceChar(u';', kTab, text);
}

QString TabsToPipes(const QString& text)
{
    return ReplaceChar(kTab, kPipe, text);
}

QString PipesToTabs(const QString& text)
{
    return ReplaceChar(kPipe, kTab, text);
}

QString FlattenLines(const QString& text)
{
    QString result = TabsToSemicolons(text);
    // CR LF is tested first, because replacing the CR alone would leave its LF behind. Only one
    // kind of break is replaced: in a text with CR LF pairs a lone LF stays as it is.
    if (result.contains(QLatin1String("\r\n")))
        result.replace(QLatin1String("\r\n"), QString(kLineMark));
    else if (result.contains(u'\r'))
        result.replace(u'\r', kLineMark);
    else
        result.replace(u'\n', kLineMark);
    return result;
}

QString UnflattenLines(const QString& text)
{
    QString result = text;
    // The original kind of break is not recorded, so each mark becomes CR LF. Semicolons that were
    // in the text before flattening come back as TABs.
    result.replace(kLineMark, QLatin1String("\r\n"));
    return SemicolonsToTabs(result);
}
