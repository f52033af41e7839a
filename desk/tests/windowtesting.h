#pragma once
// What the main window's tests read and set beyond the areas' own
// functions: the window's timers, countdown label, tool bar and "Tidigare
// besök"; the visit list's tabs, filter bar, grid and status panel; the info
// panel's photo, alert label and section grids; the report and photo
// commands' items; the attachments page's controls and the general notes
// list. Each is a typed member, so a renamed control fails to compile. Only
// tests include this.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaType>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <array>

#include "desk/ui/attachmentview.h"
#include "desk/ui/form1.h"
#include "desk/ui/generalnotes.h"
#include "desk/ui/groupcommands.h"
#include "desk/ui/housekeepingwiring.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/photocommands.h"
#include "desk/ui/reportcommands.h"
#include "desk/ui/visitgrid.h"
#include "desk/ui/visitlistarea.h"

struct TForm1::Testing {
    static QTimer* executeParamTimer(const TForm1& form) { return form.timExecuteParam; }
    static QTimer* hourTimer(const TForm1& form) { return form.timHour; }
    static QTimer* idleTimer(const TForm1& form) { return form.timIdle; }
    static QTimer* externalFilesTimer(const TForm1& form) { return form.timExternalFiles; }
    static QTimer* readerCooldownTimer(const TForm1& form) { return form.timReaderEventCooldown; }
    static QLabel* idleCountdownLabel(const TForm1& form) { return form.laAutoUpdate; }
    static QToolBar* toolBar(const TForm1& form) { return form.tbMain; }
    static QToolButton* earlierVisitsButton(const TForm1& form) { return form.btOld; }
};

struct VisitListArea::Testing {
    static QTabBar* tabs(const VisitListArea& list) { return list.tabActArc; }
    static QTableView* grid(const VisitListArea& list) { return list.DBGrid1; }
    static QWidget* filterBar(const VisitListArea& list) { return list.paFilter; }
    // The three field boxes and their field buttons, 0..2 from the left.
    static QComboBox* filterBox(const VisitListArea& list, int index)
    {
        return std::array { list.cbFilter1, list.cbFilter2, list.cbFilter3 }.at(size_t(index));
    }
    static QPushButton* filterButton(const VisitListArea& list, int index)
    {
        return std::array { list.plFilter1, list.plFilter2, list.plFilter3 }.at(size_t(index));
    }
    static QLineEdit* visitorNumberBox(const VisitListArea& list) { return list.edID; }
    static QLineEdit* recipientBox(const VisitListArea& list) { return list.edAdvMot; }
    static QPushButton* recipientPickButton(const VisitListArea& list) { return list.btPickMottag; }
    static QPushButton* clearButton(const VisitListArea& list) { return list.btClear; }
    static QPushButton* fetchButton(const VisitListArea& list) { return list.btGet; }
    static QMenu* fieldMenu(const VisitListArea& list) { return list.pmFilter; }
    static QMenu* periodMenu(const VisitListArea& list) { return list.miPeriod; }
    static QMenu* recipientFieldsMenu(const VisitListArea& list) { return list.miRecipients; }
    static QAction* allFieldsItem(const VisitListArea& list) { return list.miAllFields; }
    static QAction* autoSearchItem(const VisitListArea& list) { return list.miAutoSearch; }
    static QAction* dataFieldsItem(const VisitListArea& list) { return list.Visadataflt1; }
    static QTimer* searchPauseTimer(const VisitListArea& list) { return list.tiWaitFilter; }
    static QMenu* filterEditMenu(const VisitListArea& list) { return list.pmFilterEdit; }
    // The status bar's first panel ("rows/table rows"); nullptr before the first text.
    static QLabel* statusPanel(const VisitListArea& list) { return list.statusPanel_; }
    // The link "Flikar" after the last tab, its caption and its two icons.
    static QWidget* tabsLink(const VisitListArea& list) { return list.Panel3; }
    static QLabel* tabsLinkCaption(const VisitListArea& list) { return list.laFlikarOuter; }
    static QLabel* tabsLinkIcon(const VisitListArea& list) { return list.imFlikar; }
    static QLabel* tabsLinkIconLit(const VisitListArea& list) { return list.imFlikarHi; }
};

struct InfoPanel::Testing {
    static QLabel* photo(const InfoPanel& panel) { return panel.ImFoto; }
    // A field's value label and caption label in a section; nullptr for none.
    static QLabel* value(const InfoPanel& panel, InfoSection which, const QString& field)
    {
        return panel.fieldLabel(which, field, false);
    }
    static QLabel* caption(const InfoPanel& panel, InfoSection which, const QString& field)
    {
        return panel.fieldLabel(which, field, true);
    }
    static QLabel* recipientAlert(const InfoPanel& panel) { return panel.laAlertRecipient; }
    // The grid of label pairs under a section's caption.
    static QWidget* fields(const InfoPanel& panel, InfoSection which)
    {
        return std::array { panel.visitorFields_, panel.recipientFields_, panel.statusFields_,
            panel.areaFields_ }
            .at(size_t(which));
    }
};

struct ReportCommands::Testing {
    static QAction* reportsItem(const ReportCommands& reports) { return reports.Rapporter1; }
    static QAction* smsItem(const ReportCommands& reports) { return reports.miSMS; }
};

struct PhotoCommands::Testing {
    static QAction* photoItem(const PhotoCommands& photos) { return photos.Foto1; }
    static QAction* settingsItem(const PhotoCommands& photos) { return photos.Instllningar4; }
    static QToolButton* exportButton(const PhotoCommands& photos) { return photos.btSaveImage; }
};

struct AttachmentView::Testing {
    static QTreeWidget* details(const AttachmentView& view) { return view.lvAttachment; }
    static QListWidget* icons(const AttachmentView& view) { return view.lvAttachmentIcons; }
    static QStackedWidget* views(const AttachmentView& view) { return view.views_; }
    static QToolButton* viewButton(const AttachmentView& view) { return view.btAttachVisa; }
    static QMenu* viewMenu(const AttachmentView& view) { return view.pmAttachVisa; }
    static QMenu* scannerMenu(const AttachmentView& view) { return view.miAttachTwain; }
    static QPushButton* deleteButton(const AttachmentView& view) { return view.btAttachDelete; }
};

struct GroupCommands::Testing {
    static QPushButton* countButton(const GroupCommands& groups) { return groups.btGroupCount; }
    static QAction* groupItem(const GroupCommands& groups) { return groups.miGroup; }
};

struct HousekeepingWiring::Testing {
    static QAction* alarmButton(const HousekeepingWiring& housekeeping) { return housekeeping.btAlarm; }
    static QAction* logItem(const HousekeepingWiring& housekeeping) { return housekeeping.miLog; }
    static QAction* workLogItem(const HousekeepingWiring& housekeeping) { return housekeeping.miWorkLog; }
};

struct GeneralNotesList::Testing {
    static QTreeWidget* list(const GeneralNotesList& notes) { return notes.list_; }
};

inline QTimer* executeParamTimer(const TForm1& form)
{
    return TForm1::Testing::executeParamTimer(form);
}
inline QTimer* hourTimer(const TForm1& form)
{
    return TForm1::Testing::hourTimer(form);
}
inline QTimer* idleTimer(const TForm1& form)
{
    return TForm1::Testing::idleTimer(form);
}
inline QTimer* externalFilesTimer(const TForm1& form)
{
    return TForm1::Testing::externalFilesTimer(form);
}
inline QTimer* readerCooldownTimer(const TForm1& form)
{
    return TForm1::Testing::readerCooldownTimer(form);
}
inline QLabel* idleCountdownLabel(const TForm1& form)
{
    return TForm1::Testing::idleCountdownLabel(form);
}
inline QToolBar* toolBar(const TForm1& form)
{
    return TForm1::Testing::toolBar(form);
}

// The tool bar's "Larmlista"; nullptr before the start-up.
inline QAction* alarmButton(const TForm1& form)
{
    return form.housekeeping() ? HousekeepingWiring::Testing::alarmButton(*form.housekeeping()) : nullptr;
}

// The visit list's controls, by the window.
using ListParts = VisitListArea::Testing;
inline QTabBar* visitTabs(const TForm1& form)
{
    return ListParts::tabs(*form.listArea());
}
inline QTableView* visitGrid(const TForm1& form)
{
    return ListParts::grid(*form.listArea());
}
inline QComboBox* filterBox(const TForm1& form, int index)
{
    return ListParts::filterBox(*form.listArea(), index);
}
inline QPushButton* filterButton(const TForm1& form, int index)
{
    return ListParts::filterButton(*form.listArea(), index);
}
inline QLineEdit* visitorNumberBox(const TForm1& form)
{
    return ListParts::visitorNumberBox(*form.listArea());
}
inline QLineEdit* recipientBox(const TForm1& form)
{
    return ListParts::recipientBox(*form.listArea());
}
inline QPushButton* clearButton(const TForm1& form)
{
    return ListParts::clearButton(*form.listArea());
}
inline QPushButton* fetchButton(const TForm1& form)
{
    return ListParts::fetchButton(*form.listArea());
}
inline QAction* autoSearchItem(const TForm1& form)
{
    return ListParts::autoSearchItem(*form.listArea());
}
inline QTimer* searchPauseTimer(const TForm1& form)
{
    return ListParts::searchPauseTimer(*form.listArea());
}

// The menu of the menu bar that holds the command's item.
inline QMenu* menuHolding(const QAction* item)
{
    for (QObject* holder : item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(holder))
            return menu;
    }
    return nullptr;
}

// The item at index of the menu a command opens ("Datafält", "Exportera").
inline QAction* menuItemOf(const TForm1& form, Command command, int index)
{
    QAction* opener = form.command(command);
    return opener && opener->menu() ? opener->menu()->actions().value(index) : nullptr;
}

// A user's step in the window (a menu item, a button), for a test's data rows.
using WindowStep = void (*)(TForm1&);
Q_DECLARE_METATYPE(WindowStep)
Q_DECLARE_METATYPE(Command)
