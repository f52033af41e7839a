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

constexpr int KeyRole = Qt::UserRole + 1;
constexpr int RulesRole = Qt::UserRole + 2;
constexpr int ColourRole = Qt::UserRole + 3;
constexpr int ItemRole = Qt::UserRole + 4;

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
        if (entry.isEmpty())
            continue;
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq < 0)
            entries.append({ entry, entry });
        else
            entries.append({ entry.left(eq), entry.mid(eq + 1) });
    }
    return entries;
}

QString captionOf(const QString& column, const QString& record)
{
    for (const CaptionEntry& e : captionEntries(record)) {
        if (TextEqualsSwedish(e.column, column))
            return e.caption;
    }
    return column;
}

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
    laField = new QLabel(QStringLiteral("Fält"), this);
    laField->setObjectName(QStringLiteral("laField"));
    cbField = new QComboBox(this);
    cbField->setObjectName(QStringLiteral("cbField"));
    cbCondition = new QComboBox(this);
    cbCondition->setObjectName(QStringLiteral("cbCondition"));
    edValue = new QLineEdit(this);
    edValue->setObjectName(QStringLiteral("edValue"));
    auto* laCondition = new QLabel(QStringLiteral("Villkor"), this);
    laCondition->setObjectName(QStringLiteral("laCondition"));
    auto* laValue = new QLabel(QStringLiteral("Värde"), this);
    laValue->setObjectName(QStringLiteral("laValue"));

    for (const CaptionEntry& e : captionEntries(fieldCaptions))
        cbField->addItem(e.caption, e.column);
    for (const QString& op : RuleOperatorList())
        cbCondition->addItem(OperatorCaption(op), op);

    const QString column = TabField(0, item);
    const QString op = TabField(1, item);
    int fieldIndex = 0;
    for (int i = 0; i < cbField->count(); ++i) {
        if (TextEqualsSwedish(cbField->itemData(i).toString(), column)) {
            fieldIndex = i;
            break;
        }
    }
    cbField->setCurrentIndex(cbField->count() > 0 ? fieldIndex : -1);
    const int opIndex = cbCondition->findText(OperatorCaption(op));
    cbCondition->setCurrentIndex(opIndex < 0 ? 0 : opIndex);
    edValue->setText(TabField(2, item));

    if (mode == -1) {
        cbField->setEnabled(false);
        cbCondition->setEnabled(false);
        edValue->setEnabled(false);
    }

    auto* form = new QFormLayout;
    form->addRow(laField, cbField);
    form->addRow(laCondition, cbCondition);
    form->addRow(laValue, edValue);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this, btOK, btCancel));
    connect(btOK, &QPushButton::clicked, this, &TdlgEditRuleGen::btOKClick);
    setMinimumWidth(360);
}

QString TdlgEditRuleGen::item() const
{
    QString column = cbField->currentData().toString();
    if (column.isEmpty())
        column = cbField->currentText();
    return column + QLatin1Char('\t') + OperatorFromCaption(cbCondition->currentText()) + QLatin1Char('\t')
        + edValue->text();
}

void TdlgEditRuleGen::btOKClick()
{
    if (cbField->currentIndex() < 0 || cbField->currentText().isEmpty()) {
        Prompt::ask(FormatTextOrAsIs(QStringLiteral("%s måste anges"), { laField->text() }), QString(),
            MB_OK | MB_ICONINFORMATION, 0);
        cbField->setFocus();
        return;
    }
    accept();
}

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
    tbNew = toolBar->addAction(QStringLiteral("Nytt"));
    tbNew->setObjectName(QStringLiteral("tbNew"));
    tbEdit = toolBar->addAction(QStringLiteral("Ändra"));
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    tbDelete = toolBar->addAction(QStringLiteral("Ta bort"));
    tbDelete->setObjectName(QStringLiteral("tbDelete"));

    lvRules = new QTreeWidget(this);
    lvRules->setObjectName(QStringLiteral("lvRules"));
    lvRules->setRootIsDecorated(false);
    lvRules->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvRules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvRules->setHeaderLabels(
        { QStringLiteral("Datafält"), QStringLiteral("Villkor"), QStringLiteral("Värde") });

    const QString list = QString(rules).replace(QLatin1Char('|'), QLatin1Char('\t'));
    for (int i = 0, n = TabFieldCount(list); i < n; ++i) {
        const QString item = TabField(i, list);
        if (item.isEmpty())
            continue;
        const qsizetype a = item.indexOf(QLatin1Char(':'));
        const qsizetype b = a < 0 ? -1 : item.indexOf(QLatin1Char(':'), a + 1);
        auto* row = new QTreeWidgetItem(lvRules);
        setRow(row, a < 0 ? item : item.left(a),
            a < 0 ? QString() : item.mid(a + 1, (b < 0 ? item.size() : b) - a - 1),
            b < 0 ? QString() : item.mid(b + 1));
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolBar);
    layout->addWidget(lvRules);
    layout->addWidget(okCancel(this, btOK, btCancel));
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(tbNew, &QAction::triggered, this, &TdlgRules::tbNewClick);
    connect(tbEdit, &QAction::triggered, this, &TdlgRules::tbEditClick);
    connect(tbDelete, &QAction::triggered, this, &TdlgRules::tbDeleteClick);
    connect(lvRules, &QTreeWidget::itemDoubleClicked, this, [this] { tbEditClick(); });
    connect(lvRules, &QTreeWidget::itemSelectionChanged, this, &TdlgRules::updateButtons);
    lvRules->clearSelection();
    lvRules->setCurrentItem(nullptr);
    tbEdit->setEnabled(false);
    tbDelete->setEnabled(false);
    resize(480, 300);
}

void TdlgRules::setRow(QTreeWidgetItem* row, const QString& column, const QString& op, const QString& value)
{
    row->setText(0, captionOf(column, fieldCaptions_));
    row->setText(1, OperatorCaption(op));
    row->setText(2, value);
    row->setData(0, ItemRole, column + QLatin1Char(':') + op + QLatin1Char(':') + value);
}

QString TdlgRules::rules() const
{
    QStringList items;
    for (int i = 0; i < lvRules->topLevelItemCount(); ++i)
        items << lvRules->topLevelItem(i)->data(0, ItemRole).toString();
    return items.join(QLatin1Char('\t'));
}

void TdlgRules::updateButtons()
{
    const bool selected = !lvRules->selectedItems().isEmpty();
    tbEdit->setEnabled(selected);
    tbDelete->setEnabled(selected);
}

void TdlgRules::tbNewClick()
{
    QString item;
    if (!ruleEditor_(item, fieldCaptions_, 1))
        return;
    auto* row = new QTreeWidgetItem(lvRules);
    setRow(row, TabField(0, item), TabField(1, item), TabField(2, item));
    lvRules->clearSelection();
    lvRules->setCurrentItem(row);
    row->setSelected(true);
}

void TdlgRules::tbEditClick()
{
    const QList<QTreeWidgetItem*> selected = lvRules->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    QString item = row->data(0, ItemRole).toString();
    const qsizetype a = item.indexOf(QLatin1Char(':'));
    const qsizetype b = a < 0 ? -1 : item.indexOf(QLatin1Char(':'), a + 1);
    QString tabbed = item;
    if (a >= 0)
        tabbed[a] = QLatin1Char('\t');
    if (b >= 0)
        tabbed[b] = QLatin1Char('\t');
    if (!ruleEditor_(tabbed, fieldCaptions_, 0))
        return;
    setRow(row, TabField(0, tabbed), TabField(1, tabbed), TabField(2, tabbed));
}

void TdlgRules::tbDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = lvRules->selectedItems();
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
    delete row;
    if (QTreeWidgetItem* focused = lvRules->currentItem())
        focused->setSelected(true);
    updateButtons();
}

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
    colourPicker_ = [this](const QColor& initial) {
        QColorDialog::setCustomColor(0, initial);
        return QColorDialog::getColor(initial, this, QStringLiteral("Färg"));
    };

    tbTabs = new QToolBar(this);
    tbTabs->setObjectName(QStringLiteral("ToolBar1"));
    tbTabs->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbNew = tbTabs->addAction(QStringLiteral("Ny"));
    tbNew->setObjectName(QStringLiteral("tbNew"));
    tbEdit = tbTabs->addAction(QStringLiteral("Ändra"));
    tbEdit->setObjectName(QStringLiteral("tbEdit"));
    tbDelete = tbTabs->addAction(QStringLiteral("Ta bort"));
    tbDelete->setObjectName(QStringLiteral("tbDelete"));
    tbTabs->addSeparator();
    tbUp = tbTabs->addAction(QStringLiteral("Upp"));
    tbUp->setObjectName(QStringLiteral("tbUp"));
    tbDown = tbTabs->addAction(QStringLiteral("Ner"));
    tbDown->setObjectName(QStringLiteral("tbDown"));

    lvTabs = new QTreeWidget(this);
    lvTabs->setObjectName(QStringLiteral("lvTabs"));
    lvTabs->setRootIsDecorated(false);
    lvTabs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTabs->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    lvTabs->setHeaderLabels({ QStringLiteral("Flik"), QStringLiteral("Regler") });
    lvTabs->header()->resizeSection(0, 180);
    lvTabs->setContextMenuPolicy(Qt::ActionsContextMenu);
    miRename = new QAction(QStringLiteral("Byt namn"), this);
    miRename->setObjectName(QStringLiteral("miRename"));
    miColour = new QAction(QStringLiteral("Byt färg..."), this);
    miColour->setObjectName(QStringLiteral("miColour"));
    lvTabs->addAction(miRename);
    lvTabs->addAction(miColour);

    // Rows: the shown tabs, the other captioned tabs, the built-in tabs not yet listed.
    const VisitTabTexts& model = VisitTabs();
    QStringList listed;
    auto isListed = [&listed](const QString& key) {
        for (const QString& k : listed) {
            if (TextEqualsSwedish(k, key))
                return true;
        }
        return false;
    };
    const QStringList shown = VisitTabKeys();
    QTreeWidgetItem* activeRow = nullptr;
    for (int i = 0; i < shown.size(); ++i) {
        const QString& key = shown.at(i);
        QTreeWidgetItem* row
            = addRow(key, VisitTabCaption(key), PipesToTabs(OwnTabRules(key)), OwnTabColour(key), true);
        if (i == activeIndex)
            activeRow = row;
        listed << key;
    }
    for (int i = 0, n = TabFieldCount(model.captions); i < n; ++i) {
        const QString key = RecordKeyAt(i, model.captions);
        if (key.isEmpty() || isListed(key))
            continue;
        addRow(key, VisitTabCaption(key), PipesToTabs(OwnTabRules(key)), OwnTabColour(key), false);
        listed << key;
    }
    const QString defaults = DefaultVisitTabCaptions();
    for (int i = 0, n = TabFieldCount(defaults); i < n; ++i) {
        const QString key = RecordKeyAt(i, defaults);
        if (isListed(key))
            continue;
        addRow(key, RecordValueAt(i, defaults), QString(), QString(), false);
        listed << key;
    }
    if (activeRow) {
        lvTabs->setCurrentItem(activeRow);
        activeRow->setSelected(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tbTabs);
    layout->addWidget(lvTabs);
    layout->addWidget(okCancel(this, btOK, btCancel));
    connect(btOK, &QPushButton::clicked, this, [this] {
        // Taking the focus ends a caption edit in progress; moving the current
        // row away and back commits the editor even where no focus moves.
        btOK->setFocus();
        QTreeWidgetItem* current = lvTabs->currentItem();
        lvTabs->setCurrentItem(nullptr);
        lvTabs->setCurrentItem(current);
        accept();
    });
    connect(tbNew, &QAction::triggered, this, &TdlgSettingsTabs::tbNewClick);
    connect(tbEdit, &QAction::triggered, this, &TdlgSettingsTabs::tbEditClick);
    connect(tbDelete, &QAction::triggered, this, &TdlgSettingsTabs::tbDeleteClick);
    connect(tbUp, &QAction::triggered, this, &TdlgSettingsTabs::tbUpClick);
    connect(tbDown, &QAction::triggered, this, &TdlgSettingsTabs::tbDownClick);
    connect(miRename, &QAction::triggered, this, &TdlgSettingsTabs::miRenameClick);
    connect(miColour, &QAction::triggered, this, &TdlgSettingsTabs::miColourClick);
    connect(lvTabs, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int column) {
        if (column == 1)
            tbEditClick();
    });
    connect(lvTabs, &QTreeWidget::itemSelectionChanged, this, &TdlgSettingsTabs::updateButtons);
    updateButtons();
    resize(520, 360);
}

QTreeWidgetItem* TdlgSettingsTabs::addRow(
    const QString& key, const QString& caption, const QString& rules, const QString& colour, bool checked)
{
    auto* row = new QTreeWidgetItem(lvTabs);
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

void TdlgSettingsTabs::updateButtons()
{
    const QList<QTreeWidgetItem*> selected = lvTabs->selectedItems();
    QTreeWidgetItem* row = selected.isEmpty() ? nullptr : selected.first();
    const bool own = row && IsOwnTabKey(rowKey(row));
    const int index = row ? lvTabs->indexOfTopLevelItem(row) : -1;
    tbEdit->setEnabled(own);
    tbDelete->setEnabled(own);
    miColour->setEnabled(own);
    tbUp->setEnabled(row && index > 0);
    tbDown->setEnabled(row && index < lvTabs->topLevelItemCount() - 1);
    miRename->setEnabled(row != nullptr);
}

void TdlgSettingsTabs::tbNewClick()
{
    QString rules;
    if (!rulesEditor_(rules, fieldCaptions_))
        return;
    QTreeWidgetItem* row = addRow(QString(), QStringLiteral("Egen flik"), rules, QString(), true);
    lvTabs->clearSelection();
    lvTabs->setCurrentItem(row);
    row->setSelected(true);
    lvTabs->editItem(row, 0);
}

void TdlgSettingsTabs::tbEditClick()
{
    const QList<QTreeWidgetItem*> selected = lvTabs->selectedItems();
    if (selected.isEmpty() || !IsOwnTabKey(rowKey(selected.first())))
        return;
    QTreeWidgetItem* row = selected.first();
    QString rules = rowRules(row);
    if (!rulesEditor_(rules, fieldCaptions_))
        return;
    row->setData(0, RulesRole, rules);
    row->setText(1, RulesToText(rules, fieldCaptions_));
}

void TdlgSettingsTabs::tbDeleteClick()
{
    const QList<QTreeWidgetItem*> selected = lvTabs->selectedItems();
    if (selected.isEmpty() || !IsOwnTabKey(rowKey(selected.first())))
        return;
    if (Prompt::ask(QStringLiteral("Är du säker på att du vill ta bort den här fliken?"), QString(),
            MB_YESNO | MB_ICONQUESTION, 0)
        != IDYES)
        return;
    delete selected.first();
    if (QTreeWidgetItem* focused = lvTabs->currentItem())
        focused->setSelected(true);
    updateButtons();
}

void TdlgSettingsTabs::moveSelected(int by)
{
    const QList<QTreeWidgetItem*> selected = lvTabs->selectedItems();
    if (selected.isEmpty())
        return;
    QTreeWidgetItem* row = selected.first();
    const int from = lvTabs->indexOfTopLevelItem(row);
    const int to = from + by;
    if (to < 0 || to >= lvTabs->topLevelItemCount())
        return;
    lvTabs->takeTopLevelItem(from);
    lvTabs->insertTopLevelItem(to, row);
    lvTabs->clearSelection();
    lvTabs->setCurrentItem(row);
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
    const QList<QTreeWidgetItem*> selected = lvTabs->selectedItems();
    if (!selected.isEmpty())
        lvTabs->editItem(selected.first(), 0);
}

void TdlgSettingsTabs::miColourClick()
{
    const QList<QTreeWidgetItem*> selected = lvTabs->selectedItems();
    if (selected.isEmpty() || !IsOwnTabKey(rowKey(selected.first())))
        return;
    QTreeWidgetItem* row = selected.first();
    QColor initial = PlainOwnTabColour();
    int r = 0, g = 0, b = 0;
    if (ParseHexRgb(rowColour(row), r, g, b))
        initial = QColor(r, g, b);
    const QColor chosen = colourPicker_(initial);
    if (!chosen.isValid())
        return;
    row->setData(0, ColourRole, chosen.rgb() == PlainOwnTabColour().rgb() ? QString() : hexOf(chosen));
    setRowIcon(row);
}

void TdlgSettingsTabs::storeRows() const
{
    VisitTabTexts texts;
    QStringList shown;
    int own = 0;
    for (int i = 0; i < lvTabs->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvTabs->topLevelItem(i);
        QString key = rowKey(row);
        if (key.isEmpty() || IsOwnTabKey(key)) {
            key = QStringLiteral("Egen") + QString::number(++own);
            texts.rules = SetRecordValue(key, TabsToPipes(rowRules(row)), texts.rules);
            texts.iconColours = SetRecordValue(key, rowColour(row), texts.iconColours);
        }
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
    const QSignalBlocker hold(tabBar);
    const int active = tabBar->currentIndex();
    QStringList shownCaptions;
    for (int i = 0; i < tabBar->count(); ++i)
        shownCaptions << tabBar->tabText(i);
    const QStringList captions = BuildVisitTabCaptions(shownCaptions);
    const QStringList keys = VisitTabKeys();
    while (tabBar->count() > 0)
        tabBar->removeTab(tabBar->count() - 1);
    for (int i = 0; i < keys.size(); ++i) {
        const int index
            = tabBar->addTab(VisitTabIconFor(keys.at(i), OwnTabColour(keys.at(i))), captions.value(i));
        tabBar->setTabData(index, keys.at(i));
    }
    if (tabBar->count() > 0)
        tabBar->setCurrentIndex(qBound(0, active, tabBar->count() - 1));
    SetCurrentVisitTabIndex(tabBar->currentIndex());
}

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
