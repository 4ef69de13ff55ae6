// A page turns pasted page source into page text before it pastes it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/foundation/text/script_services.h"
#include "editor/model/contexts/source_reading.h"
#include "editor/model/elements/tests/element_test_support.h"
#include "editor/model/managers/embedded_text_element.h"
#include "editor/model/managers/page_services.h"
#include "editor/model/managers/paste_command_action.h"
#include "editor/model/managers/tests/clipboard_scrap.h"
#include "editor/model/managers/tests/page_test_support.h"

namespace {

// Raw page source as the source view holds it; counts the copies that are deleted.
class TSourceText : public TBoxElement {
public:
    TSourceText(std::string source, int* deleted) : fSource(std::move(source)), fDeleted(deleted) {}
    // Each destruction, of the original or of a clone, adds one to the shared counter, because
    // Clone copies the counter pointer as well.
    ~TSourceText() override { ++*fDeleted; }
    THTMLElement* Clone() const override { return new TSourceText(*this); }
    TElementKind GetKind() const override { return ElementKind("hsrc"); }
    const std::string& GetSource() const { return fSource; }

private:
    std::string fSource;
    int* fDeleted;
};

// Pasted source is read as a page is.
class TSourceReadingServices : public TPageServices {
public:
    TSourceReadingServices() { TPageServices::Install(this); }
    ~TSourceReadingServices() override { TPageServices::Install(nullptr); }
    int IsCompositionOpen() override { return 0; }
    TDragHandler* MakeEmbeddedTextDragHandler(TManagerElement*) override { return nullptr; }
    // Assumes every source it receives is a TSourceText, which holds in these tests, and reads its
    // text as a Latin page relative to the document's URL.
    THTMLElement* MakeWYSIWYGBody(THTMLElement* source, const TURLHandle& documentURL) override {
        const std::string& text = static_cast<TSourceText*>(source)->GetSource();
        return ReadSourceAsBody(text.data(), int32_t(text.size()), documentURL, kLatinCharset);
    }
};

// For a text of length n this collects characters 0 through n-2 and leaves out the final
// character.
std::string Chars(const TStructureText* text) {
    std::string out;
    for (long i = 0; i < text->GetLength() - 1; i++)
        out += char(text->GetChar(i));
    return out;
}

}  // namespace

TEST(PasteWYSIWYG, PastedPageSourceBecomesPageText) {
    TSixteenSquareIcons icons;
    TIconBitmapSource::Install(&icons);
    TSourceReadingServices services;
    TOneScrap scrap;
    int deleted = 0;
    scrap.element = std::make_unique<TSourceText>(
        "<HTML><HEAD><TITLE>t</TITLE></HEAD><BODY><P>Hello <B>bold</B> &amp; plain</P></BODY></HTML>",
        &deleted);
    {
        TPageView view;
        TPageManager* page = view.MakePage();
        view.MakeBody(new TStructureText(3, "x", -1));
        // Pasting at caret 0 takes its element from scrap.element.
        std::unique_ptr<TCommandAction> action(page->DoCommand(kPasteCommand, TRangeSpecifier(0, 0), 0));
        auto* paste = dynamic_cast<TPasteWYSIWYGCommandAction*>(action.get());
        ASSERT_NE(paste, nullptr);
        EXPECT_EQ(paste->GetCommand(), kPasteCommand);
        EXPECT_EQ(paste->GetTarget(), page);
        // The pasted copy of the source was read and let go; the clipboard keeps its own.
        EXPECT_EQ(deleted, 1);
        THTMLElement* pasted = paste->GetElement();
        ASSERT_NE(pasted, nullptr);
        ASSERT_EQ(pasted->GetKind(), ElementKind("body"));
        TStructureText* text = static_cast<TEmbeddedTextElement*>(pasted)->GetStructureText();
        EXPECT_EQ(Chars(text), "Hello bold & plain");
        TStyleRefPair run;
        // Index 7 is the 'o' of "bold" and must be bold, while index 1 is the 'e' of "Hello" and
        // must not be.
        text->GetCharStyleAt(7, run);
        EXPECT_TRUE(static_cast<TCharStyle*>(run.GetStyleObject())->GetValues().fBits & kBoldStyle);
        text->GetCharStyleAt(1, run);
        EXPECT_FALSE(static_cast<TCharStyle*>(run.GetStyleObject())->GetValues().fBits & kBoldStyle);

        // A second paste reads the clipboard's source again.
        std::unique_ptr<TCommandAction> again(page->DoCommand(kPasteCommand, TRangeSpecifier(0, 0), 0));
        ASSERT_NE(static_cast<TPasteCommandAction*>(again.get())->GetElement(), nullptr);
        // The second paste clones the clipboard's source again and deletes that copy after reading
        // it, which brings the count to 2.
        EXPECT_EQ(deleted, 2);
    }
    // Once the page is gone, the clipboard still holds its original "hsrc" element.
    ASSERT_NE(scrap.element, nullptr);
    EXPECT_EQ(scrap.element->GetKind(), ElementKind("hsrc"));
    TIconBitmapSource::Install(nullptr);
}

TEST(PasteWYSIWYG, AnEmptyClipboardHasNothingToPasteAndOtherElementsPasteAsThey) {
    TSixteenSquareIcons icons;
    TIconBitmapSource::Install(&icons);
    TSourceReadingServices services;
    TOneScrap scrap;
    {
        TPageView view;
        TPageManager* page = view.MakePage();
        // -1 stays only if nothing is thrown. With an empty clipboard DoCommand throws the long 1,
        // so the delete never runs.
        long thrown = -1;
        try {
            delete page->DoCommand(kPasteCommand, TRangeSpecifier(0, 0), 0);
        } catch (long code) {
            thrown = code;
        }
        EXPECT_EQ(thrown, 1);

        scrap.element = std::make_unique<TBoxElement>();
        // A page without a body still pastes a plain box element.
        std::unique_ptr<TCommandAction> action(page->DoCommand(kPasteCommand, TRangeSpecifier(0, 0), 0));
        THTMLElement* pasted = static_cast<TPasteCommandAction*>(action.get())->GetElement();
        ASSERT_NE(pasted, nullptr);
        // The pasted element is a copy of the clipboard's element, not the element itself.
        EXPECT_NE(pasted, scrap.element.get());
        EXPECT_EQ(pasted->GetKind(), scrap.element->GetKind());
    }
    TIconBitmapSource::Install(nullptr);
}
