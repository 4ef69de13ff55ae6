#pragma once
// Where the input method composes in a text: its composition and candidate windows at the
// caret, in the font of the characters there.

#include "editor/foundation/drawing/geometry.h"
#include "platform/win32/window_types.h"

class TText;

// Places the window's composition and candidate windows at the caret, both given in the
// window's coordinates. The composition shows in the font of the character style at the
// insertion point (before it at the end of the text), or in the current script's slot-3 font
// of that size and face when the style's font is not of a double-byte script; it starts one
// ascent above the caret and stays within the area, which the candidates keep clear of.
// Answers 1 when placed, 0 for a window without an input-method context.
int PlaceCompositionWindow(HWND window, const TText& text, long insertion, TPoint caret, const TRect& area);
