#include "foundation/keyfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kModeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
    | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// A file as the program writes it.
QByteArray wholeFile()
{
    QByteArray bytes;
    int n = 0;
    for (const QString& name : KeyFile::standardNames())
        bytes += name.toLatin1() + "=Abcdefgh0123456" + QByteArray::number(n++ % 10) + "\r\n";
    return bytes;
}

} // namespace

class TestKeyFile : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

private slots:
    void missingFileIsCreatedOwnerOnly()
    {
        const QString path = dir_.filePath(QStringLiteral("keys.dat"));
        KeyFile keys;
        QString error;
        QVERIFY2(keys.load(path, KeyFile::standardNames(), &error), qPrintable(error));
        QCOMPARE(QFile::permissions(path) & kModeBits, kOwnerOnly);

        QSet<QString> seen;
        const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z]{16}$"));
        for (const QString& name : KeyFile::standardNames()) {
            const QString key = keys.value(name);
            QVERIFY2(shape.match(key).hasMatch(), qPrintable(name + QLatin1Char('=') + key));
            seen.insert(key);
        }
        QCOMPARE(seen.size(), KeyFile::standardNames().size());

        // Loading again gives the same keys and leaves the file alone.
        const QByteArray bytes = readBytes(path);
        KeyFile again;
        QVERIFY(again.load(path));
        for (const QString& name : KeyFile::standardNames())
            QCOMPARE(again.value(name), keys.value(name));
        QCOMPARE(readBytes(path), bytes);
    }

    // Lines the program did not write (comments, blank lines) and a second
    // line of a name whose first one is empty are read as they stand.
    void handWrittenLinesAreRead()
    {
        const QString path = dir_.filePath(QStringLiteral("hand.dat"));
        const QByteArray original("# installation\r\n\r\nSETTINGS.KEY=Befintlig nyckel\r\nsettings.iv=iv1\r\n"
                                  "user.key=\r\nuser.key=u1\r\nuser.iv=u2\nuserrights.key=r1\r\n"
                                  "userrights.iv=r2\r\n");
        writeBytes(path, original);
        KeyFile keys;
        QString error;
        QVERIFY2(keys.load(path, KeyFile::standardNames(), &error), qPrintable(error));
        QVERIFY(!keys.damaged());
        QCOMPARE(keys.value(KeyFile::SettingsKey), QStringLiteral("Befintlig nyckel"));
        QCOMPARE(keys.value(KeyFile::UserKey), QStringLiteral("u1"));
        QVERIFY(!keys.contains(QStringLiteral("okänd")));
        QCOMPARE(readBytes(path), original);
    }

    // A damaged file is never re-keyed or added to: new keys would make the
    // user list and every encrypted setting unreadable for good.
    void damagedFileIsLeftAsItIs_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray whole = wholeFile();
        QByteArray random(400, '\0');
        for (int i = 0; i < random.size(); ++i)
            random[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("random bytes") << random;
        QTest::newRow("zero bytes") << QByteArray();
        QTest::newRow("cut in the middle") << whole.left(whole.size() / 2);
        QTest::newRow("cut inside the last key") << whole.left(whole.size() - 5);
        QTest::newRow("a name missing") << whole.left(whole.lastIndexOf("userrights.iv"));
        QTest::newRow("a line that is no key") << QByteArray("\x01\x02\xFF\r\n") + whole;
    }

    void damagedFileIsLeftAsItIs()
    {
        QFETCH(QByteArray, bytes);
        const QString path = dir_.filePath(QStringLiteral("damaged.dat"));
        writeBytes(path, bytes);
        const QFileDevice::Permissions mode = QFile::permissions(path);
        KeyFile keys;
        QString error;
        QVERIFY(!keys.load(path, KeyFile::standardNames(), &error));
        QVERIFY(keys.damaged());
        QCOMPARE(error, QStringLiteral("Nyckelfilen är skadad: ") + path);
        QVERIFY(!keys.contains(KeyFile::SettingsKey));
        QCOMPARE(readBytes(path), bytes);
        QCOMPARE(QFile::permissions(path), mode);
        QVERIFY(QDir(dir_.path()).entryList({ QStringLiteral("damaged.dat*") }, QDir::Files).size() == 1);
    }

    void missingFileIsCreatedOnlyWhenAsked()
    {
        const QString path = dir_.filePath(QStringLiteral("notmade.dat"));
        KeyFile keys;
        QString error;
        QVERIFY(!keys.load(path, KeyFile::standardNames(), &error, false));
        QVERIFY(!keys.damaged());
        QVERIFY(error.contains(path));
        QVERIFY(!QFile::exists(path));
    }

    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("folder in the file's place") << QStringLiteral("folder.dat");
        QTest::newRow("missing folder") << QStringLiteral("saknas/keys.dat");
    }

    void failuresAreReported()
    {
        QFETCH(QString, path);
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("folder.dat")));
        KeyFile keys;
        QString error;
        QVERIFY(!keys.load(dir_.filePath(path), KeyFile::standardNames(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!keys.contains(KeyFile::SettingsKey));
        QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("saknas"))));
    }

    void randomKeyTexts()
    {
        bool ok = false;
        const QString a = KeyFile::randomKeyText(16, &ok);
        QVERIFY(ok);
        QCOMPARE(a.size(), 16);
        QVERIFY(a != KeyFile::randomKeyText(16));
        // Every character of the alphabet turns up, none outside it.
        const QString many = KeyFile::randomKeyText(20000);
        QSet<QChar> chars(many.begin(), many.end());
        QCOMPARE(chars.size(), 62);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-Za-z]+$")).match(many).hasMatch());
        QCOMPARE(KeyFile::randomKeyText(0, &ok), QString());
        QVERIFY(!ok);
    }
};

QTEST_GUILESS_MAIN(TestKeyFile)
#include "test_keyfile.moc"
