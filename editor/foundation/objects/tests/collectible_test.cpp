#include "editor/foundation/objects/collectible.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/thrown_code.h"

namespace {

// Records its destruction in a shared log.
class Named : public TCollectible {
public:
    Named(std::string name, std::vector<std::string>* deaths) : fName(std::move(name)), fDeaths(deaths) {}
    ~Named() override {
        if (fDeaths) fDeaths->push_back(fName);
    }
    std::string fName;

private:
    std::vector<std::string>* fDeaths;
};

class CollectibleArray : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a", "b", "c", "d", "e"}) {
            items.push_back(Extra(name));
            array.Append(items.back());
        }
    }
    // The fixture's pool owns the elements, so the array must not delete them.
    void TearDown() override { array.RemoveAll(); }

    Named* Extra(const char* name) {
        pool.push_back(std::make_unique<Named>(name, nullptr));
        return pool.back().get();
    }
    static std::string Name(TCollectible* c) { return c ? static_cast<Named*>(c)->fName : "-"; }
    std::string Contents() const {
        std::string out;
        for (int i = 0; i < array.GetCount(); ++i) out += Name(array.GetAt(i));
        return out;
    }

    std::vector<std::unique_ptr<Named>> pool;
    std::vector<Named*> items;
    TCollectiblePtrArray array;
};

// Walks forward, calling change(returned element) after each step; answers the visited names.
template <class Change>
std::string WalkForward(TCollectiblePtrArray& array, Change change) {
    std::string seen;
    TCollectiblePtrArrayIter it(&array, 0);
    while (TCollectible* c = it.Next()) {
        seen += static_cast<Named*>(c)->fName;
        change(c);
    }
    return seen;
}

template <class Change>
std::string WalkBackward(TCollectiblePtrArray& array, Change change) {
    std::string seen;
    TCollectiblePtrArrayIter it(&array, 1);
    while (TCollectible* c = it.Previous()) {
        seen += static_cast<Named*>(c)->fName;
        change(c);
    }
    return seen;
}

TEST_F(CollectibleArray, ForwardWalkSurvivesRemovalsBeforeAtAndAfterItsPosition) {
    // Removing the element just returned: the walk goes on with the one that followed it.
    EXPECT_EQ(WalkForward(array, [&](TCollectible* c) { if (Name(c) == "b") array.Remove(c); }), "abcde");
    EXPECT_EQ(Contents(), "acde");
    // Removing the element the iterator returns next: the one after it comes instead.
    EXPECT_EQ(WalkForward(array, [&](TCollectible* c) { if (Name(c) == "a") array.Remove(array.GetAt(1)); }), "ade");
    EXPECT_EQ(Contents(), "ade");
    // Removing one before the position, and one further ahead.
    EXPECT_EQ(WalkForward(array, [&](TCollectible* c) {
                  if (Name(c) == "d") {
                      array.Remove(array.GetAt(0));
                      array.Remove(array.GetAt(array.GetCount() - 1));
                  }
              }),
              "ad");
    EXPECT_EQ(Contents(), "d");
}

TEST_F(CollectibleArray, RemovingTheFirstElementUnderAFreshForwardIterator) {
    TCollectiblePtrArrayIter it(&array, 0);
    array.Remove(array.GetAt(0));
    EXPECT_EQ(Name(it.Next()), "b");
    array.Remove(array.GetAt(0));  // "b", just returned
    EXPECT_EQ(Name(it.Next()), "c");
}

TEST_F(CollectibleArray, BackwardWalkSurvivesRemovals) {
    EXPECT_EQ(WalkBackward(array, [&](TCollectible* c) { array.Remove(c); }), "edcba");
    EXPECT_EQ(array.GetCount(), 0);
    for (Named* n : items) array.Append(n);
    // Removing the next one down (at the position) and one above it.
    EXPECT_EQ(WalkBackward(array, [&](TCollectible* c) {
                  if (Name(c) == "d") {
                      array.Remove(array.GetAt(2));
                      array.Remove(array.GetAt(array.GetCount() - 1));
                  }
              }),
              "edba");
    EXPECT_EQ(Contents(), "abd");
}

TEST_F(CollectibleArray, InsertionsDuringAWalk) {
    Named* x = Extra("x");
    Named* y = Extra("y");
    Named* z = Extra("z");
    // After the returned element: not visited; at the end: visited; at the front: not visited.
    EXPECT_EQ(WalkForward(array, [&](TCollectible* c) {
                  if (Name(c) == "b") {
                      array.InsertAfter(x, c);
                      array.InsertFirst(y);
                      array.Append(z);
                  }
              }),
              "abcdez");
    EXPECT_EQ(Contents(), "yabxcdez");
    array.Remove(x);
    array.Remove(y);
    array.Remove(z);

    // Backward: an insertion below the position is visited, one at the position or above is not.
    EXPECT_EQ(WalkBackward(array, [&](TCollectible* c) {
                  if (Name(c) == "d") {
                      array.InsertBefore(x, array.GetAt(1));  // before "b": ahead of the walk
                      array.InsertAfter(y, c);                // behind the walk
                      array.InsertBefore(z, c);               // next down, yet at the position
                  }
              }),
              "edcbxa");
    EXPECT_EQ(Contents(), "axbczdye");
}

TEST_F(CollectibleArray, IndexErrorsAndAbsentAnchors) {
    EXPECT_EQ(ThrownCode([&] { array.GetAt(5); }), 2);
    EXPECT_EQ(ThrownCode([&] { array.GetAt(-1); }), 2);
    EXPECT_EQ(ThrownCode([&] { array.SetAt(nullptr, -1); }), 2);
    EXPECT_EQ(ThrownCode([&] { array.SetAt(nullptr, 5); }), 2);

    Named* x = Extra("x");
    array.InsertBefore(x, x);
    array.InsertAfter(x, x);
    EXPECT_EQ(array.Remove(x), 0);
    EXPECT_EQ(Contents(), "abcde");
    EXPECT_EQ(array.FindIndexOf(x), -1);
    EXPECT_EQ(array.SetAt(x, 4), items[4]);
    EXPECT_EQ(Contents(), "abcdx");

    TCollectiblePtrArray empty;
    EXPECT_EQ(ThrownCode([&] { empty.Remove(x); }), 1);
    EXPECT_EQ(ThrownCode([&] { empty.InsertAfter(x, x); }), 1);
    EXPECT_EQ(ThrownCode([&] { TCollectiblePtrArrayIter bad(nullptr, 0); }), 1);
    EXPECT_EQ(ThrownCode([&] { empty.RemoveIterator(nullptr); }), 1);
    EXPECT_EQ(empty.FindIndexOf(x), -1);
}

TEST(CollectiblePtrArray, DestructionDeletesLastFirstAndReleasesIterators) {
    std::vector<std::string> deaths;
    auto array = std::make_unique<TCollectiblePtrArray>(3);
    for (const char* name : {"a", "b", "c", "d"}) array->Append(new Named(name, &deaths));
    array->Append(nullptr);
    auto forward = std::make_unique<TCollectiblePtrArrayIter>(array.get(), 0);
    auto backward = std::make_unique<TCollectiblePtrArrayIter>(array.get(), 1);
    array.reset();
    EXPECT_EQ(deaths, (std::vector<std::string>{"d", "c", "b", "a"}));
    EXPECT_EQ(forward->Next(), nullptr);
    forward.reset();  // harmless without the array
    backward.reset();
}

}  // namespace
