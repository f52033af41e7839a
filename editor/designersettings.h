#pragma once
// The designer's settings, section "Layout Editor" of the program's
// settings file: the snapping grid and whether objects follow their frames
// during a drag. Read when a designer window is made, never written.
#include <QString>

struct DesignerSettings {
    double gridX = 1, gridY = 1; // millimetres
    bool moveDirect = false;
};

// A missing file or key gives the defaults; a grid of exactly 0 is 1.875 mm.
DesignerSettings ReadDesignerSettings(const QString& settingsFile);
