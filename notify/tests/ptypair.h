#pragma once
// One socat pty pair standing in for a reader's serial line: the reader
// opens "device", the test writes what the device would send to the feed.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QThread>

class PtyPair {
public:
    explicit PtyPair(const QString& folder, const QString& name)
        : device_(folder + QStringLiteral("/") + name), feedPath_(device_ + QStringLiteral(".feed"))
    {
        socat_.start(QStringLiteral("socat"), { QStringLiteral("pty,raw,echo=0,link=") + device_,
                                                 QStringLiteral("pty,raw,echo=0,link=") + feedPath_ });
        for (int i = 0; i < 100 && !(QFile::exists(device_) && QFile::exists(feedPath_)); ++i)
            QThread::msleep(20);
        feed_.setFileName(feedPath_);
        feed_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    ~PtyPair()
    {
        feed_.close();
        socat_.terminate();
        socat_.waitForFinished(3000);
    }
    bool ok() const { return feed_.isOpen(); }
    QString device() const { return device_; }
    void send(const QByteArray& bytes)
    {
        feed_.write(bytes);
        feed_.flush();
    }

private:
    QString device_, feedPath_;
    QProcess socat_;
    QFile feed_;
};
