/*
 * Lets the user choose a folder, and shortens a path until it fits a width. Both browse routines
 * trim the start folder and hand it to pick(), which runs a modal Qt dialog and returns an empty
 * text on cancel; they differ in what the caller then gets. ShortenPath works apart from the
 * picker: it splits the path into drive, folders and name, then cuts from the left until the
 * measured text fits or just the name remains. No state is kept between calls.
 */
#include "folderpicker.h"

#include "foundation/paths.h"
#include "foundation/records.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

namespace {

bool isSeparator(QChar c)
{
    return c == u'\\' || c == u'/';
}

// The picker's choice, or an empty text when it was cancelled.
QString pick(const QString& startFolder, const QString& title, bool newStyle)
{
    QFileDialog dialog(nullptr, title);
    dialog.setObjectName(QStringLiteral("dlgFolderPicker"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::DontUseNativeDialog); // the same picker on every desktop
    dialog.setOption(QFileDialog::ReadOnly, !newStyle);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    const QString start = ResolvePath(startFolder);
    if (!startFolder.isEmpty() && QFileInfo(start).isDir())
        dialog.setDirectory(start);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The dialog has not been shown yet, so it gets its size first; centring depends on the
        // final width and height.
        dialog.adjustSize();
        QRect frame = dialog.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        dialog.move(frame.topLeft());
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return {};
    return AddTrailingBackslash(QDir::cleanPath(chosen.first()));
}

// Replaces the leftmost folder with "...", keeping a leading separator. A marker left by an
// earlier pass is removed first, so markers do not pile up: "\one\two\" becomes "\...\two\" and
// then "\...\". Without a leading separator, "...\" becomes empty.
void cutFirstDirectory(QString& dir, QChar sep)
{
    if (dir.size() == 1 && isSeparator(dir[0])) {
        dir.clear();
        return;
    }
    const bool root = !dir.isEmpty() && isSeparator(dir[0]);
    if (root)
        dir.remove(0, 1);
    if (dir.startsWith(QLatin1String("...")))
        dir.remove(0, 4);
    qsizetype at = -1;
    for (qsizetype i = 0; i < dir.size(); ++i) {
        if (isSeparator(dir[i])) {
            at = i;
            break;
        }
    }
    dir = at >= 0 ? QStringLiteral("...") + sep + dir.mid(at + 1) : QString();
    if (root)
        dir.prepend(sep);
}

} // namespace

QString BrowseForFolder(const QString& startFolder, bool newStyle, QString* folder)
{
    QString start = startFolder;
    if (start.size() > 1 && isSeparator(start.back()))
        start.chop(1);
    const QString chosen = pick(start, QString(), newStyle);
    const QString result = chosen.isEmpty() ? startFolder : chosen;
    if (folder)
        *folder = result;
    return result;
}

bool SelectFolder(QString& folder, const QString& options)
{
    QString start = folder;
    // A drive's root keeps its backslash, and so does "/".
    if (start.size() > 1 && isSeparator(start.back()) && start[start.size() - 2] != u':')
        start.chop(1);
    const QString chosen = pick(start, GetRecordValue(QStringLiteral("Title"), options), false);
    if (chosen.isEmpty())
        return false;
    folder = chosen;
    return true;
}

QString ShortenPath(const QString& path, const QFontMetrics& canvas, int maxWidth)
{
    const QChar sep = path.contains(u'/') && !path.contains(u'\\') ? QChar(u'/') : QChar(u'\\');
    qsizetype split = path.size();
    while (split > 0 && !isSeparator(path[split - 1]))
        --split;
    QString dir = path.left(split);
    const QString name = path.mid(split);
    QString drive;
    if (dir.size() >= 2 && dir[1] == u':') {
        drive = dir.left(2);
        dir.remove(0, 2);
    }
    const QString rootDots = sep + QStringLiteral("...") + sep;
    QString result = path;
    // For "C:\one\two\f.txt" the passes give "C:\...\two\f.txt", "C:\...\f.txt", "...\f.txt" and
    // "f.txt". The name itself is not cut, so the result can still be wider than maxWidth.
    while ((!dir.isEmpty() || !drive.isEmpty()) && canvas.horizontalAdvance(result) > maxWidth) {
        if (dir == rootDots) {
            drive.clear();
            dir = QStringLiteral("...") + sep;
        } else if (dir.isEmpty()) {
            drive.clear();
        } else {
            cutFirstDirectory(dir, sep);
        }
        result = drive + dir + name;
    }
    return result;
}
