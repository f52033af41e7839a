// Areas and their responsibles on both engines: the lookups, keeping a
// recipient's relations in step, the responsibles in each of their forms,
// and the schema check and repair.
#include "access/areas.h"

#include "data/dbmodule.h"
#include "data/dbschema.h"
#include "data/notes.h"
#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

// The new row's key is read from q, the same query object that ran the insert, which is why q is
// handed to run.
int addArea(const QSqlDatabase& db, const QString& name)
{
    QSqlQuery q;
    run(db, QStringLiteral("INSERT INTO Area (AreaName) VALUES (?)"), { name }, &q);
    return q.lastInsertId().toInt();
}

// The last name is fixed to 'Ek', so rows differ in id, first name and address alone.
bool addRecipient(const QSqlDatabase& db, const QString& id, const QString& fnamn, const QString& email)
{
    return run(db, QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, FNAMN, ENAMN, Email) VALUES (?, ?, 'Ek', ?)"),
               { id, fnamn, email });
}

bool relate(const QSqlDatabase& db, int area, const QString& recipient, const QString& properties = QString())
{
    return run(db, QStringLiteral("INSERT INTO AreaRelation (AreaID, AreaMotID, AreaRelationProperties) VALUES (?, ?, ?)"),
               { area, recipient, properties });
}

// Makes two id lists comparable whatever their order: empty items are dropped, so a closing tab
// makes no difference, and "2\t1\t" and "1\t2" both become "1,2". The sort is by text, not by
// number, which is enough when both sides pass through here.
QString sortedTabs(const QString& list)
{
    QStringList items = list.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
    items.sort();
    return items.join(QLatin1Char(','));
}

} // namespace

class TestAreas : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Created in initTestCase around the address of prompter_. It is declared after prompter_ and
    // so is destroyed before it.
    std::unique_ptr<Prompt::Scope> prompt_;

    // Opens the module on the test database, then creates the schema. CreateAreaSchema takes no
    // connection and so depends on the open done just before. On failure the reason goes to the
    // log and the caller's QVERIFY stops the test.
    bool openAreas(const DbHarness::TestDatabase& t)
    {
        QString why;
        if (!openModuleOn(t, &why)) {
            qWarning() << why;
            return false;
        }
        return CreateAreaSchema();
    }

private slots:
    void initTestCase() { prompt_ = std::make_unique<Prompt::Scope>(&prompter_); }
    // Connection, source, column cache and the in-use switch are global and would leak into the
    // next row. The schema test, for one, expects AreasInUse() to be false before its repair,
    // while CreateAreaSchema leaves it true.
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
        VisitColumnCache.clear();
        SetAreasInUse(false);
    }

    void lookups_data() { DbHarness::addEngineRows(); }
    void lookups()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(openAreas(t));
        const QSqlDatabase db = t.db();
        const int north = addArea(db, QStringLiteral("Norr"));
        addArea(db, QStringLiteral("Lab"));
        // A second area of the same name. The list is keyed by name, so one "Lab" is expected,
        // with the later id: with ids 1, 2 and 3 the answer is "Lab=3\tNorr=1\t", sorted by name
        // although Norr was added first.
        const int lab2 = addArea(db, QStringLiteral("Lab"));
        QVERIFY(relate(db, north, QStringLiteral("m1")));

        QCOMPARE(GetAreaList(), QStringLiteral("Lab=%1\tNorr=%2\t").arg(lab2).arg(north));
        QCOMPARE(GetAreaName(north), QStringLiteral("Norr"));
        QCOMPARE(GetAreaName(9999), QString());
        QVERIFY(AreaHasResponsible(north));
        QVERIFY(!AreaHasResponsible(lab2));
    }

    // Relations follow the list: extra ones go, missing ones come, an empty
    // list clears them; an id with a quote is data.
    void recipientAreasFollowTheList_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("recipient");
        for (auto e : DbHarness::engines()) {
            QTest::newRow(qPrintable(DbHarness::engineName(e) + "/plain")) << e << QStringLiteral("m1");
            QTest::newRow(qPrintable(DbHarness::engineName(e) + "/quote")) << e << QStringLiteral("o'brien");
        }
    }
    void recipientAreasFollowTheList()
    {
        QFETCH(QString, recipient);
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(openAreas(t));
        const QSqlDatabase db = t.db();
        const int a = addArea(db, QStringLiteral("A")), b = addArea(db, QStringLiteral("B")),
                  c = addArea(db, QStringLiteral("C"));
        // A relation of somebody else, in an area the recipient also gets. It must survive each
        // change, which the last count checks.
        QVERIFY(relate(db, a, QStringLiteral("other")));

        // Starts from no relations, so both areas are inserted. The order of the plain id list is
        // not relied on, hence sortedTabs in the comparison.
        QVERIFY(SetRecipientAreas(recipient, QStringLiteral("%1\t%2\t").arg(a).arg(b)));
        QCOMPARE(sortedTabs(GetRecipientAreas(recipient, QString())), sortedTabs(QStringLiteral("%1\t%2").arg(a).arg(b)));
        // Goes from A and B to B and C: A is removed, C added and B kept. The count of 2 further
        // down shows that B was not stored a second time.
        QVERIFY(SetRecipientAreas(recipient, QStringLiteral("%1\t%2\t").arg(b).arg(c)));
        // With AreaNameID=1 the answer is name=id pairs instead of bare ids.
        QCOMPARE(GetRecipientAreas(recipient, QStringLiteral("AreaNameID=1\t")),
                 QStringLiteral("B=%1\tC=%2\t").arg(b).arg(c));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM AreaRelation WHERE AreaMotID = ?"), { recipient }), 2);
        QVERIFY(SetRecipientAreas(recipient, QString()));
        QCOMPARE(GetRecipientAreas(recipient, QString()), QString());
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM AreaRelation")), 1); // the other recipient's
    }

    void responsiblesInEachForm_data() { DbHarness::addEngineRows(); }
    void responsiblesInEachForm()
    {
        ZZ_OPEN_TEST_DB(t);
        QVERIFY(openAreas(t));
        const QSqlDatabase db = t.db();
        const int area = addArea(db, QStringLiteral("Lab"));
        // The address itself holds a semicolon, the character that also separates the fields of
        // the nested record read below.
        QVERIFY(addRecipient(db, QStringLiteral("m1"), QStringLiteral("Åsa"), QStringLiteral("asa@example.se;b@example.se")));
        QVERIFY(addRecipient(db, QStringLiteral("m2"), QStringLiteral("Örjan"), QStringLiteral("orjan@example.se")));
        QVERIFY(relate(db, area, QStringLiteral("m1")));
        // This property keeps the address out of the answer: m2 has an e-mail in its row, yet
        // Email reads back empty below while the name is still there.
        QVERIFY(relate(db, area, QStringLiteral("m2"), QStringLiteral("NoApproveRequest=1;")));

        QCOMPARE(GetAreaResponsibles(area, QStringLiteral("idOnly=1\t")), QStringLiteral("m1\tm2\t"));
        // The expected text is built with RecipientDisplayName, so the test does not depend on how
        // a name is put together.
        QCOMPARE(GetAreaResponsibles(area, QStringLiteral("MotNames=1\t")),
                 RecipientDisplayName(QStringLiteral("m1")) + "\t" + RecipientDisplayName(QStringLiteral("m2")) + "\t");
        // Without options the answer is a record in a record: the outer key is the recipient's id
        // and its value holds the fields parted by semicolons. SemicolonsToTabs turns that value
        // into an ordinary record that GetRecordValue can read.
        const QString all = GetAreaResponsibles(area, QString());
        const QString first = SemicolonsToTabs(GetRecordValue(QStringLiteral("m1"), all));
        const QString second = SemicolonsToTabs(GetRecordValue(QStringLiteral("m2"), all));
        QCOMPARE(GetRecordValue(QStringLiteral("FNAMN"), first), QStringLiteral("Åsa"));
        QCOMPARE(GetRecordValue(QStringLiteral("Email"), second), QString());
        QCOMPARE(GetRecordValue(QStringLiteral("FNAMN"), second), QStringLiteral("Örjan"));
        QCOMPARE(GetAreaResponsibles(area + 100, QString()), QString());
    }

    // The report names a missing table with "*" and still lists the visit
    // tables' missing columns; the repair makes the quiet check pass.
    void schemaReportAndRepair_data() { DbHarness::addEngineRows(); }
    void schemaReportAndRepair()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        // Opened without openAreas, which would create the schema before its absence could be
        // tested.
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(run(t.db(), QStringLiteral("DROP TABLE IF EXISTS AreaRelation")));
        QVERIFY(!AreaTablesExist());
        QString report;
        QVERIFY(!CheckAreaSchema(report));
        QCOMPARE(GetRecordValue(QStringLiteral("AreaRelation"), report), QStringLiteral("*"));
        QCOMPARE(GetRecordValue(QStringLiteral("besokare"), report),
                 QStringLiteral("AreaID;AreaName;AreaApproveMotID;AreaApproveDate;AreaApproveUser"));

        // Checking has not switched areas on; the repair does that, as the next lines show.
        QVERIFY(!AreasInUse());
        QVERIFY(CreateAreaSchema());
        QVERIFY(AreasInUse());
        QVERIFY(AreaTablesExist());
        // The report is passed by reference, so it is emptied to make sure that the final
        // comparison sees nothing but the second check's output.
        report.clear();
        QVERIFY(CheckAreaSchema(report));
        QCOMPARE(report, QString());
    }
};

QTEST_GUILESS_MAIN(TestAreas)
#include "test_areas.moc"
