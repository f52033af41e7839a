/*
 * Applies the logged-in user's rights and database rules to the desk window and answers the menu
 * clicks that change them. ApplyRights sets commands from the rights, then ApplyRightsToCommands
 * narrows the row-dependent ones and copies their states to the menu items that follow them.
 * ApplyUserDbRules turns the login's rules into an SQL condition kept in shared state for the
 * visit list. A new login needs its rules in place before the list resumes, and its rights applied
 * before the command states are updated.
 */
#include "deskcommands.h"

#include <QAction>
#include <QWidget>

#include "data/fieldlists.h"
#include "data/visitlists.h"
#include "desk/deskwindow.h"
#include "desk/logindialogs.h"
#include "desk/loginstate.h"
#include "desk/passworddialogs.h"
#include "desk/rights.h"
#include "desk/rightsdialogs.h"
#include "desk/userlist.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

namespace {

// Looks among the descendants of root, not at root itself. An action wins over a widget of the
// same name; null means neither was found, which the callers turn into disabled or no effect.
QObject* findCommand(QObject* root, const QString& name)
{
    if (!root || name.isEmpty())
        return nullptr;
    if (QAction* action = root->findChild<QAction*>(name))
        return action;
    return root->findChild<QWidget*>(name);
}

// Sets the state from the right alone, so a command switched off by a row rule can come on again
// here; mask is the variant that keeps it off.
void enableFromRight(DeskWindow& window, const QString& command, const QString& right)
{
    window.setCommandEnabled(command, HasRight(right));
}

// Stays enabled only when it is enabled already and the right holds.
void mask(DeskWindow& window, const QString& command, const QString& right)
{
    window.setCommandEnabled(command, window.commandEnabled(command) && HasRight(right));
}

void follow(DeskWindow& window, const QString& command, const QString& leader)
{
    window.setCommandEnabled(command, window.commandEnabled(leader));
}

} // namespace

// An unknown name reads as disabled, so mask and follow treat a missing command as off. Qt also
// reports a widget as disabled while its parent widget is.
bool WidgetDeskWindow::commandEnabled(const QString& name) const
{
    QObject* command = findCommand(root_, name);
    if (auto* action = qobject_cast<QAction*>(command))
        return action->isEnabled();
    if (auto* widget = qobject_cast<QWidget*>(command))
        return widget->isEnabled();
    return false;
}

void WidgetDeskWindow::setCommandEnabled(const QString& name, bool on)
{
    QObject* command = findCommand(root_, name);
    if (auto* action = qobject_cast<QAction*>(command))
        action->setEnabled(on);
    else if (auto* widget = qobject_cast<QWidget*>(command))
        widget->setEnabled(on);
}

void WidgetDeskWindow::setCommandVisible(const QString& name, bool on)
{
    QObject* command = findCommand(root_, name);
    if (auto* action = qobject_cast<QAction*>(command))
        action->setVisible(on);
    else if (auto* widget = qobject_cast<QWidget*>(command))
        widget->setVisible(on);
}

QString& RuleFieldDefinitions()
{
    static QString record;
    return record;
}

void FillRuleFieldDefinitions(const QString& fieldCaptions)
{
    // Works on a copy and stores it back at the end; starting from the present record, it keeps
    // fields that are not set here.
    QString record = RuleFieldDefinitions();
    record = SetRecordValue(
        QStringLiteral("FieldDisplayNames"), TabsToSemicolons(RemoveTrailingTab(fieldCaptions)), record);
    record = SetRecordValue(QStringLiteral("StatusDisplayNames"),
        QStringLiteral("0=Normal;1=Bokad;2=Incheckad;3=Utcheckad"), record);
    record = SetRecordValue(QStringLiteral("StatusFields"), QStringLiteral("status"), record);
    record = SetRecordValue(
        QStringLiteral("DateFields"), QStringLiteral("CHECKIN;CHECKUT;GILTFROM;GILTTOM"), record);
    RuleFieldDefinitions() = record;
}

void ApplyRights(DeskWindow& window)
{
    // The rights are loaded while there is no rights table; once there is one, a call goes
    // straight to the commands and keeps the rights held in memory.
    if (!Rights().rightsTable) {
        const QStringList defaults = DeclareRightsCatalogue(window.areasInUse());
        if (LoadRightsWithDefaults(defaults)) {
            bool renamed = false;
            for (const auto& [oldName, newName] : RenamedRights()) {
                if (RenameRight(oldName, newName))
                    renamed = true;
            }
            // The renaming is done in memory first, so the rights are saved once however many
            // names changed, and not at all when none did.
            if (renamed)
                SaveRights();
        } else if (!Rights().fileError.isEmpty()) {
            // Only the administrator's rights remain; the file is left for repair.
            MsgBox(Rights().fileError, MB_OK | MB_ICONERROR);
        } else {
            Rights().userTypeNames = QStringLiteral("Normal\tLåg");
        }
    }

    for (const CatalogueEntry& entry : RightsCatalogue(window.areasInUse())) {
        for (const QString& command : entry.commands)
            enableFromRight(window, command, entry.right);
    }
    if (window.hasAntIdVisit()) {
        enableFromRight(
            window, QStringLiteral("btEditVisitAntI"), QStringLiteral("Lägga till/ändra besökare"));
        enableFromRight(
            window, QStringLiteral("btEditVisitAnt"), QStringLiteral("Lägga till/ändra besökare"));
    }
    window.setCommandEnabled(QStringLiteral("miImportVisits"),
        HasRight(QStringLiteral("Importera besök")) && window.visitImportSetUp());
    window.setCommandEnabled(QStringLiteral("miUpdateMottag"),
        HasRight(QStringLiteral("Importera mottagare")) && window.recipientImportForUpdates());

    const bool system = HasRight(QStringLiteral("SYS"));
    for (const char* command : { "Behrighet1", "Anvndare1", "miAlarmSettings", "miSystemMantinance" })
        window.setCommandEnabled(QString::fromLatin1(command), system);
    window.setCommandVisible(QStringLiteral("miPersonStatus"), system);
    for (const char* companion : { "miPersonStatusSep", "miPersonAlertMain", "miPersonAlertMainSep" })
        window.setCommandVisible(QString::fromLatin1(companion), system);
    enableFromRight(window, QStringLiteral("miImportTervalon"), QStringLiteral("Importera avancerat"));
    window.setCommandVisible(QStringLiteral("Importeraavancerat1"), true);
    window.syncReportButtons();

    // Comes last: its masks start from the states set above, and its follow calls copy the results
    // to the menu.
    ApplyRightsToCommands(window);
}

// A mask can switch off but not on. If spNew is off and the right is granted later, running this
// again leaves it off until the row rules set it, so those must run first.
void ApplyRightsToCommands(DeskWindow& window)
{
    const QString visitors = QStringLiteral("Lägga till/ändra besökare");
    for (const char* command :
        { "spNew", "spEdit", "spNewVisit", "spCheckIn", "spCheckUt", "btEditBesAntI", "btEditBesAnt" })
        mask(window, QString::fromLatin1(command), visitors);
    if (window.hasAntIdVisit()) {
        mask(window, QStringLiteral("btEditVisitAntI"), visitors);
        mask(window, QStringLiteral("btEditVisitAnt"), visitors);
    }
    mask(window, QStringLiteral("btAreaApprove"), QStringLiteral("Godkänna besök"));
    mask(window, QStringLiteral("Tabortmarkerad1"), QStringLiteral("Ta bort bokningar"));
    mask(window, QStringLiteral("Aktiverapost1"), QStringLiteral("Arkivera besökare"));
    mask(window, QStringLiteral("Arkiverapost1"), QStringLiteral("Arkivera besökare"));
    mask(window, QStringLiteral("Tabortpost1"), QStringLiteral("Ta bort besökare"));
    // Tabort1 takes its state from Tabortpost1, so it must come after the mask on that command.
    window.setCommandEnabled(QStringLiteral("Tabort1"),
        window.commandEnabled(QStringLiteral("Tabortpost1")) && HasRight(QStringLiteral("Ta bort besökare")));
    mask(window, QStringLiteral("spPrint"), QStringLiteral("Skriva ut"));
    window.syncPrinterButtons();
    mask(window, QStringLiteral("btAktuellt"), QStringLiteral("Visa aktuella besökare"));
    mask(window, QStringLiteral("btEditMotAntI"), QStringLiteral("Mottagare"));
    mask(window, QStringLiteral("btEditMotAnt"), QStringLiteral("Mottagare"));

    // The menu items are copied last, when their leaders have their final masked states.
    follow(window, QStringLiteral("Ny1"), QStringLiteral("spNew"));
    follow(window, QStringLiteral("ndra1"), QStringLiteral("spEdit"));
    follow(window, QStringLiteral("terbesk1"), QStringLiteral("spNewVisit"));
    follow(window, QStringLiteral("In1"), QStringLiteral("spCheckIn"));
    follow(window, QStringLiteral("Ut1"), QStringLiteral("spCheckUt"));
    follow(window, QStringLiteral("Tabortbokning1"), QStringLiteral("Tabortmarkerad1"));
    follow(window, QStringLiteral("Arkiverabeskare1"), QStringLiteral("Arkiverapost1"));
    follow(window, QStringLiteral("abortbeskara1"), QStringLiteral("Tabortpost1"));
}

// Recomputes the rules of the current login and hands them to the data layer. With refresh false
// the caller must fetch the list itself when the rules changed, as Loggaut1Click does.
void ApplyUserDbRules(DeskWindow& window, bool refresh)
{
    RightsState& state = Rights();
    const QString oldSql = state.userDbRulesSql;
    const QStringList oldValues = state.userDbRulesValues;
    const QString& record = CurrentLogin().advancedRecord;
    state.userVariables = VariablesOfRecord(record);
    // The field lists hide the type's invisible fields from these variables.
    UserRightsVariables = state.userVariables;
    const QString rules = GetRecordValue(QStringLiteral("DbRules"), record);
    if (rules.isEmpty()) {
        state.userDbRulesSql.clear();
        state.userDbRulesValues.clear();
        state.userDbRulesError.clear();
    } else {
        // Today's date goes into the conversion, so a condition that depends on it keeps this day
        // until the next call. The refused entries are kept as one text, a line each.
        const DbRulesCondition condition
            = DbRulesToCondition(rules, DbRuleColumns(), Clock::currentDateTime().date());
        state.userDbRulesSql = condition.sql;
        state.userDbRulesValues = condition.values;
        state.userDbRulesError = condition.refused.join(QStringLiteral("\r\n"));
    }
    // The visit list and the lookups read the rules from the data layer, values bound.
    QVariantList binds;
    for (const QString& value : state.userDbRulesValues)
        binds << value;
    UserDbRulesSql = state.userDbRulesSql.isEmpty() ? SqlStatement() : SqlStatement(state.userDbRulesSql, binds);
    // Both parts are compared because the values are bound apart from the SQL: a rule changed from
    // one value to another can leave the SQL text the same.
    if (refresh && (state.userDbRulesSql != oldSql || state.userDbRulesValues != oldValues))
        window.fetchVisitList();
}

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
    // Reached whatever EditUsers returned, so Loggaut1 is enabled even when nothing was changed.
    window.setCommandEnabled(QStringLiteral("Loggaut1"), true);
}

// Ends one login and starts the next with the list suspended. If Login fails the window is closed
// at once, and the list is not resumed.
void Loggaut1Click(DeskWindow& window)
{
    const QString oldSql = Rights().userDbRulesSql;
    const QStringList oldValues = Rights().userDbRulesValues;
    window.suspendVisitList();
    // Event 2 is written while the old login is still current; event 1 follows when the new one is
    // in place.
    window.writeLogEvent(2);
    // Nothing of the old login may outlive it while the dialog is open.
    CurrentLogin() = LoginState();
    if (!Login(window.logo(), false, QString())) {
        window.closeWindow();
        return;
    }
    window.writeLogEvent(1);
    // No refresh here, because the list is still suspended; the comparison at the end fetches it
    // after the rights and states are settled.
    ApplyUserDbRules(window, false);
    window.resumeVisitList();
    window.setWindowCaption();
    ApplyRights(window);
    window.updateCommandStates();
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
        // The rights are applied before the rules, and the list is fetched again only if the rules
        // came out different.
        ApplyRights(window);
        ApplyUserDbRules(window, true);
    }
}
