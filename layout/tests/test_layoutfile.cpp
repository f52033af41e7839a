/*
 * Checks that layout files are read and written without loss, both as plain text and as packages
 * that carry pictures. A package starts with an index of sizes in decimal, ended by the byte 0xFE;
 * the layout text and the picture bytes follow. The tests read fixtures or build a Layout from
 * text, write it to a temporary folder or a byte array, and compare the bytes or read them back.
 * Others cover damaged packages, bad lines, picture names that try to leave their folder, and
 * saves that must be refused. The temporary folder is also the program folder, so files put there
 * can be found as pictures by later tests.
 */
#include <QTest>

#include "foundation/codec.h"
#include "foundation/localesettings.h"
#include "foundation/paths.h"
#include "layout/layoutfile.h"
#include "layout/layoutpackage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// ZZ_TEST_DATA must be a string literal set by the build, because it is joined with "/" at compile
// time.
QString fixture(const QString& name)
{
    return QStringLiteral(ZZ_TEST_DATA "/") + name;
}

// A missing file gives an empty array, so tests that compare two files must first make sure that
// the original is not empty.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The slots run in the order they are declared and share dir_. Logo/firma.png and kort.png,
// written by savingPicksUpPictureFiles(), stay there for the tests after it, so a picture meant to
// be missing needs another name, such as saknas.png.
class TestLayoutFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        // The positions and sizes in the files use decimal commas, which the Swedish settings
        // provide for reading and writing.
        LocaleSettings::setCurrent(LocaleSettings::swedish());
        QVERIFY(dir_.isValid());
        // Program-relative picture paths ("\Logo\firma.png") resolve below the program folder.
        SetAppFolder(dir_.path());
    }

    // Every kind the designer writes comes back byte for byte, keys of other
    // programs and lines of no known kind included.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("name");
        // The number of pictures the package holds. Plain layouts give 0 even when their lines
        // name pictures, since reading does not fetch them.
        QTest::addColumn<int>("pictures");
        QTest::newRow("card front, plain") << "card.vma" << 0;
        QTest::newRow("card front with pictures") << "card.vmb" << 2;
        QTest::newRow("back side") << "back.vmc" << 1;
        QTest::newRow("page template") << "template.vmm" << 0;
        QTest::newRow("list") << "list.vml" << 0;
        QTest::newRow("label sheet") << "labels.vme" << 0;
        QTest::newRow("interface") << "interface.vmi" << 0;
    }
    void roundTrip()
    {
        QFETCH(QString, name);
        QFETCH(int, pictures);
        const QByteArray original = bytesOf(fixture(name));
        // Without this a missing fixture could pass for an empty file, and the comparison at the
        // end would prove nothing.
        QVERIFY(!original.isEmpty());
        Layout layout;
        QList<LayoutIssue> issues;
        QString error;
        QVERIFY2(ReadLayoutFile(fixture(name), &layout, &issues, &error), qPrintable(error));
        // Bad lines are also written back unchanged, so equal bytes alone would not show that the
        // lines were understood.
        QCOMPARE(issues, QList<LayoutIssue>());
        QCOMPARE(layout.pictures().size(), pictures);

        const QString copy = dir_.filePath(name);
        QVERIFY2(WriteLayoutFile(layout, copy, &error), qPrintable(error));
        QCOMPARE(bytesOf(copy), original);
    }

    // The header's template and back side belong to front layouts only.
    void templateAndBackSideOnFrontLayoutsOnly()
    {
        Layout layout;
        QString error;
        // Null is accepted for the issue list when the caller has no use for it.
        QVERIFY(ReadLayoutFile(fixture(QStringLiteral("card.vma")), &layout, nullptr, &error));
        QCOMPARE(layout.header().templateName, QStringLiteral("Mall"));
        QCOMPARE(layout.header().backSide, QStringLiteral("Baksida"));

        const QString back = dir_.filePath(QStringLiteral("saved-as-back.vmc"));
        // The kind comes from the file ending: the same layout, read as a card front, is now
        // written as a back side.
        QVERIFY(WriteLayoutFile(layout, back, &error));
        Layout reread;
        QVERIFY(ReadLayoutFile(back, &reread, nullptr, &error));
        const QString header = reread.lines().first().line().text();
        // The search includes the tab before each key, so a value that happens to contain "mal" or
        // "bak" does not count.
        QVERIFY2(!header.contains(QLatin1String("\tmal")) && !header.contains(QLatin1String("\tbak")), qPrintable(header));
        QCOMPARE(reread.header().table, QStringLiteral("VilmaroN"));

        // Read as a back side, a header that names them still applies neither.
        Layout asBack = Layout::fromText(layout.toText(), LayoutFileKind::BackSide);
        QCOMPARE(asBack.header().templateName, QString());
        QCOMPARE(asBack.header().backSide, QString());
    }

    void packagePicturesGoWithTheirLines()
    {
        Layout layout;
        QString error;
        QVERIFY(ReadLayoutFile(fixture(QStringLiteral("card.vmb")), &layout, nullptr, &error));
        // Pictures are looked up by the name their line uses. The two fixtures' pictures begin
        // differently, so a mix-up between background and logo would show.
        QVERIFY(layout.picture(QStringLiteral("bgb_kort.png")).startsWith("\x89PNG"));
        QVERIFY(layout.picture(QStringLiteral("\\Logo\\firma.png")).startsWith("LOGO-"));
        QVERIFY(layout.background());
        // The background's picture is stored under "bgb_kort.png", while its own name lacks the
        // prefix. The pointer is checked on the line before, as a layout may have no background.
        QCOMPARE(layout.background()->name, QStringLiteral("kort.png"));
        QVERIFY(layout.background()->printed);
    }

    // A card layout saved as a package carries its pictures, found in their
    // files; saved plain it never becomes a package.
    void savingPicksUpPictureFiles()
    {
        Layout layout;
        QString error;
        QVERIFY(ReadLayoutFile(fixture(QStringLiteral("card.vma")), &layout, nullptr, &error));
        // The folder stands in for the program folder, so "\Logo\firma.png" leads to
        // Logo/firma.png below it.
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("Logo")));
        QFile logo(dir_.filePath(QStringLiteral("Logo/firma.png")));
        QVERIFY(logo.open(QIODevice::WriteOnly));
        logo.write("PICTURE");
        // Closed before the layout is saved, or the bytes might still sit in the buffer when the
        // picture is read.
        logo.close();
        QFile background(dir_.filePath(QStringLiteral("kort.png")));
        QVERIFY(background.open(QIODevice::WriteOnly));
        background.write("BACKGROUND");
        background.close();

        const QString plain = dir_.filePath(QStringLiteral("plain.vma"));
        QVERIFY(WriteLayoutFile(layout, plain, &error));
        // The byte 0xFE separates the index from the text in a package, so its absence shows that
        // the file is plain text.
        QVERIFY(!bytesOf(plain).contains('\xfe'));

        const QString packed = dir_.filePath(QStringLiteral("packed.vmb"));
        QVERIFY2(WriteLayoutFile(layout, packed, &error), qPrintable(error));
        const QByteArray bytes = bytesOf(packed);
        // The index counts the bytes of the encoded text, so the expected size is taken after
        // encoding to Windows-1252.
        const QByteArray text = Cp1252::encode(layout.toText());
        // After the text size come 10 for "BACKGROUND" and 7 for "PICTURE". The pictures follow
        // the text in that same order, with nothing between them, as the next check shows.
        QVERIFY(bytes.startsWith(QByteArray::number(text.size()) + "\t10\t7\t\xfe"));
        QVERIFY(bytes.endsWith("BACKGROUNDPICTURE"));
    }

    void packageWithoutPicturesHasAnIndex()
    {
        Layout layout;
        QString error;
        QVERIFY(ReadLayoutFile(fixture(QStringLiteral("template.vmm")), &layout, nullptr, &error));
        QByteArray bytes;
        // The kind is passed in directly here, as there is no file name to take it from.
        QVERIFY(LayoutBytes(layout, LayoutFileKind::CardPackage, &bytes, &error));
        const QByteArray text = Cp1252::encode(layout.toText());
        // With no pictures the index is the text size alone, but the tab and the separator are
        // still written.
        QCOMPARE(bytes, QByteArray::number(text.size()) + "\t\xfe" + text);
    }

    // Faults of a package file: repaired where the lines show the truth,
    // reported where they do not, and never read past the end of the file.
    void brokenPackages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<QString>("issue");
        // The true text length can be worked out from the lines, so both the lines and the picture
        // load, and one issue tells of the repair.
        QTest::newRow("text size repaired from the lines") << "WrongTextSize.vmc" << true << 2 << 1 << "bytes of layout text";
        // The picture that would run past the end is left out; the lines before it are kept.
        QTest::newRow("picture past the end") << "PictureRunsPastEnd.vmc" << true << 2 << 0 << "runs past the end";
        // Without a usable number in the index there is no telling where the text ends, so this
        // file and the next are refused.
        QTest::newRow("index empty") << "EmptyIndex.vmc" << false << 0 << 0 << "";
        QTest::newRow("index not a number") << "IndexNotANumber.vmc" << false << 0 << 0 << "";
        // No separator means no index: the file is read as plain text in spite of its ending, and
        // without an issue.
        QTest::newRow("package extension, plain text") << "NoSeparator.vmb" << true << 2 << 0 << "";
    }
    void brokenPackages()
    {
        QFETCH(QString, name);
        QFETCH(bool, opens);
        QFETCH(int, lines);
        QFETCH(int, pictures);
        QFETCH(QString, issue);
        Layout layout;
        QList<LayoutIssue> issues;
        QString error;
        QCOMPARE(ReadLayoutFile(fixture(name), &layout, &issues, &error), opens);
        if (!opens) {
            // A refused file must be named in the error. Nothing is checked about the layout in
            // that case.
            QVERIFY(error.contains(name));
            return;
        }
        QCOMPARE(layout.lines().size(), lines);
        QCOMPARE(layout.pictures().size(), pictures);
        if (issue.isEmpty()) {
            QCOMPARE(issues, QList<LayoutIssue>());
        } else {
            // One fault gives one issue, not a series of errors that follow from it.
            QCOMPARE(issues.size(), 1);
            QVERIFY2(issues.first().message.contains(issue), qPrintable(issues.first().message));
        }
    }

    // A bad line is named by its number; the lines after it still load.
    void badLinesAreReportedAndSkipped()
    {
        Layout layout;
        QList<LayoutIssue> issues;
        QString error;
        QVERIFY(ReadLayoutFile(fixture(QStringLiteral("BadLines.vma")), &layout, &issues, &error));
        QCOMPARE(issues.size(), 2);
        QCOMPARE(issues[0].line, 2);
        // The message names the key whose value could not be used, and the issues come in line
        // order.
        QVERIFY2(issues[0].message.contains(QLatin1String("fst")), qPrintable(issues[0].message));
        QCOMPARE(issues[1].line, 3);
        QVERIFY2(issues[1].message.contains(QLatin1String("lft")), qPrintable(issues[1].message));
        // objects() leaves the two bad lines out, while the layout itself still holds them; the
        // byte comparison below depends on that.
        const QList<const LayoutObject*> objects = layout.objects();
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects.first()->as<TextObject>()->data, QStringLiteral("läses ändå"));
        // Kept as they were: saving loses nothing.
        QByteArray bytes;
        QVERIFY(LayoutBytes(layout, LayoutFileKind::Card, &bytes, &error));
        QCOMPARE(bytes, bytesOf(fixture(QStringLiteral("BadLines.vma"))));
    }

    // A picture name is only ever a name inside the picture folder.
    void pictureNamesStayInTheFolder()
    {
        Layout layout;
        QString error;
        QVERIFY(ReadLayoutFile(fixture(QStringLiteral("BadPictureName.vmb")), &layout, nullptr, &error));
        const QString name = layout.pictures().keys().value(0);
        QVERIFY2(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String("..")),
            qPrintable(name));

        LogoFolder folder;
        // The folder must be set up before anything is stored in it or path() is used.
        QVERIFY(folder.ensure(true));
        QVERIFY(folder.store(QStringLiteral("..\\..\\x.png"), "bytes"));
        const QString file = folder.fileOf(QStringLiteral("..\\..\\x.png"));
        QCOMPARE(QFileInfo(file).absoluteDir(), QDir(folder.path()));
        // The four dots and two backslashes ahead of "x" become six underscores, and the dot
        // before "png" stays. The name can then no longer climb out of the folder.
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("______x.png"));
        // Stored pictures are never replaced.
        QVERIFY(folder.store(QStringLiteral("..\\..\\x.png"), "other"));
        // The second store() reports success but keeps the first bytes, so true means that a
        // picture of this name is there, not that these bytes were written.
        QCOMPARE(folder.load(QStringLiteral("..\\..\\x.png")), QByteArray("bytes"));
        // A name of dots alone has no ending to keep, so both dots are replaced.
        QCOMPARE(QFileInfo(folder.fileOf(QStringLiteral(".."))).fileName(), QStringLiteral("__"));
        // An empty name would point at the folder itself, and is refused.
        QVERIFY(!folder.store(QString(), "x"));
    }

    void logoStoreNames_data()
    {
        QTest::addColumn<QString>("dat");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "firma.jpg" << "firma.jpg";
        QTest::newRow("program-relative path") << "\\Logo\\firma.jpg" << "_Logo_firma.jpg";
        QTest::newRow("background") << "bgb_kort.bmp" << "bgb_kort.bmp";
        // The dot stays before jpg, bmp and png in the other rows, but "a.b.jpeg" loses both of
        // its dots.
        QTest::newRow("dots but the extension's") << "a.b.jpeg" << "a_b_jpeg";
        // The colon and the first backslash each become an underscore, which gives the double one
        // after "C".
        QTest::newRow("drive and colon") << "C:\\bilder\\x.png" << "C__bilder_x.png";
    }
    void logoStoreNames()
    {
        QFETCH(QString, dat);
        QFETCH(QString, name);
        QCOMPARE(LogoStoreName(dat), name);
    }

    // Two pictures of the same name keep the first.
    void samePictureTwiceStoresOne()
    {
        Layout layout = Layout::fromText(QStringLiteral("typcsz\tver4.20\twid10,00\thei10,00\t\r\n"), LayoutFileKind::BackSide);
        layout.addPicture(QStringLiteral("a.png"), "first");
        // The second call changes nothing and gives no sign of it. A caller that wants to replace
        // a picture cannot do so by adding it again.
        layout.addPicture(QStringLiteral("a.png"), "second");
        QCOMPARE(layout.picture(QStringLiteral("a.png")), QByteArray("first"));
    }

    // A missing picture keeps its place in the index, so the next picture
    // stays with its own line; a missing last picture adds nothing.
    void missingPictureKeepsPairing()
    {
        const QString text = QStringLiteral(
            "typcsz\tver4.20\twid10,00\thei10,00\t\r\n"
            "typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdatsaknas.png\r\n"
            "typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdatfinns.png\r\n"
            "typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdatsaknas2.png\r\n");
        Layout layout = Layout::fromText(text, LayoutFileKind::BackSide);
        // Only the middle line's picture is added. The other two names have no file in dir_
        // either, so saving cannot find them.
        layout.addPicture(QStringLiteral("finns.png"), "PIC");
        QByteArray bytes;
        QString error;
        QVERIFY(LayoutBytes(layout, LayoutFileKind::BackSide, &bytes, &error));
        // The index holds 0 for saknas.png and 3 for the bytes "PIC"; saknas2.png comes last and
        // gets no entry. Without the 0, the three bytes would be taken for the first picture line
        // when read back.
        QVERIFY(bytes.startsWith(QByteArray::number(Cp1252::encode(text).size()) + "\t0\t3\t\xfe"));
        Layout reread;
        QVERIFY(ReadLayoutBytes(bytes, LayoutFileKind::BackSide, &reread, nullptr, &error));
        QCOMPARE(reread.picture(QStringLiteral("finns.png")), QByteArray("PIC"));
        // A size of 0 is read as no picture, not as an empty one.
        QVERIFY(!reread.hasPicture(QStringLiteral("saknas.png")));
    }

    // Pictures that do not fit the index are refused, and the old file stays.
    void tooManyPicturesRefused()
    {
        QString text = QStringLiteral("typcsz\tver4.20\twid10,00\thei10,00\t\r\n");
        Layout layout;
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("typfim\tlft1,00\ttop1,00\twid2,00\thei2,00\trat1\tdatp%1.png\r\n").arg(i);
        layout = Layout::fromText(text, LayoutFileKind::BackSide);
        // The names must differ, since a repeated name keeps only its first picture. That makes 40
        // entries and 4,000,000 bytes of pictures.
        for (int i = 0; i < 40; ++i)
            layout.addPicture(QStringLiteral("p%1.png").arg(i), QByteArray(100000, 'x'));
        const QString file = dir_.filePath(QStringLiteral("full.vmc"));
        // A file is put in place first, so the test can see that a refused save leaves its content
        // alone.
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        QString error;
        QVERIFY(!WriteLayoutFile(layout, file, &error));
        // The error must say that the pictures are the cause, not just that saving failed.
        QVERIFY(error.contains(QLatin1String("pictures")));
        QCOMPARE(bytesOf(file), QByteArray("old"));
    }

    void missingFileNamed()
    {
        Layout layout;
        QString error;
        QVERIFY(!ReadLayoutFile(dir_.filePath(QStringLiteral("saknas.vma")), &layout, nullptr, &error));
        // Only the start and the end are compared, because the path between them changes with the
        // temporary folder.
        QVERIFY(error.startsWith(QLatin1String("Filen ")));
        QVERIFY(error.endsWith(QLatin1String("saknas.vma finns inte.")));
    }
};

// Reading and writing layouts needs no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestLayoutFile)
#include "test_layoutfile.moc"
