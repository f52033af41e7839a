#pragma once
// "Godkänn besök": the desk enters a responsible's answer to the visits of an
// area that wait for approval (the visit and the rest of its group).
#include "access/areaapproval.h"

#include <QDialog>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class AreaApproveDialog : public QDialog {
    Q_OBJECT
public:
    AreaApproveDialog(const AreaApproval& approval, QWidget* parent = nullptr);

    QTreeWidget* responsibles() const { return responsibles_; }
    QTreeWidget* visits() const { return visits_; }
    void checkAllVisits(bool checked);
    QString selectedResponsible() const;
    // The approval with the visits' checks as the dialog shows them.
    AreaApproval approval() const;
    bool refused() const { return refused_; }
    const QString& reason() const { return reason_; }
    void approve();
    void refuse();

private:
    bool readyToAnswer(const QString& noVisitText);
    void responsibleChanged(QTreeWidgetItem* item);
    void visitChanged(QTreeWidgetItem* item);

    AreaApproval approval_;
    QTreeWidget* responsibles_;
    QTreeWidget* visits_;
    bool refused_ = false;
    bool updating_ = false;
    QString reason_;
};

// Runs the dialog for the visit row and stores the answer; true when one was
// stored (the caller then sends the area-response alert).
bool ApproveAreaVisits(const QString& visitRow, const QString& deskUser, QWidget* parent = nullptr);
