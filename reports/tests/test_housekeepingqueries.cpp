// What the housekeeping viewers and lists compute: the log viewer's
// statement (the newest rows, the limit in each engine's syntax, bound
// filters), its detail tabs, the marks of the visit lists, the status look,
// and the memory figures and colour bands of the resource gauges.
#include "reports/logviewquery.h"
#include "reports/resourcefigures.h"
#include "reports/visitmarks.h"

#include "dbmodulefixture.h"
#include "visitfixture.h"

#include "data/dataset.h"
#include "data/dbsettings.h"
#include "data/dialect.h"
#include "data/visitstatus.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"

#include <QtTest>

using namespace DbModuleTest;
using namespace VisitTest;

// Runs the housekeeping functions on inputs with known answers. Qt Test calls initTestCase() once,
// then every test slot, once per row where a matching _data() slot adds rows; QFETCH finds a
// column by name and type, so both must agree within a pair. newestLogRows() fills a database and
// reads it back, while the others compare text, lists, numbers and colours in memory, and
// memoryFigures() also takes a live reading of the machine. QList<int> is declared as a metatype
// for the columns of marks_data().
Q_DECLARE_METATYPE(QList<int>)

class TestHousekeepingQueries : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // prompt_ holds a pointer to prompter_, so prompter_ is declared first: members are destroyed
    // in reverse order, and the scope ends while the prompter still exists.
    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        // The application folder is a temporary directory, which QTemporaryDir deletes together
        // with the test object.
        SetAppFolder(root_.path());
    }

    // 250 events over 25 days: "100" gives the newest hundred, newest first;
    // a day and a type narrow them; a period bound that is no date is refused.
    void newestLogRows_data() { DbHarness::addEngineRows(); }
    void newestLogRows()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        const QSqlDatabase db = frmDbLite()->ADOConnection1();
        // The counts below are exact, so rows already in the log must go first.
        QVERIFY(run(db, "DELETE FROM Log"));
        const QDateTime start(QDate(2024, 3, 1), QTime(8, 0));
        // Event i lies i * 8640 seconds (2.4 hours) after the start, which makes ten events a day;
        // even numbers get type 22, odd ones 21. The last, e249, falls on 2024-03-26 at 05:36.
        for (int i = 0; i < 250; ++i) {
            // The column name Date goes through the dialect because the engines quote names
            // differently; the values are bound.
            QVERIFY(run(db, QStringLiteral("INSERT INTO Log (Event, Description, %1, id) VALUES (?, ?, ?, ?)")
                                .arg(Dialect::of(db).quoteIdentifier(QStringLiteral("Date"))),
                { i % 2 ? 21 : 22, QStringLiteral("e%1").arg(i), start.addSecs(i * 8640).toString("yyyy-MM-dd hh:mm:ss"),
                    QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')) }));
        }
        // True only if the filter was accepted and the statement opened, so a refused statement
        // never reaches the database.
        auto open = [&](const ViewerFilter& f, Dataset& rows) {
            const SqlStatement s = ViewerStatement(f, Dialect::of(db));
            return !s.isRefused() && rows.open(db, s);
        };
        ViewerFilter filter;
        filter.maxRows = 100;
        Dataset rows;
        QVERIFY(open(filter, rows));
        // The limit must cut after sorting: of e0 to e249 the newest hundred are e249 down to
        // e150.
        QCOMPARE(rows.rowCount(), 100);
        QVERIFY(rows.first());
        QCOMPARE(rows.text(QStringLiteral("Description")), QStringLiteral("e249"));
        QVERIFY(rows.last());
        QCOMPARE(rows.text(QStringLiteral("Description")), QStringLiteral("e150"));

        // One day (2024-03-11: events 100 to 109), check-outs only, the typed
        // day as the upper bound taking in the whole day.
        filter = ViewerFilter();
        // Ten events carry this date, from number 97 at 00:48 to number 106 at 22:24. An upper
        // bound read as midnight at the start of the day would find none of them.
        filter.fromDate = QStringLiteral("2024-03-11");
        filter.toDate = QStringLiteral("2024-03-11");
        QVERIFY(open(filter, rows));
        QCOMPARE(rows.rowCount(), 10);
        // The dates stay set, so the type narrows the same ten rows to the even numbers 98, 100,
        // 102, 104 and 106.
        filter.typeCode = QStringLiteral("22");
        QVERIFY(open(filter, rows));
        QCOMPARE(rows.rowCount(), 5);

        // The refusal is read from the statement itself; nothing is opened. The text starts with a
        // valid date, so checking only its beginning would not be enough.
        filter.toDate = QStringLiteral("2024-03-11' or '1'='1");
        QVERIFY(ViewerStatement(filter, Dialect::of(db)).isRefused());
        // Cleared first, so that the next refusal can come only from the type code.
        filter.toDate.clear();
        filter.typeCode = QStringLiteral("21 or 1=1");
        QVERIFY(ViewerStatement(filter, Dialect::of(db)).isRefused());
    }

    void limitSyntax_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("text");
        // The engine travels as an int and is cast back in the test. SQLite and MySQL take the
        // limit at the end, SQL Server right after select.
        QTest::newRow("sqlite") << int(SqlEngine::Sqlite) << "select * from [Log] order by [LogID] desc LIMIT 100";
        QTest::newRow("mysql") << int(SqlEngine::MySql) << "select * from `Log` order by `LogID` desc LIMIT 100";
        QTest::newRow("sql server") << int(SqlEngine::SqlServer) << "select top 100 * from [Log] order by [LogID] desc";
    }
    void limitSyntax()
    {
        QFETCH(int, engine);
        QFETCH(QString, text);
        ViewerFilter filter;
        filter.maxRows = 100;
        // Dialect::forEngine() needs no connection, so all three syntaxes are checked without a
        // server.
        QCOMPARE(ViewerStatement(filter, Dialect::forEngine(SqlEngine(engine))).text, text);
    }

    void detailTabs_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QString>("selected");
        // A row is a list of name=value pairs, each ended by a tab. Without a known key there are
        // no tabs, and the selection is empty.
        QTest::newRow("nothing named") << "Event=1\t" << "" << QStringList() << "";
        // With no tab selected before, the first one is chosen.
        QTest::newRow("visit and recipient") << "id_visit=4\tid_mottag=m1\t" << "" << QStringList { "Visit", "Recipient" } << "Visit";
        // The tab selected before is still offered, so it stays selected.
        QTest::newRow("recipient kept") << "id_mottag=m1\t" << "Recipient" << QStringList { "Recipient" } << "Recipient";
        // The keys id and id_person also give tabs, without id_visit. The earlier tab "recipient"
        // is not among them, so the selection falls back to the first.
        QTest::newRow("visitor number only") << "id=000004\tid_person=000002\t" << "recipient"
                                             << QStringList { "Visit", "Zozuror" } << "Visit";
    }
    void detailTabs()
    {
        QFETCH(QString, row);
        QFETCH(QString, before);
        QFETCH(QStringList, tabs);
        QFETCH(QString, selected);
        QCOMPARE(ViewerDetailTabs(row), tabs);
        QCOMPARE(ViewerTabToSelect(tabs, before), selected);
    }

    // Clicks on the 1-based rows of a list of eight, and the label after each step.
    void marks_data()
    {
        QTest::addColumn<QList<int>>("clicks"); // row * 10 + 1 shift, + 2 ctrl
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<QString>("label");
        // With nothing marked the label still counts one row, not zero.
        QTest::newRow("no marks") << QList<int> {} << QList<int> {} << "1 markerade av 8";
        QTest::newRow("plain click") << QList<int> { 20 } << QList<int> {} << "1 markerade av 8";
        // 20 is a plain click on row 2, which marks nothing but sets the start of a range; 51 is a
        // shift click on row 5, which marks 2 to 5 with both ends included.
        QTest::newRow("shift range") << QList<int> { 20, 51 } << QList<int> { 2, 3, 4, 5 } << "4 markerade av 8";
        // 32 is a ctrl click on row 3, which takes that row out of the range and leaves the other
        // marks alone.
        QTest::newRow("ctrl unmarks") << QList<int> { 20, 51, 32 } << QList<int> { 2, 4, 5 } << "3 markerade av 8";
        QTest::newRow("plain drops") << QList<int> { 20, 51, 70 } << QList<int> {} << "1 markerade av 8";
        // The range also works when the shift click lies above the starting row.
        QTest::newRow("shift upwards") << QList<int> { 60, 31 } << QList<int> { 3, 4, 5, 6 } << "4 markerade av 8";
    }
    void marks()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QList<int>, marked);
        QFETCH(QString, label);
        VisitMarks m;
        for (int c : clicks)
            m.click(c / 10, c % 10 == 1, c % 10 == 2);
        QList<int> got = m.marks();
        // Only the set of marked rows is checked, not the order in which marks() returns them.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, marked);
        QCOMPARE(m.countText(8), label);
    }

    // A double-click on a check-in selects the whole day, whatever the time.
    void sameValueByDate()
    {
        Dataset rows;
        rows.openInMemory({ DatasetField { QStringLiteral("checkin") }, DatasetField { QStringLiteral("enamn") } });
        const QList<QPair<QString, QString>> data = { { "2024-05-03 08:00", "Berg" }, { "2024-05-03 17:45", "berg" },
            { "2024-05-04 08:00", "Lind" } };
        for (const auto& d : data) {
            QVERIFY(rows.append());
            rows.setText(0, d.first);
            rows.setText(1, d.second);
            QVERIFY(rows.post());
        }
        VisitMarks m;
        // The field name is matched ignoring case. 12:00 equals neither time of the day, yet both
        // rows of 3 May count and the one of 4 May does not.
        m.selectSameValue(QStringLiteral("CheckIn"), QStringLiteral("2024-05-03 12:00"), rows);
        QCOMPARE(m.sameValueCount(), 2);
        QCOMPARE(m.countText(3), QStringLiteral("2 markerade av 3"));
        // Text values are compared ignoring case, so "BERG" finds both "Berg" and "berg".
        m.selectSameValue(QStringLiteral("enamn"), QStringLiteral("BERG"), rows);
        QCOMPARE(m.sameValueCount(), 2);
        QVERIFY(m.click(3, false, false)); // a plain click drops the selection
        QVERIFY(!m.hasSameValue());
    }

    void statusLook_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("giltTom");
        QTest::addColumn<int>("picture");
        QTest::addColumn<QString>("text");
        // An empty status has a picture and a text of its own, unlike status 6 below, which gives
        // picture 0 and no text.
        QTest::newRow("incomplete") << "" << "" << 6 << "Ej komplett";
        QTest::newRow("booked") << "1" << "" << 1 << "Bokad";
        QTest::newRow("inside") << "2" << "" << 2 << "Incheckad";
        // A checked-out visit without a valid-to counts as ended, not as valid without limit.
        QTest::newRow("out, no valid-to") << "3" << "" << 3 << "Utcheckad";
        QTest::newRow("out, valid-to passed") << "3" << "2024-05-02" << 3 << "Utcheckad";
        QTest::newRow("out, valid tomorrow") << "3" << "2024-05-04 10:00" << 4 << "Utcheckad (giltig)";
        // A valid-to without a time lasts the whole day: judged at 14:30 it still holds, though
        // midnight has passed.
        QTest::newRow("out, valid today") << "3" << "2024-05-03" << 4 << "Utcheckad (giltig)";
        QTest::newRow("approval pending") << "6" << "" << 0 << "";
    }
    void statusLook()
    {
        QFETCH(QString, status);
        QFETCH(QString, giltTom);
        QFETCH(int, picture);
        QFETCH(QString, text);
        // The current time is passed in, so the result does not depend on the day the test runs.
        const VisitListStatusLook look = VisitStatusLookOf(status, giltTom, QStringLiteral("2024-05-03 14:30"));
        QCOMPARE(look.picture, picture);
        QCOMPARE(look.text, text);
    }

    void memoryFigures()
    {
        const MemoryStatus s = ParseMemInfo(QStringLiteral("MemTotal:        8048576 kB\nMemFree:          104857 kB\n"
                                                           "MemAvailable:    2097152 kB\nSwapTotal:       2097152 kB\n"
                                                           "SwapFree:        1048576 kB\n"));
        QCOMPARE(s.totalPhysical, 8048576LL * 1024);
        // The available figure comes from MemAvailable; the much smaller MemFree is not used. The
        // kB figures become bytes, and the virtual ones come from the swap lines.
        QCOMPARE(s.availablePhysical, 2097152LL * 1024);
        QCOMPARE(s.totalVirtual, 2097152LL * 1024);
        QCOMPARE(s.availableVirtual, 1048576LL * 1024);
        QCOMPARE(MemoryGaugePosition(s), 31); // 3 GiB of 9.68 GiB
        // The expected texts write the thousand separator as "_" and swap in the Swedish one, so
        // the scope must be active while the texts are built.
        LocaleSettings::Scope swedish(LocaleSettings::swedish());
        const QString space = QString(LocaleSettings::swedish().thousandSeparator);
        QCOMPARE(MemoryGaugeHint(s), QStringLiteral("3_072 MB ledigt (2_048 + 1_024)").replace(QLatin1Char('_'), space));
        // 8048576 kB is 7860.125 MB, shown as 7860, and 2048 of it is 26 per cent.
        QCOMPARE(MemoryLine(QStringLiteral("Fysiskt minne: "), s.availablePhysical, s.totalPhysical),
            QStringLiteral("Fysiskt minne: 2_048 MB / 7_860 MB (26%) ledigt").replace(QLatin1Char('_'), space));
        // The running kernel answers every figure; no resource source exists here.
        const MemoryStatus now = ReadMemoryStatus();
        // Live figures vary, so only their limits are checked; swap may be zero on a machine
        // without any.
        QVERIFY(now.totalPhysical > 0 && now.availablePhysical > 0 && now.availablePhysical <= now.totalPhysical);
        QVERIFY(now.totalVirtual >= 0 && now.availableVirtual >= 0);
        // Both functions answer -1, which no real byte count or percentage can be.
        QCOMPARE(GetMemoryStatusValue(4), -1LL);
        QCOMPARE(GetFreeSystemResources(0), -1);
    }

    void colourBands_data()
    {
        QTest::addColumn<bool>("memory");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QColor>("colour");
        // Each limit belongs to the band above it: 9 is red, 10 already orange. Percentages have
        // four bands, memory only three, without orange.
        QTest::newRow("9 %") << false << qint64(9) << QColor(255, 0, 0);
        QTest::newRow("10 %") << false << qint64(10) << QColor(255, 128, 0);
        QTest::newRow("20 %") << false << qint64(20) << QColor(255, 255, 0);
        QTest::newRow("30 %") << false << qint64(30) << QColor(0, 255, 0);
        // One byte below 10 * 1024 * 1024, so the memory limits are binary megabytes.
        QTest::newRow("just under 10 MB") << true << qint64(10485759) << QColor(255, 0, 0);
        QTest::newRow("10 MB") << true << qint64(10485760) << QColor(255, 255, 0);
        QTest::newRow("20 MB") << true << qint64(20971520) << QColor(0, 255, 0);
    }
    void colourBands()
    {
        QFETCH(bool, memory);
        QFETCH(qint64, value);
        QFETCH(QColor, colour);
        // The column is 64 bits wide for byte counts; a percentage fits the int that
        // ResourceGaugeColour() takes.
        QCOMPARE(memory ? MemoryGaugeColour(value) : ResourceGaugeColour(int(value)), colour);
    }
};

// No window is needed, so a QCoreApplication is enough. The moc output is included below because
// the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestHousekeepingQueries)
#include "test_housekeepingqueries.moc"
