/*
 * Keeps character ranges (marks) attached to their characters through edits, and holds the marks
 * of one text in a list. TMarkList::AdjustForEdit treats each edit as a deletion followed by an
 * insertion at the same start. For every mark it calls TMark::AdjustForDeletion and then
 * TMark::AdjustForInsertion, and an owning list frees the marks that end up flagged kMarkDeleted.
 * AdjustForEdit and DeleteEmptyMarks loop over a snapshot vector from Marks(), so they can remove
 * marks from the collection while they loop. Each list method that changes the collection or moves
 * marks bumps fVersion first.
 */
#include "editor/model/text/mark.h"

#include <algorithm>

#include "editor/foundation/objects/iterator.h"
#include "editor/foundation/objects/object_array.h"
#include "editor/foundation/text/stream.h"

// other must be a TMark, because the static_cast does not check the type.
int TMark::Compare(const TObject* other) const {
    const TMark* mark = static_cast<const TMark*>(other);
    if (fPosition != mark->fPosition)
        return fPosition < mark->fPosition ? -1 : 1;
    return fLength < mark->fLength ? -1 : fLength > mark->fLength ? 1 : 0;
}

void TMark::Dump(TOutputStream& out) const {
    // Prints the half-open range as start and end; for example position 10 with length 5 prints as
    // 10 and 15.
    out.Printf("[%4ld,%4ld] ", fPosition, fPosition + fLength);
    // Entry i names flag bit 1 << i, in the order of kMarkGrowLeft through kMarkKeep; kMarkDeleted
    // is printed separately below.
    static const char* kNames[] = {"/growLeft", "/growRt", "/fixedSize", "/locked", "/keep"};
    for (int i = 0; i < 5; ++i)
        if (fFlags & (1 << i))
            out.PutString(kNames[i]);
    if (fFlags & kMarkDeleted)
        out.PutString("*del!* ");
    out.PutString("\n");
}

void TMark::AdjustForDeletion(long start, long count) {
    // A deletion that starts before the text is clipped to offset 0; for example start -3 with
    // count 5 becomes start 0 with count 2.
    if (start < 0) {
        count += start;
        start = 0;
    }
    // A locked mark never moves or shrinks, and a clipped deletion with nothing left does nothing.
    if (count <= 0 || (fFlags & kMarkLocked))
        return;
    long end = start + count;
    long markEnd = fPosition + fLength;
    // A fixed-size mark keeps its length unless the deletion covers all of it, and it moves only
    // when the deletion lies wholly before it. Partial overlaps and deletions after it leave it
    // unchanged.
    if (fFlags & kMarkFixedSize) {
        if (start <= fPosition && end >= markEnd) {
            // An empty fixed-size mark counts as deleted only when the deleted range runs past its
            // position. An empty mark at the exact end of the deletion only moves to start.
            if (fLength > 0 || end > fPosition) {
                fFlags |= kMarkDeleted;
                fLength = 0;
            }
            fPosition = start;
        } else if (end <= fPosition) {
            fPosition -= count;
        }
        return;
    }
    // The deletion begins before the mark. It either swallows the mark, cuts its front, or lies
    // wholly before it and shifts it left.
    if (start < fPosition) {
        if (end >= markEnd) {
            fLength = 0;
            fFlags |= kMarkDeleted;
            fPosition = start;
        } else if (end > fPosition) {
            // Front cut: for a mark at 10 with length 10 and a deletion of 10 characters from 5
            // (end 15), the length becomes 10 - 5 = 5 and the position becomes 5.
            fLength -= end - fPosition;
            fPosition = start;
        } else {
            fPosition -= count;
        }
        return;
    }
    // The deletion begins inside or after the mark. If it ends inside, the length shrinks by
    // count; if it runs past the end, the tail from start is cut off; if it is wholly after,
    // nothing changes. An empty mark at start is never flagged here.
    if (end <= markEnd)
        fLength -= count;
    else if (start < markEnd)
        fLength = start - fPosition;
}

void TMark::AdjustForInsertion(long offset, long count, int grow) {
    if (fFlags & kMarkLocked)
        return;
    // Growth is possible only for non-fixed marks when grow is set. A mark that takes the inserted
    // characters keeps its position.
    if (grow && !(fFlags & kMarkFixedSize)) {
        long markEnd = fPosition + fLength;
        if (fLength > 0) {
            // Inserts strictly inside always grow the mark. At the mark's start the mark grows
            // only with kMarkGrowLeft, and at its end only with kMarkGrowRight.
            if ((fPosition < offset && offset < markEnd) || (offset == fPosition && (fFlags & kMarkGrowLeft)) ||
                (offset == markEnd && (fFlags & kMarkGrowRight))) {
                fLength += count;
                return;
            }
        } else if (offset == fPosition && (fFlags & kMarkGrowLeft)) {
            // An empty mark with kMarkGrowLeft becomes exactly the inserted characters.
            fLength = count;
            return;
        }
    }
    // Otherwise an insert at or before the position shifts the mark right. For example, a mark at
    // 10 with length 10, given 3 characters at 10 without kMarkGrowLeft, moves to 13.
    if (fPosition >= offset)
        fPosition += count;
}

int TMark::GetOverlap(long start, long end, long& length) const {
    // Both ranges are half-open. An empty mark strictly inside the range still returns 1 with
    // length 0, while length is left untouched when 0 is returned.
    if (fPosition >= end || start >= fPosition + fLength)
        return 0;
    length = std::min(end, fPosition + fLength) - std::max(start, fPosition);
    return 1;
}

int TLineMark::IsEqual(const TObject* other) const {
    // A different class yields 0. Flags are not compared.
    const TLineMark* mark = dynamic_cast<const TLineMark*>(other);
    return mark && mark->fPosition == fPosition && mark->fLength == fLength && mark->fRect == fRect;
}

void TLineMark::CopyFrom(const TLineMark& other) {
    // Copies only position, length and rectangle; the flags of this mark stay as they are.
    fPosition = other.fPosition;
    fLength = other.fLength;
    fRect = other.fRect;
}

void TLineMark::Set(long position, long length, const TRect& r) {
    fPosition = position;
    fLength = length;
    fRect = r;
}

TMarkList::TMarkList(int owning, TOrderedCollection* collection)
    : fCollection(collection ? collection : new TObjectArray(16, 0, 0)), fOwning(owning) {}

TMarkList::~TMarkList() {
    // Only an owning list frees the marks themselves before deleting the collection.
    if (fOwning)
        fCollection->FreeAll();
    delete fCollection;
}

std::vector<TMark*> TMarkList::Marks() const {
    std::vector<TMark*> marks;
    // The list of a long page is held beside the page (as its index by position): no more room
    // than it needs.
    marks.reserve(size_t(std::max(fCollection->GetCount(), 0)));
    TIterator* it = fCollection->MakeIterator(0);
    while (TObject* obj = it->Next())
        marks.push_back(static_cast<TMark*>(obj));
    delete it;
    return marks;
}

void TMarkList::Dump(TOutputStream& out) const {
    out.PutString("TText Marks (sorted):\n");
    for (TMark* mark : Marks())
        mark->Dump(out);
}

void TMarkList::Add(TMark* mark) {
    // Adding does not sort; the collection's Add decides where the mark goes.
    ++fVersion;
    fCollection->Add(mark);
}

void TMarkList::Remove(TMark* mark) {
    ++fVersion;
    // Removing only takes the mark out of the list; the caller still holds it.
    fCollection->Remove(mark, MatchIdentical);
}

TMark* TMarkList::At(int index) const {
    // Builds the whole snapshot on each call, so indexing through At in a loop costs time
    // proportional to the list for every step.
    std::vector<TMark*> marks = Marks();
    return index >= 0 && index < static_cast<int>(marks.size()) ? marks[index] : nullptr;
}

int TMarkList::Count() const { return static_cast<int>(Marks().size()); }

TIterator* TMarkList::NewIterator() const { return fCollection->MakeIterator(0); }

void TMarkList::DeleteAll() {
    ++fVersion;
    fCollection->FreeAll();
}

void TMarkList::RemoveAll() {
    ++fVersion;
    fCollection->RemoveAll(0);
}

void TMarkList::AdjustForEdit(long start, long end, long count, int grow) {
    ++fVersion;
    // start is clamped to 0 and end to at least start, so a reversed range is treated as a pure
    // insertion.
    start = std::max(start, 0L);
    end = std::max(end, start);
    // For example, replacing 5 .. 7 with 2 characters deletes 3 from 5 and then inserts 2 at 5: a
    // mark at 10 with length 10 goes to 7 and then to 9.
    for (TMark* mark : Marks()) {
        if (end != start)
            mark->AdjustForDeletion(start, end - start);
        // This also removes marks flagged deleted by earlier edits; a non-owning list keeps
        // flagged marks, which then still take the insertion.
        if (fOwning && mark->HasFlag(kMarkDeleted)) {
            fCollection->Remove(mark, MatchIdentical);
            mark->FreeAll();
            delete mark;
            continue;
        }
        if (count)
            mark->AdjustForInsertion(start, count, grow);
    }
}

void TMarkList::DeleteEmptyMarks(long position) {
    ++fVersion;
    for (TMark* mark : Marks())
        if (mark->fLength == 0 && !mark->HasFlag(kMarkFixedSize | kMarkLocked) &&
            (position == -1 || mark->fPosition == position)) {
            fCollection->Remove(mark, MatchIdentical);
            delete mark;
        }
}

TMark* TMarkList::FindAt(long position) const {
    for (TMark* mark : Marks())
        if (mark->fPosition == position && !mark->HasFlag(kMarkFixedSize | kMarkLocked))
            return mark;
    return nullptr;
}
