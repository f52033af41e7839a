#pragma once
// The controls that show layout objects on the design surface and in card
// previews: the rotated text, the shape and the Interleaved 2 of 5 barcode.
// Each paints with the headless routine the print engine uses.
#include <QWidget>

#include <memory>

#include "layout/barcode2of5.h"
#include "layout/layoutline.h"
#include "layout/rotatedtext.h"
#include "layout/shapedrawing.h"

class LayoutObject;

class RotatedTextControl : public QWidget {
    Q_OBJECT

public:
    explicit RotatedTextControl(QWidget* parent = nullptr);

    int angle() const { return style_.angle; }
    // Going between a horizontal and a vertical angle swaps width and height.
    void setAngle(int angle);
    QString text() const { return text_; }
    void setText(const QString& text);
    const RotatedTextStyle& style() const { return style_; }
    // The style as a whole; the angle as given, without swapping the size.
    void setTextStyle(const RotatedTextStyle& style);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    // The object record: `wwp`, `val` and `lsp` of the drawing come from it.
    const LayoutLine& record() const { return record_; }
    void setRecord(const LayoutLine& record);
    // Copies place, size, text, alignment, transparency, font, angle (no
    // swap), clipping and spacing; opacity, word wrap, layout and record stay.
    void assign(const RotatedTextControl& other);
    // The height of one line of the font ("ABC").
    int lineHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RotatedTextStyle style_;
    QString text_;
    bool wordWrap_ = false;
    LayoutLine record_;
};

class ShapeControl : public QWidget {
    Q_OBJECT

public:
    explicit ShapeControl(QWidget* parent = nullptr);
    const ShapeStyle& shapeStyle() const { return style_; }
    void setShapeStyle(const ShapeStyle& style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShapeStyle style_;
};

class Barcode2of5Control : public QWidget {
    Q_OBJECT

public:
    explicit Barcode2of5Control(QWidget* parent = nullptr);
    // The symbol's settings; the control takes its size.
    const Interleaved2of5& symbol() const { return symbol_; }
    void setSymbol(const Interleaved2of5& symbol);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Interleaved2of5 symbol_;
};

// The control of a text, shape or 2 of 5 object at a scale (4 pixels per mm
// in the designer at 100 %), placed on parent; none for other kinds.
std::unique_ptr<QWidget> CreateLayoutControl(const LayoutObject& object, double pixelsPerMm, QWidget* parent = nullptr);
