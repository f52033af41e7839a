#pragma once
// The pictures of the field property types (index n-1 for type n), the
// person-number results (kMarkerOdd, kMarkerEven) and the neutral marker
// (index 0 doubles as it), drawn once.
#include <QPixmap>

QPixmap PropertyIcon(int index, int size = 16);
