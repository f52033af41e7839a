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

    void deleteSelected();

private:
    void selectionChanged();

    WifiSshDeleteFn deleteUser_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* ListView1;
        QPushButton* btDelete;
        QAction* miDelete;
    } ui_;
};

// The status window and this dialog as the SSH controllers' user interface.
void InstallWifiSshUi();
