// The automatic check-out, archive and anonymisation jobs on each engine:
// which visits each job takes, what it writes, the start-up question, the
// lease that keeps a job to one workstation, and the run on a thread of its own.
#include "data/autojobs.h"
#include "data/dbsettings.h"
#include "data/searchindexes.h"
#include "data/visitmoves.h"
#include "data/visitstatus.h"
#include "foundation/codec.h"
#include "foundation/datetext.h"
#include "foundation/paths.h"
#include "upkeepfixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <signal.h>

using namespace DbModuleTest;
using namespace UpkeepTest;
using DbHarness::Engine;

namespace {

// A visit row: visitor number, person, status, check-in, check-out, valid-to.
QVariantMap visit(const QString& id, const QString& person, const QString& status, const QString& checkIn,
                  const QString& checkUt = QString(), const QString& giltTom = QString(),
                  const QString& enamn = QStringLiteral("Berg"))
{
    return row({ { "ID", id },
                 { "ID_PERSON", person },
                 { "ENAMN", enamn },
                 { "FNAMN", "Anna" },
                 { "FORETAG", "Firma" },
                 { "PERSONNR", "19700101" },
                 { "EXTRA", "x" },
                 { "STATUS", status },
                 { "CHECKIN", checkIn },
                 { "CHECKUT", checkUt },
                 { "GILTTOM", giltTom } });
}

AutoJobSettings onlyCheckout(const QString& time)
{
    AutoJobSettings s;
    s.autoCheckout = true;
    s.autoCheckoutTime = time;
    return s;
}

AutoJobSettings onlyArchive(int days)
{
    AutoJobSettings s;
    s.autoArchive = true;
    s.autoArchiveDays = days;
    return s;
}

void setToday(const QDate& day) { Clock::setFixed(QDateTime(day, QTime(10, 0))); }

// Empty when the visit table's words table holds what the rows hold: on
// MariaDB the rows of one built afresh (its comment cleared, the opening's
// build makes it anew), on SQLite FTS5's own check of the index against
// the rows; else what differs.
QString wordsBesideAFreshBuild(ModuleDatabase& t, const QString& table)
{
    if (t.harness().engine() == Engine::Sqlite) {
        QSqlQuery check(t.db());
        return check.exec(QStringLiteral("INSERT INTO %1_words (%1_words) VALUES ('integrity-check')").arg(table))
            ? QString()
            : check.lastError().text();
    }
    // The signatures of the tables that keep them, too.
    const bool signed_ = !t.rows(QStringLiteral("SELECT 1 FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                                                "AND TABLE_NAME = '%1_words' AND COLUMN_NAME = 'SIG1'").arg(table))
                              .isEmpty();
    const QString words = QStringLiteral("SELECT ID_Visit, COL, POS, WORD%2 FROM %1_words ORDER BY ID_Visit, COL, POS")
                              .arg(table, signed_ ? QStringLiteral(", SIG1, SIG2") : QString());
    // And the visits of each start where the table keeps them (by the
    // start's weights: equal spellings are one row, the first written).
    const bool started = !t.rows(QStringLiteral("SELECT 1 FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                                "AND TABLE_NAME = '%1_starts'").arg(table))
                              .isEmpty();
    const QString starts = QStringLiteral("SELECT HEX(WEIGHT_STRING(START)), ID_Visit, SIG1, SIG2 FROM %1_starts "
                                          "ORDER BY WEIGHT_STRING(START), ID_Visit")
                               .arg(table);
    // And the blocks of the starts, those with bits (a block whose last
    // visit of a start went keeps its row).
    const QString blocks = QStringLiteral("SELECT HEX(WEIGHT_STRING(START)), BLOCK, B0, B1, B2, B3, B4, B5, B6, B7 FROM "
                                          "%1_startblocks WHERE (B0 | B1 | B2 | B3 | B4 | B5 | B6 | B7) <> 0 "
                                          "ORDER BY WEIGHT_STRING(START), BLOCK")
                               .arg(table);
    auto rows = [&] { return t.rows(words) + (started ? t.rows(starts) + t.rows(blocks) : QStringList()); };
    const QStringList kept = rows();
    QString why;
    if (!QSqlQuery(t.db()).exec(QStringLiteral("ALTER TABLE %1_words COMMENT = ''").arg(table))
        || !EnsureSearchIndexes(t.db(), &why))
        return QStringLiteral("no fresh build: ") + why;
    const QStringList fresh = rows();
    if (kept == fresh)
        return QString();
    const QSet<QString> a(kept.begin(), kept.end()), b(fresh.begin(), fresh.end());
    return QStringLiteral("kept only: %1; built only: %2")
        .arg(QStringList((a - b).values()).join(u' '), QStringList((b - a).values()).join(u' '));
}

// The hourly run in a program folder of its own with the log switched on:
// what the run wrote to log.txt; empty when the run did not end in time.
QString hourlyRunLog()
{
    QTemporaryDir folder;
    const QString before = AppFolder();
    SetAppFolder(folder.path());
    QFile log(folder.filePath(QStringLiteral("log.txt")));
    if (!log.open(QIODevice::WriteOnly))
        return QString();
    log.close();
    StartAutomaticChangesThread();
    // Long enough for a hang only: three batches on a busy server take
    // more than a minute.
    const bool ended = WaitForAutomaticChanges(300000);
    SetAppFolder(before);
    if (!ended || !log.open(QIODevice::ReadOnly))
        return QString();
    return Cp1252::decode(log.readAll());
}

} // namespace

class TestAutoJobs : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    RecordingProgress progress_;
    std::unique_ptr<ProgressScope> progressScope_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        progressScope_ = std::make_unique<ProgressScope>(&progress_);
        desk_.user = QStringLiteral("anna");
        InstallAutomaticChanges();
    }
    void init()
    {
        prompter_.clear();
        progress_ = RecordingProgress();
        desk_.rules = SqlStatement();
        SetAutoJobs(AutoJobSettings());
        setToday(QDate(2024, 5, 11));
    }
    void cleanup()
    {
        WaitForAutomaticChanges(30000);
        CloseDatabase();
        DbSource.clear();
        Clock::reset();
    }

    // The stored values, with the defaults for missing and unreadable ones.
    void settings_data() { DbHarness::addEngineRows(); }
    void settings()
    {
        ZZ_OPEN_MODULE_DB(t);
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        AutoJobSettings s = ReadAutoJobSettings();
        QCOMPARE(s.autoCheckout, false);
        QCOMPARE(s.autoCheckoutTime, QStringLiteral("23:59"));
        QCOMPARE(s.autoArchiveDays, 60);
        QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckout"), true));
        QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckoutTime"), QStringLiteral("18:00")));
        QVERIFY(WriteSystemValue(QStringLiteral("AutoArchive"), QStringLiteral("True")));
        QVERIFY(WriteSystemValue(QStringLiteral("AutoArchiveDays"), 30));
        QVERIFY(WriteSystemValue(QStringLiteral("AnonymizeArchive"), false));
        s = ReadAutoJobSettings();
        QCOMPARE(s.autoCheckout, true);
        QCOMPARE(s.autoCheckoutTime, QStringLiteral("18:00"));
        QCOMPARE(s.autoArchive, true);
        QCOMPARE(s.autoArchiveDays, 30);
        QCOMPARE(s.anonymizeArchive, false);
        // A time that is none would be written into every check-out.
        QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckoutTime"), QStringLiteral("25:00' or '1")));
        QVERIFY(WriteSystemValue(QStringLiteral("AutoArchiveDays"), QStringLiteral("sixty")));
        s = ReadAutoJobSettings();
        QCOMPARE(s.autoCheckoutTime, QStringLiteral("23:59"));
        QCOMPARE(s.autoArchiveDays, 60);
    }

    // Which checked-in visits the check-out job takes on a day, and the
    // check-out time it writes: the check-in day at the job's time.
    void checkOut_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("checkIn");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("checkUt"); // expected; "" not checked out
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            auto add = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(n + QLatin1String(name))) << e; };
            add("yesterday's visit") << "23:59" << QDate(2024, 5, 11) << "2024-05-10 08:00" << "2" << "2024-05-10 23:59";
            add("today's visit") << "23:59" << QDate(2024, 5, 11) << "2024-05-11 07:00" << "2" << "";
            add("after the time, next day") << "18:00" << QDate(2024, 5, 11) << "2024-05-10 19:00" << "2" << "";
            add("after the time, two days later") << "18:00" << QDate(2024, 5, 12) << "2024-05-10 19:00" << "2"
                                                  << "2024-05-10 18:00";
            add("not checked in") << "23:59" << QDate(2024, 5, 11) << "2024-05-01 08:00" << "1" << "";
        }
    }
    void checkOut()
    {
        QFETCH(QString, time);
        QFETCH(QDate, today);
        QFETCH(QString, checkIn);
        QFETCH(QString, status);
        QFETCH(QString, checkUt);
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        QVERIFY2(t.insert(QStringLiteral("Besokare"), visit("000001", "000001", status, checkIn), &why), qPrintable(why));
        setToday(today);
        SetAutoJobs(onlyCheckout(time));
        const int expected = checkUt.isEmpty() ? 0 : 1;
        QCOMPARE(AutoCheckOut(true, false), expected);
        QCOMPARE(AutoCheckOut(false, true), expected);
        QCOMPARE(t.rows(QStringLiteral("SELECT CHECKUT, STATUS, ChangedUser FROM Besokare")),
                 QStringList { expected ? checkUt + QStringLiteral("|3|anna")
                                        : QStringLiteral("<null>|%1|<null>").arg(status) });
        QVERIFY(LastAutoJobCondition().contains(IsoDate(Clock::today() - 1) + QLatin1Char(' ') + time));
        QCOMPARE(AutoJobsBusy(), false);
        if (expected)
            QCOMPARE(progress_.titles, QStringList { "Automatisk utcheckning..." });
    }

    // A person's other current visit makes the checked-out one an earlier
    // visit (keeping its ID_Visit); the person's only visit stays.
    void checkOutMovesFinishedVisits_data() { DbHarness::addEngineRows(); }
    void checkOutMovesFinishedVisits()
    {
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000001", "000001", "2", "2024-05-09 08:00"), &why));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000002", "000001", "1", ""), &why));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000003", "000003", "2", "2024-05-09 09:00"), &why));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000004", "000004", "2", "2024-05-09 09:00", "", "2024-05-20"), &why));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000005", "000004", "1", ""), &why));
        // Two overdue visits of one person: the first checked out has the
        // other beside it and moves; then the other is the person's only one.
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000006", "000006", "2", "2024-05-08 08:00"), &why));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000007", "000006", "2", "2024-05-09 10:00"), &why));
        const QString idVisit = t.rows(QStringLiteral("SELECT ID_Visit FROM Besokare WHERE ID = '000001'")).value(0);
        const QString first = t.rows(QStringLiteral("SELECT ID_Visit FROM Besokare WHERE ID = '000006'")).value(0);
        SetAutoJobs(onlyCheckout(QStringLiteral("23:59")));
        QCOMPARE(AutoCheckOut(false, false), 5);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, STATUS, CHECKUT FROM Besokare ORDER BY ID")),
                 (QStringList { "000002|1|<null>", "000003|3|2024-05-09 23:59", "000004|3|2024-05-09 23:59", "000005|1|<null>",
                                "000007|3|2024-05-09 23:59" }));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ID_Visit, CHECKUT FROM BesOld ORDER BY ID")),
                 (QStringList { QStringLiteral("000001|%1|2024-05-09 23:59").arg(idVisit),
                                QStringLiteral("000006|%1|2024-05-08 23:59").arg(first) }));
    }

    // The user's rule narrows the job, and bare visit names in it are tied to Besokare.
    void checkOutFollowsTheUsersRule_data() { DbHarness::addEngineRows(); }
    void checkOutFollowsTheUsersRule()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000001", "000001", "2", "2024-05-09 08:00", "", "", "Berg")));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000002", "000002", "2", "2024-05-09 08:00", "", "", "Lund")));
        desk_.rules = SqlStatement(QStringLiteral("enamn = ?"), { QStringLiteral("Lund") });
        SetAutoJobs(onlyCheckout(QStringLiteral("23:59")));
        QCOMPARE(AutoCheckOut(true, false), 1);
        QVERIFY2(LastAutoJobCondition().contains(QLatin1String("and (Besokare.enamn = 'Lund')")),
                 qPrintable(LastAutoJobCondition()));
        QCOMPARE(AutoCheckOut(false, false), 1);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, STATUS FROM Besokare ORDER BY ID")),
                 (QStringList { "000001|2", "000002|3" }));
    }

    // Which checked-out visits the archive job moves to BesArc, each once.
    void archive_data() { DbHarness::addEngineRows(); }
    void archive()
    {
        ZZ_OPEN_MODULE_DB(t);
        QString why;
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000001", "000001", "3", "2024-03-12 08:00", "2024-03-12 23:59"), &why));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000002", "000002", "3", "2024-03-13 08:00", "2024-03-13 00:01"), &why));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000003", "000003", "2", "2024-01-01 08:00", ""), &why));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000004", "000004", "2", "2024-01-01 08:00", QString()), &why));
        QVERIFY(t.exec(QStringLiteral("UPDATE Besokare SET CHECKUT = NULL WHERE ID = '000004'")));
        for (int i = 10; i < 15; ++i)
            QVERIFY(t.insert(QStringLiteral("Besokare"),
                             visit(QStringLiteral("0000%1").arg(i), QStringLiteral("0000%1").arg(i), "3", "2024-01-02 08:00",
                                   "2024-01-02 09:00"),
                             &why));
        const QStringList before = t.rows(QStringLiteral("SELECT ID_Visit FROM Besokare WHERE ID IN "
                                                         "('000001','000010','000011','000012','000013','000014') ORDER BY ID_Visit"));
        SetAutoJobs(onlyArchive(60));
        QCOMPARE(AutoArchive(true, false), 6);
        QVERIFY(RunAutomaticChanges(true));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID FROM Besokare ORDER BY ID")), (QStringList { "000002", "000003", "000004" }));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID_Visit FROM BesArc ORDER BY ID_Visit")), before);
        QCOMPARE(t.count(QStringLiteral("BesArc")), 6);
        QCOMPARE(progress_.titles, QStringList { "Automatisk arkivering..." });
        // Nothing left: the next run has no work.
        QVERIFY(!RunAutomaticChanges(false));
    }

    // An archive from before ids were kept over moves holds the ID_Visit of
    // one visit of the batch: that visit is archived under a fresh key with
    // its log rows, the others keep theirs, and the old archived row stays.
    void archiveMeetsAnArchivedKey_data() { DbHarness::addEngineRows(); }
    void archiveMeetsAnArchivedKey()
    {
        ZZ_OPEN_MODULE_DB(t);
        for (int id : { 11, 12, 13 }) {
            QVariantMap v = visit(QStringLiteral("0000%1").arg(id), QStringLiteral("0000%1").arg(id), "3", "2024-01-02 08:00",
                                  "2024-01-02 09:00");
            v.insert(QStringLiteral("ID_Visit"), id);
            QVERIFY(t.insert(QStringLiteral("Besokare"), v));
        }
        QVariantMap old = visit("000099", "000099", "3", "2019-01-02 08:00", "2019-01-02 09:00");
        old.insert(QStringLiteral("ID_Visit"), 12);
        QVERIFY(t.insert(QStringLiteral("BesArc"), old));
        QVERIFY(t.exec(QStringLiteral("INSERT INTO Log (Event, id_visit) VALUES (21, 12)")));
        SetAutoJobs(onlyArchive(60));
        QCOMPARE(AutoArchive(false, false), 3);
        QCOMPARE(t.count(QStringLiteral("Besokare")), 0);
        const QStringList archived = t.rows(QStringLiteral("SELECT ID, ID_Visit FROM BesArc ORDER BY ID"));
        QCOMPARE(archived.size(), 4);
        QCOMPARE(archived.mid(0, 1), QStringList { "000011|11" });
        QCOMPARE(archived.mid(2), (QStringList { "000013|13", "000099|12" }));
        const QString fresh = archived[1].section(u'|', 1);
        QVERIFY2(archived[1].startsWith(QLatin1String("000012|")) && fresh.toLongLong() > 13, qPrintable(archived[1]));
        QCOMPARE(t.rows(QStringLiteral("SELECT id_visit FROM Log")), QStringList { fresh });
    }

    // A check-out by the desk runs the jobs afterwards.
    void checkOutRunsTheJobs_data() { DbHarness::addEngineRows(); }
    void checkOutRunsTheJobs()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000001", "000001", "3", "2024-01-02 08:00", "2024-01-02 09:00")));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000002", "000002", "2", "2024-05-11 08:00")));
        const QString id = t.rows(QStringLiteral("SELECT ID_Visit FROM Besokare WHERE ID = '000002'")).value(0);
        SetAutoJobs(onlyArchive(60));
        QVERIFY2(CheckOutVisitById(id, true, QString()), qPrintable(LastVisitError()));
        QCOMPARE(t.rows(QStringLiteral("SELECT ID FROM BesArc")), QStringList { "000001" });
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, STATUS FROM Besokare")), QStringList { "000002|3" });
    }

    // Anonymisation: every archived row of the person; the earlier visits
    // only when the person has no current visit.
    void anonymise_data() { DbHarness::addEngineRows(); }
    void anonymise()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000001", "P1", "3", "2020-01-01 08:00", "2020-01-01 09:00")));
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000002", "P1", "3", "2020-02-01 08:00", "2020-02-01 09:00")));
        QVERIFY(t.insert(QStringLiteral("BesOld"), visit("000003", "P1", "3", "2019-01-01 08:00", "2019-01-01 09:00")));
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000004", "P2", "3", "2020-01-01 08:00", "2020-01-01 09:00", "", "Lund")));
        QVERIFY(t.insert(QStringLiteral("BesOld"), visit("000005", "P2", "3", "2019-01-01 08:00", "2019-01-01 09:00", "", "Lund")));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000006", "P2", "1", "", "", "", "Lund")));
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000007", "P3", "3", "2020-01-01 08:00", "2020-01-01 09:00", "", "Anonymiserad")));
        QVERIFY(t.exec(QStringLiteral("UPDATE BesArc SET ENAMN = NULL WHERE ID = '000007'")));
        // A row without a name is not counted, but goes with its person's other rows.
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000009", "P1", "3", "2020-03-01 08:00", "2020-03-01 09:00")));
        QVERIFY(t.exec(QStringLiteral("UPDATE BesArc SET ENAMN = NULL WHERE ID = '000009'")));
        AutoJobSettings s;
        s.anonymizeArchive = true;
        SetAutoJobs(s);
        QCOMPARE(AutoAnonymize(true, false), 3);
        // Only the anonymisation is on: the start-up run asks nothing.
        int questions = 0;
        QVERIFY(ConfirmAutomaticChanges([&](const QString&) { return ++questions > 100; }));
        QCOMPARE(questions, 0);
        QVERIFY(prompter_.asked().isEmpty());
        const QString anonymised = QStringLiteral("Anonymiserad|||||||3");
        QCOMPARE(t.rows(QStringLiteral("SELECT ENAMN, FNAMN, FORETAG, PERSONNR, NR, REGNR, EXTRA, STATUS FROM BesArc "
                                       "WHERE ID_PERSON IN ('P1','P2') ORDER BY ID")),
                 (QStringList { anonymised, anonymised, anonymised, anonymised }));
        QCOMPARE(t.rows(QStringLiteral("SELECT ENAMN FROM BesArc WHERE ID = '000007'")), QStringList { "<null>" });
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ENAMN FROM BesOld ORDER BY ID")),
                 (QStringList { "000003|Anonymiserad", "000005|Lund" }));
        QCOMPARE(t.rows(QStringLiteral("SELECT ENAMN, EXTRA FROM Besokare")), QStringList { "Lund|x" });
        QCOMPARE(AutoAnonymize(true, false), 0);
        // The words tables find the rows as they are now, also after a later
        // change on the connection the job ran on.
        QVERIFY(QSqlQuery(frmDbLite()->ADOConnection1()).exec(QStringLiteral("UPDATE BesArc SET FNAMN = 'Nils Erik' WHERE ID = '000001'")));
        for (const char* table : { "BesArc", "BesOld" }) {
            const QString differs = wordsBesideAFreshBuild(t, QLatin1String(table));
            QVERIFY2(differs.isEmpty(), qPrintable(QLatin1String(table) + QStringLiteral(": ") + differs));
        }

        // One row by hand: anonymised once, then left alone.
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000008", "P4", "3", "2020-01-01 08:00", "2020-01-01 09:00")));
        Dataset rows;
        QVERIFY(rows.open(frmDbLite()->ADOConnection1(),
                          SqlStatement(QStringLiteral("select * from [BesArc] where [ID] = ?"), { QStringLiteral("000008") })));
        QVERIFY(AnonymizeRow(rows));
        QVERIFY(!AnonymizeRow(rows));
        QCOMPARE(t.rows(QStringLiteral("SELECT ENAMN, FNAMN FROM BesArc WHERE ID = '000008'")), QStringList { "Anonymiserad|" });
    }

    // The user's rule picks the persons; each of them loses every archived
    // row, also those outside the rule.
    void anonymiseFollowsTheUsersRule_data() { DbHarness::addEngineRows(); }
    void anonymiseFollowsTheUsersRule()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000001", "P5", "3", "2020-01-01 08:00", "2020-01-01 09:00")));
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000002", "P5", "3", "2020-02-01 08:00", "2020-02-01 09:00")));
        QVERIFY(t.insert(QStringLiteral("BesArc"), visit("000003", "P6", "3", "2020-01-01 08:00", "2020-01-01 09:00")));
        QVERIFY(t.exec(QStringLiteral("UPDATE BesArc SET FORETAG = 'Annan' WHERE ID IN ('000002', '000003')")));
        desk_.rules = SqlStatement(QStringLiteral("foretag = ?"), { QStringLiteral("Firma") });
        AutoJobSettings s;
        s.anonymizeArchive = true;
        SetAutoJobs(s);
        QCOMPARE(AutoAnonymize(true, false), 1);
        QCOMPARE(AutoAnonymize(false, false), 0);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, ENAMN, FORETAG FROM BesArc ORDER BY ID")),
                 (QStringList { "000001|Anonymiserad|", "000002|Anonymiserad|", "000003|Berg|Annan" }));
    }

    // The start-up question: its text, and nothing runs without a Yes.
    void question()
    {
        QCOMPARE(AutomaticChangesQuestion(3, -1, 0),
                 QStringLiteral("Automatiska förändringar i databasen.\r\n\r\nUtcheckningar: 3\r\nAnonymiseringar: 0\r\n"
                                "\r\nVill du utföra dessa nu?"));
    }
    void confirm_data() { DbHarness::addEngineRows(); }
    void confirm()
    {
        ZZ_OPEN_MODULE_DB(t);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(t.insert(QStringLiteral("Besokare"),
                             visit(QStringLiteral("00000%1").arg(i), QStringLiteral("00000%1").arg(i), "2", "2024-05-09 08:00")));
        AutoJobSettings s = onlyCheckout(QStringLiteral("23:59"));
        s.anonymizeArchive = true;
        SetAutoJobs(s);
        QStringList questions;
        bool answer = false;
        const DataQuestion ask = [&](const QString& question) {
            questions << question;
            return answer;
        };
        QVERIFY(!ConfirmAutomaticChanges(ask));
        QCOMPARE(questions, QStringList { AutomaticChangesQuestion(3, -1, 0) });
        QCOMPARE(t.count(QStringLiteral("Besokare"), QStringLiteral("STATUS = '2'")), 3);
        // No one to ask answers No as well.
        QVERIFY(!ConfirmAutomaticChanges({}));
        QCOMPARE(t.count(QStringLiteral("Besokare"), QStringLiteral("STATUS = '2'")), 3);
        answer = true;
        QVERIFY(ConfirmAutomaticChanges(ask));
        QCOMPARE(questions.size(), 2);
        QCOMPARE(t.count(QStringLiteral("Besokare"), QStringLiteral("STATUS = '3'")), 3);
        // Nothing to do any more: no question.
        questions.clear();
        QVERIFY(!ConfirmAutomaticChanges(ask));
        QVERIFY(questions.isEmpty());
        QVERIFY(prompter_.asked().isEmpty());
    }

    // An answer given after midnight runs what the question counted: the
    // visits of the day the question was asked on stay checked in.
    void confirmAcrossMidnight_data() { DbHarness::addEngineRows(); }
    void confirmAcrossMidnight()
    {
        ZZ_OPEN_MODULE_DB(t);
        for (int i = 1; i <= 3; ++i)
            QVERIFY(t.insert(QStringLiteral("Besokare"),
                visit(QStringLiteral("00000%1").arg(i), QStringLiteral("00000%1").arg(i), "2",
                    "2024-05-09 08:00")));
        for (int i = 4; i <= 5; ++i)
            QVERIFY(t.insert(QStringLiteral("Besokare"),
                visit(QStringLiteral("00000%1").arg(i), QStringLiteral("00000%1").arg(i), "2",
                    "2024-05-10 08:00")));
        SetAutoJobs(onlyCheckout(QStringLiteral("23:00")));
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(23, 59, 50)));
        QStringList questions;
        QVERIFY(ConfirmAutomaticChanges([&](const QString& question) {
            questions << question;
            Clock::setFixed(QDateTime(QDate(2024, 5, 11), QTime(0, 0, 20)));
            return true;
        }));
        QCOMPARE(questions, QStringList { AutomaticChangesQuestion(3, -1, -1) });
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, STATUS FROM Besokare ORDER BY ID")),
            (QStringList { "000001|3", "000002|3", "000003|3", "000004|2", "000005|2" }));
    }

    // One holder at a time; the holder renews; a released or expired lease
    // can be taken by another.
    void lease_data() { DbHarness::addEngineRows(); }
    void lease()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(TakeJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-a"), &why), qPrintable(why));
        QVERIFY(!TakeJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-b"), &why));
        QVERIFY(TakeJobLease(t.db(), QStringLiteral("AutoCheckout"), QStringLiteral("desk-b"), &why));
        QVERIFY(TakeJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-a"), &why));
        ReleaseJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-b")); // not b's
        QVERIFY(!TakeJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-b"), &why));
        ReleaseJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-a"));
        QVERIFY(TakeJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-b"), &why));
        // A holder that went away: its lease expires.
        Clock::setFixed(Clock::currentDateTime().addMSecs(kJobLeaseMs + 1000));
        QVERIFY(TakeJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-a"), &why));
        QVERIFY(TakeJobLease(t.db(), QStringLiteral("AutoCheckout"), QStringLiteral("desk-a"), &why));
    }

    // A lease left by a process of this computer that is gone (killed) is
    // taken over at once; a live process's, or another computer's, is not.
    void leaseOfAGoneProcess_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("computer"); // "this" or another's name
        QTest::addColumn<bool>("processGone");
        QTest::addColumn<bool>("takenOver");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "this computer, process gone")) << e << "this" << true << true;
            QTest::newRow(qPrintable(n + "this computer, process running")) << e << "this" << false << false;
            QTest::newRow(qPrintable(n + "another computer")) << e << "desk-9" << true << false;
        }
    }
    void leaseOfAGoneProcess()
    {
        QFETCH(QString, computer);
        QFETCH(bool, processGone);
        QFETCH(bool, takenOver);
        ZZ_OPEN_MODULE_DB(t);
        qint64 pid = QCoreApplication::applicationPid() == 1 ? 2 : 1; // running as long as the machine
        if (processGone) {
            // Its id taken while it runs: Qt forgets it once the process has ended.
            QProcess ended;
            ended.start(QStringLiteral("true"), QStringList());
            QVERIFY(ended.waitForStarted());
            pid = ended.processId();
            QVERIFY(ended.waitForFinished());
            QVERIFY(pid > 0 && ::kill(pid_t(pid), 0) != 0);
        }
        const QString host = computer == u"this" ? QSysInfo::machineHostName().left(40) : computer;
        const QString left = QStringLiteral("%1:%2:00ff").arg(host).arg(pid);
        QVERIFY(TakeJobLease(t.db(), QStringLiteral("AutoCheckout"), left));
        QCOMPARE(HolderProcessIsGone(left), takenOver);
        QCOMPARE(TakeJobLease(t.db(), QStringLiteral("AutoCheckout"), JobLeaseHolder()), takenOver);
        QCOMPARE(JobLeaseHolderOf(t.db(), QStringLiteral("AutoCheckout")), takenOver ? JobLeaseHolder() : left);
    }

    // A run that finds another holder's lease on work it has says which job
    // and holder kept it, instead of reporting the work done.
    void runSaysWhoHoldsTheLease_data() { DbHarness::addEngineRows(); }
    void runSaysWhoHoldsTheLease()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000001", "000001", "3", "2024-01-02 08:00", "2024-01-02 09:00")));
        QVERIFY(TakeJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("desk-9:1:00ff")));
        const AutoJobRun run = RunAutomaticChangesOn(frmDbLite()->ADOConnection1(), onlyArchive(60), SqlStatement(),
                                                     QStringLiteral("anna"));
        QVERIFY(run.error.isEmpty());
        QCOMPARE(run.archived, 0);
        QCOMPARE(run.heldElsewhere, QStringList { QStringLiteral("AutoArchive (desk-9:1:00ff)") });
        QCOMPARE(t.count(QStringLiteral("Besokare")), 1);

        // The hourly run, which nobody watches, says it in the log.
        SetAutoJobs(onlyArchive(60));
        const QString written = hourlyRunLog();
        QVERIFY2(written.contains(QStringLiteral("Automatiska jobb: jobbet körs av en annan dator: AutoArchive (desk-9:1:00ff)")),
                 qPrintable(written));
        QCOMPARE(t.count(QStringLiteral("Besokare")), 1);
    }

    // The archive moves its rows a batch per transaction. A second process
    // runs it and is killed (SIGKILL: no rollback, no lease given back) in
    // the middle of its third batch, held there by a lock of the test's: on
    // SQLite a reader, so that the batch cannot commit; on MariaDB a row of
    // the archive that the batch's copy has to wait for. Afterwards every
    // row is in exactly one of the tables, once, the two batches done are
    // whole and the third is undone; the next run takes the dead run's
    // lease at once and finishes the work.
    void killedArchiveLosesNothing_data() { DbHarness::addEngineRows(); }
    void killedArchiveLosesNothing()
    {
        ZZ_OPEN_MODULE_DB(t);
        constexpr int batch = 5000; // the job's
        constexpr int rows = 4 * batch;
        for (int first = 1; first <= rows; first += 500) {
            QStringList values;
            for (int i = first; i < first + 500; ++i)
                values << QStringLiteral("('%1','%1','3','2024-01-02 08:00','2024-01-02 09:00')").arg(i, 6, 10, QLatin1Char('0'));
            QSqlQuery q(t.db());
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO Besokare (ID, ID_PERSON, STATUS, CHECKIN, CHECKUT) VALUES ")
                            + values.join(u',')),
                     qPrintable(q.lastError().text()));
        }
        const bool sqlite = t.harness().engine() == Engine::Sqlite;
        const QString journal = t.db().databaseName() + QStringLiteral("-journal");
        const qint64 inThirdBatch
            = t.rows(QStringLiteral("SELECT ID_Visit FROM Besokare ORDER BY ID_Visit")).value(2 * batch + batch / 2).toLongLong();
        QSqlQuery hold(t.db());
        if (!sqlite) {
            QVERIFY(t.db().transaction());
            QVERIFY2(hold.exec(QStringLiteral("INSERT INTO BesArc (ID, ID_Visit) VALUES ('lock', %1)").arg(inThirdBatch)),
                     qPrintable(hold.lastError().text()));
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--archive"), DbSource });
        QVERIFY(child.waitForStarted());
        int steps = 0; // batches done
        auto readSteps = [&] {
            child.waitForReadyRead(50);
            steps += int(child.readAllStandardOutput().count('.'));
        };
        while (steps < 2 && child.state() == QProcess::Running)
            readSteps();
        if (sqlite) {
            QVERIFY(t.db().transaction());
            QVERIFY(hold.exec(QStringLiteral("SELECT COUNT(*) FROM Besokare")) && hold.next());
        }
        // The child is inside its third batch and cannot get past the lock.
        auto stuck = [&] {
            if (sqlite)
                return QFile::exists(journal);
            return t.count(QStringLiteral("information_schema.PROCESSLIST"),
                           QStringLiteral("INFO LIKE '%BesArc%' AND DB = DATABASE() AND ID <> CONNECTION_ID()"))
                == 1;
        };
        QElapsedTimer waited;
        waited.start();
        while (!stuck() && child.state() == QProcess::Running && waited.elapsed() < 60000)
            readSteps();
        QTest::qWait(300);
        readSteps();
        QVERIFY2(child.state() == QProcess::Running, qPrintable(QString::fromLocal8Bit(child.readAllStandardError())));
        QVERIFY(stuck());
        QCOMPARE(steps, 2);
        child.kill();
        QVERIFY(child.waitForFinished());
        if (sqlite)
            QVERIFY(QFile::exists(journal)); // the batch was left half done
        hold = QSqlQuery(t.db());
        if (sqlite) {
            QVERIFY(t.db().commit());
        } else {
            QVERIFY(t.db().rollback());
            // The server undoes the dead client's batch once it finds the client gone.
            waited.restart();
            while (t.count(QStringLiteral("information_schema.PROCESSLIST"), QStringLiteral("INFO LIKE 'INSERT INTO `BesArc`%'")) > 0
                   && waited.elapsed() < 60000)
                QTest::qWait(50);
        }

        QCOMPARE(t.count(QStringLiteral("Besokare")), rows - 2 * batch);
        QCOMPARE(t.count(QStringLiteral("BesArc")), 2 * batch);
        QCOMPARE(t.rows(QStringLiteral("SELECT COUNT(DISTINCT ID_Visit) FROM (SELECT ID_Visit FROM Besokare UNION ALL "
                                       "SELECT ID_Visit FROM BesArc) v"))
                     .value(0)
                     .toInt(),
                 rows);

        SetAutoJobs(onlyArchive(60));
        QCOMPARE(AutoArchive(false, false), rows - 2 * batch);
        QCOMPARE(t.count(QStringLiteral("Besokare")), 0);
        QCOMPARE(t.count(QStringLiteral("BesArc")), rows);
        QCOMPARE(t.rows(QStringLiteral("SELECT COUNT(DISTINCT ID_Visit) FROM BesArc")).value(0).toInt(), rows);
    }

    // A job whose lease another workstation holds leaves its rows alone.
    void jobWaitsForTheLease_data() { DbHarness::addEngineRows(); }
    void jobWaitsForTheLease()
    {
        ZZ_OPEN_MODULE_DB(t);
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000001", "000001", "3", "2024-01-02 08:00", "2024-01-02 09:00")));
        QVERIFY(TakeJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("other-desk")));
        SetAutoJobs(onlyArchive(60));
        QCOMPARE(AutoArchive(false, false), 0);
        QCOMPARE(t.count(QStringLiteral("Besokare")), 1);
        ReleaseJobLease(t.db(), QStringLiteral("AutoArchive"), QStringLiteral("other-desk"));
        QCOMPARE(AutoArchive(false, false), 1);
    }

    // The hourly run: on a thread with its own connection, no progress shown.
    void backgroundRun_data() { DbHarness::addEngineRows(); }
    void backgroundRun()
    {
        ZZ_OPEN_MODULE_DB(t);
        for (int i = 1; i <= 20; ++i)
            QVERIFY(t.insert(QStringLiteral("Besokare"),
                             visit(QStringLiteral("0000%1").arg(i, 2, 10, QLatin1Char('0')), QString::number(i), "3",
                                   "2024-01-02 08:00", "2024-01-02 09:00")));
        QVERIFY(t.insert(QStringLiteral("Besokare"), visit("000099", "99", "2", "2024-05-01 08:00")));
        AutoJobSettings s = onlyArchive(60);
        s.autoCheckout = true;
        SetAutoJobs(s);
        StartAutomaticChangesThread();
        QVERIFY(WaitForAutomaticChanges(60000));
        QCOMPARE(t.count(QStringLiteral("BesArc")), 20);
        QCOMPARE(t.rows(QStringLiteral("SELECT ID, STATUS, CHECKUT, ChangedUser FROM Besokare")),
                 QStringList { "000099|3|2024-05-01 23:59|anna" });
        QVERIFY(progress_.titles.isEmpty());
        QVERIFY(frmDbLite()->isConnected());
    }

    // A job of several batches shows its progress: the window a step per
    // batch, and a run nobody watches (the hourly run) a line in the log
    // with the rows done; a job of one batch leaves the log alone.
    void progressOfALongJob_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<int>("rows");
        for (const Engine engine : DbHarness::engines()) {
            const QString name = DbHarness::engineName(engine);
            QTest::newRow(qPrintable(name + " three batches")) << engine << 12000;
            QTest::newRow(qPrintable(name + " one batch")) << engine << 40;
        }
    }
    void progressOfALongJob()
    {
        QFETCH(int, rows);
        ZZ_OPEN_MODULE_DB(t);
        auto fill = [&] {
            for (int first = 1; first <= rows; first += 500) {
                QStringList values;
                for (int i = first; i < qMin(first + 500, rows + 1); ++i)
                    values << QStringLiteral("('%1','%1','3','2024-01-02 08:00','2024-01-02 09:00')").arg(i, 6, 10, QLatin1Char('0'));
                QVERIFY(t.exec(QStringLiteral("INSERT INTO Besokare (ID, ID_PERSON, STATUS, CHECKIN, CHECKUT) VALUES ")
                               + values.join(u',')));
            }
        };
        const int batches = (rows + 4999) / 5000;
        fill();
        SetAutoJobs(onlyArchive(60));
        QCOMPARE(AutoArchive(false, true), rows);
        QCOMPARE(progress_.titles, QStringList { "Automatisk arkivering..." });
        QCOMPARE(progress_.maximums, QList<int> { batches });
        QCOMPARE(progress_.steps, batches);
        QCOMPARE(progress_.closes, 1);

        fill();
        const QString written = hourlyRunLog();
        QCOMPARE(t.count(QStringLiteral("Besokare")), 0);
        const QString line = QStringLiteral("Automatiska jobb: Automatisk arkivering: %1 rader klara").arg(rows);
        QVERIFY2(written.contains(line) == (batches > 1), qPrintable(written));
        QCOMPARE(progress_.steps, batches); // no window for the hourly run
    }
};

namespace {

// The archive run the kill test kills: one dot per batch moved, and a pause
// after each in which the test can take its lock.
class DottedProgress : public ProgressHooks {
public:
    void progressStep() override
    {
        std::fputc('.', stdout);
        std::fflush(stdout);
        QThread::msleep(500);
    }
};

int archiveRun(const QString& dataSource)
{
    DottedProgress progress;
    DataHooks::installProgress(&progress);
    setToday(QDate(2024, 5, 11));
    DbSource = dataSource;
    QString why;
    if (!OpenDatabase(&why)) {
        std::fprintf(stderr, "%s\n", qPrintable(why + ReportMainDbErrors()));
        return 1;
    }
    SetAutoJobs(onlyArchive(60));
    AutoArchive(false, true);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().value(1) == QLatin1String("--archive"))
        return archiveRun(app.arguments().value(2));
    TestAutoJobs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_autojobs.moc"
