#include "printing/ui/cardpreview.h"

#include "printing/badgeprint.h"
#include "printing/engine.h"
#include "printing/geometry.h"
#include "printing/layoutreader.h"
#include "printing/printvalues.h"
#include "printing/renderer.h"

#include "layout/layoutfile.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace {

struct CardState {
    Layout layout;
    QSizeF sizeMm;
    QStringList values;
    QImage photo;
    QImage signature;
    int zoom = 0;
};

// Paints the card from the shared state; nothing is read from disk here.
class CardFace : public QWidget {
public:
    CardFace(const CardState& state, QWidget* parent)
        : QWidget(parent)
        , state_(state)
    {
        setObjectName(QStringLiteral("CardFace"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        if (state_.sizeMm.isEmpty())
            return;
        const double fit = qMin((width() - 8) / state_.sizeMm.width(), (height() - 8) / state_.sizeMm.height());
        const double pixelsPerMm = state_.zoom > 0 ? logicalDpiX() / 25.4 * state_.zoom / 100 : fit;
        const int dpi = qMax(10, qRound(pixelsPerMm * 25.4));
        QImage card(qRound(state_.sizeMm.width() * dpi / 25.4), qRound(state_.sizeMm.height() * dpi / 25.4),
            QImage::Format_RGB32);
        card.fill(Qt::white);
        drawCard(card, dpi);
        const QPoint origin((width() - card.width()) / 2, (height() - card.height()) / 2);
        painter.drawImage(origin, card);
        painter.setPen(Qt::darkGray);
        painter.drawRect(QRect(origin, card.size()).adjusted(-1, -1, 0, 0));
    }

private:
    void drawCard(QImage& card, int dpi) const
    {
        // The engine's photo holders and zoom belong to print jobs; they are
        // lent to the preview for this one drawing.
        const double zoom = PrintZoom();
        const bool holders = PrintPhoto() != nullptr;
        if (!holders)
            CreatePrintImages();
        const QImage photo = *PrintPhoto();
        const QImage signature = *PrintSignature();
        *PrintPhoto() = state_.photo;
        *PrintSignature() = state_.signature;
        PrintZoom() = 100;
        QPainter painter(&card);
        DrawOptions options;
        options.output = OutputPreview;
        options.dpi = dpi;
        try {
            draw(painter, state_.layout, state_.values, options);
        } catch (const LayoutError& e) {
            ReportPrintProblem(e.message());
        }
        PrintZoom() = zoom;
        *PrintPhoto() = photo;
        *PrintSignature() = signature;
        if (!holders)
            FreePrintImages();
    }

    const CardState& state_;
};

class PanelCardPreview : public CardPreview {
public:
    bool build(const QString& layoutFile, QWidget* front, QWidget* back) override
    {
        if (face_) {
            face_->hide();
            face_->deleteLater();
        }
        state_.layout = Layout();
        state_.sizeMm = QSizeF();
        if (back)
            back->hide();
        QList<LayoutIssue> issues;
        QString error;
        if (layoutFile.isEmpty() || !front || !ReadLayoutFile(BadgeLayoutFile(layoutFile), &state_.layout, &issues, &error)
            || state_.layout.lines().isEmpty())
            return false;
        const QString header = state_.layout.lines().first().line().text();
        try {
            state_.sizeMm = QSizeF(ParseLayoutDecimal(LayoutValueRaw(QStringLiteral("wid"), header)),
                ParseLayoutDecimal(LayoutValueRaw(QStringLiteral("hei"), header)));
        } catch (const LayoutError&) {
            return false;
        }
        auto* face = new CardFace(state_, front);
        if (!front->layout())
            new QVBoxLayout(front);
        front->layout()->setContentsMargins(0, 0, 0, 0);
        front->layout()->addWidget(face);
        face_ = face;
        return true;
    }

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

    void setImage(const QString& kind, const QImage& image) override
    {
        (kind == QLatin1String("41") ? state_.signature : state_.photo) = image;
        repaint();
    }

    void zoom(int percent) override
    {
        state_.zoom = qMax(0, percent);
        repaint();
    }

private:
    void repaint()
    {
        if (face_)
            face_->update();
    }

    CardState state_;
    QPointer<CardFace> face_;
};

} // namespace

std::unique_ptr<CardPreview> NewPanelCardPreview()
{
    return std::make_unique<PanelCardPreview>();
}

void InstallVisitCardPreview()
{
    static const std::unique_ptr<CardPreview> preview = NewPanelCardPreview();
    VisitCardPreviewScope::install(preview.get());
}
