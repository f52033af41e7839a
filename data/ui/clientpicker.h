#pragma once
// The client picker: the user ticks entries of a keyed list (customers,
// users), with quick jumps by the first letter of the name or the first digit
// of the key. One routine creates, shows and frees the form.
#include "foundation/ui/gendialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QToolBar;
class QToolButton;

class TdlgGenSelectClients : public CentredDialog {
    Q_OBJECT
public:
    enum class Order { Key, Name };

    explicit TdlgGenSelectClients(QWidget* parent = nullptr);

    // Options: single, caption, Width, Height, Columns.
    void applyOptions(const QString& options);
    // Item lines "key<TAB>name"; the keys of selectedKeys (a TAB list) are ticked.
    void setItems(const QStringList& lines, const QString& selectedKeys);
    // The keys of the ticked items in list order, joined by TAB.
    QString selectedKeys() const;

    bool single() const { return single_; }
    int columns() const { return columns_; }
    Order order() const { return order_; }
    QString jumpText() const { return jumpText_; }
    // The first item that the text matches, in list order; -1 for none. An
    // integer text matches a line that begins with it; any text matches a key
    // equal to it or a name whose first character it is (ignoring case).
    int findItem(const QString& text) const;

    void btSelectAllClick();
    void btSelectNoneClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void jumpButtonToggled(QToolButton* button, bool down);
    void itemChanged(QListWidgetItem* item);
    void fill(const QStringList& lines);
    void setOrder(Order order);
    void makeCurrentAtTop(int row);
    void updateStatus();
    void updateJumpButtons();
    void layoutColumns();

    QStringList lines_; // as given, kept for re-sorting
    Order order_ = Order::Key;
    QString jumpText_;
    QToolButton* down_ = nullptr;
    bool single_ = false;
    int columns_ = 4;
    bool filling_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QToolBar* ToolBar1 = nullptr; // tb0 .. tb9
        QToolBar* ToolBar2 = nullptr; // A .. Z, Å, Ä, Ö
        QListWidget* CheckListBox1 = nullptr;
        QLabel* laStatus = nullptr;
        QPushButton* btSelectAll = nullptr;
        QPushButton* btSelectNone = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
        QList<QToolButton*> digitButtons; // 0 .. 9
        QList<QToolButton*> letterButtons; // A .. Z, Å, Ä, Ö
    } ui_;
};

// True when ended with OK; selectedKeys (a TAB list, in and out) then holds
// the keys of the ticked items. itemLines: one "key<TAB>name" per line.
bool SelectClients(QString& selectedKeys, const QStringList& itemLines, const QString& options);
