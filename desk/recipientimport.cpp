/*
 * Moves the import settings between the ini file and the wizard's record text. The main record is
 * spread over one ident per value, driven in both directions by the table in mappings, while the
 * alternative record is folded into a single line and unfolded again. Both ways keep the password
 * encrypted in the file and readable in the record. The same table also tells the unfolding which
 * pieces begin a new line of the record, so it affects both formats.
 */
#include "recipientimport.h"

#include "reports/importwizard.h"

#include "data/notes.h"

#include "foundation/inifile.h"
#include "foundation/records.h"

#include <QStringList>

namespace {

// How a value is kept in the ini file; reading and writing must pick the same form for a key,
// which is why the form sits in the table and not in the two functions.
enum class Form { Text, Encrypted, List };

// The key is held by reference, so it must refer to a constant that lives as long as the program,
// as those in RecipientImportKeys do.
struct Mapping {
    const DeskKey& key;
    const char* recordKey;
    Form form;
};

// A new record key needs a row here. Without it the value is neither read nor written, and
// AlternativeRecordFromStored would take its line for a continuation of the value before it.
const QList<Mapping>& mappings()
{
    using namespace RecipientImportKeys;
    static const QList<Mapping> list = {
        { Database, "Database", Form::Text },       { DataType, "DataType", Form::Text },
        { Login, "UserID", Form::Text },            { Password, "Password", Form::Encrypted },
        { FieldNames, "FieldNamesIncluded", Form::Text }, { Delimiter, "Delimiter", Form::Text },
        { Method, "ImportMethod", Form::Text },     { Table, "Table", Form::Text },
        { Sql, "SQL", Form::Text },                 { Definitions, "FieldDefinitions", Form::List },
        { UpdateId, "UpdateID", Form::Text },       { UpdateFields, "UpdateFields", Form::List },
    };
    return list;
}

const QChar kLineBreak(0x00FF);
const QString kCrLf = QStringLiteral("\r\n");

bool isRecordKey(const QString& name)
{
    for (const Mapping& m : mappings()) {
        if (name.compare(QLatin1String(m.recordKey), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

QString ReadRecipientImportSettings()
{
    QString record;
    for (const Mapping& m : mappings()) {
        const QString section = m.key.sectionText();
        const QString ident = m.key.nameText();
        QString value;
        switch (m.form) {
        case Form::Text:
            value = ReadSetting(section, ident, QString());
            break;
        case Form::Encrypted:
            value = ReadSettingDecrypted(section, ident, QString());
            break;
        case Form::List:
            value = ReadSettingListExact(section, ident, QString());
            break;
        }
        record = SetImportSetting(record, QString::fromLatin1(m.recordKey), value);
    }
    return record;
}

// Writes all twelve keys whatever the record holds, so the caller passes a complete record and not
// just the changed values.
bool WriteRecipientImportSettings(const QString& record, QString* error)
{
    bool ok = true;
    for (const Mapping& m : mappings()) {
        const QString section = m.key.sectionText();
        const QString ident = m.key.nameText();
        const QString value = ImportSetting(record, QString::fromLatin1(m.recordKey));
        bool written = false;
        switch (m.form) {
        case Form::Text:
            written = WriteSetting(section, ident, value);
            break;
        case Form::Encrypted:
            written = WriteSettingEncrypted(section, ident, value);
            break;
        case Form::List:
            written = WriteSettingListExact(section, ident, value);
            break;
        }
        // Only the first failure is reported, with the ini ident and not the record key in front,
        // as "Databas: " and the reason; the loop goes on with the remaining keys.
        if (!written && ok) {
            ok = false;
            if (error)
                *error = QStringLiteral("%1: %2").arg(ident, LastSettingsError());
        }
    }
    return ok;
}

QString AlternativeRecordToStored(const QString& record)
{
    QString out = record;
    // The password stays encrypted on disk here too; without a key it is left out.
    const QString password = ImportSetting(out, QStringLiteral("Password"));
    if (!password.isEmpty())
        out = SetImportSetting(out, QStringLiteral("Password"), EncryptSetting(password));
    // Folding comes last, after the password has been replaced in the record's normal form.
    // "Database=a", CRLF, "Table=b", CRLF becomes "Database=a", U+00FF, "Table=b", U+00FF.
    return out.replace(kCrLf, QString(kLineBreak));
}

QString AlternativeRecordFromStored(const QString& stored)
{
    // A value's own line breaks (the selection's) are the same character as
    // the record's: a piece that does not begin with a key of the record
    // belongs to the value before it.
    QStringList lines;
    for (const QString& piece : stored.split(kLineBreak)) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        // With the pieces "SQL=select a", "from t where b=1" and "Table=x", the second has a "="
        // but "from t where b" is no record key, so it is joined to the SQL line again, with
        // U+00FF between; "Table=x" starts a new line.
        if (!lines.isEmpty() && (eq <= 0 || !isRecordKey(piece.left(eq))))
            lines.last() += kLineBreak + piece;
        else if (!piece.isEmpty())
            lines.append(piece);
    }
    // The break that ended the stored record leaves an empty last piece, which the loop has joined
    // to the last line as a lone U+00FF. It is cut off here, since the record gets its closing
    // CRLF below.
    while (!lines.isEmpty() && lines.last().endsWith(kLineBreak))
        lines.last().chop(1);
    QString record = lines.isEmpty() ? QString() : lines.join(kCrLf) + kCrLf;
    const QString password = ImportSetting(record, QStringLiteral("Password"));
    if (!password.isEmpty())
        record = SetImportSetting(record, QStringLiteral("Password"), DecryptSetting(password));
    return record;
}

QString ReadRecipientImportAlternative()
{
    const DeskKey& key = RecipientImportKeys::Alternative;
    return AlternativeRecordFromStored(ReadSetting(key.sectionText(), key.nameText(), QString()));
}

bool WriteRecipientImportAlternative(const QString& record)
{
    const DeskKey& key = RecipientImportKeys::Alternative;
    return WriteSetting(key.sectionText(), key.nameText(), AlternativeRecordToStored(record));
}

RecipientSyncSettings ReadRecipientSyncSettings()
{
    using namespace RecipientImportKeys;
    RecipientSyncSettings s;
    s.active = ReadSettingBool(SyncActive.sectionText(), SyncActive.nameText(), false);
    s.timeStampField = ReadSetting(SyncTimeStamp.sectionText(), SyncTimeStamp.nameText(), QString());
    s.lastChange = ReadSetting(SyncLastChange.sectionText(), SyncLastChange.nameText(), QString());
    return s;
}

bool WriteRecipientSyncSettings(const RecipientSyncSettings& s)
{
    using namespace RecipientImportKeys;
    // All three writes run before the results are combined; calling them inside the && would skip
    // the rest after a failure.
    const bool a = WriteSettingBool(SyncActive.sectionText(), SyncActive.nameText(), s.active, false);
    const bool b = WriteSetting(SyncTimeStamp.sectionText(), SyncTimeStamp.nameText(), s.timeStampField);
    const bool c = WriteSetting(SyncLastChange.sectionText(), SyncLastChange.nameText(), s.lastChange);
    return a && b && c;
}

// The method is compared with case, so "update" is not ready. An empty "UpdateFields" does not
// prevent readiness.
bool RecipientRecordReadyForUpdate(const QString& record)
{
    return !ImportSetting(record, QStringLiteral("Database")).isEmpty()
        && !ImportSetting(record, QStringLiteral("FieldDefinitions")).isEmpty()
        && ImportSetting(record, QStringLiteral("ImportMethod")) == QLatin1String("Update")
        && !ImportSetting(record, QStringLiteral("UpdateID")).isEmpty();
}

// The flag governs two entries: without it both "wantsemail" and "Photo" are left out, which gives
// nine columns instead of eleven. Each entry ends with a TAB, the last one too.
QString RecipientImportFields(bool withPhoto)
{
    static const char16_t* const fields[][2] = {
        { u"id_mottag", u"Id" },        { u"enamn", u"Efternamn" }, { u"fnamn", u"Förnamn" },
        { u"comdep", u"Avdelning" },     { u"telefon", u"Telefon" }, { u"extra", u"Extra" },
        { u"extra2", u"Extra2" },        { u"email", u"E-post" },    { u"ant", u"Anteckningar" },
        { u"wantsemail", u"Vill ha e-post" },
    };
    QString list;
    for (const auto& [field, fallback] : fields) {
        const QString name = QString::fromUtf16(field);
        if (!withPhoto && name == QLatin1String("wantsemail"))
            continue;
        // The configured caption wins and the built-in one fills in when it is empty, so "enamn"
        // without a caption gives "enamn=Efternamn".
        const QString caption = GetRecordValue(name, RecipientCaptions);
        list += name + QLatin1Char('=') + (caption.isEmpty() ? QString::fromUtf16(fallback) : caption) + QLatin1Char('\t');
    }
    if (withPhoto)
        list += QStringLiteral("Photo=Foto\t");
    return list;
}
