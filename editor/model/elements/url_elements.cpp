#include "editor/model/elements/url_elements.h"

#include "editor/foundation/urls/url.h"
#include "editor/model/elements/anchor_element.h"

THTMLElement* MakeAnchorElement(TURL* url) {
    if (!url || url->GetType() != 'html')
        return nullptr;
    TAnchorElement* anchor = new TAnchorElement(nullptr);
    anchor->UpdateSize();
    return anchor;
}
