/*
 * Checks how a person match is shown and set up: the icon for a visitor's status, the fields
 * compared to find the same person, and the dialog in which those fields are chosen. The first two
 * are plain function calls on texts. The dialog is modal, so its test queues the user's actions on
 * a timer before making the call that blocks.
 */
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTest>

#include <functional>

#include "foundation/records.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "records/ui/personmatch.h"
#include "records/visitentry.h"

ZZ_DIALOG_TESTING(TdlgSetFindPerson)

class TestPersonMatch : public QObject {
    Q_OBJECT
private slots:
    void statusIcons_data();
    void statusIcons();
    void checkFields();
    void identityFieldChooser();
};

void TestPersonMatch::statusIcons_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("validTo");
    QTest::addColumn<int>("icon");
    // Without a visitor number there is no icon, even though status 2 alone would give icon 2.
    QTest::newRow("no visitor number") << "" << "2" << "" << -1;
    QTest::newRow("registered") << "1" << "" << "" << 6;
    QTest::newRow("booked") << "1" << "1" << "" << 1;
    QTest::newRow("checked in") << "1" << "2" << "" << 2;
    QTest::newRow("out, still valid") << "1" << "3" << "2024-05-18" << 4;
    // For status 3 the valid-to time is weighed against the 09:30 passed in below: 12:00 the same
    // day is still ahead and gives 4, while the day before, or no time, gives 3.
    QTest::newRow("out, valid today until later") << "1" << "3" << "2024-05-17 12:00" << 4;
    QTest::newRow("out, passed") << "1" << "3" << "2024-05-16" << 3;
    QTest::newRow("out, no valid-to") << "1" << "3" << "" << 3;
    QTest::newRow("awaiting approval") << "1" << "6" << "" << 0;
}

void TestPersonMatch::statusIcons()
{
    QFETCH(QString, id);
    QFETCH(QString, status);
    QFETCH(QString, validTo);
    QFETCH(int, icon);
    QCOMPARE(MatchStatusIcon(id, status, validTo, "2024-05-17 09:30"), icon);
}

void TestPersonMatch::checkFields()
{
    // A list with nothing but blanks falls back to the two name fields. Otherwise the given order
    // is kept and spaces around the names are dropped.
    QCOMPARE(PersonCheckFields(" \t"), QStringList({ "Enamn", "Fnamn" }));
    QCOMPARE(PersonCheckFields("Personnr\t Enamn \t"), QStringList({ "Personnr", "Enamn" }));
    const QString record = PersonMatchRecordOf({ "Enamn", "Fnamn", "Personnr" },
        [](const QString& field) { return field == "Enamn" ? QString("Berg") : QString(); });
    // Fnamn and Personnr have no value here and are left out of the record.
    QCOMPARE(record, QString("Enamn=Berg\t"));
}

void TestPersonMatch::identityFieldChooser()
{
    const QString candidates = "enamn=Efternamn\tfnamn=Förnamn\tExtra3=\t";
    for (bool ok : { true, false }) {
        QString fields = "Enamn\t";
        int mode = 1;
        // Fires inside the dialog's own event loop, since EditPersonIdentityFields doesn't return
        // until the dialog is closed.
        QTimer::singleShot(0, [ok] {
            auto* dialog = qobject_cast<TdlgSetFindPerson*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto& ui = UiOf(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Unik person"));
            QCOMPARE(ui.cklFlds->count(), 3);
            // "Enamn" in the field list ticks the candidate "enamn", so case does not matter.
            QCOMPARE(ui.cklFlds->item(0)->checkState(), Qt::Checked);
            // A candidate with an empty caption is shown by its name.
            QCOMPARE(ui.cklFlds->item(2)->text(), QString("Extra3"));
            QCOMPARE(ui.rgResult->itemIndex(), 1);
            ui.cklFlds->item(0)->setCheckState(Qt::Unchecked);
            // The third item is ticked before the second, so the result "fnamn\tExtra3\t" shows
            // that fields are written in list order, not in the order of the clicks.
            ui.cklFlds->item(2)->setCheckState(Qt::Checked);
            ui.cklFlds->item(1)->setCheckState(Qt::Checked);
            ui.rgResult->setItemIndex(0);
            (ok ? ui.btOK : ui.btCancel)->click();
        });
        QCOMPARE(EditPersonIdentityFields(fields, mode, candidates, "Unik person"), ok);
        // After Cancel both the fields and the mode must be as they were passed in.
        QCOMPARE(fields, ok ? QString("fnamn\tExtra3\t") : QString("Enamn\t"));
        QCOMPARE(mode, ok ? 0 : 1);
    }
}

QTEST_MAIN(TestPersonMatch)
#include "test_personmatch.moc"
