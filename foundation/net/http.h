#pragma once
// One-call HTTP and HTTPS requests with a text answer.
//
// Every call runs synchronously on the calling thread and never throws: the
// answer is empty or holds the error text, and the last-result values tell
// the details. The layer keeps process-wide state without locks, so it serves
// one request at a time; callers on different threads must not overlap.
//
// Options are a TAB key=value record; a Boolean option is on only when its
// value is exactly "1". Keys read here: UseDLL, KeepDLL, ContentType, Accept,
// ContentEncoding, ReadTimeout, ConnectTimeout (milliseconds), sslv,
// asFormData, Utf8Encode, KeepAlive, CheckIsReadableNoRaise, SemiSafe. The
// plug-in route hands every option, known or not, to the plug-in.
//
// Transport rules that hold whatever the options say:
// - TLS 1.2 or newer, the server's certificate checked against the trusted
//   certificates and the URL's host name. "sslv" is accepted for the stored
//   settings' sake but can never lower that floor.
// - Only http and https URLs; redirects are not followed.
// - Characters a URL may not carry (blanks, controls, quotes, non-ASCII...)
//   are percent-encoded before the request goes out, so a value put into a
//   URL cannot change the request line or headers.
// - Credentials are never sent over plain http unless
//   HttpSettings::allowBasicOverPlainHttp is on; such a request is refused
//   before anything is sent.
// - Every request has a connect and a read (inactivity) limit; the options
//   override the settings' defaults when above 0.
#include <QString>

#include <functional>

// Receives a percent 0-100 while a body goes out (all three operations) or,
// for HttpGetText, while the reply comes in.
using HttpProgressCallback = std::function<void(int percent)>;

// Method: 1 POST, 2 PUT, 3 DELETE, anything else GET (no body sent for
// DELETE and GET).
// Authorization: 1 none, anything else Basic with user and password.
QString HttpRequest(int method, int authorization, const QString& user, const QString& password,
    const QString& url, const QString& body, const QString& options,
    const HttpProgressCallback& progress = {});

// A plain GET; the reply is read as UTF-8, or as Windows-1252 when it is not
// valid UTF-8. Empty on failure.
QString HttpGetText(const QString& url, const QString& user, const QString& password,
    const HttpProgressCallback& progress, const QString& options);

// A POST of a text body, or, when contentType is "multipart/form-data" (any
// case), of one form part made of the data with the given field name, part
// content type and file name. With the option KeepAlive the client (its
// timeouts and credentials) stays for the next call to the same scheme, host,
// port and user.
QString HttpPostData(const QString& url, const QString& user, const QString& password, const QString& data,
    const QString& contentType, const HttpProgressCallback& progress, const QString& fieldName,
    const QString& partContentType, const QString& fileName, const QString& options);

// Unloads the HTTP plug-in and switches the plug-in route off.
void FreeHttpPlugin();

// Byte-wise coders over the Windows-1252 form of the text; capital hex digits.
QString UrlParamsEncode(const QString& text);
QString UrlPathEncode(const QString& text);
QString UrlDecode(const QString& text);

// Last-result values of the most recent request.
QString LastHttpError();
QString LastHttpErrorMessage(); // body of the last HTTP error reply (HttpRequest)
int LastHttpErrorCode(); // status of the last HTTP error reply, 0 when none (HttpRequest)
int LastHttpResponseCode(); // status of the last response, 0 when none (HttpRequest)

// On only during a request that carries CheckIsReadableNoRaise: a connection
// that the peer has closed then reads as "nothing more" instead of failing.
// Process-wide on purpose: every HTTP client of the process consults it.
bool HttpClosedConnectionRelaxed();

struct HttpSettings {
    // PEM file of the certificates to trust; empty for the system's store.
    QString caBundlePath;
    // Lets Basic credentials go over plain http (trusted networks only).
    bool allowBasicOverPlainHttp = false;
    // Limits used when a request's options give none (milliseconds).
    int connectTimeoutMs = 30000;
    int readTimeoutMs = 60000;
};

HttpSettings CurrentHttpSettings();
void SetHttpSettings(const HttpSettings& settings);
