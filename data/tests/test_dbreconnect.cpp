// A lost MariaDB connection: the test runs a server of its own, stops it
// under the data module and starts it again on the same port and data, and
// the module comes back through the connection-lost path without losing a
// row written before.
#include "data/dbsettings.h"
#include "data/visitlog.h"
#include "dbmodulefixture.h"
#include "privateserver.h"

#include "foundation/paths.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using namespace DbModuleTest;

namespace {

const QString kScript = QStringLiteral(ZZ_TEST_DATA "/../../../scripts/mariadb-test-server");

bool runServerScript(const QString& verb, const QString& folder, QString* output = nullptr)
{
    return PrivateServer::script(kScript, verb, folder, output);
}

QMap<QString, QString> readConnectionFile(const QString& path) { return PrivateServer::connection(path); }

// The connection-lost dialog as a user at it would work it: it tries at
// once (the server is still away), someone starts the server, "Försök igen".
class ServerComesBack : public MaintenanceServices {
public:
    QString folder;
    int shown = 0;
    int lastSeconds = -1;
    bool firstTry = true;
    bool flagWhileShown = false;
    bool restarted = false;

    bool showDbConnectionLost(const std::function<bool(QStringList*)>& reconnect, int seconds) override
    {
        ++shown;
        lastSeconds = seconds;
        flagWhileShown = DbConnectionLostShown();
        firstTry = reconnect(nullptr);
        restarted = runServerScript(QStringLiteral("restart"), folder);
        return restarted && reconnect(nullptr);
    }
};

} // namespace

class TestDbReconnect : public QObject {
    Q_OBJECT

    QTemporaryDir serverDir_;
    QTemporaryDir odbcDir_;
    QTemporaryDir root_;
    bool started_ = false;
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    ServerComesBack maintenance_;
    std::unique_ptr<MaintenanceScope> maintenanceScope_;

    int logRows()
    {
        QSqlQuery q(frmDbLite()->ADOConnection1());
        return q.exec(QStringLiteral("select count(*) from Log")) && q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty()
            && QStandardPaths::findExecutable(QStringLiteral("mariadbd"), { QStringLiteral("/usr/sbin") }).isEmpty())
            QSKIP("No MariaDB server on this machine");
        QString output;
        QVERIFY2(runServerScript(QStringLiteral("start"), serverDir_.path(), &output), qPrintable(output));
        started_ = true;
        const QMap<QString, QString> c = readConnectionFile(serverDir_.filePath(QStringLiteral("connection")));
        QVERIFY(!c.value(QStringLiteral("port")).isEmpty());
        const QString ini = odbcDir_.filePath(QStringLiteral("odbc.ini"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[zz_private]\nDriver=MariaDB\nServer=%1\nPort=%2\nDatabase=%3\nUser=%4\nPassword=%5\n")
                    .arg(c.value(QStringLiteral("host")), c.value(QStringLiteral("port")), c.value(QStringLiteral("database")),
                         c.value(QStringLiteral("user")), c.value(QStringLiteral("password")))
                    .toUtf8());
        f.close();
        qputenv("ODBCINI", QFile::encodeName(ini));

        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        maintenance_.folder = serverDir_.path();
        maintenanceScope_ = std::make_unique<MaintenanceScope>(&maintenance_);
        SetAppFolder(root_.path());
        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(7, 45)));
        desk_.user = QStringLiteral("d'Artagnan");

        DbSource = QStringLiteral("zz_private");
        QString why;
        QVERIFY2(OpenDatabase(&why), qPrintable(why + ReportMainDbErrors()));
        SetSettingsConnection(frmDbLite()->ADOConnection1());
    }
    void cleanupTestCase()
    {
        CloseDatabase();
        if (started_)
            runServerScript(QStringLiteral("stop"), serverDir_.path());
    }

    // A statement that fails because the server went away is reported as a
    // failure and makes the next guard probe at once; the probe opens the
    // connection-lost dialog, whose retry brings the module back.
    void serverStopsAndComesBack()
    {
        QVERIFY(WriteSystemValue(QStringLiteral("VisitorWebService.Info"), QStringLiteral("url=http://m5;user='x'")));
        WriteLog(kLogLogin, nullptr);
        QCOMPARE(logRows(), 1);
        passProbeInterval();
        QVERIFY(EnsureDbAlive()); // the guard has just probed: the next write does not probe

        QVERIFY(runServerScript(QStringLiteral("stop"), serverDir_.path()));
        prompter_.clear();
        QString why;
        QVERIFY(!WriteSystemValue(QStringLiteral("AutoCheckout"), true, &why));
        QVERIFY(why.contains(QLatin1Char('\t'))); // the database's error, as number TAB text
        QVERIFY(prompter_.asked().isEmpty());
        QCOMPARE(maintenance_.shown, 0);

        // No time has passed, yet the next guarded read probes and recovers.
        QCOMPARE(ReadSystemValue(QStringLiteral("VisitorWebService.Info")).toString(),
                 QStringLiteral("url=http://m5;user='x'"));
        QCOMPARE(maintenance_.shown, 1);
        QCOMPARE(maintenance_.lastSeconds, 0);
        QVERIFY(maintenance_.flagWhileShown);
        QVERIFY(!maintenance_.firstTry);
        QVERIFY(maintenance_.restarted);
        QVERIFY(!DbConnectionLostShown());
        QCOMPARE(desk_.closeMainWindowCalls, 0);

        QVERIFY(frmDbLite()->isConnected());
        QVERIFY(frmDbLite()->Table1.isActive());
        QCOMPARE(logRows(), 1);
        QCOMPARE(ReadSystemValueDef(QStringLiteral("AutoCheckout"), QStringLiteral("none")).toString(), QStringLiteral("none"));
        QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckout"), true));
        WriteLog(kLogLogout, nullptr);
        QCOMPARE(logRows(), 2);
        QSqlQuery q(frmDbLite()->ADOConnection1());
        QVERIFY(q.exec(QStringLiteral("select `User` from Log order by LogID")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("d'Artagnan"));
    }

    // The provider's lost-connection error reaching the exception handler
    // opens the dialog with the connect time-out as its countdown.
    void lostConnectionError()
    {
        QVERIFY(runServerScript(QStringLiteral("stop"), serverDir_.path()));
        maintenance_.shown = 0;
        ApplicationEvents1Exception({ QStringLiteral("EOleException"), QStringLiteral("Connection failure"), true, kE_FAIL });
        QCOMPARE(maintenance_.shown, 1);
        QCOMPARE(maintenance_.lastSeconds, 10);
        QVERIFY(maintenance_.restarted);
        QCOMPARE(desk_.closeMainWindowCalls, 0);
        QVERIFY(frmDbLite()->isConnected());
        QCOMPARE(ReadSystemValue(QStringLiteral("AutoCheckout")).toString(), QStringLiteral("True"));
        QCOMPARE(logRows(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDbReconnect)
#include "test_dbreconnect.moc"
