// The built program run as a scheduled job runs it: a mode word and a data
// root, no display, nobody to answer. It must end by itself, write its mode log
// when that is switched on, and say by its exit code whether it worked.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>

#include "data/dbsettings.h"
#include "dataroot.h"
#include "pagedtable.h"
#include "desk/entry.h"

using namespace DeskTest;

namespace {

const QString kProgram = QStringLiteral(ZZ_BINARY_DIR "/app/zozuror");

struct Run {
    int exitCode = -1;
    bool finished = false;
    QString output;
};

} // namespace

class TestModes : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void autoCheckRunsAndLogs();
    void autoCheckChecksOutVisitsLeftIn();
    void modeWithoutItsLogFileLogsNothing();
    void unopenableDatabaseFails();
    void noLoginWithoutADialogFails_data();
    void noLoginWithoutADialogFails();
    void syncRefusedBesideADeskButCheckRuns();
    void damagedFileStopsTheMode_data();
    void damagedFileStopsTheMode();
    void freshRootIsPrivate();
    void unwritableLogFailsTheMode();

private:
    Run run(const QStringList& arguments, const QString& root = QString()) const;
    QString readLog(const QString& name) const;
    void optIn(const QString& logFile) const;

    std::unique_ptr<DataRoot> root_;
    QTemporaryDir runtime_;
};

void TestModes::initTestCase()
{
    QVERIFY2(QFileInfo(kProgram).isExecutable(), qPrintable(kProgram));
    // The lock of the one interactive desk lives here, for the program and for us.
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
}

void TestModes::init()
{
    root_ = std::make_unique<DataRoot>();
}

void TestModes::cleanup()
{
    root_.reset();
}

Run TestModes::run(const QStringList& arguments, const QString& root) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the program chooses its own for a mode
    env.remove(QStringLiteral("DISPLAY"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(
        kProgram, QStringList { QStringLiteral("--data"), root.isEmpty() ? root_->path() : root } + arguments);
    Run result;
    result.finished = process.waitForFinished(120000);
    if (!result.finished)
        process.kill();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

QString TestModes::readLog(const QString& name) const
{
    QFile file(root_->path(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

void TestModes::optIn(const QString& logFile) const
{
    QFile file(root_->path(logFile));
    QVERIFY(file.open(QIODevice::WriteOnly));
}

void TestModes::autoCheckRunsAndLogs()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" }, { "anna", "hemligt", "Anna", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    optIn(QStringLiteral("AutoCheck.txt"));
    const Run result = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY2(result.finished, "the mode did not end by itself");
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    const QStringList lines
        = readLog(QStringLiteral("AutoCheck.txt")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines.first().endsWith(QStringLiteral(" AutoCheck")));
}

void TestModes::autoCheckChecksOutVisitsLeftIn()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    const QString twoDaysAgo = root_->visitDay().addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    DbSource = DefaultEmbeddedDatabase();
    OpenDatabase();
    SetSettingsConnection(frmDbLite()->ADOConnection1());
    QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckout"), QStringLiteral("True")));
    QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
        { { "ID", "000005" }, { "ID_PERSON", "000005" }, { "ENAMN", "Ek" },
            { "CHECKIN", twoDaysAgo + " 08:00" }, { "STATUS", "2" } }));
    CloseDatabase();

    const Run result = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    OpenDatabase();
    // Checked out at the end of its day; today's visit stays checked in.
    QCOMPARE(
        DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID] = '000005' and [STATUS] = '2'")),
        0);
    QCOMPARE(
        DataRoot::count(QStringLiteral("[Besokare]"), QStringLiteral("[ID] = '000001' and [STATUS] = '2'")),
        1);
    CloseDatabase();
}

void TestModes::modeWithoutItsLogFileLogsNothing()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    const Run result = run({ QStringLiteral("xxautocheckxx"), QStringLiteral("User=batch") });
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QVERIFY(!QFileInfo::exists(root_->path(QStringLiteral("AutoCheck.txt"))));
    // A fresh data root got its database on the way.
    QVERIFY(QFileInfo::exists(root_->path(QStringLiteral("db/Zozuror.sqlite"))));
}

void TestModes::unopenableDatabaseFails()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    QDir().mkpath(root_->path(QStringLiteral("db")));
    {
        QFile broken(root_->path(QStringLiteral("db/Zozuror.sqlite")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, 'x'));
    }
    optIn(QStringLiteral("AutoCheck.txt"));
    const Run result = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, DeskExit::DatabaseFailed);
    QVERIFY2(
        readLog(QStringLiteral("AutoCheck.txt")).contains(QStringLiteral("Kunde inte öppna databasen: ")),
        qPrintable(readLog(QStringLiteral("AutoCheck.txt"))));
}

void TestModes::noLoginWithoutADialogFails_data()
{
    QTest::addColumn<QList<QStringList>>("users"); // empty: only the first-use account
    QTest::addColumn<QString>("user");
    // The first-use account's password must be typed: nobody is there to type it.
    QTest::newRow("first-use account") << QList<QStringList>() << QString();
    QTest::newRow("a password to type") << QList<QStringList> { { "anna", "hemligt", "Anna", "0" } } << "anna";
    QTest::newRow("an unknown user") << QList<QStringList> { { "batch", "", "Nattjobb", "0" } } << "nobody";
}

// The mode ends saying so, and the database logs no login of nobody.
void TestModes::noLoginWithoutADialogFails()
{
    QFETCH(QList<QStringList>, users);
    QFETCH(QString, user);
    if (!users.isEmpty())
        root_->writeUsers(users);
    QVERIFY(root_->createDatabaseWithVisits());
    CloseDatabase();
    optIn(QStringLiteral("ImportVisits.txt"));
    QStringList arguments { QStringLiteral("ImportVisits") };
    if (!user.isEmpty())
        arguments << QStringLiteral("User=") + user;
    const Run result = run(arguments);
    QVERIFY2(result.finished, "the mode waited for a dialog");
    QCOMPARE(result.exitCode, DeskExit::LoginFailed);
    QVERIFY(readLog(QStringLiteral("ImportVisits.txt")).contains(QStringLiteral("inloggning")));
    QVERIFY(OpenDatabase());
    QCOMPARE(DataRoot::count(QStringLiteral("[Log]"), QStringLiteral("[event] = 1")), 0);
    CloseDatabase();
}

void TestModes::syncRefusedBesideADeskButCheckRuns()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    SingleInstanceLock desk(SingleInstanceLock::DefaultPath());
    QVERIFY(desk.acquire());
    optIn(QStringLiteral("RcoM5Sync.txt"));
    const Run refused = run({ QStringLiteral("RcoM5Sync"), QStringLiteral("User=batch") });
    QVERIFY(refused.finished);
    QCOMPARE(refused.exitCode, DeskExit::AlreadyRunning);
    QVERIFY(
        readLog(QStringLiteral("RcoM5Sync.txt")).contains(QStringLiteral("Detta program är redan startat.")));

    const Run check = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY(check.finished);
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
}

void TestModes::damagedFileStopsTheMode_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    const QString keys = QStringLiteral("keys.dat");
    const QString users = QStringLiteral("User.enc");
    const QString database = QStringLiteral("db/Zozuror.sqlite");
    QTest::newRow("key file, random bytes") << keys << "random" << DeskExit::SetupFailed << "Nyckelfilen är skadad";
    QTest::newRow("key file, cut in half") << keys << "cut" << DeskExit::SetupFailed << "Nyckelfilen är skadad";
    QTest::newRow("key file, zero bytes") << keys << "zero" << DeskExit::SetupFailed << "Nyckelfilen är skadad";
    QTest::newRow("user list, random bytes")
        << users << "random" << DeskExit::LoginFailed << "Användarlistan kan inte läsas";
    QTest::newRow("user list, cut in half")
        << users << "cut" << DeskExit::LoginFailed << "Användarlistan kan inte läsas";
    QTest::newRow("user list, zero bytes")
        << users << "zero" << DeskExit::LoginFailed << "Användarlistan kan inte läsas";
    QTest::newRow("database, zero bytes")
        << database << "zero" << DeskExit::DatabaseFailed << "Databasfilen är tom";
    // Found by the check of the file alone: the start-up reads none of these pages.
    QTest::newRow("database, pages nobody reads overwritten")
        << database << "unread" << DeskExit::ModeFailed << "Databasen är skadad";
}

// The job says what is damaged, fails, and leaves the file as it found it:
// a key file re-keyed or a list written afresh would lose every password.
void TestModes::damagedFileStopsTheMode()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    optIn(QStringLiteral("AutoCheck.txt"));
    const QString path = root_->path(file);
    qint64 sound = 0;
    if (damage == u"unread") {
        sound = QFileInfo(path).size();
        QVERIFY(writePagedTable(path, nullptr)); // behind the start-up's own tables: nothing reads it
    }
    QByteArray bytes;
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bytes = f.readAll();
    }
    if (damage == u"unread") {
        for (qint64 at = sound + 4096; at < bytes.size(); at += 4096 * 7)
            bytes.replace(at, qMin<qint64>(4096, bytes.size() - at), QByteArray(4096, char(0xA5)));
    } else if (damage == u"random") {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131 + 71) % 256);
    } else if (damage == u"cut") {
        bytes.truncate(bytes.size() / 2);
    } else {
        bytes.clear();
    }
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    const Run result = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, exitCode);
    const QString log = readLog(QStringLiteral("AutoCheck.txt"));
    QVERIFY2(log.contains(message) || result.output.contains(message), qPrintable(log + result.output));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
}

// What a new installation writes is its account's alone. (The user bits of
// QFileDevice are the owner's here: the test runs as the owner.)
void TestModes::freshRootIsPrivate()
{
    const QString root = root_->path(QStringLiteral("ny/installation"));
    const auto mode = [&](const QString& name) {
        const QFileInfo info(name.isEmpty() ? root : root + u'/' + name);
        return info.exists() ? int(info.permissions() & 0x0777) : -1;
    };
    constexpr int folder = 0x0700;
    constexpr int file = 0x0600;

    // The first run makes the root, the keys, the first-use list and the ini
    // file; nobody can log in without a dialog yet.
    Run result = run({ QStringLiteral("xxautocheckxx") }, root);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, DeskExit::LoginFailed);
    QCOMPARE(mode(QString()), folder);
    for (const QString& name : { QStringLiteral("keys.dat"), QStringLiteral("User.enc") })
        QVERIFY2(mode(name) == file, qPrintable(name + QStringLiteral(": %1").arg(mode(name), 0, 16)));

    // With a user for the job, the second run makes the database.
    KeyFile keys;
    QVERIFY(keys.load(root + QStringLiteral("/keys.dat"), KeyFile::standardNames(), nullptr, false));
    QVERIFY(EncryptTextToFile(keys.value(KeyFile::UserKey), keys.value(KeyFile::UserIv),
        root + QStringLiteral("/User.enc"), QStringLiteral("batch\t\tNattjobb\t0\r\n")));
    result = run({ QStringLiteral("xxautocheckxx"), QStringLiteral("User=batch") }, root);
    QVERIFY(result.finished);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output));
    QCOMPARE(mode(QStringLiteral("db")), folder);
    QCOMPARE(mode(QStringLiteral("db/Zozuror.sqlite")), file);
    for (const QString& folderName : { QString(), QStringLiteral("db") }) {
        for (const QFileInfo& info : QDir(root + u'/' + folderName).entryInfoList(QDir::Files | QDir::Hidden))
            QVERIFY2(int(info.permissions() & 0x0077) == 0, qPrintable(info.filePath()));
    }

    // A root that a script's mkdir left open is closed at the next start.
    QVERIFY(QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther));
    result = run({ QStringLiteral("xxautocheckxx"), QStringLiteral("User=batch") }, root);
    QVERIFY(result.finished);
    QCOMPARE(mode(QString()), folder);
}

// A log that is switched on but cannot take the job's lines (here another
// program holds it the whole time) is said on stderr, and the job fails.
void TestModes::unwritableLogFailsTheMode()
{
    root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
    QVERIFY(root_->createDatabaseWithVisits());
    optIn(QStringLiteral("AutoCheck.txt"));
    QFile log(root_->path(QStringLiteral("AutoCheck.txt")));
    QVERIFY(log.open(QIODevice::ReadWrite));
    QCOMPARE(::flock(log.handle(), LOCK_EX | LOCK_NB), 0);
    const Run result = run({ QStringLiteral("AutoCheck"), QStringLiteral("User=batch") });
    ::flock(log.handle(), LOCK_UN);
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, DeskExit::LogFailed);
    QVERIFY2(result.output.contains(QStringLiteral("Loggfilen kan inte skrivas: ") + log.fileName()),
        qPrintable(result.output));
    QCOMPARE(log.size(), 0);
}

QTEST_MAIN(TestModes)
#include "test_modes.moc"
