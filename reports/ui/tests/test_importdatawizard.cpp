// The data import wizard over real sources (an SQLite file, a delimited text
// file): what a run leaves in the settings record and the open query, its
// edge cases (a saved selection kept or reset, a default selection not
// saved, a caption that finds its column, a template whose column is gone,
// a saved table that is gone), an unattended run that asks nothing, and the
// four pages stepped through by hand and photographed.
#include "reports/importwizard.h"
#include "reports/ui/importdatawizard.h"
#include "reports/ui/selectdatabase.h"

#include "data/dataset.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/ui/tests/modaldriver.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include "foundation/ui/tests/dialogtesting.h"

// Runs the import wizard end to end against a small SQLite database and a semicolon-separated text
// file, both made once in a temporary folder. A test puts a settings record into the shared
// ImportWizardState(), calls RunImportDataWizard() and then reads back the state, the wizard and
// its query. Where the wizard is shown, a ModalDriver set up beforehand works its controls; where
// it runs unattended, the scripted prompter shows that nothing was asked. State, prompter and
// wizard outlive a single test, so init() resets the first two and cleanup() frees the third.
ZZ_DIALOG_TESTING(TdlgImportDataWizard)
ZZ_DIALOG_TESTING(TdlgSelectDatabase)

namespace {

// Key and caption of the target fields, a tab after each pair. The order gives the rows of the
// matching page: 0 id_mottag, 1 enamn, 3 telefon. "TELEFON" differs from the column Telefon in
// case alone and is matched; "Id" and "Förnamn" equal no source column, so those two need a
// template from the record or by hand.
const QString kDestinations
    = QStringLiteral("id_mottag=Id\tenamn=Efternamn\tfnamn=Förnamn\ttelefon=TELEFON\tcomdep=Avdelning\t");

// Builds the record by folding the pairs through SetImportSetting(), so the tests do not repeat
// its text format and cannot drift away from it.
QString record(const QList<QPair<QString, QString>>& values)
{
    QString out;
    for (const auto& [k, v] : values)
        out = SetImportSetting(out, k, v);
    return out;
}

// Reads the whole result as one text per row, such as "7|Berg|Anna|100". It moves the dataset's
// cursor, so a check on the current row must not come after it.
QStringList rowsOf(Dataset& data)
{
    QStringList out;
    // The answer of first() is the loop's first condition: with no row to stand on, the body is
    // skipped and the list stays empty.
    for (bool more = data.first(); more; more = data.next()) {
        QStringList values;
        for (int i = 0; i < data.fieldCount(); ++i)
            values << data.text(i);
        out << values.join(u'|');
    }
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each data row. A slot ending in _data supplies the rows of the slot it is named after.
class TestImportDataWizard : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    ScriptedPrompter prompter_;
    // Declared after prompter_ and so destroyed before it: the scope holds a pointer to the
    // prompter and must not outlive it.
    std::unique_ptr<Prompt::Scope> scope_;

    QString sqliteFile() const { return dir_.filePath(QStringLiteral("personal.sqlite")); }
    // The file name matters too: a text source has one table, and the wizard shows this name as
    // the table's.
    QString textFile() const { return dir_.filePath(QStringLiteral("personal.csv")); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // In force from here to the end of the run, so a message from the wizard lands in
        // prompter_ instead of waiting for a click.
        scope_ = std::make_unique<Prompt::Scope>(&prompter_);
        {
            // The inner block ends the life of db and q before removeDatabase(). Qt warns about a
            // connection still in use, and its queries stop working, if a handle is left when the
            // name is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
            db.setDatabaseName(sqliteFile());
            QVERIFY(db.open());
            QSqlQuery q(db);
            // Avdelning comes first and stays empty; the case of a vanished table falls back to
            // it. Nr is text, so a selection on it compares as text.
            for (const char* sql :
                 { "create table Avdelning (Namn varchar(40))",
                   "create table Personal (Nr varchar(10), Efternamn varchar(40), Fornamn varchar(40), Telefon varchar(20))",
                   "insert into Personal values ('7', 'Berg', 'Anna', '100')",
                   "insert into Personal values ('8', 'Öberg', 'Åsa', '200')",
                   "insert into Personal values ('9', 'Lind', 'Per', '300')" })
                QVERIFY2(q.exec(QString::fromUtf8(sql)), qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("setup"));
        QFile text(textFile());
        QVERIFY(text.open(QIODevice::WriteOnly));
        // Bytes of a single-byte code page: \xd6 is Ö and \xc5 is Å. The literal is split after
        // \xd6 because the b of "berg" is a hex digit and would be read into the escape. Two rows
        // here against three in the database let a row count tell the sources apart.
        text.write("Nr;Efternamn;Fornamn;Telefon\r\n7;Berg;Anna;100\r\n8;\xd6" "berg;\xc5sa;200\r\n");
    }
    void init()
    {
        prompter_.clear();
        // A whole new object, so results, settings and the directory permission of the test before
        // do not leak into the next.
        ImportWizardState() = ImportWizardResults();
    }
    // Runs after a failed test as well. The wizard has to live until here because the tests read
    // its query, errors and controls after RunImportDataWizard() has returned.
    void cleanup() { FreeImportDataWizard(); }

    // The values of a row are streamed in the order of these columns and must have their types; a
    // plain literal is stored as QString.
    void unattendedRun_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("definitions");
        QTest::addColumn<QString>("updateFields");
        QTest::addColumn<QStringList>("rows");
        const QString all = QStringLiteral("7|Berg|Anna|100");
        // What the database cases have in common. Table, selection and definitions are left to the
        // single case.
        const QList<QPair<QString, QString>> base
            = { { "Database", sqliteFile() }, { "DataType", "DB" }, { "ImportMethod", "Update" },
                { "UpdateID", "id_mottag" } };
        // The record defines two fields. The wizard adds telefon by its caption, but the update
        // list is expected to hold just the two that came with the record.
        QTest::newRow("default selection not saved")
            << record(base + QList<QPair<QString, QString>> { { "Table", "Personal" },
                                                            { "FieldDefinitions", "id_mottag={Nr}\tenamn={Efternamn}\t" } })
            << "Personal" << "" << "id_mottag={Nr}\tenamn={Efternamn}\ttelefon={Telefon}\t"
            << "id_mottag\tenamn\t" << QStringList { all, "8|Öberg|Åsa|200", "9|Lind|Per|300" };
        // The selection leaves out Telefon, so no definition for telefon is added this time. Nr >
        // '7' drops the row of Berg and keeps 8 and 9, and the saved update list stays at enamn.
        QTest::newRow("saved selection of the same source kept")
            << record(base + QList<QPair<QString, QString>> {
                   { "Table", "Personal" },
                   { "SQL", SqlToSetting("select Nr, Efternamn from [{Table}]\r\nwhere Nr > '7' order by Nr") },
                   { "FieldDefinitions", "id_mottag={Nr}\tenamn={Efternamn}\t" },
                   { "UpdateFields", "enamn\t" } })
            << "Personal" << SqlToSetting("select Nr, Efternamn from [{Table}]\r\nwhere Nr > '7' order by Nr")
            << "id_mottag={Nr}\tenamn={Efternamn}\t" << "enamn\t" << QStringList { "8|Öberg", "9|Lind" };
        // No column is called Rum, so "{Rum} hus {Fornamn}" becomes " hus {Fornamn}": the
        // placeholder goes, while the text around it, leading space included, and the other
        // placeholder stay.
        QTest::newRow("a column gone: placeholder dropped, update fields all again")
            << record(base + QList<QPair<QString, QString>> {
                   { "Table", "Personal" },
                   { "FieldDefinitions", "id_mottag={Nr}\tenamn={Efternamn}\tcomdep={Rum} hus {Fornamn}\t" },
                   { "UpdateFields", "enamn\t" } })
            << "Personal" << "" << "id_mottag={Nr}\tenamn={Efternamn}\ttelefon={Telefon}\tcomdep= hus {Fornamn}\t" << ""
            << QStringList { all, "8|Öberg|Åsa|200", "9|Lind|Per|300" };
        // The fallback table has one column, Namn. It is neither the {Nr} of the record nor the
        // caption of a target field, so nothing is left to import and the run does not finish.
        QTest::newRow("saved table gone: the first table")
            << record(base + QList<QPair<QString, QString>> { { "Table", "Borta" },
                                                            { "FieldDefinitions", "id_mottag={Nr}\t" } })
            << "Avdelning" << "" << "" << "" << QStringList {};
        // With FieldNamesIncluded the first line gives the column names and is not counted as
        // data, which leaves two rows. fnamn is defined in the record since its caption "Förnamn"
        // would not find Fornamn.
        QTest::newRow("text file: one table, its file name")
            << record({ { "Database", textFile() }, { "DataType", "Text" }, { "Delimiter", "(;)" },
                        { "FieldNamesIncluded", "1" }, { "ImportMethod", "Update" }, { "UpdateID", "id_mottag" },
                        { "FieldDefinitions", "id_mottag={Nr}\tenamn={Efternamn}\tfnamn={Fornamn}\t" } })
            << "personal.csv" << "" << "id_mottag={Nr}\tenamn={Efternamn}\tfnamn={Fornamn}\ttelefon={Telefon}\t"
            << "id_mottag\tenamn\tfnamn\t"
            << QStringList { all, "8|Öberg|Åsa|200" };
    }
    void unattendedRun()
    {
        // QFETCH looks the value up by the variable's name, so these names must equal those given
        // to addColumn().
        QFETCH(QString, saved);
        QFETCH(QString, table);
        QFETCH(QString, sql);
        QFETCH(QString, definitions);
        QFETCH(QString, updateFields);
        QFETCH(QStringList, rows);
        ImportWizardState().settings = saved;
        // The last argument makes the run unattended: the pages are worked through without a user,
        // and the return value tells whether the import can go ahead.
        const bool finished = RunImportDataWizard(kDestinations, QString(), false, QString(), true);
        TdlgImportDataWizard* wizard = ImportDataWizard();
        QVERIFY(wizard);
        // Compared before the early return below, because the choice of table must be right in a
        // run that does not finish too.
        QCOMPARE(UiOf(wizard).cbTable->currentText(), table);
        // Nothing was asked: an unattended run keeps its messages.
        QCOMPARE(prompter_.asked().size(), 0);
        // Empty expected definitions mark the case that must fail; the other cases must finish.
        QCOMPARE(finished, !definitions.isEmpty());
        if (!finished)
            return;
        const QString after = ImportWizardState().settings;
        QCOMPARE(ImportSetting(after, QStringLiteral("Table")), table);
        QCOMPARE(ImportSetting(after, QStringLiteral("SQL")), sql);
        QCOMPARE(ImportSetting(after, QStringLiteral("FieldDefinitions")), definitions);
        QCOMPARE(ImportSetting(after, QStringLiteral("UpdateFields")), updateFields);
        QCOMPARE(ImportSetting(after, QStringLiteral("ImportMethod")), QStringLiteral("Update"));
        // The definitions are handed over twice, inside the settings record and as a field of
        // their own, and both must agree.
        QCOMPARE(ImportWizardState().fieldDefinitions, definitions);
        QCOMPARE(ImportWizardState().updateId, QStringLiteral("id_mottag"));
        // Comes last because rowsOf() moves the cursor of the wizard's own query.
        QCOMPARE(rowsOf(*wizard->query()), rows);
    }

    // A source that cannot be read: the run fails, asks nothing and says why.
    void unattendedFailureIsKept_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("reason");
        // The folder is missing and not just the file: SQLite creates a database file that does
        // not exist, so a missing file alone would open without an error.
        QTest::newRow("folder missing") << dir_.filePath(QStringLiteral("saknas/x.sqlite")) << "";
        QTest::newRow("text file missing") << dir_.filePath(QStringLiteral("saknas.csv")) << "saknas.csv";
        QTest::newRow("file kind not here") << dir_.filePath(QStringLiteral("p.mdb")) << "finns inte i denna version";
    }
    void unattendedFailureIsKept()
    {
        QFETCH(QString, database);
        QFETCH(QString, reason);
        ImportWizardState().settings = record({ { "Database", database }, { "ImportMethod", "Update" },
                                                { "UpdateID", "id_mottag" }, { "FieldDefinitions", "id_mottag={Nr}\t" } });
        // Kept for the last check: a failed run must hand back the record unchanged, so that the
        // user's saved settings survive a source that is away for a while.
        const QString before = ImportWizardState().settings;
        QVERIFY(!RunImportDataWizard(kDestinations, QString(), false, QString(), true));
        QCOMPARE(prompter_.asked().size(), 0);
        // With nothing asked, this list is the one place where the reason can be found. It belongs
        // to the wizard and is gone after cleanup().
        const QStringList errors = ImportDataWizard()->errors();
        QVERIFY(!errors.isEmpty());
        QVERIFY2(errors.join(u' ').contains(reason), qPrintable(errors.join(u' ')));
        QCOMPARE(ImportWizardState().settings, before);
    }

    // By hand: the source chosen anew resets the selection; the caption that
    // equals a column (other case) finds it; a template from the "Datafält"
    // menu; the method switch; "Slutför" on the last page. Each page is
    // photographed.
    void pagesByHand()
    {
        // Starts on the text file with a selection of its own, so that the change of source has
        // something to clear: both the delimiter and the selection must be gone at the end.
        ImportWizardState().settings
            = record({ { "Database", textFile() }, { "DataType", "Text" }, { "Delimiter", "(;)" },
                       { "SQL", SqlToSetting("select Nr from [{Table}]") }, { "FieldNamesIncluded", "1" } });
        // Takes the place of the source dialog: the click on btSelectConnection gets the database
        // and its options from here.
        SetImportSourceChooser([this](QString& database, QString& options) {
            database = sqliteFile();
            options = QStringLiteral("DataType=DB\tUserID=imp\tPassword=hemligt\t");
            return true;
        });
        // Pictures of the pages for looking at, into the folder ZZ_SHOTS names.
        const QString shots = qEnvironmentVariable("ZZ_SHOTS");
        // Does nothing unless the variable is set and the folder can be made, so an ordinary run
        // writes no pictures.
        const auto shoot = [&shots](QWidget* w, const QString& name) {
            if (!shots.isEmpty() && QDir().mkpath(shots))
                w->grab().save(shots + QLatin1Char('/') + name);
        };
        // A failed QVERIFY in the driver's lambda leaves the lambda, not the test. This flag is
        // set just before the last click and shows that the walk got that far.
        bool stepped = false;
        // Must exist before RunImportDataWizard(), which does not return while the dialog is open;
        // the lambda works the pages from inside that call.
        ModalDriver driver(QStringLiteral("dlgImportDataWizard"), [&](QDialog* dialog) {
            auto* w = static_cast<TdlgImportDataWizard*>(dialog);
            auto& ui = UiOf(w);
            QVERIFY(ui.btNext->isEnabled());
            QVERIFY(!ui.btPrior->isVisible());
            ui.btSelectConnection->click();
            const QString summary = ui.meConnection->toPlainText();
            QVERIFY2(summary.contains(QStringLiteral("Lösenord: *******")), qPrintable(summary));
            // Looks through the whole summary, so the password may not turn up beside its masked
            // line either.
            QVERIFY(!summary.contains(QStringLiteral("hemligt")));
            shoot(w, QStringLiteral("wizard-1-source.png"));

            ui.btNext->click();
            QCOMPARE(ui.nbMain->currentWidget(), ui.tsSelect);
            // The record's "select Nr" belonged to the old source. The page shows the default
            // selection again.
            QCOMPARE(ui.meSQL->toPlainText(), DefaultTableSelection());
            ui.cbTable->setCurrentText(QStringLiteral("Personal"));
            // Choosing the table runs the selection at once. Three rows can come from the database
            // alone, as the text file has two.
            QCOMPARE(w->query()->rowCount(), 3);
            QVERIFY(ui.btNext->isEnabled());
            shoot(w, QStringLiteral("wizard-2-selection.png"));

            ui.btNext->click();
            QCOMPARE(ui.nbMain->currentWidget(), ui.tsFieldMatching);
            QTreeWidget* list = ui.lvDataField;
            // Column 2 holds the template. "TELEFON" found Telefon, and "Id" further down found
            // nothing.
            QCOMPARE(list->topLevelItem(3)->text(2), QStringLiteral("{Telefon}"));
            QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("{Efternamn}"));
            QVERIFY(list->topLevelItem(0)->text(2).isEmpty());
            QVERIFY(!ui.btEditField->isEnabled());
            // The edit button and the field menu work on the current row, so one has to be chosen
            // before either is used.
            list->setCurrentItem(list->topLevelItem(0));
            QVERIFY(ui.btEditField->isEnabled());
            const QList<QAction*> fields = ui.miFieldDefinitionDatafield->actions();
            QCOMPARE(fields.size(), 4);
            QCOMPARE(fields.first()->text(), QStringLiteral("{Nr}"));
            // Puts the column's placeholder into the template of row 0, the current one.
            fields.first()->trigger();
            QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("{Nr}"));
            shoot(w, QStringLiteral("wizard-3-fields.png"));

            ui.btNext->click();
            QCOMPARE(ui.nbMain->currentWidget(), ui.tsImportUpdate);
            QCOMPARE(ui.btNext->text(), QStringLiteral("Slutför"));
            // The record names no method, so import is the preset, and the identifying field is
            // locked until update is chosen.
            QVERIFY(ui.rbImport->isChecked());
            QVERIFY(!ui.cbIDField->isEnabled());
            ui.rbUpdate->setChecked(true);
            QVERIFY(ui.cbIDField->isEnabled());
            // Three of the five target fields have a template: id_mottag, enamn and telefon. The
            // tick list has the same order, so item 1 unticked below is enamn.
            QCOMPARE(ui.cbIDField->count(), 3);
            ui.cbIDField->setCurrentIndex(0);
            ui.cklbUpdateFields->item(1)->setCheckState(Qt::Unchecked);
            shoot(w, QStringLiteral("wizard-4-method.png"));
            // One step back and forward again: the choices on the last page must survive leaving
            // it, and the button must change its caption both ways.
            ui.btPrior->click();
            QCOMPARE(ui.btNext->text(), QStringLiteral("Nästa >"));
            ui.btNext->click();
            QVERIFY(ui.rbUpdate->isChecked());
            stepped = true;
            ui.btNext->click();
        });
        QVERIFY(RunImportDataWizard(kDestinations, QString(), false, QString(), false));
        // Gives the choice of source back to the wizard, as sourceDialog() needs the real dialog.
        SetImportSourceChooser(nullptr);
        QVERIFY(stepped);
        const QString after = ImportWizardState().settings;
        QCOMPARE(ImportSetting(after, QStringLiteral("Database")), sqliteFile());
        QCOMPARE(ImportSetting(after, QStringLiteral("UserID")), QStringLiteral("imp"));
        QVERIFY(ImportSetting(after, QStringLiteral("Delimiter")).isEmpty());
        QVERIFY(ImportSetting(after, QStringLiteral("SQL")).isEmpty());
        QCOMPARE(ImportSetting(after, QStringLiteral("ImportMethod")), QStringLiteral("Update"));
        QCOMPARE(ImportWizardState().updateId, QStringLiteral("id_mottag"));
        // enamn is missing because it was unticked, though its definition below stays: the tick
        // limits what is updated, not what is read.
        QCOMPARE(ImportWizardState().updateFields, QStringLiteral("id_mottag\ttelefon\t"));
        QCOMPARE(ImportWizardState().fieldDefinitions,
                 QStringLiteral("id_mottag={Nr}\tenamn={Efternamn}\ttelefon={Telefon}\t"));
        // The query is handed over standing on its first row.
        QCOMPARE(ImportDataWizard()->query()->currentRow(), 0);
    }

    // "Testa anslutning": the answer of a source that opens, the reason of one that does not.
    void testConnection_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("said");
        QTest::addColumn<int>("icon");
        // The icon separates the two answers: information for a source that opens, error for one
        // that does not.
        QTest::newRow("opens") << sqliteFile() << "Anslutningen fungerar." << MB_ICONINFORMATION;
        QTest::newRow("missing text file") << dir_.filePath(QStringLiteral("saknas.txt")) << "saknas.txt" << MB_ICONERROR;
    }
    void testConnection()
    {
        QFETCH(QString, database);
        QFETCH(QString, said);
        QFETCH(int, icon);
        ImportWizardState().settings = record({ { "Database", database } });
        // Clicks the test button and nothing more. The wizard is not finished, so the run must
        // return false even for a source that opens.
        ModalDriver driver(QStringLiteral("dlgImportDataWizard"),
            [](QDialog* dialog) { UiAs<TdlgImportDataWizard>(dialog).btTestConnection->click(); });
        QVERIFY(!RunImportDataWizard(kDestinations, QString(), false, QString(), false));
        QVERIFY(driver.ran());
        QCOMPARE(prompter_.asked().size(), 1);
        QVERIFY2(prompter_.asked().first().text.contains(said), qPrintable(prompter_.asked().first().text));
        // The type carries buttons and icon in one number; the mask leaves the icon bits for the
        // comparison.
        QCOMPARE(prompter_.asked().first().type & MB_ICONMASK, icon);
    }

    // A directory that does not answer: the opt-in "log.txt" has the steps
    // and the reason, never the password.
    void directoryTraceMasksPassword()
    {
        QTemporaryDir app;
        SetAppFolder(app.path());
        // The temporary QFile creates the empty file and closes it at the end of the statement.
        // Its presence is what turns the trace on.
        QFile(app.filePath(QStringLiteral("log.txt"))).open(QIODevice::WriteOnly);
        quint16 deadPort = 0;
        {
            // Listening without a port number makes the system pick a free one. The server is gone
            // at the end of the block, so a connection to that port is refused at once and no real
            // directory is needed.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            deadPort = probe.serverPort();
        }
        ImportWizardState().settings
            = record({ { "Database", QStringLiteral("AD=LDAP://127.0.0.1:%1/dc=zz;").arg(deadPort) }, { "UserID", "imp" },
                       { "Password", "Hemligt-42" }, { "FieldDefinitions", "enamn={sn}\t" } });
        QVERIFY(!RunImportDataWizard(kDestinations, QString(), false, QString(), true));
        QFile log(app.filePath(QStringLiteral("log.txt")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // Latin-1 gives one character per byte and cannot fail on unexpected bytes; the texts
        // searched for are plain ASCII.
        const QString text = QString::fromLatin1(log.readAll());
        QVERIFY2(text.contains(QStringLiteral("Import from AD con: AD=LDAP://127.0.0.1:")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("UserID=imp Password=*****")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Import from AD Error: ")), qPrintable(text));
        // Searches the whole log, so a password written outside the masked line is caught as well.
        QVERIFY(!text.contains(QStringLiteral("Hemligt-42")));
        QVERIFY(ImportDataWizard()->errors().join(u' ').contains(QStringLiteral("Could not connect to")));
        // The folder is deleted with app at the end of the test, so the application must stop
        // pointing at it first.
        SetAppFolder(QString());
    }

    // "Ändra" opens the data-source dialog on the saved source; it offers
    // the directory only while the caller allows it, and on OK the source
    // and its options replace the old ones ("TextDelimiter" not kept).
    void sourceDialog_data()
    {
        QTest::addColumn<bool>("allowDirectory");
        QTest::newRow("directory allowed") << true;
        QTest::newRow("directory not allowed") << false;
    }
    void sourceDialog()
    {
        QFETCH(bool, allowDirectory);
        ImportWizardState().settings = record({ { "Database", sqliteFile() }, { "UserID", "imp" } });
        // The permission is part of the wizard's shared state. It is taken back after the run, and
        // the dialog must not have kept a copy of it.
        ImportWizardState().allowDirectory = allowDirectory;
        QStringList entries;
        QString login;
        // Runs in place of showing the dialog: it reads what the dialog was filled with, enters
        // the text file and answers OK. QVERIFY cannot be used in a lambda that returns a value,
        // so the findings are stored and compared after the run.
        SetSelectDatabaseRunner([&](TdlgSelectDatabase& dialog) {
            auto& ui = UiOf(dialog);
            const auto* list = ui.lbConnection;
            for (int i = 0; list && i < list->count(); ++i)
                entries << list->item(i)->text();
            if (const auto* edit = ui.edLogin)
                login = edit->text();
            if (auto* file = ui.edFil)
                file->setText(textFile());
            return int(QDialog::Accepted);
        });
        ModalDriver driver(QStringLiteral("dlgImportDataWizard"),
            [](QDialog* dialog) { UiAs<TdlgImportDataWizard>(dialog).btSelectConnection->click(); });
        // The return value is not looked at: the wizard is not finished here, and the test is
        // about its first page.
        RunImportDataWizard(kDestinations, QString(), false, QString(), false);
        SetSelectDatabaseRunner(nullptr);
        ImportWizardState().allowDirectory = false;
        QVERIFY(driver.ran());
        QCOMPARE(entries.contains(QStringLiteral("Active Directory")), allowDirectory);
        QCOMPARE(entries.first(), QStringLiteral("Fil"));
        QCOMPARE(login, QStringLiteral("imp"));
        QVERIFY(!AllowDirectorySource());
        // The summary names the new file's kind, which shows that the answer of the dialog reached
        // the wizard.
        QVERIFY2(UiOf(ImportDataWizard()).meConnection->toPlainText().contains(QStringLiteral("Filtyp: Textfil")),
                 qPrintable(UiOf(ImportDataWizard()).meConnection->toPlainText()));
    }

    // Cancelled after the source was changed: nothing of it stays.
    void cancelKeepsTheSettings()
    {
        const QString saved = record({ { "Database", textFile() }, { "FieldDefinitions", "enamn={Efternamn}\t" } });
        ImportWizardState().settings = saved;
        // Changes the database and leaves the options as they come in.
        SetImportSourceChooser([this](QString& database, QString&) {
            database = sqliteFile();
            return true;
        });
        ModalDriver driver(QStringLiteral("dlgImportDataWizard"), [](QDialog* dialog) {
            auto* w = static_cast<TdlgImportDataWizard*>(dialog);
            auto& ui = UiOf(w);
            ui.btSelectConnection->click();
            // Going on to the next page makes the wizard take up the new source before the cancel,
            // so there is more to undo than the text of the first page.
            ui.btNext->click();
            ui.btCancel->click();
        });
        QVERIFY(!RunImportDataWizard(kDestinations, QString(), false, QString(), false));
        SetImportSourceChooser(nullptr);
        QVERIFY(driver.ran());
        QCOMPARE(ImportWizardState().settings, saved);
        // The results are filled by a finished run; after a cancel the caller must find none.
        QVERIFY(ImportWizardState().fieldDefinitions.isEmpty());
    }
};

// Makes main() with the application object the widgets need. The moc output is included below
// because the class is declared in this source file and not in a header.
QTEST_MAIN(TestImportDataWizard)
#include "test_importdatawizard.moc"
