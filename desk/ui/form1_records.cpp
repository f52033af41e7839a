// The main window's commands over the records: the purge of checked-out
// visits, deleting a person, the general settings, the visible data fields
// and the global replace of a field's values.
#include "desk/ui/form1.h"
#include "desk/ui/form1_private.h"

#include <QAction>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTimer>

#include "data/visitlookups.h"
#include "editor/ui/layoutlibrarydialog.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/fieldlists.h"
#include "data/notes.h"
#include "data/tableimport.h"
#include "data/visitlists.h"
#include "data/visitstatus.h"
#include "foundation/ui/datepickers.h"
#include "desk/desksettings.h"
#include "desk/loginstate.h"
#include "desk/recordcommands.h"
#include "desk/ui/roadservices.h"
#include "desk/ui/visitroad.h"
#include "desk/ui/printerbuttonbar.h"
#include "desk/ui/roadwiring.h"
#include "desk/ui/visitlistarea.h"
#include "foundation/inifile.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "records/generalsettings.h"
#include "records/purgevisits.h"
#include "records/ui/purgedialog.h"
#include "records/ui/errandsdialog.h"
#include "records/ui/recipientregister.h"
#include "reports/ui/visitlistsform.h"
#include "records/ui/settingsdialog.h"
#include "records/ui/valuereplacedialog.h"
#include "records/ui/visibledatafields.h"
#include "records/visitentry.h"
#include "reports/ui/registercleaningwizard.h"
#include "data/bulkreplace.h"
#include "data/upkeep.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "desk/ui/infopanel.h"
#include "desk/ui/reportcommands.h"

namespace {

// Carries the commands that purge, delete, archive and mass-edit records, and those that change
// the desk's general settings and visible fields. A menu action leads to a method that asks the
// user or calls a data routine, and the visit list is fetched again when rows have changed.
// DeskSettings() is the shared state: the settings dialog is filled from it, an accepted dialog is
// written back to it, handed to the other rooms and saved, and the global replace remembers its
// choices there. The command table must be filled before connectRecordCommands runs, as it
// connects the actions found there.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// The values of the settings dialog as the desk holds them now.
GeneralSettingValues valuesInMemory(bool showTabCounts)
{
    const DeskSettingsValues& s = DeskSettings();
    // The keys are the dialog's control names, and takeGeneralSettings reads the accepted values
    // back under the same names, so a key must be changed in both places. Switches travel as "1"
    // or "0" and numbers as text. The tab count switch comes in as a parameter because the list
    // area holds it, not the desk settings.
    return {
        { QStringLiteral("edNewPers"), s.uniquePersonFields },
        // The duplicate search is offered switched on every time.
        { QStringLiteral("cbUniquePerson"), flag(true) },
        { QStringLiteral("cbRecipientRequired"), flag(s.recipientRequired) },
        { QStringLiteral("cbAutoFill"), flag(s.dialogAutoSearch) },
        { QStringLiteral("edMotField"), ::RecipientFormat },
        { QStringLiteral("cbRecipientIdEditable"), flag(s.recipientIdEditable) },
        { QStringLiteral("cbFetchAllRecipients"), flag(s.fetchAllRecipients) },
        { QStringLiteral("cbFetchAllActive"), flag(s.fetchAllActive) },
        { QStringLiteral("cbTabCounts"), flag(showTabCounts) },
        { QStringLiteral("edAutoUpdate"), QString::number(s.idleRefreshSeconds) },
        { QStringLiteral("cbCheckInPrintButton"), QString::number(s.checkInPrinterButton) },
        { QStringLiteral("cbPrintReCheckIns"), flag(s.printReCheckIns) },
        { QStringLiteral("cbArende"), s.standardErrand },
        { QStringLiteral("rgDateType"), QString::number(s.newDateKind) },
        { QStringLiteral("cbNewCheckIn"), flag(s.newCheckIn) },
        { QStringLiteral("cbNewAlert"), flag(s.newAlertVisitor) },
        { QStringLiteral("cklCopyFields"), s.returnVisitFields },
        { QStringLiteral("cklGroupFields"), s.groupFields },
        { QStringLiteral("edLayoutFolder"), s.layoutFolder },
        { QStringLiteral("edImageFolder"), s.imageFolder },
        { QStringLiteral("edStatisticsFolder"), s.statisticsFolder },
        { QStringLiteral("edReportFolder"), s.reportFolder },
        { QStringLiteral("cbNoEscorts"), flag(s.noEscorts) },
        { QStringLiteral("cbNoAddresses"), flag(s.noAddresses) },
        { QStringLiteral("cbNoNotes"), flag(s.noNotes) },
        { QStringLiteral("edExDir"), s.externalFolder },
        { QStringLiteral("seExIntervall"), QString::number(s.externalSeconds) },
    };
}

// The rooms that were handed the person-match fields at start get them again.
void applyPersonMatchFields()
{
    // Called both when the dialog reports new match fields and when its values are accepted, so it
    // must bear being run twice. Register cleaning gets only whether the mode is 1, while the
    // visit dialog gets the mode itself: mode 2 arrives as false in the one and as 2 in the other.
    const DeskSettingsValues& s = DeskSettings();
    SetImportPersonMatchFields(s.uniquePersonFields);
    SetRegisterCleaningDefaults(s.uniquePersonFields, s.uniquePersonHits == 1);
    VisitDialogConfig().personCheckFields = s.uniquePersonFields;
    VisitDialogConfig().personCheckMode = s.uniquePersonHits;
}

} // namespace

// --- purge and delete ---------------------------------------------------------------------------

void TForm1::Tabort1Click()
{
    // A count of zero or less means no rows went, and the list is left as it is.
    if (PurgeVisitsCommand() > 0)
        fetchVisitList();
}

bool TForm1::ExportAvailable() const
{
    // The visibility of the export settings item doubles as the switch for the export itself. This
    // is the action's own property and does not depend on the menu being open. Hiding that item
    // therefore also stops the events sent from here.
    const QAction* settings = command(Command::miExportEventDataSettings);
    return settings && settings->isVisible();
}

void TForm1::ExportVisitEvent(int kind, const QString& record)
{
    if (!ExportAvailable())
        return;
    QString error;
    // A failed export is only logged, so it neither interrupts the user nor undoes the delete or
    // cancellation that caused it. The kind is 5 for a deleted person and 3 for a cancelled
    // booking.
    if (!road_->services().ExportVisitEvent(kind, record, CurrentLogin().userName, &error))
        WriteLogLine(QStringLiteral("export %1 failed: %2").arg(kind).arg(error));
}

void TForm1::Tabortpost1Click()
{
    Dataset* visits = listArea_->visits();
    if (!visits)
        return;
    // The delete routine supplies the record text through the callback, so nothing has to be read
    // from the row here after it is gone.
    if (DeleteCurrentPerson(*visits, [this](const QString& record) { ExportVisitEvent(5, record); }))
        fetchVisitList();
}

void TForm1::Tabortmarkerad1Click()
{
    Dataset* visits = listArea_->visits();
    // The same pattern as deleting a person, with event kind 3.
    if (visits && CancelCurrentBooking(*visits, [this](const QString& record) { ExportVisitEvent(3, record); }))
        fetchVisitList();
}

void TForm1::archiveCommand(bool archive, bool wholeList)
{
    // The two flags give four commands: archive or reactivate, applied either to the whole list or
    // by a date limit. Each branch leaves the number of moved rows here, which decides whether the
    // list is fetched again.
    int moved = 0;
    if (wholeList) {
        const Dataset* visits = listArea_->visits();
        // A missing or closed list counts as 0 rows, and a negative count is raised to 0.
        const int rows = visits && visits->isActive() ? qMax(0, visits->totalRowCount()) : 0;
        moved = archive ? ArchiveWholeList(rows) : ReactivateWholeList(rows);
    } else {
        // The date is a proposal first; what the picker leaves in it is the limit used below.
        QString date = ProposedArchiveDate(QDate::currentDate());
        QString error;
        if (!PickDateTimeText(date,
                archive ? QStringLiteral("Arkivera utcheckade besök äldre än")
                        : QStringLiteral("Aktivera utcheckade besök nyare än"),
                QStringLiteral("yyyy-mm-dd"), &error)) {
            // No error text means the user simply backed out, and nothing is said.
            if (!error.isEmpty())
                MsgBox(error, MB_OK | MB_ICONINFORMATION);
            return;
        }
        // The same date works in opposite directions: archiving takes checked-out visits up to it,
        // reactivating takes archived ones from it onwards.
        moved = archive ? ArchiveCheckedOutUpTo(date) : ReactivateArchivedFrom(date);
    }
    if (moved > 0)
        fetchVisitList();
}

// --- general settings --------------------------------------------------------------------------

void TForm1::Instllningar1Click()
{
    // A reference, not a copy: the page visibility and timer lines after the dialog see the values
    // it has just changed.
    DeskSettingsValues& s = DeskSettings();
    // The dialog runs its own event loop, in which the idle timer would otherwise keep firing.
    // Every way out of this method must therefore pass the restart at the end.
    timIdle->stop();
    GeneralSettingsContext context = GeneralSettingsContextFromData();
    context.personFlags = VisibleFieldFlags;
    context.identityMode = s.uniquePersonHits;
    context.printerButtons = s.printerNames;
    TdlgSettings dialog(context, this);
    // The person-match fields change at once, also when the dialog is cancelled.
    dialog.identityFieldsChosen = [](const QString& fields, int mode) {
        DeskSettings().uniquePersonFields = fields;
        DeskSettings().uniquePersonHits = mode;
        applyPersonMatchFields();
    };
    // The lambda above must be in place before exec, since the dialog calls it while open.
    dialog.showValues(valuesInMemory(listArea()->showTabCounts()));
    if (dialog.exec() == QDialog::Accepted)
        takeGeneralSettings(dialog.values());
    // Runs after cancel as well, where the settings are unchanged and the pages keep their state.
    infoPanel_->setPageVisible(InfoPage::Notes, !s.noNotes);
    infoPanel_->setPageVisible(InfoPage::Address, !s.noAddresses);
    // With 0 seconds the idle refresh is off and the timer stays stopped.
    if (s.idleRefreshSeconds > 0) {
        // A zero interval would make the timer fire on every pass of the event loop, so one second
        // is set instead.
        if (timIdle->interval() <= 0)
            timIdle->setInterval(1000);
        timIdle->start();
    }
}

void TForm1::takeGeneralSettings(const QMap<QString, QString>& values)
{
    // The order matters: the values go into memory first, then to the rooms that hold copies, then
    // to storage, and the list is fetched last so that it is built with the new settings.
    DeskSettingsValues& s = DeskSettings();
    // A control missing from the map reads as an empty text, hence as switched off or, for a
    // number, as 0.
    const auto on = [&values](const char* control) { return values.value(QString::fromLatin1(control)) == u"1"; };
    const auto text = [&values](const char* control) { return values.value(QString::fromLatin1(control)); };
    // The folders as the next start will read them back.
    s.layoutFolder = FolderInMemory(text("edLayoutFolder"));
    // Unlike the folders around it, the image folder is kept exactly as the dialog gave it; it is
    // also written under its own key further down.
    s.imageFolder = text("edImageFolder");
    s.statisticsFolder = FolderInMemory(text("edStatisticsFolder"));
    const QString reportFolder = FolderInMemory(text("edReportFolder"));
    // Compared before the assignment, while the old folder is still known. The report buttons are
    // rebuilt only when it differs.
    const bool reportFolderChanged = reportFolder != s.reportFolder;
    s.reportFolder = reportFolder;
    s.newDateKind = text("rgDateType").toInt();
    s.newCheckIn = on("cbNewCheckIn");
    s.newAlertVisitor = on("cbNewAlert");
    s.checkInPrinterButton = text("cbCheckInPrintButton").toInt();
    s.printReCheckIns = on("cbPrintReCheckIns");
    s.standardErrand = text("cbArende");
    s.recipientRequired = on("cbRecipientRequired");
    s.returnVisitFields = text("cklCopyFields");
    const bool fetchAllActive = on("cbFetchAllActive");
    s.recipientIdEditable = on("cbRecipientIdEditable");
    s.fetchAllRecipients = on("cbFetchAllRecipients");
    ::ShowAllRecipients = s.fetchAllRecipients;
    ::RecipientFormat = text("edMotField");
    s.noEscorts = on("cbNoEscorts");
    s.noNotes = on("cbNoNotes");
    s.noAddresses = on("cbNoAddresses");
    // Without this test, a dialog that does not deliver the group fields would empty the stored
    // ones.
    if (values.contains(QStringLiteral("cklGroupFields")))
        s.groupFields = text("cklGroupFields");
    listArea()->setShowTabCounts(on("cbTabCounts"));
    s.idleRefreshSeconds = text("edAutoUpdate").toInt();
    s.dialogAutoSearch = on("cbAutoFill");
    s.externalFolder = FolderInMemory(text("edExDir"));
    s.externalSeconds = text("seExIntervall").toInt();
    // Called once both the external folder and its interval hold their new values.
    startExternalFilesTimer();

    // What the other rooms were handed at start follows at once.
    HandSettingsToRooms();
    applyPersonMatchFields();
    RoadWiring::fillVisitDialogConfig();
    // Set after the fill, so that the dialog's choice is the one that remains.
    VisitDialogConfig().personCheck = on("cbUniquePerson");
    if (infoPanel_)
        infoPanel_->UpdateInfoPanel();
    // The check-in printer button may have changed above, so the bar is brought in line with it.
    printerBar_->SyncPrinterButtons();
    if (reportFolderChanged)
        reports_->BuildReportButtons();

    // One call saves several setting groups, their names separated by semicolons.
    SaveSettings(QStringLiteral("Inställning;Utskrift;Externafiler"));
    {
        // The duplicate search is stored with the group, though no start reads it.
        const GeneralSetting* unique = FindGeneralSetting(QStringLiteral("cbUniquePerson"));
        WriteSettingBool(unique->sectionText(), unique->ident(), on("cbUniquePerson"), true);
    }
    WriteKey(DeskKeys::ImageFolder, s.imageFolder);
    if (fetchAllActive != s.fetchAllActive) {
        s.fetchAllActive = fetchAllActive;
        listArea_->btClearClick();
    }
    // Fetched whichever settings were changed, since no record is kept of what affects the list.
    listArea_->btGetClick();
}

// --- visible data fields -------------------------------------------------------------------------

QString TForm1::EditVisibleDataFieldsCommand(const QString& technicalFields, const QString& personCaptions,
    const QString& recipientCaptions, const QString& flags)
{
    TfrmDbLite* module = frmDbLite();
    // Returns the same empty text as a cancelled dialog, so the caller cannot tell the two apart
    // and need only test for empty.
    if (!module || !module->Table1.isActive())
        return QString();
    DeskSettingsValues& s = DeskSettings();
    // The dialog works on this copy, and it is taken over only when the dialog succeeds. Captions
    // and hidden columns live both in globals and in the desk settings; the two must be assigned
    // together or they would drift apart.
    VisibleDataFieldsSettings settings { ::ColumnCaptions, ::HiddenColumns, s.useFieldLayout };
    QString result;
    VisibleDataFieldsServices services = VisibleDataFieldsServices::standard();
    // The standard services are kept apart from this one, which sends layout editing to the desk's
    // own layout command.
    services.editLayout = [](const QString& file, const QString& fieldList) { return EditOrCreateLayout(file, fieldList); };
    if (!::EditVisibleDataFields(
            module->Table1, technicalFields, personCaptions, flags, recipientCaptions, settings, result, services))
        return QString();
    ::ColumnCaptions = s.columnCaptions = settings.captionRecord;
    ::HiddenColumns = s.columnsHidden = settings.hiddenColumns;
    s.useFieldLayout = settings.interfaceLayout;
    // The visit dialog has its own configuration, which must be filled again after the captions
    // have changed.
    RoadWiring::fillVisitDialogConfig();
    return result;
}

// --- global replace ----------------------------------------------------------------------------------

void TForm1::ndradataflt1Click()
{
    DeskSettingsValues& s = DeskSettings();
    // Static, so the stored table choice is loaded only at the first use in a run. After that the
    // replace memory leads, and the settings are updated from it.
    static bool seeded = false;
    if (!seeded) {
        // The choices the start-up read; the command keeps them for the run.
        seeded = true;
        ValueReplaceMemory::setTableChoice(s.replaceTables);
    }
    SetSpecialFunctionList(ReplaceSpecialWords());
    bool onlyShown = true;
    // Holding Shift repeats the previous replace: the question about tables is skipped, the last
    // scope is used, and the old from and to values are filled in below.
    const bool shift = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    if (shift)
        onlyShown = ValueReplaceMemory::onlyShown();
    else if (!SelectReplaceTables(onlyShown))
        return;
    // Read only now, because the table dialog above may have changed the choice.
    const QString tables = ValueReplaceMemory::tableChoice();
    s.replaceTables = tables;
    // Recipients alone have their own field list and their own remembered field. A choice that is
    // anything other than just "mottag" is handled with the visit fields.
    const bool recipients = TextEquals(tables.trimmed(), QStringLiteral("mottag"));
    // Installed only if no lookup is there yet, so an earlier one is not replaced.
    if (!FieldValueLookupInstalled())
        InstallFieldValueLookup(FieldValueLookup);
    QString fieldList;
    if (recipients) {
        ValueReplaceMemory::setColumn(s.replaceRecipientField);
        fieldList = TableFieldList(true, QStringLiteral("Mottag"));
    } else {
        ValueReplaceMemory::setColumn(s.replaceField);
        // Without an open visit table the field list stays empty, and the dialog is still shown.
        if (frmDbLite() && frmDbLite()->Table1.isActive())
            fieldList = VisibleFieldList(frmDbLite()->Table1, true, QStringLiteral("Besokare"));
    }
    // Both values go in through one arg call, so a "%2" in the old from value stays as text. With
    // "A" and "B" remembered, the result is FromVal=A and ToVal=B with a tab between.
    const QString presets = shift ? QStringLiteral("FromVal=%1\tToVal=%2")
                                        .arg(ValueReplaceMemory::lastFrom(), ValueReplaceMemory::lastTo())
                                  : QString();
    // The answer is one tab-separated line: field, from, to, then match case, whole value and part
    // only as "1" or not. In "Arende", "A", "B", "1", "0", "0" the field is Arende, A becomes B,
    // and only match case is on.
    const QString answer = AskValueReplacement(fieldList, true, presets);
    if (answer.isEmpty())
        return;
    // Remembered before the replace is confirmed, so the field is proposed again next time even if
    // the user stops here.
    const QString field = TabField(0, answer);
    (recipients ? s.replaceRecipientField : s.replaceField) = field;
    const QString from = TabField(1, answer);
    const QString to = TabField(2, answer);
    int count = 0;
    QString error;
    // A special word in the from value selects a function instead of a text to look for. The
    // parser then needs the whole answer, and this path has no confirmation question of its own
    // here.
    if (IsSpecialReplace(from)) {
        const QString parameters = ParseSpecialReplace(answer);
        if (parameters.isEmpty())
            return;
        count = RunSpecialReplace(parameters, tables, onlyShown, listArea()->listWhere(), &error);
    } else {
        const bool matchCase = TabField(3, answer) == u"1";
        const bool whole = TabField(4, answer) == u"1";
        const bool partOnly = TabField(5, answer) == u"1";
        // Anything but OK leaves before a single value is touched.
        if (MsgBoxCaption(ReplaceConfirmText(VisitFieldCaption(field), from, to, whole, partOnly),
                QStringLiteral("Ersätt"), MB_OKCANCEL | MB_ICONQUESTION)
            != IDOK)
            return;
        ReplaceOptions options;
        options.tables = tables;
        options.listRowsOnly = onlyShown;
        // The list's condition is handed over in either case; listRowsOnly tells whether the
        // replace is to be limited to the listed rows.
        options.listWhere = listArea()->listWhere();
        options.rowByRow = partOnly;
        options.wholeValue = whole;
        options.matchCase = matchCase;
        count = ReplaceColumnValues(field, from, to, options, &error);
    }
    // A negative count signals failure, with the reason in error. Zero is a normal result: it is
    // reported like other counts, and the list is fetched again.
    if (count < 0) {
        MsgBox(QStringLiteral("Inget har ändrats: ") + error, MB_OK | MB_ICONERROR);
        return;
    }
    MsgBox(ChangedRowsText(count), MB_OK | MB_ICONINFORMATION);
    listArea_->btGetClick();
}

// Meant to be called once: a second call would connect each action again, and every command would
// then run twice per click.
void TForm1::connectRecordCommands()
{
    connect(command(Command::Tabort1), &QAction::triggered, this, &TForm1::Tabort1Click);
    connect(command(Command::Tabortpost1), &QAction::triggered, this, &TForm1::Tabortpost1Click);
    connect(command(Command::Instllningar1), &QAction::triggered, this, &TForm1::Instllningar1Click);
    connect(command(Command::ndradataflt1), &QAction::triggered, this, &TForm1::ndradataflt1Click);
    connect(command(Command::Tabortmarkerad1), &QAction::triggered, this, &TForm1::Tabortmarkerad1Click);
    connect(command(Command::Mottagare1), &QAction::triggered, this, [] { ShowRecipientRegister(QString(), true); });
    connect(command(Command::renden1), &QAction::triggered, this, [] {
        // The list may change the workstation's default errand.
        EditErrands(VisitFieldCaption(QStringLiteral("Arende")), DeskSettings().standardErrand,
            [](const QString& path) { EditLayoutFile(path, LayoutDataFields()); });
        // Run after the errand editor closes, since the default errand it may have changed is part
        // of what the visit dialog is given.
        RoadWiring::fillVisitDialogConfig();
    });
    connect(command(Command::btAktuellt), &QAction::triggered, this, [this] {
        // Tested at the click and not at connection time, so the housekeeping object may be
        // created later or be absent, in which case nothing happens.
        if (d->housekeeping)
            ShowCurrentVisits(d->housekeeping->desk(), false, 0);
    });
    connect(command(Command::Arkiverapost1), &QAction::triggered, this, [this] {
        if (ArchiveRow(listArea_->visits()))
            fetchVisitList();
    });
    connect(command(Command::Aktiverapost1), &QAction::triggered, this, [this] {
        // A row that was not reactivated leaves the list as it is.
        if (ReactivateCurrentRow())
            fetchVisitList();
    });
    // The first flag is archive or reactivate, the second the whole list or by date: (false, true)
    // reactivates everything in the list.
    connect(command(Command::Arkivera1), &QAction::triggered, this, [this] { archiveCommand(true, false); });
    connect(command(Command::Aktiveratomdatum1), &QAction::triggered, this, [this] { archiveCommand(false, false); });
    connect(command(Command::Arkiveraallailistan1), &QAction::triggered, this, [this] { archiveCommand(true, true); });
    connect(command(Command::Aktiveraallailistan1), &QAction::triggered, this, [this] { archiveCommand(false, true); });
}

HousekeepingWiring* TForm1::housekeeping() const
{
    // The window keeps ownership. The result is null while no housekeeping exists, and callers
    // must neither delete it nor hold it longer than the window lives.
    return d->housekeeping.get();
}
