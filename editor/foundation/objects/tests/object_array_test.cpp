/*
 * Tests TObjectArray, a slot array of TObject pointers in which empty slots are holes. Add fills
 * the first hole and doubles the array when it is full, and iterators skip holes and keep going
 * through removals and even the array's destruction. Find, Remove, Sort and BinarySearch work
 * through match and compare functions, TValue and TValuePool supply named, numbered elements, and
 * an owning array must delete what it holds.
 */
#include "editor/foundation/objects/object_array.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor/foundation/objects/tests/test_value.h"
#include "testing/thrown_code.h"

namespace {

// Concatenates element names until Next answers null; holes are skipped, so the string shows only
// live elements in slot order.
std::string Walk(TObjectArray& array) {
    std::string out;
    TIteratorPtr iter;
    iter.MakeFrom(&array, 0);
    while (TObject* element = iter->Next()) out += NameOf(element);
    return out;
}

TEST(TObjectArray, AddFillsTheFirstEmptySlotAndGrowsByDoubling) {
    TValuePool pool;
    TObjectArray array(4);
    EXPECT_EQ(array.GetCount(), 4);
    std::vector<TValue*> v = pool.Letters("abcdef");
    for (int i = 0; i < 4; ++i) array.Add(v[i]);
    // RemoveAt returns the element and leaves a hole at slot 3, which the next Add fills before
    // any later slot.
    EXPECT_EQ(array.RemoveAt(3), v[3]);
    array.Add(v[4]);
    EXPECT_EQ(array.At(3), v[4]);
    // All four slots are full, so Add doubles to 8 and puts f in the first new slot, index 4.
    array.Add(v[5]);  // full: doubles
    EXPECT_EQ(array.GetCount(), 8);
    EXPECT_EQ(array.At(4), v[5]);
    EXPECT_EQ(Walk(array), "abcef");

    EXPECT_EQ(array.InsertAt(v[0], 0), 0);  // changes nothing
    EXPECT_EQ(array.At(0), v[0]);
    EXPECT_EQ(array.At(1), v[1]);
    // At answers null out of range instead of throwing, unlike RemoveAt and ReplaceAt.
    EXPECT_EQ(array.At(8), nullptr);
    EXPECT_EQ(array.At(-1), nullptr);
    EXPECT_EQ(NameOf(array.ElementAt(3)), "e");  // the fourth element, counted over the holes
    EXPECT_EQ(array.ElementAt(5), nullptr);
    EXPECT_EQ(array.MakeIterator(1), nullptr);
}

TEST(TObjectArray, AtPutAddIfAbsentAndIndexErrors) {
    TValuePool pool;
    TObjectArray array(2, 0, 0);
    TValue* a = pool.Make(1, "a");
    TValue* b = pool.Make(2, "b");
    array.AtPut(a, 9);  // past the end: grows to max(GrowSize(2), 10)
    EXPECT_EQ(array.GetCount(), 10);
    EXPECT_EQ(array.At(9), a);
    // AddIfAbsent answers the index where a already sits, and b goes into the first hole, index 0.
    EXPECT_EQ(array.AddIfAbsent(a), 9);
    EXPECT_EQ(array.AddIfAbsent(b), 0);
    EXPECT_EQ(ThrownCode([&] { array.AtPut(a, -1); }), 2);
    for (int bad : {-1, 10, 500}) {
        EXPECT_EQ(ThrownCode([&] { array.ReplaceAt(a, bad); }), 2) << bad;
        EXPECT_EQ(ThrownCode([&] { array.RemoveAt(bad); }), 2) << bad;
    }
    // PutAt at index 10, one past the ten slots, answers null without throwing, while ReplaceAt
    // and RemoveAt throw code 2 there.
    EXPECT_EQ(array.PutAt(a, 10), nullptr);
    EXPECT_EQ(array.ReplaceAt(b, 9), a);

    TObjectArray full(1);
    full.AddIfAbsent(a);
    // With a in its only slot, adding b grows the array to 3 slots and places b at index 1.
    EXPECT_EQ(full.AddIfAbsent(b), 1);
    EXPECT_EQ(full.GetCount(), 3);
}

TEST(TObjectArray, IteratorSkipsHolesAndSurvivesRemovals) {
    TValuePool pool;
    TObjectArray array(6);
    std::vector<TValue*> v = pool.Letters("abcdef");
    for (TValue* value : v) array.Add(value);
    // Removing b first starts the walk with a hole at index 1.
    array.RemoveAt(1);
    std::string seen;
    TIteratorPtr iter;
    iter.MakeFrom(&array, 0);
    while (TObject* element = iter->Next()) {
        seen += NameOf(element);
        // While at c, removing c, the next element d and the earlier a still lets the walk reach e
        // and f.
        if (element == v[2]) {
            array.RemoveAt(2);  // the current one
            array.RemoveAt(3);  // the next one
            array.RemoveAt(0);  // one behind
        }
    }
    EXPECT_EQ(seen, "acef");
    iter->Reset();
    // After Reset the first live element is e, since a to d are gone.
    EXPECT_EQ(NameOf(iter->Next()), "e");

    auto doomed = std::make_unique<TObjectArray>(2);
    doomed->Add(v[0]);
    iter.MakeFrom(doomed.get(), 0);
    EXPECT_EQ(iter->Next(), v[0]);
    doomed.reset();
    // Destroying the array under a live iterator makes Next answer null.
    EXPECT_EQ(iter->Next(), nullptr);
}

TEST(TObjectArray, FindPassesTheAnchorFirst) {
    TValuePool pool;
    TObjectArray array(4);
    std::vector<TValue*> v = pool.Letters("abc");
    for (TValue* value : v) array.Add(value);
    std::vector<std::pair<TObject*, void*>> calls;
    // The static pointer lets the captureless lambda, converted to TMatchFunc, reach the local
    // log.
    static std::vector<std::pair<TObject*, void*>>* log;
    log = &calls;
    TMatchFunc record = [](TObject* first, void* second) {
        log->push_back({first, second});
        return 0;
    };
    int index = 7;
    TValue* anchor = pool.Make(50, "anchor");
    EXPECT_EQ(array.Find(anchor, 1, &index, record), nullptr);
    EXPECT_EQ(index, -1);
    // Offset 1 still gives three calls starting at a, each with the anchor first; with no match
    // Find answers null and sets index to -1.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].first, anchor);
    EXPECT_EQ(calls[0].second, v[0]);

    TValue* likeB = pool.Make(1, "b2");
    // MatchEqual pairs likeB with b, which shares its value but not its identity.
    EXPECT_EQ(array.Find(likeB, 5, &index, MatchEqual), v[1]);  // offset ignored
    EXPECT_EQ(index, 1);
    // Remove takes out the matched element, leaving a hole at 1 while c stays at index 2.
    EXPECT_EQ(array.Remove(likeB, MatchEqual), v[1]);
    EXPECT_EQ(array.At(1), nullptr);
    EXPECT_EQ(array.IndexOf(v[2]), 2);
}

TEST(TObjectArray, EqualitySortAndSearchWithinTheLimit) {
    TValuePool pool;
    TObjectArray a(4), b(4), c(5);
    EXPECT_TRUE(a.IsEqual(&b));
    // Arrays without elements still differ when their slot counts differ; equal values in the same
    // slot make a and b equal again.
    EXPECT_FALSE(a.IsEqual(&c));  // slot counts differ
    a.AtPut(pool.Make(3), 2);
    EXPECT_FALSE(a.IsEqual(&b));
    b.AtPut(pool.Make(3), 2);
    EXPECT_TRUE(a.IsEqual(&b));

    TObjectArray sorted(6);
    for (int value : {5, 1, 4, 2, 9, 0}) sorted.Add(pool.Make(value));
    sorted.Sort(4);  // the first four only
    std::vector<int> order;
    for (int i = 0; i < 6; ++i) order.push_back(static_cast<TValue*>(sorted.At(i))->fValue);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 5, 9, 0}));
    // Within the limit of 4 the search finds 4 at slot 2 but not 9 in slot 4; a limit of 100 still
    // finds 4.
    EXPECT_EQ(sorted.BinarySearch(pool.Make(4), 4), 2);
    EXPECT_EQ(sorted.BinarySearch(pool.Make(9), 4), -1);
    EXPECT_EQ(sorted.BinarySearch(pool.Make(4), 100), 2);
}

TEST(TObjectArray, OwningArrayFreesAndDeletesItsElements) {
    std::vector<std::string> deaths;
    {
        // The second argument 1 makes the array own its elements: FreeAll deletes them in slot
        // order and drops to 0 slots, and destruction deletes c.
        TObjectArray owning(3, 1);
        owning.Add(new TValue(1, "a", &deaths));
        owning.AtPut(new TValue(2, "b", &deaths), 2);
        owning.FreeAll();
        EXPECT_EQ(owning.GetCount(), 0);
        EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b"}));
        owning.Add(new TValue(3, "c", &deaths));  // makes 16 slots again
        EXPECT_EQ(owning.GetCount(), 16);
    }
    EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
