/*
 * Feeds bytes to OpenSSL's EVP digest in pieces and returns the result as hex text. Md5Hex works
 * on a context of its own, while Md5Start, Md5Add and Md5Finish share one static context, so a new
 * Md5Start drops whatever was added before it.
 */
#include "md5text.h"

#include "codec.h"

#include <openssl/evp.h>

struct Md5Context::State {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ready = false;

    ~State() { EVP_MD_CTX_free(ctx); }

    // A context that OpenSSL could not set up digests nothing; finish() then
    // reports the empty text rather than a digest that was never computed.
    void init() { ready = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1; }
};

Md5Context::Md5Context()
    : state_(std::make_unique<State>())
{
    state_->init();
}

Md5Context::~Md5Context() = default;

void Md5Context::reset() { state_->init(); }

void Md5Context::add(const char* data, qsizetype size)
{
    if (!state_->ready || !data || size <= 0)
        return;
    if (EVP_DigestUpdate(state_->ctx, data, size_t(size)) != 1)
        state_->ready = false;
}

QString Md5Context::finish()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool ok = state_->ready && EVP_DigestFinal_ex(state_->ctx, digest, &length) == 1;
    // Starting over before ok is looked at means that a failed update or final step spoils this
    // one digest and does not carry over into the next.
    state_->init();
    if (!ok)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}

QString Md5Hex(const QString& text)
{
    Md5Context context;
    context.add(Cp1252::encode(text));
    return context.finish();
}

namespace {

Md5Context& runningDigest()
{
    static Md5Context context;
    return context;
}

} // namespace

void Md5Start() { runningDigest().reset(); }

void Md5Add(const char* data, qsizetype size) { runningDigest().add(data, size); }

QString Md5Finish() { return runningDigest().finish(); }
