/*
 * Builds the paths of a person's attachments, photo and signature from an id, and returns an empty
 * string when the id or file name is not a plain name. Attachment paths are also checked on disk
 * after links are resolved, whereas image paths are only composed. Callers must therefore test for
 * an empty result, and for images also whether the file exists.
 */
#include "attachments.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Refuses both kinds of slash on every platform, and the colon of drive letters. Dots inside a
// name are allowed, so "a..b" passes while ".." does not.
bool plainName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(u'\\')
        && !name.contains(u':') && !name.contains(QChar(0));
}

} // namespace

QString AttachmentFolder(const QString& attachmentRoot, const QString& personId)
{
    const QString id = personId.trimmed();
    if (!plainName(id) || attachmentRoot.isEmpty())
        return QString();
    return QDir(attachmentRoot).filePath(id) + u'/';
}

QString AttachmentPath(const QString& attachmentRoot, const QString& personId, const QString& fileName)
{
    const QString folder = AttachmentFolder(attachmentRoot, personId);
    if (folder.isEmpty() || !plainName(fileName))
        return QString();
    const QFileInfo file(folder + fileName);
    // A link inside the folder may still point out of it.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // The added "/" keeps a neighbour from matching: for folder "/a/12", a link to "/a/123/x"
    // starts with "/a/12" but not with "/a/12/". The canonical path is empty for a missing folder,
    // which is refused too.
    if (!file.isFile() || canonicalFolder.isEmpty()
        || !file.canonicalFilePath().startsWith(canonicalFolder + u'/'))
        return QString();
    return file.absoluteFilePath();
}

bool IsExecutableAttachment(const QString& path)
{
    static const QStringList kRun = { QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"),
        QStringLiteral("cmd"), QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("pif"),
        QStringLiteral("lnk"), QStringLiteral("vbs"), QStringLiteral("vbe"), QStringLiteral("js"),
        QStringLiteral("jse"), QStringLiteral("wsf"), QStringLiteral("wsh"), QStringLiteral("ps1"),
        QStringLiteral("hta"), QStringLiteral("cpl"), QStringLiteral("jar"), QStringLiteral("sh"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run") };
    const QFileInfo file(path);
    // Only the part after the last dot counts, in lower case: "list.pdf.EXE" gives "exe".
    return kRun.contains(file.suffix().toLower()) || file.isExecutable();
}

QStringList AttachmentFiles(const QString& attachmentRoot, const QString& personId)
{
    const QString folder = AttachmentFolder(attachmentRoot, personId);
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

namespace {

// The id is checked before the prefix is added; otherwise ".." with prefix "s" would pass as
// "s..".
QString personImage(const QString& folder, const QString& prefix, const QString& personId)
{
    const QString id = personId.trimmed();
    if (folder.isEmpty() || !plainName(id))
        return QString();
    return QDir(folder).filePath(prefix + id + QStringLiteral(".jpg"));
}

} // namespace

QString PersonPhotoFile(const QString& photoFolder, const QString& personId)
{
    return personImage(photoFolder, QString(), personId);
}

QString PersonSignatureFile(const QString& photoFolder, const QString& personId)
{
    return personImage(photoFolder, QStringLiteral("s"), personId);
}
