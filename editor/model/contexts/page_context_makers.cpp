#include "editor/model/contexts/page_context_makers.h"

#include <initializer_list>

#include "editor/model/contexts/block_contexts.h"
#include "editor/model/contexts/context_makers.h"
#include "editor/model/contexts/cookie_context.h"
#include "editor/model/contexts/form_field_contexts.h"
#include "editor/model/contexts/form_field_maker.h"
#include "editor/model/contexts/list_context.h"
#include "editor/model/contexts/verbatim_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/tag_codes.h"

namespace {

// The context keeps its own reference to the tag's attributes.
TContext* WithBundle(TBlockContext* context, TAttributeBundle* bundle) {
    context->SetBundle(bundle);
    return context;
}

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
    if (!TFormFieldMaker::Get())
        return KeepConstruct(body, code, bundle, alignment);
    if (code == kSelectTag)
        return new TSelectContext(body, bundle);
    return new TTextAreaContext(body, bundle);
}

}  // namespace

void InstallPageContextMakers() {
    for (int16_t code = kAddressTag; code <= kH6Tag; ++code)
        SetSubContextMaker(code, MakeBlock);
    for (int16_t code = kDirTag; code <= kDLTag; ++code)
        SetSubContextMaker(code, MakeList);
    SetSubContextMaker(kNoEditTag, MakeCookie);
    SetSubContextMaker(kMarqueeTag, MakeCookie);
    for (int16_t code : {kAppletTag, kMapTag, kObjectTag})
        SetSubContextMaker(code, KeepConstruct);
    SetSubContextMaker(kSelectTag, MakeFormField);
    SetSubContextMaker(kTextAreaTag, MakeFormField);
}
