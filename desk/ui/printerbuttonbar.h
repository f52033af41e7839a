#pragma once
// The workstation's printer buttons on the main window's tool bar: button 0
// is "Skriv ut" (spPrint), the others are made from the printer-button lists
// of the workstation's settings, in order after it, or shown as one button
// with a drop-down list. A button whose printer is not installed here is
// marked as such and says so when pressed; one without a printer opens its
// editor. "Granska" previews with any of them.
//
// User-interface thread only.
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;
class QPoint;
class QToolBar;
class TForm1;
class VisitRoad;

class PrinterButtonBar : public QObject {
public:
    PrinterButtonBar(TForm1* form, QToolBar* bar, VisitRoad* road);

    // Rebuilds the buttons and the two print menus from the lists.
    void BuildPrinterButtons();
    // Every run-time button takes the enabled state of spPrint.
    void SyncPrinterButtons();

    // The print command of button tag: a button without a printer opens its
    // editor; a group prints its ticked members.
    void spPrintClick(int tag);
    // "&Utskrift...": the list of buttons; a change rebuilds and stores them.
    void Utskrift1Click();
    // "Inställningar..." of a button's own menu.
    void EditButton(int index);

    // The run-time buttons (1, 2, …) in order; their "Tag" property is the index.
    QList<QAction*> buttons() const;
    // Whether the button's printer is set but not installed here.
    bool printerMissing(int index) const;

private:
    void showButtonMenu(int index, const QPoint& where);
    void storeAndRebuild();

    TForm1* form_;
    QToolBar* bar_;
    VisitRoad* road_;
    QList<QPointer<QAction>> buttons_;
    QMenu* pmPrintButtons_ = nullptr;
    QMenu* pmPrintButtonsPreview_ = nullptr;
};
