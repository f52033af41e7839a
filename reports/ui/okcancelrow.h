#pragma once
// The button row of the import dialogs: an optional widget at the left,
// then "OK" (btOK, the default button) and "Avbryt" at the right, wired to
// accept and reject.
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

inline QPushButton* AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const char* cancelName,
                                   QWidget* left = nullptr)
{
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), dialog);
    cancel->setObjectName(QLatin1String(cancelName));
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}
