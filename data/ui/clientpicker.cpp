/*
 * Shows a modal list of tab-separated lines with check boxes and hands back the ticked keys,
 * joined by tabs. SelectClients() drives it: options first, then the lines with their preselected
 * keys, then exec() and reading the ticks. Digit buttons jump by key and letter buttons by name,
 * and a change between the two refills the list in the other order with the ticks carried over.
 * The filling_ flag is shared by the methods that change check states from code; while it is set,
 * itemChanged() does nothing and the method itself refreshes the status afterwards.
 */
#include "data/ui/clientpicker.h"

#include "foundation/delimitedlists.h"
#include "foundation/language.h"
#include "foundation/records.h"
#include "foundation/ui/translateform.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Holds the whole original line on the item. The visible text has its tabs replaced by " - ", so
// key and name can't be split out of it reliably.
constexpr int kLineRole = Qt::UserRole;

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QToolButton* jumpButton(QToolBar* bar, const QString& name, const QString& caption)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(22);
    bar->addWidget(b);
    return b;
}

// Separates digit captions from letters: "7" is an integer text, "A" and the empty text are not.
bool isIntegerText(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

QString lineOf(const QListWidgetItem* item)
{
    return item->data(kLineRole).toString();
}

} // namespace

TdlgGenSelectClients::TdlgGenSelectClients(QWidget* parent)
    : CentredDialog(parent)
{
    setObjectName(QStringLiteral("dlgGenSelectClients"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("Välj kunder"));

    ui_.ToolBar1 = new QToolBar(this);
    ui_.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    for (int digit = 0; digit <= 9; ++digit)
        ui_.digitButtons.append(
            jumpButton(ui_.ToolBar1, QStringLiteral("tb%1").arg(digit), QString::number(digit)));

    ui_.ToolBar2 = new QToolBar(this);
    ui_.ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QString text(QChar::fromLatin1(letter));
        ui_.letterButtons.append(jumpButton(ui_.ToolBar2, QStringLiteral("tb") + text, text));
    }
    ui_.letterButtons.append(jumpButton(ui_.ToolBar2, QStringLiteral("tbAring"), QStringLiteral("Å")));
    ui_.letterButtons.append(jumpButton(ui_.ToolBar2, QStringLiteral("tbAuml"), QStringLiteral("Ä")));
    ui_.letterButtons.append(jumpButton(ui_.ToolBar2, QStringLiteral("tbOuml"), QStringLiteral("Ö")));
    // Connected to toggled rather than clicked, so releasing a button is reported too and can
    // bring back key order.
    for (QToolButton* b : ui_.digitButtons + ui_.letterButtons)
        connect(b, &QToolButton::toggled, this, [this, b](bool down) { jumpButtonToggled(b, down); });

    ui_.CheckListBox1 = new QListWidget(this);
    ui_.CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    // Columns as a check list box has them: items run down, then into the
    // next column, and the list scrolls sideways.
    ui_.CheckListBox1->setFlow(QListView::TopToBottom);
    ui_.CheckListBox1->setWrapping(true);
    ui_.CheckListBox1->setResizeMode(QListView::Adjust);
    ui_.CheckListBox1->setUniformItemSizes(true);
    // Wrapping puts further items into new columns to the right, so the list needs no vertical
    // scrolling.
    ui_.CheckListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui_.CheckListBox1->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    // The viewport is watched, not the list itself, because the column width is worked out from
    // the viewport's width.
    ui_.CheckListBox1->viewport()->installEventFilter(this);
    connect(ui_.CheckListBox1, &QListWidget::itemChanged, this, &TdlgGenSelectClients::itemChanged);

    ui_.laStatus = new QLabel(this);
    ui_.laStatus->setObjectName(QStringLiteral("laStatus"));
    ui_.btSelectAll = button(this, "btSelectAll", QStringLiteral("Markera alla"));
    ui_.btSelectNone = button(this, "btSelectNone", QStringLiteral("Markera ingen"));
    ui_.btOK = button(this, "btOK", QStringLiteral("OK"));
    ui_.btOK->setDefault(true);
    ui_.btCancel = button(this, "btCancel", QStringLiteral("Avbryt"));
    connect(ui_.btSelectAll, &QPushButton::clicked, this, &TdlgGenSelectClients::btSelectAllClick);
    connect(ui_.btSelectNone, &QPushButton::clicked, this, &TdlgGenSelectClients::btSelectNoneClick);
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ui_.laStatus, 1);
    buttons->addWidget(ui_.btSelectAll);
    buttons->addWidget(ui_.btSelectNone);
    buttons->addSpacing(12);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);
    layout->addWidget(ui_.ToolBar1);
    layout->addWidget(ui_.ToolBar2);
    layout->addWidget(ui_.CheckListBox1, 1);
    layout->addLayout(buttons);
    resize(760, 460);

    // The digit buttons' names go along as one list, "tb0;tb1;...;tb9". The letter buttons are not
    // in it, and their captions are read back after the call. Jumping compares captions with the
    // lines, so a caption is also the search text.
    QStringList excluded;
    for (const QToolButton* b : std::as_const(ui_.digitButtons))
        excluded.append(b->objectName());
    TranslateForm(this, excluded.join(u';'));
    // A language without some of these letters blanks their captions.
    for (QToolButton* b : std::as_const(ui_.letterButtons)) {
        const QString caption = b->text();
        if (caption.isEmpty() || caption == QLatin1String(" ") || caption == QLatin1String("-")) {
            // A tool bar shows its widgets through their actions.
            for (QAction* action : ui_.ToolBar2->actions()) {
                if (ui_.ToolBar2->widgetForAction(action) == b)
                    action->setVisible(false);
            }
        }
    }
    updateStatus();
}

// Must run before setItems(), which reads single_ to decide how many of the preselected keys it
// may tick.
void TdlgGenSelectClients::applyOptions(const QString& options)
{
    single_ = GetRecordValue(QStringLiteral("single"), options) == QLatin1String("1");
    ui_.btSelectAll->setEnabled(!single_);
    ui_.btSelectNone->setEnabled(!single_);
    const QString caption = GetRecordValue(QStringLiteral("caption"), options);
    if (!caption.isEmpty())
        setWindowTitle(caption);
    // A missing or zero size keeps the present one: Width 900 without Height resizes to 900 by the
    // current height.
    const int width = GetRecordInt(QStringLiteral("Width"), options, 0);
    const int height = GetRecordInt(QStringLiteral("Height"), options, 0);
    if (width > 0 || height > 0)
        resize(width > 0 ? width : this->width(), height > 0 ? height : this->height());
    // Zero or less keeps the current number of columns, and 50 is cut to 32.
    const int columns = GetRecordInt(QStringLiteral("Columns"), options, 0);
    if (columns > 0)
        columns_ = std::min(columns, 32);
    layoutColumns();
}

// Replaces the list and ticks the lines whose keys are in selectedKeys. The lines are shown in the
// order given, which then counts as key order: setOrder(Order::Key) returns at once until a name
// order has come between.
void TdlgGenSelectClients::setItems(const QStringList& lines, const QString& selectedKeys)
{
    lines_.clear();
    for (const QString& line : lines) {
        if (!line.isEmpty())
            lines_.append(line);
    }
    order_ = Order::Key;
    fill(lines_);
    updateJumpButtons();

    // Keys are matched whole: a stored key 12 must come back as 12, never as
    // the 120 that a prefix match would find first.
    int first = -1;
    // fill() has cleared the flag on its way out, so it is set again for the ticks made here.
    filling_ = true;
    for (const QString& key : selectedKeys.split(u'\t', Qt::SkipEmptyParts)) {
        for (int row = 0; row < ui_.CheckListBox1->count(); ++row) {
            QListWidgetItem* item = ui_.CheckListBox1->item(row);
            if (TabField(0, lineOf(item)).compare(key, Qt::CaseInsensitive) != 0)
                continue;
            // With single_ set, the first key found is ticked and later ones are passed over. Here
            // first is the row of the first matching key in selectedKeys, which need not be the
            // topmost ticked row.
            if (first < 0 || !single_) {
                item->setCheckState(Qt::Checked);
                if (first < 0)
                    first = row;
            }
            // If several lines share a key, the first of them gets the tick.
            break;
        }
    }
    filling_ = false;
    if (first >= 0)
        makeCurrentAtTop(first);
    updateStatus();
}

// Keys come in the order now shown, so by name while a letter button is down. The format is the
// one setItems() takes, and no ticks give an empty string.
QString TdlgGenSelectClients::selectedKeys() const
{
    QStringList keys;
    for (int row = 0; row < ui_.CheckListBox1->count(); ++row) {
        const QListWidgetItem* item = ui_.CheckListBox1->item(row);
        if (item->checkState() == Qt::Checked)
            keys.append(TabField(0, lineOf(item)));
    }
    return keys.join(u'\t');
}

// The first row that passes one of the tests wins. An integer text matches the start of the line,
// so "1" finds "120<tab>Berg"; "B" finds a key that is just "b" or a name that begins with b. The
// name test compares one character with the whole text, so longer texts can't match by name. Gives
// -1 for an empty text or no match.
int TdlgGenSelectClients::findItem(const QString& text) const
{
    if (text.isEmpty())
        return -1;
    const bool integer = isIntegerText(text);
    for (int row = 0; row < ui_.CheckListBox1->count(); ++row) {
        const QString line = lineOf(ui_.CheckListBox1->item(row));
        if (integer && line.startsWith(text, Qt::CaseInsensitive))
            return row;
        if (TabField(0, line).compare(text, Qt::CaseInsensitive) == 0)
            return row;
        const QString name = TabField(1, line);
        if (!name.isEmpty() && name.left(1).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

void TdlgGenSelectClients::btSelectAllClick()
{
    // Without the flag, itemChanged() would recount the whole list for each row that changes.
    filling_ = true;
    for (int row = 0; row < ui_.CheckListBox1->count(); ++row)
        ui_.CheckListBox1->item(row)->setCheckState(Qt::Checked);
    filling_ = false;
    updateStatus();
}

void TdlgGenSelectClients::btSelectNoneClick()
{
    filling_ = true;
    for (int row = 0; row < ui_.CheckListBox1->count(); ++row)
        ui_.CheckListBox1->item(row)->setCheckState(Qt::Unchecked);
    filling_ = false;
    updateStatus();
}

// The event is passed on to the base class in either case, so the list still handles its own
// resizing.
bool TdlgGenSelectClients::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.CheckListBox1->viewport() && event->type() == QEvent::Resize)
        layoutColumns();
    return CentredDialog::eventFilter(watched, event);
}

// Keeps at most one jump button down, yet lets the user release it and have none. Pressing A and
// then B raises A, stores "B" and searches by name; pressing B again clears the text and returns
// to key order without a jump.
void TdlgGenSelectClients::jumpButtonToggled(QToolButton* button, bool down)
{
    if (down) {
        if (down_ && down_ != button) {
            // Unblocked, the old button's signal would re-enter this method, clear jumpText_ and
            // refill the list in key order before the new button is handled.
            const QSignalBlocker blocker(down_);
            down_->setChecked(false);
        }
        down_ = button;
        jumpText_ = button->text();
    } else {
        if (down_ == button)
            down_ = nullptr;
        jumpText_.clear();
    }
    // The order must be set before the search, since refilling changes the row numbers that
    // findItem() returns.
    setOrder(!jumpText_.isEmpty() && !isIntegerText(jumpText_) ? Order::Name : Order::Key);
    if (!jumpText_.isEmpty()) {
        const int row = findItem(jumpText_);
        if (row >= 0)
            makeCurrentAtTop(row);
    }
}

// Runs for changes made by the user. In single mode a new tick clears the other rows, but the
// ticked row can still be unticked, which leaves none chosen.
void TdlgGenSelectClients::itemChanged(QListWidgetItem* item)
{
    if (filling_)
        return;
    if (single_ && item->checkState() == Qt::Checked) {
        // Clearing the other rows emits itemChanged again; the flag stops those nested calls.
        filling_ = true;
        for (int row = 0; row < ui_.CheckListBox1->count(); ++row) {
            QListWidgetItem* other = ui_.CheckListBox1->item(row);
            if (other != item)
                other->setCheckState(Qt::Unchecked);
        }
        filling_ = false;
    }
    updateStatus();
}

// Rebuilds the rows without ticks. clear() deletes the old items, so item pointers and row numbers
// from before the call are no longer valid. The new items belong to the list widget they are
// created in.
void TdlgGenSelectClients::fill(const QStringList& lines)
{
    filling_ = true;
    ui_.CheckListBox1->clear();
    for (const QString& line : lines) {
        auto* item
            = new QListWidgetItem(QString(line).replace(u'\t', QLatin1String(" - ")), ui_.CheckListBox1);
        item->setData(kLineRole, line);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    filling_ = false;
}

// Refilling loses the ticks, so the ticked lines are remembered by their full text and ticked
// again afterwards. Two identical lines therefore both end up ticked if one of them was.
void TdlgGenSelectClients::setOrder(Order order)
{
    if (order == order_)
        return;
    QSet<QString> ticked;
    for (int row = 0; row < ui_.CheckListBox1->count(); ++row) {
        const QListWidgetItem* item = ui_.CheckListBox1->item(row);
        if (item->checkState() == Qt::Checked)
            ticked.insert(lineOf(item));
    }
    // Sorts a copy, which leaves lines_ as setItems() stored it. Field 0 is the key and field 1
    // the name.
    QStringList sorted = lines_;
    SortLinesByTabField(order == Order::Key ? 0 : 1, sorted);
    fill(sorted);
    filling_ = true;
    for (int row = 0; row < ui_.CheckListBox1->count(); ++row) {
        QListWidgetItem* item = ui_.CheckListBox1->item(row);
        if (ticked.contains(lineOf(item)))
            item->setCheckState(Qt::Checked);
    }
    filling_ = false;
    order_ = order;
    updateStatus();
}

// A row outside the list gives a null item and changes nothing.
void TdlgGenSelectClients::makeCurrentAtTop(int row)
{
    QListWidgetItem* item = ui_.CheckListBox1->item(row);
    if (!item)
        return;
    ui_.CheckListBox1->setCurrentItem(item);
    ui_.CheckListBox1->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// Counts from the check states each time, so no separate counter has to be kept in step. With 3 of
// 120 rows ticked the label starts "3 / 120".
void TdlgGenSelectClients::updateStatus()
{
    int ticked = 0;
    for (int row = 0; row < ui_.CheckListBox1->count(); ++row) {
        if (ui_.CheckListBox1->item(row)->checkState() == Qt::Checked)
            ++ticked;
    }
    ui_.laStatus->setText(QStringLiteral("%1 / %2 %3")
                              .arg(ticked)
                              .arg(ui_.CheckListBox1->count())
                              .arg(Translate(QStringLiteral("selected"), QStringLiteral("markerade"))));
}

// Enables the buttons that have a line to jump to: a digit when some line starts with it, a letter
// when some name does, in either case. It depends on lines_ alone, so a change of order or ticks
// doesn't call for a new run.
void TdlgGenSelectClients::updateJumpButtons()
{
    for (QToolButton* b : std::as_const(ui_.digitButtons)) {
        bool used = false;
        for (const QString& line : std::as_const(lines_))
            used = used || line.startsWith(b->text());
        b->setEnabled(used);
    }
    for (QToolButton* b : std::as_const(ui_.letterButtons)) {
        bool used = false;
        for (const QString& line : std::as_const(lines_)) {
            const QString name = TabField(1, line);
            used = used || (!name.isEmpty() && name.left(1).compare(b->text(), Qt::CaseInsensitive) == 0);
        }
        b->setEnabled(used);
    }
}

// Divides the visible width among the columns: 740 pixels and 4 columns give cells 185 wide. The
// lower bounds prevent a division by zero and keep a cell at least 40 pixels wide in a narrow
// window.
void TdlgGenSelectClients::layoutColumns()
{
    const int width = std::max(40, ui_.CheckListBox1->viewport()->width() / std::max(1, columns_));
    const int height = ui_.CheckListBox1->fontMetrics().height() + 6;
    ui_.CheckListBox1->setGridSize(QSize(width, height));
}

// On cancel selectedKeys stays as the caller passed it. True means the dialog was accepted, which
// can also happen with nothing ticked and so with an empty result.
bool SelectClients(QString& selectedKeys, const QStringList& itemLines, const QString& options)
{
    TdlgGenSelectClients dialog;
    dialog.applyOptions(options);
    dialog.setItems(itemLines, selectedKeys);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    selectedKeys = dialog.selectedKeys();
    return true;
}
