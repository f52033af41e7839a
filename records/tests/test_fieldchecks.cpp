/*
 * Data-driven Qt tests for checks that validate a typed person number or date and time, tidy the
 * text and report errors through prompts. A _data slot fills a table, and the slot of the same
 * name fetches one row, runs the check and compares the returned FieldCheck with it. A scripted
 * prompter takes the place of real message boxes: where a row needs answers they are loaded before
 * the check runs, and the recorded questions are read back afterwards. Qt runs init() before each
 * row, so the recorded questions belong to that row alone.
 */
#include <QTest>

#include "foundation/prompt.h"
#include "records/fieldchecks.h"

// The answers column of dateTime_data() holds a QList<int>. Test tables store their cells through
// Qt's meta-type system, so the type must be known there for addColumn and QFETCH.
Q_DECLARE_METATYPE(QList<int>)

class TestFieldChecks : public QObject {
    Q_OBJECT
private slots:
    void init();
    void swedish_data();
    void swedish();
    void finnish_data();
    void finnish();
    void markers_data();
    void markers();
    void dateTime_data();
    void dateTime();

private:
    // Reduces the recorded questions to their texts in the order asked, so that one comparison
    // covers the wording, the number and the order of the prompts.
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const PromptQuestion& q : prompter_.asked())
            texts << q.text;
        return texts;
    }
    ScriptedPrompter prompter_;
    // Declared after prompter_ so that it is destroyed first; the scope is given the prompter's
    // address, which has to stay valid while the scope exists.
    std::unique_ptr<Prompt::Scope> scope_;
};

void TestFieldChecks::init()
{
    prompter_.clear();
    // The old scope must be gone before the new one is built. Assignment alone would construct the
    // second scope while the first was still alive and destroy the first one last.
    scope_.reset();
    scope_ = std::make_unique<Prompt::Scope>(&prompter_);
}

void TestFieldChecks::swedish_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("noSep");
    QTest::addColumn<bool>("twelve");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("marker");
    QTest::addColumn<QStringList>("messages");
    // 811218-9876: Luhn-valid, second-to-last digit 7 (odd).
    QTest::newRow("ten digits get the separator") << "8112189876" << false << false << true << "811218-9876" << kMarkerOdd
                                                  << QStringList();
    // The marker follows the second-to-last digit, here 0, hence even. The Luhn sum is
    // 3+4+0+8+4+3+6+2+0+0 = 30, a multiple of ten.
    QTest::newRow("even individual number") << "640823-3200" << false << false << true << "640823-3200" << kMarkerEven
                                            << QStringList();
    QTest::newRow("without separator") << "811218-9876" << true << false << true << "8112189876" << kMarkerOdd
                                       << QStringList();
    // In the twelve-digit form the separator goes in after the eighth digit, and the century stays
    // in the text.
    QTest::newRow("twelve digits") << "198112189876" << false << true << true << "19811218-9876" << kMarkerOdd
                                   << QStringList();
    QTest::newRow("ten digits in the twelve form") << "8112189876" << false << true << false << "8112189876" << kMarkerNeutral
                                                   << QStringList { "Måste innehålla tolv siffror!" };
    // The ten digits after 17 are valid on their own, so this row fails on the century alone. It
    // brings one prompt, where a wrong check digit brings two.
    QTest::newRow("century 17") << "178112189876" << false << true << false << "178112189876" << kMarkerNeutral
                                << QStringList { "Felaktigt personnummer" };
    QTest::newRow("letter") << "81121898A6" << false << false << false << "81121898A6" << kMarkerNeutral
                            << QStringList { "Får bara innehålla siffror!" };
    QTest::newRow("short") << "81121" << false << false << false << "81121" << kMarkerNeutral
                           << QStringList { "Måste innehålla tio siffror!" };
    // Ending in 6 the Luhn sum is 7+1+2+2+2+8+9+8+5+6 = 50; ending in 5 it is 49 and fails. The
    // rejected text comes back as typed, without a separator.
    QTest::newRow("wrong check digit twice") << "8112189875" << false << false << false << "8112189875" << kMarkerNeutral
                                             << QStringList { "Felaktigt personnummer", "Felaktigt personnummer" };
    // An empty field counts as valid and asks nothing, but its marker is neutral.
    QTest::newRow("empty") << "" << false << false << true << "" << kMarkerNeutral << QStringList();
}

void TestFieldChecks::swedish()
{
    QFETCH(QString, text);
    QFETCH(bool, noSep);
    QFETCH(bool, twelve);
    QFETCH(bool, valid);
    QFETCH(QString, result);
    QFETCH(int, marker);
    QFETCH(QStringList, messages);
    // Two answers cover the longest row; rows with fewer prompts leave the rest unused.
    prompter_.setNextAnswers({ IDOK, IDOK });
    const FieldCheck check = CheckPersonNumber(text, { noSep, twelve, false });
    QCOMPARE(check.valid, valid);
    QCOMPARE(check.text, result);
    QCOMPARE(check.marker, marker);
    QCOMPARE(check.refocus, !valid);
    QCOMPARE(askedTexts(), messages);
    // The mask strips icon and default-button bits, leaving the button set. With two prompts the
    // first only informs, and the last one offers Cancel.
    if (messages.size() == 2)
        QCOMPARE(prompter_.asked().at(0).type & MB_TYPEMASK, MB_OK);
    if (!messages.isEmpty())
        QCOMPARE(prompter_.asked().last().type & MB_TYPEMASK, MB_OKCANCEL);
}

void TestFieldChecks::finnish_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("marker");
    QTest::addColumn<QStringList>("messages");
    // 131052-308T: the standard example; 9 digits 131052308 mod 31 = 25 -> T.
    QTest::newRow("1900s with -") << "131052-308t" << true << "131052-308T" << kMarkerEven << QStringList();
    QTest::newRow("1900s with Y") << "131052Y308T" << true << "131052Y308T" << kMarkerEven << QStringList();
    // 010105901 mod 31 is 25, the same remainder as in the example above, so T fits here too; the
    // individual number 901 is odd.
    QTest::newRow("2000s with A") << "010105A901t" << true << "010105A901T" << kMarkerOdd << QStringList();
    QTest::newRow("2000s with B") << "010105B901T" << true << "010105B901T" << kMarkerOdd << QStringList();
    // 010185123 mod 31 is 11, which stands for B.
    QTest::newRow("1800s with +") << "010185+123B" << true << "010185+123B" << kMarkerOdd << QStringList();
    // The message names the expected character, T for remainder 25, not the typed A.
    QTest::newRow("wrong check character twice")
        << "131052-308A" << false << "131052-308A" << kMarkerNeutral
        << QStringList { "Felaktig kontrollsiffra (T).", "Felaktig kontrollsiffra (T)." };
    QTest::newRow("century sign") << "131052G308T" << false << "131052G308T" << kMarkerNeutral
                                  << QStringList { "Felaktigt århundrade, tecken 7 måste vara \"+, -, U-Y eller A-F\"." };
    // T would also be the wrong check character here, since 300252308 mod 31 is 10, which gives A.
    // The single message shows that the date is judged first and ends the check.
    QTest::newRow("30 February") << "300252-308T" << false << "300252-308T" << kMarkerNeutral
                                 << QStringList { "Felaktigt datum." };
    QTest::newRow("length") << "131052-308" << false << "131052-308" << kMarkerNeutral
                            << QStringList { "Måste innehålla elva siffror!" };
}

void TestFieldChecks::finnish()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, result);
    QFETCH(int, marker);
    QFETCH(QStringList, messages);
    const FieldCheck check = CheckPersonNumber(text, { false, false, true });
    QCOMPARE(check.valid, valid);
    QCOMPARE(check.text, result);
    QCOMPARE(check.marker, marker);
    QCOMPARE(askedTexts(), messages);
    // The marker function gets the raw text, so it has to reach the same result by itself, also
    // for a lower-case check character and for rejected numbers.
    QCOMPARE(FinnishIdMarker(text), marker);
}

void TestFieldChecks::markers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("marker");
    QTest::newRow("ten digits") << "8112189876" << kMarkerOdd;
    // The century digits and the separator are left out of the calculation, so this is judged as
    // 6408233200.
    QTest::newRow("twelve with separator as ten") << "19640823-3200" << kMarkerEven;
    QTest::newRow("dots and slashes") << "64.08.23/3200" << kMarkerEven;
    // 6408233234 has the Luhn sum 40 and would pass as ten digits; only the century makes the
    // marker neutral.
    QTest::newRow("twelve, century 17") << "176408233234" << kMarkerNeutral;
    QTest::newRow("bad check digit") << "6408233235" << kMarkerNeutral;
    QTest::newRow("empty") << "" << kMarkerNeutral;
}

void TestFieldChecks::markers()
{
    QFETCH(QString, text);
    QFETCH(int, marker);
    QCOMPARE(SwedishPersonNumberMarker(text), marker);
    // Working out a marker must stay silent, whatever the text holds.
    QVERIFY(prompter_.asked().isEmpty());
}

void TestFieldChecks::dateTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("refocus");
    QTest::newRow("empty") << "" << QList<int>() << true << "" << QStringList() << false;
    QTest::newRow("30 February") << "2024-02-30" << QList<int> { IDOK } << false << "2024-02-30"
                                 << QStringList { "Felaktigt datum" } << true;
    // Digits without a colon are read by their count: 9 is an hour, 1230 is hours and minutes,
    // 123045 adds seconds.
    QTest::newRow("one digit hour") << "2024-05-17 9" << QList<int>() << true << "2024-05-17 09:00" << QStringList() << false;
    QTest::newRow("four digits") << "2024-05-17 1230" << QList<int>() << true << "2024-05-17 12:30" << QStringList() << false;
    QTest::newRow("six digits") << "2024-05-17 123045" << QList<int>() << true << "2024-05-17 12:30:45" << QStringList()
                                << false;
    // A time of five characters is left as typed, whereas the shorter 9:5 in the next row is
    // padded to 09:05.
    QTest::newRow("five characters with colon stay") << "2024-05-17 9:5:1" << QList<int>() << true << "2024-05-17 9:5:1"
                                                     << QStringList() << false;
    QTest::newRow("short parts padded") << "2024-05-17 9:5" << QList<int>() << true << "2024-05-17 09:05" << QStringList()
                                        << false;
    QTest::newRow("hh:nn stays") << "2024-05-17 12:30" << QList<int>() << true << "2024-05-17 12:30" << QStringList() << false;
    QTest::newRow("hour 24") << "2024-05-17 24:00" << QList<int> { IDOK } << false << "2024-05-17 24:00"
                             << QStringList { "Felaktig tid" } << true;
    QTest::newRow("trailing blank") << "2024-05-17 " << QList<int>() << true << "2024-05-17" << QStringList() << false;
    // Cancel on the date message lets the check go on to the time, where hour 25 fails as well.
    // The result stays invalid, but Cancel means the field does not ask for the focus back.
    QTest::newRow("bad date then cancel goes on to the time")
        << "2024-13-01 25" << QList<int> { IDCANCEL, IDCANCEL } << false << "2024-13-01 25"
        << QStringList { "Felaktigt datum", "Felaktig tid" } << false;
}

void TestFieldChecks::dateTime()
{
    QFETCH(QString, text);
    QFETCH(QList<int>, answers);
    QFETCH(bool, valid);
    QFETCH(QString, result);
    QFETCH(QStringList, messages);
    QFETCH(bool, refocus);
    // The answers must be in place before the call, because the check asks its questions while it
    // runs.
    for (int answer : answers)
        prompter_.setNextAnswer(answer);
    const FieldCheck check = CheckDateTimeText(text);
    QCOMPARE(check.valid, valid);
    QCOMPARE(check.text, result);
    QCOMPARE(check.refocus, refocus);
    QCOMPARE(askedTexts(), messages);
}

QTEST_GUILESS_MAIN(TestFieldChecks)
#include "test_fieldchecks.moc"
