/*
 * Runs one modal list window over the recipient table, used both to pick a recipient and to
 * maintain the list. The three filter boxes keep their field name in the tool tip and their value
 * in the edit text, and the data layer reads both through filterField and filterValue. The grid
 * model shows the data module's TMottag dataset; add, change and delete go through the recipient
 * data functions, after which the list is queried or refreshed again. ShowRecipientRegister must
 * set the filter fields before it builds the query and the labels after it.
 */
#include "recipientregister.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/datahooks.h"
#include "data/notes.h"
#include "data/sqlconditions.h"
#include "data/ui/filterbar.h"
#include "data/visitlists.h"
#include "data/visitrows.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/hoverwidgets.h"
#include "foundation/ui/translateform.h"
#include "records/recipientdata.h"
#include "recipientdialog.h"

// Each name ends with a tab, and its position is the number of its filter box. An empty slot means
// that the box searches all fields.
QString RecipientFilterFields = QStringLiteral("enamn\tfnamn\tcomdep\t");
QString RecipientColumnWidths;
bool RecipientSearchDirect = true;

namespace {

// Hands out a reference to the pointer itself, so that CreateRecipientRegister can fill it and the
// destructor can reset it. It is null until the first creation.
TdlgForetagKontakt*& instance()
{
    static TdlgForetagKontakt* dialog = nullptr;
    return dialog;
}

// Asks the data module on each call instead of keeping the pointer, and gives null while there is
// no module. Code that reads rows must test the result first.
Dataset* registerRows()
{
    return frmDbLite() ? &frmDbLite()->TMottag : nullptr;
}

struct FieldItem {
    const char16_t* caption;
    const char* field;
};
// Serves twice: as the entries of the field menu and, in setFilterField, as captions for fields
// the dataset gives no label.
constexpr FieldItem kFieldItems[] = { { u"MottagarID", "id_mottag" }, { u"Efternamn", "Enamn" },
    { u"Förnamn", "FNamn" }, { u"Avdelning", "ComDep" }, { u"Telefon", "Telefon" }, { u"Extra", "Extra" },
    { u"Extra2", "Extra2" } };

// Reads the dataset's own current row, not the grid's. btEditClick and btDeleteClick therefore
// move the dataset to the grid's row first.
RecipientFields currentFields(const Dataset& rows)
{
    return RecipientFieldsOfRow(rows, rows.currentRow());
}

class RegisterServices : public RecordsServices {
public:
    void createRecipientRegister() override { CreateRecipientRegister(); }
    // Does nothing while no window exists. btGetClick and ShowRecipientRegister compare the
    // datasets themselves, so a missed binding is made up there.
    void bindRecipientRegister(Dataset* recipients) override
    {
        if (instance())
            instance()->model()->setDataset(recipients);
    }
};

} // namespace

// Two steps depend on order: the grid needs its model before its selection model can be connected,
// and the window is handed to the data layer last, when it is complete.
TdlgForetagKontakt::TdlgForetagKontakt(QWidget* parent)
    : CentredDialog(parent)
{
    setObjectName(QStringLiteral("dlgForetagKontakt"));
    setWindowTitle(QStringLiteral("Mottagare"));
    const auto makeButton = [this](const char* name, const QString& text, const QString& hint) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    ui_.btNew = makeButton("btNew", QStringLiteral("Ny"), QStringLiteral("Ny mottagare"));
    ui_.btEdit = makeButton("btEdit", QStringLiteral("Ändra"), QStringLiteral("Ändra mottagare"));
    ui_.btDelete = makeButton("btDelete", QStringLiteral("Ta bort"), QStringLiteral("Ta bort mottagare"));
    ui_.btIm = makeButton("btIm", QStringLiteral("Visa bild"), QString());
    ui_.btIm->setCheckable(true);
    // Stays off until currentRowChanged finds a photo file for the current row.
    ui_.btIm->setEnabled(false);
    ui_.btGet = makeButton("btGet", QStringLiteral("&Hämta"), QString());
    ui_.btClear = makeButton("btClear", QStringLiteral("&Rensa"), QString());
    ui_.btOk = makeButton("btOk", QStringLiteral("OK"), QString());
    ui_.btOk->setDefault(true);
    ui_.btCancel = makeButton("btCancel", QStringLiteral("Avbryt"), QString());

    ui_.pmMotFields = new QMenu(this);
    ui_.pmMotFields->setObjectName(QStringLiteral("pmMotFields"));
    // Carries no data, so picking it yields an empty field name, which stands for a search in all
    // fields.
    QAction* all = ui_.pmMotFields->addAction(QStringLiteral("Alla fält"));
    all->setObjectName(QStringLiteral("miAllFields"));
    ui_.pmMotFields->addSeparator();
    for (const FieldItem& item : kFieldItems) {
        QAction* action = ui_.pmMotFields->addAction(QString::fromUtf16(item.caption));
        action->setData(QString::fromLatin1(item.field));
        if (QLatin1String(item.field) == QLatin1String("id_mottag"))
            action->setObjectName(QStringLiteral("miMotID"));
    }

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : { ui_.btNew, ui_.btEdit, ui_.btDelete, ui_.btIm })
        toolbar->addWidget(b);
    toolbar->addStretch();
    auto* filters = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        ui_.plFilter[i] = new VryLabel(this);
        ui_.plFilter[i]->setObjectName(QStringLiteral("plFilter%1").arg(i + 1));
        auto* box = new FilterComboBox(this);
        box->beforePopup = [this, i] { return cbFilterDropDown(i); };
        ui_.cbFilter[i] = box;
        ui_.cbFilter[i]->setObjectName(QStringLiteral("cbFilter%1").arg(i + 1));
        ui_.cbFilter[i]->setEditable(true);
        ui_.cbFilter[i]->setMaxVisibleItems(32);
        // Without this, Enter would add the typed text to a list that is meant to hold values from
        // the database.
        ui_.cbFilter[i]->setInsertPolicy(QComboBox::NoInsert);
        // Both the box and its inner line edit are watched, so Enter is caught whichever of them
        // receives the key.
        ui_.cbFilter[i]->lineEdit()->installEventFilter(this);
        ui_.cbFilter[i]->installEventFilter(this);
        ui_.plFilter[i]->setBuddy(ui_.cbFilter[i]);
        auto* column = new QVBoxLayout;
        column->addWidget(ui_.plFilter[i]);
        column->addWidget(ui_.cbFilter[i]);
        filters->addLayout(column, 1);
        connect(ui_.plFilter[i], &VryLabel::clicked, this, [this, i] { popFieldMenu(i); });
        // Each keystroke restarts the single-shot timer: three letters typed 100 ms apart give one
        // search, 300 ms after the last. The timer is created further down, so no box text may
        // change before that.
        connect(ui_.cbFilter[i], &QComboBox::editTextChanged, this, [this] {
            if (!changingFilters_ && RecipientSearchDirect)
                ui_.tiWaitFilter->start();
        });
        // Sent for a user's pick but not for changes made by code. The pick also changes the edit
        // text and may start the timer, which btGetClick stops, so one fetch results.
        connect(ui_.cbFilter[i], &QComboBox::activated, this, &TdlgForetagKontakt::btGetClick);
    }
    auto* filterButtons = new QVBoxLayout;
    filterButtons->addStretch();
    auto* filterButtonRow = new QHBoxLayout;
    filterButtonRow->addWidget(ui_.btGet);
    filterButtonRow->addWidget(ui_.btClear);
    filterButtons->addLayout(filterButtonRow);
    filters->addLayout(filterButtons);

    ui_.DBGrid1 = new QTableView(this);
    ui_.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ui_.DBGrid1->setModel(&model_);
    ui_.DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are changed through the recipient dialogs, not by typing in a cell.
    ui_.DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.DBGrid1->verticalHeader()->hide();
    ui_.DBGrid1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui_.DBGrid1->horizontalHeader()->setSectionsMovable(true);
    ui_.DBGrid1->installEventFilter(this);
    ui_.ImFoto = new QLabel(this);
    ui_.ImFoto->setObjectName(QStringLiteral("ImFoto"));
    // ShowPhoto scales pictures to this width, so it has to stay fixed.
    ui_.ImFoto->setFixedWidth(160);
    ui_.ImFoto->setScaledContents(false);
    ui_.ImFoto->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    ui_.ImFoto->hide();
    ui_.laStatus = new QLabel(this);
    ui_.laStatus->setObjectName(QStringLiteral("laStatus"));

    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(ui_.DBGrid1, 1);
    gridRow->addWidget(ui_.ImFoto);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ui_.laStatus, 1);
    bottom->addWidget(ui_.btOk);
    bottom->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addLayout(filters);
    layout->addLayout(gridRow, 1);
    layout->addLayout(bottom);
    resize(720, 460);

    ui_.tiWaitFilter = new QTimer(this);
    ui_.tiWaitFilter->setObjectName(QStringLiteral("tiWaitFilter"));
    ui_.tiWaitFilter->setSingleShot(true);
    ui_.tiWaitFilter->setInterval(300);
    connect(ui_.tiWaitFilter, &QTimer::timeout, this, &TdlgForetagKontakt::btGetClick);
    connect(ui_.btGet, &QPushButton::clicked, this, &TdlgForetagKontakt::btGetClick);
    connect(ui_.btClear, &QPushButton::clicked, this, &TdlgForetagKontakt::btClearClick);
    connect(ui_.btNew, &QPushButton::clicked, this, &TdlgForetagKontakt::btNewClick);
    connect(ui_.btEdit, &QPushButton::clicked, this, &TdlgForetagKontakt::btEditClick);
    connect(ui_.btDelete, &QPushButton::clicked, this, &TdlgForetagKontakt::btDeleteClick);
    connect(ui_.btOk, &QPushButton::clicked, this, &TdlgForetagKontakt::btOkClick);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btIm, &QPushButton::toggled, this, &TdlgForetagKontakt::ShowPhoto);
    connect(ui_.DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (editMode_)
            btEditClick();
        else
            btOkClick();
    });
    connect(ui_.DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int column) { SortGridByColumn(&model_, column); });
    connect(ui_.DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
        // The column order is the list's: a dragged column goes back at once.
        const QSignalBlocker block(ui_.DBGrid1->horizontalHeader());
        // The blocked signals keep this move from calling the handler again, which would swap the
        // column back and forth without end. A drag from 0 to 2 is answered by a move from 2 to 0.
        ui_.DBGrid1->horizontalHeader()->moveSection(to, from);
    });
    // A model reset clears the grid's current index without sending currentRowChanged, so the
    // photo needs both connections to follow the list.
    connect(&model_, &QAbstractItemModel::modelReset, this, &TdlgForetagKontakt::currentRowChanged);
    connect(ui_.DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &TdlgForetagKontakt::currentRowChanged);
    TranslateForm(this);
    RecipientRegisterHooks::installControls(this);
}

// Withdraws the window from the hooks and from the shared pointer, but only where this very window
// is registered, so that destroying a second one leaves the first in place.
TdlgForetagKontakt::~TdlgForetagKontakt()
{
    if (&RecipientRegisterHooks::controls() == this)
        RecipientRegisterHooks::installControls(nullptr);
    if (instance() == this)
        instance() = nullptr;
}

// The tool tip is the storage for the field name, so changing it changes what the box searches. An
// index outside 0 to 2 gives an empty name.
QString TdlgForetagKontakt::filterField(int index)
{
    return index >= 0 && index < 3 ? ui_.cbFilter[index]->toolTip() : QString();
}

QString TdlgForetagKontakt::filterValue(int index)
{
    return index >= 0 && index < 3 ? ui_.cbFilter[index]->currentText() : QString();
}

void TdlgForetagKontakt::setClearEnabled(bool enabled)
{
    ui_.btClear->setEnabled(enabled);
}

void TdlgForetagKontakt::setStatusText(const QString& text)
{
    ui_.laStatus->setText(text);
}

// Stores the field name and picks the label in rising priority: the raw name, the caption from
// kFieldItems, then the open dataset's display label. ComDep thus reads "Avdelning" unless the
// dataset labels it otherwise. The index is not range checked here.
void TdlgForetagKontakt::setFilterField(int index, const QString& field)
{
    ui_.cbFilter[index]->setToolTip(field);
    QString caption = QStringLiteral("Alla fält");
    const Dataset* rows = registerRows();
    if (!field.isEmpty()) {
        caption = field;
        for (const FieldItem& item : kFieldItems) {
            if (TextEquals(QLatin1String(item.field), field))
                caption = QString::fromUtf16(item.caption);
        }
        const int at = rows && rows->isActive() ? rows->fieldIndex(field) : -1;
        if (at >= 0 && !rows->field(at).displayLabel.isEmpty())
            caption = rows->field(at).displayLabel;
    }
    ui_.plFilter[index]->setText(caption);
}

void TdlgForetagKontakt::setCurrentRow(int row)
{
    ui_.DBGrid1->setCurrentIndex(model_.index(row, 0));
}

// Takes the grid's current row, or the dataset's own when the grid has none; both count the same
// rows. The result is empty when the list is closed, the id column is missing or the row lies
// outside the list.
QString TdlgForetagKontakt::currentId() const
{
    const Dataset* rows = registerRows();
    if (!rows || !rows->isActive())
        return QString();
    const int row = ui_.DBGrid1->currentIndex().isValid() ? ui_.DBGrid1->currentIndex().row() : rows->currentRow();
    const int field = rows->fieldIndex(QStringLiteral("ID_MOTTAG"));
    return row < 0 || field < 0 || row >= rows->rowCount() ? QString() : rows->textAt(row, field);
}

QString TdlgForetagKontakt::FieldCaptions() const
{
    const Dataset* rows = registerRows();
    return rows ? RecipientListCaptions(*rows) : QStringLiteral("Enamn	Fnamn	ComDep	Telefon	Extra	Extra2");
}

// Widths are looked up by field name, so they survive a change of column order. A column is held
// to the grid's width less 60 pixels: in a grid 700 wide, a stored 900 becomes 640. Columns
// without a stored width are left alone.
void TdlgForetagKontakt::restoreColumnWidths()
{
    if (model_.columnCount() <= 1)
        return;
    const int limit = ui_.DBGrid1->width() - 60;
    for (int c = 0; c < model_.columnCount(); ++c) {
        const Dataset* rows = model_.dataset();
        const int field = model_.fieldOfColumn(c);
        if (!rows || field < 0)
            continue;
        const QString name = rows->field(field).name;
        if (!RecordHasKey(name, RecipientColumnWidths))
            continue;
        const int width = qMin(GetRecordInt(name, RecipientColumnWidths, 64), limit);
        if (width != ui_.DBGrid1->columnWidth(c))
            ui_.DBGrid1->setColumnWidth(c, width);
    }
}

// Builds the record from scratch, so fields that are no longer shown drop out of it. The limit is
// the one restoreColumnWidths uses.
void TdlgForetagKontakt::storeColumnWidths()
{
    RecipientColumnWidths.clear();
    const Dataset* rows = model_.dataset();
    if (!rows)
        return;
    const int limit = ui_.DBGrid1->width() - 60;
    for (int c = 0; c < model_.columnCount(); ++c) {
        const int field = model_.fieldOfColumn(c);
        if (field < 0)
            continue;
        const int width = qMin(ui_.DBGrid1->columnWidth(c), limit);
        RecipientColumnWidths = SetRecordInt(rows->field(field).name, RecipientColumnWidths, width);
    }
}

// The window is reused between openings, so the widths, the editing right and the photo are
// brought up to date on each show.
void TdlgForetagKontakt::showEvent(QShowEvent* event)
{
    CentredDialog::showEvent(event);
    restoreColumnWidths();
    updateCommands();
    // Forgetting the path makes currentRowChanged look for the file again, even when the same row
    // is current as last time.
    photoPath_.clear();
    currentRowChanged();
    // The focus is set a moment later, once the window is up. Tying the timer to this object drops
    // the call if the window is destroyed first.
    QTimer::singleShot(200, this, [this] { ui_.cbFilter[0]->setFocus(); });
}

// Both accept and reject end here, so the widths are kept after a cancel too. They are read before
// the base class closes the window.
void TdlgForetagKontakt::done(int result)
{
    storeColumnWidths();
    CentredDialog::done(result);
}

// The click handlers test these buttons' enabled state, so this also governs a double click in
// edit mode, which bypasses the button.
void TdlgForetagKontakt::updateCommands()
{
    const bool allowed = editingAllowed();
    ui_.btNew->setEnabled(allowed);
    ui_.btEdit->setEnabled(allowed);
    ui_.btDelete->setEnabled(allowed);
}

// Sends Enter from the filter boxes and the grid to btOkClick and swallows the key, so that
// neither the box nor the default button acts on it as well.
bool TdlgForetagKontakt::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btOkClick();
            return true;
        }
    }
    return CentredDialog::eventFilter(watched, event);
}

// The common end of typing, picking, clearing and pressing Enter. Stopping the timer first keeps a
// pending search from running a second time.
void TdlgForetagKontakt::btGetClick()
{
    ui_.tiWaitFilter->stop();
    QString error;
    // A result of zero without an error text is just an empty list, and the status line is then
    // left alone.
    if (OpenRecipientList(&error) == 0 && !error.isEmpty())
        ui_.laStatus->setText(error);
    if (model_.dataset() != registerRows())
        model_.setDataset(registerRows());
    // The opened list may have other columns than before, so the widths are applied again.
    restoreColumnWidths();
}

// The flag keeps the emptied boxes from starting the timer; one fetch follows when they are all
// blank.
void TdlgForetagKontakt::btClearClick()
{
    changingFilters_ = true;
    for (QComboBox* box : ui_.cbFilter)
        box->setEditText(QString());
    changingFilters_ = false;
    btGetClick();
}

void TdlgForetagKontakt::btOkClick()
{
    // The focus decides what OK means. The ancestor test covers the line edit inside an editable
    // box.
    QWidget* focus = QApplication::focusWidget();
    for (QComboBox* box : ui_.cbFilter) {
        if (focus && (focus == box || box->isAncestorOf(focus))) {
            btGetClick(); // Enter in a filter box fetches; the window stays
            return;
        }
    }
    accept();
}

// Changes which field a box searches and remembers the choice for later openings. It does not
// fetch, so the list stays as it is until the next search.
void TdlgForetagKontakt::popFieldMenu(int index)
{
    const QString field = filterField(index);
    QAction* chosen = nullptr;
    for (QAction* action : ui_.pmMotFields->actions()) {
        if (!action->isSeparator() && TextEquals(action->data().toString(), field))
            chosen = action;
    }
    // An empty field name means all fields, which is the first entry of the menu.
    if (field.isEmpty())
        chosen = ui_.pmMotFields->actions().first();
    ui_.pmMotFields->setActiveAction(chosen);
    // Opens just below the label, with the entry for the present field at that point.
    QAction* picked = ui_.pmMotFields->exec(
        ui_.plFilter[index]->mapToGlobal(QPoint(0, ui_.plFilter[index]->height())), chosen);
    if (!picked)
        return;
    setFilterField(index, picked->data().toString());
    // The label repeats the words the user picked, even where the dataset has another caption for
    // the field.
    ui_.plFilter[index]->setText(picked->text());
    QStringList fields;
    for (int i = 0; i < 3; ++i)
        fields.append(filterField(i));
    // Keeps the tab after the last name too. With all fields chosen in the middle box the text is
    // like "enamn\t\tcomdep\t", so the third name keeps its place.
    RecipientFilterFields = fields.join(QLatin1Char('\t')) + QLatin1Char('\t');
}

bool TdlgForetagKontakt::cbFilterDropDown(int index)
{
    if (filterField(index).left(7).compare(QStringLiteral("Period:"), Qt::CaseInsensitive) == 0) {
        // A period box picks its period instead of listing values.
        bool picked;
        {
            // The mute ends with this inner block, before the fetch. The picker's own change to
            // the box therefore starts no timer, and a successful pick fetches once.
            const QScopedValueRollback<bool> mute(changingFilters_, true);
            picked = PickFilterPeriod(ui_.cbFilter[index]);
        }
        if (picked)
            btGetClick();
        return false;
    }
    fillFilterList(index);
    return true;
}

// Refills a box's list just before it opens. A box that searches all fields gets an empty list,
// since there is no single column to take values from.
void TdlgForetagKontakt::fillFilterList(int index)
{
    const QString field = filterField(index);
    QStringList items;
    if (!field.isEmpty()) {
        // The values among the recipients the other two boxes select; on
        // any failure the list keeps what it had.
        TfrmDbLite* module = frmDbLite();
        if (!module || !module->isConnected())
            return;
        const Dataset* rows = registerRows();
        const QString allFields
            = rows && rows->isActive() ? VisibleFieldList(*rows, false, QStringLiteral("Mottag")) : QString();
        // The box being filled is passed along as the one to leave out; otherwise its own text
        // would narrow the list to what is already typed.
        const SqlStatement condition = FilterCombosToSql(ui_.cbFilter[0], ui_.cbFilter[1], ui_.cbFilter[2],
            SqlScope(module->ADOConnection1(), QStringLiteral("Mottag")), ui_.cbFilter[index], allFields);
        if (condition.isRefused())
            return;
        // Override cursors stack, so no return may come between this call and the restore.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString values = SelectDistinctFieldValues(field, condition, QStringLiteral("Mottag"), true);
        QApplication::restoreOverrideCursor();
        if (values.isEmpty())
            return;
        // The blank first entry lets the user clear the filter from the list. "Alm\r\nBerg"
        // becomes an empty line, Alm and Berg.
        items = QStringList { QString() } + values.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    // Clearing the list also wipes the edit text, so it is saved and put back, muted so that no
    // search starts.
    const QString text = ui_.cbFilter[index]->currentText();
    const QScopedValueRollback<bool> mute(changingFilters_, true);
    ui_.cbFilter[index]->clear();
    ui_.cbFilter[index]->addItems(items);
    ui_.cbFilter[index]->setEditText(text);
}

// Does nothing while the photo path is unchanged. Callers that may have altered the recipient
// clear photoPath_ first to force a new look.
void TdlgForetagKontakt::currentRowChanged()
{
    const QString id = currentId();
    const QString path = id.isEmpty() ? QString() : RecipientPhotoFile(id);
    if (path == photoPath_)
        return;
    photoPath_ = path;
    ui_.btIm->setEnabled(!path.isEmpty() && QFileInfo::exists(ResolvePath(path)));
    // While the window is hidden no picture is loaded; showEvent comes back here.
    if (QWidget::isVisible())
        ShowPhoto();
}

// Reads the picture when it is to be seen and its path differs from the last one loaded, so
// toggling the button does not read the file again.
void TdlgForetagKontakt::ShowPhoto()
{
    const bool show = ui_.btIm->isEnabled() && ui_.btIm->isChecked();
    ui_.ImFoto->setVisible(show);
    if (show && photoPath_ != loadedPhoto_) {
        QPixmap picture(ResolvePath(photoPath_));
        // Scaling keeps the proportions: 320 by 400 becomes 160 by 200. An unreadable file empties
        // the label instead of leaving the previous person's photo.
        ui_.ImFoto->setPixmap(picture.isNull() ? QPixmap() : picture.scaledToWidth(ui_.ImFoto->width(), Qt::SmoothTransformation));
        loadedPhoto_ = photoPath_;
    }
}

// Takes a proposed id through the dialog, the company list and the write, then queries the list
// again with the new id. An empty dialog result ends it with nothing written.
void TdlgForetagKontakt::btNewClick()
{
    if (!ui_.btNew->isEnabled())
        return;
    QString id;
    NextRecipientId(id);
    QString photo;
    QString areas;
    bool areasChosen = false;
    const QString result = NewRecipient(id, FieldCaptions(), false, &photo, &areas, &areasChosen, mailSettings_, areas_);
    if (result.isEmpty())
        return;
    RecipientFields fields = ParseRecipientDialogResult(result);
    // The company name that comes back replaces the typed one before the row is written.
    fields.comdep = EnsureCompanyListed(fields.comdep);
    QString error;
    // A null areas pointer says that no choice of areas was made, which differs from an empty
    // choice.
    if (!AddRecipient(fields, photo, areasChosen ? &areas : nullptr, areas_, &error)) {
        MsgBoxCaption(error, QStringLiteral("Kunde inte lägga till mottagare"), MB_ICONSTOP);
        // A later step that failed leaves the row written: the list shows it.
        if (ReadRecipientRecord(fields.id).isEmpty())
            return;
    }
    BuildRecipientQuery(fields.id);
    photoPath_.clear();
    currentRowChanged();
}

void TdlgForetagKontakt::btEditClick()
{
    const Dataset* rows = registerRows();
    if (!ui_.btEdit->isEnabled() || !rows || currentId().isEmpty())
        return;
    // currentFields reads the dataset's current row, so the dataset must first follow the grid.
    const_cast<Dataset*>(rows)->moveTo(ui_.DBGrid1->currentIndex().isValid() ? ui_.DBGrid1->currentIndex().row() : 0);
    const RecipientFields old = currentFields(*rows);
    QString note;
    TryReadRecipientNotes(old.id, note);
    QString areas;
    bool areasChosen = false;
    const QString result = EditRecipient(old, note, FieldCaptions(), &areas, &areasChosen, mailSettings_, areas_);
    if (result.isEmpty())
        return;
    RecipientFields fields = ParseRecipientDialogResult(result);
    fields.comdep = EnsureCompanyListed(fields.comdep);
    QString error;
    // The old id addresses the row because the dialog may return a new one. A failure is reported
    // but still falls through to the refresh, so the list shows what is stored.
    if (!ChangeRecipient(old.id, fields, note, areasChosen ? &areas : nullptr, areas_, &error))
        MsgBoxCaption(error, QStringLiteral("Kunde inte ändra mottagare"), MB_ICONSTOP);
    // Taken before the refresh, which may drop the grid's current index. With no current row the
    // index is -1 and the first row is used.
    const int row = ui_.DBGrid1->currentIndex().row();
    frmDbLite()->TMottag.refresh();
    ui_.DBGrid1->setCurrentIndex(model_.index(qMax(0, row), 0));
    photoPath_.clear();
    currentRowChanged();
}

// Asks with the recipient's own fields in the question, and writes nothing unless the answer is
// OK. A failed deletion leaves the list as it was.
void TdlgForetagKontakt::btDeleteClick()
{
    const Dataset* rows = registerRows();
    if (!ui_.btDelete->isEnabled() || !rows || currentId().isEmpty())
        return;
    const_cast<Dataset*>(rows)->moveTo(ui_.DBGrid1->currentIndex().isValid() ? ui_.DBGrid1->currentIndex().row() : 0);
    const RecipientFields f = currentFields(*rows);
    if (MsgBoxEx(RecipientDeleteQuestion(f), MB_OKCANCEL | MB_ICONQUESTION, 0) != IDOK)
        return;
    QString error;
    if (!DeleteRecipient(f.id, &error)) {
        MsgBox(error, MB_ICONSTOP);
        return;
    }
    // The status below needs the refreshed rows: deleting one of 13 listed recipients in a table
    // of 341 gives "12/340".
    frmDbLite()->TMottag.refresh();
    // The count under the list follows the deletion.
    setStatusText(QString::number(rows->rowCount()) + QLatin1Char('/') + QString::number(CountRows(QStringLiteral("Mottag"))));
}

// A second call keeps the existing window, so it may be called before each use.
void CreateRecipientRegister()
{
    if (!instance())
        instance() = new TdlgForetagKontakt;
}

TdlgForetagKontakt* RecipientRegister()
{
    return instance();
}

// Sets the field without touching the label, for use before the list is open.
void TdlgForetagKontakt::setFilterToolTip(int index, const QString& text)
{
    ui_.cbFilter[index]->setToolTip(text);
}

// Prepares the shared window, runs it modally and returns the chosen id. Cancelling gives an empty
// text, and so does OK with no row to take.
QString ShowRecipientRegister(const QString& searchId, bool editMode)
{
    CreateRecipientRegister();
    TdlgForetagKontakt* dialog = instance();
    dialog->setEditMode(editMode);
    for (int i = 0; i < 3; ++i)
        dialog->setFilterToolTip(i, TabField(i, RecipientFilterFields));
    BuildRecipientQuery(searchId);
    // Runs after the query because the labels prefer the captions of an open dataset.
    for (int i = 0; i < 3; ++i)
        dialog->setFilterField(i, TabField(i, RecipientFilterFields));
    if (dialog->model()->dataset() != registerRows())
        dialog->model()->setDataset(registerRows());
    if (!searchId.isEmpty() && registerRows()) {
        const int field = registerRows()->fieldIndex(QStringLiteral("ID_MOTTAG"));
        // A missing id column gives -1 and skips the search. The ids must match exactly, including
        // case.
        for (int row = 0; field >= 0 && row < registerRows()->rowCount(); ++row) {
            if (registerRows()->textAt(row, field) == searchId)
                dialog->setCurrentRow(row);
        }
    }
    // Closing just hides the window, so the grid's current row can still be read afterwards.
    return dialog->exec() == QDialog::Accepted ? dialog->currentId() : QString();
}

QString SelectRecipient(const QString& searchId)
{
    return ShowRecipientRegister(searchId, false);
}

RecordsServices& RecipientRegisterServices()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // whoever stores it.
    static RegisterServices services;
    return services;
}
