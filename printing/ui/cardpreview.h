#pragma once
// The live picture of a card: a layout read once when it is picked, and
// every typed value, date part and picture drawn into it by the print
// engine's one renderer as it arrives. The visit dialog holds one per
// dialog; each preview keeps its own values.
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

class QWidget;

// The card preview: the print engine draws the layout onto the two panels
// and shows the values it is given.
class CardPreview {
public:
    virtual ~CardPreview() = default;
    // False when the layout cannot be shown; back is shown only for layouts
    // with a back side.
    virtual bool build(const QString& layoutFile, QWidget* front, QWidget* back) = 0;
    virtual void clearValues() = 0;
    virtual void setField(const QString& cardFieldName, const QString& value) = 0;
    // The value the card shows for that field; empty when it was given none.
    virtual QString field(const QString& cardFieldName) const = 0;
    // kind "34" photo, "41" signature.
    virtual void setImage(const QString& kind, const QImage& image) = 0;
    // 0 fits the card into its box.
    virtual void zoom(int percent) = 0;
    // The card's size in pixels on a panel at the current zoom; empty when
    // the panel shows no card.
    virtual QSize cardSize(const QWidget* panel) const = 0;
};

// The preview of the print engine's renderer, drawn onto the panels.
std::unique_ptr<CardPreview> NewPanelCardPreview();
