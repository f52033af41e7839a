// The card preview in the visit dialog's panel: the card the errand names,
// drawn by the print engine and following what is typed, without the layout
// file being read again.
#include "printing/ui/cardpreview.h"

#include "printing/layoutreader.h"

#include "dbharness.h"
#include "dbmodulefixture.h"

#include "records/errandlist.h"
#include "records/ui/visitdialog.h"
#include "records/ui/visitdialoghooks.h"
#include "records/ui/tests/visitdialogtesting.h"

#include "data/dataset.h"
#include "data/upkeep.h"

#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/tests/modaldriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>
#include "foundation/tests/shots.h"

#include <cmath>

using namespace DbModuleTest;

namespace {

// Ends in a tab so that it can stand between two entries of a layout line. Without the tab the
// next entry would run into the font name.
const QString font = QStringLiteral("fnmDejaVu Sans\t");

// Builds the one layout used with a typed name. Each line is tab-separated entries of a
// three-letter key and its value, with a decimal comma in the measures. The heading is white on
// the band (col16777215), while the two [DB] texts are black (col0), so only what those texts show
// adds dark pixels as someone types.
QByteArray cardLayout()
{
    const QStringList lines {
        QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\tori2"),
        QStringLiteral("typshp\tlft0,00\ttop0,00\twid85,60\thei10,00\tbcl16711680\tpcl-1\tpsz0,00\tknd0"),
        QStringLiteral("typftx\tlft3,00\ttop1,80\twid60,00\thei7,00\t") + font + QStringLiteral("fsz5,00\tfst1\tcol16777215\tdatBESÖKARE"),
        QStringLiteral("typdtx\tlft3,00\ttop16,00\twid80,00\thei8,00\t") + font + QStringLiteral("fsp16\tfst1\tcol0\tdatFörnamn[DB]"),
        QStringLiteral("typdtx\tlft3,00\ttop28,00\twid80,00\thei6,00\t") + font + QStringLiteral("fsp12\tfst0\tcol0\tdatÄrende[DB]"),
    };
    // The bytes are written as Windows-1252 with CRLF line ends, since the texts and field names
    // hold Swedish letters. A field name encoded in another way would not match "Förnamn".
    return Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Dark pixels of the panel: the typed name adds its letters.
int darkPixels(const QImage& image)
{
    // The count only means something as a difference between two pictures of the same panel. qGray
    // weighs red, green and blue 11:16:5 over 32, so pure blue gives 39 and pure red 87. Both lie
    // below 100, and a card's coloured band is therefore counted before and after alike. The dark
    // grey frame (128) is not counted.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 100;
    return dark;
}

// The card's frame on a panel: the dark grey rectangle around it.
QRect cardRect(QWidget* panel)
{
    // grab() renders the whole widget, including what is scrolled out of its box, so a card larger
    // than the window is still measured in full.
    const QImage image = panel->grab().toImage();
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::darkGray))
                found |= QRect(x, y, 1, 1);
    // Takes one pixel off each side, leaving the card inside its frame: a frame of 344 x 218 gives
    // 342 x 216. With no frame pixel at all the result has the size -2 x -2, which no expected
    // card size equals.
    return found.adjusted(1, 1, -1, -1);
}

// Returns a number of pixels, not a fraction. Only exact matches count, so blended pixels at the
// edge of a band or a letter are left out, and the limits used with it stay below the full area.
int colourShare(QWidget* panel, const QColor& colour)
{
    const QImage image = panel->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour;
    return count;
}

// The preview draws the same on either engine; the dialog's storage is tested elsewhere.
void sqliteOnly()
{
    // The column must be there under this name: the tests here that open a database with
    // ZZ_OPEN_TEST_DB all have an "engine" column in their data.
    QTest::addColumn<DbHarness::Engine>("engine");
    QTest::newRow("sqlite") << DbHarness::Engine::Sqlite;
}

// Pixels are rounded halves to even, like the engine's.
int evenRound(double value)
{
    // nearbyint follows the current rounding mode, by default halves to even. At 25 % the width
    // 85.5 becomes 86, but at 75 % the width 256.5 becomes 256, where std::round would give 257.
    return int(std::nearbyint(value));
}

// A card of 85.6 x 54 mm: 342 x 216 pixels at 100 %.
QSize cardPixelsAt(int zoom)
{
    // The zoom is applied to the already rounded 342 and not to 85.6 x 4 = 342.4. The difference
    // shows at large zooms: 400 % gives 1368, while 342.4 x 4 would round to 1370.
    return QSize(evenRound(zoom / 100.0 * 342), evenRound(zoom / 100.0 * 216));
}

} // namespace

// Most tests here put errands and layout files in place, set up a ModalDriver and then call
// EditVisit, which returns once the driver's function has rejected the dialog. backSideAndZoom
// instead builds the preview on two plain widgets without a database. The members below are set up
// once and shared by all the tests.
class TestCardPreview : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Declared after prompter_, so it is destroyed first and the prompter outlives the scope that
    // points to it. The desk and its scope below keep the same order.
    std::unique_ptr<Prompt::Scope> promptScope_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    // The rooms beside the dialog, as an installation without them.
    VisitDialogHooks rooms_;
    // Holds the layout files for the whole run. Files stay from one test to the next, so a test
    // writes the ones it needs itself and does not rely on what an earlier one left or removed.
    QTemporaryDir root_;

    // Truncates, so a layout can be written again under the same name with shorter content. The
    // file is closed when the function returns, and a preview built after the call reads it
    // complete. A QVERIFY that fails here marks the test as failed but only leaves this helper;
    // the calling test goes on.
    void writeLayout(const QString& name, const QStringList& lines)
    {
        QFile file(root_.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    }

    // Fram.vma: a blue band at the top, with the back side Baksida.vmc: a red
    // band at the bottom and a composite text. Enkel.vma: a front alone, blue
    // band too.
    void writeFrontAndBack()
    {
        // Colours are numbers with blue in the high byte: 16711680 is 255 x 65536, pure blue, and
        // 255 is pure red. The header names the back side without its extension; the file itself
        // is Baksida.vmc.
        writeLayout(QStringLiteral("Fram.vma"),
            { QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00\tbakBaksida"),
                QStringLiteral("typshp\tlft0\ttop0\twid85,6\thei10\tbcl16711680\tpcl-1\tpsz0\tknd0") });
        // The band starts at 44 mm and is 10 mm high, so it ends at the card's lower edge of 54
        // mm. The text below it contains the field Namn, which backSideAndZoom fills in to see the
        // back change.
        writeLayout(QStringLiteral("Baksida.vmc"),
            { QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00"),
                QStringLiteral("typshp\tlft0\ttop44\twid85,6\thei10\tbcl255\tpcl-1\tpsz0\tknd0"),
                QStringLiteral("typftx\tlft3\ttop10\twid80\thei10\t") + font
                    + QStringLiteral("fsz6\tfst1\tcol0\tdat!!special:ft\"Hej \"!kd\"Namn\"!") });
        writeLayout(QStringLiteral("Enkel.vma"),
            { QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00"),
                QStringLiteral("typshp\tlft0\ttop0\twid85,6\thei10\tbcl16711680\tpcl-1\tpsz0\tknd0") });
    }

private slots:
    // Runs once before the first test. The prompter, the desk and the hooks must be in place
    // before a dialog opens, and the folders must point into root_ before a layout is looked up by
    // its bare file name.
    void initTestCase()
    {
        promptScope_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        desk_.user = QStringLiteral("reception");
        VisitDialogHooksScope::install(&rooms_);
        // With the clock fixed, whatever reads the time through Clock gets the same moment on
        // every run.
        Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(9, 30)));
        SetAppFolder(root_.path());
        // This folder and the image folder are given with a trailing separator, the application
        // folder above without one.
        SetEngineFolder(root_.path() + QLatin1Char('/'));
        SetVisitImageFolder(root_.filePath(QStringLiteral("Image")) + QLatin1Char('/'));
        VisitDialogConfig() = VisitDialogSettings();
    }

    void cleanupTestCase()
    {
        CloseDatabase();
        Clock::reset();
    }

    void panelShowsTheCardAndFollowsTyping_data() { sqliteOnly(); }
    void panelShowsTheCardAndFollowsTyping()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(openModuleOn(t));
        QFile file(root_.filePath(QStringLiteral("Kort.vma")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cardLayout());
        // Closed by hand because the file object lives on while the dialog is open; otherwise the
        // layout could still sit in its write buffer when the preview reads it.
        file.close();
        QSqlQuery q(t.db());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', 'Kort.vma')")));

        // Set only at the end of the driver's function. A check that fails inside it returns from
        // the function alone, and a dialog that never opens does not run it; in both cases the
        // flag stays false and the QVERIFY after EditVisit fails the test.
        bool ran = false;
        // Has to exist before EditVisit is called, since that call does not return until the
        // dialog is closed.
        ModalDriver driver(QStringLiteral("dlgEditNew"), [&](QDialog* dialog) {
            auto* d = as<TdlgEditNew>(dialog);
            const auto& ui = VisitUi(d);
            ui.pcRight->setCurrentIndex(0);
            d->resize(900, 600);
            d->show();
            QApplication::processEvents();
            const QImage before = ui.pFram->grab().toImage();
            // The blue band of the card is on the panel.
            int blue = 0;
            for (int x = 0; x < before.width(); ++x)
                for (int y = 0; y < before.height() / 2; ++y)
                    blue += before.pixelColor(x, y) == QColor(0, 0, 255);
            // At 100 % the band covers about 342 x 40 = 13680 pixels, so 500 asks only for a clear
            // trace of it.
            QVERIFY2(blue > 500, qPrintable(QString::number(blue)));

            // The layout is not read again: a changed file leaves the card as it was.
            QFile::remove(root_.filePath(QStringLiteral("Kort.vma")));
            // The text goes into the dialog's first name box, not into the preview, so the whole
            // way from the edit to the card's "Förnamn[DB]" text is tested.
            qobject_cast<QLineEdit*>(d->FindFieldEditByName(QStringLiteral("fnamn")))->setText(QStringLiteral("Åsa Ölund"));
            QApplication::processEvents();
            const QImage after = ui.pFram->grab().toImage();
            QVERIFY2(darkPixels(after) > darkPixels(before) + 200,
                qPrintable(QStringLiteral("%1 -> %2").arg(darkPixels(before)).arg(darkPixels(after))));
            SaveShot(d->grab(), QStringLiteral("visitdialog-cardpreview.png"));
            ran = true;
            d->reject();
        });
        EditVisit(NewVisitor, QString());
        QVERIFY(ran);
        // No question was put to the user on the way, neither over the removed layout file nor on
        // cancelling.
        QVERIFY(prompter_.asked().isEmpty());
    }

    // The preview shows the card the badge prints on: the errand's own layout,
    // else the default registration layout, also on a first day with no
    // errands at all.
    void previewTakesTheErrandsLayoutOrTheDefault_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("errands"); // errand TAB layout, ';' between rows
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("defaultLayout");
        QTest::addColumn<QColor>("band"); // the band drawn, or none for no card
        QTest::newRow("no errands: the default") << DbHarness::Engine::Sqlite << QString() << QString() << QStringLiteral("Enkel.vma") << QColor(0, 0, 255);
        QTest::newRow("errand without a layout: the default")
            << DbHarness::Engine::Sqlite << QStringLiteral("Möte\t") << QStringLiteral("Möte") << QStringLiteral("Enkel.vma") << QColor(0, 0, 255);
        // Rod.vma differs from the default Enkel.vma in the colour of its band, so the colour on
        // the panel tells which of the two files was drawn.
        QTest::newRow("errand with its own")
            << DbHarness::Engine::Sqlite << QStringLiteral("Möte\tRod.vma") << QStringLiteral("Möte") << QStringLiteral("Enkel.vma") << QColor(255, 0, 0);
        // Saknas.vma is never written. The invalid QColor() stands for "no card" and is tested
        // with isValid() below.
        QTest::newRow("default missing: no card") << DbHarness::Engine::Sqlite << QString() << QString() << QStringLiteral("Saknas.vma") << QColor();
    }

    void previewTakesTheErrandsLayoutOrTheDefault()
    {
        QFETCH(QString, errands);
        QFETCH(QString, chosen);
        QFETCH(QString, defaultLayout);
        QFETCH(QColor, band);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(openModuleOn(t));
        writeFrontAndBack();
        writeLayout(QStringLiteral("Rod.vma"),
            { QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00"),
                QStringLiteral("typshp\tlft0\ttop0\twid85,6\thei10\tbcl255\tpcl-1\tpsz0\tknd0") });
        QSqlQuery q(t.db());
        // Without errands the loop does not run and the table gets no row from this test. "Möte"
        // followed by a tab gives the errand "Möte" with an empty layout, as the second section
        // takes all that follows the first tab.
        for (const QString& row : errands.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            q.prepare(QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES (?, ?)"));
            q.addBindValue(row.section(QLatin1Char('\t'), 0, 0));
            q.addBindValue(row.section(QLatin1Char('\t'), 1));
            QVERIFY(q.exec());
        }
        // A global that outlives the test, so its old value is kept here and the new one set
        // before the dialog opens.
        const QString before = DefaultRegistrationLayout;
        DefaultRegistrationLayout = defaultLayout;

        bool ran = false;
        ModalDriver driver(QStringLiteral("dlgEditNew"), [&](QDialog* dialog) {
            auto* d = as<TdlgEditNew>(dialog);
            const auto& ui = VisitUi(d);
            if (!chosen.isEmpty())
                ui.cbAr->setCurrentText(chosen);
            ui.pcRight->setCurrentIndex(0);
            d->resize(900, 600);
            d->show();
            QApplication::processEvents();
            // isVisible() is true only when the widget and all its parents are shown, which is why
            // the page is selected, the dialog shown and the events processed first.
            QCOMPARE(ui.nbPreview->isVisible(), band.isValid());
            // With a card or without, the side and zoom bar heads the page.
            const int barTop = ui.btFram->mapTo(ui.tsLayout, QPoint(0, 0)).y();
            QVERIFY2(barTop < ui.tsLayout->height() / 4, qPrintable(QString::number(barTop)));
            if (band.isValid())
                QVERIFY2(colourShare(ui.pFram, band) > 500, qPrintable(QString::number(colourShare(ui.pFram, band))));
            ran = true;
            d->reject();
        });
        EditVisit(NewVisitor, QString());
        // Put back before QVERIFY(ran), since a failing QVERIFY returns at once and would leave
        // this row's default to the tests that follow.
        DefaultRegistrationLayout = before;
        QVERIFY(ran);
    }

    // The visit dialog's card preview gets the recipient under every name the
    // badge's print values give it, with the same values: a layout field such
    // as "Mottagare Epost" shows on the badge and in the dialog alike.
    void previewAndBadgeShareTheRecipientNames_data() { sqliteOnly(); }
    // Collects the same names by two ways: the preview's fields after the recipient is picked in
    // the dialog, and the badge's print values for a stored visit that refers to the same
    // recipient. The two are then compared name by name.
    void previewAndBadgeShareTheRecipientNames()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(openModuleOn(t));
        QSqlQuery q(t.db());
        // The columns get different values, so a name that took its value from the wrong column on
        // one side would show up as a difference.
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN, FNAMN, ComDep, Telefon, Extra, Extra2, Email, "
                                       "WantsEmail) VALUES ('000777', 'Vikström', 'Vera', 'Ekonomi', '0701', 'x1', 'x2', "
                                       "'vera@example.se', '1')")),
            qPrintable(q.lastError().text()));
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO Besokare (ID, ENAMN, ID_MOTTAG) VALUES ('000901', 'Berg', '000777')")),
            qPrintable(q.lastError().text()));

        const char* const names[] = { "Mottagare Efternamn", "Mottagare Enamn", "Mottagare Förnamn", "Mottagare Fnamn",
            "Mottagare Företag", "Mottagare ComDep", "Mottagare Avdelning", "Mottagare Telefon", "Mottagare Extra",
            "Mottagare Extra2", "Mottagare E-post", "Mottagare Epost", "Mottagare Email", "Mottagare E-mail",
            "Mottagare WantsEmail" };
        QHash<QString, QString> shown;
        ModalDriver driver(QStringLiteral("dlgEditNew"), [&](QDialog* d) {
            auto* dialog = as<TdlgEditNew>(d);
            dialog->RecipientPicked(QStringLiteral("000777"));
            // The fields are read while the dialog is still open and kept in shown, so the
            // comparison can wait until the dialog has closed.
            const CardPreview* preview = TdlgEditNew::Testing::preview(dialog);
            for (const char* name : names)
                shown.insert(QString::fromUtf8(name), preview->field(QString::fromUtf8(name)));
            d->reject();
        });
        EditVisit(NewVisitor, QString());
        QVERIFY(driver.ran());

        Dataset row;
        QVERIFY(row.open(t.db(), SqlStatement(QStringLiteral("select * from [Besokare] where [ID] = ?"), { QStringLiteral("000901") })));
        QHash<QString, QString> badge;
        // Each line is a name, a tab and a value. The value is all that follows the first tab, so
        // further tabs stay in it. If a name comes twice, the later line wins.
        for (const QString& line : VisitPrintValueLines(row))
            badge.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1));
        for (const char* name : names) {
            const QString key = QString::fromUtf8(name);
            // Must come before the comparison: a name missing on both sides would give two empty
            // strings, and those compare as equal.
            QVERIFY2(!badge.value(key).isEmpty(), name);
            QCOMPARE(shown.value(key), badge.value(key));
        }
        QCOMPARE(badge.value(QStringLiteral("Mottagare Epost")), QStringLiteral("vera@example.se"));
        QVERIFY(!badge.contains(QStringLiteral("Mottagare PassVer")));
    }

    // The size button's menu and the zoom box: each sets the zoom and the
    // caption, and the card on the front panel takes that size; Auto fits it
    // into the panel's box without scroll bars.
    void zoomButtons_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        // A row fills either menuItem or typed. The test goes by menuItem: when that is empty it
        // types into the zoom box instead.
        QTest::addColumn<QString>("menuItem");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("zoom");
        // Zoom 0 stands for Auto, here and in the expected captions.
        for (const int zoom : { 0, 25, 50, 75, 100, 125, 150, 200, 300, 400 }) {
            const QString text = zoom ? QString::number(zoom) + QStringLiteral(" %") : QStringLiteral("Auto");
            QTest::addRow("menu %s", qPrintable(text)) << DbHarness::Engine::Sqlite << text << QString() << zoom;
        }
        const auto typed = [](const char* row, const QString& text, int zoom) {
            QTest::newRow(row) << DbHarness::Engine::Sqlite << QString() << text << zoom;
        };
        typed("typed 150 %", QStringLiteral("150 %"), 150);
        typed("typed 60 %, not in the menu", QStringLiteral("60 %"), 60);
        typed("typed Auto", QStringLiteral("Auto"), 0);
        // Text that is neither "Auto" nor a number with a percent sign ends at 100 %, which is
        // also the zoom the dialog opens with.
        typed("typed number without %", QStringLiteral("75"), 100);
        typed("typed word", QStringLiteral("stor"), 100);
        // 0 % means Auto and is not raised to the lower limit. Other numbers are held within 25 to
        // 400, as the next two rows show.
        typed("typed 0 % fits", QStringLiteral("0 %"), 0);
        typed("typed too large", QStringLiteral("5000 %"), 400);
        typed("typed too small", QStringLiteral("5 %"), 25);
    }

    void zoomButtons()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(openModuleOn(t));
        writeFrontAndBack();
        QSqlQuery q(t.db());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', 'Fram.vma')")));
        QFETCH(QString, menuItem);
        QFETCH(QString, typed);
        QFETCH(int, zoom);
        const QString shown = zoom ? QString::number(zoom) + QStringLiteral(" %") : QStringLiteral("Auto");

        bool ran = false;
        ModalDriver driver(QStringLiteral("dlgEditNew"), [&](QDialog* d) {
            d->resize(1000, 640);
            QApplication::processEvents();
            const auto& ui = VisitUi(as<TdlgEditNew>(d));
            QToolButton* size = ui.btLaySize;
            QComboBox* box = ui.cbVisaPerc;
            QScrollArea* frontBox = ui.sbFram;
            QWidget* front = ui.pFram;
            QVERIFY(size && box && frontBox && size->menu());
            QCOMPARE(size->menu()->objectName(), QStringLiteral("pmLaySize"));
            // The dialog opens at 100 %.
            QCOMPARE(size->text(), QStringLiteral("Storlek: 100 %"));
            QCOMPARE(cardRect(front).size(), cardPixelsAt(100));
            QStringList items;
            for (QAction* item : size->menu()->actions())
                items << item->text();
            QCOMPARE(items.join(QLatin1Char('|')), QStringLiteral("Auto|25 %|50 %|75 %|100 %|125 %|150 %|200 %|300 %|400 %"));

            if (!menuItem.isEmpty()) {
                for (QAction* item : size->menu()->actions()) {
                    if (item->text() == menuItem)
                        item->trigger();
                }
            } else {
                // Without selecting all first, the typed text would be mixed with the "100 %"
                // already in the box.
                box->lineEdit()->selectAll();
                QTest::keyClicks(box->lineEdit(), typed);
                QTest::keyClick(box->lineEdit(), Qt::Key_Return);
            }
            QApplication::processEvents();
            // Return in a dialog can also press its default button. Here it must only take the
            // zoom and leave the dialog open.
            QVERIFY(d->isVisible());
            QCOMPARE(size->text(), QStringLiteral("Storlek: ") + shown);
            QCOMPARE(box->currentText(), shown);
            const QRect card = cardRect(front);
            if (zoom == 0) {
                // Fitted: min((H - 8) / 216, (W - 4) / 342) x 100 - 2 percent of the box.
                const QSize room = frontBox->viewport()->size();
                QCOMPARE(front->size(), room);
                // The percentage is rounded before the 2 is taken off. A box of 604 x 300 gives
                // min(292 / 216, 600 / 342) = 1.352, so 135 - 2 = 133 %, and a card of 455 x 287
                // pixels that stays inside the box.
                const int fitted = evenRound(qMin((room.height() - 8) / 216.0, (room.width() - 4) / 342.0) * 100) - 2;
                QCOMPARE(card.size(), cardPixelsAt(fitted));
                QVERIFY(QRect(QPoint(), room).contains(card));
                QVERIFY(!frontBox->horizontalScrollBar()->isVisible() && !frontBox->verticalScrollBar()->isVisible());
            } else {
                // At 400 % the card is 1368 x 864 pixels, wider than the 1000 asked for the
                // dialog, so the scroll bar check below meets cards that fit as well as cards that
                // do not.
                QCOMPARE(card.size(), cardPixelsAt(zoom));
                // A card larger than its box scrolls.
                QCOMPARE(frontBox->horizontalScrollBar()->isVisible(), front->width() > frontBox->width());
            }
            if (menuItem == QLatin1String("200 %") || menuItem == QLatin1String("Auto"))
                SaveShot(d->grab(), QStringLiteral("visitdialog-cardpreview-zoom-%1.png").arg(zoom));
            ran = true;
            d->reject();
        });
        EditVisit(NewVisitor, QString());
        QVERIFY(ran);
    }

    // "Baksida" shows the back of a layout that has one and is disabled for
    // one without; "Framsida" goes back to the front. An errand without a
    // card layout shows no card.
    void frontAndBackPages_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("hasFront");
        QTest::addColumn<bool>("hasBack");
        QTest::newRow("with back side") << DbHarness::Engine::Sqlite << QStringLiteral("Fram.vma") << true << true;
        QTest::newRow("front only") << DbHarness::Engine::Sqlite << QStringLiteral("Enkel.vma") << true << false;
        // An errand without a layout falls back to DefaultRegistrationLayout, so this row needs
        // that global to name no card. The test that changes it restores it.
        QTest::newRow("no card layout") << DbHarness::Engine::Sqlite << QString() << false << false;
    }

    void frontAndBackPages()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(openModuleOn(t));
        writeFrontAndBack();
        QFETCH(QString, layout);
        QFETCH(bool, hasFront);
        QFETCH(bool, hasBack);
        QSqlQuery q(t.db());
        q.prepare(QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', ?)"));
        q.addBindValue(layout);
        QVERIFY(q.exec());

        bool ran = false;
        ModalDriver driver(QStringLiteral("dlgEditNew"), [&](QDialog* dialog) {
            auto* d = as<TdlgEditNew>(dialog);
            const auto& ui = VisitUi(d);
            QApplication::processEvents();
            QToolButton* frontButton = ui.btFram;
            QToolButton* backButton = ui.btBak;
            QStackedWidget* pages = ui.nbPreview;
            QVERIFY(frontButton && backButton && pages);
            QCOMPARE(frontButton->text(), QStringLiteral("Framsida"));
            QCOMPARE(backButton->text(), QStringLiteral("Baksida"));
            QCOMPARE(backButton->isEnabled(), hasBack);
            QCOMPARE(ui.pFram->isVisible(), hasFront);
            // The band is 10 mm high, 40 pixels at 100 %, so it fills about 342 x 40. Asking for
            // 342 x 35 leaves room for blended edges but still requires nearly the whole band.
            if (hasFront)
                QVERIFY(colourShare(ui.pFram, QColor(0, 0, 255)) > 342 * 35);

            // Clicked in every row. Where the button is disabled the click must change nothing:
            // the front stays for a layout without a back, and both panels stay hidden without a
            // card.
            QTest::mouseClick(backButton, Qt::LeftButton);
            QApplication::processEvents();
            QCOMPARE(ui.pBak->isVisible(), hasBack);
            QCOMPARE(ui.pFram->isVisible(), hasFront && !hasBack);
            if (hasBack) {
                // The back's red band, at the dialog's zoom.
                QVERIFY(colourShare(ui.pBak, QColor(255, 0, 0)) > 342 * 35);
                QCOMPARE(cardRect(ui.pBak).size(), cardPixelsAt(100));
                SaveShot(d->grab(), QStringLiteral("visitdialog-cardpreview-back.png"));
            }
            QTest::mouseClick(frontButton, Qt::LeftButton);
            QApplication::processEvents();
            QCOMPARE(ui.pFram->isVisible(), hasFront);
            QVERIFY(!ui.pBak->isVisible());
            ran = true;
            d->reject();
        });
        EditVisit(NewVisitor, QString());
        QVERIFY(ran);
    }

    // A card with a back side: both panels drawn at 4 pixels per millimetre
    // times the zoom, the fitted zoom taken from the front's box, and a typed
    // value reaching the back's composite text without a file being read.
    void backSideAndZoom()
    {
        writeFrontAndBack();
        // Owns both panels as their parent. The preview is declared after it and so is destroyed
        // first, while the panels it draws on still exist.
        QWidget window;
        window.resize(1500, 600);
        auto* front = new QWidget(&window);
        auto* back = new QWidget(&window);
        front->setGeometry(0, 0, 700, 500);
        back->setGeometry(750, 0, 700, 500);
        // Hidden at the start, so that the check after build() shows that build itself brings the
        // back panel up.
        back->hide();
        window.show();
        const std::unique_ptr<CardPreview> preview = NewPanelCardPreview();
        QVERIFY(preview->build(QStringLiteral("Fram.vma"), front, back));
        QVERIFY(back->isVisible());
        QApplication::processEvents();

        QCOMPARE(cardRect(front).size(), QSize(342, 216));
        QCOMPARE(cardRect(back).size(), QSize(342, 216));
        // Blue band on the front, red band on the back.
        QVERIFY(colourShare(front, QColor(0, 0, 255)) > 342 * 35);
        // No red on the front: the two sides have not been swapped or drawn over each other.
        QCOMPARE(colourShare(front, QColor(255, 0, 0)), 0);
        QVERIFY(colourShare(back, QColor(255, 0, 0)) > 342 * 35);

        // Fit into 700 x 500: min(492 / 216, 696 / 342) x 100 - 2 = 202 %.
        preview->zoom(0);
        QApplication::processEvents();
        // 696 / 342 is the smaller ratio, 203.5 percent, rounded to 204 and less 2 gives 202. Then
        // 2.02 x 342 = 690.84 becomes 691 and 2.02 x 216 = 436.32 becomes 436.
        QCOMPARE(cardRect(front).size(), QSize(691, 436));
        QCOMPARE(cardRect(back).size(), QSize(691, 436));
        preview->zoom(50);
        // A negative zoom keeps the one in force: the card stays at 50 %, 171 x 108 pixels.
        preview->zoom(-1);
        QApplication::processEvents();
        QCOMPARE(cardRect(front).size(), QSize(171, 108));

        preview->zoom(100);
        QApplication::processEvents();
        const int before = darkPixels(back->grab().toImage());
        // Removed before the field is set, so the new text can only come from the layout already
        // in memory.
        QFile::remove(root_.filePath(QStringLiteral("Baksida.vmc")));
        preview->setField(QStringLiteral("Namn"), QStringLiteral("Eva Åberg"));
        QApplication::processEvents();
        const QImage after = back->grab().toImage();
        QVERIFY2(darkPixels(after) > before + 100, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(darkPixels(after))));
        SaveShot(window.grab(), QStringLiteral("cardpreview-front-back.png"));

        // A layout without a back side hides the back panel.
        QVERIFY(preview->build(QStringLiteral("Enkel.vma"), front, back));
        QVERIFY(!back->isVisible());

        // The back side and the size are their own entries of the header,
        // not the letters "bak" and "wid" inside the template's name.
        writeLayout(QStringLiteral("Mall.vma"), { QStringLiteral("typcsz\tver4.20\tmalwidebaksida\twid85,60\thei54,00\tbakBaksida") });
        // Has to be written again, as the file was removed above. In "malwidebaksida" a plain
        // search for "wid" would give "ebaksida" as the width, and one for "bak" would give "sida"
        // as the back side's name.
        writeLayout(QStringLiteral("Baksida.vmc"), { QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00") });
        QVERIFY(preview->build(QStringLiteral("Mall.vma"), front, back));
        QVERIFY(back->isVisible());
        QApplication::processEvents();
        QCOMPARE(cardRect(front).size(), QSize(342, 216));
    }
};

// Creates the QApplication that the widgets need and runs the private slots in the order they are
// declared. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestCardPreview)
#include "test_cardpreview.moc"
