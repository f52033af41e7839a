// A loadable extension of the sqlite3 command-line shell with the Swedish
// collation and the upper(), lower() and like() the data layer gives its own
// SQLite connections, so that the visit benchmark can run the layer's
// statements in the shell unchanged (the schema's text columns are declared
// COLLATE SWEDISH, which the shell does not know by itself):
//   sqlite3 visits.sqlite ".load /path/libzzsqliteswedish sqlite3_extension_init"
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "data/swedishtext.h"

#include <QString>
#include <QSysInfo>

namespace {

const int kUtf16 = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? SQLITE_UTF16LE : SQLITE_UTF16BE;

QStringView argText(sqlite3_value* value)
{
    const void* data = sqlite3_value_text16(value);
    const int bytes = sqlite3_value_bytes16(value);
    return data ? QStringView(static_cast<const QChar*>(data), bytes / 2) : QStringView();
}

void resultText(sqlite3_context* context, const QString& text)
{
    sqlite3_result_text16(context, text.constData(), int(text.size() * 2), SQLITE_TRANSIENT);
}

void sqlUpper(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, argText(argv[0]).toString().toUpper());
}

void sqlLower(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, argText(argv[0]).toString().toLower());
}

void sqlLike(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    QChar escape;
    if (argc == 3) {
        const QStringView e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0);
    }
    sqlite3_result_int(context, SwedishText::like(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

int swedishCollation(void*, int bytesA, const void* a, int bytesB, const void* b)
{
    return SwedishText::compare(QStringView(static_cast<const QChar*>(a), bytesA / 2),
                                QStringView(static_cast<const QChar*>(b), bytesB / 2));
}

} // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char**,
                                                                              const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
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
    return rc;
}
