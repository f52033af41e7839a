#include "access/ui/wifisshusersdialog.h"

#include "access/wifi.h"
#include "foundation/ui/statuswindow.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

enum Column { Name, Wlan, Type, Created, ValidTo, Description };
constexpr int kLifetimeRole = Qt::UserRole + 1;

} // namespace

WifiSshUsersDialog::WifiSshUsersDialog(int kind, const QString& accounts, WifiSshDeleteFn deleteUser, QWidget* parent)
    : QDialog(parent)
    , deleteUser_(std::move(deleteUser))
{
    const bool aruba = kind == WifiAruba;
    setObjectName(aruba ? QStringLiteral("dlgSshUsers") : QStringLiteral("dlgCiscoUsers"));
    setWindowTitle(aruba ? QStringLiteral("WiFi - konton") : QStringLiteral("Cisco - konton"));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("ListView1"));
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHeaderLabels({ QStringLiteral("AnvändarID"), QStringLiteral("Wlan"), QStringLiteral("Typ"),
        QStringLiteral("Skapat"), QStringLiteral("Giltigt tom"), aruba ? QStringLiteral("Status") : QStringLiteral("Beskrivning") });
    int widths[] = { 110, 60, 70, 115, 115, 200 };
    if (aruba) {
        // The controller has no WLAN and no creation time: their room goes to the name and the expiry.
        widths[Name] += widths[Wlan];
        widths[ValidTo] += widths[Created];
        list_->setColumnHidden(Wlan, true);
        list_->setColumnHidden(Created, true);
    }
    for (const QStringList& row : WifiSshUserRows(kind, accounts)) {
        auto* item = new QTreeWidgetItem(list_, row.mid(0, Description + 1));
        item->setData(Name, kLifetimeRole, row.value(Description + 1));
    }
    // The usual widths, wider where a text would be cut.
    for (int c = Name; c <= Description; ++c) {
        list_->resizeColumnToContents(c);
        widths[c] = std::max(widths[c], list_->columnWidth(c) + 8);
        list_->setColumnWidth(c, widths[c]);
    }

    delete_ = new QPushButton(QStringLiteral(" Ta bort "), this);
    delete_->setObjectName(QStringLiteral("btDelete"));
    delete_->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Stäng"), this);
    close->setObjectName(QStringLiteral("btClose"));
    deleteItem_ = new QAction(QStringLiteral("Ta bort"), this);
    deleteItem_->setObjectName(QStringLiteral("miDelete"));
    deleteItem_->setShortcut(QKeySequence::Delete);
    deleteItem_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    deleteItem_->setEnabled(false);
    list_->addAction(deleteItem_);
    list_->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(delete_, &QPushButton::clicked, this, &WifiSshUsersDialog::deleteSelected);
    connect(deleteItem_, &QAction::triggered, this, &WifiSshUsersDialog::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &WifiSshUsersDialog::selectionChanged);

    auto* tools = new QHBoxLayout;
    tools->addWidget(delete_);
    tools->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    int total = 0;
    for (int c = Name; c <= Description; ++c)
        total += list_->isColumnHidden(c) ? 0 : widths[c];
    resize(total + 60, 360);
}

void WifiSshUsersDialog::selectionChanged()
{
    const bool any = !list_->selectedItems().isEmpty();
    delete_->setEnabled(any);
    deleteItem_->setEnabled(any);
}

void WifiSshUsersDialog::deleteSelected()
{
    for (int i = list_->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        if (item->isSelected() && deleteUser_ && deleteUser_(item->text(Name)))
            delete list_->takeTopLevelItem(i);
    }
    selectionChanged();
}

void InstallWifiSshUi()
{
    WifiSshUiHooks hooks;
    hooks.showStatus = [](const QString& text) { ShowStatus(text); };
    hooks.closeStatus = [] { CloseStatus(); };
    hooks.showUsers = [](int kind, const QString& accounts, const WifiSshDeleteFn& deleteUser) {
        WifiSshUsersDialog dialog(kind, accounts, deleteUser);
        dialog.exec();
    };
    InstallWifiSshUiHooks(hooks);
}
