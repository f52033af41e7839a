/*
 * Appends stamped lines to log files that already exist, and rewrites log.txt from lines kept in
 * memory. The append functions all end in AppendLog(), which takes the process mutex, then the
 * file's flock, writes the line and lets Fd close the file. AddSessionLogLine() takes the same two
 * locks in the same order, but creates the file and replaces its content. Reasons for failed
 * appends are kept for LogWriteFailures().
 */
#include "logfile.h"

#include "codec.h"
#include "datetimevalue.h"
#include "paths.h"
#include "textformat.h"

#include <QFile>
#include <QStringList>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <cstring>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Atomic because it is read and set without logMutex().
std::atomic<bool> millisecondFlag { false };

// The one lock of every append and of the run log.
std::mutex& logMutex()
{
    static std::mutex mutex;
    return mutex;
}

QStringList& runLog()
{
    static QStringList lines;
    return lines;
}

constexpr int kWriterWaitMs = 3000;

QString stamp(bool withMilliseconds)
{
    const QDateTime now = Clock::currentDateTime();
    return now.toString(withMilliseconds ? QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")
                                         : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Closes on every path out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) { }
    ~Fd()
    {
        // Closing also gives up the flock, so no path needs an explicit unlock.
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same number twice, and by then the number could belong to a file
    // opened by another thread.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

enum class LockTry { Locked, Busy, Unsupported };

LockTry tryExclusive(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return LockTry::Locked;
        if (errno == EINTR)
            continue;
        // Any error other than "held by someone else" counts as Unsupported, which callers treat
        // as permission to go on.
        return errno == EWOULDBLOCK ? LockTry::Busy : LockTry::Unsupported;
    }
}

// Waits up to waitMs for the exclusive lock. A file system without locks is
// written without one rather than never.
bool lockWithin(int fd, int waitMs)
{
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the length of the wait right when the system time is changed.
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const LockTry result = tryExclusive(fd);
        if (result != LockTry::Busy)
            return true;
        // Tested after a try, so the lock is tried at least once even with a wait of 0.
        if (Clock::now() >= deadline)
            return false;
        // Short naps: a writer holds the lock only for one write.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write() may take only a part: if 60 of 100 bytes are accepted, the next round starts at
        // byte 60 with 40 left.
        data += written;
        left -= written;
    }
    return true;
}

QStringList& logFailures()
{
    // Read and changed only while logMutex() is held.
    static QStringList failures;
    return failures;
}

bool isRegularFile(const QString& path)
{
    struct stat info {};
    // A directory or a device under the log's name counts as switched off. A pipe must not get
    // through either, since opening one for writing can block.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void SetLogMilliseconds(bool on)
{
    millisecondFlag = on;
}

bool LogMilliseconds()
{
    return millisecondFlag;
}

bool AppendLog(const QString& message, bool useModuleFolder, const QString& fileName)
{
    try {
        const QString folder = useModuleFolder ? ModuleFolder() : AppFolder();
        const QString path = ResolvePath(folder + fileName);
        if (!isRegularFile(path))
            return true; // the log is switched off
        // Stamped before the locks are taken, so lines that had to wait can stand slightly out of
        // time order in the file.
        const QByteArray line = Cp1252::encode(stamp(LogMilliseconds()) + u' ' + message + QStringLiteral("\r\n"));

        // The mutex comes first because flock also sets two descriptors of one process against
        // each other; without it, threads would use up their waiting time on one another. It
        // guards the failure list as well.
        std::lock_guard<std::mutex> lock(logMutex());
        // Opened shared, without creating: a file deleted meanwhile stays off.
        Fd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY));
        // Stays empty on success. Each step runs only if the one before it worked, and errno is
        // read directly after the call that failed.
        QString why;
        if (!fd.valid())
            why = QString::fromLocal8Bit(std::strerror(errno));
        else if (!lockWithin(fd.get(), kWriterWaitMs))
            why = QStringLiteral("another writer holds it");
        else if (!writeAll(fd.get(), line)) // the lock goes with the descriptor
            why = QString::fromLocal8Bit(std::strerror(errno));
        if (why.isEmpty())
            return true;
        const QString failure = QStringLiteral("Loggfilen kan inte skrivas: %1 (%2)").arg(path, why);
        // Keeps the list short when a long run fails again and again for the same reason.
        if (!logFailures().contains(failure))
            logFailures().append(failure);
        return false;
    } catch (...) {
        // A log line is never worth a failure of its caller.
        return false;
    }
}

QStringList LogWriteFailures()
{
    std::lock_guard<std::mutex> lock(logMutex());
    return logFailures();
}

void AppendLogFmt(const QString& format, const QVariantList& arguments, bool useModuleFolder,
                  const QString& fileName)
{
    AppendLog(arguments.isEmpty() ? format : FormatTextOrAsIs(format, arguments), useModuleFolder, fileName);
}

void WriteLogLine(const QString& message)
{
    AppendLog(message, false, QStringLiteral("log.txt"));
}

void WriteLogLineFmt(const QString& format, const QVariantList& arguments)
{
    AppendLogFmt(format, arguments, false, QStringLiteral("log.txt"));
}

bool WaitForFileAccess(const QString& fileName, int seconds)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray path = QFile::encodeName(ResolvePath(fileName));
    const auto start = Clock::now();
    for (;;) {
        {
            // Opened anew in each round, so a file that appears during the wait is found. One that
            // cannot be opened counts as not yet available.
            Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
            // The lock is gone again on return, so true describes that moment only and reserves
            // nothing for the caller.
            if (fd.valid() && tryExclusive(fd.get()) != LockTry::Busy)
                return true; // closing the descriptor gives the lock back
        }
        if (seconds == 0)
            return false;
        // A negative number passes both tests and loops on. With 2 seconds, the last try comes
        // just after the two seconds have passed.
        if (seconds > 0 && Clock::now() - start > std::chrono::seconds(seconds))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void AddSessionLogLine(const QString& message, bool withTimestamp)
{
    try {
        // Held to the end of the function, so nothing below may call AppendLog(), which locks the
        // same non-recursive mutex.
        std::lock_guard<std::mutex> lock(logMutex());
        QStringList& lines = runLog();
        // Added before the file is opened: a line that cannot be written now goes out with the
        // next call that succeeds.
        lines.append(withTimestamp ? stamp(false) + u' ' + message : message);

        const QString path = ResolvePath(AppFolder() + QStringLiteral("log.txt"));
        Fd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600));
        if (!fd.valid() || !lockWithin(fd.get(), kWriterWaitMs))
            return;
        // Built completely before the file is emptied, so an exception while encoding leaves the
        // old content in place.
        QByteArray content;
        for (const QString& line : lines)
            content += Cp1252::encode(line) + "\r\n";
        // Emptied only once the lock is held, so no other writer's line is cut.
        if (::ftruncate(fd.get(), 0) != 0)
            return;
        // Nothing has moved the file position since the open, so the writing starts at byte 0 of
        // the emptied file.
        writeAll(fd.get(), content);
    } catch (...) {
    }
}
