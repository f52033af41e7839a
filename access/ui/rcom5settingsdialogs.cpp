/*
 * Edits the settings of the RCO M5 connection in a main dialog with two sub-dialogs, one for the
 * login and one for the access given to each kind of errand. EditRcoM5Settings starts from the
 * shared link's settings and puts the result back, in memory and in the system settings, only
 * after OK. In between the main dialog works on its own copy, where the category of each errand is
 * taken out into a separate list and folded in again by settings(). Most controls need a logged-in
 * session, since the names of accesses, groups and departments come from the server.
 */
#include "access/ui/rcom5settingsdialogs.h"

#include "access/rcom5link.h"
#include "access/rcom5settings.h"
#include "access/rcom5transport.h"
#include "access/recipientsync.h"
#include "data/dbsettings.h"
#include "foundation/inifile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/statuswindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

QString Value(const QString& key, const QString& record)
{
    return GetRecordValue(key, record);
}

// Cancel is connected to reject here, but OK is handed back unconnected, because one dialog has to
// test the login before it closes while the others accept at once.
QDialogButtonBox* OkCancel(QDialog* dialog, QPushButton** ok)
{
    auto* box = new QDialogButtonBox(dialog);
    *ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    (*ok)->setObjectName(QStringLiteral("btOK"));
    QPushButton* cancel = box->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}

// A test login with the values as given; the dialog's status window shows meanwhile.
bool TestLogin(const QString& url, const QString& system, const QString& user, const QString& password)
{
    ShowStatus(QStringLiteral("Ansluter till %1...").arg(url));
    const QString result = RcoM5Login(url, system, user, password);
    // Closed before the result is looked at, so the status window does not remain behind the error
    // message or after a success.
    CloseStatus();
    // An empty result is the sign of a failed login; the reason is then taken from the shared
    // state.
    if (result.isEmpty()) {
        InfoBox(QStringLiteral("Failed to login - Error: ") + RcoM5State().lastError);
        return false;
    }
    return true;
}

} // namespace

// The settings record holds the password encrypted, so it is decrypted for the field, which shows
// it masked. tryAccept encrypts it again on the way back.
RcoM5ConnectionDialog::RcoM5ConnectionDialog(const QString& settings, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
{
    setObjectName(QStringLiteral("dlgRCOM5Connection"));
    setWindowTitle(QStringLiteral("Anslutning"));
    auto make = [this](const char* name, const QString& text) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(260);
        return e;
    };
    ui_.edURL = make("edURL", Value(QStringLiteral("URL"), settings));
    ui_.edSystem = make("edSystem", Value(QStringLiteral("System"), settings));
    ui_.edUserID = make("edUserID", Value(QStringLiteral("UserID"), settings));
    ui_.edPassword = make("edPassword", DecryptSetting(Value(QStringLiteral("Password"), settings)));
    ui_.edPassword->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("URL"), ui_.edURL);
    form->addRow(QStringLiteral("System"), ui_.edSystem);
    form->addRow(QStringLiteral("AnvändarID"), ui_.edUserID);
    form->addRow(QStringLiteral("Lösenord"), ui_.edPassword);
    QPushButton* ok = nullptr;
    auto* buttons = OkCancel(this, &ok);
    // OK leads to tryAccept and not to accept, so the dialog closes with OK only after a login has
    // worked.
    connect(ok, &QPushButton::clicked, this, &RcoM5ConnectionDialog::tryAccept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Tries the values as typed before anything is kept. After a failed login the dialog stays open
// and settings_ is unchanged, so the user can correct the fields.
void RcoM5ConnectionDialog::tryAccept()
{
    if (!TestLogin(ui_.edURL->text(), ui_.edSystem->text(), ui_.edUserID->text(), ui_.edPassword->text()))
        return;
    // The fields are set in the full record that was passed in, which also holds the visit
    // categories and the recipient figures, so these follow along to the caller.
    settings_ = SetRecordValue(QStringLiteral("URL"), ui_.edURL->text(), settings_);
    settings_ = SetRecordValue(QStringLiteral("System"), ui_.edSystem->text(), settings_);
    settings_ = SetRecordValue(QStringLiteral("UserID"), ui_.edUserID->text(), settings_);
    settings_ = SetRecordValue(QStringLiteral("Password"), EncryptSetting(ui_.edPassword->text()), settings_);
    accept();
}

// Builds the access list from domainAccess and checks the entries named in the category. The
// category itself is only kept here; category() works out the new one when asked.
RcoM5VisitSettingsDialog::RcoM5VisitSettingsDialog(const QString& category, const QString& errand,
    const QString& domainAccess, const QStringList& departments, const QStringList& userGroups, QWidget* parent)
    : QDialog(parent)
    , category_(category)
{
    setObjectName(QStringLiteral("dlgRcoM5VisitSettings"));
    setWindowTitle(QStringLiteral("Inställningar för ") + errand);
    ui_.lvDomainAccess = new QTreeWidget(this);
    ui_.lvDomainAccess->setObjectName(QStringLiteral("lvDomainAccess"));
    ui_.lvDomainAccess->setHeaderLabels({ QStringLiteral("Behörighet"), QStringLiteral("Domän") });
    ui_.lvDomainAccess->setRootIsDecorated(false);
    ui_.lvDomainAccess->setMinimumSize(360, 180);
    // Either separator is accepted and empty parts are dropped: 3;5,,8 gives the keys 3, 5 and 8.
    const QStringList keys = Value(QStringLiteral("Access"), category).split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    for (int i = 0; i < TabFieldCount(domainAccess); ++i) {
        const QString key = RecordKeyAt(i, domainAccess);
        const QString value = RecordValueAt(i, domainAccess);
        // The value is split at its first colon, the part before it being the domain: North:Main
        // door shows Main door in the first column and North in the second. Without a colon both
        // columns show the whole value, as mid(0) and left(-1) each return all of it.
        auto* item = new QTreeWidgetItem(ui_.lvDomainAccess,
            { value.mid(value.indexOf(QLatin1Char(':')) + 1), value.left(value.indexOf(QLatin1Char(':'))) });
        // The key is kept on the item because category() has to return keys, while the columns
        // show only names.
        item->setData(0, Qt::UserRole, key);
        item->setCheckState(0, keys.contains(key) ? Qt::Checked : Qt::Unchecked);
    }
    ui_.lvDomainAccess->header()->setSectionResizeMode(QHeaderView::Stretch);
    ui_.cbDepartment = new QComboBox(this);
    ui_.cbDepartment->setObjectName(QStringLiteral("cbDepartment"));
    ui_.cbDepartment->addItems(departments);
    // With no departments the box stays empty with index -1, and there is nothing to select. The
    // same goes for the user groups below.
    if (!departments.isEmpty())
        ui_.cbDepartment->setCurrentIndex(
            ListSelection(Value(QStringLiteral("Department"), category), departments));
    ui_.cbUserGroup = new QComboBox(this);
    ui_.cbUserGroup->setObjectName(QStringLiteral("cbUserGroup"));
    ui_.cbUserGroup->addItems(userGroups);
    if (!userGroups.isEmpty())
        ui_.cbUserGroup->setCurrentIndex(
            ListSelection(Value(QStringLiteral("UserGroup"), category), userGroups));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Avdelning"), ui_.cbDepartment);
    form->addRow(QStringLiteral("Grupp"), ui_.cbUserGroup);
    QPushButton* ok = nullptr;
    auto* buttons = OkCancel(this, &ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ui_.lvDomainAccess);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Collects the checked keys in the order of the list and lets ChosenCategory combine them with the
// original category.
QString RcoM5VisitSettingsDialog::category() const
{
    QStringList checked;
    for (int i = 0; i < ui_.lvDomainAccess->topLevelItemCount(); ++i)
        if (ui_.lvDomainAccess->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked << ui_.lvDomainAccess->topLevelItem(i)->data(0, Qt::UserRole).toString();
    // An empty box has the index -1, so 0 is passed in its place; otherwise the index is the
    // position in the list given to the constructor.
    return ChosenCategory(category_, checked,
        ui_.cbDepartment->count() ? ui_.cbDepartment->currentIndex() : 0,
        ui_.cbUserGroup->count() ? ui_.cbUserGroup->currentIndex() : 0);
}

// The rows of lvAccess, errands_ and categories_ run in parallel: index i is the same errand in
// all three. fillRow, editAccess and settings() depend on this, so the tree must not be sorted.
RcoM5SettingsDialog::RcoM5SettingsDialog(
    const QString& settings, const QStringList& errands, std::function<QString(bool)> syncAction, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
    , errands_(errands)
    , syncAction_(std::move(syncAction))
{
    setObjectName(QStringLiteral("dlgRCOM5Settings"));
    setWindowTitle(QStringLiteral("RCO M5 Inställningar"));
    // A category is a record inside the settings record. Its fields are separated by pipes there,
    // as tabs separate the outer fields, and it is turned into a tab-separated record while it is
    // being edited.
    for (const QString& errand : errands_)
        categories_ << PipesToTabs(Value(QStringLiteral("VisitCategory_") + errand, settings_));

    auto* connection = new QGroupBox(QStringLiteral("Anslutning"), this);
    auto* form = new QFormLayout(connection);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    ui_.laURL = label("laURL");
    ui_.laSystem = label("laSystem");
    ui_.laUserID = label("laUserID");
    ui_.laPassword = label("laPassword");
    form->addRow(QStringLiteral("URL"), ui_.laURL);
    form->addRow(QStringLiteral("System"), ui_.laSystem);
    form->addRow(QStringLiteral("AnvändarID"), ui_.laUserID);
    form->addRow(QStringLiteral("Lösenord"), ui_.laPassword);
    auto* change = new QPushButton(QStringLiteral("Ändra"), connection);
    change->setObjectName(QStringLiteral("Button1"));
    form->addRow(QString(), change);
    connect(change, &QPushButton::clicked, this, &RcoM5SettingsDialog::editConnection);

    ui_.gbVisits = new QGroupBox(QStringLiteral("Inställningar för besök"), this);
    auto* visitLayout = new QVBoxLayout(ui_.gbVisits);
    ui_.lvAccess = new QTreeWidget(ui_.gbVisits);
    ui_.lvAccess->setObjectName(QStringLiteral("lvAccess"));
    ui_.lvAccess->setHeaderLabels({ QStringLiteral("Ärende"), QStringLiteral("Behörighet"),
        QStringLiteral("Grupp"), QStringLiteral("Avdelning") });
    ui_.lvAccess->setRootIsDecorated(false);
    ui_.lvAccess->setMinimumSize(460, 140);
    ui_.btAccessEdit = new QToolButton(ui_.gbVisits);
    ui_.btAccessEdit->setObjectName(QStringLiteral("btAccessEdit"));
    ui_.btAccessEdit->setText(QStringLiteral("Ändra"));
    visitLayout->addWidget(ui_.lvAccess);
    visitLayout->addWidget(ui_.btAccessEdit, 0, Qt::AlignLeft);
    connect(ui_.btAccessEdit, &QToolButton::clicked, this, &RcoM5SettingsDialog::editAccess);
    // A double click on a row does the same as the button, so editAccess makes its own checks and
    // does not rely on the button being disabled.
    connect(ui_.lvAccess, &QTreeWidget::itemDoubleClicked, this, &RcoM5SettingsDialog::editAccess);

    ui_.gbRecipients = new QGroupBox(QStringLiteral("Mottagare"), this);
    auto* recipientForm = new QFormLayout(ui_.gbRecipients);
    ui_.laRecipientCount = label("laRecipientCount");
    ui_.laRecipientLastSync = label("laRecipientLastSync");
    recipientForm->addRow(QStringLiteral("Antal"), ui_.laRecipientCount);
    recipientForm->addRow(QStringLiteral("Senast"), ui_.laRecipientLastSync);
    ui_.btRecipientSync = new QPushButton(QStringLiteral("Synkronisera"), ui_.gbRecipients);
    ui_.btRecipientSync->setObjectName(QStringLiteral("btRecipientSync"));
    recipientForm->addRow(QString(), ui_.btRecipientSync);
    connect(ui_.btRecipientSync, &QPushButton::clicked, this, &RcoM5SettingsDialog::runSync);

    QPushButton* ok = nullptr;
    auto* buttons = OkCancel(this, &ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connection);
    layout->addWidget(ui_.gbVisits);
    layout->addWidget(ui_.gbRecipients);
    layout->addWidget(buttons);

    // Has to come before the rows are filled, since fillRow looks up names in the lists loaded
    // here.
    loadLists();
    for (int i = 0; i < errands_.size(); ++i) {
        // The item adds itself to the end of the tree that is its parent, so it becomes row i,
        // which fillRow then fetches by index.
        new QTreeWidgetItem(ui_.lvAccess);
        fillRow(i);
    }
    for (int c = 0; c < 4; ++c)
        ui_.lvAccess->resizeColumnToContents(c);
    refreshLabels();
    refreshEnabled();
}

// Fetches the names of accesses, departments and groups from the server. An existing login is
// reused; otherwise one is tried with the stored values. If that fails the lists stay empty, and
// refreshEnabled leaves the parts that need a login disabled.
void RcoM5SettingsDialog::loadLists()
{
    // Without a user id no login is attempted, so opening the dialog before a connection is set up
    // gives no error message.
    if (Value(QStringLiteral("UserID"), settings_).isEmpty())
        return;
    if (!RcoM5State().loggedIn)
        TestLogin(Value(QStringLiteral("URL"), settings_), Value(QStringLiteral("System"), settings_),
            Value(QStringLiteral("UserID"), settings_), DecryptSetting(Value(QStringLiteral("Password"), settings_)));
    if (!RcoM5State().loggedIn)
        return;
    domainAccess_ = DomainAccessRecord(RcoM5GetDomains());
    // The selectable departments and groups are read from the data of the first user, so they stay
    // empty when there are no users.
    if (RcoM5GetUserCount(QString()) > 0) {
        const QString first = RcoM5GetUserData(1);
        // Splitting an empty value gives one empty entry and not an empty list, so the box in the
        // visit dialog then has one blank line.
        departments_ = Value(QStringLiteral("DepartmentSelections"), first).split(QLatin1Char(','));
        userGroups_ = Value(QStringLiteral("UserGroupSelections"), first).split(QLatin1Char(','));
    }
}

// Turns the keys in the errand's category into names for display. Called for each row at the start
// and again for a row whose category was edited.
void RcoM5SettingsDialog::fillRow(int row)
{
    QTreeWidgetItem* item = ui_.lvAccess->topLevelItem(row);
    const QString& category = categories_[row];
    item->setText(0, errands_[row]);
    item->setText(1, AccessNamesText(Value(QStringLiteral("Access"), category), domainAccess_));
    item->setText(2, ListEntryName(Value(QStringLiteral("UserGroup"), category), userGroups_));
    item->setText(3, ListEntryName(Value(QStringLiteral("Department"), category), departments_));
}

void RcoM5SettingsDialog::refreshLabels()
{
    ui_.laURL->setText(Value(QStringLiteral("URL"), settings_));
    ui_.laSystem->setText(Value(QStringLiteral("System"), settings_));
    ui_.laUserID->setText(Value(QStringLiteral("UserID"), settings_));
    // Always eight asterisks, so neither the password nor its length is shown.
    ui_.laPassword->setText(QStringLiteral("********"));
    ui_.laRecipientCount->setText(Value(QStringLiteral("RecipientCount"), settings_));
    ui_.laRecipientLastSync->setText(Value(QStringLiteral("RecipientLastSync"), settings_));
}

// The connection group is left out, since it must stay usable for logging in when there is no
// session.
void RcoM5SettingsDialog::refreshEnabled()
{
    const bool on = RcoM5State().loggedIn;
    ui_.gbVisits->setEnabled(on);
    ui_.gbRecipients->setEnabled(on);
    ui_.lvAccess->setEnabled(on);
    ui_.btAccessEdit->setEnabled(on);
    ui_.btRecipientSync->setEnabled(on);
}

// The sub-dialog changes settings_ in place, and only after a login that worked. The login state
// is therefore read again, as the disabled groups may now be usable.
void RcoM5SettingsDialog::editConnection()
{
    if (!EditRcoM5Connection(settings_, this))
        return;
    refreshLabels();
    refreshEnabled();
}

void RcoM5SettingsDialog::editAccess()
{
    // Nothing may be selected when the button is clicked, and currentItem() is then null.
    if (!RcoM5State().loggedIn || !ui_.lvAccess->currentItem())
        return;
    const int row = ui_.lvAccess->indexOfTopLevelItem(ui_.lvAccess->currentItem());
    // The category is changed in place in the list, so only this row has to be drawn again. The
    // change reaches the settings record when settings() is called.
    if (EditRcoM5VisitCategory(categories_[row], errands_[row], domainAccess_, departments_, userGroups_, this))
        fillRow(row);
}

// Runs the action given to the constructor and shows its figures. An empty function is allowed and
// makes the button do nothing.
void RcoM5SettingsDialog::runSync()
{
    if (!syncAction_)
        return;
    const QString result = syncAction_(true);
    if (IsErrorReply(result)) {
        // The first seven characters of an error reply are cut off and the rest is the message. A
        // reply of seven characters or fewer leaves nothing, and the general text is shown.
        const QString why = result.mid(7);
        InfoBox(why.isEmpty() ? QStringLiteral("Unknown error") : why);
        return;
    }
    // The count and date go into the dialog's own copy of the settings and from there into the
    // labels; a failed run returns above and leaves the earlier figures.
    settings_ = SetRecordValue(QStringLiteral("RecipientCount"), Value(QStringLiteral("Users"), result), settings_);
    settings_ = SetRecordValue(QStringLiteral("RecipientLastSync"), Value(QStringLiteral("Date"), result), settings_);
    refreshLabels();
}

// Puts the edited categories back into a copy of the record, with pipes between their fields again
// so that they fit in as single values. Calling it changes nothing in the dialog, so it can be
// called more than once.
QString RcoM5SettingsDialog::settings() const
{
    QString out = settings_;
    for (int i = 0; i < errands_.size(); ++i)
        out = SetRecordValue(QStringLiteral("VisitCategory_") + errands_[i], TabsToPipes(categories_[i]), out);
    return out;
}

// Writes to the caller's record only when the dialog was accepted, so a cancelled edit leaves it
// as it was.
bool EditRcoM5Connection(QString& settings, QWidget* parent)
{
    RcoM5ConnectionDialog dialog(settings, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    settings = dialog.settings();
    return true;
}

bool EditRcoM5VisitCategory(QString& category, const QString& errand, const QString& domainAccess,
    const QStringList& departments, const QStringList& userGroups, QWidget* parent)
{
    RcoM5VisitSettingsDialog dialog(category, errand, domainAccess, departments, userGroups, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The sub-dialog works on a copy, so the caller's entry in categories_ is replaced only at
    // this point.
    category = dialog.category();
    return true;
}

bool EditRcoM5Settings(const QStringList& errands, QWidget* parent)
{
    // The recipient sync is passed in as a function, so the dialog itself is not tied to a
    // particular one.
    RcoM5SettingsDialog dialog(RcoM5Link().settings, errands, RunRcoM5RecipientSync, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    RcoM5Link().settings = dialog.settings();
    QString error;
    // The link keeps the record with tabs, while the stored value has semicolons between the
    // fields, so only the written copy is converted.
    if (!WriteSystemValue(QStringLiteral("RcoM5.Settings"), TabsToSemicolons(RcoM5Link().settings), &error)
        && !error.isEmpty())
        InfoBox(error);
    return true;
}
