// The unattended visit import ("ImportVisits") through the main window as
// a scheduled job starts it: what it imports, the exit code a job scheduler
// sees, the mode log, and a failing source that leaves the visits as they were.
#include <QSqlQuery>
#include <QTest>

#include "dataroot.h"
#include "desk/entry.h"
#include "desk/ui/form1.h"
#include "foundation/codec.h"

using namespace DeskTest;

namespace {

// True when the file opened and write accepted the whole array. The callers wrap it in QVERIFY, so
// a file that could not be written stops the test before the import runs on it.
bool put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reads the visits through the main module's connection, which has to be open, and gives one text
// per visit in ID order: name, slash, group. The visit Berg in group 1 becomes Berg/1.
QStringList visitNames()
{
    QStringList names;
    QSqlQuery q(frmDbLite()->ADOConnection1());
    q.exec(QStringLiteral("SELECT ENAMN, ID_GROUP FROM Besokare ORDER BY ID"));
    while (q.next())
        names << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
    return names;
}

} // namespace

// Each data row runs one whole job: files and settings are written to a fresh data root, the
// window is started with the mode as its argument, and exit code, log and visits are compared
// afterwards.
class TestVisitImportDesk : public QObject {
    Q_OBJECT

    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> prompterScope_;

private slots:
    void init()
    {
        root_ = std::make_unique<DataRoot>();
        prompter_ = std::make_unique<ScriptedPrompter>();
        prompterScope_ = std::make_unique<Prompt::Scope>(prompter_.get());
    }
    void cleanup()
    {
        DeskServiceHooks::install(nullptr);
        // The mode ends the application's loop; a loop of our own clears the quit flag.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        // The zero timer queued above ends this loop on its first pass; without it exec would not
        // return.
        QCoreApplication::exec();
        // The scope was given a bare pointer to the prompter, so it has to go first.
        prompterScope_.reset();
        prompter_.reset();
        root_.reset();
    }

    void unattendedImport_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("definitions");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("added");
        const QString templates = QStringLiteral("ID={Nr};ENAMN={Efternamn};FNAMN={Förnamn};GILTFROM={Datum}");
        // Quotes in the file keep the semicolon of Lund; Norr inside the value, and the three
        // visits of the file end up in the same group, 1.
        QTest::newRow("imports, one group") << "besok.csv" << templates << 0 << "ImportVisits"
                                            << QStringList { "Berg/1", "Lund; Norr/1", "Ek/1" };
        QTest::newRow("file missing")
            << "saknas.csv" << templates << int(DeskExit::ModeFailed)
            << "ImportVisits|ImportVisits misslyckades: Importfilen saknas." << QStringList();
        QTest::newRow("template over a missing column")
            << "besok.csv" << QStringLiteral("ENAMN={Efternamn};EXTRA={Telefon}") << int(DeskExit::ModeFailed)
            << "ImportVisits|ImportVisits misslyckades: Felaktig importfil, datafält saknas: {Telefon}"
            << QStringList();
        QTest::newRow("no templates") << "besok.csv" << QString() << int(DeskExit::ModeFailed)
                                      << "ImportVisits|ImportVisits misslyckades: Inga fältdefinitioner är angivna"
                                      << QStringList();
        // The first row stays imported although the job reports failure. Rows are numbered from
        // the first one below the header, so the refused ../x on the file's third line is Rad 2.
        QTest::newRow("a row that cannot be imported")
            << "fel.csv" << templates << int(DeskExit::ModeFailed)
            << "ImportVisits|ImportVisits misslyckades: 1 besök importerades. 1 rader kunde inte importeras: "
               "Rad 2: ogiltigt id \"../x\""
            << QStringList { "Berg/1" };
        // A NUL at a word's start, twenty-five rows after it: once read as a
        // damaged database, which rolled the import back and stopped every
        // write of the job.
        QStringList afterNul { QString(QChar(0)) + QStringLiteral("Berg/1") };
        // The later names must follow in file order, Efter1 to Efter25, in the same group as the
        // row with the NUL.
        for (int i = 1; i <= 25; ++i)
            afterNul << QStringLiteral("Efter%1/1").arg(i);
        QTest::newRow("a NUL and the rows after it") << "nul.csv" << templates << 0 << "ImportVisits" << afterNul;
        QTest::newRow("a value longer than its column")
            << "lang.csv" << templates << int(DeskExit::ModeFailed)
            << "ImportVisits|ImportVisits misslyckades: 1 besök importerades. 1 rader kunde inte importeras: "
               "Rad 1: ENAMN har 51 tecken, fler än kolumnens 50"
            << QStringList { "Lund/1" };
    }
    void unattendedImport()
    {
        QFETCH(QString, file);
        QFETCH(QString, definitions);
        QFETCH(QStringList, added);
        root_->writeUsers({ { "batch", "", "Nattjobb", "0" } });
        QString error;
        QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
        OpenDatabase(&error);
        // Compared as the beginning of the final list, so the job may neither change these names
        // nor place new visits ahead of them in ID order.
        const QStringList before = visitNames();
        CloseDatabase();
        // The file is written in code page 1252, where F6 is ö; this title has to match {Förnamn}
        // in the templates.
        const QByteArray header = "Nr;Efternamn;F\xf6rnamn;Datum\r\n";
        QFile good(root_->path(QStringLiteral("besok.csv")));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write(header + ";Berg;Anna;2030-05-10 09:00\r\n;\"Lund; Norr\";Bo;2030-05-10 10:00\r\n;Ek;Cia;2030-05-11\r\n");
        good.close();
        QFile bad(root_->path(QStringLiteral("fel.csv")));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write(header + ";Berg;Anna;2030-05-10 09:00\r\n../x;Ond;Id;2030-05-10\r\n");
        bad.close();
        // The length is given because the text holds a NUL, at which a plain char pointer would
        // end: 30 bytes, from the semicolon to the line feed.
        QByteArray nul = header + QByteArray(";\0Berg;Anna;2030-05-10 09:00\r\n", 30);
        for (int i = 1; i <= 25; ++i)
            nul += ";Efter" + QByteArray::number(i) + ";Bo;2030-05-10\r\n";
        QVERIFY(put(root_->path(QStringLiteral("nul.csv")), nul));
        QVERIFY(put(root_->path(QStringLiteral("lang.csv")), header + ";" + QByteArray(51, 'x') + ";Anna;2030-05-10\r\n;Lund;Bo;2030-05-10\r\n"));
        const QString csv = root_->path(file);
        root_->writeIni(Cp1252::encode(QStringLiteral("[Importera besök]\r\nDatabas=%1\r\n"
                                                       "Parametrar=FieldNamesIncluded=1;Delimiter=(;;)\r\n"
                                                       "Fältdefinitioner=%2\r\nGruppera besök=1\r\n")
                                            .arg(csv, definitions)));
        QFile(root_->path(QStringLiteral("ImportVisits.txt"))).open(QIODevice::WriteOnly);

        Prompt::setUnattended(true);
        ScriptedLogin login(QStringLiteral("batch"), QString());
        auto form = std::make_unique<TForm1>();
        form->setArgumentText(QStringLiteral("ImportVisits\tUser=batch"));
        form->FormCreate();
        // Reset before the first check, since a failing QVERIFY leaves the function at once and
        // the flag would stay on for the next row.
        Prompt::setUnattended(false);
        QVERIFY(form->startupComplete());
        // The timer's handler is called directly, so the mode has run when the call returns and
        // the exit code and the log can be read.
        form->timExecuteParamTimer();
        QTEST(form->exitCode(), "exitCode");
        QTEST(modeLog(root_->path(QStringLiteral("ImportVisits.txt"))), "log");
        QCOMPARE(visitNames(), before + added);
    }
};

QTEST_MAIN(TestVisitImportDesk)
#include "test_visitimportdesk.moc"
