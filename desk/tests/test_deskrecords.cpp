// The main window's commands over the records, on a data root with three
// current visits and archived ones: deleting a person (the log row and the
// export follow only a delete that happened), the special functions of the
// global replace (the "only the listed rows" choice on every table, one
// change over all tables), the general settings applied without a restart,
// and each command's dialog opened from the menus.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/tests/dbmodulefixture.h"
#include "data/upkeep.h"
#include "data/visitlists.h"
#include "dataroot.h"
#include "desk/desksettings.h"
#include "desk/recordcommands.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "windowtesting.h"
#include "desk/ui/visitlistarea.h"
#include "fakeroad.h"
#include "foundation/inifile.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/ui/tests/modaldriver.h"
#include "reports/eventexport.h"
#include "records/ui/propertyeditor.h"
#include "records/ui/settingsdialog.h"
#include "records/visitentry.h"
#include "roadwindow.h"
#include "foundation/ui/tests/dialogtesting.h"

// Drives a real TForm1 on a data root made for each run and judges the record commands by what
// they leave behind: table rows, log rows, the ini file, the calls noted in road_ and the texts
// noted in prompter_. A window test starts with openOn, which prepares the root, the engine and
// any settings before the window exists, and cleanup takes it all down again. List commands act on
// the current record, so a test first reloads the list and then locates its visit. Two tests, for
// the proposed date and the parsing, need no window.
ZZ_DIALOG_TESTING(TdlgSettings)

ZZ_DIALOG_TESTING(TdlgProperty)

using namespace DeskTest;

namespace {

// Uses the window's own database connection, so it works only after openOn. Failure comes back as
// false, which is why callers wrap it in QVERIFY.
bool exec(const QString& sql)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    return query.exec(sql);
}

// Reads one field of every row in ID order, so a place in an expected list stands for a fixed
// visit. A null reads as an empty string. A failed select gives an empty list, which no expected
// list of blanks equals, so the comparison still fails.
QStringList column(const QString& table, const QString& field)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    QStringList values;
    if (query.exec(QStringLiteral("select %1 from %2 order by ID").arg(field, table))) {
        while (query.next())
            values << query.value(0).toString();
    }
    return values;
}

} // namespace

class TestDeskRecords : public QObject {
    Q_OBJECT

private slots:
    // form_ is null after a test that opened no window, and then the road teardown is skipped. The
    // database is dropped last, after endRoadTest has dealt with the window that was connected to
    // it.
    void cleanup()
    {
        if (form_)
            endRoadTest(form_, root_, prompter_, scope_);
        db_.reset();
    }

    // The person goes from every table; the log row 15 and the export of
    // kind 5 name the deleted visit, and follow only a delete that happened.
    void deletePersonLogsAfterTheDelete_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("breakArchive");
        QTest::addColumn<bool>("deleted");
        // Each case is repeated for every engine the harness offers, with the engine's name in
        // front of the row name to tell them apart.
        for (DbHarness::Engine engine : DbHarness::engines()) {
            const QString e = DbHarness::engineName(engine) + u'/';
            QTest::newRow(qPrintable(e + "confirmed")) << engine << IDOK << false << true;
            QTest::newRow(qPrintable(e + "cancelled")) << engine << IDCANCEL << false << false;
            // The answer is IDOK here as well, so only the failing write can be what keeps the
            // person.
            QTest::newRow(qPrintable(e + "delete fails")) << engine << IDOK << true << false;
        }
    }
    void deletePersonLogsAfterTheDelete()
    {
        QFETCH(DbHarness::Engine, engine);
        QFETCH(int, answer);
        QFETCH(bool, breakArchive);
        QFETCH(bool, deleted);
        openOn(engine);
        // A QSKIP or a failed check inside openOn returns from openOn alone. The null window is
        // the sign to stop here too.
        if (!form_)
            return;
        QString error;
        // An archived visit of the same person 000001, so that the delete has a row to remove in
        // both tables.
        QVERIFY2(DataRoot::insert(QStringLiteral("BesArc"),
                     { { "ID", "000009" }, { "ID_PERSON", "000001" }, { "ENAMN", "Andersson" },
                         { "CHECKUT", "2020-01-01 10:00" }, { "STATUS", "3" } },
                     &error),
            qPrintable(error));
        // The archive cannot be written: the delete of the person's rows fails as a whole.
        if (breakArchive)
            QVERIFY(exec(QStringLiteral("alter table BesArc rename to BesArcGone")));
        // The delete command works on the list's current record, so the list is read anew and
        // moved to Anna's visit first.
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *form_->listArea()->visits()));
        // Must be read before the command: after a delete the row is gone, and the export is
        // expected to name this key.
        const QString idVisit = form_->listArea()->visits()->text(QStringLiteral("ID_Visit"));
        // Only the difference is compared later, so rows of this kind already in the log do not
        // matter.
        const int logBefore = DataRoot::count(QStringLiteral("Log"), QStringLiteral("Event = 15"));
        // Whatever opening the window and loading the list noted is dropped, so the checks below
        // see only what the command did.
        road_.calls.clear();
        prompter_->clear();
        prompter_->setNextAnswer(answer);
        form_->command(Command::Tabortpost1)->trigger();

        QVERIFY(prompter_->asked().first().text.contains(QStringLiteral("ta bort besökaren Anna Andersson ?")));
        // With the archive broken the current visit must still be there: a delete that succeeded
        // in one table alone would give 0 here.
        QCOMPARE(DataRoot::count(QStringLiteral("Besokare"), QStringLiteral("ID_PERSON = '000001'")), deleted ? 0 : 1);
        // After the rename there is no BesArc table to count in, so the check is left out for that
        // row.
        if (!breakArchive)
            QCOMPARE(DataRoot::count(QStringLiteral("BesArc"), QStringLiteral("ID_PERSON = '000001'")), deleted ? 0 : 1);
        QCOMPARE(DataRoot::count(QStringLiteral("Log"), QStringLiteral("Event = 15")) - logBefore, deleted ? 1 : 0);
        // The whole list is compared, so a second export or one of another kind fails as well, and
        // a refused or failed delete must give an empty list.
        QCOMPARE(road_.calls.filter(QStringLiteral("export")),
            deleted ? QStringList { QStringLiteral("export 5 ") + idVisit } : QStringList());
        // The confirmation is the first text asked and the failure message the last.
        if (breakArchive)
            QVERIFY(prompter_->asked().last().text.startsWith(QStringLiteral("Besökaren kunde inte tas bort")));
    }

    // Cancelling a booking: the person's only row keeps its row without the
    // booked time, one of several rows is deleted; the log row 13 and the
    // export of kind 3 name the visit either way. A row that is no booking
    // is refused and leaves no log row.
    void cancelBooking_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("secondRow");
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<bool>("cancelled");
        for (DbHarness::Engine engine : DbHarness::engines()) {
            const QString e = DbHarness::engineName(engine) + u'/';
            // Person 000002 has this row alone, so it stays and rowsAfter is 1, with the booked
            // time emptied.
            QTest::newRow(qPrintable(e + "only row")) << engine << "000002" << false << 1 << true;
            // The inserted 000007 belongs to person 000002 too. That makes two rows, so the
            // cancelled one is deleted and rowsAfter is 0.
            QTest::newRow(qPrintable(e + "one of two")) << engine << "000007" << true << 0 << true;
            // rowsAfter is 1 as in the first case, but because the command is refused. The
            // cancelled column tells the two apart.
            QTest::newRow(qPrintable(e + "checked in")) << engine << "000001" << false << 1 << false;
        }
    }
    void cancelBooking()
    {
        QFETCH(DbHarness::Engine, engine);
        QFETCH(QString, id);
        QFETCH(bool, secondRow);
        QFETCH(int, rowsAfter);
        QFETCH(bool, cancelled);
        openOn(engine);
        if (!form_)
            return;
        QString error;
        if (secondRow) {
            // Counted from the day of the run, so the booking lies ahead whenever the test is run.
            const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
            QVERIFY2(DataRoot::insert(QStringLiteral("Besokare"),
                         { { "ID", "000007" }, { "ID_PERSON", "000002" }, { "ENAMN", "Berg" },
                             { "GILTFROM", tomorrow + " 09:00" }, { "STATUS", "1" } },
                         &error),
                qPrintable(error));
        }
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), id, *form_->listArea()->visits()));
        road_.calls.clear();
        prompter_->clear();
        form_->Tabortmarkerad1Click();

        QCOMPARE(DataRoot::count(QStringLiteral("Besokare"), QStringLiteral("ID = '%1'").arg(id)), rowsAfter);
        // A row that stays proves nothing by itself, so the booked time is checked as well. Null
        // and an empty string both count as no time.
        if (rowsAfter == 1 && cancelled)
            QCOMPARE(DataRoot::count(QStringLiteral("Besokare"),
                         QStringLiteral("ID = '%1' and (GILTFROM is null or GILTFROM = '')").arg(id)),
                1);
        // Counted by visit as well as by event, so no count from before the command is needed.
        QCOMPARE(DataRoot::count(QStringLiteral("Log"), QStringLiteral("Event = 13 and ID = '%1'").arg(id)),
            cancelled ? 1 : 0);
        QCOMPARE(road_.calls.filter(QStringLiteral("export 3")).size(), cancelled ? 1 : 0);
        // value(0) gives an empty entry if nothing was asked, so a missing message fails the
        // comparison instead of reading past the end of the list.
        if (!cancelled)
            QCOMPARE(prompter_->asked().value(0).text, QStringLiteral("Denna post kan inte tas bort"));
    }

    // Archiving up to a date and reactivating from one: a count, a question
    // and the move; none to move says so and moves nothing.
    void archiveAndReactivateByDate_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<int>("daysFromToday");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<int>("moved");
        for (DbHarness::Engine engine : DbHarness::engines()) {
            const QString e = DbHarness::engineName(engine) + u'/';
            // The offset 0 means up to today, which takes in Anna's check-out of yesterday; 30
            // days back does not reach it.
            QTest::newRow(qPrintable(e + "archive up to today")) << engine << true << 0 << "Arkivera 1 besök?" << 1;
            QTest::newRow(qPrintable(e + "archive, none that old"))
                << engine << true << -30 << "Inga besök att arkivera" << 0;
            // From seven days ago, yesterday's archived visit is included. From tomorrow, the
            // offset 1 below, nothing can be.
            QTest::newRow(qPrintable(e + "reactivate from last week"))
                << engine << false << -7 << "Aktivera 1 besök?" << 1;
            QTest::newRow(qPrintable(e + "reactivate, none that new"))
                << engine << false << 1 << "Inga besök att aktivera" << 0;
        }
    }
    void archiveAndReactivateByDate()
    {
        QFETCH(DbHarness::Engine, engine);
        QFETCH(bool, archive);
        QFETCH(int, daysFromToday);
        QFETCH(QString, asked);
        QFETCH(int, moved);
        openOn(engine);
        if (!form_)
            return;
        // Anna checked out yesterday; Dan's archived visit is from yesterday too.
        const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
        // Status and check-out time are set together, which makes this the one current visit that
        // can be archived.
        QVERIFY(exec(QStringLiteral("update Besokare set CHECKUT = '%1 10:00', STATUS = '3' where ID = '000001'")
                         .arg(yesterday)));
        const int current = DataRoot::count(QStringLiteral("Besokare"));
        prompter_->clear();
        // Answers the question when there are visits to move. In the rows without any, the text is
        // only a message and the answer changes nothing.
        prompter_->setNextAnswer(IDYES);
        const QString date = QDate::currentDate().addDays(daysFromToday).toString(QStringLiteral("yyyy-MM-dd"));
        QCOMPARE(archive ? ArchiveCheckedOutUpTo(date) : ReactivateArchivedFrom(date), moved);
        QCOMPARE(prompter_->asked().value(0).text, asked);
        // Archiving takes rows out of the current visits and reactivating adds them: with moved at
        // 1 the count goes down or up by one, with 0 it stays.
        QCOMPARE(DataRoot::count(QStringLiteral("Besokare")), current + (archive ? -moved : moved));
    }

    void proposedArchiveDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("proposed");
        // The proposal is five years back. 2023 has no 29 February, so the day falls back to the
        // 28th instead of running over into March.
        QTest::newRow("leap day") << QDate(2028, 2, 29) << "2023-02-28";
        QTest::newRow("ordinary day") << QDate(2026, 12, 17) << "2021-12-17";
    }
    void proposedArchiveDate()
    {
        QFETCH(QDate, today);
        QFETCH(QString, proposed);
        QCOMPARE(ProposedArchiveDate(today), proposed);
    }

    // A special function over the current visits and the archive: with
    // "Endast de poster som visas" only the listed rows of each table, without
    // it every row (each table numbered from the start); a table that fails
    // takes back the others.
    void specialFunctionOverTables_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<bool>("onlyShown");
        QTest::addColumn<bool>("archiveLacksField");
        // The number of rows changed over all tables together, or -1 when the run failed.
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("current");
        QTest::addColumn<QStringList>("archive");
        for (DbHarness::Engine engine : DbHarness::engines()) {
            const QString e = DbHarness::engineName(engine) + u'/';
            // The listed person has one row in each table, 000001 and 000005. Both get 0100
            // because the numbering starts again for each table, and the count is 1 + 1 = 2.
            QTest::newRow(qPrintable(e + "listed rows")) << engine << true << false << 2
                                                         << QStringList { "0100", "", "" }
                                                         << QStringList { "", "0100" };
            // Three current and two archived rows give 5. The numbers keep the four digits of the
            // start value: 0100, 0101, 0102.
            QTest::newRow(qPrintable(e + "every row")) << engine << false << false << 5
                                                       << QStringList { "0100", "0101", "0102" }
                                                       << QStringList { "0100", "0101" };
            // The current visits are expected blank, though their table has the field: the failure
            // in the archive must undo them. The archive's list is not compared in this row.
            QTest::newRow(qPrintable(e + "archive fails")) << engine << false << true << -1
                                                           << QStringList { "", "", "" } << QStringList { "", "" };
        }
    }
    void specialFunctionOverTables()
    {
        QFETCH(DbHarness::Engine, engine);
        QFETCH(bool, onlyShown);
        QFETCH(bool, archiveLacksField);
        QFETCH(int, count);
        QFETCH(QStringList, current);
        QFETCH(QStringList, archive);
        openOn(engine);
        if (!form_)
            return;
        QString error;
        QVERIFY2(DataRoot::insert(QStringLiteral("BesArc"),
                     { { "ID", "000005" }, { "ID_PERSON", "000001" }, { "ENAMN", "Andersson" },
                         { "CHECKUT", "2020-01-01 10:00" }, { "STATUS", "3" } },
                     &error),
            qPrintable(error));
        // Littera is added to Besokare alone, so the same field name works for the current visits
        // and fails for the archive.
        const QString field = archiveLacksField ? QStringLiteral("Littera") : QStringLiteral("Extra");
        if (archiveLacksField)
            QVERIFY(exec(QStringLiteral("alter table Besokare add Littera varchar(20)")));
        // Emptied first, so that a blank afterwards means the row was not numbered.
        QVERIFY(exec(QStringLiteral("update Besokare set %1 = ''").arg(field)));
        if (!archiveLacksField)
            QVERIFY(exec(QStringLiteral("update BesArc set %1 = ''").arg(field)));
        // Archived rows keep the visit key they had as current visits.
        QVERIFY(exec(QStringLiteral("update BesArc set ID_Visit = 900 where ID = '000004'")));
        // Each archived row gets a key of its own, so that picking one by its visit key cannot
        // also pick the other.
        QVERIFY(exec(QStringLiteral("update BesArc set ID_Visit = 901 where ID = '000005'")));
        form_->listArea()->btGetClick();
        // The list shows one person's visits.
        const SqlStatement listWhere(QStringLiteral("[ENAMN] = ?"), { QStringLiteral("Andersson") });

        // The same tab-separated form that ParseSpecialReplace returns; the data rows of
        // specialFunctionParsed show it for each function.
        const QString parameters = QStringLiteral("Method=Enumerate\tField=%1\tStart=0100\t").arg(field);
        QCOMPARE(RunSpecialReplace(parameters, QStringLiteral("besokare\tbesarc"), onlyShown, listWhere, &error), count);
        QCOMPARE(column(QStringLiteral("Besokare"), field), current);
        if (!archiveLacksField)
            QCOMPARE(column(QStringLiteral("BesArc"), field), archive);
        else
            QVERIFY(error.startsWith(QStringLiteral("BesArc")));
    }

    // The special function's argument read and confirmed; a malformed one says
    // so and runs nothing, a confirmation refused runs nothing.
    void specialFunctionParsed_data()
    {
        // Three parts separated by tabs: the field, the special word marked by "!!", and its
        // argument.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("parameters");
        // The argument "6,0,n" splits at the commas into count 6, filler 0 and, by the n,
        // NumericOnly=1.
        QTest::newRow("count, filler, numeric") << "NR\t!!Antal\t6,0,n" << IDOK
                                                << "Specialfunktion Antal\r\nFält: NR\r\nAntal: 6\r\nFyll med text 0"
                                                << "Method=Count\tField=NR\tCount=6\tValue=0\tNumericOnly=1\t";
        // The word is matched without regard to case. Left out, the filler becomes 0 and
        // NumericOnly is off.
        QTest::newRow("count alone") << "NR\t!!antal\t6" << IDOK << "Antal: 6\r\nFyll med text 0"
                                     << "Method=Count\tField=NR\tCount=6\tValue=0\tNumericOnly=0\t";
        QTest::newRow("count malformed") << "NR\t!!Antal\tsex" << IDOK << "Fel format: Specialfunktion Antal" << "";
        QTest::newRow("enumerate") << "NR\t!!Numrera\t0100" << IDOK << "Start: 0100"
                                   << "Method=Enumerate\tField=NR\tStart=0100\t";
        // The start must be a number: "A1" is refused, while 0100 is taken and keeps its leading
        // zero.
        QTest::newRow("enumerate malformed") << "NR\t!!Numrera\tA1" << IDOK << "Fel format: Specialfunktion Numrera"
                                             << "";
        QTest::newRow("increase") << "GiltTom\t!!Öka\t7" << IDOK << "Specialfunktion Öka\r\nField: GiltTom\r\nValue: 7"
                                  << "Method=Increase\tField=GiltTom\tValue=7\t";
        // With no patterns the two format keys are left out of the result altogether, not written
        // empty, and the question speaks of all dates and the local format.
        QTest::newRow("format date, no patterns")
            << "CheckIn\t!!FormatDate\t" << IDOK
            << "Datum som skall formateras: Alla datum\r\nFormatera till format: Lokalt datumformat"
            << "Method=FormatDate\tField=CheckIn\t";
        // The part before the comma is the format to look for, the part after it the format to
        // write.
        QTest::newRow("format date, both") << "CheckIn\t!!FormatDate\tyyyy-mm-dd,dd/mm" << IDOK
                                           << "formateras: yyyy-mm-dd\r\nFormatera till format: dd/mm"
                                           << "Method=FormatDate\tField=CheckIn\tSourceDateFormat=yyyy-mm-dd\t"
                                              "ResultDateFormat=dd/mm\t";
        // The argument is well formed and the question is asked; the refusal alone empties the
        // result.
        QTest::newRow("confirmation refused") << "NR\t!!Numrera\t1" << IDCANCEL << "Start: 1" << "";
        // Without the "!!" it is an ordinary replace: nothing is asked and the result is empty.
        QTest::newRow("no special word") << "NR\tAntal\t1" << IDOK << "" << "";
    }
    void specialFunctionParsed()
    {
        QFETCH(QString, answer);
        QFETCH(int, reply);
        QFETCH(QString, asked);
        QFETCH(QString, parameters);
        // No window is opened here, so the test puts its own prompter in place; the scope ends
        // with the function.
        ScriptedPrompter prompter;
        Prompt::Scope scope(&prompter);
        prompter.setNextAnswer(reply);
        QCOMPARE(ParseSpecialReplace(answer), parameters);
        if (asked.isEmpty())
            QVERIFY(prompter.asked().isEmpty());
        else
            QVERIFY2(prompter.asked().value(0).text.contains(asked), qPrintable(prompter.asked().value(0).text));
        // Only 1 takes the singular; 0 takes the plural.
        QCOMPARE(ChangedRowsText(1), QStringLiteral("1 post har ändrats."));
        QCOMPARE(ChangedRowsText(0), QStringLiteral("0 poster har ändrats."));
    }

    // OK takes every value at once: the idle interval remembered negative,
    // no check-in printer, the photo folder and the notes switch reach the
    // rooms that use them and the ini file without a restart. Cancel changes
    // nothing and still restarts the idle countdown.
    void generalSettingsApplyAtOnce_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("OK") << true;
        QTest::newRow("cancel") << false;
    }
    void generalSettingsApplyAtOnce()
    {
        QFETCH(bool, accept);
        // These settings are shared by the whole process, so a change made by the row before would
        // otherwise still be in force.
        VisitDialogConfig() = VisitDialogSettings(); // the duplicate search is on at every start
        // Written before the window is created, because the window reads the interval as it
        // starts.
        openOn(DbHarness::Engine::Sqlite, [] { WriteKeyInt(DeskKeys::IdleRefresh, 45); });
        if (!form_)
            return;
        DeskSettingsValues& s = DeskSettings();
        // The names are separated by tabs and the button's number counts from 0, so 1 is "Lista".
        // Both are set in memory only, not in the ini file.
        s.printerNames = QStringLiteral("Kort\tLista");
        s.checkInPrinterButton = 1;
        const QString photos = root_->path(QStringLiteral("Foton/"));
        const QString photosBefore = VisitImageFolder();
        ModalDriver driver(QStringLiteral("dlgSettings"), [&](QDialog* dialog) {
            auto* settings = as<TdlgSettings>(dialog);
            auto& ui = UiOf(settings);
            // A positive interval shows as a ticked box with its seconds.
            QVERIFY(ui.cbAutoUpdate->isChecked());
            QCOMPARE(ui.edAutoUpdate->value(), 45);
            QCOMPARE(ui.cbCheckInPrintButton->currentText(), QStringLiteral("Lista"));
            ui.cbAutoUpdate->setChecked(false);
            // The first entry stands for no printer: choosing it gives -1 below, not the number of
            // "Kort".
            ui.cbCheckInPrintButton->setCurrentIndex(0);
            // The settings of the table, as the dialog shows them.
            GeneralSettingValues values = settings->values();
            // Checked first because assigning to a missing key would just add it, and a setting
            // the dialog no longer has would go unnoticed.
            QVERIFY(values.contains(QStringLiteral("edImageFolder"))
                && values.contains(QStringLiteral("cbNoNotes")));
            values[QStringLiteral("edImageFolder")] = photos;
            values[QStringLiteral("cbNoNotes")] = QStringLiteral("1");
            settings->showValues(values);
            ui.cbUniquePerson->setChecked(false);
            if (accept)
                dialog->accept();
        });
        form_->command(Command::Instllningar1)->trigger();
        // The checks in the callback count only if the dialog really opened; without this the test
        // could pass with none of them run.
        QVERIFY(driver.ran());

        // Switching the update off turns 45 into -45: the sign says off and the number is kept for
        // the next time it is switched on.
        QCOMPARE(s.idleRefreshSeconds, accept ? -45 : 45);
        QCOMPARE(s.checkInPrinterButton, accept ? -1 : 1);
        QCOMPARE(VisitImageFolder(), accept ? photos : photosBefore);
        QCOMPARE(VisitDialogConfig().noNotes, accept);
        QCOMPARE(VisitDialogConfig().personCheck, !accept);
        QCOMPARE(form_->infoPanel()->pageVisible(InfoPage::Notes), !accept);
        // A negative interval leaves the countdown stopped; after a cancel it has to be running
        // again.
        QCOMPARE(idleTimer(*form_)->isActive(), !accept);
        OpenSettings();
        QCOMPARE(ReadKeyInt(DeskKeys::IdleRefresh), accept ? -45 : 45);
        // The same for both rows: OK writes -1, and after a cancel the 1 set above was never in
        // the file.
        QCOMPARE(ReadKeyInt(DeskKeys::CheckInPrinterButton), -1);
        QCOMPARE(ReadKeyBool(DeskKeys::NoNotes), accept);
        // This key carries the computer's name, so it belongs to one workstation. The default is
        // true, so only a stored false can give the result expected after OK.
        QCOMPARE(ReadSettingBool(QStringLiteral("Inställning"), ComputerName() + QStringLiteral(" Kontrollera unik person"), true),
            !accept);
        CloseSettings();
    }

    // The drop-down's kind becomes the button's: it exports at once and again
    // on the next plain click; without the export available the button
    // writes nothing.
    void exportButtonKeepsItsKind()
    {
        openOn(DbHarness::Engine::Sqlite);
        if (!form_)
            return;
        // The layout is written with the window already open, so LoadEventExportLayouts has to be
        // called to take it in.
        QDir().mkpath(root_->path(QStringLiteral("sys")));
        QFile layout(root_->path(QStringLiteral("sys/knapp.eex")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.write("Version=1.0\tFileDir=\\ut\\\tFileName=knapp.txt\tExportButton=1\t\r\nNamn={ENAMN}\r\n");
        layout.close();
        QVERIFY(LoadEventExportLayouts());
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *form_->listArea()->visits()));
        // Counts the exports made so far by the visitor's name in the output file. A file that is
        // not there yet counts as 0.
        const auto lines = [this] {
            QFile file(root_->path(QStringLiteral("ut/knapp.txt")));
            return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).count(QStringLiteral("Andersson")) : 0;
        };
        // The menu is indexed from 0 and the kinds are numbered from 1, so item 3 carries kind 4.
        QAction* fourth = menuItemOf(*form_, Command::btEx, 3);
        QCOMPARE(fourth->data().toInt(), 4);
        fourth->trigger();
        QCOMPARE(form_->command(Command::btEx)->toolTip(), QStringLiteral("Ta bort kort"));
        QCOMPARE(DeskSettings().exportButtonEvent, 4);
        QCOMPARE(lines(), 1);
        // A plain click uses the kind remembered from the menu and adds to the same file, so the
        // count goes from 1 to 2.
        form_->command(Command::btEx)->trigger();
        QCOMPARE(lines(), 2);
        QCOMPARE(DeskSettings().exportButtonEvent, 4);
        // Hiding the export's settings command is what makes the export unavailable to the button;
        // the click after it must leave the count at 2.
        form_->setCommandVisible(Command::miExportEventDataSettings, false);
        form_->command(Command::btEx)->trigger();
        QCOMPARE(lines(), 2);
    }

    // The field-property dialog's "&Hämta data" shows once the main window
    // is up and brings the distinct values of the field's visit column,
    // sorted, without the empty ones.
    void fieldPropertyFetchesTheVisitsValues_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        for (DbHarness::Engine engine : DbHarness::engines())
            QTest::newRow(qPrintable(DbHarness::engineName(engine))) << engine;
    }
    void fieldPropertyFetchesTheVisitsValues()
    {
        QFETCH(DbHarness::Engine, engine);
        openOn(engine);
        if (!form_)
            return;
        // One name twice and one empty, to show that duplicates are merged and blanks dropped.
        // "Ekbacken AB" in the expected text comes from the visits already there.
        for (const auto& [id, company] : { std::pair { "000011", "Östgöta El" }, std::pair { "000012", "Alfa AB" },
                                           std::pair { "000013", "" }, std::pair { "000014", "Alfa AB" } })
            QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
                { { "ID", id }, { "ID_PERSON", id }, { "ENAMN", "Ny" }, { "FORETAG", QString::fromUtf8(company) } }));
        // Every value ends with a line break, the last one too, and Ö sorts after E on both
        // engines.
        const QString companies = QStringLiteral("Alfa AB\r\nEkbacken AB\r\nÖstgöta El\r\n");
        QCOMPARE(TForm1::FieldValuesCallback(QStringLiteral("Foretag"), QString()), companies);
        QCOMPARE(TForm1::FieldValuesCallback(QStringLiteral("7"), QString()), companies); // a box numbered 7
        // A field the visits do not have gives an empty text, and so does the next one, which is
        // no column name at all.
        QCOMPARE(TForm1::FieldValuesCallback(QStringLiteral("Saknas"), QString()), QString());
        QCOMPARE(TForm1::FieldValuesCallback(QStringLiteral("ENAMN) from Besokare; --"), QString()), QString());

        TdlgProperty dialog;
        auto& ui = UiOf(dialog);
        QAction* fetch = ui.miGetData;
        QVERIFY(fetch);
        // The signal is emitted by hand in place of a right click. The menu opens without
        // blocking, so its item can be looked at on the next line and the menu hidden afterwards.
        emit ui.mCombo->customContextMenuRequested(QPoint(5, 5));
        QVERIFY(fetch->isVisible());
        ui.pmCombo->hide();
    }

    // Each command opens its own dialog from the main window's menus (and
    // shows it when ZZ_SHOTS names a folder); cancelling changes nothing.
    void commandsOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("purge") << "dlgDelDate";
        QTest::newRow("settings") << "dlgSettings";
        QTest::newRow("replace tables") << "dlgChangeValWhat";
        QTest::newRow("replace value") << "dlgChangeValue";
        QTest::newRow("visible data fields") << "dlgShowDataFieldsEx";
        QTest::newRow("data fields, visits") << "dlgEditDataFields";
        // Both data field commands open a dialog of the same name; the ending "-mottag" only keeps
        // the rows and their pictures apart.
        QTest::newRow("data fields, recipients") << "dlgEditDataFields-mottag";
    }
    void commandsOpenTheirDialogs()
    {
        QFETCH(QString, dialog);
        openOn(DbHarness::Engine::Sqlite);
        if (!form_)
            return;
        form_->resize(1200, 800);
        form_->show();
        const int before = DataRoot::count(QStringLiteral("Besokare"));
        // Does nothing unless ZZ_SHOTS is set. The short wait lets the dialog finish painting
        // before it is grabbed.
        const auto shoot = [&dialog](QDialog* shown) {
            if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty()) {
                QTest::qWait(100);
                shown->grab().save(QDir(shots).filePath(QStringLiteral("records-%1.png").arg(dialog)));
            }
        };
        // Cuts the ending off again: "dlgEditDataFields-mottag" waits for the dialog
        // "dlgEditDataFields".
        ModalDriver target(dialog.section(u'-', 0, 0), shoot);
        // The value dialog comes after the table choice.
        std::unique_ptr<ModalDriver> first;
        // Only this row needs a second driver: the table choice has to be accepted before the
        // value dialog opens. In the row for the table choice itself, the target driver meets that
        // dialog.
        if (dialog == u"dlgChangeValue")
            first = std::make_unique<ModalDriver>(QStringLiteral("dlgChangeValWhat"), [](QDialog* d) { d->accept(); });
        if (dialog == u"dlgDelDate")
            form_->command(Command::Tabort1)->trigger();
        else if (dialog == u"dlgSettings")
            form_->command(Command::Instllningar1)->trigger();
        else if (dialog == u"dlgEditDataFields")
            menuItemOf(*form_, Command::miDataFields, 0)->trigger(); // "Besökare..."
        else if (dialog == u"dlgEditDataFields-mottag")
            menuItemOf(*form_, Command::miDataFields, 1)->trigger(); // "Mottagare..."
        else if (dialog == u"dlgShowDataFieldsEx")
            ListParts::dataFieldsItem(*form_->listArea())->trigger();
        else
            form_->command(Command::ndradataflt1)->trigger();
        QVERIFY(target.ran());
        QCOMPARE(DataRoot::count(QStringLiteral("Besokare")), before);
    }

private:
    // The order matters: the root first, then the database, then the settings, and the window last
    // because it reads them all as it starts. The checks here return only from this function, so
    // every caller has to look at form_ afterwards.
    void openOn(DbHarness::Engine engine, const std::function<void()>& before = {})
    {
        road_ = FakeRoad();
        beginRoadTest(root_, prompter_, scope_);
        QString source;
        // For SQLite the source stays empty and the window uses the database of the data root.
        if (engine == DbHarness::Engine::MariaDb) {
            db_ = std::make_unique<DbHarness::TestDatabase>(engine);
            if (db_->skipped())
                QSKIP(qPrintable(db_->error()));
            QVERIFY2(db_->isOpen(), qPrintable(db_->error()));
            source = DbModuleTest::dataSourceOf(*db_);
        }
        if (before)
            writeSettings(before);
        form_ = openRoadWindow(*root_, &road_, source);
        QVERIFY(form_);
    }

    // Members are destroyed in reverse order, so the window declared last goes first, while the
    // road it holds a pointer to, the root and the database still exist.
    std::unique_ptr<DbHarness::TestDatabase> db_;
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    FakeRoad road_;
    std::unique_ptr<TForm1> form_;
};

// Creates the application object the widgets need and runs the test slots. The moc file is
// included because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestDeskRecords)
#include "test_deskrecords.moc"
