/*
 * Encrypts text with Blowfish in CBC mode, to files or to hexadecimal strings, and reads it back.
 * Text, key and IV text are converted to Windows-1252 bytes, the IV text is folded to one block,
 * and the data is filled with zeros to whole blocks before runCbc does the work in either
 * direction. No text length is stored; reading drops the filling by removing low byte values. The
 * OpenSSL objects are created once, at first use, and shared by all calls.
 */
#include "encryptedtext.h"

#include "codec.h"
#include "paths.h"

#include <QFile>
#include <QSaveFile>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kBlock = 8;
// runCbc cuts a longer key to this length, so two keys that agree in their first 72 bytes give the
// same cipher.
constexpr int kMaxKeyBytes = 72;

// Blowfish lives in OpenSSL's legacy provider. It is loaded into a library
// context of our own so that the rest of the process (TLS) keeps the default
// context exactly as OpenSSL configures it.
class CipherSource {
public:
    CipherSource()
    {
        context_ = OSSL_LIB_CTX_new();
        if (!context_) {
            error_ = QStringLiteral("OpenSSL: no library context");
            return;
        }
        legacy_ = OSSL_PROVIDER_load(context_, "legacy");
        // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself
        // into that context, so it is asked for by name.
        default_ = OSSL_PROVIDER_load(context_, "default");
        if (!legacy_) {
            error_ = QStringLiteral("OpenSSL: the legacy provider (Blowfish) cannot be loaded");
            return;
        }
        cipher_ = EVP_CIPHER_fetch(context_, "BF-CBC", nullptr);
        if (!cipher_)
            error_ = QStringLiteral("OpenSSL: BF-CBC is not available");
        // The error queue belongs to the thread and is shared with other users of OpenSSL, which
        // could take a leftover entry for their own failure.
        ERR_clear_error();
    }
    ~CipherSource()
    {
        // Release runs from the cipher to the providers to the context they live in. Construction
        // may have stopped early, so members can still be null; the two OpenSSL free functions
        // accept that.
        EVP_CIPHER_free(cipher_);
        if (legacy_)
            OSSL_PROVIDER_unload(legacy_);
        if (default_)
            OSSL_PROVIDER_unload(default_);
        OSSL_LIB_CTX_free(context_);
    }
    CipherSource(const CipherSource&) = delete;
    CipherSource& operator=(const CipherSource&) = delete;

    const EVP_CIPHER* cipher() const { return cipher_; }
    const QString& error() const { return error_; }

private:
    OSSL_LIB_CTX* context_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* default_ = nullptr;
    EVP_CIPHER* cipher_ = nullptr;
    QString error_;
};

const CipherSource& cipherSource()
{
    // Initialisation of a local static is thread-safe and happens once, so a failed provider load
    // also lasts until the process ends.
    static const CipherSource source;
    return source;
}

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Shared by both directions. On failure it returns false, describes the reason in error if given,
// and leaves out as it was, since out is assigned after the last check.
bool runCbc(bool encrypt, const QByteArray& key, const QByteArray& iv, const QByteArray& data,
    QByteArray* out, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        ERR_clear_error();
        return false;
    };
    if (key.isEmpty())
        return fail(QStringLiteral("Blowfish: the key is empty"));
    if (iv.size() != kBlock)
        return fail(QStringLiteral("Blowfish: the IV must be 8 bytes"));
    // OpenSSL's own padding is switched off below, so a partial block would make the final step
    // fail. Callers use zeroFilled first.
    if (data.size() % kBlock != 0)
        return fail(QStringLiteral("Blowfish: the data is not a whole number of blocks"));
    const CipherSource& source = cipherSource();
    if (!source.cipher())
        return fail(source.error());

    const QByteArray usedKey = key.left(kMaxKeyBytes);
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return fail(QStringLiteral("Blowfish: no cipher context"));
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(usedKey.constData());
    const auto* ivBytes = reinterpret_cast<const unsigned char*>(iv.constData());
    // The key length must be set before the key itself, or OpenSSL schedules 16 bytes.
    if (EVP_CipherInit_ex2(ctx.get(), source.cipher(), nullptr, nullptr, encrypt ? 1 : 0, nullptr) != 1
        || EVP_CIPHER_CTX_set_key_length(ctx.get(), int(usedKey.size())) != 1
        || EVP_CipherInit_ex2(ctx.get(), nullptr, keyBytes, ivBytes, encrypt ? 1 : 0, nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1)
        return fail(QStringLiteral("Blowfish: the cipher cannot be set up"));

    // The extra block is room that OpenSSL may need beyond the input size; the result is cut to
    // the bytes actually written.
    QByteArray result(data.size() + kBlock, Qt::Uninitialized);
    int written = 0;
    int finalWritten = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(result.data());
    if (EVP_CipherUpdate(ctx.get(), outBytes, &written,
            reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()))
            != 1
        || EVP_CipherFinal_ex(ctx.get(), outBytes + written, &finalWritten) != 1)
        return fail(QStringLiteral("Blowfish: the cipher failed"));
    result.truncate(written + finalWritten);
    *out = result;
    return true;
}

QByteArray zeroFilled(QByteArray bytes)
{
    // Five bytes get three zeros, while eight bytes stay as they are and get no extra block.
    const qsizetype rest = bytes.size() % kBlock;
    if (rest != 0)
        bytes.append(kBlock - rest, '\0');
    return bytes;
}

// The deciphered bytes as text: the zero filling and the other bytes up to 8 are dropped.
QString readablePart(const QByteArray& plain)
{
    QByteArray kept;
    kept.reserve(plain.size());
    // Tab, line feed and carriage return have values 9, 10 and 13 and are kept.
    for (char c : plain)
        if (static_cast<unsigned char>(c) > 8)
            kept.append(c);
    return Cp1252::decode(kept);
}

QByteArray keyBytes(const QString& keyText)
{
    return Cp1252::encode(keyText);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

} // namespace

namespace Blowfish {

bool encryptCbc(
    const QByteArray& key, const QByteArray& iv, const QByteArray& data, QByteArray* out, QString* error)
{
    return runCbc(true, key, iv, data, out, error);
}

bool decryptCbc(
    const QByteArray& key, const QByteArray& iv, const QByteArray& data, QByteArray* out, QString* error)
{
    return runCbc(false, key, iv, data, out, error);
}

QByteArray foldIv(const QString& ivText)
{
    QByteArray vector(kBlock, '\0');
    const QByteArray bytes = Cp1252::encode(ivText);
    // Bytes from the ninth on are XORed onto the block again from its start, so the whole text
    // counts. In "ABCDEFGHI" the I (0x49) meets the A (0x41) and the first byte becomes 0x08.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        vector[i % kBlock] = char(vector[i % kBlock] ^ bytes[i]);
    return vector;
}

} // namespace Blowfish

bool EncryptTextToFile(
    const QString& keyText, const QString& ivText, const QString& fileName, const QString& text)
{
    return EncryptTextToFileWithHeader(keyText, ivText, fileName, QString(), text);
}

// The header is written unencrypted and exactly as given; no length byte is added. For
// DecryptFileToText to skip it, its first character must have the length of the rest as its code,
// and the rest must contain "version": character 11 followed by "version 1.0", for instance.
bool EncryptTextToFileWithHeader(const QString& keyText, const QString& ivText, const QString& fileName,
    const QString& header, const QString& text)
{
    QByteArray cipher;
    if (!Blowfish::encryptCbc(
            keyBytes(keyText), Blowfish::foldIv(ivText), zeroFilled(Cp1252::encode(text)), &cipher))
        return false;
    // The cipher is ready before the file is touched, and QSaveFile replaces an existing file at
    // commit, so a failure before that leaves the old content in place. Permissions are set before
    // the first byte is written.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kPrivateFileMode))
        return false;
    const QByteArray headerBytes = Cp1252::encode(header);
    if (file.write(headerBytes) != headerBytes.size() || file.write(cipher) != cipher.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// An empty result can mean a file that cannot be read, an empty file, a failed cipher or an empty
// text; the caller cannot tell them apart.
QString DecryptFileToText(const QString& keyText, const QString& ivText, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray all = file.readAll();
    if (all.isEmpty())
        return QString();

    qsizetype start = 0;
    // The first byte is tried as a header length. Without "version" in the bytes that follow, the
    // file is taken to have no header and is deciphered from its first byte. Using header.size()
    // instead of the length byte keeps start inside a file shorter than that byte claims.
    const int headerLength = static_cast<unsigned char>(all[0]);
    const QByteArray header = all.mid(1, headerLength);
    if (header.toLower().contains("version"))
        start = 1 + header.size();
    const QByteArray body = all.mid(start);

    QByteArray plain;
    if (!Blowfish::decryptCbc(keyBytes(keyText), Blowfish::foldIv(ivText), zeroFilled(body), &plain))
        return QString();
    // Of a short last block only as many bytes count as the file held.
    plain.truncate(body.size());
    return readablePart(plain);
}

// With padding off, a wrong key gives garbage and no error, so the result is judged by its form:
// it must end with a line feed and hold no control characters other than tab, CR and LF. When this
// returns false, text is empty.
bool DecryptListFile(const QString& keyText, const QString& ivText, const QString& fileName, QString* text)
{
    const QString plain = DecryptFileToText(keyText, ivText, fileName);
    *text = QString();
    if (!plain.endsWith(u'\n'))
        return false;
    for (const QChar c : plain) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0x7F)
            return false;
    }
    *text = plain;
    return true;
}

// Yields two upper-case digits per cipher byte, so a text of five characters becomes one block and
// 16 digits. An empty text gives an empty result, just as a failure does.
QString EncryptTextToHex(const QString& keyText, const QString& ivText, const QString& text)
{
    if (text.isEmpty())
        return QString();
    QByteArray cipher;
    if (!Blowfish::encryptCbc(
            keyBytes(keyText), Blowfish::foldIv(ivText), zeroFilled(Cp1252::encode(text)), &cipher))
        return QString();
    const QString hex = QString::fromLatin1(cipher.toHex().toUpper());
    // Texts that do not survive the trip (bytes 0 to 8, the line-break escapes,
    // characters outside the code page) cannot be stored; say so by the empty result.
    if (DecryptHexToText(keyText, ivText, hex) != text)
        return QString();
    return hex;
}

QString DecryptHexToText(const QString& keyText, const QString& ivText, const QString& hex)
{
    QByteArray cipher;
    cipher.reserve(hex.size() / 2);
    // Reads two characters at a time and ignores an odd one at the end. A pair may hold one digit
    // and a blank, so " A" is 10, but two blanks or a character that is not a hex digit make the
    // whole result empty.
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const QString pair = hex.mid(i, 2).trimmed();
        if (pair.isEmpty())
            return QString();
        int value = 0;
        for (QChar c : pair) {
            const int digit = hexDigit(c);
            if (digit < 0)
                return QString();
            value = value * 16 + digit;
        }
        cipher.append(char(value));
    }
    if (cipher.isEmpty())
        return QString();

    QByteArray plain;
    if (!Blowfish::decryptCbc(keyBytes(keyText), Blowfish::foldIv(ivText), zeroFilled(cipher), &plain))
        return QString();
    // Drops the bytes that came from filling up an incomplete last block, as cipher still has the
    // size that was read.
    plain.truncate(cipher.size());
    QString text = readablePart(plain);
    text.replace(QStringLiteral("{cr}"), QStringLiteral("\r"));
    text.replace(QStringLiteral("{lf}"), QStringLiteral("\n"));
    return text;
}

QString ClientNameFromFileName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    QString name = path.mid(slash + 1);
    // Seven characters go: the prefix and the one character after it. "Client_north.enc" becomes
    // "north.enc" and, after the cut at the dot, "north".
    if (name.left(6).compare(QLatin1String("Client"), Qt::CaseInsensitive) == 0)
        name = name.mid(7);
    // "Client.enc" has lost its dot with the prefix and is now "enc", which is the extension and
    // not a name. This test has to come after the prefix is removed.
    if (name.compare(QLatin1String("enc"), Qt::CaseInsensitive) == 0)
        name.clear();
    const qsizetype blank = name.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        name.truncate(blank);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.trimmed();
}
