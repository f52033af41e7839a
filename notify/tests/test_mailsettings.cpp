// The old mail settings file and the alert settings taken over from it: the
// file comes back byte for byte, passwords go in encrypted, the area texts
// stand in for missing keys; the alert record and its message texts.
#include "notify/alertsettings.h"
#include "notify/mailsettingsfile.h"
#include "alertfixture.h"

#include "foundation/codec.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"
#include "foundation/prompt.h"

#include <QtTest>

using namespace DbModuleTest;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file as an older version wrote it: CR LF lines, a body with two FF
// line breaks, Swedish letters in Windows-1252, a plain-text password and a
// key this version does not know.
const QByteArray kLegacy = "CheckedInSubject=Bes\xF6k fr\xE5n {Foretag}\r\n"
                           "CheckedInBody=Hej {fnamn}\xFFrad tv\xE5\xFFrad tre\r\n"
                           "MailMethod=SMTP\r\n"
                           "SmtpServer=smtp.example.se:tls\r\n"
                           "SmtpPort=2525\r\n"
                           "SmtpFromEmail=reception@example.se\r\n"
                           "SmtpPassword=klartext\r\n"
                           "Ok\xE4ndNyckel=kvar\r\n";

} // namespace

class TestMailSettings : public QObject {
    Q_OBJECT

    ScriptedPrompter prompter_;
    std::unique_ptr<Prompt::Scope> prompt_;
    QTemporaryDir root_;

private slots:
    void initTestCase()
    {
        prompt_ = std::make_unique<Prompt::Scope>(&prompter_);
        SetAppFolder(root_.path());
        SetSettingsKeys(QStringLiteral("k3y-of-the-test!"), QStringLiteral("iv-of-the-test!!"));
    }

    void roundTripIsByteIdentical_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("crlf") << kLegacy;
        QTest::newRow("lf, no final line end") << QByteArray("From=a@x.se\nStandardBody=x\xFFy");
        QTest::newRow("empty") << QByteArray();
    }
    void roundTripIsByteIdentical()
    {
        QFETCH(QByteArray, bytes);
        const QString path = root_.filePath(QStringLiteral("roundtrip.cfg"));
        QVERIFY(writeBytes(path, bytes));
        MailSettingsFile file;
        QVERIFY(file.load(path));
        QVERIFY(file.save(path));
        QCOMPARE(readBytes(path), bytes);
    }

    // Editing keeps every other line; an empty value removes its line; a
    // multi-line body is stored flattened; the plain password goes encrypted
    // and still reads back.
    void editsKeepTheRest()
    {
        const QString path = MailSettingsPath();
        QVERIFY(writeBytes(path, kLegacy));
        MailSettingsFile file;
        QVERIFY(file.load(path));
        QCOMPARE(file.value(QStringLiteral("CheckedInBody")), QStringLiteral("Hej {fnamn}\u00FFrad två\u00FFrad tre"));
        QCOMPARE(DecryptSetting(file.value(QStringLiteral("SmtpPassword"))), QStringLiteral("klartext"));
        file.setValue(QStringLiteral("SmtpPassword"), EncryptSetting(QStringLiteral("klartext")));
        file.setValue(QStringLiteral("SmtpPort"), QString());
        file.setValue(QStringLiteral("AreaBody"), QStringLiteral("Rad ett\r\nRad två"));
        QVERIFY(file.save(path));
        const QString text = Cp1252::decode(readBytes(path));
        QVERIFY(!text.contains(QLatin1String("klartext")));
        QVERIFY(!text.contains(QLatin1String("SmtpPort")));
        QVERIFY(text.contains(QStringLiteral("OkändNyckel=kvar\r\n")));
        QVERIFY(text.endsWith(QStringLiteral("AreaBody=Rad ett\u00FFRad två\r\n")));
        QVERIFY(file.load(path));
        QCOMPARE(DecryptSetting(file.value(QStringLiteral("SmtpPassword"))), QStringLiteral("klartext"));
    }

    void readMailSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("check-in") << 1 << "Besök från {Foretag}" << "Hej {fnamn}\u00FFrad två\u00FFrad tre";
        QTest::newRow("area request defaults") << 2 << DefaultAreaSubject() << DefaultAreaBody();
        QTest::newRow("area response defaults") << 3 << DefaultAreaResponseSubject() << DefaultAreaResponseBody();
        QTest::newRow("standard, empty") << 0 << "" << "";
    }
    void readMailSettings()
    {
        QFETCH(int, kind);
        QVERIFY(writeBytes(MailSettingsPath(), kLegacy));
        const QString r = ReadMailSettings(MailMessageKind(kind));
        QTEST(GetRecordValue(QStringLiteral("Subject"), r), "subject");
        QTEST(GetRecordValue(QStringLiteral("Body"), r), "body");
        QCOMPARE(GetRecordValue(QStringLiteral("SmtpServer"), r), QStringLiteral("smtp.example.se:tls"));
        QFile::remove(MailSettingsPath());
        QCOMPARE(ReadMailSettings(MailMessageKind(kind)), QString());
    }

    // With no stored alert record the server and the three e-mail messages
    // come from the old file; a save stores the record, and a value with
    // ";" does not survive it (the record's TAB is stored as ";").
    void alertSettingsFromLegacyFile_data() { DbHarness::addEngineRows(); }
    void alertSettingsFromLegacyFile()
    {
        ZZ_OPEN_TEST_DB(t);
        QString why;
        QVERIFY2(openModuleOn(t, &why), qPrintable(why));
        SetSettingsConnection(frmDbLite()->ADOConnection1());
        QVERIFY(writeBytes(MailSettingsPath(), kLegacy));
        ClearAlertSettingsCache();
        const QString r = LoadAlertSettings();
        QCOMPARE(GetRecordValue(QStringLiteral("SmtpServer"), r), QStringLiteral("smtp.example.se:tls"));
        QCOMPARE(GetRecordValue(QStringLiteral("SmtpPort"), r), QStringLiteral("2525"));
        QCOMPARE(GetRecordValue(QStringLiteral("Recipient.EmailFrom"), r), QStringLiteral("reception@example.se"));
        QString subject, body;
        bool disabled = true;
        QVERIFY(GetAlertMessage(QStringLiteral("CheckedIn"), QLatin1String(kAlertEmail), &subject, &disabled, &body));
        QCOMPARE(subject, QStringLiteral("Besök från {Foretag}"));
        QCOMPARE(body, QStringLiteral("Hej {fnamn}\r\nrad två\r\nrad tre"));
        QVERIFY(!disabled);
        QVERIFY(AlertMessageEnabled(QStringLiteral("CheckedIn"), QLatin1String(kAlertEmail)));
        // Built-in area texts show but do not switch the message on.
        QVERIFY(ReadAlertMessageTexts(QStringLiteral("AreaResponse"), QLatin1String(kAlertSms), &subject, &body));
        QCOMPARE(subject, DefaultAreaResponseSubject());
        QVERIFY(!AlertMessageEnabled(QStringLiteral("AreaResponse"), QLatin1String(kAlertSms)));
        QVERIFY(!AlertMessageEnabled(QStringLiteral("CheckedIn"), QStringLiteral("Fax")));

        SetCachedAlertSettings(SetRecordValue(QStringLiteral("SMSFrom"), QStringLiteral("a;b"), r));
        SetAlertMessageDisabled(QStringLiteral("CheckedIn"), QLatin1String(kAlertEmail), true);
        QVERIFY(SaveAlertSettings());
        QFile::remove(MailSettingsPath());
        ClearAlertSettingsCache();
        const QString stored = LoadAlertSettings();
        QCOMPARE(GetRecordValue(QStringLiteral("SMSFrom"), stored), QStringLiteral("a"));
        QCOMPARE(GetRecordValue(QStringLiteral("Email.CheckedIn.Disabled"), stored), QStringLiteral("1"));
        QVERIFY(!AlertMessageEnabled(QStringLiteral("CheckedIn"), QLatin1String(kAlertEmail)));
        QVERIFY(!GetRecordValue(QStringLiteral("LastChange"), stored).isEmpty());
        CloseDatabase();
        DbSource.clear();
        ClearAlertSettingsCache();
    }

    void placeholdersBetweenNamesAndCaptions()
    {
        const QString list = QStringLiteral("fnamn=Förnamn\tenamn=Efternamn\tForetag=Företag\tplain\t");
        const QString names = QStringLiteral("{fnamn} {ENAMN} från {Foretag[DB]}");
        const QString captions = TranslatePlaceholders(names, list, true);
        QCOMPARE(captions, QStringLiteral("{Förnamn} {Efternamn} från {Företag[DB]}"));
        QCOMPARE(TranslatePlaceholders(captions, list, false), QStringLiteral("{fnamn} {enamn} från {Foretag[DB]}"));
    }
};

QTEST_GUILESS_MAIN(TestMailSettings)
#include "test_mailsettings.moc"
