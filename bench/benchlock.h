#pragma once
// The benchmarks' shared cache folder, and the lock that gives it to one run at a time.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace BenchVisits {

inline QString cacheFolder()
{
    QString folder = qEnvironmentVariable("ZZ_BENCH_CACHE");
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.cache/zozuror-bench");
    QDir().mkpath(folder);
    return folder;
}

// One benchmark run at a time works on the shared databases (the generated
// SQLite file, the MariaDB bench database): a second run waits here for the
// first instead of finding the file busy and generating it afresh under the
// first one's measurement. A run started by a run that holds the lock (the
// generation below) is told so and does not wait for its parent.
class CacheLock {
public:
    CacheLock()
    {
        if (qEnvironmentVariableIsSet(kHeldVariable))
            return;
        const QByteArray path = QFile::encodeName(cacheFolder() + QStringLiteral("/bench.lock"));
        fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0)
            return;
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            std::fprintf(stderr, "waiting for another benchmark run to finish with %s ...\n", path.constData());
            ::flock(fd_, LOCK_EX);
        }
        qputenv(kHeldVariable, "1");
    }
    ~CacheLock()
    {
        if (fd_ >= 0) {
            qunsetenv(kHeldVariable);
            ::close(fd_);
        }
    }
    CacheLock(const CacheLock&) = delete;
    CacheLock& operator=(const CacheLock&) = delete;

private:
    static constexpr const char* kHeldVariable = "ZZ_BENCH_CACHE_LOCKED";
    int fd_ = -1;
};

} // namespace BenchVisits
