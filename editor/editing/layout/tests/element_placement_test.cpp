#include "editor/editing/layout/element_placement.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/editing/layout/edit_text_view.h"
#include "editor/editing/layout/tests/layout_test_support.h"
#include "editor/model/elements/graphic_element.h"
#include "editor/model/html/html_writer.h"
#include "editor/model/text/embedding_text.h"

namespace {

// An element of a fixed size that no window shows.
class TFixedBox : public TGraphicElement {
public:
    TFixedBox(int32_t width, int32_t height, int32_t alignment) : TGraphicElement(0) {
        SetBounds(TRect(0, 0, width, height));
        SetAlignment(alignment);
    }
    THTMLElement* Clone() const override { return new TFixedBox(*this); }
    void GetMinimumSize(TPoint& size) override { GetBoundsSize(size); }
    void WriteTagStart(THTMLWriter& writer) override { writer.Write("<BOX", -1, 0); }
};

struct TAscentCase {
    int32_t alignment;
    int32_t height;
    int32_t lineAscent;
    int32_t expected;
};

class ElementAscentByAlignment : public ::testing::TestWithParam<TAscentCase> {};

TEST_P(ElementAscentByAlignment, MeasuresFromTheTopToTheBaseline) {
    const TAscentCase& c = GetParam();
    TFixedBox box(20, c.height, c.alignment);
    EXPECT_EQ(ElementAscent(box, c.lineAscent), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Alignments, ElementAscentByAlignment,
                         ::testing::Values(TAscentCase{1, 30, 11, 11}, TAscentCase{2, 30, 11, 11},
                                           TAscentCase{8, 30, 11, 11}, TAscentCase{9, 30, 11, 11},
                                           TAscentCase{3, 30, 11, 18}, TAscentCase{4, 31, 11, 19},
                                           TAscentCase{5, 30, 11, 25}, TAscentCase{6, 30, 11, 25},
                                           TAscentCase{7, 30, 11, 25}, TAscentCase{0, 30, 11, 25}));

// Two lines of text with embedded boxes, laid out in a view.
class EmbeddedLayout : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        int16_t family = 0;
        TFont* font = GetBaseFont(&family);
        const char bytes[] = "ab#cd\nef#g";
        text = new TEmbeddingText(bytes, long(sizeof bytes - 1), TCharStyle::Find(family, font, nullptr));
        AddBox(2, first);
        AddBox(8, second);
        view = std::make_unique<TEditTextView>(TRect(10, 20, 310, 30000), TRect(0, 0, 30000, 30000), text, 1, 0,
                                               TPoint(4, 0));
    }
    void AddBox(long offset, TFixedBox& box) {
        auto* mark = new TElementMark(&box);
        mark->fPosition = offset;
        text->GetMarkList()->Add(mark);
    }
    // The element's top-left is at its offset's x and its ascent above the line's baseline.
    void ExpectPlaced(TFixedBox& box, long offset) {
        long line = 0;
        const TPoint baseline = view->OffsetToPoint(offset, line, 1);
        TRect bounds;
        box.GetBounds(bounds);
        EXPECT_EQ(bounds.left, baseline.x);
        EXPECT_EQ(bounds.top, baseline.y - ElementAscent(box, view->LineMetrics(line).ascent));
        EXPECT_GE(view->LineMetrics(line).height, bounds.GetHeight());
    }

    TFixedBox first{40, 50, 5};
    TFixedBox second{30, 20, 3};
    TEmbeddingText* text = nullptr;
    std::unique_ptr<TEditTextView> view;
};

TEST_F(EmbeddedLayout, ElementsStandInTheirLines) {
    ASSERT_EQ(view->CountLines(), 2);
    ExpectPlaced(first, 2);
    ExpectPlaced(second, 8);
    // The taller element raises the first line's baseline to its own top plus its ascent.
    EXPECT_GE(view->LineMetrics(0).ascent, ElementAscent(first, 0));
    TRect a, b;
    first.GetBounds(a);
    second.GetBounds(b);
    EXPECT_GT(a.left, view->GetOrigin().x);
    EXPECT_GE(b.top, a.bottom);
}

TEST_F(EmbeddedLayout, ElementsFollowEditsAndFrameMoves) {
    TRect before;
    second.GetBounds(before);
    // A taller element at the very start pushes the second line, and its element, down.
    TFixedBox tall(10, 120, 5);
    const unsigned short hash[] = {'#', 0};
    text->Replace(0, 0, hash, 1);
    AddBox(0, tall);
    view->AdjustForEdit(0, 0, 1);
    view->Reflow(0, 1);
    ExpectPlaced(tall, 0);
    ExpectPlaced(first, 3);
    ExpectPlaced(second, 9);
    TRect after;
    second.GetBounds(after);
    EXPECT_GT(after.top, before.top);
    // A frame moved without a width change keeps the lines; the elements move with it.
    view->SetFrame(TRect(60, 80, 360, 30060));
    ExpectPlaced(tall, 0);
    ExpectPlaced(second, 9);
}

}  // namespace
