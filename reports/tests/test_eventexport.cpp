/*
 * Checks how a visit event becomes export lines in files, as the loaded layouts prescribe. The
 * first tests call the text steps directly: event value, rules, replacements, placeholders, cells,
 * whole lines and file names. The others write layout files under a temporary data root, load
 * them, export events and compare the output bytes. The loaded layouts, app folder, clock and
 * prompter are shared by the whole process, so init sets them anew before each test and cleanup
 * releases the clock and prompter. Within a test, layouts must be on disk before
 * LoadEventExportLayouts is called.
 */
#include <QtTest>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "reports/eventexport.h"

namespace {

// The values exercise the awkward cases: letters outside ASCII, a semicolon and quotation marks
// inside a name, a line break inside NOTE, and Tidpunkt, which begins like the special name Tid.
const QString kRecord = QStringLiteral("Id=17\tFNAMN=Åsa\tENAMN=Öberg; \"Jr\"\tFORETAG=Test AB\t"
                                       "CHECKIN=2026-12-17 08:05\tSTATUS=2\tTidpunkt=morgon\tNOTE=rad1\r\nrad2\t");

// A file that cannot be opened gives a text with its path instead of empty bytes. A failed
// comparison then names the file, and a missing file is never equal to an empty one.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing " + path.toUtf8() + ">");
}

// Creates the parent folders and replaces old content. The local QFile closes on return, so the
// bytes are there for the next reader. A failing QVERIFY marks the test as failed but only leaves
// this helper; the caller goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One layout file in the data root's "sys/" from its settings entries and field lines.
void writeLayout(const QString& root, const QString& name, const QStringList& settings, const QStringList& fields)
{
    // The last entry needs its closing tab too: the entries "Version=1.0" and "Active=0" give
    // "Version=1.0\tActive=0\t". The root passed in must end with a slash, as "sys/" is added
    // directly.
    QStringList lines { settings.join(QLatin1Char('\t')) + QLatin1Char('\t') };
    lines += fields;
    writeBytes(root + QStringLiteral("sys/") + name + QStringLiteral(".eex"),
        Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Lists files only, without subfolders, and sorts by name, which the tests rely on when they take
// the last entry or compare whole lists. A folder that does not exist gives an empty list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestEventExport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eventValues_data();
    void eventValues();
    void rules_data();
    void rules();
    void replacements_data();
    void replacements();
    void tokens_data();
    void tokens();
    void cells_data();
    void cells();
    void lineWithoutFields();
    void nextFileName_data();
    void nextFileName();

    void fixtureFilesPerEventKind();
    void activeSwitchAndButton();
    void noLayoutsDoNothing();
    void failingLayoutDoesNotStopTheOthers();
    void singleFileHeaderOnlyWhenNew();
    void numberedFileIsNeverOverwritten();
    void twoProcessesShareOneFolder();
    void plannedLineWrittenOnce_data();
    void plannedLineWrittenOnce();

private:
    // Owns the data root of the current test. Replacing the pointer in init deletes the folder of
    // the previous one with everything in it.
    std::unique_ptr<QTemporaryDir> dir_;
    // Ends with a slash, so paths are built by plain concatenation.
    QString root_;
    // Prompt is handed a pointer to this object, so it must stay alive until cleanup takes it out
    // again.
    ScriptedPrompter prompter_;
};

// QtTest calls this before each test function and again for each data row, so files written for
// one row are not seen by the next. The app folder is set before the load, which is to find the
// new, still empty root.
void TestEventExport::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    root_ = dir_->path() + QLatin1Char('/');
    SetAppFolder(root_);
    Prompt::install(&prompter_);
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 15)));
    LoadEventExportLayouts(); // clears what an earlier test loaded
}

// Clearing the prompter drops the recorded questions, so a test that looks at the last one asked
// sees its own.
void TestEventExport::cleanup()
{
    Clock::reset();
    Prompt::install(nullptr);
    prompter_.clear();
}

void TestEventExport::eventValues_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QStringList>("values"); // kinds 0 to 7

    // The index in the list is the event kind. Kinds 1 to 5 default to their own number, and 6
    // (print) gives 3, the same as a change. Kinds 0 and 7 lie outside the range and give an empty
    // value.
    QTest::newRow("no key: defaults, print as change")
        << QString() << QStringList { "", "1", "2", "3", "4", "5", "3", "" };
    // An entry that is present but empty turns its kind off, while a missing entry gives the
    // default: NewP gives nothing, Edit gives X and the others keep their numbers.
    QTest::newRow("empty value leaves a kind out")
        << QStringLiteral("NewP=;Edit=X") << QStringList { "", "", "2", "X", "4", "5", "3", "" };
    QTest::newRow("keys ignore case") << QStringLiteral("newc=N;PRINT=P")
                                      << QStringList { "", "1", "N", "3", "4", "5", "P", "" };
}

void TestEventExport::eventValues()
{
    QFETCH(QString, events);
    QFETCH(QStringList, values);
    for (int kind = 0; kind <= 7; ++kind)
        QCOMPARE(EventValueForKind(kind, events), values.at(kind));
}

void TestEventExport::rules_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("passes");

    const QString anders = QStringLiteral("STATUS=2\tENAMN=ANDERSSON\t");
    QTest::newRow("no rules") << QString() << anders << true;
    // A rule is field:operator:value, and every rule in the list must hold. STATUS is 2, and
    // ANDERSSON begins with "And" when case is ignored, so both pass. Field names ignore case too.
    QTest::newRow("two rules, prefix ignoring case") << QStringLiteral("Status:=:2;Enamn:=:And*") << anders << true;
    QTest::newRow("second rule fails")
        << QStringLiteral("Status:=:2;Enamn:=:And*") << QStringLiteral("STATUS=3\tENAMN=ANDERSSON\t") << false;
    QTest::newRow("prefix does not match another name")
        << QStringLiteral("Enamn:=:And*") << QStringLiteral("ENAMN=Bergman\t") << false;
    // Commas separate alternatives, and a wildcard belongs only to the one it stands in. Annabel
    // does not begin with X and is not exactly Ann, so neither alternative matches.
    QTest::newRow("wildcard only on its own value")
        << QStringLiteral("Fnamn:=:X*,Ann") << QStringLiteral("FNAMN=Annabel\t") << false;
    QTest::newRow("percent is a wildcard too")
        << QStringLiteral("Fnamn:=:X%,Ann%") << QStringLiteral("FNAMN=Annabel\t") << true;
    QTest::newRow("not equal") << QStringLiteral("Status:<>:3") << anders << true;
    // The comparison is by text: "2024-01-01 08:00" starts with the whole limit and is longer, so
    // it sorts after it. A date limit therefore includes that whole day.
    QTest::newRow(">= as text, passes")
        << QStringLiteral("Checkin:>=:2024-01-01") << QStringLiteral("CHECKIN=2024-01-01 08:00\t") << true;
    QTest::newRow(">= as text, fails")
        << QStringLiteral("Checkin:>=:2024-01-01") << QStringLiteral("CHECKIN=2023-12-31 23:59\t") << false;
    // Uppercase B (66) comes before lowercase a (97) in character order. If case were ignored, b
    // would come after a and the rule would fail.
    QTest::newRow("< is case-sensitive") << QStringLiteral("Enamn:<:a") << QStringLiteral("ENAMN=B\t") << true;
    QTest::newRow("absent field is empty") << QStringLiteral("Extra:=:") << anders << true;
    // A rule that cannot be evaluated blocks the record and is not skipped, although STATUS does
    // hold the value 2.
    QTest::newRow("unknown operator never matches") << QStringLiteral("Status:~:2") << anders << false;
}

void TestEventExport::rules()
{
    QFETCH(QString, rules);
    QFETCH(QString, record);
    QFETCH(bool, passes);
    QCOMPARE(ExportRulesMatch(rules, record), passes);
}

void TestEventExport::replacements_data()
{
    QTest::addColumn<QString>("replace");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("result");

    // An item is field:from:to:options. With pv the text is replaced inside the value, with wv
    // only when it is the entire value, and cs makes the search case-sensitive.
    const QString pv = QStringLiteral("Foretag:AB:Aktiebolag:pv");
    QTest::newRow("pv in a value") << pv << "Test AB" << "Test Aktiebolag";
    QTest::newRow("pv ignores case") << pv << "ab test" << "Aktiebolag test";
    QTest::newRow("pv with cs keeps other case") << pv + ",cs" << "ab test" << "ab test";
    QTest::newRow("wv exact value") << QStringLiteral("Foretag:AB:Aktiebolag:wv") << "ab" << "Aktiebolag";
    QTest::newRow("wv leaves a longer value") << QStringLiteral("Foretag:AB:Aktiebolag:wv") << "Test AB" << "Test AB";
    // With both options the stricter wv decides: "Test AB" is not exactly "AB" and stays.
    QTest::newRow("wv wins over pv") << QStringLiteral("Foretag:AB:Aktiebolag:pv,wv") << "Test AB" << "Test AB";
    // Without options the result is the new text alone, "Aktiebolag", where pv would have kept
    // "Test" in front of it.
    QTest::newRow("no options: whole value replaced") << QStringLiteral("Foretag:AB:Aktiebolag:") << "Test AB"
                                                      << "Aktiebolag";
    QTest::newRow("to empty keeps the entry") << QStringLiteral("Foretag:AB::wv") << "AB" << "";
    // Each item works on the result of the one before: AB becomes X, and the second item turns
    // that X into Y. The order of the items therefore matters.
    QTest::newRow("items in turn") << QStringLiteral("Foretag:AB:X:pv;Foretag:X:Y:pv") << "AB" << "Y";
}

void TestEventExport::replacements()
{
    QFETCH(QString, replace);
    QFETCH(QString, value);
    QFETCH(QString, result);
    // ENAMN holds the searched text AB as well, so the comparison also shows that only the named
    // field is changed.
    const QString record = QStringLiteral("Id=1\tFORETAG=") + value + QStringLiteral("\tENAMN=AB\t");
    const QString changed = ApplyExportReplacements(replace, record);
    QCOMPARE(changed, QStringLiteral("Id=1\tFORETAG=") + result + QStringLiteral("\tENAMN=AB\t"));
    // An item for a field that the record lacks changes nothing and adds no entry.
    QCOMPARE(ApplyExportReplacements(QStringLiteral("Saknas:AB:X:pv"), record), record);
}

void TestEventExport::tokens_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("expanded");

    QTest::newRow("names and time") << "{fnamn} {enamn} {Tid}" << "Åsa Öberg 2026-12-17 09:30:15";
    // The record carries Event=99, but the event value passed in, 3, is used for both the name
    // Event and its Swedish caption.
    QTest::newRow("Event wins over a record key") << "{Event}/{Händelse}/{TIME}" << "3/3/2026-12-17 09:30:15";
    QTest::newRow("user") << "{User}:{inloggad}" << "anna:anna";
    // Special names must match in full. If a prefix were enough, {Tidpunkt} would give the time
    // where the record value "morgon" is wanted.
    QTest::newRow("names that only begin like a special name are data fields")
        << "{Tidpunkt}|{EventNr}|{UserCode}" << "morgon|E7|U1";
    // The number is the count of characters to keep: 2 of Öberg is "Öb". In the next row it
    // follows the [DB] tag directly, without a colon, and gives "Å".
    QTest::newRow("format after colon") << "{enamn:2}" << "Öb";
    QTest::newRow("tag and format") << "{fnamn[DB]1}" << "Å";
    // Values are inserted as they are and not searched again, so a visitor's text containing
    // {enamn} cannot pull in another field.
    QTest::newRow("record value with braces is not expanded") << "[{Note}]" << "[{enamn}]";
    // Everything from an opening brace without its partner is dropped, whereas a lone closing
    // brace, as in the next row, is copied as ordinary text.
    QTest::newRow("unclosed placeholder ends the text") << "a{fnamn" << "a";
    QTest::newRow("closing brace first") << "}x{enamn}" << "}xÖberg";
    QTest::newRow("absent field") << "<{Saknas}>" << "<>";
}

void TestEventExport::tokens()
{
    QFETCH(QString, formula);
    QFETCH(QString, expanded);
    // The Swedish settings apply as long as this object lives. The time in the expected texts is
    // the one that init fixes, not the real clock.
    LocaleSettings::Scope swedish(LocaleSettings::swedish());
    const QString record = QStringLiteral("FNAMN=Åsa\tENAMN=Öberg\tEvent=99\tTidpunkt=morgon\tEventNr=E7\t"
                                          "UserCode=U1\tNote={enamn}\t");
    QCOMPARE(ExpandExportTokens(formula, QStringLiteral("3"), record, QStringLiteral("anna")), expanded);
}

void TestEventExport::cells_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("qualifier");
    QTest::addColumn<QString>("cell");

    QTest::newRow("plain value unchanged") << "Åsa Öberg" << "\t" << "" << "Åsa Öberg";
    // Without a qualifier a separator inside a value would look like a new column, so it gives way
    // to a blank. With a qualifier, as in the next row, it can stay.
    QTest::newRow("separator without qualifier") << "a;b" << ";" << "" << "a b";
    QTest::newRow("separator inside qualifier kept") << "a;b" << ";" << "\"" << "\"a;b\"";
    // The inner quotation marks are doubled before the value is wrapped: sa "hej" becomes "sa
    // ""hej""", which lets a reader tell them from the closing mark.
    QTest::newRow("qualifier doubled") << "sa \"hej\"" << ";" << "\"" << "\"sa \"\"hej\"\"\"";
    QTest::newRow("apostrophe qualifier") << "O'Brien" << "," << "'" << "'O''Brien'";
    // CR LF counts as one break and gives one blank; a lone LF or CR gives one as well. Otherwise
    // one record could spread over several lines of the file.
    QTest::newRow("line breaks become a blank") << "rad1\r\nrad2\nrad3\rrad4" << "\t" << ""
                                                << "rad1 rad2 rad3 rad4";
    QTest::newRow("line breaks with CR LF separator") << "a\r\nb" << "\r\n" << "" << "a b";
    QTest::newRow("literal separator text") << "x||y" << "||" << "" << "x y";
}

void TestEventExport::cells()
{
    QFETCH(QString, value);
    QFETCH(QString, separator);
    QFETCH(QString, qualifier);
    QFETCH(QString, cell);
    QCOMPARE(ExportCell(value, separator, qualifier), cell);
}

void TestEventExport::lineWithoutFields()
{
    ExportLineSettings settings;
    const QString record = QStringLiteral("FNAMN=Åsa\tENAMN=Ö\tTOM=\t");
    // Without export fields the line is the event value followed by the record's own values. TOM
    // is empty but keeps its column, hence the tab at the end.
    QCOMPARE(BuildExportLine("1", record, {}, {}, settings, nullptr, nullptr), QStringLiteral("1\tÅsa\tÖ\t"));
    settings.includeNames = true;
    QCOMPARE(BuildExportLine("1", record, {}, {}, settings, nullptr, nullptr),
        QStringLiteral("Event=1\tFNAMN=Åsa\tENAMN=Ö\tTOM="));
    // Every line has one column per export field, empty values included.
    settings.includeNames = false;
    settings.separator = QStringLiteral("{semi}");
    // The three formulas give an empty text, Åsa and an empty text, so two semicolons stand around
    // the name and the column count stays at three.
    QCOMPARE(BuildExportLine("1", record, { "A", "B", "C" }, { "{TOM}", "{FNAMN}", "" }, settings, nullptr, nullptr),
        QStringLiteral(";Åsa;"));
}

void TestEventExport::nextFileName_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("next");

    // The next number is the highest one found plus one, so a gap such as 02 to 06 is not filled.
    QTest::newRow("after the highest") << QStringList { "exp01.exp", "exp07.exp" } << "exp" << "" << 2 << "exp08.exp";
    QTest::newRow("empty folder") << QStringList {} << "exp" << "" << 2 << "exp01.exp";
    QTest::newRow("no prefix, width 8") << QStringList {} << "" << "" << 8 << "00000001.exp";
    // Compared as texts, exp99 would come last and the next name would be exp100, which is already
    // there. As numbers 100 is the highest, giving 101.
    QTest::newRow("found as numbers, not texts")
        << QStringList { "exp99.exp", "exp100.exp", "exp7.exp" } << "exp" << "" << 2 << "exp101.exp";
    // The width only pads with zeros and is not a limit: 99 is followed by 100 even at width 2.
    QTest::newRow("counter outgrows the width") << QStringList { "exp99.exp" } << "exp" << "" << 2 << "exp100.exp";
    QTest::newRow("names that are no number are skipped")
        << QStringList { "exp05.exp", "expzz.exp", "exp03b.exp" } << "exp" << "" << 2 << "exp06.exp";
    // Only names with the right prefix, suffix and extension count. b999_x.exp and a011_x.txt are
    // passed over, so 010 is the highest and 011 is free.
    QTest::newRow("prefix and suffix")
        << QStringList { "a004_x.exp", "a010_x.exp", "b999_x.exp", "a011_x.txt" } << "a" << "_x" << 3 << "a011_x.exp";
}

void TestEventExport::nextFileName()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(int, width);
    QFETCH(QString, next);
    const QString folder = root_ + QStringLiteral("ut/");
    QVERIFY(QDir().mkpath(folder));
    for (const QString& name : existing)
        writeBytes(folder + name, "x");
    QCOMPARE(NextExportFileName(folder, QStringLiteral("exp"), prefix, suffix, width), folder + next);
}

// The fixture's three layouts for every event kind; each output file is
// compared byte for byte with the reviewed file of the same name.
void TestEventExport::fixtureFilesPerEventKind()
{
    LocaleSettings::Scope swedish(LocaleSettings::swedish());
    const QString fixture = QStringLiteral(ZZ_TEST_DATA "/eventexport/");
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("sys")));
    // QFile::copy does not create folders, which is why sys is made first, and the layouts must
    // all be in place before the load below.
    for (const QString& name : filesIn(fixture + QStringLiteral("sys")))
        QVERIFY(QFile::copy(fixture + QStringLiteral("sys/") + name, root_ + QStringLiteral("sys/") + name));
    QVERIFY(LoadEventExportLayouts());
    QCOMPARE(EventExportLayouts().size(), 3);

    // Entry 0 is unused, so the array can be indexed by kind. The six counts add up to 13 writes:
    // eight go to the numbered files listed at the end and five to logg.txt.
    const int expectedLines[7] = { 0, 3, 2, 2, 1, 3, 2 }; // per kind: besok, alla and logg as the layouts allow
    for (int kind = 1; kind <= 6; ++kind) {
        // The order of the kinds is part of the expected result, since it decides both the file
        // numbers and the order of the lines in logg.txt.
        const EventExportResult result = ExportVisitEvent(kind, kRecord, QStringLiteral("anna"));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.written, expectedLines[kind]);
    }
    QCOMPARE(ExportVisitEvent(7, kRecord, QStringLiteral("anna")).written, 0);

    const QString expected = fixture + QStringLiteral("expected/");
    QStringList compared;
    // The empty name stands for ut/ itself. Its subfolders are not listed again there, because
    // filesIn returns files only.
    for (const QString& sub : { QStringLiteral("besok"), QStringLiteral("alla"), QString() }) {
        const QString folder = root_ + QStringLiteral("ut/") + (sub.isEmpty() ? QString() : sub + QLatin1Char('/'));
        for (const QString& name : filesIn(folder)) {
            const QString relative = (sub.isEmpty() ? QString() : sub + QLatin1Char('/')) + name;
            compared.append(relative);
            QCOMPARE(readBytes(folder + name), readBytes(expected + relative));
        }
    }
    // The list of names is compared as well, since the loop above looks only at files that exist
    // and would not notice a missing one.
    QCOMPARE(compared,
        QStringList({ "besok/exp01.exp", "besok/exp02.exp", "besok/exp03.exp", "besok/exp04.exp",
            "besok/exp05.exp", "besok/exp06.exp", "alla/a001_x.txt", "alla/a002_x.txt", "logg.txt" }));
}

void TestEventExport::activeSwitchAndButton()
{
    writeLayout(root_, QStringLiteral("av"),
        { "Version=1.0", "FileDir=\\ut\\", "FileName=av.txt", "Active=0", "ExportButton=1" }, { "Namn={FNAMN}" });
    writeLayout(root_, QStringLiteral("pa"), { "Version=1.0", "FileDir=\\ut\\", "FileName=pa.txt" }, { "Namn={ENAMN}" });
    QVERIFY(LoadEventExportLayouts());
    // The button is offered for a layout with ExportButton=1 even when Active=0, since the two
    // settings are independent.
    QVERIFY(EventExportHasButton());

    // Only pa is written: it has no Active key and counts as active, while av is switched off. The
    // button export below does the opposite and reaches av only.
    QCOMPARE(ExportEvent(3, kRecord, QStringLiteral("u")).written, 1);
    QVERIFY(!QFile::exists(root_ + QStringLiteral("ut/av.txt")));
    QCOMPARE(ExportEventByButton(3, kRecord, QStringLiteral("u")).written, 1);
    QCOMPARE(readBytes(root_ + QStringLiteral("ut/av.txt")), Cp1252::encode(QStringLiteral("Åsa\r\n")));
    // Forced: the manual export writes an inactive layout, and only the one asked for.
    QCOMPARE(ExportEventWithLayout(0, 3, kRecord, true, nullptr, nullptr, QStringLiteral("u")).written, 1);
    // Both writes to av are lines of the same file, the second one added after the first. pa still
    // has the single line from the ordinary export.
    QCOMPARE(readBytes(root_ + QStringLiteral("ut/av.txt")), Cp1252::encode(QStringLiteral("Åsa\r\nÅsa\r\n")));
    QCOMPARE(readBytes(root_ + QStringLiteral("ut/pa.txt")), Cp1252::encode(QStringLiteral("Öberg; \"Jr\"\r\n")));
}

void TestEventExport::noLayoutsDoNothing()
{
    QVERIFY(!LoadEventExportLayouts());
    QVERIFY(!EventExportHasButton());
    const EventExportResult result = ExportVisitEvent(1, kRecord, QStringLiteral("u"));
    QVERIFY(result.ok());
    // Having no layouts is not an error: the result is ok with nothing written, and no EventExport
    // folder appears in the data root.
    QCOMPARE(result.written, 0);
    QVERIFY(!QFileInfo::exists(root_ + QStringLiteral("EventExport")));
}

void TestEventExport::failingLayoutDoesNotStopTheOthers()
{
    writeBytes(root_ + QStringLiteral("log.txt"), QByteArray()); // switches the opt-in log on
    // The first layout's output file is a folder, so it cannot be opened for writing.
    QVERIFY(QDir().mkpath(root_ + QStringLiteral("ut/upptagen.txt")));
    writeLayout(root_, QStringLiteral("a_fel"), { "Version=1.0", "FileDir=\\ut\\", "FileName=upptagen.txt" },
        { "Namn={FNAMN}" });
    writeLayout(root_, QStringLiteral("b_ok"), { "Version=1.0", "FileDir=\\ut\\b\\" }, { "Namn={FNAMN}" });
    LoadEventExportLayouts();

    // a_fel fails first and b_ok still writes its file. The error starts with the layout's name,
    // so the user can see which one to look at, and the same text goes to the log.
    const EventExportResult result = ExportVisitEvent(2, kRecord, QStringLiteral("u"));
    QCOMPARE(result.written, 1);
    QCOMPARE(result.errors.size(), 1);
    QVERIFY2(result.errors.first().startsWith(QStringLiteral("a_fel: Kan inte skriva exportfilen")),
        qPrintable(result.errorText()));
    QVERIFY(result.errors.first().contains(QStringLiteral("upptagen.txt")));
    // Without FilePrefix and FileNumLength the name is the bare number at the default width of
    // eight digits.
    QCOMPARE(filesIn(root_ + QStringLiteral("ut/b")), QStringList { "00000001.exp" });
    QVERIFY(readBytes(root_ + QStringLiteral("log.txt")).contains("Eventexport a_fel: Kan inte skriva exportfilen"));

    // An output folder that cannot be created is told, and the next layout still runs.
    writeBytes(root_ + QStringLiteral("fil"), "x");
    writeLayout(root_, QStringLiteral("a_fel"), { "Version=1.0", "FileDir=\\fil\\under\\" }, { "Namn={FNAMN}" });
    LoadEventExportLayouts();
    const EventExportResult second = ExportVisitEvent(2, kRecord, QStringLiteral("u"));
    QCOMPARE(second.written, 1);
    QCOMPARE(second.errors.size(), 1);
    QVERIFY(prompter_.asked().last().text.contains(QStringLiteral("Kan inte skapa katalog")));
}

void TestEventExport::singleFileHeaderOnlyWhenNew()
{
    writeLayout(root_, QStringLiteral("en"),
        { "Version=1.0", "FileDir=\\ut\\", "FileName=en.txt", "FieldNames=1", "Separator={Comma}" },
        { "Fnamn={FNAMN}", "Enamn={ENAMN}" });
    LoadEventExportLayouts();
    // The first export creates the file and writes the header before its line; the second finds
    // the file and adds only a line. With FieldNames=1 the cells themselves also carry their
    // names.
    ExportEvent(1, QStringLiteral("FNAMN=A\tENAMN=B\t"), QString());
    ExportEvent(3, QStringLiteral("FNAMN=C\tENAMN=D\t"), QString());
    QCOMPARE(readBytes(root_ + QStringLiteral("ut/en.txt")),
        QByteArray("Fnamn,Enamn\r\nFnamn=A,Enamn=B\r\nFnamn=C,Enamn=D\r\n"));

    // A file left without its last line end gets one before the next line.
    writeBytes(root_ + QStringLiteral("ut/en.txt"), "gammal rad");
    ExportEvent(3, QStringLiteral("FNAMN=E\tENAMN=F\t"), QString());
    // The old file gets no header, because it already existed. Without the added line end the new
    // line would continue on "gammal rad".
    QCOMPARE(readBytes(root_ + QStringLiteral("ut/en.txt")), QByteArray("gammal rad\r\nFnamn=E,Enamn=F\r\n"));

    // Without export fields the header line is empty.
    writeLayout(root_, QStringLiteral("en"), { "Version=1.0", "FileDir=\\ut\\", "FileName=tom.txt", "FieldNames=1" }, {});
    LoadEventExportLayouts();
    ExportEvent(3, QStringLiteral("FNAMN=G\t"), QString());
    // The header has no fields to name but still takes a line. The record line then names its
    // values, starting with Event, and the tab that closes the record adds no column.
    QCOMPARE(readBytes(root_ + QStringLiteral("ut/tom.txt")), QByteArray("\r\nEvent=3\tFNAMN=G\r\n"));
}

void TestEventExport::numberedFileIsNeverOverwritten()
{
    writeLayout(root_, QStringLiteral("nr"), { "Version=1.0", "FileDir=\\ut\\", "FilePrefix=exp", "FileNumLength=2" },
        { "Namn={FNAMN}" });
    LoadEventExportLayouts();
    // 99 is the highest number and the width is 2, so the new file must be exp100. It sorts before
    // exp7 in the list below because names are compared as text.
    writeBytes(root_ + QStringLiteral("ut/exp99.exp"), "äldre");
    writeBytes(root_ + QStringLiteral("ut/exp7.exp"), "äldre");
    QCOMPARE(ExportEvent(3, kRecord, QString()).written, 1);
    QCOMPARE(filesIn(root_ + QStringLiteral("ut")), QStringList({ "exp100.exp", "exp7.exp", "exp99.exp" }));
    QCOMPARE(readBytes(root_ + QStringLiteral("ut/exp99.exp")), QByteArray("äldre"));
    QCOMPARE(readBytes(root_ + QStringLiteral("ut/exp100.exp")), Cp1252::encode(QStringLiteral("Åsa\r\n")));
}

// A planned line whose writer stopped (a crash) is written by the next
// attempt exactly once: before the file was touched it is written, after it
// was written it is found and left alone, also when another desk wrote after
// it or took the number it had chosen.
void TestEventExport::plannedLineWrittenOnce_data()
{
    QTest::addColumn<bool>("numbered");
    QTest::addColumn<bool>("written"); // the first attempt wrote the line before it stopped
    QTest::addColumn<QByteArray>("between"); // what another desk wrote before the second attempt
    QTest::newRow("single file, stopped before writing") << false << false << QByteArray();
    QTest::newRow("single file, written, not marked") << false << true << QByteArray();
    QTest::newRow("single file, written, another desk after it") << false << true << QByteArray("Annan\r\n");
    QTest::newRow("numbered, stopped before creating") << true << false << QByteArray();
    QTest::newRow("numbered, written, not marked") << true << true << QByteArray();
    QTest::newRow("numbered, its number taken meanwhile") << true << false << QByteArray("Annan\r\n");
}

void TestEventExport::plannedLineWrittenOnce()
{
    QFETCH(bool, numbered);
    QFETCH(bool, written);
    QFETCH(QByteArray, between);
    if (numbered)
        writeLayout(root_, QStringLiteral("nr"), { "Version=1.0", "FileDir=\\ut\\", "FilePrefix=exp", "FileNumLength=2" },
            { "Namn={FNAMN}" });
    else
        writeLayout(root_, QStringLiteral("en"), { "Version=1.0", "FileDir=\\ut\\", "FileName=en.txt" }, { "Namn={FNAMN}" });
    LoadEventExportLayouts();
    // Earlier output is put in place so that the numbered case continues with exp02, and the
    // single file shows whether its old line survives.
    writeBytes(root_ + (numbered ? QStringLiteral("ut/exp01.exp") : QStringLiteral("ut/en.txt")), "Tidigare\r\n");
    EventExportResult planned;
    // Planning gives one payload for the one layout and leaves the output alone; the line is
    // written only when the payload is delivered.
    const QStringList payloads = PlanVisitEventExport(3, kRecord, QString(), &planned);
    QCOMPARE(payloads.size(), 1);
    QVERIFY(filesIn(root_ + QStringLiteral("ut")).size() == 1); // planning writes nothing

    FollowUpItem item;
    item.payload = payloads.first();
    QString saved;
    // Returning false after the progress is saved stops the delivery at that point, like a crash
    // between choosing the place and writing the line. The outcome is then Retry.
    const FollowUpProgress stopAfterSaving = [&saved](const QString& progress) {
        saved = progress;
        return false;
    };
    const FollowUpProgress keep = [&saved](const QString& progress) {
        saved = progress;
        return true;
    };
    // The progress is saved in both cases, so the second attempt knows where the first one meant
    // to write.
    const FollowUpOutcome first = DeliverExportFollowUp(item, written ? keep : stopAfterSaving);
    QCOMPARE(first.result, written ? FollowUpOutcome::Done : FollowUpOutcome::Retry);
    QVERIFY(!saved.isEmpty());
    if (!between.isEmpty()) {
        if (numbered)
            writeBytes(root_ + QStringLiteral("ut/exp02.exp"), between);
        else
            writeBytes(root_ + QStringLiteral("ut/en.txt"), readBytes(root_ + QStringLiteral("ut/en.txt")) + between);
    }
    // The item comes back with the saved progress even if the first attempt finished, as it would
    // if the desk stopped before marking it done.
    item.progress = saved;
    item.attempts = 2;
    QCOMPARE(DeliverExportFollowUp(item, keep).result, FollowUpOutcome::Done);

    const QByteArray line = Cp1252::encode(QStringLiteral("Åsa\r\n"));
    if (numbered) {
        const QStringList files = filesIn(root_ + QStringLiteral("ut"));
        // exp01 and the planned line make two files. If another desk took exp02, the line moves on
        // to exp03, giving three, and in both cases it is in the last file by name.
        QCOMPARE(files.size(), between.isEmpty() ? 2 : 3);
        QCOMPARE(readBytes(root_ + QStringLiteral("ut/") + files.last()), line);
        if (!between.isEmpty())
            QCOMPARE(readBytes(root_ + QStringLiteral("ut/exp02.exp")), between);
    } else {
        // If the line was written before, it must stay ahead of the other desk's line and not be
        // repeated after it. In the single-file row that stopped early, between is empty.
        const QByteArray expected = written ? QByteArray("Tidigare\r\n") + line + between : QByteArray("Tidigare\r\n") + line;
        QCOMPARE(readBytes(root_ + QStringLiteral("ut/en.txt")), expected);
    }
}

// Two desks (processes) export 500 events each into one folder: every event
// gets its own numbered file and its own line of the shared single file.
void TestEventExport::twoProcessesShareOneFolder()
{
    writeLayout(root_, QStringLiteral("nr"), { "Version=1.0", "FileDir=\\delad\\", "FilePrefix=exp", "FileNumLength=4" },
        { "Desk={DESK}", "Nr={NR}" });
    writeLayout(root_, QStringLiteral("logg"), { "Version=1.0", "FileDir=\\delad\\", "FileName=alla.log" },
        { "Desk={DESK}", "Nr={NR}" });
    const int perDesk = 500;
    QProcess a;
    QProcess b;
    // start() does not wait, so both writers are running before the loop below waits for either
    // one. That overlap is what puts the shared folder to the test.
    for (auto [process, desk] : { std::pair { &a, "A" }, std::pair { &b, "B" } }) {
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QStringLiteral(ZZ_EXPORT_WRITER),
            { root_, QString::fromLatin1(desk), QString::number(perDesk) });
    }
    for (QProcess* process : { &a, &b }) {
        // The limit is in milliseconds: 240000 gives each writer up to four minutes.
        QVERIFY(process->waitForFinished(240000));
        QCOMPARE(process->exitCode(), 0);
    }

    const QString folder = root_ + QStringLiteral("delad/");
    QStringList numbered = QDir(folder).entryList({ "*.exp" }, QDir::Files);
    // If both desks had taken the same number, one file would have replaced the other and there
    // would be fewer than 1000.
    QCOMPARE(numbered.size(), 2 * perDesk);
    QSet<QByteArray> contents;
    for (const QString& name : numbered)
        contents.insert(readBytes(folder + name));
    QSet<QByteArray> lines;
    // Splitting removes the line feed but leaves the carriage return, so only the line feed is put
    // back. The empty piece after the last line end is skipped.
    for (const QByteArray& line : readBytes(folder + QStringLiteral("alla.log")).split('\n')) {
        if (!line.isEmpty())
            lines.insert(line + '\n');
    }
    // A set hides duplicates, so the line ends are counted too. Exactly 1000 lines, with all 1000
    // expected ones found below, means that each was written once and none was mixed with another.
    QCOMPARE(readBytes(folder + QStringLiteral("alla.log")).count('\n'), 2 * perDesk);
    for (const char* desk : { "A", "B" }) {
        for (int i = 1; i <= perDesk; ++i) {
            const QByteArray line = QByteArray(desk) + '\t' + QByteArray::number(i) + "\r\n";
            QVERIFY2(contents.contains(line), line.constData());
            QVERIFY2(lines.contains(line), line.constData());
        }
    }
    // All the numbers have four digits, so the name order is the number order. With 1000 files
    // from 0001 to 1000 there can be no gap.
    QCOMPARE(numbered.first(), QStringLiteral("exp0001.exp"));
    QCOMPARE(numbered.last(), QStringLiteral("exp1000.exp"));
}

QTEST_GUILESS_MAIN(TestEventExport)
#include "test_eventexport.moc"
