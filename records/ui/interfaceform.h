#pragma once
// The visit dialog's entry form drawn by the site as an interface layout
// ("Interface.vmi"): one control per object line in the entry area: fixed
// texts as labels, data fields as input boxes (one line, or multi-line),
// pictures and shapes. Every label and input box carries its field number
// (its "Tag"), by which the dialog finds, fills and reads it.
//
// A layout with a fault (a length or number that does not read, two boxes
// of one field, a line the layout model refuses) is not half built: the
// build stops, the controls made so far are removed, and the caller gets the
// reason to report once and uses its standard grid.
#include <QString>

class QMenu;
class QWidget;

// The caption list: entry n-1 is the caption of person field number n.
bool BuildFormFromLayoutFile(const QString& fileName, QWidget* area, const QString& captions, QMenu* popup,
    QString* error);
// round(mm x 4), halves to even, from a length text with comma or point;
// false for a text that is not a number (an empty text is 0).
bool LayoutTextToPixels(const QString& text, int& pixels);
