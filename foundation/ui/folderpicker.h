#pragma once
// The folder picker and paths shortened to fit a width.
#include <QString>

class QFontMetrics;

// The folder picker, without an owner, centred on the screen and on top, the
// start folder preselected when it exists. The new style lets the user create
// folders; the classic one only picks. Returns (and puts into *folder when
// given) the chosen folder with a trailing separator, or the start folder as
// given when the picker is cancelled.
QString BrowseForFolder(const QString& startFolder, bool newStyle, QString* folder = nullptr);
// The classic picker titled by the options record's "Title"; true and the
// folder (with a trailing separator) on OK, false and the folder unchanged
// otherwise.
bool SelectFolder(QString& folder, const QString& options);

// The path with "..." in place of folders, from the left, until it fits
// maxWidth pixels in the font, as the system's path shortening does: the
// drive and the file name stay as long as they can.
QString ShortenPath(const QString& path, const QFontMetrics& canvas, int maxWidth);
