// Register cleaning on fixtures of the four faults it mends: repeated
// visitor numbers, one person id on two people, one person under two ids,
// and a person's surplus current rows; with the rows per table before and
// after, the questions of the asking mode, and names that look like
// wildcards.
#include "reports/registercleaning.h"

#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "data/dbsettings.h"
#include "data/visitstatus.h"
#include "foundation/paths.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

QString day(int offset, const char* time = "12:00", const QDate& today = QDate::currentDate())
{
    return today.addDays(offset).toString(Qt::ISODate) + QLatin1Char(' ') + QLatin1String(time);
}

qint64 add(const QSqlDatabase& db, const QString& table, const QString& id, const QString& person, const QString& last,
    const QString& first, const QString& status = QStringLiteral("3"), const QString& giltFrom = QString(),
    const QString& giltTom = QString(), const QString& company = QString())
{
    const QString checkIn = status == u"2" || status == u"3" ? day(-5, "08:00") : QString();
    const QString checkUt = status == u"3" ? day(-5, "16:00") : QString();
    QVariantMap v = visit(id, person, status, giltFrom, checkIn, checkUt, giltTom);
    v.insert(QStringLiteral("ENAMN"), last);
    v.insert(QStringLiteral("FNAMN"), first);
    v.insert(QStringLiteral("FORETAG"), company);
    QString error;
    const qint64 key = insertVisit(db, table, v, &error);
    if (key <= 0)
        qWarning() << error;
    return key;
}

QString rowsPerTable(const QSqlDatabase& db)
{
    QStringList out;
    for (const char* table : { "Besokare", "BesOld", "BesArc" })
        out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(count(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))));
    return out.join(QStringLiteral(", "));
}

QString personOf(const QSqlDatabase& db, const QString& table, qint64 idVisit)
{
    return columnOf(db, table, idVisit, QStringLiteral("ID_PERSON"));
}

// Answers from a script, counting the questions.
class ScriptedCleaningAnswers : public CleaningObserver {
public:
    QList<CleaningAnswer> answers;
    QStringList asked;
    int errors = 0;
    CleaningAnswer next(const QString& what)
    {
        asked << what;
        return answers.isEmpty() ? CleaningAnswer::No : answers.takeFirst();
    }
    CleaningAnswer askDifferentPersons(const QString& id, const QString&, const QString& second, const QString&) override
    {
        return next(QStringLiteral("different %1 %2").arg(id, second.section(QLatin1Char('\t'), 0, 0)));
    }
    CleaningAnswer askSamePerson(const QString& id, const QString&, const QString& second, const QString&) override
    {
        return next(QStringLiteral("same %1 %2").arg(id, second.section(QLatin1Char('\t'), 0, 0)));
    }
    void rowFailed(const QString&) override { ++errors; }
};

} // namespace

class TestRegisterCleaning : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingNotices notices_;
    std::unique_ptr<NoticeScope> noticeScope_;

    bool open(const DbHarness::TestDatabase& t)
    {
        QString why;
        if (!openModuleOn(t, &why)) {
            qWarning() << why;
            return false;
        }
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        return true;
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        noticeScope_ = std::make_unique<NoticeScope>(&notices_);
        SetAppFolder(root_.path());
    }

    void duplicateFate_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("giltFrom");
        QTest::addColumn<QString>("giltTom");
        QTest::addColumn<int>("fate");
        QTest::addColumn<QString>("now");
        // One day for the rows and the time they are judged at, so that a run
        // across midnight judges them as they were written.
        const QDate today = QDate::currentDate();
        const QString now = day(0, "12:00", today);
        const auto on = [&today](int offset) { return day(offset, "12:00", today); };
        QTest::newRow("registered") << "0" << "" << "" << 2 << now;
        QTest::newRow("no status") << "" << "" << "" << 2 << now;
        QTest::newRow("booking begun") << "1" << on(-1) << on(7) << 2 << now;
        QTest::newRow("booking begun, no valid-to") << "1" << on(-1) << "" << 2 << now;
        QTest::newRow("booking to come") << "1" << on(1) << "" << 0 << now;
        QTest::newRow("booking to come, valid-to") << "1" << on(2) << on(9) << 0 << now;
        QTest::newRow("checked in") << "2" << "" << "" << 0 << now;
        QTest::newRow("checked out, valid-to passed") << "3" << "" << on(-1) << 1 << now;
        QTest::newRow("checked out, no valid-to") << "3" << "" << "" << 1 << now;
        QTest::newRow("checked out, valid tomorrow") << "3" << "" << on(1) << 0 << now;
        QTest::newRow("checked out, valid-to a date today") << "3" << "" << on(0).left(10) << 0 << now;
    }
    void duplicateFate()
    {
        QFETCH(QString, status);
        QFETCH(QString, giltFrom);
        QFETCH(QString, giltTom);
        QFETCH(int, fate);
        QFETCH(QString, now);
        QCOMPARE(DuplicateRowFate(status, giltFrom, giltTom, now), fate);
    }

    // The whole run on one register in the sure mode, tables counted before and after.
    void sureRunOnDuplicates_data() { DbHarness::addEngineRows(); }
    void sureRunOnDuplicates()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        const QSqlDatabase db = t.db();
        // Visitor numbers: 000123 three times.
        const qint64 n1 = add(db, "Besokare", "000123", "000001", "Ahl", "Bo");
        const qint64 n2 = add(db, "Besokare", "000123", "000002", "Alm", "Cia");
        const qint64 n3 = add(db, "Besokare", "000123", "000003", "Ask", "Dan");
        // One id, two people: Anna Berg and Anna Lind under 000007, with earlier visits of each.
        const qint64 berg = add(db, "Besokare", "000200", "000007", "Berg", "Anna");
        const qint64 lind = add(db, "Besokare", "000201", "000007", "Lind", "Anna");
        const qint64 oldBerg = add(db, "BesOld", "000150", "000007", "Berg", "Anna");
        const qint64 oldLind = add(db, "BesOld", "000151", "000007", "lind", "ANNA");
        // A name with wildcard characters: "B_rg" is not "Berg".
        const qint64 wild = add(db, "Besokare", "000210", "000020", "Ström", "Eva");
        const qint64 wild2 = add(db, "Besokare", "000211", "000020", "B_rg", "Eva");
        const qint64 oldStrom = add(db, "BesOld", "000160", "000020", "Ström", "Eva");
        const qint64 oldBorg = add(db, "BesOld", "000161", "000020", "Borg", "Eva");
        // One person, two ids: Olle Kvist under 000010 (no company) and 000011.
        const qint64 kvist10 = add(db, "Besokare", "000300", "000010", "Kvist", "Olle", "3", QString(), day(5));
        const qint64 kvist11 = add(db, "Besokare", "000301", "000011", "kvist", "olle", "3", QString(), QString(), "Kvist & Co");
        const qint64 oldKvist11 = add(db, "BesOld", "000170", "000011", "Kvist", "Olle");
        // An earlier visit of someone else under Karl Ek's id, found nowhere: a new person, still earlier.
        const qint64 ek = add(db, "Besokare", "000400", "000030", "Ek", "Karl", "2");
        const qint64 oldNy = add(db, "BesOld", "000180", "000030", "Ny", "Nils");
        // Surplus current rows of Per Sten (000040); the newest (000506) stays.
        const qint64 registered = add(db, "Besokare", "000500", "000040", "Sten", "Per", "0");
        const qint64 passed = add(db, "Besokare", "000501", "000040", "Sten", "Per", "3", QString(), day(-2));
        const qint64 validOn = add(db, "Besokare", "000502", "000040", "Sten", "Per", "3", QString(), day(1));
        const qint64 future = add(db, "Besokare", "000503", "000040", "Sten", "Per", "1", day(3));
        const qint64 inside = add(db, "Besokare", "000504", "000040", "Sten", "Per", "2");
        const qint64 begun = add(db, "Besokare", "000505", "000040", "Sten", "Per", "1", day(-1), day(6));
        const qint64 newest = add(db, "Besokare", "000506", "000040", "Sten", "Per", "3");
        const QString before = rowsPerTable(db);
        qInfo().noquote() << "before:" << before;
        QCOMPARE(before, QStringLiteral("Besokare 17, BesOld 6, BesArc 0"));

        RegisterCleaning cleaning(QStringLiteral("Enamn\tFnamn\t"), true, nullptr);
        cleaning.run(true, true, true, true);
        const CleaningCounts& c = cleaning.counts();
        const QString after = rowsPerTable(db);
        qInfo().noquote() << "after:" << after;
        qInfo().noquote() << QStringLiteral("renumbered %1, new persons %2, joined %3, earlier new %4, earlier moved %5, "
                                            "moved to earlier %6, deleted %7")
                                 .arg(c.renumbered).arg(c.newPersons).arg(c.joined).arg(c.earlierNewPersons)
                                 .arg(c.earlierMoved).arg(c.movedToOld).arg(c.deleted);

        // Visitor numbers: the first 000123 keeps its number, the others get new, distinct ones.
        QCOMPARE(c.renumbered, 2);
        QCOMPARE(columnOf(db, "Besokare", n1, "ID"), QStringLiteral("000123"));
        const QString id2 = columnOf(db, "Besokare", n2, "ID"), id3 = columnOf(db, "Besokare", n3, "ID");
        QVERIFY(id2 != QLatin1String("000123") && id3 != QLatin1String("000123") && id2 != id3);
        QCOMPARE(count(db, "SELECT COUNT(*) FROM Besokare WHERE ID = ?", { id2 }), 1);

        // Anna Lind leaves 000007 with her earlier visit (matched ignoring case); Anna Berg's stays.
        QCOMPARE(personOf(db, "Besokare", berg), QStringLiteral("000007"));
        const QString lindId = personOf(db, "Besokare", lind);
        QVERIFY(lindId != QLatin1String("000007"));
        QCOMPARE(personOf(db, "BesOld", oldLind), lindId);
        QCOMPARE(personOf(db, "BesOld", oldBerg), QStringLiteral("000007"));
        // "B_rg" splits off alone: the underscore matched no "Borg", which then goes its own way too.
        QCOMPARE(personOf(db, "Besokare", wild), QStringLiteral("000020"));
        QVERIFY(personOf(db, "Besokare", wild2) != QLatin1String("000020"));
        QCOMPARE(personOf(db, "BesOld", oldStrom), QStringLiteral("000020"));
        QVERIFY(personOf(db, "BesOld", oldBorg) != personOf(db, "Besokare", wild2));
        QCOMPARE(columnOf(db, "BesOld", oldBorg, "ENAMN"), QStringLiteral("Borg"));

        // Olle Kvist is one person, 000010, his earlier visit with him and the company filled in.
        QCOMPARE(personOf(db, "Besokare", kvist11), QStringLiteral("000010"));
        QCOMPARE(personOf(db, "BesOld", oldKvist11), QStringLiteral("000010"));
        QCOMPARE(columnOf(db, "Besokare", kvist10, "FORETAG"), QStringLiteral("Kvist & Co"));

        // Nils Ny's earlier visit: a new person of its own, and still an earlier visit.
        QCOMPARE(personOf(db, "Besokare", ek), QStringLiteral("000030"));
        const QString nyId = personOf(db, "BesOld", oldNy);
        QVERIFY(nyId != QLatin1String("000030") && !nyId.isEmpty());
        QCOMPARE(count(db, "SELECT COUNT(*) FROM Besokare WHERE ENAMN = 'Ny'"), 0);

        // Per Sten: the registered row and the begun booking are deleted, the
        // passed visit moves to the earlier visits, the rest stay.
        QCOMPARE(columnOf(db, "Besokare", registered, "ID"), QStringLiteral("<none>"));
        QCOMPARE(columnOf(db, "Besokare", begun, "ID"), QStringLiteral("<none>"));
        QCOMPARE(columnOf(db, "Besokare", passed, "ID"), QStringLiteral("<none>"));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM BesOld WHERE ID = '000501'"), 1);
        for (qint64 kept : { validOn, future, inside, newest })
            QCOMPARE(personOf(db, "Besokare", kept), QStringLiteral("000040"));
        QCOMPARE(c.movedToOld, 1);
        QCOMPARE(c.deleted, 2);
        QCOMPARE(after, QStringLiteral("Besokare 14, BesOld 7, BesArc 0"));
    }

    // Asking: "No" leaves the pair, "Ja till allt" answers the rest of the
    // phase, "Avbryt" ends the run after the current row and skips the later checks.
    void askingMode_data() { DbHarness::addEngineRows(); }
    void askingMode()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        const QSqlDatabase db = t.db();
        add(db, "Besokare", "000001", "000007", "Berg", "Anna");
        const qint64 lind = add(db, "Besokare", "000002", "000007", "Lind", "Anna");
        const qint64 holm = add(db, "Besokare", "000003", "000007", "Holm", "Anna");
        const qint64 falk = add(db, "Besokare", "000004", "000007", "Falk", "Anna");
        const qint64 dup = add(db, "Besokare", "000005", "000008", "Ek", "Eva", "0");
        add(db, "Besokare", "000006", "000008", "Ek", "Eva");

        ScriptedCleaningAnswers questions;
        questions.answers = { CleaningAnswer::No, CleaningAnswer::YesToAll };
        RegisterCleaning cleaning(QStringLiteral("Enamn\tFnamn\t"), false, &questions);
        cleaning.checkPersons();
        QCOMPARE(questions.asked, QStringList({ "different 000007 Lind", "different 000007 Holm" }));
        QCOMPARE(personOf(db, "Besokare", lind), QStringLiteral("000007"));
        QVERIFY(personOf(db, "Besokare", holm) != QLatin1String("000007"));
        QVERIFY(personOf(db, "Besokare", falk) != QLatin1String("000007"));
        QCOMPARE(cleaning.counts().newPersons, 2);

        // A new run: cancelled at the first question, nothing after it runs.
        QVERIFY(run(db, "UPDATE Besokare SET ID_PERSON = '000007' WHERE ENAMN <> 'Ek'"));
        ScriptedCleaningAnswers cancelling;
        cancelling.answers = { CleaningAnswer::Cancel };
        RegisterCleaning stopped(QStringLiteral("Enamn\tFnamn\t"), false, &cancelling);
        stopped.run(false, true, false, true);
        QVERIFY(stopped.cancelled());
        QCOMPARE(cancelling.asked.size(), 1);
        QCOMPARE(personOf(db, "Besokare", lind), QStringLiteral("000007"));
        QCOMPARE(columnOf(db, "Besokare", dup, "ID"), QStringLiteral("000005")); // the duplicates check did not run
    }

    // A row whose identity fields are all empty is never split or joined.
    void emptyIdentityStays_data() { DbHarness::addEngineRows(); }
    void emptyIdentityStays()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(open(t));
        const QSqlDatabase db = t.db();
        add(db, "Besokare", "000001", "000009", "Berg", "Anna");
        const qint64 blank = add(db, "Besokare", "000002", "000009", "", "");
        const qint64 blank2 = add(db, "Besokare", "000003", "000012", "", "");
        RegisterCleaning cleaning(QStringLiteral("Enamn\tFnamn\t"), true, nullptr);
        cleaning.checkPersons();
        QCOMPARE(personOf(db, "Besokare", blank), QStringLiteral("000009"));
        QCOMPARE(personOf(db, "Besokare", blank2), QStringLiteral("000012"));
        QCOMPARE(cleaning.counts().newPersons + cleaning.counts().joined, 0);
    }
};

QTEST_GUILESS_MAIN(TestRegisterCleaning)
#include "test_registercleaning.moc"
