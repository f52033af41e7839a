/*
 * Builds the shared button row and runs dialogs through a replaceable function pointer, one for
 * the whole program.
 */
#include "records/ui/dialogbuttons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel, bool connectAccept)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Avbryt"), dialog);
    cancel->setObjectName(QStringLiteral("btCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    // Without this connection OK does nothing until the caller connects it; Avbryt rejects either
    // way.
    if (connectAccept)
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

namespace {

int execDialog(QDialog* dialog) { return dialog->exec(); }
int (*dialogRunner)(QDialog*) = execDialog;

} // namespace

int RunRecordsDialog(QDialog* dialog) { return dialogRunner(dialog); }
// Null becomes execDialog, so the pointer can be called without a check.
void SetRecordsDialogRunner(int (*runner)(QDialog*)) { dialogRunner = runner ? runner : execDialog; }
