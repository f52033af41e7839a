#pragma once
// The main window's visit import and its import from the other edition:
// "Importera..." and its settings command, the unattended mode
// "ImportVisits", and "Importera data från Tervalon...".
#include <QString>

class TForm1;

namespace VisitImportWiring {
// Connects the three commands of the window.
void install(TForm1* form);
// The right "Importera besök" and both the source file and its templates set.
bool ready();
// The import: the run dialog (not shown when unattended), the templates
// with the recipient and group added, the rows into the current visits.
// Interactive, the list is fetched again and rows that failed are shown;
// unattended nothing is shown. False (with the reason) when nothing was
// imported or rows could not be imported.
bool run(TForm1* form, bool unattended, QString* error);
} // namespace VisitImportWiring
