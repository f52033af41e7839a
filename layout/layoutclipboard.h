#pragma once
// The text that carries layout objects between designer windows, also of
// two desks running side by side, through the system clipboard:
//
//   "LayoutEdit CopyObject" TAB source TAB index FE source CR LF lines... pictures
//
// The index is that of a layout package: the characters of the source line
// and the object lines, then the size of each picture; the pictures follow in
// base64 as MIME writes it (lines of 76 characters). The source identifies
// the copying window, so that pasting into the same window moves the copies
// 2 mm right and down for each repeated paste.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Layout;

inline constexpr const char* kLayoutClipboardMarker = "LayoutEdit CopyObject";

struct LayoutClipboardContent {
    QString source; // the copying window; empty when the text named none
    QStringList lines; // the object lines
    QList<std::pair<QString, QByteArray>> pictures; // `dat` and bytes of the fixed pictures
};

// The clipboard text of lines copied from a window. Pictures for fixed-picture
// lines come from findPicture (by `dat`); a line whose picture is not found
// adds no size. False when the sizes do not fit an index.
bool LayoutClipboardText(const QString& source, const QStringList& lines,
    const std::function<QByteArray(const QString& dat)>& findPicture, QString* text, QString* error);

enum class ClipboardRead { NotLayout, Malformed, Ok };
// NotLayout for a text that does not begin with the marker (nothing is said
// then); Malformed, with the reason, for a text with the marker but no sound index.
ClipboardRead ReadLayoutClipboardText(const QString& text, LayoutClipboardContent* content, QString* error);

// The line with `lft` and `top` each moved by 2 mm x pasteCount.
QString OffsetPastedLine(const QString& line, int pasteCount);

// The paste count of one designer window: repeated pastes of the same lines
// into the window that copied them move further each time.
class PasteState {
public:
    // Counts one paste of these lines and returns the count to offset them by
    // (0 when they come from another window).
    int paste(const LayoutClipboardContent& content, const QString& thisWindow);
    void copied() { count_ = 0; }

private:
    int count_ = 0;
    QStringList lastLines_;
};

// Puts a clipboard text on the system clipboard and takes one from it
// (QtGui; a running application is needed).
void SetSystemClipboardText(const QString& text);
QString SystemClipboardText();
