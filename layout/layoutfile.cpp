/*
 * Moves layouts between files, bytes and Layout values, with the kind of file deciding the path.
 * Reading converts old layouts, takes plain texts as they are, and splits packages into a text and
 * pictures that are paired by order with the named `fim` lines. Saving works on a copy, drops what
 * the kind may not hold, and then gathers the pictures in the same line order. Since a package
 * ties pictures to lines by position only, lines must be removed before pictures are collected or
 * paired. The file functions add path handling and messages around the byte functions.
 */
#include "layout/layoutfile.h"

#include "foundation/codec.h"
#include "foundation/paths.h"
#include "layout/layoutpackage.h"
#include "layout/oldlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kBackgroundPrefix = QStringLiteral("bgb_");

// The fixed-picture lines that pictures pair with, in order.
QList<const LayoutObject*> pictureLines(const Layout& layout, bool fromSecondLine)
{
    // The pointers lead into the layout passed in, which must outlive them and keep its list of
    // lines unchanged meanwhile.
    QList<const LayoutObject*> lines;
    for (qsizetype i = fromSecondLine ? 1 : 0; i < layout.lines().size(); ++i) {
        const LayoutObject& object = layout.lines()[i];
        if (object.line().typ() == QLatin1String("fim") && !object.line().value(QStringLiteral("dat")).isEmpty())
            lines.append(&object);
    }
    return lines;
}

// A missing, unreadable or empty file all give empty bytes, which the callers take as no picture.
QByteArray readFile(const QString& path)
{
    if (path.isEmpty())
        return QByteArray();
    QFile file(ResolvePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// An old layout becomes a plain card layout; what could not be converted is
// named in one issue.
void readOldLayout(const QByteArray& bytes, const OldLayoutPictures& pictures, Layout* layout, QList<LayoutIssue>* issues)
{
    QStringList lines;
    QStringList failed;
    ConvertOldLayout(bytes, pictures, &lines, &failed);
    // The closing CR LF is added only when there are lines; otherwise an empty list would become a
    // layout with one blank line.
    const QString text = lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    *layout = Layout::fromText(text, LayoutFileKind::Card, issues);
    if (issues && !failed.isEmpty())
        issues->append({ 0, QStringLiteral("Vissa saker kunde inte öppnas\r\n") + failed.join(QStringLiteral("\r\n")) });
}

} // namespace

QByteArray FindLayoutPicture(const Layout& layout, const QString& dat, const QString& pictureFolder)
{
    // Carried pictures come first, so a layout keeps its own picture even when a file of that name
    // differs.
    if (layout.hasPicture(dat))
        return layout.picture(dat);
    // The prefix is no part of the file name: `bgb_sky.jpg` is looked up as `sky.jpg` in the
    // folder. If that gives nothing, the full `dat` is tried as a path below.
    if (dat.startsWith(kBackgroundPrefix) && !pictureFolder.isEmpty()) {
        const QByteArray bytes = readFile(QDir(pictureFolder).filePath(dat.mid(kBackgroundPrefix.size())));
        if (!bytes.isEmpty())
            return bytes;
    }
    return readFile(ExpandPath(dat));
}

bool ReadLayoutBytes(const QByteArray& bytes, LayoutFileKind kind, Layout* layout, QList<LayoutIssue>* issues,
    QString* error)
{
    if (kind == LayoutFileKind::Old) {
        // Bytes alone have no file path to find pictures by, so a default is passed;
        // ReadLayoutFile builds one from the path instead.
        readOldLayout(bytes, OldLayoutPictures(), layout, issues);
        return true;
    }
    if (!IsPackageKind(kind)) {
        *layout = Layout::fromText(Cp1252::decode(bytes), kind, issues);
        return true;
    }
    PackageParts parts;
    QStringList warnings;
    if (!SplitLayoutPackage(bytes, &parts, &warnings, error))
        return false;
    // Read into a local value, so the caller's layout stays untouched when the package cannot be
    // split.
    Layout read = Layout::fromText(Cp1252::decode(parts.text), kind, issues);
    if (parts.isPackage) {
        // A fixed picture without a name is never written; in a package it would
        // take another line's picture.
        QList<LayoutObject>& lines = read.lines();
        // Going backwards keeps the remaining indexes valid after a removal. The first line is
        // left alone. Issues already reported keep the line numbers of the text as it was read.
        for (qsizetype i = lines.size() - 1; i >= 1; --i) {
            if (lines[i].line().typ() == QLatin1String("fim") && lines[i].line().value(QStringLiteral("dat")).isEmpty())
                lines.removeAt(i);
        }
        const QList<const LayoutObject*> named = pictureLines(read, true);
        QList<std::pair<QString, QByteArray>> pairs;
        // Pairs go only as far as both lists reach: with 3 pictures and 2 named lines the third
        // picture is dropped and the warning below names both counts.
        for (qsizetype k = 0; k < parts.pictures.size() && k < named.size(); ++k)
            pairs.append({ named[k]->line().value(QStringLiteral("dat")), parts.pictures[k] });
        if (issues && parts.pictures.size() > named.size())
            warnings.append(QStringLiteral("the package holds %1 pictures for %2 picture lines")
                                .arg(parts.pictures.size())
                                .arg(named.size()));
        // addPicture ignores empty bytes, so a placeholder entry leaves its line without a carried
        // picture and FindLayoutPicture goes on to the file. For lines that share a `dat`, the
        // first picture that is not empty stays.
        for (const auto& [dat, picture] : pairs)
            read.addPicture(dat, picture);
    }
    if (issues) {
        for (const QString& warning : warnings)
            issues->append({ 0, warning });
    }
    *layout = std::move(read);
    return true;
}

bool LayoutBytes(const Layout& layout, LayoutFileKind kind, QByteArray* bytes, QString* error, const QString& pictureFolder)
{
    if (kind == LayoutFileKind::Old) {
        if (error)
            *error = QStringLiteral("old layouts are only read");
        return false;
    }
    // All removals below are made in this copy; the layout being edited keeps its lines.
    Layout saved = layout;
    saved.setFileKind(kind);
    // Layout::header only hides these entries from its caller. toText writes lines as they stand,
    // so the keys must be taken out of the line itself.
    if (!KeepsTemplateAndBackSide(kind)) {
        for (LayoutObject& object : saved.lines()) {
            // A header without either key is not set again, so its text stays exactly as it was.
            if (object.kind() == ObjectKind::Header
                && (object.line().has(QStringLiteral("mal")) || object.line().has(QStringLiteral("bak")))) {
                LayoutLine line = object.line();
                line.remove(QStringLiteral("mal"));
                line.remove(QStringLiteral("bak"));
                object.setLine(line);
            }
        }
    }
    if (IsPackageKind(kind)) {
        QList<LayoutObject>& lines = saved.lines();
        // Unnamed picture lines get no entry in the picture list, so leaving them in the text
        // would shift later pictures to the wrong lines for readers that count them.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (lines[i].line().typ() == QLatin1String("fim") && lines[i].line().value(QStringLiteral("dat")).isEmpty())
                lines.removeAt(i);
        }
    }
    // Encoded only after the removals, so that the text and the picture list describe the same
    // lines.
    const QByteArray text = Cp1252::encode(saved.toText());
    if (!IsPackageKind(kind)) {
        *bytes = text;
        return true;
    }
    // A picture that cannot be found keeps its place with an empty entry, so
    // later pictures stay with their own lines; missing ones at the end add nothing.
    QList<QByteArray> pictures;
    for (const LayoutObject* line : pictureLines(saved, false))
        pictures.append(FindLayoutPicture(layout, line->line().value(QStringLiteral("dat")), pictureFolder));
    // Entries A, empty, B, empty become A, empty, B: the gap in the middle must stay to hold B in
    // third place.
    while (!pictures.isEmpty() && pictures.last().isEmpty())
        pictures.removeLast();
    return JoinLayoutPackage(text, pictures, bytes, error);
}

bool ReadLayoutFile(const QString& fileName, Layout* layout, QList<LayoutIssue>* issues, QString* error)
{
    QFile file(ResolvePath(fileName));
    // The kind comes from the name as given; only opening the file needs the resolved path.
    const LayoutFileKind kind = LayoutFileKindOf(fileName);
    if (!file.exists()) {
        if (error)
            *error = kind == LayoutFileKind::Old ? QStringLiteral("Kan inte hitta layout %1").arg(fileName)
                                                 : QStringLiteral("Filen %1 finns inte.").arg(fileName);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (kind == LayoutFileKind::Old) {
        // Old layouts are handled here and not through ReadLayoutBytes, because finding their
        // pictures takes the absolute path of the file.
        readOldLayout(bytes, OldLayoutPictures::forFile(QFileInfo(file).absoluteFilePath()), layout, issues);
        return true;
    }
    // The reason is caught in a local string, so that the file name can be put before it and a
    // null error pointer stays allowed.
    QString reason;
    if (!ReadLayoutBytes(bytes, kind, layout, issues, &reason)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, reason);
        return false;
    }
    return true;
}

bool WriteLayoutFile(const Layout& layout, const QString& fileName, QString* error)
{
    QByteArray bytes;
    const QString path = ResolvePath(fileName);
    // The bytes are complete before the file is opened, so a layout that cannot be packed leaves
    // the disk alone. Background pictures are looked up in the folder of the target file.
    if (!LayoutBytes(layout, LayoutFileKindOf(fileName), &bytes, error, QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    // The order matters: commit runs only after a full write, and it alone replaces the old file.
    // On a failure before that, QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        return false;
    }
    return true;
}
