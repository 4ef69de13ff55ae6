/*
 * Tests container behaviour through a stack container and children that record the range each
 * command sends them. Lengths add up over the children, and a command range is split into
 * child-local ranges. Children move between containers and are detached but not deleted on
 * removal. Size is the union of the child bounds, and clones hold cloned children in order.
 */
#include "editor/model/elements/container_element.h"

#include <gtest/gtest.h>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/foundation/services/input_event.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "testing/thrown_code.h"

namespace {

// A run of units that reports the ranges it is asked about.
class TUnitsElement : public TBoxElement {
public:
    explicit TUnitsElement(int32_t inLength) : length(inLength) {}
    THTMLElement* Clone() const override { return new TUnitsElement(*this); }
    int32_t GetLength() const override { return length; }
    // Records the child-local range so the tests can check how the container split it, and returns
    // a fresh action for the container to collect.
    TCommandAction* DoCommand(long command, const TRangeSpecifier& range, intptr_t) override {
        asked = range;
        return new TCommandAction(this, command);
    }
    void Attach() override { ++attached; }
    TCommandAction* MouseDown(const TMouseEvent&, int) override {
        ++pressed;
        return nullptr;
    }

    int32_t length;
    // -9 marks a child never asked.
    TRangeSpecifier asked{-9, -9};
    int attached = 0, pressed = 0;
};

}  // namespace

TEST(ContainerElement, EmptyHasNothing) {
    TStackElement c;
    EXPECT_EQ(c.GetLength(), 0);
    TPoint size(5, 5);
    c.CalcSize(size);
    EXPECT_EQ(size, TPoint(0, 0));
    EXPECT_EQ(c.MouseDown(TMouseEvent(0, TPoint(1, 1), 1), 1), nullptr);
    EXPECT_EQ(c.DoCommand(7, TRangeSpecifier(0, 0), 0), nullptr);
    // Adding null throws, as does inserting after a child the container does not hold.
    EXPECT_EQ(ThrownCode([&] { c.AddChild(nullptr); }), kThrownMissingOrBadState);
    TBoxElement loose;
    EXPECT_EQ(ThrownCode([&] { c.InsertChildAfter(&loose, nullptr); }), kThrownMissingOrBadState);
}

TEST(ContainerElement, OffsetsRunThroughTheChildren) {
    TStackElement c;
    auto *a = new TUnitsElement(2), *b = new TUnitsElement(3), *d = new TUnitsElement(1);
    // Lengths 2, 3 and 1 give offsets 0, 2 and 5, so the total is 6.
    c.AddChild(a), c.AddChild(b), c.AddChild(d);
    EXPECT_EQ(c.GetLength(), 6);
    EXPECT_EQ(c.GetChildOffset(d), 5);
    // Range 4..6 becomes 2..3 in b (4-2, then capped at its length 3) and 0..1 in d (4-5 raised to
    // 0, and 6-5).
    std::unique_ptr<TCommandAction> action(c.DoCommand(7, TRangeSpecifier(4, 6), 0));
    ASSERT_NE(action, nullptr);
    // The first child's range collapses to a caret at its end, and is asked too.
    EXPECT_EQ(a->asked.start, 2);
    EXPECT_EQ(a->asked.end, 2);
    EXPECT_EQ(b->asked.start, 2);
    EXPECT_EQ(b->asked.end, 3);
    EXPECT_EQ(d->asked.start, 0);
    EXPECT_EQ(d->asked.end, 1);
    // One action for each child asked, a included, collected in a container action.
    EXPECT_EQ(static_cast<TContainerCommandAction*>(action.get())->GetActions()->GetCount(), 3);
}

TEST(ContainerElement, ChildrenMoveBetweenContainersAndAreNotDeletedWhenRemoved) {
    TStackElement one, two;
    auto* child = new TUnitsElement(1);
    one.AddChild(child);
    EXPECT_EQ(child->attached, 1);
    // Adding a child it already holds changes nothing and does not attach it again.
    one.AddChild(child);
    EXPECT_EQ(child->attached, 1);
    EXPECT_EQ(one.GetChildCount(), 1);
    // Adding to another container takes the child out of the first and attaches it again.
    two.AddChild(child);
    EXPECT_EQ(one.GetChildCount(), 0);
    EXPECT_EQ(child->GetContainer(), &two);
    EXPECT_EQ(child->attached, 2);
    // Removing from a container that does not hold the child leaves it where it is.
    one.RemoveChild(child);
    EXPECT_EQ(child->GetContainer(), &two);
    two.RemoveChild(child);
    EXPECT_EQ(child->GetContainer(), nullptr);
    EXPECT_EQ(two.GetChildCount(), 0);
    // Removal leaves the child to its owner, so the test deletes it.
    delete child;
}

TEST(ContainerElement, SizeIsTheUnionAndPointsGoToTheFirstChild) {
    TStackElement c;
    auto *a = new TUnitsElement(1), *b = new TUnitsElement(1);
    c.AddChild(a), c.AddChild(b);
    a->SetBounds(TRect(0, 0, 10, 10));
    b->SetBounds(TRect(5, 5, 30, 40));
    TPoint size;
    c.CalcSize(size);
    // The size is the union's far corner: a ends at (10,10) and b at (30,40).
    EXPECT_EQ(size, TPoint(30, 40));
    // The point (7,7) lies inside both children, yet only the first is pressed.
    c.MouseDown(TMouseEvent(0, TPoint(7, 7), 1), 1);
    EXPECT_EQ(a->pressed, 1);
    EXPECT_EQ(b->pressed, 0);
}

TEST(ContainerElement, CopyHoldsClonesInOrder) {
    TStackElement c;
    c.AddChild(new TUnitsElement(2)), c.AddChild(new TUnitsElement(3));
    std::unique_ptr<TStackElement> copy(static_cast<TStackElement*>(c.Clone()));
    ASSERT_EQ(copy->GetChildCount(), 2);
    EXPECT_EQ(copy->GetChild(1)->GetLength(), 3);
    EXPECT_EQ(copy->GetChild(0)->GetContainer(), copy.get());
    EXPECT_NE(copy->GetChild(0), c.GetChild(0));
    EXPECT_EQ(static_cast<TUnitsElement*>(copy->GetChild(0))->attached, 1);  // copied, not attached again
}

TEST(ContainerElement, WritesEachChildAndNoTagOfItsOwn) {
    TStackElement c;
    c.AddChild(new TBoxElement), c.AddChild(new TBoxElement);
    TWriterFixture out;
    c.WriteElement(out.writer);
    EXPECT_EQ(out.Text(), "<BOX><BOX>");
}
