#include "desk/ui/passworddialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "desk/accounts.h"
#include "foundation/prompt.h"
#include "foundation/text.h"
#include "foundation/ui/translateform.h"

namespace {

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QString& pickedFullName()
{
    static QString name;
    return name;
}

// One panel: a label above its masked edit (and an optional button beside it).
QWidget* passwordPanel(QWidget* parent, const char* name, QLabel*& label, const QString& text,
    QLineEdit*& edit, const char* editName, QPushButton* extra = nullptr)
{
    auto* panel = named(new QWidget(parent), name);
    edit = named(new QLineEdit(panel), editName);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumWidth(200);
    QString labelName = QString::fromLatin1(name);
    labelName.replace(0, 2, QStringLiteral("la"));
    label = new QLabel(text, panel);
    label->setObjectName(labelName);
    label->setBuddy(edit);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    if (extra) {
        extra->setParent(panel);
        row->addWidget(extra);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(2);
    layout->addWidget(label);
    layout->addLayout(row);
    return panel;
}

} // namespace

TdlgChangePassword::TdlgChangePassword(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgChangePassword"));
    setWindowTitle(QStringLiteral("Byt lösenord"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    btCreate = named(new QPushButton(QStringLiteral("Skapa")), "btCreate");
    btCreate->setAutoDefault(false);
    paOld = passwordPanel(
        this, "paOld", laOld, QStringLiteral("Gamalt lösenord:"), edOldPassword, "edOldPassword");
    paNew = passwordPanel(
        this, "paNew", laNew, QStringLiteral("Nytt lösenord:"), edNewPassword, "edNewPassword", btCreate);
    paNew2 = passwordPanel(
        this, "paNew2", laNew2, QStringLiteral("Bekräfta nytt lösenord:"), edNewPassword2, "edNewPassword2");
    btCreate->hide();
    btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    btOK->setDefault(true);
    btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize); // hidden panels shrink the dialog
    main->addWidget(paOld);
    main->addWidget(paNew);
    main->addWidget(paNew2);
    main->addSpacing(6);
    main->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &TdlgChangePassword::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btCreate, &QPushButton::clicked, this, &TdlgChangePassword::btCreateClick);
    TranslateForm(this);
}

void TdlgChangePassword::btOKClick()
{
    if (paNew2->isVisibleTo(this) && edNewPassword->text() != edNewPassword2->text()) {
        InfoBox(QStringLiteral("\"Nytt lösenord\" och \"Bekräfta nytt lösenord\" är olika."));
        return;
    }
    accept();
}

void TdlgChangePassword::btCreateClick()
{
    edNewPassword->setText(RandomPasswordDigits(8));
}

void TdlgChangePassword::setNewPasswordOnly(bool plain)
{
    setWindowTitle(QStringLiteral("Nytt lösenord"));
    paOld->hide();
    if (plain) {
        paNew2->hide();
        edNewPassword->setEchoMode(QLineEdit::Normal);
        btCreate->show();
    }
}

TdlgGetUser::TdlgGetUser(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgGetUser"));
    setWindowTitle(QStringLiteral("Välj användare"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    lbUsers = named(new QListWidget(this), "lbUsers");
    btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    btOK->setDefault(true);
    btOK->setEnabled(false);
    btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(lbUsers, 1);
    main->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbUsers, &QListWidget::itemSelectionChanged, this,
        [this] { btOK->setEnabled(!lbUsers->selectedItems().isEmpty()); });
    resize(260, 320);
    TranslateForm(this);
}

QString ChangePassword(const PasswordProof& current)
{
    TdlgChangePassword dialog;
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    if (!current.matches(dialog.edOldPassword->text())) {
        InfoBox(QStringLiteral("Det gamla lösenordet som du angav var inte korrekt"));
        return QString();
    }
    return dialog.edNewPassword->text();
}

bool AskNewPassword(bool plain, QString& password)
{
    TdlgChangePassword dialog;
    dialog.setNewPasswordOnly(plain);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.edNewPassword->text();
    return true;
}

bool PickWindowsUser(QString& userName, const QString& serverName)
{
    pickedFullName().clear();
    TdlgGetUser dialog;
    const QString accounts = ListDomainUsers(serverName);
    for (const QString& account : accounts.split(u'\t', Qt::SkipEmptyParts)) {
        auto* item = new QListWidgetItem(account, dialog.lbUsers);
        if (!userName.isEmpty() && TextEquals(account, userName)) {
            dialog.lbUsers->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.lbUsers->selectedItems().isEmpty())
        return false;
    userName = dialog.lbUsers->selectedItems().first()->text();
    pickedFullName() = WindowsUserFullName(userName, serverName);
    return true;
}

QString PickedFullName()
{
    return pickedFullName();
}
