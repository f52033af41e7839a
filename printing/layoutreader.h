#pragma once
// The print engine's own reader of layout files: layouts of the layout model
// (each line read once by its one tokenizer) from plain and package files,
// each layout carrying the pictures embedded in its package, picture files
// named by a layout, the lengths of a line scaled by a job's zoom, and the
// cache that lets a series of cards read an unchanged layout once.
// A cache key holds the file's modification time and size, so a layout edited
// on disk is read again without anyone clearing the cache. The cache hands out
// copies: what a job does with its layouts never reaches another job.
//
// Number texts that are no numbers throw LayoutError from the scaled keys;
// the card job turns it into the job's error. Missing files are shown through
// ShowPrintProblem, unreadable pictures reported to the job that draws them
// (engine.h).
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include "layout/layout.h"

#include <stdexcept>

// A faulty layout: a number key that is no number, a package whose index does
// not fit its contents.
class LayoutError : public std::runtime_error {
public:
    explicit LayoutError(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    QString message() const { return message_; }

private:
    QString message_;
};

struct PrintJob;
// The program folder with a trailing separator; relative layout paths and the
// "logo" and "dblogo" folders are found under it.
QString EngineFolder();
void SetEngineFolder(const QString& folder);

// A length of the line in millimetres; the position, size and font-height
// keys (top, lft, wid, hei, fsz) are scaled by the zoom (percent; 0 scales
// nothing). Empty reads 0; a text that is no number throws LayoutError.
double LayoutMm(const LayoutLine& line, const QString& key, double zoom);
// The layout read line by line from its texts, each line kept as written.
Layout LayoutOfLines(const QStringList& lines);
// The value of name= in a settings record (TAB-separated name=value), the
// name compared ignoring case.
QString RecordValueNoCase(const QString& name, const QString& record);
QString TabItem(int index, const QString& list);
int TabItemCount(const QString& list);

void LoadLayoutFile(const QString& fileName, Layout& layout);
void LoadLayoutPackage(const QString& fileName, Layout& layout);
bool LoadLayoutText(const QString& fileName, Layout& layout);
// The lines of a layout's data file (name TAB value); false when it cannot be read.
bool LoadValueLines(const QString& fileName, QStringList& lines);

// The picture a layout carries for the dat of a picture line (its store name
// compared ignoring ASCII case); empty when it carries none.
QByteArray LayoutPicture(const Layout& layout, const QString& dat);
// Decodes a carried picture by the name's extension, keeping a metafile as
// vectors (a card design stays sharp). A picture that cannot be decoded is
// reported to the job.
struct Picture;
bool LoadPackagePicture(Picture& picture, const QByteArray& bytes, const QString& name, PrintJob& job);
// The same as a bitmap.
bool LoadPackageImage(QImage& image, const QByteArray& bytes, const QString& name, PrintJob& job);

bool FindLayoutImage(QString& path);
bool FindLayoutImageOrEmpty(QString& path);
QString ResolveLayoutPath(const QString& path);
QString FolderOfFile(const QString& fileName);
// The page of a layout (its template sheet's when it has one) at the zoom.
bool LayoutPageSize(const QString& fileName, double& widthMm, double& heightMm, double zoom);
// Line 0 of a layout read without its pictures. Empty when the file does not exist.
LayoutLine ReadLayoutHeader(const QString& fileName);

// The layouts of a card job: the card, its back side and its template sheet.
struct CardLayouts {
    Layout card;
    Layout back;
    Layout sheet;
    bool hasBack = false;  // the back side the card names exists
    bool hasSheet = false; // the template sheet the card names exists
    // The lines of the layout's data file: its sample values, for a job
    // whose caller gave none (a card printed for a visitor never shows the
    // sample data in the visitor's place). Empty without a data file.
    QStringList sampleValues;
};
// The card file's layouts, each read again only when its file changed.
CardLayouts LoadCardLayouts(const QString& fileName);
void ClearLayoutCache();
// The file name, its modification time and size: what a cached layout is keyed by.
QString LayoutCacheKey(const QString& fileName);
