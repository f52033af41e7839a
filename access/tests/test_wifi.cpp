// The guest Wi-Fi core: the choice of the controller and what it enables,
// the passwords, the account and Wlan records, the stored settings, the
// voucher layout lookup, and the dispatcher and commands against a scripted
// controller (a failing one, a hanging one, one on the background path).
#include "access/wifi.h"
#include "access/wifisms.h"

#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QRegularExpression>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>

namespace {

// Builds the record through SetRecordValue instead of joining text, so values that hold separators
// are stored the way the program stores them.
QString rec(std::initializer_list<std::pair<const char*, QString>> entries)
{
    QString r;
    for (const auto& [k, v] : entries)
        r = SetRecordValue(QString::fromUtf8(k), v, r);
    return r;
}

// The id gives the user name "guest57", the two name fields give "Åsa Berg", and MOBIL is the
// field that sms.numberfield points to in the alert tests.
QString visit57()
{
    return rec({ { "id", QStringLiteral("57") }, { "FNAMN", QStringLiteral("Åsa") }, { "ENAMN", QStringLiteral("Berg") },
        { "FORETAG", QStringLiteral("Berg & Co") }, { "MOTTAGARE", QStringLiteral("Per Lund") },
        { "GILTFROM", QStringLiteral("2026-12-17") }, { "GILTTOM", QStringLiteral("2026-12-18") },
        { "MOBIL", QStringLiteral("070-123 45 67") } });
}

// A controller whose answers the test sets; it records what reached it and on
// which thread.
class ScriptedController : public WifiController {
public:
    // Atomic because a test polls it while create is still running on another thread.
    std::atomic<int> creates { 0 };
    std::atomic<int> deletes { 0 };
    bool ok = true;
    QString error = QStringLiteral("Controller said no (500)");
    QString lastAccount;
    // A plain pointer: read it after the worker has finished.
    QThread* createThread = nullptr;
    QSemaphore* hold = nullptr; // set: create waits for a release

    // Counts the call before waiting on hold, so a test can see that the controller was reached
    // while the answer is still held back. The account goes both ways: on success it gains
    // ValidTo. The error text is written on failure alone, so a failing call needs a valid
    // pointer.
    bool createUser(const QString&, QString& account, bool, QString* e) override
    {
        ++creates;
        createThread = QThread::currentThread();
        if (hold)
            hold->acquire();
        lastAccount = account;
        if (!ok) {
            *e = error;
            return false;
        }
        account = SetRecordValue(QStringLiteral("ValidTo"), QStringLiteral("2026-12-18 23:59"), account);
        return true;
    }
    // Always succeeds. The account is kept so that the test can see which user name was sent.
    bool deleteUser(const QString&, const QString& account, bool, QString*) override
    {
        ++deletes;
        lastAccount = account;
        return true;
    }
};

// Records each question with the thread it was asked on.
class ThreadPrompter : public Prompter {
public:
    // The two lists grow together: threads[i] is where texts[i] was asked.
    QStringList texts;
    QList<QThread*> threads;
    int ask(const PromptQuestion& q) override
    {
        texts << q.text;
        threads << QThread::currentThread();
        return IDOK;
    }
};

} // namespace

class TestWifi : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ThreadPrompter prompter_;
    // Shared with the installed slots, so the test can still read the counters after the code
    // under test has used it.
    std::shared_ptr<ScriptedController> controller_;

    // Gives each test new settings, switches and controller and an empty question list. Switches
    // left out go back to their defaults, which undoes those of an earlier test.
    void useSettings(const QString& settings, WifiSwitches switches = {})
    {
        SetWifiSettings(settings);
        SetWifiSwitches(switches);
        controller_ = std::make_shared<ScriptedController>();
        // One controller serves all four kinds, so a call is seen whichever kind the settings
        // choose.
        for (int kind : { WifiCisco, WifiNomadix, WifiAruba, WifiNexus })
            InstallWifiController(kind, controller_);
        prompter_.texts.clear();
        prompter_.threads.clear();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // Folder, keys and settings file are set before any test saves settings, which keeps the
        // file inside the temporary folder.
        SetAppFolder(dir_.path());
        SetSettingsKeys(QStringLiteral("TestNyckel123456"), QStringLiteral("TestIvText654321"));
        SetSettingsFileName(dir_.filePath(QStringLiteral("desk.ini")));
        Prompt::install(&prompter_);
        InstallWifiMailHooks({});
    }
    // Prompter and controllers are installed globally, so they are taken out before this object
    // and its members go.
    void cleanupTestCase()
    {
        Prompt::install(nullptr);
        for (int kind : { WifiCisco, WifiNomadix, WifiAruba, WifiNexus })
            InstallWifiController(kind, nullptr);
    }

    void systemChoice_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("kind");
        // The kinds are passed as int because QFETCH needs the type of the column.
        QTest::addColumn<bool>("view");
        QTest::addColumn<bool>("remove");
        QTest::newRow("Nomadix any case") << "noMADix" << int(WifiNomadix) << false << true;
        QTest::newRow("Aruba") << "Aruba" << int(WifiAruba) << true << true;
        QTest::newRow("Nexus") << "NEXUS" << int(WifiNexus) << true << false;
        QTest::newRow("Cisco") << "Cisco" << int(WifiCisco) << true << false;
        // An unknown or empty system falls back to Cisco and is no error.
        QTest::newRow("unknown means Cisco") << "Meraki" << int(WifiCisco) << true << false;
        QTest::newRow("empty means Cisco") << "" << int(WifiCisco) << true << false;
    }
    void systemChoice()
    {
        QFETCH(QString, system);
        QFETCH(int, kind);
        QFETCH(bool, view);
        QFETCH(bool, remove);
        QCOMPARE(WifiSystem(SetRecordValue(QStringLiteral("System"), system, QString())), kind);
        const WifiMenuFlags f = WifiMenuFlagsFor(kind);
        // Creating and settings are offered for each kind; viewing and removing depend on it.
        QVERIFY(f.create && f.settings);
        QCOMPARE(f.view, view);
        QCOMPARE(f.remove, remove);
    }

    void passwords_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("pattern");
        // For example "Abcd1234". Nomadix and Aruba use four small letters instead, as in
        // "abcd1234".
        QTest::newRow("Cisco") << int(WifiCisco) << "^[A-Z][a-z]{3}[0-9]{4}$";
        QTest::newRow("Nomadix") << int(WifiNomadix) << "^[a-z]{4}[0-9]{4}$";
        QTest::newRow("Aruba as Nomadix") << int(WifiAruba) << "^[a-z]{4}[0-9]{4}$";
        // Three small letters, one sign from the set and four digits, as in "abc#1234".
        QTest::newRow("Nexus") << int(WifiNexus) << QStringLiteral("^[a-z]{3}[!\"#\u00A4%&/()=][0-9]{4}$");
    }
    void passwords()
    {
        QFETCH(int, kind);
        QFETCH(QString, pattern);
        const QRegularExpression re(pattern);
        // Collects the distinct passwords. More than 190 of the 200 must differ, so up to nine
        // chance repeats are let through, while a generator that restarts from the clock on each
        // call would fail.
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString p = NewWifiPassword(kind);
            QVERIFY2(re.match(p).hasMatch(), qPrintable(p));
            seen << p;
        }
        // Calls in one clock tick must not repeat one another.
        QVERIFY(seen.size() > 190);
    }

    void accountAndWlanFields()
    {
        const QString account = GuestAccountRecord(visit57(), QStringLiteral("Abcd1234"));
        QCOMPARE(GetRecordValue(QStringLiteral("username"), account), QStringLiteral("guest57"));
        QCOMPARE(GetRecordValue(QStringLiteral("Name"), account), QStringLiteral("Åsa Berg"));
        QCOMPARE(GetRecordValue(QStringLiteral("Company"), account), QStringLiteral("Berg & Co"));
        QCOMPARE(GetRecordValue(QStringLiteral("GiltTom"), account), QStringLiteral("2026-12-18"));
        const QString settings = rec({ { "SSID", QStringLiteral("Gäst") }, { "SSIDPassword", QStringLiteral("nät-nyckel") } });
        // Wlan fields are added to the record given first; an empty one gives a record with
        // nothing else in it.
        const QString wlan = WithWlanFields(QString(), account, settings);
        QCOMPARE(GetRecordValue(QStringLiteral("WlanUser"), wlan), QStringLiteral("guest57"));
        QCOMPARE(GetRecordValue(QStringLiteral("WlanPassword"), wlan), QStringLiteral("Abcd1234"));
        QCOMPARE(GetRecordValue(QStringLiteral("WlanSSIDPassword"), wlan), QStringLiteral("nät-nyckel"));
        // Not created yet: no validity to show.
        QVERIFY(RecordHasKey(QStringLiteral("WlanValid"), wlan));
        QCOMPARE(GetRecordValue(QStringLiteral("WlanValid"), wlan), QString());
        // Here the fields are added to the account itself, so the guest's password stands in the
        // record under two keys next to the network's. Masking has to catch them all.
        const QString masked = MaskedRecord(WithWlanFields(account, account, settings));
        QVERIFY(!masked.contains(QStringLiteral("Abcd1234")));
        QVERIFY(!masked.contains(QStringLiteral("nät-nyckel")));
    }

    void storedSettings()
    {
        // The values hold semicolons, bars, equals signs and the character U+00FF, which could be
        // taken for separators. They have to come back from the file unchanged.
        const QString record = rec({ { "System", QStringLiteral("Nomadix") }, { "Password", QStringLiteral("ctrl-Hemligt") },
            { "sms.smtp.password", QStringLiteral("smtp-Hemligt") }, { "Params", QStringLiteral("Location=Hall;B|guestType=Daily") },
            { "sms.body", QStringLiteral("Hej {FNAMN};\u00FFLösen: {WlanPassword}") },
            { "SSIDPassword", QStringLiteral("nyckel;Hemlig") } });
        SetWifiSettings(record);
        QString error;
        QVERIFY2(SaveWifiSettings(&error), qPrintable(error));
        QFile ini(SettingsFileName());
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The file is read as raw bytes, so a password in plain text would be found under whatever
        // key it stood.
        const QByteArray stored = ini.readAll();
        QVERIFY(!stored.contains("ctrl-Hemligt"));
        QVERIFY(!stored.contains("smtp-Hemligt"));
        // Looks for the part after the semicolon in SSIDPassword, in case just the first half were
        // encrypted.
        QVERIFY(!stored.contains("Hemlig"));
        // Empties the settings in memory, so what LoadWifiSettings returns must come from the
        // file.
        SetWifiSettings(QString());
        const QString loaded = LoadWifiSettings();
        for (const char* key : { "System", "Password", "sms.smtp.password", "Params", "sms.body", "SSIDPassword" })
            QCOMPARE(GetRecordValue(QString::fromLatin1(key), loaded), GetRecordValue(QString::fromLatin1(key), record));
        // Loading also makes the record the current settings.
        QCOMPARE(WifiSettings(), loaded);
    }

    void voucherLayout_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("withLayoutDir");
        QTest::addColumn<QString>("expected"); // below the temp folder
        // A name without an extension gets ".vmb".
        QTest::newRow("no extension, layout folder") << "guestcard" << false << "layouts/guestcard.vmb";
        QTest::newRow("LayoutDir first") << "both.vmb" << true << "own/both.vmb";
        QTest::newRow("layout folder when not in LayoutDir") << "guestcard.vmb" << true << "layouts/guestcard.vmb";
        // When no file is found, a path is still returned, under LayoutDir, for a caller to
        // report.
        QTest::newRow("nowhere: under LayoutDir") << "missing" << true << "own/missing.vmb";
    }
    void voucherLayout()
    {
        QFETCH(QString, layout);
        QFETCH(bool, withLayoutDir);
        QFETCH(QString, expected);
        // mkpath also succeeds for a folder that exists, so this can run again for each row.
        QDir(dir_.path()).mkpath(QStringLiteral("layouts"));
        QDir(dir_.path()).mkpath(QStringLiteral("own"));
        // both.vmb lies in both folders, which is what shows that LayoutDir is searched first. The
        // files stay empty because the lookup is by name.
        for (const char* f : { "layouts/guestcard.vmb", "layouts/both.vmb", "own/both.vmb" }) {
            QFile file(dir_.filePath(QString::fromLatin1(f)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QString settings = SetRecordValue(QStringLiteral("Layout"), layout, QString());
        if (withLayoutDir)
            settings = SetRecordValue(QStringLiteral("LayoutDir"), dir_.filePath(QStringLiteral("own")), settings);
        QCOMPARE(WifiVoucherLayoutPath(settings, dir_.filePath(QStringLiteral("layouts"))), dir_.filePath(expected));
    }

    void deleteByKind_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("contacted");
        QTest::newRow("Nomadix deletes") << "Nomadix" << true;
        QTest::newRow("Aruba deletes") << "Aruba" << true;
        QTest::newRow("Cisco does nothing") << "Cisco" << false;
        QTest::newRow("Nexus does nothing") << "Nexus" << false;
    }
    void deleteByKind()
    {
        QFETCH(QString, system);
        QFETCH(bool, contacted);
        useSettings(SetRecordValue(QStringLiteral("System"), system, QString()));
        // False here means that this kind does not delete, not that something failed: the
        // controller is not called and no box is shown.
        QCOMPARE(WifiDeleteForVisit(QStringLiteral("57")), contacted);
        QCOMPARE(controller_->deletes.load(), contacted ? 1 : 0);
        // The user name is rebuilt from the visit id alone, the same way as at creation.
        if (contacted)
            QCOMPARE(GetRecordValue(QStringLiteral("username"), controller_->lastAccount), QStringLiteral("guest57"));
        QVERIFY(prompter_.texts.isEmpty());
    }

    void missingControllerSaysSo()
    {
        useSettings(SetRecordValue(QStringLiteral("System"), QStringLiteral("Aruba"), QString()));
        // Has to follow useSettings, which installs a controller for each kind.
        InstallWifiController(WifiAruba, nullptr);
        QVERIFY(!WifiCreateForVisit(visit57()));
        QCOMPARE(prompter_.texts.size(), 1);
        QCOMPARE(prompter_.texts[0], QStringLiteral("Misslyckades att skapa konto.\r\n\r\nAruba finns inte i denna version"));
    }

    // A failed create is shown, and no credentials go out for it, whether
    // the alert comes first or after.
    void failedCreate_data()
    {
        QTest::addColumn<bool>("alertFirst");
        QTest::newRow("alert after") << false;
        QTest::newRow("alert first") << true;
    }
    void failedCreate()
    {
        QFETCH(bool, alertFirst);
        WifiSwitches sw;
        sw.alertFirst = alertFirst;
        // With the server DEMO an SMS appears as a box, as alertFirstWaitsForTheAccount shows. A
        // message sent in spite of the failure would therefore be a second text in the list.
        useSettings(rec({ { "System", QStringLiteral("Nomadix") }, { "AlertMethod", QStringLiteral("SMS") },
                        { "sms.smtp.server", QStringLiteral("DEMO") }, { "sms.numberfield", QStringLiteral("MOBIL") },
                        { "sms.smtp.provider", QStringLiteral("sms.example.se") }, { "sms.body", QStringLiteral("{WlanUser}/{WlanValid}.") } }),
            sw);
        controller_->ok = false;
        QVERIFY(!WifiCreateForVisit(visit57()));
        const QString failure = QStringLiteral("Misslyckades att skapa konto.\r\n\r\nController said no (500)");
        // Compares the whole list, so both a missing failure box and an extra message make it
        // fail.
        QCOMPARE(prompter_.texts, QStringList { failure });
    }

    // The background path calls the controller off the user-interface thread
    // and shows its box on it.
    void backgroundCreate()
    {
        WifiSwitches sw;
        sw.useThread = true;
        useSettings(rec({ { "System", QStringLiteral("Nomadix") }, { "Printer", QStringLiteral("-1") },
                        { "Layout", QStringLiteral("guestcard") } }),
            sw);
        // Keeps the controller from answering until release. It lives on this stack, so the worker
        // must have finished before the function ends.
        QSemaphore hold;
        controller_->hold = &hold;
        WifiPrintHooks print;
        print.layoutFolder = dir_.filePath(QStringLiteral("layouts"));
        InstallWifiPrintHooks(print);
        // On this path true means that the work was started; whether the account was created is
        // not known yet.
        QVERIFY(WifiCreateForVisit(visit57())); // returns before the controller answers
        QCOMPARE(prompter_.texts.size(), 0);
        hold.release();
        // Waits up to ten seconds. The box must have been shown by the time this returns, since it
        // is counted right after.
        QVERIFY(WaitForWifiWorkers(10000));
        QVERIFY(controller_->createThread != QThread::currentThread());
        QCOMPARE(prompter_.texts.size(), 1);
        QVERIFY(prompter_.texts[0].startsWith(QStringLiteral("Granska utskrift fungerar inte när wifi skapas med egen tråd.")));
        QVERIFY(prompter_.texts[0].contains(QStringLiteral("Username: guest57")));
        // This time was added to the account by the controller, so the box was built from its
        // answer and not from the visit, which has just the date.
        QVERIFY(prompter_.texts[0].contains(QStringLiteral("Valid to: 2026-12-18 23:59")));
        QCOMPARE(prompter_.threads[0], QThread::currentThread());
        // The hooks are global and would otherwise reach later tests.
        InstallWifiPrintHooks({});
    }

    // "WiFi Alert First" on the background path: nothing goes out while the
    // controller has not answered; then the SMS, on the user-interface thread.
    void alertFirstWaitsForTheAccount()
    {
        WifiSwitches sw;
        sw.useThread = true;
        sw.alertFirst = true;
        useSettings(rec({ { "System", QStringLiteral("Nomadix") }, { "AlertMethod", QStringLiteral("SMS") },
                        { "sms.smtp.server", QStringLiteral("DEMO") }, { "sms.numberfield", QStringLiteral("MOBIL") },
                        { "sms.smtp.provider", QStringLiteral("sms.example.se") }, { "sms.body", QStringLiteral("{WlanUser}.") } }),
            sw);
        QSemaphore hold;
        controller_->hold = &hold;
        QVERIFY(WifiCreateForVisit(visit57()));
        // Runs the event loop for a while, so that a message queued too early would be shown and
        // counted.
        QTest::qWait(100);
        QCOMPARE(prompter_.texts.size(), 0);
        hold.release();
        QVERIFY(WaitForWifiWorkers(10000));
        QCOMPARE(prompter_.texts.size(), 1);
        // {WlanUser} was replaced by the account's user name, so the message was built for this
        // guest.
        QVERIFY(prompter_.texts[0].endsWith(QStringLiteral("Body: guest57.")));
        QCOMPARE(prompter_.threads[0], QThread::currentThread());
    }

    // A controller that hangs holds the one session; the next call gives up
    // after the lock's timeout with a reason instead of waiting for ever.
    void hangingControllerTimesOut()
    {
        useSettings(SetRecordValue(QStringLiteral("System"), QStringLiteral("Nomadix"), QString()));
        // Short enough that the second call gives up while the first still holds the session.
        SetWifiLockTimeoutMs(200);
        QSemaphore hold;
        controller_->hold = &hold;
        // Calls from a thread of its own, because the create blocks on hold and would stop the
        // test.
        std::unique_ptr<QThread> first(QThread::create([] {
            QString a = SetRecordValue(QStringLiteral("username"), QStringLiteral("guest1"), QString());
            CreateWifiUser(a, true);
        }));
        first->start();
        // Waits until the first call is inside the controller and so has the session. Without this
        // the second call could get there first and block on the semaphore.
        QTRY_COMPARE(controller_->creates.load(), 1);
        QString second = SetRecordValue(QStringLiteral("username"), QStringLiteral("guest2"), QString());
        QVERIFY(!CreateWifiUser(second, true));
        QCOMPARE(WifiLastError(), QStringLiteral("En annan Wi-Fi-åtgärd pågår fortfarande."));
        // Still one: the second call gave up at the lock and did not reach the controller.
        QCOMPARE(controller_->creates.load(), 1);
        // The first call has to end before the semaphore and the QThread object are destroyed;
        // destroying a running QThread aborts the program.
        hold.release();
        QVERIFY(first->wait(5000));
        // The timeout is global, so the standard value is put back.
        SetWifiLockTimeoutMs(WifiLockTimeoutMs);
    }
};

QTEST_MAIN(TestWifi)
#include "test_wifi.moc"
