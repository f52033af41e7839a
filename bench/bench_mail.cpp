// 1,000 alert messages through the background mail to a local SMTP server
// (STARTTLS with a login, the test CA): queued at once and delivered by the
// worker pool, beside the floor of plain libcurl loops that send the same
// messages over the same kind of connection, one loop on a thread of its own
// for each worker of the pool (as many connections at once as the pool
// has), the messages shared out among them. Counters: "msgs_per_second" of
// each, "connections" of the floor, "ratio" the pool's rate over the floor's.
// The server is the tests' (scripts/smtp-test-server), started in a
// temporary folder for the run.
#include "notify/mailmessage.h"
#include "notify/mailqueue.h"
#include "notify/smtpclient.h"

#include "foundation/paths.h"
#include "foundation/records.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// Both benchmarks send this many, so their rates compare. The floor reports an error unless its
// delivered total equals it.
constexpr int kMessages = 1000;

// The folder the server script works in and the settings it reports back. The temporary folder is
// removed when this object goes, so main keeps it alive until after the stop command.
struct Server {
    QTemporaryDir dir;
    QMap<QString, QString> values;
    bool ok = false;
    // A key the connection file did not give comes back as an empty string.
    QString value(const char* key) const { return values.value(QLatin1String(key)); }
};

// Points at main's local object and is set before the benchmarks run. The floor's threads read it
// at the same time without a lock, which holds because nothing changes the map after startServer.
Server* server = nullptr;
// Written by the floor, read by BM_MailQueue afterwards. It stays 0 when a filter leaves the floor
// out, and the ratio is then reported as 0.
double floorRate = 0;

// Blocks until the script ends, for at most 60 seconds. A script that cannot be started, runs too
// long or exits with a code other than 0 gives false.
bool script(const QString& command, const QString& folder)
{
    QProcess p;
    p.start(QStringLiteral(ZZ_SOURCE_DIR "/scripts/smtp-test-server"), { command, folder });
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

// Runs the start command, then reads the key=value lines of the file "connection" in the server's
// folder. The ports, the login and the CA path used further down come from there.
bool startServer(Server& s)
{
    if (!script(QStringLiteral("start"), s.dir.path()))
        return false;
    QFile f(s.dir.filePath(QStringLiteral("connection")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QString l = QString::fromUtf8(line);
        // Splits at the first equals sign only, so a value may contain more of them: "a=b=c" gives
        // key "a" and value "b=c". The empty piece after a final newline lands under an empty key.
        s.values.insert(l.section(QLatin1Char('='), 0, 0), l.section(QLatin1Char('='), 1));
    }
    s.ok = true;
    return true;
}

// The number goes into the address and the subject, so each message differs while a given number
// means the same content in both benchmarks. The Swedish letters make the names, subject and body
// need encoding; the addresses stay ASCII, so toLatin1 loses nothing.
MailContent message(int i)
{
    MailContent c;
    c.from = { QStringLiteral("Receptionen"), QStringLiteral("desk@example.se") };
    c.to = { { QStringLiteral("Örjan Ek"), QStringLiteral("orjan%1@example.se").arg(i) } };
    c.subject = QStringLiteral("Besök från Åsa Öberg, Ångström AB (%1)").arg(i);
    c.body = QStringLiteral("Hej Örjan,\r\nDin besökare Åsa Öberg från Ångström AB har kommit till receptionen.");
    return c;
}

// The read callback for libcurl: hands over the front of the array and cuts it off. With 500 bytes
// left and a larger buffer, one call returns 500 and the next 0, which tells libcurl that the
// message is complete. The array is used up by one transfer.
size_t readBytes(char* buffer, size_t size, size_t count, void* user)
{
    auto* data = static_cast<QByteArray*>(user);
    const size_t n = qMin(size * count, size_t(data->size()));
    memcpy(buffer, data->constData(), n);
    data->remove(0, qsizetype(n));
    return n;
}

// Sends the messages first, first + step, ... one after another with libcurl;
// the number delivered.
int sendPlainCurl(int first, int step)
{
    const QByteArray url = "smtp://127.0.0.1:" + server->value("starttls_port").toLatin1();
    const QByteArray user = server->value("user").toLatin1(), password = server->value("password").toLatin1();
    const QByteArray ca = server->value("ca").toLocal8Bit();
    int sent = 0;
    // Strides through the numbers so that the threads share them without overlap: with 4 threads,
    // the one starting at 1 sends 1, 5, 9 and so on to 997.
    for (int i = first; i < kMessages; i += step) {
        const MailContent c = message(i);
        // Built anew for each message and not const, because readBytes empties it.
        QByteArray data = BuildMailMessage(c, "Thu, 17 Dec 2026 04:00:00 +0100");
        const QByteArray rcpt = "<" + c.to.first().address.toLatin1() + ">";
        // A new handle for each message means a new connection, TLS handshake and login each time,
        // since the connection cache belongs to the handle.
        CURL* h = curl_easy_init();
        curl_slist* list = curl_slist_append(nullptr, rcpt.constData());
        curl_easy_setopt(h, CURLOPT_URL, url.constData());
        // Demands TLS: the transfer fails if STARTTLS does not succeed, instead of going on
        // unencrypted. The cast matters because the function is variadic and reads a long here.
        curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(h, CURLOPT_MAIL_FROM, "<desk@example.se>");
        // libcurl keeps the pointer and does not copy the list, so it is freed only after the
        // transfer.
        curl_easy_setopt(h, CURLOPT_MAIL_RCPT, list);
        curl_easy_setopt(h, CURLOPT_READFUNCTION, &readBytes);
        curl_easy_setopt(h, CURLOPT_READDATA, &data);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        // Keeps libcurl from using signals for timeouts, which do not suit a process with several
        // transfer threads.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        sent += curl_easy_perform(h) == CURLE_OK;
        curl_slist_free_all(list);
        curl_easy_cleanup(h);
    }
    return sent;
}

void BM_PlainCurlLoop(benchmark::State& state)
{
    // Follows the pool's worker count but stays within 1 to 64: a setting of 0 still gives one
    // thread, and 100 gives 64.
    const int connections = qBound(1, CurrentMailQueueSettings().workers, 64);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // One slot for each thread, sized before the first starts, so no two threads write the
        // same element and none moves. The sum is taken only after the joins.
        std::vector<int> sent(size_t(connections), 0);
        std::vector<std::thread> loops;
        for (int k = 0; k < connections; ++k)
            loops.emplace_back([k, connections, &sent] { sent[size_t(k)] = sendPlainCurl(k, connections); });
        for (std::thread& t : loops)
            t.join();
        const int all = std::accumulate(sent.cbegin(), sent.cend(), 0);
        // Counts delivered messages only: 1,000 in 4,000 ms gives 250 a second.
        floorRate = all / (timer.elapsed() / 1000.0);
        state.counters["msgs_per_second"] = floorRate;
        state.counters["sent"] = all;
        state.counters["connections"] = connections;
        if (all != kMessages)
            state.SkipWithError("the floor did not deliver every message");
    }
}

// Times the pool from the first message queued until the queue has drained. It uses the rate that
// BM_PlainCurlLoop left behind, so that one has to run first.
void BM_MailQueue(benchmark::State& state)
{
    // Set before anything is queued, so that the test server's certificate can be checked against
    // the test CA.
    SmtpTransportSettings t;
    t.caFile = server->value("ca");
    SetSmtpTransportSettings(t);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kMessages; ++i) {
            const MailContent c = message(i);
            QString p;
            // Each call takes the record built so far and returns it with one more field, so p has
            // to be passed on and reassigned every time.
            p = SetRecordValue(QStringLiteral("From"), QStringLiteral("Receptionen <desk@example.se>"), p);
            p = SetRecordValue(QStringLiteral("To"), QStringLiteral("Örjan Ek <%1>").arg(c.to.first().address), p);
            p = SetRecordValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"), p);
            p = SetRecordValue(QStringLiteral("Port"), server->value("starttls_port"), p);
            p = SetRecordValue(QStringLiteral("UserID"), server->value("user"), p);
            p = SetRecordValue(QStringLiteral("Password"), server->value("password"), p);
            SendThreadMail(c.subject, c.body, p);
        }
        // The wait belongs inside the timed stretch: without it the figure would cover the
        // queueing and not the delivery.
        if (!WaitForMailQueue(600000))
            state.SkipWithError("the queue did not drain");
        const double rate = kMessages / (timer.elapsed() / 1000.0);
        state.counters["msgs_per_second"] = rate;
        state.counters["floor_msgs_per_second"] = floorRate;
        state.counters["ratio"] = floorRate > 0 ? rate / floorRate : 0.0;
        state.counters["workers"] = CurrentMailQueueSettings().workers;
        std::printf("mail, %d messages: project %.1f msgs/s (%d workers), floor %.1f msgs/s (libcurl, as many "
                    "connections), ratio %.2f, runs 1\n",
                    kMessages, rate, CurrentMailQueueSettings().workers, floorRate,
                    floorRate > 0 ? rate / floorRate : 0.0);
    }
}

} // namespace

// Registration order is running order, so the floor comes first. One iteration is fixed because
// each sends the full thousand, and real time is used because the work happens on other threads,
// which the main thread's CPU time leaves out.
BENCHMARK(BM_PlainCurlLoop)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_MailQueue)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    SetAppFolder(root.path());
    // Done once here, before several threads call curl_easy_init at the same time.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Server s;
    if (!startServer(s)) {
        std::fprintf(stderr, "bench_mail: the SMTP test server did not start\n");
        return 1;
    }
    server = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The queue is shut down while the server still runs, and the server is stopped while its
    // folder still exists, as the stop command is given that folder.
    ShutdownMailQueue(10000);
    script(QStringLiteral("stop"), s.dir.path());
    return 0;
}
