#pragma once
// The settings of the general settings dialog ("Inställningar"), each once:
// the control that shows it, its ini section and key, whether it is kept per
// workstation, its default and how the control shows and takes it back.
// The dialog (records/ui/settingsdialog.h) fills and reads its controls by
// walking this table; ReadGeneralSettings and WriteGeneralSettings move the
// same values between the table and the ini file.
//
// Values travel as stored texts keyed by control name: "1"/"0" for switches,
// decimal numbers, TAB lists (";" in the file), folders as absolute paths
// with a trailing separator (program-relative in the file).
#include <QList>
#include <QMap>
#include <QString>

enum class GeneralSettingKind {
    Check,          // a check box
    Index,          // the radio group's index
    Folder,         // an edit with a folder browser
    Interval,       // "Uppdatera automatiskt" and its seconds: signed seconds
    ExternalSeconds, // "Aktivera" of the external files and their seconds: 0 off
    PrinterButton,  // "(Används ej)" and the printer buttons: index, -1 none
    Errand,         // the errand box's text
    CopyFields,     // return-visit fields: empty means all
    GroupFields,    // fields copied to the next group member
    IdentityFields, // shown only; changed through its own chooser
    RecipientFormat // the held display format, shown with captions
};

struct GeneralSetting {
    const char16_t* control;
    const char16_t* section;
    const char16_t* key;
    bool workstation;
    const char16_t* defaultValue;
    GeneralSettingKind kind;

    QString controlName() const { return QString::fromUtf16(control); }
    QString sectionText() const { return QString::fromUtf16(section); }
    QString keyText() const { return QString::fromUtf16(key); }
    QString defaultText() const;
    // The ident in the file: the key, or the computer name, a blank and the key.
    QString ident() const;
};

const QList<GeneralSetting>& GeneralSettingsTable();
const GeneralSetting* FindGeneralSetting(const QString& control);

using GeneralSettingValues = QMap<QString, QString>;

// Every setting of the table as stored (defaults where the file has none).
GeneralSettingValues ReadGeneralSettings();
// Writes every value the map holds for a setting that is taken back (the
// identity fields are not); false when a write failed, with the reason.
bool WriteGeneralSettings(const GeneralSettingValues& values, QString* error = nullptr);

// "Updatera databas" as shown: checked and the interval; and taken back.
void ShowRefreshInterval(int stored, bool* checked, int* seconds);
int TakeRefreshInterval(bool checked, int seconds);

// The field check lists. fields: the person fields in order (TAB list);
// enabled: one flag per field. Shown: which items are checked.
QList<bool> CopyFieldChecks(const QString& fields, const QString& stored);
QList<bool> GroupFieldChecks(const QString& fields, const QString& stored);
QString TakeCopyFields(const QString& fields, const QList<bool>& enabled, const QList<bool>& checked);
QString TakeGroupFields(const QString& fields, const QList<bool>& enabled, const QList<bool>& checked);
// enamn and fnamn are always on, whatever the visit dialog hides.
bool IsFixedIdentityField(const QString& field);

inline const QString kDefaultRecipientFormat = QStringLiteral("{fnamn} {enamn} {comdep}");
