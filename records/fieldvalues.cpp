/*
 * Builds the texts a typed field starts with in a new record and the capitals of a typed name. The
 * property text is a TAB list: for dates, field 1 picks the kind of proposal, field 2 holds its
 * text or interval and field 3 the format. An empty result means that nothing is proposed.
 */
#include "records/fieldvalues.h"

#include <QRandomGenerator>

#include "foundation/datetext.h"
#include "foundation/datetimevalue.h"
#include "foundation/localesettings.h"
#include "foundation/records.h"
#include "foundation/text.h"
#include "records/propertyfile.h"

namespace {

QString todayText(const QString& format)
{
    // Without a format only the date is shown; a given format is filled from the full clock, so it
    // may show the time too.
    return format.isEmpty() ? FormatDateTimeSafe(LocaleSettings::current().shortDateFormat, Clock::today())
                            : FormatDateTimeSafe(format, Clock::now());
}

// A date some days or months ahead, in the field's format (with the current
// time of day when it has one).
QString aheadText(TDateTime date, const QString& format)
{
    if (format.isEmpty())
        return FormatDateTimeSafe(LocaleSettings::current().shortDateFormat, date);
    return FormatDateTimeSafe(format, date + TimeOf(Clock::now()));
}

} // namespace

QString ProposedDate(const QString& propertyText)
{
    const QString proposal = TabField(1, propertyText);
    const QString format = TabField(3, propertyText);
    if (proposal == QStringLiteral("1"))
        return todayText(format);
    if (proposal == QStringLiteral("2"))
        return TabField(2, propertyText);
    if (proposal != QStringLiteral("3"))
        return QString();
    QString interval = TabField(2, propertyText);
    if (interval.isEmpty())
        interval = QStringLiteral("0");
    const QDate today = FromDateTimeValue(Clock::today()).date();
    // "d14" counts 14 days ahead, a bare "d" means today, and "2" means two months. Text that is
    // no integer proposes nothing.
    if (interval.startsWith(QLatin1Char('d'), Qt::CaseInsensitive)) {
        const QString days = interval.mid(1);
        if (days.isEmpty())
            return todayText(format);
        if (!IsIntegerText(days))
            return QString();
        return aheadText(ToDateTimeValue(today.addDays(days.toInt()).startOfDay()), format);
    }
    if (!IsIntegerText(interval))
        return QString();
    // addMonths stops at the month's last day: 31 January plus 1 gives 28 or 29 February.
    return aheadText(ToDateTimeValue(today.addMonths(interval.toInt()).startOfDay()), format);
}

QString CounterNextValue(const QString& propertyText)
{
    const QString file = TabField(3, propertyText);
    return file.isEmpty() ? TabField(1, propertyText) : ReadCounterFile(file);
}

QString RandomDigits(int count)
{
    if (count < 0 || count > 255)
        return QString();
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(QLatin1Char('0').unicode() + QRandomGenerator::global()->bounded(10));
    return digits;
}

QString AutoCapitalize(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QString c = text.mid(i, 1);
        // Looks at the source text, not at the output built so far. "anna VON berg-ek" becomes
        // "Anna von Berg-Ek": the particle check stops the capital on "von", and the letters after
        // the blank and the hyphen get theirs.
        const bool wordStart = i == 0 || text.at(i - 1) == QLatin1Char(' ') || text.at(i - 1) == QLatin1Char('-');
        const QString rest = text.mid(i, 4);
        const bool particle = rest.startsWith(QStringLiteral("af "), Qt::CaseInsensitive)
            || rest.startsWith(QStringLiteral("von "), Qt::CaseInsensitive);
        out += (wordStart && !particle) ? UpperCaseSwedish(c) : LowerCaseSwedish(c);
    }
    return out;
}
