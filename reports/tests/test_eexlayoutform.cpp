/*
 * Checks the two-way conversion between an export layout's text lines and the form the layout
 * editor works on. A layout is a list of lines: the first is one settings record of tab-ended
 * key=value entries, and the others are one export field each. The tests fill a form or start from
 * given lines, pass them through WriteEexLayoutLines and ReadEexLayoutLines, and compare the text
 * or the form that comes back. One test takes the same path through a real file and compares its
 * bytes. The field list is the only shared value and is constant, so the tests can run in any
 * order.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "reports/eexlayoutform.h"

namespace {

// The desk hands its visit list's field name = caption record.
const QString kDeskFields = EexEditorFieldList(
    QStringLiteral("FNAMN=Förnamn\tENAMN=Efternamn\tFORETAG=Företag\tCHECKIN=Incheckad\t"), 1);

QString settingsOf(const QStringList& lines)
{
    return lines.first();
}

} // namespace

class TestEexLayoutForm : public QObject {
    Q_OBJECT

private slots:
    void newLayoutSavedUnchanged();
    void events_data();
    void events();
    void captionsRoundTrip();
    void rulesKeepFieldNames();
    void unknownKeysSurviveWithVersion();
    void fieldRowWithComment();
    void singleFileAndSeparators();
    void fileRoundTripIsByteStable();
    void repeatedKeysSettleAtTheFirstSave_data();
    void repeatedKeysSettleAtTheFirstSave();
    void fallbackFieldLists();
};

void TestEexLayoutForm::newLayoutSavedUnchanged()
{
    EexLayoutForm form;
    // The index is written as a name, so 1 becomes "Application=vmvisitor6" in the record below.
    form.application = 1; // the desk's index
    const QString s = settingsOf(WriteEexLayoutLines(form, kDeskFields));
    // Comparing the whole record pins the order of the keys and the closing tab as well as the
    // values. Keys such as Active and ExportButton are written even for an untouched form, while
    // FileExt and Events are left out.
    QCOMPARE(s,
        QStringLiteral("Version=1.0\tApplication=vmvisitor6\tFileNumLength=8\tSeparator={Tab}\tFieldNames=0\t"
                       "Active=1\tExportButton=0\t"));
    QVERIFY(!RecordHasKey(QStringLiteral("FileExt"), s));
    QVERIFY(!RecordHasKey(QStringLiteral("Events"), s));
}

void TestEexLayoutForm::events_data()
{
    QTest::addColumn<int>("untick"); // -1: none
    QTest::addColumn<QString>("newValue"); // for Edit, empty: unchanged
    QTest::addColumn<QString>("events"); // written; empty: no key

    QTest::newRow("defaults write no key") << -1 << "" << "";
    // One deviation from the defaults makes the whole list appear. Index 3 is DelC: unticked, it
    // keeps its name with nothing after "=", which tells it apart from an entry that is missing
    // altogether.
    QTest::newRow("unticked delete card") << 3 << "" << "NewP=1;NewC=2;Edit=3;DelC=;DelP=5;Print=3";
    // Only index 2 (Edit) changes, from 3 to 9, yet the other five are written out with their
    // default values.
    QTest::newRow("changed value") << -1 << "9" << "NewP=1;NewC=2;Edit=9;DelC=4;DelP=5;Print=3";
}

void TestEexLayoutForm::events()
{
    QFETCH(int, untick);
    QFETCH(QString, newValue);
    QFETCH(QString, events);
    EexLayoutForm form;
    if (untick >= 0)
        form.eventOn[size_t(untick)] = false;
    if (!newValue.isEmpty())
        form.eventValue[2] = newValue;
    const QStringList lines = WriteEexLayoutLines(form, kDeskFields);
    QCOMPARE(GetRecordValue(QStringLiteral("Events"), settingsOf(lines)), events);

    const EexLayoutForm back = ReadEexLayoutLines(lines, kDeskFields);
    QCOMPARE(back.eventOn, form.eventOn);
    // An unticked event has no value in the record, so its old value cannot come back. The form
    // then holds the default for that index, ready if the box is ticked again.
    for (int i = 0; i < EexLayoutForm::kEvents; ++i)
        QCOMPARE(back.eventValue[size_t(i)], form.eventOn[size_t(i)] ? form.eventValue[size_t(i)] : EexEventDefault(i));

    // A ticked box left empty writes no value, so the default applies at run time.
    EexLayoutForm empty;
    // The NewP entry disappears completely here. Writing "NewP=" instead would read back as an
    // unticked event.
    empty.eventValue[0].clear();
    QCOMPARE(GetRecordValue(QStringLiteral("Events"), settingsOf(WriteEexLayoutLines(empty, kDeskFields))),
        QStringLiteral("NewC=2;Edit=3;DelC=4;DelP=5;Print=3"));
}

void TestEexLayoutForm::captionsRoundTrip()
{
    EexLayoutForm form;
    // The formula is written by replacing captions with field names. {Förnamn} becomes {FNAMN},
    // and {Efternamn[DB]} becomes {ENAMN[DB]} with its tag kept. {Efternamn:3} stays as typed, and
    // {Händelse} becomes {Event} although it is not among the four desk captions.
    form.fields.append({ QStringLiteral("Namn"), QStringLiteral("{Förnamn} {Efternamn[DB]} {Efternamn:3} {Händelse}"), {} });
    form.formatPhoto = QStringLiteral("\\foto\\{Företag}");
    const QStringList lines = WriteEexLayoutLines(form, kDeskFields);
    QCOMPARE(lines.at(1), QStringLiteral("Namn={FNAMN} {ENAMN[DB]} {Efternamn:3} {Event}"));
    QCOMPARE(GetRecordValue(QStringLiteral("FormatPhoto"), lines.first()), QStringLiteral("\\foto\\{FORETAG}"));
    const EexLayoutForm back = ReadEexLayoutLines(lines, kDeskFields);
    // The untranslated {Efternamn:3} must also come back as it was, so the comparison covers the
    // full formula and not just the replaced parts.
    QCOMPARE(back.fields.first().formula, form.fields.first().formula);
    QCOMPARE(back.formatPhoto, form.formatPhoto);
}

void TestEexLayoutForm::rulesKeepFieldNames()
{
    EexLayoutForm form;
    // Rules are joined with ";" and their three parts with ":", so the comma in "And*,Berg" stays
    // inside the value. Unlike formulas, rules hold the field name itself, and the caption is
    // looked up for display only.
    form.rules.append({ QStringLiteral("ENAMN"), QStringLiteral("="), QStringLiteral("And*,Berg") });
    form.rules.append({ QStringLiteral("Okänd"), QStringLiteral(">="), QStringLiteral("2") });
    const QStringList lines = WriteEexLayoutLines(form, kDeskFields);
    QCOMPARE(GetRecordValue(QStringLiteral("Rules"), lines.first()), QStringLiteral("ENAMN:=:And*,Berg;Okänd:>=:2"));
    QCOMPARE(EexFieldCaption(QStringLiteral("ENAMN"), kDeskFields), QStringLiteral("Efternamn"));
    // A name that the field list lacks is its own caption, so a rule on an unknown field still
    // shows something and is not lost when saved.
    QCOMPARE(EexFieldCaption(QStringLiteral("Okänd"), kDeskFields), QStringLiteral("Okänd"));
    const EexLayoutForm back = ReadEexLayoutLines(lines, kDeskFields);
    QCOMPARE(back.rules.size(), 2);
    QCOMPARE(back.rules.at(1).op, QStringLiteral(">="));

    // The first and third flags add "cs" and "pv"; the middle one is false and adds nothing. The
    // list text then shows the searched text followed by the options in parentheses.
    form.replacements.append(EexReplacementItem(QStringLiteral("FORETAG"), QStringLiteral("AB"),
        QStringLiteral("Aktiebolag"), true, false, true));
    QCOMPARE(form.replacements.first(), QStringLiteral("FORETAG:AB:Aktiebolag:cs,pv"));
    QCOMPARE(EexReplacementShownFrom(form.replacements.first()), QStringLiteral("AB (cs,pv)"));
}

void TestEexLayoutForm::unknownKeysSurviveWithVersion()
{
    // A Version key in the record is what keeps keys the form does not know. Egen stays in its
    // place between Version and FileExt, while 0.9 is replaced by 1.0 on writing.
    const QStringList withVersion { QStringLiteral("Version=0.9\tEgen=behåll\tFileExt=csv\t") };
    const QString s = settingsOf(WriteEexLayoutLines(ReadEexLayoutLines(withVersion, kDeskFields), kDeskFields));
    QCOMPARE(GetRecordValue(QStringLiteral("Egen"), s), QStringLiteral("behåll"));
    QVERIFY(s.startsWith(QStringLiteral("Version=1.0\tEgen=behåll\tFileExt=csv\t")));

    // Without a Version key the unknown Egen is dropped, but the known FileExt is still read and
    // written.
    const QStringList oldRecord { QStringLiteral("Egen=tappas\tFileExt=csv\t") };
    const QString t = settingsOf(WriteEexLayoutLines(ReadEexLayoutLines(oldRecord, kDeskFields), kDeskFields));
    QVERIFY(!RecordHasKey(QStringLiteral("Egen"), t));
    QCOMPARE(GetRecordValue(QStringLiteral("FileExt"), t), QStringLiteral("csv"));
}

void TestEexLayoutForm::fieldRowWithComment()
{
    // The name ends at the first "=", and " // " starts the comment, which may itself contain "=".
    // "Tom=" has an empty formula and still counts as a field.
    const QStringList lines { QStringLiteral("Version=1.0\t"), QStringLiteral("Namn={FNAMN} // för och = efter"),
        QStringLiteral("Tom=") };
    const EexLayoutForm form = ReadEexLayoutLines(lines, kDeskFields);
    QCOMPARE(form.fields.size(), 2);
    QCOMPARE(form.fields.at(0).name, QStringLiteral("Namn"));
    QCOMPARE(form.fields.at(0).formula, QStringLiteral("{Förnamn}"));
    QCOMPARE(form.fields.at(0).comment, QStringLiteral("för och = efter"));
    QCOMPARE(WriteEexLayoutLines(form, kDeskFields).mid(1), lines.mid(1));
}

void TestEexLayoutForm::singleFileAndSeparators()
{
    // A FileName makes the layout a single file, so numbered is false and FileExt is not written
    // back. {semi} is brought to the spelling {Semi}. ImagePhoto finds the export field Foto, but
    // ImageSign names no field in these lines and is cleared.
    const QStringList lines { QStringLiteral("Version=1.0\tFileName=ut.txt\tFileExt=exp\tSeparator={semi}\t"
                                             "TextSeparator=\"\tImagePhoto=Foto\tImageSign=Borta\t"),
        QStringLiteral("Foto={PERSONNR}") };
    EexLayoutForm form = ReadEexLayoutLines(lines, kDeskFields);
    QVERIFY(!form.numbered);
    QCOMPARE(form.fileName, QStringLiteral("ut.txt"));
    QCOMPARE(form.separator, QStringLiteral("{Semi}"));
    QCOMPARE(form.textSeparator, QStringLiteral("\""));
    QCOMPARE(form.photoField, QStringLiteral("Foto"));
    QCOMPARE(form.signField, QString()); // no export field of that name: "(Används ej)"
    const QString s = settingsOf(WriteEexLayoutLines(form, kDeskFields));
    QVERIFY(!RecordHasKey(QStringLiteral("FileExt"), s));
    QVERIFY(!RecordHasKey(QStringLiteral("ImageSign"), s));
    QCOMPARE(GetRecordValue(QStringLiteral("Separator"), s), QStringLiteral("{Semi}"));

    // A separator need not be one of the named ones: "||" is kept as plain text. The text
    // separator {ingen} is stored by leaving its key out.
    form.separator = QStringLiteral("||");
    form.textSeparator = QStringLiteral("{ingen}");
    const QString t = settingsOf(WriteEexLayoutLines(form, kDeskFields));
    QCOMPARE(ReadEexLayoutLines({ t }, kDeskFields).separator, QStringLiteral("||"));
    QVERIFY(!RecordHasKey(QStringLiteral("TextSeparator"), t));
}

void TestEexLayoutForm::fileRoundTripIsByteStable()
{
    QTemporaryDir dir;
    // The app folder must be set before writing, because FileDir is stored relative to it: the
    // folder plus /Export/ becomes "\Export\".
    SetAppFolder(dir.path());
    // The temporary folder starts empty, so a successful write also shows that the missing folders
    // on the way to the file are created.
    const QString path = dir.path() + QStringLiteral("/sys/ny/besök.eex");
    EexLayoutForm form;
    form.application = 1;
    form.fileDir = dir.path() + QStringLiteral("/Export/");
    form.fields.append({ QStringLiteral("Företag"), QStringLiteral("{Företag}"), QStringLiteral("å") });
    QString error;
    QVERIFY2(WriteEexLayout(path, form, kDeskFields, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The same QFile is opened again below, and QFile::open() fails on a file that is still open.
    file.close();
    QVERIFY(bytes.contains(Cp1252::encode(QStringLiteral("FileDir=\\Export\\\t"))));
    QVERIFY(bytes.endsWith(Cp1252::encode(QStringLiteral("\r\nFöretag={FORETAG} // å\r\n"))));

    EexLayoutForm back;
    QVERIFY(ReadEexLayout(path, kDeskFields, &back, &error));
    // The form just read is written over its own source file. Equal bytes mean that opening and
    // saving without a change leaves the layout as it was.
    QVERIFY(WriteEexLayout(path, back, kDeskFields, &error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);

    QVERIFY(!ReadEexLayout(dir.path() + QStringLiteral("/saknas.eex"), kDeskFields, &back, &error));
    QVERIFY(error.contains(QStringLiteral("saknas.eex")));
}

void TestEexLayoutForm::repeatedKeysSettleAtTheFirstSave_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value"); // as read, and as read after every save
    QTest::newRow("repeated empty key") << "Version=1.0\tClient=\tClient=\tClient=\t" << "Client" << "";
    // The first copy of a key counts even when it is empty, so a later "Kund AB" does not fill it
    // in. Key case makes no difference: FILEEXT and fileext are copies of FileExt.
    QTest::newRow("empty copy before a value") << "Version=1.0\tClient=\tClient=Kund AB\t" << "Client" << "";
    QTest::newRow("empty copy before a value, other case")
        << "Version=1.0\tFileExt=\tFILEEXT=csv\tfileext=txt\t" << "FileExt" << "";
    QTest::newRow("repeated value") << "Version=1.0\tClient=A\tClient=B\t" << "Client" << "A";
    // Version differs from the other keys: whatever its copies hold, the written value is 1.0.
    QTest::newRow("repeated version") << "Version=0.9\tVersion=\tVersion=2\t" << "Version" << "1.0";
    QTest::newRow("repeated key the editor does not show") << "Version=1.0\tEgen=\tEgen=\t" << "Egen" << "";
}

void TestEexLayoutForm::repeatedKeysSettleAtTheFirstSave()
{
    QFETCH(QString, settings);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QStringList lines { settings, QStringLiteral("Namn={FNAMN}") };
    // The first save may change the text, for instance by dropping copies, so it is only checked
    // for the value. From then on the lines must be stable.
    QStringList saved = WriteEexLayoutLines(ReadEexLayoutLines(lines, kDeskFields), kDeskFields);
    QCOMPARE(GetRecordValue(key, settingsOf(saved)), value);
    // Each pass starts from the same saved lines, but since the result must equal them, a pass
    // also stands for one more save in a row.
    for (int save = 0; save < 3; ++save) {
        const QStringList again = WriteEexLayoutLines(ReadEexLayoutLines(saved, kDeskFields), kDeskFields);
        QCOMPARE(again, saved);
        QCOMPARE(GetRecordValue(key, settingsOf(again)), value);
    }
}

void TestEexLayoutForm::fallbackFieldLists()
{
    // With no list from the desk, index 1 gives a record of name=caption pairs, read by key. Index
    // 0 gives bare captions separated by tabs, read by position, with other words for the three
    // special entries at the end.
    const QString zozuror = EexEditorFieldList(QString(), 1);
    QCOMPARE(RecordKeyAt(0, zozuror), QStringLiteral("Id"));
    QCOMPARE(GetRecordValue(QStringLiteral("GILTTOM"), zozuror), QStringLiteral("Giltigt tom"));
    QVERIFY(zozuror.endsWith(QStringLiteral("Event=Händelse\tTime=Klockslag\tUser=Användare\t")));
    const QString other = EexEditorFieldList(QString(), 0);
    QCOMPARE(TabField(0, other), QStringLiteral("KortID"));
    QCOMPARE(TabField(24, other), QStringLiteral("Fält20"));
    QVERIFY(other.endsWith(QStringLiteral("Fält20\tHändelse\tTid\tInloggad\t")));
}

QTEST_GUILESS_MAIN(TestEexLayoutForm)
#include "test_eexlayoutform.moc"
