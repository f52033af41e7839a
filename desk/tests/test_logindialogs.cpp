/*
 * Drives the desk's login, user list, user edit, password and account picker dialogs as a user
 * would, and checks the user file, the current login and the message boxes that result. The
 * functions under test open modal dialogs and return when these close, so a test first sets up a
 * ModalDriver for the dialog's name and then makes the call; the driver's lambda clicks and
 * compares while the dialog is up. A dialog opened from another needs its own driver, made before
 * the outermost call. CurrentLogin(), Rights() and the account directory are global, so each test
 * sets what it depends on before it starts.
 */
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "desk/accounts.h"
#include "desk/commandrights.h"
#include "desk/ui/deskcommands.h"
#include "desk/inputmessage.h"
#include "desk/ui/logindialogs.h"
#include "desk/ui/passworddialogs.h"
#include "deskfixture.h"
#include "fakedeskwindow.h"
#include "foundation/codec.h"
#include "foundation/language.h"
#include "foundation/prompt.h"
#include "foundation/records.h"
#include "foundation/system.h"
#include "foundation/ui/tests/modaldriver.h"
#include "foundation/ui/tests/dialogtesting.h"

// The four dialog classes whose widgets the tests below reach through UiOf().
ZZ_DIALOG_TESTING(TdlgGetUser)

ZZ_DIALOG_TESTING(TdlgChangePassword)

ZZ_DIALOG_TESTING(TdlgLoginEdit)

ZZ_DIALOG_TESTING(TdlgLogIn)

namespace {

// Both texts are compared whole, so they must match the dialog's Swedish wording to the letter.
const QString kWrong = QStringLiteral("Fel användare eller lösenord.");
const QString kNoName = QStringLiteral("Du måste ange en användare.");

// Counts the questions whose whole text equals the given one; a box with one different character
// adds 0, not 1.
int askedCount(const ScriptedPrompter& prompter, const QString& text)
{
    int count = 0;
    for (const PromptQuestion& question : prompter.asked())
        count += question.text == text ? 1 : 0;
    return count;
}

// Test data cannot know the account it runs under, so rows write "{me}" and this puts the Windows
// user name in. The argument is a copy, which lets replace() work in place: under an account
// desk1, "{me}/systemet" becomes "desk1/systemet".
QString withMe(QString text)
{
    return text.replace(QStringLiteral("{me}"), WindowsUserName());
}

// The same for a list of user lines. The loop changes the by-value copy through a reference, so
// the caller's list keeps its "{me}".
QStringList withMe(QStringList lines)
{
    for (QString& line : lines)
        line = withMe(line);
    return lines;
}

// An account directory with three fixed accounts that notes which server each listing was asked
// of, so a test needs no domain.
class FakeDirectory : public AccountDirectory {
public:
    QString serverName() override { return QStringLiteral("ldap://dc1.example.se"); }
    // Notes the server before answering; pickWindowsUser reads the last entry to see where a
    // lookup went.
    QStringList accountNames(const QString& server) override
    {
        servers << server;
        return { QStringLiteral("anna.a"), QStringLiteral("bo.b"), QStringLiteral("cilla.c") };
    }
    // Just "bo.b" has a full name. The empty answer for the others gives
    // pickedAccountFillsTheEditDialog its second case.
    QString fullName(const QString& account, const QString&) override
    {
        return account == u"bo.b" ? QStringLiteral("Bo Berg") : QString();
    }
    QStringList servers;
};

// Zero-based field of a TAB-separated user line: 0 name, 1 password hash, 2 display name, 3 type
// index. value() gives an empty string past the end, so a short line such as "WinUser" reads as
// empty fields instead of asserting.
QString field(const QString& line, int index)
{
    return line.split(u'\t').value(index);
}

} // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each one and
// each data row. A slot ending in _data fills the rows for the test of the same name and is not a
// test itself.
class TestLoginDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loginChain_data();
    void loginChain();
    void missingUserFile();
    void firstUseAccount();
    void translated();

    void editUsers();
    void deletingTheOnlyUserLeavesWinUser();
    void logoutChoice();
    void editDialogKeepsWhatItDoesNotShow();
    void passwordBoxLooksReadOnly();
    void newUserWithoutPasswordIsTold_data();
    void newUserWithoutPasswordIsTold();

    void changePassword_data();
    void changePassword();
    void askNewPasswordPlain();
    void changePasswordCommand();

    void pickWindowsUser();
    void pickedAccountFillsTheEditDialog_data();
    void pickedAccountFillsTheEditDialog();

    void logoutCommand_data();
    void logoutCommand();

    void inputEvents();
    void renders();

private:
    // Holds the user and rights files of the running test; made anew by init() so that no row sees
    // users written by another.
    std::unique_ptr<DeskFixture> fixture_;
    // Records the message boxes asked and gives the scripted answers. It lives as long as the test
    // object, hence the clear() in init().
    ScriptedPrompter prompter_;
};

void TestLoginDialogs::init()
{
    fixture_ = std::make_unique<DeskFixture>();
    prompter_.clear();
    // The prompter is installed by address, so cleanup() takes it out again.
    Prompt::install(&prompter_);
    SetAccountDirectory(nullptr);
}

// Runs after a failed test too, so the global prompter and directory are detached whatever
// happened, and before the fixture goes.
void TestLoginDialogs::cleanup()
{
    Prompt::install(nullptr);
    SetAccountDirectory(nullptr);
    fixture_.reset();
}

// Each row is a user file, a command line, the attempts typed and the login expected. A refused
// login is expected as an empty user and type -1.
void TestLoginDialogs::loginChain_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("params"); // the command line joined by TAB
    QTest::addColumn<bool>("startup");
    QTest::addColumn<QStringList>("attempts"); // "name/password" typed, "cancel"; empty: no dialog expected
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("wrongBoxes");
    // Anna has a password and type 1; the rows that use this line can't log her in without the
    // dialog.
    const QString anna = QStringLiteral("Anna\t") + DeskFixture::hash(QStringLiteral("Hemligt1"))
        + QStringLiteral("\tAnna A\t1");
    // No attempts are listed, so no dialog may open: the WinUser line lets the Windows account in
    // with type 0.
    QTest::newRow("WinUser in lower case: every right")
        << QStringList { "winuser\t" } << "" << true << QStringList() << true << "{me}" << 0 << 0;
    // "anna" finds the line "Anna" without regard to case, and the login keeps the spelling of the
    // argument, not that of the file. Type 1 comes from the line's last field.
    QTest::newRow("User= with an empty password") << QStringList { "Anna\t\tAnna A\t1" } << "debug\tUser=anna"
                                                  << true << QStringList() << true << "anna" << 1 << 0;
    // Anna's line holds a hash, so naming her on the command line is not enough: the dialog opens,
    // and cancelling it leaves nobody logged in.
    QTest::newRow("User= with a password is not")
        << QStringList { anna } << "User=Anna" << true << QStringList { "cancel" } << false << "" << -1 << 0;
    // Bo has no password either, but the line that counts is the one named as the Windows account,
    // which gives type 2 and not Bo's 1.
    QTest::newRow("system account without a password") << QStringList { "Bo\t\t\t1", "{me}\t\t\t2" } << ""
                                                       << true << QStringList() << true << "{me}" << 2 << 0;
    // The same account line logs in silently in the row above. With startup false the dialog comes
    // up even though User= names the account, and the empty password must be confirmed there.
    QTest::newRow("after logout only the dialog") << QStringList { "{me}\t\t\t2" } << "User={me}" << false
                                                  << QStringList { "{me}/" } << true << "{me}" << 2 << 0;
    // CurrentLogin() keeps the name as typed, so "ANNA" is expected and not the file's "Anna".
    QTest::newRow("user names ignore case")
        << QStringList { anna } << "" << true << QStringList { "ANNA/Hemligt1" } << true << "ANNA" << 1 << 0;
    // Three near misses, two in the wrong case and one a character short. The third closes the
    // dialog by itself, with three boxes shown and Login() false.
    QTest::newRow("passwords do not; three failures cancel")
        << QStringList { anna } << "" << true
        << QStringList { "anna/hemligt1", "anna/HEMLIGT1", "anna/Hemligt" } << false << "" << -1 << 3;
    // An unknown name with a password that fits somebody else is one failure and "x" the second;
    // the third try still gets in, since three failures are needed to cancel.
    QTest::newRow("unknown users count as failures")
        << QStringList { anna } << "" << true << QStringList { "Agneta/Hemligt1", "anna/x", "Anna/Hemligt1" }
        << true << "Anna" << 1 << 2;
    // Three tries with no name would reach the limit of three if they counted, yet the fourth logs
    // in. They bring the box asking for a name instead of the wrong password one.
    QTest::newRow("an empty name is no failure")
        << QStringList { anna } << "" << true << QStringList { "/x", "/x", "/x", "anna/Hemligt1" } << true
        << "anna" << 1 << 0;
    // The file holds the hash of "listan", but for the Windows account the logon check decides,
    // and the one set in loginChain() accepts "systemet". The type still comes from the file.
    QTest::newRow("the system account's password is asked of the system")
        << QStringList { "{me}\t" + DeskFixture::hash(QStringLiteral("listan")) + "\t\t1" } << "" << true
        << QStringList { "{me}/systemet" } << true << "{me}" << 1 << 0;
    // One failure, then cancel: one box and no login.
    QTest::newRow("cancelled") << QStringList { anna } << "" << true << QStringList { "anna/x", "cancel" }
                               << false << "" << -1 << 1;
}

void TestLoginDialogs::loginChain()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, params);
    QFETCH(bool, startup);
    QFETCH(QStringList, attempts);
    QFETCH(bool, result);
    QFETCH(QString, user);
    QFETCH(int, type);
    QFETCH(int, wrongBoxes);
    fixture_->writeUsers(withMe(lines));
    // Stands in for the system's logon: any account passes with the password "systemet" and with
    // no other.
    SetSystemLogonCheck([](const QString&, const QString& password) { return password == u"systemet"; });

    // Stays false if the driver never runs or leaves early on "cancel".
    bool closedByItself = false;
    // A failing QCOMPARE or QVERIFY in a driver's lambda returns from the lambda only; the failure
    // is recorded and the test body goes on.
    ModalDriver driver(QStringLiteral("dlgLogIn"), [&](QDialog* dialog) {
        auto* login = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(login);
        for (const QString& attempt : attempts) {
            if (attempt == u"cancel") {
                ui.btCancel->click();
                return;
            }
            // The name is the part before the first slash and the password all that follows it:
            // "anna/x" gives "anna" and "x", "/x" an empty name and "x".
            ui.eUser->setText(withMe(attempt.section(u'/', 0, 0)));
            ui.ePassword->setText(attempt.section(u'/', 1));
            ui.btOK->click();
            // A successful login or the third failure has closed the dialog; any attempts left
            // must not be typed into it.
            if (!dialog->isVisible())
                break;
        }
        closedByItself = !dialog->isVisible();
    });
    // Takes the User value out of the joined command line: "debug\tUser=anna" gives "anna", and a
    // line without User= gives the empty argument for rows that name nobody.
    const QString userArgument = withMe(GetRecordValue(QStringLiteral("User"), withMe(params)));
    QCOMPARE(Login(QPixmap(), startup, userArgument), result);
    // A row without attempts expects that no dialog opened at all, so the driver must not have
    // run.
    QCOMPARE(driver.ran(), !attempts.isEmpty());
    // Rows ending in "cancel" leave the lambda before closedByItself is set, so they are exempt.
    if (!attempts.isEmpty() && attempts.last() != u"cancel")
        QVERIFY(closedByItself);
    QCOMPARE(CurrentLogin().userName, withMe(user));
    QCOMPARE(CurrentLogin().typeIndex, type);
    QCOMPARE(askedCount(prompter_, kWrong), wrongBoxes);
    // Every "/x" attempt in the row must have brought exactly one box about the missing name, and
    // rows without one expect 0.
    QCOMPARE(askedCount(prompter_, kNoName), int(attempts.count(QStringLiteral("/x"))));
}

// No writeUsers() here, so Login() finds no user file: it must say so and give up before any
// dialog opens.
void TestLoginDialogs::missingUserFile()
{
    // An empty driver serves to show, through ran(), that the dialog stayed away.
    ModalDriver driver(QStringLiteral("dlgLogIn"), [](QDialog*) {});
    QVERIFY(!Login(QPixmap(), true, QString()));
    QVERIFY(!driver.ran());
    QCOMPARE(prompter_.asked().size(), 1);
    QCOMPARE(prompter_.asked()[0].text, QStringLiteral("Userfile \"User.enc\" missing."));
    // The type also carries the button flags, so the icon bits are masked out before comparing.
    QCOMPARE(prompter_.asked()[0].type & MB_ICONMASK, MB_ICONERROR);
}

// A file with just the first-use account holds its password in the clear. The dialog comes up
// filled in, a note tells the user what to log in with, and the login replaces the clear text with
// a hash.
void TestLoginDialogs::firstUseAccount()
{
    // Another password than the 907158 of the message's own text, so the note further down shows
    // that the setting's value was put in.
    fixture_->setSetting(
        QStringLiteral("Inställningar"), QStringLiteral("FirstUsePassword"), QStringLiteral("314159"));
    fixture_->writeUsers({ "SYS\t314159" });
    ModalDriver driver(QStringLiteral("dlgLogIn"), [](QDialog* dialog) {
        auto* login = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(login);
        // Both boxes are already filled, so OK alone must log in.
        QCOMPARE(ui.eUser->text(), QStringLiteral("SYS"));
        QCOMPARE(ui.ePassword->text(), QStringLiteral("314159"));
        ui.btOK->click();
    });
    QVERIFY(Login(QPixmap(), true, QString()));
    QCOMPARE(CurrentLogin().userName, QStringLiteral("SYS"));
    QCOMPARE(CurrentLogin().typeIndex, 0); // the first-use account is the administrator
    QCOMPARE(prompter_.asked().size(), 1);
    const QString note = prompter_.asked()[0].text;
    QVERIFY(note.contains(QStringLiteral("\"SYS\" med lösenord \"314159\"")));
    // The note's source text, seen in translated(), contains 907158; finding it here would mean
    // that the setting was not used.
    QVERIFY(!note.contains(QStringLiteral("907158")));
    // Accepted once in the clear, then kept as a hash.
    QVERIFY(!fixture_->usersText().contains(QStringLiteral("314159")));
    // Checks that the hash fits the password, as the absence of the clear text alone would also
    // hold for a lost one.
    QVERIFY(PasswordHash::verify(field(fixture_->userLines()[0], 1), QStringLiteral("314159")));
}

// Dialog captions are looked up in the section of the dialog, as dialog.widget, and message boxes
// under [Messages] by their English source text. The file is written in code page 1252.
void TestLoginDialogs::translated()
{
    QFile file(fixture_->path(QStringLiteral("English.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Cp1252::encode(QStringLiteral(
        "[dlgLogIn]\r\ndlgLogIn.laUser=User name:\r\ndlgLogIn.btOK=Sign in\r\ndlgLogIn.btCancel=Quit\r\n"
        "dlgLogIn.btOK2=Not used\r\ndlgLogIn.btCancel2=Not used\r\n\r\n[Messages]\r\n"
        "Wrong user or password.=Wrong user or password!\r\n"
        "You have no registred user yet, so use username \"SYS\" and password \"907158\" to log in.="
        "Log in as \"SYS\" with \"907158\".\r\n")));
    // Closed first, so that the buffered text is on disk when SetLanguage() reads it.
    file.close();
    SetLanguage(file.fileName());
    QVERIFY(LanguageActive());
    {
        // Its own scope, so this dialog is gone before Login() makes another of the same name.
        TdlgLogIn d;
        auto& ui = UiOf(d);
        QCOMPARE(ui.laUser->text(), QStringLiteral("User name:"));
        QCOMPARE(ui.btOK->text(), QStringLiteral("Sign in"));
        // The administration page's buttons take the login page's captions.
        QCOMPARE(ui.btOK2->text(), QStringLiteral("Sign in"));
        QCOMPARE(ui.btCancel2->text(), QStringLiteral("Quit"));
    }
    // The password is the one in the [Messages] key, so the translated note applies as it stands.
    fixture_->writeUsers({ "SYS\t907158" });
    ModalDriver driver(QStringLiteral("dlgLogIn"), [](QDialog* dialog) {
        auto* d = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(d);
        // The name is left as the dialog filled it in; only the password is made wrong, to bring
        // up the second translated box.
        ui.ePassword->setText(QStringLiteral("fel"));
        ui.btOK->click();
        ui.btCancel->click();
    });
    QVERIFY(!Login(QPixmap(), true, QString()));
    // Done before the message comparisons, because a failing QCOMPARE returns at once and would
    // skip it.
    SetLanguage(QString());
    QCOMPARE(prompter_.asked().size(), 2);
    QCOMPARE(prompter_.asked()[0].text, QStringLiteral("Log in as \"SYS\" with \"907158\"."));
    QCOMPARE(prompter_.asked()[1].text, QStringLiteral("Wrong user or password!"));
}

// Adds one user and deletes another in a single visit. Three dialogs nest here: New in the user
// list opens the edit dialog, whose password button opens the password dialog, so all three
// drivers exist before EditUsers() is called.
void TestLoginDialogs::editUsers()
{
    const QString annaHash = DeskFixture::hash(QStringLiteral("Hemligt1"));
    fixture_->writeUsers({ "Anna\t" + annaHash + "\tAnna A\t0\tkort,1", "Bo\t\tBo Berg\t1" });
    FakeDeskWindow window;
    // Lower case on purpose: the dialog must still recognise "Anna" as the logged-in user, both to
    // preselect her and to keep her from being deleted.
    CurrentLogin().userName = QStringLiteral("anna");
    CurrentLogin().typeIndex = 0;
    // Rights follow the user type, so this comes after typeIndex is set.
    ApplyRights(window);

    ModalDriver passwordDriver(QStringLiteral("dlgChangePassword"), [](QDialog* dialog) {
        auto* d = as<TdlgChangePassword>(dialog);
        auto& ui = UiOf(d);
        // Setting another user's password asks for no old one but wants the new one twice, hidden.
        QVERIFY(!ui.paOld->isVisible());
        QVERIFY(ui.paNew2->isVisible());
        QCOMPARE(ui.edNewPassword->echoMode(), QLineEdit::Password);
        ui.edNewPassword->setText(QStringLiteral("Ny1234"));
        ui.edNewPassword2->setText(QStringLiteral("Ny1234"));
        ui.btOK->click();
    });
    ModalDriver editDriver(QStringLiteral("dlgLoginEdit"), [](QDialog* dialog) {
        auto* d = as<TdlgLoginEdit>(dialog);
        auto& ui = UiOf(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Ny användare"));
        QVERIFY(!ui.eSign->isReadOnly());
        QCOMPARE(ui.cbRights->currentIndex(), 1); // "Normal" for a new user
        // Entries by type index: 0 "Systemansvarig", 1 "Normal", 2 "Låg". Choosing 2 below must
        // come out as "Låg" in the list and "2" in the file.
        QCOMPARE(ui.cbRights->count(), 3);
        ui.eSign->setText(QStringLiteral("Cilla"));
        ui.eName->setText(QStringLiteral("Cilla Ceder"));
        ui.cbRights->setCurrentIndex(2);
        ui.btPass->click();
        // The box must show that a password is set without showing the password itself.
        QVERIFY(ui.ePass->text() != QStringLiteral("Ny1234"));
        QVERIFY(!ui.ePass->text().isEmpty());
        ui.btOK->click();
    });
    ModalDriver usersDriver(QStringLiteral("dlgLogIn"), [this](QDialog* dialog) {
        auto* d = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Användare"));
        QCOMPARE(ui.Notebook1->currentWidget(), ui.Change);
        QCOMPARE(ui.btOK2->text(), QStringLiteral("OK"));
        QCOMPARE(ui.btCancel2->text(), QStringLiteral("Avsluta"));
        QVERIFY(ui.btRights->isVisible());
        QVERIFY(ui.btRights->isEnabled());
        // Hidden here; logoutChoice() calls IdleTimeoutReached() first and finds it shown.
        QVERIFY(!ui.paAutoLogOut->isVisible());
        QTreeWidget* list = ui.lvUserList;
        QCOMPARE(list->topLevelItemCount(), 2);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Anna"));
        QCOMPARE(list->currentItem()->text(3), QStringLiteral("Systemansvarig"));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            QCOMPARE(list->topLevelItem(i)->text(1), QString()); // no password in any column
        QVERIFY(ui.btEdit->isEnabled());
        QVERIFY(!ui.btDelete->isEnabled()); // the logged-in user, with others in the list
        // Returns after the edit dialog has closed, so the new user is already in the list, and
        // selected, on the next line.
        ui.btNew->click();
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->currentItem()->text(0), QStringLiteral("Cilla"));
        QCOMPARE(list->currentItem()->text(3), QStringLiteral("Låg"));
        // value(0) gives null when nothing matches, which the check below turns into a failure
        // instead of a crash.
        QTreeWidgetItem* bo = list->findItems(QStringLiteral("Bo"), Qt::MatchExactly).value(0);
        QVERIFY(bo);
        list->setCurrentItem(bo);
        QVERIFY(ui.btDelete->isEnabled());
        // The answer must be ready before the click, since the confirmation is asked inside it.
        prompter_.setNextAnswer(IDYES);
        ui.btDelete->click();
        QCOMPARE(list->topLevelItemCount(), 2);
        ui.btOK2->click();
    });
    // Starts as true, so that the false expected afterwards proves that EditUsers() sets it.
    bool minutesChanged = true;
    QVERIFY(EditUsers(&minutesChanged));
    QVERIFY(usersDriver.ran() && editDriver.ran() && passwordDriver.ran());
    QVERIFY(!minutesChanged);
    QCOMPARE(
        prompter_.asked().last().text, QStringLiteral("Är du säker på att du vill ta bort denna användare?"));

    // Bo is gone and Cilla was added last. Anna's line must be the one written at the start, hash
    // and fifth field "kort,1" included, though nobody edited her.
    const QStringList lines = fixture_->userLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], "Anna\t" + annaHash + "\tAnna A\t0\tkort,1");
    QCOMPARE(field(lines[1], 0), QStringLiteral("Cilla"));
    QCOMPARE(field(lines[1], 2), QStringLiteral("Cilla Ceder"));
    QCOMPARE(field(lines[1], 3), QStringLiteral("2"));
    QVERIFY(PasswordHash::verify(field(lines[1], 1), QStringLiteral("Ny1234")));
    // The new password is in the file as a hash and nowhere in the clear.
    QVERIFY(!fixture_->usersText().contains(QStringLiteral("Ny1234")));
}

// Removing the last user turns the file into the single line "WinUser", and adding one turns it
// back into a list of users.
void TestLoginDialogs::deletingTheOnlyUserLeavesWinUser()
{
    fixture_->writeUsers({ "Anna\t\tAnna\t0" });
    CurrentLogin().userName = QStringLiteral("Anna");
    CurrentLogin().typeIndex = 0;
    ModalDriver driver(QStringLiteral("dlgLogIn"), [this](QDialog* dialog) {
        auto* d = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(d);
        // Anna is logged in, which blocks Delete in editUsers(); here she is alone in the list,
        // and it is allowed.
        QVERIFY(ui.btDelete->isEnabled()); // the only user, logged in or not
        prompter_.setNextAnswer(IDYES);
        ui.btDelete->click();
        QCOMPARE(ui.lvUserList->topLevelItemCount(), 0);
        ui.btOK2->click();
    });
    QVERIFY(EditUsers());
    QCOMPARE(fixture_->userLines(), QStringList { "WinUser" });

    // Windows-user mode shows an empty list; the first user added is fixed to the administrator type.
    ModalDriver editDriver(QStringLiteral("dlgLoginEdit"), [](QDialog* dialog) {
        auto* d = as<TdlgLoginEdit>(dialog);
        auto& ui = UiOf(d);
        QCOMPARE(ui.cbRights->currentIndex(), 0);
        QVERIFY(!ui.cbRights->isEnabled());
        ui.eSign->setText(QStringLiteral("Bo"));
        ui.btOK->click();
    });
    ModalDriver again(QStringLiteral("dlgLogIn"), [](QDialog* dialog) {
        auto* d = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(d);
        QCOMPARE(ui.lvUserList->topLevelItemCount(), 0);
        ui.btNew->click();
        ui.btOK2->click();
    });
    QVERIFY(EditUsers());
    // The WinUser line is gone. The empty fields are Bo's password and display name, neither of
    // which was filled in, and the 0 is the locked type.
    QCOMPARE(fixture_->userLines(), QStringList { "Bo\t\t\t0" });
}

void TestLoginDialogs::logoutChoice()
{
    fixture_->writeUsers({ "Anna\t\tAnna\t0" });
    IdleTimeoutReached(false, false); // the idle tracking has run
    // Ten minutes has an entry of its own, which the dialog must show as the current choice.
    SetAutoLogoutMinutes(10);
    ModalDriver driver(QStringLiteral("dlgLogIn"), [](QDialog* dialog) {
        auto* d = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(d);
        QVERIFY(ui.paAutoLogOut->isVisible());
        QCOMPARE(ui.cbAutoLogOut->currentText(), QStringLiteral("efter 10 min"));
        ui.cbAutoLogOut->setCurrentIndex(ui.cbAutoLogOut->findText(QStringLiteral("efter 240 min")));
        ui.btOK2->click();
    });
    bool changed = false;
    // From 10 to 240 is a change, so the flag is set; editUsers() covers the visit where it stays
    // clear.
    QVERIFY(EditUsers(&changed));
    QVERIFY(changed);
    QCOMPARE(AutoLogoutMinutes(), 240);

    ModalDriver cancel(QStringLiteral("dlgLogIn"), [](QDialog* dialog) {
        auto* d = as<TdlgLogIn>(dialog);
        // Another choice followed by Cancel must leave the 240 minutes from the first visit in
        // force.
        UiOf(d).cbAutoLogOut->setCurrentIndex(0);
        UiOf(d).btCancel2->click();
    });
    QVERIFY(!EditUsers(&changed));
    QCOMPARE(AutoLogoutMinutes(), 240);
}

// Saving an existing user must carry over what the dialog can't show: the password hash, which is
// masked, and a type missing from the list.
void TestLoginDialogs::editDialogKeepsWhatItDoesNotShow()
{
    // Two names give the types 1 and 2 besides 0, so type 7 of the line below has no entry.
    Rights().userTypeNames = QStringLiteral("Normal\tLåg");
    const QString hash = DeskFixture::hash(QStringLiteral("Hemligt1"));
    ModalDriver driver(QStringLiteral("dlgLoginEdit"), [&hash](QDialog* dialog) {
        auto* d = as<TdlgLoginEdit>(dialog);
        auto& ui = UiOf(d);
        QVERIFY(ui.eSign->isReadOnly());
        QVERIFY(!ui.btSign->isEnabled());
        QVERIFY(ui.ePass->isReadOnly());
        QVERIFY(ui.ePass->text() != hash);
        QVERIFY(!ui.ePass->text().isEmpty());
        QCOMPARE(ui.cbRights->currentIndex(), -1); // type 7 is not offered: no entry, never "Systemansvarig"
        // A TAB separates the fields of a user line. Kept as it is, "Anna\tTab" would move "Tab"
        // into the type field, so a space is expected in its place.
        ui.eName->setText(QStringLiteral("Anna\tTab"));
        ui.btOK->click();
    });
    const QString line = EditUserLine("Anna\t" + hash + "\tAnna A\t7");
    QCOMPARE(line, "Anna\t" + hash + "\tAnna Tab\t7");
}

// The password box is set by its "..." only: it shows the button face, Tab
// passes it by and a click gives it no caret, so nothing typed goes into it.
void TestLoginDialogs::passwordBoxLooksReadOnly()
{
    // Shown without exec() and without a driver, as the test sends real clicks and keys to it.
    TdlgLoginEdit dialog;
    auto& ui = UiOf(dialog);
    dialog.setNewUser(false);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Focus and key events need an active window, so the test waits for it before going on.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The button colour is asked of the palette in use, so the test holds under any colour scheme.
    const QColor face = QApplication::palette(ui.ePass).color(QPalette::Active, QPalette::Button);
    QCOMPARE(ui.ePass->palette().color(QPalette::Active, QPalette::Base), face);
    // An ordinary box must look different, or the comparison above would prove nothing.
    QVERIFY(ui.eName->palette().color(QPalette::Active, QPalette::Base) != face);
    QTest::mouseClick(ui.ePass, Qt::LeftButton);
    QVERIFY(!ui.ePass->hasFocus());
    // A known starting point for the walk with Tab.
    ui.eSign->setFocus();
    QStringList reached;
    for (int i = 0; i < 8; ++i) {
        // The focus widget is asked for anew at each step, so the key goes to the box that the
        // last Tab reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << QApplication::focusWidget()->objectName();
    }
    // On failure the message lists the boxes that Tab visited, in order.
    QVERIFY2(!reached.contains(QStringLiteral("ePass")), qPrintable(reached.join(u' ')));
    // An existing user's name is fixed and looks it too.
    dialog.setUser(UserItem { QStringLiteral("Bo"), QString(), QStringLiteral("Bo B"), 1 });
    QCOMPARE(ui.eSign->palette().color(QPalette::Active, QPalette::Base), face);
    QCOMPARE(ui.eSign->focusPolicy(), Qt::NoFocus);
}

// A new user saved without a password is told so at OK and saved so; one
// with a password, or an existing user, hears nothing.
void TestLoginDialogs::newUserWithoutPasswordIsTold_data()
{
    QTest::addColumn<bool>("newUser");
    QTest::addColumn<QString>("password"); // typed into the password dialog, empty: none set
    // Holds every box expected, so an empty list means that none may appear.
    QTest::addColumn<QStringList>("told");
    QTest::newRow("new, no password")
        << true << QString() << QStringList { "Användaren Cilla har inget lösenord och kan logga in utan lösenord." };
    QTest::newRow("new, with password") << true << "Ny1234" << QStringList();
    QTest::newRow("existing, no password") << false << QString() << QStringList();
}

void TestLoginDialogs::newUserWithoutPasswordIsTold()
{
    QFETCH(bool, newUser);
    QFETCH(QString, password);
    QFETCH(QStringList, told);
    ModalDriver passwordDriver(QStringLiteral("dlgChangePassword"), [&password](QDialog* dialog) {
        auto* d = as<TdlgChangePassword>(dialog);
        auto& ui = UiOf(d);
        // The same text goes into both boxes, so no box about differing passwords can disturb the
        // count.
        ui.edNewPassword->setText(password);
        ui.edNewPassword2->setText(password);
        ui.btOK->click();
    });
    ModalDriver editDriver(QStringLiteral("dlgLoginEdit"), [&password](QDialog* dialog) {
        auto* d = as<TdlgLoginEdit>(dialog);
        auto& ui = UiOf(d);
        // An existing user's name is read-only, and the row for that case already has Cilla in its
        // line.
        if (!ui.eSign->isReadOnly())
            ui.eSign->setText(QStringLiteral("Cilla"));
        // Without a password the password dialog is not opened at all, which is why
        // passwordDriver.ran() isn't checked below.
        if (!password.isEmpty())
            ui.btPass->click();
        ui.btOK->click();
    });
    // The edited line has TABs between its fields: name Cilla, no password, display name "Cilla C"
    // and type 1.
    const QString line = newUser ? NewUserLine(false) : EditUserLine(QStringLiteral("Cilla		Cilla C	1"));
    QVERIFY(editDriver.ran());
    QCOMPARE(field(line, 0), QStringLiteral("Cilla"));
    // The line has a hash exactly when a password was typed.
    QCOMPARE(field(line, 1).isEmpty(), password.isEmpty());
    QStringList asked;
    for (const PromptQuestion& question : prompter_.asked())
        asked << question.text;
    QCOMPARE(asked, told);
}

void TestLoginDialogs::changePassword_data()
{
    QTest::addColumn<QString>("loginPassword"); // the proof of the login
    // A fourth entry is a second confirmation, typed after the first one was refused.
    QTest::addColumn<QStringList>("typed"); // old, new, confirmation; "cancel"
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("boxes");
    const QString differ = QStringLiteral("\"Nytt lösenord\" och \"Bekräfta nytt lösenord\" är olika.");
    const QString wrongOld = QStringLiteral("Det gamla lösenordet som du angav var inte korrekt");
    QTest::newRow("changed") << "Gammalt1" << QStringList { "Gammalt1", "Nytt2", "Nytt2" } << "Nytt2"
                             << QStringList();
    // The old password is compared with regard to case. The refusal brings one box and gives an
    // empty result.
    QTest::newRow("old password in other case")
        << "Gammalt1" << QStringList { "gammalt1", "Nytt2", "Nytt2" } << "" << QStringList { wrongOld };
    // A login that asked for no password leaves the proof of an empty one, so an empty old
    // password is right and, in the next row, "x" is wrong.
    QTest::newRow("after an automatic login the old one is empty")
        << "" << QStringList { "", "Nytt2", "Nytt2" } << "Nytt2" << QStringList();
    QTest::newRow("automatic login, some old one typed")
        << "" << QStringList { "x", "Nytt2", "Nytt2" } << "" << QStringList { wrongOld };
    // "Nytt3" doesn't match "Nytt2", so the box comes up once; correcting the confirmation alone
    // is enough to go through.
    QTest::newRow("confirmation differs, then fixed")
        << "Gammalt1" << QStringList { "Gammalt1", "Nytt2", "Nytt3", "Nytt2" } << "Nytt2"
        << QStringList { differ };
    QTest::newRow("cancelled") << "Gammalt1" << QStringList { "cancel" } << "" << QStringList();
}

void TestLoginDialogs::changePassword()
{
    QFETCH(QString, loginPassword);
    QFETCH(QStringList, typed);
    QFETCH(QString, result);
    QFETCH(QStringList, boxes);
    ModalDriver driver(QStringLiteral("dlgChangePassword"), [&typed](QDialog* dialog) {
        auto* d = as<TdlgChangePassword>(dialog);
        auto& ui = UiOf(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Byt lösenord"));
        // The full form with all three boxes. editUsers() meets the form without the old password,
        // and askNewPasswordPlain() the one without the confirmation too.
        QVERIFY(UiOf(d).paOld->isVisible() && UiOf(d).paNew->isVisible() && UiOf(d).paNew2->isVisible());
        QVERIFY(!UiOf(d).btCreate->isVisible());
        if (typed.first() == u"cancel") {
            ui.btCancel->click();
            return;
        }
        UiOf(d).edOldPassword->setText(typed[0]);
        UiOf(d).edNewPassword->setText(typed[1]);
        UiOf(d).edNewPassword2->setText(typed[2]);
        ui.btOK->click();
        if (typed.size() > 3) {
            QVERIFY(d->isVisible()); // stays open
            UiOf(d).edNewPassword2->setText(typed[3]);
            ui.btOK->click();
        }
    });
    // Returns the new password in the clear, or an empty string when it was cancelled or refused.
    QCOMPARE(ChangePassword(PasswordProof::of(loginPassword)), result);
    QVERIFY(driver.ran());
    QStringList asked;
    for (const PromptQuestion& question : prompter_.asked())
        asked << question.text;
    QCOMPARE(asked, boxes);
}

// With true the new password is typed in plain sight, so no confirmation is asked and a button can
// make one up.
void TestLoginDialogs::askNewPasswordPlain()
{
    ModalDriver driver(QStringLiteral("dlgChangePassword"), [](QDialog* dialog) {
        auto* d = as<TdlgChangePassword>(dialog);
        auto& ui = UiOf(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Nytt lösenord"));
        QVERIFY(!ui.paOld->isVisible());
        QVERIFY(!ui.paNew2->isVisible());
        QVERIFY(ui.btCreate->isVisible());
        QCOMPARE(ui.edNewPassword->echoMode(), QLineEdit::Normal);
        ui.btCreate->click();
        const QString created = ui.edNewPassword->text();
        // A made-up password is eight digits.
        QCOMPARE(created.size(), 8);
        for (QChar c : created)
            QVERIFY(c.isDigit());
        ui.btOK->click();
    });
    QString password;
    QVERIFY(AskNewPassword(true, password));
    QCOMPARE(password.size(), 8);

    ModalDriver cancel(QStringLiteral("dlgChangePassword"), [](QDialog* dialog) { dialog->reject(); });
    // Filled beforehand to show that a cancelled dialog leaves the caller's string alone.
    QString unchanged = QStringLiteral("keep");
    QVERIFY(!AskNewPassword(false, unchanged));
    QCOMPARE(unchanged, QStringLiteral("keep"));
}

// Goes through a real login first, because the command checks the old password against the proof
// that the login left behind.
void TestLoginDialogs::changePasswordCommand()
{
    fixture_->writeUsers({ "Bo\t" + DeskFixture::hash(QStringLiteral("Gammalt1")) + "\tBo\t1" });
    FakeDeskWindow window;
    // Set ahead of the login so that ApplyRights() has a type to work from; Bo's line has type 1
    // as well.
    CurrentLogin().typeIndex = 1;
    ApplyRights(window); // type 1 has "Byt lösenord" by default
    ModalDriver login(QStringLiteral("dlgLogIn"), [](QDialog* dialog) {
        auto* d = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(d);
        ui.eUser->setText(QStringLiteral("bo"));
        ui.ePassword->setText(QStringLiteral("Gammalt1"));
        ui.btOK->click();
    });
    QVERIFY(Login(QPixmap(), true, QString()));
    ModalDriver change(QStringLiteral("dlgChangePassword"), [](QDialog* dialog) {
        auto* d = as<TdlgChangePassword>(dialog);
        auto& ui = UiOf(d);
        ui.edOldPassword->setText(QStringLiteral("Gammalt1"));
        ui.edNewPassword->setText(QStringLiteral("Nytt2"));
        ui.edNewPassword2->setText(QStringLiteral("Nytt2"));
        ui.btOK->click();
    });
    miChangePasswordClick(window);
    QVERIFY(change.ran());
    QCOMPARE(prompter_.asked().last().text, QStringLiteral("Nytt lösenord har registrerats"));
    QVERIFY(PasswordHash::verify(field(fixture_->userLines()[0], 1), QStringLiteral("Nytt2")));
    // The proof of the login must follow the change, or the next change would still ask for
    // "Gammalt1".
    QVERIFY(CurrentLogin().password.matches(QStringLiteral("Nytt2")));

    // Without the right the command does nothing, whoever clicks it.
    Rights().rightsTable = QStringList { "Byt lösenord\t0" };
    ModalDriver never(QStringLiteral("dlgChangePassword"), [](QDialog*) {});
    miChangePasswordClick(window);
    QVERIFY(!never.ran());
}

void TestLoginDialogs::pickWindowsUser()
{
    // Kept by the test as well, so that the servers asked can be read afterwards.
    auto directory = std::make_shared<FakeDirectory>();
    SetAccountDirectory(directory);
    QCOMPARE(DomainControllerName(), QStringLiteral("ldap://dc1.example.se"));
    // An empty server means the directory's own one, as the last comparison of this block shows.
    const QStringList listed = ListDomainUsers(QString()).split(u'\t');
    // Compares the first three only, so that the list may go on after the directory's accounts.
    QCOMPARE(listed.mid(0, 3), QStringList({ "anna.a", "bo.b", "cilla.c" }));
    // A set drops duplicates, so equal sizes mean that no account is listed twice.
    QCOMPARE(listed.size(), QSet<QString>(listed.begin(), listed.end()).size());
    QVERIFY(listed.size() <= kMaxListedAccounts);
    QCOMPARE(directory->servers.last(), QStringLiteral("ldap://dc1.example.se"));

    ModalDriver driver(QStringLiteral("dlgGetUser"), [](QDialog* dialog) {
        auto* d = as<TdlgGetUser>(dialog);
        auto& ui = UiOf(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Välj användare"));
        QCOMPARE(UiOf(d).lbUsers->currentItem()->text(), QStringLiteral("bo.b")); // preselected ignoring case
        QVERIFY(ui.btOK->isEnabled());
        // OK depends on the selection: with nothing selected there is no account to return.
        UiOf(d).lbUsers->clearSelection();
        QVERIFY(!ui.btOK->isEnabled());
        UiOf(d).lbUsers->item(1)->setSelected(true);
        ui.btOK->click();
    });
    // Goes in as the account to preselect and comes out in the directory's own spelling.
    QString name = QStringLiteral("BO.B");
    QVERIFY(PickWindowsUser(name, QStringLiteral("ldap://dc2.example.se")));
    QCOMPARE(name, QStringLiteral("bo.b"));
    QCOMPARE(PickedFullName(), QStringLiteral("Bo Berg"));
    // A server that the caller names is passed on instead of the default dc1.
    QCOMPARE(directory->servers.last(), QStringLiteral("ldap://dc2.example.se"));

    ModalDriver cancel(QStringLiteral("dlgGetUser"), [](QDialog* dialog) { dialog->reject(); });
    QVERIFY(!PickWindowsUser(name, QString()));
    // Cancelling empties the full name, so that of an earlier pick can't be taken for this one,
    // while the name stays as it was.
    QCOMPARE(PickedFullName(), QString());
    QCOMPARE(name, QStringLiteral("bo.b"));
}

void TestLoginDialogs::pickedAccountFillsTheEditDialog_data()
{
    // Position in the directory's list: 1 is bo.b, 2 is cilla.c.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("display");
    QTest::newRow("full name known") << 1 << "bo.b"
                                     << "Bo Berg";
    QTest::newRow("no full name keeps the display name") << 2 << "cilla.c"
                                                         << "Skrivet namn";
}

void TestLoginDialogs::pickedAccountFillsTheEditDialog()
{
    QFETCH(int, row);
    QFETCH(QString, name);
    QFETCH(QString, display);
    SetAccountDirectory(std::make_shared<FakeDirectory>());
    ModalDriver picker(QStringLiteral("dlgGetUser"), [row](QDialog* dialog) {
        auto* d = as<TdlgGetUser>(dialog);
        UiOf(d).lbUsers->item(row)->setSelected(true);
        UiOf(d).btOK->click();
    });
    ModalDriver edit(QStringLiteral("dlgLoginEdit"), [](QDialog* dialog) {
        auto* d = as<TdlgLoginEdit>(dialog);
        auto& ui = UiOf(d);
        // Typed before the pick, so the test can tell replaced from kept: bo.b brings "Bo Berg",
        // while cilla.c has no full name and leaves this text.
        ui.eName->setText(QStringLiteral("Skrivet namn"));
        ui.btSign->click();
        ui.btOK->click();
    });
    const QString line = NewUserLine(false);
    QCOMPARE(field(line, 0), name);
    QCOMPARE(field(line, 2), display);
}

void TestLoginDialogs::logoutCommand_data()
{
    QTest::addColumn<QString>("typed"); // empty: cancel
    // The calls that the fake window records, in the order they must come. "suspend" and "log 2"
    // precede the dialog's outcome, and "fetch" comes last and only when the database rules
    // differ.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("user");
    // Cancelling doesn't return to the old user: the login is empty and the window closes.
    QTest::newRow("cancelled: the window closes") << "" << QStringList { "suspend", "log 2", "close" } << "";
    QTest::newRow("other user, other rules") << "vakt/Vakt1"
                                             << QStringList { "suspend", "log 2", "log 1", "resume",
                                                    "caption", "reports", "printers", "states", "fetch" }
                                             << "vakt";
    // Anna logs back in under the rules she had, so the records needn't be fetched again.
    QTest::newRow("same rules: no fetch")
        << "anna/Anna1"
        << QStringList { "suspend", "log 2", "log 1", "resume", "caption", "reports", "printers", "states" }
        << "anna";
}

void TestLoginDialogs::logoutCommand()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, steps);
    QFETCH(QString, user);
    // Names type 1 "Normal" and type 2 "Vakt", and gives the latter a rule on STATUS. Anna is type
    // 1 and has no rule, which makes the two users differ.
    fixture_->writeRights({ "Normal\tVakt", "AdvRight_Vakt=DbRules=STATUS:=:2\t" });
    fixture_->writeUsers({ "Anna\t" + DeskFixture::hash(QStringLiteral("Anna1")) + "\tAnna\t1",
        "Vakt\t" + DeskFixture::hash(QStringLiteral("Vakt1")) + "\tVakten\t2" });
    SetDbRuleColumnSource([] { return QStringList { "STATUS" }; });
    FakeDeskWindow window;
    CurrentLogin().userName = QStringLiteral("Anna");
    CurrentLogin().typeIndex = 1;
    ApplyRights(window);
    // Drops whatever the setup recorded, so that steps holds the logout alone.
    window.steps.clear();
    ModalDriver driver(QStringLiteral("dlgLogIn"), [&typed](QDialog* dialog) {
        auto* d = as<TdlgLogIn>(dialog);
        auto& ui = UiOf(d);
        if (typed.isEmpty()) {
            ui.btCancel->click();
            return;
        }
        ui.eUser->setText(typed.section(u'/', 0, 0));
        ui.ePassword->setText(typed.section(u'/', 1));
        ui.btOK->click();
    });
    Loggaut1Click(window);
    QVERIFY(driver.ran());
    QCOMPARE(window.steps, steps);
    QCOMPARE(CurrentLogin().userName, user);
    if (user == u"vakt") {
        // The rule "STATUS:=:2" becomes a condition with a placeholder; its value 2 isn't written
        // into the SQL.
        QCOMPARE(Rights().userDbRulesSql, QStringLiteral("[STATUS] = ?"));
        QVERIFY(!window.commandEnabled(Command::spNew)); // type 2 has no default rights
    }
}

// Tells real input from events that show no activity, such as a key release or a mouse move
// reported without any movement.
void TestLoginDialogs::inputEvents()
{
    const QPointF at(30, 40);
    const QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // One pixel to the right of the first move, the least that counts as movement here.
    const QMouseEvent moveOn(QEvent::MouseMove, at + QPointF(1, 0), at + QPointF(1, 0), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    const QMouseEvent press(
        QEvent::MouseButtonPress, at, at, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    const QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    const QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCOMPARE(int(InputMessageOf(&press).kind), int(InputKind::RightButtonDown));
    QCOMPARE(int(InputMessageOf(&release).kind), int(InputKind::Other));
    QVERIFY(IsUserInputMessage(InputMessageOf(&key)));
    // The order of these three matters, as each move is judged against the place of the one
    // before. The first has nothing to compare with and just sets the place.
    QVERIFY(!IsUserInputMessage(InputMessageOf(&move))); // the first move
    QVERIFY(!IsUserInputMessage(InputMessageOf(&move))); // the same place
    QVERIFY(IsUserInputMessage(InputMessageOf(&moveOn)));
}

// Saves pictures of the dialogs for looking at. It checks only that each file could be written,
// and is skipped unless ZZ_SHOTS names a directory.
void TestLoginDialogs::renders()
{
    const QByteArray dir = qgetenv("ZZ_SHOTS");
    if (dir.isEmpty())
        QSKIP("set ZZ_SHOTS to render the dialogs");
    // Start of each file name, so the login page becomes i-login.png in that directory. The
    // directory must exist, since saving a pixmap doesn't create it.
    const QString base = QString::fromLocal8Bit(dir) + QStringLiteral("/i-");
    Rights().userTypeNames = QStringLiteral("Normal\tLåg");
    DeclareRightsCatalogue(false);
    {
        // Each dialog has a block of its own and is destroyed before the next is made.
        TdlgLogIn d;
        QPixmap logo(96, 96);
        logo.fill(QColor(0x1E, 0x6F, 0xD9));
        d.setLogo(logo);
        UiOf(d).eUser->setText(QStringLiteral("Anna"));
        UiOf(d).ePassword->setText(QStringLiteral("hemligt"));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("login.png")));
    }
    {
        fixture_->writeUsers(
            { "Anna\t\tAnna Andersson\t0", "Bo\t\tBo Berg\t1", "cilla\t\tCecilia Ek-Lindström\t2" });
        CurrentLogin().userName = QStringLiteral("Bo");
        // Sets up the user page by hand, as EditUsers() would wait for the dialog to close. The
        // users are read from the file before the list is filled from them.
        TdlgLogIn d;
        d.setWindowTitle(QStringLiteral("Användare"));
        d.showPage(TdlgLogIn::Page::Change);
        d.LoadUserList();
        d.fillUserList();
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("users.png")));
    }
    {
        TdlgLoginEdit d;
        d.setUser(UserItem { QStringLiteral("Anna"), DeskFixture::hash(QStringLiteral("x")),
            QStringLiteral("Anna Andersson"), 1 });
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("useredit.png")));
    }
    {
        TdlgChangePassword d;
        UiOf(d).edOldPassword->setText(QStringLiteral("gammalt"));
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("changepassword.png")));
    }
    {
        TdlgChangePassword d;
        // Switches to the form without the old password before a password is made up, so the
        // picture shows a filled box.
        d.setNewPasswordOnly(true);
        d.btCreateClick();
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("newpassword.png")));
    }
    {
        TdlgGetUser d;
        auto& ui = UiOf(d);
        // The accounts are put in directly, so no directory is needed, and OK is enabled by hand
        // to match the selection.
        ui.lbUsers->addItems(
            { QStringLiteral("anna.andersson"), QStringLiteral("bo.berg"), QStringLiteral("reception") });
        ui.lbUsers->item(1)->setSelected(true);
        ui.btOK->setEnabled(true);
        d.show();
        QVERIFY(d.grab().save(base + QStringLiteral("getuser.png")));
    }
}

// Makes the QApplication that the widgets need and runs the slots. The .moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoginDialogs)
#include "test_logindialogs.moc"
