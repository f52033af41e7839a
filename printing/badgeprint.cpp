/*
 * Turns one badge request into card jobs. The layout name becomes a file path and is checked, then
 * the target is settled: a preview goes before a PDF, and a PDF before a printer. The visit's
 * values are merged with the request's own and handed to PrintCardJob in a CardPrintJob. That
 * object is reused for every turn of the copy loop, so its problems add up over the copies and
 * come back together in the result.
 */
#include "badgeprint.h"

#include "cardjob.h"
#include "engine.h"
#include "layoutreader.h"
#include "printeraccess.h"
#include "printout.h"
#include "printvalues.h"
#include "renderer.h"

#include "foundation/paths.h"
#include "foundation/records.h"

#include <QFileInfo>

QString BadgeLayoutFile(const QString& layout)
{
    QString file = layout;
    if (!QFileInfo(file).isAbsolute())
        file = ExpandPath(file.startsWith(QLatin1Char('\\')) || file.startsWith(QLatin1Char('/')) ? file : QLatin1Char('\\') + file,
            EngineFolder());
    if (FileExtNoDot(file).isEmpty())
        file += QStringLiteral(".vmb");
    return ResolvePath(file);
}

QStringList PrintValuesFromRecord(const QString& record)
{
    QStringList lines;
    for (const QString& entry : record.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Drops entries without "=" (eq is -1) and entries with an empty name (eq is 0). Only the
        // first "=" splits, so "A=b=c" gives the name A and the value "b=c", and "A=" keeps A with
        // an empty value.
        if (eq <= 0)
            continue;
        lines.append(entry.left(eq) + QLatin1Char('\t') + entry.mid(eq + 1));
    }
    return lines;
}

BadgePrintResult PrintBadge(const BadgePrintRequest& request)
{
    BadgePrintResult result;
    const QString file = BadgeLayoutFile(request.layout);
    // Tests the request rather than file, because BadgeLayoutFile has already put a separator in
    // front of an empty name.
    if (request.layout.trimmed().isEmpty()) {
        result.error = QStringLiteral("Ingen kortlayout är vald");
        return result;
    }
    if (!QFileInfo(file).isFile()) {
        result.error = QStringLiteral("Kortlayouten %1 finns inte").arg(file);
        return result;
    }
    const bool toPdf = !request.pdfFile.isEmpty() && !request.preview;
    const bool toPrinter = !toPdf && !request.preview;
    // The printer has to be selected before the loop: PrintCardJob takes no printer name. Previews
    // and PDFs leave the selection alone.
    if (toPrinter && !SelectPrinterByName(request.printerName)) {
        result.error = QStringLiteral("Skrivaren \"%1\" finns inte").arg(request.printerName);
        return result;
    }
    if (toPrinter && CurrentPrinterName().isEmpty()) {
        result.error = QStringLiteral("Det finns ingen skrivare att skriva ut på");
        return result;
    }

    CardPrintJob card;
    card.quietProblems = true;
    QStringList values = PrintValuesFromRecord(request.visitRecord);
    for (const QString& line : request.values) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line without a TAB is taken as a bare name and sets that value to empty.
        SetPrintValueIn(values, tab < 0 ? line : line.left(tab), tab < 0 ? QString() : line.mid(tab + 1));
    }
    card.record.values = values;
    if (!request.photoFile.isEmpty())
        card.record.photo.load(ResolvePath(request.photoFile));
    if (!request.signatureFile.isEmpty())
        card.record.signature.load(ResolvePath(request.signatureFile));
    card.magEncoder = request.magEncoder;

    // Each copy of a group's badge carries its number in the group; a PDF
    // holds them as its pages, a printer gets one job per copy, a preview
    // shows the first.
    const int copies = request.preview ? 1 : qMax(1, request.copies);
    const auto numberCopy = [copies](int copy, PrintRecord& record) {
        if (copies > 1)
            SetPrintValueIn(record.values, QStringLiteral("Grupp Nummer"), QString::number(copy + 1));
    };
    for (int copy = 0; copy < (toPrinter ? copies : 1); ++copy) {
        QString error;
        bool ok;
        if (request.preview) {
            ok = PrintCardJob(card, file, OutputPreview, 0, 100.0, 0, 0, false, &error);
        } else if (toPdf) {
            // PdfSettings() is shared state that outlives this call, so the file name is put in
            // for this one job and the former settings come back straight after it, whether the
            // job succeeded or not.
            const QString saved = PdfSettings();
            PdfSettings() = SetRecordValue(QStringLiteral("Filename"), request.pdfFile, PdfSettings());
            card.copies = copies;
            card.beforeCopy = numberCopy;
            ok = PrintCardJob(card, file, OutputPdf, 0, 100.0, 0, 0, false, &error);
            PdfSettings() = saved;
        } else {
            numberCopy(copy, card.record);
            ok = PrintCardJob(card, file, OutputPrinter, request.orientation, 100.0, request.offsetLeft, request.offsetTop,
                false, &error);
        }
        // The first failing copy ends the run; copies already sent to the printer stay printed,
        // and their problems are reported too.
        if (!ok) {
            result.error = error;
            result.problems = card.problems;
            return result;
        }
    }
    result.ok = true;
    result.problems = card.problems;
    return result;
}
