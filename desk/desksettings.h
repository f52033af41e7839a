#pragma once
// The main window's ini keys, each once: section, key, scope, default and the
// SaveSettings group that writes it. Nothing else in the desk spells these
// key texts; the start-up reads through ReadKey*, TForm1::SaveSettings writes
// through WriteKey*.
//
// A workstation key is stored as the computer name, a blank and the key text
// in its section, so workstations sharing one program folder keep their own
// window, printers and readers. Lists are TAB lists in memory and ";" lists in
// the file. Every read records its default with the ini layer, so a later
// write of that value removes the key and the file holds only what differs.
//
// The values themselves live in DeskSettingsValues, the process-wide record
// the start-up fills and the save writes back; the dialogs of other rooms
// (visit dialog, capture, printer buttons, reports) read and change it there.
#include <QList>
#include <QString>

enum class KeyScope { Shared, Workstation };

struct DeskKey {
    const char16_t* section;
    const char16_t* name;
    KeyScope scope;
    const char16_t* defaultValue; // as stored; keys with a computed default say so where they are read
    const char16_t* group;        // the SaveSettings group that writes it; empty for none

    QString sectionText() const { return QString::fromUtf16(section); }
    QString nameText() const { return QString::fromUtf16(name); }
    QString defaultText() const { return QString::fromUtf16(defaultValue); }
    QString groupText() const { return QString::fromUtf16(group); }
    // The ident in the file: the key, or the computer name, a blank and the key.
    QString ident() const;
};

// The groups of TForm1::SaveSettings in the order it writes them ("Close" first).
QStringList SaveSettingsGroups();

namespace DeskKeys {
using S = KeyScope;
// clang-format off
// --- Utseende ----------------------------------------------------------------------
inline constexpr DeskKey TabCounts           { u"Utseende", u"Visa antal i flikar", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey Tabs                { u"Utseende", u"Flikar", S::Shared, u"", u"Flikar" };
inline constexpr DeskKey TabCaptions         { u"Utseende", u"Fliknamn", S::Shared, u"", u"Flikar" };
inline constexpr DeskKey TabConditions       { u"Utseende", u"Flikvillkor", S::Shared, u"", u"Flikar" };
inline constexpr DeskKey TabIconColours      { u"Utseende", u"Flikikonfärg", S::Shared, u"", u"Flikar" };
inline constexpr DeskKey ActiveTab           { u"Utseende", u"Aktiv flik", S::Workstation, u"", u"Close" };
inline constexpr DeskKey Width               { u"Utseende", u"Width", S::Workstation, u"800", u"Close" };
inline constexpr DeskKey Height              { u"Utseende", u"Height", S::Workstation, u"600", u"Close" };
inline constexpr DeskKey Top                 { u"Utseende", u"Top", S::Workstation, u"", u"Close" };  // centred
inline constexpr DeskKey Left                { u"Utseende", u"Left", S::Workstation, u"", u"Close" }; // centred
inline constexpr DeskKey EditWidth           { u"Utseende", u"Edit Width", S::Workstation, u"0", u"Close" };
inline constexpr DeskKey EditHeight          { u"Utseende", u"Edit Height", S::Workstation, u"0", u"Close" };
inline constexpr DeskKey FieldLayout         { u"Utseende", u"Fältlayout", S::Workstation, u"0", u"Close" };
inline constexpr DeskKey MinFieldWidth       { u"Utseende", u"Minsta fältbredd", S::Workstation, u"100", u"Close" };
inline constexpr DeskKey FieldOrder          { u"Utseende", u"Fältordning", S::Workstation, u"", u"Close" };
inline constexpr DeskKey RightPanelWidth     { u"Utseende", u"Right Panel Width", S::Workstation, u"283", u"Close" };
inline constexpr DeskKey NotePanelHeight     { u"Utseende", u"Note Panel Height", S::Workstation, u"154", u"Close" };
inline constexpr DeskKey InfoVisitor         { u"Utseende", u"Info besökare", S::Workstation, u"1", u"Close" };
inline constexpr DeskKey InfoRecipient       { u"Utseende", u"Info mottagare", S::Workstation, u"1", u"Close" };
inline constexpr DeskKey InfoStatus          { u"Utseende", u"Info status", S::Workstation, u"1", u"Close" };
inline constexpr DeskKey InfoArea            { u"Utseende", u"Info område", S::Workstation, u"1", u"Close" };
inline constexpr DeskKey AttachView          { u"Utseende", u"Bifoga visa", S::Workstation, u"0", u"Close" };
inline constexpr DeskKey AttachFileName      { u"Utseende", u"Bifoga Filnamn", S::Workstation, u"150", u"Close" };
inline constexpr DeskKey AttachDate          { u"Utseende", u"Bifoga Datum", S::Workstation, u"115", u"Close" };
inline constexpr DeskKey AttachType          { u"Utseende", u"Bifoga Typ", S::Workstation, u"50", u"Close" };
inline constexpr DeskKey AttachSize          { u"Utseende", u"Bifoga Storlek", S::Workstation, u"50", u"Close" };
inline constexpr DeskKey StandardErrand      { u"Utseende", u"StandardÄrende", S::Workstation, u"", u"Close" }; // and Inställning
inline constexpr DeskKey RecipientWidths     { u"Utseende", u"MotBredd", S::Workstation, u"", u"Close" };
inline constexpr DeskKey AutoSearch          { u"Utseende", u"Autosök", S::Workstation, u"0", u"Close" };
inline constexpr DeskKey RecipientSort       { u"Utseende", u"Välj mottagare sortering", S::Shared, u"enamn", u"Close" };
inline constexpr DeskKey Filter1             { u"Utseende", u"Filter1", S::Workstation, u"enamn", u"Close" };
inline constexpr DeskKey Filter2             { u"Utseende", u"Filter2", S::Workstation, u"fnamn", u"Close" };
inline constexpr DeskKey Filter3             { u"Utseende", u"Filter3", S::Workstation, u"foretag", u"Close" };
inline constexpr DeskKey RecipientFilter1    { u"Utseende", u"MotFilter1", S::Workstation, u"enamn", u"Close" };
inline constexpr DeskKey RecipientFilter2    { u"Utseende", u"MotFilter2", S::Workstation, u"fnamn", u"Close" };
inline constexpr DeskKey RecipientFilter3    { u"Utseende", u"MotFilter3", S::Workstation, u"comdep", u"Close" };
inline constexpr DeskKey SortField           { u"Utseende", u"ID", S::Workstation, u"", u"Close" };
inline constexpr DeskKey SearchPause         { u"Utseende", u"Direktsök paus", S::Workstation, u"0,5", u"" };
inline constexpr DeskKey ReaderResultSeconds { u"Utseende", u"Läsare Resultat visa sekunder", S::Workstation, u"2", u"" };
inline constexpr DeskKey Readers             { u"Utseende", u"ComLäsare", S::Workstation, u"", u"ComLäsare" };
inline constexpr DeskKey ReaderPause         { u"Utseende", u"Läsare Avvakta till nästa läsning", S::Workstation, u"0", u"" };
inline constexpr DeskKey FetchAllActive      { u"Utseende", u"Hämta alla poster i aktiva", S::Workstation, u"1", u"Inställning" };
inline constexpr DeskKey FetchAllRecipients  { u"Utseende", u"Hämta alla poster i mottagare", S::Workstation, u"1", u"Inställning" };
inline constexpr DeskKey RecipientTemplate     { u"Utseende", u"Formatera mottagarfält", S::Shared, u"{fnamn} {enamn} {comdep}", u"Inställning" };
inline constexpr DeskKey DebugTools          { u"Utseende", u"Debugg", S::Shared, u"0", u"" };
inline constexpr DeskKey ObsoleteSearchTime  { u"Utseende", u"Visa söktid", S::Shared, u"", u"Inställning" }; // removed
// The single reader of older versions, converted into ComLäsare and removed.
inline constexpr DeskKey OldReader           { u"Utseende", u"Läsare", S::Workstation, u"", u"" };
inline constexpr DeskKey OldReaderComPort    { u"Utseende", u"Läsare comport", S::Workstation, u"1", u"" };
inline constexpr DeskKey OldReaderField      { u"Utseende", u"Läsare fält", S::Workstation, u"ID", u"" };
inline constexpr DeskKey OldReaderResult     { u"Utseende", u"Läsare Resultat", S::Workstation, u"-1", u"" };
inline constexpr DeskKey OldReaderAutoOut    { u"Utseende", u"Läsare Automatisk utcheckning", S::Workstation, u"0", u"" };

// --- Special -------------------------------------------------------------------------
inline constexpr DeskKey CanSkipAlert        { u"Special", u"CanSkipAlert", S::Shared, u"0", u"" };

// --- Sökväg (paths: stored program-relative, expanded on reading) -----------------------
inline constexpr DeskKey DatabaseFolder      { u"Sökväg", u"Databas", S::Shared, u"\\db\\", u"" };
inline constexpr DeskKey LayoutFolder        { u"Sökväg", u"Layout", S::Shared, u"\\layout\\", u"Inställning" };
inline constexpr DeskKey StatisticsFolder    { u"Sökväg", u"Statistik", S::Shared, u"\\Statistik\\", u"Inställning" };
inline constexpr DeskKey LastStatistics      { u"Sökväg", u"Senaste Statistik", S::Shared, u"", u"Close" };
inline constexpr DeskKey ReportFolder        { u"Sökväg", u"Rapporter", S::Shared, u"\\Rapporter\\", u"Inställning" };
// Not expanded; the defaults are full paths below the program folder.
inline constexpr DeskKey ReaderFolder        { u"Sökväg", u"Läsare", S::Shared, u"reader\\", u"" };
inline constexpr DeskKey ImageFolder         { u"Sökväg", u"Bild katalog", S::Shared, u"Image\\", u"Bildimport" };
inline constexpr DeskKey RecipientImageFolder{ u"Sökväg", u"MottagarBild katalog", S::Shared, u"ImageMottagare\\", u"" };

// --- Databas ---------------------------------------------------------------------------
inline constexpr DeskKey DatabaseName        { u"Databas", u"Namn", S::Shared, u"", u"" };
inline constexpr DeskKey DatabaseLogin       { u"Databas", u"Login", S::Shared, u"", u"" };
inline constexpr DeskKey DatabasePassword    { u"Databas", u"Lösenord", S::Shared, u"", u"" }; // encrypted
inline constexpr DeskKey ReplaceField        { u"Databas", u"Ersätt data globalt fält", S::Shared, u"", u"" };
inline constexpr DeskKey ReplaceRecipientField { u"Databas", u"Ersätt data globalt fält mottagare", S::Shared, u"", u"" };
inline constexpr DeskKey ReplaceTables       { u"Databas", u"Ersätt data tabeller", S::Shared, u"", u"" };

// --- Inställning ----------------------------------------------------------------------
inline constexpr DeskKey StatisticsSettings  { u"Inställning", u"Statistik inställningar", S::Shared, u"", u"Inställning" };
inline constexpr DeskKey UniquePersonFields  { u"Inställning", u"Kontrollera unik person fält", S::Workstation, u"", u"Inställning" };
inline constexpr DeskKey OldPersonFields     { u"Inställning", u"Kontrollera om person finns fält", S::Workstation, u"", u"Inställning" };
inline constexpr DeskKey UniquePersonHits    { u"Inställning", u"Kontrollera unik person säker träff", S::Workstation, u"1", u"Inställning" };
inline constexpr DeskKey DialogAutoSearch    { u"Inställning", u"Autosök", S::Workstation, u"1", u"Inställning" };
inline constexpr DeskKey ExportButtonEvent   { u"Inställning", u"Export button last event", S::Workstation, u"3", u"Close" };

// --- Inställningar (shared switches) ------------------------------------------------------
inline constexpr DeskKey RecipientRequired   { u"Inställningar", u"Mottagare måste anges vid nyregistrering", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey NewDateKind         { u"Inställningar", u"Nyregistrering Datum typ", S::Shared, u"1", u"Inställning" };
inline constexpr DeskKey NewDateInterval     { u"Inställningar", u"Nyregistrering Datum intervall", S::Shared, u"1", u"Inställning" };
inline constexpr DeskKey NewDateLatest       { u"Inställningar", u"Nyregistrering Datum senast", S::Shared, u"", u"Inställning" };
inline constexpr DeskKey NewCheckIn          { u"Inställningar", u"Nyregistrering Checka in", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey NewAlertVisitor     { u"Inställningar", u"Nyregistrering Avisera besökare", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey NewPrint            { u"Inställningar", u"Nyregistrering Skriv ut", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey UseFieldLayout      { u"Inställningar", u"Använd fältlayout", S::Shared, u"0", u"" };
inline constexpr DeskKey RecipientIdEditable { u"Inställningar", u"MottagarID kan redigeras", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey NoEscorts           { u"Inställningar", u"Ledsagare används ej", S::Shared, u"1", u"Inställning" };
inline constexpr DeskKey NoNotes             { u"Inställningar", u"Anteckningar används ej", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey NoAddresses         { u"Inställningar", u"Adresser används ej", S::Shared, u"1", u"Inställning" };
inline constexpr DeskKey GroupFields         { u"Inställningar", u"Gruppfält", S::Shared, u"", u"Inställning" };
inline constexpr DeskKey ReturnVisitFields   { u"Inställningar", u"Återbesöksfält", S::Shared, u"", u"Inställning" };
inline constexpr DeskKey AutoLogout          { u"Inställningar", u"Automatisk utloggning", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey IdleRefresh         { u"Inställningar", u"Updatera databas", S::Shared, u"0", u"Inställning" };
inline constexpr DeskKey NotesPoll           { u"Inställningar", u"Updatera noteringar", S::Shared, u"3", u"" };
inline constexpr DeskKey Language            { u"Inställningar", u"Språk", S::Shared, u"", u"" };
inline constexpr DeskKey WiFi                { u"Inställningar", u"WiFi", S::Shared, u"", u"" };
inline constexpr DeskKey WiFiUseThread       { u"Inställningar", u"WiFi Use Thread", S::Shared, u"0", u"" };
inline constexpr DeskKey WiFiAlertFirst      { u"Inställningar", u"WiFi Alert First", S::Shared, u"0", u"" };
inline constexpr DeskKey WiFiArubaNoNeed     { u"Inställningar", u"WiFi Aruba EnabledNoNeed", S::Shared, u"0", u"" };
inline constexpr DeskKey WiFiArubaFree       { u"Inställningar", u"WiFi Aruba FreeAfterSetUser", S::Shared, u"0", u"" };
inline constexpr DeskKey WiFiDeleteUser2     { u"Inställningar", u"WiFi Delete User Version2", S::Shared, u"0", u"" };
inline constexpr DeskKey AutoCheckinMin      { u"Inställningar", u"AutoCheckinMin", S::Shared, u"-1", u"" };
inline constexpr DeskKey AutoReminderMin     { u"Inställningar", u"AutoReminderMin", S::Shared, u"-1", u"" };

// --- Externafiler ---------------------------------------------------------------------------
inline constexpr DeskKey ExternalFolder      { u"Externafiler", u"Katalog", S::Shared, u"\\vmv_res\\", u"Externafiler" };
inline constexpr DeskKey ExternalSeconds     { u"Externafiler", u"Sekunder", S::Shared, u"0", u"Externafiler" };

// --- Utskrift --------------------------------------------------------------------------------
inline constexpr DeskKey StandardLayout      { u"Utskrift", u"StandardLayout", S::Shared, u"Standard.vmb", u"Utskrift" };
inline constexpr DeskKey PrinterNames        { u"Utskrift", u"Namn", S::Workstation, u"Skriv ut", u"Utskrift" };
inline constexpr DeskKey PrinterPrinters     { u"Utskrift", u"Skrivare", S::Workstation, u"", u"Utskrift" };
inline constexpr DeskKey PrinterLayouts      { u"Utskrift", u"Fast layout", S::Workstation, u"", u"Utskrift" };
inline constexpr DeskKey PrinterLefts        { u"Utskrift", u"Vänsterkant", S::Workstation, u"0", u"Utskrift" };
inline constexpr DeskKey PrinterTops         { u"Utskrift", u"Överkant", S::Workstation, u"0", u"Utskrift" };
inline constexpr DeskKey PrinterOrientations { u"Utskrift", u"Orientering", S::Workstation, u"0", u"Utskrift" };
inline constexpr DeskKey PrinterStatusChange { u"Utskrift", u"Ändra status", S::Workstation, u"1", u"Utskrift" };
inline constexpr DeskKey PrinterButtonList   { u"Utskrift", u"Skrivarknapplista", S::Workstation, u"0", u"Utskrift" };
inline constexpr DeskKey CheckInPrinterButton{ u"Utskrift", u"Checkinskrivarknapp", S::Workstation, u"-1", u"Utskrift" };
inline constexpr DeskKey PrintReCheckIns     { u"Utskrift", u"Skriv ut återincheckade", S::Workstation, u"1", u"Utskrift" };
inline constexpr DeskKey CurrentListPrinter  { u"Utskrift", u"Skrivare Aktuellt", S::Workstation, u"", u"Utskrift" };
inline constexpr DeskKey CurrentListLayout   { u"Utskrift", u"Layout Aktuellt", S::Workstation, u"Lista aktuella.vml", u"Utskrift" };
inline constexpr DeskKey AlarmListPrint      { u"Utskrift", u"Larm", S::Workstation, u"", u"" };
inline constexpr DeskKey PeriodListLayout    { u"Utskrift", u"Layout Intervall", S::Workstation, u"Lista period.vml", u"Utskrift" };
inline constexpr DeskKey PeriodMin           { u"Utskrift", u"Intervall min", S::Workstation, u"", u"Utskrift" };
inline constexpr DeskKey PeriodMax           { u"Utskrift", u"Intervall max", S::Workstation, u"", u"Utskrift" };
inline constexpr DeskKey EarlierListPrinter  { u"Utskrift", u"Skrivare Tidigare", S::Workstation, u"", u"Utskrift" };
inline constexpr DeskKey EarlierListLayout   { u"Utskrift", u"Layout Tidigare", S::Workstation, u"Lista tidigare.vml", u"Utskrift" };
inline constexpr DeskKey StatisticsPrinter   { u"Utskrift", u"Statistik Skrivare", S::Workstation, u"", u"Utskrift" };
inline constexpr DeskKey StatisticsLayout    { u"Utskrift", u"Statistik Layout", S::Workstation, u"", u"Utskrift" };

// --- Kolumner (the main grid) -------------------------------------------------------------------
inline constexpr DeskKey ColumnOrder         { u"Kolumner", u"Ordning", S::Shared, u"", u"Kolumner" }; // and Close
inline constexpr DeskKey ColumnCaptions      { u"Kolumner", u"Namn", S::Shared, u"", u"Kolumner" };
inline constexpr DeskKey ColumnsHidden       { u"Kolumner", u"Dolda", S::Shared, u"", u"Kolumner" };
inline constexpr DeskKey ColumnWidths        { u"Kolumner", u"Bredd", S::Shared, u"", u"Kolumner" }; // and Close

// --- Mottagare fältnamn ---------------------------------------------------------------------------
inline constexpr DeskKey RecipientCaptionLastName  { u"Mottagare fältnamn", u"Efternamn", S::Shared, u"Efternamn", u"Mottagare fältnamn" };
inline constexpr DeskKey RecipientCaptionFirstName { u"Mottagare fältnamn", u"Förnamn", S::Shared, u"Förnamn", u"Mottagare fältnamn" };
inline constexpr DeskKey RecipientCaptionComDep    { u"Mottagare fältnamn", u"Avdelning/Företag", S::Shared, u"Avdelning", u"Mottagare fältnamn" };
inline constexpr DeskKey RecipientCaptionPhone     { u"Mottagare fältnamn", u"Telefon", S::Shared, u"Telefon", u"Mottagare fältnamn" };
inline constexpr DeskKey RecipientCaptionExtra     { u"Mottagare fältnamn", u"Extra", S::Shared, u"Extra", u"Mottagare fältnamn" };
inline constexpr DeskKey RecipientCaptionExtra2    { u"Mottagare fältnamn", u"Extra2", S::Shared, u"Extra2", u"Mottagare fältnamn" };
inline constexpr DeskKey RecipientHidden           { u"Mottagare fältnamn", u"Dolda", S::Shared, u"id_mottag;ant;passver;wantsemail", u"Mottagare fältnamn" };

// --- Bildimport / BildImport (one section: names compare ignoring case) ----------------------------
inline constexpr DeskKey PhotoMethod         { u"Bildimport", u"Foto metod", S::Shared, u"3", u"Bildimport" };
inline constexpr DeskKey SignatureMethod     { u"Bildimport", u"Signnatur metod", S::Shared, u"4", u"Bildimport" };
inline constexpr DeskKey PhotoVideoDriver    { u"Bildimport", u"Foto videodrivrutin", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey PhotoTwainDriver    { u"Bildimport", u"Foto twaindrivrutin", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey SignVideoDriver     { u"Bildimport", u"Signatur videodrivrutin", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey SignTwainDriver     { u"Bildimport", u"Signatur twaindrivrutin", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey SplitPos            { u"Bildimport", u"Split pos", S::Shared, u"75", u"Bildimport" };
inline constexpr DeskKey SplitVertical       { u"Bildimport", u"Split vert", S::Shared, u"0", u"Bildimport" };
inline constexpr DeskKey Split               { u"Bildimport", u"Split", S::Shared, u"1", u"Bildimport" };
inline constexpr DeskKey ScannerUI           { u"Bildimport", u"ScannerUI", S::Shared, u"1", u"Bildimport" };
inline constexpr DeskKey ScannerUISign       { u"Bildimport", u"ScannerUISign", S::Shared, u"1", u"Bildimport" };
inline constexpr DeskKey PhotoDsSource       { u"BildImport", u"Photo ds-source", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey PhotoDsFormat       { u"BildImport", u"Photo ds-format", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey SignatureDsSource   { u"BildImport", u"Signature ds-source", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey SignatureDsFormat   { u"BildImport", u"Signature ds-format", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey ProportionPhoto     { u"BildImport", u"Proportion photo", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey ProportionSignature { u"BildImport", u"Proportion signature", S::Shared, u"", u"Bildimport" };
// Read from "BildImport", written to "Bildimport": the same section.
inline constexpr DeskKey CapturePreview      { u"BildImport", u"Capture preview", S::Shared, u"", u"Bildimport" };
inline constexpr DeskKey CaptureAdjust       { u"BildImport", u"Capture adjust controls", S::Shared, u"0", u"Bildimport" };

// --- ReaderSpecial (written by no group) -------------------------------------------------------------
inline constexpr DeskKey ReaderRemChars      { u"ReaderSpecial", u"RemChars", S::Shared, u"", u"" };
inline constexpr DeskKey ReaderLength        { u"ReaderSpecial", u"Length", S::Shared, u"0", u"" };
inline constexpr DeskKey ReaderStart         { u"ReaderSpecial", u"Start", S::Shared, u"1", u"" };
inline constexpr DeskKey ReaderErrMess       { u"ReaderSpecial", u"ErrMess", S::Shared, u"1", u"" };

// --- HTTP (the request layer's transport; written by no group) ------------------------------
// A PEM file of the certificates to trust, program-relative ("\certs\ca.pem") or
// full; empty for the system's trusted certificates.
inline constexpr DeskKey HttpCaBundle        { u"HTTP", u"CA bundle file", S::Shared, u"", u"" };
// Basic credentials over plain http are refused unless this is "1".
inline constexpr DeskKey HttpPlainCredentials { u"HTTP", u"Allow credentials over plain http", S::Shared, u"0", u"" };
// Limits for requests whose options give none; 0 or less keeps the default.
inline constexpr DeskKey HttpConnectTimeout  { u"HTTP", u"Connect timeout ms", S::Shared, u"30000", u"" };
inline constexpr DeskKey HttpReadTimeout     { u"HTTP", u"Read timeout ms", S::Shared, u"60000", u"" };

// --- Rapport ------------------------------------------------------------------------------------------
inline constexpr DeskKey ReportLast          { u"Rapport", u"Senast", S::Shared, u"", u"Rapport" };
inline constexpr DeskKey ReportButtons       { u"Rapport", u"Knappar", S::Shared, u"", u"Rapport" };
inline constexpr DeskKey ReportLastFolder    { u"Rapport", u"Senast filmapp", S::Shared, u"", u"Rapport" }; // default: the report folder
// clang-format on
} // namespace DeskKeys

// Every key above, for the checks that walk the table.
QList<DeskKey> AllDeskKeys();

// The HTTP keys as the request layer's settings (the ini file must be open):
// the bundle path resolved, a time limit that is no number above 0 at its default.
struct HttpSettings;
HttpSettings ReadHttpSettings();

// --- reading and writing one key ---------------------------------------------------
// Each read records the default (the key's, or the one given) with the ini layer.
QString ReadKey(const DeskKey& key);
QString ReadKey(const DeskKey& key, const QString& defaultValue);
QString ReadKeyList(const DeskKey& key);                   // ";" read as TAB
QString ReadKeyList(const DeskKey& key, const QString& defaultValue);
int ReadKeyInt(const DeskKey& key);
int ReadKeyInt(const DeskKey& key, int defaultValue);
bool ReadKeyBool(const DeskKey& key);
// A path key: stored program-relative, returned absolute with a trailing separator.
QString ReadKeyPath(const DeskKey& key, const QString& defaultPath);
// A folder as typed or stored, as ReadKeyPath holds it: environment names
// expanded, a trailing separator, relative to the program folder resolved.
QString FolderInMemory(const QString& typed);
// Decimal seconds ("0,5" or "0.5") as milliseconds; text that is no number gives 0.
int ReadKeyMilliseconds(const DeskKey& key);

bool WriteKey(const DeskKey& key, const QString& value);
bool WriteKeyList(const DeskKey& key, const QString& list); // TAB written as ";"
bool WriteKeyInt(const DeskKey& key, int value);
bool WriteKeyBool(const DeskKey& key, bool value);
bool WriteKeyPath(const DeskKey& key, const QString& path); // program-relative when below the program folder
bool RemoveKey(const DeskKey& key);

// Decimal seconds text as milliseconds (rounded); 0 for text that is no number.
int DecimalSecondsToMs(const QString& text);

// --- the reader list ----------------------------------------------------------------
// The "SearchFound" word of an older "Läsare Resultat" value: 0 Select,
// 1 CheckOut, 3 CheckOutIn, 4 Prompt, 5 Adam, any other value empty.
QString ReaderResultWord(int result);
// The workstation's reader list, converting the older single-reader keys into
// a first entry "Läsare 1" (stored at once) and removing them; "Läsare 1="
// when there is none. A TAB key=value record (each entry followed by a TAB).
// The ini file must be open.
QString ReadReaderList();

// --- the values --------------------------------------------------------------------

struct DeskSettingsValues {
    // Window (Utseende).
    int width = 800, height = 600, top = 0, left = 0;
    int defaultTop = 0, defaultLeft = 0; // the centred position the reads assumed
    QString activeTab;
    int rightPanelWidth = 283, notePanelHeight = 154;
    bool infoVisitor = true, infoRecipient = true, infoStatus = true, infoArea = true;
    int attachView = 0;
    int attachFileName = 150, attachDate = 115, attachType = 50, attachSize = 50;
    bool autoSearch = false;
    QString filter1 = QStringLiteral("enamn"), filter2 = QStringLiteral("fnamn"), filter3 = QStringLiteral("foretag");
    QString sortField;
    int searchPauseMs = 500;
    int readerResultMs = 2000;
    int readerPauseMs = 0;
    QString readers; // the reader list, raw
    bool showTabCounts = false;
    bool fetchAllActive = true;
    QString debugTools = QStringLiteral("0");
    // The tab model's four texts (TAB lists / records).
    QString tabKeys, tabCaptions, tabConditions, tabIconColours;

    // The visit dialog and recipient picker (VisitDialogSettings).
    int editWidth = 0, editHeight = 0, fieldLayout = 0, minFieldWidth = 100;
    QString fieldOrder, standardErrand, recipientWidths;
    QString recipientSort = QStringLiteral("enamn");
    QString recipientFilter1 = QStringLiteral("enamn"), recipientFilter2 = QStringLiteral("fnamn"),
            recipientFilter3 = QStringLiteral("comdep");
    bool fetchAllRecipients = true;
    QString recipientFormat = QStringLiteral("{fnamn} {enamn} {comdep}");
    bool canSkipAlert = false;
    QString uniquePersonFields; // TAB list
    int uniquePersonHits = 1;
    bool dialogAutoSearch = true;
    bool recipientRequired = false;
    int newDateKind = 1;
    QString newDateInterval = QStringLiteral("1"), newDateLatest;
    bool newCheckIn = false, newAlertVisitor = false, newPrint = false;
    bool useFieldLayout = false, recipientIdEditable = false, noEscorts = true;
    bool noNotes = false, noAddresses = true;
    QString groupFields, returnVisitFields;
    int autoLogoutMinutes = 0, idleRefreshSeconds = 0, notesPollSeconds = 3;
    QString language;
    QString wifi; // the record, passwords decrypted
    bool wifiUseThread = false, wifiAlertFirst = false, wifiArubaNoNeed = false, wifiArubaFree = false,
         wifiDeleteUser2 = false;
    int autoCheckinMin = -1, autoReminderMin = -1;
    int exportButtonEvent = 3;
    QString statisticsSettings;

    // Folders (absolute, with a trailing separator).
    QString databaseFolder, layoutFolder, statisticsFolder, reportFolder, readerFolder, imageFolder,
        recipientImageFolder, externalFolder;
    QString lastStatistics;
    int externalSeconds = 0;

    // Database.
    QString databaseName, databaseLogin, databasePassword;
    QString replaceField, replaceRecipientField, replaceTables;

    // Printing.
    QString standardLayout = QStringLiteral("Standard.vmb");
    QString printerNames, printerPrinters, printerLayouts, printerLefts, printerTops, printerOrientations,
        printerStatusChanges; // parallel TAB lists
    bool printerButtonList = false;
    int checkInPrinterButton = -1;
    bool printReCheckIns = true;
    QString currentListPrinter, currentListLayout = QStringLiteral("Lista aktuella.vml");
    QString alarmListPrint;
    QString periodListLayout = QStringLiteral("Lista period.vml"), periodMin, periodMax;
    QString earlierListPrinter, earlierListLayout = QStringLiteral("Lista tidigare.vml");
    QString statisticsPrinter, statisticsLayout;

    // Grid columns.
    QString columnOrder, columnCaptions, columnsHidden, columnWidths;

    // Recipient captions (key Enamn, Fnamn, ComDep, Telefon, Extra, Extra2 = caption) and hidden fields.
    QString recipientCaptions;
    QString recipientHidden;

    // Capture.
    int photoMethod = 3, signatureMethod = 4;
    QString photoVideoDriver, photoTwainDriver, signVideoDriver, signTwainDriver;
    int splitPos = 75;
    bool splitVertical = false, split = true, scannerUI = true, scannerUISign = true;
    QString photoDsSource, photoDsFormat, signatureDsSource, signatureDsFormat;
    QString proportionPhoto, proportionSignature, capturePreview;
    int captureAdjust = 0;
    bool capturePreviewChanged = false; // set by the capture code; the save clears it

    // Reader input cleaning.
    QString readerRemChars; // TAB list
    int readerLength = 0, readerStart = 1;
    bool readerErrMess = true;

    // Reports.
    QString reportLast, reportButtons, reportLastFolder;
};

DeskSettingsValues& DeskSettings();
// For tests: the values of a fresh start.
void ResetDeskSettings();
