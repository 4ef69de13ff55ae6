/*
 * Tests TObjectLinkList, a list that closes into a ring through its head node, and
 * TObjectSortedLinkList, which places each added element by a compare order. Names walks any
 * container through TIteratorPtr in either direction. The sorted tests check ascending and
 * descending order, that equal elements keep their arrival order, and that a subclass or a compare
 * function decides the order; the plain tests check node access, NULL elements ending walks, and
 * freeing by an owning list.
 */
#include "editor/foundation/objects/object_link_list.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/foundation/objects/tests/test_value.h"

namespace {

// A nonzero reverse walks from the last element back to the first.
std::string Names(TContainer& list, int reverse = 0) {
    std::string out;
    TIteratorPtr iter;
    iter.MakeFrom(&list, reverse);
    while (TObject* element = iter->Next()) out += NameOf(element);
    return out;
}

TEST(TObjectSortedLinkList, KeepsOrderAndArrivalOfEqualElements) {
    TValuePool pool;
    for (int ascending : {1, 0}) {
        // The second argument chooses ascending or descending order.
        TObjectSortedLinkList list(0, ascending);
        list.Add(pool.Make(2, "2"));
        list.Add(pool.Make(3, "3"));
        list.Add(pool.Make(1, "1"));
        list.Add(pool.Make(2, "'"));
        // Adding null is ignored, so the count stays at four.
        list.Add(nullptr);
        EXPECT_EQ(list.GetCount(), 4);
        // The second 2, named "'", comes after the first 2 in both orders.
        EXPECT_EQ(Names(list), ascending ? "12'3" : "32'1");
        // PutAt and InsertRelative place by order, whatever index or anchor they are given.
        list.PutAt(pool.Make(0, "0"), 2);
        list.InsertRelative(pool.Make(4, "4"), MatchIdentical, 0, list.First());
        list.AddSorted(pool.Make(5, "5"));
        EXPECT_EQ(Names(list), ascending ? "012'345" : "5432'10");
    }
}

TEST(TObjectSortedLinkList, ElementsArrivingInOrderGoToTheEnd) {
    TValuePool pool;
    for (int ascending : {1, 0}) {
        TObjectSortedLinkList list(0, ascending);
        for (int i = 0; i < 5; ++i)
            list.Add(pool.Make(ascending ? i : 4 - i, std::string(1, char('a' + i)).c_str()));
        // An element equal to the last one comes after it, and one before it still finds its place.
        list.Add(pool.Make(ascending ? 4 : 0, "z"));
        list.Add(pool.Make(2, "m"));
        EXPECT_EQ(Names(list), "abcmdez");
    }
}

// Orders by name length, the way the mark collection orders by its own key.
class ByNameLength : public TObjectSortedLinkList {
public:
    // The sign of the length difference orders the elements, so shorter names come first.
    int CompareElements(TObject* a, TObject* b) override {
        return static_cast<int>(NameOf(a).size()) - static_cast<int>(NameOf(b).size());
    }
};

TEST(TObjectSortedLinkList, SubclassesDecideTheOrder) {
    TValuePool pool;
    ByNameLength list;
    list.Add(pool.Make(1, "ccc"));
    list.Add(pool.Make(2, "a"));
    list.Add(pool.Make(3, "bb"));
    EXPECT_EQ(Names(list), "abbccc");

    // The compare function given at construction wins; swapping the arguments of CompareObjects
    // sorts highest first even though ascending is 1.
    TObjectSortedLinkList byValueDown(0, 1, [](TObject* a, TObject* b) { return CompareObjects(b, a); });
    byValueDown.Add(pool.Make(1, "x"));
    byValueDown.Add(pool.Make(9, "y"));
    EXPECT_EQ(Names(byValueDown), "yx");
}

TEST(TObjectLinkList, NodesAndWalksEndingEarly) {
    TValuePool pool;
    TObjectLinkList list;
    for (TValue* v : pool.Letters("abc")) list.AddLast(v);
    list.InsertAt(pool.Make(9, "z"), 50);  // past the end appends
    EXPECT_EQ(Names(list), "abcz");
    // NodeAt with the count, 4, answers the head, and stepping back from node 0 also reaches the
    // head, so the ring closes there.
    EXPECT_EQ(list.NodeAt(4), list.GetHead());
    EXPECT_EQ(list.StepNode(list.NodeAt(0), -1), list.GetHead());
    int index = 0;
    // A miss answers null and sets index to -1.
    EXPECT_EQ(list.FindNode(pool.Make(7), index, MatchEqual), nullptr);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(list.FindNode(list.ElementAt(2), index, MatchIdentical), list.NodeAt(2));
    EXPECT_EQ(index, 2);

    // The NULL sits between b and c, so the forward walk stops after b and the reverse walk after
    // z and c, while the count still includes it.
    list.InsertAt(nullptr, 2);  // a NULL element ends a walk early, both ways
    EXPECT_EQ(Names(list), "ab");
    EXPECT_EQ(Names(list, 1), "zc");
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(TObjectLinkList, OwningListFreesThroughFreeAllAndDestruction) {
    std::vector<std::string> deaths;
    {
        // The argument 1 makes the list own its elements: FreeAll deletes a and b in order,
        // passing over the null, and the open iterator then ends.
        TObjectLinkList owning(1);
        owning.AddLast(new TValue(1, "a", &deaths));
        owning.AddLast(nullptr);
        owning.AddLast(new TValue(2, "b", &deaths));
        TIteratorPtr iter;
        iter.MakeFrom(&owning, 0);
        EXPECT_EQ(NameOf(iter->Next()), "a");
        owning.FreeAll();
        EXPECT_EQ(iter->Next(), nullptr);  // the walk ends with the emptied list
        EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b"}));
        owning.AddLast(new TValue(3, "c", &deaths));
    }
    EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b", "c"}));
}

}  // namespace
