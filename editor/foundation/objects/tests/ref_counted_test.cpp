/*
 * Exercises the root TObject defaults and the reference counting of TRefCntObject through
 * TCountedRef. SelfDeleting bumps a caller's integer and then deletes itself, so the tests see an
 * object's end through that integer rather than by touching freed memory. The tests cover counts
 * rising with each holding reference, the end at the last release, self-assignment and repointing,
 * and copies that start their count at zero.
 */
#include "editor/foundation/objects/ref_counted.h"

#include <gtest/gtest.h>

namespace {

// Ends by deleting itself, as shared styles and bundles do, and tells the test it went.
class SelfDeleting : public TRefCntObject {
public:
    explicit SelfDeleting(int* ended) : fEnded(ended) {}
    SelfDeleting(const SelfDeleting& other) = default;

protected:
    // Runs when the count runs out; the counter is raised before delete this, because the object's
    // members are gone afterwards.
    void NoMoreReferences() override {
        ++*fEnded;
        delete this;
    }

private:
    int* fEnded;
};

TEST(TObject, RootAnswers) {
    TObject a, b;
    EXPECT_EQ(a.GetClassID(), 1);
    EXPECT_TRUE(a.IsClass(1));
    EXPECT_FALSE(a.IsClass(2));
    EXPECT_EQ(a.Copy(), nullptr);
    EXPECT_EQ(a.Clone(), nullptr);
    EXPECT_TRUE(a.IsEqual(&a));
    EXPECT_FALSE(a.IsEqual(&b));
    EXPECT_EQ(a.Compare(&b), 0);
    EXPECT_NE(a.Hash(), b.Hash());
    // The root hash is the object's address, which is why two objects differ.
    EXPECT_EQ(a.Hash(), reinterpret_cast<uintptr_t>(&a));

    TRefCntObject counted;
    EXPECT_EQ(counted.GetClassID(), 1);
    EXPECT_TRUE(counted.IsClass(1));
}

TEST(TCountedRef, ObjectEndsAtItsLastRelease) {
    int ended = 0;
    SelfDeleting* object = new SelfDeleting(&ended);
    {
        TCountedRef first(object);
        EXPECT_EQ(object->GetReferenceCount(), 1);
        {
            // Copy construction and copy assignment each add one reference, giving 3.
            TCountedRef second(first);
            TCountedRef third;
            third = second;
            EXPECT_EQ(object->GetReferenceCount(), 3);
        }
        EXPECT_EQ(object->GetReferenceCount(), 1);
        EXPECT_EQ(ended, 0);
    }
    EXPECT_EQ(ended, 1);
}

TEST(TCountedRef, SelfAssignmentAndRepointingKeepTheObject) {
    int ended = 0;
    SelfDeleting* object = new SelfDeleting(&ended);
    TCountedRef ref(object);
    TCountedRef& alias = ref;
    // Assigning a ref to itself, or to the object it already holds, leaves the count at 1 instead
    // of ending the object.
    ref = alias;
    ref = object;
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(object->GetReferenceCount(), 1);
    EXPECT_EQ(ref.Get(), object);

    int endedOther = 0;
    ref = new SelfDeleting(&endedOther);  // the old object's last count goes
    EXPECT_EQ(ended, 1);
    ref = nullptr;
    EXPECT_EQ(endedOther, 1);
    EXPECT_TRUE(ref.IsEmpty());
}

TEST(MRefCounted, CopiesStartAtZeroAndNeverRaisedObjectsEndOnOneRelease) {
    int ended = 0;
    SelfDeleting original(&ended);
    original.AddReference();
    original.AddReference();
    // The copy does not take over the original's count of 2; it starts at 0.
    SelfDeleting* copy = new SelfDeleting(original);
    EXPECT_EQ(copy->GetReferenceCount(), 0);
    copy->RemoveReference();  // count goes to -1: still the end
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(original.GetReferenceCount(), 2);

    TRefCntObject plain;  // freed by its owner, not by its count
    plain.AddReference();
    // For a plain TRefCntObject the count returns to 0 and the object survives, to be destroyed
    // with the test's scope.
    plain.RemoveReference();
    EXPECT_EQ(plain.GetReferenceCount(), 0);
}

}  // namespace
