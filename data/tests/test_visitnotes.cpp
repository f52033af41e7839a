// Notes of visits, persons and recipients, recipient rows and display
// names, the persons' addresses and their cleaning, and the captions and
// field lists of the visit and recipient columns.
#include "data/dbschema.h"
#include "data/fieldlists.h"
#include "data/notes.h"
#include "data/visitmoves.h"
#include "visitfixture.h"

#include "foundation/records.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;
using DbHarness::Engine;

namespace {

// The rows of Adress as "ID_PERSON|CO|UTADR" lines (NULL as "<null>"), sorted.
QStringList addressRows(const QSqlDatabase& db)
{
    // Gives the table's contents in a form two calls can compare: the order in which the engine
    // returns rows drops out through the sort.
    QStringList out;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT ID_PERSON, CO, UTADR FROM Adress"));
    while (q.next()) {
        QStringList parts;
        // toString() gives an empty string for NULL as well, so isNull() is asked first; the
        // cleaning must keep a NULL and an empty CO apart.
        for (int i = 0; i < 3; ++i)
            parts << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        out << parts.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// LAND is the same for each row written here, so dedupAddresses() can count on it to see that a
// column outside the compared ones survives the cleaning.
bool insertAddress(const QSqlDatabase& db, const QString& person, const QVariant& co, const QString& street)
{
    return run(db, QStringLiteral("INSERT INTO Adress (ID_PERSON, CO, UTADR, LAND) VALUES (?, ?, ?, 'Sverige')"),
               { person, co, street });
}

// Addresses that SELECT DISTINCT under the Swedish collation would take
// for one: letter case, a trailing blank, an accent; and NULL beside empty.
bool writeAddresses(const QSqlDatabase& db)
{
    const QVariant empty = QStringLiteral("");
    // Nine rows, three of them exact copies of "Storgatan 1"; the chain stops at the first insert
    // that fails.
    return insertAddress(db, "000001", empty, "Storgatan 1") && insertAddress(db, "000001", empty, "Storgatan 1")
        && insertAddress(db, "000001", empty, "Storgatan 1") && insertAddress(db, "000001", empty, "STORGATAN 1")
        && insertAddress(db, "000001", empty, "Storgatan 1 ") && insertAddress(db, "000002", QVariant(), "Byvägen 3")
        && insertAddress(db, "000002", empty, "Byvägen 3") && insertAddress(db, "000003", empty, "Rue Vénus 9")
        && insertAddress(db, "000003", empty, "Rue Venus 9");
}

// What is left of the nine rows once two of the three exact copies are gone: seven. The list must
// stand in the order addressRows() sorts by, which goes by character code: "STORGATAN" before
// "Storgatan", "<null>" before an empty CO, "Venus" before "Vénus".
const QStringList kDistinctAddresses = {
    "000001||STORGATAN 1", "000001||Storgatan 1", "000001||Storgatan 1 ", "000002|<null>|Byvägen 3",
    "000002||Byvägen 3",   "000003||Rue Venus 9", "000003||Rue Vénus 9",
};

} // namespace

// Writes notes, recipients and addresses through the module and checks them twice: through the
// module's readers and with SQL on the test's own connection. The database belongs to the single
// test row, while captions, field order and the display template are globals of the module that
// init() sets back before each row. The shared prompter records what is asked, so a test can show
// that a failure was handed to the caller and not put on screen.
class TestVisitNotes : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Started in initTestCase() and therefore held by pointer. It is declared after the prompter
    // it is given, so it is destroyed before it.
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
    void init()
    {
        // Empties what earlier rows asked, so asked() in a test speaks of that row alone.
        prompter_.clear();
        // The template that writeRecipient() relies on for "Lisa Lund Inköp";
        // recipientDisplayName() puts its own in place.
        RecipientFormat = QStringLiteral("{fnamn} {enamn} {comdep}");
        // These four columns are the ones fieldLists() expects to be absent from the recipient's
        // field list.
        HiddenRecipientFields = QStringLiteral("id_mottag\tant\tpassver\twantsemail\t");
        RecipientCaptions.clear();
        VisitCaptions.clear();
        VisitFieldOrder.clear();
        HiddenColumns.clear();
    }
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
        // personFields() adds columns to its own Besokare table. The next row has another database
        // without them, so the cached column list must not outlive this one.
        VisitColumnCache.clear();
    }

    // Cleaning keeps one row of each exact copy and every address that
    // differs in any way, on every engine; a second run finds nothing.
    void dedupAddresses_data() { DbHarness::addEngineRows(); }
    void dedupAddresses()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(writeAddresses(t.db()));

        // The return value is the number of rows removed: nine written, seven different, so 2.
        QCOMPARE(DedupAddresses(), 2);
        QCOMPARE(addressRows(t.db()), kDistinctAddresses);
        // The seven rows must still have their LAND, which shows that whole rows are kept and not
        // just the three columns addressRows() reads.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Adress WHERE LAND = 'Sverige'")), 7);
        QCOMPARE(DedupAddresses(), 0);
        QCOMPARE(addressRows(t.db()), kDistinctAddresses);
        QVERIFY(prompter_.asked().isEmpty());
    }

    // A step that fails leaves Adress as it was, not emptied: here the
    // database refuses the rows being put back (and any new address).
    void dedupFailureKeepsEveryRow_data() { DbHarness::addEngineRows(); }
    void dedupFailureKeepsEveryRow()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(writeAddresses(t.db()));
        const QStringList before = addressRows(t.db());
        // The trigger refuses any insert into Adress, so it is created after the test rows are
        // written. The two engines have different statements for raising an error; both carry the
        // text "refused", which the checks below look for.
        const QString trigger = t.engine() == Engine::Sqlite
            ? QStringLiteral("CREATE TRIGGER adress_refused BEFORE INSERT ON Adress BEGIN SELECT RAISE(ABORT, 'refused'); END")
            : QStringLiteral("CREATE TRIGGER adress_refused BEFORE INSERT ON Adress FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
        QVERIFY2(t.exec({ trigger }, &why), qPrintable(why));

        // -1 stands for failure and is kept apart from 0, which means that there was nothing to
        // remove.
        QCOMPARE(DedupAddresses(), -1);
        QCOMPARE(addressRows(t.db()), before);
        QVERIFY(prompter_.asked().isEmpty()); // the reason goes back to the caller, nothing is shown here
        QVERIFY(LastVisitError().contains(QStringLiteral("refused")));

        // A refused address of a new person: false with the reason, nothing shown.
        QString error;
        // Person 000099 has no address yet, so the write needs an insert and runs into the same
        // trigger.
        QVERIFY(!WriteAddress("000099", "", "Ny väg 1", "", "", "", "", "", "", &error));
        QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
        QCOMPARE(addressRows(t.db()), before);
        QVERIFY(prompter_.asked().isEmpty());
    }

    // Notes of a visit: appended after a separator only when there were
    // notes; an id below 1 writes nothing (it would become a general note).
    void visitNotes_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("old");
        QTest::addColumn<bool>("append");
        QTest::addColumn<QString>("stored");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // The separator " -- " is passed in all three rows, so the first one shows that it is
            // left out when there is nothing before it, and the last that replacing ignores it.
            QTest::newRow(qPrintable(n + "append to none")) << e << "" << true << "Ny";
            QTest::newRow(qPrintable(n + "append to notes")) << e << "Gammal" << true << "Gammal -- Ny";
            QTest::newRow(qPrintable(n + "replace")) << e << "Gammal" << false << "Ny";
        }
    }
    void visitNotes()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QString, old);
        QFETCH(bool, append);
        QFETCH(QString, stored);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // The old notes are written through the module itself. When there are none, no row exists
        // for visit 12 and the write under test has to create it.
        if (!old.isEmpty())
            QVERIFY(WriteVisitNotes(12, old, false, QString()));
        QVERIFY2(WriteVisitNotes(12, QStringLiteral("Ny"), append, QStringLiteral(" -- ")), qPrintable(LastVisitError()));
        QCOMPARE(ReadVisitNotes(12), stored);
        // Appending and replacing must change the visit's row and not add a second one.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Ant WHERE ID_Visit = 12")), 1);

        const int rows = count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Ant"));
        // Both writes must return false and leave the number of rows in Ant as it was.
        QVERIFY(!WriteVisitNotes(0, QStringLiteral("vilse"), false, QString()));
        QVERIFY(!WriteVisitNotes(-1, QStringLiteral("vilse"), false, QString()));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Ant")), rows);
        QCOMPARE(ReadVisitNotes(-1), QString());
    }

    // Person and recipient notes, and the recipient row they live in.
    void personAndRecipientNotes_data() { DbHarness::addEngineRows(); }
    void personAndRecipientNotes()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(WritePersonNotes(QStringLiteral("000004"), QStringLiteral("Allergisk mot katter")));
        // The second write replaces the first text; person notes are not appended, and the count
        // below shows that the person still has one row.
        QVERIFY(WritePersonNotes(QStringLiteral("000004"), QStringLiteral("Ej allergisk")));
        QCOMPARE(ReadPersonNotes(QStringLiteral("000004")), QStringLiteral("Ej allergisk"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Ant WHERE ID_PERSON = '000004'")), 1);
        QVERIFY(value(t.db(), QStringLiteral("SELECT LastChange FROM Ant WHERE ID_PERSON = '000004'")).isValid());
        QVERIFY(!WritePersonNotes(QString(), QStringLiteral("x")));

        // Starts with a text so that the check after the failed read proves the output was emptied
        // and not just left alone.
        QString notes = QStringLiteral("x");
        QVERIFY(!TryReadRecipientNotes(QStringLiteral("M9"), notes));
        QCOMPARE(notes, QString());
        // No recipient M9 exists, so writing its notes has to create the row. The record read back
        // below holds the id and the notes and no entry for the columns without a value.
        QVERIFY(WriteRecipientNotes(QStringLiteral("M9"), QStringLiteral("Ring först")));
        QVERIFY(TryReadRecipientNotes(QStringLiteral("M9"), notes));
        QCOMPARE(notes, QStringLiteral("Ring först"));
        QCOMPARE(ReadRecipientRecord(QStringLiteral("M9")), QStringLiteral("ID_MOTTAG=M9\tANT=Ring först\t"));
    }

    // The panels read a row's notes together: the visit's and the person's
    // in one pass over Ant, the recipient's with its record. Each gives what
    // its own reader gives, the engine comparing the keys (letter case on
    // MariaDB), the first row by ID_Ant, tabs kept in the notes.
    void notesReadTogether_data() { DbHarness::addEngineRows(); }
    void notesReadTogether()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // Chosen for the cases where one pass over Ant could go wrong: two rows for person 000001
        // and for visit 14, of which the first counts; one row with both keys; a person key in
        // small letters; and a row with visit id 0.
        const QList<std::tuple<QVariant, QVariant, QString>> ant = {
            { "000001", QVariant(), "första" },  { "000001", QVariant(), "andra" }, { QVariant(), 12, "besök 12" },
            { "000002", 13, "båda nycklarna" }, { "000003", QVariant(), "p3" },    { QVariant(), 14, "v14 först" },
            { QVariant(), 14, "v14 sen" },       { "abc", QVariant(), "gemener" },  { QVariant(), 0, "allmän" },
        };
        for (const auto& [person, visit, text] : ant)
            QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Ant (ID_PERSON, ID_Visit, Ant) VALUES (?, ?, ?)"),
                        { person, visit, text }));
        // The pairs mix keys on purpose. 13 with 000001 needs notes from two different rows, 12
        // with 000002 must not take the notes of visit 13 for the visit's, and others have an
        // unknown key, an empty person, a visit id below 1 or the person in other letter case.
        const QList<std::pair<int, QString>> rows = {
            { 12, "000001" }, { 13, "000002" }, { 14, "000003" }, { 13, "000001" }, { 0, "000001" }, { 12, "" },
            { 99, "999999" }, { 14, "ABC" },    { 0, "" },        { -1, "abc" },    { 12, "000002" },
        };
        for (const auto& [visit, person] : rows) {
            // Both outputs start with a text, so one that is not written shows up as a difference.
            QString visitNotes = QStringLiteral("x"), personNotes = QStringLiteral("x");
            ReadVisitAndPersonNotes(visit, person, &visitNotes, &personNotes);
            const QString row = QStringLiteral("%1/%2").arg(visit).arg(person);
            // The single readers serve as the measure here. What "ABC" finds depends on the
            // engine, so a text written into the test could not hold for both.
            QVERIFY2(visitNotes == ReadVisitNotes(visit), qPrintable(row + QStringLiteral(": ") + visitNotes));
            // For an empty person the notes must be empty, and the single reader is not asked.
            QVERIFY2(personNotes == (person.isEmpty() ? QString() : ReadPersonNotes(person)),
                     qPrintable(row + QStringLiteral(": ") + personNotes));
        }

        QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN, ANT) VALUES (?, ?, ?)"),
                    { "M1", "Lund", "Ring\tförst\r\nsen" }));
        QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN, ANT) VALUES (?, ?, ?)"),
                    { "M2", "Berg", QVariant() }));
        // M1 has notes, M2 has NULL, M9 does not exist and the last id is empty. The return value,
        // the record and the notes must agree with the single readers in the four cases.
        for (const QString& id : { "M1", "M2", "M9", "" }) {
            QString record = QStringLiteral("x"), notes = QStringLiteral("x");
            const bool together = TryReadRecipientAndNotes(id, record, notes);
            QString ownRecord, ownNotes;
            QCOMPARE(together, TryReadRecipientRecord(id, ownRecord));
            TryReadRecipientNotes(id, ownNotes);
            QCOMPARE(record, ownRecord);
            QCOMPARE(notes, ownNotes);
        }
        QString record, notes;
        QVERIFY(TryReadRecipientAndNotes(QStringLiteral("M1"), record, notes));
        // Agreement of two readers would not show a loss they share, so the tab and the line break
        // are checked against the text that was written.
        QCOMPARE(notes, QStringLiteral("Ring\tförst\r\nsen"));
    }

    // The panels' reads of a row (its visit's and person's notes, its
    // recipient with notes, its address) keep their statements prepared on
    // MariaDB: from the second row on each is one exchange with the server
    // (nothing prepared anew, no reset first), with the values a read afresh
    // gives, notes longer than the first row's among them.
    void panelReadsKeptPrepared_data()
    {
        QTest::addColumn<DbHarness::Engine>("engine");
        QTest::addColumn<int>("reader");
        // The number picks the branch in both read() and afresh(). The rows name MariaDB alone,
        // since the test reads that server's own statement counters.
        QTest::newRow("visit and person notes") << DbHarness::Engine::MariaDb << 0;
        QTest::newRow("recipient and notes") << DbHarness::Engine::MariaDb << 1;
        QTest::newRow("address") << DbHarness::Engine::MariaDb << 2;
    }
    void panelReadsKeptPrepared()
    {
        QFETCH(int, reader);
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // 16 characters repeated 400 times, 6400 in all, with tabs and line breaks among them.
        const QString longNote = QStringLiteral("Ring först\tsen\r\n").repeated(400);
        for (int i = 1; i <= 4; ++i) {
            const QString person = QStringLiteral("00000%1").arg(i);
            // Row 1 is short, row 2 empty, row 3 has 6400 characters and row 4 has 77. Since the
            // short one is read first, a result buffer sized for it would cut off the later ones.
            const QString note = i == 1 ? QStringLiteral("kort") : i == 2 ? QString() : i == 3 ? longNote : longNote.left(77);
            QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Ant (ID_PERSON, ID_Visit, Ant) VALUES (?, ?, ?)"),
                        { person, QVariant(), note }));
            QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Ant (ID_PERSON, ID_Visit, Ant) VALUES (?, ?, ?)"),
                        { QVariant(), 10 + i, note + QStringLiteral(" besök") }));
            QVERIFY(run(t.db(), QStringLiteral("INSERT INTO Mottag (ID_MOTTAG, ENAMN, ANT) VALUES (?, ?, ?)"),
                        { QStringLiteral("M%1").arg(i), QStringLiteral("Lund %1").arg(i), i == 2 ? QVariant() : QVariant(note) }));
            // Person 2 gets no address, so the kept statement must also cope with a read that
            // finds no row between reads that do.
            if (i != 2)
                QVERIFY(WriteAddress(person, "c/o Ek", note.left(50), "111 22 Stad", "", "08-1", "", "070-1", "a@b.se"));
        }
        // Reads row i the way the panels do, in one call. The parts are joined with a null
        // character, so text that slipped from one part into the other would change the result.
        const auto read = [&](int i) {
            const QString person = QStringLiteral("00000%1").arg(i);
            switch (reader) {
            case 0: {
                QString visitNotes, personNotes;
                ReadVisitAndPersonNotes(10 + i, person, &visitNotes, &personNotes);
                return visitNotes + QChar(0) + personNotes;
            }
            case 1: {
                QString record, notes;
                TryReadRecipientAndNotes(QStringLiteral("M%1").arg(i), record, notes);
                return record + QChar(0) + notes;
            }
            default:
                return ReadAddress(person);
            }
        };
        // Gives the same text in the same form by other means: the single readers for notes and
        // recipients, and a new query on the test's own connection for addresses.
        const auto afresh = [&](int i) {
            const QString person = QStringLiteral("00000%1").arg(i);
            switch (reader) {
            case 0:
                return ReadVisitNotes(10 + i) + QChar(0) + ReadPersonNotes(person);
            case 1: {
                QString record, notes;
                TryReadRecipientRecord(QStringLiteral("M%1").arg(i), record);
                TryReadRecipientNotes(QStringLiteral("M%1").arg(i), notes);
                return record + QChar(0) + notes;
            }
            default: {
                QSqlQuery q(t.db());
                // No row gives an empty string, which is what ReadAddress() must return for person
                // 2.
                if (!q.exec(QStringLiteral("SELECT ID_PERSON, CO, UTADR, POSTNRORT, LAND, TELEFON, FAX, MOBIL, EPOST "
                                           "FROM Adress WHERE ID_PERSON = '%1'").arg(person))
                    || !q.next())
                    return QString();
                QStringList fields;
                for (int c = 0; c < 9; ++c)
                    fields << q.value(c).toString().replace(u'\t', u';');
                return fields.join(u'\t');
            }
            }
        };
        // Session counters belong to one connection, so they must be read on the connection the
        // module itself uses.
        const QSqlDatabase module = frmDbLite()->ADOConnection1();
        // Reads the server's counts of prepare, execute and reset. The query is passed to exec()
        // as text and not prepared, so it adds nothing to them. If it fails the hash is empty and
        // the differences are 0, which the check for one execute does not accept.
        const auto commands = [&] {
            QHash<QString, int> out;
            QSqlQuery q(module);
            if (q.exec(QStringLiteral("show session status like 'Com_stmt_%'"))) {
                while (q.next())
                    out.insert(q.value(0).toString().toLower(), q.value(1).toInt());
            }
            return out;
        };
        // The first read may prepare its statement, so it is compared for its value and not
        // counted.
        QCOMPARE(read(1), afresh(1));
        // The order goes from short to empty, long, middling, short and long again, so each kind
        // of result follows a different one on the same statement.
        for (int i : { 2, 3, 4, 1, 3 }) {
            // Read before the counters are taken, because the single readers work on the module's
            // connection too and would be counted otherwise.
            const QString expected = afresh(i);
            const QHash<QString, int> before = commands();
            const QString got = read(i);
            const QHash<QString, int> after = commands();
            QCOMPARE(got, expected);
            QCOMPARE(after.value("com_stmt_prepare") - before.value("com_stmt_prepare"), 0);
            QCOMPARE(after.value("com_stmt_reset") - before.value("com_stmt_reset"), 0);
            // One execute also means one statement: the visit's and the person's notes, or the
            // recipient and its notes, may not be fetched in two.
            QCOMPARE(after.value("com_stmt_execute") - before.value("com_stmt_execute"), 1);
        }
    }

    // Writing a recipient: a missing one is appended, a new id renames it
    // unless another recipient has that id.
    void writeRecipient_data() { DbHarness::addEngineRows(); }
    void writeRecipient()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // The order is id, last name, first name, department; the final "1" is what
        // RecipientWantsEmail() finds in the record below.
        QVERIFY(WriteRecipient("M1", "Lund", "Lisa", "Ekonomi", "123", "", "", "", "lisa@example.se", "1"));
        QVERIFY(WriteRecipient("M2", "Berg", "Bo", "", "", "", "", "", "", "0"));
        QString record;
        QVERIFY(TryReadRecipientRecord(QStringLiteral("M1"), record));
        QVERIFY(RecipientWantsEmail(record));
        QCOMPARE(RecipientValue(QStringLiteral("comdep"), record), QStringLiteral("Ekonomi"));

        // The first id names the row to change and the second the id it shall have; when they are
        // equal the row is updated in place.
        QVERIFY(WriteRecipientEx("M1", "M1", "Lund", "Lisa", "Inköp", "123", "", "", "", "", "1"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag WHERE ID_MOTTAG = 'M1' AND COMDEP = 'Inköp'")), 1);
        // M2 belongs to another recipient, so the call must return false and M2 must still be
        // there once.
        QVERIFY(!WriteRecipientEx("M1", "M2", "Lund", "Lisa", "Inköp", "", "", "", "", "", "1"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag WHERE ID_MOTTAG = 'M2'")), 1);
        QVERIFY(WriteRecipientEx("M1", "M7", "Lund", "Lisa", "Inköp", "", "", "", "", "", "1"));
        // Counts both ids together: 1 means that the row was renamed, 2 would mean that it was
        // copied.
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Mottag WHERE ID_MOTTAG IN ('M1', 'M7')")), 1);
        QCOMPARE(RecipientDisplayName(QStringLiteral("M7")), QStringLiteral("Lisa Lund Inköp"));
        QCOMPARE(RecipientDisplayName(QStringLiteral("M1")), QString());
    }

    // Display names from a record or an id, with the template or without.
    void recipientDisplayName_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("name");
        QTest::newRow("template, all fields") << "{fnamn} {enamn} {comdep}" << "FNAMN=Bo\tENAMN=Berg\tCOMDEP=IT\t" << "Bo Berg IT";
        // Empty fields leave blanks in the filled template, which must go: at the ends here, and
        // down to a single one between "Bo" and "IT" in the next row.
        QTest::newRow("template, last name only") << "{fnamn} {enamn} {comdep}" << "ENAMN=Berg\t" << "Berg";
        QTest::newRow("template, gap inside") << "{fnamn} {enamn} {comdep}" << "FNAMN=Bo\tCOMDEP=IT\t" << "Bo IT";
        // Without a template the name is still built, here from the last name and the department
        // with a blank between them.
        QTest::newRow("no template") << "" << "ENAMN=Berg\tCOMDEP=IT\t" << "Berg IT";
        QTest::newRow("nothing") << "{fnamn}" << "" << "";
    }
    void recipientDisplayName()
    {
        QFETCH(QString, format);
        QFETCH(QString, record);
        QFETCH(QString, name);
        RecipientFormat = format;
        QCOMPARE(RecipientDisplayName(record), name);
    }

    // Addresses: a person without a row and nothing to write gets none; a
    // written address reads back in its nine positions.
    void addresses_data() { DbHarness::addEngineRows(); }
    void addresses()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // Nothing to write counts as success: the call returns true although no row is made.
        QVERIFY(WriteAddress("000005", "", "", "", "", "", "", "", ""));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Adress")), 0);
        QCOMPARE(ReadAddress(QStringLiteral("000005")), QString());
        QVERIFY(WriteAddress("000005", "c/o Ek", "Storgatan 1", "111 22 Stad", "", "08-1", "", "070-1", "a@b.se"));
        // The second write replaces the whole row, so the empty CO must wipe out "c/o Ek" and not
        // leave it standing.
        QVERIFY(WriteAddress("000005", "", "Lillgatan 2", "111 22 Stad", "", "08-1", "", "070-1", "a@b.se"));
        // Empty fields keep their place between the tabs, since readers find a field by its
        // position: person, CO, street, postal line, country, phone, fax, mobile, e-mail.
        QCOMPARE(ReadAddress(QStringLiteral("000005")),
                 QStringLiteral("000005\t\tLillgatan 2\t111 22 Stad\t\t08-1\t\t070-1\ta@b.se"));
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM Adress")), 1);
        // Without a person id the write is refused, even though there is something to write.
        QVERIFY(!WriteAddress("", "c/o", "", "", "", "", "", "", ""));
    }

    // Captions: the user's own first, then the built-in ones, then the
    // note pseudo-fields, else the name itself; and back.
    void captions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        // An empty table name and "Besokare" both mean the visit columns; "Mottag" in either
        // letter case means the recipient columns.
        QTest::newRow("visit column") << "CHECKIN" << "" << "InCheckad";
        QTest::newRow("visit column, any case") << "checkin" << "Besokare" << "InCheckad";
        QTest::newRow("user's visit caption") << "EXTRA" << "" << "Parkering";
        QTest::newRow("visit notes") << "BesAnt" << "" << "Anteckning - Besökare";
        QTest::newRow("no caption") << "Extra7" << "" << "Extra7";
        QTest::newRow("recipient column") << "COMDEP" << "Mottag" << "Avdelning";
        QTest::newRow("user's recipient caption") << "EXTRA" << "mottag" << "Rum";
        QTest::newRow("recipient notes") << "MotAnt" << "Mottag" << "Anteckning - Mottagare";
        QTest::newRow("recipient password") << "passver" << "Mottag" << "Lösenord för webbokning";
    }
    void captions()
    {
        QFETCH(QString, field);
        QFETCH(QString, table);
        QFETCH(QString, caption);
        // EXTRA has a caption in both lists, so the rows for the two tables would show it if one
        // list were used for the other.
        VisitCaptions = QStringLiteral("EXTRA=Parkering\t");
        RecipientCaptions = QStringLiteral("EXTRA=Rum\t");
        QCOMPARE(FieldCaption(field, table), caption);
        // The way back is checked where a real caption exists, so names without one and the note
        // pseudo-fields are left out. The caption is passed in capitals because the lookup must
        // not depend on letter case.
        if (caption != field && !caption.startsWith(QLatin1String("Anteckning")))
            QCOMPARE(FieldOfCaption(caption.toUpper(), table).toUpper(), field.toUpper());
        // An unknown caption comes back unchanged, and below an unknown field in a list keeps its
        // name and its place.
        QCOMPARE(FieldOfCaption(QStringLiteral("Okänd"), table), QStringLiteral("Okänd"));
        QCOMPARE(FieldListCaptions(QStringLiteral("ENAMN\tx\tGILTTOM")), QStringLiteral("Efternamn\tx\tGiltigt tom"));
    }

    // Person fields run up to the highest Extra<n> column, whether or not the
    // ones between exist; the configured order and hidden columns apply.
    void personFields_data() { DbHarness::addEngineRows(); }
    void personFields()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        // Extra3 and Extra10 exist and 4 to 9 do not. 10 also has to be compared as a number,
        // since as text "Extra10" would sort before "Extra3".
        QVERIFY2(t.exec({ QStringLiteral("ALTER TABLE Besokare ADD Extra3 VARCHAR(20)"),
                          QStringLiteral("ALTER TABLE Besokare ADD Extra10 VARCHAR(20)") },
                        &why),
                 qPrintable(why));
        RefreshVisitColumnCache();
        QCOMPARE(HighestExtraFieldNumber(), 10);
        const QString base = QStringLiteral("enamn\tfnamn\tforetag\tpersonnr\tnr\tregnr\textra\textra2\t");
        QString extras;
        // Expects Extra3 to Extra10 without a gap, six of them with no column in the table.
        for (int n = 3; n <= 10; ++n)
            extras += QStringLiteral("Extra%1\t").arg(n);
        QCOMPARE(PersonIdentityFields(false), base + extras);
        QVERIFY(PersonIdentityFields(true).startsWith(QStringLiteral("enamn=Efternamn\tfnamn=Förnamn\tforetag=Företag\t")));

        // Given in mixed letter case and with an unknown name. The result must keep the module's
        // own spelling, "enamn", and pass over "nosuch".
        VisitFieldOrder = QStringLiteral("fnamn\tENAMN\tnosuch");
        HiddenColumns = QStringLiteral("foretag\t");
        // The fields named in the order come first and the others follow in their usual sequence,
        // without the hidden foretag.
        QCOMPARE(PersonFieldsInOrder(false),
                 QStringLiteral("fnamn\tenamn\tpersonnr\tnr\tregnr\textra\textra2\t") + extras);
        QVERIFY(PersonFieldsInOrder(true).startsWith(QStringLiteral("fnamn=Förnamn\tenamn=Efternamn\tpersonnr=PersonID\t")));
    }

    // Field lists of tables: technical and hidden columns left out; a name
    // that is no table gives nothing.
    void fieldLists_data() { DbHarness::addEngineRows(); }
    void fieldLists()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QStringList visitFields = ListTableFields(QStringLiteral("besokare")).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        QVERIFY(visitFields.contains(QStringLiteral("ENAMN"), Qt::CaseInsensitive));
        QVERIFY(!visitFields.contains(QStringLiteral("ID_PERSON"), Qt::CaseInsensitive));
        QVERIFY(!visitFields.contains(QStringLiteral("PFILTER"), Qt::CaseInsensitive));
        // The name goes into the lookup as a table name, so text that is no table must give an
        // empty list and not reach the database as a statement.
        QCOMPARE(ListTableFields(QStringLiteral("Besokare; DROP TABLE Besokare")), QString());
        QVERIFY(VisitFieldCaptions().contains(QStringLiteral("=InCheckad\t")));

        // Closed beforehand, so the list must come out right without the module's recipient table
        // standing open.
        frmDbLite()->TMottag.close();
        const QString recipients = RecipientFieldList(false);
        // The columns hidden in init() are absent; capitals make the comparison independent of how
        // the engine spells the names.
        QCOMPARE(recipients.toUpper(), QStringLiteral("ENAMN\tFNAMN\tCOMDEP\tTELEFON\tEXTRA\tEXTRA2\tEMAIL\t"));
        QVERIFY(RecipientFieldList(true).contains(QStringLiteral("=Avdelning\t")));
    }
};

QTEST_GUILESS_MAIN(TestVisitNotes)
#include "test_visitnotes.moc"
