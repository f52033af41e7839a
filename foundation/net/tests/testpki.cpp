/*
 * Makes P-256 keys and X.509 certificates in memory with OpenSSL. The constructor builds a
 * self-signed CA, and issueServerCertificate() uses its key to sign a server certificate with a
 * new key of its own. Both go through makeCertificate(), and the results leave as PEM text by way
 * of a memory BIO. Failures give empty results instead of errors, so isValid() or an empty PEM
 * field is what tells a caller.
 */
#include "testpki.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Certificates of one issuer must differ in their serial number; the first one handed out is 1001.
long nextSerial()
{
    static long serial = 1000;
    return ++serial;
}

bool addExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value)
{
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    if (!ext)
        return false;
    // X509_add_ext stores a copy, so the extension is freed here whether or not adding worked.
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// issuer == nullptr makes a self-signed CA certificate.
CertPtr makeCertificate(EVP_PKEY* key, const QByteArray& commonName, X509* issuer, EVP_PKEY* issuerKey,
    const QByteArray& altNames)
{
    CertPtr cert(X509_new());
    if (!cert)
        return nullptr;
    X509* x = cert.get();
    // The version field counts from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), nextSerial());
    // Starting an hour back keeps a slightly slow clock from seeing the certificate as not yet
    // valid; it ends two days from now.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 2 * 86400);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.constData()), -1, -1, 0);
    // A self-signed certificate copies its own subject, so the CN must be in place by now.
    X509_set_issuer_name(x, issuer ? X509_get_subject_name(issuer) : name);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : x, x, nullptr, nullptr, 0);
    // The subject key identifier goes first: in a self-signed certificate the authority key
    // identifier is read from that very extension.
    bool ok = addExtension(x, &ctx, NID_subject_key_identifier, "hash")
        && addExtension(x, &ctx, NID_authority_key_identifier, "keyid:always");
    if (issuer) {
        ok = ok && addExtension(x, &ctx, NID_basic_constraints, "critical,CA:FALSE")
            && addExtension(x, &ctx, NID_key_usage, "critical,digitalSignature,keyEncipherment")
            && addExtension(x, &ctx, NID_ext_key_usage, "serverAuth");
        if (!altNames.isEmpty())
            ok = ok && addExtension(x, &ctx, NID_subject_alt_name, altNames.constData());
    } else {
        ok = ok && addExtension(x, &ctx, NID_basic_constraints, "critical,CA:TRUE")
            && addExtension(x, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last because the signature covers every field set above. X509_sign returns the
    // signature length, so zero means failure.
    if (!ok || X509_sign(x, issuer ? issuerKey : key, EVP_sha256()) <= 0)
        return nullptr;
    return cert;
}

// Takes over the BIO and frees it. The data pointer belongs to the BIO, so the text is copied out
// first.
QByteArray bioText(BIO* bio)
{
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray text(data, size);
    BIO_free(bio);
    return text;
}

QByteArray certificateText(X509* cert)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, cert);
    return bioText(bio);
}

QByteArray keyText(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    // No cipher is passed, so the key is written unencrypted and needs no passphrase to load.
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    return bioText(bio);
}

} // namespace

struct TestCertificateAuthority::Impl {
    KeyPtr key;
    CertPtr cert;
};

TestCertificateAuthority::TestCertificateAuthority(const QByteArray& commonName)
    : d(std::make_unique<Impl>())
{
    d->key.reset(EVP_EC_gen("P-256"));
    if (d->key)
        d->cert = makeCertificate(d->key.get(), commonName, nullptr, nullptr, QByteArray());
}

// Defined here because unique_ptr can only destroy Impl where it is a complete type.
TestCertificateAuthority::~TestCertificateAuthority() = default;

bool TestCertificateAuthority::isValid() const
{
    return d->key && d->cert;
}

QByteArray TestCertificateAuthority::certificatePem() const
{
    return isValid() ? certificateText(d->cert.get()) : QByteArray();
}

TestCertificate TestCertificateAuthority::issueServerCertificate(
    const QByteArray& commonName, const QStringList& altNames) const
{
    TestCertificate result;
    if (!isValid())
        return result;
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return result;
    const CertPtr cert = makeCertificate(
        key.get(), commonName, d->cert.get(), d->key.get(), altNames.join(QLatin1Char(',')).toLatin1());
    if (!cert)
        return result;
    result.certificatePem = certificateText(cert.get());
    result.privateKeyPem = keyText(key.get());
    return result;
}
