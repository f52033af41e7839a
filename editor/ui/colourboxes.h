#pragma once
// The designer's colour boxes: combo boxes of "(Ingen)", keypad positions,
// the sixteen named colours and "Välj...", each item with its swatch. The
// custom item keeps its colour as RRGGBB in the box's hint (tool tip). The
// colour values are the stored ones (red in the low byte); kNoColour is none.
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QWidget;

// The named colours' texts of the shape and picture boxes.
QStringList NamedColourItems();
// Fills the box: "(Ingen)" when asked, then extra items, the named colours, "Välj...".
void FillColourBox(QComboBox* box, bool withNone, const QStringList& extraItems = {});

// The seam for the colour dialog (tests script it): the chosen colour, or
// nothing when cancelled.
using ColourChooser = std::function<std::optional<int>(int current, QWidget* parent)>;
void SetColourChooser(ColourChooser chooser);
std::optional<int> ChooseColour(int current, QWidget* parent);

// The colour of the selected item; the "..." item asks the colour dialog
// and keeps the chosen colour (the current one on cancel).
int ComboColour(QComboBox* box, int current);
QString ComboColourHex(QComboBox* box, int current);
int ColourItemIndex(int colour, const QComboBox* box);
void SelectColourItem(QComboBox* box, int colour);
void SelectColourItemHex(QComboBox* box, const QString& rrggbb);
bool IsNoColourItem(const QComboBox* box);
// Repaints the swatch of the custom item from the hint.
void RefreshCustomSwatch(QComboBox* box);
