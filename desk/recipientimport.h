#pragma once
// The recipient import's saved settings, between the ini file and the data
// import wizard's settings record (reports/importwizard.h).
//
// The section "Importera mottagare" holds the record key by key (its own
// Swedish idents, the password in the encrypted form, the templates and the
// update fields as lists that keep a ";" of their own). "Alternativ källa"
// holds a whole second record on one line, each line break as the character
// U+00FF, its password encrypted as well. "Synkronisera mottagare" holds the
// three values of a synchronising import, kept as they are read.
#include <QString>

#include "desk/desksettings.h"

namespace RecipientImportKeys {
using S = KeyScope;
// clang-format off
inline constexpr DeskKey Database        { u"Importera mottagare", u"Databas", S::Shared, u"", u"" };
inline constexpr DeskKey DataType        { u"Importera mottagare", u"Datatyp", S::Shared, u"", u"" };
inline constexpr DeskKey Login           { u"Importera mottagare", u"Login", S::Shared, u"", u"" };
inline constexpr DeskKey Password        { u"Importera mottagare", u"Lösenord", S::Shared, u"", u"" };
inline constexpr DeskKey FieldNames      { u"Importera mottagare", u"Fältnamn inkluderade", S::Shared, u"", u"" };
inline constexpr DeskKey Delimiter       { u"Importera mottagare", u"Avgänsare", S::Shared, u"", u"" };
inline constexpr DeskKey Method          { u"Importera mottagare", u"Importmetod", S::Shared, u"", u"" };
inline constexpr DeskKey Table           { u"Importera mottagare", u"Tabell", S::Shared, u"", u"" };
inline constexpr DeskKey Sql             { u"Importera mottagare", u"SQL", S::Shared, u"", u"" };
inline constexpr DeskKey Definitions     { u"Importera mottagare", u"Fältdefinitioner", S::Shared, u"", u"" };
inline constexpr DeskKey UpdateId        { u"Importera mottagare", u"UpdateringsID", S::Shared, u"", u"" };
inline constexpr DeskKey UpdateFields    { u"Importera mottagare", u"Updateringsfält", S::Shared, u"", u"" };
inline constexpr DeskKey Alternative     { u"Importera mottagare", u"Alternativ källa", S::Shared, u"", u"" };
inline constexpr DeskKey SyncActive      { u"Synkronisera mottagare", u"Aktiv", S::Shared, u"0", u"" };
inline constexpr DeskKey SyncTimeStamp   { u"Synkronisera mottagare", u"Tidsmärkningsfält", S::Shared, u"", u"" };
inline constexpr DeskKey SyncLastChange  { u"Synkronisera mottagare", u"Senaste ändring", S::Shared, u"", u"" };
// clang-format on
} // namespace RecipientImportKeys

struct RecipientSyncSettings {
    bool active = false;
    QString timeStampField;
    QString lastChange;
};

// The record from "Importera mottagare" (the password decrypted).
QString ReadRecipientImportSettings();
// Writes the record into "Importera mottagare"; false with the reason when a
// value could not be written (the others are written all the same).
bool WriteRecipientImportSettings(const QString& record, QString* error = nullptr);

// The alternative record and back; the stored form on its own for tests.
QString ReadRecipientImportAlternative();
bool WriteRecipientImportAlternative(const QString& record);
QString AlternativeRecordToStored(const QString& record);
QString AlternativeRecordFromStored(const QString& stored);

RecipientSyncSettings ReadRecipientSyncSettings();
bool WriteRecipientSyncSettings(const RecipientSyncSettings& settings);

// The record is set up for the unattended update: "Database" and
// "FieldDefinitions" given, "ImportMethod" exactly "Update", an "UpdateID".
bool RecipientRecordReadyForUpdate(const QString& record);

// The recipient columns of the import in their order, each "name=caption"
// (captions of Mottag's columns); with the photo for the settings command.
QString RecipientImportFields(bool withPhoto);
