#include "desk/ui/layoutwiring.h"

#include "desk/toolservices.h"
#include "editor/ui/layoutlibrarydialog.h"
#include "editor/ui/layoutpreview.h"
#include "printing/ui/printerbuttondialogs.h"

namespace LayoutWiring {

void install()
{
    ToolHooks::installLayoutLibrary(ShowManageLayouts);
    PrinterButtonEditor().layoutBrowser = ShowLayoutPreviewEx;
}

} // namespace LayoutWiring
