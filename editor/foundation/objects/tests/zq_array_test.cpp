/*
 * Tests TZQArray, a growable array whose capacity moves in steps of its grow increment. Appends
 * round the capacity up to a multiple of the increment, long runs grow by bigger blocks, and
 * removals shrink the block once the count falls far enough. Further tests cover insert and remove
 * by index and by value, and out-of-range indexes throwing code 2. They also cover copying,
 * assignment, swap, equality, default values in a sized array, and TToken elements keeping their
 * counts. Values and Of convert between arrays and plain lists.
 */
#include "editor/foundation/objects/zq_array.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/foundation/objects/token.h"
#include "testing/thrown_code.h"

namespace {

template <class T>
std::vector<T> Values(const TZQArray<T>& array) {
    std::vector<T> out;
    // Reads through the checked operator[], so a bad index here would throw.
    for (unsigned long i = 0; i < array.GetNumberOfValues(); ++i) out.push_back(array[i]);
    return out;
}

TZQArray<int> Of(std::initializer_list<int> values) {
    TZQArray<int> array;
    for (int v : values) array.Append(v);
    return array;
}

// A record with a default, as the alias and scheme records have.
struct Alias {
    // from defaults to 7, so a test can tell default construction apart from zero filling.
    int32_t from = 7;
    int32_t to = 0;
    bool operator==(const Alias&) const = default;
};

TEST(TZQArray, CapacityFollowsTheCountInStepsOfFour) {
    // A sized array holds exactly 3 default values with capacity 3; the default increment is 4.
    TZQArray<int> sized(3);
    EXPECT_EQ(sized.GetNumberOfValues(), 3u);
    EXPECT_EQ(sized.GetCapacity(), 3u);
    EXPECT_EQ(sized.GetGrowIncrement(), 4u);
    sized.Append(1);
    // Four values fit capacity 4, and the fifth rounds the capacity up to 8.
    EXPECT_EQ(sized.GetCapacity(), 4u);
    sized.Append(2);
    EXPECT_EQ(sized.GetCapacity(), 8u);

    TZQArray<int> empty;
    EXPECT_EQ(empty.GetCapacity(), 0u);
    empty.Resize(0);
    EXPECT_EQ(empty.GetCapacity(), 0u);
    empty.Append(5);
    EXPECT_EQ(empty.GetCapacity(), 4u);

    TZQArray<int> shrinking = Of({1, 2, 3, 4, 5, 6, 7, 8});
    shrinking.RemoveAt(7);
    // Dropping from 8 values to 7 keeps capacity 8; at 4 values it shrinks to 4, and with none
    // left to 0.
    EXPECT_EQ(shrinking.GetCapacity(), 8u);
    while (shrinking.GetNumberOfValues() > 4) shrinking.RemoveAt(0);
    EXPECT_EQ(shrinking.GetCapacity(), 4u);
    EXPECT_EQ(Values(shrinking), (std::vector<int>{4, 5, 6, 7}));
    while (shrinking.GetNumberOfValues() > 0) shrinking.RemoveAt(0);
    EXPECT_EQ(shrinking.GetCapacity(), 0u);

    TZQArray<int> three = Of({1, 2, 3});
    three.SetGrowIncrement(10);
    EXPECT_EQ(three.GetCapacity(), 4u);  // untouched until the next resize
    three.Append(4);
    // Four values with an increment of 10 give capacity 10.
    EXPECT_EQ(three.GetCapacity(), 10u);
    three.SetGrowIncrement(0);  // taken as 1
    three.Append(5);
    // With an increment of 1, five values give capacity 5.
    EXPECT_EQ(three.GetCapacity(), 5u);
}

TEST(TZQArray, LongRunsGrowByHalfTheBlockAndShrinkBelowHalf) {
    TZQArray<int> array;
    unsigned long blocks = 0, capacity = 0;
    for (int i = 0; i < 100000; ++i) {
        array.Append(i);
        if (array.GetCapacity() != capacity) {
            ++blocks;
            capacity = array.GetCapacity();
            ASSERT_EQ(capacity % 4, 0u);
        }
    }
    // Far fewer reallocations than one per step of four values means the blocks grow with the
    // array.
    EXPECT_LT(blocks, 40u);  // not one block per four values
    for (int i = 0; i < 100000; i += 997) ASSERT_EQ(array[i], i);
    // Resizing to just above half the capacity keeps the block.
    array.Resize(capacity / 2 + 4);
    EXPECT_EQ(array.GetCapacity(), capacity);
    // half sits below capacity/2, rounded down to a multiple of 4: a capacity of 1000 would give
    // (500 - 8) / 4 * 4 = 492, and the array then shrinks to exactly that.
    unsigned long half = (capacity / 2 - 8) / 4 * 4;
    array.Resize(half);
    EXPECT_EQ(array.GetCapacity(), half);
    EXPECT_EQ(array[half - 1], int(half - 1));
}

TEST(TZQArray, InsertRemoveAndUniqueness) {
    TZQArray<int> array = Of({1, 2, 3});
    array.InsertAt(0, 0);
    array.InsertAt(4, 4);
    // The index comes first: {1,2,3} becomes {0,1,2,3}, inserting at the count 4 appends 4, and 9
    // goes in at index 2, giving {0,1,9,2,3,4}.
    array.InsertAt(2, 9);
    EXPECT_EQ(Values(array), (std::vector<int>{0, 1, 9, 2, 3, 4}));
    // 9 is already present, so nothing is added; 5 is not, so the count goes to 7.
    array.AppendIfUnique(9);
    EXPECT_EQ(array.GetNumberOfValues(), 6u);
    array.AppendIfUnique(5);
    EXPECT_EQ(array.GetNumberOfValues(), 7u);

    TZQArray<int> runs = Of({7, 1, 7, 7, 2, 7, 3, 7});
    // Remove takes out every equal value, not just the first: eight values leave three, and the
    // capacity drops to 4.
    runs.Remove(7);
    EXPECT_EQ(Values(runs), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(runs.GetCapacity(), 4u);  // shrunk with the count
    runs.Remove(42);
    EXPECT_EQ(Values(runs), (std::vector<int>{1, 2, 3}));

    // Values taken from the array itself stay valid while the block is replaced.
    TZQArray<int> self = Of({1, 2, 3, 4});
    // The fifth value forces the block from 4 to 8, yet the 1 read from the old block is still
    // appended correctly.
    self.Append(self[0]);
    self.InsertAt(0, self[4]);
    EXPECT_EQ(Values(self), (std::vector<int>{1, 1, 2, 3, 4, 1}));
    // Remove drops every 1, even though its argument refers to the array's own first element.
    self.Remove(self[0]);
    EXPECT_EQ(Values(self), (std::vector<int>{2, 3, 4}));
}

TEST(TZQArray, IndexOutsideTheValuesThrowsTwo) {
    TZQArray<int> array = Of({1, 2, 3});
    const TZQArray<int>& constant = array;
    // Each index is at or past the count of 3, and both the writable and the const operator[]
    // throw.
    for (unsigned long bad : {3ul, 4ul, 1000000ul}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(ThrownCode([&] { array[bad] = 0; }), 2);
        EXPECT_EQ(ThrownCode([&] { (void)constant[bad]; }), 2);
        EXPECT_EQ(ThrownCode([&] { array.RemoveAt(static_cast<unsigned>(bad)); }), 2);
    }
    // Inserting at 4, one past the count, throws and leaves both the values and the capacity
    // alone.
    EXPECT_EQ(ThrownCode([&] { array.InsertAt(4, 0); }), 2);
    EXPECT_EQ(Values(array), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(array.GetCapacity(), 4u);
    TZQArray<int> empty;
    EXPECT_EQ(ThrownCode([&] { empty[0]; }), 2);
    EXPECT_EQ(ThrownCode([&] { empty.RemoveAt(0); }), 2);
}

TEST(TZQArray, CopyAssignSwapAndEquality) {
    TZQArray<int> a = Of({1, 2, 3, 4, 5});  // capacity 8
    TZQArray<int> b(5);
    for (int i = 0; i < 5; ++i) b[i] = i + 1;  // capacity 5
    b.SetGrowIncrement(2);
    // Equality compares only the values: a's capacity 8 and b's capacity 5 and increment 2 do not
    // matter.
    EXPECT_TRUE(a == b);
    b[4] = 6;
    EXPECT_TRUE(a != b);

    TZQArray<int> copy(a);
    // A copy takes the source's capacity as well as its values.
    EXPECT_EQ(copy.GetCapacity(), 8u);
    EXPECT_EQ(Values(copy), Values(a));
    copy[0] = 100;
    EXPECT_EQ(a[0], 1);

    TZQArray<int> target = Of({9});
    target = b;
    // Assignment takes the source's capacity and grow increment along with its values.
    EXPECT_EQ(target.GetCapacity(), 5u);
    EXPECT_EQ(target.GetGrowIncrement(), 2u);
    EXPECT_EQ(Values(target), Values(b));
    target = target;
    EXPECT_EQ(Values(target), Values(b));
    // Assigning an empty array releases the block.
    target = TZQArray<int>();
    EXPECT_EQ(target.GetNumberOfValues(), 0u);
    EXPECT_EQ(target.GetCapacity(), 0u);

    // Swap exchanges the grow increments along with the values.
    a.Swap(b);
    EXPECT_EQ(a.GetGrowIncrement(), 2u);
    EXPECT_EQ(b.GetGrowIncrement(), 4u);
    EXPECT_EQ(a[4], 6);
    EXPECT_EQ(b[4], 5);
}

TEST(TZQArray, RecordsStartAtTheirDefault) {
    // A sized array value-initializes each element: Alias gets its default from of 7, and pointers
    // get null.
    TZQArray<Alias> aliases(2);
    EXPECT_EQ(aliases[1].from, 7);
    EXPECT_EQ(aliases[1].to, 0);
    TZQArray<void*> pointers(3);
    EXPECT_EQ(pointers[2], nullptr);
}

TEST(TZQArray, TokensKeepTheirRecordsCounted) {
    TZQArray<TToken> tokens;
    tokens.Append(TToken("alpha"));
    tokens.Append(TToken("beta"));
    // AppendIfUnique finds the existing "alpha" through token equality and adds nothing.
    tokens.AppendIfUnique(TToken("alpha"));
    EXPECT_EQ(tokens.GetNumberOfValues(), 2u);
    tokens.InsertAt(1, TToken("gamma"));
    TZQArray<TToken> copy(tokens);
    // Remove drops "alpha" only from tokens; the copy keeps its own counted records, in the order
    // alpha, gamma, beta.
    tokens.Remove(TToken("alpha"));
    EXPECT_EQ(tokens.GetNumberOfValues(), 2u);
    EXPECT_STREQ(tokens[0].GetString(), "gamma");
    EXPECT_STREQ(copy[0].GetString(), "alpha");
    EXPECT_TRUE(copy[0] == TToken("alpha"));
    std::vector<std::string> texts;
    for (unsigned long i = 0; i < copy.GetNumberOfValues(); ++i) texts.push_back(copy[i].GetString());
    EXPECT_EQ(texts, (std::vector<std::string>{"alpha", "gamma", "beta"}));
}

}  // namespace
