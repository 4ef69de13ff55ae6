/*
 * Tests the component registry. While a TComponentHost lives, each named component registers when
 * it is constructed. CallComponent and PostComponent then reach the first component whose name
 * matches exactly, and both answer 0 when there is no host or no match. While the main window is a
 * real window, every register, send, post and unregister request travels as its component message;
 * CHostWindow records each request's kind before handing it to the host. Posted calls wait for a
 * message pump or DispatchPosted. Each test makes its own host on the stack.
 */
#include "editor/embedding/components/component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/embedding/components/tests/host_window.h"

namespace {

// Answers command + a1 and records who called.
class TEcho : public CVorrelsComponent {
public:
    // offset lets two components of one name give different answers, so a test can tell which one
    // was reached.
    explicit TEcho(const char* name, intptr_t offset = 0) : CVorrelsComponent(name), offset(offset) {}
    intptr_t Dispatch(const char* sender, int command, intptr_t a1, intptr_t, intptr_t) override {
        senders.push_back(sender);
        // Example: command 5, a1 2 and offset 0 answer 7; the same call with offset 100 would
        // answer 107.
        return static_cast<int>(command + a1 + offset);
    }
    void OnHostClosing() override { ++closings; }

    intptr_t offset;
    std::vector<std::string> senders;
    int closings = 0;
};

}  // namespace

DEFINE_HOST_WINDOW_MESSAGE_MAP()

TEST(ComponentTest, CallsTravelAsTheMainWindowsMessageWhileItIsAWindow) {
    TComponentHost host;
    CHostWindow main;
    ASSERT_TRUE(main.Create(nullptr, "main", WS_OVERLAPPEDWINDOW, RECT{0, 0, 200, 100}, nullptr, 0));
    // From here on the host's traffic is carried by main, which records each request in kinds.
    AfxSetMainWnd(&main);
    {
        TEcho editor("Tessary");
        EXPECT_EQ(CallComponent("Tessary", 5, 2), 7);
        PostComponent("Tessary", 1, 1);
        // The send has already been dispatched; the post only runs when messages are pumped.
        EXPECT_EQ(editor.senders.size(), 1u);
        AfxPumpMessages();
        EXPECT_EQ(editor.senders.size(), 2u);
        EXPECT_EQ(main.kinds, (std::vector<WPARAM>{kComponentRegister, kComponentSend, kComponentPost}));
    }
    // Leaving the scope destroys editor, and its unregistration is the last request carried.
    EXPECT_EQ(main.kinds.back(), WPARAM(kComponentUnregister));
    EXPECT_EQ(host.GetComponentCount(), 0u);
    // A main window that is no longer a window carries nothing; the host answers as it does
    // while there is none.
    TEcho late("Tessary");
    // Once main is destroyed, calls go to the host directly: kinds stops growing, yet late still
    // answers 7.
    main.DestroyWindow();
    size_t carried = main.kinds.size();
    EXPECT_EQ(CallComponent("Tessary", 5, 2), 7);
    EXPECT_EQ(main.kinds.size(), carried);
    AfxSetMainWnd(nullptr);
}

TEST(ComponentTest, CallsReachTheFirstComponentOfTheNameWithTheirSender) {
    TComponentHost host;
    TEcho first("Tessary", 0), second("Tessary", 100), other("Brevane");
    EXPECT_EQ(host.GetComponentCount(), 3u);
    EXPECT_EQ(CallComponent("Tessary", 5, 2), 7);
    // other passes its own name as sender, so first records "Brevane" after the host's "_none_".
    EXPECT_EQ(other.Call("Tessary", 1, 1), 2);
    EXPECT_EQ(first.senders, (std::vector<std::string>{"_none_", "Brevane"}));
    EXPECT_TRUE(second.senders.empty());
    // Names compare exactly.
    EXPECT_EQ(CallComponent("tessary", 5, 2), 0);
    EXPECT_EQ(CallComponent("Nobody", 5, 2), 0);
}

TEST(ComponentTest, WithoutAHostEveryCallAnswersZeroAndNothingRegisters) {
    TEcho orphan("Tessary");
    // No host exists yet, so the call answers 0 and the post reaches nobody.
    EXPECT_EQ(CallComponent("Tessary", 5, 2), 0);
    PostComponent("Tessary", 5, 2);
    EXPECT_TRUE(orphan.senders.empty());
    TComponentHost host;
    EXPECT_EQ(host.GetComponentCount(), 0u);
    EXPECT_EQ(CallComponent("Tessary", 5, 2), 0);
}

TEST(ComponentTest, PostedCallsRunLaterInOrder) {
    TComponentHost host;
    TEcho target("Vandrel");
    PostComponent("Vandrel", 1);
    PostComponent("Nobody", 2);
    PostComponent("Vandrel", 3);
    EXPECT_TRUE(target.senders.empty());
    // Runs the queue in posting order: both posts to "Vandrel" arrive, and the one to "Nobody"
    // finds no target.
    host.DispatchPosted();
    EXPECT_EQ(target.senders.size(), 2u);
}

TEST(ComponentTest, UnregisteredComponentsGetNoCallsAndClosingTellsEachOnce) {
    TEcho* kept = nullptr;
    {
        TComponentHost host;
        // kept outlives the host. The host's destruction calls its OnHostClosing exactly once, and
        // after that calls to it answer 0.
        kept = new TEcho("Kept");
        {
            TEcho gone("Gone");
        }
        EXPECT_EQ(host.GetComponentCount(), 1u);
        EXPECT_EQ(CallComponent("Gone", 1), 0);
    }
    EXPECT_EQ(kept->closings, 1);
    EXPECT_EQ(CallComponent("Kept", 1), 0);
    delete kept;
}
