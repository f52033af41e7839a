// The person status, earlier-visits and errand dialogs offscreen.
#include <QtTest>

#include <QComboBox>
#include <QHeaderView>
#include <QProcess>
#include <QCheckBox>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "printing/printout.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "records/personstatus.h"
#include "records/ui/earliervisitsdialog.h"
#include "records/ui/errandsdialog.h"
#include "records/ui/groupdialogs.h"
#include "records/ui/personstatusdialog.h"
#include "recordsscopes.h"
#include "visitfixture.h"
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"

// Runs the person status, earlier visits, errand and visitor group dialogs against scripted user
// actions and checks what they show, return and store. Calls that open a modal dialog get a
// ModalDriver first, whose lambda reads the widgets and clicks a button while the call waits; the
// other dialogs are built directly and their click methods called. The types named in these macro
// lines are the ones whose widgets the tests reach through UiOf. Questions and messages go to the
// prompter in scopes_, which records them and hands back the answer queued with setNextAnswer. The
// fixed clock and the per-test application folder keep dates and files predictable.
ZZ_DIALOG_TESTING(TdlgOld)

ZZ_DIALOG_TESTING(TdlgGroupAction)
ZZ_DIALOG_TESTING(TdlgArenden_Edit)
ZZ_DIALOG_TESTING(TdlgArenden)
ZZ_DIALOG_TESTING(TdlgPersonAlert)

using namespace DbModuleTest;
using namespace VisitTest;

// QtTest finds the tests through the private slots. A slot ending in _data supplies the rows for
// the test of the same name, which then runs once per row.
class TestRecordsDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsScopes> scopes_;
    // Holds the application folder of the running test. Replacing it deletes the previous
    // directory, so layouts written by one test do not reach the next.
    std::unique_ptr<QTemporaryDir> root_;

private slots:
    // Runs once, before the first test. The expected values depend on this time: a new block in
    // personStatus is stamped 2026-12-17 10:00:00, and groupCheckIn has a booking to 2026-12-18
    // that must still be valid.
    void initTestCase()
    {
        scopes_ = std::make_unique<RecordsScopes>();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(10, 0)));
    }
    // QtTest calls this before each test and each data row. The errand cache is dropped because a
    // row may open another database, and the prompter is emptied so that counts of asked() start
    // from zero.
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        ForgetErrandCache();
        scopes_->prompter.clear();
    }

    void personStatus_data();
    void personStatus();
    void earlierVisitsRemoval_data() { DbHarness::addEngineRows(); }
    void earlierVisitsRemoval();
    void earlierVisitsPrint_data() { DbHarness::addEngineRows(); }
    void earlierVisitsPrint();
    void earlierVisitsKeepsTheLastChoice();
    void errands_data() { DbHarness::addEngineRows(); }
    void errands();
    void groupCheckIn();
    void groupReturnVisitAndEditor_data() { DbHarness::addEngineRows(); }
    void groupReturnVisitAndEditor();
};

// Checks which rows a group check-in lets the user tick, and that the ticked ids come back in the
// ids argument. No database is opened; the rows arrive as tab-separated text.
void TestRecordsDialogs::groupCheckIn()
{
    // now 2026-12-17 10:00: in and not out, registered, out with a booking still valid.
    const QString rows = QStringLiteral("11\t2\tAx\tAnna\tIT\t\t\t2026-12-17 08:00\t\r\n"
                                        "12\t0\tBy\tBo\tIT\t\t\t\t\r\n"
                                        "13\t3\tCz\tCia\tIT\t\t2026-12-18\t2026-12-17 08:00\t2026-12-17 09:00\r\n");
    // The driver has to exist before SelectGroupVisits is called, since that call returns only
    // when the dialog is closed, here by the OK click at the end of the lambda.
    ModalDriver driver(QStringLiteral("dlgGroupAction"), [](QDialog* d) {
        auto* g = qobject_cast<TdlgGroupAction*>(d);
        auto& ui = UiOf(g);
        QCOMPARE(g->windowTitle(), QStringLiteral("Checka in flera i samma grupp (12)"));
        QCOMPARE(ui.ListView1->topLevelItemCount(), 3);
        QTreeWidgetItem* last = ui.ListView1->topLevelItem(2); // the ineligible row comes last
        QCOMPARE(last->text(0), QStringLiteral("Ax"));
        QCOMPARE(last->checkState(0), Qt::Unchecked);
        QVERIFY(!(last->flags() & Qt::ItemIsUserCheckable));
        // A programmatic tick gets past the missing user-checkable flag, so the dialog itself has
        // to take it back. Otherwise visitor 11, who is already in, could end up among the ids.
        last->setCheckState(0, Qt::Checked);
        QCOMPARE(last->checkState(0), Qt::Unchecked);
        QCOMPARE(ui.ListView1->currentItem()->text(0), QStringLiteral("Cz"));
        QCOMPARE(ui.laGiltTom->text(), QStringLiteral("2026-12-18"));
        QVERIFY(ui.ckDoPrint->isVisible());
        // The box shows because checkInPrinter is set in the context below. Unticking it is what
        // gives NoPrint=1 in the changes.
        ui.ckDoPrint->setChecked(false);
        ui.btUncheckAll->click();
        QCOMPARE(g->tickedIds(), QString());
        // Ticks the eligible rows only: 12 and 13 come back, 11 does not.
        ui.btCheckAll->click();
        g->show();
        QVERIFY(SaveShot(g->grab(), QStringLiteral("group-action.png")));
        ui.btOK->click();
    });
    // Carries a value both ways. It goes in as 13, the id of the row Cz that the lambda finds
    // current, and comes out as the ticked ids, each followed by a tab.
    QString ids = QStringLiteral("13");
    GroupActionContext context;
    context.checkInPrinter = true;
    QVERIFY(SelectGroupVisits(QStringLiteral("Checka in flera i samma grupp"), rows, GroupAction::CheckIn, 12, ids, context));
    QCOMPARE(ids, QStringLiteral("12\t13\t"));
    QCOMPARE(GroupActionChanges(), QStringLiteral("NoPrint=1\t"));
}

// Covers the return visit form of the group dialog first, then the group editor on the same
// database: removing a member, and adding members with and without a new-visitor command.
void TestRecordsDialogs::groupReturnVisitAndEditor()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', ''), ('Leverans', '')")));
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN, FNAMN, COMDEP) VALUES ('000003', 'Holm', 'Eva', 'IT')")));
    ModalDriver driver(QStringLiteral("dlgGroupAction"), [this](QDialog* d) {
        auto* g = qobject_cast<TdlgGroupAction*>(d);
        auto& ui = UiOf(g);
        // A return visit uses the second page, which the recipient and errand from the context
        // fill in advance.
        QCOMPARE(ui.nbTyp->currentIndex(), 1);
        QCOMPARE(ui.edMottag->toolTip(), QStringLiteral("000003"));
        QVERIFY(ui.edMottag->text().contains(QStringLiteral("Holm")));
        // The context says "leverans" in lower case; the list's own spelling is shown and later
        // returned.
        QCOMPARE(ui.cbArende->currentText(), QStringLiteral("Leverans"));
        QVERIFY(!ui.cbArea->isVisibleTo(g)); // no areas in use
        QVERIFY(!ui.paArea->isVisibleTo(g));
        QCOMPARE(ui.paArea->objectName(), QStringLiteral("paArea"));
        // A booked date the date check refuses is not taken into the new visits.
        ui.edGiltFrom->setText(QStringLiteral("2026-26-12-2009:00-20"));
        // This first OK must be refused: the dialog stays open and names the field. The second OK,
        // with a readable date, closes it.
        ui.btOK->click();
        QVERIFY(g->isVisible());
        QCOMPARE(scopes_->prompter.asked().last().text, QStringLiteral("Felaktigt datum i \"Bokad\": rätta eller töm fältet."));
        ui.edGiltFrom->setText(QStringLiteral("2026-12-20"));
        ui.btOK->click();
    });
    QString ids;
    GroupActionContext context;
    context.recipientId = QStringLiteral("000003");
    context.errand = QStringLiteral("leverans");
    QVERIFY(SelectGroupVisits(QStringLiteral("Återbesök som grupp"), QStringLiteral("5\t3\tA\tB\tC\t\t\t\t\r\n"),
        GroupAction::ReturnVisit, 0, ids, context));
    QCOMPARE(ids, QStringLiteral("5\t"));
    // With no areas in use the key is left out altogether, not returned with an empty value.
    QVERIFY(!RecordHasKey(QStringLiteral("AreaID"), GroupActionChanges()));
    QCOMPARE(GetRecordValue(QStringLiteral("Arende"), GroupActionChanges()), QStringLiteral("Leverans"));
    QCOMPARE(GetRecordValue(QStringLiteral("GiltFrom"), GroupActionChanges()), QStringLiteral("2026-12-20"));

    // The editor takes a booked member out of the group; the visit stays.
    const qint64 booked = insertVisit(t.db(), QStringLiteral("Besokare"),
        { { "ID", "000006" }, { "ID_PERSON", "000006" }, { "STATUS", "1" }, { "ENAMN", "Bokad" }, { "ID_Group", 12 } });
    QVERIFY(insertVisit(t.db(), QStringLiteral("Besokare"), { { "ID", "000006" }, { "ID_PERSON", "000006" }, { "STATUS", "3" }, { "ID_Group", 12 } }));
    TdlgGroup editor(12);
    editor.load(booked);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Redigera grupp 12"));
    QCOMPARE(editor.rows().rowCount(), 2);
    editor.btDeleteVisitClick();
    QCOMPARE(editor.rows().rowCount(), 1);
    // Shows only that the visit is still there with its STATUS unchanged; that it left the group
    // is seen in the row count, which went from 2 to 1.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Besokare WHERE ID_Visit = ? AND STATUS = '1'"), { booked }), 1);
    // Opened without the desk's new-visitor command it offers no "Lägg till".
    const qsizetype asked = scopes_->prompter.asked().size();
    editor.btNewVisitClick();
    QCOMPARE(scopes_->prompter.asked().size(), asked);

    // With it, "Lägg till" registers members pre-filled with the group, its
    // errand and the group fields, until the command is cancelled.
    QStringList prefills;
    // Captured by reference in the lambda below, so the id assigned by the later insertVisit is
    // the one handed out.
    qint64 member = 0;
    GroupMemberAdding adding;
    // Names the fields a new member takes over from the loaded one. FNAMN is not listed, so "Ida"
    // must not turn up in a prefill.
    adding.fields = QStringLiteral("ENAMN\tFORETAG\t");
    // Stands in for the desk's command and registers nothing. The first call hands out the
    // existing member and returns true, so the editor asks again; the second finds two prefills in
    // the list and returns false, which ends the adding.
    adding.newVisitor = [&](const QString& prefill, qint64* newVisitId) {
        prefills << prefill;
        if (prefills.size() > 1)
            return false;
        *newVisitId = member;
        return true;
    };
    member = insertVisit(t.db(), QStringLiteral("Besokare"),
        { { "ID", "000007" }, { "ID_PERSON", "000007" }, { "STATUS", "2" }, { "ENAMN", "Medlem" }, { "FNAMN", "Ida" },
            { "FORETAG", "Alfa AB" }, { "ID_Group", 12 } });
    TdlgGroup adder(12, adding);
    adder.load(member);
    adder.btNewVisitClick();
    // One accepted call plus the cancelled one. Both must have had the same prefill, so adding a
    // member does not change what the next one starts with.
    QCOMPARE(prefills.size(), 2);
    for (const QString& prefill : prefills) {
        QCOMPARE(GetRecordValue(QStringLiteral("ID_Group"), prefill), QStringLiteral("12"));
        QCOMPARE(GetRecordValue(QStringLiteral("ENAMN"), prefill), QStringLiteral("Medlem"));
        QCOMPARE(GetRecordValue(QStringLiteral("FORETAG"), prefill), QStringLiteral("Alfa AB"));
        QVERIFY(!RecordHasKey(QStringLiteral("FNAMN"), prefill));
    }
}

// In these rows index 1 of the status box goes with Status=3 in the record, and Status=2 opens as
// index 0.
void TestRecordsDialogs::personStatus_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("shown"); // 0 Normal, 1 Spärrad
    QTest::addColumn<int>("choose"); // -1: cancel
    QTest::addColumn<QString>("result");

    const QString old = QStringLiteral("Status=3\tUserID=9\tUserName=Gammal\tDate=2020-01-01 08:00:00\t");
    // Choosing normal empties the whole record, so the old user and date go as well.
    QTest::newRow("blocked opens blocked, normal clears") << old << 1 << 0 << QString();
    // Confirming a block that already exists still replaces user 9 and the 2020 date with the
    // present user and the fixed time.
    QTest::newRow("blocked again: present user and time")
        << old << 1 << 1 << QStringLiteral("Status=3\tUserID=7\tUserName=Anna\tDate=2026-12-17 10:00:00\t");
    QTest::newRow("other status opens normal") << QStringLiteral("Status=2\t") << 0 << 1
                                               << QStringLiteral("Status=3\tUserID=7\tUserName=Anna\tDate=2026-12-17 10:00:00\t");
    QTest::newRow("cancel keeps the old block") << old << 1 << -1 << old;
}

// Opens the dialog on each record, makes the row's choice and compares both the return value, true
// only for OK, and the record edited in place.
void TestRecordsDialogs::personStatus()
{
    QFETCH(QString, record);
    QFETCH(int, shown);
    QFETCH(int, choose);
    QFETCH(QString, result);
    // Stays -1 if the lambda never runs, which matches no expected index, so a dialog that did not
    // open fails the test.
    int seen = -1;
    ModalDriver driver(QStringLiteral("dlgPersonAlert"), [&](QDialog* d) {
        auto* p = qobject_cast<TdlgPersonAlert*>(d);
        auto& ui = UiOf(p);
        seen = ui.cbStatus->currentIndex();
        if (choose < 0) {
            ui.btCancel->click();
            return;
        }
        ui.cbStatus->setCurrentIndex(choose);
        ui.btOK->click();
    });
    QString edited = record;
    QCOMPARE(EditPersonStatus(edited, QStringLiteral("7"), QStringLiteral("Anna")), choose >= 0);
    QCOMPARE(seen, shown);
    QCOMPARE(edited, result);
}

// Follows the list of earlier visits through sorting, a refused removal, a confirmed one and one
// where the rows are already gone, checking the table, list and count label.
void TestRecordsDialogs::earlierVisitsRemoval()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    for (const char* errand : { "Möte", "leverans", "Intervju" })
        QVERIFY(insertVisit(t.db(), QStringLiteral("BesOld"),
            { { "ID", "000004" }, { "ID_PERSON", "000004" }, { "ARENDE", QString::fromUtf8(errand) }, { "STATUS", "3" },
                { "CHECKIN", "2026-01-02 08:00" } }));
    TdlgOld dialog(QStringLiteral("000004"), QStringLiteral("Eva Holm"));
    auto& ui = UiOf(dialog);
    dialog.load();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tidigare besök (Eva Holm)"));
    QCOMPARE(ui.lvOld->topLevelItemCount(), 3);
    QCOMPARE(ui.Label1->text(), QStringLiteral("3"));
    QVERIFY(!ui.btDelete->isEnabled());

    // Sorting ignores case; a second click reverses.
    ui.lvOld->sortByColumn(0, Qt::AscendingOrder);
    // Without regard to case the order is Intervju, leverans, Möte. A plain character comparison
    // would put lower case last and give Möte here.
    QCOMPARE(ui.lvOld->topLevelItem(1)->text(0), QStringLiteral("leverans"));
    ui.lvOld->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(ui.lvOld->topLevelItem(0)->text(0), QStringLiteral("Möte"));
    dialog.show();
    QVERIFY(SaveShot(dialog.grab(), QStringLiteral("earlier-visits.png")));

    // In descending order rows 0 and 2 are Möte and Intervju, so leverans is the one left after
    // the removal.
    ui.lvOld->topLevelItem(0)->setSelected(true);
    ui.lvOld->topLevelItem(2)->setSelected(true);
    QVERIFY(ui.btDelete->isEnabled());
    scopes_->prompter.setNextAnswer(IDNO);
    dialog.btDeleteClick();
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM BesOld")), 3);
    QCOMPARE(scopes_->prompter.asked().size(), 1); // the question only

    // The selection has survived the refusal, so the same two visits are removed now: 3 - 2 = 1
    // left.
    scopes_->prompter.setNextAnswer(IDYES);
    dialog.btDeleteClick();
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM BesOld")), 1);
    QCOMPARE(ui.lvOld->topLevelItemCount(), 1);
    QCOMPARE(ui.Label1->text(), QStringLiteral("1"));
    QCOMPARE(scopes_->prompter.asked().last().text, QStringLiteral("2 tidigare besök togs bort."));

    // Removed by another desk meanwhile: the dialog does not claim it removed it.
    ui.lvOld->topLevelItem(0)->setSelected(true);
    QVERIFY(run(t.db(), QStringLiteral("DELETE FROM BesOld")));
    scopes_->prompter.setNextAnswer(IDYES);
    dialog.btDeleteClick();
    QVERIFY(!scopes_->prompter.asked().last().text.contains(QStringLiteral("togs bort.")));
    // The row leaves the list although this dialog deleted nothing, so the list agrees with the
    // table again.
    QCOMPARE(ui.lvOld->topLevelItemCount(), 0);

    dialog.btPrintClick();
    QCOMPARE(scopes_->prompter.asked().last().text, QStringLiteral("Det finns inget att skriva ut"));
}

// The dialog opens with the layout and printer chosen last (the layout by
// its name in any case; one that is gone gives the first) and hands back
// what it shows, for the next dialog.
void TestRecordsDialogs::earlierVisitsKeepsTheLastChoice()
{
    QDir().mkpath(ErrandLayoutFolder());
    for (const char* name : { "Alfa.vml", "Beta.vml" }) {
        QFile file(ErrandLayoutFolder() + QString::fromLatin1(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("typcsz\twid210\thei297\r\n");
    }
    // Removes the layouts however the test ends, including a failed check that returns early.
    const auto cleanup = qScopeGuard([] {
        QFile::remove(ErrandLayoutFolder() + QStringLiteral("Alfa.vml"));
        QFile::remove(ErrandLayoutFolder() + QStringLiteral("Beta.vml"));
    });
    EarlierVisitsChoice last;
    {
        TdlgOld dialog(QStringLiteral("000004"), QStringLiteral("Eva Holm"), last);
        QCOMPARE(dialog.choice().layout, QStringLiteral("Alfa"));
        UiOf(dialog).cbLayout->setCurrentText(QStringLiteral("Beta"));
        last = dialog.choice();
        // Compared with the box and not with a fixed name, since the printers depend on the
        // machine.
        QCOMPARE(last.printer, UiOf(dialog).cbPrinters->currentText());
    }
    QCOMPARE(last.layout, QStringLiteral("Beta"));
    {
        TdlgOld dialog(QStringLiteral("000004"), QStringLiteral("Eva Holm"), { QStringLiteral("beta"), last.printer });
        QCOMPARE(dialog.choice().layout, QStringLiteral("Beta"));
        QCOMPARE(dialog.choice().printer, last.printer);
    }
    TdlgOld gone(QStringLiteral("000004"), QStringLiteral("Eva Holm"), { QStringLiteral("Gamma"), QString() });
    QCOMPARE(gone.choice().layout, QStringLiteral("Alfa"));
}

// The list prints through the chosen list layout, with the columns as the
// list shows them: a column narrowed to nothing stays out.
void TestRecordsDialogs::earlierVisitsPrint()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    for (const char* errand : { "Möte", "Leverans" })
        QVERIFY(insertVisit(t.db(), QStringLiteral("BesOld"),
            { { "ID", "000004" }, { "ID_PERSON", "000004" }, { "ARENDE", QString::fromUtf8(errand) }, { "STATUS", "3" },
                { "ENAMN", "Holm" }, { "MOTTAGARE", "Per Ek" }, { "CHECKIN", "2026-01-02 08:00" } }));
    QDir().mkpath(ErrandLayoutFolder());
    // Shared by the heading and the table in the layout below, so both are printed in the same
    // font.
    const QString font = QStringLiteral("fnmDejaVu Sans\tfsz3\tfst0\tcol0\t");
    QFile layout(ErrandLayoutFolder() + QStringLiteral("Besökslista.vml"));
    QVERIFY(layout.open(QIODevice::WriteOnly));
    // Layout files are read as Cp1252, so the Swedish letters must be encoded that way here. The
    // Besökare field in the heading is replaced by the dialog's person, giving "Besök av Eva
    // Holm".
    layout.write(Cp1252::encode(QStringLiteral("typcsz\twid210\thei297\r\n"
                                               "typftx\tlft10\ttop10\twid150\thei8\t") + font
        + QStringLiteral("dat!!special:ft\"Besök av \"!kd\"Besökare\"!\r\n"
                         "typlob\tlft10\ttop30\twid190\thei200\trhe8\tpcl0\t") + font + QStringLiteral("\r\n")));
    layout.close();

    TdlgOld dialog(QStringLiteral("000004"), QStringLiteral("Eva Holm"));
    auto& ui = UiOf(dialog);
    dialog.load();
    QCOMPARE(ui.cbLayout->currentText(), QStringLiteral("Besökslista"));
    // Without the recipient's wide column the surname's column fits the table.
    const int recipient = int(EarlierVisitFields().indexOf(QStringLiteral("Mottagare")));
    QVERIFY(recipient > 0);
    const QString recipientCaption = ui.lvOld->headerItem()->text(recipient);
    ui.lvOld->header()->resizeSection(recipient, 0);

    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("tidigare.pdf"));
    // Sends the output to a named file, which lets the test find it.
    PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
    dialog.printList(6);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    // Also false when the program could not be started, so a missing pdftotext fails here and not
    // in the text checks.
    QVERIFY(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& expected : { QStringLiteral("Besök av Eva Holm"), QStringLiteral("Möte"), QStringLiteral("Leverans"),
                                     QStringLiteral("Holm"), ui.lvOld->headerItem()->text(0) })
        QVERIFY2(printed.contains(expected), qPrintable(expected + QStringLiteral(" in:\n") + printed));
    // (a cell too narrow for its text shows the text's start)
    QVERIFY2(!printed.contains(QStringLiteral("Per")), qPrintable(printed));
    // Two letters are enough to look for, since a narrow cell may cut the caption short.
    QVERIFY2(!printed.contains(recipientCaption.left(2)), qPrintable(printed));

    // A layout that is gone says so; nothing is written.
    QFile::remove(pdf);
    QVERIFY(layout.remove());
    scopes_->prompter.clear();
    dialog.printList(6);
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(!scopes_->prompter.asked().isEmpty());
}

// Edits the errand list twice, first cancelled and then accepted, and checks the table, the cache,
// the default errand and the calls to the layout editor.
void TestRecordsDialogs::errands()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', 'mote.vmb'), ('Leverans', '')")));
    QDir().mkpath(ErrandLayoutFolder());
    for (const char* name : { "mote.vmb", "gast.vmb" }) {
        QFile f(ErrandLayoutFolder() + QString::fromLatin1(name));
        // Opening for writing creates the file, which stays empty; only the names matter, as they
        // fill the layout box.
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    QString defaultErrand = QStringLiteral("Möte");
    // The layout editor the window hands in: "Öppna" opens the chosen layout in it.
    QStringList edited;
    // Only notes the path it is given, so the test can see that the full path of the chosen layout
    // arrives.
    const ErrandLayoutEditorCall editor = [&edited](const QString& path) { edited << path; };
    // Removes an errand and changes the default before cancelling. Neither may get through: the
    // result is "-1", the default is still Möte and the table keeps both rows.
    ModalDriver cancel(QStringLiteral("dlgArenden"), [](QDialog* d) {
        auto* a = qobject_cast<TdlgArenden*>(d);
        delete UiOf(a).lv->topLevelItem(0);
        a->setSelectedAsDefault();
        UiOf(a).btCancel->click();
    });
    QCOMPARE(EditErrands(QStringLiteral("Ärende"), defaultErrand, editor), QStringLiteral("-1"));
    QCOMPARE(defaultErrand, QStringLiteral("Möte"));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Arende")), 2);

    ModalDriver ok(QStringLiteral("dlgArenden"), [](QDialog* d) {
        auto* a = qobject_cast<TdlgArenden*>(d);
        auto& ui = UiOf(a);
        QCOMPARE(ui.lv->headerItem()->text(0), QStringLiteral("Ärende"));
        QCOMPARE(ui.lv->topLevelItem(0)->text(0), QStringLiteral("Leverans")); // alphabetical
        QVERIFY(ui.lv->topLevelItem(1)->font(0).bold()); // the default errand
        // A second driver inside the first, because btNewClick opens its own modal dialog and
        // waits for it. The ran() check shows that this dialog really appeared.
        ModalDriver add(QStringLiteral("dlgArenden_Edit"), [](QDialog* e) {
            auto* edit = qobject_cast<TdlgArenden_Edit*>(e);
            auto& ui = UiOf(edit);
            QCOMPARE(edit->windowTitle(), QStringLiteral("Lägg till"));
            QCOMPARE(ui.cbLayout->count(), 2);
            ui.Edit1->setText(QStringLiteral("Gäst"));
            ui.cbLayout->setCurrentText(QStringLiteral("gast.vmb"));
            QVERIFY(ui.btEditLay->isEnabled());
            ui.btEditLay->click();
            ui.btOK->click();
        });
        ui.lv->clearSelection();
        a->btNewClick();
        QVERIFY(add.ran());
        // Gäst has been sorted in ahead of Leverans and Möte, so the first item is the new errand
        // and becomes the default.
        ui.lv->setCurrentItem(ui.lv->topLevelItem(0));
        a->setSelectedAsDefault();
        ui.btOK->click();
    });
    // An accepted edit returns an empty string, which tells it apart from the "-1" of a cancelled
    // one.
    QCOMPARE(EditErrands(QStringLiteral("Ärende"), defaultErrand, editor), QString());
    QCOMPARE(edited, QStringList { ErrandLayoutFolder() + QStringLiteral("gast.vmb") });
    QCOMPARE(defaultErrand, QStringLiteral("Gäst"));
    QStringList stored;
    // Read after the edit, the cache must already hold the new errand, in alphabetical order and
    // with Leverans still lacking a layout.
    for (const Errand& e : ErrandCache())
        stored << e.errand + QLatin1Char('=') + e.layout;
    QCOMPARE(stored, QStringList({ "Gäst=gast.vmb", "Leverans=", "Möte=mote.vmb" }));
    // The errand is found regardless of case, and the file name comes back with its folder.
    QCOMPARE(ErrandLayoutFile(QStringLiteral("gäst")), ErrandLayoutFolder() + QStringLiteral("gast.vmb"));

    // Without an editor there is nothing to open.
    TdlgArenden_Edit bare;
    UiOf(bare).cbLayout->addItems({ QStringLiteral("gast.vmb") });
    UiOf(bare).cbLayout->setCurrentIndex(0);
    // A layout is chosen, so the missing editor is the only reason left for the button to be
    // disabled.
    QVERIFY(!UiOf(bare).btEditLay->isEnabled());
}

// Supplies main() with the application object the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRecordsDialogs)
#include "test_recordsdialogs.moc"
