/*
 * Checks the desk's user list from the stored password up to login, editing and idle logout,
 * working on a real list file that the fixture provides. Most tests write lines with the fixture,
 * load them into a UserListFile, act on it and then compare both the login state and the text left
 * in the file. load() has to come before checkUser(), loginAs() or applyEdits(), and edits reach
 * the file only through write(). CurrentLogin() is state shared with the code under test, so
 * several tests set it beforehand to make a change visible. The last tests cover which input
 * messages count as activity and when the idle timeout is reached.
 */
#include <QtTest>

#include "desk/loginstate.h"
#include "desk/passwordhash.h"
#include "desk/userlist.h"
#include "deskfixture.h"
#include "foundation/system.h"

namespace {

const QString kAnnaPassword = QStringLiteral("Hemligt1");

// Fields are separated by tabs: name, password, display name, type and further text. The lines
// cover a hashed password, no password, an older plain one, a type that is not a number and a name
// standing alone. Tests refer to lines by index, so new ones belong at the end, and the count of 5
// checked below has to follow.
QStringList standardList()
{
    return {
        QStringLiteral("Anna\t") + DeskFixture::hash(kAnnaPassword) + QStringLiteral("\tAnna Andersson\t1"),
        QStringLiteral("bertil\t\tBertil Berg\t2"),
        QStringLiteral("Cecilia\tPlain99\tCecilia Ek\t0\tkort,extra"),
        QStringLiteral("Kalle\t") + DeskFixture::hash(QStringLiteral("x")) + QStringLiteral("\t\tsju"),
        QStringLiteral("Dora"),
    };
}

// A field missing from a short line gives an empty string, because value() tolerates an index past
// the end.
QString field(const QString& line, int index)
{
    return line.split(u'\t').value(index);
}

} // namespace

class TestUserList : public QObject {
    Q_OBJECT

private slots:
    // Runs before each data row as well as each plain test, so no row sees the list file another
    // row left.
    void init() { fixture_ = std::make_unique<DeskFixture>(); }
    void cleanup() { fixture_.reset(); }

    void verifyStoredPasswords_data();
    void verifyStoredPasswords();
    void malformedHashesNeverMatch_data();
    void malformedHashesNeverMatch();
    void hashesAreSaltedAndHideThePassword();
    void proofAndRandomDigits();

    void load_data();
    void load();
    void checkUser_data();
    void checkUser();
    void plainEntryIsStoredAsHashOnceItMatched();
    void loginAs_data();
    void loginAs();
    void systemAccountIsAskedOfTheSystemOnly_data();
    void systemAccountIsAskedOfTheSystemOnly();

    void saveEdits_data();
    void saveEdits();
    void remapTypes();
    void changeOwnPassword();
    void damagedListIsReportedAndKept_data();
    void damagedListIsReportedAndKept();
    void firstUseList();
    void displayNames();

    void userInputMessages_data();
    void userInputMessages();
    void idleTimeout_data();
    void idleTimeout();

private:
    std::unique_ptr<DeskFixture> fixture_;
};

// Passwords are compared exactly, including case, whether stored as a hash or in the older plain
// form. An empty stored value means no password and matches only an empty typed one.
void TestUserList::verifyStoredPasswords_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");
    const QString hash = DeskFixture::hash(QStringLiteral("Sommar2024"));
    QTest::newRow("hash, same") << hash << "Sommar2024" << true;
    QTest::newRow("hash, other case") << hash << "sommar2024" << false;
    QTest::newRow("hash, empty typed") << hash << "" << false;
    QTest::newRow("hash of non-ASCII")
        << DeskFixture::hash(QStringLiteral("Åsa€")) << QStringLiteral("Åsa€") << true;
    QTest::newRow("plain, same") << "Plain99"
                                 << "Plain99" << true;
    QTest::newRow("plain, other case") << "Plain99"
                                       << "plain99" << false;
    // A typed beginning of the password is not enough; the whole text has to match.
    QTest::newRow("plain, prefix") << "Plain99"
                                   << "Plain9" << false;
    QTest::newRow("empty stored, empty typed") << ""
                                               << "" << true;
    QTest::newRow("empty stored, typed") << ""
                                         << "x" << false;
}

void TestUserList::verifyStoredPasswords()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    QCOMPARE(PasswordHash::verify(stored, typed), matches);
}

// Builds broken variants of a valid hash by taking its four parts, separated by $, and damaging
// one thing at a time. The second part is the work factor and the last the hash itself.
void TestUserList::malformedHashesNeverMatch_data()
{
    QTest::addColumn<QString>("stored");
    const QString good = DeskFixture::hash(QStringLiteral("pw"));
    const QStringList parts = good.split(u'$');
    QTest::newRow("prefix only") << "pbkdf2-sha256$";
    QTest::newRow("missing hash") << parts.mid(0, 3).join(u'$');
    // Two hex digits fewer leave whole bytes, so only a check of the length can reject this row.
    // The next row drops one digit and leaves half a byte.
    QTest::newRow("hash cut short") << good.left(good.size() - 2);
    QTest::newRow("odd hex") << good.left(good.size() - 1);
    // 64 characters is the length of a SHA-256 value in hex, so here the length is right and only
    // the digits are wrong.
    QTest::newRow("not hex") << parts.mid(0, 3).join(u'$') + QStringLiteral("$") + QString(64, u'z');
    QTest::newRow("trivial work factor")
        << QStringList { parts[0], QStringLiteral("1"), parts[2], parts[3] }.join(u'$');
    // A number this large has to be refused before any computing starts; otherwise the test would
    // seem to hang.
    QTest::newRow("endless work factor")
        << QStringList { parts[0], QStringLiteral("2000000000"), parts[2], parts[3] }.join(u'$');
    QTest::newRow("extra part") << good + QStringLiteral("$00");
}

// A damaged hash still counts as a hash by its prefix. That keeps it from being compared as a
// plain password, where typing the stored text itself would match, and from being hashed anew as
// if it were one.
void TestUserList::malformedHashesNeverMatch()
{
    QFETCH(QString, stored);
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(!PasswordHash::verify(stored, QStringLiteral("pw")));
    // Under a plain comparison this would be true, so it shows that the text is not treated as an
    // older plain password.
    QVERIFY(!PasswordHash::verify(stored, stored));
    QVERIFY(!PasswordHash::needsRehash(stored));
}

// Two hashes of the same password differ and yet both verify, so hashes can only be checked with
// verify(), not compared with each other.
void TestUserList::hashesAreSaltedAndHideThePassword()
{
    const QString a = PasswordHash::make(QStringLiteral("Sommar2024"));
    const QString b = PasswordHash::make(QStringLiteral("Sommar2024"));
    QVERIFY(a.startsWith(QStringLiteral("pbkdf2-sha256$%1$").arg(PasswordHash::kIterations)));
    QVERIFY(a != b);
    QVERIFY(!a.contains(QStringLiteral("Sommar")));
    QVERIFY(PasswordHash::verify(a, QStringLiteral("Sommar2024")));
    QVERIFY(PasswordHash::verify(b, QStringLiteral("Sommar2024")));
    // An empty password stays empty instead of becoming a hash, which is how the list marks a user
    // without a password.
    QCOMPARE(PasswordHash::make(QString()), QString());
}

void TestUserList::proofAndRandomDigits()
{
    const PasswordProof typed = PasswordProof::of(QStringLiteral("Abc"));
    QVERIFY(typed.matches(QStringLiteral("Abc")));
    QVERIFY(!typed.matches(QStringLiteral("abc")));
    QVERIFY(!typed.matches(QString()));
    // A proof made without a password behaves like one made from the empty password.
    const PasswordProof automatic;
    QVERIFY(automatic.matches(QString()));
    QVERIFY(!automatic.matches(QStringLiteral("Abc")));

    // Twenty draws of eight digits need not all differ; the check is only that they are not all
    // the same, which chance alone will practically never produce.
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString digits = RandomPasswordDigits(8);
        QCOMPARE(digits.size(), 8);
        for (QChar c : digits)
            QVERIFY2(c.isDigit(), qPrintable(digits));
        seen.insert(digits);
    }
    QVERIFY(seen.size() > 1);
}

// Each row gives the file's lines and what load() must return and set. 1003 stands for a missing
// file and 0 for a list that was read.
void TestUserList::load_data()
{
    QTest::addColumn<QStringList>("lines"); // empty: no file
    QTest::addColumn<bool>("loginPage");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("windowsMode");
    QTest::addColumn<bool>("firstUse");
    QTest::addColumn<int>("lineCount");
    QTest::newRow("missing file") << QStringList() << true << 1003 << false << false << 0;
    // A lone WinUser line without a password switches to Windows-user mode, in any case of
    // letters, and is not kept as a user: the line count is 0. With a password, or beside other
    // users, it is an ordinary name.
    QTest::newRow("WinUser in lower case") << QStringList { "winuser\t" } << true << 0 << true << false << 0;
    QTest::newRow("WinUser with a password is a user")
        << QStringList { "WinUser\tx\t\t1" } << true << 0 << false << false << 1;
    QTest::newRow("WinUser among others is a user")
        << QStringList { "WinUser", "Anna\t\t\t1" } << true << 0 << false << false << 2;
    // The first-use account is recognised by the name SYS together with its first-use password,
    // plain or hashed, and is flagged only when the login page does the loading.
    QTest::newRow("first use, plain, login page")
        << QStringList { "SYS\t907158" } << true << 0 << false << true << 1;
    QTest::newRow("first use, hashed")
        << QStringList { "sys\t" + DeskFixture::hash("907158") + "\t\t0" } << true << 0 << false << true << 1;
    QTest::newRow("first use, other page")
        << QStringList { "SYS\t907158" } << false << 0 << false << false << 1;
    QTest::newRow("SYS with its password changed")
        << QStringList { "SYS\t907159" } << true << 0 << false << false << 1;
}

void TestUserList::load()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, loginPage);
    QFETCH(int, result);
    QFETCH(bool, windowsMode);
    QFETCH(bool, firstUse);
    QFETCH(int, lineCount);
    // No lines means that no file is written at all, which is the missing file of the first row.
    if (!lines.isEmpty())
        fixture_->writeUsers(lines);
    UserListFile list;
    QCOMPARE(list.load(loginPage), result);
    QCOMPARE(list.windowsUserMode, windowsMode);
    QCOMPARE(list.firstUseAccount, firstUse);
    QCOMPARE(list.lines.size(), lineCount);
}

// The kinds of damage come from a shared helper, so the list is tried against the same set as
// other files that use it.
void TestUserList::damagedListIsReportedAndKept_data()
{
    addDamageRows();
}

// Not a failed login: the list cannot be read, and saving anything now would
// replace every account with what little was read.
void TestUserList::damagedListIsReportedAndKept()
{
    QFETCH(Damage, damage);
    const QStringList lines = standardList();
    fixture_->writeUsers(lines);
    damageFile(UserListFileName(), damage, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Taken after the damage, so the last check can show that the refused saves did not change a
    // single byte.
    const QByteArray damaged = fileBytes(UserListFileName());

    UserListFile list;
    QCOMPARE(list.load(true), int(UserListFile::Unreadable));
    QCOMPARE(list.lastError, QStringLiteral("Användarlistan kan inte läsas: ") + UserListFileName());
    QVERIFY(list.lines.isEmpty());
    // The edit is made in memory after the failed load. It is write() that has to refuse, and with
    // the same message that load() left in lastError.
    list.applyEdits({ UserItem { QStringLiteral("Ny"), QStringLiteral("x"), QString(), 0 } }, {});
    QString error;
    QVERIFY(!list.write(&error));
    QCOMPARE(error, list.lastError);
    // These two read the list file on their own, without the object above, and must refuse a
    // damaged one as well.
    QVERIFY(!ChangeOwnPassword(QStringLiteral("Anna"), QStringLiteral("nytt")));
    QVERIFY(!RemapUserTypesInFile({ 0, 2, 1 }, &error));
    QCOMPARE(fileBytes(UserListFileName()), damaged);
}

// 0 is a successful login, 1001 a wrong password and 1002 an unknown name. After a failure the
// login state has type -1 and no display name.
void TestUserList::checkUser_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("display");
    QTest::newRow("name in lower case") << "anna" << kAnnaPassword << 0 << 1 << "Anna Andersson";
    QTest::newRow("name in capitals") << "ANNA" << kAnnaPassword << 0 << 1 << "Anna Andersson";
    QTest::newRow("password in other case") << "Anna"
                                            << "hemligt1" << 1001 << -1 << "";
    QTest::newRow("empty password for a password") << "Anna"
                                                   << "" << 1001 << -1 << "";
    QTest::newRow("unknown user") << "Agneta" << kAnnaPassword << 1002 << -1 << "";
    QTest::newRow("user without password") << "Bertil"
                                           << "" << 0 << 2 << "Bertil Berg";
    QTest::newRow("user without password, typed one") << "bertil"
                                                      << "x" << 1001 << -1 << "";
    QTest::newRow("older plain entry") << "cecilia"
                                       << "Plain99" << 0 << 0 << "Cecilia Ek";
    QTest::newRow("older plain entry, other case") << "Cecilia"
                                                   << "PLAIN99" << 1001 << -1 << "";
    // The password decides the login, not the type: "sju" is not a number, so the user gets in
    // with type -1. checkUser() leaves the empty display name empty, whereas loginAs() puts the
    // name in its place.
    QTest::newRow("unreadable type is no type") << "Kalle"
                                                << "x" << 0 << -1 << "";
    QTest::newRow("empty type is no type") << "Dora"
                                           << "" << 0 << -1 << "";
}

// The result is the return value, but type and display name have to be read from CurrentLogin(),
// which checkUser() fills.
void TestUserList::checkUser()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(int, result);
    QFETCH(int, type);
    QFETCH(QString, display);
    fixture_->writeUsers(standardList());
    UserListFile list;
    QCOMPARE(list.load(true), 0);
    QCOMPARE(list.checkUser(name, password), result);
    QCOMPARE(CurrentLogin().typeIndex, type);
    QCOMPARE(CurrentLogin().displayName, display);
}

// A plain password is replaced by its hash during the first login that matches, since only then is
// it known that the typed text is right. The rewrite must change one field and leave the rest of
// the file alone.
void TestUserList::plainEntryIsStoredAsHashOnceItMatched()
{
    const QStringList written = standardList();
    fixture_->writeUsers(written);
    UserListFile list;
    list.load(true);
    QCOMPARE(list.checkUser(QStringLiteral("Cecilia"), QStringLiteral("plain99")), 1001);
    QVERIFY(fixture_->usersText().contains(QStringLiteral("Plain99"))); // a failed try changes nothing

    QCOMPARE(list.checkUser(QStringLiteral("Cecilia"), QStringLiteral("Plain99")), 0);
    const QStringList lines = fixture_->userLines();
    QCOMPARE(lines.size(), 5);
    QVERIFY(!fixture_->usersText().contains(QStringLiteral("Plain99")));
    QVERIFY(PasswordHash::isHash(field(lines[2], 1)));
    QVERIFY(PasswordHash::verify(field(lines[2], 1), QStringLiteral("Plain99")));
    // The text after the type has to survive the rewrite, because the line is changed in place and
    // not built anew from the known fields.
    QCOMPARE(field(lines[2], 4), QStringLiteral("kort,extra"));
    // The other lines stay as they were, in their places.
    QCOMPARE(lines[0], written[0]);
    QCOMPARE(lines[1], written[1]);
    QCOMPARE(lines[3], written[3]);

    // Reads the file again, so this login is checked against the stored hash and not against
    // anything the first object remembers.
    UserListFile again;
    again.load(true);
    QCOMPARE(again.checkUser(QStringLiteral("cecilia"), QStringLiteral("Plain99")), 0);
}

// loginAs() takes no password. It therefore succeeds for a user who has none, or for a known user
// when the check is skipped; an unknown name fails in either case.
void TestUserList::loginAs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("skipCheck");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("display");
    QTest::addColumn<int>("type");
    QTest::newRow("no password") << "BERTIL" << false << true << "Bertil Berg" << 2;
    QTest::newRow("with a password") << "Anna" << false << false << "" << -1;
    QTest::newRow("empty name") << "" << false << false << "" << -1;
    QTest::newRow("unknown") << "Agneta" << false << false << "" << -1;
    QTest::newRow("skipping the check") << "anna" << true << true << "Anna Andersson" << 1;
    QTest::newRow("skipping, unknown") << "Agneta" << true << false << "" << -1;
    // An empty display name is replaced by the login name, and the unreadable type stays -1.
    QTest::newRow("no display name: the name") << "Kalle" << true << true << "Kalle" << -1;
}

void TestUserList::loginAs()
{
    QFETCH(QString, name);
    QFETCH(bool, skipCheck);
    QFETCH(bool, result);
    QFETCH(QString, display);
    QFETCH(int, type);
    fixture_->writeUsers(standardList());
    UserListFile list;
    list.load(true);
    // Starts from the proof of some other password, so that the last check can tell whether
    // loginAs() replaced it with an empty one.
    CurrentLogin().password = PasswordProof::of(QStringLiteral("old"));
    QCOMPARE(list.loginAs(name, skipCheck), result);
    // The user name is kept as it was passed in: logging in "BERTIL" gives "BERTIL", although the
    // file spells it in lower case.
    QCOMPARE(CurrentLogin().userName, result ? name : QString());
    QCOMPARE(CurrentLogin().displayName, display);
    QCOMPARE(CurrentLogin().typeIndex, type);
    // After a successful login the proof matches the empty password. After a failed one it must
    // not, or an unused login would look like one without a password.
    QCOMPARE(CurrentLogin().password.matches(QString()), result);
}

// The system is asked only when the name is the account now running, the list holds a password for
// it and the typed one does not match that. The "asked" column says whether the call may happen at
// all.
void TestUserList::systemAccountIsAskedOfTheSystemOnly_data()
{
    QTest::addColumn<QString>("userLine"); // {me} is the system account's name
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("result");
    const QString listHash = DeskFixture::hash(QStringLiteral("listan"));
    QTest::newRow("system password") << "{me}\t" + listHash + "\t\t1"
                                     << "{me}"
                                     << "systemet" << true << 0;
    QTest::newRow("system refuses") << "{me}\t" + listHash + "\t\t1"
                                    << "{me}"
                                    << "fel" << true << 1001;
    // The list's own password is tried first, so a match there ends the check without a call to
    // the system.
    QTest::newRow("list password needs no system") << "{me}\t" + listHash + "\t\t1"
                                                   << "{me}"
                                                   << "listan" << false << 0;
    // A name written with its domain still counts as the system account, and the letter case of
    // the domain does not matter.
    QTest::newRow("domain form") << "DOM\\{me}\t" + listHash + "\t\t1"
                                 << "dom\\{me}"
                                 << "systemet" << true << 0;
    QTest::newRow("other list user") << "Anna\t" + listHash + "\t\t1"
                                     << "Anna"
                                     << "systemet" << false << 1001;
    // An account without a stored password accepts only the empty one. The system's password is no
    // way in, so the system is not asked.
    QTest::newRow("no stored password") << "{me}\t\t\t1"
                                        << "{me}"
                                        << "systemet" << false << 1001;
}

void TestUserList::systemAccountIsAskedOfTheSystemOnly()
{
    QFETCH(QString, userLine);
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, asked);
    QFETCH(int, result);
    const QString me = WindowsUserName();
    QVERIFY(!me.isEmpty());
    // The account's name is known only when the test runs, so the rows carry {me} and it is filled
    // in here.
    userLine.replace(QStringLiteral("{me}"), me);
    name.replace(QStringLiteral("{me}"), me);
    QStringList askedWith;
    // Replaces the system's logon with a check that notes each call as user/password and accepts
    // one fixed password, so the test depends on no real account.
    SetSystemLogonCheck([&](const QString& user, const QString& typed) {
        askedWith << user + u'/' + typed;
        return typed == u"systemet";
    });
    fixture_->writeUsers({ userLine });
    const QString before = fixture_->usersText();
    UserListFile list;
    list.load(true);
    QCOMPARE(list.checkUser(name, password), result);
    // Compares the whole list of calls, so a second call or a name stripped of its domain would
    // fail too.
    QCOMPARE(askedWith, asked ? QStringList { name + u'/' + password } : QStringList());
    QCOMPARE(fixture_->usersText(), before); // nothing of a system logon is kept
}

// Rows give the file before, the users as the list view holds them after the edits, the names
// deleted and the file expected. Names are matched without regard to case.
void TestUserList::saveEdits_data()
{
    QTest::addColumn<QStringList>("fileLines");
    QTest::addColumn<QStringList>("itemLines"); // the list view's users after the edits
    QTest::addColumn<QStringList>("deleted");
    QTest::addColumn<QStringList>("expected"); // {hash} for a hashed field
    QTest::addColumn<bool>("windowsMode");
    // An empty list is not written as an empty file: removing the last user leaves a single
    // WinUser line and turns on Windows-user mode. The next row goes the other way, where the
    // first user added replaces that line.
    QTest::newRow("deleting the only user") << QStringList { "Anna\t\tAnna\t0" } << QStringList()
                                            << QStringList { "anna" } << QStringList { "WinUser" } << true;
    QTest::newRow("first user in Windows-user mode")
        << QStringList { "WinUser" } << QStringList { "Bo\t\tBo Ek\t0" } << QStringList()
        << QStringList { "Bo\t\tBo Ek\t0" } << false;
    // The user keeps the place and the further text "kort,7" of the old line, while name, display
    // name and type come from the edit, including the new spelling ANNA.
    QTest::newRow("replaced line keeps its further text")
        << QStringList { "Anna\t\tAnna\t1\tkort,7", "Bo\t\tBo\t2" }
        << QStringList { "ANNA\t\tAnna Ny\t2", "Bo\t\tBo\t2" } << QStringList()
        << QStringList { "ANNA\t\tAnna Ny\t2\tkort,7", "Bo\t\tBo\t2" } << false;
    // Deleting breaks the link to the old line. The user added under the same name comes last and
    // without the old further text "kort".
    QTest::newRow("deleted, then added again")
        << QStringList { "Anna\t\tAnna\t1\tkort", "Bo\t\tBo\t2" }
        << QStringList { "Bo\t\tBo\t2", "anna\t\tNy\t1" } << QStringList { "Anna" }
        << QStringList { "Bo\t\tBo\t2", "anna\t\tNy\t1" } << false;
    QTest::newRow("older plain passwords are hashed")
        << QStringList { "Anna\tPlain1\tAnna\t1" } << QStringList { "Anna\tPlain1\tAnna\t1" } << QStringList()
        << QStringList { "Anna\t{hash}\tAnna\t1" } << false;
}

// Edits are made in memory by applyEdits() and saved by write(). The mode is checked both on the
// object that wrote and on one that reads the file afresh.
void TestUserList::saveEdits()
{
    QFETCH(QStringList, fileLines);
    QFETCH(QStringList, itemLines);
    QFETCH(QStringList, deleted);
    QFETCH(QStringList, expected);
    QFETCH(bool, windowsMode);
    fixture_->writeUsers(fileLines);
    UserListFile list;
    QCOMPARE(list.load(false), 0);
    QList<UserItem> items;
    for (const QString& line : itemLines)
        items << UserListFile::itemOf(line);
    list.applyEdits(items, deleted);
    QVERIFY(list.write());
    QCOMPARE(list.windowsUserMode, windowsMode);
    const QStringList lines = fixture_->userLines();
    QCOMPARE(lines.size(), expected.size());
    for (int i = 0; i < lines.size(); ++i) {
        // A salted hash differs from run to run, so it is verified first and then swapped for
        // {hash}, which lets the rest of the line be compared literally.
        if (expected[i].contains(QStringLiteral("{hash}"))) {
            QVERIFY(PasswordHash::verify(field(lines[i], 1), QStringLiteral("Plain1")));
            QCOMPARE(QString(lines[i]).replace(field(lines[i], 1), QStringLiteral("{hash}")), expected[i]);
        } else {
            QCOMPARE(lines[i], expected[i]);
        }
    }
    UserListFile reread;
    reread.load(true);
    QCOMPARE(reread.windowsUserMode, windowsMode);
}

// The position in the map is the old type and the value the new one. With { 0, -1, 1, 2 } type 1
// becomes -1, 2 becomes 1 and 3 becomes 2, while 7 lies outside the map and stays as it is.
void TestUserList::remapTypes()
{
    // Type 1 removed: type 2 becomes 1, type 3 becomes 2.
    fixture_->writeUsers({ "A\t\t\t0", "B\t\t\t1", "C\t\t\t2\tx", "D\t\t\t3", "E\t\t\t7" });
    // The type of the current login has to follow the file: 2 becomes 1 here, or the user would go
    // on with the rights of another type.
    CurrentLogin().typeIndex = 2;
    QVERIFY(RemapUserTypesInFile({ 0, -1, 1, 2 }));
    QCOMPARE(fixture_->userLines(),
        QStringList({ "A\t\t\t0", "B\t\t\t-1", "C\t\t\t1\tx", "D\t\t\t2", "E\t\t\t7" }));
    QCOMPARE(CurrentLogin().typeIndex, 1);
}

// Gives a password to a user who had none. The change has to reach the file as a hash and the
// current login's proof, after which the empty password no longer works.
void TestUserList::changeOwnPassword()
{
    fixture_->writeUsers(standardList());
    QVERIFY(ChangeOwnPassword(QStringLiteral("BERTIL"), QStringLiteral("Nytt4711")));
    QVERIFY(CurrentLogin().password.matches(QStringLiteral("Nytt4711")));
    const QStringList lines = fixture_->userLines();
    QVERIFY(PasswordHash::verify(field(lines[1], 1), QStringLiteral("Nytt4711")));
    QVERIFY(!fixture_->usersText().contains(QStringLiteral("Nytt4711")));
    UserListFile list;
    list.load(true);
    QCOMPARE(list.checkUser(QStringLiteral("bertil"), QStringLiteral("Nytt4711")), 0);
    QCOMPARE(list.checkUser(QStringLiteral("bertil"), QString()), 1001);

    QVERIFY(!ChangeOwnPassword(QStringLiteral("Agneta"), QStringLiteral("x")));
    // In Windows-user mode the WinUser line is a marker and not an account, so there is no
    // password to change.
    fixture_->writeUsers({ "WinUser" });
    QVERIFY(!ChangeOwnPassword(QStringLiteral("WinUser"), QStringLiteral("x")));
}

// A password set in the settings takes the place of the built-in one, and the list written from it
// holds only its hash. Loading that list must still recognise the first-use account.
void TestUserList::firstUseList()
{
    fixture_->setSetting(
        QStringLiteral("Inställningar"), QStringLiteral("FirstUsePassword"), QStringLiteral("314159"));
    QCOMPARE(FirstUsePassword(), QStringLiteral("314159"));
    QVERIFY(WriteFirstUseUserList());
    QVERIFY(!fixture_->usersText().contains(QStringLiteral("314159")));
    UserListFile list;
    QCOMPARE(list.load(true), 0);
    QVERIFY(list.firstUseAccount);
    QCOMPARE(list.checkUser(QStringLiteral("sys"), QStringLiteral("314159")), 0);
    QCOMPARE(CurrentLogin().typeIndex, 0);
    QString error;
    // A list now exists, so a second call must fail and give a message instead of replacing it.
    QVERIFY(!WriteFirstUseUserList(&error));
    QVERIFY(!error.isEmpty());
}

// A user without a display name and a name not in the list both give back the name itself, so
// callers have something to show either way.
void TestUserList::displayNames()
{
    fixture_->writeUsers(standardList());
    UserListFile list;
    list.load(true);
    QCOMPARE(LoggedInUserName(QStringLiteral("anna")), QStringLiteral("Anna Andersson"));
    QCOMPARE(LoggedInUserName(QStringLiteral("Kalle")), QStringLiteral("Kalle"));
    QCOMPARE(LoggedInUserName(QStringLiteral("Okänd")), QStringLiteral("Okänd"));
    CurrentLogin().userName = QStringLiteral("Bertil");
    // Without an argument the name is taken from the current login.
    QCOMPARE(LoggedInUserName(), QStringLiteral("Bertil Berg"));
    fixture_->writeUsers({ "WinUser" });
    list.load(true);
    QCOMPARE(DisplayNameRecord(), QString());
}

// Each row is a series of messages, judged one after the other. A move counts only if it differs
// from the last remembered one, so the order within a row matters and each row needs to start with
// nothing remembered.
void TestUserList::userInputMessages_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<QList<qint64>>("params"); // wParam * 1000000 + lParam
    QTest::addColumn<QList<bool>>("expected");
    const int move = int(InputKind::MouseMove);
    QTest::newRow("the first move does not count")
        << QList<int> { move } << QList<qint64> { 10 } << QList<bool> { false };
    QTest::newRow("a repeated position does not count")
        << QList<int> { move, move, move } << QList<qint64> { 5, 5, 6 } << QList<bool> { false, false, true };
    // Zero is the same as nothing remembered. The move to 3 is therefore taken as the first one,
    // and only the move to 4 counts.
    QTest::newRow("a move at zero is not a move seen")
        << QList<int> { move, move, move } << QList<qint64> { 0, 3, 4 } << QList<bool> { false, false, true };
    // 1000007 stands for wParam 1 and lParam 7: the same position as before but another button
    // state, which is enough to count.
    QTest::newRow("button state counts")
        << QList<int> { move, move } << QList<qint64> { 7, 1000007 } << QList<bool> { false, true };
    QTest::newRow("keys, buttons, wheel")
        << QList<int> { int(InputKind::KeyDown), int(InputKind::LeftButtonDown),
               int(InputKind::RightButtonDown), int(InputKind::MiddleButtonDown), int(InputKind::MouseWheel),
               int(InputKind::Other) }
        << QList<qint64> { 0, 0, 0, 0, 0, 0 } << QList<bool> { true, true, true, true, true, false };
}

void TestUserList::userInputMessages()
{
    QFETCH(QList<int>, kinds);
    QFETCH(QList<qint64>, params);
    QFETCH(QList<bool>, expected);
    for (int i = 0; i < kinds.size(); ++i) {
        // Splits the packed number again: 1000007 / 1000000 gives wParam 1 and the remainder gives
        // lParam 7.
        const InputMessage message { InputKind(kinds[i]), quint64(params[i] / 1000000), params[i] % 1000000 };
        QCOMPARE(IsUserInputMessage(message), expected[i]);
    }
}

// Five minutes are 300000 ms, and the limit itself already counts as reached while 299999 does
// not. "idleAfter" is what the clock shows after the check: 0 wherever the check restarted it.
void TestUserList::idleTimeout_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("input");
    QTest::addColumn<qint64>("idleMs");
    QTest::addColumn<bool>("reached");
    QTest::addColumn<qint64>("idleAfter");
    QTest::newRow("reached") << 5 << true << false << qint64(300000) << true << qint64(0);
    // The limit is tested before the input is considered, so input arriving with the same check
    // comes too late.
    QTest::newRow("input does not stop a reached timeout")
        << 5 << true << true << qint64(300000) << true << qint64(0);
    QTest::newRow("not yet, no input") << 5 << true << false << qint64(299999) << false << qint64(299999);
    QTest::newRow("not yet, input resets") << 5 << true << true << qint64(299999) << false << qint64(0);
    // With 0 minutes, or with the main window inactive as in the next row, the clock is restarted,
    // so time spent in that state does not count later.
    QTest::newRow("off at 0 minutes") << 0 << true << false << qint64(100000000) << false << qint64(0);
    QTest::newRow("main window not active") << 5 << false << false << qint64(400000) << false << qint64(0);
}

void TestUserList::idleTimeout()
{
    QFETCH(int, minutes);
    QFETCH(bool, active);
    QFETCH(bool, input);
    QFETCH(qint64, idleMs);
    QFETCH(bool, reached);
    QFETCH(qint64, idleAfter);
    qint64 now = 1000;
    // The clock reads the local variable now, so the test moves time by adding to it and does not
    // wait.
    SetIdleTickSource([&now] { return now; });
    SetAutoLogoutMinutes(minutes);
    QCOMPARE(IdleMilliseconds(), qint64(0)); // no tick remembered yet
    QVERIFY(!IdleTrackingRan());
    // Remembers the tick 1000 as the start; adding idleMs below then makes exactly that much idle
    // time.
    ResetIdleClock();
    now += idleMs;
    QCOMPARE(IdleTimeoutReached(input, active), reached);
    QVERIFY(IdleTrackingRan());
    QCOMPARE(IdleMilliseconds(), idleAfter);
    // The source refers to the local now, so it is removed here before that variable goes out of
    // scope.
    SetIdleTickSource(nullptr);
}

// No widgets are used, so the test runs with a plain core application and needs no display.
QTEST_GUILESS_MAIN(TestUserList)
#include "test_userlist.moc"
