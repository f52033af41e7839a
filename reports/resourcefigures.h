#pragma once
// The figures behind the resource gauges: how much memory is free, and the
// colour band a gauge shows for it. Memory comes from the kernel:
// /proc/meminfo for the physical memory (MemTotal, and MemAvailable, which
// counts the caches the kernel gives back), sysinfo() for the swap, which
// stands in for the virtual memory of the figures; sysinfo() also gives the
// physical figures when /proc/meminfo cannot be read.
//
// The free share of the old system resource heaps (system, GDI, user) has no
// counterpart on this platform: there is no source, GetFreeSystemResources
// answers -1 and only the memory gauge is shown.
#include <QColor>
#include <QString>
#include <QtGlobal>

enum MemoryFigure : int { TotalPhysical = 0, AvailablePhysical = 1, TotalVirtual = 2, AvailableVirtual = 3 };

struct MemoryStatus {
    qint64 totalPhysical = -1;
    qint64 availablePhysical = -1;
    qint64 totalVirtual = -1;
    qint64 availableVirtual = -1;
};

// The four figures from the texts of /proc/meminfo (values in kB), -1 for
// those the text lacks.
MemoryStatus ParseMemInfo(const QString& meminfo);
// Now, from the kernel.
MemoryStatus ReadMemoryStatus();

// Bytes of one figure (MemoryFigure); -1 for any other kind.
qint64 GetMemoryStatusValue(int kind);
// Whether a resource source exists (never here) and its free percentage.
bool SystemResourceSourceExists();
int GetFreeSystemResources(int kind);

// Bands: resources below 10 % red, below 20 orange, below 30 yellow, else
// green; memory below 10 MB free red, below 20 MB yellow, else green.
QColor ResourceGaugeColour(int freePercent);
QColor MemoryGaugeColour(qint64 freeBytes);

// The gauge's position (free share of physical and virtual memory together,
// percent, rounded) and its hint; the dialog's line of one kind of memory.
int MemoryGaugePosition(const MemoryStatus& status);
QString MemoryGaugeHint(const MemoryStatus& status);
QString MemoryLine(const QString& label, qint64 available, qint64 total);
// Bytes as whole MB with thousands separated ("#,##0").
QString MegabytesText(qint64 bytes);
