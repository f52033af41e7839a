#pragma once
// The desk's side of the reports room: the report list, a report button's
// run and edit, and the statistics, behind the tool services the main
// window's report commands call. The report settings the main window keeps
// are handed to the room for each action and taken back after it.
class TForm1;

namespace ReportWiring {
void install(TForm1* form);
} // namespace ReportWiring
