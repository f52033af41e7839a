/*
 * Logs a user in and maintains the list of users, with one dialog for both tasks and a second one
 * for a single user. Login and EditUsers choose the page of TdlgLogIn before they load the list,
 * because loading depends on the page. While users are edited the tree is the working copy:
 * fillUserList copies the list into it, the buttons change its rows, and SaveUserList collects
 * them and writes the file. One user travels between the dialogs as a text line, where an empty
 * line means cancelled. CurrentLogin is shared state: a login fills it, and the user list reads it
 * to find the user's own row.
 */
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

// Both values sit as data on column 0, since the texts cannot give them back: column 1 is kept
// empty and column 3 shows a name, not a number.
constexpr int kStoredPasswordRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;

template <class W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The buddy is the field that takes the focus when the label's shortcut key is pressed.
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
    // Each such character becomes one space, so a CR LF inside a name leaves two.
    QString clean = text;
    for (QChar& c : clean) {
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return clean;
}

// The same text for every password that is set, so its length tells nothing.
const QString kPasswordMarker = QStringLiteral("********");

} // namespace

// A name's position is the user type's number, which setItem and the type box rely on. The
// administrator is type 0 and field i of userTypeNames becomes type i + 1: "Reception TAB Vakt"
// gives the types 0, 1 and 2. With neither a catalogue nor names, three fixed types are used.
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

    ui_.Notebook1 = named(new QStackedWidget(this), "Notebook1");

    // "Login"
    ui_.Login = named(new QWidget, "Login");
    ui_.imLogo = named(new QLabel(ui_.Login), "imLogo");
    ui_.imLogo->setAlignment(Qt::AlignCenter);
    // Hidden until setLogo gets a picture, so it takes no room beside the fields.
    ui_.imLogo->hide();
    ui_.eUser = named(new QLineEdit(ui_.Login), "eUser");
    ui_.ePassword = named(new QLineEdit(ui_.Login), "ePassword");
    ui_.ePassword->setEchoMode(QLineEdit::Password);
    ui_.laUser = label(ui_.Login, "laUser", QStringLiteral("Användarnamn:"), ui_.eUser);
    ui_.laPassword = label(ui_.Login, "laPassword", QStringLiteral("Lösenord:"), ui_.ePassword);
    ui_.btOK = named(new QPushButton(QStringLiteral("OK"), ui_.Login), "btOK");
    ui_.btOK->setDefault(true);
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avsluta"), ui_.Login), "btCancel");
    {
        auto* fields = new QGridLayout;
        fields->addWidget(ui_.laUser, 0, 0);
        fields->addWidget(ui_.eUser, 0, 1);
        fields->addWidget(ui_.laPassword, 1, 0);
        fields->addWidget(ui_.ePassword, 1, 1);
        fields->setColumnMinimumWidth(1, 180);
        auto* top = new QHBoxLayout;
        top->addWidget(ui_.imLogo);
        top->addLayout(fields, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(ui_.btOK);
        buttons->addWidget(ui_.btCancel);
        auto* page = new QVBoxLayout(ui_.Login);
        page->setContentsMargins(0, 0, 0, 0);
        page->addLayout(top);
        page->addStretch(1);
        page->addLayout(buttons);
    }

    // "Change"
    ui_.Change = named(new QWidget, "Change");
    ui_.btNew = toolButton(ui_.Change, "btNew", QStringLiteral("   Ny   "));
    ui_.btEdit = toolButton(ui_.Change, "btEdit", QStringLiteral("Ändra"));
    ui_.btDelete = toolButton(ui_.Change, "btDelete", QStringLiteral("Ta bort"));
    ui_.btRights = toolButton(ui_.Change, "btRights", QStringLiteral("Behörighet"));
    ui_.lvUserList = named(new QTreeWidget(ui_.Change), "lvUserList");
    ui_.lvUserList->setColumnCount(4);
    ui_.lvUserList->setHeaderLabels({ QStringLiteral("Signatur"), QStringLiteral("Password"),
        QStringLiteral("Namn"), QStringLiteral("Behörighet") });
    ui_.lvUserList->setRootIsDecorated(false);
    // Several rows can be selected, but the buttons act on the current row. A current row need not
    // be selected, which is why the handlers test both.
    ui_.lvUserList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.lvUserList->setSortingEnabled(true);
    ui_.lvUserList->sortByColumn(0, Qt::AscendingOrder);
    ui_.lvUserList->setColumnWidth(0, 90);
    // The hidden column still counts: the name is column 2 and the type column 3 wherever items
    // are read or set.
    ui_.lvUserList->setColumnHidden(1, true);
    ui_.lvUserList->setColumnWidth(2, 170);
    ui_.lvUserList->setColumnWidth(3, 110);
    ui_.paAutoLogOut = named(new QWidget(ui_.Change), "paAutoLogOut");
    ui_.cbAutoLogOut = named(new QComboBox(ui_.paAutoLogOut), "cbAutoLogOut");
    // These texts are also the data: setUpAdministration and chosenLogoutMinutes take the minutes
    // from their digits. An entry must therefore hold its minutes as its only digits, and the one
    // without digits counts as 0.
    ui_.cbAutoLogOut->addItems({ QStringLiteral("(Använd ej)"), QStringLiteral("efter 5 min"),
        QStringLiteral("efter 10 min"), QStringLiteral("efter 20 min"), QStringLiteral("efter 30 min"),
        QStringLiteral("efter 60 min"), QStringLiteral("efter 120 min"), QStringLiteral("efter 240 min") });
    ui_.laAutoLogOut = label(ui_.paAutoLogOut, "laAutoLogOut", QStringLiteral("Logga ut automatiskt"), ui_.cbAutoLogOut);
    ui_.laAutoLogOut->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    ui_.btOK2 = named(new QPushButton(QStringLiteral("OK"), ui_.Change), "btOK2");
    ui_.btCancel2 = named(new QPushButton(QStringLiteral("Avsluta"), ui_.Change), "btCancel2");
    {
        auto* tools = new QHBoxLayout;
        tools->setSpacing(2);
        tools->addWidget(ui_.btNew);
        tools->addWidget(ui_.btEdit);
        tools->addWidget(ui_.btDelete);
        tools->addWidget(ui_.btRights);
        tools->addStretch(1);
        auto* logout = new QHBoxLayout(ui_.paAutoLogOut);
        logout->setContentsMargins(0, 0, 0, 0);
        logout->addWidget(ui_.laAutoLogOut);
        logout->addWidget(ui_.cbAutoLogOut);
        logout->addStretch(1);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(ui_.paAutoLogOut, 1);
        buttons->addWidget(ui_.btOK2);
        buttons->addWidget(ui_.btCancel2);
        auto* page = new QVBoxLayout(ui_.Change);
        page->setContentsMargins(0, 0, 0, 0);
        page->addLayout(tools);
        page->addWidget(ui_.lvUserList, 1);
        page->addLayout(buttons);
    }

    ui_.Notebook1->addWidget(ui_.Login);
    ui_.Notebook1->addWidget(ui_.Change);
    auto* main = new QVBoxLayout(this);
    main->addWidget(ui_.Notebook1);

    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgLogIn::btOKClick);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btOK2, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.btCancel2, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btNew, &QToolButton::clicked, this, &TdlgLogIn::btNewClick);
    connect(ui_.btEdit, &QToolButton::clicked, this, &TdlgLogIn::btEditClick);
    connect(ui_.btDelete, &QToolButton::clicked, this, &TdlgLogIn::btDeleteClick);
    connect(ui_.btRights, &QToolButton::clicked, this, &TdlgLogIn::btRightsClick);
    // Both signals are needed: a row can be deselected while it stays the current one, and the
    // current row can change on its own. updateButtons depends on both states.
    connect(ui_.lvUserList, &QTreeWidget::itemSelectionChanged, this, &TdlgLogIn::updateButtons);
    connect(ui_.lvUserList, &QTreeWidget::currentItemChanged, this, &TdlgLogIn::updateButtons);
    // A double click follows the state of the edit button, so it does nothing where the button
    // would not.
    connect(ui_.lvUserList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (ui_.btEdit->isEnabled())
            btEditClick();
    });
    // User types can be renumbered while this dialog is open, and its rows hold the numbers. With
    // this as receiver the connection ends with the dialog.
    connect(&RightsEvents::instance(), &RightsEvents::userTypesRemapped, this, &TdlgLogIn::remapItemTypes);

    TranslateForm(this, QStringLiteral("btOK2;btCancel2"));
    // Copied after TranslateForm, so both pages show the same button texts.
    ui_.btOK2->setText(ui_.btOK->text());
    ui_.btCancel2->setText(ui_.btCancel->text());
    showPage(Page::Login);
}

// Besides switching the page this sets page_, which LoadUserList and setLogo read, so it is called
// before the list is loaded.
void TdlgLogIn::showPage(Page page)
{
    page_ = page;
    QWidget* shown = page == Page::Login ? ui_.Login : ui_.Change;
    QWidget* hidden = page == Page::Login ? ui_.Change : ui_.Login;
    // The notebook takes the size of the page shown, not of the larger one.
    hidden->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    shown->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    ui_.Notebook1->setCurrentWidget(shown);
    // The user page gets at least 480 x 320 and the login page at least 340 in width, with the
    // height its contents need; either grows if its minimum is larger.
    if (page == Page::Change)
        resize(minimumSizeHint().expandedTo(QSize(480, 320)));
    else
        resize(minimumSizeHint().expandedTo(QSize(340, 0)));
}

// A null picture hides the label. Others are scaled to fit 240 x 96 with their proportions kept:
// 480 x 96 becomes 240 x 48.
void TdlgLogIn::setLogo(const QPixmap& logo)
{
    ui_.imLogo->setVisible(!logo.isNull());
    // Wide enough that the picture's small print stays readable.
    if (!logo.isNull())
        ui_.imLogo->setPixmap(logo.scaled(QSize(240, 96), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // The login page is resized again because the logo changes the room it needs; the user page
    // has no logo.
    if (page_ == Page::Login)
        resize(minimumSizeHint().expandedTo(QSize(340, 0)));
}

// Passes the list's result code on for the caller to report. The first-use account is handled only
// after a successful load.
int TdlgLogIn::LoadUserList()
{
    // The list is told whether it is loaded for a login or for editing.
    const int result = list_.load(page_ == Page::Login);
    if (result != UserListFile::Ok)
        return result;
    if (list_.firstUseAccount) {
        const QString password = FirstUsePassword();
        // Both fields are filled in, so the user only has to press OK.
        ui_.eUser->setText(QStringLiteral("SYS"));
        ui_.ePassword->setText(password);
        QString note = Translate(
            QStringLiteral(
                "You have no registred user yet, so use username \"SYS\" and password \"907158\" to log in."),
            QStringLiteral(
                "Du har inte lagt in någon användare ännu och kan därför logga in med som användare \"SYS\" "
                "med "
                "lösenord \"907158\". När du lagt in en systemansvarig användare kan du ta bort användaren "
                "\"SYS\" för att vara säker på att ingen obehörig kan starta programmet."));
        // The password goes in after the language is chosen, so both texts stay fixed whatever
        // FirstUsePassword returns.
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

// Accepts the dialog only after CheckUser returned Ok. A missing user name is answered before the
// check and does not count as a failed attempt.
void TdlgLogIn::btOKClick()
{
    const QString name = ui_.eUser->text();
    if (name.isEmpty()) {
        InfoBox(Translate(
            QStringLiteral("You have to enter a username."), QStringLiteral("Du måste ange en användare.")));
        ui_.eUser->setFocus();
        return;
    }
    const QString password = ui_.ePassword->text();
    if (CheckUser(name, password) != UserListFile::Ok) {
        InfoBox(Translate(
            QStringLiteral("Wrong user or password."), QStringLiteral("Fel användare eller lösenord.")));
        // Failures add up over the life of the dialog, also when the user name changes. With two
        // behind it, the next one makes 3 and closes the dialog as cancelled, which Login reports
        // as false.
        if (++failures_ >= 3) {
            ui_.ePassword->clear();
            reject();
            return;
        }
        ui_.ePassword->setFocus();
        ui_.ePassword->selectAll();
        return;
    }
    LoginState& state = CurrentLogin();
    state.userName = name;
    // The login state gets a proof made from the password, not the text itself, and the field is
    // emptied before the dialog closes.
    state.password = PasswordProof::of(password);
    ui_.ePassword->clear();
    accept();
}

// Writes a user into a row so that userOf can read the same user back. A type outside the list
// shows no name, but its number is kept in the item data and so survives a save.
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

// The type comes from the item data, not from column 3, whose text may be empty or changed by a
// new type name.
UserItem TdlgLogIn::userOf(const QTreeWidgetItem* item) const
{
    return UserItem { item->text(0), item->data(0, kStoredPasswordRole).toString(), item->text(2),
        item->data(0, kTypeRole).toInt() };
}

// Rebuilds the rows from list_, so edits made in the tree and not yet saved are dropped. The row
// of the logged-in user becomes the current one if the list has it.
void TdlgLogIn::fillUserList()
{
    ui_.lvUserList->clear();
    QTreeWidgetItem* current = nullptr;
    for (const UserItem& user : list_.items()) {
        auto* item = new QTreeWidgetItem(ui_.lvUserList);
        setItem(item, user);
        if (!current && TextEquals(user.name, CurrentLogin().userName))
            current = item;
    }
    if (current) {
        ui_.lvUserList->setCurrentItem(current);
        ui_.lvUserList->scrollToItem(current);
    }
    // Needed when no row matched: nothing is selected then, and the buttons must still get their
    // state.
    updateButtons();
}

// Edit needs a current row that is also selected. Delete is also refused for the logged-in user's
// own row, unless it is the last one: with two rows only the other can go, and after that one's
// own can be deleted too.
void TdlgLogIn::updateButtons()
{
    QTreeWidgetItem* item = ui_.lvUserList->currentItem();
    const bool selected = item && item->isSelected();
    ui_.btEdit->setEnabled(selected);
    ui_.btDelete->setEnabled(selected
        && (!TextEquals(item->text(0), CurrentLogin().userName) || ui_.lvUserList->topLevelItemCount() == 1));
}

// An empty list passes true, which makes NewUserLine fix the new user to the administrator type.
void TdlgLogIn::btNewClick()
{
    const QString line = NewUserLine(ui_.lvUserList->topLevelItemCount() == 0);
    if (line.isEmpty())
        return;
    auto* item = new QTreeWidgetItem(ui_.lvUserList);
    setItem(item, UserListFile::itemOf(line));
    // With extended selection the old rows could stay selected, so they are cleared and the new
    // row is selected explicitly; updateButtons then enables editing for it.
    ui_.lvUserList->clearSelection();
    ui_.lvUserList->setCurrentItem(item);
    item->setSelected(true);
    updateButtons();
}

// Sends the row through the edit dialog as a line and writes the answer back into the same row. A
// cancelled dialog gives an empty line and leaves the row untouched.
void TdlgLogIn::btEditClick()
{
    QTreeWidgetItem* item = ui_.lvUserList->currentItem();
    if (!item || !item->isSelected())
        return;
    const QString line = EditUserLine(UserListFile::lineOf(userOf(item)));
    if (!line.isEmpty())
        setItem(item, UserListFile::itemOf(line));
    updateButtons();
}

// Takes the user out of the tree; the file changes only when SaveUserList runs, so cancelling the
// dialog keeps the user.
void TdlgLogIn::btDeleteClick()
{
    QTreeWidgetItem* item = ui_.lvUserList->currentItem();
    if (!item || !item->isSelected())
        return;
    if (MsgBox(Translate(QStringLiteral("Are you sure you want to delete this user?"),
                   QStringLiteral("Är du säker på att du vill ta bort denna användare?")),
            MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;
    // Noted before the row goes, since applyEdits gets the deleted names apart from the rows that
    // remain.
    deletedNames_ << item->text(0);
    // Deleting the item also takes it out of the tree.
    delete item;
    // The tree may have moved the current row to a neighbour; selecting it lets the buttons work
    // on it at once.
    if (QTreeWidgetItem* focused = ui_.lvUserList->currentItem())
        focused->setSelected(true);
    updateButtons();
}

// Opens the rights for the type of the selected user, or for type 1, the first after the
// administrator, when no row is selected.
void TdlgLogIn::btRightsClick()
{
    QTreeWidgetItem* item = ui_.lvUserList->currentItem();
    const int type = item && item->isSelected() ? item->data(0, kTypeRole).toInt() : 1;
    if (!EditRights(type))
        return;
    // Type names may have changed.
    for (int i = 0; i < ui_.lvUserList->topLevelItemCount(); ++i)
        setItem(ui_.lvUserList->topLevelItem(i), userOf(ui_.lvUserList->topLevelItem(i)));
}

// The list's index is the old type and its value the new one: with { 0, 2, 1 } a user of type 1
// becomes 2 and one of type 2 becomes 1. Type 0 is left out, so an administrator stays one, and
// types beyond the map keep their number.
void TdlgLogIn::remapItemTypes(const QList<int>& newTypeOfOld)
{
    for (int i = 0; i < ui_.lvUserList->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ui_.lvUserList->topLevelItem(i);
        UserItem user = userOf(item);
        if (user.typeIndex >= 1 && user.typeIndex < newTypeOfOld.size())
            user.typeIndex = newTypeOfOld[user.typeIndex];
        setItem(item, user);
    }
}

// Takes the rights and the current minutes from the caller, so the dialog does not look them up
// itself.
void TdlgLogIn::setUpAdministration(bool rightsCatalogue, bool mayEditRights, bool idleTracking, int logoutMinutes)
{
    ui_.btRights->setVisible(rightsCatalogue);
    ui_.btRights->setEnabled(mayEditRights);
    ui_.paAutoLogOut->setVisible(idleTracking);
    int entry = 0;
    for (int i = 0; i < ui_.cbAutoLogOut->count(); ++i) {
        // The entry is found by the digits in its text: 20 matches the fourth entry, index 3, and
        // 0 matches the first, whose empty digits convert to 0. Minutes without an entry leave
        // index 0 chosen.
        if (DigitsOnly(ui_.cbAutoLogOut->itemText(i)).toInt() == logoutMinutes) {
            entry = i;
            break;
        }
    }
    ui_.cbAutoLogOut->setCurrentIndex(entry);
}

// The entry without digits gives an empty text, which converts to 0: no automatic logout.
int TdlgLogIn::chosenLogoutMinutes() const
{
    return DigitsOnly(ui_.cbAutoLogOut->currentText()).toInt();
}

// Collects every row of the tree, changed or not, and merges them with the deleted names into
// list_ before writing. On false the reason is in error.
bool TdlgLogIn::SaveUserList(QString* error)
{
    QList<UserItem> items;
    for (int i = 0; i < ui_.lvUserList->topLevelItemCount(); ++i)
        items << userOf(ui_.lvUserList->topLevelItem(i));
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

    ui_.eSign = named(new QLineEdit(this), "eSign");
    ui_.btSign = toolButton(this, "btSign", QStringLiteral("..."));
    ui_.eName = named(new QLineEdit(this), "eName");
    ui_.cbRights = named(new QComboBox(this), "cbRights");
    ui_.btBehor = toolButton(this, "btBehor", QStringLiteral("..."));
    ui_.ePass = named(new QLineEdit(this), "ePass");
    // Set with "..." only: it looks, and takes the focus, as a box nobody types in.
    SetEditReadOnly(ui_.ePass, true);
    ui_.ePass->setEchoMode(QLineEdit::Password);
    ui_.btPass = toolButton(this, "btPass", QStringLiteral("..."));
    ui_.laSign = label(this, "laSign", QStringLiteral("Användare (signatur)"), ui_.eSign);
    ui_.laName = label(this, "laName", QStringLiteral("Namn"), ui_.eName);
    ui_.laRights = label(this, "laRights", QStringLiteral("Behörighet"), ui_.cbRights);
    ui_.laPass = label(this, "laPass", QStringLiteral("Lösenord"), ui_.ePass);
    ui_.btOK = named(new QPushButton(QStringLiteral("OK"), this), "btOK");
    ui_.btOK->setDefault(true);
    ui_.btCancel = named(new QPushButton(QStringLiteral("Avbryt"), this), "btCancel");

    auto* grid = new QGridLayout;
    grid->addWidget(ui_.laSign, 0, 0);
    grid->addWidget(ui_.eSign, 0, 1);
    grid->addWidget(ui_.btSign, 0, 2);
    grid->addWidget(ui_.laName, 1, 0);
    grid->addWidget(ui_.eName, 1, 1);
    grid->addWidget(ui_.laRights, 2, 0);
    auto* rightsRow = new QHBoxLayout;
    rightsRow->addWidget(ui_.cbRights, 1);
    rightsRow->addStretch(0);
    grid->addLayout(rightsRow, 2, 1);
    grid->addWidget(ui_.btBehor, 2, 2);
    grid->addWidget(ui_.laPass, 3, 0);
    grid->addWidget(ui_.ePass, 3, 1);
    grid->addWidget(ui_.btPass, 3, 2);
    grid->setColumnMinimumWidth(1, 200);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ui_.btOK);
    buttons->addWidget(ui_.btCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addStretch(1);
    main->addLayout(buttons);

    connect(ui_.btOK, &QPushButton::clicked, this, &TdlgLoginEdit::btOKClick);
    connect(ui_.btCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.btPass, &QToolButton::clicked, this, &TdlgLoginEdit::btPassClick);
    connect(ui_.btSign, &QToolButton::clicked, this, &TdlgLoginEdit::btSignClick);
    connect(ui_.btBehor, &QToolButton::clicked, this, &TdlgLoginEdit::btBehorClick);
    // Keeps the type right if the types are renumbered while this dialog is open. Both the chosen
    // entry and a type kept in unknownType_ are moved; type 0 stays.
    connect(&RightsEvents::instance(), &RightsEvents::userTypesRemapped, this, [this](const QList<int>& map) {
        const int current = ui_.cbRights->currentIndex();
        if (current >= 1 && current < map.size())
            ui_.cbRights->setCurrentIndex(map[current]);
        if (unknownType_ >= 1 && unknownType_ < map.size())
            unknownType_ = map[unknownType_];
    });

    TranslateForm(this);
    // Comes after TranslateForm because UserTypeDisplayNames already gives its names in the user's
    // language.
    fillTypes();
    resize(sizeHint().expandedTo(QSize(380, 0)));
}

// Reloads the type names and keeps the choice by its position. If the list has become shorter than
// that position, nothing is chosen; the same holds for the first call, when the box is still
// empty.
void TdlgLoginEdit::fillTypes()
{
    const int current = ui_.cbRights->currentIndex();
    ui_.cbRights->clear();
    ui_.cbRights->addItems(UserTypeDisplayNames());
    ui_.cbRights->setCurrentIndex(current < ui_.cbRights->count() ? current : -1);
    ui_.btBehor->setVisible(RightsCatalogueExists());
    if (RightsCatalogueExists()) {
        // Lifts the fixed width that the other branch may have set on an earlier call.
        ui_.cbRights->setMinimumWidth(0);
        ui_.cbRights->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        ui_.cbRights->setFixedWidth(129);
    }
}

// Prepares the dialog for an existing user; this or setNewUser is called before the dialog is
// shown.
void TdlgLoginEdit::setUser(const UserItem& user)
{
    ui_.eSign->setText(user.name);
    SetEditReadOnly(ui_.eSign, true);
    ui_.btSign->setEnabled(false); // the name of an existing user is fixed
    ui_.eName->setText(user.displayName);
    storedPassword_ = user.password;
    // A type beyond the list shows no entry and is kept as it is unless one is chosen:
    // it must never turn into the administrator's type 0 by an unrelated edit.
    if (user.typeIndex >= 0 && user.typeIndex < ui_.cbRights->count()) {
        ui_.cbRights->setCurrentIndex(user.typeIndex);
        unknownType_ = -1;
    } else {
        ui_.cbRights->setCurrentIndex(-1);
        // With three types and a user of type 5 the box shows nothing and 5 is kept here. Then
        // line gives 5 back, or the entry's number if one was chosen.
        unknownType_ = user.typeIndex;
    }
    showPasswordState();
}

// The first user of a list is fixed to type 0, so that the list gets an administrator. Later ones
// start at type 1, or at 0 if the list has no second entry, and the type can be changed.
void TdlgLoginEdit::setNewUser(bool first)
{
    setWindowTitle(Translate(QStringLiteral("New user"), QStringLiteral("Ny användare")));
    ui_.eSign->clear();
    SetEditReadOnly(ui_.eSign, false);
    // Makes btOKClick tell about a missing password; for an existing user it says nothing.
    newUser_ = true;
    ui_.btSign->setEnabled(true);
    ui_.eName->clear();
    storedPassword_.clear();
    unknownType_ = -1;
    if (first) {
        ui_.cbRights->setCurrentIndex(0);
        ui_.cbRights->setEnabled(false);
    } else {
        ui_.cbRights->setCurrentIndex(ui_.cbRights->count() >= 2 ? 1 : 0);
        ui_.cbRights->setEnabled(true);
    }
    showPasswordState();
}

void TdlgLoginEdit::showPasswordState()
{
    // Only whether a password is set, never the password or its hash.
    ui_.ePass->setText(storedPassword_.isEmpty() ? QString() : kPasswordMarker);
}

// A chosen entry wins over unknownType_. The typed texts pass through fieldText so that they
// cannot break the line, while the password goes in as stored.
QString TdlgLoginEdit::line() const
{
    const int type = ui_.cbRights->currentIndex() >= 0 ? ui_.cbRights->currentIndex() : unknownType_;
    return UserListFile::lineOf(
        UserItem { fieldText(ui_.eSign->text()), storedPassword_, fieldText(ui_.eName->text()), type });
}

void TdlgLoginEdit::btOKClick()
{
    // Allowed, but never unsaid: such a user logs in with an empty password.
    if (newUser_ && storedPassword_.isEmpty())
        InfoBox(QStringLiteral("Användaren %1 har inget lösenord och kan logga in utan lösenord.")
                    .arg(fieldText(ui_.eSign->text())));
    accept();
}

// The stored password changes only once a new one is ready: cancelling, or a hash that could not
// be made, keeps the old one.
void TdlgLoginEdit::btPassClick()
{
    QString password;
    if (!AskNewPassword(false, password))
        return;
    QString error;
    const QString stored = PasswordHash::make(password, &error);
    // An empty hash is a failure only for a password that is not empty; an empty password is a
    // permitted choice and goes on.
    if (!password.isEmpty() && stored.isEmpty()) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    // Kept in the dialog until line is read, so cancelling the dialog drops it.
    storedPassword_ = stored;
    showPasswordState();
}

// Takes the user name from the Windows user picker; cancelling leaves both fields alone.
void TdlgLoginEdit::btSignClick()
{
    QString name = ui_.eSign->text();
    if (!PickWindowsUser(name, QString()))
        return;
    ui_.eSign->setText(name);
    const QString fullName = PickedFullName();
    // A picked user without a full name does not wipe out the name already typed.
    if (!fullName.isEmpty())
        ui_.eName->setText(fullName);
}

// The administrator (0) and no choice (-1) both open the rights of type 1. A change reloads the
// box, as the type names may be different.
void TdlgLoginEdit::btBehorClick()
{
    if (EditRights(qMax(ui_.cbRights->currentIndex(), 1)))
        fillTypes();
}

// --- the routines -------------------------------------------------------------------

bool Login(const QPixmap& logo, bool startup, const QString& userName)
{
    TdlgLogIn dialog;
    dialog.setLogo(logo);
    dialog.showPage(TdlgLogIn::Page::Login);
    const int loaded = dialog.LoadUserList();
    // When the list is missing or unreadable, the reason is shown and the login ends without the
    // dialog.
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
        // Starts from an empty state, so that nothing from an earlier login, such as its password
        // proof, is carried over.
        state = LoginState();
        state.userName = WindowsUserName();
        state.displayName = state.userName;
        state.typeIndex = 0;
        return true;
    }
    // At program start the given user is tried first, then the Windows user, and the dialog is the
    // last resort. Otherwise the dialog is shown at once.
    if (startup) {
        // A list user linked to the system account is not logged in here: that
        // would need the system password stored in the list. Such a user gives
        // the system password in the dialog, where the system checks it.
        if (!userName.isEmpty() && dialog.LoginAs(userName, false))
            return true;
        if (dialog.LoginAs(WindowsUserName(), false))
            return true;
    }
    // By the time the dialog is accepted, btOKClick has filled CurrentLogin.
    return dialog.exec() == QDialog::Accepted;
}

bool EditUsers(bool* logoutMinutesChanged)
{
    // Cleared first, so every early return leaves it false; the pointer may be null.
    if (logoutMinutesChanged)
        *logoutMinutesChanged = false;
    TdlgLogIn dialog;
    dialog.setWindowTitle(Translate(QStringLiteral("Users"), QStringLiteral("Användare")));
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
    // The tree is filled from list_, so this must follow the loading.
    dialog.fillUserList();
    dialog.setUpAdministration(RightsCatalogueExists(), HasRight(QStringLiteral("SYS")), IdleTrackingRan(),
        AutoLogoutMinutes());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString error;
    // The list is written before the logout time is touched: a failed write leaves the time as it
    // was.
    if (!dialog.SaveUserList(&error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    const int minutes = dialog.chosenLogoutMinutes();
    // Set and reported only when the value differs, so the caller's flag stands for a real change.
    if (minutes != AutoLogoutMinutes()) {
        SetAutoLogoutMinutes(minutes);
        if (logoutMinutesChanged)
            *logoutMinutesChanged = true;
    }
    return true;
}

// The line is taken apart for the dialog and put together again from its fields. Since an empty
// result means cancelled, the caller keeps the old user then.
QString EditUserLine(const QString& line)
{
    TdlgLoginEdit dialog;
    dialog.setUser(UserListFile::itemOf(line));
    return dialog.exec() == QDialog::Accepted ? dialog.line() : QString();
}

// Like EditUserLine but starting from empty fields; firstUser decides whether the type is fixed to
// administrator.
QString NewUserLine(bool firstUser)
{
    TdlgLoginEdit dialog;
    dialog.setNewUser(firstUser);
    return dialog.exec() == QDialog::Accepted ? dialog.line() : QString();
}
