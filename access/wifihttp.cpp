/*
 * Swaps the HTTP settings for the length of a scope and adds time limits to a request's options. A
 * caller keeps the scope object alive until its request has returned.
 */
#include "access/wifihttp.h"

#include "foundation/records.h"

ControllerCaScope::ControllerCaScope(const QString& settings)
    : saved_(CurrentHttpSettings())
{
    const QString ca = GetRecordValue(QStringLiteral("CAFile"), settings);
    if (ca.isEmpty())
        return;
    HttpSettings s = saved_;
    s.caBundlePath = ca;
    SetHttpSettings(s);
    changed_ = true;
}

ControllerCaScope::~ControllerCaScope()
{
    // Without a CA file nothing was replaced, so nothing is put back.
    if (changed_)
        SetHttpSettings(saved_);
}

QString WithControllerTimeouts(const QString& options, const QString& settings)
{
    const QString params = PipesToTabs(GetRecordValue(QStringLiteral("Params"), settings));
    QString o = options;
    // Params of ConnectTimeout=5000 gives 5000 here and leaves ReadTimeout at 30000.
    o = SetRecordValue(QStringLiteral("ConnectTimeout"), GetRecordValueDef(QStringLiteral("ConnectTimeout"), params, QStringLiteral("10000")), o);
    return SetRecordValue(QStringLiteral("ReadTimeout"), GetRecordValueDef(QStringLiteral("ReadTimeout"), params, QStringLiteral("30000")), o);
}

bool IsPlainHttpHost(const QString& host)
{
    return host.trimmed().startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}
