/*
 * Checks person numbers, Finnish codes and date texts, and returns the verdict with the text the
 * field should show. The Check functions may open boxes; the marker functions and
 * DateTimeTextFault apply the same tests silently to stored or unsaved values. Both sides share
 * the helpers for digits, century, date and time parts, so a rule changed in a helper changes for
 * both, while a rule changed in a Check function must be repeated in its silent partner. Each
 * check tests the length before it reads single positions. Empty text is accepted.
 */
#include "records/fieldchecks.h"

#include <QDate>

#include "foundation/datetext.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/text.h"

namespace {

// One character for each remainder 0 to 30; the position is the remainder, so neither order nor
// length may change. G, I, O, Q and Z are left out.
const QString kFinnishAlphabet = QStringLiteral("0123456789ABCDEFHJKLMNPRSTUVWXY");

// An OK/Cancel information box; the check fails either way, OK sends the
// user back into the field.
FieldCheck refused(const QString& key, const QString& text, const QString& fieldText)
{
    FieldCheck result;
    result.valid = false;
    result.text = fieldText;
    // An empty key shows the text untranslated; the Finnish messages come this way.
    const QString shown = key.isEmpty() ? text : Translate(key, text);
    result.refocus = MsgBoxEx(shown, MB_OKCANCEL | MB_ICONINFORMATION, 0) == IDOK;
    return result;
}

int markerOfDigit(QChar c)
{
    // isDigit also accepts the digits of other scripts, hence the limit to ASCII.
    if (!c.isDigit() || c.unicode() > 127)
        return kMarkerNeutral;
    return (c.digitValue() % 2) ? kMarkerOdd : kMarkerEven;
}

// Knows capital letters only, so callers convert the code to upper case first.
int centuryOf(QChar sign)
{
    if (sign == QLatin1Char('+'))
        return 1800;
    if (sign == QLatin1Char('-') || (sign >= QLatin1Char('U') && sign <= QLatin1Char('Y')))
        return 1900;
    if (sign >= QLatin1Char('A') && sign <= QLatin1Char('F'))
        return 2000;
    return -1;
}

bool allDigits(const QString& text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return !text.isEmpty();
}

// A Finnish code's date, or an invalid date.
QDate finnishDate(const QString& code)
{
    // The code must have at least seven characters. "010203A" reads as 1 February 2003: day,
    // month, year, then the sign that picks 2000. QDate itself turns down days such as 31
    // February.
    const int century = centuryOf(code.at(6));
    const QString dd = code.mid(0, 2), mm = code.mid(2, 2), yy = code.mid(4, 2);
    if (century < 0 || !allDigits(dd) || !allDigits(mm) || !allDigits(yy))
        return QDate();
    return QDate(century + yy.toInt(), mm.toInt(), dd.toInt());
}

} // namespace

bool LuhnValid(const QString& tenDigits)
{
    if (tenDigits.size() != 10 || !allDigits(tenDigits))
        return false;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        // The weights run 2, 1, 2, 1 from the left, and a product above 9 loses 9, which equals
        // its digit sum: 8 doubled is 16 and counts 7. For 1212121212 each pair gives 2 + 2, in
        // all 20, so the number passes.
        int product = tenDigits.at(i).digitValue() * ((i % 2) ? 1 : 2);
        sum += product > 9 ? product - 9 : product;
    }
    return sum % 10 == 0;
}

QChar FinnishCheckCharacter(const QString& nineDigits)
{
    if (nineDigits.size() != 9 || !allDigits(nineDigits))
        return QChar();
    // 010100001 leaves 15 when divided by 31, which picks "F". Nine digits fit toLongLong, and the
    // remainder stays inside the alphabet.
    return kFinnishAlphabet.at(int(nineDigits.toLongLong() % 31));
}

FieldCheck CheckPersonNumber(const QString& text, const PersonNumberRule& rule)
{
    FieldCheck result;
    result.text = text;
    if (text.isEmpty())
        return result;
    if (rule.finnish)
        return CheckFinnishId(text);
    QString digits = text;
    digits.remove(QLatin1Char('-'));
    QString century;
    if (rule.twelveDigits) {
        if (digits.size() != 12)
            return refused(QStringLiteral("Must contain twelve digits!"), QStringLiteral("Måste innehålla tolv siffror!"), text);
        century = digits.left(2);
        if (century != QStringLiteral("18") && century != QStringLiteral("19") && century != QStringLiteral("20"))
            return refused(QStringLiteral("Not a valid socialnumber"), QStringLiteral("Felaktigt personnummer"), text);
        // The century takes no part in the check digit; it is put back in front once the ten
        // digits have passed.
        digits = digits.mid(2);
    }
    if (digits.size() != 10)
        return refused(QStringLiteral("Must contain ten digits!"), QStringLiteral("Måste innehålla tio siffror!"), text);
    if (!allDigits(digits))
        return refused(QStringLiteral("Only numerals allowed!"), QStringLiteral("Får bara innehålla siffror!"), text);
    if (!LuhnValid(digits)) {
        InfoBox(Translate(QStringLiteral("Not a valid socialnumber"), QStringLiteral("Felaktigt personnummer")));
        return refused(QStringLiteral("Not a valid socialnumber"), QStringLiteral("Felaktigt personnummer"), text);
    }
    // 1212121212 becomes 121212-1212, or 19121212-1212 with century 19, however the user placed
    // the hyphens.
    QString formatted = rule.withoutSeparator ? digits : digits.left(6) + QLatin1Char('-') + digits.mid(6);
    if (rule.twelveDigits)
        formatted.prepend(century);
    result.text = formatted;
    // Counted from the end, the last but one is the ninth of the ten digits, with or without
    // century and hyphen: in 121212-1212 it is 1, so odd.
    result.marker = markerOfDigit(formatted.at(formatted.size() - 2));
    return result;
}

FieldCheck CheckFinnishId(const QString& text)
{
    FieldCheck result;
    result.text = text;
    const QString code = UpperCaseSwedish(text);
    if (code.isEmpty())
        return result;
    if (code.size() != 11)
        return refused(QString(), QStringLiteral("Måste innehålla elva siffror!"), text);
    // Tested apart from the date, which would fail too, to give the sign its own message. Nothing
    // is asked here: the focus goes back in any case.
    if (centuryOf(code.at(6)) < 0) {
        InfoBox(QStringLiteral("Felaktigt århundrade, tecken 7 måste vara \"+, -, U-Y eller A-F\"."));
        result.valid = false;
        result.refocus = true;
        return result;
    }
    if (!finnishDate(code).isValid())
        return refused(QString(), QStringLiteral("Felaktigt datum."), text);
    // The date and the individual number without the sign between them. Once these are all digits,
    // FinnishCheckCharacter cannot return a null character below.
    const QString nine = code.left(6) + code.mid(7, 3);
    if (!allDigits(nine))
        return refused(QString(), QStringLiteral("Felaktigt personnr."), text);
    const QChar expected = FinnishCheckCharacter(nine);
    if (code.at(10) != expected) {
        const QString message = QStringLiteral("Felaktig kontrollsiffra (%1).").arg(expected);
        InfoBox(message);
        return refused(QString(), message, text);
    }
    // An accepted code goes back in upper case; a refused one keeps the user's spelling.
    result.text = code;
    result.marker = markerOfDigit(code.at(9));
    return result;
}

int SwedishPersonNumberMarker(const QString& text)
{
    if (text.isEmpty())
        return kMarkerNeutral;
    QString digits = text;
    // Stored values may also be divided by slashes or points, and may have a century or not,
    // whatever the field's rule says.
    digits.remove(QLatin1Char('-')).remove(QLatin1Char('/')).remove(QLatin1Char('.'));
    if (digits.size() == 12) {
        const QString century = digits.left(2);
        if (century != QStringLiteral("18") && century != QStringLiteral("19") && century != QStringLiteral("20"))
            return kMarkerNeutral;
        digits = digits.mid(2);
    }
    // Also turns down any length other than ten, so position 8 below exists.
    if (!LuhnValid(digits))
        return kMarkerNeutral;
    return markerOfDigit(digits.at(8));
}

int FinnishIdMarker(const QString& text)
{
    const QString code = UpperCaseSwedish(text);
    // The length must come first: the other two tests read position 6.
    if (code.size() != 11 || centuryOf(code.at(6)) < 0 || !finnishDate(code).isValid())
        return kMarkerNeutral;
    const QString nine = code.left(6) + code.mid(7, 3);
    if (!allDigits(nine) || code.at(10) != FinnishCheckCharacter(nine))
        return kMarkerNeutral;
    return markerOfDigit(code.at(9));
}

namespace {

bool timePartInRange(const QString& text, int high)
{
    if (!IsIntegerText(text))
        return false;
    const int value = text.toInt();
    // The lower bound matters because a signed text counts as an integer text.
    return value >= 0 && value <= high;
}

// The time part after the first space, read the way the check reads it.
struct TimeParts {
    QString hours, minutes = QStringLiteral("0"), seconds;
    bool valid() const
    {
        return timePartInRange(hours, 23) && timePartInRange(minutes, 59)
            && (seconds.isEmpty() || timePartInRange(seconds, 59));
    }
};

// With colons the parts are cut at them, and anything after a third colon is dropped. Without one,
// up to two characters are hours alone, and longer texts are cut by position: "1230" gives 12 and
// 30, "123045" gives 12, 30 and 45. Minutes not given stay "0", seconds stay empty; the ranges are
// left to valid().
TimeParts timePartsOf(const QString& t)
{
    TimeParts p;
    if (t.contains(QLatin1Char(':'))) {
        p.hours = TextBefore(QStringLiteral(":"), t);
        p.minutes = TextAfter(QStringLiteral(":"), t);
        if (p.minutes.contains(QLatin1Char(':'))) {
            p.seconds = TextAfter(QStringLiteral(":"), p.minutes);
            if (p.seconds.contains(QLatin1Char(':')))
                p.seconds = TextBefore(QStringLiteral(":"), p.seconds);
            p.minutes = TextBefore(QStringLiteral(":"), p.minutes);
        }
    } else if (t.size() < 3) {
        p.hours = t;
    } else {
        p.hours = t.left(2);
        p.minutes = t.mid(2);
        if (p.minutes.size() >= 3) {
            p.seconds = p.minutes.mid(2);
            p.minutes = p.minutes.left(2);
        }
    }
    return p;
}

QString notADate() { return Translate(QStringLiteral("Not a valid date"), QStringLiteral("Felaktigt datum")); }
QString notATime() { return Translate(QStringLiteral("Not a valid time"), QStringLiteral("Felaktig tid")); }

} // namespace

QString DateTimeTextFault(const QString& text)
{
    if (text.isEmpty())
        return QString();
    if (!IsDateTimeText(DatePartOf(text)))
        return notADate();
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    // A blank with nothing behind it counts as a date without a time, as in CheckDateTimeText.
    if (space < 0 || space + 1 == text.size())
        return QString();
    return timePartsOf(text.mid(space + 1)).valid() ? QString() : notATime();
}

QString RefusedDateMessage(const QString& fault, const QString& caption)
{
    // The two-argument arg fills both places in one pass, so a caption that itself contains "%1"
    // is shown unchanged.
    return QStringLiteral("%1 i \"%2\": rätta eller töm fältet.").arg(fault, caption);
}

FieldCheck CheckDateTimeText(const QString& text)
{
    FieldCheck result;
    result.text = text;
    if (text.isEmpty())
        return result;
    const QString datePart = DatePartOf(text);
    if (!IsDateTimeText(datePart)) {
        result.valid = false;
        // After Cancel the check goes on to the time part, so a second box can follow; valid stays
        // false and the text is not completed.
        if (MsgBoxEx(notADate(), MB_OKCANCEL | MB_ICONINFORMATION, 0) == IDOK) {
            result.refocus = true;
            return result;
        }
    }
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    if (space < 0)
        return result;
    const QString t = text.mid(space + 1);
    if (t.isEmpty()) {
        // Drops the blank left behind an accepted date.
        if (result.valid)
            result.text = datePart;
        return result;
    }
    const TimeParts parts = timePartsOf(t);
    if (!parts.valid()) {
        result.valid = false;
        result.refocus = MsgBoxEx(notATime(), MB_OKCANCEL | MB_ICONINFORMATION, 0) == IDOK;
        return result;
    }
    // A refused date keeps the text as typed.
    if (!result.valid)
        return result;
    // "12:30" and "12:30:45" are complete and stay as typed.
    if ((t.size() == 5 || t.size() == 8) && t.contains(QLatin1Char(':')))
        return result;
    // "9:5" becomes "09:05" and "123045" becomes "12:30:45"; seconds are added only when given.
    auto two = [](const QString& part) { return part.size() < 2 ? PadLeft(2, part, false, QLatin1Char('0')) : part; };
    QString time = two(parts.hours) + QLatin1Char(':') + two(parts.minutes);
    if (!parts.seconds.isEmpty())
        time += QLatin1Char(':') + two(parts.seconds);
    result.text = datePart + QLatin1Char(' ') + time;
    return result;
}
