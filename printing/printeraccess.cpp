/*
 * Holds two names and one printer object: the name last asked for, the installed name in use, and
 * the QPrinter set up for the latter. A successful selection updates both names and rebuilds the
 * object, and EnginePrinter() then hands out that shared object, building it on first use. The
 * other functions answer questions about installed printers and their names.
 */
#include "printeraccess.h"

#include "engine.h"
#include "geometry.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace {

QString selectedName;
// Empty: the system's default printer.
QString currentName;
std::unique_ptr<QPrinter> printer;


QString effectiveName()
{
    return currentName.isEmpty() ? QPrinterInfo::defaultPrinterName() : currentName;
}

} // namespace

QPrinter& EnginePrinter()
{
    if (!printer) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        const QString name = effectiveName();
        if (!name.isEmpty())
            printer->setPrinterName(name);
    }
    return *printer;
}

QString SelectedPrinterName()
{
    return selectedName;
}

bool SelectPrinterByName(const QString& name)
{
    // Stored before the search, so a name that is not found is still reported by
    // SelectedPrinterName() while the current printer stays as it was.
    selectedName = name;
    if (name.isEmpty()) {
        currentName.clear();
        ResetPrinterDevMode();
        return true;
    }
    const QString wanted = AsciiLower(name);
    for (const QString& installed : QPrinterInfo::availablePrinterNames()) {
        if (AsciiLower(installed) == wanted) {
            selectedName = installed;
            currentName = installed;
            ResetPrinterDevMode();
            return true;
        }
    }
    return false;
}

QString CurrentPrinterName()
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    if (names.isEmpty())
        return {};
    const QString name = effectiveName();
    // The printer in use can have left the installed list since it was selected, so it is looked
    // up again here.
    return names.contains(name) ? name : QString();
}

QStringList GetPrinterNames()
{
    return QPrinterInfo::availablePrinterNames();
}

// Replaces the object, so a reference taken earlier from EnginePrinter() dangles; fetch it again
// after a reset or a selection.
void ResetPrinterDevMode()
{
    // A fresh printer object takes paper, orientation and the other settings
    // from the driver again, which is what the next job relies on.
    printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const QString name = effectiveName();
    if (!name.isEmpty()) {
        printer->setPrinterName(name);
        const QPrinterInfo info = QPrinterInfo::printerInfo(name);
        if (!info.isNull())
            printer->setPageSize(info.defaultPageSize());
    }
}

bool IsNetworkPrinter(const QString& name)
{
    return name.startsWith(QLatin1String("\\\\"));
}

QString PrinterRegistryName(const QString& name)
{
    // "\\srv\lab" becomes ",,srv\lab".
    return IsNetworkPrinter(name) ? QStringLiteral(",,") + name.mid(2) : name;
}

QString PrinterManufacturer(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return {};
    // Trimmed first, because a leading space would make the first section empty.
    const QString model = info.makeAndModel().trimmed();
    return model.section(QLatin1Char(' '), 0, 0);
}

bool IsPrinterOutput(int output)
{
    return output == OutputPrinter;
}
