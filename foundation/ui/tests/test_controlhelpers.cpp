/*
 * Checks the free helper functions that select in combo and list boxes, enable or find controls by
 * name and class, complete typed text and place popups. The tests on whole forms build a fresh
 * Form, whose nesting and creation order are part of the expected results, so a widget added or
 * moved there changes what several tests see. The remaining tests use a lone widget or pure
 * geometry. Only the tests for the dropped-down list and the real popup show windows and wait for
 * them.
 */
#include <QtTest>

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "foundation/ui/controlhelpers.h"

#include <QScreen>

namespace {

// A form as the dialogs build them: a button panel with a nested panel, loose
// controls, a hidden edit and a timer (a component that is no control).
struct Form {
    // Held by value and parent, directly or through a panel, of the widgets and the timer below,
    // so destroying a Form frees them all. The pointers do not own anything.
    QWidget form;
    QFrame* paKnappar;
    QPushButton* btOk;
    QFrame* paInner;
    QPushButton* btHjalp;
    QPushButton* btAvbryt;
    QLineEdit* edNamn;
    QComboBox* cbTyp;
    QLineEdit* edDold;
    QTimer* tiWait;

    // The order of creation matters: name lists and class searches expect the children in this
    // order, with a panel's content ahead of the form's later controls.
    Form()
    {
        form.setObjectName(QStringLiteral("dlgTest"));
        paKnappar = named<QFrame>(&form, "paKnappar");
        btOk = named<QPushButton>(paKnappar, "btOk");
        paInner = named<QFrame>(paKnappar, "paInner");
        btHjalp = named<QPushButton>(paInner, "btHjalp");
        btAvbryt = named<QPushButton>(&form, "btAvbryt");
        edNamn = named<QLineEdit>(&form, "edNamn");
        cbTyp = named<QComboBox>(&form, "cbTyp");
        cbTyp->setEditable(true); // brings unnamed helper widgets of its own
        edDold = named<QLineEdit>(&form, "edDold");
        // The form itself is never shown, so no control is visible on screen. This explicit hide()
        // is what sets edDold apart from the others when the helpers are told to leave out hidden
        // controls.
        edDold->hide();
        tiWait = new QTimer(&form);
        tiWait->setObjectName(QStringLiteral("tiWait"));
    }

    // T needs a constructor that takes a parent widget. The object name is what the helpers match
    // on, so it equals the member's name.
    template <class T> static T* named(QWidget* parent, const char* name)
    {
        auto* widget = new T(parent);
        widget->setObjectName(QLatin1String(name));
        return widget;
    }
};

// Disabled by a call on itself, not through a disabled parent.
bool forcedOff(const QWidget* widget)
{
    // isEnabled() would also be false for a child of a disabled panel; this attribute is set only
    // by disabling the widget itself.
    return widget->testAttribute(Qt::WA_ForceDisabled);
}

} // namespace

// A slot ending in _data supplies the rows for the slot with the same name before the ending, so
// the two must be renamed together.
class TestControlHelpers : public QObject {
    Q_OBJECT

private slots:
    void selectComboText_data();
    void selectComboText();
    void selectComboByNumber();
    void selectListBoxText();
    void enableFormControlsExcept();
    void enableControlsOfOneParent();
    void childControlNames();
    void findComponents();
    void enabledColour();
    void autoComplete_data();
    void autoComplete();
    void matchOrAddComboText();
    void deleteComboItemOnDelete();
    void popupStaysOnTheScreen_data();
    void popupStaysOnTheScreen();
    void popupPlacedBelowItsAnchor();
};

void TestControlHelpers::selectComboText_data()
{
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("defaultIndex");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("shown");

    // Rows run against Oslo, Bergen, Åre at indexes 0, 1 and 2. A hit ignores case, for Å as well,
    // and shows the item's own spelling.
    QTest::newRow("other case") << true << "oslo" << -1 << true << 0 << "Oslo";
    QTest::newRow("swedish letters") << false << "ÅRE" << -1 << true << 2 << "Åre";
    // No item matches, so the default index is selected, yet the result is still false: it tells
    // whether the text was found, not whether something was selected.
    QTest::newRow("default index") << true << "Lund" << 1 << false << 1 << "Bergen";
    // Index 5 does not exist among three items, so nothing is selected. An editable combo then
    // keeps the text that was asked for, while a plain list has nowhere to show it and ends up
    // empty.
    QTest::newRow("invalid default, editable") << true << "Lund" << 5 << false << -1 << "Lund";
    QTest::newRow("invalid default, list only") << false << "Lund" << 5 << false << -1 << "";
}

void TestControlHelpers::selectComboText()
{
    QFETCH(bool, editable);
    QFETCH(QString, text);
    QFETCH(int, defaultIndex);
    QFETCH(bool, found);
    QFETCH(int, index);
    QFETCH(QString, shown);
    QComboBox combo;
    combo.setEditable(editable);
    combo.addItems({ "Oslo", "Bergen", "Åre" });
    // Starts on Bergen, so the rows that expect 0, 2 or -1 pass only if the helper really moved
    // the selection.
    combo.setCurrentIndex(1);
    QCOMPARE(SelectComboText(&combo, text, defaultIndex), found);
    QCOMPARE(combo.currentIndex(), index);
    QCOMPARE(combo.currentText(), shown);
}

// The whole number counts, not its first digit: 12 must pass over "1 - Kort". It need not stand
// first either, as 3 is found in "Etikett 3".
void TestControlHelpers::selectComboByNumber()
{
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({ "1 - Kort", "12 - Lista", "Etikett 3" });
    QVERIFY(SelectComboByNumber(&combo, 12, -1));
    QCOMPARE(combo.currentIndex(), 1);
    QVERIFY(SelectComboByNumber(&combo, 3, -1));
    QCOMPARE(combo.currentIndex(), 2);
    QVERIFY(!SelectComboByNumber(&combo, 7, 0));
    QCOMPARE(combo.currentIndex(), 0);
    // Default 9 is outside the three items, so the selection is cleared.
    QVERIFY(!SelectComboByNumber(&combo, 7, 9));
    QCOMPARE(combo.currentIndex(), -1);
    QCOMPARE(combo.currentText(), QString()); // no number is put into the field
}

void TestControlHelpers::selectListBoxText()
{
    QListWidget list;
    list.addItems({ "Oslo", "Bergen" });
    QVERIFY(SelectListBoxText(&list, QStringLiteral("BERGEN"), -1));
    QCOMPARE(list.currentRow(), 1);
    QVERIFY(!SelectListBoxText(&list, QStringLiteral("Lund"), 0));
    QCOMPARE(list.currentRow(), 0);
    // Two rows have indexes 0 and 1, so 2 is the first invalid default. Both the current row and
    // the selection must be gone, since a list widget keeps the two apart.
    QVERIFY(!SelectListBoxText(&list, QStringLiteral("Lund"), 2));
    QCOMPARE(list.currentRow(), -1);
    QVERIFY(list.selectedItems().isEmpty());
}

void TestControlHelpers::enableFormControlsExcept()
{
    Form f;
    // The exceptions are object names separated by semicolons. Naming a panel spares what is
    // inside it too, so btOk, paInner and btHjalp stay enabled without being listed.
    EnableFormControls(&f.form, false, QStringLiteral("paKnappar;btAvbryt"));
    for (QWidget* kept : std::initializer_list<QWidget*> { f.paKnappar, f.btOk, f.paInner, f.btHjalp, f.btAvbryt })
        QVERIFY2(kept->isEnabled(), qPrintable(kept->objectName()));
    for (QWidget* changed : std::initializer_list<QWidget*> { f.edNamn, f.cbTyp, f.edDold })
        QVERIFY2(forcedOff(changed), qPrintable(changed->objectName()));
    // The combo's own parts are not the form's controls: only the combo changed.
    QVERIFY(!forcedOff(f.cbTyp->lineEdit()));

    // An empty list means no exceptions, and the hidden edit is enabled along with the rest.
    EnableFormControls(&f.form, true, QString());
    QVERIFY(f.edNamn->isEnabled() && f.cbTyp->isEnabled() && f.edDold->isEnabled());
}

void TestControlHelpers::enableControlsOfOneParent()
{
    Form f;
    // With a parent given, only its direct children are changed: btOk and paInner, but neither the
    // button inside paInner nor a control outside the panel.
    EnableControls(&f.form, f.paKnappar, false, false, QString());
    QVERIFY(forcedOff(f.btOk));
    QVERIFY(forcedOff(f.paInner));
    QVERIFY(!forcedOff(f.btHjalp)); // a grandchild, off only through its panel
    QVERIFY(!forcedOff(f.btAvbryt));

    // Hidden controls only when asked.
    EnableControls(&f.form, nullptr, false, false, QStringLiteral("paKnappar"));
    QVERIFY(forcedOff(f.edNamn));
    QVERIFY(!forcedOff(f.edDold));
    // The fourth argument takes in hidden controls. The same call with false has just left edDold
    // alone, so only this one can have disabled it.
    EnableControls(&f.form, nullptr, false, true, QStringLiteral("paKnappar"));
    QVERIFY(forcedOff(f.edDold));
}

void TestControlHelpers::childControlNames()
{
    Form f;
    // Names are joined by tabs, a panel followed by its own content. The combo gives an empty text
    // although it has child widgets, because those carry no names.
    QCOMPARE(ChildControlNames(f.paKnappar), QStringLiteral("btOk\tpaInner\tbtHjalp"));
    QCOMPARE(ChildControlNames(f.paInner, &f.form), QStringLiteral("btHjalp"));
    QCOMPARE(ChildControlNames(f.cbTyp), QString());
    QCOMPARE(ChildControlNames(f.btOk), QString());
}

void TestControlHelpers::findComponents()
{
    Form f;
    // Names match without regard to case. A timer is a component but no control, so the second
    // search for the same name finds nothing.
    QCOMPARE(FindComponentByName(QStringLiteral("TIWAIT"), &f.form), f.tiWait);
    QCOMPARE(FindControlByName(QStringLiteral("tiWait"), &f.form), nullptr);
    QCOMPARE(FindControlByName(QStringLiteral("bthjalp"), &f.form), f.btHjalp);
    // The optional third argument must be the direct parent: btHjalp sits in paInner, which sits
    // in paKnappar, so asking with the outer panel fails and asking with the inner one succeeds.
    QCOMPARE(FindControlByName(QStringLiteral("btHjalp"), &f.form, f.paKnappar), nullptr);
    QCOMPARE(FindControlByName(QStringLiteral("btHjalp"), &f.form, f.paInner), f.btHjalp);
    QCOMPARE(FindComponentByName(QStringLiteral("saknas"), &f.form), nullptr);

    // Three push buttons qualify. The one inside the first panel comes before btAvbryt, which lies
    // directly on the form but was created later.
    QCOMPARE(FindComponentByClass(QPushButton::staticMetaObject, &f.form), f.btOk);
    // Derived classes count, so a QPushButton answers to QAbstractButton. Limiting the parent to
    // the form itself passes over btOk and leaves btAvbryt.
    QCOMPARE(FindControlByClass(QAbstractButton::staticMetaObject, &f.form, &f.form), f.btAvbryt);
    QCOMPARE(FindComponentByClass(QTimer::staticMetaObject, &f.form), f.tiWait);
    QCOMPARE(FindControlByClass(QTimer::staticMetaObject, &f.form), nullptr);
    // The combo's inner line edit has no name: the form's own edits come first.
    QCOMPARE(FindControlByClass(QLineEdit::staticMetaObject, &f.form), f.edNamn);
}

void TestControlHelpers::enabledColour()
{
    QLineEdit edit;
    // Taken from the application, not from the edit, so it stays the reference while the edit's
    // own palette is changed.
    const QPalette system = QApplication::palette(&edit);
    SetEditEnabled(&edit, false);
    QVERIFY(!edit.isEnabled());
    // palette() answers for the widget's present state, here disabled, and its background must be
    // the button colour of an active window. Enabling must bring the normal background back.
    QCOMPARE(edit.palette().color(QPalette::Base), system.color(QPalette::Active, QPalette::Button));
    SetEditEnabled(&edit, true);
    QCOMPARE(edit.palette().color(QPalette::Base), system.color(QPalette::Active, QPalette::Base));

    QComboBox combo;
    SetComboEnabled(&combo, false);
    QVERIFY(!combo.isEnabled());
    QCOMPARE(combo.palette().color(QPalette::Base), system.color(QPalette::Active, QPalette::Button));
}

void TestControlHelpers::autoComplete_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("suppressed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("index");

    // The caret tells how much was typed. "sto" fits Stockholm, so the rest, "ckholm", is added
    // and selected, and the next key typed replaces it. The typed lower case stays.
    QTest::newRow("completes, keeps the typed case") << "sto" << 3 << false << "stockholm" << "ckholm" << 0;
    QTest::newRow("swedish letter typed as listed") << "gö" << 2 << false << "göteborg" << "teborg" << 1;
    // Ö and ö count as different letters here, so GÖ does not fit Göteborg although G alone would.
    QTest::newRow("only A-Z fold") << "GÖ" << 2 << false << "GÖ" << "" << -1;
    // Only the text before the caret is compared: "m" fits Malmö, and "xyz" behind the caret is
    // thrown away.
    QTest::newRow("caret inside the text") << "mxyz" << 1 << false << "malmö" << "almö" << 2;
    QTest::newRow("no item starts so") << "x" << 1 << false << "x" << "" << -1;
    // With the caret at 0 there is no typed beginning, and an empty one must not match the first
    // item.
    QTest::newRow("caret at the start") << "sto" << 0 << false << "sto" << "" << -1;
    QTest::newRow("suppressed") << "sto" << 3 << true << "sto" << "" << -1;
}

void TestControlHelpers::autoComplete()
{
    QFETCH(QString, typed);
    QFETCH(int, caret);
    QFETCH(bool, suppressed);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, index);
    QComboBox combo;
    combo.setEditable(true);
    combo.addItems({ "Stockholm", "Göteborg", "Malmö" });
    combo.setCurrentIndex(-1);
    combo.lineEdit()->setText(typed);
    // setText() leaves the caret at the end, so the wanted position has to be set after it.
    combo.lineEdit()->setCursorPosition(caret);
    AutoCompleteCombo(&combo, false, suppressed);
    QCOMPARE(combo.lineEdit()->text(), text);
    QCOMPARE(combo.lineEdit()->selectedText(), selected);
    QCOMPARE(combo.currentIndex(), index);
}

// A text that matches in another case takes over the item's spelling, so OSLO becomes Oslo and the
// count stays 1. An unknown text is appended, and an empty one adds nothing.
void TestControlHelpers::matchOrAddComboText()
{
    QComboBox combo;
    combo.setEditable(true);
    combo.addItem(QStringLiteral("Oslo"));
    combo.setEditText(QStringLiteral("OSLO"));
    MatchOrAddComboText(&combo);
    QCOMPARE(combo.currentText(), QStringLiteral("Oslo"));
    QCOMPARE(combo.count(), 1);
    combo.setEditText(QStringLiteral("Lund"));
    MatchOrAddComboText(&combo);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QStringLiteral("Lund"));
    combo.setEditText(QString());
    MatchOrAddComboText(&combo);
    QCOMPARE(combo.count(), 2);
}

void TestControlHelpers::deleteComboItemOnDelete()
{
    QWidget form;
    auto* combo = new QComboBox(&form);
    combo->addItems({ "Oslo", "Bergen", "Lund" });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!DeleteComboItemOnDelete(combo, Qt::Key_Delete)); // list not dropped down

    combo->showPopup();
    // The list may take a moment to appear, so this polls instead of checking once.
    QTRY_VERIFY(combo->view()->isVisible());
    // Highlights Bergen in the open list only; the combo's own choice stays on the first item.
    // Delete removes the highlighted row, so Lund moves up to index 1.
    combo->view()->setCurrentIndex(combo->model()->index(1, 0));
    QVERIFY(!DeleteComboItemOnDelete(combo, Qt::Key_Backspace));
    QVERIFY(DeleteComboItemOnDelete(combo, Qt::Key_Delete));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), QStringLiteral("Lund"));
    combo->hidePopup();
}

// A 520 x 300 popup on a 1024 x 768 area below a box 200 x 24.
void TestControlHelpers::popupStaysOnTheScreen_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("position");
    const QRect area(0, 0, 1024, 768);
    // The normal place: left edges aligned and the top at 100 + 24 = 124.
    QTest::newRow("room below") << QRect(100, 100, 200, 24) << area << QPoint(100, 124);
    // Below would end at 724 + 300 = 1024, past 768, so the popup goes above the box: 700 - 300 =
    // 400.
    QTest::newRow("bottom of the screen: above") << QRect(100, 700, 200, 24) << area << QPoint(100, 400);
    // From 900 the popup would reach 1420, so it moves left until it ends at the edge: 1024 - 520
    // = 504.
    QTest::newRow("right edge: moved left") << QRect(900, 100, 100, 24) << area << QPoint(504, 124);
    // Below starts at 550 and ends at 850, past 600; above would start at 250 - 300 = -50. What is
    // left is the lowest place that fits, 600 - 300 = 300, even though it covers the box.
    QTest::newRow("no room either way: as low as fits") << QRect(100, 250, 200, 300) << QRect(0, 0, 1024, 600)
                                                          << QPoint(100, 300);
    // The area does not start at 0,0, so its edges are left 1024, top 40 and bottom 40 + 728 =
    // 768. Below would end at 1054; above gives 730 - 300 = 430, which is clear of the top.
    QTest::newRow("second screen, taskbar at its top") << QRect(1500, 730, 200, 24) << QRect(1024, 40, 1280, 728)
                                                       << QPoint(1500, 430);
    // A popup that cannot fit is put at the area's top left corner, so its beginning stays in
    // view.
    QTest::newRow("larger than the area") << QRect(10, 10, 50, 20) << QRect(0, 0, 400, 200) << QPoint(0, 0);
}

void TestControlHelpers::popupStaysOnTheScreen()
{
    QFETCH(QRect, anchor);
    QFETCH(QRect, available);
    QFETCH(QPoint, position);
    const QSize size(520, 300);
    const QPoint at = PopupPosition(anchor, size, available);
    QCOMPARE(at, position);
    const QRect placed(at, size);
    // Staying inside can be asked only of a popup that fits, which leaves out the last row.
    if (size.width() <= available.width() && size.height() <= available.height())
        QVERIFY(available.contains(placed));
}

// The popup itself, below a box at the bottom of the real screen.
void TestControlHelpers::popupPlacedBelowItsAnchor()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    // The box's lower edge ends up about 46 pixels above the bottom of the area, too little for
    // the popup, which must therefore go above.
    owner.setGeometry(area.left() + 20, area.bottom() - 80, 300, 60);
    auto* box = new QLineEdit(&owner);
    box->setGeometry(10, 10, 200, 24);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // No parent but a window type of its own, so the popup is placed in screen coordinates like
    // the area it is compared with.
    QWidget popup(nullptr, Qt::Tool);
    // Kept within half the height of a small screen, so that there is room for it above the box.
    popup.resize(qMin(520, area.width()), qMin(300, area.height() / 2));
    ShowPopupBelow(&popup, box);
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    // frameGeometry() takes in the window frame, so a title bar or border may not stick out of the
    // area either.
    QVERIFY2(area.contains(popup.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
        .arg(popup.frameGeometry().x()).arg(popup.frameGeometry().y())
        .arg(popup.frameGeometry().width()).arg(popup.frameGeometry().height())));
    // Above the box, not over it.
    QVERIFY2(popup.frameGeometry().bottom() < box->mapToGlobal(QPoint(0, 0)).y(),
        qPrintable(QStringLiteral("popup %1-%2, box at %3, area %4-%5").arg(popup.frameGeometry().top())
            .arg(popup.frameGeometry().bottom()).arg(box->mapToGlobal(QPoint(0, 0)).y()).arg(area.top()).arg(area.bottom())));
}

QTEST_MAIN(TestControlHelpers)
#include "test_controlhelpers.moc"
