#pragma once
// The layout list ("Layouter") of one folder and of given kinds, which opens
// the layout designer (the editor's) on a new, an existing or a copied
// layout, and the
// new-layout dialog ("Ny layout") asking a name and a kind.
#include <QString>
#include <QStringList>

#include "foundation/ui/gendialogs.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TdlgManageLayoutsSimple : public CentredDialog {
    Q_OBJECT
public:
    TdlgManageLayoutsSimple(const QString& folder, const QStringList& extensions, const QString& dataFields,
                            QWidget* parent = nullptr);
    bool changed = false;
    QString lastCreated;

    void fill(const QString& select);
    QString selectedFile() const;
    void newLayout();
    void editLayout();
    void copyLayout();
    void deleteLayout();

private:
    bool design(const QString& source, const QString& target);
    QString folder_;
    QStringList extensions_;
    QString dataFields_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QToolButton* btNew = nullptr;
        QToolButton* btEdit = nullptr;
        QToolButton* btCopy = nullptr;
        QToolButton* btDelete = nullptr;
        QPushButton* btClose = nullptr;
        QTreeWidget* lvList = nullptr;
    } ui_;
};

class TdlgNewLayout : public CentredDialog {
    Q_OBJECT
public:
    TdlgNewLayout(const QString& proposed, const QStringList& extensions, QWidget* parent = nullptr);
    QString fileName() const;

private:
    QStringList extensions_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLineEdit* edName = nullptr;
        QComboBox* cbTypes = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// True when a layout was made, copied or deleted; *created names the layout
// made or copied last.
bool ManageLayoutsSimple(const QString& folder, const QString& selectedFile, const QString& dataFields,
                         const QString& extensions, QString* created = nullptr, QWidget* parent = nullptr);
// Empty when cancelled, else the name, "." and the chosen kind's extension.
QString NewLayoutDialog(const QString& proposed, const QString& extensions, QWidget* parent = nullptr);
