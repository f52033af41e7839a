#pragma once
// The kinds of layout the designer edits, told by the file's extension in
// any case: card layouts (".vma", ".vmb", back sides ".vmc", old ".lay"),
// page templates (".vmm"), lists (".vml"), label sheets (".vme") and
// interface layouts (".vmi"). The kind decides the window's caption, the
// font of new texts and which object tools are offered.
#include <QString>

#include "layout/layoutobjects.h"

enum class DesignKind { Card, Template, List, LabelSheet, Interface };

DesignKind DesignKindOfFile(const QString& fileName);
// "Ändra Listlayout - X.vml" when the open file is the target (ignoring
// case), else "Ny Layout - Y.vmb".
QString DesignerCaption(const QString& openFile, const QString& targetFile);
// "Arial" 11, "Ms Sans Serif" 8 for interface layouts.
LayoutFont DefaultTextFont(DesignKind kind);

// The object tools by their tag and photo variant (0 photo, 1 signature,
// 2 variable picture).
enum ToolTag {
    SelectTool = 100,
    DataTextTool = 102,
    FixedPictureTool = 104,
    PhotoTool = 105,
    ShapeTool = 106,
    TextTool = 107,
    BarcodeTool = 113,
    CardObjectTool = 121,
    DataFieldTool = 131,
    ListObjectTool = 141,
};
bool ToolShown(int tag, int photoVariant, DesignKind kind);
// The card of a new page template: A4 portrait.
LayoutHeader NewTemplateHeader();
