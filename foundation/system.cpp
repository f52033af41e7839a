/*
 * Answers who and where the program runs, tests credentials, and offers small helpers for check
 * digits, random texts, sizes and timing. The computer name override and the logon service name
 * share one mutex-guarded state, and readers get copies, so the lock is not held while PAM works.
 * The logon routines funnel into one PAM call, and what counts as a local domain follows
 * ComputerName, override included. The stopwatch keeps a single atomic start time that reading
 * leaves untouched.
 */
#include "system.h"

#include "localesettings.h"
#include "platform/pamlogon.h"
#include "prompt.h"
#include "records.h"
#include "rounding.h"
#include "text.h"
#include "textformat.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSysInfo>

#include <atomic>
#include <chrono>

#include <pwd.h>
#include <unistd.h>

namespace {

struct NameState {
    QMutex mutex;
    QString computerNameOverride;
    QString logonService = QStringLiteral("login");
};

// Created on first use, so callers need no set-up and no order of initialisation between source
// files.
NameState& names()
{
    static NameState state;
    return state;
}

// The steady clock never goes back, so changing the system's date or time does not disturb a
// measurement.
qint64 tickMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<qint64> stopwatchStart { 0 };

const char* const kDefaultRandomChars = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

} // namespace

// --- names ----------------------------------------------------------------

QString ComputerName()
{
    {
        NameState& state = names();
        QMutexLocker lock(&state.mutex);
        // An override is returned as it was set: it is neither cut at a dot nor put in upper case.
        if (!state.computerNameOverride.isEmpty())
            return state.computerNameOverride;
    }
    QString host = QSysInfo::machineHostName();
    const qsizetype dot = host.indexOf(u'.');
    if (dot >= 0)
        host.truncate(dot);
    return host.toUpper().left(49);
}

void SetComputerNameOverride(const QString& name)
{
    NameState& state = names();
    QMutexLocker lock(&state.mutex);
    // A name of blanks only trims to empty and so removes the override too.
    state.computerNameOverride = name.trimmed().left(49);
}

QString WindowsUserName()
{
    QString name;
    // The effective user decides, not the one who started the process; the environment is asked
    // only when the account database gives no name.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name)
        name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty())
        name = qEnvironmentVariable("USER");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name.left(49);
}

QString UserDomain()
{
    // A variable that is set but empty gives an empty text, not the placeholder.
    if (!qEnvironmentVariableIsSet("USERDOMAIN"))
        return QStringLiteral("%USERDOMAIN%");
    return qEnvironmentVariable("USERDOMAIN").left(29);
}

bool IsWow64()
{
    return false;
}

// --- the logon test ---------------------------------------------------------

QString LogonServiceName()
{
    NameState& state = names();
    QMutexLocker lock(&state.mutex);
    return state.logonService;
}

void SetLogonServiceName(const QString& service)
{
    NameState& state = names();
    QMutexLocker lock(&state.mutex);
    state.logonService = service.trimmed().isEmpty() ? QStringLiteral("login") : service.trimmed();
}

namespace {

bool isLocalDomain(const QString& domain)
{
    // The empty test comes first, so no computer name is looked up when no domain was given.
    return domain.isEmpty() || domain == QLatin1String(".") || TextEquals(domain, ComputerName());
}

bool tryLogon(const QString& domain, const QString& user, const QString& password)
{
    const QString account = isLocalDomain(domain) ? user : domain + u'\\' + user;
    // LogonServiceName has released the mutex before PAM is asked, so a slow logon does not block
    // other threads that need the names.
    return Platform::CheckPamLogon(LogonServiceName(), account, password);
}

} // namespace

bool CheckWindowsLogon(const QString& domain, const QString& user, const QString& password)
{
    if (password.isEmpty() || user.isEmpty())
        return false;
    if (tryLogon(domain, user, password))
        return true;
    // The unexpanded "%USERDOMAIN%" names no domain; asking with it would only
    // cost another failure delay.
    if (domain.isEmpty() && qEnvironmentVariableIsSet("USERDOMAIN")) {
        const QString userDomain = UserDomain();
        // A local USERDOMAIN would ask about the same bare account again, so the second try is
        // skipped.
        if (!isLocalDomain(userDomain))
            return tryLogon(userDomain, user, password);
    }
    return false;
}

bool CheckUserLogon(const QString& user, const QString& password)
{
    const qsizetype slash = user.indexOf(u'\\');
    if (slash < 0)
        return CheckWindowsLogon(QString(), user, password);
    // Only the first backslash splits: "A\b\c" asks for user "b\c" in domain "A", and "\anna"
    // counts as no domain given.
    return CheckWindowsLogon(user.left(slash), user.mid(slash + 1), password);
}

// --- check digits, random texts, sizes -------------------------------------------

QString CheckDigit(const QString& digits, int method)
{
    if (digits.isEmpty())
        return {};
    if (method < 1)
        method = 1;
    int weight = method == 2 ? 3 : 2;
    int sum = 0;
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        const QChar c = digits[i];
        if (c < u'0' || c > u'9')
            return {};
        int product = (c.unicode() - u'0') * weight;
        // For products 10 to 18, taking off 9 equals adding the two digits.
        if (method == 1 && product > 9)
            product -= 9;
        sum = (sum + product) % 10;
        weight = weight == 1 ? (method == 2 ? 3 : 2) : 1;
    }
    // The outer remainder turns the 10 of a zero sum into 0, keeping the result one digit.
    return QString(QChar(u'0' + (10 - sum) % 10));
}

QString LuhnCheckDigit(const QString& digits)
{
    return CheckDigit(digits, 1);
}

QString RandomText(int length, const QString& options)
{
    if (length <= 0)
        return {};
    QString alphabet = GetRecordValue(QStringLiteral("Chars"), options);
    if (alphabet.isEmpty())
        alphabet = QLatin1String(kDefaultRandomChars);
    QString result;
    result.reserve(length);
    QRandomGenerator* generator = QRandomGenerator::system();
    // Each position is drawn on its own, so characters may repeat; one listed twice in "Chars"
    // comes up twice as often.
    for (int i = 0; i < length; ++i)
        result += alphabet[qsizetype(generator->bounded(quint32(alphabet.size())))];
    return result;
}

int IndexOfText(const QString& text, const QStringList& lines)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (TextEquals(lines[i], text))
            return int(i);
    }
    return -1;
}

bool FitSizeInto(int& width, int& height, int maxWidth, int maxHeight)
{
    if (width < 1 || height < 1 || maxWidth < 1 || maxHeight < 1)
        return false;
    const double w = width;
    const double h = height;
    // The side that exceeds its limit by the larger factor decides. 200 x 100 into 100 x 100
    // compares 1 with 2, so the width becomes 100 and the height 50.
    if (h / maxHeight >= w / maxWidth) {
        width = int(RoundHalfEven(double(maxHeight) * w / h));
        height = maxHeight;
    } else {
        height = int(RoundHalfEven(double(maxWidth) * h / w));
        width = maxWidth;
    }
    return true;
}

// --- developer's aids --------------------------------------------------------

namespace {

void showCaptioned(const QString& text, const QString& caption)
{
    MsgBoxCaptionEx(text, caption, MB_OK | MB_ICONINFORMATION | MB_SYSTEMMODAL, 0);
}

} // namespace

void ShowText(const QString& text)
{
    showCaptioned(text, QStringLiteral("String"));
}

void ShowInt(qint64 number)
{
    showCaptioned(QString::number(number), QStringLiteral("Integer"));
}

void ShowBool(bool value)
{
    showCaptioned(value ? QStringLiteral("True") : QStringLiteral("False"), QStringLiteral("Boolean"));
}

void ShowFmt(const QString& format, const QVariantList& arguments)
{
    ShowText(FormatTextOrAsIs(format, arguments));
}

void StartStopwatch()
{
    stopwatchStart = tickMs();
}

qint64 StopwatchMs()
{
    return qAbs(tickMs() - stopwatchStart.load());
}

QString StopwatchText()
{
    // Format 'g' drops trailing zeros: 1500 ms gives "1.5" and 2000 ms "2", before the point is
    // replaced.
    QString number = QString::number(double(StopwatchMs()) / 1000.0, 'g', 15);
    number.replace(u'.', LocaleSettings::current().decimalSeparator);
    return number + QStringLiteral(" sek");
}

void ShowStopwatch()
{
    ShowText(StopwatchText());
}

void ShowStopwatchMs()
{
    ShowInt(StopwatchMs());
}
