#pragma once
// The one place that drives libcurl. Internal to the HTTP layer: callers use
// http.h. Every handle is made with the same fixed transport rules (TLS 1.2+,
// peer and host verification, http/https only, no redirects, HTTP/1.1).
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace HttpInternal {

// Where a URL goes, as libcurl itself reads it.
struct UrlTarget {
    bool ok = false;
    QString error;
    QString scheme; // lower case
    QString host; // lower case
    int port = 0;
    bool hasUserInfo = false; // "user:password@" in the URL
    bool secure() const { return scheme == QLatin1String("https"); }
};

// The URL as bytes with every character a URL may not carry percent-encoded;
// existing %XX escapes are kept. Non-ASCII goes as UTF-8 or as Windows-1252
// (characters outside that code page as an encoded "?").
QByteArray EncodeRequestUrl(const QString& url, bool utf8);
UrlTarget ParseUrlTarget(const QByteArray& encodedUrl);

// Header values lose CR, LF and other controls so they cannot add lines.
QByteArray HeaderLine(const char* name, const QString& value);

enum class Verb { Get, Head, Post, Put, Delete };

struct Request {
    Verb verb = Verb::Get;
    QByteArray url; // from EncodeRequestUrl
    QByteArray body;
    QList<QByteArray> headers; // "Name: value"; "Name:" drops a header the client adds
    // Progress: the announced total is the upload's size while it goes out;
    // downloadTotal (> 0) lets the reply be reported as well.
    std::function<void(int)> progress;
    qint64 downloadTotal = -1;
    // Report the reply's progress against the length the server announces;
    // nothing is reported while that length is unknown.
    bool progressFromReply = false;
    // When set, the body goes here as it arrives instead of into Response::body
    // (no size limit then; a failed write ends the transfer).
    QIODevice* sink = nullptr;
};

struct Response {
    bool transferred = false; // a complete exchange took place (whatever the status)
    QString error; // transport failure text when !transferred
    int code = 0;
    QByteArray statusLine; // "HTTP/1.1 404 Not Found" as the server sent it
    QByteArray contentType;
    qint64 contentLength = -1;
    QByteArray body;
    // The header lines of the final response, line ends removed; names as the
    // server wrote them (HTTP/2 sends them in lower case).
    QList<QByteArray> headerLines;
    bool sinkFailed = false; // the sink refused a write
};

class Client {
public:
    Client();
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool isValid() const;
    // Limits in milliseconds; values at or below 0 leave the settings' defaults.
    void setTimeouts(int connectMs, int readMs);
    // Basic credentials (UTF-8) sent with the first request; empty user and
    // password send none.
    void setBasicCredentials(const QString& user, const QString& password);
    // An HTTP proxy for the following requests (an https URL goes through it
    // by CONNECT); an empty host means direct. Credentials go as Basic.
    void setProxy(const QString& host, int port, const QString& user, const QString& password);
    // HTTP/2 when the server offers it over TLS; HTTP/1.1 otherwise.
    void allowHttp2(bool allow);
    Response perform(const Request& request);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace HttpInternal
