/*
 * Turns delimited text into a table of typed columns and rows. Data runs one way: a file's bytes
 * are read whole, decoded according to their first three bytes, split into rows of fields by
 * Splitter, and handed to BuildDelimitedTable, which names the columns, picks their types and pads
 * short rows. A caller that already has decoded text or split rows can enter at the later step.
 * Failures come back as false with a Swedish message, to which the file reader adds the path, and
 * the table is then left empty.
 */
#include "delimitedtext.h"

#include "foundation/codec.h"
#include "foundation/records.h"

#include <QFile>
#include <QSet>

namespace {

bool is(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Returns false so that a caller can report and leave in one return statement; a null error drops
// the message.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Splits the text into rows of fields. Returns false at a text delimiter
// that is never closed, with the line it was opened on. An unquoted field is
// one slice of the text; a quoted one is put together from the runs between
// doubled delimiters.
class Splitter {
public:
    // Keeps a reference to the text and raw pointers into it, so the text must outlive the
    // splitter and stay unchanged while it runs. The line and width counters are not reset, so one
    // splitter serves one run.
    Splitter(const QString& text, const DelimitedFormat& format)
        : text_(text), begin_(text.constData()), end_(text.constData() + text.size()), sep_(format.separator),
          sep0_(format.separator.isEmpty() ? QChar() : format.separator[0]), quote_(format.quote)
    {
    }

    bool run(QList<QVector<QVariant>>& rows, int* badLine)
    {
        const QChar* p = begin_;
        QVector<QVariant> row;
        while (p < end_) {
            // One field, starting at p.
            QString value;
            // A null quote means the format has no text delimiter; without the first test a NUL
            // character in the text would open a quoted field.
            if (!quote_.isNull() && *p == quote_) {
                const int openedOn = line_;
                const QChar* run = ++p;
                bool closed = false;
                while (p < end_) {
                    if (*p == quote_) {
                        value += QStringView(run, p - run);
                        // Two delimiters in a row stand for one: "a""b" gives the run a, one
                        // delimiter, then a new run starting at b. Looking at p[1] needs the bound
                        // check, since the closing delimiter may be the last character of the
                        // text.
                        if (p + 1 < end_ && p[1] == quote_) {
                            value += quote_;
                            p += 2;
                            run = p;
                            continue;
                        }
                        ++p;
                        closed = true;
                        break;
                    }
                    // A CR followed by LF is passed over here and counted at its LF, so a CR LF
                    // inside a quoted value raises the line number by one, not two.
                    if (*p == u'\n' || (*p == u'\r' && !(p + 1 < end_ && p[1] == u'\n')))
                        ++line_;
                    ++p;
                }
                if (!closed) {
                    *badLine = openedOn;
                    return false;
                }
                // Text after the closing delimiter belongs to the field.
                const QChar* rest = p;
                // With a comma as separator, "ab"cd gives the value abcd. A delimiter met in this
                // tail is an ordinary character and opens nothing.
                while (p < end_ && *p != u'\r' && *p != u'\n' && !atSeparator(p))
                    ++p;
                if (p > rest)
                    value += QStringView(rest, p - rest);
            } else {
                const QChar* start = p;
                while (p < end_ && *p != u'\r' && *p != u'\n' && !atSeparator(p))
                    ++p;
                value = text_.mid(start - begin_, p - start);
                // An empty field must be an empty string and not a null one, because NULL is what
                // marks a value missing from a short row.
                if (value.isNull())
                    value = QString(QLatin1String(""));
            }
            row << QVariant(std::move(value));
            if (p < end_ && atSeparator(p)) {
                // A separator promises another field. At the end of the text the loop would stop
                // before reading it, so the empty field is added here: "a," gives two values.
                p += sep_.size();
                if (p == end_)
                    row << QVariant(QString(QLatin1String("")));
                continue;
            }
            // End of the line (or of the text): the row is done. A line
            // that held nothing is no row.
            if (!(row.size() == 1 && row[0].toString().isEmpty()))
                rows << row;
            row = QVector<QVariant>();
            row.reserve(width_);
            if (p < end_) {
                if (*p == u'\r' && p + 1 < end_ && p[1] == u'\n')
                    ++p;
                ++p;
                ++line_;
            }
            // The previous row's width is a good guess for the next one and saves regrowing the
            // vector; it has no effect on the result.
            if (!rows.isEmpty())
                width_ = int(rows.last().size());
        }
        // Reached with a filled row when the text ends in a separator, since that path skips the
        // end-of-line handling above.
        if (!row.isEmpty())
            rows << row;
        return true;
    }

private:
    bool atSeparator(const QChar* p) const
    {
        // Comparing the first character rejects nearly every position cheaply; the whole separator
        // is compared just when it is longer than one character.
        if (*p != sep0_)
            return false;
        return sep_.size() == 1 || (end_ - p >= sep_.size() && QStringView(p, sep_.size()) == sep_);
    }

    const QString& text_;
    const QChar* begin_;
    const QChar* end_;
    QString sep_;
    QChar sep0_;
    QChar quote_;
    int line_ = 1;
    int width_ = 8;
};

QString columnName(int index) { return QStringLiteral("F%1").arg(index + 1); }

} // namespace

bool DelimitedFormat::fromOptions(const QString& options, DelimitedFormat& format, QString* error)
{
    // Starts from the defaults, so nothing of an earlier format survives. After a failure the
    // format may be partly filled and must not be used.
    format = DelimitedFormat();
    // The named forms are tested before the general "(x)" form. "(|)" gives "|" and "(ab)" gives
    // "ab", while "()" is too short for that form and becomes the separator as it stands.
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
    // If the delimiter were part of the separator, the same character could both open a field and
    // end one.
    if (!format.quote.isNull() && format.separator.contains(format.quote))
        return failWith(error, QStringLiteral("Avgränsaren och textavgränsaren kan inte vara samma tecken"));
    // Field names must be asked for with exactly "1"; an absent entry gives false, although the
    // struct's own default is true.
    format.fieldNamesIncluded = GetRecordValue(QStringLiteral("FieldNamesIncluded"), options) == QLatin1String("1");
    return true;
}

bool ParseDelimitedText(const QString& text, const DelimitedFormat& format, DelimitedTable& table, QString* error)
{
    table = DelimitedTable();
    // An empty separator would match at a NUL character and advance by nothing, so the splitter
    // would never get past it.
    if (format.separator.isEmpty())
        return failWith(error, QStringLiteral("Ingen fältavgränsare är angiven"));
    QList<QVector<QVariant>> rows;
    int badLine = 0;
    if (!Splitter(text, format).run(rows, &badLine))
        return failWith(error, QStringLiteral("Textavgränsaren på rad %1 avslutas aldrig").arg(badLine));
    BuildDelimitedTable(std::move(rows), format.fieldNamesIncluded, table);
    return true;
}

void BuildDelimitedTable(QList<QVector<QVariant>>&& rows, bool fieldNamesIncluded, DelimitedTable& table)
{
    // The table is cleared before the rows are used, so the rows handed in must not be the table's
    // own.
    table = DelimitedTable();
    QStringList names;
    if (fieldNamesIncluded && !rows.isEmpty()) {
        QSet<QString> taken;
        const QVector<QVariant> header = rows.takeFirst();
        for (int i = 0; i < header.size(); ++i) {
            QString name = header[i].toString().trimmed();
            if (name.isEmpty())
                name = columnName(i);
            // Suffixes are added to the original name, and names are compared without regard to
            // case: "Namn", "namn", "NAMN" become "Namn", "namn_2", "NAMN_3". The loop also steps
            // past a suffixed name that an earlier column already has.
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
    // Names the columns beyond the header, or all of them when there is none. With two names and a
    // row of four values these are F3 and F4; if the header already used F3, the new one becomes
    // "F3_".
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
        // The added values are invalid variants, which read as NULL, unlike the empty strings of
        // fields that were present but empty.
        if (row.size() < width)
            row.resize(width);
    }
    for (qsizetype i = 0; i < width; ++i) {
        DatasetField f;
        f.name = names[i];
        // One value of 256 characters or more makes the whole column a memo; a longest value of
        // exactly 255 still fits the text type.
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
}

bool ParseDelimitedBytes(const QByteArray& bytes, const DelimitedFormat& format, DelimitedTable& table,
                         QString* error)
{
    const QString text = bytes.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(bytes.mid(3)) : Cp1252::decode(bytes);
    return ParseDelimitedText(text, format, table, error);
}

bool ReadDelimitedFile(const QString& path, const DelimitedFormat& format, DelimitedTable& table, QString* error)
{
    table = DelimitedTable();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failWith(error, QStringLiteral("Filen %1 kan inte läsas: %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got and has no error result of its own, so a read that broke off
    // midway shows only in the file's error state.
    if (file.error() != QFileDevice::NoError)
        return failWith(error, QStringLiteral("Filen %1 kan inte läsas: %2").arg(path, file.errorString()));
    QString why;
    // The message is collected separately so that the path can be put in front of it.
    if (!ParseDelimitedBytes(bytes, format, table, &why))
        return failWith(error, QStringLiteral("%1: %2").arg(path, why));
    return true;
}
