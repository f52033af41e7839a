/*
 * Exercises a package format that bundles files: a readable header, an encrypted digest, and an
 * encrypted body of check text, catalogue and file data. Most tests write a package into a
 * temporary folder, open it and extract from it, while others damage the file or build its content
 * by hand to see which error code comes back. The package functions keep their settings and the
 * one open package in process-wide state. Settings must therefore be in place before any packing
 * or opening, and a package must be open before its entries can be read. One test decrypts with
 * OpenSSL directly, so that writer and reader cannot agree on a shared mistake.
 */
#include <QBuffer>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "foundation/codec.h"
#include "foundation/package.h"

// The test deciphers with OpenSSL's own Blowfish routines, so the format is
// checked against a second implementation.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

namespace {

// Both keys are 56 characters long, the longest key Blowfish takes: 26 + 26 + 4 letters and digits
// in the first, 50 + 6 in the second. nothingWorksWithoutSettings() shows that 55 are refused. The
// check text has eight characters, one cipher block.
PackageSettings testSettings()
{
    PackageSettings s;
    s.PackageKey = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    s.PackageIv = QStringLiteral("0123456789abcdef");
    s.DigestKey = QStringLiteral("0123456789").repeated(5) + QStringLiteral("uvwxyz");
    s.DigestIv = QStringLiteral("fedcba9876543210");
    s.CheckText = QStringLiteral("ZzCheck1");
    return s;
}

// The same seed gives the same bytes on each run, so a failure can be repeated. Random bytes
// hardly compress, which exercises data that does not shrink.
QByteArray noise(qsizetype size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A short write counts as a failure too.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both give empty bytes, so callers compare against content they
// know.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A file-list line: name, caller's value and folder (fields 0, 1 and 5).
QString listLine(const QString& name, const QString& value, const QString& folder)
{
    // The four tabs after the value close field 1 and the empty fields 2, 3 and 4, which puts the
    // folder in field 5.
    return name + QLatin1Char('\t') + value + QStringLiteral("\t\t\t\t") + folder + QLatin1Char('\t');
}

// A catalogue line of a hand-made package; the times are left empty.
QByteArray catalogueLine(const QByteArray& name, qint64 offset, qint64 stored, qint64 size)
{
    // The fields are name, offset, stored size, value, file size and three times. The closing tabs
    // keep the times present but empty. Offsets count from the first byte after the catalogue's
    // end mark.
    return name + '\t' + QByteArray::number(offset) + '\t' + QByteArray::number(stored) + "\tv\t"
        + QByteArray::number(size) + "\t\t\t\t\r\n";
}

QByteArray zlibStream(const QByteArray& data)
{
    // qCompress puts the uncompressed size in four bytes before the zlib stream. The package
    // stores the bare stream, so those four are cut off.
    return qCompress(data, 1).mid(4);
}

// The data must come in whole blocks of eight bytes; callers cut it to that length beforehand.
QByteArray oracleCbcDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& data)
{
    BF_KEY schedule;
    BF_set_key(&schedule, int(key.size()), reinterpret_cast<const unsigned char*>(key.constData()));
    // OpenSSL overwrites the vector while it works, so it gets a copy.
    QByteArray vector = iv;
    QByteArray out(data.size(), '\0');
    BF_cbc_encrypt(reinterpret_cast<const unsigned char*>(data.constData()),
        reinterpret_cast<unsigned char*>(out.data()), long(data.size()), &schedule,
        reinterpret_cast<unsigned char*>(vector.data()), BF_DECRYPT);
    return out;
}

// Squeezes a 16-character text into the eight bytes of a Blowfish vector by combining characters
// eight places apart with exclusive or. For "0123456789abcdef" the first byte is '0' ^ '8' = 08
// hex and the third is '2' ^ 'a' = 53 hex.
QByteArray foldedIv(const QByteArray& text)
{
    QByteArray iv(8, '\0');
    for (int i = 0; i < text.size(); ++i)
        iv[i % 8] = char(iv[i % 8] ^ text[i]);
    return iv;
}

} // namespace

// The temporary folder lives as long as the test object and is shared by the tests and their rows,
// unlike the settings and the open package, which init() and cleanup() renew each time.
class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Writes the files into a fresh folder and packs them in that order.
    QString pack(const QList<QByteArray>& contents, const QString& password = QString())
    {
        // A new number per call gives fresh folder and package names, so a test may pack several
        // times without overwriting its earlier packages. The numbering runs on across tests.
        const QString folder = path(QStringLiteral("in-%1/").arg(++packed));
        QDir().mkpath(folder);
        QString list;
        for (int i = 0; i < contents.size(); ++i) {
            // Entry i is named f<i>.dat and carries "value <i>", which roundTrips() relies on when
            // it reads the fields back.
            const QString name = QStringLiteral("f%1.dat").arg(i);
            if (!writeFile(folder + name, contents.at(i)))
                return QString();
            list += listLine(name, QStringLiteral("value %1").arg(i), folder) + QStringLiteral("\r\n");
        }
        const QString package = path(QStringLiteral("p%1.pkg").arg(packed));
        // Failure gives an empty path instead of a check failure, because QVERIFY cannot be used
        // in a function that returns a value.
        return CreatePackage(list, package, password, QString(), QString()) ? package : QString();
    }

    // Wraps any content in a valid header, digest and encryption. This yields packages whose
    // catalogue is wrong while everything around it is right, which CreatePackage() would not
    // write. Calls with the same name replace the file.
    QString sealToFile(const QByteArray& content, const QString& name = QStringLiteral("sealed.pkg"))
    {
        const QString file = path(name);
        const QByteArray bytes = SealPackage(content, QString(), QString(), QString(), testSettings());
        return !bytes.isEmpty() && writeFile(file, bytes) ? file : QString();
    }

    int packed = 0;

private slots:
    void init() { SetPackageSettings(testSettings()); }

    void cleanup()
    {
        // Settings and open package outlive a test function, so both are cleared; a test that
        // forgets to set up would otherwise pass on leftovers.
        ClosePackage();
        SetPackageSettings(PackageSettings());
    }

    void writesTheFormatByteForByte()
    {
        PackageSettings settings = testSettings();
        // With 'k' in all 56 places the mixed key can be worked out by hand below.
        settings.PackageKey = QString(56, QLatin1Char('k'));
        SetPackageSettings(settings);
        const QByteArray content("hello hello hello");
        const QString folder = path(QStringLiteral("format/"));
        QDir().mkpath(folder);
        QVERIFY(writeFile(folder + QStringLiteral("a.txt"), content));
        const QString package = path(QStringLiteral("format.pkg"));
        QVERIFY(CreatePackage(listLine(QStringLiteral("a.txt"), QStringLiteral("v1"), folder), package,
            QStringLiteral("ab"), QStringLiteral("pre"), QStringLiteral("K7")));
        const QByteArray file = readFile(package);

        const QByteArray header("pre\tSafeVry Version=2.00\tICheck=MD5\tEncryptKeyID=K7\tSafeVry\r\n");
        QVERIFY(file.startsWith(header));
        // The digest is 32 hex characters, exactly four cipher blocks, and sits between header and
        // body. It has its own key and vector and covers the body in encrypted form, so damage can
        // be told without knowing the password.
        const QByteArray slot = file.mid(header.size(), 32);
        const QByteArray body = file.mid(header.size() + 32);
        QCOMPARE(oracleCbcDecrypt(Cp1252::encode(settings.DigestKey), foldedIv("fedcba9876543210"), slot),
            QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex());

        // Password "ab" repeated, shifted by one, plus the key text shifted by
        // one: 'b'+'k', 'a'+'k', ...; the last byte meets both ends: a space.
        QByteArray key;
        // The password is read from its second letter, so even places hold 'b' + 'k' = 62 + 6B =
        // CD hex and odd ones 'a' + 'k' = 61 + 6B = CC hex. Together with the space the key has 56
        // bytes.
        for (int k = 0; k < 55; ++k)
            key.append(char(k % 2 == 0 ? 0xCD : 0xCC));
        key.append(' ');
        // Only whole blocks can be decrypted this way; up to seven bytes at the end of the body
        // are left out.
        const QByteArray plain
            = oracleCbcDecrypt(key, foldedIv("0123456789abcdef"), body.left(body.size() - body.size() % 8));

        const QByteArray stream = zlibStream(content);
        // The entry starts at offset 0, and 17 is the length of "hello hello hello". The check
        // text comes directly before the first catalogue line.
        const QByteArray lineStart = "a.txt\t0\t" + QByteArray::number(stream.size()) + "\tv1\t17\t";
        QVERIFY(plain.startsWith("ZzCheck1" + lineStart));
        // A catalogue line ends with CR LF, and the byte FF after the last one closes the
        // catalogue.
        const qsizetype lineEnd = plain.indexOf("\r\n\xFF");
        QVERIFY(lineEnd > 0);
        const QList<QByteArray> times
            = plain.mid(8 + lineStart.size(), lineEnd - 8 - lineStart.size()).split('\t');
        QCOMPARE(times.size(), 4); // three times, each followed by TAB
        for (int i = 0; i < 3; ++i)
            QVERIFY2(
                QDateTime::fromString(QString::fromLatin1(times.at(i)), QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                    .isValid(),
                times.at(i).constData());
        // Skips CR, LF and FF, three bytes, to reach the first byte of the file data.
        const QByteArray data = plain.mid(lineEnd + 3, stream.size());
        QCOMPARE(data.left(2), QByteArray("\x78\x01")); // a zlib stream at level 1
        // qUncompress wants the size in front, high byte first: 11 hex is 17.
        QCOMPARE(qUncompress(QByteArray("\0\0\0\x11", 4) + data), content);
        // The body is exactly as long as its plain text: no padding is written.
        QCOMPARE(body.size(), lineEnd + 3 + stream.size() + 8);
        // As many of those closing bytes as fall into whole blocks must be zero.
        QCOMPARE(plain.mid(lineEnd + 3 + stream.size()),
            QByteArray(plain.size() - (lineEnd + 3 + stream.size()), '\0'));
    }

    void roundTrips_data()
    {
        QTest::addColumn<QList<QByteArray>>("contents");
        // Sizes 0 to 17 take in the values just below, at and just above one and two cipher
        // blocks: 7, 8, 9 and 15, 16, 17.
        for (int size = 0; size <= 17; ++size)
            QTest::addRow("one file of %d bytes", size) << QList<QByteArray> { noise(size, quint32(size)) };
        QList<QByteArray> all;
        for (int size = 0; size <= 17; ++size)
            all.append(noise(size, quint32(100 + size)));
        // Packed together, the entries start at many different offsets, which shows a slip in
        // adding up stored sizes.
        QTest::newRow("sizes 0 to 17 together") << all;
        QTest::newRow("empty files only") << QList<QByteArray> { QByteArray(), QByteArray() };
        QTest::newRow("1 MB of noise") << QList<QByteArray> { noise(1 << 20, 7) };
        // The line is 15 bytes long, so 69905 + 1 repeats give 1048590 bytes, cut to 1048576. This
        // text compresses well, in contrast to the noise above.
        QTest::newRow("1 MB of text and a small file")
            << QList<QByteArray> { QByteArray("visitor;badge\r\n").repeated((1 << 20) / 15 + 1).left(1 << 20),
                   "x" };
    }

    void roundTrips()
    {
        QFETCH(QList<QByteArray>, contents);
        const QString package = pack(contents, QStringLiteral("lösen"));
        QVERIFY2(!package.isEmpty(), qPrintable(PackageLastError()));
        // A successful open answers the number of entries; failures are negative codes.
        QCOMPARE(OpenPackage(package, QStringLiteral("lösen")), int(contents.size()));
        for (int i = 0; i < contents.size(); ++i) {
            // The first argument is the field and the second the entry: 0 is the name, 2 the
            // stored size, 3 the caller's value and 4 the file size.
            QCOMPARE(PackageEntryField(0, i), QStringLiteral("f%1.dat").arg(i));
            QCOMPARE(PackageEntryField(3, i), QStringLiteral("value %1").arg(i));
            QCOMPARE(PackageEntryField(4, i), QString::number(contents.at(i).size()));
            // An empty file takes no room at all; a zlib stream of nothing would still need a few
            // bytes.
            if (contents.at(i).isEmpty())
                QCOMPARE(PackageEntryField(2, i), QStringLiteral("0"));

            QBuffer buffer;
            buffer.open(QIODevice::ReadWrite);
            QCOMPARE(ExtractPackageEntry(i, &buffer), qint64(contents.at(i).size()));
            // The stream comes back rewound, so a caller can read from the start at once.
            QCOMPARE(buffer.pos(), qint64(0));
            QCOMPARE(buffer.data(), contents.at(i));

            // Not const because the function takes the variable by reference and fills it when it
            // is empty.
            QString folder = path(QStringLiteral("out-%1/").arg(packed));
            QDir().mkpath(folder);
            QCOMPARE(ExtractPackageEntryToFolder(i, folder), qint64(contents.at(i).size()));
            QCOMPARE(readFile(folder + QStringLiteral("f%1.dat").arg(i)), contents.at(i));
        }
    }

    void passwords_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("result");
        const QString packageKey = testSettings().PackageKey;
        QTest::newRow("empty opens with empty") << ""
                                                << "" << 1;
        // An empty password stands for the package key text, so the two are interchangeable in
        // both directions.
        QTest::newRow("empty opens with the package key text") << "" << packageKey << 1;
        QTest::newRow("the package key text opens with empty") << packageKey << "" << 1;
        // The password is repeated until the key's 56 places are filled. "abc" and "abcabc" repeat
        // to the same row of letters and so give the same key.
        QTest::newRow("a password and the same twice") << "abc"
                                                       << "abcabc" << 1;
        QTest::newRow("only the first 56 characters count")
            << QString(60, QLatin1Char('x')) << QString(56, QLatin1Char('x')) << 1;
        // The digest does not depend on the password, so it still matches here. The check text is
        // what fails to appear, which gives an answer other than "damaged".
        QTest::newRow("one letter differs") << "abc"
                                            << "abd" << int(kPackageWrongPassword);
        QTest::newRow("empty against a password") << "secret"
                                                  << "" << int(kPackageWrongPassword);
        QTest::newRow("a password against empty") << ""
                                                  << "secret" << int(kPackageWrongPassword);
    }

    void passwords()
    {
        QFETCH(QString, written);
        QFETCH(QString, given);
        QFETCH(int, result);
        const QString package = pack({ QByteArray("data") }, written);
        QVERIFY(!package.isEmpty());
        QCOMPARE(OpenPackage(package, given), result);
        // A refused open must leave no entries to list.
        QCOMPARE(PackageCatalogue().size(), result == 1 ? 1 : 0);
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("result");
        QTest::newRow("flipped byte in the body") << "flip-middle" << int(kPackageDamaged);
        QTest::newRow("flipped last byte") << "flip-last" << int(kPackageDamaged);
        // The check text is covered by the digest as well, so a flipped bit in it must read as
        // damage and not as a wrong password.
        QTest::newRow("flipped byte in the check block") << "flip-check" << int(kPackageDamaged);
        QTest::newRow("flipped byte in the digest slot") << "flip-slot" << int(kPackageDamaged);
        QTest::newRow("cut by one byte") << "cut-1" << int(kPackageDamaged);
        QTest::newRow("cut in the body") << "cut-body" << int(kPackageDamaged);
        QTest::newRow("cut in the digest slot") << "cut-slot" << int(kPackageDamaged);
        // Without the complete marker the file is not recognised at all, hence the other code. The
        // row before it keeps the marker but has too few bytes for the digest.
        QTest::newRow("cut in the marker") << "cut-marker" << int(kPackageNotPackage);
        QTest::newRow("one byte added") << "append" << int(kPackageDamaged);
        QTest::newRow("empty file") << "empty" << int(kPackageNotPackage);
    }

    void damagedFilesAreRefused()
    {
        QFETCH(QString, damage);
        QFETCH(int, result);
        const QString package = pack({ noise(5000, 3), QByteArray("second") });
        QVERIFY(!package.isEmpty());
        QByteArray bytes = readFile(package);
        // The marker and its line end take 7 + 2 = 9 bytes. "SafeVry" also occurs earlier in the
        // header, but there it is not followed by CR LF. Cutting at slot - 2 removes just that
        // line end.
        const qsizetype slot = bytes.indexOf("SafeVry\r\n") + 9;
        const qsizetype body = slot + 32;
        if (damage == QLatin1String("flip-middle"))
            bytes[(body + bytes.size()) / 2] = char(bytes[(body + bytes.size()) / 2] ^ 0x01);
        else if (damage == QLatin1String("flip-last"))
            bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 0x80);
        else if (damage == QLatin1String("flip-check"))
            bytes[body + 3] = char(bytes[body + 3] ^ 0x10);
        else if (damage == QLatin1String("flip-slot"))
            bytes[slot + 5] = char(bytes[slot + 5] ^ 0x04);
        else if (damage == QLatin1String("cut-1"))
            bytes.chop(1);
        else if (damage == QLatin1String("cut-body"))
            bytes.truncate(body + 100);
        else if (damage == QLatin1String("cut-slot"))
            bytes.truncate(slot + 20);
        else if (damage == QLatin1String("cut-marker"))
            bytes.truncate(slot - 2);
        else if (damage == QLatin1String("append"))
            bytes.append('\0');
        else if (damage == QLatin1String("empty"))
            bytes.clear();
        QVERIFY(writeFile(package, bytes));

        // A package opened before is closed by the failing open.
        QVERIFY(OpenPackage(pack({ QByteArray("other") }), QString()) == 1);
        QCOMPARE(OpenPackage(package, QString()), result);
        QVERIFY(PackageCatalogue().isEmpty());
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        // Entry 0 existed in the package opened before, so an answer other than "no entry" would
        // mean that it was still open.
        QCOMPARE(ExtractPackageEntry(0, &buffer), qint64(kPackageNoEntry));
        QVERIFY(buffer.data().isEmpty());
    }

    // The column "opened" is what OpenPackage() answers and "extracted" what entry 0 gives. Bounds
    // are judged when opening, whereas the file size and the stream are judged when extracting, so
    // some rows open well and fail later. Rows that fail to open never use the last two columns.
    void catalogueMustFitTheData_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("opened");
        QTest::addColumn<qint64>("extracted");
        QTest::addColumn<QByteArray>("data");
        const QByteArray text("the entry's data, the entry's data, the entry's data");
        const QByteArray z = zlibStream(text);
        const qint64 n = z.size();
        const qint64 size = text.size();
        QTest::newRow("sound") << catalogueLine("a", 0, n, size) + '\xFF' + z << 1 << size << text;
        // Offset 1 plus n stored bytes ends one byte beyond the n bytes present.
        QTest::newRow("offset past the data") << catalogueLine("a", 1, n, size) + '\xFF' + z
                                              << int(kPackageCorrupt) << qint64(0) << QByteArray();
        // The stored size is 0, so nothing would be read, yet an offset outside the data is
        // refused all the same.
        QTest::newRow("huge offset") << catalogueLine("a", Q_INT64_C(999999999999999999), 0, 0) + '\xFF' + z
                                     << int(kPackageCorrupt) << qint64(0) << QByteArray();
        QTest::newRow("stored size past the data") << catalogueLine("a", 0, n + 1, size) + '\xFF' + z
                                                   << int(kPackageCorrupt) << qint64(0) << QByteArray();
        QTest::newRow("size not a number") << QByteArray("a\t0\tx\tv\t1\t\t\t\t\r\n\xFF") + z
                                           << int(kPackageCorrupt) << qint64(0) << QByteArray();
        QTest::newRow("negative size") << QByteArray("a\t0\t-1\tv\t1\t\t\t\t\r\n\xFF") + z
                                       << int(kPackageCorrupt) << qint64(0) << QByteArray();
        // The compressed data may itself contain FF, which would pass for the catalogue's end.
        // Replacing it in a copy ensures that none is left.
        QTest::newRow("no catalogue end")
            << catalogueLine("a", 0, n, size) + QByteArray(z).replace('\xFF', 'x') << int(kPackageCorrupt)
            << qint64(0) << QByteArray();
        QTest::newRow("empty catalogue")
            << QByteArray("\xFF") + z << int(kPackageCorrupt) << qint64(0) << QByteArray();
        QTest::newRow("file size too small") << catalogueLine("a", 0, n, size - 1) + '\xFF' + z << 1
                                             << qint64(kPackageCorrupt) << QByteArray();
        QTest::newRow("file size too large") << catalogueLine("a", 0, n, size + 1) + '\xFF' + z << 1
                                             << qint64(kPackageCorrupt) << QByteArray();
        // The last byte of the stream is withheld, so it cannot be unpacked to its end.
        QTest::newRow("stored size cuts the stream") << catalogueLine("a", 0, n - 1, size) + '\xFF' + z << 1
                                                     << qint64(kPackageCorrupt) << QByteArray();
        // The stored size takes in four bytes after the stream's end. The stream has to fill its
        // stored size exactly, so these are not skipped quietly.
        QTest::newRow("stored size beyond the stream")
            << catalogueLine("a", 0, n + 4, size) + '\xFF' + z + "tail" << 1 << qint64(kPackageCorrupt)
            << QByteArray();
        // The second entry begins where the first ends, at offset n, and holds "tail"
        // uncompressed.
        QTest::newRow("entries back to back")
            << catalogueLine("a", 0, n, size) + catalogueLine("b", n, 4, 4) + '\xFF' + z + "tail" << 2 << size
            << text;
        // Four bytes that are no zlib stream, listed with both sizes as 4, come out unchanged.
        QTest::newRow("stored as it is") << catalogueLine("a", 0, 4, 4) + '\xFF' + QByteArray("raw!") << 1
                                         << qint64(4) << QByteArray("raw!");
        // An empty line still counts as an entry, hence 2, so the numbers of the entries match the
        // catalogue's lines. Extracting it answers "no entry".
        QTest::newRow("empty line in the catalogue")
            << catalogueLine("a", 0, n, size) + "\r\n" + '\xFF' + z << 2 << size << text;
    }

    void catalogueMustFitTheData()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, opened);
        QFETCH(qint64, extracted);
        QFETCH(QByteArray, data);
        const QString package = sealToFile(content);
        QVERIFY(!package.isEmpty());
        QCOMPARE(OpenPackage(package, QString()), opened);
        // Nothing is open after a refusal, so there is nothing to extract.
        if (opened < 0)
            return;
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QCOMPARE(ExtractPackageEntry(0, &buffer), extracted);
        QCOMPARE(buffer.data(), data);
        QString folder = path(QStringLiteral("fit/"));
        QDir().mkpath(folder);
        // The rows share this folder. A file left by an earlier row would make the check for a
        // refused entry fail.
        QFile::remove(folder + QStringLiteral("a"));
        QCOMPARE(ExtractPackageEntryToFolder(0, folder), extracted);
        // A refused entry leaves no file behind.
        QCOMPARE(QFile::exists(folder + QStringLiteral("a")), extracted >= 0);
        if (opened == 2) {
            // The second line: an empty one, or "tail" stored as it is.
            QBuffer second;
            second.open(QIODevice::ReadWrite);
            const qint64 result = ExtractPackageEntry(1, &second);
            // One test body serves both rows with two entries, so either of their outcomes is
            // accepted.
            QVERIFY(result == kPackageNoEntry || (result == 4 && second.data() == "tail"));
        }
    }

    void entryNamesStayInTheFolder_data()
    {
        // The column "written" is the file name expected in the target folder; an empty one means
        // that the entry must be refused.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("parent steps") << QByteArray("../../evil.txt") << "evil.txt";
        // A backslash separates folders here whatever the platform, as does the colon after a
        // drive letter in the rows below.
        QTest::newRow("parent steps with backslashes") << QByteArray("..\\..\\evil.txt") << "evil.txt";
        QTest::newRow("absolute path") << QByteArray("/tmp/evil.txt") << "evil.txt";
        QTest::newRow("drive path") << QByteArray("C:\\Windows\\evil.txt") << "evil.txt";
        QTest::newRow("drive without folder") << QByteArray("C:evil.txt") << "evil.txt";
        QTest::newRow("sub folder") << QByteArray("sub/dir/evil.txt") << "evil.txt";
        // Two dots matter only when they are the whole last part; inside a name they are ordinary
        // characters.
        QTest::newRow("dots in a name") << QByteArray("..evil..txt") << "..evil..txt";
        QTest::newRow("parent alone") << QByteArray("..") << "";
        QTest::newRow("parent after a folder") << QByteArray("dir\\..") << "";
        QTest::newRow("current folder") << QByteArray("sub/.") << "";
        // Nothing follows the last slash, so no file name is left to write to.
        QTest::newRow("folder only") << QByteArray("sub/") << "";
    }

    void entryNamesStayInTheFolder()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, written);
        const QByteArray z = zlibStream("payload");
        const QString package = sealToFile(catalogueLine(name, 0, z.size(), 7) + '\xFF' + z);
        QVERIFY(!package.isEmpty());
        QCOMPARE(OpenPackage(package, QString()), 1);

        QTemporaryDir outer;
        // The target lies three levels down. From there "../../evil.txt" would land in "a" and a
        // single step up in "a/b", so both are searched at the end.
        const QString inner = outer.filePath(QStringLiteral("a/b/target/"));
        QVERIFY(QDir().mkpath(inner));
        QString folder = inner;
        const qint64 result = ExtractPackageEntryToFolder(0, folder);
        // A folder that the caller has given is used as it is and not replaced.
        QCOMPARE(folder, inner);
        if (written.isEmpty()) {
            QCOMPARE(result, qint64(kPackageTargetFailed));
            QVERIFY(QDir(inner).isEmpty());
        } else {
            QCOMPARE(result, qint64(7));
            // Hidden files are listed too, because "..evil..txt" begins with a dot and would
            // otherwise be passed over on Unix.
            QCOMPARE(QDir(inner).entryList(QDir::Files | QDir::Hidden), QStringList { written });
            QCOMPARE(readFile(inner + written), QByteArray("payload"));
        }
        QCOMPARE(QDir(outer.filePath(QStringLiteral("a"))).entryList(QDir::Files), QStringList());
        QCOMPARE(QDir(outer.filePath(QStringLiteral("a/b"))).entryList(QDir::Files), QStringList());
    }

    void extractsToAPrivateFolderWithTheTimes()
    {
        const QString folder = path(QStringLiteral("times/"));
        QDir().mkpath(folder);
        QVERIFY(writeFile(folder + QStringLiteral("layout.xml"), "<layout/>"));
        // Whole seconds, because the catalogue's times carry no fraction and the file's time is
        // compared for equality after extraction.
        const QDateTime modified(QDate(2024, 5, 6), QTime(7, 8, 9));
        {
            // The inner block closes the file before it is packed, and setFileTime() needs it
            // open.
            QFile file(folder + QStringLiteral("layout.xml"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        const QString package = path(QStringLiteral("times.pkg"));
        QVERIFY(CreatePackage(listLine(QStringLiteral("layout.xml"), QString(), folder), package, QString(),
            QString(), QString()));
        QCOMPARE(OpenPackage(package, QString()), 1);
        // Field 6 is the time of the last change.
        QCOMPARE(PackageEntryField(6, 0), QStringLiteral("2024-05-06 07:08:09"));

        QString target;
        // An empty folder asks the function to make one and to hand its path back through the
        // variable. "<layout/>" has nine characters.
        QCOMPARE(ExtractPackageEntryToFolder(0, target), qint64(9));
        QVERIFY(!target.isEmpty());
        QVERIFY(target.endsWith(QLatin1Char('/')));
        QVERIFY(QDir::cleanPath(target) != QDir::cleanPath(QDir::tempPath()));
        const QFileInfo info(target + QStringLiteral("layout.xml"));
        QVERIFY(info.exists());
        // The new folder must give neither group nor others the right to read or write.
        QCOMPARE(QFileInfo(target).permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
            QFileDevice::Permissions());
        QCOMPARE(info.lastModified(), modified);
        // The caller's variable keeps the folder for the next entry.
        QString again = target;
        // With the path filled in, the same folder is used again, and the file already there does
        // not stand in the way.
        QCOMPARE(ExtractPackageEntryToFolder(0, again), qint64(9));
        QCOMPARE(again, target);
    }

    void fileListRules()
    {
        const QString folder = path(QStringLiteral("list/"));
        QDir().mkpath(folder + QStringLiteral("a directory"));
        QVERIFY(writeFile(folder + QStringLiteral("present.txt"), "here"));
        QVERIFY(writeFile(folder + QStringLiteral("full.txt"), "full path"));
        // Lines may end in CR LF, LF or CR, and an empty line is passed over. Names of missing
        // files and of directories are skipped without failing the package. In the last line the
        // name is a full path and the folder is empty.
        const QString list = listLine(QStringLiteral("missing.txt"), QStringLiteral("m"), folder)
            + QStringLiteral("\r\n") + QStringLiteral("\n")
            + listLine(QStringLiteral("present.txt"), QStringLiteral("p"), folder) + QStringLiteral("\n")
            + listLine(QStringLiteral("a directory"), QString(), folder) + QStringLiteral("\r")
            + listLine(folder + QStringLiteral("full.txt"), QStringLiteral("f"), QString());
        const QString package = path(QStringLiteral("list.pkg"));
        QVERIFY(CreatePackage(list, package, QString(), QString(), QString()));
        // Skipped lines leave no gap in the numbering: "present.txt" is entry 0 though it stood
        // further down.
        QCOMPARE(OpenPackage(package, QString()), 2);
        QCOMPARE(PackageEntryField(0, 0), QStringLiteral("present.txt"));
        QCOMPARE(PackageEntryField(3, 0), QStringLiteral("p"));
        // The path is stored as the list gave it; cutting it down to a file name happens on
        // extraction.
        QCOMPARE(PackageEntryField(0, 1), folder + QStringLiteral("full.txt"));
        // An entry or field out of range answers an empty text.
        QCOMPARE(PackageEntryField(0, 2), QString());
        QCOMPARE(PackageEntryField(0, -1), QString());
        QCOMPARE(PackageEntryField(99, 0), QString());
        QCOMPARE(PackageCatalogue().size(), 2);
        ClosePackage();
        QVERIFY(PackageCatalogue().isEmpty());

        // A package from an empty list is written but cannot be opened.
        QVERIFY(CreatePackage(QString(), package, QString(), QString(), QString()));
        // The catalogue has no lines, which opening treats as corrupt, just as in the "empty
        // catalogue" row.
        QCOMPARE(OpenPackage(package, QString()), int(kPackageCorrupt));
    }

    void unstorableNamesKeepTheOldPackage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("prefix");
        // "ÿ" is the byte FF in Windows-1252, the same byte that closes the catalogue, so reading
        // would stop in the middle of the name.
        QTest::newRow("catalogue end in the name") << QStringLiteral("n\u00FF.txt") << ""
                                                   << "";
        // This Cyrillic letter has no byte in Windows-1252, so the name cannot be stored
        // faithfully.
        QTest::newRow("outside the code page") << QStringLiteral("\u0416.txt") << ""
                                               << "";
        QTest::newRow("catalogue end in the value") << "ok.txt" << QStringLiteral("\u00FF") << "";
        // A marker inside the prefix would be taken for the end of the header.
        QTest::newRow("marker in the prefix") << "ok.txt"
                                              << ""
                                              << "x\tSafeVry\r\n";
    }

    void unstorableNamesKeepTheOldPackage()
    {
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, prefix);
        const QString folder = path(QStringLiteral("unstorable/"));
        QDir().mkpath(folder);
        // The file really exists. If it did not, its line would merely be skipped and the refusal
        // would not be put to the test.
        QVERIFY(writeFile(folder + name, "data"));
        const QString package = pack({ QByteArray("old") });
        const QByteArray before = readFile(package);
        // Writes to the path of a good package. The refusal has to come before that file is
        // touched, which the comparison of bytes and the open afterwards confirm.
        QVERIFY(!CreatePackage(listLine(name, value, folder), package, QString(), prefix, QString()));
        QVERIFY(!PackageLastError().isEmpty());
        QCOMPARE(readFile(package), before);
        QCOMPARE(OpenPackage(package, QString()), 1);
    }

    void packagesInsideProgramFiles_data()
    {
        QTest::addColumn<QString>("name");
        // The number of bytes placed in front of the package.
        QTest::addColumn<int>("filler");
        QTest::addColumn<int>("result");
        QTest::newRow("beyond 59000 in an exe") << "setup.exe" << 60000 << 1;
        // A package that begins exactly at 59000 is still found, so the limit itself belongs to
        // the searched part.
        QTest::newRow("exe in capitals") << "SETUP.EXE" << 59000 << 1;
        QTest::newRow("same bytes under another name") << "setup.bin" << 60000 << 1;
        // The package opens the file and noise follows. In an exe the first 59000 bytes are not
        // searched, so it stays unseen, whereas under another name the search starts earlier.
        QTest::newRow("package at the start of an exe") << "early.exe" << 0 << int(kPackageNotPackage);
        QTest::newRow("exe of 59000 bytes or less") << "small.exe" << 58000 << int(kPackageNotPackage);
    }

    void packagesInsideProgramFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, filler);
        QFETCH(int, result);
        QByteArray bytes = readFile(pack({ QByteArray("inside") }));
        // Keeps the file at no more than 58000 + 500 bytes, short of the point where the search in
        // an exe begins.
        if (name == QLatin1String("small.exe"))
            bytes = bytes.left(500);
        else if (name == QLatin1String("early.exe"))
            bytes.append(noise(60000, 9).replace("SafeVry", "xxxxxxx"));
        const QString file = path(name);
        QVERIFY(writeFile(file, noise(filler, 5).replace("SafeVry", "xxxxxxx") + bytes));
        QCOMPARE(OpenPackage(file, QString()), result);
    }

    void streams()
    {
        const QByteArray data = noise(5000, 11);
        QCOMPARE(OpenPackage(pack({ data }), QString()), 1);

        QBuffer appended;
        appended.open(QIODevice::ReadWrite);
        appended.write("head");
        // Writing goes on from the stream's position and leaves it behind the last byte, 4 + 5000
        // = 5004, so several entries can follow one another. The answer counts the entry alone.
        QCOMPARE(ExtractPackageEntryToStream(0, &appended), qint64(data.size()));
        QCOMPARE(appended.data(), QByteArray("head") + data);
        QCOMPARE(appended.pos(), qint64(4 + data.size()));

        // ExtractPackageEntry answers the stream's size and rewinds it.
        QBuffer rewound;
        rewound.open(QIODevice::ReadWrite);
        rewound.write("0123");
        // The four bytes already there are included in the answer, which equals the entry's size
        // only when the stream was empty.
        QCOMPARE(ExtractPackageEntry(0, &rewound), qint64(4 + data.size()));
        QCOMPARE(rewound.pos(), qint64(0));

        QBuffer readOnly;
        readOnly.open(QIODevice::ReadOnly);
        QCOMPARE(ExtractPackageEntry(0, &readOnly), qint64(kPackageStreamFailed));
        QCOMPARE(ExtractPackageEntry(0, nullptr), qint64(kPackageStreamFailed));
        QCOMPARE(ExtractPackageEntryToStream(1, &appended), qint64(kPackageNoEntry));
        QCOMPARE(ExtractPackageEntry(-1, &rewound), qint64(kPackageNoEntry));
        QString folder = path(QStringLiteral("none/"));
        // The entry is checked before any folder is made, so a bad number leaves nothing on disk.
        QCOMPARE(ExtractPackageEntryToFolder(3, folder), qint64(kPackageNoEntry));
        QVERIFY(!QFile::exists(folder));
    }

    void nothingWorksWithoutSettings()
    {
        // Packed while the settings are still good, so that the refusals below can only come from
        // the settings.
        const QString package = pack({ QByteArray("x") });
        QVERIFY(!package.isEmpty());
        PackageSettings shortKey = testSettings();
        // 55 characters instead of 56. Such a key is treated like no settings at all rather than
        // being filled up.
        shortKey.PackageKey.chop(1);
        for (const PackageSettings& settings : { PackageSettings(), shortKey }) {
            SetPackageSettings(settings);
            // An empty list is accepted when the settings are good, as fileListRules() shows, so
            // it cannot be the cause of this refusal.
            QVERIFY(
                !CreatePackage(QString(), path(QStringLiteral("new.pkg")), QString(), QString(), QString()));
            QVERIFY(!PackageLastError().isEmpty());
            QVERIFY(!QFile::exists(path(QStringLiteral("new.pkg"))));
            QCOMPARE(OpenPackage(package, QString()), int(kPackageNoSettings));
        }
        // Good settings return first, so that the answer for a missing file is not hidden by the
        // one for missing settings.
        SetPackageSettings(testSettings());
        QCOMPARE(OpenPackage(path(QStringLiteral("no such file.pkg")), QString()), int(kPackageFileMissing));
    }

    void operationsStartedWhileOneRunsAreRefused()
    {
        // Three megabytes keep the open busy long enough for it to handle waiting events.
        const QString package = pack({ noise(3 << 20, 13) });
        QVERIFY(!package.isEmpty());
        // These starting values differ from the expected ones, so the test also fails when the
        // timer does not fire during the open.
        int nestedOpen = 0;
        qint64 nestedExtract = 0;
        bool nestedCreate = true;
        // Goes off as soon as the running open lets events be handled, and so calls the package
        // functions from within one of their own operations. The captured variables are still
        // alive then, as the test waits inside OpenPackage().
        QTimer::singleShot(0, this, [&] {
            nestedOpen = OpenPackage(package, QString());
            QString folder = path(QStringLiteral("nested/"));
            nestedExtract = ExtractPackageEntryToFolder(0, folder);
            nestedCreate = CreatePackage(
                QString(), path(QStringLiteral("nested.pkg")), QString(), QString(), QString());
            // Closing in the middle must have no effect, or the outer operation would lose the
            // data it works on.
            ClosePackage();
        });
        QCOMPARE(OpenPackage(package, QString()), 1);
        QCOMPARE(nestedOpen, int(kPackageBusy));
        QCOMPARE(nestedExtract, qint64(kPackageBusy));
        QVERIFY(!nestedCreate);
        // The first operation's package stayed open.
        QCOMPARE(PackageCatalogue().size(), 1);
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QCOMPARE(ExtractPackageEntry(0, &buffer), qint64(3 << 20));
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        // The code is negative and the text shows its positive number.
        QTest::newRow("-1") << -1 << QStringLiteral("Fel 1 - Fil saknas.");
        QTest::newRow("-2") << -2 << QStringLiteral("Fel 2 - Detta är inte en Safevryfil");
        QTest::newRow("-11") << -11 << QStringLiteral("Fel 11 - Felaktigt krypteringslösenord.");
        QTest::newRow("-16") << -16 << QStringLiteral("Fel 16 - Filen har ändrats eller är skadad.");
        QTest::newRow("-18") << -18 << QStringLiteral("Fel 18 - Streamfel.");
        // Counts and 0 are not errors and give an empty text, as does -19, which has no text of
        // its own.
        QTest::newRow("5") << 5 << QString();
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("-19") << -19 << QString();
    }

    void errorTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(PackageErrorText(code), text);
    }
};

// Supplies a main() with a QCoreApplication, which the timer in the test of nested calls needs for
// its events, and no graphical parts.
QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
