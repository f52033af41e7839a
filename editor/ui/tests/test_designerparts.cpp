// The editor's parts as the designer window shows them, worked with the
// mouse and the keys: the property pages following the selection and their
// changes undone, the object menu's move, copy and paste, the layout
// browser behind the template's "...", and a label sheet and a list made in
// the window, saved and printed to PDF by the label-sheet and list jobs.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "editor/layoutproperties.h"
#include "editor/ui/designcanvas.h"
#include "editor/ui/designerentry.h"
#include "editor/ui/designerparts.h"
#include "editor/ui/designerwindow.h"
#include "editor/ui/editordialogs.h"
#include "editor/ui/layoutpreview.h"
#include "editor/ui/layoutpropertydialogs.h"
#include "editor/ui/propertytoolbars.h"
#include "foundation/inifile.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "layout/layoutfile.h"
#include "printing/engine.h"
#include "printing/labelsheetjob.h"
#include "printing/layoutreader.h"
#include "printing/listjob.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include <functional>

#include "designerrun.h"
#include "designertesting.h"
#include "dialogtesttools.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "pdfchecks.h"

ZZ_DIALOG_TESTING(TdlgPreViewLayouts)
ZZ_DIALOG_TESTING(TdlgMove)
ZZ_DIALOG_TESTING(TdlgCardSize)
ZZ_DIALOG_TESTING(TdlgListProp)
ZZ_DIALOG_TESTING(TdlgEditCol)
ZZ_DIALOG_TESTING(TdlgMag)

namespace {

// How the window is asked for its layout's dialog.
enum class WindowWay { DoubleClick, BackgroundMenu, EncodingButton, LayoutPropertiesButton };

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// A new object of a tool placed with the mouse centred on a point of the card.
void place(DesignerWindow* w, ToolOf tool, QPoint at)
{
    click(toolButton(w, tool));
    QTest::mouseMove(w->canvas(), at);
    QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, at);
}

// Types into a box of a page as the user does: click, select all, type.
void typeInto(QWidget* box, const QString& text)
{
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

QStackedWidget* notebook(DesignerWindow* w)
{
    return notebookOf(w);
}

// The shown page holds every control in its width (none in the tool bar's
// overflow: its extension button stays hidden).
bool pageFits(DesignerWindow* w)
{
    for (const QToolButton* b : notebook(w)->currentWidget()->findChildren<QToolButton*>()) {
        if (b->inherits("QToolBarExtension") && b->isVisible())
            return false;
    }
    return true;
}

QString record(DesignerWindow* w, int index)
{
    return w->controller().document().at(index).object.line().text();
}

QString field(const QString& line, const QString& key)
{
    return LayoutLine::parse(line).value(key);
}

// The record of one object, as a file line, after the window was closed.
QString savedLine(const QString& file, const QString& typ)
{
    Layout layout;
    if (!ReadLayoutFile(file, &layout, nullptr, nullptr))
        return QString();
    for (const LayoutObject& line : layout.lines()) {
        if (line.line().typ() == typ)
            return line.line().text();
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(WindowWay)

class TestDesignerParts : public DesignerTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesFollowTheSelection_data();
    void pagesFollowTheSelection();
    void toolRightPressSelectsItsKind();
    void pageChangesAreUndone();
    void imagePageOnAPicture();
    void moveByTheObjectMenu();
    void copyAndPaste();
    void pictureCopiedToAnotherWindow();
    void templateComesFromTheLayoutBrowser();
    void layoutDialogsOfTheWindow_data();
    void layoutDialogsOfTheWindow();
    void encodingIsSaved();
    void labelSheetMadeInTheWindow();
    void listMadeInTheWindow();

private:
    // The card of the page tests: a text, a shape and a barcode.
    QString cardFile();

};

void TestDesignerParts::init()
{
    startDesignerTest();
    SetEngineFolder(dir_->path() + QLatin1Char('/'));
}

void TestDesignerParts::cleanup()
{
    QVERIFY(!DesignerWindow::current());
    SetColumnDialogRunner({});
    stopDesignerTest();
}

QString TestDesignerParts::cardFile()
{
    return writeLayout(QStringLiteral("card.vmb"),
        QStringLiteral("typcsz\twid85,6\thei54\r\n"
                       "typftx\tlft5\ttop5\twid30\thei6\tfnmDejaVu Sans\tfsp11\tfst0\tcol0\tdatHej\r\n"
                       "typshp\tlft50\ttop5\twid20\thei10\tbcl-1\tpcl0\tpsz0,25\tknd0\r\n"
                       "typbam\tlft5\ttop30\twid40\thei12\tbtpCode128\tang0\ttdt123456\tdat123456\r\n"));
}

void TestDesignerParts::pagesFollowTheSelection_data()
{
    // Points in editor pixels (4 per mm) on the objects of cardFile().
    QTest::addColumn<QList<QPoint>>("clicks"); // the second and later with Shift
    QTest::addColumn<QString>("page");
    QTest::newRow("a text") << QList<QPoint> { { 40, 30 } } << "tbText";
    QTest::newRow("a shape") << QList<QPoint> { { 240, 40 } } << "tbShape";
    QTest::newRow("a barcode") << QList<QPoint> { { 60, 140 } } << "tbBarcode";
    QTest::newRow("a text and a shape") << QList<QPoint> { { 40, 30 }, { 240, 40 } } << "Nada";
    QTest::newRow("the card") << QList<QPoint> { { 300, 200 } } << "Nada";
}

void TestDesignerParts::toolRightPressSelectsItsKind()
{
    // A right press on "Figur" adds every shape to the selection (the text
    // stays selected); on "Markera" it empties the selection.
    const QString file = writeLayout(QStringLiteral("figurer.vmb"),
        QStringLiteral("typcsz\twid85,6\thei54\r\n"
                       "typftx\tlft5\ttop5\twid30\thei6\tfnmDejaVu Sans\tfsp11\tfst0\tcol0\tdatHej\r\n"
                       "typshp\tlft50\ttop5\twid20\thei10\tbcl-1\tpcl0\tpsz0,25\tknd0\r\n"
                       "typshp\tlft50\ttop30\twid20\thei10\tbcl-1\tpcl0\tpsz0,25\tknd4\r\n"));
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            DesignController& c = w->controller();
            QTest::mousePress(toolButton(w, { ShapeTool }), Qt::RightButton);
            QCOMPARE(c.selection().size(), 2);
            QCOMPARE(notebook(w)->currentWidget()->objectName(), QStringLiteral("tbShape"));
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
            QTest::mousePress(toolButton(w, { ShapeTool }), Qt::RightButton);
            QCOMPARE(c.selection().size(), 3);
            QCOMPARE(notebook(w)->currentWidget()->objectName(), QStringLiteral("Nada"));
            QTest::mousePress(toolButton(w, { SelectTool }), Qt::RightButton);
            QVERIFY(c.selection().isEmpty());
            w->reject();
        });
    QVERIFY(run.shown);
}

void TestDesignerParts::pagesFollowTheSelection()
{
    QFETCH(QList<QPoint>, clicks);
    QFETCH(QString, page);
    const QString file = cardFile();
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            for (int i = 0; i < clicks.size(); ++i)
                QTest::mouseClick(w->canvas(), Qt::LeftButton, i ? Qt::ShiftModifier : Qt::NoModifier, clicks[i]);
            QWidget* current = notebook(w)->currentWidget();
            QVERIFY(current->isVisible());
            QCOMPARE(current->objectName(), page);
            if (page == QLatin1String("tbBarcode")) {
                auto* types = PageParts::barcodeType(notebookOf(w));
                QStringList items;
                for (int i = 0; i < types->count(); ++i)
                    items.append(types->itemText(i));
                QCOMPARE(items, QStringList({ "Code39", "Interleaved2of5", "EAN128", "Code128", "Plessey", "DataMatrix", "QrCode", "EAN13" }));
                QCOMPARE(types->currentText(), QStringLiteral("Code128"));
            }
            w->reject();
        });
    QVERIFY(run.shown);
}

void TestDesignerParts::pageChangesAreUndone()
{
    // The bold button and the font size of the text page each make one
    // step; undo takes them back in turn, redo brings the last again; OK
    // saves what the card shows.
    const QString file = cardFile();
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
            const QString before = record(w, 0);
            QTest::mouseClick(PageParts::boldButton(notebookOf(w)), Qt::LeftButton);
            QCOMPARE(field(record(w, 0), QStringLiteral("fst")), QStringLiteral("1"));
            auto* size = PageParts::fontSize(notebookOf(w));
            typeInto(size->lineEdit(), QStringLiteral("20"));
            QCOMPARE(field(record(w, 0), QStringLiteral("fsp")), QStringLiteral("20"));
            // The text grew to its font.
            QVERIFY(w->controller().document().at(0).rect.height() > 24);
            QVERIFY(w->controller().modified());
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
            auto* undo = WindowParts::undoButton(w);
            // "2" then "20": the size box wrote each text typed.
            for (int i = 0; i < 2; ++i)
                QTest::mouseClick(undo, Qt::LeftButton);
            QCOMPARE(field(record(w, 0), QStringLiteral("fsp")), QStringLiteral("11"));
            QCOMPARE(field(record(w, 0), QStringLiteral("fst")), QStringLiteral("1"));
            QTest::mouseClick(undo, Qt::LeftButton);
            QCOMPARE(record(w, 0), before);
            QTest::mouseClick(WindowParts::redoButton(w), Qt::LeftButton);
            QCOMPARE(field(record(w, 0), QStringLiteral("fst")), QStringLiteral("1"));
            // The page shows the record the undo left.
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
            QVERIFY(PageParts::boldButton(notebookOf(w))->isChecked());
            QVERIFY(shoot(w, QStringLiteral("designer-window-card-text.png")));
            QVERIFY(pageFits(w));
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 140));
            QVERIFY(shoot(w, QStringLiteral("designer-window-card-barcode.png")));
            QVERIFY(pageFits(w));
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(240, 40));
            QVERIFY(shoot(w, QStringLiteral("designer-window-card-shape.png")));
            QVERIFY(pageFits(w));
            QTest::mouseClick(WindowParts::okButton(w), Qt::LeftButton);
        });
    QVERIFY(run.shown);
    QVERIFY(run.result);
    QCOMPARE(field(savedLine(file, QStringLiteral("ftx")), QStringLiteral("fst")), QStringLiteral("1"));
    QCOMPARE(field(savedLine(file, QStringLiteral("ftx")), QStringLiteral("fsp")), QStringLiteral("11"));
}

void TestDesignerParts::imagePageOnAPicture()
{
    // A fixed bitmap picture shows the image page; "#7:Uppe till vänster"
    // makes it transparent from its top left corner, undone step by step;
    // the picture is exported by the object menu as the file it was read from.
    const QString logo = path(QStringLiteral("logo.bmp"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    for (int y = 5; y < 15; ++y) {
        for (int x = 10; x < 30; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    }
    QVERIFY(picture.save(logo, "BMP"));
    const QString file = writeLayout(QStringLiteral("bild.vmb"),
        QStringLiteral("typcsz\twid85,6\thei54\r\ntypfim\tlft10\ttop10\twid40\thei20\trat1\tang0\tdat") + logo + QStringLiteral("\r\n"));
    QString exported;
    SetExportFileChooser([&](const QString& proposed, QWidget*) {
        exported = proposed;
        return path(QStringLiteral("ut.bmp"));
    });
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
            QCOMPARE(notebook(w)->currentWidget()->objectName(), QStringLiteral("tbImage"));
            QVERIFY(pageFits(w));
            const QString before = record(w, 0);
            auto* colour = PageParts::transparentColour(notebookOf(w));
            QVERIFY(colour->isEnabled());
            const int corner = colour->findText(QStringLiteral("#7:Uppe till vänster"));
            QVERIFY(corner > 0);
            colour->setFocus();
            while (colour->currentIndex() != corner)
                QTest::keyClick(colour, Qt::Key_Down);
            QCOMPARE(field(record(w, 0), QStringLiteral("trp")), QStringLiteral("7"));
            QVERIFY(PageParts::magicButton(notebookOf(w))->isEnabled());
            QVERIFY(shoot(w, QStringLiteral("designer-window-card-image.png")));
            // The red around is gone, the blue middle stays.
            const QImage card = w->canvas()->grab().toImage();
            QCOMPARE(QColor(card.pixel(50, 50)), QColor(Qt::white));
            QCOMPARE(QColor(card.pixel(120, 80)), QColor(Qt::blue));
            // The keys passed "#1:Nere till vänster" on the way: two steps.
            QTest::mouseClick(WindowParts::undoButton(w), Qt::LeftButton);
            QCOMPARE(field(record(w, 0), QStringLiteral("trp")), QStringLiteral("1"));
            QTest::mouseClick(WindowParts::undoButton(w), Qt::LeftButton);
            QCOMPARE(record(w, 0), before);

            QTest::mousePress(w->canvas(), Qt::RightButton, Qt::NoModifier, QPoint(80, 80));
            QTest::mouseRelease(w->canvas(), Qt::RightButton, Qt::NoModifier, QPoint(80, 80));
            QMenu* menu = w->objectMenu();
            QTRY_VERIFY(menu->isVisible());
            QAction* exportPicture = MenuParts::exportPictureItem(partsOf(w));
            QVERIFY(exportPicture->isVisible());
            exportPicture->trigger();
            menu->hide();
            w->reject();
        });
    QVERIFY(run.shown);
    SetExportFileChooser({});
    QCOMPARE(exported, QStringLiteral("logo.bmp"));
    QFile original(logo), copy(path(QStringLiteral("ut.bmp")));
    QVERIFY(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original.readAll());
}

void TestDesignerParts::moveByTheObjectMenu()
{
    // "Flytta..." moves by millimetres (X 2,5 and Y -1: 10 pixels right, 4
    // up at 100 %) as one undo step; a text offers "Ange som ledtext...",
    // a shape does not.
    const QString file = cardFile();
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(240, 40));
            const QRect before = w->controller().document().at(1).rect;
            QTest::mousePress(w->canvas(), Qt::RightButton, Qt::NoModifier, QPoint(240, 40));
            QTest::mouseRelease(w->canvas(), Qt::RightButton, Qt::NoModifier, QPoint(240, 40));
            QMenu* menu = w->objectMenu();
            QTRY_VERIFY(menu->isVisible());
            QVERIFY(!MenuParts::textAsLabelItem(partsOf(w))->isVisible());
            SetEditorDialogRunner([](QDialog* dialog) {
                auto& ui = UiAs<TdlgMove>(dialog);
                ui.Edit1->setText(QStringLiteral("2,5"));
                ui.Edit2->setText(QStringLiteral("-1"));
                dialog->accept();
                return true;
            });
            MenuParts::moveItem(partsOf(w))->trigger();
            menu->hide();
            QCOMPARE(w->controller().document().at(1).rect, before.translated(10, -4));
            QCOMPARE(field(record(w, 1), QStringLiteral("lft")), QStringLiteral("52,50"));
            QTest::mouseClick(WindowParts::undoButton(w), Qt::LeftButton);
            QCOMPARE(w->controller().document().at(1).rect, before);

            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
            QTest::mousePress(w->canvas(), Qt::RightButton, Qt::NoModifier, QPoint(40, 30));
            QTest::mouseRelease(w->canvas(), Qt::RightButton, Qt::NoModifier, QPoint(40, 30));
            QTRY_VERIFY(menu->isVisible());
            QVERIFY(MenuParts::textAsLabelItem(partsOf(w))->isVisible());
            menu->hide();
            w->reject();
        });
    QVERIFY(run.shown);
}

void TestDesignerParts::copyAndPaste()
{
    // Ctrl+C and Ctrl+V in the window: the copy arrives selected, 2 mm
    // further per repeated paste; undo takes a paste away again.
    const QString file = cardFile();
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            DesignController& c = w->controller();
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(240, 40));
            const QRect shape = c.document().at(1).rect;
            QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            QVERIFY2(prompter_.asked().isEmpty(), qPrintable(prompter_.asked().value(0).text));
            QCOMPARE(c.document().count(), 4);
            QCOMPARE(c.selection().objects(), QList<qint64> { c.document().at(3).id });
            QCOMPARE(c.document().at(3).rect, shape.translated(8, 8));
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(c.document().count(), 5);
            QCOMPARE(c.document().at(4).rect, shape.translated(16, 16));
            QCOMPARE(notebook(w)->currentWidget()->objectName(), QStringLiteral("tbShape"));
            QTest::mouseClick(WindowParts::undoButton(w), Qt::LeftButton);
            QCOMPARE(c.document().count(), 4);
            w->reject();
        });
    QVERIFY(run.shown);
}

void TestDesignerParts::pictureCopiedToAnotherWindow()
{
    // A picture copied in one designer window arrives in the next one where
    // it stood (no offset from another window), selected, with its picture:
    // saved, the card carries the picture's bytes.
    const QString logo = path(QStringLiteral("logo.bmp"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(logo, "BMP"));
    const QString source = writeLayout(QStringLiteral("bild.vmb"),
        QStringLiteral("typcsz\twid85,6\thei54\r\ntypfim\tlft10\ttop10\twid40\thei20\trat1\tang0\tdat") + logo + QStringLiteral("\r\n"));
    QRect copied;
    Run run = runDesigner([&] { return EditLayout(source, source, QString(), QString()); },
        [&](DesignerWindow* w) {
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
            copied = w->controller().document().at(0).rect;
            QTest::keyClick(w, Qt::Key_C, Qt::ControlModifier);
            w->reject();
        });
    QVERIFY(run.shown);
    QFile::remove(logo); // what arrives is the copy's own picture
    const QString file = cardFile();
    run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            DesignController& c = w->controller();
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(c.document().count(), 4);
            QCOMPARE(c.document().at(3).rect, copied);
            QCOMPARE(c.selection().objects(), QList<qint64> { c.document().at(3).id });
            const PictureObject* pasted = c.document().at(3).object.as<PictureObject>();
            QVERIFY(pasted);
            QImage shown;
            QVERIFY(shown.loadFromData(FindLayoutPicture(c.document().source(), pasted->file)));
            QCOMPARE(shown.pixel(5, 5), picture.pixel(5, 5));
            QTest::mouseClick(WindowParts::okButton(w), Qt::LeftButton);
        });
    QVERIFY(run.result);
    Layout saved;
    QVERIFY(ReadLayoutFile(file, &saved, nullptr, nullptr));
    QCOMPARE(saved.objects().size(), 4);
    const PictureObject* kept = saved.objects().last()->as<PictureObject>();
    QVERIFY(kept);
    QVERIFY(!FindLayoutPicture(saved, kept->file).isEmpty());
}

void TestDesignerParts::templateComesFromTheLayoutBrowser()
{
    // The "..." of the template list opens the browser of layout pictures
    // on the layout's folder; the chosen template is stored in the header.
    const QString file = cardFile();
    writeLayout(QStringLiteral("Mall A.vmm"), QStringLiteral("typcsz\twid210\thei297\r\n"));
    bool browsed = false;
    SetEditorDialogRunner([&](QDialog* dialog) {
        if (dialog->objectName() != QLatin1String("dlgCardSize")) {
            dialog->accept();
            return true;
        }
        QTimer::singleShot(0, [&] {
            auto* browser = qobject_cast<TdlgPreViewLayouts*>(QApplication::activeModalWidget());
            auto& ui = UiOf(browser);
            QVERIFY(browser);
            browsed = true;
            browser->fill();
            QTRY_VERIFY(!browser->filling());
            QCOMPARE(ui.lvLayouts->count(), 1);
            ui.lvLayouts->setCurrentRow(0);
            QTest::mouseClick(ui.btOK, Qt::LeftButton);
        });
        auto& ui = UiAs<TdlgCardSize>(dialog);
        QTest::mouseClick(ui.gbMould->findChild<QToolButton*>(), Qt::LeftButton);
        [&] { QCOMPARE(ui.cbMould->currentText(), QStringLiteral("Mall A")); }();
        dialog->accept();
        return dialog->result() == QDialog::Accepted;
    });
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            click(WindowParts::layoutPropertiesButton(w));
            QCOMPARE(w->controller().document().header().templateName, QStringLiteral("Mall A"));
            QTest::mouseClick(WindowParts::okButton(w), Qt::LeftButton);
        });
    QVERIFY(run.shown);
    QVERIFY(browsed);
    QVERIFY(run.result);
    QCOMPARE(field(savedLine(file, QStringLiteral("csz")), QStringLiteral("mal")), QStringLiteral("Mall A"));
}

void TestDesignerParts::layoutDialogsOfTheWindow_data()
{
    // How the window reaches the dialog of its layout's kind.
    QTest::addColumn<QString>("file");
    QTest::addColumn<WindowWay>("how");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("card, double-click") << "card.vmb" << WindowWay::DoubleClick << "dlgCardSize";
    QTest::newRow("card, background menu") << "card.vmb" << WindowWay::BackgroundMenu << "dlgCardSize";
    QTest::newRow("card, encoding button") << "card.vmb" << WindowWay::EncodingButton << "dlgMag";
    QTest::newRow("back side, button") << "bak.vmc" << WindowWay::LayoutPropertiesButton << "dlgCardSize";
    QTest::newRow("list, button") << "lista.vml" << WindowWay::LayoutPropertiesButton << "dlgListProp";
    QTest::newRow("list, double-click") << "lista.vml" << WindowWay::DoubleClick << "dlgListProp";
    QTest::newRow("label sheet, background menu")
        << "etikett.vme" << WindowWay::BackgroundMenu << "dlgEtikProp";
}

void TestDesignerParts::layoutDialogsOfTheWindow()
{
    QFETCH(QString, file);
    QFETCH(WindowWay, how);
    QFETCH(QString, dialog);
    const QString layout = writeLayout(file, QStringLiteral("typcsz\twid85,6\thei54\r\n"));
    QStringList opened;
    bool linksShown = true;
    SetEditorDialogRunner([&](QDialog* d) {
        opened.append(d->objectName());
        if (auto* card = qobject_cast<TdlgCardSize*>(d))
            linksShown = !UiOf(card).gbMould->isHidden();
        d->reject();
        return false;
    });
    const Run run = runDesigner([&] { return EditLayout(layout, layout, QString(), QString()); },
        [&](DesignerWindow* w) {
            const QPoint empty(300, 200); // on the card, away from any object
            if (how == WindowWay::DoubleClick) {
                QTest::mouseDClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, empty);
            } else if (how == WindowWay::BackgroundMenu) {
                QTest::mousePress(w->canvas(), Qt::RightButton, Qt::NoModifier, empty);
                QTest::mouseRelease(w->canvas(), Qt::RightButton, Qt::NoModifier, empty);
                auto* menu = partsOf(w)->backgroundMenu();
                QTRY_VERIFY(menu->isVisible());
                QVERIFY(!MenuParts::exportBackgroundItem(partsOf(w))->isEnabled());
                MenuParts::layoutPropertiesItem(partsOf(w))->trigger();
                menu->hide();
            } else if (how == WindowWay::EncodingButton) {
                click(WindowParts::encodingButton(w));
            } else {
                click(WindowParts::layoutPropertiesButton(w));
            }
            QVERIFY(!w->controller().modified());
            w->reject();
        });
    QVERIFY(run.shown);
    QCOMPARE(opened, QStringList { dialog });
    // A back side links to no template, back side or chip layout.
    QCOMPARE(linksShown, !file.endsWith(QLatin1String(".vmc")));
}

void TestDesignerParts::encodingIsSaved()
{
    // "Kodning" writes the tracks into the header; OK saves them.
    const QString file = cardFile();
    SetEditorDialogRunner([](QDialog* dialog) {
        if (dialog->objectName() == QLatin1String("dlgMag"))
            typeInto(UiAs<TdlgMag>(dialog).edTr[0], QStringLiteral("%B1234^GAST^"));
        dialog->accept();
        return true;
    });
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            click(WindowParts::encodingButton(w));
            QVERIFY(w->controller().modified());
            QTest::mouseClick(WindowParts::okButton(w), Qt::LeftButton);
        });
    QVERIFY(run.result);
    Layout saved;
    QVERIFY(ReadLayoutFile(file, &saved, nullptr, nullptr));
    QCOMPARE(EncodingTracksOf(saved.header(), DataFieldList()).value(0), QStringLiteral("%B1234^GAST^"));
    QVERIFY(!savedLine(file, QStringLiteral("csz")).contains(QLatin1String("mt2")));
}

void TestDesignerParts::labelSheetMadeInTheWindow()
{
    // A new label sheet of 2 x 4 labels with 10 mm margins; a data text and
    // a Code 128 of a visit field placed on the first label with the mouse
    // and set on their pages with the keys; saved by OK and printed for 11
    // visitors: two pages, every name, a barcode on every label.
    const QString file = path(QStringLiteral("etiketter.vme"));
    SetEditorDialogRunner([](QDialog* dialog) {
        if (dialog->objectName() == QLatin1String("dlgEtikProp"))
            FillTwoByFourSheet(dialog);
        dialog->accept();
        return dialog->result() == QDialog::Accepted;
    });
    const Run run = runDesigner(
        [&] { return EditLayout(QString(), file, QString(), QStringLiteral("Namn=Namn\nNr=Nr")); },
        [&](DesignerWindow* w) {
            QCOMPARE(w->canvas()->size(), QSize(840, 1188));
            // The sheet behind: the first label framed in silver at the margins.
            const QImage card = w->canvas()->grab().toImage();
            QCOMPARE(QColor(card.pixel(100, 100)), QColor(0xC0, 0xC0, 0xC0)); // the first label
            QCOMPARE(QColor(card.pixel(20, 20)), QColor(0xC0, 0xC0, 0xC0)); // the shaded margin
            QCOMPARE(QColor(card.pixel(600, 100)), QColor(0x80, 0x80, 0x80)); // the second label

            place(w, { DataTextTool }, QPoint(200, 80));
            QCOMPARE(w->controller().document().count(), 1);
            typeInto(PageParts::textBox(notebookOf(w)), QStringLiteral("{Namn[DB]}"));
            typeInto(PageParts::fontName(notebookOf(w))->lineEdit(), QStringLiteral("DejaVu Sans"));

            place(w, { BarcodeTool }, QPoint(200, 180));
            QCOMPARE(w->controller().document().count(), 2);
            auto* type = PageParts::barcodeType(notebookOf(w));
            type->setFocus();
            while (type->currentText() != QLatin1String("Code128"))
                QTest::keyClick(type, Qt::Key_Down);
            typeInto(PageParts::barcodeData(notebookOf(w)), QStringLiteral("{Nr[DB]}"));
            QCOMPARE(field(record(w, 1), QStringLiteral("btp")), QStringLiteral("Code128"));
            QVERIFY(shoot(w, QStringLiteral("designer-window-labelsheet.png")));
            QVERIFY(pageFits(w));
            QTest::mouseClick(WindowParts::okButton(w), Qt::LeftButton);
        });
    QVERIFY(run.shown);
    QVERIFY(run.result);

    CheckElevenLabels(file, dir_->path());
    if (QTest::currentTestFailed())
        return;
    SaveShot(QImage(path(QStringLiteral("page1.png"))).scaledToWidth(600, Qt::SmoothTransformation),
        QStringLiteral("designer-window-labelsheet-pdf.png"));
}

void TestDesignerParts::listMadeInTheWindow()
{
    // A new list with two fixed columns of 70 mm made by its properties
    // dialog, opened again from the window's button (the columns are
    // still there), saved, and printed for 70 visitors: every row once, the
    // heading on every page.
    const QString file = path(QStringLiteral("lista.vml"));
    SetColumnDialogRunner([](const QStringList& fields, const QString& previous, const QString& width, bool isNew, QWidget*) {
        TdlgEditCol column(fields, previous, width, isNew);
        UiOf(column).eWidth->setText(QStringLiteral("70,00"));
        return column.entry();
    });
    int opened = 0;
    SetEditorDialogRunner([&opened](QDialog* dialog) {
        if (dialog->objectName() == QLatin1String("dlgListProp") && opened++ == 0) {
            auto& ui = UiAs<TdlgListProp>(dialog);
            ui.rbFixed->setChecked(true);
            ui.btNew->click();
            ui.btNew->click();
            ui.cbRowFont->setEditText(QStringLiteral("DejaVu Sans"));
            ui.cbColFont->setEditText(QStringLiteral("DejaVu Sans"));
        } else if (dialog->objectName() == QLatin1String("dlgListProp")) {
            [&] { QCOMPARE(UiAs<TdlgListProp>(dialog).lvColumns->topLevelItemCount(), 2); }();
        }
        dialog->accept();
        return dialog->result() == QDialog::Accepted;
    });
    const Run run = runDesigner(
        [&] { return EditLayout(QString(), file, QString(), QStringLiteral("Namn=Namn\nFöretag=Företag")); },
        [&](DesignerWindow* w) {
            QCOMPARE(w->canvas()->size(), QSize(840, 1188));
            click(WindowParts::layoutPropertiesButton(w));
            QCOMPARE(opened, 2);
            // The page behind: silver around the white table.
            const QImage card = w->canvas()->grab().toImage();
            QCOMPARE(QColor(card.pixel(10, 10)), QColor(0xC0, 0xC0, 0xC0));
            QCOMPARE(QColor(card.pixel(500, 610)), QColor(Qt::white));
            // A text on the page shows its page; undone, the list is as made.
            place(w, { TextTool }, QPoint(420, 40));
            QCOMPARE(w->controller().document().count(), 1);
            QCOMPARE(notebook(w)->currentWidget()->objectName(), QStringLiteral("tbText"));
            QVERIFY(shoot(w, QStringLiteral("designer-window-list.png")));
            QVERIFY(pageFits(w));
            while (WindowParts::undoButton(w)->isEnabled())
                QTest::mouseClick(WindowParts::undoButton(w), Qt::LeftButton);
            QCOMPARE(w->controller().document().count(), 0);
            QTest::mouseClick(WindowParts::okButton(w), Qt::LeftButton);
        });
    QVERIFY(run.shown);
    QVERIFY(run.result);
    Layout layout;
    QVERIFY(ReadLayoutFile(file, &layout, nullptr, nullptr));
    QVERIFY(layout.listTable());
    // The columns name the fields as the designer shows them.
    QCOMPARE(layout.listTable()->columnNames, QStringLiteral("Namn[DB];Företag[DB]"));
    QCOMPARE(layout.listTable()->columnWidths, QStringLiteral("70,00;70,00"));

    CheckSeventyRows(file, dir_->path());
    if (QTest::currentTestFailed())
        return;
    SaveShot(QImage(path(QStringLiteral("list1.png"))), QStringLiteral("designer-window-list-pdf.png"));
}

QTEST_MAIN(TestDesignerParts)
#include "test_designerparts.moc"
