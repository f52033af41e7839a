/*
 * Builds the password dialog and the account picker in code and runs them modally for the rest of
 * the program. ChangePassword, AskNewPassword and PickWindowsUser each create a dialog on the
 * stack, call exec and read the typed or selected values only after it was accepted. Nothing is
 * saved here: a new password goes back to the caller as the text typed. What outlives a dialog is
 * the full name of the last picked account, which PickWindowsUser clears at its start and sets on
 * success, so PickedFullName belongs to the latest pick.
 */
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

// Hands the widget back with its own type, so that creating, naming and assigning fit in one
// expression.
template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A function-local static, built on first use; the reference lets PickWindowsUser clear and assign
// the same string that PickedFullName reads.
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
    // The label takes the panel's name with its first two letters exchanged: "paNew2" gives
    // "laNew2". A panel name therefore has to start with a two-letter prefix.
    QString labelName = QString::fromLatin1(name);
    labelName.replace(0, 2, QStringLiteral("la"));
    label = new QLabel(text, panel);
    label->setObjectName(labelName);
    label->setBuddy(edit);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    if (extra) {
        // The button comes without a parent, because its panel does not exist before this call;
        // from here on the panel owns it.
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

    ui_.btCreate = named(new QPushButton(QStringLiteral("Skapa")), "btCreate");
    // Push buttons in a QDialog are auto-default, so Enter could press this one and overwrite the
    // typed password; without it Enter stays with OK.
    ui_.btCreate->setAutoDefault(false);
    ui_.paOld = passwordPanel(
        this, "paOld", ui_.laOld, QStringLiteral("Gamalt lösenord:"), ui_.edOldPassword, "edOldPassword");
    ui_.paNew = passwordPanel(
        this, "paNew", ui_.laNew, QStringLiteral("Nytt lösenord:"), ui_.edNewPassword, "edNewPassword", ui_.btCreate);
    ui_.paNew2 = passwordPanel(
        this, "paNew2", ui_.laNew2, QStringLiteral("Bekräfta nytt lösenord:"), ui_.edNewPassword2, "edNewPassword2");
    // An explicit hide survives the showing of the dialog; setNewPasswordOnly(true) brings the
    // button back.
    ui_.btCreate->hide();
    ui_.btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    ui_.btOK->setDefault(true);
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* main = new QVBoxLayout(this);
    main->setSizeConstraint(QLayout::SetFixedSize); // hidden panels shrink the dialog
    main->addWidget(ui_.paOld);
    main->addWidget(ui_.paNew);
    main->addWidget(ui_.paNew2);
    main->addSpacing(6);
    main->addLayout(buttons);

    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgChangePassword::btOKClick);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btCreate, &QPushButton::clicked, this, &TdlgChangePassword::btCreateClick);
    TranslateForm(this);
}

void TdlgChangePassword::btOKClick()
{
    // isVisibleTo asks whether the panel itself was hidden, whether or not the dialog is on
    // screen, so the plain form skips the comparison. The comparison is exact: "abc" and "Abc"
    // differ, and the dialog stays open. Two empty fields are equal and pass.
    if (ui_.paNew2->isVisibleTo(this) && ui_.edNewPassword->text() != ui_.edNewPassword2->text()) {
        InfoBox(QStringLiteral("\"Nytt lösenord\" och \"Bekräfta nytt lösenord\" är olika."));
        return;
    }
    accept();
}

// Fills the first field alone; that is enough, as the button shows only in the form where the
// confirmation is hidden.
void TdlgChangePassword::btCreateClick()
{
    ui_.edNewPassword->setText(RandomPasswordDigits(8));
}

// Hides and shows without a way back, so call it on a fresh dialog before exec. With plain false
// the two masked fields remain and btOKClick still compares them.
void TdlgChangePassword::setNewPasswordOnly(bool plain)
{
    setWindowTitle(QStringLiteral("Nytt lösenord"));
    ui_.paOld->hide();
    if (plain) {
        ui_.paNew2->hide();
        ui_.edNewPassword->setEchoMode(QLineEdit::Normal);
        ui_.btCreate->show();
    }
}

TdlgGetUser::TdlgGetUser(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgGetUser"));
    setWindowTitle(QStringLiteral("Välj användare"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui_.lbUsers = named(new QListWidget(this), "lbUsers");
    ui_.btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    ui_.btOK->setDefault(true);
    // No row is selected yet. The selection handler connected below enables OK, also for the entry
    // that setAccounts preselects later.
    ui_.btOK->setEnabled(false);
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.lbUsers, 1);
    main->addLayout(buttons);
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.lbUsers, &QListWidget::itemSelectionChanged, this,
        [this] { ui_.btOK->setEnabled(!ui_.lbUsers->selectedItems().isEmpty()); });
    resize(260, 320);
    TranslateForm(this);
}

QString TdlgChangePassword::oldPassword() const
{
    return ui_.edOldPassword->text();
}

QString TdlgChangePassword::newPassword() const
{
    return ui_.edNewPassword->text();
}

// Adds to the list without clearing it, so a second call would append its accounts to the first
// ones. An empty chosen, or one that matches no account, leaves nothing selected and OK disabled.
void TdlgGetUser::setAccounts(const QStringList& accounts, const QString& chosen)
{
    for (const QString& account : accounts) {
        auto* item = new QListWidgetItem(account, ui_.lbUsers);
        if (!chosen.isEmpty() && TextEquals(account, chosen)) {
            ui_.lbUsers->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}

QString TdlgGetUser::chosenAccount() const
{
    const QList<QListWidgetItem*> chosen = ui_.lbUsers->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

QString ChangePassword(const PasswordProof& current)
{
    TdlgChangePassword dialog;
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // The old password is checked after the dialog has closed, so a wrong one ends the attempt and
    // the user has to start again. A blank new password comes back empty too, just as a cancel
    // does.
    if (!current.matches(dialog.oldPassword())) {
        InfoBox(QStringLiteral("Det gamla lösenordet som du angav var inte korrekt"));
        return QString();
    }
    return dialog.newPassword();
}

// The result tells OK from cancel, which lets an empty password be a valid answer; on cancel the
// caller's password is left as it was.
bool AskNewPassword(bool plain, QString& password)
{
    TdlgChangePassword dialog;
    dialog.setNewPasswordOnly(plain);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.newPassword();
    return true;
}

bool PickWindowsUser(QString& userName, const QString& serverName)
{
    // Cleared before the dialog runs, so a cancelled pick does not leave the previous account's
    // name behind.
    pickedFullName().clear();
    TdlgGetUser dialog;
    const QString accounts = ListDomainUsers(serverName);
    // The accounts arrive in one string parted by tabs; empty parts are dropped, so "anna\t\tbo\t"
    // gives two entries.
    dialog.setAccounts(accounts.split(u'\t', Qt::SkipEmptyParts), userName);
    // On cancel userName keeps the value it came with.
    if (dialog.exec() != QDialog::Accepted || dialog.chosenAccount().isEmpty())
        return false;
    userName = dialog.chosenAccount();
    pickedFullName() = WindowsUserFullName(userName, serverName);
    return true;
}

QString PickedFullName()
{
    return pickedFullName();
}
