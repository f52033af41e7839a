#pragma once
// "Tidigare besök": a person's earlier visits in a sortable list, from which
// chosen rows can be removed (after a question; the dialog says how many
// went only when some did).
#include <QString>

#include "foundation/ui/gendialogs.h"
#include "records/earliervisits.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;

// The list layout and printer chosen last; the window that opens the dialog
// keeps them for the run and hands them to the next one.
struct EarlierVisitsChoice {
    QString layout;
    QString printer;
};

class TdlgOld : public CentredDialog {
    Q_OBJECT
public:
    TdlgOld(const QString& personId, const QString& personName, const EarlierVisitsChoice& last = {},
        QWidget* parent = nullptr);

    // The layout and printer the dialog shows now.
    EarlierVisitsChoice choice() const;

    void load();
    void btDeleteClick();
    // "Skriv ut" to the chosen printer, "Visa" to the preview; output as the
    // list job takes it (1 preview, 2 the printer, 6 PDF).
    void printList(int output);
    void btPrintClick() { printList(2); }
    void btPreviewClick() { printList(1); }

private:
    void updateCommands();
    QString personId_;
    QString personName_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lvOld = nullptr;
        QLabel* Label1 = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btDelete = nullptr;
        QPushButton* btPrint = nullptr;
        QPushButton* btPreview = nullptr;
        QComboBox* cbPrinters = nullptr;
        QComboBox* cbLayout = nullptr;
        QPushButton* btClose = nullptr;
    } ui_;
};

// Runs the dialog with the choice made last; returns the one made now.
EarlierVisitsChoice ShowEarlierVisits(
    const QString& personId, const QString& personName, const EarlierVisitsChoice& last);
