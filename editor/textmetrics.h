#pragma once
// Measures of a text object in its own font as the canvas draws it (4 pixels
// per millimetre times the zoom): the baseline for alignment, the text's
// width for groups and fitting, the line height for word-wrapped texts.
#include "editor/editorunits.h"
#include "layout/compositetext.h"

struct DesignObject;

// 0 for objects that are not texts.
int TextAscent(const DesignObject& object, double zoom);
int TextWidth(const DesignObject& object, double zoom, const DataFieldList& fields = DataFieldList());
TextMeasure MeasureText(const DesignObject& object, double zoom, const DataFieldList& fields = DataFieldList());
