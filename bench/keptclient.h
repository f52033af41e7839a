#pragma once
// The engine's own client (the sqlite3 shell with the layer's Swedish
// collation, or the mariadb client on an option file) kept open for a whole
// run, as the desk keeps its connection, and handed statements a round at a
// time: each round writes the statements and a marker after them and waits
// until the client prints the marker back. The sqlite3 shell writes the
// statements' rows to /dev/null; the mariadb client prints them to the pipe
// the bench reads and throws away (it has no output of its own to redirect).
// A round without statements is the marker's own cost: the bench measures it
// beside each round and tells it apart.
#include "clientrun.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace BenchEngines {

class KeptClient {
public:
    KeptClient(Engine engine, QString target)
        : engine_(engine)
        , target_(std::move(target))
    {
    }
    ~KeptClient() { stop(); }
    KeptClient(const KeptClient&) = delete;
    KeptClient& operator=(const KeptClient&) = delete;

    Engine engine() const { return engine_; }
    bool isRunning() const { return process_ && process_->state() == QProcess::Running; }

    // Starts the client (once); false, its error on stderr, when it cannot.
    bool start()
    {
        if (isRunning())
            return true;
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        if (engine_ == Engine::Sqlite)
            process_->start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                                         QStringLiteral(".load " ZZ_SQLITE_SWEDISH " sqlite3_extension_init"),
                                                         target_ });
        else // --unbuffered: the client writes out what a statement printed when it is done
            process_->start(QStringLiteral("mariadb"), { QStringLiteral("--defaults-file=") + target_, QStringLiteral("--unbuffered") });
        if (!process_->waitForStarted(10000)) {
            std::fprintf(stderr, "kept %s client did not start\n", qPrintable(engineName(engine_)));
            process_.reset();
            return false;
        }
        return round({}) >= 0; // connected and answering
    }

    // Wall milliseconds from writing the statements (each once, in order) to
    // the client's marker after them; -1 when the client failed.
    double round(const QStringList& statements)
    {
        if (!isRunning())
            return -1;
        const QByteArray marker = "zz-round-" + QByteArray::number(++rounds_);
        QByteArray script;
        if (engine_ == Engine::Sqlite) {
            script = ".output /dev/null\n";
            for (const QString& s : statements)
                script += s.toUtf8() + ";\n";
            script += ".output stdout\n.print " + marker + "\n";
        } else {
            for (const QString& s : statements)
                script += s.toUtf8() + ";\n";
            script += "SELECT '" + marker + "' AS zz;\n"; // its heading differs from the marker
        }
        const QByteArray expected = marker + '\n';
        QByteArray tail;
        QElapsedTimer timer;
        timer.start();
        process_->write(script);
        while (!tail.endsWith(expected)) {
            if (process_->bytesAvailable() == 0 && !process_->waitForReadyRead(60000))
                return failed();
            // Only the end is kept: the rows are thrown away as they come.
            tail += process_->readAllStandardOutput();
            if (tail.size() > 4 * expected.size())
                tail = tail.right(2 * expected.size());
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        if (!process_->readAllStandardError().trimmed().isEmpty())
            return failed();
        return ms;
    }

    void stop()
    {
        if (!process_)
            return;
        process_->closeWriteChannel();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(10000);
        }
        process_.reset();
    }

private:
    double failed()
    {
        std::fprintf(stderr, "kept %s client: %s\n", qPrintable(engineName(engine_)),
                     process_->readAllStandardError().constData());
        stop();
        return -1;
    }

    Engine engine_;
    QString target_;
    std::unique_ptr<QProcess> process_;
    qint64 rounds_ = 0;
};

} // namespace BenchEngines
