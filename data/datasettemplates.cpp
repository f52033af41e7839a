/*
 * Fills templates by finding the first placeholder, putting its formatted value in its place and
 * searching again from the start of the text, until none is left. Dataset templates have their
 * doubled braces hidden before that loop and put back after it; record templates go through the
 * loop as they are. A dataset value comes from the field, else from the date names, else from the
 * directory lookup, which is one function shared by all callers behind a mutex. DatasetTemplate
 * skips the loop when the whole template is one plain field.
 */
#include "datasettemplates.h"

#include "dataset.h"
#include "directorylookup.h"

#include "foundation/datetimevalue.h"
#include "foundation/delphiformat.h"
#include "foundation/records.h"
#include "foundation/templates.h"
#include "foundation/text.h"

#include <QMutex>

namespace {

// Widths and lengths beyond this are a broken format, not a request for
// millions of characters.
constexpr qint64 kMaxWidth = 65535;

// Only the extended attributes are looked up: the directory's table
// provider returns the standard ones with the import rows.
QString lookUpExtendedAttribute(const QString& account, const QString& attribute)
{
    const QStringList extended = DirectoryAttributeList(QStringLiteral("FieldTypes=Extended\t")).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    if (!extended.contains(attribute, Qt::CaseInsensitive))
        return QString();
    QString record;
    LookupDirectoryUser(account, attribute, QStringLiteral(";"), record);
    return GetRecordValue(attribute, record);
}

// Guards directoryLookup, which may be replaced while another thread expands a template.
QMutex lookupMutex;
DirectoryAttributeLookup directoryLookup = lookUpExtendedAttribute;

// Takes "*" as 0 and signed numbers up to kMaxWidth either way. On false, value may already hold
// the rejected number ("70000" leaves 70000 there), so callers must not use it.
bool readNumber(const QString& text, qint64& value)
{
    if (text == QLatin1String("*")) {
        value = 0;
        return true;
    }
    if (!IsIntegerText(text))
        return false;
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok && value >= -kMaxWidth && value <= kMaxWidth;
}

// The sign of n is ignored. With n 3 "1234" becomes "234"; with n 5 "42" becomes "00042" and "ab"
// gets three blanks in front.
QString widthForm(const QString& value, qint64 n)
{
    const qint64 w = qAbs(n);
    if (value.size() > w)
        return value.right(w);
    const bool zeros = !value.isEmpty() && IsIntegerText(value);
    return PadLeft(int(w), value, false, zeros ? QLatin1Char('0') : QLatin1Char(' '));
}

// The format must hold a comma, which FormatTemplateValue checks first. The "&" is looked for only
// after that comma. The two numbers are trimmed, but the find and replace texts are taken exactly,
// since blanks may matter there.
QString cutForm(const QString& value, const QString& format)
{
    const qsizetype comma = format.indexOf(QLatin1Char(','));
    const qsizetype amp = format.indexOf(QLatin1Char('&'), comma + 1);
    const QString startText = format.left(comma).trimmed();
    const QString lengthText = (amp < 0 ? format.mid(comma + 1) : format.mid(comma + 1, amp - comma - 1)).trimmed();
    QString find, replace;
    if (amp >= 0) {
        const QString tail = format.mid(amp + 1);
        const qsizetype split = tail.indexOf(QLatin1Char(','));
        // Split at the first comma only, so the replacement may itself hold commas. Without a
        // comma the replacement is empty.
        find = split < 0 ? tail : tail.left(split);
        replace = split < 0 ? QString() : tail.mid(split + 1);
    }
    qint64 start = 0, length = 0;
    if (!readNumber(startText, start) || !readNumber(lengthText, length))
        return value;
    QString part;
    if (start == 0) {
        part = widthForm(value, length);
    } else {
        // Counting from the end is done on the reversed text: for "-2,3" and "abcdef", "fedcba"
        // gives "edc", turned back to "cde". A negative length does the same, so "1,-3" gives
        // "def". Length 0 takes the rest: "3,0" gives "cdef".
        const bool fromEnd = start < 0 || length < 0;
        const QString source = fromEnd ? ReverseText(value) : value;
        part = source.mid(qAbs(start) - 1, length == 0 ? -1 : qAbs(length));
        if (fromEnd)
            part = ReverseText(part);
    }
    if (start + length != 0)
        part = ReplaceAll(find, replace, part);
    return part;
}

struct Placeholder {
    qsizetype open = -1;
    qsizetype close = -1;
    QString name;
    QString format;
};

// The first "{" that a "}" follows, split into name and format.
bool nextPlaceholder(const QString& text, const QString& openBrace, const QString& closeBrace, Placeholder& p)
{
    // Only the first opening brace is tried, and everything up to the next closing brace belongs
    // to it: "{a{b}" has the name "a{b". The positions index the text as passed in, so they are
    // out of date once the caller changes it.
    p.open = text.indexOf(openBrace);
    if (p.open < 0)
        return false;
    p.close = text.indexOf(closeBrace, p.open + openBrace.size());
    if (p.close < 0)
        return false;
    const QString inner = text.mid(p.open + openBrace.size(), p.close - p.open - openBrace.size());
    // The first colon splits, so a format can hold more of them: "Now:Date|hh:nn" gives the format
    // "Date|hh:nn". Without a colon, "name[tag]5" gives name "name" and format "5", and the tag is
    // dropped.
    if (const qsizetype colon = inner.indexOf(QLatin1Char(':')); colon >= 0) {
        p.name = inner.left(colon);
        p.format = inner.mid(colon + 1);
    } else if (const qsizetype bracket = inner.indexOf(QLatin1Char(']')); bracket >= 0) {
        const qsizetype openBracket = inner.indexOf(QLatin1Char('['));
        p.name = openBracket < 0 ? QString() : inner.left(openBracket);
        p.format = inner.mid(bracket + 1);
    } else {
        p.name = inner;
        p.format.clear();
    }
    return true;
}

// "{{x}}" becomes "%7Bx%7D", in which nextPlaceholder finds no brace. restoreDoubled must follow
// once the expansion is done; it gives back the doubled braces, not single ones.
QString protectDoubled(QString text)
{
    text.replace(QLatin1String("{{"), QLatin1String("%7B"));
    text.replace(QLatin1String("}}"), QLatin1String("%7D"));
    return text;
}

QString restoreDoubled(QString text)
{
    text.replace(QLatin1String("%7B"), QLatin1String("{{"));
    text.replace(QLatin1String("%7D"), QLatin1String("}}"));
    return text;
}

QString neutralised(QString value, const QString& openBrace, const QString& closeBrace)
{
    value.replace(openBrace, QLatin1String("["));
    value.replace(closeBrace, QLatin1String("]"));
    return value;
}

// Control characters such as a trailing line break go as well as blanks, while leading blanks
// stay; QString::trimmed would cut both ends.
QString rightTrimmed(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1].unicode() <= ' ')
        --end;
    return text.left(end);
}

// Shared by the full expansion and by DatasetTemplate's direct read, so that both write a field
// alike. Binary fields give an empty text, and a null Boolean stays empty rather than becoming
// "0".
QString fieldValue(const Dataset& dataset, int field)
{
    const FieldType type = dataset.field(field).type;
    if (IsBinaryFieldType(type))
        return QString();
    if (type == FieldType::Boolean)
        return dataset.isNull(field) ? QString() : (dataset.value(field).toBool() ? QStringLiteral("1") : QStringLiteral("0"));
    return rightTrimmed(dataset.text(field));
}

QString datasetValue(const Dataset& dataset, const QString& name)
{
    const int field = dataset.fieldIndex(name);
    QString value;
    // A field of the dataset wins even when its value is empty: neither the date names nor the
    // directory is then tried.
    if (field >= 0)
        return fieldValue(dataset, field);
    if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Dagens datum"), Qt::CaseInsensitive) == 0)
        value = FormatDelphiDateTime(QStringLiteral("ddddd"), Clock::today());
    else if (name.compare(QLatin1String("Now"), Qt::CaseInsensitive) == 0)
        value = FormatDelphiDateTime(QStringLiteral("ddddd t"), Clock::now());
    if (value.isEmpty()) {
        const QString account = dataset.text(QStringLiteral("sAMAccountName"));
        if (!account.isEmpty()) {
            DirectoryAttributeLookup lookup;
            {
                // The function is copied under the lock and called after its release, so a slow
                // directory does not block other threads, and a lookup that calls
                // SetDirectoryAttributeLookup does not deadlock on this non-recursive mutex.
                QMutexLocker lock(&lookupMutex);
                lookup = directoryLookup;
            }
            if (lookup)
                value = lookup(account, name);
        }
    }
    return value;
}

} // namespace

QString FormatTemplateValue(const QString& value, const QString& format)
{
    if (format.isEmpty())
        return value;
    // Tested before the comma form, because a date pattern may contain a comma.
    if (format.startsWith(QLatin1String("Date|"), Qt::CaseInsensitive))
        return FormatFieldValue(format, value); // the shared date form
    if (IsIntegerText(format)) {
        qint64 n = 0;
        // A width out of range leaves the value unchanged.
        return readNumber(format, n) ? widthForm(value, n) : value;
    }
    if (format.contains(QLatin1Char(',')))
        return cutForm(value, format);
    return value;
}

QString TemplateFieldNames(const QString& templateText)
{
    QString text = protectDoubled(templateText);
    QString names;
    Placeholder p;
    // Each placeholder is removed from the working copy so that the next search finds the one
    // after it: "{a}-{b:5}{a}" gives a, b, a, each with its TAB. Placeholders without a name are
    // left out.
    while (nextPlaceholder(text, QStringLiteral("{"), QStringLiteral("}"), p)) {
        if (!p.name.isEmpty())
            names += p.name + QLatin1Char('\t');
        text.remove(p.open, p.close - p.open + 1);
    }
    return names;
}

bool TemplateHasFormat(const QString& templateText)
{
    QString text = protectDoubled(templateText);
    Placeholder p;
    while (nextPlaceholder(text, QStringLiteral("{"), QStringLiteral("}"), p)) {
        // An empty format, as in "{a:}", does not count.
        if (!p.format.isEmpty())
            return true;
        text.remove(p.open, p.close - p.open + 1);
    }
    return false;
}

QString ExpandDatasetTemplate(const QString& templateText, const Dataset* dataset)
{
    if (!dataset)
        return templateText;
    QString text = protectDoubled(templateText);
    const QString open = QStringLiteral("{");
    const QString close = QStringLiteral("}");
    Placeholder p;
    while (nextPlaceholder(text, open, close, p)) {
        QString value;
        // A format on the line break is ignored: "{crlf:5}" still gives a plain line break.
        if (p.name.compare(QLatin1String("crlf"), Qt::CaseInsensitive) == 0 && !dataset->hasField(p.name))
            value = QStringLiteral("\r\n");
        else
            value = FormatTemplateValue(datasetValue(*dataset, p.name), p.format);
        text = text.left(p.open) + neutralised(value, open, close) + text.mid(p.close + 1);
    }
    return restoreDoubled(text);
}

DatasetTemplate::DatasetTemplate(const QString& templateText, const Dataset& dataset) : text_(templateText)
{
    const QString t = protectDoubled(templateText);
    Placeholder p;
    // The direct read is taken only when the placeholder spans the whole text and has no format;
    // on every early return field_ stays -1 and expand takes the full way.
    if (!nextPlaceholder(t, QStringLiteral("{"), QStringLiteral("}"), p) || p.open != 0 || p.close != t.size() - 1
        || !p.format.isEmpty())
        return;
    // Left to the full expansion, which decides for each dataset whether "crlf" is a field or a
    // line break.
    if (p.name.compare(QLatin1String("crlf"), Qt::CaseInsensitive) == 0)
        return;
    // A name the dataset lacks gives -1, so "Date", "Now" and directory attributes also go the
    // full way.
    field_ = dataset.fieldIndex(p.name);
}

QString DatasetTemplate::expand(const Dataset& dataset) const
{
    // The index is checked only against the field count, so the dataset must have its fields in
    // the same order as the one given to the constructor.
    if (field_ < 0 || field_ >= dataset.fieldCount())
        return ExpandDatasetTemplate(text_, &dataset);
    return restoreDoubled(neutralised(fieldValue(dataset, field_), QStringLiteral("{"), QStringLiteral("}")));
}

QString ExpandRecordTemplate(const QString& openBrace, const QString& record, const QString& templateText,
                             const QString& closeBrace)
{
    // An empty brace text would match at the start on every pass, and the loop would not end. An
    // empty record leaves the placeholders standing instead of blanking them.
    if (record.isEmpty() || openBrace.isEmpty() || closeBrace.isEmpty())
        return templateText;
    QString text = templateText;
    Placeholder p;
    while (nextPlaceholder(text, openBrace, closeBrace, p)) {
        const QString value = FormatTemplateValue(p.name.isEmpty() ? QString() : GetRecordValue(p.name, record), p.format);
        // Braces here may be longer than one character, so the cut goes past the whole closing
        // text.
        text = text.left(p.open) + neutralised(value, openBrace, closeBrace) + text.mid(p.close + closeBrace.size());
    }
    return text;
}

void SetDirectoryAttributeLookup(DirectoryAttributeLookup lookup)
{
    QMutexLocker lock(&lookupMutex);
    // An expansion that has already copied the earlier function still finishes its call with that
    // one.
    directoryLookup = lookup ? std::move(lookup) : DirectoryAttributeLookup(lookUpExtendedAttribute);
}
