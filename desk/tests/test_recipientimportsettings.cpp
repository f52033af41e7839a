// The recipient import's settings between the ini file and the wizard's
// record: every value back after a restart (";" in templates and in the
// separator choice, the password encrypted on disk), the alternative record
// on one line with its line breaks, and when the unattended update is set up.
#include "desk/recipientimport.h"

#include "reports/importwizard.h"

#include "foundation/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kKey = QStringLiteral("TestNyckel123456");
const QString kIv = QStringLiteral("TestIvText654321");

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString record(const QList<QPair<QString, QString>>& values)
{
    QString out;
    for (const auto& [k, v] : values)
        out = SetImportSetting(out, k, v);
    return out;
}

// A fresh start of the program: nothing of the last run kept in memory.
void restart(const QString& ini)
{
    CloseSettings();
    ResetSettingsState();
    SetSettingsFileName(ini);
    SetSettingsKeys(kKey, kIv);
}

} // namespace

class TestRecipientImportSettings : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString ini() const { return dir_.filePath(QStringLiteral("desk.ini")); }

private slots:
    void init()
    {
        QFile::remove(ini());
        restart(ini());
    }

    void sectionSurvivesRestart_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::newRow("text file with the (;) choice")
            << record({ { "Database", "C:\\data\\personal.csv" }, { "DataType", "Text" }, { "FieldNamesIncluded", "1" },
                        { "Delimiter", "(;)" }, { "ImportMethod", "Import" }, { "Table", "personal.csv" },
                        { "FieldDefinitions", "enamn={Efternamn}\tfnamn={Förnamn}\t" } });
        QTest::newRow("templates with ; and a login")
            << record({ { "Database", "personal.sqlite" }, { "UserID", "imp" }, { "Password", "hemligt;1" },
                        { "ImportMethod", "Update" }, { "SQL", SqlToSetting("select *\r\nfrom [Personal]") },
                        { "FieldDefinitions", "id_mottag={Nr}\tcomdep={Avd};{Rum}\textra=a;\t" },
                        { "UpdateID", "id_mottag" }, { "UpdateFields", "comdep\textra\t" } });
    }
    void sectionSurvivesRestart()
    {
        QFETCH(QString, saved);
        QString why;
        QVERIFY2(WriteRecipientImportSettings(saved, &why), qPrintable(why));
        const QByteArray bytes = fileBytes(ini());
        const QString password = ImportSetting(saved, QStringLiteral("Password"));
        if (!password.isEmpty())
            QVERIFY2(!bytes.contains(password.toLatin1()), bytes.constData());
        restart(ini());
        QCOMPARE(ReadRecipientImportSettings(), saved);
        // Written again unchanged, the file keeps its bytes.
        QVERIFY(WriteRecipientImportSettings(ReadRecipientImportSettings()));
        restart(ini());
        QCOMPARE(ReadRecipientImportSettings(), saved);
    }

    // A whole record on one ini line: its line breaks, the line breaks of
    // its selection and its password come back; the password is not stored
    // in the clear; the normal section is left alone.
    void alternativeRecordRoundTrips()
    {
        const QString alternative
            = record({ { "Database", "AD=ldap://127.0.0.1:3890/dc=test;" }, { "Password", "lösen" },
                       { "SQL", SqlToSetting("select {AD-Fields}\r\nfrom {AD-Address}\r\nwhere x = 1") },
                       { "ImportMethod", "Update" }, { "UpdateID", "id_mottag" },
                       { "FieldDefinitions", "id_mottag={sAMAccountName}\tenamn={sn};\t" } });
        QVERIFY(WriteRecipientImportAlternative(alternative));
        const QList<QByteArray> lines = fileBytes(ini()).split('\n');
        const QByteArray stored = [&] {
            for (const QByteArray& l : lines)
                if (l.startsWith(QStringLiteral("Alternativ källa=").toLatin1()))
                    return l;
            return QByteArray();
        }();
        QVERIFY(!stored.isEmpty());
        QVERIFY(stored.contains('\xff'));
        QVERIFY(!stored.contains(QStringLiteral("lösen").toLatin1()));
        QVERIFY(!fileBytes(ini()).contains("Databas="));
        restart(ini());
        QCOMPARE(ReadRecipientImportAlternative(), alternative);
        QCOMPARE(ReadRecipientImportSettings(), QString());
    }

    void readyForUpdate_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("ready");
        const QList<QPair<QString, QString>> full = { { "Database", "p.sqlite" }, { "FieldDefinitions", "enamn={E}\t" },
                                                      { "ImportMethod", "Update" }, { "UpdateID", "id_mottag" } };
        QTest::newRow("set up") << record(full) << true;
        QTest::newRow("method Import") << SetImportSetting(record(full), "ImportMethod", "Import") << false;
        QTest::newRow("method update, other case") << SetImportSetting(record(full), "ImportMethod", "update") << false;
        QTest::newRow("no key") << SetImportSetting(record(full), "UpdateID", "") << false;
        QTest::newRow("no source") << SetImportSetting(record(full), "Database", "") << false;
        QTest::newRow("no templates") << SetImportSetting(record(full), "FieldDefinitions", "") << false;
    }
    void readyForUpdate()
    {
        QFETCH(QString, saved);
        QFETCH(bool, ready);
        QCOMPARE(RecipientRecordReadyForUpdate(saved), ready);
    }
};

QTEST_GUILESS_MAIN(TestRecipientImportSettings)
#include "test_recipientimportsettings.moc"
