#pragma once
// The small pictures of the visit list: the status icons of the grid
// (ImLMain), the area overlays (ilArea, ilAreaNotApproved) and the tab icons
// (ilTabs: 0-7 for the built-in tabs, 8 for own tabs, whose black centre
// takes the tab's colour). All 16x16, drawn once.
#include <QColor>
#include <QList>
#include <QPixmap>

// Status icons 0-6; an index outside the list gives a null pixmap.
const QList<QPixmap>& StatusIcons();
QPixmap StatusIcon(int index);
QPixmap AreaPendingIcon();
QPixmap AreaRefusedIcon();

const QList<QPixmap>& TabIcons();
QPixmap TabIcon(int index);
// Icon 8 with its black area around (8, 8) flood-filled with the colour.
QPixmap ColouredOwnTabIcon(const QColor& colour);
// RGB(0,128,255): an own tab's plain look; choosing it stores no colour.
QColor PlainOwnTabColour();
// The icon of a tab key: the built-in icon; for an own tab icon 8 in the
// colour of the colour text (RRGGBB), in the plain colour when it has none or
// it is no colour; a null pixmap for an unknown key.
QPixmap VisitTabIconFor(const QString& key, const QString& colourText);
