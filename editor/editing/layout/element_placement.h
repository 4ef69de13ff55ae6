#pragma once
// Where the line layout puts embedded elements: how far an element reaches above the baseline
// of its line (by its alignment) and the moves that bring each element to its place in the
// lines of a view.

#include <cstdint>

class TEditTextView;
class TGraphicElement;

// The distance from an element's bottom to the baseline when the element names none.
constexpr int32_t kElementDescent = 4;

// The distance from the element's top to its line's baseline: TOP, TEXTTOP, LEFT and RIGHT hang
// from the line's ascent, MIDDLE and ABSMIDDLE centre on the baseline, the rest sit on it.
int32_t ElementAscent(TGraphicElement& element, int32_t lineAscent);

// Moves the embedded elements of lines first .. last of the view to where the lines put them:
// the left at the element's x in its line, the top its ascent above the line's baseline.
void PlaceElements(TEditTextView& view, long first, long last);
