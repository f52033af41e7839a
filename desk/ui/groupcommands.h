#pragma once
// The main window's group commands: "&Grupp", "Redigera grupp" (on the
// drop-down of "&Ny" and in the grid's menu), "Gruppera" (the grid's
// selected rows into one new group), the info panel's group count button
// and "Flytta till tidigare". The group of the row under the cursor
// (CurrentGroupId) is the list's; these commands keep the buttons that show
// it in step.
//
// A command that changes rows says so when a row could not be changed; its
// follow-ups (the list refreshed, the buttons) come only after the rows
// really changed.
//
// User-interface thread only.
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class QPushButton;
class TForm1;
class VisitListArea;
class VisitRoad;

class GroupCommands : public QObject {
public:
    GroupCommands(TForm1* form, VisitListArea* list, VisitRoad* road);
    ~GroupCommands() override;

    // Adds the drop-down of "&Ny", the grid menu's items and the count
    // button of the info panel's visitor section; runs once the tool bar and
    // the info panel stand.
    void createControls();

    // "&Grupp": the group editor on the row's group (its "Ny grupp" starts a
    // new registration), or a new registration for a row without a group.
    void spGroupClick();
    // "Redigera grupp": the editor on the row's group; a row without one is
    // first put into a group of its own, which it leaves again when nobody
    // joined it. False when the row could not be given a group.
    bool Redigeragrupp1Click();
    // "Gruppera": the selected rows (two or more) into one new group. The
    // number of rows grouped; a row that cannot be written is said and the
    // others are still grouped.
    int miGroupClick();
    // The count button: the rows of the current group shown.
    void btGroupCountClick();
    // "Flytta till tidigare": the current row to the earlier visits (only
    // when its person has other current rows). True when it moved.
    bool Flyttatilltidigare1Click();

    // The caption of "&Grupp" and of the count button follow the row:
    // "Grupp (3)" for a row of a group of three.
    void UpdateGroupButton();
    // Whether "Redigera grupp" may act now (a row, groups in the database,
    // the row editable).
    bool editGroupAllowed() const;

    // The controls are the commands' own; tests reach them through this
    // accessor (desk/tests/windowtesting.h) and nothing else does.
    struct Testing;

private:
    QPushButton* btGroupCount = nullptr;
    QMenu* pmNewPerson = nullptr;
    QAction* Ny2 = nullptr;
    QAction* Nybeskare1 = nullptr;
    QAction* Redigeragrupp1 = nullptr;
    QAction* miGroupSep = nullptr;
    QAction* miGroup = nullptr;
    QAction* miEditGroup = nullptr;
    QAction* Flyttatilltidigare1 = nullptr;

    void pmNewPersonPopup();
    void pmDs1Popup();
    bool editGroup(int groupId);

    TForm1* form_;
    VisitListArea* list_;
    VisitRoad* road_;
    QPointer<QAction> iconAction_; // the group command whose icon is set ...
    bool iconOpen_ = false;         // ... and which of the two it shows
};
