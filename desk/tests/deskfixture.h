/*
 * Points the program's global settings, rights, login and user list state at a temporary folder
 * while a DeskFixture lives, and offers helpers that write, read and damage the encrypted files in
 * use. A test creates the fixture first, because its constructor sets the folder and the keys. As
 * that state is shared by the whole process, two fixtures alive at once would overwrite each
 * other's setup.
 */
#pragma once
// A fresh data root per test: its own key pairs, ini file, user list and
// rights file, and a clean login, rights and idle state.
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "desk/loginstate.h"
#include "desk/passwordhash.h"
#include "desk/rights.h"
#include "desk/userlist.h"
#include "foundation/encryptedtext.h"
#include "foundation/inifile.h"
#include "foundation/paths.h"

// The ways a stored file is found damaged: named rows of a test table.
enum class Damage { RandomBytes, CutInHalf, ZeroBytes, OtherKey };
// Lets a Damage value travel in a QVariant, which the test table's column and QFETCH need.
Q_DECLARE_METATYPE(Damage)

inline void addDamageRows()
{
    // The test function must fetch the value under this same name, "damage".
    QTest::addColumn<Damage>("damage");
    QTest::newRow("random bytes") << Damage::RandomBytes;
    QTest::newRow("cut in half") << Damage::CutInHalf;
    QTest::newRow("zero bytes") << Damage::ZeroBytes;
    QTest::newRow("written under another key") << Damage::OtherKey;
}

// Damages the file as asked; the text is what it held, for OtherKey.
inline void damageFile(const QString& path, Damage damage, const QString& text)
{
    QFile f(path);
    // Stays empty when the file cannot be opened; the first three kinds of damage then write an
    // empty file.
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    f.close();
    switch (damage) {
    case Damage::RandomBytes:
        // A fixed pattern, so each run damages alike: the first bytes become 71, 202 and 77, and
        // the length is kept.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131 + 71) % 256);
        break;
    case Damage::CutInHalf:
        bytes.truncate(bytes.size() / 2);
        break;
    case Damage::ZeroBytes:
        bytes.clear();
        break;
    case Damage::OtherKey:
        // Writes a well-formed file under a different key. The return matters, since the write
        // below would put the old bytes back.
        EncryptTextToFile(QStringLiteral("EnAnnanNyckel123"), QStringLiteral("EttAnnatIv12345"), path, text);
        return;
    }
    // On failure QVERIFY leaves only this function; the calling test is marked failed but runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DeskFixture {
public:
    static inline const QString kUserKey = QStringLiteral("AnvNyckel_16tkn!");
    static inline const QString kUserIv = QStringLiteral("AnvIv_16_tecken!");
    static inline const QString kRightsKey = QStringLiteral("RattNyckel14tk");
    static inline const QString kRightsIv = QStringLiteral("RattIv_14_tkn!");

    DeskFixture()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        SetAppFolder(dir_->path());
        ResetSettingsState();
        SetSettingsFileName(dir_->filePath(QStringLiteral("desk.ini")));
        ResetRightsState();
        SetUserListKeys(kUserKey, kUserIv);
        SetRightsKeys(kRightsKey, kRightsIv);
        // The destructor does not reset the login, so clearing it here keeps a test from starting
        // with the login of the one before.
        CurrentLogin() = LoginState();
        DisplayNameRecord().clear();
        SetSystemLogonCheck(nullptr);
        ResetIdleState();
    }
    ~DeskFixture()
    {
        // The settings are closed while the folder still exists, as dir_ is destroyed only after
        // this body has run.
        CloseSettings();
        ResetSettingsState();
        SetSystemLogonCheck(nullptr);
    }

    QString path(const QString& name) const { return dir_->filePath(name); }

    // Fixture hashes with a small work factor: the verification reads it from the entry.
    static QString hash(const QString& password) { return PasswordHash::makeWithIterations(password, 1000); }

    // Every line gets a line end, the last one too; userLines skips the empty part this leaves,
    // and would skip blank lines as well.
    void writeUsers(const QStringList& lines) const
    {
        QString text;
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        EncryptTextToFile(kUserKey, kUserIv, UserListFileName(), text);
    }
    QString usersText() const { return DecryptFileToText(kUserKey, kUserIv, UserListFileName()); }
    QStringList userLines() const { return usersText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

    void writeRights(const QStringList& lines) const
    {
        QString text;
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        EncryptTextToFile(kRightsKey, kRightsIv, RightsFileName(), text);
    }
    QStringList rightsLines() const
    {
        return DecryptFileToText(kRightsKey, kRightsIv, RightsFileName())
            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    void setSetting(const QString& section, const QString& ident, const QString& value) const
    {
        WriteSetting(section, ident, value);
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};
