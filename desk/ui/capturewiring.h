#pragma once
// The capture room as the desk uses it: the stored capture settings handed
// to the capture entries and taken back from its settings dialog, and the
// main window's capture commands (desk/toolservices.h) answered by the
// capture dialog.
//
// User-interface thread only.
struct DeskSettingsValues;

namespace CaptureWiring {
// Installs the capture commands unless a test installed its own tools.
void install();
// The stored values into the capture settings (the unstored angles and
// file-dialog flags stay), and the review frame and adjust style.
void handSettings(const DeskSettingsValues& settings);
// What the capture settings dialog or a capture changed, back into the
// desk's values.
void takeSettings(DeskSettingsValues& settings);
} // namespace CaptureWiring
