/*
 * Checks Blowfish in CBC mode and the text, hex and file routines built on it. Published vectors
 * fix the cipher itself, then round trips and damaged input fix the rules around it: zero fill to
 * blocks of 8 bytes, Windows-1252 text, the folded IV and the optional file header. Failure shows
 * as an empty string or false, so the tests compare against those values. File tests share one
 * temporary folder but use their own file names. One test compares the result with the openssl
 * command line when that is installed.
 */
#include "foundation/codec.h"
#include "foundation/encryptedtext.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}
// Key and IV texts that carry exactly the given bytes.
QString bytesText(const char* digits)
{
    // The routines take key and IV as text and encode them as Windows-1252, so decoding the bytes
    // here lets a test hand over chosen bytes through a QString.
    return Cp1252::decode(hex(digits));
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // The file is closed when f goes out of scope, so the bytes are written out before the caller
    // reads the path.
    QFile f(path);
    // A failed check returns from this helper only. The test is marked as failed, but its
    // remaining lines still run.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Sixteen characters give a 16-byte key, the length that the openssl comparison further down
// relies on.
const QString kKey = QStringLiteral("Nyckel1234567890");
// This text is also sixteen characters, so all tests that use it go through the folding down to 8
// bytes.
const QString kIv = QStringLiteral("IvText0987654321");

} // namespace

class TestEncryptedText : public QObject {
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed.
    QTemporaryDir dir_;

private slots:
    // Eric Young's Blowfish ECB vectors: one block under a zero IV is ECB.
    void blowfishBlockVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipher");
        const char* rows[][3] = {
            { "0000000000000000", "0000000000000000", "4EF997456198DD78" },
            { "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A" },
            { "3000000000000000", "1000000000000001", "7D856F9A613063F2" },
            { "1111111111111111", "1111111111111111", "2466DD878B963C9D" },
            { "0123456789ABCDEF", "1111111111111111", "61F9C3802281B096" },
            { "1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7" },
            { "FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D" },
            { "7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B" },
            { "0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0" },
            { "07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4" },
            { "3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB" },
            { "04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A" },
            { "0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918" },
            { "0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98" },
            { "43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5" },
            { "07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79" },
            { "04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3" },
            { "37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969" },
            { "1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B" },
            { "584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E" },
            { "025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD" },
            { "49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019" },
            { "4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3" },
            { "49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5" },
            { "018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778" },
            { "1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201" },
            { "0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2" },
            { "1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE" },
            { "E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D" },
            { "0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4" },
            { "FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC" },
            { "0123456789ABCDEF", "0000000000000000", "245946885754369A" },
            { "FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A" },
        };
        for (const auto& row : rows)
            QTest::newRow(row[0]) << hex(row[0]) << hex(row[1]) << hex(row[2]);

        // The set-key vectors: prefixes of one key, 1 to 24 bytes long.
        const QByteArray longKey = hex("F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677");
        // Entry n - 1 belongs to the key made of the first n bytes of longKey, so the order of the
        // entries matters.
        const char* setKey[] = {
            "F9AD597C49DB005E",
            "E91D21C1D961A6D6",
            "E9C2B70A1BC65CF3",
            "BE1E639408640F05",
            "B39E44481BDB1E6E",
            "9457AA83B1928C0D",
            "8BB77032F960629D",
            "E87A244E2CC85E82",
            "15750E7A4F4EC577",
            "122BA70B3AB64AE0",
            "3A833C9AFFC537F6",
            "9409DA87A90F6BF2",
            "884F80625060B8B4",
            "1F85031C19E11968",
            "79D9373A714CA34F",
            "93142887EE3BE15C",
            "03429E838CE2D14B",
            "A4299E27469FF67B",
            "AFD5AED1C1BC96A8",
            "10851C0E3858DA9F",
            "E6F51ED79B9DB21F",
            "64A6E14AFD36B46F",
            "80C7D7D45A5479AD",
            "05044B62FA52D080",
        };
        // The plain block is the same throughout and only the key grows: n = 1 uses the single
        // byte F0 with the first entry, n = 24 the whole of longKey with the last.
        for (int n = 1; n <= 24; ++n)
            QTest::addRow("key of %d bytes", n)
                << longKey.left(n) << hex("FEDCBA9876543210") << hex(setKey[n - 1]);
    }

    void blowfishBlockVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipher);
        // CBC xors the first plain block with the IV before enciphering it. Xor with zeros changes
        // nothing, which leaves the bare block cipher.
        const QByteArray zeroIv(8, '\0');
        QByteArray out;
        QString error;
        QVERIFY2(Blowfish::encryptCbc(key, zeroIv, plain, &out, &error), qPrintable(error));
        QCOMPARE(out.toHex().toUpper(), cipher.toHex().toUpper());
        QVERIFY(Blowfish::decryptCbc(key, zeroIv, cipher, &out, &error));
        QCOMPARE(out, plain);
    }

    // Eric Young's CBC vector through the text routine: its plain text ends in
    // a zero byte and is zero-filled, the very padding the routine gives a text.
    void cbcVectorThroughTextRoutine()
    {
        const QString key = bytesText("0123456789ABCDEFF0E1D2C3B4A59687");
        const QString iv = bytesText("FEDCBA9876543210");
        // The text is 28 characters including the blank at its end. Four zero bytes fill it to 32,
        // which gives the 64 hex digits expected.
        const QString text = QStringLiteral("7654321 Now is the time for ");
        const QString expected
            = QStringLiteral("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");
        QCOMPARE(EncryptTextToHex(key, iv, text), expected);
        // Reading must drop the four fill bytes but keep the blank in front of them.
        QCOMPARE(DecryptHexToText(key, iv, expected), text);
    }

    // Byte i of the IV text is xored into position i modulo 8 of a vector that starts as zeros, so
    // a text of any length ends up as 8 bytes.
    void ivTextFolds_data()
    {
        QTest::addColumn<QString>("ivText");
        QTest::addColumn<QByteArray>("vector");
        QTest::newRow("empty gives zeros") << QString() << QByteArray(8, '\0');
        // The length is given because the literal has zero bytes in it; without it the array would
        // stop after "AB".
        QTest::newRow("short text, rest zero") << QStringLiteral("AB") << QByteArray("AB\0\0\0\0\0\0", 8);
        QTest::newRow("eight bytes as they are") << bytesText("0102030405060708") << hex("0102030405060708");
        // Byte 8 lands on byte 0, byte 9 on byte 1 and so on: 01 xor F0 is F1, and 08 xor F0 is
        // F8.
        QTest::newRow("sixteen fold by xor")
            << bytesText("0102030405060708F0F0F0F0F0F0F0F0") << hex("F1F2F3F4F5F6F7F8");
        // The text is 18 bytes long. Bytes 0, 8 and 16 are all 01 and meet in position 0, where 01
        // xor 01 xor 01 is 01. Stopping after sixteen bytes would give 00.
        QTest::newRow("beyond sixteen keeps folding")
            << bytesText("010000000000000001000000000000000100") << hex("0100000000000000");
    }

    void ivTextFolds()
    {
        QFETCH(QString, ivText);
        QFETCH(QByteArray, vector);
        QCOMPARE(Blowfish::foldIv(ivText), vector);
        // The routines use the folded vector: an IV text and its fold encrypt alike.
        QCOMPARE(EncryptTextToHex(kKey, ivText, QStringLiteral("Hemlig text")),
            EncryptTextToHex(kKey, Cp1252::decode(vector), QStringLiteral("Hemlig text")));
    }

    void hexRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("digits");
        QTest::newRow("empty") << QString() << 0;
        // A text that fills its block gets no extra block: 8 bytes stay 8 bytes, or 16 digits. One
        // byte more needs a second block and gives 32.
        QTest::newRow("one block exactly") << QStringLiteral("12345678") << 16;
        QTest::newRow("one past a block") << QStringLiteral("123456789") << 32;
        QTest::newRow("seven letters") << QStringLiteral("hemligt") << 16;
        // Eleven characters take one byte each in Windows-1252, the euro sign included, and fill
        // up to 16 bytes.
        QTest::newRow("Windows-1252 letters") << QStringLiteral("Åsa Öberg €") << 32;
        QTest::newRow("TAB CR LF pass") << QStringLiteral("a\tb\r\nc") << 16;
    }

    void hexRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(int, digits);
        const QString cipher = EncryptTextToHex(kKey, kIv, text);
        QCOMPARE(cipher.size(), digits);
        QVERIFY(cipher.contains(QRegularExpression(QStringLiteral("^[0-9A-F]*$"))));
        QCOMPARE(DecryptHexToText(kKey, kIv, cipher), text);
        // Digits are written in upper case but read in either case.
        QCOMPARE(DecryptHexToText(kKey, kIv, cipher.toLower()), text);
    }

    void textsTheHexFormCannotCarry_data()
    {
        QTest::addColumn<QString>("text");
        // Reading turns {cr} and {lf} into real line breaks, so a text that holds them literally
        // could not come back as it was. The routine refuses it and returns an empty string.
        QTest::newRow("{cr}") << QStringLiteral("rad{cr}rad");
        QTest::newRow("{lf}") << QStringLiteral("rad{lf}");
        // Bytes 1 and 8 are refused, while the control characters TAB, CR and LF pass, as the
        // round trip shows.
        QTest::newRow("byte 1") << QStringLiteral("a\x01");
        QTest::newRow("byte 8") << QStringLiteral("\bx");
        // Omega has no place in Windows-1252, so there is no byte to encrypt.
        QTest::newRow("outside the code page") << QStringLiteral("\u03A9mega");
    }

    void textsTheHexFormCannotCarry()
    {
        QFETCH(QString, text);
        QCOMPARE(EncryptTextToHex(kKey, kIv, text), QString());
    }

    void escapesBecomeLineBreaks()
    {
        // A writer outside this routine may have stored the escapes; they read as line breaks.
        QByteArray plain = "a{cr}{lf}b";
        // The text is 10 bytes and 10 % 8 is 2, so 6 zero bytes fill it to 16.
        plain.append(8 - plain.size() % 8, '\0');
        QByteArray cipher;
        // Encrypted through Blowfish directly, since EncryptTextToHex would refuse a text with
        // these escapes.
        QVERIFY(Blowfish::encryptCbc(Cp1252::encode(kKey), Blowfish::foldIv(kIv), plain, &cipher));
        QCOMPARE(DecryptHexToText(kKey, kIv, QString::fromLatin1(cipher.toHex())), QStringLiteral("a\r\nb"));
    }

    void badHexInput_data()
    {
        const QString text = QStringLiteral("Sexton tecken!!!"); // two blocks
        const QString cipher = EncryptTextToHex(kKey, kIv, text);
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("result");
        // The cipher text is 32 digits. A 33rd is half a pair and is left out, so the whole text
        // still reads.
        QTest::newRow("odd last digit ignored") << cipher + QLatin1Char('F') << text;
        // Sixteen digits are the first block alone, which gives "Sexton t".
        QTest::newRow("cut to one block: first block reads") << cipher.left(16) << text.left(8);
        // Digits 10 and 11 are swapped for "G1", so the length stays right and only the content is
        // bad. One such pair empties the whole result, not just its own block.
        QTest::newRow("non-hex pair") << cipher.left(10) + QStringLiteral("G1") + cipher.mid(12) << QString();
        QTest::newRow("pair of blanks") << QStringLiteral("  ") + cipher << QString();
        // Number parsers commonly accept a sign, so "+1" could slip through as the byte 01; it has
        // to be rejected as a pair.
        QTest::newRow("sign") << QStringLiteral("+1") + cipher.mid(2) << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("single digit") << QStringLiteral("A") << QString();
    }

    void badHexInput()
    {
        QFETCH(QString, hex);
        QFETCH(QString, result);
        QCOMPARE(DecryptHexToText(kKey, kIv, hex), result);
    }

    void blanksInAPairAreRemoved()
    {
        // Changing the first pair spoils the first block and one byte of the second, so the text
        // itself cannot be the yardstick. Two decryptions are compared with each other instead.
        const QString cipher = EncryptTextToHex(kKey, kIv, QStringLiteral("Sexton tecken!!!"));
        // " 7" is the byte 07 as "07" is.
        QCOMPARE(DecryptHexToText(kKey, kIv, QStringLiteral(" 7") + cipher.mid(2)),
            DecryptHexToText(kKey, kIv, QStringLiteral("07") + cipher.mid(2)));
        // A blank after the digit is accepted as well. Only a non-empty result is required here,
        // not a certain text.
        QVERIFY(!DecryptHexToText(kKey, kIv, QStringLiteral("7 ") + cipher.mid(2)).isEmpty());
    }

    void wrongKeyOrIv()
    {
        const QString text = QStringLiteral("Första blocket, andra blocket.."); // 32 bytes, four blocks
        const QString cipher = EncryptTextToHex(kKey, kIv, text);
        const QString otherIv = DecryptHexToText(kKey, QStringLiteral("AnnanIvText12345"), cipher);
        // CBC: the IV only reaches the first block.
        QVERIFY(otherIv.endsWith(text.mid(8)));
        QVERIFY(!otherIv.startsWith(text.left(8)));
        const QString otherKey = DecryptHexToText(QStringLiteral("AnnanNyckel12345"), kIv, cipher);
        // Every block passes through the key, so a wrong one spoils them all; the second and the
        // last block are looked at. With the wrong IV those same blocks came out whole.
        QVERIFY(!otherKey.contains(text.mid(8, 8)));
        QVERIFY(!otherKey.contains(text.mid(24, 8)));
        QCOMPARE(EncryptTextToHex(QString(), kIv, text), QString()); // the key must not be empty
        QCOMPARE(DecryptHexToText(QString(), kIv, cipher), QString());
    }

    void fileRoundTrip()
    {
        const QString path = dir_.filePath(QStringLiteral("User.enc"));
        const QString text = QStringLiteral("a\r\nb");
        QVERIFY(EncryptTextToFile(kKey, kIv, path, text));
        // Four bytes of text make one block of 8. The file holds the raw cipher bytes, not hex
        // digits, which would take 16.
        QCOMPARE(QFileInfo(path).size(), 8);
        QCOMPARE(DecryptFileToText(kKey, kIv, path), text);

        const QString lines = QStringLiteral("Namn=Åsa\tRätt=1\t\r\nNamn=Per\tRätt=2\t\r\n");
        QVERIFY(EncryptTextToFile(kKey, kIv, path, lines));
        QCOMPARE(QFileInfo(path).size() % 8, 0);
        QCOMPARE(DecryptFileToText(kKey, kIv, path), lines);
    }

    void fileHeader_data()
    {
        QTest::addColumn<QString>("header");
        // The first byte is the number of characters that follow: 9 for "Version 2", 7 for
        // "VERSION" in the next row. The reader uses it to find where the cipher text starts.
        QTest::newRow("length byte and 'Version 2'") << QStringLiteral("\x09Version 2");
        QTest::newRow("version in other case") << QStringLiteral("\x07VERSION");
        QTest::newRow("no header") << QString();
    }

    void fileHeader()
    {
        QFETCH(QString, header);
        const QString path = dir_.filePath(QStringLiteral("UserRights.enc"));
        const QString text = QStringLiteral("Rättighet=Ja");
        QVERIFY(EncryptTextToFileWithHeader(kKey, kIv, path, header, text));
        const QByteArray bytes = readBytes(path);
        // The header stands unencrypted at the front of the file. With an empty header both sides
        // are empty and the file is cipher text from byte 0.
        QCOMPARE(bytes.left(header.size()), Cp1252::encode(header));
        // "Rättighet=Ja" is 12 bytes and fills up to two blocks, hence 16 after the header.
        QCOMPARE(bytes.size(), header.size() + 16);
        QCOMPARE(DecryptFileToText(kKey, kIv, path), text);
    }

    void headerWithoutVersionIsData()
    {
        // A first byte that announces a header without "version" is cipher text:
        // reading starts at byte 0, so the blocks shift and nothing reads.
        const QString path = dir_.filePath(QStringLiteral("shifted.enc"));
        // The literal is split after "\x03" because a, b and c are hex digits too and would be
        // taken into the escape.
        QVERIFY(EncryptTextToFileWithHeader(kKey, kIv, path,
            QStringLiteral("\x03"
                           "abc"),
            QStringLiteral("Hemlighet")));
        QVERIFY(!DecryptFileToText(kKey, kIv, path).contains(QLatin1String("Hemlighet")));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("result");
        QByteArray cipher;
        QByteArray plain = "Sexton tecken!!!";
        // The text is exactly 16 bytes, so it can go to the cipher without any fill.
        Blowfish::encryptCbc(Cp1252::encode(kKey), Blowfish::foldIv(kIv), plain, &cipher);
        QTest::newRow("empty file") << QByteArray() << QString();
        // Thirteen bytes are one whole block and 5 bytes of the next; the first 8 must still read.
        QTest::newRow("cut in the second block: first block reads")
            << cipher.left(13) << QStringLiteral("Sexton t");
        // The first byte announces 255 characters where only 7 follow. The file is 8 bytes long, a
        // whole block, yet nothing may be read from it.
        QTest::newRow("header length past the end") << QByteArray("\xFFversion") << QString();
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, result);
        const QString path = dir_.filePath(QStringLiteral("damaged.enc"));
        writeBytes(path, bytes);
        const QString got = DecryptFileToText(kKey, kIv, path);
        // Every string starts with an empty one, so this line alone proves nothing for rows that
        // expect no text; the check below demands that they really are empty.
        QVERIFY(got.startsWith(result));
        if (result.isEmpty())
            QCOMPARE(got, QString());
    }

    void failedWritesKeepTheOldFile()
    {
        const QString path = dir_.filePath(QStringLiteral("keep.enc"));
        QVERIFY(EncryptTextToFile(kKey, kIv, path, QStringLiteral("gammal")));
        const QByteArray before = readBytes(path);
        QVERIFY(!EncryptTextToFile(QString(), kIv, path, QStringLiteral("ny"))); // empty key
        QCOMPARE(readBytes(path), before);
        // The folder "saknas" was never created, so the file cannot be written and the call must
        // return false.
        QVERIFY(!EncryptTextToFile(
            kKey, kIv, dir_.filePath(QStringLiteral("saknas/x.enc")), QStringLiteral("ny")));
        // Reading a file that does not exist gives an empty string, the same answer as for an
        // empty file.
        QCOMPARE(DecryptFileToText(kKey, kIv, dir_.filePath(QStringLiteral("saknas.enc"))), QString());
    }

    // The files must be what the openssl command line makes of the same
    // zero-filled bytes, key and folded IV, both ways.
    void agreesWithOpensslCommandLine()
    {
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty())
            QSKIP("openssl is not on PATH");
        const QString text = QStringLiteral("Användare=admin\tLösen=x\t\r\nAnvändare=Åsa\t");
        const QString path = dir_.filePath(QStringLiteral("cli.enc"));
        QVERIFY(EncryptTextToFile(kKey, kIv, path, text));

        QByteArray plain = Cp1252::encode(text);
        // The outer % 8 keeps the fill at 0 when the text already ends on a block. This one is 40
        // bytes, so without it a whole block of zeros would be added and the comparison would
        // fail.
        plain.append((8 - plain.size() % 8) % 8, '\0');
        // With -nopad openssl adds no padding of its own, and -K and -iv take raw bytes in hex, so
        // no password derivation comes in. Blowfish is in the legacy provider. The default
        // provider must be named too, since it is not loaded by itself once another is asked for.
        const QStringList common { QStringLiteral("enc"), QStringLiteral("-bf-cbc"), QStringLiteral("-nopad"),
            QStringLiteral("-K"), QString::fromLatin1(Cp1252::encode(kKey).toHex()), QStringLiteral("-iv"),
            QString::fromLatin1(Blowfish::foldIv(kIv).toHex()), QStringLiteral("-provider"),
            QStringLiteral("legacy"), QStringLiteral("-provider"), QStringLiteral("default") };
        auto run = [&](const QStringList& extra, const QByteArray& input) {
            QProcess p;
            p.start(openssl, common + extra);
            p.write(input);
            // Closing the channel tells openssl that its input has ended; it would otherwise go on
            // waiting for more until the time limit.
            p.closeWriteChannel();
            // On failure the error output is returned in place of the result, so the comparison
            // fails and shows the reason.
            if (!p.waitForFinished(30000) || p.exitCode() != 0)
                return QByteArray("failed: ") + p.readAllStandardError();
            return p.readAllStandardOutput();
        };
        QCOMPARE(run({ QStringLiteral("-e") }, plain), readBytes(path));
        QCOMPARE(run({ QStringLiteral("-d") }, readBytes(path)), plain);
    }

    void clientNameFromFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // The folder and the file ending go first, then "Client" and the separator after it. The
        // name stops at the blank, so "Acme AB" gives "Acme".
        QTest::newRow("word, separator, name, blank") << "C:\\Temp\\Client_Acme AB.enc"
                                                      << "Acme";
        QTest::newRow("only the word") << "Client.enc"
                                       << "";
        QTest::newRow("other case") << "CLIENT-Bolaget.enc"
                                    << "Bolaget";
        // Without the leading word the file name is taken as it is, only without folder and
        // ending.
        QTest::newRow("no word") << "D:\\Kunder\\Firma.enc"
                                 << "Firma";
        QTest::newRow("slashes") << "/tmp/client_Xyz.txt"
                                 << "Xyz";
        QTest::newRow("empty") << ""
                               << "";
    }

    void clientNameFromFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(ClientNameFromFileName(path), name);
    }

    // Each call has its own cipher context.
    void concurrentCalls()
    {
        // Sized before any thread starts, and thread i writes element i only, so no two threads
        // share an element and no lock is needed.
        QList<QString> results(8);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int i = 0; i < results.size(); ++i)
            threads.emplace_back(QThread::create([&results, i] {
                // Two hundred rounds keep the threads busy long enough to overlap. Only the last
                // result is kept.
                QString last;
                for (int n = 0; n < 200; ++n)
                    last = DecryptHexToText(
                        kKey, kIv, EncryptTextToHex(kKey, kIv, QStringLiteral("Tråd %1").arg(i)));
                results[i] = last;
            }));
        // The threads are all created first and started together here, which makes them overlap
        // more.
        for (auto& t : threads)
            t->start();
        // The results may be read only after every thread has ended. The threads also use the
        // local list by reference, and a QThread must not be destroyed while it is running.
        for (auto& t : threads)
            t->wait();
        for (int i = 0; i < results.size(); ++i)
            QCOMPARE(results[i], QStringLiteral("Tråd %1").arg(i));
    }
};

QTEST_GUILESS_MAIN(TestEncryptedText)
#include "test_encryptedtext.moc"
