// The account picker's directory over the test directory server: every
// account under the base, in name order, the picker's list with the local
// accounts after them, and a directory that does not answer listing nothing.
#include "data/directorylookup.h"
#include "desk/accounts.h"
#include "desk/directoryaccounts.h"
#include "slapdconnection.h"

#include <QtTest>

// Reads the test server's connection details once into settings_, then runs the account lookup
// against it. Each test installs those settings, or a changed copy, before it makes a
// DirectoryAccounts and compares the names that come back. The settings and the account directory
// are set through free functions and outlive the test object's methods, so cleanup() resets both
// after each data row.
class TestDirectoryAccounts : public QObject {
    Q_OBJECT

    DirectorySettings settings_;

private slots:
    void initTestCase()
    {
        const QString details = SlapdConnectionDetails();
        // A skip in initTestCase() skips the whole class, so no test runs with empty settings.
        if (details.isEmpty())
            QSKIP("needs the test directory server (run through ctest)");
        settings_.server = GetRecordValue(QStringLiteral("uri"), details);
        settings_.bindDn = GetRecordValue(QStringLiteral("binddn"), details);
        settings_.bindPassword = GetRecordValue(QStringLiteral("password"), details);
        settings_.caCertFile = GetRecordValue(QStringLiteral("cacert"), details);
        settings_.timeoutSeconds = 5;
    }
    void cleanup()
    {
        // Runs after a failed row too, so the next one starts without its directory.
        SetAccountDirectory(nullptr);
        ResetDirectorySettings();
    }

    void listsTheAccountsUnderTheBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QStringList>("accounts");
        // Lists compare element by element, so the order counts: "anna.berg" comes before
        // "anna.bergström".
        const QStringList all { "anna.berg", "anna.bergström", "asa.oberg", "kalle(test)", "plind" };
        QTest::newRow("the directory's own base") << "" << all;
        QTest::newRow("the users' branch") << "ou=Users,dc=zz,dc=test" << all;
        // The base entry itself must be found: a search only below it would miss "plind".
        QTest::newRow("one entry as base") << "cn=Per Lind,ou=Users,dc=zz,dc=test" << QStringList { "plind" };
        QTest::newRow("a base that does not exist") << "ou=Saknas,dc=zz,dc=test" << QStringList();
    }
    void listsTheAccountsUnderTheBase()
    {
        QFETCH(QString, base);
        QFETCH(QStringList, accounts);
        DirectorySettings settings = settings_;
        settings.baseDn = base;
        SetDirectorySettings(settings);
        DirectoryAccounts directory;
        QCOMPARE(directory.accountNames(directory.serverName()), accounts);
    }

    // The picker's list: the directory's accounts first, each full name from
    // the directory.
    void pickerListsTheDirectory()
    {
        SetDirectorySettings(settings_);
        SetAccountDirectory(std::make_shared<DirectoryAccounts>());
        // The list is tab-separated. Only its first five names are compared, because the local
        // accounts after them depend on the machine.
        const QStringList listed = ListDomainUsers(QString()).split(u'\t');
        QCOMPARE(listed.mid(0, 5), (QStringList { "anna.berg", "anna.bergström", "asa.oberg", "kalle(test)", "plind" }));
        QCOMPARE(WindowsUserFullName(QStringLiteral("asa.oberg"), QString()), QStringLiteral("Åsa Öberg"));
    }

    void unreachableDirectoryListsNothing()
    {
        DirectorySettings settings = settings_;
        settings.server = QStringLiteral("ldap://127.0.0.1:1");
        // Bounds the wait if the connection attempt is not refused at once.
        settings.timeoutSeconds = 2;
        SetDirectorySettings(settings);
        DirectoryAccounts directory;
        QCOMPARE(directory.accountNames(directory.serverName()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDirectoryAccounts)
#include "test_directoryaccounts.moc"
