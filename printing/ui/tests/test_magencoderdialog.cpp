#include "printing/ui/magencoderdialog.h"

#include "foundation/records.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

class TestMagEncoderDialog : public QObject {
    Q_OBJECT

private slots:
    void commonAndOwnStops()
    {
        MagEncoderDialog dialog(QStringLiteral("Type=Custom\tStart1=%\tStop=?\tStop2=;\tActive=1\t"));
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("cbType"))->currentText(), QStringLiteral("Egen"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("eStop1"))->text(), QStringLiteral("?"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("eStop2"))->text(), QStringLiteral(";"));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("eStop3"))->text(), QStringLiteral("?"));
        const QString record = dialog.record();
        QCOMPARE(GetRecordValue(QStringLiteral("Stop1"), record), QStringLiteral("?"));
        QCOMPARE(GetRecordValue(QStringLiteral("Stop2"), record), QStringLiteral(";"));
        QVERIFY(!RecordHasKey(QStringLiteral("Stop"), record));
        QCOMPARE(GetRecordValue(QStringLiteral("Type"), record), QStringLiteral("Custom"));
        QCOMPARE(GetRecordValue(QStringLiteral("Active"), record), QStringLiteral("1"));
    }

    void presetPageOnlyShows()
    {
        MagEncoderDialog dialog(QStringLiteral("Type=zebra\tStart1=x\t"));
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("cbType"))->currentText(), QStringLiteral("Zebra"));
        QCOMPARE(dialog.presetStart(1), QStringLiteral("~C0&B 1 "));
        QCOMPARE(dialog.presetStart(3), QStringLiteral("~C0&B 3 "));
        QCOMPARE(dialog.presetStop(2), QString());
        const QString record = dialog.record();
        QCOMPARE(GetRecordValue(QStringLiteral("Type"), record), QStringLiteral("Zebra"));
        QCOMPARE(GetRecordValue(QStringLiteral("Start1"), record), QStringLiteral("x"));
        QCOMPARE(GetRecordValue(QStringLiteral("Active"), record), QStringLiteral("0"));
        // Three equal (empty) stops: no common stop either.
        QVERIFY(!RecordHasKey(QStringLiteral("Stop"), record));
    }
};

QTEST_MAIN(TestMagEncoderDialog)
#include "test_magencoderdialog.moc"
