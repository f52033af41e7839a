// The main window's settings: the reads of the start-up and TForm1::SaveSettings.
#include "desk/ui/form1.h"
#include "desk/ui/attachmentview.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/splittersizes.h"
#include "desk/ui/visitlistarea.h"
#include "desk/ui/form1_private.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include "reports/ui/connectionlost.h"
#include "data/dbguards.h"
#include "data/notes.h"
#include "data/visitlists.h"
#include "data/visittabs.h"
#include "desk/deskservices.h"
#include "desk/desksettings.h"
#include "desk/userlist.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/text.h"

// --- reading ----------------------------------------------------------------------

void TForm1::applyPanelSizes()
{
    // Both sizes come from the shared settings, which readStartupSettings fills, so this must run
    // after it.
    const DeskSettingsValues& s = DeskSettings();
    SetSplitterPartSize(splitMain, 1, s.rightPanelWidth);
    infoPanel_->setNotesPanelHeight(s.notePanelHeight);
}

// Reads each value into the shared settings and hands it on to its control straight away where
// that is possible. The two panel sizes are the exception: they are only stored here, and
// applyPanelSizes sets them later.
void TForm1::readStartupSettings()
{
    using namespace DeskKeys;
    // A reference, not a copy: the assignments below change the one settings object that the other
    // read methods and the save methods also work on.
    DeskSettingsValues& s = DeskSettings();

    // Appearance and tabs.
    s.showTabCounts = ReadKeyBool(TabCounts);
    listArea()->setShowTabCounts(s.showTabCounts);
    s.tabKeys = ReadKeyList(Tabs);
    s.tabCaptions = ReadKeyList(TabCaptions);
    s.tabConditions = ReadKeyList(TabConditions);
    s.tabIconColours = ReadKeyList(TabIconColours);
    s.activeTab = ReadKey(ActiveTab);
    // What is stored is the tab's key, not its position, so a changed tab order does not change
    // which tab is meant.
    listArea_->selectTabByKey(s.activeTab);

    // The window, centred on the screen unless a position is stored. A first
    // start (no size stored) takes most of the screen, not the built-in size.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // primaryScreen() returns null when no screen is connected; the fixed area then keeps the size
    // and centring sums below usable.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // The explicit default 0 makes a missing size show up as missing instead of as the built-in
    // one. Both sizes must be above zero: with only a width stored, this still counts as a first
    // start.
    const bool sizeStored = ReadKeyInt(Width, 0) > 0 && ReadKeyInt(Height, 0) > 0;
    // On a first start the larger of the read value and nine tenths of the screen wins: an area
    // 1920 wide gives 1920 * 9 / 10 = 1728, unless the read width is greater. Multiplying before
    // dividing avoids losing the fraction in integer arithmetic.
    s.width = sizeStored ? ReadKeyInt(Width) : qMax(ReadKeyInt(Width), area.width() * 9 / 10);
    s.height = sizeStored ? ReadKeyInt(Height) : qMax(ReadKeyInt(Height), area.height() * 9 / 10);
    // Half of what the window leaves free: an area 1000 high and a window 900 high give 50. The
    // defaults stay in the settings because writeCloseGroup needs the same numbers when it writes
    // the position. The size must be settled before this point.
    s.defaultTop = (area.height() - s.height) / 2;
    s.defaultLeft = (area.width() - s.width) / 2;
    s.top = ReadKeyInt(Top, s.defaultTop);
    s.left = ReadKeyInt(Left, s.defaultLeft);
    resize(s.width, s.height);
    move(s.left, s.top);

    // The visit dialog's values.
    s.editWidth = ReadKeyInt(EditWidth);
    s.editHeight = ReadKeyInt(EditHeight);
    s.fieldLayout = ReadKeyInt(FieldLayout);
    s.minFieldWidth = ReadKeyInt(MinFieldWidth);
    s.fieldOrder = ReadKeyList(FieldOrder);
    // The global gets the same order as the settings, so the two agree from the start.
    VisitFieldOrder = s.fieldOrder;

    // Panels and the info sections.
    s.rightPanelWidth = ReadKeyInt(RightPanelWidth);
    s.notePanelHeight = ReadKeyInt(NotePanelHeight);
    // The splitters take the panel sizes once the window is laid out (FormShow).
    s.infoVisitor = ReadKeyBool(InfoVisitor);
    s.infoRecipient = ReadKeyBool(InfoRecipient);
    s.infoStatus = ReadKeyBool(InfoStatus);
    s.infoArea = ReadKeyBool(InfoArea);
    // The position in this array is the section number, and also the index into sectionTag.
    // writeCloseGroup writes the same four keys from indexes 0 to 3, so both places must keep this
    // order.
    const bool expanded[4] = { s.infoVisitor, s.infoRecipient, s.infoStatus, s.infoArea };
    for (int i = 0; i < 4; ++i) {
        // A collapsed section keeps its height and shows only its caption row.
        const auto section = static_cast<InfoSection>(i);
        // The two flags are opposites in meaning, so they are equal exactly when the section
        // stands the wrong way: collapsed but wanted expanded, or the reverse. Only then is the
        // click run to toggle it; a section already in its wanted state is left alone.
        if (infoPanel_->sectionCollapsed(section) == expanded[i])
            infoPanel_->btMotMainMinClick(section);
        // Zero means expanded, and a positive number is the height of a collapsed section. The
        // lower limit of 1 keeps a collapsed section that reports height 0 from being taken for an
        // expanded one.
        d->sectionTag[i] = expanded[i] ? 0 : qMax(1, infoPanel_->collapsedHeight(section));
    }

    // The attachment list.
    s.attachView = ReadKeyInt(AttachView);
    d->attachView = s.attachView;
    infoPanel_->attachmentView()->setViewStyle(s.attachView);
    s.attachFileName = ReadKeyInt(AttachFileName);
    s.attachDate = ReadKeyInt(AttachDate);
    s.attachType = ReadKeyInt(AttachType);
    s.attachSize = ReadKeyInt(AttachSize);
    // The array index is the column number in the attachment view; writeCloseGroup reads columns 0
    // to 3 back in the same order.
    const int widths[4] = { s.attachFileName, s.attachDate, s.attachType, s.attachSize };
    for (int i = 0; i < 4; ++i)
        infoPanel_->attachmentView()->setColumnWidth(i, widths[i]);

    // Folders.
    s.databaseFolder = ReadKeyPath(DatabaseFolder, DatabaseFolder.defaultText());
    s.layoutFolder = ReadKeyPath(LayoutFolder, LayoutFolder.defaultText());
    s.statisticsFolder = ReadKeyPath(StatisticsFolder, StatisticsFolder.defaultText());
    // mkpath also succeeds when the folder already exists, so the warning appears only when it
    // really could not be made. The start goes on after the warning, and an empty folder setting
    // is not tried at all.
    if (!s.statisticsFolder.isEmpty() && !QDir().mkpath(s.statisticsFolder))
        MsgBox(QStringLiteral("Kunde inte skapa katalogen ") + s.statisticsFolder, MB_OK | MB_ICONWARNING);
    // An empty value is kept empty and never sent through the path functions, so that "nothing
    // stored" cannot turn into a path.
    s.lastStatistics
        = ReadKey(LastStatistics).isEmpty() ? QString() : ResolvePath(ExpandPath(ReadKey(LastStatistics)));
    s.reportFolder = ReadKeyPath(ReportFolder, ReportFolder.defaultText());
    s.externalFolder = ReadKeyPath(ExternalFolder, ExternalFolder.defaultText());
    s.externalSeconds = ReadKeyInt(ExternalSeconds);

    s.standardLayout = ReadKey(StandardLayout);
    s.standardErrand = ReadKey(StandardErrand);
    // The default is joined without a separator, so it relies on AppFolder() ending in one. The
    // image folders and the Interface.vmi check further down do the same.
    s.readerFolder = ReadKey(ReaderFolder, AppFolder() + QStringLiteral("reader/"));
}

// Opens the readers as well as reading their settings. The cooldown timer gets its interval before
// the readers are opened, so the stored pause already applies when their first event can arrive.
void TForm1::readReaderSettings()
{
    using namespace DeskKeys;
    DeskSettingsValues& s = DeskSettings();
    s.readerResultMs = ReadKeyMilliseconds(ReaderResultSeconds);
    s.readers = ReadReaderList();
    s.readerPauseMs = ReadKeyMilliseconds(ReaderPause);
    // QTimer counts in milliseconds, which is why the pause is read with the millisecond variant
    // and kept in that unit.
    timReaderEventCooldown->setInterval(s.readerPauseMs);
    QString errors;
    d->readersOpen = DeskServiceHooks::services().OpenReaders(s.readers, &errors);
    // A failure that brings no text passes without a message; readersOpen still records it.
    if (!d->readersOpen && !errors.isEmpty()) {
        // The text is worked on as tab-separated entries of name=message. "A=busy\tB=missing\t" is
        // shown as "A - busy" and "B - missing" on two lines. The last tab is cut first, since it
        // would otherwise become an empty line at the end.
        QString shown = errors;
        if (shown.endsWith(u'\t'))
            shown.chop(1);
        shown.replace(u'\t', QStringLiteral("\r\n")).replace(u'=', QStringLiteral(" - "));
        InfoBox(shown);
    }
}

// Only fills the shared settings; no control is touched here. writeGroup saves most of these
// values again under "Utskrift".
void TForm1::readPrintingSettings()
{
    using namespace DeskKeys;
    DeskSettingsValues& s = DeskSettings();
    s.replaceField = ReadKey(ReplaceField);
    s.replaceRecipientField = ReadKey(ReplaceRecipientField);
    s.replaceTables = ReadKey(ReplaceTables);

    s.printerNames = ReadKeyList(PrinterNames);
    s.printerPrinters = ReadKeyList(PrinterPrinters);
    s.printerLayouts = ReadKeyList(PrinterLayouts);
    s.printerLefts = ReadKeyList(PrinterLefts);
    s.printerTops = ReadKeyList(PrinterTops);
    s.printerOrientations = ReadKeyList(PrinterOrientations);
    s.printerStatusChanges = ReadKeyList(PrinterStatusChange);
    s.printerButtonList = ReadKeyBool(PrinterButtonList);
    s.checkInPrinterButton = ReadKeyInt(CheckInPrinterButton);
    s.printReCheckIns = ReadKeyBool(PrintReCheckIns);
    s.currentListPrinter = ReadKey(CurrentListPrinter);
    s.currentListLayout = ReadKey(CurrentListLayout);
    s.alarmListPrint = ReadKey(AlarmListPrint);
    s.periodListLayout = ReadKey(PeriodListLayout);
    s.periodMin = ReadKey(PeriodMin);
    s.periodMax = ReadKey(PeriodMax);
    s.earlierListPrinter = ReadKey(EarlierListPrinter);
    s.earlierListLayout = ReadKey(EarlierListLayout);
    s.statisticsPrinter = ReadKey(StatisticsPrinter);
    s.statisticsLayout = ReadKey(StatisticsLayout);
}

// Besides the filters this sets up person matching, the notes refresh, the export button and the
// recipient format. The first three go past the shared settings too, into the list area, the note
// polling and the button.
void TForm1::readFilterSettings()
{
    using namespace DeskKeys;
    DeskSettingsValues& s = DeskSettings();
    s.filter1 = ReadKey(Filter1);
    s.filter2 = ReadKey(Filter2);
    s.filter3 = ReadKey(Filter3);
    s.recipientFilter1 = ReadKey(RecipientFilter1);
    s.recipientFilter2 = ReadKey(RecipientFilter2);
    s.recipientFilter3 = ReadKey(RecipientFilter3);
    s.recipientWidths = ReadKeyList(RecipientWidths);

    // Person matching.
    QString unique = ReadKey(UniquePersonFields);
    // The older key is used only when the newer one is empty. An older value of "Extra" gives
    // "Enamn\tFnamn\tExtra"; an empty one leaves "Enamn\tFnamn\t", whose last tab is then removed.
    // Saving the "Inställning" group stores the joined list under the newer key and empties the
    // older.
    const QString older = ReadKey(OldPersonFields);
    if (unique.isEmpty())
        unique = RemoveTrailingTab(QStringLiteral("Enamn\tFnamn\t") + older);
    s.uniquePersonFields = unique;
    s.uniquePersonHits = ReadKeyInt(UniquePersonHits);
    s.dialogAutoSearch = ReadKeyBool(DialogAutoSearch);

    // Notes refresh and the export button.
    s.notesPollSeconds = ReadKeyInt(NotesPoll);
    SetNotePollSeconds(s.notesPollSeconds);
    // Only 1 to 5 are accepted, and anything else, such as 0 or 9, becomes 3. The limit also
    // protects the lookup below, which uses the number minus one as index into five hints: 3 picks
    // "Ändring". A new event needs both a new hint and a higher limit.
    const int event = ReadKeyInt(ExportButtonEvent);
    s.exportButtonEvent = event >= 1 && event <= 5 ? event : 3;
    static const char16_t* const kExportHints[]
        = { u"Ny person", u"Nytt kort", u"Ändring", u"Ta bort kort", u"Ta bort person" };
    // The tooltip is set only if the command has an action; the stored event number is valid
    // either way.
    if (QAction* button = command(Command::btEx))
        button->setToolTip(QString::fromUtf16(kExportHints[s.exportButtonEvent - 1]));

    // The search while typing.
    s.searchPauseMs = ReadKeyMilliseconds(SearchPause);
    s.autoSearch = ReadKeyBool(AutoSearch);
    // The list area takes its search settings as one bundle, so all five values must be filled in
    // before the call. writeCloseGroup fetches the same kind of bundle back to save the fields and
    // the search switch.
    VisitListArea::FilterSettings filters;
    filters.fields[0] = s.filter1;
    filters.fields[1] = s.filter2;
    filters.fields[2] = s.filter3;
    filters.searchPauseMs = s.searchPauseMs;
    filters.autoSearch = s.autoSearch;
    listArea_->applyFilterSettings(filters);
    // The global below becomes the working copy. writeGroup takes the format from there when
    // saving, so a change made only in the settings object would be overwritten.
    s.recipientFormat = ReadKey(RecipientTemplate);
    ::RecipientFormat = s.recipientFormat;
}

// Brings the stored column order into one form before the list area sees it: tabs between the
// fields, and "ID" as the name. "Index:Enamn\tFnamn" becomes "ID\tEnamn\tFnamn".
void TForm1::readColumnSettings()
{
    using namespace DeskKeys;
    DeskSettingsValues& s = DeskSettings();
    // The order also takes ":" between fields; "Index" is the older name of "ID".
    QString order = ReadKeyList(ColumnOrder);
    // Must come before the split, or "Index:Enamn" would stay one field and the old name in it
    // would not be found.
    order.replace(u':', u'\t');
    // An empty order gives a list with one empty field, which joins back to an empty text, so no
    // case of its own is needed.
    QStringList fields = order.split(u'\t');
    for (QString& field : fields) {
        if (TextEquals(field, QStringLiteral("Index")))
            field = QStringLiteral("ID");
    }
    s.columnOrder = fields.join(u'\t');
    s.columnCaptions = ReadKeyList(ColumnCaptions);
    s.columnsHidden = ReadKeyList(ColumnsHidden);
    s.columnWidths = ReadKeyList(ColumnWidths);
    listArea_->applyColumnSettings(s.columnOrder, s.columnCaptions, s.columnsHidden, s.columnWidths);
    s.recipientSort = ReadKey(RecipientSort);
    s.sortField = ReadKey(SortField);
}

// These values are only stored for later use. The change flag for the capture preview is reset
// together with them.
void TForm1::readImageSettings()
{
    using namespace DeskKeys;
    DeskSettingsValues& s = DeskSettings();
    // The photo feature is always on here.
    s.photoMethod = ReadKeyInt(PhotoMethod);
    s.signatureMethod = ReadKeyInt(SignatureMethod);
    s.photoVideoDriver = ReadKey(PhotoVideoDriver);
    s.photoTwainDriver = ReadKey(PhotoTwainDriver);
    s.signVideoDriver = ReadKey(SignVideoDriver);
    s.signTwainDriver = ReadKey(SignTwainDriver);
    s.splitPos = ReadKeyInt(SplitPos);
    s.splitVertical = ReadKeyBool(SplitVertical);
    s.split = ReadKeyBool(Split);
    s.scannerUI = ReadKeyBool(ScannerUI);
    s.scannerUISign = ReadKeyBool(ScannerUISign);
    s.photoDsSource = ReadKey(PhotoDsSource);
    s.photoDsFormat = ReadKey(PhotoDsFormat);
    s.signatureDsSource = ReadKey(SignatureDsSource);
    s.signatureDsFormat = ReadKey(SignatureDsFormat);
    s.proportionPhoto = ReadKeyList(ProportionPhoto);
    s.proportionSignature = ReadKeyList(ProportionSignature);
    s.capturePreview = ReadKeyList(CapturePreview);
    s.captureAdjust = ReadKeyInt(CaptureAdjust);
    // What was just read equals what is stored. writeGroup saves the preview and the adjustment
    // only while this flag is set, so whoever changes them must also set it.
    s.capturePreviewChanged = false;
    s.imageFolder = ReadKey(ImageFolder, AppFolder() + QStringLiteral("Image/"));
    s.recipientImageFolder = ReadKey(RecipientImageFolder, AppFolder() + QStringLiteral("ImageMottagare/"));
}

// Must run after readStartupSettings, because the default for the last report folder is built from
// the report folder read there.
void TForm1::readGeneralSettings()
{
    using namespace DeskKeys;
    DeskSettingsValues& s = DeskSettings();
    s.fetchAllActive = ReadKeyBool(FetchAllActive);
    s.fetchAllRecipients = ReadKeyBool(FetchAllRecipients);
    s.debugTools = ReadKey(DebugTools);
    s.canSkipAlert = ReadKeyBool(CanSkipAlert);
    // The window keeps its own copy of this switch, so a later change in the settings object does
    // not reach it by itself.
    d->canSkipAlert = s.canSkipAlert;
    s.statisticsSettings = ReadKeyList(StatisticsSettings);

    s.recipientRequired = ReadKeyBool(RecipientRequired);
    s.newDateKind = ReadKeyInt(NewDateKind);
    s.newDateInterval = ReadKey(NewDateInterval);
    s.newDateLatest = ReadKey(NewDateLatest);
    s.newCheckIn = ReadKeyBool(NewCheckIn);
    s.newAlertVisitor = ReadKeyBool(NewAlertVisitor);
    s.newPrint = ReadKeyBool(NewPrint);
    // The switch holds only while Interface.vmi exists in the program folder. The value in memory
    // is therefore the effective state and can be false although the stored setting is true.
    s.useFieldLayout
        = ReadKeyBool(UseFieldLayout) && PathExists(AppFolder() + QStringLiteral("Interface.vmi"));
    s.recipientIdEditable = ReadKeyBool(RecipientIdEditable);
    s.noEscorts = ReadKeyBool(NoEscorts);
    s.noNotes = ReadKeyBool(NoNotes);
    s.noAddresses = ReadKeyBool(NoAddresses);
    s.groupFields = ReadKeyList(GroupFields);
    s.returnVisitFields = ReadKeyList(ReturnVisitFields);
    s.language = ReadKey(Language);

    // Reader input cleaning.
    s.readerRemChars = SemicolonsToTabs(ReadKey(ReaderRemChars));
    s.readerLength = ReadKeyInt(ReaderLength);
    s.readerStart = ReadKeyInt(ReaderStart);
    s.readerErrMess = ReadKeyBool(ReaderErrMess);

    // Reports.
    s.reportLast = ReadKey(ReportLast);
    s.reportButtons = ReadKeyList(ReportButtons);
    // With nothing stored, the report folder in relative form serves as the default and then
    // passes through the same expansion as a stored value.
    const QString lastFolder = ReadKey(ReportLastFolder, MakeRelativePath(s.reportFolder));
    // An empty folder stays empty here too; adding a trailing separator to it would make it look
    // like a path.
    s.reportLastFolder
        = lastFolder.isEmpty() ? QString() : ResolvePath(AddTrailingBackslash(ExpandPath(lastFolder)));

    s.autoLogoutMinutes = ReadKeyInt(AutoLogout);
    // The logout setting is active from here on. On saving, the value is fetched back from
    // AutoLogoutMinutes(), not from the settings object.
    SetAutoLogoutMinutes(s.autoLogoutMinutes);
    s.idleRefreshSeconds = ReadKeyInt(IdleRefresh);
}

// --- saving -----------------------------------------------------------------------

void TForm1::SaveSettings(const QString& groups)
{
    // Before the start-up is complete, settings and controls may not hold the stored values yet,
    // and saving would overwrite good values with unfinished ones. The return comes before
    // OpenSettings, so no open is left without its close.
    if (!startupComplete_ || !ProgramFileReachable())
        return;
    OpenSettings();
    // The caller names groups separated by semicolons, as in "Kolumner;Rapport". Empty parts are
    // dropped, so an empty text gives an empty list, which the test below takes to mean every
    // group. A name that matches no group saves nothing and gives no message.
    const QStringList names = SemicolonsToTabs(groups).split(u'\t', Qt::SkipEmptyParts);
    const auto named = [&](const QString& group) {
        if (names.isEmpty())
            return true;
        return std::any_of(
            names.begin(), names.end(), [&](const QString& n) { return TextEquals(n, group); });
    };
    if (named(QStringLiteral("Close"))) {
        // Comparing before writing applies to the close group alone. It must be switched off again
        // afterwards, or the groups below would be written under it as well.
        SetCompareBeforeWrite(true);
        writeCloseGroup();
        SetCompareBeforeWrite(false);
    }
    const QStringList ordered = SaveSettingsGroups();
    // Groups are written in the order of this list, not in the caller's. The first entry is
    // skipped, and writeGroup has no branch for "Close", which has been dealt with above.
    for (qsizetype i = 1; i < ordered.size(); ++i) {
        if (named(ordered[i]))
            writeGroup(ordered[i]);
    }
    CloseSettings();
}

// First brings the settings object up to date from the window and its controls, then writes from
// it, so memory and storage agree afterwards. Values that no control here holds are written as
// they stand in the settings.
void TForm1::writeCloseGroup()
{
    using namespace DeskKeys;
    DeskSettingsValues& s = DeskSettings();

    s.activeTab = CurrentTabKey();
    WriteKey(ActiveTab, s.activeTab);
    // width() and height() leave out the window frame, just as resize() does, while x() and y()
    // include it, just as move() does. Mixing in the other geometry calls would make the window
    // shift or grow a little at each start.
    s.width = width();
    s.height = height();
    s.top = y();
    s.left = x();
    WriteKeyInt(Width, s.width);
    WriteKeyInt(Height, s.height);
    // The default for the position depends on the screen and the window size, so the centred value
    // worked out at the start is passed along instead of a fixed one.
    WriteSetting(Top.sectionText(), Top.ident(), QString::number(s.top), QString::number(s.defaultTop));
    WriteSetting(Left.sectionText(), Left.ident(), QString::number(s.left), QString::number(s.defaultLeft));

    WriteKeyInt(EditWidth, s.editWidth);
    WriteKeyInt(EditHeight, s.editHeight);
    WriteKeyInt(FieldLayout, s.fieldLayout);
    WriteKeyInt(MinFieldWidth, s.minFieldWidth);
    WriteKeyList(FieldOrder, s.fieldOrder);

    // A hidden panel has no useful width to measure, so the last known one is kept and written.
    // The notes panel below follows the same rule.
    if (infoPanel_->widget()->isVisible())
        s.rightPanelWidth = SplitterPartSize(splitMain, 1, s.rightPanelWidth);
    if (infoPanel_->notesPanelShown())
        s.notePanelHeight = infoPanel_->notesPanelHeight(s.notePanelHeight);
    WriteKeyInt(RightPanelWidth, s.rightPanelWidth);
    WriteKeyInt(NotePanelHeight, s.notePanelHeight);
    for (int i = 0; i < 4; ++i) {
        const auto section = static_cast<InfoSection>(i);
        // Same coding as in readStartupSettings: 0 for expanded, at least 1 for collapsed. The
        // four keys below store "expanded", hence the test for zero.
        d->sectionTag[i] = infoPanel_->sectionCollapsed(section) ? qMax(1, infoPanel_->collapsedHeight(section)) : 0;
    }
    WriteKeyBool(InfoVisitor, d->sectionTag[0] == 0);
    WriteKeyBool(InfoRecipient, d->sectionTag[1] == 0);
    WriteKeyBool(InfoStatus, d->sectionTag[2] == 0);
    WriteKeyBool(InfoArea, d->sectionTag[3] == 0);

    d->attachView = infoPanel_->attachmentView()->viewStyle();
    WriteKeyInt(AttachView, d->attachView);
    const AttachmentView* attachments = infoPanel_->attachmentView();
    s.attachFileName = attachments->columnWidth(0);
    s.attachDate = attachments->columnWidth(1);
    s.attachType = attachments->columnWidth(2);
    s.attachSize = attachments->columnWidth(3);
    WriteKeyInt(AttachFileName, s.attachFileName);
    WriteKeyInt(AttachDate, s.attachDate);
    WriteKeyInt(AttachType, s.attachType);
    WriteKeyInt(AttachSize, s.attachSize);

    WriteKey(StandardErrand, s.standardErrand);
    WriteKeyList(RecipientWidths, s.recipientWidths);
    // The list area holds the current filter fields and search switch, so these are fetched before
    // writing. The recipient filters come from the settings object instead.
    const VisitListArea::FilterSettings filters = listArea_->filterSettings();
    s.autoSearch = filters.autoSearch;
    WriteKeyBool(AutoSearch, s.autoSearch);
    WriteKey(RecipientSort, s.recipientSort);
    s.filter1 = filters.fields[0];
    s.filter2 = filters.fields[1];
    s.filter3 = filters.fields[2];
    WriteKey(Filter1, s.filter1);
    WriteKey(Filter2, s.filter2);
    WriteKey(Filter3, s.filter3);
    WriteKey(RecipientFilter1, s.recipientFilter1);
    WriteKey(RecipientFilter2, s.recipientFilter2);
    WriteKey(RecipientFilter3, s.recipientFilter3);
    s.sortField = listArea_->sortField();
    WriteKey(SortField, s.sortField);
    WriteKeyPath(LastStatistics, s.lastStatistics);
    WriteKeyInt(ExportButtonEvent, s.exportButtonEvent);

    // The column order and widths are part of the window.
    listArea_->collectColumnSettings(&s.columnOrder, &s.columnCaptions, &s.columnsHidden, &s.columnWidths);
    // All four column values were collected, but only order and widths are written here. Captions
    // and hidden columns reach storage through the "Kolumner" group.
    WriteKeyList(ColumnOrder, s.columnOrder);
    WriteKeyList(ColumnWidths, s.columnWidths);
}

// Writes one group; a name without a branch does nothing. The comparison is exact, so SaveSettings
// passes the spelling from SaveSettingsGroups() and not the one its caller used.
void TForm1::writeGroup(const QString& group)
{
    using namespace DeskKeys;
    DeskSettingsValues& s = DeskSettings();
    if (group == u"Flikar") {
        // The built-in set is stored as nothing at all.
        const QString defaultTabs = QStringLiteral("Dagens\tBokade\tAktiva\tArkiv");
        // The captions cover eight tabs although the default set shows four, because the other
        // four can also be chosen and have captions of their own.
        const QString defaultCaptions = QStringLiteral(
            "Dagens=Dagens\tBokade=Bokade\tAktiva=Aktiva\tArkiv=Arkiv\tEjKlara=Ej klara\tDagensBokade=Dagens "
            "bokade\tDagensIncheckade=Dagens incheckade\tIncheckade=Incheckade");
        // A trailing tab makes no difference, so "A\tB\t" equals "A\tB". Order does: the four
        // default tabs in another order count as a set of their own and are stored.
        const auto same
            = [](const QString& a, const QString& b) { return RemoveTrailingTab(a) == RemoveTrailingTab(b); };
        WriteKeyList(Tabs, same(s.tabKeys, defaultTabs) ? QString() : s.tabKeys);
        WriteKeyList(TabCaptions, same(s.tabCaptions, defaultCaptions) ? QString() : s.tabCaptions);
        WriteKeyList(TabConditions, s.tabConditions);
        WriteKeyList(TabIconColours, s.tabIconColours);
    } else if (group == u"ComLäsare") {
        // The list a workstation without one works with is no setting of its own.
        WriteKey(Readers, s.readers == QStringLiteral("Läsare 1=\t") ? QString() : s.readers);
    } else if (group == u"Inställning") {
        // The list area has the current state of this switch, so it is read back before it is
        // written.
        s.showTabCounts = listArea()->showTabCounts();
        WriteKeyBool(TabCounts, s.showTabCounts);
        WriteKeyBool(FetchAllActive, s.fetchAllActive);
        WriteKeyBool(FetchAllRecipients, s.fetchAllRecipients);
        // The global is the working copy of the format, as set up in readFilterSettings.
        s.recipientFormat = ::RecipientFormat;
        WriteKey(RecipientTemplate, s.recipientFormat);
        WriteKey(StandardErrand, s.standardErrand);
        WriteKeyPath(LayoutFolder, s.layoutFolder);
        WriteKeyPath(StatisticsFolder, s.statisticsFolder);
        WriteKeyPath(ReportFolder, s.reportFolder);
        WriteKeyList(StatisticsSettings, s.statisticsSettings);
        WriteKey(UniquePersonFields, s.uniquePersonFields);
        // The old fields were merged into the newer key on reading. If the old key kept its value,
        // emptying the newer one would bring the old fields back at the next start.
        WriteKey(OldPersonFields, QString());
        WriteKeyInt(UniquePersonHits, s.uniquePersonHits);
        WriteKeyBool(DialogAutoSearch, s.dialogAutoSearch);
        WriteKeyBool(RecipientRequired, s.recipientRequired);
        WriteKeyInt(NewDateKind, s.newDateKind);
        WriteKey(NewDateInterval, s.newDateInterval);
        WriteKey(NewDateLatest, s.newDateLatest);
        WriteKeyBool(NewCheckIn, s.newCheckIn);
        WriteKeyBool(NewAlertVisitor, s.newAlertVisitor);
        WriteKeyBool(NewPrint, s.newPrint);
        WriteKeyBool(RecipientIdEditable, s.recipientIdEditable);
        WriteKeyBool(NoEscorts, s.noEscorts);
        WriteKeyBool(NoNotes, s.noNotes);
        WriteKeyBool(NoAddresses, s.noAddresses);
        WriteKeyList(GroupFields, s.groupFields);
        WriteKeyList(ReturnVisitFields, s.returnVisitFields);
        // The running logout value counts, so the settings object is refreshed from it first.
        s.autoLogoutMinutes = AutoLogoutMinutes();
        WriteKeyInt(AutoLogout, s.autoLogoutMinutes);
        WriteKeyInt(IdleRefresh, s.idleRefreshSeconds);
        RemoveKey(ObsoleteSearchTime);
    } else if (group == u"Externafiler") {
        WriteKeyPath(ExternalFolder, s.externalFolder);
        WriteKeyInt(ExternalSeconds, s.externalSeconds);
    } else if (group == u"Utskrift") {
        WriteKey(StandardLayout, s.standardLayout);
        WriteKeyList(PrinterNames, s.printerNames);
        WriteKeyList(PrinterPrinters, s.printerPrinters);
        WriteKeyList(PrinterLayouts, s.printerLayouts);
        WriteKeyList(PrinterLefts, s.printerLefts);
        WriteKeyList(PrinterTops, s.printerTops);
        WriteKeyList(PrinterOrientations, s.printerOrientations);
        WriteKeyList(PrinterStatusChange, s.printerStatusChanges);
        WriteKeyBool(PrinterButtonList, s.printerButtonList);
        WriteKeyInt(CheckInPrinterButton, s.checkInPrinterButton);
        WriteKeyBool(PrintReCheckIns, s.printReCheckIns);
        WriteKey(CurrentListPrinter, s.currentListPrinter);
        WriteKey(CurrentListLayout, s.currentListLayout);
        WriteKey(PeriodListLayout, s.periodListLayout);
        WriteKey(PeriodMin, s.periodMin);
        WriteKey(PeriodMax, s.periodMax);
        WriteKey(EarlierListPrinter, s.earlierListPrinter);
        WriteKey(EarlierListLayout, s.earlierListLayout);
        WriteKey(StatisticsPrinter, s.statisticsPrinter);
        WriteKey(StatisticsLayout, s.statisticsLayout);
    } else if (group == u"Kolumner") {
        // Collected again although writeCloseGroup does it too, because this group can be saved
        // alone, as with SaveSettings("Kolumner").
        listArea_->collectColumnSettings(&s.columnOrder, &s.columnCaptions, &s.columnsHidden, &s.columnWidths);
        WriteKeyList(ColumnOrder, s.columnOrder);
        WriteKeyList(ColumnCaptions, s.columnCaptions);
        WriteKeyList(ColumnsHidden, s.columnsHidden);
        WriteKeyList(ColumnWidths, s.columnWidths);
    } else if (group == u"Mottagare fältnamn") {
        s.recipientCaptions = RecipientCaptions;
        // Pairs each recipient field with the key its caption is stored under. The loop writes
        // whatever FieldCaption returns for the field, so a further field needs a row here to be
        // saved.
        const QList<QPair<QString, DeskKey>> fields = { { QStringLiteral("Enamn"), RecipientCaptionLastName },
            { QStringLiteral("Fnamn"), RecipientCaptionFirstName },
            { QStringLiteral("ComDep"), RecipientCaptionComDep },
            { QStringLiteral("Telefon"), RecipientCaptionPhone },
            { QStringLiteral("Extra"), RecipientCaptionExtra },
            { QStringLiteral("Extra2"), RecipientCaptionExtra2 } };
        for (const auto& [field, key] : fields)
            WriteKey(key, FieldCaption(field, QStringLiteral("Mottag")));
        WriteKeyList(RecipientHidden, s.recipientHidden);
    } else if (group == u"Bildimport") {
        WriteKeyInt(PhotoMethod, s.photoMethod);
        WriteKeyInt(SignatureMethod, s.signatureMethod);
        WriteKey(PhotoVideoDriver, s.photoVideoDriver);
        WriteKey(PhotoTwainDriver, s.photoTwainDriver);
        WriteKey(SignVideoDriver, s.signVideoDriver);
        WriteKey(SignTwainDriver, s.signTwainDriver);
        WriteKeyInt(SplitPos, s.splitPos);
        WriteKeyBool(SplitVertical, s.splitVertical);
        WriteKeyBool(Split, s.split);
        WriteKeyBool(ScannerUI, s.scannerUI);
        WriteKeyBool(ScannerUISign, s.scannerUISign);
        WriteKey(PhotoDsSource, s.photoDsSource);
        WriteKey(PhotoDsFormat, s.photoDsFormat);
        WriteKey(SignatureDsSource, s.signatureDsSource);
        WriteKey(SignatureDsFormat, s.signatureDsFormat);
        WriteKeyList(ProportionPhoto, s.proportionPhoto);
        WriteKeyList(ProportionSignature, s.proportionSignature);
        // Preview and adjustment are written together and only after a change. Clearing the flag
        // afterwards keeps the next save from writing them again.
        if (s.capturePreviewChanged) {
            // Written under the section's other spelling; the two name one section.
            WriteSetting(QStringLiteral("Bildimport"), CapturePreview.ident(), s.capturePreview, QString(),
                QStringLiteral("\t"), QStringLiteral(";"));
            WriteKeyInt(CaptureAdjust, s.captureAdjust);
            s.capturePreviewChanged = false;
        }
        WriteKey(ImageFolder, s.imageFolder);
    } else if (group == u"Rapport") {
        WriteKey(ReportLast, s.reportLast);
        WriteKeyList(ReportButtons, s.reportButtons);
        // In memory this is the expanded and resolved folder from readGeneralSettings, so it goes
        // through the path variant of the write.
        WriteKeyPath(ReportLastFolder, s.reportLastFolder);
    }
}
