#pragma once
// Floating windows are kept reachable: a window moved (almost) off a single screen comes back
// into its work area far enough to be grabbed; with more than one screen nothing moves.

#include "platform/win32/types.h"

// The rectangle moved back into the work area, keeping margin pixels of it inside: one that
// ends left of the area by more than margin + 10 comes back so that margin + 10 show, one that
// starts right of the area less margin shows margin; one below shows margin, one above starts
// at the top. The size never changes; with more than one monitor the rectangle stays.
RECT KeepRectOnScreen(const RECT& rect, const RECT& work, int margin, int monitors);
