/*
 * Tests THashTable, an open-addressing table of opaque records that a THashComparator compares,
 * keys and frees. Rec carries its own key and a test-chosen hash, so tests can force collisions
 * and home slots, and the Table helper pairs a table with a comparator that counts the records it
 * frees. Each adoption here follows a Find of the same key and hash, and OrphanRecord removes the
 * record the last successful Find returned. The tests trace sizing, double-hash probing, growth
 * and shrinking, reclaiming of dead records, iteration and statistics.
 */
#include "editor/foundation/objects/hash_table.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct Rec {
    unsigned long key;
    unsigned long hash;
    bool dead = false;
};

// Records keyed by number with a hash chosen by the test; counts the records it frees.
class RecComparator : public THashComparator {
public:
    explicit RecComparator(int* deletes) : fDeletes(deletes) {}
    // Answers 0 on a matching key, 1 on another key and 2 for a dead record; the dead-record test
    // shows the table frees a record that answers 2 while searching.
    int Compare(const void* key, unsigned long hash, void* record) override {
        Rec* r = static_cast<Rec*>(record);
        if (r->dead) return 2;
        return r->key == *static_cast<const unsigned long*>(key) ? 0 : 1;
    }
    // Hands out the record's stored key and hash, and answers 0 when the record is dead.
    int GetKey(void* record, const void*& key, unsigned long& hash) override {
        Rec* r = static_cast<Rec*>(record);
        key = &r->key;
        hash = r->hash;
        return r->dead ? 0 : 1;
    }
    void DeleteRecord(void* record) override {
        (*fDeletes)++;
        delete static_cast<Rec*>(record);
    }

private:
    int* fDeletes;
};

struct Table {
    int deletes = 0;
    THashTable table;
    // deletes is declared before table, so it exists when the comparator takes its address and is
    // still alive when the table's destruction frees the remaining records.
    explicit Table(unsigned size = 0, int exact = 0) : table(new RecComparator(&deletes), size, exact) {}

    Rec* Add(unsigned long key, unsigned long hash) {
        // The miss is checked first, and that same Find is the search that AdoptRecord relies on
        // to place the new record.
        EXPECT_EQ(table.Find(&key, hash), nullptr);
        Rec* r = new Rec{key, hash};
        table.AdoptRecord(r);
        return r;
    }
    Rec* Find(unsigned long key, unsigned long hash) { return static_cast<Rec*>(table.Find(&key, hash)); }
    void Remove(unsigned long key, unsigned long hash) {
        ASSERT_NE(Find(key, hash), nullptr);
        // The caller deletes the orphaned record itself, so deletes counts only records that the
        // table frees through DeleteRecord.
        delete static_cast<Rec*>(table.OrphanRecord());
    }
};

}  // namespace

TEST(HashTable, SizesAndSecondHash) {
    // Each case lists requested size, exact flag, expected slot count and second hash: without
    // exact the size becomes 101 or 149, with exact the request is kept as it is.
    struct { unsigned size; int exact; unsigned long slots, q; } cases[] = {
        {0, 0, 101, 32}, {100, 0, 101, 32}, {100, 1, 100, 32}, {148, 0, 149, 64}, {3, 1, 3, 1},
    };
    for (auto& c : cases) {
        int deletes = 0;
        THashTable t(new RecComparator(&deletes), c.size, c.exact);
        EXPECT_EQ(t.GetTableSize(), c.slots) << c.size;
        EXPECT_EQ(t.Get2ndHash(), c.q) << c.size;
        EXPECT_EQ(t.GetRecordCount(), 0u);
    }
}

// The home slot is hash modulo 101: 101 goes to 0, 2 * 101 + 3 to 3 and 5 * 101 + 7 to 7; slot 101
// is past the end and reads null.
TEST(HashTable, HomeSlotOfLargeHashes) {
    Table t;
    t.Add(1, 101);
    t.Add(2, 2 * 101 + 3);
    t.Add(3, 5 * 101 + 7);
    EXPECT_EQ(static_cast<Rec*>(t.table.GetRecord(0))->key, 1u);
    EXPECT_EQ(static_cast<Rec*>(t.table.GetRecord(3))->key, 2u);
    EXPECT_EQ(static_cast<Rec*>(t.table.GetRecord(7))->key, 3u);
    EXPECT_EQ(t.table.GetRecord(101), nullptr);
}

TEST(HashTable, CollidingKeysAreAllFound) {
    Table t;
    // All sixty share home slot 7, so every key after the first is placed by probing and must
    // still be found, while key 60 misses.
    for (unsigned long k = 0; k < 60; k++) t.Add(k, 7);  // one home slot for all
    for (unsigned long k = 0; k < 60; k++) ASSERT_NE(t.Find(k, 7), nullptr) << k;
    EXPECT_EQ(t.Find(60, 7), nullptr);
    EXPECT_EQ(t.table.GetRecordCount(), 60u);
}

TEST(HashTable, DeadRecordIsFreedDuringSearchAndItsSlotReused) {
    Table t;
    Rec* dead = t.Add(1, 5);
    t.Add(2, 5);  // stored past the first, on the probe run of hash 5
    dead->dead = true;
    // The search for key 3 walks the run of hash 5, meets the dead record, frees it and counts its
    // slot as deleted; adopting key 3 then reuses that slot and the deleted count returns to 0.
    EXPECT_EQ(t.Find(3, 5), nullptr);
    EXPECT_EQ(t.deletes, 1);
    EXPECT_EQ(t.table.GetRecordCount(), 1u);
    EXPECT_EQ(t.table.GetDeletedCount(), 1u);
    t.table.AdoptRecord(new Rec{3, 5});
    EXPECT_EQ(static_cast<Rec*>(t.table.GetRecord(5))->key, 3u);
    EXPECT_EQ(t.table.GetDeletedCount(), 0u);
    EXPECT_NE(t.Find(2, 5), nullptr);
}

// The 71st record in 101 slots triggers growth to 149 slots with second hash 64, and every record
// is found after rehashing.
TEST(HashTable, GrowsWithThe71stRecord) {
    Table t;
    for (unsigned long k = 0; k < 70; k++) t.Add(k, k * 13);
    EXPECT_EQ(t.table.GetTableSize(), 101u);
    t.Add(70, 70 * 13);
    EXPECT_EQ(t.table.GetTableSize(), 149u);
    EXPECT_EQ(t.table.Get2ndHash(), 64u);
    for (unsigned long k = 0; k <= 70; k++) EXPECT_NE(t.Find(k, k * 13), nullptr) << k;
}

// The first ten removals only mark slots deleted; the eleventh, leaving 39 records, rebuilds the
// table at 79 slots, clears the marks and keeps every survivor findable.
TEST(HashTable, ShrinksWhenFewRecordsRemain) {
    Table t;
    for (unsigned long k = 0; k < 50; k++) t.Add(k, k * 3);
    for (unsigned long k = 0; k < 10; k++) t.Remove(k, k * 3);
    EXPECT_EQ(t.table.GetTableSize(), 101u);
    EXPECT_EQ(t.table.GetDeletedCount(), 10u);
    t.Remove(10, 30);  // 39 remain
    EXPECT_EQ(t.table.GetTableSize(), 79u);
    EXPECT_EQ(t.table.GetDeletedCount(), 0u);
    EXPECT_EQ(t.table.GetRecordCount(), 39u);
    for (unsigned long k = 11; k < 50; k++) EXPECT_NE(t.Find(k, k * 3), nullptr) << k;

    // Shrink threshold 31: the next rebuild comes when 30 remain.
    for (unsigned long k = 11; k < 19; k++) t.Remove(k, k * 3);
    EXPECT_EQ(t.table.GetTableSize(), 79u);
    t.Remove(19, 57);
    EXPECT_EQ(t.table.GetTableSize(), 61u);

    // Grow threshold 55 of 79 slots.
    Table g;
    for (unsigned long k = 0; k < 50; k++) g.Add(k, k);
    for (unsigned long k = 0; k < 11; k++) g.Remove(k, k);
    ASSERT_EQ(g.table.GetTableSize(), 79u);
    // Thirty-nine records plus these sixteen make 55, which still fits in 79 slots; the 56th grows
    // the table to 113.
    for (unsigned long k = 100; k < 116; k++) g.Add(k, k);
    EXPECT_EQ(g.table.GetRecordCount(), 55u);
    EXPECT_EQ(g.table.GetTableSize(), 79u);
    g.Add(116, 116);
    EXPECT_EQ(g.table.GetTableSize(), 113u);
}

TEST(HashTable, NextRecordVisitsLiveRecordsOnce) {
    Table t;
    for (unsigned long k = 0; k < 30; k++) t.Add(k, k * 7);
    for (unsigned long k = 0; k < 30; k += 3) t.Remove(k, k * 7);
    ASSERT_GT(t.table.GetDeletedCount(), 0u);
    std::set<unsigned long> seen;
    unsigned long index = 0;
    // GetNextRecord advances index past each record it returns and skips empty and deleted slots;
    // of the thirty added, the ten multiples of 3 are gone, leaving twenty.
    while (void* r = t.table.GetNextRecord(index)) {
        EXPECT_TRUE(seen.insert(static_cast<Rec*>(r)->key).second);
        EXPECT_EQ(static_cast<Rec*>(r)->key % 3 == 0, false);
    }
    EXPECT_EQ(index, t.table.GetTableSize());
    EXPECT_EQ(seen.size(), 20u);
}

TEST(HashTable, OrphanWithoutSuccessfulFindTakesNothing) {
    Table t;
    t.Add(1, 1);
    EXPECT_EQ(t.Find(2, 1), nullptr);
    // A failed Find leaves nothing to orphan, so OrphanRecord answers null and the count stays 1,
    // even when called twice.
    EXPECT_EQ(t.table.OrphanRecord(), nullptr);
    EXPECT_EQ(t.table.GetRecordCount(), 1u);
    EXPECT_EQ(t.table.OrphanRecord(), nullptr);
}

// An exact size that is not prime lets a probe run cycle through a few full slots: with 100
// slots and q 32, hash 812 steps by 20 over slots 12, 32, 52, 72 and 92 only.
TEST(HashTable, FullProbeCycleOfAnExactSizeStillStoresTheRecord) {
    Table t(100, 1);
    unsigned long hashes[] = {12, 32, 52, 72, 92};
    for (unsigned long i = 0; i < 5; i++) t.Add(i, hashes[i]);
    for (unsigned long h : hashes) ASSERT_NE(t.table.GetRecord(h), nullptr);
    t.Add(99, 812);
    EXPECT_EQ(t.table.GetTableSize(), 211u);  // grown to a prime size to place it
    EXPECT_EQ(t.table.GetRecordCount(), 6u);
    EXPECT_NE(t.Find(99, 812), nullptr);
    for (unsigned long i = 0; i < 5; i++) EXPECT_NE(t.Find(i, hashes[i]), nullptr);
}

TEST(HashTable, DestructorFreesEveryRecord) {
    int deletes = 0;
    {
        THashTable t(new RecComparator(&deletes), 0, 0);
        for (unsigned long k = 0; k < 10; k++) {
            // Each Find comes before its adoption as in Table::Add; leaving the scope destroys the
            // table, which must free all ten through DeleteRecord.
            t.Find(&k, k);
            t.AdoptRecord(new Rec{k, k});
        }
    }
    EXPECT_EQ(deletes, 10);
}

TEST(HashTable, PrintStatsReportsTheSearches) {
    Table t;
    t.Add(1, 4);
    t.Add(2, 4);
    testing::internal::CaptureStdout();
    t.table.PrintStats();
    std::string out = testing::internal::GetCapturedStdout();
    // The two Finds inside Add are the two searches; the second probes past the first record of
    // hash 4, so the longest search is 2 and three compares over two searches average 1.5.
    EXPECT_EQ(out, "Number of compares: 3, number of searches: 2, max search 2\nAverage probe: 1.500\n");
}
