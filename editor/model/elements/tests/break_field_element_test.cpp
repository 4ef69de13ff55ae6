#include "editor/model/elements/break_field_element.h"

#include <gtest/gtest.h>

#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/html/attribute_names.h"

// Tests that a line break takes its clear flags from a CLEAR attribute and writes the matching
// keyword back, and that it clears both sides by default until SetClear changes it.
TEST_F(SimplePageElements, BreakReadsAndWritesItsClearing) {
    struct Case {
        TAttributeBundle* bundle;
        uint32_t flags;
        const char* written;
    } cases[] = {
        {Bundle({new TAttribute(kAttrCLEAR, kIntegerKind, 5)}), kClearLeft, "<BR CLEAR=\"LEFT\">"},
        {Bundle({new TAttribute(kAttrCLEAR, kIntegerKind, 7)}), kClearRight, "<BR CLEAR=\"RIGHT\">"},
        {Bundle({new TAttribute(kAttrCLEAR, kIntegerKind, 13)}), kClearBoth, "<BR CLEAR=\"ALL\">"},
        {Bundle({Text(kAttrID, "b1")}), kClearNone, "<BR ID=\"b1\">"},
        // A CLEAR that is not a keyword is kept as it was read.
        {Bundle({Text(kAttrCLEAR, "none")}), kClearNone, "<BR CLEAR=\"none\">"},
    };
    // Each case gets a fresh break, so no flags carry over from an earlier bundle.
    for (const Case& c : cases) {
        TBreakFieldElement br;
        br.SetAttributes(c.bundle);
        EXPECT_EQ(br.GetElementFlags(), c.flags) << c.written;
        EXPECT_EQ(Written(br), c.written);
    }
}

TEST_F(SimplePageElements, BreakClearsBothSidesUntilToldOtherwise) {
    TBreakFieldElement br;
    EXPECT_EQ(br.GetElementFlags(), kClearBoth);
    EXPECT_FALSE(br.IsVisibleInPage());
    EXPECT_EQ(Written(br), "<BR CLEAR=\"ALL\">");
    // The integer 7 gives right clearing, as in the integer case of the table above.
    br.SetClear(7);
    EXPECT_EQ(br.GetElementFlags(), kClearRight);
    std::unique_ptr<THTMLElement> copy(br.Clone());
    // The clone keeps both its kind and the clearing set after construction.
    EXPECT_EQ(copy->GetKind(), ElementKind("brek"));
    EXPECT_EQ(Written(*copy), "<BR CLEAR=\"RIGHT\">");
}
