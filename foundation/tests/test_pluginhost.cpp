/*
 * Loads real plug-in libraries and follows them from LoadGenericDll through CallGenericDll to
 * FreeGenericDll, then checks how plug-in paths and the PATH variable are built. A
 * TGenericDllHolder owns one loaded library with its entry points and times, and is empty before
 * loading and after freeing. The keep flag, plug-in folder, clock, PATH and mapped libraries
 * belong to the whole process, so the tests restore what they change or work on copies. The paths
 * of the two libraries come from the macros ZZ_TEST_PLUGIN and ZZ_BARE_PLUGIN.
 */
#include <QTemporaryDir>
#include <QTest>

#include "foundation/datetimevalue.h"
#include "foundation/pluginhost.h"

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Whether the process still has the library mapped, without mapping it.
bool isMapped(const QString& path)
{
    // RTLD_NOLOAD returns a handle only for a library that is already loaded, but that handle
    // counts as one more reference.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    // Gives back the reference just taken. Otherwise asking would itself keep the library mapped
    // and spoil the checks that follow.
    dlclose(handle);
    return true;
}

// A copy of the test plug-in under a path of its own: the loader then treats
// it as a library of its own, whatever other tests left mapped.
QString copyOfPlugin(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    // QFile::copy does not overwrite, so an existing file of that name must go first.
    QFile::remove(path);
    // An empty path reports failure to the caller. QVERIFY cannot be used here, because it returns
    // without a value.
    return QFile::copy(QStringLiteral(ZZ_TEST_PLUGIN), path) ? path : QString();
}

} // namespace

class TestPluginHost : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test and each table row, also after a failed one, so no
    // setting reaches the next test.
    void cleanup()
    {
        SetKeepPluginsLoaded(false);
        SetPluginFolder(QString());
        Clock::reset();
    }

    void loadsAndResolvesTheEntries()
    {
        const QDateTime at(QDate(2026, 3, 4), QTime(10, 20, 30));
        Clock::setFixed(at);
        TGenericDllHolder dll;
        QVERIFY2(LoadGenericDll(QStringLiteral(ZZ_TEST_PLUGIN), dll), qPrintable(GenericDllError()));
        QVERIFY(dll);
        QCOMPARE(dll->FileName, QStringLiteral(ZZ_TEST_PLUGIN));
        QVERIFY(dll->Handle);
        QVERIFY(dll->Dll_ParamsW);
        QVERIFY(dll->Dll_GetData);
        QCOMPARE(dll->LoadedAt, ToDateTimeValue(at));
        QCOMPARE(dll->LastUsed, dll->LoadedAt);

        // A later time separates the two stamps: a call moves LastUsed forward by the 90 seconds
        // and leaves LoadedAt alone.
        Clock::setFixed(at.addSecs(90));
        QString text = QStringLiteral("x");
        CallGenericDll(3, text, dll);
        QCOMPARE(dll->LastUsed, ToDateTimeValue(at.addSecs(90)));
        QCOMPARE(dll->LoadedAt, ToDateTimeValue(at));
        QVERIFY(FreeGenericDll(dll));
        QVERIFY(!dll);
    }

    // The same text variable carries the request in and the answer out. Command 1 answers with
    // "echo:" before the request and returns the request's length in characters.
    void commandsCarryTextBothWays_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("answer replaces the request") << 1 << "abc"
                                                     << "echo:abc" << 3;
        QTest::newRow("empty request") << 1 << ""
                                       << "echo:" << 0;
        // In Western code pages the last two characters are the bytes FF FE, the same as a UTF-16
        // byte order mark. They must arrive as text, and the result 4 counts characters and not
        // UTF-8 bytes.
        QTest::newRow("code page characters and markers survive")
            << 1 << QStringLiteral("\u20ACå\u00FF\u00FE") << QStringLiteral("echo:\u20ACå\u00FF\u00FE") << 4;
        // The loss happens on the way in: the plug-in already sees a question mark and echoes it.
        // The row for command 5 shows the same loss on the way back.
        QTest::newRow("request outside the code page arrives as ?")
            << 1 << QStringLiteral("a\u0416") << "echo:a?" << 2;
        QTest::newRow("answer outside the code page comes back as ?")
            << 5 << "" << QStringLiteral("?\u20ACö") << 0;
        QTest::newRow("empty answer") << 2 << "something"
                                      << "" << 0;
        // A plug-in that does not answer leaves the text alone, while an empty answer, as in the
        // row before, clears it.
        QTest::newRow("untouched text stays") << 3 << "keep me"
                                              << "keep me" << 3;
        QTest::newRow("unknown command") << 77 << "x"
                                         << "unknown command" << -1;
        QTest::newRow("negative command") << -1001 << "x"
                                          << "unknown command" << -1;
        // A tab ends each field and a bar starts the next section. TestCode=201 comes back as
        // Code=201 in the status section, and the data section comes back as the result.
        QTest::newRow("HTTP stand-in") << 0 << "params=TestCode=201\tUrl=https://h/x\t|data={\"a\":1}"
                                       << "status=Code=201\t|result={\"a\":1}" << 0;
        // An HTTP error is reported in the status text only. The return value is still 0, because
        // the call to the plug-in itself succeeded.
        QTest::newRow("HTTP stand-in error status")
            << 0 << "params=TestCode=404\tTestError=HTTP/1.1 404 Not Found\tTestErrorCode=404\t|data="
            << "status=Code=404\tError=HTTP/1.1 404 Not Found\tErrorCode=404\t|result=" << 0;
    }

    void commandsCarryTextBothWays()
    {
        QFETCH(int, command);
        QFETCH(QString, request);
        QFETCH(QString, answer);
        QFETCH(int, result);
        TGenericDllHolder dll;
        QVERIFY(LoadGenericDll(QStringLiteral(ZZ_TEST_PLUGIN), dll));
        QString text = request;
        QCOMPARE(CallGenericDll(command, text, dll), result);
        QCOMPARE(text, answer);
        QVERIFY(FreeGenericDll(dll));
    }

    void longTextsTravelWhole()
    {
        TGenericDllHolder dll;
        QVERIFY(LoadGenericDll(QStringLiteral(ZZ_TEST_PLUGIN), dll));
        // The answer is five characters longer than the request, so a buffer measured by the
        // request would cut it short.
        const QString big(300000, QLatin1Char('z'));
        QString text = big;
        QCOMPARE(CallGenericDll(1, text, dll), qint32(big.size()));
        QCOMPARE(text, QStringLiteral("echo:") + big);
        FreeGenericDll(dll);
    }

    void libraryWithoutEntryAnswersMinus98()
    {
        TGenericDllHolder dll;
        QVERIFY(LoadGenericDll(QStringLiteral(ZZ_BARE_PLUGIN), dll));
        QVERIFY(!dll->Dll_ParamsW);
        QVERIFY(!dll->Dll_GetData);
        // A call that finds no entry point is no use of the library, so this stamp must stay the
        // same.
        const TDateTime lastUsed = dll->LastUsed;
        QString text = QStringLiteral("unchanged");
        QCOMPARE(CallGenericDll(0, text, dll), kPluginNoEntry);
        QCOMPARE(text, QStringLiteral("unchanged"));
        QCOMPARE(dll->LastUsed, lastUsed);
        QVERIFY(FreeGenericDll(dll));

        // An empty holder is no crash either.
        QCOMPARE(CallGenericDll(1, text, dll), kPluginNoEntry);
        QCOMPARE(text, QStringLiteral("unchanged"));
        // Freeing an empty holder counts as success, so callers need not check it first.
        QVERIFY(FreeGenericDll(dll));
    }

    void onlyAbsolutePathsLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bare name") << QFileInfo(QStringLiteral(ZZ_TEST_PLUGIN)).fileName();
        QTest::newRow("relative with dot")
            << QStringLiteral("./") + QFileInfo(QStringLiteral(ZZ_TEST_PLUGIN)).fileName();
        QTest::newRow("relative folder") << QStringLiteral("testplugin/testplugin.so");
        // A backslash is an ordinary character in a Unix path, so this is a relative name too.
        QTest::newRow("windows style") << QStringLiteral("Plugin\\https.dll");
        QTest::newRow("empty") << QString();
    }

    void onlyAbsolutePathsLoad()
    {
        QFETCH(QString, name);
        // Run from the plug-in's own folder: a search of the working folder would find it.
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFileInfo(QStringLiteral(ZZ_TEST_PLUGIN)).absolutePath()));
        TGenericDllHolder dll;
        const bool loaded = LoadGenericDll(name, dll);
        // The working folder is restored before the checks, because a failed QVERIFY leaves the
        // function at once and later tests would run in the wrong folder.
        QDir::setCurrent(previous);
        QVERIFY(!loaded);
        QVERIFY(!dll);
        QVERIFY(!GenericDllError().isEmpty());
    }

    void missingOrBrokenLibraryLeavesHolderEmpty()
    {
        QTemporaryDir dir;
        TGenericDllHolder dll;
        QVERIFY(!LoadGenericDll(dir.filePath(QStringLiteral("missing.so")), dll));
        QVERIFY(!dll);

        QFile junk(dir.filePath(QStringLiteral("junk.so")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a library");
        junk.close();
        // Loads a good library first, so that the holder has something to lose when the next load
        // fails.
        QVERIFY(LoadGenericDll(QStringLiteral(ZZ_TEST_PLUGIN), dll));
        // A failed load into a loaded holder still frees the first library.
        QVERIFY(!LoadGenericDll(junk.fileName(), dll));
        QVERIFY(!dll);
        QVERIFY(!GenericDllError().isEmpty());
    }

    void reloadingUnloadsTheFirstLibrary()
    {
        QTemporaryDir dir;
        const QString first = copyOfPlugin(dir, QStringLiteral("first.so"));
        const QString second = copyOfPlugin(dir, QStringLiteral("second.so"));
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        const QDateTime at(QDate(2026, 1, 2), QTime(8, 0));
        Clock::setFixed(at);
        TGenericDllHolder dll;
        QVERIFY(LoadGenericDll(first, dll));
        QString text;
        // Command 4 counts its own calls inside the library. The count goes on while the library
        // stays mapped and starts at 1 after a fresh load, so it shows which of the two happened.
        QCOMPARE(CallGenericDll(4, text, dll), 1);
        QCOMPARE(CallGenericDll(4, text, dll), 2);

        Clock::setFixed(at.addSecs(60));
        QVERIFY(LoadGenericDll(second, dll));
        QVERIFY(!isMapped(first));
        QCOMPARE(dll->FileName, second);
        QCOMPARE(dll->LoadedAt, ToDateTimeValue(at.addSecs(60)));

        // The same file again starts afresh: it really was unmapped.
        QVERIFY(LoadGenericDll(first, dll));
        // Had the first copy stayed mapped, the count would be 3 here.
        QCOMPARE(CallGenericDll(4, text, dll), 1);
        QVERIFY(FreeGenericDll(dll));
        QVERIFY(!isMapped(first));
        QVERIFY(!isMapped(second));
    }

    void keepFlagLeavesLibraryMapped()
    {
        QTemporaryDir dir;
        const QString path = copyOfPlugin(dir, QStringLiteral("kept.so"));
        QVERIFY(!path.isEmpty());
        TGenericDllHolder dll;
        QVERIFY(LoadGenericDll(path, dll));
        QString text;
        QCOMPARE(CallGenericDll(4, text, dll), 1);

        // Set only after loading: the flag takes effect when the holder is freed.
        SetKeepPluginsLoaded(true);
        QVERIFY(FreeGenericDll(dll));
        QVERIFY(!dll);
        QVERIFY(isMapped(path));

        QVERIFY(LoadGenericDll(path, dll));
        // The count continues from the first holder's call, so the same mapping is in use again.
        QCOMPARE(CallGenericDll(4, text, dll), 2);
        SetKeepPluginsLoaded(false);
        QVERIFY(FreeGenericDll(dll));
        // The first holder's reference was kept: mapped until the process ends.
        QVERIFY(isMapped(path));
    }

    void pluginFilePathUsesThePluginFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Plugin")));
        const QString folder = dir.filePath(QStringLiteral("Plugin"));
        // An empty file is enough, since only the name is looked up and nothing is loaded.
        QFile existing(folder + QStringLiteral("/HTTPS.so"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        SetPluginFolder(folder);
        QCOMPARE(PluginFolder(), folder);
        // Found without regard to case, as files copied from the other platform are named.
        QCOMPARE(PluginFilePath(QStringLiteral("https.dll")), existing.fileName());
        // No such file exists, yet a path is still built: the ending .dll becomes .so and the name
        // keeps its case.
        QCOMPARE(PluginFilePath(QStringLiteral("smtp.dll")), folder + QStringLiteral("/smtp.so"));
        // Folder parts in the name are dropped, also those written with backslashes, so the result
        // stays inside the plug-in folder.
        QCOMPARE(PluginFilePath(QStringLiteral("..\\..\\vmADAM.DLL")), folder + QStringLiteral("/vmADAM.so"));
        QVERIFY(PluginFilePath(QStringLiteral("..")).isEmpty());
        QVERIFY(QDir::isAbsolutePath(PluginFilePath(QStringLiteral("http.dll"))));
    }

    void addFolderToPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("expected");
        QTest::newRow("put in front") << "/usr/bin:/bin"
                                      << "/opt/plug" << true << "/opt/plug:/usr/bin:/bin";
        // The entry counts as the same folder despite its trailing slash, and PATH is left as it
        // is.
        QTest::newRow("already there") << "/usr/bin:/opt/plug/:/bin"
                                       << "/opt/plug" << true << "/usr/bin:/opt/plug/:/bin";
        QTest::newRow("a longer name is another folder")
            << "/opt/plugins:/bin"
            << "/opt/plug" << true << "/opt/plug:/opt/plugins:/bin";
        // No colon may be left at the end, since an empty entry in PATH means the working folder.
        QTest::newRow("empty PATH") << ""
                                    << "/opt/plug" << true << "/opt/plug";
        const QString longPath
            = QStringLiteral("/bin:") + QString(300, QLatin1Char('a')).prepend(QLatin1Char('/'));
        QTest::newRow("long PATH keeps its entries")
            << longPath << "/opt/plug" << true << QStringLiteral("/opt/plug:") + longPath;
        QTest::newRow("relative folder refused") << "/bin"
                                                 << "plug" << false << "/bin";
        QTest::newRow("empty folder refused") << "/bin"
                                              << "" << false << "/bin";
        // A colon separates entries, so this name would turn into two folders.
        QTest::newRow("separator in folder refused") << "/bin"
                                                     << "/a:/b" << false << "/bin";
    }

    void addFolderToPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QFETCH(bool, result);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("PATH");
        qputenv("PATH", path.toLocal8Bit());
        const bool ok = AddFolderToPath(folder);
        const QString after = qEnvironmentVariable("PATH");
        // PATH is read and put back before the checks, as a failed one would otherwise leave the
        // changed value to the rest of the process.
        qputenv("PATH", saved);
        QCOMPARE(ok, result);
        QCOMPARE(after, expected);
    }
};

QTEST_GUILESS_MAIN(TestPluginHost)
#include "test_pluginhost.moc"
