#pragma once
// TRunArray: a sequence of runs over a text, each covering consecutive characters with one
// counted value (a shared style) and one counted bundle, merging equal neighbours; a cursor on
// the run last visited keeps sequential access cheap. TLinkRunArray merges runs whose bundles
// are separate but alike.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "editor/foundation/objects/ref_counted.h"

class TAttributeBundle;

class TRunArray : public TObject {
public:
    explicit TRunArray(long capacity = 4);
    ~TRunArray() override;
    TRunArray(const TRunArray&) = delete;
    TRunArray& operator=(const TRunArray&) = delete;

    // Deletes every run.
    void FreeAll() override { DeleteRange(0, fTotal); }
    virtual TRunArray* NewEmpty() const { return new TRunArray(4); }
    // Identity here.
    virtual int AreBundlesEqual(MRefCounted* a, MRefCounted* b) const { return a == b; }

    // Replaces start .. end - 1 by one run; a length of 0 deletes. Answers the change of total.
    long SetRun(long start, long end, long length, MRefCounted* value, MRefCounted* bundle);
    void DeleteRange(long start, long end);
    // Lengthens one run by delta at offset: with lean 1 the run that ends at offset, else the
    // run that holds it.
    void ResizeAt(long offset, long delta, int lean);
    // Replaces start .. end - 1 by count runs given in parallel arrays (left as they were).
    void Replace(long start, long end, long count, const long* lengths, MRefCounted* const* values,
                 MRefCounted* const* bundles);
    // Replaces start .. end - 1 by src's runs over from .. to - 1.
    void ReplaceFromRuns(long start, long end, const TRunArray* src, long from, long to);
    void ReplaceWithRuns(const TRunArray* src, long start, long end) { ReplaceFromRuns(start, end, src, 0, src->fTotal); }
    void CopyRangeInto(TRunArray* target, long start, long end) const {
        target->ReplaceFromRuns(0, target->fTotal, this, start, end);
    }
    TRunArray* CopyRange(long start, long end) const;

    // The run holding offset: value, bundle, start, end, length and rest (end - offset); any
    // out-pointer may be NULL. NULL and rest 0 past the total.
    MRefCounted* GetRunAt(long offset, MRefCounted** bundle, long* start, long* end, long* length, long* rest) const;
    MRefCounted* GetRun(long offset, long* start, long* end, long* length, long* rest) const {
        return GetRunAt(offset, nullptr, start, end, length, rest);
    }
    // The value slot of the run holding offset, which the caller may re-point.
    TCountedRef* GetValueRefAt(long offset);
    long RemainingAt(long offset) const;
    long RunLengthAt(long offset) const;
    // Prints a "!!!" line when the runs do not add up; changes nothing.
    void CheckInvariant() const;

    long GetTotal() const { return fTotal; }
    long GetRunCount() const { return static_cast<long>(fRuns.size()); }
    long GetCapacity() const { return fCapacity; }
    // The run at index.
    long LengthAt(long index) const { return fRuns[index].length; }
    MRefCounted* ValueAt(long index) const { return fRuns[index].value.Get(); }
    MRefCounted* BundleAt(long index) const { return fRuns[index].bundle.Get(); }
    TCountedRef& ValueRef(long index) { return fRuns[index].value; }
    TCountedRef& BundleRef(long index) { return fRuns[index].bundle; }

private:
    struct TRun {
        long length;
        TCountedRef value;
        TCountedRef bundle;
    };
    // The runs in blocks of kRuns, each full but the last: an index finds its run at once, and a
    // long array grows by a block, never by copying every run it holds into a store twice as big.
    class TRunBlocks {
    public:
        static constexpr long kRuns = 512;

        long size() const { return fCount; }
        bool empty() const { return fCount == 0; }
        TRun& operator[](long index) { return fBlocks[size_t(index / kRuns)][size_t(index % kRuns)]; }
        const TRun& operator[](long index) const { return fBlocks[size_t(index / kRuns)][size_t(index % kRuns)]; }
        // Puts count runs before at; the runs from at on move up.
        void Insert(long at, const TRun* runs, long count);
        // Takes out the runs first .. last - 1; the runs after them move down.
        void Erase(long first, long last);
        // The first block gives back its room beyond the runs it holds when more than most.
        void ShrinkIfSparse(long most);

    private:
        void PushBack(const TRun& run);
        void PopBack();

        std::vector<std::vector<TRun>> fBlocks;
        long fCount = 0;
    };

    // Puts the cursor on the run holding offset, or past the last run.
    void Seek(long offset) const;
    bool SameRun(const TRun& run, MRefCounted* value, MRefCounted* bundle) const;
    // Replaces the runs first .. last - 1 by pieces, keeping the capacity rules.
    void Splice(long first, long last, std::vector<TRun>& pieces);

    TRunBlocks fRuns;
    long fCapacity;
    long fTotal = 0;
    mutable long fCursorIndex = 0;
    mutable long fCursorStart = 0;
};

class TLinkRunArray : public TRunArray {
public:
    explicit TLinkRunArray(long capacity = 16) : TRunArray(capacity) {}

    TRunArray* NewEmpty() const override { return new TLinkRunArray(16); }
    // Both NULL, the same bundle, or bundles alike in content.
    int AreBundlesEqual(MRefCounted* a, MRefCounted* b) const override;
};

// Walks every run in order.
struct TRunArrayIter {
    explicit TRunArrayIter(TRunArray* runs) : fRuns(runs) {}
    // 0 at the end.
    int Next(MRefCounted** value, MRefCounted** bundle, long* start, long* end, long* length);
    int NextRefs(TCountedRef** value, TCountedRef** bundle, long* start, long* end, long* length);

    TRunArray* fRuns;
    long fIndex = 0;
    long fOffset = 0;
};
