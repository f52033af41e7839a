#pragma once
// The designer's background behind the objects: the sheet of a label-sheet
// layout with its label grid, the page of a list layout with its table, or
// a picture. The sheet and the page are drawn here from the settings of
// their properties dialogs, at the designer's zoom.
#include <QImage>
#include <QSize>
#include <QString>

#include "editor/layoutproperties.h"

// The sheet: grey with the grid dotted, the margins shaded and the first
// label, on which the objects are designed, framed in silver.
QImage DrawLabelSheetBackground(QSize card, const LabelSheetSettings& settings, int zoomPercent);
// The page: silver around the white table with its header line, column and
// row lines and texts. The number of rows drawn goes into the settings.
QImage DrawListBackground(QSize card, ListLayoutSettings* settings, int zoomPercent);

// What the background command does with a name: "etik" the sheet, "list"
// the page, empty clears, anything else names a picture (without "bgb_").
enum class BackgroundKind { None, LabelSheet, ListPage, Picture };
BackgroundKind BackgroundKindOf(const QString& name);
QString BackgroundPictureName(const QString& name);
