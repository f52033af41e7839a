// The designer where the rooms below the desk ask for a layout editor: the
// visible-data-fields dialog opens (or starts) the interface layout.
#include "desk/ui/roadwiring.h"

#include "editor/ui/layoutlibrarydialog.h"
#include "records/ui/visibledatafields.h"

void RoadWiring::installLayoutEditor()
{
    InstallInterfaceLayoutEditor([](const QString& file, const QString& fieldList) { return EditOrCreateLayout(file, fieldList); });
}
