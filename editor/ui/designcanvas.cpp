#include "editor/ui/designcanvas.h"

#include "editor/designcontroller.h"
#include "layout/compositetext.h"
#include "layout/objectediting.h"
#include "printing/engine.h"
#include "printing/layoutreader.h"
#include "printing/renderer.h"

#include <QMouseEvent>
#include <QPainter>

DesignCanvas::DesignCanvas(DesignController* controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("pCard"));
    setMouseTracking(true);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateSize();
}

void DesignCanvas::updateSize()
{
    const QSize size = controller_->document().cardSize().expandedTo(QSize(1, 1));
    if (this->size() != size)
        resize(size);
    setFixedSize(size);
}

namespace {

// A text of several parts shows its editor form on the card ("Hej {Enamn[DB]}"),
// as the thumbnail output draws every text as it is stored.
LayoutObject shownObject(const LayoutObject& object, const DataFieldList& fields)
{
    const TextObject* text = object.as<TextObject>();
    if (!text || !IsCompositeText(text->data))
        return object;
    TextObject shown = *text;
    shown.dataText = false;
    shown.data = EditorTextOf(*text, fields);
    LayoutObject out = object;
    out.update(shown);
    return out;
}

} // namespace

Layout DesignCanvas::shownLayout() const
{
    DesignDocument shown = controller_->document();
    const double zoom = shown.zoom();
    for (const DesignObject& o : controller_->document().objects()) {
        if (o.id == controller_->current() && controller_->placing() && !controller_->placingShown())
            shown.remove(o.id);
        else
            shown.setObject(o.id, shownObject(WithEditorRect(o.object, o.rect, zoom), controller_->fields()), true);
    }
    return shown.toLayout();
}

void DesignCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (background_) {
        const QImage behind = background_();
        if (!behind.isNull())
            painter.drawImage(0, 0, behind);
    }
    const double zoom = controller_->zoom();
    // The renderer at 10 pixels per millimetre, scaled to the card's 4 x
    // zoom, as for a thumbnail: data texts show their fields, barcodes their
    // test data, objects that are not printed are drawn too.
    painter.save();
    painter.scale(0.4 * zoom, 0.4 * zoom);
    DrawOptions options;
    options.output = OutputThumbnail;
    options.dpi = 254;
    try {
        draw(painter, shownLayout(), QStringList(), options);
    } catch (const LayoutError&) {
        // A line that does not read is left out of the picture; the
        // designer still shows and edits the rest.
    }
    painter.restore();
    paintMarks(painter);
}

void PaintGripFrame(QPainter& painter, const QRect& frame, bool first, int number)
{
    const int w = frame.width(), h = frame.height();
    painter.save();
    painter.translate(frame.topLeft());
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, w - 1, h - 1);
    const QColor handle = first ? Qt::black : Qt::gray;
    painter.setPen(Qt::NoPen);
    painter.setBrush(handle);
    painter.drawRect(0, 0, 5, 5);
    painter.drawRect(w - 5, 0, 5, 5);
    painter.drawRect(0, h - 5, 5, 5);
    painter.drawRect(w - 5, h - 5, 5, 5);
    if (first) {
        const int cx = w / 2, cy = h / 2;
        painter.drawRect(cx - 2, 0, 5, 5);
        painter.drawRect(cx - 2, h - 5, 5, 5);
        painter.drawRect(0, cy - 2, 5, 5);
        painter.drawRect(w - 5, cy - 2, 5, 5);
    }
    if (number >= 0) {
        QFont font(QStringLiteral("Small Fonts"));
        font.setPixelSize(8);
        painter.setFont(font);
        const QString text = QStringLiteral(" %1 ").arg(number);
        const QRect box(0, 0, QFontMetrics(font).horizontalAdvance(text), QFontMetrics(font).height());
        painter.fillRect(box, handle);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter.restore();
}

void DesignCanvas::paintMarks(QPainter& painter)
{
    const Selection& s = controller_->selection();
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    for (const QRect& r : s.outlines)
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    for (int i = 0; i < s.size(); ++i)
        PaintGripFrame(painter, s.frames[i].rect, i == 0, ObjectNumber(controller_->document(), s.frames[i].object));
    if (const std::optional<QRect> band = controller_->rubberBand()) {
        painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(*band);
    }
    painter.restore();
}

void DesignCanvas::mousePressEvent(QMouseEvent* event)
{
    controller_->mousePress(event->position().toPoint(), event->button(), event->modifiers());
    setCursor(Qt::CursorShape(controller_->cursorAt(event->position().toPoint())));
    update();
    emit changed();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    controller_->mouseMove(p, event->buttons(), event->modifiers());
    setCursor(Qt::CursorShape(controller_->cursorAt(p)));
    update();
    emit mouseMoved(p);
    if (event->buttons() != Qt::NoButton || controller_->placing())
        emit changed();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    controller_->mouseRelease(event->position().toPoint(), event->button(), event->modifiers());
    setCursor(Qt::CursorShape(controller_->cursorAt(event->position().toPoint())));
    update();
    emit changed();
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    controller_->doubleClick(event->position().toPoint(), event->modifiers());
    update();
    emit changed();
}
