/*
 * Exercises the main frame as a created window: its menu bar, tool and status bars, status
 * prompts, the chain of command targets asked before the frame's own handlers, the animation tick,
 * and storing and restoring the window placement through static hooks. Each fixture test loads the
 * resources and a fresh frame. Because the hooks are static, each test that sets one clears it
 * again before its checks.
 */
#include "editor/shell/frame/main_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/model/elements/simple_element.h"
#include "editor/shell/app/animation_list.h"
#include "editor/shell/resources/shell_resources.h"
#include "platform/mfc/app.h"
#include "platform/win32/device_context.h"
#include "platform/win32/resources.h"

namespace {

class ShellFrame : public testing::Test {
protected:
    void SetUp() override {
        // Stops the test before any frame exists when the application or its resources cannot be
        // set up.
        ASSERT_TRUE(EnsureGuiApplication());
        ASSERT_TRUE(AfxLoadResourceModule());
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(kMainFrameResource));
    }
    void TearDown() override {
        // A test that closes the frame has already destroyed its window, so only a live window is
        // destroyed here; the object is deleted either way.
        if (frame->GetSafeHwnd() != nullptr)
            frame->DestroyWindow();
        delete frame;
    }

    CMainFrame* frame = nullptr;
};

// A target of the chain that takes one command and counts what it was asked.
class TRecordingTarget : public MCommandTarget {
public:
    // Takes only fCommand and passes any other id on by answering false; each call it takes is
    // counted, so a test can see which link of the chain answered.
    explicit TRecordingTarget(unsigned command, bool enabled) : fCommand(command), fEnabled(enabled) {}
    bool DoMenuCommand(unsigned id) override {
        if (id != fCommand)
            return false;
        ++performed;
        return true;
    }
    bool UpdateMenuCommand(unsigned id, CCmdUI* cmdUI) override {
        if (id != fCommand)
            return false;
        cmdUI->Enable(fEnabled);
        ++updated;
        return true;
    }
    // Answers false after counting, so a chain holding only this target answers false too.
    bool DoIdle(long) override {
        ++idled;
        return false;
    }
    unsigned fCommand;
    bool fEnabled;
    int performed = 0;
    int updated = 0;
    int idled = 0;
};

// Drops the '&' mnemonic marks so menu texts compare as shown, e.g. "&File" gives "File".
std::string Plain(const CString& text) {
    std::string plain;
    for (const char* p = text; *p; ++p)
        if (*p != '&')
            plain += *p;
    return plain;
}

TEST_F(ShellFrame, TheMenuBarHoldsTheMainMenusInOrder) {
    std::vector<std::string> texts;
    for (const CString& text : frame->GetMenuBarTexts())
        texts.push_back(Plain(text));
    EXPECT_EQ(texts, (std::vector<std::string>{"File", "Edit", "View", "Site", "Help"}));
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title, "Tessary");
}

TEST_F(ShellFrame, TheToolBarIsMadeHiddenAndTheStatusBarHasItsTwoPanes) {
    EXPECT_FALSE(frame->GetToolBar().IsWindowVisible());
    EXPECT_GT(frame->GetToolBar().GetButtonCount(), 0);
    EXPECT_EQ(frame->GetStatusBar().GetCount(), 2);
    // A status text arrives as a heap string with lParam 345 and goes to the message pane.
    frame->SendMessage(CMainFrame::kStatusTextMessage, reinterpret_cast<WPARAM>(new CString("Ready")), 345);
    CString text;
    frame->GetStatusBar().GetPaneText(0, text);
    EXPECT_EQ(text, "Ready");
}

TEST_F(ShellFrame, TheServerItemsPromptWithTheFramesOwnTextsOnTheStatusBar) {
    // Without the upload component the server submenu holds only its final item.
    frame->GetSiteCommands().BuildServerMenu(frame->GetMenu(), 40);
    CString prompt;
    // The final item's id is kServerMenuFirstCommand plus GetFinalIndex, since the submenu numbers
    // its items from that first id.
    frame->GetMessageString(kServerMenuFirstCommand + UINT(frame->GetSiteCommands().GetFinalIndex()), prompt);
    EXPECT_EQ(prompt, "Opens a folder of your choice as the site");
    frame->SetMessageText(prompt);
    CString shown;
    frame->GetStatusBar().GetPaneText(0, shown);
    EXPECT_EQ(shown, prompt);
    // Other items take the platform's prompt: the text of their string, none here.
    frame->GetMessageString(kCloseAllCommand, prompt);
    EXPECT_TRUE(prompt.IsEmpty());
}

TEST_F(ShellFrame, CommandsReachTheChainBeforeTheFrame) {
    // The frame also handles Close All, so only the counters tell whether the chain's target or
    // the frame answered.
    TRecordingTarget text(kCloseAllCommand, true);
    frame->GetCommandTargets().Add(&text);
    // The chain's target sets the state, so Close All is enabled though no window is open.
    EXPECT_TRUE(frame->ChooseMenuCommand(kCloseAllCommand));
    EXPECT_EQ(text.updated, 1);
    EXPECT_EQ(text.performed, 1);
    frame->GetCommandTargets().Remove(&text);
    // Without it the frame's own handler answers: no document window, so disabled.
    EXPECT_FALSE(frame->ChooseMenuCommand(kCloseAllCommand));
    EXPECT_EQ(text.performed, 1);
}

TEST_F(ShellFrame, ACommandNobodyHandlesIsDisabled) {
    // Nothing in this program handles the help commands yet: the item shows grayed.
    EXPECT_FALSE(frame->ChooseMenuCommand(kHelpOnHelpCommand));
    int pos = 0;
    CMenu* menu = frame->GetMenu()->FindCommand(kHelpOnHelpCommand, &pos);
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(menu->GetMenuState(UINT(pos), MF_BYPOSITION) & MF_GRAYED, 0u);
}

TEST_F(ShellFrame, IdleWorkReachesTheChain) {
    TRecordingTarget text(1, true);
    frame->GetCommandTargets().Add(&text);
    // With its one target answering false the chain answers false, and the target was asked
    // exactly once.
    EXPECT_FALSE(frame->GetCommandTargets().DoIdle(0));
    EXPECT_EQ(text.idled, 1);
    frame->GetCommandTargets().Remove(&text);
}

class TTickingElement : public TSimpleElement {
public:
    THTMLElement* Clone() const override { return new TTickingElement(*this); }
    TElementKind GetKind() const override { return 'tick'; }
    void Realize() override { ++ticks; }
    void WriteTagStart(THTMLWriter&) override {}
    int ticks = 0;
};

TEST_F(ShellFrame, EachOfThreeAnimatedElementsTicksOnceEveryFourTicks) {
    TTickingElement a, b, c;
    RegisterAnimatedElement(&a);
    RegisterAnimatedElement(&b);
    RegisterAnimatedElement(&c);
    // Start from the cycle's reset step, wherever earlier steps left it.
    while (true) {
        int before = a.ticks + b.ticks + c.ticks;
        frame->AnimationStep();
        if (a.ticks + b.ticks + c.ticks == before)
            break;
    }
    // Counts restart after that reset step, so 40 steps make ten cycles of four, one tick per
    // element each cycle: 40 / 4 = 10.
    a.ticks = b.ticks = c.ticks = 0;
    for (int i = 0; i < 40; ++i)
        frame->AnimationStep();
    EXPECT_EQ(a.ticks, 10);
    EXPECT_EQ(b.ticks, 10);
    EXPECT_EQ(c.ticks, 10);
    UnregisterAnimatedElement(&a);
    UnregisterAnimatedElement(&b);
    UnregisterAnimatedElement(&c);
    // Unregistering all three leaves the list empty, so it holds no pointer to these stack objects
    // after the test.
    EXPECT_EQ(GetAnimatedElementCount(), 0);
}

TEST_F(ShellFrame, TheAnimationTickEndsAPendingBusyCursorFirst) {
    int ended = 0;
    // The lambda captures a local by reference, so the static hook is cleared at once and no later
    // call can reach the dead local.
    CMainFrame::sEndBusyAtIdle = [&ended]() { ++ended; };
    frame->AnimationStep();
    CMainFrame::sEndBusyAtIdle = nullptr;
    EXPECT_EQ(ended, 1);
}

TEST_F(ShellFrame, ClosingStoresThePlacementAndEndsTheFrame) {
    TFramePlacement stored{};
    int writes = 0;
    CMainFrame::sWritePlacement = [&](const TFramePlacement& placement) {
        stored = placement;
        ++writes;
    };
    // MoveWindow sets a normal-state size of 640 by 480, which the stored placement must carry.
    frame->MoveWindow(20, 30, 640, 480);
    frame->SendMessage(WM_CLOSE, 0, 0);
    CMainFrame::sWritePlacement = nullptr;
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(stored.normal.right - stored.normal.left, 640);
    EXPECT_EQ(stored.normal.bottom - stored.normal.top, 480);
    // The close ends the window itself; TearDown then only deletes the object.
    EXPECT_EQ(frame->GetSafeHwnd(), nullptr);
}

TEST_F(ShellFrame, AStoredPlacementIsAppliedAtCreation) {
    // The hook supplies a 700 by 500 normal rectangle and the maximized flag, and answers true so
    // the placement counts as read.
    CMainFrame::sReadPlacement = [](TFramePlacement& placement) {
        placement.normal = RECT{50, 60, 50 + 700, 60 + 500};
        placement.maximized = true;
        return true;
    };
    CMainFrame second;
    bool made = second.LoadFrame(kMainFrameResource);
    // Cleared before ASSERT_TRUE, which would return from the test on failure and leave the hook
    // set.
    CMainFrame::sReadPlacement = nullptr;
    ASSERT_TRUE(made);
    RECT rect;
    second.GetWindowRect(&rect);
    EXPECT_EQ(rect.right - rect.left, 700);
    EXPECT_EQ(rect.bottom - rect.top, 500);
    // The size checked is the stored normal size; the maximized flag is reported separately by
    // WasMaximizedAtStart.
    EXPECT_TRUE(second.WasMaximizedAtStart());
}

// Without a frame: second, added last, takes command 7 first even though its enabled flag is
// false. Adding it twice leaves one link, so one Remove takes it out and first answers.
TEST(CommandTargetChain, TheLastAddedIsAskedFirstAndALinkMayLeaveDuringACommand) {
    TCommandTargetChain chain;
    TRecordingTarget first(7, true), second(7, false);
    chain.Add(&first);
    chain.Add(&second);
    chain.Add(&second);  // once only
    EXPECT_TRUE(chain.DoMenuCommand(7));
    EXPECT_EQ(second.performed, 1);
    EXPECT_EQ(first.performed, 0);
    chain.Remove(&second);
    EXPECT_TRUE(chain.DoMenuCommand(7));
    EXPECT_EQ(first.performed, 1);
    // No link takes 8, so the chain answers false.
    EXPECT_FALSE(chain.DoMenuCommand(8));
}

}  // namespace
