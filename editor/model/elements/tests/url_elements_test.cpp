#include "editor/model/elements/url_elements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/foundation/urls/url_handle.h"
#include "editor/model/elements/anchor_element.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/fonts/font.h"
#include "editor/model/fonts/font_manager.h"
#include "editor/model/fonts/script_system.h"
#include "editor/model/text/char_style.h"
#include "editor/model/text/styled_text.h"
#include "platform/win32/resources.h"

TEST_F(SimplePageElements, PagesGetAnAnchorOtherURLsNone) {
    // The anchor element needs the resource module loaded.
    ASSERT_TRUE(AfxLoadResourceModule());
    TURLHandle page("http://example.com/page.html", nullptr), image("http://example.com/a.gif", nullptr);
    std::unique_ptr<THTMLElement> anchor(MakeAnchorElement(page.GetURL()));
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetKind(), ElementKind("anch"));
    TRect bounds;
    anchor->GetBounds(bounds);
    EXPECT_GT(bounds.right - bounds.left, 0);
    // Only a page URL makes an anchor: an image URL and a null URL answer null.
    EXPECT_EQ(MakeAnchorElement(image.GetURL()), nullptr);
    EXPECT_EQ(MakeAnchorElement(nullptr), nullptr);
}

namespace {

// The text element that text editing will build, as far as a link text needs it: it holds
// the styled text and lays it out 7 pixels a character, one line of 15.
struct StandInText : THTMLElement {
    explicit StandInText(TStyledText* inText) : text(inText) {}
    ~StandInText() override { delete text; }
    THTMLElement* Clone() const override { return nullptr; }
    THTMLElement* CopyRange(const TRangeSpecifier&) override { return nullptr; }
    int32_t DeleteRange(TRangeSpecifier&) override { return 0; }
    TElementKind GetKind() const override { return ElementKind("text"); }
    void PointToRange(const TPoint&, TRangeSpecifier&) override {}
    void RangeToRect(const TRangeSpecifier&, TRect&) override {}
    TRegion* RangeToRegion(const TRangeSpecifier&) override { return nullptr; }
    int32_t GetLength() const override { return int32_t(text->GetLength()); }
    void CalcSize(TPoint& size) override { size = TPoint(Width(), 15); }
    void WriteTagStart(THTMLWriter&) override {}
    // The styled text's length counts one character past the shown ones, so that character is left
    // out of the width.
    int32_t Width() const { return int32_t(text->GetLength() - 1) * 7; }

    TStyledText* text;
};

// Only valid on elements that the fixture's NewTextElement made.
StandInText* Of(THTMLElement* element) { return static_cast<StandInText*>(element); }

// Collects the characters of the text, leaving out its last one.
std::string Chars(const TText& text) {
    std::string chars;
    for (long i = 0; i + 1 < text.GetLength(); ++i)
        chars += char(text.GetChar(i));
    return chars;
}

class LinkText : public SimplePageElements {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureGuiApplication());
        TLinkTextServices services;
        services.NewTextElement = [](TStyledText* text) -> THTMLElement* { return new StandInText(text); };
        services.GetTextInset = [](THTMLElement*) { return TPoint(2, 3); };
        services.GetTextWidth = [](THTMLElement* element) { return Of(element)->Width(); };
        services.GetFirstLineHeight = [](THTMLElement*) { return int32_t(15); };
        SetLinkTextServices(services);
    }
    void TearDown() override { SetLinkTextServices(TLinkTextServices()); }
};

}  // namespace

TEST_F(LinkText, TheWholeTextLinksToTheURLAndTheElementFitsIt) {
    TURLHandle url("http://example.com/a.html", nullptr);
    std::unique_ptr<THTMLElement> element(MakeLinkTextElement(url.GetURL(), 1));
    ASSERT_NE(element, nullptr);
    TStyledText& text = *Of(element.get())->text;
    // With the URL text asked for, the text is the URL's 25 characters.
    EXPECT_EQ(Chars(text), "http://example.com/a.html");
    // One link run over the whole text: its start answers the link.
    TURLHandle link;
    text.GetLinkAt(link, 0);
    EXPECT_TRUE(link == url);
    // The first and last shown characters carry the link bit and a 12-point font.
    for (long offset : {0L, text.GetLength() - 2}) {
        EXPECT_TRUE(text.GetCharStyle(offset)->GetBits() & kLinkStyle) << offset;
        ASSERT_NE(text.GetCharStyle(offset)->GetFont(), nullptr);
        EXPECT_EQ(text.GetCharStyle(offset)->GetFont()->GetPointSize(), 12);
    }
    // The same style object runs from the first shown character to the last.
    EXPECT_EQ(text.GetCharStyle(0), text.GetCharStyle(text.GetLength() - 2));
    EXPECT_EQ(text.GetCharStyle(0)->GetFont()->GetFamily(),
              ::GetFont(GetScriptFontID2(), 12, 0)->GetFamily());
    // The width is 25 * 7 plus the inset of 2 on both sides, 179. The height is the 15 of the
    // first line plus 3 on both sides plus 4 below, 25.
    TRect bounds;
    element->GetBounds(bounds);
    EXPECT_EQ(bounds, TRect(0, 0, 25 * 7 + 4, 15 + 6 + 4));
}

TEST_F(LinkText, TheTitleIsShownUnlessTheURLTextIsAskedFor) {
    TURLHandle url("http://example.com/", nullptr);
    url.GetURL()->SetTitle("Home");
    // With 0 the title is shown; with 1 the URL text is shown, even though a title is set.
    std::unique_ptr<THTMLElement> titled(MakeLinkTextElement(url.GetURL(), 0));
    std::unique_ptr<THTMLElement> plain(MakeLinkTextElement(url.GetURL(), 1));
    ASSERT_NE(titled, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(Chars(*Of(titled.get())->text), "Home");
    EXPECT_EQ(Chars(*Of(plain.get())->text), "http://example.com/");
    // With empty services no link text element is made.
    SetLinkTextServices(TLinkTextServices());
    EXPECT_EQ(MakeLinkTextElement(url.GetURL(), 0), nullptr);
}
