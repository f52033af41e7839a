// The recipient import of the main window: the "Importera mottagare" menu,
// the saved update ("Uppdatera", also run by the unattended modes) and the
// settings command with its two variants (another saved source, or without
// saving). The wizard prepares the source; the rows are written by the data
// layer in one transaction (data/tableimport.h), so an import that cannot
// open its source, or that empties the table and brings nothing, leaves
// Mottag as it was.
#include "form1.h"

#include "desk/commands.h"
#include "desk/entry.h"
#include "desk/recipientimport.h"
#include "desk/rights.h"

#include "reports/importwizard.h"
#include "reports/ui/importdatawizard.h"

#include "reports/ui/connectionlost.h"
#include "data/datahooks.h"
#include "data/dataset.h"
#include "data/tableimport.h"

#include "foundation/logfile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/ui/statuswindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QRadioButton>

namespace {

// "Alternativ källa", as last read or written.
QString alternativeRecord;

// Puts the caller's record back when the command ends, whichever way.
class RecordSetAside {
public:
    RecordSetAside(bool active, const QString& replacement)
        : active_(active)
    {
        if (!active_)
            return;
        saved_ = ImportWizardState().settings;
        ImportWizardState().settings = replacement;
    }
    ~RecordSetAside()
    {
        if (active_)
            ImportWizardState().settings = saved_;
    }
    RecordSetAside(const RecordSetAside&) = delete;
    RecordSetAside& operator=(const RecordSetAside&) = delete;

private:
    bool active_;
    QString saved_;
};

// The directory may be a source while the wizard runs; the wizard is freed after.
class WizardRun {
public:
    WizardRun() { ImportWizardState().allowDirectory = true; }
    ~WizardRun()
    {
        ImportWizardState().allowDirectory = false;
        FreeImportDataWizard();
    }
    WizardRun(const WizardRun&) = delete;
    WizardRun& operator=(const WizardRun&) = delete;
};

} // namespace

void TForm1::loadRecipientImportSettings()
{
    ImportWizardState().settings = ReadRecipientImportSettings();
    ImportWizardState().syncTimeStampField = ReadRecipientSyncSettings().timeStampField;
    alternativeRecord = ReadRecipientImportAlternative();
}

void TForm1::createRecipientImportMenu(QMenu* data)
{
    auto* menu = new QMenu(QStringLiteral("Importera mottagare"), this);
    registerCommand(Command::Importeramottagare1, menu->menuAction());
    const auto add = [this, menu](Command c, const QString& caption) {
        QAction* action = menu->addAction(caption);
        registerCommand(c, action);
        return action;
    };
    add(Command::miUpdateMottag, QStringLiteral("Uppdatera"));
    add(Command::miImportMottag, QStringLiteral("Inställningar..."));
    registerCommand(Command::miImportMottagSep, menu->addSeparator());
    add(Command::miImportMottagAlternative, QStringLiteral("Importera från alternativ källa..."));
    add(Command::miImportMottagNoSave, QStringLiteral("Importera utan att spara inställningar..."));
    data->insertMenu(command(Command::miImportTervalon), menu);
    Importeramottagare1Click();

    connect(menu, &QMenu::aboutToShow, this, &TForm1::Importeramottagare1Click);
    connect(command(Command::miUpdateMottag), &QAction::triggered, this, [this] {
        QString error;
        miUpdateMottagClick(false, &error);
    });
    connect(command(Command::miImportMottag), &QAction::triggered, this, &TForm1::miImportMottagClick);
    connect(command(Command::miImportMottagAlternative), &QAction::triggered, this,
            &TForm1::miImportMottagAlternativeClick);
    connect(command(Command::miImportMottagNoSave), &QAction::triggered, this, &TForm1::miImportMottagNoSaveClick);
}

void TForm1::Importeramottagare1Click()
{
    const bool shift = QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    for (Command c : { Command::miImportMottagSep, Command::miImportMottagAlternative, Command::miImportMottagNoSave })
        setCommandVisible(c, shift);
    // The variants run the settings command and follow its state.
    setCommandEnabled(Command::miImportMottagAlternative, commandEnabled(Command::miImportMottag));
    setCommandEnabled(Command::miImportMottagNoSave, commandEnabled(Command::miImportMottag));
}

bool TForm1::RecipientUpdateReady() const
{
    return HasRight(QStringLiteral("Importera mottagare")) && RecipientRecordReadyForUpdate(ImportWizardState().settings);
}

// The wizard's open query into Mottag; the counts go to the user, or to the
// mode's log when no one is there.
bool TForm1::runRecipientImport(bool update, bool emptyFirst, bool unattended, QString* error)
{
    TdlgImportDataWizard* wizard = ImportDataWizard();
    if (!wizard || !wizard->query()->isActive()) {
        *error = QStringLiteral("Importkällan är inte öppen");
        return false;
    }
    const ImportWizardResults& state = ImportWizardState();
    if (emptyFirst && !unattended)
        ShowStatus(QStringLiteral("Tömmer tabell %1...").arg(QStringLiteral("Mottag")));
    // The wizard leaves the update fields empty when every field is ticked;
    // the data layer updates exactly the fields it is given.
    const QString updateFields = state.updateFields.isEmpty() ? RecordKeys(state.fieldDefinitions) : state.updateFields;
    const ImportCounts counts = ImportRecipientRows(state.fieldDefinitions, *wizard->query(),
                                                    update ? state.updateId : QString(),
                                                    update ? updateFields : QString(), emptyFirst);
    if (emptyFirst && !unattended)
        CloseStatus();
    QString text = QStringLiteral("Mottagare: %1 lästa, %2").arg(counts.read).arg(counts.summary());
    if (!counts.ok())
        text = QStringLiteral("Importen av mottagare misslyckades, Mottag är oförändrad: %1. %2").arg(counts.error, text);
    const bool ok = counts.ok() && counts.failed == 0;
    if (!ok)
        *error = text;
    if (unattended) {
        if (const ModeWord* word = FindModeWord(argumentText()))
            AppendLog(text, false, word->logFile);
    } else {
        MsgBox(text, MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONWARNING));
    }
    if (counts.ok())
        fetchVisitList();
    return ok;
}

bool TForm1::miUpdateMottagClick(bool unattended, QString* error)
{
    if (!commandEnabled(Command::miUpdateMottag)) {
        *error = QStringLiteral("Uppdateringen av mottagare är inte inställd eller behörighet saknas");
        return false;
    }
    WizardRun run;
    // The saved settings drive the wizard without its window, also from the menu.
    const bool finished = RunImportDataWizard(RecipientImportFields(false), QString(), false, QString(), true);
    TdlgImportDataWizard* wizard = ImportDataWizard();
    if (!finished) {
        const QStringList why = wizard ? wizard->errors() : QStringList();
        *error = QStringLiteral("Importkällan kunde inte läsas")
            + (why.isEmpty() ? QString() : QStringLiteral(": ") + why.join(QStringLiteral("; ")));
        if (!unattended)
            MsgBox(*error, MB_OK | MB_ICONERROR);
        return false;
    }
    if (!wizard->updateChosen()) {
        *error = QStringLiteral("Importmetoden är inte Uppdatera");
        return false;
    }
    return runRecipientImport(true, false, unattended, error);
}

// variant: 0 the saved settings, 1 the alternative source, 2 without saving.
void TForm1::recipientSettingsCommand(int variant)
{
    if (!ProgramFileReachable())
        return;
    {
        RecordSetAside aside(variant != 0, variant == 1 ? alternativeRecord : QString());
        WizardRun run;
        if (!RunImportDataWizard(RecipientImportFields(true), QString(), false, QString(), false))
            return;
        setCommandEnabled(Command::miUpdateMottag, RecipientUpdateReady());
        TdlgImportDataWizard* wizard = ImportDataWizard();
        const bool update = wizard->updateChosen();
        // The emptying belongs to the import's own transaction.
        const bool emptyFirst = wizard->emptyFirstChosen();
        if (!ProgramFileReachable())
            return;
        const QString record = ImportWizardState().settings;
        if (variant == 1) {
            alternativeRecord = record;
            WriteRecipientImportAlternative(record); // a failed write is not the import's concern
        } else if (variant == 0) {
            QString why;
            const bool saved
                = WriteRecipientImportSettings(record, &why) && WriteRecipientSyncSettings(ReadRecipientSyncSettings());
            if (!saved)
                MsgBox(QStringLiteral("Inställningarna kunde inte sparas: %1").arg(why), MB_OK | MB_ICONWARNING);
        }
        if (!RecipientUpdateReady()
            || MsgBox(QStringLiteral("Vill du uppdatera mottagare nu?"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
            QString error;
            runRecipientImport(update, emptyFirst, false, &error);
        }
    }
    // "Uppdatera" runs the record that is saved, whatever the variant showed.
    setCommandEnabled(Command::miUpdateMottag, RecipientUpdateReady());
}

void TForm1::miImportMottagClick()
{
    recipientSettingsCommand(0);
}

void TForm1::miImportMottagAlternativeClick()
{
    recipientSettingsCommand(1);
}

void TForm1::miImportMottagNoSaveClick()
{
    recipientSettingsCommand(2);
}
