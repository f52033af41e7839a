// The main window's smaller commands on a started desk with three visits:
// the report buttons over the report folder (rebuilt without doubling,
// clicked and edited through the report module, or told it is missing), the
// template fields, the photo page (capture requests, adjusting, exporting,
// the page shown by the capture methods), the grid's widths and wheel, the
// filter box's "Infoga data", the maintenance items of "Verktyg", the query
// behind "&Hämta", the general settings applied as a restart would read them
// and the automatic logout held off by an open dialog.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/dbschema.h"
#include "data/visitlists.h"
#include "dataroot.h"
#include "desk/desksettings.h"
#include "desk/templatefields.h"
#include "desk/ui/toolservices.h"
#include "desk/ui/capturewiring.h"
#include "imaging/ui/capturedialog.h"
#include "desk/userlist.h"
#include "editor/ui/layoutlibrarydialog.h"
#include "desk/loginstate.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/photocommands.h"
#include "desk/ui/reportcommands.h"
#include "desk/ui/visitlistarea.h"
#include "windowtesting.h"
#include "fakeroad.h"
#include "foundation/codec.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/tests/shots.h"
#include "foundation/ui/gendialogs.h"
#include "foundation/ui/tests/modaldriver.h"
#include "imaging/imagefiles.h"
#include "printing/printout.h"
#include "reports/ui/reportdialogs.h"
#include "records/errandlist.h"
#include "records/ui/recipientdialog.h"
#include "records/ui/recipientregister.h"
#include "records/ui/settingsdialog.h"
#include "roadwindow.h"
#include "foundation/ui/tests/dialogtesting.h"

// Each test runs against a whole main window built by open(), which prepares a data root, a
// scripted prompter and a road fake, lets the test write settings first, and then starts the
// window into form_. openOnAnna() goes on to fetch the visits and put the data set on person
// 000001. A test that must see what the window asks of its report and capture rooms calls
// useFakeTools() before opening, because the pointer is handed over at start. Modal dialogs are
// answered by a ModalDriver set up before the command that opens them, since the trigger does not
// return until the dialog has closed. cleanup() ends the window and resets the idle clock between
// tests.
ZZ_DIALOG_TESTING(TdlgEditMottagare)
ZZ_DIALOG_TESTING(TdlgSettings)
ZZ_DIALOG_TESTING(TdlgInfogaData)

using namespace DeskTest;

namespace {

// Runs one statement on the program's own database connection, behind the window's back. Rows
// already fetched do not follow, so tests fetch again with btGetClick() when the window must see
// the change. False means the statement failed, hence the QVERIFY around the calls.
bool exec(const QString& sql)
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    return query.exec(sql);
}

// The rooms of reports, layouts and capture, recording what they were asked.
class FakeTools : public ToolServices {
public:
    // The calls in the order they came. Tests compare the whole list, so a missing "init" or an
    // extra call fails as surely as a wrong one.
    QStringList calls;
    QList<CaptureRequest> captures;
    ReportSetup lastSetup;
    // What EditReport answers: with -1 the window keeps its buttons, with 0 it builds them anew.
    int editResult = -1;
    bool settingsAccepted = true;
    // The methods EditImageSettings writes into the settings, as though chosen by the user; 4 for
    // both hides the photo page.
    int newPhotoMethod = 4, newSignatureMethod = 4;

    void InitReports(const ReportSetup& setup) override
    {
        // Kept as a copy, so a test can look at the table, fields and data set of the last set-up
        // after the command has returned.
        lastSetup = setup;
        calls << QStringLiteral("init");
    }
    bool RunReport(const QString& name, int mode, QString*) override
    {
        calls << QStringLiteral("run %1 %2").arg(name).arg(mode);
        return true;
    }
    int EditReport(const QString& name, QString*) override
    {
        calls << QStringLiteral("edit ") + name;
        return editResult;
    }
    // Makes the output kind depend on the name alone: "Fil ut" gives 1 and its button picture 10,
    // "Dagens" gives 0 and picture 9.
    int ReportOutputIcon(const QString& name) override { return name.startsWith(u"Fil") ? 1 : 0; }
    bool listChanged = false;
    bool ShowReports(QString*) override
    {
        calls << QStringLiteral("list");
        return listChanged;
    }
    bool CaptureImage(const CaptureRequest& request, QImage* target, QString*) override
    {
        // Recorded before the picture is made, so the list holds the requests in the order asked.
        captures << request;
        QImage picture(40, 30, QImage::Format_RGB32);
        // Red for kind 1 and blue for the rest, so that a photo and a signature stored under each
        // other's names would show. Size and format match picture(), which the byte comparison in
        // captureRequests relies on.
        picture.fill(request.kind == 1 ? Qt::red : Qt::blue);
        *target = picture;
        return true;
    }
    bool EditImageSettings(DeskSettingsValues& settings, QString*) override
    {
        if (!settingsAccepted)
            return false;
        // Written straight into the caller's settings; captureSettingsShowThePage then reads the
        // same numbers back from the stored settings.
        settings.photoMethod = newPhotoMethod;
        settings.signatureMethod = newSignatureMethod;
        return true;
    }
};

// A one-coloured picture of 40 by 30. JPEG keeps such a surface nearly unchanged, so tests can
// judge a stored file by a single pixel.
QImage picture(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Gives an empty array for a file that cannot be opened, the same as for an empty file. A
// comparison therefore proves something only when one side is known to have content.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The fixture. QTest calls each private slot as a test, feeding it the rows of the slot of the
// same name ending in _data, and runs cleanup() after each. A failing QVERIFY leaves only the
// function it stands in, so a failure inside open() does not stop the test; that is why tests
// check form_ after opening.
class TestDeskMenus : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        // The tick source set by the logout test is a lambda holding a reference to a local
        // variable of that test, so it must be gone before anything reads the clock again.
        SetIdleTickSource(nullptr);
        // The limit is not part of the window, so the one minute set by the logout test would
        // otherwise carry over to the next window.
        SetAutoLogoutMinutes(0);
        if (form_)
            endRoadTest(form_, root_, prompter_, scope_);
        fakeTools_.reset(); // after the window that called them
    }

    // A missing report gets no button and the next one takes "Rapport";
    // building twice leaves one button per report and the bar's separators.
    void reportButtonsFollowTheFolder()
    {
        // The stored list is tab separated and must be written before the window starts. "Saknas"
        // stands first and never gets a file, which forces the second name onto the first button.
        open([] {
            WriteKeyList(DeskKeys::ReportButtons,
                QStringLiteral("Saknas\tBesök per dag\tFil med ett mycket långt rapportnamn\tVeckolista"));
        });
        if (!form_)
            return;
        // Made after opening because the data root exists only from then on; the buttons are
        // therefore built by hand below. The files may be empty, as a button needs only the file
        // to be there.
        for (const char* name : { "Besök per dag", "Fil med ett mycket långt rapportnamn", "Veckolista" }) {
            QDir().mkpath(root_->path(QStringLiteral("Rapporter")));
            QFile file(root_->path(QStringLiteral("Rapporter/%1.rep").arg(QString::fromUtf8(name))));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        form_->resize(1100, 700);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        ReportCommands* reports = form_->reportCommands();
        // Counts hidden separators too, since actions() lists them whether shown or not.
        const auto separators = [this] {
            int n = 0;
            for (QAction* a : toolBar(*form_)->actions())
                n += a->isSeparator() ? 1 : 0;
            return n;
        };
        // Taken before the first build, so the comparison after the second one covers both builds.
        const int separatorsBefore = separators();
        reports->BuildReportButtons();
        // The first build may add buttons; the second must leave the bar at exactly this size.
        const int barSize = int(toolBar(*form_)->actions().size());
        reports->BuildReportButtons();
        QCOMPARE(int(toolBar(*form_)->actions().size()), barSize);
        QCOMPARE(separators(), separatorsBefore);

        const QList<QAction*> buttons = reports->reportButtons();
        QCOMPARE(buttons.size(), 3);
        // The first report reuses the window's own "Rapport" command, while the further buttons
        // are actions added to the bar.
        QCOMPARE(buttons.at(0), form_->command(Command::btReport));
        QVERIFY(buttons.at(0)->isVisible());
        QStringList hints, tags;
        for (QAction* b : buttons) {
            hints << b->toolTip();
            tags << b->property("Tag").toString();
            // Without the report module the picture is the default kind's.
            QCOMPARE(b->property("imageIndex").toInt(), 11);
        }
        // The tooltip carries the full name even where the button's text had to be shortened.
        QCOMPARE(hints, QStringList({ "Besök per dag", "Fil med ett mycket långt rapportnamn", "Veckolista" }));
        QCOMPARE(tags, QStringList({ "1", "2", "3" }));
        // The long name shows as its longest fitting beginning and a dot.
        const QString shortened = buttons.at(1)->text();
        // chopped(1) takes off the dot; what is left must be a beginning of the full name. Were
        // the whole name shown, it would have no dot and fail here.
        QVERIFY2(shortened.endsWith(u'.') && QStringLiteral("Fil med ett mycket långt rapportnamn").startsWith(shortened.chopped(1)),
            qPrintable(shortened));
        const QFontMetrics metrics(form_->font());
        // The room for a report's text is worked out again from the bar itself: the widest visible
        // button that is neither a separator nor a report button.
        int widest = 0;
        for (QAction* a : toolBar(*form_)->actions()) {
            if (!a->isSeparator() && a->isVisible() && !buttons.contains(a))
                widest = qMax(widest, form_->toolBarButton(a)->sizeHint().width());
        }
        // The text must fit in that width less 8 pixels.
        const int limit = widest - 8;
        QVERIFY(metrics.horizontalAdvance(shortened) <= limit);
        const QString longName = QStringLiteral("Fil med ett mycket långt rapportnamn");
        // The shortened text is k letters and a dot, so its size is k + 1, the length of a
        // beginning one letter longer. Were it "Fil med ett." with 12 characters, left(12) would
        // end in the space after "ett"; the loop moves on to 13, "Fil med ett m", because a space
        // alone is no longer name.
        int next = int(shortened.size());
        while (longName.at(next - 1).isSpace())
            ++next;
        // The next longer beginning with its dot must be too wide, which proves that the shown one
        // is the longest and not just short enough.
        QVERIFY(metrics.horizontalAdvance(longName.left(next) + u'.') > limit);

        // The further buttons follow "Rapport"'s enabled state.
        form_->setCommandEnabled(Command::btReport, false);
        // The state is carried to the further buttons by this call, made here by hand after the
        // command was changed.
        form_->syncReportButtons();
        QVERIFY(!buttons.at(2)->isEnabled());
        form_->setCommandEnabled(Command::btReport, true);
        form_->syncReportButtons();
        QVERIFY(buttons.at(2)->isEnabled());

        // The reports room runs the button's report: an empty report file
        // prints through "Rapport.vml", which this folder does not have.
        prompter_->clear();
        // No fake was installed, so this reaches the real reports room with "Veckolista", an empty
        // file.
        buttons.at(2)->trigger();
        QCOMPARE(prompter_->asked().last().text, QStringLiteral("Layout saknas."));

        // Pictures are saved only when ZZ_SHOTS names a folder; no check depends on them.
        if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty()) {
            QTest::qWait(100);
            toolBar(*form_)->grab().save(QDir(shots).filePath(QStringLiteral("desk-report-buttons.png")));
        }
    }

    // With the report module: a click runs the button's report after the
    // set-up; the right button edits it, and a change rebuilds the buttons
    // with the pictures of their output.
    void reportButtonsRunAndEdit()
    {
        // Must come before open(), which passes the fake's address to the new window.
        FakeTools& tools = useFakeTools();
        open([] { WriteKeyList(DeskKeys::ReportButtons, QStringLiteral("Dagens\tFil ut")); });
        if (!form_)
            return;
        QDir().mkpath(root_->path(QStringLiteral("Rapporter")));
        for (const char* name : { "Dagens", "Fil ut" }) {
            QFile file(root_->path(QStringLiteral("Rapporter/%1.rep").arg(QString::fromLatin1(name))));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        form_->show();
        ReportCommands* reports = form_->reportCommands();
        reports->BuildReportButtons();
        QList<QAction*> buttons = reports->reportButtons();
        QCOMPARE(buttons.size(), 2);
        // The pictures follow ReportOutputIcon of the fake: 0 for "Dagens" shows as 9 and 1 for
        // "Fil ut" as 10.
        QCOMPARE(buttons.at(0)->property("imageIndex").toInt(), 9);
        QCOMPARE(buttons.at(1)->property("imageIndex").toInt(), 10);

        // The archive is chosen before the click so that the set-up has to name the table of the
        // tab on screen, "BesArc", and not that of the current visits.
        form_->listArea()->selectTabByKey(QStringLiteral("Arkiv"));
        // Called by hand, as a user's change of tab would cause it.
        form_->listArea()->tabActArcChange();
        buttons.at(1)->trigger();
        // The set-up has to come before the run, and the run gets the name of the second button
        // with mode 1.
        QCOMPARE(tools.calls, QStringList({ "init", "run Fil ut 1" }));
        QCOMPARE(tools.lastSetup.table, QStringLiteral("BesArc"));
        QCOMPARE(tools.lastSetup.defaultFields, QStringLiteral("Enamn\tFnamn\tForetag"));
        // Compares pointers: the report works on the list's own data set, with its rows as
        // fetched, and not on another one.
        QCOMPARE(tools.lastSetup.visits, form_->listArea()->visits());
        QVERIFY(tools.lastSetup.visibleFields.contains(QStringLiteral("ENAMN=")));

        // A right click belongs to the tool button's widget; triggering the action would count as
        // an ordinary click.
        QWidget* second = form_->toolBarButton(buttons.at(1));
        QVERIFY(second);
        tools.calls.clear();
        // The first edit answers that nothing changed, so the same action object must still stand
        // in the bar afterwards.
        tools.editResult = -1;
        QTest::mouseClick(second, Qt::RightButton);
        QCOMPARE(tools.calls, QStringList({ "init", "edit Fil ut" }));
        QCOMPARE(reports->reportButtons().at(1), buttons.at(1)); // nothing changed, nothing rebuilt
        tools.editResult = 0;
        // Becomes null when the action is deleted, which is how the rebuild is seen.
        const QPointer<QAction> before = buttons.at(1);
        QTest::mouseClick(second, Qt::RightButton);
        QCOMPARE(reports->reportButtons().size(), 2);
        QVERIFY(before.isNull()); // rebuilt (a new button may have the old one's address)
        // No right to the reports: the right button does nothing.
        tools.calls.clear();
        // The right to the reports is read from the "Rapporter2" command; with it disabled,
        // neither "init" nor "edit" may be logged.
        form_->setCommandEnabled(Command::Rapporter2, false);
        form_->syncReportButtons();
        QTest::mouseClick(form_->toolBarButton(form_->command(Command::btReport)), Qt::RightButton);
        QVERIFY(tools.calls.isEmpty());
    }

    // With the reports room itself: a report button runs its report to a
    // text file, to a workbook and, through the standard list layout, to a PDF.
    void reportButtonRunsTheReport()
    {
        // No fake here: both reports go through the real reports room, from the click to the
        // finished file.
        open([] { WriteKeyList(DeskKeys::ReportButtons, QStringLiteral("Besökare\tUtskrift")); });
        if (!form_)
            return;
        const QString folder = root_->path(QStringLiteral("Rapporter"));
        QDir().mkpath(folder);
        // Writes one file of the report folder. The QVERIFY leaves only the lambda, so a failed
        // write shows up again in the checks further down.
        const auto write = [&](const QString& file, const QByteArray& text) {
            QFile f(QDir(folder).filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        };
        // A report is lines of key and value. This one goes to a file with the columns Enamn and
        // Fnamn, which gives the line "Andersson", tab, "Anna" looked for below.
        write(QStringLiteral("Besökare.rep"), "Fields=Enamn;Fnamn\r\nSorting=[Enamn]\r\nPrintOut=Method=File\r\nLayout=Standard\r\n");
        // The same columns sent to the printer with the standard layout; this is the one that ends
        // as a PDF.
        write(QStringLiteral("Utskrift.rep"), "Fields=Enamn;Fnamn\r\nPrintOut=Method=Printer\r\nLayout=Standard\r\n");
        // The standard layout has to lie in the report folder: without it a printed report ends in
        // "Layout saknas.", as the first button test shows.
        write(QStringLiteral("Rapport.vml"),
              "typcsz\twid210\thei297\r\ntypdtx\tlft10\ttop10\twid150\thei8\tfnmDejaVu Sans\tfsz4\tfst0\tcol0\t"
              "datRapportnamn[DB]\r\ntyplob\tlft10\ttop30\twid190\thei200\trhe6\tpsz0,25\tpcl0\tfnmDejaVu Sans\tfsz3\tfst0\tcol0\r\n");
        DeskSettings().reportFolder = folder;
        ReportCommands* reports = form_->reportCommands();
        reports->BuildReportButtons();
        const QList<QAction*> buttons = reports->reportButtons();
        QCOMPARE(buttons.size(), 2);
        // Picture 10 again, now because the real room reads Method=File in the report.
        QCOMPARE(buttons.at(0)->property("imageIndex").toInt(), 10);
        // The report prints the fetched visits, so they must be fetched before the click.
        form_->listArea()->btGetClick();

        // The hook below holds a reference to this variable; giving it a new value later changes
        // what the next file question answers.
        QString chosen = root_->path(QStringLiteral("ut.txt"));
        // Answers the question for a file name, so no file dialog opens.
        ReportRunDefaultHooks().askFileName = [&](const QString&, const QString&) { return chosen; };
        ReportRunDefaultHooks().printOutput = 6;
        // Puts the hooks back even when a check leaves the test early. They are shared by the
        // whole program and refer to "chosen", which is declared earlier and so outlives this
        // object.
        struct Restore {
            ~Restore() { ReportRunDefaultHooks() = ReportRunDefaults(); }
        } restore;
        prompter_->clear();
        buttons.at(0)->trigger();
        // The text file is written in code page 1252, not UTF-8.
        const QString text = Cp1252::decode(bytesOf(chosen));
        // On failure the message also shows the first question asked; value(0) gives an empty one
        // when there was none.
        QVERIFY2(text.contains(QStringLiteral("Andersson\tAnna\r\n")), qPrintable(text + prompter_->asked().value(0).text));
        // The folder of the chosen file is remembered, with a slash at its end.
        QCOMPARE(DeskSettings().reportLastFolder, QDir(root_->path()).absolutePath() + u'/');

        // The name is given with the old ending, yet the workbook is expected as "ut.xlsx".
        chosen = root_->path(QStringLiteral("ut.xls"));
        buttons.at(0)->trigger();
        QVERIFY(QFileInfo::exists(root_->path(QStringLiteral("ut.xlsx"))));
        // A workbook of this kind is a ZIP package, whose first two bytes are "PK".
        QVERIFY(bytesOf(root_->path(QStringLiteral("ut.xlsx"))).startsWith("PK"));

        const QString pdf = root_->path(QStringLiteral("ut.pdf"));
        // Gives the PDF its file name in advance as a record, so that printing need not ask for
        // one.
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        buttons.at(1)->trigger();
        QProcess pdftotext;
        // Needs the pdftotext program on the machine; "-" sends the text to standard output. If it
        // cannot start, waitForFinished() returns false and the test fails there.
        pdftotext.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        QVERIFY(pdftotext.waitForFinished(60000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The name of the report comes from the layout's heading and "Andersson" from a fetched
        // row, so both the layout and the data reached the page.
        QVERIFY2(printed.contains(QStringLiteral("Utskrift")) && printed.contains(QStringLiteral("Andersson")), qPrintable(printed));
        // The three outputs for people to look at.
        if (!ShotFolder().isEmpty()) {
            for (const QString& name : { QStringLiteral("ut.txt"), QStringLiteral("ut.xlsx"), QStringLiteral("ut.pdf") }) {
                // QFile::copy() refuses to overwrite, so the picture of an earlier run has to go
                // first.
                QFile::remove(ShotFolder() + QStringLiteral("report-button-") + name);
                QVERIFY(QFile::copy(root_->path(name), ShotFolder() + QStringLiteral("report-button-") + name));
            }
        }
    }

    // "Rapporter..." of "Verktyg": a changed list rebuilds the buttons and
    // stores them; an unchanged one leaves both.
    void reportListRebuildsOnChange_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("changed") << true;
        QTest::newRow("unchanged") << false;
    }
    // Runs the same command twice with one difference, the answer of the list. Memory holds "Ny"
    // in both runs, so the button and the stored list show whether the answer was followed.
    void reportListRebuildsOnChange()
    {
        QFETCH(bool, changed);
        FakeTools& tools = useFakeTools();
        // Read by ShowReports() when the command runs, so it may be set before the window exists.
        tools.listChanged = changed;
        open();
        if (!form_)
            return;
        QDir().mkpath(root_->path(QStringLiteral("Rapporter")));
        QFile file(root_->path(QStringLiteral("Rapporter/Ny.rep")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The list's own choice of buttons, as the report module leaves it.
        DeskSettings().reportButtons = QStringLiteral("Ny");
        form_->command(Command::Rapporter2)->trigger();
        QCOMPARE(tools.calls, QStringList({ "init", "list" }));
        // With no stored list the button starts hidden; it appears only if the buttons were
        // rebuilt with "Ny".
        QCOMPARE(form_->command(Command::btReport)->isVisible(), changed);
        OpenSettings();
        // Read from the stored settings, not from memory: in the unchanged run memory says "Ny"
        // while the stored list must still be empty.
        QCOMPARE(ReadKeyList(DeskKeys::ReportButtons), changed ? QStringLiteral("Ny") : QString());
        CloseSettings();
        // "Rapporter..." of "Arkiv" only shows the list.
        tools.calls.clear();
        ReportCommands::Testing::reportsItem(*form_->reportCommands())->trigger();
        QCOMPARE(tools.calls, QStringList({ "init", "list" }));
    }

    // The layout editor's library opens on the current errand's layout file
    // in the layout folder, with the Wi-Fi fields only while the Wi-Fi
    // features are on.
    void layoutEditorOnTheErrand_data()
    {
        QTest::addColumn<bool>("wifi");
        QTest::newRow("plain") << false;
        QTest::newRow("Wi-Fi on") << true;
    }
    // Gives Anna's visit an errand with a layout file of its own, then opens the library from the
    // menu and notes which entry it has selected and which fields it would hand to the designer.
    void layoutEditorOnTheErrand()
    {
        QFETCH(bool, wifi);
        openOnAnna();
        if (!form_)
            return;
        const QString layouts = DeskSettings().layoutFolder;
        QDir().mkpath(layouts);
        QFile layout(QDir(layouts).filePath(QStringLiteral("Konsult.vmb")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        layout.close();
        // The errand names its layout by file name alone; the folder comes from the settings.
        QVERIFY(exec(QStringLiteral("insert into Arende (Arende, Layout) values ('Konsult', 'Konsult.vmb')")));
        QVERIFY(exec(QStringLiteral("update Besokare set ARENDE = 'Konsult' where ID = '000001'")));
        // The errand was added by SQL, so errands remembered from before must be dropped for it to
        // be found.
        ForgetErrandCache();
        // Reads the visits again so that the new ARENDE value is in the data set; the row is then
        // located anew.
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *form_->listArea()->visits()));
        // The visibility of this command is what tells whether the Wi-Fi features are on.
        form_->setCommandVisible(Command::btWiFi, wifi);
        prompter_->clear();
        QString selected, folder, fields;
        // Waits for the dialog of that name. It has to exist before the trigger below, which
        // returns only when the dialog is closed.
        ModalDriver driver(QStringLiteral("dlgManageLayouts"), [&](QDialog* dialog) {
            auto* library = as<TdlgManageLayouts>(dialog);
            // Without a selected entry "selected" stays empty and the comparison after the dialog
            // fails.
            if (const LibraryEntry* entry = library->selectedEntry()) {
                selected = entry->name;
                folder = QFileInfo(entry->path).absolutePath();
            }
            fields = library->designerFields();
            // Ends the dialog, and with it the trigger that opened it.
            dialog->reject();
        });
        form_->command(Command::LayoutEditor1)->trigger();
        QVERIFY(driver.ran());
        QCOMPARE(selected, QStringLiteral("Konsult.vmb"));
        QCOMPARE(folder, QDir(layouts).absolutePath());
        QVERIFY(!fields.isEmpty());
        // The designer's form of the fields: caption=field, one a line.
        QVERIFY2(fields.startsWith(QStringLiteral("Ärende=Arende\r\n")), qPrintable(fields));
        // The record is split into lines so that the whole line is matched, not a part of a longer
        // one.
        QCOMPARE(fields.split(QStringLiteral("\r\n")).contains(QStringLiteral("Wlan SSID lösenord=WlanSSIDPassword")),
            wifi);
        QVERIFY(prompter_->asked().isEmpty());
    }

    // The menu commands that open another room's dialog.
    void commandsOpenTheirDialogs_data()
    {
        // The user's step in the window; none for the recipient dialog's button.
        QTest::addColumn<WindowStep>("step");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title"); // checked when not empty
        // The lambda is wrapped in WindowStep because a value put into a row must have the type
        // its column was declared with.
        QTest::newRow("SMS template") << WindowStep([](TForm1& form) {
            ReportCommands::Testing::smsItem(*form.reportCommands())->trigger();
        }) << "dlgSms" << QString();
        QTest::newRow("earlier visits")
            << WindowStep([](TForm1& form) { TForm1::Testing::earlierVisitsButton(form)->click(); })
            << "dlgOld" << QStringLiteral("Tidigare besök (Anna Andersson Ekbacken AB)");
        QTest::newRow("access control")
            << WindowStep([](TForm1& form) { form.command(Command::miRcoM5)->trigger(); })
            << "dlgRCOM5Settings" << QString();
        QTest::newRow("about") << WindowStep([](TForm1& form) { form.command(Command::Om1)->trigger(); })
                               << "dlgImAbout" << QString();
        QTest::newRow("mail settings")
            << WindowStep([](TForm1& form) { form.command(Command::Epostinstllningar1)->trigger(); })
            << "dlgMailSettings" << QString();
        QTest::newRow("alert settings")
            << WindowStep([](TForm1& form) { form.command(Command::miAlertSettings)->trigger(); })
            << "dlgAlertSettingsEx" << QString();
        // An empty step marks the row that goes by way of the recipient register.
        QTest::newRow("recipient's mail settings") << WindowStep(nullptr) << "dlgMailSettings" << QString();
    }
    // Arms a driver for the expected dialog, performs the row's step and checks that the dialog
    // came, without a message that something is missing.
    void commandsOpenTheirDialogs()
    {
        QFETCH(WindowStep, step);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        openOnAnna();
        if (!form_)
            return;
        form_->resize(1100, 700);
        form_->show();
        QString shownTitle;
        ModalDriver driver(dialog, [&](QDialog* shown) {
            shownTitle = shown->windowTitle();
            if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty()) {
                QTest::qWait(100);
                shown->grab().save(QDir(shots).filePath(QStringLiteral("desk-%1.png").arg(dialog)));
            }
        });
        if (step) {
            step(*form_);
        } else {
            // "Mottagare..." opens the register; its new recipient's "Epostinställningar".
            bool offered = false;
            // Three dialogs open inside one another: the register, its new recipient and the mail
            // settings. Each driver is ready before the first opens, and each click returns only
            // when the inner dialog has closed, after which the outer one rejects itself.
            ModalDriver recipient(QStringLiteral("dlgEditMottagare"), [&](QDialog* d) {
                QPushButton* button = UiOf(qobject_cast<TdlgEditMottagare*>(d)).btEditEmail;
                // Noted before the click, since clicking a disabled button does nothing and the
                // failure would then only say that the last dialog never came.
                offered = button->isEnabled();
                button->click();
                d->reject();
            });
            ModalDriver reg(QStringLiteral("dlgForetagKontakt"), [](QDialog* d) {
                qobject_cast<TdlgForetagKontakt*>(d)->btNewClick();
                d->reject();
            });
            form_->command(Command::Mottagare1)->trigger();
            QVERIFY(reg.ran());
            QVERIFY(recipient.ran());
            QVERIFY(offered);
        }
        QVERIFY2(driver.ran(), QTest::currentDataTag());
        // A dialog that opens after a complaint is not enough: no message may say that something
        // "finns inte".
        for (const PromptQuestion& asked : prompter_->asked())
            QVERIFY2(!asked.text.contains(QStringLiteral("finns inte")), qPrintable(asked.text));
        if (!title.isEmpty())
            QCOMPARE(shownTitle, title);
    }

    // "Manual(pdf)...": shown once the manual is there (as after an online
    // update) and opened by the desktop's handler.
    void manualFoundAndOpened()
    {
        openOnAnna();
        if (!form_)
            return;
        QUrl opened;
        // Catches the address instead of starting a viewer on the machine; true tells the window
        // that it was opened.
        form_->setUrlOpener([&opened](const QUrl& url) {
            opened = url;
            return true;
        });
        // The first look finds no file, so the item must be hidden.
        form_->FindManual();
        QVERIFY(!form_->command(Command::miManual)->isVisible());
        // The manual is looked for in the data root under the program's own base name, so the name
        // is formed the same way here.
        const QString manual = root_->path(ExeBaseName() + QStringLiteral(".pdf"));
        QFile file(manual);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The item's visibility changes when the folder is looked at, so the look is repeated
        // after the file was made.
        form_->FindManual();
        QVERIFY(form_->command(Command::miManual)->isVisible());
        form_->command(Command::miManual)->trigger();
        // Canonical paths, as a temporary folder can be reached through a symbolic link.
        QCOMPARE(QFileInfo(opened.toLocalFile()).canonicalFilePath(), QFileInfo(manual).canonicalFilePath());
    }

    void templateFields_data()
    {
        QTest::addColumn<bool>("addresses");
        QTest::addColumn<bool>("areas");
        QTest::newRow("plain") << true << false;
        QTest::newRow("no addresses, areas") << false << true;
    }
    // Builds the field record for one mix of addresses and areas and checks which captions are in
    // it.
    void templateFields()
    {
        QFETCH(bool, addresses);
        QFETCH(bool, areas);
        // The stored setting is the negative one, so the row's value is turned round: addresses
        // false writes NoAddresses true.
        open([addresses] { WriteKeyBool(DeskKeys::NoAddresses, !addresses); });
        if (!form_)
            return;
        QVERIFY(exec(QStringLiteral("alter table Besokare add column Extra4 varchar(20)")));
        // The columns were remembered at start; without this the added Extra4 would not be
        // offered.
        RefreshVisitColumnCache();
        const QString record = GetTemplateFields(areas);
        const auto has = [&record](const QString& key) { return RecordHasKey(key, record); };
        // The caption of a date part is built from that of its field, so a renamed field takes its
        // parts along.
        QCOMPARE(GetRecordValue(QStringLiteral("Giltfrom Datum"), record),
            GetRecordValue(QStringLiteral("Giltfrom"), record) + QStringLiteral(" Datum"));
        QVERIFY(has(QStringLiteral("CheckUt Klockslag")));
        QVERIFY(has(QStringLiteral("Extra4")));
        // Extra fields follow the table's columns: Extra4 was added above, Extra5 was not.
        QVERIFY(!has(QStringLiteral("Extra5")));
        QVERIFY(GetRecordValue(QStringLiteral("Mottagare Enamn"), record).startsWith(QStringLiteral("Mottagare ")));
        QCOMPARE(GetRecordValue(QStringLiteral("Mottagare Bild"), record), QStringLiteral("Mottagare Bild"));
        QCOMPARE(has(QStringLiteral("Postnr & Ort")), addresses);
        QCOMPARE(has(QStringLiteral("AreaName")), areas);
        // Counts the text itself, because a lookup by key would not notice a second entry.
        QCOMPARE(record.count(QStringLiteral("RegNr=")), 1);
    }

    // One capture gives both pictures when both methods are the same and
    // "Split" is on; a method of 4 captures nothing. Each picture is stored
    // as the person's JPEG of quality 70.
    void captureRequests_data()
    {
        QTest::addColumn<int>("photoMethod");
        QTest::addColumn<int>("signatureMethod");
        QTest::addColumn<bool>("split");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("requests"); // kind:method:split position:both
        QTest::newRow("one scan, both pictures") << 2 << 2 << true << 1 << QStringList { "1:2:75:1", "2:2:100:0" };
        QTest::newRow("split off") << 2 << 2 << false << 1 << QStringList { "1:2:0:1", "2:2:0:0" };
        QTest::newRow("different methods") << 3 << 2 << true << 1 << QStringList { "1:3:0:1", "2:2:0:0" };
        // Kind 1 asks for both pictures, but with signature method 4 the second request falls
        // away; the first still says that both were asked for.
        QTest::newRow("no signatures, both asked") << 3 << 4 << true << 1 << QStringList { "1:3:0:1" };
        // Kind 3 asks for the signature alone, so method 4 leaves nothing to do.
        QTest::newRow("no signatures, signature asked") << 3 << 4 << true << 3 << QStringList();
        // Kind 2 asks for the photo alone: the request is still of kind 1, but with "both" off and
        // no split even though splitting is on.
        QTest::newRow("photo only") << 2 << 2 << true << 2 << QStringList { "1:2:0:0" };
    }
    // Turns the requests the fake received into short texts and compares them with the row.
    // "1:2:75:1" reads as picture kind 1 by method 2, split at 75, both wanted; the signature that
    // follows it has 100 and 0.
    void captureRequests()
    {
        QFETCH(int, photoMethod);
        QFETCH(int, signatureMethod);
        QFETCH(bool, split);
        QFETCH(int, kind);
        QFETCH(QStringList, requests);
        FakeTools& tools = useFakeTools();
        openOnAnna();
        if (!form_)
            return;
        // A reference to the settings in use, so the changes hold for the capture called below.
        DeskSettingsValues& s = DeskSettings();
        s.photoMethod = photoMethod;
        s.signatureMethod = signatureMethod;
        s.split = split;
        s.photoTwainDriver = QStringLiteral("Skanner");
        form_->photoCommands()->ImportPhotoSignature(kind);
        QStringList asked;
        for (const CaptureRequest& r : tools.captures)
            asked << QStringLiteral("%1:%2:%3:%4").arg(r.kind).arg(r.method).arg(r.splitPosition).arg(int(r.both));
        QCOMPARE(asked, requests);
        // The scanner's name is checked where the photo was asked of method 2.
        if (!tools.captures.isEmpty() && tools.captures.first().kind == 1 && photoMethod == 2)
            QCOMPARE(tools.captures.first().source, QStringLiteral("Skanner"));
        const QString photo = photos_ + QStringLiteral("000001.jpg");
        const QString signature = photos_ + QStringLiteral("s000001.jpg");
        // Tells whether the row expects a request for that picture; the stored files must match
        // exactly, so a picture not asked for may not appear either.
        const auto asksFor = [&requests](const char* kindPrefix) {
            return std::any_of(requests.cbegin(), requests.cend(),
                [kindPrefix](const QString& r) { return r.startsWith(QLatin1String(kindPrefix)); });
        };
        QCOMPARE(QFileInfo::exists(photo), asksFor("1:"));
        QCOMPARE(QFileInfo::exists(signature), asksFor("2:"));
        if (QFileInfo::exists(photo)) {
            const QString reference = root_->path(QStringLiteral("reference.jpg"));
            // Saved the same way from the same picture with quality 70. Equal bytes prove both the
            // quality and that the photo was not coded twice.
            QVERIFY(SaveGraphicToFile(picture(Qt::red), reference, 70, nullptr));
            QCOMPARE(bytesOf(photo), bytesOf(reference));
            // Exporting becomes possible as soon as the photo is stored, without moving to another
            // visit.
            QVERIFY(PhotoCommands::Testing::exportButton(*form_->photoCommands())->isEnabled());
            const QString shots = qEnvironmentVariable("ZZ_SHOTS");
            if (!shots.isEmpty() && QFileInfo::exists(signature)) {
                form_->resize(1100, 700);
                form_->show();
                form_->infoPanel()->showPage(InfoPage::Image);
                QTest::qWait(100);
                form_->infoPanel()->UpdateInfoPanel();
                QTest::qWait(100);
                form_->infoPanel()->widget()->grab().save(QDir(shots).filePath(QStringLiteral("desk-photo-page.png")));
            }
        }
    }

    // With the capture room installed the desk puts the cameras behind the
    // capture dialog: a camera the settings name but the workstation lacks is
    // told, the dialog opens without video and, cancelled, stores nothing;
    // and the settings dialog opens.
    void captureReachesTheCameras()
    {
        openOnAnna();
        if (!form_)
            return;
        // No scanners: an empty SANE configuration.
        QTemporaryDir sane;
        // An empty folder keeps scanners set up on the test machine out of the result.
        qputenv("SANE_CONFIG_DIR", sane.path().toLocal8Bit());
        CaptureWiring::install();
        // The wiring has to fill in these three entries; an empty one would leave a kind of camera
        // out of reach.
        QVERIFY(CaptureSources().live && CaptureSources().plugin && CaptureSources().dsSourceNames);
        DeskSettings().photoMethod = 61;
        // A name that no camera answers to, so that the message below is certain to come.
        DeskSettings().photoDsSource = QStringLiteral("Kamera 9");
        prompter_->clear();
        {
            // The inner block ends this driver before the next dialog is waited for.
            ModalDriver capture(QStringLiteral("dlgCapture"), [](QDialog* d) { d->reject(); });
            PhotoCommands::Testing::photoItem(*form_->photoCommands())->trigger();
            QVERIFY(capture.ran());
        }
        QVERIFY(!prompter_->asked().isEmpty());
        QCOMPARE(prompter_->asked().last().text, QStringLiteral("No camera named \"Kamera 9\""));
        QVERIFY(!QFileInfo::exists(photos_ + QStringLiteral("000001.jpg")));
        // The settings dialog is there; cancelled, it changes nothing.
        const DeskSettingsValues before = DeskSettings();
        ModalDriver settings(QStringLiteral("dlgImportImageSettings"), [](QDialog* d) { d->reject(); });
        PhotoCommands::Testing::settingsItem(*form_->photoCommands())->trigger();
        QVERIFY(settings.ran());
        // "before" is a copy, not a reference, so it still holds the values from before the
        // dialog.
        QCOMPARE(DeskSettings().photoMethod, before.photoMethod);
        QCOMPARE(DeskSettings().imageFolder, before.imageFolder);
    }

    // A camera plug-in in the data root's plug-in folder is found at start,
    // offered by the settings and reached from the photo command; its
    // picture is stored as the person's photo, and the camera is let go when
    // the window closes.
    void capturePluginFromTheWindow()
    {
        // The path of the plug-in's log, filled in while the window is being prepared because the
        // data root is not there earlier.
        QString calls;
        // Everything is laid out before the window starts, since plug-ins are looked for then.
        open([this, &calls] {
            const QString folder = root_->path(QStringLiteral("Plugin"));
            QVERIFY(QDir().mkpath(folder));
            // Sets the rights outright, so they do not depend on the defaults of the account
            // running the test.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            const QString library = QDir(folder).filePath(QStringLiteral("vmPlugin_Canon.so"));
            // ZZ_STUB_CANON is the path of a stub library, supplied by the build. The copy gets
            // the name under which the plug-in is looked for.
            QVERIFY(QFile::copy(QStringLiteral(ZZ_STUB_CANON), library));
            QFile::setPermissions(library, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            const QString shot = QDir(folder).filePath(QStringLiteral("IMG_0001.jpg"));
            QVERIFY(SaveGraphicToFile(picture(Qt::blue), shot, 90, nullptr));
            QFile ini(QDir(folder).filePath(QStringLiteral("vmPlugin_Canon.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // Tells the stub which picture to hand over: the blue one saved just above.
            ini.write(QStringLiteral("image=%1|0\n").arg(shot).toUtf8());
            calls = QDir(folder).filePath(QStringLiteral("calls.log"));
        });
        if (!form_)
            return;
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *form_->listArea()->visits()));
        // Only one plug-in was copied, so one must be reported present and the other absent.
        QVERIFY(CaptureSettingsNow().canonPluginPresent);
        QVERIFY(!CaptureSettingsNow().ePadPluginPresent);
        DeskSettings().photoMethod = CaptureMethod::Canon;
        {
            ModalDriver capture(QStringLiteral("dlgCapture"), [](QDialog* d) {
                // "OK": the picture taken, the dialog accepted.
                auto* capture = as<TdlgCapture>(d);
                QVERIFY(capture->acceptImage());
                capture->accept();
            });
            PhotoCommands::Testing::photoItem(*form_->photoCommands())->trigger();
            QVERIFY(capture.ran());
        }
        QVERIFY(prompter_->asked().isEmpty());
        const QImage stored(photos_ + QStringLiteral("000001.jpg"));
        QVERIFY(!stored.isNull());
        // The middle pixel tells the camera's blue picture from another; the limit leaves room for
        // the two JPEG codings in between.
        QVERIFY(qBlue(stored.pixel(stored.width() / 2, stored.height() / 2)) > 180);
        // The log is read after closing because the disconnect comes only then.
        form_->close();
        QFile log(calls);
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The whole log is compared: one connection, one picture and one disconnect, in that
        // order.
        QCOMPARE(QString::fromUtf8(log.readAll()), QStringLiteral("connect\ngetimage\ndisconnect\n"));
    }

    // The adjusted photo replaces the stored one; a cancelled adjustment and
    // a person without a photo leave everything as it was.
    void adjustPhoto()
    {
        openOnAnna();
        if (!form_)
            return;
        PhotoCommands* photos = form_->photoCommands();
        int dialogs = 0;
        // Without a value it stands for a cancelled dialog. The adjuster reads it at each call, so
        // setting it later changes the next answer.
        std::optional<AdjustResult> answer;
        photos->setAdjuster([&](int kind, const QImage& image) {
            ++dialogs;
            // QCOMPARE leaves its function with a plain return, which a lambda that returns a
            // value does not allow; the inner lambda returns nothing.
            [&] { QCOMPARE(kind, 1); QCOMPARE(image.size(), QSize(40, 30)); }();
            return answer;
        });
        QVERIFY(!photos->AdjustPersonImage(1)); // no photo yet: no dialog
        QCOMPARE(dialogs, 0);
        const QString photo = photos_ + QStringLiteral("000001.jpg");
        // A middle grey leaves room for the picture to become brighter.
        QVERIFY(SaveGraphicToFile(picture(QColor(100, 100, 100)), photo, 70, nullptr));
        const QByteArray before = bytesOf(photo);
        QVERIFY(!photos->AdjustPersonImage(1)); // cancelled
        // The same bytes, so a cancelled adjustment does not even save the unchanged picture
        // again.
        QCOMPARE(bytesOf(photo), before);
        AdjustResult brighter;
        brighter.values.brightness = 40;
        answer = brighter;
        auto* label = InfoPanel::Testing::photo(*form_->infoPanel());
        QVERIFY(form_->infoPanel()->page(InfoPage::Image)->isAncestorOf(label));
        // This time the adjustment is reached as the user does it, by a double click on the photo.
        QTest::mouseDClick(label, Qt::LeftButton);
        // The cancelled one and this one; the attempt without a photo opened none.
        QCOMPARE(dialogs, 2);
        QImage stored;
        QVERIFY(stored.load(photo));
        // The grey was 100. A limit of 130 shows a clear change from brightness 40 without
        // depending on the exact formula or on JPEG rounding.
        QVERIFY2(qGray(stored.pixel(20, 15)) > 130, qPrintable(QString::number(qGray(stored.pixel(20, 15)))));
    }

    void exportNames_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("photo") << 1 << "Anna Berg - Alfa AB.jpg";
        QTest::newRow("signature") << 2 << "Anna Berg - Alfa AB signatur.jpg";
    }
    // The proposal names the person and company; the copy replaces a file of
    // the chosen name; a cancelled dialog writes nothing.
    void exportNames()
    {
        // Exports twice to a name that is already taken, first cancelled and then accepted, and
        // looks at the old file after each.
        QFETCH(int, kind);
        QFETCH(QString, proposed);
        openOnAnna();
        if (!form_)
            return;
        QVERIFY(exec(QStringLiteral("update Besokare set ENAMN = 'Berg', FORETAG = 'Alfa AB' where ID = '000001'")));
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *form_->listArea()->visits()));
        // A signature lies beside the photo under the same id with an "s" before it.
        const QString stored = photos_ + (kind == 2 ? QStringLiteral("s000001.jpg") : QStringLiteral("000001.jpg"));
        QVERIFY(SaveGraphicToFile(picture(Qt::green), stored, 70, nullptr));
        const QString target = root_->path(QStringLiteral("ut.jpg"));
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Known old content, so that "left alone" and "replaced" can be told apart.
        old.write("gammal");
        old.close();
        QString asked;
        QString answer;
        // Stands for the save dialog and notes the proposed name. At the first call "answer" has
        // not been set, as after a cancel; at the second it is the target.
        form_->photoCommands()->setSaveChooser([&](const QString& name) {
            asked = name;
            return answer;
        });
        QVERIFY(!form_->photoCommands()->ExportPersonImage(kind));
        QCOMPARE(asked, proposed);
        QCOMPARE(bytesOf(target), QByteArray("gammal"));
        answer = target;
        QVERIFY(form_->photoCommands()->ExportPersonImage(kind));
        // The export is a plain copy of the stored file, byte for byte, and is not coded again.
        QCOMPARE(bytesOf(target), bytesOf(stored));
    }

    // The capture settings decide whether the "Foto" page is shown and are
    // stored on OK.
    void captureSettingsShowThePage_data()
    {
        QTest::addColumn<int>("photoMethod");
        QTest::addColumn<int>("signatureMethod");
        QTest::addColumn<bool>("shown");
        QTest::newRow("both none") << 4 << 4 << false;
        QTest::newRow("photo only") << 2 << 4 << true;
        QTest::newRow("signature only") << 4 << 1 << true;
    }
    // The fake answers the settings dialog with the row's methods. The page must follow at once,
    // and the stored settings must hold the same two numbers.
    void captureSettingsShowThePage()
    {
        QFETCH(int, photoMethod);
        QFETCH(int, signatureMethod);
        QFETCH(bool, shown);
        FakeTools& tools = useFakeTools();
        tools.newPhotoMethod = photoMethod;
        tools.newSignatureMethod = signatureMethod;
        openOnAnna();
        if (!form_)
            return;
        form_->command(Command::Fotosignatur2)->trigger();
        QCOMPARE(form_->infoPanel()->pageVisible(InfoPage::Image), shown);
        OpenSettings();
        // Read back from the stored settings, which shows that the change outlasts the window.
        QCOMPARE(ReadKeyInt(DeskKeys::PhotoMethod), photoMethod);
        QCOMPARE(ReadKeyInt(DeskKeys::SignatureMethod), signatureMethod);
        CloseSettings();
    }

    // The translation and the settings address the window's controls by
    // their component names: each control the areas build carries its own.
    void areaControlsKeepTheirComponentNames()
    {
        openOnAnna();
        if (!form_)
            return;
        const InfoPanel& panel = *form_->infoPanel();
        // Pairs of control and expected name. Submenu items are found by their place counted from
        // 0 while their names count from 1, so place 3 is "miExEdit4".
        const QList<QPair<const QObject*, const char*>> controls = {
            { TForm1::Testing::earlierVisitsButton(*form_), "btOld" },
            { ReportCommands::Testing::reportsItem(*form_->reportCommands()), "Rapporter1" },
            { ReportCommands::Testing::smsItem(*form_->reportCommands()), "miSMS" },
            { PhotoCommands::Testing::photoItem(*form_->photoCommands()), "Foto1" },
            { PhotoCommands::Testing::settingsItem(*form_->photoCommands()), "Instllningar4" },
            { PhotoCommands::Testing::exportButton(*form_->photoCommands()), "btSaveImage" },
            { InfoPanel::Testing::photo(panel), "ImFoto" },
            { InfoPanel::Testing::recipientAlert(panel), "laAlertRecipient" },
            { InfoPanel::Testing::fields(panel, InfoSection::Area), "paAreaFields" },
            { AttachmentView::Testing::deleteButton(*panel.attachmentView()), "btAttachDelete" },
            { menuHolding(form_->command(Command::LayoutEditor1)), "Verktyg1" },
            { menuHolding(form_->command(Command::Instllningar1)), "Alternativ1" },
            { menuItemOf(*form_, Command::miDataFields, 0), "miDataFieldsBesokare" },
            { menuItemOf(*form_, Command::miDataFields, 1), "miDataFieldsMottag" },
            { menuItemOf(*form_, Command::btEx, 3), "miExEdit4" },
        };
        for (const auto& [control, name] : controls) {
            // A control that was not found fails here by name, before it is used on the next line.
            QVERIFY2(control, name);
            QCOMPARE(control->objectName(), QLatin1String(name));
        }
        form_->listArea()->setStatusText(QStringLiteral("1/1"));
        QCOMPARE(VisitListArea::Testing::statusPanel(*form_->listArea())->objectName(),
            QStringLiteral("SBPanel0"));
    }

    void gridWidths_data()
    {
        QTest::addColumn<QString>("widths");
        QTest::addColumn<QString>("after"); // the first three entries read back
        QTest::newRow("120 0 80") << "120\t0\t80\t" << "120\t0\t80\t";
        QTest::newRow("not a number leaves the column") << "120\tx\t80\t" << "120\t55\t80\t";
        QTest::newRow("missing entries leave theirs") << "120\t" << "120\t55\t66\t";
    }
    // Applies the row's widths on top of known ones and reads them back as text.
    void gridWidths()
    {
        QFETCH(QString, widths);
        QFETCH(QString, after);
        openOnAnna();
        if (!form_)
            return;
        VisitListArea* list = form_->listArea();
        // A known start, so that a column left alone can be recognised: for "120", "x", "80" the
        // second column must still be 55.
        list->ApplyGridWidths(QStringLiteral("70\t55\t66\t"));
        list->ApplyGridWidths(widths);
        // The text may hold more columns than three; only the first three are compared.
        const QStringList read = list->GridWidthsText().split(u'\t');
        QCOMPARE(read.mid(0, 3).join(u'\t') + u'\t', after);
        auto* grid = visitGrid(*form_);
        // A width of 0 hides the column, so the hidden state has to agree with the second entry
        // read back.
        QCOMPARE(grid->isColumnHidden(1), after.section(u'\t', 1, 1) == u"0");
        // Applied again ("Indexerade fält...") nothing changes.
        form_->DbSettings1Click();
        QCOMPARE(list->GridWidthsText().split(u'\t').mid(0, 3).join(u'\t') + u'\t', after);
    }

    void gridWheel_data()
    {
        // A wheel step counts 120, and turning towards the user is negative, so -240 is two rows
        // down.
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("rowsDown");
        QTest::newRow("one step towards the user") << -120 << 1;
        QTest::newRow("two steps") << -240 << 2;
        QTest::newRow("one step away") << 120 << -1;
    }
    void gridWheel()
    {
        QFETCH(int, delta);
        QFETCH(int, rowsDown);
        openOnAnna();
        if (!form_)
            return;
        form_->show();
        auto* grid = visitGrid(*form_);
        grid->setFocus();
        // Starts at the end from which there is room to move: row 0 for going down, row 2, the
        // last of the three visits, for going up.
        const int start = rowsDown > 0 ? 0 : 2;
        grid->setCurrentIndex(grid->model()->index(start, 1));
        // The event is made by hand and sent straight to the viewport, where a real wheel event
        // arrives.
        QWheelEvent wheel(QPointF(10, 10), grid->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
            QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &wheel);
        QCOMPARE(grid->currentIndex().row(), start + rowsDown);
        // Accepted, so that it is not passed on to the parent as well.
        QVERIFY(wheel.isAccepted());
    }

    // "Infoga data" on a filter box for Foretag: the chosen values joined by ";".
    void insertStoredValues()
    {
        openOnAnna();
        if (!form_)
            return;
        // The values are given in the opposite of alphabetical order to the ids at the ends, so
        // the sorted list below cannot come from the order of the rows.
        QVERIFY(exec(QStringLiteral("update Besokare set FORETAG = 'Gamma' where ID = '000001'")));
        QVERIFY(exec(QStringLiteral("update Besokare set FORETAG = 'Alfa' where ID = '000002'")));
        QVERIFY(exec(QStringLiteral("update Besokare set FORETAG = 'Beta' where ID = '000003'")));
        VisitListArea* list = form_->listArea();
        list->setFilterField(0, QStringLiteral("Foretag"), QString());
        auto* box = filterBox(*form_, 0);
        // A small letter, which must still find "Gamma" as the starting place in the list.
        box->setEditText(QStringLiteral("g"));
        QStringList offered;
        int current = -1;
        ModalDriver pick(QStringLiteral("dlgInfogaData"), [&](QDialog* dialog) {
            auto* items = UiAs<TdlgInfogaData>(dialog).ListBox1;
            for (int i = 0; i < items->count(); ++i)
                offered << items->item(i)->text();
            current = items->currentRow();
            // The first and the third are chosen, so the joined text has to leave out "Beta".
            items->item(0)->setSelected(true);
            items->item(2)->setSelected(true);
            dialog->accept();
        });
        QVERIFY(list->miInfogaClick(box));
        QVERIFY(pick.ran());
        QCOMPARE(offered, QStringList({ "Alfa", "Beta", "Gamma" }));
        QCOMPARE(current, 2); // the first value that starts with the box's text
        QCOMPARE(box->currentText(), QStringLiteral("Alfa;Gamma"));
        // A cancelled choice returns false and leaves the text of the box as it was.
        ModalDriver cancel(QStringLiteral("dlgInfogaData"), [](QDialog* dialog) { dialog->reject(); });
        QVERIFY(!list->miInfogaClick(box));
        QCOMPARE(box->currentText(), QStringLiteral("Alfa;Gamma"));
        // The menu's edit items by Tag on the box it was opened on.
        Q_EMIT box->lineEdit()->customContextMenuRequested(QPoint(2, 2));
        auto* menu = ListParts::filterEditMenu(*form_->listArea());
        QVERIFY(menu && menu->isVisible());
        menu->hide();
        // The items work together on the clipboard: what is selected here is cut by the next call,
        // and the paste brings it back.
        list->MenuItem1Click(5); // select all
        list->MenuItem1Click(1); // cut
        QCOMPARE(box->currentText(), QString());
        list->MenuItem1Click(3); // paste
        QCOMPARE(box->currentText(), QStringLiteral("Alfa;Gamma"));
    }

    void maintenanceItems_data()
    {
        QTest::addColumn<bool>("log");
        QTest::addColumn<bool>("work");
        QTest::newRow("neither") << false << false;
        QTest::newRow("log only") << true << false;
        QTest::newRow("both") << true << true;
    }
    // Sets which of the two log tables exist and opens "Verktyg" as a user would, to see which
    // items it offers.
    void maintenanceItems()
    {
        QFETCH(bool, log);
        QFETCH(bool, work);
        openOnAnna();
        if (!form_)
            return;
        // Set directly instead of creating the tables, after opening so that the start does not
        // overwrite them.
        HasLogTable = log;
        HasWorkTable = work;
        QMenu* tools = menuHolding(form_->command(Command::LayoutEditor1));
        QVERIFY(tools);
        // The items are brought up to date when the menu is about to show, so the signal is sent
        // without the menu having to open.
        Q_EMIT tools->aboutToShow();
        QAction* maintenance = form_->command(Command::miSystemMantinance);
        QCOMPARE(maintenance->isVisible(), log || work);
        const QList<QAction*> toolItems = tools->actions();
        const qsizetype at = toolItems.indexOf(maintenance);
        // Must be past the first place, because the item before it is looked at next.
        QVERIFY(at > 0);
        // The separator before "Systemunderhåll" goes with it.
        QVERIFY(toolItems.at(at - 1)->isSeparator());
        QCOMPARE(toolItems.at(at - 1)->isVisible(), log || work);
        QAction* logItem = HousekeepingWiring::Testing::logItem(*form_->housekeeping());
        QAction* workItem = HousekeepingWiring::Testing::workLogItem(*form_->housekeeping());
        QVERIFY(maintenance->menu()->actions().contains(logItem));
        QVERIFY(maintenance->menu()->actions().contains(workItem));
        QCOMPARE(logItem->isVisible(), log);
        QCOMPARE(workItem->isVisible(), work);
        if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty() && log && work) {
            form_->show();
            // popup() returns at once, unlike exec(), so the picture can be taken while the menu
            // is open.
            tools->popup(form_->mapToGlobal(QPoint(100, 30)));
            QTest::qWait(100);
            tools->grab().save(QDir(shots).filePath(QStringLiteral("desk-menu-verktyg.png")));
            tools->hide();
            QMenu* options = menuHolding(form_->command(Command::Instllningar1));
            options->popup(form_->mapToGlobal(QPoint(60, 30)));
            QTest::qWait(100);
            options->grab().save(QDir(shots).filePath(QStringLiteral("desk-menu-alternativ.png")));
            options->hide();
        }
    }

    void fetchButtonShowsTheQuery_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("shown");
        QTest::newRow("right, Shift and Ctrl") << int(Qt::RightButton) << int(Qt::ShiftModifier | Qt::ControlModifier) << true;
        QTest::newRow("left, Shift and Ctrl") << int(Qt::LeftButton) << int(Qt::ShiftModifier | Qt::ControlModifier) << false;
        QTest::newRow("right, Shift only") << int(Qt::RightButton) << int(Qt::ShiftModifier) << false;
    }
    // Only the right button with both keys may show the statement. The two near misses, a wrong
    // button and a missing key, guard against a test of one part alone.
    void fetchButtonShowsTheQuery()
    {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(bool, shown);
        openOnAnna();
        if (!form_)
            return;
        form_->show();
        prompter_->clear();
        // The columns hold plain numbers, turned back into Qt's types here.
        QTest::mouseClick(fetchButton(*form_), Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers));
        const auto boxes = prompter_->asked();
        // The list is checked for being empty first, as last() needs an entry. The text must be
        // the very statement of the fetched visits.
        QCOMPARE(!boxes.isEmpty() && boxes.last().text == form_->listArea()->visits()->statementText(), shown);
        if (shown)
            QVERIFY(boxes.last().style() & MB_SYSTEMMODAL);
    }

    // What the settings dialog changed holds in memory as the next start
    // reads it back: a folder typed relative and without its separator, a
    // report folder whose buttons then follow, the errand layouts' folder and
    // the recipient dialog's editable id, and the external files' folder and
    // seconds with their timer.
    void generalSettingsAsARestartReadsThem()
    {
        // The list names a report, but the usual folder does not have it; so the button is hidden
        // until the folder is changed.
        open([] { WriteKeyList(DeskKeys::ReportButtons, QStringLiteral("Dagens")); });
        if (!form_)
            return;
        QDir().mkpath(root_->path(QStringLiteral("Nya rapporter")));
        QFile report(root_->path(QStringLiteral("Nya rapporter/Dagens.rep")));
        QVERIFY(report.open(QIODevice::WriteOnly));
        report.close();
        QVERIFY(!form_->command(Command::btReport)->isVisible());
        QVERIFY(!RecipientIdEditable); // as the setting says at start
        ModalDriver driver(QStringLiteral("dlgSettings"), [](QDialog* dialog) {
            auto* settings = as<TdlgSettings>(dialog);
            // The settings of the table, as the dialog shows them; the
            // external files' controls are the user's.
            GeneralSettingValues values = settings->values();
            // Checked before the assignments below, which would otherwise just add a name the
            // dialog does not know.
            for (const char* name : { "cbRecipientIdEditable", "edLayoutFolder", "edReportFolder" })
                QVERIFY2(values.contains(QLatin1String(name)), name);
            values[QStringLiteral("cbRecipientIdEditable")] = QStringLiteral("1");
            // One backslash in front and none at the end, as a user might type it. It has to end
            // up as a folder below the data root.
            values[QStringLiteral("edLayoutFolder")] = QStringLiteral("\\Egna layouter");
            values[QStringLiteral("edReportFolder")] = QStringLiteral("\\Nya rapporter");
            settings->showValues(values);
            auto& ui = UiOf(settings);
            ui.ckExternalFiles->setChecked(true);
            ui.edExDir->setText(QStringLiteral("\\Inkommande"));
            // Seconds here, milliseconds in the timer: 20 must give an interval of 20000 below.
            ui.seExIntervall->setValue(20);
            if (const QString shots = qEnvironmentVariable("ZZ_SHOTS"); !shots.isEmpty())
                dialog->grab().save(QDir(shots).filePath(QStringLiteral("desk-settings.png")));
            dialog->accept();
        });
        form_->command(Command::Instllningar1)->trigger();
        QVERIFY(driver.ran());
        const DeskSettingsValues& s = DeskSettings();
        OpenSettings();
        // Reads the folders with the same defaults and path rules as a start would, so memory and
        // the next start can be compared directly.
        const QString layoutsRead = ReadKeyPath(DeskKeys::LayoutFolder, DeskKeys::LayoutFolder.defaultText());
        const QString reportsRead = ReadKeyPath(DeskKeys::ReportFolder, DeskKeys::ReportFolder.defaultText());
        const QString externalRead = ReadKeyPath(DeskKeys::ExternalFolder, DeskKeys::ExternalFolder.defaultText());
        const int secondsRead = ReadKeyInt(DeskKeys::ExternalSeconds);
        CloseSettings();
        QCOMPARE(s.externalFolder, externalRead);
        // Compared by absolute path, which needs no existing folder. The report folder below was
        // created above and can be compared by canonical path, which is empty for a folder that is
        // not there.
        QCOMPARE(QDir(s.externalFolder).absolutePath(), QDir(root_->path(QStringLiteral("Inkommande"))).absolutePath());
        QCOMPARE(secondsRead, 20);
        QVERIFY(externalFilesTimer(*form_)->isActive());
        QCOMPARE(externalFilesTimer(*form_)->interval(), 20000);
        QCOMPARE(s.layoutFolder, layoutsRead);
        // The errands look up their layout folder by their own function, which must have followed
        // the change too.
        QCOMPARE(ResolvePath(ErrandLayoutFolder()), layoutsRead);
        QCOMPARE(s.reportFolder, reportsRead);
        QCOMPARE(QDir(s.reportFolder).canonicalPath(), QDir(root_->path(QStringLiteral("Nya rapporter"))).canonicalPath());
        // Hidden before the dialog and shown now: the buttons were built again from the new folder
        // without a restart.
        QVERIFY(form_->command(Command::btReport)->isVisible());
        QCOMPARE(form_->command(Command::btReport)->toolTip(), QStringLiteral("Dagens"));
        QVERIFY(RecipientIdEditable);
    }

    // The automatic logout waits while a dialog is open, even where the
    // window system still calls the main window active.
    void autoLogoutWaitsForAnOpenDialog_data()
    {
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("dialog open") << true;
        QTest::newRow("no dialog") << false;
    }
    // Lets two minutes pass on a false clock with a limit of one, either inside an open dialog or
    // without one, and counts how often the login was shown.
    void autoLogoutWaitsForAnOpenDialog()
    {
        QFETCH(bool, dialogOpen);
        openOnAnna();
        if (!form_)
            return;
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        qint64 now = 1000000;
        // The idle time is measured by this variable, so the test can move it on without waiting.
        SetIdleTickSource([&now] { return now; });
        SetAutoLogoutMinutes(1);
        // After the clock was changed, so that the idle time starts from the new clock's value and
        // not from one of the real clock.
        ResetIdleClock();
        // Answers the login that follows a logout, so the user is the same afterwards in both
        // rows.
        ScriptedLogin relogin(QStringLiteral("anna"), QStringLiteral("hemligt"));
        const auto idleTooLong = [&] {
            // Makes the main window count as active even under the dialog, the case in which
            // asking for the active window is not enough.
            QApplication::setActiveWindow(form_.get());
            // 2 * 60000 milliseconds, twice the limit of one minute.
            now += 2 * 60000;
            // An event that is no key or mouse action, so it does not start the idle time anew.
            QEvent tick(QEvent::UpdateRequest);
            form_->ApplicationEvents1Message(&tick);
        };
        bool stillOpen = false;
        if (dialogOpen) {
            ModalDriver driver(QStringLiteral("dlgSettings"), [&](QDialog* dialog) {
                idleTooLong();
                // The dialog must also survive the tick, not merely keep the login away.
                stillOpen = dialog->isVisible();
                dialog->reject();
            });
            form_->command(Command::Instllningar1)->trigger();
            QVERIFY(driver.ran());
            QVERIFY(stillOpen);
        } else {
            idleTooLong();
        }
        // Gives a logout that was put off to the event loop time to run before the logins are
        // counted.
        QTest::qWait(50);
        QCOMPARE(relogin.shown(), dialogOpen ? 0 : 1);
        QCOMPARE(CurrentLogin().userName, QStringLiteral("anna"));
    }

    // The idle countdown stands still under a dialog as well.
    void idleCountdownWaitsForAnOpenDialog()
    {
        openOnAnna();
        if (!form_)
            return;
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        // A countdown has to be switched on for the tick to have anything to count.
        DeskSettings().idleRefreshSeconds = 5;
        idleTimer(*form_)->setProperty("Tag", 0);
        // Both start with values that fail the checks, so a callback that never ran cannot pass
        // for a right result.
        int tag = -1;
        bool labelShown = true;
        ModalDriver driver(QStringLiteral("dlgSettings"), [&](QDialog* dialog) {
            QApplication::setActiveWindow(form_.get());
            // One tick of the timer by hand, with the dialog open: the count has to stay at 0 and
            // the label hidden.
            form_->timIdleTimer();
            tag = idleTimer(*form_)->property("Tag").toInt();
            labelShown = idleCountdownLabel(*form_)->isVisibleTo(form_.get());
            dialog->reject();
        });
        form_->command(Command::Instllningar1)->trigger();
        QVERIFY(driver.ran());
        QCOMPARE(tag, 0);
        QVERIFY(!labelShown);
        QApplication::setActiveWindow(form_.get());
        // The same tick without a dialog counts to 1, which shows that it was the dialog that held
        // it back.
        form_->timIdleTimer();
        QCOMPARE(idleTimer(*form_)->property("Tag").toInt(), 1);
    }

    // The global replace's pick list comes from the table it replaces in:
    // the recipients, else the visit table of the tab on screen.
    void replaceValueList_data()
    {
        QTest::addColumn<QString>("tables");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("current visits") << "besokare" << "Aktiva" << QStringList { "Andersson", "Berg", "Ceder" };
        QTest::newRow("archive tab") << "besokare" << "Arkiv" << QStringList { "Dahl" };
        QTest::newRow("recipients") << "Mottag" << "Aktiva" << QStringList { "Ek", "Holm" };
    }
    // Sets which table the replace works in and which tab is shown, then compares the offered
    // values of Enamn.
    void replaceValueList()
    {
        QFETCH(QString, tables);
        QFETCH(QString, tab);
        QFETCH(QStringList, values);
        openOnAnna();
        if (!form_)
            return;
        // Put in against the order of the alphabet, so that "Ek" before "Holm" shows the list to
        // be sorted or at least not in order of entry.
        QVERIFY(exec(QStringLiteral("insert into Mottag (id_mottag, Enamn) values ('M2', 'Holm')")));
        QVERIFY(exec(QStringLiteral("insert into Mottag (id_mottag, Enamn) values ('M1', 'Ek')")));
        DeskSettings().replaceTables = tables;
        form_->listArea()->selectTabByKey(tab);
        form_->listArea()->tabActArcChange();
        // One value a line; trimmed() takes away a line end after the last, which would otherwise
        // give an empty extra entry.
        QCOMPARE(form_->ReplaceValueList(QStringLiteral("Enamn")).trimmed().split(QStringLiteral("\r\n")), values);
    }

private:
    // The next window's report and capture rooms record what they are asked.
    FakeTools& useFakeTools()
    {
        // Makes a fresh fake with empty logs. The reference given back stays valid until cleanup()
        // lets the fake go, after the window.
        fakeTools_ = std::make_unique<FakeTools>();
        return *fakeTools_;
    }
    // Starts the window in a fixed order: data root and prompter, then the settings the test wants
    // found at start, then the window itself. "before" may use root_, which is set by then. When
    // the window fails to open, form_ stays empty and the caller has to stop.
    void open(const std::function<void()>& before = {})
    {
        road_ = FakeRoad();
        beginRoadTest(root_, prompter_, scope_);
        if (before)
            writeSettings(before);
        // Without a fake the pointer is null and the window gets its real rooms.
        form_ = openRoadWindow(*root_, &road_, QString(), fakeTools_.get());
        QVERIFY(form_);
        // Ends in a slash, because the tests put the file name straight after it.
        photos_ = root_->path(QStringLiteral("Foton/"));
        QDir().mkpath(photos_);
        DeskSettings().imageFolder = photos_;
    }
    // The window on the first visit (Anna Andersson, person 000001).
    void openOnAnna()
    {
        // Opens, fetches as the "Hämta" button does and then places the data set by id, so that a
        // test does not depend on the order of the rows.
        open();
        if (!form_)
            return;
        form_->listArea()->btGetClick();
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000001"), *form_->listArea()->visits()));
    }

    // Members go in the opposite order of their declaration, so form_, placed after these, is
    // destroyed before what it uses.
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    // Handed to the window by address, so it has to live as long as the window; open() gives it a
    // fresh value each time.
    FakeRoad road_;
    std::unique_ptr<FakeTools> fakeTools_; // none: the real rooms
    std::unique_ptr<TForm1> form_;
    QString photos_;
};

QTEST_MAIN(TestDeskMenus)
#include "test_deskmenus.moc"
