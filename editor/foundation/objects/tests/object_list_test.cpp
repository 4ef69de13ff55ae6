/*
 * Tests TObjectList, a gap buffer of TObject pointers. A random mix of inserts, removals and
 * replacements is checked against a std::vector model, and further tests trace capacity doubling
 * and halving, sorting and binary search over many duplicates, the class ID, and NULL elements in
 * an owning list.
 */
#include "editor/foundation/objects/object_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "editor/foundation/objects/tests/test_value.h"

namespace {

std::vector<TObject*> Elements(TObjectList& list) {
    std::vector<TObject*> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list.ElementAt(i));
    return out;
}

TEST(TObjectList, GapBufferKeepsOrderUnderRandomEdits) {
    TValuePool pool;
    TObjectList list;
    std::vector<TObject*> model;
    // A fixed seed makes the edit sequence the same on every run.
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        int op = random() % 10;
        // Half the steps insert, and an empty model always inserts, so the modulo by the model
        // size below never divides by zero.
        if (op < 5 || model.empty()) {
            // Runs at one place alternate with jumps, so the gap moves both ways.
            int index = step % 50 < 25 ? static_cast<int>(model.size() / 2) : random() % (model.size() + 1);
            TValue* v = pool.Make(step);
            list.InsertAt(v, index);
            model.insert(model.begin() + index, v);
        } else if (op < 9) {
            int index = random() % model.size();
            ASSERT_EQ(list.RemoveAt(index), model[index]);
            model.erase(model.begin() + index);
        } else {
            int index = random() % model.size();
            TValue* v = pool.Make(-step);
            ASSERT_EQ(list.ReplaceAt(v, index), model[index]);
            model[index] = v;
        }
        ASSERT_EQ(list.GetCount(), static_cast<int>(model.size()));
        // Comparing every element only every 97 steps, and once at the end, keeps the test quick
        // while the count is checked at each step.
        if (step % 97 == 0) {
            ASSERT_EQ(Elements(list), model) << "step " << step;
        }
    }
    EXPECT_EQ(Elements(list), model);
}

TEST(TObjectList, FrontInsertionsThenAppendThenRemoveFirst) {
    TValuePool pool;
    TObjectList list;
    std::vector<TValue*> v = pool.Letters("abcdef");
    // Adding e down to a at the front builds a to e, and f is then appended.
    for (int i = 4; i >= 0; --i) list.AddFirst(v[i]);
    list.AddLast(v[5]);
    EXPECT_EQ(list.RemoveFirst(), v[0]);
    EXPECT_EQ(Elements(list), (std::vector<TObject*>{v[1], v[2], v[3], v[4], v[5]}));
}

TEST(TObjectList, CapacityDoublesWhenFullAndHalvesWhenSparse) {
    TValuePool pool;
    TObjectList small;
    // An empty list has capacity 1; the first element fits, and the second grows the capacity to
    // 9.
    EXPECT_EQ(small.GetCapacity(), 1u);
    small.AddLast(pool.Make(1));
    EXPECT_EQ(small.GetCapacity(), 1u);
    small.AddLast(pool.Make(2));
    EXPECT_EQ(small.GetCapacity(), 9u);

    TObjectList list(128);
    for (int i = 0; i < 128; ++i) list.AddLast(pool.Make(i));
    EXPECT_EQ(list.GetCapacity(), 128u);
    while (list.GetCount() > 32) list.RemoveAt(list.GetCount() / 2);
    EXPECT_EQ(list.GetCapacity(), 128u);
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCount(), 31);
    EXPECT_EQ(list.GetCapacity(), 64u);
    while (list.GetCount() > 0) list.RemoveLast();
    EXPECT_EQ(list.GetCapacity(), 64u);  // 64 or less is never shrunk

    // RemoveAll sets the capacity to its argument, and 0 gives 1.
    list.RemoveAll(5);
    EXPECT_EQ(list.GetCapacity(), 5u);
    list.RemoveAll(0);
    EXPECT_EQ(list.GetCapacity(), 1u);
}

TEST(TObjectList, SortAndBinarySearch) {
    TValuePool pool;
    TObjectList list;
    EXPECT_EQ(list.BinarySearch(pool.Make(1)), -1);
    std::mt19937 random(3);
    std::vector<int> values;
    for (int i = 0; i < 200; ++i) {
        values.push_back(random() % 60);  // many duplicates
        list.InsertAt(pool.Make(values.back()), i / 2);  // leaves the gap in the middle
    }
    // The sorted list must match std::sort of the same values element by element, whatever side of
    // the gap each started on.
    list.Sort();
    std::sort(values.begin(), values.end());
    for (int i = 0; i < list.GetCount(); ++i) ASSERT_EQ(static_cast<TValue*>(list.ElementAt(i))->fValue, values[i]);
    // Probes run below, through and above the values 0 to 59: a present value must land on some
    // index holding it, since duplicates make the exact index open, and an absent one answers -1.
    for (int probe = -5; probe < 65; ++probe) {
        int at = list.BinarySearch(pool.Make(probe));
        bool present = std::binary_search(values.begin(), values.end(), probe);
        if (present)
            EXPECT_EQ(static_cast<TValue*>(list.ElementAt(at))->fValue, probe);
        else
            EXPECT_EQ(at, -1) << probe;
    }
    TObjectList one;
    one.AddLast(pool.Make(5));
    // With one element, probes smaller and larger than it both miss.
    EXPECT_EQ(one.BinarySearch(pool.Make(1)), -1);
    EXPECT_EQ(one.BinarySearch(pool.Make(9)), -1);
    EXPECT_EQ(one.BinarySearch(pool.Make(5)), 0);
}

TEST(TObjectList, ClassAndNullElements) {
    std::vector<std::string> deaths;
    // The second argument 1 makes the list own its elements; its class ID is 2.
    TObjectList owning(0, 1);
    EXPECT_EQ(owning.GetClassID(), 2);
    EXPECT_TRUE(owning.IsClass(2));
    EXPECT_FALSE(owning.IsClass(1));
    owning.AddLast(new TValue(1, "a", &deaths));
    owning.AddLast(nullptr);
    owning.AddLast(new TValue(2, "b", &deaths));
    EXPECT_EQ(owning.IndexOf(nullptr, MatchEqual), 1);  // a NULL element is matched safely
    owning.Sort();                                      // and sorted safely
    // FreeAll deletes a then b, passes over the NULL, and leaves the list empty.
    owning.FreeAll();
    EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(owning.GetCount(), 0);
}

}  // namespace
