#include "editor/ui/templatepicker.h"

#include "editor/ui/layoutpreview.h"
#include "foundation/filelists.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "layout/layoutlookup.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgSelectMall::TdlgSelectMall(const QString& templatesFolder, const QString& mask, const QString& defaultName,
    QWidget* parent)
    : CentredDialog(parent)
    , folder_(AddTrailingBackslash(templatesFolder))
{
    setObjectName(QStringLiteral("dlgSelectMall"));
    setWindowTitle(QStringLiteral("Skapa ny layout"));
    Label1 = new QLabel(QStringLiteral("Ange namn på den nya layouten du vill skapa och välj en layoutmall."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    edName = new QLineEdit(defaultName, this);
    edName->setObjectName(QStringLiteral("edName"));
    cbMall = new QComboBox(this);
    cbMall->setObjectName(QStringLiteral("cbMall"));
    btBrowse = new QPushButton(QStringLiteral("..."), this);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    btBrowse->setFixedWidth(32);
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Avbryt"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));

    QStringList names;
    ListFileNamesTo(folder_, mask, names);
    names << ownEntry();
    cbMall->addItems(names);
    cbMall->setCurrentIndex(0);

    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(cbMall, 1);
    templateRow->addWidget(btBrowse);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Namn"), edName);
    form->addRow(QStringLiteral("Layoutmall"), templateRow);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(400, sizeHint().height());

    connect(edName, &QLineEdit::textChanged, this, &TdlgSelectMall::updateOk);
    connect(cbMall, &QComboBox::currentTextChanged, this, &TdlgSelectMall::updateOk);
    connect(btBrowse, &QPushButton::clicked, this, &TdlgSelectMall::browse);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    updateOk();
}

QString TdlgSelectMall::ownEntry()
{
    return u'{' + Translate(QStringLiteral("Custom"), QStringLiteral("Egen")) + u'}';
}

void TdlgSelectMall::updateOk()
{
    btOK->setEnabled(!edName->text().isEmpty() && !cbMall->currentText().isEmpty());
}

void TdlgSelectMall::browse()
{
    const QString chosen = ShowLayoutPreviewOpen(folder_, QStringLiteral("*.*"), QString(), false);
    if (chosen.isEmpty())
        return;
    const int index = cbMall->findText(FileNameOnly(chosen, true), Qt::MatchFixedString);
    if (index >= 0)
        cbMall->setCurrentIndex(index);
}

QString TdlgSelectMall::choice() const
{
    if (result() != QDialog::Accepted)
        return QString();
    const QString chosen = cbMall->currentText();
    if (chosen != ownEntry())
        return edName->text() + u'\t' + folder_ + chosen;
    return edName->text();
}

QString SelectLayoutTemplate(const QString& mask, const QString& defaultName)
{
    TdlgSelectMall dialog(LayoutTemplatesFolder(AppFolder()), mask, defaultName);
    dialog.exec();
    return dialog.choice();
}
