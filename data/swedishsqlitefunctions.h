#pragma once
// The Swedish functions, collation and word tokenizer of an SQLite
// connection, written once for the two places that install them: the data
// layer's own connections (data/swedishtext.cpp, against sqlite3.h) and the
// loadable extension of the sqlite3 shell (bench/sqliteswedish.cpp, against
// sqlite3ext.h, whose macros route the same calls through the extension's
// routine table). Include it after the SQLite header of the place.
//
// - upper(), lower(): Qt's case mapping, which knows Å, Ä and Ö.
// - like(pattern, text [, escape]): LIKE under the Swedish collation.
// - swedish_key(text): SwedishText::searchKey, the folded key that the
//   search indexes are built on; NULL stays NULL.
// - collation SWEDISH.
// - FTS5 tokenizer "swedish_words": the words of a value are its runs
//   between blanks (" ", the separator of LIKE '% word%'), each folded to
//   its search key; so a prefix query for a folded word finds exactly the
//   values in which some word begins with it.
#include "foundation/swedishcollation.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>
#include <QVarLengthArray>

#include <cstring>

namespace {

const int kSwedishUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? SQLITE_UTF16LE : SQLITE_UTF16BE;

// A value is decoded or copied into a buffer on the stack where it must be
// (onto the heap only when it is long).
using SwedishBuffer = QVarLengthArray<QChar, 256>;

// SQLite hands a UTF-16 collation its values where they lie in a page, at
// any byte; a QChar is read only where it is aligned, so a value at an odd
// address is copied first.
QStringView swedishUtf16Text(const void* data, int bytes, SwedishBuffer& buffer)
{
    if (!data)
        return QStringView();
    const qsizetype units = bytes / qsizetype(sizeof(QChar));
    if (reinterpret_cast<quintptr>(data) % alignof(QChar) == 0)
        return QStringView(static_cast<const QChar*>(data), units);
    buffer.resize(units);
    std::memcpy(static_cast<void*>(buffer.data()), data, size_t(units) * sizeof(QChar));
    return QStringView(buffer.constData(), units);
}

QStringView swedishArgText(sqlite3_value* value, SwedishBuffer& buffer)
{
    const void* data = sqlite3_value_text16(value);
    return swedishUtf16Text(data, sqlite3_value_bytes16(value), buffer);
}

void swedishResultText(sqlite3_context* context, const QString& text)
{
    sqlite3_result_text16(context, text.constData(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void swedishUpper(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    SwedishBuffer buffer;
    swedishResultText(context, swedishArgText(argv[0], buffer).toString().toUpper());
}

void swedishLower(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    SwedishBuffer buffer;
    swedishResultText(context, swedishArgText(argv[0], buffer).toString().toLower());
}

void swedishKey(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    SwedishBuffer buffer;
    swedishResultText(context, SwedishText::searchKey(swedishArgText(argv[0], buffer)));
}


int swedishCollation(void*, int bytesA, const void* a, int bytesB, const void* b)
{
    SwedishBuffer bufferA, bufferB;
    return SwedishText::compare(swedishUtf16Text(a, bytesA, bufferA), swedishUtf16Text(b, bytesB, bufferB));
}

// The same on the UTF-8 a UTF-8 database keeps, so that SQLite compares and
// matches its values as they are stored: asked for UTF-16, it would turn
// every value into a copy of its own on the heap first, at each comparison.

QStringView swedishUtf8Text(const void* data, int bytes, SwedishBuffer& buffer)
{
    if (!data || bytes <= 0)
        return QStringView();
    // Stateless, and a leading byte-order mark kept as the character it is.
    thread_local QStringDecoder decoder(QStringDecoder::Utf8,
                                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    buffer.resize(bytes); // never more UTF-16 units than UTF-8 bytes
    const QChar* end = decoder.appendToBuffer(buffer.data(), QByteArrayView(static_cast<const char*>(data), bytes));
    return QStringView(buffer.constData(), end - buffer.constData());
}

QStringView swedishUtf8Arg(sqlite3_value* value, SwedishBuffer& buffer)
{
    const unsigned char* data = sqlite3_value_text(value);
    return swedishUtf8Text(data, sqlite3_value_bytes(value), buffer);
}

// The weights of the ASCII characters, by byte.
struct SwedishAsciiWeights {
    int of[0x80];
    SwedishAsciiWeights()
    {
        for (int c = 0; c < 0x80; ++c)
            of[c] = SwedishText::weight(QChar(char16_t(c)));
    }
};

int swedishCollationUtf8(void*, int bytesA, const void* a, int bytesB, const void* b)
{
    // Most values are ASCII (times, numbers, codes, most names): they are
    // weighed byte by byte, where a byte is a character. From the first byte
    // that is not, the rest of both values is decoded and compared; what
    // came before weighed the same on both sides.
    static const SwedishAsciiWeights ascii;
    const auto* p = static_cast<const unsigned char*>(a);
    const auto* q = static_cast<const unsigned char*>(b);
    const int n = qMin(bytesA, bytesB);
    int i = 0;
    for (; i < n && (p[i] | q[i]) < 0x80; ++i) {
        if (p[i] == q[i])
            continue;
        const int wa = ascii.of[p[i]], wb = ascii.of[q[i]];
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (i == n) // one value ended; the other, if longer, goes on by at least one character
        return bytesA == bytesB ? 0 : (bytesA < bytesB ? -1 : 1);
    SwedishBuffer bufferA, bufferB;
    return SwedishText::compare(swedishUtf8Text(p + i, bytesA - i, bufferA), swedishUtf8Text(q + i, bytesB - i, bufferB));
}

// The UTF-16 text SQLite keeps of a value.
QStringView swedishUtf16Arg(sqlite3_value* value, SwedishBuffer& buffer) { return swedishArgText(value, buffer); }

// like(pattern, text [, escape]): the argument order SQLite uses for X LIKE Y;
// Arg reads an argument in the encoding the function is registered for.
template <QStringView (*Arg)(sqlite3_value*, SwedishBuffer&)>
void swedishLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return sqlite3_result_null(context);
    }
    SwedishBuffer pattern, text, escapeText;
    QChar escape;
    if (argc == 3) {
        const QStringView e = Arg(argv[2], escapeText);
        if (e.size() != 1)
            return sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
        escape = e[0];
    }
    sqlite3_result_int(context, SwedishText::like(Arg(argv[0], pattern), Arg(argv[1], text), escape) ? 1 : 0);
}

// --- the word tokenizer ----------------------------------------------------

int swedishWordsCreate(void*, const char**, int, Fts5Tokenizer** out)
{
    static char instance; // stateless: any non-null handle
    *out = reinterpret_cast<Fts5Tokenizer*>(&instance);
    return SQLITE_OK;
}

void swedishWordsDelete(Fts5Tokenizer*) { }

int swedishWordsTokenize(Fts5Tokenizer*, void* context, int, const char* text, int bytes,
                         int (*token)(void*, int, const char*, int, int, int))
{
    int start = 0;
    while (start < bytes) {
        if (text[start] == ' ') {
            ++start;
            continue;
        }
        int end = start;
        while (end < bytes && text[end] != ' ')
            ++end;
        // The word, its key and the key's UTF-8 are made in buffers on the
        // stack (on the heap only for a word of hundreds of characters): a
        // rebuild tokenizes every word of every visit.
        SwedishBuffer word;
        const QStringView decoded = swedishUtf8Text(text + start, end - start, word);
        QVarLengthArray<QChar, 512> folded(decoded.size() * 2);
        const QStringView key(folded.constData(), SwedishText::searchKey(decoded, folded.data()));
        thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        QVarLengthArray<char, 1024> utf8(encoder.requiredSpace(key.size()));
        const char* written = encoder.appendToBuffer(utf8.data(), key);
        // FTS5 ends a word at its first NUL where it writes its pending words
        // out: a word holding one would come out as another word, out of
        // order, and the index would read as damaged. NUL becomes the
        // two-byte form no UTF-8 text has, still one character.
        QVarLengthArray<char, 1024> withoutNul;
        const char* out = utf8.constData();
        qsizetype outBytes = written - utf8.constData();
        if (std::memchr(out, 0, size_t(outBytes))) {
            for (qsizetype i = 0; i < outBytes; ++i) {
                if (out[i] == 0) {
                    withoutNul.append('\xC0');
                    withoutNul.append('\x80');
                } else {
                    withoutNul.append(out[i]);
                }
            }
            out = withoutNul.constData();
            outBytes = withoutNul.size();
        }
        const int rc = token(context, 0, out, int(outBytes), start, end);
        if (rc != SQLITE_OK)
            return rc;
        start = end;
    }
    return SQLITE_OK;
}

fts5_api* swedishFts5Api(sqlite3* db)
{
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) == SQLITE_OK) {
        sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    return api;
}

// SQLITE_OK, or the code of the first registration that failed. An SQLite
// without FTS5 gets everything but the tokenizer (searches then scan).
int registerSwedishSqlite(sqlite3* db)
{
    const int flags = kSwedishUtf16 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(db, "upper", 1, flags, nullptr, swedishUpper, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "lower", 1, flags, nullptr, swedishLower, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags, nullptr, swedishLike<swedishUtf16Arg>, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags, nullptr, swedishLike<swedishUtf16Arg>, nullptr, nullptr, nullptr);
    // SQLite takes the one of the database's own encoding where there are two.
    const int flags8 = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 2, flags8, nullptr, swedishLike<swedishUtf8Arg>, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "like", 3, flags8, nullptr, swedishLike<swedishUtf8Arg>, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "swedish_key", 1, flags | SQLITE_INNOCUOUS, nullptr, swedishKey, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "SWEDISH", kSwedishUtf16, nullptr, swedishCollation, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "SWEDISH", SQLITE_UTF8, nullptr, swedishCollationUtf8, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    if (fts5_api* fts5 = swedishFts5Api(db)) {
        static fts5_tokenizer words = { swedishWordsCreate, swedishWordsDelete, swedishWordsTokenize };
        rc = fts5->xCreateTokenizer(fts5, "swedish_words", nullptr, &words, nullptr);
    }
    return rc;
}

} // namespace
