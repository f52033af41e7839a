// Import sources: the delimited reader against small files, database
// sources (SQLite file, MariaDB through an ODBC data source name, an ODBC
// data source over unixODBC), the refused file kinds, and the directory with
// several addresses.
#include "data/dataset.h"
#include "data/delimitedtext.h"
#include "data/directorylookup.h"
#include "data/directoryquery.h"
#include "data/importsource.h"
#include "dbharness.h"
#include "workbookfixtures.h"

#include "foundation/records.h"
#include "slapdconnection.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

using DbHarness::Engine;

namespace {

// Creates the parent folders first, so a path such as odbc/odbc.ini works in a fresh temporary
// folder. WriteOnly truncates, so a second call for the same path replaces the old content. A
// failed open or a short write gives false.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The fields joined by "|", then each row: its values joined by "|", NULL as "~".
QStringList dump(Dataset& rows)
{
    // Moves the dataset's cursor, but starts from first(), so the caller need not rewind. The
    // names line is written before any row is looked at, so a result without rows gives a list of
    // one entry.
    QStringList out;
    out << rows.fieldNames().join(u'|');
    // Both the result of first() and isEmpty() are tested, so an empty dataset leaves the loop
    // before a value is read.
    for (bool more = rows.first(); more && !rows.isEmpty(); more = rows.next()) {
        QStringList values;
        for (int i = 0; i < rows.fieldCount(); ++i)
            values << (rows.isNull(i) ? QStringLiteral("~") : rows.text(i));
        out << values.join(u'|');
    }
    return out;
}

// Gives the same text form as the dataset overload, so a table straight from the reader and one
// loaded through a source can be compared with the same kind of expected list. A null and an empty
// text stay distinct: "1|~|~" has two nulls, while "|" is two empty values.
QStringList dump(const DelimitedTable& table)
{
    QStringList out;
    QStringList names;
    for (const DatasetField& f : table.fields)
        names << f.name;
    out << names.join(u'|');
    // Walks the values the row really holds, not the field count, so a short row the reader failed
    // to pad would show up with too few bars.
    for (const QVector<QVariant>& row : table.rows) {
        QStringList values;
        for (const QVariant& v : row)
            values << (v.isNull() ? QStringLiteral("~") : v.toString());
        out << values.join(u'|');
    }
    return out;
}

// Builds the option record the importer takes. SetRecordValue returns the record with one entry
// set, and that result is fed into the next call, so the entries are applied in the order given.
// Keys go through Latin-1 and must stay plain; values are full Unicode strings.
QString options(std::initializer_list<std::pair<const char*, QString>> entries)
{
    QString record;
    for (const auto& [key, value] : entries)
        record = SetRecordValue(QString::fromLatin1(key), value, record);
    return record;
}

} // namespace

// Runs the import sources end to end. Qt Test calls the private slots in the order they are
// declared, and a slot with a partner ending in _data runs once per row of that partner. The tests
// share one temporary folder and the ODBC environment set up at the start, while the sources
// themselves are created inside each test. The helpers above turn loaded rows into text lists, so
// a whole result is checked in one comparison.
class TestImportSource : public QObject {
    Q_OBJECT

private:
    // Shared by all tests and deleted with the object. Files stay between tests and between data
    // rows, so a test that reuses a name must overwrite or remove what is there.
    QTemporaryDir dir_;

    // Returns the full path, or an empty string when writing failed. An empty path is itself
    // refused by open() with a message of its own, so tests that look for a particular error text
    // still notice a failed write.
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        return writeFile(path, bytes) ? path : QString();
    }

private slots:
    // Qt Test runs this slot before the others, so the environment is in place before a data
    // source name is looked up.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // unixODBC reads data source names from the file in ODBCINI and looks for odbcinst.ini in
        // the folder in ODBCSYSINI. Pointing both into the temporary folder keeps the machine's
        // own data sources out of the tests. The files do not exist yet; the database tests write
        // them.
        qputenv("ODBCINI", dir_.filePath(QStringLiteral("odbc/odbc.ini")).toLocal8Bit());
        qputenv("ODBCSYSINI", dir_.filePath(QStringLiteral("odbc")).toLocal8Bit());
    }

    void delimitedReader_data()
    {
        QTest::addColumn<QString>("opts");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("tab, names, CR LF")
            << options({ { "FieldNamesIncluded", "1" } }) << QByteArray("Namn\tOrt\r\nAnna\tLund\r\nPer\tUmea\r\n")
            << QStringList { "Namn|Ort", "Anna|Lund", "Per|Umea" };
        // The byte C5 followed by a plain "s" is not valid UTF-8, so the text has to be read as
        // Windows-1252, where C5 is Å and E4 is ä.
        QTest::newRow("Windows-1252 bytes")
            << options({ { "Delimiter", "(;)" }, { "FieldNamesIncluded", "1" } }) << QByteArray("Namn;Ort\n\xC5sa;G\xE4vle\n")
            << QStringList { "Namn|Ort", "Åsa|Gävle" };
        // The mark must not end up in the first column name: the expected name is "Namn", with
        // nothing in front of it.
        QTest::newRow("UTF-8 with byte-order mark")
            << options({ { "Delimiter", "CSV" }, { "FieldNamesIncluded", "1" } })
            << QByteArray("\xEF\xBB\xBFNamn,Ort\n\xC3\x85sa,G\xC3\xA4vle\n") << QStringList { "Namn|Ort", "Åsa|Gävle" };
        // The first record covers two lines of the file, because a line break inside quotes
        // belongs to the value and is kept as CR LF. The doubled quotes around hej become single
        // ones. The last value, written as two quotes, is empty but not null, so the row reads
        // "Per|" and not "Per|~".
        QTest::newRow("quoted: separator, doubled quote, line break")
            << options({ { "Delimiter", "CSV" }, { "FieldNamesIncluded", "1" } })
            << QByteArray("Namn,Anteckning\r\n\"Berg, Anna\",\"sa \"\"hej\"\"\r\nrad 2\"\r\nPer,\"\"\r\n")
            << QStringList { "Namn|Anteckning", "Berg, Anna|sa \"hej\"\r\nrad 2", "Per|" };
        QTest::newRow("bar in parentheses") << options({ { "Delimiter", "(|)" }, { "FieldNamesIncluded", "1" } })
                                            << QByteArray("a|b\n1|2\n") << QStringList { "a|b", "1|2" };
        // A lone colon does not separate: "1:x::2" splits only at the double colon into "1:x" and
        // "2".
        QTest::newRow("typed separator of two characters")
            << options({ { "Delimiter", "::" }, { "FieldNamesIncluded", "1" } }) << QByteArray("a::b\n1:x::2\n")
            << QStringList { "a|b", "1:x|2" };
        // The last line has no line end and still counts as a row.
        QTest::newRow("Semi as a word") << options({ { "Delimiter", "Semi" }, { "FieldNamesIncluded", "1" } })
                                        << QByteArray("a;b\n1;2") << QStringList { "a|b", "1|2" };
        QTest::newRow("no names: F1, F2") << options({ { "Delimiter", "Tab" }, { "FieldNamesIncluded", "0" } })
                                          << QByteArray("Anna\tLund\n") << QStringList { "F1|F2", "Anna|Lund" };
        // With {ingen} the quote characters are ordinary text and stay in the value.
        // FieldNamesIncluded is left out here, and the expected F1 and F2 show that a missing
        // entry means the first line is data.
        QTest::newRow("no text delimiter") << options({ { "Delimiter", "CSV" }, { "TextDelimiter", "{ingen}" } })
                                           << QByteArray("\"a\",b\n") << QStringList { "F1|F2", "\"a\"|b" };
        QTest::newRow("single quote as text delimiter")
            << options({ { "Delimiter", "CSV" }, { "TextDelimiter", "'" } }) << QByteArray("'a,b','it''s'\n")
            << QStringList { "F1|F2", "a,b|it's" };
        // The widest row sets the number of columns. The row "1,2,3" adds a third column, named F3
        // after its position, and the row "1" is filled up with nulls to "1|~|~".
        QTest::newRow("short and wide rows keep every value")
            << options({ { "Delimiter", "CSV" }, { "FieldNamesIncluded", "1" } }) << QByteArray("a,b\n1\n1,2,3\n")
            << QStringList { "a|b|F3", "1|~|~", "1|2|3" };
        // An empty name becomes F plus its position, here F2. Names are compared without regard to
        // case, so "A" clashes with "a" and becomes A_2.
        QTest::newRow("empty and repeated names")
            << options({ { "Delimiter", "CSV" }, { "FieldNamesIncluded", "1" } }) << QByteArray("a,,A\n1,2,3\n")
            << QStringList { "a|F2|A_2", "1|2|3" };
        // A lone CR ends a line just as CR LF and LF do. The input mixes all three, and the empty
        // lines between them give no rows.
        QTest::newRow("CR line ends, empty lines skipped")
            << options({ { "Delimiter", "CSV" }, { "FieldNamesIncluded", "1" } }) << QByteArray("a,b\r\r1,2\r\r\n\n3,4")
            << QStringList { "a|b", "1|2", "3|4" };
        // A line holding just a separator is not an empty line: it has two empty values and must
        // not be skipped.
        QTest::newRow("a row of empty values stays") << options({ { "Delimiter", "CSV" } }) << QByteArray("x,y\n,\n")
                                                     << QStringList { "F1|F2", "x|y", "|" };
    }
    // Calls the format parser and the reader directly, without an ImportSource, so a failure here
    // points at the reader. The options have to be parsed first, since the resulting format
    // decides how the bytes are split.
    void delimitedReader()
    {
        QFETCH(QString, opts);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        DelimitedFormat format;
        QString error;
        QVERIFY2(DelimitedFormat::fromOptions(opts, format, &error), qPrintable(error));
        const QString path = file(QStringLiteral("reader.txt"), bytes);
        DelimitedTable table;
        QVERIFY2(ReadDelimitedFile(path, format, table, &error), qPrintable(error));
        QCOMPARE(dump(table), expected);
    }

    void delimitedErrors_data()
    {
        QTest::addColumn<QString>("opts");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("quote never closed") << options({ { "Delimiter", "CSV" } }) << QByteArray("a,b\n1,\"open\n2,3\n")
                                            << "Textavgränsaren på rad 2 avslutas aldrig";
        QTest::newRow("fixed width") << options({ { "Delimiter", "Fixed" } }) << QByteArray("abc\n")
                                     << "fast fältlängd finns inte i denna version";
        // No TextDelimiter is given, so the double quote applies by default and collides with the
        // separator.
        QTest::newRow("separator is the quote") << options({ { "Delimiter", "\"" } }) << QByteArray("a\"b\n")
                                                << "kan inte vara samma tecken";
    }
    // Goes through ImportSource instead of the reader, so it also checks that a failed open leaves
    // the source closed.
    void delimitedErrors()
    {
        QFETCH(QString, opts);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        ImportSource source;
        QString why;
        QVERIFY(!source.open(file(QStringLiteral("bad.csv"), bytes), opts, &why));
        QVERIFY2(why.contains(error), qPrintable(why));
        QVERIFY(!source.isOpen());
    }

    void refusedKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("Access") << "kunder.mdb"
                                << "Access-databaser finns inte i denna version";
        // The extension in capitals must lead to the same refusal as one in small letters.
        QTest::newRow("Access 2007") << "kunder.ACCDB"
                                     << "Access-databaser finns inte i denna version";
        QTest::newRow("Excel file that is no workbook") << "kunder.xls"
                                                        << "är ingen Excel-arbetsbok";
        QTest::newRow("Excel 2007 file that is no workbook") << "kunder.xlsx"
                                                             << "är ingen Excel-arbetsbok";
        QTest::newRow("Paradox file that is no table") << "kunder.db"
                                                       << "kunder.db är ingen Paradox-tabell";
        QTest::newRow("dBase file that is no table") << "kunder.dbf"
                                                     << "kunder.dbf är ingen dBase-tabell";
        QTest::newRow("unknown") << "kunder.xyz"
                                 << "Filtypen .xyz finns inte i denna version";
        QTest::newRow("text file missing") << "saknas.csv"
                                           << "finns inte";
        QTest::newRow("nothing") << ""
                                 << "Ingen importkälla";
    }
    void refusedKinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        const QString path = name.isEmpty() ? QString() : dir_.filePath(name);
        // Every named file except the missing one gets a single byte of content. The refusal then
        // comes from the kind or the content of the file and not from its absence.
        if (!name.startsWith(QLatin1String("saknas")) && !name.isEmpty())
            QVERIFY(writeFile(path, "x"));
        ImportSource source;
        QString why;
        QVERIFY(!source.open(path, QString(), &why));
        QVERIFY2(why.contains(error), qPrintable(why));
        QVERIFY(!source.isOpen());
    }

    // Workbooks of both forms, and one of the newer form under the older
    // extension: a table per sheet, the first row naming the columns or
    // not, cells as texts, rows without values left out, a sheet also
    // reachable as "sheet$".
    void workbookSheets_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << "kunder.xlsx";
        QTest::newRow("xls") << "kunder.xls";
        // The content is the newer form although the extension says otherwise, so the reader has
        // to go by the bytes in the file.
        QTest::newRow("xlsx named .xls") << "nyare.xls";
    }
    void workbookSheets()
    {
        QFETCH(QString, name);
        const QString path = dir_.filePath(name);
        // QFile::copy does not overwrite, and refusedKinds has already left a one-byte kunder.xls
        // in the folder. Without the removal the copy below would fail.
        QFile::remove(path);
        if (name == QLatin1String("kunder.xls"))
            QVERIFY(QFile::copy(QStringLiteral(ZZ_TEST_DATA "/kunder.xls"), path));
        else
            QVERIFY(WorkbookFixtures::writeXlsx(path));
        ImportSource source;
        QString error;
        QVERIFY2(source.open(path, options({ { "FieldNamesIncluded", "1" } }), &error), qPrintable(error));
        QCOMPARE(source.tableNames(), (QStringList { "Mottagare", "Tom", "Övrigt" }));
        Dataset rows;
        QVERIFY2(source.load(source.defaultSelection(QStringLiteral("Mottagare")), rows, &error), qPrintable(error));
        // Goes by the fixture and not by the extension: nyare.xls is written by writeXlsx and must
        // give the same rows as kunder.xlsx.
        const bool binaryForm = name == QLatin1String("kunder.xls");
        QCOMPARE(dump(rows), WorkbookFixtures::expectedRecipientRows(binaryForm));
        QVERIFY2(source.load(QStringLiteral("select Efternamn from [Mottagare$] where Telefon like '4670%'"), rows, &error),
                 qPrintable(error));
        QCOMPARE(dump(rows), (QStringList { "Efternamn", "Åberg" }));
        QVERIFY2(source.load(source.defaultSelection(QStringLiteral("Övrigt")), rows, &error), qPrintable(error));
        // The sheet's one row was used up as the column name, so the names line is all that is
        // left.
        QCOMPARE(dump(rows), QStringList { "x" });

        // Opens the same object again without closing it first. The new options must replace the
        // old ones, which the changed column names below prove.
        QVERIFY2(source.open(path, options({ { "FieldNamesIncluded", "0" } }), &error), qPrintable(error));
        QVERIFY2(source.load(source.defaultSelection(QStringLiteral("Mottagare")), rows, &error), qPrintable(error));
        const QStringList unnamed = dump(rows);
        // With names turned off, the former names line becomes the first data row, at index 1 of
        // the dump. The size of 5 is the F1 to F6 line, that former names row and three
        // recipients.
        QCOMPARE(unnamed.value(0), QStringLiteral("F1|F2|F3|F4|F5|F6"));
        QCOMPARE(unnamed.value(1), WorkbookFixtures::expectedRecipientRows(binaryForm).value(0));
        QCOMPARE(unnamed.size(), 5);
    }

    // Workbooks that cannot be read say why, and nothing stays open.
    void damagedWorkbooks_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("zip head only") << QByteArray("PK\x03\x04 not really") << "ingen Excel-arbetsbok";
        QTest::newRow("empty") << QByteArray() << "ingen Excel-arbetsbok";
        // The signature is followed by 600 zero bytes, which makes the file longer than the
        // 512-byte header of a compound file. It is therefore refused for what it holds and not
        // for being too short for a header.
        QTest::newRow("compound file head only")
            << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\0') << "ingen Excel-arbetsbok";
    }
    void damagedWorkbooks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        ImportSource source;
        QString why;
        // All three inputs are stored under the .xlsx name, the compound file head included.
        QVERIFY(!source.open(file(QStringLiteral("trasig.xlsx"), bytes), QString(), &why));
        QVERIFY2(why.contains(error), qPrintable(why));
        QVERIFY(!source.isOpen());
    }

    // A workbook whose sheet part is cut short: the archive's own check
    // finds it.
    void truncatedSheetPart()
    {
        const QString path = dir_.filePath(QStringLiteral("kort.xlsx"));
        QVERIFY(WorkbookFixtures::writeXlsx(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // Flip a byte inside the sheet's packed data.
        const QByteArray sheet("xl/worksheets/sheet1.xml");
        const qsizetype at = bytes.indexOf(sheet);
        // indexOf gives -1 when the name is not there, and the byte flipped next would then be an
        // unrelated one. Position 0 is ruled out too, as a zip entry starts with its signature and
        // not with its name.
        QVERIFY(at > 0);
        // A zip entry's name stands right before its data and is repeated in the directory at the
        // end of the archive, so the first hit is the one wanted. The exclusive or with a nonzero
        // value is certain to change the byte, while the length of the file stays the same.
        bytes[at + sheet.size() + 12] = char(bytes[at + sheet.size() + 12] ^ 0x5a);
        ImportSource source;
        QString why;
        QVERIFY(!source.open(file(QStringLiteral("kort.xlsx"), bytes), QString(), &why));
        // Either wording will do, because a changed byte can stop the unpacking itself or come to
        // light only when the checksum is compared.
        QVERIFY2(why.contains(QLatin1String("skadad")) || why.contains(QLatin1String("kan inte läsas")), qPrintable(why));
    }

    // A Paradox table is one table named by its file, with its field types.
    void paradoxTable()
    {
        const QString path = dir_.filePath(QStringLiteral("Kunder.DB"));
        QFile::remove(path);
        QVERIFY(WorkbookFixtures::writeParadox(path, WorkbookFixtures::recipientParadoxRows()));
        ImportSource source;
        QString error;
        QVERIFY2(source.open(path, QString(), &error), qPrintable(error));
        QCOMPARE(source.tableNames(), QStringList { "Kunder.DB" });
        Dataset rows;
        QVERIFY2(source.load(source.defaultSelection(QStringLiteral("Kunder.DB")), rows, &error), qPrintable(error));
        QCOMPARE(dump(rows), (QStringList { "Nr|Efternamn|Förnamn|Anknytning|Född|Aktiv|Belopp",
                                            "M1|Åberg|Åsa|1234|1970-05-17|True|10,25",
                                            "M2|Öberg-Ärlig|Per|-7|~|False|0",
                                            "M3|Lund|Eva|0|2001-01-31|~|3,5" }));
        // Runs a selection with a condition over the table. The pattern begins with Ö and matches
        // only Öberg-Ärlig, so the table's text must already be decoded when the condition is
        // evaluated.
        QVERIFY2(source.load(QStringLiteral("select Nr from [Kunder.DB] where Efternamn like 'Ö%'"), rows, &error),
                 qPrintable(error));
        QCOMPARE(dump(rows), (QStringList { "Nr", "M2" }));
    }

    // A text file is one table named by its file; the whole table comes from
    // the reader, any other selection from a copy the SQL engine runs over.
    void textFileTable()
    {
        const QString path = file(QStringLiteral("Kunder.csv"), "Namn;Ort\nAnna;Lund\nPer;Umea\nEva;Lund\n");
        ImportSource source;
        QString error;
        QVERIFY2(source.open(path, options({ { "Delimiter", "(;)" }, { "FieldNamesIncluded", "1" } }), &error),
                 qPrintable(error));
        QCOMPARE(source.tableNames(), QStringList { "Kunder.csv" });
        Dataset rows;
        // The default selection takes the whole table, and the rows must come in file order, as no
        // sorting is asked for.
        QVERIFY2(source.load(source.defaultSelection(QStringLiteral("Kunder.csv")), rows, &error), qPrintable(error));
        QVERIFY(rows.isReadOnly());
        QCOMPARE(dump(rows), (QStringList { "Namn|Ort", "Anna|Lund", "Per|Umea", "Eva|Lund" }));
        // The placeholder {Table} is replaced by the last argument, so the statement that runs
        // reads from [Kunder.csv]. The condition drops Per, and the order by fixes the sequence of
        // the other two.
        QVERIFY2(source.load(QStringLiteral("select Namn from [{Table}] where Ort = 'Lund' order by Namn"), rows, &error,
                             QStringLiteral("Kunder.csv")),
                 qPrintable(error));
        QCOMPARE(dump(rows), (QStringList { "Namn", "Anna", "Eva" }));
        // An unknown column must make the load fail with the column named in the error, not give
        // an empty result.
        QVERIFY(!source.load(QStringLiteral("select Saknas from [Kunder.csv]"), rows, &error));
        QVERIFY2(error.contains(QLatin1String("Saknas")), qPrintable(error));
    }

    // SQLite file, MariaDB through a MySQL data source name, and a data source
    // over unixODBC's SQLite driver: the same table, the same rows.
    void databaseSources_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("SQLite file") << "sqlite";
        QTest::newRow("MariaDB data source") << "mariadb";
        QTest::newRow("ODBC data source") << "odbc";
    }
    void databaseSources()
    {
        QFETCH(QString, kind);
        // One statement per entry, executed in this order on each engine. The second table stays
        // empty and is there for the list of table names.
        const QStringList setup = { QStringLiteral("create table Personal (Enamn varchar(40), Fnamn varchar(40), Nr int)"),
                                    QStringLiteral("insert into Personal values ('Öberg', 'Åsa', 1)"),
                                    QStringLiteral("insert into Personal values ('Berg', 'Anna', 2)"),
                                    QStringLiteral("create table Avdelning (Namn varchar(40))") };
        QString source;
        QString opts;
        // Declared at function level because the server database has to outlive the branch that
        // creates it: the import further down still reads from it. It stays null for the other two
        // kinds.
        std::unique_ptr<DbHarness::TestDatabase> server;
        // Each kind gets its own file, for example odbc.sqlite. It is removed first, because
        // create table would fail on one left behind.
        const QString sqliteFile = dir_.filePath(kind + QStringLiteral(".sqlite"));
        QFile::remove(sqliteFile);
        if (kind == QLatin1String("mariadb")) {
            server = std::make_unique<DbHarness::TestDatabase>(Engine::MariaDb);
            // Must come before the isOpen check: a server that is not available should skip the
            // test and not fail it.
            if (server->skipped())
                QSKIP(qPrintable(server->error()));
            QVERIFY2(server->isOpen(), qPrintable(server->error()));
            QString why;
            QVERIFY2(server->exec(setup, &why), qPrintable(why));
            const QSqlDatabase db = server->db();
            // Replaces the whole odbc.ini, so only the data source of the current row exists. The
            // login is not in the file; it travels in the options.
            QVERIFY(writeFile(dir_.filePath(QStringLiteral("odbc/odbc.ini")),
                              QStringLiteral("[ODBC Data Sources]\nzzmaria=MariaDB ODBC 3.1 Driver\n[zzmaria]\nServer=%1\nPort=%2\nDatabase=%3\n")
                                  .arg(db.hostName())
                                  .arg(db.port())
                                  .arg(db.databaseName())
                                  .toUtf8()));
            source = QStringLiteral("zzmaria");
            opts = options({ { "DataType", "DB" }, { "UserID", db.userName() }, { "Password", db.password() } });
        } else {
            {
                // The inner block ends the lifetime of the connection handle and the query before
                // removeDatabase is called. Qt warns that the connection is still in use, and its
                // queries stop working, if a copy is alive at that point.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
                db.setDatabaseName(sqliteFile);
                QVERIFY(db.open());
                QSqlQuery q(db);
                for (const QString& sql : setup)
                    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("setup"));
            source = sqliteFile;
            if (kind == QLatin1String("odbc")) {
                // The driver is looked up under the Debian and Ubuntu path for 64-bit x86.
                // Elsewhere this row is skipped even if the driver is installed in another place.
                if (!QFile::exists(QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so")))
                    QSKIP("needs libsqliteodbc (scripts/setup)");
                // Registers the driver under the name that the Driver entry in odbc.ini refers to.
                // The two names have to match.
                QVERIFY(writeFile(dir_.filePath(QStringLiteral("odbc/odbcinst.ini")),
                                  "[ZZSQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"));
                QVERIFY(writeFile(dir_.filePath(QStringLiteral("odbc/odbc.ini")),
                                  QStringLiteral("[ODBC Data Sources]\nzzlite=ZZSQLite3\n[zzlite]\nDriver=ZZSQLite3\nDatabase=%1\n")
                                      .arg(sqliteFile)
                                      .toUtf8()));
                source = QStringLiteral("zzlite");
            }
        }

        ImportSource import;
        QString error;
        QVERIFY2(import.open(source, opts, &error), qPrintable(error));
        QCOMPARE(import.kind(), ImportSource::Kind::Database);
        // Lower case makes the comparison independent of how an engine reports the case of table
        // names. The expected order is alphabetical, while setup creates Personal first.
        QStringList tables = import.tableNames();
        for (QString& t : tables)
            t = t.toLower();
        QCOMPARE(tables, (QStringList { "avdelning", "personal" }));
        Dataset rows;
        // The order by is needed: without it an engine may return the rows in any order, and the
        // dump is compared line by line.
        QVERIFY2(import.load(QStringLiteral("select Enamn, Fnamn, Nr from [{Table}] order by Nr"), rows, &error,
                             QStringLiteral("Personal")),
                 qPrintable(error));
        QCOMPARE(dump(rows), (QStringList { "Enamn|Fnamn|Nr", "Öberg|Åsa|1", "Berg|Anna|2" }));
        QVERIFY(rows.isReadOnly());
        // Only the presence of a message is checked, since the text for a missing table differs
        // between engines.
        QVERIFY(!import.load(QStringLiteral("select * from [Saknas]"), rows, &error));
        QVERIFY(!error.isEmpty());
    }

    // A wrong password is refused with the server's reason and without the password.
    void databaseLoginRefused()
    {
        DbHarness::TestDatabase server(Engine::MariaDb);
        if (server.skipped())
            QSKIP(qPrintable(server.error()));
        const QSqlDatabase db = server.db();
        // Overwrites the odbc.ini left by the previous test. No database is named, so the login is
        // what the attempt depends on.
        QVERIFY(writeFile(dir_.filePath(QStringLiteral("odbc/odbc.ini")),
                          QStringLiteral("[ODBC Data Sources]\nzzmaria=MariaDB\n[zzmaria]\nServer=%1\nPort=%2\n")
                              .arg(db.hostName())
                              .arg(db.port())
                              .toUtf8()));
        ImportSource import;
        QString error;
        QVERIFY(!import.open(QStringLiteral("zzmaria"),
                             options({ { "UserID", db.userName() }, { "Password", QStringLiteral("Fel-l\u00f6sen-42") } }),
                             &error));
        QVERIFY2(error.contains(QLatin1String("Kunde inte ansluta till zzmaria")), qPrintable(error));
        // The error text may be shown to users, so the password from the options must not appear
        // in it.
        QVERIFY2(!error.contains(QStringLiteral("Fel-l\u00f6sen-42")), qPrintable(error));
    }

    void directorySelections_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("filter");
        // LDAP filters have no strict "greater than". The condition > '_' is therefore written as
        // "at least _" combined with "not equal to _". The keyword in capitals and the trailing
        // blank must not disturb the parsing.
        QTest::newRow("the import's default")
            << "select sn, givenName from 'LDAP://srv/dc=zz,dc=test' WHERE objectClass='user' and userPrincipalName > '_' "
            << "sn,givenName" << "LDAP://srv/dc=zz,dc=test"
            << "(&(objectClass=user)(&(userPrincipalName>=_)(!(userPrincipalName=_))))";
        QTest::newRow("parentheses taken away, as the probe does")
            << "select sn from 'LDAP://srv' where objectClass='user' and sAMAccountName='zNoNamez'"
            << "sn" << "LDAP://srv" << "(&(objectClass=user)(sAMAccountName=zNoNamez))";
        // A star in an equality is kept as a wildcard, and the percent sign of like is turned into
        // one. The operator <> becomes a negated equality. The parentheses in the selection keep
        // the "or" together as one operand of the outer "and".
        QTest::newRow("or, not, wildcard, like")
            << "select cn from 'LDAP://a' where (sn='B*' or not mail like 'x%') and title <> 'x'"
            << "cn" << "LDAP://a" << "(&(|(sn=B*)(!(mail=x*)))(!(title=x)))";
        // Parentheses in a value are escaped as \29 and \28, so the value cannot end its own term
        // and start another. The star depends on the operator: after = it stays a wildcard, after
        // >= it is plain text and becomes \2a.
        QTest::newRow("values cannot become filter syntax")
            << "select cn from 'LDAP://a' where sn = 'x)(cn=*' and cn >= '*'"
            << "cn" << "LDAP://a" << "(&(sn=x\\29\\28cn=*)(cn>=\\2a))";
        // A doubled quote inside the quoted address stands for one quote. A selection without a
        // condition gets the filter that asks only for objectClass to be present, which every
        // directory entry satisfies.
        QTest::newRow("no where, quote in the address")
            << "select cn from 'LDAP://a/ou=O''Brien'" << "cn" << "LDAP://a/ou=O'Brien" << "(objectClass=*)";
        // A null test becomes a presence test: "mail=*" means that the attribute has some value,
        // and "is null" is its negation.
        QTest::newRow("is null") << "select cn from 'LDAP://a' where mail is null and sn is not null"
                                 << "cn" << "LDAP://a" << "(&(!(mail=*))(sn=*))";
    }
    // Only parses the text, so no directory server is needed.
    void directorySelections()
    {
        QFETCH(QString, sql);
        QFETCH(QString, attributes);
        QFETCH(QString, address);
        QFETCH(QString, filter);
        DirectoryQuery query;
        QString error;
        QVERIFY2(ParseDirectoryQuery(sql, query, &error), qPrintable(error));
        QCOMPARE(query.attributes.join(u','), attributes);
        QCOMPARE(query.address, address);
        QCOMPARE(query.filter, filter);
    }

    void directorySelectionErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("not a select") << "delete from 'LDAP://a'";
        QTest::newRow("bad attribute") << "select c;n) from 'LDAP://a'";
        QTest::newRow("open text") << "select cn from 'LDAP://a' where sn = 'x";
        QTest::newRow("unclosed parenthesis") << "select cn from 'LDAP://a' where (sn = 'x'";
        // The left side of a comparison has to be an attribute; a value in first place is not
        // swapped round.
        QTest::newRow("attribute expected") << "select cn from 'LDAP://a' where 'x' = sn";
    }
    void directorySelectionErrors()
    {
        QFETCH(QString, sql);
        DirectoryQuery query;
        QString error;
        QVERIFY(!ParseDirectoryQuery(sql, query, &error));
        QVERIFY(!error.isEmpty());
    }

    // The prefix is accepted in either case, blanks around an address are trimmed, and the
    // semicolon after the last one is optional. Empty pieces are dropped, so "AD=;" gives an empty
    // list and not one empty address.
    void directoryAddresses_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("one") << "AD=LDAP://a/dc=x;" << QStringList { "LDAP://a/dc=x" };
        QTest::newRow("two, blanks") << "AD= LDAP://a ; b;" << QStringList { "LDAP://a", "b" };
        QTest::newRow("no closing separator") << "ad=a;b" << QStringList { "a", "b" };
        QTest::newRow("none") << "AD=;" << QStringList {};
    }
    void directoryAddresses()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, addresses);
        QCOMPARE(ImportSource::directoryAddresses(source), addresses);
    }

    // Two addresses, the first dead: the source opens on the second, says
    // which did not answer, and the rows of the one that did come with
    // their address, sorted by account name.
    void directoryWithDeadFirstAddress()
    {
        const QString details = SlapdConnectionDetails();
        if (details.isEmpty())
            QSKIP("needs the test directory server (run through ctest)");
        DirectorySettings settings;
        settings.caCertFile = GetRecordValue(QStringLiteral("cacert"), details);
        settings.timeoutSeconds = 5;
        // The settings apply beyond this one source object, so they are set before the first open
        // and reset at the end of the test.
        SetDirectorySettings(settings);
        quint16 deadPort = 0;
        {
            // Listening lets the system choose a free port. The probe closes at the end of the
            // block, after which connections to that port are refused at once and the test does
            // not have to wait for the timeout.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            deadPort = probe.serverPort();
        }
        // The scheme is rewritten in capitals, the form used in the import's addresses. The path
        // limits the search to the Users branch.
        const QString live = GetRecordValue(QStringLiteral("uri"), details).replace(QLatin1String("ldap://"), QLatin1String("LDAP://"))
            + QStringLiteral("/ou=Users,dc=zz,dc=test");
        const QString dead = QStringLiteral("LDAP://127.0.0.1:%1/dc=zz,dc=test").arg(deadPort);
        const QString opts = options({ { "UserID", GetRecordValue(QStringLiteral("binddn"), details) },
                                       { "Password", GetRecordValue(QStringLiteral("password"), details) } });

        ImportSource source;
        QString error;
        QVERIFY2(source.open(QStringLiteral("AD=%1;%2;").arg(dead, live), opts, &error), qPrintable(error));
        QVERIFY(source.isDirectory());
        QCOMPARE(source.tableNames(), QStringList { kDirectoryTableName });
        QCOMPARE(source.warnings().size(), 1);
        QVERIFY2(source.warnings().first().startsWith(QStringLiteral("Could not connect to ") + dead),
                 qPrintable(source.warnings().first()));

        Dataset rows;
        QVERIFY2(source.load(QStringLiteral("select sn, sAMAccountName from {AD-Address} where objectClass='zzDirectoryUser' "
                                            "and not sn = 'Öberg'"),
                             rows, &error),
                 qPrintable(error));
        // Loading must not repeat the warning about the dead address, so the count is still the
        // one from open().
        QCOMPARE(source.warnings().size(), 1);
        const QString quoted = u'\'' + live + u'\'';
        // The columns come back in a different order than the selection names them, and
        // SourceTable is added with the address in single quotes. The account name with
        // parentheses shows that such names come through unchanged.
        QCOMPARE(dump(rows), (QStringList { "sAMAccountName|sn|SourceTable", "anna.berg|Berg|" + quoted,
                                            QStringLiteral("anna.bergström|Bergström|") + quoted, "kalle(test)|Test|" + quoted,
                                            "plind|Lind|" + quoted }));

        // Every address dead: no source, each named.
        ImportSource none;
        // Both placeholders are filled with the dead address, which gives two different addresses
        // on the same closed port. The count of 2 below shows that the second was still tried
        // after the first had failed.
        QVERIFY(!none.open(QStringLiteral("AD=%1;%1/ou=x;").arg(dead), opts, &error));
        QCOMPARE(error.count(QLatin1String("Could not connect to ")), 2);
        QVERIFY(!error.contains(GetRecordValue(QStringLiteral("password"), details)));
        ResetDirectorySettings();
    }
};

// Sets up a QCoreApplication, so the tests run without a display. The moc file included after it
// is needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestImportSource)
#include "test_importsource.moc"
