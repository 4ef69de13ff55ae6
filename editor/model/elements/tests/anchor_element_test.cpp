/*
 * Tests that a named anchor writes itself, matches, finds itself by name and builds a page URL
 * with its name as fragment, and that an anchor made without a name gets one made of a resource
 * prefix and digits.
 */
#include "editor/model/elements/anchor_element.h"

#include <gtest/gtest.h>

#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/html/attribute_names.h"
#include "platform/win32/resources.h"

TEST_F(SimplePageElements, AnchorIsNamedAndWritten) {
    TAnchorElement anchor("top");
    EXPECT_EQ(Written(anchor), "<A NAME=\"top\"></A>");
    EXPECT_EQ(anchor.GetName(), TToken("top"));
    EXPECT_EQ(anchor.GetNamedAnchor("top"), &anchor);
    EXPECT_EQ(anchor.GetNamedAnchor("end"), nullptr);
    EXPECT_FALSE(anchor.IsVisibleInPage());
    EXPECT_EQ(anchor.GetIconId(), 536);  // no document to link it by

    TAnchorElement other("end");
    EXPECT_FALSE(anchor.Matches(&other, 0));
    std::unique_ptr<THTMLElement> copy(anchor.Clone());
    EXPECT_TRUE(anchor.Matches(copy.get(), 0));

    // The anchor URL keeps the whole page URL and adds the name after '#'.
    TURLHandle page("http://example.com/dir/page.html", nullptr);
    TURLHandle url = anchor.GetAnchorURL(page);
    EXPECT_EQ(url.GetAnchor(), TToken("top"));
    EXPECT_STREQ(url.GetAsString(), "http://example.com/dir/page.html#top");
}

TEST_F(SimplePageElements, AnchorWithoutANameMakesOne) {
    ASSERT_TRUE(AfxLoadResourceModule());
    const std::string prefix = AfxFindString(683);
    TAnchorElement anchor(nullptr);
    std::string name = anchor.GetName().GetString();
    ASSERT_GT(name.size(), prefix.size());
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    // The made-up name is the prefix followed by at least one digit and nothing else.
    EXPECT_EQ(name.find_first_not_of("0123456789", prefix.size()), std::string::npos) << name;

    anchor.SetAttributes(Bundle({Text(kAttrID, "x")}));
    // Once attributes are set, the written NAME is the bare prefix without its digits, after the
    // ID.
    EXPECT_EQ(Written(anchor), "<A ID=\"x\" NAME=\"" + prefix + "\"></A>");
}
