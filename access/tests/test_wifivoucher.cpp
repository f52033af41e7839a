// The guest Wi-Fi voucher through the print engine: printed on the test
// print queue (a PDF printer) on the desk's path and on the background path,
// read back with pdftotext, and the preview when no printer is named.
#include "access/wifi.h"
#include "access/wifivoucher.h"

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "printing/cardjob.h"
#include "printing/layoutreader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

// Folds the pairs into one record string: each SetRecordValue result is the input for the next
// pair, starting from r. Tests build both settings and visits this way, so rec({ { "id", "57" } })
// is a complete visit record with one field.
QString rec(std::initializer_list<std::pair<const char*, QString>> entries, QString r = {})
{
    for (const auto& [k, v] : entries)
        r = SetRecordValue(QString::fromUtf8(k), v, r);
    return r;
}

// Creates every account; the validity is the controller's.
class AcceptingController : public WifiController {
public:
    // The account record is both input and output. The ValidTo written here is the text printed()
    // later looks for on the voucher, so the two must be changed together.
    bool createUser(const QString&, QString& account, bool, QString*) override
    {
        account = SetRecordValue(QStringLiteral("ValidTo"), QStringLiteral("2026-12-18 23:59"), account);
        return true;
    }
};

// Returns the text after "key=" on the first matching line. The result is empty when the variable
// is unset, the file can't be opened or the key is absent, and printed() takes an empty pdfdir to
// mean that there is no queue. Keys must be ASCII, because the offset counts characters while the
// line is bytes: "pdfdir" skips 7.
QString cupsValue(const QString& key)
{
    QFile file(qEnvironmentVariable("ZZ_CUPS_CONNECTION"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

// Waits up to 60 seconds and returns standard output only. The exit code isn't looked at: a tool
// that fails to start gives an empty string, which callers notice as a missing image or missing
// text.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Carries the image from the free function below to the test. noPrinterPreviews() clears it first,
// so an image left from an earlier call can't satisfy the check.
QImage capturedPreview;
bool capturePreview(QImage& front, QImage*, bool, bool)
{
    capturedPreview = front;
    return false;
}

} // namespace

// Qt Test runs the private slots in declaration order on one object, so folder, hooks, controller
// and prompter are shared. Prompts pile up in prompter_: printed() and noPrinterPreviews() need
// the list to be empty, and missingLayoutIsSaid(), which causes a prompt, comes last.
class TestWifiVoucher : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    // Stays empty without a test queue; only the queue row depends on it.
    QString pdfDir_;

    // The PDF the queue writes for the next job: a new file whose size stays.
    QString waitForQueuedPdf(const QStringList& before)
    {
        QElapsedTimer timer;
        timer.start();
        // One 60 second limit covers both loops, since the inner one reads the same timer.
        while (timer.elapsed() < 60000) {
            for (const QString& name : QDir(pdfDir_).entryList({ QStringLiteral("*.pdf") }, QDir::Files)) {
                // The caller has to list the folder before it submits the job; a PDF missing from
                // that list counts as the new one.
                if (before.contains(name))
                    continue;
                const QString file = pdfDir_ + QLatin1Char('/') + name;
                qint64 size = -1;
                // Two equal, nonzero sizes 300 ms apart mean that the writer is done. Sizes read
                // as 0, 4000, 9000, 9000 return on the fourth look, after about 900 ms; starting
                // at -1 keeps the first look from matching.
                while (timer.elapsed() < 60000) {
                    const qint64 now = QFileInfo(file).size();
                    if (now > 0 && now == size)
                        return file;
                    size = now;
                    QThread::msleep(300);
                }
            }
            QCoreApplication::processEvents();
            QThread::msleep(200);
        }
        // An empty path has size 0, so a timeout surfaces in printed() as "no PDF came out".
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        SetAppFolder(dir_.path());
        SetEngineFolder(dir_.path() + QLatin1Char('/'));
        Prompt::install(&prompter_);
        // QFile creates the file but not its folder, so the folder has to exist before the open
        // below.
        QDir().mkpath(dir_.filePath(QStringLiteral("layouts")));
        QFile layout(dir_.filePath(QStringLiteral("layouts/kupong.vmb")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        const QString font = QStringLiteral("fnmDejaVu Sans\tfsp10\tfst0\tcol0\t");
        // One object per line, with tab-separated fields that start with a three-letter key and
        // use a decimal comma. The heading is literal text, while the [DB] entries name record
        // fields: printed() expects FNAMN to come out as "Åsa" from the visit.
        const QStringList lines {
            QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\tori2"),
            QStringLiteral("typftx\tlft3,00\ttop2,00\twid80,00\thei6,00\t") + font + QStringLiteral("datGästnätverk"),
            QStringLiteral("typdtx\tlft3,00\ttop10,00\twid80,00\thei6,00\t") + font + QStringLiteral("datFNAMN[DB]"),
            QStringLiteral("typdtx\tlft3,00\ttop18,00\twid80,00\thei6,00\t") + font + QStringLiteral("datWlanSSID[DB]"),
            QStringLiteral("typdtx\tlft3,00\ttop26,00\twid80,00\thei6,00\t") + font + QStringLiteral("datWlanUser[DB]"),
            QStringLiteral("typdtx\tlft3,00\ttop34,00\twid80,00\thei6,00\t") + font + QStringLiteral("datWlanPassword[DB]"),
            QStringLiteral("typdtx\tlft3,00\ttop42,00\twid80,00\thei6,00\t") + font + QStringLiteral("datWlanValid[DB]"),
        };
        // Encoded as Windows-1252, so the "ä" in the heading is one byte; lines end in CRLF, the
        // last one included.
        layout.write(Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        layout.close();
        InstallWifiPrintHooks(WifiVoucherPrintHooks(dir_.filePath(QStringLiteral("layouts"))));
        InstallWifiController(WifiNomadix, std::make_shared<AcceptingController>());
        pdfDir_ = cupsValue(QStringLiteral("pdfdir"));
    }
    void cleanupTestCase()
    {
        // Undoes the process-wide installs. The prompter was installed by address, so it has to be
        // taken out before the member is destroyed.
        InstallWifiController(WifiNomadix, nullptr);
        InstallWifiPrintHooks({});
        Prompt::install(nullptr);
    }

    // The voucher as a PDF file (the engine's own PDF output, read back as
    // text) on both paths, and on the print queue (its PDF is pixels).
    void printed_data()
    {
        QTest::addColumn<bool>("useThread");
        QTest::addColumn<bool>("queue");
        QTest::newRow("desk's path, PDF file") << false << false;
        QTest::newRow("background path, PDF file") << true << false;
        QTest::newRow("desk's path, print queue") << false << true;
    }
    void printed()
    {
        QFETCH(bool, useThread);
        QFETCH(bool, queue);
        if (queue && pdfDir_.isEmpty())
            QSKIP("no test print queue (run through ctest)");
        // The bool formats as 0 or 1, giving voucher-0.pdf and voucher-1.pdf, so the background
        // row can't pass on the file the desk row left behind.
        const QString file = dir_.filePath(QStringLiteral("voucher-%1.pdf").arg(useThread));
        // The Printer setting holds either a queue name or the path of a PDF file; this is what
        // switches between the two outputs.
        SetWifiSettings(rec({ { "System", QStringLiteral("Nomadix") }, { "Printer", queue ? QStringLiteral("ZZTestPDF") : file },
            { "Layout", QStringLiteral("kupong") }, { "SSID", QStringLiteral("Gäster & Co") }, { "Left", QStringLiteral("1,5") } }));
        WifiSwitches switches;
        switches.useThread = useThread;
        SetWifiSwitches(switches);
        // Has to be taken before the voucher is created, or a quickly written PDF would be listed
        // as old and never found.
        const QStringList before = QDir(pdfDir_).entryList({ QStringLiteral("*.pdf") }, QDir::Files);
        const QString visit = rec({ { "id", QStringLiteral("57") }, { "FNAMN", QStringLiteral("Åsa") }, { "ENAMN", QStringLiteral("Öberg") } });
        QVERIFY2(WifiCreateForVisit(visit), qPrintable(WifiLastError()));
        // On the background path the work may still be running when the call above returns, so
        // prompts and output are examined only after the workers finish.
        QVERIFY(WaitForWifiWorkers(60000));
        QVERIFY2(prompter_.asked().isEmpty(), qPrintable(prompter_.asked().value(0).text));
        const QString pdf = queue ? waitForQueuedPdf(before) : file;
        QVERIFY2(QFileInfo(pdf).size() > 0, "no PDF came out");
        const QString shots = qEnvironmentVariable("ZZ_SHOTS");
        const QString png = (shots.isEmpty() ? dir_.path() : shots) + QStringLiteral("/voucher%1").arg(queue ? QStringLiteral("-queue") : QString());
        QDir().mkpath(QFileInfo(png).path());
        // With -singlefile, pdftoppm adds ".png" to the given name without a page number, which is
        // why the image is loaded from png + ".png".
        run(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, png });
        const QImage page(png + QStringLiteral(".png"));
        QVERIFY(!page.isNull());
        // Counts pixels darker than mid grey; a blank page stays at 0, so this also checks the
        // queue's PDF, which has no text to extract.
        int dark = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                dark += qGray(page.pixel(x, y)) < 128;
        QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
        if (queue)
            return;
        // The font's ligatures come back as one character each (a password with
        // "fl" in it reads "\uFB02"); compatibility folding gives the letters again.
        const QString text = run(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-") })
                                 .normalized(QString::NormalizationForm_KC);
        // The values come from different sources: the layout's literal, the visit, the SSID
        // setting, the user name ending in visit id 57, and the controller's ValidTo.
        for (const QString& expected : { QStringLiteral("Gästnätverk"), QStringLiteral("Åsa"), QStringLiteral("Gäster & Co"),
                 QStringLiteral("guest57"), QStringLiteral("2026-12-18 23:59") })
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
        // The password: four small letters and four digits on its own line.
        QVERIFY2(QRegularExpression(QStringLiteral("(^|\\n)[a-z]{4}[0-9]{4}(\\n|$)")).match(text).hasMatch(), qPrintable(text));
    }

    // The settings have no Printer entry, which leads to the preview. The creation must succeed
    // even though capturePreview returns false.
    void noPrinterPreviews()
    {
        SetCardPreviewShower(capturePreview);
        capturedPreview = QImage();
        SetWifiSettings(rec({ { "System", QStringLiteral("Nomadix") }, { "Layout", QStringLiteral("kupong.vmb") } }));
        SetWifiSwitches({});
        QVERIFY(WifiCreateForVisit(rec({ { "id", QStringLiteral("58") }, { "FNAMN", QStringLiteral("Per") } })));
        // Removed before the two checks below, because a failing QVERIFY leaves the function at
        // once and would keep the hook installed.
        SetCardPreviewShower(nullptr);
        QVERIFY(!capturedPreview.isNull());
        QVERIFY(prompter_.asked().isEmpty());
    }

    void missingLayoutIsSaid()
    {
        SetWifiSettings(rec({ { "System", QStringLiteral("Nomadix") }, { "Printer", QStringLiteral("ZZTestPDF") },
            { "Layout", QStringLiteral("saknas") } }));
        SetWifiSwitches({});
        // Drops earlier prompts so that the count of 1 belongs to this voucher alone.
        prompter_.clear();
        // The account exists; the voucher that could not be printed is said.
        QVERIFY(WifiCreateForVisit(rec({ { "id", QStringLiteral("59") } })));
        QCOMPARE(prompter_.asked().size(), 1);
        // The setting says "saknas" without an extension; the message must name the file that was
        // looked for, "saknas.vmb".
        QVERIFY2(prompter_.asked().first().text.contains(QStringLiteral("saknas.vmb")), qPrintable(prompter_.asked().first().text));
    }
};

QTEST_MAIN(TestWifiVoucher)
#include "test_wifivoucher.moc"
