// A page in its own window: typing reaches the page through the element view's typing road, the
// menu styles it, and the saved file holds what was typed; the view's menu items are enabled
// and ticked as the selection asks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor/editing/commands/command_codes.h"
#include "editor/editing/commands/command_processor.h"
#include "editor/model/elements/command_action.h"
#include "editor/editing/keys/text_key_handler.h"
#include "editor/model/managers/context_info.h"
#include "editor/model/managers/body_element.h"
#include "editor/model/managers/page_manager.h"
#include "editor/model/text/text.h"
#include "editor/shell/documents/page_doc.h"
#include "editor/shell/documents/tests/document_test_support.h"
#include "editor/shell/dragdrop/page_drop_target.h"
#include "editor/shell/frame/page_frame.h"
#include "editor/shell/views/element_view_wnd.h"
#include "editor/shell/views/page_body.h"
#include "platform/mfc/ole_data.h"
#include "platform/mfc/window.h"
#include "platform/win32/global_memory.h"
#include "testing/window_image.h"

namespace {

// Fixture around one page window. Open must run before View, Type, Select or Saved, since each of
// them goes through frame.
class ElementViewTest : public DocumentTest {
protected:
    ElementViewTest() : DocumentTest("element_view") {}

    // A page window over the page, shown.
    CPageFrame* Open(const std::string& html) {
        // The page is written to page.html in the test folder and opened from that file, so Saved
        // reads back the same file the document saves to.
        page = (folder / "page.html").string();
        std::ofstream(page) << html;
        document = std::make_unique<CPageDoc>();
        EXPECT_TRUE(document->OnOpenDocument(page.c_str()));
        // The frame is kept as a raw pointer; TearDown ends it with DestroyWindow.
        frame = new CPageFrame(document.get(), nullptr);
        EXPECT_TRUE(frame->LoadFrame());
        // Lets pending window messages run, so the frame is shown and laid out before the test
        // measures it or clicks in it.
        AfxPumpMessages(20);
        return frame;
    }
    // The window goes before the document, because the frame was handed document.get().
    void TearDown() override {
        if (frame != nullptr)
            frame->DestroyWindow();
        document.reset();
        DocumentTest::TearDown();
    }
    CElementViewWnd* View() const { return frame->GetElementView(); }
    // Each byte is sent as its own WM_CHAR with a repeat count of 1. Reading through unsigned char
    // keeps bytes above 127 from turning negative.
    void Type(const std::string& text) {
        for (unsigned char c : text)
            View()->SendMessage(WM_CHAR, c, 1);
    }
    // Offsets count characters of the body text, and the end is exclusive: in "New words here. ",
    // Select(4, 9) covers "words".
    void Select(int32_t start, int32_t end) {
        View()->GetRootManager()->GetCurrentManager()->SetSelection(TRangeSpecifier(start, end));
    }
    std::string Saved() { return ReadFile(page); }

    std::string page;
    std::unique_ptr<CPageDoc> document;
    CPageFrame* frame = nullptr;
};

}  // namespace

// The key handlers are installed before the window opens. The test then types at the start of the
// page, bolds one word from the menu and saves.
TEST_F(ElementViewTest, TypedTextAndAMenuStyleAreSavedWithThePage) {
    InstallTextKeyHandlers();
    Open("<HTML><HEAD><TITLE>T</TITLE></HEAD><BODY><P>Old text.</P></BODY></HTML>\n");
    RECT client;
    View()->GetClientRect(&client);
    EXPECT_GT(client.right, 100);
    EXPECT_GT(client.bottom, 100);
    // The page's text shows: more than the background colour in its first lines.
    const PixelImage shown = WindowImage(*View());
    int ink = 0;
    for (int y = 0; y < 40 && y < shown.height; ++y)
        for (int x = 0; x < 200 && x < shown.width; ++x)
            ink += (shown.At(x, y) & 0xFFFFFF) != (shown.At(0, 0) & 0xFFFFFF);
    EXPECT_GT(ink, 50);
    // A caret at offset 0 puts the typed words before "Old text.", and the typing alone marks the
    // document modified.
    Select(0, 0);
    Type("New words here. ");
    EXPECT_TRUE(document->IsModified());
    Select(4, 9);
    // 40170 is the command that the state table below ticks as Bold. It must wrap exactly the five
    // selected letters in <B>, and saving clears the modified flag.
    EXPECT_TRUE(frame->ChooseMenuCommand(40170));
    EXPECT_TRUE(frame->ChooseMenuCommand(kSaveCommand));
    const std::string saved = Saved();
    EXPECT_NE(saved.find("New <B>words</B> here. Old text."), std::string::npos) << saved;
    EXPECT_FALSE(document->IsModified());
}

namespace {

// What a menu item of the view shows.
class TItemState : public CCmdUI {
public:
    // Both flags start false, so an item the view never enables or ticks reads as disabled and
    // unticked. Text changes are ignored.
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetCheck(int check) override { checked = check != 0; }
    void SetText(const char*) override {}
    bool enabled = false;
    bool checked = false;
};

// One row of the state table: the selection to set up, the command id, and the enabled and ticked
// state the view must report.
struct TStateCase {
    const char* selection;  // "text" the word "bold", "caret" an empty selection, "image", "browse"
    UINT id;
    bool enabled;
    bool checked;
};

}  // namespace

// In "Plain bold text <image> end", the word "bold" is offsets 6 to 10, offset 2 lies inside
// "Plain", and the image is the single character at offset 16.
TEST_F(ElementViewTest, MenuItemsAreEnabledAndTickedAsTheSelectionAsks) {
    Open("<HTML><BODY><P>Plain <B>bold</B> text <IMG SRC=\"dot.gif\" WIDTH=8 HEIGHT=8> end</P></BODY></HTML>\n");
    frame->SetBrowseMode(FALSE);
    const TStateCase cases[] = {
        {"text", 40170, true, true},     // Bold over bold text
        {"text", 40176, true, false},    // Italic
        {"text", 40181, true, false},    // Plain: the text has a style
        {"text", 57634, true, false},    // Copy
        {"text", 57635, true, false},    // Cut
        {"text", 40185, true, false},    // one size larger: 3 + 1 lies within 1 .. 7
        {"text", 40190, false, false},   // six larger: 3 + 6 does not
        {"text", 40191, true, true},     // the size it has
        {"text", 40407, true, true},     // the default colour
        {"text", 57643, false, false},   // nothing to undo yet
        {"caret", 57634, false, false},  // nothing to copy
        {"caret", 57635, false, false},
        {"caret", 40170, true, false},
        {"caret", 40434, true, false},   // always enabled
        {"image", 57634, true, false},
        {"image", 40170, true, false},
        {"browse", 40170, false, false},
        {"browse", 57634, false, false},
        {"browse", 40185, false, false},
        {"browse", 40434, true, false},
    };
    for (const TStateCase& row : cases) {
        const std::string selection = row.selection;
        // The mode is set for every row before its selection. Browse rows select the same word as
        // text rows, so any difference between them comes from the mode alone.
        frame->SetBrowseMode(selection == "browse");
        if (selection == "text" || selection == "browse")
            Select(6, 10);
        else if (selection == "caret")
            Select(2, 2);
        else
            Select(16, 17);
        TItemState state;
        // The view fills the state object directly, as it would fill a menu item's; the failure
        // messages name the selection and id of the row.
        View()->UpdateCommand(row.id, &state);
        EXPECT_EQ(state.enabled, row.enabled) << row.selection << " " << row.id;
        EXPECT_EQ(state.checked, row.checked) << row.selection << " " << row.id;
    }
}

// A backspace at offset 0 has nothing to delete and must leave no command. The two typed
// characters undo as one step: 57643 removes both, and 57644 puts both back.
TEST_F(ElementViewTest, TypingIsOneUndoStepAndBackspaceAtTheStartBeepsWithoutACommand) {
    Open("<HTML><BODY><P>abc</P></BODY></HTML>\n");
    frame->SetBrowseMode(FALSE);
    Select(0, 0);
    View()->SendMessage(WM_CHAR, 8, 1);
    EXPECT_EQ(document->GetCommandProcessor()->GetCommand(), nullptr);
    Type("xy");
    EXPECT_NE(document->WriteAsSource().find("xyabc"), std::string::npos);
    EXPECT_TRUE(frame->ChooseMenuCommand(57643));
    EXPECT_EQ(document->WriteAsSource().find("xy"), std::string::npos);
    EXPECT_TRUE(frame->ChooseMenuCommand(57644));
    EXPECT_NE(document->WriteAsSource().find("xyabc"), std::string::npos);
    // Browse mode types nothing.
    frame->SetBrowseMode(TRUE);
    Type("z");
    EXPECT_EQ(document->WriteAsSource().find("zxy"), std::string::npos);
}

namespace {

// An action that fails as it runs, before it changes anything.
class TFailingAction : public TCommandAction {
public:
    // Do throws a long at once, so the action itself leaves the page untouched and the test sees
    // only how the view reacts to the failure.
    explicit TFailingAction(THTMLElement* target) : TCommandAction(target, CommandCode(1001, 1)) {}
    void Do(TRangeSpecifier&) override { throw 5L; }
};

}  // namespace

TEST_F(ElementViewTest, ACommandThatFailsIsReportedAndLeavesThePageAsItWas) {
    Open("<HTML><BODY><P>abc</P></BODY></HTML>\n");
    frame->SetBrowseMode(FALSE);
    const std::string before = document->WriteAsSource();
    // The failure returns 0 and shows as exactly one alert. No undo command is left behind, and
    // the source is unchanged.
    EXPECT_EQ(View()->PostKernelAction(new TFailingAction(View()->GetBody())), 0);
    ASSERT_EQ(KeptAlerts().size(), 1u);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->GetCommandProcessor()->GetCommand(), nullptr);
    EXPECT_EQ(document->WriteAsSource(), before);
}

namespace {

// Set by the captureless link follower that the link test installs. It is cleared before each
// click, so one click's URL cannot pass for the next.
std::string gFollowed;

}  // namespace

TEST_F(ElementViewTest, InBrowseModeAClickOnALinkFollowsItAndInEditModeItPlacesTheCaret) {
    Open("<HTML><BODY><P>Go <A HREF=\"other.html\">there</A> now</P></BODY></HTML>\n");
    View()->SetLinkFollower([](CElementViewWnd*, const TURLHandle& url) { gFollowed = url.GetAsString(); });
    TRect word;
    // Offset 4 is the "h" of "there" in "Go there now", so the click lands two pixels into the
    // link, halfway down its line.
    View()->GetBody()->RangeToRect(TRangeSpecifier(4, 5), word);
    const LPARAM at = MAKELPARAM(word.left + 2, (word.top + word.bottom) / 2);
    gFollowed.clear();
    frame->SetBrowseMode(TRUE);
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    View()->SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_NE(gFollowed.find("other.html"), std::string::npos) << gFollowed;
    gFollowed.clear();
    frame->SetBrowseMode(FALSE);
    View()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    View()->SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(gFollowed, "");
}

TEST_F(ElementViewTest, DroppedTextGoesInWhereThePointerLetGoAsOneUndoStep) {
    Open("<HTML><BODY><P>Drop here please</P></BODY></HTML>\n");
    TRect word;
    // Offset 5 is the "h" of "here"; dropping one pixel inside its left edge lands the text before
    // "here".
    View()->GetBody()->RangeToRect(TRangeSpecifier(5, 6), word);
    const POINT at{word.left + 1, (word.top + word.bottom) / 2};
    COleDataSource source;
    const char dragged[] = "dragged ";
    // The block holds sizeof dragged, nine bytes: the eight characters and the terminating NUL
    // that CF_TEXT text carries.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof dragged);
    memcpy(GlobalLock(block), dragged, sizeof dragged);
    GlobalUnlock(block);
    source.CacheGlobalData(CF_TEXT, block);
    COleDataObject data;
    data.AttachAsOtherProcess(source);
    TPageDropTarget target(View());
    EXPECT_EQ(target.OnDragOver(View(), &data, 0, at), DROPEFFECT(DROPEFFECT_COPY));
    EXPECT_TRUE(target.OnDrop(View(), &data, DROPEFFECT_COPY, at));
    const std::string text = View()->GetBody()->GetText()->GetNarrowText();
    // "Drop", a space, "dragged ", then "here please" make 24 characters; substr keeps whatever
    // follows them out of the comparison.
    EXPECT_EQ(text.substr(0, 24), "Drop dragged here please");
    // A single undo takes the whole drop back.
    document->GetCommandProcessor()->ToggleUndo();
    EXPECT_EQ(std::string(View()->GetBody()->GetText()->GetNarrowText()).substr(0, 16), "Drop here please");
    // In browse mode nothing is offered.
    frame->SetBrowseMode(TRUE);
    EXPECT_EQ(target.OnDragOver(View(), &data, 0, at), DROPEFFECT(DROPEFFECT_NONE));
    EXPECT_FALSE(target.OnDrop(View(), &data, DROPEFFECT_COPY, at));
}

// Corners step by 16 from (2, 2), and the window goes to a corner where the fewest listed windows
// stand exactly. When the four listed corners each hold one window, (2, 2) wins again. Every rect
// ends 2 pixels short of the 800 by 600 client's right and bottom.
TEST(PageFrameCascade, ANewWindowOpensAtTheCornerFewestWindowsStandAt) {
    const TRect client(0, 0, 800, 600);
    struct {
        std::vector<TPoint> corners;
        TPoint expected;
    } cases[] = {
        {{}, TPoint(2, 2)},
        {{TPoint(2, 2)}, TPoint(18, 18)},
        {{TPoint(2, 2), TPoint(18, 18), TPoint(34, 34), TPoint(50, 50)}, TPoint(2, 2)},
        {{TPoint(2, 2), TPoint(18, 18), TPoint(2, 2), TPoint(34, 34), TPoint(18, 18)}, TPoint(50, 50)},
        {{TPoint(3, 2)}, TPoint(2, 2)},  // not exactly at a corner: counts nowhere
    };
    for (const auto& row : cases) {
        const TRect rect = ChooseCascadeRect(client, row.corners);
        EXPECT_EQ(rect.left, row.expected.x);
        EXPECT_EQ(rect.top, row.expected.y);
        EXPECT_EQ(rect.right, 798);
        EXPECT_EQ(rect.bottom, 598);
    }
}
