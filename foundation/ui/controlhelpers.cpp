/*
 * Selects and completes items in combo and list boxes, recolours entry fields, places popups, and
 * finds or bulk-enables the controls of a form. The form functions share one view of the widget
 * tree: componentsOf makes a flat list in creation order, and controlParent tells which listed
 * widget another one sits in, skipping unnamed containers in between. EnableControls builds on the
 * name search and on ChildControlNames to protect whole panels. No state is kept here between
 * calls.
 */
#include "controlhelpers.h"

#include "foundation/delimitedlists.h"
#include "foundation/text.h"
#include "foundation/textfold.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QScreen>
#include <QWidget>

#include <functional>

namespace {

// Qt names some of its inner widgets, such as qt_scrollarea_viewport; counting those would let
// bulk enabling reach inside composite widgets.
bool isComponent(const QObject* object)
{
    const QString name = object->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// The form's components in creation order (findChildren walks depth first).
QList<QObject*> componentsOf(const QObject* owner)
{
    QList<QObject*> result;
    if (!owner)
        return result;
    const QList<QObject*> all = owner->findChildren<QObject*>();
    for (QObject* object : all) {
        if (isComponent(object))
            result << object;
    }
    return result;
}

// The nearest ancestor widget that is a component, else the form (owner).
QWidget* controlParent(const QWidget* control, const QObject* owner)
{
    // The owner is tested by address first, so a form without an object name still ends the walk.
    // An edit box in an unnamed container on a named panel gets the panel as its parent.
    for (QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        if (up == owner || isComponent(up))
            return up;
    }
    return nullptr;
}

// Folds one character to one character, so the length stays the same and AutoCompleteCombo can
// compare the first k characters of two texts.
QString foldAscii(const QString& text)
{
    QString folded = text;
    for (QChar& c : folded)
        c = QChar(TextFold::ascii(c.unicode()));
    return folded;
}

// Scans the full component list again at each level. A panel with edName and gbSide, created in
// that order, and cbCity inside gbSide gives edName, gbSide, cbCity.
void appendChildNames(QWidget* control, const QList<QObject*>& components, const QObject* owner, QStringList& names)
{
    for (QObject* object : components) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && controlParent(widget, owner) == control) {
            names << widget->objectName();
            appendChildNames(widget, components, owner, names);
        }
    }
}

// With a parent given, components that are not widgets drop out; without one they take part in the
// match. A null owner gives an empty list and so nullptr.
QObject* findComponent(QObject* owner, QWidget* parent, const std::function<bool(QObject*)>& matches)
{
    for (QObject* object : componentsOf(owner)) {
        if (parent) {
            auto* widget = qobject_cast<QWidget*>(object);
            if (!widget || controlParent(widget, owner) != parent)
                continue;
        }
        if (matches(object))
            return object;
    }
    return nullptr;
}

} // namespace

bool SelectComboText(QComboBox* combo, const QString& text, int defaultIndex)
{
    if (!combo)
        return false;
    for (int i = 0; i < combo->count(); ++i) {
        if (TextEquals(combo->itemText(i), text)) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    if (defaultIndex >= 0 && defaultIndex < combo->count()) {
        combo->setCurrentIndex(defaultIndex);
        return false;
    }
    // The index goes first: changing it rewrites the field of an editable box from the item, which
    // would wipe a text put there before.
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->setEditText(text);
    return false;
}

bool SelectComboByNumber(QComboBox* combo, qint64 number, int defaultIndex)
{
    if (!combo)
        return false;
    const QString wanted = QString::number(number);
    for (int i = 0; i < combo->count(); ++i) {
        if (DigitsOnly(combo->itemText(i)) == wanted) {
            combo->setCurrentIndex(i);
            return true;
        }
    }
    combo->setCurrentIndex(defaultIndex >= 0 && defaultIndex < combo->count() ? defaultIndex : -1);
    return false;
}

bool SelectListBoxText(QListWidget* listBox, const QString& text, int defaultIndex)
{
    if (!listBox)
        return false;
    for (int i = 0; i < listBox->count(); ++i) {
        if (TextEquals(listBox->item(i)->text(), text)) {
            listBox->setCurrentRow(i);
            return true;
        }
    }
    if (defaultIndex >= 0 && defaultIndex < listBox->count()) {
        listBox->setCurrentRow(defaultIndex);
    } else {
        // Current row and selection are kept apart in Qt's item views, so a row could stay
        // highlighted without being current; both are cleared.
        listBox->setCurrentRow(-1);
        listBox->clearSelection();
    }
    return false;
}

void UpdateEnabledColor(QWidget* control)
{
    if (!control)
        return;
    // The colours come from the application palette because the control's own may still hold the
    // Base of an earlier call. Setting the role without a group covers the disabled group too,
    // which a disabled control is drawn with.
    const QPalette system = QApplication::palette(control);
    QPalette palette = control->palette();
    const QColor colour = control->isEnabled() ? system.color(QPalette::Active, QPalette::Base)
                                               : system.color(QPalette::Active, QPalette::Button);
    palette.setColor(QPalette::Base, colour);
    control->setPalette(palette);
}

void SetEditReadOnly(QLineEdit* edit, bool readOnly)
{
    if (!edit)
        return;
    edit->setReadOnly(readOnly);
    edit->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    QPalette palette = edit->palette();
    const QPalette system = QApplication::palette(edit);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::Base, system.color(group, readOnly ? QPalette::Button : QPalette::Base));
    edit->setPalette(palette);
}

// QRect::bottom() is the last row inside, hence the + 1 at the edges. On an area of 1920 by 1040
// from 0,0, a 300 by 200 popup for an anchor at 1800,1000 of height 20 would end at 1220, so it
// goes above at y 800, and x is pulled back to 1620.
QPoint PopupPosition(const QRect& anchor, const QSize& size, const QRect& available)
{
    int y = anchor.bottom() + 1;
    if (y + size.height() > available.bottom() + 1) {
        const int above = anchor.top() - size.height();
        y = above >= available.top() ? above : available.bottom() + 1 - size.height();
    }
    const int x = qMin(anchor.left(), available.right() + 1 - size.width());
    return { qMax(x, available.left()), qMax(y, available.top()) };
}

namespace {

void placeBelow(QWidget* popup, const QWidget* anchor)
{
    const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    const QScreen* screen = QGuiApplication::screenAt(global.center());
    if (!screen)
        screen = anchor->screen();
    if (!screen)
        return;
    // The window manager's frame counts once the popup has one; a window's
    // position is its frame's.
    const QSize frame = popup->isVisible() ? popup->frameGeometry().size() : popup->size();
    popup->move(PopupPosition(global, frame, screen->availableGeometry()));
}

} // namespace

void ShowPopupBelow(QWidget* popup, const QWidget* anchor)
{
    if (!popup)
        return;
    // A hidden popup has no frame size yet, so this placement uses the bare size; without it the
    // window could appear elsewhere first and then jump.
    if (anchor)
        placeBelow(popup, anchor);
    popup->show();
    if (anchor)
        placeBelow(popup, anchor);
}

void SetComboEnabled(QComboBox* combo, bool enabled)
{
    SetEditEnabled(combo, enabled);
}

void SetEditEnabled(QWidget* edit, bool enabled)
{
    if (!edit)
        return;
    edit->setEnabled(enabled);
    // Must follow setEnabled, as the colour is chosen from isEnabled(). That is also false while a
    // parent is disabled, so the button colour can remain after enabling here.
    UpdateEnabledColor(edit);
}

QString ChildControlNames(QWidget* control, QObject* owner)
{
    if (!control)
        return {};
    if (!owner)
        owner = control->window();
    QStringList names;
    appendChildNames(control, componentsOf(owner), owner, names);
    return names.join(u'\t');
}

void EnableControls(QWidget* form, QWidget* parent, bool enabled, bool includeHidden,
                    const QString& exceptNames)
{
    if (!form)
        return;
    // The loop below runs over the names as split at its start, so names added to except meanwhile
    // are not looked up again; ChildControlNames has already gone down through the levels. With
    // "paLeft;btOK" and edName on paLeft, except ends up holding those three names.
    QString except = exceptNames;
    except.replace(u';', u'\t');
    // A named panel protects everything inside it.
    for (const QString& name : except.split(u'\t', Qt::SkipEmptyParts)) {
        if (QWidget* protectedControl = FindControlByName(name, form)) {
            const QString inside = ChildControlNames(protectedControl, form);
            if (!inside.isEmpty())
                except = AppendWithSeparator(inside, except, QStringLiteral("\t"));
        }
    }
    for (QObject* object : componentsOf(form)) {
        auto* control = qobject_cast<QWidget*>(object);
        if (!control)
            continue;
        // isHidden() tells the control's own state: one that is out of sight merely because its
        // page is hidden still counts as shown.
        if (control->isHidden() && !includeHidden)
            continue;
        if (parent && controlParent(control, form) != parent)
            continue;
        if (ListContains(control->objectName(), except, QStringLiteral("\t")))
            continue;
        control->setEnabled(enabled);
    }
}

void EnableFormControls(QWidget* form, bool enabled, const QString& exceptNames)
{
    EnableControls(form, nullptr, enabled, true, exceptNames);
}

void AutoCompleteCombo(QComboBox* combo, bool suppress1, bool suppress2)
{
    if (!combo || suppress1 || suppress2 || !combo->isEditable() || !combo->lineEdit())
        return;
    QLineEdit* edit = combo->lineEdit();
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    // After an earlier completion the tail is selected, so the typed part ends where the selection
    // starts; otherwise it ends at the cursor.
    const int k = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    if (k <= 0)
        return;
    const QString typed = text.left(k);
    const QString typedFolded = foldAscii(typed);
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (item.size() < k || foldAscii(item.left(k)) != typedFolded)
            continue;
        // Selecting the item puts its full text into the field, so the completed text is set
        // afterwards to keep the letters as typed. For "ma" and the item "Malmö" the field ends as
        // "malmö" with the last three letters selected.
        combo->setCurrentIndex(i);
        const QString completed = typed + item.mid(k, 255);
        edit->setText(completed);
        edit->setSelection(k, int(completed.size()) - k);
        return;
    }
}

void MatchOrAddComboText(QComboBox* combo)
{
    if (!combo)
        return;
    const QString text = combo->currentText();
    if (text.isEmpty())
        return;
    const QString folded = foldAscii(text);
    for (int i = 0; i < combo->count(); ++i) {
        if (foldAscii(combo->itemText(i)) == folded) {
            if (combo->isEditable())
                combo->setEditText(combo->itemText(i));
            else
                combo->setCurrentIndex(i);
            return;
        }
    }
    combo->addItem(text);
}

bool DeleteComboItemOnDelete(QComboBox* combo, int key)
{
    if (!combo || key != Qt::Key_Delete)
        return false;
    QAbstractItemView* view = combo->view();
    // With the list closed, Delete belongs to the edit field and must not remove an item.
    if (!view || !view->isVisible())
        return false;
    const int index = view->currentIndex().isValid() ? view->currentIndex().row() : combo->currentIndex();
    if (index < 0 || index >= combo->count())
        return false;
    combo->removeItem(index);
    return true;
}

QObject* FindComponentByName(const QString& name, QObject* owner, QWidget* parent)
{
    return findComponent(owner, parent, [&name](QObject* object) { return TextEquals(object->objectName(), name); });
}

QWidget* FindControlByName(const QString& name, QObject* owner, QWidget* parent)
{
    return qobject_cast<QWidget*>(FindComponentByName(name, owner, parent));
}

QObject* FindComponentByClass(const QMetaObject& cls, QObject* owner, QWidget* parent)
{
    return findComponent(owner, parent, [&cls](QObject* object) { return object->metaObject()->inherits(&cls); });
}

QWidget* FindControlByClass(const QMetaObject& cls, QObject* owner, QWidget* parent)
{
    return qobject_cast<QWidget*>(FindComponentByClass(cls, owner, parent));
}

int MouseX()
{
    return QCursor::pos().x();
}

int MouseY()
{
    return QCursor::pos().y();
}

bool IsShiftDown()
{
    // Asks the system for the keys held down now, where keyboardModifiers() would give the state
    // at the last event.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool IsCtrlDown()
{
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
