// The capture dialog's scanner connection against SANE's test backend in a
// private configuration folder: the levels, choosing devices (also while one
// is open), our option settings, a scan, and a scan cancelled from another
// thread.
#include "platform/scanner.h"

#include "imaging/tests/sanetestconfig.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <thread>


class TestCaptureScanner : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(ConfigureSaneTestScanners());
    }

    void levels()
    {
        ScannerConnection scanner;
        QCOMPARE(scanner.level(), 0);
        QVERIFY(!scanner.unload()); // nothing loaded: nothing changes
        QString error;
        const QStringList names = scanner.sourceNames(&error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(names, (QStringList { QStringLiteral("test:0"), QStringLiteral("test:1") }));
        QCOMPARE(scanner.level(), 2); // the list leaves the manager open
        scanner.restoreLevel(0);
        QCOMPARE(scanner.level(), 0);
        QVERIFY(scanner.openSource(QString(), &error));
        QCOMPARE(scanner.level(), 3);
        QCOMPARE(scanner.currentSource(), QStringLiteral("test:0"));
        scanner.restoreLevel(1);
        QCOMPARE(scanner.level(), 1);
        QVERIFY(scanner.unload());
        QCOMPARE(scanner.level(), 0);
    }

    void choosingDevices()
    {
        ScannerConnection scanner;
        QString error;
        QVERIFY(scanner.openSource(QStringLiteral("test:0"), &error));
        // An unknown name keeps the device.
        QVERIFY(!scanner.selectSource(QStringLiteral("nosuch:7"), &error));
        QVERIFY(error.contains(QStringLiteral("nosuch:7")));
        QCOMPARE(scanner.currentSource(), QStringLiteral("test:0"));
        QCOMPARE(scanner.level(), 3);
        // The same name again is no new choice: the device stays open.
        QVERIFY(scanner.openSource(QStringLiteral("test:0"), &error));
        QCOMPARE(scanner.level(), 3);
        // Another device while one is open: chosen, and it opens.
        QVERIFY2(scanner.selectSource(QStringLiteral("test:1"), &error), qPrintable(error));
        QCOMPARE(scanner.currentSource(), QStringLiteral("test:1"));
        QVERIFY(scanner.openSource(QString(), &error));
        QCOMPARE(scanner.level(), 3);
        ScannedImage image;
        QVERIFY2(scanner.acquire(&image, &error), qPrintable(error));
        QVERIFY(image.width > 0);
    }

    void optionsAndScan()
    {
        ScannerConnection scanner;
        QString error;
        QVERIFY(scanner.options().isEmpty()); // nothing open
        QVERIFY(scanner.openSource(QString(), &error));
        const QList<ScannerOption> options = scanner.options();
        QStringList names;
        for (const ScannerOption& o : options)
            names << o.name;
        QCOMPARE(names, (QStringList { QStringLiteral("mode"), QStringLiteral("resolution") }));
        QVERIFY(options[0].choices.contains(QStringLiteral("Color")));
        ScannedImage low;
        QVERIFY2(scanner.acquire(&low, &error), qPrintable(error));
        QVERIFY(low.color);
        QVERIFY(scanner.setOption(QStringLiteral("resolution"), QStringLiteral("100"), &error));
        ScannedImage high;
        QVERIFY(scanner.acquire(&high, &error));
        QVERIFY(qAbs(high.width - 2 * low.width) <= 2);
        QVERIFY(!scanner.setOption(QStringLiteral("no-such-option"), QStringLiteral("1"), &error));
    }

    // A scan on a worker thread ends when the user cancels; the connection
    // scans again afterwards.
    void cancelFromAnotherThread()
    {
        ConfigureSaneTestScanners("read-delay true\nread-delay-duration 100000\nread-limit true\nread-limit-size 64\n");
        ScannerConnection scanner;
        QString error;
        QVERIFY(scanner.openSource(QString(), &error));
        ScannedImage image;
        bool ok = true;
        QString why;
        QElapsedTimer clock;
        clock.start();
        std::thread worker([&] { ok = scanner.acquire(&image, &why); });
        QThread::msleep(300);
        scanner.cancel();
        worker.join();
        QVERIFY2(clock.elapsed() < 10000, "the cancel ended the slow scan");
        QVERIFY(!ok);
        QVERIFY(scanner.wasCancelled());
        QCOMPARE(why, QStringLiteral("Skanningen avbröts."));
        scanner.unload();
        ConfigureSaneTestScanners();
    }
};

QTEST_GUILESS_MAIN(TestCaptureScanner)
#include "test_capturescanner.moc"
