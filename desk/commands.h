#pragma once
// Every command of the main window (menu item, tool button, pop-up item or
// control whose state the rights and the current row decide), addressed by
// one enumerator named after its component. A misspelt command does not
// compile; the component name is the enumerator's own spelling, so the rights
// file and translations keep the names they always had.
#include <QHashFunctions>
#include <QString>

#include <optional>

// clang-format off
#define ZZ_DESK_COMMANDS(X) \
    X(Databas1) X(Packa1) X(Skrivutlista1) X(Anvndare1) X(Behrighet1) X(miChangePassword) \
    X(Loggaut1) X(Avsluta1) X(Mottagare1) X(renden1) X(miDataFields) \
    X(miPersonAlertMainSep) X(miPersonAlertMain) X(miPersonStatus) X(miPersonStatusSep) X(Utcheckning1) \
    X(Tabort1) X(Flyttagamlabesktilltidigare1) X(miImportVisits) X(miImportVisitsSettings) X(miUpdateMottag) \
    X(miImportMottag) X(miImportTervalon) X(Importeraavancerat1) X(Exporteradata1) X(miArchive) \
    X(Importeramottagare1) X(miImportMottagAlternative) X(miImportMottagNoSave) X(miImportMottagSep) \
    X(Arkivera1) X(Arkiveraallailistan1) X(miActivate) X(Aktiveratomdatum1) X(Aktiveraallailistan1) \
    X(Instllningar1) X(Utskrift1) X(Fotosignatur2) X(Epostinstllningar1) X(miAlertSettings) \
    X(miExportEventDataSettings) X(Lsare1) X(Lsareplugininstllningar1) X(miIOUnits) X(miRcoM5) \
    X(miWiFi) X(miAlarmSettings) X(miAutoSepJobs) X(miAutoCheckoutSettings) X(miAutoArchiveSettings) \
    X(miAnonymizeArchive) X(miOptionals) X(miSystemMantinance) X(LayoutEditor1) X(Rapporter2) \
    X(Statistik1) X(Dagensbeskare1) X(ndradataflt1) X(Innehll1) X(miManual) \
    X(sepHelp) X(Uppdateraonline1) X(Om1) X(spNew) X(spEdit) \
    X(spNewVisit) X(spGroup) X(sepGroup) X(spCheckIn) X(spCheckUt) \
    X(sepCheck) X(spPrint) X(btPreview) X(sepPrint) X(btAktuellt) \
    X(btReport) X(btImport) X(sepAreaApprove) X(btAreaApprove) X(sepWiFi) \
    X(btWiFi) X(sepEx) X(btEx) X(btIO) X(Ny1) \
    X(ndra1) X(terbesk1) X(In1) X(Ut1) X(Tabortbokning1) \
    X(Arkiverabeskare1) X(abortbeskara1) X(Tabortpost1) X(Tabortmarkerad1) X(Arkiverapost1) \
    X(Aktiverapost1) X(Signatur1) X(Justerasignatur1) X(Sparasignatursom1) X(btEditBesAnt) \
    X(btEditBesAntI) X(btEditVisitAnt) X(btEditVisitAntI) X(btEditMotAnt) X(btEditMotAntI) \
    X(btClear) X(laAlertVisitor) X(laAlertRecipient) X(SpeedButton1) X(SpeedButton2)
// clang-format on

enum class Command {
#define ZZ_COMMAND_ENUM(name) name,
    ZZ_DESK_COMMANDS(ZZ_COMMAND_ENUM)
#undef ZZ_COMMAND_ENUM
};

inline constexpr int kCommandCount = 0
#define ZZ_COMMAND_COUNT(name) +1
    ZZ_DESK_COMMANDS(ZZ_COMMAND_COUNT)
#undef ZZ_COMMAND_COUNT
    ;

// The component name (objectName) of the command.
QString CommandName(Command command);
// The command a component name stands for (the rights catalogue names its
// commands so); nothing for a name that is no command.
std::optional<Command> CommandFromName(const QString& name);

inline size_t qHash(Command command, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(command), seed);
}
