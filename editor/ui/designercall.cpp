#include "editor/ui/designercall.h"

#include "foundation/language.h"
#include "foundation/prompt.h"

bool OpenLayoutDesigner(
    const QString& openFile, const QString& targetFile, const QString& extraFieldNames, const QString& dataFieldList)
{
    Q_UNUSED(openFile)
    Q_UNUSED(targetFile)
    Q_UNUSED(extraFieldNames)
    Q_UNUSED(dataFieldList)
    InfoBox(Translate(QStringLiteral("Layout designer"), QStringLiteral("Layoutdesignern")) + QStringLiteral(" finns inte i denna version"));
    return false;
}
