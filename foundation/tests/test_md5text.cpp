/*
 * Compares MD5 digests, written as 32 lower-case hex digits, with known values. One part digests a
 * whole text, which is first turned into code page bytes. The other feeds bytes piece by piece,
 * either into an Md5Context object or through Md5Start, Md5Add and Md5Finish, which share one
 * running digest between calls. Those tests call Md5Start first so that nothing from earlier use
 * gets in.
 */
#include <QTest>

#include "foundation/md5text.h"

class TestMd5Text : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs this with digests() by the "_data" ending and runs that once per row.
    void digests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("digest");
        // RFC 1321, appendix A.5.
        QTest::newRow("rfc empty") << "" << "d41d8cd98f00b204e9800998ecf8427e";
        QTest::newRow("rfc a") << "a" << "0cc175b9c0f1b6a831c399e269772661";
        QTest::newRow("rfc abc") << "abc" << "900150983cd24fb0d6963f7d28e17f72";
        QTest::newRow("rfc message digest") << "message digest" << "f96b697d7cb7938d525a2f31aaf161d0";
        QTest::newRow("rfc alphabet") << "abcdefghijklmnopqrstuvwxyz" << "c3fcd3d76192e4007dfb496cca67e13b";
        QTest::newRow("rfc alphanumerics")
            << "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
            << "d174ab98d277d9f5a5611c2c9f419d9f";
        QTest::newRow("rfc digits")
            << "12345678901234567890123456789012345678901234567890123456789012345678901234567890"
            << "57edf4a22be3c955ac49da2e2107b67a";
        // Padding edges: 55 bytes fit one block, 56 need a second, 64 fill one exactly.
        QTest::newRow("55 bytes") << QString(55, QLatin1Char('a')) << "ef1772b6dff9a122358552954ad0df65";
        // MD5 adds one marker byte and an eight-byte length: 55 + 1 + 8 = 64 fills a block, while
        // 56 + 1 + 8 = 65 runs over it.
        QTest::newRow("56 bytes") << QString(56, QLatin1Char('a')) << "3b0c8ac703f828b04c6c197006d17218";
        QTest::newRow("64 bytes") << QString(64, QLatin1Char('a')) << "014842d480b571495a4a0363793f7367";
        // The bytes digested are the code page's, one per character.
        QTest::newRow("swedish letters as one byte each")
            << QString::fromUtf8("\xc3\xa5\xc3\xa4\xc3\xb6") << "bc2d3829bdb7824cfec251d190189d65";
        // The character takes three bytes in UTF-8 but one in Windows-1252, so digesting the UTF-8
        // form would give another result.
        QTest::newRow("euro sign is byte 80") << QString::fromUtf8("\xe2\x82\xac") << "8d39dd7eef115ea6975446ef4082951f";
        QTest::newRow("marker characters") << QString::fromUtf8("\xc3\xbf\xc3\xbe\xc3\xbd")
                                           << "89674ec295fb9cc5e7ad7f1a1e88ab8c";
    }

    void digests()
    {
        QFETCH(QString, text);
        QFETCH(QString, digest);
        QCOMPARE(Md5Hex(text), digest);
    }

    void runningDigestIgnoresHowBytesAreSplit_data()
    {
        // The number of bytes handed over per call; 0 stands for everything in one call.
        QTest::addColumn<int>("piece");
        QTest::newRow("whole") << 0;
        QTest::newRow("1 byte") << 1;
        QTest::newRow("3 bytes") << 3;
        QTest::newRow("7 bytes") << 7;
        QTest::newRow("8 bytes") << 8;
    }

    void runningDigestIgnoresHowBytesAreSplit()
    {
        QFETCH(int, piece);
        QByteArray data;
        // 1000 bytes are fifteen blocks of 64 and 40 left over. Pieces of 3 and 7 bytes do not
        // divide 64, so some of them cross a block edge.
        for (int i = 0; i < 1000; ++i)
            data.append(char(i * 7 + 3));
        Md5Context whole;
        whole.add(data);
        const QString expected = whole.finish();
        QCOMPARE(expected.size(), 32);

        Md5Start();
        if (piece == 0) {
            Md5Add(data);
        } else {
            for (qsizetype at = 0; at < data.size(); at += piece) {
                // The last piece may be shorter: in steps of 3 it starts at 999 and holds one
                // byte.
                Md5Add(data.constData() + at, qMin<qsizetype>(piece, data.size() - at));
                Md5Add(data.constData() + at, 0); // empty adds change nothing
            }
        }
        QCOMPARE(Md5Finish(), expected);
    }

    void finishAndStartBeginAgain()
    {
        Md5Start();
        Md5Add(QByteArrayLiteral("abc"));
        QCOMPARE(Md5Finish(), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        // The context is clear after finish: nothing of "abc" remains.
        QCOMPARE(Md5Finish(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));

        Md5Add(QByteArrayLiteral("left over from an abandoned package"));
        // Starting must throw away bytes that were added but never finished; otherwise the digest
        // would cover both texts.
        Md5Start();
        Md5Add(QByteArrayLiteral("a"));
        QCOMPARE(Md5Finish(), QStringLiteral("0cc175b9c0f1b6a831c399e269772661"));

        Md5Context context;
        context.add(QByteArrayLiteral("abc"));
        context.reset();
        // A null pointer counts as no data even with a size of 5, so the result is the digest of
        // the empty text.
        context.add(nullptr, 5); // no data, no crash
        QCOMPARE(context.finish(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    }
};

QTEST_GUILESS_MAIN(TestMd5Text)
#include "test_md5text.moc"
