// The main window's visit list: the tab control and its link "Flikar", the
// grid over the data module's visit list, the fetch command, the command
// states of the current row, sorting and column widths, the dataset events
// and the window's keys.
#include "desk/ui/visitlistarea.h"

#include "desk/ui/form1.h"
#include "desk/ui/visitgrid.h"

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
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/gridcolumns.h"
#include "notify/ui/listgridcolumns.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "data/visitlists.h"
#include "data/visitstatus.h"
#include "data/visittabs.h"
#include "desk/commandstates.h"
#include "desk/commandrights.h"
#include "desk/ui/deskcommands.h"
#include "desk/desksettings.h"
#include "desk/ui/filterbarlayout.h"
#include "desk/listicons.h"
#include "desk/rights.h"
#include "desk/ui/tabdialogs.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitlistdelegate.h"
#include "desk/visitlistmodel.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

QString VisibleFieldFlags;

// --- VisitListArea ---------------------------------------------------------------------

VisitListArea::VisitListArea(TForm1* owner)
    : QObject(owner)
    , form_(owner)
{
    charAdvances_.fill(-1);
    area_ = build();
    DataHooks::installLists(this);
}

VisitListArea::~VisitListArea()
{
    detach();
    if (&DataHooks::lists() == static_cast<ListOpeners*>(this))
        DataHooks::installLists(nullptr);
    if (busy_)
        QApplication::restoreOverrideCursor();
}

void VisitListArea::watch(QWidget* widget)
{
    widget->installEventFilter(this);
    watched_.append(widget);
}

void VisitListArea::detach()
{
    // The window's children are deleted after this object's siblings have
    // started to go: a filter still installed would read controls already freed.
    detached_ = true;
    for (const QPointer<QWidget>& widget : std::as_const(watched_)) {
        if (widget)
            widget->removeEventFilter(this);
    }
    watched_.clear();
}

Dataset* VisitListArea::visits() const
{
    return boundDataset_.data();
}

void VisitListArea::setBusy(bool on)
{
    if (on == busy_)
        return;
    busy_ = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void VisitListArea::setStatusText(const QString& text)
{
    if (!statusPanel_) {
        statusPanel_ = new QLabel(form_->statusBar());
        statusPanel_->setObjectName(QStringLiteral("SBPanel0"));
        form_->statusBar()->addWidget(statusPanel_);
    }
    statusPanel_->setText(text);
}

bool VisitListArea::eventFilter(QObject* watched, QEvent* event)
{
    if (detached_)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == paFilter && type == QEvent::Resize) {
        paFilterResize();
    } else if (tabActArc && watched == tabActArc->parentWidget() && type == QEvent::Resize) {
        tabActArcResize();
    } else if (watched == tabActArc) {
        if (type == QEvent::Resize || type == QEvent::LayoutRequest) {
            QTimer::singleShot(0, this, &VisitListArea::tabActArcResize);
        } else if (type == QEvent::DragEnter || type == QEvent::DragMove) {
            static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        } else if (type == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            tabActArcDragDrop(drop->position().toPoint());
            drop->acceptProposedAction();
            return true;
        }
    } else if (watched == laFlikarOuter || watched == laFlikar || watched == imFlikar
        || watched == imFlikarHi) {
        if (type == QEvent::Enter && watched == laFlikarOuter)
            ppFlikarMouseEnter();
        else if (type == QEvent::Leave && watched == laFlikarOuter)
            ppFlikarMouseLeave();
        else if (type == QEvent::MouseButtonRelease) {
            ppFlikarClick();
            return true;
        }
    } else if (watched == DBGrid1 && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (DBGrid1KeyDown(key->key(), key->modifiers()))
            return true;
    } else if ((watched == cbFilter1 || watched == cbFilter2 || watched == cbFilter3
                   || watched == edID)
        && type == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (cbFilter1KeyDown(key->key()))
            return true;
    } else if (watched == edAdvMot) {
        if (type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (edAdvMotKeyDown(key->key()))
                return true;
        } else if (type == QEvent::FocusOut) {
            edAdvMotExit();
        }
    } else if (watched == laAdvMot && type == QEvent::MouseButtonDblClick) {
        laAdvMotDblClick();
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

QWidget* VisitListArea::build()
{
    auto* area = new QWidget(form_);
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
    QComboBox** boxes[3] = { &cbFilter1, &cbFilter2, &cbFilter3 };
    QPushButton** buttons[3] = { &plFilter1, &plFilter2, &plFilter3 };
    for (int i = 0; i < 3; ++i) {
        auto* box = new FilterComboBox(paFilter);
        box->setObjectName(QStringLiteral("cbFilter%1").arg(i + 1));
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setMaxVisibleItems(20);
        box->beforePopup = [this, box] { return cbFilter1DropDown(box); };
        connect(box, &QComboBox::editTextChanged, this, &VisitListArea::cbFilter1Change);
        connect(box, &QComboBox::activated, this, &VisitListArea::cbFilter1Select);
        watch(box);
        *boxes[i] = box;
        QPushButton* button = pushButton(
            paFilter, qPrintable(QStringLiteral("plFilter%1").arg(i + 1)), QStringLiteral("Alla fält"));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left; padding: 1px 4px;"));
        connect(button, &QPushButton::clicked, this, [this, i] { plFilter1xClick(i); });
        *buttons[i] = button;
    }
    watch(paFilter);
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
    watch(edID);
    connect(edID, &QLineEdit::textChanged, this, &VisitListArea::UpdateClearButton);
    idLayout->addWidget(laID);
    idLayout->addWidget(edID);
    barLayout->addWidget(idBox);

    auto* recipientBox = new QWidget(bar);
    auto* recipientLayout = new QGridLayout(recipientBox);
    recipientLayout->setContentsMargins(0, 0, 0, 0);
    recipientLayout->setSpacing(1);
    laAdvMot = new QLabel(QStringLiteral("Mottagare"), recipientBox);
    laAdvMot->setObjectName(QStringLiteral("laAdvMot"));
    watch(laAdvMot);
    edAdvMot = new QLineEdit(recipientBox);
    edAdvMot->setObjectName(QStringLiteral("edAdvMot"));
    edAdvMot->setMinimumWidth(100);
    watch(edAdvMot);
    connect(edAdvMot, &QLineEdit::textChanged, this, &VisitListArea::edAdvMotChange);
    btPickMottag = pushButton(recipientBox, "btPickMottag", QStringLiteral("Väl&j"));
    connect(btPickMottag, &QPushButton::clicked, this, &VisitListArea::btPickMottagClick);
    recipientLayout->addWidget(laAdvMot, 0, 0, 1, 2);
    recipientLayout->addWidget(edAdvMot, 1, 0);
    recipientLayout->addWidget(btPickMottag, 1, 1);
    barLayout->addWidget(recipientBox);

    btClear = pushButton(bar, "btClear", QStringLiteral("&Rensa"));
    btClear->setEnabled(false);
    form_->registerCommand(Command::btClear, btClear);
    connect(btClear, &QPushButton::clicked, this, &VisitListArea::btClearClick);
    btGet = pushButton(bar, "btGet", QStringLiteral("&Hämta"));
    connect(btGet, &QPushButton::clicked, this, &VisitListArea::btGetClick);
    barLayout->addWidget(btClear);
    barLayout->addWidget(btGet);
    layout->addWidget(bar);

    // The field menu: six fixed items, then one per field (BuildFilterMenu).
    pmFilter = new QMenu(form_);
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
    tabRow->setObjectName(QStringLiteral("paTabs"));
    tabRow->setFixedHeight(28);
    tabActArc = new QTabBar(tabRow);
    tabActArc->setObjectName(QStringLiteral("tabActArc"));
    tabActArc->setExpanding(false);
    tabActArc->setDrawBase(false);
    tabActArc->setIconSize(QSize(16, 16));
    tabActArc->setAcceptDrops(true);
    watch(tabActArc);
    watch(tabRow);
    connect(tabActArc, &QTabBar::currentChanged, this, &VisitListArea::tabActArcChange);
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
    imFlikar->setPixmap(form_->style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(16, 16));
    imFlikarHi = new QLabel(ppFlikar);
    imFlikarHi->setObjectName(QStringLiteral("imFlikarHi"));
    imFlikarHi->setPixmap(form_->style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(16, 16));
    imFlikarHi->hide();
    laFlikar = new QLabel(QStringLiteral("Flikar"), ppFlikar);
    laFlikar->setObjectName(QStringLiteral("laFlikar"));
    ppLayout->addWidget(imFlikar);
    ppLayout->addWidget(imFlikarHi);
    ppLayout->addWidget(laFlikar);
    linkLayout->addWidget(ppFlikar);
    // The transparent label over the link takes the pointer and the click.
    laFlikarOuter = new QLabel(Panel3);
    laFlikarOuter->setObjectName(QStringLiteral("laFlikarOuter"));
    laFlikarOuter->setAttribute(Qt::WA_Hover);
    laFlikarOuter->setCursor(Qt::PointingHandCursor);
    for (QWidget* w : { static_cast<QWidget*>(laFlikarOuter), static_cast<QWidget*>(laFlikar),
             static_cast<QWidget*>(imFlikar), static_cast<QWidget*>(imFlikarHi) })
        watch(w);
    layout->addWidget(tabRow);

    // The notebook: the grid on its page "Data"; the page "Import" is never shown.
    nbDataImport = new QStackedWidget(area);
    nbDataImport->setObjectName(QStringLiteral("nbDataImport"));
    auto* dataPage = new QWidget(nbDataImport);
    dataPage->setObjectName(QStringLiteral("Data"));
    auto* dataLayout = new QVBoxLayout(dataPage);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    DBGrid1 = new VisitGrid(dataPage);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new VisitListModel(this);
    delegate_ = new VisitListDelegate(this);
    DBGrid1->setModel(model_);
    DBGrid1->setItemDelegate(delegate_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    // The row numbers take the width they need.
    DBGrid1->verticalHeader()->setMinimumWidth(12);
    DBGrid1->horizontalHeader()->setSectionsMovable(true);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    watch(DBGrid1);
    dataLayout->addWidget(DBGrid1);
    nbDataImport->addWidget(dataPage);
    auto* importPage = new QWidget(nbDataImport);
    importPage->setObjectName(QStringLiteral("Import"));
    auto* importLayout = new QVBoxLayout(importPage);
    importLayout->setContentsMargins(0, 0, 0, 0);
    lvImport = new QTreeWidget(importPage);
    lvImport->setObjectName(QStringLiteral("lvImport"));
    lvImport->setHeaderLabels({ QStringLiteral("Fil"), QStringLiteral("Innehåll") });
    lvImport->setRootIsDecorated(false);
    importLayout->addWidget(lvImport);
    nbDataImport->addWidget(importPage);
    nbDataImport->setCurrentWidget(dataPage);
    layout->addWidget(nbDataImport, 1);

    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &VisitListArea::DBGrid1TitleClick);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionMoved, this, &VisitListArea::DBGrid1ColumnMoved);
    connect(
        DBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (model_ && !syncingRow_) {
                const QSignalBlocker hold(model_);
                model_->setColumnWidth(logical, size);
                // A width the user gave stays; the others keep fitting their values.
                if (const Dataset* ds = model_->dataset(); ds && model_->fieldOfColumn(logical) >= 0)
                    userSized_.insert(ds->field(model_->fieldOfColumn(logical)).name.toLower());
            }
        });
    // The model's widths go to the view whenever the columns are rebuilt. A
    // column the user has not sized (now or in a stored setting) fits its
    // title and the values of the first rows, so a fresh workstation shows
    // whole titles and values; the user's widths stay as they are.
    connect(model_, &VisitListModel::columnWidthsChanged, this, &VisitListArea::fitColumns);
    connect(model_, &QAbstractItemModel::modelReset, this, &VisitListArea::fitColumns);
    // Rows replaced in place (a tab switch) are a new list as after a reset:
    // nothing of the list before stays selected.
    connect(model_, &DatasetModel::rowsReplaced, this, [this] {
        DBGrid1->selectionModel()->reset();
        fitColumns();
    });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (QAction* edit = form_->command(Command::spEdit))
            edit->trigger();
    });
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current) {
            Dataset* ds = boundDataset_;
            if (syncingRow_ || !ds || !current.isValid() || ds->currentRow() == current.row())
                return;
            syncingRow_ = true;
            ds->moveTo(current.row());
            syncingRow_ = false;
        });

    // The grid's pop-up menu.
    pmDs1 = new QMenu(form_);
    pmDs1->setObjectName(QStringLiteral("pmDs1"));
    // The row commands of the pop-up menu; their states follow the current
    // row (UpdateCommandStates), their actions are the row commands' own.
    for (const auto& [command, caption] : { std::pair { Command::Tabortpost1, u"Ta bort markerad besökare" },
             std::pair { Command::Tabortmarkerad1, u"Ta bort bokning" },
             std::pair { Command::Arkiverapost1, u"Arkivera besökare" },
             std::pair { Command::Aktiverapost1, u"Aktivera besökare" } })
        form_->registerCommand(command, pmDs1->addAction(QString::fromUtf16(caption)));
    pmDs1->addSeparator();
    Visadataflt1 = pmDs1->addAction(QStringLiteral("&Datafält..."));
    Visadataflt1->setObjectName(QStringLiteral("Visadataflt1"));
    connect(Visadataflt1, &QAction::triggered, this, &VisitListArea::Visadataflt1Click);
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
    paFilter->setContextMenuPolicy(Qt::ActionsContextMenu);
    paFilter->addAction(miAutoSearch);

    // The delayed searches: each key restarts its one-shot timer.
    tiWaitFilter = new QTimer(this);
    tiWaitFilter->setObjectName(QStringLiteral("tiWaitFilter"));
    tiWaitFilter->setSingleShot(true);
    tiWaitFilter->setInterval(500);
    connect(tiWaitFilter, &QTimer::timeout, this, &VisitListArea::tiWaitFilterTimer);
    timWaitMotFilter = new QTimer(this);
    timWaitMotFilter->setObjectName(QStringLiteral("timWaitMotFilter"));
    timWaitMotFilter->setSingleShot(true);
    timWaitMotFilter->setInterval(300);
    connect(timWaitMotFilter, &QTimer::timeout, this, &VisitListArea::timWaitMotFilterTimer);

    // The window's keys (it sees them before its controls).
    for (const QKeySequence& keys :
        { QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_F5), QKeySequence(Qt::ALT | Qt::Key_M) }) {
        auto* shortcut = new QShortcut(keys, form_);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, keys] {
            const QKeyCombination combination = keys[0];
            FormKeyDown(combination.key(), combination.keyboardModifiers());
        });
    }

    if (QAction* pack = form_->command(Command::Packa1))
        connect(pack, &QAction::triggered, this, &VisitListArea::Packa1Click);

    // The tab model reads the stored texts when the start-up selects the tab;
    // until then the built-in tabs are shown.
    BuildVisitTabs(tabActArc);
    paFilterResize();
    return area;
}


// --- binding ------------------------------------------------------------------------------

void VisitListArea::BindVisitList(Dataset* visits)
{
    if (boundDataset_)
        disconnect(boundDataset_, nullptr, this, nullptr);
    boundDataset_ = visits;
    model_->setDataset(visits);
    if (!visits)
        return;
    connect(visits, &Dataset::currentRowChanged, this, [this](int row) {
        if (!syncingRow_ && row >= 0 && row < model_->rowCount() && !model_->changesHeld())
            syncCurrentIndex();
        DS1DataChange();
    });
    // A reset (opened, closed, sorted) is followed by the current row: the
    // list's data changes once for it.
    connect(visits, &Dataset::rowChanged, this, &VisitListArea::DS1DataChange);
    // A changed or added row may hold a longer value (a check-out time).
    for (auto signal : { &Dataset::rowChanged, &Dataset::rowInserted })
        connect(visits, signal, this, [this] {
            if (!syncingRow_)
                fitColumns();
        });
    connect(visits, &Dataset::stateChanged, this, &VisitListArea::DS1StateChange);
}

// --- the list's statement and counts -----------------------------------------------------

VisitListRequest VisitListArea::listRequest(const QString& extraVisitorNumber) const
{
    QList<VisitListFilter> filters;
    for (const QComboBox* box : filterBoxes())
        filters.append({ box->toolTip(), box->currentText() });
    VisitListRequest request = SessionVisitListRequest(activeTabKey(), filters, boundDataset_.data());
    request.recipientId = edAdvMot->toolTip();
    request.visitorNumber = edID->text();
    request.extraVisitorNumber = extraVisitorNumber;
    return request;
}

QString VisitListArea::activeTabKey() const
{
    return CurrentTabKey();
}

QString VisitListArea::listTable() const
{
    return listed_.table.isEmpty() ? VisitListTable(activeTabKey()) : listed_.table;
}

bool VisitListArea::rebuildList(bool keepWidths, const QString& extraVisitorNumber, QString* error)
{
    if (refreshSuspended_)
        return false;
    TfrmDbLite* module = frmDbLite();
    if (!module) {
        if (error)
            *error = QStringLiteral("The database is not open");
        return false;
    }
    setBusy(true);
    form_->setCommandEnabled(Command::btClear, false);
    Dataset& list = module->Table1;
    if (keepWidths && list.isActive())
        StoreGridColumnWidths();
    // The panels follow the new list's row once, not its closing and opening.
    holdRowChanges();
    const auto release = qScopeGuard([this] { releaseRowChanges(); });
    // Counted by the engine beside the desk: the first screenful, typing and
    // clicks never wait for a count.
    ++listGeneration_;
    const bool tabCounts = showTabCounts_;
    bool opened = false;
    {
        // The grid lays out its columns once, for the list as set up, and
        // they are fitted once (the rows and the widths are told apart).
        const QScopedValueRollback fits(fitsHeld_, true);
        const DatasetModelHold grid(model_);
        opened = OpenVisitList(list, listRequest(extraVisitorNumber), model_, tabCounts, countsShown(tabCounts),
            &listed_, error);
    }
    if (fitHeld_) {
        fitHeld_ = false;
        fitColumns();
    }
    syncCurrentIndex();
    if (!opened) {
        setBusy(false);
        return false;
    }
    if (!tabCounts)
        setTabCounts(nullptr);
    MarkSortColumn();
    DBGrid1->layOutNow();
    form_->setCommandEnabled(Command::btClear, true);
    setBusy(false);
    return true;
}

void VisitListArea::showListCounts()
{
    if (TfrmDbLite* module = frmDbLite())
        CountVisitList(module->Table1, listTable(), VisitListRequest(), false, countsShown(false));
}

// Shows the counts of the list as it stands when they come; those of a list
// built again meanwhile are dropped.
std::function<void(const VisitListCounts&)> VisitListArea::countsShown(bool tabCounts)
{
    return [self = QPointer<VisitListArea>(this), generation = listGeneration_, tabCounts](const VisitListCounts& counts) {
        if (!self || self->detached_ || generation != self->listGeneration_)
            return;
        self->setStatusText(QString::number(counts.listRows) + QLatin1Char('/') + QString::number(counts.tableRows));
        if (tabCounts)
            self->setTabCounts(&counts.tabs);
    };
}

// The tab captions without their counts, or with the counts given.
void VisitListArea::setTabCounts(const QHash<QString, int>* counts)
{
    for (int i = 0; i < tabActArc->count(); ++i) {
        QString caption = TabCaptionWithoutCount(tabActArc->tabText(i));
        if (counts) {
            const auto n = counts->constFind(TabKeyAt(i));
            caption += QStringLiteral(" (") + (n == counts->cend() ? QString() : QString::number(*n))
                + QStringLiteral(")");
        }
        // An unchanged caption would lay the tabs out again for nothing.
        if (caption != tabActArc->tabText(i))
            tabActArc->setTabText(i, caption);
    }
}

bool VisitListArea::buildVisitList(QString* error)
{
    return rebuildList(false, QString(), error);
}

bool VisitListArea::openRecipientList(QString* error)
{
    return OpenRecipientList(error) == 1;
}

// --- the fetch command -------------------------------------------------------------------

void VisitListArea::btGetClick()
{
    Dataset* visits = boundDataset_.data();
    QString bookmark;
    if (visits && visits->isActive() && !visits->isEmpty())
        bookmark = visits->text(QStringLiteral("ID"));
    if (DBGrid1)
        DBGrid1->clearSelection();
    // The panels read the row the list ends on once: not the new list's
    // first row and then the visit found again.
    holdRowChanges();
    QString error;
    const bool built = rebuildList(true, QString(), &error);
    visits = boundDataset_.data();
    if (visits && !bookmark.isEmpty())
        LocateValue(QStringLiteral("ID"), bookmark, *visits);
    rowChangeHeld_ = false; // followed below, whether or not the row moved
    releaseRowChanges();
    DS1DataChange();
    if (!built && !error.isEmpty())
        Prompt::ask(error, QString(), MB_OK | MB_ICONERROR, 0);
}

void VisitListArea::showVisitNumber(const QString& number)
{
    if (tabActArc && tabActArc->count() > 2 && tabActArc->currentIndex() != 2)
        tabActArc->setCurrentIndex(2); // builds that tab's list
    if (btClear->isEnabled())
        btClearClick();
    edID->setText(number);
    btGetClick();
}

void VisitListArea::tabActArcChange()
{
    if (!tabActArc)
        return;
    SetCurrentVisitTabIndex(tabActArc->currentIndex());
    Dataset* visits = boundDataset_.data();
    const QString remembered = visits ? RememberCurrentVisit(*visits) : QString();
    DBGrid1->clearSelection();
    // The new list loads under the busy cursor; the window is painted once,
    // with the new tab, its rows and the panels of the row it ends on.
    setBusy(true);
    // The commands take the states of that row once: a button is repainted
    // only when its state differs from the one before the switch.
    std::optional<TForm1::CommandStateHold> commandsHeld(std::in_place, form_);
    QString error;
    // The panels follow the row the switch ends on, once.
    holdRowChanges();
    const bool built = rebuildList(true, QString(), &error);
    setBusy(false);
    if (!built && !error.isEmpty()) {
        commandsHeld.reset(); // the box is shown over the commands as they stand
        Prompt::ask(error, QString(), MB_OK | MB_ICONERROR, 0);
    }
    visits = boundDataset_.data();
    if (visits)
        ReturnToRememberedVisit(*visits, remembered);
    releaseRowChanges();

    showArchiveCommands();
    form_->UpdateCommandStates();
    DBGrid1->layOutNow();
}

// The archive tab offers the activating commands, every other tab the archiving ones.
void VisitListArea::showArchiveCommands()
{
    const bool archive = IsCurrentTab(QStringLiteral("Arkiv"));
    for (Command command :
        { Command::miArchive, Command::Arkiverapost1, Command::Arkivera1, Command::Arkiveraallailistan1 })
        form_->setCommandVisible(command, !archive);
    for (Command command : { Command::miActivate, Command::Aktiverapost1, Command::Aktiveratomdatum1,
             Command::Aktiveraallailistan1 })
        form_->setCommandVisible(command, archive);
}

void VisitListArea::selectTabByKey(const QString& key)
{
    const DeskSettingsValues& s = DeskSettings();
    SetVisitTabsFromStored({ s.tabKeys, s.tabCaptions, s.tabConditions, s.tabIconColours });
    BuildVisitTabs(tabActArc);
    if (!tabActArc || tabActArc->count() == 0)
        return;
    const QSignalBlocker hold(tabActArc);
    tabActArc->setCurrentIndex(TabIndexOf(key));
    SetCurrentVisitTabIndex(tabActArc->currentIndex());
    showArchiveCommands();
}

// --- command states ------------------------------------------------------------------------

bool VisitListArea::filterHasText() const
{
    for (const QComboBox* box : filterBoxes()) {
        if (!box->currentText().isEmpty())
            return true;
    }
    return !edID->text().isEmpty() || !edAdvMot->text().isEmpty();
}

// --- sorting and columns ----------------------------------------------------------------------

void VisitListArea::MarkSortColumn()
{
    const QString sort = GetDatasetSort();
    // A list not open yet has no sort of its own: the stored one stands.
    if (!sort.isEmpty())
        DBGrid1->setToolTip(sort);
    const QString field = DBGrid1->toolTip().section(u' ', 0, 0);
    const bool descending = DBGrid1->toolTip().endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
    QHeaderView* header = DBGrid1->horizontalHeader();
    int column = -1;
    if (const Dataset* ds = model_->dataset(); ds && !field.isEmpty()) {
        for (int c = 0; c < model_->columnCount(); ++c) {
            const int f = model_->fieldOfColumn(c);
            if (f >= 0 && ds->field(f).name.compare(field, Qt::CaseInsensitive) == 0)
                column = c;
        }
    }
    header->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    ::MarkSortColumn(model_);
}

QList<ListGridColumn> VisitListArea::printedColumns() const
{
    return DBGrid1 && model_ ? ListGridColumnsOf(*DBGrid1, *model_) : QList<ListGridColumn>();
}

void VisitListArea::DBGrid1TitleClick(int column)
{
    VisitListModel* model = model_;
    Dataset* visits = boundDataset_.data();
    if (!model || !visits)
        return;
    const int field = model->fieldOfColumn(column);
    if (field < 0)
        return;
    const QString name = visits->field(field).name;
    DBGrid1->setToolTip(name);
    const QString remembered = RememberCurrentVisit(*visits);
    SetVisitListSort(name);
    ReturnToRememberedVisit(*visits, remembered);
    MarkSortColumn();
}

void VisitListArea::DBGrid1ColumnMoved(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(oldVisual)
    // The dataset takes the new order, so that the model, the stored order and
    // the next rebuild agree with what the user sees; the header is rebuilt
    // from it once the move has finished.
    VisitListModel* model = model_;
    Dataset* visits = boundDataset_.data();
    if (!model || !visits)
        return;
    const int from = model->fieldOfColumn(logical);
    const int to = model->fieldOfColumn(newVisual);
    if (from < 0 || to < 0 || from == to)
        return;
    StoreGridColumnWidths();
    QPointer<Dataset> target = visits;
    QTimer::singleShot(0, this, [this, target, from, to] {
        if (!target || from >= target->fieldCount() || to >= target->fieldCount())
            return;
        target->moveField(from, to);
        CollectGridColumnOrder(model_);
        RestoreGridColumnWidths();
    });
}

void VisitListArea::StoreGridColumnWidths()
{
    VisitListModel* model = model_;
    if (!model || !model->dataset() || !DBGrid1)
        return;
    QString widths;
    for (int c = 0; c < model->columnCount(); ++c) {
        const int field = model->fieldOfColumn(c);
        const int width = DBGrid1->horizontalHeader()->sectionSize(c);
        widths = SetRecordValue(model->dataset()->field(field).name, QString::number(width), widths);
    }
    ColumnWidths = widths;
}

bool VisitListArea::RestoreGridColumnWidths()
{
    VisitListModel* model = model_;
    if (!model || !model->dataset() || model->columnCount() <= 1)
        return false;
    // Restoring is not the user sizing a column.
    const QScopedValueRollback<bool> restoring(syncingRow_, true);
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString name = model->dataset()->field(model->fieldOfColumn(c)).name;
        bool ok = false;
        const int width = GetRecordValue(name, ColumnWidths).toInt(&ok);
        if (ok && width != DBGrid1->horizontalHeader()->sectionSize(c)) {
            model->setColumnWidth(c, width);
            DBGrid1->horizontalHeader()->resizeSection(c, width);
        }
    }
    return true;
}

void VisitListArea::applyColumnSettings(
    const QString& order, const QString& captions, const QString& hidden, const QString& widths)
{
    GridColumnOrder = order;
    ColumnCaptions = captions;
    HiddenColumns = hidden;
    ColumnWidths = widths;
    userSized_.clear();
    for (const QString& key : RecordKeys(widths).split(u'\t', Qt::SkipEmptyParts))
        userSized_.insert(key.toLower());
}

void VisitListArea::collectColumnSettings(QString* order, QString* captions, QString* hidden, QString* widths)
{
    if (model_ && model_->columnCount() > 0) {
        StoreGridColumnWidths();
        CollectGridColumnOrder(model_);
    }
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

void VisitListArea::holdRowChanges() { ++rowChangesHeld_; }

void VisitListArea::releaseRowChanges()
{
    if (rowChangesHeld_ == 0 || --rowChangesHeld_ > 0 || !rowChangeHeld_)
        return;
    rowChangeHeld_ = false;
    DS1DataChange();
}

void VisitListArea::syncCurrentIndex()
{
    const Dataset* ds = boundDataset_;
    const int row = ds ? ds->currentRow() : -1;
    if (row < 0 || row >= model_->rowCount() || model_->changesHeld())
        return;
    const QScopedValueRollback syncing(syncingRow_, true);
    DBGrid1->selectionModel()->setCurrentIndex(model_->index(row, qMax(0, DBGrid1->currentIndex().column())),
        QItemSelectionModel::NoUpdate);
}

void VisitListArea::DS1DataChange()
{
    if (rowChangesHeld_ > 0) {
        rowChangeHeld_ = true;
        return;
    }
    const Dataset* visits = boundDataset_;
    int group = 0;
    if (HasIdGroup && visits && visits->isActive() && !visits->isEmpty())
        group = visits->text(QStringLiteral("ID_Group")).toInt();
    currentGroupId_ = group;
    model_->setAreasInUse(form_->areasInUse());
    model_->setGroupHighlight(HasIdGroup, group);
    // The panels set the command states of the row, after its person status.
    form_->RefreshInfoPanel();
    form_->UpdateGroupButton();
}

void VisitListArea::DS1StateChange()
{
    const Dataset* visits = boundDataset_.data();
    const bool open = visits && visits->isActive();
    ApplyDatasetStateCommands(open, open && visits->state() == Dataset::State::Browse, *form_,
        [](DeskWindow& window) { ApplyRightsToCommands(window); });
}

// --- the link "Flikar" and the tab control -------------------------------------------------------

void VisitListArea::ppFlikarMouseEnter()
{
    imFlikar->hide();
    imFlikarHi->show();
    laFlikar->setStyleSheet(QStringLiteral("color: blue;"));
    ppFlikar->setStyleSheet(QStringLiteral("#ppFlikar { border: 1px outset palette(mid); }"));
}

void VisitListArea::ppFlikarMouseLeave()
{
    imFlikar->show();
    imFlikarHi->hide();
    laFlikar->setStyleSheet(QString());
    ppFlikar->setStyleSheet(QString());
}

void VisitListArea::ppFlikarClick()
{
    QString captions = TableFieldList(true);
    if (!EditVisitTabs(tabActArc, captions))
        return;
    DeskSettingsValues& s = DeskSettings();
    const VisitTabTexts& tabs = VisitTabs();
    s.tabKeys = tabs.tabs;
    s.tabCaptions = tabs.captions;
    s.tabConditions = tabs.rules;
    s.tabIconColours = tabs.iconColours;
    form_->SaveSettings(QStringLiteral("Flikar"));
    btGetClick();
    tabActArcResize();
}

void VisitListArea::tabActArcResize()
{
    if (!tabActArc || !Panel3)
        return;
    QWidget* row = tabActArc->parentWidget();
    Panel3->adjustSize();
    // The bar takes what it needs, but leaves room for the link; with more
    // tabs than fit it scrolls them.
    const int available = qMax(40, row->width() - Panel3->width() - 4);
    const int width = qMin(tabActArc->sizeHint().width(), available);
    if (tabActArc->width() != width || tabActArc->height() != row->height())
        tabActArc->resize(width, row->height());
    const int count = tabActArc->count();
    const QRect last = count > 0 ? tabActArc->tabRect(count - 1) : QRect();
    const int left = tabActArc->x() + qMin(count > 0 ? last.right() : 0, width) + 2;
    Panel3->move(left, (row->height() - Panel3->height()) / 2);
    laFlikarOuter->setGeometry(ppFlikar->geometry());
    laFlikarOuter->raise();
}

void VisitListArea::tabActArcDragDrop(const QPoint& at)
{
    for (int i = 0; i < tabActArc->count(); ++i) {
        if (tabActArc->tabRect(i).contains(at)) {
            if (tabActArc->currentIndex() != i) {
                // Choosing the tab by a drop does not rebuild the list.
                const QSignalBlocker hold(tabActArc);
                tabActArc->setCurrentIndex(i);
                SetCurrentVisitTabIndex(i);
            }
            return;
        }
    }
}

// --- keys ----------------------------------------------------------------------------------------

bool VisitListArea::DBGrid1KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete && (modifiers & Qt::ControlModifier)) {
        QAction* remove = form_->command(Command::Tabortpost1);
        if (remove && remove->isEnabled())
            remove->trigger();
        return true;
    }
    return false;
}

bool VisitListArea::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_F1) {
        if (QAction* help = form_->command(Command::Innehll1))
            help->trigger();
        return true;
    }
    if (key == Qt::Key_F5) {
        btGetClick();
        return true;
    }
    if (key == Qt::Key_M && (modifiers & Qt::AltModifier)) {
        if (btPickMottag)
            btPickMottag->click();
        return true;
    }
    return false;
}

// --- visible data fields --------------------------------------------------------------------------

void VisitListArea::Visadataflt1Click()
{
    QStringList recipientCaptions;
    for (const char* field : { "enamn", "fnamn", "comdep", "telefon", "extra", "extra2" })
        recipientCaptions << FieldCaption(QString::fromLatin1(field), QStringLiteral("Mottag"));
    const QString personCaptions = FieldListCaptions(PersonFieldsInOrder(false));
    const QString answer
        = form_->EditVisibleDataFieldsCommand(QStringLiteral("id_person\tpFilter\tid_group\tidx\tant\tAreaID"),
            personCaptions, recipientCaptions.join(QLatin1Char('\t')), VisibleFieldFlags);
    if (answer.isEmpty())
        return;
    const qsizetype mark = answer.indexOf(QChar(0xFF));
    if (mark < 0) {
        VisibleFieldFlags = answer;
    } else {
        VisibleFieldFlags = answer.left(mark);
        const QString captions = answer.mid(mark + 1);
        const char* keys[] = { "Enamn", "Fnamn", "ComDep", "Telefon", "Extra", "Extra2" };
        for (int i = 0; i < 6; ++i)
            RecipientCaptions
                = SetRecordValue(QString::fromLatin1(keys[i]), TabField(i, captions), RecipientCaptions);
    }
    if (frmDbLite() && frmDbLite()->Table1.isActive())
        SetGridCaptions(frmDbLite()->Table1);
    form_->ApplyFieldCaptions();
}

// --- other commands ---------------------------------------------------------------------------------

void VisitListArea::Packa1Click()
{
    if (MsgBox(QStringLiteral("Databasen packas och repareras. Ingen annan bör använda den under tiden. Fortsätta?"),
            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    StoreGridColumnWidths();
    // The data layer says how it went (the integrity check's result included);
    // only a refusal without a reason is left to say here.
    QString error;
    QStringList messages;
    const bool packed = PackDatabase(&error, &messages);
    // The lists were read again: the grid gets its captions and widths back.
    if (frmDbLite() && frmDbLite()->Table1.isActive())
        SetGridCaptions(frmDbLite()->Table1);
    RestoreGridColumnWidths();
    MarkSortColumn();
    showListCounts();
    InfoBoxes(messages);
    if (!packed && error.isEmpty())
        MsgBox(QStringLiteral("Databasen kunde inte packas."), MB_OK | MB_ICONWARNING);
}

void VisitListArea::fitColumns()
{
    if (fitsHeld_) {
        fitHeld_ = true;
        return;
    }
    QHeaderView* header = DBGrid1->horizontalHeader();
    const QFontMetrics metrics(header->font());
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
    // A cell's text is drawn on one line (see VisitListDelegate) and measured so,
    // with the room an item view gives its text on either side.
    if (titleWidthsFont_ != header->font() || titleWidths_.size() > 1000) {
        titleWidths_.clear();
        titleWidthsFont_ = header->font();
    }
    const auto titleWidth = [&](const QString& title) {
        auto known = titleWidths_.constFind(title);
        if (known == titleWidths_.cend())
            known = titleWidths_.insert(title, metrics.horizontalAdvance(title));
        return *known;
    };
    const QFontMetrics cellMetrics(DBGrid1->font());
    if (textWidthsFont_ != DBGrid1->font() || textWidths_.size() > 50000) {
        textWidths_.clear();
        textWidthsFont_ = DBGrid1->font();
        charAdvances_.fill(-1);
    }
    // A text of Latin-1 characters is measured as the sum of its characters'
    // advances (kerning moves it by a pixel or two, well within the cell's
    // margin): shaping every value of the first rows took more time than the
    // rest of a list's opening. Texts of other scripts are shaped, and kept.
    const QFontMetricsF cellMetricsF(DBGrid1->font());
    const auto textWidth = [&](const QString& text) {
        qreal sum = 0;
        bool latin = true;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= 256) {
                latin = false;
                break;
            }
            qreal& advance = charAdvances_[u];
            if (advance < 0)
                advance = cellMetricsF.horizontalAdvance(u == u'\n' || u == u'\r' ? QChar(u' ') : c);
            sum += advance;
        }
        if (latin)
            return int(std::ceil(sum));
        if (const auto known = textWidths_.constFind(text); known != textWidths_.cend())
            return *known;
        QString line = text;
        line.replace(u'\n', u' ').replace(u'\r', u' ');
        const int width = cellMetrics.horizontalAdvance(line);
        textWidths_.insert(text, width);
        return width;
    };
    const int cellMargin = 2 * (DBGrid1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGrid1) + 1) + 8;
    constexpr int kWidest = 400;
    Dataset* ds = model_->dataset();
    syncingRow_ = true;
    QList<int> widths;
    for (int c = 0; c < model_->columnCount(); ++c) {
        int width = model_->columnWidth(c);
        const int field = model_->fieldOfColumn(c);
        if (ds && field >= 0 && !userSized_.contains(ds->field(field).name.toLower())) {
            const QString title = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            int fitted = qMax(width, titleWidth(title) + margin);
            // The first rows tell how wide the values are; a long list is not read whole for it.
            for (int r = 0, rows = qMin(model_->rowCount(), 200); r < rows && fitted < kWidest; ++r) {
                const QString text = ds->textAt(r, field);
                if (!text.isEmpty())
                    fitted = qMax(fitted, textWidth(text) + cellMargin);
            }
            fitted = qMin(fitted, kWidest);
            if (fitted != width) {
                const QSignalBlocker hold(model_);
                model_->setColumnWidth(c, fitted);
                width = fitted;
            }
        }
        widths << width;
    }
    DBGrid1->setColumnWidths(widths);
    syncingRow_ = false;
}

void VisitListArea::setRowsShown(bool shown)
{
    DBGrid1->viewport()->setVisible(shown);
}

void VisitListArea::showDataPage()
{
    nbDataImport->setCurrentIndex(0);
}

bool VisitListArea::importPageShown() const
{
    return nbDataImport->currentIndex() == 1;
}

void VisitListArea::showImportPage()
{
    nbDataImport->setCurrentIndex(1);
}

// --- the grid's selection ------------------------------------------------------------------

QStringList VisitListArea::selectedVisitNumbers() const
{
    const Dataset* visits = boundDataset_.data();
    if (!visits || !visits->isActive() || !DBGrid1->selectionModel())
        return {};
    const int field = visits->fieldIndex(QStringLiteral("ID"));
    QModelIndexList rows = DBGrid1->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList numbers;
    for (const QModelIndex& row : rows) {
        if (field >= 0 && row.row() < visits->rowCount())
            numbers << visits->textAt(row.row(), field);
    }
    return numbers;
}

int VisitListArea::selectedRowCount() const
{
    return DBGrid1->selectionModel() ? int(DBGrid1->selectionModel()->selectedRows().size()) : 0;
}

void VisitListArea::selectVisitNumbers(const QStringList& numbers)
{
    const Dataset* visits = boundDataset_.data();
    if (!visits || !visits->isActive())
        return;
    const int field = visits->fieldIndex(QStringLiteral("ID"));
    QItemSelection selection;
    for (int row = 0; field >= 0 && row < visits->rowCount(); ++row) {
        if (numbers.contains(visits->textAt(row, field)))
            selection.select(model_->index(row, 0), model_->index(row, qMax(0, model_->columnCount() - 1)));
    }
    DBGrid1->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool VisitListArea::rowsShown() const
{
    return !DBGrid1->viewport()->isHidden();
}

QString VisitListArea::sortField() const
{
    return DBGrid1->toolTip();
}

void VisitListArea::setSortField(const QString& field)
{
    DBGrid1->setToolTip(field);
    if (!field.isEmpty() && boundDataset_ && boundDataset_->isActive()) {
        const QString remembered = RememberCurrentVisit(*boundDataset_);
        SetVisitListSort(field);
        ReturnToRememberedVisit(*boundDataset_, remembered);
    }
    MarkSortColumn();
}
