// The info panel's sections, page icons and attachment views, the scan of
// an attachment through SANE's "test" scanner, and an import file shown in
// the panel instead of a visit, on a data root with three visits.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/visitlists.h"
#include "desk/attachments.h"
#include "desk/desksettings.h"
#include "desk/ui/attachmentview.h"
#include "desk/ui/form1.h"
#include "desk/ui/groupcommands.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "windowtesting.h"
#include "fakeroad.h"
#include "foundation/records.h"
#include "platform/scanner.h"
#include "roadwindow.h"
#include "foundation/tests/shots.h"

using namespace DeskTest;

namespace {

QStringList itemsOf(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

void writeFile(const QString& path, const QByteArray& bytes = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Counts the paints of the widget it watches.
class PaintCount : public QObject {
public:
    explicit PaintCount(int* paints) : paints_(paints) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++*paints_;
        return QObject::eventFilter(watched, event);
    }

private:
    int* paints_;
};

// SANE reads its configuration from one folder a process (it keeps the
// folder once read): dll.conf there names the backends, read at each start.
QTemporaryDir& saneFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// extra: further test.conf lines ("three-pass true", "depth 16").
void pointSaneAt(const QByteArray& backends, const QByteArray& extra = QByteArray())
{
    writeFile(saneFolder().filePath(QStringLiteral("dll.conf")), backends);
    // The test scanner: two devices, 80 x 100 mm at 50 dpi, a colour pattern.
    writeFile(saneFolder().filePath(QStringLiteral("test.conf")),
        "number_of_devices 2\nmode Gray\ndepth 8\nresolution 50.0\ntest-picture \"Color pattern\"\n"
        "geometry_min 0.0\ngeometry_max 200.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n"
            + extra);
    qputenv("SANE_CONFIG_DIR", saneFolder().path().toLocal8Bit());
}

} // namespace

class TestDeskInfoPanel : public QObject {
    Q_OBJECT

    bool locate(const QString& id)
    {
        Dataset* visits = form_->listArea()->visits();
        return visits && LocateValue(QStringLiteral("ID"), id, *visits);
    }
    InfoPanel* panel() const { return form_->infoPanel(); }

private slots:
    void init()
    {
        road_ = FakeRoad();
        beginRoadTest(root_, prompter_, scope_);
        form_ = openRoadWindow(*root_, &road_);
        QVERIFY(form_);
        form_->resize(1300, 800);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    void cleanup()
    {
        endRoadTest(form_, root_, prompter_, scope_);
    }

    // Each section's small button shrinks it to its caption and brings its
    // fields back; a collapsed section stays collapsed when the row changes.
    void sectionsCollapse_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("fields");
        QTest::newRow("visitor") << int(InfoSection::Visitor) << "paBesokare" << "paBesokareFields";
        QTest::newRow("recipient") << int(InfoSection::Recipient) << "paMottagare" << "paMottagareFields";
        QTest::newRow("status") << int(InfoSection::Status) << "paStatusInfo" << "paStatusFields";
    }
    void sectionsCollapse()
    {
        QFETCH(int, which);
        QFETCH(QString, section);
        QFETCH(QString, fields);
        const auto part = static_cast<InfoSection>(which);
        QWidget* box = panel()->section(part);
        QWidget* grid = InfoPanel::Testing::fields(*panel(), part);
        QVERIFY(box && grid);
        QCOMPARE(box->objectName(), section);
        QCOMPARE(grid->objectName(), fields);
        QVERIFY(box->isAncestorOf(grid));
        QToolButton* button = panel()->collapseButton(part);
        QVERIFY(button);
        const int height = box->height();
        button->click();
        QVERIFY(panel()->sectionCollapsed(part));
        QCOMPARE(panel()->collapsedHeight(part), height);
        QVERIFY(!grid->isVisible());
        QCOMPARE(button->arrowType(), Qt::DownArrow);
        QVERIFY(locate(QStringLiteral("000002")));
        QVERIFY(locate(QStringLiteral("000001")));
        QVERIFY(!grid->isVisible());
        button->click();
        QVERIFY(!panel()->sectionCollapsed(part));
        QVERIFY(grid->isVisible());
        QCOMPARE(button->arrowType(), Qt::UpArrow);
    }

    // The stored section states and attachment view style are the start's,
    // and what the user changed is what the close writes back.
    void sectionsAndViewStyleKept()
    {
        form_->close();
        form_.reset();
        writeSettings([] {
            WriteKeyBool(DeskKeys::InfoRecipient, false);
            WriteKeyInt(DeskKeys::AttachView, 2);
        });
        form_ = openRoadWindow(*root_, &road_);
        QVERIFY(form_);
        QVERIFY(panel()->sectionCollapsed(InfoSection::Recipient));
        QVERIFY(!panel()->sectionCollapsed(InfoSection::Visitor));
        QVERIFY(InfoPanel::Testing::fields(*panel(), InfoSection::Recipient)->isHidden());
        QCOMPARE(panel()->attachmentView()->viewStyle(), 2);
        panel()->btMotMainMinClick(InfoSection::Recipient);
        panel()->btMotMainMinClick(InfoSection::Status);
        panel()->attachmentView()->setViewStyle(1);
        form_->SaveSettings(QString());
        const QByteArray ini = root_->iniBytes();
        QVERIFY2(ini.contains(" Info status=0") || ini.contains(" Info status=False"), ini.constData());
        QVERIFY2(!ini.contains(" Info mottagare=0") && !ini.contains(" Info mottagare=False"), ini.constData());
        QVERIFY2(ini.contains(" Bifoga visa=1"), ini.constData());
    }

    // The stored widths of the info panel and the attachment columns and the
    // notes panel's height are the start's once the window shows, and what
    // the user changed is what the close writes back.
    void panelSizesKept()
    {
        form_->close();
        form_.reset();
        writeSettings([] {
            WriteKeyInt(DeskKeys::RightPanelWidth, 350);
            WriteKeyInt(DeskKeys::NotePanelHeight, 200);
            WriteKeyInt(DeskKeys::AttachFileName, 90);
            WriteKeyInt(DeskKeys::AttachDate, 70);
        });
        form_ = openRoadWindow(*root_);
        QVERIFY(form_);
        form_->resize(1300, 800);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        QTRY_COMPARE(panel()->notesPanelHeight(0), 200);
        QCOMPARE(panel()->widget()->width(), 350);
        QCOMPARE(panel()->attachmentView()->columnWidth(0), 90);
        QCOMPARE(panel()->attachmentView()->columnWidth(1), 70);
        panel()->setNotesPanelHeight(180);
        panel()->attachmentView()->setColumnWidth(1, 60);
        form_->SaveSettings(QString());
        const QByteArray ini = root_->iniBytes();
        QVERIFY2(ini.contains("Right Panel Width=350"), ini.constData());
        QVERIFY2(ini.contains("Note Panel Height=180"), ini.constData());
        QVERIFY2(ini.contains("Bifoga Filnamn=90"), ini.constData());
        QVERIFY2(ini.contains("Bifoga Datum=60"), ini.constData());
    }

    // The page icons say whether the row has notes, an address, a photo
    // and attachments.
    void tabIcons_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QList<int>>("icons"); // notes, address, photo, attachments
        QTest::newRow("all of them") << "000001" << QList<int> { 0, 1, 2, 6 };
        QTest::newRow("none") << "000002" << QList<int> { 3, 4, 5, 7 };
    }
    void tabIcons()
    {
        QFETCH(QString, id);
        QFETCH(QList<int>, icons);
        QVERIFY(WritePersonNotes(QStringLiteral("000001"), QStringLiteral("Allergisk")));
        QVERIFY(WriteAddress(QStringLiteral("000001"), QStringLiteral("Inköp"), QString(), QString(), QString(),
            QString(), QString(), QString(), QString()));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QDir().mkpath(DeskSettings().imageFolder);
        QVERIFY(picture.save(PersonSignatureFile(DeskSettings().imageFolder, QStringLiteral("000001")), "JPG"));
        writeFile(root_->path(QStringLiteral("Attachments/000001/avtal.pdf")));
        panel()->setPageVisible(InfoPage::Image, true);
        const QString other = id == u"000001" ? QStringLiteral("000002") : QStringLiteral("000001");
        QVERIFY(locate(other));
        QVERIFY(locate(id));
        const QList<int> shown = { panel()->tabIconIndex(InfoPage::Notes), panel()->tabIconIndex(InfoPage::Address),
            panel()->tabIconIndex(InfoPage::Image), panel()->tabIconIndex(InfoPage::Attachments) };
        QCOMPARE(shown, icons);
        QVERIFY(!panel()->pageIcon(InfoPage::Notes).isNull());
    }

    // A row whose pages keep their icons gives the page tabs no icon again
    // (each icon given lays the tabs out and repaints the whole panel, and a
    // refresh sets the photo page's icon twice: the list's, then its own);
    // a row whose icons change shows the new ones, and tells them at once.
    void pageIconsSetWhenChanged_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("changed");
        QTest::newRow("same icons") << "000003" << "000002" << false;
        QTest::newRow("other icons") << "000001" << "000002" << true;
        QTest::newRow("back again") << "000002" << "000001" << true;
    }
    void pageIconsSetWhenChanged()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, changed);
        QVERIFY(WritePersonNotes(QStringLiteral("000001"), QStringLiteral("Allergisk")));
        QVERIFY(WriteAddress(QStringLiteral("000001"), QStringLiteral("Inköp"), QString(), QString(), QString(),
            QString(), QString(), QString(), QString()));
        panel()->setPageVisible(InfoPage::Image, true);
        auto* pages = form_->findChild<QTabWidget*>(QStringLiteral("pcInfo"));
        QVERIFY(pages);
        const QList<InfoPage> iconPages = { InfoPage::Notes, InfoPage::Address, InfoPage::Image, InfoPage::Attachments };
        const auto indexes = [&] {
            QList<int> shown;
            for (InfoPage page : iconPages)
                shown << panel()->tabIconIndex(page);
            return shown;
        };
        QVERIFY(locate(from));
        form_->RefreshInfoPanel(); // the notes written since the row was shown
        const QList<int> before = indexes();
        const qint64 notesBefore = panel()->pageIcon(InfoPage::Notes).cacheKey();
        QCoreApplication::processEvents();

        int paints = 0;
        PaintCount counter(&paints);
        pages->tabBar()->installEventFilter(&counter);
        QVERIFY(locate(to));
        QCOMPARE(indexes() != before, changed);
        QCOMPARE(panel()->pageIcon(InfoPage::Notes).cacheKey() != notesBefore, changed);
        QCoreApplication::processEvents();
        pages->tabBar()->removeEventFilter(&counter);
        QCOMPARE(paints > 0, changed);
        for (InfoPage page : iconPages) {
            const int tab = pages->indexOf(panel()->page(page));
            QCOMPARE(pages->tabIcon(tab).cacheKey(), panel()->pageIcon(page).cacheKey());
        }
    }

    // A tab switch refreshes the panels once, for the visit it returns to:
    // the recipient's row (its record and notes), the visit's and person's
    // notes and the address are each read once, and the page shows that
    // visit's notes (tabs kept).
    void tabSwitchReadsThePanelsOnce_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("Aktiva to Alla") << "Aktiva" << "Alla";
        QTest::newRow("Alla to Dagens") << "Alla" << "Dagens";
        QTest::newRow("Dagens to Aktiva") << "Dagens" << "Aktiva";
    }
    void tabSwitchReadsThePanelsOnce()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        // "Dagens" lists the day of Bo's booking, also when the run crosses midnight.
        const HeldClock onVisitDay(root_->visitDay());
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        QVERIFY(DbExec(SqlStatement(QStringLiteral("UPDATE [Besokare] SET [ID_MOTTAG] = 'M7' WHERE [ID] = '000002'")), db));
        QVERIFY(WriteRecipient("M7", "Lund", "Lisa", "Inköp", "", "", "", "", "", "0"));
        QVERIFY(WriteRecipientNotes(QStringLiteral("M7"), QStringLiteral("Ring\tförst")));
        QVERIFY(WritePersonNotes(QStringLiteral("000002"), QStringLiteral("Bo\tallergisk")));
        QVERIFY(WriteAddress(QStringLiteral("000002"), QStringLiteral("Inköp"), QString(), QString(), QString(),
            QString(), QString(), QString(), QString()));
        form_->listArea()->selectTabByKey(from);
        form_->listArea()->tabActArcChange();
        QVERIFY(locate(QStringLiteral("000001")));
        QVERIFY(locate(QStringLiteral("000002")));
        const int idVisit = form_->listArea()->visits()->text(QStringLiteral("ID_Visit")).toInt();
        if (HasAntIdVisit && idVisit > 0)
            QVERIFY(WriteVisitNotes(idVisit, QStringLiteral("Besök\tnr 2"), false, QString()));

        QHash<QString, int> reads;
        const QRegularExpression table(QStringLiteral("\\bfrom\\s+[\\[`\"]?(mottag|ant|adress)[\\]`\"]?(\\s|$)"),
            QRegularExpression::CaseInsensitiveOption);
        const DbStatementObserver before = SetDbStatementObserver([&](const QString& connection, const QString& text) {
            if (connection != TfrmDbLite::kConnectionName)
                return;
            if (const QRegularExpressionMatch m = table.match(text); m.hasMatch())
                ++reads[m.captured(1).toLower()];
        });
        const auto restore = qScopeGuard([&] { SetDbStatementObserver(before); });
        form_->listArea()->selectTabByKey(to);
        form_->listArea()->tabActArcChange();
        SetDbStatementObserver(before);

        QCOMPARE(form_->listArea()->visits()->text(QStringLiteral("ID")), QStringLiteral("000002"));
        QCOMPARE(reads.value(QStringLiteral("mottag")), 1);
        QCOMPARE(reads.value(QStringLiteral("ant")), 1);
        QCOMPARE(reads.value(QStringLiteral("adress")), 1);
        QCOMPARE(panel()->recipientNotesShown(), QStringLiteral("Ring\tförst"));
        QCOMPARE(panel()->personNotesShown(), QStringLiteral("Bo\tallergisk"));
        QCOMPARE(panel()->visitNotesShown(), HasAntIdVisit && idVisit > 0 ? QStringLiteral("Besök\tnr 2") : QString());
        QCOMPARE(panelText(*form_, InfoSection::Recipient, QStringLiteral("enamn")), QStringLiteral("Lund"));
        QCOMPARE(panel()->tabIconIndex(InfoPage::Address), 1);
        QCOMPARE(panel()->tabIconIndex(InfoPage::Notes), 0);
    }

    // "Visa" shows the files as large or small icons, a list or the detailed
    // list; its button steps through the styles; a file chosen among the
    // icons is the one "Ta bort" deletes.
    void attachmentViewStyles()
    {
        writeFile(root_->path(QStringLiteral("Attachments/000001/avtal.pdf")));
        writeFile(root_->path(QStringLiteral("Attachments/000001/karta.png")));
        QVERIFY(locate(QStringLiteral("000002")));
        QVERIFY(locate(QStringLiteral("000001")));
        AttachmentView* view = panel()->attachmentView();
        QStackedWidget* views = AttachmentView::Testing::views(*view);
        QMenu* styles = AttachmentView::Testing::viewMenu(*view);
        QListWidget* icons = AttachmentView::Testing::icons(*view);
        // "Bifoga visa" is 0 when nothing is stored: large icons.
        QCOMPARE(view->viewStyle(), 0);
        styles->actions().at(3)->trigger(); // "Detaljerad lista"
        QCOMPARE(views->currentWidget(), AttachmentView::Testing::details(*view));
        styles->actions().at(0)->trigger(); // "Ikoner"
        QCOMPARE(views->currentWidget(), icons);
        QCOMPARE(icons->viewMode(), QListView::IconMode);
        QCOMPARE(icons->iconSize(), QSize(32, 32));
        QCOMPARE(itemsOf(icons), QStringList({ "avtal.pdf", "karta.png" }));
        QCOMPARE(AttachmentView::Testing::viewButton(*view)->property("Tag").toInt(), 0);
        QList<int> steps;
        for (int i = 0; i < 4; ++i) {
            AttachmentView::Testing::viewButton(*view)->click();
            steps << view->viewStyle();
        }
        QCOMPARE(steps, QList<int>({ 1, 2, 3, 0 }));
        emit styles->aboutToShow();
        QCOMPARE(styles->defaultAction(), styles->actions().at(0));

        icons->setCurrentRow(1);
        auto* remove = AttachmentView::Testing::deleteButton(*view);
        QVERIFY(remove->isEnabled());
        remove->click();
        QVERIFY(!QFile::exists(root_->path(QStringLiteral("Attachments/000001/karta.png"))));
        QVERIFY(QFile::exists(root_->path(QStringLiteral("Attachments/000001/avtal.pdf"))));
        QCOMPARE(itemsOf(icons), QStringList({ "avtal.pdf" }));
    }

    // A page from SANE's test scanner becomes an attachment under the name
    // of the date and time, where the save dialog says; saved outside the
    // person's folder it is copied there. Cancelled, nothing is saved; a
    // scanner that cannot be opened says so.
    void scanAttachment_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("saveAs"); // "" proposed, "-" cancelled, else a path below the root
        QTest::addColumn<QString>("listed"); // suffix of the one file listed; "" none
        QTest::newRow("proposed name") << "test:0" << "" << "jpg";
        QTest::newRow("PNG elsewhere") << "test:1" << "ut/skannad.png" << "png";
        QTest::newRow("cancelled") << "test:0" << "-" << "";
        QTest::newRow("no such scanner") << "test:9" << "" << "";
    }
    void scanAttachment()
    {
        QFETCH(QString, device);
        QFETCH(QString, saveAs);
        QFETCH(QString, listed);
        pointSaneAt("test\n");
        QVERIFY(locate(QStringLiteral("000002")));
        AttachmentView* view = panel()->attachmentView();
        emit AttachmentView::Testing::scannerMenu(*view)->aboutToShow();
        QStringList sources;
        for (QAction* item : AttachmentView::Testing::scannerMenu(*view)->actions())
            sources << item->text();
        QVERIFY2(sources.contains(QStringLiteral("test:0")), qPrintable(sources.join(u',')));
        QDir().mkpath(root_->path(QStringLiteral("ut")));
        QString proposed;
        view->setSaveChooser([&](const QString& name) {
            proposed = name;
            return saveAs.isEmpty() ? name : saveAs == u"-" ? QString() : root_->path(saveAs);
        });
        if (device == u"test:9")
            prompter_->setNextAnswer(IDOK);
        QCOMPARE(view->scanFrom(device), !listed.isEmpty());
        const QString folder = root_->path(QStringLiteral("Attachments/000002"));
        const QStringList files = QDir(folder).entryList(QDir::Files);
        if (listed.isEmpty()) {
            QVERIFY(files.isEmpty());
            QCOMPARE(view->fileNames().size(), 0);
            if (device == u"test:9")
                QVERIFY(prompter_->asked().last().text.contains(QStringLiteral("test:9")));
            return;
        }
        QCOMPARE(files.size(), 1);
        QCOMPARE(QFileInfo(files.first()).suffix(), listed);
        QCOMPARE(view->fileNames().size(), 1);
        // The proposed name is the date and time, with nothing a file name cannot hold.
        QVERIFY2(QFileInfo(proposed).fileName().contains(QRegularExpression(QStringLiteral(
                     "^\\d{4}-\\d\\d-\\d\\d \\d\\d\\.\\d\\d\\.\\d\\d\\.jpg$"))),
            qPrintable(proposed));
        const QImage scanned(QDir(folder).filePath(files.first()));
        QVERIFY2(scanned.width() > 10 && scanned.height() > 10,
            qPrintable(QStringLiteral("%1 x %2").arg(scanned.width()).arg(scanned.height())));
        QVERIFY(!scanned.allGray()); // scanned in colour
    }

    // A scanner that sends red, green and blue one after the other gives
    // the same picture as one that sends them together.
    void scannerFormats_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("three passes") << QByteArray("three-pass true\nthree-pass-order RGB\n");
        QTest::newRow("three passes, blue first") << QByteArray("three-pass true\nthree-pass-order BGR\n");
    }
    void scannerFormats()
    {
        QFETCH(QByteArray, settings);
        pointSaneAt("test\n");
        ScannedImage plain;
        QString error;
        QVERIFY2(ScanImage(QStringLiteral("test:0"), &plain, &error), qPrintable(error));
        QVERIFY(plain.color);
        pointSaneAt("test\n", settings);
        ScannedImage other;
        QVERIFY2(ScanImage(QStringLiteral("test:0"), &other, &error), qPrintable(error));
        QCOMPARE(other.color, true);
        QCOMPARE(QSize(other.width, other.height), QSize(plain.width, plain.height));
        int differ = -1;
        for (int i = 0; i < plain.pixels.size() && differ < 0; ++i)
            if (plain.pixels.at(i) != other.pixels.at(i))
                differ = i;
        QVERIFY2(differ < 0, qPrintable(QStringLiteral("byte %1: %2 against %3, line %4").arg(differ)
            .arg(uchar(other.pixels.at(qMax(0, differ)))).arg(uchar(plain.pixels.at(qMax(0, differ)))).arg(plain.bytesPerLine)));
    }

    // Without a scanner the scan menu says so instead of being empty.
    void noScanner()
    {
        pointSaneAt("");
        AttachmentView* view = panel()->attachmentView();
        emit AttachmentView::Testing::scannerMenu(*view)->aboutToShow();
        QCOMPARE(AttachmentView::Testing::scannerMenu(*view)->actions().size(), 1);
        QCOMPARE(AttachmentView::Testing::scannerMenu(*view)->actions().first()->text(), QStringLiteral("Ingen skanner hittades"));
        QVERIFY(!AttachmentView::Testing::scannerMenu(*view)->actions().first()->isEnabled());
    }

    // On the import page the panel shows the chosen file's fields: the
    // visitor and status fields in their lists, the recipient by its id or
    // by the file's names, the address; nothing of the visit under it.
    void importFileInfo_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("visitor");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("recipientNotes");
        QTest::newRow("recipient by id")
            << "4:Ek\t5:Eva\t11:Möte\t16:2026-12-17\t42:M1\t51:Inköp\t58:eva@ek.se\t"
            << QStringList { "Möte", "Ek", "Eva", "", "", "", "", "", "", "" } << "Lind" << "Ring först";
        QTest::newRow("names in the file") << "4:Ek\t43:Holm\t44:Per\t45:Ekonomi\t"
                                           << QStringList { "", "Ek", "", "", "", "", "", "", "", "" } << "Holm"
                                           << "";
        QTest::newRow("nothing chosen") << "" << QStringList() << "" << "";
    }
    void importFileInfo()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, visitor);
        QFETCH(QString, recipient);
        QFETCH(QString, recipientNotes);
        QVERIFY(DataRoot::insert(QStringLiteral("Mottag"), { { "ID_MOTTAG", "M1" }, { "ENAMN", "Lind" }, { "FNAMN", "Lo" } }));
        QVERIFY(WriteRecipientNotes(QStringLiteral("M1"), QStringLiteral("Ring först")));
        QVERIFY(WritePersonNotes(QStringLiteral("000001"), QStringLiteral("Allergisk")));
        QVERIFY(locate(QStringLiteral("000001")));
        QTreeWidget* files = form_->listArea()->importList();
        auto* item = new QTreeWidgetItem(files, { QStringLiteral("besok1.txt"), line });
        if (!line.isEmpty())
            files->setCurrentItem(item);
        form_->listArea()->showImportPage();
        panel()->UpdateInfoPanel();
        bool shown = false;
        QCOMPARE(panel()->importVisitorLines(&shown), visitor);
        QVERIFY(shown);
        QVERIFY(!InfoPanel::Testing::fields(*panel(), InfoSection::Visitor)->isVisible());
        QCOMPARE(panelText(*form_, InfoSection::Recipient, QStringLiteral("enamn")), recipient);
        QCOMPARE(panel()->recipientNotesShown(), recipientNotes);
        QCOMPARE(panel()->personNotesShown(), QString());
        QCOMPARE(form_->infoPanel()->addressShown().value(0), LayoutFieldOf(line, 51));
        QCOMPARE(form_->infoPanel()->addressShown().value(7), LayoutFieldOf(line, 58));
        if (!line.isEmpty())
            QCOMPARE(panel()->importStatusLines().first(), LayoutFieldOf(line, 16));

        // Back on the data page the visit shows again.
        form_->listArea()->showDataPage();
        panel()->UpdateInfoPanel();
        panel()->importVisitorLines(&shown);
        QVERIFY(!shown);
        QVERIFY(InfoPanel::Testing::fields(*panel(), InfoSection::Visitor)->isVisible());
        QCOMPARE(panelText(*form_, InfoSection::Visitor, QStringLiteral("enamn")), QStringLiteral("Andersson"));
        QCOMPARE(panel()->personNotesShown(), QStringLiteral("Allergisk"));
    }

    // "Ny besökare" on the import page registers the chosen file: the dialog
    // gets its fields, the file goes to "done" and the list shows its data
    // page again.
    void newVisitorFromImportFile()
    {
        const QString external = root_->path(QStringLiteral("extern"));
        DeskSettings().externalFolder = external;
        writeFile(QDir(external).filePath(QStringLiteral("besok1.txt")), "4:Ek\t5:Eva\t");
        QTreeWidget* files = form_->listArea()->importList();
        files->setCurrentItem(new QTreeWidgetItem(files, { QStringLiteral("besok1.txt"), QStringLiteral("4:Ek\t5:Eva\t") }));
        form_->listArea()->showImportPage();
        road_.dialogAnswers = { QStringLiteral("ENAMN=Ek\tFNAMN=Eva\t") };
        QVERIFY(!form_->road()->NewVisitor(QString()));
        QCOMPARE(road_.lastNumbered, QStringLiteral("4:Ek\t5:Eva\t"));
        QCOMPARE(DataRoot::count(QStringLiteral("Besokare"), QStringLiteral("ENAMN = 'Ek'")), 1);
        QVERIFY(QFile::exists(QDir(external).filePath(QStringLiteral("done/besok1.txt"))));
        QCOMPARE(files->topLevelItemCount(), 0);
        QVERIFY(!form_->listArea()->importPageShown());
    }

    // A name with an accent above a capital is drawn whole in the visitor
    // section: the label is tall enough for the ring of Å and the dots of Ö,
    // not only for the font's plain letters.
    void accentedNamesDrawnWhole_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("surname") << QStringLiteral("enamn") << false << QStringLiteral("Öberg");
        QTest::newRow("first name") << QStringLiteral("fnamn") << false << QStringLiteral("Åsa");
        QTest::newRow("caption") << QStringLiteral("Arende") << true << QStringLiteral("Ärende");
    }
    void accentedNamesDrawnWhole()
    {
        QFETCH(QString, field);
        QFETCH(bool, caption);
        QFETCH(QString, text);
        QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
            { { "ID", "000007" }, { "ID_PERSON", "000007" }, { "ENAMN", "Öberg" }, { "FNAMN", "Åsa" }, { "STATUS", "0" } }));
        form_->listArea()->btGetClick();
        QVERIFY(locate(QStringLiteral("000007")));
        QTest::qWait(50);
        QLabel* shown = caption ? InfoPanel::Testing::caption(*panel(), InfoSection::Visitor, field)
                                : InfoPanel::Testing::value(*panel(), InfoSection::Visitor, field);
        QVERIFY(shown);
        QCOMPARE(shown->text(), text);
        QVERIFY(shown->isVisible());
        // Every pixel row the text inks when drawn with room all round is
        // inked in the label too: nothing of the accents is cut away.
        const QImage drawn = shown->grab().toImage();
        QImage free(drawn.width(), drawn.height() * 3, QImage::Format_ARGB32);
        free.fill(drawn.pixel(drawn.width() - 1, 0));
        {
            QPainter painter(&free);
            painter.setFont(shown->font());
            painter.setPen(shown->palette().color(shown->foregroundRole()));
            painter.drawText(QRect(0, drawn.height(), free.width(), drawn.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
        QCOMPARE(inkedRows(drawn), inkedRows(free));
    }

    // The pictures to look at: the main window with a group chosen, and the
    // info panel with two sections collapsed, in the folder ZZ_SHOTS names.
    void renders()
    {
        QVERIFY(DataRoot::insert(QStringLiteral("Mottag"),
            { { "ID_MOTTAG", "M1" }, { "ENAMN", "Lind" }, { "FNAMN", "Lo" }, { "COMDEP", "Ekonomi" } }));
        QVERIFY(WritePersonNotes(QStringLiteral("000002"), QStringLiteral("Har med sig två kollegor")));
        QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
            { { "ID", "000005" }, { "ID_PERSON", "000005" }, { "ENAMN", "Falk" }, { "FNAMN", "Frida" },
                { "FORETAG", "Ekbacken AB" }, { "STATUS", "1" },
                { "GILTFROM", QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + " 15:00" } }));
        writeFile(root_->path(QStringLiteral("Attachments/000002/avtal.pdf")));
        form_->listArea()->btGetClick();
        form_->listArea()->selectVisitNumbers({ QStringLiteral("000002"), QStringLiteral("000005") });
        form_->groups()->miGroupClick();
        QVERIFY(locate(QStringLiteral("000002")));
        QCOMPARE(GroupCommands::Testing::countButton(*form_->groups())->text(), QStringLiteral("Grupp (2)"));
        panel()->setPageVisible(InfoPage::Address, true);
        QTest::qWait(100);
        QVERIFY(SaveShot(form_->grab(), QStringLiteral("main-group.png")));
        panel()->btMotMainMinClick(InfoSection::Recipient);
        panel()->btMotMainMinClick(InfoSection::Status);
        QTest::qWait(50);
        QVERIFY(SaveShot(panel()->widget()->grab(), QStringLiteral("info-collapsed.png")));
        panel()->showPage(InfoPage::Attachments);
        panel()->attachmentView()->setViewStyle(0);
        QTest::qWait(50);
        QVERIFY(SaveShot(panel()->widget()->grab(), QStringLiteral("info-attachments-icons.png")));
    }

private:
    // The rows of an image holding a pixel other than the background of its
    // top right corner.
    static int inkedRows(const QImage& image)
    {
        const QRgb background = image.pixel(image.width() - 1, 0);
        int rows = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != background) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }

    static QString LayoutFieldOf(const QString& line, int number)
    {
        for (const QString& field : line.split(u'\t', Qt::SkipEmptyParts)) {
            if (field.startsWith(QString::number(number) + u':'))
                return field.mid(field.indexOf(u':') + 1);
        }
        return QString();
    }

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
    FakeRoad road_;
};

QTEST_MAIN(TestDeskInfoPanel)
#include "test_deskinfopanel.moc"
