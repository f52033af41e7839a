/*
 * Runs the thumbnail browser for layouts, both as a dialog object and through its blocking entry
 * functions, on a library folder rebuilt before each test. The dialog fills its list from the
 * event loop after a start delay and emits filled when done, so the tests set the options, attach
 * a spy, show the dialog and wait before they look at captions, selection or buttons. The entry
 * functions block, so a driver set up beforehand operates the dialog from inside. What counts in
 * the end is the full path the browser returns, or an empty text.
 */
#include "editor/ui/layoutpreview.h"
#include "libraryfolder.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/tests/modaldriver.h"
#include "foundation/tests/shots.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgPreViewLayouts)

using LibraryFolder::Folder;

class TestLayoutPreview : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter;
    // Points to the prompter, so it is declared after it and goes away first.
    std::unique_ptr<Prompt::Scope> scope;
    std::unique_ptr<Folder> folder;

    // Captions in list order, including the size line when sizes are shown.
    static QStringList captions(const TdlgPreViewLayouts& dialog)
    {
        QStringList texts;
        for (int i = 0; i < UiOf(dialog).lvLayouts->count(); ++i)
            texts << UiOf(dialog).lvLayouts->item(i)->text();
        return texts;
    }

private slots:
    void initTestCase() { scope = std::make_unique<Prompt::Scope>(&prompter); }
    void init()
    {
        prompter.clear();
        folder = std::make_unique<Folder>();
        SetAppFolder(folder->program);
    }

    // Opened with the current name: that entry is selected once drawn and OK
    // returns the folder and its name; the thumbnails are the print engine's.
    void currentEntry()
    {
        LayoutPreviewOptions options;
        options.folder = folder->layouts;
        // The list follows the order of the patterns and sorts by name within each: kort.vmc comes
        // after standard.vmb although k sorts before s.
        options.mask = QStringLiteral("*.vmb;*.vmc");
        options.current = QStringLiteral("STANDARD.vmb");
        options.startDelayMs = 0;
        TdlgPreViewLayouts dialog(options);
        auto& ui = UiOf(dialog);
        // Attached before the dialog is shown, since with no start delay filling can begin as soon
        // as events are handled.
        QSignalSpy filled(&dialog, &TdlgPreViewLayouts::filled);
        dialog.show();
        QVERIFY(filled.wait(10000));
        QCOMPARE(dialog.windowTitle(), folder->layouts);
        QCOMPARE(captions(dialog), QStringList({ "a.vmb", "plain.vmb", "standard.vmb", "kort.vmc" }));
        QCOMPARE(ui.StatusBar1->text(), QStringLiteral("4"));
        // The folder button stays hidden unless folderButton is set, as otherFolder does.
        QVERIFY(!ui.btFolder->isVisible());
        QVERIFY(ui.btOK->isEnabled());
        QCOMPARE(ui.lvLayouts->currentItem()->text(), QStringLiteral("standard.vmb"));
        QVERIFY(prompter.asked().isEmpty());
        // The card is drawn: the thumbnail holds more than white.
        const QImage thumbnail = ui.lvLayouts->currentItem()->icon().pixmap(128, 128).toImage();
        // Counts the pixels that are not white. A one-pixel frame around a 128 by 128 picture is
        // 508 pixels, so passing 1000 takes more than an outline.
        int ink = 0;
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x)
                ink += thumbnail.pixelColor(x, y) != QColor(Qt::white);
        QVERIFY2(ink > 1000, qPrintable(QString::number(ink)));
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("layout-preview.png")));
        ui.btOK->click();
        // The path has the spelling on disk, not the STANDARD.vmb that was passed in.
        QCOMPARE(dialog.chosenFile(), folder->layouts + QStringLiteral("standard.vmb"));
    }

    // With sizes the card's size is a second line under its name; OK gives the name only.
    void sizesShown()
    {
        LayoutPreviewOptions options;
        options.folder = folder->layouts;
        options.mask = QStringLiteral("*.vmb");
        options.sizes = true;
        options.picture = QSize(240, 320);
        options.openVariant = true;
        options.startDelayMs = 0;
        TdlgPreViewLayouts dialog(options);
        auto& ui = UiOf(dialog);
        // openVariant gives the dialog another object name, which matters to code that finds it by
        // name, as ModalDriver does.
        QCOMPARE(dialog.objectName(), QStringLiteral("dlgPreViewLayoutsEx"));
        QSignalSpy filled(&dialog, &TdlgPreViewLayouts::filled);
        dialog.show();
        QVERIFY(filled.wait(10000));
        QCOMPARE(captions(dialog),
            QStringList({ "a.vmb\n(85,6 x 54 mm)", "plain.vmb\n(54 x 85,6 mm)", "standard.vmb\n(85,6 x 54 mm)" }));
        // No current name was given, so nothing is selected after filling and OK waits for a
        // choice.
        QVERIFY(!ui.btOK->isEnabled());
        ui.lvLayouts->setCurrentRow(1);
        QVERIFY(ui.btOK->isEnabled());
        // Position and total, counted from one: row index 1 of three reads 2/3.
        QCOMPARE(ui.StatusBar1->text(), QStringLiteral("2/3"));
        QVERIFY(SaveShot(dialog.grab(), QStringLiteral("layout-preview-open.png")));
        ui.btOK->click();
        // The caption's second line must not end up in the path.
        QCOMPARE(dialog.chosenFile(), folder->layouts + QStringLiteral("plain.vmb"));
    }

    // Closing while the thumbnails are drawn stops the drawing before the
    // next file, and the browser gives nothing back.
    void closedWhileDrawing()
    {
        // Forty copies, kopia00 to kopia39, make 43 files, so plenty remain to be drawn when the
        // dialog closes at the fifth.
        for (int i = 0; i < 40; ++i)
            QFile::copy(folder->layouts + QStringLiteral("standard.vmb"),
                folder->layouts + QStringLiteral("kopia%1.vmb").arg(i, 2, 10, QLatin1Char('0')));
        LayoutPreviewOptions options;
        options.folder = folder->layouts;
        options.mask = QStringLiteral("*.vmb");
        options.current = QStringLiteral("a.vmb");
        options.startDelayMs = 0;
        TdlgPreViewLayouts dialog(options);
        int drawnAtClose = -1;
        // Rejects from within the drawing itself. Index 4 is the fifth thumbnail, so drawn()
        // already says 5 at that point.
        connect(&dialog, &TdlgPreViewLayouts::thumbnailDrawn, &dialog, [&](int index) {
            if (index == 4) {
                drawnAtClose = dialog.drawn();
                dialog.reject();
            }
        });
        QTimer::singleShot(0, &dialog, [&] { dialog.show(); });
        dialog.exec();
        QCOMPARE(drawnAtClose, 5);
        // Gives drawing still queued a chance to run; the count staying at 5 shows that none was
        // left.
        QTest::qWait(50);
        QCOMPARE(dialog.drawn(), 5);
        QVERIFY(!dialog.filling());
        QCOMPARE(dialog.chosenFile(), QString());
    }

    // Through the entry: the delayed start, then cancel returns empty.
    void entryCancelled()
    {
        // Set up before the call, because ShowLayoutPreview does not return until its dialog
        // closes.
        ModalDriver driver(QStringLiteral("dlgPreViewLayouts"), [](QDialog* d) {
            auto* dialog = as<TdlgPreViewLayouts>(d);
            // Catches the signal although the dialog is already open, since the entry's start
            // delay leaves the filling still to come.
            QSignalSpy filled(dialog, &TdlgPreViewLayouts::filled);
            QVERIFY(filled.wait(10000));
            QVERIFY(!UiOf(dialog).btOK->isEnabled());
            UiOf(dialog).btCancel->click();
        });
        QCOMPARE(ShowLayoutPreview(folder->layouts, QStringLiteral("*.vml"), QString(), false), QString());
        // Without this a dialog that never opened would pass, as its result would be empty too.
        QVERIFY(driver.ran());
    }

    void entryChosen()
    {
        ModalDriver driver(QStringLiteral("dlgPreViewLayouts"), [](QDialog* d) {
            auto* dialog = as<TdlgPreViewLayouts>(d);
            // No row is clicked: OK becomes enabled by itself when the current entry, a.vmb, is
            // selected.
            QTRY_VERIFY_WITH_TIMEOUT(UiOf(dialog).btOK->isEnabled(), 10000);
            UiOf(dialog).btOK->click();
        });
        QCOMPARE(ShowLayoutPreviewEx(folder->layouts, QStringLiteral("*.vmb"), QStringLiteral("a.vmb"), false, true, 128, 128),
            folder->layouts + QStringLiteral("a.vmb"));
    }

    // Another folder refills the list from it; OK returns a path there.
    void otherFolder()
    {
        LayoutPreviewOptions options;
        options.folder = folder->layouts;
        options.mask = QStringLiteral("*.*");
        options.folderButton = true;
        options.startDelayMs = 0;
        TdlgPreViewLayouts dialog(options);
        auto& ui = UiOf(dialog);
        QSignalSpy filled(&dialog, &TdlgPreViewLayouts::filled);
        dialog.show();
        QVERIFY(filled.wait(10000));
        QVERIFY(ui.btFolder->isVisible());
        QCOMPARE(ui.btFolder->text(), QStringLiteral("Mapp"));
        prompter.clear();
        dialog.setFolder(folder->templates);
        // A refill that is already over emits nothing more, and waiting for another signal would
        // then time out.
        if (dialog.filling())
            QVERIFY(filled.wait(10000));
        QCOMPARE(dialog.windowTitle(), folder->templates);
        // The captions are the new folder's alone, so the old entries were removed before
        // refilling.
        QCOMPARE(captions(dialog), QStringList({ "mall.vmb", "mallbak.vmc", "mallsida.vmm", "tom.vml" }));
        ui.lvLayouts->setCurrentRow(0);
        ui.btOK->click();
        QCOMPARE(dialog.chosenFile(), folder->templates + QStringLiteral("mall.vmb"));
    }
};

QTEST_MAIN(TestLayoutPreview)
#include "test_layoutpreview.moc"
