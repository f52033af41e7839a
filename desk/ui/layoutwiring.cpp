/*
 * Makes ShowLayoutPreviewEx the layout browser of the printer-button editor once install has run.
 */
#include "desk/ui/layoutwiring.h"

#include "editor/ui/layoutpreview.h"
#include "printing/ui/printerbuttondialogs.h"

namespace LayoutWiring {

void install()
{
    PrinterButtonEditor().layoutBrowser = ShowLayoutPreviewEx;
}

} // namespace LayoutWiring
