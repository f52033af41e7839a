/*
 * Carries the main window's panel requests to the group, printer-button and reader dialogs. Each
 * method fills the context or shared table its dialog works on, runs the dialog, then copies the
 * outcome back through the caller's pointers. Where a dialog reports that nothing was chosen, the
 * caller's lists and strings stay as they were. The error argument is left untouched throughout,
 * so the return value alone tells the outcome.
 */
#include "desk/ui/roadservices.h"
#include "desk/ui/roadwiring.h"

#include "editor/ui/layoutpreview.h"
#include "foundation/records.h"
#include "notify/readerinterface.h"
#include "notify/ui/readerdialogs.h"
#include "printing/printerbuttons.h"
#include "printing/ui/printerbuttondialogs.h"
#include "records/groupvisits.h"
#include "records/ui/groupdialogs.h"

namespace {

// The main window keeps the seven lists of its buttons; the editors work on
// the printing's table, so the lists go there and back around each call.
void toTable(const PrinterButtonLists& lists)
{
    PrinterButtonSettings table;
    table.Name = lists.names;
    table.Printer = lists.printers;
    table.FixedLayout = lists.layouts;
    table.OffsetLeft = lists.lefts;
    table.OffsetTop = lists.tops;
    table.Orientation = lists.orientations;
    table.Status = lists.statusChanges;
    // The whole table is replaced, so no entry of an earlier edit mixes with these lists.
    PrinterButtons() = table;
}

void fromTable(PrinterButtonLists* lists)
{
    const PrinterButtonSettings& table = PrinterButtons();
    lists->names = table.Name;
    lists->printers = table.Printer;
    lists->layouts = table.FixedLayout;
    lists->lefts = table.OffsetLeft;
    lists->tops = table.OffsetTop;
    lists->orientations = table.Orientation;
    lists->statusChanges = table.Status;
}

PrinterButtonParts mainWindowParts()
{
    PrinterButtonParts parts;
    parts.status = true;
    parts.http = true;
    return parts;
}

void prepareEditor(const QString& layoutFolder)
{
    PrinterButtonEditorState& state = PrinterButtonEditor();
    // "C:/layouts" becomes "C:/layouts/"; an empty folder stays empty, since a lone "/" would
    // point at the root.
    state.layoutFolder = layoutFolder.isEmpty() || layoutFolder.endsWith(u'/') ? layoutFolder : layoutFolder + u'/';
    state.layoutCopyOnly = false;
}

} // namespace

bool RoadServices::SelectGroupVisits(const QString& caption, const QString& groupRows, int action,
    const QString& currentVisit, bool checkInPrinter, QString* ids, QString* choices, QString* error)
{
    Q_UNUSED(error)
    GroupActionContext context;
    context.recipientId = GetRecordValue(QStringLiteral("id_Mottag"), currentVisit);
    context.errand = GetRecordValue(QStringLiteral("Arende"), currentVisit);
    context.areaId = GetRecordValue(QStringLiteral("AreaID"), currentVisit);
    context.checkInPrinter = checkInPrinter;
    context.areas = RoadWiring::recipientAreas();
    // Starts as the current visit's ID and is handed back through ids once the dialog returns
    // true.
    QString chosen = GetRecordValue(QStringLiteral("ID"), currentVisit);
    // The leading :: is needed: inside this method the plain name would find the member, not the
    // dialog function.
    if (!::SelectGroupVisits(caption, groupRows, action, 0, chosen, context))
        return false;
    // Both outputs are optional; a null pointer skips that part.
    if (ids)
        *ids = chosen;
    if (choices)
        *choices = GroupActionChanges();
    return true;
}

bool RoadServices::EditGroup(
    int groupId, qint64 currentVisitId, const GroupMemberAdding& adding, bool* newGroup, QString* error)
{
    Q_UNUSED(error)
    const bool chosen = ::EditGroup(groupId, currentVisitId, adding);
    if (newGroup)
        *newGroup = chosen;
    // The dialog's answer travels only through newGroup; the return value is true either way.
    return true;
}

bool RoadServices::ShowGroupVisits(const QString& groupRows, const QString& currentId, QString* error)
{
    Q_UNUSED(error)
    QString id = currentId;
    ::ShowGroupVisits(groupRows, id);
    return true;
}

bool RoadServices::EditPrinterButtons(PrinterButtonLists* lists, const QString& layoutFolder, QString* error)
{
    Q_UNUSED(error)
    prepareEditor(layoutFolder);
    toTable(*lists);
    // The table carries only the seven lists, so asList goes through a local and is written back
    // on acceptance.
    bool asList = lists->asList;
    if (!ShowPrinterButtonList(mainWindowParts(), asList, ShowLayoutPreviewEx))
        return false;
    fromTable(lists);
    lists->asList = asList;
    return true;
}

int RoadServices::EditPrinterButton(int index, PrinterButtonLists* lists, const QString& layoutFolder, QString* error)
{
    Q_UNUSED(error)
    prepareEditor(layoutFolder);
    toTable(*lists);
    const int result = ShowPrinterButtonDialog(index, mainWindowParts(), ShowLayoutPreviewEx);
    // Zero counts as success: a result of 0 copies the table back, -1 leaves the lists alone.
    if (result >= 0)
        fromTable(lists);
    return result;
}

bool RoadServices::EditReaderSettings(const QString& fields, bool adamOffered, QString* readerList, QString* error)
{
    // readerList is both input and output and must not be null.
    Q_UNUSED(error)
    SetReaderList(*readerList);
    if (!::EditReaderSettings(fields, adamOffered))
        return false;
    *readerList = ReaderList();
    return true;
}
