#pragma once
// Page elements made for URLs dropped or pasted into a page.

class THTMLElement;
class TURL;

// A new anchor element, sized, for a URL of a page; null for any other URL.
THTMLElement* MakeAnchorElement(TURL* url);
