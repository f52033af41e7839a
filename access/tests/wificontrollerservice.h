/*
 * Connects a test to the running controller service. open() must succeed first, as it fills the
 * public fields that control(), accounts() and login() read. control() posts to a control page and
 * accounts() picks one array out of the state page, while login() packs the same fields into a
 * record.
 */
#pragma once
// The test controller service (scripts/wificontrollers-test-server): its
// address, test CA and login, and its control pages.
#include "foundation/net/http.h"
#include "foundation/records.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct ControllerService {
    QString url, caFile, user, password;
    bool open(QString* why)
    {
        QFile f(qEnvironmentVariable("ZZ_WIFICONTROLLERS_CONNECTION"));
        if (!f.open(QIODevice::ReadOnly)) {
            *why = QStringLiteral("no test controller service (run through ctest)");
            return false;
        }
        // One tab-separated line is expected; value() gives an empty string for a missing field,
        // so a short line still returns true.
        const QStringList p = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('\t'));
        url = p.value(0);
        caFile = p.value(1);
        user = p.value(2);
        password = p.value(3);
        return true;
    }
    QJsonObject control(const QString& what, const QString& body = QStringLiteral("-"))
    {
        const HttpSettings saved = CurrentHttpSettings();
        // The HTTP settings are shared, so the test CA goes into a copy and the saved settings
        // return right after the request.
        HttpSettings s = saved;
        s.caBundlePath = caFile;
        SetHttpSettings(s);
        const QString options = SetRecordValue(QStringLiteral("ContentType"), QStringLiteral("text/plain"), QString());
        const QString reply = HttpRequest(1, 1, QString(), QString(), url + QStringLiteral("/control/") + what, body, options);
        SetHttpSettings(saved);
        // A reply that is not a JSON object gives an empty object, and accounts() then an empty
        // array.
        return QJsonDocument::fromJson(reply.toUtf8()).object();
    }
    QJsonArray accounts(const QString& kind = QStringLiteral("accounts"))
    {
        return control(QStringLiteral("state")).value(kind).toArray();
    }
    // The login, the CA and the host of the given kind.
    QString login(const QString& extra = QString()) const
    {
        QString r = extra;
        r = SetRecordValue(QStringLiteral("UserID"), user, r);
        r = SetRecordValue(QStringLiteral("Password"), password, r);
        return SetRecordValue(QStringLiteral("CAFile"), caFile, r);
    }
};
