// New person ids, visitor numbers and group ids: they take every visit table
// into account, rows written past the counter, the six-digit limit, and two
// workstations registering at the same moment never get the same id.
#include "data/connections.h"
#include "data/sqltoolbox.h"
#include "data/visitids.h"
#include "data/visitmoves.h"
#include "data/visitrows.h"
#include "visitfixture.h"

#include "foundation/records.h"

#include <QSet>
#include <QThread>
#include <QtTest>

#include <atomic>

using namespace DbModuleTest;
using namespace VisitTest;
using DbHarness::Engine;

namespace {

// One workstation registering visitors as fast as it can on its own connection.
struct Workstation {
    QStringList personIds;
    QStringList visitNumbers;
    QList<int> groupIds;
    QString error;
};

void registerVisitors(const QString& connectionName, int visitors, std::atomic<int>& ready, Workstation& out)
{
    ThreadConnection connection(connectionName);
    if (!connection.isOpen()) {
        out.error = connection.error();
        ++ready;
        return;
    }
    const QSqlDatabase db = connection.database();
    ++ready;
    while (ready.load() < 2)
        QThread::yieldCurrentThread();
    for (int i = 0; i < visitors; ++i) {
        QString person;
        QString number;
        QString error;
        if (!AllocatePersonId(db, person, &error) || !AllocateVisitNumber(db, number, &error)) {
            out.error = error;
            return;
        }
        if (i % 10 == 0) {
            int group = 0;
            if (!AllocateGroupId(db, group, &error)) {
                out.error = error;
                return;
            }
            out.groupIds << group;
        }
        if (!run(db, QStringLiteral("INSERT INTO Besokare (ID, ID_PERSON, ENAMN) VALUES (?, ?, ?)"),
                 { number, person, QStringLiteral("Besökare") }, nullptr, &error)) {
            out.error = error;
            return;
        }
        out.personIds << person;
        out.visitNumbers << number;
    }
}

int distinct(const QStringList& list) { return int(QSet<QString>(list.cbegin(), list.cend()).size()); }

} // namespace

class TestVisitIds : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        Clock::setFixed(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    }
    void init() { prompter_.clear(); }
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
    }

    // Two workstations, each on its own connection, register at the same
    // moment: every visitor gets a person id, a visitor number and (every
    // tenth) a group id that no other visitor has, above the earlier visits.
    void idRace_data() { DbHarness::addEngineRows(); }
    void idRace()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(insertVisit(t.db(), "BesOld", visit("000020", "000010", "3")));
        constexpr int kEach = 150;
        std::atomic<int> ready = 0;
        Workstation a;
        Workstation b;
        std::unique_ptr<QThread> first(QThread::create(registerVisitors, t.connectionName(), kEach, std::ref(ready), std::ref(a)));
        std::unique_ptr<QThread> second(QThread::create(registerVisitors, t.connectionName(), kEach, std::ref(ready), std::ref(b)));
        first->start();
        second->start();
        QVERIFY(first->wait(QDeadlineTimer(300000)));
        QVERIFY(second->wait(QDeadlineTimer(300000)));
        QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
        QVERIFY2(b.error.isEmpty(), qPrintable(b.error));

        const QStringList persons = a.personIds + b.personIds;
        const QStringList numbers = a.visitNumbers + b.visitNumbers;
        QCOMPARE(persons.size(), 2 * kEach);
        QCOMPARE(distinct(persons), 2 * kEach);
        QCOMPARE(distinct(numbers), 2 * kEach);
        QList<int> groups = a.groupIds + b.groupIds;
        QCOMPARE(int(QSet<int>(groups.cbegin(), groups.cend()).size()), int(groups.size()));
        QCOMPARE(*std::min_element(persons.cbegin(), persons.cend()), QStringLiteral("000011"));
        QCOMPARE(*std::min_element(numbers.cbegin(), numbers.cend()), QStringLiteral("000021"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(DISTINCT ID_PERSON) FROM Besokare")), 2 * kEach);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(DISTINCT ID) FROM Besokare")), 2 * kEach);
    }

    // The first id of a kind is one more than the largest of all three
    // visit tables; the "nopers" placeholder and short ids do not confuse it.
    void firstIds_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("nextNumber");
        QTest::addColumn<QString>("nextPerson");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "empty database")) << e << "" << "" << "" << "000001" << "000001";
            QTest::newRow(qPrintable(n + "earlier visits only")) << e << "BesOld" << "000300" << "000041" << "000301" << "000042";
            QTest::newRow(qPrintable(n + "archive only")) << e << "BesArc" << "000107" << "000099" << "000108" << "000100";
            QTest::newRow(qPrintable(n + "placeholder person")) << e << "Besokare" << "000005" << "nopers" << "000006" << "000001";
            QTest::newRow(qPrintable(n + "short ids")) << e << "Besokare" << "42" << "7" << "000043" << "000008";
        }
    }
    void firstIds()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, table);
        QFETCH(QString, number);
        QFETCH(QString, person);
        QFETCH(QString, nextNumber);
        QFETCH(QString, nextPerson);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        if (!table.isEmpty())
            QVERIFY2(insertVisit(t.db(), table, visit(number, person, "3"), &why), qPrintable(why));
        QString visitNumber;
        QString personId;
        QVERIFY2(NextVisitNumber(visitNumber), qPrintable(LastVisitError()));
        QVERIFY2(NextPersonId(personId), qPrintable(LastVisitError()));
        QCOMPARE(visitNumber, nextNumber);
        QCOMPARE(personId, nextPerson);
    }

    // Every value is handed out once, also when no row is written with it;
    // a row written past the counter (an import, an older program at another
    // workstation) is never handed out again.
    void rowsWrittenPastTheCounter_data() { DbHarness::addEngineRows(); }
    void rowsWrittenPastTheCounter()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QString id;
        QVERIFY(NextPersonId(id));
        QCOMPARE(id, QStringLiteral("000001"));
        QVERIFY(NextPersonId(id));
        QCOMPARE(id, QStringLiteral("000002"));
        QVariantMap row = visit("000060", "000050", "0");
        row.insert(QStringLiteral("ID_Group"), 9);
        QVERIFY(insertVisit(t.db(), "Besokare", row));
        QVERIFY(NextPersonId(id));
        QCOMPARE(id, QStringLiteral("000051"));
        QString number;
        QVERIFY(NextVisitNumber(number));
        QCOMPARE(number, QStringLiteral("000061"));
        QCOMPARE(NextGroupId(), 10);
        QCOMPARE(NextGroupId(), 11);
        QVERIFY(NextIdVisit() > 0);
    }

    // The counter table comes with the database. Inside a caller's
    // transaction an id is part of it; a counter table lost meanwhile is made
    // again on the next id, but not inside a caller's transaction, whose work
    // the CREATE would commit on MariaDB.
    void counterTable_data() { DbHarness::addEngineRows(); }
    void counterTable()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM IdCounter")), 0);
        QString id;
        {
            SqlTransaction outer(t.db());
            QVERIFY2(AllocatePersonId(t.db(), id, &why), qPrintable(why));
            QCOMPARE(id, QStringLiteral("000001"));
            QVERIFY(InSqlTransaction(t.db()));
            QVERIFY(outer.rollback());
        }
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM IdCounter")), 0);

        QVERIFY(run(t.db(), QStringLiteral("DROP TABLE IdCounter")));
        {
            SqlTransaction outer(t.db());
            QVERIFY(insertVisit(t.db(), "Besokare", visit("000007", "000005", "0")));
            why.clear();
            QVERIFY(!AllocatePersonId(t.db(), id, &why));
            QVERIFY(!why.isEmpty());
            QVERIFY(outer.isActive());
            QVERIFY(outer.rollback());
        }
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Besokare")), 0);
        QVERIFY2(AllocatePersonId(t.db(), id, &why), qPrintable(why));
        QCOMPARE(id, QStringLiteral("000001"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM IdCounter")), 1);
    }

    // The ids hold six digits: past 999999 none is handed out (no id cut
    // down to one in use), the user is told, and no visit is written.
    void lastIdTaken_data() { DbHarness::addEngineRows(); }
    void lastIdTaken()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(insertVisit(t.db(), "Besokare", visit("000001", "999999", "0")));
        QVERIFY2(openList(QStringLiteral("Besokare"), &why), qPrintable(why));
        QString id = QStringLiteral("x");
        QVERIFY(!NextPersonId(id));
        QCOMPARE(id, QString());
        QVERIFY(LastVisitError().startsWith(QStringLiteral("Kunde inte hitta ny id_person\r\n\r\n")));
        QVERIFY(prompter_.asked().isEmpty()); // told by whoever asked for the id

        QString record = QStringLiteral("ENAMN=Sist\t");
        QVERIFY(!AddVisit(frmDbLite()->Table1, record));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Besokare")), 1);
        QCOMPARE(frmDbLite()->Table1.rowCount(), 1);
        QCOMPARE(frmDbLite()->Table1.state(), Dataset::State::Browse);
    }

    // Recipient ids: one more than the largest numeric one; none when the
    // register's ids are all names.
    void recipientIds_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("largest");
        QTest::addColumn<QString>("next");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "empty register")) << e << QStringList() << 0 << "000001";
            QTest::newRow(qPrintable(n + "numbers and names")) << e << QStringList({ "000041", "abc", "12x", "7" }) << 41 << "000042";
            QTest::newRow(qPrintable(n + "names only")) << e << QStringList({ "abc", "lund" }) << 0 << "";
            QTest::newRow(qPrintable(n + "past six digits")) << e << QStringList({ "999999" }) << 999999 << "1000000";
        }
    }
    void recipientIds()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QStringList, ids);
        QFETCH(int, largest);
        QFETCH(QString, next);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        for (const QString& id : ids)
            QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN) VALUES (?, 'x')"), { id }));
        QCOMPARE(MaxNumericRecipientId(), largest);
        QString id = QStringLiteral("x");
        QCOMPARE(NextRecipientId(id), !next.isEmpty());
        QCOMPARE(id, next);
    }
};

QTEST_GUILESS_MAIN(TestVisitIds)
#include "test_visitids.moc"
