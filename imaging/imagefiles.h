#pragma once
// The one place where picture files become bitmaps and bitmaps files again.
// Kinds are told by their first bytes, so a file whose extension lies about
// its content still loads; metafiles are drawn through Metafile; everything
// else goes through Qt's image plug-ins. No routine throws: every failure is
// a false result and a sentence in *error, and a damaged or truncated file
// never replaces the caller's picture.
#include "imaging/bitmap.h"
#include "imaging/metafile.h"

#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>

// "bmp", "jpg", "wmf", "emf", "pdf", "tif" or the empty text. The file test
// knows no metafiles; the stream test knows all kinds, compares from
// position 0 and leaves the position at 0.
QString ImageTypeOfFile(const QString& fileName);
QString ImageTypeOfStream(QIODevice* stream);
QString ImageTypeOfBytes(const QByteArray& head, bool withMetafiles);

enum class LoadStage { Starting, Running, Ending };
using LoadProgress = std::function<void(int percent, LoadStage stage)>;

// A picture file of any kind the plug-ins or the metafile reader know, as a
// 24-bit bitmap. A file named for one kind but holding another (a BMP named
// .jpg, a JPEG named .bmp) is loaded by its real kind.
bool LoadPictureAsBitmap(const QString& fileName, QImage* target, QString* error,
    const LoadProgress& progress = {});

// What a picture holder shows: a bitmap, or a metafile kept as vectors.
struct Picture {
    Bitmap bitmap;
    std::shared_ptr<const Metafile> metafile;
    bool isEmpty() const { return bitmap.isEmpty() && !metafile; }
};

// Where a metafile must stay a vector picture (card designs): .wmf and .emf
// load as metafiles, other files as bitmaps. The picture is replaced only on success.
bool LoadPictureOrMetafile(const QString& fileName, Picture* picture, QString* error);

// Any format Qt's plug-ins read (TIFF included when the plug-in is there),
// as a 24-bit bitmap; the capture dialog's second try.
bool LoadPictureWithAnyReader(const QString& fileName, QImage* target, QString* error);

// A JPEG held in memory; the result is the stream's size, 0 when it would not
// decode (the target is then untouched).
qint64 LoadJpegStreamAsBitmap(QImage* target, const QByteArray& jpeg);

// ".jpg" writes a 24-bit JPEG at the quality (0..100), ".bmp" a bitmap;
// every other extension, ".jpeg" and ".png" included, is refused.
bool SaveGraphicToFile(const QImage& graphic, const QString& fileName, int jpegQuality, QString* error);
// Any format Qt's plug-ins write, chosen by the extension, at the writer's
// default quality.
bool SaveImageWithAnyWriter(const QString& fileName, const QImage& image, QString* error);
bool SaveStreamWithAnyWriter(const QString& fileName, const QByteArray& bytes, QString* error);
