// Importing rows of another source into the visits and the recipients, on
// each engine: ids, person matching and duplicates, pictures, updates, and
// ids that would reach outside the image folder.
#include "data/dataset.h"
#include "data/dbmodule.h"
#include "data/importsource.h"
#include "data/sqltoolbox.h"
#include "data/tableimport.h"
#include "data/upkeep.h"
#include "hostilevalues.h"
#include "recipientwords.h"
#include "upkeepfixture.h"
#include "workbookfixtures.h"

#include "foundation/paths.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace DbModuleTest;
using namespace UpkeepTest;
using DbHarness::Engine;

namespace {

DatasetField textField(const char* name)
{
    DatasetField f;
    f.name = QString::fromLatin1(name);
    f.type = FieldType::WideString;
    f.size = 100;
    return f;
}

// An in-memory source with the fields and one row per list of values.
bool fillSource(Dataset& source, const QList<DatasetField>& fields, const QList<QVariantList>& rows)
{
    source.openInMemory(fields);
    for (const QVariantList& values : rows) {
        if (!source.append())
            return false;
        for (int i = 0; i < values.size(); ++i)
            source.setValue(i, values[i]);
        if (!source.post())
            return false;
    }
    return true;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class TestTableImport : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingProgress progress_;
    std::unique_ptr<ProgressScope> progressScope_;
    std::unique_ptr<QTemporaryDir> root_;

    QString images() const { return root_->filePath(QStringLiteral("Image/")); }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        progressScope_ = std::make_unique<ProgressScope>(&progress_);
        Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(10, 0)));
    }
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        SetVisitImageFolder(QString());
        SetImportPersonMatchFields(QString());
        progress_ = RecordingProgress();
    }
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
    }

    // New visits: numbered by the id counter, a row without data skipped
    // (keeping the number), the same person twice with the same values
    // added once, a new visit of a known person taking the person's id and
    // retiring the earlier one, the picture found in its numbered folder.
    void insertVisits_data() { DbHarness::addEngineRows(); }
    void insertVisits()
    {
        ZZ_OPEN_MODULE_DB(t);
        const QString pictures = root_->filePath(QStringLiteral("pics"));
        QVERIFY(writeFile(pictures + QStringLiteral("/7/0/07.jpg"), "photo-7"));
        Dataset source;
        QVERIFY(fillSource(source, { textField("Efternamn"), textField("Fornamn"), textField("Datum"), textField("Bild") },
                           {
                               { "Berg", "Anna", "2024-05-10 14:30", pictures + QStringLiteral("/7") },
                               { "", "", "", "" },
                               { "Berg", "Anna", "2024-05-10 14:30", pictures + QStringLiteral("/7") },
                               { "Lund", "Bo", "", "" },
                               { "berg", "anna", "2024-06-01 09:00", "" },
                           }));
        const QString templates
            = QStringLiteral("ENAMN={Efternamn}\tFNAMN={Fornamn}\tGILTFROM={Datum}\tPhoto={Bild}\tNotesCard={Fornamn}\t");
        QCOMPARE(ImportTableData(QStringLiteral("Besokare"), templates, source, QString(), QString()), 5);
        QCOMPARE(progress_.titles, QStringList { "Importera data" });
        // The first visit of the person is booked for later: it stays beside
        // the new one (it used to be moved to the earlier visits).
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ID_PERSON, ENAMN, STATUS, GILTFROM FROM Besokare ORDER BY ID")),
                 (QStringList { "000001|000001|Berg|1|2024-05-10 14:30", "000002|000002|Lund|0|<null>",
                                "000003|000001|berg|1|2024-06-01 09:00" }));
        QCOMPARE(t.count(QStringLiteral("BesOld")), 0);
        QCOMPARE(LastImportReport().added, 3);
        QCOMPARE(LastImportReport().duplicates, 1);
        QCOMPARE(LastImportReport().failed, 0);
        QCOMPARE(readFile(images() + QStringLiteral("000001.jpg")), QByteArray("photo-7"));
        QVERIFY(!QFile::exists(images() + QStringLiteral("000002.jpg")));
    }

    // A returning person is found by equal names (case aside; "%" and "_"
    // are letters, not wildcards) and their current visit retired by its
    // state: a registered visit and a booking that has begun are deleted, a
    // finished visit moves to the earlier visits, a booking still to come
    // and a visit of another person stay. A row that cannot be written is
    // counted with its reason.
    void returningPersons_data() { DbHarness::addEngineRows(); }
    void returningPersons()
    {
        ZZ_OPEN_MODULE_DB(t);
        struct Existing {
            const char *id, *person, *enamn, *fnamn, *from, *to, *in, *out;
        };
        const QList<Existing> existing = {
            { "000001", "000001", "Borg", "Anna", "", "", "", "" },                   // registered
            { "000002", "000002", "50 procent", "Bo", "2024-04-01", "2024-04-02", "", "" }, // other person
            { "000003", "000003", "Holm", "Cia", "2024-04-20", "2024-05-20", "", "" },      // booking begun
            { "000004", "000004", "Lind", "Dan", "2024-06-01", "", "", "" },               // booking to come
            { "000005", "000005", "Ek", "Eva", "2024-04-01", "2024-04-02", "2024-04-01 08:00", "2024-04-01 09:00" },
        };
        for (const Existing& e : existing) {
            QVariantMap values = row({ { "ID", e.id }, { "ID_PERSON", e.person }, { "ENAMN", e.enamn }, { "FNAMN", e.fnamn } });
            const auto put = [&values](const char* key, const char* v) {
                if (*v)
                    values.insert(QString::fromLatin1(key), QString::fromUtf8(v));
            };
            put("GILTFROM", e.from), put("GILTTOM", e.to), put("CHECKIN", e.in), put("CHECKUT", e.out);
            QString why;
            QVERIFY2(t.insert(QStringLiteral("Besokare"), values, &why), qPrintable(why));
        }
        Dataset source;
        QVERIFY(fillSource(source, { textField("Nr"), textField("E"), textField("F"), textField("D") },
                           {
                               { "", "B_rg", "Anna", "2024-05-02" },
                               { "", "50%", "Bo", "2024-05-02" },
                               { "", "BORG", "anna", "2024-05-03" },
                               { "", "holm", "Cia", "2024-05-03" },
                               { "", "Lind", "Dan", "2024-07-01" },
                               { "", "Ek", "Eva", "2024-05-04" },
                               { "../x", "Fel", "Id", "2024-05-04" },
                           }));
        QCOMPARE(ImportTableData(QStringLiteral("Besokare"),
                                 QStringLiteral("ID={Nr}\tENAMN={E}\tFNAMN={F}\tGILTFROM={D}\t"), source, QString(), QString()),
                 7);
        QCOMPARE(t.rows(QStringLiteral("SELECT ENAMN, FNAMN, ID_PERSON, GILTFROM FROM Besokare ORDER BY ID")),
                 (QStringList { "50 procent|Bo|000002|2024-04-01", "Lind|Dan|000004|2024-06-01",
                                "B_rg|Anna|000006|2024-05-02", "50%|Bo|000007|2024-05-02", "BORG|anna|000001|2024-05-03",
                                "holm|Cia|000003|2024-05-03", "Lind|Dan|000004|2024-07-01", "Ek|Eva|000005|2024-05-04" }));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ENAMN FROM BesOld")), QStringList { "000005|Ek" });
        const ImportReport& report = LastImportReport();
        QCOMPARE(report.read, 7);
        QCOMPARE(report.added, 6);
        QCOMPARE(report.failed, 1);
        QCOMPARE(report.failures.size(), 1);
        QVERIFY2(report.failures.first().startsWith(QStringLiteral("Rad 7: ")), qPrintable(report.failures.first()));
    }

    // Ids that would name a file outside the image folder are refused; the
    // other rows come in with their pictures, from a file or a blob field.
    void unsafeIdsAreRefused_data() { DbHarness::addEngineRows(); }
    void unsafeIdsAreRefused()
    {
        ZZ_OPEN_MODULE_DB(t);
        DatasetField blob;
        blob.name = QStringLiteral("Bild");
        blob.type = FieldType::Blob;
        Dataset source;
        QVERIFY(fillSource(source, { textField("Nr"), textField("Namn"), blob },
                           {
                               { "../../evil", "Ond", QByteArray("bad-1") },
                               { "sub/x", "Ond", QByteArray("bad-2") },
                               { "..\\up", "Ond", QByteArray("bad-3") },
                               { "C:x", "Ond", QByteArray("bad-4") },
                               { "M7", "God", QByteArray("good") },
                           }));
        const ImportCounts counts = ImportRecipientRows(
            QStringLiteral("ID_MOTTAG={Nr}\tENAMN={Namn}\tPhoto={Bild[DB]}\t"), source, QString(), QString());
        QCOMPARE(counts.read, 5);
        QCOMPARE(counts.inserted, 1);
        QCOMPARE(counts.failed, 4);
        QVERIFY2(counts.firstFailure.startsWith(QStringLiteral("rad 1: ")), qPrintable(counts.firstFailure));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG, ENAMN FROM Mottag")), QStringList { "M7|God" });
        QCOMPARE(readFile(images() + QStringLiteral("M7.jpg")), QByteArray("good"));
        QCOMPARE(QDir(images()).entryList(QDir::Files), QStringList { "M7.jpg" });
        QVERIFY(!QFile::exists(root_->filePath(QStringLiteral("evil.jpg"))));
        QVERIFY(!QFile::exists(root_->filePath(QStringLiteral("Image/sub/x.jpg"))));
    }

    // Recipients from each kind of file the import sources read, into the
    // recipient table of each engine: every row counted and written with its
    // Swedish letters.
    void recipientsFromFileKinds_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("table");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "xlsx")) << e << "kunder.xlsx" << "Mottagare";
            QTest::newRow(qPrintable(n + "xls")) << e << "kunder.xls" << "Mottagare";
            QTest::newRow(qPrintable(n + "Paradox")) << e << "kunder.db" << "kunder.db";
        }
    }
    void recipientsFromFileKinds()
    {
        QFETCH(QString, file);
        QFETCH(QString, table);
        ZZ_OPEN_MODULE_DB(t);
        const QString path = root_->filePath(file);
        if (file.endsWith(QLatin1String(".xlsx")))
            QVERIFY(WorkbookFixtures::writeXlsx(path));
        else if (file.endsWith(QLatin1String(".xls")))
            QVERIFY(QFile::copy(QStringLiteral(ZZ_TEST_DATA "/kunder.xls"), path));
        else
            QVERIFY(WorkbookFixtures::writeParadox(path, WorkbookFixtures::recipientParadoxRows()));
        ImportSource source;
        QString error;
        QVERIFY2(source.open(path, QStringLiteral("FieldNamesIncluded=1\t"), &error), qPrintable(error));
        Dataset rows;
        QVERIFY2(source.load(source.defaultSelection(table), rows, &error), qPrintable(error));
        const ImportCounts counts = ImportRecipientRows(
            QStringLiteral("ID_MOTTAG={Nr}\tENAMN={Efternamn}\tFNAMN={Förnamn}\t"), rows, QString(), QString());
        QCOMPARE(counts.summary(), QStringLiteral("3 nya, 0 uppdaterade, 0 misslyckade"));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG, ENAMN, FNAMN FROM Mottag ORDER BY ID_MOTTAG")),
                 (QStringList { "M1|Åberg|Åsa", "M2|Öberg-Ärlig|Per", "M3|Lund|Eva" }));
    }

    // The recipients' import (the recipient import of the desk and the
    // import wizard) with a value of every kind in its first row and 25
    // rows after it: the value stored as it stands or its row refused with
    // the reason, the rows after it imported, the database open for writing.
    void hostileRecipientValues_data() { HostileValues::addEngineRows(); }
    void hostileRecipientValues()
    {
        QFETCH(QString, value);
        QFETCH(bool, fromFile);
        QFETCH(QString, refusal);
        ZZ_OPEN_MODULE_DB(t);
        const QList<QStringList> rows = HostileValues::rowsAfter(value);
        Dataset source;
        ImportSource file;
        if (fromFile) {
            const QString path = root_->filePath(QStringLiteral("mottagare.csv"));
            QVERIFY(writeFile(path, HostileValues::delimitedFile({ QStringLiteral("Efternamn"), QStringLiteral("Fornamn") }, rows)));
            QString why;
            QVERIFY2(file.open(path, QStringLiteral("FieldNamesIncluded=1\tDelimiter=(;)\t"), &why), qPrintable(why));
            QVERIFY2(file.load(file.defaultSelection(QStringLiteral("mottagare.csv")), source, &why), qPrintable(why));
            QCOMPARE(source.text(0), value);
        } else {
            QList<QVariantList> values;
            for (const QStringList& r : rows)
                values.append({ r[0], r[1] });
            DatasetField last = textField("Efternamn"), first = textField("Fornamn");
            last.type = first.type = FieldType::Memo;
            last.size = first.size = 0;
            QVERIFY(fillSource(source, { last, first }, values));
        }
        const ImportCounts counts
            = ImportRecipientRows(QStringLiteral("ENAMN={Efternamn}\tFNAMN={Fornamn}\t"), source, QString(), QString());
        QCOMPARE(counts.read, 26);
        const QStringList stored = t.rows(QStringLiteral("SELECT ENAMN FROM Mottag WHERE FNAMN = ?"), { QStringLiteral("Först") });
        if (refusal.isEmpty()) {
            QCOMPARE(counts.firstFailure, QString());
            QCOMPARE(counts.inserted, 26);
            QCOMPARE(stored, QStringList { value });
        } else {
            QCOMPARE(counts.firstFailure, QStringLiteral("rad 1: ") + refusal);
            QCOMPARE(counts.inserted, 25);
            QCOMPARE(stored, QStringList());
        }
        QCOMPARE(t.count(QStringLiteral("Mottag"), QStringLiteral("ENAMN LIKE 'Efter%'")), 25);
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        QCOMPARE(DatabaseDamage(db), QString());
        // The rows written in chunks, and those written one by one after a
        // chunk was refused, are found by the picker's words.
        const QStringList differ = RecipientWords::disagreements(db, { "efter", "efter3", "först", "e" });
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
        QVERIFY2(ExecSql(SqlStatement(QStringLiteral("UPDATE [Mottag] SET [FNAMN] = ? WHERE [ENAMN] = ?"),
                                      { QStringLiteral("Ändrad"), QStringLiteral("Efter3") }),
                         db) == 1,
                 qPrintable(LastSqlError()));
    }

    // A row the database itself refuses is reported with the statement as
    // written and the row's values apart: never written into the SQL text.
    void refusedRowKeepsItsValuesApart_data() { DbHarness::addEngineRows(); }
    void refusedRowKeepsItsValuesApart()
    {
        ZZ_OPEN_MODULE_DB(t);
        const bool sqlite = t.harness().engine() == Engine::Sqlite;
        QVERIFY(t.exec(sqlite ? QStringLiteral("CREATE TRIGGER zz_refuse BEFORE INSERT ON Mottag WHEN NEW.ENAMN LIKE 'x%' "
                                               "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                              : QStringLiteral("CREATE TRIGGER zz_refuse BEFORE INSERT ON Mottag FOR EACH ROW BEGIN "
                                               "IF NEW.ENAMN LIKE 'x%' THEN SIGNAL SQLSTATE '45000' "
                                               "SET MESSAGE_TEXT = 'refused by the test'; END IF; END")));
        const QString hostile = QStringLiteral("x'); DELETE FROM Mottag; --");
        Dataset source;
        QVERIFY(fillSource(source, { textField("Namn") }, { { "Berg" }, { hostile }, { "Lund" } }));
        const ImportCounts counts = ImportRecipientRows(QStringLiteral("ENAMN={Namn}\t"), source, QString(), QString());
        QCOMPARE(counts.inserted, 2);
        QCOMPARE(counts.failed, 1);
        const QStringList lines = counts.firstFailure.split(QStringLiteral("\r\n"));
        QVERIFY2(lines.first().startsWith(QStringLiteral("rad 2: ")) && lines.first().contains(QStringLiteral("refused by the test")),
                 qPrintable(counts.firstFailure));
        const QStringList sql = lines.filter(QRegularExpression(QStringLiteral("^SQL: ")));
        QVERIFY2(sql.size() == 1 && sql.first().contains(u'?') && !sql.first().contains(QStringLiteral("DELETE")),
                 qPrintable(counts.firstFailure));
        QVERIFY2(lines.last().startsWith(QStringLiteral("Värden: ")) && lines.last().contains(QStringLiteral("'x''); DELETE FROM Mottag; --'")),
                 qPrintable(counts.firstFailure));
    }

    // Appended recipients hold what the templates give, on every engine:
    // an empty value as an empty text, a column no template names without
    // a value, a later template of a column over an earlier one, a key that
    // is no column skipped, the id of the first row's template counted on
    // for a row without one, a row without data skipped.
    void appendedRecipientsHoldTheTemplatesValues_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("templates");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("counts"); // the summary, or how it begins when a row is refused
        QTest::addColumn<bool>("refuseX");   // the engine refuses a name beginning with "x"
        const QString plain = QStringLiteral("ID_MOTTAG={Nr}\tENAMN={Namn}\tFNAMN={Fnamn}\t");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "empty and missing values"))
                << e << plain << QList<QStringList> { { "M1", "Berg", "" }, { "M2", "", "Per" } }
                << QStringList { "M1|Berg||<null>", "M2||Per|<null>" } << "2 nya, 0 uppdaterade, 0 misslyckade" << false;
            QTest::newRow(qPrintable(n + "later template wins"))
                << e << QStringLiteral("ID_MOTTAG={Nr}\tENAMN={Namn}\tENAMN=x{Namn}\tNOSUCH={Namn}\t")
                << QList<QStringList> { { "M1", "Berg", "" } } << QStringList { "M1|xBerg|<null>|<null>" }
                << "1 nya, 0 uppdaterade, 0 misslyckade" << false;
            QTest::newRow(qPrintable(n + "ids counted on"))
                << e << plain << QList<QStringList> { { "000041", "Berg", "" }, { "", "Lund", "" }, { "", "", "" }, { "", "Ek", "" } }
                << QStringList { "000041|Berg||<null>", "000042|Lund||<null>", "000043|Ek||<null>" }
                << "3 nya, 0 uppdaterade, 0 misslyckade" << false;
            QTest::newRow(qPrintable(n + "unsafe id beside good rows"))
                << e << plain << QList<QStringList> { { "M1", "Berg", "" }, { "../M2", "Lund", "" }, { "M3", "Ek", "" } }
                << QStringList { "M1|Berg||<null>", "M3|Ek||<null>" }
                << "2 nya, 0 uppdaterade, 1 misslyckade (första fel: rad 2: ogiltigt id \"../M2\")" << false;
            // A row the engine refuses among others: the others written, the
            // refused row's id handed to the next row.
            QTest::newRow(qPrintable(n + "refused row keeps the ids counted"))
                << e << plain << QList<QStringList> { { "000041", "Berg", "" }, { "", "xLund", "" }, { "", "Ek", "" } }
                << QStringList { "000041|Berg||<null>", "000042|Ek||<null>" }
                << "2 nya, 0 uppdaterade, 1 misslyckade (första fel: rad 2: " << true;
        }
    }
    void appendedRecipientsHoldTheTemplatesValues()
    {
        QFETCH(QString, templates);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, stored);
        QFETCH(QString, counts);
        QFETCH(bool, refuseX);
        ZZ_OPEN_MODULE_DB(t);
        if (refuseX) {
            QVERIFY(t.exec(t.harness().engine() == Engine::Sqlite
                               ? QStringLiteral("CREATE TRIGGER zz_refuse BEFORE INSERT ON Mottag WHEN NEW.ENAMN LIKE 'x%' "
                                                "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                               : QStringLiteral("CREATE TRIGGER zz_refuse BEFORE INSERT ON Mottag FOR EACH ROW BEGIN "
                                                "IF NEW.ENAMN LIKE 'x%' THEN SIGNAL SQLSTATE '45000' "
                                                "SET MESSAGE_TEXT = 'refused by the test'; END IF; END")));
        }
        QList<QVariantList> values;
        for (const QStringList& r : rows)
            values.append({ r[0], r[1], r[2] });
        Dataset source;
        QVERIFY(fillSource(source, { textField("Nr"), textField("Namn"), textField("Fnamn") }, values));
        const ImportCounts result = ImportRecipientRows(templates, source, QString(), QString());
        if (refuseX)
            QVERIFY2(result.summary().startsWith(counts) && result.summary().contains(QLatin1String("refused by the test")),
                     qPrintable(result.summary()));
        else
            QCOMPARE(result.summary(), counts);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG, COALESCE(ENAMN, '<null>'), COALESCE(FNAMN, '<null>'), "
                                       "COALESCE(EXTRA, '<null>') FROM Mottag ORDER BY ID_MOTTAG")),
                 stored);
    }

    // Updating by a key: an existing recipient gets only the update fields,
    // a new one all of them; a key that is no column imports nothing.
    void updateRecipients_data() { DbHarness::addEngineRows(); }
    void updateRecipients()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("Mottag"),
                         row({ { "ID_MOTTAG", "M1" }, { "ENAMN", "Lund" }, { "TELEFON", "111" }, { "EXTRA", "keep" } })));
        Dataset source;
        QVERIFY(fillSource(source, { textField("Id"), textField("E"), textField("T"), textField("X") },
                           { { "M1", "Lund", "222", "new" }, { "M9", "Nyman", "333", "x9" } }));
        const QString templates = QStringLiteral("ID_MOTTAG={Id}\tENAMN={E}\tTELEFON={T}\tEXTRA={X}\t");
        const ImportCounts counts
            = ImportRecipientRows(templates, source, QStringLiteral("ID_MOTTAG"), QStringLiteral("TELEFON\t"));
        QCOMPARE(counts.read, 2);
        QCOMPARE(counts.updated, 1);
        QCOMPARE(counts.inserted, 1);
        QCOMPARE(counts.failed, 0);
        QCOMPARE(progress_.titles, QStringList { "Uppdatera data" });
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG, ENAMN, TELEFON, EXTRA FROM Mottag ORDER BY ID_MOTTAG")),
                 (QStringList { "M1|Lund|222|keep", "M9|Nyman|333|x9" }));
        const ImportCounts refused
            = ImportRecipientRows(templates, source, QStringLiteral("ID_MOTTAG = ID_MOTTAG or 1"), QStringLiteral("TELEFON"));
        QCOMPARE(refused.read, 0);
        QVERIFY(!refused.ok());
    }

    // Emptying and refilling the recipients is one transaction: a refill
    // that brings no row, or that cannot run, leaves Mottag as it was; rows
    // that fail beside good ones are counted and the good ones kept.
    void recipientsRefilledInOneTransaction_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("counts");
        const QStringList before { "M1|Gammal", "M2|Gammal" };
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "refilled")) << e << QStringList { "N1", "N2" } << QString() << true
                                                      << QStringList { "N1|Ny", "N2|Ny" } << "2 nya, 0 uppdaterade, 0 misslyckade";
            QTest::newRow(qPrintable(n + "one row fails")) << e << QStringList { "N1", "../x" } << QString() << true
                                                           << QStringList { "N1|Ny" }
                                                           << "1 nya, 0 uppdaterade, 1 misslyckade (första fel: rad 2: ogiltigt id \"../x\")";
            QTest::newRow(qPrintable(n + "every row fails")) << e << QStringList { "../x", "a/b" } << QString() << false
                                                             << before << "0 nya, 0 uppdaterade, 2 misslyckade (första fel: rad 1: ogiltigt id \"../x\")";
            QTest::newRow(qPrintable(n + "empty source")) << e << QStringList {} << QString() << false << before
                                                          << "0 nya, 0 uppdaterade, 0 misslyckade";
            QTest::newRow(qPrintable(n + "key is no column")) << e << QStringList { "N1" } << "NOSUCH" << false << before
                                                              << "0 nya, 0 uppdaterade, 0 misslyckade";
        }
    }
    void recipientsRefilledInOneTransaction()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, keyField);
        QFETCH(bool, ok);
        QFETCH(QStringList, after);
        QFETCH(QString, counts);
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("Mottag"), row({ { "ID_MOTTAG", "M1" }, { "ENAMN", "Gammal" } })));
        QVERIFY(t.insert(QStringLiteral("Mottag"), row({ { "ID_MOTTAG", "M2" }, { "ENAMN", "Gammal" } })));
        QList<QVariantList> rows;
        for (const QString& id : ids)
            rows.append({ id, QStringLiteral("Ny") });
        Dataset source;
        QVERIFY(fillSource(source, { textField("Nr"), textField("Namn") }, rows));
        const ImportCounts result = ImportRecipientRows(QStringLiteral("ID_MOTTAG={Nr}\tENAMN={Namn}\t"), source, keyField,
                                                        QStringLiteral("ENAMN"), true);
        QCOMPARE(result.ok(), ok);
        QCOMPARE(result.summary(), counts);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG, ENAMN FROM Mottag ORDER BY ID_MOTTAG")), after);
        // The picker's words follow the refill, or its rollback.
        const QStringList differ
            = RecipientWords::disagreements(frmDbLite()->ADOConnection1(), { "gammal", "ny", "n", "g", "m1", "n1 ny" });
        QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QStringLiteral("; "))));
    }

    void safeIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("safe");
        QTest::newRow("number") << "000123" << true;
        QTest::newRow("name") << "Lisa.L" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("parent") << ".." << false;
        QTest::newRow("parent inside") << "a..b" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("drive") << "C:" << false;
        QTest::newRow("control") << QStringLiteral("a\nb") << false;
    }
    void safeIds()
    {
        QFETCH(QString, id);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeFileId(id), safe);
    }
};

QTEST_GUILESS_MAIN(TestTableImport)
#include "test_tableimport.moc"
