// Data-source descriptions, connection strings, the ODBC data-source list and
// opening connections with this platform's engines.
#include <QTest>

#include "data/connections.h"
#include "data/dialect.h"
#include "data/sqltoolbox.h"

#include "foundation/inifile.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// A file that cannot be opened gives the same empty text as an empty file. Latin-1 maps each byte
// to one character, so the reading itself cannot fail.
QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Replaces what the file held before and succeeds only if all bytes were taken. It is not opened
// in text mode, so "\r\n" is written just as given.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString iniValue(const QString& file, const QString& section, const QString& ident)
{
    IniDocument doc;
    QString value;
    if (!doc.load(file) || !doc.value(section, ident, &value))
        return QStringLiteral("<none>");
    return value;
}

// The environment variable holds the path of a file with key=value lines, not the settings
// themselves. The "=" belongs to the comparison, so a key that merely starts the same does not
// match. The first match wins, and a missing key gives empty text.
QString serverSetting(const QString& key)
{
    const QString text = readFile(qEnvironmentVariable("ZZ_MARIADB_CONNECTION"));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}

} // namespace

// clang-format off
class TestConnections : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests and points the ODBC lists to a temporary folder, so that data sources
    // set up on the machine play no part. ODBCINI names the user's file, ODBCSYSINI the folder of
    // the system's file.
    void initTestCase()
    {
        QVERIFY(odbcDir_.isValid());
        qputenv("ODBCINI", odbcDir_.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
        qputenv("ODBCSYSINI", odbcDir_.path().toLocal8Bit() + "/system");
    }

    // The rows also settle which sign wins when a description fits several kinds.
    void dataSourceKind_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty")              << ""                                        << 0;
        QTest::newRow("provider")           << "Provider=SQLOLEDB.1;Data Source=x"       << 4;
        // A provider entry decides even when the text holds "ad=1" as well, which alone would make
        // it a directory.
        QTest::newRow("provider before ad") << "provider=x;ad=1"                         << 4;
        QTest::newRow("sql server")         << "MsSqlServer=SRV;MsSqlDatabase=Visit"     << 3;
        QTest::newRow("directory")          << "AD=1"                                    << 5;
        QTest::newRow("web page")           << "http://host/list.asp"                    << 9;
        QTest::newRow("https is a file")    << "https://host/list.asp"                   << 1;
        QTest::newRow("file")               << "c:\\data\\besok.mdb"                     << 1;
        // The dot belongs to a folder and the last part has none, so this counts as a data source
        // name and not as a file.
        QTest::newRow("dotted folder")      << "c:\\da.ta\\besok"                        << 2;
        QTest::newRow("dsn")                << "Besok"                                   << 2;
    }
    void dataSourceKind()
    {
        QFETCH(QString, description);
        QTEST(DataSourceKind(description), "kind");
    }

    // The strings are compared character by character, so the order of the entries, the quotes and
    // the closing semicolon are part of what is tested.
    void buildConnectionString_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("connectionString");
        // Without a user the Windows login is used (SSPI). The next row shows that a user name
        // replaces that entry and turns Persist Security Info to True.
        QTest::newRow("sql server, integrated") << "MsSqlServer=SRV;MsSqlDatabase=Visit" << "" << "" << ""
            << "Provider=SQLOLEDB.1;Initial Catalog=Visit;Persist Security Info=False;Integrated Security=SSPI;Data Source=\"SRV\";";
        QTest::newRow("sql server, user") << "MsSqlServer=SRV;MsSqlDatabase=Visit" << "sa" << "pw" << ""
            << "Provider=SQLOLEDB.1;Initial Catalog=Visit;Persist Security Info=True;Data Source=\"SRV\";User ID=sa;Password=pw;";
        // An Access file has a password of its own, so it goes into the Jet entry and not into
        // Password. buildConnectionString() allows for this.
        QTest::newRow("access") << "c:\\db\\besok.mdb" << "" << "hemligt" << ""
            << "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Data Source=\"c:\\db\\besok.mdb\";Jet OLEDB:Database Password=hemligt;";
        // The newer formats .accdb and .xlsx need the ACE provider; .mdb and .xls stay with Jet
        // 4.0.
        QTest::newRow("accdb") << "c:\\db\\besok.accdb" << "" << "" << ""
            << "Provider=Microsoft.ACE.OLEDB.12.0;Mode=Share Deny None;Data Source=\"c:\\db\\besok.accdb\";";
        // FieldNamesIncluded turns into HDR=YES; without it, as in the .xlsx row, the first line
        // counts as data and HDR is NO.
        QTest::newRow("xls with names") << "c:\\in\\lista.xls" << "" << "" << "FieldNamesIncluded=1\t"
            << "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=\"Excel 8.0;HDR=YES;IMEX=1;\";Data Source=\"c:\\in\\lista.xls\";";
        QTest::newRow("xlsx") << "c:\\in\\lista.xlsx" << "" << "" << ""
            << "Provider=Microsoft.ACE.OLEDB.12.0;Mode=Share Deny None;Extended Properties=\"Excel 12.0;HDR=NO;IMEX=1;\";Data Source=\"c:\\in\\lista.xlsx\";";
        // For Paradox, dBASE and text the folder is the database and each file in it a table, so
        // the file name is dropped from Data Source.
        QTest::newRow("paradox") << "c:\\px\\t.db" << "" << "" << ""
            << "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=Paradox 5.x;Data Source=\"c:\\px\";";
        // The extension is recognised in capitals too.
        QTest::newRow("dbase") << "c:\\dbf\\t.DBF" << "" << "" << ""
            << "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=dBASE IV;Data Source=\"c:\\dbf\";";
        // The backslash has to stay behind a bare drive: "d:" alone would mean the current folder
        // of that drive.
        QTest::newRow("text on a bare drive") << "d:\\list.txt" << "" << "" << ""
            << "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=\"Text;\";Data Source=\"d:\\\";";
        // The delimiter and the field names do not show in the string; schemaIni() tests where
        // they end up.
        QTest::newRow("csv") << "c:\\data\\in.csv" << "" << "" << "Delimiter=Semi\tFieldNamesIncluded=1\t"
            << "Provider=Microsoft.Jet.OLEDB.4.0;Mode=Share Deny None;Extended Properties=\"Text;\";Data Source=\"c:\\data\";";
        QTest::newRow("dsn") << "Besok" << "" << "" << ""
            << "Provider=MSDASQL.1;Persist Security Info=False;Mode=ReadWrite;Data Source=\"Besok\";";
        // A string that already names its provider is kept, and the given user takes the place of
        // the old one. A second User ID entry would leave it to the provider which one counts.
        QTest::newRow("complete") << "Provider=MSDASQL.1;Data Source=x;User ID=old;" << "new" << "" << ""
            << "Provider=MSDASQL.1;Data Source=x;User ID=new;";
        QTest::newRow("directory") << "AD=1" << "" << "" << "" << "Provider=ADsDSOObject;";
        // A web page is not opened through a connection, so the result is empty even with a user
        // and a password given.
        QTest::newRow("web page") << "http://host/list.asp" << "u" << "p" << "" << "";
        QTest::newRow("nothing") << "" << "u" << "p" << "" << "";
        // A password that holds ";" cannot end its entry and start another.
        QTest::newRow("password with ;") << "Besok" << "u" << "a;Data Source=evil" << ""
            << "Provider=MSDASQL.1;Persist Security Info=False;Mode=ReadWrite;Data Source=\"Besok\";User ID=u;Password=\"a;Data Source=evil\";";
    }
    void buildConnectionString()
    {
        QFETCH(QString, description);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, options);
        QFETCH(QString, connectionString);
        const QString built = BuildConnectionString(description, user, password, options);
        QCOMPARE(built, connectionString);
        // Reading the password back shows that the quoting holds, also with a ";" inside. For .mdb
        // the plain Password entry must be missing, since the password stands under the Jet name.
        if (!built.isEmpty())
            QCOMPARE(ConnectionStringValue(built, QStringLiteral("Password")), password.isEmpty() || description.endsWith(QLatin1String(".mdb")) ? QString() : password);
    }

    // The delimiter may be given as a word, as a character in parentheses or as the character
    // itself; the format column shows what the text driver gets for each.
    void schemaIni_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("format");
        QTest::newRow("semi, names") << "Delimiter=Semi\tFieldNamesIncluded=1\t" << "True" << "Delimited(;)";
        // Without a Delimiter the file counts as tab-separated, and without FieldNamesIncluded its
        // first line is data.
        QTest::newRow("default tab") << ""                           << "False" << "TabDelimited";
        // The parentheses belong to the notation: "(;)" gives the same format as "Semi", not a
        // delimiter of three characters.
        QTest::newRow("(;)")         << "Delimiter=(;)\t"            << "False" << "Delimited(;)";
        QTest::newRow("csv")         << "Delimiter=csv\t"            << "False" << "CSVDelimited";
        QTest::newRow("comma")       << "Delimiter=Comma\t"          << "False" << "CSVDelimited";
        QTest::newRow("fixed")       << "Delimiter=Fixed\t"          << "False" << "FixedLength";
        QTest::newRow("other")       << "Delimiter=|\t"              << "False" << "Delimited(|)";
    }
    void schemaIni()
    {
        QFETCH(QString, options);
        QTemporaryDir dir;
        // The folder has to exist, because Schema.ini is written beside the data file. The data
        // file itself is never created here.
        const QString file = dir.filePath(QStringLiteral("in.csv"));
        QString error;
        // Building the string is also what writes Schema.ini, so this call must come before the
        // values are read below.
        const QString cs = BuildConnectionString(file, QString(), QString(), options, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(ConnectionStringValue(cs, QStringLiteral("Data Source")), dir.path());
        const QString ini = dir.filePath(QStringLiteral("Schema.ini"));
        // The section is named after the data file, so one Schema.ini can describe several files
        // of the same folder.
        QTEST(iniValue(ini, QStringLiteral("in.csv"), QStringLiteral("ColNameHeader")), "header");
        QTEST(iniValue(ini, QStringLiteral("in.csv"), QStringLiteral("Format")), "format");
        // With 0 the text driver looks through the whole file before it settles the column types,
        // not just the first lines.
        QCOMPARE(iniValue(ini, QStringLiteral("in.csv"), QStringLiteral("MaxScanRows")), QStringLiteral("0"));
        // A folder that does not exist here gets no Schema.ini, and says so.
        BuildConnectionString(QStringLiteral("c:\\data\\in.csv"), QString(), QString(), options, &error);
        QVERIFY(error.contains(QStringLiteral("does not exist")));
    }

    // The user's list first, then the system's; a MySQL or MariaDB driver
    // makes the data source MySQL, whatever else it is named.
    void odbcDataSources()
    {
        // The driver is given in two ways: for BesokMy in the list of names, for BesokMaria in a
        // section of its own. Both have to be found, also with "\r\n" line ends.
        QVERIFY(writeFile(odbcDir_.filePath(QStringLiteral("odbc.ini")),
                          "[ODBC Data Sources]\r\nBesokMy=MySQL ODBC 8.0 Unicode Driver\r\n\r\n[BesokMaria]\r\nDriver=MariaDB ODBC 3.1 Driver\r\n"));
        QDir().mkpath(odbcDir_.filePath(QStringLiteral("system")));
        // BesokMy appears here again with another driver, so the check below fails if the system's
        // list is read before the user's.
        QVERIFY(writeFile(odbcDir_.filePath(QStringLiteral("system/odbc.ini")), "[BesokTds]\nDriver=FreeTDS\n[BesokMy]\nDriver=Other\n"));
        QCOMPARE(OdbcDriverOfDsn(QStringLiteral("BesokMy")), QStringLiteral("MySQL ODBC 8.0 Unicode Driver"));
        QCOMPARE(OdbcDriverOfDsn(QStringLiteral("BesokTds")), QStringLiteral("FreeTDS"));
        QCOMPARE(OdbcDriverOfDsn(QStringLiteral("Missing")), QString());

        // BesokTds is the counterexample: an ODBC source whose driver is neither MySQL nor
        // MariaDB.
        const struct { const char* dsn; bool mysql; } cases[] = { { "BesokMy", true }, { "BesokMaria", true }, { "BesokTds", false } };
        for (const auto& c : cases) {
            // The connection is set up but never opened; what it is has to be told from the data
            // source name and the lists alone.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QString::fromLatin1(c.dsn));
            db.setDatabaseName(QStringLiteral("DSN=%1;").arg(QLatin1String(c.dsn)));
            QCOMPARE(IsMySqlConnection(db), c.mysql);
            QVERIFY(IsOdbcConnection(db));
            QVERIFY(!IsJetConnection(db));
            // Among these sources, the ODBC one that is not MySQL gets the SQL Server dialect.
            QCOMPARE(Dialect::of(db).isSqlServer(), !c.mysql);
            // The handle has to be let go before removeDatabase(), or Qt warns that the connection
            // is still in use.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QString::fromLatin1(c.dsn));
        }
        // A connection that was never set up must give a plain no, so callers can ask before
        // opening one.
        QVERIFY(!IsMySqlConnection(QSqlDatabase()));
        QVERIFY(!IsJetConnection(QSqlDatabase()));
    }

    // What this platform cannot open is refused clearly, without a connection left behind.
    void unsupportedSources_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("message");
        // The file kinds go through BuildConnectionString, so the test also shows that the refusal
        // recognises what that function writes.
        QTest::newRow("access")   << BuildConnectionString(QStringLiteral("c:\\db\\besok.mdb"), QString(), QString(), QString()) << "Access databases (.mdb, .accdb) are not supported on this platform";
        QTest::newRow("accdb")    << BuildConnectionString(QStringLiteral("c:\\db\\besok.accdb"), QString(), QString(), QString()) << "Access databases (.mdb, .accdb) are not supported on this platform";
        QTest::newRow("paradox")  << BuildConnectionString(QStringLiteral("c:\\px\\t.db"), QString(), QString(), QString()) << "Paradox tables are not supported on this platform";
        QTest::newRow("excel")    << BuildConnectionString(QStringLiteral("c:\\in\\l.xls"), QString(), QString(), QString()) << "Excel workbooks as a database are not supported on this platform";
        QTest::newRow("dbase")    << BuildConnectionString(QStringLiteral("c:\\in\\l.dbf"), QString(), QString(), QString()) << "dBASE tables are not supported on this platform";
        QTest::newRow("directory") << "Provider=ADsDSOObject;" << "The directory is not supported as a database on this platform";
        QTest::newRow("provider") << "Provider=Something.1;Data Source=x;" << "The database provider \"Something.1\" is not supported on this platform";
        // Jet itself is not refused, as a SQLite file comes with the same provider. The missing
        // file must be reported, because SQLite would otherwise create an empty database under
        // that name.
        QTest::newRow("missing sqlite file") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"/nonexistent/besok.sqlite\";" << "The database file /nonexistent/besok.sqlite does not exist";
    }
    void unsupportedSources()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, message);
        QSqlDatabase db;
        QString error;
        QVERIFY(!OpenConnectionString(connectionString, QStringLiteral("refused"), db, &error));
        // Compares the beginning only, as the message may go on with details of the source.
        QVERIFY2(error.startsWith(message), qPrintable(error));
        QVERIFY(!db.isValid());
        // If the name stayed registered, the next row would find a connection left over from this
        // one.
        QVERIFY(!QSqlDatabase::contains(QStringLiteral("refused")));
    }

    // A password in a source is never echoed: not in the refusal, not anywhere else it is shown.
    void passwordsAreMaskedInRefusals_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::addColumn<QString>("secret");
        QTest::newRow("odbc text in an Access source")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"Driver={X};PWD=hemlig1;x.mdb\";" << "hemlig1";
        // The braces keep the semicolon inside the password. The secret is the part behind it,
        // which would show if masking stopped at the first ";".
        QTest::newRow("braced password with a semicolon")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"Driver={X};Pwd={he;mlig2};\";" << "mlig2";
        // The password stands under the longer Jet name and inside the quoted Data Source, not as
        // an entry of the string itself.
        QTest::newRow("jet database password")
            << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=\"c:\\a.mdb;Jet OLEDB:Database Password=hemlig3\";"
            << "hemlig3";
        QTest::newRow("unknown provider")
            << "Provider=Something.1;Password=hemlig4;Data Source=x;" << "hemlig4";
    }
    void passwordsAreMaskedInRefusals()
    {
        QFETCH(QString, connectionString);
        QFETCH(QString, secret);
        QSqlDatabase db;
        QString error;
        QVERIFY(!OpenConnectionString(connectionString, QStringLiteral("refused"), db, &error));
        // An empty error would pass the next check without proving anything.
        QVERIFY(!error.isEmpty());
        QVERIFY2(!error.contains(secret), qPrintable(error));
    }

    void maskConnectionPasswords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        // The mask has five stars whatever the length, so "abc" does not give away that it has
        // three characters.
        QTest::newRow("odbc") << "Driver={MariaDB};Server=h;UID=u;PWD=abc;Database=d"
                              << "Driver={MariaDB};Server=h;UID=u;PWD=*****;Database=d";
        // The last entry has no semicolon after it and runs to the end of the text, its space
        // included.
        QTest::newRow("ole db, last entry") << "Provider=SQLOLEDB;User ID=sa;Password=x y"
                                            << "Provider=SQLOLEDB;User ID=sa;Password=*****";
        QTest::newRow("quoted") << "Password=\"a;b\";Data Source=s" << "Password=*****;Data Source=s";
        // Inside braces "}}" stands for one "}", so the password ends at the brace after "c" and
        // not at the first one.
        QTest::newRow("braced") << "pwd={a}}b;c};x=1" << "pwd=*****;x=1";
        // The closing parenthesis belongs to the sentence around the text and has to remain.
        QTest::newRow("in a message") << "not supported on this platform (Driver=X;PWD=abc)"
                                      << "not supported on this platform (Driver=X;PWD=*****)";
        QTest::newRow("no password") << "Data Source=c:\\db\\besok.mdb;User ID=Admin"
                                     << "Data Source=c:\\db\\besok.mdb;User ID=Admin";
    }
    void maskConnectionPasswords()
    {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(MaskConnectionPasswords(text), masked);
    }

    // A connection text as [Databas] Namn keeps it: every password encrypted,
    // the rest as written, and read back as it was given. A password an
    // earlier version stored in the clear reads as it stands.
    void connectionTextInSettings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("secrets"); // never in the stored text
        QTest::newRow("odbc") << "Driver={MariaDB};Server=h;UID=u;PWD=hemligt1;Database=d" << QStringList { "hemligt1" };
        QTest::newRow("ole db, last entry") << "Provider=SQLOLEDB;User ID=sa;Password=x y" << QStringList { "x y" };
        // Both halves are listed as secrets, so a password cut at its semicolon would be noticed.
        QTest::newRow("quoted, with a ;") << "Password=\"hem;ligt\";Data Source=s" << QStringList { "hem", "ligt" };
        QTest::newRow("braced") << "pwd={a}}b;c};x=1" << QStringList { "a}}b", "c}" };
        // The value does not end at the closing brace but at the next ";", so "rest={f}" still
        // belongs to the password and must be encrypted with it.
        QTest::newRow("text after the closing brace") << "Driver=X;Password={c}}d;e}rest={f};UID=u" << QStringList { "c}}d", "rest" };
        QTest::newRow("two passwords") << "Provider=Microsoft.Jet.OLEDB.4.0;Jet OLEDB:Database Password=jet1;Password=pw2"
                                       << QStringList { "jet1", "pw2" };
        // Here the parentheses are part of the password, unlike in a message, where the closing
        // one ends it.
        QTest::newRow("a parenthesis in it") << "Driver=X;PWD=a)b(c" << QStringList { "a)b(c" };
        QTest::newRow("no password") << "Data Source=c:\\db\\besok.mdb;User ID=Admin" << QStringList();
        // An empty password is nothing to hide: the text is stored as written and needs no keys.
        QTest::newRow("empty password") << "Driver=X;PWD=;UID=u" << QStringList();
        QTest::newRow("a file") << "\\db\\Zozuror.sqlite" << QStringList();
        QTest::newRow("a data source name") << "Besök på servern" << QStringList();
    }
    void connectionTextInSettings()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, secrets);
        // The keys are set again for each row, because the end of this function clears them.
        SetSettingsKeys(QStringLiteral("TestNyckel123456"), QStringLiteral("TestIvText654321"));
        QString stored;
        QVERIFY(ConnectionTextForSettings(text, &stored));
        for (const QString& secret : secrets)
            QVERIFY2(!stored.contains(secret), qPrintable(stored));
        // A text without a password must be stored exactly as written, without the marker that an
        // encrypted one carries.
        if (secrets.isEmpty())
            QCOMPARE(stored, text);
        else
            QVERIFY2(stored.contains(QLatin1String("Encrypted.Hex:")), qPrintable(stored));
        QCOMPARE(ConnectionTextFromSettings(stored), text);
        QCOMPARE(ConnectionTextFromSettings(text), text);
        // Stored again: what is encrypted stays as it is.
        QString again;
        QVERIFY(ConnectionTextForSettings(stored, &again));
        QCOMPARE(again, stored);
        // Without keys a password is not stored at all.
        SetSettingsKeys(QString(), QString());
        // The preset text shows that a refused call leaves its output alone, so a caller cannot
        // store half a result.
        QString none = QStringLiteral("unchanged");
        // Missing keys matter only where there is a password: a text without one is still
        // accepted.
        QCOMPARE(ConnectionTextForSettings(text, &none), secrets.isEmpty());
        if (!secrets.isEmpty())
            QCOMPARE(none, QStringLiteral("unchanged"));
    }

    // A database file of the embedded engine opens with the Swedish functions.
    void sqliteFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("besok.sqlite"));
        QVERIFY(writeFile(file, QByteArray())); // SQLite takes an empty file as an empty database
        const QString cs = BuildConnectionString(file, QString(), QString(), QString());
        // A SQLite file travels under the Jet provider, so code that asks for a file database
        // treats it the same way.
        QVERIFY(IsJetConnectionString(cs));
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenConnectionString(cs, QStringLiteral("file"), db, &error), qPrintable(error));
        QVERIFY(IsJetConnection(db));
        QVERIFY(!IsOdbcConnection(db));
        QVERIFY(CreateTableFromFields(QStringLiteral("T"), QStringLiteral("N=40\t"), db));
        // ExecSql returns the number of rows changed. The text begins with a letter outside ASCII,
        // which the next query needs.
        QCOMPARE(ExecSql({ QStringLiteral("insert into [T] ([N]) values (?)"), { QStringLiteral("östen") } }, db), 1);
        QSqlQuery q;
        // SQLite's own upper() changes ASCII letters alone and would give "öSTEN"; the capital Ö
        // shows that the connection got its own functions.
        QVERIFY(OpenSql(SqlStatement(QStringLiteral("select upper([N]) from [T]")), db, q) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("ÖSTEN"));
        // The query holds on to the connection too, so it is cleared first, then the handle, and
        // the name is removed last.
        q = QSqlQuery();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("file"));
    }

    // A MySQL data source of the ODBC list opens natively on the server it names.
    void mysqlDataSource()
    {
        // Without the test server there is nothing to connect to, so the test is skipped and does
        // not fail.
        if (qEnvironmentVariableIsEmpty("ZZ_MARIADB_CONNECTION"))
            QSKIP("The MySQL data source needs the MariaDB test server (run under ctest)");
        // The driver comes from the list of names, the server, port and database from the section.
        // User and password are not written here but given to BuildConnectionString.
        const QByteArray ini = QStringLiteral("[ODBC Data Sources]\nzzmaria=MariaDB ODBC 3.1 Driver\n[zzmaria]\nServer=%1\nPort=%2\nDatabase=zztest\n")
                                   .arg(serverSetting(QStringLiteral("host")), serverSetting(QStringLiteral("port")))
                                   .toUtf8();
        // Overwrites the list that odbcDataSources() wrote; both tests write their own, so their
        // order does not matter.
        QVERIFY(writeFile(odbcDir_.filePath(QStringLiteral("odbc.ini")), ini));
        const QString cs = BuildConnectionString(QStringLiteral("zzmaria"), serverSetting(QStringLiteral("user")), serverSetting(QStringLiteral("password")), QString());
        QSqlDatabase db;
        QString error;
        QVERIFY2(OpenConnectionString(cs, QStringLiteral("dsn"), db, &error), qPrintable(error));
        QVERIFY(IsMySqlConnection(db));
        // The connection still counts as ODBC although it was opened natively, because it came
        // from a data source name.
        QVERIFY(IsOdbcConnection(db));
        QVERIFY(ProbeConnection(db, QString()));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("dsn"));
    }

private:
    // Lives as long as the test object, since the environment variables set in initTestCase()
    // point into it, and is deleted from disk with it.
    QTemporaryDir odbcDir_;
};
// clang-format on

QTEST_GUILESS_MAIN(TestConnections)
#include "test_connections.moc"
