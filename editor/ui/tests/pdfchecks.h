#pragma once
// What the designer's print tests read back from a PDF: the page count
// (pdfinfo), a page's text (pdftotext) and the barcodes zbarimg finds on a
// page rendered at 300 dpi.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include "foundation/records.h"
#include "printing/labelsheetjob.h"
#include "printing/listjob.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

namespace pdfchecks {

inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

inline int pdfPages(const QString& pdf)
{
    const QString info = run(QStringLiteral("pdfinfo"), { pdf });
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return 0;
}

inline QString pdfPageText(const QString& pdf, int page)
{
    return run(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
        QString::number(page), QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-") });
}

// The barcodes zbarimg reads on one page rendered at 300 dpi.
inline QStringList pageBarcodes(const QString& pdf, int page, const QString& folder)
{
    const QString prefix = folder + QStringLiteral("/page%1").arg(page);
    run(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-f"), QString::number(page),
        QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix });
    QStringList codes = run(QStringLiteral("zbarimg"), { QStringLiteral("-q"), QStringLiteral("--raw"), prefix + QStringLiteral(".png") })
                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    codes.sort();
    return codes;
}

} // namespace pdfchecks

using pdfchecks::pageBarcodes;
using pdfchecks::pdfPages;
using pdfchecks::pdfPageText;
using pdfchecks::run;

// Eleven visitors ("Gäst n Öberg", number "NRnnnn" in the field Nr) through
// the label-sheet job to PDF on a sheet of 2 x 4 labels: two pages, every
// name on its page, every number read back from a barcode. The first page
// stays as folder/page1.png.
inline void CheckElevenLabels(const QString& file, const QString& folder)
{
    const QString pdf = folder + QStringLiteral("/etiketter.pdf");
    PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
    int given = 0;
    const NextLabelRecord next = [&given](bool, PrintRecord& record) {
        if (given >= 11)
            return false;
        ++given;
        record.values.clear();
        SetPrintValueIn(record.values, QStringLiteral("Namn"), QStringLiteral("Gäst %1 Öberg").arg(given));
        SetPrintValueIn(record.values, QStringLiteral("Nr"), QStringLiteral("NR%1").arg(given, 4, 10, QLatin1Char('0')));
        return true;
    };
    QString error;
    QVERIFY2(PrintLabelSheet(file, OutputPdf, 0, next, 11, 0, &error), qPrintable(error));
    QCOMPARE(pdfPages(pdf), 2);
    QStringList codes;
    for (int page = 1; page <= 2; ++page) {
        const QString text = pdfPageText(pdf, page);
        for (int i = (page - 1) * 8 + 1; i <= std::min(11, page * 8); ++i)
            QVERIFY2(text.contains(QStringLiteral("Gäst %1 Öberg").arg(i)), qPrintable(text));
        codes += pageBarcodes(pdf, page, folder);
    }
    QStringList expected;
    for (int i = 1; i <= 11; ++i)
        expected.append(QStringLiteral("NR%1").arg(i, 4, 10, QLatin1Char('0')));
    codes.sort();
    QCOMPARE(codes, expected);
}

// Seventy visitors through the list job with the columns Namn and Företag
// to PDF: two pages or more, the heading once on every page, every row once.
// The first page stays as folder/list1.png at 60 dpi.
inline void CheckSeventyRows(const QString& file, const QString& folder)
{
    ListJobRun job;
    job.table.columns = { { QStringLiteral("Namn"), QStringLiteral("Företag") }, { QStringLiteral("280"), QStringLiteral("280") },
        { QStringLiteral("-1"), QStringLiteral("-1") }, {} };
    const QString pdf = folder + QStringLiteral("/lista.pdf");
    PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
    int given = 0;
    const int count = 70;
    QString error;
    QVERIFY2(RunListJob(job, file, OutputPdf, count, 0,
                 [&given](PrintRecord& record) {
                     if (given >= count)
                         return false;
                     ++given;
                     record.values.clear();
                     SetPrintValueIn(record.values, QStringLiteral("Namn"), QStringLiteral("Besökare %1").arg(given, 3, 10, QLatin1Char('0')));
                     SetPrintValueIn(record.values, QStringLiteral("Företag"), QStringLiteral("Åkeri %1").arg(given));
                     return true;
                 },
                 &error),
        qPrintable(error));
    const int pages = pdfPages(pdf);
    QVERIFY2(pages >= 2, qPrintable(QString::number(pages)));
    QString all;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pdfPageText(pdf, page);
        QVERIFY2(text.count(QStringLiteral("Företag")) == 1, qPrintable(text));
        all += text;
    }
    for (int i = 1; i <= count; ++i)
        QVERIFY2(all.count(QStringLiteral("Besökare %1").arg(i, 3, 10, QLatin1Char('0'))) == 1, qPrintable(QString::number(i)));
    run(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-f"), QStringLiteral("1"),
        QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf,
        folder + QStringLiteral("/list1") });
}
