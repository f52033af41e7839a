/*
 * Checks folder listing, file details, file times, name cleaning, folder creation, copying and
 * mount-table lookup against real files in a temporary folder. Qt Test calls init() before each
 * test function and each data row, so a test may change or add files freely. real() gives a path
 * in the case used on disk, while given() writes the folder in lower case, so a call through
 * given() passes only when the name is resolved without regard to case. The list behind
 * FileList(), the application folder and the Swedish locale scope are shared state that init()
 * sets again each time.
 */
#include <QtTest>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/datetimevalue.h"
#include "foundation/filelists.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "platform/netshares.h"

// A folder of pictures as the layout library sees one: mixed-case names, an
// empty file, a hidden file, a folder named like a picture, a read-only file.
class TestFileLists : public QObject {
    Q_OBJECT

private slots:
    void init();

    // Qt Test pairs a slot with the slot of the same name plus "_data", which supplies its rows.
    // Renaming one of the two without the other breaks the pair.
    void listing_data();
    void listing();
    void emptyOrMissingFolder();
    void listFilesByPaths();
    void baseNamesWithoutClearing();
    void detailRows();
    void formattedRowsAppend();
    void sizeToKbText_data();
    void sizeToKbText();
    void missingFile();
    void fileTimes();
    void safeFileName_data();
    void safeFileName();
    void folders();
    void forceFolderFailure();
    void shellCopyFiles_data();
    void shellCopyFiles();
    void shellCopyRefusesMissingSource();
    void waitUntilFileFree();
    void fileTypes();
    void universalNames_data();
    void universalNames();

private:
    // Exact spelling on disk, for building files and for checking them with Qt's own classes,
    // which on a case-sensitive file system do no case matching.
    QString real(const QString& name) const { return dir_->path() + QStringLiteral("/Bilder/") + name; }
    // The folder as a caller writes it, in another case than on disk.
    QString given() const { return dir_->path() + QStringLiteral("/bilder/"); }
    // A failed QVERIFY in here returns from the helper and not from the calling test, though the
    // test is still marked as failed.
    void write(const QString& path, qint64 size) const;

    // Owns the folder on disk: replacing the pointer deletes the previous folder with all that a
    // test left in it.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<LocaleSettings::Scope> locale_;
};

void TestFileLists::write(const QString& path, qint64 size) const
{
    // Creates missing parent folders too, which shellCopyFiles() needs to place a file in
    // "Kopior/Ny" before any copy has run.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.write(QByteArray(int(size), 'x')) == size);
}

void TestFileLists::init()
{
    // Ends the old scope before the next one begins. With the assignment alone, the new scope
    // would be constructed first and the old one destroyed after it.
    locale_.reset();
    locale_ = std::make_unique<LocaleSettings::Scope>(LocaleSettings::swedish());
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    // Paths with a leading backslash, such as "\\BILDER" in folders(), are looked up below this
    // folder.
    SetAppFolder(dir_->path());
    // The sizes are picked for the kB texts in detailRows(): 0 bytes, exactly 1024 and a single
    // byte each take a different path through the rounding.
    write(real(QStringLiteral("b.jpg")), 0);
    write(real(QStringLiteral("A.JPG")), 1024);
    write(real(QStringLiteral("c.png")), 1);
    write(real(QStringLiteral("d.PNG")), 1536);
    write(real(QStringLiteral("noext")), 10);
    write(real(QStringLiteral(".hidden.jpg")), 10);
    write(real(QStringLiteral("readonly.jpg")), 10);
    QVERIFY(QFile::setPermissions(real(QStringLiteral("readonly.jpg")), QFile::ReadOwner | QFile::ReadGroup));
    // Its name matches "*.jpg", yet the listings expect three JPEG files, so a folder must be
    // skipped by kind and not by name.
    QVERIFY(QDir().mkpath(real(QStringLiteral("sub.jpg"))));
    // FileList() hands out the list itself, so entries from the previous test would still be
    // there.
    FileList().clear();
}

// The names are expected mask by mask in the order the masks are given, and sorted without regard
// to case within one mask. ".hidden.jpg" and "sub.jpg" appear in no row.
void TestFileLists::listing_data()
{
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("countFiles"); // CountFiles splits at every ";"

    const QStringList jpegs { "A.JPG", "b.jpg", "readonly.jpg" };
    const QStringList pngs { "c.png", "d.PNG" };
    const QStringList all { "A.JPG", "b.jpg", "c.png", "d.PNG", "noext", "readonly.jpg" };
    QTest::newRow("JPEG then PNG") << "*.jpg;*.png" << jpegs + pngs << 5;
    // Listing stops at the empty piece and gives the 3 JPEG files, while CountFiles passes over it
    // and adds both sides: 3 + 2 = 5.
    QTest::newRow("empty piece ends the list") << "*.jpg;;*.png" << jpegs << 5;
    QTest::newRow("empty list is *.*") << "" << all << 6;
    // "noext" is expected here as well, so "*.*" cannot be treated as a plain wildcard that
    // demands a dot.
    QTest::newRow("*.* also without a dot") << "*.*" << all << 6;
    // Both masks match the same three files because case is ignored, and nothing removes
    // duplicates: 3 + 3 = 6.
    QTest::newRow("a file matching twice is listed twice") << "*.jpg;*.JPG" << jpegs + jpegs << 6;
    // A mask that ends in a dot selects names that have none, so "noext" is the one hit.
    QTest::newRow("names without a dot") << "*." << QStringList { "noext" } << 1;
    QTest::newRow("single character") << "?.png" << pngs << 2;
    QTest::newRow("no match") << "zzz*" << QStringList {} << 0;
}

// Sends the same masks through the listing functions in turn. They differ in what they store (full
// path, name, or name without extension) and in where, but must agree on files, order and count.
void TestFileLists::listing()
{
    QFETCH(QString, masks);
    QFETCH(QStringList, names);
    QFETCH(int, countFiles);

    QStringList full;
    QStringList bases;
    for (const QString& name : names) {
        // Full names keep the folder as the caller wrote it, "/bilder/", and take the file name as
        // it is on disk.
        full << given() + name;
        // Uses FileNameOnly for the expected values, so this shows that the two functions agree.
        // Literal base names are compared in baseNamesWithoutClearing().
        bases << FileNameOnly(name, false);
    }
    QCOMPARE(ListFiles(given(), masks), int(names.size()));
    QCOMPARE(FileList(), full);
    // Without the closing separator the result must be the same, so the listing adds it before it
    // joins folder and name.
    QCOMPARE(ListFiles(dir_->path() + QStringLiteral("/bilder"), masks), int(names.size()));
    QCOMPARE(FileList(), full);
    QCOMPARE(ListFileNames(given(), masks), int(names.size()));
    QCOMPARE(FileList(), names);
    // The stale entry shows that a caller's own list is replaced and not added to.
    QStringList own { "stale" };
    QCOMPARE(ListFileNamesTo(given(), masks, own), int(names.size()));
    QCOMPARE(own, names);
    QCOMPARE(ListFileBaseNames(given(), masks), int(names.size()));
    QCOMPARE(FileList(), bases);
    QCOMPARE(CountFiles(given(), masks), countFiles);
}

// An empty folder name and a folder that does not exist both give 0, but the functions differ in
// whether the earlier content of the list survives.
void TestFileLists::emptyOrMissingFolder()
{
    // ListFiles empties the shared list even when it has no folder to look in.
    FileList() = QStringList { "old" };
    QCOMPARE(ListFiles(QString(), QStringLiteral("*.jpg")), 0);
    QVERIFY(FileList().isEmpty());

    QStringList rows { "old row" };
    QCOMPARE(ListFileDetails(QString(), QString(), &rows), 0);
    QCOMPARE(ListFileDetailsFormatted(QString(), QString(), &rows), 0);
    QCOMPARE(rows, QStringList { "old row" });
    // "old.txt" keeps its extension here, so an empty folder name returns before the step that
    // strips entries already in the list.
    FileList() = QStringList { "old.txt" };
    QCOMPARE(ListFileBaseNamesEx(QString(), QString(), false), 0);
    QCOMPARE(FileList(), QStringList { "old.txt" });
    QCOMPARE(CountFiles(QString(), QString()), 0);

    // The order of the next calls matters: the formatted variant leaves the rows alone, whereas
    // ListFileDetails clears them and would hide that.
    const QString missing = dir_->path() + QStringLiteral("/saknas/");
    QCOMPARE(ListFileDetailsFormatted(missing, QString(), &rows), 0);
    QCOMPARE(rows, QStringList { "old row" });
    QCOMPARE(ListFileDetails(missing, QString(), &rows), 0);
    QVERIFY(rows.isEmpty());
    QCOMPARE(ListFiles(missing, QString()), 0);
    QVERIFY(FileList().isEmpty());
}

void TestFileLists::listFilesByPaths()
{
    // Semicolons and TABs both separate entries, and each entry has its own folder. Expected
    // counts in order are 2 PNG files, 1 for "A*.jpg", 0 for "noext*", then 6 and 6 for the whole
    // folder, 15 in all.
    const QString paths = given() + QStringLiteral("*.png;") + given() + QStringLiteral("A*.jpg\t")
        + dir_->path() + QStringLiteral("/Bilder/noext*\t") + given() + u';' + dir_->path() + QStringLiteral("/bilder");
    QStringList all;
    for (const char* name : { "A.JPG", "b.jpg", "c.png", "d.PNG", "noext", "readonly.jpg" })
        all << given() + QLatin1String(name);
    // The two whole-folder entries repeat files already listed, so duplicates are kept here too.
    const QStringList expected = QStringList { given() + "c.png", given() + "d.PNG", given() + "A.JPG" } + all + all;
    // An entry without a dot is a folder as a whole: "…/noext*" names none, and
    // "…/bilder" (without its separator) lists everything in it.
    QCOMPARE(ListFilesByPaths(paths), int(expected.size()));
    QCOMPARE(FileList(), expected);
}

void TestFileLists::baseNamesWithoutClearing()
{
    FileList() = QStringList { "x.tar.gz", "/p/y.txt" };
    // Without clearing, the old entries stay first and lose their last extension as well:
    // "x.tar.gz" becomes "x.tar", and "/p/y.txt" keeps its path. The result 4 is the length of the
    // whole list, 2 old and 2 new.
    QCOMPARE(ListFileBaseNamesEx(given(), QStringLiteral("*.png"), false), 4);
    QCOMPARE(FileList(), (QStringList { "x.tar", "/p/y", "c", "d" }));
    QCOMPARE(ListFileBaseNamesEx(given(), QStringLiteral("*.png"), true), 2);
    QCOMPARE(FileList(), (QStringList { "c", "d" }));
}

// A row is name, size, date and folder, each followed by a TAB. The name comes from the disk and
// the folder from the caller.
void TestFileLists::detailRows()
{
    const TDateTime afternoon = EncodeDate(2023, 6, 1) + EncodeTime(13, 45, 10);
    // A time of exactly midnight is printed as the date alone, which the row for "A.JPG" expects.
    const TDateTime midnight = EncodeDate(2023, 6, 2);
    // The time in the middle position is the modification time, the one the rows show. The zeros
    // leave the other two as they are.
    QVERIFY(SetFileTimes(real(QStringLiteral("b.jpg")), 0, afternoon, 0));
    QVERIFY(SetFileTimes(real(QStringLiteral("A.JPG")), 0, midnight, 0));
    QVERIFY(SetFileTimes(real(QStringLiteral("c.png")), 0, afternoon, 0));

    QStringList rows;
    // "?.jpg" takes the one-letter names and so keeps "readonly.jpg", whose time is not set here,
    // out of the comparison.
    QCOMPARE(ListFileDetails(given(), QStringLiteral("?.jpg;c.png"), &rows), 3);
    // Sizes are whole kilobytes plus one, with zero left for an empty file: 1024 bytes give 1 + 1
    // = 2 kB, 1 byte gives 0 + 1 = 1 kB.
    QCOMPARE(rows, (QStringList { "A.JPG\t2 kB\t2023-06-02\t" + given() + "\t",
                                  "b.jpg\t0 kB\t2023-06-01 13:45:10\t" + given() + "\t",
                                  "c.png\t1 kB\t2023-06-01 13:45:10\t" + given() + "\t" }));
    QCOMPARE(ListFileDetailsGlobal(given(), QStringLiteral("?.jpg;c.png")), 3);
    QCOMPARE(FileList(), rows);

    // The formatted rows and a single file's row count an empty file as 1 kB.
    QStringList formatted;
    QCOMPARE(ListFileDetailsFormatted(given(), QStringLiteral("b.jpg"), &formatted), 1);
    QCOMPARE(formatted, QStringList { "b.jpg\t1 kB\t2023-06-01 13:45:10\t" + given() + "\t" });
    QCOMPARE(FileDetails(given() + QStringLiteral("B.JPG")),
             "b.jpg\t1 kB\t2023-06-01 13:45:10\t" + given() + "\t");
    QCOMPARE(FileSizeText(real(QStringLiteral("b.jpg"))), QStringLiteral("1 kB"));
    QCOMPARE(FileDateText(given() + QStringLiteral("a.jpg")), QStringLiteral("2023-06-02"));
    QCOMPARE(FileSizeOf(given() + QStringLiteral("a.jpg")), 1024);

    // Hidden files and folders are found by name.
    QVERIFY(FileDetails(given() + QStringLiteral(".hidden.jpg")).startsWith(QStringLiteral(".hidden.jpg\t1 kB\t")));
    // A folder gets a row like a file, with 1 kB as its size.
    QVERIFY(FileDetails(given() + QStringLiteral("sub.jpg")).startsWith(QStringLiteral("sub.jpg\t1 kB\t")));

    // Thousands grouped with the regional separator in the formatted rows only.
    QFile big(real(QStringLiteral("big.png")));
    // Resizing gives the length without writing five million bytes.
    QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(5000000));
    big.close();
    // Needed because the formatted variant appends: without it, value(0) would still be the row
    // for "b.jpg".
    formatted.clear();
    rows.clear();
    ListFileDetailsFormatted(given(), QStringLiteral("big.png"), &formatted);
    ListFileDetails(given(), QStringLiteral("big.png"), &rows);
    // 5000000 / 1024 is 4882.8, so 4882 + 1 = 4883. The group separator is the no-break space of
    // the Swedish locale set in init().
    QCOMPARE(formatted.value(0).section(u'\t', 1, 1), QString::fromUtf8("4\u00A0883 kB"));
    QCOMPARE(rows.value(0).section(u'\t', 1, 1), QStringLiteral("4883 kB"));
}

// The return value is the length of the list after the call and not the number of rows added,
// hence 2 and then 4 for the same two files.
void TestFileLists::formattedRowsAppend()
{
    QStringList rows;
    QCOMPARE(ListFileDetailsFormatted(given(), QStringLiteral("*.png"), &rows), 2);
    QCOMPARE(ListFileDetailsFormatted(given(), QStringLiteral("*.png"), &rows), 4);
    QCOMPARE(rows[0], rows[2]);
    QCOMPARE(rows[1], rows[3]);
}

// This text rounds to the nearest kilobyte, halves upwards, and then adds one: 512 bytes are 0.5,
// rounded to 1, shown as 2 kB. The file rows drop the fraction instead, so the two can differ by
// one.
void TestFileLists::sizeToKbText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << qint64(0) << "1 kB";
    QTest::newRow("half rounds up") << qint64(512) << "2 kB";
    QTest::newRow("just below") << qint64(1023) << "2 kB";
    QTest::newRow("one kB") << qint64(1024) << "2 kB";
    QTest::newRow("one and a half") << qint64(1536) << "3 kB";
    // 5000000000 / 1024 is 4882812.5, rounded to 4882813, plus one gives 4882814.
    QTest::newRow("above 32 bits") << qint64(5000000000) << QString::fromUtf8("4\u00A0882\u00A0814 kB");
}

void TestFileLists::sizeToKbText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, expected);
    QCOMPARE(SizeToKbText(bytes), expected);
}

void TestFileLists::missingFile()
{
    const QString missing = given() + QStringLiteral("saknas.jpg");
    QCOMPARE(FileDetails(missing), QString());
    QCOMPARE(FileDateText(missing), QString());
    // Size 0 stands for a missing file as well as an empty one, so callers cannot tell them apart
    // by it. The size text then follows the empty file's 1 kB.
    QCOMPARE(FileSizeOf(missing), 0);
    QCOMPARE(FileSizeText(missing), QStringLiteral("1 kB"));
    QCOMPARE(FileTimesText(missing), QString());
    QVERIFY(!SetFileTimes(missing, 0, Clock::now(), 0));
}

void TestFileLists::fileTimes()
{
    const QString file = given() + QStringLiteral("C.PNG");
    const QString before = FileTimesText(file);
    // Three times, each closed by a TAB. Splitting therefore yields an empty fourth piece.
    QCOMPARE(before.count(u'\t'), 3);

    // The empty first field is accepted and does not make the call fail.
    QVERIFY(SetFileTimesFromText(file, QStringLiteral("\t2022-01-02 03:04:05\t2022-02-03 04:05:06\t")));
    QStringList fields = FileTimesText(file).split(u'\t');
    QCOMPARE(fields.value(1), QStringLiteral("2022-01-02 03:04:05"));
    QCOMPARE(fields.value(2), QStringLiteral("2022-02-03 04:05:06"));

    // A zero time leaves that time alone; milliseconds are dropped.
    QVERIFY(SetFileTimes(file, 0, EncodeDate(2021, 7, 8) + EncodeTime(9, 10, 11, 999), 0));
    fields = FileTimesText(file).split(u'\t');
    QCOMPARE(fields.value(1), QStringLiteral("2021-07-08 09:10:11"));
    QCOMPARE(fields.value(2), QStringLiteral("2022-02-03 04:05:06"));
    // Asks the disk itself, since the text form shows no milliseconds and would hide a leftover
    // 999.
    QCOMPARE(QFileInfo(real(QStringLiteral("c.png"))).lastModified().time().msec(), 0);

    // A field that is no date and time sets nothing and says why.
    QString error;
    QVERIFY(!SetFileTimesFromText(file, QStringLiteral("\tinte ett datum\t2020-01-01 00:00:00\t"), &error));
    QCOMPARE(error, QStringLiteral("'inte ett datum' is not a valid date and time"));
    // The second time in that text was valid but is not applied, so the fields are all parsed
    // before the file is touched.
    QCOMPARE(FileTimesText(file).split(u'\t').value(2), QStringLiteral("2022-02-03 04:05:06"));

    // A mask gives the first file that matches it.
    QCOMPARE(FileTimesText(given() + QStringLiteral("c.*")), FileTimesText(file));
}

// A dot is kept when exactly three characters follow it to the end; other dots become "_".
// Replacement is one character for one, so the length does not change.
void TestFileLists::safeFileName_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowBackslash");
    QTest::addColumn<QString>("expected");

    QTest::newRow("three-letter extension kept") << "kort.jpg" << false << "kort.jpg";
    QTest::newRow("four-letter extension") << "kort.jpeg" << false << "kort_jpeg";
    QTest::newRow("several dots") << "a.b.c.txt" << false << "a_b_c.txt";
    // The six characters after "c" each give their own underscore; runs are not merged.
    QTest::newRow("reserved characters") << "a:b*c?\"<>|/d" << false << "a_b_c______d";
    QTest::newRow("backslash replaced") << "mapp\\x.txt" << false << "mapp_x.txt";
    QTest::newRow("backslash allowed") << "mapp\\x.txt" << true << "mapp\\x.txt";
    QTest::newRow("control characters") << "a\tb\x01" << false << "a_b_";
    QTest::newRow("DEL and the euro sign") << QString::fromUtf8("a\x7f€") << false << "a__";
    QTest::newRow("curly single quotes kept") << QString::fromUtf8("‘x’") << false << QString::fromUtf8("‘x’");
    // The curly double quotes and "Ÿ" are replaced although the single quotes in the row above are
    // kept, so the rule is not simply to keep or drop all non-ASCII characters.
    QTest::newRow("curly double quotes and Ÿ") << QString::fromUtf8("“x”Ÿ") << false << "_x__";
    QTest::newRow("swedish letters kept") << QString::fromUtf8("Åsa Öberg.txt") << false
                                          << QString::fromUtf8("Åsa Öberg.txt");
}

void TestFileLists::safeFileName()
{
    QFETCH(QString, text);
    QFETCH(bool, allowBackslash);
    QFETCH(QString, expected);
    QCOMPARE(SafeFileName(text, allowBackslash), expected);
}

void TestFileLists::folders()
{
    // A closing separator is ignored when the last part is cut off, so both spellings give the
    // same parent. The result itself ends with a separator.
    QCOMPARE(ParentDirectory(QStringLiteral("C:\\Prog\\Sub\\")), QStringLiteral("C:\\Prog\\"));
    QCOMPARE(ParentDirectory(QStringLiteral("C:\\Prog\\Sub")), QStringLiteral("C:\\Prog\\"));
    QCOMPARE(ParentDirectory(given()), dir_->path() + u'/');

    QVERIFY(FolderExists(given()));
    QVERIFY(FolderExists(QStringLiteral("\\BILDER")));
    QVERIFY(!FolderExists(given() + QStringLiteral("b.jpg")));
    QVERIFY(!FolderExists(QString()));

    QVERIFY(!ForceFolder(QString()));
    // Creates both levels at once. "bilder" must be matched to the "Bilder" on disk, or a second
    // folder would appear beside it.
    QVERIFY(ForceFolder(QStringLiteral("\\bilder\\Ny\\Djup")));
    QVERIFY(QFileInfo(real(QStringLiteral("Ny/Djup"))).isDir()); // the existing "Bilder" reused
    QVERIFY(ForceFolder(given())); // already there
}

void TestFileLists::forceFolderFailure()
{
    // Answers prompts from the test and records them while the scope lives, so no dialog is
    // needed.
    ScriptedPrompter prompter;
    Prompt::Scope scope(&prompter);
    // "noext" is a regular file, so no folder can be created below it.
    const QString underFile = given() + QStringLiteral("noext/sub");
    QVERIFY(!ForceFolder(underFile));
    QCOMPARE(prompter.asked().size(), 1);
    // The message shows the path with a separator added at the end, not exactly as the caller gave
    // it.
    QCOMPARE(prompter.asked()[0].text, "Kan inte skapa katalog \"" + underFile + "/\"");
    QCOMPARE(prompter.asked()[0].caption, QStringLiteral("String"));
}

// "No" skips the one file and still counts as success, while "Cancel" makes the whole call fail.
void TestFileLists::shellCopyFiles_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer"); // to "replace?", 0 when not asked
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("replaced");

    QTest::newRow("no confirmation replaces") << false << 0 << true << true;
    QTest::newRow("Yes replaces") << true << IDYES << true << true;
    QTest::newRow("No skips") << true << IDNO << true << false;
    QTest::newRow("Cancel aborts") << true << IDCANCEL << false << false;
}

void TestFileLists::shellCopyFiles()
{
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(bool, result);
    QFETCH(bool, replaced);
    ScriptedPrompter prompter;
    Prompt::Scope scope(&prompter);
    // 0 marks the row that must ask nothing, so no answer is prepared for it.
    if (answer)
        prompter.setNextAnswer(answer);

    // The last level does not exist yet; write() creates it together with the old copy. Its 3
    // bytes against the source's 1024 show afterwards which of them is there.
    const QString destination = dir_->path() + QStringLiteral("/Kopior/Ny");
    write(destination + QStringLiteral("/A.JPG"), 3); // an older copy of one of them
    const QDateTime stamp(QDate(2020, 5, 6), QTime(7, 8, 9));
    QVERIFY(SetFileTimes(real(QStringLiteral("c.png")), 0, ToDateTimeValue(stamp), 0));

    // One source in another case and one mask, with a closing TAB that must not count as an empty
    // third source.
    const QString files = given() + QStringLiteral("a.jpg\t") + given() + QStringLiteral("*.png\t");
    QCOMPARE(ShellCopyFiles(files, destination, confirm), result);
    QCOMPARE(prompter.asked().size(), confirm ? 1 : 0);
    QCOMPARE(QFileInfo(destination + QStringLiteral("/A.JPG")).size(), replaced ? 1024 : 3);
    // After a cancel the test says nothing about the PNG files, since it fixes only the fate of
    // the file asked about.
    if (answer != IDCANCEL) {
        QCOMPARE(QFileInfo(destination + QStringLiteral("/c.png")).size(), 1);
        QCOMPARE(QFileInfo(destination + QStringLiteral("/d.PNG")).size(), 1536);
        // A copy carries the modification time of its source.
        QCOMPARE(QFileInfo(destination + QStringLiteral("/c.png")).lastModified(), stamp);
    }
    // No partial file may remain, after a cancel either. Hidden names are included in the search.
    QCOMPARE(QDir(destination).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".part")), QStringList());
}

void TestFileLists::shellCopyRefusesMissingSource()
{
    const QString destination = dir_->path() + QStringLiteral("/Kopior");
    QVERIFY(!ShellCopyFiles(QString(), destination, false));
    // "c.png" exists and comes first, yet must not be copied: the sources are checked as a whole
    // before the first copy starts.
    QVERIFY(!ShellCopyFiles(given() + QStringLiteral("c.png\t") + given() + QStringLiteral("saknas.png"),
                            destination, false));
    QVERIFY(!QFile::exists(destination + QStringLiteral("/c.png")));
}

void TestFileLists::waitUntilFileFree()
{
    const QString file = real(QStringLiteral("c.png"));
    // A wait of 0 means one attempt with no delay.
    QVERIFY(WaitUntilFileFree(given() + QStringLiteral("C.png"), 0));
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    QVERIFY(fd >= 0);
    // flock belongs to the open file and not to the process, so a lock held here also blocks a
    // second open made by this same process.
    QVERIFY(::flock(fd, LOCK_EX) == 0);
    QVERIFY(!WaitUntilFileFree(file, 0));
    ::close(fd);
    // Closing the descriptor released the lock, so the file is free again.
    QVERIFY(WaitUntilFileFree(file, 0));
}

void TestFileLists::fileTypes()
{
    // A PNG signature under another name: the content decides for an existing file.
    QFile picture(real(QStringLiteral("bild.dat")));
    QVERIFY(picture.open(QIODevice::WriteOnly));
    picture.write(QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"));
    picture.close();
    // The text holds an icon number, a TAB and a description. The number means something only to
    // ShellIconName, which turns it into a name.
    const QString info = ShellFileTypeInfo(given() + QStringLiteral("BILD.dat"));
    QCOMPARE(ShellIconName(info.section(u'\t', 0, 0).toInt()), QStringLiteral("image-png"));
    QVERIFY(!info.section(u'\t', 1).isEmpty());

    // This variant judges by the name alone and accepts a file that does not exist;
    // ShellFileTypeInfo below returns an empty text for one.
    const QString byName = ShellFileTypeInfoByName(QStringLiteral("\\Saknas\\rapport.pdf"));
    QCOMPARE(ShellIconName(byName.section(u'\t', 0, 0).toInt()), QStringLiteral("application-pdf"));
    QCOMPARE(ShellFileTypeInfo(given() + QStringLiteral("rapport.pdf")), QString());
    QCOMPARE(ShellIconName(-1), QString());
}

void TestFileLists::universalNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("below a share") << "/mnt/s/Bilder/a.jpg" << "\\\\srv\\share\\Bilder\\a.jpg";
    QTest::newRow("the share itself") << "/mnt/s" << "\\\\srv\\share";
    // "/mnt/s" and "/mnt/s/inner" both contain this path; the longer mount point decides. The
    // closing slash of its source is dropped before the rest is added.
    QTest::newRow("deeper mount wins") << "/mnt/s/inner/x" << "\\\\other\\in\\x";
    // A mount table writes a blank as \040, which must be decoded in both the source and the mount
    // point.
    QTest::newRow("escaped blank") << "/mnt/my share/x" << "\\\\srv\\my share\\x";
    // "/mnt/sx" begins with the text "/mnt/s" but is another folder, so a match has to end at a
    // separator.
    QTest::newRow("prefix of a mount point") << "/mnt/sx/a" << "";
    QTest::newRow("nfs has no such name") << "/nfs/a" << "";
    QTest::newRow("local disk") << "/home/a" << "";
}

void TestFileLists::universalNames()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    // The table is passed in as text, so these rows do not depend on what the machine has mounted.
    const QString table = QStringLiteral(
        "/dev/sda1 / ext4 rw 0 0\n"
        "//srv/share /mnt/s cifs rw,relatime 0 0\n"
        "//other/in/ /mnt/s/inner smb3 rw 0 0\n"
        "//srv/my\\040share /mnt/my\\040share cifs rw 0 0\n"
        "srv:/export /nfs nfs4 rw 0 0\n");
    QCOMPARE(Platform::UniversalNameIn(path, table), expected);
    // On this machine's own disks every path stays as it is.
    if (expected.isEmpty())
        QCOMPARE(UniversalFileName(given()), given());
    // A name that already starts with two backslashes comes back unchanged.
    QCOMPARE(UniversalFileName(QStringLiteral("\\\\srv\\x")), QStringLiteral("\\\\srv\\x"));
}

// Runs without a GUI. The moc include after it is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_GUILESS_MAIN(TestFileLists)
#include "test_filelists.moc"
