/*
 * Checks how stored layout names become paths on a case-sensitive file system, which typed names
 * are accepted, and how the header line is read from plain texts, packages and a pipe.
 * initTestCase fills a temporary folder that the lookup slots then only read; Qt Test runs it
 * before the other slots. The header tests write their own files beside that folder, so they don't
 * alter the lookups.
 */
#include "layout/layoutlookup.h"

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "layout/layoutpackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class TestLayoutLookup : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Ends with a slash, because the tests append relative names to it directly. Empty until
    // initTestCase has run.
    QString folder;

    void touch(const QString& relative)
    {
        const QString path = folder + relative;
        // QFile::open creates the file but no folders, so missing parents are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("typcsz\twid1\thei1\r\n");
    }

private slots:
    void initTestCase()
    {
        folder = dir.path() + QStringLiteral("/layout/");
        touch(QStringLiteral("kort.vmc"));
        touch(QStringLiteral("A4mall.vmm"));
        // `Sys` and `sys` must stay two folders with different contents: rows below depend on a
        // lookup that tries both.
        touch(QStringLiteral("Sys/LayoutMallar/Standard.vmb"));
        touch(QStringLiteral("sys/vilmaron.tab"));
    }

    // Stored names in any case, with "\" or "/", find the file as it is on disk.
    void lookups_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("found"); // relative to the folder; empty: refused
        QTest::newRow("as on disk") << "kort.vmc" << "kort.vmc";
        QTest::newRow("upper case") << "KORT.VMC" << "kort.vmc";
        QTest::newRow("mixed case") << "a4MALL.vmm" << "A4mall.vmm";
        QTest::newRow("backslash folders") << "Sys\\LayoutMallar\\Standard.vmb" << "Sys/LayoutMallar/Standard.vmb";
        // `sys` exists in exactly this case but has no `LayoutMallar`, so the lookup has to go on
        // to `Sys` instead of stopping at the first matching folder.
        QTest::newRow("lower-case backslash folders") << "sys\\layoutmallar\\standard.VMB" << "Sys/LayoutMallar/Standard.vmb";
        QTest::newRow("slash folders") << "SYS/LayoutMallar/standard.vmb" << "Sys/LayoutMallar/Standard.vmb";
        QTest::newRow("the other of two folders") << "SYS\\VilmaroN.tab" << "sys/vilmaron.tab";
        QTest::newRow("past a folder of the stored case") << "sys\\LayoutMallar\\Standard.vmb"
                                                       << "Sys/LayoutMallar/Standard.vmb";
        QTest::newRow("dot part") << ".\\kort.vmc" << "kort.vmc";
        // A name that matches nothing still gives a path, in its own spelling, while
        // LayoutFileExistsIn says false.
        QTest::newRow("missing keeps its name") << "Ny.vmb" << "Ny.vmb";
        QTest::newRow("up and out") << "..\\kort.vmc" << "";
        QTest::newRow("up inside") << "Sys\\..\\..\\kort.vmc" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("below the program folder") << "\\kort.vmc" << "";
        QTest::newRow("drive") << "C:\\kort.vmc" << "";
        QTest::newRow("network") << "\\\\server\\share\\kort.vmc" << "";
        QTest::newRow("empty") << "" << "";
    }

    void lookups()
    {
        QFETCH(QString, stored);
        QFETCH(QString, found);
        const QString path = LayoutFileIn(folder, stored);
        if (found.isEmpty()) {
            QCOMPARE(path, QString());
            QVERIFY(!LayoutFileExistsIn(folder, stored));
        } else {
            QCOMPARE(path, folder + found);
            // The expectation comes from the disk, so the row with a missing file expects false
            // although its path isn't empty.
            QCOMPARE(LayoutFileExistsIn(folder, stored), QFileInfo(folder + found).isFile());
        }
    }

    void templatesFolder()
    {
        QCOMPARE(LayoutTemplatesFolder(folder), folder + QStringLiteral("Sys/LayoutMallar/"));
    }

    void impliedExtension()
    {
        QCOMPARE(WithImpliedExtension(QStringLiteral("kort"), QStringLiteral("vmc")), QStringLiteral("kort.vmc"));
        // An extension in another case counts as present, so no second one is added; an empty name
        // stays empty rather than becoming `.vmc`.
        QCOMPARE(WithImpliedExtension(QStringLiteral("kort.VMC"), QStringLiteral("vmc")), QStringLiteral("kort.VMC"));
        QCOMPARE(WithImpliedExtension(QString(), QStringLiteral("vmc")), QString());
    }

    void typedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("plain") << "ny" << true;
        QTest::newRow("with extension") << "ny.vmb" << true;
        QTest::newRow("spaces and letters") << "Besök åäö" << true;
        QTest::newRow("backslash") << "..\\ny" << false;
        QTest::newRow("folder") << "sub\\ny" << false;
        QTest::newRow("slash") << "sub/ny" << false;
        QTest::newRow("dot dot") << ".." << false;
        // Two dots are refused even here, where they aren't a path step of their own.
        QTest::newRow("dot dot inside") << "a..b" << false;
        QTest::newRow("drive") << "C:ny" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "   " << false;
    }

    void typedNames()
    {
        QFETCH(QString, name);
        QString error;
        QTEST(IsPlainLayoutName(name, &error), "plain");
        QFETCH(bool, plain);
        // A refused name must come with an error text, and an accepted one must leave it empty.
        QCOMPARE(error.isEmpty(), plain);
    }

    // Plain texts and packages give their first line; a package's pictures
    // are not needed for it.
    void headerLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("back");
        const QByteArray text = "typcsz\twid85,6\thei54\tbakKort\tmalA4\r\ntypftx\tdatA\r\n";
        QByteArray package;
        QString error;
        JoinLayoutPackage(text, { QByteArray(300000, 'x'), QByteArray(1000, char(0xFE)) }, &package, &error);
        QTest::newRow("plain") << text << "Kort";
        QTest::newRow("package") << package << "Kort";
        QTest::newRow("plain without line break") << QByteArray("typcsz\tbakX") << "X";
        QTest::newRow("LF only") << QByteArray("typcsz\tbakY\ntypftx\r\n") << "Y";
        // The literal is split because `\xFEB` would be read as one longer hex escape. The byte
        // lies in the header line itself and must not disturb the reading of `bak`.
        QTest::newRow("FE in a plain text") << QByteArray("typcsz\tbakZ\tdatA\xFE" "B\r\n") << "Z";
    }

    void headerLines()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir.filePath(QStringLiteral("header.vmb"));
        QFile file(path);
        // Each row reuses this file, so it is truncated; otherwise a short row would keep the tail
        // of a longer one.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        LayoutLine header;
        QVERIFY(ReadLayoutHeaderLine(path, &header));
        QCOMPARE(header.typ(), QStringLiteral("csz"));
        QTEST(header.value(QStringLiteral("bak")), "back");
    }

    void noHeader()
    {
        LayoutLine header;
        QVERIFY(!ReadLayoutHeaderLine(dir.filePath(QStringLiteral("saknas.vmb")), &header));
        const QString path = dir.filePath(QStringLiteral("tom.vmb"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!ReadLayoutHeaderLine(path, &header));
    }

    // The reader stops at the header line: from a pipe whose writer still
    // holds the rest of the file back, the header is read all the same.
    void readsNoFurtherThanTheHeader()
    {
        const QString path = dir.filePath(QStringLiteral("pipe.vmb"));
        QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        // The rest goes into a pipe the reader has closed.
        ::signal(SIGPIPE, SIG_IGN);
        QByteArray package;
        QString error;
        JoinLayoutPackage("typcsz\twid85,6\thei54\tbakKort\r\n" + QByteArray(6000, 'a') + "\r\n", { QByteArray(100, 'p') },
            &package, &error);
        std::atomic<bool> readerDone { false };
        std::atomic<bool> restWritten { false };
        // Opening a pipe blocks until its other end is opened too, so writer and reader need
        // separate threads.
        std::thread writer([&] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            if (fd < 0)
                return;
            // The first part of the file; the pictures come only once the header was read.
            const qsizetype part = package.size() - 100;
            if (::write(fd, package.constData(), size_t(part)) != part) {
                ::close(fd);
                // restWritten stays false here: a reader that closed the pipe this early has
                // stopped in time as well.
                return;
            }
            // Waits at most 500 x 10 ms, about 5 seconds. A reader that wants more than the header
            // then gets the rest, and the test fails instead of hanging.
            for (int i = 0; i < 500 && !readerDone; ++i)
                ::usleep(10000);
            restWritten = true;
            [[maybe_unused]] const auto rest = ::write(fd, package.constData() + part, 100);
            ::close(fd);
        });
        LayoutLine header;
        const bool ok = ReadLayoutHeaderLine(path, &header);
        // Must be sampled before readerDone is set, since that releases the writer, which then
        // sets restWritten itself.
        const bool beforeTheRest = !restWritten;
        readerDone = true;
        // Joined before the checks: a failing QVERIFY returns at once, and destroying a thread
        // that is still joinable ends the program.
        writer.join();
        QVERIFY(ok);
        QCOMPARE(header.value(QStringLiteral("bak")), QStringLiteral("Kort"));
        QVERIFY(beforeTheRest);
    }
};

QTEST_GUILESS_MAIN(TestLayoutLookup)
#include "test_layoutlookup.moc"
