#include "editor/model/elements/url_elements.h"

#include <gtest/gtest.h>

#include <memory>

#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/anchor_element.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "platform/win32/resources.h"

TEST_F(SimplePageElements, PagesGetAnAnchorOtherURLsNone) {
    ASSERT_TRUE(AfxLoadResourceModule());
    TURLHandle page("http://example.com/page.html", nullptr), image("http://example.com/a.gif", nullptr);
    std::unique_ptr<THTMLElement> anchor(MakeAnchorElement(page.GetURL()));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetKind(), ElementKind("anch"));
    TRect bounds;
    anchor->GetBounds(bounds);
    EXPECT_GT(bounds.right - bounds.left, 0);
    EXPECT_EQ(MakeAnchorElement(image.GetURL()), nullptr);
    EXPECT_EQ(MakeAnchorElement(nullptr), nullptr);
}
