#include "swedishtext.h"

#include <sqlite3.h>

#include <QSysInfo>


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
