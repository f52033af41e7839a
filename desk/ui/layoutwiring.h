#pragma once
// The desk's side of the layout editor's library and browsers: the main
// window's "Layoutbibliotek" command opens the layout library, and the
// printer-button editor's "..." buttons open the layout browser.
namespace LayoutWiring {
void install();
} // namespace LayoutWiring
