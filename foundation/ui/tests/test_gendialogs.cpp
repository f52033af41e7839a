/*
 * Drives the modal dialogs the way a user would, and checks both what they show and what the
 * functions that open them return. Except for translation and renders, each test first creates a
 * ModalDriver with the dialog's name and a callback, then calls a blocking function such as
 * AskString or EditParams. The callback types, clicks and closes the dialog; only then does the
 * call return and the test compare the result. The driver must therefore exist before the call.
 * Around each test init and cleanup put a scripted prompter in place, so that messages raised by a
 * dialog are recorded and can be counted.
 */
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/codec.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/ui/gendialogs.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "modaldriver.h"

// The dialog classes named here are the ones whose widgets the tests reach through UiOf.
ZZ_DIALOG_TESTING(TdlgGenEditString)
ZZ_DIALOG_TESTING(TdlgCheckPassword)
ZZ_DIALOG_TESTING(TdlgTwoChoice)
ZZ_DIALOG_TESTING(TdlgInfogaData)
ZZ_DIALOG_TESTING(TdlgGenEditText)
ZZ_DIALOG_TESTING(TdlgSetParams)

namespace {

// Sets a cell's text whether or not the cell has an item yet. QTableWidget::item returns null for
// a cell that was never given one, which can happen in a freshly inserted row, so a new item is
// put there first. The table takes ownership of it.
void setCell(QTableWidget* table, int row, int column, const QString& text)
{
    if (!table->item(row, column))
        table->setItem(row, column, new QTableWidgetItem);
    table->item(row, column)->setText(text);
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// fills the table for the slot without that ending, which then runs once per row, with init before
// and cleanup after each row.
class TestGenDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void askString_data();
    void askString();
    void editString();

    void editTextOptions_data();
    void editTextOptions();
    void editTextReplacesTheSelectedText_data();
    void editTextReplacesTheSelectedText();
    void editTextCancelledGivesTheTextBack();

    void askPassword();

    void askTwoChoice_data();
    void askTwoChoice();

    void editParams();
    void editParamsRejectsAKeyWithEquals();
    void editParamsCancelled();

    void pickItems();
    void pickItemsEndings_data();
    void pickItemsEndings();

    void translation();
    void renders();

private:
    // A member rather than a local, so the pointer given to Prompt::install in init stays valid
    // until cleanup takes it out again.
    ScriptedPrompter prompter_;
};

// Clearing comes first because the prompter is shared by all tests:
// editParamsRejectsAKeyWithEquals expects exactly one recorded question, and leftovers from an
// earlier test would break that count.
void TestGenDialogs::init()
{
    prompter_.clear();
    Prompt::install(&prompter_);
}

// Takes the member prompter out again, so nothing refers to it once the test object is gone.
void TestGenDialogs::cleanup()
{
    Prompt::install(nullptr);
}

// A null QString and an empty one mean different things here. The row with "" confirms an empty
// field and gets "" back, while QString() makes the test press Cancel and expect "-999xxx", the
// value by which a caller tells a cancelled question from an empty answer.
void TestGenDialogs::askString_data()
{
    QTest::addColumn<QString>("typed"); // null: cancelled
    QTest::addColumn<QString>("result");
    QTest::newRow("typed") << "Anna"
                           << "Anna";
    QTest::newRow("confirmed empty") << ""
                                     << "";
    QTest::newRow("cancelled") << QString() << "-999xxx";
}

void TestGenDialogs::askString()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    // The lambda captures the fetched values by reference, which works because AskString blocks
    // and the locals outlive the dialog. A failing QCOMPARE in here returns from the lambda, not
    // from the test function.
    ModalDriver drive(QStringLiteral("dlgGenEditString"), [&](QDialog* d) {
        auto* dlg = as<TdlgGenEditString>(d);
        auto& ui = UiOf(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Företag"));
        QCOMPARE(ui.Label1->text(), QStringLiteral("Ange företagets namn"));
        QCOMPARE(ui.Edit1->text(), QStringLiteral("Acme"));
        // The field opens with "Acme" in it. Without clearing it, the result could hold more than
        // the typed text.
        ui.Edit1->clear();
        // Text is typed before Cancel, so the row also shows that "Bertil" is dropped instead of
        // being returned.
        if (typed.isNull()) {
            QTest::keyClicks(ui.Edit1, QStringLiteral("Bertil"));
            QTest::mouseClick(ui.btCancel, Qt::LeftButton);
            return;
        }
        QTest::keyClicks(ui.Edit1, typed);
        QTest::keyClick(ui.Edit1, Qt::Key_Return); // OK is the default button
    });
    QCOMPARE(
        AskString(QStringLiteral("Företag"), QStringLiteral("Ange företagets namn"), QStringLiteral("Acme")),
        result);
    // Confirms that the callback was reached, and with it the checks on caption, label and initial
    // text.
    QVERIFY(drive.ran());
}

// Ends the same edit in both ways on one variable: Escape must return false and leave "gammal"
// alone, OK must return true and store "ny". The cancelled round comes first, since after OK the
// old value would be gone.
void TestGenDialogs::editString()
{
    QString value = QStringLiteral("gammal");
    ModalDriver cancel(QStringLiteral("dlgGenEditString"), [](QDialog* d) {
        UiOf(as<TdlgGenEditString>(d)).Edit1->setText(QStringLiteral("ny"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    QVERIFY(!EditString(QStringLiteral("Namn"), QStringLiteral("Namn:"), value));
    QCOMPARE(value, QStringLiteral("gammal"));

    ModalDriver ok(QStringLiteral("dlgGenEditString"), [](QDialog* d) {
        auto* dlg = as<TdlgGenEditString>(d);
        // Centred on the screen.
        const QPoint centre = dlg->frameGeometry().center();
        // availableGeometry leaves out areas such as a task bar, so the dialog is expected in the
        // middle of the usable area, not of the whole screen.
        const QPoint screen = dlg->screen()->availableGeometry().center();
        // The tolerance absorbs rounding when sizes are odd. The Manhattan length adds both axes,
        // so an offset of (1, 1) gives 2 and passes, while (2, 1) gives 3 and fails.
        QVERIFY((centre - screen).manhattanLength() <= 2);
        UiOf(dlg).Edit1->setText(QStringLiteral("ny"));
        QTest::mouseClick(UiOf(dlg).btOK, Qt::LeftButton);
    });
    QVERIFY(EditString(QStringLiteral("Namn"), QStringLiteral("Namn:"), value));
    QCOMPARE(value, QStringLiteral("ny"));
}

// Options are key=value entries, each ended by a TAB. A width or height counts only when it is a
// positive integer; otherwise that dimension keeps its default, so "width=bred", "height=12.5",
// "width=0" and "height=-5" all leave the dialog at 480 by 340.
void TestGenDialogs::editTextOptions_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("font"); // empty: the memo's own
    QTest::newRow("none") << "" << QSize(480, 340) << "";
    QTest::newRow("width and height") << "width=640\theight=200\t" << QSize(640, 200) << "";
    QTest::newRow("keys ignore case") << "WIDTH=500\tHeight=400\t" << QSize(500, 400) << "";
    QTest::newRow("no integers") << "width=bred\theight=12.5\t" << QSize(480, 340) << "";
    QTest::newRow("not positive") << "width=0\theight=-5\t" << QSize(480, 340) << "";
    QTest::newRow("font") << "font=DejaVu Sans Mono\t" << QSize(480, 340) << "DejaVu Sans Mono";
}

// Opens the editor with one row's options and measures it from inside the callback, while the
// dialog is up, because the function that creates it gives the caller no access to it.
void TestGenDialogs::editTextOptions()
{
    QFETCH(QString, options);
    QFETCH(QSize, size);
    QFETCH(QString, font);
    ModalDriver drive(QStringLiteral("dlgGenEditText"), [&](QDialog* d) {
        auto* dlg = as<TdlgGenEditText>(d);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Anteckning"));
        QCOMPARE(dlg->size(), size);
        if (!font.isEmpty())
            QCOMPARE(UiOf(dlg).Memo1->font().family(), font);
        QCOMPARE(UiOf(dlg).Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        // Accepting the dialog directly counts as OK, which is why EditTextEx must return true
        // below.
        d->accept();
    });
    QString text = QStringLiteral("rad");
    QVERIFY(EditTextEx(QStringLiteral("Anteckning"), text, options));
    QVERIFY(drive.ran());
}

// The memo's own line breaks are not what the caller gets back: the result uses the kind of break
// found in the original text. With "rad 1" there is no break to go by, and CR LF is used for the
// new one.
void TestGenDialogs::editTextReplacesTheSelectedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("CR LF lines stay CR LF") << "rad 1\r\nrad 2"
                                            << "rad 1\r\nrad 2\r\nny";
    QTest::newRow("LF lines stay LF") << "rad 1\nrad 2"
                                      << "rad 1\nrad 2\nny";
    QTest::newRow("one line gets CR LF") << "rad 1"
                                         << "rad 1\r\nny";
}

// Covers the two ways of typing into a freshly opened editor. All text starts out selected, so
// typing at once replaces it; moving the cursor first keeps the text and appends to it.
void TestGenDialogs::editTextReplacesTheSelectedText()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    {
        // This driver lives in an inner block, so it is gone before the second one for the same
        // dialog name is created.
        ModalDriver drive(QStringLiteral("dlgGenEditText"), [](QDialog* d) {
            auto* dlg = as<TdlgGenEditText>(d);
            auto& ui = UiOf(dlg);
            // Only the lengths are compared. selectedText marks a line break with U+2029 where
            // toPlainText uses a line feed, so the strings differ for several lines, but each
            // break is one character in both.
            QCOMPARE(ui.Memo1->textCursor().selectedText().size(), ui.Memo1->toPlainText().size());
            QTest::keyClicks(ui.Memo1, QStringLiteral("ersatt"));
            QCOMPARE(ui.Memo1->toPlainText(), QStringLiteral("ersatt"));
            d->accept();
        });
        QCOMPARE(EditText(text, QStringLiteral("Text")), QStringLiteral("ersatt"));
    }
    ModalDriver drive(QStringLiteral("dlgGenEditText"), [](QDialog* d) {
        auto* dlg = as<TdlgGenEditText>(d);
        auto& ui = UiOf(dlg);
        // Ctrl+End drops the selection and goes to the end of the text. Without it the Return that
        // follows would replace everything.
        QTest::keyClick(ui.Memo1, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(ui.Memo1, Qt::Key_Return); // a line break, not OK
        QVERIFY(dlg->isVisible());
        QTest::keyClicks(ui.Memo1, QStringLiteral("ny"));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    // EditTextEx changes its argument in place, so the test edits a copy of the row's text.
    QString edited = text;
    QVERIFY(EditTextEx(QStringLiteral("Text"), edited, QString()));
    QCOMPARE(edited, result);
}

// On Cancel the function returns its argument unchanged, CR LF included. As the text opens
// selected, typing "bort" has replaced the whole memo by then, so the result cannot have been read
// back from it.
void TestGenDialogs::editTextCancelledGivesTheTextBack()
{
    ModalDriver drive(QStringLiteral("dlgGenEditText"), [](QDialog* d) {
        auto* dlg = as<TdlgGenEditText>(d);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Text"));
        QTest::keyClicks(UiOf(dlg).Memo1, QStringLiteral("bort"));
        QTest::mouseClick(UiOf(dlg).btCancel, Qt::LeftButton);
    });
    QCOMPARE(EditTextPlain(QStringLiteral("rad 1\r\nrad 2")), QStringLiteral("rad 1\r\nrad 2"));
    QVERIFY(drive.ran());
}

// The field is not cleared before typing, so the exact match with "hemligt ord" shows that the old
// value "förra" does not get mixed into the answer. The second round cancels after typing and
// expects the variable to keep the password from the first.
void TestGenDialogs::askPassword()
{
    ModalDriver drive(QStringLiteral("dlgCheckPassword"), [](QDialog* d) {
        auto* dlg = as<TdlgCheckPassword>(d);
        auto& ui = UiOf(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Lösenord"));
        QCOMPARE(ui.Label1->text(), QStringLiteral("Ange lösenord"));
        QCOMPARE(ui.Edit1->echoMode(), QLineEdit::Password);
        QTest::keyClicks(ui.Edit1, QStringLiteral("hemligt ord"));
        // Key_Enter is the key on the numeric keypad; askString covers the main Return key.
        QTest::keyClick(ui.Edit1, Qt::Key_Enter);
    });
    QString password = QStringLiteral("förra");
    QVERIFY(AskPassword(password));
    QCOMPARE(password, QStringLiteral("hemligt ord"));

    ModalDriver cancel(QStringLiteral("dlgCheckPassword"), [](QDialog* d) {
        QTest::keyClicks(UiOf(as<TdlgCheckPassword>(d)).Edit1, QStringLiteral("fel"));
        QTest::mouseClick(UiOf(as<TdlgCheckPassword>(d)).btCancel, Qt::LeftButton);
    });
    QVERIFY(!AskPassword(password));
    QCOMPARE(password, QStringLiteral("hemligt ord"));
}

// The action is either one of the words escape, close and enter, or the object name of the button
// to click. Results are 1 and 2 for the two choices and 0 for every way of leaving without one. A
// click on a disabled button chooses nothing, so those rows expect 0 as well.
void TestGenDialogs::askTwoChoice_data()
{
    QTest::addColumn<bool>("enabled1");
    QTest::addColumn<bool>("enabled2");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("result");
    QTest::newRow("first button") << true << true << "bt1" << 1;
    QTest::newRow("second button") << true << true << "bt2" << 2;
    QTest::newRow("Avbryt") << true << true << "btCancel" << 0;
    QTest::newRow("Escape") << true << true << "escape" << 0;
    QTest::newRow("closed") << true << true << "close" << 0;
    QTest::newRow("Enter: the first, the default") << true << true << "enter" << 1;
    QTest::newRow("second disabled: its click does nothing") << true << false << "bt2" << 0;
    QTest::newRow("second disabled, first works") << true << false << "bt1" << 1;
    QTest::newRow("first disabled") << false << true << "bt1" << 0;
}

// Checks the texts and enabled states the caller passed in, then ends the dialog by the row's
// action. The buttons are looked at before the action, while the dialog is still open.
void TestGenDialogs::askTwoChoice()
{
    QFETCH(bool, enabled1);
    QFETCH(bool, enabled2);
    QFETCH(QString, action);
    QFETCH(int, result);
    ModalDriver drive(QStringLiteral("dlgTwoChoice"), [&](QDialog* d) {
        auto* dlg = as<TdlgTwoChoice>(d);
        auto& ui = UiOf(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Utskrift"));
        QCOMPARE(ui.lText->text(), QStringLiteral("Vilken sida ska skrivas ut?"));
        // A bit test and not a comparison, since the alignment may also carry a vertical flag.
        QVERIFY(ui.lText->alignment() & Qt::AlignHCenter);
        QVERIFY(ui.lText->wordWrap());
        QCOMPARE(ui.bt1->text(), QStringLiteral("Framsida"));
        QCOMPARE(ui.bt2->text(), QStringLiteral("Baksida"));
        QCOMPARE(ui.btCancel->text(), QStringLiteral("Avbryt"));
        QCOMPARE(ui.bt1->isEnabled(), enabled1);
        QCOMPARE(ui.bt2->isEnabled(), enabled2);
        // The key goes to the dialog itself and not to a button, so this tests how the dialog as a
        // whole treats Escape; the same holds for Return below.
        if (action == QLatin1String("escape")) {
            QTest::keyClick(d, Qt::Key_Escape);
        } else if (action == QLatin1String("close")) {
            d->close();
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(d, Qt::Key_Return);
        } else {
            // findChild matches by object name, so the button names in the data rows must equal
            // those in the form.
            QTest::mouseClick(d->findChild<QPushButton*>(action), Qt::LeftButton);
        }
    });
    QCOMPARE(AskTwoChoice(QStringLiteral("Utskrift"), QStringLiteral("Vilken sida ska skrivas ut?"),
                 QStringLiteral("Framsida"), QStringLiteral("Baksida"), enabled1, enabled2),
        result);
    QVERIFY(drive.ran());
}

// Follows one record through all the table's editing keys. The rows go from A, B, Url to A, Tom,
// unnamed, B, Url, C, and then lose A. On OK the rows are merged into the old record: existing
// keys keep their place and take new values, new keys follow in table order, and a key without a
// row stays as it was.
void TestGenDialogs::editParams()
{
    ModalDriver drive(QStringLiteral("dlgSetParams"), [](QDialog* d) {
        auto* dlg = as<TdlgSetParams>(d);
        QTableWidget* t = UiOf(dlg).vlParams;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Parametrar"));
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Namn"));
        QCOMPARE(t->horizontalHeaderItem(1)->text(), QStringLiteral("Värde"));
        QCOMPARE(t->columnWidth(0), 150);
        QCOMPARE(t->rowCount(), 3);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("A"));
        QCOMPARE(t->item(1, 1)->text(), QStringLiteral("2"));
        QCOMPARE(t->item(2, 0)->text(), QStringLiteral("Url"));
        // An entry is split at its first equals sign only, so a value may contain more of them.
        QCOMPARE(t->item(2, 1)->text(), QStringLiteral("http://x/?a=b"));
        // B cleared, Url changed in place.
        t->item(1, 1)->setText(QString());
        t->item(2, 1)->setText(QStringLiteral("http://y/"));
        // Down on the last row adds one; Insert adds one below the current row.
        t->setFocus();
        t->setCurrentCell(2, 0);
        // Down moves the cursor when there is a row below; row 2 is the last, so row 3 is created
        // and becomes current.
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(t->rowCount(), 4);
        QCOMPARE(t->currentRow(), 3);
        setCell(t, 3, 0, QStringLiteral("C"));
        setCell(t, 3, 1, QStringLiteral("3"));
        // With row 0 current, Insert puts the new row at 1 and moves B, Url and C down by one.
        t->setCurrentCell(0, 0);
        QTest::keyClick(t, Qt::Key_Insert);
        QCOMPARE(t->rowCount(), 5);
        QCOMPARE(t->currentRow(), 1);
        // Writing the cells does not move the current row, which is still 1, so the next Insert
        // creates row 2, the one that stays unnamed.
        setCell(t, 1, 0, QStringLiteral("Tom"));
        // A row left without a name adds nothing.
        QTest::keyClick(t, Qt::Key_Insert);
        QCOMPARE(t->rowCount(), 6);
        // Removing A's row leaves A in the record.
        t->setCurrentCell(0, 0);
        // Delete needs Ctrl to remove a row. Tom then moves up to row 0, which the check below
        // relies on.
        QTest::keyClick(t, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(t->rowCount(), 5);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("Tom"));
        QTest::mouseClick(UiOf(dlg).btOK, Qt::LeftButton);
    });
    QString record = QStringLiteral("A=1\tB=2\tUrl=http://x/?a=b\t");
    QVERIFY(EditParams(record));
    QVERIFY(drive.ran());
    // Tom stands before C because its row is higher up, although C was entered first. B keeps its
    // key with an empty value, since clearing a value does not remove the entry.
    QCOMPARE(record, QStringLiteral("A=1\tB=\tUrl=http://y/\tTom=\tC=3\t"));
}

// A key holding an equals sign cannot be stored: "x=y" with the value "z" would be written as
// "x=y=z" and read back as key "x" with value "y=z". OK must then raise one message naming the key
// and leave the dialog open, so that the user can correct it.
void TestGenDialogs::editParamsRejectsAKeyWithEquals()
{
    ModalDriver drive(QStringLiteral("dlgSetParams"), [this](QDialog* d) {
        auto* dlg = as<TdlgSetParams>(d);
        auto& ui = UiOf(dlg);
        // The record has one entry, so rowCount() is 1 and the new row becomes row 1, the one
        // filled in next.
        dlg->addRow(ui.vlParams->rowCount());
        setCell(ui.vlParams, 1, 0, QStringLiteral("x=y"));
        setCell(ui.vlParams, 1, 1, QStringLiteral("z"));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY(prompter_.asked().at(0).text.contains(QStringLiteral("x=y")));
        // A TAB would split the entry: it becomes a blank.
        setCell(ui.vlParams, 1, 0, QStringLiteral("x"));
        setCell(ui.vlParams, 1, 1, QStringLiteral("z\tw"));
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    QString record = QStringLiteral("A=1\t");
    QVERIFY(EditParams(record));
    QCOMPARE(record, QStringLiteral("A=1\tx=z w\t"));
}

// Edits a cell before cancelling, which shows that changes stay in the table until OK and never
// reach the caller's record.
void TestGenDialogs::editParamsCancelled()
{
    ModalDriver drive(QStringLiteral("dlgSetParams"), [](QDialog* d) {
        auto* dlg = as<TdlgSetParams>(d);
        UiOf(dlg).vlParams->item(0, 1)->setText(QStringLiteral("9"));
        QTest::mouseClick(UiOf(dlg).btCancel, Qt::LeftButton);
    });
    QString record = QStringLiteral("A=1\tB=2\t");
    QVERIFY(!EditParams(record));
    QCOMPARE(record, QStringLiteral("A=1\tB=2\t"));
}

// The search text only moves the current row and selects nothing. "na" lands on row 1, "Nadia",
// which begins with it regardless of case, and not on "Anna", which merely contains it. The chosen
// items come back in one string, separated by TABs and with outer blanks removed, so " Nils "
// becomes "Nils".
void TestGenDialogs::pickItems()
{
    ModalDriver drive(QStringLiteral("dlgInfogaData"), [](QDialog* d) {
        auto* dlg = as<TdlgInfogaData>(d);
        auto& ui = UiOf(dlg);
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Infoga data"));
        QCOMPARE(ui.Label1->text(), QStringLiteral("Data"));
        QCOMPARE(ui.ListBox1->count(), 3);
        QCOMPARE(ui.ListBox1->currentRow(), 1);
        QVERIFY(ui.ListBox1->selectedItems().isEmpty());
        ui.ListBox1->item(1)->setSelected(true);
        ui.ListBox1->item(2)->setSelected(true);
        QTest::mouseClick(ui.btOK, Qt::LeftButton);
    });
    QCOMPARE(PickItems(QStringLiteral("na"),
                 { QStringLiteral("Anna"), QStringLiteral("Nadia"), QStringLiteral(" Nils ") }),
        QStringLiteral("Nadia\tNils"));
    QVERIFY(drive.ran());
}

// Confirming with nothing selected and cancelling both give an empty string, so a caller cannot
// tell the two apart.
void TestGenDialogs::pickItemsEndings_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("result");
    QTest::newRow("nothing chosen") << "ok"
                                    << "";
    QTest::newRow("cancelled") << "cancel"
                               << "";
    QTest::newRow("double click on an item") << "double"
                                             << "{enamn}";
}

void TestGenDialogs::pickItemsEndings()
{
    QFETCH(QString, ending);
    QFETCH(QString, result);
    ModalDriver drive(QStringLiteral("dlgInfogaData"), [&](QDialog* d) {
        auto* dlg = as<TdlgInfogaData>(d);
        auto& ui = UiOf(dlg);
        QVERIFY(ui.ListBox1->selectedItems().isEmpty());
        if (ending == QLatin1String("ok")) {
            QTest::mouseClick(ui.btOK, Qt::LeftButton);
        } else if (ending == QLatin1String("cancel")) {
            // An item is selected first, so the empty result must come from Cancel and not from an
            // empty selection.
            ui.ListBox1->item(0)->setSelected(true);
            QTest::mouseClick(ui.btCancel, Qt::LeftButton);
        } else {
            QListWidget* list = ui.ListBox1;
            // visualItemRect gives coordinates within the viewport, so the mouse events are sent
            // to the viewport and not to the list itself.
            const QPoint at = list->visualItemRect(list->item(1)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
            // The double click alone must accept the dialog with that item; OK is not pressed.
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        }
    });
    QCOMPARE(
        PickItems(QStringLiteral("x"), { QStringLiteral("{fnamn}"), QStringLiteral("{enamn}") }), result);
    QVERIFY(drive.ran());
}

// Writes a small language file and then builds the dialogs directly, without showing them. The
// file also has entries that must have no effect, such as dlgCheckPassword and the columns of
// dlgSetParams; without them, the checks for untranslated texts would prove nothing. Each dialog
// is built after SetLanguage, so its texts can be judged as soon as it exists.
void TestGenDialogs::translation()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("English.txt"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(Cp1252::encode(
        QStringLiteral("dlgGenEditString=Question\r\nLabel1=Label\r\nbtCancel=Cancel\r\n"
                       "dlgInfogaData=Insert data\r\ndlgCheckPassword=Password\r\n"
                       "dlgTwoChoice.btCancel=Cancel\r\ndlgSetParams.vlParams.Columns=Name;Value\r\n")));
    // Closing writes out buffered data, so the complete file is on disk when SetLanguage gets its
    // name.
    out.close();
    SetLanguage(file);
    {
        // The caller's caption and prompt stay; the rest is translated.
        TdlgGenEditString s;
        // The file holds entries for this caption and for Label1, yet both stay empty here. The
        // same Label1 entry does take effect in TdlgInfogaData below.
        QCOMPARE(s.windowTitle(), QString());
        QCOMPARE(UiOf(s).Label1->text(), QString());
        QCOMPARE(UiOf(s).btCancel->text(), QStringLiteral("Cancel"));
        TdlgInfogaData i;
        QCOMPARE(i.windowTitle(), QStringLiteral("Insert data"));
        QCOMPARE(UiOf(i).Label1->text(), QStringLiteral("Label"));
        TdlgGenEditText t;
        QCOMPARE(UiOf(t).btCancel->text(), QStringLiteral("Cancel"));
        // These forms are never translated.
        TdlgCheckPassword p;
        QCOMPARE(p.windowTitle(), QStringLiteral("Lösenord"));
        QCOMPARE(UiOf(p).btCancel->text(), QStringLiteral("Avbryt"));
        TdlgTwoChoice c;
        QCOMPARE(UiOf(c).btCancel->text(), QStringLiteral("Avbryt"));
        TdlgSetParams v;
        QCOMPARE(UiOf(v).vlParams->horizontalHeaderItem(0)->text(), QStringLiteral("Namn"));
    }
    // The language applies to dialogs built later without being passed to them, so it has to be
    // reset: other tests expect the Swedish texts.
    SetLanguage(QString());
}

// Saves a picture of each dialog for a person to look at. It runs only when ZZ_SHOTS names a
// folder; QSKIP leaves the function otherwise. The one thing checked is that each file could be
// saved, which fails if the folder does not exist. Every dialog has its own block, so it is
// destroyed before the next is shown.
void TestGenDialogs::renders()
{
    const QByteArray dir = qgetenv("ZZ_SHOTS");
    if (dir.isEmpty())
        QSKIP("set ZZ_SHOTS to render the dialogs");
    const QString base = QString::fromLocal8Bit(dir) + QStringLiteral("/g2-");
    {
        TdlgGenEditString d;
        d.setWindowTitle(QStringLiteral("Nytt företag"));
        UiOf(d).Label1->setText(
            QStringLiteral("Ange namnet på det nya företaget som besökaren representerar:"));
        UiOf(d).Edit1->setText(QStringLiteral("Åkeriet i Västerås AB"));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("editstring.png")));
    }
    {
        TdlgGenEditText d;
        d.setWindowTitle(QStringLiteral("Anteckning"));
        UiOf(d).Memo1->setPlainText(
            QStringLiteral("Besökaren ska hämtas i receptionen.\nParkering vid port 3.\n"));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("edittext.png")));
    }
    {
        TdlgCheckPassword d;
        UiOf(d).Edit1->setText(QStringLiteral("hemligt"));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("password.png")));
    }
    {
        TdlgTwoChoice d;
        auto& ui = UiOf(d);
        d.setWindowTitle(QStringLiteral("Utskrift"));
        ui.lText->setText(
            QStringLiteral("Kortet har två sidor. Vilken sida vill du skriva ut på kortskrivaren nu?"));
        ui.bt1->setText(QStringLiteral("Framsida"));
        ui.bt2->setText(QStringLiteral("Baksida"));
        // One button is disabled so that the picture shows both states side by side.
        ui.bt2->setEnabled(false);
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("twochoice.png")));
    }
    {
        TdlgSetParams d;
        // Fills the table from a record without going through EditParams, which would block. The
        // last entry has an empty value.
        d.setRecord(QStringLiteral("Server=smtp.example.se\tPort=587\tAnvändare=reception\tTimeout=\t"));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("params.png")));
    }
    {
        TdlgInfogaData d;
        UiOf(d).ListBox1->addItems({ QStringLiteral("{fnamn}"), QStringLiteral("{enamn}"),
            QStringLiteral("{företag}"), QStringLiteral("{mottagare}"), QStringLiteral("{ärende}") });
        UiOf(d).ListBox1->item(2)->setSelected(true);
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("pickitems.png")));
    }
}

// The moc output is included below because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TestGenDialogs)
#include "test_gendialogs.moc"
