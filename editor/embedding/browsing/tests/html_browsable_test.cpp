/*
 * Drives link tracking through a subclass that records each highlight instead of drawing it. The
 * tests check that redraws happen only when the pointer crosses the border and what the release
 * answers.
 */
#include "editor/embedding/browsing/html_browsable.h"

#include <gtest/gtest.h>

#include <vector>

#include "editor/foundation/drawing/region.h"
#include "editor/model/elements/horizontal_rule_element.h"

namespace {

// Records every highlight it is asked to draw.
class TRecordingBrowsable : public THTMLBrowsable {
public:
    TRecordingBrowsable(THTMLElement* element, TRegion* region) : THTMLBrowsable(element, region) {}
    std::vector<bool> drawn;

protected:
    void Highlight(TDrawingPort*, bool on) override { drawn.push_back(on); }
};

TEST(HTMLBrowsableTest, TheLinkShowsActiveOnlyWhileThePointerIsOverIt) {
    THorizontalRuleElement link;
    // The browsable takes ownership of the region.
    TRecordingBrowsable browsable(&link, new TRegion(TRect{10, 10, 50, 30}));
    browsable.TrackStart(nullptr);
    browsable.TrackMove(nullptr, TPoint{20, 20});
    browsable.TrackMove(nullptr, TPoint{80, 20});
    browsable.TrackMove(nullptr, TPoint{90, 25});
    browsable.TrackMove(nullptr, TPoint{30, 15});
    // The start draws on; (20,20) is still inside; (80,20) leaves and draws off; (90,25) stays
    // out; (30,15) comes back and draws on.
    EXPECT_EQ(browsable.drawn, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(browsable.TrackEnd(nullptr));
    EXPECT_EQ(browsable.drawn.back(), false);
    EXPECT_FALSE(browsable.IsHighlighted());
}

TEST(HTMLBrowsableTest, ReleasingOutsideAnswersOutsideAndLeavesTheNormalColour) {
    THorizontalRuleElement link;
    TRecordingBrowsable browsable(&link, new TRegion(TRect{10, 10, 50, 30}));
    browsable.TrackStart(nullptr);
    browsable.TrackMove(nullptr, TPoint{5, 5});
    // The pointer left at (5,5), so the release answers false and draws nothing more.
    EXPECT_FALSE(browsable.TrackEnd(nullptr));
    EXPECT_EQ(browsable.drawn, (std::vector<bool>{true, false}));
    // A null region makes the constructor throw.
    EXPECT_THROW(TRecordingBrowsable(&link, nullptr), long);
}

}  // namespace
