// What a new installation prints through the program's own windows: the
// start-up writes the standard layouts into a fresh data root, the default
// badge goes through the real print queue (CUPS with cups-pdf) at check-in,
// "Skriv ut lista..." prints the main list through a list layout, and the
// alarm list, set up in its settings dialog, prints everyone inside as one
// list.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/sqltoolbox.h"
#include "dataroot.h"
#include "desk/desksettings.h"
#include "desk/ui/form1.h"
#include "desk/ui/listprintdialog.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "layout/standardlayouts.h"
#include "notify/alarmlist.h"
#include "notify/ui/alarmsettingsdialog.h"
#include "printing/printout.h"
#include "printing/tests/printtesttools.h"
#include "deskdialogs.h"
#include "roadwindow.h"
#include "windowtesting.h"
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgPrintList)

using namespace DeskTest;

namespace {

bool update(const QString& sql, const QVariantList& values)
{
    return DbExec(SqlStatement(sql, values), frmDbLite()->ADOConnection1());
}

// The visitor of the tests, registered on row 000003 and visiting Vera.
bool makeVisitorAsa()
{
    return update(QStringLiteral("update [Besokare] set [ENAMN] = ?, [FNAMN] = ?, [FORETAG] = ?, [MOTTAGARE] = ? "
                                 "where [ID] = '000003'"),
        { QStringLiteral("Öberg-Ärlig"), QStringLiteral("Åsa"), QStringLiteral("Kärnkraft & Söner AB"),
            QStringLiteral("Vera Vikström") });
}

QString shotFolder()
{
    return qEnvironmentVariable("ZZ_SHOTS");
}

void keepPdf(const QString& pdf, const QString& name)
{
    if (shotFolder().isEmpty())
        return;
    const QDir shots(shotFolder());
    QFile::remove(shots.filePath(name + QStringLiteral(".pdf")));
    QFile::copy(pdf, shots.filePath(name + QStringLiteral(".pdf")));
    PrintTest::rasterize(pdf, 100).save(shots.filePath(name + QStringLiteral(".png")));
}

} // namespace

class TestDeskLayouts : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        beginRoadTest(root_, prompter_, scope_);
        DeskServiceHooks::install(nullptr);
        form_ = openRoadWindow(*root_);
        QVERIFY(form_);
        queue_ = PrintQueue::connectionValue(QStringLiteral("queue"));
        QVERIFY2(!queue_.isEmpty(), "the print queue fixture is not running");
    }
    void cleanup()
    {
        AlarmOutputs().clear();
        endRoadTest(form_, root_, prompter_, scope_);
    }

    // The start of a new installation wrote every standard layout into its
    // folder; the badge printed at check-in with no layout of the button's
    // own is the default one, in the print queue: the visitor's names,
    // company and host, and the number the list shows as a barcode.
    void defaultBadgeThroughTheQueue()
    {
        const DeskSettingsValues& s = DeskSettings();
        for (const StandardLayout& layout : StandardLayouts()) {
            const QString folder = layout.folder == StandardFolder::Layouts ? s.layoutFolder
                : layout.folder == StandardFolder::Statistics              ? s.statisticsFolder
                                                                           : LayoutTemplateFolder(AppFolder());
            QVERIFY2(QFile::exists(QDir(folder).filePath(layout.fileName)), qPrintable(layout.fileName));
        }
        QVERIFY(makeVisitorAsa());
        form_->fetchVisitList();
        QVERIFY(form_->road()->LocateVisitById(QStringLiteral("000003")));
        Dataset* visits = form_->listArea()->visits();
        const QString shown = visits->text(QStringLiteral("ID"));
        QCOMPARE(shown, QStringLiteral("000003"));

        DeskSettingsValues& settings = DeskSettings();
        settings.printerNames = QStringLiteral("Kö");
        settings.printerPrinters = queue_;
        settings.printerLayouts.clear();
        settings.checkInPrinterButton = 0;
        const QStringList before = PrintQueue::queuedPdfs();
        const HeldClock printedAt; // the day on the badge, read once
        QVERIFY(form_->road()->CheckInCurrent());
        const QString queued = PrintQueue::waitForQueuedPdf(before);
        QVERIFY2(!queued.isEmpty(), qPrintable(form_->road()->takeFollowUps().join(u'\n')));
        keepPdf(queued, QStringLiteral("default-badge-queue"));
        const QString text = PrintTest::pdfText(queued);
        for (const char* word : { "BESÖKARE", "Åsa", "Öberg-Ärlig", "Kärnkraft & Söner AB", "Vera Vikström" })
            QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(QString::fromUtf8(word) + u'\n' + text));
        QVERIFY2(text.contains(printedAt.at().date().toString(Qt::ISODate)), qPrintable(text));
        const QString png = root_->path(QStringLiteral("badge.png"));
        QVERIFY(PrintTest::rasterize(queued, 300).save(png));
        bool ok = false;
        const QString symbols = PrintTest::run(QStringLiteral("zbarimg"), { QStringLiteral("-q"), png }, &ok);
        QVERIFY(ok);
        QCOMPARE(symbols.trimmed(), QStringLiteral("CODE-128:") + shown);
    }

    // A start on an installation that has its settings file writes no
    // layouts: what its folders hold is the site's own choice.
    void existingInstallationGetsNone()
    {
        endRoadTest(form_, root_, prompter_, scope_);
        beginRoadTest(root_, prompter_, scope_);
        writeSettings([] { });
        form_ = openRoadWindow(*root_);
        QVERIFY(form_);
        QVERIFY(!QFile::exists(QDir(DeskSettings().layoutFolder).filePath(QStringLiteral("standard.vmb"))));
        QVERIFY(!QDir(LayoutTemplateFolder(AppFolder())).exists());
    }

    // "Arkiv > Skriv ut lista...": the rows of the main list through the
    // chosen list layout into a PDF file; cancelled it prints nothing and
    // says nothing; the PDF entry without a file name asks for one.
    void printListFromTheMenu_data()
    {
        QTest::addColumn<QString>("pdfName");
        QTest::addColumn<bool>("print"); // "Skriv ut", else "Avbryt"
        QTest::addColumn<QString>("box");
        QTest::newRow("into a PDF file") << "lista.pdf" << true << "";
        QTest::newRow("cancelled") << "lista.pdf" << false << "";
        QTest::newRow("no file name") << "" << true << "Ange namnet på PDF-filen.";
    }
    void printListFromTheMenu()
    {
        QFETCH(QString, pdfName);
        QFETCH(bool, print);
        QFETCH(QString, box);
        QVERIFY(makeVisitorAsa());
        form_->fetchVisitList();
        const int rows = form_->listArea()->visits()->rowCount();
        QVERIFY(rows >= 2);
        const QString pdf = pdfName.isEmpty() ? QString() : root_->path(pdfName);
        QStringList offered;
        ModalDriver dialog(QStringLiteral("dlgPrintList"), [&](QDialog* d) {
            auto* list = as<TdlgPrintList>(d);
            auto& ui = UiOf(list);
            for (int i = 0; i < ui.cbLayout->count(); ++i)
                offered << ui.cbLayout->itemText(i);
            QVERIFY(choose(ui.cbPrinter, TdlgPrintList::pdfEntry()));
            QVERIFY(ui.edPdfFile->isEnabled());
            ui.edPdfFile->setText(pdf);
            if (!shotFolder().isEmpty())
                list->grab().save(QDir(shotFolder()).filePath(QStringLiteral("print-list-dialog.png")));
            prompter_->setNextAnswer(IDOK);
            (print ? ui.btPrint : ui.btCancel)->click();
        });
        prompter_->clear();
        form_->command(Command::Skrivutlista1)->trigger();
        QVERIFY(dialog.ran());
        QCOMPARE(offered.first(), QStringLiteral("Larmlista.vml")); // every list layout, by name
        QVERIFY(offered.contains(QStringLiteral("Lista aktuella.vml")));
        const QStringList asked = [this] {
            QStringList texts;
            for (const auto& a : prompter_->asked())
                texts << a.text;
            return texts;
        }();
        QCOMPARE(asked, box.isEmpty() ? QStringList() : QStringList { box });
        const bool printed = print && !pdf.isEmpty();
        QCOMPARE(QFile::exists(root_->path(QStringLiteral("lista.pdf"))), printed);
        if (!printed)
            return;
        keepPdf(pdf, QStringLiteral("visit-list"));
        const QString text = PrintTest::pdfText(pdf);
        for (const char* word : { "Aktuella besök", "Efternamn", "Mottagare", "Andersson", "Anna", "Öberg-Ärlig",
                 "Kärnkraft & Söner AB", "Vera Vikström" })
            QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(QString::fromUtf8(word) + u'\n' + text));
        // The choice is the workstation's next time.
        QCOMPARE(DeskSettings().currentListLayout, QStringLiteral("Lista aktuella.vml"));
    }

    // The alarm list's output set up in its settings dialog with the list
    // layout made for it: one job in the print queue listing everyone inside.
    void alarmListIsOneListOfEveryoneInside()
    {
        QVERIFY(makeVisitorAsa());
        form_->fetchVisitList();
        QVERIFY(form_->road()->LocateVisitById(QStringLiteral("000003")));
        QVERIFY(form_->road()->CheckInCurrent());
        QVERIFY(form_->road()->LocateVisitById(QStringLiteral("000002")));
        QVERIFY(form_->road()->CheckInCurrent());

        QVERIFY(setUpAlarmOutput(form_.get(), queue_, QStringLiteral("Larmlista")));
        QCOMPARE(AlarmOutputs().size(), 1);
        QCOMPARE(AlarmOutputs().first().fixedLayout, QStringLiteral("Larmlista"));

        const QStringList before = PrintQueue::queuedPdfs();
        QAction* alarm = alarmButton(*form_);
        QVERIFY(alarm);
        alarm->trigger();
        const QString queued = PrintQueue::waitForQueuedPdf(before);
        QVERIFY(!queued.isEmpty());
        keepPdf(queued, QStringLiteral("evacuation-list-queue"));
        const QString text = PrintTest::pdfText(queued);
        for (const char* word : { "Larmlista", "Kontroll", "Andersson", "Anna", "Berg", "Bo", "Öberg-Ärlig", "Åsa",
                 "Vera Vikström" })
            QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(QString::fromUtf8(word) + u'\n' + text));
        QVERIFY(!text.contains(QStringLiteral("Dahl"))); // checked out yesterday
        // One job for everyone: no second file follows.
        QTest::qWait(1500);
        QCOMPARE(PrintQueue::queuedPdfs().size(), before.size() + 1);
    }

private:
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
    QString queue_;
};

QTEST_MAIN(TestDeskLayouts)
#include "test_desklayouts.moc"
