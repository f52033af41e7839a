#pragma once
// The group action dialog (which members of a group an action applies to,
// or a plain view of the group) and the group editor (its visits, adding
// members, taking one out of the group).
#include <QString>

#include <functional>

#include "data/dataset.h"
#include "data/gridcolumns.h"
#include "foundation/ui/gendialogs.h"
#include "records/groupvisits.h"
#include "records/recipientdata.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// What the main window tells the group action dialog about its current visit.
struct GroupActionContext {
    QString recipientId; // the current visit's recipient
    QString errand;      // its "arende"
    QString areaId;      // its "AreaID"
    bool checkInPrinter = false; // the workstation has a check-in printer button
    RecipientAreaCalls areas;    // the area box shows only while areas are in use
};

class TdlgGroupAction : public CentredDialog {
    Q_OBJECT
public:
    TdlgGroupAction(int action, bool withChecks, QWidget* parent = nullptr);

    void addRows(const QList<GroupRow>& rows, const QString& currentId, bool withRules);
    void setNewPage(const GroupActionContext& context);
    // "Skriv ut" beside a check-in: shown only where a check-in printer is.
    void showPrintChoice(bool shown);
    QString tickedIds() const;
    GroupChoices choices() const;
    void checkAll(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showDates();
    void recipientPicked(const QString& id);
    void pickDate(QLineEdit* edit);
    int action_;
    bool withChecks_;
    bool filling_ = false;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* ListView1 = nullptr;
        QPushButton* btCheckAll = nullptr;
        QPushButton* btUncheckAll = nullptr;
        QCheckBox* ckDoPrint = nullptr;
        QStackedWidget* nbTyp = nullptr;
        QLabel* laGiltFrom = nullptr;
        QLabel* laGiltTom = nullptr;
        QLabel* laCheckIn = nullptr;
        QLabel* laCheckUt = nullptr;
        QLineEdit* edMottag = nullptr;
        QPushButton* btMottag = nullptr;
        QComboBox* cbArende = nullptr;
        QComboBox* cbArea = nullptr;
        QLabel* paArea = nullptr;
        QLineEdit* edGiltFrom = nullptr;
        QLineEdit* edGiltTom = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
        QTimer* tiWaitFilter = nullptr;
    } ui_;
};

bool SelectGroupVisits(const QString& caption, const QString& groupRows, int action, int number, QString& ids,
    const GroupActionContext& context = {});
bool ShowGroupVisits(const QString& groupRows, QString& id);

// What the group editor's "Lägg till" needs of the window that opens it:
// its new-visitor command with a pre-filled record (true when a visitor was
// saved, *newVisitId then its ID_Visit), and the workstation's "Gruppfält"
// (TAB list of visit fields copied to a new member). Without the command the
// editor offers no "Lägg till".
struct GroupMemberAdding {
    std::function<bool(const QString& prefill, qint64* newVisitId)> newVisitor;
    QString fields;
};

class TdlgGroup : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgGroup(int groupNumber, GroupMemberAdding adding = {}, QWidget* parent = nullptr);
    Dataset& rows() { return query_; }

    void load(qint64 currentVisitId);
    void btNewVisitClick();
    void btDeleteVisitClick();

private:
    qint64 currentVisitId() const;
    int group_;
    GroupMemberAdding adding_;
    Dataset query_;
    DatasetModel model_;

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QPushButton* btNewGroup = nullptr;
        QPushButton* btNewVisit = nullptr;
        QPushButton* btDeleteVisit = nullptr;
        QTableView* DBGrid1 = nullptr;
        QPushButton* BitBtn1 = nullptr;
    } ui_;
};

// True when closed with "Ny grupp".
bool EditGroup(int groupNumber, qint64 currentVisitId, const GroupMemberAdding& adding);
