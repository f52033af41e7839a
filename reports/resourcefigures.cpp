/*
 * Collects the machine's memory figures and turns them into gauge positions, band colours and
 * Swedish texts. ReadMemoryStatus lets ParseMemInfo fill what the text gives, then completes the
 * result from sysinfo(). A negative figure means unknown and travels on as such until percentages
 * and texts clamp it to zero. No figure is kept between calls; each read asks the kernel again.
 */
#include "reports/resourcefigures.h"

#include "foundation/localesettings.h"
#include "foundation/rounding.h"

#include <QFile>
#include <QRegularExpression>

#include <sys/sysinfo.h>

MemoryStatus ParseMemInfo(const QString& meminfo)
{
    MemoryStatus s;
    // Names such as Active(anon) do not match, because \w+ must run straight into the colon, and
    // lines without kB are passed over.
    static const QRegularExpression line(QStringLiteral("^(\\w+):\\s+(\\d+)\\s*kB"), QRegularExpression::MultilineOption);
    qint64 swapTotal = -1, swapFree = -1;
    for (auto it = line.globalMatch(meminfo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qint64 bytes = m.captured(2).toLongLong() * 1024;
        const QString name = m.captured(1);
        if (name == u"MemTotal")
            s.totalPhysical = bytes;
        else if (name == u"MemAvailable")
            s.availablePhysical = bytes;
        else if (name == u"SwapTotal")
            swapTotal = bytes;
        else if (name == u"SwapFree")
            swapFree = bytes;
    }
    s.totalVirtual = swapTotal;
    s.availableVirtual = swapFree;
    return s;
}

MemoryStatus ReadMemoryStatus()
{
    MemoryStatus s;
    QFile file(QStringLiteral("/proc/meminfo"));
    if (file.open(QIODevice::ReadOnly))
        s = ParseMemInfo(QString::fromLatin1(file.readAll()));
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        const qint64 unit = info.mem_unit ? info.mem_unit : 1;
        if (s.totalPhysical < 0)
            s.totalPhysical = qint64(info.totalram) * unit;
        if (s.availablePhysical < 0)
            s.availablePhysical = qint64(info.freeram + info.bufferram) * unit;
        // Swap is taken from here whenever sysinfo() succeeds; the parsed swap figures stand only
        // when it fails.
        s.totalVirtual = qint64(info.totalswap) * unit;
        s.availableVirtual = qint64(info.freeswap) * unit;
    }
    return s;
}

qint64 GetMemoryStatusValue(int kind)
{
    const MemoryStatus s = ReadMemoryStatus();
    switch (kind) {
    case TotalPhysical:
        return s.totalPhysical;
    case AvailablePhysical:
        return s.availablePhysical;
    case TotalVirtual:
        return s.totalVirtual;
    case AvailableVirtual:
        return s.availableVirtual;
    default:
        return -1;
    }
}

bool SystemResourceSourceExists() { return false; }

int GetFreeSystemResources(int kind)
{
    Q_UNUSED(kind)
    return -1;
}

QColor ResourceGaugeColour(int freePercent)
{
    // Bounds are exclusive: 10 is orange, 30 green, and the -1 of an unknown share falls in red.
    if (freePercent < 10)
        return QColor(255, 0, 0);
    if (freePercent < 20)
        return QColor(255, 128, 0);
    if (freePercent < 30)
        return QColor(255, 255, 0);
    return QColor(0, 255, 0);
}

QColor MemoryGaugeColour(qint64 freeBytes)
{
    if (freeBytes < 10485760)
        return QColor(255, 0, 0);
    if (freeBytes < 20971520)
        return QColor(255, 255, 0);
    return QColor(0, 255, 0);
}

namespace {

qint64 positive(qint64 v) { return v > 0 ? v : 0; }

int percent(qint64 part, qint64 whole) { return whole > 0 ? int(RoundHalfEven(100.0 * double(part) / double(whole))) : 0; }

} // namespace

int MemoryGaugePosition(const MemoryStatus& s)
{
    // Each figure is clamped before adding, so an unknown -1 takes nothing away. With 4 GB of 8 GB
    // memory and all of 2 GB swap free, 6 / 10 gives 60.
    return percent(positive(s.availablePhysical) + positive(s.availableVirtual),
        positive(s.totalPhysical) + positive(s.totalVirtual));
}

QString MegabytesText(qint64 bytes)
{
    QString digits = QString::number(qRound64(double(positive(bytes)) / 1048576.0));
    const QChar separator = LocaleSettings::current().thousandSeparator;
    // Works from the right, so an insertion leaves the places still to come unmoved: 1234567 gets
    // separators at 4 and then 1. A null separator leaves the digits ungrouped.
    for (qsizetype at = digits.size() - 3; at > 0 && !separator.isNull(); at -= 3)
        digits.insert(at, separator);
    return digits;
}

QString MemoryGaugeHint(const MemoryStatus& s)
{
    const qint64 physical = positive(s.availablePhysical);
    const qint64 virt = positive(s.availableVirtual);
    // The sum is rounded on its own and may differ from the parts shown: 1.4 and 1.4 MB read as 3
    // (1 + 1).
    return MegabytesText(physical + virt) + QStringLiteral(" MB ledigt (") + MegabytesText(physical)
        + QStringLiteral(" + ") + MegabytesText(virt) + QLatin1Char(')');
}

QString MemoryLine(const QString& label, qint64 available, qint64 total)
{
    return label + MegabytesText(available) + QStringLiteral(" MB / ") + MegabytesText(total) + QStringLiteral(" MB (")
        + QString::number(percent(positive(available), positive(total))) + QStringLiteral("%) ledigt");
}
