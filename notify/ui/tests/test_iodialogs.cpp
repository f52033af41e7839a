// The I/O unit dialog on a real unit (a libmodbus test unit): its live
// inputs and outputs, a click that toggles an output, what it writes back,
// and the address check.
#include "notify/iomodules.h"
#include "notify/ui/iodialogs.h"
#include "modbusunit.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest>
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgAdamSettings)

class TestIoDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir folder_;
    // Declared before prompt_, and so destroyed after it: the scope holds a pointer to this
    // object.
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    std::unique_ptr<TestUnit> unit_;

private slots:
    // The plugin is copied into the temporary application folder under the name vmADAM.so before
    // InitAdamPlugin is given that folder. The test unit is started last.
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(folder_.path());
        QVERIFY(QFile::copy(QStringLiteral(ZZ_IOMODULE_PLUGIN), folder_.filePath(QStringLiteral("vmADAM.so"))));
        QVERIFY(InitAdamPlugin(folder_.path()));
        unit_ = std::make_unique<TestUnit>();
    }
    void cleanupTestCase() { FreeAdamPluginDll(); }

    void liveStatesAndToggle()
    {
        unit_->setInput(2, 1);
        QString u = SetRecordValue(QStringLiteral("Event"), QStringLiteral("Button"), QString());
        u = SetRecordValue(QStringLiteral("IP"), unit_->address(), u);
        u = SetRecordValue(QStringLiteral("I/O-Port"), QStringLiteral("DO-1"), u);
        // The value -1 is shown as "Byt värde" in the box and has to come back as -1 from unit().
        u = SetRecordValue(QStringLiteral("Value"), QStringLiteral("-1"), u);
        u = SetRecordValue(QStringLiteral("Active"), QStringLiteral("1"), u);
        TdlgAdamSettings dialog(u, { QStringLiteral("Dörrläsare") });
        auto& ui = UiOf(dialog);
        QCOMPARE(ui.cbSetDO->currentText(), QStringLiteral("Byt värde"));
        QCOMPARE(ui.lvDI->count(), 6);
        QCOMPARE(ui.lvDO->count(), 6);
        // The signal is emitted directly, so no window or mouse is needed yet. The result is read
        // from the unit itself, which proves that the click was written there and not just drawn
        // in the list.
        ui.lvDO->itemClicked(ui.lvDO->item(3));
        QCOMPARE(unit_->coil(3), 1);
        dialog.show();
        QTest::qWait(100);
        SaveShot(dialog.grab(), QStringLiteral("io-unit.png"));
        QCOMPARE(GetRecordValue(QStringLiteral("Value"), dialog.unit()), QStringLiteral("-1"));
        QVERIFY(!RecordHasKey(QStringLiteral("Reset"), dialog.unit()));

        // An input unit keeps no reset; three address parts stop the states.
        ui.lbEvent->setCurrentRow(ui.lbEvent->count() - 1);
        // A reset choice is made on purpose after the event has become "Alarm"; the record must
        // still come back without the Reset key.
        ui.cbResetDO->setCurrentIndex(3);
        QCOMPARE(GetRecordValue(QStringLiteral("Event"), dialog.unit()), QStringLiteral("Alarm"));
        QVERIFY(!RecordHasKey(QStringLiteral("Reset"), dialog.unit()));
        // With only three of the four address parts, the status timer must stop and the output
        // list must be disabled, so nothing can be clicked for an incomplete address.
        ui.edIP->setText(QStringLiteral("10.0.0"));
        QVERIFY(!dialog.timStatus.isActive());
        QVERIFY(!ui.lvDO->isEnabled());
    }
};

// The test class has Q_OBJECT in a .cpp file, so its moc output must be included below for the
// program to link.
QTEST_MAIN(TestIoDialogs)
#include "test_iodialogs.moc"
