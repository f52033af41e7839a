// The reader list editor and the visit-found question, offscreen: a fresh
// list, naming a new reader, the last reader kept, a cancelled editor that
// leaves the readers reading, and the choices the question offers.
#include "notify/readerinterface.h"
#include "notify/readerports.h"
#include "notify/ui/readerdialogs.h"

#include "data/dataset.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QComboBox>
#include <QDialog>
#include <QProcess>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QtTest>
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"

// Drives the reader editor and the visit question through their own widgets and compares what they
// show with what they store or answer. Some tests build TdlgVisitorReader directly and read its
// working list; others go through a modal call, which blocks, so onNextDialog must be armed before
// it. The reader folder, port devices, reader list and clock live outside the dialogs and are put
// in place before one opens.
ZZ_DIALOG_TESTING(TdlgVisitorReader)
ZZ_DIALOG_TESTING(TdlgVisitFound)

namespace {

void screenshot(QWidget& w, const char* name)
{
    w.show();
    QTest::qWait(50);
    SaveShot(w.grab(), QStringLiteral("%1.png").arg(QLatin1String(name)));
}

// Runs the check on the next modal dialog, then closes it with the answer.
void onNextDialog(std::function<void(QDialog&)> check, bool accept)
{
    // The timer fires inside the event loop of the modal dialog that the caller opens next. Both
    // arguments are captured by value and outlive this call, but whatever check itself holds by
    // reference must live until the dialog has closed.
    QTimer::singleShot(100, [check, accept] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (d && d->isVisible()) {
                check(*d);
                accept ? d->accept() : d->reject();
                return;
            }
        }
    });
}

const QString kFields = QStringLiteral("EXTRA=Kortnummer\tID=Besöksnummer\t");

} // namespace

class TestReaderDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetReaderFolder(dir_.path());
        // Two files give three entries in cbReader, the one at index 0 standing for no interface.
        // Magnetkort.v2.ifc is listed as Magnetkort, so the shown name ends at the first dot, not
        // the last.
        for (const char* name : { "Bar.ifc", "Magnetkort.v2.ifc" }) {
            QFile f(dir_.filePath(QLatin1String(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Type=Bar\r\nStop=#13\r\n");
        }
        SetComPortDevices({});
    }

    // "Läsare 1=" opens on Com1, no interface or field, "Fråga", and stores
    // exactly that.
    void freshList()
    {
        SetReaderList(QStringLiteral("Läsare 1=\t"));
        TdlgVisitorReader dialog(kFields, false);
        auto& ui = UiOf(dialog);
        QCOMPARE(ui.cbComport->currentText(), QStringLiteral("Com1"));
        QCOMPARE(ui.cbReader->currentIndex(), 0);
        QCOMPARE(ui.cbReader->count(), 3);
        QCOMPARE(ui.cbReader->itemText(2), QStringLiteral("Magnetkort"));
        QCOMPARE(ui.cbResultIfFound->currentText(), QStringLiteral("Fråga"));
        QCOMPARE(ui.cbResultIfFound->count(), 5);
        dialog.storeTab();
        QCOMPARE(dialog.workingList(), QStringLiteral("Läsare 1=Comport=1;SearchFound=Prompt;\t"));
        screenshot(dialog, "reader-editor");
    }

    void addAndDelete()
    {
        // With readers 1 and 3 on ports 2 and 5, the one added below becomes Läsare 4 on Com6: the
        // gaps at number 2 and port 1 are not filled.
        SetReaderList(QStringLiteral("Läsare 1=Comport=2;Interface=Bar;\tLäsare 3=Comport=5;Interface=Bar;SearchField=EXTRA;SearchFound=CheckIn;\t"));
        TdlgVisitorReader dialog(kFields, true);
        auto& ui = UiOf(dialog);
        ui.tcComs->setCurrentIndex(1);
        QCOMPARE(ui.cbFields->currentText(), QStringLiteral("Kortnummer"));
        QCOMPARE(ui.cbResultIfFound->currentText(), QStringLiteral("Checka in"));
        // Index 1 is Com2, held by Läsare 1, and is marked blue. Index 4 is Com5, the port of the
        // reader being edited, and has no colour of its own.
        QCOMPARE(ui.cbComport->itemData(1, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
        QVERIFY(!ui.cbComport->itemData(4, Qt::ForegroundRole).isValid());
        ui.tcComs->setCurrentIndex(2);
        QCOMPARE(ui.tcComs->tabText(2), QStringLiteral("Läsare 4"));
        QCOMPARE(ui.cbComport->currentText(), QStringLiteral("Com6"));
        QCOMPARE(GetRecordValue(QStringLiteral("Läsare 4"), dialog.workingList()), QStringLiteral("Comport=6;SearchFound=Prompt;"));
        screenshot(dialog, "reader-editor-added");
        dialog.deleteReader();
        dialog.deleteReader();
        // Two deletions have taken three readers down to one. Clearing the prompter here leaves
        // the refusal of the third deletion as the one question counted.
        prompter_.clear();
        dialog.deleteReader();
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY(prompter_.asked().first().text.startsWith(QStringLiteral("Det måste finnas minst en läsare.")));
        QCOMPARE(TabFieldCount(dialog.workingList()), 1);
    }

    // Cancelling the editor leaves the reader list alone and the readers
    // reading on their ports.
    void cancelledEditorReopens()
    {
        QProcess socat;
        const QString device = dir_.filePath(QStringLiteral("pty")), feed = device + QStringLiteral(".feed");
        socat.start(QStringLiteral("socat"), { QStringLiteral("pty,raw,echo=0,link=") + device, QStringLiteral("pty,raw,echo=0,link=") + feed });
        // socat runs on its own and creates the two links a moment later, so the test waits for
        // them before port 2 is mapped to one end.
        QTRY_VERIFY(QFile::exists(device) && QFile::exists(feed));
        SetComPortDevices({ { 2, device } });
        const QString list = QStringLiteral("Läsare 1=Comport=2;Interface=Bar;\t");
        SetReaderList(list);
        QStringList reads;
        QVERIFY(OpenReaders([&reads](int, const QString& v) { reads << v; }));
        // The interface is changed before the dialog is rejected, so there is an edit that must
        // not reach the list.
        onNextDialog([](QDialog& d) { UiOf(qobject_cast<TdlgVisitorReader*>(&d)).cbReader->setCurrentIndex(0); }, false);
        QVERIFY(!EditReaderSettings(kFields, false));
        QCOMPARE(ReaderList(), list);
        QVERIFY(ReadersOpen());
        QFile f(feed);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        // Bar.ifc sets Stop=#13, the carriage return, so the four bytes written to the far end
        // arrive as the one value 123, without the stop character.
        f.write("123\r");
        QTRY_COMPARE(reads, QStringList { "123" });
        CloseReaders();
        socat.terminate();
        socat.waitForFinished();
    }

    void visitFoundChoices_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("checkIn");
        QTest::addColumn<QString>("checkOut");
        QTest::addColumn<QString>("until");
        QTest::addColumn<bool>("inEnabled");
        QTest::addColumn<bool>("outEnabled");
        QTest::addColumn<int>("answer");
        // The dialog is accepted without touching a button, so answer is what it preselects: 2
        // where check-in is enabled, 1 where check-out is, 0 where neither is.
        QTest::newRow("booked") << "1" << "" << "" << "" << true << false << 2;
        QTest::newRow("checked in") << "2" << "2024-05-10 08:00" << "" << "" << false << true << 1;
        QTest::newRow("out, still valid") << "3" << "2024-05-09 08:00" << "2024-05-09 17:00" << "2024-05-17" << true << false << 2;
        QTest::newRow("out, expired") << "3" << "2024-05-01 08:00" << "2024-05-01 17:00" << "2024-05-02" << false << false << 0;
    }
    void visitFoundChoices()
    {
        QFETCH(QString, status);
        QFETCH(QString, checkIn);
        QFETCH(QString, checkOut);
        QFETCH(QString, until);
        QFETCH(bool, inEnabled);
        QFETCH(bool, outEnabled);
        // The rows are judged at 2024-05-10 09:00: a GILTTOM of 2024-05-17 still allows a new
        // check-in, one of 2024-05-02 does not.
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        Dataset visit;
        QList<DatasetField> fields;
        for (const char* n : { "STATUS", "CHECKIN", "CHECKUT", "GILTTOM", "GILTFROM", "FNAMN", "ENAMN" })
            fields << DatasetField { QLatin1String(n) };
        visit.openInMemory(fields);
        visit.append();
        visit.setText(QStringLiteral("STATUS"), status);
        visit.setText(QStringLiteral("CHECKIN"), checkIn);
        visit.setText(QStringLiteral("CHECKUT"), checkOut);
        visit.setText(QStringLiteral("GILTTOM"), until);
        visit.setText(QStringLiteral("FNAMN"), QStringLiteral("Åsa"));
        visit.setText(QStringLiteral("ENAMN"), QStringLiteral("Öberg"));
        visit.post();
        bool seenIn = false, seenOut = false;
        const bool first = QByteArray(QTest::currentDataTag()) == "booked";
        // The check runs inside AskVisitFoundAction, so the locals it holds by reference are still
        // alive, and seenIn and seenOut are set when that call returns.
        onNextDialog(
            [&](QDialog& d) {
                const auto& ui = UiAs<TdlgVisitFound>(&d);
                QCOMPARE(ui.rbCheckIn->objectName(), QStringLiteral("rbCheckIn"));
                QCOMPARE(ui.rbCheckUt->objectName(), QStringLiteral("rbCheckUt"));
                seenIn = ui.rbCheckIn->isEnabled();
                seenOut = ui.rbCheckUt->isEnabled();
                if (first)
                    screenshot(d, "visit-found");
            },
            true);
        QTEST(AskVisitFoundAction(visit), "answer");
        QCOMPARE(seenIn, inEnabled);
        QCOMPARE(seenOut, outEnabled);
        Clock::reset();
    }
};

QTEST_MAIN(TestReaderDialogs)
#include "test_readerdialogs.moc"
