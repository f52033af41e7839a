#include "swedishtext.h"

#include <sqlite3.h>

#include <QSysInfo>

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

int weight(QChar ch)
{
    const char16_t c = ch.unicode();
    const int w = letterWeight(c);
    if (w >= 0)
        return w;
    if (c < 0x80)
        return c;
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

namespace {

const int kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? SQLITE_UTF16LE : SQLITE_UTF16BE;

QStringView argText(sqlite3_value* value)
{
    const void* data = sqlite3_value_text16(value);
    const int bytes = sqlite3_value_bytes16(value);
    if (!data)
        return {};
    return QStringView(static_cast<const QChar*>(data), bytes / 2);
}

void resultText(sqlite3_context* context, const QString& text)
{
    sqlite3_result_text16(context, text.constData(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void sqlUpper(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, argText(argv[0]).toString().toUpper());
}

void sqlLower(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, argText(argv[0]).toString().toLower());
}

// like(pattern, text [, escape]): the argument order SQLite uses for X LIKE Y.
void sqlLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(context);
            return;
        }
    }
    QChar escape;
    if (argc == 3) {
        const QStringView e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(context, SwedishText::like(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

int swedishCollation(void*, int bytesA, const void* a, int bytesB, const void* b)
{
    return SwedishText::compare(QStringView(static_cast<const QChar*>(a), bytesA / 2),
                                QStringView(static_cast<const QChar*>(b), bytesB / 2));
}

} // namespace

bool RegisterSwedishSqliteFunctions(void* sqliteHandle, QString* error)
{
    auto* db = static_cast<sqlite3*>(sqliteHandle);
    if (!db) {
        if (error)
            *error = QStringLiteral("No SQLite connection handle");
        return false;
    }
    const int flags = kUtf16 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, sqlUpper, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, sqlLower, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, sqlLike, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "SWEDISH", kUtf16, nullptr, swedishCollation, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QStringLiteral("Could not register the Swedish SQLite functions: %1")
                         .arg(QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    }
    return true;
}

QString LinkedSqliteSourceId() { return QString::fromLatin1(sqlite3_sourceid()); }
