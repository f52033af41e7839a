/*
 * Translates between clipboard data and layout lines in both directions. For a copy, the lines
 * become one text and their pictures are added as separate formats. For a paste, the offer is
 * examined first, then foreign text or a picture is turned into tab-separated lines with positions
 * in millimetres. Placement is worked out in pixels at the current zoom and converted only when a
 * line is written. Nothing here touches a document; the callers get lines, names or data to use.
 */
#include "editor/designerclipboard.h"

#include "layout/layoutclipboard.h"
#include "layout/layoutunits.h"

#include "foundation/paths.h"
#include "foundation/rounding.h"

#include <QDir>
#include <QFont>
#include <QFontMetrics>

namespace {

QString mm(int pixels, int zoomPercent)
{
    return PixelsToMmText(pixels, zoomPercent);
}

} // namespace

QStringList MetafileMimeTypes()
{
    return { QStringLiteral("image/x-emf"), QStringLiteral("image/emf"), QStringLiteral("image/x-wmf"),
        QStringLiteral("image/wmf") };
}

ClipboardOffer ClipboardOfferOf(const QMimeData* data)
{
    ClipboardOffer offer;
    if (!data)
        return offer;
    // The layout's own text also sets formats.text, so a caller has to look at layoutObjects first
    // to tell it from foreign text.
    if (data->hasText()) {
        const QString text = data->text();
        offer.layoutObjects = text.section(QLatin1Char('\t'), 0, 0) == QLatin1String(kLayoutClipboardMarker);
        offer.formats.text = !text.isEmpty();
    }
    for (const QString& type : MetafileMimeTypes())
        offer.formats.metafile = offer.formats.metafile || data->hasFormat(type);
    offer.formats.bitmap = data->hasImage();
    return offer;
}

bool PasteEnabled(const ClipboardOffer& offer)
{
    return offer.layoutObjects || offer.formats.text || offer.formats.metafile || offer.formats.bitmap;
}

// The text is built first, and if that fails no data is returned at all, not even the pictures.
// The caller owns the result.
std::unique_ptr<QMimeData> CopyMimeData(const QString& source, const QStringList& lines,
    const std::function<QByteArray(const QString& dat)>& findPicture, QString* error)
{
    QString text;
    if (!LayoutClipboardText(source, lines, findPicture, &text, error))
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    // A later picture of the same format replaces an earlier one.
    for (const QString& line : lines) {
        const LayoutLine parsed = LayoutLine::parse(line);
        if (parsed.typ() != QLatin1String("fim") || !findPicture)
            continue;
        const QByteArray bytes = findPicture(parsed.value(QStringLiteral("dat")));
        const QImage picture = QImage::fromData(bytes);
        if (!picture.isNull())
            data->setImageData(picture);
        else if (!bytes.isEmpty() && bytes.startsWith(QByteArray("\x01\x00\x00\x00", 4)))
            data->setData(QStringLiteral("image/x-emf"), bytes);
    }
    return data;
}

QStringList PastedTextLines(const QString& text, const LayoutFont& font, QSize card, int zoomPercent,
    const LineMeasure& measure)
{
    QString normal = text;
    // The pair has to be replaced first, or each Windows line end would become two breaks. One
    // empty part after a final break is then dropped, so "a\nb\n" gives two lines.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList parts = normal.split(QLatin1Char('\n'));
    if (parts.size() > 1 && parts.last().isEmpty())
        parts.removeLast();
    QFont qfont(font.name);
    // Measured at the zoomed size, since the results are converted back at the same zoom. A
    // measure passed in must likewise return zoomed pixels.
    qfont.setPointSizeF(font.points * zoomPercent / 100.0);
    qfont.setBold(font.bold());
    qfont.setItalic(font.italic());
    const QFontMetrics metrics(qfont);
    const LineMeasure size = measure ? measure : [&metrics](const QString& line) {
        return QSize(metrics.horizontalAdvance(line), metrics.height());
    };
    // The stored font size must not depend on the zoom, so it is taken at 100 %: 11 points give 15
    // pixels.
    const int pixelHeight = int(std::lround(font.points * 96.0 / 72.0));
    QStringList lines;
    if (parts.isEmpty())
        return lines;
    // The first line alone sets the shared left edge and the line step. On a 400 x 200 card, a
    // first line of 100 x 19 and three lines in all give left 150 and tops 70, 90 and 110.
    const QSize firstSize = size(parts.first());
    const int left = (card.width() - firstSize.width()) / 2;
    const int top0 = (card.height() - int(parts.size()) * (firstSize.height() + 1)) / 2;
    for (int i = 0; i < parts.size(); ++i) {
        const QSize s = size(parts[i]);
        QString dat = parts[i];
        // A tab separates the fields of a layout line, so one inside the text would cut the text
        // short.
        dat.replace(QLatin1Char('\t'), QLatin1Char(' '));
        lines.append(QStringList { QStringLiteral("typftx"), QStringLiteral("lft") + mm(left, zoomPercent),
            QStringLiteral("top") + mm(top0 + i * (firstSize.height() + 1), zoomPercent),
            QStringLiteral("wid") + mm(s.width(), zoomPercent), QStringLiteral("hei") + mm(s.height() + 1, zoomPercent),
            QStringLiteral("fnm") + font.name, QStringLiteral("fsz") + mm(pixelHeight, 100),
            QStringLiteral("fsp") + FormatGeneral(font.points), QStringLiteral("fst") + QString::number(font.style),
            QStringLiteral("col") + QString::number(font.colour), QStringLiteral("dat") + dat }
                .join(QLatin1Char('\t')));
    }
    return lines;
}

// Both sides are halved together to keep the proportions: 1000 x 600 on a 400 x 300 card goes to
// 500 x 300, then 250 x 150. The second condition ends the loop on a card without area.
QSize FitPastedPicture(QSize picture, QSize card)
{
    QSize size = picture;
    while ((card.width() < size.width() || card.height() < size.height()) && (size.width() > 1 || size.height() > 1))
        size = QSize(int(RoundHalfEven(size.width() / 2.0)), int(RoundHalfEven(size.height() / 2.0)));
    return size;
}

// The shift is added after centring and counts in zoomed pixels, so its millimetres depend on the
// zoom.
QString PastedPictureLine(const QString& storedName, QSize picture, QSize card, int zoomPercent, int shift)
{
    const QSize size = FitPastedPicture(picture, card);
    const int left = (card.width() - size.width()) / 2 + shift;
    const int top = (card.height() - size.height()) / 2 + shift;
    return QStringList { QStringLiteral("typfim"), QStringLiteral("lft") + mm(left, zoomPercent),
        QStringLiteral("top") + mm(top, zoomPercent), QStringLiteral("wid") + mm(size.width(), zoomPercent),
        QStringLiteral("hei") + mm(size.height(), zoomPercent), QStringLiteral("rat1"), QStringLiteral("ang0"),
        QStringLiteral("dat") + storedName }
        .join(QLatin1Char('\t'));
}

// The extension brings its own dot. Gaps are reused: with 1 and 3 present the answer is 2. The
// name is not reserved, so the file must be written before the next call.
QString NextClipImageName(const QString& folder, const QString& extension)
{
    const QDir dir(ResolvePath(folder));
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("ClipImage_%1%2").arg(n).arg(extension);
        if (!dir.exists(name))
            return name;
    }
}
