#include "desk/ui/logindialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desk/loginstate.h"
#include "desk/ui/passworddialogs.h"
#include "desk/rights.h"
#include "desk/ui/rightsdialogs.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/text.h"
#include "foundation/ui/controlhelpers.h"
#include "foundation/ui/translateform.h"

namespace {

constexpr int kStoredPasswordRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, QWidget* buddy)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setBuddy(buddy);
    return l;
}

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

// The line format has no room for TAB or line breaks in a field.
QString fieldText(const QString& text)
{
    QString clean = text;
    for (QChar& c : clean) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return clean;
}

const QString kPasswordMarker = QStringLiteral("********");

} // namespace

QStringList UserTypeDisplayNames()
{
    const QString& types = Rights().userTypeNames;
    if (RightsCatalogueExists() || !types.isEmpty()) {
        QStringList names { Translate(QStringLiteral("Administrator"), QStringLiteral("Systemansvarig")) };
        for (int i = 0, n = TabFieldCount(types); i < n; ++i)
            names << TabField(i, types);
        return names;
    }
    return { QStringLiteral("Systemansvarig"), Translate(QStringLiteral("Normal"), QStringLiteral("Normal")),
        Translate(QStringLiteral("Low"), QStringLiteral("Låg")) };
}

// --- TdlgLogIn ---------------------------------------------------------------------

TdlgLogIn::TdlgLogIn(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgLogIn"));
    setWindowTitle(QStringLiteral("Login"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Notebook1 = named(new QStackedWidget(this), "Notebook1");

    // "Login"
    Login = named(new QWidget, "Login");
    imLogo = named(new QLabel(Login), "imLogo");
    imLogo->setAlignment(Qt::AlignCenter);
    imLogo->hide();
    eUser = named(new QLineEdit(Login), "eUser");
    ePassword = named(new QLineEdit(Login), "ePassword");
    ePassword->setEchoMode(QLineEdit::Password);
    laUser = label(Login, "laUser", QStringLiteral("Användarnamn:"), eUser);
    laPassword = label(Login, "laPassword", QStringLiteral("Lösenord:"), ePassword);
    btOK = named(new QPushButton(QStringLiteral("OK"), Login), "btOK");
    btOK->setDefault(true);
    btCancel = named(new QPushButton(QStringLiteral("Avsluta"), Login), "btCancel");
    {
        auto* fields = new QGridLayout;
        fields->addWidget(laUser, 0, 0);
        fields->addWidget(eUser, 0, 1);
        fields->addWidget(laPassword, 1, 0);
        fields->addWidget(ePassword, 1, 1);
        fields->setColumnMinimumWidth(1, 180);
        auto* top = new QHBoxLayout;
        top->addWidget(imLogo);
        top->addLayout(fields, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(btOK);
        buttons->addWidget(btCancel);
        auto* page = new QVBoxLayout(Login);
        page->setContentsMargins(0, 0, 0, 0);
        page->addLayout(top);
        page->addStretch(1);
        page->addLayout(buttons);
    }

    // "Change"
    Change = named(new QWidget, "Change");
    btNew = toolButton(Change, "btNew", QStringLiteral("   Ny   "));
    btEdit = toolButton(Change, "btEdit", QStringLiteral("Ändra"));
    btDelete = toolButton(Change, "btDelete", QStringLiteral("Ta bort"));
    btRights = toolButton(Change, "btRights", QStringLiteral("Behörighet"));
    lvUserList = named(new QTreeWidget(Change), "lvUserList");
    lvUserList->setColumnCount(4);
    lvUserList->setHeaderLabels({ QStringLiteral("Signatur"), QStringLiteral("Password"),
        QStringLiteral("Namn"), QStringLiteral("Behörighet") });
    lvUserList->setRootIsDecorated(false);
    lvUserList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvUserList->setSortingEnabled(true);
    lvUserList->sortByColumn(0, Qt::AscendingOrder);
    lvUserList->setColumnWidth(0, 90);
    lvUserList->setColumnHidden(1, true);
    lvUserList->setColumnWidth(2, 170);
    lvUserList->setColumnWidth(3, 110);
    paAutoLogOut = named(new QWidget(Change), "paAutoLogOut");
    cbAutoLogOut = named(new QComboBox(paAutoLogOut), "cbAutoLogOut");
    cbAutoLogOut->addItems({ QStringLiteral("(Använd ej)"), QStringLiteral("efter 5 min"),
        QStringLiteral("efter 10 min"), QStringLiteral("efter 20 min"), QStringLiteral("efter 30 min"),
        QStringLiteral("efter 60 min"), QStringLiteral("efter 120 min"), QStringLiteral("efter 240 min") });
    laAutoLogOut = label(paAutoLogOut, "laAutoLogOut", QStringLiteral("Logga ut automatiskt"), cbAutoLogOut);
    laAutoLogOut->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    btOK2 = named(new QPushButton(QStringLiteral("OK"), Change), "btOK2");
    btCancel2 = named(new QPushButton(QStringLiteral("Avsluta"), Change), "btCancel2");
    {
        auto* tools = new QHBoxLayout;
        tools->setSpacing(2);
        tools->addWidget(btNew);
        tools->addWidget(btEdit);
        tools->addWidget(btDelete);
        tools->addWidget(btRights);
        tools->addStretch(1);
        auto* logout = new QHBoxLayout(paAutoLogOut);
        logout->setContentsMargins(0, 0, 0, 0);
        logout->addWidget(laAutoLogOut);
        logout->addWidget(cbAutoLogOut);
        logout->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(paAutoLogOut, 1);
        buttons->addWidget(btOK2);
        buttons->addWidget(btCancel2);
        auto* page = new QVBoxLayout(Change);
        page->setContentsMargins(0, 0, 0, 0);
        page->addLayout(tools);
        page->addWidget(lvUserList, 1);
        page->addLayout(buttons);
    }

    Notebook1->addWidget(Login);
    Notebook1->addWidget(Change);
    auto* main = new QVBoxLayout(this);
    main->addWidget(Notebook1);

    connect(btOK, &QPushButton::clicked, this, &TdlgLogIn::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btOK2, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel2, &QPushButton::clicked, this, &QDialog::reject);
    connect(btNew, &QToolButton::clicked, this, &TdlgLogIn::btNewClick);
    connect(btEdit, &QToolButton::clicked, this, &TdlgLogIn::btEditClick);
    connect(btDelete, &QToolButton::clicked, this, &TdlgLogIn::btDeleteClick);
    connect(btRights, &QToolButton::clicked, this, &TdlgLogIn::btRightsClick);
    connect(lvUserList, &QTreeWidget::itemSelectionChanged, this, &TdlgLogIn::updateButtons);
    connect(lvUserList, &QTreeWidget::currentItemChanged, this, &TdlgLogIn::updateButtons);
    connect(lvUserList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (btEdit->isEnabled())
            btEditClick();
    });
    connect(&RightsEvents::instance(), &RightsEvents::userTypesRemapped, this, &TdlgLogIn::remapItemTypes);

    TranslateForm(this, QStringLiteral("btOK2;btCancel2"));
    btOK2->setText(btOK->text());
    btCancel2->setText(btCancel->text());
    showPage(Page::Login);
}

void TdlgLogIn::showPage(Page page)
{
    page_ = page;
    QWidget* shown = page == Page::Login ? Login : Change;
    QWidget* hidden = page == Page::Login ? Change : Login;
    // The notebook takes the size of the page shown, not of the larger one.
    hidden->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    Notebook1->setCurrentWidget(shown);
    if (page == Page::Change)
        resize(minimumSizeHint().expandedTo(QSize(480, 320)));
    else
        resize(minimumSizeHint().expandedTo(QSize(340, 0)));
}

void TdlgLogIn::setLogo(const QPixmap& logo)
{
    imLogo->setVisible(!logo.isNull());
    // Wide enough that the picture's small print stays readable.
    if (!logo.isNull())
        imLogo->setPixmap(logo.scaled(QSize(240, 96), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (page_ == Page::Login)
        resize(minimumSizeHint().expandedTo(QSize(340, 0)));
}

int TdlgLogIn::LoadUserList()
{
    const int result = list_.load(page_ == Page::Login);
    if (result != UserListFile::Ok)
        return result;
    if (list_.firstUseAccount) {
        const QString password = FirstUsePassword();
        eUser->setText(QStringLiteral("SYS"));
        ePassword->setText(password);
        QString note = Translate(
            QStringLiteral(
                "You have no registred user yet, so use username \"SYS\" and password \"907158\" to log in."),
            QStringLiteral(
                "Du har inte lagt in någon användare ännu och kan därför logga in med som användare \"SYS\" "
                "med "
                "lösenord \"907158\". När du lagt in en systemansvarig användare kan du ta bort användaren "
                "\"SYS\" för att vara säker på att ingen obehörig kan starta programmet."));
        InfoBox(note.replace(QStringLiteral("907158"), password));
    }
    return result;
}

int TdlgLogIn::CheckUser(const QString& userName, const QString& password)
{
    return list_.checkUser(userName, password);
}

bool TdlgLogIn::LoginAs(const QString& userName, bool skipCheck)
{
    return list_.loginAs(userName, skipCheck);
}

void TdlgLogIn::btOKClick()
{
    const QString name = eUser->text();
    if (name.isEmpty()) {
        InfoBox(Translate(
            QStringLiteral("You have to enter a username."), QStringLiteral("Du måste ange en användare.")));
        eUser->setFocus();
        return;
    }
    const QString password = ePassword->text();
    if (CheckUser(name, password) != UserListFile::Ok) {
        InfoBox(Translate(
            QStringLiteral("Wrong user or password."), QStringLiteral("Fel användare eller lösenord.")));
        if (++failures_ >= 3) {
            ePassword->clear();
            reject();
            return;
        }
        ePassword->setFocus();
        ePassword->selectAll();
        return;
    }
    LoginState& state = CurrentLogin();
    state.userName = name;
    state.password = PasswordProof::of(password);
    ePassword->clear();
    accept();
}

void TdlgLogIn::setItem(QTreeWidgetItem* item, const UserItem& user)
{
    const QStringList types = UserTypeDisplayNames();
    item->setText(0, user.name);
    item->setText(1, QString()); // the password column never holds a password
    item->setText(2, user.displayName);
    item->setText(
        3, user.typeIndex >= 0 && user.typeIndex < types.size() ? types[user.typeIndex] : QString());
    item->setData(0, kStoredPasswordRole, user.password);
    item->setData(0, kTypeRole, user.typeIndex);
}

UserItem TdlgLogIn::userOf(const QTreeWidgetItem* item) const
{
    return UserItem { item->text(0), item->data(0, kStoredPasswordRole).toString(), item->text(2),
        item->data(0, kTypeRole).toInt() };
}

void TdlgLogIn::fillUserList()
{
    lvUserList->clear();
    QTreeWidgetItem* current = nullptr;
    for (const UserItem& user : list_.items()) {
        auto* item = new QTreeWidgetItem(lvUserList);
        setItem(item, user);
        if (!current && TextEquals(user.name, CurrentLogin().userName))
            current = item;
    }
    if (current) {
        lvUserList->setCurrentItem(current);
        lvUserList->scrollToItem(current);
    }
    updateButtons();
}

void TdlgLogIn::updateButtons()
{
    QTreeWidgetItem* item = lvUserList->currentItem();
    const bool selected = item && item->isSelected();
    btEdit->setEnabled(selected);
    btDelete->setEnabled(selected
        && (!TextEquals(item->text(0), CurrentLogin().userName) || lvUserList->topLevelItemCount() == 1));
}

void TdlgLogIn::btNewClick()
{
    const QString line = NewUserLine(lvUserList->topLevelItemCount() == 0);
    if (line.isEmpty())
        return;
    auto* item = new QTreeWidgetItem(lvUserList);
    setItem(item, UserListFile::itemOf(line));
    lvUserList->clearSelection();
    lvUserList->setCurrentItem(item);
    item->setSelected(true);
    updateButtons();
}

void TdlgLogIn::btEditClick()
{
    QTreeWidgetItem* item = lvUserList->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString line = EditUserLine(UserListFile::lineOf(userOf(item)));
    if (!line.isEmpty())
        setItem(item, UserListFile::itemOf(line));
    updateButtons();
}

void TdlgLogIn::btDeleteClick()
{
    QTreeWidgetItem* item = lvUserList->currentItem();
    if (!item || !item->isSelected())
        return;
    if (MsgBox(Translate(QStringLiteral("Are you sure you want to delete this user?"),
                   QStringLiteral("Är du säker på att du vill ta bort denna användare?")),
            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    deletedNames_ << item->text(0);
    delete item;
    if (QTreeWidgetItem* focused = lvUserList->currentItem())
        focused->setSelected(true);
    updateButtons();
}

void TdlgLogIn::btRightsClick()
{
    QTreeWidgetItem* item = lvUserList->currentItem();
    const int type = item && item->isSelected() ? item->data(0, kTypeRole).toInt() : 1;
    if (!EditRights(type))
        return;
    // Type names may have changed.
    for (int i = 0; i < lvUserList->topLevelItemCount(); ++i)
        setItem(lvUserList->topLevelItem(i), userOf(lvUserList->topLevelItem(i)));
}

void TdlgLogIn::remapItemTypes(const QList<int>& newTypeOfOld)
{
    for (int i = 0; i < lvUserList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvUserList->topLevelItem(i);
        UserItem user = userOf(item);
        if (user.typeIndex >= 1 && user.typeIndex < newTypeOfOld.size())
            user.typeIndex = newTypeOfOld[user.typeIndex];
        setItem(item, user);
    }
}

int TdlgLogIn::chosenLogoutMinutes() const
{
    return DigitsOnly(cbAutoLogOut->currentText()).toInt();
}

bool TdlgLogIn::SaveUserList(QString* error)
{
    QList<UserItem> items;
    for (int i = 0; i < lvUserList->topLevelItemCount(); ++i)
        items << userOf(lvUserList->topLevelItem(i));
    list_.applyEdits(items, deletedNames_);
    return list_.write(error);
}

// --- TdlgLoginEdit --------------------------------------------------------------------

TdlgLoginEdit::TdlgLoginEdit(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgLoginEdit"));
    setWindowTitle(QStringLiteral("Ändra användare"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    eSign = named(new QLineEdit(this), "eSign");
    btSign = toolButton(this, "btSign", QStringLiteral("..."));
    eName = named(new QLineEdit(this), "eName");
    cbRights = named(new QComboBox(this), "cbRights");
    btBehor = toolButton(this, "btBehor", QStringLiteral("..."));
    ePass = named(new QLineEdit(this), "ePass");
    // Set with "..." only: it looks, and takes the focus, as a box nobody types in.
    SetEditReadOnly(ePass, true);
    ePass->setEchoMode(QLineEdit::Password);
    btPass = toolButton(this, "btPass", QStringLiteral("..."));
    laSign = label(this, "laSign", QStringLiteral("Användare (signatur)"), eSign);
    laName = label(this, "laName", QStringLiteral("Namn"), eName);
    laRights = label(this, "laRights", QStringLiteral("Behörighet"), cbRights);
    laPass = label(this, "laPass", QStringLiteral("Lösenord"), ePass);
    btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    btOK->setDefault(true);
    btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");

    auto* grid = new QGridLayout;
    grid->addWidget(laSign, 0, 0);
    grid->addWidget(eSign, 0, 1);
    grid->addWidget(btSign, 0, 2);
    grid->addWidget(laName, 1, 0);
    grid->addWidget(eName, 1, 1);
    grid->addWidget(laRights, 2, 0);
    auto* rightsRow = new QHBoxLayout;
    rightsRow->addWidget(cbRights, 1);
    rightsRow->addStretch(0);
    grid->addLayout(rightsRow, 2, 1);
    grid->addWidget(btBehor, 2, 2);
    grid->addWidget(laPass, 3, 0);
    grid->addWidget(ePass, 3, 1);
    grid->addWidget(btPass, 3, 2);
    grid->setColumnMinimumWidth(1, 200);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, &TdlgLoginEdit::btOKClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btPass, &QToolButton::clicked, this, &TdlgLoginEdit::btPassClick);
    connect(btSign, &QToolButton::clicked, this, &TdlgLoginEdit::btSignClick);
    connect(btBehor, &QToolButton::clicked, this, &TdlgLoginEdit::btBehorClick);
    connect(&RightsEvents::instance(), &RightsEvents::userTypesRemapped, this, [this](const QList<int>& map) {
        const int current = cbRights->currentIndex();
        if (current >= 1 && current < map.size())
            cbRights->setCurrentIndex(map[current]);
        if (unknownType_ >= 1 && unknownType_ < map.size())
            unknownType_ = map[unknownType_];
    });

    TranslateForm(this);
    fillTypes();
    resize(sizeHint().expandedTo(QSize(380, 0)));
}

void TdlgLoginEdit::fillTypes()
{
    const int current = cbRights->currentIndex();
    cbRights->clear();
    cbRights->addItems(UserTypeDisplayNames());
    cbRights->setCurrentIndex(current < cbRights->count() ? current : -1);
    btBehor->setVisible(RightsCatalogueExists());
    if (RightsCatalogueExists()) {
        cbRights->setMinimumWidth(0);
        cbRights->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        cbRights->setFixedWidth(129);
    }
}

void TdlgLoginEdit::setUser(const UserItem& user)
{
    eSign->setText(user.name);
    SetEditReadOnly(eSign, true);
    btSign->setEnabled(false); // the name of an existing user is fixed
    eName->setText(user.displayName);
    storedPassword_ = user.password;
    // A type beyond the list shows no entry and is kept as it is unless one is chosen:
    // it must never turn into the administrator's type 0 by an unrelated edit.
    if (user.typeIndex >= 0 && user.typeIndex < cbRights->count()) {
        cbRights->setCurrentIndex(user.typeIndex);
        unknownType_ = -1;
    } else {
        cbRights->setCurrentIndex(-1);
        unknownType_ = user.typeIndex;
    }
    showPasswordState();
}

void TdlgLoginEdit::setNewUser(bool first)
{
    setWindowTitle(Translate(QStringLiteral("New user"), QStringLiteral("Ny användare")));
    eSign->clear();
    SetEditReadOnly(eSign, false);
    newUser_ = true;
    btSign->setEnabled(true);
    eName->clear();
    storedPassword_.clear();
    unknownType_ = -1;
    if (first) {
        cbRights->setCurrentIndex(0);
        cbRights->setEnabled(false);
    } else {
        cbRights->setCurrentIndex(cbRights->count() >= 2 ? 1 : 0);
        cbRights->setEnabled(true);
    }
    showPasswordState();
}

void TdlgLoginEdit::showPasswordState()
{
    // Only whether a password is set, never the password or its hash.
    ePass->setText(storedPassword_.isEmpty() ? QString() : kPasswordMarker);
}

QString TdlgLoginEdit::line() const
{
    const int type = cbRights->currentIndex() >= 0 ? cbRights->currentIndex() : unknownType_;
    return UserListFile::lineOf(
        UserItem { fieldText(eSign->text()), storedPassword_, fieldText(eName->text()), type });
}

void TdlgLoginEdit::btOKClick()
{
    // Allowed, but never unsaid: such a user logs in with an empty password.
    if (newUser_ && storedPassword_.isEmpty())
        InfoBox(QStringLiteral("Användaren %1 har inget lösenord och kan logga in utan lösenord.")
                    .arg(fieldText(eSign->text())));
    accept();
}

void TdlgLoginEdit::btPassClick()
{
    QString password;
    if (!AskNewPassword(false, password))
        return;
    QString error;
    const QString stored = PasswordHash::make(password, &error);
    if (!password.isEmpty() && stored.isEmpty()) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    storedPassword_ = stored;
    showPasswordState();
}

void TdlgLoginEdit::btSignClick()
{
    QString name = eSign->text();
    if (!PickWindowsUser(name, QString()))
        return;
    eSign->setText(name);
    const QString fullName = PickedFullName();
    if (!fullName.isEmpty())
        eName->setText(fullName);
}

void TdlgLoginEdit::btBehorClick()
{
    if (EditRights(qMax(cbRights->currentIndex(), 1)))
        fillTypes();
}

// --- the routines -------------------------------------------------------------------

bool Login(const QPixmap& logo, bool startup, const QString& userName)
{
    TdlgLogIn dialog;
    dialog.setLogo(logo);
    dialog.showPage(TdlgLogIn::Page::Login);
    const int loaded = dialog.LoadUserList();
    if (loaded == UserListFile::FileMissing) {
        MsgBox(QStringLiteral("Userfile \"%1\" missing.").arg(FileNameOnly(UserListFileName(), true)),
            MB_OK | MB_ICONERROR);
        return false;
    }
    if (loaded == UserListFile::Unreadable) {
        MsgBox(dialog.list().lastError, MB_OK | MB_ICONERROR);
        return false;
    }
    if (dialog.list().windowsUserMode) {
        LoginState& state = CurrentLogin();
        state = LoginState();
        state.userName = WindowsUserName();
        state.displayName = state.userName;
        state.typeIndex = 0;
        return true;
    }
    if (startup) {
        // A list user linked to the system account is not logged in here: that
        // would need the system password stored in the list. Such a user gives
        // the system password in the dialog, where the system checks it.
        if (!userName.isEmpty() && dialog.LoginAs(userName, false))
            return true;
        if (dialog.LoginAs(WindowsUserName(), false))
            return true;
    }
    return dialog.exec() == QDialog::Accepted;
}

bool EditUsers(bool* logoutMinutesChanged)
{
    if (logoutMinutesChanged)
        *logoutMinutesChanged = false;
    TdlgLogIn dialog;
    dialog.setWindowTitle(Translate(QStringLiteral("Users"), QStringLiteral("Användare")));
    dialog.btRights->setVisible(RightsCatalogueExists());
    dialog.btRights->setEnabled(HasRight(QStringLiteral("SYS")));
    dialog.showPage(TdlgLogIn::Page::Change);
    const int loaded = dialog.LoadUserList();
    if (loaded == UserListFile::FileMissing) {
        // Saving would write a new list over nothing; the administrator must see why there is none.
        MsgBox(QStringLiteral("Userfile \"%1\" missing.").arg(FileNameOnly(UserListFileName(), true)),
            MB_OK | MB_ICONERROR);
        return false;
    }
    if (loaded == UserListFile::Unreadable) {
        MsgBox(dialog.list().lastError, MB_OK | MB_ICONERROR);
        return false;
    }
    dialog.fillUserList();
    dialog.paAutoLogOut->setVisible(IdleTrackingRan());
    int entry = 0;
    for (int i = 0; i < dialog.cbAutoLogOut->count(); ++i) {
        if (DigitsOnly(dialog.cbAutoLogOut->itemText(i)).toInt() == AutoLogoutMinutes()) {
            entry = i;
            break;
        }
    }
    dialog.cbAutoLogOut->setCurrentIndex(entry);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString error;
    if (!dialog.SaveUserList(&error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    const int minutes = dialog.chosenLogoutMinutes();
    if (minutes != AutoLogoutMinutes()) {
        SetAutoLogoutMinutes(minutes);
        if (logoutMinutesChanged)
            *logoutMinutesChanged = true;
    }
    return true;
}

QString EditUserLine(const QString& line)
{
    TdlgLoginEdit dialog;
    dialog.setUser(UserListFile::itemOf(line));
    return dialog.exec() == QDialog::Accepted ? dialog.line() : QString();
}

QString NewUserLine(bool firstUser)
{
    TdlgLoginEdit dialog;
    dialog.setNewUser(firstUser);
    return dialog.exec() == QDialog::Accepted ? dialog.line() : QString();
}
