// The area dialog's recipient picker, apart: the access room's name for the
// picker and the records room's picker window are both "RecipientPicker".
#include "desk/ui/roadwiring.h"

#include "access/ui/areadialog.h"
#include "records/ui/recipientregister.h"

void RoadWiring::installAreaRecipientPicker()
{
    InstallRecipientPicker([] { return SelectRecipient(QString()); });
}
