#pragma once
// The engine's own client (the sqlite3 shell with the layer's Swedish
// collation, or the mariadb client on an option file) kept open for a whole
// run, as the desk keeps its connection, and handed statements a round at a
// time: each round writes the statements and a marker after them and waits
// until the client gives the marker back. The statements' rows go to
// /dev/null: the sqlite3 shell's output is sent there for the statements and
// back to the bench for the marker; the mariadb client's output goes there
// for good, and its marker is a statement the server refuses, whose error
// the client (told to go on after errors) writes to the bench. A round
// without statements is the marker's own cost: the bench measures it beside
// each round and tells it apart.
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
        if (engine_ == Engine::Sqlite) {
            process_->start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), QStringLiteral("-cmd"),
                                                         QStringLiteral(".load " ZZ_SQLITE_SWEDISH " sqlite3_extension_init"),
                                                         target_ });
        } else {
            process_->setStandardOutputFile(QProcess::nullDevice());
            process_->setReadChannel(QProcess::StandardError);
            process_->start(QStringLiteral("mariadb"), { QStringLiteral("--defaults-file=") + target_, QStringLiteral("--force") });
        }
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
        const QByteArray marker = "zz_round_" + QByteArray::number(++rounds_);
        QByteArray script;
        QByteArray expected; // what ends the client's answer to the round
        if (engine_ == Engine::Sqlite) {
            script = ".output /dev/null\n";
            for (const QString& s : statements)
                script += s.toUtf8() + ";\n";
            script += ".output stdout\n.print " + marker + "\n";
            expected = marker + '\n';
        } else {
            for (const QString& s : statements)
                script += s.toUtf8() + ";\n";
            script += "SELECT " + marker + ";\n"; // no such column
            expected = "Unknown column '" + marker + "'";
        }
        QByteArray answer;
        QElapsedTimer timer;
        timer.start();
        process_->write(script);
        // The marker's line written out whole (the mariadb client writes the
        // refused statement before its error).
        auto answered = [&] {
            const qsizetype at = answer.lastIndexOf(expected);
            return at >= 0 && answer.indexOf('\n', at) >= 0;
        };
        while (!answered()) {
            if (process_->bytesAvailable() == 0 && !process_->waitForReadyRead(60000))
                return failed(answer);
            answer += process_->read(process_->bytesAvailable());
        }
        const double ms = timer.nsecsElapsed() / 1e6;
        // Nothing but the marker: an error of the statements fails the round.
        if (engine_ == Engine::Sqlite ? answer != expected || !process_->readAllStandardError().trimmed().isEmpty()
                                      : answer.count("ERROR ") != 1)
            return failed(answer);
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
    double failed(const QByteArray& answer)
    {
        std::fprintf(stderr, "kept %s client: %s%s\n", qPrintable(engineName(engine_)), answer.constData(),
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
