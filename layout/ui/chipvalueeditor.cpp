/*
 * Lets the user edit the values behind a chip layout's keys and data fields, and its password.
 * EditMifareDatafields opens the layout, checks the password, hands a copy to ChipValueDialog and
 * writes that copy back only after OK. A row keeps its true value in an item role, while the
 * visible column shows a masked or captioned version, so the saved record is built from the role
 * and never from the visible text. Changes to a row pass through setRowValue, which keeps the two
 * in step. The hooks, where set, replace the boxes and the dialog loop used by default.
 */
#include "layout/ui/chipvalueeditor.h"

#include "foundation/md5text.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/gendialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kShownColumn = 1;
// Both roles are kept on column 0, although the value is shown in column 1.
constexpr int kStoredRole = Qt::UserRole + 1;
constexpr int kKeyRole = Qt::UserRole + 2;

// The entries of a data-field TAB list as (name, caption), caption empty without "=".
QList<std::pair<QString, QString>> entriesOf(const QString& fields)
{
    QList<std::pair<QString, QString>> entries;
    for (const QString& entry : fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // The first "=" divides the entry, so "a=b=c" gives the name "a" and the caption "b=c".
        entries.append(eq < 0 ? std::pair { entry, QString() } : std::pair { entry.left(eq), entry.mid(eq + 1) });
    }
    return entries;
}

// Separator rows ("-") are a line across the middle; key rows are shaded.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Painting happens cell by cell, so the value cell has to look at column 0 to learn what
        // kind of row it is in.
        const QString caption = index.sibling(index.row(), 0).data().toString();
        if (caption.startsWith(QLatin1Char('-'))) {
            painter->fillRect(option.rect, option.palette.base());
            const int y = option.rect.center().y();
            // Only the outer ends are drawn in by 4 pixels, so the pieces in the two cells meet as
            // one line.
            painter->drawLine(option.rect.left() + (index.column() == 0 ? 4 : 0), y,
                option.rect.right() - (index.column() == 1 ? 4 : 0), y);
            return;
        }
        QStyleOptionViewItem shaded = option;
        // The shade lies under the text, so it is filled before the base class draws the cell.
        if (index.sibling(index.row(), 0).data(kKeyRole).toBool())
            painter->fillRect(option.rect, option.palette.toolTipBase());
        QStyledItemDelegate::paint(painter, shaded, index);
    }
};

} // namespace

QString ShownChipValue(const QString& value, bool isKey, const QString& dataFieldList)
{
    // A key's fixed value gives twelve asterisks whatever its length, so the length does not show
    // either. An empty key stays empty, which tells the user that it has no value yet. A brace
    // marks a formula, which is shown as such for keys too.
    if (!value.contains(QLatin1Char('{')))
        return isKey && !value.isEmpty() ? QStringLiteral("************") : value;
    QString shown = value;
    // With the entries "ID=Kortnr" and "Namn", "{id} {Namn}" becomes "{Kortnr} {Namn}": names
    // match in any letter case, and one without a caption stays as it is. The braces are part of
    // the match, so a name is not replaced inside a longer one.
    for (const auto& [name, caption] : entriesOf(dataFieldList)) {
        if (!caption.isEmpty())
            shown.replace(QLatin1Char('{') + name + QLatin1Char('}'), QLatin1Char('{') + caption + QLatin1Char('}'), Qt::CaseInsensitive);
    }
    return shown;
}

// The layout is not owned and must outlive the dialog. A password change goes straight into it,
// while the row values reach it only when the caller fetches values() and sets them.
ChipValueDialog::ChipValueDialog(ChipLayout* layout, const QString& dataFieldList, const ChipValueEditorHooks& hooks, QWidget* parent)
    : QDialog(parent)
    , layout_(layout)
    , fields_(dataFieldList)
    , hooks_(hooks)
{
    setObjectName(QStringLiteral("dlgEditMifareDatafields"));
    setWindowTitle(QStringLiteral("Redigera chiplayout"));
    laFields_ = new QLabel(QStringLiteral("Variabler"), this);
    laFields_->setObjectName(QStringLiteral("laFields"));
    lvFields_ = new QTreeWidget(this);
    lvFields_->setObjectName(QStringLiteral("lvFields"));
    lvFields_->setHeaderLabels({ QStringLiteral("Namn"), QStringLiteral("Värde") });
    lvFields_->setRootIsDecorated(false);
    lvFields_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A view does not take ownership of its delegate, so the tree is made the delegate's parent.
    lvFields_->setItemDelegate(new RowDelegate(lvFields_));
    lvFields_->setContextMenuPolicy(Qt::CustomContextMenu);
    lvFields_->header()->resizeSection(0, 160);
    btEdit_ = new QToolButton(this);
    btEdit_->setObjectName(QStringLiteral("btEdit"));
    btEdit_->setText(QStringLiteral("Ändra"));
    btPassword_ = new QToolButton(this);
    btPassword_->setObjectName(QStringLiteral("btPassword"));
    btPassword_->setText(QStringLiteral("Ändra lösenord"));
    btOK_ = new QPushButton(QStringLiteral("OK"), this);
    btOK_->setObjectName(QStringLiteral("btOK"));
    btOK_->setDefault(true);
    btCancel_ = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel_->setObjectName(QStringLiteral("btCancel"));

    pmFieldDefinition_ = new QMenu(this);
    pmFieldDefinition_->setObjectName(QStringLiteral("pmFieldDefinition"));
    QAction* clear = pmFieldDefinition_->addAction(QStringLiteral("(Ingenting)"));
    clear->setObjectName(QStringLiteral("miFieldDefinitionClear"));
    pmFieldDefinition_->addSeparator();
    QAction* edit = pmFieldDefinition_->addAction(QStringLiteral("Ändra"));
    edit->setObjectName(QStringLiteral("miFieldDefinitionEdit"));
    pmFieldDefinition_->addSeparator();
    QMenu* dataFields = pmFieldDefinition_->addMenu(QStringLiteral("Datafält"));
    dataFields->setObjectName(QStringLiteral("miFieldDefinitionDatafield"));
    for (const auto& [name, caption] : entriesOf(dataFieldList)) {
        QAction* item = dataFields->addAction(QLatin1Char('{') + (caption.isEmpty() ? name : caption) + QLatin1Char('}'));
        item->setToolTip(name);
        // The name is copied into the lambda, since the list being looped over is gone when the
        // menu is used. The stored formula gets the name; the caption is only for showing.
        connect(item, &QAction::triggered, this, [this, field = name] { useDataField(field); });
    }
    connect(clear, &QAction::triggered, this, &ChipValueDialog::clearSelected);
    connect(edit, &QAction::triggered, this, &ChipValueDialog::editSelected);
    connect(btEdit_, &QToolButton::clicked, this, &ChipValueDialog::editSelected);
    connect(btPassword_, &QToolButton::clicked, this, &ChipValueDialog::changePassword);
    connect(btOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvFields_, &QTreeWidget::itemDoubleClicked, this, &ChipValueDialog::editSelected);
    connect(lvFields_, &QTreeWidget::itemSelectionChanged, this, &ChipValueDialog::updateButtons);
    // The tree reports the point in the coordinates of its viewport, which starts below the
    // header, so the viewport has to do the mapping.
    connect(lvFields_, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { pmFieldDefinition_->popup(lvFields_->viewport()->mapToGlobal(at)); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btEdit_);
    buttons->addWidget(btPassword_);
    buttons->addStretch();
    buttons->addWidget(btOK_);
    buttons->addWidget(btCancel_);
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->addWidget(laFields_);
    layoutBox->addWidget(lvFields_);
    layoutBox->addLayout(buttons);
    resize(460, 340);

    // The rows are added after the widgets are made, because setRowValue updates btEdit_. Keys
    // come first, and the separator follows only if there are keys.
    QStringList keys;
    QStringList fieldNames;
    layout_->placeholders(&keys, &fieldNames);
    for (const QString& key : keys)
        addRow(key, GetRecordValue(key, layout_->values()), true);
    if (!keys.isEmpty())
        addRow(QStringLiteral("-"), QString(), false);
    for (const QString& field : fieldNames)
        addRow(field, GetRecordValue(field, layout_->values()), false);
    updateButtons();
}

// A name that starts with "-" makes a separator: it gets no stored value and no item flags, so it
// cannot be selected.
void ChipValueDialog::addRow(const QString& name, const QString& value, bool isKey)
{
    auto* row = new QTreeWidgetItem(lvFields_, { name, QString() });
    // Must be set before setRowValue, which reads it to decide whether to mask the value.
    row->setData(0, kKeyRole, isKey);
    if (!name.startsWith(QLatin1Char('-')))
        setRowValue(row, value);
    else
        row->setFlags(Qt::NoItemFlags);
}

void ChipValueDialog::setRowValue(QTreeWidgetItem* row, const QString& value)
{
    row->setData(0, kStoredRole, value);
    row->setText(kShownColumn, ShownChipValue(value, row->data(0, kKeyRole).toBool(), fields_));
    updateButtons();
}

QString ChipValueDialog::values() const
{
    // The record is built from nothing on each call, so only names that have a row get into it.
    QString record;
    for (int i = 0; i < lvFields_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = lvFields_->topLevelItem(i);
        if (!row->text(0).startsWith(QLatin1Char('-')))
            record = SetRecordValue(row->text(0), row->data(0, kStoredRole).toString(), record);
    }
    return record;
}

void ChipValueDialog::editSelected()
{
    QTreeWidgetItem* row = lvFields_->currentItem();
    // The button is disabled for such rows, but the menu and a double click come here without
    // passing it.
    if (!row || row->text(0).startsWith(QLatin1Char('-')))
        return;
    const QString stored = row->data(0, kStoredRole).toString();
    QString result;
    if (hooks_.editFormula) {
        result = hooks_.editFormula(QStringLiteral("Värde"), row->text(0), stored, fields_);
    } else {
        // A cancelled text box is turned into "-1", the formula editor's sign for cancelling, so
        // one test below serves both. An empty answer is not a cancel: it empties the row.
        bool ok = false;
        result = QInputDialog::getText(this, QStringLiteral("Värde"), row->text(0), QLineEdit::Normal, stored, &ok);
        if (!ok)
            result = QStringLiteral("-1");
    }
    if (result != QLatin1String("-1"))
        setRowValue(row, result);
}

void ChipValueDialog::clearSelected()
{
    if (QTreeWidgetItem* row = lvFields_->currentItem(); row && !row->text(0).startsWith(QLatin1Char('-')))
        setRowValue(row, QString());
}

void ChipValueDialog::useDataField(const QString& field)
{
    // Replaces the whole value and does not insert into it: a row with "A{ID}" that is given the
    // field "Namn" ends as "{Namn}".
    if (QTreeWidgetItem* row = lvFields_->currentItem(); row && !row->text(0).startsWith(QLatin1Char('-')))
        setRowValue(row, QLatin1Char('{') + field + QLatin1Char('}'));
}

// The new password is set in the dialog's layout at once. As EditMifareDatafields passes in a
// copy, it reaches the file only after OK.
void ChipValueDialog::changePassword()
{
    QString password;
    const bool given = hooks_.askNewPassword ? hooks_.askNewPassword(password) : AskPassword(password);
    if (!given)
        return;
    if (!layout_->setPassword(password))
        Prompt::ask(QStringLiteral("Misslyckades att ändra lösenord."), QString(), MB_OK | MB_ICONERROR, 0);
}

void ChipValueDialog::updateButtons()
{
    QTreeWidgetItem* row = lvFields_->currentItem();
    // Without a current row the condition is false. The password button is left alone, since the
    // password belongs to the whole layout and not to a row.
    btEdit_->setEnabled(row && !row->text(0).startsWith(QLatin1Char('-')));
}

// The result is false alike when the file cannot be opened, the password is not given or wrong,
// the dialog is cancelled or the saving fails.
bool EditMifareDatafields(const QString& fileName, const QString& dataFieldList, const ChipValueEditorHooks& hooks, QWidget* parent)
{
    ChipLayout layout;
    QString error;
    if (!ChipLayout::open(fileName, &layout, &error))
        return false;
    // An empty hash means that no password is set, and then none is asked for.
    if (!layout.passwordHash().isEmpty()) {
        QString password;
        const bool given = hooks.askPassword ? hooks.askPassword(password) : AskPassword(password);
        if (!given)
            return false;
        if (!layout.checkPassword(password)) {
            Prompt::ask(QStringLiteral("Felaktigt lösenord."), QString(), MB_OK | MB_ICONERROR, 0);
            return false;
        }
    }
    // The dialog edits a copy: cancelling keeps the file's password and values.
    ChipLayout edited = layout;
    // The dialog points to the copy, which is declared first and therefore destroyed after it.
    ChipValueDialog dialog(&edited, dataFieldList, hooks, parent);
    const bool ok = hooks.run ? hooks.run(dialog) : dialog.exec() == QDialog::Accepted;
    if (!ok)
        return false;
    // The edited row values exist only in the dialog until now, so they must be moved into the
    // copy before it is saved.
    edited.setValues(dialog.values());
    return edited.save(fileName, &error);
}
