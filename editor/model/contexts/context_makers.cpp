/*
 * Keeps two process-wide registries used while reading pages: a table of sub-context makers
 * indexed by tag code 0 to 79, filled with this folder's page makers on first access, and a single
 * frame-set context maker. The setters answer the previous entry, so a caller can put it back.
 */
#include "editor/model/contexts/context_makers.h"

#include "editor/model/contexts/frame_set_context.h"
#include "editor/model/contexts/page_context_makers.h"

namespace {

constexpr int kCodeCount = 80;
TSubContextMaker gMakers[kCodeCount] = {};
bool gPageMakersInstalled = false;

// The contexts of this folder serve their codes unless another maker is installed over them.
TSubContextMaker* Makers() {
    if (!gPageMakersInstalled) {
        gPageMakersInstalled = true;
        InstallPageContextMakers();
    }
    return gMakers;
}

TFrameSetContextMaker gFrameSetMaker = nullptr;

}  // namespace

TSubContextMaker SetSubContextMaker(int16_t code, TSubContextMaker maker) {
    // Codes outside the table are ignored: nothing is stored and NULL is answered.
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
    // One counter shared by every page read; the file context resets it in Begin.
    static int32_t count = 0;
    return count;
}

TFrameSetContextMaker SetFrameSetContextMaker(TFrameSetContextMaker maker) {
    TFrameSetContextMaker previous = gFrameSetMaker;
    gFrameSetMaker = maker;
    return previous;
}

TFrameSetContextMaker GetFrameSetContextMaker() { return gFrameSetMaker; }
