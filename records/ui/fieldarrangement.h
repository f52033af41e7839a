#pragma once
// "Inmatningsfält": the number of columns of the visit dialog's field grid
// and the order of its fields, changed by dragging placeholders.
#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

class TdlgFieldLayout : public QDialog {
    Q_OBJECT
public:
    explicit TdlgFieldLayout(QWidget* parent = nullptr);

    // The column choice (0..4), set without rearranging.
    void setColumnChoice(int choice);
    int columnChoice() const;

    // entries: a TAB list of names or name=caption entries.
    void setFields(const QString& entries);
    // The field names in the order shown, TAB-separated.
    QString fieldNames() const { return order_; }
    QList<QFrame*> placeholders() const { return panels_; }
    // The placement area's size (the scroll box's inside).
    QSize area() const;
    void build();
    void rearrange();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int columns() const;

    QWidget* content_;
    QStringList names_, captions_;
    QList<QFrame*> panels_;
    QString order_;
    bool busy_ = false;
    QFrame* dragged_ = nullptr;
    QPoint pressPoint_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QComboBox* cbFieldLayout = nullptr;
        QLabel* laInfo = nullptr;
        QScrollArea* ScrollBox1 = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// Runs the dialog; only on OK are both values replaced.
bool EditFieldArrangement(int& columnChoice, QString& fieldList);
