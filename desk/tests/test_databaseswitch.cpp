// "Databasanslutning..." on the started desk: from one SQLite file to
// another and on to MariaDB, the choice stored (program-relative, the
// password encrypted) only after a successful open; a refused database
// leaving everything as it was; one that cannot be opened reported and the
// previous one opened again; a password that differs only in letter case
// taken as the new password.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include "data/dbmodule.h"
#include "data/tests/dbmodulefixture.h"
#include "desk/desksettings.h"
#include "desk/ui/form1.h"
#include "foundation/inifile.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "reports/ui/selectdatabase.h"
#include "roadwindow.h"

ZZ_DIALOG_TESTING(TdlgSelectDatabase)

using namespace DeskTest;

namespace {

// Answers from the queue, and runs an action when a question holds a text.
class ActingPrompter : public ScriptedPrompter {
public:
    QString trigger;
    std::function<void()> action;
    int ask(const PromptQuestion& question) override
    {
        if (!trigger.isEmpty() && question.text.contains(trigger) && action)
            action();
        return ScriptedPrompter::ask(question);
    }
};

int visits()
{
    QSqlQuery q(frmDbLite()->ADOConnection1());
    return q.exec(QStringLiteral("select count(*) from Besokare")) && q.next() ? q.value(0).toInt() : -1;
}

QString rawSetting(const DeskKey& key)
{
    OpenSettings();
    const QString value = ReadKey(key);
    CloseSettings();
    return value;
}

// The dialog answers with this file (or data source) and login.
void chooseFile(const QString& path, const QString& user = QString(), const QString& password = QString())
{
    SetSelectDatabaseRunner([=](TdlgSelectDatabase& d) {
        d.selectKind(TdlgSelectDatabase::File);
        UiOf(d).edFil->setText(path);
        UiOf(d).edLogin->setText(user);
        UiOf(d).edPass->setText(password);
        return int(QDialog::Accepted);
    });
}

bool touch(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

} // namespace

class TestDatabaseSwitch : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ActingPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;

    QStringList infos() const
    {
        QStringList out;
        for (const PromptQuestion& q : prompter_->asked())
            out << q.text;
        return out;
    }

private slots:
    void init()
    {
        root_ = std::make_unique<DataRoot>();
        prompter_ = std::make_unique<ActingPrompter>();
        scope_ = std::make_unique<Prompt::Scope>(prompter_.get());
        form_ = openRoadWindow(*root_);
        QVERIFY(form_);
        QCOMPARE(visits(), 3);
        prompter_->clear();
    }
    void cleanup()
    {
        SetSelectDatabaseRunner(nullptr);
        if (form_)
            form_->close();
        form_.reset();
        scope_.reset();
        prompter_.reset();
        root_.reset();
    }

    void switchesFileToFileAndToMariaDb()
    {
        const QString first = DbSource;
        const QString other = root_->path(QStringLiteral("annan.sqlite"));
        QVERIFY(touch(other));
        chooseFile(other);
        // Create the missing tables; copy nothing into them.
        prompter_->setNextAnswers({ IDYES, IDNO });
        form_->Databas1Click();
        QVERIFY2(infos().size() == 2 && infos()[0].startsWith(QLatin1String("Dessa tabeller saknas")),
                 qPrintable(infos().join(u'\n')));
        QCOMPARE(DbSource, other);
        QVERIFY(frmDbLite()->isConnected());
        QCOMPARE(frmDbLite()->ADOConnection1().databaseName(), other);
        QCOMPARE(visits(), 0);
        // Below the program folder: stored program-relative.
        QCOMPARE(rawSetting(DeskKeys::DatabaseName), QStringLiteral("\\annan.sqlite"));
        QCOMPARE(rawSetting(DeskKeys::DatabasePassword), QString());

        // Back to the first file: its visits again, no question asked.
        prompter_->clear();
        chooseFile(first);
        form_->Databas1Click();
        QCOMPARE(DbSource, first);
        QCOMPARE(visits(), 3);
        QVERIFY2(infos().isEmpty(), qPrintable(infos().join(u'\n')));

        // On to MariaDB through its data source.
        DbHarness::TestDatabase server(DbHarness::Engine::MariaDb);
        if (server.skipped())
            QSKIP(qPrintable(server.error()));
        QVERIFY2(server.isOpen(), qPrintable(server.error()));
        const QString dsn = DbModuleTest::dataSourceOf(server);
        const QString user = server.db().userName();
        const QString password = server.db().password();
        SetSelectDatabaseRunner([&](TdlgSelectDatabase& d) {
            d.selectKind(TdlgSelectDatabase::Dsn);
            auto* list = UiOf(d).cbDSN;
            list->setCurrentIndex(list->findText(dsn));
            UiOf(d).edLogin->setText(user);
            UiOf(d).edPass->setText(password);
            return int(QDialog::Accepted);
        });
        prompter_->clear();
        prompter_->setNextAnswers({ IDYES, IDNO });
        form_->Databas1Click();
        QCOMPARE(DbSource, dsn);
        QVERIFY(frmDbLite()->isConnected());
        QVERIFY(DbIsMySql);
        QCOMPARE(visits(), 0);
        QCOMPARE(rawSetting(DeskKeys::DatabaseName), dsn);
        QCOMPARE(rawSetting(DeskKeys::DatabaseLogin), user);
        const QString stored = rawSetting(DeskKeys::DatabasePassword);
        QVERIFY2(stored.startsWith(QLatin1String("Encrypted.Hex:")) && !stored.contains(password), qPrintable(stored));
        QCOMPARE(DecryptSetting(stored), password);

        // And back to the embedded file before the server's database goes.
        chooseFile(first);
        form_->Databas1Click();
        QCOMPARE(DbSource, first);
    }

    // The same database again with a password that differs only in letter
    // case: the new password is taken and stored, nothing else changes.
    void passwordDifferingInCaseIsTaken()
    {
        const QString file = DbSource;
        chooseFile(file, QStringLiteral("anna"), QStringLiteral("hemligt"));
        form_->Databas1Click();
        QCOMPARE(DbPassword, QStringLiteral("hemligt"));
        const QString name = rawSetting(DeskKeys::DatabaseName);
        chooseFile(file, QStringLiteral("anna"), QStringLiteral("HEMLIGT"));
        form_->Databas1Click();
        QCOMPARE(DbSource, file);
        QCOMPARE(DbUser, QStringLiteral("anna"));
        QCOMPARE(DbPassword, QStringLiteral("HEMLIGT"));
        QCOMPARE(DecryptSetting(rawSetting(DeskKeys::DatabasePassword)), QStringLiteral("HEMLIGT"));
        QCOMPARE(rawSetting(DeskKeys::DatabaseName), name);
        QCOMPARE(DeskSettings().databasePassword, QStringLiteral("HEMLIGT"));
    }

    void refusedDatabaseChangesNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("firstMessage");
        QTest::newRow("file missing") << "saknas.sqlite" << 0 << "Hittar inte databasen";
        QTest::newRow("tables not to be created") << "tom.sqlite" << int(IDNO) << "Dessa tabeller saknas";
    }
    void refusedDatabaseChangesNothing()
    {
        QFETCH(QString, file);
        QFETCH(int, answer);
        QFETCH(QString, firstMessage);
        const QString before = DbSource;
        const QString path = root_->path(file);
        if (answer)
            QVERIFY(touch(path));
        chooseFile(path);
        if (answer)
            prompter_->setNextAnswer(answer);
        form_->Databas1Click();
        QVERIFY2(infos().size() == 2 && infos()[0].contains(firstMessage)
                     && infos()[1] == QStringLiteral("Det går inte att ändra till denna databas."),
                 qPrintable(infos().join(u'\n')));
        QCOMPARE(DbSource, before);
        QVERIFY(frmDbLite()->isConnected());
        QCOMPARE(visits(), 3);
        QCOMPARE(rawSetting(DeskKeys::DatabaseName), QString());
    }

    // The check accepts the file, then it is damaged before the desk opens
    // it: reported, and the previous database is open again.
    void unopenableDatabaseReopensPrevious()
    {
        const QString before = DbSource;
        const QString path = root_->path(QStringLiteral("kort.sqlite"));
        QVERIFY(touch(path));
        chooseFile(path);
        prompter_->trigger = QStringLiteral("Vill du kopiera data");
        prompter_->action = [path] {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(QByteArray(8192, 'x'));
        };
        prompter_->setNextAnswers({ IDYES, IDNO });
        form_->Databas1Click();
        QVERIFY2(infos().contains(QStringLiteral("Kunde inte anluta till den nya databasen")), qPrintable(infos().join(u'\n')));
        QCOMPARE(DbSource, before);
        QVERIFY(frmDbLite()->isConnected());
        QCOMPARE(visits(), 3);
        QCOMPARE(rawSetting(DeskKeys::DatabaseName), QString());
    }
};

QTEST_MAIN(TestDatabaseSwitch)
#include "test_databaseswitch.moc"
