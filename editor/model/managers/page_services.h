#pragma once
// What the root and page managers ask of text editing and the shell beyond the element tree:
// whether an input-method composition is open, the drag handler that drops into a page's text,
// and the conversion of pasted page source into page text. Those subsystems install it; without
// it no composition is open, a page drops as any manager does and pasted source stays source.

#include "editor/foundation/urls/url_handle.h"

class TDragHandler;
class THTMLElement;
class TManagerElement;
class TURLHolder;

class TPageServices {
public:
    virtual ~TPageServices() = default;
    virtual int IsCompositionOpen() = 0;
    // A new drag handler for a page manager, which it takes.
    virtual TDragHandler* MakeEmbeddedTextDragHandler(TManagerElement* page) = 0;
    // A new body made from raw page source read against the URL; the caller owns it and deletes
    // the source.
    virtual THTMLElement* MakeWYSIWYGBody(THTMLElement* source, const TURLHandle& documentURL) = 0;

    static TPageServices* Get() { return Slot(); }
    static void Install(TPageServices* services) { Slot() = services; }

private:
    static TPageServices*& Slot() {
        static TPageServices* installed = nullptr;
        return installed;
    }
};
