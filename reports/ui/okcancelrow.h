#pragma once
// The button row of the dialogs: "OK" (btOK, the default button) and
// "Avbryt" at the right. OkCancelButtons leaves the wiring to the dialog
// (one that checks its fields before it closes); AddOkCancelRow, the row of
// the import dialogs, adds an optional widget at the left and wires the
// buttons to accept and reject.
#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

inline QHBoxLayout* OkCancelButtons(QWidget* dialog, QPushButton** ok, QPushButton** cancel,
                                    const char* cancelName = "btCancel", QWidget* left = nullptr)
{
    auto* row = new QHBoxLayout;
    if (left)
        row->addWidget(left);
    row->addStretch();
    *ok = new QPushButton(QStringLiteral("OK"), dialog);
    (*ok)->setObjectName(QStringLiteral("btOK"));
    (*ok)->setDefault(true);
    *cancel = new QPushButton(QStringLiteral("Avbryt"), dialog);
    (*cancel)->setObjectName(QLatin1String(cancelName));
    row->addWidget(*ok);
    row->addWidget(*cancel);
    return row;
}

inline QPushButton* AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, const char* cancelName,
                                   QWidget* left = nullptr)
{
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    layout->addLayout(OkCancelButtons(dialog, &ok, &cancel, cancelName, left));
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return ok;
}
