/*
 * Drives TrackMouse with queued mouse input on a real window and checks what a recording trackable
 * is asked, what the loop answers and that no capture remains, including when the window is
 * destroyed mid-drag. The resize cases check THTMLResizable::ComputeBounds on a 100 by 50 box at
 * 100,100 for each handle, the size limits and the proportional corner, and which calls throw.
 */
#include "editor/editing/tracking/mouse_tracking.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/editing/tracking/element_trackables.h"
#include "editor/foundation/drawing/view_port.h"
#include "editor/model/elements/graphic_element.h"
#include "platform/mfc/message_pump.h"
#include "platform/mfc/window.h"
#include "platform/win32/input.h"
#include "testing/thrown_code.h"

namespace {

// Writes down what the drag asks of it; scrolling always succeeds.
class TRecordingTrackable : public TTrackable {
public:
    // Logs each call as a line such as "move 40,30" or "scroll 0,10", which the tests compare.
    explicit TRecordingTrackable(std::vector<std::string>* log, TRect limits) : fLog(log), fLimits(limits) {}
    void GetLimits(TRect& limits) override { limits = fLimits; }
    int ScrollBy(const TPoint& delta) override {
        fLog->push_back("scroll " + std::to_string(delta.x) + "," + std::to_string(delta.y));
        return 1;
    }
    void TrackStart(TDrawingPort*, const TPoint& p) override { Note("start", p); }
    void TrackMove(TDrawingPort*, const TPoint& p) override { Note("move", p); }
    // 7 never becomes the loop's answer here: a click answers 1 and a right release answers
    // ContinueTracking's result.
    int TrackEnd(TDrawingPort*, const TPoint& p) override {
        Note("end", p);
        return 7;
    }

private:
    void Note(const char* what, const TPoint& p) {
        fLog->push_back(std::string(what) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    std::vector<std::string>* fLog;
    TRect fLimits;
};

// A window whose presses start a drag with a recording trackable; it can close itself at a
// timer tick of its own.
class CTrackingWindow : public CWnd {
public:
    CTrackingWindow() { EXPECT_TRUE(Create(nullptr, "drag", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 300, 200}, nullptr, 0)); }
    std::vector<std::string> log;
    int answer = -1;
    bool closeOnTimer = false;
    TRect limits{0, 0, 300, 200};
    std::unique_ptr<TViewPort> port{new TViewPort(this)};

protected:
    // The drag runs inside the press's handling, so the loop nests in the pump that delivered the
    // press and answer stays -1 until it returns.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        const TPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
            const int button = message == WM_LBUTTONDOWN ? TModifierState::kLeftButton : TModifierState::kRightButton;
            TMouseEvent event(button, at, 0);
            TScrollingTracker tracker(new TRecordingTrackable(&log, limits), event, port.get());
            answer = TrackMouse(&tracker, event);
            return 0;
        }
        // Lets the button go at 20,150, where the scroll test holds the mouse.
        if (message == WM_TIMER && wParam == 4) {
            KillTimer(4);
            AfxQueueMouseInput(m_hWnd, WM_LBUTTONUP, 0, POINT{20, 150});
            return 0;
        }
        // Destroying the window takes the capture from it, which ends the drag's loop.
        if (message == WM_TIMER && wParam == 3 && closeOnTimer) {
            DestroyWindow();
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// ASSERT_TRUE here stops only this helper, not the calling test.
void Queue(HWND w, UINT message, int x, int y) { ASSERT_TRUE(AfxQueueMouseInput(w, message, 0, POINT{x, y})); }

TEST(MouseTracking, ADragThatStartsWithTheButtonUpNeverCaptures) {
    CTrackingWindow window;
    std::vector<std::string> log;
    TMouseEvent event(TModifierState::kLeftButton, TPoint(5, 6), 0);
    TScrollingTracker tracker(new TRecordingTrackable(&log, window.limits), event, window.port.get());
    // No button is really held, so the loop starts and stops the trackable at the press point and
    // answers 1 without capturing.
    EXPECT_EQ(TrackMouse(&tracker, event), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"start 5,6", "end 5,6"}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(ThrownCode([&] { TScrollingTracker(nullptr, event, window.port.get()); }), kThrownMissingOrBadState);
}

TEST(MouseTracking, ARightDragEndsOnItsReleaseAndOtherButtonsAreIgnored) {
    CTrackingWindow window;
    const HWND w = window.m_hWnd;
    Queue(w, WM_MOUSEMOVE, 10, 10);
    Queue(w, WM_RBUTTONDOWN, 10, 10);
    Queue(w, WM_MOUSEMOVE, 40, 30);
    // Only the right button is tracked: this left press is swallowed and its release ignored.
    Queue(w, WM_LBUTTONDOWN, 40, 30);
    Queue(w, WM_LBUTTONUP, 40, 30);
    Queue(w, WM_RBUTTONUP, 40, 30);
    AfxPumpMessages(20);
    AfxPumpMessages();
    EXPECT_EQ(window.answer, 1);
    // The release at 40,30 adds no second move, since the point is unchanged and nothing scrolled.
    EXPECT_EQ(window.log, (std::vector<std::string>{"start 10,10", "move 40,30", "end 40,30"}));
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(MouseTracking, AMouseHeldOutsideTheLimitsScrollsAtEachTick) {
    CTrackingWindow window;
    // The bottom limit is 100, so the mouse at y 150 is below it; the move there only marks the
    // drag moved, and each later tick of the drag's timer scrolls by 0,10.
    window.limits = TRect(0, 0, 300, 100);
    const HWND w = window.m_hWnd;
    Queue(w, WM_MOUSEMOVE, 10, 10);
    Queue(w, WM_LBUTTONDOWN, 10, 10);
    Queue(w, WM_MOUSEMOVE, 20, 150);
    window.SetTimer(4, 700);  // lets go after the drag's timer has ticked
    AfxPumpMessages(20);
    while (window.answer < 0) {
        // The drag runs inside the press; the release comes once the timer above has ticked.
        AfxPumpMessages(50);
    }
    int scrolls = 0;
    for (const std::string& line : window.log)
        scrolls += line == "scroll 0,10";
    EXPECT_GE(scrolls, 1);
}

TEST(MouseTracking, AWindowClosedMidDragEndsItCancelled) {
    CTrackingWindow window;
    window.closeOnTimer = true;
    const HWND w = window.m_hWnd;
    Queue(w, WM_MOUSEMOVE, 10, 10);
    Queue(w, WM_LBUTTONDOWN, 10, 10);
    Queue(w, WM_MOUSEMOVE, 30, 30);
    // Fires about 30 ms in, during the drag, so the window is destroyed with its button still
    // down.
    window.SetTimer(3, 30);
    AfxPumpMessages(20);
    AfxPumpMessages();
    EXPECT_EQ(window.answer, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetCapture(), nullptr);
    // No end was asked of the trackable: the drag was abandoned, not finished.
    ASSERT_FALSE(window.log.empty());
    EXPECT_EQ(window.log.back().rfind("end", 0), std::string::npos);
    // The button the closed window never saw go up is let go over another one.
    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, "other", WS_OVERLAPPED | WS_VISIBLE, RECT{0, 0, 100, 100}, nullptr, 0));
    Queue(other.m_hWnd, WM_LBUTTONUP, 30, 30);
    AfxPumpMessages(20);
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
}

// A box that can be resized between 20 by 10 and 300 by 200.
class TSizedBox : public TGraphicElement {
public:
    // Starts at 100,100 to 200,150, a box of 100 by 50.
    TSizedBox() : TGraphicElement(kLeftHandles | kRightHandles | kBottomHandles) { SetBounds(TRect(100, 100, 200, 150)); }
    THTMLElement* Clone() const override { return new TSizedBox(*this); }
    void GetMinimumSize(TPoint& size) override { size = minimum; }
    void GetMaximumSize(TPoint& size) override { size = maximum; }
    void CalcSize(TPoint& size) override { GetBoundsSize(size); }
    void WriteTagStart(THTMLWriter&) override {}
    TPoint minimum{20, 10};
    TPoint maximum{300, 200};
};

struct TBoundsCase {
    const char* name;
    uint8_t handle;
    TPoint point;
    bool proportional;
    TPoint minimum;
    TRect expected;
};

class HandleBounds : public ::testing::TestWithParam<TBoundsCase> {};

TEST_P(HandleBounds, FollowTheHandleWithinTheSizeLimits) {
    const TBoundsCase& c = GetParam();
    TSizedBox box;
    box.minimum = c.minimum;
    // With limit 0 the box's maximum of 300 by 200 is what caps these cases: RightFarOut ends at
    // 100 + 300.
    THTMLResizable resizable(&box, c.handle, 0);
    TRect rect;
    resizable.ComputeBounds(c.point, rect, c.proportional);
    EXPECT_EQ(rect, c.expected);
}

// A right handle at x 50 stops at the minimum width 20 (right 120); a left handle keeps the right
// edge at 200, so x 250 gives left 180; the bottom handle clamps the height between 10 and 200;
// the corner at 300,200 gives 200 by 100, the starting 2 to 1 ratio; a minimum height of 180 would
// need width 360, past the maximum 300, so the starting bounds come back.
INSTANTIATE_TEST_SUITE_P(
    Handles, HandleBounds,
    ::testing::Values(
        TBoundsCase{"RightEdge", kRightHandles, TPoint(250, 0), false, TPoint(20, 10), TRect(100, 100, 250, 150)},
        TBoundsCase{"RightPastTheLeftEdge", kRightHandles, TPoint(50, 0), false, TPoint(20, 10), TRect(100, 100, 120, 150)},
        TBoundsCase{"RightFarOut", kRightHandles, TPoint(5000, 0), false, TPoint(20, 10), TRect(100, 100, 400, 150)},
        TBoundsCase{"LeftKeepsTheRightEdge", kLeftHandles, TPoint(150, 0), false, TPoint(20, 10), TRect(150, 100, 200, 150)},
        TBoundsCase{"LeftPastTheRightEdge", kLeftHandles, TPoint(250, 0), false, TPoint(20, 10), TRect(180, 100, 200, 150)},
        TBoundsCase{"BottomFarOut", kBottomHandles, TPoint(0, 4000), false, TPoint(20, 10), TRect(100, 100, 200, 300)},
        TBoundsCase{"BottomAboveTheTop", kBottomHandles, TPoint(0, -40), false, TPoint(20, 10), TRect(100, 100, 200, 110)},
        TBoundsCase{"CornerKeepsTheAspect", kRightHandles | kBottomHandles, TPoint(300, 200), true, TPoint(20, 10),
                    TRect(100, 100, 300, 200)},
        TBoundsCase{"CornerThatCannotKeepBothLimitsSnapsBack", kRightHandles | kBottomHandles, TPoint(150, 110), true,
                    TPoint(20, 180), TRect(100, 100, 200, 150)}),
    [](const auto& info) { return std::string(info.param.name); });

// Proportional resizing needs the corner, so the right handle throws; a handle of 0 and a null
// element throw from the constructor.
TEST(HandleBounds, OnlyTheCornerResizesProportionallyAndAHandleIsNeeded) {
    TSizedBox box;
    THTMLResizable right(&box, kRightHandles, 0);
    TRect rect;
    EXPECT_EQ(ThrownCode([&] { right.ComputeBounds(TPoint(1, 1), rect, true); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(ThrownCode([&] { THTMLResizable(&box, 0, 0); }), kThrownUnsupportedOrOutOfRange);
    EXPECT_EQ(ThrownCode([&] { THTMLResizable(nullptr, kRightHandles, 0); }), kThrownMissingOrBadState);
}

}  // namespace
