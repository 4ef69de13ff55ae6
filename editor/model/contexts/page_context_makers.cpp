/*
 * Registers, for each tag code, the function the body calls to open a context for that tag. Each
 * maker gets the body, the tag code, the tag's attribute bundle and an alignment, and takes charge
 * of the bundle. The bundle is handed to the new context or to an element maker, or else deleted.
 * When the needed maker is absent, or a required attribute is missing or not text, the construct
 * is kept as written through TKeptConstructContext.
 */
#include "editor/model/contexts/page_context_makers.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "editor/model/contexts/block_contexts.h"
#include "editor/model/contexts/context_makers.h"
#include "editor/model/contexts/body_context.h"
#include "editor/model/contexts/cookie_context.h"
#include "editor/model/contexts/embedded_object_maker.h"
#include "editor/model/contexts/form_field_contexts.h"
#include "editor/model/contexts/form_field_maker.h"
#include "editor/model/contexts/image_map_maker.h"
#include "editor/model/contexts/map_context.h"
#include "editor/model/contexts/list_context.h"
#include "editor/model/contexts/object_contexts.h"
#include "editor/model/contexts/verbatim_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/html/page_parser.h"
#include "editor/model/html/tag_codes.h"

namespace {

// The context keeps its own reference to the tag's attributes.
TContext* WithBundle(TBlockContext* context, TAttributeBundle* bundle) {
    context->SetBundle(bundle);
    return context;
}

// Only ADDRESS, BLOCKQUOTE, PRE and LISTING have their own contexts. Every other code registered
// to this maker, headings among them, gets a THeaderContext.
TContext* MakeBlock(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t alignment) {
    switch (code) {
    case kAddressTag: return WithBundle(new TAddressContext(body, alignment), bundle);
    case kBlockQuoteTag: return WithBundle(new TBlockQuoteContext(body), bundle);
    case kListingTag:
    case kPreTag: return WithBundle(new TPreformatContext(code, body, alignment), bundle);
    default: return WithBundle(new THeaderContext(code, body, alignment), bundle);
    }
}

TContext* MakeList(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t) {
    return WithBundle(new TListContext(code, body, 0), bundle);
}

TContext* MakeCookie(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t) {
    if (code == kMarqueeTag) {
        // A MARQUEE keeps its start tag as written.
        delete bundle;
        return new TCookieContext(code, body, 1, nullptr);
    }
    return new TCookieContext(code, body, 0, bundle);
}

TContext* KeepConstruct(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t) {
    delete bundle;
    return new TKeptConstructContext(code, body);
}

TContext* MakeFormField(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t alignment) {
    // With no form field maker, SELECT and TEXTAREA are kept as written. Otherwise SELECT gets a
    // select context and any other code a text area context, and each takes the bundle.
    if (!TFormFieldMaker::Get())
        return KeepConstruct(body, code, bundle, alignment);
    if (code == kSelectTag)
        return new TSelectContext(body, bundle);
    return new TTextAreaContext(body, bundle);
}

// The text of an attribute that holds one, else null.
const char* TextOf(const TAttributeBundle* bundle, uint16_t id) {
    TAttribute* a = bundle->GetAttribute(id);
    return a && a->IsText() ? a->GetText() : nullptr;
}

TContext* MakeApplet(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t alignment) {
    TEmbeddedObjectMaker* maker = TEmbeddedObjectMaker::Get();
    const char* codeText = TextOf(bundle, kAttrCODE);
    if (!maker || !codeText)
        return KeepConstruct(body, code, bundle, alignment);
    std::string path = codeText;
    // CODEBASE and CODE are joined with one slash: CODEBASE="classes" with CODE="Clock.class"
    // gives "classes/Clock.class", and so does "classes/". An empty CODEBASE leaves CODE alone.
    // The path is then resolved against the parser's base URL.
    if (const char* base = TextOf(bundle, kAttrCODEBASE); base && *base)
        path = std::string(base) + (base[strlen(base) - 1] == '/' ? "" : "/") + codeText;
    TURLHandle url(path.c_str(), body->GetParser()->GetBaseURL().GetURL());
    // Both attributes are removed before the bundle goes to the maker, since the URL now carries
    // them.
    bundle->RemoveAttribute(kAttrCODE);
    bundle->RemoveAttribute(kAttrCODEBASE);
    TGraphicElement* applet = maker->MakeApplet(url, bundle);
    return applet ? static_cast<TContext*>(new TJavaContext(body, applet))
                  : new TKeptConstructContext(code, body);
}

TContext* MakeObject(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t alignment) {
    TEmbeddedObjectMaker* maker = TEmbeddedObjectMaker::Get();
    const char* classID = TextOf(bundle, kAttrCLASSID);
    // The CLASSID must start with "clsid:" in all lower or all upper case, so a mixed form such as
    // "ClsId:" is kept as written.
    if (!maker || !classID || (strncmp(classID, "clsid:", 6) != 0 && strncmp(classID, "CLSID:", 6) != 0))
        return KeepConstruct(body, code, bundle, alignment);
    std::string name = classID;
    TGraphicElement* control = maker->MakeActiveX(name.c_str(), bundle);
    return control ? static_cast<TContext*>(new TObjectContext(body, control))
                   : new TKeptConstructContext(code, body);
}

TContext* MakeMap(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t alignment) {
    TImageMapMaker* maker = TImageMapMaker::Get();
    // A MAP without a NAME text is kept as written, since the binder joins images to maps only by
    // name.
    if (!maker || !TextOf(bundle, kAttrNAME))
        return KeepConstruct(body, code, bundle, alignment);
    TPageImageMap* map = maker->MakeMap(bundle);
    return map ? static_cast<TContext*>(new TMapContext(body, map)) : new TKeptConstructContext(code, body);
}

}  // namespace

void InstallPageContextMakers() {
    // Each loop gives the same maker to every tag code between its bounds in the tag numbering.
    for (int16_t code = kAddressTag; code <= kH6Tag; ++code)
        SetSubContextMaker(code, MakeBlock);
    for (int16_t code = kDirTag; code <= kDLTag; ++code)
        SetSubContextMaker(code, MakeList);
    SetSubContextMaker(kNoEditTag, MakeCookie);
    SetSubContextMaker(kMarqueeTag, MakeCookie);
    SetSubContextMaker(kAppletTag, MakeApplet);
    SetSubContextMaker(kMapTag, MakeMap);
    SetSubContextMaker(kObjectTag, MakeObject);
    SetSubContextMaker(kSelectTag, MakeFormField);
    SetSubContextMaker(kTextAreaTag, MakeFormField);
}
