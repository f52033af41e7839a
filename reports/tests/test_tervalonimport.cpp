// Taking over an installation of the other edition, generated here: its
// folders from its settings file, the counts, tables replaced on each
// engine (ID from Index, empty values left empty), errands, copied files,
// and failing tables that stay as they were.
#include "reports/tervalonimport.h"

#include "dbasewriter.h"
#include "testfiles.h"
#include "upkeepfixture.h"

#include "data/dbmodule.h"
#include "foundation/codec.h"
#include "foundation/paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace DbModuleTest;
using namespace UpkeepTest;

using namespace TestFiles;

namespace {



// An installation with its settings file naming the folders.
struct Installation {
    QString root; // with a trailing separator

    // Builds the source files in one && chain, so the first write that fails ends it and gives
    // false. The settings text is only stored, never consulted: the tables go to data/ whatever it
    // says, so a caller that wants them found must name that folder in it.
    bool create(const QString& folder, const QString& settings)
    {
        root = folder + QLatin1Char('/');
        using namespace DbaseWriter;
        // The three visit tables share this layout. It has an "Index" column and no "ID", so a
        // visit's ID after the import can only have come from Index.
        const QList<Field> visit = { { "Index", 'N', 6 }, { "ID_PERSON", 'C', 6 }, { "ENAMN", 'C', 30 },
                                     { "FNAMN", 'C', 30 }, { "GILTFROM", 'C', 16 } };
        const QString db = root + QStringLiteral("data/");
        QDir().mkpath(db);
        // Several rows are there for one rule each. The third visit carries the deleted flag and
        // must be neither counted nor imported, the second has empty fields that must arrive as
        // null, and the second Ant row has "x1" as its visit key and must be refused.
        // Rapporter/b.txt is copied but does not count as a report.
        return put(root + QLatin1String(kTervalonProgram), "MZ")
            && put(root + QLatin1String(kTervalonSettings), Cp1252::encode(settings))
            && write(db + QStringLiteral("Besokare.dbf"), visit,
                     { { { "12", "000005", "Åberg", "Anna", "2024-05-10 09:00" } },
                       { { "13", "000006", "Lund", "", "" } },
                       { { "14", "000007", "Borttagen", "X", "" }, true } })
            && write(db + QStringLiteral("BesOld.dbf"), visit, { { { "3", "000005", "Åberg", "Anna", "2023-01-02" } } })
            && write(db + QStringLiteral("BesArc.dbf"), visit, {})
            && write(db + QStringLiteral("Ant.dbf"), { { "ID_PERSON", 'C', 6 }, { "ID_Visit", 'C', 6 }, { "Ant", 'M', 10 } },
                     { { { "000005", "", "Vill ha kaffe;\r\nallergisk" } }, { { "000006", "x1", "fel id" } } })
            && write(db + QStringLiteral("Mottag.dbf"), { { "ID_MOTTAG", 'C', 6 }, { "ENAMN", 'C', 30 }, { "EMAIL", 'C', 40 } },
                     { { { "M1", "Holm", "holm@example.se" } } })
            && write(db + QStringLiteral("Adress.dbf"), { { "ID_PERSON", 'C', 6 }, { "UTADR", 'C', 30 } },
                     { { { "000005", "Storgatan 1" } } })
            && put(db + QStringLiteral("arenden.txt"), Cp1252::encode(QStringLiteral("Möte\tmöte.vmb\r\nLeverans\t\r\n")))
            && put(root + QStringLiteral("layout/kort.vmb"), "layout") && put(root + QStringLiteral("Rapporter/a.rep"), "rep")
            && put(root + QStringLiteral("Rapporter/b.txt"), "not a report")
            && put(root + QStringLiteral("Image/000005.jpg"), "photo")
            && put(root + QStringLiteral("properties.cfg"), "ENAMN=1\r\nFNAMN=2\r\n");
    }
};

} // namespace

class TestTervalonImport : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Holds a pointer to prompter_, so it must stay declared after it: members are destroyed in
    // reverse order, and the scope has to go first.
    std::unique_ptr<Prompt::Scope> prompt_;
    std::unique_ptr<QTemporaryDir> root_;

    // Usable only once init has made root_. The installation goes to "inst" beside this folder, so
    // source and destination files never mix.
    QString app() const { return root_->filePath(QStringLiteral("app")); }

private slots:
    void initTestCase() { prompt_ = std::make_unique<Prompt::Scope>(&prompter_); }
    // Runs before each data row, not just each test function, so every engine starts with an empty
    // application folder and an empty list of asked questions. The counts of questions further
    // down depend on that.
    void init()
    {
        // Assigning a new folder destroys the previous QTemporaryDir, which deletes its files from
        // disk. The database must be closed by then, which cleanup sees to.
        root_ = std::make_unique<QTemporaryDir>();
        QDir().mkpath(app());
        SetAppFolder(app());
        prompter_.clear();
    }
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
    }

    // The folders: defaults below the installation without the section, a
    // relative value from the installation, the stored "\x" form, a full path.
    void folders_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("images");
        // The Databas key stands in another section, so it must be ignored and the default db/
        // used.
        QTest::newRow("no section") << "[Annat]\r\nDatabas=x\r\n" << "db/" << "Image/";
        // The two values differ on purpose: one ends in a backslash and one has no separator at
        // all, yet both must come out with exactly one trailing slash.
        QTest::newRow("relative") << "[Sökväg]\r\nDatabas=data\\\r\nBild katalog=bilder\r\n" << "data/" << "bilder/";
        QTest::newRow("stored form") << "[Sökväg]\r\nDatabas=\\data\\\r\n" << "data/" << "Image/";
        // <root> is a placeholder because QtTest calls the data function before init, when the
        // temporary folder of the row does not exist yet. The test puts the real path in.
        QTest::newRow("full path") << "[Sökväg]\r\nDatabas=<root>/elsewhere\r\n" << "<root>/elsewhere/" << "Image/";
    }
    void folders()
    {
        QFETCH(QString, settings);
        QFETCH(QString, database);
        QFETCH(QString, images);
        const QString install = root_->filePath(QStringLiteral("inst"));
        settings.replace(QStringLiteral("<root>"), root_->path());
        database.replace(QStringLiteral("<root>"), root_->path());
        QVERIFY(put(install + QLatin1Char('/') + QLatin1String(kTervalonSettings), Cp1252::encode(settings)));
        // The settings file alone does not make an installation. Only when the program file is
        // added, here with its name in capitals, is the same folder recognised.
        QVERIFY(!IsTervalonFolder(install));
        QVERIFY(put(install + QStringLiteral("/VILMAROVISITORTERVALON.EXE"), "MZ"));
        QVERIFY(IsTervalonFolder(install));
        const TervalonPaths p = ReadTervalonPaths(install);
        const auto below = [&](const QString& rel) {
            // An expected value that already starts with the temporary folder is a full path and
            // is kept. Any other gets the installation in front, so "data/" becomes
            // <root>/inst/data/.
            return rel.startsWith(root_->path()) ? rel : install + QLatin1Char('/') + rel;
        };
        QCOMPARE(p.database, below(database));
        QCOMPARE(p.images, below(images));
        // No row names these last two folders, so their defaults must hold whatever the section
        // says about the others.
        QCOMPARE(p.layout, below(QStringLiteral("layout/")));
        QCOMPARE(p.recipientImages, below(QStringLiteral("ImageMottagare/")));
    }

    // The whole installation taken over on each engine (the visitor number
    // is the source's Index as it stands): first without
    // "Aktiva besökare" (visits, notes and addresses stay), then with it.
    void takesOverTheInstallation_data() { DbHarness::addEngineRows(); }
    void takesOverTheInstallation()
    {
        ZZ_OPEN_MODULE_DB(t);
        Installation inst;
        QVERIFY(inst.create(root_->filePath(QStringLiteral("inst")), QStringLiteral("[Sökväg]\r\nDatabas=data\\\r\n")));
        // The seeded rows have values the source lacks, so finding one later shows that its table
        // was left alone, and missing it shows that the table was replaced.
        for (const char* table : { "Besokare", "BesOld" })
            QVERIFY(t.insert(QLatin1String(table), row({ { "ID", "000001" }, { "ENAMN", "Kvar" } })));
        QVERIFY(t.insert(QStringLiteral("Ant"), row({ { "ID_PERSON", "000001" }, { "Ant", "gammal" } })));
        QVERIFY(t.insert(QStringLiteral("Adress"), row({ { "ID_PERSON", "000001" }, { "UTADR", "Kvarvägen" } })));
        QVERIFY(t.insert(QStringLiteral("Mottag"), row({ { "ID_MOTTAG", "M9" }, { "ENAMN", "Gammal" } })));
        QVERIFY(t.insert(QStringLiteral("Arende"), row({ { "Arende", "Gammalt" } })));

        const TervalonPaths paths = ReadTervalonPaths(inst.root);
        const TervalonCounts c = CountTervalon(paths);
        QVERIFY(c.databaseError.isEmpty());
        // Besokare gives 2 of its 3 rows because one is deleted, errands gives the 2 lines of
        // arenden.txt, and reports gives 1 because b.txt is not one. Properties gives the 2 lines
        // of properties.cfg.
        QCOMPARE(QList<int>({ c.besokare, c.besOld, c.besArc, c.mottag, c.errands, c.layouts, c.reports, c.statistics,
                              c.images, c.properties }),
                 QList<int>({ 2, 1, 0, 1, 2, 1, 1, 0, 1, 2 }));

        const QSqlDatabase dest = frmDbLite()->ADOConnection1();
        TervalonChoices choices;
        choices.besokare = false;
        TervalonRun run = RunTervalonImport(paths, choices, dest);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ENAMN FROM Besokare")), QStringList { "000001|Kvar" });
        QCOMPARE(t.rows(QStringLiteral("SELECT Ant FROM Ant")), QStringList { "gammal" });
        QCOMPARE(t.rows(QStringLiteral("SELECT UTADR FROM Adress")), QStringList { "Kvarvägen" });
        // BesOld is replaced even though the active visits are switched off; that choice holds
        // back only Besokare, Ant and Adress.
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ENAMN, GILTFROM FROM BesOld")), QStringList { "3|Åberg|2023-01-02" });
        QCOMPARE(t.count(QStringLiteral("BesArc")), 0);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG, ENAMN, Email FROM Mottag")),
                 QStringList { "M1|Holm|holm@example.se" });
        // The second errand line has nothing after its tab, which must give a null layout and not
        // an empty text.
        QCOMPARE(t.rows(QStringLiteral("SELECT Arende, Layout FROM Arende ORDER BY Arende")),
                 (QStringList { "Leverans|<null>", "Möte|möte.vmb" }));
        QCOMPARE(bytesOf(app() + QStringLiteral("/Layout/kort.vmb")), QByteArray("layout"));
        QCOMPARE(bytesOf(app() + QStringLiteral("/Rapporter/b.txt")), QByteArray("not a report"));
        QCOMPARE(bytesOf(app() + QStringLiteral("/Image/000005.jpg")), QByteArray("photo"));
        QCOMPARE(bytesOf(app() + QStringLiteral("/properties.cfg")), QByteArray("ENAMN=1\r\nFNAMN=2\r\n"));
        // The source has no such folder, so none may be created at the destination.
        QVERIFY(!QFileInfo::exists(app() + QStringLiteral("/ImageMottagare")));
        QVERIFY(prompter_.asked().isEmpty());
        QVERIFY(run.filesNotCopied.isEmpty());

        // Again with the visits; the copied files are there now, so each one
        // asks before it is replaced (No keeps them).
        for (int i = 0; i < 5; ++i)
            prompter_.setNextAnswer(IDNO);
        // Default choices include the visits. Five answers were queued because five files now
        // exist: kort.vmb, a.rep, b.txt, 000005.jpg and properties.cfg.
        run = RunTervalonImport(paths, TervalonChoices(), dest);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ID_PERSON, ENAMN, FNAMN, GILTFROM FROM Besokare ORDER BY ID")),
                 (QStringList { "12|000005|Åberg|Anna|2024-05-10 09:00", "13|000006|Lund|<null>|<null>" }));
        // The memo keeps its semicolon and line break, and its empty visit key does not stop the
        // row.
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_PERSON, Ant FROM Ant")),
                 QStringList { "000005|Vill ha kaffe;\r\nallergisk" });
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_PERSON, UTADR FROM Adress")), QStringList { "000005|Storgatan 1" });
        const auto ant = std::find_if(run.tables.begin(), run.tables.end(),
                                      [](const TervalonTableResult& r) { return r.table == u"Ant"; });
        // QVERIFY leaves the test when it fails, so the iterator is not dereferenced below if Ant
        // has no result.
        QVERIFY(ant != run.tables.end());
        QCOMPARE(ant->rows, 1);
        QCOMPARE(ant->failed, 1); // "x1" is no visit key
        QVERIFY(TervalonTableMessage(*ant).contains(QLatin1String("Rad 2: ")));
        // One question per existing file and no more: the refused Ant row is reported in the
        // table's result, not through a prompt.
        QCOMPARE(prompter_.asked().size(), 5);
    }

    // A source table that cannot be read, or a destination that cannot be
    // opened, leaves that table as it was; the others are still taken over.
    void failingTablesChangeNothing_data() { DbHarness::addEngineRows(); }
    void failingTablesChangeNothing()
    {
        ZZ_OPEN_MODULE_DB(t);
        Installation inst;
        QVERIFY(inst.create(root_->filePath(QStringLiteral("inst")), QStringLiteral("[Sökväg]\r\nDatabas=data\\\r\n")));
        QVERIFY(QFile::remove(inst.root + QStringLiteral("data/Mottag.dbf")));
        // The file exists but holds plain text, so opening it fails in another way than for the
        // missing Mottag.dbf. Both must end in the same kind of message.
        QVERIFY(put(inst.root + QStringLiteral("data/BesOld.dbf"), "trasig"));
        QVERIFY(t.insert(QStringLiteral("Mottag"), row({ { "ID_MOTTAG", "M9" }, { "ENAMN", "Gammal" } })));
        QVERIFY(t.insert(QStringLiteral("BesOld"), row({ { "ID", "000001" }, { "ENAMN", "Kvar" } })));
        QVERIFY(t.insert(QStringLiteral("Arende"), row({ { "Arende", "Gammalt" } })));
        // Here the source is sound and the destination is what fails.
        QVERIFY(t.exec(QStringLiteral("DROP TABLE Adress")));

        const TervalonCounts c = CountTervalon(ReadTervalonPaths(inst.root));
        // A table that cannot be read counts as 0.
        QCOMPARE(c.mottag, 0);
        QCOMPARE(c.besOld, 0);
        const TervalonRun run = RunTervalonImport(ReadTervalonPaths(inst.root), TervalonChoices(),
                                                  frmDbLite()->ADOConnection1());
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_MOTTAG, ENAMN FROM Mottag")), QStringList { "M9|Gammal" });
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ENAMN FROM BesOld")), QStringList { "000001|Kvar" });
        QCOMPARE(t.count(QStringLiteral("Besokare")), 2);
        QStringList messages;
        // Keeps only the text before the first carriage return, since what follows may differ
        // between engines.
        for (const PromptQuestion& q : prompter_.asked())
            messages << q.text.section(QLatin1Char('\r'), 0, 0);
        // The list is compared whole, so it also fixes the order of the messages and shows that
        // nothing else was asked: the files are copied into an empty application folder.
        QCOMPARE(messages, (QStringList { "Kunde inte öppna tabell BesOld i källdatabasen.",
                                          "Kunde inte öppna tabell Mottag i källdatabasen.",
                                          "Kunde inte öppna tabell Adress i destinationsdatabasen." }));

        // A folder that is not there at all: the counts say so, nothing is read.
        TervalonPaths gone = ReadTervalonPaths(inst.root);
        gone.database = root_->filePath(QStringLiteral("saknas/"));
        QVERIFY(CountTervalon(gone).databaseError.startsWith(QStringLiteral("Kunde inte öppna databas\r\n\r\n")));
    }
};

// Starts a QCoreApplication without a GUI, so no real dialog can be shown and questions have to
// reach the scripted prompter.
QTEST_GUILESS_MAIN(TestTervalonImport)
#include "test_tervalonimport.moc"
