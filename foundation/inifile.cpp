/*
 * Reads and edits ini settings while leaving the rest of the file as it was. IniDocument holds the
 * file as raw lines, each with its own line end and a parsed kind and key, so untouched lines are
 * written back byte for byte. Above it lies a process-wide layer: reads record the defaults they
 * were given, and writes go through applyWriteRule, which removes a setting equal to a recorded
 * default and stores the others. Each operation works on the document held open or, when none is,
 * on one loaded for that call, and a successful edit is saved at once. The last part offers
 * similar lookups on ini text and TAB lists kept in a QStringList.
 */
#include "inifile.h"

#include "codec.h"
#include "encryptedtext.h"
#include "keyfile.h"
#include "paths.h"
#include "records.h"
#include "system.h"
#include "text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <functional>
#include <optional>

namespace {

// The limit applies when a value is read, counted after trimming; setValue does not shorten what
// it stores.
constexpr qsizetype kMaxValueLength = 2047;
const QString kEncryptedPrefix = QStringLiteral("Encrypted.Hex");

QString folded(const QString& name)
{
    // Section names and idents are stored in parsed lines in this form, and findSection and
    // findKey compare exactly. A name must therefore pass through here before it is looked up.
    return name.trimmed().toCaseFolded();
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

} // namespace

// ---------------------------------------------------------------------------
// IniDocument

IniDocument::Line IniDocument::parse(QByteArray text, QByteArray end)
{
    // Blank lines, comments and text without "=" keep the kind a new Line has. They are never
    // found as section or key, but stay in the document and are written back.
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    // One byte is one character in Windows-1252, so character positions are byte positions.
    const QString decoded = Cp1252::decode(line.text);
    const QString trimmed = decoded.trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        // The last "]" ends the name, so "[Main] x" is the section "main"; without any "]" the
        // rest of the line is the name.
        const qsizetype close = trimmed.lastIndexOf(QLatin1Char(']'));
        line.kind = Kind::Section;
        line.key = folded(close > 0 ? trimmed.mid(1, close - 1) : trimmed.mid(1));
        return line;
    }
    if (trimmed.startsWith(QLatin1Char(';')))
        return line;
    // Searched in the untrimmed text, because valueStart must index the raw bytes. In " Name = x"
    // the "=" is at 6, so the value starts at 7 with its blank.
    const qsizetype eq = decoded.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    const QString ident = folded(decoded.left(eq));
    // A line that begins with "=" has no ident and stays plain text.
    if (ident.isEmpty())
        return line;
    line.kind = Kind::Key;
    line.key = ident;
    line.valueStart = eq + 1;
    return line;
}

bool IniDocument::load(const QString& fileName, QString* error)
{
    fileName_ = fileName;
    lines_.clear();
    // Set afresh at each load, since an earlier failure would otherwise keep blocking save.
    readable_ = true;
    QFile file(fileName);
    // A missing file is an empty document and no error; the first save creates it.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        // Makes save refuse. The document is empty here, and writing it would wipe out a file
        // whose content was never seen.
        readable_ = false;
        if (error)
            *error = QStringLiteral("Inställningsfilen kan inte läsas: %1 (%2)")
                         .arg(fileName, file.errorString());
        return false;
    }
    setBytes(file.readAll());
    return true;
}

void IniDocument::setBytes(const QByteArray& bytes)
{
    lines_.clear();
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        // The last line may lack a line end. It is kept with an empty one, so that saving does not
        // add any.
        if (newline < 0) {
            lines_.append(parse(bytes.mid(start), QByteArray()));
            break;
        }
        qsizetype textEnd = newline;
        // The "\r" belongs to the line end, not to the text. For "a=1\r\n" the newline is at 4 and
        // textEnd moves to 3, which gives the text "a=1" and the end "\r\n". Each line keeps its
        // own end, so mixed files stay mixed.
        if (textEnd > start && bytes[textEnd - 1] == '\r')
            --textEnd;
        lines_.append(parse(bytes.mid(start, textEnd - start), bytes.mid(textEnd, newline + 1 - textEnd)));
        start = newline + 1;
    }
}

QByteArray IniDocument::toBytes() const
{
    qsizetype size = 0;
    for (const Line& line : lines_)
        size += line.text.size() + line.end.size();
    QByteArray bytes;
    bytes.reserve(size);
    for (const Line& line : lines_) {
        bytes += line.text;
        bytes += line.end;
    }
    return bytes;
}

qsizetype IniDocument::findSection(const QString& foldedSection) const
{
    // The first section of a name is the one used; a later one with the same name is not looked
    // at. The argument must be folded already.
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section && lines_[i].key == foldedSection)
            return i;
    return -1;
}

qsizetype IniDocument::sectionEnd(qsizetype header) const
{
    // The index just past the section: the next header, or the number of lines for the last
    // section.
    for (qsizetype i = header + 1; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Section)
            return i;
    return lines_.size();
}

qsizetype IniDocument::findKey(qsizetype header, const QString& foldedIdent) const
{
    // Stops at the next header, so an ident of the same name in another section is not taken. The
    // first of several equal idents wins.
    for (qsizetype i = header + 1; i < lines_.size() && lines_[i].kind != Kind::Section; ++i)
        if (lines_[i].kind == Kind::Key && lines_[i].key == foldedIdent)
            return i;
    return -1;
}

QByteArray IniDocument::newLineEnd() const
{
    // New lines follow the first line end found in the file; CR LF is used when there is none to
    // follow.
    for (const Line& line : lines_)
        if (!line.end.isEmpty())
            return line.end;
    return QByteArrayLiteral("\r\n");
}

void IniDocument::append(const QByteArray& text)
{
    const QByteArray end = newLineEnd();
    // A last line without a line end must get one before anything is added, or the new text would
    // run on in the same line when the file is written.
    if (!lines_.isEmpty() && lines_.last().end.isEmpty())
        lines_.last().end = end;
    lines_.append(parse(text, end));
}

bool IniDocument::value(const QString& section, const QString& ident, QString* value) const
{
    const qsizetype header = findSection(folded(section));
    if (header < 0)
        return false;
    const qsizetype at = findKey(header, folded(ident));
    if (at < 0)
        return false;
    // Without a target the call only tells whether the ident exists. An ident with nothing after
    // "=" exists and gives the empty text.
    if (value) {
        const Line& line = lines_[at];
        *value = Cp1252::decode(line.text.mid(line.valueStart)).trimmed().left(kMaxValueLength);
    }
    return true;
}

bool IniDocument::setValue(const QString& section, const QString& ident, const QString& value, QString* error)
{
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    const auto hasBreak = [](const QString& text) {
        return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    };
    const QString sectionName = section.trimmed();
    const QString identName = ident.trimmed();
    // A line break would split the setting in two at the next load, and the second half could pass
    // for a section or another ident. This and the checks below come before the first change, so a
    // refused call leaves the document as it was.
    if (hasBreak(section) || hasBreak(ident) || hasBreak(value))
        return refuse(QStringLiteral("En inställning kan inte innehålla radbrytningar"));
    if (sectionName.contains(QLatin1Char(']')))
        return refuse(QStringLiteral("Ogiltigt sektionsnamn: %1").arg(section));
    // Such names would not parse back as the same ident: "=" would end the name early, "[" would
    // make the line a section and ";" a comment.
    if (identName.isEmpty() || identName.contains(QLatin1Char('=')) || identName.startsWith(QLatin1Char('['))
        || identName.startsWith(QLatin1Char(';')))
        return refuse(QStringLiteral("Ogiltigt namn på inställning: %1").arg(ident));
    bool lossless = true;
    // Characters outside Windows-1252 are refused rather than stored as something else, in the
    // names as well as in the value.
    const QByteArray valueBytes = Cp1252::encode(value, &lossless);
    bool namesLossless = true;
    const QByteArray sectionBytes = Cp1252::encode(sectionName, &namesLossless);
    bool identLossless = true;
    const QByteArray identBytes = Cp1252::encode(identName, &identLossless);
    if (!lossless || !namesLossless || !identLossless)
        return refuse(
            QStringLiteral("Tecken som inte kan sparas i inställningsfilen: %1=%2").arg(ident, value));

    const qsizetype header = findSection(folded(sectionName));
    if (header < 0) {
        // A blank line sets the new section off from the text before it, unless the file already
        // ends with one.
        if (!lines_.isEmpty() && !lines_.last().text.isEmpty())
            append(QByteArray());
        append('[' + sectionBytes + ']');
        append(identBytes + '=' + valueBytes);
        return true;
    }
    const qsizetype at = findKey(header, folded(identName));
    if (at >= 0) {
        // Keep the file's spelling of the ident and its spacing around "=".
        Line& line = lines_[at];
        // In "Name = old" valueStart is 6 and the blank there moves keep to 7, so "Name = " stays
        // and only "old" is replaced. The bytes before valueStart do not change, so the line's key
        // and valueStart remain right without a new parse.
        qsizetype keep = line.valueStart;
        while (keep < line.text.size() && isBlank(line.text[keep]))
            ++keep;
        line.text = line.text.left(keep) + valueBytes;
        return true;
    }
    // New idents go after the section's last ident, so that blank lines and
    // comments that lead into the next section stay where they are.
    const qsizetype end = sectionEnd(header);
    // A section without idents gets its first one directly below the header.
    qsizetype insertAt = header + 1;
    for (qsizetype i = header + 1; i < end; ++i)
        if (lines_[i].kind == Kind::Key)
            insertAt = i + 1;
    // At the end of the document append is needed, because it also completes a last line that has
    // no line end.
    if (insertAt == lines_.size()) {
        append(identBytes + '=' + valueBytes);
    } else {
        lines_.insert(insertAt, parse(identBytes + '=' + valueBytes, newLineEnd()));
    }
    return true;
}

bool IniDocument::remove(const QString& section, const QString& ident)
{
    const qsizetype header = findSection(folded(section));
    if (header < 0)
        return false;
    const QString key = folded(ident);
    bool removed = false;
    // A second line of the same ident would otherwise surface as the value.
    for (qsizetype at = findKey(header, key); at >= 0; at = findKey(header, key)) {
        // A last line without a line end passes its (missing) end to the line before it.
        if (at == lines_.size() - 1 && at > 0 && lines_[at].end.isEmpty())
            lines_[at - 1].end.clear();
        // Removal shifts the later lines up, so the loop searches again from the header. The
        // header's own index holds, since only lines after it are removed.
        lines_.removeAt(at);
        removed = true;
    }
    return removed;
}

bool IniDocument::save(QString* error) const
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Checked first: after a failed load the document does not reflect the file and must not
    // replace it.
    if (!readable_)
        return fail(
            QStringLiteral("Inställningsfilen kunde inte läsas och skrivs därför inte: %1").arg(fileName_));
    if (fileName_.isEmpty())
        return fail(QStringLiteral("Ingen inställningsfil"));
    const QFileInfo info(fileName_);
    constexpr QFileDevice::Permissions anyWrite
        = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    // A file without any write permission is read-only for us too, even where
    // the process could replace it (root, or through a writable folder).
    if (info.exists() && (!info.isWritable() || !(info.permissions() & anyWrite)))
        return fail(QStringLiteral("Inställningsfilen är skrivskyddad: %1").arg(fileName_));
    QSaveFile file(fileName_);
    // QSaveFile normally writes a temporary file and renames it over the target. The fallback
    // writes directly to the file where the folder does not allow a temporary one.
    file.setDirectWriteFallback(true);
    const QByteArray bytes = toBytes();
    if (!file.open(QIODevice::WriteOnly))
        return fail(
            QStringLiteral("Inställningsfilen kan inte skrivas: %1 (%2)").arg(fileName_, file.errorString()));
    file.setPermissions(kPrivateFileMode); // written in place (the fallback) it keeps its mode
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        // Without a commit the temporary file is dropped and the target keeps its content, unless
        // the fallback was writing to it directly.
        file.cancelWriting();
        return fail(QStringLiteral("Inställningsfilen kan inte skrivas: %1 (%2)").arg(fileName_, reason));
    }
    // The new content takes the file's place only here, so the edit counts as saved only when this
    // succeeds.
    if (!file.commit())
        return fail(
            QStringLiteral("Inställningsfilen kan inte skrivas: %1 (%2)").arg(fileName_, file.errorString()));
    return true;
}

// ---------------------------------------------------------------------------
// The process-wide settings layer

namespace {

// What the settings functions share. An empty held means that each operation loads the file for
// itself; defaults collects, for each section and ident, the default values that reads were given.
struct SettingsState {
    std::optional<IniDocument> held;
    QHash<QString, QStringList> defaults;
    bool compareBeforeWrite = false;
    QString fileName;
    QString keyText;
    QString ivText;
    QString lastError;
};

SettingsState& state()
{
    // No lock guards this state, so the settings functions must not run on two threads at once.
    static SettingsState s;
    return s;
}

QString defaultsKey(const QString& section, const QString& ident)
{
    // The zero character keeps the two names apart; without it "ab" with "c" and "a" with "bc"
    // would share one entry. Folding makes the lookup independent of case and outer blanks.
    return folded(section) + QChar(0) + folded(ident);
}

void recordDefault(const QString& section, const QString& ident, const QString& defaultValue)
{
    // Different reads may give different defaults for one ident. All are kept, and a value equal
    // to any of them counts as a default.
    state().defaults[defaultsKey(section, ident)].append(defaultValue);
}

bool isRecordedDefault(const QString& section, const QString& ident, const QString& value)
{
    const auto it = state().defaults.constFind(defaultsKey(section, ident));
    if (it == state().defaults.constEnd())
        return false;
    for (const QString& d : *it)
        if (TextEquals(d, value))
            return true;
    return false;
}

// The file one operation works on: the open one, or the default file for this call only.
class Session {
public:
    // doc_ points either to the open document or into this object itself, so a Session must not be
    // copied, and the settings must not be closed while one is in use.
    Session()
    {
        SettingsState& s = state();
        if (s.held) {
            doc_ = &*s.held;
        } else {
            QString error;
            // After a failed load the document is empty and not readable: reads fall back to their
            // defaults, and saveEdit fails instead of writing.
            if (!own_.load(SettingsFileName(), &error))
                s.lastError = error;
            doc_ = &own_;
        }
    }
    IniDocument& doc() { return *doc_; }
    bool held() const { return doc_ != &own_; }

private:
    IniDocument own_;
    IniDocument* doc_ = nullptr;
};

QString readStored(const QString& section, const QString& ident, const QString& defaultValue)
{
    Session session;
    QString value;
    // Only a missing ident gives the default; one that is stored with an empty value gives the
    // empty text.
    return session.doc().value(section, ident, &value) ? value : defaultValue;
}

// Saves an edit; when the file cannot take it, an open document goes back to
// what it held, so that it keeps agreeing with the file.
bool saveEdit(Session& session, const IniDocument& before)
{
    // Only an open document is put back, because one loaded for a single call is dropped with its
    // Session. Without this a later successful save would carry the failed edit along.
    QString error;
    if (session.doc().save(&error))
        return true;
    state().lastError = error;
    if (session.held())
        session.doc() = before;
    return false;
}

// The write rule. valueText is what the defaults are compared with;
// sameAsStored decides the compare-before-write step from the stored text
// (nullptr when the ident is absent).
bool applyWriteRule(const QString& section, const QString& ident, const QString& valueText,
    const std::function<bool(const QString* stored)>& sameAsStored, const QString& replaceWhat,
    const QString& replaceWith)
{
    Session session;
    IniDocument& doc = session.doc();
    QString stored;
    const bool present = doc.value(section, ident, &stored);
    // Done before anything is changed. When the stored value already amounts to the new one, the
    // call succeeds without writing the file.
    if (state().compareBeforeWrite && sameAsStored(present ? &stored : nullptr))
        return true;

    // Copied before either kind of edit, for saveEdit to go back to when the file cannot be
    // written.
    const IniDocument before = doc;
    // A value equal to a recorded default is not stored; its line is removed, and later reads get
    // whatever default they pass. If there is no such line, nothing needs saving.
    if (isRecordedDefault(section, ident, valueText)) {
        if (!doc.remove(section, ident))
            return true;
        return saveEdit(session, before);
    }
    // The replacement comes after the comparison with the defaults, which are recorded in the
    // caller's form. A list "a TAB b" is compared as it is and only then becomes "a;b" for the
    // file.
    const QString toStore
        = replaceWhat.isEmpty() ? valueText : ReplaceAll(replaceWhat, replaceWith, valueText);
    QString error;
    // setValue refuses before it changes anything, so there is nothing to put back here.
    if (!doc.setValue(section, ident, toStore, &error)) {
        state().lastError = error;
        return false;
    }
    return saveEdit(session, before);
}

std::optional<int> parseInt(const QString& text)
{
    bool ok = false;
    // The whole text must be a decimal number within the range of int. "12x", the empty text and
    // numbers too large give no value, and callers then use their default.
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

bool OpenSettings()
{
    return OpenSettingsFile(SettingsFileName());
}

bool OpenSettingsFile(const QString& fileName)
{
    SettingsState& s = state();
    // A document that is already open stays, even when another file name is given; CloseSettings
    // must come first to change files. The result tells whether the open one could be read.
    if (s.held)
        return s.held->readable();
    // The document stays open even when the load below fails. Until CloseSettings, reads then give
    // defaults and writes are refused.
    s.held.emplace();
    QString error;
    if (!s.held->load(fileName, &error)) {
        s.lastError = error;
        return false;
    }
    return true;
}

void CloseSettings()
{
    // Nothing is saved here, since each edit was written, or taken back, when it was made.
    state().held.reset();
}

QString SettingsFileName()
{
    const QString& chosen = state().fileName;
    return chosen.isEmpty() ? DefaultIniFileName() : chosen;
}

void SetSettingsFileName(const QString& fileName)
{
    // Takes effect at the next load. A document that is already open keeps the file it came from.
    state().fileName = fileName;
}

void SetSettingsKeys(const QString& keyText, const QString& ivText)
{
    state().keyText = keyText;
    state().ivText = ivText;
}

void SetSettingsKeys(const KeyFile& keys)
{
    SetSettingsKeys(keys.value(KeyFile::SettingsKey), keys.value(KeyFile::SettingsIv));
}

void SetCompareBeforeWrite(bool on)
{
    state().compareBeforeWrite = on;
}

bool CompareBeforeWrite()
{
    return state().compareBeforeWrite;
}

QString ReadSetting(const QString& section, const QString& ident, const QString& defaultValue,
    const QString& replaceWhat, const QString& replaceWith)
{
    // Recorded at every read, whether or not the ident is stored, because the write rule later
    // depends on it.
    recordDefault(section, ident, defaultValue);
    const QString value = readStored(section, ident, defaultValue);
    // The replacement also applies to the default when that is what is returned.
    return replaceWhat.isEmpty() ? value : ReplaceAll(replaceWhat, replaceWith, value);
}

QString ReadSettingList(const QString& section, const QString& ident, const QString& defaultValue)
{
    return ReadSetting(section, ident, defaultValue, QStringLiteral(";"), QStringLiteral("\t"));
}

int ReadSettingInt(const QString& section, const QString& ident, int defaultValue)
{
    // Recorded as the same decimal text that WriteSettingInt compares with, so writing this number
    // again removes the line.
    recordDefault(section, ident, QString::number(defaultValue));
    Session session;
    QString stored;
    if (!session.doc().value(section, ident, &stored))
        return defaultValue;
    return parseInt(stored).value_or(defaultValue);
}

bool ReadSettingBool(const QString& section, const QString& ident, bool defaultValue)
{
    recordDefault(section, ident, boolText(defaultValue));
    Session session;
    QString stored;
    if (!session.doc().value(section, ident, &stored))
        return defaultValue;
    const std::optional<int> number = parseInt(stored);
    // Any number but 0 counts as true, so "2" and "-1" do as well. A word such as "true" is no
    // number and gives the default.
    return number ? *number != 0 : defaultValue;
}

QString ReadSettingDecrypted(const QString& section, const QString& ident, const QString& defaultValue)
{
    // The default goes through DecryptSetting too, so it may be plain or in encrypted form; text
    // without the prefix comes back unchanged.
    return DecryptSetting(ReadSetting(section, ident, defaultValue));
}

QString ReadComputerSettingList(const QString& section, const QString& ident, const QString& defaultValue)
{
    return ReadSettingList(ComputerSection(section), ident, defaultValue);
}

int ReadComputerSettingInt(const QString& section, const QString& ident, int defaultValue)
{
    return ReadSettingInt(ComputerSection(section), ident, defaultValue);
}

bool WriteSetting(const QString& section, const QString& ident, const QString& value,
    const QString& currentDefault, const QString& replaceWhat, const QString& replaceWith)
{
    return applyWriteRule(
        section, ident, value,
        [&](const QString* stored) { return (stored ? *stored : currentDefault) == value; }, replaceWhat,
        replaceWith);
}

bool WriteSettingInt(const QString& section, const QString& ident, int value, int currentDefault)
{
    return applyWriteRule(
        section, ident, QString::number(value),
        [&](const QString* stored) {
            // Compares numbers and not texts: a stored "007" equals 7 and is left as it stands
            // when compare-before-write is on.
            return (stored ? parseInt(*stored).value_or(currentDefault) : currentDefault) == value;
        },
        QString(), QString());
}

bool WriteSettingBool(const QString& section, const QString& ident, bool value, bool currentDefault)
{
    return applyWriteRule(
        section, ident, boolText(value),
        [&](const QString* stored) {
            if (!stored)
                return currentDefault == value;
            // Compared by meaning, so a stored "5" already counts as true and is not rewritten as
            // "1".
            const std::optional<int> number = parseInt(*stored);
            return (number ? *number != 0 : currentDefault) == value;
        },
        QString(), QString());
}

bool WriteSettingList(const QString& section, const QString& ident, const QString& list)
{
    return WriteSetting(section, ident, list, QString(), QStringLiteral("\t"), QStringLiteral(";"));
}

namespace {
// The stored form of a list whose items hold ";": this mark, then the items
// with "\\" for a backslash and "\\;" for a ";" of their own, ";" between them.
const QLatin1String kEscapedListMark("\\;");
} // namespace

bool WriteSettingListExact(const QString& section, const QString& ident, const QString& list)
{
    // A list without ";" in its items needs no escaping and keeps the plain form that
    // ReadSettingList can read.
    if (!list.contains(QLatin1Char(';')))
        return WriteSettingList(section, ident, list);
    // The items "a;b" and "c" are stored as "\;a\;b;c": the mark, then "a\;b", then a bare ";" in
    // place of the TAB, then "c".
    QString stored = kEscapedListMark;
    for (const QChar c : list) {
        if (c == QLatin1Char('\\') || c == QLatin1Char(';'))
            stored += QLatin1Char('\\');
        stored += c == QLatin1Char('\t') ? QLatin1Char(';') : c;
    }
    return WriteSetting(section, ident, stored);
}

QString ReadSettingListExact(const QString& section, const QString& ident, const QString& defaultValue)
{
    const QString stored = ReadSetting(section, ident, defaultValue);
    // Without the mark the text is in the plain form, where each ";" separates two items.
    if (!stored.startsWith(kEscapedListMark))
        return QString(stored).replace(QLatin1Char(';'), QLatin1Char('\t'));
    QString list;
    for (qsizetype i = kEscapedListMark.size(); i < stored.size(); ++i) {
        const QChar c = stored.at(i);
        // A backslash makes the next character part of the item, and ++i steps over it so that an
        // escaped ";" does not become a TAB. A single backslash at the very end stands for itself.
        if (c == QLatin1Char('\\') && i + 1 < stored.size())
            list += stored.at(++i);
        else
            list += c == QLatin1Char(';') ? QLatin1Char('\t') : c;
    }
    return list;
}

bool WriteSettingEncrypted(const QString& section, const QString& ident, const QString& value)
{
    // The empty value is stored unencrypted, because EncryptTextToHex answers the empty text both
    // for it and for a failure.
    if (value.isEmpty())
        return WriteSetting(section, ident, QString());
    const QString hex = EncryptTextToHex(state().keyText, state().ivText, value);
    // For a value that is not empty this means failure. Nothing is written, and the old setting
    // stays.
    if (hex.isEmpty()) {
        state().lastError = state().keyText.isEmpty()
            ? QStringLiteral("Ingen nyckel för krypterade inställningar")
            : QStringLiteral("Värdet kan inte krypteras: %1").arg(ident);
        return false;
    }
    return WriteSetting(section, ident, kEncryptedPrefix + QLatin1Char(':') + hex);
}

bool WriteComputerSettingList(const QString& section, const QString& ident, const QString& list)
{
    return WriteSettingList(ComputerSection(section), ident, list);
}

bool WriteComputerSettingInt(const QString& section, const QString& ident, int value)
{
    // The 0 is what an absent ident is taken to hold when compare-before-write is on.
    return WriteSettingInt(ComputerSection(section), ident, value, 0);
}

bool DeleteSetting(const QString& section, const QString& ident)
{
    SettingsState& s = state();
    // Works only on a document opened before; without one nothing is loaded or removed.
    if (!s.held)
        return false;
    // Kept so that a failed save can undo the removal and leave the document in step with the
    // file.
    const IniDocument before = *s.held;
    if (!s.held->remove(section, ident))
        return false;
    QString error;
    if (s.held->save(&error))
        return true;
    s.lastError = error;
    *s.held = before;
    return false;
}

QString DecryptSetting(const QString& value)
{
    // The part before the first ":" decides. In "Encrypted.Hex:0A1B" the colon is at 13 and the
    // digits after it are deciphered; "C:\Temp" has the prefix "C" and comes back as it is.
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? value : value.left(colon);
    if (prefix.compare(kEncryptedPrefix, Qt::CaseInsensitive) != 0)
        return value;
    // The prefix without a colon marks an encrypted value that holds no data.
    if (colon < 0)
        return QString();
    return DecryptHexToText(state().keyText, state().ivText, value.mid(colon + 1));
}

QString EncryptSetting(const QString& value)
{
    if (value.isEmpty())
        return value;
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    // A value that already has the prefix is returned as it is, so calling this twice does not
    // encrypt twice.
    if (colon >= 0 && value.left(colon).compare(kEncryptedPrefix, Qt::CaseInsensitive) == 0)
        return value;
    const QString hex = EncryptTextToHex(state().keyText, state().ivText, value);
    if (hex.isEmpty())
        state().lastError = QStringLiteral("Värdet kan inte krypteras");
    return kEncryptedPrefix + QLatin1Char(':') + hex;
}

QString ComputerSection(const QString& section)
{
    // Gives each workstation its own section: "Window" on a computer named PC1 becomes "Window
    // PC1".
    return section + QLatin1Char(' ') + ComputerName();
}

QString LastSettingsError()
{
    // A successful call does not clear this text, so it says something only right after a call
    // that failed.
    return state().lastError;
}

void ResetSettingsState()
{
    // Forgets the open document, the recorded defaults, the compare switch and the last error. The
    // chosen file name and the key texts stay.
    SettingsState& s = state();
    s.held.reset();
    s.defaults.clear();
    s.compareBeforeWrite = false;
    s.lastError.clear();
}

// ---------------------------------------------------------------------------
// Ini text in a string list

namespace {

QString sectionHeader(const QString& section)
{
    return QLatin1Char('[') + section + QLatin1Char(']');
}

// The index of the first line whose text before "=" equals name; -1 when none.
qsizetype indexOfName(const QString& name, const QStringList& lines, qsizetype from, qsizetype to)
{
    // Looks at the lines from "from" up to but not including "to". The text before "=" is not
    // trimmed, so a line "Name =x" is not found under "Name".
    for (qsizetype i = from; i < to; ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && TextEquals(lines[i].left(eq), name))
            return i;
    }
    return -1;
}

} // namespace

bool IniTextHasSection(const QString& section, const QStringList& lines)
{
    // The line must be the header as a whole, without blanks around it; IniTextSection, by
    // contrast, trims the line first.
    const QString header = sectionHeader(section);
    for (const QString& line : lines)
        if (TextEquals(line, header))
            return true;
    return false;
}

bool ListHasName(const QString& name, const QStringList& lines)
{
    return indexOfName(name, lines, 0, lines.size()) >= 0;
}

QString ListValue(const QString& name, const QStringList& lines)
{
    const qsizetype at = indexOfName(name, lines, 0, lines.size());
    // A missing name and a name with an empty value both give the empty text; ListHasName tells
    // them apart.
    if (at < 0)
        return QString();
    return lines[at].mid(lines[at].indexOf(QLatin1Char('=')) + 1);
}

int IniTextWriteValue(const QString& section, const QString& name, const QString& value, QStringList& lines)
{
    // Returns the index of the line that now holds the value. In an empty list the header goes to
    // 0 and the value to 1, so the result is 1.
    const QString header = sectionHeader(section);
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (TextEquals(lines[i], header)) {
            start = i;
            break;
        }
    if (start < 0) {
        if (!lines.isEmpty() && !lines.last().isEmpty())
            lines.append(QString());
        lines.append(header);
        lines.append(name + QLatin1Char('=') + value);
        return int(lines.size() - 1);
    }
    // The section runs to the next line that begins with "[", or to the end of the list.
    qsizetype end = start + 1;
    while (end < lines.size() && !lines[end].startsWith(QLatin1Char('[')))
        ++end;
    const qsizetype at = indexOfName(name, lines, start + 1, end);
    if (at >= 0) {
        // The name keeps the file's spelling.
        lines[at] = lines[at].left(lines[at].indexOf(QLatin1Char('='))) + QLatin1Char('=') + value;
        return int(at);
    }
    // A new name goes in at the very end of the section, after any blank lines there, and moves
    // the lines below it down by one.
    lines.insert(end, name + QLatin1Char('=') + value);
    return int(end);
}

QString IniTextSection(const QString& section, const QStringList& lines, bool withHeader, bool includeEmpty)
{
    const QString header = sectionHeader(section);
    qsizetype start = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (TextEquals(lines[i].trimmed(), header)) {
            start = i;
            break;
        }
    // A missing section gives the empty text, and so does one without lines when the header is not
    // asked for.
    if (start < 0)
        return QString();
    QStringList parts;
    if (withHeader)
        parts.append(lines[start]);
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(QLatin1Char('[')); ++i)
        if (includeEmpty || !lines[i].isEmpty())
            parts.append(lines[i]);
    return parts.join(QStringLiteral("\r\n"));
}

int FindLineByTabField(
    int fieldIndex, const QString& value, const QStringList& lines, int start, bool trim, bool backwards)
{
    if (lines.isEmpty())
        return -1;
    // In both directions start is the lowest line looked at. Searching backwards goes from the
    // last line down to start, and a negative start counts as 0.
    const int first = std::max(start, 0);
    const QString wanted = trim ? value.trimmed() : value;
    auto matches = [&](int i) {
        // The field is trimmed in the same way as the wanted text; trimming only one of them would
        // miss equal values.
        const QString field = TabField(fieldIndex, lines[i]);
        return TextEquals(trim ? field.trimmed() : field, wanted);
    };
    if (backwards) {
        for (int i = int(lines.size()) - 1; i >= first; --i)
            if (matches(i))
                return i;
    } else {
        for (int i = first; i < lines.size(); ++i)
            if (matches(i))
                return i;
    }
    return -1;
}

int IndexOfLineByTabField(int fieldIndex, const QString& value, const QStringList& lines)
{
    return FindLineByTabField(fieldIndex, value, lines, 0, false, false);
}
