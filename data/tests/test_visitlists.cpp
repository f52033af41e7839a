// The visit list of the main window: which rows each tab lists under the
// quick filters and the user's rules, the counts beside the tabs, the change
// probe of the idle timer, and the list keeping its row and sort.
#include "data/visitlists.h"
#include "data/dbmodule.h"
#include "data/dialect.h"
#include "data/listcounts.h"
#include "data/visitrows.h"
#include "data/visitmoves.h"
#include "data/sqltoolbox.h"
#include "data/swedishtext.h"
#include "data/visitstatus.h"
#include "visitlistfixture.h"

#include "foundation/datetext.h"
#include "foundation/records.h"

#include <QMutex>
#include <QtTest>

using namespace DbModuleTest;
using namespace VisitListTest;
using DbHarness::Engine;

namespace {

class AreasOn : public AccessControlServices {
public:
    bool on = false;
    bool areasInUse() override { return on; }
};

const QString kToday = QStringLiteral("2024-05-03");

// Visits of every kind for 2024-05-03: checked in, booked, checked out
// today, registered, awaiting an area approval, booked over today, a row of
// the "nopers" placeholder person, and older ones.
bool writeVisits(const QSqlDatabase& db, QString* why)
{
    const QList<QVariantMap> current = {
        visit("000001", "000001", "Andersson", "2", "2024-05-03 09:00", "", "", "", "M1"),
        visit("000002", "000002", "Berg", "1", "", "", "2024-05-03 14:00", "", "M2"),
        visit("000003", "000003", "Carlsson", "3", "2024-05-03 08:00", "2024-05-03 09:10", "", "", "M1"),
        visit("000004", "000004", "Dahl", ""),
        visit("000005", "000005", "Ek", "6"),
        visit("000006", "000006", "Falk", "1", "", "", "2024-05-01 10:00", "2024-05-10"),
        visit("000007", "nopers", "Gran", "2", "2024-05-03 07:00"),
        visit("000008", "000008", "O'Brien", "3", "2024-04-01 10:00", "2024-04-01 12:00"),
        visit("000042", "000042", "Holm", "3", "2024-04-02 10:00", "2024-04-02 12:00"),
        visit("765432", "765432", "Ivarsson", "3", "2024-04-03 10:00", "2024-04-03 12:00"),
    };
    for (const QVariantMap& row : current) {
        if (!insertRow(db, QStringLiteral("Besokare"), row, why))
            return false;
    }
    return insertRow(db, QStringLiteral("BesArc"), visit("000100", "000100", "Jonsson", "3", "2024-01-02 10:00",
                                                          "2024-01-02 11:00"), why)
        && insertRow(db, QStringLiteral("BesOld"), visit("000200", "000001", "Andersson", "3", "2024-02-02 10:00",
                                                          "2024-02-02 11:00"), why)
        && insertRow(db, QStringLiteral("Mottag"), recipient("M1", "Lund", "Lisa"), why)
        && insertRow(db, QStringLiteral("Mottag"), recipient("M2", "Berg", "Bo"), why);
}

QStringList listedIds() { return columnValues(frmDbLite()->Table1, QStringLiteral("ID")); }

const QString kAllCurrent = QStringLiteral("000001,000002,000003,000004,000005,000006,000008,000042,765432");

} // namespace

// Opens the test's database of the engine fetched as "engine" with its
// visits (a "why" in scope for the test's messages), or skips the row when
// the engine's server is not there.
#define ZZ_OPEN_WITH_VISITS()                                                                                         \
    QString why;                                                                                                      \
    const bool opened = openWithVisits(engine, &why);                                                                 \
    if (!opened && db_->skipped())                                                                                    \
        QSKIP(qPrintable(why));                                                                                       \
    QVERIFY2(opened, qPrintable(why))

class TestVisitLists : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    AreasOn areas_;
    std::unique_ptr<AccessControlScope> areasScope_;
    FakeControls controls_;
    std::unique_ptr<ControlsScope> controlsScope_;
    FakeTabs tabs_;
    std::unique_ptr<DbHarness::TestDatabase> db_;

    // A fresh database with the visits, the data module on it, the list open.
    bool openWithVisits(Engine engine, QString* why)
    {
        db_ = std::make_unique<DbHarness::TestDatabase>(engine);
        if (db_->skipped()) {
            *why = db_->error();
            return false;
        }
        if (!db_->isOpen()) {
            *why = db_->error();
            return false;
        }
        return openModuleOn(*db_, why) && writeVisits(db_->db(), why) && controls_.build(false, QString(), why);
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        areasScope_ = std::make_unique<AccessControlScope>(&areas_);
        controlsScope_ = std::make_unique<ControlsScope>(&controls_);
        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    }
    void init()
    {
        resetListState();
        controls_ = FakeControls();
        tabs_ = FakeTabs();
        controls_.tabs = &tabs_;
        desk_.rules = SqlStatement();
        areas_.on = false;
        prompter_.clear();
        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(9, 30)));
    }
    void cleanup()
    {
        CloseDatabase();
        DbSource.clear();
        db_.reset();
    }

    // Each tab lists its rows of today; the "nopers" placeholder person is
    // never listed; "Arkiv" lists the archive and "Alla" adds the earlier visits.
    void tabRows_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("areas");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("table");
        const QList<std::tuple<const char*, bool, QString, const char*>> cases = {
            { "Aktiva", false, kAllCurrent, "Besokare" },
            { "Dagens", false, "000001,000002,000003,000006", "Besokare" },
            { "Bokade", false, "000002,000006", "Besokare" },
            { "EjKlara", false, "000004", "Besokare" },
            { "EjKlara", true, "000004,000005", "Besokare" },
            { "DagensBokade", false, "000002", "Besokare" },
            { "DagensIncheckade", false, "000001", "Besokare" },
            { "Incheckade", false, "000001", "Besokare" },
            { "Egen1", false, "000003,000008,000042,765432", "Besokare" },
            { "Arkiv", false, "000100", "BesArc" },
            { "Alla", false, kAllCurrent + ",000200", "Besokare" },
        };
        for (Engine e : DbHarness::engines()) {
            for (const auto& [tab, areas, ids, table] : cases)
                QTest::newRow(qPrintable(QStringLiteral("%1/%2%3").arg(DbHarness::engineName(e), tab,
                                                                         areas ? QStringLiteral(" with areas") : QString())))
                    << e << QString::fromLatin1(tab) << areas << ids << QString::fromLatin1(table);
        }
    }
    void tabRows()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, tab);
        QFETCH(bool, areas);
        QFETCH(QString, ids);
        QFETCH(QString, table);
        ZZ_OPEN_WITH_VISITS();

        tabs_.keys << QStringLiteral("Egen1");
        tabs_.ownRules.insert(QStringLiteral("Egen1"), QStringLiteral("STATUS:=:3"));
        areas_.on = areas;
        controls_.tab = tab;
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QStringList expected = split(ids);
        expected.sort();
        QCOMPARE(listedIds(), expected);
        QCOMPARE(controls_.listed.table, table);
        QCOMPARE(VisitListTable(tab), table);
        QVERIFY(controls_.listed.where.text.contains(QLatin1String("nopers")));
        QVERIFY(controls_.clearEnabled);
        QCOMPARE(controls_.busyDepth, 0);
        QTRY_COMPARE(controls_.status, QStringLiteral("%1/%2").arg(VisitListRowCount()).arg(CountRows(table)));
        // Rows of a single-table tab can be edited; the union of "Alla" cannot.
        QCOMPARE(frmDbLite()->Table1.isReadOnly(), tab == QLatin1String("Alla"));
    }

    // A tab opened again on MariaDB costs one exchange with the server: its
    // statement, kept on the connection, runs with its values; nothing is
    // prepared, reset or estimated anew ("Dagens" of a day of few visits
    // asks the engine's estimate at its first opening only), and the rows are
    // the same.
    void reopenedTabInOneExchange_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("ids");
        for (const auto& [tab, ids] : QList<std::pair<const char*, const char*>> {
                 { "Dagens", "000001,000002,000003,000006" },
                 { "Bokade", "000002,000006" },
                 { "DagensIncheckade", "000001" },
                 { "Incheckade", "000001" } })
            QTest::newRow(tab) << Engine::MariaDb << QString::fromLatin1(tab) << QString::fromLatin1(ids);
    }
    void reopenedTabInOneExchange()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, tab);
        QFETCH(QString, ids);
        ZZ_OPEN_WITH_VISITS();
        const auto commands = [] {
            QHash<QString, int> out;
            QSqlQuery q(frmDbLite()->ADOConnection1());
            if (q.exec(QStringLiteral("show session status like 'Com_stmt_%'"))) {
                while (q.next())
                    out.insert(q.value(0).toString().toLower(), q.value(1).toInt());
            }
            return out;
        };
        controls_.tab = tab;
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QStringList expected = split(ids);
        expected.sort();
        QCOMPARE(listedIds(), expected);
        for (int again = 0; again < 2; ++again) {
            const QHash<QString, int> before = commands();
            QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
            const QHash<QString, int> after = commands();
            QCOMPARE(after.value("com_stmt_prepare") - before.value("com_stmt_prepare"), 0);
            QCOMPARE(after.value("com_stmt_reset") - before.value("com_stmt_reset"), 0);
            QCOMPARE(after.value("com_stmt_execute") - before.value("com_stmt_execute"), 1);
            QCOMPARE(listedIds(), expected);
        }
    }

    // The first visit of a tab after the opening prepares on the server only
    // the tab's own statement: the table's column declarations and the day
    // estimate of "Dagens" were asked at the opening.
    void firstTabVisitPreparesOnlyItsList_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        for (const char* tab : { "Arkiv", "Dagens" })
            QTest::newRow(tab) << Engine::MariaDb << QString::fromLatin1(tab);
    }
    void firstTabVisitPreparesOnlyItsList()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, tab);
        ZZ_OPEN_WITH_VISITS();
        const auto prepared = [] {
            QSqlQuery q(frmDbLite()->ADOConnection1());
            return q.exec(QStringLiteral("show session status like 'Com_stmt_prepare'")) && q.next() ? q.value(1).toInt() : -1;
        };
        controls_.tab = tab;
        const int before = prepared();
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        const int after = prepared();
        QVERIFY(before >= 0 && after >= 0);
        QCOMPARE(after - before, frmDbLite()->Table1.statement().binds.isEmpty() ? 0 : 1);
    }

    // The quick filters narrow the list; typed values are values, never SQL;
    // a filter on a column the table lacks is refused with its reason.
    void quickFilters_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("ids");
        const QList<std::tuple<const char*, const char*, const char*, const char*, const char*, QString>> cases = {
            { "visitor number padded", "", "42", "", "", "000042" },
            { "visitor number cut to six", "", "7654321", "", "", "765432" },
            { "chosen recipient", "M1", "", "", "", "000001,000003" },
            { "field prefix", "", "", "ENAMN", "and", "000001" },
            { "field exact", "", "", "ENAMN", "=Berg", "000002" },
            { "recipient column", "", "", "mottag.ENAMN", "Lund", "000001,000003" },
            { "free search", "", "", "", "Falk", "000006" },
            { "period", "", "", "Period:GILTFROM", "2024-05-01 - 2024-05-02", "000006" },
            { "quote in value", "", "", "ENAMN", "O'Brien", "000008" },
            { "value that looks like SQL", "", "", "ENAMN", "x' OR '1'='1", "" },
            { "wildcard typed is a character", "", "", "ENAMN", "%", "" },
            { "recipient and number", "M1", "3", "", "", "000003" },
        };
        for (Engine e : DbHarness::engines()) {
            for (const auto& [name, recipient, number, field, value, ids] : cases)
                QTest::newRow(qPrintable(DbHarness::engineName(e) + QLatin1Char('/') + QLatin1String(name)))
                    << e << QString::fromUtf8(recipient) << QString::fromUtf8(number) << QString::fromUtf8(field)
                    << QString::fromUtf8(value) << ids;
        }
    }
    void quickFilters()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, recipient);
        QFETCH(QString, number);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, ids);
        ZZ_OPEN_WITH_VISITS();

        controls_.recipient = recipient;
        controls_.number = number;
        controls_.setFilter(1, field, value);
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QCOMPARE(listedIds(), split(ids));
        // The tables are all still there after the "SQL" value.
        QCOMPARE(CountRows(QStringLiteral("Besokare")), 10);
    }

    void refusedFilter_data() { DbHarness::addEngineRows(); }
    void refusedFilter()
    {
        QFETCH(Engine, engine);
        ZZ_OPEN_WITH_VISITS();
        controls_.setFilter(0, QStringLiteral("ENAMN) or (1=1"), QStringLiteral("x"));
        QVERIFY(!controls_.build(false, QString(), &why));
        QVERIFY2(why.contains(QLatin1String("ENAMN) or (1=1")), qPrintable(why));
        QCOMPARE(controls_.busyDepth, 0);
        // The counts of the same filters give 0 instead of every row.
        QCOMPARE(GetRecordValue(QStringLiteral("Aktiva"), CountVisitsPerTabFiltered(controls_.request())), QStringLiteral("0"));
    }

    // An extra visitor number is listed whatever the tab and the filters say;
    // the user's rules narrow every list.
    void extraVisitAndRules_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("rules");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("ids");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            QTest::newRow(qPrintable(n + "/extra on Bokade")) << e << "Bokade" << false << "000008"
                                                              << "000002,000006,000008";
            QTest::newRow(qPrintable(n + "/rules")) << e << "Aktiva" << true << "" << "000002";
            QTest::newRow(qPrintable(n + "/rules and extra")) << e << "Aktiva" << true << "000004"
                                                              << "000002,000004";
            QTest::newRow(qPrintable(n + "/rules on archive")) << e << "Arkiv" << true << "" << "";
        }
    }
    void extraVisitAndRules()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, tab);
        QFETCH(bool, rules);
        QFETCH(QString, extra);
        QFETCH(QString, ids);
        ZZ_OPEN_WITH_VISITS();
        if (rules)
            desk_.rules = SqlStatement(QStringLiteral("[ENAMN] LIKE ?"), { QStringLiteral("B%") });
        controls_.tab = tab;
        QVERIFY2(controls_.build(false, extra, &why), qPrintable(why));
        QCOMPARE(listedIds(), split(ids));
    }

    // A list opened again after something it depends on changed lists what
    // the change asks for, whatever the lists built before: each opening's
    // statement and its shown text are those of its own request.
    void listBuiltAgainAfterAChange_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("ids");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            QTest::newRow(qPrintable(n + "/same request")) << e << "Bokade" << "" << "000002,000006";
            QTest::newRow(qPrintable(n + "/next day")) << e << "Dagens" << "day" << "000006";
            QTest::newRow(qPrintable(n + "/areas in use")) << e << "EjKlara" << "areas" << "000004,000005";
            QTest::newRow(qPrintable(n + "/user rules")) << e << "Aktiva" << "rules" << "000002";
            QTest::newRow(qPrintable(n + "/other rule value")) << e << "Aktiva" << "rule value" << "000001";
            QTest::newRow(qPrintable(n + "/recipient")) << e << "Aktiva" << "recipient" << "000002";
            QTest::newRow(qPrintable(n + "/visitor number")) << e << "Aktiva" << "number" << "000042";
            QTest::newRow(qPrintable(n + "/extra visit")) << e << "Bokade" << "extra" << "000002,000006,000008";
            QTest::newRow(qPrintable(n + "/filter value")) << e << "Aktiva" << "filter" << "000003";
            QTest::newRow(qPrintable(n + "/other tab")) << e << "Bokade" << "tab" << "000001";
        }
    }
    void listBuiltAgainAfterAChange()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, tab);
        QFETCH(QString, change);
        QFETCH(QString, ids);
        ZZ_OPEN_WITH_VISITS();
        if (change == QLatin1String("rule value"))
            desk_.rules = SqlStatement(QStringLiteral("[ENAMN] LIKE ?"), { QStringLiteral("B%") });
        controls_.tab = tab;
        for (int i = 0; i < 2; ++i)
            QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QString extra;
        if (change == QLatin1String("day"))
            Clock::setFixed(QDateTime(QDate(2024, 5, 4), QTime(9, 30)));
        else if (change == QLatin1String("areas"))
            areas_.on = true;
        else if (change == QLatin1String("rules"))
            desk_.rules = SqlStatement(QStringLiteral("[ENAMN] LIKE ?"), { QStringLiteral("B%") });
        else if (change == QLatin1String("rule value"))
            desk_.rules = SqlStatement(QStringLiteral("[ENAMN] LIKE ?"), { QStringLiteral("A%") });
        else if (change == QLatin1String("recipient"))
            controls_.recipient = QStringLiteral("M2");
        else if (change == QLatin1String("number"))
            controls_.number = QStringLiteral("42");
        else if (change == QLatin1String("extra"))
            extra = QStringLiteral("000008");
        else if (change == QLatin1String("filter"))
            controls_.setFilter(0, QStringLiteral("ENAMN"), QStringLiteral("Carl"));
        else if (change == QLatin1String("tab"))
            controls_.tab = QStringLiteral("Incheckade");
        QVERIFY2(controls_.build(false, extra, &why), qPrintable(why));
        QStringList expected = split(ids);
        expected.sort();
        QStringList listed = listedIds();
        listed.sort();
        QCOMPARE(listed, expected);
        const VisitListStatements fresh = controls_.statements(extra);
        QCOMPARE(controls_.listed.select.text, fresh.select.text);
        QCOMPARE(controls_.listed.select.binds, fresh.select.binds);
        QCOMPARE(controls_.listed.rowQuestion.text, fresh.rowQuestion.text);
        QCOMPARE(LastSqlText, fresh.select.displayText(Dialect::of(db_->db())));
    }

    // "Alla" is the list statement, " union all ", and the same over BesOld,
    // with the values bound once for each half.
    void allTabStatement_data() { DbHarness::addEngineRows(); }
    void allTabStatement()
    {
        QFETCH(Engine, engine);
        ZZ_OPEN_WITH_VISITS();
        controls_.tab = QStringLiteral("Alla");
        controls_.setFilter(0, QStringLiteral("ENAMN"), QStringLiteral("Besokare"));
        const SqlStatement s = controls_.statements().select;
        const QStringList halves = s.text.split(QStringLiteral(" union all "));
        QCOMPARE(halves.size(), 2);
        QString first = halves[0];
        QCOMPARE(QString(halves[1]), first.replace(QStringLiteral("Besokare"), QStringLiteral("BesOld")));
        QCOMPARE(s.binds.size() % 2, 0);
        QCOMPARE(s.binds.mid(0, s.binds.size() / 2), s.binds.mid(s.binds.size() / 2));
        // The typed value that names a table is left as typed (or as its
        // search key, where a key index serves the search).
        const auto named = [&](const QString& text) {
            return std::any_of(s.binds.begin(), s.binds.end(), [&](const QVariant& v) {
                return v.toString().startsWith(text, Qt::CaseInsensitive);
            });
        };
        QVERIFY(named(QStringLiteral("Besokare")));
        QVERIFY(!named(QStringLiteral("BesOld")));
    }

    // The list's statement is a function of its request alone: built from a
    // value, with no window, the same value gives the same statement (also
    // after the window's controls changed), and each part of the value
    // changes the statement as it should and only then.
    void statementOfRequest_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("fragment"); // in the statement after the change
        QTest::addColumn<QString>("bind");     // among its values ("" for none wanted)
        QTest::addColumn<bool>("changes");     // the statement differs from the base one
        QTest::newRow("tab Dagens: the day as a range") << "tab Dagens" << "[CheckIn] >= ?" << kToday << true;
        QTest::newRow("tab Arkiv: the archive") << "tab Arkiv" << "From [BesArc]" << "" << true;
        QTest::newRow("tab Alla: the earlier visits too") << "tab Alla" << " union all Select * From [BesOld]" << ""
                                                          << true;
        QTest::newRow("own tab: its rules") << "own tab" << "STATUS" << "3" << true;
        QTest::newRow("recipient") << "recipient" << "[id_mottag] = ?" << "M1" << true;
        QTest::newRow("visitor number, padded") << "number" << "[ID] = ?" << "000042" << true;
        QTest::newRow("visit field filter") << "visit filter" << "ENAMN" << "" << true;
        QTest::newRow("recipient field filter") << "recipient filter" << "from [Mottag] where" << "" << true;
        QTest::newRow("user rules") << "user rules" << "[ENAMN] LIKE ?" << "B%" << true;
        QTest::newRow("today, on a day tab") << "today" << "[CheckIn] >= ?" << "2024-06-01" << true;
        QTest::newRow("today, on a tab of no day") << "today only" << "" << "" << false;
        QTest::newRow("areas, on EjKlara") << "areas" << "[Status] = ?" << "6" << true;
        QTest::newRow("extra visit") << "extra" << " or ([id] = ?)" << "000008" << true;
        QTest::newRow("searched fields, in a free search") << "searched" << "" << "" << true;
        QTest::newRow("searched fields, without a free search") << "searched only" << "" << "" << false;
        QTest::newRow("tabs to count") << "tabs" << "" << "" << false;
    }
    void statementOfRequest()
    {
        QFETCH(QString, change);
        QFETCH(QString, fragment);
        QFETCH(QString, bind);
        QFETCH(bool, changes);
        QString why;
        const bool opened = openWithVisits(Engine::Sqlite, &why);
        QVERIFY2(opened, qPrintable(why));

        VisitListRequest base;
        base.tabKey = QStringLiteral("Aktiva");
        base.filters = { {}, {}, {} };
        base.today = kToday;
        base.db = frmDbLite()->ADOConnection1();
        base.searchedFields = QStringLiteral("ENAMN\t");
        base.visitTextFields = QStringLiteral("ENAMN\tFNAMN\t");
        base.recipientFields = QStringLiteral("ENAMN\tFNAMN\t");
        VisitListRequest r = base;
        if (change == u"tab Dagens") {
            r.tabKey = QStringLiteral("Dagens");
        } else if (change == u"tab Arkiv") {
            r.tabKey = QStringLiteral("Arkiv");
        } else if (change == u"tab Alla") {
            r.tabKey = QStringLiteral("Alla");
        } else if (change == u"own tab") {
            r.tabKey = QStringLiteral("Egen1");
            r.ownTabRules = QStringLiteral("STATUS:=:3");
        } else if (change == u"recipient") {
            r.recipientId = QStringLiteral("M1");
        } else if (change == u"number") {
            r.visitorNumber = QStringLiteral("42");
        } else if (change == u"visit filter") {
            r.filters[1] = { QStringLiteral("ENAMN"), QStringLiteral("=Berg") };
        } else if (change == u"recipient filter") {
            r.filters[2] = { QStringLiteral("mottag.ENAMN"), QStringLiteral("Lund") };
        } else if (change == u"user rules") {
            r.userRules = SqlStatement(QStringLiteral("[ENAMN] LIKE ?"), { QStringLiteral("B%") });
        } else if (change == u"today") {
            base.tabKey = r.tabKey = QStringLiteral("Dagens");
            r.today = QStringLiteral("2024-06-01");
        } else if (change == u"today only") {
            r.today = QStringLiteral("2024-06-01");
        } else if (change == u"areas") {
            base.tabKey = r.tabKey = QStringLiteral("EjKlara");
            r.areasInUse = true;
        } else if (change == u"extra") {
            r.extraVisitorNumber = QStringLiteral("000008");
        } else if (change == u"searched") {
            base.filters[0] = r.filters[0] = { QString(), QStringLiteral("Ber") };
            r.searchedFields = QStringLiteral("ENAMN\tFORETAG\t");
        } else if (change == u"searched only") {
            r.searchedFields = QStringLiteral("ENAMN\tFORETAG\t");
        } else if (change == u"tabs") {
            r.tabs = { { QStringLiteral("Aktiva"), QString() }, { QStringLiteral("Egen1"), QStringLiteral("STATUS:=:3") } };
        } else {
            QFAIL("no such change");
        }

        const VisitListStatements before = VisitListStatementsOf(base);
        const VisitListStatements after = VisitListStatementsOf(r);
        QVERIFY2(!after.select.isRefused(), qPrintable(after.select.error));
        // The same value, the same statements, whatever the window shows meanwhile.
        controls_.tab = QStringLiteral("Arkiv");
        controls_.recipient = QStringLiteral("M2");
        controls_.setFilter(0, QStringLiteral("ENAMN"), QStringLiteral("Dahl"));
        desk_.rules = SqlStatement(QStringLiteral("[STATUS] = ?"), { QStringLiteral("2") });
        const VisitListStatements again = VisitListStatementsOf(r);
        QCOMPARE(again.select.text, after.select.text);
        QCOMPARE(again.select.binds, after.select.binds);
        QCOMPARE(again.where.text, after.where.text);
        QCOMPARE(again.rowQuestion.text, after.rowQuestion.text);
        QCOMPARE(again.table, after.table);

        QCOMPARE(after.select.text != before.select.text || after.select.binds != before.select.binds, changes);
        if (!fragment.isEmpty())
            QVERIFY2(after.select.text.contains(fragment), qPrintable(after.select.text));
        if (!bind.isEmpty())
            QVERIFY2(after.select.binds.contains(bind), qPrintable(after.select.text));
        // The plain condition (the replace of listed rows) narrows as the list does.
        QCOMPARE(after.where.text != before.where.text || after.where.binds != before.where.binds,
                 changes && !change.startsWith(QLatin1String("tab A")));
        QCOMPARE(after.table, change == u"tab Arkiv" ? QStringLiteral("BesArc") : QStringLiteral("Besokare"));
        QCOMPARE(after.keyTable().isEmpty(), change == u"tab Alla");
        // The statements find the rows they say: the list opened from them.
        QVERIFY2(OpenVisitList(frmDbLite()->Table1, r.db, after, nullptr, &why), qPrintable(why));
        if (change == u"number")
            QCOMPARE(listedIds(), QStringList { "000042" });
        if (change == u"tabs") {
            const QList<TabCountStatement> counts = VisitTabCountStatements(r);
            QCOMPARE(counts.size(), 2);
            QCOMPARE(counts.at(1).tabKey, QStringLiteral("Egen1"));
            QCOMPARE(CountVisitsPerTabFiltered(r), QStringLiteral("Aktiva=10\tEgen1=4\t"));
            QVERIFY(VisitTabCountStatements(base).isEmpty());
        }
    }

    // A free search (a filter box without a field) searches the fields the
    // list shows; while no list is open yet, the table's fields, so that the
    // first list typed for is narrowed too instead of listing every row.
    void freeSearchBeforeAList_data() { DbHarness::addEngineRows(); }
    void freeSearchBeforeAList()
    {
        QFETCH(Engine, engine);
        ZZ_OPEN_WITH_VISITS();
        frmDbLite()->Table1.close();
        controls_.setFilter(0, QString(), QStringLiteral("Ber"));
        QVERIFY(controls_.request().searchedFields.contains(QLatin1String("ENAMN"), Qt::CaseInsensitive));
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QCOMPARE(listedIds(), QStringList { "000002" });
        // Once open, the list's own fields.
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QCOMPARE(listedIds(), QStringList { "000002" });
    }

    // The counts per tab under the list's filters: they include the
    // "nopers" rows the list never shows, and "DagensIncheckade" counts
    // every check-in of today, also those already checked out. With counts
    // on, each caption gets its count; a tab without one gets " ()".
    void tabCounts_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("counts");
        const QString all = QStringLiteral("Dagens=5\tBokade=2\tAktiva=10\tArkiv=1\tEjKlara=1\tDagensBokade=1\t"
                                           "DagensIncheckade=3\tIncheckade=2\tEgen1=4\t");
        const QString lund = QStringLiteral("Dagens=2\tBokade=0\tAktiva=2\tArkiv=0\tEjKlara=0\tDagensBokade=0\t"
                                            "DagensIncheckade=2\tIncheckade=1\tEgen1=1\t");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e);
            QTest::newRow(qPrintable(n + "/no filter")) << e << "" << "" << all;
            QTest::newRow(qPrintable(n + "/recipient column")) << e << "mottag.ENAMN" << "Lund" << lund;
        }
    }
    void tabCounts()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, counts);
        ZZ_OPEN_WITH_VISITS();
        tabs_.keys << QStringLiteral("Egen1") << QStringLiteral("Alla");
        tabs_.ownRules.insert(QStringLiteral("Egen1"), QStringLiteral("STATUS:=:3"));
        controls_.setFilter(2, field, value);
        QCOMPARE(CountVisitsPerTabFiltered(controls_.request()), counts);

        controls_.showTabCounts = true;
        controls_.captions = { "Dagens (12)", "Bokade", "Aktiva", "Arkiv", "Ej klara", "Dagens bokade",
                               "Dagens incheckade", "Incheckade", "Min flik (3)", "Alla" };
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QTRY_COMPARE(controls_.captions.value(0), QStringLiteral("Dagens (%1)").arg(GetRecordValue("Dagens", counts)));
        QCOMPARE(controls_.captions.value(2), QStringLiteral("Aktiva (%1)").arg(GetRecordValue("Aktiva", counts)));
        QCOMPARE(controls_.captions.value(8), QStringLiteral("Min flik (%1)").arg(GetRecordValue("Egen1", counts)));
        QCOMPARE(controls_.captions.value(9), QStringLiteral("Alla ()"));

        controls_.showTabCounts = false;
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QCOMPARE(controls_.captions.value(0), QStringLiteral("Dagens"));
        QCOMPARE(controls_.captions.value(8), QStringLiteral("Min flik"));
    }

    void unfilteredCounts_data() { DbHarness::addEngineRows(); }
    void unfilteredCounts()
    {
        QFETCH(Engine, engine);
        ZZ_OPEN_WITH_VISITS();
        controls_.setFilter(0, QStringLiteral("ENAMN"), QStringLiteral("Berg"));
        QCOMPARE(CountVisitsPerTab(), QStringLiteral("Aktiva=10\tDagens=5\tBokade=2\tArkiv=1\t"));
        QCOMPARE(CountRowsWhere(QStringLiteral("Besokare"), SqlStatement(QStringLiteral("[STATUS] = ?"), { "3" })), 4);
        QCOMPARE(CountRowsWhere(QStringLiteral("NoSuchTable"), SqlStatement()), 0);
        QCOMPARE(CountRowsWhere(QStringLiteral("Besokare]; DROP TABLE [Mottag"), SqlStatement()), 0);
        QString error;
        QCOMPARE(CountRows(QStringLiteral("NoSuchTable"), &error), 0);
        QVERIFY(!error.isEmpty());
        QCOMPARE(CountRows(QStringLiteral("Mottag")), 2);
    }

    // The change probe reports changes written by others, once each, and
    // not this workstation's own.
    void changeProbe_data() { DbHarness::addEngineRows(); }
    void changeProbe()
    {
        QFETCH(Engine, engine);
        ZZ_OPEN_WITH_VISITS();
        const QSqlDatabase other = db_->db();
        auto otherWrites = [&](const QString& id, const QString& time) {
            QSqlQuery q(other);
            q.prepare(QStringLiteral("UPDATE Besokare SET Changed = ? WHERE ID = ?"));
            q.addBindValue(time);
            q.addBindValue(id);
            return q.exec();
        };

        QVERIFY(!VisitsChangedSinceLastPoll()); // no change times at all
        QCOMPARE(MaxChanged(QStringLiteral("Besokare"), SqlStatement()), 0.0);
        QVERIFY(otherWrites("000002", "2024-05-03 09:10:00"));
        QVERIFY(VisitsChangedSinceLastPoll());
        QCOMPARE(IsoDateTime(frmDbLite()->lastChangeSeen), QStringLiteral("2024-05-03 09:10:00"));
        QVERIFY(!VisitsChangedSinceLastPoll());

        // This workstation's own write moves the poll mark with it.
        Dataset& list = frmDbLite()->Table1;
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000004"), list));
        QVERIFY(list.edit());
        QVERIFY(list.setText(QStringLiteral("FNAMN"), QStringLiteral("Doris")));
        QVERIFY(StampCreatedChanged(list));
        QVERIFY2(list.post(), qPrintable(list.lastError()));
        QVERIFY(!VisitsChangedSinceLastPoll());

        QVERIFY(otherWrites("000005", "2024-05-03 09:31:00"));
        QVERIFY(VisitsChangedSinceLastPoll());
        QCOMPARE(MaxChanged(QStringLiteral("Besokare"), SqlStatement(QStringLiteral("[ID] = ?"), { "000002" })),
                 EncodeDate(2024, 5, 3) + EncodeTime(9, 10, 0));
    }

    // The list keeps its sort and finds the remembered row again after a
    // rebuild; while suspended it is left as it is.
    void rowAndSortKept_data() { DbHarness::addEngineRows(); }
    void rowAndSortKept()
    {
        QFETCH(Engine, engine);
        ZZ_OPEN_WITH_VISITS();
        Dataset& list = frmDbLite()->Table1;
        QVERIFY(SetVisitListSort(QStringLiteral("ENAMN DESC")));
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000003"), list));
        const QString remembered = RememberCurrentVisit(list);
        QCOMPARE(remembered, QStringLiteral("000003"));

        controls_.tab = QStringLiteral("Dagens");
        QVERIFY2(controls_.build(true, QString(), &why), qPrintable(why));
        QCOMPARE(controls_.widthStores, 1);
        QCOMPARE(GetDatasetSort(), QStringLiteral("ENAMN DESC"));
        QVERIFY(list.first());
        QCOMPARE(list.text(QStringLiteral("ENAMN")), QStringLiteral("Falk"));
        QVERIFY(ReturnToRememberedVisit(list, remembered));
        QCOMPARE(list.text(QStringLiteral("ID")), QStringLiteral("000003"));
        QVERIFY(!LocateValue(QStringLiteral("ID"), QStringLiteral("999999"), list));
        QVERIFY(!LocateValue(QStringLiteral("NoSuchField"), QStringLiteral("1"), list));

        controls_.suspended = true;
        const QString before = list.statementText();
        controls_.tab = QStringLiteral("Arkiv");
        QVERIFY(!controls_.build(false, QString(), &why));
        QCOMPARE(list.statementText(), before);
        QCOMPARE(controls_.listed.table, QStringLiteral("Besokare"));
        controls_.suspended = false;

        // A list that is not open has nothing to return to.
        list.close();
        QVERIFY(!ReturnToRememberedVisit(list, remembered));
        QVERIFY(RememberCurrentVisit(list).isEmpty());
    }
    // A list longer than the chunk the grid reads at once: its count and the
    // tab's count are the statement's rows (not the rows read), a sort and a
    // rebuild while rows wait keep the current visit, and reading to the end
    // gives every row once, in the sorted order.
    void longListInChunks_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QString>("tab");
        for (Engine e : DbHarness::engines()) {
            for (const char* tab : { "Aktiva", "Alla" })
                QTest::newRow(qPrintable(DbHarness::engineName(e) + QLatin1Char('/') + QLatin1String(tab)))
                    << e << QString::fromLatin1(tab);
        }
    }
    void longListInChunks()
    {
        QFETCH(Engine, engine);
        QFETCH(QString, tab);
        ZZ_OPEN_WITH_VISITS();
        static const QStringList names = { "Öberg", "Ahl", "Åkesson", "berg", "Ärlig", "Ceder" };
        {
            SqlTransaction transaction(db_->db());
            for (int i = 0; i < 700; ++i) {
                const QString id = QStringLiteral("5%1").arg(i, 5, 10, QLatin1Char('0'));
                QVERIFY2(insertRow(db_->db(), i % 2 ? QStringLiteral("Besokare") : QStringLiteral("BesOld"),
                                   visit(id, id, names.at(i % names.size()) + QString::number(i % 13), "3"), &why),
                         qPrintable(why));
            }
            QVERIFY(transaction.commit());
        }
        const bool alla = tab == QLatin1String("Alla");
        const int expected = 9 + 350 + (alla ? 351 : 0); // the fixture's listed rows and the new ones
        controls_.showTabCounts = true;
        controls_.captions = QStringList { "Dagens", "Bokade", "Aktiva" };
        controls_.tab = tab;
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        Dataset& list = frmDbLite()->Table1;
        QVERIFY(list.rowCount() < expected);
        QVERIFY(list.canFetchMore());
        QCOMPARE(VisitListRowCount(), expected);
        // The counts come after the first screenful, from the engine.
        QTRY_COMPARE(controls_.status, QStringLiteral("%1/%2").arg(expected).arg(CountRows(QStringLiteral("Besokare"))));
        // The tab's count holds the placeholder person's row, which the list leaves out.
        QCOMPARE(controls_.captions.at(2), QStringLiteral("Aktiva (360)"));
        QCOMPARE(list.rowCount(), list.fetchChunk()); // the counts read no row

        // The current visit, far down the list, through a sort and a rebuild.
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("500601"), list));
        QVERIFY(SetVisitListSort(QStringLiteral("ENAMN DESC")));
        QCOMPARE(list.text(QStringLiteral("ID")), QStringLiteral("500601"));
        // A rebuild returns to a visit among the rows it reads for its first
        // screenful; one further down (a name after the last of those, in
        // any order of equal names) leaves the list on its first row, and
        // finding it again reads no row more.
        const int f = list.fieldIndex(QStringLiteral("ENAMN"));
        const QString lastShown = list.textAt(list.fetchChunk() - 1, f);
        int further = list.fetchChunk();
        while (further < list.rowCount() && SwedishText::compare(list.textAt(further, f), lastShown) == 0)
            ++further;
        QVERIFY(list.moveTo(further));
        const QString furtherId = RememberCurrentVisit(list);
        QVERIFY2(controls_.build(true, QString(), &why), qPrintable(why));
        QCOMPARE(GetDatasetSort(), QStringLiteral("ENAMN DESC"));
        const int read = list.rowCount();
        const QStringList readIds = columnValues(list, QStringLiteral("ID"));
        const bool amongRead = readIds.contains(furtherId);
        QCOMPARE(amongRead, read == expected); // the short list is read whole, the union a chunk
        QCOMPARE(ReturnToRememberedVisit(list, furtherId), amongRead);
        QCOMPARE(list.rowCount(), read);
        if (!amongRead)
            QCOMPARE(list.currentRow(), 0);
        QVERIFY(list.moveTo(37));
        const QString near = RememberCurrentVisit(list);
        QVERIFY2(controls_.build(true, QString(), &why), qPrintable(why));
        QVERIFY(ReturnToRememberedVisit(list, near));
        QCOMPARE(list.text(QStringLiteral("ID")), near);
        QCOMPARE(list.rowCount(), read);
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("500601"), list));

        QVERIFY(list.fetchAll());
        QCOMPARE(list.rowCount(), expected);
        QStringList ids = columnValues(list, QStringLiteral("ID"));
        QCOMPARE(ids.removeDuplicates(), 0);
        for (int r = 1; r < list.rowCount(); ++r)
            QVERIFY2(SwedishText::compare(list.textAt(r - 1, f), list.textAt(r, f)) >= 0,
                     qPrintable(list.textAt(r - 1, f) + QStringLiteral(" before ") + list.textAt(r, f)));
        QCOMPARE(list.text(QStringLiteral("ID")), QStringLiteral("500601"));
    }

    // While a search is typed, each list built asks for its counts beside
    // the desk: none is counted on the desk's connection, and only the
    // newest list's numbers reach the status bar and the tabs. The counts
    // start once the event loop turns, after the list's rows: none is
    // counted while lists are built one after another.
    void countsAsideWhileTyping_data() { DbHarness::addEngineRows(); }
    void countsAsideWhileTyping()
    {
        QFETCH(Engine, engine);
        ZZ_OPEN_WITH_VISITS();
        controls_.showTabCounts = true;
        controls_.captions = QStringList { "Dagens", "Bokade", "Aktiva" };
        QTRY_VERIFY(!ListCounts::isBusy());
        controls_.statuses.clear();
        QMutex mutex;
        QStringList countedHere;
        int countedAside = 0;
        const DbStatementObserver previous
            = SetDbStatementObserver([&](const QString& connection, const QString& statement) {
                  QMutexLocker lock(&mutex);
                  if (!statement.contains(QLatin1String("count("), Qt::CaseInsensitive))
                      return;
                  if (connection == TfrmDbLite::kConnectionName)
                      countedHere << statement;
                  else
                      ++countedAside;
              });
        for (const char* typed : { "L", "Lu", "Lun", "" }) {
            controls_.setFilter(2, QStringLiteral("mottag.ENAMN"), QString::fromUtf8(typed));
            QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
            QVERIFY(ListCounts::isBusy());
        }
        QTest::qSleep(100); // time for a count that was sent
        {
            QMutexLocker lock(&mutex);
            QCOMPARE(countedAside, 0);
        }
        QVERIFY(controls_.statuses.isEmpty());
        QTRY_VERIFY(!ListCounts::isBusy());
        SetDbStatementObserver(previous);
        QVERIFY(countedAside > 0);
        QCOMPARE(countedHere, QStringList());
        QCOMPARE(controls_.statuses, QStringList { QStringLiteral("9/10") });
        QCOMPARE(controls_.captions, (QStringList { "Dagens (5)", "Bokade (2)", "Aktiva (10)" }));
    }

    // A list built while the counts of the list before it still run stops
    // them before its own statement, instead of sharing the engine with
    // them; their numbers never arrive.
    void staleCountsStopBeforeTheList()
    {
        QString why;
        const bool opened = openWithVisits(Engine::MariaDb, &why);
        if (!opened && db_->skipped())
            QSKIP(qPrintable(why));
        QVERIFY2(opened, qPrintable(why));
        QTRY_VERIFY(!ListCounts::isBusy());
        QMutex mutex;
        QStringList desk;
        const DbStatementObserver previous
            = SetDbStatementObserver([&](const QString& connection, const QString& statement) {
                  QMutexLocker lock(&mutex);
                  if (connection == TfrmDbLite::kConnectionName)
                      desk << statement.section(u' ', 0, 1);
              });
        // Rows of a join of the visits with themselves: minutes of counting.
        QString cross = QStringLiteral("SELECT Count(*) FROM [Besokare] b0");
        for (int i = 1; i < 9; ++i)
            cross += QStringLiteral(", [Besokare] b%1").arg(i);
        bool staleArrived = false;
        QVERIFY(ListCounts::request(db_->db(), { { QStringLiteral("n"), SqlStatement(cross) } },
                                    [&](const ListCounts::Results&) { staleArrived = true; }));
        QTest::qWait(200); // under way
        QVERIFY(ListCounts::isBusy());
        controls_.setFilter(0, QStringLiteral("ENAMN"), QStringLiteral("A"));
        QVERIFY2(controls_.build(false, QString(), &why), qPrintable(why));
        QTRY_VERIFY(!ListCounts::isBusy());
        SetDbStatementObserver(previous);
        QVERIFY(!staleArrived);
        const qsizetype kill = desk.indexOf(QStringLiteral("KILL QUERY"));
        QVERIFY2(kill >= 0, qPrintable(desk.join(u'\n')));
        QVERIFY2(desk.indexOf(QStringLiteral("Select *"), kill) > kill, qPrintable(desk.join(u'\n')));
        QVERIFY2(desk.lastIndexOf(QStringLiteral("Select *"), kill) < 0, qPrintable(desk.join(u'\n')));
    }

    // One visit's road as the list shows it: registered, checked in, checked
    // out and moved to the earlier visits (the person has another row), the
    // other row archived and reactivated; each step seen on its tab and in
    // the counts, and the row keeps its ID_Visit on the way.
    void roadThroughTheTabs_data() { DbHarness::addEngineRows(); }
    void roadThroughTheTabs()
    {
        QFETCH(Engine, engine);
        db_ = std::make_unique<DbHarness::TestDatabase>(engine);
        if (db_->skipped())
            QSKIP(qPrintable(db_->error()));
        QVERIFY2(db_->isOpen(), qPrintable(db_->error()));
        QString why;
        QVERIFY2(openModuleOn(*db_, &why), qPrintable(why));
        QVERIFY2(insertRow(db_->db(), QStringLiteral("Besokare"),
                           visit("000010", "000050", "Väg", "1", "", "", "2024-05-10 09:00"), &why),
                 qPrintable(why));
        Dataset& list = frmDbLite()->Table1;
        auto rebuildOn = [&](const char* tab) {
            controls_.tab = QString::fromLatin1(tab);
            return controls_.build(false, QString(), &why);
        };
        auto count = [this](const char* key) { return GetRecordValue(QString::fromLatin1(key), CountVisitsPerTabFiltered(controls_.request())); };

        QVERIFY2(rebuildOn("Aktiva"), qPrintable(why));
        QString record = QStringLiteral("ENAMN=Väg\tid_person=000050\tSTATUS=0\t");
        QVERIFY2(AddVisit(list, record, QStringLiteral("NoMoveToOld=1")), qPrintable(LastVisitError()));
        const QString id = GetRecordValue(QStringLiteral("ID"), record);
        QVERIFY(!id.isEmpty());
        QVERIFY2(rebuildOn("Aktiva"), qPrintable(why));
        QCOMPARE(listedIds(), QStringList({ "000010", id }));
        QCOMPARE(count("Aktiva"), QStringLiteral("2"));
        QCOMPARE(count("Bokade"), QStringLiteral("1"));

        QVERIFY(LocateValue(QStringLiteral("ID"), id, list));
        const QString idVisit = list.text(QStringLiteral("ID_Visit"));
        QVERIFY2(CheckInVisit(list), qPrintable(LastVisitError()));
        QVERIFY2(rebuildOn("Incheckade"), qPrintable(why));
        QCOMPARE(listedIds(), QStringList { id });
        QCOMPARE(count("Incheckade"), QStringLiteral("1"));
        QCOMPARE(count("DagensIncheckade"), QStringLiteral("1"));

        Clock::setFixed(QDateTime(QDate(2024, 5, 3), QTime(10, 15)));
        QVERIFY2(CheckOutVisit(list, true, QString()), qPrintable(LastVisitError()));
        QVERIFY(!VisitsChangedSinceLastPoll()); // this workstation's own work
        QVERIFY2(rebuildOn("Aktiva"), qPrintable(why));
        QCOMPARE(listedIds(), QStringList { "000010" });
        QCOMPARE(count("DagensIncheckade"), QStringLiteral("0"));
        QVERIFY2(rebuildOn("Alla"), qPrintable(why));
        QCOMPARE(listedIds(), QStringList({ "000010", id }));
        QVERIFY(LocateValue(QStringLiteral("ID"), id, list));
        QCOMPARE(list.text(QStringLiteral("ID_Visit")), idVisit);
        QCOMPARE(list.text(QStringLiteral("STATUS")), QStringLiteral("3"));

        QVERIFY2(rebuildOn("Aktiva"), qPrintable(why));
        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000010"), list));
        const QString bookedIdVisit = list.text(QStringLiteral("ID_Visit"));
        QVERIFY2(ArchiveRow(&list), qPrintable(LastVisitError()));
        QVERIFY2(rebuildOn("Arkiv"), qPrintable(why));
        QCOMPARE(listedIds(), QStringList { "000010" });
        QCOMPARE(CountVisitsPerTab(), QStringLiteral("Aktiva=0\tDagens=0\tBokade=0\tArkiv=1\t"));

        QVERIFY(LocateValue(QStringLiteral("ID"), QStringLiteral("000010"), list));
        QVERIFY2(ReactivateCurrentRow(), qPrintable(LastVisitError()));
        QVERIFY2(rebuildOn("Arkiv"), qPrintable(why));
        QCOMPARE(listedIds(), QStringList());
        QVERIFY2(rebuildOn("Bokade"), qPrintable(why));
        QCOMPARE(listedIds(), QStringList { "000010" });
        QCOMPARE(list.text(QStringLiteral("ID_Visit")), bookedIdVisit);
    }
};

QTEST_GUILESS_MAIN(TestVisitLists)
#include "test_visitlists.moc"
