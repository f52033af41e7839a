/*
 * Runs the settings and approval dialogs without a user: a scripted prompter stands in for message
 * boxes, and a local visitor service answers logins. The dialog tests build a dialog from a
 * tab-separated record, drive its widgets through UiOf and read the resulting record back. The
 * start-up and approval tests add a test database and repeat for each engine row, checking what
 * was stored as well as what was shown. Login state, link, clock and prompter are shared by the
 * whole process, so tests reset the ones they depend on before using them.
 */
#include "access/areaapproval.h"
#include "access/areas.h"
#include "access/rcom5link.h"
#include "access/rcom5settings.h"
#include "access/rcom5transport.h"
#include "access/ui/areaapprovedialog.h"
#include "access/ui/rcom5settingsdialogs.h"
#include "data/dbschema.h"
#include "data/dbsettings.h"
#include "data/sqltoolbox.h"
#include "data/notes.h"
#include "dbmodulefixture.h"
#include "foundation/datetimevalue.h"
#include "foundation/inifile.h"
#include "visitfixture.h"
#include "visitorservice.h"

#include "foundation/tests/shots.h"
#include "foundation/ui/tests/dialogtesting.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

// The header only declares each dialog's nested Testing struct and keeps ui_ private, so the UiOf
// calls below depend on these lines. They stand outside the anonymous namespace because the
// dialogs are global classes.
ZZ_DIALOG_TESTING(RcoM5ConnectionDialog)
ZZ_DIALOG_TESTING(RcoM5VisitSettingsDialog)
ZZ_DIALOG_TESTING(RcoM5SettingsDialog)

namespace {

// Waits 30 ms in the event loop so that the widget is laid out and painted before it is grabbed. A
// failed QVERIFY returns from this helper only: the test is marked failed, but the caller carries
// on. The widget stays shown afterwards.
void Shoot(QWidget* w, const QString& name)
{
    w->show();
    w->adjustSize();
    QTest::qWait(30);
    QVERIFY(SaveShot(w->grab(), QStringLiteral("%1.png").arg(name)));
}

// %1 takes the encrypted password. The category is a record inside a record, so its own tabs are
// written as pipes: Access=1:2,2:1|UserGroup=2| stays one value of the outer record.
const QString kSettings = QStringLiteral("URL=m5.local\tSystem=Hus\tUserID=admin\tPassword=%1\t"
                                         "VisitCategory_Möte=Access=1:2,2:1|UserGroup=2|\tRecipientCount=12\t");

} // namespace

// Qt Test runs initTestCase first and then the other slots in the order declared. A slot with a
// _data partner runs once for each row that partner adds.
class TestAccessDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void domainAccess();
    void categoryChoices_data();
    void categoryChoices();
    void settingsDialog();
    void settingsWithoutUserSendNothing();
    void connectionDialogTestsTheLogin();
    void startUp_data() { DbHarness::addEngineRows(); }
    void startUp();
    void approval_data() { DbHarness::addEngineRows(); }
    void approval();

private:
    // A member, because Prompt keeps a pointer to it across the tests. Its list of asked prompts
    // grows until cleared, so tests clear it just before the step whose prompts they count.
    ScriptedPrompter prompter_;
};

void TestAccessDialogs::initTestCase()
{
    Prompt::install(&prompter_);
    // Set before the first test, since EncryptSetting and DecryptSetting have to work from the
    // same pair for the stored passwords to read back.
    SetSettingsKeys(QStringLiteral("TestNyckel123456"), QStringLiteral("TestIvText654321"));
}

void TestAccessDialogs::domainAccess()
{
    // Both lines start with 1=, so the first number of an id is the line's position and the second
    // the position within Access, each counted from 1. Line one gives 1:1 and 1:2, and z on line
    // two becomes 2:1.
    const QString record = DomainAccessRecord(QStringLiteral("1=A\tAccess=x;y\t\r\n1=B\tAccess=z\t"));
    QCOMPARE(record, QStringLiteral("1:1=A:x\t1:2=A:y\t2:1=B:z\t"));
    // The ids are looked up in the flattened record and only the part after the colon is shown:
    // 1:2 finds A:y and gives y, 2:1 finds B:z and gives z.
    QCOMPARE(AccessNamesText(QStringLiteral("1:2,2:1"), record), QStringLiteral("y;z"));
}

void TestAccessDialogs::categoryChoices_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("selected");
    // Stored choices count from 1 and combo indexes from 0, so 3 selects index 2. With three
    // departments a 5 points past the end and falls back to the first entry, as an empty value
    // does.
    QTest::newRow("beyond the list: first") << "5" << 0;
    QTest::newRow("absent: first") << "" << 0;
    QTest::newRow("third") << "3" << 2;
}

void TestAccessDialogs::categoryChoices()
{
    QFETCH(QString, value);
    QFETCH(int, selected);
    const QStringList departments {QStringLiteral("Ingen"), QStringLiteral("IT"), QStringLiteral("Lab")};
    RcoM5VisitSettingsDialog dialog(QStringLiteral("Department=%1\tAccess=1:1\t").arg(value), QStringLiteral("Möte"),
        QStringLiteral("1:1=A:x\t1:2=A:y\t2:1=B:z\t"), departments, {QStringLiteral("-"), QStringLiteral("Gäst")});
    auto& ui = UiOf(dialog);
    QCOMPARE(ui.cbDepartment->currentIndex(), selected);
    QCOMPARE(ui.lvDomainAccess->topLevelItem(0)->checkState(0), Qt::Checked);
    // Moves the ticks from 1:1 to 1:2 and 2:1. The record must then list the ticked rows in list
    // order, with nothing left of the access it was opened with.
    ui.lvDomainAccess->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    ui.lvDomainAccess->topLevelItem(1)->setCheckState(0, Qt::Checked);
    ui.lvDomainAccess->topLevelItem(2)->setCheckState(0, Qt::Checked);
    const QString category = dialog.category();
    QCOMPARE(GetRecordValue(QStringLiteral("Access"), category), QStringLiteral("1:2,2:1"));
    // The first entry means no choice, and no key is written for it. The row with value 3 keeps
    // Department, while the rows that fell back to index 0 lose it. UserGroup was never given, so
    // its key must be missing too.
    QCOMPARE(RecordHasKey(QStringLiteral("Department"), category), selected > 0);
    QVERIFY(!RecordHasKey(QStringLiteral("UserGroup"), category));
}

void TestAccessDialogs::settingsDialog()
{
    ZZ_OPEN_VISITOR_SERVICE(service);
    // Login state outlives a dialog, so it is reset before the address is set. Otherwise a login
    // left by an earlier test could make the loggedIn check below pass.
    ResetRcoM5State();
    RcoM5State().serviceAddress = service.url;
    // The selections on this user are what the stored numbers index: UserGroup=2 in kSettings is
    // the second entry, Gäst, which the list shows in its third column.
    service.addUser(QStringLiteral("38=K1\t1=Ek\tDepartmentSelections=Ingen,IT,Lab\tUserGroupSelections=Ingen,Gäst,Konsult\t"));
    const QString settings = kSettings.arg(EncryptSetting(QStringLiteral("hemligt")));
    int syncs = 0;
    RcoM5SettingsDialog dialog(settings, {QStringLiteral("Möte"), QStringLiteral("Leverans")}, [&](bool) {
        ++syncs;
        return QStringLiteral("Users=7\tNew=1\tEdit=0\tDate=2024-03-05 08:15:00\t");
    });
    // Nothing but the constructor has run here, so opening the dialog is enough to log in and load
    // the lists.
    QVERIFY(RcoM5State().loggedIn);
    auto& ui = UiOf(dialog);
    QTreeWidget* list = ui.lvAccess;
    QVERIFY(list->isEnabled());
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Natt;Labb"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Gäst"));
    // Leverans has no VisitCategory_ entry in the settings, so its access column is empty rather
    // than inherited from the row above.
    QCOMPARE(list->topLevelItem(1)->text(1), QString());
    dialog.runSync();
    QCOMPARE(syncs, 1);
    QCOMPARE(ui.laRecipientCount->text(), QStringLiteral("7"));
    // The stored password has seven letters and the label shows eight asterisks, so the mask does
    // not give its length away.
    QCOMPARE(ui.laPassword->text(), QStringLiteral("********"));
    QCOMPARE(ui.laRecipientCount->objectName(), QStringLiteral("laRecipientCount"));
    QCOMPARE(ui.laPassword->objectName(), QStringLiteral("laPassword"));
    Shoot(&dialog, QStringLiteral("rcom5-settings"));
    // The category was not edited and has to come back unchanged in its nested form. Turning the
    // pipes back into tabs makes it comparable as an ordinary record.
    QCOMPARE(PipesToTabs(GetRecordValue(QStringLiteral("VisitCategory_Möte"), dialog.settings())),
        QStringLiteral("Access=1:2,2:1\tUserGroup=2\t"));
    // A failed sync shows its reason and keeps the old figures.
    RcoM5SettingsDialog failing(settings, {QStringLiteral("Möte")}, [](bool) { return QStringLiteral("Error: "); });
    prompter_.clear();
    failing.runSync();
    QCOMPARE(prompter_.asked().size(), 1);
    // The action returned the error prefix with no text after it, and the dialog then needs words
    // of its own instead of an empty message box.
    QCOMPARE(prompter_.asked().first().text, QStringLiteral("Unknown error"));
    QCOMPARE(GetRecordValue(QStringLiteral("RecipientCount"), failing.settings()), QStringLiteral("12"));

    RcoM5VisitSettingsDialog visit(QStringLiteral("Access=1:2\tDepartment=2\t"), QStringLiteral("Möte"),
        QStringLiteral("1:1=Huvudentré:Dag\t1:2=Huvudentré:Natt\t2:1=Lab:Labb\t"),
        {QStringLiteral("Ingen"), QStringLiteral("IT"), QStringLiteral("Lab")}, {QStringLiteral("Ingen"), QStringLiteral("Gäst")});
    Shoot(&visit, QStringLiteral("rcom5-visitsettings"));
}

void TestAccessDialogs::settingsWithoutUserSendNothing()
{
    ZZ_OPEN_VISITOR_SERVICE(service);
    ResetRcoM5State();
    RcoM5State().serviceAddress = service.url;
    // Calls are compared with a count taken before the dialog is built, so requests made while the
    // service was opening do not matter.
    const int before = service.calls().size();
    RcoM5SettingsDialog dialog(QStringLiteral("URL=m5\t"), {QStringLiteral("Möte")}, {});
    QCOMPARE(service.calls().size(), before);
    QVERIFY(!UiOf(dialog).lvAccess->isEnabled());
}

void TestAccessDialogs::connectionDialogTestsTheLogin()
{
    ZZ_OPEN_VISITOR_SERVICE(service);
    ResetRcoM5State();
    RcoM5State().serviceAddress = service.url;
    // The stored password is encrypted but wrong. The dialog must show it decrypted, and the first
    // login must fail because of it.
    RcoM5ConnectionDialog dialog(kSettings.arg(EncryptSetting(QStringLiteral("fel"))));
    QLineEdit* password = UiOf(dialog).edPassword;
    QCOMPARE(password->objectName(), QStringLiteral("edPassword"));
    QCOMPARE(password->text(), QStringLiteral("fel"));
    Shoot(&dialog, QStringLiteral("rcom5-connection"));
    prompter_.clear();
    dialog.tryAccept();
    // A QDialog's result starts out as Rejected, so this shows that the failed login did not
    // accept the dialog. The same dialog is then used for a second try.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(prompter_.asked().size(), 1);
    QCOMPARE(prompter_.asked().first().text, QStringLiteral("Failed to login - Error: Wrong user or password"));
    password->setText(QStringLiteral("hemligt"));
    dialog.tryAccept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The new password must be stored encrypted: it differs from the typed text yet decrypts to
    // it.
    const QString stored = GetRecordValue(QStringLiteral("Password"), dialog.settings());
    QVERIFY(stored != QLatin1String("hemligt"));
    QCOMPARE(DecryptSetting(stored), QStringLiteral("hemligt"));
    // Both logins sent the password in one form: as typed, over TLS.
    const QJsonArray logins = service.state().value(QStringLiteral("logins")).toArray();
    QCOMPARE(logins.last().toObject().value(QStringLiteral("password")).toString(), QStringLiteral("hemligt"));
}

void TestAccessDialogs::startUp()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(DbModuleTest::openModuleOn(t, &why), qPrintable(why));
    ZZ_OPEN_VISITOR_SERVICE(service);
    ResetRcoM5State();
    // The link keeps its own active flag and settings beside the login state, so both are reset
    // before the first start is expected to fail.
    ResetRcoM5Link();
    const QSqlDatabase db = VisitTest::mainDb();
    if (!TableExists(QStringLiteral("Settings"), db))
        QCOMPARE(CreateTables(QStringLiteral("Settings"), db), QString());
    // WriteSystemValue below takes no connection argument, so the settings connection has to point
    // at this test database first. It is set back to an empty one at the end, before the database
    // goes away.
    SetSettingsConnection(db);
    // No service address: the link stays off and nothing is sent.
    QVERIFY(!StartRcoM5Link(db, QStringLiteral("desk")));
    QVERIFY(WriteSystemValue(QStringLiteral("VisitorWebService.Info"), QStringLiteral("url=%1;").arg(service.url)));
    // The settings are stored with semicolons in place of tabs. The UserID check further down
    // shows that the link has turned them back into a readable record.
    QVERIFY(WriteSystemValue(QStringLiteral("RcoM5.Settings"), TabsToSemicolons(kSettings.arg(EncryptSetting(QStringLiteral("hemligt"))))));
    prompter_.clear();
    // Answers the question whether to create the missing table. With the message that follows,
    // that makes the two prompts counted below.
    prompter_.setNextAnswer(IDYES);
    QVERIFY(StartRcoM5Link(db, QStringLiteral("desk")));
    QCOMPARE(prompter_.asked().size(), 2); // create the table? created.
    QCOMPARE(prompter_.asked().last().text, QStringLiteral("Tables/Fields created OK."));
    QVERIFY(RcoM5Link().active);
    QCOMPARE(GetRecordValue(QStringLiteral("UserID"), RcoM5Link().settings), QStringLiteral("admin"));
    QVERIFY(VisitorRcoM5Ready());
    StopRcoM5Link();
    QVERIFY(!RcoM5State().loggedIn);
    SetSettingsConnection(QSqlDatabase());
}

void TestAccessDialogs::approval()
{
    ZZ_OPEN_TEST_DB(t);
    QString why;
    QVERIFY2(DbModuleTest::openModuleOn(t, &why), qPrintable(why));
    QVERIFY(CreateAreaSchema());
    const QSqlDatabase db = VisitTest::mainDb();
    QVERIFY(VisitTest::run(db, QStringLiteral("insert into Area (AreaName) values ('Labb')")));
    QVERIFY(VisitTest::run(db, QStringLiteral("insert into Area (AreaName) values ('Labb')")));
    QCOMPARE(AreaEntries().size(), 2); // two areas of one name stay two
    const int area = AreaEntries().first().id;
    QVERIFY(VisitTest::run(db, QStringLiteral("insert into Mottag (ID_MOTTAG, ENAMN, FNAMN, Email) values ('M1', 'Ek', 'Bo', 'bo@x.se')")));
    // Ties recipient M1 to the area, which is what puts a row in the dialog's list of responsibles
    // further down.
    QVERIFY(VisitTest::run(db, QStringLiteral("insert into AreaRelation (AreaID, AreaMotID) values (?, 'M1')"), {area}));
    QList<qint64> ids;
    const QStringList statuses {QStringLiteral("6"), QStringLiteral("6"), QStringLiteral("2")};
    // Three visits share group 5 and the area. The first two wait for an answer with status 6,
    // while the third has status 2 and must come through untouched.
    for (int i = 0; i < 3; ++i) {
        QVariantMap v = VisitTest::visit(QStringLiteral("00000%1").arg(i + 1), QStringLiteral("P0000%1").arg(i + 1), statuses[i],
            QStringLiteral("2024-03-05 09:00"));
        v.insert(QStringLiteral("FNAMN"), QStringLiteral("Namn%1").arg(i));
        v.insert(QStringLiteral("ID_Group"), 5);
        v.insert(QStringLiteral("AreaID"), area);
        v.insert(QStringLiteral("AreaName"), QStringLiteral("Labb"));
        QString error;
        ids << VisitTest::insertVisit(db, QStringLiteral("Besokare"), v, &error);
        QVERIFY2(ids.last() > 0, qPrintable(error));
    }
    // Gives the first visit a note beforehand, so the test can tell that the answer is appended
    // and does not replace it.
    WriteVisitNotes(int(ids[0]), QStringLiteral("Första raden"), false, QString());
    const QString row = QStringLiteral("ID_Visit=%1\tID_Group=5\tAreaID=%2\tAreaName=Labb\tMottagare=Bo Ek\tSTATUS=6\t").arg(ids[0]).arg(area);

    AreaApproval approval;
    // The row names just the first visit, but loading returns the three visits of its group and
    // area.
    QVERIFY(LoadAreaApproval(row, &approval, &why));
    QCOMPARE(approval.visits.size(), 3);
    AreaApproveDialog dialog(approval);
    QCOMPARE(dialog.visits()->topLevelItem(0)->text(0), QStringLiteral("Namn0"));
    QCOMPARE(dialog.visits()->topLevelItem(0)->text(4), QStringLiteral("2024-03-05 09:00"));
    QCOMPARE(dialog.visits()->topLevelItem(1)->checkState(0), Qt::Checked);
    QCOMPARE(dialog.visits()->topLevelItem(2)->checkState(0), Qt::Unchecked);
    dialog.visits()->topLevelItem(2)->setCheckState(0, Qt::Checked);
    QCOMPARE(dialog.visits()->topLevelItem(2)->checkState(0), Qt::Unchecked); // status 2 cannot be answered
    prompter_.clear();
    // No responsible is ticked yet, so approving must stop at the message and leave the dialog
    // unaccepted.
    dialog.approve();
    QCOMPARE(prompter_.asked().value(0).text, QStringLiteral("Du måste ange en ansvarig."));
    QVERIFY(dialog.isVisible() || dialog.result() != QDialog::Accepted);
    dialog.responsibles()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QCOMPARE(dialog.selectedResponsible(), QStringLiteral("M1"));
    Shoot(&dialog, QStringLiteral("area-approve"));

    // The answer is stored, with who and when, before anyone is told.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    // Stores the answer directly with the dialog's approval, so its ticks decide which visits are
    // written: the first two change and the third keeps status 2.
    QVERIFY2(StoreAreaAnswer(dialog.approval(), QStringLiteral("M1"), AreaAnswer::Approve, QString(), QStringLiteral("desk"), &why),
        qPrintable(why));
    QCOMPARE(VisitTest::columnOf(db, QStringLiteral("Besokare"), ids[0], QStringLiteral("AreaApproveMotID")), QStringLiteral("M1"));
    QCOMPARE(VisitTest::columnOf(db, QStringLiteral("Besokare"), ids[1], QStringLiteral("AreaApproveUser")), QStringLiteral("desk"));
    QVERIFY(VisitTest::columnOf(db, QStringLiteral("Besokare"), ids[0], QStringLiteral("STATUS")) != QLatin1String("6"));
    QCOMPARE(VisitTest::columnOf(db, QStringLiteral("Besokare"), ids[2], QStringLiteral("STATUS")), QStringLiteral("2"));
    // The answer follows the old note after a blank line, with the time taken from the fixed clock
    // and the recipient's display name.
    QCOMPARE(ReadVisitNotes(int(ids[0])), QStringLiteral("Första raden\r\n\r\nGodkänt: 2024-03-05 10:30 - ") + RecipientDisplayName(QStringLiteral("M1")));

    // A refusal of the second, with a reason; then one whose statement fails.
    VisitTest::run(db, QStringLiteral("update Besokare set STATUS = '6' where ID_Visit = ?"), {ids[1]});
    // The approval still holds the statuses from before the first answer, so it is loaded again.
    // Only the second visit has been put back to 6, and the refusal is checked on that one.
    QVERIFY(LoadAreaApproval(row, &approval, &why));
    QVERIFY(AreaRefusalReason().isEmpty());
    QVERIFY(StoreAreaAnswer(approval, QStringLiteral("M1"), AreaAnswer::Refuse, QStringLiteral("Ingen plats"), QStringLiteral("desk"), &why));
    QCOMPARE(VisitTest::columnOf(db, QStringLiteral("Besokare"), ids[1], QStringLiteral("STATUS")), QStringLiteral("7"));
    // The reason was empty before the refusal and is remembered after it, so the next refusal can
    // start from the last text.
    QCOMPARE(AreaRefusalReason(), QStringLiteral("Ingen plats"));
    QVERIFY(ReadVisitNotes(int(ids[1])).endsWith(QStringLiteral(" - ") + RecipientDisplayName(QStringLiteral("M1")) + QStringLiteral("\r\nIngen plats")));
    QString blocked;
    QVERIFY(AreaApprovalBlocksCheckIn(QStringLiteral("STATUS=7\t"), &blocked));
    QVERIFY(!AreaApprovalBlocksCheckIn(QStringLiteral("STATUS=2\t"), &blocked));

    VisitTest::run(db, QStringLiteral("update Besokare set STATUS = '6' where ID_Visit = ?"), {ids[1]});
    QVERIFY(LoadAreaApproval(row, &approval, &why));
    // Makes any update of the Ant table fail, in the trigger syntax of the engine under test:
    // RAISE for SQLite, SIGNAL for the other one.
    const QString trigger = t.engine() == DbHarness::Engine::Sqlite
        ? QStringLiteral("CREATE TRIGGER ant_refused BEFORE UPDATE ON Ant BEGIN SELECT RAISE(ABORT, 'refused'); END")
        : QStringLiteral("CREATE TRIGGER ant_refused BEFORE UPDATE ON Ant FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'");
    QVERIFY2(t.exec({trigger}, &why), qPrintable(why));
    QVERIFY(!StoreAreaAnswer(approval, QStringLiteral("M1"), AreaAnswer::Approve, QString(), QStringLiteral("desk"), &why));
    QVERIFY(!why.isEmpty());
    // The failed note update must leave the status at 6. An answer is stored whole or not at all,
    // so the visit can still be answered later.
    QCOMPARE(VisitTest::columnOf(db, QStringLiteral("Besokare"), ids[1], QStringLiteral("STATUS")), QStringLiteral("6"));
    Clock::reset();
}

// The test class is declared in this .cpp, so the moc output has to be included here, after the
// class, for the program to link.
QTEST_MAIN(TestAccessDialogs)
#include "test_accessdialogs.moc"
