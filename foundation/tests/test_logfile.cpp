/*
 * Checks log writing by comparing the exact bytes that end up in files of a fresh temporary
 * folder, under a clock held at one moment. The log functions work on process-wide settings
 * (folder, clock, milliseconds), so init() sets them before a test and cleanup() puts clock and
 * milliseconds back. The last test lets four threads and two further processes append to one file
 * at once. Those processes are this same executable: main() looks for a switch and then runs
 * childMain() instead of the tests. Parent and child agree over the child's standard input and
 * output on when writing may begin.
 */
#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <iostream>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "foundation/datetimevalue.h"
#include "foundation/logfile.h"
#include "foundation/paths.h"

namespace {

// Parent and child come from the same executable, so both sides use the same count and the parent
// can tell exactly which lines to expect.
constexpr int kLinesPerWriter = 1000;
const char* const kChildSwitch = "--append-child";

// Long enough that an unguarded writer would interleave within a line.
QString stressLine(const QString& tag, int index)
{
    // Gives the six tags six different letters: T1 is 'a' + 1 = 'b', T4 is 'e', P1 is 'a' + 10 + 1
    // = 'l' and P2 is 'm'. A line holding letters of two writers therefore equals no expected
    // line. The tag must be a letter followed by one digit.
    const QChar fill(u'a' + (tag.front() == u'P' ? 10 : 0) + (tag.back().unicode() - u'0'));
    return QStringLiteral("%1-%2 %3").arg(tag).arg(index).arg(QString(160, fill));
}

void appendStressLines(const QString& fileName, const QString& tag)
{
    // A dropped line goes unnoticed here; completeness() finds it when it counts the lines and
    // looks each one up.
    for (int i = 0; i < kLinesPerWriter; ++i)
        AppendLog(stressLine(tag, i), false, fileName);
}

// The second process of the completeness test: the test runs its own
// executable with the switch, the data root, the file and the writer's tag.
int childMain(int argc, char** argv)
{
    // Program name, switch, data root, file and tag make five arguments. Code 2 is distinct from
    // the 0 that the parent requires.
    if (argc < 5)
        return 2;
    // Settings made in the parent's memory do not reach a new process, so the child sets folder
    // and milliseconds itself. Without milliseconds its lines would fail the parent's pattern.
    SetAppFolder(QString::fromLocal8Bit(argv[2]));
    SetLogMilliseconds(true);
    // Ready, then wait for the word to start together with the other writers.
    std::cout << "ready" << std::endl;
    // The text read is not looked at: a line or the end of the input both end the wait.
    std::string go;
    std::getline(std::cin, go);
    appendStressLines(QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    return 0;
}

// Holds an exclusive lock on a file as another writer would.
class HeldLock {
public:
    // An flock lock belongs to the opened file, not to the process. Because this opens the file
    // anew, the lock also stands against the log functions running in the same process.
    explicit HeldLock(const QString& path) : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY))
    {
        // LOCK_NB makes a file that is already locked show up as locked() == false instead of
        // blocking the test.
        locked_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldLock() { release(); }
    bool locked() const { return locked_; }
    void release()
    {
        // Closing the descriptor gives up the lock. Setting it to -1 afterwards lets the
        // destructor run after an explicit release() without closing a number that may by then
        // belong to another file.
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        locked_ = false;
    }

private:
    int fd_;
    bool locked_ = false;
};

} // namespace

class TestLogFile : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offUntilTheFileExists();
    void lineForm_data();
    void lineForm();
    void formatted_data();
    void formatted();
    void heldLockDropsTheLine();
    void waitForFileAccess();
    void sessionLog();
    void completeness();

private:
    QString path(const QString& name) const { return dir_->path() + u'/' + name; }
    QByteArray contents(const QString& name) const;
    void createEmpty(const QString& name) const;

    // Replaced in init(), which deletes the previous test's folder, so files do not carry over
    // from one test or data row to the next.
    std::unique_ptr<QTemporaryDir> dir_;
};

// QtTest calls this before each test function and before each row of a data-driven one.
void TestLogFile::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    SetAppFolder(dir_->path());
    // 45 milliseconds are chosen to show the padding: the log lines must read "14:07:09:045", with
    // three digits after a colon.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45)));
    SetLogMilliseconds(true);
}

void TestLogFile::cleanup()
{
    Clock::reset();
    SetLogMilliseconds(false);
}

// A missing file answers "<missing>" rather than empty bytes, so a comparison with an empty
// QByteArray also proves that the file exists.
QByteArray TestLogFile::contents(const QString& name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Logging needs a file that is already there, so tests call this to switch it on. An existing file
// is emptied. A failing QVERIFY leaves just this helper, and the calling test runs on although it
// is marked as failed.
void TestLogFile::createEmpty(const QString& name) const
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestLogFile::offUntilTheFileExists()
{
    // Covers both ways of choosing the folder, since the second call passes true for the module
    // folder. Neither may create a file.
    WriteLogLine(QStringLiteral("x"));
    AppendLog(QStringLiteral("x"), true, QStringLiteral("Printlog.txt"));
    QVERIFY(QDir(dir_->path()).entryList(QDir::Files).isEmpty());

    createEmpty(QStringLiteral("log.txt"));
    WriteLogLine(QStringLiteral("x"));
    QCOMPARE(contents(QStringLiteral("log.txt")), QByteArray("2024-03-05 14:07:09:045 x\r\n"));

    // Deleting the file must switch logging off again, so its existence has to be looked up anew
    // rather than remembered from the earlier successful write.
    QFile::remove(path(QStringLiteral("log.txt")));
    WriteLogLine(QStringLiteral("y"));
    QVERIFY(!QFile::exists(path(QStringLiteral("log.txt"))));
}

void TestLogFile::lineForm_data()
{
    QTest::addColumn<QString>("fileOnDisk");
    QTest::addColumn<bool>("useModuleFolder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("milliseconds");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("milliseconds") << "MailLog.txt" << false << "MailLog.txt" << true << "sent"
                                  << QByteArray("2024-03-05 14:07:09:045 sent\r\n");
    QTest::newRow("without milliseconds") << "MailLog.txt" << false << "MailLog.txt" << false << "sent"
                                          << QByteArray("2024-03-05 14:07:09 sent\r\n");
    // The file is found regardless of case and keeps its name on disk; a second file called
    // "log.txt" would leave LOG.TXT empty and fail the row.
    QTest::newRow("file name in another case") << "LOG.TXT" << false << "log.txt" << true << "a"
                                               << QByteArray("2024-03-05 14:07:09:045 a\r\n");
    // The file is created in the test folder like the others, so after SetAppFolder() the module
    // folder must lead to that same place.
    QTest::newRow("module folder") << "wifilog.txt" << true << "wifilog.txt" << true << "b"
                                   << QByteArray("2024-03-05 14:07:09:045 b\r\n");
    // In Windows-1252 "Å" is the single byte C5 and the euro sign the single byte 80. UTF-8 would
    // take two and three bytes.
    QTest::newRow("Windows-1252 on disk") << "log.txt" << false << "log.txt" << false << "Åsa €"
                                          << QByteArray("2024-03-05 14:07:09 \xC5sa \x80\r\n");
}

void TestLogFile::lineForm()
{
    QFETCH(QString, fileOnDisk);
    QFETCH(bool, useModuleFolder);
    QFETCH(QString, fileName);
    QFETCH(bool, milliseconds);
    QFETCH(QString, message);
    QFETCH(QByteArray, expected);
    createEmpty(fileOnDisk);
    SetLogMilliseconds(milliseconds);
    AppendLog(message, useModuleFolder, fileName);
    QCOMPARE(contents(fileOnDisk), expected);
    // A second line goes after the first.
    AppendLog(message, useModuleFolder, fileName);
    QCOMPARE(contents(fileOnDisk), expected + expected);
}

void TestLogFile::formatted_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("message");

    // With an empty argument list the text is not treated as a format, so a lone percent sign
    // survives.
    QTest::newRow("no arguments, percent as it stands") << "100% klart" << QVariantList {} << "100% klart";
    QTest::newRow("arguments") << "%d av %s" << QVariantList { 3, "fyra" } << "3 av fyra";
    // When an argument does not suit its placeholder, or one is lacking, the format itself is
    // logged, so the event still leaves a trace.
    QTest::newRow("a text for a number") << "%d st" << QVariantList { "tre" } << "%d st";
    QTest::newRow("too few arguments") << "%s och %s" << QVariantList { "a" } << "%s och %s";
}

void TestLogFile::formatted()
{
    QFETCH(QString, format);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, message);
    createEmpty(QStringLiteral("log.txt"));
    createEmpty(QStringLiteral("AutoCheck.txt"));
    // Both formatting functions get the same input and must write the same bytes, one to log.txt
    // and one to the named file.
    WriteLogLineFmt(format, arguments);
    AppendLogFmt(format, arguments, false, QStringLiteral("AutoCheck.txt"));
    const QByteArray expected = "2024-03-05 14:07:09:045 " + message.toLatin1() + "\r\n";
    QCOMPARE(contents(QStringLiteral("log.txt")), expected);
    QCOMPARE(contents(QStringLiteral("AutoCheck.txt")), expected);
}

void TestLogFile::heldLockDropsTheLine()
{
    createEmpty(QStringLiteral("log.txt"));
    HeldLock other(path(QStringLiteral("log.txt")));
    QVERIFY(other.locked());
    WriteLogLine(QStringLiteral("lost")); // gives up after its wait
    QCOMPARE(contents(QStringLiteral("log.txt")), QByteArray());

    // The refused line must not be kept for later: after the release the file holds "kept" and
    // nothing before it.
    other.release();
    WriteLogLine(QStringLiteral("kept"));
    QCOMPARE(contents(QStringLiteral("log.txt")), QByteArray("2024-03-05 14:07:09:045 kept\r\n"));
}

void TestLogFile::waitForFileAccess()
{
    const QString file = path(QStringLiteral("ImportVisits.txt"));
    QVERIFY(!WaitForFileAccess(file, 0)); // missing
    createEmpty(QStringLiteral("ImportVisits.txt"));
    QVERIFY(WaitForFileAccess(file, 0));
    // The name is matched regardless of case here as well.
    QVERIFY(WaitForFileAccess(path(QStringLiteral("importvisits.TXT")), 0));

    HeldLock other(file);
    QVERIFY(other.locked());
    QVERIFY(!WaitForFileAccess(file, 0));
    // The lock is held throughout this wait, so the wait has to end with a refusal.
    QVERIFY(!WaitForFileAccess(file, 1));

    // Freed while the caller waits: the wait ends with the file.
    std::thread releaser([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.release();
    });
    // The result is stored and the thread joined before the check. QVERIFY returns from the
    // function on failure, and destroying a std::thread that has not been joined ends the whole
    // program.
    const bool freed = WaitForFileAccess(file, 30);
    releaser.join();
    QVERIFY(freed);
}

void TestLogFile::sessionLog()
{
    // The run log replaces what log.txt held, and creates it when missing.
    QFile old(path(QStringLiteral("log.txt")));
    // The old text is longer than the new one, so writing over it without truncating would leave a
    // visible remainder.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier run, a much longer line than the ones that replace it\r\n");
    old.close();

    AddSessionLogLine(QStringLiteral("Start"), false);
    QCOMPARE(contents(QStringLiteral("log.txt")), QByteArray("Start\r\n"));
    // The time carries no milliseconds here, although init() switched them on for the other log
    // functions.
    AddSessionLogLine(QStringLiteral("Inloggad"), true);
    QCOMPARE(contents(QStringLiteral("log.txt")), QByteArray("Start\r\n2024-03-05 14:07:09 Inloggad\r\n"));

    // After the file is gone, the next line brings back the whole run, so the earlier lines are
    // held in memory. The expected bytes assume that nothing else in this process has added a
    // session line before this test.
    QFile::remove(path(QStringLiteral("log.txt")));
    AddSessionLogLine(QStringLiteral("Slut"), false);
    QCOMPARE(contents(QStringLiteral("log.txt")),
             QByteArray("Start\r\n2024-03-05 14:07:09 Inloggad\r\nSlut\r\n"));
}

void TestLogFile::completeness()
{
    Clock::reset();
    const QString fileName = QStringLiteral("stress.txt");
    createEmpty(fileName);

    std::vector<std::unique_ptr<QProcess>> children;
    for (const char* tag : { "P1", "P2" }) {
        auto child = std::make_unique<QProcess>();
        // The child's error output goes to the test's own, which leaves standard output free for
        // the "ready" line.
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(),
                     { QLatin1String(kChildSwitch), dir_->path(), fileName, QLatin1String(tag) });
        QVERIFY2(child->waitForStarted(), qPrintable(child->errorString()));
        // One wait may deliver just part of a line, hence the loop until a complete one is there.
        // A child that ends early makes the wait fail.
        while (!child->canReadLine())
            QVERIFY(child->waitForReadyRead(60000));
        QCOMPARE(child->readLine().trimmed(), QByteArray("ready"));
        children.push_back(std::move(child));
    }
    // All six writers start at one word.
    std::atomic<bool> go { false };
    // From here to the joins no check macro may stand: an early return would destroy running
    // threads, which also use go and fileName by reference.
    std::vector<std::thread> threads;
    for (int t = 1; t <= 4; ++t) {
        // t is captured by value because the loop changes it while the threads start; by
        // reference, several writers could end up with the same tag.
        threads.emplace_back([&go, &fileName, t] {
            while (!go)
                std::this_thread::yield();
            appendStressLines(fileName, QStringLiteral("T%1").arg(t));
        });
    }
    for (auto& child : children) {
        child->write("go\n");
        child->closeWriteChannel();
    }
    go = true;
    for (std::thread& thread : threads)
        thread.join();
    for (auto& child : children) {
        QVERIFY(child->waitForFinished(120000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }

    // Six writers of 1000 lines give 6000 line ends, and splitting at those yields 6001 pieces,
    // the last one empty. A lost or doubled line changes the count.
    const QList<QByteArray> lines = contents(fileName).split('\n');
    QCOMPARE(lines.size(), 6 * kLinesPerWriter + 1);
    QVERIFY(lines.last().isEmpty());
    // Splitting at the line feed leaves the carriage return, so the pattern asks for it. The
    // captured part leaves out the time and can be compared with stressLine().
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} ([PT]\\d-\\d+ [a-z]{160})\r$"));
    QSet<QString> seen;
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QRegularExpressionMatch match = form.match(QString::fromLatin1(lines[i]));
        QVERIFY2(match.hasMatch(), lines[i].constData());
        seen.insert(match.captured(1));
    }
    // All 6000 expected texts differ, so finding each of them among exactly 6000 lines means that
    // each was written once. The order of lines is left unchecked.
    for (const char* tag : { "P1", "P2", "T1", "T2", "T3", "T4" }) {
        for (int i = 0; i < kLinesPerWriter; ++i)
            QVERIFY(seen.contains(stressLine(QLatin1String(tag), i)));
    }
}

int main(int argc, char** argv)
{
    // This must come before QtTest sees the arguments, as it would reject the switch as an unknown
    // option.
    if (argc > 1 && qstrcmp(argv[1], kChildSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return childMain(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestLogFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_logfile.moc"
