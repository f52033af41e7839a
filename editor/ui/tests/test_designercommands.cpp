/*
 * Runs the designer's commands without a designer window: pasting, track encoding, a text used as
 * a label, moving by a distance, and loading and exporting pictures. Clipboard contents are
 * QMimeData objects made in the tests, so the system clipboard is not touched. Where a command
 * asks the user, a dialog runner fills in the controls and returns true for OK or false for
 * cancel. The files go to one temporary folder shared by the tests.
 */
#include "editor/ui/designercommands.h"
#include "editor/ui/editordialogs.h"

#include "layout/layoutclipboard.h"

#include "foundation/prompt.h"

#include "foundation/ui/tests/dialogtesting.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

ZZ_DIALOG_TESTING(TdlgPasteSpec)
ZZ_DIALOG_TESTING(TdlgTextAsLabel)
ZZ_DIALOG_TESTING(TdlgMove)
ZZ_DIALOG_TESTING(TdlgMag)

namespace {

// Also serves as the expected result of a paste from another window, so it must be written exactly
// as the paste returns it, decimals included.
const QString kText = QStringLiteral("typftx\tlft1,00\ttop1,00\twid20,00\thei5,00\tfnmArial\tfsz3,67\tfsp11\tfst0\tcol0\tdatHej");

} // namespace

class TestDesignerCommands : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Declared last so that it is destroyed before the prompter it refers to.
    std::unique_ptr<Prompt::Scope> scope;

    // A paste into window 9 on a card of 342 x 216 pixels, which is 85,5 x 54 mm at 4 pixels per
    // millimetre. The folder logos is not created here; a pasted picture has to end up in it all
    // the same.
    PasteRequest request()
    {
        PasteRequest r;
        r.thisWindow = QStringLiteral("9");
        r.defaultFont = { QStringLiteral("Arial"), 11, 0, 0 };
        r.card = QSize(342, 216);
        r.pictureFolder = dir.filePath(QStringLiteral("logos"));
        return r;
    }

private slots:
    void initTestCase() { scope = std::make_unique<Prompt::Scope>(&prompter); }
    // Runs after a failed test too, so a runner that captured a test's local variable by reference
    // cannot be called once that variable is gone.
    void cleanup() { SetEditorDialogRunner({}); }

    void repeatedPastesMoveFurther()
    {
        QString text;
        QString error;
        QVERIFY(LayoutClipboardText(QStringLiteral("9"), { kText }, {}, &text, &error));
        QMimeData data;
        data.setText(text);
        PasteState state;
        const PasteResult first = PasteFromClipboard(&data, request(), &state, &error);
        const PasteResult second = PasteFromClipboard(&data, request(), &state, &error);
        QCOMPARE(first.pasteCount, 1);
        QCOMPARE(second.pasteCount, 2);
        // Each repeated paste moves 2 mm further from the copied place: 1 + 2 = 3 for the first, 1
        // + 4 = 5 for the second.
        QVERIFY(first.lines.first().contains(QStringLiteral("lft3,00")));
        QVERIFY(second.lines.first().contains(QStringLiteral("lft5,00")));
        // A new copy starts the count again, so the next paste is number 1.
        state.copied();
        QCOMPARE(PasteFromClipboard(&data, request(), &state, &error).pasteCount, 1);
        // From another window the objects keep their place.
        PasteRequest other = request();
        other.thisWindow = QStringLiteral("10");
        QCOMPARE(PasteFromClipboard(&data, other, &state, &error).lines.first(), kText);
    }

    void foreignTextAndBitmap()
    {
        QMimeData data;
        data.setText(QStringLiteral("Rad ett\nRad två"));
        QImage picture(2000, 1000, QImage::Format_RGB32);
        picture.fill(Qt::red);
        data.setImageData(picture);
        bool asked = false;
        SetEditorDialogRunner([&asked](QDialog* dialog) {
            // Becomes true only if the dialog was run and its ckMf box is disabled.
            asked = !UiAs<TdlgPasteSpec>(dialog).ckMf->isEnabled();
            return true;
        });
        QString error;
        const PasteResult result = PasteFromClipboard(&data, request(), nullptr, &error);
        QVERIFY(asked);
        // One text record for each of the two lines, then one for the picture.
        QCOMPARE(result.lines.size(), 3);
        QVERIFY(result.lines[0].startsWith(QStringLiteral("typftx")));
        QVERIFY(result.lines[1].endsWith(QStringLiteral("datRad två")));
        // The 2000 x 1000 picture becomes 250 x 125 pixels, or 62,50 x 31,25 mm, and is centred:
        // (342 - 250) / 2 = 46 pixels give 11,50 mm, and (216 - 125) / 2, cut to 45, gives 11,25
        // mm.
        QCOMPARE(result.lines[2], QStringLiteral("typfim\tlft11,50\ttop11,25\twid62,50\thei31,25\trat1\tang0\tdatClipImage_1.bmp"));
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("logos/ClipImage_1.bmp"))));
        SetEditorDialogRunner([](QDialog*) { return false; });
        QVERIFY(PasteFromClipboard(&data, request(), nullptr, &error).lines.isEmpty());
        QMimeData empty;
        QVERIFY(PasteFromClipboard(&empty, request(), nullptr, &error).lines.isEmpty());
    }

    void encodingAndCaption()
    {
        // Shown as Kortnummer, stored as kortnr: the user types the first name, while the header
        // and the record are checked for the second.
        const DataFieldList fields({ QStringLiteral("Kortnummer=kortnr") });
        LayoutHeader header;
        SetEditorDialogRunner([](QDialog* dialog) {
            // Index 1 is the second track, so track1 has to stay empty.
            UiAs<TdlgMag>(dialog).edTr[1]->setPlainText(QStringLiteral(";{Kortnummer[DB]}?"));
            return true;
        });
        QVERIFY(EditLayoutEncoding(&header, fields));
        QVERIFY(header.track1.isEmpty());
        QVERIFY(header.track2.contains(QLatin1String("kortnr")));
        LayoutLine record = LayoutLine::parse(kText);
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgTextAsLabel>(dialog);
            ui.ComboBox1->setCurrentIndex(1);
            ui.rbFixed->setChecked(true);
            ui.edLedValues->setText(QStringLiteral("1,2"));
            return true;
        });
        QVERIFY(EditTextAsLabel(&record, fields));
        // The stored field comes first, then a colon and the fixed values.
        QCOMPARE(record.value(QStringLiteral("dbl")), QStringLiteral("kortnr[DB]:1,2"));
        SetEditorDialogRunner([](QDialog*) { return false; });
        // A cancelled dialog returns false and leaves the record with its earlier value.
        QVERIFY(!EditTextAsLabel(&record, fields));
        QCOMPARE(record.value(QStringLiteral("dbl")), QStringLiteral("kortnr[DB]:1,2"));
    }

    void moveByADistance()
    {
        SetEditorDialogRunner([](QDialog* dialog) {
            auto& ui = UiAs<TdlgMove>(dialog);
            ui.Edit1->setText(QStringLiteral("2,5"));
            ui.Edit2->setText(QStringLiteral("-1"));
            return true;
        });
        // At 100 % a millimetre is 4 pixels: 2,5 gives 10 and -1 gives -4.
        QCOMPARE(AskMoveSelection(100), std::optional<QPoint>(QPoint(10, -4)));
        SetEditorDialogRunner([](QDialog*) { return false; });
        // Cancel gives an empty optional, which differs from a move by 0, 0.
        QVERIFY(!AskMoveSelection(100));
    }

    void backgroundAndExports()
    {
        const QString folder = dir.filePath(QStringLiteral("pictures"));
        // QImage::save does not create folders, so this one must exist first.
        QDir().mkpath(folder);
        QImage stored(30, 20, QImage::Format_RGB32);
        stored.fill(Qt::blue);
        QVERIFY(stored.save(folder + QStringLiteral("/bgb_logo.png")));
        QCOMPARE(LoadBackgroundPicture(QStringLiteral("bgb_logo.png"), folder, QString()).size(), QSize(30, 20));
        QVERIFY(LoadBackgroundPicture(QStringLiteral("saknas.png"), folder, dir.filePath(QStringLiteral("saknas.png"))).isNull());
        QString error;
        const QString jpeg = dir.filePath(QStringLiteral("bakgrund.jpg"));
        QVERIFY(ExportBackgroundPicture(stored, jpeg, &error));
        // Only the size is compared, since JPEG does not keep the pixels exactly.
        QCOMPARE(QImage(jpeg).size(), QSize(30, 20));
        QVERIFY(stored.save(folder + QStringLiteral("/firma.png")));
        const QString target = dir.filePath(QStringLiteral("export.png"));
        // The picture was saved in the pictures folder, not under C:\Bilder, so it has to be found
        // there by the last part of the Windows path.
        QVERIFY(ExportFixedPicture(QStringLiteral("C:\\Bilder\\firma.png"), folder, dir.path(), target));
        QCOMPARE(QImage(target).size(), QSize(30, 20));
        QVERIFY(!ExportFixedPicture(QStringLiteral("borta.png"), QString(), dir.path(), dir.filePath(QStringLiteral("x.png"))));
    }
};

QTEST_MAIN(TestDesignerCommands)
#include "test_designercommands.moc"
