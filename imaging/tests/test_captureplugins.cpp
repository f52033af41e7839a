// The camera plug-ins (methods 41, 42, 43), the command-line capture program
// and the signature pad (51), each against stand-ins built in the tree that
// lie in a private plug-in folder of the test's own.
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/paths.h"
#include "foundation/pluginhost.h"
#include "foundation/prompt.h"
#include "imaging/cameraplugins.h"
#include "imaging/eosplugin.h"
#include "imaging/padplugin.h"
#include "imaging/tests/pluginfolderfixture.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// RTLD_NOLOAD yields a handle only when the library is already in the process, so asking doesn't
// load it. The handle still counts as a reference and must be closed, or the check itself would
// keep the library mapped and later checks would fail.
bool IsMapped(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

} // namespace

class TestCapturePlugins : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter;

private slots:
    // Qt Test runs this before each data row, so the questions counted in a row are its own.
    void init()
    {
        prompter.clear();
        Prompt::install(&prompter);
    }
    // Takes the pointer out again, so nothing is left pointing at the prompter once the test
    // object is gone.
    void cleanup() { Prompt::install(nullptr); }

    void cameraReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("configured");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rotation");
        QTest::newRow("0 against 90") << QStringLiteral("/p/a.jpg\t0") << 90 << QStringLiteral("/p/a.jpg") << 270;
        QTest::newRow("300 against 0") << QStringLiteral("/p/a.jpg\t300") << 0 << QStringLiteral("/p/a.jpg") << -60;
        QTest::newRow("90 against 90") << QStringLiteral("/p/a.jpg\t90") << 90 << QStringLiteral("/p/a.jpg") << 0;
        // Without a usable angle the configured one is taken as it is, 90. An angle of 0 that was
        // really sent is subtracted instead and gives 270, as in the first row.
        QTest::newRow("no angle") << QStringLiteral("/p/a.jpg") << 90 << QStringLiteral("/p/a.jpg") << 90;
        QTest::newRow("angle not a number") << QStringLiteral("/p/a.jpg\tup") << 180 << QStringLiteral("/p/a.jpg") << 180;
    }
    // A reply is the file name, a tab and the camera's angle. The rotation is that angle less the
    // configured one: 300 - 0 becomes -60, and 90 - 90 gives 0.
    void cameraReplies()
    {
        QFETCH(QString, reply);
        QFETCH(int, configured);
        QFETCH(QString, file);
        QFETCH(int, rotation);
        const CameraPicture p = ParseCameraReply(reply, configured);
        QCOMPARE(p.fileName, file);
        QCOMPARE(p.rotation, rotation);
    }

    void eosReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("configured");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rotation");
        QTest::newRow("keys as sent") << QStringLiteral("Fil=/p/b.jpg\tAngle=180\t") << 90 << "/p/b.jpg" << 90;
        QTest::newRow("keys in other case") << QStringLiteral("fil=/p/b.jpg\tANGLE=0\t") << 0 << "/p/b.jpg" << 0;
        // Unlike the replies of the other cameras, an angle of 0 counts here as no angle: the
        // configured 90 stays and is not turned into 270.
        QTest::newRow("camera 0 keeps the configured") << QStringLiteral("Fil=/p/b.jpg\tAngle=0") << 90 << "/p/b.jpg" << 90;
        QTest::newRow("no angle") << QStringLiteral("Fil=/p/b.jpg") << 270 << "/p/b.jpg" << 270;
    }
    // The reply is a list of key=value fields split by tabs, with the keys matched in either case.
    // 180 against 90 gives 90, and the last field may lack its closing tab.
    void eosReplies()
    {
        QFETCH(QString, reply);
        QFETCH(int, configured);
        QFETCH(QString, file);
        QFETCH(int, rotation);
        const CameraPicture p = EosPlugin::PictureOfReply(reply, configured);
        QCOMPARE(p.fileName, file);
        QCOMPARE(p.rotation, rotation);
    }

    void cameraPlugins_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("connectCode");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("error");
        // $PIC is replaced by the fixture's picture when the file is written. The bar reaches the
        // reply as a tab, so the parser finds the angle 90 behind it.
        const QString pic = QStringLiteral("image=$PIC|90");
        QTest::newRow("41 picture") << 41 << pic << 0 << true << QString();
        QTest::newRow("42 picture") << 42 << pic << 0 << true << QString();
        QTest::newRow("41 connect error") << 41 << QStringLiteral("connect=ERROR: no camera\n") + pic << -1 << false
                                          << QStringLiteral("ERROR: no camera");
        QTest::newRow("42 connect error, lower case")
            << 42 << QStringLiteral("connect=error:busy\n") + pic << -1 << false << QStringLiteral("error:busy");
        // A colon in the answer is not the sign of an error; the word error at the start is, in
        // upper or lower case. A camera name such as this one must connect.
        QTest::newRow("41 name with a colon connects")
            << 41 << QStringLiteral("connect=Camera: EOS 5D\n") + pic << 0 << true << QString();
        // Here the connection stands, hence code 0, and only the picture fails. The error text
        // must then not be handed on as a file name.
        QTest::newRow("41 picture error")
            << 41 << QStringLiteral("image=ERROR: x") << 0 << false << QStringLiteral("ERROR: x");
    }
    void cameraPlugins()
    {
        QFETCH(int, kind);
        QFETCH(QString, settings);
        QFETCH(int, connectCode);
        QFETCH(bool, picture);
        QFETCH(QString, error);
        PluginFolderFixture f;
        const bool pr = kind == 42;
        const QString lib = f.plant(pr ? ZZ_STUB_CANONPR : ZZ_STUB_CANON,
            pr ? QStringLiteral("vmPlugin_CanonPR.so") : QStringLiteral("vmPlugin_Canon.so"));
        QVERIFY(!lib.isEmpty());
        CameraPlugin plugin { CameraPluginKind(kind) };
        plugin.init(f.folder());
        // Written after init, since the plug-in must know its folder before it can name its ini
        // file.
        f.write(QFileInfo(plugin.iniFile()).fileName(), QString(settings).replace(QStringLiteral("$PIC"), f.picture));
        QVERIFY(plugin.present());
        QCOMPARE(plugin.connect(), connectCode);
        QCOMPARE(plugin.isConnected(), connectCode == 0);
        // Also called after a failed connect. The reply must then be empty, and the last error
        // still the one from connecting.
        const QString reply = plugin.getImage();
        QCOMPARE(!reply.isEmpty(), picture);
        if (picture) {
            const CameraPicture p = ParseCameraReply(reply, 0);
            QCOMPARE(p.fileName, f.picture);
            QCOMPARE(p.rotation, 90);
        } else {
            QCOMPARE(plugin.lastError(), error);
        }
        QVERIFY(f.calls().startsWith(QStringLiteral("connect\n")));
        // The first free unloads the library and the second finds nothing left to free, so it
        // returns false. A disconnect is expected just where a connection was made.
        QVERIFY(plugin.free());
        QVERIFY(!IsMapped(lib));
        QVERIFY(!plugin.free());
        if (connectCode == 0)
            QVERIFY(f.calls().endsWith(QStringLiteral("disconnect\n")));
    }

    void refusedAtLoad_data()
    {
        QTest::addColumn<QString>("why");
        QTest::newRow("missing picture export") << QStringLiteral("Dll_DoCanonSDKGetImageEx");
        // This row plants the library with mode 0722, which lets group and others write to it.
        QTest::newRow("library writable by others") << QStringLiteral("Others may change");
        QTest::newRow("folder writable by group") << QStringLiteral("Others may change");
        QTest::newRow("link to a library elsewhere") << QStringLiteral("not in the plug-in folder");
        QTest::newRow("no library") << QStringLiteral("not found");
    }
    // The row's name picks the arrangement. In each case load must return 4 with a telling error,
    // the library must not stay in the process, and the empty call list shows that none of its
    // functions ran.
    void refusedAtLoad()
    {
        QFETCH(QString, why);
        PluginFolderFixture f;
        QTemporaryDir elsewhere;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString name = QStringLiteral("vmPlugin_Canon.so");
        QString lib;
        if (tag.startsWith(QLatin1String("missing")))
            lib = f.plant(ZZ_STUB_NOIMAGE, name);
        else if (tag.startsWith(QLatin1String("library writable")))
            lib = f.plant(ZZ_STUB_CANON, name, 0722);
        else if (tag.startsWith(QLatin1String("folder")))
            lib = f.plant(ZZ_STUB_CANON, name), ::chmod(QFile::encodeName(f.folder()).constData(), 0770);
        else if (tag.startsWith(QLatin1String("link"))) {
            // The library lies in another folder with only a link in the plug-in folder, so lib
            // names the link's target. That is the file which must not be mapped.
            lib = elsewhere.filePath(name);
            QVERIFY(QFile::copy(QStringLiteral(ZZ_STUB_CANON), lib));
            QVERIFY(QFile::link(lib, f.file(name)));
        }
        CameraPlugin plugin(CameraPluginKind::Canon);
        plugin.init(f.folder());
        // With a picture set here, the empty reply further down is due to the refusal and not to a
        // missing setting.
        f.write(QStringLiteral("vmPlugin_Canon.ini"), QStringLiteral("image=x"));
        QCOMPARE(plugin.load(), 4);
        QVERIFY2(plugin.lastError().contains(why), qPrintable(plugin.lastError()));
        QVERIFY(!plugin.isLoaded());
        // The row without a library leaves the path empty, and there is nothing to look for.
        if (!lib.isEmpty())
            QVERIFY(!IsMapped(lib));
        QVERIFY(plugin.getImage().isEmpty());
        QVERIFY(f.calls().isEmpty());
        ::chmod(QFile::encodeName(f.folder()).constData(), 0700);
    }

    // A capture that never returns is given up when its time is up; the
    // program goes on and the plug-in is not called again.
    void hangingCaptureEndsAtTheTimeLimit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("41") << 41;
        QTest::newRow("43") << 43;
    }
    void hangingCaptureEndsAtTheTimeLimit()
    {
        QFETCH(int, kind);
        PluginFolderFixture f;
        QElapsedTimer timer;
        if (kind == 41) {
            f.plant(ZZ_STUB_CANON, QStringLiteral("vmPlugin_Canon.so"));
            f.write(QStringLiteral("vmPlugin_Canon.ini"), QStringLiteral("hang=1\n"));
            auto* plugin = new CameraPlugin(CameraPluginKind::Canon); // never freed: its library may still run
            plugin->init(f.folder());
            // The limits are in milliseconds and kept short so the test ends soon. The 3000
            // allowed below leaves room for a slow machine, yet a wait without a limit would fail.
            plugin->setTimeLimits(400, 1000);
            timer.start();
            QVERIFY(plugin->getImage().isEmpty());
            QVERIFY(timer.elapsed() < 3000);
            QVERIFY2(plugin->lastError().contains(QStringLiteral("did not answer")), qPrintable(plugin->lastError()));
            timer.restart();
            QVERIFY(plugin->getImage().isEmpty());
            // Less than the limit of 400, so the second request can't have waited for the plug-in
            // again. The single getimage among the calls confirms it.
            QVERIFY(timer.elapsed() < 300);
            QCOMPARE(f.calls().count(QStringLiteral("getimage")), 1);
        } else {
            f.plant(ZZ_STUB_EOS, QStringLiteral("vmPlugin_CanonEOS.so"));
            f.write(QStringLiteral("stub.ini"), QStringLiteral("hang=1\n"));
            // Not deleted either, for the same reason as above: the hanging call may still be
            // running inside the library.
            auto* plugin = new EosPlugin;
            QVERIFY(plugin->init(f.folder()));
            plugin->setTimeLimit(400);
            QString reply;
            timer.start();
            // Quiet is true, so the failure is kept in lastError and no question is asked.
            QVERIFY(!plugin->getImage(&reply, true));
            QVERIFY(timer.elapsed() < 3000);
            QVERIFY2(plugin->lastError().contains(QStringLiteral("did not answer")), qPrintable(plugin->lastError()));
            QVERIFY(!plugin->getImage(&reply, true));
            QCOMPARE(f.calls().count(QStringLiteral("command 1")), 1);
        }
    }

    void captureProgram_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("picture");
        QTest::newRow("leaves a picture") << QStringLiteral("ok") << true;
        // The stale pictures are planted in each row, but here nothing new is made, so finding one
        // of them would show up as a false success.
        QTest::newRow("leaves none, a stale one lies in the shared folders") << QStringLiteral("none") << false;
        QTest::newRow("never ends") << QStringLiteral("hang") << false;
        QTest::newRow("writable by others") << QStringLiteral("unsafe") << false;
    }
    // The program is started in place of the library. The library is planted too, so that isLoaded
    // being false shows the program was chosen, even where the program is refused for its 0757
    // mode.
    void captureProgram()
    {
        QFETCH(QString, mode);
        QFETCH(bool, picture);
        PluginFolderFixture f;
        const QString program = f.plant(ZZ_CAPTURE_CL, QStringLiteral("vmPlugin_CanonPR_CL"), mode == "unsafe" ? 0757 : 0700);
        f.plant(ZZ_STUB_CANONPR, QStringLiteral("vmPlugin_CanonPR.so"));
        // The form of arg with two texts fills both places in one pass, so a percent sign in the
        // picture's path is not taken for a place to fill.
        f.write(QStringLiteral("stub.ini"), QStringLiteral("mode=%1\npicture=%2\n").arg(mode, f.picture));
        // Stale pictures where the program's old form left them.
        QImage stale(7, 7, QImage::Format_RGB888);
        stale.fill(Qt::red);
        const QStringList planted { QDir(TempFolder()).filePath(QStringLiteral("temp.jpg")),
            QDir(QDir::tempPath()).filePath(QStringLiteral("temp.jpg")), f.file(QStringLiteral("temp.jpg")) };
        for (const QString& p : planted)
            stale.save(p, "JPG");
        CameraPlugin plugin(CameraPluginKind::CanonPr);
        plugin.init(f.folder());
        plugin.setTimeLimits(1000, 800);
        QElapsedTimer timer;
        timer.start();
        const QString reply = plugin.getImage();
        QVERIFY(timer.elapsed() < 4000);
        QVERIFY(!plugin.isLoaded()); // the program takes the library's place
        QCOMPARE(!reply.isEmpty(), picture);
        if (picture) {
            QVERIFY(!planted.contains(reply));
            QCOMPARE(QImage(reply).size(), QSize(120, 80));
            // The picture may show a person, so the folder that holds it must not be readable by
            // group or others. Masking with both flags has to leave nothing.
            QCOMPARE(QFileInfo(QFileInfo(reply).absolutePath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                QFileDevice::Permissions());
            // Kept so that the old file can be looked for after the second capture, which must
            // have removed it.
            const QString first = reply;
            // The next picture replaces the folder of the last one.
            QVERIFY(!plugin.getImage().isEmpty());
            QVERIFY(!QFileInfo::exists(first));
        } else {
            QVERIFY(!plugin.lastError().isEmpty());
        }
        if (mode == "hang")
            QVERIFY(plugin.lastError().contains(QStringLiteral("did not finish")));
        // The shared temp folders outlive the fixture, so the planted pictures have to be removed
        // by hand.
        for (const QString& p : planted)
            QFile::remove(p);
        Q_UNUSED(program);
    }

    void eosPlugin_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::newRow("picture") << QStringLiteral("reply=Fil=$PIC|Angle=90|") << false << true << QString();
        QTest::newRow("failure with its message")
            << QStringLiteral("result=-1\nreply=ERROR: x") << false << false << QStringLiteral("ERROR: x");
        // A result other than the known failure gets a fixed text in front of the reply, so
        // lastError reads "GetImage - Unknown Error: odd". For -1 the reply itself is the message.
        QTest::newRow("unknown failure")
            << QStringLiteral("result=7\nreply=odd") << false << false << QStringLiteral("GetImage - Unknown Error: odd");
        QTest::newRow("quiet failure") << QStringLiteral("result=-1\nreply=busy") << true << false << QStringLiteral("busy");
    }
    // On failure the text goes to lastError and the caller's reply stays empty, so a message can't
    // be taken for a picture. Quiet governs only the question to the user; the error is recorded
    // either way.
    void eosPlugin()
    {
        QFETCH(QString, settings);
        QFETCH(bool, quiet);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        PluginFolderFixture f;
        const QString lib = f.plant(ZZ_STUB_EOS, QStringLiteral("vmPlugin_CanonEOS.so"));
        f.write(QStringLiteral("stub.ini"), QString(settings).replace(QStringLiteral("$PIC"), f.picture));
        EosPlugin plugin;
        QVERIFY(plugin.init(f.folder()));
        QString reply;
        QCOMPARE(plugin.getImage(&reply, quiet), ok);
        if (ok) {
            const CameraPicture p = EosPlugin::PictureOfReply(reply, 0);
            QCOMPARE(p.fileName, f.picture);
            QCOMPARE(p.rotation, 90);
        } else {
            QVERIFY(reply.isEmpty());
            QCOMPARE(plugin.lastError(), error);
        }
        // One question for a failure that is not quiet, and none in the other cases.
        QCOMPARE(prompter.asked().size(), !ok && !quiet ? 1 : 0);
        if (!prompter.asked().isEmpty())
            QCOMPARE(prompter.asked().first().text, error);
        // At close Free goes twice, then the library is unloaded.
        QVERIFY(plugin.freePlugin());
        QCOMPARE(f.calls().count(QStringLiteral("command 9")), 2);
        QVERIFY(!IsMapped(lib));
    }

    // init succeeds although the library is unusable, since the library is first loaded by
    // getImage. A failed load is reported through lastError alone: no question is asked even with
    // quiet false, and the library is unloaded again.
    void eosWithoutEntryIsRefused()
    {
        PluginFolderFixture f;
        const QString lib = f.plant(ZZ_STUB_EOS_NOENTRY, QStringLiteral("vmPlugin_CanonEOS.so"));
        EosPlugin plugin;
        QVERIFY(plugin.init(f.folder()));
        QString reply;
        QVERIFY(!plugin.getImage(&reply, false));
        QVERIFY(plugin.lastError().startsWith(QStringLiteral("Failed to load ")));
        QVERIFY(prompter.asked().isEmpty());
        QVERIFY(!plugin.isLoaded());
        QVERIFY(!IsMapped(lib));
    }

    void padSignature_data()
    {
        QTest::addColumn<QString>("stub");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<bool>("ok");
        QTest::newRow("bitmap stream") << QStringLiteral(ZZ_STUB_PAD) << QString() << true;
        QTest::newRow("stream shorter than announced") << QStringLiteral(ZZ_STUB_PAD) << QStringLiteral("short=5000\n") << true;
        QTest::newRow("without the command entry") << QStringLiteral(ZZ_STUB_PAD_NOPARAMS) << QString() << true;
        QTest::newRow("JPEG only, decoded in memory") << QStringLiteral(ZZ_STUB_PAD_JPEGONLY) << QString() << true;
        QTest::newRow("no signature") << QStringLiteral(ZZ_STUB_PAD) << QStringLiteral("picture=/no/such/file\n") << false;
    }
    void padSignature()
    {
        QFETCH(QString, stub);
        QFETCH(QString, settings);
        QFETCH(bool, ok);
        PluginFolderFixture f;
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const QString sig = f.file(tag.startsWith(QLatin1String("JPEG")) ? QStringLiteral("sig.jpg") : QStringLiteral("sig.bmp"));
        QImage image(300, 100, QImage::Format_RGB888);
        image.fill(Qt::white);
        image.save(sig);
        // The bytes made by toLocal8Bit live until the end of this statement, long enough for
        // plant to use the pointer.
        f.plant(stub.toLocal8Bit().constData(), QStringLiteral("vmPlugin_ePad.so"));
        f.write(QStringLiteral("stub.ini"), settings + QStringLiteral("picture=%1\n").arg(sig)); // the first wins
        // The application folder is a setting of the whole process. It is pointed at the fixture
        // so that the search for im.jpg below looks there, and is set back at the end for the
        // tests that follow.
        SetAppFolder(f.folder());
        PadPlugin pad;
        pad.init(f.folder());
        QImage got;
        QCOMPARE(pad.signature(&got), ok);
        if (ok)
            QCOMPARE(got.size(), QSize(300, 100));
        // The free call is asked for only where a signature came back; the row without one passes
        // either way.
        QVERIFY(f.calls().contains(QStringLiteral("free")) || !ok);
        // The signature is never written to a file.
        QVERIFY(!QFileInfo::exists(f.file(QStringLiteral("im.jpg"))));
        QVERIFY(!QFileInfo::exists(QDir(AppFolder()).filePath(QStringLiteral("im.jpg"))));
        SetAppFolder(QString());
    }

    // A pad whose parts could not be made ready is tried again on the next
    // request, without a restart.
    void padPreparationFailureCanBeRetried()
    {
        PluginFolderFixture f;
        const QString sig = f.file(QStringLiteral("sig.bmp"));
        QImage image(50, 20, QImage::Format_RGB888);
        image.fill(Qt::white);
        image.save(sig);
        const QString lib = f.plant(ZZ_STUB_PAD, QStringLiteral("vmPlugin_ePad.so"));
        f.write(QStringLiteral("stub.ini"),
            QStringLiteral("picture=%1\nprepare=3\nfailed=esW25COM.ocx|IePadEnum.dll\n").arg(sig));
        PadPlugin pad;
        pad.init(f.folder());
        QImage got;
        QVERIFY(!pad.signature(&got));
        QCOMPARE(prompter.asked().size(), 1);
        QCOMPARE(prompter.asked().first().text, QStringLiteral("Failed to register \"esW25COM.ocx, IePadEnum.dll\""));
        // The library is let go after the failure, so the next request starts with a fresh load
        // instead of a half-prepared pad.
        QVERIFY(!IsMapped(lib));
        // Silent failure: no reply, no message.
        f.write(QStringLiteral("stub.ini"), QStringLiteral("picture=%1\nprepare=3\n").arg(sig));
        QVERIFY(!pad.signature(&got));
        // Still the one question from the first attempt: without names of failed parts there is
        // nothing to tell, so the second failure passes in silence.
        QCOMPARE(prompter.asked().size(), 1);
        f.write(QStringLiteral("stub.ini"), QStringLiteral("picture=%1\n").arg(sig));
        QVERIFY(pad.signature(&got));
        QCOMPARE(got.size(), QSize(50, 20));
        // Command 1 prepares the pad. It ran once for each of the three requests so far, two that
        // failed and one that worked.
        QCOMPARE(f.calls().count(QStringLiteral("command 1")), 3);
        // Prepared once per load.
        QVERIFY(pad.signature(&got));
        QCOMPARE(f.calls().count(QStringLiteral("command 1")), 3);
    }

    void padVersion_data()
    {
        QTest::addColumn<QString>("stub");
        QTest::addColumn<bool>("show");
        QTest::newRow("command entry") << QStringLiteral(ZZ_STUB_PAD) << false;
        QTest::newRow("version export, shown") << QStringLiteral(ZZ_STUB_PAD_NOPARAMS) << true;
        QTest::newRow("version export, not shown") << QStringLiteral(ZZ_STUB_PAD_NOPARAMS) << false;
    }
    // The text comes from the command entry or, in a library without it, from the version export.
    // Both must give the same result, and show has no effect on what is returned.
    void padVersion()
    {
        QFETCH(QString, stub);
        QFETCH(bool, show);
        PluginFolderFixture f;
        f.plant(stub.toLocal8Bit().constData(), QStringLiteral("vmPlugin_ePad.so"));
        // The key ends at the first equals sign, so the value is "Version=2.1|", and its bar comes
        // back as a tab.
        f.write(QStringLiteral("stub.ini"), QStringLiteral("version=Version=2.1|\nprepare=9\n"));
        PadPlugin pad;
        pad.init(f.folder());
        QCOMPARE(pad.versionInfo(show), QStringLiteral("Version=2.1\t"));
        // Loaded without preparing the pad's parts.
        QVERIFY(!f.calls().contains(QStringLiteral("command 1")));
    }
};

// Unlike the capture frame's tests, this one starts with the application object that fits the Qt
// modules it is built with.
QTEST_MAIN(TestCapturePlugins)
#include "test_captureplugins.moc"
