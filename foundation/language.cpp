/*
 * Keeps one language file as a list of raw lines in process-wide state and finds keys in it
 * through an index that is rebuilt on demand. SetLanguage() loads a file and switches lookups on;
 * Translate() asks TranslationOf(), which uses the index, and falls back to the default text or
 * the key. CollectTranslationItem() edits the same lines, and SaveLanguageFile() writes them back
 * if they changed. Code that adds, removes or moves lines must call invalidateIndex() afterwards,
 * or lookups will read the wrong line. No lock guards the state.
 */
#include "language.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include "codec.h"
#include "inifile.h"
#include "prompt.h"
#include "textformat.h"

namespace {

// The lines are the master copy, and the index only holds positions in them. Blank lines and
// section headers are kept as lines too, so that a save writes them back in place.
struct LanguageState {
    bool active = false;
    QStringList lines;
    QString fileName;
    QString languageName;
    bool changed = false;
    bool translatorMode = false;
    // Lower-cased key -> index of its first line; rebuilt after a change.
    QHash<QString, qsizetype> index;
    bool indexValid = false;
    // Keyed by the case-folded key. FreeLanguage() leaves it alone, so the originals outlast a
    // change of language.
    QHash<QString, QString> originals;
    bool referencesLoaded = false;
    QStringList totalLines;
    QStringList oldLines;
};

LanguageState& lang()
{
    static LanguageState s;
    return s;
}

// Accepts CR LF, a lone CR and a lone LF. "a\r\n\r\nb" gives "a", "" and "b", and a line end at
// the end of the file adds no empty line. The ok pointer must not be null.
QStringList readLines(const QString& fileName, bool* ok)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return {};
    }
    const QString text = Cp1252::decode(file.readAll());
    *ok = true;
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start));
            // CR LF is one line end; without this skip the LF would add an empty line after each
            // line.
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// The key of a key=value line; false for a line without "=".
bool keyOf(const QString& line, QString* key)
{
    // The first "=" splits the line, so "a=b=c" has the key "a" and a value may itself hold "=".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    *key = line.left(eq);
    return true;
}

void invalidateIndex()
{
    lang().indexValid = false;
}

// The returned reference points into the shared state, and its content changes with the next
// rebuild.
const QHash<QString, qsizetype>& keyIndex()
{
    LanguageState& s = lang();
    if (!s.indexValid) {
        s.index.clear();
        QString key;
        for (qsizetype i = 0; i < s.lines.size(); ++i)
            if (keyOf(s.lines.at(i), &key)) {
                const QString folded = key.toCaseFolded();
                // insert() would replace an earlier position, so this test is what lets the first
                // line win. Sections play no part: a key that stands in two sections is found in
                // the earlier one.
                if (!s.index.contains(folded))
                    s.index.insert(folded, i);
            }
        s.indexValid = true;
    }
    return s.index;
}

// The line index of a key in the loaded lines, -1 when none.
qsizetype lineOfKey(const QString& key)
{
    return keyIndex().value(key.toCaseFolded(), -1);
}

// Translator mode's boxes are captioned "String" and stay above everything.
void showString(const QString& text)
{
    MsgBoxCaptionEx(text, QStringLiteral("String"), MB_OK | MB_ICONINFORMATION, MB_SYSTEMMODAL);
}

void loadReferenceLists()
{
    LanguageState& s = lang();
    if (s.referencesLoaded)
        return;
    // Set before the reading, so lists that are absent or unreadable are not tried again for every
    // new key. FreeLanguage() resets it.
    s.referencesLoaded = true;
    // The lists lie beside the language file: "Language/English.txt" leads to
    // "Language/English_total.txt" and "Language/English_old.txt".
    const QString folder = QFileInfo(s.fileName).path() + QLatin1Char('/');
    bool ok = false;
    const QString total = folder + s.languageName + QStringLiteral("_total.txt");
    if (QFile::exists(total))
        s.totalLines = readLines(total, &ok);
    const QString old = folder + s.languageName + QStringLiteral("_old.txt");
    if (QFile::exists(old))
        s.oldLines = readLines(old, &ok);
}

// What translator mode writes for a key: the translators' reference text
// when they have one, else the text the form shows now.
QString referenceValue(const QString& key, const QString& currentText)
{
    const LanguageState& s = lang();
    // The "_total" list goes before the "_old" list when both have the key.
    if (ListHasName(key, s.totalLines))
        return ListValue(key, s.totalLines);
    if (ListHasName(key, s.oldLines))
        return ListValue(key, s.oldLines);
    return currentText;
}

} // namespace

void SetLanguage(const QString& fileName)
{
    // Cleared first, so every early return leaves no language active. Earlier lines may still be
    // in memory, but lookups test this flag before they use them.
    lang().active = false;
    if (fileName.isEmpty())
        return;
    if (!QFile::exists(fileName)) {
        InfoBox(QStringLiteral("The languagefile ") + fileName + QStringLiteral(" does not exist."));
        return;
    }
    if (LoadLanguageFile(fileName))
        lang().active = true;
}

bool LoadLanguageFile(const QString& fileName)
{
    // Drops the earlier lines even if the new file turns out to be unreadable. Collected texts
    // that are not yet saved go with them, so SaveLanguageFile() has to be called before this.
    FreeLanguage();
    LanguageState& s = lang();
    bool ok = false;
    s.lines = readLines(fileName, &ok);
    invalidateIndex();
    s.changed = false;
    s.fileName = fileName;
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // Cut at the first dot, not the last: "English.v2.txt" gives "English".
    s.languageName = dot < 0 ? name : name.left(dot);
    return ok;
}

void FreeLanguage()
{
    LanguageState& s = lang();
    s.lines.clear();
    invalidateIndex();
    s.totalLines.clear();
    s.oldLines.clear();
    s.referencesLoaded = false;
}

bool SaveLanguageFile(const QString& fileName)
{
    const LanguageState& s = lang();
    // Nothing to write counts as success.
    if (!s.active || !s.changed)
        return true;
    QString text;
    for (const QString& line : s.lines)
        text += line + QLatin1String("\r\n");
    QSaveFile file(fileName.isEmpty() ? s.fileName : fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no test here: QSaveFile remembers a failed write, and commit() then returns
    // false and leaves the old file in place.
    file.write(Cp1252::encode(text));
    return file.commit();
}

bool LanguageActive()
{
    return lang().active;
}

QString LanguageFileName()
{
    return lang().fileName;
}

QString LanguageName()
{
    return lang().languageName;
}

QStringList LanguageLines()
{
    return lang().lines;
}

bool LanguageChanged()
{
    return lang().changed;
}

bool TranslatorMode()
{
    return lang().translatorMode;
}

void SetTranslatorMode(bool on)
{
    lang().translatorMode = on;
}

QString TranslationOf(const QString& key)
{
    const LanguageState& s = lang();
    if (!s.active)
        return QString();
    const qsizetype i = lineOfKey(key);
    // A missing key and a key with an empty value look the same to the caller, which is why
    // Translate() uses its default for both.
    if (i < 0)
        return QString();
    const QString& line = s.lines.at(i);
    return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

QString Translate(const QString& key, const QString& defaultText)
{
    const QString value = TranslationOf(key);
    if (!value.isEmpty())
        return value;
    return defaultText.isEmpty() ? key : defaultText;
}

QString TranslateFmt(const QString& key, const QString& defaultText, const QVariantList& arguments)
{
    return FormatTextOrAsIs(Translate(key, defaultText), arguments);
}

QString LanguageSection(const QString& sectionName)
{
    const LanguageState& s = lang();
    if (!s.active)
        return QString();
    const QString header = QLatin1Char('[') + sectionName + QLatin1Char(']');
    for (qsizetype i = 0; i < s.lines.size(); ++i) {
        // The whole line must equal the header apart from case, so a trailing blank prevents a
        // match. Only the first such section is read.
        if (s.lines.at(i).compare(header, Qt::CaseInsensitive) != 0)
            continue;
        QStringList parts;
        // A line that starts with "[" ends the section, even if it was meant as text.
        for (qsizetype j = i + 1; j < s.lines.size() && !s.lines.at(j).startsWith(QLatin1Char('[')); ++j)
            if (!s.lines.at(j).isEmpty())
                parts.append(s.lines.at(j));
        return parts.join(QLatin1String("\r\n"));
    }
    return QString();
}

void CollectTranslationItem(const QString& key, const QString& currentText, bool addSection)
{
    LanguageState& s = lang();
    if (!s.active || currentText.isEmpty())
        return;

    const qsizetype existing = lineOfKey(key);
    if (existing >= 0) {
        QString& line = s.lines[existing];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.mid(eq + 1) != currentText) {
            // The key keeps its spelling and the line its position, so the index stays valid and
            // this path can return without invalidating it.
            line = line.left(eq + 1) + currentText;
            s.changed = true;
        }
        return;
    }

    loadReferenceLists();
    if (addSection) {
        if (!IniTextHasSection(key, s.lines)) {
            showString(QStringLiteral("add sec: ") + key);
            s.changed = true;
            // A form's caption key doubles as its section name. When the "_total" list has that
            // section, its text is taken over as a whole instead of just this one key.
            if (IniTextHasSection(key, s.totalLines)) {
                const QString sectionText = IniTextSection(key, s.totalLines, true, true);
                showString(sectionText);
                if (!sectionText.isEmpty()) {
                    // Puts one blank line between sections, unless the last line is blank already.
                    if (!s.lines.isEmpty() && !s.lines.last().isEmpty())
                        s.lines.append(QString());
                    // Split so that every line becomes its own element; the index and the section
                    // search look at one line at a time.
                    s.lines.append(sectionText.split(QLatin1String("\r\n")));
                }
            } else {
                IniTextWriteValue(key, key, referenceValue(key, currentText), s.lines);
            }
        } else {
            IniTextWriteValue(key, key, referenceValue(key, currentText), s.lines);
            s.changed = true;
        }
    } else {
        const qsizetype dot = key.indexOf(QLatin1Char('.'));
        // "MainForm.Button1.Caption" goes into section "MainForm", still under its full key. A key
        // without a dot goes into "New items".
        const QString section = dot < 0 ? QStringLiteral("New items") : key.left(dot);
        IniTextWriteValue(section, key, referenceValue(key, currentText), s.lines);
        s.changed = true;
    }
    invalidateIndex();
}

bool OriginalText(const QString& key, QString* text)
{
    // Folded the same way as in StoreOriginalText(), so case does not matter. The caller's text is
    // left untouched when nothing is found.
    const auto it = lang().originals.constFind(key.toCaseFolded());
    if (it == lang().originals.constEnd())
        return false;
    *text = it.value();
    return true;
}

void StoreOriginalText(const QString& key, const QString& text)
{
    // A second call for the same key replaces the stored text.
    lang().originals.insert(key.toCaseFolded(), text);
}
