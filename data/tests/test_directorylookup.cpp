// The directory lookup against the private slapd of the test run
// (scripts/slapd-test-server, users from data/directory.ldif).
#include "data/directorylookup.h"
#include "foundation/inifile.h"
#include "foundation/records.h"
#include "slapdconnection.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A record is one line of TAB-ended fields, so a value cannot keep a line break of its own. This
// character is what the lookup is expected to put in its place.
const QChar kLineMark(0xFF);

// Builds an expected record by joining the pairs in the order given, each as key, equals sign,
// value and a closing TAB: { "sn", "Berg" }, { "mail", "x" } gives "sn=Berg\tmail=x\t". The order
// counts when records are compared as text. Values go in as they are, so an expected value must
// not hold a TAB.
QString rec(std::initializer_list<std::pair<const char*, QString>> entries)
{
    QString record;
    for (const auto& [key, value] : entries)
        record += QString::fromUtf8(key) + u'=' + value + u'\t';
    return record;
}

} // namespace

// The directory settings are shared by the whole program, so init() puts the working ones back
// before each test function and each data row. A test may therefore replace them without undoing
// it afterwards.
class TestDirectoryLookup : public QObject {
    Q_OBJECT

private:
    // Filled once by initTestCase() and left alone after that. A test that needs other settings
    // changes a copy and installs the copy.
    DirectorySettings server_; // the test server, bound as its root account
    // Holds the ini file of settingsFromIniFile(); QTemporaryDir deletes the directory and its
    // contents when the test object goes.
    QTemporaryDir dir_;

    // Runs one lookup and hands back the record it left. Without an error argument a null pointer
    // is passed on, for tests that look at the record alone.
    QString lookup(const QString& account, const QString& attributes,
        const QString& separator = QStringLiteral(";"), QString* error = nullptr)
    {
        // Starting from a filled record shows whether the lookup clears it: a failure that merely
        // returned early would leave "stale=1\t" where the tests expect an empty string.
        QString record = QStringLiteral("stale=1\t");
        LookupDirectoryUser(account, attributes, separator, record, error);
        return record;
    }

private slots:
    void initTestCase()
    {
        // A skip in initTestCase() makes Qt Test skip the test functions as well, so a run without
        // the server does not count as failed.
        if (qEnvironmentVariable("ZZ_SLAPD_CONNECTION").isEmpty())
            QSKIP("needs the test directory server (run through ctest)");
        const QString details = SlapdConnectionDetails();
        QVERIFY2(!details.isEmpty(), "the directory server's connection file cannot be read");
        server_.server = GetRecordValue(QStringLiteral("uri"), details);
        server_.bindDn = GetRecordValue(QStringLiteral("binddn"), details);
        server_.bindPassword = GetRecordValue(QStringLiteral("password"), details);
        server_.caCertFile = GetRecordValue(QStringLiteral("cacert"), details);
        server_.timeoutSeconds = 5;
        // The password has to be non-empty here because later tests check that a text does not
        // contain it, and an empty string is contained in every text.
        QVERIFY(!server_.server.isEmpty() && !server_.bindPassword.isEmpty());
    }

    void init() { SetDirectorySettings(server_); }
    // Drops the settings that the last init() or test installed.
    void cleanupTestCase() { ResetDirectorySettings(); }

    void escapesFilterValues_data()
    {
        // The characters with a meaning in a filter are each written as a backslash and two hex
        // digits of their code: "*" is 2a, "(" 28, ")" 29, the backslash 5c and NUL 00. Other
        // characters pass unchanged.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("plain") << "anna.berg"
                               << "anna.berg";
        QTest::newRow("star") << "*"
                              << "\\2a";
        QTest::newRow("parentheses") << "kalle(test)"
                                     << "kalle\\28test\\29";
        QTest::newRow("backslash") << "ZZ\\anna"
                                   << "ZZ\\5canna";
        // The typed backslash is itself escaped, so the three characters \2a become \5c2a and the
        // server compares them as text. Left as they were, they would stand for a star.
        QTest::newRow("escaped text stays text") << "\\2a"
                                                 << "\\5c2a";
        // The NUL is added as a QChar because inside a plain string literal it would end the text
        // after "a".
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + u'b' << "a\\00b";
        QTest::newRow("injection") << "x)(|(cn=*"
                                   << "x\\29\\28|\\28cn=\\2a";
        QTest::newRow("non-ASCII kept") << "åsa.öberg"
                                        << "åsa.öberg";
    }
    void escapesFilterValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeLdapFilterValue(value), escaped);
    }

    void attributeVocabulary_data()
    {
        // The counts show how the kinds combine: 35 standard and 7 extended names make 42 for
        // "All", which begins with the first standard name and ends with the last extended one.
        // Missing options mean the standard names, while an unknown kind gives none instead of
        // falling back.
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("empty: standard") << "" << 35 << "sAMAccountName"
                                         << "whenCreated";
        QTest::newRow("Standard") << "FieldTypes=Standard\t" << 35 << "sAMAccountName"
                                  << "whenCreated";
        QTest::newRow("Extended") << "FieldTypes=Extended\t" << 7 << "otherHomePhone"
                                  << "postOfficeBox";
        QTest::newRow("All, case ignored") << "fieldtypes=aLL\t" << 42 << "sAMAccountName"
                                           << "postOfficeBox";
        QTest::newRow("unknown kind: none") << "FieldTypes=Foo\t" << 0 << ""
                                            << "";
    }
    void attributeVocabulary()
    {
        QFETCH(QString, options);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        const QString list = DirectoryAttributeList(options);
        QCOMPARE(TabFieldCount(list), count);
        // An empty list has no first or last field to look at. The SQL form is still compared
        // below, where no names join to an empty string.
        if (count > 0) {
            QVERIFY(list.endsWith(u'\t'));
            QCOMPARE(TabField(0, list), first);
            QCOMPARE(TabField(count - 1, list), last);
        }
        // As SQL fields: the same names, last first, joined by ", ".
        const QString sql = DirectoryAttributeList(options + QStringLiteral("asSqlFields=1\t"));
        // The list ends with a TAB, so a plain split would give an empty last part, and that part
        // would come first after the reversal.
        QStringList names = list.split(u'\t', Qt::SkipEmptyParts);
        std::reverse(names.begin(), names.end());
        QCOMPARE(sql, names.join(QStringLiteral(", ")));
    }
    void attributeNames()
    {
        // Without an argument the names come in the SQL form, last first: whenCreated ends the
        // standard list and so begins this text. With false they come in list order, each closed
        // by a TAB.
        QVERIFY(DirectoryAttributeNames().startsWith(
            QStringLiteral("whenCreated, whenChanged, userPrincipalName, ")));
        QVERIFY(DirectoryAttributeNames().endsWith(QStringLiteral(", sAMAccountType, sAMAccountName")));
        QCOMPARE(DirectoryAttributeNames(false), DirectoryAttributeList(QString()));
    }

    void looksUsersUp_data()
    {
        // Each row is an account as typed, the attributes asked for, the text between several
        // values, and the exact record expected. An empty record means that no user may be found.
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("record");

        QTest::newRow("default attributes")
            << "anna.berg"
            << ""
            << ";"
            << rec({ { "displayName", "Anna Berg" }, { "sn", "Berg" }, { "givenName", "Anna" },
                   { "mail", "anna.berg@zz.test" }, { "telephoneNumber", "08-555 100 00" },
                   { "mobile", "070-100 00 01" }, { "sAMAccountName", "anna.berg" } });
        // The fields follow the order of the request, and their names keep its spelling: "MAIL"
        // stays in capitals although attribute names are matched without regard to case.
        QTest::newRow("list order, names as asked")
            << "anna.berg"
            << "MAIL;company;Department"
            << ";"
            << rec({ { "MAIL", "anna.berg@zz.test" }, { "company", "Zz AB" },
                   { "Department", "Reception" } });
        QTest::newRow("by principal name")
            << "per.lind@zz.test"
            << "sAMAccountName;mail"
            << ";" << rec({ { "sAMAccountName", "plind" }, { "mail", "per.lind@zz.test" } });
        QTest::newRow("case ignored") << "ANNA.Berg"
                                      << "sAMAccountName"
                                      << ";" << rec({ { "sAMAccountName", "anna.berg" } });
        // An attribute without a value gives no field at all, instead of "telephoneNumber=" with
        // nothing after it.
        QTest::newRow("absent attribute left out")
            << "plind"
            << "displayName;telephoneNumber;mail"
            << ";" << rec({ { "displayName", "Per Lind" }, { "mail", "per.lind@zz.test" } });
        QTest::newRow("multi-valued, ;")
            << "anna.berg"
            << "otherTelephone"
            << ";" << rec({ { "otherTelephone", "08-555 100 01;08-555 100 02;08-555 100 03" } });
        QTest::newRow("multi-valued, other separator")
            << "anna.berg"
            << "otherTelephone"
            << " / " << rec({ { "otherTelephone", "08-555 100 01 / 08-555 100 02 / 08-555 100 03" } });
        QTest::newRow("non-ASCII") << "asa.oberg"
                                   << "displayName;givenName"
                                   << ";" << rec({ { "displayName", "Åsa Öberg" }, { "givenName", "Åsa" } });
        // A raw TAB in the value would end the field early and make the rest look like a new one,
        // so it must be replaced just as the line break is.
        QTest::newRow("line break and TAB flattened")
            << "asa.oberg"
            << "info;sn"
            << ";"
            << rec({ { "info", QStringLiteral("Rad 1") + kLineMark + QStringLiteral("Rad 2;med tabb") },
                   { "sn", "Öberg" } });
        // Splitting the request at ";" gives "sn", "(cn=*)", an empty name and "mail". The second
        // cannot be an attribute name and the third is empty; both are passed over and the others
        // are still answered.
        QTest::newRow("invalid attribute names skipped")
            << "anna.berg"
            << "sn;(cn=*);;mail"
            << ";" << rec({ { "sn", "Berg" }, { "mail", "anna.berg@zz.test" } });
        QTest::newRow("parentheses match exactly") << "kalle(test)"
                                                   << "displayName"
                                                   << ";" << rec({ { "displayName", "Kalle med parentes" } });
        QTest::newRow("no such user") << "nobody"
                                      << ""
                                      << ";"
                                      << "";
        // An empty account must end in an empty record and not in whichever user the directory
        // would list first.
        QTest::newRow("empty account") << ""
                                       << ""
                                       << ";"
                                       << "";
        // In a filter a lone star asks whether the attribute is present, which holds for each user
        // that has an account name. Escaped, it matches an account called "*", and there is none.
        QTest::newRow("star is no wildcard") << "*"
                                             << "sAMAccountName"
                                             << ";"
                                             << "";
        QTest::newRow("trailing star is no wildcard") << "anna.berg*"
                                                      << "sAMAccountName"
                                                      << ";"
                                                      << "";
        QTest::newRow("parentheses are no filter") << "kalle(*)"
                                                   << "sAMAccountName"
                                                   << ";"
                                                   << "";
        // Unescaped, the parenthesis would close the account's condition and open another one that
        // other users meet.
        QTest::newRow("injected alternative") << "nobody)(sAMAccountName=*"
                                              << "sAMAccountName"
                                              << ";"
                                              << "";
        QTest::newRow("injected presence") << "*)(cn=*))(|(cn=*"
                                           << "sAMAccountName"
                                           << ";"
                                           << "";
        QTest::newRow("escaped star is text") << "\\2a"
                                              << "sAMAccountName"
                                              << ";"
                                              << "";
    }
    void looksUsersUp()
    {
        QFETCH(QString, account);
        QFETCH(QString, attributes);
        QFETCH(QString, separator);
        QFETCH(QString, record);
        QString error;
        QCOMPARE(lookup(account, attributes, separator, &error), record);
        // A lookup that finds nobody may give a reason, and these rows do not prescribe one. A
        // user who is found must come without an error text.
        if (!record.isEmpty())
            QCOMPARE(error, QString());
    }

    // Time attributes come as GeneralizedTime; they read as the system's
    // local date-time text.
    void timeAttributesAsLocalText()
    {
        // A server returns modifyTimeStamp when it is asked for by name. Its value differs from
        // run to run, so the form and the nearness to the present are checked, not an exact text.
        const QString record = lookup(QStringLiteral("plind"), QStringLiteral("modifyTimeStamp"));
        const QString value = GetRecordValue(QStringLiteral("modifyTimeStamp"), record);
        // GeneralizedTime such as 20240503073000Z, handed on unconverted, would not match this
        // pattern.
        QVERIFY2(QRegularExpression(QStringLiteral("^20\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(value)
                     .hasMatch(),
            qPrintable(value));
        const QDateTime stamp = QDateTime::fromString(value, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The stamp may lie on either side of the present, by less than 24 * 3600 = 86400 seconds.
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 24 * 3600);
    }

    // Every failure gives the empty record and a reason, and no reason ever
    // carries the bind password.
    void failuresGiveEmptyRecord_data()
    {
        // The change names a branch in the test function below, and the reason is a piece of the
        // Swedish error text. A new row needs a branch of its own there; without one the lookup
        // would run with the working settings and succeed.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        QTest::newRow("wrong password") << "password"
                                        << "inloggningen";
        QTest::newRow("anonymous sees nothing") << "anonymous"
                                                << "kan inte läsas";
        QTest::newRow("untrusted certificate") << "no CA"
                                               << "StartTLS";
        QTest::newRow("password never in the clear") << "TLS off"
                                                     << "krypterad";
        QTest::newRow("nobody listening") << "closed port"
                                          << "svarar inte";
        QTest::newRow("not an LDAP address") << "http"
                                             << "Ogiltig katalogadress";
        QTest::newRow("missing base") << "base"
                                      << "ou=Saknas";
    }
    void failuresGiveEmptyRecord()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        DirectorySettings settings = server_;
        if (change == QLatin1String("password")) {
            // The wrong password contains the right one, so the last check of this test also
            // catches a message that quotes the password it tried.
            settings.bindPassword = QStringLiteral("fel-") + server_.bindPassword;
        } else if (change == QLatin1String("anonymous")) {
            // With both the account and the password empty the bind is anonymous; the failure is
            // then expected at reading and not at login.
            settings.bindDn.clear();
            settings.bindPassword.clear();
        } else if (change == QLatin1String("no CA")) {
            settings.caCertFile.clear();
        } else if (change == QLatin1String("TLS off")) {
            settings.tls = DirectorySettings::Tls::Off;
        } else if (change == QLatin1String("closed port")) {
            // Listening without a port number lets the system pick a free one. The number is read
            // while the socket is open, since a closed QTcpServer reports 0, and after close()
            // nobody answers there.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            settings.server = QStringLiteral("ldap://127.0.0.1:%1").arg(probe.serverPort());
            probe.close();
        } else if (change == QLatin1String("http")) {
            settings.server = QStringLiteral("http://127.0.0.1/");
        } else if (change == QLatin1String("base")) {
            settings.baseDn = QStringLiteral("ou=Saknas,dc=zz,dc=test");
        }
        SetDirectorySettings(settings);
        QString error;
        QCOMPARE(lookup(QStringLiteral("anna.berg"), QString(), QStringLiteral(";"), &error), QString());
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!error.contains(server_.bindPassword));
    }

    // The bind account comes from the ini file, the password as an encrypted
    // setting; a TLS value other than "Off" keeps TLS on.
    void settingsFromIniFile()
    {
        // The keys and the file name are set before the first write: the settings go to the named
        // file, and the encrypted one needs the keys.
        ResetSettingsState();
        SetSettingsKeys(QStringLiteral("TestNyckel123456"), QStringLiteral("TestIvText654321"));
        SetSettingsFileName(dir_.filePath(QStringLiteral("desk.ini")));
        QVERIFY(WriteSetting(QStringLiteral("Katalog"), QStringLiteral("Server"), server_.server));
        QVERIFY(WriteSetting(QStringLiteral("Katalog"), QStringLiteral("BindDN"), server_.bindDn));
        QVERIFY(WriteSettingEncrypted(
            QStringLiteral("Katalog"), QStringLiteral("BindPassword"), server_.bindPassword));
        QVERIFY(WriteSetting(QStringLiteral("Katalog"), QStringLiteral("CACertFile"), server_.caCertFile));
        // "av" is Swedish for off, yet it is not the text "Off", so StartTLS is expected to stay
        // on below.
        QVERIFY(WriteSetting(QStringLiteral("Katalog"), QStringLiteral("TLS"), QStringLiteral("av")));
        QFile ini(dir_.filePath(QStringLiteral("desk.ini")));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        // The file is searched as raw bytes, so the password would be found under whatever key or
        // section it stood.
        QVERIFY(!ini.readAll().contains(server_.bindPassword.toUtf8()));

        // init() has installed server_ for this test too. Without this reset the values compared
        // below would be those and not the ones from the ini file.
        ResetDirectorySettings();
        const DirectorySettings read = CurrentDirectorySettings();
        QCOMPARE(read.bindPassword, server_.bindPassword);
        QCOMPARE(read.tls, DirectorySettings::Tls::StartTls);
        // No timeout was written, so the default of 10 seconds applies; the 5 of server_ would
        // mean that the file was not read.
        QCOMPARE(read.timeoutSeconds, 10);
        QCOMPARE(lookup(QStringLiteral("plind"), QStringLiteral("displayName")),
            rec({ { "displayName", "Per Lind" } }));
        // Forgets the keys and the file name, so that later code does not go on using a file in
        // the temporary directory.
        ResetSettingsState();
    }
};

// A guiless main gives the tests a QCoreApplication, so they need no display. The moc output is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestDirectoryLookup)
#include "test_directorylookup.moc"
