/*
 * Answers the tests' requests from a QTcpServer worker that lives on a thread of its own, while
 * the tests read its records from theirs. incomingConnection sets up a socket, onReadable gathers
 * its bytes and cuts them into requests, and respond writes the answer chosen by path. A request
 * is recorded under the mutex before it is answered, so a client that holds its reply finds the
 * request already listed. The constructor and destructor reach the worker through blocking calls
 * on its thread.
 */
#include "loopbackserver.h"

#include <QHash>
#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

bool SeenRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray SeenRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

class LoopbackServerWorker : public QTcpServer {
public:
    LoopbackServerWorker(LoopbackServer* owner, LoopbackServer::Mode mode, const QSslConfiguration& tls)
        : owner_(owner)
        , mode_(mode)
        , tls_(tls)
    {
    }

    // Must run on the worker's thread, where the sockets live. The list of children is a copy, so
    // deleting them does not disturb the walk; deleting a socket also withdraws any deleteLater
    // that abort() has just posted for it.
    void shutDown()
    {
        close();
        // Direct children only: a TLS socket owns a plain socket of its own, which
        // goes with it; reaching that one after its owner was deleted crashed here.
        const QList<QTcpSocket*> sockets = findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly);
        for (QTcpSocket* socket : sockets) {
            socket->abort();
            delete socket;
        }
        buffers_.clear();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = nullptr;
        if (mode_ == LoopbackServer::Mode::Https) {
            auto* tlsSocket = new QSslSocket(this);
            tlsSocket->setSslConfiguration(tls_);
            socket = tlsSocket;
        } else {
            socket = new QTcpSocket(this);
        }
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Mute leaves before newConnection(), so connectionCount() stays 0 in that mode, and no
        // readyRead handler is connected.
        if (mode_ == LoopbackServer::Mode::Mute) {
            hangUpLater(socket);
            return;
        }
        const int number = owner_->newConnection();
        buffers_.insert(socket, Connection { QByteArray(), number, false });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // By the time destroyed is emitted the socket is mostly torn down; the pointer serves here
        // as a hash key and is not followed.
        connect(socket, &QObject::destroyed, this, [this, socket] { buffers_.remove(socket); });
        if (auto* tlsSocket = qobject_cast<QSslSocket*>(socket))
            tlsSocket->startServerEncryption();
    }

private:
    struct Connection {
        QByteArray buffer;
        int number = 0;
        bool done = false; // no further requests are read on it
    };

    void hangUpLater(QTcpSocket* socket)
    {
        QTimer::singleShot(LoopbackServer::kHangMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }

    // TCP delivers a request in arbitrary pieces, so bytes collect in the connection's buffer
    // until head and body are complete; an incomplete request simply waits for the next readyRead.
    // The loop also serves several requests that arrived together. A disconnect inside respond
    // leads to a deleteLater, not a delete, so the iterator stays good.
    void onReadable(QTcpSocket* socket)
    {
        auto it = buffers_.find(socket);
        if (it == buffers_.end())
            return;
        it->buffer += socket->readAll();
        while (!it->done) {
            const qsizetype headEnd = it->buffer.indexOf("\r\n\r\n");
            if (headEnd < 0)
                return;
            SeenRequest request;
            request.connection = it->number;
            // Splitting at LF leaves a CR on each line, which trimmed() takes off.
            const QList<QByteArray> lines = it->buffer.left(headEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0)
                    continue;
                request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
                if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = line.mid(colon + 1).trimmed().toLongLong();
            }
            // The 4 is the blank line's CR LF CR LF. With headEnd 60 and Content-Length 5, 69
            // bytes must be there; anything beyond them stays in the buffer for the next request.
            if (it->buffer.size() < headEnd + 4 + length)
                return;
            request.body = it->buffer.mid(headEnd + 4, length);
            it->buffer.remove(0, headEnd + 4 + length);
            owner_->record(request);
            respond(socket, request, *it);
        }
    }

    static QByteArray reasonOf(int code)
    {
        switch (code) {
        case 200:
            return "OK";
        case 201:
            return "Created";
        case 302:
            return "Found";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
        }
    }

    void respond(QTcpSocket* socket, const SeenRequest& request, Connection& connection)
    {
        const QByteArray path = request.target.split('?').value(0);
        int code = 200;
        QByteArray type = "text/plain";
        QByteArray body = "ok";
        if (path == "/silent") {
            // Ends the caller's loop through the reference; later bytes are still buffered but no
            // longer parsed.
            connection.done = true;
            hangUpLater(socket);
            return;
        }
        if (path == "/close") {
            connection.done = true;
            socket->disconnectFromHost();
            return;
        }
        if (path == "/short") {
            connection.done = true;
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\n0123456789");
            // Closes after the written bytes have gone out, so the client gets 10 of the 100
            // announced bytes and then the end of the connection.
            socket->disconnectFromHost();
            return;
        }
        if (path == "/text") {
            type = "text/plain; charset=utf-8";
            body = QStringLiteral("Hej åäö").toUtf8();
        } else if (path == "/latin") {
            body = "Hej \xe5\xe4\xf6";
        } else if (path == "/json") {
            type = "application/json";
            body = "{\"ok\":true}";
        } else if (path == "/echo") {
            type = "application/octet-stream";
            body = request.body;
        } else if (path.startsWith("/status/")) {
            // "/status/" is 8 characters, so "/status/201" gives 201; text that is no number gives
            // 0.
            code = path.mid(8).toInt();
            body = "status body " + path.mid(8);
        } else if (path == "/big") {
            body = QByteArray(LoopbackServer::kBigSize, 'x');
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(code) + ' ' + reasonOf(code) + "\r\n";
        head += "Content-Type: " + type + "\r\n";
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        socket->write(head);
        if (request.method != "HEAD")
            socket->write(body);
    }

    LoopbackServer* owner_;
    LoopbackServer::Mode mode_;
    QSslConfiguration tls_;
    QHash<QTcpSocket*, Connection> buffers_;
};

LoopbackServer::LoopbackServer(Mode mode, const QByteArray& certificatePem, const QByteArray& keyPem)
    : mode_(mode)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    if (mode == Mode::Https) {
        tls.setLocalCertificate(QSslCertificate(certificatePem, QSsl::Pem));
        tls.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
        // Concerns a certificate from the client, which is not asked for; the client still checks
        // this server's.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.setProtocol(QSsl::TlsV1_2OrLater);
    }
    worker_ = std::make_unique<LoopbackServerWorker>(this, mode, tls);
    worker_->moveToThread(&thread_);
    thread_.start();
    // The thread must be running already, since the blocking call waits for its event loop. When
    // it returns, port_ is set, or still 0 if listen failed, which isListening() reports.
    QMetaObject::invokeMethod(
        worker_.get(),
        [this] {
            if (worker_->listen(QHostAddress::LocalHost, 0))
                port_ = worker_->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

// Order matters: sockets are deleted on their own thread, then the worker is pushed from there to
// the caller's thread, because moveToThread works only from the thread an object lives on. After
// the thread has ended, the worker can be deleted here.
LoopbackServer::~LoopbackServer()
{
    QThread* home = QThread::currentThread();
    QMetaObject::invokeMethod(
        worker_.get(),
        [this, home] {
            worker_->shutDown();
            worker_->moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    worker_.reset();
}

QString LoopbackServer::url(const QString& path) const
{
    const QString scheme = mode_ == Mode::Http ? QStringLiteral("http") : QStringLiteral("https");
    return scheme + QStringLiteral("://127.0.0.1:") + QString::number(port_) + path;
}

// Hands out a copy taken under the lock, so the caller can walk it while the worker goes on
// recording.
QList<SeenRequest> LoopbackServer::requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

int LoopbackServer::connectionCount() const
{
    QMutexLocker lock(&mutex_);
    return connections_;
}

void LoopbackServer::clear()
{
    QMutexLocker lock(&mutex_);
    requests_.clear();
}

void LoopbackServer::record(const SeenRequest& request)
{
    QMutexLocker lock(&mutex_);
    requests_.append(request);
}

int LoopbackServer::newConnection()
{
    QMutexLocker lock(&mutex_);
    return ++connections_;
}
