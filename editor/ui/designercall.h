#pragma once
// The one place the layout library, the template picker and the library's
// direct entries open the layout designer through. The designer is modal:
// true when the user closed it with OK and the layout was written to the
// target file.
#include <QString>

bool OpenLayoutDesigner(
    const QString& openFile, const QString& targetFile, const QString& extraFieldNames, const QString& dataFieldList);
