#pragma once
// The program-wide list of elements that want a periodic tick (animated images, embedded
// controls and plug-ins), which the main frame's animation timer walks one element a tick.

class THTMLElement;

// Appends the element (an element may stand more than once).
void RegisterAnimatedElement(THTMLElement* element);
// Removes the element's first occurrence.
void UnregisterAnimatedElement(THTMLElement* element);
int GetAnimatedElementCount();

// One tick of the cycle: the element at the cycle's index gets its tick (Realize) and the
// index advances; past the last element the index goes back to 0 and no element ticks, so each
// of N elements ticks once every N + 1 ticks.
void AnimateNextElement();
