// Cards per second to PDF: a badge with a photo, two barcodes and ten merged
// text fields, printed by the card job, beside the floor: the same
// primitives (the photo, two barcode pictures, ten texts) drawn straight with
// QPdfWriter and QPainter and written to a file. The last line prints the
// engine's time per card as a ratio of the floor's. Both draw the real
// symbols (a Code 128 and a QR Code) with the layout model's barcode
// renderers, so the figure is the engine's own work around them.
#include <benchmark/benchmark.h>

#include "ratioreporter.h"

#include "printing/cardjob.h"
#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "layout/barcodepack.h"
#include "layout/barcoderenderer.h"

#include "foundation/codec.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Points at the QTemporaryDir on main's stack, so it is valid only while the benchmarks run and
// must be set before they start.
QTemporaryDir* folder = nullptr;
// The reporter gets the addresses of this and floorSeconds, and main reads both after the run.
// Zero means no figure.
double engineSeconds = 0;
double floorSeconds = 0;

// The order matters: the first two rows are larger and bold, and the floor finds its texts by the
// same index in visitValues().
const char* const kFields[10] = { "Förnamn", "Efternamn", "Företag", "Avdelning", "Mottagare", "Ärende", "Datum",
    "Tid", "Besöksnr", "Område" };

// Row i starts at 4 + 3.6 * i mm, written with a decimal comma: i = 1 gives top7,60 with size 11
// and style 1, i = 9 gives top36,40 with size 8 and style 0.
QString textLine(int i)
{
    return QStringLiteral("typdtx\tlft30,00\ttop%1\twid54,00\thei3,40\tfnmDejaVu Sans\tfsp%2\tfst%3\tcol0\tdat%4[DB]")
        .arg(QString::number(4 + i * 3.6, 'f', 2).replace('.', ','))
        .arg(i < 2 ? 11 : 8)
        .arg(i < 2 ? 1 : 0)
        .arg(QString::fromUtf8(kFields[i]));
}

QString layoutText()
{
    QStringList lines { QStringLiteral("typcsz\tver4.20\twid85,60\thei54,00"),
        QStringLiteral("typpho\tlft3,00\ttop4,00\twid24,00\thei32,00\tknd34") };
    for (int i = 0; i < 10; ++i)
        lines << textLine(i);
    // With visitValues() these merge to 004711 and "Åsa Öberg-Ärlig", the literals the floor
    // encodes; change them together or the two sides draw different symbols.
    lines << QStringLiteral("typbam\tlft3,00\ttop40,00\twid40,00\thei10,00\tbtpCode128\tang0\tdatBesöksnr[DB]")
          << QStringLiteral("typbam\tlft70,00\ttop38,00\twid12,00\thei12,00\tbtpQrCode\tang0\tdat!!special:kd\"Förnamn\"!ft\" \"!kd\"Efternamn\"!");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// Each entry is name, tab, value, in the order of kFields; the floor cuts the name off at the tab.
QStringList visitValues()
{
    return { QStringLiteral("Förnamn\tÅsa"), QStringLiteral("Efternamn\tÖberg-Ärlig"), QStringLiteral("Företag\tKärnkraft AB"),
        QStringLiteral("Avdelning\tDrift"), QStringLiteral("Mottagare\tPer Persson"), QStringLiteral("Ärende\tMöte"),
        QStringLiteral("Datum\t2026-12-17"), QStringLiteral("Tid\t08:15"), QStringLiteral("Besöksnr\t004711"),
        QStringLiteral("Område\tHus B") };
}

// 480 x 640 has the 3:4 shape of the 24 x 32 mm photo frame, so the floor's drawImage scales it
// without distortion.
QImage photo()
{
    QImage image(480, 640, QImage::Format_RGB888);
    image.fill(QColor(200, 150, 120));
    QPainter p(&image);
    p.setBrush(QColor(60, 40, 30));
    p.drawEllipse(120, 80, 240, 280);
    return image;
}

void BM_CardToPdf_Engine(benchmark::State& state)
{
    const QString layout = folder->filePath(QStringLiteral("badge.vma"));
    QFile file(layout);
    file.open(QIODevice::WriteOnly);
    // Opened without the Text flag, the file keeps the CR LF line ends exactly as layoutText()
    // built them.
    file.write(Cp1252::encode(layoutText()));
    file.close();
    CardPrintJob card;
    card.record.values = visitValues();
    card.record.photo = photo();
    const QString pdf = folder->filePath(QStringLiteral("engine.pdf"));
    for (auto _ : state) {
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        QString error;
        if (!PrintCardJob(card, layout, OutputPdf, 0, 100, 0, 0, false, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    // Problems are collected on the card apart from the return value, so a run whose calls all
    // succeeded can still be failed here.
    if (!card.problems.isEmpty())
        state.SkipWithError(card.problems.join(QLatin1Char('\n')).toUtf8().constData());
    state.SetItemsProcessed(state.iterations());
    engineSeconds = state.iterations() ? 1 : 0;
}

void BM_CardToPdf_Floor(benchmark::State& state)
{
    const QImage face = photo();
    const QStringList values = visitValues();
    const QString pdf = folder->filePath(QStringLiteral("floor.pdf"));
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // The size is in points: 85.6 mm / 25.4 * 72 = 242.6, so 243, and 54 mm gives 153.
        // ExactMatch stops Qt from swapping in a nearby standard size.
        writer.setPageSize(QPageSize(QSize(243, 153), QString(), QPageSize::ExactMatch));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(300);
        QPainter painter(&writer);
        // Dots per millimetre at 300 dpi, about 11.81; the 24 mm photo width becomes 283 dots.
        const double px = 300 / 25.4;
        painter.drawImage(QRect(qRound(3 * px), qRound(4 * px), qRound(24 * px), qRound(32 * px)), face);
        for (int i = 0; i < 10; ++i) {
            QFont font(QStringLiteral("DejaVu Sans"));
            // Points to dots: 11 becomes 46 and 8 becomes 33.
            font.setPixelSize(qRound((i < 2 ? 11 : 8) * 300 / 72.0));
            font.setBold(i < 2);
            painter.setFont(font);
            // drawText at a point places the baseline there, so the ascent is added to make the
            // row's millimetre value its top edge.
            painter.drawText(QPoint(qRound(30 * px), qRound((4 + i * 3.6) * px) + QFontMetrics(font, &writer).ascent()),
                values.at(i).section('\t', 1));
        }
        DrawBarcode(&painter, QStringLiteral("004711"), BuiltinSymbology::Code128,
            QRectF(qRound(3 * px), qRound(40 * px), qRound(40 * px), qRound(10 * px)), 0);
        // The engine lays the QR symbol's picture over a white page, as here.
        QImage symbol(qRound(12 * px), qRound(12 * px), QImage::Format_RGB888);
        symbol.fill(Qt::white);
        {
            // The inner scope ends this painter before the symbol is drawn on the page.
            QPainter symbolPainter(&symbol);
            RenderBarcodeImage(QStringLiteral("Åsa Öberg-Ärlig"), QStringLiteral("QrCode"), &symbolPainter, symbol.rect());
        }
        painter.drawImage(QRect(qRound(70 * px), qRound(38 * px), symbol.width(), symbol.height()), symbol);
        // Ending the painter finishes the PDF; bytes is complete only after this.
        painter.end();
        QFile out(pdf);
        out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        out.write(bytes);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_CardToPdf_Engine)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_CardToPdf_Floor)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompt::setUnattended(true);
    QTemporaryDir dir;
    folder = &dir;
    SetEngineFolder(dir.path() + QLatin1Char('/'));
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("Engine", "Floor", &engineSeconds, &floorSeconds);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Also avoids dividing by zero when a floor time is absent, for instance when a filter leaves
    // that benchmark out.
    if (engineSeconds > 0 && floorSeconds > 0)
        std::printf("card to PDF: engine %.2f ms, bare QPdfWriter/QPainter %.2f ms, ratio %.2f (aim <= 1.5)\n",
            engineSeconds, floorSeconds, engineSeconds / floorSeconds);
    return 0;
}
