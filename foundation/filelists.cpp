/*
 * Finds files by folder and Windows mask and turns them into names, detail rows, counts and
 * display texts, and sets file times, makes names and folders and copies files. The listings run
 * through masksOf, which splits the mask list, and matching, which reads one folder and filters
 * its entries; listInto and listDetailsInto then append what was found. Disk access goes through
 * ResolvePath, while the texts handed back keep the folder as the caller spelled it. The listing
 * helpers do not clear their target, so each public routine decides whether old entries stay.
 * FileList is one shared list that the next listing may overwrite, and the icon names are a second
 * shared table with its own mutex.
 */
#include "filelists.h"

#include "codec.h"
#include "datetext.h"
#include "delphiformat.h"
#include "localesettings.h"
#include "logfile.h"
#include "paths.h"
#include "platform/netshares.h"
#include "prompt.h"
#include "records.h"
#include "system.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>

#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

qsizetype lastSeparator(const QString& path)
{
    // Gives -1 when there is no separator. Callers rely on that: left(sep + 1) is then empty and
    // mid(sep + 1) the whole name, so a bare file name needs no case of its own.
    qsizetype i = path.size() - 1;
    while (i >= 0 && !isSeparator(path[i]))
        --i;
    return i;
}

bool hasWildcards(const QString& name)
{
    return name.contains(u'*') || name.contains(u'?');
}

// The masks of a mask list up to its first empty piece; "*.*" for an empty list.
QStringList masksOf(const QString& masks)
{
    if (masks.isEmpty())
        return { QStringLiteral("*.*") };
    QString rest = masks;
    // With a closing ";" the last mask ends like the others, so the loop has one rule for all.
    // "*.txt;;*.doc" gives only "*.txt", because the empty second piece stops it, and a list that
    // begins with ";" gives no masks at all.
    if (!rest.endsWith(u';'))
        rest += u';';
    QStringList result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype semicolon = rest.indexOf(u';', from);
        if (semicolon < 0)
            break;
        const QString piece = rest.mid(from, semicolon - from);
        if (piece.isEmpty())
            break;
        result << piece;
        from = semicolon + 1;
    }
    return result;
}

// One match: the folder in the caller's spelling for the result texts, and the entry as the disk
// has it for size, dates and real name.
struct Found {
    QString folder; // as given, with a trailing separator
    QFileInfo info;
};

// The entries of folder + mask in name order ignoring case; plain files only
// unless everything is asked for. A mask may carry folders of its own.
QList<Found> matching(const QString& folder, const QString& mask, bool everything = false)
{
    const qsizetype sep = lastSeparator(mask);
    const QString dirGiven = AddTrailingBackslash(folder) + mask.left(sep + 1);
    const QString pattern = mask.mid(sep + 1);
    QList<Found> result;
    if (pattern.isEmpty())
        return result;
    // Only the lookup uses the resolved path. dirGiven stays as it was built, since it goes into
    // Found and from there into the listings.
    QDir dir(ResolvePath(dirGiven));
    if (!dir.exists())
        return result;
    QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot;
    if (everything)
        filters |= QDir::Dirs | QDir::Hidden | QDir::System;
    // The folder is read without name filters and sorted here; the loop below then applies the
    // Windows mask rules, and so keeps the name order.
    const QFileInfoList entries = dir.entryInfoList(filters, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : entries) {
        if (MatchesWindowsMask(info.fileName(), pattern))
            result.append({ dirGiven, info });
    }
    return result;
}

bool folderExists(const QString& folder)
{
    return QFileInfo(ResolvePath(folder)).isDir();
}

QString groupThousands(qint64 number)
{
    // The sign is taken off first so that it is not counted as a digit. Separators go in from the
    // right, which keeps the positions still to come valid: 1234567 gets one at 4, then one at 1.
    // A locale without a separator leaves the digits ungrouped.
    QString digits = QString::number(number < 0 ? -number : number);
    const QChar sep = LocaleSettings::current().thousandSeparator;
    if (!sep.isNull()) {
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
            digits.insert(i, sep);
    }
    return number < 0 ? u'-' + digits : digits;
}

QString dateTimeText(const QDateTime& time)
{
    return FormatDelphiDateTime(QStringLiteral("c"), ToDateTimeValue(time.toLocalTime()));
}

qint64 sizeOf(const QFileInfo& info)
{
    // The size reported for a folder depends on the file system and says nothing of its content,
    // so folders count as 0.
    return info.isDir() ? 0 : info.size();
}

// The detail row; grouped sizes are the formatted listing's.
QString detailRow(const QString& folder, const QFileInfo& info, bool zeroForEmpty, bool grouped)
{
    const qint64 bytes = sizeOf(info);
    // Whole-number division, then one more: 1 and 1023 bytes give 1, 1024 gives 2. An empty file
    // would also give 1, which zeroForEmpty turns into 0.
    const qint64 kb = (zeroForEmpty && bytes == 0) ? 0 : bytes / 1024 + 1;
    const QString size = (grouped ? groupThousands(kb) : QString::number(kb)) + QStringLiteral(" kB");
    return info.fileName() + u'\t' + size + u'\t' + dateTimeText(info.lastModified()) + u'\t'
        + AddTrailingBackslash(folder) + u'\t';
}

enum class Entry { FullName, Name, BaseName };

int listInto(QStringList& list, const QString& folder, const QString& masks, Entry entry)
{
    // Counts what this call adds, not the length of the list, which may hold earlier entries.
    // Clearing is left to the caller.
    int count = 0;
    for (const QString& mask : masksOf(masks)) {
        for (const Found& found : matching(folder, mask)) {
            const QString name = found.info.fileName();
            switch (entry) {
            case Entry::FullName:
                list << found.folder + name;
                break;
            case Entry::Name:
                list << name;
                break;
            case Entry::BaseName:
                list << FileNameOnly(name, false);
                break;
            }
            ++count;
        }
    }
    return count;
}

int listDetailsInto(QStringList& list, const QString& folder, const QString& masks, bool zeroForEmpty,
                    bool grouped)
{
    int count = 0;
    for (const QString& mask : masksOf(masks)) {
        for (const Found& found : matching(folder, mask)) {
            list << detailRow(found.folder, found.info, zeroForEmpty, grouped);
            ++count;
        }
    }
    return count;
}

// The file a name stands for: the first match of a mask, else the resolved name.
QFileInfo firstMatch(const QString& fileName)
{
    const qsizetype sep = lastSeparator(fileName);
    // Wildcards count only after the last separator. The mask search asks for everything, so
    // folders and hidden entries can be the first match too. Without a match the result is an
    // empty QFileInfo, whose exists() is false, and callers test just that.
    if (hasWildcards(fileName.mid(sep + 1))) {
        const QList<Found> found = matching(fileName.left(sep + 1), fileName.mid(sep + 1), true);
        return found.isEmpty() ? QFileInfo() : found.first().info;
    }
    return QFileInfo(ResolvePath(fileName));
}

// An icon's index is its position in names and is handed out to callers, so names may only be
// added at the end. Removing or sorting them would make indexes already given out point to other
// icons.
struct IconNames {
    QMutex mutex;
    QStringList names;
};

IconNames& iconNames()
{
    static IconNames icons;
    return icons;
}

int iconIndex(const QString& name)
{
    IconNames& icons = iconNames();
    // Held over both the search and the append; otherwise two threads could add the same name
    // twice and hand out different indexes for it.
    QMutexLocker lock(&icons.mutex);
    qsizetype index = icons.names.indexOf(name);
    if (index < 0) {
        icons.names << name;
        index = icons.names.size() - 1;
    }
    return int(index);
}

QString typeInfo(const QMimeType& type)
{
    if (!type.isValid())
        return {};
    // Types without an icon name of their own use the generic one of their group. The invalid type
    // has returned already, so it takes no place in the icon table.
    const QString icon = type.iconName().isEmpty() ? type.genericIconName() : type.iconName();
    return QString::number(iconIndex(icon)) + u'\t' + type.comment();
}

QString isoLocal(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

timespec timeSpecOf(TDateTime value)
{
    // UTIME_OMIT makes utimensat leave that time alone; the seconds beside it are then ignored.
    // The value 0 therefore cannot be set as a time.
    if (value == 0)
        return { 0, UTIME_OMIT };
    return { time_t(FromDateTimeValue(value).toSecsSinceEpoch()), 0 };
}

} // namespace

QStringList& FileList()
{
    static QStringList list;
    return list;
}

int ListFiles(const QString& folder, const QString& masks)
{
    // Cleared before the folder is tested, so that an empty folder text does not leave the
    // previous listing in place.
    FileList().clear();
    if (folder.isEmpty())
        return 0;
    return listInto(FileList(), folder, masks, Entry::FullName);
}

int ListFilesByPaths(const QString& paths)
{
    QStringList& list = FileList();
    list.clear();
    QString entries = paths;
    // Both separators become one, and empty pieces are skipped rather than ending the list as they
    // do in masksOf.
    entries.replace(u';', u'\t');
    for (const QString& entry : entries.split(u'\t', Qt::SkipEmptyParts)) {
        // A text without a dot is a folder as a whole (FolderOf), so all of it is listed.
        QString mask = entry.contains(u'.') ? FileNameOnly(entry, true) : QString();
        // Also covers a text with a dot but no file-name part.
        if (mask.isEmpty())
            mask = QStringLiteral("*.*");
        for (const Found& found : matching(FolderOf(entry, true), mask))
            list << found.folder + found.info.fileName();
    }
    return int(list.size());
}

int ListFileNames(const QString& folder, const QString& masks)
{
    // Passes the shared list itself, which ListFileNamesTo clears and fills.
    return ListFileNamesTo(folder, masks, FileList());
}

int ListFileNamesTo(const QString& folder, const QString& masks, QStringList& list)
{
    list.clear();
    if (folder.isEmpty())
        return 0;
    return listInto(list, folder, masks, Entry::Name);
}

int ListFileBaseNames(const QString& folder, const QString& masks)
{
    FileList().clear();
    if (folder.isEmpty())
        return 0;
    return listInto(FileList(), folder, masks, Entry::BaseName);
}

int ListFileBaseNamesEx(const QString& folder, const QString& masks, bool clearFirst)
{
    QStringList& list = FileList();
    if (clearFirst)
        list.clear();
    if (folder.isEmpty())
        return 0;
    // The count is not used, because the result is the length of the whole list, earlier entries
    // included.
    listInto(list, folder, masks, Entry::Name);
    // Entries kept over several calls are shortened at each of them: "a.tar.gz" becomes "a.tar"
    // and, at the next call without clearing, "a". An empty folder text returns before this point
    // and changes nothing.
    for (QString& entry : list)
        entry = StripExtension(entry);
    return int(list.size());
}

int ListFileDetails(const QString& folder, const QString& masks, QStringList* list)
{
    // An empty folder text returns before the list is touched, while a folder that does not exist
    // returns after it was cleared.
    if (folder.isEmpty())
        return 0;
    // Takes the rows when the caller gave no list, so that counting and listing share one path.
    QStringList own;
    QStringList& target = list ? *list : own;
    target.clear();
    if (!folderExists(folder))
        return 0;
    return listDetailsInto(target, folder, masks, true, false);
}

int ListFileDetailsGlobal(const QString& folder, const QString& masks)
{
    FileList().clear();
    if (folder.isEmpty() || !folderExists(folder))
        return 0;
    return listDetailsInto(FileList(), folder, masks, true, false);
}

int ListFileDetailsFormatted(const QString& folder, const QString& masks, QStringList* list)
{
    if (folder.isEmpty() || !folderExists(folder))
        return 0;
    QStringList own;
    QStringList& target = list ? *list : own;
    // The target is not cleared. With three entries in the caller's list and two matches the
    // result is 5; without a list it is 2.
    listDetailsInto(target, folder, masks, false, true);
    return int(target.size());
}

int CountFiles(const QString& folder, const QString& masks)
{
    if (folder.isEmpty())
        return 0;
    // Unlike masksOf, an empty piece does not end the list: "*.a;;*.b" counts both masks here,
    // while a listing stops after the first. A file that fits two masks counts twice, as in the
    // listings.
    const QStringList pieces = masks.isEmpty() ? QStringList { QStringLiteral("*.*") }
                                               : masks.split(u';', Qt::SkipEmptyParts);
    int count = 0;
    for (const QString& mask : pieces)
        count += int(matching(folder, mask).size());
    return count;
}

QString FileDetails(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QString real = ResolvePath(fileName);
    const QFileInfo info(real);
    if (!info.exists())
        return {};
    // The row shows the folder as the caller wrote it. A bare file name has none, so the absolute
    // folder of the file found is used.
    QString folder = fileName.left(lastSeparator(fileName) + 1);
    if (folder.isEmpty())
        folder = info.absolutePath();
    return detailRow(folder, info, false, false);
}

QString FileDateText(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QFileInfo info(ResolvePath(fileName));
    return info.exists() ? dateTimeText(info.lastModified()) : QString();
}

qint64 FileSizeOf(const QString& fileName)
{
    if (fileName.isEmpty())
        return 0;
    const QFileInfo info(ResolvePath(fileName));
    return info.exists() ? sizeOf(info) : 0;
}

QString SizeToKbText(qint64 bytes)
{
    // Rounds where detailRow cuts off, so the two can differ by one: 1536 bytes give 1.5 + 1 = 2.5
    // and so "3 kB" here, but 1 + 1 = 2 in a detail row. 0 bytes give "1 kB".
    const double kb = double(bytes) / 1024.0 + 1.0;
    return groupThousands(qint64(std::llround(kb))) + QStringLiteral(" kB");
}

QString FileSizeText(const QString& fileName)
{
    return SizeToKbText(FileSizeOf(fileName));
}

QString ShellFileTypeInfo(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(ResolvePath(path));
    if (!info.exists())
        return {};
    return typeInfo(QMimeDatabase().mimeTypeForFile(info));
}

QString ShellFileTypeInfoByName(const QString& path)
{
    if (path.isEmpty())
        return {};
    // MatchExtension goes by the name and does not open the file, so the file need not exist.
    return typeInfo(QMimeDatabase().mimeTypeForFile(FileNameOnly(path, true), QMimeDatabase::MatchExtension));
}

QString ShellIconName(int index)
{
    IconNames& icons = iconNames();
    // The table can grow on another thread during the lookup, so reading needs the lock too. An
    // index outside the table gives the empty text.
    QMutexLocker lock(&icons.mutex);
    return index >= 0 && index < icons.names.size() ? icons.names[index] : QString();
}

QString FileTimesText(const QString& fileName)
{
    if (fileName.isEmpty())
        return {};
    const QFileInfo info = firstMatch(fileName);
    if (!info.exists())
        return {};
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    return isoLocal(created) + u'\t' + isoLocal(info.lastModified()) + u'\t' + isoLocal(info.lastRead()) + u'\t';
}

bool SetFileTimes(const QString& fileName, TDateTime created, TDateTime modified, TDateTime accessed)
{
    Q_UNUSED(created); // no file system here takes a creation time
    if (fileName.isEmpty())
        return false;
    const QByteArray path = QFile::encodeName(ResolvePath(fileName));
    // Looked up first, so that a missing file gives false even when there is no time to set.
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return false;
    // Reached also when only a creation time was given: it counts as done although nothing is
    // stored.
    if (modified == 0 && accessed == 0)
        return true;
    // utimensat expects the access time first and the modification time second, the reverse of
    // this function's parameters.
    const timespec times[2] = { timeSpecOf(accessed), timeSpecOf(modified) };
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

bool SetFileTimesFromText(const QString& fileName, const QString& times, QString* error)
{
    // All three fields are read before any time is set, so a bad last field leaves the file as it
    // was. Fields that are empty keep the 0 given here.
    TDateTime values[3] = { 0, 0, 0 };
    for (int i = 0; i < 3; ++i) {
        const QString field = TabField(i, times);
        if (field.isEmpty())
            continue;
        if (!TryTextToDateTime(field, values[i], true)) {
            if (error)
                *error = QStringLiteral("'%1' is not a valid date and time").arg(field);
            return false;
        }
    }
    // Cleared once the fields have been read, so false with an empty *error means that the times
    // were understood but could not be set.
    if (error)
        error->clear();
    return SetFileTimes(fileName, values[0], values[1], values[2]);
}

QString SafeFileName(const QString& text, bool allowBackslash)
{
    static const QString forbidden = QStringLiteral("\"*/:<>?|");
    QString result = text;
    // The one place where a dot may stay. "a.b.txt" has length 7, so the dot at 3 stays and the
    // result is "a_b.txt"; in "page.html" the dot is at 4 and not at 5, which gives "page_html".
    // Each replacement is one character for one, so the position holds throughout the loop.
    const qsizetype extensionDot = result.size() - 4;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const QChar c = result[i];
        const int code = Cp1252::byteOf(c);
        const bool bad = c.unicode() < 32 || forbidden.contains(c) || (c == u'\\' && !allowBackslash)
            || (code >= 127 && code <= 144) || (code >= 147 && code <= 159)
            || (c == u'.' && i != extensionDot);
        if (bad)
            result[i] = u'_';
    }
    return result;
}

QString ParentDirectory(const QString& folder)
{
    return ParentFolder(folder);
}

bool FolderExists(const QString& folder)
{
    return !folder.isEmpty() && folderExists(folder);
}

bool ForceFolder(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString real = ResolvePath(folder);
    // mkpath is content when the folder is there already; isDir then confirms that the path really
    // is a folder.
    if (QDir().mkpath(real) && QFileInfo(real).isDir())
        return true;
    ShowText(QStringLiteral("Kan inte skapa katalog \"") + AddTrailingBackslash(folder) + u'"');
    return false;
}

namespace {

// Copies source over target only once the copy is whole; keeps the source's
// last-write time, as a copy in the file manager does.
bool copyReplacing(const QFileInfo& source, const QString& target)
{
    // The partial copy lies beside the target, so the rename stays within one file system and
    // replaces the target in one step.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy refuses to write over an existing file, so the rest of an interrupted copy has
    // to go first.
    QFile::remove(partial);
    if (!QFile::copy(source.absoluteFilePath(), partial))
        return false;
    {
        // The inner block closes the file before it is renamed. A time that cannot be set does not
        // fail the copy.
        QFile copy(partial);
        if (copy.open(QIODevice::ReadWrite))
            copy.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
    }
    // The system's rename replaces an existing target, which QFile::rename would refuse to do.
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace

bool ShellCopyFiles(const QString& files, const QString& destination, bool confirm)
{
    const QStringList entries = files.split(u'\t', Qt::SkipEmptyParts);
    if (entries.isEmpty() || destination.isEmpty())
        return false;
    const QString targetFolder = ResolvePath(destination);
    if (!QDir().mkpath(targetFolder))
        return false;

    // All sources are gathered before the first copy, so a missing plain name stops the call with
    // nothing copied. A mask without matches adds nothing and is no error.
    QList<QFileInfo> sources;
    for (const QString& entry : entries) {
        const qsizetype sep = lastSeparator(entry);
        if (hasWildcards(entry.mid(sep + 1))) {
            for (const Found& found : matching(entry.left(sep + 1), entry.mid(sep + 1)))
                sources << found.info;
            continue;
        }
        const QFileInfo info(ResolvePath(entry));
        if (!info.isFile())
            return false; // the whole operation stops, as the shell's does, before anything is copied
        sources << info;
    }

    bool ok = true;
    for (const QFileInfo& source : sources) {
        const QString target = ResolvePath(AddTrailingBackslash(targetFolder) + source.fileName());
        const QFileInfo existing(target);
        if (existing.exists()) {
            // Canonical paths follow links, so a target that is a link to the source is left alone
            // as well.
            if (existing.canonicalFilePath() == source.canonicalFilePath())
                continue; // a file onto itself
            if (confirm) {
                const int answer = MsgBoxCaptionEx(
                    QStringLiteral("Filen \"%1\" finns redan i %2.\nVill du ersätta den?")
                        .arg(source.fileName(), destination),
                    QString(), MB_YESNOCANCEL | MB_ICONQUESTION, 0);
                if (answer == IDNO)
                    continue;
                // Cancel, or any answer but Yes and No, ends the call; files copied before it stay
                // copied.
                if (answer != IDYES)
                    return false;
            }
        }
        // A failed copy makes the result false, but the remaining files are still tried.
        if (!copyReplacing(source, target))
            ok = false;
    }
    return ok;
}

bool WaitUntilFileFree(const QString& fileName, int seconds)
{
    return WaitForFileAccess(fileName, seconds);
}

QString UniversalFileName(const QString& path)
{
    if (path.startsWith(QLatin1String("\\\\")) || path.isEmpty())
        return path;
    // An empty answer means there is no universal name, and the caller gets its own text back, not
    // the resolved path.
    const QString universal = Platform::UniversalName(ResolvePath(path));
    return universal.isEmpty() ? path : universal;
}
