/*
 * Keeps the cells of a query result in one flat list, row after row, with their texts and blobs
 * packed end to end in one byte array that the cells refer to by offset and length. A cell's index
 * modulo the column count gives its column, and so the MySQL kind and type that tell how its bytes
 * or bound number are read. Any cell can be had as a QVariant; the other readers give a text, an
 * integer's digits or a local time without one, and those returning bool refuse with false what
 * they do not handle. Texts for display are converted once, into shared UTF-16 buffers. A restart
 * empties all of this, so cell indexes hold only until then.
 */
#include "packedrows.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QTime>

#include <algorithm>
#include <cstring>

namespace {

// The day sits in bits 27 to 31, the month in 32 to 35 and the year from 36 up: 2024-03-05 is
// 2024<<36 | 3<<32 | 5<<27. The bits below 27 are ignored, so a number that also holds a time
// gives its date.
QDate packedDate(qint64 p) { return QDate(int(p >> 36 & 0x3fff), int(p >> 32 & 0xf), int(p >> 27 & 0x1f)); }

// Reads the 27 bits below the date: hour from bit 22, minute from 16, second from 10, and
// milliseconds in the lowest ten. A pure date has zeros there and gives midnight.
QTime packedTimeOfDay(qint64 p)
{
    return QTime(int(p >> 22 & 0x1f), int(p >> 16 & 0x3f), int(p >> 10 & 0x3f), int(p & 0x3ff));
}

// The number of the digits text[from, from + count), or -1 unless all are digits.
int digitsAt(const char* text, int from, int count)
{
    // There is no overflow check: the callers ask for two or four digits, and more than nine could
    // pass the range of int. The caller also sees to it that the bytes exist.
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
    // Reads ten bytes unchecked, so the length must be known beforehand.
    if (text[4] != '-' || text[7] != '-')
        return QDate();
    const int y = digitsAt(text, 0, 4), m = digitsAt(text, 5, 2), d = digitsAt(text, 8, 2);
    // A part that is not all digits arrives as -1 and fails here, as does year 0, so "0000-00-00"
    // gives the invalid date.
    return y > 0 && QDate::isValid(y, m, d) ? QDate(y, m, d) : QDate();
}

// A value mySqlConvertible passed, converted as Qt's driver converts it (the
// text as UTF-8 to the column's type; NULL as a null value of it).
QVariant mySqlValue(int kind, QMetaType type, const char* text, qsizetype size)
{
    // A null pointer stands for NULL and keeps the column's type; an empty text has a pointer and
    // is converted below.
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
        // The positions are those of "yyyy-mm-dd hh:mm:ss": hour at 11, minute at 14, second at
        // 17. The result is in local time.
        return QVariant(QDateTime(isoDateAt(text), QTime(digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2))));
    default:
        return QVariant(type);
    }
}

// The UTF-16 of a UTF-8 text of whole, shortest sequences of characters
// other than surrogates, U+FEFF, U+FFFE and U+FFFF: QString::fromUtf8's
// reading of it. False, with nothing read, for any other text.
bool plainUtf8(const char* text, int size, char16_t* out, qsizetype* units)
{
    // Unsigned bytes are needed, since the comparisons with 0x80 and above would fail on a signed
    // char. The output needs room for one unit per byte; on false it may be partly written, while
    // the unit count is left alone.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + size;
    // Most texts are ASCII: tested eight bytes at a time, then widened.
    quint64 high = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, sizeof word);
        high |= word;
    }
    for (; i < size; ++i)
        high |= p[i];
    // Or-ing all bytes together leaves a top bit set if any byte had one. An 11-byte text takes
    // one word and three single bytes; the latter land in the lowest byte, which the mask covers
    // too.
    if (!(high & 0x8080808080808080ULL)) {
        for (int i = 0; i < size; ++i)
            out[i] = p[i];
        *units = size;
        return true;
    }
    char16_t* o = out;
    const auto follows = [](unsigned char c) { return (c & 0xc0) == 0x80; };
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++p;
        } else if (c >= 0xc2 && c <= 0xdf) {
            // Leads c0 and c1 are left out because they could only spell characters below 0x80 the
            // long way. For c3 85 the parts are 3<<6 | 5, which is U+00C5.
            if (end - p < 2 || !follows(p[1]))
                return false;
            *o++ = char16_t((c & 0x1f) << 6 | (p[1] & 0x3f));
            p += 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            if (end - p < 3 || !follows(p[1]) || !follows(p[2]))
                return false;
            const unsigned u = (c & 0x0f) << 12 | (p[1] & 0x3f) << 6 | (p[2] & 0x3f);
            // Below 0x800 a shorter sequence exists, as for e0 80 80, which would spell U+0000.
            if (u < 0x800 || (u >= 0xd800 && u <= 0xdfff) || u == 0xfeff || u >= 0xfffe)
                return false;
            *o++ = char16_t(u);
            p += 3;
        } else if (c >= 0xf0 && c <= 0xf4) {
            if (end - p < 4 || !follows(p[1]) || !follows(p[2]) || !follows(p[3]))
                return false;
            const unsigned u = (c & 0x07) << 18 | (p[1] & 0x3f) << 12 | (p[2] & 0x3f) << 6 | (p[3] & 0x3f);
            // Lead f0 can still spell too small a character and f4 one past the last, so the range
            // is tested on the result. Four bytes become two units, which keeps the output within
            // one unit per byte.
            if (u < 0x10000 || u > 0x10ffff)
                return false;
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
            p += 4;
        } else {
            return false;
        }
    }
    *units = o - out;
    return true;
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
    shownBuffers_.clear(); // the strings given out keep theirs
    // The places number the buffers, so they must go with them; a place left over would point into
    // a buffer that no longer exists.
    shownAt_.clear();
    const int reserved = rowsWanted > 0 ? qMin(rowsWanted, kLargest) : 64;
    cells.reserve(size_t(reserved) * size_t(columns));
    // A known row size gets an eighth on top, so 80 bytes become 90 a row; an unknown one is taken
    // as 12 bytes a column. These are only reservations, and the arrays can still grow.
    bytes.reserve(size_t(reserved) * size_t(bytesPerRow > 0 ? bytesPerRow + bytesPerRow / 8 : qsizetype(columns) * 12));
}

void PackedRows::restart(const QVector<int>& kinds, const QVector<QMetaType>& types, int rowsWanted, qsizetype bytesPerRow)
{
    // Must come first, as it clears the kinds and types set below. Both lists need one entry per
    // column, because cells look them up by column number.
    restart(int(kinds.size()), rowsWanted, bytesPerRow);
    mySqlKinds = kinds;
    mySqlTypes = types;
}

void PackedRows::fit()
{
    // Shrinking copies the array, so up to a quarter of spare room is left: 100 cells in room for
    // 125 stay, in room for 126 they are moved.
    if (cells.capacity() > cells.size() + cells.size() / 4)
        cells.shrink_to_fit();
    if (bytes.capacity() > bytes.size() + bytes.size() / 4)
        bytes.shrink_to_fit();
}

bool PackedRows::mySqlConvertible(int kind, const char* text, unsigned long length)
{
    // Tested before NULL, so that a column of this kind is refused for its NULL values too.
    if (kind == kMySqlByDriver)
        return false;
    if (!text)
        return true;
    switch (kind) {
    case kMySqlDate:
        // The length test has to stand first, since isoDateAt reads ten bytes whatever the length.
        // Here and below a zero date or a time with fractions is refused.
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
        // For such a cell the integer is an index into the held values, not a number of the
        // result.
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
    // Building the two date-times is the costly part, and results tend to repeat their days. Each
    // thread has its own table, so no lock is needed.
    thread_local QHash<qint64, bool> days;
    const qint64 julian = date.toJulianDay();
    if (const auto it = days.constFind(julian); it != days.constEnd())
        return *it;
    const QDateTime start(date, QTime(0, 0));
    const QDateTime end(date.addDays(1), QTime(0, 0));
    const bool keeps = start.isValid() && end.isValid() && start.time() == QTime(0, 0) && end.time() == QTime(0, 0)
        && start.offsetFromUtc() == end.offsetFromUtc();
    // Bounds the memory; the days dropped are simply worked out again.
    if (days.size() > 20000)
        days.clear();
    days.insert(julian, keeps);
    return keeps;
}

} // namespace

// Gives the sent digits as they stand when they are already the number's own text, which saves
// converting to a number and back. The text is untouched on false.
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
    // Nine digits fit every integer kind, so no range test is needed. "0" and "-5" pass, while
    // "007", "-0" and a lone "-" do not, as a number would be written differently or not at all.
    if (size < 1 || size > 9 || (digits[0] == '0' && (size > 1 || negative)))
        return false;
    for (int i = 0; i < size; ++i) {
        if (digits[i] < '0' || digits[i] > '9')
            return false;
    }
    *text = QString::fromLatin1(bytes.data() + cell.offset, cell.bytes);
    return true;
}

// The date and time that a local QDateTime of the cell would show, mostly found without building
// one. They are set only on true, but dateOnly may be set even when false is returned.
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
    // On a day when the clock changes, a time may be skipped or midnight may not exist, so
    // QDateTime settles it and its own date and time are taken back. On other days the parts stand
    // as read.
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

// Converts a cell's text on the first call and afterwards hands out strings sharing that buffer,
// so repeated display costs no allocation. Though const, it changes the object's buffers and
// places, so calls on one object must not overlap.
QString PackedRows::shownText(int at) const
{
    const Cell& cell = cells[size_t(at)];
    if (cell.bytes <= 0)
        return textOf(cell);
    // Grows by doubling, but not past the cell count: with 512 places and cell 600 asked for,
    // there are 1024 or as many as there are cells.
    if (shownAt_.size() <= size_t(at)) // the places of the cells up to it and some after
        shownAt_.resize(std::min(cells.size(), std::max({ size_t(at) + 1, shownAt_.size() * 2, size_t(512) })));
    ShownAt& place = shownAt_[size_t(at)];
    if (place.buffer < 0) {
        // A UTF-8 text has no more UTF-16 units than bytes; and its '\0'.
        const qsizetype room = qsizetype(cell.bytes) + 1;
        // Only the newest buffer is tried; room left at the end of older ones stays unused. A text
        // too large for the usual size gets a buffer of its own length.
        if (shownBuffers_.empty() || shownBuffers_.back().freeSpaceAtEnd() < room) {
            constexpr qsizetype kShownBuffer = 8192;
            shownBuffers_.emplace_back(QTypedArrayData<char16_t>::allocate(qMax(room, kShownBuffer)));
            if (!shownBuffers_.back().d_ptr()) {
                shownBuffers_.pop_back();
                return textOf(cell);
            }
        }
        QString::DataPointer& buffer = shownBuffers_.back();
        // Writing past the used part disturbs no string given out earlier, as each covers only its
        // own range of the buffer.
        char16_t* out = buffer.data() + buffer.size;
        const char* in = bytes.data() + cell.offset;
        qsizetype units = 0;
        if (!plainUtf8(in, cell.bytes, out, &units)) {
            // What else QString::fromUtf8 reads its own way (a byte order
            // mark, a broken sequence: the replacement character for each
            // byte at most), as it reads it.
            const QString text = QString::fromUtf8(in, cell.bytes);
            // The room was reckoned from the byte count, so a longer reading is returned by itself
            // and not kept.
            if (text.size() > cell.bytes)
                return text;
            units = text.size();
            std::copy(text.utf16(), text.utf16() + units, out);
        }
        out[units] = u'\0';
        place.buffer = int(shownBuffers_.size()) - 1;
        place.offset = int(buffer.size);
        place.units = int(units);
        // Counts the terminator as used: after a text of three units at offset 0 the next one
        // starts at 4. Until this line a failed conversion has claimed nothing, and its units are
        // overwritten.
        buffer.size += units + 1;
    }
    // The buffer's text, the buffer held once more.
    QString::DataPointer text(shownBuffers_[size_t(place.buffer)]);
    text.ptr += place.offset;
    text.size = place.units;
    return QString(std::move(text));
}

// NULL counts as a text here and gives a null string with true. Numbers, dates, blobs and held
// values give false and leave the text alone.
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
