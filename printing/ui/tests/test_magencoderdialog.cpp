/*
 * Checks how the magnetic encoder dialog reads a TAB key=value record into its fields and gives it
 * back through record(). Each test builds a dialog from a record, reads its state through the
 * Testing struct or the dialog's own functions, and the first two then examine single keys of the
 * returned record. No dialog is shown or run, so construction alone must fill the fields.
 */
#include "printing/ui/magencoderdialog.h"

#include "foundation/records.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

struct MagEncoderDialog::Testing {
    static QComboBox* type(const MagEncoderDialog& dialog) { return dialog.cbType_; }
    // The own-sequence page's stop field of track n (1..3).
    static QLineEdit* stop(const MagEncoderDialog& dialog, int track) { return dialog.stop_[track - 1]; }
};

namespace {
using Encoder = MagEncoderDialog::Testing;
} // namespace

class TestMagEncoderDialog : public QObject {
    Q_OBJECT

private slots:
    void commonAndOwnStops()
    {
        // Stop is the common value and Stop2 an own one for track 2. The own value wins, so the
        // fields read "?", ";" and "?".
        MagEncoderDialog dialog(QStringLiteral("Type=Custom\tStart1=%\tStop=?\tStop2=;\tActive=1\t"));
        QCOMPARE(Encoder::type(dialog)->currentText(), QStringLiteral("Egen"));
        QCOMPARE(Encoder::stop(dialog, 1)->text(), QStringLiteral("?"));
        QCOMPARE(Encoder::stop(dialog, 2)->text(), QStringLiteral(";"));
        QCOMPARE(Encoder::stop(dialog, 3)->text(), QStringLiteral("?"));
        const QString record = dialog.record();
        // The common stop is written out per track, and the Stop key itself must be gone from the
        // record.
        QCOMPARE(GetRecordValue(QStringLiteral("Stop1"), record), QStringLiteral("?"));
        QCOMPARE(GetRecordValue(QStringLiteral("Stop2"), record), QStringLiteral(";"));
        QVERIFY(!RecordHasKey(QStringLiteral("Stop"), record));
        QCOMPARE(GetRecordValue(QStringLiteral("Type"), record), QStringLiteral("Custom"));
        QCOMPARE(GetRecordValue(QStringLiteral("Active"), record), QStringLiteral("1"));
    }

    void presetPageOnlyShows()
    {
        // The type is matched without regard to case: "zebra" selects "Zebra", and that spelling
        // is written back. Start1=x survives in the record although the preset start for track 1
        // is another text. The absent Active key comes back as "0".
        MagEncoderDialog dialog(QStringLiteral("Type=zebra\tStart1=x\t"));
        QCOMPARE(Encoder::type(dialog)->currentText(), QStringLiteral("Zebra"));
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

    // The translation addresses these by their component names.
    void widgetsKeepTheirComponentNames()
    {
        // Braces are needed: with round brackets this would declare a function, not a dialog.
        MagEncoderDialog dialog { QString() };
        QCOMPARE(Encoder::type(dialog)->objectName(), QStringLiteral("cbType"));
        for (int track = 1; track <= 3; ++track)
            QCOMPARE(Encoder::stop(dialog, track)->objectName(), QStringLiteral("eStop%1").arg(track));
    }
};

QTEST_MAIN(TestMagEncoderDialog)
#include "test_magencoderdialog.moc"
