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
    CloseStatus();
    if (result.isEmpty()) {
        InfoBox(QStringLiteral("Failed to login - Error: ") + RcoM5State().lastError);
        return false;
    }
    return true;
}

} // namespace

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
    url_ = make("edURL", Value(QStringLiteral("URL"), settings));
    system_ = make("edSystem", Value(QStringLiteral("System"), settings));
    user_ = make("edUserID", Value(QStringLiteral("UserID"), settings));
    password_ = make("edPassword", DecryptSetting(Value(QStringLiteral("Password"), settings)));
    password_->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("URL"), url_);
    form->addRow(QStringLiteral("System"), system_);
    form->addRow(QStringLiteral("AnvändarID"), user_);
    form->addRow(QStringLiteral("Lösenord"), password_);
    QPushButton* ok = nullptr;
    auto* buttons = OkCancel(this, &ok);
    connect(ok, &QPushButton::clicked, this, &RcoM5ConnectionDialog::tryAccept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QLineEdit* RcoM5ConnectionDialog::edit(const QString& objectName) const
{
    return findChild<QLineEdit*>(objectName);
}

void RcoM5ConnectionDialog::tryAccept()
{
    if (!TestLogin(url_->text(), system_->text(), user_->text(), password_->text()))
        return;
    settings_ = SetRecordValue(QStringLiteral("URL"), url_->text(), settings_);
    settings_ = SetRecordValue(QStringLiteral("System"), system_->text(), settings_);
    settings_ = SetRecordValue(QStringLiteral("UserID"), user_->text(), settings_);
    settings_ = SetRecordValue(QStringLiteral("Password"), EncryptSetting(password_->text()), settings_);
    accept();
}

RcoM5VisitSettingsDialog::RcoM5VisitSettingsDialog(const QString& category, const QString& errand,
    const QString& domainAccess, const QStringList& departments, const QStringList& userGroups, QWidget* parent)
    : QDialog(parent)
    , category_(category)
{
    setObjectName(QStringLiteral("dlgRcoM5VisitSettings"));
    setWindowTitle(QStringLiteral("Inställningar för ") + errand);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("lvDomainAccess"));
    list_->setHeaderLabels({QStringLiteral("Behörighet"), QStringLiteral("Domän")});
    list_->setRootIsDecorated(false);
    list_->setMinimumSize(360, 180);
    const QStringList keys = Value(QStringLiteral("Access"), category).split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    for (int i = 0; i < TabFieldCount(domainAccess); ++i) {
        const QString key = RecordKeyAt(i, domainAccess);
        const QString value = RecordValueAt(i, domainAccess);
        auto* item = new QTreeWidgetItem(list_, {value.mid(value.indexOf(QLatin1Char(':')) + 1), value.left(value.indexOf(QLatin1Char(':')))});
        item->setData(0, Qt::UserRole, key);
        item->setCheckState(0, keys.contains(key) ? Qt::Checked : Qt::Unchecked);
    }
    list_->header()->setSectionResizeMode(QHeaderView::Stretch);
    departments_ = new QComboBox(this);
    departments_->setObjectName(QStringLiteral("cbDepartment"));
    departments_->addItems(departments);
    if (!departments.isEmpty())
        departments_->setCurrentIndex(ListSelection(Value(QStringLiteral("Department"), category), departments));
    groups_ = new QComboBox(this);
    groups_->setObjectName(QStringLiteral("cbUserGroup"));
    groups_->addItems(userGroups);
    if (!userGroups.isEmpty())
        groups_->setCurrentIndex(ListSelection(Value(QStringLiteral("UserGroup"), category), userGroups));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Avdelning"), departments_);
    form->addRow(QStringLiteral("Grupp"), groups_);
    QPushButton* ok = nullptr;
    auto* buttons = OkCancel(this, &ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

QString RcoM5VisitSettingsDialog::category() const
{
    QStringList checked;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        if (list_->topLevelItem(i)->checkState(0) == Qt::Checked)
            checked << list_->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return ChosenCategory(category_, checked, departments_->count() ? departments_->currentIndex() : 0,
        groups_->count() ? groups_->currentIndex() : 0);
}

RcoM5SettingsDialog::RcoM5SettingsDialog(
    const QString& settings, const QStringList& errands, std::function<QString(bool)> syncAction, QWidget* parent)
    : QDialog(parent)
    , settings_(settings)
    , errands_(errands)
    , syncAction_(std::move(syncAction))
{
    setObjectName(QStringLiteral("dlgRCOM5Settings"));
    setWindowTitle(QStringLiteral("RCO M5 Inställningar"));
    for (const QString& errand : errands_)
        categories_ << PipesToTabs(Value(QStringLiteral("VisitCategory_") + errand, settings_));

    auto* connection = new QGroupBox(QStringLiteral("Anslutning"), this);
    auto* form = new QFormLayout(connection);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    url_ = label("laURL");
    system_ = label("laSystem");
    user_ = label("laUserID");
    password_ = label("laPassword");
    form->addRow(QStringLiteral("URL"), url_);
    form->addRow(QStringLiteral("System"), system_);
    form->addRow(QStringLiteral("AnvändarID"), user_);
    form->addRow(QStringLiteral("Lösenord"), password_);
    auto* change = new QPushButton(QStringLiteral("Ändra"), connection);
    change->setObjectName(QStringLiteral("Button1"));
    form->addRow(QString(), change);
    connect(change, &QPushButton::clicked, this, &RcoM5SettingsDialog::editConnection);

    visits_ = new QGroupBox(QStringLiteral("Inställningar för besök"), this);
    auto* visitLayout = new QVBoxLayout(visits_);
    access_ = new QTreeWidget(visits_);
    access_->setObjectName(QStringLiteral("lvAccess"));
    access_->setHeaderLabels({QStringLiteral("Ärende"), QStringLiteral("Behörighet"), QStringLiteral("Grupp"), QStringLiteral("Avdelning")});
    access_->setRootIsDecorated(false);
    access_->setMinimumSize(460, 140);
    editAccess_ = new QToolButton(visits_);
    editAccess_->setObjectName(QStringLiteral("btAccessEdit"));
    editAccess_->setText(QStringLiteral("Ändra"));
    visitLayout->addWidget(access_);
    visitLayout->addWidget(editAccess_, 0, Qt::AlignLeft);
    connect(editAccess_, &QToolButton::clicked, this, &RcoM5SettingsDialog::editAccess);
    connect(access_, &QTreeWidget::itemDoubleClicked, this, &RcoM5SettingsDialog::editAccess);

    recipients_ = new QGroupBox(QStringLiteral("Mottagare"), this);
    auto* recipientForm = new QFormLayout(recipients_);
    count_ = label("laRecipientCount");
    lastSync_ = label("laRecipientLastSync");
    recipientForm->addRow(QStringLiteral("Antal"), count_);
    recipientForm->addRow(QStringLiteral("Senast"), lastSync_);
    sync_ = new QPushButton(QStringLiteral("Synkronisera"), recipients_);
    sync_->setObjectName(QStringLiteral("btRecipientSync"));
    recipientForm->addRow(QString(), sync_);
    connect(sync_, &QPushButton::clicked, this, &RcoM5SettingsDialog::runSync);

    QPushButton* ok = nullptr;
    auto* buttons = OkCancel(this, &ok);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(connection);
    layout->addWidget(visits_);
    layout->addWidget(recipients_);
    layout->addWidget(buttons);

    loadLists();
    for (int i = 0; i < errands_.size(); ++i) {
        new QTreeWidgetItem(access_);
        fillRow(i);
    }
    for (int c = 0; c < 4; ++c)
        access_->resizeColumnToContents(c);
    refreshLabels();
    refreshEnabled();
}

void RcoM5SettingsDialog::loadLists()
{
    if (Value(QStringLiteral("UserID"), settings_).isEmpty())
        return;
    if (!RcoM5State().loggedIn)
        TestLogin(Value(QStringLiteral("URL"), settings_), Value(QStringLiteral("System"), settings_),
            Value(QStringLiteral("UserID"), settings_), DecryptSetting(Value(QStringLiteral("Password"), settings_)));
    if (!RcoM5State().loggedIn)
        return;
    domainAccess_ = DomainAccessRecord(RcoM5GetDomains());
    if (RcoM5GetUserCount(QString()) > 0) {
        const QString first = RcoM5GetUserData(1);
        departments_ = Value(QStringLiteral("DepartmentSelections"), first).split(QLatin1Char(','));
        userGroups_ = Value(QStringLiteral("UserGroupSelections"), first).split(QLatin1Char(','));
    }
}

void RcoM5SettingsDialog::fillRow(int row)
{
    QTreeWidgetItem* item = access_->topLevelItem(row);
    const QString& category = categories_[row];
    item->setText(0, errands_[row]);
    item->setText(1, AccessNamesText(Value(QStringLiteral("Access"), category), domainAccess_));
    item->setText(2, ListEntryName(Value(QStringLiteral("UserGroup"), category), userGroups_));
    item->setText(3, ListEntryName(Value(QStringLiteral("Department"), category), departments_));
}

void RcoM5SettingsDialog::refreshLabels()
{
    url_->setText(Value(QStringLiteral("URL"), settings_));
    system_->setText(Value(QStringLiteral("System"), settings_));
    user_->setText(Value(QStringLiteral("UserID"), settings_));
    password_->setText(QStringLiteral("********"));
    count_->setText(Value(QStringLiteral("RecipientCount"), settings_));
    lastSync_->setText(Value(QStringLiteral("RecipientLastSync"), settings_));
}

void RcoM5SettingsDialog::refreshEnabled()
{
    const bool on = RcoM5State().loggedIn;
    visits_->setEnabled(on);
    recipients_->setEnabled(on);
    access_->setEnabled(on);
    editAccess_->setEnabled(on);
    sync_->setEnabled(on);
}

void RcoM5SettingsDialog::editConnection()
{
    if (!EditRcoM5Connection(settings_, this))
        return;
    refreshLabels();
    refreshEnabled();
}

void RcoM5SettingsDialog::editAccess()
{
    if (!RcoM5State().loggedIn || !access_->currentItem())
        return;
    const int row = access_->indexOfTopLevelItem(access_->currentItem());
    if (EditRcoM5VisitCategory(categories_[row], errands_[row], domainAccess_, departments_, userGroups_, this))
        fillRow(row);
}

void RcoM5SettingsDialog::runSync()
{
    if (!syncAction_)
        return;
    const QString result = syncAction_(true);
    if (IsErrorReply(result)) {
        const QString why = result.mid(7);
        InfoBox(why.isEmpty() ? QStringLiteral("Unknown error") : why);
        return;
    }
    settings_ = SetRecordValue(QStringLiteral("RecipientCount"), Value(QStringLiteral("Users"), result), settings_);
    settings_ = SetRecordValue(QStringLiteral("RecipientLastSync"), Value(QStringLiteral("Date"), result), settings_);
    refreshLabels();
}

QString RcoM5SettingsDialog::settings() const
{
    QString out = settings_;
    for (int i = 0; i < errands_.size(); ++i)
        out = SetRecordValue(QStringLiteral("VisitCategory_") + errands_[i], TabsToPipes(categories_[i]), out);
    return out;
}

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
    category = dialog.category();
    return true;
}

bool EditRcoM5Settings(const QStringList& errands, QWidget* parent)
{
    RcoM5SettingsDialog dialog(RcoM5Link().settings, errands, RunRcoM5RecipientSync, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    RcoM5Link().settings = dialog.settings();
    QString error;
    if (!WriteSystemValue(QStringLiteral("RcoM5.Settings"), TabsToSemicolons(RcoM5Link().settings), &error)
        && !error.isEmpty())
        InfoBox(error);
    return true;
}
