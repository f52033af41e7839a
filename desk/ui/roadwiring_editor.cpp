// The designer where the rooms below the desk ask for a layout editor: the
// errand dialog opens an errand's layout with the card layouts' data fields,
// the visible-data-fields dialog opens (or starts) the interface layout.
#include "desk/ui/roadwiring.h"

#include "data/visitlookups.h"
#include "editor/ui/layoutlibrarydialog.h"
#include "records/ui/errandsdialog.h"
#include "records/ui/visibledatafields.h"

void RoadWiring::installLayoutEditor()
{
    ErrandLayoutEditor = [](const QString& path) { EditLayoutFile(path, LayoutDataFields()); };
    InstallInterfaceLayoutEditor([](const QString& file, const QString& fieldList) { return EditOrCreateLayout(file, fieldList); });
}
