/*
 * Shows the visitor lists in one modal dialog, whose periodList flag picks the day list or the
 * period list. showList constructs the form, prepare fills the controls and loads the rows, exec
 * runs it, and rememberChoices hands the printer and layout back to the desk. The rows live in the
 * database module's shared ADOQuery1, so grid, painting, check-out and printing all depend on the
 * same dataset and its current row. The mouse reaches the marks through eventFilter, and
 * MarkDelegate paints what the marks say. Marks count rows from 1 while dataset and model count
 * from 0, so each crossing between them adds or subtracts one.
 */
#include "reports/ui/visitlistsform.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/gridcolumns.h"
#include "data/upkeep.h"
#include "data/visitlists.h"
#include "data/visitlookups.h"
#include "data/visitstatus.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/ui/datepickers.h"
#include "foundation/ui/progresswindow.h"
#include "foundation/ui/translateform.h"
#include "notify/listprint.h"
#include "notify/ui/listgridcolumns.h"
#include "printing/printeraccess.h"
#include "reports/housekeepingdesk.h"
#include "reports/ui/gridview.h"

#include "notify/ui/dialogparts.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

using DialogParts::named;

// Start of the remembered period, kept for the life of the process and shared by the forms opened
// in it. An empty value means that no period is set yet.
QString& periodFrom()
{
    static QString from;
    return from;
}
// End of the same period. It is only ever written together with periodFrom, whose emptiness
// decides for both.
QString& periodTo()
{
    static QString to;
    return to;
}

// Marked and matching rows on red; the status column as picture and text.
class MarkDelegate : public QStyledItemDelegate {
public:
    // The form is both the QObject parent and the source of rows and marks, so the delegate does
    // not outlive what form_ points to.
    MarkDelegate(TdlgEditAktuellaEx* form) : QStyledItemDelegate(form), form_(form) { }

    // Paints the whole cell itself instead of calling the base class, because the red of a marked
    // row has to win over the selection colour. The painter is shared with the other cells, so
    // save and restore must stay paired.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Dataset& rows = form_->rows();
        const int row = index.row();
        // isMarked takes the 1-based row and matchesSameValue the 0-based one. Grid row 0 is
        // therefore asked for as mark 1 and as dataset row 0.
        const bool red = form_->marks.isMarked(row + 1) || form_->marks.matchesSameValue(rows, row);
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        painter->save();
        if (red)
            painter->fillRect(o.rect, QColor(255, 0, 0));
        else if (o.state & QStyle::State_Selected)
            painter->fillRect(o.rect, o.palette.highlight());
        // A column may have no dataset field and then gives a negative index, which has to be
        // ruled out before the field name is read.
        const int field = form_->model->fieldOfColumn(index.column());
        const bool status = field >= 0 && rows.field(field).name.compare(QLatin1String("Status"), Qt::CaseInsensitive) == 0;
        painter->setPen(red || (o.state & QStyle::State_Selected) ? Qt::white : o.palette.text().color());
        if (status) {
            // The look depends on the status text, the gilttom value and the time now, so it can
            // change between two paints of the same row. A result without a gilttom column passes
            // an empty text.
            const int giltTom = rows.fieldIndex(QStringLiteral("gilttom"));
            const VisitListStatusLook look = VisitStatusLookOf(rows.textAt(row, field),
                giltTom >= 0 ? rows.textAt(row, giltTom) : QString(), NowText());
            // Pictures come from the desk. Without one, or with a null picture, the text simply
            // starts further left.
            const QPixmap picture = form_->desk() ? form_->desk()->statusIcon(look.picture) : QPixmap();
            int x = o.rect.left() + 1;
            if (!picture.isNull()) {
                // Centres the picture vertically: a 24 pixel high cell and a 16 pixel high picture
                // give an offset of (24 - 16) / 2 = 4.
                painter->drawPixmap(x, o.rect.top() + (o.rect.height() - picture.height()) / 2, picture);
                x += picture.width();
            }
            painter->drawText(QRect(x + 4, o.rect.top(), o.rect.right() - x - 4, o.rect.height()),
                Qt::AlignVCenter | Qt::AlignLeft, look.text);
        } else {
            painter->drawText(o.rect.adjusted(2, 2, -2, 0), Qt::AlignTop | Qt::AlignLeft, o.text);
        }
        painter->restore();
    }

private:
    TdlgEditAktuellaEx* form_;
};

// Key of the dataset's current row, from id_visit or id depending on HasIdVisit. It does not move
// the dataset, so a caller that wants a certain row must move there first.
QString visitKeyOf(const Dataset& rows)
{
    return HasIdVisit ? rows.text(QStringLiteral("id_visit")) : rows.text(QStringLiteral("id"));
}

} // namespace

// Hands out the period and stores the default on the first call: in 2024 that is 2024-01-01 to
// 2024-12-31. Only the start is tested, so storing an empty start brings the default back for both
// ends.
void PeriodOfVisitList(QString* from, QString* to)
{
    if (periodFrom().isEmpty()) {
        const int year = Clock::currentDateTime().date().year();
        periodFrom() = QStringLiteral("%1-01-01").arg(year);
        periodTo() = QStringLiteral("%1-12-31").arg(year);
    }
    *from = periodFrom();
    *to = periodTo();
}

// Builds the controls and connections but loads no rows; prepare does that. The database module
// must exist already, since the model is bound to its query here.
TdlgEditAktuellaEx::TdlgEditAktuellaEx(HousekeepingDesk* desk, bool periodList, QWidget* parent)
    : QDialog(parent)
    , desk_(desk)
    , periodList_(periodList)
{
    setObjectName(QStringLiteral("dlgEditAktuellaEx"));
    setWindowTitle(QStringLiteral("Incheckade besökare"));
    auto* layout = new QVBoxLayout(this);
    ui_.pages = named(new QStackedWidget(this), "pcPages");
    auto* checkedIn = named(new QWidget(ui_.pages), "CheckedIn");
    auto* ci = new QHBoxLayout(checkedIn);
    ci->setContentsMargins(0, 0, 0, 0);
    ci->addWidget(new QLabel(QStringLiteral("Datum"), checkedIn));
    ui_.edDate = named(new QLineEdit(checkedIn), "edDate");
    ui_.edDate->setFixedWidth(130);
    ci->addWidget(ui_.edDate);
    ui_.btDate = named(new QPushButton(QStringLiteral("..."), checkedIn), "btDate");
    ui_.btDate->setFixedWidth(28);
    ci->addWidget(ui_.btDate);
    ui_.btCheckOut = named(new QPushButton(QStringLiteral("Checka ut"), checkedIn), "btCheckOut");
    // Check-out runs through the desk, so the button is off without one. btCheckOutClick tests the
    // desk again for direct calls.
    ui_.btCheckOut->setEnabled(desk_ != nullptr);
    ci->addWidget(ui_.btCheckOut);
    ci->addSpacing(20);
    ci->addWidget(new QLabel(QStringLiteral("Visa (incheck.)"), checkedIn));
    ui_.cbShow = named(new QComboBox(checkedIn), "cbShow");
    ui_.cbShow->addItems({ QStringLiteral("Alla"), QStringLiteral("Idag") });
    ci->addWidget(ui_.cbShow);
    ci->addStretch();
    auto* period = named(new QWidget(ui_.pages), "Period");
    auto* pe = new QHBoxLayout(period);
    pe->setContentsMargins(0, 0, 0, 0);
    pe->addWidget(new QLabel(QStringLiteral("Period"), period));
    ui_.edPeriod = named(new QLineEdit(period), "edPeriod");
    ui_.edPeriod->setReadOnly(true);
    ui_.edPeriod->setFixedWidth(200);
    pe->addWidget(ui_.edPeriod);
    ui_.btPeriod = named(new QPushButton(QStringLiteral("Välj"), period), "btPeriod");
    pe->addWidget(ui_.btPeriod);
    pe->addStretch();
    ui_.pages->addWidget(checkedIn);
    ui_.pages->addWidget(period);
    // The height is taken from the check-in page and fixed for the stack, so the grid begins at
    // the same place in both modes.
    ui_.pages->setFixedHeight(checkedIn->sizeHint().height());
    layout->addWidget(ui_.pages);

    model = new DatasetModel(this);
    model->setDataset(&frmDbLite()->ADOQuery1);
    ui_.DBGrid1 = MakeDatasetGrid(this, model, "DBGrid1");
    ui_.DBGrid1->setItemDelegate(new MarkDelegate(this));
    // The grid's own selection is just the current row. Several rows at once are held in marks,
    // not in the selection model.
    ui_.DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // An item view gets its mouse and wheel events on the viewport, so a filter on the view itself
    // would miss them.
    ui_.DBGrid1->viewport()->installEventFilter(this);
    layout->addWidget(ui_.DBGrid1, 1);

    ui_.paPrint = named(new QWidget(this), "paPrint");
    auto* pp = new QHBoxLayout(ui_.paPrint);
    pp->setContentsMargins(0, 0, 0, 0);
    pp->addWidget(new QLabel(QStringLiteral("Layout"), ui_.paPrint));
    ui_.cbLayout = named(new QComboBox(ui_.paPrint), "cbLayout");
    ui_.cbLayout->setMinimumWidth(180);
    pp->addWidget(ui_.cbLayout);
    pp->addWidget(new QLabel(QStringLiteral("Skrivare"), ui_.paPrint));
    ui_.cbPrinter = named(new QComboBox(ui_.paPrint), "cbPrinter");
    ui_.cbPrinter->setMinimumWidth(180);
    pp->addWidget(ui_.cbPrinter);
    ui_.btPrint = named(new QPushButton(QStringLiteral("Skriv ut"), ui_.paPrint), "btPrint");
    ui_.btPreview = named(new QPushButton(QStringLiteral("Visa"), ui_.paPrint), "btPreview");
    pp->addWidget(ui_.btPrint);
    pp->addWidget(ui_.btPreview);
    pp->addStretch();
    layout->addWidget(ui_.paPrint);
    ui_.laStat = named(new QLabel(this), "laStat");
    layout->addWidget(ui_.laStat);

    // Ends the pause that a double-click starts. For these 500 ms clickRow ignores presses, so an
    // extra click does not undo the same-value marking.
    ui_.timNoClick = new QTimer(this);
    ui_.timNoClick->setInterval(500);
    ui_.timNoClick->setSingleShot(true);
    connect(ui_.timNoClick, &QTimer::timeout, this, [this] { noClick = false; });
    // Delays the automatic print that prepare asks for. The timer can fire only when an event loop
    // runs, which is after exec has begun, and it prints once with output 2 like the print button.
    ui_.timPrint = new QTimer(this);
    ui_.timPrint->setInterval(200);
    ui_.timPrint->setSingleShot(true);
    connect(ui_.timPrint, &QTimer::timeout, this, [this] {
        QString error;
        if (!PrintVisitList(2, &error) && !error.isEmpty())
            InfoBox(error);
    });

    connect(ui_.btCheckOut, &QPushButton::clicked, this, [this] { btCheckOutClick(); });
    // Another filter gives other rows under the same row numbers, so the marks are dropped before
    // the reload.
    connect(ui_.cbShow, &QComboBox::currentIndexChanged, this, [this] {
        marks.clear();
        reload();
    });
    // The picker gets the typed date with dashes, so 2024/05/01 is passed as 2024-05-01. It
    // answers 2 for a date with a time and 1 for a date alone; with any other answer the field
    // keeps its text.
    connect(ui_.btDate, &QPushButton::clicked, this, [this] {
        QString text = ui_.edDate->text();
        text.replace(QLatin1Char('/'), QLatin1Char('-'));
        const int picked = PickDateTime(text);
        if (picked == 2)
            ui_.edDate->setText(IsoDateShortTime(PickedDateTime()));
        else if (picked == 1)
            ui_.edDate->setText(IsoDate(PickedDate()));
    });
    // Starts the picker from the remembered period. When it returns false, neither the period nor
    // the rows change.
    connect(ui_.btPeriod, &QPushButton::clicked, this, [this] {
        QString from, to;
        PeriodOfVisitList(&from, &to);
        if (PickPeriod(from, to))
            choosePeriod(from, to);
    });
    auto print = [this](int output) {
        QString error;
        if (!PrintVisitList(output, &error) && !error.isEmpty())
            InfoBox(error);
    };
    connect(ui_.btPrint, &QPushButton::clicked, this, [print] { print(2); });
    connect(ui_.btPreview, &QPushButton::clicked, this, [print] { print(1); });
    // A header click sorts by the field behind the column; a column without a field does nothing.
    connect(ui_.DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        const int f = model->fieldOfColumn(column);
        if (f >= 0)
            sortBy(rows().field(f).name);
    });
    // Keeps the dataset's current row in step with the grid when the row changes by keyboard or
    // code. Check-out without marks and sortBy work on that row. The connection belongs to the
    // present selection model, so giving the grid another model later would need a new connection.
    connect(ui_.DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (i.isValid())
            rows().moveTo(i.row());
    });

    ui_.pages->setCurrentIndex(periodList ? 1 : 0);
    // The day list only hides the print panel. Its boxes are still filled by prepare, because the
    // automatic print reads layout and printer from them.
    ui_.paPrint->setVisible(periodList);
    resize(900, 520);
    TranslateForm(this);
}

// The form does not own this dataset. Other code that opens or moves ADOQuery1 while the form is
// shown changes what the form shows and acts on.
Dataset& TdlgEditAktuellaEx::rows() const { return frmDbLite()->ADOQuery1; }

// Runs the query of the current mode again, then restores the sort order, the header mark and the
// mark count. It leaves the marks alone, so a caller for whom the row numbers no longer hold must
// clear them first.
void TdlgEditAktuellaEx::reload()
{
    QString error;
    if (periodList_) {
        QString from, to;
        PeriodOfVisitList(&from, &to);
        ui_.edPeriod->setText(from + QStringLiteral(" - ") + to);
        ShowVisitHistory(model, from, to, &error);
    } else {
        ShowCheckedInVisits(model, ui_.cbShow->currentIndex() == 1, &error);
    }
    // The grid's tooltip doubles as the memory of the sort order. It is empty before the first
    // load, which then sorts by checkin; later reloads reuse the text that GetDatasetSort left
    // there.
    const QString sort = ui_.DBGrid1->toolTip().isEmpty() ? QStringLiteral("checkin") : ui_.DBGrid1->toolTip();
    SetDatasetSort(sort, rows());
    ui_.DBGrid1->setToolTip(GetDatasetSort(&rows()));
    MarkSortColumn(model);
    ui_.DBGrid1->viewport()->update();
    showMarkCount();
}

void TdlgEditAktuellaEx::showMarkCount() { ui_.laStat->setText(marks.countText(rows().rowCount())); }

// Sorting moves the visits to other row numbers, so the current visit is remembered before and
// looked up again afterwards. The tooltip is updated so that the next reload keeps the new order.
void TdlgEditAktuellaEx::sortBy(const QString& field)
{
    const QString remembered = RememberCurrentVisit(rows());
    SetDatasetSort(field, rows());
    ReturnToRememberedVisit(rows(), remembered);
    ui_.DBGrid1->setToolTip(GetDatasetSort(&rows()));
    MarkSortColumn(model);
}

void TdlgEditAktuellaEx::clickRow(int row, bool shift, bool ctrl)
{
    if (noClick)
        return;
    // click tells whether the marking calls for a repaint. The count below is refreshed either
    // way.
    if (marks.click(row, shift, ctrl))
        ui_.DBGrid1->viewport()->update();
    showMarkCount();
}

// Marks the rows that share the value of the double-clicked cell. Unlike clickRow it takes a
// 0-based row, as the model index gives it.
void TdlgEditAktuellaEx::doubleClickCell(int row, int column)
{
    // Set before anything else, and the timer below starts on each path, also for a column without
    // a field. Leaving early in between would block clicks for good.
    noClick = true;
    const int f = model->fieldOfColumn(column);
    if (f >= 0 && rows().moveTo(row)) {
        marks.selectSameValue(rows().field(f).name, rows().text(f), rows());
        showMarkCount();
        ui_.DBGrid1->viewport()->update();
    }
    ui_.timNoClick->start();
}

// Checks out the chosen visits and returns how many succeeded; without a desk, or in the period
// list, it returns 0 and touches nothing. The keys are gathered before the first check-out, so the
// work does not rely on row positions afterwards.
int TdlgEditAktuellaEx::btCheckOutClick()
{
    if (periodList_ || !desk_)
        return 0;
    Dataset& list = rows();
    QStringList keys;
    if (!marks.marks().isEmpty()) {
        // Goes from the last row to the first in 1-based numbers. With rows 1 and 3 of three
        // marked, the key of row 3 comes first, read at dataset row 2.
        for (int r = list.rowCount(); r >= 1; --r) {
            if (marks.isMarked(r) && list.moveTo(r - 1))
                keys << visitKeyOf(list);
        }
    } else if (marks.hasSameValue()) {
        // The same-value rows are tested in 0-based numbers, so no shift is needed here.
        for (int r = 0; r < list.rowCount(); ++r) {
            if (marks.matchesSameValue(list, r) && list.moveTo(r))
                keys << visitKeyOf(list);
        }
    } else if (!list.isEmpty()) {
        // Nothing is marked, so the current row counts, which the grid keeps in step. An empty
        // list leaves keys empty and no progress window opens.
        keys << visitKeyOf(list);
    }
    int done = 0;
    if (!keys.isEmpty()) {
        ProgressStart(QStringLiteral("Checka ut"), int(keys.size()));
        // One failed visit does not stop the others. Equal messages are kept once, so ten visits
        // refused for the same reason give one line in the box.
        QStringList failures;
        for (const QString& key : std::as_const(keys)) {
            QString error;
            if (desk_->checkOutVisit(key, ui_.edDate->text().trimmed(), &error))
                ++done;
            else if (!error.isEmpty() && !failures.contains(error))
                failures << error;
            ProgressStep();
        }
        ProgressClose();
        if (!failures.isEmpty())
            InfoBox(failures.join(QStringLiteral("\r\n")));
    }
    // The marks go before the reload, because a checked-out visit may leave the list and shift the
    // rows below it.
    marks.clear();
    reload();
    // The desk's own list is refreshed even when no visit was checked out. desk_ is not null here
    // because of the test at the top.
    desk_->refreshVisitList();
    return done;
}

// Collects the grid's columns, the chosen layout and the rows into one print job. Output 1 is the
// preview button's and 2 the print button's; a preview names no printer.
bool TdlgEditAktuellaEx::PrintVisitList(int output, QString* error)
{
    const VisitListChoices choices = desk_ ? desk_->listChoices() : VisitListChoices();
    ListPrintJob job;
    job.printer = output == 1 ? QString() : ui_.cbPrinter->currentText();
    // The box holds bare file names, so the folder is added here. prepare listed the names from
    // the same setting.
    job.layoutFile = QDir(choices.layoutFolder).filePath(ui_.cbLayout->currentText());
    job.output = output;
    job.columns = ListGridColumnsOf(*ui_.DBGrid1, *model);
    job.gridWidth = ui_.DBGrid1->viewport()->width();
    // Only the period list adds its period, as name TAB value: "Period from", a TAB, then
    // 2024-01-01.
    if (periodList_) {
        QString from, to;
        PeriodOfVisitList(&from, &to);
        job.firstRowValues << QStringLiteral("Period from\t") + from << QStringLiteral("Period tom\t") + to;
    }
    // Fetches the visit from Besokare by the key of the row it is given and shows any messages at
    // once. It captures nothing, so the job can keep it without depending on this form.
    job.fullRecord = [](const Dataset& row) {
        QStringList messages;
        const QString record = VisitFieldValues(visitKeyOf(row), QStringLiteral("Besokare"), &messages);
        InfoBoxes(messages);
        return record;
    };
    return PrintRowsWithLayout(job, rows(), error);
}

// Stores the period for later forms too. Both ends must be set before reload, which reads them
// back through PeriodOfVisitList.
void TdlgEditAktuellaEx::choosePeriod(const QString& from, const QString& to)
{
    periodFrom() = from;
    periodTo() = to;
    reload();
}

void TdlgEditAktuellaEx::rememberChoices()
{
    if (!desk_)
        return;
    // Starts from the desk's present choices and changes just the printer and this list's layout,
    // so the layout of the other list survives.
    VisitListChoices choices = desk_->listChoices();
    choices.printer = ui_.cbPrinter->currentText();
    (periodList_ ? choices.periodLayout : choices.currentLayout) = ui_.cbLayout->currentText();
    desk_->setListChoices(choices);
}

// Turns mouse and wheel events of the grid's viewport into row moves and marks. A press is passed
// on afterwards, so the view still selects the row; double-clicks and wheel steps end here.
bool TdlgEditAktuellaEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.DBGrid1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex i = ui_.DBGrid1->indexAt(e->position().toPoint());
            if (i.isValid()) {
                // The dataset moves first, so it already stands on the clicked row when the marks
                // change.
                rows().moveTo(i.row());
                clickRow(i.row() + 1, e->modifiers() & Qt::ShiftModifier, e->modifiers() & Qt::ControlModifier);
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QModelIndex i = ui_.DBGrid1->indexAt(e->position().toPoint());
            if (i.isValid())
                doubleClickCell(i.row(), i.column());
            return true;
        } else if (event->type() == QEvent::Wheel) {
            // The wheel moves the current row one step instead of scrolling; a delta of -120 goes
            // one row down.
            auto* e = static_cast<QWheelEvent*>(event);
            const int step = e->angleDelta().y() < 0 ? 1 : -1;
            // Holds the row inside the list: in a list of 5 rows, a step down from row 4 stays at
            // 4. The inner qMax keeps the upper bound from being -1 when the list is empty.
            const int row = qBound(0, rows().currentRow() + step, qMax(0, rows().rowCount() - 1));
            if (rows().moveTo(row))
                ui_.DBGrid1->selectRow(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TdlgEditAktuellaEx::keyPressEvent(QKeyEvent* event)
{
    shiftDown = event->modifiers() & Qt::ShiftModifier;
    ctrlDown = event->modifiers() & Qt::ControlModifier;
    QDialog::keyPressEvent(event);
}

void TdlgEditAktuellaEx::keyReleaseEvent(QKeyEvent* event)
{
    shiftDown = event->modifiers() & Qt::ShiftModifier;
    ctrlDown = event->modifiers() & Qt::ControlModifier;
    QDialog::keyReleaseEvent(event);
}


// Readies a newly built form and should run once for it, since addItems appends to what the boxes
// already hold.
void TdlgEditAktuellaEx::prepare(const VisitListChoices& choices, bool autoPrint, int showFilter)
{
    {
        // Setting the filter would otherwise fire the box's handler and load the list an extra
        // time before the reload below.
        const QSignalBlocker block(ui_.cbShow);
        ui_.cbShow->setCurrentIndex(showFilter == 1 ? 1 : 0);
    }
    reload();
    const QStringList layouts = QDir(choices.layoutFolder).entryList({ QStringLiteral("*.vml") }, QDir::Files, QDir::Name);
    ui_.cbLayout->addItems(layouts);
    const QString remembered = periodList_ ? choices.periodLayout : choices.currentLayout;
    // The remembered name is escaped, so its dot matches only a dot, and case is ignored:
    // Lista.vml finds LISTA.VML. Without a match the first layout in name order is chosen.
    const int at = int(layouts.indexOf(QRegularExpression(QRegularExpression::escape(remembered),
        QRegularExpression::CaseInsensitiveOption)));
    ui_.cbLayout->setCurrentIndex(at >= 0 ? at : 0);
    const QStringList printers = GetPrinterNames();
    ui_.cbPrinter->addItems(printers);
    // An empty choice falls back to the current printer. A printer that is not in the list gives
    // -1, which qMax turns into the first entry.
    const int printer = int(printers.indexOf(choices.printer.isEmpty() ? CurrentPrinterName() : choices.printer));
    ui_.cbPrinter->setCurrentIndex(qMax(0, printer));
    ui_.edDate->setText(TodayText());
    // Must come after the layout and printer boxes are filled, because the print reads them.
    if (autoPrint && !periodList_)
        ui_.timPrint->start();
}

namespace {

// Runs the form until it is closed, then stores the choices however it was closed, since the
// result of exec is not looked at.
void showList(HousekeepingDesk& desk, bool periodList, bool autoPrint, int showFilter)
{
    // The constructor and rows() use the database module without a test of their own, so this one
    // has to come first.
    if (!frmDbLite())
        return;
    TdlgEditAktuellaEx form(&desk, periodList);
    form.prepare(desk.listChoices(), autoPrint, showFilter);
    form.exec();
    form.rememberChoices();
}

} // namespace

void ShowCurrentVisits(HousekeepingDesk& desk, bool autoPrint, int showFilter)
{
    showList(desk, false, autoPrint, showFilter);
}

// The period list uses neither automatic print nor the filter, so both are passed as off.
void ShowPeriodVisits(HousekeepingDesk& desk) { showList(desk, true, false, 0); }
