// The services of the lower layers that the main window's start-up sets up:
// the photo folder and person matching of the imports, the request layer's
// settings, the settings keys, the automatic jobs (the question at start-up,
// the runner behind check-outs, the hourly timer) and the status and
// progress windows of the data layer.
#include <QDate>
#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QApplication>

#include "data/autojobs.h"
#include "data/datahooks.h"
#include "data/dbsettings.h"
#include "data/tableimport.h"
#include "data/upkeep.h"
#include "data/visitstatus.h"
#include "dataroot.h"
#include "desk/desktimers.h"
#include "desk/entry.h"
#include "desk/ui/form1.h"
#include "desk/ui/roadwiring.h"
#include "desk/ui/visitlistarea.h"
#include "access/areas.h"
#include "foundation/datetimevalue.h"
#include "foundation/net/http.h"
#include "foundation/ui/progresswindow.h"
#include "foundation/ui/statuswindow.h"
#include "foundation/ui/tests/dialogtesting.h"
#include "notify/readerports.h"
#include "notify/smtpclient.h"
#include "records/recipientdata.h"
#include "records/ui/recipientregister.h"
#include "records/ui/visitdialoghooks.h"
#include "records/visitentry.h"
#include "windowtesting.h"

ZZ_DIALOG_TESTING(TdlgDispStatus)
ZZ_DIALOG_TESTING(TdlgProgress)

using namespace DeskTest;

namespace {

const QString kQuestionStart = QStringLiteral("Automatiska förändringar i databasen.");

// A visit left checked in two days ago: the automatic check-out's work.
const QString kLeftIn = QStringLiteral("000009");

} // namespace

class TestStartupServices : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void servicesTakeTheirSettings_data();
    void servicesTakeTheirSettings();
    void encryptedValuesReadWithTheKeyFile();
    void pendingJobsAtStartup_data();
    void pendingJobsAtStartup();
    void checkOutsRunTheJobsAfterStartup();
    void hourTimerAimsAtTheNextFullHour_data();
    void hourTimerAimsAtTheNextFullHour();
    void hourlyRunChecksOutInTheBackground();
    void modeArmsNoHourlyTimer();
    void dataLayerMessagesReachTheWindows();
    void roomsGetTheirHooksAndSettings();
    void areasReachTheDataLayer_data();
    void areasReachTheDataLayer();

private:
    std::unique_ptr<DataRoot> root_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<Prompt::Scope> prompterScope_;
    std::unique_ptr<TForm1> start(const QString& arguments = QString());
    void seedLeftInVisit(bool noConfirm);
    int checkedIn(const QString& id) const;
    bool asked(const QString& start) const;
};

void TestStartupServices::init()
{
    root_ = std::make_unique<DataRoot>();
    Prompt::setApplicationTitle(QStringLiteral("Zozuror"));
    prompter_ = std::make_unique<ScriptedPrompter>();
    prompterScope_ = std::make_unique<Prompt::Scope>(prompter_.get());
    root_->writeUsers({ { "anna", "hemligt", "Anna", "0" }, { "batch", "", "Nattjobb", "0" } });
    // Values no start-up would set, so that each check shows the start-up's own.
    SetVisitImageFolder(QStringLiteral("/nowhere/"));
    SetImportPersonMatchFields(QStringLiteral("X"));
    SetHttpSettings({ QStringLiteral("/nowhere.pem"), true, 1, 1 });
    SetAutomaticChangesRunner(nullptr);
    SetAutoJobs(AutoJobSettings());
}

void TestStartupServices::cleanup()
{
    WaitForAutomaticChanges(60000);
    Clock::reset();
    SetAutomaticChangesRunner(nullptr);
    SetVisitImageFolder(QString());
    SetImportPersonMatchFields(QString());
    SetHttpSettings(HttpSettings());
    CloseStatus();
    ProgressClose();
    DeskServiceHooks::install(nullptr);
    prompterScope_.reset();
    prompter_.reset();
    root_.reset();
}

std::unique_ptr<TForm1> TestStartupServices::start(const QString& arguments)
{
    ScriptedLogin login(QStringLiteral("anna"), QStringLiteral("hemligt"));
    auto form = std::make_unique<TForm1>();
    form->setArgumentText(arguments);
    form->FormCreate();
    return form;
}

void TestStartupServices::seedLeftInVisit(bool noConfirm)
{
    // The jobs tell today's visits from older ones by the clock's day: it
    // stands still from here, so that a run across midnight keeps today's
    // visit today (cleanup() lets it run again).
    Clock::setFixed(Clock::currentDateTime());
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
    const QString twoDaysAgo = root_->visitDay().addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
    DbSource = DefaultEmbeddedDatabase();
    OpenDatabase();
    QVERIFY(frmDbLite() && frmDbLite()->isConnected());
    SetSettingsConnection(frmDbLite()->ADOConnection1());
    QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckout"), QStringLiteral("True")));
    QVERIFY(WriteSystemValue(QStringLiteral("AutoCheckoutNoConfirm"),
        noConfirm ? QStringLiteral("True") : QStringLiteral("False")));
    QVERIFY(DataRoot::insert(QStringLiteral("Besokare"),
        { { "ID", kLeftIn }, { "ID_PERSON", kLeftIn }, { "ENAMN", "Ek" },
            { "CHECKIN", twoDaysAgo + " 08:00" }, { "STATUS", "2" } }));
    CloseDatabase();
}

int TestStartupServices::checkedIn(const QString& id) const
{
    return DataRoot::count(
        QStringLiteral("[Besokare]"), QStringLiteral("[ID] = '%1' and [STATUS] = '2'").arg(id));
}

bool TestStartupServices::asked(const QString& start) const
{
    for (const PromptQuestion& q : prompter_->asked()) {
        if (q.text.startsWith(start))
            return true;
    }
    return false;
}

void TestStartupServices::servicesTakeTheirSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("imageFolder"); // below the program folder
    QTest::addColumn<QString>("matchFields");
    QTest::addColumn<QString>("caBundle"); // below the program folder, empty for none
    QTest::addColumn<bool>("plainCredentials");
    QTest::addColumn<int>("connectMs");
    QTest::addColumn<int>("readMs");

    QTest::newRow("defaults") << QByteArray() << "Image/"
                              << "Enamn\tFnamn"
                              << "" << false << 30000 << 60000;
    QTest::newRow("configured") << QByteArray(
        "[S\xf6kv\xe4g]\r\nBild katalog=\\Foton\\\r\n"
        "[Inst\xe4llning]\r\nDESK-04 Kontrollera unik person f\xe4lt=Enamn\tPERSONNR\r\n"
        "[HTTP]\r\nCA bundle file=\\certs\\ca.pem\r\n"
        "Allow credentials over plain http=1\r\n"
        "Connect timeout ms=5000\r\nRead timeout ms=15000\r\n")
                                << "Foton/"
                                << "Enamn\tPERSONNR"
                                << "certs/ca.pem" << true << 5000 << 15000;
    QTest::newRow("older person fields")
        << QByteArray("[Inst\xe4llning]\r\nDESK-04 Kontrollera om person finns f\xe4lt=PERSONNR\r\n")
        << "Image/"
        << "Enamn\tFnamn\tPERSONNR"
        << "" << false << 30000 << 60000;
    QTest::newRow("another workstation's fields")
        << QByteArray("[Inst\xe4llning]\r\nDESK-05 Kontrollera unik person f\xe4lt=PERSONNR\r\n") << "Image/"
        << "Enamn\tFnamn"
        << "" << false << 30000 << 60000;
    // No limit at all would let a silent peer hold the desk forever.
    QTest::newRow("time limits that are none")
        << QByteArray("[HTTP]\r\nConnect timeout ms=0\r\nRead timeout ms=snart\r\n"
                      "Allow credentials over plain http=ja\r\n")
        << "Image/"
        << "Enamn\tFnamn"
        << "" << false << 30000 << 60000;
}

void TestStartupServices::servicesTakeTheirSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, imageFolder);
    QFETCH(QString, caBundle);
    root_->writeIni(ini);
    auto form = start();
    QVERIFY(form->startupComplete());

    QCOMPARE(VisitImageFolder(), ResolvePath(AppFolder() + imageFolder));
    QTEST(ImportPersonMatchFields(), "matchFields");
    const HttpSettings http = CurrentHttpSettings();
    QCOMPARE(http.caBundlePath, caBundle.isEmpty() ? QString() : ResolvePath(AppFolder() + caBundle));
    QTEST(http.allowBasicOverPlainHttp, "plainCredentials");
    QTEST(http.connectTimeoutMs, "connectMs");
    QTEST(http.readTimeoutMs, "readMs");
    // The start-up only reads these keys.
    QCOMPARE(root_->iniBytes(), ini);
}

void TestStartupServices::encryptedValuesReadWithTheKeyFile()
{
    const QString stored = EncryptSetting(QStringLiteral("dbhemligt"));
    QVERIFY(stored.startsWith(QStringLiteral("Encrypted.Hex:")));
    root_->writeIni("[Databas]\r\nL\xf6senord=" + stored.toLatin1() + "\r\n");
    // Keys left from elsewhere: the start-up must take the installation's own.
    SetSettingsKeys(QStringLiteral("00112233445566778899aabbccddeeff"), QStringLiteral("0011223344556677"));
    auto form = start();
    QVERIFY(form->startupComplete());
    QCOMPARE(DeskSettings().databasePassword, QStringLiteral("dbhemligt"));
}

void TestStartupServices::pendingJobsAtStartup_data()
{
    QTest::addColumn<bool>("noConfirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("question");
    QTest::addColumn<int>("leftIn");
    QTest::newRow("confirmed") << false << int(IDYES) << true << 0;
    QTest::newRow("declined") << false << int(IDNO) << true << 1;
    QTest::newRow("no confirmation needed") << true << int(IDNO) << false << 0;
}

void TestStartupServices::pendingJobsAtStartup()
{
    QFETCH(bool, noConfirm);
    QFETCH(int, answer);
    seedLeftInVisit(noConfirm);
    prompter_->setNextAnswer(answer);
    auto form = start();
    QVERIFY(form->startupComplete());
    QTEST(asked(kQuestionStart), "question");
    QTEST(checkedIn(kLeftIn), "leftIn");
    // Today's visit is no work of the job.
    QCOMPARE(checkedIn(QStringLiteral("000001")), 1);
    QVERIFY(AutoJobs().autoCheckout);
}

void TestStartupServices::checkOutsRunTheJobsAfterStartup()
{
    seedLeftInVisit(false);
    prompter_->setNextAnswer(IDNO);
    auto form = start();
    QCOMPARE(checkedIn(kLeftIn), 1);
    // What every check-out and archiving runs after its work.
    QVERIFY(RunAutomaticChangesQuietly());
    QCOMPARE(checkedIn(kLeftIn), 0);
    QCOMPARE(checkedIn(QStringLiteral("000001")), 1);
    // The window's close does not take the runner away: unattended runs end without it.
    form->close();
    QVERIFY(SetAutomaticChangesRunner(nullptr));
}

void TestStartupServices::hourTimerAimsAtTheNextFullHour_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<int>("interval");
    QTest::newRow("just before the hour") << QTime(14, 59, 59, 990) << 20;
    QTest::newRow("on the hour aims at the next one") << QTime(15, 0) << 3600010;
    QTest::newRow("late evening reaches midnight") << QTime(23, 30) << 1800010;
    QTest::newRow("last minute of the day") << QTime(23, 59, 59, 999) << 11;
    QTest::newRow("midnight") << QTime(0, 0) << 3600010;
}

void TestStartupServices::hourTimerAimsAtTheNextFullHour()
{
    QFETCH(QTime, now);
    Clock::setFixed(QDateTime(QDate::currentDate(), now));
    auto form = start();
    QVERIFY(form->startupComplete());
    QVERIFY(hourTimer(*form)->isActive());
    // Past the full hour by this computer's own spread.
    QFETCH(int, interval);
    const int spread = int(HourTimerSpread(ComputerName()));
    QCOMPARE(hourTimer(*form)->interval(), interval + spread);

    // Each run aims the timer again from the time it fires at.
    Clock::setFixed(QDateTime(QDate::currentDate(), QTime(10, 15)));
    form->timHourTimer();
    QVERIFY(WaitForAutomaticChanges(60000));
    QVERIFY(hourTimer(*form)->isActive());
    QCOMPARE(hourTimer(*form)->interval(), 45 * 60 * 1000 + 10 + spread);

    form->close();
    QVERIFY(!hourTimer(*form)->isActive());
}

void TestStartupServices::hourlyRunChecksOutInTheBackground()
{
    seedLeftInVisit(false);
    prompter_->setNextAnswer(IDNO);
    auto form = start();
    QCOMPARE(checkedIn(kLeftIn), 1);
    const int asked = int(prompter_->asked().size());
    QVERIFY(hourTimer(*form)->isActive());
    // The timer firing, as it would an hour later; the window's handler runs first.
    QSignalSpy fired(hourTimer(*form), &QTimer::timeout);
    hourTimer(*form)->start(0);
    QVERIFY(fired.wait());
    QVERIFY(WaitForAutomaticChanges(60000));
    QCOMPARE(checkedIn(kLeftIn), 0);
    QCOMPARE(checkedIn(QStringLiteral("000001")), 1);
    // The background run asks nothing.
    QCOMPARE(int(prompter_->asked().size()), asked);
    QVERIFY(hourTimer(*form)->isActive());
}

void TestStartupServices::modeArmsNoHourlyTimer()
{
    seedLeftInVisit(true);
    Prompt::setUnattended(true);
    auto form = start(QStringLiteral("ImportVisits\tUser=batch"));
    Prompt::setUnattended(false);
    QVERIFY(form->startupComplete());
    QVERIFY(form->selectedMode() != 0);
    QVERIFY(!hourTimer(*form)->isActive());
    // Nor are the pending jobs offered: the mode has work of its own.
    QCOMPARE(checkedIn(kLeftIn), 1);
}

void TestStartupServices::dataLayerMessagesReachTheWindows()
{
    {
        auto form = start();
        QVERIFY(form->startupComplete());
        ProgressHooks& hooks = DataHooks::progress();

        hooks.showStatus(QStringLiteral("Skapar datafält EXTRA3."));
        QVERIFY(StatusWindow());
        QCOMPARE(UiOf(StatusWindow()).lStat->text(), QStringLiteral("Skapar datafält EXTRA3."));
        hooks.closeStatus();
        QVERIFY(!StatusWindow());

        hooks.showStatusTimed(QStringLiteral("000042 flyttad till tidigare"), 60000);
        QVERIFY(StatusWindow());
        QCOMPARE(UiOf(StatusWindow()).lStat->text(), QStringLiteral("000042 flyttad till tidigare"));
        QVERIFY(UiOf(StatusWindow()).timdStat->isActive());
        QCOMPARE(UiOf(StatusWindow()).timdStat->interval(), 60000);
        hooks.closeStatus();

        hooks.progressStart(QStringLiteral("Ersätter..."), 3);
        QVERIFY(ProgressOpen());
        hooks.progressStep();
        QCOMPARE(UiOf(ProgressWindow()).ProgressBar1->value(), 1);
        hooks.progressClose();
        QVERIFY(!ProgressOpen());
    }
    // Without the window the data layer shows nothing again.
    DataHooks::progress().showStatus(QStringLiteral("Skapar datafält EXTRA4."));
    QVERIFY(!StatusWindow());
}


// The rooms beside the desk get, at start-up, what they ask of it: the visit
// dialog the desk's settings and its hooks, the data module the register, the export
// editors their placeholder commands, the mail transport and the readers'
// port table their ini keys; the window's close takes the hooks back.
void TestStartupServices::roomsGetTheirHooksAndSettings()
{
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
    root_->writeIni(QByteArray("[Inst\xe4llningar]\r\nMottagare m\xe5ste anges vid nyregistrering=1\r\n"
                               "Nyregistrering Checka in=1\r\n"
                               "[Utseende]\r\nDESK-04 Standard\xc4rende=M\xf6te\r\n"
                               "[E-post]\r\nSmtpCaFile=/etc/zz/ca.pem\r\n"
                               "[L\xe4sare]\r\nCom3=/dev/ttyUSB7\r\n"
                               "[S\xf6kv\xe4g]\r\nMottagarBild katalog=/srv/zz/mottagarbilder\r\n"));
    VisitDialogConfig() = VisitDialogSettings();
    {
        auto form = start();
        QVERIFY(form->startupComplete());
        QVERIFY(!DeskServiceHooks::neutral());

        const VisitDialogSettings& dialog = VisitDialogConfig();
        QVERIFY(dialog.recipientRequired);
        QVERIFY(dialog.newCheckIn);
        QCOMPARE(dialog.standardErrand, QStringLiteral("Möte"));
        QCOMPARE(dialog.photoMethod, DeskSettings().photoMethod);

        QVERIFY(RecipientRegister());
        QCOMPARE(&DataHooks::records(), &RecipientRegisterServices());

        QCOMPARE(CurrentSmtpTransportSettings().caFile, QStringLiteral("/etc/zz/ca.pem"));
        QCOMPARE(ComPortDevice(3), QStringLiteral("/dev/ttyUSB7"));
        // A recipient's photo is in the workstation's recipient picture folder.
        QCOMPARE(RecipientPhotoFolder(), QStringLiteral("/srv/zz/mottagarbilder/"));
        QCOMPARE(RecipientPhotoFile(QStringLiteral("M1")), QStringLiteral("/srv/zz/mottagarbilder/M1.jpg"));
        form->close();
    }
    QVERIFY(DeskServiceHooks::neutral());
    QVERIFY(&DataHooks::records() != &RecipientRegisterServices());
    SetSmtpTransportSettings(SmtpTransportSettings());
    SetComPortDevices({});
    RecipientPhotoFolderSetting.clear();
}

void TestStartupServices::areasReachTheDataLayer_data()
{
    QTest::addColumn<bool>("areas");
    QTest::addColumn<QStringList>("awaiting");
    QTest::newRow("without areas") << false << QStringList { "000003" };
    QTest::newRow("with the area tables") << true << QStringList { "000003", "000006", "000007" };
}

// With the area tables in its database the desk uses areas, and the data
// layer knows it: "EjKlara" holds the visits awaiting an area's approval
// (status 6 and 7) beside those without a status.
void TestStartupServices::areasReachTheDataLayer()
{
    QFETCH(bool, areas);
    QString error;
    QVERIFY2(root_->createDatabaseWithVisits(&error), qPrintable(error));
    OpenDatabase(&error);
    QVERIFY2(frmDbLite() && frmDbLite()->isConnected(), qPrintable(error));
    if (areas)
        QVERIFY(CreateAreaSchema());
    for (const char* status : { "6", "7" }) {
        const QString id = QStringLiteral("00000") + QLatin1Char(status[0]);
        QVERIFY2(DataRoot::insert(QStringLiteral("Besokare"),
                     { { "ID", id }, { "ID_PERSON", id }, { "ENAMN", "Väntar" }, { "STATUS", status } }, &error),
            qPrintable(error));
    }
    CloseDatabase();
    SetAreasInUse(false);
    {
        auto form = start();
        QVERIFY(form->startupComplete());
        QCOMPARE(DataHooks::accessControl().areasInUse(), areas);
        DeskSettings().tabKeys = QStringLiteral("Aktiva\tEjKlara");
        form->listArea()->selectTabByKey(QStringLiteral("EjKlara"));
        form->listArea()->tabActArcChange();
        const Dataset* visits = form->listArea()->visits();
        QVERIFY(visits && visits->isActive());
        QStringList ids;
        const int id = visits->fieldIndex(QStringLiteral("ID"));
        for (int row = 0; row < visits->rowCount(); ++row)
            ids << visits->textAt(row, id);
        ids.sort();
        QTEST(ids, "awaiting");
        form->close();
    }
    SetAreasInUse(false);
}

QTEST_MAIN(TestStartupServices)
#include "test_startupservices.moc"
