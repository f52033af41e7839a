#pragma once
// Stored passwords of the user list. A password is kept as one text, never in
// a readable form: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>", a
// PBKDF2-HMAC-SHA256 of its UTF-8 bytes under a random 16-byte salt. The
// empty password stays the empty text: a user without a password is a
// configuration the administrator chose and the login tests it as such.
//
// Lists written before passwords were hashed hold the plain text; such an
// entry still verifies, and NeedsRehash tells the caller to store its hash.
#include <QString>

namespace PasswordHash {

inline constexpr int kIterations = 600000;
inline constexpr int kSaltBytes = 16;

// The stored form of a password; empty for the empty password, and empty
// (with *error) when the system's generator or the digest fails.
QString make(const QString& password, QString* error = nullptr);
// With a chosen work factor: for the tests' fixtures only.
QString makeWithIterations(const QString& password, int iterations, QString* error = nullptr);

// Whether the typed password matches the stored entry: a hash is recomputed
// and compared in constant time, a plain entry compared exactly. A text that
// has the hash's prefix but is malformed never matches.
bool verify(const QString& stored, const QString& typed);

bool isHash(const QString& stored);
// A plain, non-empty entry: it should be replaced by make().
bool needsRehash(const QString& stored);

} // namespace PasswordHash

// A password held in memory while a user is logged in, only to be compared
// again (the old password of the password dialog): a keyed digest under a key
// that lives in this process only. The default proof is that of the empty
// password, the state after an automatic login.
class PasswordProof {
public:
    PasswordProof() = default;
    static PasswordProof of(const QString& password);
    bool matches(const QString& password) const;

private:
    QByteArray digest_;
};

// Random decimal digits from the system's cryptographic generator
// (RandomText).
QString RandomPasswordDigits(int count);
