#pragma once
// The print engine's own reader of layout files: layouts of the layout model
// (each line read once by its one tokenizer) from plain and package files,
// the pictures embedded in packages, picture files named by a layout, the
// lengths of a line scaled by the job's zoom, and the cache that lets a
// series of cards read an unchanged layout once.
// A cache key holds the file's modification time, so a layout edited on disk
// is read again without anyone clearing the cache.
//
// Number texts that are no numbers throw LayoutError from the scaled keys;
// the card job turns it into the job's error. Missing files and unreadable
// pictures are reported through ReportPrintProblem (engine.h).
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

// The zoom percent of the current job; 0 scales nothing.
double& PrintZoom();
// The program folder with a trailing separator; relative layout paths and the
// "logo" and "dblogo" folders are found under it.
QString EngineFolder();
void SetEngineFolder(const QString& folder);

// A length of the line in millimetres; the position, size and font-height
// keys (top, lft, wid, hei, fsz) are scaled by the job's zoom. Empty reads 0;
// a text that is no number throws LayoutError.
double LayoutMm(const LayoutLine& line, const QString& key);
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

void StorePackageImage(const QString& name, const QByteArray& bytes);
bool ExtractPackageImage(const QString& name);
const QByteArray& ExtractedImage();
// Decodes the extracted picture by the name's extension into image.
bool LoadPackageImage(QImage& image, const QString& name);
// The same keeping a metafile as vectors (a card design stays sharp).
struct Picture;
bool LoadPackagePicture(Picture& picture, const QString& name);
void ClearPackageImages();
// Sets the engine's picture store aside for a drawing that brings its own
// pictures, and puts it back afterwards.
class PackageImageScope {
public:
    PackageImageScope();
    ~PackageImageScope();
    PackageImageScope(const PackageImageScope&) = delete;
    PackageImageScope& operator=(const PackageImageScope&) = delete;

private:
    QByteArray store_;
    QStringList index_;
    QByteArray extracted_;
};

bool FindLayoutImage(QString& path);
bool FindLayoutImageOrEmpty(QString& path);
QString ResolveLayoutPath(const QString& path);
QString FolderOfFile(const QString& fileName);
bool LayoutPageSize(const QString& fileName, double& widthMm, double& heightMm);
// Line 0 of a layout read without its pictures; with an empty name the cached
// card's header. Empty when the file does not exist.
LayoutLine ReadLayoutHeader(const QString& fileName);

struct CardLayoutCache {
    Layout card;
    Layout back;
    Layout sheet;
    QString cardKey;
    QString backKey;
    QString sheetKey;
    QString cardFile;
    bool hasBack = false;  // the back-side file of the last job exists
    bool hasSheet = false; // the template sheet of the last job exists
};
CardLayoutCache& LayoutCache();
void ClearLayoutCache();
// The file name and its modification time: what a cache slot is keyed by.
QString LayoutCacheKey(const QString& fileName);

// Brings the card, back-side and template slots up to date for a card job and
// loads the layout's data file into values. The data file holds a layout's
// sample values: it fills values only when the caller gave none, so a card
// printed for a visitor never shows the sample data in the visitor's place.
void PrepareCardLayouts(const QString& fileName, QStringList& values);
