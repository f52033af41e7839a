// The main window's commands around the road: the group button, the printer
// buttons' state and the reader list command; and the panels that follow the
// list's current row.
#include "desk/ui/form1.h"
#include "desk/ui/form1_private.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "data/dataset.h"
#include "data/fieldlists.h"
#include "data/visitrows.h"
#include "desk/desksettings.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/groupcommands.h"
#include "desk/ui/attachmentview.h"
#include "desk/ui/printerbuttonbar.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "foundation/prompt.h"
#include "foundation/ui/gendialogs.h"

// Carries the group button, printer button and reader commands, and brings the panels beside the
// visit list in step with its current row. Most of the work is delegated: the window checks that a
// helper exists, then calls it. Reader settings are edited on a copy, which replaces the desk's
// value only when the edit is accepted. The right-click menus are built anew at each opening, so
// their items reflect the row that is current then.
void TForm1::syncPrinterButtons()
{
    if (printerBar_)
        printerBar_->SyncPrinterButtons();
}

// Brings everything that depends on the current row up to date: the alert mark, the command
// states, the info fields, the photo and the attachments.
void TForm1::RefreshInfoPanel()
{
    ShowPersonAlert();
    UpdateCommandStates();
    if (infoPanel())
        infoPanel()->UpdateInfoPanel();
    if (photoCommands())
        photoCommands()->refresh();
    infoPanel_->attachmentView()->ShowAttachments();
}

// Rebuilds both sets of labels before the panel is filled again.
void TForm1::ApplyFieldCaptions()
{
    if (!infoPanel())
        return;
    infoPanel()->BuildVisitorInfoLabels();
    infoPanel()->BuildRecipientInfoLabels();
    infoPanel()->UpdateInfoPanel();
}

void TForm1::UpdateGroupButton()
{
    if (groups_)
        groups_->UpdateGroupButton();
}

void TForm1::Lsare1Click(bool simulate)
{
    if (simulate) {
        const QString value = AskString(QStringLiteral("Simulera läsning"), QStringLiteral("Värde"), QString());
        // Cancelling is told by its own marker value, so an empty answer still goes to the reader
        // handler as a read.
        if (value != kAskStringCancelled)
            HandleReaderRead(value, 0);
        return;
    }
    // The searchable fields are the list's visible ones, with their captions.
    const Dataset* visits = listArea_->visits();
    const QString fields = visits && visits->isActive() ? VisibleFieldList(*visits, true, QString())
                                                        : TableFieldList(true);
    // A working copy: leaving the dialog must not touch the settings in memory.
    QString readers = DeskSettings().readers;
    QString error;
    // False with an empty error ends the command silently; only a real error text is shown.
    if (!road_->services().EditReaderSettings(fields, d->adamRunning, &readers, &error)) {
        if (!error.isEmpty())
            MsgBox(error, MB_OK | MB_ICONWARNING);
        return;
    }
    // Memory is updated first, because SaveSettings is given a group name and no values.
    DeskSettings().readers = readers;
    SaveSettings(QStringLiteral("ComLäsare"));
}

// The right-click menus of "&In" and "&Ut": the row alone instead of its
// group, and a check-in that leaves the recipient unalerted.
void TForm1::createCheckMenus()
{
    // The fill function is stored in the connection and runs long after this method has returned,
    // so it may capture the window but no locals.
    const auto menuOn = [this](Command command, const std::function<void(QMenu&)>& fill) {
        QWidget* button = tbMain->widgetForAction(this->command(command));
        // An action that is not on the toolbar has no widget there, and so gets no menu.
        if (!button)
            return;
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this, [button, fill](const QPoint& at) {
            QMenu menu(button);
            fill(menu);
            // The position arrives in the button's coordinates while exec wants screen
            // coordinates. It returns when the menu closes, and the menu and its actions then go
            // out of scope.
            menu.exec(button->mapToGlobal(at));
        });
    };
    menuOn(Command::spCheckIn, [this](QMenu& menu) {
        menu.setObjectName(QStringLiteral("pmCheckInRight"));
        menu.addAction(QStringLiteral("Checka in"), road_, &VisitRoad::spCheckInClick)
            ->setObjectName(QStringLiteral("miCheckInRightMain"));
        QAction* only = menu.addAction(QStringLiteral("Endast markerad"), road_, [this] { road_->CheckInCurrent(false, false); });
        only->setObjectName(QStringLiteral("miCheckInRightGroup"));
        // Without a group (id 0 or less) the item would do the same as the plain check-in.
        only->setVisible(road_->currentGroupId() > 0);
        QAction* quiet = menu.addAction(QStringLiteral("Checka in utan att avisera mottagare"), road_,
            &VisitRoad::CheckInWithoutRecipientAlert);
        quiet->setObjectName(QStringLiteral("Checkainutanattaviseramottagare1"));
        quiet->setVisible(d->canSkipAlert);
    });
    menuOn(Command::spCheckUt, [this](QMenu& menu) {
        menu.setObjectName(QStringLiteral("pmCheckUtRight"));
        menu.addAction(QStringLiteral("Checka ut"), road_, &VisitRoad::spCheckUtClick)
            ->setObjectName(QStringLiteral("miCheckUtRightMain"));
        QAction* only = menu.addAction(QStringLiteral("Endast markerad"), road_, [this] { road_->CheckOutCurrent(false, false); });
        only->setObjectName(QStringLiteral("miCheckUtRightGroup"));
        only->setVisible(road_->currentGroupId() > 0);
    });
}
