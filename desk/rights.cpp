/*
 * Keeps user types and their rights in one process-wide state, reads and writes them as an
 * encrypted text file, and turns a type's database rules into an SQL condition with bound values.
 * A load settles the path and the default type names, decrypts the file, takes its first line as
 * the type names and keeps the other lines as the table that the right tests search. The catalogue
 * supplies the default lines that LoadRightsWithDefaults merges into that table. Changes stay in
 * memory until SaveRights, which refuses after a load that found the file damaged; the next load
 * clears that mark.
 */
#include "rights.h"

#include <QFileInfo>

#include "data/dbmodule.h"
#include "data/sqltoolbox.h"
#include "desk/loginstate.h"
#include "desk/ruletexts.h"
#include "desk/userlist.h"
#include "foundation/encryptedtext.h"
#include "foundation/keyfile.h"
#include "foundation/language.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/text.h"

namespace {

const QString kTab = QStringLiteral("\t");
const QString kAdvPrefix = QStringLiteral("AdvRight_");

// The flag "set" means that the pair is settled, not that it is usable: SetRightsKeys raises it
// even for an empty key, and SaveRights then returns false without turning to the key file.
struct RightsKeys {
    bool set = false;
    QString key;
    QString iv;
};

RightsKeys& rightsKeys()
{
    static RightsKeys keys;
    return keys;
}

// While this function is empty, DbRuleColumns asks the open database instead.
std::function<QStringList()>& columnSource()
{
    static std::function<QStringList()> source;
    return source;
}

// A key file that yields no key leaves "set" false, so the next load or save reads the key file
// again.
void ensureKeys()
{
    RightsKeys& keys = rightsKeys();
    if (keys.set)
        return;
    KeyFile file;
    file.load(KeyFile::defaultPath(), KeyFile::standardNames(), nullptr, false);
    keys.key = file.value(KeyFile::UserRightsKey);
    keys.iv = file.value(KeyFile::UserRightsIv);
    keys.set = !keys.key.isEmpty();
}

// A path already in the state is kept, so the program folder's file is only the fallback.
void ensurePath()
{
    if (Rights().rightsFilePath.isEmpty())
        Rights().rightsFilePath = RightsFileName();
}

// Accepts CR LF and bare LF. "A", CR LF, "B", CR LF gives the two lines A and B; empty lines in
// the middle stay, and an empty text gives no lines at all.
QStringList splitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normal.split(u'\n');
    // The last CR LF ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Step 1 of both loads: the default names, an empty table when there is none.
void startLoad()
{
    // An error left from an earlier load would keep SaveRights blocked even after a good one.
    Rights().fileError.clear();
    const QString user = Translate(QStringLiteral("User"), QStringLiteral("Användare"));
    Rights().userTypeNames = user + QStringLiteral(" 1") + kTab + user + QStringLiteral(" 2");
    if (!Rights().rightsTable)
        Rights().rightsTable = QStringList();
    ensurePath();
}

// False for a damaged or unreadable file: the table is then empty, so no
// type but the administrator's has any right, and fileError says why.
bool readFileIntoTable()
{
    ensureKeys();
    const RightsKeys& keys = rightsKeys();
    QString text;
    if (!DecryptListFile(keys.key, keys.iv, Rights().rightsFilePath, &text)) {
        Rights().rightsTable = QStringList();
        Rights().fileError = UnreadableListText(Rights().rightsFilePath);
        return false;
    }
    QStringList lines = splitLines(text);
    // A file that decrypts to an empty text keeps the default names from startLoad.
    if (!lines.isEmpty())
        Rights().userTypeNames = lines.takeFirst();
    Rights().rightsTable = lines;
    return true;
}

bool rightsFileExists()
{
    ensurePath();
    return QFileInfo::exists(Rights().rightsFilePath);
}

// The advanced line's key: its text before the first "=".
bool isAdvancedLineOf(const QString& line, const QString& typeName)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return false;
    return TextEquals(line.left(eq), kAdvPrefix + typeName);
}

// Gives the caller's list, or else the live table, which is created when absent. An empty table is
// not the same as an absent one: TypeHasRight reads the file only for the absent one.
QStringList& tableOr(QStringList* lines)
{
    if (lines)
        return *lines;
    if (!Rights().rightsTable)
        Rights().rightsTable = QStringList();
    return *Rights().rightsTable;
}

} // namespace

RightsState& Rights()
{
    static RightsState state;
    return state;
}

void ResetRightsState()
{
    // The state is assigned over, not replaced by another object, so references obtained from
    // Rights() stay valid but see the emptied fields.
    Rights() = RightsState();
    rightsKeys() = RightsKeys();
    columnSource() = nullptr;
}

void SetRightsKeys(const QString& keyText, const QString& ivText)
{
    rightsKeys() = RightsKeys { true, keyText, ivText };
}

QString RightsFileName()
{
    return ResolvePath(AppFolder() + QStringLiteral("UserRights.enc"));
}

bool LoadRights()
{
    // Must come before the file test: it clears the old error and settles the path.
    startLoad();
    if (!rightsFileExists())
        return false;
    return readFileIntoTable();
}

// The result is false both for a missing and for a damaged file; fileError, empty in the first
// case, tells them apart.
bool LoadRightsWithDefaults(const QStringList& defaultLines)
{
    startLoad();
    if (!rightsFileExists()) {
        Rights().rightsTable = defaultLines;
        return false;
    }
    // The defaults grant rights: a damaged file gets none of them.
    if (!readFileIntoTable())
        return false;
    // Merged after the file, so the stored line wins: "Skriva ut" stored without a flag stays
    // denied although its default line grants it to type 1.
    for (const QString& line : defaultLines)
        AddRightIfMissing(line);
    return true;
}

bool SaveRights()
{
    ensurePath();
    ensureKeys();
    const RightsKeys& keys = rightsKeys();
    // What was read of a damaged file is not what it held.
    if (keys.key.isEmpty() || !Rights().fileError.isEmpty())
        return false;
    // The type names must be the first line, because readFileIntoTable takes that line off before
    // it fills the table. Each line ends with CR LF, and splitLines drops the empty piece after
    // the last one.
    QString text = Rights().userTypeNames + QStringLiteral("\r\n");
    for (const QString& line : Rights().rightsTable.value_or(QStringList()))
        text += line + QStringLiteral("\r\n");
    return EncryptTextToFile(keys.key, keys.iv, Rights().rightsFilePath, text);
}

// Field 0 of a right line is the name and field k the flag of type k. With the fields "Skriva ut",
// "1", "0", type 1 is granted, type 2 is denied by its "0", and type 3 is denied because three
// fields are not more than 3. A right without a line is denied too.
bool TypeHasRight(int typeIndex, const QString& rightName, bool loadWhenMissing)
{
    // Tested first, so the administrator needs no readable file and also passes the "SYS" test
    // below.
    if (typeIndex == 0)
        return true;
    if (TextEquals(rightName, QStringLiteral("SYS")))
        return false;
    if (typeIndex < 0)
        return false;
    // A table loaded only for this test is released again afterwards.
    const bool loadedHere = !Rights().rightsTable && loadWhenMissing;
    if (loadedHere)
        LoadRights();
    bool granted = false;
    if (Rights().rightsTable) {
        const QStringList& lines = *Rights().rightsTable;
        const int index = FindRightLine(rightName, lines);
        granted = index >= 0 && TabFieldCount(lines[index]) > typeIndex
            && TabField(typeIndex, lines[index]) == u"1";
    }
    // Only the table is released; the type names, the path and any fileError from this load stay
    // in the state.
    if (loadedHere)
        Rights().rightsTable.reset();
    return granted;
}

bool HasRight(const QString& rightName, bool loadWhenMissing)
{
    return TypeHasRight(CurrentLogin().typeIndex, rightName, loadWhenMissing);
}

void DeclareRight(const QString& rightName, const QString& groupName, const QString& defaultFlags,
    QStringList* defaultLines)
{
    RightsState& state = Rights();
    // Both catalogue lists get one field per call, each closed by a TAB, so the same index means
    // the same entry in both. The heading "-" with group "Data" adds "-" to the names and "-Data"
    // to the display texts.
    state.catalogueRightNames += rightName + kTab;
    QString display;
    if (groupName.isEmpty())
        display = rightName;
    else if (rightName == u"-")
        display = QStringLiteral("-") + groupName;
    else
        display = groupName;
    state.catalogueDisplayNames += display + kTab;
    if (rightName == u"-" || !defaultLines)
        return;
    // Without flags the line is the name alone, which TypeHasRight denies to every type but 0.
    defaultLines->append(defaultFlags.isEmpty() ? rightName : rightName + kTab + defaultFlags);
}

void ClearRightsCatalogue()
{
    Rights().catalogueRightNames.clear();
    Rights().catalogueDisplayNames.clear();
}

bool RightsCatalogueExists()
{
    return !Rights().catalogueRightNames.isEmpty();
}

// Changes the table in memory only. An empty new name deletes the line; otherwise only field 0 is
// exchanged, so the flags of all types survive the renaming. False means that the old name was not
// found.
bool RenameRight(const QString& oldName, const QString& newName)
{
    QStringList& lines = tableOr(nullptr);
    const int index = FindRightLine(oldName, lines);
    if (index < 0)
        return false;
    if (newName.isEmpty())
        lines.removeAt(index);
    else
        lines[index] = SetTabField(0, lines[index], newName);
    return true;
}

// The first match wins, so a later line with the same name has no effect on the right tests.
int FindRightLine(const QString& rightName, const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (TextEquals(TabField(0, lines[i]), rightName))
            return i;
    }
    return -1;
}

// Compares the name alone; the flags of a line already there are left as they are.
void AddRightIfMissing(const QString& defaultLine)
{
    QStringList& lines = tableOr(nullptr);
    if (FindRightLine(TabField(0, defaultLine), lines) < 0)
        lines.append(defaultLine);
}

QString AdvancedRecordOfType(int typeIndex)
{
    if (typeIndex < 1)
        return QString();
    // The load has to precede the look at userTypeNames, since it fills the names as well as the
    // table.
    const bool loadedHere = !Rights().rightsTable;
    if (loadedHere)
        LoadRights();
    QString record;
    // Types count from 1 and name fields from 0: type 2 needs at least two names and reads field
    // 1. A type beyond the list gets an empty record.
    if (TabFieldCount(Rights().userTypeNames) >= typeIndex) {
        const QString name = TabField(typeIndex - 1, Rights().userTypeNames);
        if (!name.isEmpty())
            record = AdvancedRecordOfName(name);
    }
    if (loadedHere)
        Rights().rightsTable.reset();
    return record;
}

QString AdvancedRecordOfName(const QString& typeName, const QStringList* lines)
{
    // The const reference keeps the temporary list alive to the end of the function. An absent
    // table is read as empty and, unlike in tableOr, is not created.
    const QStringList& table = lines ? *lines : Rights().rightsTable.value_or(QStringList());
    if (typeName.isEmpty())
        return QString();
    for (const QString& line : table) {
        // Only the first "=" separates key and record, so the record may itself hold further "="
        // signs.
        if (isAdvancedLineOf(line, typeName))
            return line.mid(line.indexOf(u'=') + 1);
    }
    return QString();
}

// An empty record deletes the type's line, or adds nothing when there is none, so no line with an
// empty record is written here. Otherwise the line is replaced in place or appended.
void SetAdvancedRecordOfName(const QString& typeName, const QString& record, QStringList* lines)
{
    if (typeName.isEmpty())
        return;
    QStringList& table = tableOr(lines);
    for (int i = 0; i < table.size(); ++i) {
        if (!isAdvancedLineOf(table[i], typeName))
            continue;
        if (record.isEmpty())
            table.removeAt(i);
        else
            table[i] = kAdvPrefix + typeName + u'=' + record;
        // Leaving at once matters after removeAt, which shifts the indexes of the lines that
        // follow.
        return;
    }
    if (!record.isEmpty())
        table.append(kAdvPrefix + typeName + u'=' + record);
}

// --- the catalogue ------------------------------------------------------------

QList<CatalogueEntry> RightsCatalogue(bool areasInUse)
{
    const auto heading = [](const char16_t* group) {
        return CatalogueEntry { QStringLiteral("-"), QString::fromUtf16(group), false, {} };
    };
    // The name is also the key under which the flags are stored. A name changed here needs a pair
    // in RenamedRights; otherwise the old line is no longer found and AddRightIfMissing adds the
    // default beside it.
    const auto right = [](const char16_t* name, bool granted, QStringList commands) {
        return CatalogueEntry { QString::fromUtf16(name), QString(), granted, std::move(commands) };
    };
    QList<CatalogueEntry> list;
    list << heading(u"Knappar")
         << right(u"Lägga till/ändra besökare", true,
                { "spNew", "spEdit", "spNewVisit", "spCheckIn", "spCheckUt", "btEditBesAntI",
                    "btEditBesAnt" });
    // Without areas the right is neither declared nor given a default line; a line for it that the
    // file already holds is not removed.
    if (areasInUse)
        list << right(u"Godkänna besök", true, { "btAreaApprove" });
    list << right(u"Skriva ut", true, { "spPrint" })
         << right(u"Visa aktuella besökare", true, { "btAktuellt" })
         << right(u"Skriva ut rapporter", true, { "btReport" }) << heading(u"Alternativ")
         << right(u"Inställningar", false, { "Instllningar1" }) << right(u"Utskrift", true, { "Utskrift1" })
         << right(u"Bildimport", true, { "Fotosignatur2" }) << right(u"Epost", true, { "Epostinstllningar1" })
         << right(u"Exportfiler", false, { "miExportEventDataSettings", "Exporteradata1" })
         << right(u"Byt lösenord", true, { "miChangePassword" })
         << right(u"Läsare", true, { "Lsare1", "Lsareplugininstllningar1" })
         << right(u"Tillval", false, { "miOptionals" }) << heading(u"Data")
         << right(u"Datafält", true, { "miDataFields" })
         << right(u"Mottagare", true, { "Mottagare1", "btEditMotAntI", "btEditMotAnt" })
         << right(u"Ärenden", true, { "renden1" }) << right(u"Ta bort bokningar", true, { "Tabortmarkerad1" })
         << right(u"Checka ut flera besökare", false, { "Utcheckning1" })
         << right(u"Arkivera besökare", false,
                { "miArchive", "Arkiverapost1", "Arkivera1", "Arkiveraallailistan1", "miAutoArchiveSettings",
                    "miAnonymizeArchive", "Aktiverapost1", "Aktiveratomdatum1", "Aktiveraallailistan1" })
         << right(u"Ta bort besökare", false, { "Tabortpost1", "Tabort1" })
         << right(u"Registerstädning", true, { "Flyttagamlabesktilltidigare1" })
         << right(u"Importera besök", true, { "miImportVisits" })
         << right(u"Importera besök inställningar", false, { "miImportVisitsSettings" })
         << right(u"Importera mottagare", true, { "miUpdateMottag" })
         << right(u"Importera mottagare inställningar", false, { "miImportMottag" })
         << right(u"Databas", false, { "Databas1" }) << right(u"Packa och reparera", true, { "Packa1" })
         << heading(u"Verktyg") << right(u"Layouteditor", false, { "LayoutEditor1" })
         << right(u"Rapporter", false, { "Rapporter2" }) << right(u"Statistik", true, { "Statistik1" })
         << right(u"Ersätt", true, { "ndradataflt1" }) << heading(u"Hjälpmenyn")
         << right(u"Uppdatera online", false, { "Uppdateraonline1" });
    return list;
}

QStringList DeclareRightsCatalogue(bool areasInUse)
{
    // DeclareRight appends, so a second declaration without this would list every entry twice.
    ClearRightsCatalogue();
    QStringList defaults;
    for (const CatalogueEntry& entry : RightsCatalogue(areasInUse)) {
        if (entry.right == u"-")
            DeclareRight(entry.right, entry.group, QString(), nullptr);
        else
            DeclareRight(entry.right, QString(), entry.granted ? QStringLiteral("1") : QString(), &defaults);
    }
    return defaults;
}

QList<QPair<QString, QString>> RenamedRights()
{
    // The new names are spelled as in RightsCatalogue, so that a renamed line is found under the
    // current name and keeps its stored flags.
    return {
        { QStringLiteral("Allmänna inställningar"), QStringLiteral("Inställningar") },
        { QStringLiteral("Utskriftsinställningar"), QStringLiteral("Utskrift") },
        { QStringLiteral("Foto & signatur"), QStringLiteral("Bildimport") },
        { QStringLiteral("Epostinställningar"), QStringLiteral("Epost") },
        { QStringLiteral("Ändra lösenord"), QStringLiteral("Byt lösenord") },
        { QStringLiteral("Ersätt datafältvärde globalt"), QStringLiteral("Ersätt") },
        { QStringLiteral("Rensa bort dubbletter"), QStringLiteral("Registerstädning") },
    };
}

// --- database rules -----------------------------------------------------------

QStringList RuleOperators()
{
    // This list is also the filter in DbRulesToCondition: an operator found here is written into
    // the SQL text as it stands, so an entry must be a valid SQL operator.
    return { QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"), QStringLiteral("<"),
        QStringLiteral(">="), QStringLiteral("<=") };
}

DbRulesCondition DbRulesToCondition(
    const QString& dbRules, const QStringList& allowedColumns, const QDate& today)
{
    // Each accepted rule adds one condition and one value, which keeps the "?" marks and the
    // values in step. Field ENAMN, operator "=" and value "and*" give "[ENAMN] LIKE ?" with the
    // value "AND%".
    DbRulesCondition result;
    QStringList conditions;
    const QStringList operators = RuleOperators();
    for (const RuleItem& rule : ParseDbRules(dbRules)) {
        const QString item = JoinDbRules({ rule });
        const QString& field = rule.field;
        QString op = rule.op;
        QString value = rule.value;

        QString column;
        for (const QString& allowed : allowedColumns) {
            if (TextEquals(allowed, field)) {
                // The SQL text gets the column's own spelling from the allowed list, never the
                // text of the rule.
                column = allowed;
                break;
            }
        }
        // The name is written between square brackets, so one that holds a bracket itself could
        // end the quoting early and is refused like an unknown field.
        if (column.isEmpty() || column.contains(u']') || column.contains(u'[')) {
            result.refused << item + QStringLiteral(": fältet finns inte i besökstabellen");
            continue;
        }
        if (!operators.contains(op)) {
            result.refused << item + QStringLiteral(": okänt villkor");
            continue;
        }
        // Only "=" takes wildcards. "A*B*" becomes "A%B%", since every star is exchanged once the
        // last character is a wildcard, while "A*B" stays an exact comparison. "A_1" goes to LIKE
        // unchanged, where "_" matches any one character.
        if (op == u"=" && !value.isEmpty()) {
            if (value.endsWith(u'*') || value.endsWith(u'%')) {
                op = QStringLiteral("LIKE");
                value.replace(u'*', u'%');
            } else if (value.contains(u'_')) {
                op = QStringLiteral("LIKE");
            }
        }
        // The date as a prefix also matches a column that holds a time after it. LIKE replaces the
        // operator that the rule named.
        if (TextEquals(value, QStringLiteral("{Dagens datum}"))) {
            op = QStringLiteral("LIKE");
            value = today.toString(QStringLiteral("yyyy-MM-dd")) + u'%';
        }
        conditions << QStringLiteral("[%1] %2 ?").arg(column, op);
        result.values << UpperCaseSwedish(value);
    }
    if (!result.refused.isEmpty()) {
        result.sql = QStringLiteral("1 = 0");
        // "1 = 0" has no "?", so values collected from the accepted rules must not remain to be
        // bound.
        result.values.clear();
        return result;
    }
    result.sql = conditions.join(QStringLiteral(" AND "));
    return result;
}

void SetDbRuleColumnSource(std::function<QStringList()> source)
{
    columnSource() = std::move(source);
}

QStringList DbRuleColumns()
{
    if (columnSource())
        return columnSource()();
    // The visit table of the open database; before the database is open there is none.
    const TfrmDbLite* module = frmDbLite();
    if (!module || !module->isConnected())
        return QStringList();
    // Skipping empty parts makes an empty name list give no columns instead of one column without
    // a name.
    return TableFieldNames(QStringLiteral("Besokare"), module->ADOConnection1())
        .split(u'\t', Qt::SkipEmptyParts);
}

QString VariablesOfRecord(const QString& advancedRecord)
{
    QString variables = GetRecordValue(QStringLiteral("Variables"), advancedRecord);
    // The order matters: separators become TAB first, and only then do the FE characters become
    // real semicolons. "A=1;B=2", FE, "3" gives A=1 and B=2;3; the other way round the second
    // value would be cut at its semicolon.
    variables.replace(u';', u'\t');
    variables.replace(QChar(0xFE), u';');
    return variables;
}
