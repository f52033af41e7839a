/*
 * Delivers the rows of a report as a text file, a workbook, or a list, label sheet or card made
 * from a layout. SaveReportFile picks the file writer by the name's ending; both writers fetch
 * rows as they go and put the finished file in place only at the end. The printed outputs share
 * their start in preparePrint, which reads the rows whole, and their end in printWhenChosen. There
 * output 1 is a preview and 2 the printer, and a preview may lead to a second run with 2.
 */
#include "reports/reportoutput.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstdio>
#include <xlsxwriter.h>

#include "data/datahooks.h"
#include "data/dataset.h"
#include "foundation/codec.h"
#include "foundation/datetext.h"
#include "notify/listprint.h"
#include "printing/cardjob.h"
#include "printing/labelsheetjob.h"
#include "printing/listjob.h"
#include "printing/printeraccess.h"
#include "printing/printvalues.h"
#include "reports/reportquery.h"

namespace {

QList<int> visibleFields(const Dataset& rows)
{
    // Holds positions in the dataset: with the middle one of three fields hidden the list is 0, 2,
    // and output column 1 shows field 2.
    QList<int> out;
    for (int i = 0; i < rows.fieldCount(); ++i) {
        if (rows.field(i).visible)
            out << i;
    }
    return out;
}

bool fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

// Appends the value as the text file writes it (ReportCellText, then
// Windows-1252) in one pass over its characters.
void appendCellBytes(QByteArray& out, QStringView text)
{
    // One byte per character is the most the loop can write, so the buffer is grown once and cut
    // to what was used: "a", CR, LF, "b" reserves 4 bytes and keeps 3. The pointer stays good only
    // because nothing resizes the buffer inside the loop.
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* to = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\t') {
            *to++ = ';';
        } else if (c == u'\r' || c == u'\n') {
            *to++ = ' ';
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i; // CR LF is one blank
        } else {
            // A character with no place in Windows-1252 gives a negative byte and is written as
            // "?".
            const int b = c < 0x80 ? int(c) : Cp1252::byteOf(QChar(c));
            *to++ = b < 0 ? '?' : char(b);
        }
    }
    out.truncate(to - out.constData());
}

// Reads on while the dataset has rows in its cursor; false at the end or when
// reading failed, which changes its last error.
bool readOn(Dataset& rows, int row) { return row < rows.rowCount() || (rows.canFetchMore() && rows.fetchMore() > 0); }

void selectPrinter(const QString& printer)
{
    // An empty name leaves the current printer as it is.
    if (!printer.isEmpty() && CurrentPrinterName().compare(printer, Qt::CaseInsensitive) != 0)
        SelectPrinterByName(printer);
}

void setValues(QStringList& values, const QStringList& lines)
{
    // A line is "name TAB value", split at the first TAB only, so the value may hold TABs of its
    // own.
    for (const QString& line : lines)
        SetPrintValueIn(values, line.section(QLatin1Char('\t'), 0, 0), line.section(QLatin1Char('\t'), 1));
}

QString cutBeforeDb(QString text)
{
    const qsizetype db = text.indexOf(QLatin1String("[DB]"));
    return db >= 0 ? text.left(db) : text;
}

using PrintedOutput = bool (*)(int, const QString&, const QString&, Dataset&, const ReportOutputContext&, QString*);

// The end of a printed output: after a preview in which the user chose to
// print, the same output again to the printer.
bool printWhenChosen(int output, bool chosen, PrintedOutput again, const QString& printer, const QString& layoutFile,
                     Dataset& rows, const ReportOutputContext& context, QString* error)
{
    // The repeat runs with output 2, so when it reaches this test itself it returns here: there is
    // one second round at most.
    if (output != 1 || !chosen)
        return true;
    return again(2, printer, layoutFile, rows, context, error);
}

// The layout must be there; then the rows are read whole and the printer chosen.
bool preparePrint(int output, const QString& printer, const QString& layoutFile, Dataset& rows, QString* error)
{
    if (!QFileInfo::exists(layoutFile))
        return fail(error, QStringLiteral("Layout saknas."));
    // Until everything is fetched rowCount may be too low, and the callers use it for the meter
    // and for the printed "Antal poster".
    rows.fetchAll();
    // A preview does not touch the printer selection; if the user then prints, the second run
    // comes through here with 2 and selects it.
    if (output == 2)
        selectPrinter(printer);
    return true;
}

} // namespace

QString ReportWorkbookFileName(const QString& chosen)
{
    // libxlsxwriter produces only the xlsx format, so "lista.xls" is saved as "lista.xlsx". A name
    // already ending in ".xlsx" does not match and is kept.
    if (chosen.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return chosen + QLatin1Char('x');
    return chosen;
}

bool IsReportWorkbookName(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;
}

QString ReportCellText(QString text)
{
    const auto special = [](QChar c) { return c == u'\t' || c == u'\r' || c == u'\n'; };
    if (std::none_of(text.cbegin(), text.cend(), special))
        return text;
    text.replace(QLatin1Char('\t'), QLatin1Char(';'));
    // The pair goes before the single characters, or a CR LF would become two blanks.
    // appendCellBytes applies the same replacements byte by byte; a change to one must be made in
    // the other.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool SaveReportText(const QString& fileName, Dataset& rows, const ReportOutputContext& context, QString* error)
{
    const QList<int> fields = visibleFields(rows);
    QSaveFile file(fileName);
    // Leaving before the commit discards the temporary file, so each error return below keeps the
    // previous file.
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("Kan inte skapa filen %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QStringList header;
    // Captions are cleaned like cells: a TAB or line break in one would shift the header against
    // the columns.
    for (int f : fields)
        header << ReportCellText(ReportFieldCaption(rows.field(f).name, context.fieldCaptions));
    QByteArray chunk = Cp1252::encode(header.join(QLatin1Char('\t'))) + "\r\n";
    ProgressHooks& progress = DataHooks::progress();
    progress.progressStart(QStringLiteral("Skapar fil"), rows.totalRowCount());
    // readOn says false both at the end and when a fetch fails, so the error text is compared
    // before and after the loop. An error left from earlier work is then not mistaken for a
    // failure of this reading.
    const QString readError = rows.lastError();
    for (int row = 0; readOn(rows, row); ++row) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i)
                chunk += '\t';
            appendCellBytes(chunk, rows.textAt(row, fields.at(i)));
        }
        chunk += "\r\n";
        // Flushed once it passes 65536 bytes, which keeps memory bounded for a long report; the
        // rest is written after the loop. The results of write need no test here, since QSaveFile
        // remembers a write error and commit then fails.
        if (chunk.size() > (1 << 16)) {
            file.write(chunk);
            chunk.clear();
        }
        if (row % 256 == 0)
            progress.progressStep();
    }
    progress.progressClose();
    if (rows.lastError() != readError)
        return fail(error, QStringLiteral("Kan inte läsa rapportens rader: %1").arg(rows.lastError()));
    file.write(chunk);
    if (!file.commit())
        return fail(error, QStringLiteral("Kan inte spara filen %1: %2").arg(QDir::toNativeSeparators(fileName), file.errorString()));
    return true;
}

bool SaveReportWorkbook(const QString& fileName, Dataset& rows, QString* error)
{
    ProgressHooks& progress = DataHooks::progress();
    progress.showStatus(QStringLiteral("Förbereder excel-dokument."));
    // Written beside the target and renamed over it once complete.
    const QString temporary = fileName + QStringLiteral(".part");
    const QByteArray path = QFile::encodeName(temporary);
    lxw_workbook_options options = {};
    // In this mode the library holds only the current row in memory, so cells must be written row
    // by row downwards; a row already left cannot be written again.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = nullptr;
    lxw_workbook* book = workbook_new_opt(path.constData(), &options);
    if (!book) {
        progress.closeStatus();
        return fail(error, QStringLiteral("Kan inte skapa arbetsboken %1").arg(QDir::toNativeSeparators(fileName)));
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Data");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    const QList<int> fields = visibleFields(rows);
    for (qsizetype c = 0; c < fields.size(); ++c) {
        const DatasetField& f = rows.field(fields.at(c));
        // The display width comes first, then the field size, then 10. A field of size 400 without
        // a display width is cut to 255, the widest column Excel allows.
        const int width = f.displayWidth > 0 ? f.displayWidth : (f.size > 0 ? f.size : 10);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMin(width, 255), nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), f.label().toUtf8().constData(), bold);
    }
    const QString readError = rows.lastError();
    lxw_error status = LXW_NO_ERROR;
    for (int row = 0; status == LXW_NO_ERROR && readOn(rows, row); ++row) {
        // The header takes row 0 and data row n goes to sheet row n + 1, so one row less than
        // LXW_ROW_MAX fits. A longer report fails as a whole instead of being saved cut short.
        if (row + 1 >= LXW_ROW_MAX) {
            status = LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
            break;
        }
        for (qsizetype c = 0; c < fields.size() && status == LXW_NO_ERROR; ++c) {
            // Cells are written as text whatever they hold, so "007" keeps its zeros.
            const QString text = ReportCellText(rows.textAt(row, fields.at(c)));
            if (!text.isEmpty())
                status = worksheet_write_string(sheet, lxw_row_t(row + 1), lxw_col_t(c), text.toUtf8().constData(), nullptr);
        }
    }
    progress.showStatus(QStringLiteral("Sparar excel-dokument."));
    // Closed even after a failed cell, because this call also frees the book; neither book nor
    // sheet may be used after it. Its result is kept apart from status so that the first failure
    // is the one reported.
    const lxw_error closed = workbook_close(book);
    progress.closeStatus();
    // Tested first: a fetch that failed ends the loop with status still without error, and the
    // shortened workbook would otherwise pass as complete.
    if (rows.lastError() != readError) {
        QFile::remove(temporary);
        return fail(error, QStringLiteral("Arbetsboken %1 kunde inte sparas: %2")
                               .arg(QDir::toNativeSeparators(fileName), rows.lastError()));
    }
    if (status != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        QFile::remove(temporary);
        return fail(error, QStringLiteral("Arbetsboken %1 kunde inte sparas: %2")
                               .arg(QDir::toNativeSeparators(fileName),
                                    QString::fromUtf8(lxw_strerror(status != LXW_NO_ERROR ? status : closed))));
    }
    if (std::rename(path.constData(), QFile::encodeName(fileName).constData()) != 0) {
        QFile::remove(temporary);
        return fail(error, QStringLiteral("Arbetsboken %1 kunde inte sparas").arg(QDir::toNativeSeparators(fileName)));
    }
    return true;
}

bool SaveReportFile(const QString& fileName, Dataset& rows, const ReportOutputContext& context, QString* written,
                    QString* error)
{
    const QString target = IsReportWorkbookName(fileName) ? ReportWorkbookFileName(fileName) : fileName;
    // Set before saving, so the caller learns the real name, with any added "x", also when the
    // save fails.
    if (written)
        *written = target;
    // The workbook takes no context: its headings are the fields' own labels, while the text file
    // uses the captions of the context.
    if (IsReportWorkbookName(fileName))
        return SaveReportWorkbook(target, rows, error);
    return SaveReportText(target, rows, context, error);
}

QStringList ReportValues(const ReportOutputContext& context, int rowCount)
{
    // A time given in the context wins over the clock. Callers build these values once per run, so
    // all rows of a printout carry the same time.
    const QDateTime now = context.now.isValid() ? context.now : Clock::currentDateTime();
    return { QStringLiteral("Rapportnamn\t") + context.reportName,
             QStringLiteral("Antal poster\t") + QString::number(rowCount),
             QStringLiteral("Dagens datum\t") + IsoDate(ToDateTimeValue(now)),
             QStringLiteral("Dagens datum och tid\t") + IsoDateShortTime(ToDateTimeValue(now)) };
}

bool PrintReportList(int output, const QString& printer, const QString& layoutFile, Dataset& rows,
                     const ReportOutputContext& context, QString* error)
{
    if (!preparePrint(output, printer, layoutFile, rows, error))
        return false;
    const int count = rows.rowCount();
    ProgressHooks& progress = DataHooks::progress();
    progress.showStatus(QStringLiteral("Laddar layout"));
    QString why;
    ListJobRun job;
    job.previewMayPrint = output == 1;
    // The job is one sequence on the same object: Begin with the layout file, Row for each record,
    // then End, or Abort when no row was printed. Begin must come first because the table line
    // read below is taken from the job, and the columns are filled in before the first Row.
    if (!PrintListJob(job, layoutFile, output, ListJobBegin, -1, -1, count, 0, -1, -1, 100, 0, 0, &why)) {
        progress.closeStatus();
        return fail(error, why);
    }
    ListTableColumns& columns = job.table.columns;
    columns = {};
    const LayoutLine& table = job.table.tableLine;
    const QString cnm = table.value(QStringLiteral("cnm"));
    struct Cell {
        QString field;
        QString label;
    };
    QList<Cell> cells;
    if (!cnm.isEmpty()) {
        const QStringList names = cnm.split(QLatin1Char(';'));
        const QStringList widths = table.value(QStringLiteral("cwd")).split(QLatin1Char(';'));
        for (qsizetype i = 0; i < names.size(); ++i) {
            const QString item = names.at(i);
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            // "Namn[DB]x=Besökare" gives the key "Namn" and the label "Besökare"; an item without
            // "=" serves as both.
            QString key = cutBeforeDb(eq >= 0 ? item.left(eq) : item);
            const QString label = cutBeforeDb(eq >= 0 ? item.mid(eq + 1) : item);
            columns.titles << label;
            QString width = i < widths.size() ? widths.at(i) : QString();
            width.replace(QLatin1Char(','), QLatin1Char('.'));
            columns.widths << QString::number(qRound(width.toDouble() * 4));
            columns.aligns << QStringLiteral("-1");
            if (!rows.hasField(key))
                key = CaptionToReportField(key, context.fieldCaptions);
            // A column that matches no field, by name or by caption, keeps its title and width but
            // gets an empty field name, so the row loop sets no value for it.
            cells.append({ rows.hasField(key) ? key : QString(), label });
        }
    } else {
        for (int f : visibleFields(rows)) {
            const QString name = rows.field(f).name;
            const QString caption = ReportFieldCaption(name, context.fieldCaptions);
            columns.titles << caption;
            columns.widths << QString::number(ReportColumnWidth(name, context.columnWidths, context.gridWidths) + 1);
            columns.aligns << QStringLiteral("-1");
            cells.append({ name, caption });
        }
    }
    progress.closeStatus();
    progress.progressStart(QStringLiteral("Skriver ut"), count);
    const QStringList reportValues = ReportValues(context, count);
    int printed = 0;
    for (bool more = rows.first(); more; more = rows.next()) {
        // The record is reused for each row; without this a value could linger from the row
        // before.
        job.record.values.clear();
        setValues(job.record.values, reportValues);
        for (const Cell& c : cells) {
            // Values are stored under the label, the same text as the column title, not under the
            // field name.
            if (!c.field.isEmpty())
                SetPrintValueIn(job.record.values, c.label, ReportCellText(rows.text(c.field)));
        }
        if (!PrintListJob(job, QString(), output, ListJobRow, -1, -1, count, 0, -1, -1, 100, 0, 0, &why)) {
            progress.progressClose();
            return fail(error, why);
        }
        if (output == 1 && job.previewDone)
            break;
        ++printed;
        progress.progressStep();
    }
    rows.first();
    progress.progressClose();
    // Without rows the job has still been begun, so it is ended by Abort instead of End before the
    // reason is returned.
    if (printed == 0) {
        PrintListJob(job, QString(), output, ListJobAbort, -1, -1, count, 0, -1, -1, 100, 0, 0);
        return fail(error, QStringLiteral("Det finns inget att skriva ut"));
    }
    if (!PrintListJob(job, QString(), output, ListJobEnd, -1, -1, count, 0, -1, -1, 100, 0, 0, &why))
        return fail(error, why);
    return printWhenChosen(output, job.previewPrintChosen, PrintReportList, printer, layoutFile, rows, context, error);
}

bool PrintReportLabels(int output, const QString& printer, const QString& layoutFile, Dataset& rows,
                       const ReportOutputContext& context, QString* error)
{
    if (!preparePrint(output, printer, layoutFile, rows, error))
        return false;
    const int count = rows.rowCount();
    const QStringList reportValues = ReportValues(context, count);
    int next = 0;
    // The label job pulls its records through this: each call fills one from row "next" and moves
    // on, and false tells it that the rows are used up. Rows are read by number, so the dataset's
    // current row plays no part.
    const auto nextRecord = [&](bool, PrintRecord& record) {
        if (next >= rows.rowCount())
            return false;
        record.values.clear();
        // Every field of the row, also those the report hides.
        for (int f = 0; f < rows.fieldCount(); ++f)
            SetPrintValueIn(record.values, rows.field(f).name, ReportCellText(rows.textAt(next, f)));
        setValues(record.values, reportValues);
        DataHooks::progress().progressStep();
        ++next;
        return true;
    };
    ProgressHooks& progress = DataHooks::progress();
    progress.progressStart(QStringLiteral("Skriver ut etiketter"), count);
    QString why;
    LabelSheetOutcome outcome;
    const bool ok = PrintLabelSheet(layoutFile, output, 0, nextRecord, count, 1, &why, &outcome, output == 1);
    progress.progressClose();
    rows.first();
    if (!ok)
        return fail(error, why);
    return printWhenChosen(output, outcome.previewPrintChosen, PrintReportLabels, printer, layoutFile, rows, context, error);
}

bool PrintReportCard(int output, const QString& printer, const QString& layoutFile, Dataset& rows,
                     const ReportOutputContext& context, QString* error)
{
    if (!preparePrint(output, printer, layoutFile, rows, error))
        return false;
    CardPrintJob card;
    // One card stands for the whole report: it gets the report values only, and the rows
    // contribute nothing but their count.
    setValues(card.record.values, ReportValues(context, rows.rowCount()));
    card.previewMayPrint = output == 1;
    QString why;
    if (!PrintCardJob(card, layoutFile, output, 0, 100, 0, 0, true, &why))
        return fail(error, why);
    return printWhenChosen(output, card.previewPrintChosen, PrintReportCard, printer, layoutFile, rows, context, error);
}
