/*
 * Lets the user set a person to normal or blocked. EditPersonStatus reads the present state out of
 * the record, shows it in the dialog and builds a new record from the answer. The combo box index
 * carries the state between them.
 */
#include "personstatusdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "records/personstatus.h"

TdlgPersonAlert::TdlgPersonAlert(QWidget* parent)
    : CentredDialog(parent)
{
    setObjectName(QStringLiteral("dlgPersonAlert"));
    setWindowTitle(QStringLiteral("Personstatus"));
    ui_.cbStatus = new QComboBox(this);
    ui_.cbStatus->setObjectName(QStringLiteral("cbStatus"));
    // The index is the state: 0 is normal and 1 is blocked, as setBlocked and blocked() both
    // assume.
    ui_.cbStatus->addItems({ QStringLiteral("Normal"), QStringLiteral("Spärrad") });
    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    ui_.btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    ui_.btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Status"), ui_.cbStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The height is taken from the layout, so this must follow the adding of its rows.
    resize(260, sizeHint().height());
}

void TdlgPersonAlert::setBlocked(bool blocked)
{
    ui_.cbStatus->setCurrentIndex(blocked ? 1 : 0);
}

bool TdlgPersonAlert::blocked() const
{
    return ui_.cbStatus->currentIndex() == 1;
}

bool EditPersonStatus(QString& record, const QString& userId, const QString& userName)
{
    TdlgPersonAlert dialog;
    dialog.setBlocked(PersonStatusBlocked(record));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Built anew on every OK, even if the choice was not changed. Confirming an existing block
    // therefore replaces it with one in this user's name.
    record = PersonStatusRecord(dialog.blocked(), userId, userName);
    return true;
}
