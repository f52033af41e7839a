// The report module below its dialogs: the report and period files kept
// byte for byte, the rules of a report run as conditions on both engines
// (folded case, alternatives, date tokens on a month's last day, empty
// values, hostile values), the statistics counted by the engine, and a
// report run to a text file, a workbook and a PDF list.
#include "reports/layouttypes.h"
#include "reports/reportfiles.h"
#include "reports/reportoutput.h"
#include "reports/reportquery.h"
#include "reports/reportrun.h"
#include "reports/statisticscounts.h"

#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "data/dataset.h"
#include "data/dialect.h"
#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/records.h"
#include "printing/printout.h"

#include <QProcess>
#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;

namespace {

// Records are kept as one text: entries split by TAB, each a field name, "=" and a caption. The
// left side is what rules, sort fields and field lists use; the right side is the heading seen in
// the text file and the PDF, so "Foretag" is selected but "Företag" is printed.
const QString kCaptions = QStringLiteral("Enamn=Efternamn\tFnamn=Förnamn\tForetag=Företag\tStatus=Status\t"
                                         "CheckIn=Incheckad\tCheckUt=Utcheckad\tExtra=Extra");

// A file that cannot be opened gives an empty array, the same as an empty file. Where that matters
// a test has to compare with known bytes or check that the result is not empty.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One row to insert. The company is a QVariant so that a visit can hold NULL as well as an empty
// text, which the rules for an empty value must treat alike. An empty checkUt means that the
// column is left out of the insert.
struct Visit {
    const char* id;
    QString enamn;
    QVariant foretag;
    const char* status;
    const char* checkIn;
    const char* checkUt;
};

// Six visits around 31 January 2024, the day the clock is set to.
const QList<Visit>& visits()
{
    // Each visit sits on an edge that some rule or count relies on: 000001 and 000002 differ in
    // the name only by letter case, 000002 checks in during the last minute of the 31st and 000003
    // at the very first of the next day, 000004 has an empty company and 000005 a NULL one, and
    // 000006 holds backslashes, a colon, a percent sign and underscores. A changed or added visit
    // alters the expected lists and counts in several tests.
    static const QList<Visit> v = {
        { "000001", QStringLiteral("Åberg"), QStringLiteral("Alfa AB"), "2", "2024-01-31 08:00", "" },
        { "000002", QStringLiteral("ÅBERG"), QStringLiteral("Beta"), "3", "2024-01-31 23:59", "2024-02-01 00:10" },
        { "000003", QStringLiteral("Berg"), QStringLiteral("Gamma"), "1", "2024-02-01 00:00", "" },
        { "000004", QStringLiteral("Öst"), QStringLiteral(""), "2", "2024-01-15 12:00", "" },
        { "000005", QStringLiteral("O'Brien"), QVariant(), "2", "2023-12-31 10:00", "" },
        { "000006", QStringLiteral("C:\\temp\\x"), QStringLiteral("100% _a_"), "2", "2024-03-01 09:00", "" },
    };
    return v;
}

// Stops at the first row that fails, which is when insertVisit returns 0, and leaves the reason in
// why. Rows inserted before it stay in the table.
bool insertVisits(const QSqlDatabase& db, const QString& table, QString* why)
{
    for (const Visit& v : visits()) {
        QVariantMap row { { "ID", v.id }, { "ENAMN", v.enamn }, { "FNAMN", QStringLiteral("Anna") },
                          { "FORETAG", v.foretag }, { "STATUS", v.status }, { "CHECKIN", v.checkIn } };
        // Without a check-out the key is not put in the row at all, so no empty text is sent to a
        // date column.
        if (*v.checkUt)
            row.insert(QStringLiteral("CHECKUT"), QString::fromLatin1(v.checkUt));
        if (insertVisit(db, table, row, why) == 0)
            return false;
    }
    return true;
}

// The data module on the harness database, the six visits in Besokare.
bool openWithVisits(const DbHarness::TestDatabase& t, QString* why)
{
    // The order matters: && asks mainDb() for the connection only once the module has been opened
    // on the harness database.
    return openModuleOn(t, why) && insertVisits(mainDb(), QStringLiteral("Besokare"), why);
}

// Reads the rows to the end and returns their ID values sorted as text. The IDs are padded with
// zeros to six digits, so text order is number order, and an expected list must be written in that
// order. What sorting the report itself asked for cannot be checked through this.
QStringList ids(Dataset& rows)
{
    rows.fetchAll();
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.textAt(r, rows.fieldIndex(QStringLiteral("ID")));
    out.sort();
    return out;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the test of the same name. The temporary folder, the prompter and
// the fixed clock are shared by all of them.
class TestReportCore : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Stands before prompt_, which is given its address: members are destroyed in reverse order,
    // so the scope goes while the prompter still exists.
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;

    // The state that the database tests start from. It offers ID on top of kCaptions because
    // reports here sort on [ID] and list it as a column; the test of refused rules uses the bare
    // captions instead.
    ReportModuleState stateOn(const QSqlDatabase& db) const
    {
        ReportModuleState s;
        s.fieldCaptions = kCaptions + QStringLiteral("\tID=Nummer");
        s.gridWidths = QStringLiteral("Enamn=100\tFnamn=80\tForetag=90");
        s.db = db;
        return s;
    }

private slots:
    void initTestCase()
    {
        // From here on the messages of the report module are collected in prompter_, where a test
        // can read the last text, and no dialog waits for an answer.
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        // The program's own folder becomes the temporary one, so the layout copies made under
        // AppFolder() in layoutChoice are removed together with it.
        SetAppFolder(root_.path());
        // The 31st is chosen with care: one month on there is no such day in February, so a month
        // token that merely added to the date would go astray. The clock part shows whether
        // "today" means the whole day or only the time up to 14:05.
        Clock::setFixed(QDateTime(QDate(2024, 1, 31), QTime(14, 5)));
    }
    void cleanupTestCase() { Clock::reset(); }
    // Runs before each test function and each of its data rows, so messages from one row are not
    // taken for those of the next.
    void init() { prompter_.clear(); }

    // A report file and a period file (222 counts) come back byte for byte.
    void goldenFilesRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("report") << QStringLiteral("golden.rep");
        QTest::newRow("report to a file") << QStringLiteral("file-output.rep");
        QTest::newRow("period") << QStringLiteral("golden.per");
    }
    void goldenFilesRoundTrip()
    {
        QFETCH(QString, file);
        const QString source = QStringLiteral(ZZ_TEST_DATA "/") + file;
        const QString copy = root_.filePath(QStringLiteral("copy-") + file);
        QString error;
        // The extension picks the pair of functions: report files go through ReportDefinition, the
        // rest through StatisticsPeriod. Both are read into the structure and written from it, so
        // whatever the structure does not hold would be lost in the copy.
        if (file.endsWith(QLatin1String(".rep"))) {
            ReportDefinition report;
            QVERIFY2(ReadReportDefinition(source, report, &error), qPrintable(error));
            QVERIFY2(WriteReportDefinition(copy, report, &error), qPrintable(error));
        } else {
            StatisticsPeriod period;
            QVERIFY2(ReadStatisticsPeriod(source, period, &error), qPrintable(error));
            // 222 is three kinds of time with 74 places each: 12 months, 31 days, 7 weekdays and
            // 24 hours. The other 3 lines come before the counts, the third of them being the
            // rules.
            QCOMPARE(StatisticsPeriodLines(period).size(), 3 + 222);
            // A rule is field, operator and value split by ":", and rules are split by TAB.
            QCOMPARE(period.rules, QStringLiteral("Foretag:=:Ålands AB\tStatus:<>:1"));
            QVERIFY2(WriteStatisticsPeriod(copy, period, &error), qPrintable(error));
        }
        // Compared as bytes, so the order of the keys, the line ends and the encoding of letters
        // such as "Å" must also be kept, not just the values.
        QCOMPARE(fileBytes(copy), fileBytes(source));
    }

    // What the golden report holds, and a value with ":" that survives.
    void reportDefinitionValues()
    {
        ReportDefinition report;
        QVERIFY(ReadReportDefinition(QStringLiteral(ZZ_TEST_DATA "/golden.rep"), report));
        QCOMPARE(report.fields, QStringLiteral("Enamn\tFnamn\tForetag\tCheckIn"));
        QCOMPARE(report.printerName(), QStringLiteral("Kö 1"));
        QVERIFY(!report.outputsToFile());
        QVERIFY(report.includeOldVisits && report.currentDataset);
        const QList<ReportRule> rules = ParseReportRules(report.rules);
        QCOMPARE(rules.size(), 3);
        // Parsing leaves the alternatives together in one value; "+=" is only taken apart when the
        // rules are made into a condition.
        QCOMPARE(rules.at(0).value, QStringLiteral("Berg*+=Åberg"));
        // Only the first two colons of a rule divide it, so a clock time in the value keeps its
        // own.
        QCOMPARE(rules.at(2).value, QStringLiteral("möte 12:30"));
        // The icon number tells where a report goes: 1 to a file, 0 to the printer, and -1 when
        // there is no report file to read.
        QCOMPARE(ReportOutputIcon(QStringLiteral(ZZ_TEST_DATA "/file-output.rep")), 1);
        QCOMPARE(ReportOutputIcon(QStringLiteral(ZZ_TEST_DATA "/golden.rep")), 0);
        QCOMPARE(ReportOutputIcon(root_.filePath(QStringLiteral("none.rep"))), -1);

        // An empty value is left out; the file is replaced, never emptied.
        const QString path = root_.filePath(QStringLiteral("Ny.rep"));
        ReportDefinition plain;
        plain.printOut = QStringLiteral("Method=File");
        plain.layout = QStringLiteral("Standard");
        QVERIFY(WriteReportDefinition(path, plain));
        // Of all the fields only the two that were set give a line, in a fixed order and with CR
        // LF at the end of each.
        QCOMPARE(fileBytes(path), QByteArray("PrintOut=Method=File\r\nLayout=Standard\r\n"));
        // With the folder closed for writing no new file can be made beside the old one. This is
        // how a failed write is provoked; an account that is not bound by permissions may still
        // succeed, which is why the result is kept and looked at first.
        QFile::setPermissions(root_.path(), QFile::ReadOwner | QFile::ExeOwner);
        QString error;
        const bool written = WriteReportDefinition(path, report, &error);
        // The permissions are given back before anything is verified: a failing QVERIFY leaves the
        // function at once, and later tests and the removal of the temporary folder need to write
        // here.
        QFile::setPermissions(root_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!written) {
            QVERIFY(!error.isEmpty());
            // After a failed write the earlier contents must be there in full, not cut off or
            // mixed with the new report.
            QCOMPARE(fileBytes(path), QByteArray("PrintOut=Method=File\r\nLayout=Standard\r\n"));
        }
    }

    void fileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("words") << QStringLiteral("Veckans besök") << true;
        QTest::newRow("dot inside") << QStringLiteral("Q1.2024") << true;
        QTest::newRow("parent") << QStringLiteral("..") << false;
        QTest::newRow("climbs") << QStringLiteral("../../etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\Windows\\x") << false;
        QTest::newRow("absolute") << QStringLiteral("/tmp/x") << false;
        QTest::newRow("drive") << QStringLiteral("C:x") << false;
        QTest::newRow("hidden") << QStringLiteral(".rep") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("control") << QStringLiteral("a\nb") << false;
    }
    void fileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        // An empty error text means that the name is accepted. A dot inside a name is fine, while
        // separators of either system, a drive colon, a leading dot, control characters and an
        // empty name each give a reason.
        QCOMPARE(PlainFileNameError(name).isEmpty(), plain);
    }

    // The rules of a report, run on each engine with the clock on 31 January
    // 2024 (one database per engine, every case on the same six visits).
    void rulesSelectRows_data() { DbHarness::addEngineRows(); }
    void rulesSelectRows()
    {
        // Each case is a rule text and the IDs it must find, sorted. Some worked ones: "{Dagens
        // datum}" with "=" covers 31 January from 00:00 up to but not including 1 February, so
        // 23:59 is in and 000003 is out; ">" begins at that next midnight; "-16" gives 15 January;
        // "{Denna månad}+1" is February. An empty value means NULL or empty text. "Berg*" is a
        // prefix and "*berg*" a part of the text, but "*berg" is compared as written and finds
        // nothing. In "100%*" only the star is a wildcard.
        const struct {
            const char* name;
            const char16_t* rules;
            QStringList expected;
        } cases[] = {
            { "folded Å", u"Enamn:=:Åberg", { "000001", "000002" } },
            { "folded lower å", u"Enamn:=:åberg", { "000001", "000002" } },
            { "prefix", u"Enamn:=:Berg*", { "000003" } },
            { "inside", u"Enamn:=:*berg*", { "000001", "000002", "000003" } },
            { "star first is no pattern", u"Enamn:=:*berg", {} },
            { "alternatives", u"Foretag:=:A*+=B*", { "000001", "000002" } },
            { "alternatives exact", u"Foretag:=:\"beta\" +=gamma", { "000002", "000003" } },
            { "today whole day", u"CheckIn:=:{Dagens datum}", { "000001", "000002" } },
            { "from today", u"CheckIn:>=:{Dagens datum}", { "000001", "000002", "000003", "000006" } },
            { "through today", u"CheckIn:<=:{Dagens datum}", { "000001", "000002", "000004", "000005" } },
            { "before today", u"CheckIn:<:{Dagens datum}", { "000004", "000005" } },
            { "after today", u"CheckIn:>:{Dagens datum}", { "000003", "000006" } },
            { "token in lower case", u"CheckIn:=:{dagens datum}-16", { "000004" } },
            { "this month", u"CheckIn:=:{Denna månad}", { "000001", "000002", "000004" } },
            { "next month from the 31st", u"CheckIn:=:{Denna månad}+1", { "000003" } },
            { "not this month", u"CheckIn:<>:{Denna månad}", { "000003", "000005", "000006" } },
            { "last year", u"CheckIn:=:{Detta år}-1", { "000005" } },
            { "empty equals", u"Foretag:=:", { "000004", "000005" } },
            { "empty differs", u"Foretag:<>:", { "000001", "000002", "000003", "000006" } },
            { "two rules", u"Status:=:2\tCheckIn:>=:{Detta år}", { "000001", "000004", "000006" } },
            { "status greater", u"Status:>=:3", { "000002" } },
            { "quote", u"Enamn:=:O'Brien", { "000005" } },
            { "colons and backslashes", u"Enamn:=:C:\\temp\\x", { "000006" } },
            { "backslash pattern", u"Enamn:=:c:\\TEMP*", { "000006" } },
            { "percent sign value", u"Foretag:=:100%*", { "000006" } },
            { "check-out next day", u"CheckUt:=:{Dagens datum}+1", { "000002" } },
        };
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openWithVisits(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        const ReportModuleState state = stateOn(db);
        // One spec and one Dataset per case, so no condition, cursor or row is carried over to the
        // next. The case name goes into each failure text, since all cases share a single test
        // row.
        for (const auto& c : cases) {
            ReportQuerySpec spec;
            // The condition is made for the dialect of the open connection, and today's date is
            // handed in as a parameter; with the clock fixed the date tokens give the same days on
            // each run.
            spec.condition = ReportRulesToSql(QString::fromUtf16(c.rules), state.fieldCaptions, Dialect::of(db),
                                              Clock::currentDateTime().date());
            // A refused rule is caught here, before the query, so that it is not mistaken for an
            // engine error.
            QVERIFY2(!spec.condition.isRefused(), c.name);
            Dataset rows;
            QVERIFY2(OpenReportQuery(rows, state, spec, &why), qPrintable(QLatin1String(c.name) + u' ' + why));
            const QStringList found = ids(rows);
            QVERIFY2(found == c.expected, qPrintable(QStringLiteral("%1: %2 instead of %3")
                                                         .arg(QLatin1String(c.name), found.join(u','), c.expected.join(u','))));
        }
    }

    // Values that look like SQL, quotes or operators are data: they find
    // the rows that hold them (none here) and the tables stay as they were.
    void hostileValuesChangeNothing_data() { DbHarness::addEngineRows(); }
    void hostileValuesChangeNothing()
    {
        // The list mixes endings of quotes and parentheses, comments, placeholders, quoted names
        // and the rule language's own signs. No visit has a name that equals one of them or, for
        // "x*", begins with the letter, so the expected numbers below are the same for each value.
        // A new value must keep to that.
        const char16_t* values[] = { u"x'); DROP TABLE Besokare; --", u"' OR '1'='1", u"\\' OR 1=1 -- ",
                                     u"[Enamn] OR 1=1", u") OR (1=1", u"\"\"", u"'';", u"\\\\", u"<> 1",
                                     u"= ''", u"?", u"`Enamn`", u"!x", u"a+=b", u"x*", u"x_y" };
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openWithVisits(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        const ReportModuleState state = stateOn(db);
        for (const char16_t* v : values) {
            const QString value = QString::fromUtf16(v);
            // "=" must find none and "<>" all six. A value that slipped into the statement as a
            // condition that is always true would show up as six rows for "=". For "<" only the
            // opening and reading of the rows is tested.
            for (const QString& op : { QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<") }) {
                ReportQuerySpec spec;
                // Both arguments go in with one call of arg, which replaces the places in a single
                // pass; with two calls in a row a "%1" inside the first text would be replaced
                // again.
                spec.condition = ReportRulesToSql(QStringLiteral("Enamn:%1:%2").arg(op, value), state.fieldCaptions,
                                                  Dialect::of(db), QDate(2024, 1, 31));
                spec.sorting = QStringLiteral("[Enamn]");
                Dataset rows;
                QVERIFY2(OpenReportQuery(rows, state, spec, &why), qPrintable(value + u' ' + why));
                rows.fetchAll();
                if (op == QLatin1String("="))
                    QVERIFY2(rows.rowCount() == 0, qPrintable(value));
                if (op == QLatin1String("<>"))
                    QVERIFY2(rows.rowCount() == 6, qPrintable(value));
            }
        }
        // The last check is on the table itself: it still exists and holds the six visits after
        // all the statements.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM Besokare")), 6);
    }

    // A field the report does not offer, an operator not of the six, and a
    // sort field from elsewhere are refused with the reason.
    void refusedRules_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QString>("sorting");
        QTest::addColumn<QString>("reason");
        // The reason is a piece of text that the error must contain, mostly the refused part
        // itself. The field in "Enamn]=1 OR [x:=:1" is everything before the first colon, so it is
        // looked up whole among the captions and not found.
        QTest::newRow("unknown field") << QStringLiteral("Personnr:=:1") << QString() << QStringLiteral("Personnr");
        QTest::newRow("typed operator") << QStringLiteral("Enamn:LIKE:a") << QString() << QStringLiteral("LIKE");
        QTest::newRow("operator with SQL") << QStringLiteral("Enamn:= 1 OR 1:1") << QString() << QStringLiteral("= 1 OR 1");
        QTest::newRow("field with SQL") << QStringLiteral("Enamn]=1 OR [x:=:1") << QString() << QStringLiteral("finns inte");
        QTest::newRow("sort field") << QString() << QStringLiteral("[Enamn];1;drop") << QStringLiteral("1;drop");
    }
    void refusedRules()
    {
        QFETCH(QString, rules);
        QFETCH(QString, sorting);
        QFETCH(QString, reason);
        // No database is opened: the state holds only captions and the dialect is given directly,
        // as the refusal comes while the statement is built.
        ReportModuleState state;
        state.fieldCaptions = kCaptions;
        ReportQuerySpec spec;
        spec.condition = ReportRulesToSql(rules, kCaptions, Dialect::sqlite(), QDate(2024, 1, 31));
        spec.sorting = sorting;
        // The statement takes over a refusal from its condition and adds its own for a bad sort
        // field, so the one check on s covers both sources. Callers need not test the condition
        // separately.
        const SqlStatement s = ReportStatement(state, spec, Dialect::sqlite());
        QVERIFY(s.isRefused());
        QVERIFY2(s.error.contains(reason), qPrintable(s.error));
    }

    // The list's and the user type's conditions join as statements; earlier
    // visits come with a union; the fields come in the report's order.
    void listConditionAndEarlierVisits_data() { DbHarness::addEngineRows(); }
    void listConditionAndEarlierVisits()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openWithVisits(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        QVERIFY(insertVisit(db, QStringLiteral("BesOld"),
                            { { "ID", "000009" }, { "ENAMN", QStringLiteral("Åberg") }, { "STATUS", "3" } }, &why));
        ReportModuleState state = stateOn(db);
        // The two conditions carry their values as bound parameters beside the text. When they are
        // joined, the values must follow in the same order as their question marks, or "2" and
        // "Öst" would be compared with each other's column.
        state.listCondition = SqlStatement(QStringLiteral("[STATUS] = ?"), { QStringLiteral("2") });
        state.userRuleCondition = SqlStatement(QStringLiteral("[ENAMN] <> ?"), { QStringLiteral("Öst") });
        ReportQuerySpec spec;
        spec.fields = QStringList { "Foretag", "Enamn" };
        spec.useCurrentList = true;
        // This rule would find nobody. That rows still come out shows that with useCurrentList the
        // list's condition is used in place of the report's own rules. No date token occurs, so an
        // invalid date will do.
        spec.condition = ReportRulesToSql(QStringLiteral("Enamn:=:nobody"), kCaptions, Dialect::of(db), QDate());
        Dataset rows;
        QVERIFY2(OpenReportQuery(rows, state, spec, &why), qPrintable(why));
        // Status 2 gives 000001, 000004, 000005 and 000006, and the user type's condition takes
        // away "Öst", 000004.
        QCOMPARE(ids(rows), (QStringList { "000001", "000005", "000006" }));
        // Names are compared in lower case because the engines need not report a column in the
        // letter case it was asked for.
        QCOMPARE(rows.field(0).name.toLower(), QStringLiteral("foretag"));
        QCOMPARE(rows.field(1).name.toLower(), QStringLiteral("enamn"));
        // The chosen fields come first and are visible. Further columns follow hidden, ID among
        // them, which is how ids() can find it although the report did not ask for it.
        QVERIFY(rows.field(0).visible && !rows.field(2).visible);

        state.listCondition = SqlStatement();
        state.userRuleCondition = SqlStatement();
        spec = ReportQuerySpec();
        spec.condition = ReportRulesToSql(QStringLiteral("Enamn:=:åberg"), kCaptions, Dialect::of(db), QDate());
        // The union brings in 000009 from BesOld, and the name rule applies to both halves of it:
        // "åberg" finds two current visits and the earlier one.
        spec.includeOldVisits = true;
        QVERIFY2(OpenReportQuery(rows, state, spec, &why), qPrintable(why));
        QCOMPARE(ids(rows), (QStringList { "000001", "000002", "000009" }));
        spec.condition = SqlStatement();
        const SqlStatement all = ReportStatement(state, spec, Dialect::of(db));
        // With no condition from any side the WHERE must be left out altogether, as an empty one
        // would be a syntax error. The rows are then the six visits and the one in BesOld, seven.
        QVERIFY(!all.text.contains(QLatin1String("WHERE")));
        QVERIFY(OpenReportQuery(rows, state, spec, &why));
        QCOMPARE(ids(rows).size(), 7);
    }

    // The counts of a year come from grouped counts: a check-in at 23:59 on
    // the last day counts, one at 00:00 the next day does not; check-outs
    // after the period count only where they lie.
    void statisticsCounts_data() { DbHarness::addEngineRows(); }
    void statisticsCounts()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openWithVisits(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        // A visit in the archive table, with a check-in that has a date but no clock part and a
        // booked time that has both. It shows that the archive is counted along with the current
        // visits, and feeds the booked counts, which the other six leave empty.
        QVERIFY(insertVisit(db, QStringLiteral("BesArc"),
                            { { "ID", "000010" }, { "ENAMN", QStringLiteral("Arkiv") }, { "STATUS", "3" },
                              { "CHECKIN", "2024-01-02" }, { "GILTFROM", "2024-01-02 07:30" } }, &why));
        StatisticsRequest request;
        // Both ends are whole days and belong to the period, so the upper limit in effect is the
        // midnight after the 31st.
        request.from = QStringLiteral("2024-01-01");
        request.to = QStringLiteral("2024-01-31");
        StatisticsPeriod period;
        QVERIFY2(CountStatisticsPeriod(db, request, period, &why), qPrintable(why));
        // The first index is the kind of time: 0 check-in, 1 booked, 2 check-out. The second is
        // the place: months from 0, days of the month from 12, weekdays from 43 with Monday first,
        // and hours from 50. Months, days and weekdays are counted from 1, so day 31 is at 12 +
        // 30, while hour 23 is at 50 + 23.
        const auto in = period.counts[0];
        QCOMPARE(in[0], qint64(4));       // Month 1: 000001, 000002, 000004, 000010
        QCOMPARE(in[1], qint64(0));       // Month 2: 000003 (1 February 00:00) is outside
        QCOMPARE(in[12 + 30], qint64(2)); // Day 31
        QCOMPARE(in[12 + 1], qint64(1));  // Day 2
        QCOMPARE(in[43 + 2], qint64(2));  // Weekday 3 (Wednesday 31 January)
        QCOMPARE(in[43 + 0], qint64(1));  // Monday 15 January
        QCOMPARE(in[50 + 23], qint64(1)); // Hour 23
        QCOMPARE(in[50 + 8], qint64(1));
        // The hours may add up to less than the months: of the four visits in January the ones at
        // 08:00, 12:00 and 23:59 have an hour.
        qint64 hours = 0;
        for (int h = 0; h < 24; ++h)
            hours += in[50 + h];
        QCOMPARE(hours, qint64(3)); // 2024-01-02 has no clock part
        QCOMPARE(period.counts[2][1], qint64(0)); // the check-out of 1 February is outside
        // The archived visit's booked time, 2024-01-02 07:30, gives one in January here and one in
        // hour 7 below.
        QCOMPARE(period.counts[1][0], qint64(1));
        QCOMPARE(period.counts[1][50 + 7], qint64(1));

        // Rules and the user type's rules narrow the visits.
        request.rules = QStringLiteral("Enamn:=:Åberg|Status:=:2");
        // The same period is filled again and must start from zero: the answer is 1, for 000001,
        // and not 1 on top of the earlier 4. In the request the rules are split by "|" and not by
        // TAB, and both have to hold.
        QVERIFY2(CountStatisticsPeriod(db, request, period, &why), qPrintable(why));
        QCOMPARE(period.counts[0][0], qint64(1));
        // Cleared so that only the user type's condition counts. Status 3 within January is 000002
        // and the archived 000010, so it reaches both tables.
        request.rules.clear();
        request.userRules = SqlStatement(QStringLiteral("[STATUS] = ?"), { QStringLiteral("3") });
        QVERIFY2(CountStatisticsPeriod(db, request, period, &why), qPrintable(why));
        QCOMPARE(period.counts[0][0], qint64(2));
        QCOMPARE(StatisticsPeriodLines(period).at(2).second, QString()); // no Rules key
    }

    // One engine group lands in its month, day, weekday and hour, and nowhere
    // else: a date without a clock part has no hour, a text that is no date
    // counts nowhere, and the weekday comes from the date itself.
    void statisticsGroups_data()
    {
        // A group is the text the engine grouped on: the date and, after a blank, the hour in two
        // digits. Midnight, "00", is a real hour and has to be told from a date with no clock part
        // at all, which gives -1.
        QTest::addColumn<QString>("group");
        QTest::addColumn<QList<int>>("places"); // month, day, weekday (1 Monday), hour; -1 none
        QTest::newRow("last hour of January") << QStringLiteral("2024-01-31 23") << QList<int> { 1, 31, 3, 23 };
        QTest::newRow("date alone") << QStringLiteral("2024-01-02") << QList<int> { 1, 2, 2, -1 };
        QTest::newRow("leap day, midnight") << QStringLiteral("2024-02-29 00") << QList<int> { 2, 29, 4, 0 };
        QTest::newRow("Sunday in December") << QStringLiteral("2024-12-01 07") << QList<int> { 12, 1, 7, 7 };
        QTest::newRow("another year's Monday") << QStringLiteral("2023-01-02 12") << QList<int> { 1, 2, 1, 12 };
        QTest::newRow("no date") << QStringLiteral("okänt") << QList<int> { -1, -1, -1, -1 };
        QTest::newRow("empty") << QString() << QList<int> { -1, -1, -1, -1 };
    }
    void statisticsGroups()
    {
        QFETCH(QString, group);
        QFETCH(QList<int>, places);
        StatisticsPeriod period;
        // Two groups with the same text, 5 and 2, must add up to 7; a count that was set and not
        // added would end at 2.
        AddStatisticsGroup(period, StatisticsTime::Booked, group, 5);
        AddStatisticsGroup(period, StatisticsTime::Booked, group, 2);
        qint64 expected[kStatisticsCounts] = {};
        // Places in the data rows are counted from 1 for month, day and weekday, hence the minus
        // one, but from 0 for the hour. For "2024-01-31 23" with places 1, 31, 3 and 23 the slots
        // are 0, 42, 45 and 73.
        const int offsets[] = { 0 - 1, 12 - 1, 43 - 1, 50 };
        for (int part = 0; part < 4; ++part) {
            if (places.at(part) >= 0)
                expected[offsets[part] + places.at(part)] = 7;
        }
        // All slots are compared, not just the expected ones, so a count that also lands somewhere
        // else is found, and the message names the slot. The other two kinds of time must stay at
        // zero.
        for (int slot = 0; slot < kStatisticsCounts; ++slot) {
            QVERIFY2(period.counts[1][slot] == expected[slot], qPrintable(StatisticsSlotKey(slot)));
            QCOMPARE(period.counts[0][slot] + period.counts[2][slot], qint64(0));
        }
    }

    // A report from its file to a text file, a workbook (read back by an
    // independent reader) and a PDF list.
    void reportOutputs_data() { DbHarness::addEngineRows(); }
    void reportOutputs()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openWithVisits(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        // A name with a TAB and a line break, which would break the columns and lines of a text
        // file if written as it is.
        QVERIFY(insertVisit(db, QStringLiteral("Besokare"),
                            { { "ID", "000007" }, { "ENAMN", QStringLiteral("Tab\tRad\r\nNy") },
                              { "FORETAG", QStringLiteral("Ämbar") }, { "STATUS", "2" } }, &why));
        QTemporaryDir out;
        ReportSettings settings;
        settings.reportsFolder = out.filePath(QStringLiteral("Rapporter"));
        // The folder must exist before the report and the layout are written into it.
        QDir().mkpath(settings.reportsFolder);
        ReportDefinition report;
        report.fields = QStringLiteral("Foretag\tEnamn");
        report.sorting = QStringLiteral("[ID]");
        report.rules = QStringLiteral("Status:=:2");
        report.printOut = QStringLiteral("Method=File");
        report.layout = QStringLiteral("Standard");
        // The report is run by its name, so it has to be on disk first, and each later change to
        // report is written again before the next run.
        QVERIFY(WriteReportDefinition(ReportFilePath(settings.reportsFolder, QStringLiteral("Inne")), report));
        QFile layout(QDir(settings.reportsFolder).filePath(QStringLiteral("Rapport.vml")));
        QVERIFY(layout.open(QIODevice::WriteOnly));
        // The layout is text in code page 1252 with one object on each line and its properties
        // split by TABs. The two "typdtx" objects show values of the run, such as the report's
        // name, and the "typlob" object is where the list goes.
        layout.write(Cp1252::encode(QStringLiteral(
            "typcsz\twid210\thei297\r\n"
            "typdtx\tlft10\ttop10\twid150\thei8\tfnmDejaVu Sans\tfsz4\tfst0\tcol0\tdatRapportnamn[DB]\r\n"
            "typdtx\tlft10\ttop20\twid150\thei8\tfnmDejaVu Sans\tfsz4\tfst0\tcol0\tdatAntal poster[DB]\r\n"
            "typlob\tlft10\ttop30\twid190\thei200\trhe6\tpsz0,25\tpcl0\tfnmDejaVu Sans\tfsz3\tfst0\tcol0\r\n")));
        // Closed before the first run, as QFile may still hold the text in its buffer until then.
        layout.close();

        const ReportModuleState state = stateOn(db);
        QString asked;
        ReportRunHooks hooks;
        // Stands in for the file dialog: it notes the name that was proposed and answers with
        // another, so both the proposal and the obedience to the answer can be checked.
        hooks.askFileName = [&](const QString& folder, const QString& proposed) {
            asked = proposed;
            return QDir(out.path()).filePath(QStringLiteral("inne.txt"));
        };
        QVERIFY(ExecuteReport(QStringLiteral("Inne"), settings, state, hooks));
        QCOMPARE(QFileInfo(asked).fileName(), QStringLiteral("Inne.txt"));
        // Status 2 in order of ID. The first line has the captions, NULL and empty companies both
        // give an empty first column, and in the last name the TAB has become ";" and the CR LF a
        // single blank, so a visit stays on one line. The bytes are in code page 1252.
        QCOMPARE(fileBytes(out.filePath(QStringLiteral("inne.txt"))),
                 Cp1252::encode(QStringLiteral("Företag\tEfternamn\r\nAlfa AB\tÅberg\r\n\tÖst\r\n\tO'Brien\r\n"
                                               "100% _a_\tC:\\temp\\x\r\nÄmbar\tTab;Rad Ny\r\n")));
        // The run changes the settings it is given: the folder of the chosen file is remembered,
        // with a slash at its end.
        QCOMPARE(settings.lastFileFolder, out.path() + QLatin1Char('/'));

        // ".xls" chosen: an ".xlsx" workbook, read back by openpyxl.
        hooks.askFileName = [&](const QString&, const QString&) { return out.filePath(QStringLiteral("inne.xls")); };
        QVERIFY(ExecuteReport(QStringLiteral("Inne"), settings, state, hooks));
        // The name chosen ended in ".xls", yet the contents are of the newer format, so the
        // extension is changed to fit and the workbook is looked for under that name.
        const QString book = out.filePath(QStringLiteral("inne.xlsx"));
        QVERIFY(QFileInfo::exists(book));
        QProcess python;
        // Needs Python with openpyxl on the machine. The script prints the sheet names with the
        // bold flags, then the width of column A, then one line per row with the cells joined by
        // "|"; the checks below take the lines in that order.
        python.start(QStringLiteral("/usr/bin/python3"),
                     { QStringLiteral("-c"),
                       QStringLiteral("import sys, openpyxl\n"
                                      "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                      "ws = wb['Data']\n"
                                      "print(wb.sheetnames, ws['A1'].font.b, ws['B1'].font.b, ws['A2'].font.b)\n"
                                      "print(round(ws.column_dimensions['A'].width))\n"
                                      "for row in ws.iter_rows(values_only=True): print('|'.join(v or '' for v in row))\n"),
                       book });
        QVERIFY(python.waitForFinished(60000));
        const QString read = QString::fromUtf8(python.readAllStandardOutput());
        QVERIFY2(python.exitCode() == 0, qPrintable(QString::fromUtf8(python.readAllStandardError())));
        QStringList lines = read.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("['Data'] True True False"));
        QVERIFY2(lines.value(1).toInt() >= 40, qPrintable(lines.value(1))); // the field's 50 characters
        // The workbook heads its columns with field names and not captions, hence FORETAG without
        // "Ö". Both sides are in upper case since the engines may give the names in different
        // letter case; the values are otherwise the same as in the text file.
        QCOMPARE(lines.mid(2).join(QLatin1Char('\n')).toUpper(),
                 QStringLiteral("FORETAG|ENAMN\nALFA AB|ÅBERG\n|ÖST\n|O'BRIEN\n100% _A_|C:\\TEMP\\X\nÄMBAR|TAB;RAD NY"));

        // A file that cannot be written says so; nothing is left behind.
        prompter_.clear();
        // Nothing creates the folder "saknas", so the target cannot be opened for writing.
        hooks.askFileName = [&](const QString&, const QString&) { return out.filePath(QStringLiteral("saknas/inne.txt")); };
        QVERIFY(!ExecuteReport(QStringLiteral("Inne"), settings, state, hooks));
        QVERIFY(!prompter_.asked().isEmpty());
        QVERIFY2(prompter_.asked().last().text.contains(QStringLiteral("inne.txt")), qPrintable(prompter_.asked().last().text));

        // Printed: the list layout to a PDF, the report values in it.
        report.printOut = QStringLiteral("Method=Printer");
        // Same report, other output: it must be saved again, as the run reads the method from the
        // report file.
        QVERIFY(WriteReportDefinition(ReportFilePath(settings.reportsFolder, QStringLiteral("Inne")), report));
        const QString pdf = out.filePath(QStringLiteral("inne.pdf"));
        // The PDF settings are shared by the whole program, and the target's path is put in them
        // as a record value before the run.
        PdfSettings() = SetRecordValue(QStringLiteral("Filename"), pdf, QString());
        hooks.printOutput = 6;
        QVERIFY(ExecuteReport(QStringLiteral("Inne"), settings, state, hooks));
        QProcess text;
        // The program pdftotext must be found in the path; "-" sends the text to standard output,
        // and -layout keeps the columns of the list apart.
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        QVERIFY(text.waitForFinished(60000));
        const QString pdfText = QString::fromUtf8(text.readAllStandardOutput());
        // The report's name comes from the layout's own text object, the captions and values from
        // the list. Only their presence is checked, not where on the page they stand.
        for (const char16_t* expected : { u"Inne", u"Företag", u"Efternamn", u"Åberg", u"Ämbar", u"O'Brien", u"Tab;Rad Ny" })
            QVERIFY2(pdfText.contains(QString::fromUtf16(expected)), qPrintable(pdfText));

        // Nothing selected, a missing report, a missing layout.
        prompter_.clear();
        report.rules = QStringLiteral("Enamn:=:Ingen");
        // A rule that finds no visit. The report file keeps it for the rest of the test, which the
        // last check makes use of.
        QVERIFY(WriteReportDefinition(ReportFilePath(settings.reportsFolder, QStringLiteral("Inne")), report));
        QVERIFY(!ExecuteReport(QStringLiteral("Inne"), settings, state, hooks));
        QCOMPARE(prompter_.asked().last().text, QStringLiteral("Inget att rapportera."));
        QVERIFY(!ExecuteReport(QStringLiteral("Borta"), settings, state, hooks));
        QCOMPARE(prompter_.asked().last().text, QStringLiteral("Rapporten Borta saknas."));
        // A name that leads out of the reports folder is answered as a missing report, although
        // "Inne" itself exists.
        QVERIFY(!ExecuteReport(QStringLiteral("../Inne"), settings, state, hooks));
        QCOMPARE(prompter_.asked().last().text, QStringLiteral("Rapporten ../Inne saknas."));
        // The saved report still selects nothing, but the message is now about the layout. So the
        // layout is looked for before the rows are judged, and changing that order would change
        // which message the user sees.
        QFile::remove(layout.fileName());
        QVERIFY(!ExecuteReport(QStringLiteral("Inne"), settings, state, hooks));
        QCOMPARE(prompter_.asked().last().text, QStringLiteral("Layout saknas."));
    }

    // Rows opened with only their first ones read are read on by the file
    // outputs: the text file and the workbook's sheet come out the same as
    // from rows read whole, sorted, with NULLs, empty texts, TABs, line
    // breaks, letters outside ASCII and number columns; reading on that
    // fails says so and leaves no file.
    void fileRowsReadOn_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("file");
        // Each engine is paired with both file types, so a test row tests one output on one
        // database.
        for (DbHarness::Engine e : DbHarness::engines()) {
            for (const char* file : { "r.txt", "r.xlsx" })
                QTest::newRow(qPrintable(DbHarness::engineName(e) + u'/' + QLatin1String(file))) << e << QString::fromLatin1(file);
        }
    }
    void fileRowsReadOn()
    {
        QFETCH(QString, file);
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = mainDb();
        // 64 rows are read at first, and 64 * 3 + 7 = 199 exist. Reading on therefore takes
        // several more portions and ends with one that is not full, where a row could most easily
        // be lost or doubled.
        const int firstRows = 64;
        const int count = firstRows * 3 + 7;
        for (int i = 0; i < count; ++i) {
            // Of every five names one has a TAB, one a line break and three have quotation marks.
            // The number makes each name unique, so a swapped or repeated row shows in the
            // comparison.
            const QString name = i % 5 == 0 ? QStringLiteral("Åberg\t%1").arg(i)
                : i % 5 == 1                ? QStringLiteral("Rad\r\nny %1").arg(i)
                                            : QStringLiteral("Öst \"%1\"").arg(i);
            // The remainders spread the kinds of values over all portions: the company is NULL,
            // empty or "Ämbar" by i % 3, and the group is a number from 0 to 3.
            QVERIFY2(insertVisit(db, QStringLiteral("Besokare"),
                                 { { "ID", QString::number(i).rightJustified(6, u'0') }, { "ENAMN", name },
                                   { "FORETAG", i % 3 == 0 ? QVariant() : QVariant(i % 3 == 1 ? QString() : QStringLiteral("Ämbar")) },
                                   { "ID_GROUP", i % 4 }, { "STATUS", QString::number(i % 3 + 1) } },
                                 &why),
                     qPrintable(why));
        }
        ReportModuleState state = stateOn(db);
        // The two number columns are not in the common captions; these entries give them the
        // headings Grupp and Besök seen in the first line.
        state.fieldCaptions += QStringLiteral("\tID_Group=Grupp\tID_Visit=Besök");
        ReportQuerySpec spec;
        spec.fields = QStringList { "Foretag", "ID_Group", "Enamn", "ID", "ID_Visit" };
        // Many visits share the same company, so ID is needed as a second key. Without it the
        // engine could return equal ones in another order the second time, and the two files would
        // differ for no fault of the reading.
        spec.sorting = QStringLiteral("[Foretag]\t[ID]");
        ReportOutputContext context;
        context.fieldCaptions = state.fieldCaptions;
        QTemporaryDir out;
        // Opens the same query, saves it and returns the bytes to compare. Any failure gives a
        // warning and an empty array, which the check on whole and the comparison after it turn
        // into a failed test.
        const auto written = [&](bool firstRowsOnly, const QString& name) -> QByteArray {
            Dataset rows;
            if (firstRowsOnly)
                rows.setFetchChunk(firstRows);
            QString error;
            if (!OpenReportQuery(rows, state, spec, &error)) {
                qWarning() << error;
                return {};
            }
            // Makes sure the two ways really differ: with the chunk set rows must still be waiting
            // when the saving starts, and without it none may be. Otherwise the comparison would
            // hold without proving anything.
            if (firstRowsOnly != rows.canFetchMore()) {
                qWarning() << "rows left in the cursor:" << rows.canFetchMore();
                return {};
            }
            QString target;
            if (!SaveReportFile(out.filePath(name), rows, context, &target, &error)) {
                qWarning() << error;
                return {};
            }
            // A text file is compared as it is. Of a workbook only the sheet's XML is taken out,
            // so that other parts of the zip package, such as its times, have no say.
            if (!IsReportWorkbookName(target))
                return fileBytes(target);
            QProcess unzip;
            unzip.start(QStringLiteral("/usr/bin/python3"),
                        { QStringLiteral("-c"),
                          QStringLiteral("import sys, zipfile\n"
                                         "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))\n"),
                          target });
            unzip.waitForFinished(60000);
            return unzip.readAllStandardOutput();
        };
        // The two runs write under different names, so neither can be read in place of the other.
        const QByteArray whole = written(false, QStringLiteral("whole-") + file);
        const QByteArray streamed = written(true, QStringLiteral("streamed-") + file);
        QVERIFY(!whole.isEmpty());
        QCOMPARE(streamed, whole);
        if (file.endsWith(QLatin1String(".txt"))) {
            // 199 rows and the captions make 200 lines, and as the last line also ends with CR LF
            // the split leaves an empty piece, 201 in all.
            const QStringList lines = Cp1252::decode(whole).split(QStringLiteral("\r\n"));
            QCOMPARE(lines.size(), count + 2); // the captions, the rows and the end of the last line
            QCOMPARE(lines.value(0), QStringLiteral("Företag\tGrupp\tEfternamn\tNummer\tBesök"));
            // Visit 0: NULL as an empty first column, group 0, the TAB in the name as ";", and a
            // visit number of 1, since the table's own numbering begins there.
            QVERIFY2(lines.contains(QStringLiteral("\t0\tÅberg;0\t000000\t1")), qPrintable(lines.mid(0, 4).join(u'|')));
            QVERIFY(lines.contains(QStringLiteral("Ämbar\t2\tÖst \"2\"\t000002\t3")));
        }

        // Reading on fails once the table is gone.
        Dataset rows;
        // Set before the query is opened, so only the first 64 rows are in memory when the table
        // disappears.
        rows.setFetchChunk(firstRows);
        QVERIFY2(OpenReportQuery(rows, state, spec, &why), qPrintable(why));
        QSqlQuery drop(db);
        // An open cursor on the table can stop it from being dropped; SQLite, for one, refuses
        // while a SELECT on it is still running. The release has to come before the DROP.
        Dataset::releaseCursors(db);
        QVERIFY2(drop.exec(QStringLiteral("DROP TABLE Besokare")), qPrintable(drop.lastError().text()));
        const QString failed = out.filePath(QStringLiteral("failed-") + file);
        QVERIFY(!SaveReportFile(failed, rows, context, nullptr, &why));
        QVERIFY(!why.isEmpty());
        // The workbook may be written under another name than the one given, so both are looked
        // for.
        QVERIFY(!QFileInfo::exists(failed) && !QFileInfo::exists(ReportWorkbookFileName(failed)));
    }

    // A layout named in the report that is gone falls back through the
    // report's own name to "Rapport.vml" and the program's copies.
    void layoutChoice()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("R"));
        QDir().mkpath(folder);
        // Makes an empty file along with the folders above it. Choosing a layout only needs the
        // file to exist, not to hold anything.
        const auto touch = [](const QString& path) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            f.open(QIODevice::WriteOnly);
        };
        // Nothing has been created yet, so each fallback fails and the answer is an empty text.
        // From here the files are added from the last resort upwards, and each new one must win
        // over those already there.
        QCOMPARE(ChooseReportLayout(folder, QStringLiteral("A"), QStringLiteral("Borta.vml")), QString());
        // This copy and the one in SYS stay in the shared application folder after the test, so a
        // test that counts on there being no layout has to be declared before this one.
        touch(QDir(AppFolder()).filePath(QStringLiteral("Rapporter/Rapport.vml")));
        QVERIFY(ChooseReportLayout(folder, QStringLiteral("A"), QString()).endsWith(QLatin1String("Rapporter/Rapport.vml")));
        touch(QDir(AppFolder()).filePath(QStringLiteral("SYS/Rapport.vml")));
        QVERIFY(ChooseReportLayout(folder, QStringLiteral("A"), QString()).endsWith(QLatin1String("SYS/Rapport.vml")));
        touch(QDir(folder).filePath(QStringLiteral("Rapport.vml")));
        // "Standard" is no file name but stands for the common layout of the reports folder, which
        // goes before the program's copies.
        QCOMPARE(ChooseReportLayout(folder, QStringLiteral("A"), QStringLiteral("Standard")), QDir(folder).filePath(QStringLiteral("Rapport.vml")));
        touch(QDir(folder).filePath(QStringLiteral("A.vme")));
        // The named layout does not exist, so the one with the report's own name is taken, ahead
        // of "Rapport.vml" and with another extension than the one asked for.
        QCOMPARE(ChooseReportLayout(folder, QStringLiteral("A"), QStringLiteral("Borta.vml")), QDir(folder).filePath(QStringLiteral("A.vme")));
        // A name that climbs out of the folder is handled like a missing one and ends at the same
        // fallback.
        QCOMPARE(ChooseReportLayout(folder, QStringLiteral("A"), QStringLiteral("../../x.vml")), QDir(folder).filePath(QStringLiteral("A.vme")));
        // The type goes by the extension in either letter case, and an extension that is not a
        // layout's gives -1.
        QCOMPARE(LayoutTypeName(QStringLiteral("Lista1.VML")), QStringLiteral("Lista"));
        QCOMPARE(LayoutTypeIndex(QStringLiteral("vme")), 4);
        QCOMPARE(LayoutTypeIndex(QStringLiteral("x.txt")), -1);
        // Each pair changes sides and the TAB between pairs becomes a line break:
        // "Efternamn=Enamn" turns into "Enamn=Efternamn".
        QCOMPARE(SwapRecordToLines(QStringLiteral("Efternamn=Enamn\tRapportnamn=Rapportnamn")),
                 QStringLiteral("Enamn=Efternamn\nRapportnamn=Rapportnamn"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the output of moc has to be included after
// it; without that the meta-object, through which Qt Test finds the slots, is missing when
// linking.
QTEST_MAIN(TestReportCore)
#include "test_reportcore.moc"
