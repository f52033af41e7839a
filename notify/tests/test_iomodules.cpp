// I/O units through the I/O plug-in (vmADAM.so, Modbus/TCP) against a test
// unit: a libmodbus TCP server on 127.0.0.1 in this process whose coils and
// inputs the test reads and sets. Outputs on check-in, every unit's result,
// toggling and reset, the alarm input, the unit list file.
#include "notify/iomodules.h"

#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/pluginhost.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include "modbusunit.h"

#include <QtTest>


namespace {

// Builds one unit record in the form the list file holds, one record per line. Active is written
// as 1 or 0, and a unit with 0 stays in the list but is not set by its event.
QString unit(const QString& event, const QString& ip, const QString& port, const QString& value, bool on = true,
             const QString& reset = QString())
{
    QString r;
    r = SetRecordValue(QStringLiteral("Event"), event, r);
    r = SetRecordValue(QStringLiteral("IP"), ip, r);
    r = SetRecordValue(QStringLiteral("I/O-Port"), port, r);
    r = SetRecordValueKeepEmpty(QStringLiteral("Value"), value, r);
    r = SetRecordValue(QStringLiteral("Reset"), reset, r);
    return SetRecordValue(QStringLiteral("Active"), on ? QStringLiteral("1") : QStringLiteral("0"), r);
}

} // namespace

// One Modbus server runs through all the tests, so its coils keep their values from one test to
// the next. The tests use different outputs for that reason: 0 to 3 for the events, 4 and 5 for
// toggling and reset.
class TestIoModules : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    std::unique_ptr<TestUnit> unit_;

    // Replaces the unit list on disk and loads the plug-in afresh. The list is read at
    // InitAdamPlugin, so the plug-in has to be released first for the new file to count.
    void units(const QStringList& records)
    {
        QFile f(folder_.filePath(QStringLiteral("vmAdamUnits.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written without a header line on purpose of the last save test, which expects the header
        // to appear when a unit is saved.
        f.write(records.join(QStringLiteral("\r\n")).toUtf8());
        f.close();
        FreeAdamPluginDll();
        QVERIFY(InitAdamPlugin(folder_.path()));
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(folder_.path());
        // The plug-in is looked for in the application folder, so it has to be copied there before
        // the first InitAdamPlugin.
        QVERIFY(QFile::copy(QStringLiteral(ZZ_IOMODULE_PLUGIN), folder_.filePath(QStringLiteral("vmADAM.so"))));
        unit_ = std::make_unique<TestUnit>();
        QVERIFY(unit_->ok());
        // A short interval, so that the waits of 200 and 300 ms in the alarm test each span
        // several readings of the input.
        SetAdamWatchInterval(50);
    }
    void cleanupTestCase()
    {
        // The plug-in goes first, while the unit it may still be connected to is there.
        FreeAdamPluginDll();
        unit_.reset();
    }

    // Both active check-in units are set in list order, the inactive one is
    // not, and the unit that cannot be reached is reported by name.
    void outputsOnCheckIn()
    {
        const QString a = unit_->address();
        units({ unit("CheckIn", a, "DO-0", "1"), unit("CheckIn", a, "DO-1", "1", false), unit("CheckIn", a, "DO-2", "1"),
                unit("CheckIn", "127.0.0.1:1", "DO-0", "1"), unit("CheckOut", a, "DO-3", "1") });
        // The list says CheckIn and the question says checkin, so event names are matched without
        // regard to case.
        QVERIFY(AdamEventExists(QStringLiteral("checkin"), false));
        QVERIFY(!AdamEventExists(QStringLiteral("Button"), true));
        QString results;
        // One unreachable unit makes the whole call return false, but the other units are still
        // set. The caller has to read the results record to see which one failed.
        QVERIFY(!Dll_AdamSetDOEvent(QStringLiteral("CheckIn"), &results));
        QCOMPARE(unit_->coil(0), 1);
        QCOMPARE(unit_->coil(1), 0);
        QCOMPARE(unit_->coil(2), 1);
        QCOMPARE(unit_->coil(3), 0);
        QCOMPARE(GetRecordValue(a + QStringLiteral(" DO-0"), results), QStringLiteral("OK"));
        QCOMPARE(GetRecordValue(a + QStringLiteral(" DO-2"), results), QStringLiteral("OK"));
        QVERIFY(GetRecordValue(QStringLiteral("127.0.0.1:1 DO-0"), results).startsWith(QLatin1String("Kunde inte ansluta")));
        QVERIFY(Dll_AdamSetDOEvent(QStringLiteral("CheckOut")));
        QCOMPARE(unit_->coil(3), 1);
        // The record works both ways: it names the unit and port on the way in, and comes back
        // with the port's value and a list of all outputs. Coils 0, 2 and 3 were set above, which
        // gives 0=1;1=0;2=1;3=1.
        QString state = SetRecordValue(QStringLiteral("IP"), a, QString());
        state = SetRecordValue(QStringLiteral("I/O-Port"), QStringLiteral("DO-2"), state);
        QVERIFY(Dll_AdamGetStatus(state));
        QCOMPARE(GetRecordValue(QStringLiteral("DO-2"), state), QStringLiteral("1"));
        QCOMPARE(GetRecordValue(QStringLiteral("DO"), state), QStringLiteral("0=1;1=0;2=1;3=1;4=0;5=0"));
    }

    void toggleAndReset()
    {
        const QString a = unit_->address();
        // The value -1 means the opposite of the present state, so the same call sets coil 4 to 1
        // and then back to 0.
        QVERIFY(Dll_AdamSetDO(unit("Button", a, "DO-4", "-1")));
        QCOMPARE(unit_->coil(4), 1);
        QVERIFY(Dll_AdamSetDO(unit("Button", a, "DO-4", "-1")));
        QCOMPARE(unit_->coil(4), 0);
        QVERIFY(Dll_AdamSetDO(unit("Button", a, "DO-5", "1", true, "1")));
        QCOMPARE(unit_->coil(5), 1);
        // The coil goes back without a further call. The macro keeps the event loop running while
        // it waits, and the 3000 ms are the test's limit, not the length of the pulse.
        QTRY_COMPARE_WITH_TIMEOUT(unit_->coil(5), 0, 3000);
        // DI-1 is an input and cannot be set, so the call fails and the error text names the port.
        QVERIFY(!Dll_AdamSetDO(unit("Button", a, "DI-1", "1")));
        QVERIFY(AdamLastError().contains(QLatin1String("DI-1")));
    }

    // An input already active at the start does not fire; once it has left
    // the level and come back it fires once.
    void alarmInputFiresOnEntry()
    {
        const QString a = unit_->address();
        // The input is made active before the watch begins, so the first reading already finds it
        // at the alarm level.
        unit_->setInput(3, 1);
        units({ unit("Alarm", a, "DI-3", "1") });
        QStringList fired;
        QVERIFY(Dll_AdamGetDiEvent(QStringLiteral("Alarm"), [&fired](const QString& reply) { fired << reply; }));
        QCOMPARE(RunningDiTimerCount(), 1);
        QTest::qWait(300);
        QVERIFY(fired.isEmpty());
        unit_->setInput(3, 0);
        // The low level must last long enough to be read at least once. Without the wait, the
        // input could drop and rise between two readings and no new entry would be seen.
        QTest::qWait(200);
        unit_->setInput(3, 1);
        QTRY_COMPARE(fired.size(), 1);
        // The input stays active during this wait, which shows that a level that is merely held
        // does not fire again.
        QTest::qWait(300);
        QCOMPARE(fired.size(), 1);
        QCOMPARE(GetRecordValue(QStringLiteral("DI-3"), fired.first()), QStringLiteral("1"));
        // The callback refers to the local list fired, so the timers must be gone before this
        // function returns.
        DeleteRunningDiTimers();
        unit_->setInput(3, 0);
    }

    void logKeepsOneOfARepeat()
    {
        QFile log(folder_.filePath(QStringLiteral("logadam.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.close();
        // The line of 10:41 is written, those of 10:48 and 10:49 are dropped as repeats, and the
        // one of 10:50 is written again. That is nine minutes after the first, so a rule that asks
        // for a full ten minutes would fail here.
        for (const QTime& t : { QTime(10, 41), QTime(10, 48), QTime(10, 49), QTime(10, 50) }) {
            Clock::setFixed(QDateTime(QDate(2024, 5, 10), t));
            WriteAdamLog(QStringLiteral("Dll_AdamSetDO: 1"));
        }
        Clock::reset();
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromLatin1(log.readAll());
        QCOMPARE(text.count(QLatin1String("Dll_AdamSetDO: 1")), 2);
        QVERIFY(text.contains(QLatin1String("2024-05-10 10:41:00 Dll_AdamSetDO: 1")));
        QVERIFY(text.contains(QLatin1String("2024-05-10 10:50:00 Dll_AdamSetDO: 1")));
        QFile::remove(log.fileName());
    }

    // A list without a header gets "Version=1" on the first save.
    void unitListFile()
    {
        units({ unit("CheckIn", "10.0.0.9", "DO-0", "1") });
        QCOMPARE(AdamUnitCount(), 1);
        // Index -1 adds a unit at the end, which is why it is found at index 1 after the reload.
        QVERIFY(SaveAdamUnit(-1, unit("Åtgärd", "10.0.0.8", "DO-1", "0")));
        QFile f(folder_.filePath(QStringLiteral("vmAdamUnits.txt")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        QCOMPARE(lines.first().trimmed(), QByteArray("Version=1"));
        // Loading again shows that the count and the Swedish event name come from the file and not
        // from memory.
        FreeAdamPluginDll();
        QVERIFY(InitAdamPlugin(folder_.path()));
        QCOMPARE(AdamUnitCount(), 2);
        QCOMPARE(GetRecordValue(QStringLiteral("Event"), AdamUnitAt(1)), QStringLiteral("Åtgärd"));
        // An empty record removes the unit at that index.
        QVERIFY(SaveAdamUnit(0, QString()));
        QCOMPARE(AdamUnitCount(), 1);
        QCOMPARE(AdamEventCaption(QStringLiteral("Alarm")), QStringLiteral("Larmlista"));
    }

    // A desk without the plug-in starts without it and quietly: no units,
    // no warning from trying to read a unit list it does not have.
    void noPluginNoUnits()
    {
        FreeAdamPluginDll();
        QTemporaryDir empty;
        SetAppFolder(empty.path());
        // Stands before InitAdamPlugin because it acts on warnings that come after it. The pattern
        // matches any text, so a single warning fails the test, also during the reload at the end.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QVERIFY(!InitAdamPlugin(empty.path()));
        QVERIFY(!AdamPluginPresent());
        QCOMPARE(AdamUnitCount(), 0);
        // Puts the shared folder and the plug-in back, so the class is left as the other tests
        // expect it.
        SetAppFolder(folder_.path());
        QVERIFY(InitAdamPlugin(folder_.path()));
    }
};

QTEST_GUILESS_MAIN(TestIoModules)
#include "test_iomodules.moc"
