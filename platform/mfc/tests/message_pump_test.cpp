/*
 * Tests the Win32-style message queue kept over Qt: mouse and key input queued to a window, posted
 * messages, WM_QUIT, held messages given back, and the capture lost when a window is deactivated.
 * Each test creates its windows on the Qt application and reads messages with GetMessage, through
 * NextOfInterest, which skips wake-ups and paints.
 */
#include "platform/mfc/message_pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "platform/mfc/tests/qt_app.h"
#include "platform/mfc/window.h"
#include "platform/win32/input.h"

namespace {

// A window frame in screen coordinates: left, top, right, bottom.
constexpr RECT kPumpFrame{40, 40, 240, 190};

// Takes messages until one of the kind arrives (skipping wake-ups and paints); FALSE on quit.
BOOL NextOfInterest(MSG* message) {
    // GetMessage returns FALSE only for WM_QUIT, which ends the search.
    while (GetMessage(message, nullptr, 0, 0)) {
        if (message->message != WM_NULL && message->message != WM_PAINT)
            return TRUE;
    }
    return FALSE;
}

TEST(MessagePump, QueuedInputArrivesInOrderWithTheButtonStateAndNoCharacters) {
    TestApplication();
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, "pump", WS_OVERLAPPED | WS_VISIBLE, kPumpFrame, nullptr, 0));
    // Pumping first clears what creating and showing the window left, so the next messages read
    // are the queued input.
    AfxPumpMessages();
    ASSERT_TRUE(AfxQueueMouseInput(window.m_hWnd, WM_MOUSEMOVE, 0, POINT{10, 12}));
    ASSERT_TRUE(AfxQueueMouseInput(window.m_hWnd, WM_LBUTTONDOWN, 0, POINT{10, 12}));

    MSG m{};
    ASSERT_TRUE(NextOfInterest(&m));
    EXPECT_EQ(m.message, UINT(WM_MOUSEMOVE));
    ASSERT_TRUE(NextOfInterest(&m));
    EXPECT_EQ(m.hwnd, window.m_hWnd);
    EXPECT_EQ(m.message, UINT(WM_LBUTTONDOWN));
    // MAKELPARAM puts x in the low word and y in the high word, in client coordinates.
    EXPECT_EQ(m.lParam, MAKELPARAM(10, 12));
    // The down message has been taken, so the async state shows the button held (high bit 0x8000).
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    POINT screen{10, 12};
    window.ClientToScreen(&screen);
    // pt carries the screen position: the client point offset by the window's place.
    EXPECT_EQ(m.pt.x, screen.x);
    EXPECT_EQ(m.pt.y, screen.y);

    ASSERT_TRUE(AfxQueueMouseInput(window.m_hWnd, WM_MOUSEMOVE, MK_SHIFT, POINT{30, 15}));
    ASSERT_TRUE(AfxQueueKeyInput(window.m_hWnd, 'A', TRUE));
    ASSERT_TRUE(AfxQueueMouseInput(window.m_hWnd, WM_LBUTTONUP, 0, POINT{30, 15}));

    ASSERT_TRUE(NextOfInterest(&m));
    EXPECT_EQ(m.message, UINT(WM_MOUSEMOVE));
    // The button still held from the earlier down is added to the move's flags beside the given
    // MK_SHIFT.
    EXPECT_EQ(m.wParam & (MK_LBUTTON | MK_SHIFT), WPARAM(MK_LBUTTON | MK_SHIFT));
    ASSERT_TRUE(NextOfInterest(&m));
    EXPECT_EQ(m.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(m.wParam, WPARAM('A'));
    ASSERT_TRUE(NextOfInterest(&m));
    EXPECT_EQ(m.message, UINT(WM_LBUTTONUP)) << "no WM_CHAR comes between: keys are not translated";
    // Once the up is taken the button reads as released.
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
}

TEST(MessagePump, PostedMessagesAndQuitEndTheLoop) {
    TestApplication();
    CWnd window;
    ASSERT_TRUE(window.Create(nullptr, "posted", WS_OVERLAPPED | WS_VISIBLE, kPumpFrame, nullptr, 0));
    window.PostMessage(WM_USER + 7, 3, 4);
    MSG m{};
    // Skips messages until the posted one arrives; its wParam 3 must come through.
    while (NextOfInterest(&m) && m.message != WM_USER + 7) {
    }
    EXPECT_EQ(m.message, UINT(WM_USER + 7));
    EXPECT_EQ(m.wParam, WPARAM(3));
    // What a loop leaves untaken goes on to its window.
    window.PostMessage(WM_USER + 8, 1, 2);
    window.PostMessage(WM_USER + 9, 1, 2);
    while (NextOfInterest(&m) && m.message != WM_USER + 8) {
    }
    // The WM_USER + 9 left queued after the loop stopped is given back, so the next read sees it.
    AfxReturnHeldMessages();
    window.SetTimer(1, 500);  // stands watch: the given-back message comes before it
    ASSERT_TRUE(NextOfInterest(&m));
    EXPECT_EQ(m.message, UINT(WM_USER + 9));
    window.KillTimer(1);
    PostQuitMessage(5);
    // GetMessage returns FALSE for WM_QUIT, and the exit code 5 arrives in wParam.
    EXPECT_FALSE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_QUIT));
    EXPECT_EQ(m.wParam, WPARAM(5));
}

TEST(MessagePump, ADeactivatedWindowLosesTheCaptureAndWakesTheLoop) {
    TestApplication();
    CWnd first, second;
    ASSERT_TRUE(first.Create(nullptr, "first", WS_OVERLAPPED | WS_VISIBLE, kPumpFrame, nullptr, 0));
    ASSERT_TRUE(second.Create(nullptr, "second", WS_OVERLAPPED | WS_VISIBLE, RECT{300, 40, 500, 190}, nullptr, 0));
    QWidget* firstTop = nullptr;
    QWidget* secondTop = nullptr;
    // The Qt top-level widgets are found by the titles given to Create.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->windowTitle() == "first")
            firstTop = top;
        if (top->windowTitle() == "second")
            secondTop = top;
    }
    ASSERT_NE(firstTop, nullptr);
    ASSERT_NE(secondTop, nullptr);
    firstTop->activateWindow();
    // Pumping lets the activation take effect before the capture is set.
    AfxPumpMessages(50);
    first.SetCapture();
    ASSERT_EQ(GetCapture(), first.m_hWnd);
    secondTop->activateWindow();
    MSG m{};
    // The capture goes with the activation, and the waiting loop hears of it.
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    // Up to 20 more messages are read until the capture is gone; GetMessage has to wake for it
    // rather than block.
    for (int i = 0; i < 20 && GetCapture() != nullptr; ++i)
        GetMessage(&m, nullptr, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
