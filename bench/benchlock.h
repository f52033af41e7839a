#pragma once
// The benchmarks' shared cache folder, the lock that gives it to one run at a time, the memory a run holds,
// and the sizes read from the environment.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace BenchVisits {

// A positive whole number from the environment variable; the fallback when it is unset or not one.
inline int envInt(const char* name, int fallback)
{
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok && v > 0 ? v : fallback;
}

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

// Resident and peak resident memory of this process, in MB.
inline std::pair<double, double> residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0, peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
            else if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return { rss, peak };
}

// The median of the values; -1 for none.
inline double medianOf(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace BenchVisits
