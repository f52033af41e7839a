// The reader plug-in over the plug-in host (a stand-in vmImportPost.so) and
// what a 10-character read leads to, by the visit it finds or the person
// the plug-in knows.
#include "notify/readerplugin.h"

#include "data/notes.h"
#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;

// The application folder, the plug-in, the open database and the clock are process-wide, so the
// tests put them back before the next one runs. root_ stays the application folder for the whole
// run, except while handedReadsOnlyWhileStarted works in a folder without the plug-in.
class TestReaderPlugin : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    ScriptedPrompter prompter_;
    // Declared after prompter_ and so destroyed before it, as the scope is given a pointer to the
    // prompter.
    std::unique_ptr<Prompt::Scope> prompt_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(root_.path());
        QVERIFY(QFile::copy(QStringLiteral(ZZ_IMPORTPOST_PLUGIN), root_.filePath(QStringLiteral("vmImportPost.so"))));
        // The file object is closed when this function returns, which puts the text on disk before
        // the first test starts the plug-in.
        QFile f(root_.filePath(QStringLiteral("vmImportPost.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Import Fields=idx;typ;efter;fore;firma;pnr;nr;reg;x1;x2\r\nSearch Field=pnr\r\n");
    }
    void cleanupTestCase() { CloseImportPostPlugin(); }

    // A row is ten tab-separated values in the order of Import Fields, and the place of a value
    // decides its record key: the second becomes 11, the third 4, the fourth 5. Empty values leave
    // no key, so the first row with only its third and fourth filled gives two entries.
    void rowToRecord()
    {
        QCOMPARE(ImportPostRowToRecord(QStringLiteral("\t\tEk\tBo\t\t\t\t\t\t")), QStringLiteral("4:Ek\t5:Bo\t"));
        QCOMPARE(ImportPostRowToRecord(QStringLiteral("7\tLeverans\tLind\tEva\tAcme\tP\t12\tR\tx\ty")),
                 QStringLiteral("1:7\t11:Leverans\t4:Lind\t5:Eva\t7:Acme\t6:P\t8:12\t9:R\t10:x\t18:y\t"));
    }

    // Reads reach the plug-in only while it is started with a search field;
    // one that cannot be loaded says so; the clean-up comes after the length check.
    void handedReadsOnlyWhileStarted()
    {
        // Starts from the closed state, so that the ten-character read is turned away for that
        // reason and not for its length.
        CloseImportPostPlugin();
        QCOMPARE(int(ImportPostHandleRead(QStringLiteral("0000000000"), {}).kind), int(ImportPostOutcome::NotForPlugin));

        QTemporaryDir bare; // the settings file without the plug-in
        QFile f(bare.filePath(QStringLiteral("vmImportPost.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Import Fields=idx;typ;efter;fore;firma;pnr;nr;reg;x1;x2\r\nSearch Field=pnr\r\n");
        // Closing flushes the settings before the plug-in's start reads them, and lets the same
        // QFile be opened again further down.
        f.close();
        SetAppFolder(bare.path());
        // Starting fails, yet the plug-in counts as active because a search field is set. That is
        // why the next read answers NotLoaded with a message instead of passing silently as
        // NotForPlugin.
        QVERIFY(!InitImportPostPlugin());
        QVERIFY(ImportPostActive());
        const ImportPostOutcome missing = ImportPostHandleRead(QStringLiteral("0000000000"), {});
        QCOMPARE(int(missing.kind), int(ImportPostOutcome::NotLoaded));
        QCOMPARE(missing.message, QStringLiteral("Kunde inte ladda vmImportPost.so"));
        QString error;
        QVERIFY(!ImportPostPluginSettings(nullptr, &error));
        QCOMPARE(error, missing.message);

        // WriteOnly truncates, so the file now holds the import fields alone.
        QVERIFY(f.open(QIODevice::WriteOnly)); // no search field
        f.write("Import Fields=idx;typ;efter;fore;firma;pnr;nr;reg;x1;x2\r\n");
        f.close();
        InitImportPostPlugin();
        QCOMPARE(int(ImportPostHandleRead(QStringLiteral("0000000000"), {}).kind), int(ImportPostOutcome::NotForPlugin));
        CloseImportPostPlugin();

        SetAppFolder(root_.path());
        QVERIFY(InitImportPostPlugin());
        ReaderCleanup cleanup;
        cleanup.removeTexts = { QStringLiteral("-") };
        // The dash would be removed and leave ten digits, but the length is taken from the read as
        // it came, which is eleven.
        const ImportPostOutcome cleaned = ImportPostHandleRead(QStringLiteral("12345-67890"), cleanup);
        QCOMPARE(int(cleaned.kind), int(ImportPostOutcome::NotForPlugin)); // eleven characters as read
        // Ten characters as read, so the plug-in takes it. Removing X leaves 123456789, and
        // starting at character 2 leaves 23456789; the length of 10 reaches past the end and
        // simply takes what is there. The message shows this cleaned value.
        cleanup.removeTexts = { QStringLiteral("X") };
        cleanup.start = 2;
        cleanup.length = 10;
        const ImportPostOutcome known = ImportPostHandleRead(QStringLiteral("X123456789"), cleanup);
        QCOMPARE(int(known.kind), int(ImportPostOutcome::NotFound));
        QCOMPARE(known.message, QStringLiteral("Kunde inte hitta %1 \"23456789\"").arg(VisitFieldCaption(QStringLiteral("Personnr"))));
        CloseImportPostPlugin();
    }

    // An empty status means that no visit is stored. The text is the expected record for NewVisit
    // and the expected message otherwise, with %1 standing for the caption of the search field.
    // The engine name in front keeps the row names apart.
    void lookup_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("until");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        for (auto e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + "/";
            QTest::newRow(qPrintable(n + "nine characters")) << e << "123456789" << "" << "" << int(ImportPostOutcome::NotForPlugin) << "";
            QTest::newRow(qPrintable(n + "unknown everywhere")) << e << "0000000000" << "" << "" << int(ImportPostOutcome::NotFound)
                                                              << "Kunde inte hitta %1 \"0000000000\"";
            QTest::newRow(qPrintable(n + "the plug-in's person")) << e << "1234567890" << "" << "" << int(ImportPostOutcome::NewVisit) << "4:Ek\t5:Bo\t";
            QTest::newRow(qPrintable(n + "booked")) << e << "1111111111" << "1" << "" << int(ImportPostOutcome::EditVisit) << "";
            QTest::newRow(qPrintable(n + "checked in")) << e << "1111111111" << "2" << "" << int(ImportPostOutcome::ShowVisit) << "";
            // The test's clock stands at 2024-05-10. A checked-out visit valid until the 17th is
            // still good and is shown with a message, while one that ended on the 3rd leads to a
            // return visit.
            QTest::newRow(qPrintable(n + "out, valid next week")) << e << "1111111111" << "3" << "2024-05-17" << int(ImportPostOutcome::ShowVisit)
                                                                << "Hittade %1 \"1111111111\"";
            QTest::newRow(qPrintable(n + "out, expired")) << e << "1111111111" << "3" << "2024-05-03" << int(ImportPostOutcome::ReturnVisit) << "";
        }
    }
    void lookup()
    {
        QFETCH(QString, read);
        QFETCH(QString, status);
        QFETCH(QString, until);
        QFETCH(int, kind);
        QFETCH(QString, text);
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        InitImportPostPlugin();
        // The settings file says pnr; the lookup searches the visit column that this stands for.
        QCOMPARE(ImportPostSearchColumn(), QStringLiteral("Personnr"));
        if (!status.isEmpty()) {
            QVariantMap v = visit(QStringLiteral("000090"), QStringLiteral("000090"), status, QString(), QString(), QString(), until);
            // The visit carries the read in the searched column, so the lookup finds it before the
            // plug-in's own persons matter.
            v.insert(QStringLiteral("PERSONNR"), read);
            QVERIFY(insertVisit(t.db(), QStringLiteral("Besokare"), v) > 0);
        }
        // The blanks make a ten-character read twelve long. It is still accepted, so the lookup
        // trims before it checks the length, and the nine-character row stays too short.
        const ImportPostOutcome o = ImportPostLookup(QStringLiteral(" ") + read + QStringLiteral(" "), {});
        QCOMPARE(int(o.kind), kind);
        const QString caption = VisitFieldCaption(QStringLiteral("Personnr"));
        if (kind == ImportPostOutcome::NewVisit)
            QCOMPARE(o.record, text);
        else
            QCOMPARE(o.message, text.contains(QLatin1String("%1")) ? text.arg(caption) : text);
        QString answer;
        QVERIFY(ImportPostPluginSettings(&answer));
        QCOMPARE(answer, QStringLiteral("ok:10"));
        // The next row may run on another engine, so the connection, its source and the cached
        // visit columns must not carry over.
        CloseDatabase();
        DbSource.clear();
        VisitColumnCache.clear();
        Clock::reset();
    }
};

QTEST_GUILESS_MAIN(TestReaderPlugin)
#include "test_readerplugin.moc"
