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

    // An existing key is never replaced: the values written under it would be lost.
    void existingLinesStayAndMissingNamesAreAdded()
    {
        const QString path = dir_.filePath(QStringLiteral("partial.dat"));
        const QByteArray original(
            "# installation\r\nSETTINGS.KEY=Befintlig nyckel\r\nskr\xE4p\r\nuser.key=\r\nsettings.iv=iv1");
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(original);
        }
        QFile::setPermissions(path, kOwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);

        KeyFile keys;
        QVERIFY(keys.load(path));
        QCOMPARE(keys.value(KeyFile::SettingsKey), QStringLiteral("Befintlig nyckel"));
        QCOMPARE(keys.value(KeyFile::SettingsIv), QStringLiteral("iv1"));
        QCOMPARE(keys.value(KeyFile::UserKey).size(), 16); // an empty value is no key
        QVERIFY(keys.contains(KeyFile::UserRightsIv));
        QVERIFY(!keys.contains(QStringLiteral("okänd")));

        const QByteArray written = readBytes(path);
        QVERIFY(written.startsWith(original + "\r\n"));
        QCOMPARE(written.count("\r\n"), 4 + 1 + 4); // the original lines, the last one ended, four new ones
        QCOMPARE(QFile::permissions(path) & kModeBits, kOwnerOnly);

        KeyFile again;
        QVERIFY(again.load(path));
        QCOMPARE(again.value(KeyFile::UserKey), keys.value(KeyFile::UserKey));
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
