/*
 * Implements the container protocol on top of iteration. Each search, hash, comparison and bulk
 * operation makes an iterator through TIteratorPtr::MakeFrom and walks it with Next, so subclasses
 * supply only MakeIterator and the primitive insert, remove, replace and find. Live iterators sit
 * in a circular doubly linked ring headed by the sentinel fRing: AddIterator links at the tail,
 * and RemoveIterator unlinks and nulls the links. TOrderedCollection range-checks positions and
 * relative offsets, then hands the work to InsertAt, RemoveAt, ReplaceAt and Find.
 */
#include "editor/foundation/objects/container.h"

#include <climits>

// Lists may hold NULL elements: a NULL element matches only a NULL argument.
int MatchEqual(TObject* element, void* arg) {
    return element ? element->IsEqual(static_cast<TObject*>(arg)) : arg == nullptr;
}

int MatchIdentical(TObject* element, void* arg) { return element == arg; }

int CompareObjects(TObject* a, TObject* b) { return a && b ? a->Compare(b) : 0; }

unsigned long HashObject(TObject* obj) { return obj ? obj->Hash() : 0; }

// An empty ring is the sentinel pointing at itself.
TContainer::TContainer() : fCount(0), fIteratorCount(0) {
    fRing.fNext = &fRing;
    fRing.fPrevious = &fRing;
}

// Unlinks each remaining iterator from the front after invalidating it, and nulls its links so
// that a later RemoveIterator on it returns at once.
TContainer::~TContainer() {
    while (fRing.fNext != &fRing) {
        TIterator* it = fRing.fNext;
        it->Invalidate();
        fRing.fNext = it->fNext;
        it->fNext->fPrevious = &fRing;
        it->fNext = it->fPrevious = nullptr;
    }
    fIteratorCount = 0;
}

// XOR of the element hashes, so order does not matter and two equal elements cancel out. It
// answers 0 for an empty container, or when no iterator can be made; the walk ends at the first
// NULL that Next returns.
unsigned long TContainer::Hash() const {
    unsigned long hash = 0;
    TIteratorPtr iter;
    if (!iter.MakeFrom(const_cast<TContainer*>(this), 0)) return 0;
    while (TObject* element = iter->Next()) hash ^= element->Hash();
    return hash;
}

// Any TContainer may be equal, whatever its kind, when both walks give pairwise equal elements and
// reach NULL together; if one walk ends first, the answer is 0.
int TContainer::IsEqual(const TObject* other) const {
    if (other == this) return 1;
    const TContainer* that = dynamic_cast<const TContainer*>(other);
    if (!that) return 0;
    TIteratorPtr mine, theirs;
    mine.MakeFrom(const_cast<TContainer*>(this), 0);
    theirs.MakeFrom(const_cast<TContainer*>(that), 0);
    if (!mine.Get() || !theirs.Get()) return 0;
    for (;;) {
        TObject* a = mine->Next();
        TObject* b = theirs->Next();
        if (!a || !b) return a == b;
        if (!a->IsEqual(b)) return 0;
    }
}

int TContainer::GetCount() const { return fCount; }

// Answers the first match in iteration order, or NULL.
TObject* TContainer::FindFirst(void* arg, TMatchFunc match) {
    TIteratorPtr iter;
    if (!iter.MakeFrom(this, 0)) return nullptr;
    while (TObject* element = iter->Next())
        if (match(element, arg)) return element;
    return nullptr;
}

int TContainer::CountMatches(void* arg, TMatchFunc match) {
    int matches = 0;
    TIteratorPtr iter;
    if (!iter.MakeFrom(this, 0)) return 0;
    while (TObject* element = iter->Next())
        if (match(element, arg)) ++matches;
    return matches;
}

// Linking before the sentinel puts the iterator at the tail of the ring.
void TContainer::AddIterator(TIterator* iter) {
    ++fIteratorCount;
    iter->fNext = &fRing;
    iter->fPrevious = fRing.fPrevious;
    fRing.fPrevious->fNext = iter;
    fRing.fPrevious = iter;
}

// A null fNext marks an iterator that is not registered, so unlinking twice does nothing.
void TContainer::RemoveIterator(TIterator* iter) {
    if (!iter->fNext) return;
    --fIteratorCount;
    iter->fNext->fPrevious = iter->fPrevious;
    iter->fPrevious->fNext = iter->fNext;
    iter->fNext = iter->fPrevious = nullptr;
}

// Each element is removed through Remove with MatchEqual while the walk goes on, so the iterator
// must follow removals. Whatever Remove returns is freed and deleted, and that may be an earlier
// element equal to the one the walk just returned.
void TCollection::FreeAll() {
    TIteratorPtr iter;
    if (!iter.MakeFrom(this, 0)) return;
    while (TObject* element = iter->Next()) {
        if (TObject* removed = Remove(element, MatchEqual)) {
            removed->FreeAll();
            delete removed;
        }
    }
}

TObject* TCollection::Clone() const { return nullptr; }

void TCollection::RemoveAll(int sizeHint) {
    TIteratorPtr iter;
    if (!iter.MakeFrom(this, 0)) return;
    while (TObject* element = iter->Next()) Remove(element, MatchEqual);
}

// Answers the count plus the larger of n and 2, capped at INT_MAX. With count 10, n 1 gives 12 and
// n 10 gives 20; with count INT_MAX - 1, n 5 gives INT_MAX.
int TCollection::GrowSize(int n) {
    int increment = n < 2 ? 2 : n;
    int room = INT_MAX - GetCount();
    if (increment > room) increment = room;
    return GetCount() + increment;
}

void TCollection::AddAll(TContainer* other) {
    TIteratorPtr iter;
    if (!iter.MakeFrom(other, 0)) return;
    while (TObject* element = iter->Next()) Add(element);
}

void TCollection::RemoveAllOf(TContainer* other) {
    TIteratorPtr iter;
    if (!iter.MakeFrom(other, 0)) return;
    while (TObject* element = iter->Next()) Remove(element, MatchEqual);
}

int TOrderedCollection::Add(TObject* obj) { return InsertAt(obj, fCount); }

TObject* TOrderedCollection::Remove(TObject* obj, TMatchFunc match) { return RemoveRelative(obj, match, 0); }

// An index out of range answers NULL without calling ReplaceAt.
TObject* TOrderedCollection::PutAt(TObject* obj, int index) {
    if (index < 0 || index >= fCount) return nullptr;
    return ReplaceAt(obj, index);
}

TObject* TOrderedCollection::At(int index) {
    if (index < 0 || index >= fCount) return nullptr;
    return ElementAt(index);
}

// Walks index + 1 elements from the start, so the cost is linear in the index; a NULL returned
// before the index is reached answers NULL.
TObject* TOrderedCollection::ElementAt(int index) {
    if (index < 0) return nullptr;
    TIteratorPtr iter;
    if (!iter.MakeFrom(this, 0)) return nullptr;
    TObject* element = nullptr;
    for (int i = 0; i <= index; ++i)
        if (!(element = iter->Next())) return nullptr;
    return element;
}

// The target index + offset may equal the count, which appends. With the anchor at 4 of 5 elements
// and offset 1, obj goes in at 5. A missing anchor, or a target out of range, answers obj as a
// non-zero value.
intptr_t TOrderedCollection::InsertRelative(TObject* obj, TMatchFunc match, int offset, void* anchor) {
    int index;
    Find(anchor, 0, &index, match);
    if (index < 0 || index + offset < 0 || index + offset > fCount) return reinterpret_cast<intptr_t>(obj);
    return InsertAt(obj, index + offset);
}

// Here the target must lie below the count: an anchor at the last index with offset 1 answers
// NULL.
TObject* TOrderedCollection::RemoveRelative(void* anchor, TMatchFunc match, int offset) {
    int index;
    Find(anchor, 0, &index, match);
    if (index < 0 || index + offset < 0 || index + offset >= fCount) return nullptr;
    return RemoveAt(index + offset);
}

int TOrderedCollection::IndexOf(void* anchor, TMatchFunc match) {
    int index;
    Find(anchor, 0, &index, match);
    return index;
}

// Before and After pass offsets -1 and 1 to Find, so the subclass's Find decides which neighbour
// is returned.
TObject* TOrderedCollection::Before(TObject* obj) {
    int index;
    return Find(obj, -1, &index, MatchEqual);
}

TObject* TOrderedCollection::After(TObject* obj) {
    int index;
    return Find(obj, 1, &index, MatchEqual);
}
