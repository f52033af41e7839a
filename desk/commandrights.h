#pragma once
// The rights applied to the main window's commands and the database rules of
// the logged-in user; headless, so the rules are tested on a fake window.
#include <QString>

#include "data/sqlstatement.h"

class DeskWindow;

// The process-wide record that tells the rule editors the fields, status
// names, status fields and date fields (";" between entries).
QString& RuleFieldDefinitions();
// Fills it; fieldCaptions is a TAB record of field=caption.
void FillRuleFieldDefinitions(const QString& fieldCaptions);

// Declares the catalogue and loads the rights file on the first run of the
// process, then sets every command from the rights.
void ApplyRights(DeskWindow& window);
// Masks the row-dependent commands: each stays enabled only when it is
// enabled already and its right holds.
void ApplyRightsToCommands(DeskWindow& window);
// The logged-in user's database rules and variables; with refresh, the visit
// list is fetched again when the condition changed.
void ApplyUserDbRules(DeskWindow& window, bool refresh);
// The logged-in user's database rules as the lists ask them, values bound;
// empty for none.
SqlStatement UserDbRulesStatement();
