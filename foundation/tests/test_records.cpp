/*
 * Fixes in tables of small cases how the functions that read and edit text records behave: records
 * of key=value entries ended by TAB, the same with another separator, and plain TAB lists. Qt Test
 * calls each slot whose name ends in _data to build a table, then runs the slot of the matching
 * name once per row, where QFETCH picks up the columns by name. The functions take a record as a
 * string and hand back a new one, so the slots share no state and may run alone or in any order.
 * The last slot works differently: it feeds one long run of writes to both the text and a simple
 * list model, and compares the two after each write.
 */
#include <QTest>

#include "foundation/localesettings.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QRandomGenerator>

namespace {

// Chooses which of the four setters a row of writing_data exercises. The setters take the same
// three arguments, so one table with this column serves them all, and the switch in writing() maps
// each enumerator to its call.
enum class Writer { Value, Entry, ValueKeepEmpty, EntryKeepEmpty };

// A record as a list of entries, the way a reader would expect the text to
// behave; the model test runs writers on both and compares.
struct ModelRecord {
    // Kept in the order the text would have. Because set() looks a key up before it appends and
    // deletes on an empty value, no two entries have keys that fold alike and no stored value is
    // empty.
    QList<std::pair<QString, QString>> entries;

    // Compares with the Swedish folding, so "A" finds "a" and "Ärende" finds "ärende". Returns the
    // position of the first match, or -1, which both set() and get() test before they index the
    // list.
    qsizetype find(const QString& key) const
    {
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (TextEqualsSwedish(entries[i].first, key))
                return i;
        }
        return -1;
    }

    // Mirrors SetRecordValue on a list. An empty value means removal, and does nothing when the
    // key is absent. From {a: 1}, setting "A" to "x=y" leaves one entry {A: x=y} in the same
    // place, and setting "a" to "" then empties the list.
    void set(const QString& key, const QString& value)
    {
        const qsizetype i = find(key);
        if (value.isEmpty()) {
            if (i >= 0)
                entries.removeAt(i);
        } else if (i >= 0) {
            entries[i] = { key, value }; // the writer spells the key as given
        } else {
            entries.append({ key, value });
        }
    }

    // An absent key gives a null string. QString compares null and empty as equal, so this matches
    // a reader that returns either; find() is what tells absence apart.
    QString get(const QString& key) const
    {
        const qsizetype i = find(key);
        return i < 0 ? QString() : entries[i].second;
    }
};

} // namespace

// The addColumn<Writer> and QFETCH in the writing test handle the enum through Qt's meta-type
// system. The macro specialises a Qt template, so it has to stand at global scope, after the
// unnamed namespace is closed.
Q_DECLARE_METATYPE(Writer)

// Tables of cases are laid out by hand, one row a line.
// clang-format off
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    // GetRecordValue and RecordHasKey over the same rows: an absent key and an
    // empty value read alike, RecordHasKey tells them apart.
    void reading_data()
    {
        // The column names must equal the variable names in QFETCH, and the cells of a row must
        // follow the column order and types. A plain literal streamed into a QString column is
        // read as UTF-8, so the Swedish letters need no wrapper here.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hasKey");
        QTest::newRow("first of duplicate keys") << "Name" << "Name=Anna\tname=Bo\t" << "Anna" << true;
        QTest::newRow("key case ignored") << "NAME" << "Name=Anna\tname=Bo\t" << "Anna" << true;
        QTest::newRow("Swedish key folds") << "Ärende" << "ärende=X\t" << "X" << true;
        QTest::newRow("Swedish key folds the other way") << "åÄö" << "ÅäÖ=1\t" << "1" << true;
        // Key lookup folds å, ä and ö but not é. Values are compared with a wider folding, see
        // recordValueEquals_data, so the two comparisons must not be swapped for one another.
        QTest::newRow("É does not fold") << "É" << "é=1\t" << "" << false;
        QTest::newRow("Swedish letters are not ASCII") << "a" << "å=1\t" << "" << false;
        // An entry is split at its first "=": "url=a=b" is the key url with the value "a=b".
        // Splitting at the last one would give the key "url=a".
        QTest::newRow("= in the value") << "url" << "url=a=b\t" << "a=b" << true;
        // One "=" at the end of the key argument is accepted, so "url=" and "url" read the same
        // entry.
        QTest::newRow("key given with =") << "url=" << "url=a=b\t" << "a=b" << true;
        QTest::newRow("prefix of a longer key") << "Nam" << "Name=x\t" << "" << false;
        QTest::newRow("suffix of a longer key") << "ame" << "Name=x\t" << "" << false;
        // A lookup that finds "Nam" at the start of "Name=x" has to go on to the next entry, since
        // the character after the key is "e" and not "=".
        QTest::newRow("longer key before the right one") << "Nam" << "Name=x\tNam=y\t" << "y" << true;
        QTest::newRow("key text inside a value") << "b" << "a=b=1\t" << "" << false;
        // The text "name=" first occurs at offset 2, inside the value of x. A match counts at the
        // start of the record or right after a TAB, so the answer is 2 from the second entry and
        // not 1.
        QTest::newRow("key text inside a value, then the key") << "name" << "x=name=1\tname=2" << "2" << true;
        QTest::newRow("no final TAB") << "b" << "a=1\tb=2" << "2" << true;
        QTest::newRow("no TAB at all") << "a" << "a=1" << "1" << true;
        QTest::newRow("leading TAB") << "a" << "\ta=1\tb=2\t" << "1" << true;
        QTest::newRow("empty value") << "x" << "x=\t" << "" << true;
        // The first entry decides even when its value is empty; the search does not go on to the
        // 2.
        QTest::newRow("empty value of the first of two") << "x" << "x=\tx=2\t" << "" << true;
        QTest::newRow("absent") << "y" << "x=1\t" << "" << false;
        // The field "=1" has nothing before its "=", yet an empty key does not match it. Without
        // this rule a caller with an unset key would get the value 1.
        QTest::newRow("empty key") << "" << "=1\t" << "" << false;
        QTest::newRow("empty record") << "x" << "" << "" << false;
        QTest::newRow("plain fields around") << "b" << "junk\tb=2\tmore" << "2" << true;
        // A field without "=" is no entry, so the bare "b" does not make the key b present.
        QTest::newRow("plain field with the key's name") << "b" << "b\tc=3\t" << "" << false;
        QTest::newRow("value keeps blanks and case") << "k" << "k= Ab c \t" << " Ab c " << true;
        QTest::newRow("line marks in the value") << "note" << "note=a\u00FFb\t" << "a\u00FFb" << true;
    }

    void reading()
    {
        QFETCH(QString, key);
        QFETCH(QString, record);
        QFETCH(QString, value);
        QFETCH(bool, hasKey);
        // QCOMPARE returns from the slot at the first mismatch, so when the value is wrong the
        // presence check below is not reached for that row.
        QCOMPARE(GetRecordValue(key, record), value);
        QCOMPARE(RecordHasKey(key, record), hasKey);
    }

    void readingWithDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("record");
        // Expected result of GetRecordValueDef, which readingWithDefaults() calls with "def" as
        // its default; orKey is the result of GetRecordValueOrKey for the same key and record.
        QTest::addColumn<QString>("withDefault");
        QTest::addColumn<QString>("orKey");
        QTest::newRow("present") << "a" << "a=1\t" << "1" << "1";
        // The fallback depends on whether the key is present and not on whether the value is
        // empty: "a=" yields "" from both functions.
        QTest::newRow("present but empty: no default") << "a" << "a=\t" << "" << "";
        QTest::newRow("absent") << "b" << "a=1\t" << "def" << "b";
        // The key comes back as it was passed, with its "=", though the lookup itself disregards
        // that sign.
        QTest::newRow("absent, key given with =") << "b=" << "a=1\t" << "def" << "b=";
        QTest::newRow("Swedish folding") << "ö" << "Ö=2\t" << "2" << "2";
        QTest::newRow("empty key") << "" << "a=1\t" << "def" << "";
    }

    void readingWithDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, record);
        QFETCH(QString, withDefault);
        QFETCH(QString, orKey);
        QCOMPARE(GetRecordValueDef(key, record, QStringLiteral("def")), withDefault);
        QCOMPARE(GetRecordValueOrKey(key, record), orKey);
    }

    void recordValueEquals_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("expected");
        // Values are compared by the folding of the locale, where É equals é, while a key É would
        // not match é.
        QTest::newRow("locale folding of the value") << "s" << "ÉTÉ" << "s=été\t" << true;
        QTest::newRow("different value") << "s" << "x" << "s=y\t" << false;
        // An absent key reads as the empty string, so comparing it with "" succeeds. A caller who
        // must know whether the key exists has to ask RecordHasKey.
        QTest::newRow("absent equals empty") << "q" << "" << "s=y\t" << true;
        QTest::newRow("absent is not a value") << "q" << "y" << "s=y\t" << false;
    }

    void recordValueEquals()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, record);
        QFETCH(bool, expected);
        QCOMPARE(RecordValueEquals(key, value, record), expected);
    }

    // The raw readers match the key text as given at the start of an entry:
    // layout lines with three-letter keys and no "=".
    void rawReading_data()
    {
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("exact");
        // Each field is a three-letter key with its value directly after it: TXT with "Hej då",
        // FNT with "Arial", POS with "10,20". The last one has no TAB after it, which is what the
        // POS row relies on.
        const QString line = QStringLiteral("TXTHej då\tFNTArial\tPOS10,20");
        QTest::newRow("three-letter key") << "FNT" << line << "Arial" << "Arial";
        QTest::newRow("last field without TAB") << "POS" << line << "10,20" << "10,20";
        // The one difference between the two readers: GetRecordValueRaw folds case and gives
        // "Arial" for "fnt", while GetRecordValueExact wants the same case and gives "".
        QTest::newRow("case folded only by the raw reader") << "fnt" << line << "Arial" << "";
        QTest::newRow("Swedish folding") << "ÅR=" << "år=1\t" << "1" << "";
        // The raw readers add no "=" to the text they look for. "Nam" therefore matches the start
        // of "Name=x", and what follows it, "e=x", is the result. A caller that wants a whole key
        // must pass the "=" itself.
        QTest::newRow("raw key matches a longer one") << "Nam" << "Name=x\t" << "e=x" << "e=x";
        QTest::newRow("only at the start of an entry") << "XT" << line << "" << "";
        QTest::newRow("leading TAB") << "a=" << "\ta=1" << "1" << "1";
        QTest::newRow("empty record") << "a=" << "" << "" << "";
    }

    void rawReading()
    {
        QFETCH(QString, keyText);
        QFETCH(QString, record);
        QFETCH(QString, raw);
        QFETCH(QString, exact);
        QCOMPARE(GetRecordValueRaw(keyText, record), raw);
        QCOMPARE(GetRecordValueExact(keyText, record), exact);
    }

    void delimitedReading_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("hasKey");
        QTest::newRow("semicolons") << "b" << "a=1;b=2" << ";" << "2" << true;
        QTest::newRow("first entry") << "A" << "a=1;b=2;" << ";" << "1" << true;
        QTest::newRow("Swedish folding") << "Ö" << "ö=3;" << ";" << "3" << true;
        QTest::newRow("prefix of a longer key") << "a" << "ab=1;" << ";" << "" << false;
        // The separator counts as a whole: the single "|" inside "x|y" belongs to the value, and
        // the value ends at the "||" in front of c.
        QTest::newRow("two-character separator") << "b" << "a=1||b=x|y||c=3" << "||" << "x|y" << true;
        // The record ends with half a separator. The last value reads "x" and not "x|".
        QTest::newRow("separator straddling the record end") << "c" << "a=1||c=x|" << "||" << "x" << true;
        QTest::newRow("TAB as separator") << "b" << "a=1\tb=2\t" << "\t" << "2" << true;
        QTest::newRow("empty value") << "b" << "a=1;b=;" << ";" << "" << true;
        QTest::newRow("absent") << "q" << "a=1;b=2" << ";" << "" << false;
        QTest::newRow("empty record") << "q" << "" << ";" << "" << false;
    }

    void delimitedReading()
    {
        QFETCH(QString, key);
        QFETCH(QString, record);
        QFETCH(QString, separator);
        QFETCH(QString, value);
        QFETCH(bool, hasKey);
        QCOMPARE(GetDelimitedValue(key, record, separator), value);
        // The raw variant matches text as given, so the test appends the "=" that
        // GetDelimitedValue supplies for itself. With "a" alone, the row with "ab=1" would match
        // and read "b=1".
        QCOMPARE(GetDelimitedValueRaw(key + QLatin1Char('='), record, separator), value);
        // Both presence checks must agree for every row here, where no key is empty. They part
        // ways on an empty key, as delimitedEmptyKey shows.
        QCOMPARE(DelimitedRecordHasKey(key, record, separator), hasKey);
        QCOMPARE(HasDelimitedKey(key, record, separator), hasKey);
    }

    void delimitedEmptyKey()
    {
        QCOMPARE(GetDelimitedValue(QString(), QStringLiteral("=1;"), QStringLiteral(";")), QString());
        QVERIFY(!DelimitedRecordHasKey(QString(), QStringLiteral("=1;"), QStringLiteral(";")));
        // HasDelimitedKey looks for separator + "=" as it stands.
        QVERIFY(HasDelimitedKey(QString(), QStringLiteral("=1;"), QStringLiteral(";")));
        // An empty separator gives no way to divide the record into entries, so the read returns
        // the empty string instead of the 1.
        QCOMPARE(GetDelimitedValue(QStringLiteral("a"), QStringLiteral("a=1"), QString()), QString());
    }

    void integers_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<int>("asInt");
        // The cells below wrap their numbers in qint64 because Qt Test requires the type of a cell
        // to be that of its column; a bare 42 is an int and would be rejected at run time.
        QTest::addColumn<qint64>("asInt64");
        QTest::newRow("plain") << "n=42\t" << 42 << qint64(42);
        QTest::newRow("signs") << "n=-5\t" << -5 << qint64(-5);
        QTest::newRow("plus sign") << "n=+5\t" << 5 << qint64(5);
        // From here on a 7 is the default that integers() passes in. It stands for "no integer of
        // this width", whether the key is missing or its text does not convert.
        QTest::newRow("lone sign") << "n=-\t" << 7 << qint64(7);
        // 12345678901 is above the 32-bit maximum of 2147483647, so GetRecordInt returns the
        // default and does not cut the number down to its low bits. GetRecordInt64 reads it in
        // full.
        QTest::newRow("11 digits") << "n=12345678901\t" << 7 << qint64(12345678901);
        QTest::newRow("32-bit limits")
            << "n=-2147483648\t" << std::numeric_limits<int>::min() << qint64(std::numeric_limits<int>::min());
        QTest::newRow("just past 32 bits") << "n=2147483648\t" << 7 << qint64(2147483648LL);
        // 9223372036854775808 is 2 to the power 63, one more than the largest qint64, so both
        // readers fall back.
        QTest::newRow("past 64 bits") << "n=9223372036854775808\t" << 7 << qint64(7);
        QTest::newRow("64-bit minimum")
            << "n=-9223372036854775808\t" << 7 << std::numeric_limits<qint64>::min();
        // Thirteen digits, but the value is 12. The limit applies to the number and not to the
        // length of its text.
        QTest::newRow("leading zeros") << "n=0000000000012\t" << 12 << qint64(12);
        QTest::newRow("blank in front") << "n= 5\t" << 7 << qint64(7);
        QTest::newRow("decimal") << "n=1,5\t" << 7 << qint64(7);
        QTest::newRow("hexadecimal") << "n=0x1F\t" << 7 << qint64(7);
        QTest::newRow("empty value") << "n=\t" << 7 << qint64(7);
        QTest::newRow("absent") << "m=1\t" << 7 << qint64(7);
    }

    void integers()
    {
        QFETCH(QString, record);
        QFETCH(int, asInt);
        QFETCH(qint64, asInt64);
        QCOMPARE(GetRecordInt(QStringLiteral("n"), record, 7), asInt);
        QCOMPARE(GetRecordInt64(QStringLiteral("n"), record, 7), asInt64);
    }

    void booleans_data()
    {
        // True comes from the exact text "1" alone. "01" and "True" give false, so these values
        // are not run through a number parser first.
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("expected");
        QTest::newRow("one") << "b=1\t" << true;
        QTest::newRow("True is not 1") << "b=True\t" << false;
        QTest::newRow("leading zero") << "b=01\t" << false;
        QTest::newRow("minus one") << "b=-1\t" << false;
        QTest::newRow("absent") << "" << false;
    }

    void booleans()
    {
        QFETCH(QString, record);
        QFETCH(bool, expected);
        QCOMPARE(GetRecordBool(QStringLiteral("b"), record), expected);
    }

    void floats_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<double>("expected");
        QTest::newRow("comma") << "f=2,5\t" << 2.5;
        QTest::newRow("point") << "f=2.5\t" << 2.5;
        // Unlike the integer readers, GetRecordFloat keeps its default for an absent key. Text
        // that is present but does not convert, the empty text included, gives 0.0 and not -1.5.
        QTest::newRow("present but not a number") << "f=abc\t" << 0.0;
        QTest::newRow("present but empty") << "f=\t" << 0.0;
        QTest::newRow("absent") << "g=1\t" << -1.5;
    }

    void floats()
    {
        QFETCH(QString, record);
        QFETCH(double, expected);
        // The object must have a name and stand before the read: an unnamed temporary would be
        // destroyed at the end of its own statement, before GetRecordFloat runs.
        LocaleSettings::Scope scope(LocaleSettings::swedish());
        QCOMPARE(GetRecordFloat(QStringLiteral("f"), record, -1.5), expected);
    }

    void listValueDef_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The list holds both "port=25" and "Port=26". The first line whose name folds alike wins,
        // even though the second is spelt exactly as asked.
        QTest::newRow("first line of the name") << "Port" << "25";
        QTest::newRow("locale folding") << "ÄMNE" << "Hej=då";
        QTest::newRow("line without = has no name") << "Plain" << "def";
        QTest::newRow("absent") << "Host" << "def";
        // The line "Empty=" exists, so its empty value is returned. The default is for names that
        // are not found.
        QTest::newRow("empty value") << "Empty" << "";
    }

    void listValueDef()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QStringList lines { "port=25", "Port=26", "Ämne=Hej=då", "Plain", "Empty=" };
        QCOMPARE(GetListValueDef(name, lines, QStringLiteral("def")), expected);
    }

    // Field index -> key, value, display; a plain field has the empty key
    // and value, and a later duplicate key reads the first entry's value.
    void byPosition_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("display");
        QTest::newRow("entry") << 0 << "a" << "1" << "1";
        QTest::newRow("plain field") << 1 << "plain" << "" << "plain";
        QTest::newRow("= in the value") << 2 << "b" << "x=y" << "x=y";
        // Field 3 is "A=2", but its value is looked up by key: "A" folds to the key of field 0, so
        // the answer is 1 and the 2 cannot be reached by position.
        QTest::newRow("duplicate reads the first") << 3 << "A" << "1" << "1";
        // Field 4 is "=z". Its key is empty and an empty key finds nothing, so the z shows up in
        // none of the four results.
        QTest::newRow("empty key") << 4 << "" << "" << "";
        // Reading treats a negative index as 0, as TabField does. The writers SetRecordKeyAt and
        // SetTabField leave the text unchanged for one.
        QTest::newRow("negative gives field 0") << -1 << "a" << "1" << "1";
        QTest::newRow("past the end") << 9 << "" << "" << "";
    }

    void byPosition()
    {
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, display);
        const QString record = QStringLiteral("a=1\tplain\tb=x=y\tA=2\t=z\t");
        QCOMPARE(RecordKeyAt(index, record), key);
        QCOMPARE(RecordValueAt(index, record), value);
        QCOMPARE(FieldValueAt(index, record), value);
        QCOMPARE(RecordDisplayAt(index, record), display);
    }

    void recordKeys_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected");
        QTest::newRow("keys in order") << "a=1\tB=2\tc=3\t" << "a\tB\tc";
        QTest::newRow("no final TAB") << "a=1\tb=2" << "a\tb";
        // The record has an "=" somewhere, so it is taken apart, and a field without one
        // contributes its whole text as a key. The result is joined by TABs with none at the end.
        QTest::newRow("plain field counts whole") << "a=1\tplain\t" << "a\tplain";
        QTest::newRow("empty keys skipped") << "\ta=1\t=x\t\tb=2\t" << "a\tb";
        QTest::newRow("duplicates kept") << "a=1\ta=2\t" << "a\ta";
        // Text with no "=" in it is handed back as it stands, with its final TAB, so that a plain
        // TAB list passes through unchanged.
        QTest::newRow("no = at all: unchanged") << "x\ty\t" << "x\ty\t";
        QTest::newRow("empty") << "" << "";
    }

    void recordKeys()
    {
        QFETCH(QString, record);
        QFETCH(QString, expected);
        QCOMPARE(RecordKeys(record), expected);
    }

    void keyOfEntry()
    {
        // The cut is at the first "=", leaving "url" and not "url=a". Text without "=" is its own
        // key, and text that starts with "=" has an empty one.
        QCOMPARE(KeyOfEntry(QStringLiteral("url=a=b")), QStringLiteral("url"));
        QCOMPARE(KeyOfEntry(QStringLiteral("plain")), QStringLiteral("plain"));
        QCOMPARE(KeyOfEntry(QStringLiteral("=v")), QString());
    }

    void byKeyAndValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("indexOfKey");
        QTest::addColumn<int>("indexOfValue");
        QTest::addColumn<QString>("keyOfValue");
        QTest::addColumn<QString>("keyOfValueOrSelf");
        // Record: "Namn=Åsa\tplain\tstad=Malmö\tnamn=Bo\tÉt=été\tx=plain\t"
        QTest::newRow("key and value of one entry") << "namn" << 0 << -1 << "" << "namn";
        QTest::newRow("value, locale folding") << "ÅSA" << -1 << 0 << "Namn" << "Namn";
        QTest::newRow("key with =") << "stad=" << 2 << -1 << "" << "stad=";
        // IndexOfKey finds "Ét" for "ét", while GetRecordValue keeps É and é apart. A key found by
        // index is therefore not always one that the readers find by name.
        QTest::newRow("key, locale folding") << "ét" << 4 << -1 << "" << "ét";
        QTest::newRow("value, locale folding of É") << "ÉTÉ" << -1 << 4 << "Ét" << "Ét";
        // Field 1 is the bare text "plain" and field 5 is "x=plain". KeyOfValue passes over the
        // bare field and answers x; KeyOfValueOrSelf stops at it and returns the text itself.
        QTest::newRow("plain field is no key, ends the scan") << "plain" << -1 << 5 << "x" << "plain";
        QTest::newRow("second value of a key") << "bo" << -1 << 3 << "namn" << "namn";
        QTest::newRow("absent") << "zz" << -1 << -1 << "" << "zz";
        // A plain field counts as having an empty value, so an empty text is found at index 1, and
        // the key of that field is empty as well.
        QTest::newRow("empty text") << "" << -1 << 1 << "" << "";
    }

    void byKeyAndValue()
    {
        QFETCH(QString, text);
        QFETCH(int, indexOfKey);
        QFETCH(int, indexOfValue);
        QFETCH(QString, keyOfValue);
        QFETCH(QString, keyOfValueOrSelf);
        const QString record = QStringLiteral("Namn=Åsa\tplain\tstad=Malmö\tnamn=Bo\tÉt=été\tx=plain\t");
        QCOMPARE(IndexOfKey(text, record), indexOfKey);
        QCOMPARE(IndexOfValue(text, record), indexOfValue);
        QCOMPARE(RecordHasValue(text, record), indexOfValue != -1);
        QCOMPARE(KeyOfValue(text, record), keyOfValue);
        QCOMPARE(KeyOfValueOrSelf(text, record), keyOfValueOrSelf);
    }

    void byKeyAndValueInEmptyRecord()
    {
        QCOMPARE(IndexOfKey(QStringLiteral("a"), QString()), -1);
        // A record without text has no fields, so not even an empty value is found in it. With a
        // plain field present the same search succeeds.
        QCOMPARE(IndexOfValue(QString(), QString()), -1);
        QCOMPARE(KeyOfValue(QStringLiteral("1"), QString()), QString());
        QCOMPARE(KeyOfValueOrSelf(QStringLiteral("1"), QString()), QStringLiteral("1"));
    }

    void writing_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected");
        // Ends in a TAB. Rows that depend on a missing final TAB spell out their own record.
        const QString abc = QStringLiteral("a=1\tb=2\tc=3\t");

        // SetRecordValue: named key, removal by the removal steps.
        QTest::newRow("value: replace in place") << Writer::Value << "b" << "9" << abc << "a=1\tb=9\tc=3\t";
        // Replacing swaps the field and leaves the rest of the text alone, so a record without a
        // final TAB stays without one.
        QTest::newRow("value: replace, no final TAB")
            << Writer::Value << "b" << "9" << "a=1\tb=2" << "a=1\tb=9";
        QTest::newRow("value: replace the only entry, no TAB") << Writer::Value << "a" << "9" << "a=1" << "a=9";
        // Appending first closes the open entry with a TAB, without which the result would be
        // "a=1d=4", and then ends the new entry with a TAB too.
        QTest::newRow("value: append to no final TAB") << Writer::Value << "d" << "4" << "a=1" << "a=1\td=4\t";
        QTest::newRow("value: append") << Writer::Value << "d" << "4" << abc << abc + "d=4\t";
        QTest::newRow("value: append to empty") << Writer::Value << "d" << "4" << "" << "d=4\t";
        QTest::newRow("value: empty value, absent key") << Writer::Value << "d" << "" << "a=1\t" << "a=1\t";
        QTest::newRow("value: remove middle") << Writer::Value << "b" << "" << abc << "a=1\tc=3\t";
        QTest::newRow("value: remove first") << Writer::Value << "a" << "" << abc << "b=2\tc=3\t";
        QTest::newRow("value: remove last") << Writer::Value << "c" << "" << abc << "a=1\tb=2\t";
        // SetRecordValue leaves the TAB that stood before the removed entry. SetRecordEntry gives
        // "a=1" for the same record, so the two are not interchangeable where the form of the text
        // matters.
        QTest::newRow("value: remove last, no final TAB")
            << Writer::Value << "b" << "" << "a=1\tb=2" << "a=1\t";
        QTest::newRow("value: remove the only entry") << Writer::Value << "a" << "" << "a=1\t" << "";
        // Here the leading TAB disappears along with the entry; SetRecordEntry keeps it.
        QTest::newRow("value: remove after leading TAB")
            << Writer::Value << "a" << "" << "\ta=1\tb=2\t" << "b=2\t";
        QTest::newRow("value: only the first duplicate")
            << Writer::Value << "Name" << "X" << "name=A\tName=B\t" << "Name=X\tName=B\t";
        // Removal takes out one entry, so a key can still be present afterwards: here reading name
        // gives B after the removal.
        QTest::newRow("value: remove the first duplicate")
            << Writer::Value << "name" << "" << "name=A\tName=B\t" << "Name=B\t";
        QTest::newRow("value: Swedish key replaces, written as given")
            << Writer::Value << "ÄRENDE" << "Y" << "ärende=X\tö=1\t" << "ÄRENDE=Y\tö=1\t";
        QTest::newRow("value: Swedish key removes")
            << Writer::Value << "Ö" << "" << "ärende=X\tö=1\t" << "ärende=X\t";
        // É does not fold to é for keys, so this adds a second entry where Ä or Ö would have
        // replaced the first.
        QTest::newRow("value: É is another key") << Writer::Value << "É" << "2" << "é=1\t" << "é=1\tÉ=2\t";
        QTest::newRow("value: prefix key appends")
            << Writer::Value << "Nam" << "y" << "Name=x\t" << "Name=x\tNam=y\t";
        QTest::newRow("value: prefix key removes nothing")
            << Writer::Value << "Nam" << "" << "Name=x\t" << "Name=x\t";
        QTest::newRow("value: key text inside a value")
            << Writer::Value << "b" << "2" << "a=b=1\t" << "a=b=1\tb=2\t";
        QTest::newRow("value: = in the new value")
            << Writer::Value << "url" << "a=b" << "url=x\t" << "url=a=b\t";
        QTest::newRow("value: key given with =") << Writer::Value << "b=" << "9" << abc << "a=1\tb=9\tc=3\t";
        // An empty key leaves the record as it was. Otherwise an entry "=9" would be added that no
        // reader can find by key.
        QTest::newRow("value: empty key") << Writer::Value << "" << "9" << abc << abc;
        QTest::newRow("value: plain fields kept") << Writer::Value << "b" << "9" << "x\tb=2\ty" << "x\tb=9\ty";
        QTest::newRow("value: remove an entry holding an empty value")
            << Writer::Value << "a" << "" << "a=\tb=2\t" << "b=2\t";

        // SetRecordEntry: raw key text, the record keeps its own form.
        QTest::newRow("entry: remove last, no final TAB") << Writer::Entry << "b=" << "" << "a=1\tb=2" << "a=1";
        QTest::newRow("entry: remove last") << Writer::Entry << "c=" << "" << abc << "a=1\tb=2\t";
        QTest::newRow("entry: remove the only entry, no TAB") << Writer::Entry << "a=" << "" << "a=1" << "";
        QTest::newRow("entry: replace keeps leading TAB")
            << Writer::Entry << "a=" << "9" << "\ta=1\tb=2\t" << "\ta=9\tb=2\t";
        QTest::newRow("entry: remove keeps leading TAB")
            << Writer::Entry << "a=" << "" << "\ta=1\tb=2\t" << "\tb=2\t";
        QTest::newRow("entry: three-letter key")
            << Writer::Entry << "FNT" << "Arial" << "TXTHej\tFNTTimes\t" << "TXTHej\tFNTArial\t";
        // The key text matches the start of the field, and the whole field gives way to key text
        // plus value: "Name=x" turns into "NamX", and the old "e=x" is lost.
        QTest::newRow("entry: raw key matches a longer key")
            << Writer::Entry << "Nam" << "X" << "Name=x\t" << "NamX\t";
        QTest::newRow("entry: append to no final TAB") << Writer::Entry << "d=" << "4" << "a=1" << "a=1\td=4\t";
        QTest::newRow("entry: empty value, absent") << Writer::Entry << "d=" << "" << "a=1" << "a=1";
        QTest::newRow("entry: empty key text") << Writer::Entry << "" << "1" << "a=1" << "a=1";
        QTest::newRow("entry: empty record, empty value") << Writer::Entry << "a=" << "" << "" << "";

        // The keep-empty writers store the bare key.
        QTest::newRow("keep empty: in place") << Writer::ValueKeepEmpty << "b" << "" << abc << "a=1\tb=\tc=3\t";
        QTest::newRow("keep empty: appended") << Writer::ValueKeepEmpty << "d" << "" << "a=1" << "a=1\td=\t";
        QTest::newRow("keep empty: empty record") << Writer::ValueKeepEmpty << "d" << "" << "" << "d=\t";
        QTest::newRow("keep empty: a value as usual")
            << Writer::ValueKeepEmpty << "b" << "5" << "a=1\tb=2" << "a=1\tb=5";
        // With raw key text the bare form is "XYZ" without "=", since the writer adds nothing to
        // the text it was given.
        QTest::newRow("keep empty entry: raw key")
            << Writer::EntryKeepEmpty << "XYZ" << "" << "XYZ1\tABC2" << "XYZ\tABC2";
    }

    void writing()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, record);
        QFETCH(QString, expected);
        switch (writer) {
        case Writer::Value:
            // Key, value and record are all strings, so a wrong order would still compile and show
            // up as failing rows.
            QCOMPARE(SetRecordValue(key, value, record), expected);
            break;
        case Writer::Entry:
            QCOMPARE(SetRecordEntry(key, value, record), expected);
            break;
        case Writer::ValueKeepEmpty:
            QCOMPARE(SetRecordValueKeepEmpty(key, value, record), expected);
            break;
        case Writer::EntryKeepEmpty:
            QCOMPARE(SetRecordEntryKeepEmpty(key, value, record), expected);
            break;
        }
    }

    void writingWithDefaults_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<QString>("expected");
        QTest::newRow("differs: set") << "5" << "0" << "a=1\tn=5\t";
        // The record holds n=3. A value equal to the default is not stored: the entry is removed,
        // and a reader that passes the same default still gets 0.
        QTest::newRow("equals default: removed") << "0" << "0" << "a=1\t";
        // The comparison with the default is exact. With folding, "Ja" would count as equal to
        // "ja" and its spelling would be lost.
        QTest::newRow("case differs from default: set") << "Ja" << "ja" << "a=1\tn=Ja\t";
        QTest::newRow("empty: removed") << "" << "0" << "a=1\t";
    }

    void writingWithDefaults()
    {
        QFETCH(QString, value);
        QFETCH(QString, defaultValue);
        QFETCH(QString, expected);
        const QString record = QStringLiteral("a=1\tn=3\t");
        QCOMPARE(SetRecordValueDef(QStringLiteral("n"), value, record, defaultValue), expected);
    }

    void typedWriters()
    {
        const QString record = QStringLiteral("a=1\tn=3\t");
        // The key b is absent, and the value is written because it differs from the default.
        // Booleans are stored as 1 and 0, the 1 being the text that GetRecordBool accepts.
        QCOMPARE(SetRecordBoolDef(QStringLiteral("b"), true, record, false), record + "b=1\t");
        QCOMPARE(SetRecordBoolDef(QStringLiteral("b"), false, record, true), record + "b=0\t");
        // True equals the default here, so the existing a=1 is removed and n=3 remains.
        QCOMPARE(SetRecordBoolDef(QStringLiteral("a"), true, record, true), QStringLiteral("n=3\t"));
        // The integer setters take the record before the number, the reverse of SetRecordBoolDef.
        // The number here does not fit in 32 bits, so it also shows that the value is handled at
        // 64.
        QCOMPARE(SetRecordIntDef(QStringLiteral("n"), record, 12345678901LL, 0),
            QStringLiteral("a=1\tn=12345678901\t"));
        QCOMPARE(SetRecordIntDef(QStringLiteral("n"), record, -1, -1), QStringLiteral("a=1\t"));
        // SetRecordInt never removes: 0 is a value.
        QCOMPARE(SetRecordInt(QStringLiteral("n"), record, 0), QStringLiteral("a=1\tn=0\t"));
        QCOMPARE(SetRecordInt(QStringLiteral("m"), QString(), -7), QStringLiteral("m=-7\t"));
        // The smallest qint64 has no positive counterpart in 64 bits. A writer or reader that
        // handled the sign by negating would overflow, so the value is taken through both.
        QCOMPARE(GetRecordInt64(QStringLiteral("n"),
                     SetRecordInt(QStringLiteral("n"), record, std::numeric_limits<qint64>::min()), 0),
            std::numeric_limits<qint64>::min());
    }

    void delimitedWriting_data()
    {
        // True calls SetDelimitedRecordValue with a bare key; false calls SetDelimitedValue, whose
        // key text is used as given and so carries its own "=".
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        QTest::newRow("replace middle") << false << "b=" << "9" << "a=1;b=2;c=3" << ";" << "a=1;b=9;c=3";
        // Other than with SetRecordValue, replacing the last entry adds the missing final
        // separator. Replacing a middle entry leaves the end of the record alone, as the row above
        // shows.
        QTest::newRow("replaced last gains a separator")
            << false << "b=" << "9" << "a=1;b=2" << ";" << "a=1;b=9;";
        QTest::newRow("replace first") << false << "A=" << "9" << "a=1;b=2;" << ";" << "A=9;b=2;";
        QTest::newRow("remove middle") << false << "b=" << "" << "a=1;b=2;c=3" << ";" << "a=1;c=3";
        QTest::newRow("remove last") << false << "b=" << "" << "a=1;b=2" << ";" << "a=1;";
        QTest::newRow("append") << false << "d=" << "4" << "a=1" << ";" << "a=1;d=4;";
        QTest::newRow("append after final separator") << false << "d=" << "4" << "a=1;" << ";" << "a=1;d=4;";
        QTest::newRow("append to empty") << false << "d=" << "4" << "" << ";" << "d=4;";
        QTest::newRow("empty value, absent") << false << "d=" << "" << "a=1" << ";" << "a=1";
        QTest::newRow("Swedish folding") << false << "Å=" << "2" << "x=0,å=1" << "," << "x=0,Å=2,";
        QTest::newRow("two-character separator")
            << false << "b=" << "9" << "a=1||b=2||c=3" << "||" << "a=1||b=9||c=3";
        // With TAB as the separator the result follows SetRecordEntry: "a=1" and not "a=1\t",
        // which the pattern of the semicolon row for removing the last entry would give.
        QTest::newRow("TAB works as SetRecordEntry") << false << "b=" << "" << "a=1\tb=2" << "\t" << "a=1";
        // Without a separator the entries cannot be told apart, so the record comes back
        // unchanged, even though "b=" matches its start.
        QTest::newRow("empty separator") << false << "b=" << "9" << "b=1" << "" << "b=1";
        QTest::newRow("named: = added") << true << "b" << "9" << "a=1;b=2;" << ";" << "a=1;b=9;";
        QTest::newRow("named: prefix key appends") << true << "a" << "9" << "ab=1;" << ";" << "ab=1;a=9;";
        QTest::newRow("named: removal steps") << true << "b" << "" << "a=1;b=2" << ";" << "a=1;";
        QTest::newRow("named: removal of the first") << true << "a" << "" << "a=1;b=2" << ";" << "b=2";
        // The named writer follows SetRecordValue for TAB and leaves "a=1\t", where the raw writer
        // gives "a=1" for the same input.
        QTest::newRow("named: removal with TAB") << true << "b" << "" << "a=1\tb=2" << "\t" << "a=1\t";
        QTest::newRow("named: empty key") << true << "" << "9" << "a=1;" << ";" << "a=1;";
    }

    void delimitedWriting()
    {
        QFETCH(bool, named);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, record);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        if (named)
            QCOMPARE(SetDelimitedRecordValue(key, value, record, separator), expected);
        else
            QCOMPARE(SetDelimitedValue(key, value, record, separator), expected);
    }

    void delimitedInt()
    {
        // n is the last entry, so its replacement ends with a semicolon that the input lacked. In
        // the second call the separator is TAB and the field is not the last, and the end of the
        // text stays as it was.
        QCOMPARE(SetDelimitedInt(QStringLiteral("n="), QStringLiteral("a=1;n=2"), QStringLiteral(";"), -12),
            QStringLiteral("a=1;n=-12;"));
        QCOMPARE(SetDelimitedInt(QStringLiteral("POS"), QStringLiteral("POS1\tX"), QStringLiteral("\t"), 5),
            QStringLiteral("POS5\tX"));
    }

    void renaming_data()
    {
        QTest::addColumn<QString>("oldKey");
        QTest::addColumn<QString>("newKey");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent key: unchanged") << "q" << "r" << "a=1\t" << "a=1\t";
        QTest::newRow("absent key, no final TAB: unchanged") << "q" << "r" << "a=1" << "a=1";
        // The value is carried over whole, "x=y" included. The entry for c is not touched, yet the
        // record gains a final TAB, which an absent key does not bring about.
        QTest::newRow("renamed in place") << "b" << "B2" << "a=1\tb=x=y\tc=3" << "a=1\tB2=x=y\tc=3\t";
        QTest::newRow("first duplicate only") << "a" << "z" << "a=1\ta=2\t" << "z=1\ta=2\t";
        QTest::newRow("new key given with =") << "a" << "z=" << "a=1\t" << "z=1\t";
        // The renamed entry is kept although its value is empty. Writing it back through
        // SetRecordValue would have deleted it.
        QTest::newRow("empty value kept as bare key") << "a" << "z" << "a=\tb=1\t" << "z=\tb=1\t";
        QTest::newRow("empty new key: unchanged") << "a" << "" << "a=1\t" << "a=1\t";
    }

    void renaming()
    {
        QFETCH(QString, oldKey);
        QFETCH(QString, newKey);
        QFETCH(QString, record);
        QFETCH(QString, expected);
        QCOMPARE(RenameRecordKey(oldKey, newKey, record), expected);
    }

    void setRecordKeyAt()
    {
        const QString record = QStringLiteral("a=1\tplain\t");
        // The plain field is replaced by a bare key: its text does not become the value of k.
        QCOMPARE(SetRecordKeyAt(1, QStringLiteral("k"), record), QStringLiteral("a=1\tk=\t"));
        QCOMPARE(SetRecordKeyAt(-1, QStringLiteral("k"), record), record);
        // The record has fields 0 and 1. Index 3 pads field 2 as an empty one, hence the two TABs
        // in a row, and then writes "k=" as field 3.
        QCOMPARE(SetRecordKeyAt(3, QStringLiteral("k"), record), QStringLiteral("a=1\tplain\t\tk=\t"));
    }

    void pipes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("written");
        const QString cmd = QStringLiteral("params=1|data=old|z=3");
        QTest::newRow("middle") << "data" << "2" << cmd << "old" << "params=1|data=2|z=3";
        QTest::newRow("first") << "PARAMS" << "x" << cmd << "1" << "PARAMS=x|data=old|z=3";
        // An empty value keeps the key as "z=", where SetRecordValue would remove it. Pipe records
        // also get no separator at the end.
        QTest::newRow("last") << "z" << "" << cmd << "3" << "params=1|data=old|z=";
        // The pipe goes in front of the new entry, and just when there is text before it: the
        // empty record becomes "data=2" without one.
        QTest::newRow("absent: appended") << "new" << "v" << cmd << "" << cmd + "|new=v";
        QTest::newRow("empty record") << "data" << "2" << "" << "" << "data=2";
        QTest::newRow("prefix of a longer key") << "dat" << "2" << cmd << "" << cmd + "|dat=2";
        QTest::newRow("= in the value") << "url" << "a=b" << "url=x=y" << "x=y" << "url=a=b";
        QTest::newRow("Swedish folding") << "Åtgärd" << "2" << "åtgärd=1" << "1" << "Åtgärd=2";
        QTest::newRow("TAB in the text is no separator")
            << "a" << "2" << "a=1\tb=2|c=3" << "1\tb=2" << "a=2|c=3";
    }

    void pipes()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, record);
        QFETCH(QString, read);
        QFETCH(QString, written);
        QCOMPARE(GetPipeValue(key, record), read);
        QCOMPARE(SetPipeValue(key, value, record), written);
        // Reads the expected text back, so each row also checks that the reader and the writer
        // agree on the format, the empty value included.
        QCOMPARE(GetPipeValue(key, written), value);
    }

    void tabFieldReading_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("fields"); // TabField 0..count-1
        QTest::newRow("empty text") << "" << 0 << QStringList {};
        // A TAB ends a field and does not open a new one after it. So "a" and "a\t" both have one
        // field, a lone TAB is one empty field, and only the empty text has none.
        QTest::newRow("lone TAB") << "\t" << 1 << QStringList { "" };
        QTest::newRow("one field") << "a" << 1 << QStringList { "a" };
        QTest::newRow("one field with TAB") << "a\t" << 1 << QStringList { "a" };
        QTest::newRow("empty middle field") << "a\t\tb" << 3 << QStringList { "a", "", "b" };
        QTest::newRow("empty last field") << "a\t\t" << 2 << QStringList { "a", "" };
        QTest::newRow("leading TAB") << "\ta\t" << 2 << QStringList { "", "a" };
    }

    void tabFieldReading()
    {
        QFETCH(QString, list);
        QFETCH(int, count);
        QFETCH(QStringList, fields);
        QCOMPARE(TabFieldCount(list), count);
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(TabField(i, list), fields[i]);
        // The count is the first index past the end, and reading there gives the empty string.
        QCOMPARE(TabField(count, list), QString());
        // A negative index reads field 0. For the empty list there is no such field, and value(0)
        // then returns an empty string where fields[0] would be out of range.
        QCOMPARE(TabField(-1, list), fields.value(0));
    }

    void tabFieldInt_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("signed") << "x\t-12\t" << 1 << -12;
        QTest::newRow("missing") << "x\t" << 3 << 99;
        // The text has the fields "", "" and "5". Index 1 is present but empty, which gives the
        // default just like a missing field.
        QTest::newRow("empty field") << "\t\t5" << 1 << 99;
        QTest::newRow("not an integer") << "1.5\t" << 0 << 99;
        // 3000000000 is above the 32-bit maximum of 2147483647, so the default is returned and not
        // a wrapped negative number.
        QTest::newRow("out of range") << "3000000000" << 0 << 99;
    }

    void tabFieldInt()
    {
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(int, expected);
        QCOMPARE(TabFieldInt(index, list, 99), expected);
    }

    void tabFieldWriting_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        // Setting past the end pads with empty fields: 0 and 1 are empty and x becomes field 2. A
        // successful write also leaves a final TAB, even where the list had none.
        QTest::newRow("set: empty list grows") << false << 2 << "" << "\t\tx\t";
        QTest::newRow("set: replace") << false << 1 << "a\tb\tc" << "a\tx\tc\t";
        QTest::newRow("set: append one") << false << 2 << "a\tb\t" << "a\tb\tx\t";
        QTest::newRow("set: first of empty") << false << 0 << "" << "x\t";
        QTest::newRow("set: negative") << false << -1 << "a\tb" << "a\tb";
        // An insert acts as if the list first grew until the index exists. The empty list gets an
        // empty field 0, x goes in before it, and the result has two fields.
        QTest::newRow("insert: empty list") << true << 0 << "" << "x\t\t";
        QTest::newRow("insert: front") << true << 0 << "a\tb\t" << "x\ta\tb\t";
        QTest::newRow("insert: middle") << true << 1 << "a\tb" << "a\tx\tb\t";
        QTest::newRow("insert: at the count leaves an empty field") << true << 2 << "a\tb\t" << "a\tb\tx\t\t";
        // The list "a" grows to a and three empty fields, the last being index 3; x is put in
        // front of that one. This gives a, two empty fields, x and an empty field.
        QTest::newRow("insert: past the end") << true << 3 << "a" << "a\t\t\tx\t\t";
        QTest::newRow("insert: negative") << true << -1 << "a\tb" << "a\tb";
    }

    void tabFieldWriting()
    {
        QFETCH(bool, insert);
        QFETCH(int, index);
        QFETCH(QString, list);
        QFETCH(QString, expected);
        const QString value = QStringLiteral("x");
        QCOMPARE(insert ? InsertTabField(index, list, value) : SetTabField(index, list, value), expected);
    }

    void deleteTabField_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        // The remaining fields are joined without a final TAB, while SetTabField and
        // InsertTabField end their result with one. Code that builds on the result by plain
        // appending must add the TAB itself.
        QTest::newRow("middle") << 1 << "a\tb\tc\t" << "a\tc";
        QTest::newRow("first") << 0 << "a\tb" << "b";
        // An index outside the list removes no field, but the text is still rebuilt, so the final
        // TAB goes.
        QTest::newRow("outside rejoins") << 5 << "a\tb\t" << "a\tb";
        QTest::newRow("negative rejoins") << -1 << "a\t\tb\t" << "a\t\tb";
        QTest::newRow("only field") << 0 << "a\t" << "";
        QTest::newRow("empty") << 0 << "" << "";
    }

    void deleteTabField()
    {
        QFETCH(int, index);
        QFETCH(QString, list);
        QFETCH(QString, expected);
        QCOMPARE(DeleteTabField(index, list), expected);
    }

    void tabListHelpers()
    {
        QCOMPARE(IndexOfTabItem(QStringLiteral("ÉN"), QStringLiteral("a\tén\t")), 1);
        QCOMPARE(IndexOfTabItem(QStringLiteral("x"), QStringLiteral("a\tb")), -1);
        // The empty text has no fields and therefore no empty field to find. In "a\t\tb" the
        // middle field is empty, so the same search gives 1.
        QCOMPARE(IndexOfTabItem(QString(), QString()), -1);
        QCOMPARE(IndexOfTabItem(QString(), QStringLiteral("a\t\tb")), 1);
        QCOMPARE(AddTrailingTab(QStringLiteral("a")), QStringLiteral("a\t"));
        QCOMPARE(AddTrailingTab(QStringLiteral("a\t")), QStringLiteral("a\t"));
        // The empty list stays empty. Adding a TAB would turn zero fields into one empty field.
        QCOMPARE(AddTrailingTab(QString()), QString());
        // Just one TAB is taken off. Removing both would drop an empty field and change the count
        // from 2 to 1.
        QCOMPARE(RemoveTrailingTab(QStringLiteral("a\t\t")), QStringLiteral("a\t"));
        QCOMPARE(RemoveTrailingTab(QStringLiteral("a")), QStringLiteral("a"));
        QCOMPARE(StringsToTabList({ "a", "", "b" }), QStringLiteral("a\t\tb\t"));
        QCOMPARE(StringsToTabList({}), QString());
        // A semicolon that was already in the text stays and can no longer be told from a
        // converted TAB. Turning "a;b;" back gives "a\tb\t" and not the text it came from.
        QCOMPARE(TabsToSemicolons(QStringLiteral("a\tb;")), QStringLiteral("a;b;"));
        QCOMPARE(SemicolonsToTabs(QStringLiteral("a;b\t")), QStringLiteral("a\tb\t"));
        QCOMPARE(TabsToPipes(QStringLiteral("a\tb|")), QStringLiteral("a|b|"));
        QCOMPARE(PipesToTabs(QStringLiteral("a|b\t")), QStringLiteral("a\tb\t"));
    }

    void flattening_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("flattened");
        QTest::addColumn<QString>("unflattened");
        QTest::newRow("TAB and CR LF") << "a\tb\r\nc" << "a;b\u00FFc" << "a\tb\r\nc";
        // The mark does not record which kind of break it replaced, so a lone CR or LF returns as
        // CR LF.
        QTest::newRow("CR only") << "a\rb\r" << "a\u00FFb\u00FF" << "a\r\nb\r\n";
        QTest::newRow("LF only") << "a\nb" << "a\u00FFb" << "a\r\nb";
        // When the text has a CR LF pair, just the pairs are converted, and the single LF and CR
        // stay in the flattened text. They are no TABs, so the record around them still holds
        // together.
        QTest::newRow("mixed keeps single breaks") << "a\r\nb\nc\rd" << "a\u00FFb\nc\rd" << "a\r\nb\nc\rd";
        QTest::newRow("semicolon comes back as TAB") << "x;y" << "x;y" << "x\ty";
        QTest::newRow("empty") << "" << "" << "";
    }

    void flattening()
    {
        QFETCH(QString, text);
        QFETCH(QString, flattened);
        QFETCH(QString, unflattened);
        QCOMPARE(FlattenLines(text), flattened);
        // Starts from the flattened column and not from the result above, so a row states both
        // directions on its own.
        QCOMPARE(UnflattenLines(flattened), unflattened);
        // A flattened text is a valid record value.
        const QString record
            = SetRecordValue(QStringLiteral("note"), FlattenLines(text), QStringLiteral("a=1\t"));
        QCOMPARE(GetRecordValue(QStringLiteral("note"), record), flattened);
        QCOMPARE(GetRecordValue(QStringLiteral("a"), record), QStringLiteral("1"));
    }

    // Many writes and reads against a list of entries: keys that fold alike,
    // prefixes of one another and values with "=" keep every other entry
    // intact and in order.
    void writerSequenceMatchesModel()
    {
        // Chosen to collide: a and A, Ärende and ärende fold together, é and É do not, and a is
        // the start of ab as ö is of Ö2. None is empty, which the key list below depends on.
        const QStringList keys { "a", "A", "ab", "Ärende", "ärende", "Å", "ö", "Ö2", "é", "É", "url", "b" };
        // The empty value causes removals; "=" and "x=y" test the split at the first "=", and the
        // two blanks must survive untrimmed. No value may hold a TAB, since that would split the
        // entry in the text but not in the model.
        const QStringList values { "", "1", "x=y", "Åsa", "a;b", "=", "0", "  " };
        // The seed is fixed, so the run makes the same choices each time and a failing step can be
        // reached again.
        QRandomGenerator random(20240611);
        QString record;
        ModelRecord model;
        // The record and the model carry over from step to step, so each write works on the result
        // of the earlier ones. An error in one step is caught there, before later writes can cover
        // it.
        for (int step = 0; step < 2000; ++step) {
            // The cast selects the int overload of bounded(). The upper bound is exclusive, so the
            // index stays within the list.
            const QString key = keys[random.bounded(int(keys.size()))];
            const QString value = values[random.bounded(int(values.size()))];
            record = SetRecordValue(key, value, record);
            model.set(key, value);
            QString expectedKeys;
            // Joins the keys the way RecordKeys does, with a TAB between them and none at the end.
            // The test for an empty string marks the first key, which works because no key is
            // empty.
            for (const auto& [k, v] : model.entries)
                expectedKeys += (expectedKeys.isEmpty() ? QString() : QStringLiteral("\t")) + k;
            // An empty record holds no "=", which RecordKeys returns as it is.
            QCOMPARE(RecordKeys(record), expectedKeys);
            // The record starts empty and is built by SetRecordValue alone, so it must be empty or
            // end with a TAB after every write, removals of the last entry included.
            QVERIFY(record.isEmpty() || record.endsWith(QLatin1Char('\t')));
            // Checks every key and not just the one written, so a write that damages a
            // neighbouring entry is noticed. Presence is checked too, because an absent key and an
            // empty value read alike.
            for (const QString& k : keys) {
                QCOMPARE(GetRecordValue(k, record), model.get(k));
                QCOMPARE(RecordHasKey(k, record), model.find(k) >= 0);
            }
        }
    }
};

// clang-format on

QTEST_GUILESS_MAIN(TestRecords)
#include "test_records.moc"
