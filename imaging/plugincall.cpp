/*
 * Holds a plug-in library's handle and runs calls into it on a detached worker thread, so that a
 * call that hangs costs the caller no more than its time limit. PluginLibrary::load keeps a handle
 * once the file has passed its check and the required exports were found. PluginLibrary::call then
 * sends its work through RunWithTimeLimit; the first timeout sets givenUp_, and from then on both
 * call and unload turn away while the handle stays open. The last two functions read the text
 * replies.
 */
#include "imaging/plugincall.h"

#include "foundation/logfile.h"
#include "foundation/pluginhost.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <condition_variable>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <thread>

PluginLibrary::~PluginLibrary()
{
    unload();
}

bool PluginLibrary::load(const QString& fileName, const QStringList& required, QString* error)
{
    unload();
    if (handle_)
        return false;
    QString why;
    auto refuse = [&](const QString& reason) {
        if (error)
            *error = reason;
        WriteLogLineFmt(QStringLiteral("Plugin refused: %s"), { reason });
        return false;
    };
    if (!PluginFileTrusted(fileName, &why))
        return refuse(why);
    void* handle = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        return refuse(text ? QString::fromLocal8Bit(text) : QStringLiteral("Failed to load %1").arg(fileName));
    }
    QStringList missing;
    for (const QString& name : required)
        if (!dlsym(handle, name.toLatin1().constData()))
            missing << name;
    // Every name was tried first, so the reason lists all missing exports at once. handle_ is not
    // set yet, so unload would not close this library and it is closed here.
    if (!missing.isEmpty()) {
        dlclose(handle);
        return refuse(QStringLiteral("%1 lacks %2").arg(fileName, missing.join(QStringLiteral(", "))));
    }
    handle_ = handle;
    fileName_ = fileName;
    givenUp_ = false;
    return true;
}

void* PluginLibrary::entry(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

bool PluginLibrary::unload()
{
    if (!handle_)
        return true;
    if (givenUp_)
        return false; // it may still be running code
    const bool ok = dlclose(handle_) == 0;
    handle_ = nullptr;
    return ok;
}

bool PluginLibrary::call(const std::function<void()>& work, int timeLimitMs)
{
    if (!handle_ || givenUp_)
        return false;
    if (RunWithTimeLimit(work, timeLimitMs))
        return true;
    givenUp_ = true;
    WriteLogLineFmt(QStringLiteral("Plugin did not answer within %d ms: %s"), { timeLimitMs, fileName_ });
    return false;
}

bool RunWithTimeLimit(std::function<void()> work, int timeLimitMs)
{
    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
    };
    // Owned jointly with the worker, because after a timeout this function returns while the
    // worker still has to lock the mutex and set finished.
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, work = std::move(work)] {
        work();
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->done.notify_all();
    });
    worker.detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(qMax(0, timeLimitMs));
    const bool pump = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    std::unique_lock lock(shared->mutex);
    while (!shared->finished) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        const auto step = std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(20));
        shared->done.wait_for(lock, step);
        // The lock is released while events are handled, or the worker could not report its end.
        // The loop then tests finished before the deadline, so work that ended during a long
        // repaint still counts as done.
        if (pump && !shared->finished) {
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lock.lock();
        }
    }
    return true;
}

QString ReplyText(const char* buffer, int size)
{
    if (!buffer || size <= 0)
        return QString();
    int n = 0;
    while (n < size && buffer[n])
        ++n;
    // A character cut by the buffer's end is left out rather than garbled.
    int end = n;
    // Without a 0 byte the last character may be cut. For the bytes 61 C3 and size 2, lead is 1
    // and C3 starts a 2-byte character; 1 + 2 > 2, so end becomes 1 and "a" remains.
    if (n == size) {
        int lead = n - 1;
        while (lead > 0 && (uchar(buffer[lead]) & 0xC0) == 0x80)
            --lead;
        const uchar c = uchar(buffer[lead]);
        const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (lead + len > n)
            end = lead;
    }
    return QString::fromUtf8(buffer, end);
}

bool IsPluginErrorReply(const QString& reply)
{
    // The colon is required: "ERROR: 5" counts as an error, a bare "error" does not.
    const int colon = reply.indexOf(QLatin1Char(':'));
    return colon >= 0 && reply.left(colon).compare(QLatin1String("error"), Qt::CaseInsensitive) == 0;
}
