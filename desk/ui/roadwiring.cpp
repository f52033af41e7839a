#include "desk/ui/roadwiring.h"

#include <QFileInfo>
#include <QPointer>

#include "access/areas.h"
#include "access/rcom5link.h"
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "desk/deskservices.h"
#include "desk/ui/form1.h"
#include "desk/ui/visitroad.h"
#include "foundation/logfile.h"
#include "foundation/records.h"
#include "notify/alertengine.h"
#include "notify/mailqueue.h"
#include "notify/reminders.h"
#include "printing/badgeprint.h"
#include "printing/printeraccess.h"
#include "printing/ui/cardpreview.h"
#include "printing/ui/previewwindow.h"
#include "records/ui/visitdialog.h"
#include "records/visitentry.h"

namespace {

class FormAlertHooks : public AlertHooks {
public:
    QPointer<TForm1> form;
    QString visitMergeFields(const Dataset& visit) override
    {
        return form && form->road() ? form->road()->VisitMergeFields(visit, nullptr) : QString();
    }
};

RealRoadServices realRoad;
FormAlertHooks formAlertHooks;
bool installed = false;
AlertHooks* previousAlertHooks = nullptr;

} // namespace

bool RealRoadServices::EditVisit(int mode, const QString& prefill, VisitDialogRun* run, QString* error)
{
    Q_UNUSED(error)
    *run = VisitDialogRun();
    // A new visitor's prefill is a numbered-field record; a change or a return
    // visit starts from the visit's own record.
    const QString record = mode == 1 ? ::EditVisit(1, QString(), prefill) : ::EditVisit(mode, prefill);
    if (record.isEmpty())
        return false;
    const VisitDialogOutcome& outcome = LastVisitDialogOutcome();
    run->record = record;
    run->checkIn = outcome.checkIn;
    run->alertVisitor = outcome.alertVisitor;
    run->noRecipientAlert = outcome.skipRecipientAlert;
    run->lastMember = outcome.groupDone;
    return true;
}

void RealRoadServices::VisitWritten(const QString& savedRecord, bool ok)
{
    if (!ok) {
        DiscardVisitDialogWrites();
        return;
    }
    QString error;
    if (!CommitVisitDialogWrites(savedRecord, &error) && !error.isEmpty())
        WriteLogLine(QStringLiteral("visit dialog writes: ") + error);
}

bool RealRoadServices::SendAlert(int kind, const QString& visitRecord, QString* result)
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

bool RealRoadServices::NotifyVisitEvent(int kind, const QString& visitRecord, QString* error)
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

bool RealRoadServices::PrinterInstalled(const QString& printer)
{
    if (printer.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        return QFileInfo(printer).isAbsolute();
    return GetPrinterNames().contains(printer, Qt::CaseInsensitive);
}

bool RealRoadServices::PrintCard(const CardJob& job, QString* error)
{
    if (job.preview) {
        if (error)
            *error = NotInThisVersion(QStringLiteral("Förhandsgranskning av besökskort"));
        return false;
    }
    BadgePrintRequest request;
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

bool RealRoadServices::AccessControlEvent(int event, const QString& visitRecord, QString* error)
{
    const int kind = event == 2 ? kRcoM5CheckOut : kRcoM5CheckIn;
    if (RcoM5VisitEvent(kind, visitRecord, false))
        return true;
    if (error)
        *error = RcoM5Link().error;
    return false;
}

void RoadWiring::install(TForm1* form)
{
    if (installed)
        return;
    RoadServices* previous = RoadHooks::install(&realRoad);
    if (previous) { // a road installed before the start-up (a test's) stays
        RoadHooks::install(previous);
        return;
    }
    installed = true;
    formAlertHooks.form = form;
    previousAlertHooks = InstallAlertHooks(&formAlertHooks);
    InstallPrintPreviewWindow();
    InstallVisitCardPreview(); // the visit dialog's card panel follows what is typed
}

void RoadWiring::useAreas(bool inUse)
{
    if (!installed)
        return;
    SetAreasInUse(inUse);
    LoadReminderWindows();
}

void RoadWiring::startAccessLink(const QString& userName)
{
    if (!installed)
        return;
    if (TfrmDbLite* module = frmDbLite(); module && module->isConnected())
        StartRcoM5Link(module->ADOConnection1(), userName);
}

void RoadWiring::shutdown(int timeoutMs)
{
    if (!installed)
        return;
    StopRcoM5Link();
    ShutdownMailQueue(timeoutMs);
}

void RoadWiring::uninstall()
{
    if (!installed)
        return;
    installed = false;
    RoadHooks::install(nullptr);
    InstallAlertHooks(previousAlertHooks);
    previousAlertHooks = nullptr;
    formAlertHooks.form = nullptr;
}
