/*
 * Translates the three-letter `typ` codes to object kinds and back, and file extensions to layout
 * file kinds. The two `typ` directions are separate lists, so a new kind must be entered in both.
 * They are not exact inverses: `ctx` reads as Text, but Text is written as "ftx" and then reads
 * back as FixedText.
 */
#include "layout/layoutkinds.h"

#include <QFileInfo>

ObjectKind ObjectKindOfTyp(const QString& typ)
{
    static const struct {
        const char* typ;
        ObjectKind kind;
    } table[] = {
        { "ftx", ObjectKind::FixedText },
        { "dtx", ObjectKind::DataText },
        { "ctx", ObjectKind::Text },
        { "fim", ObjectKind::FixedPicture },
        { "csz", ObjectKind::Header },
        { "bar", ObjectKind::Barcode2of5 },
        { "shp", ObjectKind::Shape },
        { "crd", ObjectKind::CardPlaceholder },
        { "pho", ObjectKind::Photo },
        { "bam", ObjectKind::BarcodePicture },
        { "dfl", ObjectKind::DataField },
        { "lob", ObjectKind::ListTable },
    };
    // The table holds lower-case codes, so the value is lowered once before the scan: "FTX" finds
    // the "ftx" row.
    const QString lower = typ.toLower();
    for (const auto& row : table) {
        if (lower == QLatin1String(row.typ))
            return row.kind;
    }
    return ObjectKind::None;
}

QString TypOfKind(ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::FixedText:
    case ObjectKind::Text:
        return QStringLiteral("ftx");
    case ObjectKind::DataText:
        return QStringLiteral("dtx");
    case ObjectKind::Barcode2of5:
        return QStringLiteral("bar");
    case ObjectKind::FixedPicture:
        return QStringLiteral("fim");
    case ObjectKind::Photo:
        return QStringLiteral("pho");
    case ObjectKind::Shape:
        return QStringLiteral("shp");
    case ObjectKind::BarcodePicture:
        return QStringLiteral("bam");
    case ObjectKind::CardPlaceholder:
        return QStringLiteral("crd");
    case ObjectKind::DataField:
        return QStringLiteral("dfl");
    case ObjectKind::ListTable:
        return QStringLiteral("lob");
    case ObjectKind::Header:
        return QStringLiteral("csz");
    // These two have no letters of their own and give a null string. There is no default label, so
    // a compiler can warn when a new kind is not handled here.
    case ObjectKind::None:
    case ObjectKind::FromLine:
        break;
    }
    return QString();
}

bool IsTextKind(ObjectKind kind)
{
    return kind == ObjectKind::FixedText || kind == ObjectKind::DataText || kind == ObjectKind::Text;
}

LayoutFileKind LayoutFileKindOf(const QString& fileName)
{
    // Only the part after the last dot counts: "kort.old.VMA" gives "vma" and so Card. A name
    // without a dot gives an empty extension and ends as Other.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("vma"))
        return LayoutFileKind::Card;
    if (ext == QLatin1String("vmb"))
        return LayoutFileKind::CardPackage;
    if (ext == QLatin1String("vmc"))
        return LayoutFileKind::BackSide;
    if (ext == QLatin1String("vmm"))
        return LayoutFileKind::Template;
    if (ext == QLatin1String("vml"))
        return LayoutFileKind::List;
    if (ext == QLatin1String("vme"))
        return LayoutFileKind::LabelSheet;
    if (ext == QLatin1String("vmi"))
        return LayoutFileKind::Interface;
    if (ext == QLatin1String("lay"))
        return LayoutFileKind::Old;
    return LayoutFileKind::Other;
}

bool IsPackageKind(LayoutFileKind kind)
{
    switch (kind) {
    case LayoutFileKind::CardPackage:
    case LayoutFileKind::BackSide:
    case LayoutFileKind::Template:
    case LayoutFileKind::List:
    case LayoutFileKind::LabelSheet:
    case LayoutFileKind::Interface:
        return true;
    // Card, Old and Other land here; a kind added later counts as no package until it is listed
    // above.
    default:
        return false;
    }
}

bool KeepsTemplateAndBackSide(LayoutFileKind kind)
{
    return kind == LayoutFileKind::Card || kind == LayoutFileKind::CardPackage;
}
