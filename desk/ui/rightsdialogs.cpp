/*
 * Edits the user types and what each may do, through a chain of modal dialogs: types with their
 * check marks, then one type's database rules and variables, then a single rule or named value.
 * The outer dialog works on a private copy of the rights table, and the shared rights change when
 * store() runs after OK. A right's line is a TAB list with the right's name in field 0 and the
 * mark of type number n in field n, so list row r belongs to field r + 1. The inner dialogs hand
 * their results back as strings, with an agreed value for Cancel. When types were removed, the
 * users' type numbers are remapped after the save.
 */
#include "desk/ui/rightsdialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desk/commandrights.h"
#include "desk/ui/deskcommands.h"
#include "desk/rights.h"
#include "desk/ruletexts.h"
#include "desk/userlist.h"
#include "foundation/datetimevalue.h"
#include "foundation/delphiformat.h"
#include "foundation/language.h"
#include "foundation/localesettings.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "foundation/ui/datepickers.h"
#include "foundation/ui/gendialogs.h"
#include "foundation/ui/translateform.h"

namespace {

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and assigned in one expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = named(new QPushButton(text, parent), name);
    // A QDialog lets a focused auto-default button take over Enter. With this off, Enter stays
    // with the dialog's default button, OK.
    b->setAutoDefault(false);
    return b;
}

// Creates both buttons and returns them through the reference parameters, already wired to
// accept() and reject(). The row has no owner yet: the caller must add it to a layout of the
// dialog, which then takes it over.
QHBoxLayout* okCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    ok = named(new QPushButton(QStringLiteral("OK"), dialog), "btOK");
    ok->setDefault(true);
    cancel = named(new QPushButton(QStringLiteral("Avbryt"), dialog), "btCancel");
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void plainDialog(QDialog* dialog, const char* name)
{
    dialog->setObjectName(QString::fromLatin1(name));
    dialog->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

// Right lines keep their own shape: no TAB is added after the last field.
QString lineField(const QString& line, int index)
{
    // An index past the end reads as empty, so a line that has no field for a newer type counts as
    // not granted instead of failing.
    const QStringList fields = line.split(u'\t');
    return index >= 0 && index < fields.size() ? fields[index] : QString();
}

// Returns the line with one field replaced and leaves the argument alone. A line that is too short
// is padded with empty fields first: "A", "1" with index 3 and value "1" becomes "A", "1", "",
// "1", which keeps every mark in the column of its type.
QString withLineField(const QString& line, int index, const QString& value)
{
    QStringList fields = line.split(u'\t');
    while (fields.size() <= index)
        fields.append(QString());
    fields[index] = value;
    return fields.join(u'\t');
}

// Taking a field out moves the later ones one step down: "A", "1", "0", "1" without index 2
// becomes "A", "1", "1". An index outside the line changes nothing.
QString withoutLineField(const QString& line, int index)
{
    QStringList fields = line.split(u'\t');
    if (index >= 0 && index < fields.size())
        fields.removeAt(index);
    return fields.join(u'\t');
}

// The table mixes two kinds of line. These ones hold a record after "=" and have no column per
// type, so column edits must pass them by.
bool isAdvancedLine(const QString& line)
{
    return line.startsWith(QStringLiteral("AdvRight_"), Qt::CaseInsensitive) && line.contains(u'=');
}

// A value travels inside TAB lists and ";" items: no TAB or line break in it.
QString cleanValue(const QString& text)
{
    // Each forbidden character is swapped for one space, so the length stays the same and
    // neighbouring words do not run together.
    QString clean = text;
    for (QChar& c : clean) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return clean;
}

// Gives the text after the first "=": "3=Klar" becomes "Klar". An entry without "=" comes back
// whole, and a further "=" stays in the result.
QString itemWithoutPrefix(const QString& entry)
{
    const qsizetype eq = entry.indexOf(u'=');
    return eq < 0 ? entry : entry.mid(eq + 1);
}

// Stands for the current day inside a rule. The dialog stores the word itself as the value and
// swaps it for a real date just when the date picker is to open.
const QString kTodayWord = QStringLiteral("{Dagens datum}");

// Heading rows ("-" + group name): a line through the middle with the group
// name over it, no check box.
class HeadingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The leading "-" of the shown text decides, not the hidden key column, so a heading's display
    // name must begin with "-" as well. Other rows get the standard painting.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString caption = index.data(Qt::DisplayRole).toString();
        if (!caption.startsWith(u'-')) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The painter is shared with the other rows of the view; save and restore keep the pen and
        // the bold font from leaking into them.
        painter->save();
        const QRect r = option.rect;
        const QColor background = option.palette.color(QPalette::Base);
        painter->fillRect(r, background);
        const int middle = r.top() + r.height() / 2;
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(r.left() + 4, middle, r.right() - 4, middle);
        const QString text = QStringLiteral(" ") + caption.mid(1) + QStringLiteral(" ");
        QFont font = option.font;
        font.setBold(true);
        painter->setFont(font);
        const QFontMetrics metrics(font);
        QRect textRect(0, r.top(), metrics.horizontalAdvance(text), r.height());
        // Centres the caption: a 60 pixel text in a 200 pixel row starts 70 pixels in. The next
        // fill wipes the line behind the text, so the order line, fill, text matters.
        textRect.moveLeft(r.left() + (r.width() - textRect.width()) / 2);
        painter->fillRect(textRect, background);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignCenter, text);
        painter->restore();
    }
};

// Holds the replaceable editor behind EditNamedValue. Being a local static it is built on first
// use, so it may be set from any start-up code, and it is empty until then.
NamedValueEditor& namedValueEditor()
{
    static NamedValueEditor editor;
    return editor;
}

// The status image list: small discs, icon i in colour i.
QIcon statusIcon(int number)
{
    static const QList<QColor> colours { QColor(0x80, 0x80, 0x80), QColor(0x1E, 0x6F, 0xD9),
        QColor(0x2E, 0x9E, 0x3E), QColor(0xC0, 0x39, 0x2B), QColor(0xE6, 0x9B, 0x00),
        QColor(0x8E, 0x44, 0xAD) };
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Numbers outside the list are clamped to its ends: with six colours, 9 gives the last one
    // (index 5) and -2 gives the first.
    painter.setBrush(colours[qBound(0, number, int(colours.size()) - 1)]);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 12, 12);
    return QIcon(pixmap);
}

// A value box whose list comes from the provider on its first drop-down.
class ProviderComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Run once, just before the list first drops down; empty when there is nothing to fetch.
    std::function<void()> beforeFirstPopup;

    void showPopup() override
    {
        if (beforeFirstPopup) {
            // The callback is moved out and cleared before it runs, so a second drop-down cannot
            // start it again. It must finish before the base class call, which sizes and shows the
            // list from the items present then.
            auto fill = std::move(beforeFirstPopup);
            beforeFirstPopup = nullptr;
            fill();
        }
        QComboBox::showPopup();
    }
};

} // namespace

// One shared sender for the whole program; EditRights emits through it, so listeners can connect
// without knowing any dialog.
RightsEvents& RightsEvents::instance()
{
    static RightsEvents events;
    return events;
}

// --- TdlgRights ----------------------------------------------------------------------

TdlgRights::TdlgRights(QWidget* parent)
    : QDialog(parent)
{
    plainDialog(this, "dlgRights");
    setWindowTitle(QStringLiteral("Behörighet"));

    ui_.lbBehor = named(new QListWidget(this), "lbBehor");
    ui_.laBehor = named(new QLabel(QStringLiteral("Behörighet"), this), "laBehor");
    ui_.laBehor->setBuddy(ui_.lbBehor);
    ui_.btNew = button(this, "btNew", QStringLiteral("Ny"));
    ui_.btNew->setToolTip(QStringLiteral("Lägg till behörighet"));
    ui_.btEdit = button(this, "btEdit", QStringLiteral("Ändra"));
    ui_.btDelete = button(this, "btDelete", QStringLiteral("Ta bort"));
    ui_.btCopy = button(this, "btCopy", QStringLiteral("Kopiera"));
    ui_.btCopy->setToolTip(QStringLiteral("Kopiera behörghet"));
    ui_.btAdvRights = button(this, "btAdvRights", QStringLiteral("Avancerat"));
    ui_.laAdvStat = named(new QLabel(this), "laAdvStat");
    ui_.laAdvStat->setWordWrap(true);
    ui_.lvU1 = named(new QTreeWidget(this), "lvU1");
    ui_.lvU1->setColumnCount(2);
    ui_.lvU1->setHeaderLabels({ QStringLiteral("Rättighet"), QString() });
    ui_.lvU1->setHeaderHidden(true);
    // Column 1 carries the right's key, by which rows are matched to lines of the table. It is
    // hidden because the user reads the display name in column 0.
    ui_.lvU1->setColumnHidden(1, true);
    ui_.lvU1->setColumnWidth(0, 250);
    ui_.lvU1->setRootIsDecorated(false);
    ui_.lvU1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.lvU1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Set on the whole tree; the delegate itself picks out the heading rows.
    ui_.lvU1->setItemDelegate(new HeadingDelegate(ui_.lvU1));
    ui_.btCheckAll = button(this, "btCheckAll", QStringLiteral("Markera alla"));
    ui_.btCheckNone = button(this, "btCheckNone", QStringLiteral("Markera ingen"));
    ui_.SpeedButton3 = named(new QToolButton(this), "SpeedButton3");
    ui_.SpeedButton3->setAutoRaise(true);
    ui_.SpeedButton3->setFixedSize(14, 14);

    auto* typeButtons = new QGridLayout;
    typeButtons->addWidget(ui_.btNew, 0, 0);
    typeButtons->addWidget(ui_.btEdit, 0, 1);
    typeButtons->addWidget(ui_.btDelete, 1, 0);
    typeButtons->addWidget(ui_.btCopy, 1, 1);
    auto* left = new QVBoxLayout;
    left->addWidget(ui_.laBehor);
    left->addWidget(ui_.lbBehor, 1);
    left->addLayout(typeButtons);
    left->addWidget(ui_.btAdvRights);
    left->addWidget(ui_.laAdvStat);
    auto* markButtons = new QHBoxLayout;
    markButtons->addWidget(ui_.btCheckAll);
    markButtons->addWidget(ui_.btCheckNone);
    markButtons->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(ui_.lvU1, 1);
    right->addLayout(markButtons);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 0);
    top->addLayout(right, 1);
    auto* bottom = okCancelRow(this, ui_.btOK, ui_.btCancel);
    // Position 0 lies before the stretch of the row, which puts this button at the far left while
    // OK and Cancel stay at the right.
    bottom->insertWidget(0, ui_.SpeedButton3, 0, Qt::AlignBottom);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top, 1);
    main->addLayout(bottom);
    // Two buttons side by side with 6 pixels between them set the width, but never less than 160.
    // With buttons of 70 and 75 the sum is 151, so 160 applies.
    ui_.lbBehor->setFixedWidth(qMax(ui_.btNew->sizeHint().width() + ui_.btEdit->sizeHint().width() + 6, 160));
    resize(480, 480);

    // Changes made by the code itself raise syncing_ first, because this signal would otherwise
    // run lbBehorClick while the list, origin_ and the columns are out of step.
    connect(ui_.lbBehor, &QListWidget::currentRowChanged, this, [this] {
        if (!syncing_)
            lbBehorClick();
    });
    connect(ui_.btNew, &QPushButton::clicked, this, &TdlgRights::btNewClick);
    connect(ui_.btEdit, &QPushButton::clicked, this, &TdlgRights::btEditClick);
    connect(ui_.btDelete, &QPushButton::clicked, this, &TdlgRights::btDeleteClick);
    connect(ui_.btCopy, &QPushButton::clicked, this, &TdlgRights::btCopyClick);
    connect(ui_.btCheckAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(ui_.btCheckNone, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(ui_.btAdvRights, &QPushButton::clicked, this, &TdlgRights::btAdvRightsClick);
    connect(ui_.SpeedButton3, &QToolButton::clicked, this, &TdlgRights::SpeedButton3Click);

    TranslateForm(this, QStringLiteral("lvU1;lbBehor"));
}

// Fills the dialog from the shared rights and selects the type with the given number, counted from
// 1. Call it before exec(): store() and typeMap() build on the state it sets up.
void TdlgRights::load(int typeNumber)
{
    ui_.btAdvRights->setVisible(!RuleFieldDefinitions().isEmpty());
    syncing_ = true;
    ui_.lbBehor->clear();
    const QString& types = Rights().userTypeNames;
    for (int i = 0, n = TabFieldCount(types); i < n; ++i)
        ui_.lbBehor->addItem(TabField(i, types));
    openedTypes_ = ui_.lbBehor->count();
    // origin_ runs parallel to the list rows and holds the number each type had at opening, or 0
    // for one added since. Three types give 1, 2, 3. Every insert or removal in the list must be
    // made here too.
    origin_.clear();
    for (int i = 1; i <= openedTypes_; ++i)
        origin_ << i;

    ui_.lvU1->clear();
    const QString& rights = Rights().catalogueRightNames;
    const QString& displays = Rights().catalogueDisplayNames;
    for (int i = 0, n = TabFieldCount(rights); i < n; ++i) {
        auto* item = new QTreeWidgetItem(ui_.lvU1);
        item->setText(0, TabField(i, displays));
        item->setText(1, TabField(i, rights));
        // A key of "-" marks a heading: it gets neither a check state nor the checkable flag, and
        // checkAll relies on that flag to skip it.
        if (item->text(1) == u"-")
            item->setFlags(Qt::ItemIsEnabled);
        else {
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
    }

    // A copy, so Cancel leaves the shared table as it was. If there is no table yet, work starts
    // from an empty one.
    working_ = Rights().rightsTable.value_or(QStringList());
    // The boxes were just built unchecked. With no type selected, the storeMarks() inside
    // lbBehorClick does nothing; a leftover row here would have its marks overwritten with zeros.
    selected_ = -1;
    // Number 2 selects row 1. A number outside the list falls back to the first row, and an empty
    // list gives -1, no row.
    const int row = typeNumber - 1 >= 0 && typeNumber - 1 < ui_.lbBehor->count()
        ? typeNumber - 1
        : (ui_.lbBehor->count() > 0 ? 0 : -1);
    ui_.lbBehor->setCurrentRow(row);
    syncing_ = false;
    lbBehorClick();
}

// Compares the hidden key exactly and returns the first hit, or null when no row has that key.
// Headings share the key "-", so they cannot be told apart this way.
QTreeWidgetItem* TdlgRights::rowOf(const QString& right) const
{
    for (int i = 0; i < ui_.lvU1->topLevelItemCount(); ++i) {
        if (ui_.lvU1->topLevelItem(i)->text(1) == right)
            return ui_.lvU1->topLevelItem(i);
    }
    return nullptr;
}

// Writes the check boxes into the column of selected_, the type they were loaded for. That need
// not be the list's current row, which may already have moved on.
void TdlgRights::storeMarks()
{
    if (selected_ < 0)
        return;
    for (int i = 0; i < ui_.lvU1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lvU1->topLevelItem(i);
        const int line = FindRightLine(item->text(1), working_);
        if (line < 0)
            continue;
        // Row 0 writes field 1, since field 0 is the right's name. Missing fields are added on the
        // way, which is how a newly added type gets its column.
        working_[line] = withLineField(working_[line], selected_ + 1,
            item->checkState(0) == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

// Switches the boxes from one type to another. The old marks must be stored before selected_
// changes: going from row 0 to row 2 first writes field 1 and then reads field 3. In the other
// order the old type's marks would land in the new type's column.
void TdlgRights::lbBehorClick()
{
    storeMarks();
    selected_ = ui_.lbBehor->currentRow();
    for (int i = 0; i < ui_.lvU1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lvU1->topLevelItem(i);
        const int line = FindRightLine(item->text(1), working_);
        if (line < 0)
            continue;
        // Only exactly "1" grants. An empty or missing field, or no selected type, shows an
        // unchecked box.
        const bool granted = selected_ >= 0 && lineField(working_[line], selected_ + 1) == u"1";
        item->setCheckState(0, granted ? Qt::Checked : Qt::Unchecked);
    }
    // Advanced records are filed by type name, not by column, so this lookup goes through the list
    // text. It reads working_ and so sees edits not yet saved.
    advanced_
        = selected_ >= 0 ? AdvancedRecordOfName(ui_.lbBehor->item(selected_)->text(), &working_) : QString();
    showStatus();
}

// Sums up advanced_ next to the button: either word alone, both joined with a comma, or nothing.
// Call it after each change of selected_ or advanced_, since the Edit and Delete buttons are set
// here too.
void TdlgRights::showStatus()
{
    ui_.btEdit->setEnabled(selected_ >= 0);
    ui_.btDelete->setEnabled(selected_ >= 0);
    const bool rules = !GetRecordValue(QStringLiteral("dbrules"), advanced_).isEmpty();
    const bool variables = !GetRecordValue(QStringLiteral("variables"), advanced_).isEmpty();
    QString text;
    if (rules)
        text = Translate(QStringLiteral("Database rules"), QStringLiteral("Databasregler"));
    if (variables) {
        const QString word = Translate(QStringLiteral("Variables"), QStringLiteral("Variabler"));
        text = rules ? text + QStringLiteral(", ") + word : word;
    }
    if (ui_.laAdvStat->text() != text)
        ui_.laAdvStat->setText(text);
}

void TdlgRights::selectRow(int row)
{
    // The signal is held back and the handler called by hand, so it runs exactly once, even when
    // the row was already current and Qt would send no signal.
    syncing_ = true;
    ui_.lbBehor->setCurrentRow(row);
    syncing_ = false;
    lbBehorClick();
}

void TdlgRights::btNewClick()
{
    const QString name = AskString(ui_.btNew->toolTip(), ui_.laBehor->text(),
        Translate(QStringLiteral("New user type"), QStringLiteral("Ny behörighet")));
    // Cancel has its own marker value; an empty name is treated the same way and adds nothing.
    if (name == kAskStringCancelled || name.isEmpty())
        return;
    ui_.lbBehor->addItem(cleanValue(name));
    // 0 tells typeMap() that no existing user can have this type. The entry must be in place
    // before the new row is selected and worked on.
    origin_ << 0;
    selectRow(ui_.lbBehor->count() - 1);
}

void TdlgRights::btEditClick()
{
    if (selected_ < 0)
        return;
    QListWidgetItem* item = ui_.lbBehor->item(selected_);
    const QString oldName = item->text();
    QString newName = AskString(
        Translate(QStringLiteral("Edit user type name"), QStringLiteral("Ändra namn på behörighet")),
        Translate(QStringLiteral("New name"), QStringLiteral("Nytt namn")), oldName);
    if (newName == kAskStringCancelled || newName.isEmpty())
        return;
    newName = cleanValue(newName);
    // The marks need no change, because they follow the row's position and not its name. origin_
    // stays as well, so users keep their type through a rename.
    item->setText(newName);
    const QString record = AdvancedRecordOfName(oldName, &working_);
    if (!record.isEmpty()) {
        // The record is filed under the name and has to move with it. Removing the old one first
        // matters when the new name equals the old: set first and removed after, the record would
        // be lost.
        SetAdvancedRecordOfName(oldName, QString(), &working_);
        SetAdvancedRecordOfName(newName, record, &working_);
    }
    advanced_ = AdvancedRecordOfName(newName, &working_);
    showStatus();
}

void TdlgRights::btDeleteClick()
{
    if (selected_ < 0)
        return;
    if (MsgBox(Translate(QStringLiteral("Delete this user type?"),
                   QStringLiteral("Är du säker på att du vill ta bort denna behörighet?")),
            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    // Kept in a local because selected_ is reset below, while the index is still needed to choose
    // the next row.
    const int index = selected_;
    syncing_ = true;
    delete ui_.lbBehor->takeItem(index);
    origin_.removeAt(index);
    // All right lines lose the column, also those without a row in the tree, so that later types
    // stay aligned. Deleting row 1 removes field 2, and what was field 3 now serves the type that
    // moved up to row 1.
    for (QString& line : working_) {
        if (!isAdvancedLine(line))
            line = withoutLineField(line, index + 1);
    }
    selected_ = -1; // the removed type's marks are not stored anywhere
    // The type that moved up into the gap is selected, or the new last one if the gap was at the
    // end. With no types left this gives -1, and lbBehorClick then clears the boxes.
    ui_.lbBehor->setCurrentRow(index < ui_.lbBehor->count() ? index : ui_.lbBehor->count() - 1);
    syncing_ = false;
    lbBehorClick();
}

void TdlgRights::btCopyClick()
{
    if (selected_ < 0)
        return;
    const QString proposal = ui_.lbBehor->item(selected_)->text() + u'_'
        + Translate(QStringLiteral("Copy"), QStringLiteral("Kopia"));
    QString name = AskString(ui_.btCopy->toolTip(), ui_.laBehor->text(), proposal);
    if (name == kAskStringCancelled || name.isEmpty())
        return;
    name = cleanValue(name);
    // Taken before the type is added: with 3 types the copy becomes row 3, whose marks are in
    // field 4.
    const int column = ui_.lbBehor->count() + 1;
    for (int i = 0; i < ui_.lvU1->topLevelItemCount(); ++i) {
        // The marks come from the check boxes and not from working_, so ticks made since the type
        // was selected are copied too.
        QTreeWidgetItem* item = ui_.lvU1->topLevelItem(i);
        const int line = FindRightLine(item->text(1), working_);
        if (line >= 0)
            working_[line] = withLineField(working_[line], column,
                item->checkState(0) == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Must come before selectRow(), which looks the record up by name in working_ and would
    // otherwise show the copy without its advanced rights.
    if (!advanced_.isEmpty())
        SetAdvancedRecordOfName(name, advanced_, &working_);
    ui_.lbBehor->addItem(name);
    origin_ << 0;
    selectRow(ui_.lbBehor->count() - 1);
}

// Changes the boxes alone. The table follows at the next storeMarks(), when another type is
// selected or the dialog is stored.
void TdlgRights::checkAll(bool on)
{
    for (int i = 0; i < ui_.lvU1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lvU1->topLevelItem(i);
        if (item->flags() & Qt::ItemIsUserCheckable)
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

void TdlgRights::btAdvRightsClick()
{
    if (selected_ < 0)
        return;
    const QString name = ui_.lbBehor->item(selected_)->text();
    const QString answer = EditAdvancedRights(advanced_, false, name);
    // "-1" means cancelled. An empty answer is a real result, a record with nothing in it, and
    // goes on to be stored.
    if (answer == u"-1")
        return;
    advanced_ = answer;
    // Written to working_ at once, unlike the check marks. Renaming reads the record from there,
    // and selecting a type reloads advanced_ from there.
    SetAdvancedRecordOfName(name, answer, &working_);
    showStatus();
}

void TdlgRights::SpeedButton3Click()
{
    // Shows the working copy as last stored; ticks changed since the current type was selected are
    // not in it yet.
    ShowText(working_.join(QStringLiteral("\r\n")));
}

// Moves names and marks from the dialog into the shared rights and saves them. Returns false if
// the save fails; the message is then put in error, which may be null.
bool TdlgRights::store(QString* error)
{
    QString names;
    // Every name is followed by a TAB, the last one too: two types give name, TAB, name, TAB. The
    // order is that of the columns.
    for (int i = 0; i < ui_.lbBehor->count(); ++i)
        names += ui_.lbBehor->item(i)->text() + u'\t';
    Rights().userTypeNames = names;
    // The type on display has its marks in the boxes alone until now, so this has to precede the
    // copy of working_.
    storeMarks();
    Rights().rightsTable = working_;
    if (SaveRights())
        return true;
    if (error)
        *error = QStringLiteral("Behörigheterna kunde inte sparas i %1.").arg(Rights().rightsFilePath);
    return false;
}

// Translates old type numbers to new ones: the index is the number at opening, the value the
// number now, -1 for a removed type. Number 0 maps to itself. With three types opened, the second
// deleted and one added, origin_ is 1, 3, 0 and the map is 0, 1, -1, 2.
QList<int> TdlgRights::typeMap() const
{
    QList<int> map(openedTypes_ + 1, -1);
    map[0] = 0;
    for (int i = 0; i < origin_.size(); ++i) {
        if (origin_[i] > 0)
            map[origin_[i]] = i + 1;
    }
    return map;
}

// --- TdlgRightsAdvanced ------------------------------------------------------------

RuleDefinitions RuleDefinitions::current()
{
    const QString& record = RuleFieldDefinitions();
    // Reads one list of the definitions record. The lists are stored with ";" between the items
    // and are turned into TAB lists here, the form the field functions in these dialogs work on.
    const auto part = [&record](const char* key) {
        return SemicolonsToTabs(GetRecordValue(QString::fromLatin1(key), record));
    };
    // The values are matched to the struct by position, so their order must follow the order in
    // which it declares its fields.
    return RuleDefinitions { part("FieldDisplayNames"), part("StatusDisplayNames"), part("StatusColors"),
        part("StatusFields"), part("DateFields") };
}

TdlgRightsAdvanced::TdlgRightsAdvanced(QWidget* parent)
    : QDialog(parent)
{
    plainDialog(this, "dlgRightsAdvanced");
    // Ends in a blank because EditAdvancedRights sets the title again with the type's name after
    // it.
    setWindowTitle(QStringLiteral("Avancerade rättingheter för "));

    ui_.gbRules = named(new QGroupBox(QStringLiteral("Databasregler"), this), "gbRules");
    ui_.laRulesInfo
        = named(new QLabel(QStringLiteral("Ange med regelverktyget vad som skall vara synligt."), ui_.gbRules),
            "laRulesInfo");
    ui_.laRulesInfo->setWordWrap(true);
    ui_.lvRules = named(new QTreeWidget(ui_.gbRules), "lvRules");
    ui_.lvRules->setColumnCount(3);
    ui_.lvRules->setHeaderLabels(
        { QStringLiteral("Datafält"), QStringLiteral("Villkor"), QStringLiteral("Värde") });
    ui_.lvRules->setColumnWidth(0, 90);
    ui_.lvRules->setColumnWidth(1, 170);
    ui_.lvRules->setColumnWidth(2, 98);
    ui_.lvRules->setRootIsDecorated(false);
    ui_.btNewRule = button(ui_.gbRules, "btNewRule", QStringLiteral("Ny"));
    ui_.btEditRule = button(ui_.gbRules, "btEditRule", QStringLiteral("Ändra"));
    ui_.btDeleteRule = button(ui_.gbRules, "btDeleteRule", QStringLiteral("Ta bort"));
    {
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(ui_.btNewRule);
        buttons->addWidget(ui_.btEditRule);
        buttons->addWidget(ui_.btDeleteRule);
        buttons->addStretch(1);
        auto* row = new QHBoxLayout;
        row->addWidget(ui_.lvRules, 1);
        row->addLayout(buttons);
        auto* layout = new QVBoxLayout(ui_.gbRules);
        layout->addWidget(ui_.laRulesInfo);
        layout->addLayout(row, 1);
    }

    ui_.gbVars = named(new QGroupBox(QStringLiteral("Variabler"), this), "gbVars");
    ui_.lvVars = named(new QTreeWidget(ui_.gbVars), "lvVars");
    ui_.lvVars->setColumnCount(2);
    ui_.lvVars->setHeaderLabels({ QStringLiteral("Namn"), QStringLiteral("Värde") });
    ui_.lvVars->setColumnWidth(0, 140);
    ui_.lvVars->setColumnWidth(1, 168);
    ui_.lvVars->setRootIsDecorated(false);
    ui_.btNewVar = button(ui_.gbVars, "btNewVar", QStringLiteral("Ny"));
    ui_.btEditVar = button(ui_.gbVars, "btEditVar", QStringLiteral("Ändra"));
    ui_.btDeleteVar = button(ui_.gbVars, "btDeleteVar", QStringLiteral("Ta bort"));
    {
        auto* buttons = new QVBoxLayout;
        buttons->addWidget(ui_.btNewVar);
        buttons->addWidget(ui_.btEditVar);
        buttons->addWidget(ui_.btDeleteVar);
        buttons->addStretch(1);
        auto* layout = new QHBoxLayout(ui_.gbVars);
        layout->addWidget(ui_.lvVars, 1);
        layout->addLayout(buttons);
    }

    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.gbRules, 3);
    main->addWidget(ui_.gbVars, 2);
    main->addLayout(okCancelRow(this, ui_.btOK, ui_.btCancel));
    resize(560, 460);

    connect(ui_.btNewRule, &QPushButton::clicked, this, &TdlgRightsAdvanced::btNewRuleClick);
    connect(ui_.btEditRule, &QPushButton::clicked, this, &TdlgRightsAdvanced::btEditRuleClick);
    connect(ui_.btDeleteRule, &QPushButton::clicked, this, &TdlgRightsAdvanced::btDeleteRuleClick);
    // A double click edits through the same slot as the button; the signal's item and column are
    // dropped, and the slot works on the tree's current item.
    connect(ui_.lvRules, &QTreeWidget::itemDoubleClicked, this, &TdlgRightsAdvanced::btEditRuleClick);
    connect(ui_.btNewVar, &QPushButton::clicked, this, &TdlgRightsAdvanced::btNewVarClick);
    connect(ui_.btEditVar, &QPushButton::clicked, this, &TdlgRightsAdvanced::btEditVarClick);
    connect(ui_.btDeleteVar, &QPushButton::clicked, this, &TdlgRightsAdvanced::btDeleteVarClick);
    connect(ui_.lvVars, &QTreeWidget::itemDoubleClicked, this, &TdlgRightsAdvanced::btEditVarClick);
    connect(ui_.lvRules, &QTreeWidget::itemSelectionChanged, this, &TdlgRightsAdvanced::updateButtons);
    connect(ui_.lvVars, &QTreeWidget::itemSelectionChanged, this, &TdlgRightsAdvanced::updateButtons);

    TranslateForm(this);
    // No row is selected yet, so the edit and delete buttons start disabled.
    updateButtons();
}

// Takes a rule as field key, operator and value with TABs between, and shows it in readable form.
// The row keeps nothing but the shown texts, so result() has to reverse each conversion made here.
void TdlgRightsAdvanced::setRuleRow(QTreeWidgetItem* item, const QString& answer)
{
    const QString field = TabField(0, answer);
    const QString value = TabField(2, answer);
    item->setText(0, ShownByRecord(field, definitions_.fieldCaptions));
    item->setText(1, OperatorShown(TabField(1, answer)));
    // Values of a status field are keys and appear under their status name; other values are shown
    // as they are.
    item->setText(2,
        IsListedField(field, definitions_.statusFields) ? ShownByRecord(value, definitions_.statusNames)
                                                        : value);
}

void TdlgRightsAdvanced::setVarRow(QTreeWidgetItem* item, const QString& name, const QString& value)
{
    item->setText(0, ShownByRecord(name, definitions_.fieldCaptions));
    item->setText(1, value);
}

void TdlgRightsAdvanced::setRecord(const QString& record, bool startEmpty, const RuleDefinitions& definitions)
{
    // The incoming record is kept whole, so that result() can carry over the parts this dialog
    // does not show.
    record_ = record;
    startEmpty_ = startEmpty;
    definitions_ = definitions;
    ui_.lvRules->clear();
    for (const RuleItem& rule : ParseDbRules(GetRecordValue(QStringLiteral("DbRules"), record)))
        setRuleRow(new QTreeWidgetItem(ui_.lvRules), rule.field + u'\t' + rule.op + u'\t' + rule.value);
    ui_.lvVars->clear();
    for (const auto& [name, value] : ParseVariables(GetRecordValue(QStringLiteral("Variables"), record)))
        setVarRow(new QTreeWidgetItem(ui_.lvVars), name, value);
    updateButtons();
}

// Rebuilds the record from the rows. It starts from the original record and replaces the two parts
// edited here, so other entries survive; with startEmpty_ set they are left out.
QString TdlgRightsAdvanced::result() const
{
    QString record = startEmpty_ ? QString() : record_;
    QList<RuleItem> rules;
    for (int i = 0; i < ui_.lvRules->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui_.lvRules->topLevelItem(i);
        RuleItem rule;
        // The key comes first, because it decides whether the value in column 2 is a status name
        // to turn back into its key or plain text.
        rule.field = KeyFromShown(item->text(0), definitions_.fieldCaptions);
        rule.op = OperatorFromShown(item->text(1));
        rule.value = IsListedField(rule.field, definitions_.statusFields)
            ? KeyFromShown(item->text(2), definitions_.statusNames)
            : item->text(2);
        rules << rule;
    }
    record = SetRecordValue(QStringLiteral("DbRules"), JoinDbRules(rules), record);
    QList<QPair<QString, QString>> variables;
    for (int i = 0; i < ui_.lvVars->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui_.lvVars->topLevelItem(i);
        variables.append({ KeyFromShown(item->text(0), definitions_.fieldCaptions), item->text(1) });
    }
    return SetRecordValue(QStringLiteral("Variables"), JoinVariables(variables), record);
}

// Goes by the selection rather than the current item: a tree can have a current item that is not
// selected, and the edit and delete slots refuse such a row.
void TdlgRightsAdvanced::updateButtons()
{
    ui_.btEditRule->setEnabled(!ui_.lvRules->selectedItems().isEmpty());
    ui_.btDeleteRule->setEnabled(!ui_.lvRules->selectedItems().isEmpty());
    ui_.btEditVar->setEnabled(!ui_.lvVars->selectedItems().isEmpty());
    ui_.btDeleteVar->setEnabled(!ui_.lvVars->selectedItems().isEmpty());
}

void TdlgRightsAdvanced::btNewRuleClick()
{
    const QString answer = EditRuleEx(QString(), QString(), QString(), nullptr, QString(), definitions_);
    // An accepted rule contains its two TABs even if every field is blank, so an empty answer can
    // only mean Cancel.
    if (answer.isEmpty())
        return;
    auto* item = new QTreeWidgetItem(ui_.lvRules);
    setRuleRow(item, answer);
    // Clearing first leaves the new row as the only selected one; the selection signal then
    // enables the buttons for it.
    ui_.lvRules->clearSelection();
    ui_.lvRules->setCurrentItem(item);
    item->setSelected(true);
}

void TdlgRightsAdvanced::btEditRuleClick()
{
    QTreeWidgetItem* item = ui_.lvRules->currentItem();
    if (!item || !item->isSelected())
        return;
    // The row's shown texts go in, with the operator turned back to its stored form, while the
    // answer comes back as keys that setRuleRow makes readable again.
    const QString answer = EditRuleEx(
        item->text(0), OperatorFromShown(item->text(1)), item->text(2), nullptr, QString(), definitions_);
    if (!answer.isEmpty())
        setRuleRow(item, answer);
}

void TdlgRightsAdvanced::btDeleteRuleClick()
{
    QTreeWidgetItem* item = ui_.lvRules->currentItem();
    if (!item || !item->isSelected())
        return;
    if (MsgBox(QStringLiteral("Är du säker på att du vill ta bort denna regel?"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    delete item;
    // Deleting the item takes it out of the tree, which may make another row current. Selecting
    // that row lets the user go on deleting without a click.
    if (QTreeWidgetItem* focused = ui_.lvRules->currentItem())
        focused->setSelected(true);
    updateButtons();
}

void TdlgRightsAdvanced::btNewVarClick()
{
    const QString answer = EditNamedValue(
        QStringLiteral("Ny variabel"), QString(), QString(), QStringLiteral("Värde"), QStringLiteral("Namn"));
    if (answer.isEmpty() || answer == u"-1")
        return;
    auto* item = new QTreeWidgetItem(ui_.lvVars);
    // The answer holds the value first and the name second, the reverse of the columns, hence
    // fields 1 and 0. Both are cleaned because variables are stored as items of a list.
    setVarRow(item, cleanValue(TabField(1, answer)), cleanValue(TabField(0, answer)));
    ui_.lvVars->clearSelection();
    ui_.lvVars->setCurrentItem(item);
    item->setSelected(true);
}

void TdlgRightsAdvanced::btEditVarClick()
{
    QTreeWidgetItem* item = ui_.lvVars->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString answer = EditNamedValue(QStringLiteral("Ändra variabel"), item->text(0), item->text(1),
        QStringLiteral("Värde"), QStringLiteral("Namn"));
    // Both an empty answer and "-1" count as cancelled and leave the row untouched.
    if (answer.isEmpty() || answer == u"-1")
        return;
    setVarRow(item, cleanValue(TabField(1, answer)), cleanValue(TabField(0, answer)));
}

void TdlgRightsAdvanced::btDeleteVarClick()
{
    QTreeWidgetItem* item = ui_.lvVars->currentItem();
    if (!item || !item->isSelected())
        return;
    if (MsgBox(
            QStringLiteral("Är du säker på att du vill ta bort denna variabel?"), MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    delete item;
    if (QTreeWidgetItem* focused = ui_.lvVars->currentItem())
        focused->setSelected(true);
    updateButtons();
}

// --- TdlgEditRuleEx -------------------------------------------------------------------

TdlgEditRuleEx::TdlgEditRuleEx(QWidget* parent)
    : QDialog(parent)
{
    plainDialog(this, "dlgEditRuleEx");
    setWindowTitle(QStringLiteral("Ändra regel"));

    ui_.cbField = named(new QComboBox(this), "cbField");
    ui_.cbField->setMaxVisibleItems(24);
    ui_.cbCondition = named(new QComboBox(this), "cbCondition");
    ui_.cbCondition->addItems(OperatorTexts());
    // Three pages share the value's place: free text with an optional list, a choice of status,
    // and a date. cbFieldChange shows the one that suits the field, and answer() reads that page
    // alone.
    ui_.nbValue = named(new QStackedWidget(this), "nbValue");
    ui_.Standard = named(new QWidget, "Standard");
    auto* valueBox = new ProviderComboBox(ui_.Standard);
    // Stored as a plain QComboBox, though the object is a ProviderComboBox. setRule casts it back,
    // so nothing else may be assigned here.
    ui_.edValue = named<QComboBox>(valueBox, "edValue");
    ui_.edValue->setEditable(true);
    // Without this, Enter in the editable box would add the typed text to the list.
    ui_.edValue->setInsertPolicy(QComboBox::NoInsert);
    ui_.Status = named(new QWidget, "Status");
    ui_.cbStatus = named(new QComboBox(ui_.Status), "cbStatus");
    ui_.Date = named(new QWidget, "Date");
    ui_.edDate = named(new QLineEdit(ui_.Date), "edDate");
    // Replaces the line edit's own menu with dateMenu, which adds an entry for today's date.
    ui_.edDate->setContextMenuPolicy(Qt::CustomContextMenu);
    ui_.btDate = named(new QToolButton(ui_.Date), "btDate");
    ui_.btDate->setText(QStringLiteral("..."));
    for (QWidget* page : { ui_.Standard, ui_.Status, ui_.Date }) {
        // The pages were created without a parent; adding them to the stack makes it their owner.
        auto* layout = new QHBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        ui_.nbValue->addWidget(page);
    }
    ui_.Standard->layout()->addWidget(ui_.edValue);
    ui_.Status->layout()->addWidget(ui_.cbStatus);
    ui_.Date->layout()->addWidget(ui_.edDate);
    ui_.Date->layout()->addWidget(ui_.btDate);
    ui_.nbValue->setFixedHeight(ui_.edValue->sizeHint().height());

    ui_.laField = named(new QLabel(QStringLiteral("Datafält"), this), "laField");
    ui_.laField->setBuddy(ui_.cbField);
    ui_.laCondition = named(new QLabel(QStringLiteral("Villkor"), this), "laCondition");
    ui_.laCondition->setBuddy(ui_.cbCondition);
    ui_.laValue = named(new QLabel(QStringLiteral("Värde"), this), "laValue");

    auto* grid = new QGridLayout;
    grid->addWidget(ui_.laField, 0, 0);
    grid->addWidget(ui_.cbField, 0, 1);
    grid->addWidget(ui_.laCondition, 1, 0);
    grid->addWidget(ui_.cbCondition, 1, 1);
    grid->addWidget(ui_.laValue, 2, 0);
    grid->addWidget(ui_.nbValue, 2, 1);
    grid->setColumnMinimumWidth(1, 240);
    grid->setColumnStretch(1, 1);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(okCancelRow(this, ui_.btOK, ui_.btCancel));
    resize(sizeHint().expandedTo(QSize(360, 0)));

    connect(ui_.cbField, &QComboBox::currentIndexChanged, this, &TdlgEditRuleEx::cbFieldChange);
    connect(ui_.btDate, &QToolButton::clicked, this, &TdlgEditRuleEx::btDateClick);
    connect(ui_.edDate, &QLineEdit::customContextMenuRequested, this, &TdlgEditRuleEx::dateMenu);

    TranslateForm(this);
}

void TdlgEditRuleEx::setRule(const QString& field, const QString& op, const QString& value,
    ValueListProvider provider, const QString& caption, const RuleDefinitions& definitions)
{
    definitions_ = definitions;
    provider_ = std::move(provider);

    // Blocks the field box until the function returns. Filling it would otherwise fire
    // cbFieldChange repeatedly, before the other boxes are ready; it is called once by hand
    // further down.
    const QSignalBlocker blocker(ui_.cbField);
    ui_.cbField->clear();
    for (int i = 0, n = TabFieldCount(definitions.fieldCaptions); i < n; ++i) {
        const QString entry = TabField(i, definitions.fieldCaptions);
        const QString key = KeyOfEntry(entry);
        if (!key.isEmpty())
            ui_.cbField->addItem(ShownByRecord(key, definitions.fieldCaptions));
    }

    ui_.cbStatus->clear();
    for (int i = 0, n = TabFieldCount(definitions.statusNames); i < n; ++i) {
        const QString entry = TabField(i, definitions.statusNames);
        int icon = 0;
        if (!definitions.statusIcons.isEmpty()) {
            const QString number = GetRecordValue(KeyOfEntry(entry), definitions.statusIcons);
            // The icon number is looked up by the status key. A missing or non-numeric one gives
            // icon 0, the grey disc.
            icon = IsIntegerText(number) ? number.toInt() : 0;
        }
        ui_.cbStatus->addItem(statusIcon(icon), itemWithoutPrefix(entry));
    }
    ui_.cbStatus->setCurrentIndex(ui_.cbStatus->count() > 0 ? 0 : -1);

    ui_.edDate->setText(kTodayWord);
    if (!caption.isEmpty())
        setWindowTitle(caption);

    // A field name means an existing rule is being edited; an empty one starts a new rule with the
    // first field, the first condition and no value.
    if (!field.isEmpty()) {
        const QString shown = ShownByRecord(field, definitions.fieldCaptions);
        // MatchFixedString ignores case. A field that is not in the list gives -1 and leaves the
        // box without a choice.
        ui_.cbField->setCurrentIndex(ui_.cbField->findText(shown, Qt::MatchFixedString));
        ui_.cbCondition->setCurrentIndex(-1);
        const QStringList texts = OperatorTexts();
        for (int i = 0; i < texts.size(); ++i) {
            // Operators are compared in stored form, not by their shown text. If none fits, the
            // box stays at -1 and no condition is chosen.
            if (TextEquals(OperatorFromShown(texts[i]), op)) {
                ui_.cbCondition->setCurrentIndex(i);
                break;
            }
        }
        ui_.edValue->setEditText(value);
    } else {
        if (caption.isEmpty())
            setWindowTitle(QStringLiteral("Ny regel"));
        ui_.cbField->setCurrentIndex(ui_.cbField->count() > 0 ? 0 : -1);
        ui_.cbCondition->setCurrentIndex(0);
        ui_.edValue->setEditText(QString());
    }
    cbFieldChange();
    if (!field.isEmpty()) {
        // Which page applies is known only after cbFieldChange, so the value was first put in the
        // free text box. For a status or date field it moves to the right page here, and the text
        // box is emptied.
        if (ui_.nbValue->currentWidget() == ui_.Status) {
            const int index
                = ui_.cbStatus->findText(ShownByRecord(value, definitions.statusNames), Qt::MatchFixedString);
            // An unknown status selects the first one in the list, or none if the list is empty.
            ui_.cbStatus->setCurrentIndex(index >= 0 ? index : (ui_.cbStatus->count() > 0 ? 0 : -1));
            ui_.edValue->setEditText(QString());
        } else if (ui_.nbValue->currentWidget() == ui_.Date) {
            ui_.edDate->setText(value);
            ui_.edValue->setEditText(QString());
        }
    }

    auto* valueBox = static_cast<ProviderComboBox*>(ui_.edValue);
    listFilled_ = false;
    valueBox->beforeFirstPopup = nullptr;
    if (provider_) {
        // Asking the provider is put off until the list is opened, so a rule can be edited without
        // that cost. The key passed is that of the field chosen at that moment.
        valueBox->beforeFirstPopup = [this] {
            // clear() on an editable box also wipes the typed text, so it is saved here and put
            // back after the list is filled.
            const QString text = ui_.edValue->currentText();
            ui_.edValue->clear();
            ui_.edValue->addItem(QString());
            ui_.edValue->addItems(provider_(KeyFromShown(ui_.cbField->currentText(), definitions_.fieldCaptions)));
            ui_.edValue->setEditText(text);
            listFilled_ = true;
        };
    }
}

void TdlgEditRuleEx::cbFieldChange()
{
    const QString field = KeyFromShown(ui_.cbField->currentText(), definitions_.fieldCaptions);
    // Status is tested first, so a field named in both lists gets the status page.
    if (IsListedField(field, definitions_.statusFields))
        ui_.nbValue->setCurrentWidget(ui_.Status);
    else if (IsListedField(field, definitions_.dateFields))
        ui_.nbValue->setCurrentWidget(ui_.Date);
    else
        ui_.nbValue->setCurrentWidget(ui_.Standard);
}

// Returns field key, operator and value with TABs between them, the order setRuleRow expects. A
// value left on a hidden page is ignored.
QString TdlgEditRuleEx::answer() const
{
    QString value;
    if (ui_.nbValue->currentWidget() == ui_.Status)
        value = KeyFromShown(ui_.cbStatus->currentText(), definitions_.statusNames);
    else if (ui_.nbValue->currentWidget() == ui_.Date)
        value = ui_.edDate->text();
    else
        value = ui_.edValue->currentText();
    const QString field = KeyFromShown(ui_.cbField->currentText(), definitions_.fieldCaptions);
    // A TAB inside the field or the value would shift the parts after it, so both are cleaned
    // before joining.
    return cleanValue(field) + u'\t' + OperatorFromShown(ui_.cbCondition->currentText()) + u'\t'
        + cleanValue(value);
}

void TdlgEditRuleEx::btDateClick()
{
    const LocaleSettings locale = LocaleSettings::current();
    QString text = ui_.edDate->text();
    // The picker needs a real date and not the word. This is a Qt pattern, where "MM" is the month
    // and "mm" would be minutes; the Delphi-style pattern below writes the month as "mm".
    if (TextEquals(text, kTodayWord))
        text = Clock::currentDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    // Both usual separators become the one of the locale before the text goes to the picker.
    text.replace(u'-', locale.dateSeparator);
    text.replace(u'/', locale.dateSeparator);
    const int picked = PickDateTime(text);
    // 0 leaves the field as it was, and 2 adds the time to the date. The picked value is read
    // through PickedDate and PickedDateTime after the call.
    if (picked == 0)
        return;
    QString answer = FormatDelphiDateTime(QStringLiteral("yyyy-mm-dd"), PickedDate(), locale);
    if (picked == 2)
        answer += u' ' + FormatDelphiDateTime(locale.shortTimeFormat, PickedDateTime(), locale);
    ui_.edDate->setText(answer);
}

void TdlgEditRuleEx::dateMenu(const QPoint& at)
{
    QMenu menu(ui_.edDate);
    // Undo, cut and copy are greyed out when they would have nothing to act on.
    menu.addAction(QStringLiteral("&Ångra"), ui_.edDate, &QLineEdit::undo)->setEnabled(ui_.edDate->isUndoAvailable());
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Klipp ut"), ui_.edDate, &QLineEdit::cut)
        ->setEnabled(ui_.edDate->hasSelectedText());
    menu.addAction(QStringLiteral("K&opiera"), ui_.edDate, &QLineEdit::copy)
        ->setEnabled(ui_.edDate->hasSelectedText());
    menu.addAction(QStringLiteral("K&listra in"), ui_.edDate, &QLineEdit::paste);
    menu.addAction(QStringLiteral("&Ta bort"), ui_.edDate, &QLineEdit::clear);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&Markera alla"), ui_.edDate, &QLineEdit::selectAll);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Dagens datum"), this, [this] { ui_.edDate->setText(kTodayWord); });
    // The menu is a local object; exec() waits until it closes, so it lives long enough for the
    // chosen action to run.
    menu.exec(ui_.edDate->mapToGlobal(at));
}

// --- the named-value editor ---------------------------------------------------------

namespace {

// The fallback when no editor has been set. It returns the value, a TAB and then the name, or "-1"
// for Cancel. OK with both boxes empty still gives a lone TAB and so differs from Cancel.
QString builtInNamedValue(const QString& caption, const QString& name, const QString& value,
    const QString& valueLabel, const QString& nameLabel)
{
    QDialog dialog;
    plainDialog(&dialog, "dlgNamedValue");
    dialog.setWindowTitle(caption);
    auto* edName = named(new QLineEdit(name, &dialog), "edName");
    auto* edValue = named(new QLineEdit(value, &dialog), "edValue");
    auto* laName = named(new QLabel(nameLabel, &dialog), "laName");
    laName->setBuddy(edName);
    auto* laValue = named(new QLabel(valueLabel, &dialog), "laValue");
    laValue->setBuddy(edValue);
    auto* grid = new QGridLayout;
    grid->addWidget(laName, 0, 0);
    grid->addWidget(edName, 0, 1);
    grid->addWidget(laValue, 1, 0);
    grid->addWidget(edValue, 1, 1);
    grid->setColumnMinimumWidth(1, 220);
    // okCancelRow needs somewhere to put its buttons; the dialog owns them, and the pointers are
    // not used afterwards.
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    auto* main = new QVBoxLayout(&dialog);
    main->addLayout(grid);
    main->addLayout(okCancelRow(&dialog, ok, cancel));
    if (dialog.exec() != QDialog::Accepted)
        return QStringLiteral("-1");
    return edValue->text() + u'\t' + edName->text();
}

} // namespace

// An editor set here must keep the same contract: value, TAB, name, or "-1" when cancelled.
// Setting an empty one brings back the built-in dialog.
void SetNamedValueEditor(NamedValueEditor editor)
{
    namedValueEditor() = std::move(editor);
}

QString EditNamedValue(const QString& caption, const QString& name, const QString& value,
    const QString& valueLabel, const QString& nameLabel)
{
    if (namedValueEditor())
        return namedValueEditor()(caption, name, value, valueLabel, nameLabel);
    return builtInNamedValue(caption, name, value, valueLabel, nameLabel);
}

// --- the routines ----------------------------------------------------------------------

bool EditRights(int typeNumber)
{
    // Opens the rights dialog for a type number and returns whether OK was pressed. Errors while
    // saving are reported in a message box here, not through the result.
    TdlgRights dialog;
    dialog.load(typeNumber);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString error;
    if (!dialog.store(&error))
        MsgBox(error, MB_OK | MB_ICONERROR);
    const QList<int> map = dialog.typeMap();
    bool renumbered = false;
    // If every number maps to itself, no user needs changing. Adding or renaming types leaves it
    // so, while removing the last of three gives 0, 1, 2, -1 and counts as renumbered.
    for (int k = 0; k < map.size(); ++k)
        renumbered = renumbered || map[k] != k;
    if (renumbered) {
        // Users keep the rights of their own type; those of a removed type get none.
        if (!RemapUserTypesInFile(map, &error))
            MsgBox(error, MB_OK | MB_ICONERROR);
        // Sent after the user file has been handled. Listeners get the same map, indexed by the
        // old type number.
        emit RightsEvents::instance().userTypesRemapped(map);
    }
    return true;
}

QString EditAdvancedRights(const QString& record, bool startEmpty, const QString& typeName)
{
    TdlgRightsAdvanced dialog;
    dialog.setWindowTitle(QStringLiteral("Avancerade rättingheter för ") + typeName);
    dialog.setRecord(record, startEmpty, RuleDefinitions::current());
    // "-1" stands for Cancel because an empty record is a possible result.
    if (dialog.exec() != QDialog::Accepted)
        return QStringLiteral("-1");
    return dialog.result();
}

QString EditRuleEx(const QString& field, const QString& op, const QString& value,
    TdlgEditRuleEx::ValueListProvider provider, const QString& caption, const RuleDefinitions& definitions)
{
    TdlgEditRuleEx dialog;
    // An empty caption leaves the title to the dialog, which tells a new rule from an edited one
    // by whether a field was given.
    dialog.setRule(field, op, value, std::move(provider), caption, definitions);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.answer();
}
