// Settings stored in the database and the visit log, on both engines.
#include "data/dbschema.h"
#include "data/dbsettings.h"
#include "data/visitlog.h"
#include "dbmodulefixture.h"

#include "foundation/paths.h"

#include <QtTest>

using namespace DbModuleTest;
using DbHarness::Engine;

namespace {

// "workstation|section|name|value" per row, NULL for a null value.
QStringList settingRows(const QSqlDatabase& db)
{
    // Rows come out in the order they were inserted, so a test can compare the whole table with a
    // plain list and notice a row too many as well as a wrong value.
    QStringList out;
    QSqlQuery q(db);
    // If the query fails, the error text is returned as the only row, so the comparison in the
    // test fails and shows the reason.
    if (!q.exec(QStringLiteral("select WorkStation, Section, Name, Value from Settings order by SettingID")))
        return { q.lastError().text() };
    while (q.next()) {
        QStringList fields;
        // A null is written as NULL and an empty text as nothing between the bars, which keeps the
        // two apart in the comparison.
        for (int i = 0; i < 4; ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

// The reverse of settingRows: takes rows in the same notation and stores them. It stops at the
// first row that fails, sets the reason and leaves the rows before it in the table.
bool insertSettings(DbHarness::TestDatabase& t, const QStringList& rows, QString* why)
{
    for (const QString& row : rows) {
        // The bar is the separator, so no field of a test row can contain one.
        const QStringList f = row.split(QLatin1Char('|'));
        QSqlQuery q(t.db());
        // Values are bound and not written into the statement, so quotes and backslashes in a test
        // row are stored exactly as given.
        q.prepare(QStringLiteral("insert into Settings (WorkStation, Section, Name, Value) values (?, ?, ?, ?)"));
        // The word NULL becomes a null of text type. A field missing from the row is stored as an
        // empty text, because value() returns an empty string beyond the end of the list.
        for (int i = 0; i < 4; ++i)
            q.addBindValue(f.value(i) == QLatin1String("NULL") ? QVariant(QMetaType(QMetaType::QString)) : QVariant(f.value(i)));
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
    }
    return true;
}

// Chooses what writeLog() hands to WriteLog: no dataset for None, an open query on Besokare for
// Visits, and for the others a record in memory that differs in which id fields it has.
enum class Source { None, Visits, IdOnly, MottagOnly, NoIds, EmptyVisitId };

// Sets only the names; the other properties of each field keep their defaults.
QList<DatasetField> fieldsNamed(const QStringList& names)
{
    QList<DatasetField> fields;
    for (const QString& name : names) {
        DatasetField f;
        f.name = name;
        fields << f;
    }
    return fields;
}

} // namespace

// Lets the enum be a test data column and be fetched with QFETCH. The macro has to stand outside
// any namespace, so it comes after the unnamed one is closed.
Q_DECLARE_METATYPE(Source)

class TestDbSettingsLog : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    // Declared after prompter_, which it points to, so that it is destroyed before it; the same
    // goes for deskScope_ and desk_ below.
    std::unique_ptr<Prompt::Scope> prompt_;
    RecordingDesk desk_;
    std::unique_ptr<DeskScope> deskScope_;
    QTemporaryDir root_;
    // The time the clock is fixed at. It has whole seconds, so a date column that drops fractions
    // still gives back the same value.
    const QDateTime now_ { QDate(2024, 5, 3), QTime(9, 30, 15) };

    // Creates the table first and then makes the connection the one the settings functions use.
    // Those functions take no connection argument, so each test has to set it before it reads or
    // writes.
    void prepareSettings(DbHarness::TestDatabase& t)
    {
        QCOMPARE(CreateTables(QStringLiteral("Settings"), t.db()), QString());
        SetSettingsConnection(t.db());
    }

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        deskScope_ = std::make_unique<DeskScope>(&desk_);
        SetAppFolder(root_.path());
    }
    // Runs before each row. Fixing the clock makes the time in a log row predictable, so it can be
    // compared exactly.
    void init()
    {
        prompter_.clear();
        Clock::setFixed(now_);
    }
    void cleanup()
    {
        // An empty QSqlDatabase stands for no connection. It is set before the database is closed,
        // so the settings functions do not keep a handle to a closed one.
        SetSettingsConnection(QSqlDatabase());
        CloseDatabase();
    }

    void readDbSetting_data()
    {
        // The engine column comes first, which is why the row helper below can stream the engine
        // before the caller adds the rest.
        DbHarness::addEngineColumn();
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("expected");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            // Starts a row named after the engine and returns it with the engine filled in; the
            // caller streams the remaining columns in the order they were added.
            auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(n + name)) << e; };
            // The default comes back as the number it was, not as text.
            row("no row gives the default") << QStringList() << "" << "" << "AutoArchiveDays" << QVariant(30) << QVariant(30);
            row("an empty value gives the default") << QStringList { "||AutoCheckoutTime|" } << "" << ""
                                                    << "AutoCheckoutTime" << QVariant("23:59") << QVariant("23:59");
            row("a null value gives the default") << QStringList { "||AutoCheckoutTime|NULL" } << "" << ""
                                                  << "AutoCheckoutTime" << QVariant("23:59") << QVariant("23:59");
            row("the stored text") << QStringList { "||AlarmMail.Subject|Larm från \"receptionen\"" } << "" << ""
                                   << "AlarmMail.Subject" << QVariant() << QVariant("Larm från \"receptionen\"");
            // The value comes back as the text "True" although the default is a bool: a stored
            // value is not converted to the default's type.
            row("letter case is the collation's") << QStringList { "||autocheckout|True" } << "" << "" << "AutoCheckout"
                                                  << QVariant(false) << QVariant("True");
            row("underscore matches any one character") << QStringList { "||AlertXSettings|x" } << "" << ""
                                                        << "Alert_Settings" << QVariant() << QVariant("x");
            // Both rows match when the underscore stands for any character. The exact name wins
            // although it was stored second, so the choice does not depend on the order of the
            // rows.
            row("the row of the very name comes first") << QStringList { "||AlertXSettings|x", "||Alert_Settings|y" }
                                                        << "" << "" << "Alert_Settings" << QVariant() << QVariant("y");
            row("a workstation's own value") << QStringList { "RECEPTION1|Skrivare|Kort|A" } << "RECEPTION1" << "Skrivare"
                                             << "Kort" << QVariant("-") << QVariant("A");
            // The same row as above, asked for without workstation and section. Blank means
            // system-wide and not "any", so the default is returned.
            row("not system-wide") << QStringList { "RECEPTION1|Skrivare|Kort|A" } << "" << "" << "Kort" << QVariant("-")
                                   << QVariant("-");
            row("a quote in the name is data") << QStringList { "||O'Brien's|1" } << "" << "" << "O'Brien's" << QVariant()
                                               << QVariant("1");
            // The name is C:\Temp\x. MariaDB treats the backslash as an escape character in text
            // and in patterns, so the name is found only if it is escaped for both.
            row("a backslash in the name is data") << QStringList { "||C:\\Temp\\x|1" } << "" << "" << "C:\\Temp\\x"
                                                   << QVariant() << QVariant("1");
        }
    }
    void readDbSetting()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QStringList, rows);
        QFETCH(QString, workstation);
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, expected);
        prepareSettings(t);
        QString why;
        QVERIFY2(insertSettings(t, rows, &why), qPrintable(why));
        const QVariant value = ReadDbSetting(workstation, section, name, defaultValue);
        QCOMPARE(value.toString(), expected.toString());
        // The type is checked as well as the text: the default 30 must come back as an int, while
        // a stored value comes back as a string.
        QCOMPARE(value.typeId(), expected.typeId() == QMetaType::UnknownType ? QMetaType::QString : expected.typeId());
        // ReadSystemValueDef has to give the same answer as the full call with a blank workstation
        // and section, so it is compared only for rows that leave both blank.
        if (workstation.isEmpty() && section.isEmpty())
            QCOMPARE(ReadSystemValueDef(name, defaultValue).toString(), expected.toString());
        QVERIFY(prompter_.asked().isEmpty());
    }

    void writeDbSetting_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QStringList>("after");
        // The number of inserts, updates and deletes expected, which shows whether an unchanged
        // value is left alone.
        QTest::addColumn<int>("writes");
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(n + name)) << e; };
            // A bool is stored as the word True or False, not as 1 or 0.
            row("yes to a new yes/no setting") << QStringList() << "AutoCheckout" << QVariant(true)
                                               << QStringList { "||AutoCheckout|True" } << 1;
            row("no") << QStringList() << "AutoArchiveNoConfirm" << QVariant(false)
                      << QStringList { "||AutoArchiveNoConfirm|False" } << 1;
            // The number 30 equals the stored text "30", so nothing is written.
            row("the stored value changes nothing") << QStringList { "||AutoArchiveDays|30" } << "AutoArchiveDays"
                                                    << QVariant(30) << QStringList { "||AutoArchiveDays|30" } << 0;
            row("another value updates the row") << QStringList { "||AutoArchiveDays|30" } << "AutoArchiveDays"
                                                 << QVariant(45) << QStringList { "||AutoArchiveDays|45" } << 1;
            row("an empty value is replaced") << QStringList { "||AutoCheckoutTime|" } << "AutoCheckoutTime"
                                              << QVariant("23:59") << QStringList { "||AutoCheckoutTime|23:59" } << 1;
            // The existing row is found without regard to letter case and only its value changes.
            // No second row is added under the new spelling.
            row("the name keeps its stored case") << QStringList { "||autocheckout|False" } << "AutoCheckout"
                                                  << QVariant(true) << QStringList { "||autocheckout|True" } << 1;
            // Stricter than reading, where the underscore can match any character: here
            // AlertXSettings must not be taken for Alert_Settings, so a new row is added.
            row("a look-alike name is not overwritten")
                << QStringList { "||AlertXSettings|x" } << "Alert_Settings" << QVariant("y")
                << QStringList { "||AlertXSettings|x", "||Alert_Settings|y" } << 1;
            // A system-wide write must not match a row that belongs to a workstation, even though
            // the setting's name is the same.
            row("another workstation's row is not touched")
                << QStringList { "RECEPTION1||PersonAlert|1" } << "PersonAlert" << QVariant("2")
                << QStringList { "RECEPTION1||PersonAlert|1", "||PersonAlert|2" } << 1;
            row("quotes and SQL in a value are data")
                << QStringList() << "Alert.AreaResponse.Email.Subject" << QVariant("O'Brien'); DROP TABLE Settings; --")
                << QStringList { "||Alert.AreaResponse.Email.Subject|O'Brien'); DROP TABLE Settings; --" } << 1;
            // The value ends in a backslash, which in a MariaDB text literal would escape the
            // closing quote if it were not doubled.
            row("a value ending in a backslash") << QStringList() << "RcoM5.Settings" << QVariant("path=C:\\M5\\")
                                                 << QStringList { "||RcoM5.Settings|path=C:\\M5\\" } << 1;
        }
    }
    void writeDbSetting()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(QStringList, rows);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(QStringList, after);
        QFETCH(int, writes);
        prepareSettings(t);
        QString why;
        QVERIFY2(insertSettings(t, rows, &why), qPrintable(why));
        // Created after the starting rows are in place, so their inserts are not counted as
        // writes.
        StatementCounter counter;
        QVERIFY(WriteSystemValue(name, value));
        QCOMPARE(counter.matching(QStringLiteral("^(insert|update|delete)")).size(), writes);
        // The whole table is compared, so rows that should have been left alone are checked too.
        QCOMPARE(settingRows(t.db()), after);
        // Reads the value back under the name used for writing, which also covers the row whose
        // stored name has another letter case.
        QCOMPARE(ReadSystemValue(name).toString(), DbSettingText(value));
        QVERIFY(prompter_.asked().isEmpty());
    }

    // Without a settings table reads give the default and a write fails,
    // showing the database's first error as number TAB description.
    void withoutSettingsTable_data() { DbHarness::addEngineRows(); }
    void withoutSettingsTable()
    {
        ZZ_OPEN_TEST_DB(t);
        // The connection is open but the table was never created, so the failures that follow come
        // from the missing table.
        SetSettingsConnection(t.db());
        QCOMPARE(ReadSystemValueDef(QStringLiteral("AutoArchiveDays"), 30).toInt(), 30);
        QVERIFY(prompter_.asked().isEmpty());
        QString text;
        QVERIFY(!WriteSystemValue(QStringLiteral("AutoArchiveDays"), 45, &text));
        // The reason comes back to the caller; the data layer shows nothing.
        QVERIFY(prompter_.asked().isEmpty());
        // The text is split at the first tab: the error number before it, the description after
        // it, which must not be empty.
        const QString number = text.section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(text.contains(QLatin1Char('\t')) && !text.section(QLatin1Char('\t'), 1).isEmpty(), qPrintable(text));
        if (t.engine() == Engine::MariaDb)
            QCOMPARE(number, QStringLiteral("1146")); // no such table
        // No connection at all: the default without a word, and a write that
        // says it could not be made (a value the user set never vanishes unsaid).
        SetSettingsConnection(QSqlDatabase());
        prompter_.clear();
        QVERIFY(!SettingsConnectionOpen());
        QCOMPARE(ReadSystemValueDef(QStringLiteral("x"), QStringLiteral("d")).toString(), QStringLiteral("d"));
        QVERIFY(prompter_.asked().isEmpty());
        QString why;
        QVERIFY(!WriteSystemValue(QStringLiteral("Alert.Settings"), 1, &why));
        QVERIFY(prompter_.asked().isEmpty());
        // The message names the setting, so the user can tell which value was not saved.
        QCOMPARE(why, QStringLiteral("Inställningen Alert.Settings kunde inte sparas: databasen är inte öppen."));
    }

    void writeLog_data()
    {
        DbHarness::addEngineColumn();
        QTest::addColumn<int>("event");
        QTest::addColumn<Source>("source");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected"); // event|id_visit|id|id_person|id_mottag|Description|User, "" for no row
        for (Engine e : DbHarness::engines()) {
            const QString n = DbHarness::engineName(e) + QLatin1Char('/');
            auto row = [&](const char* name) -> QTestData& { return QTest::newRow(qPrintable(n + name)) << e; };
            // The user's name has a quote in it in every row, so each insert also shows that such
            // a name is stored intact. An event without a description gets a default text, here
            // Login.
            row("login") << 1 << Source::None << "" << "1|NULL|NULL|NULL|NULL|Login|O'Hara";
            row("logout") << 2 << Source::None << "" << "2|NULL|NULL|NULL|NULL|Logout|O'Hara";
            // The visit id is 1 because the test stores a single visit in a new table and the
            // engine numbers it. The other ids are text and keep their leading zeros.
            row("check-in of a visit") << 21 << Source::Visits << "" << "21|1|000042|000017|M'1|CheckIn Visit|O'Hara";
            row("a description replaces the default") << 13 << Source::Visits << "Ändrad av 'admin'"
                                                      << "13|1|000042|000017|M'1|Ändrad av 'admin'|O'Hara";
            // The dataset is the same as for the check-in above, visit ids included; the event
            // number 11 is what leaves them out, as 15 does below.
            row("a new person: no visit ids") << 11 << Source::Visits << "" << "11|NULL|NULL|000017|M'1|New Zozuror|O'Hara";
            row("a deleted person: no visit ids") << 15 << Source::Visits << ""
                                                  << "15|NULL|NULL|000017|M'1|Delete Zozuror|O'Hara";
            // Logged all the same, with a description that is empty and not null, hence the two
            // bars side by side.
            row("an unknown event") << 99 << Source::None << "" << "99|NULL|NULL|NULL|NULL||O'Hara";
            // The dataset has no ID_VISIT field, so that column is null while the ids it does have
            // are stored.
            row("a dataset with id") << 22 << Source::IdOnly << "" << "22|NULL|000042|000017|M'1|CheckOut Visit|O'Hara";
            row("a dataset with id_mottag only") << 12 << Source::MottagOnly << ""
                                                 << "12|NULL|NULL|NULL|M'1|New Visit|O'Hara";
            // A field that exists but is empty differs from one that is absent: it gives 0, where
            // the row above without the field gives NULL.
            row("an empty visit id is 0") << 14 << Source::EmptyVisitId << ""
                                          << "14|0|000042|000017|M'1|Delete Visit|O'Hara";
            // Differs from passing no dataset at all, which does write a row, as the login row
            // shows.
            row("a dataset without ids writes nothing") << 12 << Source::NoIds << "" << "";
        }
    }
    void writeLog()
    {
        ZZ_OPEN_TEST_DB(t);
        QFETCH(int, event);
        QFETCH(Source, source);
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QString why;
        // CreateTables is not called in this test; once the module is open, both Log and Besokare
        // are there to be used.
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        QVERIFY(HasLogTable);
        desk_.user = QStringLiteral("O'Hara");
        // The doubled quote stores M'1. No ID_Visit is given, so the engine assigns it.
        QVERIFY(t.exec({ "INSERT INTO Besokare (ID, ID_PERSON, ID_MOTTAG, ENAMN) VALUES ('000042', '000017', 'M''1', 'Ek')" }));

        // Both datasets are declared outside the switch because the pointer to one of them is used
        // after it.
        Dataset visits;
        Dataset memory;
        const Dataset* dataset = nullptr;
        switch (source) {
        case Source::None:
            break;
        case Source::Visits:
            QVERIFY(visits.open(frmDbLite()->ADOConnection1(), SqlStatement(QStringLiteral("select * from Besokare"))));
            dataset = &visits;
            break;
        case Source::IdOnly:
        case Source::MottagOnly:
        case Source::NoIds:
        case Source::EmptyVisitId: {
            // The field names decide the case: WriteLog has to cope with datasets that lack some
            // or all of the id fields.
            const QStringList names = source == Source::IdOnly       ? QStringList { "ID", "ID_PERSON", "ID_MOTTAG" }
                                      : source == Source::MottagOnly ? QStringList { "ENAMN", "ID_MOTTAG" }
                                      : source == Source::NoIds      ? QStringList { "ENAMN", "FNAMN" }
                                                                     : QStringList { "ID_VISIT", "ID", "ID_PERSON", "ID_MOTTAG" };
            memory.openInMemory(fieldsNamed(names));
            QVERIFY(memory.append());
            for (const QString& name : names) {
                // Each field gets the same value as in the stored visit, except that ID_VISIT is
                // left empty. Fields that are not ids get a name.
                const QString value = name == QLatin1String("ID") ? "000042"
                                    : name == QLatin1String("ID_PERSON") ? "000017"
                                    : name == QLatin1String("ID_MOTTAG") ? "M'1"
                                    : name == QLatin1String("ID_VISIT")  ? ""
                                                                         : "Ek";
                QVERIFY(memory.setValue(name, value));
            }
            // The new record is posted before WriteLog reads it, so the dataset is no longer in
            // the middle of an edit.
            QVERIFY(memory.post());
            dataset = &memory;
            break;
        }
        }
        WriteLog(event, dataset, description);

        QSqlQuery q(t.db());
        // User and Date are quoted as identifiers. The statement is written with backticks, which
        // are exchanged for double quotes on SQLite.
        QVERIFY(q.exec(QStringLiteral("select Event, id_visit, id, id_person, id_mottag, Description, `User`, `Date` from Log")
                           .replace(QLatin1Char('`'), t.engine() == Engine::Sqlite ? QLatin1Char('"') : QLatin1Char('`'))));
        // An empty expectation means that the log must have no rows at all, so there is nothing
        // further to compare.
        if (expected.isEmpty()) {
            QVERIFY(!q.next());
            return;
        }
        QVERIFY(q.next());
        QStringList fields;
        // Takes the first seven columns, in the order of the expected text. The eighth, the date,
        // is compared by itself below.
        for (int i = 0; i < 7; ++i)
            fields << (q.value(i).isNull() ? QStringLiteral("NULL") : q.value(i).toString());
        QCOMPARE(fields.join(QLatin1Char('|')), expected);
        // Both sides are converted to the same kind of date value first, since the engines do not
        // hand back dates in the same form.
        QCOMPARE(DbDateTimeValue(q.value(7)), ToDateTimeValue(now_));
        // One call writes one row and no more.
        QVERIFY(!q.next());
    }
};

// Needs no display, as the tests run with a core application only.
QTEST_GUILESS_MAIN(TestDbSettingsLog)
#include "test_dbsettingslog.moc"
