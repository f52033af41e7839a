/*
 * Runs the system helpers of the foundation against fixed expectations: check digits, scaling,
 * random text, list lookup, machine and domain names, logons, message boxes and the stopwatch.
 * Table-driven tests take their rows from the slot of the same name ending in _data, and the other
 * tests carry their values inline. Several helpers read state shared by the whole process, such as
 * the computer name override, the USERDOMAIN variable, the current prompter and the regional
 * settings. Tests that change such state put it back or hold a scope object, so that a later test
 * doesn't inherit it.
 */
#include <QtTest>

#include <QRegularExpression>
#include <QSet>

#include "foundation/localesettings.h"
#include "foundation/prompt.h"
#include "foundation/system.h"
#include "platform/pamlogon.h"

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void checkDigit_data();
    void checkDigit();
    void fitSizeInto_data();
    void fitSizeInto();
    void randomText();
    void indexOfText();

    void computerName();
    void userDomain_data();
    void userDomain();
    void logonRefused_data();
    void logonRefused();
    void pamReason();

    void developerBoxes();
    void stopwatchText();
};

void TestSystem::checkDigit_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("expected");

    // The rows pair a payload without its check digit with the digit expected. An empty
    // expectation means that the input is refused, as for a letter, a blank or no digits.
    QTest::newRow("Luhn standard example") << "7992739871" << 1 << "3";
    QTest::newRow("method 0 is Luhn") << "7992739871" << 0 << "3";
    QTest::newRow("negative method is Luhn") << "7992739871" << -4 << "3";
    QTest::newRow("EAN-13") << "400638133393" << 2 << "1";
    QTest::newRow("UPC-A") << "03600029145" << 2 << "2";
    // Doubling the 8 gives 16. Luhn adds its digits, 1 + 6 + 1 = 8, so 2 is missing to the next
    // ten. Method 3 in the next row adds 16 whole, 16 + 1 = 17, and 3 is missing.
    QTest::newRow("Luhn sums the digits of 16") << "18" << 1 << "2";
    QTest::newRow("method 3 does not") << "18" << 3 << "3";
    QTest::newRow("sum divisible by 10") << "0" << 1 << "0";
    QTest::newRow("letter") << "12a" << 1 << "";
    QTest::newRow("blank") << " 12" << 2 << "";
    QTest::newRow("empty") << "" << 1 << "";
}

void TestSystem::checkDigit()
{
    QFETCH(QString, digits);
    QFETCH(int, method);
    QFETCH(QString, expected);
    QCOMPARE(CheckDigit(digits, method), expected);
    // Methods of 1 and below must agree with the direct Luhn function, so these rows check both
    // entry points.
    if (method <= 1)
        QCOMPARE(LuhnCheckDigit(digits), expected);
}

void TestSystem::fitSizeInto_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<int>("maxHeight");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<int>("newHeight");

    QTest::newRow("shrink wide") << 400 << 300 << 200 << 200 << true << 200 << 150;
    QTest::newRow("grow wide") << 100 << 50 << 400 << 400 << true << 400 << 200;
    QTest::newRow("shrink tall") << 300 << 400 << 200 << 200 << true << 150 << 200;
    // The scale is 10 / 4 = 2.5, so height 1 becomes 2.5 and height 3 in the next row 7.5. Exact
    // halves go to the even neighbour, 2 and 8; ordinary rounding would give 3 in the first case.
    QTest::newRow("half rounds down to even") << 4 << 1 << 10 << 10 << true << 10 << 2;
    QTest::newRow("half rounds up to even") << 4 << 3 << 10 << 10 << true << 10 << 8;
    QTest::newRow("same ratio") << 50 << 50 << 20 << 20 << true << 20 << 20;
    // A zero side gives no usable ratio: the call returns false and both sizes must keep their
    // values.
    QTest::newRow("zero width") << 0 << 5 << 10 << 10 << false << 0 << 5;
    QTest::newRow("zero box") << 4 << 5 << 0 << 10 << false << 4 << 5;
}

void TestSystem::fitSizeInto()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, maxWidth);
    QFETCH(int, maxHeight);
    QFETCH(bool, ok);
    QFETCH(int, newWidth);
    QFETCH(int, newHeight);
    // The sizes are changed in place, so the fetched width and height hold the result once this
    // call returns.
    QCOMPARE(FitSizeInto(width, height, maxWidth, maxHeight), ok);
    QCOMPARE(width, newWidth);
    QCOMPARE(height, newHeight);
}

void TestSystem::randomText()
{
    const QString ab = RandomText(2000, QStringLiteral("Chars=AB\t"));
    QCOMPARE(ab.size(), 2000);
    // The set comparison works both ways: no character outside A and B may occur, not even the tab
    // that ends the option, and both letters must turn up, which 2000 draws make practically
    // certain.
    QCOMPARE(QSet<QChar>(ab.begin(), ab.end()), (QSet<QChar> { u'A', u'B' }));

    const QString plain = RandomText(500, QString());
    QCOMPARE(plain.size(), 500);
    static const QRegularExpression alphanumeric(QStringLiteral("^[0-9A-Za-z]+$"));
    QVERIFY(alphanumeric.match(plain).hasMatch());

    // A length of zero or below gives empty text.
    QCOMPARE(RandomText(0, QString()), QString());
    QCOMPARE(RandomText(-3, QString()), QString());
}

void TestSystem::indexOfText()
{
    const QStringList lines { "Oslo", "Bergen", "bergen" };
    // Case is ignored and the first match wins: both index 1 and index 2 would fit, and 1 is
    // expected.
    QCOMPARE(IndexOfText(QStringLiteral("BERGEN"), lines), 1);
    QCOMPARE(IndexOfText(QStringLiteral("Lund"), lines), -1);
    QCOMPARE(IndexOfText(QString(), {}), -1);
}

void TestSystem::computerName()
{
    // Clearing the override first makes the next call give the machine's own name, which is kept
    // to compare with at the end.
    SetComputerNameOverride(QString());
    const QString own = ComputerName();
    QVERIFY(!own.isEmpty());
    QVERIFY(!own.contains(u'.'));
    QCOMPARE(own, own.toUpper());
    QVERIFY(own.size() <= 49);

    // A desk taking over a workstation's settings.
    SetComputerNameOverride(QStringLiteral(" RECEPTION-2 "));
    // The blanks around the override are trimmed off.
    QCOMPARE(ComputerName(), QStringLiteral("RECEPTION-2"));
    SetComputerNameOverride(QString());
    QCOMPARE(ComputerName(), own);
}

void TestSystem::userDomain_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // Without the variable the result is its unexpanded name between percent signs, not empty
    // text.
    QTest::newRow("not set") << false << "" << "%USERDOMAIN%";
    QTest::newRow("set") << true << "CORP" << "CORP";
    QTest::newRow("cut to 29") << true << QString(40, u'D') << QString(29, u'D');
}

void TestSystem::userDomain()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // Whether the variable existed is kept apart from its value, so that an unset one is removed
    // again afterwards and not left behind as empty.
    const bool wasSet = qEnvironmentVariableIsSet("USERDOMAIN");
    const QByteArray saved = qgetenv("USERDOMAIN");
    if (set)
        qputenv("USERDOMAIN", value.toLocal8Bit());
    else
        qunsetenv("USERDOMAIN");
    // The result is taken before the environment is restored, and compared only after that. A
    // failing QCOMPARE returns from the function at once and would otherwise leave the changed
    // variable to the tests that follow.
    const QString actual = UserDomain();
    if (wasSet)
        qputenv("USERDOMAIN", saved);
    else
        qunsetenv("USERDOMAIN");
    QCOMPARE(actual, expected);
}

void TestSystem::logonRefused_data()
{
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("empty password") << "" << "root" << "";
    QTest::newRow("empty password with a domain") << "CORP" << "root" << "";
    QTest::newRow("empty user") << "" << "" << "secret";
    QTest::newRow("unknown user") << "" << "zz_no_such_user_4711" << "wrong";
    QTest::newRow("unknown user of a domain") << "CORP" << "zz_no_such_user_4711" << "wrong";
}

void TestSystem::logonRefused()
{
    QFETCH(QString, domain);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QVERIFY(!CheckWindowsLogon(domain, user, password));
    // Each PAM failure costs its delay; the split form is checked where none is asked.
    if (password.isEmpty()) {
        // The split form joins domain and user with a backslash, which is left out when there is
        // no domain. The rows reaching this point give root and CORP\root.
        const QString joined = domain.isEmpty() ? user : domain + u'\\' + user;
        QVERIFY(!CheckUserLogon(joined, password));
    }
}

void TestSystem::pamReason()
{
    QString error;
    QVERIFY(!Platform::CheckPamLogon(LogonServiceName(), QStringLiteral("zz_no_such_user_4711"),
                                     QStringLiteral("wrong"), &error));
    QVERIFY(!error.isEmpty()); // PAM itself answered
    // An empty password is refused with a fixed text, even for an account name that normally
    // exists. The exact comparison also shows that the text from the previous call has been
    // replaced.
    QVERIFY(!Platform::CheckPamLogon(LogonServiceName(), QStringLiteral("root"), QString(), &error));
    QCOMPARE(error, QStringLiteral("No password given"));
}

void TestSystem::developerBoxes()
{
    ScriptedPrompter prompter;
    // The boxes go to the scripted prompter while this scope lives, so nothing waits for a user.
    // It is declared after the prompter and therefore destroyed before it.
    Prompt::Scope scope(&prompter);
    ShowText(QStringLiteral("hej"));
    ShowInt(-42);
    ShowBool(true);
    ShowFmt(QStringLiteral("%d st"), { 3 });
    // With no arguments a percent sign in the text must come through unchanged.
    ShowFmt(QStringLiteral("100% klart"), {});

    const QList<PromptQuestion>& asked = prompter.asked();
    // A wrong count stops the test here, before the loop indexes into the list.
    QCOMPARE(asked.size(), 5);
    const QStringList texts { "hej", "-42", "True", "3 st", "100% klart" };
    const QStringList captions { "String", "Integer", "Boolean", "String", "String" };
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(asked[i].text, texts[i]);
        QCOMPARE(asked[i].caption, captions[i]);
        // The style packs several groups of bits into one number, so each group is masked out
        // before it is compared. The buttons are left unchecked.
        QCOMPARE(asked[i].style() & MB_MODEMASK, MB_SYSTEMMODAL);
        QCOMPARE(asked[i].style() & MB_ICONMASK, MB_ICONINFORMATION);
    }
}

void TestSystem::stopwatchText()
{
    // The expected form has a decimal comma, so the Swedish settings must be in force while the
    // text is made.
    LocaleSettings::Scope swedish(LocaleSettings::swedish());
    StartStopwatch();
    QVERIFY(StopwatchMs() >= 0);
    // The time that passes differs from run to run, so only the form is checked: digits, an
    // optional comma part and the unit.
    static const QRegularExpression form(QStringLiteral("^\\d+(,\\d+)? sek$"));
    const QString text = StopwatchText();
    QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestSystem)
#include "test_system.moc"
