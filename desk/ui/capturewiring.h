#pragma once
// The capture room as the desk uses it: the stored capture settings handed
// to the capture entries and taken back from its settings dialog (the main
// window's capture commands reach the capture dialog through
// desk/ui/toolservices.h).
//
// User-interface thread only.
struct DeskSettingsValues;

namespace CaptureWiring {
// The cameras and plug-ins behind the capture dialog, unless a test put its
// own sources there.
void install();
// At start: whether the plug-in of a capture method (41, 42, 43, 51) is in
// the plug-in folder; the capture settings offer the method then.
bool startPlugin(int method);
// At close: the plug-in of the method disconnected and unloaded.
void stopPlugin(int method);
// The stored values into the capture settings (the unstored angles and
// file-dialog flags stay), and the review frame and adjust style.
void handSettings(const DeskSettingsValues& settings);
// What the capture settings dialog or a capture changed, back into the
// desk's values.
void takeSettings(DeskSettingsValues& settings);
} // namespace CaptureWiring
