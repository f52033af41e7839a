// Templates filled from a dataset row and from records, and their value formats.
#include <QTest>

#include "data/dataset.h"
#include "data/datasettemplates.h"

#include "foundation/datetimevalue.h"
#include "foundation/localesettings.h"

namespace {

// Checks how templates are expanded from a dataset row and from a tab-separated record, and how a
// single value is formatted. The helpers build one in-memory dataset row that the dataset tests
// share as input, and each table-driven slot takes its rows from the slot with the _data suffix.
// The locale is set once for the whole run. The clock and the directory lookup are global to the
// process: tests set them as needed, and the cleanup after every data row puts them back.
DatasetField field(const QString& name, FieldType type)
{
    DatasetField f;
    f.name = name;
    f.type = type;
    return f;
}

// One row: NAMN Anna, ID 55120, GILTFROM 2024-05-10 14:30, TEL 08-123,
// AKTIV true, BILD bytes, KOD "  x  ", TEXT "{ORT}", ORT Lund.
void fill(Dataset& ds, bool withCrlfField = false, const QString& account = QString())
{
    // TOM gets no value below, so it stands for the empty field that a width still pads with
    // blanks.
    QList<DatasetField> fields { field("NAMN", FieldType::WideString), field("ID", FieldType::Integer),
                                 field("GILTFROM", FieldType::WideString), field("TEL", FieldType::WideString),
                                 field("AKTIV", FieldType::Boolean), field("BILD", FieldType::Blob),
                                 field("KOD", FieldType::WideString), field("TEXT", FieldType::Memo), field("ORT", FieldType::WideString),
                                 field("TOM", FieldType::WideString), field("sAMAccountName", FieldType::WideString) };
    // A real field named crlf changes what {crlf} means, so it is added only on request; otherwise
    // the name yields a line break.
    if (withCrlfField)
        fields << field("crlf", FieldType::WideString);
    ds.openInMemory(fields);
    ds.append();
    ds.setValue("NAMN", "Anna");
    ds.setValue("ID", 55120);
    ds.setValue("GILTFROM", "2024-05-10 14:30");
    ds.setValue("TEL", "08-123");
    ds.setValue("AKTIV", true);
    ds.setValue("BILD", QByteArray("\x01\x02"));
    ds.setValue("KOD", "  x  ");
    ds.setValue("TEXT", "{ORT}");
    ds.setValue("ORT", "Lund");
    // With the default argument the row has no account, which keeps the directory lookup from
    // being asked.
    ds.setValue("sAMAccountName", account);
    if (withCrlfField)
        ds.setValue("crlf", "fält");
    ds.post();
}

} // namespace

// clang-format off
class TestDatasetTemplates : public QObject {
    Q_OBJECT

private slots:
    // The expected month names, MAJ for MMMM and Maj for Mmmm, depend on the Swedish locale.
    void initTestCase() { LocaleSettings::setCurrent(LocaleSettings::swedish()); }
    // Runs after each data row, also when a check has failed and left the test early. The
    // installed lookup captures a local list by reference, so it must not outlive its test.
    void cleanup()
    {
        Clock::reset();
        SetDirectoryAttributeLookup(nullptr);
    }

    void formatValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("result");
        QTest::newRow("no format")          << "abc"   << ""     << "abc";
        // A width keeps the last characters: 4 of "55120" leaves "5120". Shorter values are filled
        // on the left, digits with zeros and text with blanks.
        QTest::newRow("width cuts the end") << "55120" << "4"    << "5120";
        QTest::newRow("width pads zeros")   << "12"    << "4"    << "0012";
        QTest::newRow("width pads blanks")  << "ab"    << "4"    << "  ab";
        QTest::newRow("empty gets blanks")  << ""      << "4"    << "    ";
        QTest::newRow("negative width")     << "Annika" << "-3"  << "ika";
        // Start and count are 1-based: "1,3" cuts "08-" from "08-123", then the part after & turns
        // the hyphen into a blank.
        QTest::newRow("cut")                << "08-123" << "1,3&-, " << "08 ";
        // A count of 0 means up to the end, so start 4 gives "123".
        QTest::newRow("cut to end")         << "08-123" << "4,0" << "123";
        QTest::newRow("cut from end")       << "Annika" << "-1,3" << "ika";
        // A start that is no number reads as 0, and the count then acts as a width: the last three
        // characters.
        QTest::newRow("start 0 is width")   << "Annika" << "*,3" << "ika";
        QTest::newRow("replace all")        << "a-b-c" << "1,0&-,+" << "a+b+c";
        // Replaced text is not searched again. Each "a" becomes "aa" once, giving four letters,
        // where a repeated search would not end.
        QTest::newRow("replace once each")  << "aa"    << "1,0&a,aa" << "aaaa";
        // An absurd width leaves the value as it is instead of building a string of that length.
        QTest::newRow("huge width")         << "x"     << "99999999" << "x";
        QTest::newRow("date")               << "2024-05-10 14:30" << "Date|d MMMM yyyy" << "10 MAJ 2024";
        QTest::newRow("date title case")    << "2024-05-10" << "date|d Mmmm" << "10 Maj";
        // A date format on text that is no date gives an empty string, while an unknown format, as
        // in the next row, returns the value unchanged.
        QTest::newRow("no date")            << "snart" << "Date|yyyy" << "";
        QTest::newRow("other text")         << "abc"   << "x"    << "abc";
    }
    void formatValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QTEST(FormatTemplateValue(value, format), "result");
    }

    void expandDataset_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("result");
        QTest::newRow("fields")            << "{NAMN}, {ORT}" << "Anna, Lund";
        QTest::newRow("ignoring case")     << "{namn}" << "Anna";
        // The five blanks before the bar are one from the template and four from the padded empty
        // TOM.
        QTest::newRow("formats")           << "{GILTFROM:Date|d MMMM yyyy} {ID:4} {TOM:4}|" << "10 MAJ 2024 5120     |";
        // After a bracketed tag the width follows directly: the last 3 of 55120 are "120".
        QTest::newRow("tag form")          << "{ID[x]3}" << "120";
        // With a colon before the bracket neither number is applied and the whole value comes out.
        QTest::newRow(": before [")        << "{ID:3[x]9}" << "55120";
        QTest::newRow("[ without ]")       << "{ID[x}" << "";
        QTest::newRow("cut and replace")   << "{TEL:1,3&-, }" << "08 ";
        QTest::newRow("boolean, binary")   << "{AKTIV}/{BILD}/" << "1//";
        QTest::newRow("trailing blanks")   << "[{KOD}]" << "[  x]";
        // Braces inside a value become brackets, so that a field's content is not taken for
        // another field and expanded in turn.
        QTest::newRow("value not expanded") << "{TEXT}" << "[ORT]";
        QTest::newRow("doubled braces")    << "{{literal}} {NAMN}" << "{{literal}} Anna";
        QTest::newRow("%7B written")       << "%7Bx%7D" << "{{x}}";
        QTest::newRow("stray closing")     << "} {NAMN} }" << "} Anna }";
        QTest::newRow("unclosed")          << "{NAMN} {open" << "Anna {open";
        QTest::newRow("unknown field")     << "<{NOPE}>" << "<>";
        QTest::newRow("crlf")              << "a{CRLF}b" << "a\r\nb";
        QTest::newRow("date names")        << "{Date} {dagens datum} {Now}" << "2024-05-10 2024-05-10 2024-05-10 09:05";
    }
    void expandDataset()
    {
        QFETCH(QString, templateText);
        QFETCH(QString, result);
        // The date names read the program clock; the 30 seconds set here show that {Now} stops at
        // minutes.
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 5, 30)));
        Dataset ds;
        fill(ds);
        QCOMPARE(ExpandDatasetTemplate(templateText, &ds), result);
    }

    void expandDatasetEdges()
    {
        Dataset crlf;
        fill(crlf, true);
        QCOMPARE(ExpandDatasetTemplate(QStringLiteral("{crlf}"), &crlf), QStringLiteral("fält"));
        QCOMPARE(ExpandDatasetTemplate(QStringLiteral("{{x}} {NAMN}"), nullptr), QStringLiteral("{{x}} {NAMN}"));
        // Braces that a format re-creates are neutralised too, so the loop ends.
        QCOMPARE(ExpandDatasetTemplate(QStringLiteral("{TEXT:1,0&O,{}"), &crlf), QStringLiteral("[[RT]"));
    }

    // Over a directory import the row's account looks up the attributes the
    // row lacks; a field of the row, or a row without an account, looks up nothing.
    void directoryAttributes()
    {
        QStringList asked;
        SetDirectoryAttributeLookup([&asked](const QString& account, const QString& attribute) {
            asked << account + QLatin1Char('/') + attribute;
            return attribute == QLatin1String("otherTelephone") ? QStringLiteral("111;222") : QString();
        });
        Dataset ds;
        fill(ds, false, QStringLiteral("anna.a"));
        // {NOPE:3} finds nothing and is padded to three blanks, which with the template's own
        // blank makes four after Lund.
        QCOMPARE(ExpandDatasetTemplate(QStringLiteral("{otherTelephone} {ORT} {NOPE:3}"), &ds), QStringLiteral("111;222 Lund    "));
        // ORT is missing from the list because the row has that field; the others are asked in
        // template order.
        QCOMPARE(asked, (QStringList { "anna.a/otherTelephone", "anna.a/NOPE" }));
        Dataset without;
        fill(without);
        // Emptied so that the last check speaks for the second expansion alone.
        asked.clear();
        QCOMPARE(ExpandDatasetTemplate(QStringLiteral("{otherTelephone}"), &without), QString());
        QVERIFY(asked.isEmpty());
    }

    void expandRecord_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("result");
        QTest::newRow("braces")        << "{" << "}" << "{ENAMN}, {ORT:2}" << "Åström, nd";
        QTest::newRow("own braces")    << "<" << ">" << "<ENAMN> {ORT}" << "Åström {ORT}";
        QTest::newRow("value braces")  << "<" << ">" << "<NOT>" << "a [b] c";
        QTest::newRow("no crlf name")  << "{" << "}" << "{crlf}|" << "|";
        // Doubled braces have no meaning in a record template: the first closing brace ends an
        // unknown name, which gives nothing, and the second is left over.
        QTest::newRow("no doubled braces") << "{" << "}" << "{{ENAMN}}" << "}";
    }
    void expandRecord()
    {
        QFETCH(QString, open);
        QFETCH(QString, close);
        QFETCH(QString, templateText);
        // A record is a run of name=value pairs, each ended by a tab.
        const QString record = QStringLiteral("ENAMN=Åström\tORT=Lund\tNOT=a <b> c\t");
        QTEST(ExpandRecordTemplate(open, record, templateText, close), "result");
        // An empty record returns the template untouched instead of blanking its fields.
        QCOMPARE(ExpandRecordTemplate(open, QString(), templateText, close), templateText);
    }

    void fieldNames()
    {
        // Names come in template order with repeats kept and a tab after each. Formats and tags
        // are stripped, and doubled braces and the empty {} are skipped.
        QCOMPARE(TemplateFieldNames(QStringLiteral("{A} {B:4} {{C}} {A} {D[x]} {}")), QStringLiteral("A\tB\tA\tD\t"));
        QVERIFY(TemplateHasFormat(QStringLiteral("x {A} {B:4}")));
        QVERIFY(TemplateHasFormat(QStringLiteral("{D[t]5}")));
        // A tag with nothing after its bracket is not a format, and a colon inside doubled braces
        // does not count.
        QVERIFY(!TemplateHasFormat(QStringLiteral("{A} {{B:4}} {C[x]}")));
    }
};
// clang-format on

QTEST_GUILESS_MAIN(TestDatasetTemplates)
#include "test_datasettemplates.moc"
