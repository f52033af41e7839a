/*
 * Checks the text form in which layout objects travel over the clipboard, and how repeated pastes
 * are shifted. LayoutClipboardText builds a header, the separator U+00FE, the source and object
 * lines, then the pictures, and ReadLayoutClipboardText takes the same text apart. PasteState
 * counts the pastes and OffsetPastedLine turns that count into new positions. The last test sends
 * real copies to and from a second process, and is skipped where there is no shared display.
 */
#include <QTest>

#include "foundation/localesettings.h"
#include "layout/layoutclipboard.h"
#include "layout/layoutline.h"
#include "layout/layoutpackage.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The lefts are equal and the tops differ, so repeatedPastes() can read both directions from known
// starting points: left 10 and top 30.
const QStringList kTwoTexts = {
    QStringLiteral("typftx\tlft10,00\ttop20,00\twid30,00\thei5,00\tang0\tfnmArial\tfsp12\tfst0\tcol0\tfxs0\tdatEtt"),
    QStringLiteral("typftx\tlft10,00\ttop30,00\twid30,00\thei5,00\tang0\tfnmArial\tfsp12\tfst0\tcol0\tfxs0\tdatTvå"),
};

const QString kPictureLine = QStringLiteral("typfim\tlft1,00\ttop1,00\twid10,00\thei10,00\trat1\tdat\\Logo\\firma.png");

// Steps of 7 wrapped at 256 pass through every byte value within the first 256 bytes, zero
// included, so a picture treated as text on the way would come back changed.
QByteArray pictureBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 300; ++i)
        bytes += char(i * 7);
    return bytes;
}

// Handed to LayoutClipboardText as the picture source; an unknown name gives empty bytes.
QByteArray findPicture(const QString& dat)
{
    return dat == QLatin1String("\\Logo\\firma.png") ? pictureBytes() : QByteArray();
}

} // namespace

class TestLayoutClipboard : public QObject {
    Q_OBJECT

private slots:
    // The lines use decimal commas, so the Swedish settings must be current before positions are
    // parsed or written.
    void initTestCase() { LocaleSettings::setCurrent(LocaleSettings::swedish()); }

    void copyWithoutPictures()
    {
        QString text;
        QString error;
        QVERIFY(LayoutClipboardText(QStringLiteral("123"), kTwoTexts, findPicture, &text, &error));
        // The body is the source line and the object lines, each ended by CRLF. The header gives
        // its length in characters, without the separator.
        const QString body = QStringLiteral("123\r\n") + kTwoTexts.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        QCOMPARE(text, QStringLiteral("LayoutEdit CopyObject\t123\t%1\t").arg(body.size()) + QChar(0xFE) + body);
        LayoutClipboardContent content;
        QCOMPARE(ReadLayoutClipboardText(text, &content, &error), ClipboardRead::Ok);
        QCOMPARE(content.source, QStringLiteral("123"));
        QCOMPARE(content.lines, kTwoTexts);
        QVERIFY(content.pictures.isEmpty());
    }

    // Pictures travel in base64 lines of 76 characters and land in the
    // pasting designer's picture folder under their store name.
    void picturesTravelWithTheirLines()
    {
        QString text;
        QString error;
        const QStringList lines = { kTwoTexts.first(), kPictureLine };
        QVERIFY(LayoutClipboardText(QStringLiteral("123"), lines, findPicture, &text, &error));
        // The 16 skips "Logo\firma.png" (14 characters) and its CRLF, leaving just the base64
        // lines. SkipEmptyParts drops the empty piece after the last line end.
        const QStringList base64 = text.mid(text.lastIndexOf(QStringLiteral("Logo\\firma.png\r\n")) + 16).split(QStringLiteral("\r\n"),
            Qt::SkipEmptyParts);
        QCOMPARE(base64.size(), 6); // 300 bytes: five lines of 57 bytes and one of 15
        QCOMPARE(base64.first().size(), 76);
        LayoutClipboardContent content;
        QCOMPARE(ReadLayoutClipboardText(text, &content, &error), ClipboardRead::Ok);
        QCOMPARE(content.lines, lines);
        QCOMPARE(content.pictures.size(), 1);
        QCOMPARE(content.pictures.first().first, QStringLiteral("\\Logo\\firma.png"));
        QCOMPARE(content.pictures.first().second, pictureBytes());

        LogoFolder folder;
        // The folder must exist before store() is called.
        QVERIFY(folder.ensure(false));
        for (const auto& [dat, bytes] : content.pictures)
            QVERIFY(folder.store(dat, bytes));
        QCOMPARE(folder.load(QStringLiteral("\\Logo\\firma.png")), pictureBytes());
        // The backslashes become underscores in the file name: "\Logo\firma.png" is stored as
        // "_Logo_firma.png". Both load() and fileOf() still take the original name.
        QVERIFY(folder.fileOf(QStringLiteral("\\Logo\\firma.png")).endsWith(QLatin1String("_Logo_firma.png")));
    }

    void foreignTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("result");
        QTest::newRow("plain text") << "Hej" << int(ClipboardRead::NotLayout);
        // The marker counts only at the very start of the text. Anything else is another program's
        // text, which is no error.
        QTest::newRow("marker not first") << "x LayoutEdit CopyObject\t1\t" << int(ClipboardRead::NotLayout);
        // With the marker in place the text claims to be a layout, so a missing separator is an
        // error and not foreign text.
        QTest::newRow("marker without separator") << "LayoutEdit CopyObject\t1\t5\tabc" << int(ClipboardRead::Malformed);
        QTest::newRow("size past the text") << QStringLiteral("LayoutEdit CopyObject\t1\t999\t") + QChar(0xFE) + "1\r\n"
                                            << int(ClipboardRead::Malformed);
        QTest::newRow("size not a number") << QStringLiteral("LayoutEdit CopyObject\t1\tx\t") + QChar(0xFE) + "1\r\n"
                                           << int(ClipboardRead::Malformed);
        // The body size is right: the line plus 5, for "1" with its CRLF and the CRLF after the
        // line. Only the picture size is too large, so the objects are read and the picture is
        // left out.
        QTest::newRow("picture size past the data")
            << QStringLiteral("LayoutEdit CopyObject\t1\t%1\t99999\t").arg(kPictureLine.size() + 5) + QChar(0xFE) + "1\r\n" + kPictureLine
                + "\r\nQUJD\r\n"
            << int(ClipboardRead::Ok);
    }
    void foreignTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, result);
        LayoutClipboardContent content;
        QString error;
        QCOMPARE(int(ReadLayoutClipboardText(text, &content, &error)), result);
        // Only a malformed text must explain itself; foreign text need not set an error.
        if (result == int(ClipboardRead::Malformed))
            QVERIFY(!error.isEmpty());
        QVERIFY(content.pictures.isEmpty());
    }

    // Three pastes into the copying window: 2, 4 and 6 mm further each;
    // into another window the positions stay.
    void repeatedPastes()
    {
        QString text;
        QString error;
        // An empty picture source is enough, as neither line names a picture.
        QVERIFY(LayoutClipboardText(QStringLiteral("123"), kTwoTexts, {}, &text, &error));
        LayoutClipboardContent content;
        QCOMPARE(ReadLayoutClipboardText(text, &content, &error), ClipboardRead::Ok);
        PasteState same;
        QStringList lefts;
        for (int i = 0; i < 3; ++i) {
            // The count rises by one for each paste of the same content, and the offset is worked
            // out from the original line each time, not from the last result.
            const int count = same.paste(content, QStringLiteral("123"));
            lefts << LayoutLine::parse(OffsetPastedLine(content.lines.first(), count)).value(QStringLiteral("lft"))
                  << LayoutLine::parse(OffsetPastedLine(content.lines.last(), count)).value(QStringLiteral("top"));
        }
        // Pairs of left and top for counts 1, 2 and 3: 10 + 2 = 12 and 30 + 2 = 32, then 4 and 6
        // mm from the same start.
        QCOMPARE(lefts, QStringList({ "12,00", "32,00", "14,00", "34,00", "16,00", "36,00" }));
        // Other lines start again at 2 mm.
        LayoutClipboardContent other = content;
        other.lines.removeLast();
        QCOMPARE(same.paste(other, QStringLiteral("123")), 1);
        PasteState elsewhere;
        // The target differs from the source "123", so the count is 0, which leaves the line as it
        // was.
        QCOMPARE(elsewhere.paste(content, QStringLiteral("999")), 0);
        QCOMPARE(OffsetPastedLine(content.lines.first(), 0), content.lines.first());
    }

    // Two running desks: objects copied in one are pasted in the other
    // through the system clipboard, pictures included, and back.
    void betweenTwoDesks()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a shared display (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        QString text;
        QString error;
        const QStringList lines = { kTwoTexts.first(), kPictureLine };
        QVERIFY(LayoutClipboardText(QStringLiteral("123"), lines, findPicture, &text, &error));
        // The text must be on the clipboard before the peer starts, since the peer pastes what it
        // finds there.
        SetSystemClipboardText(text);

        QProcess peer;
        peer.start(QStringLiteral(ZZ_CLIPBOARD_PEER), { QStringLiteral("paste") });
        QSignalSpy finished(&peer, &QProcess::finished);
        // Under X11 the process that copied must answer requests for the text. Waiting through the
        // spy keeps this event loop running; a blocking wait on the process would leave the peer
        // without an answer.
        QVERIFY(finished.wait(15000));
        const QString pasted = QString::fromUtf8(peer.readAllStandardOutput());
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(pictureBytes(), QCryptographicHash::Md5).toHex());
        // Passing the three values in one arg() call keeps a "%1" inside a line from being
        // replaced by a later value.
        QCOMPARE(pasted, QStringLiteral("source 123\nline %1\nline %2\npicture \\Logo\\firma.png %3\n").arg(lines[0], lines[1], md5));

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("lines.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kTwoTexts.join(QLatin1Char('\n')).toUtf8());
        // Closed so that the lines are on disk before the peer opens the file.
        file.close();
        QProcess copier;
        copier.start(QStringLiteral(ZZ_CLIPBOARD_PEER), { QStringLiteral("copy"), file.fileName() });
        QVERIFY(copier.waitForReadyRead(15000));
        LayoutClipboardContent content;
        // The new selection may arrive a little late, so the clipboard is read again until it
        // holds a layout or ten seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(int(ReadLayoutClipboardText(SystemClipboardText(), &content, &error)), int(ClipboardRead::Ok), 10000);
        QCOMPARE(content.source, QStringLiteral("4711"));
        QCOMPARE(content.lines, kTwoTexts);
        // The peer owns the copied text, so its input is closed only after the text has been read
        // and compared.
        copier.closeWriteChannel();
        QVERIFY(copier.waitForFinished(10000));
    }
};

// The clipboard needs a GUI application, so the variant without one, used by the other tests, will
// not do here.
QTEST_MAIN(TestLayoutClipboard)
#include "test_layoutclipboard.moc"
