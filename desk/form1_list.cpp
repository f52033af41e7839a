// The main window's visit list: the tab control and its link "Flikar", the
// grid over the data module's visit list, the fetch command, the command
// states of the current row, sorting and column widths, the dataset events
// and the window's keys.
#include "desk/form1.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/gridcolumns.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "data/visitlists.h"
#include "data/visitstatus.h"
#include "data/visittabs.h"
#include "desk/commandstates.h"
#include "desk/deskcommands.h"
#include "desk/desksettings.h"
#include "desk/filterbarlayout.h"
#include "desk/listicons.h"
#include "desk/listservices.h"
#include "desk/rights.h"
#include "desk/tabdialogs.h"
#include "desk/visitlistarea.h"
#include "desk/visitlistdelegate.h"
#include "desk/visitlistmodel.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

// Builds the controls of the visit list and keeps the tab bar, the grid and the bound dataset in
// step. CreateVisitListArea has to run first, since it creates listArea_ and the widgets that the
// other methods test for null or use directly. BindVisitList then hangs the window on a dataset,
// whose signals run through DS1DataChange to the group highlight, the command states and the info
// panel. A fetch or a tab change runs BuildVisitListQuery and afterwards looks for the visit that
// was current before. The flag syncingRow is shared by cursor moves and column resizing, and stops
// a change made by one side from echoing back from the other.
QString VisibleFieldFlags;

namespace {

ListAreaServices& services()
{
    return ListAreaHooks::services();
}

// Not owned: nothing here deletes it, so whoever installs an object must install another or
// nullptr before destroying it.
ListAreaServices* installedServices = nullptr;

} // namespace

ListAreaServices& ListAreaHooks::services()
{
    // Built on the first call, so callers get a usable object even when nothing was ever
    // installed. The choice is made again on each call, so a later install takes effect at once.
    static ListAreaServices neutral;
    return installedServices ? *installedServices : neutral;
}

// Hands back the former object so that the caller can put it back later; nullptr returns to the
// neutral services.
ListAreaServices* ListAreaHooks::install(ListAreaServices* s)
{
    ListAreaServices* previous = installedServices;
    installedServices = s;
    return previous;
}

// --- VisitListArea ---------------------------------------------------------------------

VisitListArea::VisitListArea(TForm1* owner)
    : QObject(owner)
    , form(owner)
{
    // The area is created before the boxes, edits and tab bar exist, so from this moment the
    // accessors below can be called while those pointers are still null. That is why they test
    // them and answer with an empty text or 0.
    VisitListHooks::installControls(this);
}

VisitListArea::~VisitListArea()
{
    // Unregisters only when this object is still the installed one; an area that registered itself
    // later stays in place.
    if (&VisitListHooks::controls() == static_cast<VisitListControls*>(this))
        VisitListHooks::installControls(nullptr);
    // Qt keeps override cursors on a stack for the whole application, so a wait cursor pushed by
    // setBusy would outlive the window if it were not popped here.
    if (busy)
        QApplication::restoreOverrideCursor();
}

QComboBox* VisitListArea::filterBox(int index) const
{
    // Valid indexes are 0 to 2. Others give nullptr, which filterField and filterValue turn into
    // an empty text.
    switch (index) {
    case 0:
        return form->cbFilter1;
    case 1:
        return form->cbFilter2;
    case 2:
        return form->cbFilter3;
    default:
        return nullptr;
    }
}

QString VisitListArea::chosenRecipientId()
{
    // The id is carried in the tool tip of the edit; the visible text is only what the user typed
    // or sees. Code that changes the tool tip therefore changes the chosen recipient.
    return form->edAdvMot ? form->edAdvMot->toolTip() : QString();
}

QString VisitListArea::visitorNumberText()
{
    return form->edID ? form->edID->text() : QString();
}

QString VisitListArea::filterField(int index)
{
    const QComboBox* box = filterBox(index);
    return box ? box->toolTip() : QString();
}

QString VisitListArea::filterValue(int index)
{
    const QComboBox* box = filterBox(index);
    // The boxes are editable, so this is the typed text, whether or not it is an entry of the
    // list.
    return box ? box->currentText() : QString();
}

QString VisitListArea::activeTabKey()
{
    // The tab bar itself is not read. The methods that move the bar pass the new index on with
    // SetCurrentVisitTabIndex, and a new way of moving it has to do the same.
    return CurrentTabKey();
}

int VisitListArea::tabCount()
{
    return form->tabActArc ? form->tabActArc->count() : 0;
}

QString VisitListArea::tabCaption(int index)
{
    return form->tabActArc ? form->tabActArc->tabText(index) : QString();
}

void VisitListArea::setTabCaption(int index, const QString& caption)
{
    if (form->tabActArc)
        form->tabActArc->setTabText(index, caption);
}

void VisitListArea::setClearEnabled(bool enabled)
{
    if (form->btClear)
        form->btClear->setEnabled(enabled);
}

void VisitListArea::setBusy(bool on)
{
    // A repeated call with the same value pushes or pops nothing, so there is at most one wait
    // cursor from this object. Calls are not counted: after two calls with true, a single false
    // ends the busy state.
    if (on == busy)
        return;
    busy = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

DatasetModel* VisitListArea::visitGrid()
{
    return model;
}

void VisitListArea::storeGridColumnWidths()
{
    form->StoreGridColumnWidths();
}

void VisitListArea::markSortColumn()
{
    form->MarkSortColumn();
}

void VisitListArea::setStatusText(const QString& text)
{
    // The label is created on first use and found again by its object name, so renaming it in one
    // place only would add a new label with each text.
    QLabel* panel = form->findChild<QLabel*>(QStringLiteral("SBPanel0"));
    if (!panel) {
        panel = new QLabel(form->statusBar());
        panel->setObjectName(QStringLiteral("SBPanel0"));
        form->statusBar()->addWidget(panel);
    }
    panel->setText(text);
}

// Routes the events of the watched widgets to the handlers of the window. Returning true consumes
// the event; otherwise it goes on to the widget, which is how normal typing and cursor keys still
// work. A widget created elsewhere needs installEventFilter with this object as well as a branch
// here.
bool VisitListArea::eventFilter(QObject* watched, QEvent* event)
{
    TForm1* f = form;
    const QEvent::Type type = event->type();
    if (watched == f->paFilter && type == QEvent::Resize) {
        f->paFilterResize();
    } else if (f->tabActArc && watched == f->tabActArc->parentWidget() && type == QEvent::Resize) {
        // The row has no layout, so a new width must be passed on by hand to the bar and the link.
        f->tabActArcResize();
    } else if (watched == f->tabActArc) {
        if (type == QEvent::Resize || type == QEvent::LayoutRequest) {
            // Put off to the next turn of the event loop, because tabActArcResize may resize this
            // same bar and would otherwise do so from inside the bar's own resize event.
            QTimer::singleShot(0, f, &TForm1::tabActArcResize);
        } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            // QDragEnterEvent derives from QDragMoveEvent, so the cast fits both types. Without
            // the acceptance Qt would not deliver the drop that follows.
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        } else if (type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // The position is relative to the tab bar, the same coordinates that tabRect uses in
            // tabActArcDragDrop.
            f->tabActArcDragDrop(drop->position().toPoint());
            drop->acceptProposedAction();
            return true;
        }
    } else if (watched == f->laFlikarOuter || watched == f->laFlikar || watched == f->imFlikar
        || watched == f->imFlikarHi) {
        // Only the covering label switches the highlighted look on and off, so moving over the
        // picture or the text beneath cannot make it flicker. A release on one of the four widgets
        // counts as the click.
        if (type == QEvent::Enter && watched == f->laFlikarOuter)
            f->ppFlikarMouseEnter();
        else if (type == QEvent::Leave && watched == f->laFlikarOuter)
            f->ppFlikarMouseLeave();
        else if (type == QEvent::MouseButtonRelease) {
            f->ppFlikarClick();
            return true;
        }
    } else if (watched == f->DBGrid1 && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A true answer keeps the key from the table's own handling; with false the grid still
        // moves its cursor and so on.
        if (f->DBGrid1KeyDown(key->key(), key->modifiers()))
            return true;
    } else if ((watched == f->cbFilter1 || watched == f->cbFilter2 || watched == f->cbFilter3
                   || watched == f->edID)
        && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (f->cbFilter1KeyDown(key->key()))
            return true;
    } else if (watched == f->edAdvMot) {
        if (type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (f->edAdvMotKeyDown(key->key()))
                return true;
        } else if (type == QEvent::FocusOut) {
            // Not consumed, so the line edit still does its own work on losing the focus.
            f->edAdvMotExit();
        }
    } else if (watched == f->laAdvMot && type == QEvent::MouseButtonDblClick) {
        f->laAdvMotDblClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- components -------------------------------------------------------------------------

namespace {

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

QWidget* TForm1::CreateVisitListArea()
{
    // Comes first because the filters, the model and the delegate created below all hang on this
    // object.
    listArea_ = new VisitListArea(this);
    VisitListArea* la = listArea_;

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("paList"));
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The filter bar: three field buttons over three boxes, the visitor
    // number, the recipient search and the two buttons. It wraps onto more
    // rows when the list area is narrower than the bar.
    auto* bar = new QWidget(area);
    bar->setObjectName(QStringLiteral("paTop"));
    auto* barLayout = new FilterBarLayout(bar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    barLayout->setSpacing(6);
    paFilter = new QWidget(bar);
    paFilter->setObjectName(QStringLiteral("paFilter"));
    // The three boxes are placed by hand (paFilterResize), so the panel
    // itself says how narrow they may get.
    paFilter->setMinimumSize(300, 48);
    paFilter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Addresses of the members, so that the loop can fill cbFilter1 to cbFilter3 and plFilter1 to
    // plFilter3. Index 0 is the box and button numbered 1.
    QComboBox** boxes[3] = { &cbFilter1, &cbFilter2, &cbFilter3 };
    QPushButton** buttons[3] = { &plFilter1, &plFilter2, &plFilter3 };
    for (int i = 0; i < 3; ++i) {
        auto* box = new FilterComboBox(paFilter);
        box->setObjectName(QStringLiteral("cbFilter%1").arg(i + 1));
        box->setEditable(true);
        // Otherwise pressing Enter on a typed search text would add that text to the list of the
        // box.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(20);
        // The three boxes share one handler, so each passes itself along.
        box->beforePopup = [this, box] { return cbFilter1DropDown(box); };
        connect(box, &QComboBox::editTextChanged, this, &TForm1::cbFilter1Change);
        connect(box, &QComboBox::activated, this, &TForm1::cbFilter1Select);
        box->installEventFilter(la);
        *boxes[i] = box;
        // The pointer from qPrintable is valid only until the end of this statement. That is
        // enough, because pushButton copies the name into a QString.
        QPushButton* button = pushButton(
            paFilter, qPrintable(QStringLiteral("plFilter%1").arg(i + 1)), QStringLiteral("Alla fält"));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 1px 4px;"));
        connect(button, &QPushButton::clicked, this, [this, button] { plFilter1xClick(button); });
        *buttons[i] = button;
    }
    paFilter->installEventFilter(la);
    barLayout->addWidget(paFilter);

    auto* idBox = new QWidget(bar);
    auto* idLayout = new QVBoxLayout(idBox);
    idLayout->setContentsMargins(0, 0, 0, 0);
    idLayout->setSpacing(1);
    auto* laID = new QLabel(QStringLiteral("Besöksnr"), idBox);
    laID->setObjectName(QStringLiteral("laID"));
    edID = new QLineEdit(idBox);
    edID->setObjectName(QStringLiteral("edID"));
    edID->setMaximumWidth(70);
    edID->installEventFilter(la);
    // A change of the number goes only to the clear button, unlike the boxes above, whose text
    // changes go to cbFilter1Change.
    connect(edID, &QLineEdit::textChanged, this, &TForm1::UpdateClearButton);
    idLayout->addWidget(laID);
    idLayout->addWidget(edID);
    barLayout->addWidget(idBox);

    auto* recipientBox = new QWidget(bar);
    auto* recipientLayout = new QGridLayout(recipientBox);
    recipientLayout->setContentsMargins(0, 0, 0, 0);
    recipientLayout->setSpacing(1);
    laAdvMot = new QLabel(QStringLiteral("Mottagare"), recipientBox);
    laAdvMot->setObjectName(QStringLiteral("laAdvMot"));
    laAdvMot->installEventFilter(la);
    edAdvMot = new QLineEdit(recipientBox);
    edAdvMot->setObjectName(QStringLiteral("edAdvMot"));
    edAdvMot->setMinimumWidth(100);
    edAdvMot->installEventFilter(la);
    connect(edAdvMot, &QLineEdit::textChanged, this, &TForm1::edAdvMotChange);
    btPickMottag = pushButton(recipientBox, "btPickMottag", QStringLiteral("Väl&j"));
    connect(btPickMottag, &QPushButton::clicked, this, &TForm1::btPickMottagClick);
    recipientLayout->addWidget(laAdvMot, 0, 0, 1, 2);
    recipientLayout->addWidget(edAdvMot, 1, 0);
    recipientLayout->addWidget(btPickMottag, 1, 1);
    barLayout->addWidget(recipientBox);

    btClear = pushButton(bar, "btClear", QStringLiteral("&Rensa"));
    btClear->setEnabled(false);
    connect(btClear, &QPushButton::clicked, this, &TForm1::btClearClick);
    btGet = pushButton(bar, "btGet", QStringLiteral("&Hämta"));
    connect(btGet, &QPushButton::clicked, this, &TForm1::btGetClick);
    barLayout->addWidget(btClear);
    barLayout->addWidget(btGet);
    layout->addWidget(bar);

    // The field menu: six fixed items, then one per field (BuildFilterMenu).
    pmFilter = new QMenu(this);
    pmFilter->setObjectName(QStringLiteral("pmFilter"));
    miAllFields = pmFilter->addAction(QStringLiteral("Alla fält"));
    miAllFields->setObjectName(QStringLiteral("miAllFields"));
    miAllFields->setData(QString());
    connect(miAllFields, &QAction::triggered, this, [this] { miAllFieldsClick(miAllFields); });
    pmFilter->addSeparator();
    miPeriod = pmFilter->addMenu(QStringLiteral("Period"));
    miPeriod->setObjectName(QStringLiteral("miPeriod"));
    pmFilter->addSeparator();
    miRecipients = pmFilter->addMenu(QStringLiteral("Mottagare"));
    miRecipients->setObjectName(QStringLiteral("miRecipients"));
    pmFilter->addSeparator();

    // The tab control, with the link "Flikar" just after its last tab.
    auto* tabRow = new QWidget(area);
    // The row gets no layout on purpose of placement: tabActArcResize sizes the bar and moves the
    // link by hand.
    tabRow->setObjectName(QStringLiteral("paTabs"));
    tabRow->setFixedHeight(28);
    tabActArc = new QTabBar(tabRow);
    tabActArc->setObjectName(QStringLiteral("tabActArc"));
    tabActArc->setExpanding(false);
    tabActArc->setDrawBase(false);
    tabActArc->setIconSize(QSize(16, 16));
    tabActArc->setAcceptDrops(true);
    tabActArc->installEventFilter(la);
    tabRow->installEventFilter(la);
    connect(tabActArc, &QTabBar::currentChanged, this, &TForm1::tabActArcChange);
    Panel3 = new QWidget(tabRow);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto* linkLayout = new QHBoxLayout(Panel3);
    linkLayout->setContentsMargins(0, 0, 0, 0);
    ppFlikar = new QWidget(Panel3);
    ppFlikar->setObjectName(QStringLiteral("ppFlikar"));
    auto* ppLayout = new QHBoxLayout(ppFlikar);
    ppLayout->setContentsMargins(2, 1, 4, 1);
    ppLayout->setSpacing(2);
    imFlikar = new QLabel(ppFlikar);
    imFlikar->setObjectName(QStringLiteral("imFlikar"));
    imFlikar->setPixmap(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(16, 16));
    imFlikarHi = new QLabel(ppFlikar);
    imFlikarHi->setObjectName(QStringLiteral("imFlikarHi"));
    imFlikarHi->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    // Exactly one of the two pictures is meant to show at a time; ppFlikarMouseEnter and
    // ppFlikarMouseLeave swap them.
    imFlikarHi->hide();
    laFlikar = new QLabel(QStringLiteral("Flikar"), ppFlikar);
    laFlikar->setObjectName(QStringLiteral("laFlikar"));
    ppLayout->addWidget(imFlikar);
    ppLayout->addWidget(imFlikarHi);
    ppLayout->addWidget(laFlikar);
    linkLayout->addWidget(ppFlikar);
    // The transparent label over the link takes the pointer and the click.
    laFlikarOuter = new QLabel(Panel3);
    // Not added to linkLayout, so that it can lie on top of ppFlikar instead of beside it. Its
    // place and size come from tabActArcResize, which must run again whenever the link changes
    // size.
    laFlikarOuter->setObjectName(QStringLiteral("laFlikarOuter"));
    laFlikarOuter->setAttribute(Qt::WA_Hover);
    laFlikarOuter->setCursor(Qt::PointingHandCursor);
    for (QWidget* w : { static_cast<QWidget*>(laFlikarOuter), static_cast<QWidget*>(laFlikar),
             static_cast<QWidget*>(imFlikar), static_cast<QWidget*>(imFlikarHi) })
        w->installEventFilter(la);
    layout->addWidget(tabRow);

    // The notebook: the grid on its page "Data"; the page "Import" is never shown.
    nbDataImport = new QStackedWidget(area);
    nbDataImport->setObjectName(QStringLiteral("nbDataImport"));
    auto* dataPage = new QWidget(nbDataImport);
    dataPage->setObjectName(QStringLiteral("Data"));
    auto* dataLayout = new QVBoxLayout(dataPage);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new QTableView(dataPage);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    la->model = new VisitListModel(la);
    la->delegate = new VisitListDelegate(la);
    // setModel also creates the selection model that is connected further down, so it has to come
    // first. Setting another model later would leave that connection on the old selection model.
    DBGrid1->setModel(la->model);
    DBGrid1->setItemDelegate(la->delegate);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected, and the selection is separate from the current row. Only the
    // current row follows the dataset.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    DBGrid1->verticalHeader()->setFixedWidth(12);
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->installEventFilter(la);
    dataLayout->addWidget(DBGrid1);
    nbDataImport->addWidget(dataPage);
    auto* importPage = new QWidget(nbDataImport);
    importPage->setObjectName(QStringLiteral("Import"));
    nbDataImport->addWidget(importPage);
    nbDataImport->setCurrentWidget(dataPage);
    layout->addWidget(nbDataImport, 1);

    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TForm1::DBGrid1TitleClick);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this, &TForm1::DBGrid1ColumnMoved);
    connect(
        DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [la](int logical, int, int size) {
            // Takes over a width the user dragged. While syncingRow is set the resize comes from
            // applyWidths and is already in the model. The model's signals are held back so that
            // storing the width does not call applyWidths again.
            if (la->model && !la->syncingRow) {
                const QSignalBlocker hold(la->model);
                la->model->setColumnWidth(logical, size);
            }
        });
    // The model's widths go to the view whenever the columns are rebuilt. A
    // column with no stored width gets at least the width of its title, so
    // a fresh workstation shows whole titles; stored widths stay as they are.
    auto applyWidths = [this, la] {
        QHeaderView* header = DBGrid1->horizontalHeader();
        const QFontMetrics metrics(header->font());
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
        Dataset* ds = la->model->dataset();
        // Each resizeSection below makes the header report a new size; the flag keeps the handler
        // above from writing it back into the model.
        la->syncingRow = true;
        for (int c = 0; c < la->model->columnCount(); ++c) {
            int width = la->model->columnWidth(c);
            const int field = la->model->fieldOfColumn(c);
            // Widening applies only to a real field without an entry in ColumnWidths.
            // StoreGridColumnWidths writes an entry for the shown columns, so after a store their
            // widths are taken as they are.
            if (ds && field >= 0 && !RecordHasKey(ds->field(field).name, ColumnWidths)) {
                const QString title = la->model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
                // With a header margin of 4 pixels, margin is 2 * 4 + 8 = 16. A title 70 pixels
                // wide then needs 86: a column of 64 grows to 86, while one of 120 stays at 120.
                const int fitted = qMax(width, metrics.horizontalAdvance(title) + margin);
                if (fitted != width) {
                    // The model must learn the wider value, but its signal would start this same
                    // function again in the middle of the loop.
                    const QSignalBlocker hold(la->model);
                    la->model->setColumnWidth(c, fitted);
                    width = fitted;
                }
            }
            header->resizeSection(c, width);
        }
        la->syncingRow = false;
    };
    // Two triggers are needed: changed widths alone, and a reset, after which the header has set
    // up its sections anew.
    connect(la->model, &VisitListModel::columnWidthsChanged, this, applyWidths);
    connect(la->model, &QAbstractItemModel::modelReset, this, applyWidths);
    // A double click goes through the command itself, so an action that is disabled, for instance
    // by the rights, ignores it.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (QAction* edit = command(QStringLiteral("spEdit")))
            edit->trigger();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [la](const QModelIndex& current) {
            Dataset* ds = la->boundDataset;
            // The grid's cursor moves the dataset here; the opposite direction is in
            // BindVisitList. The flag means the dataset moved first. An invalid index comes when
            // the grid loses its current cell, and then the dataset keeps its row.
            if (la->syncingRow || !ds || !current.isValid() || ds->currentRow() == current.row())
                return;
            la->syncingRow = true;
            // The dataset answers with currentRowChanged during this call. The flag only stops the
            // grid from being moved again; DS1DataChange still runs, so the commands and the info
            // panel follow the new row.
            ds->moveTo(current.row());
            la->syncingRow = false;
        });

    // The grid's pop-up menu.
    pmDs1 = new QMenu(this);
    pmDs1->setObjectName(QStringLiteral("pmDs1"));
    // The row commands of the pop-up menu; their states follow the current
    // row (UpdateCommandStates), their actions are the row commands' own.
    for (const auto& [name, caption] : { std::pair { "Tabortpost1", u"Ta bort markerad besökare" },
             std::pair { "Tabortmarkerad1", u"Ta bort bokning" },
             std::pair { "Arkiverapost1", u"Arkivera besökare" },
             std::pair { "Aktiverapost1", u"Aktivera besökare" } }) {
        QAction* item = pmDs1->addAction(QString::fromUtf16(caption));
        item->setObjectName(QString::fromLatin1(name));
    }
    pmDs1->addSeparator();
    Visadataflt1 = pmDs1->addAction(QStringLiteral("&Datafält..."));
    Visadataflt1->setObjectName(QStringLiteral("Visadataflt1"));
    connect(Visadataflt1, &QAction::triggered, this, &TForm1::Visadataflt1Click);
    miAutoSearch = pmDs1->addAction(QStringLiteral("Sök direkt"));
    miAutoSearch->setObjectName(QStringLiteral("miAutoSearch"));
    miAutoSearch->setCheckable(true);
    // "&Hämta" is needed exactly while the list does not follow the typing.
    connect(miAutoSearch, &QAction::toggled, this, [this](bool on) {
        if (btGet)
            btGet->setEnabled(!on);
    });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { pmDs1->popup(DBGrid1->viewport()->mapToGlobal(at)); });
    // The same action object serves the grid's menu and this panel, so both show one check mark
    // and one toggled signal covers both.
    paFilter->setContextMenuPolicy(Qt::ActionsContextMenu);
    paFilter->addAction(miAutoSearch);

    // The delayed searches: each key restarts its one-shot timer.
    tiWaitFilter = new QTimer(this);
    tiWaitFilter->setObjectName(QStringLiteral("tiWaitFilter"));
    tiWaitFilter->setSingleShot(true);
    tiWaitFilter->setInterval(500);
    connect(tiWaitFilter, &QTimer::timeout, this, &TForm1::tiWaitFilterTimer);
    timWaitMotFilter = new QTimer(this);
    timWaitMotFilter->setObjectName(QStringLiteral("timWaitMotFilter"));
    timWaitMotFilter->setSingleShot(true);
    timWaitMotFilter->setInterval(300);
    connect(timWaitMotFilter, &QTimer::timeout, this, &TForm1::timWaitMotFilterTimer);

    // The window's keys (it sees them before its controls).
    for (const QKeySequence& keys :
        { QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_F5), QKeySequence(Qt::ALT | Qt::Key_M) }) {
        auto* shortcut = new QShortcut(keys, this);
        // The key works wherever the focus is inside this window, but not while another window is
        // active.
        shortcut->setContext(Qt::WindowShortcut);
        // The sequence is captured by copy, since the list it comes from ends with the loop.
        connect(shortcut, &QShortcut::activated, this, [this, keys] {
            // Each sequence holds a single combination. Alt+M gives Key_M and AltModifier, which
            // is what the third branch of FormKeyDown tests.
            const QKeyCombination combination = keys[0];
            FormKeyDown(combination.key(), combination.keyboardModifiers());
        });
    }

    // The menu command must already exist when this method runs; if it does not, the connection is
    // silently left out.
    if (QAction* pack = command(QStringLiteral("Packa1")))
        connect(pack, &QAction::triggered, this, &TForm1::Packa1Click);

    // The tab model reads the stored texts when the start-up selects the tab;
    // until then the built-in tabs are shown.
    InstallVisitTabModel();
    BuildVisitTabs(tabActArc);
    paFilterResize();
    return area;
}

VisitListModel* TForm1::visitListModel() const
{
    return listArea_ ? listArea_->model : nullptr;
}

int TForm1::currentGroupId() const
{
    return listArea_ ? listArea_->currentGroupId : 0;
}

// --- binding ------------------------------------------------------------------------------

void TForm1::BindVisitList(Dataset* visits)
{
    // Makes the given dataset the source of the grid and of the row-dependent states. It may be
    // called again with another dataset, or with nullptr to leave the grid without one.
    VisitListArea* la = listArea_;
    if (!la)
        return;
    // Without this a second binding of the same dataset would run each handler twice, and a
    // replaced dataset would go on driving the window. It cuts whatever connections lead from that
    // dataset to this window, not only those made below.
    if (la->boundDataset)
        disconnect(la->boundDataset, nullptr, this, nullptr);
    // Set before the model changes, so that handlers triggered by the model's reset already find
    // the new dataset.
    la->boundDataset = visits;
    la->model->setDataset(visits);
    if (!visits)
        return;
    connect(visits, &Dataset::currentRowChanged, this, [this, la](int row) {
        // A row that the model does not have, such as -1 for none, leaves the grid's cursor alone,
        // but DS1DataChange after the block still runs.
        if (!la->syncingRow && row >= 0 && row < la->model->rowCount()) {
            la->syncingRow = true;
            // Keeps the column the cursor stands in; with no current cell the column is -1, and
            // qMax makes it 0. NoUpdate moves the cursor without touching the rows the user has
            // selected.
            DBGrid1->selectionModel()->setCurrentIndex(
                la->model->index(row, qMax(0, DBGrid1->currentIndex().column())),
                QItemSelectionModel::NoUpdate);
            la->syncingRow = false;
        }
        DS1DataChange();
    });
    connect(visits, &Dataset::reset, this, &TForm1::DS1DataChange);
    connect(visits, &Dataset::rowChanged, this, &TForm1::DS1DataChange);
    connect(visits, &Dataset::stateChanged, this, &TForm1::DS1StateChange);
}

// --- the fetch command -------------------------------------------------------------------

void TForm1::btGetClick()
{
    // Runs the query again and tries to stay on the same visit. Also reached with F5 and after the
    // tabs have been edited.
    Dataset* visits = listArea_ ? listArea_->boundDataset.data() : nullptr;
    QString bookmark;
    // The ID is kept rather than the row number, because the new result may have the visit at
    // another place. A closed or empty list leaves the bookmark empty, and nothing is searched for
    // afterwards.
    if (visits && visits->isActive() && !visits->isEmpty())
        bookmark = visits->text(QStringLiteral("ID"));
    if (DBGrid1)
        DBGrid1->clearSelection();
    QString error;
    // A message appears only when there is an error text; a false result without one passes
    // silently, and the steps below run in either case.
    if (!BuildVisitListQuery(true, QString(), &error) && !error.isEmpty()) {
        Prompt::ask(error, QString(), MB_OK | MB_ICONERROR, 0);
    }
    // Fetched again instead of using the pointer from before the query, in case another dataset
    // has been bound meanwhile.
    visits = listArea_ ? listArea_->boundDataset.data() : nullptr;
    if (visits && !bookmark.isEmpty())
        LocateValue(QStringLiteral("ID"), bookmark, *visits);
    UpdateCommandStates();
    services().UpdateInfoPanel();
    services().UpdateGroupButton();
}

void TForm1::tabActArcChange()
{
    if (!tabActArc)
        return;
    // Must come before the IsCurrentTab test below, which would otherwise still answer for the tab
    // just left.
    SetCurrentVisitTabIndex(tabActArc->currentIndex());
    Dataset* visits = listArea_ ? listArea_->boundDataset.data() : nullptr;
    // Remembering has to happen before the query replaces the rows; ReturnToRememberedVisit is its
    // counterpart afterwards.
    if (visits)
        RememberCurrentVisit(*visits);
    if (DBGrid1)
        DBGrid1->clearSelection();
    QString error;
    if (!BuildVisitListQuery(true, QString(), &error) && !error.isEmpty())
        Prompt::ask(error, QString(), MB_OK | MB_ICONERROR, 0);
    visits = listArea_ ? listArea_->boundDataset.data() : nullptr;
    if (visits)
        ReturnToRememberedVisit(*visits);

    // Archiving and activating are opposites: on "Arkiv" the four archive commands are hidden and
    // the four activate commands shown, and on other tabs the reverse. selectTabByKey holds the
    // same two lists, so a new command has to be added in both places.
    const bool archive = IsCurrentTab(QStringLiteral("Arkiv"));
    for (const char* name : { "miArchive", "Arkiverapost1", "Arkivera1", "Arkiveraallailistan1" })
        setCommandVisible(QString::fromLatin1(name), !archive);
    for (const char* name : { "miActivate", "Aktiverapost1", "Aktiveratomdatum1", "Aktiveraallailistan1" })
        setCommandVisible(QString::fromLatin1(name), archive);
    UpdateCommandStates();
}

QString TForm1::activeTabKey() const
{
    return CurrentTabKey();
}

void TForm1::selectTabByKey(const QString& key)
{
    const DeskSettingsValues& s = DeskSettings();
    // The stored texts go in first, then the model is installed and the bar built from it. Only
    // after that can a key be looked up among the user's own tabs.
    SetVisitTabsFromStored({ s.tabKeys, s.tabCaptions, s.tabConditions, s.tabIconColours });
    InstallVisitTabModel();
    BuildVisitTabs(tabActArc);
    if (!tabActArc || tabActArc->count() == 0)
        return;
    // With the signal held back tabActArcChange does not run and no query is made. The index and
    // the visibility of the archive commands are therefore set by hand below.
    const QSignalBlocker hold(tabActArc);
    tabActArc->setCurrentIndex(TabIndexOf(key));
    SetCurrentVisitTabIndex(tabActArc->currentIndex());
    const bool archive = IsCurrentTab(QStringLiteral("Arkiv"));
    for (const char* name : { "miArchive", "Arkiverapost1", "Arkivera1", "Arkiveraallailistan1" })
        setCommandVisible(QString::fromLatin1(name), !archive);
    for (const char* name : { "miActivate", "Aktiverapost1", "Aktiveratomdatum1", "Aktiveraallailistan1" })
        setCommandVisible(QString::fromLatin1(name), archive);
}

// --- command states ------------------------------------------------------------------------

void TForm1::UpdateCommandStates()
{
    // Gathers what the commands depend on into one structure and leaves the decisions to
    // ApplyCommandStates. It only reads, so it can be called after whatever may have changed the
    // row, the tab or the filters.
    const Dataset* visits = listArea_ ? listArea_->boundDataset.data() : nullptr;
    CommandStateInputs in;
    in.open = visits && visits->isActive();
    // A closed list counts as empty, so the row's fields below are read only when there really is
    // a row; otherwise they keep the defaults of the structure.
    in.empty = !in.open || visits->isEmpty();
    in.rowStatus = in.open ? VisitStatusOfRow(*visits) : QStringLiteral("0");
    if (in.open && !in.empty) {
        in.status = visits->text(QStringLiteral("Status"));
        in.checkIn = visits->text(QStringLiteral("CheckIn"));
        in.checkOut = visits->text(QStringLiteral("CheckUt"));
        in.validTo = visits->text(QStringLiteral("Gilttom"));
        // An empty or non-numeric text becomes 0, and with 0 the question about a responsible
        // person is not asked.
        in.areaId = visits->text(QStringLiteral("AreaID")).toInt();
        in.areaApproveMotId = visits->text(QStringLiteral("AreaApproveMotID"));
    }
    in.allTab = IsCurrentTab(QStringLiteral("Alla"));
    in.archiveTab = IsCurrentTab(QStringLiteral("Arkiv"));
    in.nowText = NowText();
    in.areasInUse = areasInUse();
    // The service is asked last and only for a positive area id with areas in use, which spares
    // the call on the many row changes where it cannot matter.
    in.areaHasResponsible = in.areasInUse && in.areaId > 0 && services().AreaHasResponsible(in.areaId);
    in.canApproveVisits = in.areasInUse && HasRight(QStringLiteral("Godkänna besök"));
    in.signaturesCaptured = DeskSettings().signatureMethod != 4;
    // isVisible would be false whenever another page of the info panel is in front; isHidden tells
    // whether the warning itself was switched off.
    in.personBlocked = imPersonAlert && !imPersonAlert->isHidden();
    in.filterHasText = (cbFilter1 && !cbFilter1->currentText().isEmpty())
        || (cbFilter2 && !cbFilter2->currentText().isEmpty())
        || (cbFilter3 && !cbFilter3->currentText().isEmpty()) || (edID && !edID->text().isEmpty())
        || (edAdvMot && !edAdvMot->text().isEmpty());
    const QAction* wifi = command(QStringLiteral("btWiFi"));
    in.wifiVisible = wifi && wifi->isVisible();
    // The rights step is handed over as a callback, so the moment at which it runs is decided in
    // ApplyCommandStates.
    ApplyCommandStates(in, *this, [](DeskWindow& window) { ApplyRightsToCommands(window); });
}

// --- sorting and columns ----------------------------------------------------------------------

void TForm1::MarkSortColumn()
{
    // The sort actually in force is written to the tool tip, replacing whatever a title click put
    // there. The free function below is called with "::" because the plain name would find this
    // member instead.
    const QString sort = GetDatasetSort();
    if (DBGrid1)
        DBGrid1->setToolTip(sort);
    ::MarkSortColumn(visitListModel());
}

void TForm1::DBGrid1TitleClick(int column)
{
    VisitListModel* model = visitListModel();
    Dataset* visits = listArea_ ? listArea_->boundDataset.data() : nullptr;
    if (!model || !visits)
        return;
    // Column and field numbers are not the same thing, so the click is translated before the name
    // is read. A column without a field cannot be sorted by.
    const int field = model->fieldOfColumn(column);
    if (field < 0)
        return;
    const QString name = visits->field(field).name;
    DBGrid1->setToolTip(name);
    // Sorting changes the row numbers, so the current visit is remembered before and looked up
    // again after.
    RememberCurrentVisit(*visits);
    SetVisitListSort(name);
    ReturnToRememberedVisit(*visits);
    MarkSortColumn();
}

void TForm1::DBGrid1ColumnMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(oldVisual)
    // The dataset takes the new order, so that the model, the stored order and
    // the next rebuild agree with what the user sees; the header is rebuilt
    // from it once the move has finished.
    VisitListModel* model = visitListModel();
    Dataset* visits = listArea_ ? listArea_->boundDataset.data() : nullptr;
    if (!model || !visits)
        return;
    // The new position is read as a column number, which holds while the header stands in the
    // model's own order, as it does after each rebuild. Example: if columns 0, 1, 2 show fields 0,
    // 2, 3, dragging the first column to the third place gives from = 0 and to = 3.
    const int from = model->fieldOfColumn(logical);
    const int to = model->fieldOfColumn(newVisual);
    if (from < 0 || to < 0 || from == to)
        return;
    // Taken before the fields move. The widths are kept by field name, so they follow their
    // columns to the new places.
    StoreGridColumnWidths();
    // By the time the timer fires the dataset may be gone or have other fields, hence the guarded
    // pointer and the renewed check of both numbers.
    QPointer<Dataset> target = visits;
    QTimer::singleShot(0, this, [this, target, from, to] {
        if (!target || from >= target->fieldCount() || to >= target->fieldCount())
            return;
        target->moveField(from, to);
        // Reads the order after the move, so it must not come before moveField. The widths go back
        // last, onto the rebuilt columns.
        CollectGridColumnOrder();
        RestoreGridColumnWidths();
    });
}

void TForm1::StoreGridColumnWidths()
{
    VisitListModel* model = visitListModel();
    if (!model || !model->dataset() || !DBGrid1)
        return;
    // Starts from an empty record, so the result holds just the columns present now; entries of
    // fields that are not columns are dropped when ColumnWidths is replaced.
    QString widths;
    for (int c = 0; c < model->columnCount(); ++c) {
        const int field = model->fieldOfColumn(c);
        const int width = DBGrid1->horizontalHeader()->sectionSize(c);
        widths = SetRecordValue(model->dataset()->field(field).name, QString::number(width), widths);
    }
    ColumnWidths = widths;
}

bool TForm1::RestoreGridColumnWidths()
{
    VisitListModel* model = visitListModel();
    // False tells the caller that nothing was restored: no grid model, no dataset, or no more than
    // one column.
    if (!model || !model->dataset() || model->columnCount() <= 1)
        return false;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = model->dataset()->field(model->fieldOfColumn(c)).name;
        bool ok = false;
        const int width = GetRecordValue(name, ColumnWidths).toInt(&ok);
        // A missing or unreadable entry leaves the column as it is. With "120" stored and the
        // header at 100, both the model and the header are set to 120; if the header already has
        // 120, nothing is touched.
        if (ok && width != DBGrid1->horizontalHeader()->sectionSize(c)) {
            model->setColumnWidth(c, width);
            DBGrid1->horizontalHeader()->resizeSection(c, width);
        }
    }
    return true;
}

void TForm1::applyColumnSettings(
    const QString& order, const QString& captions, const QString& hidden, const QString& widths)
{
    // Only the shared texts are set; nothing on the screen changes here. They have to be in place
    // before the columns are built to have an effect on them.
    GridColumnOrder = order;
    ColumnCaptions = captions;
    HiddenColumns = hidden;
    ColumnWidths = widths;
}

void TForm1::collectColumnSettings(QString* order, QString* captions, QString* hidden, QString* widths)
{
    // With no columns the grid has nothing to say, so the texts set by applyColumnSettings go back
    // unchanged. Saving before a list was ever shown thus keeps the user's stored layout.
    if (visitListModel() && visitListModel()->columnCount() > 0) {
        StoreGridColumnWidths();
        CollectGridColumnOrder();
    }
    // Each target may be nullptr when the caller does not want that text.
    if (order)
        *order = GridColumnOrder;
    if (captions)
        *captions = ColumnCaptions;
    if (hidden)
        *hidden = HiddenColumns;
    if (widths)
        *widths = ColumnWidths;
}

// --- dataset events --------------------------------------------------------------------------

void TForm1::DS1DataChange()
{
    VisitListArea* la = listArea_;
    if (!la)
        return;
    const Dataset* visits = la->boundDataset;
    int group = 0;
    // HasIdGroup is tested first, so the field is not asked for when it is false. A closed or
    // empty list, or a visit whose text is not a number, gives group 0.
    if (HasIdGroup && visits && visits->isActive() && !visits->isEmpty())
        group = visits->text(QStringLiteral("ID_Group")).toInt();
    la->currentGroupId = group;
    la->model->setAreasInUse(areasInUse());
    // The model gets the group before the services run, so the highlight and currentGroupId
    // already match the new row when the info panel and the group button are refreshed.
    la->model->setGroupHighlight(HasIdGroup, group);
    UpdateCommandStates();
    services().UpdateInfoPanel();
    services().UpdateGroupButton();
}

void TForm1::DS1StateChange()
{
    const Dataset* visits = listArea_ ? listArea_->boundDataset.data() : nullptr;
    const bool open = visits && visits->isActive();
    // The second value is true only for an open list that is merely being browsed, so other states
    // of the dataset can be told apart from it. It is false for a closed list.
    ApplyDatasetStateCommands(open, open && visits->state() == Dataset::State::Browse, *this,
        [](DeskWindow& window) { ApplyRightsToCommands(window); });
}

// --- the link "Flikar" and the tab control -------------------------------------------------------

void TForm1::ppFlikarMouseEnter()
{
    imFlikar->hide();
    imFlikarHi->show();
    laFlikar->setStyleSheet(QStringLiteral("color: blue;"));
    // The selector limits the border to the link itself; without it the labels inside would get
    // one too.
    ppFlikar->setStyleSheet(QStringLiteral("#ppFlikar { border: 1px outset palette(mid); }"));
}

void TForm1::ppFlikarMouseLeave()
{
    imFlikar->show();
    imFlikarHi->hide();
    // Empty style sheets bring back the normal look set by the window's style.
    laFlikar->setStyleSheet(QString());
    ppFlikar->setStyleSheet(QString());
}

void TForm1::ppFlikarClick()
{
    QString captions = TableFieldList(true);
    // When the dialog reports no change accepted, neither the settings nor the list are touched.
    if (!EditVisitTabs(tabActArc, captions))
        return;
    DeskSettingsValues& s = DeskSettings();
    // Read after the dialog, so these are the edited texts. They have to be copied into the
    // settings before SaveSettings writes the group.
    const VisitTabTexts& tabs = VisitTabs();
    s.tabKeys = tabs.tabs;
    s.tabCaptions = tabs.captions;
    s.tabConditions = tabs.rules;
    s.tabIconColours = tabs.iconColours;
    SaveSettings(QStringLiteral("Flikar"));
    btGetClick();
    // The edited tabs may be wider or fewer, so the link has to find its new place after the last
    // one.
    tabActArcResize();
}

void TForm1::tabActArcResize()
{
    if (!tabActArc || !Panel3)
        return;
    QWidget* row = tabActArc->parentWidget();
    Panel3->adjustSize();
    // The bar takes what it needs, but leaves room for the link; with more
    // tabs than fit it scrolls them.
    const int available = qMax(40, row->width() - Panel3->width() - 4);
    // With a row of 500 and a link of 60 pixels, available is 500 - 60 - 4 = 436. Tabs that need
    // 300 get 300; tabs that need 600 get 436. The lower limit of 40 keeps the bar usable in a
    // very narrow row.
    const int width = qMin(tabActArc->sizeHint().width(), available);
    // An unchanged size is left alone. A resize comes back here through the event filter, and this
    // test is where that round ends.
    if (tabActArc->width() != width || tabActArc->height() != row->height())
        tabActArc->resize(width, row->height());
    const int count = tabActArc->count();
    const QRect last = count > 0 ? tabActArc->tabRect(count - 1) : QRect();
    // In the same row, with the bar at 0, a last tab ending at 250 puts the link at 252. When the
    // tabs scroll, the last one may end at 580; the limit of 436 then puts the link at 438, and
    // its 60 pixels still fit. Without tabs it stands at the left.
    const int left = tabActArc->x() + qMin(count > 0 ? last.right() : 0, width) + 2;
    Panel3->move(left, (row->height() - Panel3->height()) / 2);
    // Both widgets are children of Panel3, so the geometry can be copied as it is. Raising keeps
    // the label above the link, where it receives the pointer.
    laFlikarOuter->setGeometry(ppFlikar->geometry());
    laFlikarOuter->raise();
}

void TForm1::tabActArcDragDrop(const QPoint& at)
{
    for (int i = 0; i < tabActArc->count(); ++i) {
        if (tabActArc->tabRect(i).contains(at)) {
            if (tabActArc->currentIndex() != i) {
                // Choosing the tab by a drop does not rebuild the list.
                const QSignalBlocker hold(tabActArc);
                tabActArc->setCurrentIndex(i);
                // The held signal keeps tabActArcChange from passing the index on, so it is done
                // here.
                SetCurrentVisitTabIndex(i);
            }
            // The tab under the pointer is settled, even if it was already current. A drop beside
            // the tabs runs through the loop and changes nothing.
            return;
        }
    }
}

// --- keys ----------------------------------------------------------------------------------------

bool TForm1::DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete && (modifiers & Qt::ControlModifier)) {
        QAction* remove = command(QStringLiteral("Tabortpost1"));
        // The key is used up even when the command is missing or disabled, so the table never acts
        // on Ctrl+Delete itself.
        if (remove && remove->isEnabled())
            remove->trigger();
        return true;
    }
    return false;
}

bool TForm1::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_F1) {
        if (QAction* help = command(QStringLiteral("Innehll1")))
            help->trigger();
        return true;
    }
    if (key == Qt::Key_F5) {
        btGetClick();
        return true;
    }
    if (key == Qt::Key_M && (modifiers & Qt::AltModifier)) {
        // A click through the button does nothing while the button is disabled, so the key obeys
        // the same state as the mouse.
        if (btPickMottag)
            btPickMottag->click();
        return true;
    }
    return false;
}

// --- visible data fields --------------------------------------------------------------------------

void TForm1::Visadataflt1Click()
{
    QStringList recipientCaptions;
    // The order matters: the answer brings the captions back by position, and it must match the
    // list of keys further down.
    for (const char* field : { "enamn", "fnamn", "comdep", "telefon", "extra", "extra2" })
        recipientCaptions << FieldCaption(QString::fromLatin1(field), QStringLiteral("Mottag"));
    const QString personCaptions = FieldListCaptions(PersonFieldsInOrder(false));
    const QString answer
        = services().EditVisibleDataFields(QStringLiteral("id_person\tpFilter\tid_group\tidx\tant\tAreaID"),
            personCaptions, recipientCaptions.join(QLatin1Char('\t')), VisibleFieldFlags);
    if (answer.isEmpty())
        return;
    // The answer is the flags, optionally followed by the character U+00FF and the recipient
    // captions joined by TAB. With the flags "1101" the mark is at 4: the first four characters
    // become the flags, and the text from position 5 on is the captions. Without the mark only the
    // flags are taken and the captions stay.
    const qsizetype mark = answer.indexOf(QChar(0xFF));
    if (mark < 0) {
        VisibleFieldFlags = answer;
    } else {
        VisibleFieldFlags = answer.left(mark);
        const QString captions = answer.mid(mark + 1);
        const char* keys[] = { "Enamn", "Fnamn", "ComDep", "Telefon", "Extra", "Extra2" };
        // Position i of the answer belongs to key i, so the third caption goes to "ComDep". Other
        // entries in RecipientCaptions are left as they were.
        for (int i = 0; i < 6; ++i)
            RecipientCaptions
                = SetRecordValue(QString::fromLatin1(keys[i]), TabField(i, captions), RecipientCaptions);
    }
    // The new captions reach the grid at once only if the table is open.
    if (frmDbLite() && frmDbLite()->Table1.isActive())
        SetGridCaptions(frmDbLite()->Table1);
    services().ApplyFieldCaptions();
}

// --- other commands ---------------------------------------------------------------------------------

void TForm1::Packa1Click()
{
    QString error;
    if (!PackDatabase(&error) && !error.isEmpty())
        Prompt::ask(error, QString(), MB_OK | MB_ICONWARNING, 0);
    // Runs after a failed packing as well, so the columns get their stored widths back whatever
    // the outcome.
    RestoreGridColumnWidths();
}
