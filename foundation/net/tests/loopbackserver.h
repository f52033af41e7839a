#pragma once
// A small HTTP/1.1 server on 127.0.0.1 and a free port, running on a thread
// of its own so that the blocking client calls of the tests can reach it.
// It records every request and answers by path:
//   /text       200, "Hej åäö" in UTF-8 with charset=utf-8
//   /latin      200, the same in Windows-1252 bytes, no charset
//   /json       200, application/json {"ok":true}
//   /echo       200, the request body as it came
//   /status/N   status N, body "status body N"
//   /big        200, kBigSize bytes of "x" (HEAD: the headers alone)
//   /silent     never answers; the socket closes after kHangMs
//   /close      closes the connection without an answer
//   /short      announces 100 bytes, sends 10 ("0123456789") and closes
//   anything else 200 "ok"
// Mode::Mute accepts connections and never says anything (not even a TLS
// handshake); they close after kHangMs.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QThread>

#include <memory>

struct SeenRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connection = 0; // 1-based number of the connection it came on

    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
};

class LoopbackServerWorker;

class LoopbackServer {
public:
    enum class Mode { Https, Http, Mute };
    static constexpr int kBigSize = 300000;
    static constexpr int kHangMs = 10000;

    // certificatePem/keyPem are used in Https mode only.
    LoopbackServer(Mode mode, const QByteArray& certificatePem = {}, const QByteArray& keyPem = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool isListening() const { return port_ != 0; }
    quint16 port() const { return port_; }
    // "https://127.0.0.1:<port>" + path (http:// in Http mode).
    QString url(const QString& path) const;

    QList<SeenRequest> requests() const;
    int connectionCount() const; // since the start; clear() keeps it
    void clear();

private:
    friend class LoopbackServerWorker;
    void record(const SeenRequest& request);
    int newConnection();

    Mode mode_;
    quint16 port_ = 0;
    QThread thread_;
    std::unique_ptr<LoopbackServerWorker> worker_;
    mutable QMutex mutex_;
    QList<SeenRequest> requests_;
    int connections_ = 0;
};
