/*
 * Shows the responsibles and visits of an area approval as two checkable lists and collects one
 * answer, an approval or a refusal with a reason. ApproveAreaVisits loads the data, runs the
 * dialog modally and stores the outcome. The dialog keeps its own copy of the approval, and row i
 * in each tree stands for entry i of the matching list, so neither tree may be sorted or
 * reordered. The item handlers hold the check marks to the rules while the user clicks, and both
 * answer buttons pass through readyToAnswer before the dialog closes.
 */
#include "access/ui/areaapprovedialog.h"

#include "foundation/prompt.h"
#include "foundation/ui/gendialogs.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

AreaApproveDialog::AreaApproveDialog(const AreaApproval& approval, QWidget* parent)
    : QDialog(parent)
    , approval_(approval)
{
    setObjectName(QStringLiteral("dlgAreaApprove"));
    setWindowTitle(QStringLiteral("Godkänn besök"));
    auto* area = new QLabel(approval.areaName, this);
    area->setObjectName(QStringLiteral("laArea"));
    QFont bold = area->font();
    bold.setBold(true);
    area->setFont(bold);
    auto* recipient = new QLabel(approval.recipient, this);
    recipient->setObjectName(QStringLiteral("laMottagare"));
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("Område:"), this));
    head->addWidget(area);
    head->addSpacing(24);
    head->addWidget(new QLabel(QStringLiteral("Mottagare:"), this));
    head->addWidget(recipient);
    head->addStretch();

    responsibles_ = new QTreeWidget(this);
    responsibles_->setObjectName(QStringLiteral("lvRelation"));
    responsibles_->setHeaderLabels({QStringLiteral("Förnamn"), QStringLiteral("Efternamn"), QStringLiteral("Avdelning"),
        QStringLiteral("Telefon"), QStringLiteral("E-post"), QStringLiteral("ID_Mottag")});
    responsibles_->setRootIsDecorated(false);
    // No responsible is checked at the start, not even when there is only one, so the desk has to
    // name who gave the answer.
    for (const ApprovalResponsible& r : approval.responsibles) {
        auto* item = new QTreeWidgetItem(responsibles_, {r.firstName, r.lastName, r.department, r.phone, r.email, r.id});
        item->setCheckState(0, Qt::Unchecked);
    }
    visits_ = new QTreeWidget(this);
    visits_->setObjectName(QStringLiteral("ListView1"));
    visits_->setHeaderLabels({QStringLiteral("Förnamn"), QStringLiteral("Efternamn"), QStringLiteral("Företag"),
        QStringLiteral("Arende"), QStringLiteral("Bokad"), QStringLiteral("Godkänd")});
    visits_->setRootIsDecorated(false);
    for (const ApprovalVisit& v : approval.visits) {
        auto* item = new QTreeWidgetItem(visits_, {v.firstName, v.lastName, v.company, v.errand, v.bookedFrom, v.approvedAt});
        item->setCheckState(0, v.checked ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(0, QStringLiteral("Status %1").arg(v.status));
    }
    for (QTreeWidget* list : {responsibles_, visits_}) {
        for (int c = 0; c < list->columnCount(); ++c)
            list->resizeColumnToContents(c);
        list->setMinimumWidth(560);
    }
    responsibles_->setMinimumHeight(90);
    responsibles_->setMaximumHeight(140);
    // The signals are connected after both trees are filled, so the checks set above are taken as
    // loaded and do not run through the handlers.
    connect(responsibles_, &QTreeWidget::itemChanged, this, &AreaApproveDialog::responsibleChanged);
    connect(visits_, &QTreeWidget::itemChanged, this, &AreaApproveDialog::visitChanged);

    auto* all = new QPushButton(QStringLiteral("Markera alla"), this);
    all->setObjectName(QStringLiteral("btCheckAll"));
    auto* none = new QPushButton(QStringLiteral("Markera ingen"), this);
    none->setObjectName(QStringLiteral("btCheckNone"));
    connect(all, &QPushButton::clicked, this, [this] { checkAllVisits(true); });
    connect(none, &QPushButton::clicked, this, [this] { checkAllVisits(false); });
    auto* marks = new QHBoxLayout;
    marks->addWidget(all);
    marks->addWidget(none);
    marks->addStretch();

    auto* ok = new QPushButton(QStringLiteral("Godkänn"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    auto* no = new QPushButton(QStringLiteral("Avslag"), this);
    no->setObjectName(QStringLiteral("btNo"));
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    connect(ok, &QPushButton::clicked, this, &AreaApproveDialog::approve);
    connect(no, &QPushButton::clicked, this, &AreaApproveDialog::refuse);
    // Cancel goes straight to reject, without the checks that the two answer buttons make.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(no);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(new QLabel(QStringLiteral("Ansvariga"), this));
    layout->addWidget(responsibles_);
    layout->addWidget(new QLabel(QStringLiteral("Besök"), this));
    layout->addWidget(visits_);
    layout->addLayout(marks);
    layout->addLayout(buttons);
}

// Makes the check boxes work like radio buttons that can also all be off. With row 0 checked, a
// click on row 2 clears row 0 and leaves row 2; clearing a box changes nothing else.
void AreaApproveDialog::responsibleChanged(QTreeWidgetItem* item)
{
    if (updating_ || item->checkState(0) != Qt::Checked)
        return;
    // setCheckState emits itemChanged again, so the flag keeps the handler from reacting to its
    // own changes.
    updating_ = true;
    for (int i = 0; i < responsibles_->topLevelItemCount(); ++i)
        if (responsibles_->topLevelItem(i) != item)
            responsibles_->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    updating_ = false;
}

// Takes the check away again from a visit that cannot be answered. The row index finds the visit
// in approval_, which is why the tree must keep the order of the list.
void AreaApproveDialog::visitChanged(QTreeWidgetItem* item)
{
    if (updating_)
        return;
    const int row = visits_->indexOfTopLevelItem(item);
    if (item->checkState(0) == Qt::Checked && !approval_.visits.value(row).canAnswer()) {
        updating_ = true;
        item->setCheckState(0, Qt::Unchecked);
        updating_ = false;
    }
}

// Leaves updating_ unset on purpose: each setCheckState runs visitChanged, which clears the visits
// that cannot be answered. Of three visits where the second cannot be answered, checking all
// leaves the first and third checked.
void AreaApproveDialog::checkAllVisits(bool checked)
{
    for (int i = 0; i < visits_->topLevelItemCount(); ++i)
        visits_->topLevelItem(i)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// Gives the id of the first checked row, or an empty string when none is checked.
// responsibleChanged sees to it that at most one is.
QString AreaApproveDialog::selectedResponsible() const
{
    for (int i = 0; i < responsibles_->topLevelItemCount(); ++i)
        if (responsibles_->topLevelItem(i)->checkState(0) == Qt::Checked)
            return approval_.responsibles.value(i).id;
    return {};
}

AreaApproval AreaApproveDialog::approval() const
{
    AreaApproval out = approval_;
    // The trees hold the current checks, while approval_ still has those from loading, so the
    // checks are copied over row by row into the returned copy.
    for (int i = 0; i < out.visits.size(); ++i)
        out.visits[i].checked = visits_->topLevelItem(i)->checkState(0) == Qt::Checked;
    return out;
}

// Requires a responsible first and then at least one checked visit, and tells the user about the
// first one missing. The caller passes the text for the visit case, as it differs between
// approving and refusing.
bool AreaApproveDialog::readyToAnswer(const QString& noVisitText)
{
    if (selectedResponsible().isEmpty()) {
        InfoBox(QStringLiteral("Du måste ange en ansvarig."));
        return false;
    }
    for (const ApprovalVisit& v : approval().visits)
        if (v.checked)
            return true;
    InfoBox(noVisitText);
    return false;
}

void AreaApproveDialog::approve()
{
    if (!readyToAnswer(QStringLiteral("Du har inte markerat något besök att godkänna.")))
        return;
    refused_ = false;
    accept();
}

void AreaApproveDialog::refuse()
{
    if (!readyToAnswer(QStringLiteral("Du har inte markerat något besök att avslå.")))
        return;
    QString reason;
    // Cancelling the reason prompt returns to the open dialog with the marks intact; reason_ and
    // refused_ are set only after the prompt is confirmed.
    if (!EditTextEx(QStringLiteral("Ange anledning till avslag"), reason, QString()))
        return;
    reason_ = reason;
    refused_ = true;
    accept();
}

bool ApproveAreaVisits(const QString& visitRow, const QString& deskUser, QWidget* parent)
{
    AreaApproval approval;
    QString error;
    if (!LoadAreaApproval(visitRow, &approval, &error))
        InfoBox(error);
    AreaApproveDialog dialog(approval, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog object outlives exec(), so its trees can still be read here for the checks and
    // the chosen responsible.
    if (!StoreAreaAnswer(dialog.approval(), dialog.selectedResponsible(),
            dialog.refused() ? AreaAnswer::Refuse : AreaAnswer::Approve, dialog.reason(), deskUser, &error)) {
        InfoBox(error);
        return false;
    }
    return true;
}
