/*
 * Tests for graphic and icon elements, built on the box element and stack container from the
 * shared test support. They check when a graphic element offers resize handles, which handle code
 * a point hits, how a one-unit element maps points to ranges and back, and how its selection
 * decoration is drawn and undone by XOR on a recording port. They also check how resizing goes
 * with and without a tracker maker. The icon tests install a source of blank 16 by 16 bitmaps and
 * uninstall it before returning, since the static slot would otherwise keep pointing at a
 * destroyed local.
 */
#include "editor/model/elements/graphic_element.h"

#include <gtest/gtest.h>

#include "editor/foundation/objects/thrown_codes.h"
#include "editor/model/elements/command_action.h"
#include "editor/model/elements/icon_element.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/foundation/drawing/transparent_bitmap.h"
#include "editor/foundation/services/input_event.h"
#include "testing/thrown_code.h"

namespace {

// The selection over the whole of a one-unit graphic element, from offset 0 to 1, in the shown
// state.
const TSelectionSpecifier kWhole(0, 1, kSelectionShown);

// An icon element that writes nothing, so it can be constructed and compared on its own; Clone
// keeps the concrete type.
class TMarkIcon : public TIconElement {
public:
    using TIconElement::TIconElement;
    THTMLElement* Clone() const override { return new TMarkIcon(*this); }
    void WriteTagStart(THTMLWriter&) override {}
};

}  // namespace

// Resizing needs both a non-zero first constructor argument and the two size points: either one
// alone leaves the box fixed.
TEST(GraphicElement, ResizableOnlyWithHandlesAndARangeOfSizes) {
    EXPECT_FALSE(TBoxElement(6).IsResizable());
    EXPECT_FALSE(TBoxElement(0, TPoint(1, 1), TPoint(50, 50)).IsResizable());
    EXPECT_TRUE(TBoxElement(6, TPoint(1, 1), TPoint(50, 50)).IsResizable());
}

TEST(GraphicElement, HitTestHandle) {
    TBoxElement e(6);
    e.SetBounds(TRect(0, 0, 41, 31));  // midX 20, midY 15
    // Each case pins the handle code for one point of the 41 by 31 box; points such as (25, 30)
    // and (20, 10) hit no handle and answer 0.
    struct Case {
        TPoint p;
        int code;
    } cases[] = {{{32, 22}, 6}, {{9, 19}, 1}, {{25, 30}, 0}, {{40, 15}, 2},
                 {{20, 30}, 4}, {{0, 30}, 5}, {{20, 10}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(e.HitTestHandle(c.p), c.code) << c.p.x << "," << c.p.y;
}

// A graphic element is one unit long. A point left of it answers the empty range at 0 leaning
// forward, a point right of it the empty range at 1 leaning back, and a point inside it the whole
// unit.
TEST(GraphicElement, PointAndRangeOfOneUnit) {
    TBoxElement e;
    e.SetBounds(TRect(10, 10, 20, 20));
    TRangeSpecifier r;
    e.PointToRange(TPoint(5, 15), r);
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 0);
    EXPECT_EQ(r.lean, 1);
    e.PointToRange(TPoint(25, 15), r);
    EXPECT_EQ(r.start, 1);
    EXPECT_EQ(r.end, 1);
    EXPECT_EQ(r.lean, 0);
    e.PointToRange(TPoint(15, 15), r);
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, 1);
    TRect rect;
    // An empty range draws as a one-pixel-wide strip the height of the element: at the right edge
    // for offset 1 and at the left edge for offset 0.
    e.RangeToRect(TRangeSpecifier(1, 1), rect);
    EXPECT_EQ(rect, TRect(19, 10, 20, 20));
    e.RangeToRect(TRangeSpecifier(0, 0), rect);
    EXPECT_EQ(rect, TRect(10, 10, 11, 20));
    // Even an empty range copies the whole element, of the same kind.
    std::unique_ptr<THTMLElement> copy(e.CopyRange(TRangeSpecifier(0, 0)));
    EXPECT_EQ(copy->GetKind(), ElementKind("graf"));
    EXPECT_TRUE(e.IsKind(ElementKind("graf")));
}

// Decorations are drawn by XOR: taking one away leaves the page as it was.
TEST(GraphicElement, DecorationsComeAndGoExactly) {
    // The port records its inversions and its memory, so the test can check that decorations are
    // removed pixel for pixel.
    TRecordingPort port(60, 60);
    port.BeginDrawing(&port.memory);
    TBoxElement e(6, TPoint(1, 1), TPoint(50, 50));
    e.SetBounds(TRect(5, 5, 45, 35));
    TRegion clip(TRect(0, 0, 60, 60));
    e.Draw(&port, clip, kWhole);
    // A resizable element drawn with a shown selection wears handles; (20, 20) lies inside the box
    // and stays white.
    EXPECT_EQ(e.GetDecoration(), kHandlesDecoration);
    int shown = port.CountNotWhite(), inversions = port.inversions;
    EXPECT_GT(shown, 0);
    EXPECT_EQ(port.At(20, 20), 0xFFFFFFu);  // an outline, not a fill

    // Drawing the same selection again must invert nothing, since a second XOR would take the
    // handles away.
    e.DrawSelection(&port, kWhole);
    EXPECT_EQ(port.inversions, inversions);

    // Inactive turns the handles into an outline, and hidden takes every decoration away, leaving
    // the whole port white again.
    e.DrawSelection(&port, TSelectionSpecifier(0, 1, kSelectionInactive));
    EXPECT_EQ(e.GetDecoration(), kOutlineDecoration);
    e.DrawSelection(&port, TSelectionSpecifier(0, 1, kSelectionHidden));
    EXPECT_EQ(e.GetDecoration(), kNoDecoration);
    EXPECT_EQ(port.CountNotWhite(), 0);

    // A box without handles shows a shown selection by inverting itself, which darkens its inside;
    // hiding the selection inverts it back.
    TBoxElement fixed;
    fixed.SetBounds(TRect(5, 5, 45, 35));
    fixed.Draw(&port, clip, kWhole);
    EXPECT_EQ(fixed.GetDecoration(), kInvertedDecoration);
    EXPECT_NE(port.At(20, 20), 0xFFFFFFu);
    fixed.DrawSelection(&port, TSelectionSpecifier(0, 1, kSelectionHidden));
    EXPECT_EQ(port.CountNotWhite(), 0);
    port.EndDrawing();
}

// Without an installed resize tracker maker, a press on a handle still answers an action, but one
// with no target; a press off every handle answers null.
TEST(GraphicElement, ResizeWithoutATrackerChangesNothing) {
    TBoxElement e(6, TPoint(1, 1), TPoint(50, 50));
    e.SetBounds(TRect(0, 0, 40, 30));
    TMouseEvent press(0, TPoint(35, 25), 1);
    std::unique_ptr<TCommandAction> action(e.ResizeByHandle(press));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetTarget(), nullptr);
    EXPECT_EQ(e.ResizeByHandle(TMouseEvent(0, TPoint(20, 10), 1)), nullptr);
}

// The resize action made for a rectangle sets those bounds on Do and puts back the bounds it was
// made from on Undo.
TEST(GraphicElement, ResizeActionSetsAndRestoresTheSize) {
    TStackElement holder;
    auto* e = new TBoxElement(6, TPoint(1, 1), TPoint(50, 50));
    holder.AddChild(e);
    e->SetBounds(TRect(0, 0, 40, 30));
    std::unique_ptr<TCommandAction> action(e->MakeResizeAction(TRect(0, 0, 20, 12)));
    action->Do();
    TRect b;
    e->GetBounds(b);
    EXPECT_EQ(b, TRect(0, 0, 20, 12));
    action->Undo();
    e->GetBounds(b);
    EXPECT_EQ(b, TRect(0, 0, 40, 30));
}

// Making an icon without an installed bitmap source throws. With the blank 16 by 16 source an icon
// measures 21 by 20, is never resizable and aligns by 6; two icons match only when made from the
// same number.
TEST(IconElement, SizedFromItsBitmapAndNeverResizable) {
    EXPECT_EQ(ThrownCode([] { TMarkIcon icon(5); }), kThrownUnsupportedOrOutOfRange);
    TSixteenSquareIcons icons;
    TIconBitmapSource::Install(&icons);
    TMarkIcon icon(5);
    TPoint size;
    icon.CalcSize(size);
    EXPECT_EQ(size, TPoint(21, 20));
    EXPECT_FALSE(icon.IsResizable());
    EXPECT_EQ(icon.GetAlignment(), 6);
    TMarkIcon other(6);
    EXPECT_FALSE(icon.Matches(&other, 0));
    TMarkIcon same(5);
    EXPECT_TRUE(icon.Matches(&same, 0));
    TIconBitmapSource::Install(nullptr);
}

// Pages hold an icon element for each unknown tag and entity: their bitmap is made once per
// icon, and again only from a newly installed source.
TEST(IconElement, EachIconsBitmapIsMadeOnce) {
    // Counts the bitmaps it makes, so the test sees how often icons ask their source.
    struct TCountedIcons : TSixteenSquareIcons {
        TTransparentBitmap* MakeIconBitmap(int32_t id) override {
            ++made;
            return TSixteenSquareIcons::MakeIconBitmap(id);
        }
        int made = 0;
    } icons, others;
    TIconBitmapSource::Install(&icons);
    // A hundred temporary icons alternate between numbers 5 and 6, yet only two bitmaps are made.
    for (int i = 0; i < 100; ++i)
        TMarkIcon(5 + i % 2);
    EXPECT_EQ(icons.made, 2);
    // Installing another source makes the next icon ask it anew, even for a number already made
    // from the first source.
    TIconBitmapSource::Install(&others);
    TMarkIcon icon(5);
    EXPECT_EQ(others.made, 1);
    TIconBitmapSource::Install(nullptr);
}
