#pragma once
// User types and rights: the rights file, the rights table in memory, the one
// right test HasRight, the catalogue of rights with its defaults and renamed
// rights, and the advanced records (database rules and variables) of a type.
//
// The rights file "UserRights.enc" (program folder) is an encrypted text file
// of CR LF lines: line 1 the TAB list of user-type names (field k-1 names
// type k), then right lines (the right's name and one flag per type, "1"
// granting) and advanced lines ("AdvRight_" + type name + "=" + record), in
// any order. Type 0 is not stored: it has every right.
//
// Process-wide state, user-interface thread only.
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct RightsState {
    QString userTypeNames; // TAB list
    // The lines after line 1 in file order, then the catalogue defaults that
    // were missing; absent until the first load.
    std::optional<QStringList> rightsTable;
    QString catalogueRightNames; // TAB list: a right's name or "-" for a heading
    QString catalogueDisplayNames; // TAB list: the name, or "-" + group name
    QString rightsFilePath;
    // Set when the last load found the file damaged or unreadable
    // (UnreadableListText); SaveRights then refuses to replace it.
    QString fileError;

    // The logged-in user's database rules as a condition over the visit
    // table, with "?" placeholders whose values are userDbRulesValues, in
    // order; empty for none. The lists of the data layer ask the desk for it
    // (UserDbRulesStatement) and bind the values.
    QString userDbRulesSql;
    QStringList userDbRulesValues;
    QString userDbRulesError; // why rules were refused; empty when all were taken
    QString userVariables; // TAB key=value record
};

RightsState& Rights();
// For tests: forgets the table, the catalogue, the rules and the key pair.
void ResetRightsState();

// The key pair of the rights file. Until set, it comes from the
// installation's key file (KeyFile::UserRightsKey, KeyFile::UserRightsIv).
void SetRightsKeys(const QString& keyText, const QString& ivText);
QString RightsFileName(); // "UserRights.enc" in the program folder

// False when the file is missing (LoadRightsWithDefaults then takes the
// defaults) or damaged: then the table is empty and Rights().fileError says so.
bool LoadRights();
bool LoadRightsWithDefaults(const QStringList& defaultLines);
bool SaveRights();

// Whether the logged-in user has the right. Type 0 has every right; "SYS"
// belongs to type 0 alone.
bool HasRight(const QString& rightName, bool loadWhenMissing = true);
// The same test for a given type number.
bool TypeHasRight(int typeIndex, const QString& rightName, bool loadWhenMissing = true);

void DeclareRight(const QString& rightName, const QString& groupName, const QString& defaultFlags,
    QStringList* defaultLines);
void ClearRightsCatalogue();
bool RightsCatalogueExists();
bool RenameRight(const QString& oldName, const QString& newName);
int FindRightLine(const QString& rightName, const QStringList& lines);
void AddRightIfMissing(const QString& defaultLine);

QString AdvancedRecordOfType(int typeIndex);
QString AdvancedRecordOfName(const QString& typeName, const QStringList* lines = nullptr);
void SetAdvancedRecordOfName(const QString& typeName, const QString& record, QStringList* lines = nullptr);

// --- the catalogue -------------------------------------------------------------

struct CatalogueEntry {
    QString right; // "-" for a heading
    QString group; // heading's group name
    bool granted = false; // the default line grants it to type 1
    // What the right unlocks in the main window (component names).
    QStringList commands;
};

// The catalogue in declaration order; "Godkänna besök" only with areas in use.
QList<CatalogueEntry> RightsCatalogue(bool areasInUse);
// Declares the catalogue (ClearRightsCatalogue first) and gives the default lines.
QStringList DeclareRightsCatalogue(bool areasInUse);
// Old name -> new name, in the order they are applied.
QList<QPair<QString, QString>> RenamedRights();

// --- database rules ------------------------------------------------------------

// The operators a rule may use, in the rule editor's order.
QStringList RuleOperators();

struct DbRulesCondition {
    QString sql; // "[ENAMN] LIKE ? AND [STATUS] = ?"; empty without rules
    QStringList values; // one per "?", in order
    QStringList refused; // the items that were refused, each with the reason
};

// A type's "DbRules" value as a condition over the visit table. Each item
// "field:operator:value" (the value is the rest after the second ":") must
// name a column of allowedColumns (ignoring case; the column's own spelling
// is written) and use one of RuleOperators(); the value only ever travels as
// a bound value, turned into capitals. "=" with a value ending in "*" or "%",
// or holding "_", becomes LIKE ("*" as "%"); "{Dagens datum}" stands for
// today's date followed by "%" under LIKE.
//
// A refused item narrows rather than widens: the whole condition becomes
// "1 = 0" (no row), so a damaged or forged rule never shows more than the
// administrator allowed.
DbRulesCondition DbRulesToCondition(
    const QString& dbRules, const QStringList& allowedColumns, const QDate& today);

// The visit table's columns that rules may name: those of "Besokare" in the
// open database (data module), or of a source set here (tests). Without a
// database every rule is refused (the condition shows nothing).
void SetDbRuleColumnSource(std::function<QStringList()> source);
QStringList DbRuleColumns();

// UserVariables of an advanced record: "Variables" with ";" as TAB and the
// byte FE as ";".
QString VariablesOfRecord(const QString& advancedRecord);
