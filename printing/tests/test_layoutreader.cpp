/*
 * Checks how print layouts are read: tab-separated entries, packages of layout text with pictures,
 * plain text files, an old stored layout, picture lookup on disk, cached card layouts and page
 * sizes. The helpers build package bytes and small PNGs; the tests write them into one temporary
 * folder, which is also the engine folder, load them through the reader and compare the lines,
 * bytes or sizes that come back. The layout cache and the scripted prompter are shared state, so
 * both are emptied before each test.
 */
#include "printing/engine.h"
#include "printing/layoutreader.h"

#include "layout/layoutobjects.h"

#include "foundation/codec.h"
#include "foundation/localesettings.h"
#include "foundation/prompt.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The package starts with an index of decimal byte counts, the layout first and then each picture,
// separated by tabs and closed by the byte 0xFE. The layout and the pictures follow with nothing
// between them, so the counts alone tell where each part ends. A 25-byte layout with two 2-byte
// pictures begins with 25, tab, 2, tab, 2, 0xFE.
QByteArray packageOf(const QString& text, const QList<QByteArray>& pictures)
{
    // Encoding comes before counting because the index holds bytes as stored: Å is one byte in
    // Cp1252 but would be two in UTF-8.
    const QByteArray layout = Cp1252::encode(text);
    QByteArray index = QByteArray::number(layout.size());
    for (const QByteArray& picture : pictures)
        index += '\t' + QByteArray::number(picture.size());
    QByteArray out = index + char(0xFE) + layout;
    for (const QByteArray& picture : pictures)
        out += picture;
    return out;
}

// A failed QVERIFY leaves only this helper; the calling test is marked failed but runs on. The
// QFile destructor closes the file on return, so the bytes are on disk before the caller loads it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// PNG is lossless, so a decoded pixel can be compared exactly with the colour. Tests also compare
// stored pictures with a second call, which relies on equal colours giving equal bytes.
QByteArray pngOf(QColor colour)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestLayoutReader : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    // Created in initTestCase and deleted in cleanupTestCase, while the prompter it points to
    // still exists. It stays null if the folder check fails first, and deleting null does nothing.
    Prompt::Scope* promptScope = nullptr;

    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        promptScope = new Prompt::Scope(&prompter);
        // The engine folder is given with its trailing slash, here and wherever a test sets it.
        SetEngineFolder(dir.path() + QLatin1Char('/'));
    }
    void cleanupTestCase() { delete promptScope; }

    // Qt Test runs this before each test function and each data row, so the prompt count in
    // missingFileIsReportedAndKeepsTheLines starts from zero.
    void init()
    {
        ClearLayoutCache();
        prompter.clear();
    }

    void layoutMm_data()
    {
        QTest::addColumn<bool>("comma");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("expected");
        // Zoom is a percentage: 10,5 mm at 150 gives 10.5 x 1.5 = 15.75. A zoom of 0 means
        // unscaled, not a length of zero.
        QTest::newRow("wid zoomed, comma locale") << true << 150.0 << "wid" << "typftx\twid10,5\thei3" << 15.75;
        // The decimal comma in the layout must be understood under a locale that writes a point as
        // well.
        QTest::newRow("wid zoomed, point locale") << false << 150.0 << "wid" << "typftx\twid10,5" << 15.75;
        QTest::newRow("no zoom keeps the length") << true << 0.0 << "wid" << "typftx\twid10,5" << 10.5;
        QTest::newRow("pen size never scaled") << true << 150.0 << "psz" << "typshp\tpsz10" << 10.0;
        QTest::newRow("empty scaled key is 0") << true << 50.0 << "top" << "typftx" << 0.0;
        QTest::newRow("case-sensitive") << true << 0.0 << "wid" << "typftx\tWID5" << 0.0;
        QTest::newRow("first occurrence wins") << true << 0.0 << "wid" << "typpho\twid2\twid3" << 2.0;
        // An entry starts after a tab. Here wid is part of the typ entry, so the width counts as
        // absent and reads as 0.
        QTest::newRow("key glued to the kind is no entry") << true << 0.0 << "wid" << "typcszwid85,60\thei54" << 0.0;
    }

    void layoutMm()
    {
        QFETCH(bool, comma);
        // The scope is a named local so that the chosen locale is still in force when LayoutMm
        // runs at the end of the test.
        LocaleSettings::Scope locale(comma ? LocaleSettings::swedish() : LocaleSettings::english());
        QFETCH(double, zoom);
        QFETCH(QString, key);
        QFETCH(QString, line);
        QFETCH(double, expected);
        QCOMPARE(LayoutMm(LayoutLine::parse(line), key, zoom), expected);
    }

    void otherReaders()
    {
        QCOMPARE(RecordValueNoCase(QStringLiteral("SendOrder"), QStringLiteral("Port=1\tsendorder=Last\t")), QStringLiteral("Last"));
        // Items count from 0, so index 3 of three items is past the end and gives an empty string
        // instead of failing.
        QCOMPARE(TabItem(3, QStringLiteral("a\tb\tc")), QString());
        QCOMPARE(TabItem(1, QStringLiteral("a\tb\tc")), QStringLiteral("b"));
        QCOMPARE(TabItemCount(QStringLiteral("a\tb")), 2);
        QCOMPARE(TabItemCount(QString()), 0);
    }

    // Lines where a search for the key anywhere in the text finds it inside
    // another entry (the value of the misread column is what that search
    // gave); the layout model reads the entry that begins with the key.
    void modelReadsTheEntryOfTheKey_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("misread");
        // The text bak first occurs inside malbaksida, where a plain search would return sida; the
        // entry that begins with bak holds back.
        QTest::newRow("back side after a template") << "typcsz\tver4.20\twid85,60\thei54,00\tmalbaksida\tbakback"
                                                    << "bak" << "back" << "sida";
        QTest::newRow("background holding the key") << "typcsz\tver4.20\twid85,60\thei54,00\tbgbbakgrund.jpg"
                                                    << "bak" << "" << "grund.jpg";
        // A control row: the first match is the entry itself, so both ways of reading agree.
        QTest::newRow("background itself") << "typcsz\tver4.20\twid85,60\thei54,00\tbgbbakgrund.jpg"
                                           << "bgb" << "bakgrund.jpg" << "bakgrund.jpg";
        QTest::newRow("width after a template") << "typcsz\tmalwide\twid85,6\thei54" << "wid" << "85.6" << "e";
        QTest::newRow("height after a template") << "typcsz\tmalheights\twid297\thei210" << "hei" << "210" << "ghts";
        QTest::newRow("object width after a font") << "typdtx\tlft3\ttop4\tfnmwidetype\tfsp10\tfst0\twid40\thei8\tdatNamn[DB]"
                                                   << "wid" << "40" << "etype";
        QTest::newRow("object left after a field") << "typftx\tdatlftfix\tlft12,5\ttop4\twid40\thei8\tfsp10\tfst0" << "lft"
                                                   << "12.5" << "fix";
    }

    void modelReadsTheEntryOfTheKey()
    {
        QFETCH(QString, line);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QFETCH(QString, misread);
        const LayoutObject object = LayoutObject::read(line);
        QVERIFY2(object.isValid(), qPrintable(object.error()));
        QString read;
        if (const LayoutHeader* h = object.as<LayoutHeader>()) {
            // Maps each key to the model field that holds its value. QString::number writes a
            // decimal point and drops trailing zeros, so wid85,60 is expected as 85.6.
            const QHash<QString, QString> header { { QStringLiteral("bak"), h->backSide },
                { QStringLiteral("bgb"), h->background }, { QStringLiteral("wid"), QString::number(h->width.mm()) },
                { QStringLiteral("hei"), QString::number(h->height.mm()) } };
            read = header.value(key);
        } else if (const TextObject* t = object.as<TextObject>()) {
            const QHash<QString, QString> rect { { QStringLiteral("lft"), QString::number(t->rect.left.mm()) },
                { QStringLiteral("wid"), QString::number(t->rect.width.mm()) } };
            read = rect.value(key);
        } else {
            QFAIL("neither a header nor a text");
        }
        QCOMPARE(read, expected);
        // What a search for the key anywhere in the text would have found.
        const QString found = line.mid(line.indexOf(key) + key.size()).section(QLatin1Char('\t'), 0, 0);
        // Proves that the row still contains its trap; without it a changed line could pass while
        // no longer testing anything.
        QCOMPARE(found, misread);
    }

    void packagePicturesFollowFimLines()
    {
        const QString text = QStringLiteral("typcsz\twid85,60\thei54,00\r\ntypfim\tdat\r\ntypftx\tdatÅsa\r\ntypfim\tdatlogga.png\r\n");
        // Pictures are matched to typfim lines by position, and a line with an empty dat uses one
        // up too. Red therefore belongs to the first typfim line and blue to logga.png; skipping
        // the unnamed line would give logga.png the red one.
        writeFile(path("two.vmb"), packageOf(text, { pngOf(Qt::red), pngOf(Qt::blue) }));
        Layout layout;
        LoadLayoutFile(path("two.vmb"), layout);
        QCOMPARE(layout.lines().size(), 4);
        QCOMPARE(layout.lines().at(2).line().value(QStringLiteral("dat")), QStringLiteral("Åsa"));
        // The layout carries its pictures for a drawing of its own.
        QCOMPARE(layout.picture(QStringLiteral("logga.png")), pngOf(Qt::blue));
        // A picture line finds its picture whatever the case of its name.
        QCOMPARE(LayoutPicture(layout, QStringLiteral("LOGGA.PNG")), pngOf(Qt::blue));
        PrintJob job;
        job.quietProblems = true;
        QImage image;
        QVERIFY(LoadPackageImage(image, LayoutPicture(layout, QStringLiteral("logga.png")), QStringLiteral("logga.png"), job));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(LayoutPicture(layout, QStringLiteral("saknas.png")).isEmpty());
        QVERIFY(!LoadPackageImage(image, QByteArray("not a picture"), QStringLiteral("trasig.png"), job));
        // Exactly one entry is expected: the successful load above added none, and the undecodable
        // bytes are reported under the name passed in.
        QCOMPARE(job.problems, QStringList { QStringLiteral("Failed to open trasig.png") });
    }

    void faultyPackagesThrow_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString oneFim = QStringLiteral("typcsz\r\ntypfim\tdata.png\r\n");
        // The index announces two pictures, but the text has one typfim line to take them.
        QTest::newRow("more pictures than fim lines") << packageOf(oneFim, { "ab", "cd" });
        QByteArray shortPackage = packageOf(oneFim, { "abcdef" });
        // The index still promises 6 picture bytes while 3 remain.
        shortPackage.chop(3);
        QTest::newRow("shorter than its index") << shortPackage;
        QTest::newRow("index is no number") << (QByteArray("x\t2") + char(0xFE) + "typcsz");
    }

    void faultyPackagesThrow()
    {
        QFETCH(QByteArray, bytes);
        writeFile(path("bad.vmb"), bytes);
        Layout layout;
        QVERIFY_THROWS_EXCEPTION(LayoutError, LoadLayoutFile(path("bad.vmb"), layout));
    }

    void plainKinds()
    {
        // An interface layout is plain text even with the package marker in it.
        const QByteArray text = QByteArray("typcsz\twid10\r\ntypdfl\tdatA") + char(0xFE) + "B\r\n";
        writeFile(path("form.vmi"), text);
        Layout layout;
        LoadLayoutFile(path("form.vmi"), layout);
        QCOMPARE(layout.lines().size(), 2);
        // The marker byte is added as a char because B is a hex digit: written as one literal, the
        // escape would swallow it.
        QCOMPARE(layout.lines().at(1).line().text(), Cp1252::decode(QByteArray("typdfl\tdatA") + char(0xFE) + "B"));
        writeFile(path("plain.vmb"), "typcsz\twid20\r\n");
        // Loads into the layout that already holds two lines; the single line expected below shows
        // that a load replaces the content and does not append. Without the marker byte, a vmb
        // file is read as plain text.
        LoadLayoutFile(path("plain.vmb"), layout);
        QCOMPARE(layout.toText(), QStringLiteral("typcsz\twid20\r\n"));
    }

    void oldFormStreamLayouts()
    {
        const QString old = path("gammal.lay");
        // QFile::copy refuses to overwrite, so a leftover target would make the next step fail.
        QFile::remove(old);
        QVERIFY(QFile::copy(QStringLiteral(ZZ_SOURCE_DIR "/layout/tests/data/old.lay"), old));
        Layout layout;
        LoadLayoutFile(old, layout);
        QCOMPARE(layout.lines().size(), 6);
        QCOMPARE(layout.lines().first().line().value(QStringLiteral("typ")), QStringLiteral("csz"));
        QCOMPARE(layout.lines().at(1).line().value(QStringLiteral("dat")), QStringLiteral("Besökare"));
    }

    void missingFileIsReportedAndKeepsTheLines()
    {
        // The layout starts with a line of its own to show that a failed open neither clears the
        // target nor throws, but asks one prompt.
        Layout layout = LayoutOfLines({ QStringLiteral("kept") });
        LoadLayoutFile(path("missing.vmb"), layout);
        QCOMPARE(layout.toText(), QStringLiteral("kept\r\n"));
        QCOMPARE(prompter.asked().size(), 1);
        QCOMPARE(prompter.asked().first().text, QStringLiteral("Failed to open ") + path("missing.vmb"));
    }

    void resolveAndFindPictures()
    {
        SetEngineFolder(QStringLiteral("/prog/bin/"));
        // Backslashes count as separators and the path is relative to the engine folder: two steps
        // up from /prog/bin/ is the root, giving /bilder/a.jpg. A path starting with two
        // backslashes is left as it is.
        QCOMPARE(ResolveLayoutPath(QStringLiteral("..\\..\\bilder\\a.jpg")), QStringLiteral("/bilder/a.jpg"));
        QCOMPARE(ResolveLayoutPath(QStringLiteral("\\\\srv\\a.jpg")), QStringLiteral("\\\\srv\\a.jpg"));
        // Puts the shared folder back, since the picture lookups below and the later tests expect
        // their files there.
        SetEngineFolder(dir.path() + QLatin1Char('/'));
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("logo")));
        writeFile(path("logo/logga.png"), pngOf(Qt::green));
        QString name = QStringLiteral("logga");
        // The name is both input and result: on success it is replaced by the full path, here with
        // the logo folder and the extension added. On failure FindLayoutImage leaves it alone,
        // while FindLayoutImageOrEmpty clears it.
        QVERIFY(FindLayoutImage(name));
        QCOMPARE(name, path("logo/logga.png"));
        name = QStringLiteral("Logga.PNG");
        QVERIFY(FindLayoutImage(name));
        name = QStringLiteral("nothing");
        QVERIFY(!FindLayoutImage(name));
        QCOMPARE(name, QStringLiteral("nothing"));
        QVERIFY(!FindLayoutImageOrEmpty(name));
        QVERIFY(name.isEmpty());
    }

    void cacheRereadsOnlyAChangedFile()
    {
        const QString file = path("card.vmb");
        // Först and Andra both take 5 bytes in Cp1252, so the two versions of this file have the
        // same size: a 34-byte layout behind a 3-byte index.
        writeFile(file, packageOf(QStringLiteral("typcsz\twid85,60\r\ntypftx\tdatFörst\r\n"), {}));
        const QDateTime written = QFileInfo(file).lastModified();
        QCOMPARE(LoadCardLayouts(file).card.lines().at(1).line().value(QStringLiteral("dat")), QStringLiteral("Först"));
        // Same size, same time: the cached lines stay though the file changed.
        const auto setTime = [&file](const QDateTime& time) {
            // Setting a file time needs an open file, and ReadWrite opens it without truncating,
            // so the content survives.
            QFile touched(file);
            QVERIFY(touched.open(QIODevice::ReadWrite));
            QVERIFY(touched.setFileTime(time, QFileDevice::FileModificationTime));
        };
        writeFile(file, packageOf(QStringLiteral("typcsz\twid85,60\r\ntypftx\tdatAndra\r\n"), {}));
        // Must follow the write, which itself moves the modification time.
        setTime(written);
        CardLayouts layouts = LoadCardLayouts(file);
        QCOMPARE(layouts.card.lines().at(1).line().value(QStringLiteral("dat")), QStringLiteral("Först"));
        // What a job does with its copy stays with it.
        layouts.card.lines()[1] = LayoutObject::read(QStringLiteral("typftx\tdatMarker"));
        QCOMPARE(LoadCardLayouts(file).card.lines().at(1).line().value(QStringLiteral("dat")), QStringLiteral("Först"));
        // The size is still the same, so the later time alone has to trigger the reread.
        setTime(written.addSecs(5));
        QCOMPARE(LoadCardLayouts(file).card.lines().at(1).line().value(QStringLiteral("dat")), QStringLiteral("Andra"));
    }

    void relatedFilesOfACard()
    {
        // The entries name related files without extension: bak leads to Baksida.vmc and tbl to
        // Prov.dat. BacksideNewPage in mal yields no sheet, unlike malArk in the next test.
        writeFile(path("front.vmb"), "typcsz\twid85,60\thei54\tbakBaksida\tmalBacksideNewPage\ttblProv\r\n");
        writeFile(path("Baksida.vmc"), "typcsz\twid85,60\thei54\r\ntypftx\tdatBak\r\n");
        writeFile(path("Prov.dat"), "Namn\tProv Provsson\r\n");
        const CardLayouts layouts = LoadCardLayouts(path("front.vmb"));
        QVERIFY(layouts.hasBack);
        QVERIFY(!layouts.hasSheet);
        QCOMPARE(layouts.back.lines().size(), 2);
        // The layout's sample data, for a job whose caller gave no values.
        QCOMPARE(layouts.sampleValues, QStringList { QStringLiteral("Namn\tProv Provsson") });
    }

    void pageSizeFromTheTemplateSheet()
    {
        writeFile(path("onsheet.vmb"), "typcsz\twid85,60\thei54,00\tmalArk\r\n");
        writeFile(path("Ark.vmm"), "typcsz\twid210\thei297\r\n");
        double w = 0;
        double h = 0;
        // The result is the size of the sheet named by mal, 210 x 297, and not the card's own
        // 85,60 x 54,00.
        QVERIFY(LayoutPageSize(path("onsheet.vmb"), w, h, 0));
        QCOMPARE(w, 210.0);
        QCOMPARE(h, 297.0);
        writeFile(path("alone.vmb"), "typcsz\twid85,60\thei54,00\r\n");
        QVERIFY(LayoutPageSize(path("alone.vmb"), w, h, 0));
        QCOMPARE(w, 85.6);
        // The last argument is a zoom percentage as in LayoutMm: 85.6 x 0.5 = 42.8, while 0 above
        // left the size unscaled.
        QVERIFY(LayoutPageSize(path("alone.vmb"), w, h, 50));
        QCOMPARE(w, 42.8);
        QVERIFY(!LayoutPageSize(path("none.vmb"), w, h, 0));
    }
};

// A core application is enough, since QImage and QColor work without a GUI application or a
// display.
QTEST_GUILESS_MAIN(TestLayoutReader)
#include "test_layoutreader.moc"
