#pragma once
// Case folds and a folded search that works without folding (or copying) the
// text searched, so that record routines scan a long record once per call.
#include <QStringView>

namespace TextFold {

enum class Kind { Exact, Ascii, Swedish };

constexpr char16_t ascii(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

// Å Ä Ö (C5 C4 D6) to å ä ö (E5 E4 F6), on top of A-Z.
constexpr char16_t swedish(char16_t c)
{
    if (c == 0xC5 || c == 0xC4 || c == 0xD6)
        return char16_t(c + 0x20);
    return ascii(c);
}

constexpr char16_t fold(char16_t c, Kind kind)
{
    switch (kind) {
    case Kind::Ascii:
        return ascii(c);
    case Kind::Swedish:
        return swedish(c);
    case Kind::Exact:
        break;
    }
    return c;
}

// A text seen as lead + body + tail without joining them: the record formats
// search "separator + key" in a record with a separator put at one or both ends.
struct Joined {
    QStringView lead;
    QStringView body;
    QStringView tail;

    qsizetype size() const { return lead.size() + body.size() + tail.size(); }
    char16_t at(qsizetype i) const
    {
        if (i < lead.size())
            return lead[i].unicode();
        i -= lead.size();
        if (i < body.size())
            return body[i].unicode();
        return tail[i - body.size()].unicode();
    }
};

// First index >= from of needle in text under the fold; -1 when none. An empty
// needle is found at from.
qsizetype indexOf(const Joined& text, QStringView needle, Kind kind, qsizetype from = 0);
inline qsizetype indexOf(QStringView text, QStringView needle, Kind kind, qsizetype from = 0)
{
    return indexOf(Joined { {}, text, {} }, needle, kind, from);
}

} // namespace TextFold
