/*
 * Links elements in a circular doubly linked chain around a head node whose element is NULL, so
 * walks stop on reaching it and inserting before the head appends. Index lookups walk from the
 * nearer end. Relative operations first locate an anchor with a match function and then step by an
 * offset. Before a node is unlinked, it is passed to the registered iterators, so that their next
 * step lands on its neighbor.
 */
#include "editor/foundation/objects/object_link_list.h"

#include "editor/foundation/objects/thrown_codes.h"

TObjectLinkList::TObjectLinkList(int owning) : fHead(new TObjectLink), fOwning(owning) {
    fHead->next = fHead->previous = fHead;
    fHead->element = nullptr;
}

TObjectLinkList::~TObjectLinkList() {
    if (fOwning) FreeAll();
    FreeNodes();
    delete fHead;
}

void TObjectLinkList::FreeNodes() {
    for (TObjectLink* node = fHead->next; node != fHead;) {
        TObjectLink* next = node->next;
        FreeNode(node);
        node = next;
    }
    fHead->next = fHead->previous = fHead;
}

void TObjectLinkList::FreeAll() {
    for (TObjectLink* node = fHead->next; node != fHead; node = node->next) {
        if (TObject* element = node->element) {
            node->element = nullptr;
            element->FreeAll();
            delete element;
        }
    }
    // RemoveAll runs after the elements are gone: it frees the nodes and passes the head to each
    // registered iterator's ListEmptied.
    RemoveAll(0);
}

TIterator* TObjectLinkList::MakeIterator(int reverse) {
    return reverse ? new TRevObjectLinkListIter(this) : new TObjectLinkListIter(this);
}

void TObjectLinkList::RemoveAll(int sizeHint) {
    FreeNodes();
    fCount = 0;
    TObjectLink* head = fHead;
    // The cast relies on MakeIterator handing out only the two link-list iterator classes.
    ForEachIterator([head](TIterator* it) { static_cast<TObjectLinkListIter*>(it)->ListEmptied(head); });
}

void TObjectLinkList::CheckIndex(int index) const {
    if (index < 0 || index >= fCount) throw kThrownUnsupportedOrOutOfRange;
}

TObjectLink* TObjectLinkList::NodeAt(int index) const {
    if (index < 0) throw kThrownUnsupportedOrOutOfRange;
    // An index at or past the count yields the head, so inserting there appends.
    if (index >= fCount) return fHead;
    // From the nearer end, so that appending costs no walk.
    if (index > fCount / 2) return StepNode(fHead, index - fCount);
    return StepNode(fHead->next, index);
}

TObjectLink* TObjectLinkList::FindNode(void* anchor, int& index, TMatchFunc match) const {
    index = 0;
    for (TObjectLink* node = fHead->next; node != fHead; node = node->next, ++index)
        if (match(node->element, anchor)) return node;
    index = -1;
    return nullptr;
}

TObjectLink* TObjectLinkList::StepNode(TObjectLink* node, int n) const {
    for (; n > 0; --n) node = node->next;
    for (; n < 0; ++n) node = node->previous;
    return node;
}

void TObjectLinkList::UnlinkNode(TObjectLink* node) {
    // Iterators are told before the links change, while node->previous and node->next still name
    // its neighbors.
    ForEachIterator([node](TIterator* it) { static_cast<TObjectLinkListIter*>(it)->NodeRemoved(node); });
    node->previous->next = node->next;
    node->next->previous = node->previous;
    FreeNode(node);
}

TObjectLink* TObjectLinkList::NewNode(TObject* element, TObjectLink* before) {
    TObjectLink* node = new TObjectLink{before, before->previous, element};
    before->previous->next = node;
    before->previous = node;
    return node;
}

void TObjectLinkList::FreeNode(TObjectLink* node) { delete node; }

TObject* TObjectLinkList::ElementAt(int index) {
    // A walk past the end stops at the head node, whose element is NULL.
    if (index < 0 || index >= fCount) return nullptr;
    return NodeAt(index)->element;
}

int TObjectLinkList::InsertAt(TObject* obj, int index) {
    NewNode(obj, NodeAt(index));
    ++fCount;
    return 0;
}

TObject* TObjectLinkList::ReplaceAt(TObject* obj, int index) {
    // Unlike ElementAt, an index outside the list throws instead of giving NULL.
    CheckIndex(index);
    TObjectLink* node = NodeAt(index);
    TObject* old = node->element;
    node->element = obj;
    return old;
}

TObject* TObjectLinkList::RemoveAt(int index) {
    CheckIndex(index);
    TObjectLink* node = NodeAt(index);
    TObject* element = node->element;
    UnlinkNode(node);
    --fCount;
    return element;
}

TObject* TObjectLinkList::Find(void* anchor, int offset, int* index, TMatchFunc match) {
    int at;
    TObjectLink* node = FindNode(anchor, at, match);
    // Offset counts from the matched node: a match at 3 with offset -1 gives the element at index
    // 2; positions outside the list report -1.
    if (!node || at + offset < 0 || at + offset >= fCount) {
        *index = -1;
        return nullptr;
    }
    *index = at + offset;
    return StepNode(node, offset)->element;
}

intptr_t TObjectLinkList::InsertRelative(TObject* obj, TMatchFunc match, int offset, void* anchor) {
    int at;
    TObjectLink* node = FindNode(anchor, at, match);
    // Unlike Find, a position equal to the count is allowed: stepping onto the head and inserting
    // before it appends. A failed insert returns obj as an integer, and success returns 0.
    if (!node || at + offset < 0 || at + offset > fCount) return reinterpret_cast<intptr_t>(obj);
    NewNode(obj, StepNode(node, offset));
    ++fCount;
    return 0;
}

TObject* TObjectLinkList::RemoveRelative(void* anchor, TMatchFunc match, int offset) {
    int at;
    TObjectLink* node = FindNode(anchor, at, match);
    if (!node || at + offset < 0 || at + offset >= fCount) return nullptr;
    node = StepNode(node, offset);
    TObject* element = node->element;
    UnlinkNode(node);
    --fCount;
    return element;
}

TObjectSortedLinkList::TObjectSortedLinkList(int owning, int ascending, TCompareFunc compare)
    : TObjectLinkList(owning), fAscending(ascending), fCompare(compare ? compare : CompareObjects) {}

int TObjectSortedLinkList::Add(TObject* obj) {
    // NULL is not stored, though Add still returns 0.
    if (!obj) return 0;
    TObjectLink* node = fHead->next;
    // What sorts after the last element goes to the end at once: lists are mostly built in order.
    TObjectLink* tail = fHead->previous;
    if (tail != fHead) {
        int order = CompareElements(obj, tail->element);
        // Ascending, with tail 5 and new element 7, order >= 0 sends the element straight to the
        // end without a walk.
        if (fAscending ? order >= 0 : order <= 0)
            node = fHead;
    }
    for (; node != fHead; node = node->next) {
        int order = CompareElements(obj, node->element);
        // The walk stops at the first element the new one sorts strictly before, so equal elements
        // keep the order they were added in.
        if (fAscending ? order < 0 : order > 0) break;
    }
    NewNode(obj, node);
    ++fCount;
    return 0;
}

TObject* TObjectSortedLinkList::PutAt(TObject* obj, int index) {
    Add(obj);
    return nullptr;
}

intptr_t TObjectSortedLinkList::InsertRelative(TObject* obj, TMatchFunc match, int offset, void* anchor) {
    return Add(obj);
}

TObjectLinkListIter::TObjectLinkListIter(TObjectLinkList* list) : fList(list), fCurrent(nullptr) {}

TObjectLinkListIter::~TObjectLinkListIter() { Stop(); }

void TObjectLinkListIter::Reset() {
    TIterator::Reset();
    fCurrent = nullptr;
}

TObject* TObjectLinkListIter::Step(int forward) {
    // Read before Start, which sets fStarted, so only the first call places fCurrent on the head.
    int first = !fStarted;
    if (!Start()) return nullptr;
    if (first) fCurrent = fList->GetHead();
    fCurrent = forward ? fCurrent->next : fCurrent->previous;
    // The head node's NULL element ends the walk, and so does a NULL element of the list.
    if (TObject* element = fCurrent->element) return element;
    Stop();
    return nullptr;
}

TObject* TObjectLinkListIter::Next() { return Step(1); }

TContainer* TObjectLinkListIter::GetContainer() const { return fList; }

int TObjectLinkListIter::Invalidate() {
    fList = nullptr;
    fCurrent = nullptr;
    return TIterator::Invalidate();
}

void TObjectLinkListIter::NodeRemoved(TObjectLink* node) {
    // Stepping back one node lets the next forward step land on the removed node's successor.
    if (fCurrent == node) fCurrent = node->previous;
}

TObject* TRevObjectLinkListIter::Next() { return Step(0); }

void TRevObjectLinkListIter::NodeRemoved(TObjectLink* node) {
    // The reverse iterator steps forward instead, so its next step lands on the removed node's
    // predecessor.
    if (fCurrent == node) fCurrent = node->next;
}
