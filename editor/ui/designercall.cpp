/*
 * Passes the four arguments on to EditLayout in the same order and returns its answer.
 */
#include "editor/ui/designercall.h"

#include "editor/ui/designerentry.h"

bool OpenLayoutDesigner(
    const QString& openFile, const QString& targetFile, const QString& extraFieldNames, const QString& dataFieldList)
{
    return EditLayout(openFile, targetFile, extraFieldNames, dataFieldList);
}
