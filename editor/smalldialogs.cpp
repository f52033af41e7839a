/*
 * Carries the small dialogs' choices as tab-separated strings: one function writes the fields in a
 * fixed order and its partner reads them back by position, so both must change together. It also
 * fits a picture preview into its panel and builds the texts for a missing logo. The functions
 * keep no state between calls.
 */
#include "editor/smalldialogs.h"

#include "layout/layoutunits.h"

#include "foundation/language.h"
#include "foundation/rounding.h"

QString MoveDistanceAnswer(const QString& x, const QString& y, bool copy)
{
    return x + QLatin1Char('\t') + y + QLatin1Char('\t') + (copy ? QStringLiteral("1") : QString());
}

// Reads fields 0 and 1 only; the copy flag in field 2 is left for the caller.
std::optional<QPoint> MoveDistancePixels(const QString& answer, int zoomPercent, QString* error)
{
    const std::optional<int> x = MmTextToPixels(answer.section(QLatin1Char('\t'), 0, 0), zoomPercent);
    const std::optional<int> y = MmTextToPixels(answer.section(QLatin1Char('\t'), 1, 1), zoomPercent);
    // Both fields must parse, or nothing moves. The error text is written only here, so after a
    // success the caller's string keeps its old content.
    if (!x || !y) {
        if (error)
            *error = Translate(QStringLiteral("Enter the distances in millimetres, for example 2,5."),
                QStringLiteral("Ange avstånden i millimeter, till exempel 2,5."));
        return std::nullopt;
    }
    return QPoint(*x, *y);
}

QString PasteFormatsAnswer(const PasteFormats& formats)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1\t") : QStringLiteral("0\t"); };
    return flag(formats.text) + flag(formats.metafile) + flag(formats.bitmap);
}

PasteFormats PasteFormatsOfAnswer(const QString& answer)
{
    // A field past the end reads as empty, so a short or empty answer gives false flags.
    return { answer.section(QLatin1Char('\t'), 0, 0) == QLatin1String("1"),
        answer.section(QLatin1Char('\t'), 1, 1) == QLatin1String("1"),
        answer.section(QLatin1Char('\t'), 2, 2) == QLatin1String("1") };
}

std::optional<QString> PasteAnswerWithoutDialog(const PasteFormats& available)
{
    const int count = int(available.text) + int(available.metafile) + int(available.bitmap);
    if (count == 0)
        return QString();
    if (count == 1)
        return PasteFormatsAnswer(available);
    // No value means that the user has to choose; the empty string above is already a final
    // answer.
    return std::nullopt;
}

QString PasteDialogAnswer(const PasteFormats& available, const PasteFormats& checked)
{
    return PasteFormatsAnswer({ available.text && checked.text, available.metafile && checked.metafile,
        available.bitmap && checked.bitmap });
}

QRect PastePreviewRect(QSize picture, QSize box, QSize panel)
{
    // An empty size would lead to a division by zero below.
    if (picture.isEmpty() || box.isEmpty())
        return QRect(QPoint(0, 0), box);
    const double pictureRatio = double(picture.width()) / picture.height();
    const double boxRatio = double(box.width()) / box.height();
    if (boxRatio > pictureRatio) {
        const int width = int(RoundHalfEven(picture.width() / (double(picture.height()) / box.height())));
        return QRect((panel.width() - (width + 2)) / 2, 0, width, box.height());
    }
    // Picture 40 x 30 in a box of 100 x 100: the height is 30 / (40 / 100) = 75. In a panel 110
    // high the top is (110 - 77) / 2 = 16.
    const int height = int(RoundHalfEven(picture.height() / (double(picture.width()) / box.width())));
    return QRect(0, (panel.height() - (height + 2)) / 2, box.width(), height);
}

QString MissingLogoMessage(const QString& missingPath)
{
    return Translate(QStringLiteral("Can not find logo:"), QStringLiteral("Kan inte hitta logo:")) + QStringLiteral("\r\n")
        + missingPath + QStringLiteral("\r\n\r\n")
        + Translate(QStringLiteral("Enter another path to the logo or cancel."),
            QStringLiteral("Ange annan sökväg till logon eller avbryt."));
}

QString LogoPictureFilter()
{
    return QStringLiteral("All (*.jpg *.jpeg *.bmp *.ico *.emf *.wmf);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;"
                          "Bitmaps (*.bmp);;Icons (*.ico);;Enhanced Metafiles (*.emf);;Metafiles (*.wmf)");
}
