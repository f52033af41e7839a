#pragma once
// "I/O-enhet": one I/O unit's event, address, port and value, with the
// module's live inputs and outputs (read every second; a click on an output
// toggles it); and "I/O-inställningar", the list of units.
#include <QDialog>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QStackedWidget;
class QTreeWidget;

class TdlgAdamSettings : public QDialog {
    Q_OBJECT

public:
    TdlgAdamSettings(const QString& unit, const QStringList& extraEvents, QWidget* parent = nullptr);
    QString unit() const;
    void refreshStatus();
    bool addressComplete() const;

    QTimer timStatus;

private:
    void chooseEvent();
    void toggle(QListWidgetItem* row);
    QStringList events_;
    int outputs_ = 0;
    QStackedWidget* pages_;
    QString shownAddress_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QListWidget* lbEvent = nullptr;
        QLineEdit *edIP, *edValue;
        QComboBox *cbDI, *cbSetDI, *cbDO, *cbSetDO, *cbResetDO;
        QCheckBox* ckActive = nullptr;
        QListWidget *lvDI, *lvDO;
    } ui_;
};

bool EditAdamUnit(QString& unit, const QStringList& extraEvents, QWidget* parent = nullptr);
bool EditAdamUnitAt(int index, const QStringList& extraEvents, QWidget* parent = nullptr);
// The unit manager; true when the list changed.
bool RunAdamManager(const QStringList& extraEvents, QWidget* parent = nullptr);
