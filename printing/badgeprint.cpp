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

namespace {

// Puts the engine's lists and inputs back as the caller had them.
struct EngineInputs {
    QStringList values = PrintValueList();
    QStringList fixedTexts = FixedTextList();
    QString photoFile = PrintPhotoFile();
    QString signatureFile = PrintSignatureFile();
    QString pdfSettings = PdfSettings();
    bool hadImages = PrintPhoto() != nullptr;
    QImage photo = PrintPhoto() ? *PrintPhoto() : QImage();
    QImage signature = PrintSignature() ? *PrintSignature() : QImage();
    ~EngineInputs()
    {
        PrintValueList() = values;
        FixedTextList() = fixedTexts;
        PrintPhotoFile() = photoFile;
        PrintSignatureFile() = signatureFile;
        PdfSettings() = pdfSettings;
        FreePrintImages();
        if (hadImages) {
            CreatePrintImages();
            *PrintPhoto() = photo;
            *PrintSignature() = signature;
        }
        SetQuietProblems(false);
    }
};

} // namespace

QStringList PrintValuesFromRecord(const QString& record)
{
    QStringList lines;
    for (const QString& entry : record.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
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
    if (toPrinter && !SelectPrinterByName(request.printerName)) {
        result.error = QStringLiteral("Skrivaren \"%1\" finns inte").arg(request.printerName);
        return result;
    }
    if (toPrinter && CurrentPrinterName().isEmpty()) {
        result.error = QStringLiteral("Det finns ingen skrivare att skriva ut på");
        return result;
    }

    EngineInputs saved;
    SetQuietProblems(true);
    PrintProblems().clear();
    QStringList values = PrintValuesFromRecord(request.visitRecord);
    for (const QString& line : request.values) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        SetPrintValueIn(values, tab < 0 ? line : line.left(tab), tab < 0 ? QString() : line.mid(tab + 1));
    }
    PrintValueList() = values;
    FixedTextList().clear();
    FreePrintImages();
    CreatePrintImages();
    if (!request.photoFile.isEmpty())
        PrintPhoto()->load(ResolvePath(request.photoFile));
    if (!request.signatureFile.isEmpty())
        PrintSignature()->load(ResolvePath(request.signatureFile));
    PrintPhotoFile().clear();
    PrintSignatureFile().clear();

    // Each copy of a group's badge carries its number in the group; a PDF
    // holds them as its pages, a printer gets one job per copy, a preview
    // shows the first.
    const int copies = request.preview ? 1 : qMax(1, request.copies);
    const auto numberCopy = [copies](int copy) {
        if (copies > 1)
            SetPrintValue(QStringLiteral("Grupp Nummer"), QString::number(copy + 1));
    };
    for (int copy = 0; copy < (toPrinter ? copies : 1); ++copy) {
        QString error;
        bool ok;
        if (request.preview) {
            ok = PrintCardJob(file, OutputPreview, 0, 100.0, 0, 0, false, &error);
        } else if (toPdf) {
            PdfSettings() = SetRecordValue(QStringLiteral("Filename"), request.pdfFile, PdfSettings());
            ok = PrintCardJob(file, OutputPdf, 0, 100.0, 0, 0, false, &error, copies, numberCopy);
        } else {
            numberCopy(copy);
            ok = PrintCardJob(file, OutputPrinter, request.orientation, 100.0, request.offsetLeft, request.offsetTop, false,
                &error);
        }
        if (!ok) {
            result.error = error;
            result.problems = PrintProblems();
            return result;
        }
    }
    result.ok = true;
    result.problems = PrintProblems();
    return result;
}
