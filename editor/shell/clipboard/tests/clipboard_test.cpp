/*
 * Exercises the clipboard classes against each other inside one test process. A CExtOleDataSrc is
 * filled, then read through a COleDataObject either as this process (Attach) or as if from another
 * process (AttachAsOtherProcess), and the extractor, the drag info and the scrap must answer to
 * match. The fixture registers the resource module, the GUI application and the formats before
 * every test. The tests that give an element to a source end with ReleaseDataSourceElement, and
 * the scrap tests end by flushing the clipboard.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "editor/editing/text_element/edit_text_element.h"
#include "editor/model/text/styled_text.h"
#include "editor/shell/clipboard/clipboard_formats.h"
#include "editor/shell/clipboard/ext_ole_data_src.h"
#include "editor/shell/clipboard/ole_data_extractor.h"
#include "editor/shell/clipboard/ole_drag_info.h"
#include "editor/shell/clipboard/program_scrap.h"
#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

namespace {

// Builds a new element over a new styled text holding exactly the string's bytes. The size is
// passed, so embedded newlines are kept, and the caller passes the element on to a source or the
// scrap.
THTMLElement* TextElement(const std::string& text) {
    return new TEditTextElement(new TStyledText(text.data(), long(text.size()), nullptr), 1);
}

class ClipboardTest : public ::testing::Test {
protected:
    // The ASSERTs stop the test at once when a step fails. Format registration comes last and must
    // answer exactly 1.
    void SetUp() override {
        ASSERT_TRUE(AfxLoadResourceModule());
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_EQ(RegisterClipboardFormats(), 1);
    }
};

TEST_F(ClipboardTest, EveryFormatHasANumberOfItsOwn) {
    const TClipboardFormats& f = ClipboardFormats();
    // A set drops duplicates, so a size of 21 shows that no two formats share a number, and the
    // count of 0 shows that none of them is 0.
    std::set<CLIPFORMAT> numbers{f.richText, f.fileName, f.urlAndTitle, f.netscapeImage, f.urlText, f.textIsURL,
                                 f.processTag, f.programURL, f.localTable, f.localAnchor, f.localHTML, f.html,
                                 f.multipleURLs, f.localColor, f.xlTable, f.biff, f.wk1, f.csv, f.shellIDList,
                                 f.siteURL, f.fromSiteAtlas};
    EXPECT_EQ(numbers.size(), 21u);
    EXPECT_EQ(numbers.count(0), 0u);
    // Registering an empty name throws rather than answering a number, and so does asking for the
    // format of an unregistered number.
    EXPECT_THROW(RegisterFormatChecked(""), TGException);
    EXPECT_THROW(RegisterFormatFromString(999999), TGException);
}

TEST_F(ClipboardTest, URLsAreReadFromTheFirstFormThatCarriesOne) {
    // Each case sets the URL-and-title form only when url is non-empty and the text form only when
    // text is non-empty. Case 2 has both forms and yields the typed text with an empty title, so
    // the text form wins. In case 3 the bar after the drive letter becomes a colon, while case 4
    // has no drive letter and stays as it is. Case 5 shows a URL cut at 1024 characters.
    struct Case {
        std::string url, title, text;
        std::string wantURL, wantTitle;
    } cases[] = {
        {"http://example.org/a.htm", "A page", "", "http://example.org/a.htm", "A page"},
        {"http://example.org/b.htm", "\xE9t\xE9", "typed text", "typed text", ""},
        {"", "", "file:///d|/site/a.htm", "file:///d:/site/a.htm", ""},
        {"", "", "file:///|/", "file:///|/", ""},
        {std::string(1024, 'u') + "cut", "t", "", std::string(1024, 'u'), "t"},
    };
    for (const Case& c : cases) {
        // A fresh source for each case, so no form set for one case leaks into the next.
        CExtOleDataSrc source;
        if (!c.url.empty())
            source.SetURLAndTitle(c.url, c.title);
        if (!c.text.empty())
            source.SetText(c.text);
        COleDataObject data;
        // Seen as another process, the extractor must read the bytes of each form.
        data.AttachAsOtherProcess(source);
        COleDataExtractor extractor(&data);
        // The title starts as "old" so that the cases expecting "" prove GetURL clears it.
        std::string url, title = "old";
        EXPECT_EQ(extractor.GetURL(url, title), 1) << c.text;
        EXPECT_EQ(url, c.wantURL);
        EXPECT_EQ(title, c.wantTitle);
    }
    // A source with no forms at all makes GetURL answer 0.
    COleDataObject empty;
    CExtOleDataSrc nothing;
    empty.Attach(nothing);
    std::string url, title;
    EXPECT_EQ(COleDataExtractor(&empty).GetURL(url, title), 0);
}

TEST_F(ClipboardTest, ForeignTextLosesControlCharactersAndKeepsTabs) {
    // The "\r\n" pair and the lone "\r" both become "\n", and \x01 and \x7F are dropped while the
    // tab stays. The literal is split after \x7F because a hex escape would otherwise swallow the
    // following 'e'.
    EXPECT_EQ(CleanForeignText("a\tb\r\nc\rd\x01\x7F" "e\n"), "a\tb\nc\nde\n");
}

TEST_F(ClipboardTest, AnElementOffersItsTagItsHTMLAndItsText) {
    CExtOleDataSrc source;
    THTMLElement* element = TextElement("one\ntwo");
    source.SetElement(element);
    COleDataObject inside, outside;
    inside.Attach(source);
    // One source is seen twice, once from this process and once as if from another, so that the
    // two views can be compared.
    outside.AttachAsOtherProcess(source);
    COleDataExtractor own(&inside), other(&outside);
    EXPECT_TRUE(own.IsFromThisProcess());
    // Inside the process the local HTML format hands back the element's own address.
    EXPECT_EQ(own.GetLocalAddress(ClipboardFormats().localHTML), element);
    // Another process sees the same tag but never the address: only the element's HTML.
    TProcessTag tag;
    ASSERT_TRUE(other.GetProcessTag(tag));
    EXPECT_FALSE(other.IsFromThisProcess());
    EXPECT_EQ(other.GetLocalAddress(ClipboardFormats().localHTML), nullptr);
    std::vector<char> html;
    // The copied block ends in a terminator, since STREQ compares it as a C string with the
    // element's HTML.
    ASSERT_TRUE(other.CopyBlock(ClipboardFormats().localHTML, html));
    EXPECT_STREQ(html.data(), ElementHTML(element).c_str());
    std::string text;
    ASSERT_TRUE(other.GetText(text));
    // The text form carries "\r\n" where the element had "\n".
    EXPECT_EQ(text, "one\r\ntwo");
    ReleaseDataSourceElement();
}

TEST_F(ClipboardTest, TheScrapKnowsItsOwnClipboardAndRebuildsAnyOther) {
    TProgramScrap scrap;
    THTMLElement* copied = TextElement("copied");
    // Setting the scrap element also puts it on the clipboard, which is why a clipboard owner must
    // exist afterwards.
    ASSERT_TRUE(scrap.SetScrapElement(ClipboardFormats().localHTML, copied));
    ASSERT_NE(COleDataSource::GetClipboardOwner(), nullptr);
    // The clipboard still holds the scrap: the very element stays.
    EXPECT_TRUE(scrap.SyncScrapFromClipboard());
    EXPECT_EQ(scrap.PeekScrapElement(TDragFormat::kLocalHTML), copied);

    // Data of another copy of the program: its tag names another process.
    auto* other = new CExtOleDataSrc;
    // The tag is zeroed first so that every byte beyond the copied name is 0. Its process id of 1
    // makes the tag name a process other than this one.
    TProcessTag tag{};
    std::strcpy(tag.name, "Tessary");
    tag.processId = 1;
    other->CacheBytes(ClipboardFormats().processTag, &tag, sizeof tag);
    other->SetText("from\nelsewhere");
    other->SetClipboard();
    uint32_t before = scrap.GetScrapTime();
    // This time the sync rebuilds an element from the foreign text, and the scrap time moves past
    // the earlier value.
    EXPECT_TRUE(scrap.SyncScrapFromClipboard());
    THTMLElement* rebuilt = scrap.PeekScrapElement(TDragFormat::kLocalHTML);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, copied);
    EXPECT_EQ(ElementPlainText(rebuilt), "from\nelsewhere");
    EXPECT_GT(scrap.GetScrapTime(), before);
    // The rebuilt element is not offered back.
    EXPECT_TRUE(scrap.PutScrapOnClipboard());
    EXPECT_EQ(COleDataSource::GetClipboardOwner(), other);
    COleDataSource::FlushClipboard();
}

TEST_F(ClipboardTest, TakingWithAnotherNumberLeavesTheElementButMovesTheTime) {
    TProgramScrap scrap;
    THTMLElement* element = TextElement("x");
    scrap.SetScrapElement(ClipboardFormats().localHTML, element);
    uint32_t time = scrap.GetScrapTime();
    // Asking with the plain HTML number gives no element, yet it still advances the scrap time.
    EXPECT_EQ(scrap.TakeScrapElement(ClipboardFormats().html), nullptr);
    EXPECT_GT(scrap.GetScrapTime(), time);
    // With the matching number the very element comes back, and the unique_ptr takes it over.
    // After that the scrap holds nothing.
    std::unique_ptr<THTMLElement> taken(scrap.TakeScrapElement(ClipboardFormats().localHTML));
    EXPECT_EQ(taken.get(), element);
    EXPECT_EQ(scrap.PeekScrapElement(ClipboardFormats().localHTML), nullptr);
    COleDataSource::FlushClipboard();
}

TEST_F(ClipboardTest, ADragOfThisProcessNamesItsElementAndAnotherOnlyShowsBytes) {
    CExtOleDataSrc source;
    THTMLElement* element = TextElement("dragged");
    source.SetElement(element);
    COleDataObject inside, outside;
    inside.Attach(source);
    outside.AttachAsOtherProcess(source);
    // The in-process drag has the left button and Control down with a copy effect. The other drag
    // has Shift down with a move effect. Both use the same two points.
    TOleDragInfo own(&inside, kDragLeftButton | kDragControl, DROPEFFECT_COPY, POINT{5, 6}, POINT{50, 60});
    TOleDragInfo other(&outside, kDragShift, DROPEFFECT_MOVE, POINT{5, 6}, POINT{50, 60});
    EXPECT_EQ(own.IsFromThisProcess(), 1);
    EXPECT_EQ(own.OffersFormat(TDragFormat::kLocalHTML, 1), 1);
    EXPECT_EQ(own.GetData(TDragFormat::kLocalHTML), element);
    EXPECT_EQ(other.IsFromThisProcess(), 0);
    ASSERT_NE(other.GetTag(), nullptr);  // the tag travels, but names this process only from here
    // With a second argument of 1 the foreign drag does not offer the local HTML. With 0 it does,
    // because the bytes travel even though the element does not.
    EXPECT_EQ(other.OffersFormat(TDragFormat::kLocalHTML, 1), 0);
    EXPECT_EQ(other.OffersFormat(TDragFormat::kLocalHTML, 0), 1);
    EXPECT_EQ(other.GetData(TDragFormat::kLocalHTML), nullptr);
    EXPECT_EQ(other.OffersFormat(TDragFormat::kText, 0), 1);
    const void* data = nullptr;
    // The answer is 8: "dragged" has 7 characters plus its terminator. The data must be released
    // afterwards through ReleaseData.
    size_t length = other.GetData(CF_TEXT, data);
    ASSERT_EQ(length, 8u);
    EXPECT_STREQ(static_cast<const char*>(data), "dragged");
    other.ReleaseData();
    // Both views list the same formats; only what they yield differs.
    EXPECT_EQ(own.CountFormats(), other.CountFormats());
    EXPECT_TRUE(own.IsControlDown() && !own.IsShiftDown() && own.IsCopyEffect());
    EXPECT_TRUE(other.IsShiftDown() && other.IsMoveEffect() && !other.IsCopyEffect());
    ReleaseDataSourceElement();
}

}  // namespace
