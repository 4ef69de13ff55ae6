#pragma once
// Open-addressing hash table of untyped records: double hashing, prime sizes, lazy removal of
// dead records. The caller hashes the key; the comparator knows what the records are.

#include <cstdint>

class THashComparator {
public:
    virtual ~THashComparator() = default;
    // 0: the record holds the key; 1: it does not; 2: the record is dead and must go.
    virtual int Compare(const void* key, unsigned long hash, void* record);
    // The key and hash a record is stored under; 0 when the record is dead.
    virtual int GetKey(void* record, const void*& key, unsigned long& hash);
    virtual void DeleteRecord(void* record);
    // The share of slots live and deleted records may fill before the table grows.
    virtual float GetMaxLoad();
};

class THashTable {
public:
    // Takes the comparator. Size 0 makes 101 slots; other sizes are raised to a prime unless exact.
    THashTable(THashComparator* comparator, unsigned int size, int exact);
    virtual ~THashTable();
    THashTable(const THashTable&) = delete;
    THashTable& operator=(const THashTable&) = delete;

    // Insertion is Find then AdoptRecord, removal Find then OrphanRecord, with nothing between.
    void* Find(void* const key, unsigned long hash);
    void AdoptRecord(void* record);
    void* OrphanRecord();

    void* GetRecord(unsigned long index) const;
    void* GetNextRecord(unsigned long& index) const;

    unsigned long GetRecordCount() const { return fRecordCount; }
    unsigned long GetDeletedCount() const { return fDeletedCount; }
    unsigned long GetTableSize() const { return fTableSize; }
    unsigned long Get2ndHash() const { return fSecondHashRange; }

    void PrintStats() const;

private:
    void ResizeTable(unsigned int size, int exact);
    uint32_t HomeSlot(unsigned long hash) const;
    void CountSearch(uint32_t probes);

    THashComparator* fComparator;
    void** fSlots;
    uint32_t fTableSize;
    uint32_t fRecordCount;
    uint32_t fDeletedCount;
    uint32_t fGrowThreshold;
    uint32_t fShrinkThreshold;
    uint32_t fSecondHashRange;
    uint32_t fSecondHashMask;
    void** fLastSlot;
    uint32_t fSearches;
    uint32_t fCompares;
    uint32_t fLongestSearch;
};
