// Layout texts, clipboard texts and old form streams on untrusted bytes.
// The first input byte picks the reader; the rest is the input. A layout
// text must come back unchanged, and every object must read the same from
// the line it writes.
#include "foundation/codec.h"
#include "layout/compositetext.h"
#include "layout/layout.h"
#include "layout/layoutclipboard.h"
#include "layout/objectediting.h"
#include "layout/oldlayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Aborts on two broken promises: a text that does not come back unchanged, and an object that
// reads differently from its own line. The remaining calls have their results dropped; they run
// only so that a crash in them shows.
void checkLayoutText(const QString& text, LayoutFileKind kind)
{
    QList<LayoutIssue> issues;
    const Layout layout = Layout::fromText(text, kind, &issues);
    if (layout.toText() != text)
        std::abort();
    const DataFieldList fields({ QStringLiteral("Förnamn=fnamn") });
    for (const LayoutObject& object : layout.lines()) {
        if (LayoutObject::read(object.line()) != object)
            std::abort();
        DescribeLayoutObject(object);
        if (const TextObject* t = object.as<TextObject>()) {
            TextObject edited = *t;
            SetEditorText(&edited, EditorTextOf(*t, fields), fields);
            // The edit goes into a copy, because the loop holds the layout's own objects by const
            // reference.
            LayoutObject copy = object;
            copy.update(edited);
            TextPartsOf(*t);
        }
        SetObjectAngle(object, RelativeTurn(90));
        RotateSelectedObject(object, 90);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The selector byte must exist before data[0] is read. An input of one byte is valid and gives
    // the chosen reader an empty rest.
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
        // The remainder by 4 picked this case, so the kind comes from the quotient: byte 20 gives
        // 20 % 4 = 0 and 20 / 4 % 9 = 5, the kind with value 5.
        checkLayoutText(Cp1252::decode(rest), LayoutFileKind(data[0] / 4 % 9));
        break;
    case 1: {
        LayoutClipboardContent content;
        QString error;
        ReadLayoutClipboardText(QString::fromUtf8(rest), &content, &error);
        // The read result needs no check: content is reset before parsing and gets its lines only
        // after the size check, so a refused text leaves this loop empty.
        for (const QString& line : content.lines)
            OffsetPastedLine(line, 3);
        break;
    }
    case 2: {
        QStringList lines;
        QStringList failed;
        ConvertOldLayout(rest, OldLayoutPictures(), &lines, &failed);
        break;
    }
    default: {
        const QString text = Cp1252::decode(rest);
        const DataFieldList fields({ QStringLiteral("Förnamn=fnamn") });
        const QString decoded = DecodeSpecialText(text, fields);
        // Encoding runs on the decoded text and then on the raw text, which need not be anything
        // the decoder could produce.
        EncodeSpecialText(decoded, fields);
        EncodeSpecialText(text, fields);
        CompositeParts(text);
        break;
    }
    }
    return 0;
}
