#pragma once
// Windows metafiles (WMF, placeable or not, and EMF) as vector pictures: the
// file is translated to SVG once (libwmf for WMF, libemf2svg for EMF) and
// drawn by QtSvg at any size, so a card design stays sharp on the printer.
#include "imaging/bitmap.h"

#include <QByteArray>
#include <QPainter>
#include <QString>

#include <memory>

class QSvgRenderer;

class Metafile {
public:
    enum class Kind { Wmf, Emf };

    ~Metafile();
    // A metafile is told by its first bytes; a file that is neither gives an
    // error and no metafile.
    static std::shared_ptr<const Metafile> fromBytes(const QByteArray& bytes, QString* error);
    static std::shared_ptr<const Metafile> fromFile(const QString& fileName, QString* error);
    // Whether the bytes start like a WMF or EMF.
    static bool looksLikeMetafile(const QByteArray& bytes);

    Kind kind() const { return kind_; }
    // The picture's own size in pixels (96 per inch), never empty.
    QSize size() const;
    void draw(QPainter* painter, const QRectF& target) const;
    // The picture stretched over a white 24-bit bitmap of the size.
    QImage toBitmap(QSize size) const;

private:
    Metafile() = default;
    Kind kind_ = Kind::Wmf;
    QSize size_;
    std::unique_ptr<QSvgRenderer> renderer_;
};

// The size a metafile W x H gets inside a box, keeping its aspect ratio.
QSize MetafileFitSize(QSize metafile, QSize box);

// The metafile rasterised to fit the control's box (height by width with the
// swap flag, for objects turned by 90 or 270 degrees); its blank background,
// the bottom-left pixel, is made the transparent colour.
bool LoadMetafileIntoImage(QSize controlSize, const QString& fileName, bool swap, Bitmap* out, QString* error);
bool LoadMetafileStreamIntoImage(QSize controlSize, const QByteArray& bytes, bool swap, Bitmap* out, QString* error);

// The picture stretched into a new 24-bit bitmap of the size (0 meaning the
// picture's own width or height); its bottom-left pixel is the transparent colour.
Bitmap StretchImageToBitmap(int width, int height, const QImage& picture);
