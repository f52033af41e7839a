#pragma once
// Selecting, enabling and completing the controls of forms, and finding them
// by name or class. User-interface thread only.
//
// How the form terms map onto Qt: a form's components are the objects below
// the form widget that carry an object name (the ones a form is built from;
// Qt's own unnamed or "qt_" helpers inside composite widgets are not); a
// control is a component that is a widget; a control's parent is its nearest
// ancestor widget that is a component, else the form. Names are compared with
// TextEquals, components taken in the order they were created.
#include <QString>

class QComboBox;
class QLineEdit;
class QListWidget;
class QObject;
class QPoint;
class QRect;
class QSize;
class QWidget;
struct QMetaObject;

// Selects the first item equal to text and returns true; else selects
// defaultIndex when it is a valid index; else selects nothing and an editable
// combo box shows text in its field. False in the last two cases.
bool SelectComboText(QComboBox* combo, const QString& text, int defaultIndex);
// The same, an item matching when its digits (DigitsOnly) are the number; no
// text is put into the field.
bool SelectComboByNumber(QComboBox* combo, qint64 number, int defaultIndex);
bool SelectListBoxText(QListWidget* listBox, const QString& text, int defaultIndex);

void SetComboEnabled(QComboBox* combo, bool enabled);
void SetEditEnabled(QWidget* edit, bool enabled);
// The entry background in the window (base) colour when enabled, in the
// button-face colour when disabled.
void UpdateEnabledColor(QWidget* control);

// A read-only edit box that looks it: the button-face background, and no
// focus by click or Tab, so that typing never goes into it unseen. Writable
// again: the window colour and the focus back.
void SetEditReadOnly(QLineEdit* edit, bool readOnly);

// Where a popup window of that size, wanted just below the anchor (a
// rectangle in global coordinates), stays whole on the available area of
// the screen it is on: below the anchor when it fits there, else above it
// when it fits there, else as low as the area allows; moved left as far as
// needed to keep its right edge on the area. A popup larger than the area
// keeps its top-left corner on it.
QPoint PopupPosition(const QRect& anchor, const QSize& size, const QRect& available);
// Shows the popup there, below the anchor widget, on the anchor's screen,
// and places it again with the frame the window system gave it. Every popup
// window of the program is shown so.
void ShowPopupBelow(QWidget* popup, const QWidget* anchor);

// Sets the enabled state of the form's controls: those visible (or all with
// includeHidden), those whose parent is parent (all when none is given),
// except the controls named in exceptNames (";" or TAB between names) and
// everything inside them.
void EnableControls(QWidget* form, QWidget* parent, bool enabled, bool includeHidden,
                    const QString& exceptNames);
void EnableFormControls(QWidget* form, bool enabled, const QString& exceptNames);
// The names of owner's controls whose parent is control, each followed by the
// names of its own children, depth first; TAB between names, no final TAB.
// The owner is by default the control's form (its window).
QString ChildControlNames(QWidget* control, QObject* owner = nullptr);

// Type-ahead for an editable combo box, called when its text was edited:
// completes the typed start with the first item beginning with it (ignoring
// case A-Z) and selects the completed tail. Nothing while either flag is set.
void AutoCompleteCombo(QComboBox* combo, bool suppress1, bool suppress2);
// The combo's text replaced by the item it equals ignoring case (A-Z), or
// added as a new item; nothing for an empty text.
void MatchOrAddComboText(QComboBox* combo);
// For a key handler: with the list dropped down and an item highlighted, the
// Delete key (Qt::Key_Delete) removes that item. True when one was removed.
bool DeleteComboItemOnDelete(QComboBox* combo, int key);

// The first component of owner with that name, among the controls whose
// parent is parent when one is given; nullptr when none.
QObject* FindComponentByName(const QString& name, QObject* owner, QWidget* parent = nullptr);
// The same, nullptr when the component found is not a control.
QWidget* FindControlByName(const QString& name, QObject* owner, QWidget* parent = nullptr);
// The first component of that class or one derived from it.
QObject* FindComponentByClass(const QMetaObject& cls, QObject* owner, QWidget* parent = nullptr);
QWidget* FindControlByClass(const QMetaObject& cls, QObject* owner, QWidget* parent = nullptr);

int MouseX();
int MouseY();
bool IsShiftDown();
bool IsCtrlDown();
