/*
 * Checks the core containers and the sort routine. For QKPtrList it covers clamped indexing,
 * capacity growth and halving, and the quicksort. For QKHashTable it covers duplicate keys,
 * removal, enumeration, growth and recovery from a failed allocation. It also covers QKCharBuf
 * growth limits, QKDList insertion and removal during a walk, and QKSort over several sizes and
 * element widths. Lists hold pointers into storage the test owns, such as gItems or the values
 * vectors, so that storage must outlive them. QKHashTableEnum callbacks return nonzero to continue
 * and 0 to stop.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "doclib/support/core/char_buf.h"
#include "doclib/support/core/dlist.h"
#include "doclib/support/core/hash_table.h"
#include "doclib/support/core/memory.h"
#include "doclib/support/core/ptr_list.h"
#include "doclib/support/core/sort.h"
#include "doclib/tests/limited_memory.h"
#include "testing/raised_code.h"

namespace {

// Only the addresses matter: they give distinct pointers to store and compare.
int gItems[8];

TEST(PtrListTest, ClampedInsertsRemovesAndCapacity) {
  QKPtrList* list = QKPtrListNew(0);
  EXPECT_EQ(list->items, nullptr);
  // Out-of-range insert indexes clamp, so -5 inserts at the front and 99 at the end; each call
  // returns the new count, and the order ends up 0, 1, 2.
  EXPECT_EQ(QKPtrListInsert(list, -5, &gItems[1]), 1);
  EXPECT_EQ(QKPtrListInsert(list, 99, &gItems[2]), 2);
  EXPECT_EQ(QKPtrListInsert(list, 0, &gItems[0]), 3);
  EXPECT_EQ(list->capacity, 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(QKPtrListGet(list, i), &gItems[i]);
  EXPECT_EQ(QKPtrListGet(list, 3), nullptr);
  EXPECT_EQ(QKPtrListGet(list, -1), nullptr);
  EXPECT_EQ(QKPtrListIndexOf(list, &gItems[2]), 2);
  EXPECT_EQ(QKPtrListIndexOf(list, &gItems[5]), -1);
  // Find's predicate returns 0 on a match, as a comparison does, not a truth value.
  auto isSecond = [](void* element, void*) -> int16_t { return element == &gItems[1] ? 0 : 1; };
  EXPECT_EQ(QKPtrListFind(list, isSecond, nullptr), &gItems[1]);

  QKPtrListRemove(list, 3);  // index equal to the count
  EXPECT_EQ(QKPtrListCount(list), 3);
  // Removing shifts later items down, so item 1 moves to index 0; with count 2 and capacity 4
  // nothing shrinks, since 2 × 2 is not less than 4.
  QKPtrListRemove(list, 0);
  EXPECT_EQ(QKPtrListGet(list, 0), &gItems[1]);
  EXPECT_EQ(list->capacity, 4);
  QKPtrListRemove(list, 0);
  EXPECT_EQ(list->capacity, 2) << "halves when 2 × count < capacity";
  QKPtrListRemove(list, 0);
  // Emptying the list frees its array, and a null list may be destroyed.
  EXPECT_EQ(list->capacity, 0);
  EXPECT_EQ(list->items, nullptr);
  QKPtrListDestroy(list);
  QKPtrListDestroy(nullptr);
}

// Returns -1, 0 or 1 by subtracting the two comparison results.
int16_t CompareInts(void* a, void* b, void*) { return int16_t((*static_cast<int*>(a) > *static_cast<int*>(b)) -
                                                             (*static_cast<int*>(a) < *static_cast<int*>(b))); }

TEST(PtrListTest, QuickSortOrdersManyShapes) {
  std::mt19937 random(7);
  for (int shape = 0; shape < 5; ++shape) {
    // Shapes are 0 random, 1 ascending, 2 descending, 3 all equal and 4 a single element; the list
    // starts at capacity 4, so the larger shapes force it to grow.
    std::vector<int> values(shape == 4 ? 1 : 300);
    for (size_t i = 0; i < values.size(); ++i)
      values[i] = shape == 0 ? int(random() % 1000) : shape == 1 ? int(i) : shape == 2 ? int(300 - i) : 5;
    QKPtrList* list = QKPtrListNew(4);
    // The list stores addresses of the vector's elements, which stay valid because values is not
    // resized afterwards.
    for (int& value : values) QKPtrListInsert(list, list->count, &value);
    QKPtrListSort(list, CompareInts, nullptr);
    std::vector<int> expected(values);
    std::sort(expected.begin(), expected.end());
    // Compares the pointed-to values, since the sort reorders pointers, not the ints.
    for (int i = 0; i < list->count; ++i) EXPECT_EQ(*static_cast<int*>(QKPtrListGet(list, i)), expected[i]) << shape;
    QKPtrListDestroy(list);
  }
}

TEST(HashTableTest, DuplicatesRemovalAndEnumeration) {
  struct Value {
    void* pointer;
    int32_t number;
  };
  // 7 buckets, 3-byte keys (the length of "abc" and of "100" through "139"), and values of
  // sizeof(Value) bytes; Put keeps its own copy, since each loop's v ends before its entry is
  // read.
  QKHashTable* table = QKHashTableNew(7, 3, sizeof(Value), nullptr, nullptr);
  Value first = {&gItems[0], 1}, second = {&gItems[1], 2};
  QKHashTablePut(table, "abc", &first);
  // A second Put with the same key adds an entry instead of replacing; Get returns the earliest,
  // and Remove takes that one first.
  QKHashTablePut(table, "abc", &second);
  for (int i = 0; i < 40; ++i) {
    std::string key = std::to_string(100 + i);
    Value v = {nullptr, i};
    QKHashTablePut(table, key.c_str(), &v);
  }
  EXPECT_EQ(static_cast<Value*>(QKHashTableGet(table, "abc"))->number, 1);
  EXPECT_TRUE(QKHashTableRemove(table, "abc"));
  EXPECT_EQ(static_cast<Value*>(QKHashTableGet(table, "abc"))->number, 2) << "the second entry now";
  EXPECT_EQ(static_cast<Value*>(QKHashTableGet(table, "abc"))->pointer, &gItems[1]);
  EXPECT_TRUE(QKHashTableRemove(table, "abc"));
  EXPECT_FALSE(QKHashTableRemove(table, "abc"));
  EXPECT_EQ(QKHashTableGet(table, "abc"), nullptr);
  Value changed = {nullptr, 77};
  // SetValue replaces the value in place instead of adding an entry.
  QKHashTableSetValue(table, "117", &changed);
  EXPECT_EQ(static_cast<Value*>(QKHashTableGet(table, "117"))->number, 77);
  EXPECT_TRUE(QKHashTableRemove(table, "121"));  // somewhere in a chain
  EXPECT_EQ(QKHashTableGet(table, "121"), nullptr);
  EXPECT_NE(QKHashTableGet(table, "122"), nullptr);

  int32_t seen = 0;
  QKHashTableEnum(table, [](void* data, void*, void*) -> int16_t { return int16_t(++*static_cast<int32_t*>(data)); },
                  &seen);
  // 39 is the 40 numbered keys less "121"; both "abc" entries are gone.
  EXPECT_EQ(seen, 39);
  // The next callback returns 0 once the count reaches 5.
  seen = 0;
  QKHashTableEnum(table, [](void* data, void*, void*) -> int16_t { return int16_t(++*static_cast<int32_t*>(data) < 5); },
                  &seen);
  EXPECT_EQ(seen, 5) << "a 0 result stops the walk";
  QKHashTableDestroy(table);
  QKHashTableDestroy(nullptr);
  // 'a' × 32 + 'b' = 3202, so bucket 202 of 1000; a zero length hashes to 0.
  EXPECT_EQ(QKHashDefault("ab", 2, 1000), ('a' * 32 + 'b') % 1000);
  EXPECT_EQ(QKHashDefault("ab", 0, 1000), 0);
}

// The keys and values in enumeration order.
std::vector<std::pair<uint32_t, int32_t>> Entries(const QKHashTable* table) {
  std::vector<std::pair<uint32_t, int32_t>> out;
  // Returns 1 for every entry, so the walk visits them all.
  QKHashTableEnum(table, [](void* data, void* key, void* value) -> int16_t {
    static_cast<std::vector<std::pair<uint32_t, int32_t>>*>(data)->emplace_back(*static_cast<uint32_t*>(key),
                                                                                  *static_cast<int32_t*>(value));
    return 1;
  }, &out);
  return out;
}

TEST(HashTableTest, GrowsKeepingEveryEntryAndTheOrderOfEqualKeys) {
  QKHashTable* table = QKHashTableNew(7, sizeof(uint32_t), sizeof(int32_t), nullptr, nullptr);
  // Key 3 is put once before the loop with -1 and again inside it with -2, which gives 5001
  // entries.
  const uint32_t twice = 3;
  const int32_t first = -1, second = -2;
  QKHashTablePut(table, &twice, &first);
  for (uint32_t key = 0; key < 5000; ++key) {
    int32_t value = int32_t(key);
    QKHashTablePut(table, &key, key == twice ? &second : &value);
  }
  EXPECT_GT(table->bucketCount, 5000 / 4) << "the buckets grew";
  EXPECT_EQ(table->entryCount, 5001u);
  for (uint32_t key = 0; key < 5000; ++key)
    ASSERT_EQ(*static_cast<int32_t*>(QKHashTableGet(table, &key)), key == twice ? first : int32_t(key)) << key;
  EXPECT_EQ(Entries(table).size(), 5001u);
  EXPECT_TRUE(QKHashTableRemove(table, &twice));
  // Removing the first entry uncovers the second one, -2.
  EXPECT_EQ(*static_cast<int32_t*>(QKHashTableGet(table, &twice)), second);
  EXPECT_EQ(table->entryCount, 5000u);
  QKHashTableDestroy(table);
}

// Spreads keys over the first bucket count and sends them all to bucket 0 after growth, so the
// growth needs more links than the old chains give back.
uint16_t gStartBuckets;
uint16_t CrowdAfterGrowth(const void* key, uint16_t, uint16_t buckets) {
  // Gives key modulo the bucket count while the table has its starting size; after growth every
  // key lands in bucket 0.
  return buckets == gStartBuckets ? uint16_t(*static_cast<const uint32_t*>(key) % buckets) : 0;
}

TEST(HashTableTest, RunningOutOfMemoryWhileGrowingLeavesTheTableAsItWas) {
  gStartBuckets = 101;
  QKHashTable* table = QKHashTableNew(gStartBuckets, sizeof(uint32_t), sizeof(int32_t), CrowdAfterGrowth, nullptr);
  // 202 entries at 101 buckets; the checks below require the next Put to be the one that grows the
  // table.
  for (uint32_t key = 0; key < 2u * gStartBuckets; ++key) {
    int32_t value = int32_t(key) * 3;
    QKHashTablePut(table, &key, &value);
  }
  const auto before = Entries(table);
  const uint32_t key = 7;  // a second entry with this key goes behind the first
  const int32_t value = 1000;
  // Starts nonzero so the loop runs; CodeRaisedBy gives 0 when nothing is raised.
  QKErrorCode code = 1;
  int32_t failures = 0;
  // Each try allows one more allocation. Every failed try must raise genErrNoMemory and leave both
  // the bucket count and the entry order as they were.
  for (int32_t allowance = 0; code != 0 && allowance < 10; ++allowance) {
    limited_memory::Limit(allowance);
    code = CodeRaisedBy([&] { QKHashTablePut(table, &key, &value); });
    limited_memory::Unlimit();
    if (code == 0) break;
    ++failures;
    EXPECT_EQ(code, genErrNoMemory);
    EXPECT_EQ(table->bucketCount, gStartBuckets);
    EXPECT_EQ(Entries(table), before) << "allowance " << allowance;
  }
  ASSERT_EQ(code, 0);
  EXPECT_GE(failures, 2) << "both the bucket array and the extra links failed once";
  EXPECT_GT(table->bucketCount, gStartBuckets);
  auto after = Entries(table);
  ASSERT_EQ(after.size(), before.size() + 1);
  // Key 7's first entry holds 7 × 3 = 21; the new entry went behind it.
  EXPECT_EQ(*static_cast<int32_t*>(QKHashTableGet(table, &key)), 21);
  EXPECT_TRUE(QKHashTableRemove(table, &key));
  EXPECT_EQ(*static_cast<int32_t*>(QKHashTableGet(table, &key)), value);
  for (uint32_t k = 0; k < 2u * gStartBuckets; ++k)
    EXPECT_EQ(*static_cast<int32_t*>(QKHashTableGet(table, &k)), k == key ? value : int32_t(k) * 3);
  QKHashTableDestroy(table);
}

TEST(CharBufTest, GrowsByStepsOf255AndStopsAt65535) {
  QKCharBuf buffer;
  // Capacity starts at 255; 300 characters need two steps of 255, giving 510.
  ASSERT_EQ(QKCharBufInit(&buffer, 255), 0);
  std::string text(300, 'q');
  EXPECT_EQ(QKCharBufAppend(&buffer, text.c_str()), 0);
  EXPECT_EQ(buffer.capacity, 510);
  EXPECT_EQ(buffer.length, 300);
  std::string huge(70000, 'h');
  // Appending past 65535 returns 1, fills the buffer to 65535 and keeps what fits.
  EXPECT_EQ(QKCharBufAppend(&buffer, huge.c_str()), 1);
  EXPECT_EQ(buffer.length, 65535);
  EXPECT_EQ(buffer.capacity, 65535);
  EXPECT_EQ(std::string(buffer.data, 301), text + "h");
  QKCharBufFree(&buffer);
  EXPECT_EQ(buffer.capacity, 0);
}

struct Node {
  // links is the first member, so a pointer to it is also the Node's address, and the tests cast
  // back with reinterpret_cast.
  QKDList links;
  int value;
};

TEST(DListTest, InsertEnumerateRemoveAndDestroy) {
  auto* head = static_cast<QKDList*>(QKmalloc(sizeof(QKDList)));
  QKDListInit(head);
  EXPECT_TRUE(head->next == head && head->previous == head);
  QKDList* after = head;
  for (int i = 0; i < 5; ++i) {
    auto* node = static_cast<Node*>(QKmalloc(sizeof(Node)));
    node->value = i;
    // Insert returns the new link, which becomes the anchor for the next insert, so the nodes end
    // up in order 0 to 4.
    after = QKDListInsert(after, &node->links);
  }
  std::vector<int> order;
  auto collect = [](QKDList* node, void* data) -> int16_t {
    static_cast<std::vector<int>*>(data)->push_back(reinterpret_cast<Node*>(node)->value);
    return 1;
  };
  QKDListEnum(head, collect, &order);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  // A procedure may remove (and free) its own node.
  QKDListEnum(head, [](QKDList* node, void*) -> int16_t {
    if (reinterpret_cast<Node*>(node)->value % 2 == 1) {
      QKDListRemove(node);
      QKfree(node);
    }
    return 1;
  }, nullptr);
  order.clear();
  QKDListEnum(head, collect, &order);
  EXPECT_EQ(order, (std::vector<int>{0, 2, 4}));
  // The head's previous link leads to the last node left, 4.
  EXPECT_EQ(head->previous, &reinterpret_cast<Node*>(head->previous)->links);
  EXPECT_EQ(reinterpret_cast<Node*>(head->previous)->value, 4);
  QKDListDestroy(head);
  QKDListDestroy(nullptr);
}

// Orders by the high half only, so a reordering of equal keys shows in the low half.
int16_t CompareHigh(const void* a, const void* b) {
  uint32_t x = *static_cast<const uint32_t*>(a) >> 16, y = *static_cast<const uint32_t*>(b) >> 16;
  return int16_t((x > y) - (x < y));
}

TEST(SortTest, SortsAndLeavesOrderedArraysUntouched) {
  std::mt19937 random(11);
  for (int n : {2, 3, 4, 17, 1000}) {
    std::vector<uint32_t> words(static_cast<size_t>(n));
    // High halves from 0 to 49 give many equal keys; the random low half marks each element.
    for (uint32_t& w : words) w = uint32_t(random() % 50) << 16 | uint32_t(random() & 0xFFFF);
    QKSort(words.data(), n, 4, CompareHigh);
    EXPECT_TRUE(std::is_sorted(words.begin(), words.end(),
                               [](uint32_t a, uint32_t b) { return (a >> 16) < (b >> 16); }))
        << n;
    std::vector<uint32_t> ordered(words);
    // Sorting an array already in order must keep equal keys where they are, and any swap would
    // show in the low halves.
    QKSort(ordered.data(), n, 4, CompareHigh);
    EXPECT_EQ(ordered, words) << "already in order: untouched";
  }
  std::vector<uint64_t> wide = {5ull << 48 | 1, 1ull << 48 | 2, 3ull << 48 | 3};
  // An element width of 8 checks that whole 8-byte records move together.
  QKSort(wide.data(), 3, 8, [](const void* a, const void* b) -> int16_t {
    uint64_t x = *static_cast<const uint64_t*>(a), y = *static_cast<const uint64_t*>(b);
    return int16_t((x > y) - (x < y));
  });
  EXPECT_EQ(wide, (std::vector<uint64_t>{1ull << 48 | 2, 3ull << 48 | 3, 5ull << 48 | 1}));
}

}  // namespace
