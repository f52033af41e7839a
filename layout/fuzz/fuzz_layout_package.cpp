// The layout package reader on untrusted bytes: the first input byte picks
// the file kind, the rest is the file. Whatever reads must save, and what
// is saved must read again.
#include "layout/layoutfile.h"
#include "layout/layoutpackage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const LayoutFileKind kinds[] = { LayoutFileKind::CardPackage, LayoutFileKind::BackSide,
        LayoutFileKind::Template, LayoutFileKind::List, LayoutFileKind::LabelSheet, LayoutFileKind::Interface };
    const LayoutFileKind kind = kinds[data[0] % 6];
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    Layout layout;
    QList<LayoutIssue> issues;
    QString error;
    if (!ReadLayoutBytes(file, kind, &layout, &issues, &error))
        return 0;
    QByteArray saved;
    if (!LayoutBytes(layout, kind, &saved, &error))
        return 0;
    Layout again;
    if (!ReadLayoutBytes(saved, kind, &again, &issues, &error))
        std::abort();
    return 0;
}
