// The read-only services of the data module: the layout data fields, a
// person's earlier visits, visitor numbers by field patterns, the checked-in
// and history overviews, and the counts behind the visit statistics.
#include "data/gridcolumns.h"
#include "data/notes.h"
#include "data/visitlookups.h"
#include "data/dbschema.h"
#include "visitlistfixture.h"

#include "foundation/inifile.h"
#include "foundation/records.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitListTest;
using DbHarness::Engine;

namespace {

// Answers areasInUse() from a plain flag, so a test row decides whether the area fields belong in
// the layout list. init() puts the flag back to false, so a test that wants areas sets it in its
// own body before it calls the module.
class AreasOn : public AccessControlServices {
public:
    bool on = false;
    bool areasInUse() override { return on; }
};

// Takes a record of tab-separated name=value entries and gives the names in their order:
// "A=1\tB=2\t" gives A and B. layoutDataFields() needs that order, since it checks the sequence of
// the fields and not just their presence.
QStringList recordKeys(const QString& record)
{
    QStringList keys;
    // Skipping empty parts keeps the closing tab of a record from adding an empty name at the end
    // of the list.
    for (const QString& entry : record.split(QLatin1Char('\t'), Qt::SkipEmptyParts))
        keys << entry.section(QLatin1Char('='), 0, 0);
    return keys;
}

// Finds a counter in the name=value lines of FetchStatisticsPeriod(); the first line with the name
// wins. An absent name gives "(missing)", which differs from "0", so a counter that was left out
// cannot pass for one that counted nothing.
QString lineValue(const QStringList& lines, const QString& name)
{
    for (const QString& line : lines) {
        // The whole name before the first '=' is compared, not a part of it: "Month 5" must not
        // find "Boked Month 5=3", nor "Day 3" find "Day 31=1".
        if (line.section(QLatin1Char('='), 0, 0) == name)
            return line.section(QLatin1Char('='), 1);
    }
    return QStringLiteral("(missing)");
}

} // namespace

// Runs the lookups on a test database of the data row's engine and compares what they return,
// append or leave in the module's query. The replaced services live as long as the test object;
// the database, the settings file and the module's global state last for one data row. A test body
// calls open() first, then sets captions, rules or flags, then calls the module. init() and
// cleanup() reset that state between rows.
class TestVisitLookups : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Held by pointer because it must start in initTestCase(), not when the test object is built.
    // Like the other scopes it is declared after the object it is given; members are destroyed in
    // reverse order, so the scope ends before that object does.
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    AreasOn areas_;
    std::unique_ptr<AccessControlScope> areasScope_;
    RecordingProgress progress_;
    std::unique_ptr<ProgressScope> progressScope_;
    FakeControls controls_; // the window whose list the data module opens
    std::unique_ptr<ControlsScope> controlsScope_;
    // Owned by the class and not by the test body, since the body asks skipped() after open() has
    // failed, and cleanup() must close the module before the database goes.
    std::unique_ptr<DbHarness::TestDatabase> db_;
    std::unique_ptr<QTemporaryDir> iniDir_;

    // Creates the database, runs the statements, opens the module and inserts the rows, stopping
    // at the first step that fails with the reason in why. db_ stays set on failure, which the
    // callers need: they ask db_->skipped() to tell a skipped engine from a real failure.
    bool open(Engine engine, QString* why, const QList<std::pair<QString, QVariantMap>>& rows = {},
              const QStringList& statements = {})
    {
        db_ = std::make_unique<DbHarness::TestDatabase>(engine);
        if (db_->skipped() || !db_->isOpen()) {
            *why = db_->error();
            return false;
        }
        // The statements run before the module opens, the rows go in after it, so a schema change
        // passed here is in place by the time the module opens.
        if (!db_->exec(statements, why) || !openModuleOn(*db_, why))
            return false;
        for (const auto& [table, values] : rows) {
            if (!insertRow(db_->db(), table, values, why))
                return false;
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        // QtTest calls this once before the first test, so the services are installed for the
        // whole run and init() resets what the tests change in them.
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        areasScope_ = std::make_unique<AccessControlScope>(&areas_);
        progressScope_ = std::make_unique<ProgressScope>(&progress_);
        controlsScope_ = std::make_unique<ControlsScope>(&controls_);
        // The "today" row of checkedInOverview() hangs on this date: the visit checked in on 3 May
        // counts as today's, the one of 2 May does not.
        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    }
    void init()
    {
        // A rule left from the row before would narrow the overview or the statistics of the next
        // one.
        desk_.rules = SqlStatement();
        resetListState();
        VisitCaptions.clear();
        RecipientCaptions.clear();
        areas_.on = false;
        // Assigned in place, because the progress scope was given the address of this object. The
        // fresh value empties the recorded texts and the count of closings, which the tests
        // compare with exact values.
        progress_ = RecordingProgress();
        // Replacing the pointer deletes the directory of the row before with its settings file, so
        // a setting such as the one that turns addresses off ends with its row.
        iniDir_ = std::make_unique<QTemporaryDir>();
        ResetSettingsState();
        SetSettingsFileName(iniDir_->filePath(QStringLiteral("desk.ini")));
    }
    void cleanup()
    {
        // The module closes first and db_ is destroyed after that, so the module does not hold on
        // to a database that is gone.
        CloseDatabase();
        DbSource.clear();
        db_.reset();
        ResetSettingsState();
        SetSettingsFileName(QString());
    }

    // The data fields a layout may print, in their order: numbered extra
    // columns after Extra2, the address fields only while addresses are in
    // use, the area fields only while areas are.
    void layoutDataFields_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<bool>("extraColumns");
        QTest::addColumn<bool>("addressesOff");
        QTest::addColumn<bool>("areas");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // The flags are, in order, extra columns, addresses off and areas in use. The last row
            // sets two of them, so the area fields must then follow straight after the date
            // fields, where the address fields would stand.
            QTest::newRow(qPrintable(n + "plain")) << e << false << false << false;
            QTest::newRow(qPrintable(n + "Extra3 and Extra4")) << e << true << false << false;
            QTest::newRow(qPrintable(n + "no addresses, areas")) << e << false << true << true;
        }
    }
    void layoutDataFields()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, extraColumns);
        QFETCH(bool, addressesOff);
        QFETCH(bool, areas);
        QString why;
        const bool opened = open(engine, &why);
        // A false from open() has two meanings: a skipped engine skips the row, whatever else went
        // wrong fails it at the check below.
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        if (extraColumns) {
            // Extra4 is added before Extra3, so the table holds them in the opposite order of the
            // one expected; the list must go by number, not by position in the table.
            QVERIFY2(db_->exec({ QStringLiteral("ALTER TABLE Besokare ADD Extra4 VARCHAR(50)"),
                                 QStringLiteral("ALTER TABLE Besokare ADD Extra3 VARCHAR(50)") },
                               &why),
                     qPrintable(why));
            // The module was opened before the columns were added, so its cached column list is
            // read again before the layout fields are asked for.
            RefreshVisitColumnCache();
        }
        if (addressesOff)
            QVERIFY(WriteSettingBool(QStringLiteral("Inställningar"), QStringLiteral("Adresser används ej"), true));
        areas_.on = areas;
        // Gives ENAMN a caption of the user's own. It must come back as the value of "Efternamn":
        // the entry's name stays, its caption follows the user.
        VisitCaptions = QStringLiteral("ENAMN=Släktnamn\t");

        const QString fields = LayoutDataFields();
        QStringList expected = { "Arende", "Efternamn", "Förnamn", "Företag", "PersonID", "Nr", "RegNr", "Extra", "Extra2" };
        if (extraColumns)
            expected << "Extra3" << "Extra4";
        // The block from ID to "Dagens datum och tid" depends on none of the flags. Address
        // fields, area fields and the two group fields follow it in that order.
        expected << "ID" << "ID_Visit" << "Kontakt" << "Mottagare Efternamn" << "Mottagare Förnamn"
                 << "Mottagare Telefon" << "Mottagare Företag" << "Mottagare Extra" << "Mottagare Extra2"
                 << "Mottagare Epost" << "Mottagare Bild" << "Bokad" << "Bokad datum" << "Bokad klockslag"
                 << "Incheckad" << "Incheckad datum" << "Incheckad klockslag" << "Utcheckad" << "Utcheckad datum"
                 << "Utcheckad klockslag" << "Giltigt tom" << "Giltigt tom datum" << "Giltigt tom klockslag"
                 << "Dagens datum" << "Dagens datum och tid";
        if (!addressesOff)
            expected << "C/0 Avdelning" << "Postadress" << "Postnr & Ort" << "Land" << "Telefon" << "Fax" << "Mobil"
                     << "E-Post";
        if (areas)
            expected << "Område Namn" << "Område ID";
        expected << "Grupp Antal" << "Grupp Nummer";
        QCOMPARE(recordKeys(fields), expected);
        QCOMPARE(AddressesEnabled(), !addressesOff);

        // The values are captions: the user's own for Efternamn, built-in ones for Arende and
        // Kontakt, and the name itself where there is no other, as for ID_Visit.
        QCOMPARE(GetRecordValue(QStringLiteral("Efternamn"), fields), QStringLiteral("Släktnamn"));
        QCOMPARE(GetRecordValue(QStringLiteral("Arende"), fields), QStringLiteral("Ärende"));
        QCOMPARE(GetRecordValue(QStringLiteral("Kontakt"), fields), QStringLiteral("Mottagare"));
        QCOMPARE(GetRecordValue(QStringLiteral("Mottagare Företag"), fields), QStringLiteral("Mottagare Avdelning"));
        QCOMPARE(GetRecordValue(QStringLiteral("ID_Visit"), fields), QStringLiteral("ID_Visit"));
        QCOMPARE(GetRecordValue(QStringLiteral("Bokad datum"), fields), QStringLiteral("Bokad datum"));
        if (extraColumns)
            QCOMPARE(GetRecordValue(QStringLiteral("Extra4"), fields), QStringLiteral("Extra4"));
    }

    // A person's earlier visits, one line each with the row number; the
    // status window counts every tenth row.
    void previousVisits_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("statusTexts");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // 25 rows give a text at row 10 and at row 20 and none for the last five; 9 rows stay
            // below the first step.
            QTest::newRow(qPrintable(n + "25 visits")) << e << 25
                                                       << QStringList { "Hämtar tidigare besök (10)", "Hämtar tidigare besök (20)" };
            QTest::newRow(qPrintable(n + "9 visits")) << e << 9 << QStringList();
            QTest::newRow(qPrintable(n + "none")) << e << 0 << QStringList();
        }
    }
    void previousVisits()
    {
        QFETCH(Engine, engine);
        QFETCH(int, rows);
        QFETCH(QStringList, statusTexts);
        QList<std::pair<QString, QVariantMap>> data;
        // Ids are 100 + i padded with zeros to six digits, so they run from 000101 to 000125 for
        // 25 visits.
        for (int i = 1; i <= rows; ++i)
            data.append({ QStringLiteral("BesOld"),
                          visit(QStringLiteral("%1").arg(100 + i, 6, 10, QLatin1Char('0')), "000007", "Andersson", "3") });
        // Two rows that must stay out: another person's earlier visit, and a visit of the same
        // person that is still in Besokare. Either would break the line count below.
        data.append({ QStringLiteral("BesOld"), visit("000099", "000008", "Berg", "3") });
        data.append({ QStringLiteral("Besokare"), visit("000098", "000007", "Andersson", "2") });
        QString why;
        const bool opened = open(engine, &why, data);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));

        // The list holds a line beforehand, because PreviousVisits() must append to the caller's
        // list and not clear it.
        QStringList lines { "kept" };
        // A line holds the id, the status, the fields asked for and the row number. NoSuchField is
        // no column and is expected as an empty place, not as an error: 000101, 3, Andersson,
        // nothing, then the number.
        PreviousVisits(QStringLiteral("000007"), QStringLiteral("ENAMN\tNoSuchField\t"), lines);
        QCOMPARE(lines.size(), rows + 1);
        QCOMPARE(lines.first(), QStringLiteral("kept"));
        if (rows > 0) {
            QStringList sorted = lines.mid(1);
            // Fields 0 to 3 are kept and the closing tab put back, so a visit can be looked for
            // with contains(); the order of the visits is not part of the check.
            for (QString& l : sorted)
                l = l.section(QLatin1Char('\t'), 0, 3) + QLatin1Char('\t'); // without the row number
            QVERIFY(sorted.contains(QStringLiteral("000101\t3\tAndersson\t\t")));
            QVERIFY(lines.last().endsWith(QStringLiteral("\t%1").arg(rows)));
            QCOMPARE(lines.value(1).section(QLatin1Char('\t'), 4), QStringLiteral("1"));
        }
        QCOMPARE(progress_.shown, statusTexts);
        PreviousVisitsDeleted();
        PreviousVisitSaved();
    }

    // One visitor number per person, the one of the row read last, at the
    // person's first position; patterns are values.
    void findVisitorNumbers_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("patterns");
        QTest::addColumn<QString>("numbers");
        // Person 000001 has visits 000001 and 000003, person 000002 has 000002, person 000003 has
        // 000004. "ENAMN=Berg" fits the first three: person 000001 comes first but ends with the
        // later 000003, so the result is 000003, 000002. An unknown field gives nothing, not
        // everybody, and the text with quotes is compared as a name that nobody has.
        const QList<std::pair<const char*, const char*>> cases = {
            { "ENAMN=Berg\t", "000003\t000002\t" },
            { "ENAMN=B%\tSTATUS=3\t", "000003\t" },
            { "", "000003\t000002\t000004\t" },
            { "NoSuchField=x\t", "" },
            { "ENAMN=x' or '1'='1\t", "" },
        };
        for (Engine e : DbHarness::engines()) {
            for (const auto& [patterns, numbers] : cases)
                QTest::newRow(qPrintable(DbHarness::engineName(e) + QLatin1Char('/') + QLatin1String(patterns)))
                    << e << QString::fromUtf8(patterns) << QString::fromUtf8(numbers);
        }
    }
    void findVisitorNumbers()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, patterns);
        QFETCH(QString, numbers);
        QString why;
        const QList<std::pair<QString, QVariantMap>> rows = {
            { "Besokare", visit("000001", "000001", "Berg", "3") },
            { "Besokare", visit("000002", "000002", "Berg", "2") },
            { "Besokare", visit("000003", "000001", "Berg", "3") },
            { "Besokare", visit("000004", "000003", "Lund", "3") },
        };
        const bool opened = open(engine, &why, rows);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        QCOMPARE(FindVisitorNumbers(patterns), numbers);
    }

    // The checked-in overview: the user's rules name the visitor's columns,
    // not the recipient's of the same name.
    void checkedInOverview_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<bool>("todayOnly");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("ids");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // Two visits have status 2. Visit 000003 was checked in on the same day as 000001 but
            // has left, so it is expected in none of the rows.
            QTest::newRow(qPrintable(n + "all checked in")) << e << false << "" << "000001,000002";
            QTest::newRow(qPrintable(n + "today")) << e << true << "" << "000001";
            QTest::newRow(qPrintable(n + "rule on the visitor's name")) << e << false << "Ber%" << "000002";
            // "Lund%" fits the recipient of 000001 and no visitor, so a hit here would mean that
            // ENAMN was taken from Mottag.
            QTest::newRow(qPrintable(n + "recipient's name is not the visitor's")) << e << false << "Lund%" << "";
        }
    }
    void checkedInOverview()
    {
        QFETCH(Engine, engine);
        QFETCH(bool, todayOnly);
        QFETCH(QString, rule);
        QFETCH(QString, ids);
        QString why;
        const QList<std::pair<QString, QVariantMap>> rows = {
            { "Besokare", visit("000001", "000001", "Andersson", "2", "2024-05-03 08:00", "", "", "", "M1") },
            { "Besokare", visit("000002", "000002", "Berg", "2", "2024-05-02 08:00", "", "", "", "M2") },
            { "Besokare", visit("000003", "000003", "Carlsson", "3", "2024-05-03 08:00", "2024-05-03 09:00") },
            { "Mottag", recipient("M1", "Lund", "Lisa", "Ekonomi") },
            { "Mottag", recipient("M2", "Berg", "Bo", "Lager") },
        };
        const bool opened = open(engine, &why, rows);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        if (!rule.isEmpty())
            desk_.rules = SqlStatement(QStringLiteral("[ENAMN] LIKE ?"), { rule });

        DatasetModel grid;
        QVERIFY2(ShowCheckedInVisits(&grid, todayOnly, &why), qPrintable(why));
        Dataset& q = frmDbLite()->ADOQuery1;
        // The overview leaves its rows in the data module's own query and the grid shows that same
        // dataset, so the ids are read from the query.
        QCOMPARE(columnValues(q, QStringLiteral("id")), split(ids));
        // 13 fields less the three hidden ones give the 10 columns checked below.
        QCOMPARE(q.fieldCount(), 13);
        QCOMPARE(grid.dataset(), &q);
        // The id and the last two columns are hidden; the others are labelled.
        QCOMPARE(grid.columnCount(), 10);
        // Hidden fields make grid columns and dataset fields count differently, so a label is
        // looked up through fieldOfColumn().
        QCOMPARE(q.field(grid.fieldOfColumn(0)).label(), QStringLiteral("Status"));
        QCOMPARE(q.field(grid.fieldOfColumn(1)).label(), QStringLiteral("Efternamn"));
        QCOMPARE(q.field(grid.fieldOfColumn(4)).label(), QStringLiteral("InCheckad"));
        QCOMPARE(q.field(grid.fieldOfColumn(6)).label(), QStringLiteral("Mot Efternamn"));
        QCOMPARE(q.field(grid.fieldOfColumn(8)).label(), QStringLiteral("Mot Avdelning"));
        QCOMPARE(grid.columnWidth(0), 20);
        QCOMPARE(grid.columnWidth(1), 90);
        QCOMPARE(grid.columnWidth(2), 80);
        QCOMPARE(grid.columnWidth(8), 90);
    }

    // Every visit checked in from the first day through the last, over
    // current and earlier visits.
    void visitHistory_data() { DbHarness::addEngineRows(); }
    void visitHistory()
    {
        QFETCH(Engine, engine);
        QString why;
        // With the period 30 to 31 May, 000001 at 23:50 on the last day is in and 000002, twenty
        // minutes later, is out. 000006 is out as well: it was checked out on 30 May, but the
        // check-in on the 29th decides.
        const QList<std::pair<QString, QVariantMap>> rows = {
            { "Besokare", visit("000001", "000001", "Andersson", "2", "2024-05-31 23:50") },
            { "Besokare", visit("000002", "000002", "Berg", "2", "2024-06-01 00:10") },
            { "BesOld", visit("000005", "000001", "Andersson", "3", "2024-05-30 10:00", "2024-05-30 11:00") },
            { "BesOld", visit("000006", "000001", "Andersson", "3", "2024-05-29 23:59", "2024-05-30 01:00") },
        };
        const bool opened = open(engine, &why, rows);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        DatasetModel grid;
        QVERIFY2(ShowVisitHistory(&grid, QStringLiteral("2024-05-30"), QStringLiteral("2024-05-31"), &why), qPrintable(why));
        QCOMPARE(columnValues(frmDbLite()->ADOQuery1, QStringLiteral("id")), QStringList({ "000001", "000005" }));
        QCOMPARE(frmDbLite()->ADOQuery1.fieldCount(), 12);
        // A date that cannot be read makes the call return false, and the reason repeats the text
        // that was given.
        QVERIFY(!ShowVisitHistory(&grid, QStringLiteral("2024-05-30"), QStringLiteral("not a date"), &why));
        QVERIFY(why.contains(QLatin1String("not a date")));
    }

    // The statistics counters: a check-in late on the last day counts, a
    // check-out the day after does not; a Sunday counts as weekday 7; a row
    // in two tables counts once for each; rules narrow the rows.
    void statistics_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("userRule");
        QTest::addColumn<QMap<QString, QString>>("counts");
        // Check-ins in May are Ahl on Friday the 31st at 23:50 and Berg on Sunday the 5th, who
        // counts twice, so "Month 5" is 3. Bookings are Berg's two and Cedergren's for Thursday 2
        // May, which counts although that check-in was in April. Of the check-outs Berg's two
        // remain, since Ahl left on 1 June at 8.
        const QMap<QString, QString> all = {
            { "Month 5", "3" },          { "Day 5", "2" },           { "Day 31", "1" },
            { "Weekday 7", "2" },        { "Weekday 5", "1" },       { "Hour 14", "2" },
            { "Hour 23", "1" },          { "Hour 10", "0" },         { "Month 4", "0" },
            { "Boked Month 5", "3" },    { "Boked Day 2", "1" },     { "Boked Weekday 4", "1" },
            { "Boked Hour 9", "1" },     { "Boked Hour 14", "2" },   { "CheckedOut Month 5", "2" },
            { "CheckedOut Month 6", "0" }, { "CheckedOut Hour 15", "2" }, { "CheckedOut Hour 8", "0" },
        };
        const QMap<QString, QString> berg = {
            { "Month 5", "2" }, { "Day 31", "0" }, { "Boked Month 5", "2" }, { "Boked Day 2", "0" },
        };
        // Ahl has a check-in in May but no booking time, so the booking counter stays at 0 under
        // this rule.
        const QMap<QString, QString> ahl = { { "Month 5", "1" }, { "Day 31", "1" }, { "Boked Month 5", "0" } };
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            QTest::newRow(qPrintable(n + "whole period")) << e << "" << "" << all;
            QTest::newRow(qPrintable(n + "rules")) << e << "ENAMN:=:Berg" << "" << berg;
            QTest::newRow(qPrintable(n + "user's rule")) << e << "" << "Ahl" << ahl;
        }
    }
    void statistics()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, rules);
        QFETCH(QString, userRule);
        using Counts = QMap<QString, QString>;
        // The alias keeps the comma of the map type out of the macro, which would read it as a
        // separator between two arguments.
        QFETCH(Counts, counts);
        const QVariantMap sunday = visit("000002", "000002", "Berg", "3", "2024-05-05 14:30", "2024-05-05 15:45",
                                         "2024-05-05 14:00");
        const QList<std::pair<QString, QVariantMap>> rows = {
            { "Besokare", visit("000001", "000001", "Ahl", "3", "2024-05-31 23:50", "2024-06-01 08:00") },
            { "Besokare", sunday },
            { "BesArc", sunday },
            { "BesOld", visit("000003", "000003", "Cedergren", "3", "2024-04-30 10:00", "2024-04-30 11:00",
                              "2024-05-02 09:00") },
            { "Besokare", visit("000004", "000004", "Dahl", "2", "2024-06-02 10:00") },
        };
        QString why;
        const bool opened = open(engine, &why, rows);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        if (!userRule.isEmpty())
            desk_.rules = SqlStatement(QStringLiteral("[ENAMN] = ?"), { userRule });

        QStringList lines;
        QVERIFY2(FetchStatisticsPeriod(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), rules, lines, &why),
                 qPrintable(why));
        QCOMPARE(lines.value(0), QStringLiteral("From=2024-05-01"));
        QCOMPARE(lines.value(1), QStringLiteral("To=2024-05-31"));
        // The counters start after From and To, and after a Rules line when rules were passed in.
        // The user's own rule adds no line.
        const int header = rules.isEmpty() ? 2 : 3;
        if (!rules.isEmpty())
            QCOMPARE(lines.value(2), QStringLiteral("Rules=") + rules);
        // 12 months, 31 days, 7 weekdays and 24 hours make 74 counters for each of check-in,
        // booking and check-out, 222 in all. That is why the second group starts at header + 74
        // and the third at header + 148; counters of 0 are written too.
        QCOMPARE(lines.size(), header + 3 * (12 + 31 + 7 + 24));
        QCOMPARE(lines.value(header), QStringLiteral("Month 1=0"));
        QCOMPARE(lines.value(header + 74), QStringLiteral("Boked Month 1=0"));
        QCOMPARE(lines.value(header + 148), QStringLiteral("CheckedOut Month 1=0"));
        QCOMPARE(lines.last(), QStringLiteral("CheckedOut Hour 23=0"));
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            QVERIFY2(lineValue(lines, it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + lineValue(lines, it.key())));
        QCOMPARE(progress_.shown.value(0), QStringLiteral("Hämtar perioden 2024-05-01 till 2024-05-31"));
        QCOMPARE(progress_.shown.value(1), QStringLiteral("Undersöker data"));
        QCOMPARE(progress_.closed, 1);
    }

    void statisticsRefusedRule_data() { DbHarness::addEngineRows(); }
    // A rule on an unknown column stops the whole fetch: the reason names the column, the caller's
    // list gets not even the From line, and the progress window is closed once, as after a
    // successful run.
    void statisticsRefusedRule()
    {
        QFETCH(Engine, engine);
        QString why;
        const bool opened = open(engine, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        QStringList lines;
        QVERIFY(!FetchStatisticsPeriod(QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"),
                                       QStringLiteral("NOSUCH:=:1"), lines, &why));
        QVERIFY2(why.contains(QLatin1String("NOSUCH")), qPrintable(why));
        QVERIFY(lines.isEmpty());
        QCOMPARE(progress_.closed, 1);
    }
};

QTEST_GUILESS_MAIN(TestVisitLookups)
#include "test_visitlookups.moc"
