#include "dataset.h"
#include "rowrecords.h"

#include "dbmodule.h"
#include "dialect.h"
#include "sqltoolbox.h"
#include "swedishtext.h"

#include "foundation/datetext.h"
#include "foundation/delphiformat.h"
#include "foundation/localesettings.h"
#include "foundation/records.h"
#include "foundation/text.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QTimer>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QSqlResult>

#include <sqlite3.h>

#include <mysql.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// An SQLite cursor left this long without a read is closed until more rows are wanted.
constexpr int kIdleCursorMs = 1500;
// Where rows come in pages, each page is the statement run again past the
// rows read, and the engine walks those again: the next page is this many
// times the rows read, up to the largest page asked for at once (the driver
// holds a page whole): a scroll to the end of 100,000 rows walks them about
// 1.3 times, where pages as large as the rows read, of at most 20,000, made
// it 3 times.
constexpr int kPageGrowth = 4;
constexpr int kLargestPage = 100000;

bool hasLimit(const SqlStatement& statement)
{
    const QString bare = SqlText::masked(statement.text).toLower().simplified();
    return bare.contains(QLatin1String(" limit ")) || bare.contains(QLatin1String(" top "));
}

// Positions of the top-level occurrences of the keyword (" union all ",
// lower case) in the masked, lower-cased text.
QList<qsizetype> topLevel(const QString& bare, const QString& keyword)
{
    QList<qsizetype> at;
    int depth = 0;
    for (qsizetype i = 0; i < bare.size(); ++i) {
        const QChar c = bare.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && c == u' ' && QStringView(bare).mid(i).startsWith(keyword))
            at << i;
    }
    return at;
}

QMutex cursorsMutex; // the datasets with open cursors: connections of other threads release theirs

// The SQLite statement behind an executed query of Qt's SQLite driver, when
// the driver runs on the library linked here; null otherwise.
sqlite3_stmt* sqliteStatementOf(const QSqlQuery& q, const QSqlDatabase& db)
{
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0 || !SharedSqliteHandle(db))
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// How a value of a MariaDB text result's column is read: as Qt's driver
// converts the text the server sent by the column's type, or by the driver.
enum MySqlKind { kMySqlByDriver, kMySqlText, kMySqlInt, kMySqlUInt, kMySqlLongLong, kMySqlULongLong, kMySqlBytes,
                 kMySqlDate, kMySqlDateTime,
                 // Of a prepared statement's result, from the buffers the driver bound:
                 kMySqlBoundInt, kMySqlBoundDate, kMySqlBoundDateTime };

// The driver's stored text result behind an executed query, when its rows
// were taken in whole (the driver's way: they have their data with the
// result); null otherwise.
MYSQL_RES* mySqlStoredRows(const QSqlQuery& q)
{
    auto* result = static_cast<MYSQL_RES*>(MySqlTextResult(q));
    return result && result->data ? result : nullptr;
}

MySqlKind mySqlKindOf(const MYSQL_FIELD& field, QMetaType type)
{
    if (field.type == MYSQL_TYPE_BIT)
        return kMySqlByDriver;
    switch (type.id()) {
    case QMetaType::QString:
        return kMySqlText;
    case QMetaType::Char:
    case QMetaType::Short:
    case QMetaType::Int:
        return kMySqlInt;
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
        return kMySqlUInt;
    case QMetaType::LongLong:
        return kMySqlLongLong;
    case QMetaType::ULongLong:
        return kMySqlULongLong;
    case QMetaType::QByteArray:
        return kMySqlBytes;
    case QMetaType::QDate:
        return kMySqlDate;
    case QMetaType::QDateTime:
        return kMySqlDateTime;
    default:
        return kMySqlByDriver;
    }
}

// How a value of a prepared statement's result column is read from the
// buffer Qt's driver bound it to (as the driver converts it: texts as UTF-8,
// integers at the width of their type, dates and times from the client
// library's time record), or by the driver.
MySqlKind mySqlBoundKindOf(const MYSQL_BIND& bind, QMetaType type)
{
    switch (bind.buffer_type) {
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
        return type.id() == QMetaType::QString ? kMySqlText
            : type.id() == QMetaType::QByteArray ? kMySqlBytes
                                                 : kMySqlByDriver;
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        switch (type.id()) {
        case QMetaType::Char:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            return kMySqlBoundInt;
        default:
            return kMySqlByDriver;
        }
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return type.id() == QMetaType::QDate ? kMySqlBoundDate
            : type.id() == QMetaType::QDateTime ? kMySqlBoundDateTime
                                                : kMySqlByDriver;
    default:
        return kMySqlByDriver;
    }
}

// A date and time of the client library's time record in 50 bits, and back.
qint64 packedMySqlTime(const MYSQL_TIME& t)
{
    return (qint64(t.year & 0x3fff) << 36) | (qint64(t.month & 0xf) << 32) | (qint64(t.day & 0x1f) << 27)
        | (qint64(t.hour & 0x1f) << 22) | (qint64(t.minute & 0x3f) << 16) | (qint64(t.second & 0x3f) << 10)
        | qint64((t.second_part / 1000) & 0x3ff);
}

QDate packedMySqlDate(qint64 p) { return QDate(int(p >> 36 & 0x3fff), int(p >> 32 & 0xf), int(p >> 27 & 0x1f)); }

QTime packedMySqlTimeOfDay(qint64 p)
{
    return QTime(int(p >> 22 & 0x1f), int(p >> 16 & 0x3f), int(p >> 10 & 0x3f), int(p & 0x3ff));
}

// The number of the digits text[from, from + count), or -1 unless all are digits.
int digitsAt(const char* text, int from, int count)
{
    int n = 0;
    for (int i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

// "yyyy-mm-dd" at text: the date, or an invalid one.
QDate isoDateAt(const char* text)
{
    if (text[4] != '-' || text[7] != '-')
        return QDate();
    const int y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    return y > 0 && QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

// Whether a value of a MariaDB text result's column can be converted here
// as Qt's driver converts it (NULL always can): false for a column or a
// value the driver is to read, a date or time in a form other than the plain
// "yyyy-mm-dd hh:mm:ss" and "yyyy-mm-dd" (which the driver's ISO parsing
// reads as this date and local time) among them.
bool mySqlConvertible(int kind, const char* text, unsigned long length)
{
    if (kind == kMySqlByDriver)
        return false;
    if (!text)
        return true;
    switch (kind) {
    case kMySqlDate:
        return length == 10 && isoDateAt(text).isValid();
    case kMySqlDateTime:
        return length == 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':' && isoDateAt(text).isValid()
            && QTime::isValid(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
    default:
        return true;
    }
}

// A value mySqlConvertible passed, converted as Qt's driver converts it (the
// text as UTF-8 to the column's type; NULL as a null value of it).
QVariant mySqlValue(int kind, QMetaType type, const char* text, qsizetype size)
{
    if (!text)
        return QVariant(type);
    switch (kind) {
    case kMySqlText:
        return QVariant(QString::fromUtf8(text, size));
    case kMySqlInt:
        return QVariant(QString::fromUtf8(text, size).toInt());
    case kMySqlUInt:
        return QVariant(QString::fromUtf8(text, size).toUInt());
    case kMySqlLongLong:
        return QVariant(QString::fromUtf8(text, size).toLongLong());
    case kMySqlULongLong:
        return QVariant(QString::fromUtf8(text, size).toULongLong());
    case kMySqlBytes:
        return QVariant(QByteArray(text, size));
    case kMySqlDate:
        return QVariant(isoDateAt(text));
    case kMySqlDateTime:
        return QVariant(QDateTime(isoDateAt(text), QTime(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2))));
    default:
        return QVariant(type);
    }
}

bool isTextType(FieldType type) { return IsTextFieldType(int(type)); }

bool isIntegerType(FieldType type)
{
    return type == FieldType::Smallint || type == FieldType::Integer || type == FieldType::Word
        || type == FieldType::AutoInc || type == FieldType::LargeInt;
}

bool isFloatType(FieldType type)
{
    return type == FieldType::Float || type == FieldType::Currency || type == FieldType::BCD;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    if (a.typeId() == b.typeId())
        return a == b;
    return a.toString() == b.toString();
}

// <0, 0, >0 for the client sort and locate: NULL first, numbers by value,
// texts under the Swedish collation.
int compareValues(const QVariant& a, const QVariant& b, FieldType type)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (isIntegerType(type) || isFloatType(type) || type == FieldType::Boolean) {
        bool okA = false, okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (a.toDateTime() > b.toDateTime() ? 1 : 0);
    return SwedishText::compare(a.toString(), b.toString());
}

// The table of "select ... from <table> ..." when the statement reads one
// table as it stands (no join, grouping, union or list of tables).
QString singleTableOf(const QString& statement)
{
    const QString bare = SqlText::masked(statement).toLower();
    for (const char* word : { " join ", " group by ", " union ", " distinct ", " having " }) {
        if (bare.contains(QLatin1String(word)))
            return QString();
    }
    const qsizetype from = bare.lastIndexOf(QLatin1String(" from "));
    if (from < 0 || bare.indexOf(QLatin1String(" from ")) != from)
        return QString(); // sub-selects
    qsizetype start = from + 6;
    qsizetype end = bare.size();
    for (const char* word : { " where ", " order by ", " limit " }) {
        const qsizetype at = bare.indexOf(QLatin1String(word), start);
        if (at >= 0 && at < end)
            end = at;
    }
    const QString part = statement.mid(start, end - start).trimmed();
    if (part.isEmpty() || SqlText::masked(part).contains(QLatin1Char(',')))
        return QString();
    QString name = part;
    if (SqlText::masked(part).contains(QLatin1Char(' ')))
        return QString(); // an alias
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('`'));
    return name;
}

// The field of one entry of a sort text ("NAMN", "[NAMN] DESC", "NAMN ASC").
QString sortFieldName(const QString& part, bool* descending)
{
    QString name = part.trimmed();
    *descending = false;
    if (name.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
        *descending = true;
        name.chop(5);
    } else if (name.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
        name.chop(4);
    }
    name = name.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// FieldTypeOfDeclared, worked out once per declared type: every opening
// asks it for each column of its table.
FieldType keptFieldTypeOfDeclared(const QString& declared, int* size)
{
    struct Kept {
        FieldType type;
        int size;
    };
    thread_local QHash<QString, Kept> kept;
    if (const auto it = kept.constFind(declared); it != kept.constEnd()) {
        *size = it->size;
        return it->type;
    }
    const FieldType type = FieldTypeOfDeclared(declared, size);
    if (kept.size() > 1000)
        kept.clear();
    kept.insert(declared, { type, *size });
    return type;
}

QString numberText(double value)
{
    QString text = QString::number(value, 'g', 15);
    const QChar sep = LocaleSettings::current().decimalSeparator;
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

} // namespace

int DatasetField::dataSize() const
{
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
        return size + 1;
    case FieldType::WideString:
        return (size + 1) * 2;
    case FieldType::Smallint:
    case FieldType::Word:
    case FieldType::Boolean:
        return 2;
    case FieldType::Integer:
    case FieldType::AutoInc:
    case FieldType::Date:
    case FieldType::Time:
        return 4;
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::DateTime:
    case FieldType::LargeInt:
        return 8;
    case FieldType::BCD:
        return 34;
    case FieldType::Variant:
        return 16;
    default:
        break;
    }
    return 0;
}

Dataset::Dataset(QObject* parent) : QObject(parent) { }

// Rows as the engine gave them: a cell per value, the bytes of the texts
// and blobs one after the other in one buffer, so that reading a row takes
// no allocation of its own and dropping the rows frees a few buffers.
// A value becomes the QVariant Qt's driver gives when it is read. SQLite's:
// integers as qlonglong, floats by the precision policy, NULL as a null
// text, the empty text not NULL, an empty blob a null byte array.
// MariaDB's: of a text result the text the server sent, converted by the
// column's type (mySqlValue); of a statement with bound values what the
// driver's buffers held (texts and blobs as bytes, integers, dates and
// times); a value only the driver converts is kept as the driver gave it.
struct Dataset::PackedRows {
    enum Kind : int { Null, Integer, Int32, Real, Text, Blob, MySqlSent, MySqlBound, Held };
    struct Cell {
        union {
            qint64 integer; // Held: the index in held
            double real;
            qsizetype offset; // of a text's or a blob's bytes; MySqlSent: of the text sent, -1 for NULL
            qint64 bound; // MySqlBound: an integer's bytes, or a packed date and time
        };
        int bytes;
        Kind kind;
    };
    // The largest block: a long read goes into several, none reallocated past this.
    static constexpr int kLargest = 1024;

    // Room for the rows wanted, their bytes guessed from the block before (bytesPerRow, 0: none).
    PackedRows(int columnCount, int rowsWanted, qsizetype bytesPerRow) : columns(columnCount)
    {
        const int rows = rowsWanted > 0 ? qMin(rowsWanted, kLargest) : 64;
        cells.reserve(size_t(rows) * size_t(columns));
        bytes.reserve(size_t(rows) * size_t(bytesPerRow > 0 ? bytesPerRow + bytesPerRow / 8 : qsizetype(columns) * 12));
    }
    // A block for MariaDB rows whose columns are read as kinds tells, of
    // the types the driver gives.
    PackedRows(const QVector<int>& kinds, const QVector<QMetaType>& types, int rowsWanted, qsizetype bytesPerRow)
        : PackedRows(int(kinds.size()), rowsWanted, bytesPerRow)
    {
        mySqlKinds = kinds;
        mySqlTypes = types;
    }
    bool isFull() const { return rows >= kLargest; }
    qsizetype bytesPerRow() const { return rows > 0 ? qsizetype(bytes.size()) / rows : 0; }
    // Gives back what the guess reserved beyond a quarter more than the rows read hold.
    void fit()
    {
        if (cells.capacity() > cells.size() + cells.size() / 4)
            cells.shrink_to_fit();
        if (bytes.capacity() > bytes.size() + bytes.size() / 4)
            bytes.shrink_to_fit();
    }

    // Appends the row the statement stands on; the index of its first cell.
    int append(sqlite3_stmt* statement, int precision)
    {
        const int first = int(cells.size());
        for (int column = 0; column < columns; ++column) {
            Cell cell;
            cell.bytes = 0;
            const int type = sqlite3_column_type(statement, column);
            switch (type) {
            case SQLITE_INTEGER:
                cell.kind = Integer;
                cell.integer = sqlite3_column_int64(statement, column);
                break;
            case SQLITE_FLOAT:
                if (precision == QSql::LowPrecisionInt32) {
                    cell.kind = Int32;
                    cell.integer = sqlite3_column_int(statement, column);
                } else if (precision == QSql::LowPrecisionInt64) {
                    cell.kind = Integer;
                    cell.integer = sqlite3_column_int64(statement, column);
                } else {
                    cell.kind = Real;
                    cell.real = sqlite3_column_double(statement, column);
                }
                break;
            case SQLITE_NULL:
                cell.kind = Null;
                cell.integer = 0;
                break;
            case SQLITE_BLOB:
            default: {
                const bool blob = type == SQLITE_BLOB;
                const void* data = blob ? sqlite3_column_blob(statement, column) : sqlite3_column_text(statement, column);
                cell.kind = blob ? Blob : Text;
                cell.bytes = sqlite3_column_bytes(statement, column);
                cell.offset = qsizetype(bytes.size());
                if (cell.bytes > 0)
                    bytes.append(static_cast<const char*>(data), size_t(cell.bytes));
                break;
            }
            }
            cells.push_back(cell);
        }
        ++rows;
        return first;
    }

    // Appends a row of a MariaDB text result (its values and their lengths
    // as the client library holds them); byDriver gives a column's value as
    // the driver converts it, for what is not converted here. The index of
    // the row's first cell.
    template <typename ByDriver>
    int append(const char* const* values, const unsigned long* lengths, ByDriver byDriver)
    {
        const int first = int(cells.size());
        for (int column = 0; column < columns; ++column) {
            Cell cell;
            const char* text = values[column];
            if (mySqlConvertible(mySqlKinds[column], text, lengths[column])) {
                cell.kind = MySqlSent;
                cell.bytes = text ? int(lengths[column]) : 0;
                cell.offset = text ? qsizetype(bytes.size()) : -1;
                if (cell.bytes > 0)
                    bytes.append(text, size_t(cell.bytes));
            } else {
                cell.kind = Held;
                cell.bytes = 0;
                cell.integer = qint64(held.size());
                held.push_back(byDriver(column));
            }
            cells.push_back(cell);
        }
        ++rows;
        return first;
    }

    // Appends the row a prepared statement's result stands on, from the
    // buffers the driver bound its columns to; as the other append.
    template <typename ByDriver>
    int append(const MYSQL_BIND* binds, ByDriver byDriver)
    {
        const int first = int(cells.size());
        for (int column = 0; column < columns; ++column) {
            Cell cell;
            cell.bytes = 0;
            const MYSQL_BIND& bind = binds[column];
            const int kind = mySqlKinds[column];
            const bool null = bind.is_null && *bind.is_null;
            const unsigned long length = bind.length ? *bind.length : 0;
            if (kind == kMySqlByDriver || (!null && !bind.buffer && kind != kMySqlText && kind != kMySqlBytes)
                || (!null && (kind == kMySqlBoundDate || kind == kMySqlBoundDateTime) && length < sizeof(MYSQL_TIME))) {
                cell.kind = Held;
                cell.integer = qint64(held.size());
                held.push_back(byDriver(column));
            } else if (null) {
                cell.kind = MySqlSent;
                cell.offset = -1;
            } else if (kind == kMySqlText || kind == kMySqlBytes) {
                cell.kind = MySqlSent;
                cell.bytes = int(length);
                cell.offset = qsizetype(bytes.size());
                if (cell.bytes > 0)
                    bytes.append(static_cast<const char*>(bind.buffer), size_t(cell.bytes));
            } else if (kind == kMySqlBoundInt) {
                cell.kind = MySqlBound;
                cell.bound = 0;
                std::memcpy(&cell.bound, bind.buffer, size_t(qMin(8, int(mySqlTypes[column].sizeOf()))));
            } else {
                cell.kind = MySqlBound;
                cell.bound = packedMySqlTime(*static_cast<const MYSQL_TIME*>(bind.buffer));
            }
            cells.push_back(cell);
        }
        ++rows;
        return first;
    }

    QVariant value(int at) const
    {
        const Cell& cell = cells[size_t(at)];
        switch (cell.kind) {
        case Integer:
            return qlonglong(cell.integer);
        case Int32:
            return int(cell.integer);
        case Real:
            return cell.real;
        case Blob:
            // SQLite gives no bytes (a null pointer) for an empty blob.
            return cell.bytes == 0 ? QByteArray() : QByteArray(bytes.data() + cell.offset, cell.bytes);
        case Text: {
            QVariant value(QMetaType::fromType<QString>());
            *static_cast<QString*>(value.data()) = textOf(cell); // data() makes the variant non-null
            return value;
        }
        case MySqlSent: {
            const int column = at % columns;
            return mySqlValue(mySqlKinds[column], mySqlTypes[column], cell.offset < 0 ? nullptr : bytes.data() + cell.offset,
                              cell.bytes);
        }
        case MySqlBound: {
            const int column = at % columns;
            switch (mySqlKinds[column]) {
            case kMySqlBoundInt: {
                // Read at the width of the type, as the driver reads its buffer; never a char.
                const QVariant value(mySqlTypes[column], &cell.bound);
                if (mySqlTypes[column].id() == QMetaType::UChar)
                    return value.toUInt();
                if (mySqlTypes[column].id() == QMetaType::Char)
                    return value.toInt();
                return value;
            }
            case kMySqlBoundDate:
                return packedMySqlDate(cell.bound);
            default:
                return QDateTime(packedMySqlDate(cell.bound), packedMySqlTimeOfDay(cell.bound));
            }
        }
        case Held:
            return held[size_t(cell.integer)];
        case Null:
        default:
            return QVariant(QMetaType::fromType<QString>());
        }
    }

    // The text of a text value, or the null text of NULL: what valueText
    // makes of the value in a field that shows a text as it is. False for
    // other values.
    bool plainText(int at, QString* text) const
    {
        const Cell& cell = cells[size_t(at)];
        if (cell.kind == Null || (cell.kind == MySqlSent && cell.offset < 0)) {
            *text = QString();
            return true;
        }
        if (cell.kind != Text && (cell.kind != MySqlSent || mySqlKinds[at % columns] != kMySqlText))
            return false;
        *text = textOf(cell);
        return true;
    }

    QString textOf(const Cell& cell) const
    {
        if (cell.bytes == 0)
            return QString::fromLatin1("", 0); // empty, not NULL
        return QString::fromUtf8(bytes.data() + cell.offset, cell.bytes);
    }

    int columns = 0;
    int rows = 0;
    std::vector<Cell> cells;
    std::string bytes;
    QVector<int> mySqlKinds; // MariaDB: by result column, how its values are read
    QVector<QMetaType> mySqlTypes; // MariaDB: by result column, the type the driver gives
    std::vector<QVariant> held; // the values kept as the driver gave them
};

QVariant Dataset::valueOf(const Row& row, int field) const
{
    if (row.packed)
        return row.packed->value(row.packedAt + resultColumn_[field]);
    return row.values.value(field);
}

QVector<QVariant> Dataset::valuesOf(const Row& row) const
{
    if (!row.packed)
        return row.values;
    QVector<QVariant> values(fields_.size());
    for (int field = 0; field < values.size(); ++field)
        values[field] = valueOf(row, field);
    return values;
}

struct Dataset::InsertCache {
    ReusedStatement statement;
    QVector<int> columns;
    QString text;
};

Dataset::~Dataset() { finishReading(); }

QSqlDatabase Dataset::database() const
{
    return connectionName_.isEmpty() ? QSqlDatabase() : QSqlDatabase::database(connectionName_, false);
}

bool Dataset::fail(const QString& error)
{
    lastError_ = error;
    return false;
}

void Dataset::clearAll()
{
    connectionName_.clear();
    statement_ = SqlStatement();
    rowQuestion_ = SqlStatement();
    updateTable_.clear();
    resultColumns_.clear();
    keyFields_.clear();
    columnOf_.clear();
    resultColumn_.clear();
    finishReading();
    fields_.clear();
    rows_.clear();
    packedRows_.clear();
    buffer_.clear();
    current_ = -1;
    nextReadOrder_ = 0;
    bof_ = eof_ = true;
    modified_ = false;
    inMemory_ = false;
    sort_.clear();
    lastError_.clear();
    insert_.reset();
    state_ = State::Inactive;
}

// --- opening -------------------------------------------------------------

bool Dataset::open(const QSqlDatabase& db, const SqlStatement& select, const QString& updateTable)
{
    const bool keepReadOnly = readOnly_;
    clearAll();
    readOnly_ = keepReadOnly;
    if (!runSelect(db, select, true)) {
        lastError_ = LastSqlError();
        emit reset();
        emit currentRowChanged(current_);
        return false;
    }
    statement_ = select;
    readRows(readingChunk());
    findUpdateTable(updateTable);
    state_ = State::Browse;
    current_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    emit reset();
    emit currentRowChanged(current_);
    return true;
}

int Dataset::readingChunk() const
{
    // SQL Server serves one pending result per connection: every other
    // statement of the connection would fail while rows wait in the cursor.
    if (fetchChunk_ <= 0 || Dialect::of(database()).isSqlServer())
        return -1;
    return fetchChunk_;
}

SqlStatement PagedStatement(const SqlStatement& statement, int count, int offset)
{
    const QString page = offset > 0 ? QStringLiteral(" LIMIT %1 OFFSET %2").arg(count).arg(offset)
                                    : QStringLiteral(" LIMIT %1").arg(count);
    const QString bare = SqlText::masked(statement.text).toLower();
    const QList<qsizetype> unions = topLevel(bare, QStringLiteral(" union all "));
    if (unions.isEmpty())
        return statement + page;
    const QList<qsizetype> orders = topLevel(bare, QStringLiteral(" order by "));
    const qsizetype end = !orders.isEmpty() && orders.last() > unions.last() ? orders.last() : statement.text.size();
    const QString order = statement.text.mid(end);
    const QString branchEnd = order + QStringLiteral(" LIMIT %1) ").arg(qint64(count) + offset);
    // Back to front, so that the positions before stay where they are.
    SqlStatement out = statement;
    out.text.truncate(end);
    out = out + branchEnd + order + page;
    for (qsizetype i = unions.size() - 1; i >= 0; --i) {
        const qsizetype next = unions[i] + QStringLiteral(" union all ").size();
        out = out.inserted(next, SqlStatement(QStringLiteral("(")));
        out = out.inserted(unions[i], SqlStatement(branchEnd.chopped(1)));
    }
    return SqlStatement(QStringLiteral("(")) + out;
}

namespace {

// Where the first " union all " of a top-level UNION ALL without an order
// of the whole union stands; -1 for any other statement.
qsizetype firstUnionOfUnordered(const SqlStatement& statement)
{
    const QString bare = SqlText::masked(statement.text).toLower();
    const QList<qsizetype> unions = topLevel(bare, QStringLiteral(" union all "));
    if (unions.isEmpty())
        return -1;
    const QList<qsizetype> orders = topLevel(bare, QStringLiteral(" order by "));
    if (!orders.isEmpty() && orders.last() > unions.last())
        return -1; // the order is of the whole union
    return unions.first();
}

} // namespace

QList<SqlStatement> UnionSelects(const SqlStatement& statement)
{
    const QString bare = SqlText::masked(statement.text).toLower();
    const QList<qsizetype> unions = topLevel(bare, QStringLiteral(" union all "));
    if (unions.isEmpty() || topLevel(bare, QStringLiteral(" union ")).size() != unions.size()
        || !topLevel(bare, QStringLiteral(" intersect ")).isEmpty() || !topLevel(bare, QStringLiteral(" except ")).isEmpty()
        || hasLimit(statement))
        return { statement };
    const QList<qsizetype> orders = topLevel(bare, QStringLiteral(" order by "));
    const qsizetype end = !orders.isEmpty() && orders.last() > unions.last() ? orders.last() : statement.text.size();
    QList<SqlStatement> out;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= unions.size(); ++i) {
        const qsizetype to = i < unions.size() ? unions[i] : end;
        out << statement.mid(from, to - from);
        if (i < unions.size())
            from = unions[i] + QStringLiteral(" union all ").size();
    }
    return out;
}

SqlStatement FirstSelectPage(const SqlStatement& statement, int count)
{
    const qsizetype at = firstUnionOfUnordered(statement);
    if (at < 0)
        return SqlStatement();
    return statement.mid(0, at) + QStringLiteral(" LIMIT %1").arg(count);
}

SqlStatement FirstPageStatement(const SqlStatement& statement, int count, bool* firstSelectOnly)
{
    SqlStatement page = FirstSelectPage(statement, count);
    const bool firstOnly = !page.text.isEmpty();
    if (firstSelectOnly)
        *firstSelectOnly = firstOnly;
    return firstOnly ? page : PagedStatement(statement, count, 0);
}

SqlStatement UnionAfterFirstSelect(const SqlStatement& statement)
{
    const qsizetype at = firstUnionOfUnordered(statement);
    if (at < 0)
        return SqlStatement();
    return statement.mid(at + QStringLiteral(" union all ").size());
}

bool Dataset::runSelect(const QSqlDatabase& db, const SqlStatement& select, bool readFields)
{
    // MariaDB's driver takes in a whole result before the first row: the
    // rows come in pages there, the first the size of a chunk.
    pageLimit_ = fetchChunk_ > 0 && Dialect::of(db).engine() == SqlEngine::MySql && !hasLimit(select) ? fetchChunk_ : 0;
    readInPage_ = 0;
    Dialect::prepareForStatement(db);
    auto q = std::make_unique<QSqlQuery>();
    SqlStatement first = select;
    firstSelectOnly_ = false;
    afterFirstSelect_ = SqlStatement();
    if (pageLimit_ > 0) {
        // MariaDB runs every select of a union before it sends a row, even
        // when the first fills the page.
        first = FirstPageStatement(select, pageLimit_, &firstSelectOnly_);
    }
    if (!OpenSql(first, db, true, *q))
        return false;
    connectionName_ = db.connectionName();
    QSqlRecord record;
    if (readFields) {
        resultColumns_ = Dialect::resultColumns(*q);
        record = q->record();
        fields_.clear();
        resultColumn_.clear();
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField f = record.field(i);
            DatasetField df;
            df.name = f.name();
            df.type = FieldTypeOfMetaType(f.metaType());
            df.origin = f.tableName();
            if (df.type == FieldType::WideString && f.length() > 0 && f.length() < 65535)
                df.size = f.length();
            fields_ << df;
            resultColumn_ << i;
        }
    }
    takeCursor(std::move(q), readFields ? &record : nullptr);
    reading_ = select;
    suspended_ = false;
    readFromEngine_ = 0;
    goneFromEngine_ = 0;
    held_.reset();
    shiftedByEdits_ = 0;
    QMutexLocker lock(&cursorsMutex);
    openCursors().insert(this);
    return true;
}

// The query's cursor becomes this dataset's; record is the query's record
// when the caller has it already.
void Dataset::takeCursor(std::unique_ptr<QSqlQuery> query, const QSqlRecord* record)
{
    sqliteRows_ = sqliteStatementOf(*query, database());
    stepping_ = false;
    precision_ = int(query->numericalPrecisionPolicy());
    MYSQL_RES* mySqlRows = mySqlStoredRows(*query);
    auto* mySqlBound = mySqlRows ? nullptr : static_cast<MYSQL_STMT*>(MySqlBoundStatement(*query));
    mySqlRows_ = mySqlRows;
    mySqlBound_ = mySqlBound;
    mySqlKinds_.clear();
    mySqlTypes_.clear();
    if (mySqlRows || mySqlBound) {
        const QSqlRecord read = record ? QSqlRecord() : query->record();
        if (!record)
            record = &read;
        if (record->count() != int(mySqlRows ? mySqlRows->field_count : mySqlBound->field_count)) {
            mySqlRows_ = nullptr;
            mySqlBound_ = nullptr;
        } else {
            mySqlKinds_.reserve(record->count());
            for (int i = 0; i < record->count(); ++i) {
                mySqlTypes_ << record->field(i).metaType();
                mySqlKinds_ << (mySqlRows ? mySqlKindOf(mySqlRows->fields[i], mySqlTypes_.last())
                                          : mySqlBoundKindOf(mySqlBound->bind[i], mySqlTypes_.last()));
            }
        }
    }
    cursor_ = std::move(query);
}

void Dataset::suspendReading()
{
    if (!cursor_)
        return;
    cursor_.reset();
    sqliteRows_ = nullptr;
    mySqlRows_ = nullptr;
    mySqlBound_ = nullptr;
    suspended_ = true;
}

// The next row of the cursor into row: its values, or (on SQLite past the
// first row, on MariaDB every row) its cells packed into *block (a new
// block, sized for the rows wanted, when there is none, it is full or it is
// of other columns); false at the end, failed when the cursor failed (the
// reason in lastError_).
bool Dataset::nextRow(Row& row, PackedRows** block, int rowsWanted, bool* failed)
{
    *failed = false;
    if (stepping_) {
        const int rc = sqlite3_step(sqliteRows_);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) {
                *failed = true;
                lastError_ = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(sqliteRows_)));
            }
            return false;
        }
        if (!*block || (*block)->isFull()) {
            if (*block)
                (*block)->fit();
            const qsizetype bytesPerRow = packedRows_.empty() ? 0 : packedRows_.back()->bytesPerRow();
            packedRows_.push_back(std::make_unique<PackedRows>(sqlite3_column_count(sqliteRows_), rowsWanted, bytesPerRow));
            *block = packedRows_.back().get();
        }
        row.packedAt = (*block)->append(sqliteRows_, precision_);
        row.packed = *block;
        return true;
    }
    if (!cursor_->next()) {
        *failed = cursor_->lastError().type() != QSqlError::NoError;
        if (*failed)
            lastError_ = cursor_->lastError().text();
        return false;
    }
    if (mySqlRows_ || mySqlBound_) {
        auto* result = static_cast<MYSQL_RES*>(mySqlRows_);
        const MYSQL_ROW current = result ? result->current_row : nullptr; // the row the driver fetched
        const unsigned long* lengths = current ? mysql_fetch_lengths(result) : nullptr;
        if (lengths || mySqlBound_) {
            // A block is of one result's columns: a page read after a change of the table starts its own.
            if (!*block || (*block)->isFull() || (*block)->mySqlKinds != mySqlKinds_ || (*block)->mySqlTypes != mySqlTypes_) {
                if (*block)
                    (*block)->fit();
                const qsizetype bytesPerRow = packedRows_.empty() ? 0 : packedRows_.back()->bytesPerRow();
                packedRows_.push_back(std::make_unique<PackedRows>(mySqlKinds_, mySqlTypes_, rowsWanted, bytesPerRow));
                *block = packedRows_.back().get();
            }
            const auto byDriver = [this](int column) { return cursor_->value(column); };
            row.packedAt = lengths ? (*block)->append(current, lengths, byDriver)
                                   : (*block)->append(static_cast<MYSQL_STMT*>(mySqlBound_)->bind, byDriver);
            row.packed = *block;
            return true;
        }
    }
    row.values.resize(fields_.size());
    for (int i = 0; i < row.values.size(); ++i)
        row.values[i] = cursor_->value(resultColumn_[i]);
    // The driver has stepped its statement to this row and keeps no other: the rest are read here.
    stepping_ = sqliteRows_ != nullptr;
    return true;
}

// The statement again, past the rows read (less those gone from the table since).
bool Dataset::resumeReading()
{
    suspended_ = false;
    const Dialect& dialect = Dialect::of(database());
    const int skip = qMax(0, readFromEngine_ - goneFromEngine_ - shiftedByEdits_);
    const SqlStatement& from = afterFirstSelect_.text.isEmpty() ? reading_ : afterFirstSelect_;
    const bool limited = hasLimit(from);
    SqlStatement rest = limited ? QStringLiteral("SELECT * FROM (") + from + QStringLiteral(") zz_rows") : from;
    if (pageLimit_ > 0) {
        // The next page, larger as more are read, so that a long scroll asks few times.
        pageLimit_ = int(qBound(qint64(fetchChunk_), qint64(kPageGrowth) * readFromEngine_, qint64(kLargestPage)));
        rest = PagedStatement(rest, pageLimit_, skip);
    } else {
        rest += QStringLiteral(" LIMIT -1 OFFSET %1").arg(skip);
    }
    readInPage_ = 0;
    firstSelectOnly_ = false;
    auto q = std::make_unique<QSqlQuery>();
    if (dialect.engine() == SqlEngine::SqlServer || !OpenSql(rest, database(), true, *q)) {
        lastError_ = LastSqlError();
        finishReading();
        return false;
    }
    takeCursor(std::move(q));
    readFromEngine_ = skip;
    goneFromEngine_ = 0;
    shiftedByEdits_ = 0;
    return true;
}

void Dataset::rowLeaves(int row)
{
    if (row >= 0 && row < rows_.size() && fromReading(rows_[row]) && canFetchMore())
        ++goneFromEngine_;
}

// The row came from the statement reading goes on with.
bool Dataset::fromReading(const Row& row) const
{
    return row.fromCursor && (afterFirstSelect_.text.isEmpty() || row.readOrder >= afterFirstSelectFrom_);
}

// A row written while others wait in the engine can come from it again (an
// appended row, one whose edit moved it past the place reading stands at),
// and an edit that moves a row back before that place would make reading on
// skip one. So the rest is read by a statement of its own, started one row
// earlier per edit, and every row already held is passed over; an open
// cursor might or might not see its own connection's write.
void Dataset::rowWritten(int row, bool edited)
{
    if (!canFetchMore())
        return;
    if (!held_) {
        heldKeyFields_.clear();
        for (const QString& key : std::as_const(keyFields_))
            heldKeyFields_ << fieldIndex(key);
        held_.emplace();
        held_->reserve(int(rows_.size()) + fetchChunk_);
        for (const Row& r : std::as_const(rows_))
            held_->insert(heldKey(r));
    } else {
        held_->insert(heldKey(rows_[row]));
    }
    if (edited && fromReading(rows_[row]))
        ++shiftedByEdits_;
    suspendReading();
}

// The row's key values (every value for a table without a key) as one text.
QString Dataset::heldKey(const Row& row) const
{
    QString key;
    if (heldKeyFields_.isEmpty() || heldKeyFields_.contains(-1)) {
        for (int field = 0; field < fields_.size(); ++field)
            key += valueOf(row, field).toString() + QChar(0x1f);
    } else {
        for (int field : heldKeyFields_)
            key += valueOf(row, field).toString() + QChar(0x1f);
    }
    return key;
}

int Dataset::readRows(int count)
{
    if (!cursor_ && (!suspended_ || !resumeReading()))
        return 0;
    const int first = int(rows_.size());
    PackedRows* block = nullptr;
    int read = 0;
    while (count < 0 || read < count) {
        Row row;
        bool failed = false;
        if (!nextRow(row, &block, count < 0 ? -1 : count - read, &failed)) {
            // A full page, or the first select's rows of a union: the next page may hold more rows.
            if (!failed && pageLimit_ > 0 && (readInPage_ >= pageLimit_ || firstSelectOnly_)) {
                if (firstSelectOnly_ && readInPage_ < pageLimit_) {
                    // The first select has no more rows: the rest are the other selects'.
                    afterFirstSelect_ = UnionAfterFirstSelect(reading_);
                    if (!afterFirstSelect_.text.isEmpty()) {
                        afterFirstSelectFrom_ = nextReadOrder_;
                        readFromEngine_ = goneFromEngine_ = shiftedByEdits_ = 0;
                    }
                }
                suspendReading();
                if (resumeReading())
                    continue;
                break;
            }
            finishReading();
            break;
        }
        ++readInPage_;
        ++readFromEngine_;
        if (held_) {
            QString key = heldKey(row);
            if (held_->contains(key))
                continue;
            held_->insert(std::move(key));
        }
        row.readOrder = nextReadOrder_++;
        row.fromCursor = true;
        rows_.append(std::move(row));
        ++read;
    }
    if (block)
        block->fit();
    if (cursor_ && pageLimit_ == 0 && Dialect::of(database()).engine() == SqlEngine::Sqlite) {
        if (!idleTimer_) {
            idleTimer_ = new QTimer(this);
            idleTimer_->setSingleShot(true);
            idleTimer_->setInterval(kIdleCursorMs);
            connect(idleTimer_, &QTimer::timeout, this, &Dataset::suspendReading);
        }
        idleTimer_->start();
    }
    // Rows read while opening or sorting come with the reset that follows.
    if (read > 0 && announceRows_ && state_ != State::Inactive)
        emit rowsAppended(first, first + read - 1);
    return read;
}

void Dataset::finishReading()
{
    cursor_.reset();
    sqliteRows_ = nullptr;
    mySqlRows_ = nullptr;
    mySqlBound_ = nullptr;
    stepping_ = false;
    suspended_ = false;
    held_.reset();
    shiftedByEdits_ = 0;
    if (idleTimer_)
        idleTimer_->stop();
    QMutexLocker lock(&cursorsMutex);
    openCursors().remove(this);
}

QSet<Dataset*>& Dataset::openCursors()
{
    static QSet<Dataset*> datasets;
    return datasets;
}

void Dataset::releaseCursors(const QSqlDatabase& db)
{
    const QString name = db.connectionName();
    QMutexLocker lock(&cursorsMutex);
    for (Dataset* dataset : std::as_const(openCursors())) {
        if (dataset->connectionName_ == name)
            dataset->suspendReading();
    }
}

bool Dataset::canFetchMore() const { return cursor_ != nullptr || suspended_; }

int Dataset::fetchMore(int rows)
{
    if (!canFetchMore() || state_ == State::Inactive)
        return 0;
    return readRows(rows > 0 ? rows : qMax(1, fetchChunk_));
}

bool Dataset::fetchAll()
{
    if (!canFetchMore() || state_ == State::Inactive)
        return true;
    lastError_.clear();
    readRows(-1);
    return lastError_.isEmpty();
}

int Dataset::totalRowCount() const
{
    if (!canFetchMore())
        return int(rows_.size());
    QSqlQuery q;
    if (!OpenSql(rowCountStatement(), database(), true, q) || !q.next())
        return -1;
    return q.value(0).toInt();
}

SqlStatement Dataset::rowCountStatement() const
{
    return QStringLiteral("SELECT COUNT(*) FROM (") + statement_ + QStringLiteral(") zz_rows");
}

// The statement can take an ORDER BY at its end: it has none, no LIMIT and no TOP.
SqlStatement Dataset::orderedStatement(const QString& orderBy) const
{
    const QString bare = SqlText::masked(statement_.text).toLower().simplified();
    if (orderBy.isEmpty() || bare.contains(QLatin1String(" order by ")) || bare.contains(QLatin1String(" limit "))
        || bare.contains(QLatin1String(" top ")))
        return SqlStatement::refused(QStringLiteral("The statement cannot be sorted by the engine"));
    return statement_ + QStringLiteral(" ORDER BY ") + orderBy;
}

// The ORDER BY list of a sort text (checked by setSort), the key fields last
// so that equal values keep one order; empty when a name cannot be quoted.
QString Dataset::engineOrderBy(const QString& sortText) const
{
    const Dialect& dialect = Dialect::of(database());
    QStringList parts;
    QStringList named;
    for (const QString& part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool descending = false;
        const QString name = sortFieldName(part, &descending);
        const QString quoted = dialect.quoteIdentifier(fields_.value(fieldIndex(name)).name);
        if (quoted.isEmpty())
            return QString();
        parts << quoted + (descending ? QStringLiteral(" DESC") : QString());
        named << name.toLower();
    }
    for (const QString& key : keyFields_) {
        if (!named.contains(key.toLower()))
            parts << dialect.quoteIdentifier(key);
    }
    // Without a key (a list over two tables) every column breaks ties: the
    // engine orders equal values of a LIMITed page as it likes, and the
    // pages must follow one another without a row twice or none.
    if (keyFields_.isEmpty()) {
        for (const DatasetField& field : fields_) {
            const QString quoted = dialect.quoteIdentifier(field.name);
            if (!quoted.isEmpty() && !named.contains(field.name.toLower()) && field.type != FieldType::Blob
                && field.type != FieldType::Graphic)
                parts << quoted;
        }
    }
    return parts.join(QStringLiteral(", "));
}

// Sorting rows that are not all read: the statement runs again with the
// sort as its ORDER BY (none for the read order) and its first chunk is read.
// False, the rows left as they were, when the statement cannot take it.
bool Dataset::sortInEngine(const QString& sortText)
{
    SqlStatement select = statement_;
    if (!sortText.trimmed().isEmpty()) {
        select = orderedStatement(engineOrderBy(sortText));
        if (select.isRefused())
            return false;
    }
    QVariantList keyValues;
    for (const QString& key : keyFields_)
        keyValues << value(key);
    const int wasCurrent = current_;
    finishReading();
    rows_.clear();
    packedRows_.clear();
    nextReadOrder_ = 0;
    current_ = -1;
    if (!runSelect(database(), select, false)) {
        lastError_ = LastSqlError();
        bof_ = eof_ = true;
        emit reset();
        emit currentRowChanged(current_);
        return true; // sorted, and empty: the reason is in lastError()
    }
    announceRows_ = false;
    readRows(readingChunk());
    announceRows_ = true;
    sort_ = sortText.trimmed();
    emit reset();
    int found = -1;
    if (!keyFields_.isEmpty() && wasCurrent >= 0) {
        QList<int> indexes;
        for (const QString& key : keyFields_)
            indexes << fieldIndex(key);
        found = findRow(indexes, keyValues, {});
    }
    current_ = found >= 0 ? found : (rows_.isEmpty() ? -1 : 0);
    bof_ = current_ <= 0;
    eof_ = rows_.isEmpty();
    emit currentRowChanged(current_);
    return true;
}

// Whether a row of the statement holds the values (exact, as locate compares
// without options): the engine tells, so no row is read to find none.
bool Dataset::rowInStatement(const QList<int>& indexes, const QVariantList& values) const
{
    const Dialect& dialect = Dialect::of(database());
    SqlStatement where;
    for (int k = 0; k < indexes.size(); ++k) {
        const QString column = dialect.quoteIdentifier(fields_[indexes[k]].name);
        if (column.isEmpty())
            return true; // cannot ask: read on
        if (k > 0)
            where += QStringLiteral(" AND ");
        where += values[k].isNull() ? SqlStatement(QStringLiteral("zz_rows.") + column + QStringLiteral(" IS NULL"))
                                    : QStringLiteral("zz_rows.") + column + QStringLiteral(" = ") + SqlStatement::value(values[k]);
    }
    auto countIn = [&](const SqlStatement& select) {
        QSqlQuery q;
        const SqlStatement count
            = QStringLiteral("SELECT COUNT(*) FROM (") + select + QStringLiteral(") zz_rows WHERE ") + where;
        return OpenSql(count, database(), true, q) && q.next() ? q.value(0).toInt() : -1;
    };
    // A union's selects are asked one by one: MariaDB does not bring a
    // condition with a bound value into the selects of a union, and would
    // build the whole union to find one row. A select that cannot be asked
    // alone (its columns named otherwise than the union's) leaves the
    // question to the whole statement.
    const SqlStatement& asked = rowQuestion_.text.isEmpty() ? statement_ : rowQuestion_;
    const QList<SqlStatement> selects = UnionSelects(asked);
    if (selects.size() > 1) {
        bool allAnswered = true;
        for (const SqlStatement& select : selects) {
            const int n = countIn(select);
            if (n > 0)
                return true;
            allAnswered = allAnswered && n == 0;
        }
        if (allAnswered)
            return false;
    }
    const int n = countIn(asked);
    return n != 0; // a failed question reads on
}

bool Dataset::findUpdateTable(const QString& requested)
{
    columnOf_ = QVector<int>(fields_.size(), -1);
    QString table = requested;
    if (table.isEmpty()) {
        QString common;
        bool same = !fields_.isEmpty();
        for (const DatasetField& f : fields_) {
            if (f.origin.isEmpty() || (!common.isEmpty() && common.compare(f.origin, Qt::CaseInsensitive) != 0)) {
                same = false;
                break;
            }
            common = f.origin;
        }
        const QString parsed = singleTableOf(statement_.text);
        // The driver's origin wins, but only for a statement of one table.
        table = parsed.isEmpty() ? QString() : (same ? common : parsed);
    }
    if (table.isEmpty())
        return false;
    const QSqlDatabase db = database();
    const Dialect& dialect = Dialect::of(db);
    const QList<ColumnDeclaration> columns = dialect.columnDeclarations(db, table, resultColumns_);
    if (columns.isEmpty())
        return false;
    bool any = false;
    for (int i = 0; i < fields_.size(); ++i) {
        DatasetField& f = fields_[i];
        // The table's columns in their own order, as "select *" gives them, are found at once.
        for (int n = 0; n < columns.size(); ++n) {
            const int c = i < columns.size() ? (n == 0 ? i : (n <= i ? n - 1 : n)) : n;
            if (columns[c].name.compare(f.name, Qt::CaseInsensitive) != 0)
                continue;
            if (!f.origin.isEmpty() && f.origin.compare(table, Qt::CaseInsensitive) != 0)
                break; // a same-named column of another table
            columnOf_[i] = c;
            any = true;
            int size = 0;
            const FieldType declared = keptFieldTypeOfDeclared(columns[c].declaredType, &size);
            if (declared != FieldType::Unknown) {
                f.type = declared;
                f.size = size;
            }
            if (columns[c].autoValue) {
                f.type = FieldType::AutoInc;
                f.autoValue = true;
                f.readOnly = true;
            }
            f.origin = table;
            break;
        }
        if (columnOf_[i] < 0)
            f.readOnly = true; // an expression or a renamed column
    }
    if (!any)
        return false;
    updateTable_ = table;
    QStringList keys;
    for (const ColumnDeclaration& c : columns) {
        if (c.primaryKey)
            keys << c.name;
    }
    // MariaDB's columns tell its primary key already (a table without one,
    // the recipients', would ask the server twice again at every opening).
    if (keys.isEmpty() && !(dialect.isMySql() && !columns.isEmpty())) {
        const QSqlIndex index = db.primaryIndex(table);
        for (int i = 0; i < index.count(); ++i)
            keys << index.fieldName(i);
    }
    // Writing by key needs every key column among the fields.
    for (const QString& key : keys) {
        if (fieldIndex(key) < 0 || columnOf_[fieldIndex(key)] < 0) {
            keys.clear();
            break;
        }
    }
    keyFields_ = keys;
    return true;
}

void Dataset::openInMemory(const QList<DatasetField>& fields)
{
    clearAll();
    fields_ = fields;
    for (DatasetField& f : fields_)
        f.readOnly = f.readOnly || f.autoValue;
    columnOf_ = QVector<int>(fields_.size(), -1);
    for (int i = 0; i < fields_.size(); ++i)
        resultColumn_ << i;
    inMemory_ = true;
    state_ = State::Browse;
    emit reset();
    emit currentRowChanged(current_);
}

void Dataset::openInMemory(const QList<DatasetField>& fields, QList<QVector<QVariant>> rows)
{
    openInMemory(fields);
    rows_.reserve(rows.size());
    for (QVector<QVariant>& values : rows) {
        Row row;
        values.resize(fields_.size());
        row.values = std::move(values);
        row.readOrder = nextReadOrder_++;
        rows_.append(std::move(row));
    }
    current_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    emit reset();
    emit currentRowChanged(current_);
}

bool Dataset::refresh()
{
    if (!isActive() || inMemory_)
        return isActive();
    if (!checkBrowseMode())
        return false;
    QVariantList keyValues;
    for (const QString& key : keyFields_)
        keyValues << value(key);
    const int position = current_;
    const QString keys = keyFields_.join(QLatin1Char(';'));
    const QString sortText = sort_;
    const QString table = updateTable_;
    const SqlStatement statement = statement_;
    const QList<DatasetField> shown = fields_;
    if (!open(database(), statement, table))
        return false;
    // Keep what the views set on the fields.
    for (int i = 0; i < fields_.size() && i < shown.size(); ++i) {
        if (fields_[i].name == shown[i].name) {
            fields_[i].displayLabel = shown[i].displayLabel;
            fields_[i].visible = shown[i].visible;
            fields_[i].displayWidth = shown[i].displayWidth;
            fields_[i].alignment = shown[i].alignment;
        }
    }
    if (!sortText.isEmpty())
        setSort(sortText);
    if (!keys.isEmpty() && locate(keys, keyValues))
        return true;
    if (!rows_.isEmpty())
        setCurrent(qBound(0, position, int(rows_.size()) - 1));
    return true;
}

void Dataset::close()
{
    const bool keepReadOnly = readOnly_;
    clearAll();
    readOnly_ = keepReadOnly;
    emit reset();
    emit currentRowChanged(current_);
}

bool Dataset::isReadOnly() const { return readOnly_ || (!inMemory_ && updateTable_.isEmpty()); }

void Dataset::setReadOnly(bool readOnly) { readOnly_ = readOnly; }

// --- fields --------------------------------------------------------------

int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const DatasetField& f : fields_)
        names << f.name;
    return names;
}

bool Dataset::isFieldReadOnly(int index) const
{
    return isReadOnly() || index < 0 || index >= fields_.size() || fields_[index].readOnly;
}

void Dataset::moveField(int from, int to)
{
    if (from < 0 || from >= fields_.size() || to < 0 || to >= fields_.size() || from == to)
        return;
    fields_.move(from, to);
    columnOf_.move(from, to);
    resultColumn_.move(from, to);
    for (Row& row : rows_) {
        if (!row.packed) // a packed row's cells stay in the cursor's order, found through resultColumn_
            row.values.move(from, to);
    }
    if (!buffer_.isEmpty())
        buffer_.move(from, to);
    emit fieldsChanged();
}

void Dataset::setDisplayLabel(int index, const QString& label)
{
    if (index < 0 || index >= fields_.size())
        return;
    fields_[index].displayLabel = label;
    emit fieldsChanged();
}

void Dataset::setFieldVisible(int index, bool visible)
{
    if (index < 0 || index >= fields_.size())
        return;
    fields_[index].visible = visible;
    emit fieldsChanged();
}

void Dataset::setDisplayWidth(int index, int width)
{
    if (index < 0 || index >= fields_.size())
        return;
    fields_[index].displayWidth = width;
    emit fieldsChanged();
}

void Dataset::setAlignment(int index, Qt::Alignment alignment)
{
    if (index < 0 || index >= fields_.size())
        return;
    fields_[index].alignment = alignment;
    emit fieldsChanged();
}

// --- the current row -----------------------------------------------------

bool Dataset::setCurrent(int row)
{
    if (row < 0 || row >= rows_.size())
        return false;
    if (row != current_) {
        current_ = row;
        emit currentRowChanged(current_);
    }
    return true;
}

bool Dataset::checkBrowseMode()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return true;
    if (modified_)
        return post();
    cancel();
    return true;
}

bool Dataset::first()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    bof_ = true;
    eof_ = rows_.isEmpty();
    return setCurrent(0);
}

bool Dataset::last()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    fetchAll();
    eof_ = true;
    bof_ = rows_.isEmpty();
    return setCurrent(int(rows_.size()) - 1);
}

bool Dataset::next()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (current_ + 1 >= rows_.size())
        fetchMore();
    if (current_ + 1 >= rows_.size()) {
        eof_ = true;
        return false;
    }
    bof_ = false;
    eof_ = false;
    return setCurrent(current_ + 1);
}

bool Dataset::prior()
{
    if (!isActive() || !checkBrowseMode())
        return false;
    if (current_ <= 0) {
        bof_ = true;
        return false;
    }
    bof_ = false;
    eof_ = false;
    return setCurrent(current_ - 1);
}

bool Dataset::moveTo(int row)
{
    if (isActive() && row >= rows_.size() && canFetchMore())
        readRows(row + 1 - int(rows_.size()));
    if (!isActive() || row < 0 || row >= rows_.size() || !checkBrowseMode())
        return false;
    bof_ = eof_ = false;
    return setCurrent(row);
}

bool Dataset::locate(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    return locateRow(fieldNames, values, options, true);
}

bool Dataset::locateInRowsRead(const QString& fieldNames, const QVariantList& values, LocateOptions options)
{
    return locateRow(fieldNames, values, options, false);
}

bool Dataset::locateRow(const QString& fieldNames, const QVariantList& values, LocateOptions options, bool readOn)
{
    QList<int> indexes;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int i = fieldIndex(name.trimmed());
        if (i < 0)
            return fail(QStringLiteral("Unknown field %1").arg(name.trimmed()));
        indexes << i;
    }
    if (indexes.isEmpty() || indexes.size() != values.size())
        return false;
    const int r = findRow(indexes, values, options, readOn);
    if (r < 0)
        return false;
    if (!checkBrowseMode())
        return false;
    bof_ = eof_ = false;
    return setCurrent(r);
}

bool Dataset::rowMatches(int r, const QList<int>& indexes, const QVariantList& values, LocateOptions options) const
{
    for (int k = 0; k < indexes.size(); ++k) {
        const QVariant have = valueOf(rows_[r], indexes[k]);
        const QVariant& want = values[k];
        const FieldType type = fields_[indexes[k]].type;
        bool match = false;
        if (have.isNull() || want.isNull()) {
            match = have.isNull() == want.isNull();
        } else if (isTextType(type) || options.toInt() != 0) {
            QString a = valueText(have, type);
            const QString b = want.toString();
            if (options.testFlag(PartialKey))
                a = a.left(b.size());
            match = options.testFlag(CaseInsensitive) ? SwedishText::compare(a, b) == 0 : a == b;
        } else {
            match = compareValues(have, want, type) == 0;
        }
        if (!match)
            return false;
    }
    return true;
}

// The first row holding the values, reading on while rows wait in the cursor.
int Dataset::findRow(const QList<int>& indexes, const QVariantList& values, LocateOptions options, bool readOn)
{
    for (int r = 0; r < rows_.size(); ++r) {
        if (rowMatches(r, indexes, values, options))
            return r;
    }
    if (!readOn || !canFetchMore() || (options.toInt() == 0 && !rowInStatement(indexes, values)))
        return -1;
    while (canFetchMore()) {
        const int from = int(rows_.size());
        if (readRows(qMax(1000, fetchChunk_)) == 0)
            break;
        for (int r = from; r < rows_.size(); ++r) {
            if (rowMatches(r, indexes, values, options))
                return r;
        }
    }
    return -1;
}

// --- values --------------------------------------------------------------

QString Dataset::valueText(const QVariant& value, FieldType type)
{
    if (value.isNull())
        return QString();
    if (IsBinaryFieldType(type) || value.typeId() == QMetaType::QByteArray)
        return QString(); // bytes have no text; a record could not hold them
    if (type == FieldType::Boolean)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (isFloatType(type) || value.typeId() == QMetaType::Double) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            return numberText(d);
    }
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const TDateTime t = ToDateTimeValue(value.toDateTime());
        return FormatDelphiDateTime(QStringLiteral("c"), t);
    }
    case QMetaType::QDate:
        return FormatDelphiDateTime(QStringLiteral("ddddd"), ToDateTimeValue(value.toDate().startOfDay()));
    case QMetaType::QTime:
        return FormatDelphiDateTime(QStringLiteral("tt"), ToDateTimeValue(QDateTime(QDate(1899, 12, 30), value.toTime())));
    default:
        break;
    }
    return value.toString();
}

QVariant Dataset::value(int field) const
{
    if (field < 0 || field >= fields_.size() || current_ < 0)
        return QVariant();
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.value(field);
    return valueOf(rows_[current_], field);
}

QVariant Dataset::value(const QString& name) const { return value(fieldIndex(name)); }

QString Dataset::text(int field) const
{
    if (field < 0 || field >= fields_.size())
        return QString();
    return valueText(value(field), fields_[field].type);
}

QString Dataset::text(const QString& name) const { return text(fieldIndex(name)); }

bool Dataset::isNull(int field) const { return value(field).isNull(); }

QVariant Dataset::valueAt(int row, int field) const
{
    if (row < 0 || row >= rows_.size() || field < 0 || field >= fields_.size())
        return QVariant();
    if (row == current_ && (state_ == State::Edit || state_ == State::Insert))
        return buffer_.value(field);
    return valueOf(rows_[row], field);
}

QString Dataset::textAt(int row, int field) const
{
    if (field < 0 || field >= fields_.size())
        return QString();
    const FieldType type = fields_[field].type;
    // A packed text in a field that neither reads it as a number, a truth
    // value or bytes is shown as it is: straight from the block, as the grid
    // asks for every cell it paints.
    const bool editing = row == current_ && (state_ == State::Edit || state_ == State::Insert);
    if (row >= 0 && row < rows_.size() && rows_[row].packed && !editing && !IsBinaryFieldType(type)
        && type != FieldType::Boolean && !isFloatType(type)) {
        QString text;
        if (rows_[row].packed->plainText(rows_[row].packedAt + resultColumn_[field], &text))
            return text;
    }
    return valueText(valueAt(row, field), type);
}

bool Dataset::setValue(int field, const QVariant& value)
{
    if (state_ != State::Edit && state_ != State::Insert)
        return fail(QStringLiteral("The dataset is not in edit or insert mode"));
    if (field < 0 || field >= fields_.size())
        return fail(QStringLiteral("No such field"));
    if (fields_[field].readOnly)
        return fail(QStringLiteral("The field %1 cannot be modified").arg(fields_[field].name));
    buffer_[field] = value;
    modified_ = true;
    emit rowChanged(current_);
    return true;
}

bool Dataset::setValue(const QString& name, const QVariant& value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return fail(QStringLiteral("Unknown field %1").arg(name));
    return setValue(i, value);
}

bool Dataset::setText(int field, const QString& text)
{
    if (field < 0 || field >= fields_.size())
        return fail(QStringLiteral("No such field"));
    const DatasetField& f = fields_[field];
    if (isTextType(f.type) || f.type == FieldType::Variant || f.type == FieldType::Unknown)
        return setValue(field, text.isNull() ? QString(QLatin1String("")) : text);
    if (text.isEmpty())
        return setValue(field, QVariant());
    if (isIntegerType(f.type)) {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not a valid integer for %2").arg(text, f.name));
        return setValue(field, n);
    }
    if (isFloatType(f.type)) {
        QString t = text.trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok)
            return fail(QStringLiteral("\"%1\" is not a valid number for %2").arg(text, f.name));
        return setValue(field, d);
    }
    if (f.type == FieldType::Boolean) {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("-1") || t == QLatin1String("true") || t == QLatin1String("ja"))
            return setValue(field, true);
        if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("nej"))
            return setValue(field, false);
        return fail(QStringLiteral("\"%1\" is not a valid truth value for %2").arg(text, f.name));
    }
    if (IsDateFieldType(f.type)) {
        TDateTime t = ParseIsoDateTime(text);
        if (t == 0 && !TryTextToDateTime(text, t, true))
            return fail(QStringLiteral("\"%1\" is not a valid date for %2").arg(text, f.name));
        const QDateTime dt = FromDateTimeValue(t);
        if (f.type == FieldType::Date)
            return setValue(field, dt.date());
        if (f.type == FieldType::Time)
            return setValue(field, dt.time());
        return setValue(field, dt);
    }
    if (IsBinaryFieldType(f.type))
        return setValue(field, text.toUtf8());
    return setValue(field, text);
}

bool Dataset::setText(const QString& name, const QString& text)
{
    const int i = fieldIndex(name);
    if (i < 0)
        return fail(QStringLiteral("Unknown field %1").arg(name));
    return setText(i, text);
}

// --- editing -------------------------------------------------------------

bool Dataset::edit()
{
    if (state_ == State::Edit || state_ == State::Insert)
        return true;
    if (!isActive())
        return fail(QStringLiteral("The dataset is closed"));
    if (isReadOnly())
        return fail(QStringLiteral("The dataset cannot be modified"));
    if (current_ < 0)
        return fail(QStringLiteral("The dataset has no row to edit"));
    buffer_ = valuesOf(rows_[current_]);
    modified_ = false;
    state_ = State::Edit;
    emit stateChanged(state_);
    return true;
}

bool Dataset::append()
{
    if (!isActive())
        return fail(QStringLiteral("The dataset is closed"));
    if (isReadOnly())
        return fail(QStringLiteral("The dataset cannot be modified"));
    if (!checkBrowseMode())
        return false;
    Row row;
    row.values.resize(fields_.size());
    row.readOrder = nextReadOrder_++;
    rows_.append(row);
    buffer_ = row.values;
    modified_ = false;
    state_ = State::Insert;
    const int at = int(rows_.size()) - 1;
    emit rowInserted(at);
    current_ = -1;
    setCurrent(at);
    bof_ = eof_ = false;
    emit stateChanged(state_);
    return true;
}

void Dataset::cancel()
{
    if (state_ == State::Insert) {
        const int at = current_;
        state_ = State::Browse;
        buffer_.clear();
        modified_ = false;
        rows_.removeAt(at);
        emit rowRemoved(at);
        current_ = -1;
        if (!rows_.isEmpty())
            setCurrent(qMin(at, int(rows_.size()) - 1));
        else
            emit currentRowChanged(-1);
        eof_ = rows_.isEmpty();
        emit stateChanged(state_);
    } else if (state_ == State::Edit) {
        state_ = State::Browse;
        buffer_.clear();
        modified_ = false;
        emit rowChanged(current_);
        emit stateChanged(state_);
    }
}

SqlStatement Dataset::rowCondition(const QVector<QVariant>& values, bool* usable) const
{
    const Dialect& dialect = Dialect::of(database());
    QStringList names = keyFields_;
    if (names.isEmpty()) {
        for (int i = 0; i < fields_.size(); ++i) {
            if (columnOf_.value(i, -1) >= 0 && dialect.canCompare(fields_[i].type))
                names << fields_[i].name;
        }
    }
    SqlStatement condition;
    for (const QString& name : names) {
        const int i = fieldIndex(name);
        const QString column = dialect.quoteIdentifier(fields_[i].name);
        if (column.isEmpty()) {
            *usable = false;
            return SqlStatement::refused(QStringLiteral("The column name \"%1\" cannot be used").arg(fields_[i].name));
        }
        if (!condition.text.isEmpty())
            condition += QStringLiteral(" AND ");
        if (values[i].isNull())
            condition += column + QStringLiteral(" IS NULL");
        else
            condition += column + QStringLiteral(" = ") + SqlStatement::value(values[i]);
    }
    *usable = !names.isEmpty();
    return condition;
}

bool Dataset::runSingleRow(const SqlStatement& statement, const SqlStatement& countCheck)
{
    QSqlDatabase db = database();
    // Inside a transaction of the caller this is a savepoint in it, so a
    // refused change is undone without ending the caller's transaction.
    SqlTransaction transaction(db);
    if (!transaction.isActive()) {
        // No transaction to be had: make sure first, then change.
        QSqlQuery q;
        if (!OpenSql(countCheck, db, true, q) || !q.next())
            return fail(LastSqlError());
        const int matching = q.value(0).toInt();
        if (matching != 1)
            return fail(matching == 0 ? QStringLiteral("The row was not saved: it was changed or deleted by another user")
                                      : QStringLiteral("The row was not saved: %1 rows of the table hold the same values "
                                                       "and cannot be told apart").arg(matching));
    }
    const int n = ExecSql(statement, db, true);
    if (n != 1) {
        const QString why = n < 0 ? LastSqlError()
            : n == 0 ? QStringLiteral("The row was not saved: it was changed or deleted by another user")
                     : QStringLiteral("The row was not saved: %1 rows of the table hold the same values and "
                                      "cannot be told apart").arg(n);
        transaction.rollback();
        return fail(why);
    }
    if (transaction.isActive() && !transaction.commit())
        return fail(QStringLiteral("The row could not be committed: ") + transaction.error().text());
    return true;
}

bool Dataset::writeRow(const QVector<QVariant>* original, const QVector<QVariant>& values, QVector<QVariant>* written)
{
    QSqlDatabase db = database();
    const Dialect& dialect = Dialect::of(db);
    const QString table = dialect.quoteIdentifier(updateTable_);
    if (table.isEmpty())
        return fail(QStringLiteral("The table name \"%1\" cannot be used").arg(updateTable_));
    *written = values;
    if (original) {
        SqlStatement sets;
        for (int i = 0; i < fields_.size(); ++i) {
            if (columnOf_[i] < 0 || fields_[i].readOnly || sameValue((*original)[i], values[i]))
                continue;
            if (!sets.text.isEmpty())
                sets += QStringLiteral(", ");
            sets += dialect.quoteIdentifier(fields_[i].name) + QStringLiteral(" = ") + SqlStatement::value(values[i]);
        }
        if (sets.text.isEmpty())
            return true;
        bool usable = false;
        const SqlStatement where = rowCondition(*original, &usable);
        if (!usable)
            return fail(where.error.isEmpty() ? QStringLiteral("The row has no column to find it by") : where.error);
        const SqlStatement update = QStringLiteral("UPDATE %1 SET ").arg(table) + sets + QStringLiteral(" WHERE ") + where;
        const SqlStatement count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(table) + where;
        return runSingleRow(update, count);
    }

    // The text is built again only when another set of columns has values.
    if (!insert_)
        insert_ = std::make_unique<InsertCache>();
    QVector<int> included;
    QVariantList binds;
    for (int i = 0; i < fields_.size(); ++i) {
        if (columnOf_[i] < 0 || fields_[i].readOnly || values[i].isNull())
            continue;
        included << i;
        binds << values[i];
    }
    if (insert_->text.isEmpty() || included != insert_->columns) {
        QStringList columns;
        QStringList marks;
        for (const int i : included) {
            columns << dialect.quoteIdentifier(fields_[i].name);
            marks << QStringLiteral("?");
        }
        insert_->columns = included;
        insert_->text = columns.isEmpty() ? dialect.insertDefaultValues(table)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    const SqlStatement insert(insert_->text, binds);
    // The new key is read from the statement's query.
    if (!OpenSqlReused(insert_->statement, insert, db, true))
        return fail(LastSqlError());
    const QVariant newId = insert_->statement.query().lastInsertId();
    for (int i = 0; i < fields_.size(); ++i) {
        if (fields_[i].autoValue && newId.isValid())
            (*written)[i] = newId;
    }
    // Read the row back by its key, so that defaults and the engine's own
    // forms of the values are what the dataset shows.
    if (!keyFields_.isEmpty()) {
        bool usable = false;
        const SqlStatement where = rowCondition(*written, &usable);
        QStringList names;
        QList<int> indexes;
        for (int i = 0; i < fields_.size(); ++i) {
            if (columnOf_[i] >= 0) {
                names << dialect.quoteIdentifier(fields_[i].name);
                indexes << i;
            }
        }
        QSqlQuery back;
        if (usable
            && OpenSql(QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(names.join(QStringLiteral(", ")), table) + where, db,
                       true, back)
            && back.next()) {
            for (int k = 0; k < indexes.size(); ++k)
                (*written)[indexes[k]] = back.value(k);
        }
    }
    return true;
}

bool Dataset::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return true;
    if (state_ == State::Edit && !modified_) {
        cancel();
        return true;
    }
    QVector<QVariant> written = buffer_;
    if (!inMemory_) {
        const QVector<QVariant> original = state_ == State::Edit ? valuesOf(rows_[current_]) : QVector<QVariant>();
        if (!writeRow(state_ == State::Edit ? &original : nullptr, buffer_, &written))
            return false;
    }
    rows_[current_].values = written; // an ordinary row of values from now on
    rows_[current_].packed = nullptr;
    if (!inMemory_)
        rowWritten(current_, state_ == State::Edit);
    buffer_.clear();
    modified_ = false;
    state_ = State::Browse;
    emit rowChanged(current_);
    emit stateChanged(state_);
    return true;
}

bool Dataset::deleteFromDatabase(const Row& row)
{
    QSqlDatabase db = database();
    const Dialect& dialect = Dialect::of(db);
    const QString table = dialect.quoteIdentifier(updateTable_);
    bool usable = false;
    const SqlStatement where = rowCondition(valuesOf(row), &usable);
    if (table.isEmpty() || !usable)
        return fail(where.error.isEmpty() ? QStringLiteral("The row has no column to find it by") : where.error);
    return runSingleRow(QStringLiteral("DELETE FROM %1 WHERE ").arg(table) + where,
                        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(table) + where);
}

bool Dataset::deleteRow()
{
    if (state_ == State::Insert) {
        cancel();
        return true;
    }
    if (state_ == State::Edit)
        cancel();
    if (!isActive() || current_ < 0)
        return fail(QStringLiteral("The dataset has no row to delete"));
    if (isReadOnly())
        return fail(QStringLiteral("The dataset cannot be modified"));
    if (!inMemory_ && !deleteFromDatabase(rows_[current_]))
        return false;
    const int at = current_;
    rowLeaves(at);
    rows_.removeAt(at);
    emit rowRemoved(at);
    current_ = -1;
    if (rows_.isEmpty()) {
        bof_ = eof_ = true;
        emit currentRowChanged(-1);
    } else {
        setCurrent(qMin(at, int(rows_.size()) - 1));
    }
    return true;
}

bool Dataset::forgetCurrentRow()
{
    if (state_ == State::Insert)
        return fail(QStringLiteral("The dataset is inserting a row"));
    if (state_ == State::Edit)
        cancel();
    if (!isActive() || current_ < 0)
        return fail(QStringLiteral("The dataset has no row to drop"));
    const int at = current_;
    rowLeaves(at);
    rows_.removeAt(at);
    emit rowRemoved(at);
    current_ = -1;
    if (rows_.isEmpty()) {
        bof_ = eof_ = true;
        emit currentRowChanged(-1);
    } else {
        setCurrent(qMin(at, int(rows_.size()) - 1));
    }
    return true;
}

// --- client sort ---------------------------------------------------------

bool Dataset::setSort(const QString& sortText)
{
    struct Key {
        int field;
        bool descending;
    };
    QList<Key> keys;
    for (const QString& part : sortText.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool descending = false;
        const QString name = sortFieldName(part, &descending);
        const int field = fieldIndex(name);
        if (field < 0)
            return fail(QStringLiteral("Unknown sort field %1").arg(name));
        keys << Key { field, descending };
    }
    if (!checkBrowseMode())
        return false;
    // Rows still in the cursor: the engine sorts them all, none is read for it.
    // The read order of rows the engine sorted is the statement's again.
    const bool engineSorted = reading_.text != statement_.text;
    if ((canFetchMore() || (engineSorted && keys.isEmpty())) && sortInEngine(sortText))
        return true;
    fetchAll();
    const int currentOrder = current_ >= 0 ? rows_[current_].readOrder : -1;
    // The values sorted by, read out of each row once.
    const qsizetype keyCount = keys.size();
    std::vector<QVariant> sortValues(size_t(rows_.size() * keyCount));
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        for (qsizetype k = 0; k < keyCount; ++k)
            sortValues[size_t(r * keyCount + k)] = valueOf(rows_[r], keys[k].field);
    }
    std::vector<int> order(size_t(rows_.size()));
    for (int r = 0; r < int(order.size()); ++r)
        order[size_t(r)] = r;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (qsizetype k = 0; k < keyCount; ++k) {
            const Key& key = keys[k];
            const int c = compareValues(sortValues[size_t(a * keyCount + k)], sortValues[size_t(b * keyCount + k)],
                                        fields_[key.field].type);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return keys.isEmpty() ? rows_[a].readOrder < rows_[b].readOrder : false;
    });
    QList<Row> sorted;
    sorted.reserve(rows_.size());
    for (int r : order)
        sorted.append(std::move(rows_[r]));
    rows_ = std::move(sorted);
    sort_ = sortText.trimmed();
    emit reset();
    if (currentOrder >= 0) {
        for (int i = 0; i < rows_.size(); ++i) {
            if (rows_[i].readOrder == currentOrder) {
                current_ = i;
                break;
            }
        }
    }
    emit currentRowChanged(current_);
    return true;
}

// --- the in-memory recordset ---------------------------------------------

namespace {


DatasetField fieldOfKind(const QString& name, const QString& kind, int size)
{
    DatasetField f;
    f.name = name;
    if (kind.compare(QLatin1String("Integer"), Qt::CaseInsensitive) == 0
        || kind.compare(QLatin1String("AutoInc"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::Integer;
    } else if (kind.compare(QLatin1String("Float"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::Float;
    } else if (kind.compare(QLatin1String("DateTime"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::DateTime;
    } else if (kind.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::Memo;
        f.displayWidth = 15;
    } else if (kind.compare(QLatin1String("Variant"), Qt::CaseInsensitive) == 0) {
        f.type = FieldType::Variant;
        f.size = size;
        f.displayWidth = 15;
    } else {
        f.type = FieldType::WideString;
        f.size = size;
        f.displayWidth = 15;
    }
    return f;
}

} // namespace

bool CreateMemoryRecordset(const Dataset* source, Dataset& query, const QString& options)
{
    const QStringList only = FieldNameListItems(GetRecordValue(QStringLiteral("Fields"), options));
    const QStringList except = FieldNameListItems(GetRecordValue(QStringLiteral("NotFields"), options));
    QList<DatasetField> fields;
    if (source) {
        for (const DatasetField& s : source->fields()) {
            if ((!only.isEmpty() && !FieldNameListHas(only, s.name)) || FieldNameListHas(except, s.name))
                continue;
            DatasetField f = fieldOfKind(s.name, SimpleFieldTypeNameEng(int(s.type)), s.size);
            f.displayLabel = s.displayLabel;
            fields << f;
        }
    }
    for (const QString& entry : FieldNameListItems(GetRecordValue(QStringLiteral("FixedFields"), options))) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? entry : entry.left(eq)).trimmed();
        const QString definition = eq < 0 ? QString() : entry.mid(eq + 1);
        if (name.isEmpty())
            continue;
        QString type = GetPipeValue(QStringLiteral("Type"), definition);
        const QString sizeText = GetPipeValue(QStringLiteral("Size"), definition);
        const int size = IsIntegerText(sizeText) ? sizeText.toInt() : 100;
        static const QStringList kKinds = { QStringLiteral("Integer"), QStringLiteral("Float"), QStringLiteral("DateTime"),
                                            QStringLiteral("Text") };
        if (!FieldNameListHas(kKinds, type))
            type.clear();
        fields << fieldOfKind(name, type, size);
    }
    if (fields.isEmpty())
        return false;
    query.openInMemory(fields);
    return true;
}
