/*
 * Stores untyped records in an open-addressed slot block: a probe run starts at the hash modulo
 * the table size and advances by a step drawn from the low hash bits. Find both looks up a key and
 * remembers in fLastSlot where that key belongs, for the AdoptRecord or OrphanRecord that must
 * follow at once. Removed records leave deleted marks that keep later runs going. ResizeTable
 * rebuilds the block without marks when live plus deleted records pass the grow threshold, or when
 * live records fall below 40% of the slots.
 */
#include "editor/foundation/objects/hash_table.h"

#include <cstdio>
#include <cstring>

namespace {

// Marks a removed record's slot: probe runs pass over it, while an empty NULL slot ends a run.
void* const kDeleted = reinterpret_cast<void*>(~uintptr_t(0));

bool IsRecord(void* slot) { return slot != nullptr && slot != kDeleted; }

// 1 counts as prime; table sizes never get that small through growth.
bool IsPrime(uint32_t x) {
    if ((x & 1) == 0) return false;
    // Trial division by odd divisors; the square is taken in 64 bits so it cannot wrap near the
    // 32-bit limit.
    for (uint32_t d = 3; uint64_t(d) * d <= x; d += 2)
        if (x % d == 0) return false;
    return true;
}

}  // namespace

// Only the identical pointer matches, and no record is ever reported dead.
int THashComparator::Compare(const void* key, unsigned long hash, void* record) {
    return key == record ? 0 : 1;
}

int THashComparator::GetKey(void* record, const void*& key, unsigned long& hash) {
    key = record;
    hash = reinterpret_cast<unsigned long>(record);
    return 1;
}

void THashComparator::DeleteRecord(void* record) {}

float THashComparator::GetMaxLoad() { return 0.7f; }

THashTable::THashTable(THashComparator* comparator, unsigned int size, int exact)
    : fComparator(comparator), fSlots(nullptr), fTableSize(0), fRecordCount(0), fDeletedCount(0),
      fGrowThreshold(0), fShrinkThreshold(0), fSecondHashRange(1), fSecondHashMask(0),
      fLastSlot(nullptr), fSearches(0), fCompares(0), fLongestSearch(0) {
    if (size == 0) {
        size = 101;
        exact = 1;
    }
    ResizeTable(size, exact);
}

THashTable::~THashTable() {
    // Dead records still occupy their slots until a search passes; they are freed here too.
    for (uint32_t i = 0; i < fTableSize; i++)
        if (IsRecord(fSlots[i])) fComparator->DeleteRecord(fSlots[i]);
    delete[] fSlots;
    delete fComparator;
}

// Same as hash % size, but it skips the division below twice the size: size 101 and hash 150 give
// 49.
uint32_t THashTable::HomeSlot(unsigned long hash) const {
    const unsigned long size = fTableSize;
    if (hash < size) return uint32_t(hash);
    if (hash < 2 * size) return uint32_t(hash - size);
    return uint32_t(hash % size);
}

void THashTable::CountSearch(uint32_t probes) {
    fSearches++;
    fCompares += probes;
    if (probes > fLongestSearch) fLongestSearch = probes;
}

void* THashTable::Find(void* const key, unsigned long hash) {
    uint32_t home = HomeSlot(hash);
    void** firstFree = nullptr;
    void* found = nullptr;
    uint32_t probes = 0;
    // Step lies in 1..fSecondHashRange: range 32 and hash 150 give 150 & 31 = 22, so step 10. Any
    // step below a prime size visits every slot before returning home.
    uint32_t step = fSecondHashRange - (uint32_t(hash) & fSecondHashMask);
    uint32_t index = home;
    for (;;) {
        void** slot = &fSlots[index];
        probes++;
        if (*slot == nullptr) {
            if (!firstFree) firstFree = slot;
            break;
        }
        // Deleted marks are passed over, but the first is remembered so that an insertion reuses
        // the earliest free slot of the run.
        if (*slot == kDeleted) {
            if (!firstFree) firstFree = slot;
        } else {
            int answer = fComparator->Compare(key, hash, *slot);
            if (answer == 0) {
                found = *slot;
                firstFree = slot;
                break;
            }
            // A record reported dead is freed and marked deleted on the spot.
            if (answer == 2) {
                fComparator->DeleteRecord(*slot);
                *slot = kDeleted;
                fRecordCount--;
                fDeletedCount++;
                if (!firstFree) firstFree = slot;
            }
        }
        index += step;
        if (index >= fTableSize) index -= fTableSize;
        if (index == home) break;
    }
    fLastSlot = firstFree;
    CountSearch(probes);
    return found;
}

void THashTable::AdoptRecord(void* record) {
    if (fLastSlot == nullptr) {
        // The probe run of the last Find met no free slot: a size given exactly need not be
        // prime, so a run may cycle through a few full slots. Grow to a prime size and place
        // the record afresh.
        ResizeTable(2 * fTableSize + 1, 0);
        const void* key;
        unsigned long hash;
        fComparator->GetKey(record, key, hash);
        Find(const_cast<void*>(key), hash);
    }
    if (*fLastSlot == kDeleted) fDeletedCount--;
    *fLastSlot = record;
    fLastSlot = nullptr;
    fRecordCount++;
    // Deleted marks count toward the load, but the rebuild drops them and is sized from live
    // records. With the base load of 0.7, 60 live and 11 deleted records in 101 slots pass 70, and
    // the rebuild picks 127, the first prime from 121.
    if (fRecordCount + fDeletedCount > fGrowThreshold) ResizeTable(2 * fRecordCount + 1, 0);
}

void* THashTable::OrphanRecord() {
    // Only the record of a successful Find can be taken out.
    if (fLastSlot == nullptr || !IsRecord(*fLastSlot)) {
        fLastSlot = nullptr;
        return nullptr;
    }
    void* record = *fLastSlot;
    *fLastSlot = kDeleted;
    fLastSlot = nullptr;
    fDeletedCount++;
    fRecordCount--;
    // With 101 slots the threshold is 40: 39 live plus 2 deleted records rebuild at 79 slots.
    if (fRecordCount < fShrinkThreshold && fRecordCount + fDeletedCount > fShrinkThreshold)
        ResizeTable(2 * fRecordCount + 1, 0);
    return record;
}

void* THashTable::GetRecord(unsigned long index) const {
    if (index >= fTableSize) return nullptr;
    void* slot = fSlots[index];
    return IsRecord(slot) ? slot : nullptr;
}

// Leaves index one past the returned record, so a loop from 0 visits each record once; at the end
// index equals the table size.
void* THashTable::GetNextRecord(unsigned long& index) const {
    for (; index < fTableSize; index++) {
        if (IsRecord(fSlots[index])) return fSlots[index++];
    }
    index = fTableSize;
    return nullptr;
}

void THashTable::PrintStats() const {
    double average = fSearches ? double(fCompares) / fSearches : 0.0;
    printf("Number of compares: %d, number of searches: %d, max search %d\nAverage probe: %5.3f\n",
        int(fCompares), int(fSearches), int(fLongestSearch), average);
}

void THashTable::ResizeTable(unsigned int size, int exact) {
    if (!exact) {
        size |= 1;
        while (!IsPrime(size)) size += 2;
    }
    void** oldSlots = fSlots;
    uint32_t oldSize = fTableSize;

    fSlots = new void*[size];
    memset(fSlots, 0, sizeof(void*) * size);
    fTableSize = size;
    // The counters restart here and climb again as records are reinserted below.
    fGrowThreshold = uint32_t(float(size) * fComparator->GetMaxLoad());
    fShrinkThreshold = uint32_t(size * 0.4);
    fRecordCount = fDeletedCount = 0;
    fSearches = fCompares = fLongestSearch = 0;
    fLastSlot = nullptr;

    // The smallest power of two above size/4: for 101, 25 needs five halvings, giving 32.
    uint32_t quarter = size / 4;
    uint32_t q = 1;
    while (quarter) {
        q <<= 1;
        quarter >>= 1;
    }
    fSecondHashRange = q;
    fSecondHashMask = q - 1;

    for (uint32_t i = 0; i < oldSize; i++) {
        void* record = oldSlots[i];
        if (!IsRecord(record)) continue;
        const void* key;
        unsigned long hash;
        // A record whose GetKey answers 0 is dead and is freed instead of carried over.
        if (fComparator->GetKey(record, key, hash)) {
            // The records of one table are distinct and the new block has no deleted marks, so
            // the search for the record's place, counted as one, ends at the first empty slot
            // of its probe run without asking the comparator.
            uint32_t step = fSecondHashRange - (uint32_t(hash) & fSecondHashMask);
            uint32_t index = HomeSlot(hash), probes = 1;
            while (fSlots[index] != nullptr) {
                index += step;
                if (index >= fTableSize) index -= fTableSize;
                probes++;
            }
            CountSearch(probes);
            fSlots[index] = record;
            fRecordCount++;
        } else {
            fComparator->DeleteRecord(record);
        }
    }
    delete[] oldSlots;
}
