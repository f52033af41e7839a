// The printer-button editor and list against the test fixture's print queue
// (CUPS_SERVER), so that installed and missing printers are real.
#include "printing/ui/printerbuttondialogs.h"
#include "printing/ui/tests/printerbuttontesting.h"

#include "printing/printeraccess.h"

#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include "foundation/tests/shots.h"

namespace {

using Editor = PrinterButtonDialog::Testing;
using List = PrinterButtonListDialog::Testing;

// Presses OK on the next printer button dialog, after an optional change to it.
void okNextDialog(std::function<void(PrinterButtonDialog&)> change = {})
{
    // Call this before the function that opens the dialog: that call blocks, and the zero timer
    // fires inside its event loop. The change is captured by value because okNextDialog() has
    // returned by then. Callers may still capture their own locals by reference, since the dialog
    // runs while they are waiting.
    QTimer::singleShot(0, [change] {
        auto& dialog = DialogAs<PrinterButtonDialog>(QApplication::activeModalWidget());
        if (change)
            change(dialog);
        Editor::ok(dialog)->click();
    });
}

PrinterButtonParts allParts()
{
    // The magnetic and chip parts are not set here; tests that need them shown turn them on
    // themselves.
    PrinterButtonParts parts;
    parts.status = parts.multi = parts.copy = parts.http = true;
    return parts;
}

} // namespace

// The tests share two pieces of global state, the table PrinterButtons() and the editor state
// PrinterButtonEditor(). init() renews only the table, so a test that sets layType or the chip
// hook has to put it back itself, or later tests see it.
class TestPrinterButtonDialogs : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Declared after the prompter it points to: members are destroyed in reverse order, so the
    // scope goes first and never outlives its prompter.
    std::unique_ptr<Prompt::Scope> scope;

private slots:
    void initTestCase()
    {
        scope = std::make_unique<Prompt::Scope>(&prompter);
        // Two cards (.vmb), one list (.vml) and one template (.vmm), with names outside ASCII. The
        // files stay empty: the tests depend on their names and extensions alone.
        for (const char* name : { "Besök.vmb", "Gäst.vmb", "Lista.vml", "Ark.vmm" }) {
            QFile file(dir.filePath(QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The trailing separator is required, as file names are appended directly to the folder.
        PrinterButtonEditor().layoutFolder = dir.path() + QLatin1Char('/');
    }

    void init()
    {
        // Qt Test calls init() before each test function and again before each data row, so no row
        // sees the table or the questions left by the one before.
        prompter.clear();
        PrinterButtons() = PrinterButtonSettings();
    }

    // The "..." buttons open the layout browser on the list's kind with the
    // current choice marked; the chosen file's base name is then selected.
    void browseButtons_data()
    {
        // templates: the "..." beside "Skriv ut flera kort på samma blankett"
        // and its list; else the one beside "Fast layout".
        QTest::addColumn<bool>("templates");
        QTest::addColumn<int>("layType");
        QTest::addColumn<QString>("record");
        // What the browser was asked for, as mask|current file|sizes|width x height. The next
        // column is the file name it answers with, where an empty one means cancel.
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("selected");
        QTest::newRow("card layout") << false << 0 << "FixedLayout=Besök	"
                                     << "*.vmb|Besök.vmb|sizes|128x128"
                                     << "Gäst.vmb"
                                     << "Gäst";
        // With no layout set, the current file is passed as empty. The answer "GÄST.VMB" must
        // still select "Gäst": the extension is dropped and case does not count.
        QTest::newRow("nothing chosen yet") << false << 0 << ""
                                            << "*.vmb||sizes|128x128"
                                            << "GÄST.VMB"
                                            << "Gäst";
        // Both kinds are in the mask, so the extension of the current file has to be found out:
        // "Lista" is passed as Lista.vml, and "Besök" in the next row as Besök.vmb. The cancel
        // here leaves the selection as it was.
        QTest::newRow("list or card, a list") << false << 10 << "FixedLayout=Lista	"
                                              << "*.vml;*.vmb|Lista.vml|sizes|128x128"
                                              << ""
                                              << "Lista";
        QTest::newRow("list or card, a card") << false << 10 << "FixedLayout=Besök	"
                                              << "*.vml;*.vmb|Besök.vmb|sizes|128x128"
                                              << "Lista.vml"
                                              << "Lista";
        // Templates have their own mask and a larger picture, 240x320 instead of 128x128. Choosing
        // the current file again keeps it selected.
        QTest::newRow("template") << true << 0 << "MultiPage=Ark	"
                                  << "*.vmm|Ark.vmm|sizes|240x320"
                                  << "Ark.vmm"
                                  << "Ark";
    }

    void browseButtons()
    {
        QFETCH(int, layType);
        QFETCH(QString, record);
        QFETCH(QString, chosen);
        PrinterButtonEditorState& state = PrinterButtonEditor();
        const int savedType = state.layType;
        state.layType = layType;
        QString asked;
        const PrinterButtonLayoutBrowser browser = [&](const QString& folder, const QString& mask,
                                                       const QString& current, bool folderButton, bool sizes, int width,
                                                       int height) {
            // The third field reads "sizes" only when sizes are on and the folder button is off;
            // either one wrong leaves it empty and fails the row. The first arg() call fills %1 to
            // %3 together, so a % in a file name is not taken for a place marker.
            asked = QStringLiteral("%1|%2|%3|%4x%5")
                        .arg(mask, current, sizes && !folderButton ? QStringLiteral("sizes") : QString())
                        .arg(width)
                        .arg(height);
            return chosen.isEmpty() ? QString() : folder + chosen;
        };
        PrinterButtonSettings table;
        // A table field holds one value per button, each ended by a TAB. A key absent from the
        // row's record gives a lone TAB, an empty value for this one button.
        table.Name = QStringLiteral("Kort	");
        table.FixedLayout = GetRecordValue(QStringLiteral("FixedLayout"), record) + u'	';
        table.MultiPage = GetRecordValue(QStringLiteral("MultiPage"), record) + u'	';
        PrinterButtonParts parts;
        parts.multi = true;
        PrinterButtonDialog dialog(table, 0, parts, browser);
        QFETCH(bool, templates);
        (templates ? Editor::browseMould(dialog) : Editor::browseLayout(dialog))->click();
        // Put back before the checks, since a failing QTEST returns from the function at once.
        state.layType = savedType;
        QTEST(asked, "asked");
        QTEST((templates ? Editor::mould(dialog) : Editor::layout(dialog))->currentText(), "selected");
    }

    // Without a layout browser handed over the "..." buttons are off.
    void browseWithoutBrowser()
    {
        // No browser is passed, so the default empty function applies. Clicking a disabled button
        // does nothing in Qt, and the empty list of questions shows that no message came up
        // either.
        PrinterButtonDialog dialog(PrinterButtons(), 0, PrinterButtonParts());
        QPushButton* browse = Editor::browseLayout(dialog);
        QVERIFY(!browse->isEnabled());
        browse->click();
        QVERIFY(prompter.asked().isEmpty());
    }

    void emptyNameGetsANumber()
    {
        // Entry 2 lies beyond the end of the empty table and is treated as a button without a
        // name. Numbering starts at 1 for the user, hence "Skrivare 3".
        PrinterButtonDialog dialog(PrinterButtons(), 2, PrinterButtonParts());
        QCOMPARE(Editor::name(dialog)->text(), QStringLiteral("Skrivare 3"));
    }

    void recordClosedAtOnce()
    {
        // OK without edits still normalizes the record. The printer takes the spelling of the
        // installed one, the unknown key is dropped, and the offsets, orientation and status are
        // written out as 0. Empty settings such as the layout get no key.
        QString record = QStringLiteral("Name=Kort\tPrinter=zztestpdf\tOkänd=x\t");
        okNextDialog();
        QVERIFY(EditPrinterButtonRecord(record, QString(), QString(), PrinterButtonParts()));
        QCOMPARE(record, QStringLiteral("Name=Kort\tPrinter=ZZTestPDF\tOffsetLeft=0\tOffsetTop=0\tOrientation=0\tStatus=0\t"));
    }

    void missingPrinterBecomesTheFirstEntry()
    {
        // "Borttagen" is not an installed printer, so the dialog falls back to the first one and
        // OK stores that. The layout in the same record must not be lost by this.
        QString record = QStringLiteral("Name=Kort\tPrinter=Borttagen\tFixedLayout=Gäst\t");
        okNextDialog();
        QVERIFY(EditPrinterButtonRecord(record, QString(), QString(), PrinterButtonParts()));
        QCOMPARE(GetRecordValue(QStringLiteral("Printer"), record), GetPrinterNames().value(0));
        // Guards the comparison above: with no printers at all, both sides would be empty and
        // agree for nothing.
        QVERIFY(!GetPrinterNames().isEmpty());
        QCOMPARE(GetRecordValue(QStringLiteral("FixedLayout"), record), QStringLiteral("Gäst"));
    }

    void cardOrderOverHttp_data()
    {
        QTest::addColumn<QString>("printer");
        QTest::addColumn<bool>("proxy");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("port");
        // The order address is kept in the Printer value itself: "HTTP@", then the proxy as
        // address:port. Nothing after the @ means no proxy, so the box is off and both fields are
        // empty.
        QTest::newRow("with proxy") << "HTTP@proxy.local:8080" << true << "proxy.local" << "8080";
        QTest::newRow("without proxy") << "HTTP@" << false << "" << "";
    }

    void cardOrderOverHttp()
    {
        QFETCH(QString, printer);
        QString record = QStringLiteral("Name=Beställ\tPrinter=") + printer + QStringLiteral("\t");
        QFETCH(bool, proxy);
        QFETCH(QString, address);
        QFETCH(QString, port);
        okNextDialog([&](PrinterButtonDialog& dialog) {
            const auto* box = Editor::printer(dialog);
            // The HTTP entry comes last in the printer list, after the installed printers.
            QCOMPARE(box->currentIndex(), box->count() - 1);
            QCOMPARE(Editor::proxy(dialog)->isChecked(), proxy);
            QCOMPARE(Editor::proxyAddress(dialog)->text(), address);
            QCOMPARE(Editor::proxyPort(dialog)->text(), port);
        });
        PrinterButtonParts parts;
        parts.http = true;
        QVERIFY(EditPrinterButtonRecord(record, QString(), QString(), parts));
        // OK joins the address and port again, so the value must come back exactly as it went in.
        QCOMPARE(GetRecordValue(QStringLiteral("Printer"), record), printer);
    }

    void copyPrinterKeepsOnlyWhatDiffers()
    {
        PrinterButtons().Name = QStringLiteral("Kort\t");
        PrinterButtons().Printer = QStringLiteral("ZZTestPDF\t");
        // The same template is chosen for the copy below. Being equal to the button's own, it is
        // left out of the copy record, while the printer and layout differ and are kept.
        PrinterButtons().MultiPage = QStringLiteral("Ark\t");
        okNextDialog([](PrinterButtonDialog& dialog) {
            Editor::copyPrinter(dialog)->setCurrentText(QStringLiteral("PDFKort"));
            Editor::copyLayout(dialog)->setCurrentText(QStringLiteral("Gäst"));
            Editor::copyMould(dialog)->setCurrentText(QStringLiteral("Ark"));
        });
        QCOMPARE(ShowPrinterButtonDialog(0, allParts()), 0);
        // The copy settings are a record within a table field. Its separators are stored as
        // U+00FF, as a TAB would end the field, and UnpackSubRecord() turns them back into TABs.
        QCOMPARE(UnpackSubRecord(TabField(0, PrinterButtons().CopyPrinter)), QStringLiteral("Printer=PDFKort\tLayout=Gäst\t"));
        QCOMPARE(TabField(0, PrinterButtons().MultiPage), QStringLiteral("Ark"));
    }

    void hiddenPartsEmptyOrKeep()
    {
        PrinterButtonSettings& t = PrinterButtons();
        t.Name = QStringLiteral("Kort\t");
        t.Printer = QStringLiteral("ZZTestPDF\t");
        t.MultiPage = QStringLiteral("Ark\t");
        // Every part is hidden in this run, but they are treated in two ways. The copy printer and
        // template are emptied by OK, while the magnetic, chip and preprint settings have to stay
        // as they are, character for character.
        t.CopyPrinter = QStringLiteral("Printer=PDFKort\u00FF\t");
        t.Mifare = QStringLiteral("Type=Desfire\u00FF\t");
        t.MagEncode = QStringLiteral("Start1=[semi]\u00FF\t");
        t.PrePrintImages = QStringLiteral("1\t");
        okNextDialog();
        QCOMPARE(ShowPrinterButtonDialog(0, PrinterButtonParts()), 0);
        QCOMPARE(t.CopyPrinter, QStringLiteral("\t"));
        QCOMPARE(t.MultiPage, QStringLiteral("\t"));
        QCOMPARE(t.Mifare, QStringLiteral("Type=Desfire\u00FF\t"));
        QCOMPARE(t.MagEncode, QStringLiteral("Start1=[semi]\u00FF\t"));
        QCOMPARE(t.PrePrintImages, QStringLiteral("1\t"));
    }

    void magneticSettingsSurviveOpeningAndOk()
    {
        PrinterButtons().Name = QStringLiteral("Kort\t");
        PrinterButtons().Printer = QStringLiteral("ZZTestPDF\t");
        // Unlike in hiddenPartsEmptyOrKeep(), the magnetic part is shown here, so its settings
        // pass through the dialog. The [semi] in the value and the separators must come back
        // unchanged.
        PrinterButtons().MagEncode = QStringLiteral("Type=Custom\u00FFStart1=[semi]\u00FFActive=1\u00FF\t");
        PrinterButtonParts parts;
        parts.magEncode = true;
        okNextDialog([](PrinterButtonDialog& dialog) {
            QCOMPARE(Editor::magType(dialog)->text(), QStringLiteral("Custom"));
        });
        QCOMPARE(ShowPrinterButtonDialog(0, parts), 0);
        QCOMPARE(PrinterButtons().MagEncode, QStringLiteral("Type=Custom\u00FFStart1=[semi]\u00FFActive=1\u00FF\t"));
    }

    // The chip part, own and copy: the held settings shown by their Type,
    // changed through the chip settings hook and written back in their
    // stored forms; without a hook "Ändra..." changes nothing.
    void chipSettingsThroughTheHook_data()
    {
        QTest::addColumn<bool>("hooked");
        QTest::newRow("hook") << true;
        QTest::newRow("no hook") << false;
    }

    void chipSettingsThroughTheHook()
    {
        QFETCH(bool, hooked);
        PrinterButtonSettings& t = PrinterButtons();
        t = PrinterButtonSettings();
        t.Name = QStringLiteral("Kort\t");
        t.Printer = QStringLiteral("ZZTestPDF\t");
        t.Mifare = QStringLiteral("Type=Classic\u00FFActive=0\u00FF\t");
        // Three levels are nested here: TAB ends the table field, U+00FF separates the copy
        // settings, and U+00FE separates the chip settings within them. Each level needs its own
        // separator, or unpacking the outer one would split the inner.
        t.CopyPrinter = QStringLiteral("Printer=PDFKort\u00FFMifare=Type=Ultralight\u00FEActive=1\u00FE\u00FF\t");
        int asked = 0;
        if (hooked) {
            PrinterButtonEditor().mifareSettingsHook = [&asked](QString& settings) {
                ++asked;
                // The call number goes into the Type, so the checks can tell whose settings each
                // call changed: the button's own become "Desfire 1" and the copy's "Desfire 2", in
                // the order of the clicks below.
                settings = SetRecordValue(QStringLiteral("Type"), QStringLiteral("Desfire %1").arg(asked), settings);
                settings = SetRecordValue(QStringLiteral("Active"), QStringLiteral("1"), settings);
                return true;
            };
        }
        PrinterButtonParts parts;
        parts.copy = parts.mifare = true;
        okNextDialog([hooked](PrinterButtonDialog& dialog) {
            auto* own = Editor::chipType(dialog);
            auto* copy = Editor::copyChipType(dialog);
            QCOMPARE(own->text(), QStringLiteral("Classic"));
            // The field is enabled only for Active=1. The own settings start with Active=0; after
            // the hook has set it to 1, the field has to follow at once, before OK.
            QVERIFY(!own->isEnabled());
            QCOMPARE(copy->text(), QStringLiteral("Ultralight"));
            Editor::chipChange(dialog)->click();
            Editor::copyChipChange(dialog)->click();
            QCOMPARE(own->text(), hooked ? QStringLiteral("Desfire 1") : QStringLiteral("Classic"));
            QCOMPARE(own->isEnabled(), hooked);
            QCOMPARE(copy->text(), hooked ? QStringLiteral("Desfire 2") : QStringLiteral("Ultralight"));
            if (hooked) {
                SaveShot(dialog.grab(), QStringLiteral("printer-button-chip.png"));
                auto* pages = dialog.findChild<QTabWidget*>();
                // The copy page is the second tab, so it has to be brought to the front for its
                // picture.
                pages->setCurrentIndex(1);
                SaveShot(dialog.grab(), QStringLiteral("printer-button-chip-copy.png"));
            }
        });
        QCOMPARE(ShowPrinterButtonDialog(0, parts), 0);
        // The hook holds a reference to the local counter and sits in global state, so it must be
        // removed before this function ends.
        PrinterButtonEditor().mifareSettingsHook = nullptr;
        QCOMPARE(asked, hooked ? 2 : 0);
        QCOMPARE(t.Mifare, hooked ? QStringLiteral("Type=Desfire 1\u00FFActive=1\u00FF\t") : QStringLiteral("Type=Classic\u00FFActive=0\u00FF\t"));
        const QString copy = UnpackSubRecord(TabField(0, t.CopyPrinter));
        QCOMPARE(GetRecordValue(QStringLiteral("Printer"), copy), QStringLiteral("PDFKort"));
        // Passing U+00FE unpacks the innermost level; the TabField() and UnpackSubRecord() calls
        // above have already taken off the outer two.
        QCOMPARE(UnpackSubRecord(GetRecordValue(QStringLiteral("Mifare"), copy), QChar(0xFE)),
            hooked ? QStringLiteral("Type=Desfire 2\tActive=1\t") : QStringLiteral("Type=Ultralight\tActive=1\t"));
    }

    void layoutKindsOffered_data()
    {
        QTest::addColumn<int>("layType");
        QTest::addColumn<QStringList>("offered");
        // The "(Används ej)" entry for no layout comes first for each kind. The template "Ark"
        // lies in the same folder but must not be offered as a layout.
        QTest::newRow("cards") << 0 << QStringList { "(Används ej)", "Besök", "Gäst" };
        QTest::newRow("lists") << 1 << QStringList { "(Används ej)", "Lista" };
        QTest::newRow("lists or cards") << 10 << QStringList { "(Används ej)", "Besök", "Gäst", "Lista" };
    }

    void layoutKindsOffered()
    {
        QFETCH(int, layType);
        // Set before the dialog is built, as its layout list is filled at construction. It can be
        // reset right after, and is, so that a failing check cannot leave it changed.
        PrinterButtonEditor().layType = layType;
        PrinterButtonDialog dialog(PrinterButtons(), 0, PrinterButtonParts());
        PrinterButtonEditor().layType = 0;
        const auto* box = Editor::layout(dialog);
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        QFETCH(QStringList, offered);
        QCOMPARE(shown, offered);
    }

    void listOfButtons()
    {
        PrinterButtonSettings& t = PrinterButtons();
        // Names follow the rule for button captions: a single & marks the shortcut letter and is
        // not shown, and && stands for one &. The list therefore shows "Ett" and "Två & tre".
        t.Name = QStringLiteral("&Ett\tTvå && tre\tFyra\t");
        t.Printer = QStringLiteral("ZZTestPDF\tBorttagen\tPDFKort\t");
        t.CopyPrinter = QStringLiteral("\t\tPrinter=ZZTestPDF\u00FF\t");
        // Taken before the deletion. Removing the second button moves the third to index 1, and
        // its record must be the same there. That fails if one of the table's fields is not
        // shifted along; the copy printer, set for the third button only, would show it.
        const QString third = PrinterButtonRecord(t, 2);
        PrinterButtonListDialog dialog(PrinterButtonParts(), false);
        auto* list = List::list(dialog);
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("Ett"));
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("Två & tre"));
        // A printer that is not installed keeps its name in the list and is marked as missing,
        // where the editor would fall back to the first printer.
        QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Borttagen (saknas)"));
        QVERIFY(list->isColumnHidden(7));
        list->setCurrentItem(list->topLevelItem(1));
        prompter.setNextAnswer(IDYES);
        dialog.deleteButton();
        QCOMPARE(t.count(), 2);
        QCOMPARE(PrinterButtonRecord(t, 1), third);
        QVERIFY(dialog.changed());
        // No: nothing is deleted.
        dialog.deleteButton();
        QCOMPARE(t.count(), 2);
        // No row is selected anew here: after a deletion the list must still have a current one
        // for the next to act on.
        prompter.setNextAnswer(IDYES);
        dialog.deleteButton();
        QCOMPARE(t.count(), 1);
        // Forgets the earlier questions, so that the checks below count just the message for the
        // last button. That button is refused outright, with the message in place of the usual
        // question.
        prompter.clear();
        dialog.deleteButton();
        QCOMPARE(t.count(), 1);
        QCOMPARE(prompter.asked().size(), 1);
        QCOMPARE(prompter.asked().first().text, QStringLiteral("Minst en skrivare måste finnas kvar"));
        SaveShot(dialog.grab(), QStringLiteral("printer-buttons.png"));
    }

    void listReportsOnlyChanges()
    {
        PrinterButtons().Name = QStringLiteral("Ett\t");
        bool asList = false;
        // Each timer serves one modal run, so it is set anew before each call. The first run
        // closes the list untouched and must report no change.
        QTimer::singleShot(0, [] {
            List::close(DialogAs<PrinterButtonListDialog>(QApplication::activeModalWidget()))->click();
        });
        QVERIFY(!ShowPrinterButtonList(PrinterButtonParts(), asList));
        QTimer::singleShot(0, [] {
            auto& dialog = DialogAs<PrinterButtonListDialog>(QApplication::activeModalWidget());
            // Switching the list setting counts as a change even though no button was touched, and
            // the new value comes back through asList.
            List::asList(dialog)->setChecked(true);
            List::close(dialog)->click();
        });
        QVERIFY(ShowPrinterButtonList(PrinterButtonParts(), asList));
        QVERIFY(asList);
    }

    // The translation and the rights file address these widgets by their
    // component names, so the names stay as they are.
    void widgetsKeepTheirComponentNames()
    {
        // allParts() does not turn on the encoding parts, yet their fields are checked too: the
        // widgets must be created and named even when a part is not asked for.
        PrinterButtonDialog editor(PrinterButtons(), 0, allParts());
        const std::pair<const QWidget*, const char*> editorNames[] = { { Editor::name(editor), "edName" },
            { Editor::printer(editor), "cbSkrivare" }, { Editor::proxy(editor), "cbProxy" },
            { Editor::proxyAddress(editor), "eProxyAddress" }, { Editor::proxyPort(editor), "eProxyPort" },
            { Editor::layout(editor), "cbFixedLayout" }, { Editor::browseLayout(editor), "btBrowseLayout" },
            { Editor::mould(editor), "cbMould" }, { Editor::browseMould(editor), "btBrowseMould" },
            { Editor::magType(editor), "eMagType" }, { Editor::magChange(editor), "btMagType" },
            { Editor::chipType(editor), "eMifareType" }, { Editor::chipChange(editor), "btMifareType" },
            { Editor::copyPrinter(editor), "cbSkrivareC" }, { Editor::copyLayout(editor), "cbFixedLayoutC" },
            { Editor::copyMould(editor), "cbMouldC" }, { Editor::copyChipType(editor), "eMifareTypeC" },
            { Editor::copyChipChange(editor), "btMifareTypeC" }, { Editor::ok(editor), "btOK" } };
        for (const auto& [widget, name] : editorNames)
            QCOMPARE(widget->objectName(), QLatin1String(name));
        PrinterButtonListDialog list(PrinterButtonParts(), false);
        QCOMPARE(List::list(list)->objectName(), QStringLiteral("lvButtons"));
        QCOMPARE(List::asList(list)->objectName(), QStringLiteral("cbList"));
        QCOMPARE(List::close(list)->objectName(), QStringLiteral("btClose"));
    }

    void editorScreenshot()
    {
        PrinterButtons().Name = QStringLiteral("Kort\t");
        PrinterButtons().Printer = QStringLiteral("ZZTestPDF\t");
        // Built and shown directly, without a modal run. OK is never pressed, so the table is not
        // written.
        PrinterButtonDialog dialog(PrinterButtons(), 0, allParts());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        SaveShot(dialog.grab(), QStringLiteral("printer-button-editor.png"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestPrinterButtonDialogs)
#include "test_printerbuttondialogs.moc"
