#include "editor/model/contexts/context_makers.h"

#include "editor/model/contexts/block_contexts.h"
#include "editor/model/contexts/frame_set_context.h"
#include "editor/model/contexts/list_context.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/tag_codes.h"

namespace {

// The block keeps the attributes it was read with, when there are any.
TContext* KeepingAttributes(TBlockContext* block, TAttributeBundle* bundle) {
    if (bundle && bundle->GetCount())
        block->SetBundle(bundle);
    else
        delete bundle;
    return block;
}

TContext* MakeBlock(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t alignment) {
    switch (code) {
    case kAddressTag: return KeepingAttributes(new TAddressContext(body, alignment), bundle);
    case kBlockQuoteTag: return KeepingAttributes(new TBlockQuoteContext(body), bundle);
    case kListingTag:
    case kPreTag: return KeepingAttributes(new TPreformatContext(code, body, alignment), bundle);
    default: return KeepingAttributes(new THeaderContext(code, body, alignment), bundle);
    }
}

// A list reads its tag's attributes itself.
TContext* MakeList(TBodyContext* body, int16_t code, TAttributeBundle* bundle, int32_t) {
    delete bundle;
    return new TListContext(code, body, 0);
}

constexpr int kCodeCount = 80;

// The contexts of this folder serve their codes unless another maker is installed.
struct TMakerTable {
    TMakerTable() {
        for (int16_t code = kAddressTag; code <= kH6Tag; code++)
            makers[code] = MakeBlock;
        for (int16_t code = kDirTag; code <= kDLTag; code++)
            makers[code] = MakeList;
    }
    TSubContextMaker makers[kCodeCount] = {};
};

TSubContextMaker* Makers() {
    static TMakerTable table;
    return table.makers;
}

TFrameSetContextMaker gFrameSetMaker = nullptr;

}  // namespace

TSubContextMaker SetSubContextMaker(int16_t code, TSubContextMaker maker) {
    if (code < 0 || code >= kCodeCount)
        return nullptr;
    TSubContextMaker previous = Makers()[code];
    Makers()[code] = maker;
    return previous;
}

TSubContextMaker GetSubContextMaker(int16_t code) {
    return code < 0 || code >= kCodeCount ? nullptr : Makers()[code];
}

int32_t& OpenTableCount() {
    static int32_t count = 0;
    return count;
}

TFrameSetContextMaker SetFrameSetContextMaker(TFrameSetContextMaker maker) {
    TFrameSetContextMaker previous = gFrameSetMaker;
    gFrameSetMaker = maker;
    return previous;
}

TFrameSetContextMaker GetFrameSetContextMaker() { return gFrameSetMaker; }
