/*
 * Runs the login and rights dialogs and brings the window in line with their outcome. Changing
 * user is the long path: the list is suspended, the old login is logged and wiped, and the window
 * comes back only after a new login succeeded.
 */
#include "desk/ui/deskcommands.h"

#include "desk/commandrights.h"
#include "desk/deskwindow.h"
#include "desk/loginstate.h"
#include "desk/rights.h"
#include "desk/ui/logindialogs.h"
#include "desk/ui/passworddialogs.h"
#include "desk/ui/rightsdialogs.h"
#include "desk/userlist.h"
#include "foundation/prompt.h"

void Anvndare1Click(DeskWindow& window)
{
    // A click made by code runs whatever the menu's state: the handler asks itself.
    if (!HasRight(QStringLiteral("SYS")))
        return;
    FillRuleFieldDefinitions(window.visitFieldCaptions());
    bool minutesChanged = false;
    if (EditUsers(&minutesChanged)) {
        ApplyUserDbRules(window, true);
        if (minutesChanged)
            window.saveSettingsGroup(QStringLiteral("Inställning"));
    }
    window.setCommandEnabled(Command::Loggaut1, true);
}

void Loggaut1Click(DeskWindow& window)
{
    // Kept from before the login changes, for the comparison at the end.
    const QString oldSql = Rights().userDbRulesSql;
    const QStringList oldValues = Rights().userDbRulesValues;
    window.suspendVisitList();
    // Logged while the old user is still the current login; the next step wipes it.
    window.writeLogEvent(2);
    // Nothing of the old login may outlive it while the dialog is open.
    CurrentLogin() = LoginState();
    if (!Login(window.logo(), false, QString())) {
        window.closeWindow();
        return;
    }
    window.writeLogEvent(1);
    ApplyUserDbRules(window, false);
    // This puts back the command states from before the logout, so the rights and the row's states
    // must follow it, or the new user would keep the old one's commands.
    window.resumeVisitList();
    window.setWindowCaption();
    ApplyRights(window);
    window.updateCommandStates();
    // Equal rules select the same rows, so only a difference costs a new fetch.
    if (Rights().userDbRulesSql != oldSql || Rights().userDbRulesValues != oldValues)
        window.fetchVisitList();
}

void miChangePasswordClick(DeskWindow& window)
{
    Q_UNUSED(window);
    if (!HasRight(QStringLiteral("Byt lösenord")))
        return;
    const QString newPassword = ChangePassword(CurrentLogin().password);
    if (newPassword.isEmpty())
        return;
    if (ChangeOwnPassword(CurrentLogin().userName, newPassword))
        InfoBox(QStringLiteral("Nytt lösenord har registrerats"));
}

void Behrighet1Click(DeskWindow& window)
{
    if (!HasRight(QStringLiteral("SYS")))
        return;
    FillRuleFieldDefinitions(window.visitFieldCaptions());
    if (EditRights(1)) {
        ApplyRights(window);
        ApplyUserDbRules(window, true);
    }
}
