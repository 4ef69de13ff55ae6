/*
 * Tests TResizeAction and TContainerCommandAction. The resize cases build a box with right and
 * bottom handles, a 10 by 10 least size (as the Zero case shows) and a per-case maximum. They ask
 * for a rectangle and check the resulting size through Do, Undo and Redo. The container tests use
 * TUnits children of set length, of which only those that act return a TRecordedAction. This shows
 * which range each child's action is given, and that a child taken out of the container makes Redo
 * throw.
 */
#include <gtest/gtest.h>

#include <memory>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "testing/thrown_code.h"

namespace {

// Only the width and height the element reports, not its position.
TPoint SizeOf(const THTMLElement& element) {
    TPoint size;
    element.GetBoundsSize(size);
    return size;
}

// One case: the box's maximum size, the rectangle asked for, and the size expected after Do; the
// name becomes the test's suffix.
struct TResizeCase {
    const char* name;
    TPoint maximum;
    TRect asked;
    TPoint expected;
};

class ResizeKeepsTheLimits : public ::testing::TestWithParam<TResizeCase> {};

TEST_P(ResizeKeepsTheLimits, ClampsTheSizeAndUndoRestoresIt) {
    const TResizeCase& c = GetParam();
    TStackElement container;
    auto* box = new TBoxElement(kRightHandles | kBottomHandles, TPoint(10, 10), c.maximum);
    container.AddChild(box);
    // 40 wide and 30 high, the size every Undo must bring back.
    box->SetBounds(TRect(5, 5, 45, 35));
    TResizeAction action(box, c.asked);
    action.Do();
    EXPECT_EQ(SizeOf(*box), c.expected);
    action.Undo();
    EXPECT_EQ(SizeOf(*box), TPoint(40, 30));
    action.Redo();
    EXPECT_EQ(SizeOf(*box), c.expected);
    // Only the size changes: the layout places the element.
    TRect bounds;
    // The asked rectangle's origin is not applied: in the Within case TRect(0, 0, 120, 80) still
    // leaves the box at (5, 5).
    box->GetBounds(bounds);
    EXPECT_EQ(bounds.left, 5);
    EXPECT_EQ(bounds.top, 5);
}

// Negative asks left 100, right 40, bottom -900, a width of -60 and height of -1000, both held up
// to 10. PastTheMaximum asks 90000 by 2000000 and gets the 500 by 400 maximum. Huge allows 1 << 30
// but is held to kLargestElementSize. Its asked width, 2000000000 minus -2000000000, lies past the
// 32-bit range.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeKeepsTheLimits,
    ::testing::Values(TResizeCase{"Within", TPoint(500, 400), TRect(0, 0, 120, 80), TPoint(120, 80)},
                      TResizeCase{"Zero", TPoint(500, 400), TRect(7, 7, 7, 7), TPoint(10, 10)},
                      TResizeCase{"Negative", TPoint(500, 400), TRect(100, 100, 40, -900), TPoint(10, 10)},
                      TResizeCase{"PastTheMaximum", TPoint(500, 400), TRect(0, 0, 90000, 2000000), TPoint(500, 400)},
                      TResizeCase{"Huge", TPoint(1 << 30, 1 << 30), TRect(-2000000000, 0, 2000000000, 2000000000),
                                  TPoint(kLargestElementSize, kLargestElementSize)}),
    [](const ::testing::TestParamInfo<TResizeCase>& info) { return std::string(info.param.name); });

// A box made with no handles: Do leaves its 10 by 10 size, yet the action still holds the old
// bounds it would put back.
TEST(ResizeAction, AnElementThatIsNotResizableKeepsItsSizeButTheBoundsStillSwap) {
    TStackElement container;
    auto* box = new TBoxElement(0, TPoint(10, 10), TPoint(10, 10));
    container.AddChild(box);
    box->SetBounds(TRect(0, 0, 10, 10));
    TResizeAction action(box, TRect(0, 0, 60, 60));
    EXPECT_EQ(action.GetCommand(), (1002L << 16) | 1);
    action.Do();
    EXPECT_EQ(SizeOf(*box), TPoint(10, 10));
    EXPECT_EQ(action.GetHeldBounds(), TRect(0, 0, 10, 10));
}

// A run of units whose action records the ranges it runs on.
class TRecordedAction : public TCommandAction {
public:
    TRecordedAction(THTMLElement* target, long command) : TCommandAction(target, command) {}
    void Do(TRangeSpecifier& range) override { done = range; }
    void Undo(TRangeSpecifier& range) override { undone = range; }
    // Both start at -9 so a step that never ran is told apart from one given range 0.
    TRangeSpecifier done{-9, -9}, undone{-9, -9};
};

// A leaf child of set length. When acts is false, DoCommand returns null and the container keeps
// no action for it. last points at the newest action it made.
class TUnits : public TBoxElement {
public:
    TUnits(int32_t inLength, bool inActs) : length(inLength), acts(inActs) {}
    THTMLElement* Clone() const override { return new TUnits(*this); }
    int32_t GetLength() const override { return length; }
    TCommandAction* DoCommand(long command, const TRangeSpecifier&, intptr_t) override {
        return acts ? (last = new TRecordedAction(this, command)) : nullptr;
    }
    int32_t length;
    bool acts;
    TRecordedAction* last = nullptr;
};

TEST(ContainerCommandAction, RunsEachChildOnItsOwnShiftedRange) {
    TStackElement container;
    auto* first = new TUnits(3, false);
    auto* second = new TUnits(4, true);
    container.AddChild(first);
    container.AddChild(second);
    // Children of length 3 and 4 cover 0..3 and 3..7, so 4..6 lies in the second only and is
    // shifted by 3 to 1..3. The first makes no action anyway, hence one action in the array.
    std::unique_ptr<TCommandAction> action(container.DoCommand(7, TRangeSpecifier(4, 6), 0));
    ASSERT_NE(action, nullptr);
    ASSERT_EQ(static_cast<TContainerCommandAction*>(action.get())->GetActions()->GetCount(), 1);
    TRangeSpecifier range(4, 6);
    action->Do(range);
    EXPECT_EQ(second->last->done.start, 1);
    EXPECT_EQ(second->last->done.end, 3);
    // The range handed back keeps its length of 2.
    EXPECT_EQ(range.end, range.start + 2);
    TRangeSpecifier after(4, 6);
    action->Undo(after);
    EXPECT_EQ(second->last->undone.start, 1);
    // A child that left the container stops the step instead of running on another's range.
    container.RemoveChild(second);
    // Held here so the child taken out of the container is deleted when the test ends.
    std::unique_ptr<TUnits> removed(second);
    TRangeSpecifier stale(4, 6);
    EXPECT_EQ(ThrownCode([&] { action->Redo(stale); }), kThrownUnsupportedOrOutOfRange);
    // Committed in its done state and released while the container still exists.
    action->Commit(0);
    action.reset();
}

// A container action built without an array of child actions throws at construction.
TEST(ContainerCommandAction, ANullArrayIsRefused) {
    TStackElement container;
    EXPECT_EQ(ThrownCode([&] { TContainerCommandAction(&container, 7, nullptr); }), kThrownMissingOrBadState);
}

}  // namespace
