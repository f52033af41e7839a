#pragma once
// What the main window's tests read and set beyond the areas' own
// functions: the window's timers and countdown label, its tool bar, the
// attachments page's controls and the general notes list. Only tests
// include this.
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "desk/ui/attachmentview.h"
#include "desk/ui/form1.h"
#include "desk/ui/generalnotes.h"
#include "desk/ui/groupcommands.h"

struct TForm1::Testing {
    static QTimer* executeParamTimer(const TForm1& form) { return form.timExecuteParam; }
    static QTimer* hourTimer(const TForm1& form) { return form.timHour; }
    static QTimer* idleTimer(const TForm1& form) { return form.timIdle; }
    static QTimer* externalFilesTimer(const TForm1& form) { return form.timExternalFiles; }
    static QTimer* readerCooldownTimer(const TForm1& form) { return form.timReaderEventCooldown; }
    static QLabel* idleCountdownLabel(const TForm1& form) { return form.laAutoUpdate; }
    static QToolBar* toolBar(const TForm1& form) { return form.tbMain; }
};

struct AttachmentView::Testing {
    static QTreeWidget* details(const AttachmentView& view) { return view.lvAttachment; }
    static QListWidget* icons(const AttachmentView& view) { return view.lvAttachmentIcons; }
    static QStackedWidget* views(const AttachmentView& view) { return view.views_; }
    static QToolButton* viewButton(const AttachmentView& view) { return view.btAttachVisa; }
    static QMenu* viewMenu(const AttachmentView& view) { return view.pmAttachVisa; }
    static QMenu* scannerMenu(const AttachmentView& view) { return view.miAttachTwain; }
};

struct GroupCommands::Testing {
    static QPushButton* countButton(const GroupCommands& groups) { return groups.btGroupCount; }
    static QAction* groupItem(const GroupCommands& groups) { return groups.miGroup; }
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
