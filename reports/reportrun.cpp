/*
 * Runs one report from its definition file to a saved file or a print job. ExecuteReport checks
 * the name, reads the definition, picks the layout, fetches the rows and then branches on the kind
 * of output. The order matters: each step ends the run before the next one starts, so nothing is
 * asked or printed for a report without rows. One flag shared by all calls lets a single report
 * run at a time.
 */
#include "reports/reportrun.h"

#include <QDir>
#include <QFileInfo>

#include "data/dataset.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "printing/layoutreader.h"
#include "reports/reportfiles.h"
#include "reports/reportoutput.h"

namespace {

// Set while ExecuteReport runs. Its boxes and dialogs can let the user start another report before
// the first has returned.
bool busy = false;

// Gives the full path, or empty when nothing is there. file must not be empty, since the folder's
// own path would then be tested.
QString existingIn(const QString& folder, const QString& file)
{
    const QString path = QDir(folder).filePath(file);
    return QFileInfo::exists(path) ? path : QString();
}

} // namespace

QString ReportsFolderOf(const ReportSettings& settings)
{
    return settings.reportsFolder.isEmpty() ? QDir(AppFolder()).filePath(QStringLiteral("Rapporter"))
                                            : settings.reportsFolder;
}

QString StatisticsFolderOf(const ReportSettings& settings)
{
    return settings.statisticsFolder.isEmpty() ? QDir(AppFolder()).filePath(QStringLiteral("Statistik"))
                                               : settings.statisticsFolder;
}

// Picks a file name first and looks for it afterwards. If the layout "Gammal.vml" is gone and the
// report "Dag" has a "Dag.vme" beside it, that file is chosen, and its suffix later makes
// ExecuteReport print labels.
QString ChooseReportLayout(const QString& reportsFolder, const QString& name, const QString& layout)
{
    QString file;
    if (layout.compare(QLatin1String("Standard"), Qt::CaseInsensitive) == 0)
        file = QStringLiteral("Rapport.vml");
    else if (!layout.isEmpty() && PlainFileNameError(layout).isEmpty() && !existingIn(reportsFolder, layout).isEmpty())
        file = layout;
    if (file.isEmpty()) {
        for (const char* ext : { ".vml", ".vme", ".vmb" }) {
            if (!existingIn(reportsFolder, name + QLatin1String(ext)).isEmpty()) {
                file = name + QLatin1String(ext);
                break;
            }
        }
    }
    if (file.isEmpty())
        file = QStringLiteral("Rapport.vml");
    // "Rapport.vml" was chosen without looking, so its existence is tested here before the program
    // folder is tried.
    if (const QString path = existingIn(reportsFolder, file); !path.isEmpty())
        return path;
    for (const char* fallback : { "SYS/Rapport.vml", "Rapporter/Rapport.vml" }) {
        if (const QString path = existingIn(AppFolder(), QLatin1String(fallback)); !path.isEmpty())
            return path;
    }
    return QString();
}

bool ExecuteReport(const QString& name, ReportSettings& settings, const ReportModuleState& state,
                   const ReportRunHooks& hooks)
{
    // A second call ends without a message.
    if (busy)
        return false;
    const QString folder = ReportsFolderOf(settings);
    const QString path = ReportFilePath(folder, name);
    if (!PlainFileNameError(name).isEmpty() || !QFileInfo::exists(path)) {
        InfoBox(QStringLiteral("Rapporten %1 saknas.").arg(name));
        return false;
    }
    busy = true;
    // Clears the flag on every return below. Declared before rows, it is destroyed after it, so
    // the dataset is gone before another report can start.
    struct Release {
        ~Release() { busy = false; }
    } release;

    ReportDefinition report;
    QString error;
    if (!ReadReportDefinition(path, report, &error)) {
        MsgBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    const QString layout = ChooseReportLayout(folder, name, report.layout);
    if (layout.isEmpty()) {
        InfoBox(QStringLiteral("Layout saknas."));
        return false;
    }
    // The same test as in ReportSpecOf, so the message names the fields that the output will lack.
    // Keep the two in step.
    QStringList dropped;
    for (const QString& field : report.fields.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        if (!IsReportField(field, state.fieldCaptions))
            dropped << field;
    }
    if (!dropped.isEmpty())
        InfoBox(QStringLiteral("Fälten %1 saknas bland tillgängliga fält och har tagist bort från rapporten.")
                    .arg(dropped.join(QStringLiteral(", "))));

    // Sets the day for the date tokens in the rules; context.now below still comes from the clock.
    const QDate today = hooks.today.isValid() ? hooks.today : Clock::currentDateTime().date();
    const ReportQuerySpec spec = ReportSpecOf(report, state, today);
    Dataset rows;
    if (!OpenReportQuery(rows, state, spec, &error)) {
        MsgBox(QStringLiteral("Error in report.") + (error.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + error),
               MB_OK | MB_ICONERROR);
        return false;
    }
    if (rows.isEmpty()) {
        InfoBox(QStringLiteral("Inget att rapportera."));
        return false;
    }

    ReportOutputContext context;
    context.reportName = name;
    context.fieldCaptions = state.fieldCaptions;
    context.columnWidths = report.columnWidths;
    context.gridWidths = state.gridWidths;
    context.now = Clock::currentDateTime();

    bool ok = false;
    if (report.outputsToFile()) {
        const QString lastFolder = settings.lastFileFolder.isEmpty() ? folder : settings.lastFileFolder;
        // Without a hook the name stays empty, which counts as cancelled and ends the run
        // silently.
        const QString chosen = hooks.askFileName
            ? hooks.askFileName(lastFolder, QDir(lastFolder).filePath(name + QStringLiteral(".txt")))
            : QString();
        if (chosen.isEmpty())
            return false;
        QString written;
        ok = SaveReportFile(chosen, rows, context, &written, &error);
        // Taken from written, not chosen, and just after success, so a failed save leaves the
        // remembered folder alone.
        if (ok)
            settings.lastFileFolder = QFileInfo(written).absolutePath() + QLatin1Char('/');
    } else {
        // Lower case, so "LISTA.VML" prints as a list too. Another suffix can get here through the
        // report's own layout name and ends in the error below.
        const QString ext = QFileInfo(layout).suffix().toLower();
        const QString printer = report.printerName();
        if (ext == QLatin1String("vml"))
            ok = PrintReportList(hooks.printOutput, printer, layout, rows, context, &error);
        else if (ext == QLatin1String("vme"))
            ok = PrintReportLabels(hooks.printOutput, printer, layout, rows, context, &error);
        else if (ext == QLatin1String("vmb"))
            ok = PrintReportCard(hooks.printOutput, printer, layout, rows, context, &error);
        else
            error = QStringLiteral("Layouten %1 kan inte skriva ut en rapport.").arg(QFileInfo(layout).fileName());
        ClearLayoutCache();
    }
    // A failure without a text gets no box; the caller just sees false.
    if (!ok && !error.isEmpty())
        MsgBox(error, MB_OK | MB_ICONERROR);
    return ok;
}
