/*
 * Makes the widgets that show a layout's texts, shapes and 2 of 5 barcodes at a given number of
 * pixels per millimetre. CreateLayoutControl turns an object into a pixel rectangle and a style or
 * symbol, which the widget keeps and hands to the drawing code when Qt asks for a repaint. The
 * setters store their value and call update, so painting follows later and uses what was set last.
 */
#include "layout/ui/layoutcontrols.h"

#include "layout/compositetext.h"
#include "layout/layoutobjects.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

bool isVertical(int angle)
{
    return angle == 90 || angle == 270;
}

QRect pixelRect(const LayoutRect& rect, double pixelsPerMm)
{
    // Position and size are each rounded to the nearest pixel: 10.2 mm at 4 pixels per mm is 40.8,
    // so 41.
    auto px = [pixelsPerMm](Length l) { return int(std::lround(l.mm() * pixelsPerMm)); };
    return QRect(px(rect.left), px(rect.top), px(rect.width), px(rect.height));
}

} // namespace

RotatedTextControl::RotatedTextControl(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
}

void RotatedTextControl::setAngle(int angle)
{
    if (angle == style_.angle)
        return;
    // Has to be compared before the new angle is stored. Going from 0 to 90 turns a 200x40 control
    // into 40x200, while 90 to 270 keeps its size.
    if (isVertical(angle) != isVertical(style_.angle))
        resize(height(), width());
    style_.angle = angle;
    update();
}

void RotatedTextControl::setText(const QString& text)
{
    text_ = text;
    update();
}

void RotatedTextControl::setTextStyle(const RotatedTextStyle& style)
{
    style_ = style;
    update();
}

void RotatedTextControl::setWordWrap(bool on)
{
    if (on == wordWrap_)
        return;
    wordWrap_ = on;
    update();
}

void RotatedTextControl::setRecord(const LayoutLine& record)
{
    record_ = record;
    // These three fields overwrite what setTextStyle stored, and setTextStyle replaces them in
    // turn, so the later call counts.
    style_.wrapKey = record.value(QStringLiteral("wwp")) == QLatin1String("1");
    style_.valKey = record.value(QStringLiteral("val"));
    style_.lineSpacingKey = record.value(QStringLiteral("lsp"));
    update();
}

void RotatedTextControl::assign(const RotatedTextControl& other)
{
    setGeometry(other.geometry());
    text_ = other.text_;
    // Saved first because the whole style is overwritten next. The five fields restored below stay
    // this control's own, as does its record.
    const RotatedTextStyle keep = style_;
    style_ = other.style_;
    style_.opacity = keep.opacity;
    style_.layout = keep.layout;
    style_.wrapKey = keep.wrapKey;
    style_.valKey = keep.valKey;
    style_.lineSpacingKey = keep.lineSpacingKey;
    update();
}

int RotatedTextControl::lineHeight() const
{
    // Depends on the font alone, not on the text or its line spacing, and is rounded up so that no
    // part of a pixel is lost.
    return int(std::ceil(QFontMetricsF(style_.font).boundingRect(QStringLiteral("ABC")).height()));
}

void RotatedTextControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawRotatedText(&painter, style_, rect(), text_);
}

ShapeControl::ShapeControl(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void ShapeControl::setShapeStyle(const ShapeStyle& style)
{
    style_ = style;
    update();
}

void ShapeControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawShape(&painter, style_, rect(), ShapeDrawing::Inset);
}

Barcode2of5Control::Barcode2of5Control(QWidget* parent)
    : QWidget(parent)
{
    resize(symbol_.size());
}

void Barcode2of5Control::setSymbol(const Interleaved2of5& symbol)
{
    symbol_ = symbol;
    resize(symbol_.size());
    update();
}

void Barcode2of5Control::paintEvent(QPaintEvent*)
{
    if (!isVisible())
        return;
    QPainter painter(this);
    // A copy is fitted to the widget, so painting leaves the size stored in symbol_ as it was.
    Interleaved2of5 sized = symbol_;
    sized.setSize(size());
    sized.draw(&painter, 0, 0);
}

// Gives null for other kinds of object. A parent deletes its children, so with one given the
// caller must release the pointer or let it go before the parent does.
std::unique_ptr<QWidget> CreateLayoutControl(const LayoutObject& object, double pixelsPerMm, QWidget* parent)
{
    if (const TextObject* text = object.as<TextObject>()) {
        auto control = std::make_unique<RotatedTextControl>(parent);
        control->setGeometry(pixelRect(text->rect, pixelsPerMm));
        control->setTextStyle(RotatedTextStyleOf(*text, pixelsPerMm));
        QString caption = text->dataText ? QLatin1Char('{') + DataFieldList().toDisplay(text->data) + QLatin1Char('}') : text->data;
        if (IsCompositeText(caption))
            caption = DecodeSpecialText(caption);
        // In a word-wrapped text the character 0xFF stands for a line break.
        if (text->wordWrap)
            caption.replace(QChar(0xFF), QLatin1String("\r\n"));
        control->setText(caption);
        control->setRecord(object.line());
        return control;
    }
    if (const ShapeObject* shape = object.as<ShapeObject>()) {
        auto control = std::make_unique<ShapeControl>(parent);
        control->setGeometry(pixelRect(shape->rect, pixelsPerMm));
        control->setShapeStyle(ShapeStyleOf(*shape, pixelsPerMm));
        return control;
    }
    if (const Barcode2of5* bar = object.as<Barcode2of5>()) {
        auto control = std::make_unique<Barcode2of5Control>(parent);
        Interleaved2of5 symbol;
        // The digit count first: the text is checked against it.
        symbol.setMaxDigits(bar->maxDigits);
        // The bars are scaled relative to 4 pixels per mm, so 8 pixels per mm gives a scale of 2.
        symbol.setThickBar(bar->thickBar.editorPixels(pixelsPerMm / 4.0));
        symbol.setThinBar(bar->thinBar.editorPixels(pixelsPerMm / 4.0));
        symbol.setCheck(bar->check);
        symbol.setOrientation(bar->vertical ? Interleaved2of5::Orientation::Vertical : Interleaved2of5::Orientation::Horizontal);
        symbol.setText(bar->text);
        control->setSymbol(symbol);
        // Comes after setSymbol, which resizes the control to the symbol; the object's own
        // rectangle has to win.
        control->setGeometry(pixelRect(bar->rect, pixelsPerMm));
        return control;
    }
    return nullptr;
}
