// The Wi-Fi controllers over SSH: the prompt classes, the parsing of the
// controllers' lists, the account lifetimes and the command words; then, on
// the test controllers (access/tests/wifisshcontrollers.py), add, list with
// paging and delete on each kind, the kept session, the pinned host keys, a
// hung controller, the enable password and the trace free of passwords.
#include "access/wifi.h"
#include "access/wifiise.h"
#include "access/wifissh.h"
#include "access/wifissharuba.h"
#include "access/wifisshwlc.h"

#include "foundation/datetext.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Folds the pairs into one record by setting them in turn, so that a test can write an account as
// a single expression.
QString rec(std::initializer_list<std::pair<const char*, QString>> entries)
{
    QString r;
    for (const auto& [k, v] : entries)
        r = SetRecordValue(QString::fromUtf8(k), v, r);
    return r;
}

// An account list is a record of records: each key is a user name, and its value is that user's
// record with semicolons where the tabs would be. The value must be turned back to tabs before a
// field can be looked up. A field that is not there reads as an empty text.
QString fieldOf(const QString& accounts, const QString& name, const char* field)
{
    return GetRecordValue(QString::fromLatin1(field), SemicolonsToTabs(GetRecordValue(name, accounts)));
}

// The test controllers' ports and their control line.
struct SshControllers {
    int wlcPort = 0, arubaPort = 0, controlPort = 0;
    QString user, password;

    // Reads one line of five tab-separated values: the two SSH ports, the control port, the user
    // and the password. QStringList::value() gives an empty text for a missing entry, so a short
    // line leaves controlPort at 0 and the result is false.
    bool open()
    {
        QFile f(qEnvironmentVariable("ZZ_WIFISSH_CONNECTION"));
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QStringList p = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char('\t'));
        wlcPort = p.value(0).toInt();
        arubaPort = p.value(1).toInt();
        controlPort = p.value(2).toInt();
        user = p.value(3);
        password = p.value(4);
        return controlPort > 0;
    }
    // Opens a new connection for each command, sends one line and expects one line of JSON back. A
    // refused connection, a silence of 10 seconds or a broken reply gives an empty object, which
    // the tests then see as zero accounts or logins.
    QJsonObject control(const QString& command) const
    {
        QTcpSocket s;
        s.connectToHost(QStringLiteral("127.0.0.1"), quint16(controlPort));
        if (!s.waitForConnected(5000))
            return {};
        s.write(command.toUtf8() + '\n');
        QByteArray line;
        // TCP may deliver the line in pieces, so reading goes on until the line break has come.
        while (!line.endsWith('\n') && s.waitForReadyRead(10000))
            line += s.readAll();
        return QJsonDocument::fromJson(line).object();
    }
    // Fetches the state anew at each call, so two calls in a row can show what changed between
    // them.
    QJsonObject kind(const QString& kind) const { return control(QStringLiteral("state")).value(kind).toObject(); }
    // Returns the words typed at the controller in the order they came; enablePassword compares
    // both their start and their end.
    QStringList received(const QString& kind) const
    {
        QStringList out;
        // The explicit this is needed because the parameter has the same name as the method and
        // hides it.
        for (const QJsonValue& v : this->kind(kind).value(QStringLiteral("received")).toArray())
            out << v.toString();
        return out;
    }
    // Writes the connection fields over the extra record, so extra can add a field such as
    // LogoutTime but cannot change the host or the login.
    QString settings(int kind, const QString& extra = QString()) const
    {
        QString r = extra;
        r = SetRecordValue(QStringLiteral("System"), kind == WifiAruba ? QStringLiteral("Aruba") : QStringLiteral("Cisco"), r);
        r = SetRecordValue(QStringLiteral("Host"), QStringLiteral("127.0.0.1"), r);
        r = SetRecordValue(QStringLiteral("Port"), QString::number(kind == WifiAruba ? arubaPort : wlcPort), r);
        r = SetRecordValue(QStringLiteral("UserID"), user, r);
        return SetRecordValue(QStringLiteral("Password"), password, r);
    }
};

// Gives the same two rows to every test that must behave alike on both kinds. The cast to int
// matches the column type, which QFETCH requires.
void addKindRows()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("wlc") << int(WifiCisco);
    QTest::newRow("aruba") << int(WifiAruba);
}

// These words are the keys of the controllers' state and the names used in the control commands,
// so they must match the Python side.
QString kindName(int kind)
{
    return kind == WifiAruba ? QStringLiteral("aruba") : QStringLiteral("wlc");
}

// Answers the host-key question as told and records every question.
class KeyPrompter : public Prompter {
public:
    // Read at each question, so a test can refuse the first contact and accept the next without a
    // new prompter.
    int keyAnswer = IDYES;
    QList<PromptQuestion> asked;
    // Counts by the exact caption, with each comparison adding 0 or 1. If the caption in the
    // program changes, both this count and the answer in ask() stop recognising the question.
    int keyQuestions() const
    {
        int n = 0;
        for (const auto& q : asked)
            n += q.caption == QStringLiteral("Okänd värdnyckel");
        return n;
    }
    // A question other than the host key one is recorded and answered with OK, so no test waits
    // for a user.
    int ask(const PromptQuestion& q) override
    {
        asked << q;
        return q.caption == QStringLiteral("Okänd värdnyckel") ? keyAnswer : IDOK;
    }
};

} // namespace

class TestWifiSsh : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    SshControllers server_;
    // Without the test controllers only the tests that need them are skipped; those on parsing and
    // command words still run.
    bool haveServer_ = false;
    KeyPrompter prompter_;
    // What the list dialog got and what it is told to delete.
    QString listed_;
    // The value -1 is no controller kind and means that the list dialog has not been called.
    int listedKind_ = -1;
    // A name here makes the list hook delete that user; when empty, the hook only records the
    // list.
    QString deleteFromList_;
    bool deletedFromList_ = false;

    // Gives an empty text when the file cannot be read, so traceWithoutPasswords checks for
    // expected lines before it checks for missing ones.
    QString trace() const
    {
        QFile f(dir_.filePath(QStringLiteral("wifilog.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Replaces the settings and the switches together. Leaving out the last argument gives the
    // defaults, so a switch from an earlier test does not stay on.
    void use(int kind, const QString& extra = QString(), WifiSwitches switches = {})
    {
        SetWifiSettings(server_.settings(kind, extra));
        SetWifiSwitches(switches);
    }
    // The default end is the day after the fixed clock. Given without a time it means 23:59:59
    // that day, which is the end accounts() looks for on the controllers.
    static QString guest(const QString& id, const QString& password, const QString& giltTom = QStringLiteral("2026-12-18"))
    {
        return rec({ { "username", QStringLiteral("guest") + id }, { "password", password }, { "GiltTom", giltTom } });
    }
    // Goes the user's way through ShowWifiUsers(), which calls the hook installed in
    // initTestCase(). The stored list and kind are cleared first, so a call that never reaches the
    // hook cannot pass on the result of an earlier one.
    bool list(int kind, QString* accounts)
    {
        listed_.clear();
        listedKind_ = -1;
        const bool shown = ShowWifiUsers();
        *accounts = listed_;
        return shown && listedKind_ == kind;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        SetAppFolder(dir_.path());
        QFile log(dir_.filePath(QStringLiteral("wifilog.txt")));
        QVERIFY(log.open(QIODevice::WriteOnly));
        Prompt::install(&prompter_);
        // The answer is kept and not checked with QVERIFY, because a run without controllers is
        // allowed.
        haveServer_ = server_.open();
        // Both kinds are registered here, and use() chooses between them through the System field.
        // For WifiCisco the installed class is the ISE one; with these settings its accounts are
        // expected on the wireless LAN controller.
        InstallWifiController(WifiCisco, std::make_shared<CiscoIseController>());
        InstallWifiController(WifiAruba, std::make_shared<ArubaController>());
        WifiSshUiHooks hooks;
        // Takes the place of the list dialog. The list is stored before the deletion, so
        // accounts() still counts the user it deletes. The delete function is called inside the
        // hook, while the one that opened the dialog is still running.
        hooks.showUsers = [this](int kind, const QString& accounts, const WifiSshDeleteFn& deleteUser) {
            listedKind_ = kind;
            listed_ = accounts;
            if (!deleteFromList_.isEmpty())
                deletedFromList_ = deleteUser(deleteFromList_);
        };
        InstallWifiSshUiHooks(hooks);
    }
    // The sessions go first, while the controllers and the prompter are still installed. The
    // prompter and the hook both point into this object, so they are removed before it is
    // destroyed.
    void cleanupTestCase()
    {
        FreeWifiSshSessions();
        Prompt::install(nullptr);
        InstallWifiController(WifiCisco, nullptr);
        InstallWifiController(WifiAruba, nullptr);
        InstallWifiSshUiHooks({});
    }
    void init()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
        prompter_.asked.clear();
        prompter_.keyAnswer = IDYES;
        deleteFromList_.clear();
        deletedFromList_ = false;
        // Undoes the short limits that hungController sets, which could otherwise make the slower
        // tests fail.
        SetWifiSshLimits({});
        // A session kept from the previous test would save a login and spoil the counts. The
        // sessions are closed before the reset, so that each test begins with none open.
        FreeWifiSshSessions();
        if (haveServer_)
            server_.control(QStringLiteral("reset"));
    }
    void cleanup() { Clock::reset(); }

    // --- replies and lists ------------------------------------------------------

    void promptClasses_data()
    {
        // Each row is a reply as read so far and the class it must get. The class tells the reader
        // whether the reply is complete and what the controller wants next.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("expected");
        // Blanks after the prompt sign are allowed, so the prompt cannot be found by comparing the
        // last character alone.
        QTest::newRow("wlc command prompt") << int(WifiCisco) << "show x\r\n\r\n(Cisco Controller) >  " << int(WlcCommandPrompt);
        QTest::newRow("wlc more") << int(WifiCisco) << "a\r\n--More-- or (q)uit" << int(WlcMorePrompt);
        QTest::newRow("wlc next entries") << int(WifiCisco) << "Would you like to display the next 15 entries? (y/n) " << int(WlcNextEntries);
        // Any question with (y/n), in either case, falls in the same class as the question about
        // more entries.
        QTest::newRow("wlc any (y/n)") << int(WifiCisco) << "Are you sure? (Y/N)" << int(WlcNextEntries);
        QTest::newRow("wlc user, any case") << int(WifiCisco) << "(Cisco Controller)\r\nuser: " << int(WlcUserPrompt);
        QTest::newRow("wlc password") << int(WifiCisco) << "Password:" << int(WlcPasswordPrompt);
        // This reply also ends in the command prompt, so the usage text must be looked for first.
        // Otherwise a refused delete would look like a finished command.
        QTest::newRow("wlc delete usage") << int(WifiCisco)
                                          << "Incorrect input! Use 'config netuser delete <username/wlan-id> <username>/<WLAN ID>'\r\n(Cisco Controller) >"
                                          << int(WlcDeleteUsage);
        // An echoed command without a prompt is not a complete reply, and the reader has to go on
        // waiting.
        QTest::newRow("wlc unfinished") << int(WifiCisco) << "config netuser add guest1" << int(WlcNoPrompt);
        QTest::newRow("aruba privileged") << int(WifiAruba) << "\r\n(aruba-mc) #" << int(ArubaCommandPrompt);
        QTest::newRow("aruba plain") << int(WifiAruba) << "(aruba-mc) >" << int(ArubaCommandPrompt);
        QTest::newRow("aruba more") << int(WifiAruba) << "line\r\n" + kArubaMorePrompt << int(ArubaMore);
        QTest::newRow("aruba password") << int(WifiAruba) << "enable\r\nPassword:" << int(ArubaPasswordPrompt);
        // Output that ends in a line break but shows no prompt is also unfinished.
        QTest::newRow("aruba unfinished") << int(WifiAruba) << "User Summary\r\n" << int(ArubaNoPrompt);
    }
    void promptClasses()
    {
        QFETCH(int, kind);
        QFETCH(QString, reply);
        QFETCH(int, expected);
        // Each kind has its own function and its own set of values, so the expected number has a
        // meaning only together with the kind.
        QCOMPARE(kind == WifiAruba ? ClassifyPrompt(reply) : GetShhConMode(reply), expected);
    }

    void wlcSummaryPages()
    {
        // The controller repeats the title and the column heads on every page, so the parser must
        // find the rows below them each time and not take the heads for users.
        const QString head = QStringLiteral(
            "\r\nNumber of Net Users.............................. 3\r\n\r\n"
            "User Name                 WLAN Id User Type  Lifetime                         Description\r\n"
            "------------------------- ------- ----------   --------------------------------\r\n");
        // Pads the cells to 25, 7, 10 and 32 characters, the widths of the columns in the header.
        // The lifetime has blanks inside, so a row cannot be split at blanks alone.
        const auto line = [](const char* name, const char* lifetime, const char* description) {
            return QStringLiteral("%1 %2 %3 %4 %5\r\n")
                .arg(QString::fromLatin1(name).leftJustified(25), QStringLiteral("3").leftJustified(7),
                    QStringLiteral("guest").leftJustified(10), QString::fromLatin1(lifetime).leftJustified(32),
                    QString::fromLatin1(description));
        };
        // The first page ends with the pager's question and no blank lines.
        const QString page1 = head + line("guest1", "1 days 2 hrs 3 mins 4 secs", "Asa_Berg") + line("guest2", "Unlimited", "x")
            + QStringLiteral("--More-- or (q)uit");
        // The last page ends with blank lines and the command prompt, which must not become
        // accounts. It also lists guest2 once more, with a new lifetime.
        const QString page2 = head + line("guest2", "0 days 10 hrs 0 mins 59 secs", "vmVisitor") + QStringLiteral("\r\n\r\n\r\n(Cisco Controller) >");
        // Pages are parsed one at a time: the accounts found so far go in and come back with those
        // of the new page.
        const QString accounts = ParseNetuserSummary(page2, ParseNetuserSummary(page1, QString()));
        QCOMPARE(RecordKeys(accounts), QStringLiteral("guest1\tguest2"));
        // The words "1 days 2 hrs 3 mins 4 secs" become "1 02:03:04", days first and the rest in
        // two digits, which is the form NetuserValidTo() reads.
        QCOMPARE(fieldOf(accounts, QStringLiteral("guest1"), "LifetimeConv"), QStringLiteral("1 02:03:04"));
        QCOMPARE(fieldOf(accounts, QStringLiteral("guest1"), "WLanID"), QStringLiteral("3"));
        QCOMPARE(fieldOf(accounts, QStringLiteral("guest1"), "Description"), QStringLiteral("Asa_Berg"));
        // The later line of a name replaces the earlier one.
        QCOMPARE(fieldOf(accounts, QStringLiteral("guest2"), "LifetimeConv"), QStringLiteral("0 10:00:59"));
        // Output without the column heads leaves the accounts as they were, so an odd page does
        // not lose those already read.
        QCOMPARE(ParseNetuserSummary(QStringLiteral("no header\r\n(Cisco Controller) >"), accounts), accounts);
    }

    // conv is the lifetime in the converted form that the list parser gives, and validTo is the
    // creation time plus that lifetime.
    void wlcDetailTimes_data()
    {
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("conv");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("validTo");
        // 09:30:00 on the 17th plus one day and 02:03:04 is 11:33:04 on the 18th.
        QTest::newRow("days and time") << "Thu Dec 17 09:30:00 2026" << "1 02:03:04" << "2026-12-17 09:30:00" << "2026-12-18 11:33:04";
        // A one-digit day has two blanks before it, so the parts cannot be taken at fixed single
        // blanks. One second added to 23:59:59 must also move the date.
        QTest::newRow("one-digit day") << "Mon Mar  2 23:59:59 2026" << "0 00:00:01" << "2026-03-02 23:59:59" << "2026-03-03 00:00:00";
        // An unknown month name is read as January instead of failing, and an empty lifetime gives
        // no end of validity.
        QTest::newRow("unknown month") << "Thu Xyz 17 09:30:00 2026" << "" << "2026-01-17 09:30:00" << "";
    }
    void wlcDetailTimes()
    {
        QFETCH(QString, startTime);
        QFETCH(QString, conv);
        QFETCH(QString, created);
        QFETCH(QString, validTo);
        // Puts the time between other lines, with the dots the controller fills its labels with,
        // so the parser has to find the right label and stop at the line break.
        const QString output = QStringLiteral("User Name.......... guest1\r\nStart Time....................................... ")
            + startTime + QStringLiteral("\r\nDescription... x\r\n\r\n(Cisco Controller) >");
        QCOMPARE(ParseNetuserStartTime(output), created);
        QCOMPARE(NetuserValidTo(created, conv), validTo);
        // Without the Start Time label the result is empty, which is what a reply about an unknown
        // user gives.
        QCOMPARE(ParseNetuserStartTime(QStringLiteral("User does not exist\r\n(Cisco Controller) >")), QString());
    }

    void arubaList()
    {
        // The heads set the columns: E-Mail begins at offset 25 and Expiry at 33. Both users lack
        // an address, and only the position tells that empty cell from the next one, so the rows
        // below must keep their exact blanks.
        const QString header = QStringLiteral("Name    Password  Role   E-Mail  Expiry            Status  Sponsor-Name");
        const QString reply = QStringLiteral("show local-userdb\r\n\r\nUser Summary\r\n------------\r\n") + header
            + QStringLiteral("\r\n----    --------  ----   ------  ------            ------  ------------\r\n"
                             "guest1  ********  guest          7/3/2026 9:05     Active  admin\r\n")
            + kArubaPageErase
            + QStringLiteral("nodate  ********  guest                                    admin\r\n\nUser Entries: 2\r\n\r\n(aruba-mc) #");
        // Joined pages lose their erase sequences before they are parsed.
        const QString accounts = ParseArubaUserList(QString(reply).remove(kArubaPageErase));
        // The dashes under the heads and the "User Entries" line must not turn into users.
        QCOMPARE(RecordKeys(accounts), QStringLiteral("guest1\tnodate"));
        // The controller writes the month first and without leading zeros, so 7/3/2026 is the 3rd
        // of July. The text as it was sent is kept in Lifetime.
        QCOMPARE(fieldOf(accounts, QStringLiteral("guest1"), "ValidTo"), QStringLiteral("2026-07-03 09:05"));
        QCOMPARE(fieldOf(accounts, QStringLiteral("guest1"), "Lifetime"), QStringLiteral("7/3/2026 9:05"));
        QCOMPARE(fieldOf(accounts, QStringLiteral("guest1"), "UserType"), QStringLiteral("guest"));
        QCOMPARE(fieldOf(accounts, QStringLiteral("guest1"), "Status"), QStringLiteral("Active"));
        // Compares the whole record: cells that are empty in the list leave no field at all, and
        // the stored password column is not taken over.
        QCOMPARE(SemicolonsToTabs(GetRecordValue(QStringLiteral("nodate"), accounts)), QStringLiteral("UserType=guest\t"));
        // A refused command gives no accounts and no error of its own.
        QCOMPARE(ParseArubaUserList(QStringLiteral("show local-userdb\r\n% Parse error\r\n(aruba-mc) #")), QString());
        // Written with the month first like the list, but padded to two digits and without
        // seconds, so 23:59:59 becomes 23:59.
        QCOMPARE(ArubaExpiryText(QDateTime(QDate(2025, 7, 31), QTime(23, 59, 59))), QStringLiteral("07/31/2025 23:59"));
        // The rows of the list dialog: Aruba shows the status where the controller has no description.
        const QList<QStringList> rows = WifiSshUserRows(WifiAruba, accounts);
        // Using value(0) gives an empty row if there are none, so the comparison fails in the
        // ordinary way instead of stopping the program. The empty cells are the columns for which
        // this kind has no value.
        QCOMPARE(rows.value(0), (QStringList { "guest1", "", "guest", "", "2026-07-03 09:05", "Active", "7/3/2026 9:05" }));
    }

    void lifetime_data()
    {
        QTest::addColumn<QString>("giltTom");
        QTest::addColumn<QString>("lifetime");
        QTest::addColumn<qint64>("seconds");
        // The clock stands at 2026-12-17 09:30:00.
        const qint64 toMidnight = 14 * 3600 + 29 * 60 + 59;
        // A date alone is read as midnight, which has passed at 09:30. The account then lasts to
        // 23:59:59 today, that is 14 h 29 min 59 s or 52199 seconds.
        QTest::newRow("today without time is past: end of today") << "2026-12-17" << "" << toMidnight;
        // For a past or missing end a lifetime of 24h, in either case, gives 86400 seconds counted
        // from now.
        QTest::newRow("today without time is past: 24h") << "2026-12-17" << "24H" << qint64(86400);
        QTest::newRow("past") << "2026-12-01 10:00" << "" << toMidnight;
        QTest::newRow("empty, 24h") << "" << "24h" << qint64(86400);
        // An end still to come wins over the lifetime setting: one day and 52199 seconds, 138599
        // in all.
        QTest::newRow("future day ends 23:59:59") << "2026-12-18" << "24h" << qint64(86400) + toMidnight;
        // An end with a time is used exactly: from 09:30 to 12:00 is 9000 seconds.
        QTest::newRow("later today with time") << "2026-12-17 12:00" << "" << qint64(2 * 3600 + 30 * 60);
        // A text that is no date is treated like a missing one and is not an error.
        QTest::newRow("unreadable") << "snart" << "" << toMidnight;
    }
    void lifetime()
    {
        QFETCH(QString, giltTom);
        QFETCH(QString, lifetime);
        QFETCH(qint64, seconds);
        // The present time is passed in, so the function depends on its arguments and not on when
        // the test runs.
        QCOMPARE(GuestLifetimeSeconds(giltTom, lifetime, Clock::currentDateTime()), seconds);
    }

    // The description is sent as one word of a command line. Blanks become underscores and Swedish
    // letters lose their marks, so that it stays one word.
    void commandWords_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("sent");
        QTest::newRow("blanks and Swedish letters") << "Åsa Öberg på besök" << "Asa_Oberg_pa_besok";
        // Forty characters are cut to 31 and a full stop is added, which makes 32.
        QTest::newRow("40 characters") << QString(40, QLatin1Char('d')) << QString(31, QLatin1Char('d')) + ".";
        // A line break would end the command and let the rest be read as a new one. The CR and the
        // LF each become an underscore, hence two in a row after the x.
        QTest::newRow("a second command") << "x\r\nconfig netuser delete guest1" << "x__config_netuser_delete_guest1";
        // An empty description would leave a gap in the command, so a fixed word takes its place.
        QTest::newRow("empty") << "" << "vmVisitor";
    }
    void commandWords()
    {
        QFETCH(QString, description);
        QFETCH(QString, sent);
        QCOMPARE(WlcDescription(description), sent);
        // Ties the two functions together: whatever WlcDescription() returns must also be accepted
        // as a single word.
        QVERIFY(IsSafeCliToken(WlcDescription(description)));
    }

    void safeWords()
    {
        QVERIFY(IsSafeCliToken(QStringLiteral("guest57")));
        // A word is refused when it is empty or holds a blank, a line break, a semicolon or a #,
        // the last even at its very end.
        for (const char* bad : { "", "Ab cd", "pw\r", "a\nb", "x;y", "Ab12#" })
            QVERIFY2(!IsSafeCliToken(QString::fromLatin1(bad)), bad);
        // A login answer is a whole line: anything but a line break or another control character.
        QVERIFY(IsSafeCliLine(QStringLiteral("Pa$$ w0rd!#")));
        // A line break would send a second line after the answer, and the tab in the next line is
        // refused as a control character.
        QVERIFY(!IsSafeCliLine(QStringLiteral("pw\renable")));
        QVERIFY(!IsSafeCliLine(QStringLiteral("pw\tx")));
        // Two rules work at once: the word after "password" is hidden although Xy12 is not in the
        // list, and a listed word is hidden wherever it stands. Both become eight asterisks, so
        // the length does not show.
        QCOMPARE(MaskCliText(QStringLiteral("local-userdb add username g1 password Xy12 role guest; echo Q9w"), { QStringLiteral("Q9w") }),
            QStringLiteral("local-userdb add username g1 password ******** role guest; echo ********"));
    }

    // --- the test controllers ---------------------------------------------------------

    void accounts_data()
    {
        // The second row has the controller refuse the older form of the delete command, so the
        // client must find the new one from the reply.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("newDeleteSyntax");
        QTest::newRow("wireless LAN controller") << int(WifiCisco) << false;
        QTest::newRow("wireless LAN controller, new delete syntax") << int(WifiCisco) << true;
        QTest::newRow("Aruba") << int(WifiAruba) << false;
    }
    // Follows one account through create, create again, list and delete. On the wireless LAN
    // controller that takes three logins, one for each create and one for the list with its
    // delete, while Aruba manages with one.
    void accounts()
    {
        if (!haveServer_)
            QSKIP("no test SSH controllers (run through ctest)");
        QFETCH(int, kind);
        QFETCH(bool, newDeleteSyntax);
        const QString k = kindName(kind);
        server_.control(QStringLiteral("seed %1 7").arg(k));
        // Seven seeded users and guest57 make eight, so pages of three or four rows force the
        // client to answer the pager.
        server_.control(QStringLiteral("set %1 pagesize %2").arg(k).arg(kind == WifiAruba ? 4 : 3));
        server_.control(QStringLiteral("set wlc newsyntax %1").arg(newDeleteSyntax ? 1 : 0));
        use(kind);

        QString account = guest(QStringLiteral("57"), QStringLiteral("Abcd1234"));
        // Forty characters is more than WlcDescription() lets through whole, so the create has to
        // work with a shortened text.
        account = SetRecordValue(QStringLiteral("Description"), QString(40, QLatin1Char('d')), account);
        QVERIFY2(CreateWifiUser(account, false), qPrintable(WifiLastError()));
        // The create writes the granted end back into the account, so the caller need not work it
        // out from GiltTom.
        QVERIFY(GetRecordValue(QStringLiteral("ValidTo"), account).startsWith(QLatin1String("2026-12-18 23:59")));
        // A name that exists is deleted and made again with the new password.
        QString again = guest(QStringLiteral("57"), QStringLiteral("Efgh5678"));
        QVERIFY2(CreateWifiUser(again, false), qPrintable(WifiLastError()));

        // Read from the controller itself, so the new password is known to have replaced the old
        // one there.
        QJsonObject made = server_.kind(k).value(QStringLiteral("accounts")).toObject().value(QStringLiteral("guest57")).toObject();
        QCOMPARE(made.value(QStringLiteral("password")).toString(), QStringLiteral("Efgh5678"));
        if (kind == WifiAruba) {
            // Aruba is sent a date and time without seconds, while the other kind is sent a number
            // of seconds.
            QCOMPARE(made.value(QStringLiteral("expiry")).toString(), QStringLiteral("12/18/2026 23:59"));
        } else {
            // Counts from the fixed clock to 23:59:59 on the next day: 86400 + 52199 = 138599
            // seconds.
            QCOMPARE(made.value(QStringLiteral("lifetime")).toInt(), 86400 + 14 * 3600 + 29 * 60 + 59);
            // The first create's description was refused, so it went again as vmVisitor.
            QCOMPARE(made.value(QStringLiteral("description")).toString(), QStringLiteral("vmVisitor"));
        }

        // All eight accounts, read over several pages.
        deleteFromList_ = QStringLiteral("guest57");
        QString accounts;
        QVERIFY2(list(kind, &accounts), qPrintable(WifiLastError()));
        // Seven seeds and guest57. The hook stored the list before deleting, so the deleted user
        // is still counted.
        QCOMPARE(TabFieldCount(accounts), 8);
        for (int i = 1; i <= 7; ++i)
            QVERIFY2(RecordHasKey(QStringLiteral("seed%1").arg(i, 2, 10, QLatin1Char('0')), accounts), qPrintable(accounts));
        if (kind == WifiAruba) {
            QCOMPARE(fieldOf(accounts, QStringLiteral("guest57"), "ValidTo"), QStringLiteral("2026-12-18 23:59"));
            // The user seed03 has no expiry on the controller and must be listed without an end,
            // not with an invented one.
            QCOMPARE(fieldOf(accounts, QStringLiteral("seed03"), "ValidTo"), QString());
        } else {
            QVERIFY(!fieldOf(accounts, QStringLiteral("seed07"), "Created").isEmpty());
            const QDateTime created = FromDateTimeValue(ParseIsoDateTime(fieldOf(accounts, QStringLiteral("seed07"), "Created")));
            const QDateTime validTo = FromDateTimeValue(ParseIsoDateTime(fieldOf(accounts, QStringLiteral("seed07"), "ValidTo")));
            // The user seed07 lives for seven hours. Two minutes of difference are allowed, since
            // the times come from the controller and not from the fixed clock.
            QVERIFY(qAbs(created.secsTo(validTo) - 7 * 3600) < 120);
        }

        // The delete from the list went through the same session.
        QVERIFY(deletedFromList_);
        // The hook's result is only what the client reported; this asks the controller whether the
        // user is really gone.
        QVERIFY(!server_.kind(k).value(QStringLiteral("accounts")).toObject().contains(QStringLiteral("guest57")));
        if (kind == WifiAruba) {
            // Only the user name is filled in, so a delete may not need any other field. It has to
            // be a variable because the call takes an account it can change.
            QString seeded = rec({ { "username", QStringLiteral("seed01") } });
            QVERIFY(DeleteWifiUser(seeded, false));
            QVERIFY(!server_.kind(k).value(QStringLiteral("accounts")).toObject().contains(QStringLiteral("seed01")));
        }
        // Aruba keeps its session; the controller closes it after each create without LogoutTime.
        QCOMPARE(server_.kind(k).value(QStringLiteral("logins")).toInt(), kind == WifiAruba ? 1 : 3);
    }

    // Each row makes two accounts and gives the number of logins that should take: 1 if the
    // session is kept between them, 2 if it is closed.
    void keptSession_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<bool>("freeAfterAdd");
        QTest::addColumn<int>("logins");
        QTest::newRow("wlc without LogoutTime closes") << int(WifiCisco) << "" << false << 2;
        // The extra text is itself a record, so the tab ends the LogoutTime field before
        // settings() adds the others.
        QTest::newRow("wlc with LogoutTime keeps") << int(WifiCisco) << "LogoutTime=5\t" << false << 1;
        QTest::newRow("aruba keeps") << int(WifiAruba) << "" << false << 1;
        QTest::newRow("aruba free after add") << int(WifiAruba) << "" << true << 2;
    }
    // The controller's login count is the measure here, because both creates succeed whether or
    // not the session is kept.
    void keptSession()
    {
        if (!haveServer_)
            QSKIP("no test SSH controllers (run through ctest)");
        QFETCH(int, kind);
        QFETCH(QString, extra);
        QFETCH(bool, freeAfterAdd);
        QFETCH(int, logins);
        WifiSwitches switches;
        switches.arubaFreeAfterSetUser = freeAfterAdd;
        use(kind, extra, switches);
        for (const char* id : { "1", "2" }) {
            QString account = guest(QString::fromLatin1(id), QStringLiteral("Pw12ab34"));
            QVERIFY2(CreateWifiUser(account, true), qPrintable(WifiLastError()));
        }
        QCOMPARE(server_.kind(kindName(kind)).value(QStringLiteral("accounts")).toObject().size(), 2);
        QCOMPARE(server_.kind(kindName(kind)).value(QStringLiteral("logins")).toInt(), logins);
        // A session the controller ended is opened again.
        if (logins == 1) {
            // The controller ends the connection while the client still counts on it. The next
            // create must notice that and log in again, which makes two logins in all.
            server_.control(QStringLiteral("drop %1").arg(kindName(kind)));
            QString account = guest(QStringLiteral("3"), QStringLiteral("Pw12ab34"));
            QVERIFY2(CreateWifiUser(account, true), qPrintable(WifiLastError()));
            QCOMPARE(server_.kind(kindName(kind)).value(QStringLiteral("logins")).toInt(), 2);
        }
    }

    // The pinning must work alike for both kinds, so the rows are the shared ones.
    void hostKeys_data() { addKindRows(); }
    void hostKeys()
    {
        if (!haveServer_)
            QSKIP("no test SSH controllers (run through ctest)");
        QFETCH(int, kind);
        // Other tests answer yes to the key question and so leave pins behind. With such a pin the
        // first contact would not ask at all.
        QFile::remove(WifiKnownHostsFile());
        use(kind);
        QString accounts, error;

        // First contact, not confirmed: nothing is typed at the controller.
        prompter_.keyAnswer = IDNO;
        QVERIFY(!SshGetUsersFor(kind, &accounts, &error));
        QVERIFY2(error.contains(QStringLiteral("godkändes inte")), qPrintable(error));
        QCOMPARE(prompter_.keyQuestions(), 1);
        // The question must show the key's fingerprint, which is what the user has to compare
        // before answering.
        QVERIFY(prompter_.asked.value(0).text.contains(QLatin1String("SHA256:")));
        // No login was counted and no file made, so a refusal comes before the password is sent
        // and leaves nothing stored.
        QCOMPARE(server_.kind(kindName(kind)).value(QStringLiteral("logins")).toInt(), 0);
        QVERIFY(!QFile::exists(WifiKnownHostsFile()));

        // Confirmed: pinned, and not asked again.
        prompter_.keyAnswer = IDYES;
        QVERIFY2(SshGetUsersFor(kind, &accounts, &error), qPrintable(error));
        // Closes the session so that the next list makes a new connection; otherwise the second
        // call would never look at the pin.
        FreeWifiSshSessions();
        QVERIFY2(SshGetUsersFor(kind, &accounts, &error), qPrintable(error));
        // One question was refused and one accepted. The third connection must add none.
        QCOMPARE(prompter_.keyQuestions(), 2);
        QFile pins(WifiKnownHostsFile());
        QVERIFY(pins.open(QIODevice::ReadOnly));
        // Keeps the file's bytes, to show later that a changed key did not alter them.
        const QByteArray pinned = pins.readAll();
        // The port is part of the entry, in the bracketed form that known-hosts files use, so two
        // controllers on one address get separate pins.
        QVERIFY(pinned.contains(QStringLiteral("[127.0.0.1]:%1").arg(kind == WifiAruba ? server_.arubaPort : server_.wlcPort).toLatin1()));
        // The same QFile is opened again further down, and open() fails on a file that is already
        // open.
        pins.close();

        // The controller's key changed: refused without a question, the pin kept.
        server_.control(QStringLiteral("rekey"));
        FreeWifiSshSessions();
        // Counts from here, so the check below is about new logins and not about those made so
        // far.
        const int before = server_.kind(kindName(kind)).value(QStringLiteral("logins")).toInt();
        QVERIFY(!SshGetUsersFor(kind, &accounts, &error));
        QVERIFY2(error.contains(QStringLiteral("har ändrats")), qPrintable(error));
        QVERIFY(error.contains(QLatin1String("127.0.0.1")));
        // A changed key is refused outright: the user is not asked, although the prompter would
        // have answered yes.
        QCOMPARE(prompter_.keyQuestions(), 2);
        QCOMPARE(server_.kind(kindName(kind)).value(QStringLiteral("logins")).toInt(), before);
        QVERIFY(pins.open(QIODevice::ReadOnly));
        QCOMPARE(pins.readAll(), pinned);
        // The pin belongs to the key from before the change, and would make a later test refuse
        // the controller.
        QFile::remove(WifiKnownHostsFile());
    }

    // The two modes stop at different stages. With "hang" the session opens but a command gets no
    // answer, while with "silent" no SSH connection comes about, and the error text must tell them
    // apart.
    void hungController_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("wlc no reply to a command") << int(WifiCisco) << "hang" << "svarade inte inom";
        QTest::newRow("wlc silent at connect") << int(WifiCisco) << "silent" << "Ingen SSH-anslutning";
        QTest::newRow("aruba no reply to a command") << int(WifiAruba) << "hang" << "svarade inte inom";
        QTest::newRow("aruba silent at connect") << int(WifiAruba) << "silent" << "Ingen SSH-anslutning";
    }
    void hungController()
    {
        if (!haveServer_)
            QSKIP("no test SSH controllers (run through ctest)");
        QFETCH(int, kind);
        QFETCH(QString, mode);
        QFETCH(QString, expected);
        // Cuts both waits to 1.5 seconds, so a row takes a few seconds and not the ordinary
        // limits. init() puts those back before the next row.
        WifiSshLimits limits;
        limits.connectMs = 1500;
        limits.replyMs = 1500;
        SetWifiSshLimits(limits);
        use(kind);
        // Set before the first contact, because the silent mode already has to apply while
        // connecting.
        server_.control(QStringLiteral("set %1 mode %2").arg(kindName(kind), mode));
        QString account = guest(QStringLiteral("9"), QStringLiteral("Pw12ab34"));
        QVERIFY(!CreateWifiUser(account, true));
        QVERIFY2(WifiLastError().contains(expected), qPrintable(WifiLastError()));
        // Nothing of the hung session is kept: the next create succeeds.
        server_.control(QStringLiteral("set %1 mode ok").arg(kindName(kind)));
        QVERIFY2(CreateWifiUser(account, true), qPrintable(WifiLastError()));
    }

    // Both kinds read their replies until a prompt comes, so both must stand the pause.
    void slowReply_data() { addKindRows(); }
    void slowReply()
    {
        if (!haveServer_)
            QSKIP("no test SSH controllers (run through ctest)");
        QFETCH(int, kind);
        // Each answer comes a pause after the echo of its command: still one reply.
        use(kind);
        server_.control(QStringLiteral("seed %1 2").arg(kindName(kind)));
        server_.control(QStringLiteral("set %1 mode slow").arg(kindName(kind)));
        QString account = guest(QStringLiteral("8"), QStringLiteral("Pw12ab34"));
        QVERIFY2(CreateWifiUser(account, true), qPrintable(WifiLastError()));
        QString accounts, error;
        QVERIFY2(SshGetUsersFor(kind, &accounts, &error), qPrintable(error));
        // Two seeded users and guest8. A reader that took the echo for the whole reply would
        // return before the list had come.
        QCOMPARE(TabFieldCount(accounts), 3);
    }

    // The start column holds the first words the controller should receive. The word <password> is
    // exchanged for the real one when the test runs.
    void enablePassword_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("privileged");
        QTest::addColumn<QStringList>("start");
        QTest::newRow("wlc: only at the login") << int(WifiCisco) << false << QStringList { "admin", "<password>" };
        QTest::newRow("aruba: only after enable") << int(WifiAruba) << false << QStringList { "enable", "<password>" };
        // With nothing expected at the start, the count further down is 0: the password is never
        // typed in the shell.
        QTest::newRow("aruba without the enable step") << int(WifiAruba) << true << QStringList {};
    }
    void enablePassword()
    {
        if (!haveServer_)
            QSKIP("no test SSH controllers (run through ctest)");
        QFETCH(int, kind);
        QFETCH(bool, privileged);
        QFETCH(QStringList, start);
        // Works on the strings in place, so the list is ready for the comparison with what was
        // received.
        start.replaceInStrings(QStringLiteral("<password>"), server_.password);
        const QString k = kindName(kind);
        WifiSwitches switches;
        // The client's switch and the controller's state must say the same: one leaves out the
        // enable step, the other starts with full rights.
        switches.arubaEnabledNoNeed = privileged;
        use(kind, QString(), switches);
        server_.control(QStringLiteral("set aruba privileged %1").arg(privileged ? 1 : 0));
        // The controller asks "Password:" in the middle of the add.
        server_.control(QStringLiteral("set %1 mode askpassword").arg(k));
        QString account = guest(QStringLiteral("5"), QStringLiteral("Pw12ab34"));
        QVERIFY(!CreateWifiUser(account, true));
        const QStringList received = server_.received(k);
        // Compares only as many words as the row expects, so an empty row passes and is covered by
        // the count that follows.
        QCOMPARE(received.mid(0, start.size()), start);
        // Typed once where a login or enable step asks for it, and not a second time for the
        // question that comes during the add.
        QCOMPARE(received.count(server_.password), start.contains(server_.password) ? 1 : 0);
        // The add command is the last text received, so the question got no words in answer.
        QVERIFY(received.last().startsWith(kind == WifiAruba ? QLatin1String("local-userdb add") : QLatin1String("config netuser add")));
        // Answered with nothing, the controller is still waiting: the session is not used again.
        server_.control(QStringLiteral("set %1 mode ok").arg(k));
        QVERIFY2(CreateWifiUser(account, true), qPrintable(WifiLastError()));
        // The second create begins a new session, so a row that types the password does so once
        // more, making two; the others stay at none.
        QCOMPARE(server_.received(k).count(server_.password), 2 * (start.contains(server_.password) ? 1 : 0));
    }

    // Covers adding, replacing, listing and deleting on both kinds, because each of these writes
    // its own lines to the trace.
    void traceWithoutPasswords()
    {
        if (!haveServer_)
            QSKIP("no test SSH controllers (run through ctest)");
        QFile log(dir_.filePath(QStringLiteral("wifilog.txt")));
        // Empties the trace, so the lines checked for below come from this test and not from an
        // earlier one.
        QVERIFY(log.open(QIODevice::WriteOnly | QIODevice::Truncate));
        log.close();
        const QStringList guestPasswords { QStringLiteral("Trace9pw1"), QStringLiteral("Trace9pw2") };
        for (int kind : { int(WifiCisco), int(WifiAruba) }) {
            use(kind);
            server_.control(QStringLiteral("seed %1 2").arg(kindName(kind)));
            // Both passwords are used for the same name, so the second round deletes guest77 and
            // makes it again, and that path is traced too.
            for (const QString& pw : guestPasswords) {
                QString account = guest(QStringLiteral("77"), pw);
                QVERIFY2(CreateWifiUser(account, false), qPrintable(WifiLastError()));
            }
            QString accounts;
            deleteFromList_ = QStringLiteral("guest77");
            QVERIFY(list(kind, &accounts));
            QVERIFY(deletedFromList_);
        }
        const QString text = trace();
        // One expected line from the client's own steps and one from the commands come first; they
        // show that the text was written and that the password was masked rather than the line
        // left out.
        QVERIFY(text.contains(QLatin1String("SshConSetUser - Send1")));
        QVERIFY(text.contains(QLatin1String("local-userdb add username guest77 password ********")));
        QVERIFY(!text.contains(server_.password));
        // Searches the whole trace, so an echo from the controller counts as much as the client's
        // own lines.
        for (const QString& pw : guestPasswords)
            QVERIFY2(!text.contains(pw), qPrintable(pw));
    }

private:
    // Calls the list functions directly, without ShowWifiUsers(), so that the error text comes
    // back to the test. They work on the current settings, so use() must have been called first.
    static bool SshGetUsersFor(int kind, QString* accounts, QString* error)
    {
        return kind == WifiAruba ? SshGetUsers(WifiSettings(), accounts, error)
                                 : CiscoWlcGetUsers(WifiSettings(), false, accounts, error);
    }
};

// Makes a main() with QCoreApplication, so no display is needed; the dialogs are replaced by the
// prompter and the hook. The moc include below is needed because the class is declared in this
// .cpp file.
QTEST_GUILESS_MAIN(TestWifiSsh)
#include "test_wifissh.moc"
