/*
 * Keeps a text's attributes as consecutive runs, each a length with a counted value and a counted
 * bundle, whose lengths sum to fTotal. Runs live in TRunBlocks, a list of blocks of kRuns runs
 * each that is indexed as one sequence. A cursor (fCursorIndex, fCursorStart) remembers the last
 * run found by Seek, so nearby lookups walk only a few runs. Replace is the central edit: it
 * rebuilds the runs of a range as pieces, merges equal neighbours through SameRun, and hands the
 * pieces to Splice. SetRun, DeleteRange and ReplaceFromRuns build on Replace, while TRunArrayIter
 * walks the runs by index without touching the cursor.
 */
#include "editor/model/text/run_array.h"

#include <algorithm>
#include <cstdio>

#include "editor/model/html/attribute_bundle.h"

void TRunArray::TRunBlocks::PushBack(const TRun& run) {
    // A new block is started when there is none yet or the last one holds kRuns runs.
    if (fBlocks.empty() || long(fBlocks.back().size()) == kRuns) {
        fBlocks.emplace_back();
        // Blocks after the first are made whole at once; the first grows as a short array does.
        if (fBlocks.size() > 1)
            fBlocks.back().reserve(size_t(kRuns));
    }
    fBlocks.back().push_back(run);
    ++fCount;
}

void TRunArray::TRunBlocks::PopBack() {
    fBlocks.back().pop_back();
    // An emptied last block is dropped, but the first block always stays, even when empty.
    if (fBlocks.back().empty() && fBlocks.size() > 1)
        fBlocks.pop_back();
    --fCount;
}

void TRunArray::TRunBlocks::Insert(long at, const TRun* runs, long count) {
    long old = fCount;
    // Appending count runs first makes room at the end. For example, inserting X at 1 into A B C
    // gives A B C X, then A B B C after the shift, then A X B C.
    for (long i = 0; i < count; ++i)
        PushBack(runs[i]);
    if (at == old)
        return;
    // The shift runs from the back so that no run is overwritten before it has been moved.
    for (long i = old - 1; i >= at; --i)
        (*this)[i + count] = (*this)[i];
    for (long i = 0; i < count; ++i)
        (*this)[at + i] = runs[i];
}

void TRunArray::TRunBlocks::Erase(long first, long last) {
    long count = last - first;
    if (count <= 0)
        return;
    // Runs after last slide down by count, and the leftover tail is popped.
    for (long i = last; i < fCount; ++i)
        (*this)[i - count] = (*this)[i];
    for (long i = 0; i < count; ++i)
        PopBack();
}

void TRunArray::TRunBlocks::ShrinkIfSparse(long most) {
    // Only a single-block array is shrunk, and only when its capacity exceeds most.
    if (fBlocks.size() == 1 && long(fBlocks[0].capacity()) > most)
        fBlocks[0].shrink_to_fit();
}

TRunArray::TRunArray(long capacity) : fCapacity(std::max(capacity, 0L)) {}

TRunArray::~TRunArray() = default;

void TRunArray::Seek(long offset) const {
    long count = GetRunCount();
    // Checks whether the cursor already holds offset; a cursor at the end holds any offset at or
    // past fTotal.
    auto contains = [&] {
        if (fCursorIndex >= count)
            return offset >= fTotal;
        return fCursorStart <= offset && offset < fCursorStart + fRuns[fCursorIndex].length;
    };
    if (contains())
        return;
    // The walk restarts from the end when offset lies past the midpoint between the cursor and
    // fTotal, and from 0 when it lies before half the cursor's start. For example, with runs of 5,
    // 5 and 5 and the cursor at 0, Seek(12) starts from the end and steps back once, to the run at
    // 10.
    if (offset > (fCursorStart + fTotal) / 2) {
        fCursorIndex = count;
        fCursorStart = fTotal;
    } else if (offset < fCursorStart / 2) {
        fCursorIndex = 0;
        fCursorStart = 0;
    }
    // Walking back stops at the first run whose start is at or before offset.
    while (fCursorIndex > 0 && (fCursorIndex >= count || offset < fCursorStart)) {
        --fCursorIndex;
        fCursorStart -= fRuns[fCursorIndex].length;
        if (offset >= fCursorStart)
            return;
    }
    // Walking forward stops at the run whose end is past offset, or at the end.
    while (fCursorIndex < count && offset >= fCursorStart + fRuns[fCursorIndex].length) {
        fCursorStart += fRuns[fCursorIndex].length;
        ++fCursorIndex;
    }
}

bool TRunArray::SameRun(const TRun& run, MRefCounted* value, MRefCounted* bundle) const {
    MRefCounted* old = run.value.Get();
    // Values match by pointer, or as two TObjects that IsEqual; a null value matches only null.
    bool sameValue = old == value;
    if (!sameValue && old && value) {
        TObject* a = dynamic_cast<TObject*>(old);
        TObject* b = dynamic_cast<TObject*>(value);
        sameValue = a && b && a->IsEqual(b);
    }
    // Bundles match by pointer or by the virtual AreBundlesEqual.
    return sameValue && (run.bundle.Get() == bundle || AreBundlesEqual(run.bundle.Get(), bundle));
}

void TRunArray::Splice(long first, long last, std::vector<TRun>& pieces) {
    long count = GetRunCount();
    long needed = count - (last - first) + static_cast<long>(pieces.size());
    // fCapacity is only bookkeeping here. It starts at 16 or more, at least doubles when outgrown,
    // and halves when far too large: at 64 it halves once needed is 10 or less.
    if (needed > fCapacity) {
        fCapacity = fCapacity == 0 ? std::max(16L, needed) : std::max(2 * fCapacity, needed);
    } else if (needed + 4 < fCapacity / 4 - 1) {
        fCapacity /= 2;
    }
    long common = std::min<long>(last - first, static_cast<long>(pieces.size()));
    // Pieces overwrite the replaced runs in place; only the difference is erased or inserted.
    for (long i = 0; i < common; ++i)
        fRuns[first + i] = pieces[i];
    if (last - first > common)
        fRuns.Erase(first + common, last);
    else if (static_cast<long>(pieces.size()) > common)
        fRuns.Insert(first + common, pieces.data() + common, static_cast<long>(pieces.size()) - common);
    // The single block is trimmed once its capacity passes 2 * fCapacity + 16.
    fRuns.ShrinkIfSparse(2 * fCapacity + 16);
}

void TRunArray::Replace(long start, long end, long count, const long* lengths, MRefCounted* const* values,
                        MRefCounted* const* bundles) {
    start = std::clamp(start, 0L, fTotal);
    end = std::clamp(end, start, fTotal);
    long runCount = GetRunCount();
    // The run holding start - 1 keeps its piece before start; the run holding end its piece
    // from end on.
    long first = 0, leftLength = 0, firstStart = 0;
    // Seeking start - 1 rather than start picks the run before a boundary, so an insert at a
    // boundary can merge with the run on its left. For example, with runs of 0 to 5 and 5 to 10,
    // start 5 makes run 0 the first run, with all 5 characters kept.
    if (start > 0) {
        Seek(start - 1);
        first = fCursorIndex;
        firstStart = fCursorStart;
        leftLength = start - fCursorStart;
    }
    long last = runCount, rightLength = 0;
    // The run holding end is replaced whole; its piece from end on is rebuilt as rightLength. When
    // start and end fall in one run, both pieces come from that run, splitting it.
    if (end < fTotal) {
        Seek(end);
        last = fCursorIndex + 1;
        rightLength = fCursorStart + fRuns[fCursorIndex].length - end;
    }
    std::vector<TRun> pieces;
    pieces.reserve(count + 2);
    if (leftLength > 0) {
        pieces.push_back(fRuns[first]);
        pieces.back().length = leftLength;
    }
    long added = 0;
    for (long i = 0; i < count; ++i) {
        added += lengths[i];
        // Only the first new run is compared with the kept left piece; later new runs are not
        // merged with each other.
        if (i == 0 && leftLength > 0 && SameRun(pieces.back(), values[0], bundles[0])) {
            pieces.back().length += lengths[0];
            continue;
        }
        pieces.push_back(TRun{lengths[i], values[i], bundles[i]});
    }
    if (rightLength > 0) {
        const TRun& right = fRuns[last - 1];
        // A right piece equal to the last piece joins it. With count 0 this rejoins the two runs
        // around a deleted range.
        if (!pieces.empty() && SameRun(pieces.back(), right.value.Get(), right.bundle.Get()) &&
            (count > 0 || leftLength > 0))
            pieces.back().length += rightLength;
        else
            pieces.push_back(TRun{rightLength, right.value, right.bundle});
    }
    Splice(first, last, pieces);
    fTotal += added - (end - start);
    // The pieces begin where the first replaced run began, so the cursor can stay valid without a
    // Seek.
    fCursorIndex = first;
    fCursorStart = firstStart;
    // When every run is gone, the cursor is placed at the end.
    if (fCursorIndex >= GetRunCount()) {
        fCursorIndex = GetRunCount();
        fCursorStart = fTotal;
    }
}

long TRunArray::SetRun(long start, long end, long length, MRefCounted* value, MRefCounted* bundle) {
    long before = fTotal;
    // A zero length is a pure deletion; the return value is the change in fTotal.
    if (length == 0)
        DeleteRange(start, end);
    else
        Replace(start, end, 1, &length, &value, &bundle);
    return fTotal - before;
}

void TRunArray::DeleteRange(long start, long end) {
    start = std::min(start, fTotal);
    end = std::min(end, fTotal);
    if (start >= fTotal || end <= start)
        return;
    Seek(start);
    long runLength = fRuns[fCursorIndex].length;
    // A deletion that lies inside one run and leaves part of it only shortens that run. Anything
    // wider goes through Replace, which drops emptied runs and merges the runs that meet.
    if (end - start < runLength && end <= fCursorStart + runLength) {
        fRuns[fCursorIndex].length -= end - start;
        fTotal -= end - start;
        return;
    }
    Replace(start, end, 0, nullptr, nullptr, nullptr);
}

void TRunArray::ResizeAt(long offset, long delta, int lean) {
    if (delta == 0)
        return;
    if (delta < 0) {
        // A negative delta deletes the -delta characters just before offset.
        DeleteRange(offset + delta, offset);
        return;
    }
    // Growing an array without runs does nothing, as no run can take the characters.
    if (fRuns.empty())
        return;
    Seek(std::min(offset, fTotal));
    // At a run boundary, lean 1 gives the characters to the run on the left; otherwise the run
    // that starts there takes them. For example, with runs of 0 to 5 and 5 to 10, ResizeAt(5, 2,
    // 1) lengthens run 0 to 7.
    if (fCursorIndex > 0 && (fCursorIndex >= GetRunCount() || (offset == fCursorStart && offset > 0 && lean == 1))) {
        --fCursorIndex;
        fCursorStart -= fRuns[fCursorIndex].length;
    }
    fRuns[fCursorIndex].length += delta;
    fTotal += delta;
}

void TRunArray::ReplaceFromRuns(long start, long end, const TRunArray* src, long from, long to) {
    start = std::clamp(start, 0L, fTotal);
    end = std::clamp(end, 0L, fTotal);
    from = std::clamp(from, 0L, src->fTotal);
    to = std::clamp(to, 0L, src->fTotal);
    // An empty source range makes this a plain deletion of start .. end.
    if (from >= to) {
        DeleteRange(start, end);
        return;
    }
    std::vector<long> lengths;
    std::vector<MRefCounted*> values, bundles;
    src->Seek(from);
    long index = src->fCursorIndex, at = src->fCursorStart;
    while (at < to) {
        const TRun& run = src->fRuns[index];
        // Only the first and last source runs are clipped to from .. to. For example, from 3 to 7
        // over runs of 0 to 5 and 5 to 10 gives lengths 2 and 2.
        long s = std::max(at, from), e = std::min(at + run.length, to);
        lengths.push_back(e - s);
        values.push_back(run.value.Get());
        bundles.push_back(run.bundle.Get());
        at += run.length;
        ++index;
    }
    Replace(start, end, static_cast<long>(lengths.size()), lengths.data(), values.data(), bundles.data());
}

TRunArray* TRunArray::CopyRange(long start, long end) const {
    // NewEmpty and CopyRangeInto are virtual, so the copy's kind and contents depend on the class
    // that overrides them.
    TRunArray* copy = NewEmpty();
    CopyRangeInto(copy, start, end);
    return copy;
}

MRefCounted* TRunArray::GetRunAt(long offset, MRefCounted** bundle, long* start, long* end, long* length,
                                 long* rest) const {
    // Outside 0 .. fTotal - 1 only rest and bundle are written, as 0 and null.
    if (offset < 0 || offset >= fTotal) {
        if (rest)
            *rest = 0;
        if (bundle)
            *bundle = nullptr;
        return nullptr;
    }
    Seek(offset);
    const TRun& run = fRuns[fCursorIndex];
    if (bundle)
        *bundle = run.bundle.Get();
    if (start)
        *start = fCursorStart;
    if (end)
        *end = fCursorStart + run.length;
    if (length)
        *length = run.length;
    // rest counts from offset to the run's end. For a run from 5 to 10 at offset 7, start is 5,
    // end 10, length 5 and rest 3.
    if (rest)
        *rest = fCursorStart + run.length - offset;
    return run.value.Get();
}

TCountedRef* TRunArray::GetValueRefAt(long offset) {
    if (offset < 0 || offset >= fTotal)
        return nullptr;
    Seek(offset);
    // Points into the run storage, so a later edit that shifts runs can make it refer to another
    // run.
    return &fRuns[fCursorIndex].value;
}

long TRunArray::RemainingAt(long offset) const {
    // Both helpers give 0 for an offset outside the text.
    long rest = 0;
    GetRunAt(offset, nullptr, nullptr, nullptr, nullptr, &rest);
    return rest;
}

long TRunArray::RunLengthAt(long offset) const {
    long length = 0;
    GetRunAt(offset, nullptr, nullptr, nullptr, &length, nullptr);
    return length;
}

void TRunArray::CheckInvariant() const {
    long sum = 0;
    for (long i = 0; i < GetRunCount(); ++i)
        sum += fRuns[i].length;
    // Only a mismatch is printed; a consistent array prints nothing.
    if (sum != fTotal)
        printf("!!!TRunArray Invariant: length %ld sum-of-runs %ld\n", fTotal, sum);
}

int TLinkRunArray::AreBundlesEqual(MRefCounted* a, MRefCounted* b) const {
    // A null bundle equals only another null one.
    if (a == nullptr || b == nullptr)
        return a == b;
    return a == b || static_cast<TAttributeBundle*>(a)->IsSameAs(static_cast<TAttributeBundle*>(b));
}

int TRunArrayIter::Next(MRefCounted** value, MRefCounted** bundle, long* start, long* end, long* length) {
    TCountedRef* v = nullptr;
    TCountedRef* b = nullptr;
    // The references are unwrapped to raw pointers with Get.
    if (!NextRefs(&v, &b, start, end, length))
        return 0;
    if (value)
        *value = v->Get();
    if (bundle)
        *bundle = b->Get();
    return 1;
}

int TRunArrayIter::NextRefs(TCountedRef** value, TCountedRef** bundle, long* start, long* end, long* length) {
    // Iteration ends at whichever comes first: the total length or the last run.
    if (fOffset >= fRuns->GetTotal() || fIndex >= fRuns->GetRunCount())
        return 0;
    long n = fRuns->LengthAt(fIndex);
    if (value)
        *value = &fRuns->ValueRef(fIndex);
    if (bundle)
        *bundle = &fRuns->BundleRef(fIndex);
    if (start)
        *start = fOffset;
    if (end)
        *end = fOffset + n;
    if (length)
        *length = n;
    // fOffset is the sum of the lengths of the runs returned so far, so it is the start of the
    // next run.
    fOffset += n;
    ++fIndex;
    return 1;
}
