/*
 * Settles whether a registration belongs to a person already on file, and lets the identity fields
 * behind that check be chosen. AskPersonMatch either takes the one person found at once or loads
 * the matching visits into a grid, then turns the user's answer into a result code. The person's
 * id goes into one static string that MatchedPersonId reads, so it must be fetched before the next
 * question is asked. TdlgPersonMatch must be loaded before it is shown, since its constructor
 * leaves the grid and visitor panel empty. EditPersonIdentityFields runs the other dialog and
 * writes back only on OK.
 */
#include "records/ui/personmatch.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/upkeep.h"
#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "foundation/ui/radiogroup.h"
#include "foundation/ui/translateform.h"
#include "records/ui/dialogbuttons.h"
#include "records/ui/propertyicons.h"
#include "records/visitentry.h"

namespace {

// The string is built on first use and shared by AskPersonMatch, which writes it, and
// MatchedPersonId, which reads it. There is one for the whole process, so a new question
// overwrites the previous answer.
QString& matched()
{
    static QString id;
    return id;
}

} // namespace

QString MatchedPersonId()
{
    return matched();
}

// The first test that fits decides. A row without an id gets no icon whatever its status, and a
// status text that is not listed here falls through to 0.
int MatchStatusIcon(const QString& id, const QString& status, const QString& validTo, const QString& now)
{
    if (id.isEmpty())
        return -1;
    if (status.isEmpty())
        return 6;
    if (status == QStringLiteral("1"))
        return 1;
    if (status == QStringLiteral("2"))
        return 2;
    // The end time is compared as text against just as many characters of the present time, so a
    // date alone holds through its whole day. With now "2024-05-01 14:30", validTo "2024-05-01" is
    // compared with "2024-05-01" and gives 4, while "2024-05-01 12:00" is compared in full and
    // gives 3. This needs both texts to have the same year-first layout. An empty end time counts
    // as passed.
    if (status == QStringLiteral("3"))
        return validTo.isEmpty() || validTo < now.left(validTo.size()) ? 3 : 4;
    return 0;
}

TdlgPersonMatch::TdlgPersonMatch(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgPersonMatch"));
    setWindowTitle(QStringLiteral("Besökare finns redan? Spara detta som."));
    auto* layout = new QVBoxLayout(this);
    ui_.DBGrid1 = new QTableWidget(this);
    ui_.DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ui_.DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    ui_.DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.DBGrid1->verticalHeader()->hide();
    layout->addWidget(ui_.DBGrid1, 1);
    auto* info = new QHBoxLayout;
    ui_.paBesokare = new QWidget(this);
    ui_.paBesokare->setObjectName(QStringLiteral("paBesokare"));
    // The layout stays empty here. load finds it again through paBesokare and adds the labels,
    // since the fields to show are not known until then.
    new QGridLayout(ui_.paBesokare);
    info->addWidget(ui_.paBesokare, 1);
    auto* recipient = new QWidget(this);
    recipient->setObjectName(QStringLiteral("Panel9"));
    auto* grid = new QGridLayout(recipient);
    grid->addWidget(new QLabel(QStringLiteral("Mottagare"), recipient), 0, 0, 1, 2);
    // The label pointer is taken by reference, so each call both places a caption and value pair
    // and fills in the ui_ member that load writes to later.
    auto addValue = [&](const QString& field, QLabel*& value, int row) {
        auto* caption = new QLabel(FieldCaption(field, QStringLiteral("Mottag")), recipient);
        caption->setStyleSheet(QStringLiteral("color: grey;"));
        value = new QLabel(recipient);
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
    };
    addValue(QStringLiteral("enamn"), ui_.laMottagareEnamn, 1);
    addValue(QStringLiteral("fnamn"), ui_.laMottagareFnamn, 2);
    addValue(QStringLiteral("comdep"), ui_.laMottagareComDep, 3);
    ui_.laMottagareID = new QLabel(recipient);
    ui_.laMottagareID->setObjectName(QStringLiteral("laMottagareID"));
    grid->addWidget(ui_.laMottagareID, 4, 1);
    info->addWidget(recipient, 1);
    layout->addLayout(info);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Spara som"), this));
    ui_.cbResult = new QComboBox(this);
    ui_.cbResult->setObjectName(QStringLiteral("cbResult"));
    // The order is relied on: newVisitorChosen tests for index 1. The first item added becomes the
    // current one, so OK without touching the box means a return visit.
    ui_.cbResult->addItem(QIcon(PropertyIcon(9)), QStringLiteral("Återbesök"));
    ui_.cbResult->addItem(QIcon(PropertyIcon(0)), QStringLiteral("Ny besökare"));
    bottom->addWidget(ui_.cbResult);
    bottom->addLayout(OkCancelRow(this, ui_.btOK, ui_.btCancel), 1);
    layout->addLayout(bottom);
    // The signal's first argument is the new current row, and the lambda drops the rest. Moving
    // between cells of one row does not change what is shown.
    connect(ui_.DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) { showVisitor(row); });
    resize(640, 420);
}

// Reads the visits, fills the grid, builds the visitor panel and shows the first row, in that
// order. Call it once for each dialog, because the panel labels are added to the layout and not
// replaced. A query that succeeds without rows still returns true and leaves an empty grid.
bool TdlgPersonMatch::load(const QString& visitorNumbers, const QStringList& identityFields, QString* error)
{
    const QSqlDatabase db = frmDbLite()->ADOConnection1();
    QStringList marks;
    QVariantList ids;
    for (int i = 0; i < TabFieldCount(visitorNumbers); ++i) {
        marks << QStringLiteral("?");
        ids << TabField(i, visitorNumbers);
    }
    // No numbers means no question to ask. error is left untouched, which AskPersonMatch takes as
    // a reason to stay silent.
    if (ids.isEmpty())
        return false;
    // One mark is written for each number and the numbers are bound as values, so three of them
    // give "in (?,?,?)" and their text never becomes part of the SQL.
    const SqlStatement statement(
        QStringLiteral("Select * from [Besokare] where [id] in (%1) Order By [ID_Visit]").arg(marks.join(u',')), ids);
    QSqlQuery q;
    if (!DbExec(AdaptSqlDialect(statement), db, &q)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    const QSqlRecord record = q.record();
    // Status must stay first, because the fill loop below draws column 0 as an icon and the others
    // as text. An identity field that is already listed, in whatever letter case, is not added
    // twice.
    QStringList visible { QStringLiteral("Status"), QStringLiteral("enamn"), QStringLiteral("fnamn") };
    for (const QString& field : identityFields) {
        if (!visible.contains(field, Qt::CaseInsensitive))
            visible << field;
    }
    QStringList all;
    for (int i = 0; i < record.count(); ++i)
        all << record.fieldName(i);
    // Each wanted field is replaced by the column name as the database spells it. A field the
    // table does not have is dropped, so the grid can have fewer columns than were asked for.
    columns_.clear();
    for (const QString& field : visible) {
        for (const QString& name : all) {
            if (TextEquals(name, field)) {
                columns_ << name;
                break;
            }
        }
    }
    rows_.clear();
    // Every column is kept, not just the visible ones, in the order of all. The panel and the
    // hidden ids need values that the grid does not show.
    while (q.next()) {
        QStringList row;
        for (const QString& name : all)
            row << q.value(name).toString();
        rows_ << row;
    }
    // Looks a value up by column name in the rows just read. An unknown name gives an empty text,
    // so a missing column shows as blank.
    auto valueOf = [&](int row, const QString& field) {
        for (int i = 0; i < all.size(); ++i) {
            if (TextEquals(all.at(i), field))
                return rows_.at(row).at(i);
        }
        return QString();
    };
    ui_.DBGrid1->setColumnCount(int(columns_.size()));
    ui_.DBGrid1->setRowCount(int(rows_.size()));
    QStringList headers;
    for (const QString& column : columns_)
        headers << (TextEquals(column, QStringLiteral("Status")) ? QStringLiteral(" ") : VisitFieldCaption(column));
    ui_.DBGrid1->setHorizontalHeaderLabels(headers);
    const QString now = IsoDateShortTime(Clock::now());
    for (int r = 0; r < rows_.size(); ++r) {
        for (int c = 0; c < columns_.size(); ++c) {
            auto* item = new QTableWidgetItem;
            if (c == 0) {
                const int icon = MatchStatusIcon(valueOf(r, QStringLiteral("ID")), valueOf(r, QStringLiteral("Status")),
                    valueOf(r, QStringLiteral("Gilttom")), now);
                if (icon >= 0)
                    item->setIcon(QIcon(PropertyIcon(icon)));
                // The icon number is stored even when it is -1 and no picture is set, so the
                // cell's state can be read without comparing icons.
                item->setData(Qt::UserRole, icon);
            } else {
                item->setText(valueOf(r, columns_.at(c)));
            }
            ui_.DBGrid1->setItem(r, c, item);
        }
        // Kept for the panels: the row's values by column name.
        ui_.DBGrid1->item(r, 0)->setData(Qt::UserRole + 1, valueOf(r, QStringLiteral("id_person")));
        ui_.DBGrid1->item(r, 0)->setData(Qt::UserRole + 2, valueOf(r, QStringLiteral("id_Mottag")));
    }
    ui_.DBGrid1->setColumnWidth(0, 20);
    // The visitor panel: errand, identity fields, visitor number.
    panelFields_ = QStringList { QStringLiteral("Arende") };
    // The panel has its own field list, independent of the identityFields argument that chose the
    // grid columns.
    const QString identity = PersonIdentityFields(false);
    for (int i = 0; i < TabFieldCount(identity); ++i)
        panelFields_ << TabField(i, identity);
    panelFields_ << QStringLiteral("id");
    auto* grid = static_cast<QGridLayout*>(ui_.paBesokare->layout());
    grid->addWidget(new QLabel(QStringLiteral("Besökare"), ui_.paBesokare), 0, 0, 1, 2);
    panelValues_.clear();
    // Grid row 0 holds the heading, so the fields start at row 1.
    int n = 1;
    for (const QString& field : panelFields_) {
        auto* caption = new QLabel(VisitFieldCaption(field), ui_.paBesokare);
        caption->setStyleSheet(QStringLiteral("color: grey;"));
        auto* value = new QLabel(ui_.paBesokare);
        // The field name travels with the label, which is how showVisitor knows what to put in it.
        value->setProperty("field", field);
        grid->addWidget(caption, n, 0);
        grid->addWidget(value, n, 1);
        panelValues_ << value;
        ++n;
    }
    // The recipient of the first row; it is not followed when the row changes.
    if (!rows_.isEmpty()) {
        const QString recipient = valueOf(0, QStringLiteral("id_Mottag"));
        // A visit without a recipient number is not looked up, and the labels are then filled from
        // an empty record.
        const QString record = recipient.isEmpty() ? QString() : ReadRecipientRecord(recipient);
        ui_.laMottagareID->setText(recipient);
        ui_.laMottagareEnamn->setText(GetRecordValue(QStringLiteral("Enamn"), record));
        ui_.laMottagareFnamn->setText(GetRecordValue(QStringLiteral("Fnamn"), record));
        ui_.laMottagareComDep->setText(GetRecordValue(QStringLiteral("ComDep"), record));
        ui_.DBGrid1->setCurrentCell(0, 0);
    }
    allColumns_ = all;
    // Selecting the first cell above has already triggered showVisitor, but allColumns_ was still
    // empty then and the labels came out blank. This call, made after the names are stored, is the
    // one that fills them.
    showVisitor(0);
    return true;
}

// Fills the panel from rows_ without a new query. rows_ and allColumns_ must share the same column
// order, since the index found in one is used in the other.
void TdlgPersonMatch::showVisitor(int row)
{
    // The row is -1 when the grid has no current cell. The panel then keeps what it shows.
    if (row < 0 || row >= rows_.size())
        return;
    for (QLabel* label : panelValues_) {
        const QString field = label->property("field").toString();
        // Starts empty for each label, so a field without a column clears the label instead of
        // leaving the previous visitor's value.
        QString value;
        for (int i = 0; i < allColumns_.size(); ++i) {
            if (TextEquals(allColumns_.at(i), field))
                value = rows_.at(row).at(i);
        }
        label->setText(value);
    }
}

bool TdlgPersonMatch::newVisitorChosen() const
{
    return ui_.cbResult->currentIndex() == 1;
}

QString TdlgPersonMatch::chosenPersonId() const
{
    // Without a current row, which Qt reports as -1, the first row counts as chosen.
    return personIdOfRow(qMax(0, ui_.DBGrid1->currentRow()));
}

QString TdlgPersonMatch::personIdOfRow(int row) const
{
    // An empty grid has no item here, and the result is then an empty id, which AskPersonMatch
    // turns into a new visitor.
    const QTableWidgetItem* item = ui_.DBGrid1->item(row, 0);
    return item ? item->data(Qt::UserRole + 1).toString() : QString();
}

int AskPersonMatch(const QString& visitorNumbers, int mode, const QStringList& identityFields)
{
    // Cleared before anything else, so that a cancel or a new visitor cannot leave the person of
    // an earlier question behind.
    matched().clear();
    if (mode == 1) {
        const QStringList persons = PersonIdsOfVisitors(visitorNumbers);
        // Two or more persons, or a single one with an empty id, fall through to the dialog even
        // in this mode.
        if (persons.size() == 1 && !persons.first().isEmpty()) {
            matched() = persons.first();
            return 6;
        }
    }
    TdlgPersonMatch dialog;
    QString error;
    if (!dialog.load(visitorNumbers, identityFields, &error)) {
        if (!error.isEmpty())
            MsgBoxEx(error, MB_OK | MB_ICONERROR, 0);
        // A failed load counts as a cancel, after a message if there is a reason to give.
        return 2;
    }
    if (dialog.exec() != QDialog::Accepted)
        return 2;
    if (dialog.newVisitorChosen())
        return 1;
    const QString person = dialog.chosenPersonId();
    // The row chosen for a return visit has no person id to tie the registration to, so it is
    // saved as a new visitor instead.
    if (person.isEmpty())
        return 1;
    matched() = person;
    return 6;
}

TdlgSetFindPerson::TdlgSetFindPerson(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSetFindPerson"));
    setWindowTitle(QStringLiteral("Kontrollfält"));
    auto* layout = new QVBoxLayout(this);
    ui_.laInfo = new QLabel(QStringLiteral("Ange de fält som identifierar en unik person."), this);
    ui_.laInfo->setObjectName(QStringLiteral("laInfo"));
    layout->addWidget(ui_.laInfo);
    ui_.cklFlds = new QListWidget(this);
    ui_.cklFlds->setObjectName(QStringLiteral("cklFlds"));
    ui_.cklFlds->setFlow(QListView::TopToBottom);
    ui_.cklFlds->setWrapping(true);
    ui_.cklFlds->setResizeMode(QListView::Adjust);
    layout->addWidget(ui_.cklFlds, 1);
    ui_.rgResult = new RadioGroup(this);
    ui_.rgResult->setObjectName(QStringLiteral("rgResult"));
    ui_.rgResult->setTitle(QStringLiteral("Resultat vid kontroll"));
    // The item index is the mode itself: 0 asks, 1 takes a sure hit. Reordering these would change
    // the meaning of modes already stored by callers.
    ui_.rgResult->setItems({ QStringLiteral("Fråga"), QStringLiteral("Säker träff") });
    layout->addWidget(ui_.rgResult);
    layout->addLayout(OkCancelRow(this, ui_.btOK, ui_.btCancel));
    resize(380, 360);
    // Comes last, when the labels, group and buttons with their texts exist.
    TranslateForm(this);
}

// Rebuilds the list and names_ together, one name for each row, since fields() pairs them by
// index. A name in fields that is not among the candidates gets no row and is therefore missing
// from the result.
void TdlgSetFindPerson::setFields(const QString& candidates, const QString& fields)
{
    ui_.cklFlds->clear();
    names_.clear();
    for (int i = 0; i < TabFieldCount(candidates); ++i) {
        const QString entry = TabField(i, candidates);
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        // Everything after the first equals sign is the caption, so "enamn=Efternamn" shows
        // "Efternamn" and "a=b=c" shows "b=c". A plain "enamn" has no caption and shows its name.
        const QString shown = entry.section(QLatin1Char('='), 1);
        auto* item = new QListWidgetItem(shown.isEmpty() ? name : shown, ui_.cklFlds);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(IndexOfTabItem(name, fields) >= 0 ? Qt::Checked : Qt::Unchecked);
        names_ << name;
    }
}

// The names come in the order of the candidates, not in the order they were passed in or ticked.
// Two ticked rows give "enamn", TAB, "fnamn", TAB, and none gives an empty text.
QString TdlgSetFindPerson::fields() const
{
    QString chosen;
    for (int i = 0; i < names_.size(); ++i) {
        if (ui_.cklFlds->item(i)->checkState() == Qt::Checked)
            chosen += names_.at(i) + QLatin1Char('\t');
    }
    return chosen;
}

void TdlgSetFindPerson::setMode(int mode)
{
    ui_.rgResult->setItemIndex(mode);
}

int TdlgSetFindPerson::mode() const
{
    // No choice in the group, index -1, is read as mode 0, so the result is a usable mode.
    return qMax(0, ui_.rgResult->itemIndex());
}

bool EditPersonIdentityFields(QString& fields, int& mode, const QString& candidates, const QString& caption)
{
    TdlgSetFindPerson dialog;
    // Set after the constructor has translated the form, so the caller's caption is shown as it
    // was given.
    if (!caption.isEmpty())
        dialog.setWindowTitle(caption);
    dialog.setFields(candidates, fields);
    dialog.setMode(mode);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    fields = dialog.fields();
    mode = dialog.mode();
    return true;
}
