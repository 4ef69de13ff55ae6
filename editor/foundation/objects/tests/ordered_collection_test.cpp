// The ordered-collection protocol and iterator upkeep, run over every list class.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "editor/foundation/objects/object_link_list.h"
#include "editor/foundation/objects/object_list.h"
#include "editor/foundation/objects/tests/test_value.h"
#include "testing/thrown_code.h"

namespace {

// Each list type gets its own constructor call. Both pass 0 where the owning test passes its
// owning flag, so the fixture's lists borrow their elements and never delete them.
template <class List>
std::unique_ptr<List> MakeList();
template <>
std::unique_ptr<TObjectList> MakeList<TObjectList>() { return std::make_unique<TObjectList>(0, 0); }
template <>
std::unique_ptr<TObjectLinkList> MakeList<TObjectLinkList>() { return std::make_unique<TObjectLinkList>(0); }

// The fixture declares pool before list, so the list is destroyed first and never holds pointers
// to values that are already gone.
template <class List>
class OrderedCollection : public ::testing::Test {
protected:
    // Each call makes fresh values through the pool, valued by their position in names:
    // Fill("abc") appends values 0, 1 and 2, named a, b and c.
    void Fill(const std::string& names) {
        for (TValue* v : pool.Letters(names)) list->AddLast(v);
    }
    // Reads by index rather than through an iterator, so it checks the contents independently of
    // the iterator under test.
    std::string Contents() {
        std::string out;
        for (int i = 0; i < list->GetCount(); ++i) out += NameOf(list->ElementAt(i));
        return out;
    }
    // The change callback runs after the element's name is recorded and before the next call to
    // Next, so any edit happens while the iterator stands on that element. A null answer from Next
    // ends the walk.
    std::string Walk(int reverse, const std::function<void(TObject*)>& change = {}) {
        std::string seen;
        TIteratorPtr iter;
        iter.MakeFrom(list.get(), reverse);
        while (TObject* element = iter->Next()) {
            seen += NameOf(element);
            if (change) change(element);
        }
        return seen;
    }

    TValuePool pool;
    std::unique_ptr<List> list = MakeList<List>();
};

using ListTypes = ::testing::Types<TObjectList, TObjectLinkList>;
TYPED_TEST_SUITE(OrderedCollection, ListTypes);

// visited is the order the walk returned the elements in; after is the list read by index once the
// walk is done.
struct ChangeCase {
    int reverse;
    const char* change;  // done once, right after "c" (index 2) was returned
    const char* visited;
    const char* after;
};

TYPED_TEST(OrderedCollection, IteratorsSurviveChangesBeforeAtAndAfterTheirPosition) {
    // Traced: forward "remove 3" drops d while the iterator is on c, so the walk skips it and sees
    // abce. Reverse "remove 1" drops b ahead of the reverse iterator, which goes from c straight
    // to a and sees edca. Reverse "insert 0" puts x at the front, which a reverse walk reaches
    // last, giving edcbax.
    const ChangeCase cases[] = {
        {0, "remove 1", "abcde", "acde"},  {0, "remove 2", "abcde", "abde"},
        {0, "remove 3", "abce", "abce"},   {0, "remove 4", "abcd", "abcd"},
        {0, "insert 0", "abcde", "xabcde"}, {0, "insert 2", "abcde", "abxcde"},
        {0, "insert 3", "abcxde", "abcxde"}, {0, "insert 5", "abcdex", "abcdex"},
        {0, "clear", "abc", ""},
        {1, "remove 1", "edca", "acde"},   {1, "remove 2", "edcba", "abde"},
        {1, "remove 3", "edcba", "abce"},  {1, "remove 0", "edcb", "bcde"},
        {1, "insert 0", "edcbax", "xabcde"}, {1, "insert 2", "edcxba", "abxcde"},
        {1, "insert 3", "edcba", "abcxde"}, {1, "insert 5", "edcba", "abcdex"},
        {1, "clear", "edc", ""},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.reverse ? "reverse, " : "forward, ") + c.change);
        // Empties the list between cases while the pool keeps the old values, so each case starts
        // from five fresh values.
        this->list->RemoveAll(0);
        this->Fill("abcde");
        TValue* x = this->pool.Make(99, "x");
        std::string change = c.change;
        // "remove 3" is eight characters long, so its last digit gives index 3; "clear" is shorter
        // and keeps 0, which it never uses. "insert 5" inserts at the count, which appends.
        int index = change.size() > 7 ? change.back() - '0' : 0;
        std::string visited = this->Walk(c.reverse, [&](TObject* element) {
            // Only the element named c triggers the change, so each case edits the list exactly
            // once.
            if (NameOf(element) != "c") return;
            if (change.starts_with("remove"))
                this->list->RemoveAt(index);
            else if (change.starts_with("insert"))
                this->list->InsertAt(x, index);
            else
                this->list->RemoveAll(0);
        });
        EXPECT_EQ(visited, c.visited);
        EXPECT_EQ(this->Contents(), c.after);
    }
}

// Each element is removed the moment it is returned, yet every one is still visited and the list
// ends empty, which lets the second pass refill without clearing.
TYPED_TEST(OrderedCollection, RemovingEachElementAsItIsReturned) {
    for (int reverse : {0, 1}) {
        this->Fill("abcdefghij");
        EXPECT_EQ(this->Walk(reverse, [&](TObject* e) { this->list->Remove(e, MatchIdentical); }),
                  reverse ? "jihgfedcba" : "abcdefghij");
        EXPECT_EQ(this->list->GetCount(), 0);
    }
}

TYPED_TEST(OrderedCollection, SeveralIteratorsAtOnceAndDestroyedContainers) {
    this->Fill("abcd");
    TIteratorPtr forward, backward;
    forward.MakeFrom(this->list.get(), 0);
    backward.MakeFrom(this->list.get(), 1);
    EXPECT_EQ(NameOf(forward->Next()), "a");
    EXPECT_EQ(NameOf(backward->Next()), "d");
    // Both removed elements have already been passed by the iterator that reached them, and both
    // iterators go on with b and c.
    this->list->RemoveFirst();
    this->list->RemoveLast();
    EXPECT_EQ(NameOf(forward->Next()), "b");
    EXPECT_EQ(NameOf(backward->Next()), "c");
    // Reset restarts from the list's current first element, which is now b.
    forward->Reset();
    EXPECT_EQ(NameOf(forward->Next()), "b");

    // The list goes while both are registered: they answer nothing more and are safe to delete.
    this->list.reset();
    EXPECT_EQ(forward->Next(), nullptr);
    EXPECT_EQ(backward->Next(), nullptr);
    EXPECT_EQ(forward->GetContainer(), nullptr);
}

TYPED_TEST(OrderedCollection, RelativeOperationsAndNeighbours) {
    this->Fill("abc");
    TOrderedCollection& list = *this->list;
    TValue* x = this->pool.Make(99, "x");
    TValue* absent = this->pool.Make(77, "z");
    TObject* a = list.ElementAt(0);
    TObject* c = list.ElementAt(2);

    // With an anchor that is not in the list, InsertBefore leaves the list alone and answers the
    // inserted object's address as an integer; a successful insert answers 0.
    EXPECT_EQ(list.InsertBefore(x, absent), reinterpret_cast<intptr_t>(x));
    EXPECT_EQ(this->Contents(), "abc");
    EXPECT_EQ(list.InsertAfter(x, c), 0);  // after the last: appended
    EXPECT_EQ(this->Contents(), "abcx");
    EXPECT_EQ(list.Remove(x, MatchIdentical), x);
    EXPECT_EQ(list.InsertBefore(x, a), 0);
    EXPECT_EQ(this->Contents(), "xabc");
    // Offset -1 removes the element just before the anchor, here x; the second call finds nothing
    // before a and answers null.
    EXPECT_EQ(list.RemoveRelative(a, MatchIdentical, -1), x);
    EXPECT_EQ(list.RemoveRelative(a, MatchIdentical, -1), nullptr);
    EXPECT_EQ(list.RemoveRelative(absent, MatchIdentical, 0), nullptr);

    EXPECT_EQ(list.Before(a), nullptr);
    EXPECT_EQ(list.After(c), nullptr);
    EXPECT_EQ(NameOf(list.After(a)), "b");
    EXPECT_EQ(NameOf(list.Before(c)), "b");
    EXPECT_EQ(list.IndexOf(c), 2);
    EXPECT_EQ(list.IndexOf(absent), -1);
    EXPECT_EQ(NameOf(list.First()), "a");
    EXPECT_EQ(NameOf(list.Last()), "c");

    // MatchEqual goes by value: a fresh value equal to "b" finds it.
    TValue* likeB = this->pool.Make(1, "b2");
    // likeB has value 1, the same as b at position 1 of "abc", so MatchEqual finds it while
    // MatchIdentical does not.
    EXPECT_EQ(list.IndexOf(likeB, MatchEqual), 1);
    EXPECT_EQ(list.IndexOf(likeB, MatchIdentical), -1);
    EXPECT_EQ(list.FindFirst(likeB, MatchEqual), list.ElementAt(1));
    EXPECT_EQ(list.CountMatches(likeB, MatchEqual), 1);

    // For indexes outside 0 to 2, PutAt answers null and changes nothing; for a valid index it
    // answers the element it replaced.
    EXPECT_EQ(list.PutAt(x, 3), nullptr);
    EXPECT_EQ(list.PutAt(x, -1), nullptr);
    EXPECT_EQ(this->Contents(), "abc");
    TObject* b = list.ElementAt(1);
    EXPECT_EQ(list.PutAt(x, 1), b);
    EXPECT_EQ(this->Contents(), "axc");
}

TYPED_TEST(OrderedCollection, IndexErrorsThrowTwoAndBoundedEntriesAnswerNull) {
    this->Fill("abc");
    TOrderedCollection& list = *this->list;
    TValue* x = this->pool.Make(99, "x");
    // Each bad index is either negative or at least the count of 3.
    for (int bad : {-1, 3, 1000}) {
        SCOPED_TRACE(bad);
        if constexpr (std::is_same_v<TypeParam, TObjectLinkList>)
            EXPECT_EQ(list.ElementAt(bad), nullptr);  // the walk stops at the head node
        else
            EXPECT_EQ(ThrownCode([&] { list.ElementAt(bad); }), 2);
        EXPECT_EQ(ThrownCode([&] { list.ReplaceAt(x, bad); }), 2);
        EXPECT_EQ(ThrownCode([&] { list.RemoveAt(bad); }), 2);
        EXPECT_EQ(list.At(bad), nullptr);
    }
    // Index 4 is one past the count, and only the linked list accepts it.
    EXPECT_EQ(ThrownCode([&] { list.InsertAt(x, -1); }), 2);
    EXPECT_EQ(this->Contents(), "abc");
    if constexpr (std::is_same_v<TypeParam, TObjectLinkList>) {
        list.InsertAt(x, 4);  // the linked list appends past the end
        EXPECT_EQ(this->Contents(), "abcx");
    } else {
        EXPECT_EQ(ThrownCode([&] { list.InsertAt(x, 4); }), 2);
        EXPECT_EQ(this->Contents(), "abc");
    }

    // An empty list answers null from its end accessors and its end removals rather than throwing.
    list.RemoveAll(0);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.RemoveFirst(), nullptr);
    EXPECT_EQ(list.RemoveLast(), nullptr);
}

TYPED_TEST(OrderedCollection, EqualityHashAndGrowth) {
    auto other = MakeList<TypeParam>();
    // Equality goes element by element through IsEqual, so two empty lists match, and so do "abc"
    // and "pqr", whose values are both 0, 1 and 2.
    EXPECT_TRUE(this->list->IsEqual(other.get()));  // two empty containers
    EXPECT_EQ(this->list->Hash(), 0u);
    this->Fill("abc");
    for (TValue* v : this->pool.Letters("pqr")) other->AddLast(v);  // equal values, other names
    EXPECT_TRUE(this->list->IsEqual(other.get()));
    EXPECT_EQ(this->list->Hash(), other->Hash());
    // A fourth element makes the lists unequal whichever one is asked.
    other->AddLast(this->pool.Make(3));
    EXPECT_FALSE(this->list->IsEqual(other.get()));
    EXPECT_FALSE(other->IsEqual(this->list.get()));
    other->RemoveAll(0);

    // The list now holds five elements, with values 0 to 4.
    this->list->AddLast(this->pool.Make(3));
    this->list->AddLast(this->pool.Make(4));
    EXPECT_EQ(this->list->GrowSize(0), 7);
    EXPECT_EQ(this->list->GrowSize(8), 13);
    EXPECT_EQ(this->list->Clone(), nullptr);

    // other was emptied above, so AddAll leaves it with exactly the list's five elements, and
    // RemoveAllOf takes every one of them out again.
    other->AddAll(this->list.get());
    EXPECT_EQ(other->GetCount(), 5);
    other->RemoveAllOf(this->list.get());
    EXPECT_EQ(other->GetCount(), 0);
}

TYPED_TEST(OrderedCollection, OwningFreeAllLetsEachElementFreeItsContents) {
    std::vector<std::string> deaths;
    // The array list takes its owning flag as the second argument; the linked list takes it as its
    // only argument.
    auto make = [&](int owning) {
        if constexpr (std::is_same_v<TypeParam, TObjectList>)
            return std::make_unique<TObjectList>(0, owning);
        else
            return std::make_unique<TypeParam>(owning);
    };
    {
        auto owning = make(1);
        owning->AddLast(new TValue(1, "a", &deaths));
        owning->AddLast(new TValue(2, "b", &deaths));
        // A destroyed value records its name with "(not freed)" unless its FreeAll ran first. The
        // plain "a" and "b" therefore show that the owning list called FreeAll on each element
        // before deleting it.
        owning->FreeAll();
        EXPECT_EQ(owning->GetCount(), 0);
        EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b"}));
        owning->AddLast(new TValue(3, "c", &deaths));
    }
    // The owning list's destructor treats c the same way when it leaves scope.
    EXPECT_EQ(deaths, (std::vector<std::string>{"a", "b", "c"}));
    {
        auto borrowing = make(0);
        borrowing->AddLast(this->pool.Make(5));
    }
    EXPECT_EQ(deaths.size(), 3u);
}

}  // namespace
