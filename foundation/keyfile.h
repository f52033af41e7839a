#pragma once
// The installation's key texts for the encrypted ini values, the user list and
// the rights file. They belong to the installation, not to the program: one
// file in the data root (keys.dat), Windows-1252 lines of name=value, mode
// 0600. A missing file is created with random texts; an existing one is never
// re-keyed or added to. An installation that moves keeps its file, and with it
// every value written under its keys.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class KeyFile {
public:
    static inline const QString SettingsKey = QStringLiteral("settings.key");
    static inline const QString SettingsIv = QStringLiteral("settings.iv");
    static inline const QString UserKey = QStringLiteral("user.key");
    static inline const QString UserIv = QStringLiteral("user.iv");
    static inline const QString UserRightsKey = QStringLiteral("userrights.key");
    static inline const QString UserRightsIv = QStringLiteral("userrights.iv");

    // The six names above.
    static QStringList standardNames();
    // keys.dat in the data root.
    static QString defaultPath();

    // Reads the file. Only a missing file is created (random texts for the
    // required names, mode 0600), and only when createWhenMissing. A file
    // that lacks a required name, holds a line that is no name=value, or
    // stops inside a line is damaged: nothing is read, the file is left as it
    // is, damaged() is true and *error says "Nyckelfilen är skadad" with the
    // path. False with *error also when the file cannot be read or written.
    bool load(const QString& path, const QStringList& required = standardNames(), QString* error = nullptr,
        bool createWhenMissing = true);
    bool damaged() const { return damaged_; }

    // Names match ignoring case; an absent name gives the empty text.
    QString value(const QString& name) const;
    bool contains(const QString& name) const;
    QString path() const { return path_; }

    // length characters from 0-9, A-Z, a-z drawn evenly from the system's
    // cryptographic generator; empty (and *ok false) when it fails.
    static QString randomKeyText(int length = 16, bool* ok = nullptr);

private:
    QString path_;
    QList<QPair<QString, QString>> entries_;
    bool damaged_ = false;
};
