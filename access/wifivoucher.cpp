/*
 * Prints a card by merging one or two value records into a single list and handing it to one of
 * two routes: the preview job when no printer is named, or a print request for a printer or PDF
 * file. Both hooks end in the same print function and differ only in where the layout, the printer
 * and the values come from.
 */
#include "access/wifivoucher.h"

#include "foundation/records.h"
#include "printing/badgeprint.h"
#include "printing/cardjob.h"
#include "printing/engine.h"
#include "printing/printvalues.h"

#include <QFileInfo>

namespace {

// Reads a length with either decimal sign: "12,5" becomes "12.5" and yields 12.5. Empty or
// unreadable text yields 0, so a missing offset shifts nothing.
double millimetres(const char* key, const QString& settings)
{
    return GetRecordValue(QString::fromLatin1(key), settings).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

int orientation(const QString& settings)
{
    const int o = GetRecordInt(QStringLiteral("Orientation"), settings, 0);
    return o == 1 || o == 2 ? o : 0;
}

bool print(const QString& layout, const QString& printer, const QString& visitRecord, const QString& wlanValues,
    const QString& settings, QString* error)
{
    QStringList values = PrintValuesFromRecord(visitRecord);
    // Applied after the visit's own values, so these are set on top of a list that is already
    // filled. Each line is split at its first tab into name and value.
    for (const QString& line : PrintValuesFromRecord(wlanValues)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        SetPrintValueIn(values, line.left(tab), line.mid(tab + 1));
    }
    if (printer.isEmpty()) {
        CardPrintJob card;
        card.record.values = values;
        QString why;
        const bool ok = PrintCardJob(card, BadgeLayoutFile(layout), OutputPreview, orientation(settings), 100.0,
            millimetres("Left", settings), millimetres("Top", settings), false, &why);
        if (!ok && error)
            *error = why;
        return ok;
    }
    BadgePrintRequest request;
    request.layout = layout;
    request.values = values;
    // Both tests must hold: a relative name such as "card.pdf" is still taken as a printer name.
    if (printer.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) && QFileInfo(printer).isAbsolute())
        request.pdfFile = printer;
    else
        request.printerName = printer;
    request.offsetLeft = millimetres("Left", settings);
    request.offsetTop = millimetres("Top", settings);
    request.orientation = orientation(settings);
    const BadgePrintResult result = PrintBadge(request);
    if (!result.ok && error)
        *error = result.error;
    return result.ok;
}

} // namespace

WifiPrintHooks WifiVoucherPrintHooks(const QString& layoutFolder)
{
    WifiPrintHooks hooks;
    hooks.layoutFolder = layoutFolder;
    // The folder is captured by value, so the hook may outlive the argument it was made from.
    hooks.printVisitCard = [layoutFolder](const QString& wlanValues, const QString& visitRecord, const QString& settings,
                               QString* error) {
        return print(WifiVoucherLayoutPath(settings, layoutFolder), GetRecordValue(QStringLiteral("Printer"), settings),
            visitRecord, wlanValues, settings, error);
    };
    hooks.printCard = [](const QString& layoutPath, const QString& printer, const QString& values, const QString& settings,
                          QString* error) { return print(layoutPath, printer, values, QString(), settings, error); };
    return hooks;
}
