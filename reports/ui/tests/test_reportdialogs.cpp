// The report and statistics dialogs on a visitor database: the rule editor's
// pages and refusals, the report editor's new report, its save and its print
// line, the report list's names, the periods' files kept whole, and the four
// charts with their switches and prints.
#include "reports/ui/layoutlistdialogs.h"
#include "reports/ui/reportdialogs.h"
#include "reports/ui/statisticsdialogs.h"

#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "data/dataset.h"
#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/tests/shots.h"
#include "foundation/ui/tests/modaldriver.h"
#include "editor/ui/tests/designerrun.h"
#include "printing/printout.h"
#include "reports/reportfiles.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>
#include "foundation/ui/tests/dialogtesting.h"

// Works the report and statistics dialogs on a table of four visits and checks what they show,
// refuse and write. A test takes a new ReportUiContext from context() and builds its dialogs on
// it; they read and change that object, and the test then looks at the context and the files left
// in a temporary folder. Dialogs opened inside a call are answered by a ModalDriver set up before
// it, messages by the scripted prompter. Database, folder and fixed clock are shared by all tests,
// so each uses report and period names of its own.
ZZ_DIALOG_TESTING(TdlgManageLayoutsSimple)

ZZ_DIALOG_TESTING(TdlgReport)

ZZ_DIALOG_TESTING(TdlgPeriod)

ZZ_DIALOG_TESTING(TdlgStatistik)

ZZ_DIALOG_TESTING(TdlgEditRule)

ZZ_DIALOG_TESTING(TdlgEditReport)
ZZ_DIALOG_TESTING(TdlgEditPeriod)
ZZ_DIALOG_TESTING(TdlgNewLayout)

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

// Key and caption of the visit fields. The dialogs show captions while the files hold keys:
// "Företag" on screen is Foretag in a report file. The order is also that of the field list, where
// Status is item 3.
const QString kCaptions = QStringLiteral("Enamn=Efternamn\tFnamn=Förnamn\tForetag=Företag\tStatus=Status\t"
                                         "CheckIn=Incheckad\tCheckUt=Utcheckad\tGiltFrom=Giltig från\tID=Nummer");

// Raw bytes, so that a changed line end or encoding counts as a difference. A file that cannot be
// opened gives an empty array.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes as the program's files are written: code page 1252, with the line ends the caller puts
// in, as nothing is translated here. The folder is made when needed and an older file is replaced.
void writeText(const QString& path, const QString& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(Cp1252::encode(text));
}

} // namespace

class TestReportDialogs : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    ScriptedPrompter prompter_;
    // Declared after prompter_ so that it is destroyed first; it points to the prompter.
    std::unique_ptr<Prompt::Scope> prompt_;
    std::unique_ptr<DbHarness::TestDatabase> db_;

    // A fresh context for each test. The dialogs work on the caller's object, not on a copy: a
    // save shows up in c.settings, and periods() takes the connection from under an open list
    // through c.state. The context must therefore outlive the dialogs built on it.
    ReportUiContext context()
    {
        ReportUiContext c;
        c.state.fieldCaptions = kCaptions;
        // The column widths of the main grid. A report saves widths of its own just where they
        // differ from these.
        c.state.gridWidths = QStringLiteral("Enamn=100\tFnamn=80\tForetag=90\tStatus=50\tCheckIn=110\tCheckUt=110\tID=60");
        c.state.defaultFields = QStringLiteral("Enamn\tFnamn\tForetag");
        c.state.db = mainDb();
        c.settings.reportsFolder = root_.filePath(QStringLiteral("Rapporter"));
        c.settings.statisticsFolder = root_.filePath(QStringLiteral("Statistik"));
        // The same day as the fixed clock, so that the date is one and the same whichever of the
        // two a dialog reads.
        c.run.today = QDate(2024, 1, 31);
        return c;
    }

private slots:
    void initTestCase()
    {
        // Comes before the rest, so that a message while the database is opened does not wait for
        // a user.
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(root_.path());
        Clock::setFixed(QDateTime(QDate(2024, 1, 31), QTime(14, 5)));
        db_ = std::make_unique<DbHarness::TestDatabase>(DbHarness::Engine::Sqlite);
        QString why;
        // Opens the module on the test database, which must be done before mainDb() is used for
        // the rows below.
        QVERIFY2(openModuleOn(*db_, &why), qPrintable(why));
        // Four visits chosen for the counts: two at Alfa AB, one not checked in, one checked in a
        // minute before midnight and out the next day, and one in February that a count of January
        // must leave out.
        const struct {
            const char* id;
            const char16_t* enamn;
            const char16_t* foretag;
            const char* status;
            const char* in;
            const char* out;
        } visits[] = {
            { "000001", u"Åberg", u"Alfa AB", "2", "2024-01-31 08:00", "" },
            { "000002", u"Berg", u"Beta", "3", "2024-01-15 23:59", "2024-01-16 10:00" },
            { "000003", u"Öst", u"Gamma", "1", "", "" },
            { "000004", u"Lind", u"Alfa AB", "3", "2024-02-01 09:30", "2024-02-01 11:00" },
        };
        for (const auto& v : visits) {
            QVariantMap row { { "ID", v.id }, { "ENAMN", QString::fromUtf16(v.enamn) }, { "FNAMN", QStringLiteral("Eva") },
                              { "FORETAG", QString::fromUtf16(v.foretag) }, { "STATUS", v.status } };
            // A time that is not given is left out of the row, so the column has no value instead
            // of a text that is no date.
            if (*v.in)
                row.insert(QStringLiteral("CHECKIN"), QLatin1String(v.in));
            if (*v.out)
                row.insert(QStringLiteral("CHECKUT"), QLatin1String(v.out));
            // The same start for all four, so January has four bookings but fewer check-ins.
            row.insert(QStringLiteral("GILTFROM"), QStringLiteral("2024-01-10 07:00"));
            QVERIFY2(insertVisit(mainDb(), QStringLiteral("Besokare"), row, &why), qPrintable(why));
        }
    }
    void cleanupTestCase() { Clock::reset(); }
    // Several checks look at the last message asked, which must not be one from the test before.
    void init() { prompter_.clear(); }

    // The value page follows the field; a typed operator that is none of
    // the six is refused and the dialog stays; an unknown status is "Bokad".
    void ruleEditor()
    {
        // Value pages by index: 0 plain text, 1 status list, 2 date. setRule() takes the field by
        // its caption, as ruleText() gives it back.
        TdlgEditRule dialog(kCaptions);
        auto& ui = UiOf(dialog);
        dialog.setRule(QStringLiteral("Status"), QStringLiteral("="), QStringLiteral("7"));
        QCOMPARE(ui.nbValue->currentIndex(), 1);
        QCOMPARE(ui.cbStatus->currentText(), QStringLiteral("Bokad"));
        dialog.setRule(QStringLiteral("Status"), QStringLiteral("<>"), QStringLiteral("3"));
        QCOMPARE(ui.cbStatus->currentText(), QStringLiteral("Utcheckad"));
        // The list shows the status by name, but the rule carries its number: "Utcheckad" goes
        // back out as 3.
        QCOMPARE(dialog.ruleText(), QStringLiteral("Status\t<>\t3"));
        dialog.setRule(QStringLiteral("Incheckad"), QStringLiteral(">="), QStringLiteral("{Dagens datum}-7"));
        QCOMPARE(ui.nbValue->currentIndex(), 2);
        // The date with its offset stays text, so a saved rule moves along with the day it is run.
        QCOMPARE(dialog.ruleText(), QStringLiteral("Incheckad\t>=\t{Dagens datum}-7"));
        dialog.setRule(QStringLiteral("Företag"), QStringLiteral("="), QStringLiteral("A*;B*"));
        QCOMPARE(ui.nbValue->currentIndex(), 0);
        // Shown without exec(), which keeps the test in control. The check that the dialog stayed
        // open needs it visible before OK is pressed.
        dialog.show();
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("report-rule-editor.png")));
        // The operator box can be typed in, so its content need not be one of the list's entries.
        // OK has to check it, and the message must quote what was typed.
        ui.cbCondition->setEditText(QStringLiteral("= 1 OR 1"));
        ui.btOK->click();
        QVERIFY(dialog.isVisible());
        QVERIFY(prompter_.asked().last().text.contains(QStringLiteral("= 1 OR 1")));
        // A rule may name a field that no longer exists. No field is then chosen, and the rule
        // text has an empty first part instead of another field's name.
        dialog.setRule(QStringLiteral("Borttaget fält"), QStringLiteral("="), QStringLiteral("x"));
        QCOMPARE(ui.cbField->currentIndex(), -1);
        QCOMPARE(dialog.ruleText().section(QLatin1Char('\t'), 0, 0), QString());
        // The two functions are each other's reverse: one adds the explanation for the list, the
        // other takes the operator out of the shown text.
        QCOMPARE(OperatorText(QStringLiteral(">=")), QStringLiteral(">= (större eller lika med)"));
        QCOMPARE(OperatorOfText(QStringLiteral("<> (skilt från)")), QStringLiteral("<>"));
    }

    // A new report starts with the default fields ticked; a rule added
    // through the rule editor narrows the preview; unticking hides the
    // column without a new query; the save writes the file in its key order
    // with no widths that equal the main grid's, and the button list.
    void reportEditorNewReport()
    {
        ReportUiContext c = context();
        TdlgEditReport dialog(c);
        auto& ui = UiOf(dialog);
        // There is no file of this name yet, which makes it a new report and gives the title its
        // "Ny rapport".
        dialog.load(QStringLiteral("Inne"), QString());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Ny rapport - Inne"));
        QStringList ticked;
        for (int i = 0; i < ui.cklFields->count(); ++i) {
            if (ui.cklFields->item(i)->checkState() == Qt::Checked)
                ticked << ui.cklFields->item(i)->text();
        }
        QCOMPARE(ticked, (QStringList { "Efternamn", "Förnamn", "Företag" }));
        QCOMPARE(ui.cklFields->item(3)->text(), QStringLiteral("Status"));
        // No rule yet, so the preview counts all four visits.
        QCOMPARE(ui.laStat->text(), QStringLiteral("4 poster"));

        // Set up before the click, since the rule editor is modal and the click does not return
        // until it is closed.
        ModalDriver rule(QStringLiteral("dlgEditRule"), [](QDialog* d) {
            auto* r = as<TdlgEditRule>(d);
            auto& ui = UiOf(r);
            ui.cbField->setCurrentText(QStringLiteral("Företag"));
            // Small letters and a star: the comparison ignores case and takes the star for any
            // ending, so both visits at Alfa AB match and the count goes from 4 to 2.
            ui.edValue->setText(QStringLiteral("alfa*"));
            ui.btOK->click();
        });
        ui.btNew->click();
        QVERIFY(rule.ran());
        QCOMPARE(ui.lvRules->topLevelItemCount(), 1);
        QCOMPARE(ui.lvRules->topLevelItem(0)->text(1), QStringLiteral("= (lika med)"));
        QCOMPARE(ui.laStat->text(), QStringLiteral("2 poster"));

        // The preview's own dataset, not a copy: the same pointer shows the column go hidden when
        // its field is unticked.
        const Dataset* rows = dialog.preview();
        const int fnamn = rows->fieldIndex(QStringLiteral("Fnamn"));
        QVERIFY(rows->field(fnamn).visible);
        ui.cklFields->item(1)->setCheckState(Qt::Unchecked);
        QVERIFY(!rows->field(fnamn).visible);
        ui.cklFields->item(3)->setCheckState(Qt::Checked);
        ui.cbSort1->setCurrentText(QStringLiteral("Efternamn"));
        ui.cbPrinter->setCurrentIndex(1);
        // Puts the report into the button list when it is saved, which the last check of this test
        // reads from the context.
        ui.ckButton->setChecked(true);
        dialog.resize(1000, 700);
        dialog.show();
        // Lets the event loop lay out and paint the dialog before the picture is taken.
        QTest::qWait(50);
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("report-editor.png")));
        QVERIFY(dialog.save());
        // Compared byte for byte. Fields has the ticked keys in list order: Förnamn was unticked
        // and Status added. The rule is stored by key with colons between its parts, and there is
        // no line for widths since none was changed from the grid's.
        QCOMPARE(bytesOf(ReportFilePath(c.settings.reportsFolder, QStringLiteral("Inne"))),
                 Cp1252::encode(QStringLiteral("Fields=Enamn;Foretag;Status\r\nSorting=[Enamn]\r\nRules=Foretag:=:alfa*\r\n"
                                               "PrintOut=Method=File\r\nLayout=Standard\r\n")));
        // Saving also accepts the dialog: 1 is QDialog::Accepted.
        QCOMPARE(dialog.result(), 1);
        QCOMPARE(c.settings.buttons, QStringLiteral("Inne"));
    }

    // A report whose file has no Fields opens with every field ticked; its
    // rules show with ";" and status names; a label layout hides the print
    // line, a list layout places it at its table's width.
    void reportEditorExistingReport()
    {
        ReportUiContext c = context();
        // In the file a semicolon parts two rules and "+=" parts two values of one rule. The
        // values are shown with a semicolon between them, so reading and saving must translate
        // both ways.
        writeText(ReportFilePath(c.settings.reportsFolder, QStringLiteral("Alla")),
                  QStringLiteral("Rules=Foretag:=:Alfa AB+=Beta;Status:<>:1\r\nPrintOut=Method=Printer\r\nLayout=Lista1.vml\r\n"));
        // A list layout with a table object 100 wide on a page 210 wide. The table's width counts
        // for the print line, not the page's.
        writeText(QDir(c.settings.reportsFolder).filePath(QStringLiteral("Lista1.vml")),
                  QStringLiteral("typcsz\twid210\thei297\r\ntyplob\tlft10\ttop30\twid100\thei200\trhe6\r\n"));
        // A label layout, which has no table to measure.
        writeText(QDir(c.settings.reportsFolder).filePath(QStringLiteral("Etikett.vme")), QStringLiteral("typcsz\twid70\thei36\r\n"));
        TdlgEditReport dialog(c);
        auto& ui = UiOf(dialog);
        dialog.load(QStringLiteral("Alla"), QString());
        for (int i = 0; i < ui.cklFields->count(); ++i)
            QCOMPARE(ui.cklFields->item(i)->checkState(), Qt::Checked);
        QCOMPARE(ui.lvRules->topLevelItem(0)->text(2), QStringLiteral("Alfa AB;Beta"));
        QCOMPARE(ui.lvRules->topLevelItem(1)->text(2), QStringLiteral("Bokad"));
        // Alfa AB has two visits and Beta one, which makes three. The status rule takes away none
        // of them, because the one visit with status 1 is at Gamma.
        QCOMPARE(ui.laStat->text(), QStringLiteral("3 poster"));
        QCOMPARE(ui.cbLayout->currentText(), QStringLiteral("Lista1.vml"));
        // The table's 100 come out as 400, four to each unit of the layout.
        QCOMPARE(dialog.printableWidth(), 400);
        // isHidden() and not isVisible(): the dialog is not shown in this test, so its children
        // are not visible in any case, while isHidden() tells whether the line itself was hidden.
        QVERIFY(!ui.paColPrintLine->isHidden());
        ui.cbLayout->setCurrentText(QStringLiteral("Etikett.vme"));
        // A width no grid reaches stands for no limit.
        QCOMPARE(dialog.printableWidth(), 9999);
        QVERIFY(ui.paColPrintLine->isHidden());
        // Back to the list layout before the save, so the file is checked with the layout it came
        // with.
        ui.cbLayout->setCurrentText(QStringLiteral("Lista1.vml"));
        QVERIFY(dialog.save());
        ReportDefinition saved;
        QVERIFY(ReadReportDefinition(ReportFilePath(c.settings.reportsFolder, QStringLiteral("Alla")), saved));
        // Once read, the rules are parted by tabs, no longer by the file's semicolons. The values
        // are back at "+=" and the status at its number, so opening and saving changed nothing in
        // them.
        QCOMPARE(saved.rules, QStringLiteral("Foretag:=:Alfa AB+=Beta\tStatus:<>:1"));
        QCOMPARE(saved.layout, QStringLiteral("Lista1.vml"));
        QVERIFY(saved.columnWidths.isEmpty());
    }

    // Names: a duplicate asks again, a name that climbs out of the folder is
    // refused, a rename onto another report keeps the old name, a rename of
    // a button report keeps its place in the button list.
    void reportList()
    {
        ReportUiContext c = context();
        const QString folder = c.settings.reportsFolder;
        writeText(ReportFilePath(folder, QStringLiteral("Dagens")), QStringLiteral("PrintOut=Method=File\r\n"));
        writeText(ReportFilePath(folder, QStringLiteral("Veckans")), QStringLiteral("PrintOut=Method=Printer\r\n"));
        // The report to be renamed stands in the middle, so the test can tell a changed entry from
        // one removed and added at the end.
        c.settings.buttons = QStringLiteral("Alfa\tDagens\tOmega");
        // Written in small letters on purpose: the last report is found whatever the case of its
        // name.
        c.settings.lastReport = QStringLiteral("dagens");
        TdlgReport dialog(c);
        dialog.fill();
        QCOMPARE(dialog.selectedName(), QStringLiteral("Dagens"));
        QVERIFY(UiOf(dialog).btPrintReport->isEnabled());
        dialog.show();
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("report-list.png")));

        // Both files exist, so a rename here would overwrite Veckans. It must say so and return
        // false.
        QVERIFY(!dialog.renameReport(QStringLiteral("Dagens"), QStringLiteral("Veckans")));
        QCOMPARE(prompter_.asked().last().text, QStringLiteral("Det finns redan en rapport med namnet Veckans."));
        QVERIFY(!dialog.renameReport(QStringLiteral("Dagens"), QStringLiteral("../Dagens")));
        // The refusal must come before the file is touched, so the report is still under its old
        // name.
        QVERIFY(QFileInfo::exists(ReportFilePath(folder, QStringLiteral("Dagens"))));
        QVERIFY(dialog.renameReport(QStringLiteral("Dagens"), QStringLiteral("Idag")));
        // The button list follows the rename in place: Alfa, Dagens, Omega becomes Alfa, Idag,
        // Omega.
        QCOMPARE(c.settings.buttons, QStringLiteral("Alfa\tIdag\tOmega"));
        QVERIFY(QFileInfo::exists(ReportFilePath(folder, QStringLiteral("Idag"))));

        // "Ny" with a name that exists asks again; cancelling ends it.
        int asked = 0;
        // The driver for the second question. Both dialogs have the same name, so it is not made
        // until the first one has been answered.
        ModalDriver* pending = nullptr;
        ModalDriver first(QStringLiteral("dlgGenEditString"), [&](QDialog* d) {
            ++asked;
            d->findChild<QLineEdit*>()->setText(QStringLiteral("Veckans"));
            // The timer fires when events are handled again after this handler has returned, so
            // the new driver meets the next dialog and not the one being accepted here.
            QTimer::singleShot(0, [&] {
                pending = new ModalDriver(QStringLiteral("dlgGenEditString"), [&](QDialog* again) {
                    ++asked;
                    again->reject();
                });
            });
            d->accept();
        });
        // Returns after the second dialog was rejected, so the variables the two handlers refer to
        // are still alive while they run.
        dialog.newReport();
        delete pending;
        // One question answered with a taken name and one cancelled. A third would mean that the
        // cancel did not end it.
        QCOMPARE(asked, 2);
        QVERIFY(prompter_.asked().last().text.startsWith(QStringLiteral("Det finns redan en rapport med detta namn")));
    }

    // A period's file: a new one is counted and written; a failed count (the
    // connection gone) leaves the file as it was; a name that exists asks.
    void periods()
    {
        ReportUiContext c = context();
        const QString folder = c.settings.statisticsFolder;
        QDir().mkpath(folder);
        // Answers the dialog that newPeriod() opens further down, so it has to be in place before
        // that call.
        ModalDriver edit(QStringLiteral("dlgEditPeriod"), [](QDialog* d) {
            auto* e = as<TdlgEditPeriod>(d);
            QCOMPARE(UiOf(e).edPer->text(), QStringLiteral("Period 1"));
            // A name is already proposed, but OK stays locked until the dates are filled in too.
            QVERIFY(!UiOf(e).btOK->isEnabled());
            QVERIFY(!UiOf(e).btRules->isEnabled()); // no rule editor handed over
            UiOf(e).edPer->setText(QStringLiteral("Januari"));
            UiOf(e).Edit1->setText(QStringLiteral("2024-01-01"));
            UiOf(e).Edit2->setText(QStringLiteral("2024-01-31"));
            QVERIFY(UiOf(e).btOK->isEnabled());
            if (!ShotFolder().isEmpty())
                e->grab().save(ShotFolder() + QStringLiteral("report-period-edit.png"));
            UiOf(e).btOK->click();
        });
        TdlgPeriod list(c, folder);
        list.fill(QString());
        list.newPeriod();
        QVERIFY(edit.ran());
        const QString path = StatisticsPeriodPath(folder, QStringLiteral("Januari"));
        StatisticsPeriod period;
        QVERIFY(ReadStatisticsPeriod(path, period));
        // First index 0 is checked in, 1 booked, 2 checked out; slot 0 is January. Checked in are
        // 000001 and 000002, the former on 31 January, so the last day counts. One visit was
        // checked out on the 16th. All four are valid from 10 January, which gives four bookings.
        QCOMPARE(period.counts[0][0], qint64(2));
        QCOMPARE(period.counts[2][0], qint64(1));
        QCOMPARE(period.counts[1][0], qint64(4));
        QCOMPARE(UiOf(list).lvPeriod->topLevelItemCount(), 1);
        list.show();
        QVERIFY(SaveShot(list.grab(), QStringLiteral("report-period-list.png")));
        // Taken after the first good count; the failed count and the refused replacement below
        // must both leave exactly these bytes.
        const QByteArray before = bytesOf(path);

        // The connection gone: "Uppdatera" says so and keeps the file.
        c.state.db = QSqlDatabase();
        // The update works on the selected row. The list reads the connection from the shared
        // context, so it meets the invalid one set just above.
        UiOf(list).lvPeriod->topLevelItem(0)->setSelected(true);
        list.updatePeriod();
        QVERIFY(prompter_.asked().last().text.contains(QStringLiteral("oförändrad")));
        QCOMPARE(bytesOf(path), before);

        // A new period under an existing name asks first; No keeps it.
        c.state.db = mainDb();
        // Set before the call, since the prompter answers at once when the question comes. The
        // connection works again, so it is the No alone that protects the file.
        prompter_.setNextAnswer(IDNO);
        ModalDriver again(QStringLiteral("dlgEditPeriod"), [](QDialog* d) {
            auto* e = as<TdlgEditPeriod>(d);
            UiOf(e).edPer->setText(QStringLiteral("Januari"));
            // Other dates than the saved period has, so a file written in spite of the No would
            // differ from the old one.
            UiOf(e).Edit1->setText(QStringLiteral("2024-02-01"));
            UiOf(e).Edit2->setText(QStringLiteral("2024-02-29"));
            UiOf(e).btOK->click();
        });
        list.newPeriod();
        QVERIFY(prompter_.asked().last().text.contains(QStringLiteral("Vill du ersätta")));
        QCOMPARE(bytesOf(path), before);
    }

    // The rule button runs the rule editor the caller handed over on the
    // period's rules; its answer is the period's rules, a cancel keeps them.
    void periodRulesThroughTheCallersEditor()
    {
        ReportUiContext c = context();
        // Notes what the editor was given at each call: the rules, and a 1 if the captions were
        // those of the context.
        QStringList seen;
        bool accept = true;
        // The editor gets the rules by reference and changes them in place. Returning false is a
        // cancel, after which the period must keep what it had.
        c.editRules = [&](QString& rules, const QString& captions) {
            seen << rules + u'|' + QString::number(captions == c.state.fieldCaptions);
            if (accept)
                rules = QStringLiteral("Enamn\t=\tBerg");
            return accept;
        };
        // The second argument allows the rule button. Together with an editor in the context it is
        // enabled; without either of the two it stays locked, as the end of this test and
        // periods() show.
        TdlgEditPeriod dialog(c, true);
        dialog.setPeriod(QStringLiteral("Jan"), QStringLiteral("2024-01-01"), QStringLiteral("2024-01-31"),
            QStringLiteral("Fnamn\t=\tAnna"));
        QVERIFY(UiOf(dialog).btRules->isEnabled());
        UiOf(dialog).btRules->click();
        QCOMPARE(dialog.rules, QStringLiteral("Enamn\t=\tBerg"));
        const QString shown = UiOf(dialog).edRules->text();
        QVERIFY2(shown.contains(QStringLiteral("Berg")), qPrintable(shown));
        // The editor holds this variable by reference, so from now on it cancels.
        accept = false;
        UiOf(dialog).btRules->click();
        QCOMPARE(dialog.rules, QStringLiteral("Enamn\t=\tBerg"));
        // The second entry begins with the rules from the first answer: the editor is opened on
        // the period's present rules, not on those it was created with.
        QCOMPARE(seen, QStringList({ QStringLiteral("Fnamn\t=\tAnna|1"), QStringLiteral("Enamn\t=\tBerg|1") }));
        TdlgEditPeriod without(c, false);
        QVERIFY(!UiOf(without).btRules->isEnabled());
    }

    // The four charts: the default switches show the checked-in series as
    // bars with their total in the title; lines, percent and all three
    // series follow the buttons; the switches store empty for the defaults;
    // one chart prints through its layout with the picture.
    void statisticsCharts()
    {
        ReportUiContext c = context();
        const QString folder = c.settings.statisticsFolder;
        StatisticsPeriod period;
        period.from = QStringLiteral("2024-01-01");
        period.to = QStringLiteral("2024-12-31");
        // Each series has its own pattern, so one drawn in place of another gives other numbers.
        // Slots 0 to 11 are the months and 50 to 73 the hours of the day. The first series runs
        // from 1 to 11 and has no zero.
        for (int slot = 0; slot < kStatisticsCounts; ++slot) {
            period.counts[0][slot] = (slot * 7) % 11 + 1;
            period.counts[1][slot] = (slot * 5) % 7;
            period.counts[2][slot] = (slot * 3) % 5 + 2;
        }
        QVERIFY(WriteStatisticsPeriod(StatisticsPeriodPath(folder, QStringLiteral("År 2024")), period));
        TdlgStatistik dialog(c);
        // A period without a file is turned down, and the dialog can still load another one
        // afterwards.
        QVERIFY(!dialog.loadPeriod(QStringLiteral("Saknas")));
        QVERIFY(dialog.loadPeriod(QStringLiteral("År 2024")));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Statistik - År 2024 ( 2024-01-01 till 2024-12-31 )"));
        // This pointer is used again near the end, so the chart object must stay the same while
        // its series are taken out and built anew.
        QChart* month = dialog.charts[0]->chart();
        QCOMPARE(month->series().size(), 1);
        auto* bars = qobject_cast<QBarSeries*>(month->series().first());
        QVERIFY(bars);
        // For the twelve months the pattern gives 1 to 11 once each, which is 66, and 1 again for
        // slot 11: the label must read "Incheckad (67)".
        qint64 total = 0;
        for (int m = 0; m < 12; ++m)
            total += period.counts[0][m];
        QCOMPARE(bars->barSets().first()->label(), QStringLiteral("Incheckad (%1)").arg(total));
        QCOMPARE(bars->barSets().first()->count(), 12);
        QVERIFY(bars->isLabelsVisible());
        QCOMPARE(dialog.currentSwitches().stored(), QString());
        dialog.resize(900, 560);
        dialog.show();
        const char* shots[] = { "report-chart-year.png", "report-chart-month.png", "report-chart-week.png",
                                "report-chart-day.png" };
        for (int tab = 0; tab < 4; ++tab) {
            UiOf(dialog).pcDiagram->setCurrentIndex(tab);
            if (tab == 1) {
                // The switches lie in one row, seven to a chart, so the index is 7 times the chart
                // plus the button: 0 lines, 3 percent, 4 checked in, 5 booked, 6 checked out.
                dialog.switches[7 + 5]->click(); // booked
                dialog.switches[7 + 6]->click(); // checked out
            }
            if (tab == 3) {
                dialog.switches[21 + 0]->click(); // lines
                dialog.switches[21 + 3]->click(); // percent
            }
            QTest::qWait(50);
            QVERIFY(SaveShot(dialog.grab(), QLatin1String(shots[tab])));
        }
        // Still one series after two more were switched on: bars side by side are three sets
        // inside one QBarSeries, and its count() is the number of sets.
        QCOMPARE(dialog.charts[1]->chart()->series().size(), 1);
        QCOMPARE(qobject_cast<QBarSeries*>(dialog.charts[1]->chart()->series().first())->count(), 3);
        QCOMPARE(qobject_cast<QBarSeries*>(dialog.charts[2]->chart()->series().first())->barSets().first()->count(), 7);
        // With lines on, the chart has a QLineSeries. The cast gives null for bars, which the next
        // check catches.
        auto* hours = qobject_cast<QLineSeries*>(dialog.charts[3]->chart()->series().first());
        QVERIFY(hours);
        QCOMPARE(hours->count(), 24);
        qint64 hourTotal = 0;
        for (int h = 0; h < 24; ++h)
            hourTotal += period.counts[0][50 + h];
        // Slot 50 holds 10 and the 24 hours add up to 148. 1000 * 10 / 148 is 67.57, rounded to 68
        // and divided by 10: the point stands at 6.8 percent, with one decimal.
        QCOMPARE(hours->at(0).y(), qRound(1000.0 * double(period.counts[0][50]) / double(hourTotal)) / 10.0);
        const QString stored = dialog.currentSwitches().stored();
        // Four charts with seven switches make 28 entries, a tab for each. Once something differs
        // from the defaults, all of them are stored.
        QCOMPARE(stored.count(QLatin1Char('\t')), 28);
        QCOMPARE(ChartSwitches::fromStored(stored).stored(), stored);
        // The other two series are off by default in this chart, so without this one it must be
        // empty.
        dialog.switches[4]->click(); // the year's checked-in series off: no series
        QCOMPARE(month->series().size(), 0);

        // The week chart printed alone, as a PDF through its layout.
        writeText(QDir(folder).filePath(QStringLiteral("Statistik Ett Diagram.vmb")),
                  QStringLiteral("typcsz\twid297\thei210\r\n"
                                 "typdtx\tlft10\ttop10\twid200\thei10\tfnmDejaVu Sans\tfsz5\tfst0\tcol0\tdatPeriodnamn[DB]\r\n"
                                 "typpho\tlft10\ttop30\twid270\thei160\tkndDB\tdatDiagram[DB]\r\n"));
        // The single print takes the chart of the current tab, so the week has to be chosen first.
        UiOf(dialog).pcDiagram->setCurrentIndex(2);
        const QString pdf = root_.filePath(QStringLiteral("vecka.pdf"));
        // The PDF output takes its file name from these settings.
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        QString error;
        QVERIFY2(dialog.printCharts(6, false, &error), qPrintable(error));
        // The chart reaches the layout as a picture file, which is still in its folder after the
        // print.
        QVERIFY(QFileInfo::exists(QDir(dialog.pictureFolder()).filePath(QStringLiteral("diaGram.png"))));
        QProcess text;
        // pdftotext and pdfimages are separate programs and must be on the path. If one cannot be
        // started, waitForFinished() returns false and the test fails.
        text.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        QVERIFY(text.waitForFinished(60000));
        QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("År 2024")));
        QProcess images;
        images.start(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf });
        QVERIFY(images.waitForFinished(60000));
        // The list begins with two heading lines, so three lines or more mean at least one
        // picture.
        QVERIFY2(QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size() >= 3,
                 "the chart picture is in the PDF");
        const QString pictures = dialog.pictureFolder();
        QVERIFY(!dialog.printCharts(6, true, &error)); // "Statistik.vmb" is not there
        // Printing with the other choice looks for another layout. The error must name the missing
        // file, so the user knows what to put there.
        QVERIFY(error.contains(QStringLiteral("Statistik.vmb")));
    }

    // The layout list shows only the kinds asked for; a new layout's dialog
    // proposes a copy's name with its kind; "Ändra" opens the layout designer
    // on the chosen file, and closing it unsaved changes nothing.
    void layoutList()
    {
        const QString folder = root_.filePath(QStringLiteral("Layouter"));
        // One file of each of four kinds. The dialog is asked for two of them and must leave out
        // the others.
        for (const char* f : { "Lista1.vml", "Etikett.vme", "Kort.vmb", "Mall.vmm" })
            writeText(QDir(folder).filePath(QLatin1String(f)), QStringLiteral("typcsz\r\n"));
        TdlgManageLayoutsSimple dialog(folder, { "vml", "vme" }, QString());
        // The file is found in spite of the other case, and selectedFile() gives its name as it is
        // on disk.
        dialog.fill(QStringLiteral("lista1.VML"));
        QCOMPARE(UiOf(dialog).lvList->topLevelItemCount(), 2);
        QCOMPARE(dialog.selectedFile(), QStringLiteral("Lista1.vml"));
        QCOMPARE(UiOf(dialog).lvList->currentItem()->text(1), QStringLiteral("Lista"));
        dialog.show();
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("report-layout-list.png")));
        // The proposed name is taken apart: the ending chooses the kind in the box, and the name
        // field shows the rest.
        TdlgNewLayout copy(QStringLiteral("Lista1_Kopia.vml"), { "vml", "vme" });
        QCOMPARE(UiOf(copy).edName->text(), QStringLiteral("Lista1_Kopia"));
        QCOMPARE(UiOf(copy).cbTypes->currentText(), QStringLiteral("Lista"));
        // A name that leads out of the layout folder must be refused, which shows in the dialog
        // staying open after OK.
        UiOf(copy).edName->setText(QStringLiteral("../utanför"));
        copy.show();
        UiOf(copy).btOK->click();
        QVERIFY(copy.isVisible());
        const QString list = QDir(folder).filePath(QStringLiteral("Lista1.vml"));
        // A fuller page line, with a version and decimal commas, so that a designer that wrote the
        // file again in its own form would change the bytes compared below.
        writeText(list, QStringLiteral("typcsz\tver4.20\twid210,00\thei297,00\r\n"));
        const QByteArray before = bytesOf(list);
        QString opened;
        // Compared by count: opening the designer and closing it without a change must bring no
        // message.
        const int asked = int(prompter_.asked().size());
        // The first function opens the designer from the list; the second gets its window, notes
        // the file and closes it unsaved.
        const Run run = runDesigner(
            [&] {
                dialog.editLayout();
                return true;
            },
            [&](DesignerWindow* w) {
                opened = w->currentFile();
                w->reject();
            });
        QVERIFY(run.shown);
        QCOMPARE(QFileInfo(opened).fileName(), QStringLiteral("Lista1.vml"));
        QCOMPARE(prompter_.asked().size(), asked);
        // The flag tells the caller that layouts were altered, so just looking at one must not set
        // it.
        QVERIFY(!dialog.changed);
        QCOMPARE(bytesOf(list), before);
    }
};

QTEST_MAIN(TestReportDialogs)
#include "test_reportdialogs.moc"
