// Recipients, errands, person status, earlier visits and group membership
// as the records dialogs write them, on SQLite and MariaDB.
#include <QtTest>

#include <QFile>
#include <QTemporaryDir>

#include "data/dbsettings.h"
#include "data/notes.h"
#include "data/visitmoves.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "records/earliervisits.h"
#include "records/errandlist.h"
#include "records/groupvisits.h"
#include "records/personstatus.h"
#include "records/recipientdata.h"
#include "recordsscopes.h"
#include "visitfixture.h"

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

// Area links as the access-control room keeps them, in memory.
struct MemoryAreas {
    // Tab-ended area lists keyed by recipient id. The lambdas made by calls() reach this map
    // through a captured this, so the struct has to outlive the calls it hands out.
    QMap<QString, QString> links;
    // Stands in for the area callbacks that AddRecipient takes. The writing callback refuses an id
    // that has no recipient row yet, which turns a wrong order of steps into a failing test
    // instead of a silent success.
    RecipientAreaCalls calls()
    {
        RecipientAreaCalls c;
        c.inUse = [] { return true; };
        // Two fixed areas as name=number pairs, each ended by a tab. The list "2\t" used further
        // down therefore means Kontor.
        c.areaList = [] { return QStringLiteral("Lager=1\tKontor=2\t"); };
        c.recipientAreas = [this](const QString& id) { return links.value(id); };
        // Looks the recipient up in the real test database, not in the map, so it sees only what
        // AddRecipient has already stored by the time it calls.
        c.setRecipientAreas = [this](const QString& id, const QString& areaIds) {
            // Linked only once the row is there.
            if (ReadRecipientRecord(id).isEmpty())
                return false;
            links.insert(id, areaIds);
            return true;
        };
        return c;
    }
};

// Fills the name and department fields and leaves the rest at their defaults; a test sets note or
// other fields itself when it needs them.
RecipientFields recipient(const QString& id, const QString& enamn)
{
    RecipientFields f;
    f.id = id;
    f.enamn = enamn;
    f.fnamn = QStringLiteral("Eva");
    f.comdep = QStringLiteral("Ekonomi");
    return f;
}

// Creates the folder first, because QFile does not create missing parent folders when it opens a
// file. The return type has to stay void, since a failing QVERIFY expands to a plain return.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as empty, so comparing the result with non-empty bytes also
// proves that the file is there.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRecordsData : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordsScopes> scopes_;
    // Replaced before every test row. Destroying the old QTemporaryDir deletes its folder, so
    // photos and layout files from one row cannot be found by the next.
    std::unique_ptr<QTemporaryDir> root_;

private slots:
    // Qt Test runs this once, before the first test. The fixed clock is what lets
    // personStatusPerPerson compare a stamped date down to the second.
    void initTestCase()
    {
        scopes_ = std::make_unique<RecordsScopes>();
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
    }
    // Runs before each data row, not just before each test function, so the second engine starts
    // as empty as the first.
    void init()
    {
        root_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(root_->path());
        RecipientPhotoFolderSetting.clear();
        // ErrandCache() takes no connection, so what it remembers would otherwise still describe
        // the previous row's database. errandSaveKeepsOtherDesksErrands counts on its first read
        // reaching the new table.
        ForgetErrandCache();
    }

    // Each test has a data slot of the same name plus _data, which Qt Test finds by that name. The
    // engine rows added there make the test body run once per engine; a new database test needs
    // the same pair.
    void newRecipientLinksAfterItsRow_data() { DbHarness::addEngineRows(); }
    void newRecipientLinksAfterItsRow();
    void changedIdCarriesVisitsAreasAndPhoto_data() { DbHarness::addEngineRows(); }
    void changedIdCarriesVisitsAreasAndPhoto();
    void refusedIdChangesNothing_data() { DbHarness::addEngineRows(); }
    void refusedIdChangesNothing();
    void errandSaveKeepsOtherDesksErrands_data() { DbHarness::addEngineRows(); }
    void errandSaveKeepsOtherDesksErrands();
    void errandLayoutFile_data() { DbHarness::addEngineRows(); }
    void errandLayoutFile();
    void personStatusPerPerson_data() { DbHarness::addEngineRows(); }
    void personStatusPerPerson();
    void earlierVisitsReallyRemoved_data() { DbHarness::addEngineRows(); }
    void earlierVisitsReallyRemoved();
    void leavingAGroupKeepsTheVisit_data() { DbHarness::addEngineRows(); }
    void leavingAGroupKeepsTheVisit();
};

// Adds one recipient with photo, note and area, then tries ids that must be refused. The final
// count covers all refusals together, so no attempt in between may leave a row behind.
void TestRecordsData::newRecipientLinksAfterItsRow()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    MemoryAreas areas;

    // The captured picture waits under a temporary name in the photo folder. AddRecipient is
    // expected to move it to the name built from the id, which is why the test checks both the new
    // file and the absence of this one.
    const QString captured = root_->path() + QStringLiteral("/ImageMottagare/ny_mottagbild_abc.jpg");
    writeFile(captured, "JPEGDATA");
    RecipientFields fields = recipient(QStringLiteral("000007"), QStringLiteral("Holm"));
    // A line break inside the note shows that CR LF survives being stored and read back.
    fields.note = QStringLiteral("rad 1\r\nrad 2");
    const QString ids = QStringLiteral("2\t");
    QString error;
    QVERIFY2(AddRecipient(fields, captured, &ids, areas.calls(), &error), qPrintable(error));
    QCOMPARE(RecipientValue(QStringLiteral("ENAMN"), ReadRecipientRecord(QStringLiteral("000007"))), QStringLiteral("Holm"));
    // The link can be in the map only if the recipient row existed when the callback ran, so this
    // comparison also proves the order: row first, areas second.
    QCOMPARE(areas.links.value(QStringLiteral("000007")), ids);
    QCOMPARE(readFile(RecipientPhotoFile(QStringLiteral("000007"))), QByteArray("JPEGDATA"));
    QVERIFY(!QFile::exists(captured));
    QCOMPARE(ReadRecipientNotes(QStringLiteral("000007")), fields.note);

    // A taken id, or one that would name a file elsewhere, writes nothing at all.
    QVERIFY(!AddRecipient(recipient(QStringLiteral("000007"), QStringLiteral("Annan")), QString(), &ids, areas.calls(), &error));
    // The second call used the same id with the name Annan. Reading Holm here shows that a taken
    // id is refused rather than overwritten.
    QCOMPARE(RecipientValue(QStringLiteral("ENAMN"), ReadRecipientRecord(QStringLiteral("000007"))), QStringLiteral("Holm"));
    // Path steps upwards, both kinds of slash and the empty id. Each must be refused as a new
    // recipient and must also give an empty photo path, so neither route can turn such an id into
    // a file name.
    for (const char* bad : { "../x", "a/b", "a\\b", "..", "" }) {
        QVERIFY2(!AddRecipient(recipient(QString::fromLatin1(bad), QStringLiteral("X")), QString(), &ids, areas.calls(), &error), bad);
        QVERIFY(RecipientPhotoFile(QString::fromLatin1(bad)).isEmpty());
    }
    // One row after seven attempts: the first add stored 000007, and the taken id and the five bad
    // ones added nothing.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag")), 1);
}

// Renames recipient 100 to 200 and follows every place that refers to the id: the recipient row,
// three visit tables, the area relation and the photo file.
void TestRecordsData::changedIdCarriesVisitsAreasAndPhoto()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    // Inserted with plain SQL so that the starting state does not depend on AddRecipient, which
    // has its own test.
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN) VALUES ('100', 'Holm')")));
    for (const char* table : { "Besokare", "BesOld", "BesArc" })
        QVERIFY(insertVisit(t.db(), QString::fromLatin1(table), { { "ID", "000001" }, { "ID_PERSON", "000001" }, { "ID_MOTTAG", "100" } }));
    // Id 1000 begins with 100. This visit must stay as it is, so an update that matched on a
    // prefix or replaced part of the text would show up here.
    QVERIFY(insertVisit(t.db(), QStringLiteral("Besokare"), { { "ID", "000002" }, { "ID_PERSON", "000002" }, { "ID_MOTTAG", "1000" } }));
    // The area tables exist once areas are taken into use.
    QVERIFY(run(t.db(), QStringLiteral("CREATE TABLE AreaRelation (AreaRelationID INT, AreaID INT, AreaMotID VARCHAR(100))")));
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO AreaRelation (AreaID, AreaMotID) VALUES (1, '100')")));
    // Stored under the path that RecipientPhotoFile gives for the old id, so that the change has a
    // photo to carry along.
    writeFile(RecipientPhotoFile(QStringLiteral("100")), "PHOTO");

    RecipientFields fields = recipient(QStringLiteral("200"), QStringLiteral("Holm-Berg"));
    QString error;
    // No new photo, no area list and no area callbacks are given. The relation row must still
    // follow the id, because the link belongs to the recipient even when the dialog did not touch
    // the areas.
    QVERIFY2(ChangeRecipient(QStringLiteral("100"), fields, QString(), nullptr, {}, &error), qPrintable(error));
    // Both the id and the new name are in the condition, so the row must have been changed in one
    // go; the next check rules out a copy left under 100.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag WHERE ID_MOTTAG = '200' AND ENAMN = 'Holm-Berg'")), 1);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag WHERE ID_MOTTAG = '100'")), 0);
    for (const char* table : { "Besokare", "BesOld", "BesArc" })
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_MOTTAG = '200'").arg(QLatin1String(table))), 1);
    // Still exactly one visit for 1000; a prefix match on 100 would have made this 0.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Besokare WHERE ID_MOTTAG = '1000'")), 1);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM AreaRelation WHERE AreaMotID = '200'")), 1);
    QCOMPARE(readFile(RecipientPhotoFile(QStringLiteral("200"))), QByteArray("PHOTO"));
    // The photo is moved, not copied, so a later recipient given the id 100 does not inherit
    // Holm's picture.
    QVERIFY(!QFile::exists(RecipientPhotoFile(QStringLiteral("100"))));
}

// The counterpart of the test above: when the new id is refused, the visit, the name and the photo
// must all remain under the old id.
void TestRecordsData::refusedIdChangesNothing()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    // Ek already holds id 300, which makes it a taken id for the first pass of the loop.
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN) VALUES ('100', 'Holm'), ('300', 'Ek')")));
    QVERIFY(insertVisit(t.db(), QStringLiteral("Besokare"), { { "ID", "000001" }, { "ID_PERSON", "000001" }, { "ID_MOTTAG", "100" } }));
    writeFile(RecipientPhotoFile(QStringLiteral("100")), "PHOTO");
    QString error;
    // The first id is refused because it is taken, the second because it would lead out of the
    // photo folder. Both passes use the same rows, so the second also starts from whatever the
    // first left behind.
    for (const char* newId : { "300", "../300" }) {
        QVERIFY2(!ChangeRecipient(QStringLiteral("100"), recipient(QString::fromLatin1(newId), QStringLiteral("Ny")), QString(),
                     nullptr, {}, &error),
            newId);
        QVERIFY(!error.isEmpty());
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Besokare WHERE ID_MOTTAG = '100'")), 1);
        // The refused change carried the name Ny. Holm shows that the fields were not saved on
        // their own while the id was turned down.
        QCOMPARE(RecipientValue(QStringLiteral("ENAMN"), ReadRecipientRecord(QStringLiteral("100"))), QStringLiteral("Holm"));
        QCOMPARE(readFile(RecipientPhotoFile(QStringLiteral("100"))), QByteArray("PHOTO"));
    }
}

// Saving must apply only the differences between the list this desk read and the list it leaves,
// not replace the table. Otherwise the last desk to save would wipe out what others did in
// between.
void TestRecordsData::errandSaveKeepsOtherDesksErrands()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', 'mote.vmb'), "
                                       "('Leverans', ''), ('Intervju', 'a.vmb')")));
    // The list as this desk first saw it. It has to be taken before the other desk's statements
    // below, since it is the base that SaveErrandChanges compares with.
    const QList<Errand> before = ErrandCache();
    QCOMPARE(before.size(), 3);

    // Meanwhile another desk adds one errand and changes another.
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Service', 'service.vmb')")));
    // This desk leaves Intervju at a.vmb in both lists, so it has no change of its own there and
    // the new layout from the other desk must win.
    QVERIFY(run(t.db(), QStringLiteral("UPDATE Arende SET Layout = 'ny.vmb' WHERE Arende = 'Intervju'")));

    // This desk removes "Leverans", renames the case of "Möte" and adds "Besök".
    QList<Errand> after { { QStringLiteral("MÖTE"), QStringLiteral("mote.vmb") }, { QStringLiteral("Intervju"), QStringLiteral("a.vmb") },
        { QStringLiteral("Besök"), QString() } };
    QString error;
    QVERIFY2(SaveErrandChanges(before, after, &error), qPrintable(error));
    // Traced: the table holds Möte, Leverans, Intervju and Service. Leverans goes, Möte becomes
    // MÖTE and Besök is added, which leaves four. The list is compared in order, so the cache must
    // also come back sorted.
    QStringList stored;
    for (const Errand& e : ErrandCache())
        stored << e.errand + QLatin1Char('=') + e.layout;
    QCOMPARE(stored, QStringList({ "Besök=", "Intervju=ny.vmb", "MÖTE=mote.vmb", "Service=service.vmb" }));
    // Counts in the table itself, past the cache. Five rows would mean that the change of case had
    // added MÖTE beside Möte.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Arende")), 4);
}

// Covers the choice of layout file: the errand's own file, the standard file when the errand names
// none, and nothing when the named file is absent.
void TestRecordsData::errandLayoutFile()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    // One errand whose layout file will exist, one with an empty layout and one whose file is
    // never written.
    QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Arende (Arende, Layout) VALUES ('Möte', 'mote.vmb'), ('Leverans', ''), "
                                       "('Saknas', 'borta.vmb')")));
    // File names are joined straight onto this path, so it has to end with a separator.
    const QString folder = ErrandLayoutFolder();
    writeFile(folder + QStringLiteral("mote.vmb"), "x");
    // Stored as Möte and asked for as MÖTE: the errand is matched without regard to case, Swedish
    // letters included.
    QCOMPARE(ErrandLayoutFile(QStringLiteral("MÖTE")), folder + QStringLiteral("mote.vmb"));
    QCOMPARE(ErrandLayoutFile(QStringLiteral("Leverans")), QString()); // no default layout yet
    writeFile(folder + QStringLiteral("Standard.vmb"), "x");
    QCOMPARE(ErrandLayoutFile(QStringLiteral("Leverans")), folder + QStringLiteral("Standard.vmb"));
    // An errand that is not in the table is treated like one without a layout and gets the
    // standard file.
    QCOMPARE(ErrandLayoutFile(QStringLiteral("Okänt")), folder + QStringLiteral("Standard.vmb"));
    // Standard.vmb exists by now, yet a layout that is named but absent gives an empty path; the
    // standard file does not stand in for it.
    QCOMPARE(ErrandLayoutFile(QStringLiteral("Saknas")), QString());
}

// Each person's status is stored on its own, so two desks can block different people without
// overwriting each other. A person found only in the older shared list must still be read and
// unblocked.
void TestRecordsData::personStatusPerPerson()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    SetSettingsConnection(mainDb()); // as the desk does at start
    // An older list with one blocked person.
    QVERIFY(WriteSystemValue(QStringLiteral("PersonAlert"),
        QStringLiteral("000009=Status=3;UserID=7;UserName=Gammal;Date=2020-01-02 03:04;\r\n")));
    // The old line starts with the person's id and separates its fields with semicolons. Reading
    // by id must still give a record that GetRecordValue can take UserName from.
    QCOMPARE(GetRecordValue(QStringLiteral("UserName"), ReadPersonStatus(QStringLiteral("000009"))), QStringLiteral("Gammal"));

    // Two desks, each read before the other wrote: both blocks stay.
    const QString deskA = ReadPersonStatus(QStringLiteral("000001"));
    const QString deskB = ReadPersonStatus(QStringLiteral("000002"));
    // Both desks have read before either writes. With one shared list, the second save would have
    // put back a list without the first block.
    QVERIFY(deskA.isEmpty() && deskB.isEmpty());
    QString error;
    QVERIFY(WritePersonStatus(QStringLiteral("000001"), PersonStatusRecord(true, QStringLiteral("1"), QStringLiteral("Anna")), &error));
    QVERIFY(WritePersonStatus(QStringLiteral("000002"), PersonStatusRecord(true, QStringLiteral("2"), QStringLiteral("Bo")), &error));
    QVERIFY(PersonStatusBlocked(ReadPersonStatus(QStringLiteral("000001"))));
    QVERIFY(PersonStatusBlocked(ReadPersonStatus(QStringLiteral("000002"))));
    // Comes from the clock fixed in initTestCase, with seconds, while the date in the old list
    // stops at minutes.
    QCOMPARE(GetRecordValue(QStringLiteral("Date"), ReadPersonStatus(QStringLiteral("000001"))), QStringLiteral("2026-12-17 09:05:07"));

    // Unblocking the old list's person takes its line out of that list.
    QVERIFY(WritePersonStatus(QStringLiteral("000009"), QString(), &error));
    QCOMPARE(ReadPersonStatus(QStringLiteral("000009")), QString());
    // Checked in the shared list as well, because a line left there would make the person blocked
    // again at the next read.
    QVERIFY(!ReadSystemValue(QStringLiteral("PersonAlert")).toString().contains(QStringLiteral("000009")));
    // An empty record is how a block is lifted. The check after it shows that person 000002 is not
    // affected.
    QVERIFY(WritePersonStatus(QStringLiteral("000001"), QString(), &error));
    QVERIFY(!PersonStatusBlocked(ReadPersonStatus(QStringLiteral("000001"))));
    QVERIFY(PersonStatusBlocked(ReadPersonStatus(QStringLiteral("000002"))));

    // Without the settings connection nothing is stored, and the caller is
    // told why before what could not be done.
    SetSettingsConnection(QSqlDatabase());
    QVERIFY(!WritePersonStatus(QStringLiteral("000002"), QString(), &error));
    // Put back before the comparison, since a failing QCOMPARE leaves the function at once and
    // would leave later tests without a settings connection. The read at the end needs it too.
    SetSettingsConnection(mainDb());
    QCOMPARE(error, QStringLiteral("Inställningen 000002 kunde inte sparas: databasen är inte öppen.\r\n\r\n"
                                   "Kunde inte spara personstatus"));
    // The failed call tried to lift this block, so it must still be in force.
    QVERIFY(PersonStatusBlocked(ReadPersonStatus(QStringLiteral("000002"))));
}

// Removal is tied to the person as well as to the visit id, and the returned number tells how many
// rows really went, not how many were asked for.
void TestRecordsData::earlierVisitsReallyRemoved()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    // Kept in the order of insertion: indexes 0 to 2 belong to person 000004 and index 3 to person
    // 000005.
    QList<qint64> ids;
    for (const char* errand : { "Möte", "Leverans", "Intervju" })
        ids << insertVisit(t.db(), QStringLiteral("BesOld"),
            { { "ID", "000004" }, { "ID_PERSON", "000004" }, { "ARENDE", QString::fromUtf8(errand) }, { "STATUS", "3" } });
    ids << insertVisit(t.db(), QStringLiteral("BesOld"), { { "ID", "000005" }, { "ID_PERSON", "000005" }, { "ARENDE", "Annan" } });
    const QList<EarlierVisit> visits = ReadEarlierVisits(QStringLiteral("000004"));
    QCOMPARE(visits.size(), 3);
    // The second visit read is the second inserted, and its first shown value is the errand. The
    // removal below picks rows by these positions.
    QCOMPARE(visits.at(1).values.first(), QStringLiteral("Leverans"));
    QCOMPARE(visits.at(1).visitId, ids.at(1));

    QString error;
    // Another person's row is never touched, even when its id is named.
    QCOMPARE(DeleteEarlierVisits(QStringLiteral("000004"), { visits.at(0).visitId, visits.at(2).visitId, ids.at(3) }, &error), 2);
    // Three ids were named but only two belonged to this person, so 3 - 2 = 1 visit is left.
    QCOMPARE(ReadEarlierVisits(QStringLiteral("000004")).size(), 1);
    QCOMPARE(ReadEarlierVisits(QStringLiteral("000005")).size(), 1);
    // Gone already (another desk): nothing removed, and that is what is told.
    QCOMPARE(DeleteEarlierVisits(QStringLiteral("000004"), { visits.at(0).visitId }, &error), 0);
}

// Leaving a group only clears the group number of one visit. Neither the visit nor the person's
// other rows may be deleted or changed.
void TestRecordsData::leavingAGroupKeepsTheVisit()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(openModuleOn(t, &why), qPrintable(why));
    // A booked visit of a person with other rows, one a cancel would delete:
    // leaving its group keeps it.
    const qint64 booked = insertVisit(t.db(), QStringLiteral("Besokare"),
        { { "ID", "000006" }, { "ID_PERSON", "000006" }, { "STATUS", "1" }, { "GILTFROM", "2026-12-18 10:00" }, { "ID_Group", 12 } });
    // Same person and same group but another visit, so a removal that worked by person instead of
    // by visit would show.
    QVERIFY(insertVisit(t.db(), QStringLiteral("Besokare"), { { "ID", "000006" }, { "ID_PERSON", "000006" }, { "STATUS", "3" }, { "ID_Group", 12 } }));
    QString error;
    QVERIFY2(RemoveFromGroup(booked, &error), qPrintable(error));
    // The row still exists, its group is 0 and its status is the 1 it was booked with, all checked
    // in one condition.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Besokare WHERE ID_Visit = ? AND ID_Group = 0 AND STATUS = '1'"), { booked }), 1);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Besokare WHERE ID_Group = 12")), 1);
    // No visit has this number, and the call must report that instead of passing off an update of
    // no rows as success.
    QVERIFY(!RemoveFromGroup(booked + 1000, &error));
}

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestRecordsData)
#include "test_recordsdata.moc"
