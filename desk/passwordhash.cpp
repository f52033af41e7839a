/*
 * Turns passwords into a salted text for storage and into a keyed digest for comparing during a
 * session. The stored form runs from make through makeWithIterations and pbkdf2; verify takes it
 * back through parse, which checks the text before any costly derivation starts. PasswordProof is
 * separate: its digests use a key drawn once per process, so a proof means nothing after a restart
 * and must not be saved.
 */
#include "passwordhash.h"

#include <QByteArray>
#include <QStringList>

#include "foundation/system.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

namespace {

const QString kPrefix = QStringLiteral("pbkdf2-sha256$");
constexpr int kHashBytes = 32;
// Bounds on a stored work factor: a forged entry must neither make a login
// take hours nor pass with a trivial digest.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;

bool pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, QByteArray* out)
{
    out->resize(kHashBytes);
    return PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
               reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()), iterations,
               EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out->data()))
        == 1;
}

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// The content of *parsed counts only when the result is true. After the prefix come exactly three
// parts, for instance 600000, 32 hex digits (a 16-byte salt) and 64 hex digits (the 32-byte hash).
bool parse(const QString& stored, Parsed* parsed)
{
    if (!stored.startsWith(kPrefix))
        return false;
    const QStringList parts = stored.mid(kPrefix.size()).split(u'$');
    if (parts.size() != 3)
        return false;
    bool ok = false;
    parsed->iterations = parts[0].toInt(&ok);
    if (!ok || parsed->iterations < kMinIterations || parsed->iterations > kMaxIterations)
        return false;
    // QByteArray::fromHex skips characters that are not hex instead of failing, so the text has to
    // be checked before it is decoded.
    const auto isHex = [](const QString& text) {
        for (QChar c : text) {
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
                return false;
        }
        return !text.isEmpty() && text.size() % 2 == 0;
    };
    if (!isHex(parts[1]) || !isHex(parts[2]))
        return false;
    parsed->salt = QByteArray::fromHex(parts[1].toLatin1());
    parsed->hash = QByteArray::fromHex(parts[2].toLatin1());
    // A salt of 8 bytes or more is accepted although make writes 16; the hash must have the exact
    // length pbkdf2 derives.
    return parsed->salt.size() >= 8 && parsed->hash.size() == kHashBytes;
}

// CRYPTO_memcmp takes the same time wherever the bytes differ, but reads equal lengths from both,
// so the sizes are compared first.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

const QByteArray& processKey()
{
    // Drawn once and kept: of and matches need the same key, or equal passwords would give
    // different digests.
    static const QByteArray key = [] {
        QByteArray bytes(32, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) != 1)
            bytes.clear(); // an empty key still gives a digest; the proof just is not secret then
        return bytes;
    }();
    return key;
}

} // namespace

namespace PasswordHash {

QString make(const QString& password, QString* error)
{
    return makeWithIterations(password, kIterations, error);
}

// An empty password gives the empty text without touching *error, so an empty result alone does
// not tell a caller that something failed.
QString makeWithIterations(const QString& password, int iterations, QString* error)
{
    if (password.isEmpty())
        return QString();
    if (iterations < kMinIterations || iterations > kMaxIterations) {
        if (error)
            *error = QStringLiteral("Ogiltigt antal iterationer: %1").arg(iterations);
        return QString();
    }
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1) {
        if (error)
            *error = QStringLiteral("Slumptalsgeneratorn svarar inte");
        return QString();
    }
    QByteArray hash;
    if (!pbkdf2(password.toUtf8(), salt, iterations, &hash)) {
        if (error)
            *error = QStringLiteral("PBKDF2 misslyckades");
        return QString();
    }
    return kPrefix + QString::number(iterations) + u'$' + QString::fromLatin1(salt.toHex()) + u'$'
        + QString::fromLatin1(hash.toHex());
}

// An empty entry takes the plain branch and so matches only an empty typed password.
bool verify(const QString& stored, const QString& typed)
{
    if (!isHash(stored)) {
        // A plain entry of an older list; compared exactly, in constant time.
        return sameBytes(stored.toUtf8(), typed.toUtf8());
    }
    Parsed parsed;
    if (!parse(stored, &parsed))
        return false;
    QByteArray hash;
    if (!pbkdf2(typed.toUtf8(), parsed.salt, parsed.iterations, &hash))
        return false;
    return sameBytes(hash, parsed.hash);
}

bool isHash(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

// Looks at the prefix only: a hash made with another iteration count is not reported.
bool needsRehash(const QString& stored)
{
    return !stored.isEmpty() && !isHash(stored);
}

} // namespace PasswordHash

PasswordProof PasswordProof::of(const QString& password)
{
    PasswordProof proof;
    if (password.isEmpty())
        return proof;
    const QByteArray text = password.toUtf8();
    const QByteArray& key = processKey();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.constData(), int(key.size()),
            reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()), digest, &length))
        proof.digest_ = QByteArray(reinterpret_cast<const char*>(digest), int(length));
    else
        proof.digest_ = QByteArray(1, '\0'); // matches no password: a failed digest never passes
    return proof;
}

bool PasswordProof::matches(const QString& password) const
{
    // The empty digest stands for the empty password, so this case is settled before any HMAC is
    // computed.
    if (digest_.isEmpty())
        return password.isEmpty();
    if (password.isEmpty())
        return false;
    return sameBytes(of(password).digest_, digest_);
}

QString RandomPasswordDigits(int count)
{
    return RandomText(count, QStringLiteral("Chars=0123456789\t"));
}
