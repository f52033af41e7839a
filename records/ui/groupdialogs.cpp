/*
 * Runs two dialogs over the visits of a group. In the first, addRows fills a tree with one row per
 * member, carrying its visit id or a marker when the action may not touch it; tickedIds and
 * choices read the answer after exec. A second page with recipient, errand, area and dates appears
 * only for return visits. The recipient box keeps its id in the tooltip, and filling_ is raised
 * while code writes a name there so that no search starts. The group editor works in place:
 * changes are saved at once and load reads the rows again.
 */
#include "groupdialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/notes.h"
#include "data/sqlstatement.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/controlhelpers.h"
#include "foundation/ui/datepickers.h"
#include "records/errandlist.h"
#include "records/recipientdata.h"
#include "records/ui/dateeditshell.h"
#include "recipientpicker.h"


namespace {

constexpr int kIdRole = Qt::UserRole;
// Stands in the id role of a row the action may not touch. Code that reads the role must compare
// with it first, or -1 would be passed on as a visit id.
const QString kNotEligible = QStringLiteral("-1");

QPushButton* button(const char* name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// Builds both pages but leaves the first in front; addRows, setNewPage and showPrintChoice do the
// rest. Without withChecks the rows get no check boxes and tickedIds gives an empty text.
TdlgGroupAction::TdlgGroupAction(int action, bool withChecks, QWidget* parent)
    : CentredDialog(parent)
    , action_(action)
    , withChecks_(withChecks)
{
    setObjectName(QStringLiteral("dlgGroupAction"));
    ui_.ListView1 = new QTreeWidget(this);
    ui_.ListView1->setObjectName(QStringLiteral("ListView1"));
    ui_.ListView1->setHeaderLabels({ QStringLiteral("Efternamn"), QStringLiteral("Förnamn"), QStringLiteral("Företag") });
    ui_.ListView1->setColumnWidth(0, 120);
    ui_.ListView1->setColumnWidth(1, 90);
    ui_.ListView1->setRootIsDecorated(false);
    ui_.btCheckAll = button("btCheckAll", QStringLiteral("Välj alla"), this);
    ui_.btUncheckAll = button("btUncheckAll", QStringLiteral("Välj ingen"), this);
    ui_.btCheckAll->setVisible(withChecks);
    ui_.btUncheckAll->setVisible(withChecks);
    ui_.ckDoPrint = new QCheckBox(QStringLiteral("Skriv ut"), this);
    ui_.ckDoPrint->setObjectName(QStringLiteral("ckDoPrint"));
    ui_.ckDoPrint->setChecked(true);
    ui_.ckDoPrint->hide();

    ui_.nbTyp = new QStackedWidget(this);
    ui_.nbTyp->setObjectName(QStringLiteral("nbTyp"));
    auto* defaultPage = new QWidget;
    auto* dates = new QFormLayout(defaultPage);
    ui_.laGiltFrom = new QLabel(defaultPage);
    ui_.laGiltTom = new QLabel(defaultPage);
    ui_.laCheckIn = new QLabel(defaultPage);
    ui_.laCheckUt = new QLabel(defaultPage);
    dates->addRow(QStringLiteral("Bokad"), ui_.laGiltFrom);
    dates->addRow(QStringLiteral("Giltigt tom"), ui_.laGiltTom);
    dates->addRow(QStringLiteral("Incheckad"), ui_.laCheckIn);
    dates->addRow(QStringLiteral("Utcheckad"), ui_.laCheckUt);
    // Page 0, with the dates of the current row. The order of the two addWidget calls matters,
    // since setNewPage and the OK handler go by the index 1.
    ui_.nbTyp->addWidget(defaultPage);
    auto* newPage = new QWidget;
    ui_.edMottag = new QLineEdit(newPage);
    ui_.edMottag->setObjectName(QStringLiteral("edMottag"));
    ui_.edMottag->installEventFilter(this);
    ui_.btMottag = button("btMottag", QStringLiteral("X"), newPage);
    ui_.btMottag->setToolTip(QStringLiteral("Rensa"));
    ui_.cbArende = new QComboBox(newPage);
    ui_.cbArende->setObjectName(QStringLiteral("cbArende"));
    ui_.cbArea = new QComboBox(newPage);
    ui_.cbArea->setObjectName(QStringLiteral("cbArea"));
    ui_.edGiltFrom = new QLineEdit(newPage);
    ui_.edGiltFrom->setObjectName(QStringLiteral("edGiltFrom"));
    ui_.edGiltTom = new QLineEdit(newPage);
    ui_.edGiltTom->setObjectName(QStringLiteral("edGiltTom"));
    auto* pickFrom = button("btGiltFrom", QStringLiteral("..."), newPage);
    auto* pickTom = button("btGiltTom", QStringLiteral("..."), newPage);
    auto* form = new QGridLayout(newPage);
    form->addWidget(new QLabel(QStringLiteral("Mottagare"), newPage), 0, 0);
    form->addWidget(ui_.edMottag, 0, 1);
    form->addWidget(ui_.btMottag, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("Ärende"), newPage), 1, 0);
    form->addWidget(ui_.cbArende, 1, 1, 1, 2);
    ui_.paArea = new QLabel(QStringLiteral("Område"), newPage);
    ui_.paArea->setObjectName(QStringLiteral("paArea"));
    form->addWidget(ui_.paArea, 2, 0);
    form->addWidget(ui_.cbArea, 2, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Bokad"), newPage), 3, 0);
    form->addWidget(ui_.edGiltFrom, 3, 1);
    form->addWidget(pickFrom, 3, 2);
    form->addWidget(new QLabel(QStringLiteral("Giltigt tom"), newPage), 4, 0);
    form->addWidget(ui_.edGiltTom, 4, 1);
    form->addWidget(pickTom, 4, 2);
    ui_.nbTyp->addWidget(newPage);

    ui_.btOK = button("btOK", QStringLiteral("OK"), this);
    ui_.btOK->setDefault(true);
    ui_.btCancel = button("btCancel", QStringLiteral("Avbryt"), this);
    auto* checks = new QHBoxLayout;
    checks->addWidget(ui_.btCheckAll);
    checks->addWidget(ui_.btUncheckAll);
    checks->addStretch();
    checks->addWidget(ui_.ckDoPrint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Gruppmedlemar"), this));
    layout->addWidget(ui_.ListView1, 1);
    layout->addLayout(checks);
    layout->addWidget(ui_.nbTyp);
    layout->addLayout(buttons);
    resize(380, 420);

    // Each keystroke starts the timer anew, so the search waits until typing has paused for 300
    // ms: keys at 0, 100 and 250 ms give one search at 550 ms.
    ui_.tiWaitFilter = new QTimer(this);
    ui_.tiWaitFilter->setSingleShot(true);
    ui_.tiWaitFilter->setInterval(300);
    // The date check counts only on page 1; on page 0 the two boxes are out of sight and OK
    // accepts straight away. A refused date keeps the dialog open.
    connect(ui_.btOK, &QPushButton::clicked, this, [this] {
        // The booked period goes into every new visit of the group.
        if (ui_.nbTyp->currentIndex() != 1
            || DateEditsAccepted({ { ui_.edGiltFrom, QStringLiteral("Bokad") }, { ui_.edGiltTom, QStringLiteral("Giltigt tom") } }))
            accept();
    });
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btCheckAll, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(ui_.btUncheckAll, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(ui_.ListView1, &QTreeWidget::currentItemChanged, this, &TdlgGroupAction::showDates);
    connect(ui_.ListView1, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // A row that may not take part keeps its state.
        if (!filling_ && item->data(0, kIdRole).toString() == kNotEligible && item->checkState(0) != Qt::Unchecked) {
            const QSignalBlocker block(ui_.ListView1);
            item->setCheckState(0, Qt::Unchecked);
        }
    });
    // Typing starts a search, but text written by code under filling_ must not, or filling in a
    // picked name would search again.
    connect(ui_.edMottag, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (filling_)
            return;
        if (!text.isEmpty()) {
            ui_.tiWaitFilter->start();
        } else {
            // An emptied box must drop its id too, because choices reads the recipient from the
            // tooltip. The search then runs at once, without the timer.
            ui_.edMottag->setToolTip(QString());
            SearchRecipients(ui_.edMottag, [this](const QString& id) { recipientPicked(id); });
        }
    });
    connect(ui_.tiWaitFilter, &QTimer::timeout, this,
        [this] { SearchRecipients(ui_.edMottag, [this](const QString& id) { recipientPicked(id); }); });
    connect(ui_.btMottag, &QPushButton::clicked, this, [this] {
        ui_.edMottag->clear();
        // clear raises textChanged only when there was text, so the id is also dropped here for a
        // box that was already empty.
        ui_.edMottag->setToolTip(QString());
        ui_.edMottag->setFocus();
    });
    connect(pickFrom, &QPushButton::clicked, this, [this] { pickDate(ui_.edGiltFrom); });
    connect(pickTom, &QPushButton::clicked, this, [this] { pickDate(ui_.edGiltTom); });
}

// Adds the rows in two passes, those the action may touch first, each pass in list order: A (not
// eligible), B and C become B, C, A. Without withRules all rows count as eligible and the second
// pass adds none. Rows are appended, so a second call adds to the first.
void TdlgGroupAction::addRows(const QList<GroupRow>& rows, const QString& currentId, bool withRules)
{
    filling_ = true;
    const QString now = GroupNowText();
    for (const bool eligiblePass : { true, false }) {
        for (const GroupRow& row : rows) {
            const bool eligible = !withRules || GroupRowEligible(action_, row, now);
            if (eligible != eligiblePass)
                continue;
            auto* item = new QTreeWidgetItem(ui_.ListView1, { row.enamn, row.fnamn, row.foretag });
            item->setData(0, kIdRole, eligible ? row.id : kNotEligible);
            item->setData(0, Qt::UserRole + 1, QStringList { row.giltFrom, row.giltTom, row.checkIn, row.checkUt });
            item->setData(0, Qt::UserRole + 2, GroupVisitIcon(row, now));
            // Qt draws a check box only where a check state has been set, which is why a plain
            // view sets none.
            if (withChecks_)
                item->setCheckState(0, eligible ? Qt::Checked : Qt::Unchecked);
            if (!eligible) {
                // The user can neither tick nor select the row; the itemChanged handler unticks it
                // if its state is set some other way.
                item->setFlags(item->flags() & ~(Qt::ItemIsUserCheckable | Qt::ItemIsSelectable));
                for (int c = 0; c < 3; ++c)
                    item->setForeground(c, palette().color(QPalette::Disabled, QPalette::Text));
            }
            if (eligible && row.id == currentId)
                ui_.ListView1->setCurrentItem(item);
        }
    }
    filling_ = false;
    showDates();
}

bool TdlgGroupAction::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_.edMottag && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            return MoveRecipientPicker(key == Qt::Key_Up ? -1 : 1);
    }
    if (watched == ui_.edMottag && event->type() == QEvent::FocusOut)
        CloseRecipientPicker();
    return CentredDialog::eventFilter(watched, event);
}

void TdlgGroupAction::checkAll(bool on)
{
    for (int i = 0; i < ui_.ListView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.ListView1->topLevelItem(i);
        if (item->data(0, kIdRole).toString() != kNotEligible)
            item->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
}

void TdlgGroupAction::showDates()
{
    for (QLabel* label : { ui_.laGiltFrom, ui_.laGiltTom, ui_.laCheckIn, ui_.laCheckUt })
        label->clear();
    const QTreeWidgetItem* item = ui_.ListView1->currentItem();
    if (!item)
        return;
    const QStringList dates = item->data(0, Qt::UserRole + 1).toStringList();
    ui_.laGiltFrom->setText(dates.value(0));
    ui_.laGiltTom->setText(dates.value(1));
    ui_.laCheckIn->setText(dates.value(2));
    ui_.laCheckUt->setText(dates.value(3));
}

// Turns to the page for a new visit and fills it from the current one. Call it once per dialog,
// since the entries are added to the combo boxes without clearing them.
void TdlgGroupAction::setNewPage(const GroupActionContext& context)
{
    ui_.nbTyp->setCurrentIndex(1);
    const QString record = context.recipientId.isEmpty() ? QString() : ReadRecipientRecord(context.recipientId);
    if (!record.isEmpty()) {
        filling_ = true;
        ui_.edMottag->setToolTip(context.recipientId);
        ui_.edMottag->setText(RecipientDisplayName(record));
        filling_ = false;
    }
    for (const Errand& errand : ErrandCache())
        ui_.cbArende->addItem(errand.errand);
    SelectComboText(ui_.cbArende, context.errand, 0);
    const bool areas = context.areas.used();
    ui_.paArea->setVisible(areas);
    ui_.cbArea->setVisible(areas);
    // The first entry carries an empty id, which choices returns when no area is picked or areas
    // are not in use.
    ui_.cbArea->addItem(QStringLiteral("(Ingenting)"), QString());
    const QString areaList = areas ? context.areas.areaList() : QString();
    for (int i = 0; i < TabFieldCount(areaList); ++i) {
        ui_.cbArea->addItem(RecordKeyAt(i, areaList), RecordValueAt(i, areaList));
        // The entry just added is the last, hence count() - 1: after the first entry and two areas
        // it is index 2. An empty areaId leaves the first entry chosen.
        if (RecordValueAt(i, areaList) == context.areaId && !context.areaId.isEmpty())
            ui_.cbArea->setCurrentIndex(ui_.cbArea->count() - 1);
    }
}

// Takes the answer of a search. An id of -1 leaves the tooltip as it was, so the earlier recipient
// stands; another id replaces it.
void TdlgGroupAction::recipientPicked(const QString& id)
{
    if (id != QLatin1String("-1"))
        ui_.edMottag->setToolTip(id);
    filling_ = true;
    ui_.edMottag->setText(RecipientDisplayName(ui_.edMottag->toolTip()));
    if (ReadRecipientRecord(ui_.edMottag->toolTip()).isEmpty())
        ui_.edMottag->clear();
    filling_ = false;
    CloseRecipientPicker();
}

// The picker's answer decides the form of the text: 2 writes date and short time, 1 the date
// alone, and anything else leaves the box as it was.
void TdlgGroupAction::pickDate(QLineEdit* edit)
{
    const int picked = PickDateTime(edit->text());
    if (picked == 2)
        edit->setText(IsoDateShortTime(PickedDateTime()));
    else if (picked == 1)
        edit->setText(IsoDate(PickedDate()));
}

// Gives the ids in the order shown, each followed by a TAB, the last one too: 12 and 15 become 12,
// TAB, 15, TAB. With nothing ticked the text is empty, without a lone TAB.
QString TdlgGroupAction::tickedIds() const
{
    QStringList ids;
    for (int i = 0; i < ui_.ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ui_.ListView1->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked && item->data(0, kIdRole).toString() != kNotEligible)
            ids << item->data(0, kIdRole).toString();
    }
    return ids.isEmpty() ? QString() : ids.join(QLatin1Char('\t')) + QLatin1Char('\t');
}

void TdlgGroupAction::showPrintChoice(bool shown)
{
    ui_.ckDoPrint->setVisible(shown);
}

GroupChoices TdlgGroupAction::choices() const
{
    GroupChoices c;
    c.recipientId = ui_.edMottag->toolTip();
    c.recipientText = ui_.edMottag->text();
    c.errand = ui_.cbArende->currentText();
    c.areaId = ui_.cbArea->currentData().toString();
    c.giltFrom = ui_.edGiltFrom->text();
    c.giltTom = ui_.edGiltTom->text();
    // isHidden tells whether the box itself was hidden. isVisible would not do, as it is false for
    // all boxes once the dialog has closed, and this is read after exec.
    c.noPrint = !ui_.ckDoPrint->isHidden() && !ui_.ckDoPrint->isChecked();
    return c;
}

// On entry ids is the visit to make current; on OK it becomes the TAB list of ticked visits, which
// may be empty. Cancel leaves it and the stored changes alone.
bool SelectGroupVisits(const QString& caption, const QString& groupRows, int action, int number, QString& ids,
    const GroupActionContext& context)
{
    TdlgGroupAction dialog(action, true);
    dialog.setWindowTitle(number > 0 ? caption + QStringLiteral(" (%1)").arg(number) : caption);
    dialog.addRows(ParseGroupRows(groupRows), ids, true);
    if (action == GroupAction::ReturnVisit)
        dialog.setNewPage(context);
    dialog.showPrintChoice(action == GroupAction::CheckIn && context.checkInPrinter);
    const bool ok = dialog.exec() == QDialog::Accepted;
    CloseRecipientPicker();
    if (!ok)
        return false;
    ids = dialog.tickedIds();
    // Handed over beside ids, in a record kept outside this dialog; every OK overwrites the one
    // before, whatever the action.
    GroupActionChanges() = GroupActionChangesRecord(dialog.choices());
    return true;
}

// With withRules false all rows keep their ids and look the same, and the action number given to
// the constructor is not consulted. Cancel leaves id alone, while OK clears it.
bool ShowGroupVisits(const QString& groupRows, QString& id)
{
    TdlgGroupAction dialog(GroupAction::Print, false);
    dialog.setWindowTitle(QStringLiteral("Visa grupp"));
    dialog.addRows(ParseGroupRows(groupRows), id, false);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    id.clear();
    return true;
}

// --- the group editor -----------------------------------------------------------------

TdlgGroup::TdlgGroup(int groupNumber, GroupMemberAdding adding, QWidget* parent)
    : CentredDialog(parent)
    , group_(groupNumber)
    , adding_(std::move(adding))
{
    setObjectName(QStringLiteral("dlgGroup"));
    setWindowTitle(QStringLiteral("Redigera grupp %1").arg(groupNumber));
    ui_.btNewGroup = button("btNewGroup", QStringLiteral("Ny grupp"), this);
    ui_.btNewVisit = button("btNewVisit", QStringLiteral("Lägg till"), this);
    ui_.btNewVisit->setEnabled(bool(adding_.newVisitor));
    ui_.btDeleteVisit = button("btDeleteVisit", QStringLiteral("Ta bort"), this);
    ui_.DBGrid1 = new QTableView(this);
    ui_.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ui_.DBGrid1->setModel(&model_);
    ui_.DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.DBGrid1->verticalHeader()->hide();
    ui_.BitBtn1 = button("BitBtn1", QStringLiteral("Stäng"), this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(ui_.btNewGroup);
    tools->addWidget(ui_.btNewVisit);
    tools->addWidget(ui_.btDeleteVisit);
    tools->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ui_.BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(ui_.DBGrid1, 1);
    layout->addLayout(bottom);
    resize(700, 360);
    connect(ui_.btNewGroup, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btNewVisit, &QPushButton::clicked, this, &TdlgGroup::btNewVisitClick);
    connect(ui_.btDeleteVisit, &QPushButton::clicked, this, &TdlgGroup::btDeleteVisitClick);
}

// Reads the group again and looks for the given visit among the rows to make it current. One that
// is absent, such as a visit just taken out, matches none.
void TdlgGroup::load(qint64 currentVisitId)
{
    query_.close();
    if (frmDbLite()
        && query_.open(frmDbLite()->ADOConnection1(),
            SqlStatement(QStringLiteral("SELECT * FROM [Besokare] WHERE [ID_Group] = ?"), { group_ }))) {
        query_.setReadOnly(true);
        ApplyVisitGridSettings(&model_, &query_);
    }
    model_.setDataset(&query_);
    const int field = query_.fieldIndex(QStringLiteral("ID_Visit"));
    for (int row = 0; field >= 0 && row < query_.rowCount(); ++row) {
        if (query_.valueAt(row, field).toLongLong() == currentVisitId)
            ui_.DBGrid1->setCurrentIndex(model_.index(row, 0));
    }
}

qint64 TdlgGroup::currentVisitId() const
{
    const int field = query_.fieldIndex(QStringLiteral("ID_Visit"));
    const QModelIndex index = ui_.DBGrid1->currentIndex();
    return field >= 0 && index.isValid() ? query_.valueAt(index.row(), field).toLongLong() : 0;
}

// Copies details of the current row, or of the first when none is current, into a prefilled record
// and repeats the new-visitor command until it returns false. An empty group has no row to copy
// from, so nothing happens.
void TdlgGroup::btNewVisitClick()
{
    if (!adding_.newVisitor)
        return;
    const QModelIndex index = ui_.DBGrid1->currentIndex();
    const int row = index.isValid() ? index.row() : 0;
    if (query_.rowCount() == 0)
        return;
    const auto text = [&](const QString& name) {
        const int field = query_.fieldIndex(name);
        return field < 0 ? QString() : query_.textAt(row, field);
    };
    QString prefill;
    for (const char* name : { "ID_Group", "Arende", "id_Mottag", "GiltFrom", "GiltTom" })
        prefill = SetRecordValue(QLatin1String(name), text(QLatin1String(name)), prefill);
    // The extra fields come after the five fixed ones. BesAnt is the exception: its text comes
    // from the notes of the person in ID_PERSON, not from the visit row.
    for (int i = 0; i < TabFieldCount(adding_.fields); ++i) {
        const QString field = TabField(i, adding_.fields);
        prefill = SetRecordValue(field,
            field.compare(QStringLiteral("BesAnt"), Qt::CaseInsensitive) == 0 ? ReadPersonNotes(text(QStringLiteral("ID_PERSON")))
                                                                           : text(field),
            prefill);
    }
    qint64 added = 0;
    // The prefill was made before the loop and stays the same for each new member, whatever row
    // load makes current: three saved visitors and then false give four calls and three reloads.
    while (adding_.newVisitor(prefill, &added))
        load(added);
}

void TdlgGroup::btDeleteVisitClick()
{
    const qint64 visit = currentVisitId();
    if (visit <= 0)
        return;
    QString error;
    if (!RemoveFromGroup(visit, &error))
        MsgBox(error, MB_ICONERROR);
    // Done after a failure too. The row then becomes current again if it is still in the group;
    // after a removal it is no longer found.
    load(visit);
}

bool EditGroup(int groupNumber, qint64 currentVisitId, const GroupMemberAdding& adding)
{
    TdlgGroup dialog(groupNumber, adding);
    dialog.load(currentVisitId);
    return dialog.exec() == QDialog::Accepted;
}
