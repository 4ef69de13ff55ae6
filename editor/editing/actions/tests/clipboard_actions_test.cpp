/*
 * Tests clear, copy, cut, paste and insert on a page window, with a counting scrap installed as
 * the clipboard. The scrap holds one element, answers only the local HTML format, and moves its
 * time on at each take or set. That time is what lets a test change the scrap under a copy and see
 * that undo is no longer possible. Each test compares the page's HTML before and after, and across
 * undo and redo, byte for byte.
 */
#include "editor/editing/actions/clipboard_actions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editing/actions/tests/page_window.h"
#include "editor/model/managers/drag_support.h"
#include "editor/model/managers/manager_element.h"
#include "editor/model/text/text.h"

namespace {

// A scrap that holds one element and stamps each change.
class TCountingScrap : public TScrap {
public:
    // Installs itself when built and uninstalls itself when destroyed, so each test's scrap lasts
    // only for that test's scope.
    TCountingScrap() { TScrap::Install(this); }
    ~TCountingScrap() override { TScrap::Install(nullptr); }
    // Peek leaves the element in place, while Take hands over ownership and leaves the scrap
    // empty.
    THTMLElement* PeekScrapElement(TDragFormat format) override {
        return format == TDragFormat::kLocalHTML ? element.get() : nullptr;
    }
    THTMLElement* TakeScrapElement(TDragFormat format) override {
        ++time;
        return format == TDragFormat::kLocalHTML ? element.release() : nullptr;
    }
    int SetScrapElement(TDragFormat, THTMLElement* e) override {
        ++time;
        element.reset(e);
        return 1;
    }
    // Every take and set moves the time on, so an action can see any change to the scrap.
    uint32_t GetScrapTime() override { return time; }
    std::unique_ptr<THTMLElement> element;
    uint32_t time = 0;
};

std::string Chars(THTMLElement* element) {
    auto* text = element ? dynamic_cast<TTextElement*>(element) : nullptr;
    if (!text || !text->GetText())
        return "<none>";
    std::string chars;
    for (long i = 0; i < element->GetLength(); ++i)
        chars += char(text->GetText()->GetChar(i));
    return chars;
}

// The page window with the clipboard actions installed, running manager commands.
class TClipWindow : public TPageWindow {
public:
    // The comma expression installs the clipboard actions before the base page window is built
    // from the page.
    explicit TClipWindow(const std::string& page) : TPageWindow((InstallClipboardActions(), page)) {}
    void Run(long command, int32_t start, int32_t end) {
        TPageWindow::Run(manager->DoCommand(command, TRangeSpecifier(start, end), 0), start, end);
    }
};

const char kClipPage[] = "<HTML><BODY><P>one <B>two</B> three</P></BODY></HTML>";

TEST(ClipboardActions, ClearLeavesTheCaretWhereTheContentBeganAndUndoesToTheSameBytes) {
    TCountingScrap scrap;
    TClipWindow window(kClipPage);
    const std::string before = window.Html();
    // The range 4 to 8 covers "two " after "one ", and the caret ends at 4, where the cleared
    // content began.
    window.Run(kClearCommand, 4, 8);
    EXPECT_EQ(window.Selection(), TRangeSpecifier(4, 4));
    const std::string cleared = window.Html();
    EXPECT_EQ(cleared.find("two"), std::string::npos) << cleared;
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), before);
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), cleared);
    // Clear leaves the scrap untouched.
    EXPECT_EQ(scrap.element, nullptr);
}

TEST(ClipboardActions, ACopyCannotBeUndoneOnceTheScrapChanged) {
    TCountingScrap scrap;
    TClipWindow window(kClipPage);
    // The range 4 to 7 is "two".
    window.Run(kCopyCommand, 4, 7);
    EXPECT_EQ(Chars(scrap.element.get()), "two");
    EXPECT_TRUE(window.processor.CanUndo());
    // Undoing the copy empties the scrap, and redoing it puts "two" back.
    window.processor.ToggleUndo();
    EXPECT_EQ(scrap.element, nullptr);
    window.processor.ToggleUndo();
    EXPECT_EQ(Chars(scrap.element.get()), "two");
    // Setting the scrap again moves its time on, so the copy can no longer be undone.
    scrap.SetScrapElement(TDragFormat::kLocalHTML, scrap.element->Clone());
    EXPECT_FALSE(window.processor.CanUndo());
}

TEST(ClipboardActions, CutThenPasteMovesStyledTextAndUndoRestoresTheScrap) {
    TCountingScrap scrap;
    TClipWindow window(kClipPage);
    const std::string before = window.Html();
    window.Run(kCutCommand, 4, 7);
    EXPECT_EQ(Chars(scrap.element.get()), "two");
    window.Run(kPasteCommand, 0, 0);
    // Pasting "two", three characters, at 0 leaves the caret at 3.
    EXPECT_EQ(window.Selection(), TRangeSpecifier(3, 3));
    const std::string pasted = window.Html();
    EXPECT_NE(pasted.find("<B>two</B>one"), std::string::npos) << pasted;
    EXPECT_EQ(Chars(scrap.element.get()), "two");  // the scrap keeps its element to paste again
    // An undo followed by a redo of the paste must give back the same bytes.
    window.processor.ToggleUndo();
    window.processor.ToggleUndo();
    EXPECT_EQ(window.Html(), pasted);

    // A cut undone while the scrap is unchanged gives the scrap back what it held.
    TClipWindow second(kClipPage);
    // The scrap is emptied before the cut, so undoing the cut must leave it empty again.
    scrap.SetScrapElement(TDragFormat::kLocalHTML, nullptr);
    second.Run(kCutCommand, 0, 3);
    second.processor.ToggleUndo();
    EXPECT_EQ(second.Html(), before);
    EXPECT_EQ(scrap.element, nullptr);
}

TEST(ClipboardActions, AnInsertWithoutContentIsRefused) {
    TClipWindow window(kClipPage);
    // A null content makes the constructor throw a long.
    EXPECT_THROW(TInsertCommandAction(window.manager, 14, nullptr), long);
}

}  // namespace
