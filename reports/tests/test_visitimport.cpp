// The visit import without its dialogs: settings that survive a restart
// (";" in values, the password encrypted), the source opened and checked
// against the templates, and imports on each engine with a fixed
// recipient and grouping.
#include "reports/visitimport.h"

#include "dbasewriter.h"
#include "hostilevalues.h"
#include "testfiles.h"
#include "upkeepfixture.h"

#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/sqltoolbox.h"
#include "foundation/codec.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace DbModuleTest;
using namespace UpkeepTest;

using namespace TestFiles;

namespace {



// Three visitors of a booking file; the last names its own recipient.
bool writeBookings(const QString& path)
{
    using namespace DbaseWriter;
    return write(path, { { "EFTERNAMN", 'C', 20 }, { "FORNAMN", 'C', 20 }, { "DATUM", 'C', 16 }, { "MOTT", 'C', 6 } },
                 { { { "Berg", "Anna", "2024-05-10 09:00", "" } },
                   { { "Lund", "Bo", "2024-05-10 10:00", "" } },
                   { { "Ek", "Cia", "2024-05-11 08:00", "M2" } } });
}

} // namespace

class TestVisitImport : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    std::unique_ptr<QTemporaryDir> root_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetSettingsKeys(QStringLiteral("TestNyckel123456"), QStringLiteral("TestIvText654321"));
        Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    }
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        ResetSettingsState();
        SetSettingsFileName(root_->filePath(QStringLiteral("zozuror.ini")));
        VisitImportSettings() = VisitImportValues();
        prompter_.clear();
    }
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
        ResetSettingsState();
        SetSettingsFileName(QString());
    }

    // Saved, read back after a restart (the values forgotten, the file read
    // again): the same records, whatever ";" their values hold; the password
    // never in the clear. A list written before doubling reads as it did.
    void settingsSurviveARestart_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("definitions");
        QTest::newRow("semicolon delimiter") << "FieldNamesIncluded=1\tDelimiter=(;)\t" << "ENAMN={Efternamn}\t";
        QTest::newRow("templates with ;") << "Delimiter=Tab\t"
                                          << "ENAMN={Efternamn};{Förnamn}\tEXTRA=;\tEXTRA2={A};;{B};\t";
        QTest::newRow("typed delimiter ;;") << "Delimiter=;;\tTable=x\t" << "FNAMN={F}\t";
        QTest::newRow("password") << "UserID=bo\tPassword=hemligt;ord\tTable=Besok\t" << "ENAMN={E}\t";
    }
    void settingsSurviveARestart()
    {
        QFETCH(QString, parameters);
        QFETCH(QString, definitions);
        VisitImportValues& s = VisitImportSettings();
        s.file = root_->filePath(QStringLiteral("besök;1.txt"));
        s.parameters = parameters;
        s.definitions = definitions;
        s.recipientId = QStringLiteral("M;1");
        s.grouped = true;
        QVERIFY(SaveVisitImportSource());
        QVERIFY(SaveVisitImportRun(true));
        ResetSettingsState();
        SetSettingsFileName(root_->filePath(QStringLiteral("zozuror.ini")));
        const VisitImportValues saved = s;
        s = VisitImportValues();
        LoadVisitImportSettings();
        QCOMPARE(s.file, saved.file);
        QCOMPARE(s.parameters, saved.parameters);
        QCOMPARE(s.definitions, saved.definitions);
        QCOMPARE(s.recipientId, saved.recipientId);
        QCOMPARE(s.grouped, true);
        const QByteArray ini = bytesOf(root_->filePath(QStringLiteral("zozuror.ini")));
        QVERIFY(!ini.contains("hemligt"));
        if (parameters.contains(QLatin1String("Password")))
            QVERIFY(ini.contains("Password=Encrypted.Hex:"));
        QCOMPARE(RecordFromSettingList(QStringLiteral("a=1;b=2;")), QStringLiteral("a=1\tb=2\t"));
    }

    void templatesOfARun_data()
    {
        QTest::addColumn<QString>("definitions");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("templates");
        QTest::newRow("recipient added") << "ENAMN={E}\t" << "M1" << 0 << "ENAMN={E}\tid_mottag=M1\tmottagare=Holm, Eva\t";
        QTest::newRow("own recipient kept") << "ID_MOTTAG={M}\tENAMN={E}\t" << "M1" << 0 << "ID_MOTTAG={M}\tENAMN={E}\t";
        QTest::newRow("no recipient") << "ENAMN={E}\t" << "" << 12 << "ENAMN={E}\tid_group=12\t";
    }
    void templatesOfARun()
    {
        QFETCH(QString, definitions);
        QFETCH(QString, recipient);
        QFETCH(int, group);
        QFETCH(QString, templates);
        QCOMPARE(VisitImportTemplates(definitions, recipient, QStringLiteral("Holm, Eva"), group), templates);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<bool>("exists");
        QTest::newRow("plain") << "{Efternamn}, {Förnamn}" << true;
        QTest::newRow("format and tag cut") << "{Datum:yyyy-mm-dd} {Bild[DB]}" << true;
        QTest::newRow("case ignored") << "{efternamn}" << true;
        QTest::newRow("missing") << "{Efternamn} {Telefon}" << false;
        QTest::newRow("empty name passes") << "{}" << true;
    }
    void placeholders()
    {
        QFETCH(QString, templateText);
        QFETCH(bool, exists);
        QCOMPARE(DefinitionFieldsExist(templateText, { "Efternamn", "Förnamn", "Datum", "Bild" }), exists);
    }

    // Opening the saved source: a missing file, a file that is no table, no
    // table named, and templates naming missing fields (one message each,
    // the source closed) all leave no source, each with its message.
    void openingTheSource()
    {
        const QString file = root_->filePath(QStringLiteral("besok.dbf"));
        VisitImportValues& s = VisitImportSettings();
        s.parameters = QStringLiteral("Table=besok.dbf\t");
        s.definitions = QStringLiteral("ENAMN={EFTERNAMN}\tFNAMN={Fornamn}\tTELEFON={Tel}\tEXTRA={Fax:x}\t");
        Dataset source;
        QVERIFY(!OpenVisitImportSource(file, source));
        QVERIFY(writeBookings(file));
        QVERIFY(!OpenVisitImportSource(file, source));
        QVERIFY(!source.isActive());
        s.parameters.clear();
        QVERIFY(!OpenVisitImportSource(file, source));
        QFile junk(root_->filePath(QStringLiteral("junk.dbf")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("Efternamn;Förnamn\r\n");
        junk.close();
        s.parameters = QStringLiteral("Table=junk.dbf\t");
        QVERIFY(!OpenVisitImportSource(junk.fileName(), source));
        QStringList texts;
        for (const PromptQuestion& q : prompter_.asked()) {
            texts << q.text;
            QCOMPARE(q.type & MB_ICONMASK, MB_ICONERROR);
        }
        QCOMPARE(texts.mid(0, 4), (QStringList { "Importfilen saknas.", "Felaktig importfil, datafält saknas: {Tel}",
                                                 "Felaktig importfil, datafält saknas: {Fax:x}", "Felaktig importfil." }));
        QCOMPARE(texts.size(), 5);
        QVERIFY(texts.last().contains(QLatin1String("ingen dBase-tabell")));
        s.definitions = QStringLiteral("ENAMN={EFTERNAMN}\tFNAMN={Fornamn}\t");
        s.parameters = QStringLiteral("Table=besok.dbf\t");
        QVERIFY(OpenVisitImportSource(file, source));
        QCOMPARE(source.rowCount(), 3);
    }

    // An import from a delimited file on each engine: the configured recipient goes to the visits
    // whose templates name none, and with grouping every visit of the import
    // gets the same group id, one above the highest before it. A template
    // record with its own "id_mottag" keeps the file's recipient.
    void importVisits_data() { DbHarness::addEngineRows(); }
    void importVisits()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("Mottag"), row({ { "ID_MOTTAG", "M1" }, { "ENAMN", "Holm" }, { "FNAMN", "Eva" } })));
        QVERIFY(t.insert(QStringLiteral("Mottag"), row({ { "ID_MOTTAG", "M2" }, { "ENAMN", "Sten" }, { "FNAMN", "Per" } })));
        QVERIFY(t.insert(QStringLiteral("Besokare"), row({ { "ID", "000001" }, { "ID_PERSON", "000001" }, { "ENAMN", "Gammal" },
                                                           { "ID_GROUP", 7 }, { "GILTFROM", "2024-04-01" } })));
        // A booking file of the kind a booking system exports: ";" between
        // fields, names in quotes (one holding a ";"), CR LF lines.
        const QString file = root_->filePath(QStringLiteral("besok.csv"));
        QVERIFY(put(file, Cp1252::encode(QStringLiteral("EFTERNAMN;FORNAMN;DATUM;MOTT\r\n"
                                                         "\"Berg\";\"Anna\";2024-05-10 09:00;\r\n"
                                                         "\"Lund; Norr\";\"Bo\";2024-05-10 10:00;\r\n"
                                                         "\"Ek\";\"Cia\";2024-05-11 08:00;M2\r\n"))));
        VisitImportValues& s = VisitImportSettings();
        s.file = file;
        s.parameters = QStringLiteral("FieldNamesIncluded=1\tDelimiter=(;)\t");
        s.recipientId = QStringLiteral("M1");
        s.grouped = true;
        s.definitions = QStringLiteral("ENAMN={EFTERNAMN}\tFNAMN={FORNAMN}\tGILTFROM={DATUM}\t");
        Dataset source;
        QVERIFY(OpenVisitImportSource(file, source));
        ImportReport report;
        QString error;
        QVERIFY2(ImportVisitRows(source, &report, &error), qPrintable(error));
        QCOMPARE(report.added, 3);
        QCOMPARE(t.rows(QStringLiteral("SELECT ENAMN, ID_MOTTAG, MOTTAGARE, ID_GROUP, STATUS FROM Besokare ORDER BY ID")),
                 (QStringList { "Gammal|<null>|<null>|7|<null>", "Berg|M1|Eva Holm|8|1", "Lund; Norr|M1|Eva Holm|8|1",
                                "Ek|M1|Eva Holm|8|1" }));

        // The second import: its own recipient column, no grouping.
        QVERIFY(t.exec(QStringLiteral("DELETE FROM Besokare WHERE ENAMN <> 'Gammal'")));
        s.grouped = false;
        s.definitions = QStringLiteral("ENAMN={EFTERNAMN}\tid_mottag={MOTT}\t");
        QVERIFY(OpenVisitImportSource(file, source));
        QVERIFY(ImportVisitRows(source, &report, &error));
        QCOMPARE(t.rows(QStringLiteral("SELECT ENAMN, ID_MOTTAG, MOTTAGARE, ID_GROUP FROM Besokare ORDER BY ID")),
                 (QStringList { "Gammal|<null>|<null>|7", "Berg|<null>|<null>|<null>", "Lund; Norr|<null>|<null>|<null>",
                                "Ek|M2|Per Sten|<null>" }));
        QVERIFY(ImportReportText(report).startsWith(QStringLiteral("3 besök importerades.")));
    }

    // A value of a booking file or of another source, whatever it holds, is
    // stored as it stands or its row is refused with a reason; the rows
    // after it are imported, the file stays sound and open for writing.
    // Twenty-five rows follow the value: a NUL in a word, once the engine
    // wrote its pending words out, read as a damaged file.
    void hostileValues_data() { HostileValues::addEngineRows(); }
    void hostileValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, fromFile);
        QFETCH(QString, refusal);
        ZZ_OPEN_MODULE_DB(t);
        const QList<QStringList> rows = HostileValues::rowsAfter(value);
        VisitImportValues& s = VisitImportSettings();
        s.parameters = QStringLiteral("FieldNamesIncluded=1\tDelimiter=(;)\t");
        s.definitions = QStringLiteral("ENAMN={EFTERNAMN}\tFNAMN={FORNAMN}\t");
        Dataset source;
        if (fromFile) {
            s.file = root_->filePath(QStringLiteral("besok.csv"));
            QVERIFY(put(s.file, HostileValues::delimitedFile({ QStringLiteral("EFTERNAMN"), QStringLiteral("FORNAMN") }, rows)));
            QVERIFY(OpenVisitImportSource(s.file, source));
            QCOMPARE(source.text(0), value);
        } else {
            DatasetField last, first;
            last.name = QStringLiteral("EFTERNAMN");
            first.name = QStringLiteral("FORNAMN");
            last.type = first.type = FieldType::Memo;
            QList<QVector<QVariant>> values;
            for (const QStringList& r : rows)
                values.append({ r[0], r[1] });
            source.openInMemory({ last, first }, values);
        }
        ImportReport report;
        QString error;
        QVERIFY2(ImportVisitRows(source, &report, &error), qPrintable(error));
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        QCOMPARE(DatabaseDamage(db), QString());
        const QStringList stored = t.rows(QStringLiteral("SELECT ENAMN FROM Besokare WHERE FNAMN = ?"), { QStringLiteral("Först") });
        if (refusal.isEmpty()) {
            QCOMPARE(report.failures, QStringList());
            QCOMPARE(report.added, 26);
            QCOMPARE(stored, QStringList { value });
        } else {
            QCOMPARE(report.failures, QStringList { QStringLiteral("Rad 1: ") + refusal });
            QCOMPARE(report.added, 25);
            QCOMPARE(stored, QStringList());
        }
        QCOMPARE(t.count(QStringLiteral("Besokare"), QStringLiteral("ENAMN LIKE 'Efter%'")), 25);
        // Still written to, and its words still sound.
        QVERIFY2(ExecSql(SqlStatement(QStringLiteral("UPDATE [Besokare] SET [FNAMN] = ? WHERE [ENAMN] = ?"),
                                      { QStringLiteral("Ändrad"), QStringLiteral("Efter3") }),
                         db) == 1,
                 qPrintable(LastSqlError()));
        if (t.harness().engine() == DbHarness::Engine::Sqlite)
            QVERIFY(t.exec(QStringLiteral("INSERT INTO Besokare_words(Besokare_words) VALUES('integrity-check')")));
    }
};

QTEST_GUILESS_MAIN(TestVisitImport)
#include "test_visitimport.moc"
