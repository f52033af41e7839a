/*
 * Lets the user maintain areas in the left grid and the recipients responsible for the current
 * area in the right one. The grids are filled from the database and hold their row keys in
 * Qt::UserRole, so the current row decides what each command works on. A change of area reloads
 * the responsibles, and each reload ends by setting the buttons. The commands write to the
 * database first and then reload the affected grid, so that it shows what is stored. The
 * properties of a relation are edited in a small dialog of their own, which works on a
 * semicolon-separated text.
 */
#include "access/ui/areadialog.h"

#include "access/areas.h"

#include "data/dbmodule.h"
#include "data/notes.h"
#include "data/sqltoolbox.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/gendialogs.h"
#include "records/ui/recipientregister.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Without the database module this gives an invalid QSqlDatabase instead of following a null
// pointer.
QSqlDatabase mainDb() { return frmDbLite() ? frmDbLite()->ADOConnection1() : QSqlDatabase(); }

// Returns the widget it was given with its own type, so a widget can be created, named and
// assigned in one expression.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The grid is created without a parent; the layout it is added to later gives it one. Rows are
// selected whole and one at a time, since the commands work on a single current row.
QTableWidget* grid(const char* name)
{
    auto* g = named(new QTableWidget, name);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    return g;
}

QToolButton* tool(const char* name, const QString& text)
{
    auto* b = named(new QToolButton, name);
    b->setText(text);
    return b;
}

// Stays silent when the report is empty after trimming, so no blank message box appears.
void showDbError()
{
    const QString error = ReportMainDbErrors().trimmed();
    if (!error.isEmpty())
        MsgBox(error, MB_OK | MB_ICONERROR);
}

} // namespace

TdlgArea::TdlgArea(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgArea"));
    setWindowTitle(QStringLiteral("Autentisiera besök"));
    ui_.DBGrid1 = grid("DBGrid1");
    ui_.DBGrid2 = grid("DBGrid2");
    ui_.btNew = tool("btNew", QStringLiteral("Ny"));
    ui_.btEdit = tool("btEdit", QStringLiteral("Ändra"));
    ui_.btDelete = tool("btDelete", QStringLiteral("Ta bort"));
    ui_.btAdd = tool("btAdd", QStringLiteral("Lägg till"));
    ui_.btRemove = tool("btRemove", QStringLiteral("Ta bort"));
    ui_.btProperty = tool("btProperty", QStringLiteral("Egenskaper"));
    auto* removeMenu = new QMenu(ui_.btRemove);
    connect(removeMenu->addAction(QStringLiteral("Ta bort")), &QAction::triggered, this, &TdlgArea::removeResponsible);
    connect(removeMenu->addAction(QStringLiteral("Ta bort alla...")), &QAction::triggered, this, &TdlgArea::removeAllResponsibles);
    ui_.btRemove->setMenu(removeMenu);
    // With MenuButtonPopup a click on the button itself removes the current responsible, and only
    // its arrow opens the menu with the choice to remove all.
    ui_.btRemove->setPopupMode(QToolButton::MenuButtonPopup);

    auto* areas = new QGroupBox(QStringLiteral("Områden"));
    auto* areaTools = new QHBoxLayout;
    for (QToolButton* b : { ui_.btNew, ui_.btEdit, ui_.btDelete })
        areaTools->addWidget(b);
    areaTools->addStretch();
    auto* areaLayout = new QVBoxLayout(areas);
    areaLayout->addLayout(areaTools);
    areaLayout->addWidget(ui_.DBGrid1);
    auto* responsibles = new QGroupBox(QStringLiteral("Ansvariga"));
    auto* responsibleTools = new QHBoxLayout;
    for (QToolButton* b : { ui_.btAdd, ui_.btRemove, ui_.btProperty })
        responsibleTools->addWidget(b);
    responsibleTools->addStretch();
    auto* responsibleLayout = new QVBoxLayout(responsibles);
    responsibleLayout->addLayout(responsibleTools);
    responsibleLayout->addWidget(ui_.DBGrid2);
    auto* btOK = named(new QPushButton(QStringLiteral("Stäng")), "btOK");
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    auto* lists = new QHBoxLayout;
    lists->addWidget(areas, 1);
    lists->addWidget(responsibles, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(btOK, 0, Qt::AlignRight);

    connect(ui_.btNew, &QToolButton::clicked, this, &TdlgArea::newArea);
    connect(ui_.btEdit, &QToolButton::clicked, this, &TdlgArea::renameArea);
    connect(ui_.btDelete, &QToolButton::clicked, this, &TdlgArea::deleteArea);
    connect(ui_.btAdd, &QToolButton::clicked, this, &TdlgArea::addResponsible);
    connect(ui_.btRemove, &QToolButton::clicked, this, &TdlgArea::removeResponsible);
    connect(ui_.btProperty, &QToolButton::clicked, this, &TdlgArea::editProperties);
    // Passing -1 means the area that is current now. The signal also fires when LoadAreas moves
    // the current cell, not only when the user does.
    connect(ui_.DBGrid1, &QTableWidget::currentCellChanged, this, [this] { LoadResponsibles(-1); });
    connect(ui_.DBGrid2, &QTableWidget::currentCellChanged, this, [this] { UpdateButtons(); });
    resize(700, 420);
    if (AreasInUse())
        LoadAreas(-1);
    // Needed here as well, because LoadAreas, which ends by updating the buttons, is skipped when
    // areas are not in use.
    UpdateButtons();
}

// Gives -1 when no row is current. The item must exist for a current row, so LoadAreas sets the
// item before it makes the row current.
int TdlgArea::currentAreaId() const
{
    const int row = ui_.DBGrid1->currentRow();
    return row < 0 ? -1 : ui_.DBGrid1->item(row, 0)->data(Qt::UserRole).toInt();
}

// An empty string means that no responsible is selected; the commands and UpdateButtons rely on
// this.
QString TdlgArea::currentResponsible() const
{
    const int row = ui_.DBGrid2->currentRow();
    return row < 0 ? QString() : ui_.DBGrid2->item(row, 0)->data(Qt::UserRole).toString();
}

// Refills the area grid and selects the area with the given id. With -1 the area that is current
// now is kept, and with an id that is not found the first row is taken. With areas 3, 5 and 8,
// LoadAreas(5) ends on the second row and LoadAreas(-2) on the first.
void TdlgArea::LoadAreas(int areaId)
{
    // The current id has to be read before the grid is cleared, as the selection is gone
    // afterwards.
    if (areaId == -1)
        areaId = currentAreaId();
    ui_.DBGrid1->clear();
    ui_.DBGrid1->setColumnCount(1);
    ui_.DBGrid1->setHorizontalHeaderLabels({ QStringLiteral("Område") });
    ui_.DBGrid1->setColumnWidth(0, 200);
    ui_.DBGrid1->setRowCount(0);
    QSqlQuery q;
    if (OpenSql(SqlStatement(QStringLiteral("select AreaID, AreaName from Area order by AreaID")), mainDb(), q)) {
        while (q.next()) {
            const int row = ui_.DBGrid1->rowCount();
            ui_.DBGrid1->insertRow(row);
            auto* item = new QTableWidgetItem(q.value(1).toString());
            // The id travels with the item, so a row can be traced to its area even when two areas
            // have the same name.
            item->setData(Qt::UserRole, q.value(0).toInt());
            ui_.DBGrid1->setItem(row, 0, item);
            if (q.value(0).toInt() == areaId)
                ui_.DBGrid1->setCurrentCell(row, 0);
        }
    }
    if (ui_.DBGrid1->currentRow() < 0 && ui_.DBGrid1->rowCount() > 0)
        ui_.DBGrid1->setCurrentCell(0, 0);
    // Runs also when the grid ends up empty; otherwise the responsibles of the last area would
    // stay on show.
    LoadResponsibles(-1);
}

// Refills the responsibles for the given area, or for the current one with -1. Without an area no
// query is run and the grid is left with headings only. The left join keeps relations whose
// recipient is no longer found in Mottag.
void TdlgArea::LoadResponsibles(int areaId)
{
    if (areaId == -1)
        areaId = currentAreaId();
    ui_.DBGrid2->setRowCount(0);
    QSqlQuery q;
    const bool ok = areaId >= 0
        && OpenSql({ QStringLiteral("select * from AreaRelation left join Mottag on Mottag.ID_Mottag = "
                                    "AreaRelation.AreaMotID where AreaID = ?"),
                     { areaId } },
                   mainDb(), q);
    const QSqlRecord r = q.record();
    // Whether the properties column exists is read from the result itself, so a database without
    // it still works. When no query succeeded there is nothing to judge by, and the column is
    // shown.
    hasProperties_ = r.indexOf(QStringLiteral("AreaRelationProperties")) >= 0 || !ok;
    QStringList columns { QStringLiteral("FNamn"), QStringLiteral("Enamn"), QStringLiteral("ComDep") };
    QStringList titles;
    for (const QString& c : columns)
        titles << FieldCaption(c, QStringLiteral("Mottag"));
    if (hasProperties_) {
        columns << QStringLiteral("AreaRelationProperties");
        titles << QStringLiteral("Egenskaper");
    }
    ui_.DBGrid2->setColumnCount(int(columns.size()));
    ui_.DBGrid2->setHorizontalHeaderLabels(titles);
    // The four columns take 80 + 80 + 80 + 90 = 330 pixels with properties, and the three take 300
    // without.
    for (int c = 0; c < columns.size(); ++c)
        ui_.DBGrid2->setColumnWidth(c, hasProperties_ ? (c == 3 ? 90 : 80) : 100);
    while (ok && q.next()) {
        const int row = ui_.DBGrid2->rowCount();
        ui_.DBGrid2->insertRow(row);
        for (int c = 0; c < columns.size(); ++c) {
            const int field = r.indexOf(columns.at(c)) >= 0 ? r.indexOf(columns.at(c)) : r.indexOf(columns.at(c).toUpper());
            // A field that the result lacks gives an empty cell, so that every cell has an item
            // and can be read without a null check.
            auto* item = new QTableWidgetItem(field >= 0 ? q.value(field).toString() : QString());
            // The key comes from the relation and not from the joined recipient, so a row whose
            // recipient is missing can still be selected and removed.
            item->setData(Qt::UserRole, q.value(r.indexOf(QStringLiteral("AreaMotID"))).toString());
            ui_.DBGrid2->setItem(row, c, item);
        }
    }
    if (ui_.DBGrid2->rowCount() > 0)
        ui_.DBGrid2->setCurrentCell(0, 0);
    // The button follows the column: editProperties reads the fourth cell, which is there only
    // with hasProperties_.
    ui_.btProperty->setVisible(hasProperties_);
    UpdateButtons();
}

// Creating an area and adding a responsible require that areas are in use; the other buttons
// depend only on whether there is a current row in their grid. Must run after each change of
// either selection.
void TdlgArea::UpdateButtons()
{
    const bool open = AreasInUse();
    const bool area = currentAreaId() >= 0;
    const bool responsible = !currentResponsible().isEmpty();
    ui_.btNew->setEnabled(open);
    ui_.btAdd->setEnabled(open && area);
    ui_.btEdit->setEnabled(area);
    ui_.btDelete->setEnabled(area);
    ui_.btRemove->setEnabled(responsible);
    ui_.btProperty->setEnabled(responsible);
}

void TdlgArea::newArea()
{
    QString name = QStringLiteral("Nytt område");
    if (!EditString(QStringLiteral("Nytt område"), QStringLiteral("Namn"), name))
        return;
    // The query object is passed in because the id of the new row is read from it afterwards, to
    // make the new area the current one.
    QSqlQuery q;
    if (!DbExec({ QStringLiteral("insert into Area (AreaName) values (?)"), { name } }, mainDb(), &q))
        return showDbError();
    LoadAreas(q.lastInsertId().toInt());
}

void TdlgArea::renameArea()
{
    const int id = currentAreaId();
    if (id < 0)
        return;
    QString name = ui_.DBGrid1->item(ui_.DBGrid1->currentRow(), 0)->text();
    if (!EditString(QStringLiteral("Ändra namn på område"), QStringLiteral("Namn"), name))
        return;
    if (!DbExec({ QStringLiteral("update Area set AreaName = ? where AreaID = ?"), { name, id } }, mainDb()))
        showDbError();
    // Reloads after a failure too, so the grid shows the stored name and not the one typed.
    LoadAreas(id);
}

void TdlgArea::deleteArea()
{
    const int id = currentAreaId();
    if (id < 0 || MsgBox(QStringLiteral("Ta bort detta område?"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The relations go first, so no relation is left pointing to a deleted area. If that statement
    // fails, the second is not run and the area stays.
    if (!DbExec({ QStringLiteral("delete from AreaRelation where AreaID = ?"), { id } }, mainDb())
        || !DbExec({ QStringLiteral("delete from Area where AreaID = ?"), { id } }, mainDb()))
        showDbError();
    // -2 is neither the mark for the current area nor an id in the table, so the selection falls
    // to the first remaining row.
    LoadAreas(-2);
}

void TdlgArea::addResponsible()
{
    const int area = currentAreaId();
    if (area < 0)
        return;
    const QString recipient = SelectRecipient(QString());
    if (recipient.isEmpty())
        return;
    // The ids are compared as whole entries and not as text within the reply: recipient 1 is not
    // taken as present in a list of 12 and 21.
    if (GetAreaResponsibles(area, QStringLiteral("idOnly=1\t")).split(QLatin1Char('\t')).contains(recipient)) {
        InfoBox(QStringLiteral("Mottagare är redan vald"));
        return;
    }
    DbExec({ QStringLiteral("insert into AreaRelation (AreaID, AreaMotID) values (?, ?)"), { area, recipient } }, mainDb());
    LoadResponsibles(area);
}

void TdlgArea::removeResponsible()
{
    const QString recipient = currentResponsible();
    if (recipient.isEmpty())
        return;
    // Both keys are in the condition, so the same recipient stays responsible for other areas.
    if (!DbExec({ QStringLiteral("delete from AreaRelation where AreaID = ? and AreaMotID = ?"), { currentAreaId(), recipient } },
                mainDb()))
        showDbError();
    LoadResponsibles(-1);
}

void TdlgArea::removeAllResponsibles()
{
    const int area = currentAreaId();
    if (area < 0)
        return;
    // The area's name is put in the question, since the deletion covers all its responsibles and
    // not just the selected one.
    const QString name = ui_.DBGrid1->item(ui_.DBGrid1->currentRow(), 0)->text();
    if (MsgBox(QStringLiteral("Ta bort alla ansvariga från område \"%1\"?").arg(name), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!DbExec({ QStringLiteral("delete from AreaRelation where AreaID = ?"), { area } }, mainDb()))
        showDbError();
    LoadResponsibles(area);
}

void TdlgArea::editProperties()
{
    const QString recipient = currentResponsible();
    if (recipient.isEmpty() || !hasProperties_)
        return;
    // Column 3 is the properties column, which LoadResponsibles adds last; the test of
    // hasProperties_ above ensures that the cell exists.
    QString properties = ui_.DBGrid2->item(ui_.DBGrid2->currentRow(), 3)->text();
    if (!EditAreaRelationProperties(properties, this))
        return;
    if (!DbExec({ QStringLiteral("update AreaRelation set AreaRelationProperties = ? where AreaID = ? and AreaMotID = ?"),
                  { properties, currentAreaId(), recipient } },
                mainDb()))
        showDbError();
    LoadResponsibles(-1);
}

void EditAreas(QWidget* parent)
{
    TdlgArea dialog(parent);
    dialog.exec();
}

// The caller's text is changed only on OK; on cancel it stays as it was.
bool EditAreaRelationProperties(QString& properties, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgAreaRelationProperties"));
    dialog.setWindowTitle(QStringLiteral("Egenskaper"));
    // The record functions are used on the tab-separated form, so the text is converted here and
    // turned back at the end.
    QString record = SemicolonsToTabs(properties);
    auto* only = named(new QCheckBox(QStringLiteral("Kan endast godkänna egna besök")), "ckOnlyApproveSelf");
    auto* none = named(new QCheckBox(QStringLiteral("Skicka inte godkännandeförfrågan")), "ckNoApproveRequest");
    // Only the exact value 1 counts as checked; a missing field or another value shows an empty
    // box.
    only->setChecked(GetRecordValue(QLatin1String(kOnlyApproveSelf), record) == QLatin1String("1"));
    none->setChecked(GetRecordValue(QLatin1String(kNoApproveRequest), record) == QLatin1String("1"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Avbryt"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(only);
    layout->addWidget(none);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The two values are set in the record that was read, not in a new one, so other properties in
    // it are carried along. An unchecked box is written as an empty value, which reads back as
    // unchecked.
    record = SetRecordValue(QLatin1String(kOnlyApproveSelf), only->isChecked() ? QStringLiteral("1") : QString(), record);
    record = SetRecordValue(QLatin1String(kNoApproveRequest), none->isChecked() ? QStringLiteral("1") : QString(), record);
    properties = TabsToSemicolons(record);
    return true;
}
