#pragma once
// "Cisco - konton" and "WiFi - konton": the guest accounts of a Wi-Fi
// controller reached over SSH, from which the selected accounts are deleted
// on the controller, last row first; a row stays when its delete failed.
#include "access/wifissh.h"

#include <QDialog>

class QAction;
class QPushButton;
class QTreeWidget;

class WifiSshUsersDialog : public QDialog {
    Q_OBJECT
public:
    // kind: WifiCisco (the wireless LAN controller) or WifiAruba.
    WifiSshUsersDialog(int kind, const QString& accounts, WifiSshDeleteFn deleteUser, QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    QPushButton* deleteButton() const { return delete_; }
    void deleteSelected();

private:
    void selectionChanged();

    WifiSshDeleteFn deleteUser_;
    QTreeWidget* list_;
    QPushButton* delete_;
    QAction* deleteItem_;
};

// The status window and this dialog as the SSH controllers' user interface.
void InstallWifiSshUi();
