// The connection-lost dialog against a real MariaDB that goes away: the test
// runs a server of its own, stops it under the data module, and the dialog
// (the real one, behind the data layer's hook) tries by itself, fails, waits
// for "Försök igen"; the server is started again on the same port and data,
// the retry brings the module back, and every row written before is there.
#include "reports/ui/connectionlost.h"

#include "dbmodulefixture.h"
#include "privateserver.h"
#include "visitfixture.h"

#include "data/dbsettings.h"
#include "data/visitlog.h"
#include "foundation/paths.h"

#include <QPushButton>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include "foundation/ui/tests/dialogtesting.h"

ZZ_DIALOG_TESTING(TdlgDbConnectionLost)

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

const QString kScript = QStringLiteral(ZZ_SOURCE_DIR "/scripts/mariadb-test-server");

// Runs the private server script with one verb against a data folder; start, stop and restart all
// pass through here. The caller may leave out `output` when the script's text isn't needed for a
// failure message.
bool serverScript(const QString& verb, const QString& folder, QString* output = nullptr)
{
    return PrivateServer::script(kScript, verb, folder, output);
}

int rows(const QString& table)
{
    // The table name goes into the text because SQL can't bind identifiers. A failed query or a
    // missing row gives -1, which matches no expected count, so a dead connection can't pass for
    // an empty table.
    QSqlQuery q(frmDbLite()->ADOConnection1());
    return q.exec(QStringLiteral("select count(*) from %1").arg(table)) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

class TestConnectionLost : public QObject {
    Q_OBJECT

    QTemporaryDir serverDir_;
    QTemporaryDir odbcDir_;
    QTemporaryDir root_;
    // Set only once the script has started the server. Qt Test runs cleanupTestCase even after a
    // skipped or failed initTestCase, so this flag keeps it from stopping a server that never ran.
    bool started_ = false;
    ScriptedPrompter prompter_;
    // Declared after prompter_, so it is destroyed first and never holds a pointer to a prompter
    // that is gone.
    std::unique_ptr<Prompt::Scope> prompt_;

private slots:
    void initTestCase()
    {
        // The daemon often sits in a system folder outside an ordinary user's PATH, hence the
        // second lookup in /usr/sbin before the test is skipped.
        if (QStandardPaths::findExecutable(QStringLiteral("mariadbd")).isEmpty()
            && QStandardPaths::findExecutable(QStringLiteral("mariadbd"), { QStringLiteral("/usr/sbin") }).isEmpty())
            QSKIP("No MariaDB server on this machine");
        QString output;
        QVERIFY2(serverScript(QStringLiteral("start"), serverDir_.path(), &output), qPrintable(output));
        started_ = true;
        const QMap<QString, QString> c = PrivateServer::connection(serverDir_.filePath(QStringLiteral("connection")));
        QFile f(odbcDir_.filePath(QStringLiteral("odbc.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The section name has to equal DbSource below, since that is how the driver manager finds
        // these values.
        f.write(QStringLiteral("[zz_lost]\nDriver=MariaDB\nServer=%1\nPort=%2\nDatabase=%3\nUser=%4\nPassword=%5\n")
                    .arg(c.value("host"), c.value("port"), c.value("database"), c.value("user"), c.value("password"))
                    .toUtf8());
        // Closing flushes the text to disk; the file must be complete before OpenDatabase makes
        // the driver manager read it.
        f.close();
        qputenv("ODBCINI", QFile::encodeName(f.fileName()));
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(root_.path());
        DbSource = QStringLiteral("zz_lost");
        QString why;
        QVERIFY2(OpenDatabase(&why), qPrintable(why + ReportMainDbErrors()));
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        // Puts the real dialog behind the data layer's hook, so that EnsureDbAlive in the test
        // ends up in a window the watcher can find.
        InstallConnectionLostDialogs();
    }
    void cleanupTestCase()
    {
        CloseDatabase();
        if (started_)
            serverScript(QStringLiteral("stop"), serverDir_.path());
    }

    void serverStoppedAndStartedAgain()
    {
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        // Writes visits 000001 to 000200; i = 0 is padded to 000001. The row added after the
        // outage can therefore take 000201.
        for (int i = 0; i < 200; ++i)
            QVERIFY(insertVisit(db, "Besokare", visit(QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                                    QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0')), "2"))
                > 0);
        WriteLog(kLogLogin, nullptr);
        QCOMPARE(rows("Besokare"), 200);
        QCOMPARE(rows("Log"), 1);

        QVERIFY(serverScript(QStringLiteral("stop"), serverDir_.path()));
        // Stays -1 if the watcher never meets a dialog ready for a retry, which the comparison
        // with 1 then reports.
        int pageWhileDown = -1;
        bool restarted = false;
        QString output;
        // The user's side: wait for the failed first attempt, start the server, retry.
        std::function<void()> watch = [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != u"dlgDbConnectionLost" || !w->isVisible())
                    continue;
                auto* d = static_cast<TdlgDbConnectionLost*>(w);
                auto& ui = UiOf(d);
                // Retry is disabled while an attempt is running. Skipping the dialog then leads to
                // the timer at the end, which looks again 200 ms later.
                if (!ui.btRetry->isEnabled())
                    continue;
                pageWhileDown = ui.nbState->currentIndex();
                if (!qEnvironmentVariableIsEmpty("ZZ_SHOTS"))
                    d->grab().save(QDir(qEnvironmentVariable("ZZ_SHOTS")).filePath("db-connection-lost-mariadb.png"));
                // The server must be up again before the click, or the retry would fail like the
                // first attempt. The page number is read earlier, while the failure is still
                // showing.
                restarted = serverScript(QStringLiteral("restart"), serverDir_.path(), &output);
                ui.btRetry->click();
                return;
            }
            QTimer::singleShot(200, watch);
        };
        // Armed before EnsureDbAlive, because that call doesn't return until the dialog is done;
        // the timer fires inside the dialog's event loop.
        QTimer::singleShot(200, watch);
        passProbeInterval();
        QVERIFY(EnsureDbAlive());
        QVERIFY2(restarted, qPrintable(output));
        QCOMPARE(pageWhileDown, 1);
        QVERIFY(!DbConnectionLostShown());

        // Nothing lost, and the module writes again.
        QCOMPARE(rows("Besokare"), 200);
        QCOMPARE(rows("Log"), 1);
        QVERIFY(insertVisit(frmDbLite()->ADOConnection1(), "Besokare", visit("000201", "000201", "2")) > 0);
        WriteLog(kLogLogout, nullptr);
        QCOMPARE(rows("Besokare"), 201);
        QCOMPARE(rows("Log"), 2);
    }
};

QTEST_MAIN(TestConnectionLost)
#include "test_connectionlost.moc"
