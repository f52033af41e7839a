#include "desk/ui/roadservices.h"

#include <QFileInfo>

#include "access/rcom5link.h"
#include "data/dataset.h"
#include "data/followups.h"
#include "desk/deskfollowups.h"
#include "desk/desksettings.h"
#include "desk/ui/listprintdialog.h"
#include "desk/ui/roadwiring.h"
#include "desk/ui/visitroad.h"
#include "foundation/logfile.h"
#include "foundation/records.h"
#include "notify/alertengine.h"
#include "notify/iomodules.h"
#include "printing/badgeprint.h"
#include "printing/printeraccess.h"
#include "records/ui/visitdialog.h"
#include "reports/eventexport.h"

bool PrinterEntryIsPrinter(const QString& printer)
{
    if (printer.isEmpty() || printer.startsWith(QLatin1String("HTTP@"), Qt::CaseInsensitive))
        return false;
    for (const char* special : { "(Granska)", "(Preview)", "PrintFile", "PDF" }) {
        if (printer.compare(QLatin1String(special), Qt::CaseInsensitive) == 0)
            return false;
    }
    return true;
}

bool RoadServices::EditVisit(int mode, const QString& record, const QString& numbered, VisitDialogRun* run, QString* error)
{
    Q_UNUSED(error)
    *run = VisitDialogRun();
    // The dialog runs by the desk's settings as they are now (the settings
    // command may have changed them) and hands back what it remembers.
    RoadWiring::fillVisitDialogConfig();
    // The defaults of a new visitor are a record like a visit's own: a group
    // member's "ID_Group" and carried values pass through the dialog.
    const QString result = ::EditVisit(mode, record, mode == 1 ? numbered : QString());
    DeskSettingsValues& s = DeskSettings();
    s.newDateLatest = VisitDialogConfig().lastValidTo;
    s.editWidth = VisitDialogConfig().lastWidth;
    s.editHeight = VisitDialogConfig().lastHeight;
    if (result.isEmpty())
        return false;
    const VisitDialogOutcome& outcome = LastVisitDialogOutcome();
    run->record = result;
    run->checkIn = outcome.checkIn;
    run->alertVisitor = outcome.alertVisitor;
    run->noRecipientAlert = outcome.skipRecipientAlert;
    run->lastMember = outcome.groupDone;
    return true;
}

void RoadServices::VisitWritten(const QString& savedRecord, bool ok)
{
    if (!ok) {
        DiscardVisitDialogWrites();
        return;
    }
    QString error;
    if (!CommitVisitDialogWrites(savedRecord, &error) && !error.isEmpty())
        WriteLogLine(QStringLiteral("visit dialog writes: ") + error);
}

bool RoadServices::SendAlert(int kind, const QString& visitRecord, QString* result)
{
    Dataset row;
    if (!OpenVisitRowOf(&row, visitRecord)) {
        if (result)
            *result = QStringLiteral("Besöket finns inte");
        return false;
    }
    const QString sent = ::SendAlert(kind, row);
    if (result)
        *result = sent;
    // "Email=0" or "Sms=0": a message the settings ask for was not started.
    return !sent.contains(QLatin1String("=0"));
}

bool RoadServices::NotifyVisitEvent(int kind, const QString& visitRecord, QString* error)
{
    Dataset row;
    if (!OpenVisitRowOf(&row, visitRecord)) {
        if (error)
            *error = QStringLiteral("Besöket finns inte");
        return false;
    }
    ::NotifyVisitEvent(kind, row);
    return true;
}

bool RoadServices::PrinterInstalled(const QString& printer)
{
    if (printer.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return QFileInfo(printer).isAbsolute();
    return GetPrinterNames().contains(printer, Qt::CaseInsensitive);
}

bool RoadServices::PrintCard(const CardJob& job, QString* error)
{
    BadgePrintRequest request;
    request.preview = job.preview;
    request.layout = job.layoutFile;
    request.values = job.values.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A printer button may name a PDF file (an absolute path) instead of a printer.
    if (job.printer.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        request.pdfFile = job.printer;
    else
        request.printerName = job.printer;
    request.copies = job.copies;
    request.offsetLeft = job.leftMm;
    request.offsetTop = job.topMm;
    request.orientation = job.orientation;
    request.photoFile = job.photoFile;
    request.signatureFile = job.signatureFile;
    const BadgePrintResult result = PrintBadge(request);
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}

bool RoadServices::PrintVisitList(Dataset& rows, const QList<ListGridColumn>& columns, QString* error)
{
    return PrintListWithDialog(rows, columns, error);
}

bool RoadServices::SetIoEvent(const QString& event, QString* error)
{
    // A workstation without the I/O plug-in, or without a unit for the
    // event, has nothing to signal.
    if (!AdamPluginPresent() || !::AdamEventExists(event, false))
        return true;
    QString results;
    if (::Dll_AdamSetDOEvent(event, &results))
        return true;
    if (error)
        *error = results.isEmpty() ? AdamLastError() : QString(results).replace(u'\t', QStringLiteral("; "));
    return false;
}

bool RoadServices::AccessControlEvent(int event, const QString& visitRecord, QString* error)
{
    // An installation without the access-control system has nothing to tell it.
    if (!RcoM5Link().active)
        return true;
    const int kind = event == 2 ? kRcoM5CheckOut : kRcoM5CheckIn;
    if (RcoM5VisitEvent(kind, visitRecord, false))
        return true;
    if (error)
        *error = RcoM5Link().error.isEmpty() ? QStringLiteral("Passagesystemet svarade inte") : RcoM5Link().error;
    return false;
}

// Every layout of the event export runs for the event; a failing
// one is reported (and already logged) while the others still write. With
// the follow-ups' table the lines are written there, in the event's
// transaction, and into their files afterwards.
bool RoadServices::ExportVisitEvent(int kind, const QString& visitRecord, const QString& userName, QString* error)
{
    if (!DeskFollowUps::Durable()) {
        const EventExportResult result = ::ExportVisitEvent(kind, visitRecord, userName);
        if (!result.ok() && error)
            *error = result.errorText();
        return result.ok();
    }
    EventExportResult result;
    const qint64 idVisit = GetRecordValue(QStringLiteral("ID_Visit"), visitRecord).toLongLong();
    for (const QString& payload : PlanVisitEventExport(kind, visitRecord, userName, &result)) {
        QString why;
        if (!DeskFollowUps::Add(FollowUpKind::ExportLine, idVisit, payload, true, &why))
            result.errors << why;
    }
    if (!result.ok() && error)
        *error = result.errorText();
    return result.ok();
}
