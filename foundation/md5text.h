#pragma once
// MD5 digests (RFC 1321) as 32 lower-case hexadecimal digits.
#include <QByteArray>
#include <QString>

#include <memory>

// The digest of the text's Windows-1252 bytes; an empty text is zero bytes.
QString Md5Hex(const QString& text);

// One digest in progress. Bytes may be added in pieces of any size.
class Md5Context {
public:
    Md5Context();
    ~Md5Context();
    Md5Context(const Md5Context&) = delete;
    Md5Context& operator=(const Md5Context&) = delete;

    void reset();
    void add(const char* data, qsizetype size);
    void add(const QByteArray& bytes) { add(bytes.constData(), bytes.size()); }
    // The digest text of everything added since the last reset; the context
    // then starts over.
    QString finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The running digest of the package writer: one process-wide context, one
// package at a time (no lock; concurrent use is the caller's error).
void Md5Start();
void Md5Add(const char* data, qsizetype size);
inline void Md5Add(const QByteArray& bytes) { Md5Add(bytes.constData(), bytes.size()); }
QString Md5Finish();
