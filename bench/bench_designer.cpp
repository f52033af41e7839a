// The cost of one mouse move while every object of a full card is dragged:
// an A5 card of 200 texts and 100 shapes, all selected, one drag step of
// the selection engine (frames moved, objects following) and a repaint of
// the whole card (the layout drawn by the print engine's renderer, then the
// grip frames and numbers), beside the floor: the same step done by
// translating the rectangles and the same picture drawn with bare QPainter
// calls (the rectangles, the texts in their fonts, the frames). The last
// line prints the designer's time per move beside the floor's as a ratio
// (aim: a move under 16 ms). ZZ_BENCH_DESIGNER_OBJECTS sets the number of
// texts (200; shapes are half as many).
#include <benchmark/benchmark.h>

#include "ratioreporter.h"

#include "editor/designcontroller.h"
#include "editor/ui/designcanvas.h"
#include "foundation/prompt.h"
#include "layout/rotatedtext.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>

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
        document.add(LayoutObject::read(QStringLiteral("typftx\tlft%1\ttop%2\twid24\thei3\tfnmArial\tfsz2\tfst0\tcol0\tdatText %3")
                                            .arg(mm(2 + (i % 8) * 26), mm(2 + (i / 8) * 3.5))
                                            .arg(i)));
    }
    for (int i = 0; i < texts / 2; ++i) {
        document.add(LayoutObject::read(QStringLiteral("typshp\tlft%1\ttop%2\twid10\thei5\tbcl-1\tpcl255\tpsz0,25\tknd%3")
                                            .arg(mm(3 + (i % 16) * 13), mm(92 + (i / 16) * 7))
                                            .arg(i % 2)));
    }
    return document;
}

void BM_DesignerEngineFrame(benchmark::State& state)
{
    DesignController controller;
    controller.setDocument(card(), DesignKind::Card);
    controller.setGrid(0, 0);
    for (const DesignObject& o : controller.document().objects())
        AddToSelection(controller.selection(), controller.document(), o.id);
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompt::setUnattended(true);
    double engine = 0, floor = 0;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("Engine", "Floor", &engine, &floor);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (engine > 0 && floor > 0)
        std::printf("drag move of %d objects: designer %.2f ms, bare QPainter %.2f ms, ratio %.2f (aim < 16 ms)\n",
            textCount() * 3 / 2, engine, floor, engine / floor);
    return 0;
}
