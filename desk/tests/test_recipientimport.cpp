// The recipient import of the started desk, from each kind of source (an
// SQLite file, a MariaDB data source, an ODBC data source, a delimited text
// file, the directory over two addresses): the unattended mode's update with
// its counts in the mode's log and its exit code; a source that fails, rows
// that fail and a saved plain import (the update stays off); the settings
// command with its two variants (without saving: the ini file untouched;
// the alternative record on one line) and the emptying that only happens
// with the refill.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "data/directorylookup.h"
#include "data/tests/dbharness.h"
#include "data/tests/dbmodulefixture.h"
#include "dataroot.h"
#include "roadwindow.h"
#include "desk/commands.h"
#include "desk/deskservices.h"
#include "desk/entry.h"
#include "desk/recipientimport.h"
#include "desk/rights.h"
#include "desk/ui/form1.h"
#include "foundation/inifile.h"
#include "foundation/records.h"
#include "foundation/ui/tests/modaldriver.h"
#include "reports/importwizard.h"
#include "reports/ui/importdatawizard.h"
#include "data/tests/slapdconnection.h"
#include "foundation/ui/tests/dialogtesting.h"

// Drives the main window's recipient import inside the test process and compares the Mottag table,
// the log, the exit code and the ini file with what is expected. A test builds a source and a
// settings record, start() saves the record, creates the window and inserts one recipient, and
// then the test runs the mode or clicks through the wizard. The window, the database and the
// prompter are made anew for each data row, but the directory of source files is shared by all of
// them. Settings must be saved before the window is created, and the window must go before the
// prompter and the data root it works with.
ZZ_DIALOG_TESTING(TdlgImportDataWizard)

using namespace DeskTest;

namespace {

// One string per recipient, sorted by id so that the order of the source does not matter. A null
// column becomes an empty part, as in "plind|Lind||". A query that fails gives an empty list,
// which matches none of the expected ones.
QStringList recipients()
{
    QSqlQuery query(frmDbLite()->ADOConnection1());
    QStringList rows;
    if (query.exec(QStringLiteral("select ID_MOTTAG, ENAMN, FNAMN, TELEFON from Mottag order by ID_MOTTAG"))) {
        while (query.next())
            rows << QStringLiteral("%1|%2|%3|%4").arg(query.value(0).toString(), query.value(1).toString(),
                                                      query.value(2).toString(), query.value(3).toString());
    }
    return rows;
}

// Folds the pairs through SetImportSetting, starting from an empty record, so the tests depend on
// the program's own way of writing a record and not on a copy of it.
QString record(const QList<QPair<QString, QString>>& values)
{
    QString out;
    for (const auto& [k, v] : values)
        out = SetImportSetting(out, k, v);
    return out;
}

// The number 000007 is also the id of the recipient that start() inserts, so an update changes one
// row and adds two. Ö and Å show whether the text survives the way from each kind of source.
const QStringList kPersonal = { QStringLiteral("create table Personal (Nr varchar(10), Efternamn varchar(40), "
                                               "Fornamn varchar(40), Telefon varchar(20))"),
                                QStringLiteral("insert into Personal values ('000007', 'Berg', 'Anna', '100')"),
                                QStringLiteral("insert into Personal values ('000008', 'Öberg', 'Åsa', '200')"),
                                QStringLiteral("insert into Personal values ('000009', 'Lind', 'Per', '300')") };

// Each entry is a column of Mottag, then the source column in braces, ended by a tab. The id comes
// from Nr, which is what lets an update on id_mottag find 000007.
const QString kTemplates = QStringLiteral("id_mottag={Nr}\tenamn={Efternamn}\tfnamn={Fornamn}\ttelefon={Telefon}\t");

} // namespace

class TestRecipientImport : public QObject {
    Q_OBJECT

    std::unique_ptr<DataRoot> root_;
    // scope_ holds a plain pointer to this object, so the prompter has to outlive it; cleanup()
    // resets them in that order.
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> scope_;
    std::unique_ptr<TForm1> form_;
    // Set only by the MariaDB row. It is a member because the import reads from the server long
    // after the branch that created it has ended.
    std::unique_ptr<DbHarness::TestDatabase> server_;
    // Lives as long as the test object, not just one data row, so the helpers must cope with files
    // left by an earlier row.
    QTemporaryDir sources_;

    QString sqliteSource(const QString& name)
    {
        const QString file = sources_.filePath(name);
        // A leftover table would keep its rows and the inserts would then double them.
        QFile::remove(file);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("source"));
            db.setDatabaseName(file);
            if (!db.open())
                return QString();
            // An empty name instead of a file tells the caller that there is no source.
            QSqlQuery q(db);
            for (const QString& sql : kPersonal)
                q.exec(sql);
        }
        // Qt wants no QSqlDatabase or QSqlQuery object left on a connection when it is removed,
        // hence the inner block that ends just above.
        QSqlDatabase::removeDatabase(QStringLiteral("source"));
        return file;
    }
    // Takes raw bytes, so the caller decides the encoding. The file name is always the same and
    // opening for writing truncates it, so the latest call wins; the file is closed when f goes
    // out of scope, before the caller uses the path.
    QString textSource(const QByteArray& bytes)
    {
        const QString file = sources_.filePath(QStringLiteral("personal.csv"));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return file;
    }

    // The window started as the mode (or interactively), the settings
    // written first, one recipient already there.
    bool start(const QString& arguments, const QString& settings, const QString& alternative = QString())
    {
        // anna has a password and is the one the scripted login types; batch has an empty one, so
        // a mode can log in with nobody there to answer.
        root_->writeUsers({ { "anna", "hemligt", "Anna Andersson", "0" }, { "batch", "", "Nattjobb", "0" } });
        QString error;
        if (!root_->createDatabaseWithVisits(&error)) {
            qWarning() << error;
            return false;
        }
        writeSettings([&] {
            WriteRecipientImportSettings(settings);
            if (!alternative.isEmpty())
                WriteRecipientImportAlternative(alternative);
        });
        // A mode writes its log only if the file already exists, so an empty one is put there;
        // without it log() would have nothing to return.
        QFile(root_->path(QStringLiteral("ImportRecipients.txt"))).open(QIODevice::WriteOnly);
        ScriptedLogin login(QStringLiteral("anna"), QStringLiteral("hemligt"));
        form_ = std::make_unique<TForm1>();
        // "ImportRecipients" becomes "ImportRecipients", a tab and "User=batch"; an empty text
        // stays empty and gives an interactive start.
        form_->setArgumentText(arguments.isEmpty() ? arguments : arguments + QStringLiteral("\tUser=batch"));
        const bool mode = !arguments.isEmpty();
        if (mode)
            Prompt::setUnattended(true);
        // The unattended flag is static, so it is cleared right after this call and before the
        // first return. A start that fails then cannot leave it on for the next test.
        form_->FormCreate();
        Prompt::setUnattended(false);
        if (!form_->startupComplete())
            return false;
        // This row makes the counts tell new from updated: with kPersonal as the source, "Gammal"
        // with telephone 1 turns into "Berg" with 100, and 000008 and 000009 are new.
        return DataRoot::insert(QStringLiteral("Mottag"),
                                { { "ID_MOTTAG", "000007" }, { "ENAMN", "Gammal" }, { "FNAMN", "Anna" }, { "TELEFON", "1" } },
                                &error);
    }
    int runMode()
    {
        // Calls the timer's handler directly, so the import has been run when the exit code is
        // read and no test has to wait for a timer.
        form_->timExecuteParamTimer();
        return form_->exitCode();
    }
    // The expected texts have the log's entries joined by "|", the first being the mode's name.
    QString log() const { return modeLog(root_->path(QStringLiteral("ImportRecipients.txt"))); }

private slots:
    void init()
    {
        root_ = std::make_unique<DataRoot>();
        prompter_ = std::make_unique<ScriptedPrompter>();
        scope_ = std::make_unique<Prompt::Scope>(prompter_.get());
    }
    // The window is closed while its data root and the prompter still exist, so whatever it does
    // on closing has them to work with. The scope goes before the prompter it points to.
    void cleanup()
    {
        if (form_)
            form_->close();
        form_.reset();
        // A mode run ends the application's loop; a loop of our own clears the quit flag again.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        scope_.reset();
        prompter_.reset();
        root_.reset();
        server_.reset();
    }

    // The four table-like sources hold the same three persons and must give the same result. The
    // directory uses account names as ids, so none matches 000007: the old row stays, both entries
    // are new, and the telephone is empty because the templates do not map it.
    void updateFromEachSource_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("counts");
        const QStringList three { "000007|Berg|Anna|100", "000008|Öberg|Åsa|200", "000009|Lind|Per|300" };
        const QString updated = QStringLiteral("3 lästa, 2 nya, 1 uppdaterade, 0 misslyckade");
        QTest::newRow("SQLite file") << "sqlite" << three << updated;
        QTest::newRow("MariaDB data source") << "mariadb" << three << updated;
        QTest::newRow("ODBC data source") << "odbc" << three << updated;
        QTest::newRow("delimited text") << "text" << three << updated;
        QTest::newRow("directory, two addresses")
            << "directory" << QStringList { "000007|Gammal|Anna|1", "anna.berg|Berg|Anna|", "plind|Lind||" }
            << "2 lästa, 2 nya, 0 uppdaterade, 0 misslyckade";
    }
    // The mode "ImportRecipients" over the saved update: the rows are in,
    // the counts are in the mode's log, the exit code is 0, nobody was asked.
    void updateFromEachSource()
    {
        QFETCH(QString, kind);
        QString database;
        QString options;
        QString templates = kTemplates;
        QString sql;
        // Each branch only fills in database, options, templates and sql; the record, the start
        // and the checks after the branches are common to all kinds.
        if (kind == QLatin1String("sqlite")) {
            database = sqliteSource(QStringLiteral("personal.sqlite"));
        } else if (kind == QLatin1String("mariadb")) {
            server_ = std::make_unique<DbHarness::TestDatabase>(DbHarness::Engine::MariaDb);
            // No server to test against is a skip with its reason, not a failure.
            if (server_->skipped())
                QSKIP(qPrintable(server_->error()));
            QString why;
            QVERIFY2(server_->exec(kPersonal, &why), qPrintable(why));
            database = DbModuleTest::dataSourceOf(*server_);
            options = QStringLiteral("DataType=DB");
        } else if (kind == QLatin1String("odbc")) {
            // The path is that of 64-bit x86 Debian-like systems; where the driver is not found
            // there, the row is skipped.
            const QString driver = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so");
            if (!QFile::exists(driver))
                QSKIP("needs libsqliteodbc (scripts/setup)");
            const QString file = sqliteSource(QStringLiteral("odbc.sqlite"));
            QFile inst(sources_.filePath(QStringLiteral("odbcinst.ini")));
            inst.open(QIODevice::WriteOnly);
            // The name in brackets has to be the one that Driver= in odbc.ini refers to, or the
            // data source finds no driver.
            inst.write(QStringLiteral("[ZZSQLite3]\nDriver=%1\n").arg(driver).toUtf8());
            inst.close();
            QFile ini(sources_.filePath(QStringLiteral("odbc.ini")));
            ini.open(QIODevice::WriteOnly);
            ini.write(QStringLiteral("[ODBC Data Sources]\nzzlite=ZZSQLite3\n[zzlite]\nDriver=ZZSQLite3\nDatabase=%1\n")
                          .arg(file)
                          .toUtf8());
            // Both files are closed before the import, as the driver manager opens them by itself
            // and must find them fully written.
            ini.close();
            // ODBCINI names a file but ODBCSYSINI a directory, in which odbcinst.ini is looked up.
            // Together they keep the test away from the data sources set up on the machine.
            qputenv("ODBCINI", QFile::encodeName(ini.fileName()));
            qputenv("ODBCSYSINI", QFile::encodeName(sources_.path()));
            // Just the data source's name, with no DataType in the options, so the import has to
            // work out by itself that this is ODBC.
            database = QStringLiteral("zzlite");
        } else if (kind == QLatin1String("text")) {
            // One byte per letter, as in Latin-1: \xd6 is Ö and \xc5 is Å. The literal is split
            // after \xd6 because a hex escape takes every hex digit that follows, and the "be" of
            // "berg" would become part of it.
            database = textSource("Nr;Efternamn;Fornamn;Telefon\r\n000007;Berg;Anna;100\r\n000008;\xd6"
                                  "berg;\xc5sa;200\r\n000009;Lind;Per;300\r\n");
            options = QStringLiteral("DataType=Text\tDelimiter=(;)\tFieldNamesIncluded=1");
        } else {
            const QString details = SlapdConnectionDetails();
            if (details.isEmpty())
                QSKIP("needs the test directory server (run through ctest)");
            DirectorySettings settings;
            settings.caCertFile = GetRecordValue(QStringLiteral("cacert"), details);
            settings.timeoutSeconds = 5;
            SetDirectorySettings(settings);
            const QString uri = GetRecordValue(QStringLiteral("uri"), details);
            // Two full addresses, each ended by a semicolon and naming one entry. Per comes first
            // here, but recipients() sorts by id, so Anna is expected first.
            database = QStringLiteral("AD=%1/cn=Per Lind,ou=Users,dc=zz,dc=test;%1/cn=Anna Berg,ou=Users,dc=zz,dc=test;").arg(uri);
            options = QStringLiteral("UserID=%1\tPassword=%2")
                          .arg(GetRecordValue(QStringLiteral("binddn"), details),
                               GetRecordValue(QStringLiteral("password"), details));
            templates = QStringLiteral("id_mottag={sAMAccountName}\tenamn={sn}\tfnamn={givenName}\t");
            // The query has a line break, which SqlToSetting turns into a form that a record can
            // hold.
            sql = SqlToSetting(QStringLiteral("select sAMAccountName, sn, givenName from {AD-Address}\r\n"
                                              "where objectClass='zzDirectoryUser'"));
        }
        QVERIFY(!database.isEmpty());
        QString settings = record({ { "Database", database }, { "ImportMethod", "Update" }, { "UpdateID", "id_mottag" },
                                    { "FieldDefinitions", templates }, { "SQL", sql } });
        // Only the first "=" separates name from value: "UserID=cn=x,dc=test" gives "UserID" and
        // "cn=x,dc=test". A split at every "=" would cut distinguished names short.
        for (const QString& entry : options.split(u'\t', Qt::SkipEmptyParts))
            settings = SetImportSetting(settings, entry.section(u'=', 0, 0), entry.section(u'=', 1));
        QVERIFY(start(QStringLiteral("ImportRecipients"), settings));
        // Checked before the run, so that settings the program does not accept are reported with
        // their text and not just as a wrong exit code.
        QVERIFY2(form_->commandEnabled(Command::miUpdateMottag), qPrintable(ImportWizardState().settings));
        QCOMPARE(runMode(), 0);
        QTEST(recipients(), "after");
        QFETCH(QString, counts);
        QCOMPARE(log(), QStringLiteral("ImportRecipients|Mottagare: ") + counts);
        QCOMPARE(prompter_->asked().size(), 0);
    }

    // "personal.csv" in these records is a placeholder; modeFailures() puts the real path in its
    // place once the file is written.
    void modeFailures_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("log");
        const QString missing = QDir::temp().filePath(QStringLiteral("zz-saknas/personal.csv"));
        const QStringList before { "000007|Gammal|Anna|1" };
        QTest::newRow("source cannot be read")
            << record({ { "Database", missing }, { "DataType", "Text" }, { "ImportMethod", "Update" },
                        { "UpdateID", "id_mottag" }, { "FieldDefinitions", kTemplates } })
            << before << "ImportRecipients misslyckades: Importkällan kunde inte läsas";
        // A saved plain import is no update: the command is off and nothing comes in.
        QTest::newRow("method Import")
            << record({ { "Database", "personal.csv" }, { "ImportMethod", "Import" }, { "FieldDefinitions", kTemplates } })
            << before << "ImportRecipients misslyckades: Uppdateringen av mottagare är inte inställd eller behörighet saknas";
        // The file's three rows are 000007, "../x" and "C:y". The first updates the old recipient
        // and the other two ids are refused, hence 3 read, 0 new, 1 updated, 2 failed. Only the
        // first error is told, and "rad 2" counts data rows without the header. The counts are
        // logged twice, as the result and again as the reason the mode failed.
        QTest::newRow("rows that fail")
            << record({ { "Database", "personal.csv" }, { "DataType", "Text" }, { "Delimiter", "(;)" },
                        { "FieldNamesIncluded", "1" }, { "ImportMethod", "Update" }, { "UpdateID", "id_mottag" },
                        { "FieldDefinitions", kTemplates } })
            << QStringList { "000007|Berg|Anna|100" }
            << "Mottagare: 3 lästa, 0 nya, 1 uppdaterade, 2 misslyckade (första fel: rad 2: ogiltigt id \"../x\")|"
               "ImportRecipients misslyckades: Mottagare: 3 lästa, 0 nya, 1 uppdaterade, 2 misslyckade (första fel: rad 2: "
               "ogiltigt id \"../x\")";
    }
    // The mode fails with a non-zero exit code, says why in its log, asks
    // nobody, and Mottag keeps what it had (the rows that could be written
    // excepted).
    void modeFailures()
    {
        QFETCH(QString, settings);
        QFETCH(QString, log);
        const QString text = textSource("Nr;Efternamn;Fornamn;Telefon\r\n000007;Berg;Anna;100\r\n../x;Ond;A;1\r\nC:y;Ond;B;2\r\n");
        // Does not touch the row with the missing source: its value is a whole path, so
        // "Database=" is not directly followed by "personal.csv" there.
        settings.replace(QStringLiteral("Database=personal.csv"), QStringLiteral("Database=") + text);
        QVERIFY(start(QStringLiteral("ImportRecipients"), settings));
        QCOMPARE(runMode(), int(DeskExit::ModeFailed));
        QTEST(recipients(), "after");
        // The fetched variable hides the method of the same name, hence this->. Leaving out part 0
        // drops the mode's name, which also comes first in a failed run.
        const QString logged = this->log().section(u'|', 1, -1);
        // Compares only the beginning, so the log may go on with details after the expected text.
        QVERIFY2(logged.startsWith(log), qPrintable(logged));
        QCOMPARE(prompter_->asked().size(), 0);
    }

    // "Inställningar..." by hand over a text file, plain import with "Töm
    // databas": the table holds the file's rows afterwards and the section
    // is written; the variant without saving leaves the ini file as it was
    // and the next "Uppdatera" runs the saved update; the alternative
    // variant keeps its record on one line.
    void settingsCommand_data()
    {
        // Chooses the command further down: 0 saves, 1 uses the alternative record, anything else
        // runs without saving. The recipient 000007 is missing from all the expected lists because
        // the wizard is told to empty the table first.
        QTest::addColumn<int>("variant");
        QTest::addColumn<QStringList>("after");
        const QStringList both { "000010|Ny|Nina|9", "000011|Nyare|Nils|8" };
        QTest::newRow("saved") << 0 << both;
        QTest::newRow("alternative source") << 1 << both;
        // From an empty record: only the captions that name a column find
        // one ("Efternamn", "Telefon"); the ids are handed out.
        QTest::newRow("without saving") << 2 << QStringList { "000001|Ny||9", "000002|Nyare||8" };
    }
    void settingsCommand()
    {
        QFETCH(int, variant);
        const QString text = textSource("Nr;Efternamn;Fornamn;Telefon\r\n000010;Ny;Nina;9\r\n000011;Nyare;Nils;8\r\n");
        // Points to another source, with other persons, than the text file, so the rows in the
        // table show which record an import used.
        const QString saved = record({ { "Database", sqliteSource(QStringLiteral("saved.sqlite")) },
                                       { "ImportMethod", "Update" }, { "UpdateID", "id_mottag" },
                                       { "Table", "Personal" }, { "FieldDefinitions", kTemplates } });
        // A complete record, as variant 1 goes through the wizard without choosing a source. It
        // names no ImportMethod, so the "Import" read back at the end must come from the wizard.
        const QString alternative = record({ { "Database", text }, { "DataType", "Text" }, { "Delimiter", "(;)" },
                                             { "FieldNamesIncluded", "1" },
                                             { "SQL", SqlToSetting("select *\r\nfrom [{Table}]") },
                                             { "FieldDefinitions", kTemplates } });
        QVERIFY(start(QString(), saved, alternative));
        // Taken after the start, so that anything the start-up writes is not blamed on the
        // command.
        const QByteArray iniBefore = root_->iniBytes();
        // The variants' entries show only while Shift is held.
        form_->Importeramottagare1Click();
        QVERIFY(!form_->command(Command::miImportMottagNoSave)->isVisible());

        // Stands in for choosing a source by hand. It gives no field definitions: variant 0 still
        // has those of the saved record and maps Nr to the id, while variant 2 has none and gets
        // new ids.
        SetImportSourceChooser([&](QString& database, QString& options) {
            database = text;
            options = QStringLiteral("DataType=Text\tDelimiter=(;)\tFieldNamesIncluded=1\t");
            return true;
        });
        // Has to be in place before the command is called, because the command does not return
        // while the modal wizard is open.
        ModalDriver driver(QStringLiteral("dlgImportDataWizard"), [&](QDialog* dialog) {
            auto* w = static_cast<TdlgImportDataWizard*>(dialog);
            auto& ui = UiOf(w);
            // Variant 1 keeps the source of its record; the other two fetch the text file through
            // the chooser above.
            if (variant != 1)
                ui.btSelectConnection->click();
            ui.btNext->click();
            ui.btNext->click();
            ui.btNext->click();
            // Three steps lead to the choice of method; the step after these two settings carries
            // out the import.
            ui.rbImport->setChecked(true);
            ui.ckEmpty->setChecked(true);
            ui.btNext->click();
        });
        // Forgets what was asked during the start, so that the last prompt checked below belongs
        // to the command.
        prompter_->clear();
        // The handlers are called directly, so it does not matter that two of the menu entries are
        // hidden without Shift.
        if (variant == 0)
            form_->miImportMottagClick();
        else if (variant == 1)
            form_->miImportMottagAlternativeClick();
        else
            form_->miImportMottagNoSaveClick();
        // Taken back before the first check that can leave the function: the chooser refers to the
        // local variable text, which would be gone when a later test called it.
        SetImportSourceChooser(nullptr);
        QVERIFY(driver.ran());
        QTEST(recipients(), "after");
        // Run by hand, the import tells its counts in a prompt and not in the mode's log.
        QVERIFY2(prompter_->asked().last().text.contains(QStringLiteral("2 lästa, 2 nya, 0 uppdaterade, 0 misslyckade")),
                 qPrintable(prompter_->asked().last().text));

        CloseSettings();
        if (variant == 2) {
            // Compares the whole file byte for byte, so a change to any other section would be
            // noticed too.
            QCOMPARE(root_->iniBytes(), iniBefore);
        } else if (variant == 1) {
            // The saved update must still name its own source; the alternative record is read
            // separately below, and its query must come back with the line break.
            QCOMPARE(ImportSetting(ReadRecipientImportSettings(), QStringLiteral("Database")),
                     ImportSetting(saved, QStringLiteral("Database")));
            const QString back = ReadRecipientImportAlternative();
            QCOMPARE(ImportSetting(back, QStringLiteral("ImportMethod")), QStringLiteral("Import"));
            QCOMPARE(SqlFromSetting(ImportSetting(back, QStringLiteral("SQL"))), QStringLiteral("select *\r\nfrom [{Table}]"));
        } else {
            const QString back = ReadRecipientImportSettings();
            // The source picked in the wizard has replaced the SQLite file that was saved before.
            QCOMPARE(ImportSetting(back, QStringLiteral("Database")), text);
            QCOMPARE(ImportSetting(back, QStringLiteral("Delimiter")), QStringLiteral("(;)"));
            QCOMPARE(ImportSetting(back, QStringLiteral("ImportMethod")), QStringLiteral("Import"));
        }
        // The saved update, unless the command saved a plain import over it.
        QCOMPARE(form_->commandEnabled(Command::miUpdateMottag), variant != 0);
        if (variant == 2) {
            QString error;
            // Reads the saved SQLite file. None of its ids match 000001 or 000002, so three rows
            // are added and those two stay: an update does not empty the table.
            QVERIFY2(form_->miUpdateMottagClick(true, &error), qPrintable(error));
            QCOMPARE(recipients(), (QStringList { "000001|Ny||9", "000002|Nyare||8", "000007|Berg|Anna|100",
                                                  "000008|Öberg|Åsa|200", "000009|Lind|Per|300" }));
        }
    }
};

QTEST_MAIN(TestRecipientImport)
#include "test_recipientimport.moc"
