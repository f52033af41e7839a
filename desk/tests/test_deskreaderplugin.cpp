// The reader plug-in on the main window: a stand-in vmImportPost.so in the
// program folder, started with the window and closed with it. The reads of
// ten characters go to it first and the window acts on its answer (shows the
// visit, opens it, repeats it, or opens a new visit with the person the
// plug-in knows); other reads take the reader's own way. The visit dialog is
// the road's scripted one.
#include <QAction>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

#include "data/dbmodule.h"
#include "data/notes.h"
#include "dataroot.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "fakeroad.h"
#include "notify/readerplugin.h"
#include "roadwindow.h"
#include "windowtesting.h"

using namespace DeskTest;

namespace {

int logRows(int event)
{
    return DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[Event] = %1").arg(event));
}

// The reader's own settings: it searches Extra and checks in or out.
const QString kReader = QStringLiteral("Comport=3;SearchField=Extra;SearchFound=CheckOutIn");

} // namespace

class TestDeskReaderPlugin : public QObject {
    Q_OBJECT

    FakeRoad road_;
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;

    // The window on the three visits, the plug-in and its settings file
    // (searching "pnr", the Personnr field) in the program folder or not.
    void start(bool withPlugin)
    {
        if (withPlugin) {
            QVERIFY(QFile::copy(QStringLiteral(ZZ_IMPORTPOST_PLUGIN), root_->path(QStringLiteral("vmImportPost.so"))));
            QFile settings(root_->path(QStringLiteral("vmImportPost.txt")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("Import Fields=idx;typ;efter;fore;firma;pnr;nr;reg;x1;x2\r\nSearch Field=pnr\r\n");
        }
        form_ = openRoadWindow(*root_, &road_);
        QVERIFY(form_);
        QSqlQuery set(frmDbLite()->ADOConnection1());
        QVERIFY(set.exec(QStringLiteral("update Besokare set PERSONNR = '1111111111', EXTRA = '11111111111' where ID = '000001'")));
        QVERIFY(set.exec(QStringLiteral("update Besokare set PERSONNR = '2222222222', EXTRA = '222222222' where ID = '000002'")));
        QVERIFY(set.exec(QStringLiteral("update Besokare set PERSONNR = '3333333333' where ID = '000003'")));
        road_.calls.clear();
    }

private slots:
    void init()
    {
        road_ = FakeRoad();
        beginRoadTest(root_, prompter_, scope_);
    }
    void cleanup() { endRoadTest(form_, root_, prompter_, scope_); }

    // Present: "Läsare plugin..." shows and hands the plug-in the visit
    // fields' captions; closing the window closes the plug-in. Absent: the
    // command stays hidden and a ten-character read is the reader's own.
    void startedAndClosedWithTheWindow_data()
    {
        QTest::addColumn<bool>("present");
        QTest::newRow("present") << true;
        QTest::newRow("absent") << false;
    }
    void startedAndClosedWithTheWindow()
    {
        QFETCH(bool, present);
        start(present);
        if (!form_)
            return;
        QCOMPARE(form_->command(Command::Lsareplugininstllningar1)->isVisible(), present);
        QCOMPARE(ImportPostSearchColumn(), present ? QStringLiteral("Personnr") : QString());
        if (present) {
            form_->command(Command::Lsareplugininstllningar1)->trigger();
            QVERIFY(prompter_->asked().isEmpty());
        }
        prompter_->setNextAnswer(IDNO);
        form_->road()->HandleReaderRead(QStringLiteral("0000000000"), kReader, QString());
        QCOMPARE(prompter_->asked().size(), 1);
        QCOMPARE(prompter_->asked().last().text.contains(QStringLiteral("Vill du skapa ett nytt besök")), !present);
        form_->road()->endReaderCooldown();
        form_->close();
        QVERIFY(!ImportPostActive());
    }

    // A read of ten characters is the plug-in's (the reader's check-in or
    // check-out never runs for it); nine or eleven characters are the reader's own.
    void readsByLength_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("status3"); // of visit 000003
        QTest::addColumn<int>("untilDays");   // its GiltTom from today
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("shown");   // the visit shown on the third tab by its number
        QTest::addColumn<QString>("given");   // what the visit dialog was given (numbered record, or the source's ENAMN)
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("logEvent");    // the reader's own check-in (21) or check-out (22); 0: neither
        const QStringList none;
        QTest::newRow("checked in: shown") << "1111111111" << "" << 0 << none << "000001" << "" << "" << 0;
        QTest::newRow("booked: shown and opened")
            << "2222222222" << "" << 0 << QStringList { "dialog 2" } << "000002" << "" << "" << 0;
        QTest::newRow("out, still valid: shown") << " 3333333333 " << "3" << 7 << none << "000003" << "" << "" << 0;
        QTest::newRow("out, expired: return visit")
            << "3333333333" << "3" << -7 << QStringList { "dialog 3" } << "" << "Ceder" << "" << 0;
        QTest::newRow("the plug-in's person: new visit")
            << "1234567890" << "" << 0 << QStringList { "dialog 1" } << "" << "4:Ek\t5:Bo\t" << "" << 0;
        QTest::newRow("nobody: the plug-in answers -1")
            << "0000000000" << "" << 0 << none << "" << "" << "Kunde inte hitta %1 \"0000000000\"" << 0;
        QTest::newRow("nine characters: the reader's check-in")
            << "222222222" << "" << 0 << QStringList { "io CheckIn", "access 1" } << "" << "" << "" << 21;
        QTest::newRow("eleven characters: the reader's check-out")
            << "11111111111" << "" << 0 << QStringList { "io CheckOut", "access 2" } << "" << "" << "" << 22;
    }
    void readsByLength()
    {
        QFETCH(QString, read);
        QFETCH(QString, status3);
        QFETCH(int, untilDays);
        QFETCH(QStringList, calls);
        QFETCH(QString, shown);
        QFETCH(QString, given);
        QFETCH(QString, asked);
        QFETCH(int, logEvent);
        start(true);
        if (!form_)
            return;
        if (!status3.isEmpty()) {
            const QDate today = QDate::currentDate();
            const QString until = today.addDays(untilDays).toString(QStringLiteral("yyyy-MM-dd"));
            const QString out = today.addDays(-8).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 10:00");
            QSqlQuery set(frmDbLite()->ADOConnection1());
            QVERIFY(set.exec(QStringLiteral("update Besokare set STATUS = '%1', CHECKIN = '%2', CHECKUT = '%2', GILTTOM = '%3' "
                                            "where ID = '000003'")
                                 .arg(status3, out, until)));
        }
        VisitListArea& list = *form_->listArea();
        list.selectTabByKey(QStringLiteral("Bokade"));
        list.tabActArcChange();
        QCOMPARE(VisitListArea::Testing::tabs(list)->currentIndex(), 1);

        form_->road()->HandleReaderRead(read, kReader, QString());

        QStringList made = road_.calls;
        made.removeIf([](const QString& call) { return call.startsWith(u"alert") || call.startsWith(u"export"); });
        QCOMPARE(made, calls);
        if (!shown.isEmpty()) {
            QCOMPARE(VisitListArea::Testing::tabs(list)->currentIndex(), 2);
            QCOMPARE(VisitListArea::Testing::visitorNumberBox(list)->text(), shown);
            QCOMPARE(list.visits()->text(QStringLiteral("ID")), shown);
        }
        if (calls.contains(QStringLiteral("dialog 1")))
            QCOMPARE(road_.lastNumbered, given);
        if (calls.contains(QStringLiteral("dialog 3")))
            QCOMPARE(GetRecordValue(QStringLiteral("ENAMN"), road_.lastPrefill), given);
        if (asked.isEmpty()) {
            QVERIFY2(prompter_->asked().isEmpty(), qPrintable(prompter_->asked().value(0).text));
        } else {
            QCOMPARE(prompter_->asked().size(), 1);
            QCOMPARE(prompter_->asked().last().text, asked.arg(VisitFieldCaption(QStringLiteral("Personnr"))));
        }
        QCOMPARE(logRows(21), logEvent == 21 ? 1 : 0);
        QCOMPARE(logRows(22), logEvent == 22 ? 1 : 0);
    }
};

QTEST_MAIN(TestDeskReaderPlugin)
#include "test_deskreaderplugin.moc"
