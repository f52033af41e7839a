#pragma once
// What the visit grid reads of a list to show its first screen.
#include "data/dataset.h"

namespace BenchVisits {

// The rows a screen of the visit grid shows: a grid 1,152 pixels high in the desk's 18-pixel rows.
inline constexpr int kScreenRows = 64;

// Every value of the rows a screen of the grid shows, read as the grid reads
// them (its model asks textAt of each cell it paints); the characters read.
inline qsizetype readScreen(const Dataset& list)
{
    qsizetype characters = 0;
    for (int row = 0; row < qMin(kScreenRows, list.rowCount()); ++row) {
        for (int field = 0; field < list.fieldCount(); ++field)
            characters += list.textAt(row, field).size();
    }
    return characters;
}

} // namespace BenchVisits
