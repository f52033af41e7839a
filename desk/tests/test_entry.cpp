// The command-line words and the single-instance lock.
#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include "desk/entry.h"

// Checks how the tab-separated argument text is read and how the lock file behaves. Each slot
// ending in _data fills the table that its namesake fetches one row at a time. The lock tests work
// on a file in their own temporary directory, so they neither disturb nor depend on a desk running
// on the machine.
class TestEntry : public QObject {
    Q_OBJECT

private slots:
    void modeWords_data();
    void modeWords();
    void singleInstanceRule_data();
    void singleInstanceRule();
    void debugAndUser_data();
    void debugAndUser();
    void lockHeldOncePerUser();
    void lockLeftByDeadProcessIsTakenOver();
};

// Mode 0 stands for "no word found"; the two text columns are not read in those rows.
void TestEntry::modeWords_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QString>("loggedWord");
    QTest::newRow("none") << "" << 0 << ""
                          << "";
    QTest::newRow("user only") << "User=Anna" << 0 << ""
                               << "";
    QTest::newRow("visits") << "ImportVisits" << 1 << "ImportVisits.txt"
                            << "ImportVisits";
    // The text also contains "ImportRecipients", so trying the shorter word first would give mode
    // 2 instead of 22. Both modes share the log file and the logged word.
    QTest::newRow("alt before its prefix") << "ImportRecipientsAlt" << 22 << "ImportRecipients.txt"
                                           << "ImportRecipients";
    // Case is ignored in the search, but the logged word keeps its own spelling.
    QTest::newRow("recipients") << "importrecipients" << 2 << "ImportRecipients.txt"
                                << "ImportRecipients";
    QTest::newRow("inside a longer word") << "xxautocheckyy" << 4 << "AutoCheck.txt"
                                          << "AutoCheck";
    // Precedence decides, not position: AutoCheck stands first in the text, yet mode 1 is found.
    QTest::newRow("visits wins over check") << "AutoCheck\tImportVisits" << 1 << "ImportVisits.txt"
                                            << "ImportVisits";
    // Shares mode 5 with "RcoM5Sync", so only the log file and the logged word tell the two apart.
    QTest::newRow("recipient sync") << "RcoM5RecipientSync" << 5 << "RcoM5RecipientSync.txt"
                                    << "RcoM5RecipientSync";
    QTest::newRow("sync") << "User=x\tRCOM5SYNC" << 5 << "RcoM5Sync.txt"
                          << "RcoM5Sync";
}

void TestEntry::modeWords()
{
    QFETCH(QString, arguments);
    QFETCH(int, mode);
    const ModeWord* word = FindModeWord(arguments);
    if (mode == 0) {
        QVERIFY(!word);
        return;
    }
    // Stops the row on null before the pointer is used below.
    QVERIFY(word);
    QCOMPARE(word->mode, mode);
    QTEST(word->logFile, "logFile");
    QTEST(word->loggedWord, "loggedWord");
}

void TestEntry::singleInstanceRule_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("applies");
    QTest::newRow("interactive") << "" << true;
    QTest::newRow("debug") << "debug" << true;
    QTest::newRow("visits") << "ImportVisits" << false;
    QTest::newRow("recipients alt") << "ImportRecipientsAlt" << false;
    QTest::newRow("check") << "x\tautocheck" << false;
    // The sync words select a mode as the imports do, but do not lift the rule.
    QTest::newRow("sync is refused beside a desk") << "RcoM5Sync" << true;
    QTest::newRow("recipient sync too") << "RcoM5RecipientSync" << true;
}

void TestEntry::singleInstanceRule()
{
    QFETCH(QString, arguments);
    QTEST(SingleInstanceRuleApplies(arguments), "applies");
}

void TestEntry::debugAndUser_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::addColumn<bool>("langExtract");
    QTest::addColumn<QString>("user");
    QTest::newRow("empty") << "" << false << false << "";
    QTest::newRow("debug first") << "Debug\tUser=Anna" << true << false << "Anna";
    QTest::newRow("debug inside the first") << "mydebugrun" << true << false << "";
    // Only the first word is searched for "debug"; a user name is found in any position, as the
    // next row shows.
    QTest::newRow("debug second counts not") << "AutoCheck\tdebug" << false << false << "";
    QTest::newRow("user anywhere") << "a\tb\tuser=Bo Ek" << false << false << "Bo Ek";
    QTest::newRow("langextract") << "LangExtract" << false << true << "";
    // Unlike "debug", this word must match as a whole.
    QTest::newRow("langextract whole only") << "langextracts" << false << false << "";
}

void TestEntry::debugAndUser()
{
    QFETCH(QString, arguments);
    QTEST(DebugRequested(arguments), "debug");
    QTEST(LangExtractRequested(arguments), "langExtract");
    QTEST(UserNameArgument(arguments), "user");
}

void TestEntry::lockHeldOncePerUser()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("desk.lock"));
    {
        // The inner block sets the lifetime of both locks: the second is refused while the first
        // lives, even within one process, and leaving the block releases the file so that the
        // third can take it.
        SingleInstanceLock first(path);
        QVERIFY(first.acquire());
        SingleInstanceLock second(path);
        QVERIFY(!second.acquire());
        QVERIFY(!second.held());
    }
    SingleInstanceLock again(path);
    QVERIFY(again.acquire());
    QVERIFY(SingleInstanceLock::DefaultPath().endsWith(QStringLiteral(".lock")));
}

void TestEntry::lockLeftByDeadProcessIsTakenOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("desk.lock"));
    {
        // The form QLockFile writes: pid, application name, host name.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The pid is far above what Linux hands out, so no running process has it. The host name
        // must be this machine's, since QLockFile can only look up a pid on its own host. The
        // block closes the file before the lock reads it.
        file.write("2147483600\n" + QCoreApplication::applicationName().toUtf8() + '\n'
            + QSysInfo::machineHostName().toUtf8() + '\n');
    }
    SingleInstanceLock lock(path);
    QVERIFY(lock.acquire());
}

QTEST_GUILESS_MAIN(TestEntry)
#include "test_entry.moc"
