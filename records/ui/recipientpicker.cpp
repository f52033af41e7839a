/*
 * Runs a floating recipient list from typed text to a picked id. SearchRecipients stores the edit
 * and callback in one shared state object, opens the window if needed and fills it with a first
 * page of ten rows. MoveRecipientPicker steps through them and fetches the rest on demand, while
 * OK, a double-click or a choice in the register sends an id to the stored callback. The add,
 * change and delete handlers repeat the stored search after a successful write, so the list shows
 * the new data. The edit must be stored before the window is created, as it supplies the window's
 * parent and position.
 */
#include "recipientpicker.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/visitlists.h"
#include "data/notes.h"
#include "data/visitrows.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/controlhelpers.h"
#include "recipientdialog.h"
#include "recipientregister.h"

namespace {

// The QPointers turn null by themselves when their widget is destroyed; the callback does not and
// has to be dropped explicitly. The open flag is separate from picker because a closed window is
// deleted later, so the pointer can outlive the close for a moment.
struct PickerState {
    QPointer<TfrmMotSelect> picker;
    bool open = false;
    // Set once the full list has been fetched for the current text, so that stepping past the end
    // does not query again. Each new non-empty search clears it.
    bool allRows = false;
    RecipientPickedCallback callback;
    QPointer<QLineEdit> edit;
    QPointer<QWidget> ownerWindow;
};

PickerState& state()
{
    static PickerState s;
    return s;
}

// Null while there is no database module; the rows belong to that module, not to the picker.
Dataset* pickerRows()
{
    return frmDbLite() ? &frmDbLite()->TMotSelect : nullptr;
}

// The picker leads into the register: its recipient dialogs offer the
// register's e-mail settings, and its commands follow the register's right.
RecipientMailSettingsCall registerMailSettings()
{
    return RecipientRegister() ? RecipientRegister()->mailSettings() : RecipientMailSettingsCall();
}

RecipientAreaCalls registerAreas()
{
    return RecipientRegister() ? RecipientRegister()->areas() : RecipientAreaCalls();
}

// Without a register there is no right to ask about, so the answer is no and the commands stay
// off.
bool registerEditingAllowed()
{
    return RecipientRegister() && RecipientRegister()->editingAllowed();
}

// Drops the registration when the window that owns the search closes, so a
// pick made later never calls into a dialog that is gone.
class OwnerWatch : public QObject {
public:
    using QObject::QObject;
    // Returns false so that the window still handles its own close or hide. The state is cleared
    // before the picker is closed, so nothing that runs during the close can find the old
    // callback.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == state().ownerWindow && (event->type() == QEvent::Close || event->type() == QEvent::Hide)) {
            state().callback = nullptr;
            state().edit = nullptr;
            state().ownerWindow = nullptr;
            watched->removeEventFilter(this);
            CloseRecipientPicker();
        }
        return false;
    }
};

OwnerWatch& ownerWatch()
{
    static OwnerWatch watch;
    return watch;
}

// Moves the event filter to the window of the new edit. Repeated searches from one window, as on
// each typed letter, return early. A null edit just ends the watch on the previous window.
void watchOwner(QLineEdit* edit)
{
    QWidget* window = edit ? edit->window() : nullptr;
    if (state().ownerWindow == window)
        return;
    if (state().ownerWindow)
        state().ownerWindow->removeEventFilter(&ownerWatch());
    state().ownerWindow = window;
    if (window)
        window->installEventFilter(&ownerWatch());
}

void showCount(int count)
{
    if (count >= 1 && state().picker)
        state().picker->showRowCount(count);
}

// A missing field or a negative row gives an empty text, so callers can pass the -1 that
// currentRow returns when no row is current.
QString fieldText(const Dataset& rows, int row, const char* name)
{
    const int field = rows.fieldIndex(QLatin1String(name));
    return field < 0 || row < 0 ? QString() : rows.textAt(row, field);
}

// The dialogs the picker opens must not disappear behind it.
class OnTopPause {
public:
    // Changing a window flag hides a Qt widget, hence the show() after each change. The destructor
    // puts the flag back, so the scope of the object must enclose the modal call and end with it.
    // The QPointer covers a picker deleted while that dialog was open.
    explicit OnTopPause(QWidget* picker)
        : picker_(picker)
    {
        if (picker_) {
            picker_->setWindowFlag(Qt::WindowStaysOnTopHint, false);
            picker_->show();
        }
    }
    ~OnTopPause()
    {
        if (picker_) {
            picker_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            picker_->show();
        }
    }

private:
    QPointer<QWidget> picker_;
};

} // namespace

TfrmMotSelect::TfrmMotSelect(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmMotSelect"));
    setWindowTitle(QStringLiteral("Välj mottagare"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Closing also deletes the window, so the next search after a close builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);

    ui_.btMottag = new QPushButton(QStringLiteral("Mottagare"), this);
    ui_.btMottag->setObjectName(QStringLiteral("btMottag"));
    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    ui_.PopupMenu1 = new QMenu(this);
    ui_.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    ui_.miNew = ui_.PopupMenu1->addAction(QStringLiteral("Ny mottagare"));
    ui_.miEdit = ui_.PopupMenu1->addAction(QStringLiteral("Ändra mottagare"));
    ui_.miDelete = ui_.PopupMenu1->addAction(QStringLiteral("Ta bort mottagare"));
    ui_.PopupMenu1->addSeparator();
    ui_.miRegister = ui_.PopupMenu1->addAction(QStringLiteral("Mottagarregister"));
    ui_.btNew = new QToolButton(this);
    ui_.btNew->setObjectName(QStringLiteral("btNew"));
    ui_.btNew->setText(QStringLiteral("Ny mottagare"));
    ui_.btNew->setMenu(ui_.PopupMenu1);
    // The button itself adds a recipient; its arrow opens the menu with the other commands.
    ui_.btNew->setPopupMode(QToolButton::MenuButtonPopup);
    ui_.dbgMotSelect = new QTableView(this);
    ui_.dbgMotSelect->setObjectName(QStringLiteral("dbgMotSelect"));
    ui_.dbgMotSelect->setModel(&model_);
    ui_.dbgMotSelect->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.dbgMotSelect->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.dbgMotSelect->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.dbgMotSelect->verticalHeader()->hide();
    ui_.dbgMotSelect->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui_.dbgMotSelect->horizontalHeader()->setHighlightSections(false);
    ui_.StatusBar1 = new QLabel(this);
    ui_.StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    ui_.StatusBar1->setMinimumWidth(50);
    ui_.StatusBar1->setFrameShape(QFrame::StyledPanel);
    // A click on a child that accepts focus could take it from the search edit and interrupt the
    // typing.
    for (QWidget* w :
        std::initializer_list<QWidget*> { ui_.btMottag, ui_.btOK, ui_.btCancel, ui_.btNew, ui_.dbgMotSelect })
        w->setFocusPolicy(Qt::NoFocus);

    auto* top = new QHBoxLayout;
    top->addWidget(ui_.btMottag);
    top->addWidget(ui_.btNew);
    top->addStretch();
    top->addWidget(ui_.btOK);
    top->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(top);
    layout->addWidget(ui_.dbgMotSelect, 1);
    auto* status = new QHBoxLayout;
    status->addWidget(ui_.StatusBar1);
    status->addStretch();
    layout->addLayout(status);
    resize(520, 300);

    connect(ui_.btOK, &QPushButton::clicked, this, &ConfirmRecipientPick);
    connect(ui_.dbgMotSelect, &QTableView::doubleClicked, this, &ConfirmRecipientPick);
    connect(ui_.btCancel, &QPushButton::clicked, this, &CloseRecipientPicker);
    connect(ui_.btMottag, &QPushButton::clicked, this, &TfrmMotSelect::btMottagClick);
    connect(ui_.miRegister, &QAction::triggered, this, &TfrmMotSelect::btMottagClick);
    connect(ui_.btNew, &QToolButton::clicked, this, &TfrmMotSelect::miNewClick);
    connect(ui_.miNew, &QAction::triggered, this, &TfrmMotSelect::miNewClick);
    connect(ui_.miEdit, &QAction::triggered, this, &TfrmMotSelect::miEditClick);
    connect(ui_.miDelete, &QAction::triggered, this, &TfrmMotSelect::miDeleteClick);
    connect(ui_.dbgMotSelect->horizontalHeader(), &QHeaderView::sectionClicked, this,
        &TfrmMotSelect::sortByColumn);
    // OK follows the number of rows at each model reset, so an empty result cannot be confirmed
    // with the button.
    connect(&model_, &QAbstractItemModel::modelReset, this,
        [this] { ui_.btOK->setEnabled(model_.rowCount() > 0); });
}

TfrmMotSelect::~TfrmMotSelect() = default;

// The window's own close button arrives here without passing CloseRecipientPicker, so the flag has
// to be cleared here too.
void TfrmMotSelect::closeEvent(QCloseEvent* event)
{
    state().open = false;
    QWidget::closeEvent(event);
}

int TfrmMotSelect::currentRow() const
{
    const QModelIndex index = ui_.dbgMotSelect->currentIndex();
    return index.isValid() ? index.row() : -1;
}

// A row outside the list is ignored, which lets SearchRecipients ask for row 0 even when nothing
// was found.
void TfrmMotSelect::setCurrentRow(int row)
{
    if (row < 0 || row >= model_.rowCount())
        return;
    ui_.dbgMotSelect->setCurrentIndex(model_.index(row, 0));
    ui_.dbgMotSelect->selectRow(row);
}

// The view's row number is used directly as the dataset's row number. A sorting or filtering proxy
// between the two would make this return the id of another recipient. Empty when no row is current
// or the dataset is not active.
QString TfrmMotSelect::currentId() const
{
    const Dataset* rows = pickerRows();
    return rows && rows->isActive() ? fieldText(*rows, currentRow(), kRecipientIdField) : QString();
}

void TfrmMotSelect::setEditingAllowed(bool allowed)
{
    ui_.miNew->setEnabled(allowed);
    ui_.miEdit->setEnabled(allowed);
    ui_.miDelete->setEnabled(allowed);
    ui_.btNew->setEnabled(allowed);
}

void TfrmMotSelect::showRowCount(int count)
{
    ui_.StatusBar1->setText(QString::number(count));
}

// Requires an existing dataset and a valid row. The fields are returned by value, so the handlers
// keep the old values while a dialog is open.
RecipientFields TfrmMotSelect::fieldsOfRow(int row) const
{
    return RecipientFieldsOfRow(*pickerRows(), row);
}

// Sorting is done by the query: the field name is stored for the next statement and the search is
// repeated, which brings back the first page with its first row current. With no edit registered,
// the new order waits for the next search.
void TfrmMotSelect::sortByColumn(int column)
{
    const int field = model_.fieldOfColumn(column);
    const Dataset* rows = pickerRows();
    if (field < 0 || !rows)
        return;
    RecipientSortField = rows->field(field).name;
    pickerRows()->setSort(QString()); // the statement's order is the new sort
    if (state().edit)
        SearchRecipients(state().edit, state().callback);
}

void TfrmMotSelect::btMottagClick()
{
    const QString id = currentId();
    QString chosen;
    {
        // The inner block ends the pause before the callback runs, so the picker is on top again
        // by then.
        OnTopPause pause(this);
        chosen = ShowRecipientRegister(id, true);
    }
    // An empty id means nothing was chosen in the register, and the picker stays open for another
    // try.
    if (!chosen.isEmpty()) {
        NotifyRecipientPicked(chosen);
        CloseRecipientPicker();
    }
}

void TfrmMotSelect::miNewClick()
{
    // The handler is public and can be called without the menu, so the action's enabled state is
    // tested here as well.
    if (!ui_.miNew->isEnabled() || !pickerRows())
        return;
    QString id;
    NextRecipientId(id);
    QString result;
    QString photo;
    QString areas;
    bool areasChosen = false;
    {
        OnTopPause pause(this);
        result = NewRecipient(
            id, RecipientListCaptions(*pickerRows()), false, &photo, &areas, &areasChosen, registerMailSettings(),
            registerAreas());
    }
    if (result.isEmpty())
        return;
    QString error;
    bool ok = false;
    {
        const RecipientListHold hold(frmDbLite()); // the append must not start another picker query
        // A null area pointer means that no areas were chosen, which differs from passing an empty
        // list. The photo is the file name the dialog handed back.
        ok = AddRecipient(ParseRecipientDialogResult(result), photo, areasChosen ? &areas : nullptr, registerAreas(),
            &error);
    }
    if (!ok)
        MsgBoxCaption(error, QStringLiteral("Kunde inte lägga till mottagare"), MB_ICONSTOP);
    else if (state().edit)
        SearchRecipients(state().edit, state().callback);
}

void TfrmMotSelect::miEditClick()
{
    const int row = currentRow();
    if (!ui_.miEdit->isEnabled() || row < 0)
        return;
    const RecipientFields old = fieldsOfRow(row);
    QString note;
    TryReadRecipientNotes(old.id, note);
    QString result;
    QString areas;
    bool areasChosen = false;
    {
        OnTopPause pause(this);
        result = EditRecipient(
            old, note, RecipientListCaptions(*pickerRows()), &areas, &areasChosen, registerMailSettings(),
            registerAreas());
    }
    if (result.isEmpty())
        return;
    // The old id tells which recipient to change, since the dialog's result carries an id of its
    // own. With areasChosen set, an empty list is passed on as a real choice: no areas ticked.
    QString error;
    if (!ChangeRecipient(
            old.id, ParseRecipientDialogResult(result), note, areasChosen ? &areas : nullptr, registerAreas(), &error))
        MsgBoxCaption(error, QStringLiteral("Kunde inte ändra mottagare"), MB_ICONSTOP);
    else if (state().edit)
        SearchRecipients(state().edit, state().callback);
}

void TfrmMotSelect::miDeleteClick()
{
    const int row = currentRow();
    if (!ui_.miDelete->isEnabled() || row < 0)
        return;
    // Read before the question, so the recipient deleted is the one the question named, even if
    // the current row moves meanwhile.
    const RecipientFields f = fieldsOfRow(row);
    if (MsgBoxEx(RecipientDeleteQuestion(f), MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;
    QString error;
    if (!DeleteRecipient(f.id, &error))
        MsgBox(error, MB_ICONSTOP);
    else if (state().edit)
        SearchRecipients(state().edit, state().callback);
}

TfrmMotSelect* RecipientPicker()
{
    return state().picker;
}

bool PickerOpen()
{
    return state().open;
}

// An existing window is kept as it is, with the parent and position it got when it was created.
void ShowRecipientPicker()
{
    if (state().picker)
        return;
    // Owned by the window of the search edit: a modal dialog that searches
    // must not block the mouse on the picker's rows and buttons.
    state().picker = new TfrmMotSelect(state().edit ? state().edit->window() : nullptr);
    ShowPopupBelow(state().picker, state().edit);
    state().open = true;
}

// The pointer is cleared at once although the window is deleted later; otherwise a search
// following directly would reuse a window about to disappear. The callback and edit stay
// registered, so typing on can open a new picker.
void CloseRecipientPicker()
{
    state().open = false;
    if (state().picker)
        state().picker->close();
    state().picker = nullptr;
}

// The callback is taken by value on purpose: the handlers pass in the stored callback itself, and
// a reference would then be moved onto itself.
void SearchRecipients(QLineEdit* edit, RecipientPickedCallback callback)
{
    state().callback = std::move(callback);
    state().edit = edit;
    watchOwner(edit);
    if (!edit || edit->text().isEmpty()) {
        CloseRecipientPicker();
        return;
    }
    ShowRecipientPicker();
    state().allRows = false;
    TfrmMotSelect* picker = state().picker;
    picker->setEditingAllowed(registerEditingAllowed());
    // Ten is the size of the first page; MoveRecipientPicker compares with the same number to see
    // whether more rows may exist, so change both together.
    const int count = FindRecipientRows(edit->text(), picker->model(), 10);
    picker->setCurrentRow(0);
    // Showing the picker may have disturbed the focus; the user has to be able to type on.
    edit->setFocus();
    showCount(count);
}

// With the picker open but no current row, the callback receives an empty id, not "-1". The picker
// is not closed here.
void ConfirmRecipientPick()
{
    NotifyRecipientPicked(state().open && state().picker ? state().picker->currentId() : QStringLiteral("-1"));
}

// A new search replaces the stored callback, which would destroy the function while it is still
// running; the local copy keeps it alive until it returns.
void NotifyRecipientPicked(const QString& id)
{
    if (state().callback) {
        const RecipientPickedCallback callback = state().callback; // it may search again
        callback(id);
    }
}

bool MoveRecipientPicker(int step)
{
    TfrmMotSelect* picker = state().picker;
    Dataset* rows = pickerRows();
    if (!state().open || !picker || !rows || !rows->isActive() || rows->isEmpty())
        return true;
    const int row = picker->currentRow() + step;
    // Fewer than ten rows means the first page already held the full result. With exactly ten, row
    // 9 current and step 1, the target row 10 lies past the end and the search is repeated without
    // the limit.
    if (row >= picker->model()->rowCount() && !state().allRows && rows->rowCount() == 10 && state().edit) {
        const int remembered = picker->currentRow();
        // Set before looking at the result: if exactly ten recipients match, the next Down does
        // not fetch them again.
        state().allRows = true;
        const int count = FindRecipientRows(state().edit->text(), picker->model(), 0);
        if (count >= 1)
            showCount(count);
        // The fetch refills the model, so the position is set from the remembered row. From row 9,
        // 25 matches lead to row 10, while 10 matches keep row 9.
        picker->setCurrentRow(qMin(remembered + 1, picker->model()->rowCount() - 1));
        return true;
    }
    // Steps beyond either end stop there: Up on row 0 gives -1, which becomes 0.
    picker->setCurrentRow(qBound(0, row, picker->model()->rowCount() - 1));
    return true;
}
