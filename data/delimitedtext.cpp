#include "delimitedtext.h"

#include "foundation/codec.h"
#include "foundation/records.h"

#include <QFile>
#include <QSet>

namespace {

bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Splits the text into rows of fields. Returns false at a text delimiter
// that is never closed, with the line it was opened on.
class Splitter {
public:
    Splitter(const QString& text, const DelimitedFormat& format)
        : p_(text.constData()), end_(text.constData() + text.size()), sep_(format.separator),
          quote_(format.quote)
    {
    }

    bool run(QList<QVector<QVariant>>& rows, int* badLine)
    {
        QVector<QVariant> row;
        QString field;
        bool rowHasContent = false;
        while (p_ < end_) {
            const QChar c = *p_;
            if (!quote_.isNull() && c == quote_ && field.isEmpty() && !inField_) {
                // A quoted field: to the closing delimiter, doubled ones kept once.
                const int openedOn = line_;
                ++p_;
                bool closed = false;
                while (p_ < end_) {
                    if (*p_ == quote_) {
                        if (p_ + 1 < end_ && p_[1] == quote_) {
                            field += quote_;
                            p_ += 2;
                            continue;
                        }
                        ++p_;
                        closed = true;
                        break;
                    }
                    if (*p_ == QLatin1Char('\n') || (*p_ == QLatin1Char('\r') && !(p_ + 1 < end_ && p_[1] == QLatin1Char('\n'))))
                        ++line_;
                    field += *p_++;
                }
                if (!closed) {
                    *badLine = openedOn;
                    return false;
                }
                inField_ = true;
                rowHasContent = true;
                continue;
            }
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                ++p_;
                if (c == QLatin1Char('\r') && p_ < end_ && *p_ == QLatin1Char('\n'))
                    ++p_;
                ++line_;
                if (rowHasContent || !field.isEmpty() || !row.isEmpty()) {
                    row << QVariant(field);
                    rows << row;
                }
                row = QVector<QVariant>();
                row.reserve(width_);
                field.clear();
                inField_ = false;
                rowHasContent = false;
                continue;
            }
            if (atSeparator()) {
                p_ += sep_.size();
                row << QVariant(field);
                field.clear();
                inField_ = false;
                rowHasContent = true;
                continue;
            }
            field += c;
            inField_ = true;
            rowHasContent = true;
            ++p_;
        }
        if (rowHasContent || !field.isEmpty() || !row.isEmpty()) {
            row << QVariant(field);
            rows << row;
        }
        return true;
    }

private:
    bool atSeparator() const
    {
        if (sep_.size() == 1)
            return *p_ == sep_[0];
        return end_ - p_ >= sep_.size() && QStringView(p_, sep_.size()) == sep_;
    }

    const QChar* p_;
    const QChar* end_;
    QString sep_;
    QChar quote_;
    bool inField_ = false;
    int line_ = 1;
    int width_ = 8;
};

QString columnName(int index) { return QStringLiteral("F%1").arg(index + 1); }

} // namespace

bool DelimitedFormat::fromOptions(const QString& options, DelimitedFormat& format, QString* error)
{
    format = DelimitedFormat();
    const QString d = GetRecordValue(QStringLiteral("Delimiter"), options);
    if (d.isEmpty() || is(d, "Tab"))
        format.separator = QStringLiteral("\t");
    else if (is(d, "(;)") || is(d, "Semi"))
        format.separator = QStringLiteral(";");
    else if (is(d, "CSV") || is(d, "Comma"))
        format.separator = QStringLiteral(",");
    else if (is(d, "Fixed"))
        return failWith(error, QStringLiteral("Textfiler med fast fältlängd finns inte i denna version"));
    else if (d.size() > 2 && d.startsWith(QLatin1Char('(')) && d.endsWith(QLatin1Char(')')))
        format.separator = d.mid(1, d.size() - 2);
    else
        format.separator = d;

    const QString q = GetRecordValue(QStringLiteral("TextDelimiter"), options);
    if (q.isEmpty() || is(q, "{Auto}"))
        format.quote = QLatin1Char('"');
    else if (is(q, "{ingen}") || is(q, "{none}"))
        format.quote = QChar();
    else
        format.quote = q.at(0);
    if (!format.quote.isNull() && format.separator.contains(format.quote))
        return failWith(error, QStringLiteral("Avgränsaren och textavgränsaren kan inte vara samma tecken"));
    format.fieldNamesIncluded = GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1");
    return true;
}

bool ParseDelimitedText(const QString& text, const DelimitedFormat& format, DelimitedTable& table, QString* error)
{
    table = DelimitedTable();
    if (format.separator.isEmpty())
        return failWith(error, QStringLiteral("Ingen fältavgränsare är angiven"));
    QList<QVector<QVariant>> rows;
    int badLine = 0;
    if (!Splitter(text, format).run(rows, &badLine))
        return failWith(error, QStringLiteral("Textavgränsaren på rad %1 avslutas aldrig").arg(badLine));

    QStringList names;
    if (format.fieldNamesIncluded && !rows.isEmpty()) {
        QSet<QString> taken;
        const QVector<QVariant> header = rows.takeFirst();
        for (int i = 0; i < header.size(); ++i) {
            QString name = header[i].toString().trimmed();
            if (name.isEmpty())
                name = columnName(i);
            const QString base = name;
            for (int n = 2; taken.contains(name.toLower()); ++n)
                name = base + QStringLiteral("_%1").arg(n);
            taken.insert(name.toLower());
            names << name;
        }
    }
    qsizetype width = names.size();
    for (const QVector<QVariant>& row : std::as_const(rows))
        width = qMax(width, row.size());
    for (qsizetype i = names.size(); i < width; ++i) {
        QString name = columnName(int(i));
        while (names.contains(name, Qt::CaseInsensitive))
            name += QLatin1Char('_');
        names << name;
    }
    QVector<int> longest(width, 0);
    for (QVector<QVariant>& row : rows) {
        for (qsizetype i = 0; i < row.size(); ++i)
            longest[i] = qMax(longest[i], int(row[i].toString().size()));
        if (row.size() < width)
            row.resize(width);
    }
    for (qsizetype i = 0; i < width; ++i) {
        DatasetField f;
        f.name = names[i];
        if (longest[i] > 255) {
            f.type = FieldType::Memo;
        } else {
            f.type = FieldType::WideString;
            f.size = 255;
        }
        f.readOnly = true;
        table.fields << f;
    }
    table.rows = std::move(rows);
    return true;
}

bool ReadDelimitedFile(const QString& path, const DelimitedFormat& format, DelimitedTable& table, QString* error)
{
    table = DelimitedTable();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("Filen %1 kan inte läsas: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return failWith(error, QStringLiteral("Filen %1 kan inte läsas: %2").arg(path, file.errorString()));
    const QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : Cp1252::decode(bytes);
    QString why;
    if (!ParseDelimitedText(text, format, table, &why))
        return failWith(error, QStringLiteral("%1: %2").arg(path, why));
    return true;
}
