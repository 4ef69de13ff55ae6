#pragma once
// Page elements made for URLs dropped or pasted into a page.

#include "editor/foundation/drawing/geometry.h"

class THTMLElement;
class TStyledText;
class TURL;

// A new anchor element, sized, for a URL of a page; null for any other URL.
THTMLElement* MakeAnchorElement(TURL* url);

// What a link text needs of the text element that text editing builds; it installs them at
// start-up. Without them no link text is made.
struct TLinkTextServices {
    // A new text element showing the styled text, which it takes.
    THTMLElement* (*NewTextElement)(TStyledText* text) = nullptr;
    // The horizontal and vertical inset of the element's text view.
    TPoint (*GetTextInset)(THTMLElement* element) = nullptr;
    // The width of the element's text, and the height of its first line, as laid out.
    int32_t (*GetTextWidth)(THTMLElement* element) = nullptr;
    int32_t (*GetFirstLineHeight)(THTMLElement* element) = nullptr;
};
void SetLinkTextServices(const TLinkTextServices& services);

// Makes the whole text (its terminator left out) a link to the URL.
void LinkWholeText(TStyledText& text, TURL* url);

// A text element showing a link to the URL: its full text with useURLText set, else its title
// when it has one. The text is in the current script's second font at 12 points, and the
// element is just large enough for it.
THTMLElement* MakeLinkTextElement(TURL* url, int useURLText);
