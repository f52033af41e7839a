// The filter bar above the visit list: the field menu of the three filter
// boxes, their value lists, the delayed search while typing, clearing every
// filter, and the recipient quick search.
#include "desk/ui/visitlistarea.h"

#include "desk/ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>

#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/notes.h"
#include "data/sqlconditions.h"
#include "data/visitlists.h"
#include "data/ui/filterbar.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/records.h"
#include "records/ui/recipientpicker.h"
#include "records/ui/recipientregister.h"
#include "foundation/text.h"

namespace {

// The prefix is the one BuildFilterMenu puts before a date field for a period choice:
// "Period:CHECKIN" is a period field, plain "CHECKIN" is not. The 7 is the length of "Period:".
bool isPeriodField(const QString& field)
{
    return field.left(7).compare(QLatin1String("Period:"), Qt::CaseInsensitive) == 0;
}

bool isRecipientField(const QString& field)
{
    return field.contains(QLatin1String("mottag."), Qt::CaseInsensitive);
}

// Replaces a box's list, keeping what is typed in it.
void setBoxItems(QComboBox* box, const QStringList& items)
{
    const QString typed = box->currentText();
    // The box emits nothing while it is refilled, so swapping its list does not pass for typing or
    // choosing.
    const QSignalBlocker hold(box);
    box->clear();
    box->addItems(items);
    // Filling an empty box makes its first item current and puts that item's text in the edit.
    // Deselecting it first lets the typed text go back without a chosen row behind it.
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

} // namespace

// Null for an index outside 0..2, which setFilterText and cbFilter1DropDown test for.
QComboBox* VisitListArea::filterBox(int index) const
{
    switch (index) {
    case 0:
        return cbFilter1;
    case 1:
        return cbFilter2;
    case 2:
        return cbFilter3;
    default:
        return nullptr;
    }
}

QList<QComboBox*> VisitListArea::filterBoxes() const
{
    return { cbFilter1, cbFilter2, cbFilter3 };
}

// The condition of the boxes other than the skipped one: visit fields on the
// list's table, recipient fields through the recipients' table. Field names
// are checked against the tables' columns; the typed values are bound.
SqlStatement VisitListArea::otherBoxesCondition(const QComboBox* skipped) const
{
    TfrmDbLite* module = frmDbLite();
    // A refused statement rather than an empty one: an empty condition would mean no restriction,
    // while cbFilter1DropDown recognises the refusal and keeps the items it has.
    if (!module || !module->isConnected())
        return SqlStatement::refused(QStringLiteral("The visitor database is not open"));
    const QSqlDatabase db = module->ADOConnection1();
    QStringList visitFields, visitValues, recipientFields, recipientValues;
    for (const QComboBox* box : filterBoxes()) {
        // The skipped box is the one whose values are being listed; its own text would narrow the
        // list to what is already typed. Empty boxes restrict nothing.
        if (box == skipped || box->currentText().isEmpty())
            continue;
        const QString field = box->toolTip();
        if (isRecipientField(field)) {
            // The part after the dot is the column in the recipients' table: "mottag.NAMN" has its
            // dot at 6, so "NAMN" is taken from 7 on.
            recipientFields << field.mid(field.indexOf(QLatin1Char('.')) + 1);
            recipientValues << box->currentText();
        } else {
            // Whatever is not a recipient field lands here, a period field with its "Period:"
            // prefix still on it. Fields and values are parallel lists and must grow together.
            visitFields << field;
            visitValues << box->currentText();
        }
    }
    SqlStatement condition;
    if (!visitFields.isEmpty())
        condition = FilterCondition(visitFields, visitValues, TableFieldList(false), VisitTextFieldNames(),
            SqlScope(db, listTable()), true);
    if (!recipientFields.isEmpty()) {
        const QString recipientColumns = ListTableFields(QStringLiteral("Mottag"));
        const SqlStatement r = FilterCondition(recipientFields, recipientValues, recipientColumns,
            recipientColumns, SqlScope(db, QStringLiteral("Mottag")), true);
        // Without this test an empty recipient condition would leave the subselect ending in a
        // bare "where".
        if (!r.isEmpty()) {
            SqlStatement sub(QStringLiteral("([id_mottag] in (select [id_mottag] from [mottag] where "));
            sub += r;
            sub += QStringLiteral("))");
            // The visit part gets its own parentheses so that an "or" inside it cannot swallow the
            // recipient test joined with "and".
            if (!condition.isEmpty())
                condition = SqlStatement(QStringLiteral("(")) + condition + QStringLiteral(") and ") + sub;
            else
                condition = sub;
        }
    }
    return condition;
}


// --- the field menu ---------------------------------------------------------------------------

void VisitListArea::BuildFilterMenu()
{
    if (!pmFilter)
        return;
    const QList<QAction*> items = pmFilter->actions();
    // The first six entries are the menu's fixed ones and stay; the field items after them are
    // made anew. plFilter1xClick counts from the same 6, so a fixed entry added or removed must
    // change both. The loop runs over a copy of the action list, so removing items does not shift
    // the indexes.
    for (int i = 6; i < items.size(); ++i) {
        pmFilter->removeAction(items.at(i));
        delete items.at(i);
    }
    miPeriod->clear();
    miRecipients->clear();

    const QString fields = TableFieldList(false);
    for (int i = 0, n = TabFieldCount(fields); i < n; ++i) {
        const QString field = TabField(i, fields);
        if (field.isEmpty())
            continue;
        const QString caption = VisitFieldCaption(field);
        QAction* item = pmFilter->addAction(caption);
        item->setData(field);
        connect(item, &QAction::triggered, this, [this, item] { miAllFieldsClick(item); });
        // These date fields get a second item, with the same caption, in the period submenu. Only
        // the data differs: "CHECKIN" filters on typed text, "Period:CHECKIN" makes the box open
        // the period picker.
        for (const char* dateField : { "CHECKIN", "CHECKUT", "GILTFROM", "GILTTOM" }) {
            if (field.compare(QLatin1String(dateField), Qt::CaseInsensitive) == 0) {
                QAction* period = miPeriod->addAction(caption);
                period->setData(QStringLiteral("Period:") + field);
                connect(period, &QAction::triggered, this, [this, period] { miAllFieldsClick(period); });
            }
        }
    }
    const QString recipientFields = RecipientFieldList(false);
    for (int i = 0, n = TabFieldCount(recipientFields); i < n; ++i) {
        const QString field = TabField(i, recipientFields);
        if (field.isEmpty())
            continue;
        QAction* item = miRecipients->addAction(FieldCaption(field, QStringLiteral("mottag")));
        // isRecipientField recognises this prefix and otherBoxesCondition cuts it off again; the
        // three must agree.
        item->setData(QStringLiteral("mottag.") + field);
        connect(item, &QAction::triggered, this, [this, item] { miAllFieldsClick(item); });
    }
}

void VisitListArea::plFilter1xClick(int index)
{
    const QList<QPushButton*> buttons = { plFilter1, plFilter2, plFilter3 };
    if (index < 0 || index >= buttons.size())
        return;
    QPushButton* button = buttons.at(index);
    // One menu serves all three buttons, so the button is remembered here for miAllFieldsClick to
    // know which box the chosen field is for.
    menuButton_ = button;
    QComboBox* box = filterBox(index);
    const QString field = box ? box->toolTip() : QString();
    // Both defaults are cleared first, as the menu may still carry the mark of another box's
    // field.
    pmFilter->setDefaultAction(nullptr);
    miPeriod->setDefaultAction(nullptr);
    if (isPeriodField(field)) {
        // A period field is marked twice, on the submenu's entry and on the item inside it, so the
        // way to it shows from the top level.
        pmFilter->setDefaultAction(miPeriod->menuAction());
        for (QAction* item : miPeriod->actions()) {
            if (item->data().toString().compare(field, Qt::CaseInsensitive) == 0)
                miPeriod->setDefaultAction(item);
        }
    } else if (!field.isEmpty()) {
        const QList<QAction*> items = pmFilter->actions();
        for (int i = 6; i < items.size(); ++i) {
            if (items.at(i)->data().toString().compare(field, Qt::CaseInsensitive) == 0) {
                pmFilter->setDefaultAction(items.at(i));
                break;
            }
        }
    } else {
        pmFilter->setDefaultAction(miAllFields);
    }
    pmFilter->popup(button->mapToGlobal(button->rect().bottomLeft()));
}

// Shared by the visit, period and recipient items; what sets them apart is the field name each
// carries as its data.
void VisitListArea::miAllFieldsClick(QAction* item)
{
    if (!item)
        return;
    // The pointer is null when no field button has been pressed yet or the button is gone; the
    // first button then stands in.
    QWidget* control = menuButton_;
    if (!control)
        control = plFilter1;
    SetFilterField(item->data().toString(), control, VisitAndRecipientFieldList());
}

// --- value lists and typing -------------------------------------------------------------------

bool VisitListArea::cbFilter1DropDown(int index)
{
    return cbFilter1DropDown(filterBox(index));
}

bool VisitListArea::cbFilter1DropDown(QComboBox* box)
{
    if (!box)
        return false;
    const QString field = box->toolTip();
    if (isPeriodField(field)) {
        // The period picker takes the place of the drop-down list: the list is fetched only when a
        // period was picked, and false keeps the box from opening in either case.
        if (PickFilterPeriod(box))
            btGetClick();
        return false;
    }
    if (field.isEmpty()) {
        setBoxItems(box, {});
        return true;
    }
    // The values offered are those found in rows that the other boxes let through, so the boxes
    // narrow each other.
    SqlStatement condition = otherBoxesCondition(box);
    if (condition.isRefused())
        return true; // the items stay as they were
    AddUserDbRules(condition);
    setBusy(true);
    const QString values = SelectDistinctFieldValues(field, condition, listTable(), true);
    setBusy(false);
    if (values.isEmpty())
        return true; // nothing read (or nothing to read): the items stay
    // The leading empty item lets the user choose "no filter" from the list. "Anna\r\nBo" gives
    // three items: the empty one, "Anna" and "Bo".
    QStringList items { QString() };
    for (const QString& line :
        values.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
        items << line;
    setBoxItems(box, items);
    return true;
}

void VisitListArea::cbFilter1Select()
{
    btGetClick();
}

// True means the key was used here; other keys are left to the box.
bool VisitListArea::cbFilter1KeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    btGetClick();
    return true;
}

void VisitListArea::cbFilter1Change()
{
    // Whoever suspends refreshing sets several controls at once and must update the clear button
    // and fetch the list afterwards, as btClearClick does.
    if (refreshSuspended_)
        return;
    UpdateClearButton();
    if (miAutoSearch && miAutoSearch->isChecked())
        RestartFilterTimer();
}

// Each change starts the pause over, so the fetch follows the last one. With a pause of 500 ms,
// changes at 0, 200 and 400 ms give one fetch at 900 ms.
void VisitListArea::RestartFilterTimer()
{
    if (tiWaitFilter->isActive())
        tiWaitFilter->stop();
    tiWaitFilter->start();
}

void VisitListArea::tiWaitFilterTimer()
{
    tiWaitFilter->stop();
    btGetClick();
}

void VisitListArea::UpdateClearButton()
{
    // The controls are tested for null, so this may run before all of them are built.
    if (!btClear)
        return;
    bool any = (edID && !edID->text().isEmpty()) || (edAdvMot && !edAdvMot->text().isEmpty());
    for (const QComboBox* box : filterBoxes())
        any = any || (box && !box->currentText().isEmpty());
    btClear->setEnabled(any);
}

void VisitListArea::btClearClick()
{
    Dataset* visits = boundDataset_.data();
    // The visit is remembered before the rebuild replaces the rows, and returned to after it.
    const QString remembered = visits ? RememberCurrentVisit(*visits) : QString();
    // A search still waiting would only fetch the emptied list once more.
    tiWaitFilter->stop();
    timWaitMotFilter->stop();
    // While this is set the change handlers neither fetch nor start a timer; emptying the
    // recipient box would otherwise fetch at once. It must be off again before rebuildList, which
    // does nothing while refreshing is suspended.
    refreshSuspended_ = true;
    edID->clear();
    for (QComboBox* box : filterBoxes())
        box->setEditText(QString());
    edAdvMot->clear();
    // The tool tip holds the id of the recipient filtered on. edAdvMotChange returns before
    // clearing it while refreshing is suspended, so it is cleared here.
    edAdvMot->setToolTip(QString());
    refreshSuspended_ = false;
    QString error;
    rebuildList(true, QString(), &error);
    if (visits)
        ReturnToRememberedVisit(*visits, remembered);
    CloseRecipientPicker();
    UpdateClearButton();
    form_->UpdateCommandStates();
}

void VisitListArea::paFilterResize()
{
    if (!paFilter)
        return;
    // Each box gets a third of the bar less a gap of 4: a bar 600 wide gives boxes 196 wide at 0,
    // 200 and 400. The button above is as wide as its caption plus 20, but no wider than its box,
    // and at least 1 however narrow the bar.
    const int w = paFilter->width() / 3;
    const QList<QComboBox*> boxes = filterBoxes();
    const QList<QPushButton*> buttons = { plFilter1, plFilter2, plFilter3 };
    const int buttonHeight = 20;
    for (int i = 0; i < 3; ++i) {
        if (!boxes.at(i) || !buttons.at(i))
            continue;
        const int left = i * w;
        boxes.at(i)->setGeometry(left, buttonHeight + 2, qMax(1, w - 4), boxes.at(i)->sizeHint().height());
        QPushButton* button = buttons.at(i);
        const int width = QFontMetrics(form_->font()).horizontalAdvance(button->text()) + 20;
        button->setGeometry(left, 0, qMax(1, qMin(width, w - 4)), buttonHeight);
    }
}

// --- the recipient quick search -----------------------------------------------------------------

void VisitListArea::edAdvMotChange()
{
    // Done before the suspension test, so the button follows the text also when the program sets
    // it.
    UpdateClearButton();
    if (refreshSuspended_)
        return;
    // Emptying the box drops the recipient filter without waiting: the pending search is stopped
    // and the id cleared before the list is fetched.
    if (edAdvMot->text().isEmpty()) {
        timWaitMotFilter->stop();
        edAdvMot->setToolTip(QString());
        btGetClick();
        return;
    }
    RestartRecipientFilterTimer();
}

void VisitListArea::RestartRecipientFilterTimer()
{
    timWaitMotFilter->stop();
    if (!edAdvMot->text().isEmpty())
        timWaitMotFilter->start();
    else
        timWaitMotFilterTimer();
}

void VisitListArea::timWaitMotFilterTimer()
{
    timWaitMotFilter->stop();
    // The search only offers recipients; the list is fetched when the choice comes back through
    // RecipientPicked.
    SearchRecipients(edAdvMot, [this](const QString& id) { RecipientPicked(id); });
}

void VisitListArea::RecipientPicked(const QString& id)
{
    // "-1" brings no new choice: the id already kept in the button's tool tip is used.
    if (id != u"-1")
        btPickMottag->setToolTip(id);
    ApplyPickedRecipient();
    CloseRecipientPicker();
}

void VisitListArea::ApplyPickedRecipient()
{
    const QString id = btPickMottag->toolTip();
    if (id.isEmpty())
        return;
    edAdvMot->setToolTip(id);
    // Suspended here means the call came from btPickMottagClick, and the box must show the chosen
    // recipient's name. Setting the text under suspension keeps edAdvMotChange from starting a
    // search or, for an empty text, erasing the id just set. The suspension ends before the fetch,
    // which it would block. After a quick search the typed text stays as it is.
    if (refreshSuspended_) {
        // A recipient that no longer exists still filters by its id.
        const QString record = ReadRecipientRecord(id);
        edAdvMot->setText(record.isEmpty() ? QString() : RecipientDisplayName(record));
        refreshSuspended_ = false;
    }
    btGetClick();
    MarkSortColumn();
}

void VisitListArea::btPickMottagClick()
{
    const QString id = SelectRecipient(edAdvMot->toolTip());
    if (id.isEmpty())
        return;
    btPickMottag->setToolTip(id);
    // ApplyPickedRecipient ends this suspension, but not when it finds no id; the test for an
    // empty id above must therefore come first.
    refreshSuspended_ = true;
    ApplyPickedRecipient();
}

bool VisitListArea::edAdvMotKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in the empty box opens the recipient selection, with the picker open it confirms
        // the marked row, and otherwise it applies the id already kept.
        if (edAdvMot->hasFocus() && edAdvMot->text().isEmpty())
            btPickMottag->click();
        else if (PickerOpen())
            ConfirmRecipientPick(); // answers the search's own RecipientPicked
        else
            RecipientPicked(QStringLiteral("-1"));
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        MoveRecipientPicker(key == Qt::Key_Up ? -1 : 1);
        return true;
    default:
        return false;
    }
}

void VisitListArea::edAdvMotExit()
{
    const TfrmMotSelect* picker = RecipientPicker();
    const QWidget* focus = QApplication::focusWidget();
    // Focus that moves into the picker itself is part of choosing and must not close it.
    if (PickerOpen() && !(picker && focus && (focus == picker || picker->isAncestorOf(focus))))
        CloseRecipientPicker();
}

void VisitListArea::laAdvMotDblClick()
{
    btPickMottag->click();
}

// --- settings ----------------------------------------------------------------------------------

void VisitListArea::applyFilterSettings(const FilterSettings& settings)
{
    const QList<QComboBox*> boxes = filterBoxes();
    // Only the fields are set here; the button captions follow when labelFilterButtons reads these
    // tool tips, so it has to run afterwards.
    for (int i = 0; i < 3; ++i)
        boxes.at(i)->setToolTip(settings.fields[i]);
    tiWaitFilter->setInterval(settings.searchPauseMs);
    miAutoSearch->setChecked(settings.autoSearch);
    // With "Sök direkt" on, the list is fetched after each pause in typing, and the button is not
    // needed.
    btGet->setEnabled(!settings.autoSearch);
}

VisitListArea::FilterSettings VisitListArea::filterSettings() const
{
    FilterSettings settings;
    const QList<QComboBox*> boxes = filterBoxes();
    for (int i = 0; i < 3; ++i)
        settings.fields[i] = boxes.at(i)->toolTip();
    settings.searchPauseMs = tiWaitFilter->interval();
    settings.autoSearch = miAutoSearch->isChecked();
    return settings;
}

void VisitListArea::setFilterField(int index, const QString& field, const QString& captions)
{
    const QList<QPushButton*> buttons = { plFilter1, plFilter2, plFilter3 };
    if (index >= 0 && index < buttons.size())
        SetFilterField(field, buttons.at(index), captions);
}

QString VisitListArea::filterFieldCaption(int index) const
{
    const QList<QPushButton*> buttons = { plFilter1, plFilter2, plFilter3 };
    return index >= 0 && index < buttons.size() ? buttons.at(index)->text() : QString();
}

void VisitListArea::setFilterText(int index, const QString& text)
{
    if (QComboBox* box = filterBox(index))
        box->setEditText(text);
}

void VisitListArea::labelFilterButtons()
{
    // The caption list is built once and used for all three buttons.
    const QString captions = VisitAndRecipientFieldList();
    for (int i = 0; i < 3; ++i)
        setFilterField(i, filterBox(i)->toolTip(), captions);
}
