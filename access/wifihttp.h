#pragma once
// What the HTTP controllers share: the CA file of the settings in force for
// one request (a controller with a certificate of its own), and the connect
// and read limits every request carries (Params "ConnectTimeout" and
// "ReadTimeout", milliseconds, override the defaults).
#include "foundation/net/http.h"

#include <QString>

class ControllerCaScope {
public:
    explicit ControllerCaScope(const QString& settings);
    ~ControllerCaScope();
    ControllerCaScope(const ControllerCaScope&) = delete;
    ControllerCaScope& operator=(const ControllerCaScope&) = delete;

private:
    HttpSettings saved_;
    bool changed_ = false;
};

// The options record with the request limits of the settings set in it.
QString WithControllerTimeouts(const QString& options, const QString& settings);
// True when the settings' Host is a plain http address.
bool IsPlainHttpHost(const QString& host);
