/*
 * Tests for the base behaviour every HTML element shares, run on the box and stack elements of the
 * test support. They cover a fresh element's empty state, the attribute bundle protocol and its
 * hooks, cloning, invalidation when bounds change, range clamping and checks, the operations a
 * leaf refuses, and the writing of a tag. THookedBox counts how often the base calls the read and
 * write hooks.
 */
#include "editor/model/elements/html_element.h"

#include <gtest/gtest.h>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/html/attribute_bundle.h"
#include "editor/model/html/attribute_names.h"
#include "testing/thrown_code.h"

namespace {

// Counts the attribute hooks.
class THookedBox : public TBoxElement {
public:
    // Clone copies the counters along with the element.
    THTMLElement* Clone() const override { return new THookedBox(*this); }
    void ReadAttributes(TAttributeBundle*) override { ++reads; }
    void WriteAttributesToBundle(TAttributeBundle*) override { ++writes; }
    int reads = 0, writes = 0;
};

}  // namespace

TEST(HTMLElement, AFreshElementHasNothing) {
    TBoxElement e;
    TRect b(1, 1, 1, 1);
    // The bounds start at zero: GetBounds overwrites the rectangle passed in.
    e.GetBounds(b);
    EXPECT_EQ(b, TRect(0, 0, 0, 0));
    EXPECT_EQ(e.GetContainer(), nullptr);
    EXPECT_EQ(e.PeekAttributes(), nullptr);
    // An element with no document shares the one empty URL handle, so the check is on its address.
    EXPECT_EQ(&e.GetDocumentURL(), &TURLHandle::kEmpty);
    EXPECT_EQ(&e.GetBaseURL(), &TURLHandle::kEmpty);
    EXPECT_EQ(e.GetWindowPort(), nullptr);
    EXPECT_EQ(e.GetManager(), nullptr);
    EXPECT_EQ(e.GetKind(), ElementKind("graf"));
    // The value ElementKind makes from a four-character name is pinned to a constant, not only
    // compared with itself.
    EXPECT_EQ(ElementKind("graf"), 0x67726166u);
}

TEST(HTMLElement, AttributeProtocol) {
    THookedBox e;
    // GetAttributes makes the bundle on the first call and lets the element write its state into
    // it on every call; the same bundle comes back each time. GetAttributeBundle answers the
    // bundle without calling the write hook.
    TAttributeBundle* made = e.GetAttributes();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(e.writes, 1);
    EXPECT_EQ(e.GetAttributes(), made);
    EXPECT_EQ(e.writes, 2);
    EXPECT_EQ(e.GetAttributeBundle(), made);
    EXPECT_EQ(e.writes, 2);

    // Setting the bundle the element already holds reads nothing, while a different bundle is read
    // once. A null bundle throws and leaves the current one in place.
    e.SetAttributes(made);
    EXPECT_EQ(e.reads, 0);
    auto* other = new TAttributeBundle;
    e.SetAttributes(other);
    EXPECT_EQ(e.reads, 1);
    EXPECT_EQ(ThrownCode([&] { e.SetAttributes(nullptr); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(e.PeekAttributes(), other);

    // Detaching hands the bundle to the caller, who must delete it, and leaves the element with
    // none.
    TAttributeBundle* detached = e.DetachAttributes();
    EXPECT_EQ(detached, other);
    EXPECT_EQ(e.PeekAttributes(), nullptr);
    delete detached;
}

// A clone belongs to no container and gets its own bundle, so changing the clone's ALT leaves the
// original's as it was.
TEST(HTMLElement, CopyHasItsOwnBundleAndNoContainer) {
    TStackElement holder;
    auto* e = new TBoxElement;
    holder.AddChild(e);
    e->GetAttributeBundle()->SetText(kAttrALT, "one", kCopyText);
    std::unique_ptr<THTMLElement> copy(e->Clone());
    EXPECT_EQ(copy->GetContainer(), nullptr);
    ASSERT_NE(copy->PeekAttributes(), e->PeekAttributes());
    copy->PeekAttributes()->SetText(kAttrALT, "two", kCopyText);
    EXPECT_STREQ(e->PeekAttributes()->GetAttribute(kAttrALT)->GetText(), "one");
}

// With a port set, SetBounds invalidates only what changed. The same bounds add nothing. A shift
// of 5 to the right invalidates the strip uncovered on the left and the strip newly covered on the
// right, not their overlap.
TEST(HTMLElement, SetBoundsInvalidatesOnlyWhatChanged) {
    TRecordingPort port;
    TBoxElement e;
    e.port = &port;
    e.SetBounds(TRect(10, 10, 30, 20));
    port.invalid = TRegion(TRect::kEmpty);
    e.SetBounds(TRect(10, 10, 30, 20));
    EXPECT_TRUE(port.invalid.IsEmpty());

    e.SetBounds(TRect(15, 10, 35, 20));
    TRegion strips(TRect(10, 10, 15, 20));
    strips.Union(TRegion(TRect(30, 10, 35, 20)));
    EXPECT_TRUE(port.invalid == strips);

    port.invalid = TRegion(TRect::kEmpty);
    // MoveBy from (15, 10, 35, 20) invalidates the union of the old and new bounds, 15 to 40.
    // MoveTo keeps the 20 by 10 size.
    e.MoveBy(TPoint(5, 0));
    EXPECT_TRUE(port.invalid == TRegion(TRect(15, 10, 40, 20)));
    e.MoveTo(TPoint(0, 0));
    TRect b;
    e.GetBounds(b);
    EXPECT_EQ(b, TRect(0, 0, 20, 10));
}

// UpdateSize on an element with no container sets its bounds to its preferred size at the origin,
// dropping the old position.
TEST(HTMLElement, UpdateSizeOfAFreeElementPlacesItAtTheOrigin) {
    TBoxElement e;
    e.SetPreferredSize(TPoint(7, 9));
    e.SetBounds(TRect(40, 40, 41, 41));
    e.UpdateSize();
    TRect b;
    e.GetBounds(b);
    EXPECT_EQ(b, TRect(0, 0, 7, 9));
}

TEST(HTMLElement, RangeChecks) {
    // An element of length 4.
    TStackElement e;
    for (int i = 0; i < 4; ++i)
        e.AddChild(new TBoxElement);
    // ClampRange pulls each end into 0 to 4. A start past the end, as in (6, 2), clamps to 4 and
    // the end follows it. It answers true in each of these cases.
    struct Case {
        TRangeSpecifier in, out;
        bool valid;
    } cases[] = {
        {{-3, 99}, {0, 4}, true},
        {{6, 2}, {4, 4}, true},
        {{1, 3}, {1, 3}, true},
    };
    for (const Case& c : cases) {
        TRangeSpecifier r = c.in;
        EXPECT_EQ(e.ClampRange(r), c.valid);
        EXPECT_EQ(r.start, c.out.start);
        EXPECT_EQ(r.end, c.out.end);
    }
    // IsRangeValid does not clamp, so (5, 7) is rejected. An empty range intersects nothing, and
    // only 0 to 4 covers the whole element.
    EXPECT_FALSE(e.IsRangeValid(TRangeSpecifier(5, 7)));
    EXPECT_FALSE(e.IntersectsRange(TRangeSpecifier(2, 2)));
    EXPECT_TRUE(e.IntersectsRange(TRangeSpecifier(3, 9)));
    EXPECT_TRUE(e.CoversWholeElement(TRangeSpecifier(0, 4)));
    EXPECT_FALSE(e.CoversWholeElement(TRangeSpecifier(1, 4)));
}

// A leaf element refuses child and range editing by throwing, and the child is left without a
// container.
TEST(HTMLElement, UnsupportedOperationsThrowAndChangeNothing) {
    TBoxElement e, child;
    EXPECT_EQ(ThrownCode([&] { e.AddChild(&child); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(ThrownCode([&] { e.RemoveChild(&child); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(ThrownCode([&] { e.InsertElement(&child, TRangeSpecifier()); }),
              kThrownUnsupportedOrOutOfRange);
    TRangeSpecifier r(0, 1);
    EXPECT_EQ(ThrownCode([&] { e.DeleteRange(r); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(child.GetContainer(), nullptr);
}

// WriteTagEnd writes only the closing bracket. WriteSelection with 0 writes nothing and answers 0;
// with 1 it writes the whole tag with attribute text escaped, so & becomes &amp;.
TEST(HTMLElement, WritesItsTagAttributesAndOneClosingBracket) {
    TWriterFixture out;
    TBoxElement e;
    e.GetAttributeBundle()->SetText(kAttrALT, "a&b", kCopyText);
    e.WriteTagEnd(out.writer);
    EXPECT_EQ(out.Text(), ">");

    TWriterFixture whole;
    EXPECT_EQ(e.WriteSelection(whole.writer, 0), 0);
    e.WriteSelection(whole.writer, 1);
    EXPECT_EQ(whole.Text(), "<BOX ALT=\"a&amp;b\">");
}
