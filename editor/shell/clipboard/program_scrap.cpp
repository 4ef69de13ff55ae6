/*
 * Keeps the program's scrap: one element under a number, with fTime stamped on each change.
 * PutScrapOnClipboard offers the element through a new CExtOleDataSrc whenever fSyncTime differs
 * from fTime. SyncScrapFromClipboard replaces the scrap with an element made from the clipboard,
 * unless the clipboard carries this scrap's own address. Clearing and taking call
 * ForgetDataSourceElement, so the data-source slot never keeps an element the scrap deleted or
 * handed over.
 */
#include "editor/shell/clipboard/program_scrap.h"

#include <memory>

#include "editor/foundation/services/input_event.h"
#include "editor/model/elements/html_element.h"
#include "editor/shell/clipboard/clipboard_formats.h"
#include "editor/shell/clipboard/ext_ole_data_src.h"
#include "editor/shell/clipboard/ole_data_extractor.h"

TProgramScrap::TProgramScrap() {
    // Resetting stamps once before the scrap is installed for the kernel.
    ResetScrap();
    TScrap::Install(this);
}

TProgramScrap::~TProgramScrap() {
    ClearScrap();
    // The scrap uninstalls itself only if it is still the installed one.
    if (TScrap::Get() == this)
        TScrap::Install(nullptr);
    fClipboardSource = nullptr;  // the clipboard's
}

// Every change gets a later stamp than the one before, also within one tick, so an action that
// recorded the stamp of its own change sees any change after it.
void TProgramScrap::Stamp() {
    uint32_t now = GetTicks();
    // With fTime at 500, a tick of 500 gives 501 and a tick of 900 gives 900.
    fTime = now > fTime ? now : fTime + 1;
}

CLIPFORMAT TProgramScrap::NumberOf(TDragFormat format) {
    return format == TDragFormat::kLocalHTML ? ClipboardFormats().localHTML : CLIPFORMAT(0);
}

void TProgramScrap::ResetScrap() {
    fNumber = 0;
    fElement = nullptr;
    Stamp();
}

void TProgramScrap::ClearScrap() {
    // Only an element under the local HTML number is deleted here. The slot and the clipboard
    // record forget it first.
    if (fNumber && fNumber == ClipboardFormats().localHTML && fElement) {
        ForgetDataSourceElement(fElement);
        if (fClipboardElement == fElement)
            fClipboardElement = nullptr;
        delete fElement;
    }
    fNumber = 0;
    fElement = nullptr;
    Stamp();
}

THTMLElement* TProgramScrap::PeekScrapElement(CLIPFORMAT number) const {
    return number && number == fNumber ? fElement : nullptr;
}

THTMLElement* TProgramScrap::TakeScrapElement(CLIPFORMAT number) {
    THTMLElement* taken = nullptr;
    if (number && number == fNumber) {
        taken = fElement;
        ForgetDataSourceElement(taken);
        if (fClipboardElement == taken)
            fClipboardElement = nullptr;
        fNumber = 0;
        fElement = nullptr;
    }
    // The stamp moves even when nothing was taken.
    Stamp();
    return taken;
}

bool TProgramScrap::SetScrapElement(CLIPFORMAT number, THTMLElement* element) {
    ClearScrap();
    // A null element stores number 0, so Peek and Take return nothing.
    fNumber = element ? number : CLIPFORMAT(0);
    fElement = element;
    Stamp();
    return PutScrapOnClipboard();
}

bool TProgramScrap::PutScrapOnClipboard() {
    // fSyncTime starts at 0xFFFFFFFF, which differs from the early stamps, so the first call is
    // not skipped.
    if (fSyncTime == fTime)
        return true;
    fClipboardSource = nullptr;
    // Only an element under the local HTML number is offered; anything else answers false with no
    // clipboard source recorded.
    THTMLElement* offered = fNumber == ClipboardFormats().localHTML ? fElement : nullptr;
    if (!offered)
        return false;
    // The unique_ptr deletes the source if SetElement throws, for example on a failed block
    // allocation.
    auto source = std::make_unique<CExtOleDataSrc>();
    try {
        source->SetElement(offered);
        fClipboardElement = offered;
        fClipboardSource = source.get();
        // The source is released before SetClipboard because the clipboard owns it from then on.
        source.release()->SetClipboard();
        fSyncTime = fTime;
        return true;
    } catch (...) {
        fClipboardSource = nullptr;
        fClipboardElement = nullptr;
        return false;
    }
}

bool TProgramScrap::SyncScrapFromClipboard() {
    // A clipboard taken by another owner means the recorded source pointer is no longer this
    // scrap's to use.
    if (COleDataSource::GetClipboardOwner() != fClipboardSource)
        fClipboardSource = nullptr;
    COleDataObject data;
    bool answer = false;
    if (data.AttachClipboard()) {
        COleDataExtractor extractor(&data);
        void* word = extractor.GetLocalAddress(ClipboardFormats().localHTML);
        // The clipboard carries this scrap's own address, so the scrap is current; the function
        // returns before fSyncTime is touched.
        if (word && fNumber == ClipboardFormats().localHTML && word == fElement)
            return true;
        // The old element is deleted before a new one is made. If none can be made, the scrap
        // stays empty.
        ClearScrap();
        if (THTMLElement* element = extractor.CreateElement()) {
            fNumber = ClipboardFormats().localHTML;
            fElement = element;
            Stamp();
            answer = true;
        }
    }
    // Marking the new stamp as synced stops PutScrapOnClipboard from offering back what was just
    // read.
    fSyncTime = fTime;
    return answer;
}

bool TProgramScrap::SyncIllustrationScrap() {
    COleDataObject data;
    // The sync runs only when the clipboard offers the illustration format.
    if (!data.AttachClipboard() || !data.IsDataAvailable(IllustrationFormat()))
        return false;
    return SyncScrapFromClipboard();
}

THTMLElement* TProgramScrap::PeekScrapElement(TDragFormat format) {
    // Any format other than kLocalHTML maps to number 0, for which Peek and Take return null.
    return PeekScrapElement(NumberOf(format));
}

THTMLElement* TProgramScrap::TakeScrapElement(TDragFormat format) {
    return TakeScrapElement(NumberOf(format));
}

int TProgramScrap::SetScrapElement(TDragFormat format, THTMLElement* element) {
    return SetScrapElement(NumberOf(format), element) ? 1 : 0;
}
