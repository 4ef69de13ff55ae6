/*
 * Keeps a table of slots, each holding one counted reference to a URL, and hands out TURLHandle
 * objects that point at a slot rather than at the URL itself. Slots live in fixed blocks that are
 * never moved, so a slot's address stays good, and freed slots are reused lowest index first.
 * AddToTable raises the URL's count and Release frees the slot and lowers it; a URL whose count
 * reaches zero with no parent and no kids is taken out of the URL table and deleted.
 * ReplaceTableEntry and DeleteTableEntry rewrite every slot of one URL, so all its handles follow
 * a rename or see it gone, and NukeTable tears the whole table down.
 */
#include "editor/foundation/urls/url_handle.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <queue>
#include <vector>

#include "editor/foundation/urls/file_kind.h"
#include "editor/foundation/urls/url_table.h"

namespace {

// Blocks of kSlotsPerBlock slots; only the last one may be partly used.
TZQArray<TURL**>* gBlocks = nullptr;
// The number of slots handed out in the last block; the slots after it were never used, so
// ForEachUsedSlot stops there.
unsigned long gUsedInLast = 0;
// The number of each block by its address, to tell a freed slot's index without a walk.
std::map<TURL**, unsigned long>* gBlockNumbers = nullptr;
// The indexes of the free slots among the used ones, lowest on top: a new handle takes the first.
using TFreeSlots = std::priority_queue<unsigned long, std::vector<unsigned long>, std::greater<>>;
// Filled by FreeSlot and emptied by AddToTable; an index stays here until it is handed out again.
TFreeSlots* gFreeSlots = nullptr;
// After NukeTable the slots are gone: handles destroyed later leave them alone.
bool gNuked = false;
// Serials start at 1, so the 0 that SetURL answers for no change is never a real serial.
int32_t gSerialCounter = 0;

int32_t NewSerial()
{
    return ++gSerialCounter;
}

unsigned long UsedSlots()
{
    // Every block but the last is full: three blocks with 10 used in the last give 2 * 512 + 10 =
    // 1034. Freed slots inside that range are counted too and read null.
    return (gBlocks->GetNumberOfValues() - 1) * TURLHandle::kSlotsPerBlock + gUsedInLast;
}

TURL** SlotAt(unsigned long index)
{
    // Index 1034 gives block 1034 / 512 = 2 and offset 1034 % 512 = 10.
    return (*gBlocks)[index / TURLHandle::kSlotsPerBlock] + index % TURLHandle::kSlotsPerBlock;
}

void AppendBlock()
{
    // The trailing () zeroes the block, so a slot never handed out reads null.
    TURL** block = new TURL*[TURLHandle::kSlotsPerBlock]();
    // The block's number is the count of blocks before it is appended: 0 for the first.
    gBlockNumbers->emplace(block, gBlocks->GetNumberOfValues());
    gBlocks->Append(block);
    gUsedInLast = 0;
}

void FreeSlot(TURL** slot)
{
    *slot = nullptr;
    // upper_bound finds the first block starting above the slot; the one before it starts at or
    // below the slot and holds it. A slot at offset 5 of block 2 gives index 2 * 512 + 5 = 1029.
    auto block = std::prev(gBlockNumbers->upper_bound(slot));
    gFreeSlots->push(block->second * TURLHandle::kSlotsPerBlock + (slot - block->first));
}

template <typename F>
void ForEachUsedSlot(F f)
{
    if (!gBlocks)
        return;
    unsigned long used = UsedSlots();
    for (unsigned long i = 0; i < used; ++i)
        f(SlotAt(i));
}

// The placeholder text without the scheme a rooted file path is answered with.
bool IsPlaceholderText(const char* text, int32_t serial)
{
    char placeholder[64];
    // Serial 7 gives "/___Unset_URL_7___.html".
    snprintf(placeholder, sizeof placeholder, kUnsetURLFormat, serial);
    if (strncmp(text, "file://", 7) == 0)
        text += 7;
    return strcmp(text, placeholder) == 0;
}

}  // namespace

// A pointer of all one bits, unlike null, lets a slot of a deleted URL be told from a free one.
TURL* const TURLHandle::kDeletedURL = reinterpret_cast<TURL*>(~uintptr_t(0));
const TURLHandle TURLHandle::kEmpty;

// No slot, but a fresh serial, so SetUnsetURL can name this handle's placeholder.
TURLHandle::TURLHandle() : fSlot(nullptr), fSerial(NewSerial()) {}

TURLHandle::TURLHandle(const char* text, TURL* parent) : fSlot(nullptr), fSerial(NewSerial())
{
    // A null or too long text leaves the handle empty before any URL is built.
    if (!text || strlen(text) >= TURL::kMaxURLText)
        return;
    try {
        // CreateURL may throw a long when the URL cannot be built.
        fSlot = AddToTable(TURL::CreateURL(text, parent));
    } catch (long) {
        fSlot = nullptr;  // a URL that does not fit stays out: the handle is empty
    }
}

TURLHandle::TURLHandle(TURL* url) : fSlot(AddToTable(url)), fSerial(NewSerial()) {}

// The copy takes its own slot and count for the same URL but keeps the serial, so it names the
// same placeholder; an empty, deleted or torn-down source gives an empty copy.
TURLHandle::TURLHandle(const TURLHandle& other)
    : fSlot(other.LiveURL() ? AddToTable(other.LiveURL()) : nullptr), fSerial(other.fSerial)
{
}

TURLHandle::~TURLHandle()
{
    Release();
}

TURLHandle& TURLHandle::operator=(const TURLHandle& other)
{
    if (this == &other)
        return *this;
    TURL* url = other.LiveURL();
    // Take the new slot first: releasing ours may delete a URL the other also holds.
    TURL** slot = url ? AddToTable(url) : nullptr;
    Release();
    fSlot = slot;
    fSerial = other.fSerial;
    return *this;
}

// Compares the slot contents, so two empty handles are equal, and so are two handles whose slots
// both hold the deleted mark.
int TURLHandle::operator==(const TURLHandle& other) const
{
    return GetURL() == other.GetURL();
}

void TURLHandle::Release()
{
    if (!fSlot)
        return;
    // After NukeTable the slot memory is freed, so it is not touched; only fSlot is cleared.
    if (!gNuked) {
        TURL* url = *fSlot;
        FreeSlot(fSlot);
        // A deleted mark already had its count dropped by DeleteTableEntry or NukeTable, so only a
        // live URL is lowered here.
        if (url && url != kDeletedURL)
            DecrementURLRefCount(url);
    }
    fSlot = nullptr;
}

TURL* TURLHandle::LiveURL() const
{
    if (!fSlot || gNuked || *fSlot == kDeletedURL)
        return nullptr;
    return *fSlot;
}

int TURLHandle::IsValid() const
{
    TURL* url = LiveURL();
    // Only this handle's own serial is checked: a placeholder made for another serial counts as
    // valid.
    return url && !IsPlaceholderText(url->GetAsString(0), fSerial);
}

int32_t TURLHandle::SetURL(TURL* url)
{
    // The same URL again, or null on an empty handle, keeps the serial and answers 0.
    if ((fSlot && GetURL() == url) || (!fSlot && !url))
        return 0;
    // The new slot is taken before the old one is released, for the same reason as in assignment;
    // any change gets a fresh serial.
    TURL** slot = url ? AddToTable(url) : nullptr;
    Release();
    fSlot = slot;
    fSerial = NewSerial();
    return fSerial;
}

void TURLHandle::SetUnsetURL()
{
    char placeholder[64];
    // The serial is kept, so IsValid will recognise this placeholder as not valid.
    snprintf(placeholder, sizeof placeholder, kUnsetURLFormat, fSerial);
    TURL** slot = AddToTable(TURL::CreateURL(placeholder, nullptr));
    Release();
    fSlot = slot;
}

TToken TURLHandle::GetAnchor() const
{
    // Each getter goes through LiveURL, so empty, deleted and torn-down handles answer an empty
    // token, kUnknownKind, null or 0.
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->GetAnchor() : TToken();
}

TToken TURLHandle::GetFile() const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->GetFile() : TToken();
}

TToken TURLHandle::GetTitle() const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->GetTitle() : TToken();
}

TURL::ENodeType TURLHandle::GetType() const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->GetType() : kUnknownKind;
}

TURL::EMediaFormat TURLHandle::GetMediaFormat() const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->GetMediaFormat() : kUnknownKind;
}

const char* TURLHandle::GetAsFilename(int resolved) const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->GetAsFilename(resolved) : nullptr;
}

const char* TURLHandle::GetAsString(int resolved) const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->GetAsString(resolved) : nullptr;
}

const char* TURLHandle::GetRelativeTo(const TURLHandle& base) const
{
    return GetRelativeTo(base.LiveURL());
}

const char* TURLHandle::GetRelativeTo(const TURL* base) const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->GetRelativeTo(base) : nullptr;
}

int TURLHandle::UpdateModDate() const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->UpdateModDate() : 0;
}

int TURLHandle::CheckModDateCurrent() const
{
    CheckNIL();
    TURL* url = LiveURL();
    return url ? url->CheckModDateCurrent() : 0;
}

TURL** TURLHandle::AddToTable(TURL* url)
{
    if (!url)
        return nullptr;
    // The first call, at start or after NukeTable, builds the three structures with one empty
    // block.
    if (!gBlocks) {
        gBlocks = new TZQArray<TURL**>;
        gBlockNumbers = new std::map<TURL**, unsigned long>;
        gFreeSlots = new TFreeSlots;
        AppendBlock();
        gNuked = false;
    }
    // One count per slot: the URL gains it here and loses it when the slot is released or
    // rewritten.
    IncrementURLRefCount(url);
    TURL** slot;
    // A freed slot, lowest index first, is reused before a new one is taken from the last block.
    if (!gFreeSlots->empty()) {
        slot = SlotAt(gFreeSlots->top());
        gFreeSlots->pop();
    } else {
        // A full last block gets a new one appended, which resets gUsedInLast to 0.
        if (gUsedInLast == kSlotsPerBlock)
            AppendBlock();
        slot = (*gBlocks)[gBlocks->GetNumberOfValues() - 1] + gUsedInLast++;
    }
    *slot = url;
    return slot;
}

void TURLHandle::IncrementURLRefCount(TURL* url)
{
    // A count of -1 marks a URL never held, so its first handle gives 1 rather than 0: -1 becomes
    // 1, 1 becomes 2.
    url->fRefCount = url->fRefCount == -1 ? 1 : url->fRefCount + 1;
}

void TURLHandle::DecrementURLRefCount(TURL* url)
{
    // Even at count zero a URL with a parent or kids stays; a folder URL whose last handle goes
    // but which still has kids is kept.
    if (--url->fRefCount != 0 || url->fParent || url->fKids.GetNumberOfValues())
        return;
    TakeOutOfURLTable(url);
    delete url;
}

void TURLHandle::ReplaceTableEntry(TURL* from, TURL* to)
{
    // A URL replaced by itself would gain and lose one count per slot, so nothing is done; a null
    // target is skipped.
    if (from == to || !to)
        return;
    ForEachUsedSlot([from, to](TURL** slot) {
        if (*slot != from)
            return;
        *slot = to;
        IncrementURLRefCount(to);
        DecrementURLRefCount(from);
    });
}

void TURLHandle::DeleteTableEntry(TURL* url)
{
    // The slot keeps the deleted mark instead of being freed: its handle frees it later in Release
    // without lowering the count a second time.
    ForEachUsedSlot([url](TURL** slot) {
        if (*slot != url)
            return;
        *slot = kDeletedURL;
        DecrementURLRefCount(url);
    });
}

void TURLHandle::NukeTable()
{
    if (!gBlocks)
        return;
    // Every used slot gets the deleted mark and gives up its count before the blocks are freed.
    ForEachUsedSlot([](TURL** slot) {
        TURL* url = *slot;
        *slot = kDeletedURL;
        if (url && url != kDeletedURL)
            DecrementURLRefCount(url);
    });
    for (unsigned long b = 0; b < gBlocks->GetNumberOfValues(); ++b)
        delete[] (*gBlocks)[b];
    delete gBlocks;
    gBlocks = nullptr;
    delete gBlockNumbers;
    gBlockNumbers = nullptr;
    delete gFreeSlots;
    gFreeSlots = nullptr;
    // From here Release and LiveURL leave the old slot pointers of surviving handles alone.
    gNuked = true;
}
