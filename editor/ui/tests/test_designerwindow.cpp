/*
 * Drives the layout designer through real mouse and key events and checks what reaches the
 * document, the saved file and the printed card. Most window tests pass runDesigner a lambda that
 * starts EditLayout and a second one that works in the open window and ends it with ok or cancel;
 * the returned Run tells whether a window was shown and what EditLayout answered. The object list
 * dialog and the ruler are tested without a designer window. Questions and messages go to
 * prompter_, which records them and gives prepared answers, so an answer has to be set before the
 * key that raises the question.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "editor/ui/designcanvas.h"
#include "editor/ui/designerentry.h"
#include "editor/ui/designerwindow.h"
#include "editor/ui/editordialogs.h"
#include "editor/ui/objectlistdialog.h"
#include "editor/ui/ruler.h"
#include "foundation/inifile.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/tests/shots.h"
#include "layout/compositetext.h"
#include "layout/layoutfile.h"
#include "layout/objectediting.h"
#include "printing/cardjob.h"
#include "printing/engine.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "designerrun.h"
#include "designertesting.h"

#include <functional>
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgObjectList)

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file. A comparison of
// two results therefore proves something only when one of them is known to hold data, which road
// checks before it saves a second time.
QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ends the session as accepted: EditLayout then returns true and the target file is written, as
// road shows.
void ok(DesignerWindow* w)
{
    QTest::mouseClick(WindowParts::okButton(w), Qt::LeftButton);
}

// Ends the session as refused: EditLayout returns false, and the target keeps its bytes even after
// edits, as cancelLeavesBytes shows.
void cancel(DesignerWindow* w)
{
    QTest::mouseClick(WindowParts::cancelButton(w), Qt::LeftButton);
}

// Needs the zbarimg program on the path. With --raw it prints the bare data without the symbology
// in front, and trimmed() takes off the line end. If the program cannot start, the result is empty
// and the caller's comparison fails.
QString decode(const QString& png)
{
    QProcess decoder;
    decoder.start(QStringLiteral("zbarimg"), { QStringLiteral("--raw"), QStringLiteral("-q"), png });
    decoder.waitForFinished(60000);
    return QString::fromUtf8(decoder.readAllStandardOutput()).trimmed();
}

} // namespace

// Qt Test runs each private slot as a test, apart from init, cleanup and the _data slots, which
// supply the rows for the test they are named after. The class adds no state of its own; dir_ and
// prompter_ are inherited.
class TestDesignerWindow : public DesignerTestCase {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void partsKeepTheirComponentNames();
    void captions_data();
    void captions();
    void missingOpenFileStartsNothing();
    void cancelLeavesBytes();
    void toolsByKind_data();
    void toolsByKind();
    void road();
    void mouseAndKeys();
    void objectList();
    void ruler_data();
    void ruler();
    void shots_data();
    void shots();

private:

};

// Runs before every test, and before every row of a test with data, so no row sees files or
// prompts left by the one before.
void TestDesignerWindow::init()
{
    startDesignerTest();
}

void TestDesignerWindow::cleanup()
{
    // Each test must have closed its designer by now. This is checked before the teardown, while a
    // window left open can still be seen.
    QVERIFY(!DesignerWindow::current());
    stopDesignerTest();
}

void TestDesignerWindow::partsKeepTheirComponentNames()
{
    // The object tools, the top bar, the hosted window's buttons and the
    // editor's menu items keep their component names.
    DesignerWindow w(dir_->path(), DesignerSettings());
    // The second value of ToolOf tells apart the three buttons that share PhotoTool: 0 is tbPhoto,
    // 1 is tbSignature and 2 is tbVariablePicture.
    const struct {
        ToolOf tool;
        const char* name;
    } tools[] = {
        { { SelectTool }, "ToolButton1" },
        { { TextTool }, "tbFixedText" },
        { { DataTextTool }, "tbDataText" },
        { { BarcodeTool }, "tbBarcode" },
        { { ShapeTool }, "tbShape" },
        { { FixedPictureTool }, "tbFixedPicture" },
        { { PhotoTool, 2 }, "tbVariablePicture" },
        { { PhotoTool, 0 }, "tbPhoto" },
        { { PhotoTool, 1 }, "tbSignature" },
        { { CardObjectTool }, "tbCardObject" },
        { { ListObjectTool }, "tbListObject" },
        { { DataFieldTool }, "tbDataField" },
    };
    // The equal count makes the table complete: a new tool button fails here until it gets a row.
    // The cast is needed because QCOMPARE wants the same type on both sides.
    QCOMPARE(w.toolButtons().size(), int(std::size(tools)));
    for (const auto& t : tools)
        QCOMPARE(toolButton(&w, t.tool)->objectName(), QLatin1String(t.name));
    const DesignerParts* parts = partsOf(&w);
    const struct {
        const QObject* part;
        const char* name;
    } cases[] = {
        { WindowParts::layoutPropertiesButton(&w), "tLayoutProperties" },
        { WindowParts::encodingButton(&w), "btMag" },
        { WindowParts::undoButton(&w), "btUndo" },
        { WindowParts::redoButton(&w), "btRedo" },
        { WindowParts::alignButton(&w), "ToolButton8" },
        { WindowParts::positionField(&w, 0), "eLeft" },
        { WindowParts::positionField(&w, 1), "eTop" },
        { WindowParts::positionField(&w, 2), "eWidth" },
        { WindowParts::positionField(&w, 3), "eHeight" },
        { WindowParts::okButton(&w), "btOK" },
        { WindowParts::cancelButton(&w), "btCancel" },
        { w.objectMenu(), "pmObject" },
        { MenuParts::moveItem(parts), "miMove" },
        { MenuParts::textAsLabelItem(parts), "miTextAsLabel" },
        { MenuParts::exportPictureItem(parts), "miExportPicture" },
        { parts->backgroundMenu(), "pmBackground" },
        { MenuParts::layoutPropertiesItem(parts), "miLayoutProperties" },
        { MenuParts::exportBackgroundItem(parts), "miExportBackground" },
    };
    for (const auto& c : cases) {
        // A null part stops the test here, with the expected name as the message, before
        // objectName() would be called on it.
        QVERIFY2(c.part, c.name);
        QCOMPARE(c.part->objectName(), QLatin1String(c.name));
    }
}

// The first word is "Ändra" when the opened name equals the target without regard to case, and
// "Ny" otherwise, so A.vmb opened for B.vmb counts as new. The noun follows the target's
// extension, also without regard to case; a name with no extension, such as Z, gets plain
// "Layout".
void TestDesignerWindow::captions_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("caption");
    QTest::newRow("edit a list") << "X.vml" << "X.vml" << "Ändra Listlayout - X.vml";
    QTest::newRow("edit, case of the name") << "X.VMB" << "X.vmb" << "Ändra Layout - X.vmb";
    QTest::newRow("new card") << "" << "Y.vmb" << "Ny Layout - Y.vmb";
    QTest::newRow("new from another") << "A.vmb" << "B.vmb" << "Ny Layout - B.vmb";
    QTest::newRow("new without extension") << "" << "Z" << "Ny Layout - Z";
    QTest::newRow("new template") << "" << "M.VMM" << "Ny Blankettmall - M.VMM";
    QTest::newRow("new label sheet") << "" << "E.vme" << "Ny Etikettlayout - E.vme";
    QTest::newRow("new interface") << "" << "I.vmi" << "Ny Interfacelayout - I.vmi";
}

void TestDesignerWindow::captions()
{
    QFETCH(QString, open);
    QFETCH(QString, target);
    QFETCH(QString, caption);
    QString openFile;
    if (!open.isEmpty()) {
        // The file has to exist, since opening a missing one shows no window. A layout holds one
        // object per line, ended by CR LF, with fields separated by tabs. Each field is a
        // three-letter key followed directly by its value, and decimals use a comma: wid85,6 is
        // 85.6 mm.
        openFile = writeLayout(open, QStringLiteral("typcsz\twid85,6\thei54\r\ntypshp\tlft1\ttop1\twid10\thei10\tbcl-1\tpcl0\tpsz\tknd0\r\n"));
    }
    // Filled inside the callback and compared after runDesigner returns, when the window has
    // already been cancelled. A failing QCOMPARE inside a lambda would leave only the lambda, not
    // the test.
    QString seen;
    bool designArea = false;
    const Run run = runDesigner([&] { return EditLayout(openFile, path(target), QString(), QString()); },
        [&](DesignerWindow* w) {
            seen = w->windowTitle();
            designArea = w->designAreaShown();
            cancel(w);
        });
    QVERIFY(run.shown);
    QVERIFY(!run.result);
    QCOMPARE(seen, caption);
    QVERIFY(designArea);
}

void TestDesignerWindow::missingOpenFileStartsNothing()
{
    // The callback is not expected to run. Should a window open after all, ok closes it, and the
    // checks on run.shown and out.vmb then fail.
    const Run run = runDesigner([&] { return EditLayout(path(QStringLiteral("gone.vmb")), path(QStringLiteral("out.vmb")), QString(), QString()); },
        [&](DesignerWindow* w) { ok(w); });
    QVERIFY(!run.shown);
    QVERIFY(!run.result);
    QVERIFY(!QFile::exists(path(QStringLiteral("out.vmb"))));
    // The size is checked first because first() must not be called on an empty list.
    QCOMPARE(prompter_.asked().size(), 1);
    QCOMPARE(prompter_.asked().first().text, QStringLiteral("Filen %1 finns inte.").arg(path(QStringLiteral("gone.vmb"))));
}

void TestDesignerWindow::cancelLeavesBytes()
{
    // The same path is used below as source and target, so a save by mistake would overwrite the
    // very bytes being compared.
    const QString file = writeLayout(QStringLiteral("card.vmb"),
        QStringLiteral("typcsz\twid85,6\thei54\tver4.10\r\ntypshp\tlft1\ttop1\twid10\thei10\tbcl-1\tpcl0\tpsz\tknd0\r\n"));
    const QByteArray before = bytesOf(file);
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); },
        [&](DesignerWindow* w) {
            // The shape starts at 1 mm and is 10 mm wide, which is pixels 4 to 44 at 4 per mm, so
            // a click at 10, 10 selects it and the arrow key has something to move.
            QTest::mouseClick(w->canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
            QTest::keyClick(w, Qt::Key_Right);
            // Without a real change the byte comparison would prove nothing about Cancel.
            QVERIFY(w->controller().modified());
            cancel(w);
        });
    QVERIFY(run.shown);
    QVERIFY(!run.result);
    QCOMPARE(bytesOf(file), before);
}

// A tool in neither list is left unchecked, such as the variable picture in the card row. Add it
// to one of the lists to pin down its state.
void TestDesignerWindow::toolsByKind_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QList<ToolOf>>("shown");
    QTest::addColumn<QList<ToolOf>>("hidden");
    const ToolOf barcode { BarcodeTool }, photo { PhotoTool, 0 }, signature { PhotoTool, 1 },
        variable { PhotoTool, 2 }, cardObject { CardObjectTool }, dataField { DataFieldTool },
        listObject { ListObjectTool };
    QTest::newRow("card") << "c.vmb" << QList<ToolOf> { barcode, photo, signature }
                          << QList<ToolOf> { cardObject, dataField, listObject };
    QTest::newRow("template") << "m.VMM" << QList<ToolOf> { cardObject, barcode }
                              << QList<ToolOf> { dataField };
    QTest::newRow("interface") << "i.vmi" << QList<ToolOf> { dataField, signature, variable }
                               << QList<ToolOf> { barcode, photo, cardObject };
}

void TestDesignerWindow::toolsByKind()
{
    QFETCH(QString, target);
    QFETCH(QList<ToolOf>, shown);
    QFETCH(QList<ToolOf>, hidden);
    // Nothing is opened, so the kind of layout can come only from the target's extension.
    const Run run = runDesigner([&] { return EditLayout(QString(), path(target), QString(), QString()); },
        [&](DesignerWindow* w) {
            // isVisible() is true only while the window itself is on screen. The test has to run
            // inside the callback; on a closed window every check for a hidden tool would pass.
            for (const ToolOf& t : shown)
                QVERIFY2(toolButton(w, t)->isVisible(), qPrintable(toolButton(w, t)->objectName()));
            for (const ToolOf& t : hidden)
                QVERIFY2(!toolButton(w, t)->isVisible(), qPrintable(toolButton(w, t)->objectName()));
            cancel(w);
        });
    QVERIFY(run.shown);
}

void TestDesignerWindow::road()
{
    // A new card layout made with the mouse and the keys (a data text, a
    // fixed picture, a Code 128 of a visit field and a shape), saved, opened
    // and saved again unchanged, then printed to PDF by the card job with a
    // visitor's values; the text and the barcode read back.
    const QString file = path(QStringLiteral("road.vmb"));
    const QString logo = path(QStringLiteral("logo.png"));
    QImage picture(80, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(logo));
    Run run = runDesigner([&] { return EditLayout(QString(), file, QString(), QString()); },
        [&](DesignerWindow* w) {
            DesignCanvas* card = w->canvas();
            DesignController& c = w->controller();
            QCOMPARE(card->size(), QSize(342, 216)); // 85.6 x 54 mm at 4 per mm
            // The barcode: 200 x 40 pixels centred on the mouse, snapped to 1 mm.
            QTest::mouseClick(toolButton(w, { BarcodeTool }), Qt::LeftButton);
            QTest::mouseMove(card, QPoint(150, 100));
            QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(150, 100));
            QCOMPARE(c.document().count(), 1);
            QCOMPARE(c.selection().size(), 1);
            // Centred on 150, 100 the box would start at 50, 80. The left edge snaps to 48, a
            // multiple of 4 pixels, and 80 already is one.
            QCOMPARE(c.document().at(0).rect, QRect(48, 80, 200, 40));
            // Its symbology and data, as its property page would set them.
            const qint64 barcode = c.document().at(0).id;
            // bar and object are copies. Nothing reaches the document until setObject stores the
            // updated object under its id.
            BarcodePicture bar = *c.document().at(0).object.as<BarcodePicture>();
            bar.symbology = QStringLiteral("code128");
            SetEditorData(&bar, QStringLiteral("{ID[DB]}"), c.fields());
            LayoutObject object = c.document().at(0).object;
            object.update(bar);
            c.document().setObject(barcode, object, true);
            // A data text at the top.
            QTest::mouseClick(toolButton(w, { DataTextTool }), Qt::LeftButton);
            QTest::mouseMove(card, QPoint(80, 20));
            QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
            QCOMPARE(c.document().count(), 2);
            // A fixed picture from its file.
            w->setPictureChooser([&] { return logo; });
            // The chooser is in place before the tool is used and hands over the path of the
            // picture written above, so no file dialog has to be answered.
            QTest::mouseClick(toolButton(w, { FixedPictureTool }), Qt::LeftButton);
            QTest::mouseMove(card, QPoint(300, 40));
            QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(300, 40));
            QCOMPARE(c.document().count(), 3);
            // New objects go to the end, so the third one is at index 2, and its tag is the tool
            // that made it.
            QCOMPARE(c.document().at(2).tag, int(FixedPictureTool));
            // A shape, then dragged by its frame 20 pixels right and nudged up.
            QTest::mouseClick(toolButton(w, { ShapeTool }), Qt::LeftButton);
            QTest::mouseMove(card, QPoint(60, 180));
            QTest::mouseClick(card, Qt::LeftButton, Qt::NoModifier, QPoint(60, 180));
            // The shape is followed by its id and looked up again after each step, while placed
            // keeps the rectangle from before the drag to compare with.
            const qint64 shape = c.current();
            const QRect placed = c.document().find(shape)->rect;
            QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, placed.center());
            QTest::mouseMove(card, placed.center() + QPoint(20, 0));
            QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, placed.center() + QPoint(20, 0));
            // 20 pixels are 5 whole millimetres, so snapping to the grid does not change the
            // distance. Shift with an arrow then moves by a single pixel, off the grid.
            QCOMPARE(c.document().find(shape)->rect.left(), placed.left() + 20);
            QTest::keyClick(w, Qt::Key_Up, Qt::ShiftModifier);
            QCOMPARE(c.document().find(shape)->rect.top(), placed.top() - 1);
            QVERIFY(WindowParts::undoButton(w)->isEnabled());
            // The field must show exactly the text that the object holds under lft, the form used
            // in the layout file.
            QCOMPARE(WindowParts::positionField(w, 0)->text(),
                c.document().find(shape)->value(QStringLiteral("lft")));
            QVERIFY(SaveShot(w->grab(), QStringLiteral("designer-road.png")));
            ok(w);
        });
    QVERIFY(run.shown);
    QVERIFY(run.result);
    const QByteArray saved = bytesOf(file);
    QVERIFY(!saved.isEmpty());
    // Barcode, data text, picture and shape make four objects. Saving them untouched must give the
    // same bytes, so reading and writing may not reorder, round or drop anything.
    run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); }, [&](DesignerWindow* w) {
        QCOMPARE(w->controller().document().count(), 4);
        ok(w);
    });
    QVERIFY(run.result);
    QCOMPARE(bytesOf(file), saved);

    CardPrintJob card;
    // Each entry is a field name, a tab and the value. ID feeds the barcode's {ID[DB]}, and its
    // leading zeros must survive to the decoded result.
    card.record.values = QStringList { QStringLiteral("ID\t000042"), QStringLiteral("Data text\tAnna Andersson") };
    // The output path is not an argument of PrintCardJob; it comes from these settings, so they
    // must be set before the call.
    PdfSettings() = SetRecordValue(QStringLiteral("Filename"), path(QStringLiteral("road.pdf")), QString());
    QString why;
    QVERIFY2(PrintCardJob(card, file, OutputPdf, 0, 100, 0, 0, false, &why), qPrintable(why));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { path(QStringLiteral("road.pdf")), QStringLiteral("-") });
    QVERIFY(text.waitForFinished(60000));
    QVERIFY(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("Anna Andersson")));
    const QString png = path(QStringLiteral("road"));
    QProcess toppm;
    // With -singlefile the picture is named road.png, without a page number, which is the name
    // read below. 300 dpi gives the decoder enough pixels per bar.
    toppm.start(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-singlefile"),
                                                QStringLiteral("-png"), path(QStringLiteral("road.pdf")), png });
    QVERIFY(toppm.waitForFinished(60000));
    QVERIFY(SaveShot(QImage(png + QStringLiteral(".png")), QStringLiteral("designer-road-pdf.png")));
    QCOMPARE(decode(png + QStringLiteral(".png")), QStringLiteral("000042"));
}

void TestDesignerWindow::mouseAndKeys()
{
    const QString file = writeLayout(QStringLiteral("keys.vmb"),
        QStringLiteral("typcsz\twid85,6\thei54\r\n"
                       "typshp\tlft10\ttop10\twid10\thei10\tbcl-1\tpcl0\tpsz\tknd0\r\n"
                       "typshp\tlft30\ttop10\twid10\thei10\tbcl-1\tpcl0\tpsz\tknd0\r\n"));
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); }, [&](DesignerWindow* w) {
        DesignCanvas* card = w->canvas();
        DesignController& c = w->controller();
        // A rubber band from the empty card over both.
        QTest::mousePress(card, Qt::LeftButton, Qt::NoModifier, QPoint(200, 150));
        QTest::mouseMove(card, QPoint(30, 30));
        QTest::mouseRelease(card, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        QCOMPARE(c.selection().size(), 2);
        QVERIFY(WindowParts::alignButton(w)->isEnabled());
        // Ctrl+arrow resizes both by 4 pixels; Ctrl+Shift by 1.
        QTest::keyClick(w, Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        // Both shapes started at 10 mm, 40 pixels: the width grew by 4 and the height by 1. The
        // typcsz line is not counted as an object, so index 0 is the first shape.
        QCOMPARE(c.document().at(0).rect.size(), QSize(44, 41));
        QCOMPARE(c.document().at(1).rect.size(), QSize(44, 41));
        // Keys in a position field edit the field, not the objects.
        QLineEdit* left = WindowParts::positionField(w, 0);
        left->setFocus();
        QTest::keyClick(left, Qt::Key_Left);
        QCOMPARE(c.document().at(0).rect.size(), QSize(44, 41));
        left->selectAll();
        QTest::keyClicks(left, QStringLiteral("20"));
        QTest::keyClick(left, Qt::Key_Return);
        w->canvas()->setFocus();
        // The field takes millimetres: 20 typed there is 80 pixels.
        QCOMPARE(c.document().find(c.current())->rect.left(), 80);
        // Delete asks; No keeps them.
        prompter_.setNextAnswer(IDNO);
        QTest::keyClick(w, Qt::Key_Delete);
        QCOMPARE(c.document().count(), 2);
        // Undo through the button.
        QTest::mouseClick(WindowParts::undoButton(w), Qt::LeftButton);
        QCOMPARE(c.document().at(0).rect.left(), 40);
        cancel(w);
    });
    QVERIFY(run.shown);
}

void TestDesignerWindow::objectList()
{
    // Declared before the dialog, which holds a pointer to it, so that it is destroyed after the
    // dialog.
    DesignController c;
    DesignDocument document;
    document.add(LayoutObject::read(QStringLiteral("typshp\tlft10\ttop10\twid10\thei10\tbcl-1\tpcl0\tpsz\tknd0")));
    document.add(LayoutObject::read(QStringLiteral("typftx\tlft30\ttop10\twid10\thei10\tfnmArial\tfsz3\tdatHej")));
    document.add(LayoutObject::read(QStringLiteral("typshp\tlft50\ttop10\twid10\thei10\tbcl-1\tpcl0\tpsz\tknd1")));
    c.setDocument(document, DesignKind::Card);
    // A copy in the starting order. Its ids still name the same objects after the moves and
    // deletions below, when document indexes no longer do.
    const QList<DesignObject> objects = c.document().objects();
    // Selected before the dialog is built, to show that it takes over the controller's selection
    // when it fills its rows.
    AddToSelection(c.selection(), c.document(), objects[1].id);
    TdlgObjectList dialog(&c);
    auto& ui = UiOf(dialog);
    QCOMPARE(ui.lvObjectList->count(), 3);
    QVERIFY(ui.lvObjectList->item(1)->isSelected());
    QVERIFY(ui.lvObjectList->item(1)->text().endsWith(QStringLiteral("(Hej)")));
    QVERIFY(ui.btUp->isEnabled());
    // The shape filter: selecting its rows keeps the text selected.
    ui.cbToolFilter->setCurrentIndex(4);
    QCOMPARE(ui.lvObjectList->count(), 2);
    // Rows now count only the shapes, so row 1 is objects[2]. The text at objects[1] has no row
    // but stays selected.
    ui.lvObjectList->item(1)->setSelected(true);
    QCOMPARE(c.selection().objects(), (QList<qint64> { objects[1].id, objects[2].id }));
    // Locking by the check box.
    ui.lvObjectList->item(0)->setCheckState(Qt::Checked);
    QVERIFY(!c.document().find(objects[0].id)->enabled());
    // Filling the list again proves that the check mark is read from the document's lock state and
    // not just left over in the old row.
    dialog.FillObjectList();
    QCOMPARE(ui.lvObjectList->item(0)->checkState(), Qt::Checked);
    ui.lvObjectList->item(0)->setCheckState(Qt::Unchecked);
    QVERIFY(c.document().find(objects[0].id)->enabled());
    // Up on the back-most selected leaves the order.
    ClearSelection(c.selection());
    ui.cbToolFilter->setCurrentIndex(0);
    // Selection left in the controller or in the rows would be moved along by the buttons; after
    // both are cleared, only objects[0] is.
    ui.lvObjectList->clearSelection();
    ui.lvObjectList->item(0)->setSelected(true);
    QTest::mouseClick(ui.btUp, Qt::LeftButton);
    QCOMPARE(c.document().at(0).id, objects[0].id);
    // Down swaps it with its neighbour, from index 0 to 1, and it stays selected, so it is the one
    // object the Delete key asks about next.
    QTest::mouseClick(ui.btDown, Qt::LeftButton);
    QCOMPARE(c.document().at(1).id, objects[0].id);
    // Delete answered No keeps rows and objects.
    prompter_.setNextAnswer(IDNO);
    QTest::keyClick(ui.lvObjectList, Qt::Key_Delete);
    QCOMPARE(ui.lvObjectList->count(), 3);
    QCOMPARE(c.document().count(), 3);
    prompter_.setNextAnswer(IDYES);
    QTest::keyClick(ui.lvObjectList, Qt::Key_Delete);
    QCOMPARE(ui.lvObjectList->count(), 2);
    QCOMPARE(c.document().count(), 2);
}

// The step is the pixels per millimetre: 4 times the zoom.
void TestDesignerWindow::ruler_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("step");
    QTest::newRow("100 %") << 1.0 << 4;
    QTest::newRow("50 %") << 0.5 << 2;
    QTest::newRow("400 %") << 4.0 << 16;
}

void TestDesignerWindow::ruler()
{
    QFETCH(double, zoom);
    QFETCH(int, step);
    Ruler ruler;
    ruler.resize(400, 20);
    ruler.setZoom(zoom);
    ruler.setActiveLength(85.6);
    ruler.setActiveColour(Qt::yellow);
    QCOMPARE(ruler.step(), step);
    QCOMPARE(ruler.activePixels(), qRound(step * 85.6));
    const QImage image = ruler.grab().toImage();
    // Numbered ticks every 10 steps from 4 pixels down, medium ones every 5
    // from a quarter down plus 4, short ones from the middle plus 4.
    const QColor ink = ruler.palette().color(QPalette::WindowText);
    // The ruler is 20 pixels high, so medium ticks start at 5 + 4 = 9 and short ones at 10 + 4 =
    // 14. Points just above and just below those starts tell the three lengths apart.
    QCOMPARE(image.pixelColor(10 * step, 6), ink);
    QCOMPARE(image.pixelColor(5 * step, 9), ink);
    QVERIFY(image.pixelColor(5 * step, 7) != ink);
    QCOMPARE(image.pixelColor(7 * step, 15), ink);
    QVERIFY(image.pixelColor(7 * step, 12) != ink);
    // The column is one past a tick, for example 9 at step 4, so the ink there can come only from
    // the line along the bottom row.
    QCOMPARE(image.pixelColor(step * 2 + 1, 19), ink); // the closing line
    // The active length in its own colour, the rest in the ruler's, seen between the ticks.
    if (ruler.activePixels() < 400) {
        // At 400 % the active length is 1370 pixels, beyond the widget, so there is no edge to
        // look at. At 50 % it is 171: outside moves from 172 to 173 and inside from 170 to 169,
        // because the even columns carry ticks.
        int outside = ruler.activePixels() + 1, inside = ruler.activePixels() - 1;
        while (outside % step == 0)
            ++outside;
        while (inside % step == 0)
            --inside;
        QCOMPARE(image.pixelColor(outside, 18), ruler.palette().color(QPalette::Window));
        QCOMPARE(image.pixelColor(inside, 18), QColor(Qt::yellow));
    }
}

// The base name of each file becomes part of its screenshot's name, so it must differ between rows
// or one picture would replace another.
void TestDesignerWindow::shots_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("card") << "card.vmb"
                          << "typcsz\twid85,6\thei54\r\n"
                             "typftx\tlft5\ttop5\twid60\thei8\tfnmArial\tfsz6\tfst1\tcol0\tdatBesökare\r\n"
                             "typdtx\tlft5\ttop16\twid60\thei6\tfnmArial\tfsz4\tfst0\tcol0\tdatEnamn[DB]\r\n"
                             "typshp\tlft2\ttop2\twid81,6\thei50\tbcl-1\tpcl255\tpsz0,5\tknd0\r\n"
                             "typbam\tlft5\ttop35\twid50\thei12\tbtpcode39\ttdt123\tdatZZ42\r\n";
    QTest::newRow("list") << "list.vml"
                          << "typcsz\twid210\thei297\r\n"
                             "typftx\tlft20\ttop10\twid100\thei8\tfnmArial\tfsz6\tfst1\tcol0\tdatBesökslista\r\n";
    QTest::newRow("label sheet") << "labels.vme"
                                 << "typcsz\twid210\thei297\tetk3\tetr8\teml5\temt10\temr5\temb10\r\n"
                                    "typftx\tlft5\ttop5\twid50\thei6\tfnmArial\tfsz4\tfst0\tcol0\tdatEtikett\r\n";
}

void TestDesignerWindow::shots()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const QString file = writeLayout(name, text);
    const Run run = runDesigner([&] { return EditLayout(file, file, QString(), QString()); }, [&](DesignerWindow* w) {
        // Makes sure there is an object before at(0) is used below.
        QVERIFY(w->controller().document().count() >= 1);
        // The selection is changed directly in the controller and not by a click, so the canvas is
        // then told to repaint before the window is grabbed.
        AddToSelection(w->controller().selection(), w->controller().document(), w->controller().document().at(0).id);
        w->canvas()->update();
        QVERIFY(SaveShot(w->grab(), QStringLiteral("designer-%1.png").arg(QFileInfo(name).baseName())));
        QVERIFY(w->controller().document().count() >= 1);
        cancel(w);
    });
    QVERIFY(run.shown);
}

// Creates the QApplication that the widgets need and runs the slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDesignerWindow)
#include "test_designerwindow.moc"
