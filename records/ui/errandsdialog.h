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
    void btEditLayClick();
    // heading: the label over the errand box; layouts: the choices of layout.
    void setErrand(const QString& heading, const QStringList& layouts, const Errand& errand);
    Errand errand() const;

    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QLabel* Label1 = nullptr;
        QLineEdit* Edit1 = nullptr;
        QComboBox* cbLayout = nullptr;
        QPushButton* btEditLay = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
    ErrandLayoutEditorCall editLayout_;
};

class TdlgArenden : public CentredDialog {
    Q_OBJECT
public:
    explicit TdlgArenden(ErrandLayoutEditorCall editLayout = {}, QWidget* parent = nullptr);

    void setErrands(const QList<Errand>& errands);
    QList<Errand> errands() const;
    // The list's column title.
    void setHeading(const QString& caption);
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

public:
    // The widgets are the dialog's own; tests reach them through Testing.
    struct Testing;

private:
    struct Ui {
        QTreeWidget* lv = nullptr;
        QPushButton* btNew = nullptr;
        QPushButton* btEdit = nullptr;
        QPushButton* btDelete = nullptr;
        QPushButton* btOK = nullptr;
        QPushButton* btCancel = nullptr;
    } ui_;
};

// "-1" when cancelled, empty on OK (the changes saved, *defaultErrand updated).
QString EditErrands(const QString& caption, QString& defaultErrand, const ErrandLayoutEditorCall& editLayout);
