#pragma once
// The desk's side of the layout editor's browser: the printer-button
// editor's "..." buttons, a part of the printing below the editor, open it.
namespace LayoutWiring {
void install();
} // namespace LayoutWiring
