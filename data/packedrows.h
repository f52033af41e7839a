#pragma once
// Rows as the engine gave them: a cell per value, the bytes of the texts and
// blobs one after the other in one buffer, so that reading a row takes no
// allocation of its own and dropping the rows frees a few buffers. The row
// readers of the engines fill the blocks; a value becomes the QVariant Qt's
// driver gives when it is read. SQLite's: integers as qlonglong, floats by
// the precision policy, NULL as a null text, the empty text not NULL, an
// empty blob a null byte array. MariaDB's: of a text result the text the
// server sent, converted by the column's type (mySqlValue); of a statement
// with bound values what the driver's buffers held (texts and blobs as
// bytes, integers, dates and times); a value only the driver converts is
// kept as the driver gave it.
#include <QDate>
#include <QMetaType>
#include <QTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <string>
#include <vector>

struct PackedRows {
    enum Kind : int { Null, Integer, Int32, Real, Text, Blob, MySqlSent, MySqlBound, Held };
    // How a value of a MariaDB result's column is read: as Qt's driver
    // converts the text the server sent by the column's type, from the
    // buffers the driver bound a prepared statement's result to, or by the driver.
    enum MySqlKind : int { kMySqlByDriver, kMySqlText, kMySqlInt, kMySqlUInt, kMySqlLongLong, kMySqlULongLong, kMySqlBytes,
                           kMySqlDate, kMySqlDateTime,
                           kMySqlBoundInt, kMySqlBoundDate, kMySqlBoundDateTime };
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
    PackedRows(int columnCount, int rowsWanted, qsizetype bytesPerRow);
    // A block for MariaDB rows whose columns are read as kinds tells, of
    // the types the driver gives.
    PackedRows(const QVector<int>& kinds, const QVector<QMetaType>& types, int rowsWanted, qsizetype bytesPerRow);

    // Empties the block for rows of other columns, keeping its memory, with
    // room for the rows wanted as the constructors make it.
    void restart(int columnCount, int rowsWanted, qsizetype bytesPerRow);
    void restart(const QVector<int>& kinds, const QVector<QMetaType>& types, int rowsWanted, qsizetype bytesPerRow);

    bool isFull() const { return rows >= kLargest; }
    qsizetype bytesPerRow() const { return rows > 0 ? qsizetype(bytes.size()) / rows : 0; }
    // Gives back what the guess reserved beyond a quarter more than the rows read hold.
    void fit();

    // A cell of bytes (a text, a blob, a text MariaDB sent) appended to the buffer.
    void addBytes(Kind kind, const char* data, int size)
    {
        Cell cell;
        cell.kind = kind;
        cell.bytes = size;
        cell.offset = qsizetype(bytes.size());
        if (size > 0)
            bytes.append(data, size_t(size));
        cells.push_back(cell);
    }
    void addHeld(QVariant value)
    {
        Cell cell;
        cell.kind = Held;
        cell.bytes = 0;
        cell.integer = qint64(held.size());
        held.push_back(std::move(value));
        cells.push_back(cell);
    }

    QVariant value(int at) const;
    // The text of a Text cell (as textOf makes it), converted once, on its
    // first reading, into the block's buffer of shown texts, and given as a
    // string that shares the buffer: a cell read again (a repaint) is
    // neither converted nor copied, and no string is allocated for it. Each
    // string holds its buffer, so it stays valid after the block is gone.
    QString shownText(int at) const;
    // The text of a text value, or the null text of NULL: what valueText
    // makes of the value in a field that shows a text as it is. False for
    // other values.
    bool plainText(int at, QString* text) const;
    QString textOf(const Cell& cell) const
    {
        if (cell.bytes == 0)
            return QString::fromLatin1("", 0); // empty, not NULL
        return QString::fromUtf8(bytes.data() + cell.offset, cell.bytes);
    }

    // The text Dataset::valueText makes of a MariaDB integer sent as text
    // in its plain form (no sign but a minus, no leading zero, at most nine
    // digits): the text itself. False for any other value.
    bool plainIntegerText(int at, QString* text) const;
    // The date and the time of day of a MariaDB date or date-and-time value
    // as the value the driver gives holds them (a date at the start of its
    // day), in local time: a time the clock skips moves on as QDateTime
    // moves it. A day whose offset from UTC is the same at its start and
    // at its end is taken to keep its times, and is not looked up again.
    // False for any other value (and an invalid date).
    bool localDateTime(int at, QDate* date, QTime* time, bool* dateOnly) const;

    // Whether a value of a MariaDB text result's column can be converted
    // here as Qt's driver converts it (NULL always can): false for a column
    // or a value the driver is to read, a date or time in a form other than
    // the plain "yyyy-mm-dd hh:mm:ss" and "yyyy-mm-dd" (which the driver's
    // ISO parsing reads as this date and local time) among them.
    static bool mySqlConvertible(int kind, const char* text, unsigned long length);
    // A date and time in 50 bits (year, month, day, hour, minute, second, millisecond).
    static qint64 packedTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
    {
        return (qint64(year & 0x3fff) << 36) | (qint64(month & 0xf) << 32) | (qint64(day & 0x1f) << 27)
            | (qint64(hour & 0x1f) << 22) | (qint64(minute & 0x3f) << 16) | (qint64(second & 0x3f) << 10)
            | qint64(millisecond & 0x3ff);
    }

    int columns = 0;
    int rows = 0;
    std::vector<Cell> cells;
    std::string bytes;
    QVector<int> mySqlKinds; // MariaDB: by result column, how its values are read
    QVector<QMetaType> mySqlTypes; // MariaDB: by result column, the type the driver gives
    std::vector<QVariant> held; // the values kept as the driver gave them

private:
    // The shown texts: UTF-16 buffers, each text in them followed by a
    // '\0', and of the cells read the buffer, the place and the length of
    // their text (buffer -1: not read yet).
    struct ShownAt {
        int buffer = -1;
        int offset = 0;
        int units = 0;
    };
    mutable std::vector<QString::DataPointer> shownBuffers_;
    mutable std::vector<ShownAt> shownAt_;
};
