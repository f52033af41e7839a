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
    cbStatus = new QComboBox(this);
    cbStatus->setObjectName(QStringLiteral("cbStatus"));
    cbStatus->addItems({ QStringLiteral("Normal"), QStringLiteral("Spärrad") });
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Status"), cbStatus);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, sizeHint().height());
}

bool EditPersonStatus(QString& record, const QString& userId, const QString& userName)
{
    TdlgPersonAlert dialog;
    dialog.cbStatus->setCurrentIndex(PersonStatusBlocked(record) ? 1 : 0);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    record = PersonStatusRecord(dialog.cbStatus->currentIndex() == 1, userId, userName);
    return true;
}
