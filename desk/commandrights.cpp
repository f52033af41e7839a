/*
 * Turns the rights of the logged-in user into the state of the main window's commands, and the
 * user's database rules into a bound SQL condition. ApplyRights loads the rights when needed, sets
 * the commands outright and ends by masking the row-dependent ones through ApplyRightsToCommands,
 * which can also run alone. ApplyUserDbRules stores the condition in the shared rights state, from
 * which UserDbRulesStatement builds the statement. That statement is thus only as current as the
 * last ApplyUserDbRules.
 */
#include "commandrights.h"

#include "data/fieldlists.h"
#include "data/visitlists.h"
#include "desk/deskwindow.h"
#include "desk/loginstate.h"
#include "desk/rights.h"
#include "desk/userlist.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

namespace {

// Sets the state outright, so it can also enable a command that was disabled, unlike mask.
void enableFromRight(DeskWindow& window, Command command, const QString& right)
{
    window.setCommandEnabled(command, HasRight(right));
}

// Stays enabled only when it is enabled already and the right holds.
void mask(DeskWindow& window, Command command, const QString& right)
{
    window.setCommandEnabled(command, window.commandEnabled(command) && HasRight(right));
}

// Copies the leader's state at this moment; a later change of the leader is not passed on.
void follow(DeskWindow& window, Command command, Command leader)
{
    window.setCommandEnabled(command, window.commandEnabled(leader));
}

} // namespace

QString& RuleFieldDefinitions()
{
    static QString record;
    return record;
}

void FillRuleFieldDefinitions(const QString& fieldCaptions)
{
    // Works on a copy and stores it at the end, starting from what the record already holds.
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
    // The presence of the rights table marks the loading as done; later calls go straight to the
    // commands.
    if (!Rights().rightsTable) {
        // Declaring the catalogue yields the defaults that the load needs, so it comes first.
        const QStringList defaults = DeclareRightsCatalogue(window.areasInUse());
        if (LoadRightsWithDefaults(defaults)) {
            bool renamed = false;
            for (const auto& [oldName, newName] : RenamedRights()) {
                if (RenameRight(oldName, newName))
                    renamed = true;
            }
            // Saved once after all renames, and only if at least one took effect, so an unchanged
            // file is not rewritten.
            if (renamed)
                SaveRights();
        } else if (!Rights().fileError.isEmpty()) {
            // Only the administrator's rights remain; the file is left for repair.
            MsgBox(Rights().fileError, MB_OK | MB_ICONERROR);
        } else {
            // Reached when nothing was loaded and no file error was reported: the user types get
            // two standard names.
            Rights().userTypeNames = QStringLiteral("Normal\tLåg");
        }
    }

    // Catalogue names that match no command are skipped. Where a command stands under several
    // entries, the last one decides, because each sets the state outright.
    for (const CatalogueEntry& entry : RightsCatalogue(window.areasInUse())) {
        for (const QString& name : entry.commands) {
            if (const std::optional<Command> command = CommandFromName(name))
                enableFromRight(window, *command, entry.right);
        }
    }
    if (window.hasAntIdVisit()) {
        enableFromRight(
            window, Command::btEditVisitAntI, QStringLiteral("Lägga till/ändra besökare"));
        enableFromRight(
            window, Command::btEditVisitAnt, QStringLiteral("Lägga till/ändra besökare"));
    }
    // These two need a set-up import besides the right. They come after the catalogue loop so that
    // its result does not override the extra condition.
    window.setCommandEnabled(Command::miImportVisits,
        HasRight(QStringLiteral("Importera besök")) && window.visitImportSetUp());
    window.setCommandEnabled(Command::miUpdateMottag,
        HasRight(QStringLiteral("Importera mottagare")) && window.recipientImportForUpdates());

    // Also after the loop: for these commands the SYS right has the last word over the catalogue.
    const bool system = HasRight(QStringLiteral("SYS"));
    for (Command command :
        { Command::Behrighet1, Command::Anvndare1, Command::miAlarmSettings, Command::miSystemMantinance })
        window.setCommandEnabled(command, system);
    window.setCommandVisible(Command::miPersonStatus, system);
    for (Command companion : { Command::miPersonStatusSep, Command::miPersonAlertMain, Command::miPersonAlertMainSep })
        window.setCommandVisible(companion, system);
    enableFromRight(window, Command::miImportTervalon, QStringLiteral("Importera avancerat"));
    // Shown whatever the rights are; the line above only enables or disables miImportTervalon.
    window.setCommandVisible(Command::Importeraavancerat1, true);
    window.syncReportButtons();

    // Must come last, since masking only takes away: run earlier, its result would be overwritten
    // by the settings above.
    ApplyRightsToCommands(window);
}

// Nothing masked here is ever switched on. A command disabled for one row must be enabled again by
// other code before this is called for the next.
void ApplyRightsToCommands(DeskWindow& window)
{
    const QString visitors = QStringLiteral("Lägga till/ändra besökare");
    for (Command command : { Command::spNew, Command::spEdit, Command::spNewVisit, Command::spCheckIn,
             Command::spCheckUt, Command::btEditBesAntI, Command::btEditBesAnt })
        mask(window, command, visitors);
    if (window.hasAntIdVisit()) {
        mask(window, Command::btEditVisitAntI, visitors);
        mask(window, Command::btEditVisitAnt, visitors);
    }
    mask(window, Command::btAreaApprove, QStringLiteral("Godkänna besök"));
    mask(window, Command::Tabortmarkerad1, QStringLiteral("Ta bort bokningar"));
    mask(window, Command::Aktiverapost1, QStringLiteral("Arkivera besökare"));
    mask(window, Command::Arkiverapost1, QStringLiteral("Arkivera besökare"));
    mask(window, Command::Tabortpost1, QStringLiteral("Ta bort besökare"));
    // Reads Tabortpost1 after its own mask, so this order matters.
    window.setCommandEnabled(Command::Tabort1,
        window.commandEnabled(Command::Tabortpost1) && HasRight(QStringLiteral("Ta bort besökare")));
    mask(window, Command::spPrint, QStringLiteral("Skriva ut"));
    window.syncPrinterButtons();
    mask(window, Command::btAktuellt, QStringLiteral("Visa aktuella besökare"));
    mask(window, Command::btEditMotAntI, QStringLiteral("Mottagare"));
    mask(window, Command::btEditMotAnt, QStringLiteral("Mottagare"));

    // The followers copy their leaders once all masks are done. If spNew lost its right above, Ny1
    // is disabled here as well; copied earlier, it would have stayed enabled.
    follow(window, Command::Ny1, Command::spNew);
    follow(window, Command::ndra1, Command::spEdit);
    follow(window, Command::terbesk1, Command::spNewVisit);
    follow(window, Command::In1, Command::spCheckIn);
    follow(window, Command::Ut1, Command::spCheckUt);
    follow(window, Command::Tabortbokning1, Command::Tabortmarkerad1);
    follow(window, Command::Arkiverabeskare1, Command::Arkiverapost1);
    follow(window, Command::abortbeskara1, Command::Tabortpost1);
}

SqlStatement UserDbRulesStatement()
{
    const RightsState& state = Rights();
    if (state.userDbRulesSql.isEmpty())
        return SqlStatement();
    // The binds keep the order of the stored values, which must match the placeholders in the SQL.
    QVariantList binds;
    for (const QString& value : state.userDbRulesValues)
        binds << value;
    return SqlStatement(state.userDbRulesSql, binds);
}

void ApplyUserDbRules(DeskWindow& window, bool refresh)
{
    RightsState& state = Rights();
    // Copies of the old condition, taken before it is overwritten, for the comparison at the end.
    const QString oldSql = state.userDbRulesSql;
    const QStringList oldValues = state.userDbRulesValues;
    const QString& record = CurrentLogin().advancedRecord;
    state.userVariables = VariablesOfRecord(record);
    // The field lists hide the type's invisible fields from these variables.
    UserRightsVariables = state.userVariables;
    const QString rules = GetRecordValue(QStringLiteral("DbRules"), record);
    // Without rules all three fields are cleared, so nothing of an earlier login's condition or
    // errors remains.
    if (rules.isEmpty()) {
        state.userDbRulesSql.clear();
        state.userDbRulesValues.clear();
        state.userDbRulesError.clear();
    } else {
        // The current date is handed over at conversion; the stored condition stays as made that
        // day until this function runs again.
        const DbRulesCondition condition
            = DbRulesToCondition(rules, DbRuleColumns(), Clock::currentDateTime().date());
        state.userDbRulesSql = condition.sql;
        state.userDbRulesValues = condition.values;
        // Refused rules are kept as text, one to a line, and do not by themselves cause a new
        // fetch.
        state.userDbRulesError = condition.refused.join(QStringLiteral("\r\n"));
    }
    // Values are compared as well as SQL: the same condition with "1" changed to "2" selects other
    // rows.
    if (refresh && (state.userDbRulesSql != oldSql || state.userDbRulesValues != oldValues))
        window.fetchVisitList();
}

