// The event-export layout reader on untrusted bytes (a ".eex" file): whatever
// reads is saved, and the saved file read and saved again gives the same
// bytes, so a layout that is opened and saved unchanged settles at once.
#include "foundation/paths.h"
#include "reports/eexlayoutform.h"
#include "reports/eventexport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString fields = [] {
        SetAppFolder(QStringLiteral("/srv/zz/"));
        return EexEditorFieldList(QStringLiteral("FNAMN=Förnamn\tENAMN=Efternamn\tFORETAG=Företag\tNR=Nr\t"), 1);
    }();
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray once = EexLayoutBytes(ReadEexLayoutLines(EventExportLinesOf(file), fields), fields);
    const QByteArray twice = EexLayoutBytes(ReadEexLayoutLines(EventExportLinesOf(once), fields), fields);
    if (once != twice)
        std::abort();
    return 0;
}
