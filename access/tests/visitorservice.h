/*
 * Gives tests a handle on a running visitor service and drives it over HTTP. Opening reads the
 * service's address and CA file from a connection file and adjusts the process-wide HTTP settings;
 * only then can the control calls work, since they build their URLs from that address. Commands
 * and queries share one request helper, which returns the reply as a JSON object. The macro at the
 * end bundles the usual start: open or skip, then reset.
 */
#pragma once
// The test visitor web service that ctest starts (scripts/visitorservice-test-server):
// its address, its CA for the transport's certificate check, and its control
// interface. Tests reset it before they start and read back what it holds.
#include "foundation/net/http.h"
#include "foundation/records.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

struct VisitorService {
    QString url;
    QString caFile;

    // False (with the reason) when ctest did not start the service.
    bool open(QString* why)
    {
        QFile f(qEnvironmentVariable("ZZ_VISITORSERVICE_CONNECTION"));
        if (!f.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("no test visitor service (run through ctest)");
            return false;
        }
        // The file holds the address and the CA path separated by a tab; a missing second part
        // leaves caFile empty.
        const QStringList parts = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('\t'));
        url = parts.value(0);
        caFile = parts.value(1);
        // Starts from the current settings so that only these three values change. They stay in
        // force after the test, as nothing here restores them.
        HttpSettings settings = CurrentHttpSettings();
        settings.caBundlePath = caFile;
        settings.readTimeoutMs = 3000;
        settings.connectTimeoutMs = 3000;
        SetHttpSettings(settings);
        return true;
    }

    // Failures are silent: a reply that isn't a JSON object gives an empty object, so users() and
    // calls() then return empty arrays.
    QJsonObject control(const QString& what, const QString& body = QStringLiteral("-"))
    {
        const QString options = SetRecordValue(QStringLiteral("ContentType"), QStringLiteral("text/plain"), QString());
        const QString reply = HttpRequest(1, 1, QString(), QString(), url + QStringLiteral("/control/") + what, body, options);
        return QJsonDocument::fromJson(reply.toUtf8()).object();
    }
    void reset() { control(QStringLiteral("reset")); }
    void setMode(const QString& mode) { control(QStringLiteral("mode"), mode); }
    void set(const QString& json) { control(QStringLiteral("set"), json); }
    void addUser(const QString& record) { control(QStringLiteral("adduser"), record); }
    QJsonObject state() { return control(QStringLiteral("state")); }
    // Sends a new request each time; keep one state() result when users and calls must be from the
    // same moment.
    QJsonArray users() { return state().value(QStringLiteral("users")).toArray(); }
    QJsonArray calls() { return state().value(QStringLiteral("calls")).toArray(); }
};

// Use it directly in a test function, because QSKIP returns from the enclosing function. The
// variable is declared outside the braces and stays usable afterwards, while why_ does not leak.
#define ZZ_OPEN_VISITOR_SERVICE(var)                                                                                   \
    VisitorService var;                                                                                                \
    {                                                                                                                  \
        QString why_;                                                                                                  \
        if (!var.open(&why_))                                                                                          \
            QSKIP(qPrintable(why_));                                                                                   \
        var.reset();                                                                                                   \
    }
