// The guest Wi-Fi dialogs: the settings dialog's layout per controller, its
// placeholders, protocol ports, OK checks, what OK stores and what Cancel
// keeps, the printer and SMS editors it opens; the SMS settings dialog's
// captions, number field and checks; the account list against the test
// controller service (delete, and a failed delete said).
#include "access/ui/wifidialogs.h"
#include "access/wifi.h"
#include "access/wifiise.h"
#include "wificontrollerservice.h"

#include "foundation/datetimevalue.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"
#include "foundation/records.h"

#include "foundation/ui/tests/dialogtesting.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// UiOf and UiAs below reach the dialogs' widgets through what these lines provide, so a new dialog
// under test needs a line of its own.
ZZ_DIALOG_TESTING(TdlgWifi)
ZZ_DIALOG_TESTING(TdlgWifiSmsSettings)
ZZ_DIALOG_TESTING(TdlgCiscoUsersISE)

namespace {

// Sets the pairs one by one on top of r, so a test can start from nothing or lay a few values over
// an existing record, as the account list test does with the login record. Keys are read as UTF-8
// because some contain Swedish letters.
QString rec(std::initializer_list<std::pair<const char*, QString>> entries, QString r = {})
{
    for (const auto& [k, v] : entries)
        r = SetRecordValue(QString::fromUtf8(k), v, r);
    return r;
}

// The field a row of the SMS checks empties before OK.
enum SmsField { NoField, SmtpServer, SmtpProvider, SmtpSender, Body };

// isVisibleTo tells whether the part would be visible if the dialog were, so the layout can be
// checked on dialogs that are never shown. Plain isVisible would be false for each part of a
// hidden dialog.
bool shown(QWidget* dialog, QWidget* part)
{
    return part->isVisibleTo(dialog);
}

// Writes a picture of the dialog when ZZ_SHOTS names a folder.
void shoot(QWidget* w, const QString& name)
{
    // Without the variable nothing is shown or saved, so the tests that call this also run where
    // no pictures are wanted.
    const QString folder = qEnvironmentVariable("ZZ_SHOTS");
    if (folder.isEmpty())
        return;
    w->show();
    w->adjustSize();
    QTest::qWait(50);
    QDir().mkpath(folder);
    QVERIFY(w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    w->hide();
}

// Runs fn on the next modal dialog once it shows.
void onNextDialog(std::function<void(QDialog*)> fn)
{
    // Has to be called before the dialog is opened, because opening blocks the caller. The timer
    // then fires inside the dialog's own event loop. If no modal QDialog is active yet, the
    // function queues itself again and keeps trying until one is. fn is captured by value, so it
    // outlives the caller's temporary.
    QTimer::singleShot(0, [fn] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            onNextDialog(fn);
            return;
        }
        fn(d);
    });
}

// Two keys that differ only in case, MOBIL and mobil, so that a test can tell which of them a
// stored number field selects.
const QString kNumberFields = QStringLiteral("MOBIL=Mobil\tTELEFON=Telefon\tmobil=Mobil 2\t");
// WlanValid has no caption on purpose: such a field has to appear in the texts under its key.
const QString kMergeFields = QStringLiteral("FNAMN=Förnamn\tWlanUser=Wlan Användare\tWlanPassword=Wlan Lösenord\tWlanValid\t");

// The host is the Cisco placeholder and not an address of its own, which is why it changes with
// the system and is stored as empty. Okänd is a key the dialog does not know, with a semicolon in
// its value, and LayoutDir is one it drops.
QString ciscoRecord()
{
    return rec({ { "System", QStringLiteral("Cisco") }, { "Host", QStringLiteral("0.0.0.0") }, { "Port", QStringLiteral("22") },
        { "Wlan", QStringLiteral("3") }, { "Lifetime", QStringLiteral("24h") }, { "UserID", QStringLiteral("admin") },
        { "Password", QStringLiteral("hemligt") }, { "Layout", QStringLiteral("gäst") }, { "Top", QStringLiteral("1,5") },
        { "Left", QStringLiteral("2") }, { "BandWidthDown", QStringLiteral("512") }, { "LogoutTime", QStringLiteral("5") },
        { "Okänd", QStringLiteral("a;b") }, { "LayoutDir", QStringLiteral("/egen") } });
}

} // namespace

class TestWifiDialogs : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    QTemporaryDir dir_;
    // One entry for each editor opened, holding the arguments joined by a pipe, so tests can count
    // the calls and split the arguments apart again.
    QStringList printerCalls_, smsCalls_, paramsCalls_;
    QString printerAnswer_; // empty: cancel
    QString smsAnswer_;

    void fakeEditors()
    {
        printerCalls_.clear();
        smsCalls_.clear();
        paramsCalls_.clear();
        printerAnswer_.clear();
        smsAnswer_.clear();
        WifiDialogRunners r;
        r.editPrinter = [this](QString& record, const QString& folder) {
            // Logged before the answer is looked at, so a cancelled editor counts as opened too.
            // On cancel the record is left as it came in, which is what the dialog relies on to
            // change nothing.
            printerCalls_ << record + QStringLiteral("|") + folder;
            if (printerAnswer_.isEmpty())
                return false;
            record = printerAnswer_;
            return true;
        };
        r.editSms = [this](QString& sms, const QString& numbers, const QString&) {
            smsCalls_ << sms + QStringLiteral("|") + numbers;
            if (smsAnswer_.isEmpty())
                return false;
            sms = smsAnswer_;
            return true;
        };
        // Unlike the other two this one always confirms, and it fills in PortalID so that the way
        // from the editor to the stored Params can be followed.
        r.editParams = [this](QString& params) {
            paramsCalls_ << params;
            params = SetRecordValue(QStringLiteral("PortalID"), QStringLiteral("p-7"), params);
            return true;
        };
        SetWifiDialogRunners(r);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // The application folder points to a temporary directory for the whole run, which is
        // removed together with the test object.
        SetAppFolder(dir_.path());
        Prompt::install(&prompter_);
    }
    // The prompter is a member and is destroyed with the test object, so the installed pointer is
    // cleared first.
    void cleanupTestCase() { Prompt::install(nullptr); }
    // Qt Test calls this before each test and also before each data row, so prompts and editor
    // calls never carry over from one row to the next.
    void init()
    {
        prompter_.clear();
        fakeEditors();
    }

    void layoutPerController_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("port");
        QTest::addColumn<bool>("auth");
        QTest::addColumn<bool>("account");
        // The host field takes the room its row leaves: 137 beside port and protocol on Cisco, 201
        // beside the method field on Nexus, and 269 where it stands alone.
        QTest::addColumn<int>("hostWidth");
        QTest::newRow("Cisco") << int(WifiCisco) << "0.0.0.0" << true << false << true << 137;
        QTest::newRow("Nomadix") << int(WifiNomadix) << "http://0.0.0.0:1111/usg/command.xml" << false << false << true << 269;
        QTest::newRow("Aruba") << int(WifiAruba) << "" << false << false << false << 269;
        QTest::newRow("Nexus") << int(WifiNexus) << "" << false << true << false << 201;
    }
    void layoutPerController()
    {
        QFETCH(int, kind);
        QFETCH(QString, host);
        QFETCH(bool, port);
        QFETCH(bool, auth);
        QFETCH(bool, account);
        QFETCH(int, hostWidth);
        // Opened on Cisco with its placeholder, then switched: the placeholder follows.
        TdlgWifi dialog(ciscoRecord(), QString(), kNumberFields, kMergeFields);
        auto& ui = UiOf(dialog);
        // The combo's order follows the Wifi constants, so a kind can be used as its index. On the
        // Cisco row this changes nothing, as the dialog opened there.
        ui.cbSystem->setCurrentIndex(kind);
        QCOMPARE(ui.edHost->text(), host);
        QCOMPARE(shown(&dialog, ui.edPort), port);
        QCOMPARE(shown(&dialog, ui.cbProtocol), port);
        QCOMPARE(shown(&dialog, ui.edWlan), port);
        QCOMPARE(shown(&dialog, ui.edNexusAutMethod), auth);
        QCOMPARE(shown(&dialog, ui.gbAccount), account);
        QVERIFY(shown(&dialog, ui.gbNetwork));
        QCOMPARE(ui.edHost->width(), hostWidth);
        // Measured before switching back to Cisco, which shows the account group. For Aruba and
        // Nexus, where the group is hidden, the height must then grow.
        const int height = dialog.sizeHint().height();
        ui.cbSystem->setCurrentIndex(WifiCisco);
        QCOMPARE(ui.edHost->text(), QStringLiteral("0.0.0.0"));
        // The dialog grows or shrinks with the account group.
        if (!account)
            QVERIFY(dialog.sizeHint().height() > height);
    }

    void protocolPorts_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("https");
        QTest::addColumn<QString>("backToSsh");
        // Changing the protocol swaps the port only while it is empty or the other protocol's
        // default: 22 or nothing becomes 9060 for https, and 9060 becomes 22 on the way back. A
        // port of the user's own, such as 2222, stays both ways.
        QTest::newRow("22") << "22" << "9060" << "22";
        QTest::newRow("empty") << "" << "9060" << "22";
        QTest::newRow("own port stays") << "2222" << "2222" << "2222";
    }
    void protocolPorts()
    {
        QFETCH(QString, port);
        QFETCH(QString, https);
        QFETCH(QString, backToSsh);
        TdlgWifi dialog(rec({ { "Port", port } }), QString(), kNumberFields, kMergeFields);
        auto& ui = UiOf(dialog);
        // Index 1 is https and index 0 is ssh. Both changes are made in the same dialog, so the
        // second one starts from the port the first one left.
        ui.cbProtocol->setCurrentIndex(1);
        QCOMPARE(ui.edPort->text(), https);
        ui.cbProtocol->setCurrentIndex(0);
        QCOMPARE(ui.edPort->text(), backToSsh);
    }

    void plainHttpWarning_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("warning");
        QTest::newRow("gateway over http") << int(WifiNomadix) << "http://gw.local:1111/usg/command.xml" << true;
        QTest::newRow("HTTP in capitals") << int(WifiNexus) << "HTTP://nexus.local" << true;
        QTest::newRow("https") << int(WifiNexus) << "https://nexus.local" << false;
        QTest::newRow("the placeholder is no address") << int(WifiNomadix) << "" << false;
        // A bare host name has no scheme to judge by, so it gives no warning.
        QTest::newRow("host name") << int(WifiCisco) << "ise.local" << false;
    }
    void plainHttpWarning()
    {
        QFETCH(int, kind);
        QFETCH(QString, host);
        QFETCH(bool, warning);
        TdlgWifi dialog(rec({ { "System", WifiSystemName(kind) }, { "Host", host } }), QString(), kNumberFields, kMergeFields);
        auto& ui = UiOf(dialog);
        QCOMPARE(shown(&dialog, ui.lbHttpWarning), warning);
        // The warning has to follow the text as it changes, without waiting for OK. In the rows
        // that began without one, this checks that none appears.
        ui.edHost->setText(QStringLiteral("https://safe.local"));
        QVERIFY(!shown(&dialog, ui.lbHttpWarning));
    }

    void okStoresTheShownFields_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected"); // key=value after OK
        QTest::newRow("Cisco over ISE") << int(WifiCisco)
                                        << QStringList { "System=Cisco", "Protocol=https", "Port=9060", "Wlan=3", "Lifetime=24h", "Host=" };
        // Port, protocol and Wlan are hidden for Nomadix, but the values stored for Cisco have to
        // survive, so that switching back later loses nothing. Protocol is empty because the
        // opening record has none.
        QTest::newRow("Nomadix keeps Port, Protocol, Wlan")
            << int(WifiNomadix) << QStringList { "System=Nomadix", "Port=22", "Protocol=", "Wlan=3", "Lifetime=24h", "Host=" };
        QTest::newRow("Aruba keeps Lifetime too")
            << int(WifiAruba) << QStringList { "System=Aruba", "Port=22", "Wlan=3", "Lifetime=24h", "Host=" };
        // Nexus is given a real address, which is stored as typed, and its method number goes into
        // AuthorizeMethod.
        QTest::newRow("Nexus") << int(WifiNexus) << QStringList { "System=Nexus", "AuthorizeMethod=7", "Lifetime=24h", "Host=https://nx.local" };
    }
    void okStoresTheShownFields()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        TdlgWifi dialog(ciscoRecord(), QString(), kNumberFields, kMergeFields);
        auto& ui = UiOf(dialog);
        ui.cbSystem->setCurrentIndex(kind);
        if (kind == WifiCisco)
            ui.cbProtocol->setCurrentIndex(1);
        if (kind == WifiNexus) {
            ui.edHost->setText(QStringLiteral("https://nx.local"));
            ui.edNexusAutMethod->setText(QStringLiteral("7"));
        }
        // The semicolon is there because records are stored in a semicolon form elsewhere: the
        // value must come back whole and not cut at it.
        ui.edSSIDPassword->setText(QStringLiteral("nyckel;1"));
        dialog.btOKClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QString r = dialog.settings();
        // Takes the key from the text before the equals sign, reads its value from the result and
        // puts the two together again. Host= therefore passes only if the value is empty or
        // missing.
        for (const QString& entry : expected) {
            const QString key = entry.section(QLatin1Char('='), 0, 0);
            QCOMPARE(key + QLatin1Char('=') + GetRecordValue(key, r), entry);
        }
        // Keys the dialog does not edit stay, LayoutDir goes.
        for (const char* key : { "BandWidthDown", "LogoutTime", "Okänd", "Layout", "Top", "Left", "Password" })
            QCOMPARE(GetRecordValue(QString::fromUtf8(key), r), GetRecordValue(QString::fromUtf8(key), ciscoRecord()));
        // LayoutDir was in the opening record, so this shows that OK removes it while the other
        // keys stay.
        QVERIFY(!RecordHasKey(QStringLiteral("LayoutDir"), r));
        QCOMPARE(GetRecordValue(QStringLiteral("SSIDPassword"), r), QStringLiteral("nyckel;1"));
    }

    void nexusMethodChecks_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<int>("answer"); // to the question; 0: none asked
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        // A method that is not a number is refused outright. A missing one is only questioned, so
        // the two empty rows differ in the answer: No keeps the dialog open and Yes saves without
        // a method.
        QTest::newRow("not digits") << "3a" << 0 << "Authentiseringsmetod måste vara ett numeriskt värde." << false;
        QTest::newRow("empty, no") << "" << int(IDNO) << "Du har inte angivit någon authentiseringsmetod. Vill spara ändå?" << false;
        QTest::newRow("empty, yes") << "" << int(IDYES) << "Du har inte angivit någon authentiseringsmetod. Vill spara ändå?" << true;
        QTest::newRow("digits") << "12" << 0 << "" << true;
    }
    void nexusMethodChecks()
    {
        QFETCH(QString, method);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        // The record has a layout so that the missing-layout check does not speak up first and
        // hide the message under test.
        TdlgWifi dialog(rec({ { "System", QStringLiteral("Nexus") }, { "Host", QStringLiteral("https://nx.local") },
                            { "AuthorizeMethod", method }, { "Layout", QStringLiteral("gäst") } }),
            QString(), kNumberFields, kMergeFields);
        QCOMPARE(UiOf(dialog).cbSystem->currentText(), QStringLiteral("Nexus"));
        // An answer is scripted only where a question is expected, so no unused answer is left
        // waiting in the rows without one.
        if (answer)
            prompter_.setNextAnswer(answer);
        dialog.btOKClick();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        // With no prompt the comparison is against an empty text, which is how the row with digits
        // demands silence.
        QCOMPARE(prompter_.asked().isEmpty() ? QString() : prompter_.asked().first().text, text);
        if (accepted)
            QCOMPARE(GetRecordValue(QStringLiteral("System"), dialog.settings()), QStringLiteral("Nexus"));
    }

    void handOverChecksOpenTheirEditors()
    {
        // Print without a layout: said, and the printer editor opens.
        TdlgWifi print(rec({ { "Printer", QStringLiteral("Kort") } }), QStringLiteral("/layouts/"), kNumberFields, kMergeFields);
        print.btOKClick();
        QCOMPARE(print.result(), int(QDialog::Rejected));
        QCOMPARE(prompter_.asked().value(0).text, QStringLiteral("Du har inte angivit någon layout för utskrift."));
        QCOMPARE(printerCalls_.size(), 1);
        // SMS without its provider: said, and the SMS settings open.
        TdlgWifi sms(rec({ { "AlertMethod", QStringLiteral("SMS") }, { "sms.smtp.server", QStringLiteral("smtp.local") },
                         { "sms.smtp.sender", QStringLiteral("a@b.se") } }),
            QString(), kNumberFields, kMergeFields);
        sms.btOKClick();
        QCOMPARE(sms.result(), int(QDialog::Rejected));
        // The prompter is not cleared between the two halves, so the SMS message is the second one
        // in its list.
        QCOMPARE(prompter_.asked().value(1).text, QStringLiteral("Det saknas uppgifter som behövs för att skicka avisering via SMS."));
        QCOMPARE(smsCalls_.size(), 1);
        // The SMS editor needs the number fields to offer a choice, so they must be passed on
        // unchanged.
        QVERIFY(smsCalls_[0].endsWith(QLatin1Char('|') + kNumberFields));
    }

    // The voucher and the printer editor use different names for the same values: Layout, Left and
    // Top go in as FixedLayout, OffsetLeft and OffsetTop, and have to be turned back when the
    // editor confirms.
    void printerEditorSeesTheVoucherValues()
    {
        TdlgWifi dialog(ciscoRecord(), QStringLiteral("/layouts/"), kNumberFields, kMergeFields);
        // Cancelled: nothing changes.
        dialog.btAlertMethodClick();
        QCOMPARE(printerCalls_.size(), 1);
        const QString seen = printerCalls_[0].section(QLatin1Char('|'), 0, 0);
        QCOMPARE(printerCalls_[0].section(QLatin1Char('|'), 1), QStringLiteral("/layouts/"));
        QCOMPARE(GetRecordValue(QStringLiteral("FixedLayout"), seen), QStringLiteral("gäst"));
        QCOMPARE(GetRecordValue(QStringLiteral("OffsetLeft"), seen), QStringLiteral("2"));
        QCOMPARE(GetRecordValue(QStringLiteral("OffsetTop"), seen), QStringLiteral("1,5"));
        // The voucher's own name must not go along, or the record would hold the layout under two
        // names.
        QVERIFY(!RecordHasKey(QStringLiteral("Layout"), seen));
        // Confirmed: the editor's printer, layout and offsets become the voucher's.
        printerAnswer_ = rec({ { "Name", QStringLiteral("WiFi") }, { "Printer", QStringLiteral("ZZTestPDF") },
            { "FixedLayout", QStringLiteral("kupong") }, { "OffsetLeft", QStringLiteral("4") }, { "OffsetTop", QStringLiteral("0") },
            { "Orientation", QStringLiteral("2") } });
        // The second click now gets an answer. The values show up in the record read after OK,
        // which is also where the editor's names have to be gone.
        dialog.btAlertMethodClick();
        dialog.btOKClick();
        const QString r = dialog.settings();
        QCOMPARE(GetRecordValue(QStringLiteral("Printer"), r), QStringLiteral("ZZTestPDF"));
        QCOMPARE(GetRecordValue(QStringLiteral("Layout"), r), QStringLiteral("kupong"));
        QCOMPARE(GetRecordValue(QStringLiteral("Left"), r), QStringLiteral("4"));
        QCOMPARE(GetRecordValue(QStringLiteral("Top"), r), QStringLiteral("0"));
        QCOMPARE(GetRecordValue(QStringLiteral("Orientation"), r), QStringLiteral("2"));
        QVERIFY(!RecordHasKey(QStringLiteral("FixedLayout"), r) && !RecordHasKey(QStringLiteral("Name"), r));
    }

    // A plain click must leave the password masked, and each click with Shift turns the masking
    // off or on again. The second Shift click shows that it is a toggle and not a one-way switch.
    void shiftClickShowsThePassword()
    {
        TdlgWifi dialog(ciscoRecord(), QString(), kNumberFields, kMergeFields);
        QLineEdit* password = UiOf(dialog).edPassword;
        QTest::mouseClick(password, Qt::LeftButton);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        QTest::mouseClick(password, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(password, Qt::LeftButton, Qt::ShiftModifier);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
    }

    void paramsOfferTheEngineKeys()
    {
        TdlgWifi dialog(rec({ { "Protocol", QStringLiteral("https") }, { "Layout", QStringLiteral("g") } }), QString(), kNumberFields,
            kMergeFields);
        dialog.btParamsClick();
        // The record has no Params, so the editor is offered both keys with empty values and the
        // user can see what may be filled in.
        QCOMPARE(paramsCalls_.value(0), QStringLiteral("PortalID=\tLocation=\t"));
        dialog.btOKClick();
        // Params is a record inside the settings record, so its tabs become pipes and the last
        // separator is dropped: PortalID=p-7, tab, Location=, tab is stored as
        // PortalID=p-7|Location=.
        QCOMPARE(GetRecordValue(QStringLiteral("Params"), dialog.settings()), QStringLiteral("PortalID=p-7|Location="));
    }

    void cancelKeepsTheRecord()
    {
        const QString before = ciscoRecord();
        SetWifiSettings(before);
        // Both answers are filled in, so both editors confirm. Cancelling the main dialog has to
        // undo even what an editor has accepted.
        smsAnswer_ = rec({ { "sms.smtp.server", QStringLiteral("ny.local") } });
        printerAnswer_ = rec({ { "Printer", QStringLiteral("Annan") }, { "FixedLayout", QStringLiteral("annan") } });
        // Queued first, because EditWifiSettings blocks until its dialog closes. The steps inside
        // run while it waits.
        onNextDialog([](QDialog* d) {
            auto* wifi = qobject_cast<TdlgWifi*>(d);
            QVERIFY(wifi);
            auto& ui = UiOf(wifi);
            wifi->btAlertMethodClick(); // printer editor, confirmed
            // Index 1 is SMS, so the same button that opened the printer editor now opens the SMS
            // settings.
            ui.cbAlertMethod->setCurrentIndex(1);
            wifi->btAlertMethodClick(); // SMS settings, confirmed
            ui.cbSystem->setCurrentIndex(WifiNexus);
            ui.edUserID->setText(QStringLiteral("ny"));
            ui.btCancel->click();
        });
        QVERIFY(!EditWifiSettings(QString(), kNumberFields, kMergeFields));
        // Printer, SMS, system and user were changed in the dialog, and none of it may reach the
        // stored settings. LayoutDir is emptied on the expected side because it does not come back
        // with the rest.
        QCOMPARE(WifiSettings(), SetRecordValue(QStringLiteral("LayoutDir"), QString(), before));
    }

    // --- SMS settings ----------------------------------------------------------

    void smsDialogShowsCaptionsAndStoresKeys()
    {
        // The record writes wlanuser in lower case and the line break as the character U+00FF.
        // Neither may be visible in the dialog.
        const QString sms = rec({ { "sms.smtp.server", QStringLiteral("smtp.local") }, { "sms.smtp.provider", QStringLiteral("sms.se") },
            { "sms.smtp.sender", QStringLiteral("reception@ex.se") }, { "sms.numberfield", QStringLiteral("mobil") },
            { "sms.subject", QStringLiteral("Konto {wlanuser}") },
            { "sms.body", QStringLiteral("Hej {FNAMN}\u00FFLösen: {WlanPassword[b]} till {WlanValid}") } });
        TdlgWifiSmsSettings dialog(sms, kNumberFields, kMergeFields);
        auto& ui = UiOf(dialog);
        // The record has no port, so the field starts at 25, and OK then writes that value out
        // even though nobody touched it.
        QCOMPARE(ui.edSmtpPort->value(), 25);
        // The last entry whose key matches, ignoring case.
        QCOMPARE(ui.cbNumberFld->currentText(), QStringLiteral("Mobil 2"));
        QCOMPARE(ui.edSubject->toPlainText(), QStringLiteral("Konto {Wlan Användare}"));
        // Field names are replaced by captions, while a suffix such as [b] is kept behind them.
        // WlanValid has no caption and stays as it is.
        QCOMPARE(ui.meBody->toPlainText(),
            QStringLiteral("Hej {Förnamn}\nLösen: {Wlan Lösenord[b]} till {WlanValid}"));
        shoot(&dialog, QStringLiteral("sms-settings"));
        ui.cbNumberFld->setCurrentIndex(0);
        dialog.btOKClick();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const QString r = dialog.sms();
        // Turning the caption back uses the key as spelled in the merge fields, so wlanuser comes
        // out as WlanUser.
        QCOMPARE(GetRecordValue(QStringLiteral("sms.subject"), r), QStringLiteral("Konto {WlanUser}"));
        // The body makes the full round trip: captions become keys again and the line break
        // becomes U+00FF, since the text has to stay on one line of the record.
        QCOMPARE(GetRecordValue(QStringLiteral("sms.body"), r), QStringLiteral("Hej {FNAMN}\u00FFLösen: {WlanPassword[b]} till {WlanValid}"));
        QCOMPARE(GetRecordValue(QStringLiteral("sms.numberfield"), r), QStringLiteral("MOBIL"));
        QCOMPARE(GetRecordValue(QStringLiteral("sms.smtp.port"), r), QStringLiteral("25"));
        // An empty password leaves no key behind.
        QVERIFY(!RecordHasKey(QStringLiteral("sms.smtp.password"), r));
    }

    void smsDialogChecks_data()
    {
        QTest::addColumn<int>("clear"); // SmsField
        QTest::addColumn<QString>("numberFields");
        QTest::addColumn<QString>("text");
        QTest::newRow("server") << int(SmtpServer) << kNumberFields
                                << "Du har inte angivit Server för utgående e-post.";
        QTest::newRow("provider") << int(SmtpProvider) << kNumberFields
                                  << "Du har inte angivit Leverantörens domännamn.";
        QTest::newRow("sender") << int(SmtpSender) << kNumberFields
                                << "Du har inte angivit vilken e-postadress som meddelandet ska skickas med.";
        // Nothing is cleared here. The record does name a number field, but with an empty list
        // there is no entry to select, and that alone must stop OK.
        QTest::newRow("no number fields") << int(NoField) << ""
                                          << "Du har inte angivit vilket fält som mobilnumret står i.";
        QTest::newRow("body") << int(Body) << kNumberFields << "Du har inte skrivit någon meddelandetext.";
    }
    void smsDialogChecks()
    {
        QFETCH(int, clear);
        QFETCH(QString, numberFields);
        QFETCH(QString, text);
        // Complete apart from what the row removes, so the message that appears can come only from
        // that gap.
        const QString sms = rec({ { "sms.smtp.server", QStringLiteral("smtp.local") }, { "sms.smtp.provider", QStringLiteral("sms.se") },
            { "sms.smtp.sender", QStringLiteral("a@b.se") }, { "sms.numberfield", QStringLiteral("MOBIL") },
            { "sms.body", QStringLiteral("x") } });
        TdlgWifiSmsSettings dialog(sms, numberFields, kMergeFields);
        auto& ui = UiOf(dialog);
        switch (clear) {
        case SmtpServer:
            ui.edSmtpServer->clear();
            break;
        case SmtpProvider:
            ui.edSmtpProvider->clear();
            break;
        case SmtpSender:
            ui.edSmtpSender->clear();
            break;
        case Body:
            ui.meBody->clear();
            break;
        }
        dialog.btOKClick();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // The checks stop at the first thing missing: one message, and the dialog stays open.
        QCOMPARE(prompter_.asked().size(), 1);
        QCOMPARE(prompter_.asked().first().text, text);
    }

    void dataButtonFollowsTheTextFields()
    {
        TdlgWifiSmsSettings dialog(QString(), kNumberFields, kMergeFields);
        dialog.show();
        // Focus changes take effect only in an active window, so the test waits for that before
        // moving the focus. The focus checks below retry for the same reason, as the button
        // follows through the event loop.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto& ui = UiOf(dialog);
        QToolButton* data = ui.btData;
        QVERIFY(!data->isEnabled());
        ui.meBody->setFocus();
        QTRY_VERIFY(data->isEnabled());
        // Leaving the body for a field that takes no merge fields must disable the button again.
        ui.edSmtpServer->setFocus();
        QTRY_VERIFY(!data->isEnabled());
    }

    // --- component names -----------------------------------------------------------

    void widgetsKeepTheirComponentNames()
    {
        TdlgWifi wifi(ciscoRecord(), QString(), kNumberFields, kMergeFields);
        TdlgWifiSmsSettings sms(QString(), kNumberFields, kMergeFields);
        TdlgCiscoUsersISE users({}, {});
        const auto& w = UiOf(wifi);
        const auto& m = UiOf(sms);
        const auto& u = UiOf(users);
        // Pairs each widget with the object name it must carry, because code that finds widgets by
        // name would break silently if one were renamed.
        const std::pair<QObject*, const char*> parts[] = { { w.cbSystem, "cbSystem" }, { w.edHost, "edHost" },
            { w.edPort, "edPort" }, { w.cbProtocol, "cbProtocol" },
            { w.edNexusAutMethod, "edNexusAutMethod" }, { w.edUserID, "edUserID" },
            { w.edPassword, "edPassword" }, { w.lbHttpWarning, "lbHttpWarning" },
            { w.gbAccount, "gbAccount" }, { w.edWlan, "edWlan" }, { w.gbNetwork, "gbNetwork" },
            { w.edSSIDPassword, "edSSIDPassword" }, { w.cbAlertMethod, "cbAlertMethod" },
            { w.btCancel, "btCancel" }, { m.edSmtpServer, "edSmtpServer" }, { m.edSmtpPort, "edSmtpPort" },
            { m.edSmtpProvider, "edSmtpProvider" }, { m.edSmtpSender, "edSmtpSender" },
            { m.edSubject, "edSubject" }, { m.meBody, "meBody" }, { m.btData, "btData" },
            { m.cbNumberFld, "cbNumberFld" }, { u.ListView1, "ListView1" }, { u.btDelete, "btDelete" } };
        for (const auto& [part, name] : parts)
            QCOMPARE(part->objectName(), QLatin1String(name));
    }

    // --- settings dialog picture ---------------------------------------------------

    void pictures()
    {
        // Covers three of the four systems; Aruba is left out. Files are written only when the
        // picture folder is set, but the dialogs are built in any case.
        for (int kind : { WifiCisco, WifiNomadix, WifiNexus }) {
            QString r = SetRecordValue(QStringLiteral("System"), WifiSystemName(kind), ciscoRecord());
            // Replaces the placeholder host with an http address, so that the plain-http warning
            // is part of this picture.
            if (kind == WifiNomadix)
                r = SetRecordValue(QStringLiteral("Host"), QStringLiteral("http://gw.local:1111/usg/command.xml"), r);
            TdlgWifi dialog(r, QString(), kNumberFields, kMergeFields);
            shoot(&dialog, QStringLiteral("wifi-settings-") + WifiSystemName(kind).toLower());
        }
    }

    // --- account list against the engine ------------------------------------------

    void accountListDeletes()
    {
        ControllerService service;
        QString why;
        // The controller service is a separate helper, and where it cannot be opened the test is
        // skipped with the reason instead of failing.
        if (!service.open(&why))
            QSKIP(qPrintable(why));
        // Clears what earlier runs may have left in the service, since the test counts accounts.
        // The clock is then fixed so that the expected dates hold on any day.
        service.control(QStringLiteral("reset"));
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(9, 30)));
        QString s = service.login();
        s = rec({ { "Protocol", QStringLiteral("https") }, { "Host", service.url.section(QLatin1Char(':'), 0, 1) },
                    { "Port", service.url.section(QLatin1Char(':'), 2) }, { "Params", QStringLiteral("Location=Entré") } },
            s);
        QString error;
        for (const char* name : { "guest1", "guest2", "guest3" }) {
            QString a = rec({ { "username", QString::fromLatin1(name) }, { "FirstName", QStringLiteral("Åsa") },
                { "LastName", QStringLiteral("Berg") }, { "GiltFrom", QStringLiteral("2026-12-17") } });
            QVERIFY2(CiscoSetUserISE(s, a, true, &error), qPrintable(error));
        }
        // The controller fetches the accounts and hands them to this function for showing. The
        // steps are queued before the real dialog opens, as opening it blocks until accept is
        // called at the end of them.
        CiscoIseController controller([](const QString& settings, const QStringList& records) {
            onNextDialog([](QDialog* d) {
                auto& ui = UiAs<TdlgCiscoUsersISE>(d);
                QTreeWidget* list = ui.ListView1;
                QCOMPARE(list->topLevelItemCount(), 3);
                QCOMPARE(list->topLevelItem(0)->text(6), QStringLiteral("Åsa Berg"));
                QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Entré"));
                // The engine's dates keep their times.
                QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("2026-12-17 09:00"));
                QCOMPARE(list->topLevelItem(0)->text(5), QStringLiteral("2026-12-17 23:59"));
                // Nothing is selected yet, so there is nothing to delete and the button must be
                // off.
                QVERIFY(!ui.btDelete->isEnabled());
                shoot(d, QStringLiteral("ise-accounts"));
                list->topLevelItem(0)->setSelected(true);
                // Picks the first and last of three rows, so the one between has to survive.
                // Removing row 0 moves row 2 up to 1, which would catch a deletion that goes by
                // old row numbers.
                list->topLevelItem(2)->setSelected(true);
                ui.btDelete->click();
                QCOMPARE(list->topLevelItemCount(), 1);
                QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("guest2"));
                d->accept();
            });
            ShowCiscoIseUsers(settings, records);
        });
        QVERIFY2(controller.showUsers(s, &error), qPrintable(error));
        Clock::reset();
        // Asks the service itself, because the list could have dropped the rows without the
        // accounts being deleted.
        const QJsonArray left = service.accounts();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].toObject().value(QStringLiteral("userName")).toString(), QStringLiteral("guest2"));
    }

    void failedDeleteIsSaid()
    {
        const QStringList records { rec({ { "userName", QStringLiteral("guest1") } }), rec({ { "userName", QStringLiteral("guest2") } }) };
        // Writes the error text for both names but returns false for guest1 alone, so the return
        // value and not the text has to decide what counts as failed.
        TdlgCiscoUsersISE dialog(records, [](const QString& name, QString* error) {
            *error = QStringLiteral("Resource not found (404)");
            return name != QLatin1String("guest1");
        });
        QTreeWidget* list = UiOf(dialog).ListView1;
        list->selectAll();
        dialog.btDeleteClick();
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("guest1"));
        // guest2 was deleted and leaves the list, while guest1 stays and is named with its reason.
        // The message lists the failures only.
        QCOMPARE(prompter_.asked().value(0).text, QStringLiteral("Kunde inte ta bort:\r\nguest1: Resource not found (404)"));
    }
};

// As the class is declared in this .cpp, the moc output is included after it; without that the
// signal and slot code would be missing at link time.
QTEST_MAIN(TestWifiDialogs)
#include "test_wifidialogs.moc"
