#include "desk/ui/groupcommands.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/visitlists.h"
#include "data/visitmoves.h"
#include "data/visitrows.h"
#include "data/visitstatus.h"
#include "data/visittabs.h"
#include "desk/desksettings.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "foundation/prompt.h"
#include "records/ui/groupdialogs.h"

namespace {

bool hasRow(const Dataset* visits)
{
    return visits && visits->isActive() && !visits->isEmpty();
}

// Writes the current row's group, stamped as changed; false (the row left
// as it was) when it cannot be posted.
bool writeGroup(Dataset& visits, int groupId, QString* error)
{
    if (!visits.edit() || !visits.setText(QStringLiteral("ID_Group"), QString::number(groupId))
        || !StampCreatedChanged(visits) || !visits.post()) {
        *error = visits.lastError();
        visits.cancel();
        return false;
    }
    return true;
}

// The visit of the visitor number is in the earlier visits and no longer
// among the current ones.
bool movedToEarlier(const QString& idVisit)
{
    TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected() || idVisit.isEmpty())
        return false;
    const auto count = [&](const char* table) {
        Dataset rows;
        return rows.open(module->ADOConnection1(),
                   SqlStatement(QStringLiteral("select count(*) from [%1] where [ID_Visit] = ?").arg(QLatin1String(table)),
                       { idVisit.toLongLong() }))
            ? rows.text(0).toInt()
            : -1;
    };
    return count(kEarlierVisitTable) == 1 && count(kCurrentVisitTable) == 0;
}

} // namespace

GroupCommands::GroupCommands(TForm1* form, VisitListArea* list, VisitRoad* road)
    : QObject(form)
    , form_(form)
    , list_(list)
    , road_(road)
{
}

GroupCommands::~GroupCommands() = default;

void GroupCommands::createControls()
{
    // The drop-down of "&Ny".
    pmNewPerson = new QMenu(form_);
    pmNewPerson->setObjectName(QStringLiteral("pmNewPerson"));
    Ny2 = pmNewPerson->addAction(QStringLiteral("Ny person"));
    Ny2->setObjectName(QStringLiteral("Ny2"));
    Nybeskare1 = pmNewPerson->addAction(QStringLiteral("Ny besökare"));
    Nybeskare1->setObjectName(QStringLiteral("Nybeskare1"));
    pmNewPerson->addSeparator();
    Redigeragrupp1 = pmNewPerson->addAction(QStringLiteral("Redigera grupp"));
    Redigeragrupp1->setObjectName(QStringLiteral("Redigeragrupp1"));
    connect(Ny2, &QAction::triggered, road_, [this] { road_->NewRegistration(QString()); });
    connect(Nybeskare1, &QAction::triggered, road_, [this] { road_->NewVisitor(QString()); });
    connect(Redigeragrupp1, &QAction::triggered, this, [this] { Redigeragrupp1Click(); });
    connect(pmNewPerson, &QMenu::aboutToShow, this, &GroupCommands::pmNewPersonPopup);
    if (QAction* spNew = form_->command(Command::spNew)) {
        spNew->setMenu(pmNewPerson);
        if (auto* button = qobject_cast<QToolButton*>(form_->toolBarButton(spNew)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (QAction* spGroup = form_->command(Command::spGroup))
        connect(spGroup, &QAction::triggered, this, &GroupCommands::spGroupClick);

    // The grid's menu.
    if (QMenu* grid = list_->gridMenu()) {
        miGroupSep = grid->addSeparator();
        miGroupSep->setObjectName(QStringLiteral("miGroupSep"));
        miGroup = grid->addAction(QStringLiteral("Gruppera"));
        miGroup->setObjectName(QStringLiteral("miGroup"));
        miEditGroup = grid->addAction(QStringLiteral("Redigera grupp"));
        miEditGroup->setObjectName(QStringLiteral("miEditGroup"));
        Flyttatilltidigare1 = grid->addAction(QStringLiteral("Flytta till tidigare"));
        Flyttatilltidigare1->setObjectName(QStringLiteral("Flyttatilltidigare1"));
        connect(miGroup, &QAction::triggered, this, [this] { miGroupClick(); });
        connect(miEditGroup, &QAction::triggered, this, [this] { Redigeragrupp1Click(); });
        connect(Flyttatilltidigare1, &QAction::triggered, this, [this] { Flyttatilltidigare1Click(); });
        connect(grid, &QMenu::aboutToShow, this, &GroupCommands::pmDs1Popup);
        pmDs1Popup();
    }

    // The count button at the right of the visitor section's caption.
    btGroupCount = new QPushButton;
    btGroupCount->setObjectName(QStringLiteral("btGroupCount"));
    btGroupCount->setFlat(true);
    btGroupCount->setIcon(form_->style()->standardIcon(QStyle::SP_DirIcon));
    btGroupCount->setToolTip(QStringLiteral("Visa gruppen"));
    btGroupCount->hide();
    form_->infoPanel()->addToSectionCaption(InfoSection::Visitor, btGroupCount, 1);
    connect(btGroupCount, &QPushButton::clicked, this, &GroupCommands::btGroupCountClick);
}

bool GroupCommands::editGroupAllowed() const
{
    return HasIdGroup && hasRow(list_->visits()) && form_->commandEnabled(Command::spEdit);
}

void GroupCommands::pmNewPersonPopup()
{
    Redigeragrupp1->setEnabled(editGroupAllowed());
}

void GroupCommands::pmDs1Popup()
{
    const bool several = list_->selectedRowCount() > 1;
    miGroup->setVisible(several);
    miGroupSep->setVisible(several);
    miGroup->setEnabled(HasIdGroup && form_->commandEnabled(Command::spEdit));
    miEditGroup->setEnabled(editGroupAllowed());
    Flyttatilltidigare1->setEnabled(hasRow(list_->visits()) && form_->commandEnabled(Command::spEdit));
}

void GroupCommands::UpdateGroupButton()
{
    if (list_->refreshSuspended())
        return;
    const int id = HasIdGroup ? road_->currentGroupId() : 0;
    const int members = id > 0 ? CountGroupVisits(id) : 0;
    if (QAction* group = form_->command(Command::spGroup)) {
        QString caption = group->text();
        if (const int open = caption.indexOf(QStringLiteral(" (")); open >= 0)
            caption.truncate(open);
        if (id > 0)
            caption += QStringLiteral(" (%1)").arg(members);
        group->setText(caption);
        // The style makes an icon afresh at each call; this runs at every list.
        if (iconAction_ != group || iconOpen_ != (id > 0)) {
            group->setIcon(form_->style()->standardIcon(id > 0 ? QStyle::SP_DirOpenIcon : QStyle::SP_DirIcon));
            iconAction_ = group;
            iconOpen_ = id > 0;
        }
    }
    if (btGroupCount) {
        btGroupCount->setText(QStringLiteral("Grupp (%1)").arg(members));
        btGroupCount->setVisible(id > 0);
    }
}

bool GroupCommands::editGroup(int groupId)
{
    const Dataset* visits = list_->visits();
    const qint64 idVisit = hasRow(visits) ? visits->text(QStringLiteral("ID_Visit")).toLongLong() : 0;
    // The editor's "Lägg till" registers through the desk's own road.
    GroupMemberAdding adding;
    adding.fields = DeskSettings().groupFields;
    adding.newVisitor = [this](const QString& prefill, qint64* newVisitId) {
        if (!road_->NewVisitor(prefill))
            return false;
        const Dataset* visits = list_->visits();
        if (newVisitId && hasRow(visits))
            *newVisitId = visits->text(QStringLiteral("ID_Visit")).toLongLong();
        return true;
    };
    bool newGroup = false;
    QString error;
    if (!road_->services().EditGroup(groupId, idVisit, adding, &newGroup, &error)) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
        return false;
    }
    // The editor may have taken members out of the group in the database.
    list_->btGetClick();
    return newGroup;
}

void GroupCommands::spGroupClick()
{
    const int group = road_->currentGroupId();
    if (group <= 0 || editGroup(group))
        road_->NewRegistration(QString());
}

bool GroupCommands::Redigeragrupp1Click()
{
    Dataset* visits = list_->visits();
    if (!HasIdGroup || !hasRow(visits))
        return false;
    int group = road_->currentGroupId();
    const QString visitNumber = visits->text(QStringLiteral("ID"));
    bool madeHere = false;
    if (group <= 0) {
        group = NextGroupId();
        QString error = LastVisitError();
        if (group <= 0 || !writeGroup(*visits, group, &error)) {
            MsgBox(QStringLiteral("Besöket kunde inte läggas i en grupp: ") + error, MB_OK | MB_ICONERROR);
            return false;
        }
        madeHere = true;
        UpdateGroupButton();
    }
    const bool newGroup = editGroup(group);
    visits = list_->visits();
    // A group of one that nobody joined is taken back.
    if (madeHere && visits && LocateValue(QStringLiteral("ID"), visitNumber, *visits)
        && visits->text(QStringLiteral("ID_Group")).toInt() == group && CountGroupVisits(group) < 2) {
        QString error;
        if (!writeGroup(*visits, 0, &error))
            MsgBox(QStringLiteral("Besöket kunde inte tas ur gruppen: ") + error, MB_OK | MB_ICONERROR);
    }
    UpdateGroupButton();
    if (newGroup)
        road_->NewRegistration(QString());
    return true;
}

int GroupCommands::miGroupClick()
{
    Dataset* visits = list_->visits();
    const QStringList selected = list_->selectedVisitNumbers();
    if (!HasIdGroup || !hasRow(visits) || selected.size() < 2)
        return 0;
    const int group = NextGroupId();
    if (group <= 0) {
        MsgBox(QStringLiteral("Ingen gruppnummer kunde tas: ") + LastVisitError(), MB_OK | MB_ICONERROR);
        return 0;
    }
    const QString current = visits->text(QStringLiteral("ID"));
    int grouped = 0;
    QStringList failed;
    QString lastError;
    {
        // The rows are walked with the list's own change handling held back.
        const QSignalBlocker hold(visits);
        for (const QString& number : selected) {
            QString error;
            if (LocateValue(QStringLiteral("ID"), number, *visits) && writeGroup(*visits, group, &error)) {
                ++grouped;
            } else {
                failed << number;
                lastError = error;
            }
        }
        LocateValue(QStringLiteral("ID"), current, *visits);
    }
    list_->btGetClick();
    list_->selectVisitNumbers(selected);
    if (!failed.isEmpty())
        MsgBox(QStringLiteral("Besöken %1 kunde inte grupperas: %2").arg(failed.join(QStringLiteral(", ")), lastError),
            MB_OK | MB_ICONERROR);
    return grouped;
}

void GroupCommands::btGroupCountClick()
{
    const int group = road_->currentGroupId();
    if (group <= 0)
        return;
    QString rows;
    if (!GroupVisitList(group, SqlStatement(), QString(), rows)) {
        MsgBox(LastVisitError(), MB_OK | MB_ICONERROR);
        return;
    }
    const Dataset* visits = list_->visits();
    QString error;
    if (!road_->services().ShowGroupVisits(rows, hasRow(visits) ? visits->text(QStringLiteral("ID")) : QString(), &error))
        MsgBox(error, MB_OK | MB_ICONWARNING);
}

bool GroupCommands::Flyttatilltidigare1Click()
{
    Dataset* visits = list_->visits();
    if (!hasRow(visits))
        return false;
    const QString idVisit = visits->text(QStringLiteral("ID_Visit"));
    // The data layer's word alone does not count: the row must be in the
    // earlier visits and gone from the current ones.
    if (!MoveFinishedVisitToOld(*visits) || !movedToEarlier(idVisit)) {
        InfoBox(QStringLiteral("Det gick inte att flytta detta kort till tidigare."));
        list_->btGetClick();
        return false;
    }
    list_->btGetClick();
    return true;
}
