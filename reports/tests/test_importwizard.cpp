// The import wizard's rules without its window: the settings record, the
// cleaning and checking of templates against the source's fields, and the
// summary of a source (the password never shown).
#include "reports/importwizard.h"

#include <QtTest>

// Checks the import wizard's text functions, which take strings and return strings, so neither a
// window nor a source is opened. A source is kept as one record of name=value lines:
// settingsRecord() builds and reads such records, and summary() turns finished ones into the text
// shown to the user. The template tests compare placeholders in braces with a tab-separated field
// list, once to clean the template and once to name what is missing.
class TestImportWizard : public QObject {
    Q_OBJECT

private slots:
    void settingsRecord()
    {
        QString s = SetImportSetting(QString(), QStringLiteral("Database"), QStringLiteral("a.sqlite"));
        // A line break ends an entry, so one inside a value is stored as U+00FF and restored by
        // SqlFromSetting().
        s = SetImportSetting(s, QStringLiteral("SQL"), QStringLiteral("select *\r\nfrom x"));
        // Names are matched ignoring case: the entry is replaced in place and keeps its first
        // spelling. Only the first "=" separates name from value, so the value may contain more.
        s = SetImportSetting(s, QStringLiteral("database"), QStringLiteral("b=c.sqlite"));
        QCOMPARE(s, QStringLiteral("Database=b=c.sqlite\r\nSQL=select *\u00FFfrom x\r\n"));
        QCOMPARE(ImportSetting(s, QStringLiteral("DATABASE")), QStringLiteral("b=c.sqlite"));
        QCOMPARE(SqlFromSetting(ImportSetting(s, QStringLiteral("SQL"))), QStringLiteral("select *\r\nfrom x"));
        // Setting an empty value removes the entry; removing the last one leaves an empty record.
        s = SetImportSetting(s, QStringLiteral("Database"), QString());
        QCOMPARE(s, QStringLiteral("SQL=select *\u00FFfrom x\r\n"));
        QCOMPARE(SetImportSetting(s, QStringLiteral("SQL"), QString()), QString());
        // The dialog's options go in and come back; its text qualifier is not kept.
        const QString back = SetImportSource(QString(), QStringLiteral("p.csv"),
                                             QStringLiteral("DataType=Text\tDelimiter=(;)\tTextDelimiter=\"\tFieldNamesIncluded=1\t"));
        // The entries come out in a fixed order, not as given: Delimiter now follows
        // FieldNamesIncluded.
        QCOMPARE(back, QStringLiteral("Database=p.csv\r\nDataType=Text\r\nFieldNamesIncluded=1\r\nDelimiter=(;)\r\n"));
        // The options come back tab-separated and without the Database entry.
        QCOMPARE(ImportSourceOptions(back), QStringLiteral("DataType=Text\tFieldNamesIncluded=1\tDelimiter=(;)\t"));
    }

    void templatesAgainstSource_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<bool>("directory");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<QString>("missing");
        // Field names are matched ignoring case and without the bracketed suffix, so {fornamn[U]}
        // finds Fornamn.
        QTest::newRow("all there") << "{Efternamn}, {fornamn[U]}" << false << "{Efternamn}, {fornamn[U]}" << "";
        // Both {Rum} and {Avd[x]} are dropped while the text around them stays, but only the first
        // is reported.
        QTest::newRow("one gone, text kept") << "{Efternamn} ({Rum}) {Avd[x]}" << false << "{Efternamn} () " << "Rum";
        QTest::newRow("constant") << "Gäst" << false << "Gäst" << "";
        // otherMobile is not in the field list; the directory flag alone lets it through.
        QTest::newRow("extended attribute of the directory") << "{sn} {otherMobile}" << true << "{sn} {otherMobile}" << "";
        QTest::newRow("extended attribute elsewhere") << "{sn} {otherMobile}" << false << "{sn} " << "otherMobile";
    }
    void templatesAgainstSource()
    {
        QFETCH(QString, definition);
        QFETCH(bool, directory);
        QFETCH(QString, cleaned);
        QFETCH(QString, missing);
        const QString fields = QStringLiteral("Efternamn\tFornamn\tsn\t");
        QCOMPARE(DropAbsentPlaceholders(definition, fields, directory), cleaned);
        // The empty first template is skipped and does not count as missing.
        QCOMPARE(FindMissingSourceField({ QString(), definition }, fields, directory), missing);
    }
    void noTemplateAtAll()
    {
        // "-1" means that every template is empty, as opposed to an empty answer, which means that
        // no field is missing.
        QCOMPARE(FindMissingSourceField({ QString(), QString() }, QStringLiteral("a\t"), false), QStringLiteral("-1"));
    }

    void summary_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("summary");
        // Without a Database entry there is no source to describe.
        QTest::newRow("none") << "DataType=Text\r\n" << "";
        // A text file's summary leaves the password out altogether, and the delimiter (;) is
        // spelled out as "Semi".
        QTest::newRow("text file")
            << "Database=C:\\in\\p.csv\r\nDataType=Text\r\nDelimiter=(;)\r\nFieldNamesIncluded=0\r\nPassword=x\r\n"
            << "Anslutningsmetod: Fil\r\nFiltyp: Textfil\r\nFil: C:\\in\\p.csv\r\n\r\nFältnamn inkluderade: Nej\r\n"
               "Fältavränsare: Semi\r\n\r\n";
        // Without a DataType, p.txt still counts as a text file; a missing FieldNamesIncluded
        // reads as yes, and a bar is shown as itself.
        QTest::newRow("bar delimiter") << "Database=p.txt\r\nDelimiter=(|)\r\n"
                                       << "Anslutningsmetod: Fil\r\nFiltyp: Textfil\r\nFil: p.txt\r\n\r\n"
                                          "Fältnamn inkluderade: Ja\r\nFältavränsare: |\r\n\r\n";
        QTest::newRow("database file")
            << "Database=p.sqlite\r\nUserID=imp\r\nPassword=hemligt\r\n"
            << "Anslutningsmetod: Fil\r\nFiltyp: DB sqlite\r\nFil: p.sqlite\r\n\r\nFil: p.sqlite\r\n\r\n"
               "AnvändarID: imp\r\nLösenord: *******\r\n";
        // Of several directory addresses only the first is shown.
        QTest::newRow("directory") << "Database=AD=ldap://a;ldap://b;\r\n"
                                   << "Anslutningsmetod: Active Directory\r\nAdress: ldap://a\r\n\r\nAnvändarID: \r\nLösenord: \r\n";
        // A password inside the connection string is masked where it stands, and the rest of the
        // string is kept.
        QTest::newRow("connection string with its password")
            << "Database=Provider=X;Password=hemligt;\r\n"
            << "Anslutningsmetod: Egen\r\nAnslutningssträng: Provider=X;Password=*****;\r\n\r\nAnvändarID: \r\nLösenord: \r\n";
    }
    void summary()
    {
        QFETCH(QString, settings);
        QFETCH(QString, summary);
        QCOMPARE(ImportSourceSummary(settings), summary);
    }
};

QTEST_GUILESS_MAIN(TestImportWizard)
#include "test_importwizard.moc"
