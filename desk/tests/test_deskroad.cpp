// The road of one visit in the main window, on a data root with three
// visits: register through the visit dialog, check in, check out, the same
// from a card reader, and the badge. The rooms beside the desk are fakes
// that record what the road asked of them; the log rows are read back from
// the database.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/visitlists.h"
#include "dataroot.h"
#include "roadwindow.h"
#include "desk/attachments.h"
#include "desk/ui/roadservices.h"
#include "fakeroad.h"
#include "reports/eventexport.h"
#include "desk/ui/followupwiring.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/visitroad.h"
#include "windowtesting.h"
#include "foundation/records.h"
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/modaldriver.h"

using namespace DeskTest;

namespace {

int logRows(int event, const QString& idVisit = QString())
{
    return DataRoot::count(QStringLiteral("[Log]"),
        QStringLiteral("[Event] = %1").arg(event)
            + (idVisit.isEmpty() ? QString() : QStringLiteral(" and [ID_Visit] = %1").arg(idVisit)));
}

} // namespace

class TestDeskRoad : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        road_ = FakeRoad();
        beginRoadTest(root_, prompter_, scope_);
        form_ = openRoadWindow(*root_, &road_);
        QVERIFY(form_);
    }
    void cleanup()
    {
        road_.realExport = false;
        endRoadTest(form_, root_, prompter_, scope_);
    }

    // "&Ny" through the dialog, checked in there, then "&Ut": the log rows
    // 11, 12, 21 and 22 of one visit and every follow-up in its order.
    void registerCheckInCheckOut()
    {
        road_.dialogAnswers = { QStringLiteral("ENAMN=Ek\tFNAMN=Eva\tStatus=1\t") };
        road_.flags.checkIn = true;
        form_->command(Command::spNew)->trigger();
        Dataset* visits = form_->listArea()->visits();
        QCOMPARE(visits->text(QStringLiteral("ENAMN")), QStringLiteral("Ek"));
        const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
        QVERIFY(!idVisit.isEmpty());
        QCOMPARE(visits->text(QStringLiteral("Status")), QStringLiteral("2"));
        // The new-person row names the person; the others name the visit.
        QCOMPARE(logRows(11), 1);
        QCOMPARE(logRows(12, idVisit) + logRows(21, idVisit), 2);
        QCOMPARE(road_.calls,
            QStringList({ "dialog 1", "export 1 " + idVisit, "export 3 " + idVisit, "alert 1 Ek", "alert 22 Ek",
                "io CheckIn", "access 1" }));

        road_.calls.clear();
        QVERIFY(form_->road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 1);
        QCOMPARE(road_.calls,
            QStringList({ "export 3 " + idVisit, "alert 4 Ek", "alert 23 Ek", "io CheckOut", "access 2" }));
    }

    // What goes with a check-out is written in its transaction: when an
    // export line cannot be written, the check-out is undone with its log
    // row, and nothing follows it.
    void checkOutUndoneWhenItsFollowUpCannotBeWritten()
    {
        QDir().mkpath(root_->path(QStringLiteral("sys")));
        QFile layout(root_->path(QStringLiteral("sys/besok.eex")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("Version=1.0\tFileDir=\\ut\\\tFileName=besok.txt\t\r\nNamn={ENAMN}\r\n");
        layout.close();
        QVERIFY(LoadEventExportLayouts());
        road_.realExport = true;
        road_.dialogAnswers = { QStringLiteral("ENAMN=Ek\tFNAMN=Eva\tStatus=1\t") };
        road_.flags.checkIn = true;
        form_->command(Command::spNew)->trigger();
        const QString idVisit = form_->listArea()->visits()->text(QStringLiteral("ID_Visit"));
        QCOMPARE(logRows(21, idVisit), 1);
        QVERIFY(FollowUpWorkers::WaitIdle(30000));
        FollowUpWorkers::Stop();
        QSqlQuery drop(frmDbLite()->ADOConnection1());
        QVERIFY(drop.exec(QStringLiteral("drop table FollowUp")));

        road_.calls.clear();
        form_->road()->takeFollowUps();
        QVERIFY(!form_->road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 0);
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID_Visit] = %1 and [STATUS] = '2'").arg(idVisit)), 1);
        QVERIFY2(!road_.calls.contains(QStringLiteral("io CheckOut")) && !road_.calls.contains(QStringLiteral("access 2")),
                 qPrintable(road_.calls.join(u'\n')));
        QCOMPARE(form_->road()->takeFollowUps(), QStringList());
    }

    // The event export is the real one: its layout writes one line per event.
    void exportFileWritten()
    {
        QDir().mkpath(root_->path(QStringLiteral("sys")));
        QFile layout(root_->path(QStringLiteral("sys/besok.eex")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("Version=1.0\tFileDir=\\ut\\\tFileName=besok.txt\t\r\nNamn={ENAMN}\r\n");
        layout.close();
        QVERIFY(LoadEventExportLayouts());
        road_.realExport = true;
        road_.dialogAnswers = { QStringLiteral("ENAMN=Ek\tFNAMN=Eva\tStatus=1\t") };
        road_.flags.checkIn = true;
        form_->command(Command::spNew)->trigger();
        // The lines are written after their events, by the desk's worker.
        QVERIFY(FollowUpWorkers::WaitIdle(30000));
        QFile out(root_->path(QStringLiteral("ut/besok.txt")));
        QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(out.fileName()));
        QCOMPARE(out.readAll(), QByteArray("Ek\r\nEk\r\n")); // new visitor, check-in
        QVERIFY(form_->road()->takeFollowUps().filter(QStringLiteral("failed")).isEmpty());
    }

    // Attachments open with the desktop's handler; a program only shows its
    // folder, and a name or id that would leave the folder opens nothing.
    void attachmentsOpenSafely()
    {
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *visits));
        const QString person = visits->text(QStringLiteral("ID_Person"));
        const QString folder = root_->path(QStringLiteral("Attachments/") + person);
        QDir().mkpath(folder);
        for (const char* name : { "avtal.pdf", "setup.exe" }) {
            QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QList<QUrl> opened;
        form_->setUrlOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        form_->infoPanel()->attachmentView()->ShowAttachments();
        QCOMPARE(form_->infoPanel()->attachmentView()->fileNames().size(), 2);
        QVERIFY(form_->infoPanel()->attachmentView()->OpenAttachment(QStringLiteral("avtal.pdf")));
        QVERIFY(form_->infoPanel()->attachmentView()->OpenAttachment(QStringLiteral("setup.exe")));
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.at(0).toLocalFile().endsWith(QStringLiteral("/avtal.pdf")));
        QCOMPARE(QFileInfo(opened.at(1).toLocalFile()).absoluteFilePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(!form_->infoPanel()->attachmentView()->OpenAttachment(QStringLiteral("../../keys.dat")));
        QVERIFY(!form_->infoPanel()->attachmentView()->OpenAttachment(QStringLiteral("..")));
        QCOMPARE(opened.size(), 2);
        QVERIFY(AttachmentFolder(root_->path(QStringLiteral("Attachments/")), QStringLiteral("../x")).isEmpty());
    }

    // "Skriv ut &lista..." prints the list, never opens the visit dialog; a
    // cancelled print says nothing, an empty list says there is nothing to print.
    void printListIsNoNewVisitor()
    {
        const qsizetype asked = prompter_->asked().size();
        form_->command(Command::Skrivutlista1)->trigger();
        QCOMPARE(road_.calls, QStringList({ "print list" }));
        QCOMPARE(prompter_->asked().size(), asked);

        road_.calls.clear();
        QSqlQuery remove(frmDbLite()->ADOConnection1());
        QVERIFY(remove.exec(QStringLiteral("delete from Besokare")));
        form_->listArea()->tabActArcChange();
        QVERIFY(form_->listArea()->visits()->isEmpty());
        prompter_->setNextAnswer(IDOK);
        form_->command(Command::Skrivutlista1)->trigger();
        QVERIFY(road_.calls.isEmpty());
        QCOMPARE(prompter_->asked().last().text, QStringLiteral("Det finns inget att skriva ut"));
    }

    // The main window after the road (registered, checked in, checked out),
    // as a picture to look at in the folder ZZ_SHOTS names.
    void rendersAfterTheRoad()
    {
        road_.dialogAnswers = { QStringLiteral("ENAMN=Ek\tFNAMN=Eva\tFORETAG=Ekbacken AB\tStatus=1\t") };
        road_.flags.checkIn = true;
        form_->command(Command::spNew)->trigger();
        QVERIFY(form_->road()->CheckOutCurrent());
        form_->resize(1600, 1000);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QTest::qWait(200);
        QVERIFY(SaveShot(form_->grab(), QStringLiteral("main-after-road.png")));
        // The check-out time came after the columns were fitted: it fits too.
        auto* grid = visitGrid(*form_);
        const QFontMetrics metrics(grid->font());
        const int row = grid->currentIndex().row();
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            const QString text = grid->model()->index(row, c).data().toString();
            QVERIFY2(grid->horizontalHeader()->sectionSize(c) >= metrics.horizontalAdvance(text), qPrintable(text));
        }
    }

    // A check-out that moves the visit to the earlier visits still logs and
    // alerts that visit, not the row the list shows next.
    void checkOutMovedToEarlierNamesThatVisit()
    {
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
            { { "ID", "000009" }, { "ID_PERSON", "000001" }, { "ENAMN", "Andersson" },
                { "GILTFROM", yesterday + " 08:00" }, { "GILTTOM", yesterday + " 09:00" }, { "STATUS", "1" } }));
        form_->listArea()->btGetClick();
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *visits));
        const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
        QVERIFY(form_->road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 1);
        QVERIFY(road_.calls.contains(QStringLiteral("export 3 ") + idVisit));
        QVERIFY(road_.calls.contains(QStringLiteral("alert 4 Andersson")));
    }

    // The database refuses the check-out (the row is gone): nothing follows.
    void refusedCheckOutSendsNothing()
    {
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *visits));
        const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
        QSqlQuery remove(frmDbLite()->ADOConnection1());
        QVERIFY(remove.exec(QStringLiteral("delete from Besokare where ID = '000001'")));
        prompter_->setNextAnswer(IDOK);
        QVERIFY(!form_->road()->CheckOutCurrent());
        QCOMPARE(logRows(22, idVisit), 0);
        QVERIFY2(road_.calls.isEmpty(), qPrintable(road_.calls.join(u',')));
        QVERIFY(form_->road()->takeFollowUps().isEmpty());
    }

    // A new visitor waiting for an area approval is not checked in, whichever
    // road made it; the approval is asked for.
    void awaitingApprovalIsNotCheckedIn()
    {
        road_.dialogAnswers = { QStringLiteral("ENAMN=Ek\tStatus=6\tAreaID=4\t") };
        road_.flags.checkIn = true;
        prompter_->setNextAnswer(IDOK);
        QVERIFY(form_->road()->NewVisitor(QString()));
        QCOMPARE(logRows(21), 0);
        QVERIFY(road_.calls.contains(QStringLiteral("notify 2")));
        QVERIFY(!road_.calls.contains(QStringLiteral("io CheckIn")));
        QVERIFY(prompter_->asked().last().text.contains(QStringLiteral("inte godkänt")));
    }

    // A visit dialog that cannot run: the command says why and saves nothing.
    void withoutTheDialogNothingIsSaved()
    {
        road_.dialogError = QStringLiteral("Besöksdialogen kunde inte öppnas");
        const int before = DataRoot::count(QStringLiteral("[Besokare]"));
        prompter_->setNextAnswer(IDOK);
        QVERIFY(!form_->road()->NewVisitor(QString()));
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]")), before);
        QCOMPARE(logRows(11), 0);
        QCOMPARE(prompter_->asked().last().text, road_.dialogError);
    }

    // A reader check-in and check-out write what the buttons write.
    void readerActsAsTheButtons_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("logEvent");
        QTest::addColumn<QString>("io");
        QTest::newRow("checked in: out") << "000001" << 22 << "io CheckOut";
        QTest::newRow("booked: in") << "000002" << 21 << "io CheckIn";
    }
    void readerActsAsTheButtons()
    {
        QFETCH(QString, id);
        QFETCH(int, logEvent);
        QFETCH(QString, io);
        const QString idVisit = QString::number(
            DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID] <= '%1'").arg(id)));
        form_->road()->HandleReaderRead(id, QStringLiteral("Comport=3;SearchField=ID;SearchFound=CheckOutIn"), QString());
        QCOMPARE(logRows(logEvent), 1);
        QVERIFY2(road_.calls.contains(io), qPrintable(road_.calls.join(u',')));
        QVERIFY(road_.calls.contains(QStringLiteral("access %1").arg(logEvent == 21 ? 1 : 2)));
        Q_UNUSED(idVisit)
    }

    // A code is a bound value: a quote finds the row whose value holds it, and
    // an id_visit search takes whole numbers only.
    void readerCodesAreValues()
    {
        QSqlQuery set(frmDbLite()->ADOConnection1());
        QVERIFY(set.exec(QStringLiteral("update Besokare set Extra = 'O''Neil' where ID = '000003'")));
        form_->listArea()->selectTabByKey(QStringLiteral("Bokade")); // 000003 is not listed there
        form_->listArea()->tabActArcChange();
        form_->road()->HandleReaderRead(QStringLiteral("O'Neil"), QStringLiteral("SearchField=Extra;SearchFound=Select"), QString());
        QCOMPARE(form_->listArea()->visits()->text(QStringLiteral("ID")), QStringLiteral("000003"));
        prompter_->setNextAnswer(IDNO);
        form_->road()->HandleReaderRead(QStringLiteral("1 or 1=1"), QStringLiteral("SearchField=ID_Visit;SearchFound=CheckOut"), QString());
        QCOMPARE(logRows(22), 0);
        QVERIFY(prompter_->asked().last().text.contains(QStringLiteral("Kunde inte hitta")));
    }

    // "Prompt": the visit-found dialog, its preselected answer taken or the
    // dialog cancelled; the checks are the buttons' own, a search selects the row.
    void readerPromptAsks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("logEvent"); // 0: neither check-in nor check-out
        QTest::addColumn<QString>("current");
        QTest::newRow("checked in: out") << "000001" << true << 22 << "000002";
        QTest::newRow("booked: in") << "000002" << true << 21 << "000002";
        QTest::newRow("cancelled") << "000002" << false << 0 << "000002";
        QTest::newRow("neither: searched up") << "000003" << true << 0 << "000003";
    }
    void readerPromptAsks()
    {
        QFETCH(QString, id);
        QFETCH(bool, accept);
        QFETCH(int, logEvent);
        QFETCH(QString, current);
        QSqlQuery set(frmDbLite()->ADOConnection1());
        QVERIFY(set.exec(QStringLiteral("update Besokare set Extra = 'kort' || ID")));
        // 000003 was checked out last week and is no longer valid: nothing to check.
        QVERIFY(set.exec(QStringLiteral("update Besokare set STATUS = '3', CHECKIN = '2020-01-01 08:00', "
                                        "CHECKUT = '2020-01-01 17:00', GILTTOM = '2020-01-01' where ID = '000003'")));
        form_->listArea()->btGetClick();
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000002"), *visits));
        bool asked = false;
        ModalDriver dialog(QStringLiteral("dlgVisitFound"), [&](QDialog* d) {
            asked = true;
            accept ? d->accept() : d->reject();
        });
        form_->road()->HandleReaderRead(QStringLiteral("kort") + id, QStringLiteral("SearchField=Extra;SearchFound=Prompt"), QString());
        QVERIFY(asked);
        QCOMPARE(logRows(21), logEvent == 21 ? 1 : 0);
        QCOMPARE(logRows(22), logEvent == 22 ? 1 : 0);
        QCOMPARE(form_->listArea()->visits()->text(QStringLiteral("ID")), current);
    }

    // While a read is handled, and during the cooldown, another read is dropped.
    void cooldownDropsASecondRead()
    {
        readerCooldownTimer(*form_)->setInterval(60000);
        const QString settings = QStringLiteral("SearchField=ID;SearchFound=CheckOutIn");
        form_->road()->HandleReaderRead(QStringLiteral("000002"), settings, QString());
        QVERIFY(form_->road()->readerBusy());
        form_->road()->HandleReaderRead(QStringLiteral("000001"), settings, QString());
        QCOMPARE(logRows(22), 0);
        form_->road()->endReaderCooldown();
        form_->road()->HandleReaderRead(QStringLiteral("000001"), settings, QString());
        QCOMPARE(logRows(22), 1);
    }

    // The check-in badge: a button without a printer, or a missing printer,
    // says so instead of previewing; many copies are asked about; printing
    // writes nothing into the row.
    void badgeAtCheckIn()
    {
        DeskSettingsValues& s = DeskSettings();
        s.layoutFolder = root_->path(QStringLiteral("layout"));
        QDir().mkpath(s.layoutFolder);
        QFile card(QDir(s.layoutFolder).filePath(QStringLiteral("standard.vmb")));
        QVERIFY(card.open(QIODevice::WriteOnly));
        card.close();
        s.printerNames = QStringLiteral("Skriv ut\tKort");
        s.printerPrinters = QStringLiteral("\tHP1");
        s.checkInPrinterButton = 0;
        Dataset* visits = form_->listArea()->visits();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000003"), *visits));
        prompter_->setNextAnswer(IDOK);
        QVERIFY(form_->road()->CheckInCurrent());
        QVERIFY(road_.cards.isEmpty());
        QVERIFY(prompter_->asked().last().text.contains(QStringLiteral("ingen skrivare")));

        s.checkInPrinterButton = 1;
        QSqlQuery many(frmDbLite()->ADOConnection1());
        QVERIFY(many.exec(QStringLiteral("update Besokare set Antal = '12', Status = '' where ID = '000002'")));
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000002"), *visits));
        prompter_->setNextAnswer(IDNO);
        QVERIFY(!form_->road()->PrintWithButton(1, nullptr));
        QVERIFY(road_.cards.isEmpty());
        prompter_->setNextAnswer(IDYES);
        QVERIFY(form_->road()->PrintWithButton(1, nullptr));
        QCOMPARE(road_.cards.size(), 1);
        QCOMPARE(road_.cards.first().copies, 12);
        QCOMPARE(road_.cards.first().printer, QStringLiteral("HP1"));
        QVERIFY(road_.cards.first().values.contains(QStringLiteral("Grupp Antal\t12")));
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID] = '000002' and [Status] = ''")), 1);

        road_.printerThere = false;
        prompter_->setNextAnswer(IDOK);
        QVERIFY(!form_->road()->PrintWithButton(1, nullptr));
        QVERIFY(prompter_->asked().last().text.contains(QStringLiteral("finns inte")));
    }

    // A visit from an external record writes its log rows; a cancelled one
    // leaves the external-file timer running.
    void externalRecord()
    {
        externalFilesTimer(*form_)->setInterval(60000);
        externalFilesTimer(*form_)->start();
        QVERIFY(!form_->road()->NewVisitFromRecord(QStringLiteral("1=Ek"), QStringLiteral("a.txt")));
        QVERIFY(externalFilesTimer(*form_)->isActive());
        road_.dialogAnswers = { QStringLiteral("ENAMN=Ek\t") };
        QVERIFY(form_->road()->NewVisitFromRecord(QStringLiteral("1=Ek"), QStringLiteral("a.txt")));
        QCOMPARE(logRows(11) + logRows(12), 2);
        QVERIFY(externalFilesTimer(*form_)->isActive());
    }

private:
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
    FakeRoad road_;
};

QTEST_MAIN(TestDeskRoad)
#include "test_deskroad.moc"
