/*
 * Keeps a card's layouts, values and pictures in one shared state and paints both sides from it.
 * Building reads the front and, if there is one, the back, and puts a face widget into each panel.
 * Later changes only alter the state and ask the faces to update; each paint then renders its side
 * afresh through the print engine. The faces hold references into that state, so the preview
 * object must outlive their painting.
 */
#include "printing/ui/cardpreview.h"

#include "printing/badgeprint.h"
#include "printing/engine.h"
#include "printing/geometry.h"
#include "printing/layoutreader.h"
#include "printing/printvalues.h"
#include "printing/renderer.h"

#include "layout/layoutfile.h"

#include "foundation/paths.h"

#include <QPainter>
#include <QtMath>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Design pixels per millimetre at 100 %.
constexpr double kDesignPixelsPerMm = 4;

// A default side has an invalid size, which the painting code takes as no card to draw.
struct CardSide {
    Layout layout;
    QSizeF sizeMm;
};

// Both faces refer to this one object, so sides are reassigned in place and not swapped for new
// objects.
struct CardState {
    CardSide front;
    CardSide back;
    QStringList values;
    QImage photo;
    QImage signature;
    // Percent; 0 fits the card into its panel.
    int zoom = 100;
};

// The zoom that fits a card of sizeMm into a box: the design size scaled
// into the box less 4 pixels across and 8 down, less 2 percent.
int FitZoom(const QSize& box, const QSizeF& sizeMm)
{
    const int widthPx = RoundPx(sizeMm.width() * kDesignPixelsPerMm);
    const int heightPx = RoundPx(sizeMm.height() * kDesignPixelsPerMm);
    // A card without a size falls back to 100 percent, as the ratios below would divide by zero.
    if (widthPx <= 0 || heightPx <= 0)
        return 100;
    // The tighter direction wins. Example: 80 x 50 mm is 320 x 200 pixels; in a 324 x 300 box the
    // ratios are 1.46 for height and 1.00 for width, giving 98. The floor of 1 covers boxes too
    // small for the margins.
    return qMax(1, RoundPx(qMin(double(box.height() - 8) / heightPx, double(box.width() - 4) / widthPx) * 100) - 2);
}

// Paints one side of the card from the shared state; nothing is read from
// disk here.
class CardFace : public QWidget {
public:
    CardFace(const CardState& state, const CardSide& side, QWidget* parent)
        : QWidget(parent)
        , state_(state)
        , side_(side)
    {
        // Qt then skips clearing the background, so paintEvent must fill the whole widget itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // The card's size on the panel at the current zoom.
    QSize cardPixels() const
    {
        const int zoom = shownZoom();
        // The design size is rounded to whole pixels before the zoom is applied, just as FitZoom
        // does, so both work from the same base.
        return QSize(RoundPx(zoom / 100.0 * RoundPx(side_.sizeMm.width() * kDesignPixelsPerMm)),
            RoundPx(zoom / 100.0 * RoundPx(side_.sizeMm.height() * kDesignPixelsPerMm)));
    }

    int shownZoom() const
    {
        // Both sides take the front's fitted zoom, so they show at one scale.
        return state_.zoom > 0 ? state_.zoom : FitZoom(size(), state_.front.sizeMm);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (side_.sizeMm.isEmpty())
            return;
        const QSize pixels = cardPixels();
        if (pixels.isEmpty())
            return;
        QImage card(pixels, QImage::Format_RGB32);
        card.fill(Qt::white);
        // Whole dots per inch: rounded up, so that full-width objects reach
        // the card's right edge.
        drawCard(card, qMax(10, qCeil(pixels.width() / side_.sizeMm.width() * 25.4)));
        // A card larger than the face is pinned to the top left corner, and what reaches past the
        // right and bottom is clipped.
        const QPoint origin(qMax(0, (width() - card.width()) / 2), qMax(0, (height() - card.height()) / 2));
        painter.drawImage(origin, card);
        painter.setPen(Qt::darkGray);
        // A one-pixel outline runs one pixel past its rectangle's right and bottom, so this
        // adjustment puts the frame just outside the picture on all four sides.
        painter.drawRect(QRect(origin, card.size()).adjusted(-1, -1, 0, 0));
    }

private:
    // The resolution follows from the zoomed width: an 80 mm card shown 320 pixels wide needs
    // 101.6 dots per inch and is drawn at 102.
    void drawCard(QImage& card, int dpi) const
    {
        PrintRecord record;
        record.values = state_.values;
        record.photo = state_.photo;
        record.signature = state_.signature;
        QPainter painter(&card);
        DrawOptions options;
        options.output = OutputPreview;
        options.dpi = dpi;
        // A layout error must not escape from a Qt event handler. Whatever was drawn before it
        // still reaches the panel.
        try {
            draw(painter, side_.layout, record, options);
        } catch (const LayoutError& e) {
            ShowPrintProblem(e.message());
        }
    }

    const CardState& state_;
    const CardSide& side_;
};

// Reads one side; false when it cannot be shown.
bool readSide(const QString& file, CardSide& side)
{
    side = CardSide();
    QList<LayoutIssue> issues;
    QString error;
    if (!ReadLayoutFile(file, &side.layout, &issues, &error) || side.layout.lines().isEmpty())
        return false;
    const LayoutObject& first = side.layout.lines().first();
    // The card's size comes from the first line, so that must be a valid header. If not, the side
    // is reset to drop the layout already read into it.
    const LayoutHeader* header = first.as<LayoutHeader>();
    if (!header || !first.isValid()) {
        side = CardSide();
        return false;
    }
    side.sizeMm = QSizeF(header->width.mm(), header->height.mm());
    return true;
}

// A panel can be used again by a later build: a widget takes only one layout, so an existing one
// is kept and the new face is added to it.
CardFace* placeFace(const CardState& state, const CardSide& side, QWidget* panel, const char* name)
{
    auto* face = new CardFace(state, side, panel);
    face->setObjectName(QLatin1String(name));
    if (!panel->layout())
        new QVBoxLayout(panel);
    panel->layout()->setContentsMargins(0, 0, 0, 0);
    panel->layout()->addWidget(face);
    return face;
}

class PanelCardPreview : public CardPreview {
public:
    bool build(const QString& layoutFile, QWidget* front, QWidget* back) override
    {
        // Deletion waits for the event loop, so the old faces are hidden at once and do not show
        // beside the new ones.
        for (QPointer<CardFace>* face : { &front_, &back_ }) {
            if (*face) {
                (*face)->hide();
                (*face)->deleteLater();
            }
            *face = nullptr;
        }
        // Emptied before the early returns, so a failed build leaves no old card behind. Values,
        // pictures and zoom are kept and apply to the next card.
        state_.front = CardSide();
        state_.back = CardSide();
        if (back)
            back->hide();
        if (layoutFile.isEmpty() || !front)
            return false;
        const QString file = BadgeLayoutFile(layoutFile);
        if (!readSide(file, state_.front))
            return false;
        front_ = placeFace(state_, state_.front, front, "CardFace");
        // The back side: the file the header names, beside the front.
        const QString backName = state_.front.layout.header().backSide;
        // The back is optional: if its file is absent or unreadable, its panel stays hidden and
        // the build still succeeds.
        if (back && !backName.isEmpty()) {
            const QString backFile = FolderOfFile(file) + backName + QStringLiteral(".vmc");
            if (PathExists(backFile) && readSide(backFile, state_.back)) {
                back_ = placeFace(state_, state_.back, back, "CardBack");
                back->show();
            }
        }
        return true;
    }

    // Only the field values go; the photo and the signature stay on the card.
    void clearValues() override
    {
        state_.values.clear();
        repaint();
    }

    void setField(const QString& cardFieldName, const QString& value) override
    {
        SetPrintValueIn(state_.values, cardFieldName, value);
        repaint();
    }

    QString field(const QString& cardFieldName) const override { return PrintValue(state_.values, cardFieldName); }

    // Any kind other than "41" replaces the photo; "34" is not tested for.
    void setImage(const QString& kind, const QImage& image) override
    {
        (kind == QLatin1String("41") ? state_.signature : state_.photo) = image;
        repaint();
    }

    // -1 keeps the last zoom, 0 fits the card into its panel.
    void zoom(int percent) override
    {
        if (percent >= 0)
            state_.zoom = percent;
        repaint();
    }

    // A face is found by its parent, which placeFace set to the panel. Other panels get an invalid
    // size, which counts as empty.
    QSize cardSize(const QWidget* panel) const override
    {
        for (const CardFace* face : { front_.data(), back_.data() }) {
            if (face && face->parentWidget() == panel)
                return face->cardPixels();
        }
        return QSize();
    }

private:
    // update() only queues a paint, so a run of field changes before the event loop returns is
    // drawn once.
    void repaint()
    {
        for (CardFace* face : { front_.data(), back_.data() }) {
            if (face)
                face->update();
        }
    }

    CardState state_;
    // The panels own the faces; these pointers turn null by themselves when a panel is destroyed
    // first.
    QPointer<CardFace> front_;
    QPointer<CardFace> back_;
};

} // namespace

std::unique_ptr<CardPreview> NewPanelCardPreview()
{
    return std::make_unique<PanelCardPreview>();
}
