/*
 * Checks path helpers by giving them tables of text and comparing the answers, and by making small
 * folder trees on disk where the answer depends on real files, modes or owners. Qt Test runs each
 * private slot that has a matching _data slot once per row of the table. The application folder is
 * state shared by the whole process: init sets it before each run, and tests that need another
 * folder set their own before they call a helper. Windows paths and native slash paths are both
 * covered, since the helpers take either form.
 */
#include <QtTest>

#include <QTemporaryDir>

#include "foundation/paths.h"

#include <sys/stat.h>
#include <unistd.h>

class TestPaths : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before every test run, each data row included, so a folder set by one
    // test does not leak into the next.
    void init();

    void expandPath_data();
    void expandPath();
    void makeRelativePath_data();
    void makeRelativePath();
    void relativeRoundTrip();
    void folderTexts_data();
    void folderTexts();
    void fileParts_data();
    void fileParts();

    void windowsMasks_data();
    void windowsMasks();

    void resolvePath_data();
    void resolvePath();
    void findImageFile();

    void dataRoot_data();
    void dataRoot();
    void commandLineParams_data();
    void commandLineParams();
    void iniFileName();
    void privateFolder_data();
    void privateFolder();
    void ownPrivateFolder_data();
    void ownPrivateFolder();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    void makeFile(const QString& relative);
    // Lives as long as the test object, so all rows of resolvePath work on the same tree. It is
    // deleted with the object.
    QTemporaryDir root_;
};

void TestPaths::init()
{
    // Rows with an empty base rely on this folder: the helpers then fall back to the application
    // folder.
    SetAppFolder(QStringLiteral("C:\\Prog\\"));
}

void TestPaths::expandPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");

    QTest::newRow("below the program folder") << "\\Bilder\\a.jpg" << "" << "C:\\Prog\\Bilder\\a.jpg";
    QTest::newRow("up one") << "..\\x.txt" << "" << "C:\\x.txt";
    QTest::newRow("up past the drive root") << "..\\..\\x.txt" << "" << "C:\\x.txt";
    QTest::newRow("up then a backslash") << "..\\\\x.txt" << "" << "C:\\x.txt";
    QTest::newRow("network path") << "\\\\server\\s\\x" << "" << "\\\\server\\s\\x";
    QTest::newRow("drive path") << "D:\\x" << "" << "D:\\x";
    QTest::newRow("empty") << "" << "" << "";
    // Two dots with no backslash after them do not climb. They are dropped and the rest is joined
    // to the base.
    QTest::newRow("two dots without backslash") << "..Bilder\\a.jpg" << "" << "C:\\Prog\\Bilder\\a.jpg";
    QTest::newRow("base without trailing backslash") << "\\a.txt" << "D:\\Data" << "D:\\Data\\a.txt";
    // The base decides the separator of the result: with a slash base the stored backslashes turn
    // into slashes.
    QTest::newRow("native base keeps its slashes") << "\\Bilder\\a.jpg" << "/srv/desk/" << "/srv/desk/Bilder/a.jpg";
    QTest::newRow("native base, up") << "..\\x.txt" << "/srv/desk/" << "/srv/x.txt";
    QTest::newRow("native base, up past the root") << "..\\..\\..\\x.txt" << "/srv/desk/" << "/x.txt";
    QTest::newRow("native absolute path") << "/etc/x" << "/srv/desk/" << "/etc/x";
    // Only the backslash form is expanded. A relative path written with slashes comes back
    // unchanged, even though a base is given.
    QTest::newRow("native relative path") << "../x" << "/srv/desk/" << "../x";
}

void TestPaths::expandPath()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(ExpandPath(path, base), expected);
}

void TestPaths::makeRelativePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("expected");

    // The base is compared without regard to case, but the part that is kept has the case of the
    // input: \bilder, not \Bilder.
    QTest::newRow("other case") << "c:\\prog\\bilder\\a.jpg" << "" << "\\bilder\\a.jpg";
    // C:\Program begins with the text C:\Prog, so a plain prefix test would cut inside the folder
    // name. The match has to end at a separator.
    QTest::newRow("longer folder name") << "C:\\Program\\a.jpg" << "" << "C:\\Program\\a.jpg";
    QTest::newRow("base not at the start") << "D:\\C:\\Prog\\a.jpg" << "" << "D:\\C:\\Prog\\a.jpg";
    QTest::newRow("the base itself") << "C:\\Prog" << "" << "C:\\Prog";
    QTest::newRow("swedish letters fold") << "c:\\åke\\x.txt" << "C:\\ÅKE\\" << "\\x.txt";
    // The result uses backslashes even for a native path, because that is the form ExpandPath
    // reads back on either kind of base.
    QTest::newRow("native path becomes the stored form") << "/srv/Desk/Bilder/a.jpg" << "/srv/desk/"
                                                         << "\\Bilder\\a.jpg";
    QTest::newRow("native path elsewhere") << "/srv/other/a.jpg" << "/srv/desk/" << "/srv/other/a.jpg";
}

void TestPaths::makeRelativePath()
{
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, expected);
    QCOMPARE(MakeRelativePath(path, base), expected);
}

void TestPaths::relativeRoundTrip()
{
    // Replaces the folder from init, as the calls below that pass no base use the application
    // folder.
    SetAppFolder(QStringLiteral("/srv/desk/"));
    const QString stored = MakeRelativePath(QStringLiteral("/srv/desk/Language/sv.lng"));
    QCOMPARE(stored, QStringLiteral("\\Language\\sv.lng"));
    QCOMPARE(ExpandPath(stored), QStringLiteral("/srv/desk/Language/sv.lng"));
    // The installation moved: the stored text follows it.
    QCOMPARE(ExpandPath(stored, QStringLiteral("/mnt/new/")), QStringLiteral("/mnt/new/Language/sv.lng"));
}

void TestPaths::folderTexts_data()
{
    // Key read by folderTexts to pick the helper. The plus or minus after FolderOf is its second
    // argument, whether the trailing separator is kept.
    QTest::addColumn<QString>("routine");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("FolderOf file, no backslash") << "FolderOf-" << "C:\\Prog\\a.txt" << "C:\\Prog";
    QTest::newRow("FolderOf folder, backslash") << "FolderOf+" << "C:\\Prog" << "C:\\Prog\\";
    // A bare name has an empty folder, and the requested separator is still added, giving a lone
    // backslash. Empty input is different: it stays empty, so it never turns into a root.
    QTest::newRow("FolderOf bare name, backslash") << "FolderOf+" << "a.txt" << "\\";
    QTest::newRow("FolderOf bare name, no backslash") << "FolderOf-" << "a.txt" << "";
    QTest::newRow("FolderOf empty") << "FolderOf+" << "" << "";
    QTest::newRow("FolderOf native") << "FolderOf+" << "/srv/desk" << "/srv/desk/";
    QTest::newRow("FolderOf dotted folder name") << "FolderOf-" << "C:\\Prog.1\\sub" << "C:\\Prog.1";
    QTest::newRow("AddTrailingBackslash") << "Add" << "C:\\Prog" << "C:\\Prog\\";
    QTest::newRow("AddTrailingBackslash present") << "Add" << "C:\\Prog\\" << "C:\\Prog\\";
    QTest::newRow("AddTrailingBackslash empty") << "Add" << "" << "";
    QTest::newRow("AddTrailingBackslash native") << "Add" << "/srv/desk" << "/srv/desk/";
    QTest::newRow("ParentFolder with backslash") << "Parent" << "C:\\Prog\\Sub\\" << "C:\\Prog\\";
    QTest::newRow("ParentFolder without backslash") << "Parent" << "C:\\Prog\\Sub" << "C:\\Prog\\";
    // The two kinds of root differ: a drive root loses its backslash and becomes C:, while the
    // native root / stays as it is.
    QTest::newRow("ParentFolder of a drive root") << "Parent" << "C:\\" << "C:";
    QTest::newRow("ParentFolder native") << "Parent" << "/srv/desk/" << "/srv/";
    QTest::newRow("ParentFolder of the root") << "Parent" << "/" << "/";
}

void TestPaths::folderTexts()
{
    // Any key not named in the chain below ends up at ParentFolder, so a new helper needs its own
    // branch ahead of the last else.
    QFETCH(QString, routine);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString actual;
    if (routine == QLatin1String("FolderOf+"))
        actual = FolderOf(input, true);
    else if (routine == QLatin1String("FolderOf-"))
        actual = FolderOf(input, false);
    else if (routine == QLatin1String("Add"))
        actual = AddTrailingBackslash(input);
    else
        actual = ParentFolder(input);
    QCOMPARE(actual, expected);
}

void TestPaths::fileParts_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("stripped");

    // Only the last dot starts the extension: a.b.txt splits into a.b and txt.
    QTest::newRow("two dots") << "C:\\Prog\\a.b.txt" << "a.b.txt" << "a.b" << "txt" << "C:\\Prog\\a.b";
    // A dot before the last separator belongs to the folder. Cutting at the last dot of the whole
    // path would leave C:\Prog here.
    QTest::newRow("dot only in the folder") << "C:\\Prog.1\\name" << "name" << "name" << "" << "C:\\Prog.1\\name";
    QTest::newRow("native") << "/srv/Bild.JPG" << "Bild.JPG" << "Bild" << "JPG" << "/srv/Bild";
    // The drive colon ends the folder part just as a separator does, so the name is a.txt and not
    // C:a.txt.
    QTest::newRow("drive without backslash") << "C:a.txt" << "a.txt" << "a" << "txt" << "C:a";
    QTest::newRow("folder") << "C:\\Prog\\" << "" << "" << "" << "C:\\Prog\\";
}

void TestPaths::fileParts()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, baseName);
    QFETCH(QString, ext);
    QFETCH(QString, stripped);
    QCOMPARE(FileNameOnly(path, true), name);
    QCOMPARE(FileNameOnly(path, false), baseName);
    QCOMPARE(FileExtNoDot(path), ext);
    QCOMPARE(StripExtension(path), stripped);
    QCOMPARE(RemoveExtension(path), stripped);
    // Asked in both cases, since the comparison ignores case. For rows without an extension this
    // also requires that an empty extension matches.
    QVERIFY(HasExtension(path, ext.toLower()));
    QVERIFY(HasExtension(path, ext.toUpper()));
    // Guards against a match that is too loose: for a.b.txt the extension xtxt must fail, and for
    // a name without one, x must fail.
    QVERIFY(!HasExtension(path, QStringLiteral("x") + ext));
}

void TestPaths::windowsMasks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<bool>("matches");

    QTest::newRow("extension") << "a.jpg" << "*.jpg" << true;
    QTest::newRow("extension, other case") << "A.JPG" << "*.jpg" << true;
    QTest::newRow("longer extension") << "a.jpeg" << "*.jpg" << false;
    // Masks follow the Windows rules, not those of a Unix shell: *.* takes every name, with or
    // without a dot, while *. takes only names that have none.
    QTest::newRow("*.* without a dot") << "README" << "*.*" << true;
    QTest::newRow("*.* with a dot") << "a.b.c" << "*.*" << true;
    QTest::newRow("*. without a dot") << "README" << "*." << true;
    QTest::newRow("*. with a dot") << "a.txt" << "*." << false;
    QTest::newRow("star") << "a.txt" << "*" << true;
    QTest::newRow("two dots, last extension") << "a.b.jpg" << "*.jpg" << true;
    QTest::newRow("extension not last") << "a.jpg.bak" << "*.jpg" << false;
    QTest::newRow("prefix star dot star, no dot") << "ab" << "a*.*" << true;
    QTest::newRow("prefix star dot star, other start") << "ba.txt" << "a*.*" << false;
    QTest::newRow("? one character") << "x.jpg" << "?.jpg" << true;
    QTest::newRow("? not two") << "xy.jpg" << "?.jpg" << false;
    // A question mark just before a dot or at the end of the mask may stand for no character, so
    // a?.txt takes a.txt and ab.txt but not abc.txt. Elsewhere it needs exactly one, which is why
    // a?c refuses ac.
    QTest::newRow("? before the dot may match nothing") << "a.txt" << "a?.txt" << true;
    QTest::newRow("? before the dot, one") << "ab.txt" << "a?.txt" << true;
    QTest::newRow("? before the dot, not two") << "abc.txt" << "a?.txt" << false;
    QTest::newRow("? at the end may match nothing") << "a.tx" << "*.tx?" << true;
    QTest::newRow("? in the middle must match") << "ac" << "a?c" << false;
    QTest::newRow("? in the middle") << "abc" << "a?c" << true;
    QTest::newRow("plain name") << "Kort.lay" << "kort.LAY" << true;
    QTest::newRow("plain name, longer") << "Kort.layx" << "kort.lay" << false;
    QTest::newRow("swedish letters ignore case") << "Åsa.txt" << "å*" << true;
    QTest::newRow("star in the middle") << "visit_2024_01.csv" << "visit*01.csv" << true;
    QTest::newRow("empty mask") << "a" << "" << false;
}

void TestPaths::windowsMasks()
{
    QFETCH(QString, name);
    QFETCH(QString, mask);
    QFETCH(bool, matches);
    QCOMPARE(MatchesWindowsMask(name, mask), matches);
}

void TestPaths::makeFile(const QString& relative)
{
    // Can be called again for a file that exists: mkpath succeeds on a folder already there, and
    // opening for writing just empties the file. A failed QVERIFY here leaves only this helper;
    // the calling test is marked failed but goes on.
    const QString path = root_.path() + u'/' + relative;
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestPaths::resolvePath_data()
{
    QTest::addColumn<QString>("path"); // "@" stands for the data root
    QTest::addColumn<QString>("expected"); // below the data root

    QTest::newRow("stored form, other case") << "\\bilder\\kort.jpg" << "Bilder/Kort.JPG";
    QTest::newRow("stored form, upper case") << "\\BILDER\\KORT.JPG" << "Bilder/Kort.JPG";
    QTest::newRow("native, other case") << "@bilder/kort.jpg" << "Bilder/Kort.JPG";
    QTest::newRow("mixed separators") << "@Bilder\\kort.jpg" << "Bilder/Kort.JPG";
    QTest::newRow("exact case") << "\\Bilder\\Kort.JPG" << "Bilder/Kort.JPG";
    // The lookup corrects case as far as the names exist: \bilder becomes Bilder, then Ny is not
    // found, so Ny/n.TXT keeps its spelling.
    QTest::newRow("missing tail kept as given") << "\\bilder\\Ny\\n.TXT" << "Bilder/Ny/n.TXT";
    QTest::newRow("swedish folder name") << "\\åsa\\X.TXT" << "Åsa/x.txt";
    QTest::newRow("trailing separator") << "\\data\\sub\\" << "Data/Sub/";
    QTest::newRow("dot-dot") << "\\data\\sub\\..\\SUB\\file.txt" << "Data/Sub/File.txt";
    // Both same.txt and Same.txt exist, which needs a file system that tells case apart. The exact
    // spelling is taken first; SAME.TXT fits neither exactly, so the first in name order wins, and
    // capital S sorts before small s.
    QTest::newRow("exact name wins") << "\\same.txt" << "same.txt";
    QTest::newRow("two names differ in case only: name order") << "\\SAME.TXT" << "Same.txt";
}

void TestPaths::resolvePath()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QVERIFY(root_.isValid());
    for (const char* name : { "Bilder/Kort.JPG", "Data/Sub/File.txt", "Åsa/x.txt", "Same.txt", "same.txt" })
        makeFile(QString::fromUtf8(name));
    const QString rootPath = root_.path() + u'/';
    // Must come before ResolvePath, which places paths with a leading backslash below this folder.
    SetAppFolder(rootPath);
    path.replace(u'@', rootPath);
    QCOMPARE(ResolvePath(path), rootPath + expected);
    // PathExists gets the path as written, wrong case and all, and must still find it. Only the
    // row with Ny/ names something that was never made; the folder row counts as existing.
    QCOMPARE(PathExists(path), !expected.contains(QLatin1String("Ny/")));
}

void TestPaths::findImageFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A tree of its own, apart from root_, set here without a trailing separator.
    SetAppFolder(dir.path());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Foton")));
    for (const char* name : { "Foton/123.PNG", "Foton/123.Bmp", "Foton/s123.jpg" }) {
        QFile file(dir.path() + u'/' + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // .bmp comes before .png in the order of the kinds.
    QCOMPARE(FindImageFile(QStringLiteral("\\foton\\123")), dir.path() + QStringLiteral("/Foton/123.Bmp"));
    // The path is given without an extension; the helper tries the image kinds itself and ignores
    // case in the name too, so S123 finds s123.jpg and the real spelling is returned.
    QCOMPARE(FindImageFile(QStringLiteral("\\foton\\S123")), dir.path() + QStringLiteral("/Foton/s123.jpg"));
    QCOMPARE(FindImageFile(QStringLiteral("\\foton\\999")), QString());
}

void TestPaths::dataRoot_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("expected"); // "@" stands for the executable's folder

    // The first element is the program name, as in argv. The sources are tried in order: the
    // option, then the environment, then the executable's folder. The result ends with a separator
    // whether or not the input did.
    QTest::newRow("option") << QStringList { "prog", "--data", "/srv/desk" } << "" << "/srv/desk/";
    QTest::newRow("option with =") << QStringList { "prog", "--data=/srv/desk/" } << "" << "/srv/desk/";
    QTest::newRow("option wins over the environment") << QStringList { "prog", "--data", "/a" } << "/b" << "/a/";
    QTest::newRow("environment") << QStringList { "prog", "AutoCheck" } << "/srv/env" << "/srv/env/";
    QTest::newRow("beside the executable") << QStringList { "prog" } << "" << "@";
    // With nothing after it the option is ignored, and the search moves on to the next source.
    QTest::newRow("option without its folder") << QStringList { "prog", "--data" } << "" << "@";
}

void TestPaths::dataRoot()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, environment);
    QFETCH(QString, expected);
    // The variable belongs to the whole process, so its value is kept and put back. The separate
    // flag is needed because an unset variable and an empty one both read as empty bytes.
    const QByteArray saved = qgetenv("ZOZUROR_DATA");
    const bool wasSet = qEnvironmentVariableIsSet("ZOZUROR_DATA");
    if (environment.isEmpty())
        qunsetenv("ZOZUROR_DATA");
    else
        qputenv("ZOZUROR_DATA", environment.toLocal8Bit());
    expected.replace(u'@', QCoreApplication::applicationDirPath() + u'/');
    const QString actual = DataRootFor(arguments);
    // Restored before the comparison, since a failing QCOMPARE returns at once and would leave the
    // row's value behind for later tests.
    if (wasSet)
        qputenv("ZOZUROR_DATA", saved);
    else
        qunsetenv("ZOZUROR_DATA");
    QCOMPARE(actual, expected);
}

void TestPaths::commandLineParams_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withProgramPath");
    QTest::addColumn<QString>("expected"); // "@" stands for the program's path

    // Parameters are joined with tabs and the first element, the program, is left out unless asked
    // for.
    QTest::newRow("none") << QStringList { "prog" } << false << "";
    QTest::newRow("none, with the program") << QStringList { "prog" } << true << "@";
    QTest::newRow("two") << QStringList { "prog", "AutoCheck", "User=kalle" } << false << "AutoCheck\tUser=kalle";
    QTest::newRow("with the program") << QStringList { "prog", "debug" } << true << "@\tdebug";
    // A data folder named like a command-line word must not start that mode.
    QTest::newRow("data option left out") << QStringList { "prog", "--data", "/srv/ImportVisits", "debug" } << false
                                          << "debug";
    QTest::newRow("data option with = left out") << QStringList { "prog", "--data=/srv/AutoCheck" } << false << "";
}

void TestPaths::commandLineParams()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withProgramPath);
    QFETCH(QString, expected);
    // The program's part is the path from ModuleFileName, not the text prog from the argument
    // list.
    expected.replace(u'@', ModuleFileName());
    QCOMPARE(CommandLineParamsOf(arguments, withProgramPath), expected);
}

void TestPaths::iniFileName()
{
    SetAppFolder(QStringLiteral("/srv/Desk"));
    QCOMPARE(AppFolder(), QStringLiteral("/srv/Desk/"));
    // Ties the test to its executable: the target has to be called test_paths, or this and the ini
    // name below fail.
    QCOMPARE(ExeBaseName(), QStringLiteral("test_paths"));
    QCOMPARE(ProgramName(), ExeBaseName());
    // The data root keeps its case; only the file name is lowered.
    QCOMPARE(DefaultIniFileName(), QStringLiteral("/srv/Desk/test_paths.ini"));
    QCOMPARE(ModuleFolder(), AppFolder());
}


// The data root: made private, or closed to others when it is this
// account's and someone's mkdir left it open.
void TestPaths::privateFolder_data()
{
    QTest::addColumn<int>("mode"); // the folder's before, -1: missing
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << -1 << false << 0700;
    QTest::newRow("left open by mkdir") << 0755 << false << 0700;
    QTest::newRow("open to the group") << 0770 << false << 0700;
    QTest::newRow("private") << 0700 << false << 0700;
    // A folder owned by someone else keeps its mode, 0755 before and after, and the call must
    // still report success.
    QTest::newRow("another account's") << 0755 << true << 0755;
}

void TestPaths::privateFolder()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(int, expected);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("giving a folder to another account needs root");
    QTemporaryDir parent;
    // Two levels are missing below the temporary folder, so in the row with -1 the helper has to
    // create the parent as well.
    const QString folder = parent.filePath(QStringLiteral("zozuror-desk/data"));
    const QByteArray name = QFile::encodeName(folder);
    if (mode >= 0) {
        QVERIFY(QDir().mkpath(folder));
        // Set explicitly, because the mode mkpath gives depends on the umask of whoever runs the
        // test.
        QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
        if (otherOwner)
            QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
    }
    QVERIFY(MakePrivateFolder(folder));
    struct stat st {};
    QVERIFY(::stat(name.constData(), &st) == 0);
    // The mask 07777 keeps the setuid, setgid and sticky bits along with the nine permission bits,
    // so a leftover special bit fails the row too.
    QCOMPARE(int(st.st_mode & 07777), expected);
}

// A folder made by MakeOwnPrivateFolder passes; whatever someone else could
// have made or changed does not.
void TestPaths::ownPrivateFolder_data()
{
    // Either an octal mode, told by its leading 0 or 1, or a word for another kind of change. An
    // empty reason means the folder must pass.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("as made") << "" << "";
    QTest::newRow("open to the group") << "0750" << "är öppen för andra (0750)";
    QTest::newRow("open to all") << "0777" << "är öppen för andra (0777)";
    // The group and others have no rights in 1700, yet it is refused: the extra bit alone is
    // enough.
    QTest::newRow("sticky") << "1700" << "är öppen för andra (1700)";
    QTest::newRow("a link to an own private folder") << "link" << "är en länk";
    QTest::newRow("a file") << "file" << "är ingen katalog";
    QTest::newRow("gone") << "gone" << "finns inte";
    QTest::newRow("another account's") << "owner" << "ägs av en annan användare";
}

void TestPaths::ownPrivateFolder()
{
    QFETCH(QString, change);
    QFETCH(QString, reason);
    QTemporaryDir parent;
    QString error;
    const QString made = MakeOwnPrivateFolder(parent.path(), QStringLiteral("zz-test-"), &error);
    QVERIFY2(!made.isEmpty(), qPrintable(error));
    QVERIFY(QFileInfo(made).fileName().startsWith(QStringLiteral("zz-test-")));
    // Eight characters of prefix plus six that the helper adds to make the name unique.
    QVERIFY(QFileInfo(made).fileName().size() == 14);
    // The path handed to the check. The link and file rows point it at something else, while the
    // mode and owner rows alter the made folder in place.
    QString folder = made;
    const QByteArray name = QFile::encodeName(made);
    if (change.startsWith(u'0') || change.startsWith(u'1')) {
        // Read in base 8, so the text 0750 becomes 7*64 + 5*8 = 488, which is the mode rwxr-x---.
        QVERIFY(::chmod(name.constData(), mode_t(change.toInt(nullptr, 8))) == 0);
    } else if (change == QLatin1String("link")) {
        folder = parent.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(made, folder));
    } else if (change == QLatin1String("file")) {
        folder = parent.filePath(QStringLiteral("file"));
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (change == QLatin1String("gone")) {
        QVERIFY(QDir(made).removeRecursively());
    } else if (change == QLatin1String("owner")) {
        if (::geteuid() != 0)
            QSKIP("giving a folder to another account needs root");
        QVERIFY(::chown(name.constData(), 65534, 65534) == 0);
    }
    // Cleared so that an empty text after a passing check shows that the check itself wrote
    // nothing.
    error.clear();
    QCOMPARE(CheckOwnPrivateFolder(folder, &error), reason.isEmpty());
    // Only the end of the message is compared, leaving its beginning free. On failure the whole
    // message is printed.
    QVERIFY2(reason.isEmpty() ? error.isEmpty() : error.endsWith(reason), qPrintable(error));

    // Under a parent that is missing nothing is made.
    QVERIFY(MakeOwnPrivateFolder(parent.filePath(QStringLiteral("saknas")), QStringLiteral("zz-"), &error).isEmpty());
    QVERIFY(error.contains(QStringLiteral("saknas")));
}

// Creates a QCoreApplication, which applicationDirPath in dataRoot needs, but no GUI, so the tests
// run without a display. The moc include follows because the Q_OBJECT class is declared in a
// source file.
QTEST_GUILESS_MAIN(TestPaths)
#include "test_paths.moc"
