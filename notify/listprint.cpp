/*
 * Prints the rows of a dataset through a layout file, as one list job that is begun, fed row by
 * row and then ended or aborted. The table's columns come from the layout when it names some,
 * otherwise from the visible grid columns. Each row's values go into the run's record under the
 * column captions; for layout columns ListColumnValue finds them by field name, caption or alias,
 * or in a full record fetched when the dataset lacks a column. A preview takes the same path and
 * starts a second run when printing is chosen there.
 */
#include "notify/listprint.h"

#include "data/dataset.h"
#include "data/datahooks.h"
#include "data/notes.h"
#include "data/visitstatus.h"
#include "foundation/records.h"
#include "foundation/rounding.h"
#include "printing/cardjob.h"
#include "printing/layoutreader.h"
#include "printing/printeraccess.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "printing/listjob.h"

#include <QFileInfo>

namespace {

// Cuts the text from the marker on, whatever the case of its letters: Foretag[DB]x becomes
// Foretag.
QString withoutDb(const QString& text)
{
    const qsizetype at = text.indexOf(QLatin1String("[DB]"), 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.left(at);
}

// The visitor and recipient names a layout column may ask for, and where the
// alarm list and the visit lists keep them.
const QList<QPair<const char*, QStringList>>& aliases()
{
    // The keys are compared with the column's caption, not its field. The names are tried from
    // left to right and the first field the row has wins, even if it is empty.
    static const QList<QPair<const char*, QStringList>> table = {
        { "Efternamn", { QStringLiteral("Besokare.enamn"), QStringLiteral("ENAMN") } },
        { "Förnamn", { QStringLiteral("Besokare.fnamn"), QStringLiteral("FNAMN") } },
        { "Företag", { QStringLiteral("Foretag") } },
        { "Mottagare Efternamn", { QStringLiteral("Mottag.Enamn"), QStringLiteral("MotEnamn"), QStringLiteral("Enamn_1") } },
        { "Mottagare Förnamn", { QStringLiteral("Mottag.fnamn"), QStringLiteral("MotFnamn"), QStringLiteral("Fnamn_1") } },
        { "Mottagare Avdelning", { QStringLiteral("comdep") } },
    };
    return table;
}

QString rowValue(const Dataset& row, const QString& field, bool* found)
{
    const int f = row.fieldIndex(field);
    *found = f >= 0;
    return *found ? row.text(f) : QString();
}

} // namespace

QList<LayoutColumn> LayoutListColumns(const QString& cnm, const QString& cwd)
{
    // With cnm ENAMN=Efternamn;Foretag and cwd 30;12.5 the first column has field ENAMN, caption
    // Efternamn and width 120, the second uses Foretag for both and gets 50. A missing or
    // unreadable width counts as 0.
    QList<LayoutColumn> out;
    const QStringList names = cnm.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QStringList widths = cwd.split(QLatin1Char(';'));
    for (int i = 0; i < names.size(); ++i) {
        const QString entry = names.at(i);
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        LayoutColumn c;
        c.field = withoutDb(eq < 0 ? entry : entry.left(eq)).trimmed();
        c.caption = withoutDb(eq < 0 ? entry : entry.mid(eq + 1)).trimmed();
        const double w = i < widths.size() ? widths.at(i).trimmed().toDouble() : 0;
        c.width = QString::number(RoundHalfEven(w * 4));
        out << c;
    }
    return out;
}

QString ListColumnValue(const Dataset& row, const LayoutColumn& column, const QString* fullRecord)
{
    bool found = false;
    // The full record is final: it is asked by field name only, with no caption or alias as
    // fallback.
    if (fullRecord)
        return GetRecordValue(column.field, *fullRecord);
    QString value = rowValue(row, column.field, &found);
    if (found)
        return value;
    const QString byCaption = VisitFieldOfCaption(column.field);
    if (!byCaption.isEmpty() && byCaption.compare(column.field, Qt::CaseInsensitive) != 0) {
        value = rowValue(row, byCaption, &found);
        if (found)
            return value;
    }
    for (const auto& alias : aliases()) {
        if (column.caption.compare(QString::fromUtf8(alias.first), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& name : alias.second) {
            value = rowValue(row, name, &found);
            if (found)
                return value;
        }
    }
    return QString();
}

namespace {

// Must follow the same steps as ListColumnValue: if it reports a column that ListColumnValue
// cannot find, the value prints empty and the full record is not fetched.
bool hasListColumn(const Dataset& row, const LayoutColumn& column)
{
    if (row.hasField(column.field))
        return true;
    const QString byCaption = VisitFieldOfCaption(column.field);
    if (!byCaption.isEmpty() && row.hasField(byCaption))
        return true;
    for (const auto& alias : aliases()) {
        if (column.caption.compare(QString::fromUtf8(alias.first), Qt::CaseInsensitive) == 0) {
            for (const QString& name : alias.second) {
                if (row.hasField(name))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

bool PrintRowsWithLayout(const ListPrintJob& job, Dataset& rows, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo::exists(job.layoutFile))
        return fail(QStringLiteral("Layout %1 saknas.").arg(job.layoutFile));
    int output = job.output;
    // No printer name or -1 means a preview, except for output 6, which is kept as it is.
    const bool preview = output != 6 && (job.printer.isEmpty() || job.printer == u"-1");
    if (preview)
        output = 1;
    else if (output == 2 && CurrentPrinterName().compare(job.printer, Qt::CaseInsensitive) != 0)
        SelectPrinterByName(job.printer);

    DataHooks::progress().showStatus(QStringLiteral("Laddar layout"));
    QString why;
    const int count = rows.rowCount();
    ListJobRun run;
    if (!PrintListJob(run, job.layoutFile, output, ListJobBegin, -1, -1, count, job.orientation, -1, -1, 100, job.left, job.top,
            &why)) {
        DataHooks::progress().closeStatus();
        return fail(why);
    }
    // The columns: the layout's own, or the list's visible ones from the second on.
    ListTableColumns& columns = run.table.columns;
    columns = {};
    const LayoutLine& tableLine = run.table.tableLine;
    const QList<LayoutColumn> layoutColumns
        = LayoutListColumns(tableLine.value(QStringLiteral("cnm")), tableLine.value(QStringLiteral("cwd")));
    if (!layoutColumns.isEmpty()) {
        for (const LayoutColumn& c : layoutColumns) {
            columns.titles << c.caption;
            columns.widths << c.width;
            columns.aligns << QStringLiteral("-1");
        }
    } else {
        for (int i = 1; i < job.columns.size(); ++i) {
            const ListGridColumn& c = job.columns.at(i);
            if (c.width <= 0)
                continue;
            columns.titles << c.caption;
            // The first grid column has no heading of its own, so its width goes to the second: 20
            // and 100 give 120. A negative first width counts as 0.
            const int width = i == 1 ? c.width + qMax(0, job.columns.first().width) : c.width;
            columns.widths << QString::number(width);
            columns.aligns << QString::number(c.alignment);
        }
    }
    DataHooks::progress().closeStatus();

    // The loop moves the caller's dataset, so its row is remembered here and restored afterwards.
    const int keep = rows.currentRow();
    int printed = 0;
    bool full = false;
    run.previewMayPrint = preview;
    QStringList& values = run.record.values;
    for (bool more = rows.first(); more; more = rows.next()) {
        // One list serves all rows, so it is emptied to keep the last row's values out of this
        // one.
        values.clear();
        // The date texts and firstRowValues go with the first row only. Each line is a name, a TAB
        // and the value, which may itself contain TABs.
        if (printed == 0) {
            const TodayAndNow clock = TodayAndNowTexts();
            SetPrintValueIn(values, QStringLiteral("Dagens datum"), clock.today);
            SetPrintValueIn(values, QStringLiteral("Dagens datum och tid"), clock.now);
            for (const QString& line : job.firstRowValues)
                SetPrintValueIn(values, line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1));
        }
        if (!layoutColumns.isEmpty()) {
            QString record;
            // One missing column switches full on for the rest of the run; every layout value then
            // comes from the record fetched for each row.
            if (!full && job.fullRecord) {
                for (const LayoutColumn& c : layoutColumns) {
                    if (!hasListColumn(rows, c)) {
                        full = true;
                        break;
                    }
                }
            }
            if (full)
                record = job.fullRecord(rows);
            for (const LayoutColumn& c : layoutColumns)
                SetPrintValueIn(values, c.caption, ListColumnValue(rows, c, full ? &record : nullptr));
        } else {
            for (const ListGridColumn& c : job.columns) {
                if (c.width > 0)
                    SetPrintValueIn(values, c.caption, rows.text(c.field));
            }
        }
        PrintListJob(run, QString(), output, ListJobRow, -1, -1, count, job.orientation, -1, -1, 100, job.left, job.top);
        ++printed;
        // Stops feeding rows once the preview is done; the job is still ended below.
        if (preview && run.previewDone)
            break;
    }
    if (keep >= 0)
        rows.moveTo(keep);
    // The job has already begun, so it is aborted here instead of being left open.
    if (printed == 0) {
        PrintListJob(run, QString(), output, ListJobAbort, -1, -1, count, job.orientation, -1, -1, 100, job.left, job.top);
        return fail(QStringLiteral("Det finns inget att skriva ut"));
    }
    const bool ended
        = PrintListJob(run, QString(), output, ListJobEnd, -1, -1, count, job.orientation, -1, -1, 100, job.left, job.top, &why);
    if (preview) {
        if (run.previewPrintChosen) {
            ListPrintJob print = job;
            // The second run goes through the rows again from the first. It needs a printer name,
            // since an empty one or -1 would open a preview again.
            print.output = 2;
            if (print.printer == u"-1")
                print.printer.clear();
            if (print.printer.isEmpty())
                print.printer = CurrentPrinterName();
            return PrintRowsWithLayout(print, rows, error);
        }
    }
    return ended || fail(why);
}
