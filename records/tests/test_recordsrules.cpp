// The rules of the recipient result text, web-booking passwords, recipient
// ids, the company list, group rows and person status records.
#include <QtTest>

#include "foundation/datetimevalue.h"
#include "foundation/records.h"
#include "records/groupvisits.h"
#include "records/personstatus.h"
#include "records/recipientdata.h"

class TestRecordsRules : public QObject {
    Q_OBJECT

private slots:
    void resultTextRoundTrip();
    void webPassword_data();
    void webPassword();
    void temporaryPasswords();
    void recipientIds_data();
    void recipientIds();
    void companiesKeepTheirFirstCase();
    void groupRows_data();
    void groupRows();
    void groupChanges();
    void personStatusRecords();
};

// Writes the dialog result as text and reads it back. The fields before the note are separated by
// tabs, and the first character 0xFF marks where the note begins.
void TestRecordsRules::resultTextRoundTrip()
{
    RecipientFields f;
    f.id = QStringLiteral("000012");
    f.enamn = QStringLiteral("Öst");
    f.comdep = QStringLiteral("IT");
    f.wantsEmail = QStringLiteral("1");
    // Holds the three things that could break the format: a line break, a tab and the mark 0xFF
    // itself.
    f.note = QStringLiteral("rad 1\r\nrad 2\tmed tabb och \u00ff");
    const QString text = RecipientDialogResultText(f);
    // Counts only up to the first mark, so the tab inside the note is not included. A field added
    // to or taken from the text changes this number, and the parser must then change with it.
    QCOMPARE(text.left(text.indexOf(QChar(0xff))).count(QLatin1Char('\t')), 9);
    const RecipientFields back = ParseRecipientDialogResult(text);
    QCOMPARE(back.id, f.id);
    QCOMPARE(back.comdep, f.comdep);
    QCOMPARE(back.wantsEmail, f.wantsEmail);
    QCOMPARE(back.note, f.note); // split at the first FF only
}

// Each row gives the stored value, what the box shows for it, what the box holds at OK and what is
// stored afterwards.
void TestRecordsRules::webPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");

    // A temporary password is shown without its prefix. Text equal to what was shown counts as
    // untouched, so the stored value comes back unchanged.
    QTest::newRow("temporary shown, untouched") << "TempPass:K7Q2" << "K7Q2" << "K7Q2" << "TempPass:K7Q2";
    QTest::newRow("other value masked, untouched") << "hash$abc" << "********" << "********" << "hash$abc";
    // Anything that differs from the mask is a new password and gets the prefix: NY1 becomes
    // TempPass:NY1 and replaces the hash.
    QTest::newRow("typed new") << "hash$abc" << "********" << "NY1" << "TempPass:NY1";
    // Emptying the box stores the bare prefix rather than an empty value, so a cleared password
    // can be told from one that was never set.
    QTest::newRow("cleared") << "TempPass:K7Q2" << "K7Q2" << "" << "TempPass:";
    // The bare prefix is masked, not shown as an empty box; otherwise it would look the same as
    // the empty value in the next row.
    QTest::newRow("prefix alone is masked") << "TempPass:" << "********" << "********" << "TempPass:";
    QTest::newRow("empty") << "" << "" << "" << "";
}

void TestRecordsRules::webPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QCOMPARE(ShownWebPassword(stored), shown);
    QCOMPARE(WebPasswordOnOk(stored, typed), result);
}

void TestRecordsRules::temporaryPasswords()
{
    QSet<QString> seen;
    for (int i = 0; i < 500; ++i) {
        const QString password = RandomTempPassword();
        QCOMPARE(password.size(), 8);
        for (const QChar c : password)
            QVERIFY2((c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) && c != QLatin1Char('I')
                    && c != QLatin1Char('O'),
                qPrintable(password));
        seen.insert(password);
    }
    // Allows at most nine repeats in 500 draws. With 34 to the power of 8 possible values even one
    // repeat is very unlikely, so the limit does not fail by chance.
    QVERIFY(seen.size() > 490); // not one clock-seeded sequence repeated
}

void TestRecordsRules::recipientIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("safe");
    QTest::newRow("digits") << "000123" << true;
    // A blank inside the id is accepted, whereas the last row refuses one at the start.
    QTest::newRow("letters and dash") << "AB-12 x" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << ".." << false;
    QTest::newRow("climbs") << "..\\..\\ini" << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("drive") << "C:x" << false;
    QTest::newRow("wildcard") << "a*" << false;
    QTest::newRow("control") << "a\tb" << false;
    QTest::newRow("blank around") << " 12" << false;
}

// IsSafeRecipientId and RecipientPhotoFile must agree: the path is empty exactly when the id is
// refused, so a caller that skips the first check still gets no path.
void TestRecordsRules::recipientIds()
{
    QFETCH(QString, id);
    QFETCH(bool, safe);
    QCOMPARE(IsSafeRecipientId(id), safe);
    QCOMPARE(RecipientPhotoFile(id).isEmpty(), !safe);
    if (safe)
        QVERIFY(RecipientPhotoFile(id).endsWith(QStringLiteral("ImageMottagare/") + id + QStringLiteral(".jpg")));
}

// The first spelling of a company wins. Later ones that differ only in case return the listed
// spelling and add nothing.
void TestRecordsRules::companiesKeepTheirFirstCase()
{
    // The list is shared by the whole process and returned by reference, so it is emptied here to
    // make the exact comparison at the end hold.
    CompanyList().clear();
    QCOMPARE(EnsureCompanyListed(QStringLiteral("ACME")), QStringLiteral("ACME"));
    QCOMPARE(EnsureCompanyListed(QStringLiteral("acme")), QStringLiteral("ACME"));
    QCOMPARE(EnsureCompanyListed(QStringLiteral("Åkeri")), QStringLiteral("Åkeri"));
    QCOMPARE(CompanyList(), QStringList({ "ACME", "Åkeri" }));
}

// The columns are row id, status, three texts, valid from, valid to, time in and time out. The
// icon is chosen from status and dates together and is not simply the status number.
void TestRecordsRules::groupRows_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("checkIn");
    QTest::addColumn<bool>("checkOut");

    // now: 2026-12-17 09:30
    QTest::newRow("registered") << "1\t0\tA\tB\tC\t\t\t\t" << 0 << true << false;
    QTest::newRow("booked") << "2\t1\tA\tB\tC\t2026-12-18 10:00\t\t\t" << 1 << true << false;
    QTest::newRow("checked in, not out") << "3\t2\tA\tB\tC\t\t\t2026-12-17 08:00\t" << 2 << false << true;
    // Checked out, but the booking runs to 20 December and now is 17 December, so the person may
    // come in again and icon 4 replaces 3.
    QTest::newRow("out, booking still valid") << "4\t3\tA\tB\tC\t\t2026-12-20 17:00\t2026-12-17 08:00\t2026-12-17 09:00"
                                               << 4 << true << false;
    // A date without a time covers the whole day. Compared as plain text, 2026-12-17 would sort
    // before 2026-12-17 09:30 and the booking would wrongly count as ended.
    QTest::newRow("out, valid to today (date only)") << "5\t3\tA\tB\tC\t\t2026-12-17\t2026-12-17 08:00\t2026-12-17 09:00"
                                                      << 4 << true << false;
    QTest::newRow("out, booking ended") << "6\t3\tA\tB\tC\t\t2026-12-16 17:00\t2026-12-16 08:00\t2026-12-16 09:00" << 3
                                        << false << false;
    // A missing end date does not mean valid without limit: once checked out, such a visit is
    // finished.
    QTest::newRow("out, no valid to") << "7\t3\tA\tB\tC\t\t\t2026-12-16 08:00\t2026-12-16 09:00" << 3 << false << false;
    QTest::newRow("status no number") << "8\tx\tA\tB\tC\t\t\t\t" << 6 << true << false;
    QTest::newRow("area approval") << "9\t6\tA\tB\tC\t\t\t\t" << 0 << true << false;
}

void TestRecordsRules::groupRows()
{
    QFETCH(QString, line);
    QFETCH(int, icon);
    QFETCH(bool, checkIn);
    QFETCH(bool, checkOut);
    const QString now = QStringLiteral("2026-12-17 09:30");
    // Adds a tenth column and a line end to each sample, so the parser must ignore extra columns
    // and must not make a second row of the text after CR LF.
    const QList<GroupRow> rows = ParseGroupRows(line + QStringLiteral("\textra\r\n"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(GroupVisitIcon(rows.first(), now), icon);
    QCOMPARE(GroupRowEligible(GroupAction::CheckIn, rows.first(), now), checkIn);
    QCOMPARE(GroupRowEligible(GroupAction::CheckOut, rows.first(), now), checkOut);
    // Printing and return visits are open to every row above, whatever its status or dates.
    QVERIFY(GroupRowEligible(GroupAction::Print, rows.first(), now));
    QVERIFY(GroupRowEligible(GroupAction::ReturnVisit, rows.first(), now));
}

// Only choices that were made end up in the record. The exact comparison has neither AreaID nor
// NoPrint, and both appear once they are set.
void TestRecordsRules::groupChanges()
{
    GroupChoices c;
    c.recipientId = QStringLiteral("000003");
    c.recipientText = QStringLiteral("Eva Holm IT");
    c.errand = QStringLiteral("Möte");
    c.giltFrom = QStringLiteral("2026-12-18");
    QCOMPARE(GroupActionChangesRecord(c),
        QStringLiteral("Id_Mottag=000003\tMottagare=Eva Holm IT\tArende=Möte\tGiltFrom=2026-12-18\t"));
    c.areaId = QStringLiteral("2");
    c.noPrint = true;
    const QString record = GroupActionChangesRecord(c);
    QCOMPARE(GetRecordValue(QStringLiteral("AreaID"), record), QStringLiteral("2"));
    QCOMPARE(GetRecordValue(QStringLiteral("NoPrint"), record), QStringLiteral("1"));
}

// Follows a status record from building to reading and display. Status 3 is what counts as
// blocked.
void TestRecordsRules::personStatusRecords()
{
    Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 5, 7)));
    // Without a block the record is empty, the same value that lifts a block when it is written.
    QCOMPARE(PersonStatusRecord(false, QStringLiteral("7"), QStringLiteral("Anna")), QString());
    const QString blocked = PersonStatusRecord(true, QStringLiteral("7"), QStringLiteral("Anna"));
    QCOMPARE(blocked, QStringLiteral("Status=3\tUserID=7\tUserName=Anna\tDate=2026-12-17 09:05:07\t"));
    QVERIFY(PersonStatusBlocked(blocked));
    QVERIFY(!PersonStatusBlocked(QStringLiteral("Status=2\t")));
    QCOMPARE(PersonStatusHint(blocked), QStringLiteral("Personen är spärrad\nav Anna (7)\n2026-12-17 09:05:07"));
    // Without a name the user id stands alone with no brackets, and without a date the last line
    // is dropped.
    QCOMPARE(PersonStatusHint(QStringLiteral("Status=3\tUserID=7\t")), QStringLiteral("Personen är spärrad\nav 7"));
    // Gives the real clock back, since the fixed time holds for the whole process.
    Clock::reset();
}

QTEST_GUILESS_MAIN(TestRecordsRules)
#include "test_recordsrules.moc"
