// The data-source dialog: what it opens on for each kind of source, what OK
// gives back, the connection-string button, the directory's addresses, the
// main window's entry, and the ODBC data source list from a private
// odbc.ini. With ZZ_SHOTS set each page is saved there as a picture.
#include "reports/ui/selectdatabase.h"

#include "foundation/records.h"

#include "foundation/ui/tests/dialogtesting.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

ZZ_DIALOG_TESTING(TdlgSelectDatabase)

namespace {

// Creates the parent directories first, since opening a QFile for writing does not create them.
// The result is true only when the file opened and write accepted every byte. The file is closed
// when f goes out of scope, so its content is on disk before the caller goes on.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Feeds the pairs one by one through SetRecordValue, each call taking the record built so far, so
// the pairs go in as listed. An empty list gives an empty string.
QString options(std::initializer_list<std::pair<const char*, QString>> entries)
{
    QString record;
    for (const auto& [key, value] : entries)
        record = SetRecordValue(QString::fromLatin1(key), value, record);
    return record;
}

// Gives the object name of the current page, not a title seen by the user, so "File" or "Excell"
// in the expected lines must follow the names set on the pages. A notebook without a current page
// gives an empty string.
QString pageOf(const QStackedWidget* notebook)
{
    QWidget* current = notebook->currentWidget();
    return current ? current->objectName() : QString();
}

// What the dialog shows, as one line.
QString shown(TdlgSelectDatabase& d)
{
    auto& ui = UiOf(d);
    const QListWidget* list = ui.lbConnection;
    // Four parts come first whatever the dialog holds: the chosen kind or "-", the page of each
    // notebook, and the state of the OK button. An empty source gives "Fil|File|DB|no OK".
    QString text = (list->currentItem() ? list->currentItem()->text() : QStringLiteral("-")) + u'|'
        + pageOf(ui.nbDB) + u'|' + pageOf(ui.nbDBType) + u'|' + (ui.btOK->isEnabled() ? "OK" : "no OK");
    // Empty fields are left out, so an expected line also says that the fields it doesn't name are
    // empty: "DSN (ODBC)|DSN|DB|OK|cbDSN=HR" fails if edFil or edLogin holds text.
    const auto add = [&](const char* name, const QString& value) {
        if (!value.isEmpty())
            text += u'|' + QLatin1String(name) + u'=' + value;
    };
    add("edFil", ui.edFil->text());
    add("cbDSN", ui.cbDSN->currentText());
    add("edMsqlServer", ui.edMsqlServer->text());
    add("edMsSqlDatabase", ui.edMsSqlDatabase->text());
    add("edCS", ui.edCS->text());
    add("edAD", ui.edAD->text());
    add("edLogin", ui.edLogin->text());
    add("edPass", ui.edPass->text());
    // The delimiter counts only on the Text page; what the combo box holds behind another page
    // stays out of the line.
    if (pageOf(ui.nbDBType) == QLatin1String("Text"))
        add("cbDelimiter", ui.cbDelimiter->currentText());
    return text;
}

// Does nothing unless ZZ_SHOTS names a directory, so ordinary runs never show the window here. The
// result of save is not checked, and a picture that can't be written doesn't fail the test.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ZZ_SHOTS");
    if (dir.isEmpty())
        return;
    w->show();
    // Runs the event loop for a moment so that the shown window can be laid out and painted before
    // it is grabbed.
    QTest::qWait(30);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    w->hide();
}

} // namespace

// Qt Test runs the private slots as tests: initTestCase once before the others, cleanup after each
// test and each data row, and a slot ending in _data to fill the rows for its namesake. The tests
// either load a dialog and read its widgets, or call the entry functions with a runner that stands
// in for the user.
class TestSelectDatabase : public QObject {
    Q_OBJECT

private:
    // Must last as long as the tests, since the ODBC environment variables point into it; the
    // directory is removed with the test object.
    QTemporaryDir odbc_;

private slots:
    void initTestCase()
    {
        QVERIFY(odbc_.isValid());
        // A private driver manager configuration: two user and one system source.
        QVERIFY(writeFile(odbc_.filePath(QStringLiteral("user.ini")),
                          "[ODBC Data Sources]\nBesok=ZZ Driver\nHR=ZZ Driver\n[Besok]\nDriver=ZZ Driver\n[HR]\nDriver=ZZ Driver\n"));
        QVERIFY(writeFile(odbc_.filePath(QStringLiteral("odbc.ini")), "[Lager]\nDriver=ZZ Driver\n"));
        // The driver library does not exist, so these sources can be listed but not connected to.
        // The tests need only their names.
        QVERIFY(writeFile(odbc_.filePath(QStringLiteral("odbcinst.ini")), "[ZZ Driver]\nDriver=/nonexistent.so\n"));
        qputenv("ODBCINI", odbc_.filePath(QStringLiteral("user.ini")).toLocal8Bit());
        // ODBCINI names the user's file itself, while ODBCSYSINI names the directory in which
        // odbc.ini and odbcinst.ini are looked up. That is why those two have fixed names and
        // user.ini does not.
        qputenv("ODBCSYSINI", odbc_.path().toLocal8Bit());
    }
    // Also runs after a failed test. Some runners and editors capture a local variable of their
    // test by reference, so one left installed would refer to a variable that is gone.
    void cleanup()
    {
        SetAllowDirectorySource(false);
        SetSelectDatabaseRunner(nullptr);
        SetConnectionStringEditor(nullptr);
    }

    // Besok and HR come from user.ini and Lager from the system file. Every name ends with CR LF,
    // the last one too.
    void odbcDataSourceList() { QCOMPARE(ListOdbcDataSources(), QStringLiteral("Besok\r\nHR\r\nLager\r\n")); }

    void opens_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("opts");
        QTest::addColumn<bool>("directoryAllowed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "" << false << "Fil|File|DB|no OK";
        // The server and database come from the source text, the login from the options record.
        QTest::newRow("SQL Server with login")
            << "MsSqlServer=srv\\inst;MsSqlDatabase=Besok;" << options({ { "UserID", "sa" }, { "Password", "hemligt" } }) << false
            << "MS SQL-Server|MsSQL|DB|OK|edMsqlServer=srv\\inst|edMsSqlDatabase=Besok|edLogin=sa|edPass=hemligt";
        QTest::newRow("data source name") << "HR" << "" << false << "DSN (ODBC)|DSN|DB|OK|cbDSN=HR";
        // Borta is in neither ini file. The dialog still opens on the DSN page, but the combo box
        // stays empty and OK is disabled.
        QTest::newRow("data source no longer listed") << "Borta" << "" << false << "DSN (ODBC)|DSN|DB|no OK";
        QTest::newRow("connection string")
            << "Provider=MSDASQL.1;Data Source=x;" << "" << false << "Egen|ConnectionString|DB|OK|edCS=Provider=MSDASQL.1;Data Source=x;";
        // The AD= prefix and the final semicolon are taken off for the field, while the semicolon
        // between the two addresses stays.
        QTest::newRow("directory, two addresses kept")
            << "AD=LDAP://a/dc=x;LDAP://b/dc=x;" << "" << true << "Active Directory|AD|DB|OK|edAD=LDAP://a/dc=x;LDAP://b/dc=x";
        QTest::newRow("directory not allowed: the whole text as a file")
            << "AD=LDAP://a;" << "" << false << "Fil|File|DB|OK|edFil=AD=LDAP://a;";
        QTest::newRow("text file, bar in parentheses")
            << "/data/k.csv" << options({ { "Delimiter", "(|)" }, { "FieldNamesIncluded", "1" } }) << false
            << "Fil|File|Text|OK|edFil=/data/k.csv|cbDelimiter=|";
        QTest::newRow("text file, Semi as typed") << "/data/k.txt" << options({ { "Delimiter", "Semi" } }) << false
                                                  << "Fil|File|Text|OK|edFil=/data/k.txt|cbDelimiter=Semi";
        // A semicolon in parentheses is shown as the item {Semi}, whereas the word Semi in the row
        // above is shown just as it stands.
        QTest::newRow("text file, (;)") << "/data/k.skv" << options({ { "Delimiter", "(;)" } }) << false
                                        << "Fil|File|Text|OK|edFil=/data/k.skv|cbDelimiter={Semi}";
        QTest::newRow("text file, no delimiter: Tab") << "/data/k.prn" << "" << false
                                                      << "Fil|File|Text|OK|edFil=/data/k.prn|cbDelimiter={Tab}";
        // The kind is Fil for all file rows, and the extension decides the option page: xlsx gives
        // Excell, csv, txt, skv and prn give Text, and sqlite gives DB.
        QTest::newRow("Excel") << "/data/k.xlsx" << "" << false << "Fil|File|Excell|OK|edFil=/data/k.xlsx";
        QTest::newRow("database file with login") << "/data/besok.sqlite" << options({ { "UserID", "u" } }) << false
                                                  << "Fil|File|DB|OK|edFil=/data/besok.sqlite|edLogin=u";
    }
    void opens()
    {
        QFETCH(QString, source);
        QFETCH(QString, opts);
        QFETCH(bool, directoryAllowed);
        QFETCH(QString, expected);
        SetAllowDirectorySource(directoryAllowed);
        TdlgSelectDatabase d;
        d.load(source, opts);
        QCOMPARE(shown(d), expected);
        const QListWidget* list = UiOf(d).lbConnection;
        // Allowing the directory adds one entry to the list of kinds.
        QCOMPARE(list->count(), directoryAllowed ? 5 : 4);
        // The row's name becomes the file name, with hyphens for spaces and no commas: "directory,
        // two addresses kept" is saved as select-database-directory-two-addresses-kept.png.
        shot(&d, QStringLiteral("select-database-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').remove(u','));
    }

    // What OK gives back, keys of other pages dropped.
    void okGives_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("opts");
        QTest::addColumn<QString>("resultSource");
        QTest::addColumn<QString>("resultOptions");
        // The parentheses round the bar are gone in the result, and UserID is dropped because the
        // Text page has no login. Each entry in the record ends with a tab, the last one too.
        QTest::newRow("bar stored alone")
            << "/data/k.csv" << options({ { "Delimiter", "(|)" }, { "FieldNamesIncluded", "1" }, { "UserID", "x" } })
            << "/data/k.csv" << "DataType=Text\tFieldNamesIncluded=1\tDelimiter=|\t";
        // FieldNamesIncluded was not given, and the Text page then writes it as 0 instead of
        // leaving it out.
        QTest::newRow("Semi unchanged, text delimiter kept")
            << "/data/k.csv" << options({ { "Delimiter", "Semi" }, { "TextDelimiter", "'" } }) << "/data/k.csv"
            << "DataType=Text\tFieldNamesIncluded=0\tTextDelimiter='\tDelimiter=Semi\t";
        QTest::newRow("items back to words") << "/data/k.csv" << options({ { "Delimiter", "CSV" }, { "TextDelimiter", "{ingen}" } })
                                             << "/data/k.csv"
                                             << "DataType=Text\tFieldNamesIncluded=0\tTextDelimiter={ingen}\tDelimiter=CSV\t";
        // FieldNamesIncluded goes in as 1 and comes out as 0 because the runner in okGives unticks
        // the box.
        QTest::newRow("Excel: no login") << "/data/k.xls" << options({ { "UserID", "sa" }, { "Password", "p" }, { "FieldNamesIncluded", "1" } })
                                         << "/data/k.xls" << "DataType=Excell\tFieldNamesIncluded=0\t";
        // No password was given, so the result has no Password entry rather than an empty one.
        QTest::newRow("SQL Server") << "MsSqlServer=srv;MsSqlDatabase=Besok;" << options({ { "UserID", "sa" } })
                                    << "MsSqlServer=srv;MsSqlDatabase=Besok;" << "DataType=DB\tUserID=sa\t";
        // KeepConnection is returned here because it was given; the other DB rows, which lack it,
        // get no such entry.
        QTest::newRow("keep connection shown and given") << "HR" << options({ { "KeepConnection", "0" } }) << "HR"
                                                         << "DataType=DB\tKeepConnection=0\t";
        QTest::newRow("directory addresses") << "AD=LDAP://a;LDAP://b;" << "" << "AD=LDAP://a;LDAP://b;"
                                             << "DataType=DB\t";
    }
    void okGives()
    {
        QFETCH(QString, source);
        QFETCH(QString, opts);
        QFETCH(QString, resultSource);
        QFETCH(QString, resultOptions);
        SetAllowDirectorySource(true);
        // The runner gets the loaded dialog and answers for the user. It accepts only if OK is
        // enabled, so a row whose source leaves OK disabled fails at the QVERIFY below.
        SetSelectDatabaseRunner([](TdlgSelectDatabase& d) {
            // An Excel file's options are shown after the choice; untick them here.
            if (QCheckBox* excel = UiOf(d).ckExcellFieldNames)
                excel->setChecked(false);
            return UiOf(d).btOK->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        // SelectDataSource takes both texts by reference and writes the result back into them.
        QString s = source;
        QString o = opts;
        QVERIFY(SelectDataSource(s, o));
        QCOMPARE(s, resultSource);
        QCOMPARE(o, resultOptions);
    }

    // Typed changes: choosing an Excel file switches the option page; two
    // directory addresses typed are both returned and both shown again.
    void editing()
    {
        SetAllowDirectorySource(true);
        SetSelectDatabaseRunner([](TdlgSelectDatabase& d) {
            // Setting the text is all that happens before the dialog is accepted, so the option
            // page has to follow the change of text by itself.
            UiOf(d).edFil->setText(QStringLiteral("/data/lista.xlsx"));
            return int(QDialog::Accepted);
        });
        QString source = QStringLiteral("/data/k.csv");
        QString opts = options({ { "UserID", "sa" }, { "Password", "p" } });
        QVERIFY(SelectDataSource(source, opts));
        QCOMPARE(source, QStringLiteral("/data/lista.xlsx"));
        // The login is gone, as the Excell page has none. FieldNamesIncluded was not given and
        // comes out as 1, where the Text page would write 0.
        QCOMPARE(opts, QStringLiteral("DataType=Excell\tFieldNamesIncluded=1\t"));

        SetSelectDatabaseRunner([](TdlgSelectDatabase& d) {
            d.selectKind(TdlgSelectDatabase::Directory);
            UiOf(d).edAD->setText(QStringLiteral("LDAP://dc1/dc=x;LDAP://dc2/dc=x"));
            return int(QDialog::Accepted);
        });
        // Only the source is emptied; opts still holds the Excel result from the call above.
        source.clear();
        QVERIFY(SelectDataSource(source, opts));
        QCOMPARE(source, QStringLiteral("AD=LDAP://dc1/dc=x;LDAP://dc2/dc=x;"));
        QString again;
        // Opens the source just returned. The final semicolon added by OK is taken off for the
        // field and added again on the way out, so repeated edits don't pile up semicolons.
        SetSelectDatabaseRunner([&again](TdlgSelectDatabase& d) {
            again = UiOf(d).edAD->text();
            return int(QDialog::Accepted);
        });
        QVERIFY(SelectDataSource(source, opts));
        QCOMPARE(again, QStringLiteral("LDAP://dc1/dc=x;LDAP://dc2/dc=x"));
        QCOMPARE(source, QStringLiteral("AD=LDAP://dc1/dc=x;LDAP://dc2/dc=x;"));

        // Cancel leaves both texts.
        SetSelectDatabaseRunner([](TdlgSelectDatabase& d) {
            // The field is changed before the refusal, so the checks below show that typed text
            // does not reach the caller's strings without OK.
            UiOf(d).edAD->setText(QStringLiteral("LDAP://annat"));
            return int(QDialog::Rejected);
        });
        const QString before = opts;
        QVERIFY(!SelectDataSource(source, opts));
        QCOMPARE(source, QStringLiteral("AD=LDAP://dc1/dc=x;LDAP://dc2/dc=x;"));
        QCOMPARE(opts, before);
    }

    // The login goes into the connection string for the editor and comes
    // out of it into the login fields.
    void connectionStringButton()
    {
        QString handed;
        // Stands in for the connection-string editor: it changes the text in place and returns
        // true for accepted. The password is in quotes because it contains a semicolon, which
        // would otherwise end the value.
        SetConnectionStringEditor([&handed](QWidget*, QString& text) {
            handed = text;
            text = QStringLiteral("Provider=MSDASQL.1;User ID=ny;Password=\"p;2\";Data Source=y;");
            return true;
        });
        TdlgSelectDatabase d;
        d.load(QStringLiteral("Provider=MSDASQL.1;Data Source=x;"), options({ { "UserID", "gammal" }, { "Password", "p1" } }));
        d.btCSClick();
        QCOMPARE(handed, QStringLiteral("Provider=MSDASQL.1;Data Source=x;User ID=gammal;Password=p1;"));
        // User ID and Password are cut out of the middle of the string, and the entries on either
        // side are kept in order.
        QCOMPARE(UiOf(d).edCS->text(), QStringLiteral("Provider=MSDASQL.1;Data Source=y;"));
        QCOMPARE(UiOf(d).edLogin->text(), QStringLiteral("ny"));
        QCOMPARE(UiOf(d).edPass->text(), QStringLiteral("p;2"));
        // The quotes belong to the connection string only. Entries in the options record end with
        // a tab, so p;2 is stored as it is.
        QCOMPARE(d.resultOptions(), QStringLiteral("DataType=DB\tUserID=ny\tPassword=p;2\t"));

        // A cancelled editor changes nothing.
        SetConnectionStringEditor([](QWidget*, QString&) { return false; });
        d.btCSClick();
        QCOMPARE(UiOf(d).edCS->text(), QStringLiteral("Provider=MSDASQL.1;Data Source=y;"));
    }

    // The expected text is four fields, each ended by a tab: the source, the user, the password
    // and a last field that is 1 for the database file and 0 for the text file. The text file
    // loses the login it was called with.
    void mainWindowEntry_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("expected");
        QTest::newRow("database file") << "/data/besok.sqlite" << "/data/besok.sqlite\tsa\tHemligt\t1\t";
        QTest::newRow("text file") << "/data/besok.txt" << "/data/besok.txt\t\t\t0\t";
    }
    void mainWindowEntry()
    {
        QFETCH(QString, database);
        QFETCH(QString, expected);
        SetSelectDatabaseRunner([](TdlgSelectDatabase&) { return int(QDialog::Accepted); });
        QCOMPARE(EditDatabaseConnection(database, QStringLiteral("sa"), QStringLiteral("Hemligt")), expected);
        SetSelectDatabaseRunner([](TdlgSelectDatabase&) { return int(QDialog::Rejected); });
        // A cancelled dialog gives an empty string, which can't be mistaken for a result, since an
        // accepted one has at least its tabs.
        QCOMPARE(EditDatabaseConnection(database, QStringLiteral("sa"), QStringLiteral("Hemligt")), QString());
    }
};

// Supplies main with the application object that must exist before any widget is created. The moc
// file is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestSelectDatabase)
#include "test_selectdatabase.moc"
