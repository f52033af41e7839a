#pragma once
// The small routines that turn layout values into device geometry: decimal
// texts in either separator, fonts from an object's keys, the run of grouped
// texts, placing preview controls from their line, and a few text helpers.
// Rounding is to the nearest integer with halves to even everywhere.
#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class Layout;
class LayoutLine;
class QPainter;
struct PrintJob;

// A decimal text with "," or "."; empty gives 0; anything else that is no
// number throws LayoutError.
double ParseLayoutDecimal(const QString& text);
int MmToQuarterMm(const QString& text);
// An integer key of a layout line; anything else throws LayoutError naming
// the key.
int LayoutInteger(const QString& text, const char* key);
// A Windows colour value (red in the low byte).
QColor WindowsColour(int value);
// Rounded to the nearest integer, halves to even.
int RoundPx(double value);

// Sets the painter's font from fnm, fsp or fsz and fst of the line at the
// job's density and zoom. A missing or non-integer fst is a faulty layout
// (LayoutError).
void ApplyObjectFont(const LayoutLine& line, QPainter& painter, const PrintJob& job);
int CanvasAscent(const QPainter& painter);
// The text's advance width in the painter's font.
int CanvasTextWidth(const QPainter& painter, const QString& text);

// Where the text of line index starts when it belongs to a text group: x (and
// y, to the group's baseline) in device pixels, the members before it showing
// the job's record. y keeps the caller's value for the group's first member.
void GroupTextPosition(int& x, int& y, int index, const Layout& layout, double dxMm, double dyMm,
    QPainter& painter, const PrintJob& job);

// A control's size shrunk to its picture's proportions.
QSize FitImageAspect(const QSize& controlSize, const QSize& pictureSize, double boxRatio);

// ASCII lower-casing only: "Ö" and "ö" stay apart, as the engine has always
// matched value and picture names.
QString AsciiLower(const QString& text);
QString ReplaceAllExact(const QString& find, const QString& replacement, const QString& text);
int CountItems(const QString& text, const QString& separator);
