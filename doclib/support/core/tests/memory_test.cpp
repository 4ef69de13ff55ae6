/*
 * Checks the replaceable allocator and the purge registry, then QKPool sizing, limits and reuse.
 * MemoryTest installs FlakyAllocate and its partners with a FlakyHeap that fails a set number of
 * times and counts each attempt. The purge procedures write to gPurgeLog, so a test can read the
 * order in which they ran. Installed procedures and purge registrations are shared across the
 * whole process, so TearDown restores the built-in procedures and unregisters every combination
 * the tests register.
 */
#include "doclib/support/core/memory.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "doclib/support/core/pool.h"
#include "testing/raised_code.h"

namespace {

// Client procedures whose allocation fails a given number of times.
struct FlakyHeap {
  int failuresLeft = 0;
  int allocations = 0;
};

// Counts every call, failed ones included, so a test can see how many attempts an allocation made.
void* FlakyAllocate(void* data, size_t size) {
  auto* heap = static_cast<FlakyHeap*>(data);
  ++heap->allocations;
  if (heap->failuresLeft > 0) {
    --heap->failuresLeft;
    return nullptr;
  }
  return malloc(size);
}
void* FlakyResize(void*, void* block, size_t size) { return realloc(block, size); }
void FlakyFree(void*, void* block) { free(block); }
// 1234 marks the installed procedures, which lets a test tell them from the built-in ones.
size_t FlakyAvailable(void*) { return 1234; }

std::string gPurgeLog;

// Returns 0 to report that nothing was freed, so the purge walk continues.
QKBool LogPurge(int32_t, void* clientData) {
  gPurgeLog += static_cast<const char*>(clientData);
  gPurgeLog += ' ';
  return 0;
}
// Reports success, which ends the walk and lets the failed allocation try again.
QKBool FreedSomething(int32_t, void*) { return 1; }
// Logs, then raises genErrGeneral, which the purge must absorb.
QKBool RaisingPurge(int32_t, void*) {
  gPurgeLog += "raise ";
  QKRaise(genErrGeneral);
}
QKBool AllocatingPurge(int32_t, void*) {
  gPurgeLog += "alloc ";
  // An allocation from inside a purge must fail without starting another purge.
  EXPECT_EQ(QKmalloc(16), nullptr);
  return 0;
}

// Removes the LogPurge entry whose client data it was given.
QKBool UnregisteringPurge(int32_t, void* victim) {
  gPurgeLog += "u ";
  QKUnregisterPurgeProc(LogPurge, victim);
  return 0;
}

class MemoryTest : public ::testing::Test {
 protected:
  void Install(int failures) {
    heap_.failuresLeft = failures;
    QKSetMemProcs(FlakyAllocate, FlakyResize, FlakyFree, FlakyAvailable, &heap_);
  }
  void TearDown() override {
    // Resets first, so the next test starts with the built-in procedures.
    QKResetMemProcs();
    for (QKPurgeProc proc : {LogPurge, FreedSomething, RaisingPurge, AllocatingPurge, UnregisteringPurge})
      for (const char* name : {"a", "b", "c", "d"}) QKUnregisterPurgeProc(proc, const_cast<char*>(name));
    // Entries with null client data are unregistered separately from the named ones.
    QKUnregisterPurgeProc(FreedSomething, nullptr);
    QKUnregisterPurgeProc(RaisingPurge, nullptr);
    QKUnregisterPurgeProc(AllocatingPurge, nullptr);
    gPurgeLog.clear();
  }
  FlakyHeap heap_;
};

TEST_F(MemoryTest, FailedAllocationRetriesOnlyAfterASuccessfulPurge) {
  Install(1);
  // With no purge procedure registered, the single failure is final.
  EXPECT_EQ(QKmalloc(8), nullptr);
  EXPECT_EQ(heap_.allocations, 1) << "no purge procedure: no second attempt";

  // Returning success makes QKmalloc try once more, and that attempt succeeds.
  QKRegisterPurgeProc(FreedSomething, nullptr, 10);
  heap_.failuresLeft = 1;
  heap_.allocations = 0;
  void* block = QKmalloc(8);
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(heap_.allocations, 2);
  QKfree(block);
  EXPECT_EQ(QKMemAvailable(), 1234u);
}

TEST_F(MemoryTest, SecondInstallAndRaisingWrappers) {
  Install(0);
  // A second install while one is active raises genErrBadParm.
  EXPECT_EQ(CodeRaisedBy([] { QKSetMemProcs(FlakyAllocate, FlakyResize, FlakyFree, FlakyAvailable, nullptr); }),
            genErrBadParm);
  heap_.failuresLeft = 3;
  // With no purge registered, each raising wrapper fails at its first attempt and raises 2.
  EXPECT_EQ(CodeRaisedBy([] { QKmallocOrRaise(8); }), 2);
  EXPECT_EQ(CodeRaisedBy([] { QKcallocOrRaise(2, 8); }), 2);
  heap_.failuresLeft = 0;
  // SIZE_MAX / 2 × 4 overflows size_t, so calloc refuses before allocating.
  EXPECT_EQ(QKcalloc(SIZE_MAX / 2, 4), nullptr) << "count × size overflow";
  auto* zeroed = static_cast<unsigned char*>(QKcallocOrRaise(4, 4));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(zeroed[i], 0);
  QKfree(zeroed);
}

TEST_F(MemoryTest, ProceduresWithAnEmptySlotAreRefused) {
  struct Slots {
    QKAllocProc allocate;
    QKReallocProc resize;
    QKFreeProc free;
    QKAvailableProc available;
  };
  for (const Slots& s : {Slots{nullptr, FlakyResize, FlakyFree, FlakyAvailable},
                         Slots{FlakyAllocate, nullptr, FlakyFree, FlakyAvailable},
                         Slots{FlakyAllocate, FlakyResize, nullptr, FlakyAvailable},
                         Slots{FlakyAllocate, FlakyResize, FlakyFree, nullptr}}) {
    // Static, so the capture-free lambda can read the slots of the current case.
    static Slots current;
    current = s;
    EXPECT_EQ(CodeRaisedBy([] { QKSetMemProcs(current.allocate, current.resize, current.free, current.available, nullptr); }),
              genErrBadParm);
    // A refused install keeps the built-in procedures, which report something other than 1234.
    EXPECT_NE(QKMemAvailable(), 1234u) << "the built-in procedures stay";
    QKfree(QKmalloc(8));
  }
  Install(0);
  EXPECT_EQ(QKMemAvailable(), 1234u) << "a complete record can still be installed";
}

TEST_F(MemoryTest, PurgeRunsInDescendingPriorityThenRegistrationOrder) {
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("a"), 140);
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("b"), 150);
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("c"), 140);
  // Priorities compare unsigned, so 0xFFFFFFF0 runs first; a and c, both at 140, run in
  // registration order after b at 150.
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("d"), 0xFFFFFFF0u);  // unsigned: highest
  // Returns false because every procedure returned 0.
  EXPECT_FALSE(QKPurge(0));
  EXPECT_EQ(gPurgeLog, "d b a c ");

  gPurgeLog.clear();
  QKUnregisterPurgeProc(LogPurge, const_cast<char*>("b"));
  // Unregistering a pair that was never registered is ignored.
  QKUnregisterPurgeProc(LogPurge, const_cast<char*>("nothing"));
  // FreedSomething shares priority 140 but was registered after a and c, so it runs after them,
  // and its success stops the walk before b at 1.
  QKRegisterPurgeProc(FreedSomething, nullptr, 140);
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("b"), 1);
  EXPECT_TRUE(QKPurge(0));
  EXPECT_EQ(gPurgeLog, "d a c ") << "the first success ends the walk";
}

TEST_F(MemoryTest, AnEntryRemovedDuringAPurgeIsNotCalledAndTheWalkGoesOn) {
  // UnregisteringPurge runs first and removes LogPurge "b" before its turn, and the walk still
  // reaches "c".
  QKRegisterPurgeProc(UnregisteringPurge, const_cast<char*>("b"), 200);
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("b"), 150);
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("c"), 100);
  EXPECT_FALSE(QKPurge(0));
  EXPECT_EQ(gPurgeLog, "u c ");
  gPurgeLog.clear();
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("d"), 120);  // may take the removed entry's place
  EXPECT_FALSE(QKPurge(0));
  EXPECT_EQ(gPurgeLog, "u d c ");
}

TEST_F(MemoryTest, PurgeProcedureErrorsAreSwallowedAndPurgeDoesNotNest) {
  Install(0);
  // The priorities put RaisingPurge first; its error is absorbed, and the walk goes on.
  QKRegisterPurgeProc(RaisingPurge, nullptr, 30);
  QKRegisterPurgeProc(AllocatingPurge, nullptr, 20);
  QKRegisterPurgeProc(LogPurge, const_cast<char*>("a"), 10);
  heap_.failuresLeft = 100;
  heap_.allocations = 0;
  // The two attempts are the outer allocation and the one inside AllocatingPurge; no purge reports
  // success, so nothing retries.
  EXPECT_EQ(QKmalloc(8), nullptr);
  EXPECT_EQ(gPurgeLog, "raise alloc a ");
  EXPECT_EQ(heap_.allocations, 2) << "the allocating purge procedure asked once, without a nested purge";
}

TEST(PoolTest, ItemSizesAndChunkCounts) {
  struct Case {
    int32_t itemSize, perChunk, expectedSize, expectedPerChunk;
  };
  // Items are whole pointer-sized link words here, so they can hold the library's records.
  for (const Case& c : {Case{10, 0, 16, 2172 / 16}, Case{1, 0, 8, 2172 / 8}, Case{8, -1, 8, 2172 / 8},
                        Case{3000, 0, 3000, 1}, Case{20, 7, 24, 7}}) {
    // With 8-byte pointers, sizes round up to a multiple of 8 (10 to 16, 20 to 24). A count of 0
    // or -1 fits 2172 bytes of items (2172 / 16 = 135), and a 3000-byte item still gets one per
    // chunk. Each chunk adds one pointer-sized link.
    QKPool* pool = QKPoolNew(c.itemSize, c.perChunk, 0, 0, 0);
    EXPECT_EQ(pool->itemSize, c.expectedSize) << c.itemSize;
    EXPECT_EQ(pool->itemsPerChunk, c.expectedPerChunk) << c.itemSize;
    EXPECT_EQ(pool->chunkSize, c.expectedSize * c.expectedPerChunk + int32_t(sizeof(void*)));
    QKPoolDestroy(pool);
  }
  // A per-chunk count of -2 is refused, and so are negative values in the last three arguments.
  void (*const badCalls[])() = {[] { QKPoolNew(8, -2, 0, 0, 0); }, [] { QKPoolNew(8, 0, -2, 0, 0); },
                                [] { QKPoolNew(8, 0, 0, -1, 0); }, [] { QKPoolNew(8, 0, 0, 0, -1); }};
  for (auto bad : badCalls)
    EXPECT_EQ(CodeRaisedBy(bad), genErrBadParm);
}

TEST(PoolTest, ItemLimitFreeListAndInitialBlock) {
  QKPool* pool = QKPoolNew(12, 4, 10, 0, 0);
  // A limit of 10 items at 4 per chunk needs ceil(10 / 4) = 3 chunks, so 12 items can be handed
  // out in all.
  EXPECT_EQ(pool->chunkLimit, 3);
  void* items[12];
  for (void*& item : items) {
    item = QKPoolAlloc(pool);
    memset(item, 0xAB, 12);
    // Every item must be pointer-aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % sizeof(void*), 0u);
  }
  // A thirteenth request exceeds the chunk limit: the raising form raises 2, and the other form
  // returns null.
  EXPECT_EQ(CodeRaisedBy([pool] { QKPoolAlloc(pool); }), 2);
  EXPECT_EQ(QKPoolAllocNoRaise(pool), nullptr);
  QKPoolFree(pool, items[5]);
  // The freed item is the next one handed out.
  EXPECT_EQ(QKPoolAlloc(pool), items[5]);
  QKPoolDestroy(pool);

  pool = QKPoolNew(8, 2, 5, 3, 0);  // 3 initial items, then chunks of 2 up to 5 items
  for (int i = 0; i < 5; ++i) EXPECT_NE(QKPoolAllocNoRaise(pool), nullptr) << i;
  EXPECT_EQ(QKPoolAllocNoRaise(pool), nullptr);
  // The initial block of 3 is not counted as a chunk; one chunk of 2 reaches the limit of 5.
  EXPECT_EQ(pool->chunkCount, 1);
  QKPoolDestroy(pool);
}

}  // namespace
