#include "foundation/ui/singlethreadpaintstyle.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextLayout>
#include <QThread>
#include <QTransform>

#include <climits>

namespace {

constexpr int kKeptPictures = 16;
// A fill of fewer rows than the raster engine's threshold of 96 spans.
constexpr int kBandRows = 90;
// Item texts kept laid out; more are dropped at once (a list's titles, row
// numbers and a window's captions come to a few hundred).
constexpr int kKeptTexts = 4000;

// A text drawn as one line of its own characters: no mnemonic, tab, line
// break or length variants, which the painter rewrites before laying out.
bool plainLine(const QString& text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
        case u'\t':
        case u'\n':
        case u'\r':
        case 0x9c:
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
            return false;
        default:
            break;
        }
    }
    return true;
}

QStyle* styleLikeTheApplications()
{
    const QString name = QApplication::style() ? QApplication::style()->name() : QString();
    return name.isEmpty() ? nullptr : QStyleFactory::create(name);
}

// The painter draws unscaled and unturned on a device of the raster engine, without a clip of its own.
bool plainRasterPainter(QPainter* painter)
{
    if (!painter || !painter->isActive() || painter->hasClipping())
        return false;
    const QPaintEngine* engine = painter->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    const QTransform transform = painter->deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == qRound(transform.dx())
        && transform.dy() == qRound(transform.dy());
}

// The device's clip in the painter's coordinates (empty: none).
QRegion deviceClip(QPainter* painter)
{
    const QTransform transform = painter->deviceTransform();
    return painter->paintEngine()->systemClip().translated(-qRound(transform.dx()), -qRound(transform.dy()));
}

// The format of the painter's device when an opaque picture converted to it
// replaces its pixels exactly (eight bits a channel), else Format_Invalid.
QImage::Format copyFormat(QPainter* painter)
{
    const QPaintDevice* device = painter->paintEngine()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return QImage::Format_Invalid;
    switch (const QImage::Format format = static_cast<const QImage*>(device)->format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return format;
    default:
        return QImage::Format_Invalid;
    }
}

bool opaque(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

} // namespace

SingleThreadPaintStyle::SingleThreadPaintStyle() : QProxyStyle(styleLikeTheApplications()) { }

std::optional<QList<QRect>> SingleThreadPaintStyle::rectanglesOf(QPainter* painter, const QRect& area, int maxRows)
{
    if (area.isEmpty() || !plainRasterPainter(painter))
        return std::nullopt;
    const QRegion clip = deviceClip(painter);
    if (clip.rectCount() <= 1 && area.height() <= maxRows)
        return std::nullopt;
    const QRegion visible = clip.isEmpty() ? QRegion(area) : clip & area;
    QList<QRect> parts;
    for (const QRect& part : visible) {
        for (int y = part.top(); y <= part.bottom(); y += maxRows)
            parts << QRect(part.left(), y, part.width(), qMin(maxRows, part.bottom() - y + 1));
    }
    return parts;
}

void SingleThreadPaintStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == CE_ToolBar && option) {
        if (const std::optional<QList<QRect>> parts = rectanglesOf(painter, option->rect, kBandRows)) {
            for (const QRect& part : *parts) {
                painter->save();
                painter->setClipRect(part);
                QProxyStyle::drawControl(element, option, painter, widget);
                painter->restore();
            }
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void SingleThreadPaintStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // A table view asks for the row panel of every cell it paints; a cell
    // neither selected nor of an alternate row has none, and the Fusion style
    // works out its frame and outline colours at each call before it finds so.
    if (element == PE_PanelItemViewRow) {
        if (rowPanelsOf_ != baseStyle()) {
            rowPanelsOf_ = baseStyle();
            commonRowPanels_ = baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0;
        }
        const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        if (commonRowPanels_ && item && !(item->state & State_Selected)
            && !(item->features & QStyleOptionViewItem::Alternate))
            return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void SingleThreadPaintStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
            bar && drawKeptScrollBar(*bar, painter, widget))
            return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

bool SingleThreadPaintStyle::drawKeptScrollBar(
    const QStyleOptionSlider& option, QPainter* painter, const QWidget* widget) const
{
    // An animated scroll bar is drawn as it comes; so is one painted
    // translucent, composed otherwise or on a device of another kind.
    if (!widget || option.rect.isEmpty() || !plainRasterPainter(painter))
        return false;
    const QImage::Format format = copyFormat(painter);
    if (format == QImage::Format_Invalid || painter->opacity() < 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || styleHint(SH_ScrollBar_Transient, &option, widget))
        return false;
    ScrollBarState state;
    state.size = option.rect.size();
    state.orientation = option.orientation;
    state.minimum = option.minimum;
    state.maximum = option.maximum;
    state.sliderPosition = option.sliderPosition;
    state.sliderValue = option.sliderValue;
    state.singleStep = option.singleStep;
    state.pageStep = option.pageStep;
    state.upsideDown = option.upsideDown;
    state.state = int(option.state);
    state.direction = option.direction;
    state.subControls = int(option.subControls);
    state.activeSubControls = int(option.activeSubControls);
    state.renderHints = int(painter->renderHints());
    state.format = int(format);
    state.palette = option.palette.cacheKey();
    if (const QWidget* container = widget->parentWidget(); container
        && qobject_cast<const QAbstractScrollArea*>(container->parentWidget()))
        state.areaBase = container->parentWidget()->palette().color(QPalette::Base).rgba();

    qsizetype found = -1;
    for (qsizetype i = 0; i < pictures_.size();) {
        if (!pictures_.at(i).widget) {
            pictures_.removeAt(i);
            continue;
        }
        if (found < 0 && pictures_.at(i).widget == widget && pictures_.at(i).state == state)
            found = i;
        ++i;
    }
    if (found > 0)
        pictures_.move(found, 0);
    if (found < 0) {
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter picture(&image);
            picture.setRenderHints(painter->renderHints());
            picture.setPen(painter->pen());
            picture.setBrush(painter->brush());
            picture.setFont(painter->font());
            picture.translate(-option.rect.topLeft());
            picture.setBrushOrigin(painter->brushOrigin());
            QProxyStyle::drawComplexControl(CC_ScrollBar, &option, &picture, widget);
        }
        pictures_.prepend({ widget, state, opaque(image) ? image.convertToFormat(format) : QImage() });
        if (pictures_.size() > kKeptPictures)
            pictures_.resize(kKeptPictures);
    }
    const QImage& image = pictures_.first().image;
    if (image.isNull())
        return false;
    // Copied as it stands (the picture is opaque and in the device's format),
    // one plain rectangle of the clip at a time: a clip of several would copy
    // through the engine's spans.
    const std::optional<QList<QRect>> parts = rectanglesOf(painter, option.rect, INT_MAX);
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    if (!parts)
        painter->drawImage(option.rect.topLeft(), image);
    for (const QRect& part : parts.value_or(QList<QRect>())) {
        painter->setClipRect(part);
        painter->drawImage(option.rect.topLeft(), image);
    }
    painter->restore();
    return true;
}

void SingleThreadPaintStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
    bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    // The fusion style draws an item text in the painter's pen or the role's
    // brush, enabled or not: its own steps, with the text from its kept layout.
    // (The layouts are kept for the user-interface thread's painting alone.)
    if (text.isEmpty() || !painter || !painter->isActive() || QThread::currentThread() != thread()
        || baseStyle()->name() != QLatin1String("fusion")) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    const QPen savedPen = painter->pen();
    if (textRole != QPalette::NoRole)
        painter->setPen(QPen(palette.brush(textRole), savedPen.widthF()));
    if (!drawKeptText(painter, rect, flags, text))
        painter->drawText(rect, flags, text);
    painter->setPen(savedPen);
}

bool SingleThreadPaintStyle::drawKeptText(QPainter* painter, const QRect& rect, int flags, const QString& text) const
{
    // One line, left to right, aligned in the rectangle and clipped to it
    // unless it fits; wrapped, justified or tabbed texts are laid out each time.
    // (A label asks for its tabs expanded: a text without tabs has none to expand.)
    constexpr int keptFlags = Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter | Qt::AlignAbsolute
        | Qt::AlignVertical_Mask | Qt::TextSingleLine | Qt::TextDontClip | Qt::TextExpandTabs | Qt::TextShowMnemonic
        | Qt::TextHideMnemonic | Qt::TextForceLeftToRight | Qt::TextForceRightToLeft;
    if ((flags & ~keptFlags) || !plainLine(text))
        return false;
    const Qt::LayoutDirection direction = (flags & Qt::TextForceLeftToRight) ? Qt::LeftToRight
        : (flags & Qt::TextForceRightToLeft)                                ? Qt::RightToLeft
                                                                           : painter->layoutDirection();
    const QFont& font = painter->font();
    // A painter of its own (not a widget's) lays out by the text's first
    // strong character: kept while that reads left to right.
    if (direction == Qt::RightToLeft || (direction == Qt::LayoutDirectionAuto && text.isRightToLeft())
        || font.underline() || font.overline() || font.strikeOut())
        return false;
    if (painter->pen().style() == Qt::NoPen)
        return true; // the painter draws no text without a pen
    int tf = flags;
    if (!(tf & Qt::AlignHorizontal_Mask))
        tf |= Qt::AlignLeft;

    const TextKey key { text, font, painter->device() ? painter->device()->logicalDpiY() : 0, int(direction) };
    auto found = texts_.constFind(key);
    if (found == texts_.cend()) {
        auto layout = std::make_shared<QTextLayout>(text, font);
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        layout->beginLayout();
        QTextLine line = layout->createLine();
        if (line.isValid()) {
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
        }
        layout->endLayout();
        if (layout->lineCount() != 1)
            return false;
        if (texts_.size() >= kKeptTexts)
            texts_.clear();
        found = texts_.insert(
            key, { layout, line.naturalTextWidth(), line.ascent() + line.descent(), line.horizontalAdvance() });
    }
    const LaidOutText& laid = *found;
    const QRectF r(rect);
    qreal yoff = 0;
    qreal xoff = 0;
    if (tf & Qt::AlignBottom)
        yoff = r.height() - laid.height;
    else if (tf & Qt::AlignVCenter)
        yoff = (r.height() - laid.height) / 2;
    if (tf & Qt::AlignRight)
        xoff = r.width() - laid.width;
    else if (tf & Qt::AlignHCenter)
        xoff = (r.width() - laid.width) / 2;
    const bool clip = !(tf & Qt::TextDontClip) && !r.contains(QRectF(r.x() + xoff, r.y() + yoff, laid.width, laid.height));
    if (clip) {
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
    }
    // The line is placed by its advance, trailing spaces and all.
    xoff = 0;
    if (tf & Qt::AlignRight)
        xoff = r.width() - laid.advance;
    else if (tf & Qt::AlignHCenter)
        xoff = (r.width() - laid.advance) / 2;
    laid.layout->lineAt(0).draw(painter, QPointF(r.x() + xoff, r.y() + yoff));
    if (clip)
        painter->restore();
    return true;
}

void UseSingleThreadPaintStyle()
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())
        || qobject_cast<SingleThreadPaintStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new SingleThreadPaintStyle);
}
