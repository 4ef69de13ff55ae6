/*
 * Tests for the horizontal rule element: how it reads, clamps and writes its WIDTH, SIZE and
 * NOSHADE attributes, and how it measures itself against the room its container offers. They also
 * cover how a size set by handles turns back into attributes, how the rule draws, and which ALIGN
 * it writes from the paragraph around it. Attribute bundles come from the fixture's Bundle helper
 * and written HTML from its Written helper.
 */
#include "editor/model/elements/horizontal_rule_element.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/html/attribute_names.h"
#include "editor/model/text/structure_text.h"
#include "editor/model/text/text_builder.h"
#include "testing/offscreen_surface.h"

TEST_F(SimplePageElements, RuleReadsItsLimits) {
    // Each case gives the attributes, the width, size, percent and shaded values read back, and
    // the tag written. A WIDTH of 250 percent clamps to 200 and a SIZE of 900 to 700, and NOSHADE
    // clears shading. Attributes equal to the defaults of 100 percent and size 2 are left out of
    // the written tag.
    struct Case {
        TAttributeBundle* bundle;
        int32_t width, size;
        int percent, shaded;
        const char* written;
    } cases[] = {
        {Bundle({}), 100, 2, 1, 1, "<HR>"},
        {Bundle(
             {new TAttribute(kAttrWIDTH, kPercentKind, 250), new TAttribute(kAttrSIZE, kIntegerKind, 900)}),
         200, 700, 1, 1, "<HR WIDTH=\"200%\" SIZE=\"700\">"},
        {Bundle({new TAttribute(kAttrWIDTH, kIntegerKind, 300), new TAttribute(kAttrNOSHADE)}), 300, 2, 0, 0,
         "<HR WIDTH=\"300\" NOSHADE>"},
        {Bundle({new TAttribute(kAttrWIDTH, kPercentKind, 100), new TAttribute(kAttrSIZE, kIntegerKind, 2)}),
         100, 2, 1, 1, "<HR>"},
    };
    for (const Case& c : cases) {
        THorizontalRuleElement hr;
        hr.SetAttributes(c.bundle);
        EXPECT_EQ(hr.GetRuleWidth(), c.width) << c.written;
        EXPECT_EQ(hr.GetRuleSize(), c.size) << c.written;
        EXPECT_EQ(hr.IsWidthInPercent(), c.percent) << c.written;
        EXPECT_EQ(hr.IsShaded(), c.shaded) << c.written;
        // Flag bit 0x40 of the element is expected to follow the percent setting exactly.
        EXPECT_EQ(bool(hr.GetElementFlags() & 0x40), bool(c.percent)) << c.written;
        EXPECT_EQ(Written(hr), c.written);
    }
}

TEST_F(SimplePageElements, RuleSizes) {
    THorizontalRuleElement hr;  // inset 4
    // The x of the size passed in is the room. With 8 pixels of insets, 208 leaves 200, of which
    // 33 percent is 66, giving 74 wide. The height 12 is the rule size 2 plus 10.
    TPoint size(208, 0);
    hr.SetAttributes(Bundle({new TAttribute(kAttrWIDTH, kPercentKind, 33)}));
    hr.CalcSize(size);
    EXPECT_EQ(size, TPoint(8 + 66, 12));  // 200 × 0.33
    // The minimum is 15 by 12, and after measuring by percent GetSize answers that minimum rather
    // than the 74 just computed.
    hr.GetMinimumSize(size);
    EXPECT_EQ(size, TPoint(15, 12));
    hr.GetSize(size);
    EXPECT_EQ(size, TPoint(15, 12));

    hr.SetAttributes(
        Bundle({new TAttribute(kAttrWIDTH, kIntegerKind, 50), new TAttribute(kAttrSIZE, kIntegerKind, 6)}));
    // A pixel WIDTH of 50 measures 60 wide, and SIZE 6 makes the height 16, yet GetSize keeps the
    // height at 12.
    size = TPoint(208, 0);
    hr.CalcSize(size);
    EXPECT_EQ(size, TPoint(8 + 52, 16));
    hr.GetSize(size);
    EXPECT_EQ(size, TPoint(60, 12));
}

// SetSize turns a size back into attributes. On a 208-wide page the room is 200, so a width of 108
// less the 8 of insets is 50 percent, and a height of 20 is a rule 10 thick. A huge size clamps to
// 100 percent and a size of 500.
TEST_F(SimplePageElements, RuleResizedByHandles) {
    TStackElement page;
    page.SetBounds(TRect(0, 0, 208, 400));
    auto* hr = new THorizontalRuleElement;
    page.AddChild(hr);
    hr->SetAttributes(Bundle({}));
    hr->SetSize(TPoint(108, 20));  // half the room of 200 pixels; 10 pixels thick
    EXPECT_EQ(hr->GetRuleWidth(), 50);
    EXPECT_EQ(hr->GetRuleSize(), 10);
    hr->SetSize(TPoint(900, 900));
    EXPECT_EQ(hr->GetRuleWidth(), 100);
    EXPECT_EQ(hr->GetRuleSize(), 500);

    // With a pixel width the conversion stays in pixels: a width of 70 gives 60, matching the 10
    // pixels that measuring adds to a pixel width. A height of 3 still gives the smallest size, 1.
    hr->SetAttributes(Bundle({new TAttribute(kAttrWIDTH, kIntegerKind, 10)}));
    hr->SetSize(TPoint(70, 3));
    EXPECT_EQ(hr->GetRuleWidth(), 60);
    EXPECT_EQ(hr->GetRuleSize(), 1);
}

// When the container has no room beyond the 8 pixels of insets, setting a size gives 100 percent
// instead of a share of nothing.
TEST_F(SimplePageElements, RuleWithoutRoomSpansItAll) {
    TStackElement page;
    page.SetBounds(TRect(0, 0, 8, 400));  // no more than the insets
    auto* hr = new THorizontalRuleElement;
    page.AddChild(hr);
    hr->SetAttributes(Bundle({new TAttribute(kAttrWIDTH, kPercentKind, 40)}));
    hr->SetSize(TPoint(50, 20));
    EXPECT_EQ(hr->GetRuleWidth(), 100);
}

TEST_F(SimplePageElements, RuleDrawsAGrooveOrAFlatBar) {
    // A grey surface, so white, dark and fill colours all show against it.
    OffscreenSurface surface(60, 30, TRGBColor(0x80, 0x80, 0x80));
    THorizontalRuleElement shaded;
    shaded.SetBounds(TRect(0, 0, 60, 14));  // drawn inside (5, 5)-(54, 8), both ends in
    shaded.Draw(surface.port, TRegion(TRect(0, 0, 60, 30)), TSelectionSpecifier());
    THorizontalRuleElement flat;
    flat.SetAttributes(Bundle({new TAttribute(kAttrNOSHADE)}));
    flat.SetBounds(TRect(0, 15, 60, 29));  // filled from (5, 20) to (54, 23)
    flat.Draw(surface.port, TRegion(TRect(0, 0, 60, 30)), TSelectionSpecifier());

    // A shaded rule draws a groove: white along its top and left edges, 0x555555 along its bottom
    // and right, with grey left inside. A flat rule fills its rectangle, both corners included,
    // with 0x969696 and leaves the columns just outside grey.
    const struct {
        int x, y;
        uint32_t colour;
    } probes[] = {{5, 5, 0xFFFFFF},   {5, 7, 0xFFFFFF},  {30, 8, 0x555555}, {54, 6, 0x555555},
                  {30, 6, 0x808080},  {30, 4, 0x808080}, {5, 20, 0x969696}, {53, 23, 0x969696},
                  {54, 20, 0x969696}, {4, 20, 0x808080}, {55, 20, 0x808080}};
    for (const auto& p : probes)
        EXPECT_EQ(surface.At(p.x, p.y), p.colour) << p.x << "," << p.y;
    // Drawing must leave the port's background colour as it found it.
    TRGBColor back;
    surface.port->GetBackColor(back);
    EXPECT_EQ(back, TRGBColor(0x80, 0x80, 0x80));
}

// Written inside a text, a rule takes the side its paragraph is aligned to; a centred or
// justified paragraph writes no alignment, since a rule is centred anyway.
TEST_F(SimplePageElements, RuleTakesItsParagraphsSide) {
    const int32_t alignments[] = {kLeftAlign, kRightAlign, kCentreAlign, kJustifyAlign};
    TTextBuilder builder(new TStructureText(3), TStyleRefPair(GetDefaultCharStyle()),
                         TStyleRefPair(GetDefaultParaStyle()));
    // Four paragraphs, each an x and a newline two characters long, so offset 2 * i falls in
    // paragraph i.
    for (int32_t alignment : alignments) {
        builder.SetParaValue(kAlignmentValue, alignment);
        builder.AppendChar('x');
        builder.AppendChar('\n');
    }
    std::unique_ptr<TStructureText> text(builder.DetachText());
    const char* written[] = {"<HR ALIGN=LEFT>", "<HR ALIGN=RIGHT>", "<HR>", "<HR>"};
    THorizontalRuleElement hr;
    hr.SetAttributes(Bundle({}));
    for (int i = 0; i < 4; ++i) {
        TWriterFixture out;
        // The writer is given the text and the offset the rule sits at, which is where the rule
        // looks up its paragraph's alignment.
        out.writer.text = text.get();
        out.writer.offset = 2 * i;
        hr.WriteElement(out.writer);
        EXPECT_EQ(out.Text(), written[i]) << alignments[i];
    }
}
