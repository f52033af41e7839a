#pragma once
// The ini settings layer: the only way the program reads and writes its
// settings file, and the writer of other files in the ini format (Schema.ini).
//
// The file is Windows-1252 text of [section] headers and ident=value lines;
// sections and idents match ignoring case, values are read trimmed. An edit
// touches only the line it changes: every other line, its line end (CR LF or
// LF, as found) and the comments keep their bytes. New files get CR LF.
//
// The file keeps only values that differ from the program's defaults: every
// read records the default the caller assumed, and a later write of a value
// equal to such a default (ignoring case) deletes the key instead. A key no
// read has asked for is always stored.
//
// Process-wide state (the open file, the recorded defaults, the
// compare-before-write flag); user-interface thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class KeyFile;

// One ini file in memory, its lines kept as bytes.
class IniDocument {
public:
    // A missing file gives an empty document and true; a file that exists but
    // cannot be read gives false, and such a document refuses to save, so it
    // can never overwrite the file it failed to read.
    bool load(const QString& fileName, QString* error = nullptr);
    void setBytes(const QByteArray& bytes);
    QByteArray toBytes() const;
    QString fileName() const { return fileName_; }
    void setFileName(const QString& fileName) { fileName_ = fileName; }
    bool readable() const { return readable_; }

    // The trimmed value (at most 2047 characters) of the first ident of the
    // first section of that name; false when either is absent.
    bool value(const QString& section, const QString& ident, QString* value) const;
    // Sets or adds the ident. False (document unchanged) for what the format
    // cannot hold: a line break in any of the three, "=" in the ident, "]" in
    // the section, an empty ident, a character outside Windows-1252.
    bool setValue(
        const QString& section, const QString& ident, const QString& value, QString* error = nullptr);
    // Removes every line of the ident from the first section of that name;
    // true when one was there.
    bool remove(const QString& section, const QString& ident);

    // Replaces the file at once (atomically). A file that is read-only, or a
    // document whose file could not be read, is not written.
    bool save(QString* error = nullptr) const;

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QByteArray text; // without its line end
        QByteArray end; // "\r\n", "\n", or empty for a last line without one
        Kind kind = Kind::Other;
        QString key; // case-folded section name or ident
        qsizetype valueStart = 0;
    };

    static Line parse(QByteArray text, QByteArray end);
    qsizetype findSection(const QString& foldedSection) const;
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype findKey(qsizetype header, const QString& foldedIdent) const;
    QByteArray newLineEnd() const;
    void append(const QByteArray& text);

    QString fileName_;
    QList<Line> lines_;
    bool readable_ = true;
};

// Opening and closing. While a file is open every operation uses it; while
// none is, each read or write opens the default file for itself.
// False when the file exists but cannot be read (reads then give defaults,
// writes are refused).
bool OpenSettings();
bool OpenSettingsFile(const QString& fileName);
void CloseSettings();

// The default settings file: the program's path with ".ini", in lower case.
// SetSettingsFileName replaces it (empty returns to the default).
QString SettingsFileName();
void SetSettingsFileName(const QString& fileName);

// The key pair of the encrypted values, from the installation's key file
// (KeyFile::SettingsKey, KeyFile::SettingsIv). Without it no value is
// encrypted and encrypted values read as the empty text.
void SetSettingsKeys(const QString& keyText, const QString& ivText);
void SetSettingsKeys(const KeyFile& keys);

// The window-settings save turns this on around a group of writes: a write
// of the value already stored (or of currentDefault for an absent ident) does nothing.
void SetCompareBeforeWrite(bool on);
bool CompareBeforeWrite();

// Reading; each records its default first. Reads never fail.
QString ReadSetting(const QString& section, const QString& ident, const QString& defaultValue,
    const QString& replaceWhat = QString(), const QString& replaceWith = QString());
QString ReadSettingList(const QString& section, const QString& ident, const QString& defaultValue);
int ReadSettingInt(const QString& section, const QString& ident, int defaultValue);
bool ReadSettingBool(const QString& section, const QString& ident, bool defaultValue);
QString ReadSettingDecrypted(const QString& section, const QString& ident, const QString& defaultValue);
QString ReadComputerSettingList(const QString& section, const QString& ident, const QString& defaultValue);
int ReadComputerSettingInt(const QString& section, const QString& ident, int defaultValue);

// Writing. True when the file holds what the rule asks for afterwards; false
// (the setting unchanged, LastSettingsError tells why) when it cannot be written.
bool WriteSetting(const QString& section, const QString& ident, const QString& value,
    const QString& currentDefault = QString(), const QString& replaceWhat = QString(),
    const QString& replaceWith = QString());
bool WriteSettingInt(const QString& section, const QString& ident, int value, int currentDefault = 0);
bool WriteSettingBool(const QString& section, const QString& ident, bool value, bool currentDefault = false);
bool WriteSettingList(const QString& section, const QString& ident, const QString& list);
// A TAB list whose items may hold ";" themselves (templates, separators).
// A list without ";" in its items is stored exactly as WriteSettingList
// stores it; one with them in a marked form ("\;" first, "\;" and "\\" for
// the items' own ";" and backslash) that ReadSettingListExact gives back as
// it was. ReadSettingListExact reads an unmarked value as ReadSettingList does.
bool WriteSettingListExact(const QString& section, const QString& ident, const QString& list);
QString ReadSettingListExact(const QString& section, const QString& ident, const QString& defaultValue);
// A value that cannot be encrypted (no key pair, or bytes the cipher text
// cannot carry) is not written at all, never in the clear.
bool WriteSettingEncrypted(const QString& section, const QString& ident, const QString& value);
bool WriteComputerSettingList(const QString& section, const QString& ident, const QString& list);
bool WriteComputerSettingInt(const QString& section, const QString& ident, int value);
// Needs an open settings file.
bool DeleteSetting(const QString& section, const QString& ident);

QString DecryptSetting(const QString& value);
QString EncryptSetting(const QString& value);
// 'Log' on the computer 'DESK-04' is 'Log DESK-04'.
QString ComputerSection(const QString& section);

QString LastSettingsError();
// Closes the file and forgets the recorded defaults and the flag; for tests.
void ResetSettingsState();

// Ini text held in a string list (the language files).
bool IniTextHasSection(const QString& section, const QStringList& lines);
bool ListHasName(const QString& name, const QStringList& lines);
QString ListValue(const QString& name, const QStringList& lines);
int IniTextWriteValue(const QString& section, const QString& name, const QString& value, QStringList& lines);
QString IniTextSection(const QString& section, const QStringList& lines, bool withHeader, bool includeEmpty);
int FindLineByTabField(
    int fieldIndex, const QString& value, const QStringList& lines, int start, bool trim, bool backwards);
int IndexOfLineByTabField(int fieldIndex, const QString& value, const QStringList& lines);
