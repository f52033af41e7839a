/*
 * Finds the program's data root, turns stored path texts into real paths and back, and matches
 * file names against Windows masks. The data root is the one piece of shared state: AppFolder
 * picks it through DataRootFor on first use and keeps it, unless SetAppFolder put one there
 * before. ExpandPath and MakeRelativePath fall back on that root, and ResolvePath builds on
 * ExpandPath before it walks the disk part by part to find the real spelling. PathExists and
 * FindImageFile reach the disk through ResolvePath. The routines that cut a path into folder, name
 * and extension share folderPartEnd, so they agree on where the name starts.
 */
#include "paths.h"

#include "text.h"
#include "textfold.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// "/" for a text that uses only "/", else "\" (the stored form's).
QChar separatorOf(const QString& text)
{
    return text.contains(u'/') && !text.contains(u'\\') ? QChar(u'/') : QChar(u'\\');
}

bool hasDriveColon(const QString& path)
{
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter();
}

// Index just past the folder part: after the last separator, or after the
// colon of a drive letter ("C:x.txt").
qsizetype folderPartEnd(const QString& path)
{
    qsizetype i = path.size() - 1;
    while (i >= 0 && !isSeparator(path[i]))
        --i;
    // A drive text has a letter first, so no separator was found here and i is -1. "C:x.txt" gives
    // 2, while "C:\x.txt" has its separator at 2 and gives 3.
    if (i < 1 && hasDriveColon(path))
        return 2;
    return i + 1;
}

QString folderPart(const QString& path)
{
    return path.left(folderPartEnd(path));
}

QString namePart(const QString& path)
{
    return path.mid(folderPartEnd(path));
}

// Index of the extension's dot in path, or -1 when the name has none.
qsizetype extensionDot(const QString& path)
{
    const qsizetype start = folderPartEnd(path);
    // The search covers the whole path, so the dot may belong to a folder: in "\a.b\c" it is at 2,
    // before the name's start at 5, and the name counts as having no extension.
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot >= start ? dot : -1;
}

// Appends rest to folder, writing rest's separators the way folder writes them.
QString joinPath(const QString& folder, QString rest)
{
    // With folder "/srv/data" and rest "Bilder\kort.jpg" the result is
    // "/srv/data/Bilder/kort.jpg"; below a folder written with "\" the rest stays as it is.
    const QString base = AddTrailingBackslash(folder);
    if (separatorOf(base) == u'/')
        rest.replace(u'\\', u'/');
    return base + rest;
}

QString executablePath()
{
    // applicationFilePath needs the application object; before one exists the kernel's link to the
    // running program answers instead.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// An empty folder stays empty, so that "no folder" never turns into the root "/".
QString withSlash(const QString& folder)
{
    if (folder.isEmpty())
        return folder;
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The flag is separate from the text because an empty folder may have been set on purpose; mutex
// guards both other fields.
struct AppFolderState {
    QMutex mutex;
    QString folder;
    bool chosen = false;
};

// A local static is built on the first call, so the state is ready even for code that runs during
// static initialisation.
AppFolderState& appFolderState()
{
    static AppFolderState state;
    return state;
}

// The entry of dir whose name equals name ignoring case; empty when none.
// Entries are tried in name order, so the pick is the same on every call.
QString findIgnoringCase(const QString& dir, const QString& name)
{
    // Hidden brings in names with a leading dot, and System brings in dangling links, which
    // entryExists counts as entries too.
    const QStringList entries = QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

bool entryExists(const QString& path)
{
    // A dangling link is an entry too; QFileInfo::exists follows links.
    QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

// --- the program folder -------------------------------------------------

QString DataRootFor(const QStringList& arguments)
{
    QString dir;
    // The first non-empty folder wins. A "--data" that comes last has no value and is passed over,
    // leaving the choice to the next source.
    for (qsizetype i = 1; i < arguments.size() && dir.isEmpty(); ++i) {
        const QString& arg = arguments[i];
        if (arg == QLatin1String("--data") && i + 1 < arguments.size())
            dir = arguments[i + 1];
        else if (arg.startsWith(QLatin1String("--data=")))
            dir = arg.mid(7);
    }
    if (dir.isEmpty())
        dir = qEnvironmentVariable("ZOZUROR_DATA");
    if (dir.isEmpty()) {
        const QString exeDir = QFileInfo(executablePath()).absolutePath();
        if (!exeDir.isEmpty() && QFileInfo(exeDir).isWritable())
            dir = exeDir;
    }
    if (dir.isEmpty()) {
        // The location depends on the application's name as set in Qt, so that must be set before
        // the data root is first asked for.
        dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (!dir.isEmpty())
            MakePrivateFolder(dir);
    }
    if (dir.isEmpty())
        dir = QDir::currentPath();
    // A relative folder is fixed against the current folder now, so a later change of directory
    // does not move the data root. cleanPath drops a final "/" and withSlash puts exactly one
    // back.
    return withSlash(QDir::cleanPath(QDir(dir).absolutePath()));
}

// The mask holds for the whole process and is inherited by programs it starts: a file asked for
// with 0666 comes out as 0600.
void RestrictNewFileModes()
{
    ::umask(077);
}

void PinLocalTimeZone()
{
    // A TZ that is set but empty counts as set and is kept.
    if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(QStringLiteral("/etc/localtime")))
        return;
    // The leading colon tells the C library that a file name follows. This changes the environment
    // of the whole process, so it belongs in start-up, before other threads read it.
    qputenv("TZ", ":/etc/localtime");
    ::tzset();
}

bool MakePrivateFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir()) {
        // A folder made open by someone's mkdir (a script, an older version)
        // is closed once this account finds it is its own.
        struct stat st {};
        const QByteArray name = QFile::encodeName(folder);
        // Only the bits of group and others are cleared; the owner's and the special bits stay, so
        // 0755 becomes 0700 and 02775 becomes 02700. The result of chmod does not affect the
        // answer, which only says that the folder is there.
        if (::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
            ::chmod(name.constData(), st.st_mode & 07700);
        return true;
    }
    // Something that exists but is no folder, such as a plain file, is refused before anything is
    // created.
    if (info.exists() || !QDir().mkpath(folder))
        return false;
    // This sets the mode of the last folder only. Parents made by mkpath get theirs from the
    // umask, hence RestrictNewFileModes first.
    return QFile::setPermissions(folder, kPrivateFolderMode);
}

bool CheckOwnPrivateFolder(const QString& folder, QString* error)
{
    struct stat st {};
    // cleanPath takes off a final "/". With it, lstat would follow a link to the folder behind it
    // and the link test below could not notice the link.
    const QByteArray name = QFile::encodeName(QDir::cleanPath(folder));
    // The first test that fails supplies the reason. The link test comes before the folder test,
    // which a link would fail as well with a less exact text. The mode must be exactly 0700, so
    // 0500 or 02700 fails just as 0755 does.
    QString why;
    if (folder.isEmpty() || ::lstat(name.constData(), &st) != 0)
        why = QStringLiteral("finns inte");
    else if (S_ISLNK(st.st_mode))
        why = QStringLiteral("är en länk");
    else if (!S_ISDIR(st.st_mode))
        why = QStringLiteral("är ingen katalog");
    else if (st.st_uid != ::geteuid())
        why = QStringLiteral("ägs av en annan användare");
    else if ((st.st_mode & 07777) != S_IRWXU)
        why = QStringLiteral("är öppen för andra (%1)").arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
    if (why.isEmpty())
        return true;
    // The caller may pass null when the reason does not matter; on success *error is left
    // untouched.
    if (error)
        *error = QStringLiteral("Katalogen \"%1\" %2").arg(QDir::toNativeSeparators(folder), why);
    return false;
}

QString MakeOwnPrivateFolder(const QString& parent, const QString& prefix, QString* error)
{
    // mkdtemp replaces the six X in this buffer with the characters it chose, so the buffer
    // afterwards holds the real name. An empty parent is refused below, because the pattern would
    // then lie directly under "/".
    QByteArray pattern = QFile::encodeName(QDir::cleanPath(parent) + u'/' + prefix) + "XXXXXX";
    // mkdtemp makes the folder itself, 0700, and never takes one that exists.
    if (parent.isEmpty() || !::mkdtemp(pattern.data())) {
        if (error)
            *error = QStringLiteral("Kan inte skapa katalog under \"%1\": %2")
                         .arg(QDir::toNativeSeparators(parent), QString::fromLocal8Bit(::strerror(errno)));
        return {};
    }
    const QString folder = QFile::decodeName(pattern);
    // The new folder must pass the same test as any other. A rejected one is still empty, so rmdir
    // can take it away again.
    if (!CheckOwnPrivateFolder(folder, error)) {
        ::rmdir(pattern.constData());
        return {};
    }
    return folder;
}

QString AppFolder()
{
    AppFolderState& state = appFolderState();
    // The lock is held while DataRootFor runs and the mutex is not recursive: nothing called from
    // DataRootFor may use AppFolder or SetAppFolder, or the thread would wait for itself.
    QMutexLocker lock(&state.mutex);
    if (!state.chosen) {
        // Without an application object the argument list is empty and "--data" goes unnoticed,
        // and the choice is then kept. Call this first after the application object exists, or use
        // SetAppFolder.
        state.folder = DataRootFor(QCoreApplication::instance() ? QCoreApplication::arguments()
                                                                : QStringList());
        state.chosen = true;
    }
    return state.folder;
}

// Replaces a root chosen earlier too, but paths already built from the old one do not follow.
void SetAppFolder(const QString& folder)
{
    AppFolderState& state = appFolderState();
    QMutexLocker lock(&state.mutex);
    state.folder = AddTrailingBackslash(folder);
    state.chosen = true;
}

QString ModuleFileName()
{
    return executablePath();
}

QString ModuleFolder()
{
    return AppFolder();
}

QString ExeBaseName()
{
    const QString name = QFileInfo(executablePath()).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return name;
    // The extension, dot included, is searched from the front ignoring case: "a.exe.EXE" has
    // ".EXE" at 5, the first match is at 1, and the result is "a". The search cannot fail, since
    // the extension itself is in the name.
    const qsizetype at = name.indexOf(name.mid(dot), 0, Qt::CaseInsensitive);
    return name.left(at);
}

QString ProgramName()
{
    return ExeBaseName();
}

QString DefaultIniFileName()
{
    QString name = ExeBaseName() + QStringLiteral(".ini");
    for (QChar& c : name)
        c = QChar(TextFold::ascii(c.unicode()));
    return AppFolder() + name;
}

QString CommandLineParamsOf(const QStringList& arguments, bool withProgramPath)
{
    QStringList params;
    // The resolved program path is used rather than the first argument, which the loop below
    // leaves out.
    if (withProgramPath)
        params << ModuleFileName();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        // Every "--data" is dropped with the argument after it, also a repeated one that
        // DataRootFor did not use. As the last argument it just ends the loop.
        if (arg == QLatin1String("--data")) {
            ++i; // and its folder
            continue;
        }
        if (arg.startsWith(QLatin1String("--data=")))
            continue;
        params << arg;
    }
    return params.join(u'\t');
}

QString CommandLineParams(bool withProgramPath)
{
    return CommandLineParamsOf(QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList(),
                               withProgramPath);
}

// --- path texts -----------------------------------------------------------

QString AddTrailingBackslash(const QString& text)
{
    // A text without any separator gets "\", so "Bilder" becomes "Bilder\"; an empty text stays
    // empty and does not become a root.
    if (text.isEmpty() || isSeparator(text.back()))
        return text;
    return text + separatorOf(text);
}

QString ParentFolder(const QString& folder)
{
    if (folder == QLatin1String("/"))
        return folder; // the root has no parent
    // The final separator has to go first, or the folder part of "/srv/data/" would be the text
    // itself. As it is, the result is "/srv/".
    QString rest = folder;
    if (!rest.isEmpty() && isSeparator(rest.back()))
        rest.chop(1);
    if (rest.isEmpty() && folder.startsWith(u'/'))
        return QStringLiteral("/");
    return folderPart(rest);
}

QString ExpandPath(const QString& path, const QString& baseFolder)
{
    if (path.isEmpty())
        return path;
    const QString base = baseFolder.isEmpty() ? AppFolder() : baseFolder;
    if (path.startsWith(QLatin1String("..\\"))) {
        QString folder = base;
        QString rest = path;
        // Each "..\" climbs one folder: from "/srv/data/" the path "..\..\x.txt" goes over "/srv/"
        // to "/" and ends as "/x.txt". Further steps stay at "/".
        while (rest.startsWith(QLatin1String("..\\"))) {
            rest.remove(0, 3);
            folder = ParentFolder(folder);
        }
        if (rest.startsWith(u'\\'))
            rest.remove(0, 1);
        return joinPath(folder, rest);
    }
    // Must come before the test for a single backslash, which would otherwise put a server path
    // below the base.
    if (path.startsWith(QLatin1String("\\\\")))
        return path;
    if (path.startsWith(u'\\'))
        return joinPath(base, path.mid(1));
    // "../" is a native path relative to the current folder, not the stored form.
    if (path.startsWith(QLatin1String("..")) && !path.startsWith(QLatin1String("../")))
        return joinPath(base, path.mid(2));
    // Plain relative texts such as "Bilder\x" end here unchanged, so ResolvePath places them below
    // the current folder, not below the data root.
    return path;
}

QString MakeRelativePath(const QString& path, const QString& baseFolder)
{
    // Adding a separator and cutting it off again leaves the base without one, however it was
    // given.
    QString base = AddTrailingBackslash(baseFolder.isEmpty() ? AppFolder() : baseFolder);
    base.chop(1);
    QString normalPath = path;
    normalPath.replace(u'/', u'\\');
    base.replace(u'/', u'\\');
    // The character after the base must be a separator. With base "/srv/data" (9 characters),
    // "/srv/data/a.jpg" gives "\a.jpg", but "/srv/data2/a.jpg" has "2" at index 9 and comes back
    // unchanged.
    if (normalPath.size() > base.size() && normalPath[base.size()] == u'\\'
        && TextEqualsSwedish(normalPath.left(base.size()), base)) {
        return normalPath.mid(base.size());
    }
    return path;
}

QString FolderOf(const QString& path, bool withBackslash)
{
    if (path.isEmpty())
        return path;
    // A dot anywhere counts, also one in a folder name: "\a.b\c" gives the folder part "\a.b\",
    // whereas "\Bilder\c" is taken whole.
    QString folder = path.contains(u'.') ? folderPart(path) : path;
    if (withBackslash)
        return folder.isEmpty() ? QStringLiteral("\\") : AddTrailingBackslash(folder);
    if (!folder.isEmpty() && isSeparator(folder.back()))
        folder.chop(1);
    return folder;
}

QString FileNameOnly(const QString& path, bool withExtension)
{
    const QString name = namePart(path);
    if (withExtension)
        return name;
    // Only the last extension goes: "a.tar.gz" gives "a.tar", and a name such as ".profile" gives
    // an empty text.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

// A name that ends in a dot gives an empty text, the same as a name without one.
QString FileExtNoDot(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString StripExtension(const QString& path)
{
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

QString RemoveExtension(const QString& path)
{
    return StripExtension(path);
}

// ext is compared with the text after the dot, so it is given without its own dot.
bool HasExtension(const QString& path, const QString& ext)
{
    return TextEquals(FileExtNoDot(path), ext);
}

// --- the file system ------------------------------------------------------

QString ResolvePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1String("\\\\")) || hasDriveColon(path))
        return path;
    QString p = ExpandPath(path);
    if (p.startsWith(QLatin1String("\\\\")) || hasDriveColon(p))
        return p; // a data root written the Windows way (tests)
    // This must follow ExpandPath, which knows the stored form by its backslashes. Turned round
    // earlier, "\Bilder" would read as the native path "/Bilder".
    p.replace(u'\\', u'/');
    if (!p.startsWith(u'/'))
        p = QDir::currentPath() + u'/' + p;
    // Remembered here because the split below drops empty parts and with them the final separator.
    const bool trailing = p.endsWith(u'/');
    const QStringList parts = p.split(u'/', Qt::SkipEmptyParts);

    // Through the whole loop current is an absolute folder ending in "/", so a part can simply be
    // appended.
    QString current = QStringLiteral("/");
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Goes up in the text: after a link this is the folder holding the link, not the
            // parent of its target.
            current = ParentFolder(current);
            continue;
        }
        // The spelling as given is tried first. It therefore wins over a name differing only in
        // case, and the folder is listed only when it is missing.
        QString candidate = current + part;
        if (!entryExists(candidate)) {
            const QString found = findIgnoringCase(current, part);
            if (found.isEmpty()) {
                // Nothing further exists: the rest is a name to be created.
                current += parts.mid(i).join(u'/');
                return trailing ? current + u'/' : current;
            }
            candidate = current + found;
        }
        current = candidate + u'/';
    }
    // The root itself keeps its only "/".
    if (!trailing && current.size() > 1)
        current.chop(1);
    return current;
}

// A dangling link counts as existing, and an empty path does not.
bool PathExists(const QString& path)
{
    return !path.isEmpty() && entryExists(ResolvePath(path));
}

namespace {

// A mask in the form the Windows file functions hand to the file system: "?"
// becomes DOS_QM, "*" before a dot DOS_STAR, and a dot before "?", "*" or the
// end DOS_DOT; "*.*" is "*".
enum class MaskToken { Literal, Star, DosStar, DosQm, DosDot };

// c matters for Literal alone and is already case-folded, so matching folds just the file name's
// character.
struct MaskItem {
    MaskToken token;
    QChar c;
};

// Each character gives one item, chosen with a look at the next one: "*.txt" becomes DosStar and
// the literals of ".txt", since a "t" follows the dot, while "*." becomes DosStar and DosDot.
std::vector<MaskItem> compileMask(const QString& mask)
{
    std::vector<MaskItem> items;
    if (mask == QLatin1String("*.*")) {
        items.push_back({ MaskToken::Star, {} });
        return items;
    }
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        const QChar next = i + 1 < mask.size() ? mask[i + 1] : QChar();
        if (c == u'?')
            items.push_back({ MaskToken::DosQm, {} });
        else if (c == u'*')
            items.push_back({ next == u'.' ? MaskToken::DosStar : MaskToken::Star, {} });
        else if (c == u'.' && (next.isNull() || next == u'?' || next == u'*'))
            items.push_back({ MaskToken::DosDot, {} });
        else
            items.push_back({ MaskToken::Literal, c.toCaseFolded() });
    }
    return items;
}

} // namespace

bool MatchesWindowsMask(const QString& fileName, const QString& mask)
{
    const std::vector<MaskItem> items = compileMask(mask);
    const qsizetype n = fileName.size();
    const qsizetype m = qsizetype(items.size());
    const qsizetype lastDot = fileName.lastIndexOf(u'.');
    // can[p][k]: items from p on match the name from k on.
    std::vector<std::vector<char>> can(size_t(m + 1), std::vector<char>(size_t(n + 1), 0));
    // An exhausted mask matches an exhausted name and nothing else, so an empty mask fits only an
    // empty name.
    can[size_t(m)][size_t(n)] = 1;
    // Filled from the ends backwards, because an entry needs the row of the next item and, for the
    // stars, the entry to its right in its own row. The work stays within mask length times name
    // length, however many stars there are.
    for (qsizetype p = m - 1; p >= 0; --p) {
        const MaskItem& item = items[size_t(p)];
        auto& row = can[size_t(p)];
        const auto& next = can[size_t(p + 1)];
        for (qsizetype k = n; k >= 0; --k) {
            bool ok = false;
            switch (item.token) {
            case MaskToken::Literal:
                ok = k < n && fileName[k].toCaseFolded() == item.c && next[size_t(k + 1)];
                break;
            case MaskToken::Star:
                // Either the star stops here, or it takes this character and stays in force for
                // the next.
                ok = next[size_t(k)] || (k < n && row[size_t(k + 1)]);
                break;
            case MaskToken::DosStar:
                // Any characters but the name's final dot.
                ok = next[size_t(k)] || (k < n && k != lastDot && row[size_t(k + 1)]);
                break;
            case MaskToken::DosQm:
                if (k == n || fileName[k] == u'.')
                    ok = next[size_t(k)];
                else
                    ok = next[size_t(k + 1)];
                break;
            case MaskToken::DosDot:
                // At the end of the name the dot may be absent, so "readme.*" matches "readme".
                if (k == n)
                    ok = next[size_t(k)];
                else
                    ok = fileName[k] == u'.' && next[size_t(k + 1)];
                break;
            }
            row[size_t(k)] = ok ? 1 : 0;
        }
    }
    return can[0][0] != 0;
}

QString FindImageFile(const QString& basePath)
{
    if (basePath.isEmpty())
        return {};
    // The order decides when several exist: with both kort.bmp and kort.png on disk, the .bmp is
    // returned.
    static const char* const extensions[] = { ".jpg", ".jpeg", ".bmp", ".wmf", ".emf", ".png" };
    for (const char* ext : extensions) {
        const QString real = ResolvePath(basePath + QLatin1String(ext));
        // isFile passes over a folder of that name and a link that leads nowhere, and the search
        // goes on with the next extension.
        if (QFileInfo(real).isFile())
            return real;
    }
    return {};
}

QString WindowsFolder()
{
    return QStringLiteral("/etc/");
}

QString SystemFolder()
{
    return QStringLiteral("/usr/lib/");
}

QString TempFolder()
{
    return withSlash(QDir::tempPath());
}

QString LocalAppDataFolder()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}
