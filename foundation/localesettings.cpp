/*
 * Builds two fixed sets of regional settings and keeps one set for the whole process behind a
 * mutex. current() hands out a copy, so a reader keeps a consistent set even while another thread
 * calls setCurrent(). Scope saves the set in force, installs its own and puts the saved one back
 * when it ends, so nested scopes must end in reverse order.
 */
#include "localesettings.h"

#include <QMutex>

namespace {

QMutex& lock()
{
    static QMutex m;
    return m;
}

LocaleSettings& stored()
{
    // Built on first use, so code that runs during static initialisation can read it too.
    static LocaleSettings s = LocaleSettings::swedish();
    return s;
}

} // namespace

LocaleSettings LocaleSettings::swedish()
{
    LocaleSettings s;
    s.shortDateFormat = QStringLiteral("yyyy-mm-dd");
    // The quoted part is literal text: 3 March 2024 becomes "den 3 mars 2024".
    s.longDateFormat = QStringLiteral("'den 'd mmmm yyyy");
    // Minutes are "nn", because "m" means month in this pattern language.
    s.shortTimeFormat = QStringLiteral("hh:nn");
    s.longTimeFormat = QStringLiteral("hh:nn:ss");
    s.dateSeparator = QLatin1Char('-');
    s.timeSeparator = QLatin1Char(':');
    s.decimalSeparator = QLatin1Char(',');
    // A no-break space, so a number such as 1 234 is not split at a line end.
    s.thousandSeparator = QChar(0x00A0);
    s.timeAMString = QString();
    s.timePMString = QString();
    s.shortMonthNames = {"jan", "feb", "mar", "apr", "maj", "jun", "jul", "aug", "sep", "okt", "nov", "dec"};
    s.longMonthNames = {"januari", "februari", "mars", "april", "maj", "juni",
                        "juli", "augusti", "september", "oktober", "november", "december"};
    s.shortDayNames = {QStringLiteral("sön"), QStringLiteral("mån"), "tis", "ons", "tor", "fre",
                       QStringLiteral("lör")};
    s.longDayNames = {QStringLiteral("söndag"), QStringLiteral("måndag"), "tisdag", "onsdag",
                      "torsdag", "fredag", QStringLiteral("lördag")};
    return s;
}

LocaleSettings LocaleSettings::english()
{
    LocaleSettings s;
    s.shortDateFormat = QStringLiteral("m/d/yyyy");
    s.longDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    s.shortTimeFormat = QStringLiteral("h:nn AMPM");
    s.longTimeFormat = QStringLiteral("h:nn:ss AMPM");
    s.dateSeparator = QLatin1Char('/');
    s.timeSeparator = QLatin1Char(':');
    s.decimalSeparator = QLatin1Char('.');
    s.thousandSeparator = QLatin1Char(',');
    s.timeAMString = QStringLiteral("AM");
    s.timePMString = QStringLiteral("PM");
    s.shortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.longMonthNames = {"January", "February", "March", "April", "May", "June",
                        "July", "August", "September", "October", "November", "December"};
    s.shortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.longDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    return s;
}

LocaleSettings LocaleSettings::current()
{
    QMutexLocker guard(&lock());
    // The copy is made before the guard releases the lock.
    return stored();
}

void LocaleSettings::setCurrent(const LocaleSettings& settings)
{
    QMutexLocker guard(&lock());
    stored() = settings;
}

LocaleSettings::Scope::Scope(const LocaleSettings& settings)
    : saved_(LocaleSettings::current())
{
    // Saving and installing lock separately. A change made by another thread while the scope lives
    // is overwritten when the destructor restores the saved set.
    LocaleSettings::setCurrent(settings);
}

LocaleSettings::Scope::~Scope() { LocaleSettings::setCurrent(saved_); }
