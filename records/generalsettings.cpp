/*
 * Moves the general settings between the ini file and a map of texts keyed by control name, and
 * converts those texts to and from what the dialog shows. One table drives both directions: the
 * kind of a row selects how its value is read, and the same kind selects how it is written, so the
 * two branch chains must stay in step. The interval and field list functions below touch no file;
 * they come in Show/Take or Checks/Take pairs that undo each other.
 */
#include "records/generalsettings.h"

#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/text.h"

using K = GeneralSettingKind;

namespace {

constexpr bool W = true;  // per workstation
constexpr bool S = false; // shared

// clang-format off
const QList<GeneralSetting> kTable = {
    // Allmänt
    { u"edNewPers",             u"Inställning",   u"Kontrollera unik person fält",             W, u"",      K::IdentityFields },
    { u"cbUniquePerson",        u"Inställning",   u"Kontrollera unik person",                  W, u"1",     K::Check },
    { u"cbRecipientRequired",   u"Inställningar", u"Mottagare måste anges vid nyregistrering", S, u"0",     K::Check },
    { u"cbAutoFill",            u"Inställning",   u"Autosök",                                  W, u"1",     K::Check },
    { u"edMotField",            u"Utseende",      u"Formatera mottagarfält",                   S, u"{fnamn} {enamn} {comdep}", K::RecipientFormat },
    { u"cbRecipientIdEditable", u"Inställningar", u"MottagarID kan redigeras",                 S, u"0",     K::Check },
    { u"cbFetchAllRecipients",  u"Utseende",      u"Hämta alla poster i mottagare",            W, u"1",     K::Check },
    { u"cbFetchAllActive",      u"Utseende",      u"Hämta alla poster i aktiva",               W, u"1",     K::Check },
    { u"cbTabCounts",           u"Utseende",      u"Visa antal i flikar",                      S, u"0",     K::Check },
    { u"edAutoUpdate",          u"Inställningar", u"Updatera databas",                         S, u"0",     K::Interval },
    { u"cbCheckInPrintButton",  u"Utskrift",      u"Checkinskrivarknapp",                      W, u"-1",    K::PrinterButton },
    { u"cbPrintReCheckIns",     u"Utskrift",      u"Skriv ut återincheckade",                  W, u"1",     K::Check },
    // Förval
    { u"cbArende",              u"Utseende",      u"StandardÄrende",                           W, u"",      K::Errand },
    { u"rgDateType",            u"Inställningar", u"Nyregistrering Datum typ",                 S, u"1",     K::Index },
    { u"cbNewCheckIn",          u"Inställningar", u"Nyregistrering Checka in",                 S, u"0",     K::Check },
    { u"cbNewAlert",            u"Inställningar", u"Nyregistrering Avisera besökare",          S, u"0",     K::Check },
    { u"cklCopyFields",         u"Inställningar", u"Återbesöksfält",                           S, u"",      K::CopyFields },
    // Grupp
    { u"cklGroupFields",        u"Inställningar", u"Gruppfält",                                S, u"",      K::GroupFields },
    // Sökvägar: the defaults below the program folder
    { u"edLayoutFolder",        u"Sökväg",        u"Layout",                                   S, u"\\layout\\",    K::Folder },
    { u"edImageFolder",         u"Sökväg",        u"Bild katalog",                             S, u"\\Image\\",     K::Folder },
    { u"edStatisticsFolder",    u"Sökväg",        u"Statistik",                                S, u"\\Statistik\\", K::Folder },
    { u"edReportFolder",        u"Sökväg",        u"Rapporter",                                S, u"\\Rapporter\\", K::Folder },
    // Importera externa filer
    { u"edExDir",               u"Externafiler",  u"Katalog",                                  S, u"\\vmv_res\\",  K::Folder },
    { u"seExIntervall",         u"Externafiler",  u"Sekunder",                                 S, u"0",     K::ExternalSeconds },
    // Övrigt
    { u"cbNoEscorts",           u"Inställningar", u"Ledsagare används ej",                     S, u"1",     K::Check },
    { u"cbNoAddresses",         u"Inställningar", u"Adresser används ej",                      S, u"1",     K::Check },
    { u"cbNoNotes",             u"Inställningar", u"Anteckningar används ej",                  S, u"0",     K::Check },
};
// clang-format on

bool isList(K kind) { return kind == K::CopyFields || kind == K::GroupFields || kind == K::IdentityFields; }
// The reader and the writer both ask this, so a number kind left out here would travel as plain
// text in both directions, without the conversion to an integer.
bool isNumber(K kind)
{
    return kind == K::Index || kind == K::Interval || kind == K::ExternalSeconds || kind == K::PrinterButton;
}

} // namespace

QString GeneralSetting::defaultText() const { return QString::fromUtf16(defaultValue); }

// On a computer named DESK1 the key "Autosök" becomes "DESK1 Autosök", so workstations that share
// a file keep separate values. Shared settings use the bare key.
QString GeneralSetting::ident() const
{
    return workstation ? ComputerName() + QLatin1Char(' ') + keyText() : keyText();
}

// The table is filled during start-up, so static initialisers in other source files must not rely
// on it.
const QList<GeneralSetting>& GeneralSettingsTable() { return kTable; }

// Matches the control name exactly, case included. The pointer leads into the constant table, so
// the caller must not delete it; an unknown name gives nullptr.
const GeneralSetting* FindGeneralSetting(const QString& control)
{
    for (const GeneralSetting& s : kTable) {
        if (s.controlName() == control)
            return &s;
    }
    return nullptr;
}

GeneralSettingValues ReadGeneralSettings()
{
    GeneralSettingValues values;
    for (const GeneralSetting& s : kTable) {
        // Switches and numbers pass through their typed readers, so the map gets "1"/"0" and plain
        // decimals, with the table's default text converted to the same type first.
        QString value;
        if (s.kind == K::Check)
            value = ReadSettingBool(s.sectionText(), s.ident(), s.defaultText() == QLatin1String("1"))
                ? QStringLiteral("1")
                : QStringLiteral("0");
        else if (isNumber(s.kind))
            value = QString::number(ReadSettingInt(s.sectionText(), s.ident(), s.defaultText().toInt()));
        else if (isList(s.kind))
            value = ReadSettingList(s.sectionText(), s.ident(), s.defaultText());
        else if (s.kind == K::Folder) {
            // The default takes the same path as a stored folder: expanded, closed with a
            // separator, then resolved. An empty entry skips these steps and stays empty, which
            // keeps "no folder" apart from a real path.
            const QString stored = ReadSetting(s.sectionText(), s.ident(), s.defaultText());
            value = stored.isEmpty() ? QString() : ResolvePath(AddTrailingBackslash(ExpandPath(stored)));
        } else
            value = ReadSetting(s.sectionText(), s.ident(), s.defaultText());
        values.insert(s.controlName(), value);
    }
    return values;
}

bool WriteGeneralSettings(const GeneralSettingValues& values, QString* error)
{
    bool ok = true;
    for (const GeneralSetting& s : kTable) {
        // A control missing from the map leaves its entry in the file untouched, so a partial map
        // is allowed. The identity fields are skipped even when the map holds them, as it does
        // straight after reading.
        if (s.kind == K::IdentityFields || !values.contains(s.controlName()))
            continue;
        // Only exactly "1" counts as on for a switch, and text that is no number is written as 0
        // for the number kinds.
        const QString value = values.value(s.controlName());
        bool written = false;
        if (s.kind == K::Check)
            written = WriteSettingBool(s.sectionText(), s.ident(), value == QLatin1String("1"),
                                       s.defaultText() == QLatin1String("1"));
        else if (isNumber(s.kind))
            written = WriteSettingInt(s.sectionText(), s.ident(), value.toInt(), s.defaultText().toInt());
        else if (isList(s.kind))
            written = WriteSettingList(s.sectionText(), s.ident(), value);
        else if (s.kind == K::Folder)
            written = WriteSetting(s.sectionText(), s.ident(), value.isEmpty() ? value : MakeRelativePath(value));
        else
            written = WriteSetting(s.sectionText(), s.ident(), value);
        // A failure does not stop the loop: the remaining settings are still written, and after
        // several failures the error text is that of the last one.
        if (!written) {
            ok = false;
            if (error)
                *error = LastSettingsError();
        }
    }
    return ok;
}

// The sign carries the switch and the size the seconds, so switching off does not lose the
// interval: 30 shows checked with 30, -30 unchecked with 30, and 0 unchecked with 60. Both
// pointers must be valid.
void ShowRefreshInterval(int stored, bool* checked, int* seconds)
{
    *checked = stored > 0;
    *seconds = stored > 0 ? stored : stored < 0 ? -stored : 60;
}

int TakeRefreshInterval(bool checked, int seconds)
{
    // The seconds must be above 0 here, since a stored 0 or less is shown as off.
    if (checked)
        return seconds;
    // Off with the standard 60 seconds goes back to the plain default 0; off with 45 is kept as
    // -45, which is shown as 45 again.
    return seconds == 60 ? 0 : -seconds;
}

bool IsFixedIdentityField(const QString& field)
{
    return TextEquals(field, QStringLiteral("enamn")) || TextEquals(field, QStringLiteral("fnamn"));
}

namespace {

bool listHolds(const QString& list, const QString& field)
{
    const int count = TabFieldCount(list);
    for (int i = 0; i < count; ++i) {
        if (TextEquals(TabField(i, list), field))
            return true;
    }
    return false;
}

} // namespace

QList<bool> CopyFieldChecks(const QString& fields, const QString& stored)
{
    QList<bool> checks;
    // A stored list without entries means all. Otherwise a field is checked when it is listed or
    // is one of the two names, so a stored "foretag" checks foretag, enamn and fnamn.
    const bool all = TabFieldCount(stored) == 0;
    for (int i = 0; i < TabFieldCount(fields); ++i) {
        const QString field = TabField(i, fields);
        checks << (all || listHolds(stored, field) || IsFixedIdentityField(field));
    }
    return checks;
}

// Here an empty stored list means that no field is checked, unlike the copy fields, and the names
// get no special treatment.
QList<bool> GroupFieldChecks(const QString& fields, const QString& stored)
{
    QList<bool> checks;
    for (int i = 0; i < TabFieldCount(fields); ++i)
        checks << listHolds(stored, TabField(i, fields));
    return checks;
}

QString TakeCopyFields(const QString& fields, const QList<bool>& enabled, const QList<bool>& checked)
{
    // Every item checked, the ones that cannot be changed too: stored empty,
    // which means all (and takes fields added later as well), so confirming
    // the dialog unchanged never narrows "all" to the fields shown today.
    const int count = TabFieldCount(fields);
    // Flags missing from a short list count as unchecked, so such a list is never taken for "all".
    // An empty field list does give the empty text.
    bool all = true;
    for (int i = 0; i < count; ++i)
        all = all && checked.value(i);
    if (all)
        return QString();
    // The names go in first whatever their flags say, and the loop passes over them so that they
    // are not listed twice.
    QString list = QStringLiteral("enamn\tfnamn\t");
    for (int i = 0; i < count; ++i) {
        const QString field = TabField(i, fields);
        // A checked field that is disabled is left out here, although its check did count in the
        // test for "all" above.
        if (!IsFixedIdentityField(field) && enabled.value(i) && checked.value(i))
            list += field + QLatin1Char('\t');
    }
    return list;
}

QString TakeGroupFields(const QString& fields, const QList<bool>& enabled, const QList<bool>& checked)
{
    // With nothing taken the text stays empty, which GroupFieldChecks reads back as no field
    // checked.
    QString list;
    for (int i = 0; i < TabFieldCount(fields); ++i) {
        if (enabled.value(i) && checked.value(i))
            list += TabField(i, fields) + QLatin1Char('\t');
    }
    return list;
}
