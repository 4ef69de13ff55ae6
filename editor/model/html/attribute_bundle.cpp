/*
 * Keeps attributes in a singly linked list with a head, a tail and a count, and owns every member,
 * deleting it on removal or destruction. Copies are deep and go through each member's Clone.
 * Lookups by id take the first match, and SetAttribute never reuses an id-0 entry, so several of
 * them can coexist. ApplyAttributeChange works on reference-counted bundles: it may clone a shared
 * one first, create one when given NULL, and release the caller's reference when the result is
 * empty, so callers must keep the pointer it answers.
 */
#include "editor/model/html/attribute_bundle.h"

#include "editor/foundation/text/stream.h"
#include "editor/foundation/text/string_utils.h"
#include "editor/foundation/urls/url_handle.h"
#include "editor/model/html/attribute_names.h"

TAttributeBundle::TAttributeBundle() : TAttribute(0, kBundleKind, 0), fCount(0), fHead(nullptr), fTail(nullptr) {}

TAttributeBundle::TAttributeBundle(const TAttributeBundle& source)
    : TAttribute(source.fID, kBundleKind, 0), MRefCounted(), fCount(0), fHead(nullptr), fTail(nullptr) {
    // The source's id is kept, and every member is cloned, so nested bundles are copied deeply
    // too.
    CopyListFrom(source);
}

TAttributeBundle& TAttributeBundle::operator=(const TAttributeBundle& source) {
    if (&source == this) return *this;
    // The own members are deleted before copying; the self check above stops the source's list
    // from being deleted. fID is not assigned, so the target keeps its id.
    RemoveAll();
    CopyListFrom(source);
    return *this;
}

TAttributeBundle::~TAttributeBundle() { RemoveAll(); }

void TAttributeBundle::CopyListFrom(const TAttributeBundle& source) {
    // Append resets each clone's fNext and advances the tail.
    for (TAttribute* a = source.fHead; a; a = a->fNext) Append(static_cast<TAttribute*>(a->Clone()));
}

long TAttributeBundle::GetClassID() const { return 18; }

// A bundle also answers to the plain attribute id 17.
int TAttributeBundle::IsClass(long id) const { return id == 18 || id == 17; }

TObject* TAttributeBundle::Clone() const { return new TAttributeBundle(*this); }

// Deletes itself when its last reference goes, so bundles must be created with new.
void TAttributeBundle::NoMoreReferences() { delete this; }

void TAttributeBundle::RemoveAll() {
    while (fHead) {
        // The next link is saved before the delete; deleting a nested bundle empties its own list
        // in turn.
        TAttribute* next = fHead->fNext;
        delete fHead;
        fHead = next;
    }
    fTail = nullptr;
    fCount = 0;
}

TAttribute* TAttributeBundle::GetAttribute(uint16_t id) const {
    for (TAttribute* a = fHead; a; a = a->fNext)
        if (a->fID == id) return a;
    return nullptr;
}

TAttribute* TAttributeBundle::GetAt(int32_t n) const {
    // Out-of-range positions answer NULL; valid ones walk n links from the head.
    if (n < 0 || n >= fCount) return nullptr;
    TAttribute* a = fHead;
    while (n-- > 0) a = a->fNext;
    return a;
}

void TAttributeBundle::Append(TAttribute* attribute) {
    if (!attribute) return;
    // Cleared so that an attribute taken from another list does not bring that list's tail along.
    attribute->fNext = nullptr;
    if (fTail)
        fTail->fNext = attribute;
    else
        fHead = attribute;
    fTail = attribute;
    fCount++;
}

TAttribute* TAttributeBundle::Remove(TAttribute* attribute) {
    TAttribute* previous = nullptr;
    // Walking the links themselves lets the head be removed like any other member, and previous
    // becomes the new tail when the last one goes.
    for (TAttribute** link = &fHead; *link; previous = *link, link = &(*link)->fNext) {
        if (*link == attribute) {
            *link = attribute->fNext;
            if (fTail == attribute)
                fTail = previous;
            attribute->fNext = nullptr;
            fCount--;
            return attribute;
        }
    }
    return nullptr;
}

// When the id is absent, Remove answers NULL and the delete does nothing.
void TAttributeBundle::RemoveAttribute(uint16_t id) { delete Remove(GetAttribute(id)); }

TAttribute* TAttributeBundle::SetAttribute(uint16_t id, int32_t kind, intptr_t value) {
    // An id-0 attribute is always appended, since its name lives in its text.
    if (id != 0) {
        if (TAttribute* found = GetAttribute(id)) {
            // The old owned value is freed and the new one adopted.
            found->SetValue(kind, value);
            return found;
        }
    }
    TAttribute* attribute = new TAttribute(id, kind, value);
    Append(attribute);
    return attribute;
}

void TAttributeBundle::SetAttribute(const TAttribute* source) {
    if (!source) return;
    uint16_t id = source->fID;
    intptr_t value = source->fValue;
    // Borrowed texts become owned copies (kind 2 becomes 1, kind 4 becomes 3); kind 14 and unknown
    // kinds store nothing.
    switch (source->fKind) {
    case kNoValueKind: SetAttribute(id, kNoValueKind, 0); break;
    case kTextKind:
    case kBorrowedTextKind:
        SetAttribute(id, kTextKind, intptr_t(SStringUtils::strdup(source->GetText(), 0)));
        break;
    case kWideTextKind:
    case kBorrowedWideTextKind:
        SetAttribute(id, kWideTextKind, intptr_t(SStringUtils::Strdup(source->GetWideText(), 0)));
        break;
    case kBooleanKind:
    case kRelativeKind:
    case kIntegerKind:
    case kPercentKind:
    case kRealKind: SetAttribute(id, source->fKind, value); break;
    case kObjectKind: {
        const TObject* object = reinterpret_cast<const TObject*>(value);
        SetAttribute(id, kObjectKind, intptr_t(object ? object->Clone() : nullptr));
        break;
    }
    case kURLKind: {
        const TURLHandle* handle = reinterpret_cast<const TURLHandle*>(value);
        SetAttribute(id, kURLKind, intptr_t(handle ? new TURLHandle(*handle) : nullptr));
        break;
    }
    case kBundleKind:
        // The nested bundle is not replaced in place: the old one is deleted and the clone goes to
        // the end.
        RemoveAttribute(id);
        Append(static_cast<TAttribute*>(source->Clone()));
        break;
    default: break;
    }
}

void TAttributeBundle::SetText(uint16_t id, const char* text, int mode) {
    if (mode == kCopyText)
        SetAttribute(id, kTextKind, intptr_t(SStringUtils::strdup(text, 0)));
    else
        SetAttribute(id, mode == kBorrowText ? kBorrowedTextKind : kTextKind, intptr_t(text));
}

void TAttributeBundle::SetWideText(uint16_t id, const unsigned short* text, int mode) {
    if (mode == kCopyText)
        SetAttribute(id, kWideTextKind, intptr_t(SStringUtils::Strdup(text, 0)));
    else
        SetAttribute(id, mode == kBorrowText ? kBorrowedWideTextKind : kWideTextKind, intptr_t(text));
}

int TAttributeBundle::IsSameAs(const TAttributeBundle* other) const {
    // Counts are compared first, so two lists of equal length are matched member by member.
    if (!other || other->fCount != fCount) return 0;
    if (other == this) return 1;
    for (TAttribute* mine = fHead; mine; mine = mine->fNext) {
        TAttribute* match = other->fHead;
        for (; match; match = match->fNext) {
            if (match->fID != mine->fID) continue;
            if (mine->IsEqualValue(match)) break;
            // A differing value under a non-zero id fails at once. Under id 0 the search goes on,
            // because several id-0 entries may exist.
            if (mine->fID != 0) return 0;
        }
        if (!match) return 0;
    }
    return 1;
}

void TAttributeBundle::Dump(TOutputStream* stream) const {
    if (!stream) return;
    // Output looks like "[ name=value name [ ... ]]", with "?" for an id without a name and no "="
    // for kind 0.
    stream->PutString("[");
    for (TAttribute* a = fHead; a; a = a->fNext) {
        const char* name = GetAttributeName(a->fID);
        stream->Printf(" %s", name ? name : "?");
        if (a->fKind == kBundleKind)
            static_cast<const TAttributeBundle*>(a)->Dump(stream);
        else if (a->fKind != kNoValueKind)
            stream->Printf("=%s", a->GetText());
    }
    stream->PutString("]");
}

TAttributeBundle* ApplyAttributeChange(TAttributeBundle* bundle, const TAttributeChange& change, int copyOnWrite) {
    int32_t kind = change.fKind;
    TAttributeBundle* changes = change.fBundle;
    // Kinds outside 1..5, including kNoChange, answer the bundle untouched.
    if (kind < kSetChange || kind > kReplaceAllChange) return bundle;
    if (kind <= kMergeChange && !changes) return bundle;
    // The clone takes the caller's reference in place of the original, so other holders keep the
    // unchanged bundle.
    if (copyOnWrite && bundle && bundle->GetReferenceCount() > 1) {
        TAttributeBundle* clone = new TAttributeBundle(*bundle);
        bundle->RemoveReference();
        clone->AddReference();
        bundle = clone;
    }
    // An empty result gives up the caller's reference and answers NULL.
    auto releaseWhenEmpty = [](TAttributeBundle* b) -> TAttributeBundle* {
        if (b->GetCount() > 0) return b;
        b->RemoveReference();
        return nullptr;
    };
    // Set, remove and merge on NULL start from a new bundle; a removal on NULL therefore ends
    // empty and answers NULL.
    if (kind <= kMergeChange && !bundle) {
        bundle = new TAttributeBundle;
        bundle->AddReference();
    }
    switch (kind) {
    case kSetChange:
        for (TAttribute* a = changes->GetFirst(); a; a = a->GetNext()) {
            // Entries of kind 14 delete that id; any other entry is stored as a copy.
            if (a->GetKind() == kRemovalKind)
                bundle->RemoveAttribute(a->GetID());
            else
                bundle->SetAttribute(a);
        }
        return bundle;
    case kRemoveChange:
        for (TAttribute* a = changes->GetFirst(); a; a = a->GetNext()) bundle->RemoveAttribute(a->GetID());
        return releaseWhenEmpty(bundle);
    case kMergeChange:
        for (TAttribute* a = changes->GetFirst(); a; a = a->GetNext()) {
            TAttribute* target = bundle->GetAttribute(a->GetID());
            if (!target) {
                // A missing target is a clone of the change entry with its value cleared, so it
                // keeps the id, has kind 0 and is accepted by Merge.
                target = static_cast<TAttribute*>(a->Clone());
                target->ClearValue();
                bundle->Append(target);
            }
            target->Merge(a);
            if (target->GetKind() == kWideTextKind) {
                const unsigned short* merged = reinterpret_cast<const unsigned short*>(target->GetValue());
                // A merge that leaves an empty list deletes the attribute.
                if (!merged || !*merged) delete bundle->Remove(target);
            }
        }
        return releaseWhenEmpty(bundle);
    // Both replace kinds act alike.
    default:  // the two replace kinds
        if (!bundle) {
            // With no bundle and no entries to copy, no bundle is created.
            if (!changes || changes->GetCount() == 0) return nullptr;
            bundle = new TAttributeBundle;
            bundle->AddReference();
        }
        // The bundle's operator= deep-copies the entries over the old contents and keeps the
        // bundle's id.
        if (changes) {
            *bundle = *changes;
            return bundle;
        }
        // Without copy-on-write, a bundle whose count is not 1 is emptied in place. Otherwise (a
        // shared bundle has already been cloned) the reference is released and NULL answered.
        if (!copyOnWrite && bundle->GetReferenceCount() != 1) {
            bundle->RemoveAll();
            return bundle;
        }
        bundle->RemoveReference();
        return nullptr;
    }
}

int HaveSameAttribute(const TAttributeBundle* a, const TAttributeBundle* b, uint16_t id) {
    if (!a && !b) return 1;
    const TAttribute* x = a ? a->GetAttribute(id) : nullptr;
    const TAttribute* y = b ? b->GetAttribute(id) : nullptr;
    if (!x && !y) return 1;
    // IsSame checks both the ids and the values.
    return x && y && x->IsSame(y);
}
