// The delimited-text reader (booking files, recipient lists) on untrusted
// bytes: the first byte picks the separator, the text delimiter and whether
// the first row names the columns; the rest is the file. A table that reads
// is written out again in the same format, every value quoted, and must read
// back with the same column names and values.
#include "data/delimitedtext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QString quoted(const QString& value, QChar quote)
{
    QString out = value;
    out.replace(quote, QString(2, quote));
    return quote + out + quote;
}

QString written(const DelimitedTable& table, const DelimitedFormat& format)
{
    QString out;
    const auto line = [&](const QStringList& values) {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (i > 0)
                out += format.separator;
            out += quoted(values[i], format.quote);
        }
        out += QLatin1String("\r\n");
    };
    if (format.fieldNamesIncluded) {
        QStringList names;
        for (const DatasetField& f : table.fields)
            names << f.name;
        line(names);
    }
    for (const QVector<QVariant>& row : table.rows) {
        QStringList values;
        for (const QVariant& v : row)
            values << v.toString();
        line(values);
    }
    return out;
}

bool sameTable(const DelimitedTable& a, const DelimitedTable& b)
{
    if (a.fields.size() != b.fields.size() || a.rows.size() != b.rows.size())
        return false;
    for (qsizetype i = 0; i < a.fields.size(); ++i) {
        if (a.fields[i].name != b.fields[i].name)
            return false;
    }
    for (qsizetype r = 0; r < a.rows.size(); ++r) {
        for (qsizetype i = 0; i < a.fields.size(); ++i) {
            const QString x = i < a.rows[r].size() ? a.rows[r][i].toString() : QString();
            const QString y = i < b.rows[r].size() ? b.rows[r][i].toString() : QString();
            if (x != y)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const separators[] = { "\t", ";", ",", "|", "::", " " };
    static const char16_t quotes[] = { u'"', u'\'', 0 };
    DelimitedFormat format;
    format.separator = QString::fromLatin1(separators[data[0] % 6]);
    const char16_t quote = quotes[(data[0] / 6) % 3];
    format.quote = quote ? QChar(quote) : QChar();
    format.fieldNamesIncluded = (data[0] & 0x80) != 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    DelimitedTable table;
    QString error;
    if (!ParseDelimitedBytes(bytes, format, table, &error) || format.quote.isNull())
        return 0;
    // A table of one column keeps no row whose value is empty: "" alone on a
    // line is an empty line.
    if (table.fields.size() == 1)
        return 0;
    DelimitedTable again;
    if (!ParseDelimitedText(written(table, format), format, again, &error) || !sameTable(table, again))
        std::abort();
    return 0;
}
