#include "packedrows.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

namespace {

QDate packedDate(qint64 p) { return QDate(int(p >> 36 & 0x3fff), int(p >> 32 & 0xf), int(p >> 27 & 0x1f)); }

QTime packedTimeOfDay(qint64 p)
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

// A value mySqlConvertible passed, converted as Qt's driver converts it (the
// text as UTF-8 to the column's type; NULL as a null value of it).
QVariant mySqlValue(int kind, QMetaType type, const char* text, qsizetype size)
{
    if (!text)
        return QVariant(type);
    switch (kind) {
    case PackedRows::kMySqlText:
        return QVariant(QString::fromUtf8(text, size));
    case PackedRows::kMySqlInt:
        return QVariant(QString::fromUtf8(text, size).toInt());
    case PackedRows::kMySqlUInt:
        return QVariant(QString::fromUtf8(text, size).toUInt());
    case PackedRows::kMySqlLongLong:
        return QVariant(QString::fromUtf8(text, size).toLongLong());
    case PackedRows::kMySqlULongLong:
        return QVariant(QString::fromUtf8(text, size).toULongLong());
    case PackedRows::kMySqlBytes:
        return QVariant(QByteArray(text, size));
    case PackedRows::kMySqlDate:
        return QVariant(isoDateAt(text));
    case PackedRows::kMySqlDateTime:
        return QVariant(QDateTime(isoDateAt(text), QTime(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2))));
    default:
        return QVariant(type);
    }
}

} // namespace

PackedRows::PackedRows(int columnCount, int rowsWanted, qsizetype bytesPerRow) { restart(columnCount, rowsWanted, bytesPerRow); }

PackedRows::PackedRows(const QVector<int>& kinds, const QVector<QMetaType>& types, int rowsWanted, qsizetype bytesPerRow)
{
    restart(kinds, types, rowsWanted, bytesPerRow);
}

void PackedRows::restart(int columnCount, int rowsWanted, qsizetype bytesPerRow)
{
    columns = columnCount;
    rows = 0;
    cells.clear();
    bytes.clear();
    held.clear();
    mySqlKinds.clear();
    mySqlTypes.clear();
    const int reserved = rowsWanted > 0 ? qMin(rowsWanted, kLargest) : 64;
    cells.reserve(size_t(reserved) * size_t(columns));
    bytes.reserve(size_t(reserved) * size_t(bytesPerRow > 0 ? bytesPerRow + bytesPerRow / 8 : qsizetype(columns) * 12));
}

void PackedRows::restart(const QVector<int>& kinds, const QVector<QMetaType>& types, int rowsWanted, qsizetype bytesPerRow)
{
    restart(int(kinds.size()), rowsWanted, bytesPerRow);
    mySqlKinds = kinds;
    mySqlTypes = types;
}

void PackedRows::fit()
{
    if (cells.capacity() > cells.size() + cells.size() / 4)
        cells.shrink_to_fit();
    if (bytes.capacity() > bytes.size() + bytes.size() / 4)
        bytes.shrink_to_fit();
}

bool PackedRows::mySqlConvertible(int kind, const char* text, unsigned long length)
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

QVariant PackedRows::value(int at) const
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
            return packedDate(cell.bound);
        default:
            return QDateTime(packedDate(cell.bound), packedTimeOfDay(cell.bound));
        }
    }
    case Held:
        return held[size_t(cell.integer)];
    case Null:
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

namespace {

// Whether local times of the day are the day's own (no change of the
// offset from UTC between its start and its end), found once per day.
bool dayKeepsItsTimes(const QDate& date)
{
    thread_local QHash<qint64, bool> days;
    const qint64 julian = date.toJulianDay();
    if (const auto it = days.constFind(julian); it != days.constEnd())
        return *it;
    const QDateTime start(date, QTime(0, 0));
    const QDateTime end(date.addDays(1), QTime(0, 0));
    const bool keeps = start.isValid() && end.isValid() && start.time() == QTime(0, 0) && end.time() == QTime(0, 0)
        && start.offsetFromUtc() == end.offsetFromUtc();
    if (days.size() > 20000)
        days.clear();
    days.insert(julian, keeps);
    return keeps;
}

} // namespace

bool PackedRows::plainIntegerText(int at, QString* text) const
{
    const Cell& cell = cells[size_t(at)];
    if (cell.kind != MySqlSent || cell.offset < 0)
        return false;
    const int kind = mySqlKinds[at % columns];
    if (kind != kMySqlInt && kind != kMySqlUInt && kind != kMySqlLongLong && kind != kMySqlULongLong)
        return false;
    const char* digits = bytes.data() + cell.offset;
    int size = cell.bytes;
    const bool negative = size > 0 && digits[0] == '-';
    if (negative && (kind == kMySqlUInt || kind == kMySqlULongLong))
        return false; // the driver reads no unsigned number there
    if (negative) {
        ++digits;
        --size;
    }
    if (size < 1 || size > 9 || (digits[0] == '0' && (size > 1 || negative)))
        return false;
    for (int i = 0; i < size; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
    }
    *text = QString::fromLatin1(bytes.data() + cell.offset, cell.bytes);
    return true;
}

bool PackedRows::localDateTime(int at, QDate* date, QTime* time, bool* dateOnly) const
{
    const Cell& cell = cells[size_t(at)];
    const int column = at % columns;
    QDate day;
    QTime clock(0, 0);
    if (cell.kind == MySqlSent && cell.offset >= 0) {
        const char* text = bytes.data() + cell.offset;
        switch (mySqlKinds[column]) {
        case kMySqlDate:
            *dateOnly = true;
            day = isoDateAt(text);
            break;
        case kMySqlDateTime:
            *dateOnly = false;
            day = isoDateAt(text);
            clock = QTime(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2));
            break;
        default:
            return false;
        }
    } else if (cell.kind == MySqlBound) {
        switch (mySqlKinds[column]) {
        case kMySqlBoundDate:
            *dateOnly = true;
            day = packedDate(cell.bound);
            break;
        case kMySqlBoundDateTime:
            *dateOnly = false;
            day = packedDate(cell.bound);
            clock = packedTimeOfDay(cell.bound);
            break;
        default:
            return false;
        }
    } else {
        return false;
    }
    if (!day.isValid() || !clock.isValid())
        return false;
    if (!dayKeepsItsTimes(day)) {
        const QDateTime local = *dateOnly ? day.startOfDay() : QDateTime(day, clock);
        if (!local.isValid())
            return false;
        day = local.date();
        clock = local.time();
    }
    *date = day;
    *time = clock;
    return true;
}

bool PackedRows::plainText(int at, QString* text) const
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
