// The cost of one mouse move while every object of a full card is dragged:
// an A5 card of 200 texts and 100 shapes, all selected, one drag step of
// the selection engine (frames moved, objects following) and a repaint of
// the card as the designer shows it (the card's pictures, then the grip
// frames and numbers), beside the floor: the same step done by translating
// the rectangles and the same picture drawn with bare QPainter calls (the
// rectangles, the texts in their fonts, the frames). A second figure is a
// drag's end with the next drag's first step, where the card is drawn by the
// print engine's renderer from the records. The ratio lines at the end print each
// designer's time beside its floor (aim: a move under 16 ms).
// ZZ_BENCH_DESIGNER_OBJECTS sets the number of texts (200; shapes are half
// as many).
// Two more pairs: zooming a card of 100 objects, ten of them pictures with
// effects, from 100 to 400 and then 50 percent (the three repaints of the
// card), and opening a layout package of 20 pictures with effects (the file
// read, the card made and drawn once). Their floors decode the same pictures
// with QImage, turn them grey and draw them, with the texts and shapes, by
// bare QPainter calls.
#include <benchmark/benchmark.h>

#include "editor/designcontroller.h"
#include "editor/ui/designcanvas.h"
#include "foundation/prompt.h"
#include "layout/layoutfile.h"
#include "layout/rotatedtext.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

int textCount()
{
    const int n = qEnvironmentVariableIntValue("ZZ_BENCH_DESIGNER_OBJECTS");
    return n > 0 ? n : 200;
}

QString mm(double value)
{
    return QString::number(value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

DesignDocument card()
{
    LayoutHeader header;
    header.width = Length::fromMm(210);
    header.height = Length::fromMm(148);
    DesignDocument document(Layout { header });
    const int texts = textCount();
    for (int i = 0; i < texts; ++i) {
        document.add(LayoutObject::read(
            QStringLiteral("typftx\tlft%1\ttop%2\twid24\thei3\tfnmArial\tfsz2\tfst0\tcol0\tdatText %3")
                .arg(mm(2 + (i % 8) * 26), mm(2 + (i / 8) * 3.5))
                .arg(i)));
    }
    for (int i = 0; i < texts / 2; ++i) {
        document.add(LayoutObject::read(
            QStringLiteral("typshp\tlft%1\ttop%2\twid10\thei5\tbcl-1\tpcl255\tpsz0,25\tknd%3")
                .arg(mm(3 + (i % 16) * 13), mm(92 + (i / 16) * 7))
                .arg(i % 2)));
    }
    return document;
}

// A photograph-like picture: colour gradients with a few shapes, as JPEG.
QByteArray pictureBytes(int seed)
{
    QImage image(480, 360, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x + seed * 37) % 256, (y * 2 + seed * 11) % 256, (x + y + seed * 53) % 256);
    }
    QPainter p(&image);
    p.setBrush(QColor::fromHsv(seed * 36 % 360, 200, 200));
    p.drawEllipse(60 + seed * 7, 40, 200, 160);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// The line of a picture carried by the layout, turned grey.
QString pictureLine(int i, double left, double top)
{
    return QStringLiteral("typfim\tlft%1\ttop%2\twid30\thei22,5\tImFx=GrayScale\tdatbild%3.jpg")
        .arg(mm(left), mm(top))
        .arg(i);
}

// A card of pictures with effects (carried in the layout), texts and shapes.
DesignDocument pictureCard(int pictures, int texts, int shapes)
{
    LayoutHeader header;
    header.width = Length::fromMm(210);
    header.height = Length::fromMm(148);
    Layout layout(header);
    layout.setFileKind(LayoutFileKind::CardPackage);
    for (int i = 0; i < pictures; ++i) {
        layout.append(LayoutObject::read(pictureLine(i, 2 + (i % 6) * 34, 2 + (i / 6) * 24)));
        layout.addPicture(QStringLiteral("bild%1.jpg").arg(i), pictureBytes(i));
    }
    for (int i = 0; i < texts; ++i) {
        layout.append(LayoutObject::read(
            QStringLiteral("typftx\tlft%1\ttop%2\twid24\thei3\tfnmArial\tfsz2\tfst0\tcol0\tdatText %3")
                .arg(mm(2 + (i % 8) * 26), mm(74 + (i / 8) * 3.5))
                .arg(i)));
    }
    for (int i = 0; i < shapes; ++i) {
        layout.append(LayoutObject::read(
            QStringLiteral("typshp\tlft%1\ttop%2\twid10\thei5\tbcl-1\tpcl255\tpsz0,25\tknd%3")
                .arg(mm(3 + (i % 16) * 13), mm(104 + (i / 16) * 7))
                .arg(i % 2)));
    }
    return DesignDocument(layout);
}

// The floor's picture of a card: the carried pictures decoded and turned
// grey, the texts and the shapes, with bare QPainter calls at a scale of
// pixels per millimetre.
void drawCardBare(QImage& image, const Layout& layout, double pixelsPerMm)
{
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    for (const LayoutObject* object : layout.objects()) {
        const LayoutLine& line = object->line();
        const auto number = [&](const char* key) {
            return line.value(QLatin1String(key)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()
                * pixelsPerMm;
        };
        const QRectF rect(number("lft"), number("top"), number("wid"), number("hei"));
        const QString kind = line.typ();
        if (kind == QLatin1String("fim")) {
            const QImage grey = QImage::fromData(layout.picture(line.value(QStringLiteral("dat"))))
                                    .convertToFormat(QImage::Format_Grayscale8);
            p.drawImage(rect, grey);
        } else if (kind == QLatin1String("ftx")) {
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(std::max(1, int(std::lround(2 * 0.3528 * pixelsPerMm))));
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(rect, Qt::AlignLeft | Qt::AlignTop, line.value(QStringLiteral("dat")));
        } else {
            p.setPen(Qt::red);
            p.setBrush(Qt::NoBrush);
            if (line.value(QStringLiteral("knd")) == QLatin1String("1"))
                p.drawEllipse(rect);
            else
                p.drawRect(rect);
        }
    }
}

void BM_ZoomEngine(benchmark::State& state)
{
    DesignController controller;
    controller.setDocument(pictureCard(10, 60, 30), DesignKind::Card);
    DesignCanvas canvas(&controller);
    for (auto _ : state) {
        for (const int percent : { 100, 400, 50 }) {
            controller.setZoom(percent);
            canvas.updateSize();
            QImage image(canvas.size(), QImage::Format_RGB32);
            canvas.render(&image);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}

void BM_ZoomFloor(benchmark::State& state)
{
    const Layout layout = pictureCard(10, 60, 30).toLayout();
    for (auto _ : state) {
        for (const int percent : { 100, 400, 50 }) {
            const double pixelsPerMm = 4.0 * percent / 100;
            QImage image(int(210 * pixelsPerMm), int(148 * pixelsPerMm), QImage::Format_RGB32);
            drawCardBare(image, layout, pixelsPerMm);
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}

// The package of 20 pictures with effects, written once.
QString packageFile()
{
    static QTemporaryDir dir;
    static QString file;
    if (file.isEmpty()) {
        file = dir.filePath(QStringLiteral("bilder.vmb"));
        Layout layout = pictureCard(20, 0, 0).toLayout();
        QString error;
        if (!WriteLayoutFile(layout, file, &error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    }
    return file;
}

void BM_OpenEngine(benchmark::State& state)
{
    const QString file = packageFile();
    for (auto _ : state) {
        Layout layout;
        QString error;
        if (!ReadLayoutFile(file, &layout, nullptr, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        DesignController controller;
        controller.setDocument(DesignDocument(layout), DesignKind::Card);
        DesignCanvas canvas(&controller);
        QImage image(canvas.size(), QImage::Format_RGB32);
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OpenFloor(benchmark::State& state)
{
    // The same pictures as separate files, read and drawn.
    const Layout source = pictureCard(20, 0, 0).toLayout();
    QTemporaryDir dir;
    QStringList files;
    for (auto it = source.pictures().begin(); it != source.pictures().end(); ++it) {
        QFile out(dir.filePath(it.key()));
        out.open(QIODevice::WriteOnly);
        out.write(it.value());
        files.append(out.fileName());
    }
    for (auto _ : state) {
        QImage image(840, 592, QImage::Format_RGB32);
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        for (int i = 0; i < files.size(); ++i) {
            QFile in(files[i]);
            in.open(QIODevice::ReadOnly);
            const QImage grey = QImage::fromData(in.readAll()).convertToFormat(QImage::Format_Grayscale8);
            p.drawImage(QRectF((2 + (i % 6) * 34) * 4, (2 + (i / 6) * 24) * 4, 120, 90), grey);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The card of the drag benches, every object selected, no grid.
void selectWholeCard(DesignController& controller)
{
    controller.setDocument(card(), DesignKind::Card);
    controller.setGrid(0, 0);
    for (const DesignObject& o : controller.document().objects())
        AddToSelection(controller.selection(), controller.document(), o.id);
}

void BM_DesignerEngineFrame(benchmark::State& state)
{
    DesignController controller;
    selectWholeCard(controller);
    DesignCanvas canvas(&controller);
    QImage image(canvas.size(), QImage::Format_RGB32);
    Selection& s = controller.selection();
    GripMouseDown(s, 0, false, QPoint(5, 5));
    int step = 0;
    for (auto _ : state) {
        GripMouseMove(s, controller.document(), 0, QPoint(5 + (step++ % 2 ? 1 : -1), 5));
        ApplyGripMove(s, controller.document());
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    GripMouseUp(s, controller.document());
}

// The end of a drag (the records take the rectangles) and the first step of
// the next: the card drawn again from the records into the drag's pictures.
void BM_DesignerDragStart(benchmark::State& state)
{
    DesignController controller;
    selectWholeCard(controller);
    DesignCanvas canvas(&controller);
    QImage image(canvas.size(), QImage::Format_RGB32);
    Selection& s = controller.selection();
    int step = 0;
    for (auto _ : state) {
        GripMouseDown(s, 0, false, QPoint(5, 5));
        GripMouseMove(s, controller.document(), 0, QPoint(5 + (step++ % 2 ? 2 : -2), 5));
        ApplyGripMove(s, controller.document());
        canvas.render(&image);
        benchmark::DoNotOptimize(image.constBits());
        // The drag's end: the records take the rectangles.
        GripMouseUp(s, controller.document());
        controller.storeSelectionGeometry();
    }
}

void BM_DesignerFloorFrame(benchmark::State& state)
{
    const DesignDocument document = card();
    QList<QRect> rects;
    QList<QString> texts;
    QList<QFont> fonts;
    for (const DesignObject& o : document.objects()) {
        rects.append(o.rect);
        const TextObject* t = o.object.as<TextObject>();
        texts.append(t ? t->data : QString());
        fonts.append(t ? RotatedTextStyleOf(*t, 4).font : QFont());
    }
    QImage image(document.cardSize(), QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        const int dx = step++ % 2 ? 1 : -1;
        for (QRect& r : rects)
            r.translate(dx, 0);
        QPainter p(&image);
        p.fillRect(image.rect(), Qt::white);
        for (int i = 0; i < rects.size(); ++i) {
            if (texts[i].isEmpty()) {
                p.setPen(Qt::red);
                p.drawRect(rects[i]);
            } else {
                p.setFont(fonts[i]);
                p.setPen(Qt::black);
                p.drawText(rects[i], Qt::AlignLeft | Qt::AlignTop, texts[i]);
            }
        }
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (const QRect& r : std::as_const(rects))
            p.drawRect(r);
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(BM_DesignerEngineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignerFloorFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesignerDragStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFloor)->Unit(benchmark::kMillisecond);

// Keeps every run's time per iteration (milliseconds) by its name.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (!run.error_occurred)
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double operator[](const std::string& name) const
    {
        const auto it = times.find(name);
        return it == times.end() ? 0 : it->second;
    }
    std::map<std::string, double> times;
};

void printRatio(const char* what, double project, double floor, const char* aim)
{
    if (project > 0 && floor > 0)
        std::printf("%s: designer %.2f ms, bare QPainter %.2f ms, ratio %.2f%s\n", what, project, floor,
            project / floor, aim);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompt::setUnattended(true);
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const std::string drag = "drag move of " + std::to_string(textCount() * 3 / 2) + " objects";
    printRatio(drag.c_str(), reporter["BM_DesignerEngineFrame"], reporter["BM_DesignerFloorFrame"],
        " (aim < 16 ms)");
    printRatio(
        "first step of a drag", reporter["BM_DesignerDragStart"], reporter["BM_DesignerFloorFrame"], "");
    printRatio("zoom 100 -> 400 -> 50 %, 100 objects, 10 pictures with effects", reporter["BM_ZoomEngine"],
        reporter["BM_ZoomFloor"], "");
    printRatio(
        "open a layout of 20 pictures with effects", reporter["BM_OpenEngine"], reporter["BM_OpenFloor"], "");
    return 0;
}
