#pragma once
// What the print tests read back from their output: PDF pages turned into
// pixels with pdftoppm, page sizes and counts from pdfinfo, text with
// pdftotext, and a tolerant comparison of two renderings.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "printqueue.h"

namespace PrintTest {

inline QString run(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    const bool done = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
    if (ok)
        *ok = done;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Page 1 (or the given page) of a PDF at dpi, as pixels.
inline QImage rasterize(const QString& pdf, int dpi, int page = 1)
{
    QTemporaryDir dir;
    const QString prefix = dir.filePath(QStringLiteral("page"));
    bool ok = false;
    run(QStringLiteral("pdftoppm"),
        { QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix },
        &ok);
    return ok ? QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB888) : QImage();
}

struct PdfInfo {
    int pages = 0;
    QSizeF pagePoints;
};

inline PdfInfo pdfInfo(const QString& pdf)
{
    PdfInfo info;
    const QString text = run(QStringLiteral("pdfinfo"), { pdf });
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    if (const auto m = pages.match(text); m.hasMatch())
        info.pages = m.captured(1).toInt();
    if (const auto m = size.match(text); m.hasMatch())
        info.pagePoints = QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    return info;
}

inline QString pdfText(const QString& pdf)
{
    return run(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-") });
}

// The text of one page.
inline QString pdfPageText(const QString& pdf, int page)
{
    return run(QStringLiteral("pdftotext"),
        { QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
            QString::number(page), pdf, QStringLiteral("-") });
}

// Every word of a PDF with its page (from 1) and upper left corner in points.
struct PdfWord {
    QString text;
    int page = 0;
    double x = 0;
    double y = 0;
};

inline QList<PdfWord> pdfWords(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), { QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    QList<PdfWord> words;
    int page = 0;
    const QRegularExpression tag(QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(3);
        text.replace(QLatin1String("&amp;"), QLatin1String("&")).replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&quot;"), QLatin1String("\""));
        words.append({ text, page, m.captured(1).toDouble(), m.captured(2).toDouble() });
    }
    return words;
}

// The smallest rectangle holding every pixel darker than near-white.
inline QRect inkBounds(const QImage& image)
{
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) < 230 || qGreen(p) < 230 || qBlue(p) < 230) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The share of pixels (over the common area) that have no pixel of a close
// colour (within 64 in every channel) in the other rendering within two
// pixels, counted both ways. Anti-aliasing, hinting and sub-pixel placement
// differ between devices by a pixel or two and stay far below one percent;
// a missing, moved or recoloured object shows as percents.
inline double differingShare(const QImage& a, const QImage& b)
{
    const int w = qMin(a.width(), b.width());
    const int h = qMin(a.height(), b.height());
    if (w <= 0 || h <= 0)
        return 1;
    const auto close = [](QRgb p, QRgb q) {
        return qAbs(qRed(p) - qRed(q)) <= 64 && qAbs(qGreen(p) - qGreen(q)) <= 64 && qAbs(qBlue(p) - qBlue(q)) <= 64;
    };
    const auto unmatched = [&](const QImage& from, const QImage& in) {
        qint64 count = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QRgb p = from.pixel(x, y);
                bool found = false;
                for (int dy = -2; dy <= 2 && !found; ++dy) {
                    for (int dx = -2; dx <= 2 && !found; ++dx) {
                        const int qx = x + dx;
                        const int qy = y + dy;
                        found = qx >= 0 && qy >= 0 && qx < w && qy < h && close(p, in.pixel(qx, qy));
                    }
                }
                count += found ? 0 : 1;
            }
        }
        return count;
    };
    return double(unmatched(a, b) + unmatched(b, a)) / (2.0 * qint64(w) * h);
}

// Compares the inked parts of two renderings, each cut to its own ink.
inline double differingInk(const QImage& a, const QImage& b)
{
    return differingShare(a.copy(inkBounds(a)), b.copy(inkBounds(b)));
}

} // namespace PrintTest
