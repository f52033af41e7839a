// Barcode reads through a socat pty pair: 20,000 reads of "12345678" + CR
// written in chunks of 64 bytes, decoded by the reader layer (QSerialPort,
// the Bar family, the read callback), beside the floor of the same bytes
// read raw from the same kind of pty with plain read() calls. Counters:
// "reads_per_second" of each and "ratio" the layer's rate over the floor's.
#include "notify/readerinterface.h"
#include "notify/readerports.h"

#include "benchmain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// At 9 bytes a read this makes 180,000 bytes for each benchmark.
constexpr int kReads = 20000;
const QByteArray kRead = "12345678\r";
// Left by BM_RawPtyFloor for BM_ReaderLayer; while it is 0 the ratio is reported as 0.
double floorRate = 0;

// Two pseudo-terminals joined by a socat process: what is written to feed can be read from device.
// device is declared before feed because feed is initialised from it.
struct Pty {
    QProcess socat;
    QString device, feed;
    explicit Pty(const QString& folder, const char* name)
        : device(folder + QLatin1Char('/') + QLatin1String(name)), feed(device + QStringLiteral(".feed"))
    {
        // Raw mode keeps the terminal from turning the CR into a newline or holding bytes back for
        // a full line, and without echo nothing is sent back to the writer.
        socat.start(QStringLiteral("socat"), { QStringLiteral("pty,raw,echo=0,link=") + device, QStringLiteral("pty,raw,echo=0,link=") + feed });
        // socat creates the links some time after it starts, so this waits for both, at most 200
        // times 10 ms.
        for (int i = 0; i < 200 && !(QFile::exists(device) && QFile::exists(feed)); ++i)
            QThread::msleep(10);
    }
    ~Pty()
    {
        socat.terminate();
        socat.waitForFinished(3000);
    }
};

// Writes every read in 64-byte chunks on a thread of its own.
QThread* startWriter(const QString& path)
{
    // The thread is returned unstarted; the caller starts it, waits for it and deletes it.
    return QThread::create([path] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY);
        QByteArray all;
        for (int i = 0; i < kReads; ++i)
            all += kRead;
        for (qsizetype at = 0; at < all.size();) {
            // 64 bytes are seven reads and one byte of the next, so chunks break in the middle of
            // reads and the receiver has to join them. A short write moves on by what was taken; a
            // failed one is tried again after a pause.
            const ssize_t n = ::write(fd, all.constData() + at, size_t(qMin<qsizetype>(64, all.size() - at)));
            if (n > 0)
                at += n;
            else
                QThread::usleep(100);
        }
        ::close(fd);
    });
}

void BM_RawPtyFloor(benchmark::State& state)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        Pty pty(dir.path(), "raw");
        // Non-blocking, so that a read after a poll that timed out returns at once and the
        // 60-second limit is checked again.
        const int fd = ::open(QFile::encodeName(pty.device).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
        QElapsedTimer timer;
        timer.start();
        QThread* writer = startWriter(pty.feed);
        writer->start();
        qint64 got = 0;
        char buffer[4096];
        const qint64 want = qint64(kReads) * kRead.size();
        while (got < want && timer.elapsed() < 60000) {
            pollfd p { fd, POLLIN, 0 };
            ::poll(&p, 1, 100);
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got += n;
        }
        // Turns bytes into reads: 180,000 / 9 gives 20,000, and an incomplete last read is dropped
        // by the integer division.
        floorRate = (got / kRead.size()) / (timer.elapsed() / 1000.0);
        // A QThread must have finished before it is deleted.
        writer->wait();
        delete writer;
        ::close(fd);
        state.counters["reads_per_second"] = floorRate;
    }
}

void BM_ReaderLayer(benchmark::State& state)
{
    QTemporaryDir dir;
    // The name "bar" has to match Interface=bar in the reader list below, and Stop=#13 is the CR
    // that ends each read.
    QFile f(InterfaceFilePath(dir.path(), QStringLiteral("bar")));
    f.open(QIODevice::WriteOnly);
    f.write("Type=Bar\r\nStop=#13\r\n");
    f.close();
    SetReaderFolder(dir.path());
    for (auto _ : state) {
        Pty pty(dir.path(), "layer");
        // Gives port number 1 the pty's path; Comport=1 in the reader list refers to it.
        SetComPortDevices({ { 1, pty.device } });
        SetReaderList(QStringLiteral("Läsare 1=Comport=1;Interface=bar;\t"));
        int reads = 0, wrong = 0;
        // The callback holds references to the local counters, so CloseReaders has to come before
        // they go out of scope.
        OpenReaders([&](int, const QString& v) {
            ++reads;
            wrong += v != QLatin1String("12345678");
        });
        QElapsedTimer timer;
        timer.start();
        QThread* writer = startWriter(pty.feed);
        writer->start();
        // Keeps this thread's event loop running while it waits, and gives up after 60 seconds if
        // reads are missing.
        while (reads < kReads && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double rate = reads / (timer.elapsed() / 1000.0);
        writer->wait();
        delete writer;
        CloseReaders();
        if (wrong)
            state.SkipWithError("reads came out wrong");
        state.counters["reads_per_second"] = rate;
        state.counters["floor_reads_per_second"] = floorRate;
        state.counters["ratio"] = floorRate > 0 ? rate / floorRate : 0.0;
    }
}

} // namespace

// The floor is registered first so that its rate is ready for the layer's ratio.
BENCHMARK(BM_RawPtyFloor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_ReaderLayer)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) { return runBenchmarksInQt(argc, argv); }
