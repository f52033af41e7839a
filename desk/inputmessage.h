#pragma once
// The idle test's view of a Qt input event (see IsUserInputMessage in
// userlist.h): the main window's event filter passes every event through it.
#include "desk/userlist.h"

class QEvent;

// Key and button presses and the wheel by kind; a mouse move with its button
// state as the first parameter and its screen position (y in the high 16
// bits, x in the low) as the second; anything else InputKind::Other.
InputMessage InputMessageOf(const QEvent* event);
