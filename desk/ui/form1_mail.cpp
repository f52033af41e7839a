// "&Epost..." and "Avisering..." of "Alternativ": the notification room's
// mail settings and alert settings dialogs over the placeholder fields the
// message texts may name.
#include "desk/ui/form1.h"

#include "data/notes.h"
#include "notify/alertsettings.h"
#include "desk/templatefields.h"
#include "notify/ui/alertdialogs.h"
#include "notify/ui/mailsettingsdialog.h"
#include "records/ui/recipientdialog.h"
#include "desk/rights.h"

#include <QAction>
#include <QPointer>

// Opens the mail and alert settings dialogs with the placeholder fields that fit whether areas are
// in use. The mail dialog can also be reached through the call object from recipientMailSettings,
// which other code can hold. Accepted alert settings refresh the two alert labels.
void TForm1::connectMailCommands()
{
    connect(command(Command::Epostinstllningar1), &QAction::triggered, this, &TForm1::Epostinstllningar1Click);
    connect(command(Command::miAlertSettings), &QAction::triggered, this, &TForm1::miAlertSettingsClick);
}

void TForm1::Epostinstllningar1Click()
{
    EditMailSettings(1, GetTemplateFields(areasInUse()), areasInUse(), this);
}

RecipientMailSettingsCall TForm1::recipientMailSettings()
{
    RecipientMailSettingsCall call;
    // The guarded pointer turns null when the window is destroyed, so a call kept longer than the
    // window does nothing.
    call.open = [window = QPointer<TForm1>(this)](QWidget* parent) {
        if (window)
            EditMailSettings(1, GetTemplateFields(window->areasInUse()), window->areasInUse(), parent);
    };
    // The right is looked up at each call, not when the object is made.
    call.allowed = [] { return HasRight(QStringLiteral("Epost")); };
    return call;
}

void TForm1::miAlertSettingsClick()
{
    const bool areas = areasInUse();
    if (EditAlertSettings(GetTemplateFields(areas), RecipientFieldList(true), PersonFieldsInOrder(true), areas, this))
        showAlertLabels();
}

void TForm1::showAlertLabels()
{
    // One channel is enough: an empty e-mail field with an SMS number field set still shows the
    // label.
    setCommandVisible(
        Command::laAlertVisitor, !AlertVisitorEmailField().isEmpty() || !AlertVisitorSmsNumberField().isEmpty());
    setCommandVisible(
        Command::laAlertRecipient, !AlertRecipientEmailField().isEmpty() || !AlertRecipientSmsNumberField().isEmpty());
}
