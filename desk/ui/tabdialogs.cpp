/*
 * Edits the tabs above the visit list, with their captions, rules and colours, and fills the tab
 * bar from the result. Three dialogs nest: the tab list opens the rule list, which opens the
 * one-rule dialog, through replaceable functions that change a string in place and return false on
 * Cancel. Rows keep their data in item roles; of the texts, only the tab caption is read back. The
 * tab model stays untouched until EditVisitTabs calls storeRows after OK, and BuildVisitTabs then
 * refreshes the bar. Rule lists use TAB between items in the dialogs and "|" in the model.
 */
#include "desk/ui/tabdialogs.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/rulelists.h"
#include "data/visittabs.h"
#include "desk/listicons.h"
#include "foundation/datetext.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/textformat.h"

namespace {

// Roles on column 0 of the tree rows. KeyRole, RulesRole and ColourRole share one tab row and so
// must differ; ItemRole belongs to the rule rows of TdlgRules.
constexpr int KeyRole = Qt::UserRole + 1;
constexpr int RulesRole = Qt::UserRole + 2;
constexpr int ColourRole = Qt::UserRole + 3;
constexpr int ItemRole = Qt::UserRole + 4;

// One field a rule can test: column is what the rule stores, caption what the user sees.
struct CaptionEntry {
    QString column;
    QString caption;
};

// The caption record's entries; an entry without "=" is a column shown by its name.
QList<CaptionEntry> captionEntries(const QString& record)
{
    QList<CaptionEntry> entries;
    for (int i = 0, n = TabFieldCount(record); i < n; ++i) {
        const QString entry = TabField(i, record);
        // Empty fields yield no entry, so the list can be shorter than the field count.
        if (entry.isEmpty())
            continue;
        // Only the first "=" splits, so a caption may hold more of them: "Namn=A=B" gives column
        // "Namn" and caption "A=B".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            entries.append({ entry, entry });
        else
            entries.append({ entry.left(eq), entry.mid(eq + 1) });
    }
    return entries;
}

// The first match wins. A column missing from the record comes back as its own caption, so a rule
// on a field that is not offered still shows a name.
QString captionOf(const QString& column, const QString& record)
{
    for (const CaptionEntry& e : captionEntries(record)) {
        if (TextEqualsSwedish(e.column, column))
            return e.caption;
    }
    return column;
}

// Only Cancel is wired here. Each dialog connects OK itself, because TdlgEditRuleGen validates and
// TdlgSettingsTabs ends a caption edit before accepting. The box owns both buttons; ok and cancel
// merely point to them.
QDialogButtonBox* okCancel(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    auto* box = new QDialogButtonBox(dialog);
    ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    cancel = box->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}

// Packs the colour with red in the lowest byte, the order of a Windows COLORREF: (255, 128, 0)
// becomes 255 + 32768 + 0 = 33023, or 0x0080FF. Other shifts would hand ColorToHex red and blue
// exchanged.
QString hexOf(const QColor& colour)
{
    return ColorToHex(colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

} // namespace

// --- TdlgEditRuleGen ---------------------------------------------------------------

TdlgEditRuleGen::TdlgEditRuleGen(const QString& item, const QString& fieldCaptions, int mode, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgEditRuleGen"));
    setWindowTitle(mode == 1 ? QStringLiteral("Ny regel")
            : mode == -1     ? QStringLiteral("Ta bort regel")
                             : QStringLiteral("Ändra regel"));
    ui_.laField = new QLabel(QStringLiteral("Fält"), this);
    ui_.laField->setObjectName(QStringLiteral("laField"));
    ui_.cbField = new QComboBox(this);
    ui_.cbField->setObjectName(QStringLiteral("cbField"));
    ui_.cbCondition = new QComboBox(this);
    ui_.cbCondition->setObjectName(QStringLiteral("cbCondition"));
    ui_.edValue = new QLineEdit(this);
    ui_.edValue->setObjectName(QStringLiteral("edValue"));
    auto* laCondition = new QLabel(QStringLiteral("Villkor"), this);
    laCondition->setObjectName(QStringLiteral("laCondition"));
    auto* laValue = new QLabel(QStringLiteral("Värde"), this);
    laValue->setObjectName(QStringLiteral("laValue"));

    // The caption is the visible text and the column the item data, so item() can return the
    // column whatever the caption says.
    for (const CaptionEntry& e : captionEntries(fieldCaptions))
        ui_.cbField->addItem(e.caption, e.column);
    // The operator is carried as data too, but the preselection below and item() both go by the
    // caption, so no two operators may share one.
    for (const QString& op : RuleOperatorList())
        ui_.cbCondition->addItem(OperatorCaption(op), op);

    const QString column = TabField(0, item);
    const QString op = TabField(1, item);
    // A column that matches no entry falls back to the first field; the empty item of a new rule
    // is the usual case.
    int fieldIndex = 0;
    for (int i = 0; i < ui_.cbField->count(); ++i) {
        if (TextEqualsSwedish(ui_.cbField->itemData(i).toString(), column)) {
            fieldIndex = i;
            break;
        }
    }
    // With no fields to offer the index is -1, which btOKClick refuses.
    ui_.cbField->setCurrentIndex(ui_.cbField->count() > 0 ? fieldIndex : -1);
    // findText gives -1 for an unknown operator, and the first one is then chosen.
    const int opIndex = ui_.cbCondition->findText(OperatorCaption(op));
    ui_.cbCondition->setCurrentIndex(opIndex < 0 ? 0 : opIndex);
    ui_.edValue->setText(TabField(2, item));

    // For a removal the rule is shown read-only, so OK merely confirms; deleting is left to the
    // caller.
    if (mode == -1) {
        ui_.cbField->setEnabled(false);
        ui_.cbCondition->setEnabled(false);
        ui_.edValue->setEnabled(false);
    }

    auto* form = new QFormLayout;
    form->addRow(ui_.laField, ui_.cbField);
    form->addRow(laCondition, ui_.cbCondition);
    form->addRow(laValue, ui_.edValue);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this, ui_.btOK, ui_.btCancel));
    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgEditRuleGen::btOKClick);
    setMinimumWidth(360);
}

QString TdlgEditRuleGen::item() const
{
    // Falls back to the caption when the item data is empty: the entry "=X" has an empty column
    // part, so the rule then starts with "X".
    QString column = ui_.cbField->currentData().toString();
    if (column.isEmpty())
        column = ui_.cbField->currentText();
    return column + QLatin1Char('\t') + OperatorFromCaption(ui_.cbCondition->currentText()) + QLatin1Char('\t')
        + ui_.edValue->text();
}

void TdlgEditRuleGen::btOKClick()
{
    // Both tests count: index -1 means nothing is chosen, while an entry such as "Namn=" gives a
    // choice with a blank caption.
    if (ui_.cbField->currentIndex() < 0 || ui_.cbField->currentText().isEmpty()) {
        // The label's own text fills the message, so the two cannot drift apart.
        Prompt::ask(FormatTextOrAsIs(QStringLiteral("%s måste anges"), { ui_.laField->text() }), QString(),
            MB_OK | MB_ICONINFORMATION, 0);
        ui_.cbField->setFocus();
        return;
    }
    accept();
}

// Runs the dialog modally over one TAB-separated rule. item is written on OK alone, so after
// Cancel the caller still has its old value.
bool EditRule(QString& item, const QString& fieldCaptions, int mode)
{
    TdlgEditRuleGen dialog(item, fieldCaptions, mode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    item = dialog.item();
    return true;
}

// --- TdlgRules ---------------------------------------------------------------------

TdlgRules::TdlgRules(const QString& rules, const QString& fieldCaptions, QWidget* parent)
    : QDialog(parent)
    , fieldCaptions_(fieldCaptions)
    , ruleEditor_(&EditRule)
{
    setObjectName(QStringLiteral("dlgRules"));
    setWindowTitle(QStringLiteral("Villkor"));
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui_.tbNew = toolBar->addAction(QStringLiteral("Nytt"));
    ui_.tbNew->setObjectName(QStringLiteral("tbNew"));
    ui_.tbEdit = toolBar->addAction(QStringLiteral("Ändra"));
    ui_.tbEdit->setObjectName(QStringLiteral("tbEdit"));
    ui_.tbDelete = toolBar->addAction(QStringLiteral("Ta bort"));
    ui_.tbDelete->setObjectName(QStringLiteral("tbDelete"));

    ui_.lvRules = new QTreeWidget(this);
    ui_.lvRules->setObjectName(QStringLiteral("lvRules"));
    ui_.lvRules->setRootIsDecorated(false);
    ui_.lvRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.lvRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.lvRules->setHeaderLabels(
        { QStringLiteral("Datafält"), QStringLiteral("Villkor"), QStringLiteral("Värde") });

    // Both separators are accepted, as "|" becomes TAB before the split. rules() gives TABs back
    // in either case.
    const QString list = QString(rules).replace(QLatin1Char('|'), QLatin1Char('\t'));
    for (int i = 0, n = TabFieldCount(list); i < n; ++i) {
        const QString item = TabField(i, list);
        if (item.isEmpty())
            continue;
        // Only the first two colons divide an item, so the value may hold more: "Tid:>:10:30" has
        // a = 3 and b = 5, giving "Tid", ">" and "10:30". Without a colon the whole item is the
        // column; with just one, the value is empty.
        const qsizetype a = item.indexOf(QLatin1Char(':'));
        const qsizetype b = a < 0 ? -1 : item.indexOf(QLatin1Char(':'), a + 1);
        auto* row = new QTreeWidgetItem(ui_.lvRules);
        setRow(row, a < 0 ? item : item.left(a),
            a < 0 ? QString() : item.mid(a + 1, (b < 0 ? item.size() : b) - a - 1),
            b < 0 ? QString() : item.mid(b + 1));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(ui_.lvRules);
    layout->addWidget(okCancel(this, ui_.btOK, ui_.btCancel));
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.tbNew, &QAction::triggered, this, &TdlgRules::tbNewClick);
    connect(ui_.tbEdit, &QAction::triggered, this, &TdlgRules::tbEditClick);
    connect(ui_.tbDelete, &QAction::triggered, this, &TdlgRules::tbDeleteClick);
    connect(ui_.lvRules, &QTreeWidget::itemDoubleClicked, this, [this] { tbEditClick(); });
    connect(ui_.lvRules, &QTreeWidget::itemSelectionChanged, this, &TdlgRules::updateButtons);
    // No row is selected or current at the start, so change and delete stay disabled until the
    // user picks one.
    ui_.lvRules->clearSelection();
    ui_.lvRules->setCurrentItem(nullptr);
    ui_.tbEdit->setEnabled(false);
    ui_.tbDelete->setEnabled(false);
    resize(480, 300);
}

// Writes a whole rule row. The three texts are for the eye; the raw "column:operator:value" under
// ItemRole is what rules(), tbEditClick and tbDeleteClick read, so text and data must be set
// together.
void TdlgRules::setRow(QTreeWidgetItem* row, const QString& column, const QString& op, const QString& value)
{
    row->setText(0, captionOf(column, fieldCaptions_));
    row->setText(1, OperatorCaption(op));
    row->setText(2, value);
    row->setData(0, ItemRole, column + QLatin1Char(':') + op + QLatin1Char(':') + value);
}

// Joins the raw items in row order, so captions shown to the user do not get into the list. An
// empty tree gives an empty string.
QString TdlgRules::rules() const
{
    QStringList items;
    for (int i = 0; i < ui_.lvRules->topLevelItemCount(); ++i)
        items << ui_.lvRules->topLevelItem(i)->data(0, ItemRole).toString();
    return items.join(QLatin1Char('\t'));
}

// Runs on each selection change, and once more from tbDeleteClick after a row has gone.
void TdlgRules::updateButtons()
{
    const bool selected = !ui_.lvRules->selectedItems().isEmpty();
    ui_.tbEdit->setEnabled(selected);
    ui_.tbDelete->setEnabled(selected);
}

void TdlgRules::tbNewClick()
{
    // The editor starts from an empty item and fills in the TAB-separated parts. The row is
    // created after it returns true, so Cancel leaves no blank row behind.
    QString item;
    if (!ruleEditor_(item, fieldCaptions_, 1))
        return;
    auto* row = new QTreeWidgetItem(ui_.lvRules);
    setRow(row, TabField(0, item), TabField(1, item), TabField(2, item));
    ui_.lvRules->clearSelection();
    ui_.lvRules->setCurrentItem(row);
    row->setSelected(true);
}

void TdlgRules::tbEditClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lvRules->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    QString item = row->data(0, ItemRole).toString();
    // The row stores colons but the editor wants TABs. Just the first two colons are replaced, one
    // character for one, so b still holds after the write at a, and "Tid:>:10:30" keeps the colon
    // in its value.
    const qsizetype a = item.indexOf(QLatin1Char(':'));
    const qsizetype b = a < 0 ? -1 : item.indexOf(QLatin1Char(':'), a + 1);
    QString tabbed = item;
    if (a >= 0)
        tabbed[a] = QLatin1Char('\t');
    if (b >= 0)
        tabbed[b] = QLatin1Char('\t');
    if (!ruleEditor_(tabbed, fieldCaptions_, 0))
        return;
    // The same row is rewritten, so the rule keeps its place in the list.
    setRow(row, TabField(0, tabbed), TabField(1, tabbed), TabField(2, tabbed));
}

// Uses the rule editor in mode -1 as the confirmation box. Its text result is ignored; only the
// returned true lets the row go.
void TdlgRules::tbDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lvRules->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    QString tabbed = row->data(0, ItemRole).toString();
    const qsizetype a = tabbed.indexOf(QLatin1Char(':'));
    const qsizetype b = a < 0 ? -1 : tabbed.indexOf(QLatin1Char(':'), a + 1);
    if (a >= 0)
        tabbed[a] = QLatin1Char('\t');
    if (b >= 0)
        tabbed[b] = QLatin1Char('\t');
    if (!ruleEditor_(tabbed, fieldCaptions_, -1))
        return;
    // Deleting a QTreeWidgetItem also takes it out of its tree. If a current row remains it is
    // selected, so several rules can be deleted in a row without a new click.
    delete row;
    if (QTreeWidgetItem* focused = ui_.lvRules->currentItem())
        focused->setSelected(true);
    updateButtons();
}

// The dialog works on its own rows, and rules is replaced as a whole on OK, then with TAB
// separators even if it came in with "|".
bool EditRules(QString& rules, const QString& fieldCaptions)
{
    TdlgRules dialog(rules, fieldCaptions);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rules = dialog.rules();
    return true;
}

// --- TdlgSettingsTabs ----------------------------------------------------------------

TdlgSettingsTabs::TdlgSettingsTabs(int activeIndex, const QString& fieldCaptions, QWidget* parent)
    : QDialog(parent)
    , fieldCaptions_(fieldCaptions)
    , rulesEditor_(&EditRules)
{
    setObjectName(QStringLiteral("dlgSettingsTabs"));
    setWindowTitle(QStringLiteral("Flikar"));
    // The default picker, which setColourPicker can replace. The initial colour also goes into the
    // first custom slot, so it stays at hand while others are tried.
    colourPicker_ = [this](const QColor& initial) {
        QColorDialog::setCustomColor(0, initial);
        return QColorDialog::getColor(initial, this, QStringLiteral("Färg"));
    };

    ui_.tbTabs = new QToolBar(this);
    ui_.tbTabs->setObjectName(QStringLiteral("ToolBar1"));
    ui_.tbTabs->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ui_.tbNew = ui_.tbTabs->addAction(QStringLiteral("Ny"));
    ui_.tbNew->setObjectName(QStringLiteral("tbNew"));
    ui_.tbEdit = ui_.tbTabs->addAction(QStringLiteral("Ändra"));
    ui_.tbEdit->setObjectName(QStringLiteral("tbEdit"));
    ui_.tbDelete = ui_.tbTabs->addAction(QStringLiteral("Ta bort"));
    ui_.tbDelete->setObjectName(QStringLiteral("tbDelete"));
    ui_.tbTabs->addSeparator();
    ui_.tbUp = ui_.tbTabs->addAction(QStringLiteral("Upp"));
    ui_.tbUp->setObjectName(QStringLiteral("tbUp"));
    ui_.tbDown = ui_.tbTabs->addAction(QStringLiteral("Ner"));
    ui_.tbDown->setObjectName(QStringLiteral("tbDown"));

    ui_.lvTabs = new QTreeWidget(this);
    ui_.lvTabs->setObjectName(QStringLiteral("lvTabs"));
    ui_.lvTabs->setRootIsDecorated(false);
    ui_.lvTabs->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-click is not an edit trigger, because on column 1 it opens the rule list. A caption
    // edit starts with the platform's edit key, a click on a selected row, or miRename.
    ui_.lvTabs->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    ui_.lvTabs->setHeaderLabels({ QStringLiteral("Flik"), QStringLiteral("Regler") });
    ui_.lvTabs->header()->resizeSection(0, 180);
    // With this policy the actions added to the tree below form its context menu.
    ui_.lvTabs->setContextMenuPolicy(Qt::ActionsContextMenu);
    ui_.miRename = new QAction(QStringLiteral("Byt namn"), this);
    ui_.miRename->setObjectName(QStringLiteral("miRename"));
    ui_.miColour = new QAction(QStringLiteral("Byt färg..."), this);
    ui_.miColour->setObjectName(QStringLiteral("miColour"));
    ui_.lvTabs->addAction(ui_.miRename);
    ui_.lvTabs->addAction(ui_.miColour);

    // Rows: the shown tabs, the other captioned tabs, the built-in tabs not yet listed.
    const VisitTabTexts& model = VisitTabs();
    // Keys that already have a row. The loops below share this list so that a tab found in several
    // sources is not listed twice.
    QStringList listed;
    auto isListed = [&listed](const QString& key) {
        for (const QString& k : listed) {
            if (TextEqualsSwedish(k, key))
                return true;
        }
        return false;
    };
    // Shown tabs come first, checked and in bar order, which is why i can be compared with
    // activeIndex. With -1 no row matches and none is selected.
    const QStringList shown = VisitTabKeys();
    QTreeWidgetItem* activeRow = nullptr;
    for (int i = 0; i < shown.size(); ++i) {
        const QString& key = shown.at(i);
        // The model separates rules by "|" since TAB already separates its records; the rows hold
        // TABs, and storeRows turns them back.
        QTreeWidgetItem* row
            = addRow(key, VisitTabCaption(key), PipesToTabs(OwnTabRules(key)), OwnTabColour(key), true);
        if (i == activeIndex)
            activeRow = row;
        listed << key;
    }
    // Tabs that have a caption but are not shown get unchecked rows, so a hidden tab keeps its
    // caption, rules and colour and can be switched on again.
    for (int i = 0, n = TabFieldCount(model.captions); i < n; ++i) {
        const QString key = RecordKeyAt(i, model.captions);
        if (key.isEmpty() || isListed(key))
            continue;
        addRow(key, VisitTabCaption(key), PipesToTabs(OwnTabRules(key)), OwnTabColour(key), false);
        listed << key;
    }
    // Built-in tabs the model does not mention are offered unchecked under their default captions,
    // without rules or colour.
    const QString defaults = DefaultVisitTabCaptions();
    for (int i = 0, n = TabFieldCount(defaults); i < n; ++i) {
        const QString key = RecordKeyAt(i, defaults);
        if (isListed(key))
            continue;
        addRow(key, RecordValueAt(i, defaults), QString(), QString(), false);
        listed << key;
    }
    if (activeRow) {
        ui_.lvTabs->setCurrentItem(activeRow);
        activeRow->setSelected(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.tbTabs);
    layout->addWidget(ui_.lvTabs);
    layout->addWidget(okCancel(this, ui_.btOK, ui_.btCancel));
    connect(ui_.btOK, &QPushButton::clicked, this, [this] {
        // Taking the focus ends a caption edit in progress; moving the current
        // row away and back commits the editor even where no focus moves.
        ui_.btOK->setFocus();
        QTreeWidgetItem* current = ui_.lvTabs->currentItem();
        ui_.lvTabs->setCurrentItem(nullptr);
        ui_.lvTabs->setCurrentItem(current);
        accept();
    });
    connect(ui_.tbNew, &QAction::triggered, this, &TdlgSettingsTabs::tbNewClick);
    connect(ui_.tbEdit, &QAction::triggered, this, &TdlgSettingsTabs::tbEditClick);
    connect(ui_.tbDelete, &QAction::triggered, this, &TdlgSettingsTabs::tbDeleteClick);
    connect(ui_.tbUp, &QAction::triggered, this, &TdlgSettingsTabs::tbUpClick);
    connect(ui_.tbDown, &QAction::triggered, this, &TdlgSettingsTabs::tbDownClick);
    connect(ui_.miRename, &QAction::triggered, this, &TdlgSettingsTabs::miRenameClick);
    connect(ui_.miColour, &QAction::triggered, this, &TdlgSettingsTabs::miColourClick);
    connect(ui_.lvTabs, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
        if (column == 1)
            tbEditClick();
    });
    connect(ui_.lvTabs, &QTreeWidget::itemSelectionChanged, this, &TdlgSettingsTabs::updateButtons);
    // The active row was selected before the signal was connected, so the buttons need this first
    // call.
    updateButtons();
    resize(520, 360);
}

// Appends a row. Key and colour must be stored before setRowIcon, which reads both back from the
// row. An empty key marks a tab made in this dialog; storeRows gives it a real one.
QTreeWidgetItem* TdlgSettingsTabs::addRow(
    const QString& key, const QString& caption, const QString& rules, const QString& colour, bool checked)
{
    auto* row = new QTreeWidgetItem(ui_.lvTabs);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    row->setText(0, caption);
    row->setData(0, KeyRole, key);
    row->setData(0, RulesRole, rules);
    row->setData(0, ColourRole, colour);
    row->setText(1, RulesToText(rules, fieldCaptions_));
    setRowIcon(row);
    return row;
}

// An own tab, or a row still without a key, gets an icon made from the row's colour and not the
// model's, so a new colour shows before anything is saved.
void TdlgSettingsTabs::setRowIcon(QTreeWidgetItem* row) const
{
    const QString key = rowKey(row);
    const int icon = key.isEmpty() ? kOwnTabIcon : VisitTabIcon(key);
    row->setIcon(
        0, icon == kOwnTabIcon ? VisitTabIconFor(QStringLiteral("Egen"), rowColour(row)) : TabIcon(icon));
    // The built-in tabs are shown in grey: only own tabs have rules and colours.
    if (icon >= 0 && icon < kOwnTabIcon) {
        row->setForeground(0, QColor(Qt::gray));
        row->setForeground(1, QColor(Qt::gray));
    }
}

QString TdlgSettingsTabs::rowKey(const QTreeWidgetItem* row)
{
    return row ? row->data(0, KeyRole).toString() : QString();
}

QString TdlgSettingsTabs::rowRules(const QTreeWidgetItem* row)
{
    return row ? row->data(0, RulesRole).toString() : QString();
}

QString TdlgSettingsTabs::rowColour(const QTreeWidgetItem* row)
{
    return row ? row->data(0, ColourRole).toString() : QString();
}

// The key decides what may be done: rules, deletion and colour need an own tab, while any row can
// be renamed. Moves stop at the ends: of three rows, index 0 can only go down and index 2 only up.
void TdlgSettingsTabs::updateButtons()
{
    const QList<QTreeWidgetItem*> selected = ui_.lvTabs->selectedItems();
    QTreeWidgetItem* row = selected.isEmpty() ? nullptr : selected.first();
    const bool own = row && IsOwnTabKey(rowKey(row));
    const int index = row ? ui_.lvTabs->indexOfTopLevelItem(row) : -1;
    ui_.tbEdit->setEnabled(own);
    ui_.tbDelete->setEnabled(own);
    ui_.miColour->setEnabled(own);
    ui_.tbUp->setEnabled(row && index > 0);
    ui_.tbDown->setEnabled(row && index < ui_.lvTabs->topLevelItemCount() - 1);
    ui_.miRename->setEnabled(row != nullptr);
}

// Asks for the rules first; if they are accepted, adds a checked row with a default caption and
// opens that caption for typing.
void TdlgSettingsTabs::tbNewClick()
{
    QString rules;
    if (!rulesEditor_(rules, fieldCaptions_))
        return;
    QTreeWidgetItem* row = addRow(QString(), QStringLiteral("Egen flik"), rules, QString(), true);
    ui_.lvTabs->clearSelection();
    ui_.lvTabs->setCurrentItem(row);
    row->setSelected(true);
    ui_.lvTabs->editItem(row, 0);
}

// The key is tested here as well as in updateButtons, because a double-click on column 1 comes
// here without passing the button.
void TdlgSettingsTabs::tbEditClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lvTabs->selectedItems();
    if (selected.isEmpty() || !IsOwnTabKey(rowKey(selected.first())))
        return;
    QTreeWidgetItem* row = selected.first();
    QString rules = rowRules(row);
    if (!rulesEditor_(rules, fieldCaptions_))
        return;
    // Data and text change together: storeRows saves the role, while the user sees the text.
    row->setData(0, RulesRole, rules);
    row->setText(1, RulesToText(rules, fieldCaptions_));
}

void TdlgSettingsTabs::tbDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lvTabs->selectedItems();
    if (selected.isEmpty() || !IsOwnTabKey(rowKey(selected.first())))
        return;
    if (Prompt::ask(QStringLiteral("Är du säker på att du vill ta bort den här fliken?"), QString(),
            MB_YESNO | MB_ICONQUESTION, 0)
        != IDYES)
        return;
    // Only the row goes now. The model keeps the tab until storeRows, so cancelling the dialog
    // undoes the deletion.
    delete selected.first();
    if (QTreeWidgetItem* focused = ui_.lvTabs->currentItem())
        focused->setSelected(true);
    updateButtons();
}

// Shifts the selected row by one step up (-1) or down (1); a step past either end does nothing.
void TdlgSettingsTabs::moveSelected(int by)
{
    const QList<QTreeWidgetItem*> selected = ui_.lvTabs->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    const int from = ui_.lvTabs->indexOfTopLevelItem(row);
    const int to = from + by;
    if (to < 0 || to >= ui_.lvTabs->topLevelItemCount())
        return;
    // Taking the row out shortens the list, yet the target still fits: with three rows, moving
    // index 1 down gives to = 2, two rows remain, and inserting at 2 appends. The tree gives up
    // ownership in between, so the row must go back in.
    ui_.lvTabs->takeTopLevelItem(from);
    ui_.lvTabs->insertTopLevelItem(to, row);
    // The moved row is made current and selected again, so pressing the same button repeatedly
    // keeps moving it.
    ui_.lvTabs->clearSelection();
    ui_.lvTabs->setCurrentItem(row);
    row->setSelected(true);
    updateButtons();
}

void TdlgSettingsTabs::tbUpClick()
{
    moveSelected(-1);
}

void TdlgSettingsTabs::tbDownClick()
{
    moveSelected(1);
}

void TdlgSettingsTabs::miRenameClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lvTabs->selectedItems();
    if (!selected.isEmpty())
        ui_.lvTabs->editItem(selected.first(), 0);
}

void TdlgSettingsTabs::miColourClick()
{
    const QList<QTreeWidgetItem*> selected = ui_.lvTabs->selectedItems();
    if (selected.isEmpty() || !IsOwnTabKey(rowKey(selected.first())))
        return;
    QTreeWidgetItem* row = selected.first();
    // The plain colour is the starting point when the row's colour text is empty or cannot be
    // parsed.
    QColor initial = PlainOwnTabColour();
    int r = 0, g = 0, b = 0;
    if (ParseHexRgb(rowColour(row), r, g, b))
        initial = QColor(r, g, b);
    const QColor chosen = colourPicker_(initial);
    if (!chosen.isValid())
        return;
    // The plain colour is stored as an empty text, the same as no choice at all. rgb() ignores
    // alpha, so only the visible colour is compared.
    row->setData(0, ColourRole, chosen.rgb() == PlainOwnTabColour().rgb() ? QString() : hexOf(chosen));
    setRowIcon(row);
}

// Builds new texts from the rows alone, so a deleted tab drops out. Own tabs are numbered afresh
// in row order: once Egen1 is deleted, the former Egen2 is saved as Egen1 together with its
// caption, rules and colour. Built-in tabs keep their keys.
void TdlgSettingsTabs::storeRows() const
{
    VisitTabTexts texts;
    QStringList shown;
    int own = 0;
    for (int i = 0; i < ui_.lvTabs->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = ui_.lvTabs->topLevelItem(i);
        QString key = rowKey(row);
        if (key.isEmpty() || IsOwnTabKey(key)) {
            // The new key must be set before the lines below use it, or the shown list and the
            // captions would point to the old number.
            key = QStringLiteral("Egen") + QString::number(++own);
            texts.rules = SetRecordValue(key, TabsToPipes(rowRules(row)), texts.rules);
            texts.iconColours = SetRecordValue(key, rowColour(row), texts.iconColours);
        }
        // Row order becomes bar order. An unchecked row is left out of the bar but still saves its
        // caption, which brings it back as a row next time.
        if (row->checkState(0) == Qt::Checked)
            shown << key;
        texts.captions = SetRecordValue(key, row->text(0), texts.captions);
    }
    texts.tabs = shown.join(QLatin1Char('\t'));
    SetVisitTabs(texts);
}

// --- the tab bar ---------------------------------------------------------------------

void BuildVisitTabs(QTabBar* tabBar)
{
    if (!tabBar)
        return;
    // Held until the function returns, since removing and adding tabs would otherwise send
    // currentChanged from a half-built bar.
    const QSignalBlocker hold(tabBar);
    // The index and the captions have to be read before the tabs are removed; the old captions
    // carry the counts.
    const int active = tabBar->currentIndex();
    QStringList shownCaptions;
    for (int i = 0; i < tabBar->count(); ++i)
        shownCaptions << tabBar->tabText(i);
    const QStringList captions = BuildVisitTabCaptions(shownCaptions);
    const QStringList keys = VisitTabKeys();
    while (tabBar->count() > 0)
        tabBar->removeTab(tabBar->count() - 1);
    for (int i = 0; i < keys.size(); ++i) {
        // value(i) gives an empty caption if there are fewer captions than keys, where at(i) would
        // be out of range.
        const int index
            = tabBar->addTab(VisitTabIconFor(keys.at(i), OwnTabColour(keys.at(i))), captions.value(i));
        // The key travels with the tab, so a tab can be identified without its caption, which the
        // user may change.
        tabBar->setTabData(index, keys.at(i));
    }
    // Keeps the position, clamped to the new bar: index 4 with three tabs left becomes 2, and -1
    // becomes 0.
    if (tabBar->count() > 0)
        tabBar->setCurrentIndex(qBound(0, active, tabBar->count() - 1));
    // With the signals held, nobody hears of the new index, so it is passed on here; an empty bar
    // gives -1.
    SetCurrentVisitTabIndex(tabBar->currentIndex());
}

// storeRows must run before BuildVisitTabs, which reads the model. Without a bar the model can
// still be edited: the dialog has no parent, no row is preselected, and the rebuild returns at
// once.
bool EditVisitTabs(QTabBar* tabBar, const QString& fieldCaptions)
{
    TdlgSettingsTabs dialog(
        tabBar ? tabBar->currentIndex() : -1, fieldCaptions, tabBar ? tabBar->window() : nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.storeRows();
    BuildVisitTabs(tabBar);
    return true;
}
