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

// Opens the layout editor on a card layout (the editor room installs it).
extern std::function<void(const QString& path)> ErrandLayoutEditor;

class TdlgArenden_Edit : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgArenden_Edit(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    QComboBox* cbLayout;
    QPushButton* btEditLay;
    QPushButton* btOK;
    QPushButton* btCancel;
    void btEditLayClick();
};

class TdlgArenden : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgArenden(QWidget* parent = nullptr);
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
};

// "-1" when cancelled, empty on OK (the changes saved, *defaultErrand updated).
QString EditErrands(const QString& caption, QString& defaultErrand);
