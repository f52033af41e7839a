/*
 * Shows a controller's accounts in a list and deletes the selected ones through a function
 * supplied by the caller. The constructor turns the account text into rows with WifiSshUserRows
 * and wires the button, the context menu and the Delete key to deleteSelected, while
 * selectionChanged keeps them enabled only when a row is selected. InstallWifiSshUi must run
 * before the SSH code can open this dialog or the status window, since it reaches both only
 * through the installed hooks.
 */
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
    // Any kind other than WifiAruba gets the Cisco names and columns.
    const bool aruba = kind == WifiAruba;
    setObjectName(aruba ? QStringLiteral("dlgSshUsers") : QStringLiteral("dlgCiscoUsers"));
    setWindowTitle(aruba ? QStringLiteral("WiFi - konton") : QStringLiteral("Cisco - konton"));

    ui_.ListView1 = new QTreeWidget(this);
    ui_.ListView1->setObjectName(QStringLiteral("ListView1"));
    ui_.ListView1->setRootIsDecorated(false);
    ui_.ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui_.ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui_.ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui_.ListView1->setHeaderLabels({ QStringLiteral("AnvändarID"), QStringLiteral("Wlan"),
        QStringLiteral("Typ"), QStringLiteral("Skapat"), QStringLiteral("Giltigt tom"),
        aruba ? QStringLiteral("Status") : QStringLiteral("Beskrivning") });
    // Indexed by Column, so the order must follow the enum. For Aruba the name becomes 110 + 60 =
    // 170 and the expiry 115 + 115 = 230, which keeps the visible total at 670 as for Cisco.
    int widths[] = { 110, 60, 70, 115, 115, 200 };
    if (aruba) {
        // The controller has no WLAN and no creation time: their room goes to the name and the expiry.
        widths[Name] += widths[Wlan];
        widths[ValidTo] += widths[Created];
        ui_.ListView1->setColumnHidden(Wlan, true);
        ui_.ListView1->setColumnHidden(Created, true);
    }
    for (const QStringList& row : WifiSshUserRows(kind, accounts)) {
        // The item adds itself to the list. The first six fields become the columns; the seventh
        // is kept as item data and is empty when the row is shorter.
        auto* item = new QTreeWidgetItem(ui_.ListView1, row.mid(0, Description + 1));
        item->setData(Name, kLifetimeRole, row.value(Description + 1));
    }
    // The usual widths, wider where a text would be cut.
    for (int c = Name; c <= Description; ++c) {
        ui_.ListView1->resizeColumnToContents(c);
        widths[c] = std::max(widths[c], ui_.ListView1->columnWidth(c) + 8);
        ui_.ListView1->setColumnWidth(c, widths[c]);
    }

    ui_.btDelete = new QPushButton(QStringLiteral(" Ta bort "), this);
    ui_.btDelete->setObjectName(QStringLiteral("btDelete"));
    ui_.btDelete->setEnabled(false);
    auto* close = new QPushButton(QStringLiteral("Stäng"), this);
    close->setObjectName(QStringLiteral("btClose"));
    ui_.miDelete = new QAction(QStringLiteral("Ta bort"), this);
    ui_.miDelete->setObjectName(QStringLiteral("miDelete"));
    // The list owns the action, so one action serves as both its context menu and its Delete key,
    // and the key works only while the list or a child of it has the focus.
    ui_.miDelete->setShortcut(QKeySequence::Delete);
    ui_.miDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    ui_.miDelete->setEnabled(false);
    ui_.ListView1->addAction(ui_.miDelete);
    ui_.ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(ui_.btDelete, &QPushButton::clicked, this, &WifiSshUsersDialog::deleteSelected);
    connect(ui_.miDelete, &QAction::triggered, this, &WifiSshUsersDialog::deleteSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_.ListView1, &QTreeWidget::itemSelectionChanged, this, &WifiSshUsersDialog::selectionChanged);

    auto* tools = new QHBoxLayout;
    tools->addWidget(ui_.btDelete);
    tools->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(ui_.ListView1);
    layout->addLayout(buttons);
    int total = 0;
    for (int c = Name; c <= Description; ++c)
        total += ui_.ListView1->isColumnHidden(c) ? 0 : widths[c];
    // With no column widened this is 670 + 60 = 730 wide.
    resize(total + 60, 360);
}

void WifiSshUsersDialog::selectionChanged()
{
    const bool any = !ui_.ListView1->selectedItems().isEmpty();
    ui_.btDelete->setEnabled(any);
    ui_.miDelete->setEnabled(any);
}

void WifiSshUsersDialog::deleteSelected()
{
    // Taking a row moves the later ones up, so going backwards leaves the indexes still to be
    // visited unchanged: with rows 1 and 3 selected, taking 3 does not move 1. A taken item
    // belongs to the caller, hence the delete.
    for (int i = ui_.ListView1->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* item = ui_.ListView1->topLevelItem(i);
        if (item->isSelected() && deleteUser_ && deleteUser_(item->text(Name)))
            delete ui_.ListView1->takeTopLevelItem(i);
    }
    // Rows whose delete failed are still selected, so the commands stay enabled for another try.
    selectionChanged();
}

void InstallWifiSshUi()
{
    WifiSshUiHooks hooks;
    hooks.showStatus = [](const QString& text) { ShowStatus(text); };
    hooks.closeStatus = [] { CloseStatus(); };
    hooks.showUsers = [](int kind, const QString& accounts, const WifiSshDeleteFn& deleteUser) {
        // exec returns only when the dialog is closed, so the dialog can live on the stack and the
        // SSH code waits here meanwhile.
        WifiSshUsersDialog dialog(kind, accounts, deleteUser);
        dialog.exec();
    };
    InstallWifiSshUiHooks(hooks);
}
