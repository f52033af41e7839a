#pragma once
// The application's style, painting on the calling thread alone. Qt's raster
// engine hands every fill of 96 spans or more (a gradient or a translucent
// colour over 96 pixel rows or more, a translucent line of 96 pixels) to the
// global thread pool in parts and waits for them: on a loaded machine each
// part waits for a free core. The tall scroll bar of a list makes dozens at
// each repaint, and a list's view repaints its scroll bars at every layout
// of its rows, changed or not.
//
// This proxy of the style the application would have otherwise keeps the
// last pictures of each scroll bar and copies the one of the same state
// (a copy is no such fill), and draws a tool bar's background one plain
// rectangle of its paint region at a time, none as tall as 96 rows. The
// pixels are the same as the style's own.
//
// It also keeps the item texts it draws (the titles and row numbers of a
// list's headers, labels, tab and button captions) laid out, per text, font
// and layout direction: a repaint draws the same glyphs at the same places
// without shaping each text again.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QProxyStyle>
#include <QRect>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;
class QStyleOptionSlider;

class SingleThreadPaintStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over the style the application has (its kind, made anew).
    SingleThreadPaintStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
        const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;

    // The parts of the area that the painter paints (the area within its
    // device's clip, a widget's paint region), each a plain rectangle of at
    // most maxRows rows, in the painter's coordinates. None when the area is
    // drawn as it comes: another paint engine than the raster engine, a
    // scaled or rotated painter, a clip of the painter's own, or a device's
    // clip of one rectangle and an area of at most maxRows rows.
    static std::optional<QList<QRect>> rectanglesOf(QPainter* painter, const QRect& area, int maxRows);

    // The scroll bar pictures kept (a test's look at the cache).
    int keptPictures() const { return int(pictures_.size()); }
    // The item texts kept laid out (a test's look at the cache).
    int keptTexts() const { return int(texts_.size()); }

private:
    // What the style draws a scroll bar from.
    struct ScrollBarState {
        QSize size;
        int orientation = 0, minimum = 0, maximum = 0, sliderPosition = 0, sliderValue = 0, singleStep = 0,
            pageStep = 0;
        bool upsideDown = false;
        int state = 0, direction = 0, subControls = 0, activeSubControls = 0, renderHints = 0, format = 0;
        qint64 palette = 0;
        QRgb areaBase = 0; // the base colour of the scroll area around it
        bool operator==(const ScrollBarState&) const = default;
    };
    struct Picture {
        QPointer<const QWidget> widget;
        ScrollBarState state;
        QImage image; // null when the style's picture is not opaque: drawn each time
    };
    bool drawKeptScrollBar(const QStyleOptionSlider& option, QPainter* painter, const QWidget* widget) const;

    mutable QList<Picture> pictures_; // the latest first
    // Whether the style under this one draws an item view's row panel as the
    // common style does (a fill for a selected or an alternate row only),
    // found for the style it was last asked of.
    mutable const QStyle* rowPanelsOf_ = nullptr;
    mutable bool commonRowPanels_ = false;

    // An item text as the painter lays it out: the font (with its device's
    // resolution) and the direction tell it apart.
    struct TextKey {
        QString text;
        QFont font;
        int dpi = 0;
        int direction = 0;
        bool operator==(const TextKey&) const = default;
    };
    friend size_t qHash(const TextKey& key, size_t seed) noexcept
    {
        return qHashMulti(seed, key.text, key.font, key.dpi, key.direction);
    }
    struct LaidOutText {
        std::shared_ptr<QTextLayout> layout;
        qreal width = 0; // the line's natural width
        qreal height = 0; // its ascent and descent
        qreal advance = 0;
    };
    // Draws the text as QPainter::drawText(rect, flags, text) does, from its
    // kept layout; false (nothing drawn) for a text or flags it does not keep.
    bool drawKeptText(QPainter* painter, const QRect& rect, int flags, const QString& text) const;

    mutable QHash<TextKey, LaidOutText> texts_;
};

// Gives the application a SingleThreadPaintStyle over the style it has,
// unless it has one already; before its first window is made.
void UseSingleThreadPaintStyle();
