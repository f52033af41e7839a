#include "objectpictures.h"

#include "bitmaptransfer.h"
#include "engine.h"
#include "geometry.h"
#include "layoutreader.h"
#include "printeraccess.h"
#include "printvalues.h"
#include "renderer.h"

#include "foundation/paths.h"

#include <QFileInfo>
#include <QPainter>
#include <QTransform>

namespace {

bool loadPicture(QImage& image, const QString& path)
{
    QImage loaded(ResolvePath(path));
    if (loaded.isNull())
        return false;
    image = loaded;
    return true;
}

bool isKind(const QString& kind, const char* name)
{
    return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

QString dataPictureName(const ObjectContext& o)
{
    QString name = LayoutValue(QStringLiteral("dat"), o.line);
    if (o.output != OutputThumbnail && name.left(10).compare(QLatin1String("!!special:"), Qt::CaseInsensitive) == 0)
        return ExpandSpecialText(name);
    const int length = DbFieldNumber(name);
    const qsizetype marker = name.indexOf(QLatin1String("[DB]"), 0, Qt::CaseInsensitive);
    if (marker >= 0)
        name = name.left(marker);
    QString value = PrintValue(name);
    if (length >= 0) {
        bool numeric = false;
        value.toLongLong(&numeric);
        if (value.size() > length)
            value = value.left(length);
        else if (numeric)
            value = value.rightJustified(length, QLatin1Char('0'));
    }
    return value;
}

} // namespace

bool LayoutNeedsShadowPage(const QStringList& lines)
{
    for (const QString& line : lines) {
        if (line.contains(QLatin1String("\tImFx=")) || line.startsWith(QLatin1String("ImFx=")))
            return true;
    }
    return false;
}

void DrawLayoutPicture(ObjectContext& o)
{
    const QString kind = LayoutValue(QStringLiteral("typ"), o.line);
    const QString data = LayoutValue(QStringLiteral("dat"), o.line);
    QImage image;
    if (isKind(kind, "fim")) {
        QString name = data;
        if (ExtractPackageImage(data)) {
            if (!LoadPackageImage(image, data)) {
                ReportPrintProblem(QStringLiteral("Misslyckades att ladda logo.\r\n") + o.line);
                return;
            }
        } else {
            QString path = data;
            if (!FindLayoutImage(path) || !loadPicture(image, path)) {
                ReportPrintProblem(QStringLiteral("Failed to load logo ") + data);
                name.clear();
            } else {
                name = path;
            }
        }
        if (name.isEmpty()) {
            ReportPrintProblem(QStringLiteral("Misslyckades att printa logo.\r\n") + o.line);
            return;
        }
        DrawLayoutImage(o, image, name);
        return;
    }
    const QString variant = LayoutValue(QStringLiteral("knd"), o.line);
    if (variant == QLatin1String("11"))
        return;
    if (variant == QLatin1String("DB")) {
        PumpMessages();
        QString path = dataPictureName(o);
        if (path.isEmpty() || !FindLayoutImage(path) || !loadPicture(image, path))
            return;
        DrawLayoutImage(o, image, path);
        return;
    }
    const bool signature = variant == QLatin1String("41");
    const QImage* holder = signature ? PrintSignature() : PrintPhoto();
    if (holder) {
        image = *holder;
    } else {
        const QString file = signature ? PrintSignatureFile() : PrintPhotoFile();
        if (file.isEmpty() || !loadPicture(image, file))
            return;
    }
    if (image.isNull())
        return;
    DrawLayoutImage(o, image, QString());
}

void DrawLayoutImage(ObjectContext& o, QImage image, const QString& fileName)
{
    const QString kind = LayoutValue(QStringLiteral("typ"), o.line);
    const QString angleText = LayoutValue(QStringLiteral("ang"), o.line);
    int a = angleText.isEmpty() ? 0 : angleText.toInt() + 0;
    a += o.rotation;
    if (a > 270)
        a -= 360;
    const bool keepProportions = !isKind(kind, "fim") || LayoutValue(QStringLiteral("rat"), o.line) != QLatin1String("0");
    if (a != 0)
        image = image.transformed(QTransform().rotate(-a), Qt::SmoothTransformation);
    const QString anchor = LayoutValue(QStringLiteral("pos"), o.line);
    const QRect rect(o.x, o.y, o.w, o.h);
    const bool transparent = !LayoutValue(QStringLiteral("trp"), o.line).isEmpty()
        && LayoutValue(QStringLiteral("trp"), o.line) != QLatin1String("0");
    if (IsPrinterOutput(o.output) && JobState().dibTransfer) {
        if (!BltTBitmapAsDibFitted(o.canvas, rect, image, transparent, anchor, keepProportions))
            ReportPrintProblem(QStringLiteral("Misslyckades BltTBitmapAsDib\r\n") + fileName);
        return;
    }
    if (transparent) {
        QImage masked = image.convertToFormat(QImage::Format_ARGB32);
        masked.setAlphaChannel(image.createMaskFromColor(qRgb(255, 255, 255), Qt::MaskOutColor));
        image = masked;
    }
    if (!DoStrechDraw(o.canvas, rect, image, anchor, keepProportions))
        ReportPrintProblem(QStringLiteral("Misslyckades DoStrechDraw\r\n") + fileName);
}

QString PlesseyCheckCharacters(const QString& text)
{
    Q_UNUSED(text)
    return {};
}

void DrawLayoutBarcode(ObjectContext& o, int type, const QString& text, int angle)
{
    Q_UNUSED(o)
    Q_UNUSED(type)
    Q_UNUSED(text)
    Q_UNUSED(angle)
}
