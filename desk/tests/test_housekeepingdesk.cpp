// The housekeeping lists in the main window: "Checka ut flera besökare..."
// checks out the marked visits through the road's own check-out, so each
// gets its log row 22, its export entry, its alerts, the I/O output and the
// access-control event; 500 at once here, checked in over the last days.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QProcess>
#include <QSqlQuery>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QToolBar>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/sqltoolbox.h"
#include "dataroot.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitroad.h"
#include "fakeroad.h"
#include "desk/desksettings.h"
#include "foundation/codec.h"
#include "foundation/records.h"
#include "printing/printout.h"
#include "reports/ui/visitlistsform.h"
#include "roadwindow.h"
#include "windowtesting.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgEditAktuellaEx)

using namespace DeskTest;

class TestHousekeepingDesk : public QObject {
    Q_OBJECT

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    FakeRoad road_;
    std::unique_ptr<TForm1> form_;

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
        endRoadTest(form_, root_, prompter_, scope_);
    }

    void massCheckOut()
    {
        const int n = 500;
        {
            SqlTransaction batch(frmDbLite()->ADOConnection1());
            for (int i = 0; i < n; ++i) {
                const QString id = QStringLiteral("%1").arg(100 + i, 6, 10, QLatin1Char('0'));
                const QString day = root_->visitDay().addDays(-(i % 4)).toString(Qt::ISODate);
                QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
                    { { "ID", id }, { "ID_PERSON", id }, { "ENAMN", QStringLiteral("Gäst%1").arg(i) },
                        { "FNAMN", "Ulla" }, { "CHECKIN", day + " 07:30" }, { "STATUS", "2" } }));
            }
            QVERIFY(batch.commit());
        }
        form_->fetchVisitList();
        const int logBefore = DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[Event] = 22"));

        TdlgEditAktuellaEx list(&form_->housekeeping()->desk(), false);
        auto& ui = UiOf(list);
        list.reload();
        QCOMPARE(list.rows().rowCount(), n + 1); // and Anna Andersson, checked in this morning
        // The guests' days and the box's time go by the day of the window's own
        // visits, so that a run across midnight keeps Anna out of the guests' range
        // and compares like with like.
        const QString checkOutAt = root_->visitDay().toString(Qt::ISODate) + QStringLiteral(" 18:00");
        ui.edDate->setText(checkOutAt);
        // Mark the guests: a click on the first, Shift and a click on the last.
        int first = -1, last = -1;
        for (int r = 0; r < list.rows().rowCount(); ++r) {
            if (list.rows().textAt(r, list.rows().fieldIndex(QStringLiteral("Besokare.enamn"))).startsWith(u"Gäst")) {
                first = first < 0 ? r + 1 : first;
                last = r + 1;
            }
        }
        list.clickRow(first, false, false);
        list.clickRow(last, true, false);
        QCOMPARE(ui.laStat->text(), QStringLiteral("%1 markerade av %2").arg(n).arg(n + 1));
        if (!qEnvironmentVariableIsEmpty("ZZ_SHOTS")) {
            list.resize(900, 520);
            list.show();
            QTest::qWait(50);
            list.grab().save(QDir(qEnvironmentVariable("ZZ_SHOTS")).filePath("current-visits-marked.png"));
            list.hide();
        }
        road_.calls.clear();
        QCOMPARE(list.btCheckOutClick(), n);

        // Every guest out at the box's time, with the road's follow-ups; Anna still inside.
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[STATUS] = '2'")), 1);
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"),
                     QStringLiteral("[STATUS] = '3' and [CHECKUT] = '%1'").arg(checkOutAt)),
            n);
        QCOMPARE(DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[Event] = 22")) - logBefore, n);
        QCOMPARE(road_.calls.filter(QStringLiteral("alert 4 Gäst")).size(), n);
        QCOMPARE(road_.calls.filter(QStringLiteral("alert 23 Gäst")).size(), n);
        QCOMPARE(road_.calls.filter(QStringLiteral("io CheckOut")).size(), n);
        QCOMPARE(road_.calls.filter(QStringLiteral("access 2")).size(), n);
        QCOMPARE(road_.calls.filter(QStringLiteral("export 3")).size(), n);
        QCOMPARE(list.rows().rowCount(), 1);
        QCOMPARE(ui.laStat->text(), QStringLiteral("1 markerade av 1"));
    }

    // Without marks "Checka ut" takes the current row only; a visit that has
    // left the list meanwhile is reported, not quietly skipped.
    void currentRowAndVanishedVisit()
    {
        TdlgEditAktuellaEx list(&form_->housekeeping()->desk(), false);
        list.reload();
        QCOMPARE(list.rows().rowCount(), 1);
        QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
            { { "ID", "000900" }, { "ID_PERSON", "000900" }, { "ENAMN", "Borta" }, { "CHECKIN", "2024-01-02 08:00" },
                { "STATUS", "2" } }));
        list.reload();
        QCOMPARE(list.rows().rowCount(), 2);
        QVERIFY(list.rows().locate(QStringLiteral("Besokare.enamn"), { QStringLiteral("Borta") }));
        QSqlQuery q(frmDbLite()->ADOConnection1());
        QVERIFY(q.exec(QStringLiteral("delete from Besokare where ID = '000900'")));
        prompter_->clear();
        QCOMPARE(list.btCheckOutClick(), 0);
        QCOMPARE(prompter_->asked().size(), 1);
        QVERIFY(prompter_->asked().first().text.contains(QStringLiteral("finns inte längre")));
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[STATUS] = '2'")), 1);
    }

    // A list opened without a desk shows the visits but checks out nothing.
    void withoutADeskNothingIsCheckedOut()
    {
        TdlgEditAktuellaEx list(nullptr, false);
        list.reload();
        QCOMPARE(list.rows().rowCount(), 1);
        QVERIFY(!UiOf(list).btCheckOut->isEnabled());
        QCOMPARE(list.btCheckOutClick(), 0);
        QCOMPARE(DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[STATUS] = '2'")), 1);
        QVERIFY(prompter_->asked().isEmpty());
    }

    // The period list on its list layout, written as a PDF: the visits
    // checked in during the period, current and earlier ones alike.
    void periodListToPdf()
    {
        QVERIFY(DataRoot::insert(QStringLiteral("BesOld"),
            { { "ID", "000077" }, { "ID_PERSON", "000001" }, { "ENAMN", "Andersson" }, { "FNAMN", "Anna" },
                { "CHECKIN", QDate::currentDate().addDays(-20).toString(Qt::ISODate) + " 10:00" },
                { "CHECKUT", QDate::currentDate().addDays(-20).toString(Qt::ISODate) + " 11:00" }, { "STATUS", "3" } }));
        const QString folder = DeskSettings().layoutFolder;
        QDir().mkpath(folder);
        QFile layout(QDir(folder).filePath(QStringLiteral("Lista period.vml")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write(Cp1252::encode(QStringLiteral(
            "323\t\xfe" "typcsz\tver4.20\twid210,00\thei297,00\ttblVilmaroN\t\r\n"
            "typlob\tlft10\ttop20\twid190,00\thei250,00\tbcl16777215\tpcl0\tpsz0,25\tfnmArial\trhe6\tfsz3,67\t"
            "fsp11\tfst0\tcol0\tron1\tcon1\trco40\tcco0\tcfnArial\tcfp11\tcft1\t"
            "cnmBesokare.enamn=Efternamn;Besokare.fnamn=Förnamn;checkin=Incheckad;checkut=Utcheckad\tcwd45;40;45;45\t\r\n"
            "typftx\tlft10,00\ttop8,00\twid150,00\thei8,00\tang0\tfnmArial\tfsz5,33\tfsp16\tfst1\tcol0\tfxs0\t"
            "datBesökare under perioden\r\n")));
        layout.close();
        TdlgEditAktuellaEx list(&form_->housekeeping()->desk(), true);
        UiOf(list).cbLayout->addItem(QStringLiteral("Lista period.vml"));
        list.choosePeriod(QDate::currentDate().addDays(-30).toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(list.rows().rowCount(), 2); // Anna today and twenty days ago
        if (!qEnvironmentVariableIsEmpty("ZZ_SHOTS")) {
            list.resize(900, 400);
            list.show();
            QTest::qWait(50);
            list.grab().save(QDir(qEnvironmentVariable("ZZ_SHOTS")).filePath("period-visits.png"));
            list.hide();
        }
        const QString pdf = root_->path(QStringLiteral("period.pdf"));
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        QString error;
        QVERIFY2(list.PrintVisitList(6, &error), qPrintable(error));
        QProcess text;
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-") });
        QVERIFY(text.waitForFinished(30000));
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        QCOMPARE(out.count(QStringLiteral("Andersson")), 2);
        QVERIFY2(out.contains(QDate::currentDate().addDays(-20).toString(Qt::ISODate) + QStringLiteral(" 11:00")), qPrintable(out));
        if (!qEnvironmentVariableIsEmpty("ZZ_SHOTS"))
            QFile::copy(pdf, QDir(qEnvironmentVariable("ZZ_SHOTS")).filePath("period-visits.pdf"));
    }

    // The commands the wiring connects are there.
    void commandsWired()
    {
        QAction* maintenance = form_->command(Command::miSystemMantinance);
        QVERIFY(maintenance && maintenance->menu());
        QCOMPARE(maintenance->menu()->actions().size(), 2);
        QVERIFY(alarmButton(*form_));
    }
};

QTEST_MAIN(TestHousekeepingDesk)
#include "test_housekeepingdesk.moc"
