#pragma once
// What the mail tests share: the test SMTP server ctest starts (its ports,
// login, CA and mail folder), the messages it stored as Python's e-mail
// package reads them, and a private data root with the mail log switched on.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace SmtpTest {

struct Server {
    bool ok = false;
    QString error;
    QString host;
    int starttlsPort = 0;
    int smtpsPort = 0;
    int untrustedPort = 0;
    int plainPort = 0;
    QString user;
    QString password;
    QString ca;
    QString mail;
    QString folder;
};

inline Server readServer(const QString& connectionFile)
{
    Server s;
    QFile f(connectionFile);
    if (connectionFile.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        s.error = QStringLiteral("no test SMTP server (ZZ_SMTP_CONNECTION); run through ctest");
        return s;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString l = QString::fromUtf8(line);
        const QString key = l.section(QLatin1Char('='), 0, 0), value = l.section(QLatin1Char('='), 1);
        if (key == QLatin1String("host")) s.host = value;
        else if (key == QLatin1String("starttls_port")) s.starttlsPort = value.toInt();
        else if (key == QLatin1String("smtps_port")) s.smtpsPort = value.toInt();
        else if (key == QLatin1String("untrusted_port")) s.untrustedPort = value.toInt();
        else if (key == QLatin1String("plain_port")) s.plainPort = value.toInt();
        else if (key == QLatin1String("user")) s.user = value;
        else if (key == QLatin1String("password")) s.password = value;
        else if (key == QLatin1String("ca")) s.ca = value;
        else if (key == QLatin1String("mail")) s.mail = value;
    }
    s.folder = QFileInfo(connectionFile).absolutePath();
    s.ok = s.starttlsPort > 0 && !s.mail.isEmpty();
    return s;
}

inline Server sharedServer() { return readServer(qEnvironmentVariable("ZZ_SMTP_CONNECTION")); }

// Runs the fixture script on a folder of the test's own ("start", "stop", "restart").
inline bool serverScript(const QString& command, const QString& folder, QString* output = nullptr)
{
    QProcess p;
    p.start(qEnvironmentVariable("ZZ_SMTP_SCRIPT"), { command, folder });
    const bool done = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return done;
}

// The stored messages, each as Python's e-mail package parsed it.
inline QJsonArray storedMessages(const QString& mailFolder)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral(ZZ_TEST_DATA "/readmail.py"), mailFolder });
    if (!p.waitForFinished(60000))
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The stored messages whose envelope names the recipient.
inline QList<QJsonObject> messagesTo(const QString& mailFolder, const QString& recipient)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : storedMessages(mailFolder)) {
        const QJsonObject m = v.toObject();
        for (const QJsonValue& r : m.value(QStringLiteral("rcpt")).toArray()) {
            if (r.toString().compare(recipient, Qt::CaseInsensitive) == 0) {
                out << m;
                break;
            }
        }
    }
    return out;
}

inline QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

inline void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Append);
}

} // namespace SmtpTest
