/*
 * Gives the line edits of a form the behaviour that a property file describes for them. open()
 * loads the file, and applyAll() hands each field's line to applyProperty(), which puts a
 * companion on the edit: a small marker inside it, or a combo, radio group or check box covering
 * it. The edit's text stays the real value: user actions in a companion write to the edit, and
 * syncCompanion() carries the text back. writing_ is set while the code itself changes either
 * side, so the change handlers do not answer each other. close() turns the companions back into
 * lines, frees them and saves the file if it differs.
 */
#include "records/ui/fieldproperties.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

#include "foundation/datetimevalue.h"
#include "foundation/delimitedlists.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/controlhelpers.h"
#include "foundation/ui/datepickers.h"
#include "foundation/ui/gendialogs.h"
#include "records/dateedit.h"
#include "records/fieldchecks.h"
#include "records/fieldvalues.h"
#include "records/ui/dateeditshell.h"
#include "records/ui/propertyeditor.h"
#include "records/ui/propertyicons.h"

using namespace FieldProperty;

// The number is kept as a dynamic property. -1 stands for both a null control and one without a
// number, so callers must not treat -1 as a match.
int ControlTag(const QObject* control)
{
    if (!control)
        return -1;
    const QVariant tag = control->property("Tag");
    return tag.isValid() ? tag.toInt() : -1;
}

void SetControlTag(QObject* control, int tag)
{
    if (control)
        control->setProperty("Tag", tag);
}

namespace {

// These types get a small marker at the right end of the edit, which stays visible. Combo, Choice
// and CheckBox get a widget that covers the edit instead.
bool isMarkerType(int type)
{
    return type == PersonNumber || type == Date || type == Counter || type == DefaultText || type == Random
        || type == Note;
}

// For a combo, field 1 of the property text is the value list and field 2 the rule: "2" and "3"
// are fixed lists, "3" has "value:alias" entries, and with an empty rule or "0" the list grows
// with what the user types.
QString rule(const QString& text)
{
    return DataField(2, text);
}

bool fixedList(const QString& text)
{
    return rule(text) == QStringLiteral("2") || rule(text) == QStringLiteral("3");
}

// The display text of an alias entry "value:alias".
QString aliasDisplay(const QString& entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return entry;
    // "1:Ja" shows "Ja"; "1:" has an empty alias and shows "1". aliasValue() gives "1" for both.
    const QString alias = entry.mid(colon + 1);
    return alias.isEmpty() ? entry.left(colon) : alias;
}

QString aliasValue(const QString& entry)
{
    const qsizetype colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? entry : entry.left(colon);
}

QStringList splitValues(const QString& list)
{
    // Saved lists end each item with ';', so "a;b;" would split into three parts; the empty ones
    // at the end are dropped. An empty part in the middle, as in "a;;b", is kept.
    QStringList values = list.split(QLatin1Char(';'));
    while (!values.isEmpty() && values.last().isEmpty())
        values.removeLast();
    return values;
}

// Expects the items to be sorted already. An item that compares equal to existing ones goes after
// them.
void insertSorted(QComboBox* combo, const QString& item)
{
    int at = 0;
    while (at < combo->count() && QString::localeAwareCompare(combo->itemText(at), item) <= 0)
        ++at;
    combo->insertItem(at, item);
}

// The buttons come in the order they were created, which is the order of the value list, so a
// position here is also a position in that list.
QList<QRadioButton*> choiceButtons(const QWidget* group)
{
    return group ? group->findChildren<QRadioButton*>() : QList<QRadioButton*>();
}

int checkedChoice(const QWidget* group)
{
    const QList<QRadioButton*> buttons = choiceButtons(group);
    for (int i = 0; i < buttons.size(); ++i) {
        if (buttons.at(i)->isChecked())
            return i;
    }
    return -1;
}

void setChoice(QWidget* group, int index)
{
    auto* buttons = group ? group->findChild<QButtonGroup*>() : nullptr;
    if (!buttons)
        return;
    // An exclusive group does not let its checked button be unchecked, so exclusiveness is lifted
    // while the states are set. That is what lets an index of -1 clear the whole group.
    buttons->setExclusive(false);
    const QList<QRadioButton*> list = choiceButtons(group);
    for (int i = 0; i < list.size(); ++i)
        list.at(i)->setChecked(i == index);
    buttons->setExclusive(true);
}

// The group must already own a QButtonGroup and a QHBoxLayout, as buildCompanion() gives it;
// neither pointer is checked below.
void setChoiceItems(QWidget* group, const QStringList& items)
{
    for (QRadioButton* button : choiceButtons(group))
        delete button;
    auto* buttons = group->findChild<QButtonGroup*>();
    auto* layout = qobject_cast<QHBoxLayout*>(group->layout());
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, group);
        layout->addWidget(button);
        buttons->addButton(button);
    }
}

QColor buttonFace(const QWidget* widget)
{
    return widget->palette().color(QPalette::Button);
}

} // namespace

FieldPropertyContext::FieldPropertyContext(QWidget* form)
    : QObject(form)
    , form_(form)
{
}

FieldPropertyContext::~FieldPropertyContext()
{
    delete editor_;
}

void FieldPropertyContext::open(const QString& path, const QList<QWidget*>& containers)
{
    // Opening a new file while one is open first closes the old one, with its saving and any
    // question that brings.
    if (open_)
        close();
    containers_.clear();
    for (QWidget* container : containers)
        containers_ << container;
    header_.clear();
    QString error;
    file_.load(path, &error);
    header_ = file_.header();
    open_ = true;
}

bool FieldPropertyContext::isField(const QObject* control) const
{
    const auto* edit = qobject_cast<const QLineEdit*>(control);
    if (!edit || !form_)
        return false;
    const QWidget* parent = edit->parentWidget();
    // The inner edit of an editable combo is a QLineEdit too, but it belongs to the combo and is
    // not a field.
    if (qobject_cast<const QComboBox*>(parent))
        return false;
    for (const QPointer<QWidget>& container : containers_) {
        // Only a direct child of a listed container counts, so edits nested deeper are left alone.
        if (container && parent == container)
            return true;
    }
    return false;
}

QList<QLineEdit*> FieldPropertyContext::fields() const
{
    QList<QLineEdit*> out;
    if (!form_)
        return out;
    for (QLineEdit* edit : form_->findChildren<QLineEdit*>()) {
        if (isField(edit))
            out << edit;
    }
    return out;
}

QString FieldPropertyContext::fieldName(const QLineEdit* edit) const
{
    const QString name = edit->objectName();
    // An edit named "edVikt" gives the field name "Vikt". Without the "ed" prefix the name is
    // empty, and fieldKey() falls back on the control's number.
    return name.startsWith(QStringLiteral("ed")) ? DecodeIdentifierChars(name.mid(2)) : QString();
}

QString FieldPropertyContext::fieldKey(const QLineEdit* edit) const
{
    const QString name = fieldName(edit);
    return name.isEmpty() ? QString::number(ControlTag(edit)) : name;
}

QLabel* FieldPropertyContext::fieldLabel(const QLineEdit* edit) const
{
    if (!edit || !edit->parentWidget())
        return nullptr;
    const int tag = ControlTag(edit);
    for (QLabel* label : edit->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // Markers are QLabels in the same parent, so companions are left out. An edit without a
        // number (-1) would match every unnumbered label, so it goes straight to the search by
        // name.
        if (ControlTag(label) == tag && tag != -1 && !editOfCompanion_.contains(label))
            return label;
    }
    const QString name = fieldName(edit);
    if (!name.isEmpty()) {
        for (QLabel* label : edit->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (TextEquals(label->objectName(), QStringLiteral("la") + EncodeIdentifierChars(name)))
                return label;
        }
    }
    return nullptr;
}

QString FieldPropertyContext::findPropertyLine(const QLineEdit* edit) const
{
    return file_.propertyText(fieldName(edit), ControlTag(edit));
}

QWidget* FieldPropertyContext::companion(const QLineEdit* edit) const
{
    const auto found = companions_.constFind(edit);
    return found == companions_.constEnd() ? nullptr : found->widget.data();
}

QComboBox* FieldPropertyContext::comboOf(const QLineEdit* edit) const
{
    return qobject_cast<QComboBox*>(companion(edit));
}

int FieldPropertyContext::markerImage(const QLineEdit* edit) const
{
    const auto found = companions_.constFind(edit);
    return found == companions_.constEnd() ? -1 : found->marker;
}

// Finds the field from the edit itself, its companion or anything inside the companion; null if
// the control belongs to no field. The other lookups build on this, so they accept either side of
// the pair.
QLineEdit* FieldPropertyContext::editOf(const QObject* control) const
{
    if (!control)
        return nullptr;
    if (auto* edit = qobject_cast<QLineEdit*>(const_cast<QObject*>(control)); edit && isField(edit))
        return edit;
    // A radio button stands for its group, a combo's own edit for the combo.
    for (const QObject* at = control; at; at = at->parent()) {
        const auto found = editOfCompanion_.constFind(at);
        if (found != editOfCompanion_.constEnd())
            return found.value();
    }
    return nullptr;
}

QString FieldPropertyContext::propertyText(const QLineEdit* edit) const
{
    const auto found = companions_.constFind(edit);
    return found == companions_.constEnd() ? QString() : found->text;
}

void FieldPropertyContext::setPropertyText(QLineEdit* edit, const QString& text)
{
    auto found = companions_.find(edit);
    if (found != companions_.end())
        found->text = text;
}

// Returns -1 for a field without a companion, which callers use as "no property".
int FieldPropertyContext::propertyType(const QObject* editOrCompanion) const
{
    const QLineEdit* edit = editOf(editOrCompanion);
    const auto found = companions_.constFind(edit);
    return found == companions_.constEnd() ? -1 : TypeOf(found->text);
}

QString FieldPropertyContext::flags(const QObject* editOrCompanion) const
{
    return FlagsOf(propertyText(editOf(editOrCompanion)));
}

// --- applying ------------------------------------------------------------------------

void FieldPropertyContext::watch(QLineEdit* edit)
{
    for (const QPointer<QLineEdit>& w : watched_) {
        // Both applyAll() and applyProperty() call this, and the list outlives close(). Without
        // the check a field would get its signals connected again at each call and its handlers
        // would run several times.
        if (w == edit)
            return;
    }
    watched_ << edit;
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { editChanged(edit); });
    // textEdited comes only from the user's typing, not from setText(), so dates filled in by code
    // do not pass through the typing help.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        if (propertyType(edit) == Date && !writing_)
            DateEditBinding::handleTyping(edit);
    });
}

void FieldPropertyContext::applyAll()
{
    for (QLineEdit* edit : fields()) {
        watch(edit);
        const QString text = findPropertyLine(edit);
        // "-1" is the answer for a field with no property line; such a field still follows the
        // case mode.
        if (text != QStringLiteral("-1"))
            applyProperty(text, edit);
        else
            applyCaseMode(edit);
    }
}

void FieldPropertyContext::applyCaseMode(QLineEdit* edit)
{
    // Upper and lower case are kept by editChanged; nothing to set here, but
    // a present text takes the mode at once.
    editChanged(edit);
}

void FieldPropertyContext::setEditState(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, readOnly ? buttonFace(edit) : form_->palette().color(QPalette::Base));
    edit->setPalette(palette);
}

// The entry in editOfCompanion_ goes before the widget is deleted, so that no dead pointer is left
// as a key.
void FieldPropertyContext::freeCompanion(QLineEdit* edit)
{
    auto found = companions_.find(edit);
    if (found == companions_.end())
        return;
    if (found->widget) {
        editOfCompanion_.remove(found->widget.data());
        delete found->widget.data();
    }
    companions_.erase(found);
}

// Undoes what a companion did to the edit: it can take focus again and is no longer read-only. The
// companion must be freed first, because editChanged() skips the case mode for several types as
// long as one is there.
void FieldPropertyContext::resetField(QLineEdit* edit)
{
    freeCompanion(edit);
    edit->setFocusPolicy(Qt::StrongFocus);
    setEditState(edit, false);
    applyCaseMode(edit);
}

void FieldPropertyContext::applyProperty(const QString& propertyText, QLineEdit* edit)
{
    watch(edit);
    // Applying a line replaces what was there. As this comes before the type test below, applying
    // a Normal line is also the way to remove a property.
    if (companions_.contains(edit))
        resetField(edit);
    const int type = TypeOf(propertyText);
    if (type <= Normal || type > Note)
        return;
    // The label text must be in place before buildCompanion(), since a radio group or check box
    // copies its caption from the label.
    const QString labFlag = GetRecordValue(QStringLiteral("lab"), FlagsOf(propertyText));
    if (!labFlag.isEmpty()) {
        if (QLabel* label = fieldLabel(edit))
            label->setText(labFlag);
    }
    Companion c;
    c.type = type;
    c.text = propertyText;
    // A combo keeps only its first three fields, the same three that serialized() writes.
    if (type == Combo)
        c.text = TypeFieldOf(propertyText) + QLatin1Char('\t') + DataField(1, propertyText) + QLatin1Char('\t')
            + DataField(2, propertyText);
    buildCompanion(edit, c);
    if (c.widget)
        editOfCompanion_.insert(c.widget.data(), edit);
    companions_.insert(edit, c);
    // syncCompanion() looks the field up in companions_, so it can only run after the insert. It
    // makes the new widget show the text that the edit already holds.
    if (type == CheckBox || type == Combo || type == Choice)
        syncCompanion(edit);
}

void FieldPropertyContext::buildCompanion(QLineEdit* edit, Companion& c)
{
    QWidget* parent = edit->parentWidget();
    const QRect g = edit->geometry();
    const QString& text = c.text;
    if (isMarkerType(c.type)) {
        auto* panel = new QLabel(parent);
        // For an edit at left 10, top 20, 100 wide and 24 high, h is 20 and the marker sits at
        // (88, 22), two pixels inside the right edge. A person number marker is 18 wide and starts
        // at 90.
        const int h = g.height() - 4;
        const int w = c.type == PersonNumber ? h - 2 : h;
        panel->setGeometry(g.left() + g.width() - w - 2, g.top() + 2, w, h);
        panel->setFocusPolicy(Qt::NoFocus);
        panel->setAlignment(Qt::AlignCenter);
        QFont font = panel->font();
        font.setBold(true);
        panel->setFont(font);
        panel->setStyleSheet(c.type == Date ? QStringLiteral("color: blue;") : QStringLiteral("color: grey;"));
        if (c.type == Date || c.type == Random || c.type == Note)
            panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        // The last value, 8, is in effect the icon for Note, as DefaultText shows the letters "FT"
        // instead of a picture.
        const int icon = c.type == PersonNumber ? 0 : c.type == Date ? 2 : c.type == Counter ? 3 : c.type == Random ? 6 : 8;
        if (c.type == DefaultText)
            panel->setText(QStringLiteral("FT"));
        else
            panel->setPixmap(PropertyIcon(icon, qMax(4, c.type == PersonNumber ? w : w - 2)));
        panel->setEnabled(c.type == PersonNumber || c.type == Date ? edit->isEnabled() : true);
        // Clicks on the marker reach markerClicked() through this filter.
        panel->installEventFilter(this);
        panel->show();
        panel->raise();
        c.widget = panel;
        if (c.type == Counter) {
            // "1" in field 4 lets the user type the number; otherwise the edit is read-only and
            // the counter fills it.
            const bool manual = DataField(4, text) == QStringLiteral("1");
            setEditState(edit, !manual);
        } else if (c.type == DefaultText || c.type == Note) {
            // These texts cannot be typed directly. A Note is changed by clicking its marker or
            // double-clicking the edit, a DefaultText by double-clicking.
            setEditState(edit, true);
        }
        return;
    }
    if (c.type == Combo) {
        auto* combo = new QComboBox(parent);
        combo->setGeometry(g);
        combo->setMaxVisibleItems(16);
        const bool fixed = fixedList(text);
        combo->setEditable(!fixed);
        // Qt must not add typed text to the list by itself; fieldExit() decides that from the
        // rule.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setEnabled(edit->isEnabled());
        combo->setContextMenuPolicy(edit->contextMenuPolicy());
        const bool alias = rule(text) == QStringLiteral("3");
        for (const QString& entry : splitValues(DataField(1, text))) {
            // An alias item shows the alias and carries the value as its data, in the order of the
            // list. Items of other combos are sorted.
            if (alias)
                combo->addItem(aliasDisplay(entry), aliasValue(entry));
            else
                insertSorted(combo, entry);
        }
        // The combo covers the edit, so tabbing must stop at the combo and not at the hidden
        // field.
        edit->setFocusPolicy(Qt::NoFocus);
        combo->installEventFilter(this);
        if (combo->lineEdit()) {
            combo->lineEdit()->installEventFilter(this);
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this, edit] { comboChanged(edit, true); });
        }
        connect(combo, &QComboBox::activated, this, [this, edit] { comboChanged(edit, false); });
        // Connected only after the items are in: filling an empty fixed combo selects its first
        // item, and that must not overwrite the field's text.
        if (!combo->isEditable())
            connect(combo, &QComboBox::currentIndexChanged, this, [this, edit] { comboChanged(edit, false); });
        combo->show();
        combo->raise();
        c.widget = combo;
        return;
    }
    QLabel* label = fieldLabel(edit);
    const QString caption = label ? label->text() : QString();
    // Covers the edit and 16 pixels above it, where the caption goes: an edit at top 40 and 24
    // high gives a box at top 24 and 40 high.
    const QRect bounds(g.left(), g.top() - 16, g.width(), g.height() + 16);
    if (c.type == Choice) {
        auto* group = new QGroupBox(caption, parent);
        if (label)
            group->setFont(label->font());
        group->setGeometry(bounds);
        auto* layout = new QHBoxLayout(group);
        layout->setContentsMargins(4, 0, 4, 0);
        auto* buttons = new QButtonGroup(group);
        setChoiceItems(group, splitValues(DataField(1, text)));
        // buttonClicked is not sent by setChecked(), so setChoice() does not write back to the
        // edit.
        connect(buttons, &QButtonGroup::buttonClicked, this, [this, edit] { choiceClicked(edit); });
        group->setEnabled(edit->isEnabled());
        group->setContextMenuPolicy(edit->contextMenuPolicy());
        group->setFocusPolicy(Qt::StrongFocus);
        edit->setFocusPolicy(Qt::NoFocus);
        group->show();
        group->raise();
        c.widget = group;
        return;
    }
    if (c.type == CheckBox) {
        auto* box = new QCheckBox(caption, parent);
        if (label)
            box->setFont(label->font());
        box->setGeometry(bounds);
        // The third state stands for a text that matches neither of the two values.
        box->setTristate(true);
        // Without its own background the check box would let the edit beneath show through.
        box->setAutoFillBackground(true);
        box->setEnabled(edit->isEnabled());
        box->setContextMenuPolicy(edit->contextMenuPolicy());
        connect(box, &QCheckBox::clicked, this, [this, edit] { choiceClicked(edit); });
        edit->setFocusPolicy(Qt::NoFocus);
        box->show();
        box->raise();
        c.widget = box;
    }
}

// Repeats the placing of buildCompanion() for an edit that has been moved or resized. A marker
// only moves and keeps its size; the covering widgets follow the edit's new size as well.
void FieldPropertyContext::alignCompanion(QLineEdit* edit)
{
    QWidget* w = companion(edit);
    if (!w)
        return;
    const QRect g = edit->geometry();
    const int type = propertyType(edit);
    if (isMarkerType(type))
        w->move(g.left() + g.width() - w->width() - 2, g.top() + 2);
    else if (type == Combo)
        w->setGeometry(g);
    else
        w->setGeometry(g.left(), g.top() - 16, g.width(), g.height() + 16);
}

// The number is remembered even if there is no label to draw it on, so markerImage() can report
// it.
void FieldPropertyContext::setMarker(QLineEdit* edit, int image)
{
    auto found = companions_.find(edit);
    if (found == companions_.end())
        return;
    found->marker = image;
    if (auto* panel = qobject_cast<QLabel*>(found->widget.data()))
        panel->setPixmap(PropertyIcon(image, qMax(4, panel->width())));
}

// Fills in the proposals for a new record, field by field. writing_ is on, so the case mode does
// not alter the proposed texts.
void FieldPropertyContext::applyNewRecordDefaults()
{
    for (QLineEdit* edit : fields()) {
        auto found = companions_.find(edit);
        if (found == companions_.end())
            continue;
        const QString text = found->text;
        writing_ = true;
        switch (found->type) {
        case Counter:
            // A counter the user types is only unlocked and its text left as it is; the other kind
            // gets the next number and is locked.
            if (DataField(4, text) == QStringLiteral("1")) {
                setEditState(edit, false);
            } else {
                setEditState(edit, true);
                edit->setText(CounterNextValue(text));
            }
            break;
        case DefaultText:
            if (!DataField(1, text).isEmpty())
                edit->setText(DataField(1, text));
            break;
        case Date: {
            const QString date = ProposedDate(text);
            if (!date.isEmpty())
                edit->setText(date);
            break;
        }
        case Choice:
            // Field 2 is the position of the proposed button, counted from 0: with "a;b;c" and
            // "1", "b" is checked and written to the edit. Anything but an integer clears the
            // group and empties the edit.
            setChoice(found->widget, IsIntegerText(DataField(2, text)) ? DataField(2, text).toInt() : -1);
            choiceClicked(edit);
            break;
        case CheckBox:
            // "1" checks the box and "0" clears it; any other value gives the middle state, for
            // which choiceClicked() leaves the edit's text alone.
            if (auto* box = qobject_cast<QCheckBox*>(found->widget.data())) {
                const QString state = DataField(2, text);
                box->setCheckState(state == QStringLiteral("1") ? Qt::Checked
                        : state == QStringLiteral("0")          ? Qt::Unchecked
                                                                : Qt::PartiallyChecked);
            }
            choiceClicked(edit);
            break;
        default:
            break;
        }
        writing_ = false;
    }
}

void FieldPropertyContext::syncCompanions()
{
    for (QLineEdit* edit : fields())
        syncCompanion(edit);
}

// Carries the edit's text to its companion, the opposite way from comboChanged() and
// choiceClicked(). Without writing_ a fixed combo that does not know the value would go to index
// -1, and its change signal would then empty the edit.
void FieldPropertyContext::syncCompanion(QLineEdit* edit)
{
    auto found = companions_.find(edit);
    if (found == companions_.end() || !found->widget)
        return;
    const QString value = edit->text();
    const QString& text = found->text;
    writing_ = true;
    switch (found->type) {
    case PersonNumber:
        setMarker(edit, DataField(3, text) == QStringLiteral("FIN") ? FinnishIdMarker(value) : SwedishPersonNumberMarker(value));
        break;
    case Choice: {
        const QList<QRadioButton*> buttons = choiceButtons(found->widget);
        int index = -1;
        for (int i = 0; i < buttons.size(); ++i) {
            if (TextEquals(buttons.at(i)->text(), value)) {
                index = i;
                break;
            }
        }
        setChoice(found->widget, index);
        break;
    }
    case CheckBox:
        if (auto* box = qobject_cast<QCheckBox*>(found->widget.data())) {
            const QString values = DataField(1, text);
            // The added ';' gives TextBefore() something to find when the list holds a single
            // value. With "Ja;Nej", "Ja" checks the box, "Nej" clears it, and an empty text gives
            // the middle state.
            const QString on = TextBefore(QStringLiteral(";"), values.contains(QLatin1Char(';')) ? values : values + QLatin1Char(';'));
            const QString off = TextAfter(QStringLiteral(";"), values);
            box->setCheckState(TextEquals(value, on) ? Qt::Checked
                    : TextEquals(value, off)         ? Qt::Unchecked
                                                     : Qt::PartiallyChecked);
        }
        break;
    case Combo:
        if (auto* combo = qobject_cast<QComboBox*>(found->widget.data())) {
            // An editable combo can show any text. A fixed one must find an item, and with no
            // match it shows nothing while the edit keeps its value.
            if (combo->isEditable()) {
                combo->setEditText(value);
            } else {
                int index = -1;
                for (int i = 0; i < combo->count(); ++i) {
                    // With rule "3" the edit holds the value and not the alias, so "1" must find
                    // the item that shows "Ja" for "1:Ja". With rule "2" the shown text must match
                    // exactly.
                    const QString item = rule(text) == QStringLiteral("3") ? combo->itemData(i).toString() : combo->itemText(i);
                    if (rule(text) == QStringLiteral("3") ? TextEquals(item, value) : item == value) {
                        index = i;
                        break;
                    }
                }
                combo->setCurrentIndex(index);
            }
        }
        break;
    default:
        break;
    }
    writing_ = false;
}

// --- events ------------------------------------------------------------------------------

void FieldPropertyContext::comboChanged(QLineEdit* edit, bool typed)
{
    if (writing_)
        return;
    QComboBox* combo = comboOf(edit);
    if (!combo)
        return;
    const QString text = propertyText(edit);
    writing_ = true;
    if (rule(text) == QStringLiteral("3")) {
        // The value is stored, not the alias: choosing "Ja" from "1:Ja" puts "1" in the edit.
        edit->setText(combo->currentIndex() < 0 ? QString() : combo->currentData().toString());
    } else {
        edit->setText(combo->currentText());
        if (typed && rule(text) != QStringLiteral("2")) {
            // Completion can lengthen the combo's text, so the text is copied to the edit a second
            // time afterwards.
            AutoCompleteCombo(combo, false, false);
            edit->setText(combo->currentText());
        }
    }
    writing_ = false;
}

void FieldPropertyContext::choiceClicked(QLineEdit* edit)
{
    QWidget* w = companion(edit);
    const QString text = propertyText(edit);
    // applyNewRecordDefaults() calls this with writing_ already on, so the old value is put back
    // at the end instead of plain false.
    const bool saved = writing_;
    writing_ = true;
    if (propertyType(edit) == Choice) {
        const int index = checkedChoice(w);
        edit->setText(index < 0 ? QString() : choiceButtons(w).at(index)->text());
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        const QString values = DataField(1, text);
        // "Ja;Nej" writes "Ja" when checked and "Nej" when cleared; a list without ';' is the
        // checked value as a whole. In the middle state neither branch runs and the text stays.
        if (box->checkState() == Qt::Checked)
            edit->setText(values.contains(QLatin1Char(';')) ? TextBefore(QStringLiteral(";"), values) : values);
        else if (box->checkState() == Qt::Unchecked)
            edit->setText(TextAfter(QStringLiteral(";"), values));
    }
    writing_ = saved;
}

void FieldPropertyContext::markerClicked(QLineEdit* edit, Qt::MouseButton button)
{
    const QString text = propertyText(edit);
    switch (propertyType(edit)) {
    case Date: {
        // Only the date marker cares which button was used; Random and Note answer to each of
        // them.
        if (button != Qt::LeftButton)
            return;
        QString value = edit->text();
        if (PickDateTimeText(value, QString(), DataField(3, text))) {
            edit->setText(value);
            edit->setFocus();
        }
        break;
    }
    case Random: {
        const QString count = DataField(1, text);
        // Field 1 is how many digits to draw; if it is not an integer the text is left alone.
        if (IsIntegerText(count))
            edit->setText(RandomDigits(count.toInt()));
        edit->setFocus();
        break;
    }
    case Note: {
        const QString edited = EditText(edit->text(), QStringLiteral("Ändra anteckning"));
        if (edited != edit->text())
            edit->setText(edited);
        edit->setFocus();
        break;
    }
    default:
        break;
    }
}

// setText() works on a read-only edit too, so this also fills a locked counter or a DefaultText
// that cannot be typed in.
void FieldPropertyContext::doubleClicked(QLineEdit* edit)
{
    const QString text = propertyText(edit);
    switch (propertyType(edit)) {
    case Counter:
        edit->setText(CounterNextValue(text));
        break;
    case DefaultText: {
        QString value = DataField(1, text);
        // The prompt starts from the text of the property, not from what the field holds now.
        if (EditString(QStringLiteral("Förvald text"), QStringLiteral("Speciell text"), value))
            edit->setText(value);
        break;
    }
    case Date:
        edit->setText(ProposedDate(text));
        break;
    case Note:
        markerClicked(edit, Qt::LeftButton);
        break;
    default:
        break;
    }
}

void FieldPropertyContext::fieldEnter(QLineEdit* edit)
{
    if (QComboBox* combo = comboOf(edit)) {
        // Entering a combo opens its list at once, but not if it is already open, hidden, or the
        // program runs unattended with nobody to close it.
        if (!combo->view()->isVisible() && combo->isVisible() && !Prompt::unattended())
            combo->showPopup();
        return;
    }
    if (propertyType(edit) == Date)
        DateEditBinding::handleEnter(edit);
}

void FieldPropertyContext::fieldExit(QLineEdit* edit)
{
    const QString text = propertyText(edit);
    const int type = propertyType(edit);
    if (QComboBox* combo = comboOf(edit)) {
        // A fixed list can only hold its own items, so there is nothing to tidy up. An empty text
        // must not be added to the list.
        if (fixedList(text) || combo->currentText().isEmpty())
            return;
        const QString typed = combo->currentText();
        writing_ = true;
        int match = -1;
        for (int i = 0; i < combo->count(); ++i) {
            if (TextEquals(combo->itemText(i), typed)) {
                match = i;
                break;
            }
        }
        if (match >= 0) {
            // A match replaces what was typed with the spelling in the list.
            combo->setCurrentIndex(match);
            combo->setEditText(combo->itemText(match));
        } else if (rule(text).isEmpty() || rule(text) == QStringLiteral("0")) {
            // The new value joins the list here, and close() later saves it with the property.
            // Under other rules, such as "1", the text is accepted for this field but not added.
            insertSorted(combo, typed);
            combo->setCurrentIndex(combo->findText(typed));
        }
        edit->setText(combo->currentText());
        writing_ = false;
        return;
    }
    if (type == PersonNumber) {
        PersonNumberRule r;
        r.withoutSeparator = DataField(1, text) == QStringLiteral("1");
        r.twelveDigits = DataField(2, text) == QStringLiteral("1");
        r.finnish = DataField(3, text) == QStringLiteral("FIN");
        // Only a valid number is rewritten in the form the rule asks for. An invalid one keeps the
        // user's text and gets the neutral marker.
        const FieldCheck check = CheckPersonNumber(edit->text(), r);
        if (check.valid && check.text != edit->text())
            edit->setText(check.text);
        setMarker(edit, check.valid ? check.marker : kMarkerNeutral);
        if (check.refocus)
            edit->setFocus();
    } else if (type == Date && DataField(3, text).isEmpty()) {
        // Only dates with an empty field 3 are checked here; checkDateFields() makes the same
        // distinction.
        const FieldCheck check = CheckDateTimeText(edit->text());
        if (check.text != edit->text())
            edit->setText(check.text);
        if (check.refocus)
            edit->setFocus();
    }
}

// Lets a caller that knows only the control run the same steps as when focus leaves the field.
void FieldPropertyContext::exitOf(QWidget* control)
{
    if (QLineEdit* edit = editOf(control))
        fieldExit(edit);
}

// True means the key is used up: eventFilter() returns it, and the widget then never sees the key.
bool FieldPropertyContext::keyDown(QLineEdit* edit, int key, const QString& typed)
{
    if (QComboBox* combo = comboOf(edit)) {
        return key == Qt::Key_Delete && DeleteComboItemOnDelete(combo, key);
    }
    if (propertyType(edit) != Date)
        return false;
    return DateEditBinding::handleKey(edit, key, typed, DataField(3, propertyText(edit)));
}

bool FieldPropertyContext::eventFilter(QObject* watched, QEvent* event)
{
    QLineEdit* edit = editOf(watched);
    if (!edit)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
        // The inner edit of a combo is watched too. Only the combo itself counts for entering and
        // leaving, or both steps could run twice.
        if (watched == edit || qobject_cast<QComboBox*>(watched))
            fieldEnter(edit);
        break;
    case QEvent::FocusOut:
        if (watched == edit || qobject_cast<QComboBox*>(watched))
            fieldExit(edit);
        break;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        return keyDown(edit, key->key(), key->text());
    }
    case QEvent::MouseButtonDblClick:
        if (watched == edit)
            doubleClicked(edit);
        break;
    case QEvent::MouseButtonPress:
        // Among the watched widgets only a marker is a QLabel, so this picks out clicks on
        // markers.
        if (watched != edit && qobject_cast<QLabel*>(watched))
            markerClicked(edit, static_cast<QMouseEvent*>(event)->button());
        break;
    default:
        break;
    }
    return false;
}

void FieldPropertyContext::editChanged(QLineEdit* edit)
{
    if (!open_ || writing_)
        return;
    const int mode = CaseMode(header_, fieldKey(edit), true);
    // The case mode applies to plain fields and to Combo, Choice, DefaultText and CheckBox. Person
    // numbers, dates, counters, random digits and notes keep their text as it is.
    if (mode == 0 || (companions_.contains(edit) && propertyType(edit) != Combo && propertyType(edit) != Choice
            && propertyType(edit) != DefaultText && propertyType(edit) != CheckBox))
        return;
    const QString text = edit->text();
    const QString wanted = mode == 1 ? text.toUpper() : mode == 2 ? text.toLower() : AutoCapitalize(text);
    if (wanted == text)
        return;
    // setText() moves the cursor to the end, which would disturb typing in the middle of a word,
    // so the cursor or selection is noted first and put back after.
    const int start = edit->hasSelectedText() ? int(edit->selectionStart()) : edit->cursorPosition();
    const int length = int(edit->selectedText().size());
    // setText() sends textChanged, which would bring us straight back into this method.
    writing_ = true;
    edit->setText(wanted);
    if (length > 0)
        edit->setSelection(start, length);
    else
        edit->setCursorPosition(start);
    writing_ = false;
}

// --- checks ---------------------------------------------------------------------------

bool FieldPropertyContext::checkRequiredFields(bool quiet)
{
    const QString required = GetRecordValue(QStringLiteral("req"), header_);
    if (required.isEmpty())
        return true;
    for (QLineEdit* edit : fields()) {
        // Disabled and hidden fields are not demanded, as the user could not fill them in.
        // Visibility is judged relative to the form, so the check also works before the form
        // itself is shown.
        if (!edit->isEnabled() || !edit->isVisibleTo(form_) || !edit->text().isEmpty())
            continue;
        const QString name = fieldName(edit);
        // The list in the header may name a field by its name or by its number.
        if (!IsListed(name, required) && !IsListed(QString::number(ControlTag(edit)), required))
            continue;
        const int type = propertyType(edit);
        // A covering companion gets the focus, since the edit lies hidden beneath it.
        if (type == Combo || type == Choice || type == CheckBox)
            companion(edit)->setFocus();
        else if (type == -1)
            edit->setFocus();
        if (!quiet) {
            QLabel* label = fieldLabel(edit);
            const QString caption = label && !label->text().isEmpty() ? QLatin1Char('"') + label->text() + QLatin1Char('"')
                                                                       : QStringLiteral("Detta fält");
            InfoBox(caption + QStringLiteral(" måste fyllas i."));
        }
        // Stops at the first empty field, so the user gets one message at a time.
        return false;
    }
    return true;
}

bool FieldPropertyContext::checkDateFields()
{
    QList<std::pair<QLineEdit*, QString>> dates;
    for (QLineEdit* edit : fields()) {
        if (propertyType(edit) != Date || !DataField(3, propertyText(edit)).isEmpty())
            continue;
        const QLabel* label = fieldLabel(edit);
        dates.append({ edit, label && !label->text().isEmpty() ? label->text() : fieldName(edit) });
    }
    return DateEditsAccepted(dates);
}

// inUse is asked with the field's key and a value, and answers whether the value is taken. Empty
// fields are not checked, so several records may leave a unique field blank.
bool FieldPropertyContext::checkUniqueFields(
    const std::function<bool(const QString&, const QString&)>& inUse, bool quiet)
{
    const QString unique = GetRecordValue(QStringLiteral("unq"), header_);
    for (QLineEdit* edit : fields()) {
        if (edit->text().isEmpty())
            continue;
        const QString key = fieldKey(edit);
        const QString text = propertyText(edit);
        const bool counter = propertyType(edit) == Counter;
        // A counter with "1" in field 2 must be unique even if the header does not list it.
        const bool uniqueCounter = counter && DataField(2, text) == QStringLiteral("1");
        if (!uniqueCounter && !IsListed(fieldName(edit), unique) && !IsListed(QString::number(ControlTag(edit)), unique))
            continue;
        if (!inUse(key, edit->text()))
            continue;
        // A counter the user cannot type into moves on to the next free number.
        if (counter && edit->isReadOnly()) {
            // If 17 and 18 are taken, the field moves on to 19. The search gives up after 10000
            // steps, so the value is tested once more below; if it is still taken, the user is
            // told as for other fields.
            QString next = edit->text();
            for (int tries = 0; tries < 10000 && inUse(key, next); ++tries)
                next = NextCounterValue(next);
            if (!inUse(key, next)) {
                writing_ = true;
                edit->setText(next);
                writing_ = false;
                continue;
            }
        }
        edit->setFocus();
        if (!quiet) {
            QLabel* label = fieldLabel(edit);
            const QString caption = label && !label->text().isEmpty() ? QLatin1Char('"') + label->text() + QLatin1Char('"')
                                                                       : QStringLiteral("Detta fält");
            InfoBox(caption + QStringLiteral(" måste vara unikt. ") + edit->text() + QStringLiteral(" finns redan."));
        }
        return false;
    }
    return true;
}

// Lists the counters whose numbers were used in this record, so that the caller can move them on.
QList<CounterUse> FieldPropertyContext::counterUses() const
{
    QList<CounterUse> uses;
    for (QLineEdit* edit : fields()) {
        const QString text = propertyText(edit);
        if (propertyType(edit) != Counter || edit->text().isEmpty())
            continue;
        CounterUse use;
        use.propertyFile = file_.path();
        // The name is empty for an edit without the "ed" prefix; the number beside it then
        // identifies the field.
        use.fieldKey = fieldName(edit);
        use.fieldNumber = ControlTag(edit);
        use.counterFile = DataField(3, text);
        use.usedValue = edit->text();
        // Only a number the counter handed out moves it on, not one typed over it.
        const QString next = CounterNextValue(text);
        // If the counter stands at 18, a 12 typed by hand is skipped, while 18 itself or a higher
        // 25 is reported. A value without digits reads as 0 and is skipped as well.
        if (use.usedValue != next && DigitsOnly(use.usedValue).toULongLong() < DigitsOnly(next).toULongLong())
            continue;
        uses << use;
    }
    return uses;
}

// --- closing -----------------------------------------------------------------------------

QStringList FieldPropertyContext::comboValues(const QLineEdit* edit) const
{
    QStringList values;
    if (QComboBox* combo = comboOf(edit)) {
        for (int i = 0; i < combo->count(); ++i)
            values << combo->itemText(i);
    }
    return values;
}

// Builds the property text to save from what the companion holds now, so values added to a combo
// are included. A field without a companion gives an empty text.
QString FieldPropertyContext::serialized(const QLineEdit* edit) const
{
    const auto found = companions_.constFind(edit);
    if (found == companions_.constEnd())
        return QString();
    const QString& text = found->text;
    const QString field0 = TypeFieldOf(text);
    auto terminated = [](const QStringList& items) {
        QString list;
        // Each item ends with ';', also the last one: "a", "b" becomes "a;b;", which splitValues()
        // reads back as the same two items.
        for (const QString& item : items)
            list += item + QLatin1Char(';');
        return list;
    };
    switch (found->type) {
    case Combo:
        // comboValues() returns the shown texts. For rule "3" those are aliases without their
        // values, so the original list is kept instead.
        return field0 + QLatin1Char('\t')
            + (rule(text) == QStringLiteral("3") ? DataField(1, text) : terminated(comboValues(edit))) + QLatin1Char('\t')
            + DataField(2, text);
    case Choice: {
        QStringList items;
        for (QRadioButton* button : choiceButtons(found->widget))
            items << button->text();
        return field0 + QLatin1Char('\t') + terminated(items) + QLatin1Char('\t') + DataField(2, text);
    }
    case CheckBox:
        return field0 + QLatin1Char('\t') + DataField(1, text) + QLatin1Char('\t') + DataField(2, text);
    default:
        return text;
    }
}

// Saves the properties and takes down the companions; the edits and their texts stay. False means
// that saving or removing the file failed, or that nothing was open.
bool FieldPropertyContext::close(QString* error)
{
    if (!open_)
        return false;
    // The lines must be gathered before any companion is freed, because combo lists and radio
    // buttons live only in the widgets.
    QList<FormFieldLine> lines;
    const QList<QLineEdit*> edits = fields();
    for (QLineEdit* edit : edits) {
        FormFieldLine line;
        line.name = fieldName(edit);
        line.number = ControlTag(edit);
        line.typed = companions_.contains(edit) && TypeOf(propertyText(edit)) > Normal;
        line.text = serialized(edit);
        lines << line;
    }
    // Cleared before the widgets go, so that editChanged() ignores changes from here on.
    open_ = false;
    for (auto it = edits.crbegin(); it != edits.crend(); ++it)
        freeCompanion(*it);
    // Drops entries for edits that fields() no longer finds, for example one moved out of its
    // container.
    companions_.clear();
    editOfCompanion_.clear();
    delete editor_;
    editor_ = nullptr;
    const QStringList out = file_.compose(header_, lines);
    bool ok = true;
    if (!out.isEmpty()) {
        // An unchanged file is not written again.
        if (file_.differs(out))
            ok = PropertyFile::save(file_.path(), out, error);
    } else if (file_.existed() && !file_.lines().isEmpty()) {
        // No properties are left although the file had some. The file is removed only if the user
        // agrees; on a no it stays as it was, and that counts as success.
        if (MsgBoxEx(QStringLiteral("Ta bort alla fältegenskaper?"), MB_YESNO | MB_ICONQUESTION, 0) == IDYES) {
            ok = QFile::remove(ResolvePath(file_.path()));
            if (!ok && error)
                *error = QStringLiteral("Kunde inte ta bort ") + file_.path();
        }
    }
    return ok;
}

// Takes the edit or its companion. The editor is made at the first use and kept until close(), so
// later calls reuse it.
bool FieldPropertyContext::editFieldProperty(QWidget* control)
{
    QLineEdit* edit = editOf(control);
    if (!edit || !open_)
        return false;
    if (!editor_)
        editor_ = new TdlgProperty(form_);
    return editor_->run(*this, edit);
}
