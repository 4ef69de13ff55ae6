/*
 * Tests TList, a growable array of void pointers with indexed access. Out-of-range indices throw
 * code 2, and Remove, RemoveAt and RemoveRange on a list that has no block throw code 1. The tests
 * also cover inserting past the end, clipping ranges, SetCount, copying and a grow increment of 0.
 */
#include "editor/foundation/objects/list.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "testing/thrown_code.h"

namespace {

// Distinct aligned fake pointers; P(0) is null, which these tests use as an ordinary element.
void* P(long n) { return reinterpret_cast<void*>(n * 8); }

std::vector<void*> Items(const TList& list) {
    std::vector<void*> out;
    for (unsigned long i = 0; i < list.GetCount(); ++i) out.push_back(list.GetAt(i));
    return out;
}

TEST(TList, AppendInsertAndIndexErrors) {
    TList list;
    EXPECT_EQ(ThrownCode([&] { list.GetAt(0); }), 2);
    for (long i = 1; i <= 7; ++i) list.Append(P(i));
    list.InsertAt(P(100), 0);
    list.InsertAt(P(101), 4);
    // An index beyond the count appends instead of throwing, unlike GetAt, SetAt and RemoveAt.
    list.InsertAt(P(102), list.GetCount() + 5);  // past the end appends
    EXPECT_EQ(Items(list), (std::vector<void*>{P(100), P(1), P(2), P(3), P(101), P(4), P(5), P(6), P(7), P(102)}));

    EXPECT_EQ(ThrownCode([&] { list.GetAt(list.GetCount()); }), 2);
    EXPECT_EQ(ThrownCode([&] { list.SetAt(P(1), list.GetCount()); }), 2);
    EXPECT_EQ(ThrownCode([&] { list.RemoveAt(list.GetCount()); }), 2);
    // Casting -1 gives the largest unsigned index, which is rejected as out of range like any
    // other.
    EXPECT_EQ(ThrownCode([&] { list.RemoveAt(static_cast<unsigned long>(-1)); }), 2);
    list.SetAt(P(9), 9);
    EXPECT_EQ(list.GetAt(9), P(9));
}

TEST(TList, RemovalFromAListWithoutBlockThrowsOne) {
    TList list;
    EXPECT_EQ(ThrownCode([&] { list.Remove(P(1)); }), 1);
    EXPECT_EQ(ThrownCode([&] { list.RemoveAt(0); }), 1);
    EXPECT_EQ(ThrownCode([&] { list.RemoveRange(0, 1); }), 1);
}

TEST(TList, RemoveFindAndRanges) {
    TList list;
    int found = 1;
    // On an empty list FindIndexOf answers index 0 and sets found to 0, so callers must check
    // found rather than the index.
    EXPECT_EQ(list.FindIndexOf(P(1), found), 0u);
    EXPECT_EQ(found, 0);
    for (long i = 0; i < 6; ++i) list.Append(P(i));
    list.Append(P(2));

    EXPECT_EQ(list.Remove(P(42)), nullptr);
    EXPECT_EQ(list.GetCount(), 7u);
    EXPECT_EQ(list.Remove(P(2)), P(2));  // first occurrence only
    EXPECT_EQ(Items(list), (std::vector<void*>{P(0), P(1), P(3), P(4), P(5), P(2)}));
    // The remaining P(2) is now the last of six, at index 5.
    EXPECT_EQ(list.FindIndexOf(P(2), found), 5u);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(list.RemoveAt(0), P(0));

    list.RemoveRange(list.GetCount(), 3);  // start at the count removes nothing
    EXPECT_EQ(list.GetCount(), 5u);
    // The list is {1, 3, 4, 5, 2} here, so removing two from index 1 drops 3 and 4.
    list.RemoveRange(1, 2);
    EXPECT_EQ(Items(list), (std::vector<void*>{P(1), P(5), P(2)}));
    list.RemoveRange(1, 100);  // clipped at the end
    EXPECT_EQ(Items(list), (std::vector<void*>{P(1)}));
    list.RemoveRange(10, 100);
    EXPECT_EQ(list.GetCount(), 1u);
}

TEST(TList, SetCountGrowsWithNullSlotsAndShrinkKeepsTheBlock) {
    TList list;
    list.Append(P(1));
    list.SetCount(5);
    EXPECT_EQ(Items(list), (std::vector<void*>{P(1), nullptr, nullptr, nullptr, nullptr}));
    list.SetCount(0);
    list.Append(P(2));  // reuses the block: no throw, one element
    EXPECT_EQ(Items(list), (std::vector<void*>{P(2)}));
    EXPECT_EQ(list.Remove(P(3)), nullptr);  // still has a block
}

TEST(TList, CopyAndAssignment) {
    TList a(5);
    for (long i = 0; i < 4; ++i) a.Append(P(i));
    TList b(a);
    EXPECT_TRUE(a == b);
    b.SetAt(P(9), 3);
    EXPECT_TRUE(a != b);
    EXPECT_EQ(a.GetAt(3), P(3));  // the copy has its own block

    TList empty;
    TList c(empty);
    EXPECT_EQ(c.GetCount(), 0u);
    EXPECT_EQ(ThrownCode([&] { c.Remove(P(1)); }), 1);  // no block copied from a list without one

    c = a;
    EXPECT_EQ(Items(c), Items(a));
    // Self-assignment must keep the items unchanged.
    c = c;
    EXPECT_EQ(Items(c), Items(a));
    a = b;
    EXPECT_EQ(Items(a), Items(b));
}

TEST(TList, ZeroGrowIncrementStillMakesRoom) {
    TList list(0);
    // Starting with no block and a grow increment of 0, five appends still succeed and keep their
    // order.
    for (long i = 0; i < 5; ++i) list.Append(P(i));
    EXPECT_EQ(list.GetCount(), 5u);
    EXPECT_EQ(list.GetAt(4), P(4));
}

}  // namespace
