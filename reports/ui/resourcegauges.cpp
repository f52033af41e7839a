/*
 * Shows the share of free memory, and of system resources where a source for them exists, as thin
 * bars on a status bar and as figures in a modal dialog. A single dialog object, kept behind
 * instance(), owns the pages, the timer and the pointers to the bars. Attaching makes the bars and
 * starts the timer, and each tick then refreshes both sets of figures. A click on a bar goes
 * through GaugeClick to showPage, which opens the same dialog on the matching page. The status
 * bar's owner must call PlaceResourceGauges when the size changes, and detach before the status
 * bar is destroyed.
 */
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

// Returned by reference, so callers can fill and reset the one slot. It is empty until the first
// attach or dialog.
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

// The hint is stored twice on purpose: the text is overwritten by each refresh, while the tool tip
// keeps the bare caption from which the next text is built.
QLabel* label(QWidget* parent, const char* name, const QString& hint)
{
    auto* l = new QLabel(hint, parent);
    l->setObjectName(QLatin1String(name));
    l->setToolTip(hint);
    return l;
}

// A new style sheet makes Qt restyle the widget, so the callers compare with the last colour sent
// before calling this.
void setColour(QProgressBar* gauge, QRgb colour)
{
    gauge->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid gray; background: white; }"
                                        "QProgressBar::chunk { background: %1; }")
                             .arg(QColor(colour).name()));
}

// A click on a gauge opens its detail dialog.
class GaugeClick : public QObject {
public:
    // The filter is a child of the gauge it watches, so deleting the gauge frees it too.
    GaugeClick(QObject* parent, void (*show)()) : QObject(parent), show_(show) { }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // show_ runs a modal dialog, so this returns only when that is closed. The release is then
        // swallowed, while other events pass on.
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
    // A child made after its parent is on screen stays hidden until shown. The bar is not added to
    // the status bar's layout either, which is why placeGauges sets its geometry by hand.
    gauge->show();
    return gauge;
}

void showPage(int page, const QString& caption)
{
    // An instance that already exists may hold the attached gauges and their timer, so it must
    // outlive the dialog run. Only one made here is freed again.
    const bool created = !instance();
    if (created)
        instance() = std::make_unique<TdlgSysresourcesDisp>();
    TdlgSysresourcesDisp* dialog = instance().get();
    dialog->turnToPage(page, caption);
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
    ui_.nbResMem = new QStackedWidget(this);
    ui_.nbResMem->setObjectName(QStringLiteral("nbResMem"));
    auto* res = new QWidget(ui_.nbResMem);
    res->setObjectName(QStringLiteral("Res"));
    auto* resLayout = new QVBoxLayout(res);
    ui_.laS = label(res, "laS", QStringLiteral("Systemresurser: "));
    ui_.pbS = bar(res, "pbS");
    ui_.laU = label(res, "laU", QStringLiteral("Användarresurser: "));
    ui_.pbU = bar(res, "pbU");
    ui_.laG = label(res, "laG", QStringLiteral("GDI resurser: "));
    ui_.pbG = bar(res, "pbG");
    // The list type is spelled out because labels and bars have different pointer types, from
    // which no common one would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*> { ui_.laS, ui_.pbS, ui_.laU, ui_.pbU, ui_.laG, ui_.pbG })
        resLayout->addWidget(w);
    auto* mem = new QWidget(ui_.nbResMem);
    mem->setObjectName(QStringLiteral("Mem"));
    auto* memLayout = new QVBoxLayout(mem);
    ui_.laF = label(mem, "laF", QStringLiteral("Fysiskt minne: "));
    ui_.pbF = bar(mem, "pbF");
    ui_.laV = label(mem, "laV", QStringLiteral("Virtuellt minne: "));
    ui_.pbV = bar(mem, "pbV");
    for (QWidget* w : std::initializer_list<QWidget*> { ui_.laF, ui_.pbF, ui_.laV, ui_.pbV })
        memLayout->addWidget(w);
    // The order fixes the page numbers: resources 0, memory 1, as showPage and turnToPage use
    // them.
    ui_.nbResMem->addWidget(res);
    ui_.nbResMem->addWidget(mem);
    layout->addWidget(ui_.nbResMem);
    auto* row = new QHBoxLayout;
    row->addStretch();
    ui_.btOK = new QPushButton(QStringLiteral("OK"), this);
    ui_.btOK->setObjectName(QStringLiteral("btOK"));
    ui_.btOK->setDefault(true);
    row->addWidget(ui_.btOK);
    layout->addLayout(row);
    connect(ui_.btOK, &QPushButton::clicked, this, &QDialog::accept);
    // Only set up here; attachGauges starts it.
    ui_.timRes = new QTimer(this);
    ui_.timRes->setObjectName(QStringLiteral("timRes"));
    ui_.timRes->setInterval(1000);
    connect(ui_.timRes, &QTimer::timeout, this, [this] {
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
        // The arguments do not follow the display order: 2 feeds the user line and 1 the GDI line.
        const int u = GetFreeSystemResources(2);
        const int g = GetFreeSystemResources(1);
        ui_.pbS->setValue(s);
        ui_.pbU->setValue(u);
        ui_.pbG->setValue(g);
        ui_.laS->setText(ui_.laS->toolTip() + QString::number(s) + QStringLiteral("% ledigt"));
        ui_.laU->setText(ui_.laU->toolTip() + QString::number(u) + QStringLiteral("% ledigt"));
        ui_.laG->setText(ui_.laG->toolTip() + QString::number(g) + QStringLiteral("% ledigt"));
    }
    // An unchanged value skips the tool tip and the colour as well. A new QProgressBar stands
    // below its minimum, so even a first reading of 0 gets through.
    if (ui_.resourceGauge && ui_.resourceGauge->value() != s) {
        ui_.resourceGauge->setValue(s);
        ui_.resourceGauge->setToolTip(QString::number(s) + QStringLiteral("% ledigt"));
        const QRgb colour = ResourceGaugeColour(s).rgb();
        // The remembered colour starts as 0, fully transparent, while rgb() gives an opaque value,
        // so the first colour always differs and is sent.
        if (colour != lastResourceColour_) {
            setColour(ui_.resourceGauge, colour);
            lastResourceColour_ = colour;
        }
    }
}

void TdlgSysresourcesDisp::updateMemoryGauge()
{
    const MemoryStatus m = ReadMemoryStatus();
    // Percent rounded to nearest: 2 of 3 gives 66.67 + 0.5, cut to 67. A negative amount counts as
    // 0, and a total of 0 gives 0 instead of a division by zero.
    auto share = [](qint64 a, qint64 t) { return t > 0 ? int(100.0 * double(qMax<qint64>(0, a)) / double(t) + 0.5) : 0; };
    if (isVisible()) {
        ui_.pbF->setValue(share(m.availablePhysical, m.totalPhysical));
        ui_.pbV->setValue(share(m.availableVirtual, m.totalVirtual));
        ui_.laF->setText(MemoryLine(ui_.laF->toolTip(), m.availablePhysical, m.totalPhysical));
        ui_.laV->setText(MemoryLine(ui_.laV->toolTip(), m.availableVirtual, m.totalVirtual));
    }
    // detachGauges leaves the timer running, so a tick can arrive when there is no bar.
    if (!ui_.memoryGauge)
        return;
    ui_.memoryGauge->setValue(MemoryGaugePosition(m));
    ui_.memoryGauge->setToolTip(MemoryGaugeHint(m));
    const QRgb colour
        = MemoryGaugeColour(qMax<qint64>(0, m.availablePhysical) + qMax<qint64>(0, m.availableVirtual)).rgb();
    if (colour != lastMemoryColour_) {
        setColour(ui_.memoryGauge, colour);
        lastMemoryColour_ = colour;
        ++memoryColourChanges;
    }
}

TdlgSysresourcesDisp* SysresourcesDisp() { return instance().get(); }

void TdlgSysresourcesDisp::turnToPage(int page, const QString& caption)
{
    setWindowTitle(caption);
    ui_.nbResMem->setCurrentIndex(page);
    if (page == 0)
        updateResourceGauge();
    else
        updateMemoryGauge();
}

// Expects that no gauges are attached: the pointers are overwritten, so call detachGauges before
// attaching to another bar.
void TdlgSysresourcesDisp::attachGauges(QStatusBar* bar)
{
    ui_.statusBar = bar;
    if (SystemResourceSourceExists()) {
        ui_.resourceGauge = makeGauge(bar, &ShowSystemResources);
        ui_.resourceGauge->setObjectName(QStringLiteral("pbResourceGauge"));
        updateResourceGauge();
    }
    ui_.memoryGauge = makeGauge(bar, &ShowMemoryStatus);
    ui_.memoryGauge->setObjectName(QStringLiteral("pbMemoryGauge"));
    updateMemoryGauge();
    ui_.timRes->start();
    placeGauges();
}

// For a status bar 800 wide and 22 high, the memory gauge stands at x = 800 - 8 - 16 = 776 and the
// resource gauge just left of it at 768, both 20 high. The height never goes below 4.
void TdlgSysresourcesDisp::placeGauges()
{
    if (!ui_.statusBar)
        return;
    const int height = qMax(4, ui_.statusBar->height() - 2);
    const int left = ui_.statusBar->width() - kGaugeWidth - 16;
    if (ui_.memoryGauge)
        ui_.memoryGauge->setGeometry(left, 2, kGaugeWidth, height);
    if (ui_.resourceGauge)
        ui_.resourceGauge->setGeometry(left - kGaugeWidth, 2, kGaugeWidth, height);
}

// Must run while the status bar still lives: the gauges are its children and would die with it,
// leaving these pointers dangling. Without an attached bar it does nothing.
void TdlgSysresourcesDisp::detachGauges()
{
    if (!ui_.statusBar)
        return;
    delete ui_.resourceGauge;
    delete ui_.memoryGauge;
    ui_.resourceGauge = nullptr;
    ui_.memoryGauge = nullptr;
    ui_.statusBar = nullptr;
}

void AttachResourceGauges(QStatusBar* statusBar)
{
    if (!instance())
        instance() = std::make_unique<TdlgSysresourcesDisp>();
    instance()->attachGauges(statusBar);
}

void PlaceResourceGauges()
{
    if (instance())
        instance()->placeGauges();
}

void DetachResourceGauges()
{
    if (instance())
        instance()->detachGauges();
}

void ShowSystemResources() { showPage(0, QStringLiteral("Systemresurser")); }

void ShowMemoryStatus() { showPage(1, QStringLiteral("Minne")); }
