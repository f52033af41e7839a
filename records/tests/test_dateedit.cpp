/*
 * Checks the date edit's keyboard aid on plain state, without a widget. A DateEditState holds the
 * text and the selection; KeyDown, Changed and Enter alter it in place, and the tests compare the
 * outcome. The typed-key test chains these calls in the order a line edit would make them, so it
 * also covers how they work together. Expected dates rest on a clock fixed before each test.
 */
#include <QTest>

#include "foundation/datetimevalue.h"
#include "records/dateedit.h"

using namespace DateEdit;

class TestDateEdit : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row. Expected texts such as "2024-05-17 10:42"
    // depend on this moment, and so does the month filled in around a lone day.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 17), QTime(10, 42))); }
    // Puts the real clock back, even after a failed test.
    void cleanup() { Clock::reset(); }
    void keys_data();
    void keys();
    void typing();
    void typedKeys_data();
    void typedKeys();
    void ownFormat();
};

// Positions count from 0 in "2024-05-17 10:42": the year's last two digits are at 2, the month at
// 5, the day at 8 and the time at 11 with length 5. The caret may stand anywhere in a part; the
// selection then covers that part.
void TestDateEdit::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("handled");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::newRow("space in empty gives today, day selected") << "" << 0 << VkSpace << true << "2024-05-17" << 8 << 2;
    QTest::newRow("second space appends the time") << "2024-05-17" << 8 << VkSpace << true << "2024-05-17 10:42" << 11 << 5;
    QTest::newRow("space with a time selects it") << "2024-05-17 08:00" << 0 << VkSpace << true << "2024-05-17 08:00" << 11
                                                  << 5;
    QTest::newRow("up on day of Jan 31") << "2024-01-31" << 8 << VkUp << true << "2024-02-01" << 8 << 2;
    QTest::newRow("down on day of Mar 1") << "2024-03-01" << 8 << VkDown << true << "2024-02-29" << 8 << 2;
    QTest::newRow("down on day of Jan 1") << "2024-01-01" << 9 << VkDown << true << "2023-12-31" << 8 << 2;
    // January 31 plus a month would be February 31, so the day drops to 29, the last one in the
    // leap year 2024.
    QTest::newRow("up on month clamps") << "2024-01-31" << 5 << VkUp << true << "2024-02-29" << 5 << 2;
    QTest::newRow("up on month carries") << "2024-12-15" << 6 << VkUp << true << "2025-01-15" << 5 << 2;
    QTest::newRow("down on month carries") << "2024-01-15" << 6 << VkDown << true << "2023-12-15" << 5 << 2;
    QTest::newRow("up on year clamps") << "2024-02-29" << 2 << VkUp << true << "2025-02-28" << 2 << 2;
    // The hour carries into the date: 00:30 less an hour is 23:30 the day before.
    QTest::newRow("down on hour at midnight") << "2024-05-17 00:30" << 11 << VkDown << true << "2024-05-16 23:30" << 11
                                              << 5;
    QTest::newRow("up on hour at 23") << "2024-05-31 23:15" << 12 << VkUp << true << "2024-06-01 00:15" << 11 << 5;
    // The parts form a ring. Right from the last one goes to the year, and the last one is the day
    // here but the time when there is one.
    QTest::newRow("right on day without time") << "2024-05-17" << 8 << VkRight << true << "2024-05-17" << 2 << 2;
    QTest::newRow("right on day with time") << "2024-05-17 10:00" << 8 << VkRight << true << "2024-05-17 10:00" << 11
                                            << 5;
    QTest::newRow("left from year with time") << "2024-05-17 10:00" << 2 << VkLeft << true << "2024-05-17 10:00" << 11
                                              << 5;
    QTest::newRow("left from year without time") << "2024-05-17" << 2 << VkLeft << true << "2024-05-17" << 8 << 2;
    QTest::newRow("left from time") << "2024-05-17 10:00" << 13 << VkLeft << true << "2024-05-17 10:00" << 8 << 2;
    QTest::newRow("right from month") << "2024-05-17" << 5 << VkRight << true << "2024-05-17" << 8 << 2;
    // For text that is no date in the expected form, KeyDown returns false and leaves text and
    // caret alone, so the edit can treat the key as usual.
    QTest::newRow("not a date leaves keys alone") << "17/5 2024" << 0 << VkSpace << false << "17/5 2024" << 0 << 0;
    QTest::newRow("arrows on another text alone") << "hello" << 2 << VkUp << false << "hello" << 2 << 0;
    QTest::newRow("other keys alone") << "2024-05-17" << 3 << 65 << false << "2024-05-17" << 3 << 0;
}

void TestDateEdit::keys()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, key);
    QFETCH(bool, handled);
    QFETCH(QString, result);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    // Starts with nothing selected, so a row expecting length 0 shows that the selection was not
    // touched.
    DateEditState state { text, caret, 0 };
    QCOMPARE(KeyDown(state, key), handled);
    QCOMPARE(state.text, result);
    QCOMPARE(state.selStart, selStart);
    QCOMPARE(state.selLength, selLength);
}

void TestDateEdit::typing()
{
    // One digit into an empty edit fills today with the digit as the day.
    DateEditState state { "3", 1, 0 };
    Changed(state);
    // The day stands without a leading zero and the caret sits behind it at 9, so a second digit
    // can still complete it.
    QCOMPARE(state.text, QString("2024-05-3"));
    QCOMPARE(state.caret(), 9);
    QCOMPARE(state.selLength, 0);
    // The next digit completes the day and moves on to the month.
    state.text = "2024-05-31";
    // The caret is put at the end of the day, where typing its second digit leaves it; Changed
    // goes by that position to move on.
    state.select(10, 0);
    Changed(state);
    QCOMPARE(state.selStart, 5);
    QCOMPARE(state.selLength, 2);
    // Done with the month, on to the year.
    state.text = "2024-06-30";
    state.select(7, 0);
    Changed(state);
    QCOMPARE(state.selStart, 2);
    // Entering selects the day of a valid date only.
    DateEditState entered { "2024-05-17 10:00", 0, 0 };
    Enter(entered);
    QCOMPARE(entered.selStart, 8);
    QCOMPARE(entered.selLength, 2);
    DateEditState other { "morgon", 0, 0 };
    Enter(other);
    QCOMPARE(other.selLength, 0);
    QVERIFY(SwallowsKeyPress(' '));
    QVERIFY(!SwallowsKeyPress('1'));
}

// Keys typed one by one as a line edit takes them: the engine's keys
// first, a swallowed space dropped, any other character replacing the
// selection, then the change.
void TestDateEdit::typedKeys_data()
{
    // The aid must not disturb someone who types a whole date, so the first rows expect exactly
    // the keys typed. The later rows use the aid.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("result");
    QTest::newRow("a date and time typed whole") << "2026-12-20 09:00" << "2026-12-20 09:00";
    QTest::newRow("a date typed whole") << "2026-12-20" << "2026-12-20";
    QTest::newRow("a date typed whole, time by the space") << "2026-12-20 9" << "2026-12-20 9";
    QTest::newRow("digits only, past what the aid places") << "20261220" << "20261220";
    QTest::newRow("another order of the parts") << "20.12.2026" << "20.12.2026";
    QTest::newRow("the day aid") << "31" << "2024-05-31";
    QTest::newRow("the day and month aid") << "3105" << "2024-05-31";
    // 31 fills the day and selects the month, 05 replaces it and selects the year's last two
    // digits, and 25 turns 2024 into 2025.
    QTest::newRow("day, month and year by the aid") << "310525" << "2025-05-31";
    // After 31 the space appends 10:42 and selects it, so 0915 replaces the proposed time.
    QTest::newRow("the day aid, then the time") << "31 0915" << "2024-05-31 0915";
}

void TestDateEdit::typedKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, result);
    DateEditState state;
    for (QChar c : keys) {
        // A space that KeyDown has handled has already changed the text and must not be inserted
        // as well.
        if (c == QLatin1Char(' ') && KeyDown(state, VkSpace))
            continue;
        if (SwallowsKeyPress(c))
            continue;
        // Typing replaces the selection, which is how a digit overwrites the part that the aid has
        // just selected.
        state.text.replace(state.selStart, state.selLength, c);
        state.select(state.selStart + 1, 0);
        Changed(state, c);
    }
    QCOMPARE(state.text, result);
}

void TestDateEdit::ownFormat()
{
    DateEditState state { "", 0, 0 };
    // With another format a space still fills an empty edit with the present moment, but selects
    // nothing.
    QVERIFY(KeyDown(state, VkSpace, "dd.mm.yyyy hh:nn"));
    QCOMPARE(state.text, QString("17.05.2024 10:42"));
    QCOMPARE(state.selLength, 0);
    DateEditState filled { "17.05.2024", 0, 0 };
    // Once such an edit holds text, space and arrows are left to the edit, even though the text is
    // a valid date in that format.
    QVERIFY(!KeyDown(filled, VkSpace, "dd.mm.yyyy"));
    QVERIFY(!KeyDown(filled, VkUp, "dd.mm.yyyy"));
    QCOMPARE(filled.text, QString("17.05.2024"));
}

QTEST_GUILESS_MAIN(TestDateEdit)
#include "test_dateedit.moc"
