/*
 * Finds the kind of a layout by its extension, without regard to case, and rewrites ";" lists and
 * TAB records. The index into kExtensions also picks the name in kNames.
 */
#include "reports/layouttypes.h"

namespace {

// Both tables must keep the same order and length; "card.VML" gives index 3, "Lista".
const char* const kExtensions[] = { "vmb", "vmc", "vmm", "vml", "vme" };
const char16_t* const kNames[] = { u"Framsida", u"Baksida", u"Mall", u"Lista", u"Etikett" };

QString extensionOf(const QString& text)
{
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? text.mid(dot + 1) : text;
}

} // namespace

int LayoutTypeIndex(const QString& fileOrExtension)
{
    const QString ext = extensionOf(fileOrExtension);
    for (int i = 0; i < 5; ++i) {
        if (ext.compare(QLatin1String(kExtensions[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString LayoutTypeName(const QString& fileOrExtension)
{
    const int index = LayoutTypeIndex(fileOrExtension);
    return index < 0 ? QString() : QString::fromUtf16(kNames[index]);
}

QStringList LayoutExtensions(const QString& list)
{
    QStringList out;
    for (const QString& ext : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!ext.trimmed().isEmpty())
            out << ext.trimmed();
    }
    // A list of blanks and separators alone also falls back to the five known extensions.
    if (out.isEmpty())
        out = QStringList { "vmb", "vmc", "vmm", "vml", "vme" };
    return out;
}

QString SwapRecordToLines(const QString& record)
{
    QStringList lines;
    for (const QString& entry : record.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Splits at the first "=": "a=b=c" becomes "b=c=a". An entry without "=" passes unchanged.
        lines << (eq < 0 ? entry : entry.mid(eq + 1) + QLatin1Char('=') + entry.left(eq));
    }
    return lines.join(QLatin1Char('\n'));
}
