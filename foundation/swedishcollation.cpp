#include "foundation/swedishcollation.h"

#include <atomic>

namespace {

constexpr int kLetters = 0x10000; // letters sort after digits and ASCII signs
constexpr int kOther = 0x20000;   // then everything else, by code

int letterWeight(char16_t c)
{
    switch (c) {
    case 0xC5: case 0xE5: // Å å
        return kLetters + 26;
    case 0xC4: case 0xE4: // Ä ä
    case 0xC6: case 0xE6: // Æ æ
        return kLetters + 27;
    case 0xD6: case 0xF6: // Ö ö
    case 0xD8: case 0xF8: // Ø ø
        return kLetters + 28;
    case 0xDC: case 0xFC: // Ü ü
        return kLetters + ('Y' - 'A');
    default:
        break;
    }
    if (c >= 'A' && c <= 'Z')
        return kLetters + (c - 'A');
    if (c >= 'a' && c <= 'z')
        return kLetters + (c - 'a');
    return -1;
}

} // namespace

namespace SwedishText {

namespace {

int otherWeight(QChar ch)
{
    const char16_t c = ch.unicode();
    if (ch.isLetter()) {
        // Accented letters take their base letter (É, è, Ç ...).
        const QString decomposed = ch.decomposition();
        if (!decomposed.isEmpty()) {
            const int base = letterWeight(decomposed.at(0).unicode());
            if (base >= 0)
                return base;
        }
        return kOther + ch.toUpper().unicode();
    }
    return kOther + c;
}

} // namespace

int weight(QChar ch)
{
    const char16_t c = ch.unicode();
    const int w = letterWeight(c);
    if (w >= 0)
        return w;
    if (c < 0x80)
        return c;
    // The weight of any other character is looked up once (its
    // decomposition is a string of its own) and kept: an index build weighs
    // every character of every word, and compares and LIKE weigh both sides.
    // Each entry is the weight plus one, 0 for one not yet looked up; any
    // thread may write it, always with the same value.
    static std::atomic<int> known[0x10000];
    std::atomic<int>& entry = known[c];
    int kept = entry.load(std::memory_order_relaxed);
    if (kept == 0) {
        kept = otherWeight(ch) + 1;
        entry.store(kept, std::memory_order_relaxed);
    }
    return kept - 1;
}

QString searchKey(QStringView text)
{
    QString key(text.size() * 2, Qt::Uninitialized);
    key.truncate(searchKey(text, key.data()));
    return key;
}

qsizetype searchKey(QStringView text, QChar* out)
{
    // One character per weight: an ASCII sign stands for itself, a letter of
    // the alphabet for its capital, anything else for the character its
    // weight is made from, when that character has this weight itself. The
    // rest (a letter whose capital weighs otherwise, as dotless i, and
    // U+FFFF) take U+FFFF before that character: still one code per weight,
    // and none a prefix of another, so prefixes of keys are keys of prefixes.
    static const char16_t alphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ\u00C5\u00C4\u00D6";
    constexpr char16_t kEscape = 0xFFFF;
    QChar* key = out;
    for (const QChar c : text) {
        const int w = weight(c);
        if (w < kLetters) {
            *key++ = QChar(char16_t(w));
        } else if (w < kOther) {
            *key++ = QChar(alphabet[w - kLetters]);
        } else {
            const QChar made(char16_t(w - kOther));
            if (made.unicode() == kEscape || weight(made) != w)
                *key++ = QChar(kEscape);
            *key++ = made;
        }
    }
    return key - out;
}

int compare(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int wa = weight(a[i]);
        const int wb = weight(b[i]);
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool like(QStringView pattern, QStringView text, QChar escape)
{
    const bool hasEscape = !escape.isNull();
    qsizetype p = 0, t = 0;
    qsizetype starP = -1, starT = -1;
    const qsizetype P = pattern.size(), T = text.size();
    while (t < T) {
        if (p < P) {
            const QChar pc = pattern[p];
            if (hasEscape && pc == escape && p + 1 < P) {
                if (weight(pattern[p + 1]) == weight(text[t])) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == QLatin1Char('%')) {
                starP = p++;
                starT = t;
                continue;
            } else if (pc == QLatin1Char('_')) {
                ++p;
                ++t;
                continue;
            } else if (weight(pc) == weight(text[t])) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP + 1;
        t = ++starT;
    }
    while (p < P && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == P;
}

} // namespace SwedishText
