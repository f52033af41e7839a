#include "reports/ui/resourcegauges.h"

#include "foundation/ui/translateform.h"
#include "reports/resourcefigures.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kGaugeWidth = 8;

std::unique_ptr<TdlgSysresourcesDisp>& instance()
{
    static std::unique_ptr<TdlgSysresourcesDisp> dialog;
    return dialog;
}

QProgressBar* bar(QWidget* parent, const char* name)
{
    auto* b = new QProgressBar(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, 100);
    b->setTextVisible(false);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& hint)
{
    auto* l = new QLabel(hint, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    return l;
}

void setColour(QProgressBar* gauge, QRgb colour)
{
    gauge->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: white; }"
                                        "QProgressBar::chunk { background: %1; }")
                             .arg(QColor(colour).name()));
}

// A click on a gauge opens its detail dialog.
class GaugeClick : public QObject {
public:
    GaugeClick(QObject* parent, void (*show)()) : QObject(parent), show_(show) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            show_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void (*show_)();
};

QProgressBar* makeGauge(QStatusBar* statusBar, void (*show)())
{
    auto* gauge = new QProgressBar(statusBar);
    gauge->setOrientation(Qt::Vertical);
    gauge->setRange(0, 100);
    gauge->setTextVisible(false);
    gauge->installEventFilter(new GaugeClick(gauge, show));
    gauge->show();
    return gauge;
}

void showPage(int page, const QString& caption)
{
    const bool created = !instance();
    if (created)
        instance() = std::make_unique<TdlgSysresourcesDisp>();
    TdlgSysresourcesDisp* dialog = instance().get();
    dialog->setWindowTitle(caption);
    dialog->nbResMem->setCurrentIndex(page);
    if (page == 0)
        dialog->updateResourceGauge();
    else
        dialog->updateMemoryGauge();
    dialog->exec();
    if (created)
        instance().reset();
}

} // namespace

TdlgSysresourcesDisp::TdlgSysresourcesDisp(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgSysresourcesDisp"));
    setWindowTitle(QStringLiteral("Systemresurser"));
    auto* layout = new QVBoxLayout(this);
    nbResMem = new QStackedWidget(this);
    nbResMem->setObjectName(QStringLiteral("nbResMem"));
    auto* res = new QWidget(nbResMem);
    res->setObjectName(QStringLiteral("Res"));
    auto* resLayout = new QVBoxLayout(res);
    laS = label(res, "laS", QStringLiteral("Systemresurser: "));
    pbS = bar(res, "pbS");
    laU = label(res, "laU", QStringLiteral("Användarresurser: "));
    pbU = bar(res, "pbU");
    laG = label(res, "laG", QStringLiteral("GDI resurser: "));
    pbG = bar(res, "pbG");
    for (QWidget* w : std::initializer_list<QWidget*> { laS, pbS, laU, pbU, laG, pbG })
        resLayout->addWidget(w);
    auto* mem = new QWidget(nbResMem);
    mem->setObjectName(QStringLiteral("Mem"));
    auto* memLayout = new QVBoxLayout(mem);
    laF = label(mem, "laF", QStringLiteral("Fysiskt minne: "));
    pbF = bar(mem, "pbF");
    laV = label(mem, "laV", QStringLiteral("Virtuellt minne: "));
    pbV = bar(mem, "pbV");
    for (QWidget* w : std::initializer_list<QWidget*> { laF, pbF, laV, pbV })
        memLayout->addWidget(w);
    nbResMem->addWidget(res);
    nbResMem->addWidget(mem);
    layout->addWidget(nbResMem);
    auto* row = new QHBoxLayout;
    row->addStretch();
    btOK = new QPushButton(QStringLiteral("OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    row->addWidget(btOK);
    layout->addLayout(row);
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    timRes = new QTimer(this);
    timRes->setObjectName(QStringLiteral("timRes"));
    timRes->setInterval(1000);
    connect(timRes, &QTimer::timeout, this, [this] {
        updateResourceGauge();
        updateMemoryGauge();
    });
    setMinimumWidth(380);
    TranslateForm(this);
}

void TdlgSysresourcesDisp::updateResourceGauge()
{
    if (!SystemResourceSourceExists())
        return;
    const int s = GetFreeSystemResources(0);
    if (isVisible()) {
        const int u = GetFreeSystemResources(2);
        const int g = GetFreeSystemResources(1);
        pbS->setValue(s);
        pbU->setValue(u);
        pbG->setValue(g);
        laS->setText(laS->toolTip() + QString::number(s) + QStringLiteral("% ledigt"));
        laU->setText(laU->toolTip() + QString::number(u) + QStringLiteral("% ledigt"));
        laG->setText(laG->toolTip() + QString::number(g) + QStringLiteral("% ledigt"));
    }
    if (resourceGauge && resourceGauge->value() != s) {
        resourceGauge->setValue(s);
        resourceGauge->setToolTip(QString::number(s) + QStringLiteral("% ledigt"));
        const QRgb colour = ResourceGaugeColour(s).rgb();
        if (colour != lastResourceColour_) {
            setColour(resourceGauge, colour);
            lastResourceColour_ = colour;
        }
    }
}

void TdlgSysresourcesDisp::updateMemoryGauge()
{
    const MemoryStatus m = ReadMemoryStatus();
    auto share = [](qint64 a, qint64 t) { return t > 0 ? int(100.0 * double(qMax<qint64>(0, a)) / double(t) + 0.5) : 0; };
    if (isVisible()) {
        pbF->setValue(share(m.availablePhysical, m.totalPhysical));
        pbV->setValue(share(m.availableVirtual, m.totalVirtual));
        laF->setText(MemoryLine(laF->toolTip(), m.availablePhysical, m.totalPhysical));
        laV->setText(MemoryLine(laV->toolTip(), m.availableVirtual, m.totalVirtual));
    }
    if (!memoryGauge)
        return;
    memoryGauge->setValue(MemoryGaugePosition(m));
    memoryGauge->setToolTip(MemoryGaugeHint(m));
    const QRgb colour
        = MemoryGaugeColour(qMax<qint64>(0, m.availablePhysical) + qMax<qint64>(0, m.availableVirtual)).rgb();
    if (colour != lastMemoryColour_) {
        setColour(memoryGauge, colour);
        lastMemoryColour_ = colour;
        ++memoryColourChanges;
    }
}

TdlgSysresourcesDisp* SysresourcesDisp() { return instance().get(); }

void AttachResourceGauges(QStatusBar* statusBar)
{
    if (!instance())
        instance() = std::make_unique<TdlgSysresourcesDisp>();
    TdlgSysresourcesDisp* d = instance().get();
    d->statusBar = statusBar;
    if (SystemResourceSourceExists()) {
        d->resourceGauge = makeGauge(statusBar, &ShowSystemResources);
        d->resourceGauge->setObjectName(QStringLiteral("pbResourceGauge"));
        d->updateResourceGauge();
    }
    d->memoryGauge = makeGauge(statusBar, &ShowMemoryStatus);
    d->memoryGauge->setObjectName(QStringLiteral("pbMemoryGauge"));
    d->updateMemoryGauge();
    d->timRes->start();
    PlaceResourceGauges();
}

void PlaceResourceGauges()
{
    TdlgSysresourcesDisp* d = instance().get();
    if (!d || !d->statusBar)
        return;
    const int height = qMax(4, d->statusBar->height() - 2);
    const int left = d->statusBar->width() - kGaugeWidth - 16;
    if (d->memoryGauge)
        d->memoryGauge->setGeometry(left, 2, kGaugeWidth, height);
    if (d->resourceGauge)
        d->resourceGauge->setGeometry(left - kGaugeWidth, 2, kGaugeWidth, height);
}

void DetachResourceGauges()
{
    TdlgSysresourcesDisp* d = instance().get();
    if (!d || !d->statusBar)
        return;
    delete d->resourceGauge;
    delete d->memoryGauge;
    d->resourceGauge = nullptr;
    d->memoryGauge = nullptr;
    d->statusBar = nullptr;
}

void ShowSystemResources() { showPage(0, QStringLiteral("Systemresurser")); }

void ShowMemoryStatus() { showPage(1, QStringLiteral("Minne")); }
