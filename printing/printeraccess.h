#pragma once
// The one printer object every print job and settings dialog works with: the
// installed printers (through the system's print service), the current one,
// and its device settings reset to the driver's defaults before a job.
// Callers select the printer named in their settings before each job; the
// jobs themselves choose none. Nothing here fails loudly: a missing printer
// gives false or an empty name.
#include <QString>
#include <QStringList>

class QPrinter;

// The process-wide printer, set up for the current printer.
QPrinter& EnginePrinter();

// The text last given to SelectPrinterByName, in the installed printer's own
// spelling when it was found; empty at start.
QString SelectedPrinterName();

bool SelectPrinterByName(const QString& name);
QString CurrentPrinterName();
QStringList GetPrinterNames();
void ResetPrinterDevMode();
bool IsNetworkPrinter(const QString& name);
// The manufacturer as the print service describes the printer (the first word
// of its make and model); empty when the printer is unknown.
QString PrinterManufacturer(const QString& name);
// The key the manufacturer of a printer is filed under: a network printer's
// leading "\\" becomes ",,".
QString PrinterRegistryName(const QString& name);
bool IsPrinterOutput(int output);
