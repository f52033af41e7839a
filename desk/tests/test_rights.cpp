/*
 * Tests the path from the encrypted rights file to the commands a user may use in the main window.
 * A rights line holds a name and one flag per user type, and the login's type index picks the
 * flag. An advanced record in the same table carries DbRules, which become an SQL condition with
 * bound values, and variables. Rights(), CurrentLogin() and the Clock are shared by the whole
 * process, so a test sets the login before it calls ApplyRights or HasRight, and a fresh
 * DeskFixture surrounds each test.
 */
#include <QtTest>

#include "data/visitlists.h"
#include "desk/commandrights.h"
#include "desk/loginstate.h"
#include "desk/rights.h"
#include "deskfixture.h"
#include "fakedeskwindow.h"
#include "foundation/datetimevalue.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

namespace {

// The columns a DbRules field may name. A match ignores case, but the spelling here goes into the
// SQL, so the rule field "foretag" comes out as [Foretag].
const QStringList kVisitColumns { "ID", "ENAMN", "FNAMN", "Foretag", "STATUS", "GILTFROM", "GILTTOM",
    "CHECKIN" };

} // namespace

class TestRights : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup around each data row too, so each row of a _data table gets
    // its own fixture.
    void init() { fixture_ = std::make_unique<DeskFixture>(); }
    void cleanup()
    {
        fixture_.reset();
        // applyUserDbRules leaves the clock fixed in March 2024. Resetting it here and not in the
        // test also covers a failed check, which returns from the test function at once.
        Clock::reset();
    }

    void hasRight_data();
    void hasRight();
    void hasRightLoadsTheFileForOneTest();
    void newInstallationDefaults();
    void renamedRightsAreMigrated();
    void fileWithoutOldNamesIsNotRewritten();
    void saveAndLoadRoundTrip();
    void damagedFileGivesNoRights_data();
    void damagedFileGivesNoRights();
    void advancedRecords();
    void declareAndRename();

    void dbRules_data();
    void dbRules();
    void applyUserDbRules();

    void applyRights_data();
    void applyRights();
    void rowCommandsStayDisabled();

private:
    std::unique_ptr<DeskFixture> fixture_;
};

// The type index is also the TAB field number: in "Statistik\t0\t1" type 1 reads "0" and type 2
// reads "1". Field 0 is the right's name. Type 0 is the administrator and is granted rights that
// have no line at all.
void TestRights::hasRight_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("granted");
    QTest::newRow("type 0, right without a line") << 0 << QStringList() << "Statistik" << true;
    QTest::newRow("type 0, SYS") << 0 << QStringList() << "SYS" << true;
    QTest::newRow("type 0, Importera avancerat") << 0 << QStringList() << "Importera avancerat" << true;
    // SYS stays with type 0: the lookup finds the line and its flag is 1, yet type 1 is refused.
    QTest::newRow("type 1, SYS even when a line grants it")
        << 1 << QStringList { "SYS\t1" } << "sys" << false;
    QTest::newRow("type 1, Importera avancerat") << 1 << QStringList() << "Importera avancerat" << false;
    QTest::newRow("granted to type 1") << 1 << QStringList { "Statistik\t1" } << "Statistik" << true;
    // "Statistik\t1" ends at field 1, so type 2 has no flag to read, and a missing flag counts as
    // a refusal.
    QTest::newRow("type 2 finds no field") << 2 << QStringList { "Statistik\t1" } << "Statistik" << false;
    QTest::newRow("a flag other than 1") << 2 << QStringList { "Statistik\t1\tja" } << "Statistik" << false;
    QTest::newRow("second type granted") << 2 << QStringList { "Statistik\t0\t1" } << "Statistik" << true;
    QTest::newRow("name ignores case") << 1 << QStringList { "statistik\t1" } << "STATISTIK" << true;
    // The lookup stops at the first line with the name, so its 0 hides the 1 further down. The
    // migration of renamed rights depends on this order.
    QTest::newRow("the first line wins")
        << 1 << QStringList { "Statistik\t0", "Statistik\t1" } << "Statistik" << false;
    QTest::newRow("the name alone") << 1 << QStringList { "Statistik" } << "Statistik" << false;
    // Advanced records sit in the same table as the rights, so asking for such a line by its whole
    // first field must not grant anything.
    QTest::newRow("advanced line is no right")
        << 1 << QStringList { "AdvRight_Normal=DbRules=x\t" } << "AdvRight_Normal=DbRules=x" << false;
    // Both the name and the flag are "1" here, so a type of -1 that was read as field 0 or as
    // field 1 would come out as granted.
    QTest::newRow("unknown type never reads the name field") << -1 << QStringList { "1\t1" } << "1" << false;
}

void TestRights::hasRight()
{
    QFETCH(int, type);
    QFETCH(QStringList, table);
    QFETCH(QString, right);
    QFETCH(bool, granted);
    // Assigning even an empty list makes the table count as loaded, so these rows are answered
    // from memory and not from a file.
    Rights().rightsTable = table;
    CurrentLogin().typeIndex = type;
    QCOMPARE(HasRight(right), granted);
}

void TestRights::hasRightLoadsTheFileForOneTest()
{
    fixture_->writeRights({ "Normal\tLåg", "Statistik\t0\t1" });
    CurrentLogin().typeIndex = 2;
    QVERIFY(!Rights().rightsTable);
    QVERIFY(HasRight(QStringLiteral("Statistik")));
    QVERIFY(!Rights().rightsTable); // released again
    // The file on disk would still grant this. With false as the second argument the unloaded
    // table stays unloaded, and the answer is no.
    QVERIFY(!HasRight(QStringLiteral("Statistik"), false));
}

// With no rights file, ApplyRights fills the table from the catalogue's defaults: type 1 gets what
// each entry grants, type 2 gets nothing, and no file is created.
void TestRights::newInstallationDefaults()
{
    FakeDeskWindow window;
    window.areas = true;
    CurrentLogin().typeIndex = 1;
    ApplyRights(window);
    QCOMPARE(Rights().userTypeNames, QStringLiteral("Normal\tLåg"));
    QVERIFY(!QFile::exists(RightsFileName()));
    int declared = 0;
    for (const CatalogueEntry& entry : RightsCatalogue(true)) {
        // Entries named "-" are headings in the catalogue, not rights, so they have no flag to
        // check.
        if (entry.right == u"-")
            continue;
        ++declared;
        QVERIFY2(TypeHasRight(1, entry.right) == entry.granted, qPrintable(entry.right));
        QVERIFY2(!TypeHasRight(2, entry.right), qPrintable(entry.right));
    }
    // A right added to or removed from the catalogue changes both numbers. The second is higher
    // because the name list has a field for each heading as well.
    QCOMPARE(declared, 32);
    QCOMPARE(TabFieldCount(Rights().catalogueRightNames), 37);
    QCOMPARE(TabField(0, Rights().catalogueDisplayNames), QStringLiteral("-Knappar"));
}

void TestRights::damagedFileGivesNoRights_data()
{
    // The helper has to add a column named damage of type Damage, since the test fetches it by
    // that name.
    addDamageRows();
}

// A file that denies type 1 everything, damaged: the defaults would grant
// most of it, so a damaged file grants nothing but the administrator's, says
// so, and is not saved over.
void TestRights::damagedFileGivesNoRights()
{
    QFETCH(Damage, damage);
    QStringList lines { QStringLiteral("Normal\tLåg") };
    const QStringList defaults = DeclareRightsCatalogue(true);
    // Keeps only the name of each default line and denies types 1 and 2, so a default such as
    // "Datafält\t1" is written as "Datafält\t0\t0". A right granted later can then only come from
    // the defaults.
    for (const QString& line : defaults)
        lines << TabField(0, line) + QStringLiteral("\t0\t0");
    fixture_->writeRights(lines);
    damageFile(RightsFileName(), damage, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Taken after the damage, so the last check can show that neither the refused save nor
    // ApplyRights touched the file.
    const QByteArray damaged = fileBytes(RightsFileName());

    // The memory state is dropped so that the load starts from the file. The right keys are set
    // again so that a failed load is due to the damage and not to a missing key.
    ResetRightsState();
    SetRightsKeys(DeskFixture::kRightsKey, DeskFixture::kRightsIv);
    // The defaults are handed over but must not be used when the file exists and can't be read.
    QVERIFY(!LoadRightsWithDefaults(DeclareRightsCatalogue(true)));
    QCOMPARE(Rights().fileError, QStringLiteral("Användarlistan kan inte läsas: ") + RightsFileName());
    int granted = 0;
    for (const CatalogueEntry& entry : RightsCatalogue(true)) {
        if (entry.right != u"-" && TypeHasRight(1, entry.right))
            ++granted;
    }
    QCOMPARE(granted, 0);
    // The administrator's rights don't depend on the table, so type 0 can still work after a
    // failed load.
    QVERIFY(TypeHasRight(0, QStringLiteral("Databas")));
    QVERIFY(!SaveRights());

    // The main window says so once, and gives type 1 nothing.
    Rights().rightsTable.reset();
    // With the table reset just above, ApplyRights has to load the damaged file again, as at a
    // program start.
    FakeDeskWindow window;
    window.areas = true;
    CurrentLogin().typeIndex = 1;
    ScriptedPrompter prompter;
    // Sends prompts to the scripted prompter for the rest of the test, so the error message is
    // recorded instead of shown.
    Prompt::Scope scope(&prompter);
    ApplyRights(window);
    QCOMPARE(prompter.asked().size(), 1);
    QCOMPARE(prompter.asked().first().text, Rights().fileError);
    QVERIFY(!HasRight(QStringLiteral("Skriva ut")));
    QCOMPARE(fileBytes(RightsFileName()), damaged);
}

// Old right names in the file are replaced by the current ones with their flags kept, and the file
// is saved with the result. "Allmänna inställningar\t0\t1" becomes "Inställningar\t0\t1\t", so
// type 2 keeps the right and type 1 still lacks it.
void TestRights::renamedRightsAreMigrated()
{
    fixture_->writeRights(
        { "Normal\tLåg", "Allmänna inställningar\t0\t1", "Statistik\t1", "Foto & signatur\t1\t1" });
    FakeDeskWindow window;
    ApplyRights(window);
    const QStringList lines = fixture_->rightsLines();
    QCOMPARE(lines.value(0), QStringLiteral("Normal\tLåg"));
    // A renamed line ends with a TAB.
    QCOMPARE(lines.value(1), QStringLiteral("Inställningar\t0\t1\t"));
    QCOMPARE(lines.value(3), QStringLiteral("Bildimport\t1\t1\t"));
    // The default line added in memory stays behind the migrated one, which every test reads.
    QCOMPARE(lines.count(QStringLiteral("Inställningar")), 1);
    // indexOf compares whole lines, so it finds the bare default "Inställningar" and not the
    // migrated line at index 1. The default has no flags and would deny type 2 if it came first.
    QVERIFY(lines.indexOf(QStringLiteral("Inställningar")) > 1);
    QVERIFY(TypeHasRight(2, QStringLiteral("Inställningar")));
    QVERIFY(!TypeHasRight(1, QStringLiteral("Inställningar")));
    QVERIFY(!TypeHasRight(2, QStringLiteral("Statistik"))); // an existing line is not replaced by its default
    QVERIFY(TypeHasRight(1, QStringLiteral("Utskrift"))); // a missing right gets its default
}

// The file is saved only when a name was migrated. A save would also write the defaults added in
// memory, as the migrated file shows, so unchanged bytes mean that no save took place.
void TestRights::fileWithoutOldNamesIsNotRewritten()
{
    fixture_->writeRights({ "Normal\tLåg", "Statistik\t1" });
    QFile file(RightsFileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    FakeDeskWindow window;
    ApplyRights(window);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QVERIFY(TypeHasRight(1, QStringLiteral("Utskrift"))); // the defaults live in memory
}

// The type names make up the file's first line and the table follows line by line. Trailing TABs,
// a right without flags and an advanced record must all come back exactly as they were.
void TestRights::saveAndLoadRoundTrip()
{
    Rights().userTypeNames = QStringLiteral("Reception\tVakt\t");
    const QString advanced = QStringLiteral("AdvRight_Vakt=DbRules=STATUS:=:2\tVariables=Note=a\u00FE"
                                            "b\t");
    Rights().rightsTable
        = QStringList { QStringLiteral("Statistik\t1\t0"), advanced, QStringLiteral("Ersätt") };
    QVERIFY(SaveRights());
    QCOMPARE(fixture_->rightsLines(),
        QStringList({ QStringLiteral("Reception\tVakt\t"), QStringLiteral("Statistik\t1\t0"), advanced,
            QStringLiteral("Ersätt") }));
    // A copy, because the reset on the next line destroys the list inside the optional.
    const QStringList saved = *Rights().rightsTable;
    Rights().rightsTable.reset();
    Rights().userTypeNames.clear();
    QVERIFY(LoadRights());
    QCOMPARE(*Rights().rightsTable, saved);
    QCOMPARE(Rights().userTypeNames, QStringLiteral("Reception\tVakt\t"));
    QVERIFY(SaveRights());
    QCOMPARE(fixture_->rightsLines().mid(1), saved);

    SetRightsKeys(QString(), QString());
    QVERIFY(!SaveRights()); // no key: nothing written in the clear
}

// A type has at most one advanced record, stored as "AdvRight_" plus the type's name, "=" and the
// record. Type numbers lead to it through userTypeNames, where type 1 is the first name, so type 2
// is "Låg" here.
void TestRights::advancedRecords()
{
    Rights().userTypeNames = QStringLiteral("Normal\tLåg");
    // The reference points into the optional, so the checks below see each change in place. It
    // would dangle if the table were reset or emplaced again.
    QStringList& table = Rights().rightsTable.emplace();
    SetAdvancedRecordOfName(QStringLiteral("Låg"), QStringLiteral("DbRules=STATUS:=:2\t"));
    QCOMPARE(table, QStringList { "AdvRight_Låg=DbRules=STATUS:=:2\t" });
    SetAdvancedRecordOfName(QStringLiteral("LÅG"), QStringLiteral("Variables=A=1\t"));
    // The name is matched without regard to case. The old line is replaced, not added to, and
    // takes the new spelling of the name.
    QCOMPARE(table, QStringList { "AdvRight_LÅG=Variables=A=1\t" });
    QCOMPARE(AdvancedRecordOfName(QStringLiteral("låg")), QStringLiteral("Variables=A=1\t"));
    QCOMPARE(AdvancedRecordOfType(2), QStringLiteral("Variables=A=1\t"));
    QCOMPARE(AdvancedRecordOfType(0), QString());
    QCOMPARE(AdvancedRecordOfType(1), QString());
    QCOMPARE(AdvancedRecordOfType(3), QString());
    QCOMPARE(AdvancedRecordOfType(-1), QString()); // never type 1's record
    SetAdvancedRecordOfName(QStringLiteral("Normal"), QStringLiteral("DbRules=X:=:1\t"));
    // Type 1 has a record only from the line above on, so this check would catch -1 being taken
    // for type 1, which the earlier one could not.
    QCOMPARE(AdvancedRecordOfType(-1), QString());
    // An empty record removes the line instead of leaving an empty one.
    SetAdvancedRecordOfName(QStringLiteral("Låg"), QString());
    QCOMPARE(table, QStringList { "AdvRight_Normal=DbRules=X:=:1\t" });

    // Given a list, the lookup reads that one and not the table in Rights().
    QStringList other { "Statistik\t1", "AdvRight_Vakt=DbRules=A:=:1\t" };
    QCOMPARE(AdvancedRecordOfName(QStringLiteral("Vakt"), &other), QStringLiteral("DbRules=A:=:1\t"));
    QCOMPARE(AdvancedRecordOfName(QString(), &other), QString());
}

// DeclareRight builds two TAB lists side by side, right names and display names, and adds a
// default line for each right. An empty display name falls back to the right's name, and a
// heading, "-", gets no default line.
void TestRights::declareAndRename()
{
    QStringList defaults;
    DeclareRight(QStringLiteral("-"), QStringLiteral("Data"), QString(), &defaults);
    DeclareRight(QStringLiteral("Datafält"), QString(), QStringLiteral("1"), &defaults);
    DeclareRight(QStringLiteral("Databas"), QString(), QString(), &defaults);
    DeclareRight(QStringLiteral("Ärenden"), QStringLiteral("Ärendelistan"), QString(), &defaults);
    QCOMPARE(Rights().catalogueRightNames, QStringLiteral("-\tDatafält\tDatabas\tÄrenden\t"));
    QCOMPARE(Rights().catalogueDisplayNames, QStringLiteral("-Data\tDatafält\tDatabas\tÄrendelistan\t"));
    // Four declarations give three lines. The flags follow the name after a TAB, and a right
    // declared without flags is its name alone, which grants nothing.
    QCOMPARE(defaults, QStringList({ "Datafält\t1", "Databas", "Ärenden" }));

    Rights().rightsTable = QStringList { "Ändra lösenord\t1\t0", "Statistik\t1" };
    QVERIFY(RenameRight(QStringLiteral("ändra LÖSENORD"), QStringLiteral("Byt lösenord")));
    QCOMPARE(TabField(0, Rights().rightsTable->at(0)), QStringLiteral("Byt lösenord"));
    QCOMPARE(TabField(1, Rights().rightsTable->at(0)), QStringLiteral("1"));
    // An empty new name deletes the line, which is why the same rename finds nothing and returns
    // false two lines down.
    QVERIFY(RenameRight(QStringLiteral("Statistik"), QString()));
    QCOMPARE(Rights().rightsTable->size(), 1);
    QVERIFY(!RenameRight(QStringLiteral("Statistik"), QStringLiteral("X")));
}

// A rule is field:operator:value, with ";" between rules. The field becomes a bracketed column,
// the operator must be a known one, and the value is put in capitals and bound to a "?". One
// refused rule turns the whole condition into "1 = 0", which matches no row.
void TestRights::dbRules_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<int>("refused");
    QTest::newRow("none") << ""
                          << "" << QStringList() << 0;
    // With "=", a star at the end becomes "%" and the operator LIKE, so "and*" finds names that
    // begin with AND. STATUS has no wildcard and keeps "=".
    QTest::newRow("star and status") << "ENAMN:=:and*;STATUS:=:2"
                                     << "[ENAMN] LIKE ? AND [STATUS] = ?" << QStringList { "AND%", "2" } << 0;
    // The placeholder becomes the date passed in plus "%", so a column that also holds a time
    // matches for the whole day. The rule's own >= is dropped.
    QTest::newRow("today replaces the operator") << "GILTFROM:>=:{Dagens datum}"
                                                 << "[GILTFROM] LIKE ?" << QStringList { "2024-03-05%" } << 0;
    QTest::newRow("today in any case") << "GILTFROM:=:{dagens DATUM}"
                                       << "[GILTFROM] LIKE ?" << QStringList { "2024-03-05%" } << 0;
    QTest::newRow("quote is a value, in capitals") << "ENAMN:=:o'hara"
                                                   << "[ENAMN] = ?" << QStringList { "O'HARA" } << 0;
    QTest::newRow("Swedish capitals") << "FNAMN:<>:åsa öst"
                                      << "[FNAMN] <> ?" << QStringList { "ÅSA ÖST" } << 0;
    QTest::newRow("percent at the end") << "ENAMN:=:and%"
                                        << "[ENAMN] LIKE ?" << QStringList { "AND%" } << 0;
    // An underscore also switches "=" to LIKE, where it stands for one arbitrary character.
    QTest::newRow("underscore") << "ENAMN:=:a_b"
                                << "[ENAMN] LIKE ?" << QStringList { "A_B" } << 0;
    // The wildcard applies to "=" only. With <> the star is kept as an ordinary character in the
    // bound value.
    QTest::newRow("star only at the end counts") << "ENAMN:<>:a*"
                                                 << "[ENAMN] <> ?" << QStringList { "A*" } << 0;
    QTest::newRow("empty value stays =") << "Foretag:=:"
                                         << "[Foretag] = ?" << QStringList { "" } << 0;
    QTest::newRow("column's own spelling") << "foretag:<=:m"
                                           << "[Foretag] <= ?" << QStringList { "M" } << 0;
    // Only the first two colons separate the parts, and the rest belongs to the value.
    QTest::newRow("a time keeps its colon") << "CHECKIN:>=:2024-03-05 10:30"
                                            << "[CHECKIN] >= ?" << QStringList { "2024-03-05 10:30" } << 0;
    QTest::newRow("injection in the value is data") << "ENAMN:=:x' OR '1'='1"
                                                    << "[ENAMN] = ?" << QStringList { "X' OR '1'='1" } << 0;
    QTest::newRow("forged field") << "ENAMN] = 'x' OR 1=1 --:=:x"
                                  << "1 = 0" << QStringList() << 1;
    // The STATUS rule is valid on its own, but its value is dropped along with its SQL, so the
    // number of bound values still fits the number of "?".
    QTest::newRow("field not in the visit table") << "Losenord:=:x;STATUS:=:2"
                                                  << "1 = 0" << QStringList() << 1;
    QTest::newRow("forged operator") << "ENAMN:= 'a' OR 1=1 OR ENAMN =:x"
                                     << "1 = 0" << QStringList() << 1;
    QTest::newRow("LIKE is not a rule operator") << "ENAMN:LIKE:%"
                                                 << "1 = 0" << QStringList() << 1;
    QTest::newRow("no operator") << "STATUS"
                                 << "1 = 0" << QStringList() << 1;
    // X is no column, and != is not accepted although <> is. Each refused rule is counted.
    QTest::newRow("two refused") << "X:=:1;STATUS:!=:2"
                                 << "1 = 0" << QStringList() << 2;
}

void TestRights::dbRules()
{
    QFETCH(QString, rules);
    QFETCH(QString, sql);
    QFETCH(QStringList, values);
    QFETCH(int, refused);
    const DbRulesCondition condition = DbRulesToCondition(rules, kVisitColumns, QDate(2024, 3, 5));
    QCOMPARE(condition.sql, sql);
    QCOMPARE(condition.values, values);
    QCOMPARE(condition.refused.size(), refused);
    // A statement fails to run if its placeholders and bound values differ in number.
    QCOMPARE(int(condition.sql.count(u'?')), int(condition.values.size()));
}

// ApplyUserDbRules turns the login's advanced record into the condition and variables in Rights().
// When its second argument is true it fetches the list again, but only if the condition's text or
// its values changed.
void TestRights::applyUserDbRules()
{
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    FakeDeskWindow window;
    // The literal is split because a \x escape takes all hex digits that follow it, and "b" is
    // one. The character 0xFE stands for a ";" inside a variable's value, as a plain ";" ends the
    // variable.
    CurrentLogin().advancedRecord
        = QStringLiteral("DbRules=STATUS:=:2;GILTFROM:>=:{Dagens datum}\tVariables=Note=a\xFE"
                         "b;Kod=1\t");

    // Without the visit table's columns no rule can be checked: nothing is shown.
    ApplyUserDbRules(window, true);
    QCOMPARE(Rights().userDbRulesSql, QStringLiteral("1 = 0"));
    QVERIFY(!Rights().userDbRulesError.isEmpty());
    QCOMPARE(Rights().userVariables, QStringLiteral("Note=a;b\tKod=1"));
    QCOMPARE(window.steps, QStringList { "fetch" });

    SetDbRuleColumnSource([] { return kVisitColumns; });
    window.steps.clear();
    // The condition changes here from "1 = 0" to real rules, yet with false no fetch may follow.
    ApplyUserDbRules(window, false);
    QCOMPARE(Rights().userDbRulesSql, QStringLiteral("[STATUS] = ? AND [GILTFROM] LIKE ?"));
    QCOMPARE(Rights().userDbRulesValues, QStringList({ "2", "2024-03-05%" }));
    QCOMPARE(UserDbRulesStatement().text, QStringLiteral("[STATUS] = ? AND [GILTFROM] LIKE ?"));
    QCOMPARE(UserDbRulesStatement().binds, QVariantList({ QStringLiteral("2"), QStringLiteral("2024-03-05%") }));
    QCOMPARE(Rights().userDbRulesError, QString());
    QCOMPARE(window.steps, QStringList());
    ApplyUserDbRules(window, true);
    QCOMPARE(window.steps, QStringList()); // unchanged: no fetch

    // A new day alters only the bound value, from "2024-03-05%" to "2024-03-06%". Comparing the
    // SQL text alone would leave yesterday's list on the screen.
    Clock::setFixed(QDateTime(QDate(2024, 3, 6), QTime(9, 0)));
    ApplyUserDbRules(window, true); // same text, another bound day
    QCOMPARE(window.steps, QStringList { "fetch" });

    // Without a record the condition is empty and the filter is lifted. That is a change too, so a
    // second fetch joins the one from the day before.
    CurrentLogin().advancedRecord.clear();
    ApplyUserDbRules(window, true);
    QCOMPARE(Rights().userDbRulesSql, QString());
    QCOMPARE(Rights().userDbRulesValues, QStringList());
    QVERIFY(UserDbRulesStatement().isEmpty());
    QCOMPARE(Rights().userVariables, QString());
    QCOMPARE(window.steps, QStringList({ "fetch", "fetch" }));
}

void TestRights::applyRights_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("importsSetUp");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    QTest::addColumn<bool>("personStatusVisible");
    // Commands kept for the administrator: enabled for type 0 and disabled in the rows for types
    // 1, 2 and -1.
    const QStringList sys { "Behrighet1", "Anvndare1", "miAlarmSettings", "miSystemMantinance",
        "miImportTervalon" };
    QTest::newRow("administrator") << 0 << true
                                   << (QStringList { "spNew", "Ny1", "Instllningar1", "Tabort1",
                                           "abortbeskara1", "miImportVisits", "miUpdateMottag",
                                           "btEditVisitAnt" }
                                          + sys)
                                   << QStringList() << true;
    // A right is not enough for the imports: even the administrator's import commands stay
    // disabled until an import is set up.
    QTest::newRow("administrator, imports not set up")
        << 0 << false << QStringList { "spNew" } << QStringList { "miImportVisits", "miUpdateMottag" }
        << true;
    QTest::newRow("type 1 defaults")
        << 1 << true
        << QStringList { "spNew", "ndra1", "spPrint", "Utskrift1", "miChangePassword", "Tabortmarkerad1",
               "Tabortbokning1", "miImportVisits", "btEditVisitAntI", "Statistik1", "btEditMotAnt" }
        << (QStringList { "Instllningar1", "Tabortpost1", "Tabort1", "abortbeskara1", "Arkiverapost1",
                "Arkiverabeskare1", "Databas1", "LayoutEditor1" }
               + sys)
        << false;
    // No command is expected to be enabled, since the catalogue's defaults grant type 2 nothing.
    QTest::newRow("type 2 defaults") << 2 << true << QStringList()
                                     << (QStringList { "spNew", "Ny1", "In1", "spPrint", "btAktuellt",
                                             "btReport", "miChangePassword", "btEditBesAnt", "btEditVisitAnt",
                                             "miImportVisits" }
                                            + sys)
                                     << false;
    QTest::newRow("no type") << -1 << true << QStringList() << (QStringList { "spNew", "Utskrift1" } + sys)
                             << false;
}

// No rights file is written, so the rows for types 1 and 2 test the catalogue's defaults as they
// reach the commands.
void TestRights::applyRights()
{
    QFETCH(int, type);
    QFETCH(bool, importsSetUp);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    QFETCH(bool, personStatusVisible);
    FakeDeskWindow window;
    window.antIdVisit = true;
    window.visitImport = importsSetUp;
    window.recipientImport = importsSetUp;
    CurrentLogin().typeIndex = type;
    ApplyRights(window);
    for (const QString& name : enabled)
        QVERIFY2(window.commandEnabled(CommandFromName(name).value()), qPrintable(name));
    for (const QString& name : disabled)
        QVERIFY2(!window.commandEnabled(CommandFromName(name).value()), qPrintable(name));
    QCOMPARE(window.isVisible(Command::miPersonStatus), personStatusVisible);
    QCOMPARE(window.isVisible(Command::miPersonAlertMainSep), personStatusVisible);
    QVERIFY(window.isVisible(Command::Importeraavancerat1));
    // Also fixes the order: ApplyRights has the window do its reports first and then its printers,
    // once each.
    QCOMPARE(window.steps, QStringList({ "reports", "printers" }));
}

// Commands for a row can be off for a reason other than rights. Applying the rights again must not
// turn them on, even for the administrator, who holds them all.
void TestRights::rowCommandsStayDisabled()
{
    FakeDeskWindow window;
    CurrentLogin().typeIndex = 0;
    ApplyRights(window);
    window.setCommandEnabled(Command::spEdit, false);
    window.setCommandEnabled(Command::Tabortpost1, false);
    // The linked commands follow: ndra1 goes off with spEdit, and Tabort1 and abortbeskara1 with
    // Tabortpost1. The "new" commands stay on, which shows that the pass doesn't simply disable
    // everything.
    ApplyRightsToCommands(window);
    QVERIFY(!window.commandEnabled(Command::spEdit));
    QVERIFY(!window.commandEnabled(Command::ndra1));
    QVERIFY(!window.commandEnabled(Command::Tabort1));
    QVERIFY(!window.commandEnabled(Command::abortbeskara1));
    QVERIFY(window.commandEnabled(Command::spNew));
    QVERIFY(window.commandEnabled(Command::Ny1));
}

// Starts a QCoreApplication without a GUI, so nothing here may create a real widget. That is why
// the tests use FakeDeskWindow.
QTEST_GUILESS_MAIN(TestRights)
#include "test_rights.moc"
