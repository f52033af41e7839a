// A label sheet of 1,000 merged records to PDF: the label-sheet job beside the
// peer tool, glabels-3-batch, printing the same sheet (A4, 3 x 8 labels of
// 66.67 x 34.63 mm from margins of 5 and 10 mm, two merged text fields and a
// Code 128 barcode per label) from the same CSV file. Each side reads the CSV
// in its timed run. The peer is a process of its own, the engine is warm in
// this one: the peer's start-up (the same sheet of one record) is timed
// apart and taken off its time, so that the ratio compares the work. The
// last line prints the engine's time as a ratio of the peer's work, and of
// the peer's whole run.
#include <benchmark/benchmark.h>

#include "ratioreporter.h"

#include "printing/engine.h"
#include "printing/labelsheetjob.h"
#include "printing/layoutreader.h"
#include "printing/printout.h"
#include "printing/printvalues.h"

#include "foundation/codec.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kRecords = 1000;
QTemporaryDir* folder = nullptr;
double engineMs = 0;
double peerMs = 0;
double peerStartupMs = 0;

QString path(const char* name)
{
    return folder->filePath(QLatin1String(name));
}

void writeFile(const QString& file, const QByteArray& bytes)
{
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(bytes);
}

// The records as CSV, the first given number of them.
QByteArray recordsCsv(int records)
{
    QByteArray csv = "Namn,Foretag,Nr\n";
    for (int i = 1; i <= records; ++i)
        csv += QStringLiteral("Gäst %1 Åström,Firma %2 AB,V%3\n").arg(i).arg(i % 97).arg(i, 5, 10, QLatin1Char('0')).toUtf8();
    return csv;
}

void writeInputs()
{
    writeFile(path("records.csv"), recordsCsv(kRecords));
    writeFile(path("one.csv"), recordsCsv(1));

    const QString font = QStringLiteral("fnmDejaVu Sans\tfst0\tcol0\t");
    const QStringList lines { QStringLiteral("typcsz\twid210\thei297\tetk3\tetr8\teml5\temt10\temr5\temb10"),
        QStringLiteral("typdtx\tlft5\ttop10\twid60\thei6\t") + font + QStringLiteral("fsp11\tdatNamn[DB]"),
        QStringLiteral("typdtx\tlft5\ttop17\twid60\thei6\t") + font + QStringLiteral("fsp9\tdatForetag[DB]"),
        QStringLiteral("typbam\tlft8\ttop26\twid55\thei14\tbtpCode128\tdatNr[DB]") };
    writeFile(path("sheet.vme"), Cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));

    const QString span = QStringLiteral(
        "<Object-text a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\" x=\"0mm\" y=\"%1mm\" w=\"60mm\" h=\"6mm\" "
        "lock_aspect_ratio=\"False\" justify=\"Left\" valign=\"Top\" auto_shrink=\"False\">"
        "<Span font_family=\"DejaVu Sans\" font_size=\"%2\" font_weight=\"normal\" font_italic=\"False\" "
        "color=\"0x000000ff\" line_spacing=\"1\">${%3}</Span></Object-text>\n");
    const QString documentOf = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
        "<Template brand=\"Bench\" part=\"3x8\" size=\"A4\" description=\"3 x 8\"><Meta category=\"label\"/>"
        "<Label-rectangle id=\"0\" width=\"66.6667mm\" height=\"34.625mm\" round=\"0mm\" x_waste=\"0mm\" y_waste=\"0mm\">"
        "<Markup-margin size=\"0mm\"/><Layout nx=\"3\" ny=\"8\" x0=\"5mm\" y0=\"10mm\" dx=\"66.6667mm\" dy=\"34.625mm\"/>"
        "</Label-rectangle></Template>\n<Objects id=\"0\" rotate=\"False\">\n%1%2"
        "<Object-barcode a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\" a4=\"0\" a5=\"0\" x=\"3mm\" y=\"16mm\" w=\"55mm\" h=\"14mm\" "
        "lock_aspect_ratio=\"False\" backend=\"gnu-barcode\" style=\"Code128\" text=\"False\" checksum=\"True\" "
        "color=\"0x000000ff\" field=\"Nr\"/>\n</Objects>\n<Merge type=\"Text/Comma/Line1Keys\" src=\"%3\"/>\n</Glabels-document>\n")
                                 .arg(span.arg(0).arg(11).arg(QStringLiteral("Namn")), span.arg(7).arg(9).arg(QStringLiteral("Foretag")));
    writeFile(path("sheet.glabels"), documentOf.arg(path("records.csv").toHtmlEscaped()).toUtf8());
    writeFile(path("one.glabels"), documentOf.arg(path("one.csv").toHtmlEscaped()).toUtf8());
}

int pagesOf(const QString& pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), { pdf });
    info.waitForFinished(60000);
    const auto match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

void BM_LabelSheet_Engine(benchmark::State& state)
{
    const QString pdf = path("engine.pdf");
    for (auto _ : state) {
        QFile csv(path("records.csv"));
        csv.open(QIODevice::ReadOnly);
        csv.readLine(); // the field names
        const auto next = [&csv](bool, PrintRecord& record) {
            const QByteArray line = csv.readLine().trimmed();
            if (line.isEmpty())
                return false;
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(','));
            SetPrintValueIn(record.values, QStringLiteral("Namn"), fields.value(0));
            SetPrintValueIn(record.values, QStringLiteral("Foretag"), fields.value(1));
            SetPrintValueIn(record.values, QStringLiteral("Nr"), fields.value(2));
            return true;
        };
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        QString error;
        if (!PrintLabelSheet(path("sheet.vme"), OutputPdf, 0, next, kRecords, 0, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
    if (pagesOf(pdf) != (kRecords + 23) / 24)
        state.SkipWithError("the engine's PDF has the wrong number of sheets");
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Milliseconds of one run of the peer printing the document to the PDF; -1
// when it failed.
double runPeer(const QString& program, const QString& document, const QString& pdf)
{
    QElapsedTimer timer;
    timer.start();
    QProcess batch;
    batch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    batch.start(program, { QStringLiteral("-o"), pdf, document });
    if (!batch.waitForFinished(600000) || batch.exitCode() != 0)
        return -1;
    batch.readAllStandardOutput();
    return timer.nsecsElapsed() / 1e6;
}

void peerBenchmark(benchmark::State& state, const char* document, int records)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("glabels-3-batch"));
    if (program.isEmpty()) {
        state.SkipWithError("glabels-3-batch is not installed (scripts/setup)");
        return;
    }
    const QString pdf = path(records == 1 ? "glabels-one.pdf" : "glabels.pdf");
    for (auto _ : state) {
        const double ms = runPeer(program, path(document), pdf);
        if (ms < 0) {
            state.SkipWithError("glabels-3-batch failed");
            return;
        }
        state.SetIterationTime(ms / 1e3);
    }
    if (pagesOf(pdf) != (records + 23) / 24)
        state.SkipWithError("the peer's PDF has the wrong number of sheets");
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_LabelSheet_Glabels(benchmark::State& state) { peerBenchmark(state, "sheet.glabels", kRecords); }

// The peer's start-up and its sheet of one label: what its whole run costs
// besides the work of the other 999 labels.
void BM_PeerStartup_GlabelsOneRecord(benchmark::State& state) { peerBenchmark(state, "one.glabels", 1); }

} // namespace

BENCHMARK(BM_LabelSheet_Engine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LabelSheet_Glabels)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_PeerStartup_GlabelsOneRecord)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompt::setUnattended(true);
    QTemporaryDir dir;
    folder = &dir;
    SetEngineFolder(dir.path() + QLatin1Char('/'));
    writeInputs();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("Engine", "LabelSheet_Glabels", &engineMs, &peerMs, "PeerStartup", &peerStartupMs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (engineMs > 0 && peerMs > 0) {
        const double peerWorkMs = peerMs - peerStartupMs;
        std::printf("label sheet, %d records to PDF (runs 5 each): engine %.0f ms, glabels-3-batch %.0f ms whole, "
                    "%.0f ms start-up with one label, %.0f ms work; ratio to the work %.2f, to the whole %.2f "
                    "(engine time / peer time; aim <= 0.5, at least 2x faster)\n",
                    kRecords, engineMs, peerMs, peerStartupMs, peerWorkMs,
                    peerStartupMs > 0 && peerWorkMs > 0 ? engineMs / peerWorkMs : 0.0, engineMs / peerMs);
    }
    return 0;
}
