/*
 * Pins the exact results of small building blocks: the Windows-1252 codec, rounding to even,
 * day-number dates with their replaceable clock, Delphi-style date formats and the regional
 * settings. Qt Test runs a function ending in _data first to fill a table, then calls its partner
 * once per row, which fetches the columns by name. The clock and the current regional settings are
 * shared by the whole process, so a test that changes them has to put them back.
 */
#include <QTest>

#include "foundation/codec.h"
#include "foundation/datetimevalue.h"
#include "foundation/delphiformat.h"
#include "foundation/localesettings.h"
#include "foundation/rounding.h"

class TestCore : public QObject {
    Q_OBJECT

private slots:
    void codecRoundTripsEveryByte()
    {
        QByteArray all;
        // The counter is an int because a byte-sized one would wrap after 255 and never reach 256.
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = Cp1252::decode(all);
        QCOMPARE(text.size(), 256);
        bool lossless = false;
        QCOMPARE(Cp1252::encode(text, &lossless), all);
        QVERIFY(lossless);
    }

    void codecMapsNamedCharacters_data()
    {
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("unicode");
        QTest::newRow("euro") << 0x80 << 0x20AC;
        // Windows-1252 gives 0x81 no character. It maps to the control code of the same number,
        // which keeps the round trip over all 256 bytes lossless.
        QTest::newRow("undefined 81 stays C1") << 0x81 << 0x0081;
        QTest::newRow("left double quote") << 0x93 << 0x201C;
        QTest::newRow("Y diaeresis") << 0x9F << 0x0178;
        QTest::newRow("A ring") << 0xC5 << 0x00C5;
        QTest::newRow("marker FD") << 0xFD << 0x00FD;
        QTest::newRow("marker FE") << 0xFE << 0x00FE;
        QTest::newRow("marker FF") << 0xFF << 0x00FF;
    }

    void codecMapsNamedCharacters()
    {
        QFETCH(int, byte);
        QFETCH(int, unicode);
        QCOMPARE(int(Cp1252::charOf(uchar(byte)).unicode()), unicode);
        QCOMPARE(Cp1252::byteOf(QChar(char16_t(unicode))), byte);
    }

    void codecReplacesWhatItCannotWrite()
    {
        // Starts as true so that the check below proves the call cleared it. The Cyrillic U+0416
        // has no Windows-1252 byte and becomes a single question mark.
        bool lossless = true;
        QCOMPARE(Cp1252::encode(QStringLiteral("a\u0416b"), &lossless), QByteArray("a?b"));
        QVERIFY(!lossless);
        QVERIFY(!Cp1252::canEncode(QChar(0x0100)));
        QVERIFY(Cp1252::canEncode(QChar(0x20AC)));
    }

    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("0.5 down") << 0.5 << qint64(0);
        QTest::newRow("1.5 up") << 1.5 << qint64(2);
        QTest::newRow("2.5 down") << 2.5 << qint64(2);
        QTest::newRow("2.51 up") << 2.51 << qint64(3);
        QTest::newRow("-0.5") << -0.5 << qint64(0);
        QTest::newRow("-1.5") << -1.5 << qint64(-2);
        QTest::newRow("-2.5") << -2.5 << qint64(-2);
        QTest::newRow("-2.6") << -2.6 << qint64(-3);
        // This is 2^52 + 1, where neighbouring doubles are 1 apart. Rounding by adding 0.5 would
        // fail here: the sum falls between ...497 and ...498 and is stored as ...498.
        QTest::newRow("large") << 4503599627370497.0 << qint64(4503599627370497LL);
    }

    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(qint64, expected);
        QCOMPARE(RoundHalfEven(value), expected);
    }

    void roundHalfEvenToDecimals()
    {
        QCOMPARE(RoundHalfEvenTo(2.125, 2), 2.12);
        QCOMPARE(RoundHalfEvenTo(2.135, 2), 2.14);
        // 2.675 is stored slightly below its decimal value, yet times 100 it comes out as exactly
        // 267.5 in a double, and that tie goes to the even 268.
        QCOMPARE(RoundHalfEvenTo(2.675, 2), 2.68);
        QCOMPARE(RoundHalfEvenTo(7.5, 0), 8.0);
    }

    void dateValues()
    {
        QCOMPARE(EncodeDate(1899, 12, 30), 0.0);
        QCOMPARE(EncodeDate(2024, 5, 10), 45422.0);
        // 29 February 2023 does not exist and gives 0.0, the same number as the real day
        // 1899-12-30 above, so the result alone cannot tell the two apart.
        QCOMPARE(EncodeDate(2023, 2, 29), 0.0);
        TDateTime t = 0;
        QVERIFY(!TryEncodeTime(24, 0, 0, 0, t));
        QVERIFY(TryEncodeTime(14, 30, 0, 0, t));
        int y, m, d, h, n, s, z;
        DecodeDate(45422.0 + t, y, m, d);
        DecodeTime(45422.0 + t, h, n, s, z);
        QCOMPARE(QList<int>({ y, m, d, h, n, s, z }), QList<int>({ 2024, 5, 10, 14, 30, 0, 0 }));
        QCOMPARE(DayOfWeek(EncodeDate(2024, 5, 10)), 6); // a Friday
        // A hair before midnight belongs to the next day on both halves.
        DecodeDate(45422.999999999, y, m, d);
        // Both decoders must round alike: 1e-9 of a day is about 0.09 ms, which rounds up to
        // midnight. If only the time were rounded, the value would read as the 10th at 00:00, a
        // day too early.
        DecodeTime(45422.999999999, h, n, s, z);
        QCOMPARE(QList<int>({ d, h, n }), QList<int>({ 11, 0, 0 }));
        QCOMPARE(FromDateTimeValue(ToDateTimeValue(QDateTime(QDate(2024, 5, 10), QTime(8, 5, 7, 123)))),
                 QDateTime(QDate(2024, 5, 10), QTime(8, 5, 7, 123)));
    }

    void clockCanBeFixed()
    {
        Clock::setFixed(QDateTime(QDate(2030, 1, 2), QTime(3, 4)));
        QCOMPARE(Clock::today(), EncodeDate(2030, 1, 2));
        Clock::reset();
        QVERIFY(Clock::today() != EncodeDate(2030, 1, 2));
        // A ticking clock moves on at each reading, a fixed one again stands still.
        Clock::setTicking(QDateTime(QDate(2030, 1, 2), QTime(23, 59, 59)), 1000);
        // This reading uses up 23:59:59; the step of 1000 ms makes the next one midnight of 3
        // January.
        QCOMPARE(Clock::today(), EncodeDate(2030, 1, 2));
        QCOMPARE(Clock::currentDateTime(), QDateTime(QDate(2030, 1, 3), QTime(0, 0)));
        Clock::setFixed(QDateTime(QDate(2030, 1, 2), QTime(3, 4)));
        QCOMPARE(Clock::currentDateTime(), Clock::currentDateTime());
        Clock::reset();
    }

    void delphiFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        // 2024-05-10 (a Friday) 08:05:07.045
        QTest::newRow("iso visit time") << "yyyy-mm-dd hh:nn" << "2024-05-10 08:05";
        QTest::newRow("mm after hh is minutes") << "hh:mm" << "08:05";
        QTest::newRow("mm after h is minutes") << "h.mm" << "8.05";
        // No hour comes before mm here, so it is the month 05; in the rows above it follows the
        // hour and means minutes.
        QTest::newRow("mm elsewhere is month") << "mm hh" << "05 08";
        QTest::newRow("seconds and millis") << "ss.zzz" << "07.045";
        // The regional date separator replaces the slash, so d/m/yy gives 10-5-24.
        QTest::newRow("unpadded") << "d/m/yy h:n:s z" << "10-5-24 8:5:7 45";
        QTest::newRow("names") << "ddd dddd mmm mmmm" << QString::fromUtf8("fre fredag maj maj");
        QTest::newRow("short date") << "ddddd" << "2024-05-10";
        QTest::newRow("long date") << "dddddd" << "den 10 maj 2024";
        QTest::newRow("upper case letters") << "YYYY-MM-DD" << "2024-05-10";
        QTest::newRow("quoted literals") << "'kl' hh \"och\" nn" << "kl 08 och 05";
        QTest::newRow("unclosed quote runs to end") << "yyyy 'rest" << "2024 rest";
        QTest::newRow("12 hour") << "h:nn am/pm" << "8:05 am";
        QTest::newRow("c") << "c" << "2024-05-10 08:05:07";
        QTest::newRow("t and tt") << "t|tt" << "08:05|08:05:07";
        QTest::newRow("other characters copied") << "yyyy#" << "2024#";
    }

    void delphiFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const TDateTime v = EncodeDate(2024, 5, 10) + EncodeTime(8, 5, 7, 45);
        bool ok = false;
        QCOMPARE(FormatDelphiDateTime(format, v, LocaleSettings::swedish(), &ok), expected);
        QVERIFY(ok);
    }

    void delphiFormatAfternoonAndOutOfRange()
    {
        const TDateTime v = EncodeDate(2024, 5, 10) + EncodeTime(13, 0, 0);
        QCOMPARE(FormatDelphiDateTime("hh AM/PM", v, LocaleSettings::swedish()), QString("01 PM"));
        QCOMPARE(FormatDelphiDateTime("h:nn ampm", v, LocaleSettings::english()), QString("1:00 PM"));
        bool ok = true;
        QCOMPARE(FormatDelphiDateTime("yyyy", 1e9, &ok), QString());
        QVERIFY(!ok);
    }

    void localeScopeRestores()
    {
        // No pin is active yet, so this also fixes the decimal comma as the starting default.
        QCOMPARE(LocaleSettings::current().decimalSeparator, QChar(','));
        {
            LocaleSettings::Scope pin(LocaleSettings::english());
            QCOMPARE(LocaleSettings::current().decimalSeparator, QChar('.'));
        }
        QCOMPARE(LocaleSettings::current().decimalSeparator, QChar(','));
    }
};

QTEST_GUILESS_MAIN(TestCore)
#include "test_core.moc"
