#pragma once
// Certificates made fresh for each test run: a CA and leaf certificates it
// signs, all in PEM. Nothing is stored in the tree.
#include <QByteArray>
#include <QStringList>

#include <memory>

struct TestCertificate {
    QByteArray certificatePem;
    QByteArray privateKeyPem;
};

class TestCertificateAuthority {
public:
    explicit TestCertificateAuthority(const QByteArray& commonName);
    ~TestCertificateAuthority();
    TestCertificateAuthority(const TestCertificateAuthority&) = delete;
    TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

    bool isValid() const;
    QByteArray certificatePem() const;
    // A server certificate for the given subject alternative names, such as
    // "IP:127.0.0.1" and "DNS:localhost".
    TestCertificate issueServerCertificate(const QByteArray& commonName, const QStringList& altNames) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
