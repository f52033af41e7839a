#pragma once
// The built-in SMTP client: one message per call over libcurl.
//
// Transport rules whatever the settings say: TLS 1.2 or newer with the
// server's certificate checked against the trusted certificates and the host
// name; implicit TLS on port 465, STARTTLS on every other port (demanded when
// TLS was asked for, on port 587 and whenever a login is sent, tried where the
// server offers it otherwise). A login never goes over a plain connection
// unless SmtpTransportSettings::allowPlainLogin is on. Credentials never
// appear in URLs or error texts.
//
// Failures say whether trying again later can help (the server could not be
// reached, a 4xx answer, a broken connection) or not (a refused certificate
// or login, a 5xx answer). Safe on any thread; each call has its own handle.
#include "notify/mailmessage.h"

#include <QString>

struct SmtpEndpoint {
    QString host;
    int port = 25;
    bool tlsAsked = false; // ":tls" after the host or the port
    QString user;
    QString password; // plain text here
};

// The background mail's reading of "Host" and "Port": ":tls" (any case) after
// either asks for TLS; a port that is no number is 25.
SmtpEndpoint SmtpEndpointFromParams(const QString& host, const QString& port);
// The compose dialog's reading: no ":tls" suffix, it stays part of the text.
SmtpEndpoint SmtpEndpointPlain(const QString& host, const QString& port);

struct SmtpTransportSettings {
    QString caFile;               // PEM of the certificates to trust; empty: the system's
    bool allowPlainLogin = false; // "SmtpAllowPlainLogin": login without TLS (trusted networks only)
    int connectTimeoutMs = 15000;
    int stallTimeoutMs = 60000; // no progress for this long ends the attempt
    QList<int> implicitTlsPorts { 465 };
};
SmtpTransportSettings CurrentSmtpTransportSettings();
// Reads "SmtpAllowPlainLogin" ("1" allows it) and "SmtpCaFile" from the ini
// section "E-post".
void LoadSmtpTransportSettings();
void SetSmtpTransportSettings(const SmtpTransportSettings& settings);

struct SmtpResult {
    bool ok = false;
    bool retry = false;     // a later attempt may succeed
    bool connected = false; // the server was reached (the dialog's -1 versus -2)
    QString error;
};

SmtpResult SendSmtpMessage(const SmtpEndpoint& endpoint, const MailContent& content);
