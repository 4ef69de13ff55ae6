/*
 * Turns a NOEDIT or MARQUEE block into one cookie element. Begin creates the element and records
 * the start tag either inside the verbatim content (raw) or as separate start text; it then turns
 * a SRC attribute into an image, or an extension GUID into an icon index. Flush adds the end tag
 * the same way, gives the content and the element to the body, and ends verbatim reading.
 */
#include "editor/model/contexts/cookie_context.h"

#include <cstring>
#include <string>

#include "editor/model/contexts/body_context.h"
#include "editor/model/elements/cookie_element.h"
#include "editor/model/elements/extension_pictures.h"
#include "editor/model/elements/image_element.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"
#include "editor/model/html/tag_table.h"
#include "editor/model/text/cheap_text.h"

TCookieContext::TCookieContext(int16_t tag, TBodyContext* body, int raw, TAttributeBundle* bundle)
    : TVerbatimContext(tag, body), fStartBundle(bundle), fRaw(raw) {}

TCookieContext::~TCookieContext() {
    delete fStartBundle;
    delete fElement;
}

void TCookieContext::Begin() {
    TVerbatimContext::Begin();
    fElement = new TCookieElement;
    if (fRaw) {
        AppendStartTag(&fContent);
        return;
    }
    TCheapText* start = nullptr;
    AppendStartTag(&start);
    fElement->SetStartText(start);
    // The bundle is taken out of the field first, so the destructor never deletes what the image
    // or the element now holds.
    TAttributeBundle* bundle = fStartBundle;
    fStartBundle = nullptr;
    if (!bundle)
        return;
    if (bundle->GetAttribute(kAttrSRC)) {
        // The bundle goes with the picture; a picture that cannot be made leaves the icon.
        TGraphicElement* image = fBody->MakeImage(bundle);
        if (auto* picture = dynamic_cast<TImageElement*>(image))
            fElement->SetImage(picture);
        else
            delete image;
        return;
    }
    TAttribute* guid = bundle->GetAttribute(kAttrEXTGUID);
    fElement->SetAttributes(bundle);
    TExtensionPictures* pictures = TExtensionPictures::Get();
    // Without a GUID, or without an extension picture registry, the index stays -1 and no icon is
    // set.
    int32_t index = guid && pictures ? pictures->GetExtensionIndex(guid->GetText()) : -1;
    if (index != -1)
        fElement->SetExtensionIcon(index);
}

TObject* TCookieContext::Flush() {
    if (fRaw) {
        AppendEndTag(&fContent);
    } else {
        TCheapText* end = nullptr;
        AppendEndTag(&end);
        fElement->SetEndText(end);
    }
    if (fContent) {
        fElement->SetContent(fContent);
        fContent = nullptr;
    }
    // The element passes to the body; clearing the field keeps the destructor from deleting it,
    // and Flush answers NULL because the element is already placed.
    fBody->InsertElement(fElement, fFreeStanding);
    fElement = nullptr;
    EndVerbatim();
    return nullptr;
}
