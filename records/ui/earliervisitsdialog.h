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

// The list layout and printer chosen last, for the whole run.
extern QString EarlierVisitsLayout;
extern QString EarlierVisitsPrinter;

class TdlgOld : public CentredDialog {
    Q_OBJECT
public:
    TdlgOld(const QString& personId, const QString& personName, QWidget* parent = nullptr);
    QTreeWidget* lvOld;
    QLabel* Label1;
    QPushButton* btEdit;
    QPushButton* btDelete;
    QPushButton* btPrint;
    QPushButton* btPreview;
    QComboBox* cbPrinters;
    QComboBox* cbLayout;
    QPushButton* btClose;

    void load();
    void btDeleteClick();
    void btPrintClick();

private:
    void updateCommands();
    QString personId_;
};

void ShowEarlierVisits(const QString& personId, const QString& personName);
