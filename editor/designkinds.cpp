/*
 * Derives from a file name's extension what the designer window says and offers. The other choices
 * hang on the kind found here: the caption looks it up itself, while the text font and tool
 * visibility take it as an argument.
 */
#include "editor/designkinds.h"

#include "foundation/language.h"

#include <QFileInfo>

// Only the last extension counts, and an unknown or missing one means a card, so "a.vmm.bak" is a
// card.
DesignKind DesignKindOfFile(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("vmm"))
        return DesignKind::Template;
    if (ext == QLatin1String("vml"))
        return DesignKind::List;
    if (ext == QLatin1String("vme"))
        return DesignKind::LabelSheet;
    if (ext == QLatin1String("vmi"))
        return DesignKind::Interface;
    return DesignKind::Card;
}

QString DesignerCaption(const QString& openFile, const QString& targetFile)
{
    QString kindWord;
    switch (DesignKindOfFile(targetFile)) {
    case DesignKind::Template:
        kindWord = Translate(QStringLiteral("Page layout"), QStringLiteral("Blankettmall"));
        break;
    case DesignKind::List:
        kindWord = Translate(QStringLiteral("List layout"), QStringLiteral("Listlayout"));
        break;
    case DesignKind::LabelSheet:
        kindWord = Translate(QStringLiteral("Label layout"), QStringLiteral("Etikettlayout"));
        break;
    case DesignKind::Interface:
        kindWord = Translate(QStringLiteral("Interface layout"), QStringLiteral("Interfacelayout"));
        break;
    default:
        kindWord = Translate(QStringLiteral("Layout"), QStringLiteral("Layout"));
        break;
    }
    // The paths are compared as text, so two spellings of one file count as different and give
    // "New", as does an empty open file.
    const bool editing = !openFile.isEmpty() && openFile.compare(targetFile, Qt::CaseInsensitive) == 0;
    const QString verb = editing ? Translate(QStringLiteral("Edit"), QStringLiteral("Ändra"))
                                 : Translate(QStringLiteral("New"), QStringLiteral("Ny"));
    return verb + QLatin1Char(' ') + kindWord + QStringLiteral(" - ") + QFileInfo(targetFile).fileName();
}

LayoutFont DefaultTextFont(DesignKind kind)
{
    if (kind == DesignKind::Interface)
        return LayoutFont { QStringLiteral("Ms Sans Serif"), 8, 0, 0 };
    return LayoutFont { QStringLiteral("Arial"), 11, 0, 0 };
}

// The photo variant matters for the photo tool alone: interface layouts lose variant 0 but keep
// the others. Tags not listed are shown for every kind.
bool ToolShown(int tag, int photoVariant, DesignKind kind)
{
    switch (tag) {
    case BarcodeTool:
        return kind != DesignKind::Interface;
    case PhotoTool:
        return photoVariant != 0 || kind != DesignKind::Interface;
    case CardObjectTool:
        return kind == DesignKind::Template;
    case ListObjectTool:
        return false;
    case DataFieldTool:
        return kind == DesignKind::Interface;
    default:
        return true;
    }
}

LayoutHeader NewTemplateHeader()
{
    LayoutHeader header;
    header.width = Length::fromMm(210);
    header.height = Length::fromMm(297);
    return header;
}
