/*
 * Builds the print buttons and the print and preview menus from the parallel printer lists of the
 * desk settings, and turns clicks on them into printing or editing. The index captured when an
 * action is made is its only link to its settings, so a change to the lists calls for a rebuild. A
 * print click passes through spPrintClick, which opens the editor, prints a group or prints a
 * single visit. The editors work on a copy of the lists; an accepted copy is written back first,
 * then the buttons are rebuilt and the settings saved.
 */
#include "desk/ui/printerbuttonbar.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "desk/commands.h"
#include "desk/desksettings.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/visitroad.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

namespace {

constexpr const char* kTag = "Tag";

// Takes a copy for the dialogs to change, so a cancelled edit leaves the settings alone. The
// fields must match those of keepLists: one that is missing here but written there would overwrite
// the setting with a default.
PrinterButtonLists currentLists()
{
    const DeskSettingsValues& s = DeskSettings();
    PrinterButtonLists lists;
    lists.names = s.printerNames;
    lists.printers = s.printerPrinters;
    lists.layouts = s.printerLayouts;
    lists.lefts = s.printerLefts;
    lists.tops = s.printerTops;
    lists.orientations = s.printerOrientations;
    lists.statusChanges = s.printerStatusChanges;
    lists.asList = s.printerButtonList;
    return lists;
}

void keepLists(const PrinterButtonLists& lists)
{
    DeskSettingsValues& s = DeskSettings();
    s.printerNames = lists.names;
    s.printerPrinters = lists.printers;
    s.printerLayouts = lists.layouts;
    s.printerLefts = lists.lefts;
    s.printerTops = lists.tops;
    s.printerOrientations = lists.orientations;
    s.printerStatusChanges = lists.statusChanges;
    s.printerButtonList = lists.asList;
}

// The list of names decides the count. It is at least 1, because button 0 is the fixed spPrint
// action and exists even when no names are set.
int buttonCount()
{
    return qMax(1, TabFieldCount(DeskSettings().printerNames));
}

QString buttonName(int index)
{
    const QString name = TabField(index, DeskSettings().printerNames);
    return name.isEmpty() ? QStringLiteral("Skriv ut") : name;
}

} // namespace

// The two menus are made once and survive rebuilds; only their items change. No buttons are made
// here, so BuildPrinterButtons has to be called afterwards.
PrinterButtonBar::PrinterButtonBar(TForm1* form, QToolBar* bar, VisitRoad* road)
    : QObject(form)
    , form_(form)
    , bar_(bar)
    , road_(road)
{
    pmPrintButtons_ = new QMenu(form);
    pmPrintButtons_->setObjectName(QStringLiteral("pmPrintButtons"));
    pmPrintButtonsPreview_ = new QMenu(form);
    pmPrintButtonsPreview_->setObjectName(QStringLiteral("pmPrintButtonsPreview"));
    // The bar has a widget for spPrint only if the action was added to it earlier; otherwise
    // button 0 gets no menu of its own. It is connected here, once, because rebuilds keep this
    // button and replace only the others.
    if (auto* first = qobject_cast<QToolButton*>(bar_->widgetForAction(form_->command(Command::spPrint)))) {
        first->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(first, &QWidget::customContextMenuRequested, this,
            [this, first](const QPoint& at) { showButtonMenu(0, first->mapToGlobal(at)); });
    }
}

QList<QAction*> PrinterButtonBar::buttons() const
{
    QList<QAction*> out;
    for (const QPointer<QAction>& action : buttons_) {
        if (action)
            out << action;
    }
    return out;
}

// An entry that PrinterEntryIsPrinter rejects is not counted as missing, and no check for an
// installed printer is made for it.
bool PrinterButtonBar::printerMissing(int index) const
{
    const QString printer = TabField(index, DeskSettings().printerPrinters);
    return PrinterEntryIsPrinter(printer) && !road_->services().PrinterInstalled(printer);
}

void PrinterButtonBar::BuildPrinterButtons()
{
    for (const QPointer<QAction>& action : buttons_) {
        if (action) {
            bar_->removeAction(action);
            delete action;
        }
    }
    buttons_.clear();
    // Clearing also deletes the items, since each menu owns the actions it made, and their
    // connections go with them.
    pmPrintButtons_->clear();
    pmPrintButtonsPreview_->clear();

    const DeskSettingsValues& s = DeskSettings();
    const int count = buttonCount();
    // For a button "Kassa" with printer "P1" and layout "Besok" this gives "Kassa: P1 (Besok)",
    // followed by the warning text if P1 is missing. It holds a reference to the settings and is
    // meant for use within this call only.
    const auto hint = [this, &s](int i) {
        const QString printer = TabField(i, s.printerPrinters);
        QString text = buttonName(i) + QStringLiteral(": ")
            + (printer.isEmpty() ? QStringLiteral("(Används ej)") : printer);
        const QString layout = TabField(i, s.printerLayouts);
        if (!layout.isEmpty())
            text += QStringLiteral(" (") + layout + u')';
        if (printerMissing(i))
            text += QStringLiteral(" - skrivaren finns inte på denna dator");
        return text;
    };
    // The normal icon is read from spPrint itself. Giving spPrint the warning icon would make the
    // next rebuild copy it to the other buttons, so for button 0 the tool tip carries the warning.
    const QIcon printIcon = form_->command(Command::spPrint)->icon();
    const QIcon missingIcon = form_->style()->standardIcon(QStyle::SP_MessageBoxWarning);

    QAction* spPrint = form_->command(Command::spPrint);
    QAction* btPreview = form_->command(Command::btPreview);
    spPrint->setText(buttonName(0));
    spPrint->setToolTip(hint(0));
    auto* first = qobject_cast<QToolButton*>(bar_->widgetForAction(spPrint));

    for (int i = 0; i < count; ++i) {
        QAction* item = pmPrintButtonsPreview_->addAction(buttonName(i));
        item->setProperty(kTag, i);
        connect(item, &QAction::triggered, road_, [this, i] { road_->btPreviewClick(i); });
    }
    // With one button there is nothing to choose, so the menu is taken off. From two buttons on,
    // an arrow opens the menu while the button keeps its own click.
    btPreview->setMenu(count < 2 ? nullptr : pmPrintButtonsPreview_);
    if (auto* preview = qobject_cast<QToolButton*>(bar_->widgetForAction(btPreview)))
        preview->setPopupMode(count < 2 ? QToolButton::DelayedPopup : QToolButton::MenuButtonPopup);

    // In list form the menu holds every button, 0 included, and buttons_ stays empty.
    if (s.printerButtonList) {
        for (int i = 0; i < count; ++i) {
            QAction* item = pmPrintButtons_->addAction(printerMissing(i) ? missingIcon : printIcon, buttonName(i));
            item->setProperty(kTag, i);
            item->setToolTip(hint(i));
            connect(item, &QAction::triggered, this, [this, i] { spPrintClick(i); });
        }
        spPrint->setMenu(count < 2 ? nullptr : pmPrintButtons_);
        if (first)
            first->setPopupMode(count < 2 ? QToolButton::DelayedPopup : QToolButton::MenuButtonPopup);
    } else {
        // Removes the drop-down left from an earlier build in list form.
        spPrint->setMenu(nullptr);
        if (first)
            first->setPopupMode(QToolButton::DelayedPopup);
        // Starts at 1 because spPrint is button 0: a count of 3 adds spPrint1 and spPrint2.
        // Inserting each one just before the preview button keeps them in order.
        for (int i = 1; i < count; ++i) {
            auto* action = new QAction(printerMissing(i) ? missingIcon : printIcon, buttonName(i), form_);
            action->setObjectName(QStringLiteral("spPrint%1").arg(i));
            action->setProperty(kTag, i);
            action->setToolTip(hint(i));
            bar_->insertAction(btPreview, action);
            connect(action, &QAction::triggered, this, [this, i] { spPrintClick(i); });
            // The widget exists only once the action is on the bar, so this must follow
            // insertAction.
            if (QWidget* widget = bar_->widgetForAction(action)) {
                widget->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(widget, &QWidget::customContextMenuRequested, this,
                    [this, i, widget](const QPoint& at) { showButtonMenu(i, widget->mapToGlobal(at)); });
            }
            buttons_ << action;
        }
    }
    form_->UpdateCommandStates();
}

// New actions start out enabled, so this has to run after a rebuild for them to follow spPrint.
void PrinterButtonBar::SyncPrinterButtons()
{
    const bool on = form_->commandEnabled(Command::spPrint);
    for (QAction* action : buttons())
        action->setEnabled(on);
}

void PrinterButtonBar::spPrintClick(int tag)
{
    // Opening the editor ends the click, even if a printer is chosen there; printing takes another
    // click.
    if (TabField(tag, DeskSettings().printerPrinters).isEmpty() && tag < buttonCount()) {
        EditButton(tag);
        return;
    }
    const int group = road_->currentGroupId();
    // Several selected rows count as a group even without a group id: three rows and id 0 call
    // PrintGroup(tag, 0).
    if (group > 0 || form_->listArea()->selectedRowCount() > 1)
        road_->PrintGroup(tag, group);
    else
        road_->spPrintClick(tag);
}

// Call keepLists first, as the rebuild reads the settings. Action pointers taken from buttons()
// earlier are dead afterwards.
void PrinterButtonBar::storeAndRebuild()
{
    BuildPrinterButtons();
    form_->SaveSettings(QStringLiteral("Utskrift"));
}

void PrinterButtonBar::Utskrift1Click()
{
    PrinterButtonLists lists = currentLists();
    QString error;
    if (road_->services().EditPrinterButtons(&lists, DeskSettings().layoutFolder, &error)) {
        keepLists(lists);
        storeAndRebuild();
    } else if (!error.isEmpty()) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
    }
}

void PrinterButtonBar::EditButton(int index)
{
    PrinterButtonLists lists = currentLists();
    QString error;
    // Zero is a success too; only a negative result leaves the settings unchanged, with a message
    // if there is an error text.
    if (road_->services().EditPrinterButton(index, &lists, DeskSettings().layoutFolder, &error) >= 0) {
        keepLists(lists);
        storeAndRebuild();
    } else if (!error.isEmpty()) {
        MsgBox(error, MB_OK | MB_ICONWARNING);
    }
}

void PrinterButtonBar::showButtonMenu(int index, const QPoint& where)
{
    const int group = road_->currentGroupId();
    QMenu menu(form_);
    menu.setObjectName(QStringLiteral("pmPrintButton"));
    QAction* print = menu.addAction(buttonName(index) + (group > 0 ? QStringLiteral(" grupp") : QString()));
    QAction* only = menu.addAction(QStringLiteral("Endast markerad"));
    only->setVisible(group > 0);
    menu.addSeparator();
    QAction* settings = menu.addAction(QStringLiteral("Inställningar..."));
    // Dismissing the menu returns null, which matches none of the choices. "Endast markerad"
    // bypasses spPrintClick and so its choice of group printing.
    QAction* chosen = menu.exec(where);
    if (chosen == print)
        spPrintClick(index);
    else if (chosen == only)
        road_->PrintWithButton(index, nullptr);
    else if (chosen == settings)
        EditButton(index);
}
