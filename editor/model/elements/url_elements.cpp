/*
 * Makes elements from URLs: an anchor for a page URL, and a text element that shows a URL's title
 * or text as one link. The text element is built and measured through services installed with
 * SetLinkTextServices. Without all four services, no link text element is made.
 */
#include "editor/model/elements/url_elements.h"

#include <string>

#include "editor/foundation/urls/url.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/anchor_element.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/html/attribute.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/styled_text.h"

namespace {

// Empty until SetLinkTextServices copies services in.
TLinkTextServices gServices;

constexpr int16_t kLinkTextPoints = 12;
// Room for the text laid out before it is measured.
constexpr int32_t kLayoutRoom = 30000;
// Below the line, for the link's underline.
constexpr int32_t kExtraHeight = 4;

}  // namespace

// Marks the text as one link: a bundle whose HREF holds a new handle to the URL, applied with the
// link style bit set over every character but the terminator.
void LinkWholeText(TStyledText& text, TURL* url) {
    TAttributeBundle* bundle = new TAttributeBundle;
    // Holds a reference to the bundle while the style change uses it.
    TCountedRef hold(bundle);
    bundle->SetAttribute(kAttrHREF, kURLKind, reinterpret_cast<intptr_t>(new TURLHandle(url)));
    TFontSpec spec;
    spec.fBits = kLinkStyle;
    spec.fMode = kSetMode;
    TAttributeChange change(kReplaceChange, bundle);
    long end = text.HasTerminator() ? text.GetLength() - 1 : text.GetLength();
    text.ApplyCharStyleChange(kStyleBitsChange, 0, end, spec, &change);
}

THTMLElement* MakeAnchorElement(TURL* url) {
    if (!url || url->GetType() != 'html')
        return nullptr;
    TAnchorElement* anchor = new TAnchorElement(nullptr);
    anchor->UpdateSize();
    return anchor;
}

void SetLinkTextServices(const TLinkTextServices& services) { gServices = services; }

THTMLElement* MakeLinkTextElement(TURL* url, int useURLText) {
    if (!url || !gServices.NewTextElement || !gServices.GetTextInset || !gServices.GetTextWidth ||
        !gServices.GetFirstLineHeight)
        return nullptr;
    TToken title = url->GetTitle();
    // The title is shown unless the URL text is asked for or the title is empty; a null URL string
    // gives an empty text.
    const char* shown = !useURLText && !title.IsEmpty() ? title.GetString() : url->GetAsString(1);
    std::string text = shown ? shown : "";
    TCharStyle* style = TCharStyle::FindForFont(GetScriptFontID2(), 0, kLinkTextPoints, nullptr);
    TStyledText* styled = new TStyledText(text.c_str(), long(text.size()), style);
    LinkWholeText(*styled, url);

    THTMLElement* element = gServices.NewTextElement(styled);
    // Lays the text out in a very large room first, so its width is measured without wrapping.
    // Then it fits the element: the text width plus the inset on both sides, and the first line
    // height plus the inset on both sides plus kExtraHeight.
    element->SetBounds(TRect(0, 0, kLayoutRoom, kLayoutRoom));
    element->UpdateSize();
    TPoint inset = gServices.GetTextInset(element);
    element->SetBounds(TRect(0, 0, gServices.GetTextWidth(element) + 2 * inset.x,
                             gServices.GetFirstLineHeight(element) + 2 * inset.y + kExtraHeight));
    return element;
}
