#pragma once
// The errand list ("Ärenden") and the dialog for one errand and its card layout.
#include <QString>

#include <functional>

#include "foundation/ui/gendialogs.h"
#include "records/errandlist.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// Opens the layout editor on a card layout. The editor stands above this
// room: the window that runs the list hands it in; without one the errand
// dialog offers no "Öppna".
using ErrandLayoutEditorCall = std::function<void(const QString& path)>;

class TdlgArenden_Edit : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgArenden_Edit(ErrandLayoutEditorCall editLayout = {}, QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    QComboBox* cbLayout;
    QPushButton* btEditLay;
    QPushButton* btOK;
    QPushButton* btCancel;
    void btEditLayClick();

private:
    ErrandLayoutEditorCall editLayout_;
};

class TdlgArenden : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgArenden(ErrandLayoutEditorCall editLayout = {}, QWidget* parent = nullptr);
    QTreeWidget* lv;
    QPushButton* btNew;
    QPushButton* btEdit;
    QPushButton* btDelete;
    QPushButton* btOK;
    QPushButton* btCancel;

    void setErrands(const QList<Errand>& errands);
    QList<Errand> errands() const;
    QString defaultErrand;
    void btNewClick();
    void btEditClick();
    void btDeleteClick();
    void setSelectedAsDefault();
    void paintDefault();

private:
    bool editErrand(const QString& caption, Errand* errand);
    void updateCommands();
    ErrandLayoutEditorCall editLayout_;
};

// "-1" when cancelled, empty on OK (the changes saved, *defaultErrand updated).
QString EditErrands(const QString& caption, QString& defaultErrand, const ErrandLayoutEditorCall& editLayout);
