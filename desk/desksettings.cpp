/*
 * Reads and writes the desk's settings one key at a time through the ini layer. A DeskKey supplies
 * the section, the entry name and the default, and the typed functions convert between stored text
 * and lists, numbers, flags, milliseconds or folders. ReadReaderList is a reader that also writes:
 * it moves a reader kept under the older keys into the list. The values in memory are one shared
 * object that this code resets but does not fill.
 */
#include "desksettings.h"

#include <QtMath>

#include "foundation/inifile.h"
#include "foundation/net/http.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "foundation/rounding.h"
#include "foundation/system.h"
#include "foundation/text.h"

QString DeskKey::ident() const
{
    // A workstation key carries the computer name in front, so machines that share a file keep
    // separate values: a key named Width on a computer named PC7 is stored as "PC7 Width".
    return scope == KeyScope::Workstation ? ComputerName() + u' ' + nameText() : nameText();
}

QStringList SaveSettingsGroups()
{
    return { QStringLiteral("Close"), QStringLiteral("Flikar"), QStringLiteral("ComLäsare"),
        QStringLiteral("Inställning"), QStringLiteral("Externafiler"), QStringLiteral("Utskrift"),
        QStringLiteral("Kolumner"), QStringLiteral("Mottagare fältnamn"), QStringLiteral("Bildimport"),
        QStringLiteral("Rapport") };
}

QList<DeskKey> AllDeskKeys()
{
    using namespace DeskKeys;
    // Written out by hand, so a new key has to be added here too, or code that goes through the
    // list passes it by. The old reader keys are included although ReadReaderList removes their
    // entries.
    return { TabCounts, Tabs, TabCaptions, TabConditions, TabIconColours, ActiveTab, Width, Height, Top, Left,
        EditWidth, EditHeight, FieldLayout, MinFieldWidth, FieldOrder, RightPanelWidth, NotePanelHeight,
        InfoVisitor, InfoRecipient, InfoStatus, InfoArea, AttachView, AttachFileName, AttachDate, AttachType,
        AttachSize, StandardErrand, RecipientWidths, AutoSearch, RecipientSort, Filter1, Filter2, Filter3,
        RecipientFilter1, RecipientFilter2, RecipientFilter3, SortField, SearchPause, ReaderResultSeconds,
        Readers, ReaderPause, FetchAllActive, FetchAllRecipients, RecipientTemplate, DebugTools,
        ObsoleteSearchTime, OldReader, OldReaderComPort, OldReaderField, OldReaderResult, OldReaderAutoOut,
        CanSkipAlert, DatabaseFolder, LayoutFolder, StatisticsFolder, LastStatistics, ReportFolder,
        ReaderFolder, ImageFolder, RecipientImageFolder, DatabaseName, DatabaseLogin, DatabasePassword,
        ReplaceField, ReplaceRecipientField, ReplaceTables, StatisticsSettings, UniquePersonFields,
        OldPersonFields, UniquePersonHits, DialogAutoSearch, ExportButtonEvent, RecipientRequired,
        NewDateKind, NewDateInterval, NewDateLatest, NewCheckIn, NewAlertVisitor, NewPrint, UseFieldLayout,
        RecipientIdEditable, NoEscorts, NoNotes, NoAddresses, GroupFields, ReturnVisitFields, AutoLogout,
        IdleRefresh, NotesPoll, Language, WiFi, WiFiUseThread, WiFiAlertFirst, WiFiArubaNoNeed, WiFiArubaFree,
        WiFiDeleteUser2, AutoCheckinMin, AutoReminderMin, ExternalFolder, ExternalSeconds, StandardLayout,
        PrinterNames, PrinterPrinters, PrinterLayouts, PrinterLefts, PrinterTops, PrinterOrientations,
        PrinterStatusChange, PrinterButtonList, CheckInPrinterButton, PrintReCheckIns, CurrentListPrinter,
        CurrentListLayout, AlarmListPrint, PeriodListLayout, PeriodMin, PeriodMax, EarlierListPrinter,
        EarlierListLayout, StatisticsPrinter, StatisticsLayout, ColumnOrder, ColumnCaptions, ColumnsHidden,
        ColumnWidths, RecipientCaptionLastName, RecipientCaptionFirstName, RecipientCaptionComDep,
        RecipientCaptionPhone, RecipientCaptionExtra, RecipientCaptionExtra2, RecipientHidden, PhotoMethod,
        SignatureMethod, PhotoVideoDriver, PhotoTwainDriver, SignVideoDriver, SignTwainDriver, SplitPos,
        SplitVertical, Split, ScannerUI, ScannerUISign, PhotoDsSource, PhotoDsFormat, SignatureDsSource,
        SignatureDsFormat, ProportionPhoto, ProportionSignature, CapturePreview, CaptureAdjust,
        ReaderRemChars, ReaderLength, ReaderStart, ReaderErrMess, ReportLast, ReportButtons,
        ReportLastFolder, HttpCaBundle, HttpPlainCredentials, HttpConnectTimeout, HttpReadTimeout };
}

HttpSettings ReadHttpSettings()
{
    using namespace DeskKeys;
    HttpSettings settings;
    const QString bundle = ReadKey(HttpCaBundle).trimmed();
    settings.caBundlePath = bundle.isEmpty() ? QString() : ResolvePath(ExpandPath(bundle));
    settings.allowBasicOverPlainHttp = ReadKeyBool(HttpPlainCredentials);
    // A limit of 0 would mean no limit at all: every request keeps one.
    const int connectMs = ReadKeyInt(HttpConnectTimeout);
    // Zero and negative values leave the limit that HttpSettings starts with; 5000 would replace
    // it.
    if (connectMs > 0)
        settings.connectTimeoutMs = connectMs;
    const int readMs = ReadKeyInt(HttpReadTimeout);
    if (readMs > 0)
        settings.readTimeoutMs = readMs;
    return settings;
}

// --- one key -------------------------------------------------------------------------

QString ReadKey(const DeskKey& key)
{
    return ReadKey(key, key.defaultText());
}

QString ReadKey(const DeskKey& key, const QString& defaultValue)
{
    return ReadSetting(key.sectionText(), key.ident(), defaultValue);
}

// A list's default is a TAB list in memory, as the ini layer compares it.
QString ReadKeyList(const DeskKey& key)
{
    return ReadKeyList(key, SemicolonsToTabs(key.defaultText()));
}

QString ReadKeyList(const DeskKey& key, const QString& defaultValue)
{
    return ReadSettingList(key.sectionText(), key.ident(), defaultValue);
}

int ReadKeyInt(const DeskKey& key)
{
    // A default that is not a whole number counts as 0, which is what toInt returns on failure.
    return ReadKeyInt(key, key.defaultText().toInt());
}

int ReadKeyInt(const DeskKey& key, int defaultValue)
{
    return ReadSettingInt(key.sectionText(), key.ident(), defaultValue);
}

bool ReadKeyBool(const DeskKey& key)
{
    // The default is true for exactly the text 1; an empty or other text means false.
    return ReadSettingBool(key.sectionText(), key.ident(), key.defaultText() == u"1");
}

QString ReadKeyPath(const DeskKey& key, const QString& defaultPath)
{
    return FolderInMemory(ReadKey(key, defaultPath));
}

QString FolderInMemory(const QString& typed)
{
    // Empty stays empty, so an unset folder is not resolved into a real one.
    if (typed.isEmpty())
        return QString();
    return ResolvePath(AddTrailingBackslash(ExpandPath(typed)));
}

int DecimalSecondsToMs(const QString& text)
{
    const double seconds = ToFloat(text.trimmed());
    // Infinity and not-a-number have no int value, so they become 0 before the cast.
    if (!qIsFinite(seconds))
        return 0;
    return int(RoundHalfEven(seconds * 1000.0));
}

int ReadKeyMilliseconds(const DeskKey& key)
{
    return DecimalSecondsToMs(ReadKey(key));
}

bool WriteKey(const DeskKey& key, const QString& value)
{
    return WriteSetting(key.sectionText(), key.ident(), value, key.defaultText());
}

bool WriteKeyList(const DeskKey& key, const QString& list)
{
    // The default is converted to TABs so that it has the same form as the list; the separators
    // that follow are the one used in memory and the one used in the file.
    return WriteSetting(key.sectionText(), key.ident(), list, SemicolonsToTabs(key.defaultText()),
        QStringLiteral("\t"), QStringLiteral(";"));
}

bool WriteKeyInt(const DeskKey& key, int value)
{
    return WriteSettingInt(key.sectionText(), key.ident(), value, key.defaultText().toInt());
}

bool WriteKeyBool(const DeskKey& key, bool value)
{
    return WriteSettingBool(key.sectionText(), key.ident(), value, key.defaultText() == u"1");
}

bool WriteKeyPath(const DeskKey& key, const QString& path)
{
    return WriteKey(key, path.isEmpty() ? path : MakeRelativePath(path));
}

bool RemoveKey(const DeskKey& key)
{
    return DeleteSetting(key.sectionText(), key.ident());
}

// --- the reader list ----------------------------------------------------------------------

QString ReaderResultWord(int result)
{
    // Turns an old numeric result into the word used in the reader list. 2 and numbers outside 0
    // to 5 have no word here and give an empty text, which ReadReaderList then stores as
    // SearchFound.
    switch (result) {
    case 0:
        return QStringLiteral("Select");
    case 1:
        return QStringLiteral("CheckOut");
    case 3:
        return QStringLiteral("CheckOutIn");
    case 4:
        return QStringLiteral("Prompt");
    case 5:
        return QStringLiteral("Adam");
    default:
        return QString();
    }
}

QString ReadReaderList()
{
    using namespace DeskKeys;
    // Raw: the entries' own settings use ";" and the list itself is a TAB record.
    QString list = ReadKey(Readers);
    const QString oldInterface = ReadKey(OldReader);
    // The old keys count just when there is no list yet, so a list already in place is not
    // overwritten.
    if (list.isEmpty() && !oldInterface.isEmpty()) {
        int result = ReadKeyInt(OldReaderResult);
        // -1 hands the choice to the older flag: set, it gives 1 and so CheckOut; clear, it gives
        // 0 and so Select.
        if (result == -1)
            result = ReadKeyBool(OldReaderAutoOut) ? 1 : 0;
        // Two records are nested: the reader's settings are joined with semicolons, and the whole
        // becomes the value of "Läsare 1" in the TAB record. The different separators keep the
        // inner pairs from splitting the outer record.
        QString settings;
        settings = SetDelimitedRecordValue(
            QStringLiteral("Interface"), oldInterface, settings, QStringLiteral(";"));
        settings = SetDelimitedRecordValue(QStringLiteral("Comport"),
            QString::number(ReadKeyInt(OldReaderComPort)), settings, QStringLiteral(";"));
        settings = SetDelimitedRecordValue(
            QStringLiteral("SearchField"), ReadKey(OldReaderField), settings, QStringLiteral(";"));
        settings = SetDelimitedRecordValue(
            QStringLiteral("SearchFound"), ReaderResultWord(result), settings, QStringLiteral(";"));
        list = SetRecordValue(QStringLiteral("Läsare 1"), settings, QString());
        WriteKey(Readers, list);
    }
    // Runs on each call, whether a reader was moved or not. It must stay after the block above,
    // which still reads these keys.
    for (const DeskKey& old :
        { OldReader, OldReaderField, OldReaderComPort, OldReaderAutoOut, OldReaderResult })
        RemoveKey(old);
    // With nothing stored the caller still gets one reader, without settings; this default is not
    // written to the file.
    if (list.isEmpty())
        list = QStringLiteral("Läsare 1=");
    // The ini layer trims what it reads: the record's final TAB comes back here.
    return AddTrailingTab(list);
}

// --- the values ---------------------------------------------------------------------------

DeskSettingsValues& DeskSettings()
{
    static DeskSettingsValues values;
    return values;
}

void ResetDeskSettings()
{
    // Assigns over the same object, so references handed out earlier stay valid and see the
    // default values.
    DeskSettings() = DeskSettingsValues();
}
