/*
 * Resolves directory settings, opens a bound LDAP connection and turns search results into text,
 * either as one record for a single user or as rows for an import. Both lookups take the same
 * path: CurrentDirectorySettings, then connectDirectory, then searchBase, then the search itself,
 * with entryValues converting what comes back. Each works on its own copy of the settings and its
 * own connection; the state they share is the settings override, guarded by a mutex. Inside the
 * connection the order is fixed: options, connect, StartTLS, bind. Failures travel as a false or
 * empty result plus an optional error text, and the unique_ptr handles release the libldap objects
 * on each early return.
 */
#include "data/directorylookup.h"

#include "foundation/inifile.h"
#include "foundation/records.h"

#include <QDateTime>
#include <QMutex>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QTimeZone>

#include <ldap.h>
#include <netdb.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kSection = QStringLiteral("Katalog");

// settings is empty until SetDirectorySettings fills it, and empty means that the ini file
// decides. Hold mutex for each access, since lookups may run on several threads.
struct SettingsOverride {
    QMutex mutex;
    std::optional<DirectorySettings> settings;
};

SettingsOverride& settingsOverride()
{
    // A function-local static is constructed on first use, and C++ makes that construction
    // thread-safe, so callers need no setup step.
    static SettingsOverride instance;
    return instance;
}

// The client library writes to its socket with write(): a server that drops
// the connection would end the program with SIGPIPE. For the length of a
// lookup the signal is blocked on this thread, and one it raised is taken
// back before the mask is restored.
class SigPipeGuard {
public:
    SigPipeGuard()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        // sigpending also reports signals pending for the whole process. A SIGPIPE that was
        // already waiting belongs to someone else, and the destructor must not consume it.
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        // saved_ receives the thread's previous mask, so a SIGPIPE block that the caller had
        // already set survives the guard.
        pthread_sigmask(SIG_BLOCK, &pipe_, &saved_);
    }
    ~SigPipeGuard()
    {
        if (!alreadyPending_) {
            sigset_t pending;
            sigemptyset(&pending);
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                // A zero timeout makes sigtimedwait poll: it removes the pending signal and
                // returns at once instead of waiting.
                const timespec now {};
                sigtimedwait(&pipe_, nullptr, &now);
            }
        }
        // This has to come last. Unblocking while a SIGPIPE from the lookup is still pending would
        // deliver it and end the program under the default action.
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }
    // A copy would restore the signal mask a second time, possibly after other code had changed
    // it.
    SigPipeGuard(const SigPipeGuard&) = delete;
    SigPipeGuard& operator=(const SigPipeGuard&) = delete;

private:
    sigset_t pipe_;
    sigset_t saved_;
    bool alreadyPending_ = false;
};

// --- libldap handles -----------------------------------------------------------

struct LdapDeleter {
    // Sends the unbind, closes the socket and frees the handle. unique_ptr skips the deleter for a
    // null pointer, so a handle that was never created needs no special case.
    void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
using LdapPtr = std::unique_ptr<LDAP, LdapDeleter>;

struct MessageDeleter {
    void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
using MessagePtr = std::unique_ptr<LDAPMessage, MessageDeleter>;

// unique_ptr<berval*> holds a berval**, the null-terminated array from ldap_get_values_len. The
// library call frees both the array and the values in it, which a plain delete would not.
struct ValuesDeleter {
    void operator()(berval** values) const { ldap_value_free_len(values); }
};
using ValuesPtr = std::unique_ptr<berval*, ValuesDeleter>;

// The library's text for a result code, with the server's diagnostic when it
// sent one. Neither ever holds the bind password.
QString ldapError(LDAP* ld, int rc)
{
    QString text = QString::fromUtf8(ldap_err2string(rc));
    char* diagnostic = nullptr;
    // ld may be null, in which case only the generic text for rc is returned. The option hands out
    // an allocated copy of the diagnostic, hence the ldap_memfree below.
    if (ld && ldap_get_option(ld, LDAP_OPT_DIAGNOSTIC_MESSAGE, &diagnostic) == LDAP_OPT_SUCCESS
        && diagnostic) {
        const QString more = QString::fromUtf8(diagnostic).trimmed();
        if (!more.isEmpty())
            text += QStringLiteral(" (") + more + u')';
        ldap_memfree(diagnostic);
    }
    return text;
}

// Writes the text if the caller wants one and returns false, so a bool function can end with
// "return fail(...)". Functions that return a handle ignore the result and return {} themselves.
// It keeps only the pointer, so the QString must outlive it.
class Failure {
public:
    explicit Failure(QString* error)
        : error_(error)
    {
    }
    bool operator()(const QString& text) const
    {
        if (error_)
            *error_ = text;
        return false;
    }

private:
    QString* error_;
};

// Attribute descriptions as RFC 4512 allows them: a name (letter, then
// letters, digits, hyphens) or a numeric OID, each optionally with ";option"s.
// Anything else is left out of the request rather than failing the search.
bool isAttributeDescription(const QString& name)
{
    if (name.isEmpty() || name.size() > 256)
        return false;
    // split keeps empty parts, so "mail;" and "a;;b" are rejected by the empty check below.
    // "userCertificate;binary" gives two parts that both pass.
    const QStringList parts = name.split(u';');
    for (int i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part.isEmpty())
            return false;
        const bool numeric = i == 0 && part[0].isDigit();
        for (const QChar c : part) {
            // The ASCII test must come first, because isDigit and isLetterOrNumber also accept
            // characters of other scripts.
            const bool ascii = c.unicode() < 128;
            if (!ascii)
                return false;
            if (numeric ? !(c.isDigit() || c == u'.') : !(c.isLetterOrNumber() || c == u'-'))
                return false;
        }
        if (!numeric && !part[0].isLetter())
            return false;
    }
    return true;
}

// Attribute names are compared without regard to case, because the caller's spelling is used here
// and LDAP treats the names as case-insensitive.
bool isTimeAttribute(const QString& name)
{
    static const QStringList names = { QStringLiteral("whenChanged"), QStringLiteral("whenCreated"),
        QStringLiteral("modifyTimeStamp"), QStringLiteral("createTimeStamp") };
    return names.contains(name, Qt::CaseInsensitive);
}

// GeneralizedTime ("20240115083000.0Z") as local "yyyy-mm-dd hh:nn:ss", the
// system's date-time text; anything else stays as it came.
QString timeText(const QString& value)
{
    // Fractions of a second are matched but dropped. A value with an offset such as "+0100"
    // instead of "Z" does not match and is returned unchanged.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(\\d{2})(?:[.,]\\d+)?Z$"));
    const QRegularExpressionMatch match = pattern.match(value);
    if (!match.hasMatch())
        return value;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    const QTime time(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt());
    // The pattern checks only digits, so month 13 or second 60 gets this far. Such a value is
    // returned as it came rather than as an empty text.
    if (!date.isValid() || !time.isValid())
        return value;
    // The captures are taken as UTC and then shifted: "20240115083000.0Z" becomes "2024-01-15
    // 09:30:00" on a machine one hour ahead of UTC.
    return QDateTime(date, time, QTimeZone::utc())
        .toLocalTime()
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A value as text: UTF-8 as it is, other bytes (GUIDs, SIDs) as hexadecimal.
QString valueText(const berval* value)
{
    // The explicit length matters, since a binary value may contain zero bytes and would otherwise
    // be cut at the first one.
    const QByteArray bytes(value->bv_val, qsizetype(value->bv_len));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy object, and converting it to QString does the work. hasError therefore
    // tells something only after this line.
    QString text = decoder.decode(bytes);
    // Bytes can be valid UTF-8 and still be binary: 01 00 decodes without error, but the NUL gives
    // it away and the result is "0100".
    if (decoder.hasError() || text.contains(QChar(0)))
        return QString::fromLatin1(bytes.toHex().toUpper());
    return text;
}

// Checks each address in a blank-separated list and stores the first offending one in bad, or the
// whole input when the list is empty. bad must not be null, as it is written without a check.
bool validServerList(const QString& server, QString* bad)
{
    const QStringList uris = server.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (uris.isEmpty()) {
        *bad = server;
        return false;
    }
    for (const QString& uri : uris) {
        LDAPURLDesc* description = nullptr;
        const QByteArray bytes = uri.toUtf8();
        if (ldap_url_parse(bytes.constData(), &description) != LDAP_URL_SUCCESS) {
            *bad = uri;
            return false;
        }
        // The scheme is copied into a QString before the description is freed, because lud_scheme
        // points into that description.
        const QString scheme = QString::fromUtf8(description->lud_scheme);
        ldap_free_urldesc(description);
        // The URL parser accepts more than these two schemes, for example "ldapi", so a successful
        // parse is not enough.
        if (scheme.compare(QLatin1String("ldap"), Qt::CaseInsensitive) != 0
            && scheme.compare(QLatin1String("ldaps"), Qt::CaseInsensitive) != 0) {
            *bad = uri;
            return false;
        }
    }
    return true;
}

bool allLdaps(const QString& server)
{
    const QStringList uris = server.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& uri : uris) {
        if (!uri.startsWith(QLatin1String("ldaps://"), Qt::CaseInsensitive))
            return false;
    }
    return !uris.isEmpty();
}

// Must run before ldap_connect, as the time-outs and TLS options are meant to govern that
// connection. The first option that is refused ends the set-up, so no connection is made with only
// part of them in force.
bool setOptions(LDAP* ld, const DirectorySettings& settings, QString* error)
{
    const Failure fail(error);
    const int version = LDAP_VERSION3;
    timeval timeout {};
    // The range is enforced here as well as in fromIni, because settings installed by
    // SetDirectorySettings do not pass through fromIni: 0 becomes 1 and 1000 becomes 300.
    timeout.tv_sec = std::clamp(settings.timeoutSeconds, 1, 300);
    // A domain answers searches at its root with referrals to other
    // partitions; following them would bind to servers nobody configured.
    if (ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version) != LDAP_OPT_SUCCESS
        || ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF) != LDAP_OPT_SUCCESS
        || ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &timeout) != LDAP_OPT_SUCCESS
        || ldap_set_option(ld, LDAP_OPT_TIMEOUT, &timeout) != LDAP_OPT_SUCCESS)
        return fail(QStringLiteral("Katalogen: anslutningen kan inte ställas in"));

    // Per connection, so that no ldap.conf or environment can relax the
    // certificate check.
    const int demand = LDAP_OPT_X_TLS_DEMAND;
    const int minimum = LDAP_OPT_X_TLS_PROTOCOL_TLS1_2;
    if (ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand) != LDAP_OPT_SUCCESS
        || ldap_set_option(ld, LDAP_OPT_X_TLS_PROTOCOL_MIN, &minimum) != LDAP_OPT_SUCCESS)
        return fail(QStringLiteral("Katalogen: TLS kan inte ställas in"));
    if (!settings.caCertFile.isEmpty()) {
        const QByteArray file = settings.caCertFile.toLocal8Bit();
        if (ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, file.constData()) != LDAP_OPT_SUCCESS)
            return fail(QStringLiteral("Katalogen: CA-filen kan inte användas: %1").arg(settings.caCertFile));
    }
    // Zero asks for a client-side context. Creating the new context must follow the other TLS
    // options, because it is built from their values at this moment; an option set later would not
    // reach it.
    const int server = 0;
    if (ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &server) != LDAP_OPT_SUCCESS)
        return fail(
            QStringLiteral("Katalogen: TLS kan inte ställas in (CA-filen %1)").arg(settings.caCertFile));
    return true;
}

// Search with the connection's timeout; a size limit reached still delivers
// the entries found.
int search(LDAP* ld, const QByteArray& base, int scope, const QByteArray& filter,
    const std::vector<QByteArray>& attributes, int sizeLimit, int timeoutSeconds, MessagePtr& result)
{
    std::vector<char*> names;
    // The library's signature wants char* although it does not write to the names. The pointers
    // refer to the caller's byte arrays, which stay alive during this synchronous call.
    for (const QByteArray& name : attributes)
        names.push_back(const_cast<char*>(name.constData()));
    // The library finds the end of the attribute list by this null pointer.
    names.push_back(nullptr);
    timeval timeout {};
    timeout.tv_sec = std::clamp(timeoutSeconds, 1, 300);
    LDAPMessage* message = nullptr;
    const int rc = ldap_search_ext_s(ld, base.constData(), scope, filter.constData(), names.data(), 0,
        nullptr, nullptr, &timeout, sizeLimit, &message);
    // Ownership is taken before rc is examined, because a failed search can deliver a message too.
    // The reset also frees the previous message in result, so entry pointers taken from it become
    // invalid.
    result.reset(message);
    if (rc == LDAP_SIZELIMIT_EXCEEDED && message)
        return LDAP_SUCCESS;
    return rc;
}

// An attribute that the entry lacks gives an empty list, not an error. The values array ends with
// a null pointer, which stops the loop.
QStringList entryValues(LDAP* ld, LDAPMessage* entry, const QByteArray& attribute)
{
    QStringList texts;
    ValuesPtr values(ldap_get_values_len(ld, entry, attribute.constData()));
    if (!values)
        return texts;
    for (berval** value = values.get(); *value; ++value)
        texts.append(valueText(*value));
    return texts;
}

// The connection bound as the settings say, TLS started where it must be.
LdapPtr connectDirectory(const DirectorySettings& settings, QString* error)
{
    const Failure fail(error);
    QString server = settings.server.trimmed();
    if (server.isEmpty()) {
        const QString domain = WorkstationDomain();
        if (domain.isEmpty()) {
            fail(QStringLiteral("Ingen katalogserver är angiven och datorn hör inte till någon domän"));
            return {};
        }
        server = QStringLiteral("ldap://") + domain;
    }
    // The address is checked even when it was built from the domain name, before the library gets
    // to see it.
    QString bad;
    if (!validServerList(server, &bad)) {
        fail(QStringLiteral("Ogiltig katalogadress: %1").arg(bad));
        return {};
    }
    const bool implicitTls = allLdaps(server);
    const bool sendsPassword = !settings.bindPassword.isEmpty();
    if (sendsPassword && settings.tls == DirectorySettings::Tls::Off && !implicitTls) {
        fail(QStringLiteral("Katalogens lösenord skickas bara över en krypterad förbindelse "
                            "(StartTLS eller ldaps://)"));
        return {};
    }

    LDAP* raw = nullptr;
    const QByteArray uri = server.toUtf8();
    // This only creates the handle; the network is first touched by ldap_connect. That leaves room
    // for setOptions in between.
    int rc = ldap_initialize(&raw, uri.constData());
    LdapPtr ld(raw);
    if (rc != LDAP_SUCCESS || !ld) {
        fail(QStringLiteral("Katalogen: %1: %2").arg(server, QString::fromUtf8(ldap_err2string(rc))));
        return {};
    }
    if (!setOptions(ld.get(), settings, error))
        return {};
    // Connecting explicitly, instead of letting the bind do it, separates an unreachable server
    // from a refused login. It also lets ldap_tls_inplace below see the real state of the
    // connection.
    rc = ldap_connect(ld.get());
    if (rc != LDAP_SUCCESS) {
        fail(QStringLiteral("Katalogen svarar inte: %1: %2").arg(server, ldapError(ld.get(), rc)));
        return {};
    }
    if (settings.tls == DirectorySettings::Tls::StartTls && !ldap_tls_inplace(ld.get())) {
        rc = ldap_start_tls_s(ld.get(), nullptr, nullptr);
        if (rc != LDAP_SUCCESS) {
            fail(QStringLiteral("Katalogen: StartTLS misslyckades: %1").arg(ldapError(ld.get(), rc)));
            return {};
        }
    }

    const QByteArray dn = settings.bindDn.toUtf8();
    // credentials points into this array, so it must stay unchanged until the bind has returned.
    QByteArray password = settings.bindPassword.toUtf8();
    berval credentials {};
    credentials.bv_val = password.data();
    credentials.bv_len = ber_len_t(password.size());
    // An empty DN is passed as null; together with a zero-length password that is an anonymous
    // bind.
    rc = ldap_sasl_bind_s(ld.get(), dn.isEmpty() ? nullptr : dn.constData(), LDAP_SASL_SIMPLE, &credentials,
        nullptr, nullptr, nullptr);
    // Overwrites the UTF-8 copy right after its last use, before the result is examined, so the
    // failure path is covered as well.
    password.fill('\0');
    if (rc != LDAP_SUCCESS) {
        fail(QStringLiteral("Katalogen: inloggningen som %1 misslyckades: %2")
                 .arg(dn.isEmpty() ? QStringLiteral("anonym") : settings.bindDn, ldapError(ld.get(), rc)));
        return {};
    }
    return ld;
}

// The search base: the setting, else what the root DSE names. Reading the
// root DSE and then the base entry proves the directory answers.
bool searchBase(LDAP* ld, const DirectorySettings& settings, QByteArray& base, QString* error)
{
    const Failure fail(error);
    MessagePtr result;
    // An empty base with base scope addresses the root DSE. It is read even when settings.baseDn
    // is set, as a first test that the server answers queries.
    int rc = search(ld, QByteArray(), LDAP_SCOPE_BASE, "(objectClass=*)",
        { "defaultNamingContext", "namingContexts" }, 0, settings.timeoutSeconds, result);
    LDAPMessage* root = rc == LDAP_SUCCESS ? ldap_first_entry(ld, result.get()) : nullptr;
    // A search can succeed and still return no entry, for instance when access is restricted. The
    // error text needs a code, so that case is reported as "no such object".
    if (!root)
        return fail(QStringLiteral("Katalogen: rot-DSE kan inte läsas: %1")
                        .arg(ldapError(ld, rc == LDAP_SUCCESS ? LDAP_NO_SUCH_OBJECT : rc)));
    QString baseDn = settings.baseDn.trimmed();
    if (baseDn.isEmpty()) {
        const QStringList defaults = entryValues(ld, root, "defaultNamingContext");
        const QStringList contexts = entryValues(ld, root, "namingContexts");
        // defaultNamingContext wins where the server offers it. Otherwise the first naming context
        // is used, and value(0) gives an empty string when there is none.
        baseDn = !defaults.isEmpty() ? defaults.first() : contexts.value(0);
    }
    if (baseDn.isEmpty())
        return fail(QStringLiteral("Katalogen anger ingen namnkontext att söka i"));
    base = baseDn.toUtf8();

    // Attribute "1.1" asks for no attributes, since only the entry's existence matters. Reusing
    // result frees the root DSE message, so root must not be used from here on.
    rc = search(ld, base, LDAP_SCOPE_BASE, "(objectClass=*)", { "1.1" }, 0, settings.timeoutSeconds, result);
    if (rc != LDAP_SUCCESS || !ldap_first_entry(ld, result.get()))
        return fail(QStringLiteral("Katalogen: %1 kan inte läsas: %2")
                        .arg(baseDn, ldapError(ld, rc == LDAP_SUCCESS ? LDAP_NO_SUCH_OBJECT : rc)));
    return true;
}

} // namespace

// --- settings --------------------------------------------------------------------

DirectorySettings DirectorySettings::fromIni()
{
    DirectorySettings settings;
    settings.server = ReadSetting(kSection, QStringLiteral("Server"), QString());
    settings.baseDn = ReadSetting(kSection, QStringLiteral("BaseDN"), QString());
    settings.bindDn = ReadSetting(kSection, QStringLiteral("BindDN"), QString());
    settings.bindPassword = ReadSettingDecrypted(kSection, QStringLiteral("BindPassword"), QString());
    // Only the word "Off" turns TLS off; a mistyped value keeps it on.
    const QString tls = ReadSetting(kSection, QStringLiteral("TLS"), QStringLiteral("StartTLS"));
    settings.tls = tls.compare(QLatin1String("Off"), Qt::CaseInsensitive) == 0 ? Tls::Off : Tls::StartTls;
    settings.caCertFile = ReadSetting(kSection, QStringLiteral("CACertFile"), QString());
    settings.timeoutSeconds = std::clamp(ReadSettingInt(kSection, QStringLiteral("Timeout"), 10), 1, 300);
    return settings;
}

// Replaces the settings as a whole: fields left at their defaults are not filled in from the ini
// file. A lookup that is already running keeps the copy it started with.
void SetDirectorySettings(const DirectorySettings& settings)
{
    SettingsOverride& state = settingsOverride();
    QMutexLocker lock(&state.mutex);
    state.settings = settings;
}

void ResetDirectorySettings()
{
    SettingsOverride& state = settingsOverride();
    QMutexLocker lock(&state.mutex);
    state.settings.reset();
}

DirectorySettings CurrentDirectorySettings()
{
    {
        // The inner block releases the mutex before the ini file is read, so a slow read does not
        // hold up other threads. The return copies the settings while the lock is still held.
        SettingsOverride& state = settingsOverride();
        QMutexLocker lock(&state.mutex);
        if (state.settings)
            return *state.settings;
    }
    return DirectorySettings::fromIni();
}

// --- lookup ------------------------------------------------------------------------

QString EscapeLdapFilterValue(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    // One pass over the input keeps the inserted backslashes from being escaped again: "a*(b)"
    // becomes "a\2a\28b\29".
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'*':
            escaped += QLatin1String("\\2a");
            break;
        case u'(':
            escaped += QLatin1String("\\28");
            break;
        case u')':
            escaped += QLatin1String("\\29");
            break;
        case u'\\':
            escaped += QLatin1String("\\5c");
            break;
        case 0:
            escaped += QLatin1String("\\00");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

void LookupDirectoryUser(const QString& account, const QString& attributeList, const QString& separator,
    QString& record, QString* error)
{
    record.clear();
    if (error)
        error->clear();
    // An empty account returns with record and error both empty and without opening a connection.
    // A list with no usable attribute name ends the same way below.
    if (account.isEmpty())
        return;
    const QString list = attributeList.isEmpty() ? kDefaultDirectoryAttributes : attributeList;
    QStringList names;
    for (const QString& name : list.split(u';')) {
        const QString trimmed = name.trimmed();
        if (isAttributeDescription(trimmed))
            names.append(trimmed);
    }
    if (names.isEmpty())
        return;

    const DirectorySettings settings = CurrentDirectorySettings();
    // Must be declared before ld. Locals are destroyed in reverse order, so the unbind, which
    // writes to the socket, still happens while SIGPIPE is blocked.
    const SigPipeGuard noSigPipe;
    LdapPtr ld = connectDirectory(settings, error);
    if (!ld)
        return;
    QByteArray base;
    if (!searchBase(ld.get(), settings, base, error))
        return;

    const QString value = EscapeLdapFilterValue(account);
    // One arg call replaces both occurrences of %1 and does not scan the inserted text again.
    // Account "user1" gives (&(CN=*)(|(sAMAccountName=user1)(userPrincipalName=user1))).
    const QString filter = QStringLiteral("(&(CN=*)(|(sAMAccountName=%1)(userPrincipalName=%1)))").arg(value);
    // Kept parallel to names: index i in both stands for the same attribute, which the loop over
    // the entry relies on.
    std::vector<QByteArray> requested;
    for (const QString& name : names)
        requested.push_back(name.toUtf8());
    MessagePtr result;
    // With a size limit of 1, two matching users make the server report an exceeded limit. search
    // turns that into success, and the first entry delivered is used.
    const int rc = search(
        ld.get(), base, LDAP_SCOPE_SUBTREE, filter.toUtf8(), requested, 1, settings.timeoutSeconds, result);
    if (rc != LDAP_SUCCESS) {
        if (error)
            *error = QStringLiteral("Katalogen: sökningen misslyckades: %1").arg(ldapError(ld.get(), rc));
        return;
    }
    LDAPMessage* entry = ldap_first_entry(ld.get(), result.get());
    if (!entry) {
        if (error)
            *error = QStringLiteral("Användaren %1 finns inte i katalogen").arg(account);
        return;
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        QStringList values = entryValues(ld.get(), entry, requested[size_t(i)]);
        if (isTimeAttribute(names[i])) {
            for (QString& text : values)
                text = timeText(text);
        }
        QString joined = values.join(separator);
        // Tested after joining, so a TAB or line break in the separator is flattened along with
        // those in the values.
        if (joined.contains(u'\t') || joined.contains(u'\r') || joined.contains(u'\n'))
            joined = FlattenLines(joined);
        record = SetRecordValue(names[i], joined, record);
    }
}

QString WorkstationDomain()
{
    char host[256] = {};
    // One byte is held back, so the zeroed buffer stays terminated even if a long host name is cut
    // off.
    if (gethostname(host, sizeof host - 1) != 0)
        return {};
    QString name = QString::fromLocal8Bit(host);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* info = nullptr;
    // If the resolver fails, the plain host name is kept; it may itself contain the domain.
    if (getaddrinfo(host, nullptr, &hints, &info) == 0 && info) {
        if (info->ai_canonname)
            name = QString::fromLocal8Bit(info->ai_canonname);
        freeaddrinfo(info);
    }
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0)
        return {};
    // "pc1.corp.example" gives "corp.example", while "pc1" has no dot and has already returned
    // empty.
    const QString domain = name.mid(dot + 1);
    // "localdomain" and the like name no directory.
    if (domain.isEmpty() || domain.compare(QLatin1String("localdomain"), Qt::CaseInsensitive) == 0
        || domain.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0)
        return {};
    return domain;
}

// --- attribute vocabulary ------------------------------------------------------------

QString DirectoryAttributeList(const QString& options)
{
    static const QStringList standard = { QStringLiteral("sAMAccountName"), QStringLiteral("sAMAccountType"),
        QStringLiteral("assistant"), QStringLiteral("company"), QStringLiteral("department"),
        QStringLiteral("displayName"), QStringLiteral("division"), QStringLiteral("employeeID"),
        QStringLiteral("employeeType"), QStringLiteral("facsimileTelephoneNumber"),
        QStringLiteral("givenName"), QStringLiteral("homePhone"), QStringLiteral("homePostalAddress"),
        QStringLiteral("houseIdentifier"), QStringLiteral("info"), QStringLiteral("initials"),
        QStringLiteral("mail"), QStringLiteral("middleName"), QStringLiteral("mobile"),
        QStringLiteral("modifyTimeStamp"), QStringLiteral("name"), QStringLiteral("pager"),
        QStringLiteral("physicalDeliveryOfficeName"), QStringLiteral("postalCode"),
        QStringLiteral("preferredDeliveryMethod"), QStringLiteral("primaryTelexNumber"),
        QStringLiteral("secretary"), QStringLiteral("sn"), QStringLiteral("street"),
        QStringLiteral("streetAddress"), QStringLiteral("telephoneNumber"), QStringLiteral("title"),
        QStringLiteral("userPrincipalName"), QStringLiteral("whenChanged"), QStringLiteral("whenCreated") };
    static const QStringList extended = { QStringLiteral("otherHomePhone"), QStringLiteral("otherIpPhone"),
        QStringLiteral("otherMailbox"), QStringLiteral("otherMobile"), QStringLiteral("otherTelephone"),
        QStringLiteral("postalAddress"), QStringLiteral("postOfficeBox") };

    const QString fieldTypes = GetRecordValue(QStringLiteral("FieldTypes"), options);
    const auto is
        = [&](const char* word) { return fieldTypes.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    QStringList names;
    // FieldTypes that match none of the known words leave names empty, so the result is an empty
    // string.
    if (fieldTypes.isEmpty() || is("All") || is("Standard"))
        names += standard;
    if (is("All") || is("Extended"))
        names += extended;
    if (GetRecordValue(QStringLiteral("asSqlFields"), options) == QLatin1String("1")) {
        // "Extended" as SQL fields starts "postOfficeBox, postalAddress" and ends with
        // "otherHomePhone". The non-const begin() detaches names from the static list it may share
        // data with, so the static order is not changed.
        std::reverse(names.begin(), names.end());
        return names.join(QStringLiteral(", "));
    }
    QString result;
    // The last name gets a TAB too, so code that splits the result sees an empty final part.
    for (const QString& name : names)
        result += name + u'\t';
    return result;
}

QString DirectoryAttributeNames(bool asSqlFields)
{
    // The option is passed as a TAB-terminated key=value record, the form that GetRecordValue
    // reads. FieldTypes is absent, which selects the standard names.
    return DirectoryAttributeList(asSqlFields ? QStringLiteral("asSqlFields=1\t") : QString());
}

// --- searches of the recipient import --------------------------------------------------

bool DirectoryAddressParts(const QString& address, QString& uri, QString& baseDn, QString* error)
{
    const Failure fail(error);
    QString rest = address.trimmed();
    // An address quoted like an SQL string loses its outer quotes, and doubled quotes inside
    // become single ones.
    if (rest.size() >= 2 && rest.startsWith(u'\'') && rest.endsWith(u'\''))
        rest = rest.mid(1, rest.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    QString scheme = QStringLiteral("ldap");
    if (rest.startsWith(QLatin1String("LDAPS://"), Qt::CaseInsensitive)) {
        scheme = QStringLiteral("ldaps");
        rest = rest.mid(8);
    } else if (rest.startsWith(QLatin1String("LDAP://"), Qt::CaseInsensitive)) {
        rest = rest.mid(7);
    }
    QString host;
    const qsizetype slash = rest.indexOf(u'/');
    if (slash >= 0) {
        host = rest.left(slash).trimmed();
        baseDn = rest.mid(slash + 1).trimmed();
    } else if (rest.contains(u'=')) {
        baseDn = rest.trimmed();
    } else {
        host = rest.trimmed();
        baseDn.clear();
    }
    if (host.isEmpty()) {
        // A serverless address: the configured server, else the domain.
        const QString configured = CurrentDirectorySettings().server.trimmed();
        if (!configured.isEmpty()) {
            // The configured value is taken as it stands, including its own scheme and possibly
            // several addresses. connectDirectory checks it later.
            uri = configured;
            return true;
        }
        const QString domain = WorkstationDomain();
        if (domain.isEmpty())
            return fail(QStringLiteral("Adressen %1 anger ingen server och datorn hör inte till någon domän").arg(address));
        host = domain;
    }
    if (host.endsWith(QLatin1String(":636")))
        scheme = QStringLiteral("ldaps");
    uri = scheme + QStringLiteral("://") + host;
    QString bad;
    // validServerList treats blanks as separators between addresses, so it alone could accept a
    // list. The extra test insists on a single address.
    if (!validServerList(uri, &bad) || uri.contains(QRegularExpression(QStringLiteral("\\s"))))
        return fail(QStringLiteral("Ogiltig katalogadress: %1").arg(address));
    return true;
}

bool SearchDirectoryEntries(const DirectorySearch& request, QList<QStringList>& rows, QString* error)
{
    rows.clear();
    const Failure fail(error);
    DirectorySettings settings = CurrentDirectorySettings();
    QString baseDn;
    // The server of this settings copy is overwritten with the one from the address; TLS mode, CA
    // file and time-out remain as configured.
    if (!DirectoryAddressParts(request.address, settings.server, baseDn, error))
        return false;
    // An address without a base DN clears the configured one, so searchBase falls back to the root
    // DSE.
    settings.baseDn = baseDn;
    // User and password are replaced together. A password given without a user name is ignored,
    // and the configured account is used.
    if (!request.userName.isEmpty()) {
        settings.bindDn = request.userName;
        settings.bindPassword = request.password;
    }
    std::vector<QByteArray> requested;
    // An invalid name is replaced by "1.1" rather than dropped, so requested and
    // request.attributes keep the same indexes and the columns stay in place.
    for (const QString& name : request.attributes)
        requested.push_back(isAttributeDescription(name.trimmed()) ? name.trimmed().toUtf8() : QByteArray("1.1"));
    // An empty attribute list would make the server return all user attributes. "1.1" asks for
    // none, and each entry found then yields an empty row.
    if (requested.empty())
        requested.push_back("1.1");

    // Declared before ld for the same reason as in LookupDirectoryUser: the unbind must run while
    // the signal is still blocked.
    const SigPipeGuard noSigPipe;
    LdapPtr ld = connectDirectory(settings, error);
    if (!ld)
        return false;
    QByteArray base;
    if (!searchBase(ld.get(), settings, base, error))
        return false;

    // The pointers lead into requested, which must not be changed or resized while the searches
    // run.
    std::vector<char*> names;
    for (QByteArray& name : requested)
        names.push_back(name.data());
    names.push_back(nullptr);
    const QByteArray filter = request.filter.toUtf8();
    timeval timeout {};
    // The limit applies to each page request, so a search of many pages may take longer in total.
    timeout.tv_sec = std::clamp(settings.timeoutSeconds, 1, 300);

    berval* cookie = nullptr;
    // Each round fetches one page: 250 matches arrive as 100, 100 and 50 where the server pages.
    // The cookie is null in the first round and afterwards marks where to continue; an empty one
    // from the server ends the loop. If a later page fails, false is returned while rows still
    // holds the earlier pages.
    do {
        LDAPControl* page = nullptr;
        // The fourth argument marks the control as not critical, so a server without paging may
        // ignore it and answer in one go. No page response comes back then, and the loop ends
        // after one round.
        if (ldap_create_page_control(ld.get(), 100, cookie, 0, &page) != LDAP_SUCCESS) {
            ber_bvfree(cookie);
            return fail(QStringLiteral("Katalogen: sökningen kan inte ställas in"));
        }
        LDAPControl* controls[] = { page, nullptr };
        LDAPMessage* raw = nullptr;
        const int rc = ldap_search_ext_s(ld.get(), base.constData(), LDAP_SCOPE_SUBTREE, filter.constData(),
            names.data(), 0, controls, nullptr, &timeout, 0, &raw);
        ldap_control_free(page);
        MessagePtr result(raw);
        // The request has been sent, so the old cookie is no longer needed. Setting it to null
        // also ends the loop unless the response supplies a new one.
        ber_bvfree(cookie);
        cookie = nullptr;
        if (rc != LDAP_SUCCESS && !(rc == LDAP_SIZELIMIT_EXCEEDED && result))
            return fail(QStringLiteral("Katalogen: sökningen misslyckades: %1").arg(ldapError(ld.get(), rc)));
        for (LDAPMessage* entry = ldap_first_entry(ld.get(), result.get()); entry;
             entry = ldap_next_entry(ld.get(), entry)) {
            QStringList row;
            // The second bound matters when request.attributes is empty, because requested then
            // holds one "1.1" that has no column.
            for (size_t i = 0; i < requested.size() && i < size_t(request.attributes.size()); ++i) {
                QStringList values
                    = requested[i] == "1.1" ? QStringList() : entryValues(ld.get(), entry, requested[i]);
                if (isTimeAttribute(request.attributes[qsizetype(i)].trimmed())) {
                    for (QString& text : values)
                        text = timeText(text);
                }
                row << values.join(u';');
            }
            rows << row;
        }
        LDAPControl** returned = nullptr;
        int code = LDAP_SUCCESS;
        // The final 0 leaves the message alone. It belongs to result, and having it freed here
        // would free it twice.
        if (ldap_parse_result(ld.get(), result.get(), &code, nullptr, nullptr, nullptr, &returned, 0) == LDAP_SUCCESS
            && returned) {
            if (LDAPControl* response = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, returned, nullptr)) {
                ber_int_t estimate = 0;
                berval next {};
                if (ldap_parse_pageresponse_control(ld.get(), response, &estimate, &next) == LDAP_SUCCESS
                    && next.bv_len > 0)
                    cookie = ber_bvdup(&next);
                ber_memfree(next.bv_val);
            }
            ldap_controls_free(returned);
        }
    } while (cookie);
    return true;
}
